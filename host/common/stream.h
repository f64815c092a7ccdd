#ifndef COMMON_STREAM_H
#define COMMON_STREAM_H

#include "common/endian.h"
#include "common/str.h"

namespace Common {

class Stream {
public:
	virtual ~Stream() {}
	// True after a failed operation (a read past the end, a failed write or seek).
	virtual bool err() const { return false; }
	virtual void clearErr() {}

	// What the bytes are, for messages about them: a file's name as the game asked for it,
	// "ARCHIVE: member" for a member cut from an archive (or "FILE: resource 'TYPE' 128" from a
	// resource fork), empty when the stream was made from nothing named. A stream cut from or
	// read out of another keeps the other's name; readers begin their warnings and errors with it.
	const String &getStreamName() const { return _streamName; }
	void setStreamName(const String &name) { _streamName = name; }
	// The name with ": " after it, or nothing when there is none: the start of a message.
	String streamPrefix() const { return _streamName.empty() ? String() : _streamName + ": "; }

private:
	String _streamName;
};

class WriteStream : virtual public Stream {
public:
	// Returns the number of bytes written; fewer means failure (err() is then set).
	virtual uint32 write(const void *dataPtr, uint32 dataSize) = 0;
	virtual bool flush() { return true; }
	// Completes the stream (flushes buffers). Called before a save file is closed.
	virtual void finalize() { flush(); }
	virtual int64 pos() const = 0;

	void writeByte(byte value) { write(&value, 1); }
	void writeSByte(int8 value) { write(&value, 1); }
	void writeUint16LE(uint16 value) { byte b[2]; WRITE_LE_UINT16(b, value); write(b, 2); }
	void writeUint32LE(uint32 value) { byte b[4]; WRITE_LE_UINT32(b, value); write(b, 4); }
	void writeUint64LE(uint64 value) { byte b[8]; WRITE_LE_UINT64(b, value); write(b, 8); }
	void writeUint16BE(uint16 value) { byte b[2]; WRITE_BE_UINT16(b, value); write(b, 2); }
	void writeUint24BE(uint32 value) { byte b[3]; WRITE_BE_UINT24(b, value); write(b, 3); }
	void writeUint32BE(uint32 value) { byte b[4]; WRITE_BE_UINT32(b, value); write(b, 4); }
	void writeUint64BE(uint64 value) { byte b[8]; WRITE_BE_UINT64(b, value); write(b, 8); }
	void writeSint16LE(int16 value) { writeUint16LE((uint16)value); }
	void writeSint32LE(int32 value) { writeUint32LE((uint32)value); }
	void writeSint64LE(int64 value) { writeUint64LE((uint64)value); }
	void writeSint16BE(int16 value) { writeUint16BE((uint16)value); }
	void writeSint32BE(int32 value) { writeUint32BE((uint32)value); }
	void writeSint64BE(int64 value) { writeUint64BE((uint64)value); }
	void writeFloatLE(float value) { uint32 n; memcpy(&n, &value, 4); writeUint32LE(n); }
	void writeFloatBE(float value) { uint32 n; memcpy(&n, &value, 4); writeUint32BE(n); }
	void writeDoubleLE(double value) { uint64 n; memcpy(&n, &value, 8); writeUint64LE(n); }
	void writeDoubleBE(double value) { uint64 n; memcpy(&n, &value, 8); writeUint64BE(n); }
	// Writes the bytes of the string, without terminator.
	void writeString(const String &str) { write(str.c_str(), str.size()); }
	uint32 writeStream(class ReadStream *stream, uint32 dataSize);
	uint32 writeStream(class SeekableReadStream *stream);
};

class SeekableWriteStream : public WriteStream {
public:
	virtual bool seek(int64 offset, int whence = SEEK_SET) = 0;
	virtual int64 size() const = 0;
};

// Reading past the end returns fewer bytes, sets eos() and err(), and the typed reads then
// return zeros for the missing bytes. No read ever touches memory outside the source.
class ReadStream : virtual public Stream {
public:
	virtual bool eos() const = 0;
	// Returns the number of bytes actually read.
	virtual uint32 read(void *dataPtr, uint32 dataSize) = 0;

