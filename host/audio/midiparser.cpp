/*
 * Plays a parsed track in real time: each timer call sends the events that have come due and moves
 * the position on by one timer period. One event is always read ahead into _nextEvent; setTrack
 * and jumpToTick prime it, and onTimer consumes it before fetching another. Sounding notes are
 * tracked in two ways, as bits for notes that wait for a note-off event and in a heap for notes
 * with a known length. A driver may call back into the parser while it receives a message, and
 * _abortParse then tells the running timer loop that its position is no longer current.
 */
#include "audio/midiparser.h"
#include "common/algorithm.h"

#include <string.h>

namespace {
// Index of the lowest set bit; v is not 0.
inline int lowestBit(uint32 v) {
#if defined(__GNUC__) || defined(__clang__)
	// Zero has no defined result here and would never leave the loop of the other branch, so
	// callers test for it first.
	return __builtin_ctz(v);
#else
	int i = 0;
	while (!(v & 1)) {
		v >>= 1;
		++i;
	}
	return i;
#endif
}
} // End of anonymous namespace

// The starting tempo is 500000 microseconds per quarter note, which at 96 ticks gives 5208 per
// tick. The timer period is 1000000 / 250 = 4000 microseconds.
MidiParser::MidiParser(int8 source)
	: _driver(nullptr), _source(source), _timerRate(1000000 / MidiDriver::kDefaultTimerFrequency), _ppqn(96),
	  _tempo(500000), _psecPerTick(500000 / 96), _currentEventTime(0), _autoLoop(false), _smartJump(false),
	  _centerPitchWheelOnUnload(false), _sendSustainOffOnNotesOff(false), _disableAllNotesOffMidiEvents(false),
	  _disableAutoStartPlayback(false), _malformedPitchBends(false), _numTracks(0), _activeTrack(255),
	  _abortParse(false), _doParse(true), _pause(false) {
	memset(_tracks, 0, sizeof(_tracks));
	memset(_trackEnds, 0, sizeof(_trackEnds));
	memset(_activeNotes, 0, sizeof(_activeNotes));
	// Filling with 0xFF bytes makes each int16 entry -1, which means that the key has no note in
	// the heap.
	memset(_hangingAt, 0xFF, sizeof(_hangingAt));
}

MidiParser::~MidiParser() {
	_driver = nullptr;
}

void MidiParser::property(int prop, int value) {
	switch (prop) {
	case mpMalformedPitchBends: _malformedPitchBends = value != 0; break;
	case mpAutoLoop: _autoLoop = value != 0; break;
	case mpSmartJump: _smartJump = value != 0; break;
	case mpCenterPitchWheelOnUnload: _centerPitchWheelOnUnload = value != 0; break;
	case mpSendSustainOffOnNotesOff: _sendSustainOffOnNotesOff = value != 0; break;
	case mpDisableAllNotesOffMidiEvents: _disableAllNotesOffMidiEvents = value != 0; break;
	case mpDisableAutoStartPlayback: _disableAutoStartPlayback = value != 0; break;
	default: break;
	}
}

// Rounds to the nearest microsecond: tempo 500000 at 480 ticks per quarter gives 1042, not 1041.
// The result is kept at 1 or more because onTimer divides by it.
void MidiParser::setTempo(uint32 tempo) {
	_tempo = tempo;
	if (_ppqn)
		_psecPerTick = (tempo + _ppqn / 2) / _ppqn;
	if (_psecPerTick == 0)
		_psecPerTick = 1;
}

// Reads seven bits per byte, high part first, until a byte without bit 7: 0x81 0x48 gives 1 * 128
// + 72 = 200. It stops after four bytes or at end, returning what it has so far, and leaves data
// behind the last byte read.
uint32 MidiParser::readVLQ(const byte *&data, const byte *end) {
	uint32 value = 0;
	for (int i = 0; i < 4; ++i) {
		if (data >= end)
			break;
		byte b = *data++;
		value = (value << 7) | (b & 0x7F);
		if (!(b & 0x80))
			break;
	}
	return value;
}

