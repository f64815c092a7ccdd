#include <gtest/gtest.h>

#include "audio/mixer.h"
#include "common/config-manager.h"
#include "testing/testing.h"

#include "fixtures/kro_writer.h"
#include "fixtures/path_graphs.h"
#include "fixtures/resource_writers.h"
#include "fixtures/script_assembler.h"
#include "fixtures/sound_writers.h"
#include "tormvale/detection.h"
#include "tormvale/metaengine.h"
#include "tormvale/resources.h"
#include "tormvale/screen.h"
#include "tormvale/script_opcodes.h"
#include "tormvale/tormvale.h"

using namespace Tormvale;
using namespace TormvaleFixtures;

namespace {

// A face for the lip-sync: element i draws cel i (2 x 2 of colour 200 + i); frame list i shows
// element i.
Bytes faceAnimation() {
	AnimationBuilder b;
	for (int i = 0; i < 6; i++) {
		b.element(0, { { 1, (byte)i, 0, { { 0, 0 } } } });
		const Bytes row = celRow({ { 0, Bytes(2, (byte)(200 + i)) } }, 0);
		b.cel(2, 2, { row, row });
	}
	for (uint16 i = 0; i < 6; i++)
		b.frameList({ { i, 10, 0, 0 } });
	return b.build();
}

// The texts "X_TZONE" slot 1; speech 2 of "E_SPEECH" a spoken line whose one drawn channel shows
// frame list 3 for two units, then 5 for one, ten ticks a unit; speech 1 the same with frame list
// 40, which the mouth animation (SA02 slot 1, six frame lists) lacks, in place of 3.
class TormvaleScreenTexts : public Testing::HostFixture {
protected:
	void SetUp() override {
		Testing::HostFixture::SetUp();
		host().system().setClockStart(clockStart());
		Common::StringArray tall;
		for (int i = 0; i < 60; i++)
			tall.push_back("line");
		const Bytes texts = TextBuilder()
		                        .item("ONE", { { "Hi" } })
		                        .item("TWO", { { "First", "page" }, { "Second" } })
		                        .item("WIDE", { { Common::String(300u, 'W') } })
		                        .item("TALL", { tall })
		                        .item("SAY", { { "Spoken" }, { "Again" } }, true, 2)
		                        .item("DOORACT", { { "It will not open." } })
		                        .item("MUMBLE", { { "Mm" } }, true, 1)
		                        .soundPak("E_SPEECH")
		                        .build();
		ASSERT_TRUE(writeTormvaleGame(
		    host().gameDir(), 'E',
		    { { "E_TZONE", 1, texts },
		      { "E_SPEECH", 2, lipSyncBytes(wavBytes(2205), 10, 7, { { 4, 1, 0, 0, { { 3, 2 }, { 5, 1 } } } }) },
		      { "E_SPEECH", 3, wavBytes(2205) },
		      { "E_SPEECH", 1, lipSyncBytes(wavBytes(2205), 10, 7, { { 4, 1, 0, 0, { { 40, 2 }, { 5, 1 } } } }) },
		      { "SA02", 0, walkingActorAnimation(5, 2) },
		      { "SA02", 1, faceAnimation() } }));
		engine.reset(static_cast<TormvaleEngine *>(
		    host().createEngine(meta, tormvaleGameDescription(kEditionEnglish))));
		engine->startUp();
		engine->_cameraX = engine->_cameraY = 0;
	}
	virtual uint32 clockStart() const { return 0; }
	void TearDown() override {
		engine.reset();
		Testing::HostFixture::TearDown();
	}
	int16 texts() {
		Common::String pak = "X_TZONE";
		return engine->loadTextResource(pak, 1);
	}
	int16 loose(int16 x, int16 y, const char *id) { return engine->addLooseScreenText(x, y, texts(), id); }
	// Pixels of the screen in colour (any colour but 0 for 0).
	uint pixelsOf(byte color) {
		uint n = 0;
		const Graphics::Surface *s = engine->_screen->getScreen();
		for (int y = 0; y < s->h; y++)
			for (int x = 0; x < s->w; x++)
				n += color ? *(const byte *)s->getBasePtr(x, y) == color : *(const byte *)s->getBasePtr(x, y) != 0;
		return n;
	}

