/*
 * Plays music in two ways, and starting one stops the other. Song data goes through
 * MidiParser_Tovan, whose events come back to Music as its MIDI driver and become OPL register
 * writes, paced by the chip's 120 Hz callback; standard MIDI files go to a MIDI device through
 * SmfMidiPlayer. The chip must be started before song data can play. The parser, the song bytes
 * and the voice tables are shared between the callback and the engine side, and _mutex guards
 * starting, stopping and ticking.
 */
#include "tovan/music.h"

#include <new>
#include <utility>

#include "audio/fmopl.h"
#include "common/config-manager.h"
#include "common/endian.h"
#include "common/file.h"
#include "common/ptr.h"
#include "common/textconsole.h"

namespace Tovan {

// A configured value outside the range is pulled to its nearest end, so 300 counts as 255.
int volumeSetting(const char *key) {
	return CLIP(ConfMan.getInt(key), 0, 255);
}

namespace {

const byte kOperatorOffsets[18] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x08, 0x09, 0x0A,
                                   0x0B, 0x0C, 0x0D, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15};
// Both tables are indexed by voice 0..8; a voice's carrier lies 3 above its modulator.
const byte kModulatorOp[9] = {0x00, 0x01, 0x02, 0x08, 0x09, 0x0A, 0x10, 0x11, 0x12};
const byte kCarrierOp[9] = {0x03, 0x04, 0x05, 0x0B, 0x0C, 0x0D, 0x13, 0x14, 0x15};

// Rhythm instruments by MIDI channel 11..15: the operator whose level is set and the OPL channel
// that carries the pitch.
const byte kRhythmOp[5] = {0x13, 0x14, 0x12, 0x15, 0x11};
const byte kRhythmChannel[5] = {6, 7, 8, 8, 7};

// Attenuation, so larger is quieter. The row comes from bits 4-5 of the instrument's byte 3, the
// column from velocity / 16.
const byte kRhythmLevels[4][8] = {
	{28, 25, 23, 18, 14, 11, 8, 2},
	{50, 42, 37, 35, 34, 32, 30, 2},
	{55, 50, 49, 48, 45, 43, 40, 2},
	{60, 60, 58, 56, 54, 52, 50, 2},
};

// One octave of F-numbers, C to B; pitchOf reaches the other octaves through the block number.
const uint16 kBaseFNumbers[12] = {343, 363, 385, 408, 432, 458, 485, 514, 544, 577, 611, 647};

// One song tick is one 120 Hz timer step.
const uint32 kTickMicros = 8333;
const int kTimerHz = 120;

} // End of anonymous namespace

// --- Song parser ---

MidiParser_Tovan::~MidiParser_Tovan() {
	unloadMusic();
}

// Keeps pointers into data without copying, so the caller must hold the bytes until unloadMusic.
// The 16-bit offset at byte 8 says where the events start and must leave at least one byte of
// them.
bool MidiParser_Tovan::loadMusic(const byte *data, uint32 length) {
	unloadMusic();
	_songStart = _songEnd = nullptr;
	if (!data || length <= 37)
		return false;
	const uint16 events = READ_LE_UINT16(data + 8);
	if (events >= length)
		return false;
	_songStart = data + events;
	_songEnd = data + length;
	_tracks[0] = _songStart;
	_trackEnds[0] = _songEnd;
	_numTracks = 1;
	// With one tick per quarter note the tempo is itself the tick length, 8333 microseconds. It
	// has to be set before setTempo, which divides by it.
	_ppqn = 1;
	resetTracking();
	setTempo(kTickMicros);
	setTrack(0);
	return true;
}

void MidiParser_Tovan::resetTracking() {
	MidiParser::resetTracking();
}

