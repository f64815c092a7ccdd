// The console animator's screen side: plane layouts and clears, the graphics load list, the
// draw programs (tile and map uploads, dissolves), the sprite list with its snow flakes, the
// scroll registers, the text layer and the save dialog's cells, and the frame's render.

#include "veltrink/animator_scd.h"

#include "common/endian.h"
#include "common/textconsole.h"

#include "veltrink/util.h"

namespace Veltrink {

namespace {

struct PlaneLayout {
	uint16 planeA, planeB, window, sprites, hscroll;
	int width, height;
	uint32 tileArea;
};

// Indexed by _planeConfig. tileArea is the length from address 0 up to the lowest table: 0xB000 in
// the boot layout, 0xC000 in the others. updateScrollState() and the boot logo write some of these
// table addresses as literals (0xB800, 0xBE00, 0xF800), so a change here has to be made there too.
const PlaneLayout kPlaneLayouts[3] = {
	{0xE000, 0xC000, 0xB000, 0xBE00, 0xB800, 512, 512, 0xB000}, // the boot logo
	{0xE000, 0xC000, 0xF000, 0xFE00, 0xF800, 256, 512, 0xC000}, // normal
	{0xE000, 0xC000, 0xF000, 0xFE00, 0xF800, 512, 256, 0xC000}};

// A dissolve step k touches this byte of a tile row and keeps the pixel of this mask.
const uint8 kDissolveByte[8] = {2, 3, 1, 3, 0, 2, 0, 1};
// Steps 0 to 7 touch pixels 5, 6, 3, 7, 1, 4, 0 and 2 of a row, so eight different steps cover the
// whole row.
const uint8 kDissolveMask[8] = {0xF0, 0x0F, 0xF0, 0xF0, 0xF0, 0x0F, 0x0F, 0x0F};

const uint16 kSnowTilesLight[8] = {0x0301, 0x0303, 0x0305, 0x0302, 0x0448, 0x0448, 0x0448, 0x0448};
const uint16 kSnowTilesHeavy[4] = {0x03C4, 0x03C8, 0x03CC, 0x03D0};
const uint8 kSnowStartX[32] = {184, 24, 80, 216, 48, 168, 128, 196, 120, 16, 200, 104, 64, 248, 112, 160,
                               56, 232, 88, 176, 8, 156, 144, 92, 40, 164, 112, 32, 96, 208, 224, 124};
const int8 kSnowDrift[16] = {-1, 0, 1, -1, 0, 1, -1, 0, -1, 1, -1, 1, 0, -1, 0, -1};
// The row is the level less 3, the column changes with the flake and with every second frame; the
// value is the sideways step in pixels.
const uint8 kSnowSpeed[8][16] = {
	{1, 0, 1, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0, 0, 0, 1}, // level 3
	{1, 0, 1, 1, 2, 1, 0, 1, 1, 1, 1, 2, 0, 1, 2, 1},
	{1, 2, 1, 2, 1, 2, 2, 1, 1, 2, 1, 1, 2, 1, 2, 1},
	{1, 2, 1, 3, 2, 1, 2, 1, 2, 1, 1, 2, 1, 1, 2, 3},
	{2, 3, 1, 2, 3, 1, 2, 1, 1, 2, 2, 3, 2, 2, 2, 1},
	{2, 4, 3, 3, 2, 1, 3, 3, 4, 3, 4, 2, 3, 2, 2, 3},
	{4, 5, 3, 2, 5, 4, 4, 2, 3, 4, 5, 3, 4, 5, 3, 4},
	{4, 5, 4, 4, 4, 3, 5, 4, 3, 4, 3, 5, 4, 4, 3, 4}}; // level 10
const uint8 kSnowReentryX[8] = {0, 8, 16, 32, 40, 22, 24, 0};
const int kSnowFlakes[3] = {0, 33, 17}; // by level 1 and 2; every heavier level has 33

} // End of anonymous namespace

// A slot is free while its cmd is 0. The lowest free slot is taken and slots run in index order,
// so a program put into a freed low slot runs ahead of ones queued earlier. Returns false, with
// the queue unchanged, when all slots are taken.
bool Animator_SCD::enqueueDrawCommands(const ResourcePointer &commands) {
	for (int i = 0; i < kDrawCommands; i++) {
		DrawCommand &c = _drawCommands[i];
		if (c.cmd)
			continue;
		c.data = commands;
		c.cmd = commands[0];
		c.count = 0;
		// A dissolve into tile 0 is a program of its two bytes alone.
		const bool hasRecords = commands.dataSize() - commands.offset() > 2;
		c.records = hasRecords ? commands + 2 : ResourcePointer();
		return true;
	}
	return false;
}

void Animator_SCD::clearDrawCommands() {
	for (int i = 0; i < kDrawCommands; i++)
		_drawCommands[i].clear();
}

int Animator_SCD::pendingDrawCommands() const {
	int n = 0;
	for (int i = 0; i < kDrawCommands; i++)
		n += _drawCommands[i].cmd != 0;
	return n;
}

void Animator_SCD::initData(const ResourcePointer &data, uint8 arg) {
	_loadList = data;
	_initDataArg = arg;
}

void Animator_SCD::setPlaneMode(uint16 mode) {
	// The request is kept in one byte in which 0 means none: 0x100 would be cut to 0 and be lost
	// without a word.
	if (mode >> 8)
		error("Animator_SCD::setPlaneMode(): mode >> 8 == 0 fails for 0x%04x", mode);
	_pendingPlaneMode = (uint8)mode;
}

// The clears and the plane setup come before the uploads, which they would otherwise wipe out. A
// clear that loadDataFromGfxScript() requests is therefore carried out at the start of the next
// call.
void Animator_SCD::updateScreen(uint8 *screen) {
	// Variable 9 is a one-shot request: 0xFF lets plane B show plane A's map, another value gives
	// it back its own at 0xC000.
	if (uint8 move = _gfxState.getVar(9)) {
		_sr->setPlaneTableLocation(1, move == 0xFF ? 0xE000 : 0xC000);
		_gfxState.setVar(9, 0);
	}
	if (_clearRequests & 1)
		_sr->memsetVRAM(0xE000, 0, 4096);
	if (_clearRequests & 2)
		_sr->memsetVRAM(0xC000, 0, 4096);
	if (_clearRequests & 4)
		_sr->memsetVRAM(0, 0, kTextLayerSize);
	_clearRequests = 0;
	if (_pendingPlaneMode)
		reconfigPlanes();

	loadDataFromGfxScript();
	executeDrawCommands();
	drawAnimSprites();
	updateScrollState();

	// This follows updateScrollState(), which may just have switched the line interrupt off. With
	// hintEnable at 1 the transition has its own line counter, which must not be overwritten with
	// 0.
	const uint8 split = _gfxState.getVar(11);
	if (_transitions->scroll_getState().hintEnable != 1 && split != 0 && split != 0xFF) {
		// The palette's line handlers count every line.
		_sr->hINT_setCounter(0);
		_sr->hINT_enable(true);
	}
	_sr->setRenderColorTable(_palette->getSystemPalette(), 0, 64);
	_sr->renderUpdate(screen, _changedTop, _changedBottom);
}

void Animator_SCD::changedRows(int &top, int &bottom) const {
	top = _changedTop;
	bottom = _changedBottom;
}

// Without a pending mode the current layout is set up again; the boot logo relies on this when it
// sets _planeConfig to 0 itself. A pending 0xFF selects layout 1, any other pending value layout
// 2.
void Animator_SCD::reconfigPlanes() {
	const bool pending = _pendingPlaneMode != 0;
	if (_pendingPlaneMode == 0xFF)
		_planeConfig = 1;
	else if (pending)
		_planeConfig = 2;
	if (_planeConfig == 0 || pending) {
		_sr->memsetVRAM(0, 0, 0x10000);
		_sr->setVScrollMode(0);
		_sr->setHScrollMode(0);
		_sr->hINT_enable(false);
	}
	const PlaneLayout &l = kPlaneLayouts[_planeConfig];
	_sr->setupPlaneAB(l.width, l.height);
	_sr->setPlaneTableLocation(0, l.planeA);
	_sr->setPlaneTableLocation(1, l.planeB);
	_sr->setPlaneTableLocation(2, l.window);
	_sr->setSpriteTableLocation(l.sprites);
	_sr->setHScrollTableLocation(l.hscroll);
	// 4096 bytes are a whole map in layouts 1 and 2 (2048 cells of two bytes). The boot layout's
	// 512 x 512 maps are twice as long, but there the full clear above has already covered them.
	_sr->memsetVRAM(l.planeA, 0, 4096);
	_sr->memsetVRAM(l.planeB, 0, 4096);
	_sr->memsetVRAM(l.hscroll, 0, 512);
	_sr->memsetVRAM(0, 0, l.tileArea);
	_pendingPlaneMode = 0;
}

// A packed block starts with its unpacked length in 16 bits, the packed data follow. Output that
// differs from this length, for example because dstSize is smaller, ends in an error, so callers
// can rely on the returned length.
uint16 Animator_SCD::decodeBlock(const ResourcePointer &block, uint8 *dst, uint32 dstSize, const char *caller) {
	const uint16 length = block.readUINT16();
	const uint32 avail = block.dataSize() - block.offset();
	const int got = Util::decodeSCDData(block() + 2, avail - 2, dst, MIN<uint32>(dstSize, length));
	if (got != (int)length)
		error("%s%s(): Decode size mismatch", filePrefix(block).c_str(), caller);
	return length;
}

void Animator_SCD::checkTemp(int32 start, uint32 length, const char *caller, const ResourcePointer *askedBy) const {
	// The length is compared with the room left after start, not start + length with the size, so
	// that a huge length cannot wrap round and pass. start is signed because record offsets may be
	// negative.
	if (start < 0 || (uint32)start > kTempBufferSize || length > kTempBufferSize - (uint32)start)
		error("%s%s(): Offset %d is out of bounds (data size %d)", askedBy ? filePrefix(*askedBy).c_str() : "", caller,
		      (int)start, (int)kTempBufferSize);
}

void Animator_SCD::upload(int32 start, uint32 length, uint16 destination, const char *caller,
                          const ResourcePointer *askedBy) {
	checkTemp(start, length, caller, askedBy);
	_sr->loadToVRAM(_tempBuffer.data() + start, length, destination);
}

void Animator_SCD::loadDataFromGfxScript() {
	// Variable 0 runs a reset over two calls: 1 becomes 2 and requests the clearing of both plane
	// maps, then 2 becomes 0. Neither call loads anything, so the clear is done before the next
	// block arrives.
	if (uint8 reset = _gfxState.getVar(0)) {
		if (reset == 1) {
			_gfxState.setVar(0, 2);
			_clearRequests |= 3;
		} else {
			_gfxState.setVar(0, 0);
		}
		return;
	}
	if (!_gfxState.getVar(8))
		return;
	// The delay belongs to the entry loaded last: with 2, two calls only count down and the third
	// loads the next block.
	if (_loadDelay) {
		_loadDelay--;
		return;
	}
	// The end mark is seen in a later call than the last upload. Variable 8 stays set until then
	// and holds back the draw programs.
	if (_loadList.readUINT16() == 0xFFFF) {
		_gfxState.setVar(8, 0);
		return;
	}
	// An entry has 8 bytes: source (32 bits, the low 24 used), delay, destination. One block is
	// loaded a call.
	const uint32 source = _loadList.readIncrUINT32() & 0xFFFFFF;
	_loadDelay = _loadList.readIncrSINT16();
	const uint16 destination = _loadList.readIncrUINT16();
	const uint16 length = decodeBlock(_loadList.makePtr(source), _tempBuffer.data(), kTempBufferSize, "loadDataFromGfxScript");
	_sr->loadToVRAM(_tempBuffer.data(), length, destination);
}

// Runs programs until one of them lacks the go-on bit 0x40; those behind it wait for the next
// frame.
void Animator_SCD::executeDrawCommands() {
	if (_gfxState.getVar(8))
		return;
	for (int i = 0; i < kDrawCommands; i++) {
		DrawCommand &c = _drawCommands[i];
		if (c.cmd && !executeDrawCommand(c))
			return;
	}
}

// Each pass of eight counts visits every row once, and each pass shifts the step by 5. As 5 and 8
// have no common factor, 64 counts reach all 64 pixels of a tile once. Count 9 gives row 1 and
// step (1 + 5) & 7 = 6.
void Animator_SCD::dissolveStep(uint8 count, int &row, int &step) const {
	row = count & 7;
	step = (row + (count >> 3) * 5) & 7;
}

// The command byte holds the type in bits 0 to 3, the work area in bits 4 and 5, go on in bit 6
// and "already unpacked" in bit 7. The return value is the go-on bit, also for a program that
// needs further frames.
bool Animator_SCD::executeDrawCommand(DrawCommand &c) {
	static const char *const kCaller = "executeDrawCommands";
	const int32 work = ((c.cmd >> 4) & 3) * kWorkAreaSize;
	const bool goOn = (c.cmd & 0x40) != 0;
	const uint8 type = c.cmd & 0x0F;
	// The program's own faults, and the work memory its records name, are told naming its file.
	if (type > 5)
		error("%s%s(): Invalid instruction", filePrefix(c.data).c_str(), kCaller);

	// A list that is empty from the start has nothing to do.
	if (type != 5 && c.records.readUINT16() == 0xFFFF) {
		c.clear();
		return goOn;
	}
	DrawRecord r = {0, 0, 0, 0};
	if (type != 5) {
		// Read through a copy: c.records has to stay at the record, since type 4 reads the same
		// one every frame and types 0 and 1 step over it themselves.
		ResourcePointer in = c.records;
		r.source = in.readIncrUINT32();
		r.destination = in.readIncrUINT16();
		r.offset = in.readIncrSINT16();
		r.length = in.readIncrUINT16();
	}

	// With bit 7 set the work area is used as it stands. Type 4 depends on this, because unpacking
	// again would bring back the pixels already dissolved.
	if (type != 2 && type != 5 && !(c.cmd & 0x80)) {
		const ResourcePointer block = c.data.makePtr(r.source);
		const uint16 packed = block.readUINT16();
		if (packed) {
			decodeBlock(block, _tempBuffer.data() + work, kTempBufferSize - work, kCaller);
		} else if (r.length && r.offset == 0) {
			// A block stored as it is, its zero length word included.
			block.checkOffset(r.length - 1, kCaller);
			checkTemp(work, r.length, kCaller, &c.data);
			memcpy(_tempBuffer.data() + work, block(), r.length);
		} else {
			error("%s%s(): Unhandeled condition", filePrefix(c.data).c_str(), kCaller);
		}
	}

	switch (type) {
	case 0:
	case 1:
		// One record a call. The end is looked for straight after the ten-byte step, so the slot
		// is free without an idle frame.
		upload(work + r.offset, r.length, r.destination, kCaller, &c.data);
		c.records += 10;
		if (c.records.readUINT16() == 0xFFFF)
			c.clear();
		break;
	case 2:
		// Unpacked sources, all records in one frame. The reads move the pointer on, so the loop
		// has no step of its own.
		for (ResourcePointer in = c.records; in.readUINT16() != 0xFFFF;) {
			const ResourcePointer source = c.data.makePtr(in.readIncrUINT32());
			const uint16 destination = in.readIncrUINT16();
			const int16 offset = in.readIncrSINT16();
			const uint16 length = in.readIncrUINT16();
			if (length)
				source.checkOffset(length - 1, kCaller);
			checkTemp(work + offset, length, kCaller, &c.data);
			memcpy(_tempBuffer.data() + work + offset, source(), length);
			upload(work + offset, length, destination, kCaller, &c.data);
		}
		c.clear();
		break;
	case 3: {
		c.cmd |= 0x80;
		upload(work + r.offset, r.length, r.destination, kCaller, &c.data);
		// One unpacked block feeds several uploads: the records after the first have no source and
		// are six bytes long.
		for (ResourcePointer in = c.records + 10; in.readUINT16() != 0xFFFF;) {
			const uint16 destination = in.readIncrUINT16();
			const int16 offset = in.readIncrSINT16();
			const uint16 length = in.readIncrUINT16();
			upload(work + offset, length, destination, kCaller, &c.data);
		}
		c.clear();
		break;
	}
	case 4: {
		c.cmd |= 0x80;
		int row, step;
		dissolveStep(c.count, row, step);
		const int32 first = work + r.offset;
		const uint32 tiles = r.length / 32;
		// The loop below changes the work memory before upload() makes its own check, so the range
		// is tested here first.
		checkTemp(first, tiles * 32, kCaller, &c.data);
		// For count 9 (row 1, step 6) this is byte 4 of the first tile, and the mask 0x0F clears
		// the leftmost pixel of that row in every tile.
		uint8 *p = _tempBuffer.data() + first + 4 * row + kDissolveByte[step];
		for (uint32 t = 0; t < tiles; t++)
			p[32 * t] &= kDissolveMask[step];
		upload(first, r.length, r.destination, kCaller, &c.data);
		// Count 64 repeats the pixel of count 0, so the picture is complete after 64 frames and
		// the 65th frees the slot.
		if (++c.count == 65)
			c.clear();
		break;
	}
	case 5: {
		uint8 *tile = _tempBuffer.data() + work;
		if (c.count == 0)
			memset(tile, 0, 32);
		int row, step;
		dissolveStep(c.count, row, step);
		// The reverse of type 4: the pixel that the mask would clear is set to colour 7. The tile
		// builds up in the work area, which has to stay untouched for the 65 frames.
		tile[4 * row + kDissolveByte[step]] |= (uint8)(~kDissolveMask[step] & 0x77);
		_sr->loadToVRAM(tile, 32, 0);
		if (++c.count == 65)
			c.clear();
		break;
	}
	default:
		break;
	}
	return goOn;
}

// n is the next free entry, counted from 1. Just the first entry is zeroed, because the snow
// flakes read back what they wrote into the buffer a frame before. The snow goes between slots 31
// and 32, thus behind the sprites of the lower slots and in front of the higher ones.
void Animator_SCD::drawAnimSprites() {
	memset(_spriteBuffer, 0, 8);
	int n = 1;
	const uint16 frame = _gfxState.frameCount();
	for (int i = 0; i < kSlots; i++) {
		// A blink mask hides the object on frames that share a bit with it: with 4, frames 0 to 3
		// show it and 4 to 7 do not. 0xFFFF hides it on every frame.
		const AnimObject &a = *_animations[i];
		if (a.active && a.hasFrame && !(a.status & 2) && a.blinkMask != 0xFFFF && !(a.blinkMask & frame))
			n = generateSpriteData(a, n);
		if (i == 31)
			n = generateSnowFlakesSpriteData(n);
	}
	const int entries = n - 1;
	// Byte 3 is the link to the next sprite; 0 ends the chain. With no sprites the zeroed first
	// entry is still sent, so last frame's list does not stay on screen.
	if (entries)
		spriteEntry(entries)[3] = 0;
	_sr->loadToVRAM(_spriteBuffer, 2 * MAX(4, 4 * entries), kSpriteTable);
}

int Animator_SCD::generateSpriteData(const AnimObject &a, int n) {
	// 16.16 positions added as the console's 32-bit registers add them, wrapping; only the
	// whole part's low 16 bits reach the sprite list.
	uint32 bx = (uint32)a.posX + (128u << 16);
	uint32 by = (uint32)a.posY + (128u << 16);
	const ScrollState &scroll = _transitions->scroll_getState();
	if (a.drawFlags & 4) {
		bx += (uint32)(int32)scroll.baseOffsets[0] << 16;
		by += (uint32)(int32)scroll.baseOffsets[1] << 16;
	}
	if (a.drawFlags & 8) {
		bx += (uint32)(int32)scroll.baseOffsets[2] << 16;
		by += (uint32)(int32)scroll.baseOffsets[3] << 16;
	}
	ResourcePointer in = a.frameData;
	int pieces = in.readIncrUINT16() + 1;
	for (; pieces > 0 && n <= kSpriteEntries; pieces--) {
		int16 yo = in.readIncrSINT16();
		const uint16 z = in.readIncrUINT16();
		const uint16 attr = in.readIncrUINT16();
		int16 xo = in.readIncrSINT16();
		// Mirrors the piece about the object's origin; bits 8 and 9 of z hold its height in cells
		// less 1. Two cells at -16 go to -8 - (8 - 16) = 0, so rows -16 to -1 become 0 to 15. The
		// width in bits 10 and 11 works alike.
		if (a.drawFlags & 2)
			yo = (int16)(-8 - (8 * ((z >> 8) & 3) + yo));
		if (a.drawFlags & 1)
			xo = (int16)(-8 - (8 * ((z >> 10) & 3) + xo));
		// The flip bits are combined by exclusive or, so a piece already mirrored in the frame
		// data turns back when the whole object is mirrored. spriteMods adds the priority bit and
		// sets bits in the tile number.
		uint16 out = (uint16)(((a.drawFlags & 3) << 11) ^ (attr | ((a.spriteMods & 4) << 13) | ((a.spriteMods >> 3) & 0x1F)));
		if (a.paletteByte & 0x80)
			out = (uint16)((out & 0x9FFF) | ((a.paletteByte & 3) << 13));
		uint8 *e = spriteEntry(n);
		WRITE_BE_UINT16(e, (uint16)((by >> 16) + yo));
		WRITE_BE_UINT16(e + 2, (uint16)(z + n));
		WRITE_BE_UINT16(e + 4, out);
		WRITE_BE_UINT16(e + 6, (uint16)((bx >> 16) + xo));
		n++;
	}
	return n;
}

// The sprite buffer is the flakes' only memory: each reads its column and tile of the last frame
// from its own entry. If other sprites shift the entries, the tile test below normally fails and
// the flake starts anew from kSnowStartX.
int Animator_SCD::generateSnowFlakesSpriteData(int n) {
	const int level = _gfxState.getVar(12);
	if (level == 0 || level > 12)
		return n;
	const uint16 frame = _gfxState.frameCount();
	const int h = frame >> 1;
	const int flakes = level <= 2 ? kSnowFlakes[level] : 33;
	for (int f = 0; f < flakes && n <= kSpriteEntries; f++, n++) {
		uint8 *e = spriteEntry(n);
		const int d = n - 1;
		int oa = READ_BE_UINT16(e + 4);
		// Column 200 is stored as 328, read back as 72 and becomes 0xFFC8: still 128 or more for
		// the test of the halves below, and 200 again once masked with 0xFF.
		int ox = ((READ_BE_UINT16(e + 6) & 0xFF) - 128) & 0xFFFF;
		// The height comes from the frame counter alone. Every fourth entry falls a pixel in two
		// frames, the others one in four; at 127 it wraps to 0.
		const int r = (n % 4 == 0) ? ((h - 8 * n) & 127) : ((8 * d + (h >> 1)) & 127);
		int x, y;
		uint16 size, tile;
		if (level <= 2) {
			const uint16 *tiles = kSnowTilesLight + (level - 1) * 4;
			y = r + 8;
			// The tile must be the one that line and flake gave for the old column; the same
			// formula picks the new tile below, so the two have to be changed together.
			if (tiles[((d + ox) >> 3) & 3] != (oa & 0x7FF)) {
				oa = 0x2000;
				ox = kSnowStartX[d & 31];
			}
			x = (ox + kSnowDrift[(d + h) & 15]) & 0xFF;
			const bool light = level == 1;
			if (x < (light ? 32 : 56) || x >= (light ? 224 : 176) || y >= (light ? 136 : 120))
				y = 0;
			size = light ? 0 : 0x0500;
			tile = tiles[((d + x) >> 3) & 3];
		} else {
			y = r;
			if (kSnowTilesHeavy[((d + ox) >> 3) & 3] != (oa & 0x7FF)) {
				oa = 0x4000;
				ox = kSnowStartX[d & 31];
			}
			// Levels 11 and 12 fall as fast as level 10.
			const int s = kSnowSpeed[MIN(level, 10) - 3][(d + h) & 15];
			// Flakes move outwards from the middle and come back near it: from 17 with speed 4 one
			// reaches 13, which is under 16, and on a frame with frame & 7 == 3 returns at 127 -
			// 32 = 95.
			if (ox < 128) {
				x = ox - s;
				if (x < 16)
					x = 127 - kSnowReentryX[frame & 7];
			} else {
				x = (ox + s) & 0xFF;
				if (x > 215)
					x = kSnowReentryX[frame & 7] + 128;
			}
			if (x < 16)
				y = 0;
			else if (y > 111)
				y = -4;
			size = 0x0500;
			tile = kSnowTilesHeavy[((d + x) >> 3) & 3];
		}
		WRITE_BE_UINT16(e, (uint16)(y + 128));
		WRITE_BE_UINT16(e + 2, (uint16)(size | n));
		WRITE_BE_UINT16(e + 4, (uint16)((oa & 0xF800) | tile));
		WRITE_BE_UINT16(e + 6, (uint16)(x + 128));
	}
	return n;
}

void Animator_SCD::updateScrollState() {
	if (!_transitions->nextFrame())
		return;
	const ScrollState &s = _transitions->scroll_getState();
	if (s.hintRequest) {
		_sr->hINT_enable(s.hintEnable != 0);
		_sr->hINT_setCounter(s.hintCounter);
		if (s.hintEnable != 1)
			_sr->enableDisplay(true);
	}
	_sr->writeUint16VSRAM(0, (uint16)(s.offsets[1] & 0x3FF));
	_sr->writeUint16VSRAM(2, (uint16)(s.offsets[3] & 0x3FF));
	if (!s.lineScrolling) {
		// Has to match the hscroll field of the current layout.
		const uint16 base = _planeConfig == 0 ? 0xB800 : 0xF800;
		_sr->setHScrollMode(0);
		_sr->writeUint16VRAM(base, (uint16)(s.offsets[0] & 0x3FF));
		_sr->writeUint16VRAM(base + 2, (uint16)(s.offsets[2] & 0x3FF));
	} else {
		_sr->setHScrollMode(2);
		for (int i = 0; i < s.lineCount && s.lineTable; i++)
			_sr->writeUint16VRAM((uint16)(0xF822 + 4 * i), (uint16)(s.lineTable[i] & 0x3FF));
	}
}

// Makes a pixel canvas of the text area: cell i shows tile i, so bytes sent to the start of video
// memory appear as text. The last cell shows tile 0, as tile 255, at 0x1FE0, is the solid one. The
// work copy is cleared now, video memory with the next updateScreen().
void Animator_SCD::resetTextFields() {
	uint8 *cells = _tempBuffer.data() + kTextCells;
	for (int i = 0; i < 255; i++)
		WRITE_BE_UINT16(cells + 2 * i, (uint16)(0x8000 + i));
	WRITE_BE_UINT16(cells + 2 * 255, 0x8000);
	_sr->loadToVRAM(cells, 512, 0xEC80);
	_clearRequests |= 4;
	memset(_tempBuffer.data() + kTextLayer, 0, kTextLayerSize);
	uint8 *solid = _tempBuffer.data() + kSolidTile;
	for (int i = 0; i < 16; i++)
		WRITE_BE_UINT16(solid + 2 * i, 0x7777);
	_sr->loadToVRAM(solid, 32, 0x1FE0);
}

void Animator_SCD::clearTextInputLine() {
	memset(_tempBuffer.data() + kTextLayer + 0xC00, 0, 800);
}

// A block of 1024 bytes is one row of 32 tiles and goes to the same offset in video memory. Block
// 3 starts at 0xC00, the row that clearTextInputLine() empties.
void Animator_SCD::renderTextBuffer(uint16 firstBlock, uint8 blockCount) {
	const uint16 at = (uint16)(firstBlock * 1024);
	const uint16 length = (uint16)(blockCount * 1024);
	// The text layer and the solid tile end 8 KB in; the work memory bounds a longer upload.
	upload(kTextLayer + at, length, at, "renderTextBuffer");
}

// Changes the map cells in the work area and uploads nothing itself. Times and numbers are packed
// decimal: a playTime of 0x1234 gives 12 and 34. A leading zero is not written, and its cell keeps
// what it had.
void Animator_SCD::updateSaveLoadDialog(SaveInfo &info) {
	uint8 *cells = _tempBuffer.data(); // work area 0, rows of 32 cells
	auto put = [cells](int cell, uint16 top) {
		WRITE_BE_UINT16(cells + 2 * cell, top);
		WRITE_BE_UINT16(cells + 2 * (cell + 32), (uint16)(top + 1));
	};
	auto digit = [&put](int cell, int d) { put(cell, (uint16)(0x4580 + 2 * d)); };
	for (int k = 0; k < 4; k++) {
		// Row 9, column 11 (9 * 32 + 11); each slot lies four rows further down. The mark at base
		// - 52 is two rows higher, in column 23.
		const int base = 299 + 128 * k;
		if (info.usedSlots & (1 << k)) {
			const SaveInfo::Slot &s = info.slots[k];
			const int hoursTens = (s.playTime >> 12) & 0xF;
			if (hoursTens)
				digit(base, hoursTens);
			digit(base + 1, (s.playTime >> 8) & 0xF);
			put(base + 2, 0x4594);
			digit(base + 3, (s.playTime >> 4) & 0xF);
			digit(base + 4, s.playTime & 0xF);
			put(base - 52, (uint16)(0x4596 + s.mark));
			const int numberTens = (s.saveNumber >> 4) & 0xF;
			if (numberTens)
				digit(base + 11, numberTens);
			digit(base + 12, s.saveNumber & 0xF);
		} else {
			for (int i = 0; i < 5; i++) {
				WRITE_BE_UINT16(cells + 2 * (base + i), (uint16)(0x459C + i));
				WRITE_BE_UINT16(cells + 2 * (base + 32 + i), (uint16)(0x45A1 + i));
			}
		}
	}
}

void Animator_SCD::hINTCallback(Graphics::SegaRenderer *renderer) {
	if (_palette)
		_palette->hINTCallback(renderer);
	if (_transitions)
		_transitions->hINTCallback(renderer);
}


} // End of namespace Veltrink
