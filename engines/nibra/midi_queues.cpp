// The engine's side of the music: two timer queues of key bits (one timed by the MIDI clock,
// one by frames), and two song channels, each a playlist of up to five songs of the music
// file with a key bit raised when a song ends, key bits raised by the song's cue markers, and
// volume, rate and pitch that glide towards their targets. The music switch pauses songs and
// the sound output together.

#include "common/endian.h"

#include "nibra/midi_driver.h"
#include "nibra/nibra.h"

namespace Nibra {

namespace {

const int16 kDefaultVolume = 25600; // 100 % in 1/256 percent
const int16 kDefaultRate = 2000;
const int16 kDefaultPitch = 5000;

} // End of anonymous namespace

// --- Timer queues ---

void NibraEngine::midiFindNext(MidiQueue &queue) {
	// Keeps the earliest entry at hand for midiQueueFireDue, so whoever changes the entries has to
	// call it again. Of equal times the lowest index wins.
	if (queue.count == 0) {
		queue.nextIndex = MidiQueue::kNone;
		queue.nextTime = 0;
		return;
	}
	queue.nextIndex = 0;
	queue.nextTime = queue.entries[0].time;
	for (int i = 1; i < queue.count && i < MidiQueue::kEntries; i++) {
		if (queue.entries[i].time < queue.nextTime) {
			queue.nextIndex = i;
			queue.nextTime = queue.entries[i].time;
		}
	}
}

// A full queue drops the key. The sum is made unsigned so that it wraps without signed overflow; a
// negative delay gives a time before the queue's base time.
void NibraEngine::midiQueueAdd(MidiQueue &queue, uint16 key, int16 delay) {
	if (queue.count >= MidiQueue::kEntries)
		return;
	MidiQueueEntry &e = queue.entries[queue.count++];
	e.key = key;
	e.time = (int32)((uint32)queue.baseTime + (uint32)(int32)delay);
	midiFindNext(queue);
}

// Takes out every entry with the key. The last entry fills the gap, so i stays put to test that
// one too. Callers have to run midiFindNext afterwards.
bool NibraEngine::midiQueueRemove(MidiQueue &queue, uint16 key) {
	bool removed = false;
	uint16 i = 0;
	while (i < queue.count) {
		if (queue.entries[i].key == key) {
			queue.entries[i] = queue.entries[--queue.count];
			queue.entries[queue.count] = MidiQueueEntry();
			removed = true;
		} else {
			i++;
		}
	}
	return removed;
}

void NibraEngine::midiQueueFireDue(MidiQueue &queue, int32 now) {
	// With times 5, 9 and 12 and now at 10, the keys of 5 and 9 are raised in that order and 12
	// stays.
	while (queue.nextIndex != MidiQueue::kNone && queue.nextIndex < queue.count && now >= queue.nextTime) {
		keyBitSet(queue.entries[queue.nextIndex].key);
		queue.count--;
		queue.entries[queue.nextIndex] = queue.entries[queue.count];
		queue.entries[queue.count] = MidiQueueEntry();
		midiFindNext(queue);
	}
}

void NibraEngine::midiAddEvent(uint16 key, int16 delay) {
	midiQueueAdd(_eventQueue, key, delay);
}

void NibraEngine::midiAddTrack(uint16 key, int16 delay) {
	midiQueueAdd(_frameQueue, key, delay);
}

void NibraEngine::midiRemoveTrack(uint16 key) {
	if (midiQueueRemove(_frameQueue, key))
		midiFindNext(_frameQueue);
	midiQueueRemove(_eventQueue, key);
	// Searched even if nothing was removed, which also brings back entries that midiInitInstance
	// had put out of sight.
	midiFindNext(_eventQueue);
}

void NibraEngine::midiTrackTickAndRemove() {
	// The count moves before the check: a key added at frame 7 with delay 3 has time 10 and is
	// raised by the third call from then.
	_frameQueue.baseTime = (int32)((uint32)_frameQueue.baseTime + 1);
	_frameCounter = (uint32)_frameQueue.baseTime;
	midiQueueFireDue(_frameQueue, _frameQueue.baseTime);
}

void NibraEngine::midiClearQueues() {
	_eventQueue = MidiQueue();
	_frameQueue = MidiQueue();
	_midiTime = _lastMidiTime = 0;
	_eventQueue.baseTime = 0;
	_frameQueue.baseTime = 1;
	_frameCounter = 1;
	midiFindNext(_eventQueue);
	midiFindNext(_frameQueue);
}

void NibraEngine::midiInitInstanceAt() {
	midiClearQueues();
	if (_midiDriver)
		_midiDriver->setTimeCounter(0);
}

void NibraEngine::midiInitInstance() {
	if (_engineVersion == 3) {
		// The entries stay: the next search brings them back.
		for (MidiQueue *q : { &_eventQueue, &_frameQueue }) {
			q->nextIndex = MidiQueue::kNone;
			q->nextTime = 0;
		}
		_midiTimeScale = 1024;
		if (_midiDriver) {
			// Counting is switched off first, or a timer tick between the calls could move the
			// sound counter off 0 again.
			_midiDriver->setIncreaseVocCounter(0);
			_midiDriver->setVocCounter(0);
			_midiDriver->setTimeCounter(0);
		}
		return;
	}
	midiClearQueues();
}

void NibraEngine::midiSyncAndScan() {
	// Goes back to the last time noted, in the engine and the driver alike, so that the time
	// passed since then does not count.
	_midiTime = _lastMidiTime;
	if (_midiDriver)
		_midiDriver->setTimeCounter(_midiTime);
	midiFindNext(_eventQueue);
	midiFindNext(_frameQueue);
}

// --- Song channels ---

void NibraEngine::midiInitChannels() {
	for (MidiChannelState &c : _midiChannels) {
		c = MidiChannelState();
		c.volume.current = kDefaultVolume;
		c.rate.current = c.baseRate = kDefaultRate;
		c.pitch.current = kDefaultPitch;
		if (_engineVersion != 3) {
			c.volume.target = kDefaultVolume;
			c.rate.target = kDefaultRate;
			c.pitch.target = kDefaultPitch;
		}
	}
}

void NibraEngine::midiAddTrackEntry(uint16 channel, uint16 songId, uint16 doneKey, byte flags, uint16 markerCount,
                                    const uint16 *markerKeys) {
	if (channel > 1)
		channel = 0;
	MidiChannelState &c = _midiChannels[channel];
	if (c.entryCount >= MidiChannelState::kEntries)
		return;
	MidiTrackEntry &e = c.entries[c.entryCount];
	e = MidiTrackEntry();
	e.songId = songId;
	e.doneKey = doneKey;
	e.flags = flags;
	// The count is kept whole though at most kMarkers keys are stored; midiFireClearMarker checks
	// a cue against both.
	e.markerCount = markerCount;
	if (markerKeys)
		for (uint i = 0; i < MIN<uint>(markerCount, MidiTrackEntry::kMarkers); i++)
			e.markerKeys[i] = markerKeys[i];
	// Only the first song of an empty list starts here; later ones wait for midiFinishChannel.
	if (c.entryCount++ == 0)
		midiStartChannel(channel);
}

void NibraEngine::midiStartChannel(uint16 channel) {
	if (!_midiDriver || channel > 1 || _midiChannels[channel].entryCount == 0)
		return;
	MidiChannelState &c = _midiChannels[channel];
	const byte *song = spriteLoadFromFile(c.entries[0].songId, channel);
	// The entry stays in the list: midiPollChannels then finds no song playing, raises its done
	// key and goes on to the next.
	if (!song) {
		c.loadedLength = 0;
		return;
	}
	// The word at offset 2 of the song is taken as the rate, unless too few bytes were loaded to
	// hold it. baseRate keeps it for midiSetChannelParam, where a rate of 0 returns to it.
	const int16 rate = c.loadedLength < 4 ? kDefaultRate : (int16)READ_LE_UINT16(song + 2);
	c.baseRate = c.rate.current = rate;
	c.rate.steps = 0;
	_midiDriver->musicPlaySong(song, c.loadedLength, channel);
}

// Songs A, B and C become B, C and an empty entry, and B starts. The done key is raised before the
// shift, while entries[0] is still the song that ended; key 0 means none.
void NibraEngine::midiFinishChannel(uint16 channel) {
	if (channel > 1 || _midiChannels[channel].entryCount == 0)
		return;
	MidiChannelState &c = _midiChannels[channel];
	if (_midiDriver)
		_midiDriver->musicStopSong(1, channel);
	c.loadedLength = 0;
	if (c.entries[0].doneKey != 0)
		keyBitSet(c.entries[0].doneKey);
	const uint16 count = MIN<uint16>(c.entryCount, MidiChannelState::kEntries);
	for (int i = 1; i < count; i++)
		c.entries[i - 1] = c.entries[i];
	c.entries[count - 1] = MidiTrackEntry();
	c.entryCount = count - 1;
	if (c.entryCount != 0)
		midiStartChannel(channel);
}

// The done keys of songs that did not get to play are raised too, so a script waiting for one can
// go on.
void NibraEngine::midiStopAndFireKeys(uint16 channel) {
	if (channel > 1)
		return;
	MidiChannelState &c = _midiChannels[channel];
	if (_midiDriver)
		_midiDriver->musicStopSong(1, channel);
	c.loadedLength = 0;
	for (int i = 0; i < MIN<uint16>(c.entryCount, MidiChannelState::kEntries); i++) {
		if (c.entries[i].doneKey != 0)
			keyBitSet(c.entries[i].doneKey);
		c.entries[i] = MidiTrackEntry();
	}
	c.entryCount = 0;
}

void NibraEngine::midiStopAndAdvanceChannel(uint16 channel) {
	if (channel > 1)
		return;
	if (_midiDriver)
		_midiDriver->musicStopSong(1, channel);
	_midiChannels[channel].loadedLength = 0;
	midiFinishChannel(channel);
}

void NibraEngine::midiClearLoadedSong(uint16 channel) {
	if (channel <= 1)
		_midiChannels[channel].loadedLength = 0;
}

// With steps 0 the value goes to the driver here; otherwise only the target is set, and
// midiPollChannels moves towards it. Volume comes in percent and is kept in 1/256: 80 becomes
// 20480.
void NibraEngine::midiSetChannelParam(uint16 channel, byte type, uint16 value, uint16 steps) {
	if (channel > 1)
		return;
	MidiChannelState &c = _midiChannels[channel];
	MidiGlide *g = nullptr;
	switch (type) {
	case 2:
		g = &c.rate;
		g->target = value == 0 ? c.baseRate : (int16)value;
		break;
	case 3:
		g = &c.pitch;
		g->target = (int16)value;
		break;
	case 4:
		g = &c.volume;
		g->target = (int16)(uint16)(value * 256);
		break;
	default:
		return;
	}
	g->steps = (int16)steps;
	if (steps != 0 || !_midiDriver)
		return;
	g->current = g->target;
	if (type == 2)
		_midiDriver->musicSetRate((uint16)g->current, (byte)channel);
	else if (type == 3)
		_midiDriver->musicSetPitch((uint16)g->current, (byte)channel);
	else
		_midiDriver->musicSetVolume((int16)(g->current >> 8), channel);
}

// Moves along a straight line and counts the steps down. From 100 to 200 in 10 steps with 4
// elapsed, 6 steps are left and the result is (100 * 6 + 4 * 200) / 10 = 140; 6 more give 200.
// With steps at 0 the target is not looked at.
int16 NibraEngine::midiApproachTarget(int16 current, int16 target, int16 &steps, int16 elapsed) {
	if (steps == 0)
		return current;
	if (steps < elapsed) {
		steps = 0;
		return target;
	}
	steps = (int16)(steps - elapsed);
	const int32 divisor = (int32)elapsed + steps;
	if (divisor == 0)
		return target;
	return (int16)(((int32)current * steps + (int32)elapsed * target) / divisor);
}

void NibraEngine::midiFireClearMarker(uint16 channel, int16 marker) {
	if (channel > 1)
		return;
	const MidiTrackEntry &e = _midiChannels[channel].entries[0];
	// Cues count from 1, so cue 3 raises markerKeys[2].
	if (marker >= 1 && marker <= (int32)e.markerCount && marker <= MidiTrackEntry::kMarkers)
		keyBitSet(e.markerKeys[marker - 1]);
}

void NibraEngine::midiPollSceneEntries() {
	for (uint16 slot = 0; slot < kMusicChannels; slot++) {
		if (_channelDoneKey[slot] == 0)
			continue;
		// Without a driver no song plays: its end is signalled at once.
		if (_midiDriver && _midiDriver->musicIsSongPlaying(slot))
			continue;
		keyBitSet(_channelDoneKey[slot]);
		_channelDoneKey[slot] = 0;
	}
}

void NibraEngine::midiPollChannels(uint16 elapsed) {
	if (_slotsActive) {
		midiPollSceneEntries();
		return;
	}
	const int16 e = (int16)elapsed;
	for (uint16 channel = 0; channel < 2; channel++) {
		MidiChannelState &c = _midiChannels[channel];
		if (c.entryCount == 0)
			continue;
		if (_midiDriver) {
			// Taken before midiFinishChannel can shift the list, while entries[0] is still the
			// song that set the cue.
			const uint16 marker = _midiDriver->musicGetClearMarker(channel);
			if (marker != 0)
				midiFireClearMarker(channel, (int16)marker);
		}
		// Without a driver the songs end at once, so that no script waits for them forever.
		if (!_midiDriver || !_midiDriver->musicIsSongPlaying(channel))
			midiFinishChannel(channel);
		const int16 volume = midiApproachTarget(c.volume.current, c.volume.target, c.volume.steps, e);
		// Only a change of whole percent is sent: going from 25600 to 25400 sends 99. The fraction
		// stays in current, so a slow glide still gets on.
		if (((volume ^ c.volume.current) & 0x7F00) != 0 && _midiDriver)
			_midiDriver->musicSetVolume((int16)(volume >> 8), channel);
		c.volume.current = volume;
		const int16 pitch = midiApproachTarget(c.pitch.current, c.pitch.target, c.pitch.steps, e);
		if (pitch != c.pitch.current && _midiDriver)
			_midiDriver->musicSetPitch((uint16)pitch, (byte)channel);
		c.pitch.current = pitch;
		const int16 rate = midiApproachTarget(c.rate.current, c.rate.target, c.rate.steps, e);
		if (rate != c.rate.current && _midiDriver)
			_midiDriver->musicSetRate((uint16)rate, (byte)channel);
		c.rate.current = rate;
	}
}

void NibraEngine::midiResumeAll() {
	if (!_midiDriver)
		return;
	for (uint16 channel = 0; channel < 2; channel++)
		if (_midiChannels[channel].entryCount != 0)
			_midiDriver->musicContinueSong(channel);
}

void NibraEngine::midiRestartChannels() {
	_midiChannels[0].loadedLength = _midiChannels[1].loadedLength = 0;
	// The driver holds pointers into the loaded songs, so it is stopped before they are loaded
	// again.
	if (_midiDriver)
		_midiDriver->musicStopAll(1);
	if (_slotsActive) {
		for (int slot = 0; slot < MIN<uint16>(_songSlotCount, kSongSlotsRecorded); slot++)
			if (_slotSong[slot] != 0xFFFF)
				sceneEntryLoad((uint16)_slotSong[slot], slot);
		return;
	}
	for (uint16 channel = 0; channel < 2; channel++)
		if (_midiChannels[channel].entryCount != 0)
			midiStartChannel(channel);
}

// A non-zero flag pauses, zero resumes. Songs are stopped with full 0, which keeps their position
// and channels for midiResumeAll.
void NibraEngine::musicSetEnabled(byte flag) {
	_musicPaused = flag != 0;
	// A held animation with its sound keeps the sound output paused.
	if (_musicPaused || !(_animFileLoaded && animFrameIsReady()))
		soundPauseOrResume(_musicPaused);
	if (!_midiDriver)
		return;
	if (_musicPaused)
		_midiDriver->musicStopAll(0);
	else
		midiResumeAll();
}

// No line here stops the driver or empties the song lists; what is cleared is the data of the
// scripts and the scene.
void NibraEngine::midiShutdown() {
	if (_engineVersion == 2 && !_gulvernMode && _animFileLoaded)
		animFileShutdown();
	_scriptVariables.clear();
	_sceneBlock.clear();
	_layout[0] = 0;
	for (uint32 &o : _tableOffsets)
		o = 0;
}

} // End of namespace Nibra
