/*
 * Turns a password into a salted text that can be stored, and later checks a typed password
 * against that text. Sha256 feeds HmacSha256, which pbkdf2Sha256 runs as often as the iteration
 * count asks. protect draws a salt and hands it to makeStoredForm, which derives the key and
 * writes count, salt and key as text. verify goes the other way: parseStoredForm recovers those
 * three parts, the typed password goes through the same derivation, and the two keys are compared.
 */
#include "quorvaine/script/password_hash.h"

#include "common/random.h"
#include "common/system.h"

namespace Quorvaine {
namespace PasswordHash {

namespace {

const char kPrefix[] = "PBKDF2-SHA256$";

// One word for each of the 64 rounds in compress(). Changing one changes the digests, so stored
// forms written earlier would stop verifying.
const uint32 kRoundConstants[64] = {
	0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
	0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
	0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
	0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
	0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
	0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
	0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
	0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2
};

// n must be 1 to 31: with 0 the left shift would be by 32, which is undefined for a 32-bit value.
inline uint32 rotr(uint32 x, uint32 n) {
	return (x >> n) | (x << (32 - n));
}

// Incremental SHA-256; words are assembled from bytes explicitly, so the host byte order does
// not matter.
class Sha256 {
public:
	Sha256() {
		static const uint32 kInit[8] = { 0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19 };
		memcpy(_h, kInit, sizeof(_h));
	}

	// Bytes gather in _block and each 64th one triggers compress(), so a message gives the same
	// digest however it is split between calls.
	void update(const byte *data, uint32 size) {
		for (uint32 i = 0; i < size; i++) {
			_block[_blockFill++] = data[i];
			if (_blockFill == 64) {
				compress();
				_blockFill = 0;
			}
		}
		_length += size;
	}

	// The padding goes through update() and alters _h, so one object serves for one message only.
	void finish(byte out[32]) {
		// Taken before the padding, because the update() calls below also add to _length.
		const uint64 bits = _length * 8;
		const byte pad = 0x80;
		update(&pad, 1);
		const byte zero = 0;
		// Leaves exactly 8 bytes for the length. A 3-byte message has 4 bytes after the 0x80 and
		// gets 52 zeros; a 60-byte one has 61, so 3 zeros close that block and 56 more open the
		// next.
		while (_blockFill != 56)
			update(&zero, 1);
		byte len[8];
		for (int i = 0; i < 8; i++)
			len[i] = (byte)(bits >> (56 - 8 * i));
		update(len, 8);
		for (int i = 0; i < 8; i++) {
			out[4 * i] = (byte)(_h[i] >> 24);
			out[4 * i + 1] = (byte)(_h[i] >> 16);
			out[4 * i + 2] = (byte)(_h[i] >> 8);
			out[4 * i + 3] = (byte)_h[i];
		}
	}

private:
	void compress() {
		uint32 w[64];
		for (int i = 0; i < 16; i++)
			w[i] = ((uint32)_block[4 * i] << 24) | ((uint32)_block[4 * i + 1] << 16) | ((uint32)_block[4 * i + 2] << 8) | (uint32)_block[4 * i + 3];
		// Each word builds on earlier ones, the nearest two places back, so they must be filled in
		// rising order.
		for (int i = 16; i < 64; i++) {
			const uint32 s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
			const uint32 s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
			w[i] = w[i - 16] + s0 + w[i - 7] + s1;
		}
		uint32 a = _h[0], b = _h[1], c = _h[2], d = _h[3], e = _h[4], f = _h[5], g = _h[6], h = _h[7];
		for (int i = 0; i < 64; i++) {
			const uint32 t1 = h + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + kRoundConstants[i] + w[i];
			const uint32 t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
			// The shift runs from h down to a so that each value is read before it is overwritten;
			// e still needs the old d.
			h = g;
			g = f;
			f = e;
			e = d + t1;
			d = c;
			c = b;
			b = a;
			a = t1 + t2;
		}
		_h[0] += a; _h[1] += b; _h[2] += c; _h[3] += d;
		_h[4] += e; _h[5] += f; _h[6] += g; _h[7] += h;
	}

	uint32 _h[8];
	byte _block[64];
	uint32 _blockFill = 0;
	uint64 _length = 0;
};

// HMAC-SHA-256 with the key already padded to the block size.
class HmacSha256 {
public:
	// Brings the key to 64 bytes: a longer one is replaced by its 32-byte digest, and the rest
	// stays zero. Both pads are made here once, so that mac() can be called many times without
	// touching the key again.
	HmacSha256(const byte *key, uint32 keySize) {
		byte k[64];
		memset(k, 0, sizeof(k));
		if (keySize > 64)
			sha256(key, keySize, k);
		else if (keySize)
			memcpy(k, key, keySize);
		for (int i = 0; i < 64; i++) {
			_inner[i] = k[i] ^ 0x36;
			_outer[i] = k[i] ^ 0x5c;
		}
	}

