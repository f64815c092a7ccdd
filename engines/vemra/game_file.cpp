// Opening the run file, its directory and its two record readers.

#include "vemra/game_file.h"

#include "common/endian.h"
#include "common/ptr.h"
#include "common/textconsole.h"

namespace Vemra {

namespace {

// Indexed by the number of bytes that follow. Up to three bytes, each length starts where the
// shorter one ends: one byte plus two bits covers 1024 values from 128, so two bytes start at
// 1152.
const int32 kNegativeBase[5] = { 0, -1, -1025, -263169, 1151 };
const int32 kPositiveBias[5] = { 0, 128, 1152, 263296, 0 };

} // End of anonymous namespace

// The added 144 covers a last group that is not full: 10 bytes give 84 + 144 = 228. The product
// needs 64 bits.
uint64 GameFile::maxUnpackedSize(uint32 packed) {
	return (uint64)packed * 144 / 17 + 144;
}

GameFile::GameFile()
	: version(24), dirCount(0), dataBase(0), tailLength(0), lastRawSize(0), lastUnpackedSize(0), lastDataPos(0) {
}

bool GameFile::open(const Common::Path &path) {
	if (!Common::File::open(path))
		return false;
	return readDirectory();
}

bool GameFile::readDirectory() {
	dirs.clear();
	dirCount = 0;
	dataBase = 0;
	tailLength = 0;
	const int64 fileSize = size();
	if (fileSize < kTrailerSize || !seek(-kTrailerSize, SEEK_END))
		return false;
	// The three trailer fields are read in file order, so the magic is checked last.
	const uint32 headerLength = readUint32LE();
	skip(4);
	if (readUint32LE() != kMagic || err())
		return false;
	// A header or directory larger than the file is a broken trailer.
	if ((uint64)headerLength + kTrailerSize > (uint64)fileSize)
		return false;
	tailLength = headerLength + kTrailerSize;
	byte header[8] = { 0 };
	// A header shorter than 8 bytes leaves the missing bytes 0.
	if (!seek(-(int64)tailLength, SEEK_END) || read(header, MIN<uint32>(headerLength, 8)) != MIN<uint32>(headerLength, 8))
		return false;
	dirCount = (uint8)READ_LE_UINT32(header);
	dataBase = READ_LE_UINT32(header + 4);
	// Distance of the directory from the end of the file: 3 entries and an 8-byte header give 15 +
	// 20 = 35.
	const uint64 dirStart = (uint64)dirCount * 5 + tailLength;
	if (dirStart > (uint64)fileSize || !seek(-(int64)dirStart, SEEK_END))
		return false;
	dirs.resize(dirCount);
	for (GameFileDir &d : dirs) {
		d.offset = readUint32LE();
		d.id = readByte();
	}
	return !err();
}

// With a repeated id the first entry wins.
int16 GameFile::findDirByID(uint32 id) const {
	for (uint i = 0; i < dirs.size(); i++)
		if (dirs[i].id == id)
			return (int16)i;
	return -1;
}

bool GameFile::seekDir(uint32 id) {
	const int16 i = findDirByID(id);
	if (i < 0)
		return false;
	// Directory offsets count from dataBase, not from the start of the file.
	return seek((int64)dataBase + dirs[i].offset, SEEK_SET);
}

// The lowest byte comes first; n must not exceed 4, or the shift would pass the width of the
// result.
uint32 GameFile::readLE(uint32 n) {
	uint32 v = 0;
	for (uint32 k = 0; k < n; k++)
		v |= (uint32)readByte() << (8 * k);
	return v;
}

// A first byte below 0x80 is the value itself. Otherwise bit 0x20 selects the biased form, whose
// two low bits extend the bytes that follow: A1 05 gives 256 + 5 + 128 = 389, and B1 05, with the
// sign bit 0x10, gives -1 - 261 = -262.
int32 GameFile::readPackedInt() {
	const byte b = readByte();
	if (b < 0x80)
		return b;
	const bool biased = (b & 0x20) != 0;
	// The plain form holds its byte count in the low five bits. Bytes past the fourth are skipped
	// so that the next read starts at the right place.
	uint32 n = biased ? ((b >> 2) & 3) + 1 : (b & 0x1F);
	uint32 pad = 0;
	if (n > 4) {
		pad = n - 4;
		n = 4;
	}
	uint32 v = readLE(n);
	if (pad > 0) {
		skip(pad);
		warning("readPackedInt skipped %d", (int)pad);
	}
	// No sign is extended here: two bytes FF FF give 65535.
	if (!biased)
		return (int32)v;
	v += n == 4 ? (uint32)(b & 3) : (uint32)(b & 3) << (8 * n);
	if (b & 0x10)
		return (int32)((uint32)kNegativeBase[n] - v);
	return (int32)(v + (uint32)kPositiveBias[n]);
}

bool GameFile::readCompressedData(Common::Array<byte> *out) {
	const byte h = readByte();
	if (!(h & 0x80) || err() || eos())
		return false;
	lastRawSize = 0;
	lastUnpackedSize = 0;
	// The short form keeps the length in the head byte: 0xC5 announces 5 stored bytes.
	if (h & 0x40) {
		lastRawSize = h & 0x1F;
	} else {
		// Otherwise the length fields have 1 to 4 bytes each. Version 11 lays them out differently
		// and gives no unpacked size, so its records are returned as stored.
		const uint32 n = (h & 3) + 1;
		if (version == 11) {
			skip(n);
			lastRawSize = readLE(n);
			skip(n + 1);
		} else {
			lastRawSize = readLE(n);
			if (h & 0x0C)
				lastUnpackedSize = readLE(n);
		}
	}
	if (lastRawSize == 0 || err() || eos())
		return false;
	lastDataPos = (uint32)pos();
	// The stored bytes must be in the file before anything is allocated for them.
	if ((int64)lastRawSize > size() - pos())
		return false;
	out->resize(lastRawSize);
	if (read(out->data(), lastRawSize) != lastRawSize)
		return false;
	// Up to version 21 the bytes are handed over as stored, even if an unpacked size was read.
	if (lastUnpackedSize == 0 || version <= 21)
		return true;
	if (lastUnpackedSize > maxUnpackedSize(lastRawSize)) {
		warning("The record at %u of %u bytes would unpack to %u bytes, more than it can hold", lastDataPos, lastRawSize,
		        lastUnpackedSize);
		return false;
	}
	Common::Array<byte> packed;
	packed.resize(lastUnpackedSize);
	memset(packed.data(), 0, lastUnpackedSize);
	// The swap leaves the file's bytes in packed and the zeroed buffer in out. The zeros matter:
	// decompress leaves bytes unwritten for a distance of 0 or when the input ends early.
	packed.swap(*out);
	return decompress(&packed, out);
}

Common::Array<byte> *GameFile::readCompressedData() {
	// The scoped pointer frees the array on failure; release hands it to the caller.
	Common::ScopedPtr<Common::Array<byte> > out(new Common::Array<byte>());
	if (!readCompressedData(out.get()))
		return nullptr;
	return out.release();
}

namespace {

// Copies a match of length bytes from distance bytes back (distance 1 repeats the last byte; a
// source that overlaps the bytes it writes repeats its first distance bytes).
inline void copyMatch(byte *dst, uint32 distance, uint32 length) {
	if (distance == 1) {
		memset(dst, dst[-1], length);
	} else if (distance >= length) {
		memcpy(dst, dst - distance, length);
	} else {
		// Must go upwards byte by byte, as it reads what it has just written: distance 2 and
		// length 5 after AB give ABABA. memcpy does not allow such an overlap.
		for (uint32 k = 0; k < length; k++)
			dst[k] = dst[(int32)k - (int32)distance];
	}
}

} // End of anonymous namespace

// Each flag byte describes eight items, lowest bit first: a set bit is one literal byte, a clear
// bit a two-byte match.
bool GameFile::decompress(const Common::Array<byte> *in, Common::Array<byte> *out) {
	const uint32 inSize = in->size();
	const uint32 outSize = out->size();
	const byte *src = in->data();
	byte *dst = out->data();
	// An item takes at most 2 bytes in and makes at most 18 out.
	const uint32 kGroupIn = 8 * 2, kGroupOut = 8 * 18;
	uint32 i = 0, o = 0;
	while (i < inSize) {
		uint32 flags = src[i++];
		if (inSize - i >= kGroupIn && outSize - o >= kGroupOut) {
			// The eight items of the group are within both buffers: only the distances are checked.
			for (int bit = 0; bit < 8; bit++, flags >>= 1) {
				if (flags & 1) {
					dst[o++] = src[i++];
					continue;
				}
				const byte lo = src[i], hi = src[i + 1];
				i += 2;
				const uint32 length = (hi & 0x0F) + 3;
				// The pair 04 12 means length 2 + 3 = 5 and distance 4 + 256 = 260.
				const uint32 distance = lo + (hi >> 4) * 256;
				if (distance > o)
					return false;
				// Distance 0 writes nothing but still moves the output on, so those bytes keep
				// what the caller put there.
				if (distance)
					copyMatch(dst + o, distance, length);
				o += length;
			}
			continue;
		}
		for (int bit = 0; bit < 8; bit++, flags >>= 1) {
			// Input may end between two items of a group; that is a normal end, even with output
			// room left.
			if (i >= inSize)
				return true;
			if (flags & 1) {
				if (o >= outSize)
					return false;
				dst[o++] = src[i++];
				continue;
			}
			if (i + 1 >= inSize)
				return false;
			const byte lo = src[i], hi = src[i + 1];
			i += 2;
			const uint32 length = (hi & 0x0F) + 3;
			const uint32 distance = lo + (hi >> 4) * 256;
			if (distance > o || length > outSize - o)
				return false;
			if (distance)
				copyMatch(dst + o, distance, length);
			o += length;
		}
	}
	return true;
}

} // End of namespace Vemra