void MidiParser_Tovan::parseNextEvent(EventInfo &info) {
	const byte *&pos = _position._playPos;
	info.start = pos;
	info.delta = 0;
	info.loop = false;
	info.noop = false;
	info.length = 0;
	// The delta time: a variable-length quantity. Reading stops at the song's end, which then
	// gives the end of the song below.
	while (pos < _songEnd) {
		const byte b = *pos++;
		// Seven bits per byte, high bit meaning more follows: 0x81 0x10 gives 1 * 128 + 16 = 144
		// ticks, or 1.2 seconds.
		info.delta = (info.delta << 7) | (b & 0x7F);
		if (!(b & 0x80))
			break;
	}
	// A byte without the high bit is already data: it stays unread and the previous status applies
	// again.
	if (pos < _songEnd && (*pos & 0x80))
		_position._runningStatus = *pos++;
	const byte status = _position._runningStatus;
	// Two data bytes must follow for most events; a song cut short ends there.
	auto dataByte = [&]() -> byte { return pos < _songEnd ? *pos++ : 0; };
	// Data before a first status, a system status from 0xF0 up, and a song that runs out all end
	// the track here instead of being read as notes.
	if (!(status & 0x80) || status >= 0xF0 || pos >= _songEnd) {
		info.event = 0xFF;
		info.ext.type = MidiDriver_BASE::MIDI_META_END_OF_TRACK;
		info.ext.data = pos;
		info.loop = true;
		return;
	}
	info.event = status;
	switch (status & 0xF0) {
	case 0x90:
		info.basic.param1 = dataByte();
		info.basic.param2 = dataByte();
		// Velocity 0 means release, so 0x93 becomes 0x83 and the host's parser sees a real note
		// off.
		if (info.basic.param2 == 0)
			info.event = 0x80 | (status & 0x0F);
		break;
	case 0x80:
	case 0xB0:
		info.basic.param1 = dataByte();
		info.basic.param2 = dataByte();
		break;
	case 0xC0:
		info.basic.param1 = dataByte();
		info.basic.param2 = 0;
		break;
	// Events the driver has no use for still have their data bytes consumed; otherwise the next
	// delta time would be read from the wrong place.
	case 0xA0:
	case 0xE0:
		dataByte();
		dataByte();
		info.noop = true;
		break;
	default: // 0xD0
		dataByte();
		info.noop = true;
		break;
	}
}

// --- MIDI file player ---

SmfMidiPlayer::SmfMidiPlayer() {
	MidiDriver::DeviceHandle dev = MidiDriver::detectDevice(MDT_MIDI | MDT_ADLIB | MDT_PREFER_GM);
	MusicType type = MidiDriver::getMusicType(dev);
	_isGM = type == MT_GM || type == MT_GS;
	Common::ScopedPtr<MidiDriver> driver(MidiDriver::createMidi(dev));
	if (driver && driver->open() != 0) {
		warning("SmfMidiPlayer: failed to open MIDI driver");
		driver.reset();
	}
	// Stays null when no driver could be created or opened; playFile then returns without doing
	// anything.
	_driver = driver.release(); // the host's player closes and deletes the driver it holds
	if (_driver) {
		if (_nativeMT32)
			_driver->sendMT32Reset();
		else
			_driver->sendGMReset();
		_driver->setTimerCallback(this, &timerCallback);
	}
}

SmfMidiPlayer::~SmfMidiPlayer() {
}

// The current song plays on until the new file has been read completely. From stop() onward it is
// gone, so a file that turns out not to be SMF leaves silence.
void SmfMidiPlayer::playFile(const Common::Path &path, bool loop) {
	if (!_driver)
		return;
	Common::File file;
	if (!file.open(path)) {
		warning("SmfMidiPlayer: cannot open %s", path.toString('/').c_str());
		return;
	}
	const int64 size = file.size();
	if (size <= 0)
		return;
	// The file is held whole while it plays; a song is a few dozen kilobytes, and a file larger
	// than this (one padded past its tracks, say) is not one.
	const int64 kMaxSongFile = 16 * 1024 * 1024;
	if (size > kMaxSongFile) {
		warning("SmfMidiPlayer: %s is larger than a song file can be", path.toString('/').c_str());
		return;
	}
	// Allocated with malloc because the host's player releases its song buffer with free.
	byte *data = (byte *)malloc((size_t)size);
	if (!data)
		throw std::bad_alloc();
	if (file.read(data, (uint32)size) != (uint32)size) {
		free(data);
		return;
	}
	stop();
	Common::ScopedPtr<MidiParser> parser(MidiParser::createParser_SMF());
	if (!parser->loadMusic(data, (uint32)size)) {
		warning("SmfMidiPlayer: not SMF: %s", path.toString('/').c_str());
		free(data);
		return;
	}
	// The timer callback takes the same lock, so it meets either no song or a fully set up one.
	Common::StackLock lock(_mutex);
	_midiData = data;
	parser->setTrack(0);
	parser->setMidiDriver(this);
	parser->setTimerRate(_driver->getBaseTempo());
	// Keeps a pitch bend left over from this song out of the next one.
	parser->property(MidiParser::mpCenterPitchWheelOnUnload, 1);
	_parser = parser.release(); // the host's player deletes its parser
	_isLooping = loop;
	_isPlaying = true;
	syncVolume();
}