	// Runs one instruction in script 3 of the scene program; where it stopped, in bytes.
	int16 run(const Asm &code, Script &s, uint32 *used = nullptr) {
		bytes = code.bytes();
		s.codeStart = s.ip = bytes.data();
		s.codeEnd = bytes.data() + bytes.size();
		engine->_currScriptIndex = 3;
		const int16 v = engine->_scriptOpcodes->evaluate(&s);
		if (used)
			*used = s.ip - s.codeStart;
		return v;
	}

	TormvaleMetaEngine meta;
	Common::ScopedPtr<TormvaleEngine> engine;
	Bytes bytes;
};

} // End of anonymous namespace

// A text naming an empty font slot is drawn at every frame it shows: the slot is told once, not
// a line a frame, and again after a font is added.
TEST_F(TormvaleScreenTexts, AnEmptyFontSlotIsToldOnceUntilAFontIsAdded) {
	TormvaleEngine &e = *engine;
	e.setActiveFont(e._mainFont);
	ASSERT_EQ(e._activeFont, e._mainFont);
	const int16 empty = e._fonts.getFreeSlot();
	Testing::WarningLog warnings;
	for (int frame = 0; frame < 300; frame++) {
		e.setActiveFont(empty);
		e.setActiveFont(-1);
	}
	ASSERT_EQ(warnings.messages.size(), 2u);
	EXPECT_EQ(warnings.messages[0], Common::String::format("TormvaleEngine::setActiveFont() Font slot %d holds no font", empty));
	EXPECT_EQ(warnings.messages[1], "TormvaleEngine::setActiveFont() Font slot -1 holds no font");
	EXPECT_EQ(e._activeFont, e._mainFont);
	e._emptyFontsTold = 0xFF;
	e.addFont("S_FONT", 0, 1, 2);
	e.unloadFont(empty);
	e.setActiveFont(empty);
	EXPECT_EQ(warnings.messages.size(), 3u);
}

TEST_F(TormvaleScreenTexts, PagesAreLaidOutInsideTheView) {
	TormvaleEngine &e = *engine;
	e.setActiveFont(e._mainFont);
	const int16 fh = e.getActiveFontHeight();
	const int16 unk2 = e.getActiveFontUnk2();
	ASSERT_GT(e.getTextWidth(Common::String(300u, 'W')), 619);
	const int16 hiWidth = e.getTextWidth("Hi");
	const int16 lineWidth = e.getTextWidth("line");
	const int16 oneHeight = fh + unk2;
	struct Case {
		int16 x, y;
		const char *id;
		int16 drawX, drawY, width;
	};
	const Case cases[] = {
		{ 0, 0, "ONE", 20, (int16)(fh + 82), hiWidth },                             // both top clamps
		{ 639, 479, "ONE", (int16)(619 - hiWidth), (int16)(398 - oneHeight), hiWidth }, // right and bottom
		{ 300, 200, "ONE", (int16)(300 - hiWidth / 2), (int16)(200 - oneHeight / 2), hiWidth },
		// The edges themselves: a page ending on row 398 moves up, one starting on fontHeight + 81 down.
		{ 300, (int16)(399 - oneHeight + oneHeight / 2), "ONE", (int16)(300 - hiWidth / 2), (int16)(398 - oneHeight),
		  hiWidth },
		{ 300, (int16)(398 - oneHeight + oneHeight / 2), "ONE", (int16)(300 - hiWidth / 2), (int16)(398 - oneHeight),
		  hiWidth },
		{ 300, (int16)(fh + 81 + oneHeight / 2), "ONE", (int16)(300 - hiWidth / 2), (int16)(fh + 82), hiWidth },
		{ 300, (int16)(fh + 83 + oneHeight / 2), "ONE", (int16)(300 - hiWidth / 2), (int16)(fh + 83), hiWidth },
		{ 300, 200, "WIDE", 20, (int16)(200 - oneHeight / 2), 619 }, // 619 wide, from x -9 to the left margin
		{ 300, 200, "TALL", (int16)(300 - lineWidth / 2), (int16)(398 - (60 * fh + unk2)), lineWidth }, // the bottom clamp wins
	};
	for (const Case &c : cases) {
		const int16 i = loose(c.x, c.y, c.id);
		ASSERT_EQ(0, i);
		const ScreenText &t = e._screenTexts[i];
		EXPECT_EQ(c.width, t.width) << c.id;
		EXPECT_EQ(c.drawX, t.drawX) << c.id << " " << c.x << "," << c.y;
		EXPECT_EQ(c.drawY, t.drawY) << c.id << " " << c.x << "," << c.y;
		EXPECT_TRUE(e.isScreenTextShowing());
		e.unloadScreenText(i);
		EXPECT_FALSE(e.isScreenTextUsed(i));
	}
	// A centred text sits in the middle of the view.
	const int16 c = e.addCenteredScreenText(texts(), "ONE");
	EXPECT_EQ((640 - hiWidth) / 2 - 6, e._screenTexts[c].drawX);
	EXPECT_EQ((316 - oneHeight) / 2 + 72, e._screenTexts[c].drawY);
	// Loose texts take text display 2 (outline, ink).
	e.unloadScreenTexts();
	e.setTextDisplayColor(2, 11, 12);
	const int16 l = loose(300, 200, "ONE");
	EXPECT_EQ(11, e._screenTexts[l].color1);
	EXPECT_EQ(12, e._screenTexts[l].color2);
}

