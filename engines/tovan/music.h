#ifndef TOVAN_MUSIC_H
#define TOVAN_MUSIC_H

// The game's music. Its own songs (byte strings from the resource file: an instrument table and
// a MIDI-style event stream with variable-length delta times of 1/120 s) play on an emulated
// OPL2 chip through the driver Music, fed by MidiParser_Tovan on the chip's 120 Hz timer.
// Standard MIDI files from disk play through SmfMidiPlayer on the host's MIDI device.
//
// The chip's timer runs on the audio side while the engine starts and stops songs; a driver
// lock guards the parser, the song bytes and the voice tables. The timer only tries the lock
// and passes over a tick when the engine holds it, so the two sides can never wait on each
// other (the timer already holds the chip's own lock when it runs).

#include "audio/mididrv.h"
#include "audio/midiparser.h"
#include "audio/midiplayer.h"
#include "common/array.h"
#include "common/mutex.h"
#include "common/path.h"
#include "common/ptr.h"
#include "common/types.h"

#include <atomic>

namespace OPL {
class OPL;
}

namespace Tovan {

// A volume of the configuration, 0 to 255: one edited by hand past either end reads as that end.
int volumeSetting(const char *key);

// Reads a song of the game's own format: uint16 LE at 6 the instrument table, uint16 LE at 8
// the event stream, at least 38 bytes.
class MidiParser_Tovan : public MidiParser {
public:
	~MidiParser_Tovan() override;
	bool loadMusic(const byte *data, uint32 length) override;

protected:
	void parseNextEvent(EventInfo &info) override;
	void resetTracking() override;

private:
	const byte *_songStart = nullptr;
	const byte *_songEnd = nullptr;
};

// A standard MIDI file on the host's MIDI device.
class SmfMidiPlayer : public Audio::MidiPlayer {
public:
	SmfMidiPlayer();
	~SmfMidiPlayer() override;
	void playFile(const Common::Path &path, bool loop);
};

class Music : public MidiDriver_BASE {
public:
	struct VoiceDebug {
		uint8 note = 0xFF;
		uint8 channel = 0xFF;
		uint8 level = 0;
		bool active = false;
	};
	struct DebugState {
		VoiceDebug voices[9];
		uint8 masterVolume = 0;
		uint8 status = 0;
		uint32 nextEvent = 0;
		uint16 channelCount = 0;
		float activity[9][512] = {};
		int32 activityPos = 0;
	};

	Music();
	~Music() override;

	// Makes the host's OPL2 chip and starts its 120 Hz timer. Without a chip songs are refused
	// and volume changes ignored; MIDI files still play.
	void init();
	// As init, with a chip made by the caller (owned from now on; null: none). The timer is
	// started on it like on the host's own chip.
	void initWithChip(OPL::OPL *chip);
	void deinit();

	bool playSongData(const Common::Array<unsigned char> &song);
	void stopAdlibPlayback();
	void stopSmfPlayback();
	void stopMusic();
	bool playMidiFile(const Common::Path &path, bool loop);
	bool isMidiFilePlaying() const;
	bool isPlaybackReady() const { return _playbackReady; }
	bool isSongPlaying() const { return _songPlaying; }
	// Master attenuation 0 (loudest) .. 63 for notes started afterwards.
	void setVolume(uint16 attenuation);
	uint8 getVolume() const { return _volume; }
	void setSmfVolumeFromAttenuation(uint16 attenuation);
	// Lowers the MIDI file music by percent (0 or above 100: by half) from the volume saved when
	// the lowering began; false restores it.
	void setSmfDucked(bool duck, uint16 percent);
	void syncSmfVolume();
	SmfMidiPlayer *smfPlayer() const { return _smfPlayer.get(); }

	// The driver side: called by the parser on the timer.
	using MidiDriver_BASE::send;
	void send(uint32 message) override;
	void metaEvent(byte type, const byte *data, uint16 length) override;
	// The 120 Hz timer callback.
	void onTimer();

	byte readReg(byte reg) const { return _regShadow[reg]; }
	const DebugState &debugState() const { return _debug; }

	// The pitch value (block and F-number with the key-on bit) of MIDI note n.
	static uint16 pitchOf(byte note);

private:
	void startChip(OPL::OPL *chip);
	void stopAdlibLocked();
	void writeReg(byte reg, byte value);
	void silenceAll();
	void noteOn(byte channel, byte note, byte velocity);
	void noteOff(byte channel, byte note);
	void programChange(byte channel, byte program) { _channelProgram[channel & 15] = program; }
	void controlChange(byte channel, byte controller, byte value);
	void loadInstrument(byte voice, byte program);
	void setFrequency(byte voice, byte note, byte bend);
	void ensureSmfPlayer();
	void updateDebugState();
	// The instrument record's byte (or -1 when it lies outside the song).
	int instrumentByte(byte program, uint index) const;

	DebugState _debug;
	Common::ScopedPtr<OPL::OPL> _opl;
	Common::ScopedPtr<MidiParser_Tovan> _parser;
	// Set by the game and by the timer, which runs on the sound thread, and read by the other.
	std::atomic<bool> _songPlaying{false};
	std::atomic<bool> _playbackReady{true};
	byte _regShadow[256] = {};
	std::atomic<uint8> _volume{0};
	uint8 _voiceCount = 9;
	uint8 _voiceAge[9];
	uint8 _voiceChannel[9];
	uint8 _voiceProgram[9];
	uint8 _voiceNote[9];
	uint8 _channelProgram[16] = {};
	Common::Array<byte> _songData;
	uint16 _instrumentOffset = 0;
	Common::ScopedPtr<SmfMidiPlayer> _smfPlayer;
	bool _smfDucked = false;
	int32 _smfSavedVolume = 192;
	Common::Mutex _mutex;
};

} // End of namespace Tovan

#endif