void MidiParser::sendToDriver(uint32 b) {
	if (!_driver)
		return;
	if (_source < 0)
		_driver->send(b);
	else
		_driver->send(_source, b);
}

void MidiParser::sendMetaEventToDriver(byte type, const byte *data, uint16 length) {
	if (!_driver)
		return;
	if (_source < 0)
		_driver->metaEvent(type, data, length);
	else
		_driver->metaEvent(_source, type, data, length);
}

void MidiParser::sendSysExToDriver(const byte *data, uint16 length) {
	if (_driver)
		_driver->sysEx(data, length);
}

void MidiParser::activeNote(byte channel, byte note, bool active) {
	if (note >= 128 || channel >= 16)
		return;
	// Each channel has 128 bits in four words: note 60 is bit 28 of word 1.
	uint32 bit = 1u << (note & 31);
	if (active)
		_activeNotes[channel][note >> 5] |= bit;
	else
		_activeNotes[channel][note >> 5] &= ~bit;
}

// Moves the note at index up or down the heap to its place.
void MidiParser::placeHangingNote(uint32 index) {
	// The note is held aside while its place acts as a hole: displaced notes move into the hole
	// one by one and the note is written once at the end. _hangingAt must follow each move, since
	// it is how a key finds its heap entry.
	const HangingNote n = _hangingNotes[index];
	const uint32 size = _hangingNotes.size();
	if (index > 0 && endsBefore(n, _hangingNotes[(index - 1) / 2])) {
		do {
			++_hangingNoteSteps;
			const uint32 parent = (index - 1) / 2;
			_hangingNotes[index] = _hangingNotes[parent];
			_hangingAt[_hangingNotes[index].key] = (int16)index;
			index = parent;
		} while (index > 0 && endsBefore(n, _hangingNotes[(index - 1) / 2]));
	} else {
		for (;;) {
			// The children of entry i are 2i + 1 and 2i + 2. The one that ends first moves up,
			// otherwise it would sit below a later note.
			uint32 child = 2 * index + 1;
			if (child >= size)
				break;
			++_hangingNoteSteps;
			if (child + 1 < size && endsBefore(_hangingNotes[child + 1], _hangingNotes[child]))
				child++;
			if (!endsBefore(_hangingNotes[child], n))
				break;
			_hangingNotes[index] = _hangingNotes[child];
			_hangingAt[_hangingNotes[index].key] = (int16)index;
			index = child;
		}
	}
	_hangingNotes[index] = n;
	_hangingAt[n.key] = (int16)index;
}

void MidiParser::removeHangingNote(uint32 index) {
	_hangingAt[_hangingNotes[index].key] = -1;
	// The last entry fills the gap. It may come from another branch of the heap, so it can need to
	// move up as well as down. If the removed note was itself the last, there is nothing to move.
	const HangingNote last = _hangingNotes.back();
	_hangingNotes.pop_back();
	if (index < _hangingNotes.size()) {
		_hangingNotes[index] = last;
		placeHangingNote(index);
	}
}

void MidiParser::hangingNote(byte channel, byte note, uint64 endTime) {
	++_hangingNoteSteps;
	// Channel and note share one key: channel 2, note 60 gives 0x23C. checkHangingNotes takes it
	// apart again into status 0x82 and note 0x3C.
	const uint16 key = (uint16)((channel & 0x0F) << 8 | note);
	const int16 at = _hangingAt[key];
	if (at >= 0) {
		// A retriggered note ends at the later of its two ends; the first note-off would cut both.
		if (endTime > _hangingNotes[at].endTime) {
			_hangingNotes[at].endTime = endTime;
			placeHangingNote((uint32)at);
		}
		return;
	}
	if (_hangingNotes.empty())
		_hangingOrder = 0;
	// The order number records when the note began; allNotesOffOnChannel sorts by it, as the heap
	// itself is arranged by end time.
	_hangingNotes.push_back(HangingNote{endTime, _hangingOrder++, key});
	placeHangingNote(_hangingNotes.size() - 1);
}