TEST_F(TormvaleScreenTexts, AClickAdvancesEveryTextAndTheLastPageEndsIt) {
	TormvaleEngine &e = *engine;
	const int16 b = loose(300, 300, "ONE");
	const int16 a = loose(300, 200, "TWO");
	ASSERT_EQ(0, b);
	ASSERT_EQ(1, a);
	EXPECT_EQ(2, e._screenTexts[a].lineCount);
	// Without speech a text stays however long it shows.
	for (int i = 0; i < 5; i++) {
		host().advanceTime(1000);
		e.updateScreenTexts();
	}
	EXPECT_FALSE(e._screenTextAutoAdvance);
	EXPECT_TRUE(e.isScreenTextUsed(a));
	e.advanceScreenTexts();
	EXPECT_TRUE(e.isScreenTextUsed(a));
	EXPECT_EQ(1, e._screenTexts[a].chunkIndex);
	EXPECT_EQ(1, e._screenTexts[a].lineCount);
	EXPECT_FALSE(e.isScreenTextUsed(b));
	EXPECT_FALSE(e.isScreenTextShowing()); // any unload ends the showing state
	e.advanceScreenTexts();
	EXPECT_FALSE(e.isScreenTextUsed(a));
	// The table is free again.
	EXPECT_EQ(0, loose(1, 1, "ONE"));
	EXPECT_EQ(1, loose(1, 1, "ONE"));
}

TEST_F(TormvaleScreenTexts, TextsOfTheOtherInventoryModeAreNotDrawn) {
	TormvaleEngine &e = *engine;
	e.setTextDisplayColor(2, 77, 77);
	e.setTextDisplayColor(4, 78, 78);
	e._screen->clear();
	loose(300, 200, "ONE");
	e._inventoryTextMode = 1;
	e.updateScreenTexts();
	EXPECT_EQ(0u, pixelsOf(0));
	e._inventoryTextMode = 0;
	e.updateScreenTexts();
	EXPECT_GT(pixelsOf(0), 0u);
	// Added in the look-at mode: pair 4, shown only in that mode.
	e.unloadScreenTexts();
	e._screen->clear();
	e._inventoryTextMode = 1;
	const int16 look = loose(300, 200, "ONE");
	EXPECT_EQ(78, e._screenTexts[look].color2);
	e._inventoryTextMode = 0;
	e.updateScreenTexts();
	EXPECT_EQ(0u, pixelsOf(0));
	e._inventoryTextMode = 1;
	e.updateScreenTexts();
	EXPECT_GT(pixelsOf(0), 0u);
}