// --- OPL driver ---

Music::Music() {
	for (uint v = 0; v < 9; v++) {
		// An age of 0 marks a sounding voice; 1 to 255 marks a free one, higher meaning free for
		// longer. The 0xFF program matches no 7-bit program number, so a voice's first note loads
		// its instrument.
		_voiceAge[v] = 1;
		_voiceChannel[v] = _voiceProgram[v] = _voiceNote[v] = 0xFF;
	}
}

Music::~Music() {
	deinit();
}

void Music::init() {
	startChip(OPL::Config::create(OPL::Config::kOpl2));
}

void Music::initWithChip(OPL::OPL *chip) {
	startChip(chip);
}

// Takes chip over in every case: it is deleted when null checks or init fail, or when a chip is
// already running. The callback starts last, once _opl is set.
void Music::startChip(OPL::OPL *chip) {
	Common::ScopedPtr<OPL::OPL> owned(chip);
	if (_opl || !owned || !owned->init())
		return;
	_opl = std::move(owned);
	_opl->start(new Common::Functor0Mem<void, Music>(this, &Music::onTimer), kTimerHz);
}

void Music::deinit() {
	stopMusic();
	_smfPlayer.reset();
	if (_opl) {
		// Stopped outside the driver lock: the chip waits for a running callback to end.
		_opl->stop();
		_opl.reset();
	}
}

bool Music::playSongData(const Common::Array<unsigned char> &song) {
	stopSmfPlayback();
	Common::StackLock lock(_mutex);
	stopAdlibLocked();
	if (!_opl)
		return false;
	// The parser points into this copy and the instruments are read from it during play, so it
	// must outlive the parser.
	_songData = song;
	_parser.reset(new MidiParser_Tovan());
	_parser->setMidiDriver(this);
	_parser->setTimerRate(kTickMicros);
	_parser->property(MidiParser::mpAutoLoop, 1);
	// Bit 0x20 of register 1 lets an OPL2 accept the waveform choices written to 0xE0 and up.
	// Register 0xBD at 0 selects nine melodic voices.
	writeReg(0x01, 0x20);
	writeReg(0xBD, 0x00);
	_voiceCount = 9;
	for (uint v = 0; v < 9; v++) {
		_voiceAge[v] = 1;
		_voiceChannel[v] = _voiceProgram[v] = _voiceNote[v] = 0xFF;
	}
	memset(_channelProgram, 0, sizeof(_channelProgram));
	// Songs too short for this field are refused by loadMusic below.
	if (_songData.size() > 8)
		_instrumentOffset = READ_LE_UINT16(&_songData[6]);
	if (!_parser->loadMusic(_songData.empty() ? nullptr : &_songData[0], _songData.size())) {
		_parser.reset();
		return false;
	}
	_songPlaying = true;
	_playbackReady = false;
	return true;
}

void Music::stopAdlibPlayback() {
	Common::StackLock lock(_mutex);
	stopAdlibLocked();
}

// The caller must hold _mutex. The parser goes before _songData, into which it points, and the
// silencing comes after the parser's last messages. A volume of 0 is no attenuation, so the next
// song starts at full level.
void Music::stopAdlibLocked() {
	_songPlaying = false;
	_playbackReady = true;
	if (_parser) {
		_parser->unloadMusic();
		_parser.reset();
	}
	if (_opl)
		silenceAll();
	_songData.clear();
	_volume = 0;
}

void Music::stopSmfPlayback() {
	if (_smfPlayer)
		_smfPlayer->stop();
	_smfDucked = false;
}

void Music::stopMusic() {
	stopAdlibPlayback();
	stopSmfPlayback();
}

bool Music::playMidiFile(const Common::Path &path, bool loop) {
	stopAdlibPlayback();
	ensureSmfPlayer();
	_smfPlayer->playFile(path, loop);
	return _smfPlayer->isPlaying();
}

bool Music::isMidiFilePlaying() const {
	return _smfPlayer && _smfPlayer->isPlaying();
}

// Six bits of attenuation: 0 is loudest, 63 quietest. Levels are worked out in noteOn, so notes
// already sounding keep theirs.
void Music::setVolume(uint16 attenuation) {
	if (_opl)
		_volume = attenuation & 0x3F;
}

