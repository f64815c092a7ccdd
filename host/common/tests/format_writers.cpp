/*
 * Builds compressed streams, archives, resource forks and executables in memory, byte by byte, so
 * that tests have input with known contents. The writers assemble tables and data in separate
 * buffers, work out offsets from the buffer sizes and join the parts at the end. The two packers
 * search for matches by brute force, which suits small inputs. The sample generators depend only
 * on size and seed, and MemoryArchive serves named byte buffers through the archive interface.
 */
#include "format_writers.h"

#include "common/compression/deflate.h"
#include "common/crc.h"
#include "common/endian.h"
#include "common/memstream.h"

#include <algorithm>
#include <cctype>

namespace FormatWriters {

namespace {

void put16LE(Bytes &b, uint32 v) {
	b.push_back((byte)v);
	b.push_back((byte)(v >> 8));
}
void put32LE(Bytes &b, uint32 v) {
	put16LE(b, v & 0xFFFF);
	put16LE(b, v >> 16);
}
void put16BE(Bytes &b, uint32 v) {
	b.push_back((byte)(v >> 8));
	b.push_back((byte)v);
}
void put32BE(Bytes &b, uint32 v) {
	put16BE(b, v >> 16);
	put16BE(b, v & 0xFFFF);
}
void append(Bytes &b, const Bytes &more) {
	b.insert(b.end(), more.begin(), more.end());
}
void appendStr(Bytes &b, const std::string &s) {
	b.insert(b.end(), s.begin(), s.end());
}

} // End of anonymous namespace

Bytes toBytes(const std::string &s) {
	return Bytes(s.begin(), s.end());
}

// Patches a copy and leaves b as it was. A width other than 2 writes four bytes, and nothing
// checks the range, so each offset plus the width must lie within b.
Bytes withFields(const Bytes &b, std::initializer_list<Field> fields, int width, bool bigEndian) {
	Bytes out = b;
	for (const Field &f : fields) {
		if (width == 2 && bigEndian)
			WRITE_BE_UINT16(&out[f.at], (uint16)f.value);
		else if (width == 2)
			WRITE_LE_UINT16(&out[f.at], (uint16)f.value);
		else if (bigEndian)
			WRITE_BE_UINT32(&out[f.at], f.value);
		else
			WRITE_LE_UINT32(&out[f.at], f.value);
	}
	return out;
}

std::string toString(const Bytes &b) {
	return std::string(b.begin(), b.end());
}

Bytes sampleText(uint32 size, uint32 seed) {
	static const char *words[] = {"the ", "castle ", "gate ", "opens ", "slowly, ", "and ", "a ", "torch ", "flickers. ", "\n"};
	Bytes out;
	uint32 x = seed * 2654435761u + 1;
	while (out.size() < size) {
		// The word is picked from bits 16 and up because the low bits of such a generator repeat
		// after a short cycle.
		x = x * 1103515245u + 12345u;
		appendStr(out, words[(x >> 16) % 10]);
	}
	// The last word usually overshoots, so it is cut to give the exact size.
	out.resize(size);
	return out;
}

Bytes sampleNoise(uint32 size, uint32 seed) {
	Bytes out(size);
	// A zero state would stay zero through the shifts and XORs; mixing in the constant keeps seed
	// 0 from producing that.
	uint32 x = seed ^ 0x9E3779B9u;
	for (uint32 i = 0; i < size; i++) {
		x ^= x << 13;
		x ^= x >> 17;
		x ^= x << 5;
		out[i] = (byte)x;
	}
	return out;
}

// _used counts the bits taken in the last byte, and 0 means the next bit opens a new one. The bits
// 1, 0, 1 give 0x05 when filling from the low end and 0xA0 from the high end.
void BitWriter::putBit(uint32 bit) {
	if (_used == 0)
		_out.push_back(0);
	if (bit & 1)
		_out.back() |= _lsb ? (byte)(1 << _used) : (byte)(0x80 >> _used);
	_used = (_used + 1) & 7;
}

void BitWriter::putBits(uint32 v, uint n) {
	if (_lsb) {
		for (uint i = 0; i < n; i++)
			putBit(v >> i);
	} else {
		for (uint i = n; i-- > 0;)
			putBit(v >> i);
	}
}

// Codes go out top bit first whatever the fill order, since a prefix code must be recognised from
// its first bit on. Code 5 in 3 bits, inverted, puts 0, 1, 0.
void BitWriter::putCode(uint32 code, uint n, bool invert) {
	for (uint i = n; i-- > 0;)
		putBit(((code >> i) & 1) ^ (invert ? 1 : 0));
}

Bytes BitWriter::finish() {
	// The unused bits of the last byte are already zero. Resetting the count makes any later bit
	// start a new byte.
	_used = 0;
	return _out;
}

// ---------------------------------------------------------------------------------------------

Bytes writeZip(const std::vector<ZipMember> &members) {
	// Each pass writes a member's local header and data to out and its directory entry to dir,
	// which can only follow once all members are placed.
	Bytes out, dir;
	for (const ZipMember &m : members) {
		Common::Array<byte> packed;
		const byte *data = m.data.data();
		uint32 packedSize = (uint32)m.data.size();
		if (m.deflate) {
			Common::deflateBuffer(packed, m.data.data(), (uint32)m.data.size(), Common::kDeflateRaw);
			data = packed.data();
			packedSize = packed.size();
		}
		// The checksum covers the unpacked bytes, for stored and deflated members alike.
		uint32 crc = Common::CRC32::checksum(m.data.data(), (uint32)m.data.size());
		// Taken before the local header is written, because the directory entry must point at that
		// header.
		uint32 offset = (uint32)out.size();
		uint16 method = m.deflate ? 8 : 0;
		put32LE(out, 0x04034B50);
		put16LE(out, 20);
		put16LE(out, 0);
		put16LE(out, method);
		put32LE(out, 0); // time, date
		put32LE(out, crc);
		put32LE(out, packedSize);
		put32LE(out, (uint32)m.data.size());
		put16LE(out, (uint32)m.name.size());
		put16LE(out, 0);
		appendStr(out, m.name);
		out.insert(out.end(), data, data + packedSize);

		put32LE(dir, 0x02014B50);
		put16LE(dir, 20);
		put16LE(dir, 20);
		put16LE(dir, 0);
		put16LE(dir, method);
		put32LE(dir, 0);
		put32LE(dir, crc);
		put32LE(dir, packedSize);
		put32LE(dir, (uint32)m.data.size());
		put16LE(dir, (uint32)m.name.size());
		put16LE(dir, 0);
		put16LE(dir, 0);
		put16LE(dir, 0);
		put16LE(dir, 0);
		put32LE(dir, 0);
		put32LE(dir, offset);
		appendStr(dir, m.name);
	}
	uint32 dirOffset = (uint32)out.size();
	append(out, dir);
	put32LE(out, 0x06054B50);
	put16LE(out, 0);
	put16LE(out, 0);
	put16LE(out, (uint32)members.size());
	put16LE(out, (uint32)members.size());
	put32LE(out, (uint32)dir.size());
	put32LE(out, dirOffset);
	put16LE(out, 0);
	return out;
}

// ---------------------------------------------------------------------------------------------

Bytes packPowerPacker(const Bytes &data, const byte widths[4]) {
	// This format is unpacked from its end towards its start, so the data is coded from the last
	// byte down.
	std::vector<byte> bits; // in the order the unpacker reads them
	auto put = [&](uint32 v, uint n) {
		for (uint i = n; i-- > 0;)
			bits.push_back((v >> i) & 1);
	};
	const uint32 size = (uint32)data.size();
	uint32 maxOffset = 1u << std::max(std::max(widths[0], widths[1]), std::max(widths[2], widths[3]));
	maxOffset = std::min<uint32>(maxOffset, 4096);

	struct Match {
		uint32 len = 0, offset = 0;
	};
	// The longest match that can be coded for the byte at left - 1 (written downwards).
	auto findMatch = [&](uint32 left) {
		// Offset 0 means the byte just above the one being written. In "abab" with left 2, offset
		// 1 compares data[1] with data[3], then data[0] with data[2], and finds length 2. A match
		// may run into bytes it has itself produced.
		Match best;
		for (uint32 off = 0; off < maxOffset && left + off < size; off++) {
			uint32 len = 0;
			while (len < left && data[left - 1 - len] == data[left - len + off])
				len++;
			// Lengths 2 to 4 each have their own offset width, and 5 or more take 7 bits or
			// widths[3]. When the offset doesn't fit the length found, a shorter length that can
			// hold it is used.
			uint32 usable = 0;
			if (len >= 5 && (off < 128 || off < (1u << widths[3])))
				usable = len;
			else
				for (uint32 l = std::min<uint32>(len, 4); l >= 2; l--)
					if (off < (1u << widths[l - 2])) {
						usable = l;
						break;
					}
			if (usable > best.len) {
				best.len = usable;
				best.offset = off;
			}
		}
		return best;
	};
	auto putMatch = [&](const Match &m) {
		if (m.len <= 4) {
			put(m.len - 2, 2);
			put(m.offset, widths[m.len - 2]);
			return;
		}
		put(3, 2);
		if (m.offset < 128) {
			put(0, 1);
			put(m.offset, 7);
		} else {
			put(1, 1);
			put(m.offset, widths[3]);
		}
		// The rest of the length goes in groups of three bits, where 7 means more follows. Length
		// 14 leaves 9, sent as 7, 2; length 12 leaves 7, sent as 7, 0.
		uint32 rem = m.len - 5;
		while (rem >= 7) {
			put(7, 3);
			rem -= 7;
		}
		put(rem, 3);
	};

	uint32 left = size;
	while (left > 0) {
		Bytes lits;
		Match m;
		while (left > 0 && (m = findMatch(left)).len < 2) {
			lits.push_back(data[left - 1]);
			left--;
		}
		if (!lits.empty()) {
			// Bit 0 announces a literal run and bit 1 a match at once. After a run a match is
			// implied and has no flag, so the loop must stop here if the run used up the data.
			put(0, 1);
			uint32 rem = (uint32)lits.size() - 1;
			// The count less one goes in two-bit groups, where 3 means more follows: 5 literals
			// are sent as 3, 1.
			while (rem >= 3) {
				put(3, 2);
				rem -= 3;
			}
			put(rem, 2);
			for (byte b : lits)
				put(b, 8);
			if (left == 0)
				break;
		} else {
			put(1, 1);
		}
		putMatch(m);
		left -= m.len;
	}

	// The padding comes first in reading order, and its length goes in the last byte so the
	// unpacker can skip it. 70 bits need 26 more to fill three 32-bit words.
	uint32 skip = (32 - bits.size() % 32) % 32;
	std::vector<byte> seq(skip, 0);
	seq.insert(seq.end(), bits.begin(), bits.end());
	Bytes packed(seq.size() / 8, 0);
	// Bit i lands in the byte i / 8 places from the end, lowest bit first.
	for (size_t i = 0; i < seq.size(); i++)
		if (seq[i])
			packed[packed.size() - 1 - i / 8] |= (byte)(1 << (i % 8));
	Bytes out = toBytes("PP20");
	out.insert(out.end(), widths, widths + 4);
	append(out, packed);
	// The unpacked size has three bytes, so data must be shorter than 16 MiB.
	out.push_back((byte)(size >> 16));
	out.push_back((byte)(size >> 8));
	out.push_back((byte)size);
	out.push_back((byte)skip);
	return out;
}

// ---------------------------------------------------------------------------------------------

namespace {

// The high four bits hold the repeat count less one, the low four the code length: 124 is 0x7C,
// eight symbols of length 12.
std::vector<uint8> expandRuns(const std::vector<byte> &runs) {
	std::vector<uint8> lengths;
	for (byte r : runs)
		for (int k = 0; k <= (r >> 4); k++)
			lengths.push_back(r & 15);
	return lengths;
}

// Canonical codes: by length, then by symbol, counting up.
std::vector<uint32> canonicalCodes(const std::vector<uint8> &lengths) {
	// Lengths {2, 1, 2} give symbol 1 the code 0, then symbols 0 and 2 the codes 10 and 11 in
	// binary. A symbol of length 0 keeps the value 0 and has no code.
	std::vector<uint32> codes(lengths.size());
	uint32 code = 0;
	for (uint8 len = 1; len <= 16; len++) {
		for (size_t s = 0; s < lengths.size(); s++)
			if (lengths[s] == len)
				codes[s] = code++;
		code <<= 1;
	}
	return codes;
}

} // End of anonymous namespace

Bytes implodeDCL(const Bytes &data, bool ascii, uint dictBits) {
	static const std::vector<byte> litRuns = {
		11, 124, 8, 7, 28, 7, 188, 13, 76, 4, 10, 8, 12, 10, 12, 10, 8, 23, 8,
		9, 7, 6, 7, 8, 7, 6, 55, 8, 23, 24, 12, 11, 7, 9, 11, 12, 6, 7, 22, 5,
		7, 24, 6, 11, 9, 6, 7, 22, 7, 11, 38, 7, 9, 8, 25, 11, 8, 11, 9, 12,
		8, 12, 5, 38, 5, 38, 5, 11, 7, 5, 6, 21, 6, 10, 53, 8, 7, 24, 10, 27,
		44, 253, 253, 253, 252, 252, 252, 13, 12, 45, 12, 45, 12, 61, 12, 45,
		44, 173};
	static const std::vector<byte> lenRuns = {2, 35, 36, 53, 38, 23};
	static const std::vector<byte> distRuns = {2, 20, 53, 230, 247, 151, 248};
	// Symbol s covers lengths from base[s] on, with extra[s] bits choosing among them. Length 30
	// falls to symbol 11 (24 to 39), followed by 6 in four bits. Length 3 comes before 2, so the
	// table is not sorted.
	static const uint32 base[16] = {3, 2, 4, 5, 6, 7, 8, 9, 10, 12, 16, 24, 40, 72, 136, 264};
	static const uint extra[16] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8};
	const std::vector<uint8> litLen = expandRuns(litRuns), lenLen = expandRuns(lenRuns), distLen = expandRuns(distRuns);
	const std::vector<uint32> litCode = canonicalCodes(litLen), lenCode = canonicalCodes(lenLen), distCode = canonicalCodes(distLen);

