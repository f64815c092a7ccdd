#ifndef NIBRA_MIDI_DRIVER_H
#define NIBRA_MIDI_DRIVER_H

// The music driver: a sequencer for up to six songs of the music file at once on the host's
// MIDI device, run by a 100 Hz host timer, with device channels handed out on demand, the
// list of sounding notes, channel volumes sent at once or at the next tick, the engine's time
// and sound counters, and the toy keyboard's button latch.

#include "common/mutex.h"
#include "common/ptr.h"
#include "common/types.h"

#include <atomic>

class MidiDriver;

namespace Nibra {

class MidiPlyrDriver {
public:
	enum {
		kSlots = 6,
		kChannels = 16,
		kUnmapped = 16,
		kNotes = 64,
		kPendingChannels = 102,
		kPendingQueue = 16,
		kFlushVolumes = 999,
		kTickMicroseconds = 10000,
		// How far behind the host's clock the ticks catch up, and how far ahead of it the
		// ticks of a catch-up may run before those left are dropped.
		kMaxLateMillis = 500,
		kMaxAheadMillis = 100
	};

	struct Track {
		uint16 state = 0; // 0 stopped, 1 starting, 2 playing
		const byte *data = nullptr;
		uint32 size = 0;
		uint16 pos = 0;
		uint16 endPos = 0;
		bool eof = false;
		byte channelMap[kChannels];
		uint16 rate = 0;
		uint32 nextTime = 0;
		byte volume = 0;
		uint16 pitch = 0;
		uint16 marker = 0;
		byte loop = 0;
		Track() {
			for (byte &c : channelMap)
				c = kUnmapped;
		}
	};

	// version 1 for the newest runtime, 0 for the older ones.
	explicit MidiPlyrDriver(byte version);
	~MidiPlyrDriver();
	MidiPlyrDriver(const MidiPlyrDriver &) = delete;
	MidiPlyrDriver &operator=(const MidiPlyrDriver &) = delete;

	bool musicStart(byte mode);
	void musicEnd();
	bool started() const { return _started; }
	// While paused (the host's menu is open) the driver's counters stand still and no song
	// moves on; the notes sounding are silenced when it pauses.
	void setPaused(bool paused);

	void musicPlaySong(const byte *song, uint32 length, uint16 slot);
	void musicStopSong(byte full, uint16 slot);
	void musicStopAll(byte full);
	void musicContinueSong(uint16 slot);
	bool musicIsSongPlaying(uint16 slot);
	uint16 musicGetClearMarker(uint16 slot);
	void musicSetRate(uint16 rate, byte slot);
	void musicSetPitch(uint16 pitch, byte slot);
	void musicSetLoop(byte loop, uint16 slot);
	void musicSetVolume(int16 volume, uint16 slot);

	// Counters
	void setTimeCounter(uint32 value);
	uint32 getTimeCounter();
	void setIncreaseVocCounter(byte on);
	void setVocCounter(uint32 value);
	uint32 getVocCounter();
	void vocSrResetCounters();
	void vocSrResetBlockNo();
	void vocSrUpdateCounters();
	void vocSrGetCounters(uint32 &snapshot, uint16 &blockNo);
	// Adds a correction to the sound and the time counters at once.
	void adjustCounters(int16 step);

	// Toy-keyboard latch (newest runtime)
	void nibraboardStartReading(uint32 lineMask);
	void nibraboardStopReading();
	void nibraboardSetHostButtons(uint32 contacts);
	uint32 nibraboardGetButtons();
	void nibraboardStartSleepUse();
	void nibraboardStopSleepUse();

	// One timer tick, as the host timer runs it.
	void timeCallback();

	// Inspection
	Track track(uint16 slot);
	bool channelAllocated(byte channel);
	byte noteCount();

private:
	static void timerProc(void *driver);
	void uninstallTimer();
	void resetState();
	void timeCallbackInternal();
	void sequencerTick();
	void trackAdvance(uint16 slot);
	void sequencerParseEvent(uint16 slot);
	void musicStopSongInternal(byte full, uint16 slot);
	void musicStopAllInternal(byte full);
	void musicSetPitchInternal(uint16 pitch, uint16 slot);
	byte streamReadByte(Track &t);
	void streamSkipBytes(Track &t, byte count);
	uint32 streamReadVarLen(Track &t);

	// Output layer
	bool midiOpen();
	void midiClose();
	void midiSendShortMessage(uint32 message);
	byte midiFindFreeChannel() const;
	byte midiAllocChannel();
	void midiFreeChannel(byte channel);
	void midiFreeAllChannels();
	void midiSetChannelValue(byte channel, byte percent);
	byte midiGetChannelValue(byte channel) const;
	void noteTrackAdd(uint16 channel, uint16 key);
	void noteTrackRemove(uint16 channel, uint16 key);
	void midiSendNoteOff(uint16 channel, uint16 key, uint16 velocity);
	void midiSendNoteOn(uint16 channel, uint16 key, uint16 velocity);
	void midiSendProgramChange(uint16 channel, uint16 program);
	void midiAllNotesOff(byte channel);
	uint16 deferredCc7Count() const { return _version == 1 ? 64 : kPendingChannels; }
	void midiSendControlChange(uint16 channel, uint16 value);

	void nibraboardPollTimer();
	void vocSrUpdateCountersInternal();

	const byte _version;
	Common::ScopedPtr<MidiDriver> _midi;
	Common::Mutex _mutex;
	bool _started = false;
	bool _timerInstalled = false;
	bool _inTick = false;
	bool _paused = false;
	// The host's clock at which the next tick is due, once a tick has run.
	bool _tickDueKnown = false;
	uint32 _tickDue = 0;
	uint32 _clock = 0;
	byte _tempoMode = 0;
	uint32 _tempoDivisor = 0;
	Track _tracks[kSlots];

	struct ChannelSlot {
		byte allocated = 0;
		byte percent = 100;
	};
	struct Note {
		uint16 channel = 0;
		uint16 key = 0;
	};
	ChannelSlot _channels[kChannels];
	uint16 _channelMask = 0xFFFF;
	uint16 _percussionChannel = 9;
	Note _notes[kNotes];
	byte _noteCount = 0;
	uint16 _pendingVolume[kPendingChannels];
	uint16 _pendingQueue[kPendingQueue] = {};
	uint16 _pendingCount = 0;

	// Changed only under the lock, read without it.
	class Counter {
	public:
		uint32 get() const { return _value.load(std::memory_order_acquire); }
		void set(uint32 value) { _value.store(value, std::memory_order_release); }

	private:
		std::atomic<uint32> _value{0};
	};
	Counter _timeCounter;
	Counter _vocCounter;
	byte _increaseVocCounter = 0;
	uint16 _vocBlockNo = 0;
	uint32 _vocSnapshot = 0;
	byte _readingStopped = 1;
	uint32 _lineMask = 0;
	uint32 _hostButtons = 0;
	byte _samples[8] = {};
	uint16 _pollIndex = 0;
	uint32 _buttons = 0;
	byte _sleepUseOff = 1;
};

} // End of namespace Nibra

#endif
