#include <gtest/gtest.h>

#include "common/config-manager.h"
#include "fixtures/engine_fixture.h"
#include "fixtures/game_writer.h"
#include "fixtures/script_assembler.h"

using namespace Nibra;
using NibraFixtures::ScriptAssembler;

namespace {

struct Rig {
	Testing::TestHost host;
	Common::ScopedPtr<NibraEngine> engine;
	Common::Array<byte> work;
	Actor *main = nullptr;

	bool load(const ScriptAssembler &code, byte version = 2) {
		NibraFixtures::SceneFiles files;
		files.object.code = code.bytes();
		files.object.keyBitCount = 300;
		files.object.stringCount = 8;
		files.palettes = 3;
		if (!NibraFixtures::writeScene(host, "VIX/ENGLISH", files) || !NibraFixtures::makeGameDir(host, "VIX/GERMAN"))
			return false;
		engine = NibraFixtures::makeEngine(host, "vix", version);
		engine->gameConfigInit();
		engine->iniReadGameConfig();
		engine->iniSelectGameDataPath(2);
		work.resize(kSceneWorkBufferLarge);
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

ScriptAssembler &config(ScriptAssembler &a, byte operation, uint16 value, const char *text) {
	a.b(0x34).b(operation).w(value);
	for (const char *p = text; *p; p++)
		a.b(*p);
	return a.b(0);
}

TEST(NibraMediaOps, PaletteSelectionAndRotation) {
	Rig rig;
	ScriptAssembler a;
	a.b(0x21).w(2).w(0).b(0).yield().b(0x21).w(0).w(0).b(3).yield().b(0x55).w(5).w(6).b(0x55).w(300).w(7).yield();
	ASSERT_TRUE(rig.load(a));
	NibraEngine &e = *rig.engine;
	rig.frame();
	EXPECT_EQ(e.actors()[0].x, 2) << "the root remembers the colour set";
	EXPECT_EQ(e.actors()[0].y, 0);
	EXPECT_EQ(e.currentPalette()[3 * 10], (10 + 2) % 64) << "palette 2 of the fixture";
	rig.frame();
	EXPECT_EQ(e.actors()[0].y, 3);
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
	config(a, 6, 6, " DISK ");
	a.yield();
	ASSERT_TRUE(rig.load(a));
	NibraEngine &e = *rig.engine;
	ConfMan.setInt("nibra_score", 42, rig.host.target());
	const Common::String path = ConfMan.get("path");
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
	EXPECT_TRUE(Testing::expectFatalError([&] { rig.frame(); },
	                                      "Unknown script opcode 0x34 subopcode 0x07 near script PC 0x0000001C"));
}

TEST(NibraMediaOps, DataBlock) {
	{
		Rig rig;
		ScriptAssembler a;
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

} // End of anonymous namespace