	BitWriter w(true);
	w.putBits(ascii ? 1 : 0, 8);
	w.putBits(dictBits, 8);
	auto putLength = [&](uint32 len) {
		for (int s = 0; s < 16; s++) {
			if (len >= base[s] && len < base[s] + (1u << extra[s])) {
				w.putCode(lenCode[s], lenLen[s], true);
				w.putBits(len - base[s], extra[s]);
				return;
			}
		}
	};
	const uint32 n = (uint32)data.size();
	uint32 pos = 0;
	while (pos < n) {
		uint32 bestLen = 0, bestDist = 0;
		// The 64 distance symbols supply six high bits above dictBits low ones, which sets the
		// furthest reach: 4096 when dictBits is 6.
		uint32 maxDist = std::min<uint32>(pos, 64u << dictBits);
		for (uint32 d = 1; d <= maxDist; d++) {
			uint32 len = 0;
			// Length 519 is the end marker, so a match stops at 518.
			while (len < 518 && pos + len < n && data[pos + len] == data[pos + len - d])
				len++;
			// A match of length 2 carries only two low distance bits, so it reaches no further
			// than 64 * 4 = 256.
			if (len == 2 && d > 256)
				continue;
			if (len > bestLen) {
				bestLen = len;
				bestDist = d;
			}
		}
		if (bestLen >= 2) {
			w.putBit(1);
			putLength(bestLen);
			uint low = bestLen == 2 ? 2 : dictBits;
			// Distances are stored less one. Distance 100 with dictBits 6 and a length above 2
			// gives 99: symbol 1, then 35 in the low bits.
			uint32 d = bestDist - 1;
			w.putCode(distCode[d >> low], distLen[d >> low], true);
			w.putBits(d & ((1u << low) - 1), low);
			pos += bestLen;
		} else {
			w.putBit(0);
			if (ascii)
				w.putCode(litCode[data[pos]], litLen[data[pos]], true);
			else
				w.putBits(data[pos], 8);
			pos++;
		}
	}
	w.putBit(1);
	putLength(519);
	return w.finish();
}