TEST_F(TormvaleScreenTexts, SpeechPlaysPerPageWithLipSyncFrames) {
	TormvaleEngine &e = *engine;
	e._dialogAutoEnd = true;
	e._screen->clear();
	e.startLipSync("SA02", 1, 4, -1, 100, 150);
	const int16 i = loose(300, 200, "SAY");
	ScreenText &t = e._screenTexts[i];
	EXPECT_TRUE(e._screenTextHasTalkie);
	EXPECT_EQ(2, t.talkieIndex);
	const uint played = host().playedSounds().size();
	e.updateScreenTexts();
	// Speech 2 started, the next page plays 3.
	EXPECT_EQ(3, t.talkieIndex);
	ASSERT_EQ(played + 1, host().playedSounds().size());
	EXPECT_EQ((int)Audio::Mixer::kSpeechSoundType, host().playedSounds().back().type);
	EXPECT_EQ(255, host().playedSounds().back().channelVolume);
	EXPECT_TRUE(e.isTalkieSpeechPlaying());
	// Frame 3 for 20 ticks, then 5.
	struct Step {
		uint32 ms;
		byte color;
	};
	const Step steps[] = { { 0, 203 }, { 100, 203 }, { 90, 203 }, { 10, 205 }, { 500, 205 } };
	for (const Step &s : steps) {
		host().advanceTime(s.ms);
		if (s.ms)
			e.updateScreenTexts();
		EXPECT_EQ(s.color, *(const byte *)e._screen->getScreen()->getBasePtr(100, 150)) << s.ms;
	}
	// A second update starts nothing new.
	EXPECT_EQ(played + 1, host().playedSounds().size());
	EXPECT_EQ(3, t.talkieIndex);

	// Ended by time and mixer, the page goes on by itself.
	host().advanceTime(1000);
	EXPECT_GE(e.getTicks(), t.talkieEndTicks);
	host().mixer()->stopHandle(e._talkieSoundHandle);
	e.updateScreenTexts();
	EXPECT_TRUE(e._screenTextAutoAdvance);
	e.advanceScreenTexts();
	EXPECT_FALSE(e._screenTextAutoAdvance);
	EXPECT_EQ(1, t.chunkIndex);
	EXPECT_FALSE(e._talkieSpeechActive);
	EXPECT_EQ(-1, e._talkieSoundSlot);
	e.updateScreenTexts(); // the second page plays speech 3
	EXPECT_EQ(4, t.talkieIndex);
	EXPECT_EQ(played + 2, host().playedSounds().size());
	// The end of the text stops speech and lip-sync.
	e.advanceScreenTexts();
	EXPECT_FALSE(e.isScreenTextUsed(i));
	EXPECT_FALSE(e.isTalkieSpeechPlaying());
	EXPECT_EQ(-1, e._lipSyncScriptIndex);
	EXPECT_EQ(-1, e._lipSyncAnimationSlot);
}

// The machine suspended for minutes in the middle of a spoken line: on waking the mouth moves
// on to its next frame (the line's time has run out), as it does after a second, rather than
// counting the minutes in 16 bits as a time gone back and holding the frame for minutes more.
TEST_F(TormvaleScreenTexts, TheMouthMovesOnAfterTheMachineWasSuspended) {
	for (const uint32 stallMs : { 1000u, 400000u, 600000u, 3600000u }) {
		SCOPED_TRACE(stallMs);
		TormvaleEngine &e = *engine;
		e._dialogAutoEnd = true;
		e._screen->clear();
		e.startLipSync("SA02", 1, 4, -1, 100, 150);
		loose(300, 200, "SAY");
		e.updateScreenTexts();
		host().advanceTime(100);
		e.updateScreenTexts();
		EXPECT_EQ(203, *(const byte *)e._screen->getScreen()->getBasePtr(100, 150));
		host().system().stall(stallMs);
		e.updateScreenTexts();
		EXPECT_EQ(205, *(const byte *)e._screen->getScreen()->getBasePtr(100, 150));
		host().advanceTime(10);
		e.updateScreenTexts();
		EXPECT_EQ(205, *(const byte *)e._screen->getScreen()->getBasePtr(100, 150));
		host().mixer()->stopHandle(e._talkieSoundHandle);
		e.unloadScreenTexts();
		e.stopLipSync();
	}
}

