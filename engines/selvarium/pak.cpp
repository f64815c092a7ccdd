#include "selvarium/pak.h"

#include <stdlib.h>
#include <string.h>

#include "common/debug.h"
#include "common/endian.h"
#include "common/memstream.h"
#include "common/ptr.h"
#include "common/textconsole.h"
#include "common/util.h"

namespace Selvarium {

namespace {

const uint32 kHeaderSize = 36;
const uint32 kMethodLZ = 3;
const uint32 kMaxExpansion = 32;

// Decodes codes until the input ends. A literal run copies the next c + 1 bytes; a code with
// the top bit set copies (c & 0x3f) + 1 bytes from a distance of one byte (bit 0x40) or two
// bytes (high byte first), plus one, back in the output. Answers what is wrong with the codes,
// or null when nothing is.
const char *unpackData(Common::SeekableReadStream &stream, byte *out, uint32 outSize) {
	uint32 pos = 0;
	for (;;) {
		byte c = stream.readByte();
		if (stream.eos())
			break;
		if (c < 0x80) {
			uint32 len = (uint32)c + 1;
			if (len > outSize - pos)
				return "invalid decompression size";
			pos += stream.read(out + pos, len);
			continue;
		}
		uint32 len = (uint32)(c & 0x3f) + 1;
		uint32 dist;
		if (c & 0x40) {
			dist = (uint32)stream.readByte() + 1;
		} else {
			uint32 hi = stream.readByte();
			dist = hi * 256 + stream.readByte() + 1;
		}
		if (dist > pos)
			return "invalid decompression offset";
		if (len > outSize - pos)
			return "invalid decompression size";
		// One byte at a time: a length over the distance repeats the last bytes.
		for (uint32 i = 0; i < len; i++, pos++)
			out[pos] = out[pos - dist];
	}
	return nullptr;
}

} // End of anonymous namespace

Common::SeekableReadStream *unpack(Common::SeekableReadStream &stream, Common::String *memberName) {
	stream.seek(0);
	byte header[kHeaderSize];
	memset(header, 0, sizeof(header));
	stream.read(header, kHeaderSize);
	if (memcmp(header, "PAKF", 4) != 0) {
		Common::fileWarning(stream, "invalid PAKF signature");
		return nullptr;
	}
	if ((int64)READ_LE_UINT32(header + 4) != stream.size()) {
		Common::fileWarning(stream, "invalid PAKF size");
		return nullptr;
	}
	char name[17];
	memcpy(name, header + 8, 16);
	name[16] = 0;
	uint32 method = READ_LE_UINT32(header + 24);
	uint32 compressed = READ_LE_UINT32(header + 28);
	uint32 size = READ_LE_UINT32(header + 32);
	debug("method %u, compressed size: %u, uncompressed size: %u %s", method, compressed, size, memberName ? name : "");

	if (method != kMethodLZ) {
		Common::fileWarning(stream, "invalid compression method %u", method);
		return nullptr;
	}

	// No code gives more than 32 bytes for each of its own (a 2-byte reference of 64), so a
	// header promising more than that is damaged; it must not make us allocate its size.
	const uint64 codeBytes = (uint64)MAX<int64>(stream.size() - kHeaderSize, 0);
	if (size > codeBytes * kMaxExpansion) {
		Common::fileWarning(stream, "invalid decompression size");
		return nullptr;
	}

	// The bytes the codes do not reach stay zero.
	byte *out = (byte *)calloc(size ? size : 1, 1);
	if (!out) {
		Common::fileWarning(stream, "cannot allocate %u bytes to unpack", size);
		return nullptr;
	}
	Common::ScopedPtr<Common::SeekableReadStream> result(new Common::MemoryReadStream(out, size, DisposeAfterUse::YES));
	if (const char *fault = unpackData(stream, out, size)) {
		Common::fileWarning(stream, "%s", fault);
		return nullptr;
	}
	// Messages about the unpacked bytes name the packed file and what it holds.
	const Common::String &packed = stream.getStreamName();
	result->setStreamName(name[0] && !packed.empty() ? packed + ": " + name : packed);
	if (memberName)
		*memberName = name;
	return result.release();
}

} // End of namespace Selvarium
