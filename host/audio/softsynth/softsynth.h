#ifndef AUDIO_SOFTSYNTH_SOFTSYNTH_H
#define AUDIO_SOFTSYNTH_SOFTSYNTH_H

#include "audio/mididrv.h"
#include "common/array.h"
#include "common/mutex.h"

namespace Audio { class Mixer; }

// The host's MIDI drivers.

// A driver that always opens, plays nothing and calls its timer callback every
// getBaseTempo() microseconds from its own timer thread while it is open.
MidiDriver *createNullMidiDriver();

// The General MIDI software synthesizer, rendered as a music stream on the host mixer. Its
// instruments come from MidiDriver::getSoundFontPath(). open() fails with
// MERR_DEVICE_NOT_AVAILABLE when the synthesizer or the SoundFont cannot be loaded.
MidiDriver *createGeneralMidiSynth();
// The same on a given mixer (tests drive a mixer of their own).
MidiDriver *createGeneralMidiSynth(Audio::Mixer *mixer);

// General MIDI played on an emulated FM chip (a simple approximation: one patch per program
// family, nine voices, no percussion), as a music stream on the mixer; with no mixer it can be
// read as a stream directly.
MidiDriver *createFMMidiDriver(Audio::Mixer *mixer);

// A driver for tests: it records every message with the time it arrived. Time does not pass by
// itself: advance() moves the clock and calls the timer callback once per timer period, so a
// test decides exactly when the parser runs.
class MidiDriver_Recording : public MidiDriver_Channels {
public:
	enum Kind { kShort, kSysEx, kMeta };
	struct Message {
		uint32 time;   // microseconds on the driver's clock when the message arrived
		Kind kind;
		uint32 data;   // short message (status | data1 << 8 | data2 << 16), or the meta type
		Common::Array<byte> bytes; // sysEx or meta payload
		int8 source;
	};

	explicit MidiDriver_Recording(uint32 baseTempo = 1000000 / kDefaultTimerFrequency);

	int open() override;
	bool isOpen() const override { return _isOpen; }
	void close() override;
	using MidiDriver_BASE::send;
	void send(uint32 b) override;
	void send(int8 source, uint32 b) override;
	void sysEx(const byte *msg, uint16 length) override;
	void metaEvent(byte type, const byte *data, uint16 length) override;
	void metaEvent(int8 source, byte type, const byte *data, uint16 length) override;
	void setTimerCallback(void *timerParam, TimerProc timerProc) override;
	uint32 getBaseTempo() override { return _baseTempo; }

	// Runs the timer callback for each whole timer period in the next microseconds. The clock
	// moves before each call, so messages sent from call n carry the time n * getBaseTempo().
	void advance(uint32 microseconds);
	void tick() { advance(_baseTempo); }
	uint32 now() const { return _time; }

	// The log; it can be read and cleared between steps.
	Common::Array<Message> messages() const;
	void clearMessages();
	// Only the short messages whose status is in statusLo..statusHi (channel included).
	Common::Array<Message> shortMessages(byte statusLo = 0x80, byte statusHi = 0xEF) const;

private:
	void record(const Message &m);

	mutable Common::Mutex _mutex;
	Common::Array<Message> _log;
	uint32 _baseTempo;
	uint32 _time;
	uint32 _pending;
	bool _isOpen;
	void *_timerParam;
	TimerProc _timerProc;
};

#endif