// A recording naming a mouth its animation lacks is told once, naming the animation; the mouth
// shows nothing there, then its next frame, and the line plays on.
TEST_F(TormvaleScreenTexts, AMouthTheAnimationLacksIsToldAndLeftOut) {
	TormvaleEngine &e = *engine;
	Testing::WarningLog log;
	e._dialogAutoEnd = true;
	e._screen->clear();
	e.startLipSync("SA02", 1, 4, -1, 100, 150);
	const int16 i = loose(300, 200, "MUMBLE");
	e.updateScreenTexts();
	EXPECT_TRUE(e.isTalkieSpeechPlaying());
	// The rest frame, list 0, under the missing one for 20 ticks; then list 5.
	const struct {
		uint32 ms;
		byte color;
	} steps[] = { { 100, 200 }, { 100, 205 } };
	for (const auto &s : steps) {
		host().advanceTime(s.ms);
		e.updateScreenTexts();
		EXPECT_EQ(s.color, *(const byte *)e._screen->getScreen()->getBasePtr(100, 150)) << s.ms;
	}
	EXPECT_TRUE(e.isScreenTextUsed(i));
	uint told = 0;
	for (const Common::String &m : log.messages)
		told += m.contains("No frame list 40") ? 1 : 0;
	EXPECT_EQ(1u, told);
	ASSERT_FALSE(log.messages.empty());
	EXPECT_TRUE(log.messages[0].contains("SA02")) << log.messages[0].c_str();
}

// The same recording spoken first without lip sync, then with it: the second time it is read
// with its mouth animation, whose frames show.
TEST_F(TormvaleScreenTexts, ALineSpokenWithoutLipSyncIsSpokenWithItLater) {
	TormvaleEngine &e = *engine;
	e._screen->clear();
	int16 i = loose(300, 200, "SAY");
	e.updateScreenTexts();
	ASSERT_NE(-1, e._talkieSoundSlot);
	e.unloadScreenText(i);
	e.startLipSync("SA02", 1, 4, -1, 100, 150);
	i = loose(300, 200, "SAY");
	e.updateScreenTexts();
	ASSERT_NE(-1, e._talkieSoundSlot);
	EXPECT_EQ(1u, e._lipSyncChannelStatus.size());
	EXPECT_EQ(203, *(const byte *)e._screen->getScreen()->getBasePtr(100, 150));
	e.unloadScreenText(i);
}

TEST_F(TormvaleScreenTexts, SpeechWaitsForAClickUnlessItEndsTheDialog) {
	TormvaleEngine &e = *engine;
	struct Case {
		bool autoEnd, subtitlesOff, muted, justLoaded;
		bool advances;
	};
	const Case cases[] = {
		{ true, false, false, false, true },  { false, true, false, false, true },
		{ false, false, false, false, false }, { true, false, true, false, false },
		{ true, false, false, true, false },
	};
	for (const Case &c : cases) {
		e._dialogAutoEnd = c.autoEnd;
		e._subtitlesOff = c.subtitlesOff;
		e._speechMuted = c.muted;
		const int16 i = loose(300, 200, "SAY");
		e.updateScreenTexts();
		host().advanceTime(3000);
		host().mixer()->stopHandle(e._talkieSoundHandle);
		e._gameJustLoaded = c.justLoaded;
		e.updateScreenTexts();
		e._gameJustLoaded = false;
		EXPECT_EQ(c.advances, e._screenTextAutoAdvance) << c.autoEnd << c.subtitlesOff << c.muted << c.justLoaded;
		e.unloadScreenText(i);
		e._screenTextAutoAdvance = false;
	}
	// Before the end tick nothing happens, even with the stream gone.
	e._dialogAutoEnd = true;
	e._subtitlesOff = false;
	e._speechMuted = false;
	loose(300, 200, "SAY");
	e.updateScreenTexts();
	host().mixer()->stopHandle(e._talkieSoundHandle);
	e.updateScreenTexts();
	EXPECT_FALSE(e._screenTextAutoAdvance);
}