	byte readByte() { byte b[1]; return *takeBytes<1>(b); }
	int8 readSByte() { return (int8)readByte(); }
	uint16 readUint16LE() { byte b[2]; return READ_LE_UINT16(takeBytes<2>(b)); }
	uint32 readUint24LE() { byte b[3]; return READ_LE_UINT24(takeBytes<3>(b)); }
	uint32 readUint32LE() { byte b[4]; return READ_LE_UINT32(takeBytes<4>(b)); }
	uint64 readUint64LE() { byte b[8]; return READ_LE_UINT64(takeBytes<8>(b)); }
	uint16 readUint16BE() { byte b[2]; return READ_BE_UINT16(takeBytes<2>(b)); }
	uint32 readUint24BE() { byte b[3]; return READ_BE_UINT24(takeBytes<3>(b)); }
	uint32 readUint32BE() { byte b[4]; return READ_BE_UINT32(takeBytes<4>(b)); }
	uint64 readUint64BE() { byte b[8]; return READ_BE_UINT64(takeBytes<8>(b)); }
	int16 readSint16LE() { return (int16)readUint16LE(); }
	int32 readSint32LE() { return (int32)readUint32LE(); }
	int64 readSint64LE() { return (int64)readUint64LE(); }
	int16 readSint16BE() { return (int16)readUint16BE(); }
	int32 readSint32BE() { return (int32)readUint32BE(); }
	int64 readSint64BE() { return (int64)readUint64BE(); }
	float readFloatLE() { uint32 n = readUint32LE(); float f; memcpy(&f, &n, 4); return f; }
	float readFloatBE() { uint32 n = readUint32BE(); float f; memcpy(&f, &n, 4); return f; }
	double readDoubleLE() { uint64 n = readUint64LE(); double d; memcpy(&d, &n, 8); return d; }
	double readDoubleBE() { uint64 n = readUint64BE(); double d; memcpy(&d, &n, 8); return d; }

	// Reads up to dataSize bytes into a new stream that owns them.
	class SeekableReadStream *readStream(uint32 dataSize);
	// Reads a zero-terminated string (the terminator is consumed, not stored), or up to the end.
	String readString(char terminator = 0, uint32 maxLen = 0xFFFFFFFFu);
	// Reads exactly len bytes as a string (shorter at the end of the stream).
	String readPascalString(bool transformCR = true);
	String readFixedString(uint32 len);

protected:
	// A stream that reads straight from memory points these at the bytes it has left, so the
	// typed reads take whole values from there without a call; both stay null otherwise, and
	// anything that does not fit goes through read().
	const byte *_direct = nullptr;
	const byte *_directEnd = nullptr;

private:
	// The next n bytes: where they lie in the direct buffer, else read() into spare (missing
	// bytes zero). The test takes one compare, and the direct pointer is read once.
	template<uint32 n>
	const byte *takeBytes(byte (&spare)[n]) {
		const byte *p = _direct;
		if ((size_t)(_directEnd - p) >= n) {
			_direct = p + n;
			return p;
		}
		return readSpare(spare, n);
	}
	const byte *readSpare(byte *spare, uint32 n);
};

class SeekableReadStream : public ReadStream {
public:
	virtual int64 pos() const = 0;
	virtual int64 size() const = 0;
	// Whence is SEEK_SET (0), SEEK_CUR (1) or SEEK_END (2). Returns false for a target outside
	// 0..size(); a successful seek clears eos().
	virtual bool seek(int64 offset, int whence = SEEK_SET) = 0;
	virtual bool skip(uint32 offset) { return seek(offset, SEEK_CUR); }

	// Reads one line; the line end ("\n", "\r\n" or a lone "\r" when handleCR) is consumed but not
	// returned. Returns the empty string at the end of the stream.
	virtual String readLine(bool handleCR = true);
	// Reads at most bufSize - 1 bytes of one line into buf, keeping the line end, C-string style.
	// Returns null at the end of the stream.
	virtual char *readLine(char *buf, size_t bufSize, bool handleCR = true);
};

// Reads a seekable stream in a chosen byte order.
class SeekableReadStreamEndian : public SeekableReadStream {
public:
	explicit SeekableReadStreamEndian(bool bigEndian) : _bigEndian(bigEndian) {}
	bool isBE() const { return _bigEndian; }
	uint16 readUint16() { return _bigEndian ? readUint16BE() : readUint16LE(); }
	uint32 readUint32() { return _bigEndian ? readUint32BE() : readUint32LE(); }
	int16 readSint16() { return (int16)readUint16(); }
	int32 readSint32() { return (int32)readUint32(); }
	float readFloat() { return _bigEndian ? readFloatBE() : readFloatLE(); }
protected:
	bool _bigEndian;
};

} // End of namespace Common

#endif
