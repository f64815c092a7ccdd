#include "screen_fixture.h"

#include "common/memstream.h"
#include "common/savefile.h"
#include "engines/metaengine.h"
#include "engines/savecontainer.h"
#include "gui/message.h"

#include "testing/byte_writer.h"
#include "testing/failing_saves.h"
#include "lomvar/cinema.h"
#include "lomvar/save.h"

using namespace Lomvar;
using namespace LomvarFixtures;
using LomvarTests::ScreenFixture;

namespace {

class LomvarSave : public ScreenFixture {
protected:
	// The checks read the saves, the engine and the last frame: the title screens and reveals of
	// every case, kept whole, would take gigabytes.
	void SetUp() override {
		ScreenFixture::SetUp();
		host().system().setKeepAllFrames(false);
	}

	Common::SaveFileManager &saves() { return *host().system().getSavefileManager(); }
	Common::String slotName(int slot) const { return engine->getSaveStateName(slot); }

	Bytes readSlot(int slot) {
		Common::ScopedPtr<Common::InSaveFile> in(saves().openForLoading(slotName(slot)));
		Bytes b;
		if (!in)
			return b;
		b.resize((uint32)in->size());
		in->read(b.data(), b.size());
		return b;
	}
	void writeSlot(int slot, const Bytes &bytes) {
		Common::ScopedPtr<Common::OutSaveFile> out(saves().openForSaving(slotName(slot), false));
		ASSERT_TRUE(out);
		out->write(bytes.data(), bytes.size());
		out->finalize();
		ASSERT_FALSE(out->err());
	}
	static Bytes saveBytes(uint32 magic, uint16 version, uint16 size, uint32 words) {
		return saveFile(magic, version, size, words, 2, 600);
	}
};

} // End of anonymous namespace

// Slot 3 holds "QEXS", version 1 and size 1024 (little-endian), the 1,024 bytes of the state
// with each word little-endian, then (the screen showing nothing the words do not hold) the
// host's extended header with the engine's own description (not the one given) and the
// autosave flag.
TEST_F(LomvarSave, Layout) {
	for (uint32 i = 0; i < 256; i++)
		engine->gameState[i] = 0x01020304u * (i + 1);
	engine->gameState[2] = 0;
	engine->gameState[3] = 1140;
	ASSERT_EQ(Common::kNoError, engine->saveGameState(3, "typed by the player", false).getCode());
	const Bytes b = readSlot(3);
	ASSERT_GT(b.size(), 1032u);
	EXPECT_EQ(Bytes({ 'Q', 'E', 'X', 'S', 1, 0, 0, 4 }), Bytes(b.begin(), b.begin() + 8));
	EXPECT_EQ(Bytes({ 0x04, 0x03, 0x02, 0x01 }), Bytes(b.begin() + 8, b.begin() + 12));
	EXPECT_EQ(Bytes({ 0x00, 0x00, 0x00, 0x00, 0x74, 0x04, 0x00, 0x00 }), Bytes(b.begin() + 16, b.begin() + 24));
	const uint32 last = 0x01020304u * 256;
	EXPECT_EQ(Bytes({ (byte)last, (byte)(last >> 8), (byte)(last >> 16), (byte)(last >> 24) }),
	          Bytes(b.begin() + 1028, b.begin() + 1032));
	EXPECT_EQ(Bytes({ 'T', 'V', 'S', 'G' }), Bytes(b.begin() + 1032, b.begin() + 1036));

	Common::ScopedPtr<Common::InSaveFile> in(saves().openForLoading(slotName(3)));
	ASSERT_TRUE(in);
	ExtendedSavegameHeader header;
	ASSERT_TRUE(MetaEngine::readSavegameHeader(in.get(), &header));
	EXPECT_EQ(Common::String("Prologue: November 10, 7:00 PM"), header.description);
	EXPECT_FALSE(header.isAutosave);
}

// Loading puts the words back and shows the screen they describe: the main scene with its
// choices for control code 1, the map for code 2.
TEST_F(LomvarSave, LoadShowsTheScreenOfTheState) {
	const struct Case {
		uint32 code;
		ScreenMode mode;
		uint32 colour;
	} cases[] = { { 1, kScreenModeMainScene, kMainDayColour }, { 2, kScreenModeMap, kMapColour } };
	for (const Case &c : cases) {
		SCOPED_TRACE(c.code);
		start();
		engine->gameState[0] = c.code;
		engine->gameState[7] = 1;
		engine->gameState[3] = 1200;
		engine->gameState[100] = 0xCAFEF00D;
		ASSERT_EQ(Common::kNoError, engine->saveGameState(5, "", false).getCode());
		engine->resetGameState();
		engine->sceneChoiceActive = true;
		engine->titleActive = true;
		engine->pendingClockTickDelta = 9;
		engine->lastLoggedClockTicks = 1200;
		ASSERT_EQ(Common::kNoError, engine->loadGameState(5).getCode());
		EXPECT_EQ(0xCAFEF00Du, engine->gameState[100]);
		EXPECT_EQ(c.mode, engine->getScreenMode());
		EXPECT_EQ(c.colour, rgb(10, 10));
		EXPECT_FALSE(engine->titleActive);
		EXPECT_EQ(c.code == 1, engine->sceneChoiceActive);
		EXPECT_EQ(1200u, engine->gameState[3]);
		EXPECT_EQ(0, engine->pendingClockTickDelta);
		// The clock was drawn and logged again after the load.
		EXPECT_EQ(1200, engine->lastLoggedClockTicks);
	}
}