// The host's millisecond clock wraps past 2^32 after 49.7 days of a machine's uptime: a line
// spoken 1.5 s before then ends the dialog when it is over, and the frame time stays the time
// a frame took, up to the most its 16 bits hold.
class TormvaleScreenTextsAtTheClocksWrap : public TormvaleScreenTexts {
protected:
	uint32 clockStart() const override { return 0u - 1500; }
};

TEST_F(TormvaleScreenTextsAtTheClocksWrap, SpeechEndsAndFramesTakeTheirTime) {
	TormvaleEngine &e = *engine;
	e._dialogAutoEnd = true;
	e._subtitlesOff = false;
	e._speechMuted = false;
	e.initFrameTime();
	loose(300, 200, "SAY");
	e.updateScreenTexts();
	host().mixer()->stopHandle(e._talkieSoundHandle);
	e.updateScreenTexts();
	EXPECT_FALSE(e._screenTextAutoAdvance);
	host().advanceTime(3000);
	e.updateScreenTexts();
	EXPECT_TRUE(e._screenTextAutoAdvance);
	e.updateFrameTime();
	EXPECT_EQ(300, e._frameTicks);
	// The machine suspended for ten minutes in a frame: the countdowns run out, not back.
	host().advanceTime(600000);
	e.updateFrameTime();
	EXPECT_EQ(32767, e._frameTicks);
}

// Speech muted in the settings ("speech_mute", the text-only choice of the text and music
// screen, or "mute") is not heard: not a line started then, nor the rest of one spoken when the
// player chooses text only, nor after a video or the volume screen gives the voices back.
TEST_F(TormvaleScreenTexts, SpeechMutedInTheSettingsIsNotHeard) {
	TormvaleEngine &e = *engine;
	Audio::Mixer &mixer = *host().mixer();
	auto heard = [&]() {
		return e.isTalkieSpeechPlaying() && mixer.getChannelVolume(e._talkieSoundHandle) > 0 &&
		       !mixer.isSoundTypeMuted(Audio::Mixer::kSpeechSoundType);
	};
	// "SAY" is spoken with the face's lip sync.
	auto say = [&]() {
		e.startLipSync("SA02", 1, 4, -1, 100, 150);
		const int16 i = loose(300, 200, "SAY");
		e.updateScreenTexts();
		return i;
	};
	const struct {
		bool speechMute, muteAll, heard;
	} cases[] = { { false, false, true }, { true, false, false }, { false, true, false } };
	for (const auto &c : cases) {
		ConfMan.setBool("speech_mute", c.speechMute);
		ConfMan.setBool("mute", c.muteAll);
		e.syncSoundSettings();
		const int16 i = say();
		EXPECT_EQ(c.heard, heard()) << c.speechMute << c.muteAll;
		e.setVoicesMuted(true); // a video, the screensaver or the volume screen, and back
		e.setVoicesMuted(false);
		EXPECT_EQ(c.heard, heard()) << c.speechMute << c.muteAll << " after the voices came back";
		e.unloadScreenText(i);
	}

	// Text only chosen while a line is spoken: the rest of it is silent.
	ConfMan.setBool("speech_mute", false);
	ConfMan.setBool("mute", false);
	e.syncSoundSettings();
	say();
	ASSERT_TRUE(heard());
	e.loadTextMusicMenu();
	e._tmDialogMode = 0;
	e.closeTextMusicMenu(true);
	EXPECT_TRUE(ConfMan.getBool("speech_mute"));
	EXPECT_FALSE(heard());
}

