// MD5 (RFC 1321) of a buffer or of the start of a file, for game detection.
#include "engines/advancedDetector.h"

#include "common/endian.h"

#include <cerrno>
#include <cstdio>

namespace {

// Pieces of any size give the same digest as one call with all the bytes, because an incomplete
// 64-byte block waits in _buf. finish changes the state, so an object serves for one digest only.
class MD5 {
public:
	MD5() : _a(0x67452301), _b(0xefcdab89), _c(0x98badcfe), _d(0x10325476), _len(0), _fill(0) {}

	void update(const byte *data, uint32 size) {
		_len += size;
		while (size > 0) {
			// _fill is below 64 here, so n is at least 1. With _fill 60 and 10 bytes given, 4
			// complete a block and 6 start the next.
			uint32 n = MIN<uint32>(64 - _fill, size);
			memcpy(_buf + _fill, data, n);
			_fill += n;
			data += n;
			size -= n;
			if (_fill == 64) {
				block(_buf);
				_fill = 0;
			}
		}
	}

	Common::String finish() {
		// Taken before the padding goes in, since update counts the padding in _len too.
		uint64 bits = _len * 8;
		byte pad[72];
		// Fills up to byte 56 of a block, leaving 8 for the length. With 3 bytes waiting the
		// padding is 53 long; with 60 waiting the length no longer fits, so 60 bytes run on into a
		// second block.
		uint32 padLen = (_fill < 56) ? 56 - _fill : 120 - _fill;
		memset(pad, 0, sizeof(pad));
		pad[0] = 0x80;
		update(pad, padLen);
		byte lenBytes[8];
		WRITE_LE_UINT64(lenBytes, bits);
		update(lenBytes, 8);
		byte digest[16];
		WRITE_LE_UINT32(digest, _a);
		WRITE_LE_UINT32(digest + 4, _b);
		WRITE_LE_UINT32(digest + 8, _c);
		WRITE_LE_UINT32(digest + 12, _d);
		Common::String hex;
		for (byte b : digest)
			hex += Common::String::format("%02x", b);
		return hex;
	}

private:
	// c must stay within 1 to 31, as a shift by 32 is undefined; R holds 4 to 23.
	static uint32 rol(uint32 x, int c) { return (x << c) | (x >> (32 - c)); }

	void block(const byte *p) {
		static const uint32 K[64] = {
			0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
			0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
			0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
			0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
			0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
			0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
			0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
			0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391
		};
		static const int R[64] = {
			7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
			5, 9, 14, 20, 5, 9, 14, 20, 5, 9, 14, 20, 5, 9, 14, 20,
			4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
			6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21
		};
		uint32 m[16];
		for (int i = 0; i < 16; i++)
			m[i] = READ_LE_UINT32(p + i * 4);
		uint32 a = _a, b = _b, c = _c, d = _d;
		for (int i = 0; i < 64; i++) {
			uint32 f;
			int g;
			if (i < 16) {
				f = (b & c) | (~b & d);
				g = i;
			} else if (i < 32) {
				f = (d & b) | (~d & c);
				g = (5 * i + 1) % 16;
			} else if (i < 48) {
				f = b ^ c ^ d;
				g = (3 * i + 5) % 16;
			} else {
				f = c ^ (b | ~d);
				g = (7 * i) % 16;
			}
			uint32 t = d;
			d = c;
			c = b;
			b = b + rol(a + f + K[i] + m[g], R[i]);
			a = t;
		}
		_a += a;
		_b += b;
		_c += c;
		_d += d;
	}

	uint32 _a, _b, _c, _d;
	uint64 _len;
	byte _buf[64];
	uint32 _fill;
};

} // End of anonymous namespace

Common::String computeMD5(const void *data, uint32 size) {
	MD5 md5;
	md5.update((const byte *)data, size);
	return md5.finish();
}

// A file shorter than length gives the digest of what it has, and a length of 0 that of no bytes,
// not of the whole file. An empty string means that opening or reading failed; why is written only
// then, and never with 0.
Common::String computeFileMD5(const Common::String &path, uint32 length, int *why) {
	FILE *f = fopen(path.c_str(), "rb");
	if (!f) {
		if (why)
			*why = errno ? errno : EIO;
		return Common::String();
	}
	MD5 md5;
	byte buf[4096];
	uint32 left = length;
	bool failed = false;
	while (left > 0) {
		size_t n = fread(buf, 1, MIN<uint32>(left, sizeof(buf)), f);
		if (n == 0) {
			// fread gives 0 at the end of the file as well as on an error; only an error discards
			// the digest.
			failed = ferror(f) != 0;
			if (failed && why)
				*why = errno ? errno : EIO;
			break;
		}
		md5.update(buf, (uint32)n);
		left -= (uint32)n;
	}
	fclose(f);
	return failed ? Common::String() : md5.finish();
}