// ---------------------------------------------------------------------------------------------

Bytes writeResourceFork(const std::vector<MacResource> &resources) {
	std::vector<uint32> types;
	for (const MacResource &r : resources)
		if (std::find(types.begin(), types.end(), r.type) == types.end())
			types.push_back(r.type);

	Bytes dataArea, names;
	std::vector<uint32> dataOffsets;
	for (const MacResource &r : resources) {
		dataOffsets.push_back((uint32)dataArea.size());
		put32BE(dataArea, (uint32)r.data.size());
		append(dataArea, r.data);
	}
	// Type list, then the reference lists.
	Bytes typeList, refs;
	// Counts in the map are stored less one, so an empty resource list yields 0xFFFF.
	put16BE(typeList, (uint32)types.size() - 1);
	// Reference list offsets count from the start of the type list, past its count word and 8
	// bytes per type; with two types the first list is at 18.
	uint32 refStart = 2 + 8 * (uint32)types.size();
	for (uint32 t : types) {
		uint32 count = 0;
		uint32 firstRef = refStart + (uint32)refs.size();
		for (size_t i = 0; i < resources.size(); i++) {
			const MacResource &r = resources[i];
			if (r.type != t)
				continue;
			count++;
			put16BE(refs, r.id);
			if (r.name.empty()) {
				put16BE(refs, 0xFFFF);
			} else {
				put16BE(refs, (uint32)names.size());
				// Names are stored with a leading length byte, which limits them to 255
				// characters.
				names.push_back((byte)r.name.size());
				appendStr(names, r.name);
			}
			// An attribute byte of zero, then a 24-bit offset into the data area, pointing at the
			// resource's length field.
			refs.push_back(0);
			refs.push_back((byte)(dataOffsets[i] >> 16));
			put16BE(refs, dataOffsets[i] & 0xFFFF);
			put32BE(refs, 0);
		}
		put32BE(typeList, t);
		put16BE(typeList, count - 1);
		put16BE(typeList, firstRef);
	}
	const uint32 dataOffset = 256;
	const uint32 mapOffset = dataOffset + (uint32)dataArea.size();
	Bytes map(28, 0);
	WRITE_BE_UINT16(&map[24], 28);
	WRITE_BE_UINT16(&map[26], 28 + (uint32)(typeList.size() + refs.size()));
	append(map, typeList);
	append(map, refs);
	append(map, names);

	Bytes out;
	put32BE(out, dataOffset);
	put32BE(out, mapOffset);
	put32BE(out, (uint32)dataArea.size());
	put32BE(out, (uint32)map.size());
	out.resize(dataOffset, 0);
	append(out, dataArea);
	// The map begins with a copy of the fork's 16-byte header, so this must follow the header's
	// writing and precede the map's appending.
	memcpy(&map[0], &out[0], 16);
	append(out, map);
	return out;
}

