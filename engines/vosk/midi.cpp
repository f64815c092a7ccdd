// Music: CMF songs on the FM driver in the editions with AdLib music, CD audio tracks in the
// others, and the scheduler that turns the room scripts' cues into songs and pauses.

#include "vosk/midi.h"

#include "audio/audiocd.h"
#include "audio/fmopl.h"
#include "common/debug.h"
#include "common/endian.h"
#include "common/system.h"
#include "common/textconsole.h"

#include "vosk/vosk.h"

#include <assert.h>
#include <string.h>

namespace Vosk {

// --- The CMF parser ---

namespace {

const int kCmfHeaderSize = 40;
const int kInstrumentRecordSize = 16;

} // End of anonymous namespace

MidiParser_CTMF::MidiParser_CTMF()
	: _eventsThisTimerCall(0), _version(0), _instrumentsDataOffset(0), _musicDataOffset(0), _ticksPerQuarter(0), _ticksPerSecond(0),
	  _basicTempo(0), _instrumentsCount(0), _unhandledEventTold(false) {
	memset(_instruments, 0, sizeof(_instruments));
}

MidiParser_CTMF::~MidiParser_CTMF() {
	unloadMusic();
}

// The events are not copied: the track pointers lead into data, so it must outlive the song, while
// the instruments are copied out. The tracks and instruments of the previous song are replaced
// only once every check has passed.
bool MidiParser_CTMF::loadMusic(const byte *data, uint32 size) {
	if (!data || size < (uint32)kCmfHeaderSize || memcmp(data, "CTMF", 4) != 0)
		return false;
	_version = READ_LE_UINT16(data + 4);
	if (_version != 0x0101)
		return false;
	_instrumentsDataOffset = READ_LE_UINT16(data + 6);
	_musicDataOffset = READ_LE_UINT16(data + 8);
	_ticksPerQuarter = READ_LE_UINT16(data + 10);
	_ticksPerSecond = READ_LE_UINT16(data + 12);
	const int count = READ_LE_UINT16(data + 36);
	_basicTempo = READ_LE_UINT16(data + 38);
	// A song whose instruments or music lie outside it is refused like one of another format.
	if (count > kMaxInstruments)
		return false;
	// The last record needs just its 11 bytes: two instruments at offset 40 need 40 + 16 + 11 = 67
	// bytes. With no instruments the sum is skipped, as count - 1 would be negative. A music
	// offset equal to size gives an empty track.
	if ((count > 0 && (uint32)_instrumentsDataOffset + (count - 1) * kInstrumentRecordSize + sizeof(AdlibInstrument) > size) ||
	    _musicDataOffset > size)
		return false;

	unloadMusic();
	_unhandledEventTold = false;
	_instrumentsCount = count;
	memset(_instruments, 0, sizeof(_instruments));
	for (int i = 0; i < count; i++)
		memcpy(_instruments[i].data, data + _instrumentsDataOffset + i * kInstrumentRecordSize, sizeof(AdlibInstrument));
	_numTracks = 1;
	_tracks[0] = data + _musicDataOffset;
	_trackEnds[0] = data + size;
	setPpqn(_ticksPerQuarter);
	setTempo(500000);
	setTrack(0);
	return true;
}

// The count starts afresh here, so the limit of 8192 events holds per call and not per song. The
// base class then parses one event after another until the next is not yet due or _abortParse is
// set.
void MidiParser_CTMF::onTimer() {
	_eventsThisTimerCall = 0;
	MidiParser::onTimer();
}

void MidiParser_CTMF::parseNextEvent(EventInfo &info) {
	// The event parsed last in a full call waits for the next call; the song's clock waits too.
	if (++_eventsThisTimerCall >= kMaxEventsPerTimerCall)
		_abortParse = true;
	const byte *&pos = _position._playPos;
	const byte *end = _trackEnds[0];
	info.start = pos;
	info.length = 0;
	info.loop = false;
	info.noop = false;
	info.delta = 0;
	if (pos >= end) {
		setEndOfTrack(info);
		return;
	}
	info.delta = readVLQ(pos, end);
	if (pos >= end) {
		setEndOfTrack(info);
		return;
	}
	// A byte below 0x80 is the first parameter of another event with the last status, so it stays
	// unread here. After 90 3C 40, a delta and then 3E 40 play note 3E on channel 0 as well.
	if (*pos & 0x80)
		info.event = *pos++;
	else
		info.event = _position._runningStatus;
	if (info.event < 0x80) {
		// No status yet: nothing is read and nothing sent.
		info.noop = true;
		// The parameter byte is left for the next call, which reads it as a delta. The delta read
		// above has moved the position on, so data without a status cannot hold the parser in
		// place.
		return;
	}
	_position._runningStatus = info.event;
	switch (info.event >> 4) {
	case 0x8:
	case 0x9:
	case 0xB:
		if (end - pos < 2) {
			pos = end;
			setEndOfTrack(info);
			return;
		}
		info.basic.param1 = pos[0];
		info.basic.param2 = pos[1];
		pos += 2;
		// A note-on with velocity 0 is a note-off in MIDI: 0x93 becomes 0x83. adlibNoteOn()
		// asserts a velocity other than 0. The running status was stored before this, so the notes
		// that follow still start as 0x93.
		if (info.command() == 0x9 && info.basic.param2 == 0)
			info.event = 0x80 | info.channel();
		return;
	case 0xC:
		if (end - pos < 1) {
			setEndOfTrack(info);
			return;
		}
		info.basic.param1 = *pos++;
		info.basic.param2 = 0;
		return;
	default:
		break;
	}
	if (info.event == 0xFF) {
		if (pos >= end) {
			setEndOfTrack(info);
			return;
		}
		info.ext.type = *pos++;
		const uint32 len = readVLQ(pos, end);
		if (len > (uint32)(end - pos)) {
			pos = end;
			setEndOfTrack(info);
			return;
		}
		info.ext.data = pos;
		info.length = len;
		pos += len;
		return;
	}
	if (!_unhandledEventTold)
		warning("MidiParser_CTMF::parseNextEvent: Unhandled event code %x", info.event);
	_unhandledEventTold = true;
	info.noop = true;
}

// --- The FM driver ---

const uint8 AdlibMidiDriver::_adlibOperatorsTable[9] = { 0, 1, 2, 8, 9, 10, 16, 17, 18 };
const uint16 AdlibMidiDriver::_adlibNoteFreqTable[12] = { 363, 385, 408, 432, 458, 485, 514, 544, 577, 611, 647, 686 };
const uint8 AdlibMidiDriver::_adlibPercussionsMappingTable[5] = { 6, 7, 8, 8, 7 };
// The single operator of channels 12 to 15. 17 and 20 are the two operators of voice 7, 18 and 21
// those of voice 8, so two channels can share a voice and still have operator registers of their
// own. Channel 11 is not here because it uses both operators of voice 6.
const uint8 AdlibMidiDriver::_adlibChannelsMappingTable[4] = { 20, 18, 21, 17 };

AdlibMidiDriver::AdlibMidiDriver(Audio::Mixer *mixer, OPL::OPL *chip)
	: MidiDriver_Emulated(mixer), _opl(chip), _emulatedOpl(nullptr), _isStereo(false), _adlibRhythmMode(false),
	  _instruments(nullptr), _instrumentsCount(0), _streamStarted(false), _told(0) {
	memset(_adlibRegs, 0, sizeof(_adlibRegs));
	memset(_midiPrograms, 0, sizeof(_midiPrograms));
	for (Voice &v : _adlibChannels)
		v = Voice{ -1, 0, 0 };
}

AdlibMidiDriver::~AdlibMidiDriver() {
	close();
}

int AdlibMidiDriver::open() {
	MidiDriver_Emulated::open();
	if (!_opl)
		_opl.reset(OPL::Config::create());
	if (!_opl || !_opl->init())
		error("Unable to initialize Vosk AdLib music");
	_emulatedOpl = dynamic_cast<OPL::EmulatedOPL *>(_opl.get());
	// The samples are stereo when the chip renders them so: the host's OPL3 emulation does for
	// OPL3 chips.
	_isStereo = _emulatedOpl && _opl->getDriverId() == OPL::Config::kNukedDriver && _emulatedOpl->isStereo();
	_opl->setCallbackFrequency(_baseFreq);
	memset(_adlibRegs, 0, sizeof(_adlibRegs));
	_adlibRhythmMode = false;
	for (Voice &v : _adlibChannels)
		v = Voice{ -1, 0, 0 };
	memset(_midiPrograms, 0, sizeof(_midiPrograms));
	adlibSetupCard();
	// The stream starts last, because from here on the mixer may ask for samples and run the timer
	// on its own thread. DisposeAfterUse::NO leaves deleting the driver to its owner.
	if (_mixer) {
		_mixer->playStream(Audio::Mixer::kMusicSoundType, &_mixerSoundHandle, this, -1, Audio::Mixer::kMaxChannelVolume, 0,
		                   DisposeAfterUse::NO, true);
		_streamStarted = true;
	}
	return 0;
}

void AdlibMidiDriver::close() {
	// The stream stops before the chip is freed, as generateSamples() reads from it. The flag lets
	// close() run twice, as it does when the destructor follows an explicit call.
	if (_streamStarted) {
		_mixer->stopHandle(_mixerSoundHandle);
		_streamStarted = false;
	}
	_opl.reset();
	_emulatedOpl = nullptr;
	_isStereo = false;
	MidiDriver_Emulated::close();
}

void AdlibMidiDriver::generateSamples(int16 *buf, int len) {
	// len counts sample frames, so stereo needs two values for each: 512 frames fill 1024 values.
	if (_emulatedOpl)
		_emulatedOpl->readBuffer(buf, _isStereo ? len * 2 : len);
	else
		memset(buf, 0, sizeof(int16) * (_isStereo ? len * 2 : len));
}

void AdlibMidiDriver::setInstruments(const AdlibInstrument *table, int count) {
	_instruments = table;
	_instrumentsCount = table ? count : 0;
	// A new song: its faults are its own.
	_told = 0;
}

bool AdlibMidiDriver::firstTell(uint32 bit) {
	const bool first = !(_told & bit);
	_told |= bit;
	return first;
}

void AdlibMidiDriver::metaEvent(byte type, const byte *data, uint16 length) {
	(void)type, (void)data, (void)length;
}

void AdlibMidiDriver::sysEx(const byte *msg, uint16 length) {
	(void)msg, (void)length;
}

void AdlibMidiDriver::adlibWrite(int reg, uint8 value) {
	// The chip's registers cannot be read back, so this copy is what lets other methods change
	// some bits of a register and keep the rest.
	_adlibRegs[reg & 0xFF] = value;
	_opl->writeReg(reg, value);
}

void AdlibMidiDriver::adlibSetupCard() {
	for (int reg = 0; reg < 256; reg++)
		adlibWrite(reg, 0);
	// Bit 0x20 of register 0x01 enables wave selection; without it an OPL2 ignores the 0xE0
	// registers. 0xBD then gets deep tremolo and vibrato, with rhythm mode off.
	adlibWrite(0x01, 0x20);
	adlibWrite(0xBD, 0xC0);
}

void AdlibMidiDriver::send(uint32 b) {
	const int channel = b & 0x0F;
	// The mask drops the status bit: 0x403C91 is command 1, a note-on, on channel 1 with note 60
	// and velocity 64.
	const int cmd = (b >> 4) & 7;
	const int param1 = (b >> 8) & 0xFF;
	const int param2 = (b >> 16) & 0xFF;
	switch (cmd) {
	case 0:
		adlibNoteOff(channel, param1);
		break;
	case 1:
		adlibNoteOn(channel, param1, param2);
		break;
	case 3:
		adlibControlChange(channel, param1, param2);
		break;
	case 4:
		adlibProgramChange(channel, param1);
		break;
	default:
		if (firstTell(kToldCommand << cmd))
			warning("Unhandled cmd %d channel %d (0x%X)", cmd, channel, b);
		break;
	}
}

void AdlibMidiDriver::adlibProgramChange(int channel, int program) {
	_midiPrograms[channel] = (uint8)program;
}

void AdlibMidiDriver::adlibControlChange(int channel, int control, int value) {
	(void)channel;
	if (control != 0x67) {
		if (firstTell(kToldControlChange))
			warning("Unhandled adlibControlChange 0x%X %d", control, value);
		return;
	}
	_adlibRhythmMode = value != 0;
	adlibWrite(0xBD, _adlibRhythmMode ? (_adlibRegs[0xBD] | 0x20) : (_adlibRegs[0xBD] & ~0x20));
}

void AdlibMidiDriver::adlibEndNote(int ch) {
	adlibWrite(0xB0 + ch, _adlibRegs[0xB0 + ch] & ~0x20);
}

void AdlibMidiDriver::adlibNoteOff(int channel, int note) {
	// A voice that has been given to another note no longer matches, so the late note-off of the
	// old note does not cut the new one. Note-ons hand out voices 0 to 8 only, which keeps the
	// register in adlibEndNote() at 0xB8 or below.
	for (int i = 0; i < 18; i++) {
		if (_adlibChannels[i].channel == channel && _adlibChannels[i].note == note) {
			adlibEndNote(i);
			_adlibChannels[i].channel = -1;
		}
	}
}

void AdlibMidiDriver::adlibNoteOn(int channel, int note, int velocity) {
	assert(velocity != 0);
	// Each note-on ages the voices in use, so the highest age marks the note held longest.
	for (Voice &v : _adlibChannels)
		if (v.channel != -1)
			v.age++;
	int ch = -1;
	const bool percussion = _adlibRhythmMode && channel >= 11;
	if (percussion) {
		ch = _adlibPercussionsMappingTable[channel - 11];
	} else {
		const int melodic = _adlibRhythmMode ? 6 : 9;
		for (int i = 0; i < melodic && ch == -1; i++)
			if (_adlibChannels[i].channel == -1)
				ch = i;
		if (ch == -1) {
			int maxAge = -1, maxCh = -1;
			for (int i = 0; i < melodic; i++) {
				if (_adlibChannels[i].age > maxAge) {
					maxAge = _adlibChannels[i].age;
					maxCh = i;
				}
			}
			assert(maxCh != -1);
			ch = maxCh;
			// The key-on bit must go down first: the envelope restarts only when the bit rises
			// again, and adlibSetupNote() would otherwise write a bit that is already set.
			adlibEndNote(ch);
		}
	}
	// The program indexes the song's instrument table; a program the song does not hold has no
	// registers to set up, so the note does not sound and the voice it took is free again.
	const int program = _midiPrograms[channel];
	if (!_instruments || program >= _instrumentsCount) {
		if (firstTell(kToldNoInstrument))
			warning("AdlibMidiDriver: note %d on channel %d has no instrument %d", note, channel, program);
		_adlibChannels[ch] = Voice{ -1, 0, 0 };
		return;
	}
	const AdlibInstrument &ins = _instruments[program];
	if (_adlibRhythmMode && channel >= 12)
		adlibSetupPercussion(channel, ins);
	else
		adlibSetupInstrument(ch, ins);
	// This follows the instrument, because adlibSetVolume() reads the connection bit and the level
	// registers that the setup has just written.
	adlibSetupNote(ch, note, velocity);
	_adlibChannels[ch] = Voice{ channel, note, 0 };
}

void AdlibMidiDriver::adlibSetupOperator(int o, const uint8 *regs) {
	// Characteristics, level, attack and decay, sustain and release, wave select: every second
	// byte of the instrument from regs on.
	static const uint8 kRegisters[5] = { 0x20, 0x40, 0x60, 0x80, 0xE0 };
	for (int i = 0; i < 5; i++)
		adlibWrite(kRegisters[i] + o, regs[2 * i]);
}

void AdlibMidiDriver::adlibSetupPercussion(int channel, const AdlibInstrument &ins) {
	const int o = _adlibChannelsMappingTable[channel - 12];
	adlibSetupOperator(o, ins.data);
	adlibWrite(0xC0 + o, ins.data[10]);
}

// The record interleaves the two operators: the even bytes from 0 to 8 belong to the first, the
// odd ones to the second, three registers further on. Voice 4 has operators 9 and 12, so its first
// registers are 0x29 and 0x2C.
void AdlibMidiDriver::adlibSetupInstrument(int ch, const AdlibInstrument &ins) {
	const int o = _adlibOperatorsTable[ch];
	adlibSetupOperator(o, ins.data);
	adlibSetupOperator(o + 3, ins.data + 1);
	// With additive connection the carrier's level starts at 0.
	if (ins.data[10] & 1)
		adlibWrite(0x43 + o, 0);
	adlibWrite(0xC0 + ch, ins.data[10]);
}

void AdlibMidiDriver::adlibSetupNote(int ch, int note, int velocity) {
	adlibSetVolume(ch, velocity);
	// Notes below 13 would index before the semitone table; they play as note 13.
	const int n = MAX(0, note - 13);
	// Note 60 gives n = 47: octave 3, semitone 11, frequency 686 or 0x2AE. 0xAE goes to 0xA0 and
	// 0x2E to 0xB0, made of 3 << 2, the top bits 2 and key-on 0x20.
	const uint16 f = _adlibNoteFreqTable[n % 12];
	adlibWrite(0xA0 + ch, f & 0xFF);
	const bool keyOn = !(_adlibRhythmMode && ch > 5);
	adlibWrite(0xB0 + ch, (uint8)(((n / 12) << 2) | ((f >> 8) & 3) | (keyOn ? 0x20 : 0)));
}

void AdlibMidiDriver::adlibSetVolume(int ch, int velocity) {
	// The chip's level is an attenuation: velocity 127 gives 0, the loudest, and velocity 1 gives
	// 63. The top two bits of the register, the key scaling, are kept from the instrument.
	const int level = 63 - velocity / 2;
	const int o = _adlibOperatorsTable[ch];
	// With additive connection the first operator is heard directly, so it follows the velocity as
	// well. Otherwise its level shapes the timbre and stays as the instrument set it.
	if (_adlibRegs[0xC0 + ch] & 1)
		adlibWrite(0x40 + o, (_adlibRegs[0x40 + o] & 0xC0) | level);
	adlibWrite(0x43 + o, (_adlibRegs[0x43 + o] & 0xC0) | level);
}

// --- The player ---

MidiPlayer::MidiPlayer(Audio::Mixer *mixer, OPL::OPL *chip) : _isPlaying(false) {
	_driver.reset(new AdlibMidiDriver(mixer, chip));
	_driver->open();
	_parser.reset(new MidiParser_CTMF());
	// Stopping a song ends its notes with note-offs; the driver knows no all-notes-off message.
	_parser->property(MidiParser::mpDisableAllNotesOffMidiEvents, 1);
	_parser->setMidiDriver(_driver.get());
	_parser->setTimerRate(_driver->getBaseTempo());
	// Set last, since the timer may call updateTimer() from now on and that needs the parser.
	_driver->setTimerCallback(this, &MidiPlayer::updateTimerCallback);
}

MidiPlayer::~MidiPlayer() {
	stopMusic();
	// Timer and stream end before the parser goes, and the parser goes before the driver, because
	// its destructor unloads the song and may still send note-offs.
	_driver->setTimerCallback(nullptr, nullptr);
	_driver->close();
	_parser.reset();
	_driver.reset();
}

bool MidiPlayer::playMusic(uint8 *data, uint32 size) {
	stopMusic();
	// The lock spans loading and the new instrument table, so no timer call can play the new song
	// with the instrument count of the last one.
	Common::StackLock lock(_mutex);
	_isPlaying = _parser->loadMusic(data, size);
	_parser->setTrack(0);
	_driver->setInstruments(_parser->instruments(), _parser->instrumentsCount());
	return _isPlaying;
}

void MidiPlayer::stopMusic() {
	Common::StackLock lock(_mutex);
	if (_isPlaying) {
		_isPlaying = false;
		_parser->unloadMusic();
	}
}

bool MidiPlayer::isPlaying() {
	Common::StackLock lock(_mutex);
	// _isPlaying stays set when a song runs out by itself; the parser knows about that end.
	return _isPlaying && _parser->isPlaying();
}

void MidiPlayer::updateTimerCallback(void *param) {
	static_cast<MidiPlayer *>(param)->updateTimer();
}

void MidiPlayer::updateTimer() {
	Common::StackLock lock(_mutex);
	if (_isPlaying)
		_parser->onTimer();
}

// --- The scheduler ---

namespace {

const int kCueCount = 13;

int cueSegments(int cue, int version) {
	if (cue == 2)
		return version == 3 ? 3 : 4;
	return cue == 7 ? 4 : 1;
}

// The song of a cue's segment, 0 for none.
int cueResource(int cue, int segment, int version) {
	if (cue < 0 || cue >= kCueCount || segment < 1 || segment > cueSegments(cue, version))
		return 0;
	switch (cue) {
	case 1:
		return version == 3 ? 1275 : 0;
	case 2:
		return 307 + segment - 1;
	case 3:
		return 311;
	case 4:
		return 312;
	case 7:
		return 313 + segment - 1;
	case 8: case 9: case 10: case 11: case 12:
		return 302 + cue - 8;
	default:
		return 0;
	}
}

} // End of anonymous namespace

OPL::OPL *VoskEngine::createMusicChip() {
	return nullptr;
}

void VoskEngine::startMusic(int resource) {
	debugC(9, kDebugVosk, "startMusic() cue %d segment %d resource %d", _gameState.musicNum, _gameState.musicSegment,
	       resource);
	if (_musicTempo != 4096) {
		_musicTempo = 4096;
		_musicElapsed = 0;
	}
	// The parser reads straight from _musicData, so it must stop before the array is replaced.
	_midiPlayer->stopMusic();
	if (resource != _musicDataId || _musicData.empty()) {
		_musicData = loadResource(resource);
		_musicDataId = resource;
		_musicLoads++;
	}
	// A song that cannot be played is told once, naming its file and resource; the game goes on
	// without music.
	if (!_midiPlayer->playMusic(_musicData.data(), _musicData.size()))
		Common::fileWarning(resourceFileName(resource), "song resource %d is not a song the music player can play", resource);
}

void VoskEngine::playMusic(int cue, bool force) {
	debugC(9, kDebugVosk, "playMusic() %d", cue);
	if (cue == _gameState.musicNum && !force)
		return;
	if (!isCDVersion())
		updateMusic();
	if (cue != _gameState.musicNum) {
		_gameState.musicNum = (uint8)cue;
		_gameState.musicSegment = 1;
	}
	if (isCDVersion()) {
		if (AudioCDManager *cd = _system->getAudioCDManager()) {
			cd->stop();
			cd->play(cue + 1, -1, 0, 0, false, Audio::Mixer::kMusicSoundType);
		}
		return;
	}
	if (!_midiPlayer)
		return;
	int resource = cueResource(cue, _gameState.musicSegment, _gameVersion);
	if (cue == 1 && _currentPart != 900)
		resource = 0;
	// The cue is already recorded, but a cue without a song leaves the current one playing. Cue 0
	// goes on and stops it.
	if (cue != 0 && resource == 0)
		return;
	_midiPlayer->stopMusic();
	_musicGapCounter = 0;
	// Version 3 starts the song at once. The others leave the counter at 0 so that
	// updateMusicTick() starts it after the gap, except for cue 12.
	if (_gameVersion == 3) {
		if (cue != 0) {
			startMusic(resource);
			_musicGapCounter = 255;
		}
	} else if (cue == 12) {
		startMusic(resource);
		_musicGapCounter = 255;
	}
}

bool VoskEngine::isMusicCueState(int cue, int segment) const {
	if (cue < 0 || cue >= kCueCount)
		return false;
	return (segment >= 1 || cue == 0) && segment <= cueSegments(cue, _gameVersion);
}

void VoskEngine::advanceMusicSegment() {
	const int cue = _gameState.musicNum;
	const int count = cueSegments(cue, _gameVersion);
	// Cue 2 has at least three segments, so the loop can find another one. Cue 7 goes 1, 2, 3, 4
	// and back to 1, and the other cues repeat.
	if (cue == 2) {
		int segment;
		do
			segment = 1 + getRandomNumber(count - 1);
		while (segment == _gameState.musicSegment);
		_gameState.musicSegment = (uint8)segment;
	} else if (cue == 7) {
		_gameState.musicSegment = (uint8)(_gameState.musicSegment % count + 1);
	}
}

void VoskEngine::updateMusicTick() {
	const int cue = _gameState.musicNum;
	const int resource = cueResource(cue, _gameState.musicSegment, _gameVersion);
	if (_gameVersion == 3) {
		if (cue >= 2 && cue <= 11 && resource != 0 && !_midiPlayer->isPlaying()) {
			advanceMusicSegment();
			startMusic(cueResource(cue, _gameState.musicSegment, _gameVersion));
		}
	} else if (_musicGapCounter == 255) {
		// At 255 no gap is being counted. When the song ends, the next segment is chosen and the
		// counter runs from 0 up to the gap length; a later tick then starts the song and sets 255
		// again. Cue 12 is outside the range and so is not repeated.
		if (cue >= 1 && cue <= 11 && resource != 0 && !_midiPlayer->isPlaying()) {
			advanceMusicSegment();
			_musicGapLength = (cue == 2 || cue == 7 || cue == 11) ? 5 : 50;
			_musicGapCounter = 0;
		}
	} else if (_musicGapCounter == _musicGapLength) {
		if (cue >= 1 && cue <= 11 && resource != 0)
			startMusic(resource);
		_musicGapCounter = 255;
		_musicGapLength = 50;
	} else {
		_musicGapCounter++;
	}
}

void VoskEngine::updateMusic() {
	if (!_midiPlayer)
		return;
	const uint32 now = _system->getMillis();
	const uint32 elapsed = MIN<uint32>(now - _musicLastMillis, kCatchUpMillis);
	// Stored before the pause test, so paused time is dropped and not caught up afterwards.
	_musicLastMillis = now;
	if (isPaused() || _musicSuspended)
		return;
	// A tick lasts _musicTempo periods of a 1193180 Hz clock. At 4096, 10 ms give 11931800 /
	// 4096000 = 2 ticks, and the remainder 3739800 is carried, so no time is lost to rounding.
	const int64 total = (int64)_musicElapsed + (int64)elapsed * 1193180;
	const int64 period = (int64)_musicTempo * 1000;
	int64 ticks = total / period;
	// Stored before the loop, since startMusic() may clear it from within a tick.
	_musicElapsed = (int32)(total % period);
	while (ticks-- > 0) {
		_musicTicks++;
		updateMusicTick();
	}
}

} // End of namespace Vosk
