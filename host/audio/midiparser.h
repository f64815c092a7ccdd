#ifndef AUDIO_MIDIPARSER_H
#define AUDIO_MIDIPARSER_H

#include "audio/mididrv.h"
#include "common/array.h"

// One parsed event of a track.
struct EventInfo {
	const byte *start;   // where the event begins in the track data
	uint32 delta;        // ticks since the previous event
	byte event;          // status byte: high nibble the command, low nibble the channel
	union {
		struct {
			byte param1;
			byte param2;
		} basic;
		struct {
			byte type;   // meta event type (when event is 0xFF)
			const byte *data;
		} ext;
	};
	uint32 length;       // length of sysEx or meta data; note duration in ticks for notes with one
	bool loop;           // end of track: the song should start again (set by subclasses)
	bool noop;           // consumed by the parser, nothing to send

	EventInfo() : start(nullptr), delta(0), event(0), length(0), loop(false), noop(false) {
		ext.type = 0;
		ext.data = nullptr;
	}
	byte channel() const { return event & 0x0F; }
	byte command() const { return event >> 4; }
};

// Reads music data and sends its events to a MIDI driver as the timer calls onTimer.
//
// Subclasses load a format: they fill _tracks (and _trackEnds), _numTracks, _ppqn and override
// parseNextEvent. The base keeps the running status, timing, tempo, looping and the notes that
// are sounding, so that stopping, unloading and jumping never leave notes hanging.
class MidiParser {
public:
	// Properties set with property(prop, value).
	enum {
		mpMalformedPitchBends = 1,       // pitch bends with a single data byte
		mpAutoLoop = 2,                  // the song starts again when its end is reached
		mpSmartJump = 3,                 // notes sounding at a jump end by the timer
		mpCenterPitchWheelOnUnload = 4,  // centre every channel's pitch wheel on unload
		mpSendSustainOffOnNotesOff = 5,  // stopping notes also releases the sustain pedal
		mpDisableAllNotesOffMidiEvents = 6, // stopping notes sends note-offs only
		mpDisableAutoStartPlayback = 7   // setTrack does not start playing by itself
	};

	typedef byte (*XMidiCallbackProc)(byte eventData, void *refCon);
	typedef void (*XMidiNewTimbreListProc)(MidiDriver_BASE *driver, const byte *timbreListPtr, uint32 timbreListSize);

	static constexpr int kMaxTracks = 120;

	explicit MidiParser(int8 source = -1);
	virtual ~MidiParser();

	virtual bool loadMusic(const byte *data, uint32 size) = 0;
	virtual void unloadMusic();
	virtual void property(int prop, int value);
	virtual int32 determineDataSize(Common::SeekableReadStream *stream) { (void)stream; return 0; }

	void setMidiDriver(MidiDriver_BASE *driver) { _driver = driver; }
	// Microseconds between two onTimer calls.
	void setTimerRate(uint32 rate) { _timerRate = rate; }
	// Microseconds per quarter note.
	virtual void setTempo(uint32 tempo);
	void setPpqn(uint16 ppqn) { _ppqn = ppqn; setTempo(_tempo); }
	virtual void onTimer();

	bool isPlaying() const { return _position._playPos != nullptr && _doParse; }
	// How many notes the keeping of the notes that end by themselves has looked at so far: a
	// check that an event costs the same however many notes are sounding.
	uint64 hangingNoteSteps() const { return _hangingNoteSteps; }
	// Begins (again) at the current position; startPlaying after stopPlaying resumes.
	bool startPlaying();
	void stopPlaying();
	void pausePlaying();
	void resumePlaying();

	bool setTrack(int track);
	int getActiveTrack() const { return _activeTrack; }
	int getNumTracks() const { return _numTracks; }
	// Moves to the tick. fireEvents sends the skipped events (without note-ons when
	// dontSendNoteOn); tempo changes on the way always take effect. stopNotes ends sounding notes.
	bool jumpToTick(uint32 tick, bool fireEvents = false, bool stopNotes = true, bool dontSendNoteOn = false);

	uint32 getPPQN() const { return _ppqn; }
	uint32 getTempo() const { return _tempo; }
	virtual uint32 getTick() const { return _position._playTick; }
	uint64 getPlayTime() const { return _position._playTime; }

	// Sends note-off for every sounding note (and sustain off / all notes off per the properties).
	void allNotesOff();
	void stopAllNotes() { allNotesOff(); }

