#include <gtest/gtest.h>

#include "common/config-manager.h"
#include "common/events.h"
#include "testing/testing.h"

#include "fixtures/game_folder.h"
#include "fixtures/intro_files.h"
#include "frellington/detection.h"
#include "frellington/frellington.h"
#include "frellington/metaengine.h"

using namespace Frellington;
using namespace FrellingtonFixtures;

namespace {

// An archive that stops the game when anything opens it.
void poisonArchive(Testing::TestHost &host, const char *name) {
	const Bytes bad = writeGxl(Common::Array<GxlMember>(), -1, 0x0BAD);
	ASSERT_TRUE(host.writeGameFile(Common::String::format("%s.GXL", name), bad.data(), bad.size()));
}

TEST(FrellingtonIntroEditions, ADemoEditionPlaysItsWholeIntroInEitherVariantAndEnds) {
	const struct {
		FrellingtonEdition edition;
		IntroFixtureEdition files;
		const char *unused; // the publisher's opening archive, unused by the maker's variant
	} cases[] = { { kEditionDemo, kIntroFilesDemoMaker, "zqv" }, { kEditionBrandluxDemo, kIntroFilesDemoPublisher, "zqvspin" } };
	for (const auto &c : cases) {
		Testing::TestHost host;
		ASSERT_TRUE(writeStartupFiles(host));
		ASSERT_TRUE(writeIntroFiles(host, c.files));
		// The other variant's archive would stop the game if the demo opened it; the maker's
		// archive cannot be poisoned, its presence chooses the variant.
		if (c.files == kIntroFilesDemoMaker)
			poisonArchive(host, c.unused);
		FrellingtonMetaEngine meta;
		Common::ScopedPtr<Engine> engine(host.createEngine(meta, frellingtonGameDescription(c.edition)));
		ASSERT_TRUE((bool)engine);
		const uint32 start = host.millis();
		EXPECT_EQ(host.runEngine(engine.get(), 1000000).getCode(), Common::kNoError);
		EXPECT_EQ(host.framesAtQuitRequest(), 0u) << c.edition;
		FrellingtonEngine *fe = static_cast<FrellingtonEngine *>(engine.get());
		EXPECT_FALSE(fe->_isGameStarted);
		EXPECT_FALSE((bool)fe->_intro);
		// The show, the sign, the tour and the closing logo ran: more than six minutes.
		EXPECT_GT(host.millis() - start, 360000u) << c.edition;
		// The closing logo faded out to a black screen.
		EXPECT_EQ(host.lastFrame().pixel(160, 100), 0u);
	}
}

TEST(FrellingtonIntroEditions, EscapeInTheDemosOpeningEndsTheDemoAfterTheTalkShowsSetUp) {
	Testing::TestHost host;
	ASSERT_TRUE(writeStartupFiles(host));
	ASSERT_TRUE(writeIntroFiles(host, kIntroFilesDemoMaker));
	// Neither the sign nor the tour is reached.
	poisonArchive(host, "sign");
	poisonArchive(host, "r00");
	FrellingtonMetaEngine meta;
	Common::ScopedPtr<Engine> engine(host.createEngine(meta, frellingtonGameDescription(kEditionDemo)));
	host.keyAfterFrame(5, Common::KEYCODE_ESCAPE);
	EXPECT_EQ(host.runEngine(engine.get(), 1000000).getCode(), Common::kNoError);
	EXPECT_EQ(host.framesAtQuitRequest(), 0u);
	FrellingtonEngine *fe = static_cast<FrellingtonEngine *>(engine.get());
	EXPECT_TRUE(fe->_escapePressed);
	EXPECT_FALSE(fe->_isGameStarted);
	EXPECT_FALSE((bool)fe->_fontQJ);
}

TEST(FrellingtonIntroEditions, EscapeCutsTheFullIntroAtItsNextTestAndTheGameStarts) {
	Testing::TestHost host;
	ASSERT_TRUE(writeStartupFiles(host));
	ASSERT_TRUE(writeMenuArchive(host));
	ASSERT_TRUE(writeIntroFiles(host, kIntroFilesFull));
	// Escape in the first second of the opening: the title logo's archive is never opened.
	poisonArchive(host, "oan");
	poisonArchive(host, "oa3");
	FrellingtonMetaEngine meta;
	Common::ScopedPtr<Engine> engine(host.createEngine(meta, frellingtonGameDescription()));
	host.keyAfterFrame(2, Common::KEYCODE_ESCAPE);
	host.runEngine(engine.get(), 200);
	FrellingtonEngine *fe = static_cast<FrellingtonEngine *>(engine.get());
	EXPECT_TRUE(fe->_isGameStarted);
	EXPECT_FALSE(fe->_introRunning);
	EXPECT_EQ(fe->_currentRoomNumber, 0);
	EXPECT_EQ(fe->_gameState, kStateMenu);
}

} // End of anonymous namespace