// A load ends whatever the screen was doing and shows the moment it was saved at: a save made
// during the opening plays the opening again from its start, over nothing of the screen before,
// and goes on to the scene as its end does; one made on the title shows the title, also when
// it is loaded during the opening.
TEST_F(LomvarSave, LoadShowsTheSavedMomentWhateverTheScreenWasDoing) {
	const Bytes movie = writeAvi();
	ASSERT_TRUE(host().writeGameFile("qex1/movie/mov0006.avi", movie.data(), movie.size()));
	start();
	ASSERT_TRUE(engine->showTitleScreen());
	engine->setTotalPlayTime(5 * 3600 * 1000);  // a game played before the title was shown
	ASSERT_TRUE(engine->startNewGameFromTitle());
	EXPECT_LT(engine->getTotalPlayTime(), 60u * 1000) << "the new game's play time counts from 0";
	ASSERT_TRUE(engine->isActiveMoviePlaying());
	ASSERT_EQ(Common::kNoError, engine->saveGameState(6, "", false).getCode());
	engine->stopActiveMovieAndDispatch();
	ASSERT_EQ(kScreenModeMainScene, engine->getScreenMode());
	ASSERT_EQ(kMainDayColour, rgb(10, 10));
	const bool choices = engine->sceneChoiceActive;
	ASSERT_EQ(Common::kNoError, engine->loadGameState(6).getCode());
	EXPECT_TRUE(engine->isActiveMoviePlaying());
	EXPECT_FALSE(engine->sceneChoiceActive);
	EXPECT_EQ(0u, rgb(10, 10)) << "the scene is gone";
	engine->stopActiveMovieAndDispatch();
	EXPECT_EQ(kScreenModeMainScene, engine->getScreenMode());
	EXPECT_EQ(choices, engine->sceneChoiceActive);
	EXPECT_EQ(kMainDayColour, rgb(10, 10));
	EXPECT_EQ(0u, engine->gameState[1]) << "no movie is asked for";

	start();
	ASSERT_TRUE(engine->showTitleScreen());
	ASSERT_EQ(Common::kNoError, engine->saveGameState(7, "", false).getCode());
	ASSERT_TRUE(engine->startNewGameFromTitle());
	ASSERT_EQ(Common::kNoError, engine->loadGameState(7).getCode());
	EXPECT_FALSE(engine->isActiveMoviePlaying());
	EXPECT_TRUE(engine->titleActive);
	EXPECT_EQ(options.titleColour, rgb(130, 110)) << "the opening's picture is gone";
	EXPECT_EQ(options.titleColour, rgb(10, 10));
}

// A loaded game goes on from the play time it was saved with: saved again, loaded in a session
// that starts from 0 and saved again, many times, it never loses the hours played.
TEST_F(LomvarSave, PlayTimeComesBackWithTheLoadedGame) {
	const Bytes movie = writeAvi();
	ASSERT_TRUE(host().writeGameFile("qex1/movie/mov0006.avi", movie.data(), movie.size()));
	start();
	ASSERT_TRUE(engine->showTitleScreen());
	ASSERT_TRUE(engine->startNewGameFromTitle());
	engine->stopActiveMovieAndDispatch();
	const uint32 played = 5 * 3600 * 1000;
	engine->setTotalPlayTime(played);
	ASSERT_EQ(Common::kNoError, engine->saveGameState(6, "", false).getCode());
	auto savedPlayTime = [&](int slot) {
		Common::ScopedPtr<Common::InSaveFile> in(saves().openForLoading(slotName(slot)));
		ExtendedSavegameHeader header;
		EXPECT_TRUE(MetaEngine::readSavegameHeader(in.get(), &header));
		return header.playTime;
	};
	for (int cycle = 0; cycle < 20; cycle++) {
		engine->setTotalPlayTime(0);  // a session started again, or a new game begun
		ASSERT_EQ(Common::kNoError, engine->loadGameState(6).getCode());
		EXPECT_GE(engine->getTotalPlayTime(), played) << "cycle " << cycle;
		ASSERT_EQ(Common::kNoError, engine->saveGameState(6, "", false).getCode());
		ASSERT_GE(savedPlayTime(6), played) << "cycle " << cycle;
	}
	// A bare state has no header: the play time stays as it was.
	engine->setTotalPlayTime(1000);
	writeSlot(4, saveBytes(kSaveMagic, 1, 1024, 0));
	if (engine->loadGameState(4).getCode() == Common::kNoError) {
		EXPECT_LT(engine->getTotalPlayTime(), played);
	}
}

// A save made while a scene's movie plays comes back as that movie over its scene, from its
// start, whatever control code the script left, and the movie history holds it once.
TEST_F(LomvarSave, SavedDuringASceneMovie) {
	const Bytes movie = writeAvi();
	ASSERT_TRUE(host().writeGameFile("qex1/movie/mov0006.avi", movie.data(), movie.size()));
	ASSERT_TRUE(host().writeGameFile("qex1/movie/mov0007.avi", movie.data(), movie.size()));
	const struct {
		uint32 code, movie;
	} cases[] = { { 1, 6 }, { 0, 7 } };
	for (const auto &c : cases) {
		SCOPED_TRACE(c.code);
		start();
		engine->gameState[0] = 1;
		engine->gameState[7] = 1;
		ASSERT_TRUE(engine->showMainSceneScreen());
		engine->gameState[0] = c.code;
		engine->gameState[1] = c.movie;
		ASSERT_TRUE(engine->processGameStateDispatcher(false));
		ASSERT_TRUE(engine->isActiveMoviePlaying());
		ASSERT_EQ(1u, engine->gameState[34]);
		ASSERT_EQ(Common::kNoError, engine->saveGameState(8, "", false).getCode());
		engine->stopActiveMovie();
		ASSERT_FALSE(engine->isActiveMoviePlaying());
		ASSERT_EQ(Common::kNoError, engine->loadGameState(8).getCode());
		EXPECT_TRUE(engine->isActiveMoviePlaying());
		EXPECT_EQ(kScreenModeMainScene, engine->getScreenMode());
		EXPECT_EQ(kMainDayColour, rgb(10, 10)) << "the scene around the movie";
		EXPECT_EQ(1u, engine->gameState[34]);
		EXPECT_EQ(c.movie, engine->gameState[16]);
		EXPECT_EQ(0u, engine->gameState[1]);
	}
}

