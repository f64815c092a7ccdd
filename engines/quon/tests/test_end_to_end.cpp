// The demo show of both editions played from its own event script through detection and the
// engine's start-up: the opening, the entrance, the gift booth, the balloon booth, its help
// screen left with a click on "play", its game won with the arrow key, the letter award and the
// booth again. The screens are followed as the barker shows them, the frames at moments of each pinned by checksum, and the sound checked:
// the opening's tune, the game's own sounds queued and mixed while it is played, on the PC the award's fanfare.

#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "audio/mixer.h"
#include "backends/headless/headless-system.h"
#include "common/ptr.h"
#include "testing/testing.h"

#include "fixtures/demo_game.h"
#include "quon/detection.h"
#include "quon/festrel/festrel.h"
#include "quon/metaengine.h"
#include "quon/xplib/xplib.h"

using namespace Quon;
using namespace QuonFixtures;
using Festrel::FestrelEngine;

namespace {

struct ShowWatch {
	FestrelEngine *engine = nullptr;
	struct Screen {
		int16 booth, previous;
		uint32 atMillis;
	};
	Common::Array<Screen> screens;
	// Frames first shown at or after the moments.
	Common::Array<uint32> at;
	Common::Array<uint32> hashes;
	// The most sounds the platform layer held queued while the balloon game ran, and when it ran.
	int16 gameSounds = 0;
	uint32 gameStart = 0, gameEnd = 0;

