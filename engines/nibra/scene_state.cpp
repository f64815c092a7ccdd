// The scene block: the running state of a scene packed into one byte array with a fixed layout
// per title (timer queues, sound queue and sound state, animation record, return-address
// pool, string and scene tables, actors, key bits), and the five environment slots in
// emulated extended memory that scripts save it into and start it from again.

#include "common/endian.h"
#include "common/textconsole.h"

#include "nibra/nibra.h"

namespace Nibra {

namespace {

// The newest runtime's sound queue section.
const uint32 kQueueWaveSettings = 0;
const uint32 kQueueMixerVolume = 6;
const uint32 kQueueEntries = 7;
// Three words, twelve key words and one flag byte: 6 + 24 + 1 = 31. Sixteen entries from byte 7
// end at 7 + 16 * 31 = 503, where the read index starts.
const uint32 kQueueEntrySize = 31;
const uint32 kQueueReadIndex = 503;
const uint32 kQueueWriteIndex = 505;
const uint16 kQueueEntriesNewest = 16;
const uint16 kQueueKeysNewest = 12;
// The gulvern title's: four entries of 26 bytes, then the two indices.
const uint32 kGulvernEntrySize = 26;
// An entry is three words and ten key words, 6 + 20 = 26 bytes, so four of them end at 104. There
// is no flag byte here and no wave settings in front.
const uint32 kGulvernReadIndex = 104;
const uint32 kGulvernWriteIndex = 106;
const uint16 kQueueEntriesGulvern = 4;
const uint16 kQueueKeysGulvern = 10;
const uint32 kKeptKeyBitBytes = 15; // key bits 0 to 119: the live keyboard's
// The timer queues' section: the frame queue's entries, the MIDI clock queue's, the two
// present times and the two counts.
const uint32 kQueuesFrameEntries = 0;
// Each queue has 192 bytes, room for 32 entries of 6; a larger MidiQueue::kEntries would run the
// frame queue's entries into these.
const uint32 kQueuesEventEntries = 192;
const uint32 kQueuesLastTime = 384;
const uint32 kQueuesFrameCounter = 388;
const uint32 kQueuesEventCount = 392;
const uint32 kQueuesFrameCount = 394;
const uint32 kQueuesSize = 396;
const uint32 kQueueEntryBytes = 6;
// The MIDI state: the song slots, in the block titles the music channels' volumes and end
// keys, then the two song channels' records.
const uint32 kMidiStateChannelsOld = 37;
// The slot records end at 5 + 16 * 2 = 37; six volumes and six end keys, a word each, add 24 and
// move the channel records to 61.
const uint32 kMidiStateChannelsBlock = 61;
// Five queued songs of 27 bytes fill 135, then thirteen words follow: 135 + 26 = 161. These sizes
// depend on one another, so a change to one moves the rest.
const uint32 kChannelRecordSize = 161;
const uint32 kTrackEntrySize = 27;
const uint32 kChannelGlides = 135;
const int16 kPackedVolumeDefault = 25600;
const int16 kPackedPitchDefault = 5000;

} // End of anonymous namespace

// Tells whether a section lies wholly inside the block. Comparing the length with what remains
// after the offset avoids a sum that could wrap: in a block of 1000 bytes, offset 990 with length
// 20 fails because 20 exceeds 10.
bool NibraEngine::sceneBlockSection(uint32 offset, uint32 length) const {
	return offset <= _sceneBlock.size() && length <= _sceneBlock.size() - offset;
}

// Writes without a bounds check of its own: the caller must have made sure of 507 bytes for
// version 3, or 108 for the other layout. The offsets must match those in soundQueueUnpack.
void NibraEngine::soundQueuePack(byte *q) {
	if (_engineVersion == 3) {
		q[kQueueWaveSettings] = _waveBalancePercent;
		q[kQueueWaveSettings + 1] = _mediaModeOn;
		q[kQueueWaveSettings + 2] = _waveLeftPercent;
		q[kQueueWaveSettings + 3] = _waveRightPercent;
		q[kQueueMixerVolume] = _mixerVolumePercent;
		for (uint16 i = 0; i < kQueueEntriesNewest; i++) {
			const VocQueueEntry &e = _soundQueue[i];
			byte *p = q + kQueueEntries + kQueueEntrySize * i;
			WRITE_LE_UINT16(p, e.sound);
			WRITE_LE_UINT16(p + 2, e.count);
			WRITE_LE_UINT16(p + 4, e.state);
			for (uint k = 0; k < kQueueKeysNewest; k++)
				WRITE_LE_UINT16(p + 6 + 2 * k, e.keys[k]);
			// The flag follows the twelve keys, at 6 + 24 = 30.
			p[30] = e.exclusive ? 1 : 0;
		}
		WRITE_LE_UINT16(q + kQueueReadIndex, _soundQueueHead);
		WRITE_LE_UINT16(q + kQueueWriteIndex, _soundQueueTail);
		return;
	}
	for (uint16 i = 0; i < kQueueEntriesGulvern; i++) {
		const VocQueueEntry &e = _soundQueue[i];
		byte *p = q + kGulvernEntrySize * i;
		WRITE_LE_UINT16(p, e.sound);
		WRITE_LE_UINT16(p + 2, e.count);
		WRITE_LE_UINT16(p + 4, e.state);
		for (uint k = 0; k < kQueueKeysGulvern; k++)
			WRITE_LE_UINT16(p + 6 + 2 * k, e.keys[k]);
	}
	WRITE_LE_UINT16(q + kGulvernReadIndex, _soundQueueHead);
	WRITE_LE_UINT16(q + kGulvernWriteIndex, _soundQueueTail);
}

// Reads back what soundQueuePack wrote and forces counts and indices into range, since they come
// from stored bytes and later serve to walk arrays.
void NibraEngine::soundQueueUnpack(const byte *q) {
	if (_engineVersion == 3) {
		_waveBalancePercent = q[kQueueWaveSettings];
		_mediaModeOn = q[kQueueWaveSettings + 1];
		_waveLeftPercent = q[kQueueWaveSettings + 2];
		_waveRightPercent = q[kQueueWaveSettings + 3];
		_mixerVolumePercent = q[kQueueMixerVolume];
		for (uint16 i = 0; i < kQueueEntriesNewest; i++) {
			VocQueueEntry &e = _soundQueue[i];
			const byte *p = q + kQueueEntries + kQueueEntrySize * i;
			e.sound = READ_LE_UINT16(p);
			// A stored count above twelve is cut to twelve, so it cannot point past the keys that
			// an entry's record holds.
			e.count = MIN<uint16>(READ_LE_UINT16(p + 2), kQueueKeysNewest);
			e.state = READ_LE_UINT16(p + 4);
			for (uint k = 0; k < kQueueKeysNewest; k++)
				e.keys[k] = READ_LE_UINT16(p + 6 + 2 * k);
			e.exclusive = p[30] != 0;
		}
		// The mask keeps both indices within the sixteen entries; a stored 17 becomes 1.
		_soundQueueHead = READ_LE_UINT16(q + kQueueReadIndex) & 15;
		_soundQueueTail = READ_LE_UINT16(q + kQueueWriteIndex) & 15;
		return;
	}
	for (uint16 i = 0; i < kQueueEntriesGulvern; i++) {
		VocQueueEntry &e = _soundQueue[i];
		const byte *p = q + kGulvernEntrySize * i;
		e.sound = READ_LE_UINT16(p);
		e.count = MIN<uint16>(READ_LE_UINT16(p + 2), kQueueKeysGulvern);
		e.state = READ_LE_UINT16(p + 4);
		for (uint k = 0; k < kQueueKeysGulvern; k++)
			e.keys[k] = READ_LE_UINT16(p + 6 + 2 * k);
	}
	// Four entries here, so only the two low bits count; a stored 5 becomes 1.
	_soundQueueHead = READ_LE_UINT16(q + kGulvernReadIndex) & 3;
	_soundQueueTail = READ_LE_UINT16(q + kGulvernWriteIndex) & 3;
}

// Packing and unpacking both ask this, and the answer depends on the animation file loaded at that
// moment: without one the section is neither written nor read.
bool NibraEngine::sceneBlockHasAnimation() const {
	return (_engineVersion == 3 || _gulvernMode) && _hasAnimationFile && _animFileLoaded &&
	       sceneBlockSection(_layout[8], animRecordSize());
}

// Entries of both queues are stored as a key word and a 32-bit time, 6 bytes each. The queues'
// base times are not stored, because midiQueuesUnpack derives them from the two present times.
void NibraEngine::midiQueuesPack(byte *q) const {
	for (uint i = 0; i < MidiQueue::kEntries; i++) {
		byte *f = q + kQueuesFrameEntries + kQueueEntryBytes * i;
		WRITE_LE_UINT16(f, _frameQueue.entries[i].key);
		WRITE_LE_UINT32(f + 2, (uint32)_frameQueue.entries[i].time);
		byte *m = q + kQueuesEventEntries + kQueueEntryBytes * i;
		WRITE_LE_UINT16(m, _eventQueue.entries[i].key);
		WRITE_LE_UINT32(m + 2, (uint32)_eventQueue.entries[i].time);
	}
	WRITE_LE_UINT32(q + kQueuesLastTime, _lastMidiTime);
	WRITE_LE_UINT32(q + kQueuesFrameCounter, _frameCounter);
	WRITE_LE_UINT16(q + kQueuesEventCount, _eventQueue.count);
	WRITE_LE_UINT16(q + kQueuesFrameCount, _frameQueue.count);
}

void NibraEngine::midiQueuesUnpack(const byte *q) {
	for (uint i = 0; i < MidiQueue::kEntries; i++) {
		const byte *f = q + kQueuesFrameEntries + kQueueEntryBytes * i;
		_frameQueue.entries[i].key = READ_LE_UINT16(f);
		_frameQueue.entries[i].time = (int32)READ_LE_UINT32(f + 2);
		const byte *m = q + kQueuesEventEntries + kQueueEntryBytes * i;
		_eventQueue.entries[i].key = READ_LE_UINT16(m);
		_eventQueue.entries[i].time = (int32)READ_LE_UINT32(m + 2);
	}
	_lastMidiTime = READ_LE_UINT32(q + kQueuesLastTime);
	_frameCounter = READ_LE_UINT32(q + kQueuesFrameCounter);
	// The clamp keeps a stored count from reaching beyond the entries array.
	_eventQueue.count = MIN<uint16>(READ_LE_UINT16(q + kQueuesEventCount), MidiQueue::kEntries);
	_frameQueue.count = MIN<uint16>(READ_LE_UINT16(q + kQueuesFrameCount), MidiQueue::kEntries);
	// Each queue counts from its own clock: the event queue from the last MIDI time, the frame
	// queue from the frame counter. Both are set before the scans below, which are run on fully
	// restored queues.
	_eventQueue.baseTime = (int32)_lastMidiTime;
	_frameQueue.baseTime = (int32)_frameCounter;
	midiFindNext(_eventQueue);
	midiFindNext(_frameQueue);
}

// A song channel's record: its queued songs (only as many as it holds), then its song count
// and the volume, rate and pitch glides, each current, target, steps and default.
void NibraEngine::midiChannelPack(byte *c, const MidiChannelState &channel) const {
	// Records beyond the count are not written, so the block keeps old bytes there;
	// midiChannelUnpack ignores them by going by the count.
	const uint16 count = MIN<uint16>(channel.entryCount, MidiChannelState::kEntries);
	for (int i = 0; i < count; i++) {
		const MidiTrackEntry &e = channel.entries[i];
		byte *p = c + kTrackEntrySize * i;
		WRITE_LE_UINT16(p, e.songId);
		WRITE_LE_UINT16(p + 2, e.doneKey);
		p[4] = e.flags;
		WRITE_LE_UINT16(p + 5, e.markerCount);
		for (uint k = 0; k < MidiTrackEntry::kMarkers; k++)
			WRITE_LE_UINT16(p + 7 + 2 * k, e.markerKeys[k]);
	}
	// One count and three groups of four words. The rate's default is the channel's own base rate,
	// while the volume and pitch defaults are constants that unpacking does not read back.
	const int16 words[13] = { (int16)count,
	                          channel.volume.current, channel.volume.target, channel.volume.steps, kPackedVolumeDefault,
	                          channel.rate.current, channel.rate.target, channel.rate.steps, channel.baseRate,
	                          channel.pitch.current, channel.pitch.target, channel.pitch.steps, kPackedPitchDefault };
	for (uint i = 0; i < 13; i++)
		WRITE_LE_UINT16(c + kChannelGlides + 2 * i, (uint16)words[i]);
}

void NibraEngine::midiChannelUnpack(const byte *c, MidiChannelState &channel) {
	const byte *g = c + kChannelGlides;
	channel.entryCount = MIN<uint16>(READ_LE_UINT16(g), MidiChannelState::kEntries);
	// Every entry is reset, also those past the count, so no song queued before the restore is
	// left behind in the channel.
	for (int i = 0; i < MidiChannelState::kEntries; i++) {
		MidiTrackEntry &e = channel.entries[i];
		e = MidiTrackEntry();
		if (i >= channel.entryCount)
			continue;
		const byte *p = c + kTrackEntrySize * i;
		e.songId = READ_LE_UINT16(p);
		e.doneKey = READ_LE_UINT16(p + 2);
		e.flags = p[4];
		e.markerCount = READ_LE_UINT16(p + 5);
		for (uint k = 0; k < MidiTrackEntry::kMarkers; k++)
			e.markerKeys[k] = READ_LE_UINT16(p + 7 + 2 * k);
	}
	MidiGlide *glides[3] = { &channel.volume, &channel.rate, &channel.pitch };
	for (uint i = 0; i < 3; i++) {
		// Groups start 8 bytes apart after the count word: volume at 2, rate at 10, pitch at 18.
		// The fourth word of each, the default, is skipped in this loop.
		const byte *w = g + 2 + 8 * i;
		glides[i]->current = (int16)READ_LE_UINT16(w);
		glides[i]->target = (int16)READ_LE_UINT16(w + 2);
		glides[i]->steps = (int16)READ_LE_UINT16(w + 4);
	}
	// The rate's default is the rate of the channel's song; the volume's and the pitch's
	// are fixed.
	channel.baseRate = (int16)READ_LE_UINT16(g + 2 + 8 + 6);
}

// The song slots' part of the MIDI state: whether the slots are in use, their count and size,
// the song of each of the first sixteen, and in the block titles the music channels' volumes
// and end keys.
void NibraEngine::songSlotsPack() {
	const bool blockTitle = _engineVersion == 3 || _gulvernMode;
	const uint32 channels = blockTitle ? kMidiStateChannelsBlock : kMidiStateChannelsOld;
	// The whole section must fit, 61 + 322 = 383 bytes in the block titles or 37 + 322 = 359 in
	// the others; otherwise none of it is packed.
	if (!sceneBlockSection(_layout[2], channels + 2 * kChannelRecordSize))
		return;
	byte *m = _sceneBlock.data() + _layout[2];
	m[0] = _slotsActive;
	WRITE_LE_UINT16(m + 1, _songSlotCount);
	WRITE_LE_UINT16(m + 3, _songSlotSize);
	// The song numbers are held in 32 bits but stored in 16; the mark for an empty slot, 0xFFFF,
	// comes through unchanged.
	for (uint i = 0; i < kSongSlotsRecorded; i++)
		WRITE_LE_UINT16(m + 5 + 2 * i, _slotSong[i] & 0xFFFF);
	if (blockTitle) {
		for (uint i = 0; i < kMusicChannels; i++) {
			WRITE_LE_UINT16(m + 37 + 2 * i, _channelVolume[i]);
			WRITE_LE_UINT16(m + 49 + 2 * i, _channelDoneKey[i]);
		}
	}
	for (uint k = 0; k < 2; k++)
		midiChannelPack(m + channels + kChannelRecordSize * k, _midiChannels[k]);
}

// Restores the records only, by the same layout as songSlotsPack. The song data in the song buffer
// is not part of the block and is not touched here.
void NibraEngine::songSlotsUnpack() {
	const bool blockTitle = _engineVersion == 3 || _gulvernMode;
	const uint32 channels = blockTitle ? kMidiStateChannelsBlock : kMidiStateChannelsOld;
	if (!sceneBlockSection(_layout[2], channels + 2 * kChannelRecordSize))
		return;
	const byte *m = _sceneBlock.data() + _layout[2];
	_slotsActive = m[0] != 0;
	_songSlotCount = READ_LE_UINT16(m + 1);
	_songSlotSize = READ_LE_UINT16(m + 3);
	for (uint i = 0; i < kSongSlotsRecorded; i++)
		_slotSong[i] = READ_LE_UINT16(m + 5 + 2 * i);
	if (blockTitle) {
		for (uint i = 0; i < kMusicChannels; i++) {
			_channelVolume[i] = READ_LE_UINT16(m + 37 + 2 * i);
			_channelDoneKey[i] = READ_LE_UINT16(m + 49 + 2 * i);
		}
	}
	for (uint k = 0; k < 2; k++)
		midiChannelUnpack(m + channels + kChannelRecordSize * k, _midiChannels[k]);
}

// Brings the block up to date with the live members. A section that does not fit is passed over
// silently, except the actors', where a misfit stops the engine.
void NibraEngine::sceneBlockPackRuntimeState() {
	if (_sceneBlock.empty())
		return;
	byte *b = _sceneBlock.data();
	const bool blockTitle = _engineVersion == 3 || _gulvernMode;
	if (sceneBlockSection(_layout[0], kQueuesSize))
		midiQueuesPack(b + _layout[0]);
	// The lengths are the end of the write index in each layout: 505 + 2 = 507 and 106 + 2 = 108.
	if (blockTitle && sceneBlockSection(_layout[1], _engineVersion == 3 ? 507 : 108)) {
		soundQueuePack(b + _layout[1]);
		if (_engineVersion != 3)
			soundPackState();
	}
	songSlotsPack();
	// Cells are checked one at a time, so a pool that runs past the block's end is still saved up
	// to its last whole cell; the string and scene tables below are saved whole or not at all.
	for (uint i = 0; i < kPcPoolCells; i++)
		if (sceneBlockSection(_layout[3] + 4 * i, 4))
			WRITE_LE_UINT32(b + _layout[3] + 4 * i, _pcPool[i]);
	if (sceneBlockSection(_layout[4], 2 * _stringTable.size()))
		for (uint i = 0; i < _stringTable.size(); i++)
			WRITE_LE_UINT16(b + _layout[4] + 2 * i, _stringTable[i]);
	if (sceneBlockSection(_layout[5], 2 * _handleTable.size()))
		for (uint i = 0; i < _handleTable.size(); i++)
			WRITE_LE_UINT16(b + _layout[5] + 2 * i, _handleTable[i]);
	const uint32 actorSize = actorPackedSize(_engineVersion);
	for (uint i = 0; i < _actors.size(); i++) {
		if (!sceneBlockSection(_layout[6] + actorSize * i, actorSize) ||
		    !actorPack(_actors[i], _engineVersion, b + _layout[6] + actorSize * i))
			error("Invalid serialized Actor size for engine version %u", (uint)_engineVersion);
	}
	// A block without room for all key bits keeps its old ones; there is no partial copy.
	if (!_keyBits.empty() && sceneBlockSection(_layout[7], _keyBits.size()))
		memcpy(b + _layout[7], _keyBits.data(), _keyBits.size());
	if (sceneBlockHasAnimation())
		animFilePackState(b + _layout[8]);
	if (_engineVersion == 3)
		soundPackState();
}

// The reverse of sceneBlockPackRuntimeState, with the same section checks. Table sizes and the
// number of actors come from the live arrays, not from the block, so these must already have the
// sizes they had when it was packed.
void NibraEngine::sceneBlockUnpackRuntimeState() {
	if (_sceneBlock.empty())
		return;
	const byte *b = _sceneBlock.data();
	const bool blockTitle = _engineVersion == 3 || _gulvernMode;
	if (sceneBlockSection(_layout[0], kQueuesSize))
		midiQueuesUnpack(b + _layout[0]);
	if (blockTitle && sceneBlockSection(_layout[1], _engineVersion == 3 ? 507 : 108))
		soundQueueUnpack(b + _layout[1]);
	if (sceneBlockHasAnimation())
		animFileUnpackState(b + _layout[8]);
	// Runs after the sound queue and the animation record have been restored, for both kinds of
	// block title.
	if (blockTitle)
		soundUnpackState();
	songSlotsUnpack();
	// The cells are set directly and not through pcPoolWrite, which would only copy the same
	// values back into the block.
	for (uint i = 0; i < kPcPoolCells; i++)
		if (sceneBlockSection(_layout[3] + 4 * i, 4))
			_pcPool[i] = READ_LE_UINT32(b + _layout[3] + 4 * i);
	if (sceneBlockSection(_layout[4], 2 * _stringTable.size()))
		for (uint i = 0; i < _stringTable.size(); i++)
			_stringTable[i] = READ_LE_UINT16(b + _layout[4] + 2 * i);
	if (sceneBlockSection(_layout[5], 2 * _handleTable.size()))
		for (uint i = 0; i < _handleTable.size(); i++)
			_handleTable[i] = READ_LE_UINT16(b + _layout[5] + 2 * i);
	const uint32 actorSize = actorPackedSize(_engineVersion);
	for (uint i = 0; i < _actors.size(); i++) {
		if (!sceneBlockSection(_layout[6] + actorSize * i, actorSize) ||
		    !actorUnpack(_actors[i], _engineVersion, b + _layout[6] + actorSize * i, actorSize))
			error("Invalid serialized Actor size for engine version %u", (uint)_engineVersion);
	}
	if (!_keyBits.empty() && sceneBlockSection(_layout[7], _keyBits.size()))
		memcpy(_keyBits.data(), b + _layout[7], _keyBits.size());
}

// The slots are named by the scripts' instructions: a slot the environment block does not
// hold ends the game naming the object file.
void NibraEngine::environmentPackToXms(uint16 slot) {
	// Slots count from 1, and slot 3 starts at twice the block size. Slot 0 has to be refused
	// first, as slot - 1 would turn into a huge offset.
	if (slot == 0 || _sceneBlock.empty())
		scriptError("Invalid environment XMS destination %u", (uint)slot);
	// Packing comes before the copy, or the slot would receive the state of an earlier moment.
	sceneBlockPackRuntimeState();
	if (_environmentHandle == 0 ||
	    !xmsCopyIn(_environmentHandle, (uint32)(slot - 1) * _sceneBlockSize, _sceneBlock.data(), _sceneBlockSize))
		scriptError("Environment XMS destination %u is outside the allocated block", (uint)slot);
}

// Returns only on success, since each failure ends in scriptError, which stops the engine. The
// live members change only after the whole block has been copied in.
bool NibraEngine::environmentUnpackFromXms(uint16 slot) {
	if (slot == 0 || _sceneBlock.empty())
		scriptError("Invalid environment XMS source %u", (uint)slot);
	XmsMove m;
	m.length = _sceneBlockSize;
	m.sourceHandle = _environmentHandle;
	m.sourceOffset = (uint32)(slot - 1) * _sceneBlockSize;
	m.destBuffer = _sceneBlock.data();
	if (_environmentHandle == 0 || xmsTransfer(m) != 0)
		scriptError("Environment XMS source %u is outside the allocated block", (uint)slot);
	sceneBlockUnpackRuntimeState();
	return true;
}

// Replaces the running scene with the one saved in the slot, but carries the first 120 key bits
// over from the present, so that keys held down now are not replaced by those held when the slot
// was saved.
void NibraEngine::sceneStartWithMusic(uint16 slot) {
	byte kept[kKeptKeyBitBytes] = {};
	// A shorter key bit array limits the copy, here and when the bits are put back.
	const uint32 keep = MIN<uint32>(kKeptKeyBitBytes, _keyBits.size());
	if (keep)
		memcpy(kept, _keyBits.data(), keep);
	// The music stops before the restore, while the song records still describe what is playing.
	if (!_musicPaused && _midiDriver)
		_midiDriver->musicStopAll(1);
	environmentUnpackFromXms(slot);
	_environmentStarts++;
	midiSyncAndScan();
	if (!_musicPaused)
		midiRestartChannels();
	// Actor 0 supplies the palette: the low word of its x is the palette number and the low byte
	// of its y the brightness, so a y of 0x0105 gives 5. A zero byte leaves the palette as loaded.
	if (Actor *root = actorGetPtr(0)) {
		paletteLoadWithFade((uint16)(root->x & 0xFFFF), 0);
		const byte rotation = (byte)(root->y & 0xFF);
		if (rotation != 0)
			paletteApplyBrightness(rotation);
	}
	// Must follow the unpacking, which overwrites all key bits. Until this point the calls above
	// see the saved bits.
	if (keep)
		memcpy(_keyBits.data(), kept, keep);
	if (_engineVersion == 3)
		restoreWaveStateAfterSceneStart();
}

// Handles the requested saves first and then the pending scene start, so a start can use a slot
// written in the same call.
void NibraEngine::environmentRequestsAfterFrame() {
	// Joins the new requests with those an earlier call had to put off.
	const uint16 mask = (uint16)(_environmentSaveMask | _environmentSaveDeferred);
	if (mask != 0) {
		if (_playQueuedSoundsFirst)
			vocQueuePlayAll();
		// Only version 3 waits for an animation frame under way.
		const bool animationBusy = _engineVersion == 3 && _animActive && !animFrameIsReady();
		// The gulvern title does not wait for its sounds, and with _musicPaused at 1 the queue is
		// not waited for either.
		const bool soundsDone = _gulvernMode || vocQueueIsIdle() || _musicPaused == 1;
		if (!animationBusy && soundsDone) {
			_environmentSaveDeferred = 0;
			if (_engineVersion == 3)
				_animStartedInScene = 0;
			// A mask of 0x000A gives 5 at h = 1 and saves slot 1, gives 2 at h = 2 and saves
			// nothing, gives 1 at h = 3 and saves slot 3, then reaches 0 and stops. Bit 0 is
			// shifted out untested. With bit 15 set the value is negative and does not reach 0, so
			// the loop's limit ends it after slot 15.
			int16 bits = (int16)mask;
			// Bit h of the 16-bit mask saves slot h.
			for (uint16 h = 1; h < 16; h++) {
				bits = (int16)(bits >> 1);
				if (bits == 0)
					break;
				if (bits & 1)
					environmentPackToXms(h);
			}
		} else {
			// The save waits until the sounds have played: a later start must find it.
			_environmentSaveDeferred = mask;
		}
	}
	// Bit 66 is raised at the end of a call that starts a scene and drops here on the next one.
	keyBitClear(66);
	if (_pendingScene == 0) {
		if (_engineVersion != 3)
			actorSetAllVisible();
		return;
	}
	// Asked before the start, because restoring the block can replace the animation state; the
	// check after the start needs the answer for the old scene.
	const bool ready = animFrameIsReady();
	if (_engineVersion == 3 && _animStartedInScene)
		animFrameShutdown(true);
	sceneStartWithMusic(_pendingScene);
	if (_engineVersion == 3 && !ready) {
		animFrameShutdown(true);
		actorClearFirstAnimFrameSelector();
	}
	if (_musicPaused != 1)
		vocQueuePlayAll();
	// Has to come after the start: bit 66 is among the key bits carried across it, and was cleared
	// above.
	keyBitSet(66);
	// Frame 0 means there is no transition to run.
	const uint16 frame = actorGetFrame();
	if (frame != 0)
		backgroundTransitionFrames(frame, _previousFrame);
}

} // End of namespace Nibra