TEST_F(TormvaleScreenTexts, SpeechStartsOnlyAfterTheFirstFrameOfALoadedGame) {
	TormvaleEngine &e = *engine;
	loose(300, 200, "SAY");
	const uint played = host().playedSounds().size();
	e._gameJustLoaded = true;
	e.updateScreenTexts();
	EXPECT_EQ(played, host().playedSounds().size());
	EXPECT_TRUE(e._talkiePlayPending);
	e._gameJustLoaded = false;
	e.updateScreenTexts();
	EXPECT_EQ(played + 1, host().playedSounds().size());
	// A stream created but never handed over is freed when the page stops.
	e._talkieSpeechActive = false;
	e._gameJustLoaded = true;
	e.updateScreenTexts();
	EXPECT_TRUE(e._talkieAudioStream);
	e.stopTalkieSpeech();
	EXPECT_FALSE(e._talkieAudioStream);
	EXPECT_FALSE(e._talkiePlayPending);
}

TEST_F(TormvaleScreenTexts, OpcodesAddTextsOnlyWhileNoneShows) {
	TormvaleEngine &e = *engine;
	e.clearActors();
	const int16 actor = e.addActor("SA02", 0, 0, -1, 200, 300);
	e._cameraX = 10;
	e._cameraY = 5;
	Script s;
	const Asm say = Asm().op(k_op_addActorScreenText).k(actor).str("x_tzone").k(1).str("ONE");
	EXPECT_EQ(1, run(say, s));
	EXPECT_EQ(kScriptWaitScreenText, s.status);
	EXPECT_EQ(0, s.screenTextIndex);
	EXPECT_EQ(actor, s.actorIndex);
	const ScreenText &t = e._screenTexts[0];
	EXPECT_EQ(actor, t.actorIndex);
	// Above the head of the actor's current frame, in screen coordinates.
	const int16 expectedY = 300 + e._actorSprites[actor].boundsY1 - t.height - 5;
	EXPECT_EQ(MAX<int16>(expectedY, t.fontHeight + 82), t.drawY);
	EXPECT_EQ(200 - t.width / 2 - 10, t.drawX);
	// The actor's colours, ink first.
	EXPECT_EQ(e._actors[actor].inkColor, t.color1);
	EXPECT_EQ(e._actors[actor].outlineColor, t.color2);

	// While it shows, the text opcodes read their operands and add nothing.
	struct Case {
		const char *name;
		Asm code;
	};
	const Case refused[] = {
		{ "actor", say },
		{ "loose", Asm().op(k_op_addLooseScreenText).k(5).k(6).str("x_tzone").k(1).str("ONE") },
		{ "interact actor", Asm().op(k_op_interactActorMessage).k(actor).str("x_tzone").k(1).str("DOOR") },
		{ "interact loose", Asm().op(k_op_interactScreenMessage).k(5).k(6).str("x_tzone").k(1).str("DOOR") },
	};
	for (const Case &c : refused) {
		Script r;
		uint32 used = 0;
		EXPECT_EQ(0, run(c.code, r, &used)) << c.name;
		EXPECT_EQ(c.code.bytes().size(), used) << c.name;
		EXPECT_NE(kScriptWaitScreenText, r.status) << c.name;
		EXPECT_FALSE(e.isScreenTextUsed(1)) << c.name;
	}
	// The spoken line with a face is added all the same, and its face belongs to the script.
	Script f;
	f.actorIndex = actor;
	EXPECT_EQ(1, run(Asm().op(k_op_addScreenText2).k(40).k(50).str("a02").k(1).k(300).k(200).str("x_tzone").k(1).str("SAY"),
	                 f));
	EXPECT_EQ(kScriptWaitScreenText, f.status);
	EXPECT_EQ(1, f.screenTextIndex);
	EXPECT_EQ(3, e._lipSyncScriptIndex);
	EXPECT_EQ(actor, e._lipSyncActorIndex);
	EXPECT_EQ(40, e._lipSyncX);
	EXPECT_EQ(50, e._lipSyncY);
	EXPECT_NE(-1, e._lipSyncAnimationSlot);
	e.unloadScreenTexts();
	EXPECT_EQ(-1, e._lipSyncActorIndex);

	// A second-button action shows the zone's own "ACT" entry.
	e._fallbackZoneActionValue = -6;
	Script m;
	EXPECT_EQ(1, run(Asm().op(k_op_interactScreenMessage).k(5).k(6).str("x_tzone").k(1).str("DOOR"), m));
	EXPECT_EQ(kScriptWaitScreenText, m.status);
	EXPECT_EQ("DOORACT", e._screenTexts[m.screenTextIndex].identifier);
}