	static void hook(Backends::HeadlessSystem &system, void *refCon) {
		ShowWatch *w = (ShowWatch *)refCon;
		FestrelEngine &e = *w->engine;
		const uint32 now = system.elapsedMillis();
		if (e._currentBooth && (w->screens.empty() || w->screens.back().booth != e._currentBooth ||
		                        w->screens.back().previous != e._previousShow))
			w->screens.push_back({ e._currentBooth, e._previousShow, now });
		if (e._games[FestrelEngine::kPrax].lib) {
			if (!w->gameStart)
				w->gameStart = now;
			w->gameEnd = now;
			if (e._xp)
				w->gameSounds = MAX(w->gameSounds, e._xp->queuedSounds());
		}
		while (w->hashes.size() < w->at.size() && now >= w->at[w->hashes.size()])
			w->hashes.push_back(Testing::frameHash(system.lastFrame()));
	}
};

// The loudest mixed sample between two moments of game time.
int peakBetween(const Common::Array<int16> &samples, uint32 fromMs, uint32 toMs) {
	const uint32 rate = g_system->getMixer()->getOutputRate();
	int peak = 0;
	for (uint32 i = fromMs * rate / 1000 * 2; i < toMs * rate / 1000 * 2 && i < samples.size(); i++)
		peak = MAX(peak, abs((int)samples[i]));
	return peak;
}

// One edition's show: its writer, the moments its frames are pinned at and their checksums.
struct Edition {
	const char *name;
	bool (*write)(const Common::String &gameDir, Common::String &eventScript);
	Common::Platform platform;
	Common::Array<uint32> at, hashes;
};

// Detects the game written into the host's game folder (of that platform), makes its engine of
// meta and plays it, watched, until its script quits.
void playShow(Testing::TestHost &host, Common::Platform platform, const QuonMetaEngine &meta, ShowWatch &watch,
              Common::ScopedPtr<Engine> &engine, Common::ErrorCode ending = Common::kNoError) {
	const DetectedGames found = QuonMetaEngineDetection().detectGames(host.gameDir());
	ASSERT_EQ(1u, found.size());
	EXPECT_EQ(platform, found[0].desc->platform);
	engine.reset(host.createEngine(meta, found[0].desc));
	ASSERT_TRUE(engine);
	watch.engine = static_cast<FestrelEngine *>(engine.get());
	host.system().setFrameHook(&ShowWatch::hook, &watch);
	EXPECT_EQ(ending, host.runEngine(engine.get(), 0).getCode());
	host.system().setFrameHook(nullptr, nullptr);
}

// Writes an edition's show into the host's game folder and loads its events; the frames are not
// kept.
void writeShow(Testing::TestHost &host, bool cdi) {
	host.system().setKeepAllFrames(false);
	Common::String events;
	ASSERT_TRUE(cdi ? writeFairDemoCDi(host.gameDir(), events) : writeFairDemo(host.gameDir(), events));
	ASSERT_TRUE(host.loadEventScript(events));
}

TEST(QuonEndToEnd, BothEditionsFromTheEntranceToTheLetter) {
	TAVRINO_REQUIRE_HOST_MODULE("freetype"); // the texts are drawn from an outline face
	const Edition editions[] = {
		// The opening, the entrance, the gift booth, the balloon booth, the game's help screen,
		// the game, the letter award, the balloon booth again.
		{ "PC", &writeFairDemo, Common::kPlatformWindows, { 3000, 6500, 8000, 9500, 13500, 16000, 20000, 26000 },
		  { 0x46B0EF45, 0x09CBE91A, 0xDAD7C51F, 0xACBDD72A, 0x9BE7D347, 0x13F1B121, 0xC1CCA676, 0xFB6DE31D } },
		// The entrance, the gift booth, the balloon booth, the game's help screen, the game, the
		// balloon booth again.
		{ "CD-i", &writeFairDemoCDi, Common::kPlatformCDi, { 3000, 8000, 9500, 13500, 16000, 20000 },
		  { 0x08D95BE5, 0x4BAB0BD2, 0x59B05535, 0xAB14A379, 0x5B75116D, 0x3A85DAE5 } },
	};
	for (const Edition &ed : editions) {
		SCOPED_TRACE(ed.name);
		Testing::TestHost host;
		host.system().setKeepAllFrames(false);
		host.system().setKeepSamples(true);
		Common::String events;
		ASSERT_TRUE(ed.write(host.gameDir(), events));
		ASSERT_TRUE(host.loadEventScript(events));
		QuonMetaEngine meta;
		ShowWatch watch;
		watch.at = ed.at;
		Common::ScopedPtr<Engine> engine;
		ASSERT_NO_FATAL_FAILURE(playShow(host, ed.platform, meta, watch, engine));
		EXPECT_GE(host.millis(), kDemoShowQuitMillis);

		// Entrance, gift booth (from the entrance), balloon booth (from the gift booth), and the
		// balloon booth again after the letter.
		const int16 screens[][2] = { { 9, 0 }, { 3, 9 }, { 4, 3 }, { 4, FestrelEngine::kWinALetter } };
		ASSERT_EQ(watch.screens.size(), ARRAYSIZE(screens));
		for (uint i = 0; i < ARRAYSIZE(screens); i++) {
			EXPECT_EQ(watch.screens[i].booth, screens[i][0]) << i;
			EXPECT_EQ(watch.screens[i].previous, screens[i][1]) << i;
		}
		// The game was won before the script let go of the key, and the award played before
		// the booth came back.
		ASSERT_GT(watch.gameStart, watch.screens[2].atMillis);
		EXPECT_LT(watch.gameEnd, kDemoWalkEndMillis);
		EXPECT_GE(watch.screens[3].atMillis, watch.gameEnd + (ed.platform == Common::kPlatformCDi ? 0 : kLetterFrames * 100));
		EXPECT_EQ(watch.engine->_lettersWon, 1);

		ASSERT_EQ(watch.hashes.size(), ed.at.size());
		for (uint i = 0; i < ed.at.size(); i++)
			EXPECT_EQ(watch.hashes[i], ed.hashes[i]) << "the frame at " << ed.at[i] << " ms";

		const Common::Array<int16> &mixed = host.system().samples();
		// The booths are quiet; the game's sounds were mixed while it ran.
		EXPECT_LT(peakBetween(mixed, 8000, 9500), 100);
		EXPECT_GT(peakBetween(mixed, watch.gameStart, watch.gameEnd), 2000);
		// The opening's tune (on the CD-i the title's, from its disc stream) was mixed.
		EXPECT_GT(peakBetween(mixed, 500, 4500), 2000);
		if (ed.platform == Common::kPlatformCDi)
			continue;
		// On the PC the platform layer queued the game's sounds; the award's fanfare was mixed
		// too.
		EXPECT_GT(watch.gameSounds, 0);
		EXPECT_GT(peakBetween(mixed, watch.gameEnd + 200, watch.gameEnd + 1200), 2000);
		bool awardSound = false;
		for (const Testing::PlayedSound &p : host.playedSounds())
			awardSound |= p.atMillis >= watch.gameEnd && p.atMillis < watch.screens[3].atMillis;
		EXPECT_TRUE(awardSound);
	}
}

// A booth library damaged in the title's neighbourhood (4,096 bytes from offset 98,178 of the
// demo's set to 0x80): the title picture still waits on the screen when its group is freed,
// and the codes of the entrance's picture that follows no longer fill it. The show goes from
// the title to the entrance without reading the freed title (the sanitizer build reports such
// a read), and, without the entrance, ends with an error that names the library.
TEST(QuonEndToEnd, DamagedBoothLibraryReachesTheEntrance) {
	TAVRINO_REQUIRE_HOST_MODULE("freetype"); // the texts are drawn from an outline face
	Testing::TestHost host;
	ASSERT_NO_FATAL_FAILURE(writeShow(host, false));

	const Common::String path = host.gameDir() + "/booths.qnb";
	FILE *f = fopen(path.c_str(), "r+b");
	ASSERT_TRUE(f);
	const long kFrom = 98178, kCount = 4096;
	ASSERT_EQ(0, fseek(f, 0, SEEK_END));
	ASSERT_GE(ftell(f), kFrom + kCount);
	const std::vector<unsigned char> damage(kCount, 0x80);
	ASSERT_EQ(0, fseek(f, kFrom, SEEK_SET));
	ASSERT_EQ((size_t)kCount, fwrite(damage.data(), 1, damage.size(), f));
	fclose(f);

	QuonMetaEngine meta;
	ShowWatch watch;
	Common::ScopedPtr<Engine> engine;
	Testing::WarningLog warnings;
	Common::forgetFileWarnings();
	ASSERT_NO_FATAL_FAILURE(playShow(host, Common::kPlatformWindows, meta, watch, engine, Common::kReadingFailed));
	ASSERT_FALSE(watch.screens.empty());
	EXPECT_EQ(FestrelEngine::kMainEntrance, watch.screens[0].booth);
	ASSERT_EQ(warnings.messages.size(), 2u);
	EXPECT_TRUE(warnings.messages[0].hasPrefix("booths.qnb: ")) << warnings.messages[0].c_str();
	EXPECT_TRUE(warnings.messages[1].contains("The main entrance of booths.qnb cannot be shown"));
}

// Sets the size of member k of group g in the library file to 1 byte; a CD-i library is in
// raw sectors of 2,352 bytes, 2,324 of them data behind a 24-byte header.
bool cutMemberToOneByte(const Common::String &path, bool cdi, uint g, uint k) {
	FILE *f = fopen(path.c_str(), "r+b");
	if (!f)
		return false;
	auto at = [cdi](uint32 logical) { return cdi ? logical / 2324 * 2352 + 24 + logical % 2324 : logical; };
	auto readBE32 = [&](uint32 logical, uint32 &v) {
		v = 0;
		for (uint32 i = 0; i < 4; i++) {
			if (fseek(f, (long)at(logical + i), SEEK_SET) != 0)
				return false;
			const int c = fgetc(f);
			if (c < 0)
				return false;
			v = v << 8 | (uint32)c;
		}
		return true;
	};
	uint32 directory = 0;
	bool ok = readBE32(16 + 16 * g + 8, directory);
	for (uint32 i = 0; ok && i < 4; i++)
		ok = fseek(f, (long)at(directory + 16 * k + 4 + i), SEEK_SET) == 0 && fputc(i == 3 ? 1 : 0, f) >= 0;
	fclose(f);
	return ok;
}

// Two shows in turn in one process (the host's launcher, say), each with its booth game's library
// cut to half: the second is told of the library as the first was.
TEST(QuonEndToEnd, AShowStartedAfterAnotherTellsItsDamagedLibraryAgain) {
	TAVRINO_REQUIRE_HOST_MODULE("freetype"); // the texts are drawn from an outline face
	for (int show = 0; show < 2; show++) {
		SCOPED_TRACE(show);
		Testing::TestHost host;
		ASSERT_NO_FATAL_FAILURE(writeShow(host, false));
		const Common::String library = host.gameDir() + "/prax.qnb";
		struct stat st;
		ASSERT_EQ(0, stat(library.c_str(), &st));
		ASSERT_EQ(0, truncate(library.c_str(), st.st_size / 2));
		QuonMetaEngine meta;
		ShowWatch watch;
		Common::ScopedPtr<Engine> engine;
		Testing::WarningLog warnings;
		ASSERT_NO_FATAL_FAILURE(playShow(host, Common::kPlatformWindows, meta, watch, engine));
		bool told = false;
		for (const Common::String &m : warnings.messages)
			told = told || m.hasPrefix("prax.qnb: ");
		EXPECT_TRUE(told);
	}
}

// Members the game reads as a reference, a picture, a view port, a colour map, a help object, a
// balloon path, an animation or a sound map, cut to 1 byte: the show reads nothing past them
// (the sanitizer build reports such a read) and ends, by its script or with an error.
TEST(QuonEndToEnd, MembersCutToOneByteAreReadNoFurther) {
	TAVRINO_REQUIRE_HOST_MODULE("freetype"); // the texts are drawn from an outline face
	const struct {
		bool cdi;
		const char *library;
		uint group, member;
	} cases[] = {
		{ false, "prax.qnb", 0, 1 },  { false, "prax.qnb", 0, 7 },  { false, "prax.qnb", 0, 9 },
		{ false, "prax.qnb", 0, 10 }, { false, "prax.qnb", 0, 40 }, { false, "prax.qnb", 1, 2 },
		{ false, "prax.qnb", 2, 0 },  { true, "zq10.qnb", 0, 0 },   { true, "zq10.qnb", 0, 1 },
		{ true, "zq10.qnb", 0, 3 },   { true, "zq10.qnb", 0, 6 },   { true, "zq10.qnb", 0, 7 },
		{ true, "zq10.qnb", 0, 8 },   { true, "zq20.qnb", 0, 4 },   { true, "zq20.qnb", 0, 8 },
		{ true, "zq20.qnb", 0, 9 },   { true, "zq20.qnb", 0, 39 },  { true, "zq20.qnb", 0, 57 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(Common::String::format("%s group %u member %u", c.library, c.group, c.member).c_str());
		Testing::TestHost host;
		ASSERT_NO_FATAL_FAILURE(writeShow(host, c.cdi));
		ASSERT_TRUE(cutMemberToOneByte(host.gameDir() + "/" + c.library, c.cdi, c.group, c.member));
		const DetectedGames found = QuonMetaEngineDetection().detectGames(host.gameDir());
		ASSERT_EQ(1u, found.size());
		QuonMetaEngine meta;
		Common::ScopedPtr<Engine> engine(host.createEngine(meta, found[0].desc));
		ASSERT_TRUE(engine);
		Testing::WarningLog warnings;
		const Common::Error result = host.runEngine(engine.get(), 0);
		if (result.getCode() != Common::kNoError) {
			EXPECT_TRUE(result.getDesc().contains(c.library)) << result.getDesc().c_str();
		}
	}
}

} // End of anonymous namespace
