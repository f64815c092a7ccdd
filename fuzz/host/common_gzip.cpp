/*
 * Reads the input through the decompressing stream wrapper to its end, then seeks back in it.
 */
#include "fuzz.h"

#include "common/compression/deflate.h"
#include "common/memstream.h"
#include "common/ptr.h"
#include "common/tests/format_writers.h"

using namespace FormatWriters;

void Fuzz::writeSeeds(Seeds &seeds) {
	const Bytes text = sampleText(3000, 3);
	Common::Array<byte> out;
	Common::deflateBuffer(out, text.data(), (uint32)text.size(), Common::kDeflateGzip);
	seeds.add("text", out);
	Common::deflateBuffer(out, nullptr, 0, Common::kDeflateGzip);
	seeds.add("empty", out);
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	Common::ScopedPtr<Common::SeekableReadStream> s(Common::wrapCompressedReadStream(memoryStream(data, size)));
	if (!s)
		return;
	byte buf[4096];
	uint32 sum = 0;
	while (!s->eos() && !s->err()) {
		const uint32 n = s->read(buf, sizeof(buf));
		for (uint32 i = 0; i < n; i++)
			sum += buf[i];
		// A read that gives nothing while neither flag is set would otherwise repeat for ever.
		if (!n)
			break;
	}
	// Going back after the end makes the stream produce data again that it has already passed.
	s->seek(0);
	s->seek(s->size() / 2);
	keep(sum + s->readByte());
}