TEST_F(TormvaleScreenTexts, ATalkingLineEndsWithTheActorsOwnAnimation) {
	TormvaleEngine &e = *engine;
	e.clearActors();
	const int16 actor = e.addActor("SA02", 0, 6, -1, 200, 300);
	Script &s = e.getScript(0, 3);
	// The line of "ONE" with the face's frame lists 3 to 5 as its talking animation.
	EXPECT_EQ(1, run(Asm().op(k_op_actorText21704).k(actor).str("x_tzone").k(1).str("ONE").str("a02").k(1).k(3).k(5)
	                     .k(10).k(20),
	                 s));
	EXPECT_EQ(kScriptWaitScreenTextAnim, s.status);
	EXPECT_EQ(actor, s.waitActorIndex);
	Common::String pakName;
	int16 pakSlot;
	e._res->getSlotInfo(e.getActor(actor).resourceIndex, pakName, pakSlot);
	EXPECT_EQ("SA02", pakName);
	EXPECT_EQ(1, pakSlot);
	EXPECT_EQ(kActorRandomIdle, e.getActor(actor).animationMode);
	const int16 talking = e._actorSprites[actor].frameListIndex;
	EXPECT_TRUE(talking >= 3 && talking <= 5) << talking;

	// While the text shows the script waits and the actor talks.
	e._currScriptProgramIndex = 0;
	e._currScript = &s;
	e.runCurrentScript();
	EXPECT_EQ(kScriptWaitScreenTextAnim, s.status);
	e._res->getSlotInfo(e.getActor(actor).resourceIndex, pakName, pakSlot);
	EXPECT_EQ(1, pakSlot);

	// Once the text has ended, the actor shows what it showed before the line.
	e.unloadScreenText(s.screenTextIndex);
	e.runCurrentScript();
	EXPECT_EQ(kScriptRunning, s.status);
	EXPECT_EQ(-1, s.waitActorIndex);
	EXPECT_EQ(-1, s.screenTextIndex);
	e._res->getSlotInfo(e.getActor(actor).resourceIndex, pakName, pakSlot);
	EXPECT_EQ("SA02", pakName);
	EXPECT_EQ(0, pakSlot);
	EXPECT_EQ(6, e._actorSprites[actor].frameListIndex);
	EXPECT_EQ(kActorPlayOnce, e.getActor(actor).animationMode);
}

TEST_F(TormvaleScreenTexts, ColourOpcodes) {
	TormvaleEngine &e = *engine;
	e.clearActors();
	const int16 actor = e.addActor("SA02", 0, 0, -1, 200, 300);
	Script s;
	EXPECT_EQ(0, run(Asm().op(k_op_setActorFontColors).k(actor).k(21).k(22), s));
	EXPECT_EQ(21, e._actors[actor].inkColor);
	EXPECT_EQ(22, e._actors[actor].outlineColor);
	EXPECT_EQ(0, run(Asm().op(k_op_setTextDisplayColor).k(2).k(31).k(32), s));
	EXPECT_EQ(31, e.getTextDisplayColor(4).outline);
	EXPECT_EQ(32, e.getTextDisplayColor(4).ink);
	FontColorDef before[TormvaleEngine::kTextDisplayColorCount];
	memcpy(before, e._textDisplayColors, sizeof(before));
	EXPECT_EQ(0, run(Asm().op(k_op_setTextDisplayColor).k(6).k(1).k(1), s));
	EXPECT_EQ(0, memcmp(before, e._textDisplayColors, sizeof(before)));
}
