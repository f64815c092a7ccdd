#include <string.h>

#include "common/textconsole.h"

#include "quon/cdi/devices.h"
#include "quon/quon.h"
#include "quon/xplib/xplib.h"

namespace Quon {

namespace {

// Length and distance of a back reference opcode (0x40 to 0xBF) with its operand byte.
void backReference(byte op, byte operand, uint32 &n, uint32 &distance) {
	uint low = op & 0x1F;
	bool bit5 = (op & 0x20) != 0;
	if (op < 0x80) {
		n = 35 - low;
		distance = operand + (bit5 ? 256 : 0);
	} else {
		n = 4 * (32 - low) + (bit5 ? 2 : 0);
		distance = 2 * operand;
	}
}

// Copies n bytes from distance bytes back, byte by byte, so that the copy may overlap itself.
void copyBack(byte *out, uint32 distance, uint32 n) {
	const byte *from = out - distance;
	for (uint32 i = 0; i < n; i++)
		out[i] = from[i];
}

uint32 fillLength(byte op, byte b1) {
	return 4 * (32 * (uint32)b1 - (op & 0x1F) + 32);
}

// Carries out the codes of a stored stream of srcSize bytes for an output of size bytes, writing
// them into dest unless it is null, and returns how many bytes they wrote. The stream is trusted
// no further than its buffers: an opcode that would read past the stored bytes, write past the
// member or refer before its start ends the unpacking. clean tells whether the codes ended
// within the stored bytes with the member full.
uint32 unpackPc(byte *dest, uint32 size, const byte *src, uint32 srcSize, bool &clean) {
	const byte *in = src, *inEnd = src + srcSize;
	uint32 out = 0;
	int32 remaining = (int32)size;
	clean = false;
	while (in < inEnd) {
		byte op = *in++;
		uint32 written = 0;
		if (op < 0x40) {
			uint32 n = 31 - (op & 0x1F);
			if (op == 0x3F)
				n = 0;
			if (n > (uint32)(inEnd - in) || n > size - out)
				break;
			if (dest)
				memcpy(dest + out, in, n);
			in += n;
			written = n;
		} else if (op < 0xC0) {
			if (in >= inEnd)
				break;
			uint32 n, distance;
			backReference(op, *in++, n, distance);
			if (distance == 0 || distance > out || n > size - out)
				break;
			if (dest)
				copyBack(dest + out, distance, n);
			written = n;
		} else if (op < 0xE0) {
			if (inEnd - in < 3)
				break;
			uint32 n = fillLength(op, in[0]);
			byte value = in[2];
			in += 3;
			if (n > size - out)
				break;
			if (dest)
				memset(dest + out, value, n);
			written = n;
		} else {
			if (remaining <= 0) {
				clean = true;
				return out;
			}
			continue;
		}
		out += written;
		remaining -= written;
	}
	clean = remaining <= 0 && in >= inEnd;
	return out;
}

} // End of anonymous namespace

uint32 QuonEngine::unpackedLength(const byte *src, uint32 srcSize, uint32 size) {
	bool clean;
	return unpackPc(nullptr, size, src, srcSize, clean);
}

void QuonEngine::decompress(byte *dest, uint32 size, const byte *src, uint32 srcSize, const Common::String &name) {
	bool clean;
	unpackPc(dest, size, src, srcSize, clean);
	if (!clean)
		Common::fileWarning(name, "QuonEngine::decompress(): the data does not fit the buffers");
}

byte *QuonEngine::decompressCDi(byte *dest, uint32 size, byte flags) {
	if (dest)
		return unpackWindow(dest, size, flags);
	XpBlock block(*_xp, size);
	unpackWindow(block.get(), size, flags);
	return block.release();
}

byte *QuonEngine::unpackWindow(byte *dest, uint32 size, byte flags) {
	const char *fault = nullptr;
	walkWindow(dest, size, flags, fault);
	if (fault)
		Common::fileWarning(_curLib && _curLib->file ? libName(_curLib) : Common::String(), "%s", fault);
	return dest;
}

uint32 QuonEngine::walkWindow(byte *dest, uint32 size, byte flags, const char *&fault) {
	// With dest null the codes are only followed, and the bytes they would write counted.
	uint32 out = 0;
	const byte *in = _readCursor;
	const char *pastEnd = "QuonEngine::decompressCDi(): the data runs past the end of the buffer";
	const char *noFit = "QuonEngine::decompressCDi(): the data does not fit the buffers";
	fault = nullptr;

	if (flags & QUONMemberEntry::kFlagStored) {
		uint32 left = size;
		int32 avail = _readAvail;
		while ((int64)left > avail) {
			if (avail < 0 || avail > _readEnd - in) {
				fault = pastEnd;
				return out;
			}
			if (dest)
				memcpy(dest + out, in, avail);
			out += avail;
			left -= avail;
			nextBlock();
			in = _readCursor;
			avail = kForm2UserSize;
		}
		if (left > (uint32)(_readEnd - in)) {
			fault = pastEnd;
			return out;
		}
		if (dest)
			memcpy(dest + out, in, left);
		return out + left;
	}

	for (;;) {
		if (in >= _readEnd) {
			fault = pastEnd;
			return out;
		}
		byte op = *in++;
		uint32 inLeft = (uint32)(_readEnd - in);
		uint32 room = size - out;
		if (op < 0x40) {
			uint32 n = op == 0x3F ? 1 : 31 - (op & 0x1F);
			if ((op < 0x20 && (op & 1)) || n > inLeft || n > room)
				break;
			if (dest)
				memcpy(dest + out, in, n);
			in += n;
			out += n;
		} else if (op < 0xC0) {
			if (inLeft < 1)
				break;
			uint32 n, distance;
			backReference(op, *in++, n, distance);
			uint32 minimum = op < 0x80 ? 1 : 4;
			if (distance < minimum || distance > out || n > room)
				break;
			if (dest)
				copyBack(dest + out, distance, n);
			out += n;
		} else if (op < 0xE0) {
			if (inLeft <= 2)
				break;
			uint32 n = fillLength(op, in[0]);
			byte pair[2] = { in[1], in[2] };
			in += 3;
			if (n > room)
				break;
			if (dest) {
				for (uint32 i = 0; i < n; i++)
					dest[out + i] = pair[i & 1];
			}
			out += n;
		} else {
			if (out >= size)
				return out;
			if (!(_curGroup->flags & QUONGroupEntry::kFlagResident)) {
				// Followed only, codes that go on past the library's last block give no more.
				if (!dest && (!_curLib || _bufferStart + 2 * kForm2UserSize > libFileSize(_curLib->file))) {
					fault = pastEnd;
					return out;
				}
				nextBlock();
				in = _readCursor;
			}
		}
	}
	fault = noFit;
	return out;
}

} // End of namespace Quon