void Music::setSmfVolumeFromAttenuation(uint16 attenuation) {
	if (!_smfPlayer || _smfDucked)
		return;
	if (ConfMan.hasKey("mute") && ConfMan.getBool("mute")) {
		_smfPlayer->setVolume(0);
		return;
	}
	const int v = volumeSetting("music_volume");
	const int a = MIN<int>(attenuation, 63);
	// Linear scaling: attenuation 21 with a music volume of 192 gives 42 * 192 / 63 = 128.
	_smfPlayer->setVolume((63 - a) * v / 63);
}

void Music::setSmfDucked(bool duck, uint16 percent) {
	if (!_smfPlayer)
		return;
	if (duck) {
		// Taken on the first duck only, so a repeated call changes the depth without losing the
		// level to return to.
		if (!_smfDucked) {
			_smfSavedVolume = volumeSetting("music_volume");
			_smfDucked = true;
		}
		// The percentage is what is taken away: 30 turns 200 into 140. 0 and values above 100
		// count as 50.
		const int p = (percent == 0 || percent > 100) ? 50 : percent;
		_smfPlayer->setVolume(CLIP<int>(_smfSavedVolume * (100 - p) / 100, 0, 255));
	} else if (_smfDucked) {
		_smfDucked = false;
		_smfPlayer->setVolume(_smfSavedVolume);
		_smfPlayer->syncVolume();
	}
}

void Music::syncSmfVolume() {
	if (_smfPlayer && !_smfDucked)
		_smfPlayer->syncVolume();
}

void Music::ensureSmfPlayer() {
	if (!_smfPlayer)
		_smfPlayer.reset(new SmfMidiPlayer());
}

void Music::onTimer() {
	// The engine side holds the lock only briefly while it starts or stops a song; a tick that
	// meets it is passed over rather than waited for.
	if (!_mutex.tryLock())
		return;
	if (_parser) {
		const uint32 before = _parser->getTick();
		_parser->onTimer();
		// The parser loops by itself, so a tick count lower than before means the song has been
		// through once.
		if (_parser && _songPlaying && !_playbackReady && _parser->getTick() < before)
			_playbackReady = true;
	}
	updateDebugState();
	_mutex.unlock();
}

void Music::metaEvent(byte type, const byte *data, uint16 length) {
	(void)data;
	(void)length;
	if (type == MIDI_META_END_OF_TRACK && _songPlaying)
		_playbackReady = true;
}

// The status is in the low byte, the data above it: 0x643C90 is a note on for channel 0, note 60,
// velocity 100.
void Music::send(uint32 message) {
	const byte status = message & 0xF0;
	const byte channel = message & 0x0F;
	const byte d1 = (message >> 8) & 0xFF;
	const byte d2 = (message >> 16) & 0xFF;
	switch (status) {
	case 0x90:
		if (d2)
			noteOn(channel, d1, d2);
		else
			noteOff(channel, d1);
		break;
	case 0x80:
		noteOff(channel, d1);
		break;
	case 0xB0:
		controlChange(channel, d1, d2);
		break;
	case 0xC0:
		programChange(channel, d1);
		break;
	default:
		break;
	}
}

void Music::writeReg(byte reg, byte value) {
	if (!_opl)
		return;
	_opl->writeReg(reg, value);
	// OPL2 registers cannot be read back, so code that changes only some bits takes the rest from
	// this shadow; a write that went round it would leave the shadow stale.
	_regShadow[reg] = value;
}

// Every key off and every operator at its quietest. A register that already holds the value is
// not written again: the chip plays the same after such a write, and each write costs the
// emulator a recalculation of its operators (a stop after a stop writes nothing).
void Music::silenceAll() {
	auto writeChanged = [this](byte reg, byte value) {
		if (_regShadow[reg] != value)
			writeReg(reg, value);
	};
	// Clears only the key-on bit; block and F-number stay, so a releasing note keeps its pitch.
	for (byte ch = 0; ch < 9; ch++)
		writeChanged(0xB0 + ch, _regShadow[0xB0 + ch] & ~0x20);
	for (byte op : kOperatorOffsets)
		writeChanged(0x40 + op, 0xFF);
}

// Instruments are 16-byte records: byte 8 of program 3 is at _instrumentOffset + 56. Gives -1 past
// the song's end.
int Music::instrumentByte(byte program, uint index) const {
	const uint32 at = (uint32)_instrumentOffset + 16u * program + index;
	return at < _songData.size() ? _songData[at] : -1;
}

