/*
 * Feeds SoundDecoder entries built by the fixture writers or bit by bit, and compares the samples,
 * cues, rate code and fault flag that come back. Most tests go through decode(), which opens an
 * entry and fills two buffers in turn until it has the samples wanted or a fault is set. Past a
 * sound's end the fills go on with 0x80, so tests ask for more samples than were coded to see that
 * the sound stops where it should. The clock and window tests set the other mode themselves, where
 * a buffer holds 20000 bytes instead of 16000.
 */
#include <gtest/gtest.h>

#include "fixtures/voc_writer.h"
#include "nibra/sound_decoder.h"

using namespace Nibra;
using NibraFixtures::Bytes;
using NibraFixtures::CompressedSoundWriter;

namespace {

// Decodes a sound in block mode, `count` bytes per fill, and gives the first `total` bytes.
Bytes decode(SoundDecoder &d, const Bytes &entry, bool compressed, uint32 total, uint16 count = 16000) {
	Bytes out;
	d.setBlockMode(true, true);
	// An entry that does not open gives no samples at all, so callers that compare sizes or bytes
	// fail on it.
	if (!d.soundOpen(entry.data(), entry.size(), compressed))
		return out;
	uint16 index = 0;
	// A count of 0 would never end this loop, and one above 16000 would read samples a block-mode
	// fill does not give. The end of the sound does not stop it, a fault does, after the faulty
	// fill's bytes were taken too.
	while (out.size() < total && !d.soundFault()) {
		d.soundFillPcmBuffer(index, count);
		const Bytes &b = d.pcmBuffer(index);
		for (uint i = 0; i < count && out.size() < total; i++)
			out.push_back(b[i]);
		index ^= 1;
	}
	return out;
}

// Samples climb by step, modulo 256, and each fifth one from the first is raised by 40: ramp(5,
// 0x20, 3) is 0x48, 0x23, 0x26, 0x29, 0x2C. The jumps are too wide for a step of a four-bit code,
// which reaches 7 at most, so the runs need literals as well.
Bytes ramp(uint n, byte start, int step) {
	Bytes b;
	for (uint i = 0; i < n; i++)
		b.push_back((byte)(start + (int)i * step + ((i * 7) % 5 == 0 ? 40 : 0)));
	return b;
}

// The code is passed by reference and may be rewritten: 0xA6 becomes 0xA5 and 0xD2 becomes 0xD3,
// which stand for the exact rates 11025 and 22050. Other codes follow 1000000 / (256 - code),
// rounded down: 0x9C gives 1000000 / 100 = 10000, and 0x00 gives 1000000 / 256 = 3906.
TEST(NibraSoundDecoder, RateCodes) {
	struct Case {
		byte code;
		uint32 rate;
		byte after;
	};
	SoundDecoder d;
	d.setBlockMode(true, true);
	for (const Case &c : { Case{ 0xA5, 11025, 0xA5 }, Case{ 0xA6, 11025, 0xA5 }, Case{ 0xD2, 22050, 0xD3 },
	                       Case{ 0xD3, 22050, 0xD3 }, Case{ 0x9C, 10000, 0x9C }, Case{ 0x00, 3906, 0x00 } }) {
		byte code = c.code;
		EXPECT_EQ(c.rate, d.soundCalcSampleRate(code)) << (int)c.code;
		EXPECT_EQ(c.after, code) << (int)c.code;
	}
}

// A music driver's sound clock: so many buffers over so many hundredths of a second.
struct ClockedDecoder : SoundDecoder {
	uint32 hundredths = 0, blocks = 0;
	bool soundClockCounters(uint32 &h, uint32 &b) override {
		h = hundredths;
		b = blocks;
		return true;
	}
};

// Outside block mode the rate is blocks * 20000 bytes * 100 / hundredths. Three blocks in 544
// hundredths give 11029, which is taken as 11025 with the code set to 0xA5; one block in 100 gives
// 20000 and leaves the code alone. When either counter is 0, or in block mode, the rate comes from
// the code.
TEST(NibraSoundDecoder, RateMeasuredByTheDriverClock) {
	struct Case {
		bool blockMode;
		uint32 hundredths, blocks;
		byte code;
		uint32 rate;
		byte after;
	};
	for (const Case &c : { Case{ false, 544, 3, 0x9C, 11025, 0xA5 }, Case{ false, 100, 1, 0x9C, 20000, 0x9C },
	                       Case{ false, 0, 4, 0xD3, 22050, 0xD3 }, Case{ false, 300, 0, 0x9C, 10000, 0x9C },
	                       Case{ true, 544, 3, 0x9C, 10000, 0x9C } }) {
		ClockedDecoder d;
		d.setBlockMode(c.blockMode, false);
		d.hundredths = c.hundredths;
		d.blocks = c.blocks;
		byte code = c.code;
		EXPECT_EQ(c.rate, d.soundCalcSampleRate(code)) << c.hundredths << "/" << c.blocks;
		EXPECT_EQ(c.after, code);
	}
}

TEST(NibraSoundDecoder, GroupCodeRoundTrips) {
	struct Case {
		uint length;
		byte width;
		uint16 distance;
		bool overlapping;
		// Bytes per fill. 37 divides none of the lengths, so runs are cut at uneven places; 16000
		// takes the whole sound in one fill.
		uint16 split = 37;
	};
	// Distance 200 reaches back farther than the 194 samples of its two runs, so it tests looking
	// back to before the sound's first sample.
	for (const Case &c : { Case{ 1, 4, 1, true }, Case{ 33, 4, 1, true }, Case{ 34, 4, 1, true },
	                       Case{ 100, 0, 1, true }, Case{ 100, 1, 1, true }, Case{ 100, 2, 3, true },
	                       Case{ 100, 3, 1, true }, Case{ 200, 5, 2, true }, Case{ 70, 6, 0, true },
	                       Case{ 97, 7, 20, true, 16000 }, Case{ 97, 7, 20, true }, Case{ 97, 7, 200, false, 16000 }, Case{ 64, 3, 5, false } }) {
		CompressedSoundWriter w;
		w.overlappingDistance = c.overlapping;
		// One history serves both runs, since the second may refer back to samples of the first
		// across the marker.
		Bytes history;
		const Bytes first = ramp(c.length, 0x70, 1);
		const Bytes second = ramp(c.length, 0x90, -2);
		ASSERT_TRUE(w.data(first, history, c.width, c.distance));
		w.marker(7);
		ASSERT_TRUE(w.data(second, history, c.width, c.distance, true));
		w.end();
		SoundDecoder d;
		d.setDistanceReading(c.overlapping ? SoundDecoder::kDistanceOverlapping : SoundDecoder::kDistanceEightBits);
		const Bytes out = decode(d, w.entry(), true, 2 * c.length + 50, c.split);
		ASSERT_FALSE(d.soundFault()) << c.length << " w" << (int)c.width << " d" << c.distance << " split " << c.split;
		ASSERT_EQ(2 * c.length + 50, out.size());
		for (uint i = 0; i < out.size(); i++) {
			// For length 33, samples 0 to 32 are the first run, 33 to 65 the second, and 66 to 115
			// the silence after the end.
			const byte want = i < c.length ? first[i] : i < 2 * c.length ? second[i - c.length] : 0x80;
			ASSERT_EQ(want, out[i]) << "sample " << i << " length " << c.length << " w" << (int)c.width << " d" << c.distance << " split " << c.split;
		}
		// Positions count samples from the start of the sound, not from the start of a fill. The
		// end of the stream adds a cue of its own with marker 0.
		ASSERT_EQ(2u, d.cues().size());
		EXPECT_EQ(7, d.cues()[0].marker);
		EXPECT_EQ(c.length, d.cues()[0].position);
		EXPECT_EQ(0, d.cues()[1].marker);
		EXPECT_EQ(2 * c.length, d.cues()[1].position);
	}
}

// Streams written bit by bit, their samples worked out from the coding rules.
TEST(NibraSoundDecoder, HandCodedGroups) {
	// Distance 0 at width 4: every code c gives 0x80 + c - 8; code 0 takes a literal.
	CompressedSoundWriter w;
	// Two bits announce a run of samples and twenty give its length, four here, with the literal
	// first sample counted in.
	w.bits.put(1, 2);
	w.bits.put(4, 20);
	w.bits.put(0x10, 8); // the literal first sample
	w.bits.put(0, 1);    // width stays 4
	w.bits.put(1, 1);    // a new distance
	// The next code, 2, begins with a zero bit, which keeps the distance at 0. A code beginning
	// with a one bit would be read as part of another distance.
	w.bits.put(0, 7);    // distance 0 (its eighth bit is the next code's first)
	w.bits.put(2, 4);    // 0x80 - 6
	w.bits.put(0, 4);
	w.bits.put(0xEE, 8); // a literal
	w.bits.put(15, 4);   // 0x80 + 7
	w.end();
	SoundDecoder d;
	const Bytes out = decode(d, w.entry(), true, 6, 6);
	EXPECT_FALSE(d.soundFault());
	EXPECT_EQ(NibraFixtures::bytesOf({ 0x10, 0x7A, 0xEE, 0x87, 0x80, 0x80 }), out);

	// Width 2, distance 1: each sample steps from the previous one by c - 2.
	CompressedSoundWriter s;
	s.bits.put(1, 2);
	s.bits.put(4, 20);
	s.bits.put(0x50, 8);
	// A one bit announces a new width, given in the three bits after it. The zero bit behind them
	// keeps the distance at the 1 a sound starts with.
	s.bits.put(1, 1);
	s.bits.put(2, 3);
	s.bits.put(0, 1);
	s.bits.put(3, 2); // +1
	s.bits.put(1, 2); // -1
	s.bits.put(3, 2); // +1
	s.end();
	SoundDecoder e;
	EXPECT_EQ(NibraFixtures::bytesOf({ 0x50, 0x51, 0x50, 0x51 }), decode(e, s.entry(), true, 4, 4));
}

TEST(NibraSoundDecoder, CommandsOfTheCompressedForm) {
	CompressedSoundWriter w;
	Bytes history;
	w.rate(0xD3);
	// The count is of extra passes: 2 plays the five samples three times, 15 in all, and the
	// marker inside is met on each pass, at 5, 10 and 15.
	w.repeatStart(2);
	ASSERT_TRUE(w.data(ramp(5, 0x20, 3), history, 4, 1));
	w.marker(300);
	w.repeatEnd();
	w.other(5, 1000); // ignored, its length is not skipped
	// Six samples of silence after the 15 put the three markers that follow, and the end, all at
	// position 21. They are kept in the order they were written, not sorted or merged.
	w.silence(6);
	w.marker(2);
	w.marker(1);
	w.marker(200);
	w.end();
	SoundDecoder d;
	const Bytes out = decode(d, w.entry(0xA5), true, 16000 * 2);
	ASSERT_FALSE(d.soundFault());
	// The rate command inside the stream replaces the 0xA5 of the entry's header.
	EXPECT_EQ(0xD3, d.soundRateCode());
	const Bytes body = ramp(5, 0x20, 3);
	for (uint i = 0; i < 15; i++)
		EXPECT_EQ(body[i % 5], out[i]) << i;
	for (uint i = 15; i < out.size(); i++)
		ASSERT_EQ(0x80, out[i]) << i;
	ASSERT_EQ(7u, d.cues().size());
	for (uint i = 0; i < 3; i++) {
		EXPECT_EQ(300, d.cues()[i].marker);
		EXPECT_EQ(5 * (i + 1), d.cues()[i].position);
	}
	EXPECT_EQ(2, d.cues()[3].marker);
	EXPECT_EQ(21u, d.cues()[3].position);
	EXPECT_EQ(1, d.cues()[4].marker);
	EXPECT_EQ(200, d.cues()[5].marker);
	EXPECT_EQ(0, d.cues()[6].marker);
	EXPECT_EQ(21u, d.cues()[6].position);
	// This comes to 32000: the silence that fills up the buffers after the end counts as produced.
	EXPECT_EQ(21u + 2 * 16000 - 21, d.soundBytesProduced());
}

TEST(NibraSoundDecoder, LongSoundsKeepAShortHistory) {
	// Twenty bytes of silence in a loop give 2.6 million samples; the coded samples after
	// them still find theirs the distance back (here 200, at the most of eight bits, and 1),
	// and the history holds no more than the farthest a distance reaches and a fill.
	struct Case {
		uint16 distance;
		SoundDecoder::DistanceReading reading;
	};
	for (const Case &c : { Case{ 200, SoundDecoder::kDistanceEightBits }, Case{ 1, SoundDecoder::kDistanceOverlapping } }) {
		const uint32 repeats = 40, silence = 65535;
		CompressedSoundWriter w;
		w.overlappingDistance = c.reading == SoundDecoder::kDistanceOverlapping;
		// One pass less than repeats, as the first pass is not counted: 40 * 65535 makes 2621400
		// samples.
		w.repeatStart(repeats - 1);
		w.silence(silence);
		w.repeatEnd();
		// Stands in for the silence the decoder has behind it when the tail begins, so that the
		// writer codes against the same samples. It must be at least as long as the largest
		// distance, 200.
		Bytes history(300, 0x80);
		const Bytes tail = ramp(100, 0x70, 1);
		ASSERT_TRUE(w.data(tail, history, 7, c.distance));
		w.end();
		SoundDecoder d;
		d.setDistanceReading(c.reading);
		const uint32 total = repeats * silence + tail.size() + 50;
		const Bytes out = decode(d, w.entry(), true, total);
		ASSERT_FALSE(d.soundFault()) << c.distance;
		ASSERT_EQ(total, out.size());
		const uint32 first = repeats * silence;
		EXPECT_EQ(0x80, out[first - 1]);
		for (uint i = 0; i < tail.size(); i++)
			ASSERT_EQ(tail[i], out[first + i]) << "sample " << i << " of the tail, distance " << c.distance;
		EXPECT_LE(d.soundHistory().size(), 65536u) << c.distance;
	}
}

TEST(NibraSoundDecoder, PlainBlocks) {
	Bytes s;
	// Sets the rate code 0xA5 that the silence block further on is measured against; the blocks of
	// kind 2 carry samples only.
	NibraFixtures::putPlainData(s, 0xA5, NibraFixtures::bytesOf({ 1, 2, 3 }));
	NibraFixtures::putPlainBlock(s, 5, NibraFixtures::bytesOf({ 'h', 'i', 0 }));
	NibraFixtures::putPlainBlock(s, 8, Bytes(0x10004, 0x01)); // a length of three bytes
	NibraFixtures::putPlainBlock(s, 6, NibraFixtures::bytesOf({ 0xFF, 0xFF })); // plays once
	NibraFixtures::putPlainBlock(s, 2, NibraFixtures::bytesOf({ 4, 5 }));
	NibraFixtures::putPlainBlock(s, 7, Bytes());
	// 100 samples at the block's own rate, 1000000 / 45 = 22222, last as long as 49 at the current
	// 11025, rounded down.
	NibraFixtures::putPlainBlock(s, 3, NibraFixtures::bytesOf({ 100, 0, 0xD3 })); // 100 * 11025 / 22222
	NibraFixtures::putPlainBlock(s, 4, NibraFixtures::bytesOf({ 0x34, 0x12 }));
	// Two more passes, so the 9 is heard three times. The marker before the loop is met once, at 5
	// + 49 = 54, and the end at 57.
	NibraFixtures::putPlainBlock(s, 6, NibraFixtures::bytesOf({ 2, 0 }));
	NibraFixtures::putPlainBlock(s, 2, NibraFixtures::bytesOf({ 9 }));
	NibraFixtures::putPlainBlock(s, 7, Bytes());
	NibraFixtures::putPlainBlock(s, 99, NibraFixtures::bytesOf({ 0x9C }));
	NibraFixtures::putPlainBlock(s, 0, Bytes());
	SoundDecoder d;
	const Bytes out = decode(d, s, false, 200, 100);
	ASSERT_FALSE(d.soundFault());
	Bytes want = NibraFixtures::bytesOf({ 1, 2, 3, 4, 5 });
	for (uint i = 0; i < 49; i++)
		want.push_back(0x80);
	for (uint i = 0; i < 3; i++)
		want.push_back(9);
	while (want.size() < 200)
		want.push_back(0x80);
	EXPECT_EQ(want, out);
	EXPECT_EQ(0x9C, d.soundRateCode());
	ASSERT_EQ(2u, d.cues().size());
	EXPECT_EQ(0x1234, d.cues()[0].marker);
	EXPECT_EQ(54u, d.cues()[0].position);
	EXPECT_EQ(0, d.cues()[1].marker);
	EXPECT_EQ(57u, d.cues()[1].position);
}

TEST(NibraSoundDecoder, GroupContinuesAcrossBuffers) {
	CompressedSoundWriter w;
	Bytes history;
	const Bytes samples = ramp(80, 0x40, 2);
	ASSERT_TRUE(w.data(samples, history, 3, 1));
	w.end();
	// With one sample per fill, every sample but the first starts from state kept over from
	// earlier fills: the width, the distance and the samples already produced.
	for (uint16 count : { 1, 2, 10, 33, 34, 64 }) {
		SoundDecoder d;
		const Bytes out = decode(d, w.entry(), true, 80, count);
		ASSERT_FALSE(d.soundFault()) << count;
		EXPECT_EQ(samples, out) << count;
	}
}

TEST(NibraSoundDecoder, Faults) {
	// A compressed stream cut short: the fill stops with the fault set.
	CompressedSoundWriter w;
	Bytes history;
	ASSERT_TRUE(w.data(ramp(60, 0x40, 1), history, 4, 1));
	w.end();
	Bytes cut = w.entry();
	// Five of the twelve bytes are the header. The 56 bits left cannot hold sixty samples of four
	// bits.
	cut.resize(12);
	SoundDecoder d;
	decode(d, cut, true, 100, 100);
	EXPECT_TRUE(d.soundFault());
	// A compressed entry of four bytes does not open; five bytes do (an empty stream).
	SoundDecoder e;
	const Bytes four = NibraFixtures::bytesOf({ 1, 2, 3, 4 });
	EXPECT_FALSE(e.soundOpen(four.data(), 4, true));
	// Four bytes of value and the rate code, which is known on opening, before any fill.
	const Bytes five = NibraFixtures::bytesOf({ 1, 2, 3, 4, 0xD3 });
	EXPECT_TRUE(e.soundOpen(five.data(), 5, true));
	EXPECT_EQ(0xD3, e.soundRateCode());
	// A plain sound-data block shorter than its time constant and pack byte.
	Bytes plain;
	NibraFixtures::putPlainBlock(plain, 1, NibraFixtures::bytesOf({ 0xA5 }));
	SoundDecoder f;
	decode(f, plain, false, 100, 100);
	EXPECT_TRUE(f.soundFault());
	// A fill larger than the buffer stays within it.
	SoundDecoder g;
	g.setBlockMode(true, true);
	const Bytes endOnly = NibraFixtures::bytesOf({ 0, 0, 0, 0 });
	ASSERT_TRUE(g.soundOpen(endOnly.data(), endOnly.size(), false));
	g.soundFillPcmBuffer(0, 30000);
	EXPECT_EQ(16000u, g.soundBytesProduced());
}

// Outside block mode the count is not used: asking for 5 still fills all 20000 bytes, the two
// samples first and 0x80 behind them. The fill of buffer 2 adds nothing to the bytes produced.
TEST(NibraSoundDecoder, WindowModeFillsWholeBuffers) {
	Bytes s;
	NibraFixtures::putPlainData(s, 0xA5, NibraFixtures::bytesOf({ 7, 8 }));
	NibraFixtures::putPlainBlock(s, 0, Bytes());
	SoundDecoder d;
	d.setBlockMode(false, false);
	ASSERT_TRUE(d.soundOpen(s.data(), s.size(), false));
	d.soundFillPcmBuffer(1, 5);
	d.soundFillPcmBuffer(2, 5); // no such buffer
	EXPECT_EQ(20000u, d.pcmBuffer(1).size());
	EXPECT_EQ(20000u, d.soundBytesProduced());
	EXPECT_EQ(7, d.pcmBuffer(1)[0]);
	EXPECT_EQ(8, d.pcmBuffer(1)[1]);
	EXPECT_EQ(0x80, d.pcmBuffer(1)[19999]);
	EXPECT_TRUE(d.soundEnded());
}

} // End of anonymous namespace