// A choice whose sequence asks for a movie leaves the choice buttons on the scene, the chosen one
// pressed, while the movie plays over the scene area, and its clock advance (l_tim.bin: 10
// minutes for set 1's first button) waits for the movie's end. A save made then comes back with
// those buttons under the movie, not taking clicks, and after the movie the clock is the one of
// the game played on; so for the Move choice, with its own pressed look.
TEST_F(LomvarSave, SavedUnderTheMovieOfAChoice) {
	const Bytes movie = writeAvi();
	ASSERT_TRUE(host().writeGameFile("qex1/movie/mov0007.avi", movie.data(), movie.size()));
	const Bytes script = ScriptAssembler(3)
	                         .sequence(1)
	                         .expr({ ref(0), 1, op(kOpAssign), ref(7), 1, op(kOpAssign), ref(8), 2, op(kOpAssign) })
	                         .sequence(2)
	                         .expr({ ref(1), 7, op(kOpAssign), ref(7), 2, op(kOpAssign), ref(8), 3, op(kOpAssign) })
	                         .sequence(3)
	                         .expr({ ref(0), 1, op(kOpAssign), ref(8), 2, op(kOpAssign) })
	                         .bytes();
	const Common::Rect buttons(432, 48, 624, 456);
	for (int button : { 1, 3 }) {
		SCOPED_TRACE(button);
		start();
		engine->setScriptBytes(script);
		engine->gameState[8] = 1;
		ASSERT_TRUE(engine->processGameStateDispatcher(true));
		ASSERT_TRUE(engine->sceneChoiceActive);
		const uint32 clock = engine->gameState[3];
		engine->handleSceneChoiceSelection(button);
		ASSERT_TRUE(engine->isActiveMoviePlaying());
		ASSERT_EQ(2u, engine->gameState[7]) << "the sequence named the next set";
		Graphics::Surface atSave;
		atSave.copyFrom(engine->screen->rawSurface().getSubArea(buttons));
		ASSERT_EQ(Common::kNoError, engine->saveGameState(3, "", false).getCode());
		engine->stopActiveMovieAndDispatch();
		const uint32 playedOn = engine->gameState[3];
		EXPECT_EQ(button == 1 ? clock + 10 : clock, playedOn);

		ASSERT_EQ(Common::kNoError, engine->loadGameState(3).getCode());
		EXPECT_TRUE(engine->isActiveMoviePlaying());
		EXPECT_EQ(kScreenModeMainScene, engine->getScreenMode());
		EXPECT_FALSE(engine->sceneChoiceActive);
		int differ = 0;
		for (int y = 0; y < atSave.h; y++)
			for (int x = 0; x < atSave.w; x++)
				differ += rgbOf(atSave, x, y) != rgb(buttons.left + x, buttons.top + y);
		EXPECT_EQ(0, differ) << "pixels of the buttons";
		EXPECT_NE(kMainDayColour, rgb(440, 60)) << "a button is there";
		atSave.free();
		engine->stopActiveMovieAndDispatch();
		EXPECT_EQ(playedOn, engine->gameState[3]);
		EXPECT_TRUE(engine->sceneChoiceActive);
	}
}

// A sequence that asks for a movie and puts the choices (or the map) up leaves the movie for the
// dispatcher's next call: the screen waits with the movie asked for. A save made then comes back
// to that screen with the movie still asked for and not playing; the next choice plays it first,
// as in the game played on.
TEST_F(LomvarSave, SavedWithAMovieWaitingBehindTheScreen) {
	const Bytes movie = writeAvi();
	ASSERT_TRUE(host().writeGameFile("qex1/movie/mov0007.avi", movie.data(), movie.size()));
	const struct {
		uint16 code;
		ScreenMode mode;
	} cases[] = { { 1, kScreenModeMainScene }, { 2, kScreenModeMap } };
	for (const auto &c : cases) {
		SCOPED_TRACE(c.code);
		start();
		engine->setScriptBytes(ScriptAssembler(2)
		                           .sequence(1)
		                           .expr({ ref(0), c.code, op(kOpAssign), ref(7), 1, op(kOpAssign), ref(1), 7, op(kOpAssign),
		                                   ref(8), 2, op(kOpAssign) })
		                           .sequence(2)
		                           .expr({ ref(0), 1, op(kOpAssign) })
		                           .bytes());
		engine->gameState[8] = 1;
		ASSERT_TRUE(engine->processGameStateDispatcher(true));
		ASSERT_EQ(c.mode, engine->getScreenMode());
		ASSERT_FALSE(engine->isActiveMoviePlaying());
		ASSERT_EQ(7u, engine->gameState[1]);
		ASSERT_EQ(Common::kNoError, engine->saveGameState(4, "", false).getCode());
		engine->resetGameState();
		ASSERT_TRUE(engine->showTitleScreen());

		ASSERT_EQ(Common::kNoError, engine->loadGameState(4).getCode());
		EXPECT_FALSE(engine->isActiveMoviePlaying());
		EXPECT_EQ(c.mode, engine->getScreenMode());
		EXPECT_EQ(c.code == 1, engine->sceneChoiceActive);
		EXPECT_EQ(c.code == 2, engine->mapControlsActive);
		EXPECT_EQ(7u, engine->gameState[1]);
		if (c.code == 1) {
			engine->handleSceneChoiceSelection(1);
			EXPECT_TRUE(engine->isActiveMoviePlaying());
			EXPECT_EQ(0u, engine->gameState[1]);
		}
	}
}

// A save made on a page of a four-page card, with the computer on its third tab, opens the card
// at that page (the last one as the last, whose next press goes back to the first) and keeps
// the tab for when the card is closed; also when it is loaded while a wait runs, and put in
// place when the main loop is back.
TEST_F(LomvarSave, SavedOnAComputerCardPage) {
	for (int page = 0; page < 4; page++) {
		const bool duringAWait = page == 2;
		SCOPED_TRACE(page);
		start();
		engine->gameState[0] = 4;
		engine->gameState[9] = 22;
		engine->computerChoiceGroup = 2;
		ASSERT_TRUE(engine->dispatchComputerDetailControls());
		for (int i = 0; i < page; i++)
			ASSERT_TRUE(engine->handleComputerKey(Common::KeyState(Common::KEYCODE_SPACE)));
		ASSERT_EQ(cardPageColour(22, page), rgb(300, 200));
		ASSERT_EQ(Common::kNoError, engine->saveGameState(2, "", false).getCode());
		engine->computerChoiceGroup = 0;
		ASSERT_TRUE(engine->dispatchComputerDetailControls());

		engine->waitDepth = duringAWait ? 1 : 0;
		ASSERT_EQ(Common::kNoError, engine->loadGameState(2).getCode());
		engine->waitDepth = 0;
		if (duringAWait) {
			ASSERT_TRUE(engine->hasPendingLoad);
			engine->hasPendingLoad = false;
			engine->showLoadedState(engine->pendingLoad, engine->pendingLoadScreen);
		}
		EXPECT_EQ(kScreenModeComputerDetail, engine->getScreenMode());
		EXPECT_EQ(cardPageColour(22, page), rgb(300, 200));
		EXPECT_EQ(page == 3 ? -1 : page, engine->computerDetailPage);
		EXPECT_EQ(2, engine->computerChoiceGroup);
		EXPECT_TRUE(engine->handleComputerKey(Common::KeyState(Common::KEYCODE_SPACE)));
		EXPECT_EQ(cardPageColour(22, (page + 1) % 4), rgb(300, 200));
		// A card opened later starts at its first page.
		ASSERT_TRUE(engine->dispatchComputerDetailControls());
		EXPECT_EQ(cardPageColour(22, 0), rgb(300, 200));
	}
}

