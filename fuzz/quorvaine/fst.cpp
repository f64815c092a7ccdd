// FST movies: the header, the frame table and every frame's pictures and palettes, read the
// way the movie player walks them.

#include "fuzz.h"

#include "common/endian.h"

#include "fixtures/fst_writer.h"
#include "quorvaine/media/fst_player.h"

using namespace QuorvaineFixtures;

void Fuzz::writeSeeds(Seeds &seeds) {
	FstMovieData movie;
	movie.width = 16;
	movie.height = 12;
	movie.audioSampleRate = 11025;
	FstFrameEncoder encoder(movie.width, movie.height);
	byte palette6[768];
	for (int i = 0; i < 768; i++)
		palette6[i] = (byte)(i % 64);
	for (int f = 0; f < 3; f++) {
		Common::Array<byte> pixels(movie.width * movie.height, 0);
		// Runs of four pixels of value 7 shift from frame to frame, the first starting at pixel 0,
		// 8 and 16 in turn, and the background pattern moves as well, so each picture differs from
		// the one before.
		for (uint32 i = 0; i < pixels.size(); i++)
			pixels[i] = (byte)((i / 4 + f * 3) % 5 == 0 ? 7 : (i + f) % 3);
		FstFrameData frame;
		// Only the first frame is given a palette; the later ones pass null.
		frame.video = encoder.encode(pixels, f == 0 ? palette6 : nullptr);
		frame.audio = constantSamples(100, (int16)(f * 1000));
		movie.frames.push_back(frame);
	}
	seeds.add("movie", writeFst(movie));
	movie.reversedMagic = true;
	movie.frameCountOverride = 2;
	seeds.add("reversed", writeFst(movie));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	Quorvaine::FstHeader header;
	// The limit on both dimensions also bounds the picture buffer allocated from them further
	// down.
	if (!Quorvaine::parseFstHeader(data, (uint32)size, header) || header.width > Quorvaine::kMaxFstDimension ||
	    header.height > Quorvaine::kMaxFstDimension)
		return;
	// The frame count is widened before multiplying, so a huge count cannot wrap to a small table
	// end and pass the check below.
	const uint64 tableEnd = Quorvaine::kFstHeaderSize + (uint64)header.frameCount * Quorvaine::kFstFrameTableEntrySize;
	if (tableEnd > size)
		return;
	Common::Array<Quorvaine::FstFrameEntry> table;
	for (uint32 i = 0; i < header.frameCount; i++) {
		// An entry starts with the video size in 32 bits, then the audio size in 16, both
		// little-endian.
		const byte *e = data + Quorvaine::kFstHeaderSize + i * Quorvaine::kFstFrameTableEntrySize;
		Quorvaine::FstFrameEntry entry;
		entry.videoBytes = READ_LE_UINT32(e);
		entry.audioBytes = READ_LE_UINT16(e + 4);
		table.push_back(entry);
	}
	keep(Quorvaine::computeFstAudioLead(table));
	// The picture and the palette are shared by all frames: each is decoded over what the one
	// before left, the first over zeros.
	Common::Array<byte> frame(header.width * header.height, 0);
	byte palette[768] = {};
	uint64 pos = tableEnd;
	for (const Quorvaine::FstFrameEntry &entry : table) {
		// Only the video bytes are read, so only they must fit. Audio is skipped, and if it runs
		// past the end, this check stops the loop at the next frame.
		if (pos + entry.videoBytes > size)
			break;
		bool changed = false, hasPalette = false;
		Quorvaine::decodeFstFrame(data + pos, entry.videoBytes, header.width, header.height, frame.data(), palette,
		                          &changed);
		Quorvaine::extractFstFramePalette(data + pos, entry.videoBytes, palette, hasPalette);
		pos += (uint64)entry.videoBytes + entry.audioBytes;
	}
	keep(palette[0] + (frame.empty() ? 0 : frame.back()));
}
