// The emulated extended memory: eleven numbered blocks, a move between blocks and ordinary
// buffers with the bounds checks of the extended-memory move call, and the fixed memory
// figures the start-up code sizes its caches from.

#include "nibra/nibra.h"

namespace Nibra {

// Answers all or nothing: the whole fixed total, or 0 when the request exceeds it. Blocks already
// allocated are not counted, and a request of exactly the total passes.
uint16 NibraEngine::memCompactAndCheck(uint32 bytesNeeded) const {
	return (uint32)kXmsTotalKB * 1024 < bytesNeeded ? 0 : kXmsTotalKB;
}

uint32 NibraEngine::memGetXmsLimit() const {
	return sysGetExtMemKB() >= kXmsTotalKB ? 512000 : 358400;
}

uint16 NibraEngine::memGetFreeKB() const {
	const uint32 entrySize = _engineVersion == 3 ? 8 : 6;
	uint32 used = _xmsAccountedBytes + _scenePool.size() + framebufferBytes() + 8;
	if (!_backgroundBuffer.empty())
		used += _backgroundBuffer.size() + 4;
	if (!_sceneBlock.empty())
		used += _sceneBlock.size() + 4;
	if (!_spriteCacheEntries.empty())
		used += _spriteCacheEntries.size() * entrySize + 4;
	if (!_blockCacheEntries.empty())
		used += _blockCacheEntries.size() * entrySize + 4;
	const uint32 usedKB = used / 1024;
	// Comparing before subtracting keeps the unsigned difference from wrapping. With 101 KB left
	// beyond the 1024 held back, the result is 101 / 2 + 14 = 64; with 1 KB left it is 14, the
	// same as the floor below.
	if (kXmsTotalKB > usedKB + 1024)
		return (uint16)((kXmsTotalKB - usedKB - 1024) / 2 + 14);
	return 14;
}

// Takes the lowest free slot, so a freed handle is reused. A full table gives -3 even when the
// size is also too large.
int16 NibraEngine::memAllocTrack(uint16 kilobytes) {
	uint16 h = 1;
	while (h <= kXmsHandles && _xmsBlocks[h].live)
		h++;
	if (h > kXmsHandles)
		return -3;
	const uint32 bytes = (uint32)kilobytes * 1024;
	// The emulation never holds more than its whole extended memory in one block.
	if (bytes > (uint32)kXmsTotalKB * 1024)
		return -2;
	XmsBlock &b = _xmsBlocks[h];
	// An empty block still gets one byte, so that xmsTransfer finds a non-null pointer, while its
	// size of 0 lets no byte be moved.
	b.data.assign(bytes ? bytes : 1, 0);
	b.size = bytes;
	b.live = true;
	_xmsBlockCount++;
	_xmsAccountedBytes += bytes + 4;
	return (int16)h;
}

int16 NibraEngine::memFreeTrack(uint16 handle) {
	if (handle == 0 || handle > kXmsHandles || !_xmsBlocks[handle].live)
		return -1;
	XmsBlock &b = _xmsBlocks[handle];
	// Must come before the block is replaced, which loses its size. The 4 bytes match those
	// memAllocTrack added.
	_xmsAccountedBytes -= b.size + 4;
	b = XmsBlock();
	_xmsBlockCount--;
	return 0;
}

bool NibraEngine::xmsCopyIn(uint16 handle, uint32 offset, const byte *data, uint32 length) {
	XmsMove m;
	m.length = length;
	m.destHandle = handle;
	m.destOffset = offset;
	m.sourceBuffer = data;
	return xmsTransfer(m) == 0;
}

int32 NibraEngine::xmsTransfer(const XmsMove &move) {
	const byte *source = move.sourceBuffer;
	byte *dest = move.destBuffer;
	// Handle 0 selects the caller's buffer, whose length is unknown here: the caller must make
	// sure it holds offset plus length bytes.
	uint32 sourceLimit = 0xFFFFFFFF;
	uint32 destLimit = 0xFFFFFFFF;
	if (move.sourceHandle != 0) {
		if (move.sourceHandle > kXmsHandles || !_xmsBlocks[move.sourceHandle].live)
			return -1;
		source = _xmsBlocks[move.sourceHandle].data.data();
		sourceLimit = _xmsBlocks[move.sourceHandle].size;
	}
	if (move.destHandle != 0) {
		if (move.destHandle > kXmsHandles || !_xmsBlocks[move.destHandle].live)
			return -1;
		dest = _xmsBlocks[move.destHandle].data.data();
		destLimit = _xmsBlocks[move.destHandle].size;
	}
	if (!source || !dest)
		return -1;
	// Written as a subtraction because offset plus length could wrap. In a block of 1024 bytes,
	// offset 1000 allows length 24 but not 25.
	if (move.sourceOffset > sourceLimit || move.length > sourceLimit - move.sourceOffset)
		return -1;
	if (move.destOffset > destLimit || move.length > destLimit - move.destOffset)
		return -1;
	// Both handles may name the same block, so the ranges can overlap.
	if (move.length)
		memmove(dest + move.destOffset, source + move.sourceOffset, move.length);
	return 0;
}

void NibraEngine::xmsReset() {
	for (uint16 h = 1; h <= kXmsHandles; h++)
		if (_xmsBlocks[h].live)
			memFreeTrack(h);
	// Left set, these would name slots that memAllocTrack may hand to other blocks.
	_environmentHandle = 0;
	_tablesHandle = 0;
	_xmsAccountedBytes = 0;
}

} // End of namespace Nibra
