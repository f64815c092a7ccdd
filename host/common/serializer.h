#ifndef COMMON_SERIALIZER_H
#define COMMON_SERIALIZER_H

#include "common/stream.h"
#include "common/str.h"

namespace Common {

// One routine both saves and loads: each sync call writes the value when saving and reads it
// back into the same variable when loading. All layouts are byte-exact and independent of the
// machine: every multi-byte value is stored in the byte order its name gives.
//
// Every sync takes an optional version range: when the serializer's version is below minVersion
// or above maxVersion the call reads and writes nothing and leaves the variable alone.
//
// A stream that ends early while loading gives zeros for the missing bytes (an empty string for
// a string) and err() turns true; the remaining calls go on harmlessly, so a caller checks err()
// once after its last field.
class Serializer {
public:
	typedef uint32 Version;
	static const Version kLastVersion = 0xFFFFFFFFu;

	// Exactly one of the streams is given: a read stream to load, a write stream to save.
	Serializer(SeekableReadStream *in, WriteStream *out) : _loadStream(in), _saveStream(out) {
		assert((in == nullptr) != (out == nullptr));
	}
	virtual ~Serializer() {}

	bool isLoading() const { return _loadStream != nullptr; }
	bool isSaving() const { return _saveStream != nullptr; }
	Version getVersion() const { return _version; }
	// Sets the version the range tests compare with; nothing is read or written.
	void setVersion(Version version) { _version = version; }
	// Total bytes read or written so far.
	uint32 bytesSynced() const { return _bytesSynced; }
	// True when the underlying stream reports an error (a short read included).
	bool err() const {
		return _err || (_loadStream && _loadStream->err()) || (_saveStream && _saveStream->err());
	}

	// The version as an unsigned 32-bit little-endian number. Saving writes currentVersion and
	// adopts it. Loading reads the stored version and adopts it; it answers false when that
	// version is newer than currentVersion (or the read failed), so the caller can refuse the data.
	bool syncVersion(Version currentVersion) {
		_version = currentVersion;
		syncAsUint32LE(_version);
		if (isLoading() && (err() || _version > currentVersion))
			return false;
		return true;
	}

	// Raw bytes.
	void syncBytes(byte *buf, uint32 size, Version minVersion = 0, Version maxVersion = kLastVersion) {
		if (!inRange(minVersion, maxVersion) || size == 0)
			return;
		if (isLoading()) {
			uint32 got = _loadStream->read(buf, size);
			if (got < size) {
				memset(buf + got, 0, size - got);
				_err = true;
			}
		} else {
			_saveStream->write(buf, size);
		}
		_bytesSynced += size;
	}

	// Saving writes the given bytes; loading reads as many and answers whether they match.
	bool matchBytes(const char *magic, uint32 size, Version minVersion = 0, Version maxVersion = kLastVersion) {
		if (!inRange(minVersion, maxVersion))
			return true;
		if (isSaving()) {
			_saveStream->write(magic, size);
			_bytesSynced += size;
			return true;
		}
		bool match = true;
		for (uint32 i = 0; i < size; ++i) {
			byte b = 0;
			if (_loadStream->read(&b, 1) != 1)
				_err = true;
			if (b != (byte)magic[i])
				match = false;
		}
		_bytesSynced += size;
		return match;
	}

	// Saving writes size zero bytes; loading skips size bytes.
	void skip(uint32 size, Version minVersion = 0, Version maxVersion = kLastVersion) {
		if (!inRange(minVersion, maxVersion))
			return;
		byte zeros[64] = {0};
		uint32 left = size;
		while (left > 0) {
			uint32 n = left < sizeof(zeros) ? left : (uint32)sizeof(zeros);
			if (isSaving()) {
				_saveStream->write(zeros, n);
			} else if (_loadStream->read(zeros, n) < n) {
				_err = true;
			}
			left -= n;
		}
		_bytesSynced += size;
	}

	// The string's bytes followed by one zero byte, no length. Loading reads up to the first
	// zero byte or the end of the stream (which is then an error only when no terminator came).
	void syncString(String &str, Version minVersion = 0, Version maxVersion = kLastVersion) {
		if (!inRange(minVersion, maxVersion))
			return;
		if (isSaving()) {
			_saveStream->write(str.c_str(), str.size());
			_saveStream->writeByte(0);
			_bytesSynced += str.size() + 1;
			return;
		}
		std::string s;
		for (;;) {
			byte b;
			if (_loadStream->read(&b, 1) != 1) {
				_err = true;
				break;
			}
			++_bytesSynced;
			if (b == 0)
				break;
			s += (char)b;
		}
		str = String(std::move(s));
	}

