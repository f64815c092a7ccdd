/*
 * Loads the testrect module by plain dlopen, through Plugin::load and through the plug-in manager,
 * then runs its engine on a test host and checks the frames, the save and the sound that come out.
 * The refusal tests write renamed, shortened or overwritten copies of the good module into a
 * temporary folder and expect an error for the bad copy while the good one still loads. The
 * manager is shared between tests, so those that fill it finish with unloadAllPlugins. The last
 * two tests turn to the harness itself: its error and picture checks, and what it restores when a
 * host goes away.
 */
#include "testing/testing.h"

#include "audio/mixer.h"
#include "common/config-manager.h"
#include "common/debug-channels.h"
#include "common/debug.h"
#include "engines/advancedDetector.h"
#include "engines/engine.h"
#include "engines/plugin.h"
#include "graphics/surface.h"
#include "testrect.h"

#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <cstring>
#include <utility>
#include <cstdio>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>
#include <gtest/gtest.h>

namespace {

using Testing::pluginDir;

TEST(PluginModule, ExportsTheFourEntryPointsWithTheirValues) {
	Common::String path = pluginDir() + "/testrect.so";
	// RTLD_NOW resolves the module's symbols here, so an unresolved function fails the load with a
	// dlerror text instead of failing at its first call.
	void *handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
	ASSERT_TRUE(handle) << dlerror();
	struct Case {
		const char *symbol;
		int32 expected;
	};
	const Case cases[] = {
		{ "PLUGIN_getVersion", 1 },
		{ "PLUGIN_getType", 1 },
		{ "PLUGIN_getTypeVersion", 2 },
	};
	for (const Case &c : cases) {
		int32 (*fn)() = (int32(*)())dlsym(handle, c.symbol);
		ASSERT_TRUE(fn) << c.symbol;
		EXPECT_EQ(fn(), c.expected) << c.symbol;
	}
	PluginObject *(*getObject)() = (PluginObject * (*)()) dlsym(handle, "PLUGIN_getObject");
	ASSERT_TRUE(getObject);
	Common::ScopedPtr<PluginObject> object(getObject());
	ASSERT_TRUE(object);
	EXPECT_STREQ(object->getName(), "testrect");
	// The object was made by the module's code. Left to the ScopedPtr's own destructor, it would
	// be deleted after dlclose, when that code may no longer be mapped.
	object.reset();  // before the module goes
	// This symbol is a variable, not a function: dlsym gives its address, which is read rather
	// than called.
	const int32 *detectionType = (const int32 *)dlsym(handle, "g_TESTRECT_DETECTION_type");
	ASSERT_TRUE(detectionType);
	EXPECT_EQ(*detectionType, 0);
	dlclose(handle);
}

// Started by hand from build/<config>/bin, without ctest's environment.
TEST(PluginModule, TestProgramsFindThePluginsBesideTheirOwnFolder) {
	const char *set = getenv("TAVRINO_PLUGIN_DIR");
	// Copied before unsetenv, because the string getenv points to need not survive a change of the
	// environment. Afterwards the pointer serves only to tell whether the variable was set, so
	// that an unset one is not put back as an empty one.
	const std::string saved = set ? set : "";
	unsetenv("TAVRINO_PLUGIN_DIR");
	const Common::String dir = pluginDir();
	if (set)
		setenv("TAVRINO_PLUGIN_DIR", saved.c_str(), 1);
	EXPECT_TRUE(dir.hasSuffix("/../plugins")) << dir.c_str();
	Common::String msg;
	Common::ScopedPtr<Plugin> plugin(Plugin::load(dir + "/testrect.so", &msg));
	EXPECT_TRUE(plugin) << msg.c_str();
}

TEST(PluginModule, LoaderTakesTheMetaEngineAndDetectionAndRefusesBadModules) {
	Common::String msg;
	Common::ScopedPtr<Plugin> plugin(Plugin::load(pluginDir() + "/testrect.so", &msg));
	ASSERT_TRUE(plugin) << msg.c_str();
	EXPECT_STREQ(plugin->getName(), "testrect");
	ASSERT_TRUE(plugin->getMetaEngine());
	ASSERT_TRUE(plugin->getDetection());
	EXPECT_STREQ(plugin->getDetection()->getEngineName(), "Test Rectangle");
	EXPECT_EQ(plugin->getMetaEngine()->getMaximumSaveSlot(), 99);
	EXPECT_EQ(plugin->getMetaEngine()->getAutosaveSlot(), 0);
	// Lets go of this directly loaded copy before the manager loads the same file below.
	plugin.reset();

	struct Case {
		const char *what;
		Common::String path;
		// Only a part is compared, since the message also carries text that varies, such as the
		// path.
		const char *messagePart;
	};
	const Case cases[] = {
		{ "wrong plug-in version", Common::String(TAVRINO_BAD_PLUGIN_DIR) + "/badversion.so", "version 2, expected 1" },
		{ "no such file", pluginDir() + "/missing.so", "cannot load" },
		{ "not a module", Common::String(TAVRINO_BIN_DIR) + "/../CMakeCache.txt", "cannot load" },
	};
	for (const Case &c : cases) {
		Common::String why;
		EXPECT_EQ(Plugin::load(c.path, &why), nullptr) << c.what;
		EXPECT_TRUE(why.contains(c.messagePart)) << c.what << ": " << why.c_str();
		// A reason has to fit on one line, even where it passes on text from the system's loader.
		EXPECT_FALSE(why.contains("\n")) << c.what;
	}

	// The plug-in folder also holds the game engines; only the test plug-in is certain to be there.
	PluginManager &pm = PluginMan;
	EXPECT_GE(pm.loadPluginsFromFolder(pluginDir()), 1);
	// The plug-in calls itself "testrect"; finding it in capitals shows that the lookup ignores
	// case.
	EXPECT_TRUE(pm.findPlugin("TESTRECT"));
	// Compared as a difference, because the first folder may have left errors of its own in the
	// list.
	const uint32 errorsBefore = pm.getLoadErrors().size();
	EXPECT_EQ(pm.loadPluginsFromFolder(TAVRINO_BAD_PLUGIN_DIR), 0);
	EXPECT_EQ(pm.getLoadErrors().size(), errorsBefore + 1);
	// Without this the plug-in would stay loaded, and the later tests, which load testrect from
	// folders of their own, would have it refused as a duplicate.
	pm.unloadAllPlugins();
}

// The bytes of the test plug-in's module.
std::vector<byte> testPluginBytes() {
	std::vector<byte> bytes;
	// A file that cannot be opened gives an empty vector, which the callers catch by checking the
	// size or the section they look for.
	if (FILE *f = fopen((pluginDir() + "/testrect.so").c_str(), "rb")) {
		byte buf[65536];
		// fread may return less than a full buffer, and only the n bytes read are added. A file of
		// 70000 bytes comes as 65536, then 4464, then 0, which ends the loop.
		for (size_t n; (n = fread(buf, 1, sizeof(buf), f)) > 0;)
			bytes.insert(bytes.end(), buf, buf + n);
		fclose(f);
	}
	return bytes;
}

// A module renamed on the disk (a copy kept as "testrect-old.so", say) is still its engine's
// plug-in, detection and all; beside a second copy, the one loaded first serves and the other is
// told, naming both files.
TEST(PluginModule, AModuleRenamedOnTheDiskKeepsItsDetection) {
	// An array rather than a pointer to a literal, because mkdtemp writes the chosen name over the
	// X's.
	char templ[] = "/tmp/tavrino-plugins-XXXXXX";
	ASSERT_TRUE(mkdtemp(templ));
	const Common::String dir(templ), renamed = dir + "/testrect-old.so", plain = dir + "/testrect.so";
	std::vector<byte> bytes = testPluginBytes();
	ASSERT_FALSE(bytes.empty());
	// Only the renamed copy is in the folder so far, so the load below cannot lean on a
	// testrect.so beside it.
	ASSERT_TRUE(Testing::writeFile(dir, "testrect-old.so", bytes));

	Common::String msg;
	Common::ScopedPtr<Plugin> plugin(Plugin::load(renamed, &msg));
	ASSERT_TRUE(plugin) << msg.c_str();
	EXPECT_STREQ(plugin->getName(), "testrect");
	ASSERT_TRUE(plugin->getDetection()) << "the renamed module lost its detection object";
	EXPECT_STREQ(plugin->getDetection()->getEngineName(), "Test Rectangle");
	plugin.reset();

	ASSERT_TRUE(Testing::writeFile(dir, "testrect.so", bytes));
	PluginManager &pm = PluginMan;
	// Two files but a count of 1, as the second copy is refused. The message below expects the
	// renamed one to be first, which is also the byte order of the names: '-' (0x2D) comes before
	// '.' (0x2E).
	EXPECT_EQ(pm.loadPluginsFromFolder(dir), 1);
	const Plugin *loaded = pm.findPlugin("testrect");
	ASSERT_TRUE(loaded);
	EXPECT_TRUE(loaded->getDetection());
	ASSERT_EQ(pm.getLoadErrors().size(), 1u);
	EXPECT_EQ(pm.getLoadErrors()[0], "plug-in " + plain + ": engine testrect is already loaded from " + renamed);
	pm.unloadAllPlugins();
	// rmdir removes only an empty folder, so both files go first.
	unlink(renamed.c_str());
	unlink(plain.c_str());
	rmdir(dir.c_str());
}

// A module cut short (a copy or a download that stopped) is refused, saying so, and the others of
// its folder still load: the loader would map its missing segments and fault touching them.
TEST(PluginModule, ACutModuleIsRefusedAndTheOthersLoad) {
	std::vector<byte> whole = testPluginBytes();
	// Above 8192 bytes, the 4096 tried below is less than half of the module, so each of the three
	// lengths is a real cut and stays inside the vector.
	ASSERT_GT(whole.size(), 8192u);
	char templ[] = "/tmp/tavrino-plugins-XXXXXX";
	ASSERT_TRUE(mkdtemp(templ));
	const Common::String dir(templ);
	ASSERT_TRUE(Testing::writeFile(dir, "testrect.so", whole));
	for (size_t length : { (size_t)4096, whole.size() / 4, whole.size() / 2 }) {
		SCOPED_TRACE(testing::Message() << length << " of " << whole.size() << " bytes");
		const std::vector<byte> cut(whole.begin(), whole.begin() + length);
		ASSERT_TRUE(Testing::writeFile(dir, "cut.so", cut));
		Common::String why;
		Common::ScopedPtr<Plugin> loaded(Plugin::load(dir + "/cut.so", &why));
		EXPECT_FALSE(loaded);
		loaded.reset();
		EXPECT_TRUE(why.contains("cut.so: the file is cut short")) << why.c_str();

		PluginManager &pm = PluginMan;
		EXPECT_EQ(pm.loadPluginsFromFolder(dir), 1);
		EXPECT_TRUE(pm.findPlugin("testrect"));
		ASSERT_EQ(pm.getLoadErrors().size(), 1u);
		EXPECT_TRUE(pm.getLoadErrors()[0].contains("cut short")) << pm.getLoadErrors()[0].c_str();
		// Needed in each round: with testrect still loaded, the next round would refuse the good
		// copy too, and both the count of 1 and the single error would be wrong.
		pm.unloadAllPlugins();
	}
	unlink((dir + "/cut.so").c_str());
	unlink((dir + "/testrect.so").c_str());
	rmdir(dir.c_str());
}

// The file offset and size of a module's section of that name, or size 0.
std::pair<size_t, size_t> findSection(const std::vector<byte> &module, const char *name) {
	// ElfW picks the 32-bit or 64-bit layout of this test program, which the module shares. The
	// structures are copied out with memcpy because the byte buffer promises no alignment for
	// them.
	ElfW(Ehdr) header;
	if (module.size() < sizeof(header))
		return { 0, 0 };
	memcpy(&header, module.data(), sizeof(header));
	// Reads entry i of the section table. An entry that would run past the end of the file comes
	// back all zero instead of being read. With 64-byte entries and a table at 0x3000, entry 2
	// starts at 0x3080.
	auto section = [&](uint i) {
		ElfW(Shdr) s;
		memset(&s, 0, sizeof(s));
		const size_t at = header.e_shoff + (size_t)i * sizeof(s);
		if (at + sizeof(s) <= module.size())
			memcpy(&s, module.data() + at, sizeof(s));
		return s;
	};
	// The section that holds the names; a section's sh_name is an offset into it, not an index.
	const ElfW(Shdr) names = section(header.e_shstrndx);
	for (uint i = 0; i < header.e_shnum; i++) {
		const ElfW(Shdr) s = section(i);
		const size_t at = names.sh_offset + s.sh_name;
		// The limit keeps the comparison inside the file. The terminator of the wanted name is
		// compared too, so a longer section name with the same start does not match.
		if (at < module.size() && !strncmp((const char *)module.data() + at, name, module.size() - at))
			return { (size_t)s.sh_offset, (size_t)s.sh_size };
	}
	return { 0, 0 };
}

// A module whose relocations were overwritten stops the loader inside it: it is refused, saying
// so, and the others of its folder still load.
TEST(PluginModule, ADamagedModuleIsRefusedAndTheOthersLoad) {
	std::vector<byte> module = testPluginBytes();
	// Relocations with addends on most targets (32-bit PowerPC among them), without on 32-bit x86.
	std::pair<size_t, size_t> relocations = findSection(module, ".rela.dyn");
	if (!relocations.second)
		relocations = findSection(module, ".rel.dyn");
	ASSERT_GT(relocations.second, 0u);
	// Keeps the memset below inside the vector.
	ASSERT_LE(relocations.first + relocations.second, module.size());
	char templ[] = "/tmp/tavrino-plugins-XXXXXX";
	ASSERT_TRUE(mkdtemp(templ));
	const Common::String dir(templ);
	ASSERT_TRUE(Testing::writeFile(dir, "testrect.so", module));
	// Done in place, so the good copy had to be written first. The length does not change, which
	// is why the refusal expected is "damaged" and not "cut short".
	memset(module.data() + relocations.first, 0xFF, relocations.second);
	ASSERT_TRUE(Testing::writeFile(dir, "damaged.so", module));

	Common::String why;
	Common::ScopedPtr<Plugin> loaded(Plugin::load(dir + "/damaged.so", &why));
	EXPECT_FALSE(loaded);
	loaded.reset();
	EXPECT_TRUE(why.contains("damaged.so: the file is damaged")) << why.c_str();
	PluginManager &pm = PluginMan;
	EXPECT_EQ(pm.loadPluginsFromFolder(dir), 1);
	EXPECT_TRUE(pm.findPlugin("testrect"));
	ASSERT_EQ(pm.getLoadErrors().size(), 1u);
	EXPECT_TRUE(pm.getLoadErrors()[0].contains("damaged")) << pm.getLoadErrors()[0].c_str();
	pm.unloadAllPlugins();
	unlink((dir + "/damaged.so").c_str());
	unlink((dir + "/testrect.so").c_str());
	rmdir(dir.c_str());
}

// Adds nothing to the fixture; it gives the tests below a suite name of their own.
class TestRectRun : public Testing::HostFixture {};

TEST_F(TestRectRun, ClickMovesTheRectangleAndFrame120MatchesTheGolden) {
	Common::String msg;
	// Declared before the engine: locals are destroyed in reverse order, so even when an ASSERT
	// returns early the engine is deleted before the module holding its code.
	Common::ScopedPtr<Plugin> plugin(Plugin::load(pluginDir() + "/testrect.so", &msg));
	ASSERT_TRUE(plugin) << msg.c_str();
	MetaEngine *meta = plugin->getMetaEngine();
	AdvancedMetaEngineDetection *detection = dynamic_cast<AdvancedMetaEngineDetection *>(plugin->getDetection());
	ASSERT_TRUE(detection);

	// Set up before the run, since runEngine plays all 120 frames in one call.
	host().clickAfterFrame(5, 100, 60);
	Common::ScopedPtr<Engine> engine(host().createEngine(*meta, detection->getDescription(0)));
	ASSERT_TRUE(engine);
	EXPECT_EQ(engine->getMetaEngine(), meta);
	EXPECT_EQ(engine->getTarget(), host().target());
	EXPECT_EQ(host().runEngine(engine.get(), 120).getCode(), Common::kNoError);
	// A save made now carries a thumbnail of the screen, which the save list decodes.
	ASSERT_EQ(engine->saveGameState(1, "after the run", false).getCode(), Common::kNoError);
	SaveStateDescriptor saved = meta->querySaveMetaInfos(host().target().c_str(), 1);
	EXPECT_EQ(saved.getDescription(), Common::U32String("after the run"));
	ASSERT_TRUE(saved.getThumbnail());
	EXPECT_GT(saved.getThumbnail()->w, 0);
	// The host keeps the recorded frames and sounds, so the checks below need no engine.
	engine.reset();

	EXPECT_EQ(host().framesAtQuitRequest(), 120u);
	ASSERT_GE(host().frames().size(), 120u);
	// Frames 1..5 before the click: the start position moving right.
	EXPECT_EQ(host().frame(1).pixel(TestRect::kStartX, TestRect::kStartY), TestRect::kRectRGB);
	// One pixel to the right per frame: four moves after frame 1 the left edge is at kStartX + 4,
	// and the column before it shows background again.
	EXPECT_EQ(host().frame(5).pixel(TestRect::kStartX + 4, TestRect::kStartY), TestRect::kRectRGB);
	EXPECT_EQ(host().frame(5).pixel(TestRect::kStartX + 3, TestRect::kStartY), TestRect::kBackgroundRGB);
	// From frame 6 the rectangle is centred on the click, then moves on: at frame 120 its
	// left edge is 90 + 114.
	const Backends::RGBFrame &f = host().frame(120);
	// A 20 by 20 rectangle centred on (100, 60) has its corner at (90, 50). It stands there at
	// frame 6 and 114 frames later at 90 + 114 = 204, so it covers x 204 to 223 and y 50 to 69.
	// The two background checks take the columns just outside.
	EXPECT_EQ(f.pixel(204, 50), TestRect::kRectRGB);
	EXPECT_EQ(f.pixel(223, 69), TestRect::kRectRGB);
	EXPECT_EQ(f.pixel(203, 50), TestRect::kBackgroundRGB);
	EXPECT_EQ(f.pixel(224, 69), TestRect::kBackgroundRGB);
	EXPECT_TRUE(Testing::compareToGolden(f, "host/engines/tests/golden/testrect_frame120.png"));

	// The start tone: one sound on the effects type at full channel volume.
	ASSERT_EQ(host().playedSounds().size(), 1u);
	EXPECT_EQ(host().playedSounds()[0].type, (int)Audio::Mixer::kSFXSoundType);
	EXPECT_EQ(host().playedSounds()[0].channelVolume, 255);
	// Time 0 means the tone began before the host's clock had moved; the peak below shows that the
	// mixed output was not silent.
	EXPECT_EQ(host().playedSounds()[0].atMillis, 0u);
	EXPECT_GT(host().system().peakSample(), 0);
}

TEST_F(TestRectRun, HarnessCatchesFatalErrorsAndGoldenReportsDifferences) {
	EXPECT_TRUE(Testing::expectFatalError([] { error("broken %d", 7); }, "broken 7"));
	// Code that raises no error must make the check fail, or a test expecting an error could pass
	// without one.
	EXPECT_FALSE(Testing::expectFatalError([] {}));

	// This check compares, whatever mode the other tests run in.
	const char *update = getenv("TAVRINO_UPDATE_GOLDEN");
	Common::String savedUpdate = update ? update : "";
	unsetenv("TAVRINO_UPDATE_GOLDEN");

	Backends::RGBFrame frame;
	frame.width = 4;
	frame.height = 2;
	frame.pixels.resize(4 * 2, 0);
	Common::String golden = host().rootDir() + "/golden.png";
	ASSERT_TRUE(Testing::writeRGBPng(golden, frame));
	EXPECT_TRUE(Testing::compareToGolden(frame, golden));
	// Pixels lie row by row as 0xRRGGBB: row 1 times width 4 plus column 2 is index 6.
	frame.pixels[1 * 4 + 2] = 0xFF0000;  // pixel (2, 1) turns red
	::testing::AssertionResult r = Testing::compareToGolden(frame, golden);
	EXPECT_FALSE(r);
	EXPECT_NE(std::string(r.message()).find("1 pixels differ"), std::string::npos) << r.message();
	EXPECT_NE(std::string(r.message()).find("(2, 1): expected #000000, actual #FF0000"), std::string::npos) << r.message();
	if (update)
		setenv("TAVRINO_UPDATE_GOLDEN", savedUpdate.c_str(), 1);
}

TEST(Harness, TearDownRestoresTheHost) {
	// Kept for comparison, since the level the tests were started with need not be 0.
	int debugLevel = gDebugLevel;
	Common::String root;
	{
		// The block exists for its closing brace, where the host is destroyed. Before that the
		// test changes settings, debug channels, the debug level and the quit state on purpose,
		// and the checks after it look for leftovers.
		Testing::TestHost host("leaky");
		EXPECT_EQ(g_system, &host.system());
		EXPECT_EQ(ConfMan.getActiveDomainName(), "leaky");
		EXPECT_EQ(ConfMan.get("path"), host.gameDir());
		// Copied out, because the host is gone when the folder is looked for.
		root = host.rootDir();
		ConfMan.setInt("music_volume", 5);
		DebugMan.addDebugChannel(1, "leak", "a channel");
		gDebugLevel = 9;
		Engine::quitGame();
	}
	EXPECT_EQ(g_system, nullptr);
	EXPECT_FALSE(ConfMan.hasGameDomain("leaky"));
	EXPECT_FALSE(ConfMan.hasKey("music_volume"));
	EXPECT_TRUE(DebugMan.getDebugChannels().empty());
	EXPECT_EQ(gDebugLevel, debugLevel);
	EXPECT_FALSE(Engine::shouldQuit());
	EXPECT_EQ(g_engine, nullptr);
	struct stat st;
	// stat has to fail here: success would mean that the folder still exists.
	EXPECT_NE(stat(root.c_str(), &st), 0) << "the temporary folder is left behind";
}

} // End of anonymous namespace