// What the screen shows beyond the words is saved only as far as the words let the load show it:
// a save made while a choice is pressed (the press's wait lets the host's menu in) over a movie
// waiting behind the choices, and one made while the movie that closing a card's later page
// asked for plays over the card, its sequence having moved the control code on, load. The first
// comes back to the choices with the movie still waiting, the second plays its movie.
TEST_F(LomvarSave, ScreensTheWordsDoNotShowStillLoad) {
	const Bytes movie = writeAvi();
	ASSERT_TRUE(host().writeGameFile("qex1/movie/mov0007.avi", movie.data(), movie.size()));
	{
		SCOPED_TRACE("a choice pressed over a waiting movie");
		start();
		engine->setScriptBytes(ScriptAssembler(2)
		                           .sequence(1)
		                           .expr({ ref(0), 1, op(kOpAssign), ref(7), 1, op(kOpAssign), ref(1), 7, op(kOpAssign),
		                                   ref(8), 2, op(kOpAssign) })
		                           .sequence(2)
		                           .expr({ ref(0), 1, op(kOpAssign) })
		                           .bytes());
		engine->gameState[8] = 1;
		ASSERT_TRUE(engine->processGameStateDispatcher(true));
		ASSERT_TRUE(engine->sceneChoiceActive);
		// As the press draws it, before its wait.
		engine->drawSceneChoiceButtons(1, true, 2);
		engine->leftChoiceSet = 1;
		engine->leftChoicePressed = 2;
		ASSERT_EQ(Common::kNoError, engine->saveGameState(4, "", false).getCode());
		engine->resetGameState();
		ASSERT_TRUE(engine->showTitleScreen());
		EXPECT_EQ(Common::kNoError, engine->loadGameState(4).getCode());
		EXPECT_FALSE(engine->isActiveMoviePlaying());
		EXPECT_EQ(kScreenModeMainScene, engine->getScreenMode());
		EXPECT_TRUE(engine->sceneChoiceActive);
		EXPECT_EQ(7u, engine->gameState[1]);
	}
	{
		SCOPED_TRACE("a card's later page under the movie its close asked for");
		start();
		engine->setScriptBytes(ScriptAssembler(1)
		                           .sequence(1)
		                           .expr({ ref(0), 0, op(kOpAssign), ref(1), 7, op(kOpAssign) })
		                           .bytes());
		engine->gameState[0] = 4;
		engine->gameState[8] = 1;
		engine->gameState[9] = 22;
		ASSERT_TRUE(engine->dispatchComputerDetailControls());
		ASSERT_TRUE(engine->handleComputerKey(Common::KeyState(Common::KEYCODE_SPACE)));
		ASSERT_TRUE(engine->handleComputerKey(Common::KeyState(Common::KEYCODE_ESCAPE)));
		ASSERT_TRUE(engine->isActiveMoviePlaying());
		ASSERT_EQ(kScreenModeComputerDetail, engine->getScreenMode());
		ASSERT_EQ(0u, engine->gameState[0]);
		ASSERT_EQ(Common::kNoError, engine->saveGameState(4, "", false).getCode());
		engine->stopActiveMovie();
		engine->resetGameState();
		ASSERT_TRUE(engine->showTitleScreen());
		EXPECT_EQ(Common::kNoError, engine->loadGameState(4).getCode());
		EXPECT_TRUE(engine->isActiveMoviePlaying());
		EXPECT_EQ(0u, engine->gameState[0]);
	}
}

