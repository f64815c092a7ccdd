/*
 * Builds small FLIC and AVI files byte by byte in memory, with little-endian numbers, and gathers
 * warnings for tests. For FLIC, the static encoders turn a palette or pixels into chunks,
 * addFrame() packs chunks into a frame at the end of _frames, and finish() puts the 128-byte
 * header in front. For AVI, writeAvi() does the whole job in one call through Riff, which reserves
 * a list's size field on opening and fills it in on closing. Caught warnings sit in one static
 * list shared by all WarningCatcher objects, so constructing a second one empties what the first
 * had gathered.
 */
#include "video/tests/video_writers.h"

#include "common/endian.h"
#include "common/memstream.h"
#include "common/textconsole.h"

namespace VideoTest {

static void put8(Bytes &b, uint32 v) { b.push_back((byte)v); }
static void put16(Bytes &b, uint32 v) {
	byte t[2];
	WRITE_LE_UINT16(t, (uint16)v);
	b.push_back(t[0]);
	b.push_back(t[1]);
}
static void put32(Bytes &b, uint32 v) {
	byte t[4];
	WRITE_LE_UINT32(t, v);
	for (byte c : t)
		b.push_back(c);
}
static void putTag(Bytes &b, const char *tag) {
	for (int i = 0; i < 4; i++)
		b.push_back((byte)tag[i]);
}
// Patches a size reserved earlier; the four bytes at that position must already be in the array.
static void set32(Bytes &b, uint32 at, uint32 v) { WRITE_LE_UINT32(&b[at], v); }
static void append(Bytes &b, const Bytes &more) { b.insert(b.end(), more.begin(), more.end()); }

// The hook is a plain function with no object to write to, so the list is static; it is built on
// first use.
static Common::Array<Common::String> &caughtWarnings() {
	static Common::Array<Common::String> list;
	return list;
}

static void catchWarning(const char *kind, const char *message) {
	if (strcmp(kind, "warning") == 0)
		caughtWarnings().push_back(message);
}

WarningCatcher::WarningCatcher() {
	caughtWarnings().clear();
	Common::setQuietWarnings(true);
	Common::setWarningHook(catchWarning);
}

// The hook is set to null, not to one that was there before. The messages stay in the list until
// clear() or the next catcher.
WarningCatcher::~WarningCatcher() {
	Common::setWarningHook(nullptr);
	Common::setQuietWarnings(false);
}

const Common::Array<Common::String> &WarningCatcher::messages() const { return caughtWarnings(); }
void WarningCatcher::clear() { caughtWarnings().clear(); }

Common::SeekableReadStream *makeStream(const Bytes &data) {
	// At least one byte is asked for, since malloc(0) may return null. The stream takes the copy
	// over, so data may go away before it.
	byte *copy = (byte *)malloc(data.size() ? data.size() : 1);
	if (!data.empty())
		memcpy(copy, data.data(), data.size());
	return new Common::MemoryReadStream(copy, data.size(), DisposeAfterUse::YES);
}

// --- FLIC ---

FlicWriter::FlicWriter(uint16 width, uint16 height, uint32 speed, bool fli)
	: _width(width), _height(height), _speed(speed), _fli(fli), _counted(0) {
}

// The frame header is 16 bytes: size, magic, chunk count and eight zero bytes. The size is known
// only after the chunks are appended, so it starts as 0 and is patched. One chunk with a 10-byte
// body gives 16 + 6 + 10 = 32.
void FlicWriter::addFrame(const Common::Array<FlicChunk> &chunks, bool counted) {
	Bytes frame;
	put32(frame, 0);
	put16(frame, 0xF1FA);
	put16(frame, chunks.size());
	for (int i = 0; i < 8; i++)
		put8(frame, 0);
	for (const FlicChunk &c : chunks) {
		// A chunk's size includes its own header: four bytes of size and two of type.
		put32(frame, c.body.size() + 6);
		put16(frame, c.type);
		append(frame, c.body);
	}
	set32(frame, 0, frame.size());
	append(_frames, frame);
	if (counted)
		_counted++;
}

Bytes FlicWriter::finish() const {
	Bytes out(128, 0);
	WRITE_LE_UINT32(&out[0], 128 + _frames.size());
	WRITE_LE_UINT16(&out[4], _fli ? 0xAF11 : 0xAF12);
	WRITE_LE_UINT16(&out[6], _counted);
	WRITE_LE_UINT16(&out[8], _width);
	WRITE_LE_UINT16(&out[10], _height);
	WRITE_LE_UINT16(&out[12], 8);
	WRITE_LE_UINT32(&out[16], _speed);
	// FLC headers hold the offset of the first frame, which here follows the header directly.
	if (!_fli)
		WRITE_LE_UINT32(&out[80], 128);
	append(out, _frames);
	return out;
}

// Writes a single packet: entries to skip, entries to set, then the colours. With first 10 and
// count 3 the body is 1, 0, 10, 3 and nine colour bytes. A count of 256 doesn't fit in a byte and
// is written as 0.
FlicChunk FlicWriter::color256(const byte *palette, uint first, uint count) {
	FlicChunk c;
	c.type = 4;
	put16(c.body, 1);
	put8(c.body, first);
	put8(c.body, count == 256 ? 0 : count);
	for (uint i = first; i < first + count; i++)
		for (int k = 0; k < 3; k++)
			put8(c.body, palette[i * 3 + k]);
	return c;
}

// Each line is a packet count followed by packets: a positive count repeats the next byte, a
// negative one introduces that many literal bytes. The row 5 5 5 1 2 becomes 2, 3, 5, -2, 1, 2.
FlicChunk FlicWriter::byteRun(const byte *pixels, uint16 width, uint16 height) {
	FlicChunk c;
	c.type = 15;
	for (int y = 0; y < height; y++) {
		const byte *row = pixels + y * width;
		size_t countAt = c.body.size();
		put8(c.body, 0);
		int packets = 0;
		int x = 0;
		while (x < width) {
			int run = 1;
			while (x + run < width && row[x + run] == row[x] && run < 127)
				run++;
			if (run >= 3) {
				put8(c.body, run);
				put8(c.body, row[x]);
				x += run;
			} else {
				// Literal bytes up to the next run of three.
				int n = 0;
				// At least one byte is taken, because a run of three starting at x went to the
				// other branch; so x always advances. The limit of 127 keeps the count within a
				// signed byte.
				while (x + n < width && n < 127) {
					if (x + n + 2 < width && row[x + n] == row[x + n + 1] && row[x + n] == row[x + n + 2])
						break;
					n++;
				}
				put8(c.body, (byte)(int8)(-n));
				for (int i = 0; i < n; i++)
					put8(c.body, row[x + i]);
				x += n;
			}
			packets++;
		}
		c.body[countAt] = (byte)MIN(packets, 255);
	}
	return c;
}

// The body opens with the number of changed lines, patched at the end. Each of them has an
// optional line skip, an optional last pixel, a packet count and the packets, which work on pairs
// of pixels.
FlicChunk FlicWriter::deltaFLC(const byte *prev, const byte *cur, uint16 width, uint16 height) {
	FlicChunk c;
	c.type = 7;
	put16(c.body, 0);
	int lines = 0;
	int skipped = 0;
	int pairs = width / 2;
	for (int y = 0; y < height; y++) {
		const byte *p = prev + y * width, *q = cur + y * width;
		if (memcmp(p, q, width) == 0) {
			skipped++;
			continue;
		}
		// The skip is stored as a negative 16-bit number: three unchanged lines give 0xFFFD.
		// Unchanged lines after the last changed one need no skip and are not written.
		if (skipped)
			put16(c.body, (uint16)(0x10000 - skipped));
		skipped = 0;
		// The last pixel of an odd width belongs to no pair. It travels in the low byte of a word
		// with the top bit set: pixel 0x2A gives 0x802A.
		if ((width & 1) && p[width - 1] != q[width - 1])
			put16(c.body, 0x8000 | q[width - 1]);
		size_t countAt = c.body.size();
		put16(c.body, 0);
		int packets = 0;
		int i = 0, lastEnd = 0;
		while (i < pairs) {
			if (p[i * 2] == q[i * 2] && p[i * 2 + 1] == q[i * 2 + 1]) {
				i++;
				continue;
			}
			int skip = (i - lastEnd) * 2;
			// The skip counts pixels, must fit in a byte and stays even because packets hold
			// pairs. A skip of 600 becomes 254 and 254 in empty packets, then 92.
			while (skip > 255) {
				// A packet that only moves along the line.
				put8(c.body, 254);
				put8(c.body, 0);
				packets++;
				skip -= 254;
			}
			put8(c.body, skip);
			// A repeated pair when at least two equal pairs follow, else literal pairs.
			int run = 1;
			// Only the new picture is compared here, so a run may cover unchanged pairs; they are
			// written with the value they already have.
			while (i + run < pairs && run < 127 && q[(i + run) * 2] == q[i * 2] && q[(i + run) * 2 + 1] == q[i * 2 + 1])
				run++;
			if (run >= 2) {
				put8(c.body, (byte)(int8)(-run));
				put8(c.body, q[i * 2]);
				put8(c.body, q[i * 2 + 1]);
				i += run;
			} else {
				int n = 0;
				// The pair at i is known to differ, so n is at least 1. The literals stop at the
				// first unchanged pair, which the next skip then covers.
				while (i + n < pairs && n < 127 && !(p[(i + n) * 2] == q[(i + n) * 2] && p[(i + n) * 2 + 1] == q[(i + n) * 2 + 1]))
					n++;
				put8(c.body, n);
				for (int k = 0; k < n * 2; k++)
					put8(c.body, q[i * 2 + k]);
				i += n;
			}
			lastEnd = i;
			packets++;
		}
		WRITE_LE_UINT16(&c.body[countAt], packets);
		lines++;
	}
	WRITE_LE_UINT16(&c.body[0], lines);
	return c;
}

// --- AVI ---

namespace {

// Builds RIFF chunks and lists with their sizes filled in when closed.
struct Riff {
	Bytes b;
	// Positions of the size fields of lists not yet closed, innermost last, so lists can nest.
	Common::Array<uint32> open;