	template<typename T>
	void syncAsByte(T &val, Version minVersion = 0, Version maxVersion = kLastVersion) {
		syncUnsigned<T, byte>(val, minVersion, maxVersion, false);
	}
	template<typename T>
	void syncAsSByte(T &val, Version minVersion = 0, Version maxVersion = kLastVersion) {
		syncSigned<T, int8, byte>(val, minVersion, maxVersion, false);
	}
	template<typename T>
	void syncAsUint16LE(T &val, Version minVersion = 0, Version maxVersion = kLastVersion) {
		syncUnsigned<T, uint16>(val, minVersion, maxVersion, false);
	}
	template<typename T>
	void syncAsUint16BE(T &val, Version minVersion = 0, Version maxVersion = kLastVersion) {
		syncUnsigned<T, uint16>(val, minVersion, maxVersion, true);
	}
	template<typename T>
	void syncAsSint16LE(T &val, Version minVersion = 0, Version maxVersion = kLastVersion) {
		syncSigned<T, int16, uint16>(val, minVersion, maxVersion, false);
	}
	template<typename T>
	void syncAsSint16BE(T &val, Version minVersion = 0, Version maxVersion = kLastVersion) {
		syncSigned<T, int16, uint16>(val, minVersion, maxVersion, true);
	}
	template<typename T>
	void syncAsUint32LE(T &val, Version minVersion = 0, Version maxVersion = kLastVersion) {
		syncUnsigned<T, uint32>(val, minVersion, maxVersion, false);
	}
	template<typename T>
	void syncAsUint32BE(T &val, Version minVersion = 0, Version maxVersion = kLastVersion) {
		syncUnsigned<T, uint32>(val, minVersion, maxVersion, true);
	}
	template<typename T>
	void syncAsSint32LE(T &val, Version minVersion = 0, Version maxVersion = kLastVersion) {
		syncSigned<T, int32, uint32>(val, minVersion, maxVersion, false);
	}
	template<typename T>
	void syncAsSint32BE(T &val, Version minVersion = 0, Version maxVersion = kLastVersion) {
		syncSigned<T, int32, uint32>(val, minVersion, maxVersion, true);
	}
	// An IEEE 754 single-precision value, its bit pattern stored little-endian.
	void syncAsFloatLE(float &val, Version minVersion = 0, Version maxVersion = kLastVersion) {
		uint32 bits;
		memcpy(&bits, &val, 4);
		syncAsUint32LE(bits, minVersion, maxVersion);
		if (isLoading())
			memcpy(&val, &bits, 4);
	}
	void syncAsFloatBE(float &val, Version minVersion = 0, Version maxVersion = kLastVersion) {
		uint32 bits;
		memcpy(&bits, &val, 4);
		syncAsUint32BE(bits, minVersion, maxVersion);
		if (isLoading())
			memcpy(&val, &bits, 4);
	}

protected:
	bool inRange(Version minVersion, Version maxVersion) const {
		return _version >= minVersion && _version <= maxVersion;
	}

	// Reads or writes an unsigned value of sizeof(Raw) bytes in the given byte order.
	uint32 syncRaw(uint32 value, uint32 size, bool bigEndian) {
		byte b[4] = {0, 0, 0, 0};
		if (isSaving()) {
			for (uint32 i = 0; i < size; ++i) {
				uint32 shift = bigEndian ? 8 * (size - 1 - i) : 8 * i;
				b[i] = (byte)(value >> shift);
			}
			_saveStream->write(b, size);
			_bytesSynced += size;
			return value;
		}
		if (_loadStream->read(b, size) < size)
			_err = true;
		_bytesSynced += size;
		uint32 r = 0;
		for (uint32 i = 0; i < size; ++i) {
			uint32 shift = bigEndian ? 8 * (size - 1 - i) : 8 * i;
			r |= (uint32)b[i] << shift;
		}
		return r;
	}

	template<typename T, typename Raw>
	void syncUnsigned(T &val, Version minVersion, Version maxVersion, bool bigEndian) {
		if (!inRange(minVersion, maxVersion))
			return;
		uint32 r = syncRaw((uint32)(Raw)val, sizeof(Raw), bigEndian);
		if (isLoading())
			val = static_cast<T>((Raw)r);
	}

	template<typename T, typename Signed, typename Raw>
	void syncSigned(T &val, Version minVersion, Version maxVersion, bool bigEndian) {
		if (!inRange(minVersion, maxVersion))
			return;
		uint32 r = syncRaw((uint32)(Raw)(Signed)val, sizeof(Raw), bigEndian);
		if (isLoading())
			val = static_cast<T>((Signed)(Raw)r);
	}

	SeekableReadStream *_loadStream;
	WriteStream *_saveStream;
	Version _version = 0;
	uint32 _bytesSynced = 0;
	bool _err = false;
};

} // End of namespace Common

#endif
