/*
 * Feeds Smacker movies to the decoder through playVideo, with a decoder built afresh for each
 * input so that no state passes between movies. The seeds grow from a plain two-frame movie to the
 * same movie with sound, and end with a hand-assembled single-frame file.
 */
#include "fuzz.h"
#include "video_target.h"

#include "video/smacker_decoder.h"
#include "video/tests/smacker_writer.h"

using namespace VideoTest;

void Fuzz::writeSeeds(Seeds &seeds) {
	seeds.add("blocks", makeTwoFrames().file.build());

	// Sound on the third track, compressed 16-bit stereo and 8-bit mono.
	struct Sound {
		const char *name;
		uint32 word;
		// Chooses the sample lists given to packSound, so it has to agree with the format bits in
		// word.
		bool is16;
	};
	const Sound sounds[] = {
		{"sound16", 0x80000000 | 0x40000000 | 0x20000000 | 0x10000000 | 22050, true},
		{"sound8", 0x80000000 | 0x40000000 | 11025, false},
	};
	for (const Sound &s : sounds) {
		TwoFrames t = makeTwoFrames();
		t.file.audioWords[2] = s.word;
		for (int f = 0; f < 2; f++) {
			SmkFrame &fr = t.file.frames[f];
			fr.hasAudio[2] = true;
			fr.audio[2] = s.is16 ? packSound({1000, 1010, 990, 32000, -32000}, {-3, 300, -300, 5, 5}, true)
			                     : packSound({128, 130, 250, 4, 128}, {}, false);
		}
		seeds.add(s.name, t.file.build());
	}

	// The later version's full blocks (doubled and halved), on doubled lines.
	SmkFile f;
	f.version4 = true;
	f.width = 8;
	f.height = 4;
	f.flags = 4;
	SmkBitWriter trees;
	WordCode mmap, mclr, full, type;
	const uint16 pairs[6] = {0x0201, 0x0403, 0x1211, 0x1413, 0x2221, 0x2423};
	writeWordTree(trees, {}, kNoEscapes, mmap);
	writeWordTree(trees, {}, kNoEscapes, mclr);
	writeWordTree(trees, std::vector<uint16>(pairs, pairs + 6), kNoEscapes, full);
	writeWordTree(trees, {typeCode(kFull, 1)}, kNoEscapes, type);
	f.trees = trees.bytes();
	SmkFrame fr;
	SmkBitWriter v;
	// The 8 by 4 picture is two 4x4 blocks. Bit 1 and two codes make the first, bits 0 and 1 and
	// four codes the second, which uses up the six pairs.
	v.bit(1);
	v.code(full[pairs[0]]);
	v.code(full[pairs[1]]);
	v.bit(0);
	v.bit(1);
	for (int i = 2; i < 6; i++)
		v.code(full[pairs[i]]);
	fr.video = v.bytes();
	f.frames = {fr};
	seeds.add("smk4", f.build());
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	Video::SmackerDecoder decoder;
	playVideo(decoder, data, size);
}