void Music::noteOn(byte channel, byte note, byte velocity) {
	velocity &= 0x7F;
	// In rhythm mode channels 11 to 15 are percussion and bypass the voice table. Channel 11 uses
	// both operators of voice 6, so its whole instrument is loaded; the others set one operator
	// each.
	if (_voiceCount == 6 && channel >= 11) {
		const uint r = channel - 11;
		const byte program = _channelProgram[channel];
		if (channel == 11) {
			loadInstrument(6, program);
		} else if (instrumentByte(program, 8) >= 0) {
			const byte op = kRhythmOp[r];
			writeReg(0x20 + op, (byte)instrumentByte(program, 0));
			writeReg(0x40 + op, (byte)instrumentByte(program, 2));
			writeReg(0x60 + op, (byte)instrumentByte(program, 4));
			writeReg(0x80 + op, (byte)instrumentByte(program, 6));
			writeReg(0xE0 + op, (byte)instrumentByte(program, 8));
		}
		int level = _volume;
		const int b3 = instrumentByte(program, 3);
		if (b3 >= 0)
			level = kRhythmLevels[(b3 >> 4) & 3][velocity / 16] + _volume;
		level = MIN(level, 63);
		const byte opl = kRhythmChannel[r];
		const byte op = kRhythmOp[r];
		writeReg(0xB0 + opl, 0);
		writeReg(0x40 + op, (byte)((_regShadow[0x40 + op] & 0xC0) | level));
		setFrequency(opl, note, 0);
		// Channel 11 sets bit 4, channel 15 bit 0; the other drums' bits are kept.
		writeReg(0xBD, _regShadow[0xBD] | (byte)(1 << (15 - channel)));
		return;
	}

	int voice = -1;
	// A note already sounding on this channel is struck again on its own voice.
	for (uint v = 0; v < _voiceCount; v++) {
		if (_voiceAge[v] == 0 && _voiceChannel[v] == channel && _voiceNote[v] == note) {
			voice = (int)v;
			break;
		}
	}
	if (voice < 0) {
		// Every free voice ages by one, up to 255, and the oldest is taken; on a tie the lowest
		// index wins. Voices just released thus get the most time to fade.
		int oldest = -1;
		for (uint v = 0; v < _voiceCount; v++) {
			if (_voiceAge[v] == 0)
				continue;
			if (_voiceAge[v] < 255)
				_voiceAge[v]++;
			if (oldest < 0 || _voiceAge[v] > _voiceAge[oldest])
				oldest = (int)v;
		}
		if (oldest < 0)
			return; // every voice sounds: the note is dropped
		voice = oldest;
		_voiceAge[voice] = 0;
		_voiceChannel[voice] = channel;
		const byte program = _channelProgram[channel];
		if (_voiceProgram[voice] != program) {
			_voiceProgram[voice] = program;
			loadInstrument((byte)voice, program);
		}
	}
	_voiceNote[voice] = note;
	const byte program = _channelProgram[channel];
	const bool levelsInSong = instrumentByte(program, 3) >= 0;
	const int modBase = levelsInSong ? (instrumentByte(program, 2) & 0x3F) : 0;
	const int carBase = levelsInSong ? (instrumentByte(program, 3) & 0x3F) : 0;
	// Velocity 127 gives 0, velocity 64 gives 7. With a base level of 10 that adds 7 * 53 / 63 =
	// 5, for 15 before the song volume; 63 is the chip's limit.
	const int m = 15 - velocity / 8;
	const int modLevel = MIN(modBase + (m * (63 - modBase)) / 63 + _volume, 63);
	const int carLevel = MIN(carBase + (m * (63 - carBase)) / 63 + _volume, 63);
	const byte mod = kModulatorOp[voice], car = kCarrierOp[voice];
	// Key off first, so that the key on in setFrequency starts the envelope anew. The level writes
	// keep the instrument's top two bits.
	writeReg(0xB0 + voice, 0);
	writeReg(0x40 + car, (byte)((_regShadow[0x40 + car] & 0xC0) | carLevel));
	writeReg(0x40 + mod, (byte)((_regShadow[0x40 + mod] & 0xC0) | modLevel));
	setFrequency((byte)voice, note, 0);
}

void Music::noteOff(byte channel, byte note) {
	for (uint v = 0; v < _voiceCount; v++) {
		if (_voiceAge[v] != 0 && _voiceAge[v] < 255)
			_voiceAge[v]++;
	}
	if (_voiceCount != 9 && channel > 10) {
		if (channel <= 15)
			writeReg(0xBD, _regShadow[0xBD] & (byte)~(1 << (15 - channel)));
		return;
	}
	for (uint v = 0; v < _voiceCount; v++) {
		if (_voiceAge[v] == 0 && _voiceChannel[v] == channel && _voiceNote[v] == note) {
			if (note < 128) {
				const uint16 p = pitchOf(note);
				writeReg(0xA0 + v, p & 0xFF);
				// pitchOf includes the key-on bit, so it is masked out here to release the note.
				writeReg(0xB0 + v, (p >> 8) & ~0x20);
			}
			_voiceAge[v] = 1;
			return;
		}
	}
}