Bytes writeAppleDouble(const Bytes &resFork, uint32 type, uint32 creator, const Bytes *dataFork) {
	Bytes finder(32, 0);
	WRITE_BE_UINT32(&finder[0], type);
	WRITE_BE_UINT32(&finder[4], creator);
	std::vector<std::pair<uint32, const Bytes *>> entries = {{9, &finder}, {2, &resFork}};
	if (dataFork)
		entries.push_back({1, dataFork});
	Bytes out;
	// With a data fork the container is AppleSingle, without one AppleDouble; the magic number
	// tells them apart.
	put32BE(out, dataFork ? 0x00051600 : 0x00051607);
	put32BE(out, 0x00020000);
	out.resize(out.size() + 16, 0);
	put16BE(out, (uint32)entries.size());
	// The header takes 26 bytes and each entry 12. With three entries the Finder data starts at 62
	// and the resource fork at 94. The data loop below must keep the entries' order.
	uint32 offset = 26 + 12 * (uint32)entries.size();
	for (auto &e : entries) {
		put32BE(out, e.first);
		put32BE(out, offset);
		put32BE(out, (uint32)e.second->size());
		offset += (uint32)e.second->size();
	}
	for (auto &e : entries)
		append(out, *e.second);
	return out;
}

// ---------------------------------------------------------------------------------------------

