// The music driver's sequencer, output layer, counters and button latch. Every public
// operation and the whole timer tick run under the driver's one lock, but for the reads of the
// time and sound counters: the frame's waits read one every millisecond, and a counter is one
// word that only writers holding the lock change.

#include "nibra/midi_driver.h"

#include "audio/mididrv.h"
#include "common/endian.h"
#include "common/system.h"
#include "common/timer.h"
#include "common/util.h"

namespace Nibra {

MidiPlyrDriver::MidiPlyrDriver(byte version) : _version(version) {
	resetState();
}

MidiPlyrDriver::~MidiPlyrDriver() {
	musicEnd();
}

// The constructor runs this without the lock, musicStart under it. _started, _timerInstalled and
// _paused are left alone, so a pause set before a start still holds after it.
void MidiPlyrDriver::resetState() {
	for (Track &t : _tracks)
		t = Track();
	_inTick = false;
	_tickDueKnown = false;
	_clock = 0;
	_tempoMode = 0;
	_tempoDivisor = 0;
	for (ChannelSlot &c : _channels)
		c = ChannelSlot();
	_channelMask = 0xFFFF;
	_percussionChannel = 9;
	_noteCount = 0;
	for (uint16 &v : _pendingVolume)
		v = 0xFFFF;
	_pendingCount = 0;
	_timeCounter.set(0);
	_vocCounter.set(0);
	_increaseVocCounter = 0;
	_vocBlockNo = 0;
	_vocSnapshot = 0;
	_readingStopped = 1;
	_lineMask = 0;
	_hostButtons = 0;
	for (byte &s : _samples)
		s = 0;
	_pollIndex = 0;
	_buttons = 0;
	_sleepUseOff = 1;
}

// --- Life cycle and the timer ---

bool MidiPlyrDriver::musicStart(byte mode) {
	{
		Common::StackLock lock(_mutex);
		if (_started)
			return true;
		resetState();
		_tempoMode = mode & 1;
		if (!midiOpen())
			return false;
		// No tick is running, so these sixteen volumes are only queued. They just fill the pending
		// queue (kPendingQueue is 16) and reach the device at the first tick.
		for (byte c = 0; c < kChannels; c++) {
			midiSetChannelValue(c, 100);
			midiSendControlChange(c, 100);
		}
		midiFreeAllChannels();
		_started = true;
		_timerInstalled = true;
	}
	// Called with the lock released: the timer manager may guard its list with a lock that it also
	// holds while running timerProc, which waits for the driver's lock. Taking the two in opposite
	// orders would hang both threads.
	if (!g_system->getTimerManager()->installTimerProc(&MidiPlyrDriver::timerProc, kTickMicroseconds, this,
	                                                   "Nibra::MidiPlyrDriver")) {
		Common::StackLock lock(_mutex);
		_timerInstalled = false;
		_started = false;
		midiClose();
		return false;
	}
	return true;
}

// The timer goes first, outside the lock, so that no new tick comes once the songs are being
// stopped. The note-offs have to be sent before midiClose drops the device.
void MidiPlyrDriver::musicEnd() {
	uninstallTimer();
	Common::StackLock lock(_mutex);
	if (_started || _midi) {
		musicStopAllInternal(1);
		midiClose();
		_started = false;
	}
}

void MidiPlyrDriver::uninstallTimer() {
	bool installed;
	{
		Common::StackLock lock(_mutex);
		installed = _timerInstalled;
		_timerInstalled = false;
	}
	if (installed)
		g_system->getTimerManager()->removeTimerProc(&MidiPlyrDriver::timerProc);
}

void MidiPlyrDriver::timerProc(void *driver) {
	static_cast<MidiPlyrDriver *>(driver)->timeCallback();
}

void MidiPlyrDriver::timeCallback() {
	Common::StackLock lock(_mutex);
	if (!_started || _paused) {
		// Forgetting the due time makes the first tick after a pause count from then, not as a
		// late one.
		_tickDueKnown = false;
		return;
	}
	// The host runs a timer that fell behind once for every tick it missed. After a stall of
	// the whole program (a machine suspended, a disk holding it) that would be every tick of the
	// stall at once: a blast of the notes of the missed time, and the counters far ahead of
	// the sound, which stood still. A driver more than half a second behind goes on from now;
	// the host's catch-up ticks of the time dropped are not run. A few ticks late (a busy
	// machine) it catches up as before.
	const uint32 now = g_system->getMillis();
	// The signed differences hold when the millisecond clock wraps. A tick due at 1000 and called
	// at 1030 runs, and the next is due at 1010. Called at 1600 it is 600 late: the due time
	// becomes 1600, and ticks run in that same millisecond until it stands at 1710, more than 100
	// ahead; the rest are dropped.
	if (!_tickDueKnown || (int32)(now - _tickDue) > (int32)kMaxLateMillis) {
		_tickDue = now;
		_tickDueKnown = true;
	} else if ((int32)(_tickDue - now) > (int32)kMaxAheadMillis) {
		return;
	}
	_tickDue += kTickMicroseconds / 1000;
	timeCallbackInternal();
}

void MidiPlyrDriver::setPaused(bool paused) {
	Common::StackLock lock(_mutex);
	if (paused && !_paused) {
		// Each pass takes one matching entry out, so the loop ends. The message is built here
		// because midiSendNoteOff in version 0 lowers the channel for a key above 127, which
		// midiSendNoteOn has done already; the entry would then not be found.
		while (_noteCount) {
			const Note n = _notes[_noteCount - 1];
			midiSendShortMessage(((uint32)(n.key & 0x7F) << 8) | (0x80 + (n.channel & 0x0F)));
			noteTrackRemove(n.channel, n.key);
		}
	}
	_paused = paused;
}

void MidiPlyrDriver::timeCallbackInternal() {
	nibraboardPollTimer();
	if (_timeCounter.get() != 0xFFFFFFFF)
		_timeCounter.set(_timeCounter.get() + 1);
	if (_increaseVocCounter && _vocCounter.get() != 0xFFFFFFFF)
		_vocCounter.set(_vocCounter.get() + 1);
	// The song clock counts hundredths of a tick, so that waits can carry fractions: 100 is one
	// tick of 10 ms.
	_clock += 100;
	_inTick = true;
	sequencerTick();
	_inTick = false;
}

// --- The sequencer ---

void MidiPlyrDriver::sequencerTick() {
	// Volumes set since the last tick go out before this tick's notes, which then sound at the new
	// level.
	midiSendControlChange(kFlushVolumes, 0);
	bool active = false;
	for (uint16 slot = 0; slot < kSlots; slot++) {
		if (_tracks[slot].state == 2)
			trackAdvance(slot);
		if (_tracks[slot].state != 0)
			active = true;
	}
	// With no track active the clock can start over, since musicPlaySong and musicContinueSong
	// take nextTime from the clock as they find it.
	if (!active)
		_clock = 0;
}

// Reading past the end gives 0 and sets eof, so callers test eof and not the value; taking the
// last byte does not set it. The track points into the caller's song, which must stay in memory as
// long as the slot can read it.
byte MidiPlyrDriver::streamReadByte(Track &t) {
	if (!t.data || t.pos >= t.size) {
		t.eof = true;
		return 0;
	}
	return t.data[t.pos++];
}

void MidiPlyrDriver::streamSkipBytes(Track &t, byte count) {
	for (uint i = 0; i < count; i++)
		streamReadByte(t);
}

// Seven bits a byte, highest first, as long as the top bit is set: 0x81 0x48 gives 1 * 128 + 72 =
// 200.
uint32 MidiPlyrDriver::streamReadVarLen(Track &t) {
	uint32 value = 0;
	for (;;) {
		const byte b = streamReadByte(t);
		value = (value << 7) | (b & 0x7F);
		if (!(b & 0x80) || t.eof)
			return value;
	}
}

// Plays the events that are due, reading after each the delta to the next. A delta of 0 goes
// straight on; any other ends the call, so a slot passes at most one non-zero wait a tick, even if
// the next event is due already.
void MidiPlyrDriver::trackAdvance(uint16 slot) {
	Track &t = _tracks[slot];
	while (!t.eof && t.state != 0 && t.pos < t.endPos && t.nextTime <= _clock) {
		sequencerParseEvent(slot);
		if (t.eof) {
			t.state = 0;
			return;
		}
		// The end of the track stopped the song: its position stays at the start.
		if (t.state == 0)
			return;
		const uint32 d = streamReadVarLen(t);
		if (t.eof) {
			t.state = 0;
			return;
		}
		if (d == 0)
			continue;
		// At rate 2000 a delta of 96 waits 96 * 2000 / 100 = 1920, or 19.2 ticks. In a playing
		// song it is added to the old nextTime, not to the clock, so the fraction is not lost and
		// the tempo does not drift.
		const uint32 wait = d * t.rate / 100;
		t.nextTime = (t.state == 1 ? _clock : t.nextTime) + wait;
		return;
	}
}

void MidiPlyrDriver::sequencerParseEvent(uint16 slot) {
	Track &t = _tracks[slot];
	const byte s = streamReadByte(t);
	byte channel = kUnmapped;
	if (s < 0xF0) {
		const byte n = s & 0x0F;
		// A song's channel gets a device channel at its first event, and the slot's volume with
		// it. If none is free the entry stays unmapped, and the next event on it tries again.
		if (t.channelMap[n] == kUnmapped) {
			t.channelMap[n] = midiAllocChannel();
			if (t.channelMap[n] != kUnmapped)
				midiSendControlChange(t.channelMap[n], t.volume);
		}
		channel = t.channelMap[n];
	}
	switch (s & 0xF0) {
	case 0x80: {
		const byte key = streamReadByte(t);
		const byte velocity = streamReadByte(t);
		midiSendNoteOff(channel, key, velocity);
		break;
	}
	case 0x90: {
		const byte key = streamReadByte(t);
		const byte velocity = streamReadByte(t);
		midiSendNoteOn(channel, key, velocity);
		break;
	}
	case 0xA0:
	case 0xE0:
		streamSkipBytes(t, 2);
		break;
	case 0xB0: {
		const byte controller = streamReadByte(t);
		const byte value = streamReadByte(t);
		// A value of 64 is 64 * 100 / 127 = 50 percent; with a slot volume of 107 the device gets
		// 53. The percentage is stored for the channel, so that musicSetVolume can scale by it
		// later.
		if (controller == 7 && _tempoMode == 1) {
			const byte percent = (byte)(value * 100 / 127);
			midiSetChannelValue(channel, percent);
			midiSendControlChange(channel, (uint16)(percent * t.volume / 100));
		} else if (controller == 10) {
			// Controller 10 is not sent on as pan: its value is a cue for musicGetClearMarker, and
			// a later cue overwrites one not yet taken.
			t.marker = value;
		}
		break;
	}
	case 0xC0:
		midiSendProgramChange(channel, streamReadByte(t));
		break;
	case 0xD0:
		streamSkipBytes(t, 1);
		break;
	case 0xF0: {
		const byte type = streamReadByte(t);
		if (type == 0x2F) {
			const byte length = streamReadByte(t);
			if (_version == 1 && t.loop) {
				// Position 0 is the song's leading delta, which trackAdvance reads next as the
				// wait after this event. The song keeps its channels.
				t.pos = 0;
			} else {
				musicStopSongInternal(1, slot);
				streamSkipBytes(t, length);
			}
		} else if (type == 0x51 && _tempoMode == 1) {
			// The length byte is passed over and three bytes are taken as the tempo. A tempo of
			// 500000 with a divisor of 250 gives rate 2000; with divisor 0 the rate stays as it
			// was.
			streamReadByte(t);
			uint32 tempo = 0;
			for (int i = 0; i < 3; i++)
				tempo = (tempo << 8) | streamReadByte(t);
			if (_tempoDivisor != 0)
				t.rate = (uint16)(tempo / _tempoDivisor);
		} else {
			streamSkipBytes(t, streamReadByte(t));
		}
		break;
	}
	default:
		// A data byte where a status belongs: one byte more, ignored.
		streamSkipBytes(t, 1);
		break;
	}
}

// The header holds the rate or the tempo divisor at offset 2 and, at offset 4, the end position
// counted from where the data starts. A song still in the slot has to be stopped before this call:
// its device channels are freed through the channel map, which is overwritten here.
void MidiPlyrDriver::musicPlaySong(const byte *song, uint32 length, uint16 slot) {
	Common::StackLock lock(_mutex);
	if (slot >= kSlots || !song || length <= 6)
		return;
	Track &t = _tracks[slot];
	const uint32 header = _version == 1 ? 6 : 7;
	if (length < header)
		return;
	for (byte &c : t.channelMap)
		c = kUnmapped;
	t.channelMap[_percussionChannel] = (byte)_percussionChannel;
	t.data = song + header;
	t.size = length - header;
	t.eof = false;
	t.pos = 0;
	t.marker = 0;
	t.loop = 0;
	t.endPos = READ_LE_UINT16(song + 4);
	if (_tempoMode == 1)
		_tempoDivisor = READ_LE_UINT16(song + 2);
	else
		t.rate = READ_LE_UINT16(song + 2);
	// The percussion entry mapped above is what lets this call find a mapped channel; without one
	// it would store nothing.
	musicSetPitchInternal(5000, slot);
	t.nextTime = _clock;
	t.state = 1;
	if (_version == 1) {
		streamReadVarLen(t);
		if (t.eof) {
			t.state = 0;
			return;
		}
		// Acting as a tick sends the waiting volumes, and those of channels mapped now, before the
		// first notes.
		_inTick = true;
		midiSendControlChange(kFlushVolumes, 0);
		trackAdvance(slot);
		_inTick = false;
	} else {
		trackAdvance(slot);
	}
	// A song whose events all fall at its start (every delta 0) has ended in that first
	// advance: it stays stopped, and is not read again from its first delta as if it were
	// an event.
	t.state = t.eof || t.state == 0 ? 0 : 2;
}

// With full set the song's channels, position and marker are given up. With full 0 they are kept,
// so that musicContinueSong can go on from there. Sounding notes are silenced either way.
void MidiPlyrDriver::musicStopSongInternal(byte full, uint16 slot) {
	if (slot >= kSlots)
		return;
	Track &t = _tracks[slot];
	t.state = 0;
	if (full) {
		t.marker = 0;
		t.pos = 0;
	}
	for (byte c : t.channelMap) {
		if (c == kUnmapped)
			continue;
		if (full) {
			midiFreeChannel(c);
			midiSetChannelValue(c, 100);
		}
		midiAllNotesOff(c);
	}
}

void MidiPlyrDriver::musicStopAllInternal(byte full) {
	for (uint16 slot = 0; slot < kSlots; slot++)
		musicStopSongInternal(full, slot);
}

void MidiPlyrDriver::musicStopSong(byte full, uint16 slot) {
	Common::StackLock lock(_mutex);
	musicStopSongInternal(full, slot);
}

void MidiPlyrDriver::musicStopAll(byte full) {
	Common::StackLock lock(_mutex);
	musicStopAllInternal(full);
}

void MidiPlyrDriver::musicContinueSong(uint16 slot) {
	Common::StackLock lock(_mutex);
	if (slot >= kSlots || _tracks[slot].pos >= _tracks[slot].endPos)
		return;
	_tracks[slot].state = 2;
	// What was left of the wait is dropped: the next event is due at once.
	_tracks[slot].nextTime = _clock;
}

bool MidiPlyrDriver::musicIsSongPlaying(uint16 slot) {
	Common::StackLock lock(_mutex);
	return slot < kSlots && _tracks[slot].state == 2;
}

uint16 MidiPlyrDriver::musicGetClearMarker(uint16 slot) {
	Common::StackLock lock(_mutex);
	if (slot >= kSlots)
		return 0;
	const uint16 m = _tracks[slot].marker;
	_tracks[slot].marker = 0;
	return m;
}

void MidiPlyrDriver::musicSetRate(uint16 rate, byte slot) {
	Common::StackLock lock(_mutex);
	if (slot < kSlots)
		_tracks[slot].rate = rate;
}

void MidiPlyrDriver::musicSetPitchInternal(uint16 pitch, uint16 slot) {
	if (slot >= kSlots)
		return;
	for (byte c : _tracks[slot].channelMap) {
		if (c != kUnmapped) {
			// Stored for the engine's pitch glides; the device gets no pitch message.
			_tracks[slot].pitch = pitch;
			return;
		}
	}
}

void MidiPlyrDriver::musicSetPitch(uint16 pitch, byte slot) {
	Common::StackLock lock(_mutex);
	musicSetPitchInternal(pitch, slot);
}

// Has to follow musicPlaySong, which clears the flag; version 0 ignores it.
void MidiPlyrDriver::musicSetLoop(byte loop, uint16 slot) {
	Common::StackLock lock(_mutex);
	if (_version == 1 && slot < kSlots)
		_tracks[slot].loop = loop;
}

void MidiPlyrDriver::musicSetVolume(int16 volume, uint16 slot) {
	Common::StackLock lock(_mutex);
	if (slot >= kSlots)
		return;
	// In tempo mode 0 a volume of 100 becomes 85, then 85 * 127 / 100 = 107; in mode 1 it becomes
	// 127. A channel at 50 percent gets 53 of the 107, and the slot keeps 107 for channels it maps
	// later.
	int32 v = volume;
	if (_tempoMode == 0)
		v = v * 85 / 100;
	v = CLIP<int32>(v * 127 / 100, 0, 127);
	Track &t = _tracks[slot];
	for (byte c : t.channelMap)
		if (c != kUnmapped)
			midiSendControlChange(c, (uint16)(v * midiGetChannelValue(c) / 100));
	t.volume = (byte)v;
}

// --- The output layer ---

bool MidiPlyrDriver::midiOpen() {
	const MidiDriver::DeviceHandle handle = MidiDriver::detectDevice(0x1408);
	MidiDriver *device = MidiDriver::createMidi(handle);
	if (!device)
		return false;
	_midi.reset(device);
	if (_midi->open() != 0) {
		_midi.reset();
		return false;
	}
	_channelMask = 0xFFFF;
	return true;
}

void MidiPlyrDriver::midiClose() {
	if (!_midi)
		return;
	_midi->stopAllNotes(true);
	_midi->close();
	_midi.reset();
}

void MidiPlyrDriver::midiSendShortMessage(uint32 message) {
	if (_midi)
		_midi->send(message);
}

byte MidiPlyrDriver::midiFindFreeChannel() const {
	for (byte c = 0; c < kChannels; c++)
		if (c != _percussionChannel && (_channelMask & (1 << c)) && !_channels[c].allocated)
			return c;
	return kUnmapped;
}

byte MidiPlyrDriver::midiAllocChannel() {
	const byte c = midiFindFreeChannel();
	if (c < kChannels)
		_channels[c].allocated = 1;
	return c;
}

void MidiPlyrDriver::midiFreeChannel(byte channel) {
	if (channel < kChannels)
		_channels[channel].allocated = 0;
}

void MidiPlyrDriver::midiFreeAllChannels() {
	for (ChannelSlot &c : _channels)
		c.allocated = 0;
}

void MidiPlyrDriver::midiSetChannelValue(byte channel, byte percent) {
	if (channel < kChannels)
		_channels[channel].percent = percent;
}

byte MidiPlyrDriver::midiGetChannelValue(byte channel) const {
	return channel < kChannels ? _channels[channel].percent : 0;
}

void MidiPlyrDriver::noteTrackAdd(uint16 channel, uint16 key) {
	if (_noteCount >= kNotes)
		return;
	_notes[_noteCount].channel = channel;
	_notes[_noteCount].key = key;
	_noteCount++;
}

// Takes out one entry, so a note started twice needs two note-offs to leave the list. The last
// entry fills the gap; the order is not kept.
void MidiPlyrDriver::noteTrackRemove(uint16 channel, uint16 key) {
	for (int i = 0; i < _noteCount; i++) {
		if (_notes[i].channel == channel && _notes[i].key == key) {
			_notes[i] = _notes[_noteCount - 1];
			_noteCount--;
			return;
		}
	}
}

// A source channel that found no free device channel plays on channel 16, which no status byte
// can carry: its messages are dropped. Data bytes keep to seven bits.
void MidiPlyrDriver::midiSendNoteOff(uint16 channel, uint16 key, uint16 velocity) {
	if (_version == 0 && (channel > 15 || key > 127))
		channel--;
	if (channel > 15)
		return;
	midiSendShortMessage(((uint32)(velocity & 0x7F) << 16) | ((uint32)(key & 0x7F) << 8) | (0x80 + channel));
	noteTrackRemove(channel, key);
}

void MidiPlyrDriver::midiSendNoteOn(uint16 channel, uint16 key, uint16 velocity) {
	if (_version == 0 && (channel > 15 || key > 127))
		channel--;
	if (velocity == 0) {
		midiSendNoteOff(channel, key, 0);
		return;
	}
	if (channel > 15)
		return;
	midiSendShortMessage(((uint32)(velocity & 0x7F) << 16) | ((uint32)(key & 0x7F) << 8) | (0x90 + channel));
	noteTrackAdd(channel, key);
}

void MidiPlyrDriver::midiSendProgramChange(uint16 channel, uint16 program) {
	if (_version == 0 && (channel > 15 || program > 127))
		channel--;
	if (channel > 15)
		return;
	midiSendShortMessage(((uint32)(program & 0x7F) << 8) | (0xC0 + channel));
}

void MidiPlyrDriver::midiAllNotesOff(byte channel) {
	if (channel > 15)
		channel--;
	// noteTrackRemove moves the last entry into the gap. Going down, that entry has been looked at
	// already, so none is skipped.
	for (int i = (int)_noteCount - 1; i >= 0; i--) {
		if (i < _noteCount && _notes[i].channel == channel)
			midiSendNoteOff(channel, _notes[i].key, 0);
	}
}

// The controller sent is 7, volume. In a tick it goes out at once; outside one the value waits in
// _pendingVolume, where a later value for the channel replaces it, so a flush sends one message
// per channel however often the volume changed.
void MidiPlyrDriver::midiSendControlChange(uint16 channel, uint16 value) {
	auto send = [this](uint16 c, uint16 v) {
		if (c <= 15)
			midiSendShortMessage(((uint32)MIN<uint16>(v, 127) << 16) | (7 << 8) | (0xB0 + c));
	};
	if (_inTick) {
		if (channel != kFlushVolumes) {
			send(channel, value);
			return;
		}
		while (_pendingCount > 0) {
			const uint16 c = _pendingQueue[--_pendingCount];
			if (c < deferredCc7Count() && _pendingVolume[c] != 0xFFFF) {
				send(c, _pendingVolume[c]);
				_pendingVolume[c] = 0xFFFF;
			}
		}
		return;
	}
	if (channel >= deferredCc7Count())
		return;
	if (_pendingVolume[channel] != 0xFFFF) {
		_pendingVolume[channel] = value;
		return;
	}
	if (_pendingCount >= kPendingQueue)
		return;
	_pendingQueue[_pendingCount++] = channel;
	_pendingVolume[channel] = value;
}

// --- Counters ---

void MidiPlyrDriver::setTimeCounter(uint32 value) {
	Common::StackLock lock(_mutex);
	_timeCounter.set(value);
}

uint32 MidiPlyrDriver::getTimeCounter() {
	return _timeCounter.get();
}

void MidiPlyrDriver::setIncreaseVocCounter(byte on) {
	Common::StackLock lock(_mutex);
	_increaseVocCounter = on;
}

void MidiPlyrDriver::setVocCounter(uint32 value) {
	Common::StackLock lock(_mutex);
	_vocCounter.set(value);
}

uint32 MidiPlyrDriver::getVocCounter() {
	return _vocCounter.get();
}

void MidiPlyrDriver::vocSrResetCounters() {
	Common::StackLock lock(_mutex);
	_vocBlockNo = 0;
	_vocSnapshot = 0;
}

void MidiPlyrDriver::vocSrResetBlockNo() {
	Common::StackLock lock(_mutex);
	_vocBlockNo = 0;
}

void MidiPlyrDriver::vocSrUpdateCountersInternal() {
	_vocBlockNo++;
	_vocSnapshot = _vocCounter.get();
}

void MidiPlyrDriver::vocSrUpdateCounters() {
	Common::StackLock lock(_mutex);
	vocSrUpdateCountersInternal();
}

void MidiPlyrDriver::vocSrGetCounters(uint32 &snapshot, uint16 &blockNo) {
	Common::StackLock lock(_mutex);
	snapshot = _vocSnapshot;
	blockNo = _vocBlockNo;
}

// The step is widened with its sign: -3 becomes 0xFFFFFFFD, and adding that lowers a counter by 3.
// The lock keeps a tick from counting between get and set.
void MidiPlyrDriver::adjustCounters(int16 step) {
	Common::StackLock lock(_mutex);
	_vocCounter.set(_vocCounter.get() + (uint32)(int32)step);
	_timeCounter.set(_timeCounter.get() + (uint32)(int32)step);
}

// --- The toy keyboard's button latch ---

void MidiPlyrDriver::nibraboardStartReading(uint32 lineMask) {
	Common::StackLock lock(_mutex);
	_lineMask = lineMask;
	_buttons = 0;
	_hostButtons = 0;
	_pollIndex = 0;
	_readingStopped = 0;
}

void MidiPlyrDriver::nibraboardStopReading() {
	Common::StackLock lock(_mutex);
	_readingStopped = 1;
	_pollIndex = 0;
	_buttons = 0;
	_hostButtons = 0;
}

void MidiPlyrDriver::nibraboardSetHostButtons(uint32 contacts) {
	Common::StackLock lock(_mutex);
	_hostButtons = contacts & 0xFFFFFF;
}

uint32 MidiPlyrDriver::nibraboardGetButtons() {
	Common::StackLock lock(_mutex);
	return _buttons;
}

void MidiPlyrDriver::nibraboardStartSleepUse() {
	Common::StackLock lock(_mutex);
	_sleepUseOff = 0;
}

void MidiPlyrDriver::nibraboardStopSleepUse() {
	Common::StackLock lock(_mutex);
	_sleepUseOff = 1;
}

// One scan takes nine ticks, or 90 ms: the first only moves the index, the next eight each sample
// three contacts, highest first, and the last of them also joins the samples.
void MidiPlyrDriver::nibraboardPollTimer() {
	if (_version == 0 || _readingStopped)
		return;
	if (_pollIndex != 0) {
		const uint32 k = _pollIndex;
		const byte g = (byte)(((_hostButtons ^ _lineMask) >> (24 - 3 * k)) & 7);
		// The port's status lines: bit 7 carries the group's bit 2, bits 5 and 4 its bits 1, 0.
		_samples[k - 1] = (byte)(((g & 4) << 5) | ((g & 3) << 4));
	}
	if (_pollIndex < 8) {
		_pollIndex++;
		return;
	}
	_pollIndex = 0;
	uint32 bits = 0;
	// Undoes the packing: a group of 5 was stored as 0x90, which gives back 4 and 1. Applying the
	// mask a second time then restores the contacts as the host set them.
	for (byte s : _samples)
		bits = (bits << 3) | ((s >> 5) & 4) | ((s >> 4) & 3);
	_buttons = (bits ^ _lineMask) & 0xFFFFFF;
}

// --- Inspection ---

MidiPlyrDriver::Track MidiPlyrDriver::track(uint16 slot) {
	Common::StackLock lock(_mutex);
	return slot < kSlots ? _tracks[slot] : Track();
}

bool MidiPlyrDriver::channelAllocated(byte channel) {
	Common::StackLock lock(_mutex);
	return channel < kChannels && _channels[channel].allocated;
}

byte MidiPlyrDriver::noteCount() {
	Common::StackLock lock(_mutex);
	return _noteCount;
}

} // End of namespace Nibra