	void beginList(const char *kind, const char *type) {
		putTag(b, kind);
		open.push_back(b.size());
		put32(b, 0);
		putTag(b, type);
	}
	void endList() {
		uint32 at = open.back();
		open.pop_back();
		// The size counts what follows the size field, hence the 4. It is set before padding, so
		// the list's own pad byte is left out.
		set32(b, at, b.size() - at - 4);
		if (b.size() & 1)
			put8(b, 0);
	}
	void chunk(const char *tag, const Bytes &data) {
		putTag(b, tag);
		put32(b, data.size());
		append(b, data);
		// Chunks start at even positions; the pad byte is not part of the size. Five bytes of data
		// take 8 + 5 + 1 = 14.
		if (data.size() & 1)
			put8(b, 0);
	}
};

} // End of anonymous namespace

// Writes the stream headers, then the 'movi' list, then the index. Sound is written only inside
// the frame loop, so with no frames none is stored.
Bytes writeAvi(const AviOptions &o, const Common::Array<AviFrame> &frames, const Bytes &audio) {
	Bytes palette = o.palette;
	if (palette.size() != 768) {
		palette.resize(768);
		for (int i = 0; i < 256; i++)
			palette[i * 3] = palette[i * 3 + 1] = palette[i * 3 + 2] = (byte)i;
	}
	bool hasAudio = o.audioRate != 0;
	int videoNo = (hasAudio && o.audioFirst) ? 1 : 0;
	int audioNo = 1 - videoNo;
	char vTag[5], pTag[5], aTag[5];
	snprintf(vTag, 5, "%02ddb", videoNo);
	snprintf(pTag, 5, "%02dpc", videoNo);
	snprintf(aTag, 5, "%02dwb", audioNo);
	// DIB rows are padded to four bytes: a width of 10 gives a stride of 12.
	uint32 stride = (o.width + 3) & ~3u;
	uint32 blockAlign = o.audioBlockAlign ? o.audioBlockAlign : o.audioChannels * (o.audioBits / 8);
	// For block formats the rate is blocks a second times block size: 8000 Hz with 256-byte blocks
	// of 500 samples gives 4096. The product is taken in 64 bits so it can't overflow.
	uint32 bytesPerSec = o.audioSamplesPerBlock ? (uint32)((uint64)o.audioRate * blockAlign / o.audioSamplesPerBlock)
	                                            : o.audioRate * blockAlign;
	// Goes only into the sound's format; the stream header keeps the computed rate.
	const uint32 declaredBytesPerSec = o.audioBytesPerSecond ? o.audioBytesPerSecond : bytesPerSec;

	Riff r;
	r.beginList("RIFF", "AVI ");
	r.beginList("LIST", "hdrl");
	Bytes avih;
	put32(avih, o.microSecPerFrame);
	put32(avih, 0);                 // max bytes per second
	put32(avih, 0);                 // padding granularity
	put32(avih, o.writeIndex ? 0x10 : 0); // has index
	put32(avih, frames.size());
	put32(avih, 0);                 // initial frames
	put32(avih, hasAudio ? 2 : 1);
	put32(avih, stride * o.height);
	put32(avih, o.width);
	put32(avih, o.height);
	for (int i = 0; i < 4; i++)
		put32(avih, 0);
	r.chunk("avih", avih);

	auto videoList = [&]() {
		r.beginList("LIST", "strl");
		Bytes strh;
		putTag(strh, "vids");
		putTag(strh, "DIB ");
		put32(strh, 0); // flags
		put16(strh, 0); // priority
		put16(strh, 0); // language
		put32(strh, 0); // initial frames
		put32(strh, o.microSecPerFrame); // scale
		put32(strh, 1000000);            // rate
		put32(strh, 0);                  // start
		put32(strh, frames.size());      // length
		put32(strh, stride * o.height);  // suggested buffer
		put32(strh, 0xFFFFFFFF);         // quality
		put32(strh, 0);                  // sample size
		put16(strh, 0); put16(strh, 0); put16(strh, o.width); put16(strh, o.height);
		r.chunk("strh", strh);
		Bytes strf;
		put32(strf, 40);
		put32(strf, o.width);
		put32(strf, o.topDown ? (uint32)-(int32)o.height : o.height);
		put16(strf, 1);
		put16(strf, o.bitCount);
		put32(strf, o.compression);
		put32(strf, stride * o.height);
		put32(strf, 0);
		put32(strf, 0);
		put32(strf, o.bitCount <= 8 ? 256 : 0);
		put32(strf, 0);
		// The colour table is stored blue, green, red, zero, while the palette is red first.
		for (int i = 0; i < (o.bitCount <= 8 ? 256 : 0); i++) {
			put8(strf, palette[i * 3 + 2]);
			put8(strf, palette[i * 3 + 1]);
			put8(strf, palette[i * 3]);
			put8(strf, 0);
		}
		r.chunk("strf", strf);
		r.endList();
	};
	auto audioList = [&]() {
		r.beginList("LIST", "strl");
		Bytes strh;
		putTag(strh, "auds");
		put32(strh, 0);
		put32(strh, 0);
		put16(strh, 0);
		put16(strh, 0);
		put32(strh, 0);
		put32(strh, blockAlign);  // scale
		put32(strh, bytesPerSec); // rate
		put32(strh, 0);
		put32(strh, audio.size() / blockAlign);
		put32(strh, 0);
		put32(strh, 0xFFFFFFFF);
		put32(strh, blockAlign);
		put16(strh, 0); put16(strh, 0); put16(strh, 0); put16(strh, 0);
		r.chunk("strh", strh);
		Bytes strf;
		put16(strf, o.audioFormat);
		put16(strf, o.audioChannels);
		put32(strf, o.audioRate);
		put32(strf, declaredBytesPerSec);
		put16(strf, blockAlign);
		put16(strf, o.audioBits);
		if (o.audioFormat != 1) {
			put16(strf, 2);
			put16(strf, o.audioSamplesPerBlock);
		}
		r.chunk("strf", strf);
		r.endList();
	};
	// A stream's number is its place in the header, so this order must agree with videoNo and
	// audioNo.
	if (hasAudio && o.audioFirst) {
		audioList();
		videoList();
	} else {
		videoList();
		if (hasAudio)
			audioList();
	}
	r.endList(); // hdrl

	struct IndexEntry {
		char tag[5];
		uint32 flags, offset, size;
	};
	Common::Array<IndexEntry> index;
	r.beginList("LIST", "movi");
	uint32 moviStart = r.b.size() - 4; // offsets count from the 'movi' tag
	uint32 audioBlocks = hasAudio ? audio.size() / blockAlign : 0;
	uint32 audioDone = 0;
	for (uint32 f = 0; f < frames.size(); f++) {
		if (hasAudio) {
			// Each frame takes the sound up to its cumulative share, so rounding loses no block:
			// 10 blocks over 3 frames end at 3, 6 and 10. Bytes beyond the last whole block are
			// not written.
			uint32 upTo = (uint32)(((uint64)audioBlocks * (f + 1)) / frames.size());
			Bytes part(audio.begin() + audioDone * blockAlign, audio.begin() + upTo * blockAlign);
			IndexEntry e;
			memcpy(e.tag, aTag, 5);
			e.flags = 0x10;
			e.offset = r.b.size() - moviStart;
			e.size = part.size();
			index.push_back(e);
			r.chunk(aTag, part);
			audioDone = upTo;
		}
		if (!frames[f].newPalette.empty()) {
			Bytes pc;
			put8(pc, 0);   // first entry
			put8(pc, 0);   // count (0 = 256)
			put16(pc, 0);  // flags
			for (int i = 0; i < 256; i++) {
				put8(pc, frames[f].newPalette[i * 3]);
				put8(pc, frames[f].newPalette[i * 3 + 1]);
				put8(pc, frames[f].newPalette[i * 3 + 2]);
				put8(pc, 0);
			}
			IndexEntry e;
			memcpy(e.tag, pTag, 5);
			e.flags = 0;
			e.offset = r.b.size() - moviStart;
			e.size = pc.size();
			index.push_back(e);
			r.chunk(pTag, pc);
		}
		Bytes dib;
		// Raw bytes take precedence over pixels and the empty flag. An empty frame still gets a
		// chunk of size 0 and an index entry, which keeps the frame count right.
		if (!frames[f].raw.empty()) {
			dib = frames[f].raw;
		} else if (!frames[f].empty) {
			dib.resize(stride * o.height);
			// Bottom-up files store the top row last: with height 4, row 0 goes to row 3 of the
			// DIB.
			for (int y = 0; y < o.height; y++)
				memcpy(&dib[(o.topDown ? y : o.height - 1 - y) * stride], &frames[f].pixels[y * o.width], o.width);
		}
		IndexEntry e;
		memcpy(e.tag, vTag, 5);
		e.flags = frames[f].key ? 0x10 : 0;
		e.offset = r.b.size() - moviStart;
		e.size = dib.size();
		index.push_back(e);
		r.chunk(vTag, dib);
	}
	r.endList(); // movi
	if (o.writeIndex) {
		Bytes idx;
		for (const IndexEntry &e : index) {
			putTag(idx, e.tag);
			put32(idx, e.flags);
			put32(idx, e.offset);
			put32(idx, e.size);
		}
		r.chunk("idx1", idx);
	}
	r.endList(); // RIFF
	return r.b;
}

} // End of namespace VideoTest
