// The scene pool: a ring of entries standing for the conventional memory of the original
// runtime, caching sprites (with their host copies beside them) and 2048-byte blocks of the
// object file, which the script machine reads its code from. Also the reads of the scene's
// table records from emulated extended memory.

#include "common/textconsole.h"

#include "nibra/nibra.h"

namespace Nibra {

namespace {

const uint32 kBlockSize = 2048;
const uint32 kEntryHeader = 12;
// The largest entry the 16-bit size field describes: 12 header bytes and 65,522 data bytes.
const uint32 kMaxEntryData = 65522;
const uint16 kEndMark = 0x8000;

// A sprite whose header places its bytes where the picture file cannot give them (past its end,
// or among its count and sprite headers) is not drawn: the file is told of it.
void tellUnreadableSprite(const Common::String &file, int number, const SpriteObjectHeader &h, uint32 fileSize,
                          uint32 entriesStart) {
	if (h.offset < entriesStart)
		Common::fileWarning(file, "sprite %d: its bytes at %u lie among the file's sprite headers, which end at %u; it is not drawn",
		                    number, (uint)h.offset, (uint)entriesStart);
	else
		Common::fileWarning(file, "sprite %d: its %u bytes at %u cannot be read from the file's %u bytes; it is not drawn",
		                    number, (uint)h.length, (uint)h.offset, (uint)fileSize);
}

} // End of anonymous namespace

void NibraEngine::objHdrReadFromXms(byte *destination, uint32 baseOffset, uint16 entrySize, uint16 index) {
	if (!destination)
		return;
	// An even number of bytes is moved; only the record's own are kept.
	const uint32 even = (entrySize + 1u) & ~1u;
	Common::Array<byte> buffer(even + 1, 0);
	XmsMove m;
	m.length = even;
	m.sourceHandle = _tablesHandle;
	m.sourceOffset = baseOffset + (uint32)entrySize * index;
	m.destBuffer = buffer.data();
	if (xmsTransfer(m) < 0)
		error("Headers move (XMS->memory)");
	memcpy(destination, buffer.data(), entrySize);
}

uint32 NibraEngine::frameLoaderGetFrameDataSize(const SpriteObjectHeader &h) const {
	uint32 length = h.length & 0xFFFF;
	if (_engineVersion == 3 && (h.flags & 0x80))
		length += 0x10000;
	return length;
}

void NibraEngine::frameLoaderLoadFrameHeader(SpriteObjectHeader &h, uint16 number) {
	byte record[kSpriteHeaderRecordSize] = {};
	objHdrReadFromXms(record, _tableOffsets[0], kSpriteHeaderRecordSize, number);
	readSpriteHeaderRecord(record, _engineVersion, h);
	h.length = frameLoaderGetFrameDataSize(h);
}

// --- The pool ---

void NibraEngine::scenePoolEvict() {
	const uint32 size = _scenePool.size();
	if (_scenePoolTail >= size || size - _scenePoolTail < 4)
		return;
	const byte *entry = _scenePool.data() + _scenePoolTail;
	const int16 item = (int16)READ_LE_UINT16(entry);
	const uint16 entrySize = READ_LE_UINT16(entry + 2);
	if (item > 0) {
		if ((uint16)item < _spriteResources.size())
			spriteInvalidateHostCache(_spriteResources[item]);
		if ((uint16)item < _spriteCacheEntries.size())
			_spriteCacheEntries[item].size = SpriteCacheEntry::kOutOfPool;
	} else {
		// Every copy of a block marks the block out of the pool, the newest one or not.
		const uint16 b = (uint16)-item;
		if (_blockResource.number == (int16)b)
			spriteInvalidateHostCache(_blockResource);
		if (b < _blockCacheEntries.size())
			_blockCacheEntries[b].size = SpriteCacheEntry::kOutOfPool;
	}
	// An entry the pool holds is never shorter than its header; a damaged size would stall
	// the ring, so it ends the used part instead.
	_scenePoolTail += entrySize >= kEntryHeader ? entrySize : size;
	// The last entry gone, the pool starts again at offset 0 (the end mark at the head would
	// otherwise send the tail back over entries already dropped).
	if (_scenePoolTail == _scenePoolHead) {
		_scenePoolTail = _scenePoolHead = 0;
		return;
	}
	if (_scenePoolTail + 2 <= size && READ_LE_UINT16(_scenePool.data() + _scenePoolTail) == kEndMark)
		_scenePoolTail = 0;
}

void NibraEngine::scenePoolReserveSlot(uint32 bytes) {
	const uint32 size = _scenePool.size();
	if (size == 0 || bytes >= size)
		return;
	for (;;) {
		if (_scenePoolHead >= _scenePoolTail) {
			if (_scenePoolHead <= size && size - _scenePoolHead > bytes)
				return;
			if (_scenePoolTail == 0) {
				const uint32 before = _scenePoolTail;
				scenePoolEvict();
				if (_scenePoolTail == before && _scenePoolHead == before)
					return;
			} else {
				_scenePoolHead = 0;
			}
		} else {
			if (_scenePoolTail - _scenePoolHead > bytes)
				return;
			const uint32 before = _scenePoolTail;
			scenePoolEvict();
			if (_scenePoolTail == before)
				return;
		}
	}
}

// The entry goes at the head when it fits there; the end mark follows it.
bool NibraEngine::scenePoolStore(int16 number, const SpriteObjectHeader *h, const byte *data, uint32 length,
                                 SpriteCacheEntry &entry) {
	if (length > kMaxEntryData)
		return false;
	const uint32 size = ((length + 1) & ~1u) + kEntryHeader;
	scenePoolReserveSlot(size + 2);
	const uint32 poolSize = _scenePool.size();
	if (_scenePoolHead > poolSize || poolSize - _scenePoolHead < size)
		return false;
	byte *at = _scenePool.data() + _scenePoolHead;
	WRITE_LE_UINT16(at, (uint16)number);
	WRITE_LE_UINT16(at + 2, (uint16)size);
	if (h) {
		WRITE_LE_UINT16(at + 4, h->width);
		WRITE_LE_UINT16(at + 6, h->height);
		WRITE_LE_UINT16(at + 8, h->hotSpotX);
		WRITE_LE_UINT16(at + 10, h->hotSpotY);
	}
	if (length)
		memcpy(at + kEntryHeader, data, length);
	entry.offset = _scenePoolHead;
	entry.size = (uint16)size;
	_scenePoolHead += size;
	if (_scenePoolHead + 2 <= poolSize)
		WRITE_LE_UINT16(_scenePool.data() + _scenePoolHead, kEndMark);
	return true;
}

// --- Loading ---

void NibraEngine::spriteCache(int16 number) {
	if (number == 0)
		return;
	if (number < 0) {
		const uint32 b = (uint32)-(int32)number;
		const uint32 start = (b - 1) * kBlockSize;
		if (!_objFile || start >= _objectHeader.objectDataSize)
			return;
		const uint32 length = MIN(kBlockSize, _objectHeader.objectDataSize - start);
		const byte *data = objFileReadTiled(start, length, _objFile);
		if (!data || (uint64)start + length > _objFile->fileSize)
			return;
		SpriteCacheEntry placed;
		if (!scenePoolStore(number, nullptr, data, length, placed))
			return;
		_blockResource.number = (int16)b;
		_blockResource.header = SpriteObjectHeader();
		_blockResource.header.length = length;
		_blockResource.header.convertedSize = (uint16)length;
		_blockResource.data = Common::Array<byte>(data, length);
		_blockResource.loads++;
		_blockResource.cached = 1;
		if (b < _blockCacheEntries.size())
			_blockCacheEntries[b] = placed;
		return;
	}

	if (!spriteInFile((uint16)number))
		return;
	SpriteResource &r = _spriteResources[number];
	SpriteCacheEntry &e = _spriteCacheEntries[number];
	if ((r.cached && e.inPool()) || r.outsidePool)
		return;
	spriteInvalidateHostCache(r);
	SpriteObjectHeader h;
	frameLoaderLoadFrameHeader(h, (uint16)number);
	if (h.width != _screenWidth || h.height != _screenHeight) {
		// A row of the host form is its length word and at most two bytes a pixel: a header that
		// gives it more room than that is damaged, and the sprite gets the room its rows can take
		// (so that its host copy fits a pool entry like any other and is not made again on every
		// request).
		const uint64 room = (uint64)h.height * (2 + 2 * (uint64)h.width);
		if (h.convertedSize > room) {
			Common::fileWarning(pictureFileName(), "sprite %d gives its host form %u bytes, more than its %u rows of %u pixels take; it gets %u",
			                    (int)number, (uint)h.convertedSize, (uint)h.height, (uint)h.width, (uint)room);
			h.convertedSize = (uint16)room;
		}
	}
	r.header = h;
	if (h.length == 0 || !_picFile)
		return;
	const byte *data = readSpriteData(h);
	if (!data) {
		tellUnreadableSprite(pictureFileName(), number, h, _picFile->fileSize, spriteEntriesStart());
		return;
	}
	if (isFullScreen(r))
		r.data = Common::Array<byte>(data, h.length);
	else
		spriteDecompressTile(r, data, h.length);
	// A sprite that does not fit keeps its host copy uncached; the next request loads it again,
	// unless no pool entry can hold it: then it is kept as it is (made again on every request,
	// a background picture would be made and decoded again on every frame).
	if (scenePoolStore(number, &h, r.data.data(), r.data.size(), e))
		r.cached = 1;
	else if (r.data.size() > kMaxEntryData)
		r.outsidePool = 1;
}

uint32 NibraEngine::spriteEntriesStart() const {
	return 2 + (uint32)_spriteCount * kSpriteHeaderRecordSize;
}

Common::String NibraEngine::pictureFileName() const {
	return _picFile && _picFile->stream && !_picFile->stream->getStreamName().empty() ? _picFile->stream->getStreamName()
	                                                                                 : Common::String("PICFILE.DAT");
}

const byte *NibraEngine::readSpriteData(const SpriteObjectHeader &h) {
	if (!_picFile || (uint64)h.offset + h.length > _picFile->fileSize)
		return nullptr;
	// The entries' bytes follow the count and the header table: bytes among them are the
	// headers', not a picture's or a sound block's.
	if (h.offset < spriteEntriesStart())
		return nullptr;
	return _engineVersion == 3 ? frameLoaderReadFrameData(h.offset, h.length, _picFile)
	                           : objFileReadTiled(h.offset, h.length, _picFile);
}

bool NibraEngine::spriteInFile(uint16 number) {
	if (number < _spriteResources.size() && number < _spriteCacheEntries.size())
		return true;
	if (_picFile)
		Common::fileWarning(pictureFileName(), "sprite %u, asked for by the scene's NIBRA.OBJ, is not one of the file's %u; it is not drawn",
		                    (uint)number, (uint)_spriteResources.size());
	return false;
}

SpriteResource *NibraEngine::spriteLookup(uint16 number, int16 x, int16 y) {
	if (!spriteInFile(number))
		return nullptr;
	SpriteResource &r = _spriteResources[number];
	const bool inPool = _spriteCacheEntries[number].inPool();
	if (!inPool)
		frameLoaderLoadFrameHeader(r.header, number);
	const int16 left = (int16)(x - r.header.hotSpotX);
	const int16 top = (int16)(y - r.header.hotSpotY);
	const int16 right = (int16)(left + r.header.width - 1);
	const int16 bottom = (int16)(top + r.header.height - 1);
	const bool off = left > (int16)(_screenWidth - 1) || right < 0 || top > (int16)(_screenHeight - 1) || bottom < 0;
	if (!inPool && !isFullScreen(r) && off) {
		// The data is read, as the original did, but nothing is converted or stored.
		if (r.header.length && _picFile && !readSpriteData(r.header))
			tellUnreadableSprite(pictureFileName(), number, r.header, _picFile->fileSize, spriteEntriesStart());
		return nullptr;
	}
	if (!inPool)
		spriteCache((int16)number);
	return &r;
}

const SpriteResource *NibraEngine::spriteGetPtr(int16 number) {
	if (number > 0) {
		if (!spriteInFile((uint16)number))
			return nullptr;
		if (!_spriteCacheEntries[number].inPool())
			spriteCache(number);
		return &_spriteResources[number];
	}
	if (number == 0)
		return nullptr;
	const uint32 b = (uint32)-(int32)number;
	if (!blockLoaded(b))
		spriteCache(number);
	return _blockResource.cached && _blockResource.number == (int16)b ? &_blockResource : nullptr;
}

void NibraEngine::spriteGetConvPtr(int16 number) {
	// Each number a preload names is a step's worth, even one without a sprite.
	scriptAddWork(kWorkBytesPerStep);
	if (number <= 0 || !spriteInFile((uint16)number))
		return;
	const SpriteCacheEntry &e = _spriteCacheEntries[number];
	uint16 width = 0;
	const byte *data = nullptr;
	uint32 length = 0;
	const uint32 poolSize = _scenePool.size();
	const bool pooled = e.inPool() && e.offset <= poolSize && e.size >= kEntryHeader && poolSize - e.offset >= e.size;
	if (pooled) {
		width = READ_LE_UINT16(_scenePool.data() + e.offset + 4);
		data = _scenePool.data() + e.offset + kEntryHeader;
		length = e.size - kEntryHeader;
	}
	// A sound block that a drawing request put into the pool holds its converted form there,
	// not the block: the block is read from the picture file as for an entry out of the pool.
	if (!e.inPool() || (pooled && width == kSoundBlockWidth)) {
		SpriteObjectHeader h;
		frameLoaderLoadFrameHeader(h, (uint16)number);
		width = h.width;
		length = h.length;
		data = h.length ? readSpriteData(h) : nullptr;
		if (h.length && !data && _picFile)
			tellUnreadableSprite(pictureFileName(), number, h, _picFile->fileSize, spriteEntriesStart());
	}
	// An entry of width 0xFFFF carries a block of the sound file for its tile cache.
	if (data && width == kSoundBlockWidth)
		soundPlayFromPtr(data, length);
}

void NibraEngine::soundPlayFromPtr(const byte *record, uint32 length) {
	if (!record || !_vocFile || length < 2 || length - 2 < _vocFile->tileSize)
		return;
	tileLoadAndCache(_vocFile, record + 2, READ_LE_UINT16(record));
}

} // End of namespace Nibra
