/*
 * Plays FM music and effects as ten sequence channels stepped by the chip's timer. Sound ids from
 * the engine thread wait in a ring; a tick takes one of them, startSound looks up its track and
 * hands the sequences to the channels, and nextTick then steps those channels. Driver and channels
 * share _state, whose flags tell which chip channels the effects hold and whether a fresh song
 * must wait. An error raised in a tick is kept in _tickFailure and raised again on the engine's
 * next call. loadData must have succeeded before a sound starts, as getTrack fails without track
 * data.
 */
#include "veltrink/sound_driver_scd.h"

#include <string.h>

#include "common/endian.h"
#include "common/textconsole.h"

namespace Veltrink {

namespace {

// channels holds the last index, not the count, so startSound loops while i <= channels: the 7 of
// music means channels 0 to 7.
struct TrackDef {
	uint8 kind;      // low nibble 0: a sound effect, else music
	uint8 channels;  // minus 1
	uint8 first;     // first channel number
	uint8 prio;
	uint8 track;     // index in the effect or the music table
};

// Ids 1 to 49 are one-channel effects on channel 9, 50 to 62 two-channel effects from channel 8,
// 63 to 122 eight-channel music from channel 0.
TrackDef trackDef(uint8 id) {
	// Effects not listed keep priority 16. Id 53, for example, gives two channels from channel 8,
	// priority 32 and track 52, while id 63 gives entry 0 of the music table.
	static const struct {
		uint8 id, prio;
	} effectPriorities[] = {
		{ 1, 3 }, { 7, 2 }, { 12, 3 }, { 16, 3 }, { 17, 1 }, { 18, 2 }, { 19, 4 }, { 25, 1 },
		{ 26, 15 }, { 29, 1 }, { 34, 3 }, { 35, 1 }, { 43, 3 }, { 53, 32 }, { 61, 17 }
	};
	TrackDef d;
	if (id >= 63) {
		d.kind = 1;
		d.channels = 7;
		d.first = 0;
		d.prio = 128;
		d.track = (uint8)(id - 63);
		return d;
	}
	d.kind = 0;
	d.channels = id >= 50 ? 1 : 0;
	d.first = id >= 50 ? 8 : 9;
	d.prio = 16;
	for (const auto &e : effectPriorities)
		if (e.id == id)
			d.prio = e.prio;
	d.track = (uint8)(id - 1);
	return d;
}

} // End of anonymous namespace

// The caller owns the returned chip. The driver's constructor ends in error() if an override
// returns null.
SegaAudioInterface *SoundChipMaker::makeChip(Audio::Mixer *mixer, SegaAudioPluginDriver *driver) {
	return new SegaAudioInterface(mixer, driver);
}

// ---------------------------------------------------------------------------------------------
// MessageHandler

void MessageHandler::write(uint8 b0, uint8 b1, uint8 b2) {
	Common::StackLock lock(_mutex);
	_msg[0] = b0;
	_msg[1] = b1;
	_msg[2] = b2;
	// A count lets read mark all that was written so far as seen: after two writes, one read
	// returns the second message and hasNewMsg is false again.
	++_writeCount;
}

void MessageHandler::read(uint8 &b0, uint8 &b1, uint8 &b2) {
	Common::StackLock lock(_mutex);
	b0 = _msg[0];
	b1 = _msg[1];
	b2 = _msg[2];
	_readCount = _writeCount;
}

bool MessageHandler::hasNewMsg() {
	Common::StackLock lock(_mutex);
	return _readCount != _writeCount;
}

void MessageHandler::clear() {
	Common::StackLock lock(_mutex);
	_msg[0] = _msg[1] = _msg[2] = 0;
	_writeCount = _readCount = 0;
}

// ---------------------------------------------------------------------------------------------
// RaveloMCDAudioDriver

RaveloMCDAudioDriver::RaveloMCDAudioDriver(Audio::Mixer *mixer, MessageHandler *msgHandler, SoundChipMaker *maker)
	: _sfxPrio(0), _comListWritePos(0), _comListReadPos(0), _msgHandler(msgHandler),
	  _instrumentDataSize(kInstrumentDataSize), _trackDataSize(kSfxTrackDataSize), _trackDataSize2(0),
	  _trackDataEnd(nullptr) {
	for (int i = 0; i < kComListSize; ++i)
		_comList[i] = 0;
	// The maker is needed for this one call only, so a local one will do. The chip has to exist
	// before the channels, which are handed its pointer.
	SoundChipMaker hostChips;
	_sai.reset((maker ? maker : &hostChips)->makeChip(mixer, this));
	if (!_sai)
		error("%s(): Assertion failed: %s", "RaveloMCDAudioDriver", "_sai");
	for (int n = 0; n < kNumChannels; ++n) {
		if (n == 6 || n == 7)
			_channels[n].reset(new RaveloMCDSndChannelRtm((uint8)n, _sai.get(), _state));
		else
			_channels[n].reset(new RaveloMCDSndChannelDef((uint8)n, _sai.get(), _state));
	}
}

RaveloMCDAudioDriver::~RaveloMCDAudioDriver() {
	// The chip goes first: its timer must not tick into channels or data on their way out.
	_sai.reset();
}

bool RaveloMCDAudioDriver::init() {
	if (!_sai->init())
		return false;
	_sai->writeReg(0, 0x26, 0xE9);
	_sai->writeReg(0, 0x27, 0x3F);
	return true;
}

// The data is cut into 7680 instrument bytes, 2630 bytes of effect tracks and the music tracks in
// the rest, so 10310 bytes is the least accepted. With 20000 bytes, rest is 12320 and the music
// part 9690.
bool RaveloMCDAudioDriver::loadData(const uint8 *data, uint32 size) {
	if (!data || size < kInstrumentDataSize)
		return false;
	_instrumentData.reset(new uint8[kInstrumentDataSize]);
	memcpy(_instrumentData.get(), data, kInstrumentDataSize);
	const uint32 rest = size - kInstrumentDataSize;
	if (rest < kSfxTrackDataSize)
		return false;
	_trackData.reset(new uint8[rest]);
	memcpy(_trackData.get(), data + kInstrumentDataSize, rest);
	_trackDataSize2 = (uint16)(rest - kSfxTrackDataSize);
	_trackDataEnd = _trackData.get() + rest;
	for (int n = 0; n < kNumChannels; ++n)
		_channels[n]->loadInstrumentData(_instrumentData.get(), _instrumentDataSize);
	return true;
}

// The stored message is not cleared, so after one failed tick every call that comes through here
// ends in error(), even the reset command 241.
void RaveloMCDAudioDriver::raiseTickFailure() const {
	if (!_tickFailure.empty())
		error("%s", _tickFailure.c_str());
}

// Sound ids 0 to 122 are only queued and start on a later tick. 241 to 244 act at once, ahead of
// ids still waiting, and other numbers are ignored.
void RaveloMCDAudioDriver::doCommand(int command, int) {
	SegaAudioInterface::MutexLock lock = _sai->stackLockMutex();
	raiseTickFailure();
	if (command >= 0 && command <= kMaxSoundId) {
		// One slot stays free to tell a full ring from an empty one, so it holds 31 commands: with
		// the write position at 31 and the read position at 0, next wraps to 0 and the command is
		// refused.
		const uint8 next = (uint8)((_comListWritePos + 1) % kComListSize);
		if (next == _comListReadPos) {
			// A full ring would look empty and lose every waiting command: the newest is refused.
			if (!_comListFullTold)
				warning("%s(): Command list full, command %d dropped (later ones dropped are not told)", "doCommand",
				        command);
			_comListFullTold = true;
			return;
		}
		_comList[_comListWritePos] = (uint8)command;
		_comListWritePos = next;
		return;
	}
	switch (command) {
	case 241:
		reset();
		break;
	case 242:
		stopChannels(false);
		break;
	case 243:
		disableStereoMode(true);
		break;
	case 244:
		disableStereoMode(false);
		break;
	default:
		break;
	}
}

// The levels are only stored here; nextTick compares them with its limit of 20 on the next tick.
void RaveloMCDAudioDriver::setVolume(uint8 musicLevel, uint8 masterLevel) {
	SegaAudioInterface::MutexLock lock = _sai->stackLockMutex();
	raiseTickFailure();
	_state.musicVolume = musicLevel;
	_state.masterVolume = masterLevel;
}

uint8 RaveloMCDAudioDriver::getStatus() {
	SegaAudioInterface::MutexLock lock = _sai->stackLockMutex();
	raiseTickFailure();
	return _state.status;
}

void RaveloMCDAudioDriver::timerCallbackA() {
	if (!_tickFailure.empty())
		return;
	// The tick runs on the audio side, where an error cannot end the engine: the driver falls
	// silent and the engine thread's next call into it raises the error there.
	try {
		// The command is taken first, so a sound can get its first step in the tick that starts
		// it.
		handleComList();
		nextTick();
	} catch (const Common::FatalError &e) {
		_tickFailure = e.what();
		// All ten sequences are stopped before off() is called on channels 0 to 5. Later ticks
		// return at their first test, so nothing starts them again.
		for (int n = 0; n < kNumChannels; ++n)
			_channels[n]->stop();
		for (int n = 0; n < 6; ++n)
			_channels[n]->off();
	}
}

void RaveloMCDAudioDriver::handleComList() {
	if (_comListReadPos == _comListWritePos)
		return;
	const uint8 command = _comList[_comListReadPos];
	// The slot is released before startSound, which may leave through error(). A 0 uses up its
	// tick and starts nothing; in trackDef its id - 1 would wrap to track 255.
	_comListReadPos = (uint8)((_comListReadPos + 1) % kComListSize);
	if (command)
		startSound(command);
}

void RaveloMCDAudioDriver::nextTick() {
	uint16 &f = _state.stateFlags;
	// With either level at 20 or less, channels 0 to 7 are stopped once, and the flag keeps later
	// ticks from repeating it. Rising above 20 clears the flag but does not itself restart the
	// music.
	if (_state.musicVolume <= 20 || _state.masterVolume <= 20) {
		if (!(f & SndDriverState::kMusicStoppedLowVolume)) {
			f |= SndDriverState::kMusicStoppedLowVolume;
			stopChannels(true);
		}
	} else {
		f &= ~SndDriverState::kMusicStoppedLowVolume;
		if (!(f & SndDriverState::kMusicStartHold)) {
			for (int n = 0; n < 6; ++n)
				_channels[n]->update();
		}
		updateRtmChannels();
		// In the tick that starts eight-channel music only the rhythm channels step; channels 0 to
		// 5 and the effects follow from the next tick on.
		if (f & SndDriverState::kMusicStartHold) {
			f &= ~SndDriverState::kMusicStartHold;
			return;
		}
	}
	updateSfxChannels();
}

void RaveloMCDAudioDriver::updateRtmChannels() {
	uint8 *msg = _state.message;
	// Zeroing first keeps an old rhythm message from being sent twice. Three zero bytes mean no
	// message, so an unread one in the handler is then left alone.
	msg[0] = msg[1] = msg[2] = 0;
	for (int n = 6; n < 8; ++n) {
		if (_channels[n]->busy() && _channels[n]->checkTicker())
			_channels[n]->update();
	}
	if (_msgHandler && (msg[0] || msg[1] || msg[2]))
		_msgHandler->write(msg[0], msg[1], msg[2]);
}

void RaveloMCDAudioDriver::updateSfxChannels() {
	uint16 &f = _state.stateFlags;
	if (!(f & SndDriverState::kMusicStartHold)) {
		// kUpdatingSfx is set only around the updates of channels 8 and 9, while kSfxActive is not
		// cleared again at the end.
		f &= ~(SndDriverState::kVoiceRestore | SndDriverState::kUpdatingSfx | SndDriverState::kSfxActive);
		if (f & (SndDriverState::kSfxOwnsChan4 | SndDriverState::kSfxOwnsChan5)) {
			f |= SndDriverState::kUpdatingSfx | SndDriverState::kSfxActive;
			_channels[8]->update();
			_channels[9]->update();
		}
	}
	f &= ~SndDriverState::kUpdatingSfx;
}

void RaveloMCDAudioDriver::startSound(uint8 id) {
	if (id > kMaxSoundId)
		error("%s(): Sound ID %d out of range", "startSound", id);
	const TrackDef d = trackDef(id);
	uint16 &f = _state.stateFlags;
	// With the flag cleared, a song begun while a level is 20 or less is stopped by nextTick in
	// the same tick.
	f &= ~SndDriverState::kMusicStoppedLowVolume;
	const bool music = (d.kind & 0x0F) != 0;
	if (music) {
		_state.activeMusicChannels = 0;
		f &= ~SndDriverState::kStartingSfx;
		stopChannels(false);
	} else {
		f |= SndDriverState::kStartingSfx;
	}
	if (music && d.channels + 1 > 6)
		f |= SndDriverState::kMusicStartHold;
	else
		f &= ~SndDriverState::kMusicStartHold;

	int c = d.first;
	// An effect that was last given channel 9 or 8 goes back to that channel whatever its
	// priority. A different one takes channel 9 if its priority is higher there, else channel 8
	// unless that one's is higher, else it is dropped. With 16 on channel 9 and 3 on channel 8,
	// effect 19 (priority 4) takes channel 8 and effect 7 (priority 2) is dropped.
	if (!music && id < 50 && id != _state.lastSfxId[1]) {
		if (id == _state.lastSfxId[0]) {
			c = 8;
		} else if (_channels[9]->getPrio() < d.prio) {
			c = 9;
			_state.lastSfxId[1] = id;
		} else if (d.prio < _channels[8]->getPrio()) {
			return;
		} else {
			c = 8;
			_state.lastSfxId[0] = id;
		}
	}
	if (!music) {
		f &= ~(SndDriverState::kVoiceRestore | SndDriverState::kUpdatingSfx | SndDriverState::kSfxActive);
		// Only the low byte is kept: first 9 gives 1152, stored as 128, and first 8 gives 1024,
		// stored as 0. An effect moved to channel 8 above still gets 128, as first is used and not
		// c.
		_sfxPrio = (uint8)(d.first * 128);
	} else {
		f &= ~0x7F;
	}

	// getTrack picks its table by kStartingSfx, so that flag must be settled before this call.
	const uint8 *header = getTrack(d.track);
	for (int i = 0; i <= d.channels; ++i) {
		const int n = c + i;
		if (n >= kNumChannels)
			error("%s(): Assertion failed: %s", "startSound", "c >= _channels");
		// The header holds one big-endian offset per channel, counted from the header itself.
		// Entries are tested one by one, so channel 8 may already be started when the entry for
		// channel 9 fails; the tick's error handling then stops both.
		if (_trackDataEnd - header < 4 * (i + 1))
			fmDataDamaged("startSound", "the track header of sound %d runs past its track data", id);
		const uint32 offset = READ_BE_UINT32(header + 4 * i);
		if (offset >= (uint32)(_trackDataEnd - header))
			fmDataDamaged("startSound", "the sequence of channel %d of sound %d lies outside its track data", i, id);
		if (!music) {
			if (n == 9)
				f |= SndDriverState::kSfxOwnsChan5;
			else if (n == 8)
				f |= SndDriverState::kSfxOwnsChan4;
			// The low two flag bits become bits 4 and 5 of the mask: 1 gives 0x10 and 3 gives
			// 0x30.
			_sai->setSoundEffectChanMask(0x1E00 | ((f & 3) << 4));
		}
		_channels[n]->initSound(header + offset, _trackDataEnd, id, music ? -1 : _sfxPrio);
		if (music)
			_state.activeMusicChannels |= (uint16)(1 << _channels[n]->getId());
	}
}

const uint8 *RaveloMCDAudioDriver::getTrack(uint8 index) const {
	if (!_trackData)
		error("%s(): Assertion failed: %s", "getTrack", "_trackData");
	const bool effect = (_state.stateFlags & SndDriverState::kStartingSfx) != 0;
	const uint8 *table = effect ? _trackData.get() : _trackData.get() + _trackDataSize;
	const uint32 totalSize = effect ? _trackDataSize : _trackDataSize2;
	// The four-byte entry must lie inside its own part: index 2 needs at least 12 bytes.
	if ((uint32)(index << 2) + 4 > totalSize)
		fmDataDamaged("getTrack", "its table of %s tracks (%u bytes) has no entry %d", effect ? "effect" : "music", totalSize,
		              index);
	const uint32 offset = READ_BE_UINT32(table + (index << 2));
	const uint32 tableStart = (uint32)(table - _trackData.get());
	// Offsets count from the start of their table and may reach to the end of all track data. For
	// music tableStart is 2630, which leaves _trackDataSize2 as the limit.
	if (offset >= (uint32)_trackDataSize + _trackDataSize2 - tableStart)
		fmDataDamaged("getTrack", "%s track %d lies at %u, outside its track data (%u bytes)", effect ? "effect" : "music",
		              index, offset, (uint32)_trackDataSize + _trackDataSize2 - tableStart);
	return table + offset;
}

void RaveloMCDAudioDriver::reset() {
	// An unread rhythm message and the commands still in the ring are discarded, so nothing queued
	// before the reset starts after it. The loaded data stays.
	if (_msgHandler)
		_msgHandler->clear();
	_state.clear();
	_comListWritePos = _comListReadPos = 0;
	_sfxPrio = 0;
	for (int n = 0; n < kNumChannels; ++n)
		_channels[n]->clear();
	for (int n = 0; n < 6; ++n)
		_channels[n]->off();
}

void RaveloMCDAudioDriver::stopChannels(bool keepEffects) {
	// Busy music channels are set to volume 0 before any channel is stopped. Keeping the effects
	// means ending at channel 7, which spares 8 and 9.
	for (int n = 0; n < 6; ++n) {
		if (_channels[n]->busy())
			_channels[n]->setVolume(0);
	}
	const int last = keepEffects ? 7 : 9;
	for (int n = 0; n <= last; ++n)
		_channels[n]->stop();
}

void RaveloMCDAudioDriver::disableStereoMode(bool off) {
	if (off)
		_state.stateFlags |= SndDriverState::kStereoOff;
	else
		_state.stateFlags &= ~SndDriverState::kStereoOff;
}

} // End of namespace Veltrink