void Music::controlChange(byte channel, byte controller, byte value) {
	switch (controller) {
	case 103:
		if (value) {
			_voiceCount = 6;
			writeReg(0xBD, 0x20);
		} else {
			_voiceCount = 9;
			writeReg(0xBD, 0x00);
		}
		break;
	case 104:
	case 105:
		for (uint v = 0; v < _voiceCount; v++) {
			// Bends only notes sounding now; later notes start unbent. Controller 105 bends down
			// by passing the negated value.
			if (_voiceAge[v] == 0 && _voiceChannel[v] == channel)
				setFrequency((byte)v, _voiceNote[v], controller == 104 ? value : (byte)(-(int)value));
		}
		break;
	default:
		break;
	}
}

void Music::loadInstrument(byte voice, byte program) {
	// All 11 bytes used must lie inside the song; otherwise the voice keeps its old registers.
	if ((uint32)_instrumentOffset + 16u * program + 11 > _songData.size())
		return;
	const byte *r = &_songData[_instrumentOffset + 16u * program];
	const byte mod = kModulatorOp[voice], car = kCarrierOp[voice];
	static const byte kBases[4] = {0x20, 0x40, 0x60, 0x80};
	for (uint i = 0; i < 4; i++) {
		writeReg(kBases[i] + mod, r[2 * i]);
		writeReg(kBases[i] + car, r[2 * i + 1]);
	}
	writeReg(0xE0 + mod, r[8]);
	writeReg(0xE0 + car, r[9]);
	writeReg(0xC0 + voice, r[10]);
}

// Packs the values for registers 0xB0 (high byte, key on included) and 0xA0. Note 69 has k 9 and
// octave 5, so block 4 and F-number 577 (0x241) give 0x3241. Octave 0 halves the F-number because
// block 0 already serves octave 1; above octave 8 it is doubled per octave and capped at 1023.
uint16 Music::pitchOf(byte note) {
	note &= 0x7F;
	const uint k = note % 12, o = note / 12;
	uint block, f;
	if (o == 0) {
		block = 0;
		f = kBaseFNumbers[k] / 2;
	} else if (o <= 8) {
		block = o - 1;
		f = kBaseFNumbers[k];
	} else {
		block = 7;
		f = MIN<uint>(kBaseFNumbers[k] << (o - 8), 1023);
	}
	return (uint16)(((0x20 + 4 * block + (f >> 8)) << 8) | (f & 0xFF));
}

void Music::setFrequency(byte voice, byte note, byte bend) {
	if (note >= 128)
		return;
	int p = pitchOf(note);
	// The bend is signed, in 128ths of the step to the neighbouring note. Note 60 is 0x3157 and
	// note 61 0x316B, so a bend of 64 adds 10.
	const int b = (int8)bend;
	if (b > 0) {
		const int next = pitchOf(note == 127 ? 127 : note + 1);
		p += (b * (next - p)) / 128;
	} else if (b < 0) {
		const int prev = pitchOf(note == 0 ? 0 : note - 1);
		p -= (-b * (p - prev)) / 128;
	}
	writeReg(0xA0 + voice, (byte)(p & 0xFF));
	writeReg(0xB0 + voice, (byte)(((p >> 8) & 0xFF) | 0x20));
}

void Music::updateDebugState() {
	_debug.masterVolume = _volume;
	_debug.channelCount = _voiceCount;
	for (uint v = 0; v < 9; v++) {
		VoiceDebug &d = _debug.voices[v];
		d.note = _voiceNote[v];
		d.channel = _voiceChannel[v];
		d.active = _voiceAge[v] == 0;
		d.level = _regShadow[0x40 + kCarrierOp[v]] & 0x3F;
		// Level 0 shows as 1.0 and 63 as 0.0, as does a voice with its key off. The columns form a
		// ring of 512 ticks.
		_debug.activity[v][_debug.activityPos] = (_regShadow[0xB0 + v] & 0x20) ? 1.0f - d.level / 63.0f : 0.0f;
	}
	_debug.activityPos = (_debug.activityPos + 1) % 512;
}

} // End of namespace Tovan