Bytes writeNE(const std::vector<NESegmentDesc> &segments, uint16 autoData, const std::vector<NEResourceDesc> &resources) {
	const uint32 neOffset = 0x40, shift = 4;
	Bytes out(neOffset, 0);
	out[0] = 'M';
	out[1] = 'Z';
	WRITE_LE_UINT32(&out[0x3C], neOffset);

	// Tables after the NE header: segment table, resource table, resident names.
	uint32 segTable = 0x40;
	// Table offsets count from the NE header, not from the start of the file.
	uint32 resTable = segTable + 8 * (uint32)segments.size();
	Bytes res;
	std::vector<uint16> types;
	for (const NEResourceDesc &r : resources)
		if (std::find(types.begin(), types.end(), r.type) == types.end())
			types.push_back(r.type);
	// Layout of the resource table, to know where its names go.
	uint32 namesAt = 2 + 2;
	// The 4 bytes already counted are the shift word and the zero word that ends the types. One
	// type with two resources puts the names at 4 + 8 + 24 = 36.
	for (uint16 t : types) {
		namesAt += 8;
		for (const NEResourceDesc &r : resources)
			if (r.type == t)
				namesAt += 12;
	}
	Bytes names;
	uint32 resTableSize = namesAt;
	for (const NEResourceDesc &r : resources)
		if (!r.name.empty())
			resTableSize += 1 + (uint32)r.name.size();
	resTableSize += 1;
	uint32 resident = resTable + (resources.empty() ? 0 : resTableSize);
	uint32 tablesEnd = neOffset + resident + 2;
	auto align = [&](uint32 v) { return (v + (1u << shift) - 1) & ~((1u << shift) - 1); };

	// Data after the tables: segments, then resources, each on a sector boundary.
	uint32 at = align(tablesEnd);
	std::vector<uint32> segAt, resAt;
	for (const NESegmentDesc &s : segments) {
		// Sector 0 marks a segment without file data.
		segAt.push_back(s.data.empty() ? 0 : at);
		if (!s.data.empty())
			at = align(at + (uint32)s.data.size());
	}
	for (const NEResourceDesc &r : resources) {
		resAt.push_back(at);
		at = align(at + (uint32)r.data.size());
	}

	Bytes ne(0x40, 0);
	ne[0] = 'N';
	ne[1] = 'E';
	WRITE_LE_UINT16(&ne[0x0E], autoData);
	WRITE_LE_UINT16(&ne[0x1C], (uint16)segments.size());
	WRITE_LE_UINT16(&ne[0x22], (uint16)segTable);
	// Without resources both offsets are equal, which marks the resource table as absent.
	WRITE_LE_UINT16(&ne[0x24], (uint16)(resources.empty() ? resident : resTable));
	WRITE_LE_UINT16(&ne[0x26], (uint16)resident);
	WRITE_LE_UINT16(&ne[0x32], (uint16)shift);
	for (size_t i = 0; i < segments.size(); i++) {
		put16LE(ne, segAt[i] >> shift);
		// A segment of 65536 bytes wraps to 0, which the format reads as 64 KB.
		put16LE(ne, (uint32)segments[i].data.size() & 0xFFFF);
		put16LE(ne, segments[i].flags);
		put16LE(ne, (uint32)segments[i].data.size() & 0xFFFF);
	}
	if (!resources.empty()) {
		put16LE(ne, shift);
		for (uint16 t : types) {
			uint32 count = 0;
			for (const NEResourceDesc &r : resources)
				count += r.type == t;
			// The high bit marks a numeric type or id; without it the value is the offset of a
			// name.
			put16LE(ne, t | 0x8000);
			put16LE(ne, count);
			put32LE(ne, 0);
			for (size_t i = 0; i < resources.size(); i++) {
				const NEResourceDesc &r = resources[i];
				if (r.type != t)
					continue;
				put16LE(ne, resAt[i] >> shift);
				// Lengths are in sectors too: 20 bytes round up to 32, stored as 2.
				put16LE(ne, align((uint32)r.data.size()) >> shift);
				put16LE(ne, 0x30);
				if (r.name.empty()) {
					put16LE(ne, r.id | 0x8000);
				} else {
					put16LE(ne, namesAt + (uint32)names.size());
					names.push_back((byte)r.name.size());
					appendStr(names, r.name);
				}
				put32LE(ne, 0);
			}
		}
		put16LE(ne, 0);
		append(ne, names);
		ne.push_back(0);
	}
	ne.push_back(0); // resident names: none
	ne.push_back(0);
	append(out, ne);
	// The image must reach its full size before the copies below, which write into it at the
	// sector positions.
	out.resize(at, 0);
	for (size_t i = 0; i < segments.size(); i++)
		if (segAt[i])
			std::copy(segments[i].data.begin(), segments[i].data.end(), out.begin() + segAt[i]);
	for (size_t i = 0; i < resources.size(); i++)
		std::copy(resources[i].data.begin(), resources[i].data.end(), out.begin() + resAt[i]);
	return out;
}