void MidiParser::checkHangingNotes(uint64 until) {
	// Earliest first, so note-offs keep their order.
	while (!_hangingNotes.empty() && _hangingNotes[0].endTime <= until) {
		++_hangingNoteSteps;
		const uint16 key = _hangingNotes[0].key;
		// Removed before the note-off is sent, so a driver that calls back into the parser finds a
		// consistent heap without this note.
		removeHangingNote(0);
		sendToDriver((byte)(0x80 | key >> 8), (byte)key, 0);
	}
}

// Makes info the same event that onTimer and jumpToTick recognise as the end of a track, without
// data.
void MidiParser::setEndOfTrack(EventInfo &info) {
	info.event = 0xFF;
	info.ext.type = MidiDriver_BASE::MIDI_META_END_OF_TRACK;
	info.ext.data = nullptr;
	info.length = 0;
	info.noop = false;
}

void MidiParser::allNotesOffOnChannel(byte channel) {
	// Lowest note first. The set is read again after each note-off, and only above the note
	// just ended, as a driver that starts or ends notes while it receives them would see it in
	// a note-by-note walk.
	uint32 *words = _activeNotes[channel];
	for (int w = 0; w < 4; ++w) {
		uint32 above = 0xFFFFFFFFu;
		for (;;) {
			uint32 bits = words[w] & above;
			if (!bits)
				break;
			int b = lowestBit(bits);
			sendToDriver((byte)(0x80 | channel), (byte)(w * 32 + b), 0);
			words[w] &= ~(1u << b);
			// Keeps only the bits above b: after bit 28 the mask is 0xE0000000. Bit 31 is a
			// separate case because shifting a 32-bit value by 32 is undefined.
			above = b == 31 ? 0 : 0xFFFFFFFFu << (b + 1);
		}
	}
	// The channel's notes that end by themselves, in the order they began.
	struct Held {
		uint32 order;
		byte note;
	} held[256];
	uint32 count = 0;
	for (uint32 note = 0; note < 256; ++note) {
		++_hangingNoteSteps;
		const int16 at = _hangingAt[channel << 8 | note];
		if (at >= 0)
			held[count++] = Held{_hangingNotes[at].order, (byte)note};
	}
	Common::sort(held, held + count, [](const Held &a, const Held &b) { return a.order < b.order; });
	for (uint32 i = 0; i < count; ++i) {
		// Looked up afresh each time: every removal can shift other heap entries, and the driver
		// may have caused this note to be removed during an earlier send.
		const int16 at = _hangingAt[channel << 8 | held[i].note];
		if (at < 0)
			continue;
		removeHangingNote((uint32)at);
		sendToDriver((byte)(0x80 | channel), held[i].note, 0);
	}
	if (_sendSustainOffOnNotesOff)
		sendToDriver((byte)(0xB0 | channel), MidiDriver_BASE::MIDI_CONTROLLER_SUSTAIN, 0);
	if (!_disableAllNotesOffMidiEvents)
		sendToDriver((byte)(0xB0 | channel), MidiDriver_BASE::MIDI_CONTROLLER_ALL_NOTES_OFF, 0);
}

void MidiParser::allNotesOff() {
	if (!_driver)
		return;
	for (byte ch = 0; ch < 16; ++ch)
		allNotesOffOnChannel(ch);
}

void MidiParser::resetTracking() {
	_position.clear();
}

void MidiParser::unloadMusic() {
	if (_numTracks == 0)
		return;
	allNotesOff();
	resetTracking();
	// With no tracks and active track 255, setTrack and jumpToTick refuse to run until music is
	// loaded again.
	_numTracks = 0;
	_activeTrack = 255;
	_abortParse = true;
	if (_centerPitchWheelOnUnload) {
		// Data bytes 0 and 0x40 form 0x40 * 128 = 8192, the centre of the 14-bit pitch wheel
		// range.
		for (byte ch = 0; ch < 16; ++ch)
			sendToDriver((byte)(0xE0 | ch), 0, 0x40);
	}
}

