#ifndef VOSK_MIDI_H
#define VOSK_MIDI_H

// CMF songs on an FM chip: MidiParser_CTMF reads a song and sends its events to
// AdlibMidiDriver, which programs the chip's registers. MidiPlayer owns both; the host calls
// the driver's timer from its audio side, so every use of the parser and of the playing flag
// takes the player's one mutex.

#include "audio/midiparser.h"
#include "audio/mixer.h"
#include "audio/softsynth/emumidi.h"
#include "common/mutex.h"
#include "common/ptr.h"
#include "common/types.h"

namespace OPL {
class OPL;
class EmulatedOPL;
}

namespace Vosk {

// The first 11 bytes of an instrument record: the register values of its two operators and
// its feedback and connection byte.
struct AdlibInstrument {
	uint8 data[11];
};

class MidiParser_CTMF : public MidiParser {
public:
	static const int kMaxInstruments = 16;
	// The most events one timer call plays: what a song can sound at one moment (16 channels of
	// 128 notes, each on and off) and as many again. A song of more events at one moment plays
	// the rest in the next calls, so the audio side, and the game waiting on the player's lock,
	// are not held for the whole song.
	static const int kMaxEventsPerTimerCall = 2 * 16 * 128 * 2;

	MidiParser_CTMF();
	~MidiParser_CTMF() override;
	// False for a song whose magic, version or layout is wrong.
	bool loadMusic(const byte *data, uint32 size) override;
	void onTimer() override;
	const AdlibInstrument *instruments() const { return _instruments; }
	int instrumentsCount() const { return _instrumentsCount; }

protected:
	void parseNextEvent(EventInfo &info) override;

private:
	int _eventsThisTimerCall;
	uint16 _version;
	uint16 _instrumentsDataOffset;
	uint16 _musicDataOffset;
	uint16 _ticksPerQuarter;
	uint16 _ticksPerSecond;
	uint16 _basicTempo;
	int _instrumentsCount;
	AdlibInstrument _instruments[kMaxInstruments];
	// An event the parser does not know is told once a song: a song repeats it at every bar.
	bool _unhandledEventTold;
};

class AdlibMidiDriver : public MidiDriver_Emulated {
public:
	// chip: the FM chip to drive (owned from now on); null: open() makes the host's default one.
	AdlibMidiDriver(Audio::Mixer *mixer, OPL::OPL *chip);
	~AdlibMidiDriver() override;

	int open() override;
	void close() override;
	using MidiDriver_BASE::send;
	void send(uint32 b) override;
	void metaEvent(byte type, const byte *data, uint16 length) override;
	void sysEx(const byte *msg, uint16 length) override;
	MidiChannel *allocateChannel() override { return nullptr; }
	MidiChannel *getPercussionChannel() override { return nullptr; }
	bool isStereo() const override { return _isStereo; }

	// The song's instruments (owned by the parser); a program past count plays no note.
	void setInstruments(const AdlibInstrument *table, int count);
	// The value last written to a register.
	uint8 registerValue(int reg) const { return _adlibRegs[reg & 0xFF]; }

	static const uint8 _adlibOperatorsTable[9];
	static const uint16 _adlibNoteFreqTable[12];
	static const uint8 _adlibPercussionsMappingTable[5];
	static const uint8 _adlibChannelsMappingTable[4];

protected:
	void generateSamples(int16 *buf, int len) override;

private:
	struct Voice {
		int channel; // -1 free
		int note;
		int age;
	};

	void adlibWrite(int reg, uint8 value);
	void adlibSetupCard();
	void adlibNoteOn(int channel, int note, int velocity);
	void adlibNoteOff(int channel, int note);
	void adlibControlChange(int channel, int control, int value);
	void adlibProgramChange(int channel, int program);
	void adlibEndNote(int ch);
	void adlibSetupOperator(int o, const uint8 *regs);
	void adlibSetupInstrument(int ch, const AdlibInstrument &ins);
	void adlibSetupPercussion(int channel, const AdlibInstrument &ins);
	void adlibSetupNote(int ch, int note, int velocity);
	void adlibSetVolume(int ch, int velocity);

	Common::ScopedPtr<OPL::OPL> _opl;
	OPL::EmulatedOPL *_emulatedOpl;
	bool _isStereo;
	bool _adlibRhythmMode;
	const AdlibInstrument *_instruments;
	int _instrumentsCount;
	uint8 _adlibRegs[256];
	Voice _adlibChannels[18];
	uint8 _midiPrograms[18];
	Audio::SoundHandle _mixerSoundHandle;
	bool _streamStarted;
	// The faults of a song told so far (a bit each, from kTold...): each is told once a song, not
	// at every note or controller event of it.
	enum { kToldNoInstrument = 1 << 0, kToldControlChange = 1 << 1, kToldCommand = 1 << 2 };
	uint32 _told;
	bool firstTell(uint32 bit);
};

class MidiPlayer {
public:
	// chip: as for AdlibMidiDriver.
	explicit MidiPlayer(Audio::Mixer *mixer, OPL::OPL *chip = nullptr);
	~MidiPlayer();

	// Plays the song; the caller keeps the data alive while it plays. False when the bytes are
	// not a song it can play (nothing then plays).
	bool playMusic(uint8 *data, uint32 size);
	void stopMusic();
	bool isPlaying();

	static void updateTimerCallback(void *param);
	void updateTimer();

	AdlibMidiDriver &driver() { return *_driver; }

private:
	Common::Mutex _mutex;
	Common::ScopedPtr<AdlibMidiDriver> _driver;
	Common::ScopedPtr<MidiParser_CTMF> _parser;
	bool _isPlaying;
};

} // End of namespace Vosk

#endif
