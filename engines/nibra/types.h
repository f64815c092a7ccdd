#ifndef NIBRA_TYPES_H
#define NIBRA_TYPES_H

// The records that several parts of the engine share. Every field has one name here; the rest
// of the engine uses these names only.

#include <string.h>

#include "common/array.h"
#include "common/path.h"
#include "common/ptr.h"
#include "common/types.h"
#include "common/util.h"
#include "common/stream.h"

namespace Nibra {

// A screen rectangle: left and top inclusive, right and bottom exclusive, and a word that holds
// its area where the list that keeps it needs one.
struct NibraRect {
	int16 left = 0;
	int16 top = 0;
	int16 right = 0;
	int16 bottom = 0;
	uint32 area = 0;

	// The sides are compared one by one, not as one wider word: a rectangle just written a
	// side at a time is then read back the way it was written (a wider read of narrow writes
	// waits for them to reach the cache).
	bool equals(const NibraRect &other) const {
		const int32 sides = (left ^ other.left) | (top ^ other.top) | (right ^ other.right) | (bottom ^ other.bottom);
		return sides == 0 && area == other.area;
	}
};

// The columns of each screen row that may have changed since some moment: per row one span,
// from the leftmost to past the rightmost column marked. Marks are clipped to the screen.
struct RowSpans {
	Common::Array<int16> left, right; // right <= left: nothing marked in the row
	int16 width = 0, height = 0;
	int16 top = 0, bottom = 0; // every marked row lies in [top, bottom)

	void reset(int16 w, int16 h);
	void clear();
	void markAll() { mark(0, 0, width, height); }
	void mark(int32 l, int32 t, int32 r, int32 b);
	// Marks columns [l, r) of row y, all on the screen and l < r.
	void markRow(int32 y, int32 l, int32 r) {
		if (l < left[y])
			left[y] = (int16)l;
		if (r > right[y])
			right[y] = (int16)r;
		if (top >= bottom) {
			top = (int16)y;
			bottom = (int16)(y + 1);
		} else if (y < top) {
			top = (int16)y;
		} else if (y >= bottom) {
			bottom = (int16)(y + 1);
		}
	}
	void clearRow(int32 y) {
		left[y] = width;
		right[y] = 0;
	}
	bool rowMarked(int32 y) const { return left[y] < right[y]; }
	// Whether any of rows y to y + 3 is marked. Every span's ends lie in [0, width], below
	// 0x8000, so a row's left with its top bit set, less its right, keeps that bit exactly when
	// the row is not marked, and no row's difference borrows from the next one's.
	bool anyMarkedIn4(int32 y) const {
		uint64 l, r;
		memcpy(&l, left.data() + y, sizeof(l));
		memcpy(&r, right.data() + y, sizeof(r));
		const uint64 tops = 0x8000800080008000ULL;
		return (((l | tops) - r) & tops) != tops;
	}
	bool empty() const { return top >= bottom; }
};

// What a row of the work frame is known to hold between two columns: the animation picture's
// bytes from an offset, as that picture was numbered (0: nothing known), except in the columns
// written since, [staleLeft, staleRight) (none when staleLeft >= staleRight), which lie between
// the two.
struct RowPicture {
	uint32 serial = 0;
	uint32 source = 0;
	int16 left = 0, right = 0;
	int16 staleLeft = 0, staleRight = 0;