	// The message is a followed by b, which spares callers from joining them. out may be the same
	// array as a, since a has been fully absorbed before out is written.
	void mac(const byte *a, uint32 aSize, const byte *b, uint32 bSize, byte out[32]) const {
		Sha256 inner;
		inner.update(_inner, 64);
		inner.update(a, aSize);
		if (bSize)
			inner.update(b, bSize);
		byte innerDigest[32];
		inner.finish(innerDigest);
		Sha256 outer;
		outer.update(_outer, 64);
		outer.update(innerDigest, 32);
		outer.finish(out);
	}

private:
	byte _inner[64];
	byte _outer[64];
};

Common::String toHex(const byte *data, uint32 size) {
	static const char kDigits[] = "0123456789abcdef";
	Common::String s;
	for (uint32 i = 0; i < size; i++) {
		s += kDigits[data[i] >> 4];
		s += kDigits[data[i] & 15];
	}
	return s;
}

// On a bad digit, out keeps the bytes decoded so far, so only the return value tells whether it is
// usable. Empty text fails too.
bool fromHex(const Common::String &text, Common::Array<byte> &out) {
	out.clear();
	if (text.empty() || text.size() % 2)
		return false;
	for (uint32 i = 0; i < text.size(); i += 2) {
		const int hi = Common::hexDigitValue(text[i]), lo = Common::hexDigitValue(text[i + 1]);
		if (hi < 0 || lo < 0)
			return false;
		out.push_back((byte)(hi * 16 + lo));
	}
	return true;
}

struct StoredForm {
	uint32 iterations = 0;
	Common::Array<byte> salt;
	Common::Array<byte> key;
};

// form may be partly filled when this returns false.
bool parseStoredForm(const Common::String &text, StoredForm &form) {
	const uint32 prefixLen = sizeof(kPrefix) - 1;
	if (!text.hasPrefix(kPrefix))
		return false;
	const uint32 d1 = text.find('$', prefixLen);
	if (d1 == Common::String::npos)
		return false;
	const uint32 d2 = text.find('$', d1 + 1);
	if (d2 == Common::String::npos)
		return false;
	const Common::String iter = text.substr(prefixLen, d1 - prefixLen);
	// Seven digits at most keep n below 10000000, so the sum cannot overflow before the limit is
	// checked.
	if (iter.empty() || iter.size() > 7)
		return false;
	uint32 n = 0;
	for (uint32 i = 0; i < iter.size(); i++) {
		if (!Common::isDigit(iter[i]))
			return false;
		n = n * 10 + (uint32)(iter[i] - '0');
	}
	// A hand-edited count must not stall the game.
	if (n == 0 || n > 1000000)
		return false;
	form.iterations = n;
	if (!fromHex(text.substr(d1 + 1, d2 - d1 - 1), form.salt))
		return false;
	// Everything after the second '$' counts as the key, so it must be exactly 64 hex digits.
	if (!fromHex(text.substr(d2 + 1), form.key) || form.key.size() != kKeyBytes)
		return false;
	return true;
}

} // namespace

void sha256(const byte *data, uint32 size, byte out[32]) {
	Sha256 h;
	h.update(data, size);
	h.finish(out);
}

// Fills out in blocks of 32 bytes, each costing the full iteration count. For 40 bytes, block 1
// gives 32 and block 2 the remaining 8.
void pbkdf2Sha256(const byte *password, uint32 passwordSize, const byte *salt, uint32 saltSize,
                  uint32 iterations, byte *out, uint32 outSize) {
	const HmacSha256 hmac(password, passwordSize);
	uint32 block = 1;
	uint32 written = 0;
	while (written < outSize) {
		const byte index[4] = { (byte)(block >> 24), (byte)(block >> 16), (byte)(block >> 8), (byte)block };
		byte u[32], t[32];
		hmac.mac(salt, saltSize, index, 4, u);
		memcpy(t, u, 32);
		// Starts at 1 because the salted call above was the first iteration. Each further one
		// hashes the previous u, and t collects the XOR of them all.
		for (uint32 i = 1; i < iterations; i++) {
			hmac.mac(u, 32, nullptr, 0, u);
			for (int k = 0; k < 32; k++)
				t[k] ^= u[k];
		}
		const uint32 n = MIN<uint32>(32, outSize - written);
		memcpy(out + written, t, n);
		written += n;
		block++;
	}
}

// For the result to be read back by parseStoredForm, the salt must not be empty and iterations
// must lie between 1 and 1000000.
Common::String makeStoredForm(const Common::String &password, const Common::Array<byte> &salt, uint32 iterations) {
	byte key[kKeyBytes];
	pbkdf2Sha256((const byte *)password.c_str(), password.size(), salt.data(), salt.size(), iterations, key, kKeyBytes);
	return Common::String::format("%s%u$", kPrefix, iterations) + toHex(salt.data(), salt.size()) + "$" + toHex(key, kKeyBytes);
}

Common::String protect(const Common::String &password) {
	// The salt only has to differ between installations and password changes.
	Common::RandomSource random("QuorvainePasswordSalt");
	if (g_system)
		random.setSeed(random.getSeed() ^ (g_system->getMillis() * 2654435761u));
	Common::Array<byte> salt;
	for (uint32 i = 0; i < kSaltBytes; i++)
		salt.push_back((byte)random.getRandomNumber(255));
	return makeStoredForm(password, salt);
}

bool isStoredForm(const Common::String &text) {
	StoredForm form;
	return parseStoredForm(text, form);
}

// The count and salt come from the stored text, not from the defaults, so changing
// kDefaultIterations leaves existing stored forms verifiable.
bool verify(const Common::String &typed, const Common::String &storedForm) {
	StoredForm form;
	if (!parseStoredForm(storedForm, form))
		return false;
	byte key[kKeyBytes];
	pbkdf2Sha256((const byte *)typed.c_str(), typed.size(), form.salt.data(), form.salt.size(), form.iterations, key, kKeyBytes);
	// Compare every byte so the time taken does not depend on where they differ.
	byte diff = 0;
	for (uint32 i = 0; i < kKeyBytes; i++)
		diff |= (byte)(key[i] ^ form.key[i]);
	return diff == 0;
}

} // namespace PasswordHash
} // namespace Quorvaine
