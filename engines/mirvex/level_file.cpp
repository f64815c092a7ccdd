/*
 * Converts levels between LevelMap and a big-endian byte form, and packs a set of them into one
 * file with a short header and a size before each block. writeLevel and readLevel handle a single
 * block and must name the fields in the same order, since nothing in the block marks them. The
 * file reader gives each block its own substream, so a damaged block cannot read on into the next.
 * It collects everything in a temporary array and touches the caller's levels only once all blocks
 * have passed.
 */
#include "mirvex/level_file.h"

#include "common/memstream.h"
#include "common/stream.h"
#include "common/substream.h"

#include "mirvex/mirvex.h"

namespace Mirvex {

const char *const kLevelFileName = "LEVELS.MVX";

namespace {

const uint16 kLevelFileVersion = 1;
// 31 x 31 cells with 5 slots of 5 bytes make 24025 bytes.
const uint32 kFeatureBytes = kFeatureGrid * kFeatureGrid * kFeatureSlots * 5;

} // End of anonymous namespace

bool readLevel(Common::ReadStream &in, LevelMap &map) {
	map.clear();
	if (in.read(map.walls, sizeof(map.walls)) != sizeof(map.walls))
		return false;
	Common::Array<byte> bytes;
	bytes.resize(kFeatureBytes);
	if (in.read(bytes.data(), kFeatureBytes) != kFeatureBytes)
		return false;
	const byte *b = bytes.data();
	// The pointer moves 5 bytes per slot in the order x, y, slot, so it uses up the buffer exactly
	// as long as the array's dimensions match kFeatureBytes.
	for (auto &column : map.features) {
		for (auto &cell : column) {
			for (WallFeature &f : cell) {
				f.type = b[0];
				f.closed = b[1];
				f.destLevel = b[2];
				f.destX = b[3];
				f.destY = b[4];
				b += 5;
			}
		}
	}
	if (in.read(map.robots, sizeof(map.robots)) != sizeof(map.robots) || in.read(map.food, sizeof(map.food)) != sizeof(map.food))
		return false;
	map.startX = in.readByte();
	map.startY = in.readByte();
	map.startHeading = in.readByte();
	const uint16 things = in.readUint16BE();
	// The count is checked before the loop, so a damaged one cannot make the list grow past the
	// limit.
	if (in.eos() || in.err() || things > kMaxLevelRecords || map.startX >= kMapSize || map.startY >= kMapSize)
		return false;
	for (int i = 0; i < things; i++) {
		Thing t;
		t.type = in.readByte();
		t.alive = in.readByte() != 0;
		t.loc.heading = in.readByte();
		t.loc.x = in.readSint32BE();
		t.loc.y = in.readSint32BE();
		// The cell is not stored but derived from the fine position, 256 units to a cell: x = 1300
		// lies in cell 5.
		t.loc.cellX = t.loc.x >> 8;
		t.loc.cellY = t.loc.y >> 8;
		map.things.push_back(t);
	}
	const uint16 moved = in.readUint16BE();
	if (in.eos() || in.err() || moved > kMaxLevelRecords)
		return false;
	for (int i = 0; i < moved; i++) {
		MovedObject m;
		m.type = in.readByte();
		m.level = in.readByte();
		m.x = in.readByte();
		m.y = in.readByte();
		// A load the forklift set down: on a level and a cell of the map.
		const bool load = m.type == kObjectCryo || m.type == kObjectBox || m.type == kObjectCrate || m.type == kObjectTeleporter ||
		                  m.type == kObjectReactorCore;
		if (!load || m.level < 1 || m.level > kLevelCount || m.x >= kMapSize || m.y >= kMapSize)
			return false;
		map.moved.push_back(m);
	}
	// The end flag is set by reading past the end, so a block that stops right after its last
	// field passes.
	return !in.eos() && !in.err();
}

void writeLevel(Common::WriteStream &out, const LevelMap &map) {
	out.write(map.walls, sizeof(map.walls));
	Common::Array<byte> bytes;
	bytes.reserve(kFeatureBytes);
	for (const auto &column : map.features) {
		for (const auto &cell : column) {
			for (const WallFeature &f : cell) {
				const byte b[5] = { f.type, f.closed, f.destLevel, f.destX, f.destY };
				bytes.insert(bytes.end(), b, b + 5);
			}
		}
	}
	out.write(bytes.data(), bytes.size());
	out.write(map.robots, sizeof(map.robots));
	out.write(map.food, sizeof(map.food));
	out.writeByte(map.startX);
	out.writeByte(map.startY);
	out.writeByte(map.startHeading);
	out.writeUint16BE((uint16)map.things.size());
	for (const Thing &t : map.things) {
		out.writeByte((byte)t.type);
		out.writeByte(t.alive ? 1 : 0);
		out.writeByte(t.loc.heading);
		out.writeSint32BE(t.loc.x);
		out.writeSint32BE(t.loc.y);
	}
	out.writeUint16BE((uint16)map.moved.size());
	for (const MovedObject &m : map.moved) {
		out.writeByte(m.type);
		out.writeByte(m.level);
		out.writeByte(m.x);
		out.writeByte(m.y);
	}
}

Common::Array<byte> writeLevelFile(const LevelMap *levels, int count) {
	Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
	out.write("MVXM", 4);
	out.writeUint16BE(kLevelFileVersion);
	out.writeByte((byte)count);
	for (int i = 0; i < count; i++) {
		// Each block is built in its own stream first, because its size has to be written ahead of
		// it.
		Common::MemoryWriteStreamDynamic block(DisposeAfterUse::YES);
		writeLevel(block, levels[i]);
		out.writeUint32BE(block.size());
		out.write(block.getData(), block.size());
	}
	return Common::Array<byte>(out.getData(), out.size());
}

bool readLevelFile(const byte *data, uint32 size, LevelMap *levels, int &count) {
	Common::MemoryReadStream in(data, size);
	byte magic[4];
	if (in.read(magic, 4) != 4 || memcmp(magic, "MVXM", 4) != 0)
		return false;
	const uint16 version = in.readUint16BE();
	const byte n = in.readByte();
	if (in.eos() || version != kLevelFileVersion || n < 1 || n > kLevelCount)
		return false;
	Common::Array<LevelMap> read;
	read.resize(kLevelCount);
	for (int i = 0; i < n; i++) {
		const uint32 blockSize = in.readUint32BE();
		if (in.eos() || blockSize > in.size() - in.pos())
			return false;
		const int64 start = in.pos();
		Common::SeekableSubReadStream block(&in, (uint32)start, (uint32)(start + blockSize));
		if (!readLevel(block, read[i]))
			return false;
		// Goes on from the stated size, not from where readLevel stopped, so extra bytes at the
		// end of a block are passed over.
		in.seek(start + blockSize);
	}
	// All kLevelCount entries are written, with empty maps after the first n, so the caller's
	// array must have room for that many.
	for (int i = 0; i < kLevelCount; i++)
		levels[i] = i < n ? read[i] : LevelMap();
	count = n;
	return true;
}

} // End of namespace Mirvex