// The screen's block after the words: a save without it loads with nothing of the screen, as do
// the host's header (where its trailer says it starts) and the file's end right after the words;
// one with fields past the fourth passes over them. A block cut short, one whose fields the words
// cannot show (a tab past 2, a page past the card's or off the card's screen, a choice set past
// 105, a set without its pressed button or a button without its set, a button past 9, buttons
// without a movie), or anything else between the state and the host's header makes the save
// damaged, and nothing of it is taken.
TEST_F(LomvarSave, ScreenBlockChecks) {
	const struct Case {
		const char *what;
		uint32 code, card, movie;
		Bytes block;
		bool accepted;
		SavedScreen read;
	} cases[] = {
		{ "no block", 1, 1, 7, Bytes(), true, { 0, 0, 0, 0 } },
		{ "the host's header next", 1, 1, 7, Bytes({ 'T', 'V', 'S', 'G', 0, 1, 'T', 'V', 'S', 'X', 0, 0, 4, 8 }), true, { 0, 0, 0, 0 } },
		{ "the host's header after a block", 4, 22, 0,
		  Bytes({ 'Q', 'E', 'X', 'M', 5, 0, 1, 2, 0, 0, 0, 'T', 'V', 'S', 'G', 'T', 'V', 'S', 'X', 0, 0, 4, 19 }), true, { 1, 2, 0, 0 } },
		{ "a damaged magic", 4, 22, 0,
		  Bytes({ 'Q', 'E', 'X', 0, 5, 0, 1, 2, 0, 0, 0, 'T', 'V', 'S', 'G', 'T', 'V', 'S', 'X', 0, 0, 4, 19 }), false, {} },
		{ "the trailer naming another place", 1, 1, 7, Bytes({ 'T', 'V', 'S', 'G', 0, 1, 'T', 'V', 'S', 'X', 0, 0, 4, 9 }), false, {} },
		{ "a byte more", 1, 1, 7, Bytes({ 'Q', 'E', 'X', 'M', 5, 0, 0, 0, 1, 1, 0, 0 }), false, {} },
		{ "an empty block", 1, 1, 7, Bytes({ 'Q', 'E', 'X', 'M', 5, 0, 0, 0, 0, 0, 0 }), true, { 0, 0, 0, 0 } },
		{ "two bytes more", 4, 22, 0, Bytes({ 'Q', 'E', 'X', 'M', 7, 0, 2, 3, 0, 0, 0, 9, 9 }), true, { 2, 3, 0, 0 } },
		{ "buttons of set 105", 1, 1, 7, Bytes({ 'Q', 'E', 'X', 'M', 5, 0, 0, 0, 105, 9, 0 }), true, { 0, 0, 105, 9 } },
		{ "buttons of set 3", 1, 1, 7, Bytes({ 'Q', 'E', 'X', 'M', 5, 0, 0, 0, 3, 2, 0 }), true, { 0, 0, 3, 2 } },
		{ "buttons of set 4", 1, 1, 7, Bytes({ 'Q', 'E', 'X', 'M', 5, 0, 0, 0, 4, 1, 0 }), true, { 0, 0, 4, 1 } },
		{ "tab 3", 1, 1, 7, Bytes({ 'Q', 'E', 'X', 'M', 5, 0, 3, 0, 0, 0, 0 }), false, {} },
		{ "page 4 of a four-page card", 4, 22, 0, Bytes({ 'Q', 'E', 'X', 'M', 5, 0, 0, 4, 0, 0, 0 }), false, {} },
		{ "page 1 of a one-page card", 4, 1, 0, Bytes({ 'Q', 'E', 'X', 'M', 5, 0, 0, 1, 0, 0, 0 }), false, {} },
		{ "page 1 of no card", 4, 0xFFFFFFFF, 0, Bytes({ 'Q', 'E', 'X', 'M', 5, 0, 0, 1, 0, 0, 0 }), false, {} },
		{ "page 1 off the card's screen", 3, 22, 0, Bytes({ 'Q', 'E', 'X', 'M', 5, 0, 0, 1, 0, 0, 0 }), false, {} },
		{ "buttons of set 106", 1, 1, 7, Bytes({ 'Q', 'E', 'X', 'M', 5, 0, 0, 0, 106, 1, 0 }), false, {} },
		{ "a set without its button", 1, 1, 7, Bytes({ 'Q', 'E', 'X', 'M', 5, 0, 0, 0, 1, 0, 0 }), false, {} },
		{ "a button without its set", 1, 1, 7, Bytes({ 'Q', 'E', 'X', 'M', 5, 0, 0, 0, 0, 1, 0 }), false, {} },
		{ "button 10", 1, 1, 7, Bytes({ 'Q', 'E', 'X', 'M', 5, 0, 0, 0, 1, 10, 0 }), false, {} },
		{ "buttons without a movie", 1, 1, 0, Bytes({ 'Q', 'E', 'X', 'M', 5, 0, 0, 0, 1, 1, 0 }), false, {} },
		{ "size 4", 1, 1, 7, Bytes({ 'Q', 'E', 'X', 'M', 4, 0, 0, 0, 0, 0 }), false, {} },
		{ "cut short", 1, 1, 7, Bytes({ 'Q', 'E', 'X', 'M', 5, 0, 0, 0, 0, 0 }), false, {} },
		{ "size only", 1, 1, 7, Bytes({ 'Q', 'E', 'X', 'M', 5 }), false, {} },
		{ "a movie waiting behind the choices", 1, 1, 7, Bytes({ 'Q', 'E', 'X', 'M', 5, 0, 0, 0, 0, 0, 1 }), true, { 0, 0, 0, 0, 1 } },
		{ "a movie and a still waiting behind the map", 2, 1, 7, Bytes({ 'Q', 'E', 'X', 'M', 5, 0, 0, 0, 0, 0, 3 }), true, { 0, 0, 0, 0, 3 } },
		{ "a movie waiting behind the card", 4, 22, 7, Bytes({ 'Q', 'E', 'X', 'M', 5, 0, 0, 0, 0, 0, 1 }), false, {} },
		{ "a waiting movie not asked for", 1, 1, 0, Bytes({ 'Q', 'E', 'X', 'M', 5, 0, 0, 0, 0, 0, 1 }), false, {} },
		{ "a waiting movie under the buttons of a choice", 1, 1, 7, Bytes({ 'Q', 'E', 'X', 'M', 5, 0, 0, 0, 1, 1, 1 }), false, {} },
		{ "waiting bit 2", 1, 1, 7, Bytes({ 'Q', 'E', 'X', 'M', 5, 0, 0, 0, 0, 0, 4 }), false, {} },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Bytes file = saveBytes(kSaveMagic, 1, 1024, 256);
		Testing::writeLE32(file, 8 + 0, c.code);
		Testing::writeLE32(file, 8 + 4, c.movie);
		Testing::writeLE32(file, 8 + 36, c.card);
		// A still asked for, as a still waiting needs.
		Testing::writeLE32(file, 8 + 48, 52);
		file.insert(file.end(), c.block.begin(), c.block.end());
		Common::MemoryReadStream in(file.data(), file.size());
		uint32 state[kSaveStateWords] = {};
		SavedScreen read;
		read.computerTab = 77;
		EXPECT_EQ(c.accepted, readSaveState(in, state, &read));
		EXPECT_EQ(c.accepted ? c.code : 0u, state[0]);
		const SavedScreen expected = c.accepted ? c.read : SavedScreen{ 77, 0, 0, 0 };
		EXPECT_EQ(expected.computerTab, read.computerTab);
		EXPECT_EQ(expected.computerPage, read.computerPage);
		EXPECT_EQ(expected.leftChoiceSet, read.leftChoiceSet);
		EXPECT_EQ(expected.leftChoicePressed, read.leftChoicePressed);
		EXPECT_EQ(expected.waitingRequests, read.waitingRequests);
		writeSlot(5, file);
		// The game loads only buttons of a set its program file has labels for: the fixture's sets
		// 1 to 3, and 103 to 105, whose rows in this edition's table hold the map's place names.
		const uint32 set = c.read.leftChoiceSet;
		EXPECT_EQ(c.accepted && (set <= 3 || set >= 103), engine->isSaveSlotOccupied(5));
	}
}

