#include "testing/testing.h"

#include "common/config-manager.h"
#include "common/ptr.h"
#include "gui/debugger.h"
#include "gui/dialogs.h"
#include "gui/widget.h"
#include "audio/mixer.h"

#include "fixtures/archive_writer.h"
#include "fixtures/game_builder.h"
#include "quorvaine/detection.h"
#include "quorvaine/flow.h"
#include "quorvaine/metaengine.h"
#include "quorvaine/quorvaine.h"
#include "quorvaine/resource_manager.h"
#include "quorvaine/room/game_clock.h"
#include "quorvaine/script/script.h"

#include <gtest/gtest.h>

using namespace QuorvaineFixtures;
using namespace Quorvaine;

namespace {

// The code the flow stand-in returns, so that a test can tell it from the engine's own.
const Common::ErrorCode kFlowCode = Common::kUserCanceled;

// What the engine had set up when it handed control to the flow.
struct FlowProbe {
	Testing::TestHost *host = nullptr;
	bool reached = false;
	bool archivesMounted = false;
	uint32 rooms = 0;
	bool artLoaded = false;
	bool textLoaded = false;
	bool consoleInstalled = false;
	bool flowPointerSet = false;
	int fxLevel = -1;
	int musicLevel = -1;
	int frameWidth = 0;
	int frameHeight = 0;
	bool waitFrameDrawn = false;
	Common::Array<int> movieOrder; // movies seen in the presented frames, in order
	Common::Error (*extra)(Flow &flow, FlowProbe &probe) = nullptr;
};

uint32 widened(const byte colour6[3]) {
	uint32 rgb = 0;
	for (int i = 0; i < 3; i++)
		rgb = (rgb << 8) | (uint32)((colour6[i] * 255 + 31) / 63);
	return rgb;
}

Common::Error probeFlow(Flow &flow, void *refCon) {
	FlowProbe &probe = *(FlowProbe *)refCon;
	QuorvaineEngine &engine = flow.getEngine();
	probe.reached = true;
	probe.archivesMounted = engine.getResources() && engine.getResources()->getMountedDiscArchive(1, '1');
	probe.rooms = engine.getScript() ? engine.getScript()->getRooms().size() : 0;
	probe.artLoaded = engine.getArt() != nullptr;
	probe.textLoaded = engine.getText() != nullptr;
	probe.consoleInstalled = engine.getDebugger() != nullptr;
	probe.flowPointerSet = engine.getFlow() == &flow;
	probe.fxLevel = engine.getFxVolumeLevel();
	probe.musicLevel = engine.getMusicVolumeLevel();

	const Backends::RGBFrame &last = probe.host->lastFrame();
	probe.frameWidth = last.width;
	probe.frameHeight = last.height;
	probe.waitFrameDrawn = last.pixel(252, 161) != last.pixel(0, 0) && last.pixel(100, 100) == last.pixel(0, 0);

	for (uint32 n = 1; n <= probe.host->frameCount(); n++) {
		const uint32 corner = probe.host->frame(n).pixel(0, 0);
		for (int m = 0; m < 3; m++) {
			if (corner == widened(GameBuilder::kMovieColours[m]) && (probe.movieOrder.empty() || probe.movieOrder.back() != m))
				probe.movieOrder.push_back(m);
		}
	}
	if (probe.extra)
		return probe.extra(flow, probe);
	return kFlowCode;
}

class ScopedRunHandler {
public:
	explicit ScopedRunHandler(FlowProbe &probe) { Flow::setRunHandler(probeFlow, &probe); }
	~ScopedRunHandler() { Flow::setRunHandler(nullptr, nullptr); }
};

// Runs the engine over a game folder; returns run's code (and, when asked, its whole result).
int runGame(Testing::TestHost &host, const GameBuilder &game, FlowProbe &probe, uint32 maxFrames = 400,
            Common::Error *result = nullptr) {
	EXPECT_TRUE(game.writeTo(host));
	probe.host = &host;
	ScopedRunHandler handler(probe);
	QuorvaineMetaEngine meta;
	Common::ScopedPtr<Engine> engine(host.createEngine(meta, quorvaineGameDescription()));
	if (!engine)
		return -1;
	const Common::Error e = host.runEngine(engine.get(), maxFrames);
	if (result)
		*result = e;
	return e.getCode();
}

TEST(QuorvaineRun, StartUpStepsRunInOrderAndHandOverToTheFlow) {
	Testing::TestHost host;
	FlowProbe probe;
	EXPECT_EQ(runGame(host, GameBuilder::standardGame(), probe), kFlowCode);
	ASSERT_TRUE(probe.reached);
	EXPECT_TRUE(probe.archivesMounted);
	EXPECT_GT(probe.rooms, 0u);
	EXPECT_TRUE(probe.artLoaded);
	EXPECT_TRUE(probe.textLoaded);
	EXPECT_TRUE(probe.consoleInstalled);
	EXPECT_TRUE(probe.flowPointerSet);
	EXPECT_EQ(probe.fxLevel, 7); // from the game's own configuration
	EXPECT_EQ(probe.musicLevel, 5);
	EXPECT_EQ(probe.movieOrder, Common::Array<int>({ 0, 1, 2 }));
	// The wait frame is the last picture before the flow, on the 640 x 480 screen.
	EXPECT_EQ(probe.frameWidth, 640);
	EXPECT_EQ(probe.frameHeight, 480);
	EXPECT_TRUE(probe.waitFrameDrawn);
	EXPECT_FALSE(Quorvaine::g_engine);
}

// Drops a file of the folder, an archive pair's index or data file too (which the builder only
// writes as a pair): the game is laid out again with every file loose. False when there is none.
bool dropFile(GameBuilder &game, const Common::String &path) {
	if (game.remove(path))
		return true;
	GameBuilder flat;
	bool found = false;
	for (const GameFile &f : game.files()) {
		if (f.path.equalsIgnoreCase(path))
			found = true;
		else
			flat.addFile(f.path, f.bytes);
	}
	game = flat;
	return found;
}

// A file that is missing or damaged stops the start-up; the error names it (the warning of the
// step that failed). A save slot that does not load is reported and the game starts anew.
TEST(QuorvaineRun, SettingsAndMissingFiles) {
	struct Case {
		const char *what;
		bool skipMovies;
		int saveSlot;                  // -2: key absent
		Common::Array<const char *> removed;
		const char *damaged;           // a file cut to a few bytes
		int expected;
		bool moviesSeen;
		const char *detail;            // in the error's description, or in the reported error
		Bytes damage = Bytes({ 'C', 'F', 'T' }); // what the damaged file holds
	};
	const Case cases[] = {
		{ "skipping the movies opens no movie file", true, -2,
		  { GameBuilder::kMovies[0], GameBuilder::kMovies[1], GameBuilder::kMovies[2] }, nullptr, kFlowCode, false, nullptr },
		{ "save slot -1 starts a new game", false, -1, {}, nullptr, kFlowCode, true, nullptr },
		{ "a save slot that does not load still enters the game", true, 3, {}, nullptr, kFlowCode, false,
		  "there is no saved game testgame.003" },
		{ "no town script", true, -2, { "CD1/QUORVAN.SCR" }, nullptr, Common::kReadingFailed, false, "QUORVAN.SCR" },
		{ "a missing second logo", false, -2, { GameBuilder::kMovies[1] }, nullptr, Common::kReadingFailed, true, "QZLOGO.FST" },
		{ "no wait palette", true, -2, { "GRAPHIC\\PAL\\WAIT.PAL" }, nullptr, Common::kReadingFailed, false, "WAIT.PAL" },
		{ "no dialogue index", true, -2, { "CD1/DIALOGUE.IDX" }, nullptr, Common::kReadingFailed, false, "DIALOGUE.IDX" },
		// Files that read but hold nothing the game can use.
		{ "a dialogue index of zeros", true, -2, {}, "CD1/DIALOGUE.IDX", Common::kReadingFailed, false,
		  "DIALOGUE.IDX holds no dialogue line", Bytes({ 0, 0, 0, 0, 0, 0 }) },
		{ "a response file of line breaks only", true, -2, {}, "CD1/DIALOG.RSP", Common::kReadingFailed, false,
		  "DIALOG.RSP holds no response line", Bytes({ '\r', '\r', '\r' }) },
		{ "no last start-up font", true, -2, { "CD1/GRAPHIC/FONT/MEDFONT2.CFT" }, nullptr, Common::kReadingFailed, false,
		  "unable to load font 'GRAPHIC/FONT/MEDFONT2.CFT'" },
		{ "a damaged start-up font", true, -2, {}, "CD1/GRAPHIC/FONT/MEDFONT2.CFT", Common::kReadingFailed, false, "MEDFONT2.CFT" },
		{ "no text box for the quick tips", true, -2, { "GRAPHIC/OTHER/TEXTBOX3.BM" }, nullptr, Common::kReadingFailed, false,
		  "TEXTBOX3.BM" },
		// The start-up art's archive: what is missing from it is missing for want of the pair.
		{ "no data file of the start-up art's archive", true, -2, { "CD1/QUORVAN.DAT" }, nullptr, Common::kReadingFailed,
		  false, "CD1/QUORVAN.DAT is missing" },
		{ "no index of the start-up art's archive", true, -2, { "CD1/INDEX.001" }, nullptr, Common::kReadingFailed, false,
		  "CD1/INDEX.001 is missing" },
		{ "neither file of the start-up art's archive", true, -2, { "CD1/INDEX.001", "CD1/QUORVAN.DAT" }, nullptr,
		  Common::kReadingFailed, false, "neither CD1/INDEX.001 nor CD1/QUORVAN.DAT" },
		{ "a damaged index of the start-up art's archive", true, -2, {}, "CD1/INDEX.001", Common::kReadingFailed, false,
		  "CD1/INDEX.001 holds no archive record" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Testing::TestHost host;
		if (c.skipMovies)
			ConfMan.setBool("quorvaine_debug_skip_startup_movies", true);
		if (c.saveSlot != -2)
			ConfMan.setInt("save_slot", c.saveSlot);
		GameBuilder game = GameBuilder::standardGame();
		for (const char *name : c.removed)
			ASSERT_TRUE(dropFile(game, name)) << name;
		if (c.damaged) {
			dropFile(game, c.damaged);
			game.addFile(c.damaged, c.damage);
		}
		g_gui.clearRecords();
		FlowProbe probe;
		Common::Error result;
		EXPECT_EQ(runGame(host, game, probe, 400, &result), c.expected);
		EXPECT_EQ(probe.reached, c.expected == kFlowCode);
		if (probe.reached) {
			EXPECT_EQ(!probe.movieOrder.empty(), c.moviesSeen);
			EXPECT_TRUE(probe.consoleInstalled);
		}
		if (c.detail && c.expected == kFlowCode) {
			ASSERT_EQ(g_gui.getErrorLog().size(), 1u);
			EXPECT_TRUE(Common::String(g_gui.getErrorLog()[0]).contains(c.detail)) << Common::String(g_gui.getErrorLog()[0]).c_str();
		} else if (c.detail) {
			EXPECT_TRUE(result.getDesc().contains(c.detail)) << result.getDesc().c_str();
		} else {
			EXPECT_TRUE(g_gui.getErrorLog().empty());
		}
	}
}

TEST(QuorvaineRun, AQuitDuringAMovieEndsTheRunAsAQuit) {
	Testing::TestHost host;
	GameBuilder game = GameBuilder::standardGame();
	game.addFile(GameBuilder::kMovies[0], GameBuilder::makeMovie(GameBuilder::kMovieColours[0], 200));
	host.quitAfterFrame(3);
	FlowProbe probe;
	EXPECT_EQ(runGame(host, game, probe), Common::kNoError);
	EXPECT_FALSE(probe.reached);
	// The later movies never started.
	for (uint32 n = 1; n <= host.frameCount(); n++)
		EXPECT_NE(host.frame(n).pixel(0, 0), widened(GameBuilder::kMovieColours[1])) << n;
}

Common::Error switchDiscs(Flow &flow, FlowProbe &probe) {
	(void)probe;
	QuorvaineEngine &engine = flow.getEngine();
	ResourceManager &resources = *engine.getResources();
	EXPECT_FALSE(engine.activateDisc(0));
	EXPECT_FALSE(engine.activateDisc(-1));
	EXPECT_EQ(resources.getCurrentDisc(), 1);

	const void *text = engine.getText();
	EXPECT_TRUE(engine.activateDisc(1)); // no switch: the text tables stay
	EXPECT_EQ((const void *)engine.getText(), text);

	EXPECT_FALSE(engine.activateDisc(3)); // nothing on disc 3
	EXPECT_EQ(resources.getCurrentDisc(), 1);

	EXPECT_TRUE(engine.activateDisc(2));
	EXPECT_EQ(resources.getCurrentDisc(), 2);
	EXPECT_FALSE(resources.getMountedDiscArchive(1, '1'));
	EXPECT_TRUE(resources.hasFile("1:/DISC2.TXT"));
	EXPECT_NE((const void *)engine.getText(), text); // reloaded from disc 2

	text = engine.getText();
	EXPECT_TRUE(engine.activateDisc(2));
	EXPECT_EQ((const void *)engine.getText(), text);
	return kFlowCode;
}

TEST(QuorvaineRun, ActivateDiscSwitchesAndReloadsTexts) {
	Testing::TestHost host;
	ConfMan.setBool("quorvaine_debug_skip_startup_movies", true);
	GameBuilder game = GameBuilder::standardGame();
	ArchiveMember marker;
	marker.name = "DISC2.TXT";
	marker.data = bytesOf("second disc");
	game.addArchiveMember(2, '1', marker);
	// Disc 2 carries its own copies of the text tables and fonts.
	const Common::Array<GameFile> files = game.files();
	for (const GameFile &f : files) {
		if (f.path.hasPrefix("CD1/DIALOG") || f.path.hasPrefix("CD1/GRAPHIC/FONT/"))
			game.addFile("CD2/" + f.path.substr(4), f.bytes);
	}
	FlowProbe probe;
	probe.extra = switchDiscs;
	EXPECT_EQ(runGame(host, game, probe), kFlowCode);
	EXPECT_TRUE(probe.reached);
}

// The host's options dialog, opened from its main menu over the running game and closed: the
// player's answer in it, and what the configuration already held of the host's volume keys.
struct HostOptionsVisit {
	const char *what;
	const char *musicVolumeKey;  // the host's keys as the configuration holds them (null: absent)
	const char *sfxVolumeKey;
	int musicStep;               // the music row set to this step in the dialog (-1: left alone)
	const char *button;          // the dialog's button that closes it
};

const HostOptionsVisit *g_visit = nullptr;

void answerHostOptions(GUI::Dialog &dialog, void *) {
	const char *button = nullptr;
	if (dialog.getName() == "MainMenuDialog") {
		button = "GlobalMenu.Options";
	} else if (dialog.getName() == "ConfigDialog") {
		if (g_visit->musicStep >= 0) {
			GUI::PopUpWidget *music = dynamic_cast<GUI::PopUpWidget *>(dialog.findWidget("ConfigDialog.MusicVolume"));
			EXPECT_NE(music, nullptr);
			if (music)
				music->setSelectedTag((uint32)g_visit->musicStep);
		}
		button = g_visit->button;
	}
	if (GUI::ButtonWidget *b = button ? dynamic_cast<GUI::ButtonWidget *>(dialog.findWidget(button)) : nullptr)
		b->click();
	else
		ADD_FAILURE() << dialog.getName().c_str() << " has no " << (button ? button : "button to press");
	if (dialog.isOpen())
		dialog.close();
}

Common::Error visitHostOptions(Flow &flow, FlowProbe &probe) {
	QuorvaineEngine &engine = flow.getEngine();
	Audio::Mixer &mixer = *probe.host->mixer();
	g_gui.setDialogRunner(answerHostOptions, nullptr);
	engine.openMainMenuDialog();
	g_gui.setDialogRunner(nullptr, nullptr);
	// The game's own levels (7 and 5 in its configuration file) still set its effects and music:
	// (level x 256 + 4) / 9.
	EXPECT_EQ(engine.getFxVolumeLevel(), 7);
	EXPECT_EQ(engine.getMusicVolumeLevel(), 5);
	EXPECT_EQ(mixer.getVolumeForSoundType(Audio::Mixer::kSFXSoundType), 199);
	EXPECT_EQ(mixer.getVolumeForSoundType(Audio::Mixer::kMusicSoundType), 142);
	return kFlowCode;
}

// The game's music and effect volumes are its own settings, set on its options screen and kept in
// its configuration file; the host's options dialog, however it is closed, leaves them as they were.
TEST(QuorvaineRun, TheHostsOptionsDialogLeavesTheGamesOwnVolumes) {
	const HostOptionsVisit visits[] = {
		{ "closed with Cancel, the host's keys silent", "0", "0", -1, "ConfigDialog.Cancel" },
		{ "closed with OK unchanged, the host's keys at full", "256", "256", -1, "ConfigDialog.Ok" },
		{ "the host's music volume changed to nothing", nullptr, nullptr, 0, "ConfigDialog.Ok" },
		{ "closed with Cancel, no host keys", nullptr, nullptr, -1, "ConfigDialog.Cancel" },
	};
	for (const HostOptionsVisit &visit : visits) {
		SCOPED_TRACE(visit.what);
		Testing::TestHost host;
		ConfMan.setBool("quorvaine_debug_skip_startup_movies", true);
		if (visit.musicVolumeKey)
			ConfMan.set("music_volume", visit.musicVolumeKey, Common::ConfigManager::kApplicationDomain);
		if (visit.sfxVolumeKey)
			ConfMan.set("sfx_volume", visit.sfxVolumeKey, Common::ConfigManager::kApplicationDomain);
		g_visit = &visit;
		FlowProbe probe;
		probe.extra = visitHostOptions;
		EXPECT_EQ(runGame(host, GameBuilder::standardGame(), probe), kFlowCode);
		EXPECT_TRUE(probe.reached);
		g_visit = nullptr;
	}
}

Common::Error sitInTheHostsMenu(Flow &flow, FlowProbe &probe) {
	QuorvaineEngine &engine = flow.getEngine();
	const uint32 before = getRuntimeClockTicks();
	{
		// The player sits in the host's main menu for five seconds, then goes back to the game.
		Testing::HeldDialogs menu(probe.host->system(), 5000);
		engine.openMainMenuDialog();
	}
	// The game's clock stood still while the menu was open, and runs on from there: a second
	// later it is a second (18 ticks of 54.9 ms, in hundredths) on.
	EXPECT_EQ(getRuntimeClockTicks(), before);
	probe.host->advanceTime(1000);
	const uint32 later = getRuntimeClockTicks() - before;
	EXPECT_GE(later, 93u);
	EXPECT_LE(later, 105u);
	return kFlowCode;
}

// Everything the game times (animations, script timers, fades, pages, movies) reads its clock:
// the time the player spends in the host's menu is no time of the game's.
TEST(QuorvaineRun, TheGamesClockStandsStillWhileTheHostsMenuIsOpen) {
	Testing::TestHost host;
	ConfMan.setBool("quorvaine_debug_skip_startup_movies", true);
	FlowProbe probe;
	probe.extra = sitInTheHostsMenu;
	EXPECT_EQ(runGame(host, GameBuilder::standardGame(), probe), kFlowCode);
	EXPECT_TRUE(probe.reached);
}

TEST(QuorvaineEngineObject, DefaultsBeforeRun) {
	Testing::TestHost host;
	QuorvaineEngine engine(&host.system(), quorvaineGameDescription());
	EXPECT_FALSE(engine.getResources());
	EXPECT_FALSE(engine.getScript());
	EXPECT_EQ(engine.getFxVolumeLevel(), 9);
	EXPECT_EQ(engine.getMusicVolumeLevel(), 9);
	EXPECT_EQ(engine.getGammaLevel(), 0);
	EXPECT_TRUE(engine.isGoreEnabled());
	EXPECT_FALSE(engine.shouldShowCdChangePrompts());
	EXPECT_FALSE(engine.canLoadGameStateCurrently());
	EXPECT_FALSE(engine.canSaveGameStateCurrently());
	EXPECT_FALSE(engine.activateDisc(1));
	EXPECT_FALSE(engine.playMusic("MUSIC.WAV"));
	EXPECT_TRUE(engine.getMusicPath().empty());
	EXPECT_EQ(engine.getDisplayWidth(), 0);
	ConfMan.setBool("gore", false);
	ConfMan.setBool("show_cd_change_prompts", true);
	EXPECT_FALSE(engine.isGoreEnabled());
	EXPECT_TRUE(engine.shouldShowCdChangePrompts());

	// The debug switches return their new state.
	EXPECT_TRUE(engine.toggleCombatDebugEnabled());
	EXPECT_FALSE(engine.toggleCombatDebugEnabled());
	EXPECT_TRUE(engine.toggleTimerDebugEnabled());
	EXPECT_TRUE(engine.isTimerDebugEnabled());
	EXPECT_FALSE(engine.isRoomDebugEnabled());

	EXPECT_TRUE(engine.hasFeature(kSupportsReturnToLauncher));
	EXPECT_TRUE(engine.hasFeature(kSupportsSavingDuringRuntime));
	EXPECT_FALSE(engine.hasFeature(kSupportsSubtitleOptions));
	EXPECT_FALSE(engine.requestDebugRoomChange("START", 1));
}

} // End of anonymous namespace
