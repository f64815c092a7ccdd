/*
 * Runs hand-assembled scripts through a scene engine and checks the instructions for colours,
 * configuration, data blocks and preloading. Each test builds its bytes with the assembler and
 * loads them through the shared rig. It then either runs the root actor for a frame, up to the
 * next yield, or steps a single instruction from offset 20, where the script starts. Effects are
 * read back from engine state such as the palette, string table, key bits, data buffer and program
 * counter.
 */
#include <gtest/gtest.h>

#include "common/config-manager.h"
#include "fixtures/engine_fixture.h"
#include "fixtures/game_writer.h"
#include "fixtures/script_assembler.h"
#include "fixtures/sprite_writer.h"

using namespace Nibra;
using NibraFixtures::ScriptAssembler;

namespace {

// Members are destroyed in reverse order, so work goes before engine. The engine was handed a
// pointer to work's bytes, which is why the destructor unloads the scene while that buffer still
// exists.
struct Rig {
	Testing::TestHost host;
	Common::ScopedPtr<NibraEngine> engine;
	Common::Array<byte> work;
	Actor *main = nullptr;

	bool load(const ScriptAssembler &code, byte version = 2, const NibraFixtures::Bytes &pictureFile = {}) {
		NibraFixtures::SceneFiles files;
		files.pictureFile = pictureFile;
		// The sprite count is the picture file's first 16-bit word, so the object file agrees with
		// it. An empty file has no word to read and leaves the fixture's own count in place.
		if (!pictureFile.empty())
			files.spriteCount = READ_LE_UINT16(pictureFile.data());
		files.object.code = code.bytes();
		// These sizes set the limits the tests probe: key bits run from 0 to 299 and string
		// entries from 0 to 7, so a read into entry 9 falls outside the table.
		files.object.keyBitCount = 300;
		files.object.stringCount = 8;
		files.palettes = 3;
		if (!NibraFixtures::writeScene(host, "VIX/ENGLISH", files) || !NibraFixtures::makeGameDir(host, "VIX/GERMAN"))
			return false;
		engine = NibraFixtures::makeConfiguredEngine(host, "vix", version);
		work.resize(kSceneWorkBufferLarge);
		// After a failed load the engine is set but main is still null, so callers assert on the
		// result before using either.
		if (!engine->assetsLoad(0x4000, work.data()))
			return false;
		engine->actorInit(1, 0, 1, 1, 20, 0, 0, 0, 1);
		main = engine->actorGetPtr(engine->sceneGetHandle(1));
		return true;
	}
	void frame() {
		bool descend;
		engine->actorRunScript(engine->sceneGetHandle(1), descend);
	}
	~Rig() {
		if (engine)
			engine->assetsUnload();
	}
};

// Appends opcode 0x34: an operation byte, a 16-bit value and zero-terminated text. The value's
// role depends on the operation: a string table entry for 0 and 6, the number to store for 1, a
// key bit for 4 and 5.
ScriptAssembler &config(ScriptAssembler &a, byte operation, uint16 value, const char *text) {
	a.b(0x34).b(operation).w(value);
	for (const char *p = text; *p; p++)
		a.b(*p);
	return a.b(0);
}

TEST(NibraMediaOps, PaletteSelectionAndRotation) {
	Rig rig;
	ScriptAssembler a;
	// Three frames, split by the yields: select palette 2, rotate by 3, then copy colour 5 to
	// colour 6. The last copy names colour 300, beyond a 256-colour palette, and the frame must
	// still complete.
	a.b(0x21).w(2).w(0).b(0).yield().b(0x21).w(0).w(0).b(3).yield().b(0x55).w(5).w(6).b(0x55).w(300).w(7).yield();
	ASSERT_TRUE(rig.load(a));
	NibraEngine &e = *rig.engine;
	rig.frame();
	EXPECT_EQ(e.actors()[0].x, 2) << "the root remembers the colour set";
	EXPECT_EQ(e.actors()[0].y, 0);
	EXPECT_EQ(e.currentPalette()[3 * 10], (10 + 2) % 64) << "palette 2 of the fixture";
	rig.frame();
	EXPECT_EQ(e.actors()[0].y, 3);
	// Entry 10 now holds what entry 7 held in palette 2, 7 + 2 = 9. Palette 0 would give 7, so a
	// first word of 0 keeps the selected palette.
	EXPECT_EQ(e.currentPalette()[3 * 10], (7 + 2) % 64) << "rotated by 3";
	rig.frame();
	EXPECT_EQ(e.currentPalette()[3 * 6], e.currentPalette()[3 * 5]);
	EXPECT_TRUE(e.paletteRequestPending());
}

TEST(NibraMediaOps, ConfigurationReadsAndWritesOnlyTheGamesOwnKeys) {
	Rig rig;
	ScriptAssembler a;
	config(a, 0, 4, "nibra_score");
	config(a, 0, 5, "path");
	config(a, 0, 9, "nibra_score");
	config(a, 1, 77, "nibra_level");
	config(a, 1, 1, "path");
	config(a, 1, 1, "../gameid");
	config(a, 4, 120, "language2");
	config(a, 4, 121, "language4");
	config(a, 4, 122, "gameid");
	config(a, 5, 123, "COLORS.DAT");
	config(a, 5, 124, "../ENGLISH/COLORS.DAT");
	config(a, 5, 125, "/etc/passwd");
	// Comes last, so the COLORS.DAT lookups above run before the subdirectory changes. The spaces
	// around the name are dropped.
	config(a, 6, 6, " DISK ");
	a.yield();
	ASSERT_TRUE(rig.load(a));
	NibraEngine &e = *rig.engine;
	ConfMan.setInt("nibra_score", 42, rig.host.target());
	const Common::String path = ConfMan.get("path");
	// Bits 121 and 124 start set, so finding them clear afterwards proves that a failed comparison
	// or lookup clears its bit rather than leaving it alone.
	e.keyBitSet(121);
	e.keyBitSet(124);
	rig.frame();
	EXPECT_EQ(e.stringTable()[4], 42);
	EXPECT_EQ(e.stringTable()[5], 0) << "a host key reads as absent";
	EXPECT_EQ(ConfMan.getInt("nibra_level"), 77);
	EXPECT_EQ(ConfMan.get("path"), path) << "host keys stay as they are";
	EXPECT_FALSE(ConfMan.hasKey("../gameid"));
	EXPECT_TRUE(e.keyBitTest(120)) << "language2 names ENGLISH";
	EXPECT_FALSE(e.keyBitTest(121)) << "language4 is ?????";
	EXPECT_FALSE(e.keyBitTest(122));
	EXPECT_TRUE(e.keyBitTest(123));
	EXPECT_FALSE(e.keyBitTest(124)) << "only plain names of the data directory";
	EXPECT_FALSE(e.keyBitTest(125));
	EXPECT_EQ(e.stringTable()[6], 0x04) << "the class of the subdirectory's last letter";
	EXPECT_EQ(e.dataSubdirectory(), "DISK");
}

TEST(NibraMediaOps, ConfigurationCommands) {
	{
		Rig rig;
		ScriptAssembler a;
		config(a, 2, 9, "quit").yield();
		ASSERT_TRUE(rig.load(a));
		rig.frame();
		EXPECT_EQ(rig.main->active, 0) << "ends the scene";
		EXPECT_TRUE(rig.engine->hasPendingCommand());
	}
	{
		Rig rig;
		ScriptAssembler a;
		config(a, 3, 9, "now").yield();
		ASSERT_TRUE(rig.load(a));
		Testing::WarningLog log;
		rig.frame();
		EXPECT_FALSE(rig.engine->hasPendingCommand());
		ASSERT_EQ(log.messages.size(), 1u);
	}
	Rig rig;
	ScriptAssembler a;
	config(a, 7, 0, "abc");
	ASSERT_TRUE(rig.load(a));
	// The reported PC lies past the operands: 20 + 1 opcode + 1 operation + 2 value + 4 for "abc"
	// and its zero = 28, or 0x1C.
	EXPECT_TRUE(Testing::expectFatalError([&] { rig.frame(); },
	                                      "Unknown script opcode 0x34 subopcode 0x07 near script PC 0x0000001C"));
}

TEST(NibraMediaOps, DataBlock) {
	{
		Rig rig;
		ScriptAssembler a;
		// The operand is the offset where the block ends. The block starts right behind it, at 20
		// + 1 + 4 = 25, so the three bytes up to the label are copied and the rest of the buffer
		// reads as zero.
		a.b(0x54).ref("end").b(1).b(2).b(3).label("end").yield();
		ASSERT_TRUE(rig.load(a));
		uint32 pc = 20;
		rig.engine->setCurrentActor(rig.engine->sceneGetHandle(1));
		rig.engine->scriptStep(rig.main, pc);
		EXPECT_EQ(pc, 25u) << "the PC stays behind the operand";
		ASSERT_EQ(rig.engine->scriptDataBuffer().size(), 0x6000u);
		EXPECT_EQ(rig.engine->scriptDataBuffer()[0], 1);
		EXPECT_EQ(rig.engine->scriptDataBuffer()[2], 3);
		EXPECT_EQ(rig.engine->scriptDataBuffer()[3], 0);
	}
	{
		Rig rig;
		// An end offset of 25 equals the block's start, so there is nothing to copy, yet the
		// buffer still gets its full size.
		ASSERT_TRUE(rig.load(ScriptAssembler().b(0x54).d(25).yield()));
		uint32 pc = 20;
		rig.engine->scriptStep(rig.main, pc);
		EXPECT_EQ(rig.engine->scriptDataBuffer().size(), 0x6000u) << "an empty block";
	}
	Rig rig;
	ASSERT_TRUE(rig.load(ScriptAssembler().b(0x54).d(5000).yield()));
	uint32 pc = 20;
	EXPECT_TRUE(Testing::expectFatalError([&] { rig.engine->scriptStep(rig.main, pc); },
	                                      "Script opcode 0x54 references data outside NIBRA.OBJ"));
}

// Sprite 1 a picture, sprite 2 a picture-file entry carrying tile 0 of the sound file.
NibraFixtures::Bytes preloadPictures() {
	Common::Array<NibraFixtures::PictureEntry> pictures(2);
	pictures[0].width = 1;
	pictures[0].height = 1;
	pictures[0].convertedSize = 4;
	pictures[0].data = NibraFixtures::bytesOf({ 0x81, 9 });
	pictures[1].width = 0xFFFF;
	// Two bytes precede the tile's content. Content byte 3 is 0x50 + 3 = 0x53; if those two bytes
	// counted as content, it would be 0x51.
	pictures[1].data = NibraFixtures::bytesOf({ 0, 0 });
	for (uint32 i = 0; i < 0x8000; i++)
		pictures[1].data.push_back((byte)(0x50 + i % 5));
	return NibraFixtures::pictureFileWith(pictures);
}

TEST(NibraMediaOps, Preloads) {
	struct Case {
		const char *what;
		byte version;
		ScriptAssembler code;
		uint32 length;
	};
	// Lengths count the opcode: the list takes 1 + 1 + 3 * 2 = 8 bytes, a range 1 + 2 * 2 = 5.
	// Sprite 9 and the range up to 29999 go past the two sprites in the file and must raise no
	// fault.
	const Case cases[] = {
		{ "list", 2, ScriptAssembler().b(0x15).b(3).w(1).w(2).w(9), 8 },
		{ "range", 3, ScriptAssembler().b(0x47).w(0).w(2), 5 },
		{ "range to the highest number", 3, ScriptAssembler().b(0x47).w(2).w(29999), 5 },
	};
	for (const Case &c : cases) {
		Rig rig;
		ASSERT_TRUE(rig.load(ScriptAssembler(c.code).yield(), c.version, preloadPictures())) << c.what;
		NibraEngine &e = *rig.engine;
		uint32 pc = 20;
		e.setCurrentActor(e.sceneGetHandle(1));
		e.scriptStep(rig.main, pc);
		EXPECT_EQ(pc, 20 + c.length) << c.what;
		EXPECT_FALSE(e.scriptFault()) << c.what;
		EXPECT_FALSE(e.spriteCacheEntry(1).inPool()) << c.what << ": a picture is only read";
		byte got[4];
		e.objFileReadField(got, 0, 4, e.vocFile());
		EXPECT_EQ(got[3], 0x53) << c.what << ": the sound file's tile 0 comes from the picture file";
	}
	// Sounds: each entry's first bytes are read; the PC moves over the whole list.
	{
		Rig rig;
		ASSERT_TRUE(rig.load(ScriptAssembler().b(0x16).b(2).w(1).w(40).yield()));
		uint32 pc = 20;
		rig.engine->scriptStep(rig.main, pc);
		EXPECT_EQ(pc, 26u);
		EXPECT_TRUE(rig.engine->soundLoadEntry(1));
		EXPECT_FALSE(rig.engine->soundLoadEntry(40)) << "past the directory";
	}
	// The range instruction belongs to the newest runtime only.
	Rig older;
	// The opcode itself is rejected, so the message gives its own offset, 0x14 = 20, with no
	// operands skipped.
	ASSERT_TRUE(older.load(ScriptAssembler().b(0x47).w(1).w(2).yield(), 2));
	uint32 pc = 20;
	EXPECT_TRUE(Testing::expectFatalError([&] { older.engine->scriptStep(older.main, pc); },
	                                      "Unknown script opcode 0x47 at script PC 0x00000014"));
}

} // End of anonymous namespace