// So does a save made while a still is on the screen: the still, with its time from the start.
TEST_F(LomvarSave, SavedDuringAStill) {
	const Bytes still = writeSolidBmp(640, 480, 0x5A5A10);
	ASSERT_TRUE(host().writeGameFile("qex1/bmp/still/16m/pstill_1.bmp", still.data(), still.size()));
	start();
	engine->gameState[0] = 1;
	engine->gameState[12] = 52;
	ASSERT_TRUE(engine->processGameStateDispatcher(false));
	ASSERT_EQ(kScreenModeStill, engine->getScreenMode());
	ASSERT_EQ(Common::kNoError, engine->saveGameState(4, "", false).getCode());
	engine->completePendingStillImageScreen();
	ASSERT_NE(kScreenModeStill, engine->getScreenMode());
	ASSERT_EQ(Common::kNoError, engine->loadGameState(4).getCode());
	EXPECT_EQ(kScreenModeStill, engine->getScreenMode());
	EXPECT_EQ(0x5A5A10u, rgb(320, 240));
	EXPECT_EQ(0, engine->stillTicks);
	EXPECT_EQ(0u, engine->gameState[12]);
}

// The forms a load accepts: the save with its header, and a bare file of exactly 1024 bytes.
// Anything else is refused with code 11 and changes neither the state nor the screen.
TEST_F(LomvarSave, AcceptedForms) {
	const struct Case {
		const char *what;
		Bytes file;
		bool accepted;
	} cases[] = {
		{ "with header", saveBytes(kSaveMagic, 1, 1024, 256), true },
		{ "bare 1024 bytes", saveBytes(0, 0, 0, 256), true },
		{ "bare 1025 bytes", [] { Bytes b = saveBytes(0, 0, 0, 256); b.push_back(0); return b; }(), false },
		{ "bare 1020 bytes", saveBytes(0, 0, 0, 255), false },
		{ "version 2", saveBytes(kSaveMagic, 2, 1024, 256), false },
		{ "size 512", saveBytes(kSaveMagic, 1, 512, 128), false },
		{ "size 512, 256 words", saveBytes(kSaveMagic, 1, 512, 256), false },
		{ "cut short", saveBytes(kSaveMagic, 1, 1024, 255), false },
		{ "header only", saveBytes(kSaveMagic, 1, 1024, 0), false },
		{ "empty", Bytes(), false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		start();
		writeSlot(6, c.file);
		engine->gameState[50] = 77;
		engine->screenMode = kScreenModeComputer;
		uint32 day = 99, clock = 99;
		EXPECT_EQ(c.accepted, engine->readSaveSlotHeader(6, day, clock));
		EXPECT_EQ(c.accepted, engine->isSaveSlotOccupied(6));
		EXPECT_EQ(c.accepted ? 2u : 99u, day);
		EXPECT_EQ(c.accepted ? 600u : 99u, clock);
		const Common::Error loaded = engine->loadGameState(6);
		EXPECT_EQ(c.accepted ? Common::kNoError : Common::kReadingFailed, loaded.getCode());
		if (!c.accepted) {
			EXPECT_EQ(loaded.getExtra(), engine->getSaveStateName(6) + " is damaged or not a saved game of this game");
		}
		EXPECT_EQ(c.accepted ? 1050u : 77u, engine->gameState[50]);
		EXPECT_EQ(c.accepted ? kScreenModeMainScene : kScreenModeComputer, engine->getScreenMode());
	}
	EXPECT_FALSE(engine->isSaveSlotOccupied(8));
}

// Words outside what the game can be in make a save damaged: the control code 0 to 6, the disc
// index 0 to 4, the choice set 0 to 105, the movie history up to 15 entries. The title's
// continue with such a save tells the player and keeps the title and the state; the slot does
// not count as taken. The edges load.
TEST_F(LomvarSave, ImpossibleStatesAreRefused) {
	const struct Case {
		const char *what;
		uint32 word, value;
		bool accepted;
	} cases[] = {
		{ "control code 0xFFFFFFFF", 0, 0xFFFFFFFF, false },
		{ "control code 7", 0, 7, false },
		{ "control code 6", 0, 6, true },
		{ "disc index 0x7FFFFFFF", 2, 0x7FFFFFFF, false },
		{ "disc index 5", 2, 5, false },
		{ "disc index 4", 2, 4, true },
		{ "choice set -1", 7, 0xFFFFFFFF, false },
		{ "choice set 106", 7, 106, false },
		{ "choice set 105", 7, 105, true },
		{ "16 movies in the history", 34, 16, false },
		{ "15 movies in the history", 34, 15, true },
		{ "still 51", 12, 51, false },
		{ "still 60", 12, 60, false },
		{ "still 0xFFFFFFFF", 12, 0xFFFFFFFF, false },
		{ "still 52", 12, 52, true },
		{ "still 59", 12, 59, true },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Bytes file = saveBytes(kSaveMagic, 1, 1024, 256);
		Testing::writeLE32(file, 8 + 4 * c.word, c.value);
		Common::MemoryReadStream in(file.data(), file.size());
		uint32 state[kSaveStateWords] = {};
		EXPECT_EQ(c.accepted, readSaveState(in, state));
		EXPECT_EQ(c.accepted ? c.value : 0u, state[c.word]);
		if (c.accepted)
			continue;

		start();
		writeSlot(0, file);
		ASSERT_TRUE(engine->showTitleScreen());
		engine->gameState[50] = 77;
		GUI::MessageDialog::setHeadlessAnswer(0);
		GUI::MessageDialog(Common::U32String("none")).runModal();
		Testing::WarningLog log;
		engine->handleLeftButtonDown(Common::Point(500, 310));
		EXPECT_TRUE(GUI::MessageDialog::lastMessage().encode().contains("could not be loaded"));
		EXPECT_TRUE(engine->titleActive);
		EXPECT_EQ(kScreenModeNone, engine->getScreenMode());
		EXPECT_EQ(77u, engine->gameState[50]);
		EXPECT_EQ(1140u, engine->gameState[3]);
		EXPECT_EQ(options.titleColour, rgb(100, 100));
		EXPECT_FALSE(engine->isSaveSlotOccupied(0));
		GUI::MessageDialog::setHeadlessAnswer(-1);
	}
}

// The card's screen (control code 4) shows the card of word 9, one of the computer's 30 (values 1
// to 30): a save of that screen naming none is damaged. Off the card's screen the word is the
// last choice's value, 255 once the computer is closed.
TEST_F(LomvarSave, TheCardsScreenNeedsACard) {
	const struct Case {
		uint32 code, card;
		bool accepted;
	} cases[] = {
		{ 4, 1, true }, { 4, 22, true }, { 4, 30, true }, { 4, 0, false }, { 4, 31, false }, { 4, 255, false },
		{ 4, 0xFFFFFFFF, false }, { 3, 255, true }, { 1, 0, true },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << "code " << c.code << ", card " << c.card);
		Bytes file = saveBytes(kSaveMagic, 1, 1024, 256);
		Testing::writeLE32(file, 8 + 0, c.code);
		Testing::writeLE32(file, 8 + 36, c.card);
		Common::MemoryReadStream in(file.data(), file.size());
		uint32 state[kSaveStateWords] = {};
		EXPECT_EQ(c.accepted, readSaveState(in, state));
		writeSlot(5, file);
		engine->gameState[50] = 77;
		const Common::Error loaded = engine->loadGameState(5);
		EXPECT_EQ(c.accepted ? Common::kNoError : Common::kReadingFailed, loaded.getCode());
		EXPECT_EQ(c.accepted ? 1050u : 77u, engine->gameState[50]);
	}
}

