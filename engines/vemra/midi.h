#ifndef VEMRA_MIDI_H
#define VEMRA_MIDI_H

// The music player: one track of the engine's compact MIDI layout at a time, from a host timer
// every 10 ms, note velocities scaled by the music volume, the track looping forever.
//
// Track: 4 bytes not read; an optional header 0xF8, a number, one byte; then events: an
// optional status byte (running status otherwise); 0xF0/0xF7 a number n and n bytes; 0xFF the
// end; 0xC0..0xDF one data byte; others two, bit 7 of the second saying no delay follows.
// After an event a delay in 10 ms units follows as a number: b below 0x80, else
// (b & 0x7F) + 128 * the next byte.

#include "common/array.h"
#include "common/mutex.h"
#include "common/ptr.h"
#include "common/types.h"

class MidiDriver;

namespace Vemra {

class MidiMusic {
public:
	enum {
		kDeviceFlags = 0x1400,
		kTimerPeriod = 10000, // microseconds
		// How far behind its schedule the song may be and still catch up.
		kMaxLateMillis = 250
	};

	MidiMusic();
	~MidiMusic();
	MidiMusic(const MidiMusic &) = delete;
	MidiMusic &operator=(const MidiMusic &) = delete;

	// False for a missing track, one of 4 bytes or fewer, no driver, or a failed lock.
	bool playMusic(const Common::Array<byte> *track);
	void stopMusic();
	void setVolume(uint8 volume);
	// While paused no event is sent and what sounds is silenced; the track goes on from where it
	// stood, its delays counted without the pause.
	void pause(bool paused);
	bool hasDriver() const { return driver != nullptr; }
	// Creates and opens the host driver once; false (with a warning) when none opens.
	bool openDriver();

	// Sends the events that are due; the caller holds the mutex.
	void update();
	// Whether the clock reached nextTime.
	bool due() const;
	int16 midi2low();
	static void _timerProc(void *music);

	Common::ScopedPtr<MidiDriver> driver;
	Common::Array<byte> track;
	Common::Mutex mutex;
	uint32 pos;
	uint32 loopStart;
	int32 loopMode;
	uint32 startDelay;
	uint32 nextTime;
	uint32 status;
	bool muted;
	uint8 volume;
	// What the velocities are scaled by: the volume, less the music volume the host mixer applies
	// itself to a synthesizer it plays as music.
	uint8 velocityScale;
	bool paused;
	uint32 pausedAt;

private:
	void tick();
	void silence(bool sustained);
	bool timerInstalled;
	bool driverTried;
};

} // End of namespace Vemra

#endif