// ---------------------------------------------------------------------------------------------

std::string MemoryArchive::lower(std::string s) {
	// The cast matters because tolower is undefined for negative values other than EOF. Lookups
	// lower the path first, so only keys held in lower case can be found.
	for (char &c : s)
		c = (char)tolower((unsigned char)c);
	return s;
}

bool MemoryArchive::hasFile(const Common::Path &path) const {
	return _files.count(lower(path.toString().c_str())) != 0;
}

int MemoryArchive::listMembers(Common::ArchiveMemberList &list) const {
	for (const auto &f : _files)
		list.push_back(Common::ArchiveMemberPtr(new Common::GenericArchiveMember(Common::Path(f.first.c_str()), *this)));
	return (int)_files.size();
}

const Common::ArchiveMemberPtr MemoryArchive::getMember(const Common::Path &path) const {
	if (!hasFile(path))
		return Common::ArchiveMemberPtr();
	// The member keeps the caller's spelling of the path, while listMembers gives the stored key.
	return Common::ArchiveMemberPtr(new Common::GenericArchiveMember(path, *this));
}

Common::SeekableReadStream *MemoryArchive::createReadStreamForMember(const Common::Path &path) const {
	auto it = _files.find(lower(path.toString().c_str()));
	if (it == _files.end())
		return nullptr;
	// The stream gets its own copy to dispose of, so it doesn't depend on the archive's buffer. At
	// least one byte is requested because malloc(0) may return null.
	byte *copy = (byte *)malloc(std::max<size_t>(it->second.size(), 1));
	if (!it->second.empty())
		memcpy(copy, it->second.data(), it->second.size());
	return new Common::MemoryReadStream(copy, (uint32)it->second.size(), DisposeAfterUse::YES);
}

} // End of namespace FormatWriters