// What a save names in another file is there: the sequence it runs next is one the script can
// start, an entry of its table (which ends where the first code starts) whose start is a
// statement of the code; the choice set it offers (word 7) is one the program file has labels
// for, or none. An id past the table would read code as its start, an unused entry the table as
// code, and a set without labels offers nothing to choose: the game would stop at its next
// choice or end on the title. A save naming another is refused, from the title's continue and
// the game's menu alike, naming the save; the game stays as it was and the slot does not count
// as taken.
TEST_F(LomvarSave, WhatASaveNamesInTheScriptAndTheProgramFileIsThere) {
	// A table of five entries (10 bytes), three sequences with code, entry 4 unused (0) and
	// entry 5 starting at the file's last byte: 19 bytes, so that ids 1 to 9 have their entry
	// inside the file. Sequence 3 pushes 12: id 8's entry reads as sequence 2's start.
	const Bytes script = ScriptAssembler(5).sequence(1).raw(Bytes({ 0xFF, 0x7F })).sequence(2).raw(Bytes({ 0xFF, 0x7F }))
	                         .sequence(3).raw(Bytes({ 0x0C, 0x00, 0xFF, 0x7F })).sequence(5).raw(Bytes({ 0 })).bytes();
	ASSERT_EQ(19u, script.size());
	ASSERT_TRUE(host().writeGameFile("check.bin", script.data(), script.size()));
	// The fixture's program file labels choice sets 1 to 3 of its table's 105 (and 103 to 105,
	// whose rows in this edition's layout hold the map's place names).
	const uint32 kSequence = 8, kChoiceSet = 7;
	const struct Case {
		const char *what;
		uint32 word, value;
		bool accepted;
	} cases[] = {
		{ "sequence 0", kSequence, 0, false },
		{ "the first sequence", kSequence, 1, true },
		{ "the last sequence with code", kSequence, 3, true },
		{ "an unused entry of the table", kSequence, 4, false },
		{ "an entry starting at the file's last byte", kSequence, 5, false },
		{ "the first id past the table, whose entry is code", kSequence, 6, false },
		{ "an id past the table whose entry reads as a start in the code", kSequence, 8, false },
		{ "the last id whose entry is inside the file", kSequence, 9, false },
		{ "past the file", kSequence, 10, false },
		{ "the largest id", kSequence, 0xFFFFFFFF, false },
		{ "an id whose entry lies past 4 GB", kSequence, 0x80000001, false },
		{ "the first choice set", kChoiceSet, 1, true },
		{ "the last set with labels", kChoiceSet, 3, true },
		{ "the set after it", kChoiceSet, 4, false },
		{ "a set of the table without labels", kChoiceSet, 50, false },
		{ "the last set before the place names", kChoiceSet, 102, false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		start();
		Bytes file = saveBytes(kSaveMagic, 1, 1024, 256);
		// The choices' screen (control code 1) of set 1, sequence 1 to run next, but for the word
		// of the case.
		Testing::writeLE32(file, 8 + 4 * c.word, c.value);
		writeSlot(4, file);
		engine->gameState[50] = 77;
		engine->screenMode = kScreenModeComputer;
		EXPECT_EQ(c.accepted, engine->isSaveSlotOccupied(4));
		const Common::Error loaded = engine->loadGameState(4);
		EXPECT_EQ(c.accepted ? Common::kNoError : Common::kReadingFailed, loaded.getCode());
		if (!c.accepted) {
			EXPECT_EQ(loaded.getExtra(), engine->getSaveStateName(4) + " is damaged or not a saved game of this game");
		}
		EXPECT_EQ(c.accepted ? 1050u : 77u, engine->gameState[50]);
		EXPECT_EQ(c.accepted ? c.value : (c.word == kSequence ? 1u : 0u), engine->gameState[c.word]);
		EXPECT_EQ(c.accepted ? kScreenModeMainScene : kScreenModeComputer, engine->getScreenMode());
		// The set on offer is shown with its choices.
		EXPECT_EQ(c.accepted, engine->sceneChoiceActive);
	}
}

// Slots outside 0..8 are refused: saving with 12, loading with 11.
TEST_F(LomvarSave, SlotRange) {
	for (int slot : { -1, 9, 100 }) {
		SCOPED_TRACE(slot);
		const Common::Error saved = engine->saveGameState(slot, "", false), loaded = engine->loadGameState(slot);
		EXPECT_EQ(Common::kWritingFailed, saved.getCode());
		EXPECT_EQ(Common::kReadingFailed, loaded.getCode());
		// The player learns which slot, and which file when the slot names one.
		const Common::String named = Common::String::format("slot %d is not one of this game's save slots (0 to 8)", slot);
		for (const Common::Error &e : { saved, loaded }) {
			EXPECT_TRUE(e.getExtra().contains(named)) << e.getExtra().c_str();
			if (slot >= 0) {
				EXPECT_TRUE(e.getExtra().hasPrefix(slotName(slot))) << e.getExtra().c_str();
			}
		}
	}
	for (int slot = 0; slot <= 8; slot++)
		EXPECT_EQ(Common::kNoError, engine->saveGameState(slot, "", false).getCode()) << slot;
	EXPECT_TRUE(isValidSaveSlot(0));
	EXPECT_TRUE(isValidSaveSlot(8));
	EXPECT_FALSE(isValidSaveSlot(9));
}

// A save that cannot be made or that fails when the file is finished gives 12 and leaves the
// slot's old save whole. The continue state's failure is told to the player once until a
// continue save succeeds again.
TEST_F(LomvarSave, FailedSavesKeepTheOldOne) {
	engine->gameState[2] = 3;
	ASSERT_EQ(Common::kNoError, engine->saveGameState(4, "", false).getCode());
	const Bytes old = readSlot(4);
	Testing::FailingSaves *failing = new Testing::FailingSaves(host().saveDir());
	host().system().setSaveFileManager(failing);
	engine->gameState[2] = 1;
	typedef Testing::FailingSaves Saves;
	for (Saves::Fault fault : { Saves::kCannotOpen, Saves::kFailsAtFinish }) {
		SCOPED_TRACE(fault);
		failing->fault = fault;
		const Common::Error saved = engine->saveGameState(4, "", false);
		EXPECT_EQ(Common::kWritingFailed, saved.getCode());
		EXPECT_TRUE(saved.getExtra().hasPrefix(engine->getSaveStateName(4))) << saved.getExtra().c_str();
		EXPECT_EQ(old, readSlot(4));
	}

	Testing::WarningLog log("QEX: The continue state");
	GUI::MessageDialog::setHeadlessAnswer(0);
	engine->writeContinueState();
	EXPECT_TRUE(GUI::MessageDialog::lastMessage().encode().contains("could not be saved"));
	EXPECT_TRUE(engine->continueSaveFailureTold);
	engine->writeContinueState();
	EXPECT_EQ(2u, log.messages.size());
	failing->fault = Testing::FailingSaves::kNoFault;
	engine->writeContinueState();
	EXPECT_FALSE(engine->continueSaveFailureTold);
	EXPECT_TRUE(engine->isSaveSlotOccupied(0));
	GUI::MessageDialog::setHeadlessAnswer(-1);
}

// The description: the chapter (day index clipped to 0..4), the date and a 12-hour clock.
TEST(LomvarSaveDescription, ChapterAndTime) {
	const struct Case {
		int32 day, minutes;
		const char *text;
	} cases[] = {
		{ 0, 1140, "Prologue: November 10, 7:00 PM" },
		{ 7, 0, "Chapter 4: November 14, 12:00 AM" },
		{ 1, 720, "Chapter 1: November 11, 12:00 PM" },
		{ 2, 1439, "Chapter 2: November 12, 11:59 PM" },
		{ 3, 1440 + 61, "Chapter 3: November 13, 1:01 AM" },
		{ -3, 659, "Prologue: November 10, 10:59 AM" },
		{ 4, 660, "Chapter 4: November 14, 11:00 AM" },
	};
	for (const Case &c : cases)
		EXPECT_EQ(Common::String(c.text), formatSaveDescription(c.day, c.minutes)) << c.day << " " << c.minutes;
}

// The engine answers the host's save and load features; the host writes no autosaves of its own.
TEST_F(LomvarSave, HostEntries) {
	EXPECT_TRUE(engine->hasFeature(kSupportsReturnToLauncher));
	EXPECT_TRUE(engine->hasFeature(kSupportsLoadingDuringRuntime));
	EXPECT_TRUE(engine->hasFeature(kSupportsSavingDuringRuntime));
	EXPECT_FALSE(engine->hasFeature(kSupportsSubtitleOptions));
	EXPECT_FALSE(engine->hasFeature(kEngineFeature4));
	// Before the title (the logo) there is no game to save, and the host's menu is told why.
	Common::U32String whyNotYet;
	EXPECT_FALSE(engine->canSaveGameStateCurrently(&whyNotYet));
	EXPECT_EQ(Common::String(whyNotYet), "The game can be saved once its title is shown");
	ASSERT_TRUE(engine->showInitialLogoScreen());
	EXPECT_FALSE(engine->canSaveGameStateCurrently());
	EXPECT_TRUE(engine->canLoadGameStateCurrently());
	ASSERT_TRUE(engine->showTitleScreen());
	EXPECT_TRUE(engine->canSaveGameStateCurrently());
	EXPECT_TRUE(engine->canLoadGameStateCurrently());
	EXPECT_FALSE(engine->canSaveAutosaveCurrently());
	// While the movie gallery runs neither is offered, and the host's menu is told why.
	CinemaViewer gallery(*engine);
	engine->activeCinemaViewer = &gallery;
	Common::U32String whyNotSave, whyNotLoad;
	EXPECT_FALSE(engine->canSaveGameStateCurrently(&whyNotSave));
	EXPECT_FALSE(engine->canLoadGameStateCurrently(&whyNotLoad));
	engine->activeCinemaViewer = nullptr;
	EXPECT_EQ(Common::String(whyNotSave), "The game cannot be saved while the movie gallery is open");
	EXPECT_EQ(Common::String(whyNotLoad), "A saved game cannot be loaded while the movie gallery is open");
	// The game's own menu saves while it is open: the host's does not (its save would come
	// back without the menu), and says so.
	engine->enterSystemMenu();
	ASSERT_EQ(kScreenModeSystem, engine->getScreenMode());
	Common::U32String whyNotInMenu;
	EXPECT_FALSE(engine->canSaveGameStateCurrently(&whyNotInMenu));
	EXPECT_EQ(Common::String(whyNotInMenu), "The game is saved from its own menu while it is open");
	EXPECT_TRUE(engine->canLoadGameStateCurrently());
}

// A 1024-byte file with the header is a save cut short, not a bare state, also when it is read
// again after a failed read left its stream in error.
TEST(LomvarSaveFile, HeaderedFileOf1024Bytes) {
	const Bytes file = saveFile(kSaveMagic, 1, 1024, 254, 3, 700);
	ASSERT_EQ(1024u, file.size());
	Common::MemoryReadStream in(file.data(), file.size());
	uint32 state[256] = {};
	EXPECT_FALSE(readSaveState(in, state));
	uint32 day = 0, minutes = 0;
	EXPECT_FALSE(readSaveSlotSummary(in, day, minutes));
	EXPECT_EQ(8, locateSaveState(in));
	EXPECT_FALSE(readSaveState(in, state));
	EXPECT_EQ(0u, state[2]);
}