bool MidiParser::setTrack(int track) {
	if (track < 0 || track >= _numTracks)
		return false;
	allNotesOff();
	resetTracking();
	_activeTrack = track;
	_position._playPos = _tracks[track];
	// onTimer sends _nextEvent before it reads another, so the first event has to be waiting
	// there.
	parseNextEvent(_nextEvent);
	if (!_disableAutoStartPlayback)
		_doParse = true;
	_pause = false;
	// If this call came from a driver during onTimer, the flag makes that loop return before it
	// reads past the event just prepared.
	_abortParse = true;
	return true;
}

bool MidiParser::startPlaying() {
	if (!_position._playPos)
		return false;
	_doParse = true;
	_pause = false;
	return true;
}

// The position is kept, so a later startPlaying goes on from here and not from the beginning.
void MidiParser::stopPlaying() {
	allNotesOff();
	_doParse = false;
	_pause = false;
	_abortParse = true;
}

void MidiParser::pausePlaying() {
	if (isPlaying() && !_pause) {
		_pause = true;
		allNotesOff();
	}
}

// Notes cut by pausePlaying are not struck again; sound returns with the next note event.
void MidiParser::resumePlaying() {
	_pause = false;
}

bool MidiParser::processEvent(const EventInfo &info, bool fireEvents) {
	if (info.noop)
		return true;
	if (info.event == 0xF0 || info.event == 0xF7) {
		if (fireEvents)
			sendSysExToDriver(info.ext.data, (uint16)info.length);
		return true;
	}
	if (info.event == 0xFF) {
		// Applied even when fireEvents is false, since event times depend on it. The three bytes
		// are big-endian: 07 A1 20 is 500000.
		if (info.ext.type == MidiDriver_BASE::MIDI_META_SET_TEMPO && info.length >= 3)
			setTempo(((uint32)info.ext.data[0] << 16) | ((uint32)info.ext.data[1] << 8) | info.ext.data[2]);
		if (fireEvents)
			sendMetaEventToDriver(info.ext.type, info.ext.data, (uint16)info.length);
		return true;
	}
	byte cmd = info.command();
	byte ch = info.channel();
	// A note with a length gets a fixed end time: begun at 1000000 with 96 ticks of 5208, it ends
	// at 1499968, and later tempo changes do not move that. A note-on with velocity 0 counts as a
	// note-off.
	if (cmd == 0x9 && info.basic.param2 > 0) {
		if (info.length > 0)
			hangingNote(ch, info.basic.param1, _currentEventTime + (uint64)info.length * _psecPerTick);
		else
			activeNote(ch, info.basic.param1, true);
	} else if (cmd == 0x8 || cmd == 0x9) {
		activeNote(ch, info.basic.param1, false);
	}
	if (fireEvents) {
		// Packs the status lowest: 0x90, note 60, velocity 100 become 0x643C90. Program change and
		// channel aftertouch have one data byte, so param2 is left out for them.
		uint32 msg = info.event | ((uint32)info.basic.param1 << 8);
		if (cmd != 0xC && cmd != 0xD)
			msg |= (uint32)info.basic.param2 << 16;
		sendToDriver(msg);
	}
	return true;
}

void MidiParser::onTrackEnd(const EventInfo &info) {
	if (_autoLoop || info.loop) {
		jumpToTick(0);
		return;
	}
	// The receiver may react (a player that loops by itself jumps back, or stops us).
	_abortParse = false;
	sendMetaEventToDriver(MidiDriver_BASE::MIDI_META_END_OF_TRACK, nullptr, 0);
	// setTrack, stopPlaying, unloadMusic and a successful jumpToTick all set the flag. If it is
	// still clear, the receiver did none of these and playback ends here.
	if (!_abortParse) {
		allNotesOff();
		_doParse = false;
		_abortParse = true;
	}
}

