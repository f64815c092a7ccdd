// Paged data files: a file cut into equal tiles, a bounded number of which are cached in one
// block of emulated extended memory, with a least-recently-used ring deciding which tile gives
// way. The object file, the picture file and the sound file are read through it. Also the
// header of the object file.

#include "common/textconsole.h"

#include "nibra/nibra.h"

namespace Nibra {

namespace {

// Slot numbers stop at 65534, since objFileOpen allows at most 65535 slots, so this value cannot
// name a real slot. tileListEvictTail returns it too, and callers catch it with their test against
// slotCount.
const uint16 kNotCached = 0xFFFF;
const uint32 kRunLimit = 65536; // the longest read the runtime makes at once

// A tile number behind the end of the file counts as not cached, so a caller about to load a tile
// must test tileCount as well.
bool isCached(const ObjFile *f, uint32 tile) {
	return tile < f->tileCount && f->tileMap[tile] != kNotCached;
}

} // End of anonymous namespace

// Clears h before the size check, so a refused header leaves no values from an earlier one.
bool readObjectFileHeader(const byte *data, uint32 size, ObjectFileHeader &h) {
	h = ObjectFileHeader();
	if (!data || size < kObjectFileHeaderSize)
		return false;
	h.stringCount = READ_LE_UINT16(data + 8);
	h.highestScene = READ_LE_UINT16(data + 10);
	h.keyBitCount = READ_LE_UINT16(data + 12);
	h.objectDataSize = READ_LE_UINT32(data + 14);
	// One word holds two values: the top bit is the animation flag and the low 15 bits are the
	// count. 0x8005 gives true and 5.
	const uint16 flags = READ_LE_UINT16(data + 18);
	h.hasAnimationFile = (flags & 0x8000) != 0;
	h.variableCount = flags & 0x7FFF;
	return true;
}

// On success the caller owns the result and gives it back through objFileClose. On failure the
// result is null and the reason goes to why, which may be null.
ObjFile *NibraEngine::objFileOpen(const Common::Path &path, uint16 tileSize, uint32 budgetBytes, Common::String *why) {
	const Common::String name = path.toString();
	auto refuse = [&](const Common::String &reason) -> ObjFile * {
		if (why)
			*why = reason;
		return nullptr;
	};
	Common::ScopedPtr<Common::SeekableReadStream> stream(pathFOpen(path, true));
	if (!stream || tileSize == 0)
		return refuse(name + " cannot be opened");
	uint32 ts = tileSize;
	// Rounds the tile size up to a multiple of 2048: 5000 becomes 4096 + 2048 = 6144. A size of
	// 65000 becomes 65536, which no longer fits the 16-bit field and is refused below, so 63488 is
	// the largest size that passes.
	if (ts & 0x7FF)
		ts = (ts & ~0x7FFu) + 2048;
	if (ts > 0xFFFF)
		return refuse(name + " cannot be opened");
	const int64 streamSize = stream->size();
	if (streamSize < 0)
		return refuse(name + " cannot be opened");
	// A file of more tiles than a 16-bit tile number can name cannot be paged.
	const uint64 tiles64 = ((uint64)ts + (uint64)streamSize - 1) / ts;
	if (tiles64 > 0xFFFF)
		return refuse(Common::String::format("%s is %lld bytes, more than its 65535 tiles of %u bytes hold", name.c_str(),
		                                     (long long)streamSize, ts));
	// Loses nothing: 65535 tiles of at most 63488 bytes stay below 4 GB. The same bound keeps
	// products of tile number and tile size within 32 bits.
	const uint32 fileSize = (uint32)streamSize;
	const uint16 tiles = (uint16)tiles64;
	const uint16 budgetTiles = (uint16)MIN<uint32>(budgetBytes / ts, 0xFFFF);
	// No more slots than the file has tiles, but at least four whatever the budget. With 2048-byte
	// tiles and a budget of 65536 bytes, a file of 100 tiles gets 32 slots, one of 10 tiles gets
	// 10 and one of 2 tiles gets 4.
	const uint16 slots = MAX<uint16>(MIN<uint16>(budgetTiles, tiles), 4);
	const uint32 cacheKB = ((uint32)slots * ts + 1023) / 1024;

	ObjFile *file = new ObjFile();
	file->stream.reset(stream.release());
	file->path = path;
	file->fileSize = fileSize;
	file->tileSize = (uint16)ts;
	file->slotCount = slots;
	file->tileCount = tiles;
	// Kept in the file so that objFileClose takes off the same amount. It is charged before the
	// cache is allocated, because the failure path below also goes through objFileClose.
	file->accountedBytes = ((uint32)tiles + (uint32)slots * 6) * 2 + (objFileIsLarge() ? 86 : 84) + 4;
	_xmsAccountedBytes += file->accountedBytes;

	file->stagingSize = stagingSizeFor();
	file->stagingBuffer.resize(file->stagingSize, 0);
	file->tileBuffer.resize(ts, 0);
	file->tileMap.resize(MAX<uint32>(tiles, 1), kNotCached);
	file->slots.resize(slots);
	// The slots fill cacheKB exactly, so the added kilobyte lies behind the last one.
	// tileCopyXmsPair needs it: fetching the final byte of the last slot moves two bytes, the
	// second of them past the slots.
	const int16 handle = cacheKB + 1 <= 0xFFFF ? memAllocTrack((uint16)(cacheKB + 1)) : -2;
	if (handle <= 0) {
		objFileClose(file);
		return refuse(name + " cannot be opened: the emulated extended memory has no room for its cache");
	}
	file->xmsHandle = handle;
	for (int k = 0; k < slots; k++) {
		file->slots[k] = TileSlot();
		file->slots[k].slot = k;
	}
	return file;
}

// Sets the caller's pointer to null, so closing twice through the same variable does nothing the
// second time.
void NibraEngine::objFileClose(ObjFile *&file) {
	if (!file)
		return;
	if (file->xmsHandle > 0)
		memFreeTrack((uint16)file->xmsHandle);
	// The sum is unsigned; the MIN stops it at zero instead of letting it wrap.
	_xmsAccountedBytes -= MIN(_xmsAccountedBytes, file->accountedBytes);
	Common::ScopedPtr<ObjFile> owned(file);
	file = nullptr;
}

// --- The ring ---

uint16 NibraEngine::tileListAlloc(ObjFile *f) {
	// Slots are handed out in index order until all are in use; from then on the least recently
	// used one is recycled. The caller must fill in the tile number and the map entry.
	if (f->slotsUsed >= f->slotCount)
		return tileListEvictTail(f);
	const uint16 n = f->slotsUsed;
	// The first slot forms a ring of one, linked to itself, so the insertion below needs no
	// special case.
	if (n == 0) {
		f->lruHead = 0;
		f->lruHeadValid = 1;
		f->slots[0].next = 0;
		f->slots[0].prev = 0;
		f->slots[0].nextValid = 1;
		f->slots[0].prevValid = 1;
	}
	f->slotsUsed++;
	const uint16 head = f->lruHead;
	TileSlot &s = f->slots[n];
	// Links the slot in just before the head. The head is the least recently used slot, so the one
	// before it is the most recent. With 0 and 1 in the ring and head 0, slot 2 gets prev 1 and
	// next 0, giving 0, 1, 2 and back to 0.
	s.prev = f->slots[head].prev;
	s.prevValid = f->slots[head].prevValid;
	s.next = head;
	s.nextValid = 1;
	if (s.prev < f->slotCount) {
		f->slots[s.prev].next = n;
		f->slots[s.prev].nextValid = 1;
	}
	f->slots[head].prev = n;
	f->slots[head].prevValid = 1;
	return n;
}

uint16 NibraEngine::tileListEvictTail(ObjFile *f) {
	if (f->lruHead >= f->slotCount)
		return kNotCached;
	const uint16 s = f->lruHead;
	// Moving the head on is enough to recycle the slot: it keeps its links and now stands just
	// before the new head, in the most recent place.
	f->lruHead = f->slots[s].next;
	f->lruHeadValid = f->slots[s].nextValid;
	const uint16 tile = f->slots[s].tile;
	// Only when the map still names this slot: a tile cached again elsewhere stays cached.
	if (tile < f->tileCount && f->tileMap[tile] == s)
		f->tileMap[tile] = kNotCached;
	return s;
}

void NibraEngine::tileListTouch(ObjFile *f, uint16 slot) {
	if (slot >= f->slotCount)
		return;
	// In a ring, the old head becomes the most recent slot as soon as the head moves on, so no
	// links change.
	if (slot == f->lruHead && f->lruHeadValid) {
		f->lruHead = f->slots[slot].next;
		f->lruHeadValid = f->slots[slot].nextValid;
		return;
	}
	TileSlot &s = f->slots[slot];
	// Unlinking must come before relinking. If the slot is already the one before the head,
	// slots[head].prev names the slot itself until this step corrects it, and the slot would end
	// up linked to itself. Touching 1 in the ring 0, 1, 2 with head 0 gives 0, 2, 1.
	if (s.prev < f->slotCount) {
		f->slots[s.prev].next = s.next;
		f->slots[s.prev].nextValid = s.nextValid;
	}
	if (s.next < f->slotCount) {
		f->slots[s.next].prev = s.prev;
		f->slots[s.next].prevValid = s.prevValid;
	}
	const uint16 head = f->lruHead;
	s.prev = f->slots[head].prev;
	s.prevValid = f->slots[head].prevValid;
	s.next = head;
	s.nextValid = 1;
	if (s.prev < f->slotCount) {
		f->slots[s.prev].next = slot;
		f->slots[s.prev].nextValid = 1;
	}
	f->slots[head].prev = slot;
	f->slots[head].prevValid = 1;
}

uint16 NibraEngine::tileListTouchRange(ObjFile *f, uint16 firstTile, uint16 lastTile) {
	uint16 count = 0;
	uint32 t = firstTile;
	// The cached tiles at the front are counted but not moved: objFileReadField copies them before
	// it loads anything, and tileDrawStrip touches them then.
	while (t <= lastTile && isCached(f, t)) {
		count++;
		t++;
	}
	t++;
	// Cached tiles behind the first gap become recent here, so that loading the gap evicts other
	// tiles first. For tiles 3 to 7 with 3, 4 and 6 cached, 5 ends the first loop, 6 is touched
	// and the result is 3.
	for (; t <= lastTile && t < f->tileCount; t++) {
		if (isCached(f, t)) {
			tileListTouch(f, f->tileMap[t]);
			count++;
		}
	}
	return count;
}

// --- Moves to and from the cache block ---

void NibraEngine::tileUploadToXms(ObjFile *f, const byte *bytes, uint32 length, uint32 cacheOffset) {
	if (!xmsCopyIn((uint16)f->xmsHandle, cacheOffset, bytes, length))
		error("Unable to upload object-file tile to XMS");
}

// Extended memory moves have an even length, so an odd read is made of two overlapping moves and
// writes nothing beyond the destination. Five bytes at offset 100 are four from 101 and then two
// from 100; the byte at 101 arrives twice with the same value.
void NibraEngine::tileCopyXmsPair(ObjFile *f, byte *destination, uint32 cacheOffset, uint32 length) {
	if (!f || !destination || length == 0)
		return;
	XmsMove m;
	m.sourceHandle = (uint16)f->xmsHandle;
	if ((length & 1) == 0) {
		m.length = length;
		m.sourceOffset = cacheOffset;
		m.destBuffer = destination;
		if (xmsTransfer(m) != 0)
			error("Unable to read object-file tile from XMS");
		return;
	}
	if (length == 1) {
		// A two-byte move straight into a one-byte destination would overwrite the byte behind it.
		byte scratch[2];
		m.length = 2;
		m.sourceOffset = cacheOffset;
		m.destBuffer = scratch;
		if (xmsTransfer(m) != 0)
			error("Unable to read object-file tile from XMS");
		destination[0] = scratch[0];
		return;
	}
	m.length = length - 1;
	m.sourceOffset = cacheOffset + 1;
	m.destBuffer = destination + 1;
	if (xmsTransfer(m) != 0)
		error("Unable to read object-file tile from XMS");
	m.length = 2;
	m.sourceOffset = cacheOffset;
	m.destBuffer = destination;
	if (xmsTransfer(m) != 0)
		error("Unable to read object-file tile from XMS");
}

uint16 NibraEngine::tileDrawStrip(ObjFile *f, byte *destination, uint16 slot, uint16 offsetInTile, uint32 length) {
	if (!f || !destination || f->tileSize == 0 || offsetInTile >= f->tileSize)
		return 0;
	// Stops at the end of the tile, so the caller has to go on with the next one: with 2048-byte
	// tiles, 100 bytes from offset 2000 give 48. Zero means that nothing was copied.
	const uint16 count = (uint16)MIN<uint32>((uint32)f->tileSize - offsetInTile, length);
	tileCopyXmsPair(f, destination, (uint32)slot * f->tileSize + offsetInTile, count);
	tileListTouch(f, slot);
	return count;
}

void NibraEngine::tileLoadAndCache(ObjFile *f, const byte *tileBytes, uint16 tile) {
	const uint16 slot = tileListAlloc(f);
	if (slot >= f->slotCount)
		return;
	// The slot and the map must name each other: reads find the slot through the map, and eviction
	// finds the map entry through the slot.
	f->slots[slot].tile = tile;
	if (tile < f->tileCount)
		f->tileMap[tile] = slot;
	// A whole tile is uploaded, even for the short last one, so tileBytes must hold tileSize
	// bytes.
	tileUploadToXms(f, tileBytes, f->tileSize, (uint32)slot * f->tileSize);
	tileListTouch(f, slot);
}

void NibraEngine::frameLoaderLoadTile(ObjFile *f, uint16 tile) {
	// The last tile of a file is short: what lies behind the end reads as zero.
	memset(f->tileBuffer.data(), 0, f->tileBuffer.size());
	objFileReadRow(f->tileBuffer.data(), tile, 1, f->tileSize, f);
	tileLoadAndCache(f, f->tileBuffer.data(), tile);
}

// --- Reads ---

void NibraEngine::objFileReadRow(byte *destination, uint16 firstTile, uint16 tiles, uint16 tileSize, ObjFile *f) {
	if (!destination || !f || !f->stream || tileSize == 0)
		return;
	const uint32 start = (uint32)firstTile * tileSize;
	const uint32 total = (uint32)tiles * tileSize;
	// The file held fileSize bytes when it was opened; fewer are lost (the file was cut or
	// replaced while open, or the disc fails): they read as zero, and the player is told once.
	const uint32 expected = start < f->fileSize ? MIN(total, f->fileSize - start) : 0;
	uint32 delivered = 0;
	if (f->stream->seek(start, SEEK_SET)) {
		// A read of exactly 65536 bytes is split after its first tile. The second part is tried
		// only if the first came in full, so delivered counts bytes without a hole.
		if (total == kRunLimit) {
			delivered = f->stream->read(destination, tileSize);
			if (delivered == tileSize)
				delivered += f->stream->read(destination + tileSize, total - tileSize);
		} else {
			delivered = f->stream->read(destination, total);
		}
	}
	if (delivered >= expected)
		return;
	memset(destination + delivered, 0, expected - delivered);
	if (!f->readFailureTold) {
		f->readFailureTold = true;
		Common::fileWarning(f->path.toString(), "the file cannot be read past byte %u of its %u; what is missing is left out",
		                    start + delivered, f->fileSize);
	}
}

// Goes through the range from tile to tile. Cached tiles are copied out of their slots; runs of
// uncached ones are read from the file, delivered and cached on the way. The cache is asked again
// at each step, because loading one tile may evict another that is still to come.
void NibraEngine::objFileReadField(byte *destination, uint32 offset, uint32 length, ObjFile *f) {
	if (!destination || !f || f->tileSize == 0 || length == 0)
		return;
	scriptAddWork(kFileReadWork + length);
	const uint32 ts = f->tileSize;
	uint32 first = offset / ts;
	// Added in 64 bits, since offset plus length may exceed 32. With 2048-byte tiles, offset 5000
	// and length 3000 give first 2, last 3 and inTile 904.
	const uint32 last = (uint32)(((uint64)offset + length - 1) / ts);
	uint32 inTile = offset % ts;
	if (first < f->tileCount)
		tileListTouchRange(f, (uint16)first, (uint16)MIN<uint32>(last, 0xFFFF));

	const byte *stagingStart = f->stagingBuffer.data();
	const byte *stagingEnd = stagingStart + f->stagingBuffer.size();
	uint32 remaining = length;
	while (first <= last && remaining > 0) {
		// In this mode each missing tile is loaded singly through the tile buffer and then copied
		// from the cache below, so the staging buffer is not used as scratch space.
		if (objFileIsLarge() && first < f->tileCount && !isCached(f, first))
			frameLoaderLoadTile(f, (uint16)first);
		if (isCached(f, first)) {
			const uint16 n = tileDrawStrip(f, destination, f->tileMap[first], (uint16)inTile, remaining);
			if (n == 0)
				break;
			destination += n;
			remaining -= n;
			first++;
			inTile = 0;
			continue;
		}
		// Gathers neighbouring uncached tiles into one read of at most 65536 bytes: ten tiles of
		// 6144 bytes fit, eleven do not.
		uint32 run = 0;
		while (first + run <= last && first + run < f->tileCount && !isCached(f, first + run) &&
		       (run + 1) * ts <= kRunLimit)
			run++;
		if (run == 0)
			break;
		// Whole tiles that fit the rest of the request go straight into the caller's buffer and
		// are cached from there. A start inside a tile, or a run longer than what remains, needs
		// the detour below.
		if (inTile == 0 && run * ts <= remaining) {
			objFileReadRow(destination, (uint16)first, (uint16)run, (uint16)ts, f);
			for (uint32 k = 0; k < run; k++) {
				tileLoadAndCache(f, destination, (uint16)(first + k));
				destination += ts;
				remaining -= ts;
			}
		} else {
			// The caller's buffer may be the staging buffer itself: then each tile comes
			// through the tile buffer, so that nothing delivered is overwritten.
			const bool overlaps = destination + remaining > stagingStart && destination < stagingEnd;
			byte *staging = overlaps ? f->tileBuffer.data() : f->stagingBuffer.data();
			// The tile buffer holds a single tile; the outer loop picks up the rest of the run.
			if (overlaps)
				run = 1;
			if (f->stagingBuffer.empty())
				break;
			memset(staging, 0, run * ts);
			objFileReadRow(staging, (uint16)first, (uint16)run, (uint16)ts, f);
			for (uint32 k = 0; k < run; k++) {
				// Only the first tile is entered at inTile. For offset 5000 and length 3000 with
				// 2048-byte tiles, the pieces are 1144 and 1856 bytes.
				const uint32 n = MIN<uint32>(ts - inTile, remaining);
				memcpy(destination, staging + k * ts + inTile, n);
				tileLoadAndCache(f, staging + k * ts, (uint16)(first + k));
				destination += n;
				remaining -= n;
				inTile = 0;
			}
		}
		first += run;
	}
}

// The result points into the file's staging buffer, so it holds only until the next read that uses
// that buffer, and the caller must not free it.
const byte *NibraEngine::objFileReadTiled(uint32 offset, uint32 length, ObjFile *f) {
	if (!f || !f->stream || f->tileSize == 0 || offset >= f->fileSize || length == 0)
		return nullptr;
	// A range that crosses the end of the file is shortened without notice: 200 bytes from 4900 in
	// a file of 5000 yield 100. It also keeps the sums below within 32 bits.
	length = MIN(length, f->fileSize - offset);
	if (f->stagingBuffer.empty() || length > f->stagingSize)
		return nullptr;
	byte *staging = f->stagingBuffer.data();
	if (objFileIsLarge()) {
		objFileReadField(staging, offset, length, f);
		return staging;
	}

	const uint32 ts = f->tileSize;
	const uint32 first = offset / ts;
	const uint32 last = (offset + length - 1) / ts;
	const uint32 inTile = offset % ts;
	const bool firstCached = isCached(f, first);
	const bool lastCached = isCached(f, last);
	// An uncached end is widened to its whole tile, so that the tile can be read straight into
	// staging; a cached end stays exact. With 2048-byte tiles, offset 3000 and length 4000 touch
	// tiles 1 to 3: the span is 6144 if none is cached, 5192 if tile 1 is and 4952 if tile 3 is.
	uint32 span;
	if (first == last) {
		span = firstCached ? length : ts;
	} else {
		const uint32 head = firstCached ? ts - inTile : ts;
		const uint32 tail = lastCached ? offset + length - last * ts : ts;
		span = (last - first - 1) * ts + head + tail;
	}
	if (span <= kRunLimit) {
		const uint32 start = firstCached ? offset : offset - inTile;
		objFileReadField(staging, start, span, f);
		// Skips the bytes that the widening put in front of the requested ones.
		return staging + (firstCached ? 0 : inTile);
	}

	// A long range: cache the uncached tiles at both ends first, then copy the exact range.
	tileListTouchRange(f, (uint16)first, (uint16)last);
	const uint32 maxRun = kRunLimit / ts;
	uint32 run = 0;
	while (first + run <= last && run < maxRun && first + run < f->tileCount && !isCached(f, first + run))
		run++;
	if (run) {
		objFileReadRow(staging, (uint16)first, (uint16)run, (uint16)ts, f);
		for (uint32 k = 0; k < run; k++)
			tileLoadAndCache(f, staging + k * ts, (uint16)(first + k));
	}
	// Counts backwards from the last tile and stops at a cached one, which includes those the
	// front run has just loaded. If last is 50 and back ends at 3, tiles 48 to 50 are read.
	uint32 back = 0;
	while (back < maxRun && back <= last - first) {
		const uint32 t = last - back;
		if (t >= f->tileCount || isCached(f, t))
			break;
		back++;
	}
	if (back) {
		const uint32 start = last - back + 1;
		objFileReadRow(staging, (uint16)start, (uint16)back, (uint16)ts, f);
		for (uint32 k = 0; k < back; k++)
			tileLoadAndCache(f, staging + k * ts, (uint16)(start + k));
	}
	// Must come last, because both end runs used staging as scratch space and left their own tiles
	// in it.
	objFileReadField(staging, offset, length, f);
	return staging;
}

// For long reads from version 3 on, a range that crosses the end of the file gives null instead of
// being shortened.
const byte *NibraEngine::frameLoaderReadFrameData(uint32 offset, uint32 length, ObjFile *f) {
	if (_engineVersion < 3 || length <= kRunLimit)
		return objFileReadTiled(offset, length, f);
	if (!f || f->stagingBuffer.empty() || length > f->stagingSize)
		return nullptr;
	if ((uint64)offset + length > f->fileSize)
		return nullptr;
	// These 65536 bytes land at the very start of staging, which the second part relies on. An
	// offset inside an uncached tile would shift them, but its widened span exceeds the limit and
	// takes the long path, which returns the start.
	if (!objFileReadTiled(offset, kRunLimit, f))
		return nullptr;
	// The destination lies inside staging, so a partial tile comes through the tile buffer and the
	// first part stays intact. A length of 70000 leaves 4464 bytes for this call.
	objFileReadField(f->stagingBuffer.data() + kRunLimit, offset + kRunLimit, length - kRunLimit, f);
	return f->stagingBuffer.data();
}

} // End of namespace Nibra