	// Columns [l, r) of the row were written.
	void written(int32 l, int32 r) {
		l = MAX<int32>(l, left);
		r = MIN<int32>(r, right);
		if (l >= r)
			return;
		if (staleLeft >= staleRight) {
			staleLeft = (int16)l;
			staleRight = (int16)r;
			return;
		}
		if (l < staleLeft)
			staleLeft = (int16)l;
		if (r > staleRight)
			staleRight = (int16)r;
	}
	bool stale() const { return staleLeft < staleRight; }
};

// One block of the emulated extended memory; handle n is entry n (1 to 11), entry 0 is unused.
struct XmsBlock {
	Common::Array<byte> data;
	uint32 size = 0;
	bool live = false;
};

// A copy request between blocks of the emulated extended memory and ordinary buffers. Handle 0
// on a side means the ordinary buffer of that side.
struct XmsMove {
	uint32 length = 0;
	uint16 sourceHandle = 0;
	uint32 sourceOffset = 0;
	uint16 destHandle = 0;
	uint32 destOffset = 0;
	const byte *sourceBuffer = nullptr;
	byte *destBuffer = nullptr;
};

// The positions the game can draw: a 16-bit pixel coordinate with its 12 fraction bits. A
// position a script reaches past them stays at their edge.
const int32 kPositionMin = -32768 * 4096;
const int32 kPositionMax = 32767 * 4096 + 4095;
inline int32 clampPosition(int64 v) {
	return v < kPositionMin ? kPositionMin : (v > kPositionMax ? kPositionMax : (int32)v);
}

// Everything that moves, waits or draws: one entry of the actor table. Positions and distances
// are fixed point with 12 fraction bits.
struct Actor {
	uint32 pc = 0;          // next instruction of the actor's script
	uint32 returnStack = 0; // low 24 bits: newest return address; high 8 bits: pool cell below it
	uint32 entryPc = 0;     // where the script was started
	int32 x = 0;
	int32 y = 0;
	uint32 selector = 0;    // sprite number, or (high byte set) the address of a limb list
	int32 moveDx = 0;
	int32 moveDy = 0;
	uint32 triggerPc = 0;
	uint16 localValue2 = 0; // the actor's own string-table entries 2 and 3
	uint16 localValue3 = 0;
	uint16 scene = 0;       // scene number the actor is bound to; 0: the record is free
	byte visible = 0;
	byte active = 0;
	uint16 parent = 0;
	uint16 tail = 0;
	uint16 child = 0;
	uint16 sibling = 0;
	uint16 next = 0;
	uint16 prev = 0;
	int16 move = 0;         // movement steps still to take
	byte waitMove = 0;      // the script sleeps while the actor moves
	uint16 moveDoneSignal = 0;
	uint16 trigger = 0;
	byte triggerFlags = 0;  // bit 0: push pc; bit 1: fire once; bit 2: clear the key bit
	int16 wait = 0;
	int16 waitOverrun = 0;
	byte dirty = 0;
	NibraRect drawnRect;
	byte drawnVisible = 0;
	uint32 drawnSelector = 0;
	byte underPointer = 0;  // newest runtime only
};

// The scripts' work beyond their steps (NibraEngine::scriptAddWork) in bytes: this many of them
// are worth one step; a read from a file, asking the file system whether a file exists, and
// writing the configuration file, are worth these many bytes.
const uint64 kWorkBytesPerStep = 64;
const uint64 kFileReadWork = 64 * kWorkBytesPerStep; // a read, before its own bytes
const uint64 kFileQueryWork = 256 * kWorkBytesPerStep;
const uint64 kConfigWriteWork = 4096 * kWorkBytesPerStep;

// The selector of an actor that shows the animation picture; selectors from
// kLimbListSelector on hold the address of a limb list.
const uint32 kAnimationSelector = 0x00FFFFFF;
const uint32 kLimbListSelector = 0x01000000;

// The packed size of an actor record in the scene block of a runtime version (1, 2 or 3).
uint32 actorPackedSize(byte engineVersion);
// Writes an actor in the packed form of the version into out (actorPackedSize bytes); false
// when the fields do not come out at the packed size.
bool actorPack(const Actor &actor, byte engineVersion, byte *out);
// Reads an actor back from its packed form; fields the form does not hold get their defaults.
// False when the form does not read back at the packed size.
bool actorUnpack(Actor &actor, byte engineVersion, const byte *in, uint32 size);

// One slot of a paged file's least-recently-used ring.
struct TileSlot {
	uint16 slot = 0;
	uint16 tile = 0;
	uint16 next = 0;
	uint16 nextValid = 0;
	uint16 prev = 0;
	uint16 prevValid = 0;
};

// An open data file cut into equal tiles, a bounded number of which are cached in one block of
// emulated extended memory.
struct ObjFile {
	Common::ScopedPtr<Common::SeekableReadStream> stream;
	Common::Path path;
	uint32 fileSize = 0;
	int16 xmsHandle = 0;
	Common::Array<byte> stagingBuffer;
	uint32 stagingSize = 0;
	Common::Array<byte> tileBuffer;
	uint16 tileSize = 0;
	uint16 slotCount = 0;
	uint16 slotsUsed = 0;
	Common::Array<uint16> tileMap;
	uint16 tileCount = 0;
	Common::Array<TileSlot> slots;
	uint16 lruHead = 0;
	uint16 lruHeadValid = 0;
	uint32 accountedBytes = 0;
	bool readFailureTold = false; // a read that delivered less than the file held was told
};

// The header of one picture of the picture file (a 17-byte record of its sprite table).
struct SpriteObjectHeader {
	uint32 offset = 0;
	uint32 length = 0;
	uint16 width = 0;      // 0xFFFF: the entry holds a block of the sound file
	uint16 height = 0;
	uint16 hotSpotX = 0;
	uint16 hotSpotY = 0;
	byte flags = 0;        // bit 7: the length has a bit 16 (newest runtime)
	uint16 convertedSize = 0;
};

enum {
	kMidiEntryBytes = 6,      // one entry of the MIDI file's table
	kMusicChannels = 6,       // the music driver's song slots
	kSongSlotsRecorded = 16,  // song slots whose song number is kept
	kLimbRects = 100,         // limbs of a list whose boxes are kept
	kSpriteHeaderRecordSize = 17,
	kSoundBlockWidth = 0xFFFF
};

// Reads a sprite header record; in the newest runtime bit 7 of the flags is bit 16 of the
// length.
void readSpriteHeaderRecord(const byte *record, byte engineVersion, SpriteObjectHeader &header);

// The pixels a sprite's host form writes when none of them is cut by the screen's edges, found
// from its runs once for each host copy (the sprite's load count it was made at): per row (every
// row the blit goes through, rows + 1 starts into runs) the runs of one or more pixels, at
// columns from the sprite's left edge, each either bytes of the host copy from an offset or one
// colour; and the box of those pixels relative to the sprite's place. Usable only when the runs
// read end to end within the host copy (a blit that stops early takes the walk over the runs).
struct SpriteRunTable {
	struct Run {
		uint16 column = 0;
		uint16 count = 0;
		uint32 source = 0; // offset of the bytes in the host copy, or the colour when solid
		bool solid = false;
	};
	Common::Array<Run> runs;
	Common::Array<uint32> rowRuns;
	uint32 rows = 0;
	int32 left = 0, top = 0, right = 0, bottom = 0;
	bool usable = false;
	uint32 loads = 0;
	bool made = false;
};

// One picture as the engine holds it: its header and its host copy. A full-screen picture
// painted as the background also keeps its decoded pixels, made at its first painting: the
// first pictureBytes bytes of the screen (a stream cut short leaves the rest as it was), for
// the host copy at pictureSource. Whoever gives the host copy new bytes calls
// spriteInvalidateHostCache first, which drops them.
struct SpriteResource {
	int16 number = 0;
	SpriteObjectHeader header;
	Common::Array<byte> data;
	byte cached = 0;
	// 1 while the host copy, too long for any pool entry, is kept outside the pool: the header
	// record it was made from stays as it is while the scene lasts, so it is not made again.
	byte outsidePool = 0;
	mutable Common::Array<byte> picture;
	mutable uint32 pictureBytes = 0;
	mutable const byte *pictureSource = nullptr;
	// Numbers each decoding of the picture (0: none), so that equal numbers mean equal pixels.
	mutable uint32 pictureSerial = 0;
	// Counts the times the host form was dropped or replaced: equal counts on the same
	// resource mean the same runs.
	uint32 loads = 0;
	mutable SpriteRunTable runTable;
};

// A picture the draw queue drew into the work frame in its last pass: the sprite (null for the
// animation picture) with its load count and place, and the box of the pixels it may have
// written (for a sprite the box of the pixels it wrote) and the rows the blit went through.
// Complete: the sprite's every row was drawn, and what its box held before was background
// alone (so the box now holds what drawing it over the background gives).
struct DrawnPicture {
	const SpriteResource *sprite = nullptr;
	uint32 loads = 0;
	int16 x = 0, y = 0;
	int32 left = 0, top = 0, right = 0, bottom = 0;
	uint32 rows = 0;
	bool complete = false;
	// The sprite's every row was drawn (over whatever its box held).
	bool finished = false;
	bool overlaps(const DrawnPicture &o) const {
		return left < right && top < bottom && o.left < o.right && o.top < o.bottom && left < o.right &&
		       o.left < right && top < o.bottom && o.top < bottom;
	}
};

// Turns a picture's stored run-length stream into the host form: height rows, each a 16-bit
// length (itself included) and the codes of exactly width pixels. True when the rows fill the
// converted size exactly; otherwise the rows finished so far stay and the rest is zero.
bool spriteDecompressTile(SpriteResource &resource, const byte *data, uint32 length);
void spriteInvalidateHostCache(SpriteResource &resource);

// Where a sprite or an object block lies in the scene pool.
struct SpriteCacheEntry {
	enum { kOutOfPool = 0xFFFF };
	uint32 offset = 0xFFFFFFFF;
	uint16 size = kOutOfPool;
	bool inPool() const { return size != kOutOfPool; }
};

// One request of the sound queue: a sound (0xFFFF: the animation's) and the key bits raised at
// its end (the first) and at its list markers. The oldest runtimes hold ten keys, the newest
// twelve.
struct VocQueueEntry {
	uint16 sound = 0;
	uint16 count = 0;
	uint16 state = 0;  // 0xFFFF waiting, 0 started
	uint16 keys[12] = {};
	bool exclusive = false; // newest runtime: one key bit of the list up at a time
};

// A key bit raised when its time comes; the time is in the queue's own units.
struct MidiQueueEntry {
	uint16 key = 0;
	int32 time = 0;
};

// A timer queue of key bits: unordered entries, the queue's present time, and the entry due
// first (999 when the queue is empty).
struct MidiQueue {
	enum { kEntries = 32, kNone = 999 };
	MidiQueueEntry entries[kEntries];
	uint16 count = 0;
	int32 baseTime = 0;
	uint16 nextIndex = 0;
	int32 nextTime = 0;
};

// One song queued on a song channel: the key bit raised when it ends (0: none) and the key
// bits raised by its cue markers 1 to 10.
struct MidiTrackEntry {
	enum { kMarkers = 10 };
	uint16 songId = 0;
	uint16 doneKey = 0;
	byte flags = 0;
	uint16 markerCount = 0;
	uint16 markerKeys[kMarkers] = {};
};

// A value that moves linearly towards its target over the time units left in steps.
struct MidiGlide {
	int16 current = 0;
	int16 target = 0;
	int16 steps = 0;
};

// One song channel: its playlist (entry 0 plays), the volume (1/256 percent), rate and pitch
// glides, the rate of the song playing, and the size of the song loaded for it.
struct MidiChannelState {
	enum { kEntries = 5 };
	MidiTrackEntry entries[kEntries];
	uint16 entryCount = 0;
	MidiGlide volume;
	MidiGlide rate;
	int16 baseRate = 0;
	MidiGlide pitch;
	uint16 loadedLength = 0;
};

// One command of the draw queue: a sprite (or 0x00FFFFFF, the animation picture) at a place.
struct DrawCommand {
	int16 x = 0;
	int16 y = 0;
	uint32 sprite = 0;
	byte kind = 0;     // 0: draw and mark dirty; 1: draw only; 2: the animation picture
	uint16 actor = 0;  // the actor drawn, 0 for none
};

// A marker of the playing sound: where the decoder read it and when it is heard.
struct SoundCue {
	uint16 id = 0;       // the marker number; 0 = the end of the sound
	int32 position = 0;  // PCM samples produced before it
	int32 time = 0;      // hundredths of a second from the sound's start
};

// The decoder's position at the start of one PCM buffer's last fill.
struct SoundSnapshot {
	uint32 bytesProduced = 0;
	uint32 readPos = 0;
	uint32 loopPos = 0;
	int32 dataRemaining = 0;
	uint16 silenceRemaining = 0;
	uint16 repeatCount = 0;
	bool ended = false;
};

enum {
	kSoundStateSize = 82
};

// The header of the object file: its first 20 bytes.
struct ObjectFileHeader {
	uint16 stringCount = 0;     // string-table entries minus one
	uint16 highestScene = 0;    // highest scene (actor) number
	uint16 keyBitCount = 0;
	uint32 objectDataSize = 0;  // length of the code area
	bool hasAnimationFile = false;
	uint16 variableCount = 0;
};

enum {
	kObjectFileHeaderSize = 20,
	kMainScriptOffset = 20,   // the first instruction of the main script
	kActorSlots = 120,        // actor records besides the root
	kXmsHandles = 11,
	kSelPoolEntries = 10      // numbers of a scene's selection pool
};

// Reads the header from its 20 bytes; false when fewer are given.
bool readObjectFileHeader(const byte *data, uint32 size, ObjectFileHeader &header);

} // End of namespace Nibra

#endif