void MidiParser::onTimer() {
	if (!_position._playPos || !_driver || !_doParse || _pause || !_driver->isReady(_source))
		return;

	_abortParse = false;
	// Fixed before any event runs, so a tempo change in this period moves the following events but
	// not the end of the period.
	const uint64 endTime = _position._playTime + _timerRate;

	while (!_abortParse) {
		EventInfo &info = _nextEvent;
		// In 64 bits: a damaged delta must not wrap around to "due now".
		const uint64 eventTime = _position._lastEventTime + (uint64)info.delta * _psecPerTick;
		if (eventTime > endTime)
			break;
		// Notes ending at or before this event go first, so a note that is struck again at the
		// very moment it ends gets its note-off before the new note-on.
		checkHangingNotes(eventTime);
		_currentEventTime = eventTime;

		_position._lastEventTime = eventTime;
		_position._lastEventTick += info.delta;
		_position._playTime = eventTime;
		_position._playTick = _position._lastEventTick;

		if (info.event == 0xFF && info.ext.type == MidiDriver_BASE::MIDI_META_END_OF_TRACK) {
			onTrackEnd(info);
			return;
		}
		processEvent(info);
		// A nested call may have replaced _nextEvent, and info refers to it; reading another event
		// now would skip the one prepared.
		if (_abortParse)
			return;
		parseNextEvent(_nextEvent);
	}

	if (!_abortParse) {
		checkHangingNotes(endTime);
		_position._playTime = endTime;
		// Whole ticks since the last event: with that event at tick 96 and time 499968, time
		// 520000 is 20032 later, or 3 ticks of 5208, giving tick 99.
		_position._playTick = (uint32)((_position._playTime - _position._lastEventTime) / _psecPerTick) + _position._lastEventTick;
	}
}

bool MidiParser::jumpToTick(uint32 tick, bool fireEvents, bool stopNotes, bool dontSendNoteOn) {
	if (_activeTrack < 0 || _activeTrack >= _numTracks)
		return false;

	// The walk below overwrites these three, and a tick past the end must leave playback where it
	// was.
	Position savedPosition = _position;
	EventInfo savedEvent = _nextEvent;
	uint32 savedTempo = _tempo;

	if (stopNotes)
		allNotesOff();
	resetTracking();
	_position._playPos = _tracks[_activeTrack];
	parseNextEvent(_nextEvent);

	while (tick > 0) {
		EventInfo &info = _nextEvent;
		// An event exactly on the target tick is not processed here but stays in _nextEvent for
		// onTimer. With the last event at tick 90 and the next at 110, a jump to 100 sets the play
		// time 10 ticks after the last event and leaves its time and tick alone, because the delta
		// of 20 counts from there.
		if ((uint64)_position._lastEventTick + info.delta >= tick) {
			_position._playTime = _position._lastEventTime + (uint64)(tick - _position._lastEventTick) * _psecPerTick;
			_position._playTick = tick;
			break;
		}
		if (info.event == 0xFF && info.ext.type == MidiDriver_BASE::MIDI_META_END_OF_TRACK) {
			// The tick lies past the end of the song: stay where we were.
			_position = savedPosition;
			_nextEvent = savedEvent;
			// Goes through setTempo so that the length of a tick is restored too.
			setTempo(savedTempo);
			return false;
		}
		_position._lastEventTick += info.delta;
		_position._lastEventTime += (uint64)info.delta * _psecPerTick;
		_position._playTick = _position._lastEventTick;
		_position._playTime = _position._lastEventTime;
		_currentEventTime = _position._lastEventTime;
		bool isNoteOn = (info.event & 0xF0) == 0x90 && info.basic.param2 > 0;
		// dontSendNoteOn holds back only the start of notes; program changes, controllers and
		// note-offs still reach the driver, so it has the channel state that belongs to the target
		// tick.
		if (fireEvents && !(dontSendNoteOn && isNoteOn))
			processEvent(info, true);
		else if (info.event == 0xFF)
			processEvent(info, false); // tempo changes apply even when nothing is sent
		parseNextEvent(_nextEvent);
	}

	_abortParse = true;
	return true;
}
