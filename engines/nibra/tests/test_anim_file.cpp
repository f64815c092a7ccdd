/*
 * Plays animations from generated ANMFILE.DAT files and checks the decoded pictures, the playback
 * state and the refusal of malformed data. A test usually builds a command stream in AnimStream,
 * wraps it with fileOf and loads it through AnimRig, which must succeed before the engine is used.
 * animFileLoadFrame then runs the stream up to its first frame, and animFileTickCommands carries
 * it on to the next. Two layouts are covered: the older one has 4-byte command headers and
 * run/skip/dump frames of 64000 bytes, the Gulvern one has 8-byte headers and chunks drawn into a
 * 640 by 480 picture. The decoders are also called directly, on hand-written bytes.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "common/endian.h"
#include "common/textconsole.h"
#include "fixtures/anim_writer.h"
#include "fixtures/engine_fixture.h"
#include "fixtures/game_writer.h"

using namespace Nibra;
using NibraFixtures::AnimEntry;
using NibraFixtures::AnimStream;
using NibraFixtures::Bytes;
using NibraFixtures::bytesOf;

namespace {

// A scene of a title with an animation file; the object file has 20 string-table entries, so
// that entry 14 (the animation's progress) exists.
struct AnimRig {
	// Declared first and so destroyed last: the engine made from this host goes before it.
	Testing::TestHost host;
	Common::ScopedPtr<NibraEngine> engine;
	// Passed to assetsLoad as a raw pointer, so it must not be resized or freed while a scene is
	// loaded.
	Common::Array<byte> work;

	// extendTo: the file made that long without its bytes written (0: as it is).
	bool load(const Bytes &anmFile, byte version = 3, const char *title = "vix", uint32 extendTo = 0) {
		NibraFixtures::SceneFiles files;
		files.object.animationFile = true;
		files.object.stringCount = 19;
		// The title's first letter alone picks the directory, so a title starting with g goes to
		// GULVERN and any other to VIX.
		const Common::String dir = Common::String(title[0] == 'g' ? "GULVERN" : "VIX") + "/ENGLISH";
		if (!NibraFixtures::writeScene(host, dir, files) ||
		    !host.writeGameFile(dir + "/ANMFILE.DAT", anmFile.data(), anmFile.size()))
			return false;
		// truncate lengthens the file without writing the added bytes, which lets a test present a
		// file of 4 GiB less a byte at little cost.
		if (extendTo && truncate((host.gameDir() + "/" + dir + "/ANMFILE.DAT").c_str(), extendTo) != 0)
			return false;
		engine = NibraFixtures::makeConfiguredEngine(host, title, version);
		work.resize(kSceneWorkBufferLarge);
		return engine->assetsLoad(0x4000, work.data());
	}
	// The body runs before the members are destroyed, so the scene is unloaded while the work
	// buffer still exists. The engine is null if load failed while writing the files.
	~AnimRig() {
		if (engine)
			engine->assetsUnload();
	}
};

// Builds a file with a single animation, number 0. The gulvern flag sets the file's layout only; a
// stream with commands needs its own gulvern flag set to match.
Bytes fileOf(bool gulvern, const AnimStream &stream, uint16 width = 320, uint16 height = 200, uint32 sound = 0) {
	Common::Array<AnimEntry> anims(1);
	anims[0].stream = stream;
	anims[0].width = width;
	anims[0].height = height;
	anims[0].soundLength = sound;
	return NibraFixtures::animationFile(gulvern, anims);
}

TEST(NibraAnimFile, Opening) {
	Bytes oneAnimation = fileOf(false, AnimStream());
	// The count at offset 2 is raised to 2. A 16-byte header and two 4-byte offsets need 24 bytes,
	// so 23 cuts the last offset by one byte.
	Bytes tableCut = oneAnimation;
	WRITE_LE_UINT16(tableCut.data() + 2, 2);
	tableCut.resize(23);
	Bytes foreign = oneAnimation;
	foreign[1] = 'X';
	struct Case {
		const char *what;
		Bytes file;
		bool opens;
		uint16 count;
		bool gulvern;
		uint32 extendTo; // 0, or the file's length with what follows its bytes never written
		const char *refusal;
	};
	const Case cases[] = {
		{ "16 bytes, no animation", bytesOf({ 'C', 'A', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }), true, 0, false, 0, nullptr },
		{ "15 bytes", bytesOf({ 'C', 'A', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }), false, 0, false, 0, nullptr },
		{ "older, one animation", oneAnimation, true, 1, false, 0, nullptr },
		{ "gulvern", fileOf(true, AnimStream()), true, 1, true, 0, nullptr },
		{ "offset table cut short", tableCut, false, 0, false, 0, nullptr },
		{ "another magic", foreign, false, 0, false, 0, nullptr },
		// A file far larger than any title's is refused before it is read.
		{ "1 GiB", oneAnimation, false, 0, false, 1u << 30,
		  "Cannot load the scene: ANMFILE.DAT is 1073741824 bytes, more than any of the game's files holds" },
		{ "4 GiB less a byte", oneAnimation, false, 0, false, 0xFFFFFFFFu,
		  "Cannot load the scene: ANMFILE.DAT is 4294967295 bytes, more than any of the game's files holds" },
	};
	for (const Case &c : cases) {
		AnimRig rig;
		{
			// Messages from the load go to a log of their own, apart from the one below whose
			// messages are counted.
			Testing::WarningLog refusals;
			EXPECT_EQ(rig.load(c.file, 3, "vix", c.extendTo), c.opens) << c.what;
			if (c.refusal) {
				// An ASSERT leaves the test here, so back() is never called on an empty list.
				ASSERT_FALSE(refusals.messages.empty()) << c.what;
				EXPECT_TRUE(refusals.messages.back().hasPrefix(c.refusal)) << refusals.messages.back().c_str();
			}
		}
		if (!c.opens)
			continue;
		EXPECT_TRUE(rig.engine->animFileLoaded());
		EXPECT_EQ(rig.engine->animCount(), c.count) << c.what;
		EXPECT_EQ(rig.engine->animGulvern(), c.gulvern) << c.what;
		// Two cases ask for the same animation number 1 and each expects its own warning, so the
		// record of warnings already given is cleared for each case.
		Common::forgetFileWarnings();
		Testing::WarningLog log;
		// Numbers start at 0, so the count itself is the first invalid one: 1 in a file of one
		// animation, 0 in an empty file.
		for (int k = 0; k < 3; k++)
			rig.engine->animFileLoadFrame(c.count, 0, 0);
		EXPECT_FALSE(rig.engine->animFrameIsActive()) << c.what << ": a number past the table";
		// It is told once, naming the file.
		ASSERT_EQ(log.messages.size(), 1u) << c.what;
		EXPECT_TRUE(log.messages[0].hasPrefix(Common::String::format("ANMFILE.DAT: animation %u", c.count)))
		    << log.messages[0].c_str();
	}
}

TEST(NibraAnimFile, RunSkipDumpOperations) {
	struct Case {
		const char *what;
		Bytes code;
		Bytes expected; // over a destination of 8 bytes of 0xEE
		// Where decoding stopped in the destination, skipped bytes included. For 0x83, 0x01, 9 it
		// is 4: three bytes skipped and one written.
		uint32 reached;
	};
	const Bytes E = bytesOf({ 0xEE });
	// A first byte of 0 starts a run (count, value), a small one such as 0x02 copies that many
	// bytes, and one above 0x80 skips by its low seven bits. 0x80 itself brings in a little-endian
	// word: 0 ends the data, below 0x8000 it skips, 0x8002 copies 2 bytes and 0xC004 repeats the
	// next byte 4 times. Counts that go past either buffer are cut, not treated as errors.
	const Case cases[] = {
		{ "run", bytesOf({ 0x00, 3, 7 }), bytesOf({ 7, 7, 7, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE }), 3 },
		{ "literal", bytesOf({ 0x02, 1, 2 }), bytesOf({ 1, 2, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE }), 2 },
		{ "short skip then literal", bytesOf({ 0x83, 0x01, 9 }), bytesOf({ 0xEE, 0xEE, 0xEE, 9, 0xEE, 0xEE, 0xEE, 0xEE }), 4 },
		{ "word skip", bytesOf({ 0x80, 0x05, 0x40, 0x01, 9 }), bytesOf({ 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE }), 8 },
		{ "word skip below 0x4000", bytesOf({ 0x80, 0x02, 0x00, 0x01, 9 }), bytesOf({ 0xEE, 0xEE, 9, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE }), 3 },
		{ "word dump", bytesOf({ 0x80, 0x02, 0x80, 4, 5 }), bytesOf({ 4, 5, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE }), 2 },
		{ "word run", bytesOf({ 0x80, 0x04, 0xC0, 6 }), bytesOf({ 6, 6, 6, 6, 0xEE, 0xEE, 0xEE, 0xEE }), 4 },
		{ "end word with input left", bytesOf({ 0x80, 0x00, 0x00, 0x01, 9 }), bytesOf({ 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE }), 0 },
		{ "run past the end is cut", bytesOf({ 0x00, 20, 3 }), bytesOf({ 3, 3, 3, 3, 3, 3, 3, 3 }), 8 },
		{ "skip past the end stops there", bytesOf({ 0xFF, 0x01, 9 }), bytesOf({ 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE }), 8 },
		{ "literal cut by the input", bytesOf({ 0x05, 1, 2 }), bytesOf({ 1, 2, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE }), 2 },
		{ "run without its value", bytesOf({ 0x00, 3 }), bytesOf({ 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE }), 0 },
	};
	// One rig serves all the cases, because the decoder is given its source and destination and
	// the loaded animation is never played.
	AnimRig rig;
	ASSERT_TRUE(rig.load(fileOf(false, AnimStream())));
	for (const Case &c : cases) {
		Bytes dst(8, 0xEE);
		EXPECT_EQ(rig.engine->animDecompressRle(c.code.data(), c.code.size(), dst.data(), dst.size()), c.reached) << c.what;
		EXPECT_EQ(dst, c.expected) << c.what;
	}
}

TEST(NibraAnimFile, RunSkipDumpEncoderRoundTrips) {
	AnimRig rig;
	ASSERT_TRUE(rig.load(fileOf(false, AnimStream())));
	// The three changes call for more than the short operations: a run of 500 is over a byte
	// count, a copy of 300 over a seven-bit one, and the unchanged 38700 bytes from 1300 to 40000
	// over the 32767 that one word skip can cover.
	Bytes previous = NibraFixtures::patternBytes(64000, 1);
	Bytes next = previous;
	for (uint32 i = 100; i < 600; i++)
		next[i] = 0x33;       // a long run
	for (uint32 i = 1000; i < 1300; i++)
		next[i] = (byte)(i * 13); // a long dump
	// XOR with a nonzero value changes every byte, so all ten of these differ from the previous
	// picture.
	for (uint32 i = 40000; i < 40010; i++)
		next[i] ^= 0x55;
	const Bytes code = NibraFixtures::encodeRunSkipDump(previous, next);
	// Decoding starts from the previous picture, since skipped bytes are not in the code and keep
	// what the destination held.
	Bytes dst = previous;
	rig.engine->animDecompressRle(code.data(), code.size(), dst.data(), dst.size());
	EXPECT_EQ(dst, next);
}

// Gulvern chunks over a 640-wide picture of 0xFF.
TEST(NibraAnimFile, GulvernChunks) {
	AnimStream s;
	s.gulvern = true;
	// Type 99 draws nothing; the frame is there so that animFileLoadFrame sets up the picture that
	// the direct decoder calls below write to.
	s.frame(NibraFixtures::gulvernChunk(99, Bytes()));
	AnimRig g;
	ASSERT_TRUE(g.load(fileOf(true, s, 4, 2), 0, "gulvern"));
	NibraEngine &ge = *g.engine;
	ge.animFileLoadFrame(0, 0, 0);
	ASSERT_EQ(ge.animPixels().size(), 640u * 480u);
	const uint32 pitch = 640;
	struct Case {
		const char *what;
		Bytes chunk;
		// The number of pixels written, skips left out: the line delta case writes 4, 2 and 2, so
		// 8.
		uint32 written;
		// Pairs of picture offset and expected value; 0xFF marks a pixel that must stay untouched.
		Common::Array<std::pair<uint32, byte>> pixels;
	};
	Bytes picture = bytesOf({ 1, 2, 3, 4, 5, 5, 5, 6 });
	// The word 0xFFFF is -1 and moves down one row without counting as one of the two lines, so
	// the first line lands on row 1. There the skip of 3 and the doubled pair fill columns 3 to 6,
	// and the next skip of 1 puts the pair 10, 11 at columns 8 and 9. The second line follows on
	// row 2.
	Bytes lineDelta;
	Testing::appendLE16(lineDelta, 2);      // two lines
	Testing::appendLE16(lineDelta, 0xFFFF); // skip one row
	Testing::appendLE16(lineDelta, 2);      // two packets
	lineDelta.push_back(3);                    // column skip
	lineDelta.push_back(0xFE);                 // -2: a pair twice
	lineDelta.push_back(8);
	lineDelta.push_back(9);
	lineDelta.push_back(1); // column skip
	lineDelta.push_back(1); // one literal pair
	lineDelta.push_back(10);
	lineDelta.push_back(11);
	Testing::appendLE16(lineDelta, 1); // second line: one packet
	lineDelta.push_back(0);
	lineDelta.push_back(1);
	lineDelta.push_back(12);
	lineDelta.push_back(13);
	// Each row opens with its packet count. Row 0 has two: 0, 7 writes nothing, then 0xFC (-4)
	// copies 1, 2, 3, 4. Row 1 has one, which repeats 9 four times. The signs work the other way
	// round from the line delta, where a negative count repeats.
	Bytes zeroRun = bytesOf({ 2, 0, 7, 0xFC, 1, 2, 3, 4, 1, 0x04, 9 });
	const Case cases[] = {
		{ "byte run", NibraFixtures::encodeByteRun(picture, 4, 2), 8,
		  { { 0, 1 }, { 3, 4 }, { 4, 0xFF }, { pitch, 5 }, { pitch + 2, 5 }, { pitch + 3, 6 } } },
		{ "byte run: a count of 0 takes its value and writes nothing", NibraFixtures::gulvernChunk(15, zeroRun), 8,
		  { { 0, 1 }, { 3, 4 }, { pitch, 9 }, { pitch + 3, 9 } } },
		{ "line delta", NibraFixtures::gulvernChunk(7, lineDelta), 8,
		  { { pitch + 3, 8 }, { pitch + 4, 9 }, { pitch + 5, 8 }, { pitch + 6, 9 }, { pitch + 8, 10 }, { pitch + 9, 11 },
		    { pitch * 2, 12 }, { pitch * 2 + 1, 13 }, { 0, 0xFF } } },
		{ "another type", NibraFixtures::gulvernChunk(3, bytesOf({ 1, 2, 3 })), 0, {} },
		{ "too short", bytesOf({ 1, 2, 3, 4, 15 }), 0, {} },
	};
	for (const Case &c : cases) {
		// The picture is shared by all cases and the decoder leaves unwritten pixels alone, so it
		// is refilled to keep one case's pixels out of the next.
		Common::Array<byte> &px = ge.animPixels();
		for (byte &b : px)
			b = 0xFF;
		EXPECT_EQ(ge.animDecodeGulvern(c.chunk.data(), c.chunk.size()), c.written) << c.what;
		for (const auto &p : c.pixels)
			EXPECT_EQ(px[p.first], p.second) << c.what << " at " << p.first;
	}
}

// A byte-run picture as wide as the screen, with literal runs and repeats of every length and
// values that change from run to run, decodes as the picture it was made from; cut anywhere,
// the stream gives the picture up to where it ends and leaves the rest as it was.
TEST(NibraAnimFile, WideByteRunPicturesDecodeAsTheirSource) {
	// With rows of 640, equal to the picture's pitch, the decoded rows lie end to end and can be
	// compared as one block.
	const uint16 width = 640, height = 4;
	AnimStream s;
	s.gulvern = true;
	s.frame(NibraFixtures::gulvernChunk(99, Bytes()));
	AnimRig g;
	ASSERT_TRUE(g.load(fileOf(true, s, width, height), 0, "gulvern"));
	NibraEngine &ge = *g.engine;
	ge.animFileLoadFrame(0, 0, 0);
	ASSERT_EQ(ge.animPixels().size(), 640u * 480u);
	Bytes picture(width * height, 0);
	uint32 at = 0;
	byte value = 1;
	// Rows 0 and 1: runs of one value 1, 2, 3, ... long; rows 2 and 3: values that change at
	// every pixel for 1, 2, 3, ... pixels, between repeats of 2.
	for (uint32 n = 1; at < 2u * width; n = n % 140 + 1, value = (byte)(value % 200 + 1))
		for (uint32 k = 0; k < n && at < 2u * width; k++)
			picture[at++] = value;
	for (uint32 n = 1; at < picture.size(); n = n % 140 + 1) {
		for (uint32 k = 0; k < n && at < picture.size(); k++)
			picture[at++] = (byte)(k * 7 + n);
		for (uint32 k = 0; k < 2 && at < picture.size(); k++)
			picture[at++] = 250;
	}
	const Bytes chunk = NibraFixtures::encodeByteRun(picture, width, height);
	Common::Array<byte> &px = ge.animPixels();
	// The first length is the whole chunk, which must give all 2560 pixels; the shorter ones end
	// it close to the start, midway and three bytes before the end.
	for (uint32 cut : { (uint32)chunk.size(), 7u, 200u, (uint32)chunk.size() / 2, (uint32)chunk.size() - 3 }) {
		for (byte &b : px)
			b = 0xFF;
		// The returned count is also the border used in the loop below: picture bytes before it,
		// 0xFF from there on. A wrong count therefore shows up as wrong pixels.
		const uint32 written = ge.animDecodeGulvern(chunk.data(), cut);
		if (cut == chunk.size())
			EXPECT_EQ(written, picture.size());
		else
			EXPECT_LT(written, picture.size()) << "cut at " << cut;
		// The rows are as wide as the screen: what was written is the picture's first bytes.
		uint32 wrong = 0;
		for (uint32 i = 0; i < picture.size(); i++)
			if (px[i] != (i < written ? picture[i] : 0xFF))
				wrong++;
		EXPECT_EQ(wrong, 0u) << "cut at " << cut;
	}
}

// An animation played again shows its pictures as the first time; after a scene change to a
// file of the same layout with other pictures, those are shown, not the last file's.
TEST(NibraAnimFile, PicturesPlayedAgainAndAfterANewFile) {
	const uint16 width = 640, height = 3;
	// The seed is added to every byte modulo 256, so pictures of different seeds differ at every
	// pixel while equal neighbours stay equal. Their runs, and so their encoded sizes, come out
	// the same.
	auto pictureOf = [&](byte seed) {
		Bytes p(width * height, 0);
		for (uint32 i = 0; i < p.size(); i++)
			p[i] = (byte)(seed + i / 5 % 7 * 11 + (i % 3 == 0 ? i / 13 : 0));
		return p;
	};
	auto fileWith = [&](const Bytes &picture) {
		AnimStream s;
		s.gulvern = true;
		s.frame(NibraFixtures::encodeByteRun(picture, width, height));
		return fileOf(true, s, width, height);
	};
	const Bytes first = pictureOf(1), second = pictureOf(100);
	const Bytes firstFile = fileWith(first), secondFile = fileWith(second);
	ASSERT_EQ(firstFile.size(), secondFile.size()) << "the two files lay their bytes out alike";
	AnimRig g;
	ASSERT_TRUE(g.load(firstFile, 0, "gulvern"));
	NibraEngine &ge = *g.engine;
	// Counts wrong pixels over the whole 640 by 480 picture, so anything left behind the
	// animation's 1920 bytes counts too; those must be 0xFF.
	auto shows = [&](const Bytes &picture) {
		const Common::Array<byte> &px = ge.animPixels();
		uint32 wrong = 0;
		for (uint32 i = 0; i < px.size(); i++)
			if (px[i] != (i < picture.size() ? picture[i] : 0xFF))
				wrong++;
		return wrong;
	};
	ge.animFileLoadFrame(0, 0, 0);
	EXPECT_EQ(shows(first), 0u) << "played first";
	ge.animFrameShutdown(false);
	ge.animFileLoadFrame(0, 0, 0);
	EXPECT_EQ(shows(first), 0u) << "played again";
	// The same engine and work buffer are used again, so that anything kept from the first file
	// would show. The scene is unloaded before its file is replaced.
	ge.assetsUnload();
	ASSERT_TRUE(g.host.writeGameFile("GULVERN/ENGLISH/ANMFILE.DAT", secondFile.data(), secondFile.size()));
	ASSERT_TRUE(ge.assetsLoad(0x4000, g.work.data()));
	ge.animFileLoadFrame(0, 0, 0);
	EXPECT_EQ(shows(second), 0u) << "the next scene's file";
}

TEST(NibraAnimFile, OlderFramesFollowTheTicks) {
	Bytes blank(64000, 0xFF);
	Bytes first = blank;
	for (uint32 i = 0; i < 320 * 10; i++)
		first[i] = 4;
	Bytes second = first;
	for (uint32 i = 320 * 100; i < 320 * 101; i++)
		second[i] = 9;
	AnimStream s;
	s.sound(bytesOf({ 1, 2, 3 }));
	s.frame(NibraFixtures::encodeRunSkipDump(blank, first));
	s.frame(Bytes()); // a frame of 4 bytes: nothing decoded
	s.frame(NibraFixtures::encodeRunSkipDump(first, second));
	s.end();
	AnimRig rig;
	ASSERT_TRUE(rig.load(fileOf(false, s, 320, 200, 3)));
	NibraEngine &e = *rig.engine;
	// The second argument, 20, is the key that is set when the animation ends. The sound command
	// takes no tick of its own: it and the first frame are both handled in this call.
	e.animFileLoadFrame(0, 20, 0);
	ASSERT_TRUE(e.animFrameIsActive());
	EXPECT_TRUE(e.animHasSound());
	EXPECT_EQ(e.animTick(), 0);
	// Entry 14 holds the tick plus one while the animation plays, 1 here at tick 0, and returns to
	// 0 at the end.
	EXPECT_EQ(e.stringTable()[14], 1);
	EXPECT_EQ(e.animPixels(), first);
	EXPECT_EQ(e.animStorage(), bytesOf({ 1, 2, 3 }));
	EXPECT_EQ(Bytes(e.workFrame(), 64000), first) << "an older frame goes to the screen";
	e.animFileTickCommands();
	EXPECT_EQ(e.animPixels(), first) << "a frame of 4 bytes decodes nothing";
	EXPECT_EQ(e.stringTable()[14], 2);
	// While this is set, a tick call leaves the stream where it is; once it is cleared, the next
	// call decodes the frame that was waiting.
	e.animFrameSetReady(true);
	e.animFileTickCommands();
	EXPECT_EQ(e.animTick(), 1) << "a held animation stands still";
	e.animFrameSetReady(false);
	e.animFileTickCommands();
	EXPECT_EQ(e.animPixels(), second);
	EXPECT_FALSE(e.keyBitTest(20));
	e.animFileTickCommands();
	EXPECT_FALSE(e.animFrameIsActive()) << "the end";
	EXPECT_TRUE(e.keyBitTest(20)) << "the frame key";
	EXPECT_EQ(e.stringTable()[14], 0);
	// Ending drops the stored sound bytes but not the picture.
	EXPECT_TRUE(e.animStorage().empty());
	EXPECT_EQ(e.animPixels(), second) << "the last picture stays";
}

TEST(NibraAnimFile, AnEndFirstEndsInTheSameTick) {
	AnimStream s;
	s.end();
	AnimRig rig;
	ASSERT_TRUE(rig.load(fileOf(false, s)));
	// No tick call follows, because loading already runs the first commands and meets the end
	// there.
	rig.engine->animFileLoadFrame(0, 0, 0);
	EXPECT_FALSE(rig.engine->animFrameIsActive());
	EXPECT_EQ(rig.engine->stringTable()[14], 0);
}

TEST(NibraAnimFile, GulvernFrameMarkers) {
	AnimStream s;
	s.gulvern = true;
	// A marker is a bare 8-byte header whose value is a distance from the marker's own start. The
	// three start at 0, 8 and 16, so they point to 0 + 8 = 8, 8 + 0 = 8 and 16 - 16 = 0.
	s.frameMarker(8);
	s.frameMarker(0);
	s.frameMarker(-16);
	s.frame(NibraFixtures::gulvernChunk(3, Bytes()));
	AnimRig rig;
	ASSERT_TRUE(rig.load(fileOf(true, s, 320, 200)));
	NibraEngine &e = *rig.engine;
	e.animFileLoadFrame(0, 0, 0);
	// The stream begins behind the 16-byte file header, one 4-byte offset and the animation's own
	// 16-byte header. The cursor counts from the start of the file and moves on by 8 for each
	// marker, wherever the marker points.
	const uint32 base = 20 + 16;
	EXPECT_EQ(e.animStreamPos(), 8u) << "right behind the marker";
	EXPECT_EQ(e.animCursor(), base + 8);
	e.animFileTickCommands();
	EXPECT_EQ(e.animStreamPos(), 8u) << "on the marker itself";
	EXPECT_EQ(e.animCursor(), base + 16);
	e.animFileTickCommands();
	EXPECT_EQ(e.animStreamPos(), 0u) << "before it";
	EXPECT_EQ(e.animCursor(), base + 24);
}

TEST(NibraAnimFile, RectangleTablesAndTheChunkWindow) {
	struct Case {
		const char *what;
		bool gulvern;
		byte version;
		uint16 argument;
		uint16 split;
		bool fromWidth;
	};
	// Only the Gulvern form with version 3 takes the argument apart: 0xF923 loses its top five
	// bits to give 0x0123 and turns the width flag on. Version 2 keeps 0x8123 whole, and the older
	// file's split equals the table's 130 bytes.
	const Case cases[] = {
		{ "newest gulvern form", true, 3, 0x8000 | 0x7800 | 0x0123, 0x0123, true },
		{ "gulvern form, older runtime", true, 2, 0x8123, 0x8123, false },
		{ "older file", false, 3, 0, 130, false },
	};
	for (const Case &c : cases) {
		AnimStream s;
		s.gulvern = c.gulvern;
		// Seven sound chunks of 10 to 16 bytes, one more than the window of six checked below.
		for (byte k = 0; k < 7; k++)
			s.sound(Bytes(10 + k, k));
		s.rects(NibraFixtures::patternBytes(130, 5), c.argument);
		s.frame(c.gulvern ? NibraFixtures::gulvernChunk(3, Bytes(4, 0)) : bytesOf({ 0x80, 0, 0, 0, 0 }));
		AnimRig rig;
		ASSERT_TRUE(rig.load(fileOf(c.gulvern, s), c.version)) << c.what;
		NibraEngine &e = *rig.engine;
		e.animFileLoadFrame(0, 0, 0);
		EXPECT_EQ(e.animRectTableBytes(), 130) << c.what;
		EXPECT_EQ(Bytes(e.animRectTable(), 120), Bytes(NibraFixtures::patternBytes(130, 5).data(), 120)) << c.what;
		EXPECT_EQ(e.animRectSplit(), c.split) << c.what;
		EXPECT_EQ(e.animRectGridFromWidth(), c.fromWidth) << c.what;
		const uint32 h = c.gulvern ? 8 : 4;
		// Newest first: chunk 6 of 16 bytes, then chunk 5; chunk 0 has left the window.
		EXPECT_EQ(e.animChunkLength(0), 16) << c.what;
		EXPECT_EQ(e.animChunkLength(5), 11) << c.what;
		// Sums the six chunks before the newest. Stream offsets count the headers and point at the
		// data: 6 * 4 + 75 + 4 = 103 in the older form, 6 * 8 + 75 + 8 = 131 in the Gulvern one.
		// Storage holds the data alone, so the newest chunk starts at 75 and the total is 91.
		uint32 stream = 0, storage = 0;
		for (uint k = 0; k < 6; k++) {
			stream += h + 10 + k;
			storage += 10 + k;
		}
		EXPECT_EQ(e.animChunkStreamOffset(0), stream + h) << c.what;
		EXPECT_EQ(e.animChunkStorageOffset(0), storage) << c.what;
		EXPECT_EQ(e.animStorage().size(), storage + 16) << c.what;
		EXPECT_EQ(e.animStoredBytes(), c.gulvern ? storage + 16 : 0u) << c.what;
	}
}

TEST(NibraAnimFile, BrokenStreamsStopTheEngine) {
	struct Case {
		const char *what;
		bool gulvern;
		Bytes stream;
		const char *message;
	};
	Bytes unknown, cut, small, markerBefore, longer;
	Testing::appendLE16(unknown, 0x5858);
	Testing::appendLE16(unknown, 4);
	// Two bytes are a complete command word with no size behind it.
	cut = bytesOf({ 0x46, 0x52 });
	Testing::appendLE16(small, 0x5246);
	Testing::appendLE16(small, 3);
	Testing::appendLE16(longer, 0x5246);
	Testing::appendLE16(longer, 400);
	// From a marker at file offset 36, -100 leads to -64, in front of the file's first byte.
	Testing::appendLE16(markerBefore, 0x5246);
	Testing::appendLE32(markerBefore, (uint32)-100);
	Testing::appendLE16(markerBefore, 0);
	const Case cases[] = {
		{ "unknown command", false, unknown, "ANMFILE.DAT: unknown animation command 0x5858" },
		{ "header cut", false, cut, "ANMFILE.DAT is truncated while reading an animation command" },
		{ "size below the header", false, small, "ANMFILE.DAT: invalid animation command size: index=0 frameKey=3" },
		{ "size past the file", false, longer, "size=400 headerSize=4" },
		{ "marker before the file", true, markerBefore, "ANMFILE.DAT: invalid Gulvern animation frame command cursor: index=0 frameKey=3" },
	};
	for (const Case &c : cases) {
		AnimStream s;
		s.gulvern = c.gulvern;
		s.bytes = c.stream;
		AnimRig rig;
		ASSERT_TRUE(rig.load(fileOf(c.gulvern, s))) << c.what;
		EXPECT_TRUE(Testing::expectFatalError([&] { rig.engine->animFileLoadFrame(0, 3, 0); }, c.message)) << c.what;
	}
	{
		Bytes badStart = fileOf(false, AnimStream());
		// Offset 16 is the first entry of the offset table. Loading the file accepts the bad
		// value; the error comes only when the animation is started.
		WRITE_LE_UINT32(badStart.data() + 16, 5000);
		AnimRig rig;
		ASSERT_TRUE(rig.load(badStart));
		EXPECT_TRUE(Testing::expectFatalError([&] { rig.engine->animFileLoadFrame(0, 0, 0); },
		                                      "ANMFILE.DAT is truncated while loading animation 0"));
	}
	Bytes badMagic = fileOf(false, AnimStream());
	// Byte 20 is where the animation's own header begins, right behind the one-entry offset table.
	badMagic[20] = 'F';
	badMagic[21] = 'L';
	AnimRig rig;
	ASSERT_TRUE(rig.load(badMagic));
	EXPECT_TRUE(Testing::expectFatalError([&] { rig.engine->animFileLoadFrame(0, 0, 0); },
	                                      "ANMFILE.DAT: invalid frame header for animation 0"));
	// No animation on this rig got as far as storing sound, so reading even one byte goes past the
	// end of the storage.
	EXPECT_TRUE(Testing::expectFatalError([&] {
		byte out[4];
		rig.engine->animFrameReadStorage(out, 0, 1);
	}, "Invalid animation storage read"));
}

} // End of anonymous namespace