	// The XMIDI callback that changes nothing: it returns the controller value it gets.
	static byte defaultXMidiCallback(byte eventData, void *refCon) { (void)refCon; return eventData; }

	static MidiParser *createParser_SMF(int8 source = -1);
	static MidiParser *createParser_XMIDI(XMidiCallbackProc proc = defaultXMidiCallback, void *refCon = nullptr,
	                                      XMidiNewTimbreListProc newTimbreListProc = nullptr,
	                                      MidiDriver_BASE *newTimbreListDriver = nullptr, int8 source = -1);

protected:
	struct Position {
		// Times in microseconds, in 64 bits: a song may play (or loop) for longer than the 71
		// minutes 32 bits hold.
		uint64 _lastEventTime;
		uint32 _lastEventTick;
		uint64 _playTime;
		uint32 _playTick;
		const byte *_playPos;
		byte _runningStatus;
		Position() { clear(); }
		void clear() {
			_lastEventTime = _lastEventTick = _playTime = _playTick = 0;
			_playPos = nullptr;
			_runningStatus = 0;
		}
	};

	// Reads the event at _position._playPos into info and advances past it. At the end of the
	// track data it must give the end-of-track meta event.
	virtual void parseNextEvent(EventInfo &info) = 0;
	virtual void resetTracking();
	virtual void allNotesOffOnChannel(byte channel);
	virtual void sendToDriver(uint32 b);
	void sendToDriver(byte status, byte firstOp, byte secondOp) {
		sendToDriver((uint32)status | ((uint32)firstOp << 8) | ((uint32)secondOp << 16));
	}
	virtual void sendMetaEventToDriver(byte type, const byte *data, uint16 length);
	virtual void sendSysExToDriver(const byte *data, uint16 length);
	// Called for each event when it is due; the base sends it and tracks notes.
	virtual bool processEvent(const EventInfo &info, bool fireEvents = true);
	// End of the track data; ends the song or starts it again.
	virtual void onTrackEnd(const EventInfo &info);

	void activeNote(byte channel, byte note, bool active);
	void hangingNote(byte channel, byte note, uint64 endTime);
	void checkHangingNotes(uint64 until);

	// A standard variable-length quantity, never reading at or past end.
	static uint32 readVLQ(const byte *&data, const byte *end);
	// Makes info the end-of-track meta event (what parseNextEvent gives at the end of the data).
	static void setEndOfTrack(EventInfo &info);

	MidiDriver_BASE *_driver;
	int8 _source;
	uint32 _timerRate;
	uint32 _ppqn;
	uint32 _tempo;
	uint32 _psecPerTick;
	uint64 _currentEventTime; // play time of the event being processed, microseconds
	bool _autoLoop;
	bool _smartJump;
	bool _centerPitchWheelOnUnload;
	bool _sendSustainOffOnNotesOff;
	bool _disableAllNotesOffMidiEvents;
	bool _disableAutoStartPlayback;
	bool _malformedPitchBends;

	const byte *_tracks[kMaxTracks];
	const byte *_trackEnds[kMaxTracks];
	int _numTracks;
	int _activeTrack;

	Position _position;
	EventInfo _nextEvent;
	bool _abortParse; // set when a jump or stop happens during onTimer
	bool _doParse;
	bool _pause;

	// Sounding notes: bit (note & 31) of word (note >> 5), one set of four words per channel.
	uint32 _activeNotes[16][4];
	// The notes that end by themselves (notes with a duration, or notes held over a jump): a
	// heap, the first to end at its top (of those ending together, the first begun), with where
	// each channel's note stands in it (-1: not held). A song holds up to 16 x 128 of them and
	// may have an event every tick, so an event must not walk them all.
	struct HangingNote {
		uint64 endTime; // parser play time in microseconds
		uint32 order;   // when it began, among the notes held
		uint16 key;     // channel * 256 + note
	};
	static bool endsBefore(const HangingNote &a, const HangingNote &b) {
		return a.endTime != b.endTime ? a.endTime < b.endTime : a.order < b.order;
	}
	void placeHangingNote(uint32 index);
	void removeHangingNote(uint32 index);
	Common::Array<HangingNote> _hangingNotes;
	int16 _hangingAt[16 * 256];
	uint32 _hangingOrder = 0;
	uint64 _hangingNoteSteps = 0;
};

#endif
