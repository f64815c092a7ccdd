/*
 * Builds the block, string and line operations of the streams on the virtual read() and write(). A
 * short count from either ends a loop, and what was transferred so far is kept. Line reading also
 * needs seek(), to put back a byte read too far.
 */
#include "common/stream.h"
#include "common/memstream.h"

namespace Common {

uint32 WriteStream::writeStream(ReadStream *stream, uint32 dataSize) {
	byte buf[4096];
	uint32 total = 0;
	while (dataSize) {
		uint32 chunk = dataSize < sizeof(buf) ? dataSize : (uint32)sizeof(buf);
		uint32 got = stream->read(buf, chunk);
		uint32 put = got ? write(buf, got) : 0;
		total += put;
		dataSize -= got;
		// Bytes read but not written are already consumed from the source; the total counts
		// written ones only.
		if (got < chunk || put < got)
			break;
	}
	return total;
}

uint32 WriteStream::writeStream(SeekableReadStream *stream) {
	int64 left = stream->size() - stream->pos();
	if (left <= 0)
		return 0;
	return writeStream(stream, left > 0xFFFFFFFF ? 0xFFFFFFFFu : (uint32)left);
}

const byte *ReadStream::readSpare(byte *spare, uint32 n) {
	// Clearing first makes missing bytes zero: with only 0x34 left, readUint16LE() gives 0x0034.
	memset(spare, 0, n);
	read(spare, n);
	return spare;
}

SeekableReadStream *ReadStream::readStream(uint32 dataSize) {
	// Asks for at least one byte, so null means failure, which yields an empty stream instead of
	// null.
	byte *buf = (byte *)malloc(dataSize ? dataSize : 1);
	MemoryReadStream *out;
	if (!buf) {
		out = new MemoryReadStream(nullptr, 0);
	} else {
		uint32 got = read(buf, dataSize);
		out = new MemoryReadStream(buf, got, DisposeAfterUse::YES);
	}
	out->setStreamName(getStreamName());
	return out;
}

String ReadStream::readString(char terminator, uint32 maxLen) {
	std::string s;
	// Reaching maxLen ends the loop before the terminator is looked for, so it stays unread.
	while (s.size() < maxLen) {
		byte c;
		if (read(&c, 1) != 1)
			break;
		if ((char)c == terminator)
			break;
		s += (char)c;
	}
	return String(std::move(s));
}

String ReadStream::readFixedString(uint32 len) {
	std::string s;
	byte buf[256];
	while (len) {
		// Reading in pieces lets the string grow only with bytes that arrive, whatever length was
		// asked for.
		uint32 chunk = len < sizeof(buf) ? len : (uint32)sizeof(buf);
		uint32 got = read(buf, chunk);
		s.append((const char *)buf, got);
		len -= got;
		if (got < chunk)
			break;
	}
	return String(std::move(s));
}

// One length byte, then that many bytes. With transformCR a carriage return becomes '\n'.
String ReadStream::readPascalString(bool transformCR) {
	byte len = readByte();
	String s = readFixedString(len);
	if (transformCR)
		s.replace('\r', '\n');
	return s;
}

// After a carriage return, consumes a line feed that follows it. It looks at the next byte only
// when there is one, so a final "\r" does not count as a read past the end.
static void skipLineFeedAfterCR(SeekableReadStream &s) {
	if (s.pos() >= s.size())
		return;
	byte next;
	if (s.read(&next, 1) == 1 && next != '\n')
		s.seek(-1, SEEK_CUR);
}

String SeekableReadStream::readLine(bool handleCR) {
	std::string line;
	byte c;
	while (read(&c, 1) == 1) {
		if (c == '\n')
			return String(std::move(line));
		if (c == '\r' && handleCR) {
			skipLineFeedAfterCR(*this);
			return String(std::move(line));
		}
		line += (char)c;
	}
	return String(std::move(line));
}

char *SeekableReadStream::readLine(char *buf, size_t bufSize, bool handleCR) {
	if (!buf || bufSize < 2)
		return nullptr;
	size_t n = 0;
	byte c;
	bool any = false;
	// Leaves room for the closing zero; a longer line continues in the next call. With bufSize 4,
	// "abcdef\n" comes as "abc", "def" and "\n".
	while (n < bufSize - 1) {
		if (read(&c, 1) != 1)
			break;
		any = true;
		if (c == '\r' && handleCR) {
			skipLineFeedAfterCR(*this);
			buf[n++] = '\n';
			break;
		}
		buf[n++] = (char)c;
		if (c == '\n')
			break;
	}
	if (!any)
		return nullptr;
	buf[n] = 0;
	return buf;
}

} // End of namespace Common
