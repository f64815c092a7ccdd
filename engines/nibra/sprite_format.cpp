// The picture file's sprite header records and the conversion of a stored sprite (one
// run-length stream through all its rows) into the host form the blitter draws: each row on
// its own, prefixed with its length.

#include "nibra/types.h"

namespace Nibra {

// Bytes 0 to 16 of r are read, so the caller must supply at least 17.
void readSpriteHeaderRecord(const byte *r, byte engineVersion, SpriteObjectHeader &h) {
	h = SpriteObjectHeader();
	h.offset = READ_LE_UINT32(r);
	h.length = READ_LE_UINT16(r + 4);
	h.width = READ_LE_UINT16(r + 6);
	h.height = READ_LE_UINT16(r + 8);
	h.hotSpotX = READ_LE_UINT16(r + 10);
	h.hotSpotY = READ_LE_UINT16(r + 12);
	h.flags = r[14];
	h.convertedSize = READ_LE_UINT16(r + 15);
	// In version 3 flag bit 0x80 serves as bit 16 of the length: a stored 0x0010 with the flag set
	// becomes 0x10010.
	if (engineVersion == 3 && (h.flags & 0x80))
		h.length |= 0x10000;
}

void spriteInvalidateHostCache(SpriteResource &r) {
	r.cached = 0;
	r.outsidePool = 0;
	// Counts up while the other fields are reset, so a value of loads noted before this call no
	// longer matches.
	r.loads++;
	r.data.clear();
	r.data.shrink_to_fit();
	r.picture.clear();
	r.picture.shrink_to_fit();
	r.pictureBytes = 0;
	r.pictureSource = nullptr;
	r.pictureSerial = 0;
}

// Stored runs may cross row ends, so skip, solid and literal outlive the row loop, while host
// codes restart in each row. A 1 x 1 sprite stored as 0x81, 9 becomes 4, 0, 1, 9 and needs a
// convertedSize of 4.
bool spriteDecompressTile(SpriteResource &r, const byte *data, uint32 length) {
	const uint32 W = r.header.width, H = r.header.height, C = r.header.convertedSize;
	if (!data || length == 0 || W == 0 || H == 0 || C == 0)
		return false;
	// The stored bytes and one extra 0 byte behind them.
	Common::Array<byte> in(data, length);
	in.push_back(0);
	const uint32 end = in.size();
	uint32 pos = 0;

	r.data.assign(C, 0);
	byte *out = r.data.data();
	uint32 o = 0;
	uint16 total = 0;
	uint32 skip = 0, solid = 0, literal = 0;
	byte colour = 0;
	bool solidAsLiteral = false;

	for (uint32 row = 0; row < H; row++) {
		if (o + 2 > C)
			break;
		const uint32 rowStart = o;
		o += 2;
		uint32 left = W;
		uint32 codePos = 0, codeCount = 0;
		while (left > 0) {
			if (skip == 0 && solid == 0 && literal == 0) {
				if (pos >= end)
					return false;
				const byte c = in[pos++];
				if (c & 0x40) {
					skip = c - 64;
					// Neighbouring skip bytes add up: 0x7F, 0x41 is 63 + 1 = 64 pixels.
					while (pos < end && (in[pos] & 0x40))
						skip += in[pos++] - 64;
				} else if (c & 0x80) {
					solid = c - 128;
					colour = pos < end ? in[pos++] : 0;
					while (pos < end && in[pos] >= 0xC0)
						solid += in[pos++] - 192;
				} else {
					literal = c;
					solidAsLiteral = false;
				}
			} else if (literal > 0) {
				// One literal code holds at most 63 pixels. Its count byte is reserved here and
				// rewritten after each step, so adjoining pieces share a code.
				if (codeCount == 0 || codeCount == 63) {
					if (o >= C)
						return false;
					codePos = o++;
					codeCount = 0;
				}
				uint32 n = MIN(MIN(left, literal), 63 - codeCount);
				if (o + n > C)
					n = C - o;
				if (solidAsLiteral) {
					memset(out + o, colour, n);
				} else {
					n = MIN(n, end - pos);
					memcpy(out + o, in.data() + pos, n);
					pos += n;
				}
				// A step that places no byte cannot make progress.
				if (n == 0)
					return false;
				o += n;
				left -= n;
				literal -= n;
				codeCount += n;
				out[codePos] = (byte)codeCount;
			} else if (skip > 0) {
				const uint32 n = MIN(MIN(left, skip), 63u);
				if (o >= C)
					return false;
				out[o++] = (byte)(0x40 + n);
				left -= n;
				skip -= n;
				codeCount = 0;
			} else {
				const uint32 n = MIN(MIN(left, solid), 63u);
				solid -= n;
				// Short solid pieces go out through the literal branch, which is tested first and
				// so empties before solid is looked at again. With 20 solid pixels and 5 left in
				// the row, 5 become literals and 15 wait for the next row.
				if (n <= 7) {
					literal = n;
					solidAsLiteral = true;
				} else {
					if (o + 2 > C)
						return false;
					out[o++] = (byte)(0x80 + n);
					out[o++] = colour;
					left -= n;
					codeCount = 0;
				}
			}
		}
		// The row length includes its own two bytes.
		WRITE_LE_UINT16(out + rowStart, (uint16)(o - rowStart));
		total = (uint16)(total + (o - rowStart));
		if (total > C)
			break;
	}
	// Rows that end short of convertedSize fail too, and r.data keeps what was written.
	return total == C;
}

} // End of namespace Nibra
