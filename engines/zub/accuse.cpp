// The accuse screen: readiness, evidence, the culprit's gallery and the outcome of the pick.

#include "zub/zub.h"

#include "common/config-manager.h"
#include "common/debug.h"
#include "common/system.h"
#include "common/textconsole.h"

namespace Zub {

namespace {

// The leading 3 is not part of the sentence. Texts of this kind carry a digit in front that picks
// the balloon, as accuseWrongPick shows when it reads comment[0] and then strips it.
const char *const kNotReadyText =
	"3We're not ready to solve this mystery yet.  Let's keep investigating until we have some more solid "
	"evidence to make our case!";
const char *const kSpanishFallback =
	"Necesitamos buscar pistas antes de resolver el misterio. Investiguemos un poco mas!";
const char *const kNoEvidenceFallback =
	"We're not ready to solve this mystery yet. Let's keep investigating until we have some more solid evidence.";
const char *const kSomeEvidenceFallback =
	"We don't have quite enough evidence yet. Let's review our notes and find a few more clues before we accuse "
	"anyone.";

// Indexed by readinessLevel(). Levels 1 to 3 map to variants 0 to 2, the same numbers doAccuse
// passes to kdText(), so voice and balloon agree. Level 0 has its own text and therefore its own
// variant.
const byte kReadinessVariants[4] = { 9, 0, 1, 2 };
// Indexed by the digit in front of an alibi. The low seven bits are the balloon entry and the top
// bit asks for mirroring: 171 is 128 + 43, so entry 43 mirrored. The position in the table matters
// too, as accuseWrongPick centres the balloons at indexes 0 to 7 and puts the later ones at the
// left.
const byte kAlibiBalloons[16] = { 43, 44, 45, 46, 171, 172, 173, 174, 29, 30, 21, 22, 23, 24, 25, 26 };

// Indexed by mystery.suspectSlots, not by suspect number. The y values are not top edges:
// drawAccuseGallery adds 72 to get the line on which the pictures stand.
const Common::Point kDosAnchors[kGallerySlots] = { { 83, 14 }, { 155, 14 }, { 227, 14 }, { 119, 90 }, { 191, 90 } };
const Common::Point kMacAnchors[kGallerySlots] = { { 133, 27 }, { 248, 27 }, { 363, 27 }, { 190, 173 }, { 306, 173 } };

} // End of anonymous namespace

// An offset of 0xFFFF marks an entry without text. It gives an empty string, which callers test to
// skip the balloon or to choose a fallback.
Common::String ZUBEngine::kdText(uint entry) {
	const uint16 offset = mystery.kdEntry(entry);
	if (offset == 0xFFFF)
		return Common::String();
	return parseString(mystery.textAt(offset), playerName, partner, mystery.fileName());
}

// Returns 0 to 3, and doAccuse goes on only at 3. With isTulmere() the missing clues decide: 5 or
// more give 0, 2 to 4 give 1, one gives 2, none gives 3. Otherwise found points decide: 0 gives 0,
// 1 to 49 give 1, and 50 up to just below the threshold give 2. Exactly 100 points are therefore
// level 3 on the Mac CD but still level 2 elsewhere.
int ZUBEngine::readinessLevel() const {
	if (isTulmere()) {
		const uint missing = mystery.minCluesRemaining();
		return missing >= 5 ? 0 : missing >= 2 ? 1 : missing == 1 ? 2 : 3;
	}
	const uint points = mystery.foundPoints();
	const uint ready = isMacCD() ? 100 : 101;
	return points == 0 ? 0 : points <= 49 ? 1 : points < ready ? 2 : 3;
}

// Unlike readinessLevel(), this is asked after doAccuseNotes(), when the player has chosen notes.
// Plenty of found points can still fail here if the wrong notes were picked.
bool ZUBEngine::evidenceHolds() const {
	if (isTulmere())
		return mystery.tulmereSolved();
	if (isMacCD())
		return mystery.selectedPoints() >= 99;
	return mystery.solvedCheck();
}

void ZUBEngine::updateProgressAfterSolve() {
	const uint number = mystery.number();
	if (number >= kMysteryCount)
		return;
	// A case solved again keeps the chain where it is: only a first solve moves it on, so the
	// stage stays within the number of cases however often one is played again.
	const bool solvedBefore = progress[number] != 0;
	// Both values are nonzero, so solvedBefore has to be read before this write. The 1 is for a
	// solve after accuseWrongPick has cleared firstAccusation.
	progress[number] = mystery.firstAccusation ? 2 : 1;
	if (!solvedBefore)
		advanceChainStageAfterSolve(number);
}

void ZUBEngine::saveProfileAfterSolve() {
	const Common::Error e = saveProfile(playerName);
	if (e.getCode() == Common::kNoError)
		return;
	warning("saveProfile after solve failed: %s", e.getDesc().c_str());
	// The solve stays in memory; the player learns that it is not on disk yet.
	showMessage(Common::String::format("Your progress could not be saved: %s", e.getDesc().c_str()));
}

// Runs the screen as a series of gates: readiness, choice of notes, evidence, then the pick. A
// failed readiness or evidence check sets nextScreen to returnScreen() and leaves. Only a pick
// from the gallery reaches accuseRightPick or accuseWrongPick, and those two set the next screen
// themselves.
void ZUBEngine::doAccuse() {
	if (!mystery.isLoaded() || !mainFont.isLoaded())
		return;
	if (isFloppy()) {
		doAccuseFloppy();
		return;
	}
	const byte *kd = mystery.kdTextIndex();
	if (!kd)
		return;

	// Readiness.
	const int level = readinessLevel();
	// Level 0 has no entry in the mystery's own texts, so the fixed sentence stands in. Levels 1
	// to 3 read entries 0 to 2.
	const Common::String ready =
		level == 0 ? parseString(kNotReadyText, playerName, partner) : kdText((uint)level - 1);
	if (!ready.empty())
		drawKDBalloonOverCurrentScreen(ready);
	if (audio) {
		if (level == 0 && mystery.number() == 0 && !isTulmere() && !isMacCD())
			audio->spoolSound(partner ? 104 : 105);
		else
			audio->sayKDDigital(kd, kReadinessVariants[level], partner);
	}
	waitForInput(isMacTalkie() ? kNoTimeLimit : 60000);
	if (isMacTalkie())
		interruptAudio(true);
	if (shouldQuit())
		return;
	// Level 3 has had its balloon and voice by now as well; only the lower levels stop here.
	if (level < 3) {
		nextScreen = returnScreen();
		return;
	}

	// Evidence.
	if (mystery.numSuspects() == 0)
		return;
	if (isTulmere() && music && musicOption)
		music->playMus(4, true);
	if (!doAccuseNotes()) {
		// doAccuseNotes may have chosen another screen itself. nextScreen is replaced only if it
		// still names this one, which would otherwise open again at once.
		if (nextScreen == kScreenAccuse)
			nextScreen = returnScreen();
		return;
	}
	if (shouldQuit())
		return;

	if (!evidenceHolds()) {
		Common::String text = kdText(3);
		// The fallbacks serve mysteries whose entry 3 is empty. Spanish is tested first because
		// the other two sentences are English.
		if (text.empty()) {
			if (isSpanish())
				text = kSpanishFallback;
			else if (isTulmere() ? mystery.minCluesRemaining() >= 5 : mystery.selectedPoints() == 0)
				text = kNoEvidenceFallback;
			else
				text = kSomeEvidenceFallback;
		}
		drawKDBalloonOverCurrentScreen(text);
		if (audio)
			audio->sayKDDigital(kd, 3, partner);
		waitForInput(isMacTalkie() ? kNoTimeLimit : 20000);
		if (isMacTalkie())
			stopSpool();
		nextScreen = returnScreen();
		return;
	}

	// Before the pick.
	const uint count = mystery.numSuspects();
	Common::Array<Common::Rect> rects(count);
	Common::Array<int> slots(count);
	// rects and slots run parallel to the suspect numbers. drawAccuseGallery fills no more than
	// kGallerySlots of them, so entries beyond that keep this -1 and their empty rectangle.
	for (int &s : slots)
		s = -1;
	const Common::String before = kdText(4);
	if (!before.empty()) {
		// The Mac talkie shows picture 423 behind this balloon, so its suspects first appear with
		// the picking loop. The other editions show the gallery already, with -1 so that no
		// suspect is framed.
		if (isMacTalkie()) {
			Graphics::ManagedSurface s((int16)screenWidth(), (int16)screenHeight());
			s.clear(0);
			Picture p;
			if (pictures.getPicture(423, p))
				blitLennoBackground(s, p, true);
			blitPdaPartner(s, kPdaMacVoice, getUnpausedMillis(), isMacintosh(), isMacTalkie(), isTulmere());
			copyToScreen(s);
		} else {
			drawAccuseGallery(count, mystery.galleryData(), -1, rects, slots);
		}
		drawKDBalloonOverCurrentScreen(before);
		if (audio)
			audio->sayKDDigital(kd, 4, partner);
		waitForInput(isMacTalkie() ? kNoTimeLimit : 8000);
		if (isMacTalkie())
			stopSpool();
	}
	if (shouldQuit())
		return;
	if (isTulmere() && music && musicOption)
		music->playMus(33, true);

	int selection = 0;
	drawAccuseGallery(count, mystery.galleryData(), selection, rects, slots);
	// The rectangles are known only after a first draw. If suspect 0 was not drawn, the selection
	// moves to the next live one and a second draw puts the frame there. Index 0 exists because a
	// mystery without suspects has returned above.
	if (rects[0].isEmpty()) {
		selection = nextLiveSlot(rects, 0, +1);
		drawAccuseGallery(count, mystery.galleryData(), selection, rects, slots);
	}

	// Picking the culprit.
	int picked = -1;
	uint32 lastDraw = gameMillis(), lastCycle = lastDraw;
	while (picked < 0 && !shouldQuit()) {
		bool redraw = false;
		Common::Event e;
		while (picked < 0 && _eventMan->pollEvent(e)) {
			// The arrows are rewritten as Tab and Shift-Tab before handleMacLennoKey sees the
			// event. An event it takes is finished with and must not reach the switch below, where
			// it would count twice.
			if (isMacTalkie()) {
				if (e.type == Common::EVENT_KEYDOWN && e.kbd.keycode == Common::KEYCODE_LEFT) {
					e.kbd.keycode = Common::KEYCODE_TAB;
					e.kbd.flags = Common::KBD_SHIFT;
				} else if (e.type == Common::EVENT_KEYDOWN && e.kbd.keycode == Common::KEYCODE_RIGHT) {
					e.kbd.keycode = Common::KEYCODE_TAB;
					e.kbd.flags = 0;
				}
				if (handleMacLennoKey(*this, e, rects, false))
					continue;
				if (e.type == Common::EVENT_MOUSEMOVE)
					setInteractiveMouseCursor(rectListContains(rects, e.mouse.x, e.mouse.y));
			}
			switch (e.type) {
			case Common::EVENT_QUIT:
			case Common::EVENT_RETURN_TO_LAUNCHER:
				return;
			case Common::EVENT_KEYDOWN: {
				const Common::KeyCode k = e.kbd.keycode;
				if (k == Common::KEYCODE_TAB || k == Common::KEYCODE_RIGHT) {
					selection = nextLiveSlot(rects, selection, +1);
					redraw = true;
				} else if (k == Common::KEYCODE_LEFT) {
					selection = nextLiveSlot(rects, selection, -1);
					redraw = true;
				} else if (e.kbdRepeat) {
					// Return, Escape or a digit held from the screen before accuses no one
					// and opens no menu; only the selection moves with a key held.
				} else if (k == Common::KEYCODE_RETURN || k == Common::KEYCODE_KP_ENTER) {
					// An empty rectangle means that drawAccuseGallery skipped this suspect, so
					// Return must not accuse it.
					if (selection >= 0 && selection < (int)rects.size() && !rects[selection].isEmpty())
						picked = selection;
				} else if (k == Common::KEYCODE_ESCAPE) {
					openMainMenu();
					redraw = true;
				} else if (k >= Common::KEYCODE_1 && k <= Common::KEYCODE_9) {
					// Digits count from 1 and suspects from 0, so key 3 picks suspect 2. The count
					// is checked first because keys go up to 9 while rects has only count entries.
					const int i = k - Common::KEYCODE_1;
					if (i < (int)count && !rects[i].isEmpty())
						picked = i;
				}
				break;
			}
			case Common::EVENT_LBUTTONDOWN:
				// A negative result keeps the loop running, so a click beside the suspects costs
				// nothing.
				picked = suspectAt(rects, slots, e.mouse);
				break;
			default:
				break;
			}
		}
		if (picked >= 0 || shouldQuit())
			break;
		const uint32 now = gameMillis();
		// A changed selection is drawn at once. Otherwise the gallery is redrawn about every 100
		// milliseconds, which keeps the partner moving, since blitPdaPartner is given the current
		// time.
		if (redraw || now - lastDraw > 99) {
			drawAccuseGallery(count, mystery.galleryData(), selection, rects, slots);
			lastDraw = now;
		}
		if (isMacCD() && now - lastCycle > 149) {
			cycleLennoPalette(true);
			lastCycle = now;
		}
		idle();
	}
	// The loop ended by quitting: no one is accused, and progress and firstAccusation stay as they
	// were.
	if (picked < 0)
		return;

	const bool guilty = mystery.isGuilty((uint)picked);
	debugC(1, kDebugScreens, "doAccuse: picked=%d selectedPts=%d guilty=%s -> %s", picked, (int)mystery.selectedPoints(),
	       guilty ? "yes" : "no", guilty ? "correct" : "wrong");
	if (guilty)
		accuseRightPick(picked);
	else
		accuseWrongPick(picked);
}

// Shows the solved scene, the chain of clues, the scrapbook and the ending, then saves. The order
// matters: updateProgressAfterSolve reads the mystery's number and firstAccusation, so it has to
// run before mystery.clear(), and the profile is saved after both. The number is copied at the
// start because the scrapbook and the ending need it too.
void ZUBEngine::accuseRightPick(int picked) {
	(void)picked;
	const uint number = mystery.number();
	const bool macSecond = isMacintosh() && isTulmere();
	const bool restored = isMacCD() && ConfMan.getBool("restored_content") && (number == 0 || restoredContentLoaded);
	// Most editions count the solve before the scene, so quitting during it does not lose the
	// solve. The Mac talkie counts it further down, once the chain has been shown.
	if (!isMacTalkie())
		updateProgressAfterSolve();

	// The palette number is one above the site entry: entry 5 goes with palette 6, entry 27 with
	// palette 28.
	const uint siteEntry = isTulmere() ? 27 : 5;
	setSitePalette(siteEntry + 1);
	const int W = screenWidth(), H = screenHeight();
	Graphics::ManagedSurface s((int16)W, (int16)H);
	s.clear(0);
	Picture p;
	if (pictures.loadEntry(61, p))
		s.blitFrom(p.surface, Common::Point(0, 0));
	if (sites.loadEntry(siteEntry, p)) {
		const int x = isMacTalkie() ? 106 : scaleX(66), y = isMacTalkie() ? 38 : scaleY(20);
		// Clips the site picture to what is left of the screen to the right of x and below y; a
		// result of zero or less draws nothing.
		const int w = MIN<int>(p.width(), W - x), h = MIN<int>(p.height(), H - y);
		if (w > 0 && h > 0)
			s.copyRectToSurface(p.surface, x, y, Common::Rect((int16)w, (int16)h));
	}
	if (isMacTalkie()) {
		remapMacSurfaceEndpoints(s, getMacSpritePaletteMap());
		// The animation now holds the address of the local surface s. No path may leave this
		// method before setPartnerEraseBg(nullptr) below, or the pointer would outlive the
		// surface.
		setPartnerEraseBg(&s);
		setPartnerIdleAnim(true, partner ? 16 : 2, 7, isTulmere() && partner == 0 ? 150 : 152);
	}
	blitPdaPartner(s, isMacTalkie() ? kPdaMacVoice : kPdaStandard, getUnpausedMillis(), isMacintosh(), isMacTalkie(),
	               isTulmere());
	copyToScreen(s);

	if (music && (isMacTalkie() ? musicOption : soundOption))
		music->playMus(macSecond ? 31 : 5, false);
	if (isMacTalkie())
		waitForMusicDone(60000);
	if (macSecond && music && musicOption && !shouldQuit())
		music->playMus(33, true);

	// The solved chain.
	const byte *block = mystery.solvedClueBlock();
	if (isMacintosh() && mystery.usesCompactMacData()) {
		if (block) {
			const byte *end = mystery.blobAt(0) + mystery.blockEnd(mystery.solvedClueBlockOffset());
			const uint n = block[0];
			// One walk over all n records checks that they stay within the block before any is
			// shown. A null result skips the whole chain with a warning.
			if (!advanceFloppyDialogRecords(block + 1, n, end, true)) {
				Common::fileWarning(mystery.fileName(), "the solved chain is malformed");
			} else if (n <= 3) {
				displayFloppyDialogRecords(block + 1, n, 1);
			} else {
				// The last three records wait until after the scrapbook animation. With n = 8,
				// five are shown, the animation plays, and the remaining three follow. The walk to
				// the sixth record was already covered by the check above.
				displayFloppyDialogRecords(block + 1, n - 3, 1);
				playMacScrapbookPartnerAnimation(s);
				displayFloppyDialogRecords(advanceFloppyDialogRecords(block + 1, n - 3, end, true), 3, 1);
			}
		}
	} else if (block && mystery.solvedClueBlockOffset() + 2 <= mystery.blockEnd(mystery.solvedClueBlockOffset())) {
		// This layout starts with a 16-bit count instead of a byte, which is why the condition
		// first makes sure that two bytes lie inside the block.
		uint n = READ_LE_UINT16(block);
		if (restored && number == 0 && n > 3)
			n -= 3;
		displayClue(block, n);
	}

	if (isMacTalkie()) {
		// Ends the use of s by the animation before the quit check can return.
		setPartnerIdleAnim(false, 0, 0, 0);
		setPartnerEraseBg(nullptr);
		if (shouldQuit())
			return;
		updateProgressAfterSolve();
	}
	stopMusic();

	// The scrapbook.
	if (!isMacintosh()) {
		playAnm(isTulmere() ? "SCRAP.ANM" : "SCRAPBK.ANI", 120, false, false, true, false);
		displayScrapbookExtra(number);
	} else if (isMacCD()) {
		fadeCurrentPaletteToBlack(8);
		showStillPicture(525, 37, 4000, false, restored);
		if (!shouldQuit() && restored) {
			displayScrapbookExtra(number);
			fadeCurrentPaletteToBlack(8);
		}
	} else if (macSecond) {
		fadeCurrentPaletteToBlack(8);
		showStillPicture(161, 67, 4000, false, false);
		if (music && musicOption && !shouldQuit())
			music->playMus(93, true);
	}

	// Quitting skips the ending but not the clear and the save below, so a solve counted above
	// still reaches the profile.
	if (!shouldQuit())
		doShowEnding(number, true);
	if (macSecond)
		stopMusic();
	mystery.clear();
	saveProfileAfterSolve();
	nextScreen = kScreenAction;
}

// Draws balloon, text and partner in that order, so the text lies on the balloon. Without a
// balloon the text is still drawn, outside the Mac talkie in colour 15 instead of 0. Only the Mac
// talkie uses mirrored and map.
void ZUBEngine::drawBalloonScene(Graphics::ManagedSurface &scene, const Picture *balloon, uint number, int x, int y,
                                 bool mirrored, const Common::String &text, const MacColourMap &map) {
	const bool talkie = isMacTalkie();
	if (balloon) {
		if (talkie)
			blitMacMaskedSurface(scene, *balloon, x, y, mirrored, map);
		else
			blitKeyed(scene, *balloon, x, y);
	}
	// Starting values in case getBalloonInsets has none of its own for this balloon.
	int left = 5, top = 4, width = 155;
	getBalloonInsets(number, left, top, width);
	if (mainFont.isLoaded() && !text.empty()) {
		if (talkie)
			mainFont.drawMacWordWrapped(scene, x + left, y + top, width, text, map.black, 16);
		else
			mainFont.drawWordWrapped(scene, x + left, y + top, width, text, balloon ? 0 : 15);
	}
	blitPdaPartner(scene, talkie ? kPdaMacVoice : kPdaStandard, getUnpausedMillis(), isMacintosh(), talkie,
	               isTulmere());
}

// Shows two scenes over the same base: the suspect's alibi, then the partner's comment. Quitting
// during the jingle or the alibi returns before firstAccusation is cleared.
void ZUBEngine::accuseWrongPick(int picked) {
	const bool talkie = isMacTalkie();
	const bool macSecond = isMacintosh() && isTulmere();
	const int W = talkie ? screenWidth() : 320, H = talkie ? screenHeight() : 200;
	const MacColourMap map = talkie ? getMacSpritePaletteMap() : MacColourMap();
	const byte *gallery = mystery.galleryData();

	// The alibi and its balloon.
	Common::String alibi;
	const uint16 alibiOffset = mystery.alibiTextOffset((uint)picked);
	if (gallery && alibiOffset != 0xFFFF)
		alibi = parseString(mystery.textAt(alibiOffset), playerName, partner, mystery.fileName());
	// An alibi without a digit uses index 2, balloon 45. One that starts with 8 uses index 8,
	// balloon 29, and the digit is removed before the text is measured and drawn.
	int index = 2, digit;
	if (leadingDigit(alibi, digit)) {
		index = digit;
		alibi = withoutLeadingDigit(alibi);
	}
	if (index > 15)
		index = 2;
	const uint number = fitBalloonToText(kAlibiBalloons[index], alibi);

	Picture background, suspect, balloon;
	const bool haveBackground = pictures.getPicture(62, background);
	const uint16 pictureNumber = mystery.suspectWord((uint)picked, 0, 0);
	const bool haveSuspect = pictureNumber != 0 && pictures.getPicture(pictureNumber, suspect);
	const bool haveBalloon = balloons.loadEntry(number & 127, balloon);

	// Placement.
	const int bw = haveBalloon ? balloon.width() : 0, bh = haveBalloon ? balloon.height() : 0;
	int bx = talkie ? 100 : 33, by = 1, sy = talkie ? 173 : 90;
	// Balloons from index 8 on stay at the left and are centred in height. Outside the Mac talkie
	// a height of 60 gives (80 - 60) / 2 = 10; above 78 the formula would fall below 1, so 1 is
	// used.
	if (index > 7) {
		if (talkie)
			by = MAX(1, (155 - bh) / 2);
		else
			by = bh > 78 ? 1 : (80 - bh) / 2;
	} else {
		// The other balloons are centred above the suspect. With sy = 90, a height of 50 gives by
		// = 20. One of 90 or more starts at 1 and, outside the Mac talkie, pushes the suspect down
		// to the balloon's height.
		bx = (W - bw) / 2;
		if (bh < sy) {
			by = (sy - bh) / 2;
		} else {
			by = 1;
			if (!talkie)
				sy = bh;
		}
	}

	Graphics::ManagedSurface base((int16)W, (int16)H);
	base.clear(0);
	if (haveBackground)
		blitLennoBackground(base, background, talkie);
	if (haveSuspect) {
		if (talkie)
			blitMacMaskedSurface(base, suspect, 208, sy, false, map);
		else
			blitKeyed(base, suspect, 130, sy);
	}

	// Drawn on a copy, so that base stays free of this balloon and can serve again for the
	// partner's comment.
	Graphics::ManagedSurface scene(base);
	drawBalloonScene(scene, haveBalloon ? &balloon : nullptr, number, bx, by, number >= 128 && !isTulmere(), alibi, map);

	// The jingle, with the gallery still on the screen.
	if (!talkie && music && soundOption) {
		// The finished scene is held back until the music ends, 10 seconds pass, or a click or
		// fresh key press cuts it short. Key repeats do not count, so the Return that made the
		// pick cannot skip the jingle while held.
		music->playMus(6, false);
		const uint32 start = gameMillis();
		bool done = false;
		while (!done && music->isPlaying() && gameMillis() - start <= 10000) {
			Common::Event e;
			while (_eventMan->pollEvent(e)) {
				if (e.type == Common::EVENT_QUIT || e.type == Common::EVENT_RETURN_TO_LAUNCHER) {
					stopMusic();
					return;
				}
				if ((e.type == Common::EVENT_KEYDOWN && !e.kbdRepeat) || e.type == Common::EVENT_LBUTTONDOWN)
					done = true;
			}
			if (!done)
				idle(20);
		}
		stopMusic();
	}

	copyToScreen(scene);
	if (macSecond && music && musicOption)
		music->playMus(32, false);
	if (audio && gallery && (!isMacintosh() || talkie)) {
		// Bytes 6-7 hold the first partner's alibi sound, bytes 4-5 the second's.
		const uint16 sound = mystery.suspectWord((uint)picked, partner ? 4 : 6, 0);
		// Both 0 and 0xFFFF mean no sound. Other values count from 1 while spoolSound is given a
		// number from 0, so 12 in the record plays sound 11.
		if (sound != 0 && sound != 0xFFFF)
			audio->spoolSound(sound - 1u);
	}
	waitForInput(talkie ? kNoTimeLimit : 60000);
	if (talkie)
		stopSpool();
	if (macSecond)
		stopMusic();
	if (shouldQuit())
		return;

	// The partner's comment.
	Common::String comment = kdText(5);
	if (!comment.empty()) {
		// The balloon has to be looked up before the digit is stripped, and comment[0] is valid
		// only because the text was found not to be empty.
		uint n = getKDTextBalloon(comment[0]);
		comment = withoutLeadingDigit(comment);
		n = fitBalloonToText(n, comment);
		Picture b;
		const bool loaded = balloons.loadEntry(n & 127, b);
		const int x = talkie ? 100 : 33;
		int y = 1;
		if (loaded) {
			if (talkie && b.height() < 155)
				y = (155 - b.height()) / 2;
			else if (!talkie && b.height() < 78)
				y = (80 - b.height()) / 2;
		}
		Graphics::ManagedSurface second(base);
		drawBalloonScene(second, loaded ? &b : nullptr, n, x, y, false, comment, map);
		copyToScreen(second);
		if (audio)
			audio->sayKDDigital(mystery.kdTextIndex(), 5, partner);
		waitForInput(talkie ? kNoTimeLimit : 60000);
		if (talkie)
			stopSpool();
	}
	// From now on a solve of this mystery is entered in progress as 1 instead of 2.
	mystery.firstAccusation = 0;
	nextScreen = returnScreen();
}

// Paints the gallery and also rebuilds rects and slots, which the picking loop uses for clicks and
// keys. It has to run once before any input is judged.
void ZUBEngine::drawAccuseGallery(uint count, const byte *galleryData, int selected, Common::Array<Common::Rect> &rects,
                                  Common::Array<int> &slots) {
	const int W = screenWidth(), H = screenHeight();
	Graphics::ManagedSurface s((int16)W, (int16)H);
	s.clear(0);
	Picture p;
	if (pictures.getPicture(63, p))
		blitLennoBackground(s, p, isMacintosh());
	blitPdaPartner(s, isMacCD() ? kPdaMacVoice : kPdaStandard, getUnpausedMillis(), isMacintosh(), isMacCD(),
	               isTulmere());
	const uint n = MIN<uint>(MIN<uint>(count, kGallerySlots), MIN(rects.size(), slots.size()));
	for (uint i = 0; i < n; i++) {
		// Reset before the checks, so a suspect skipped by any continue below is left with an
		// empty rectangle and slot -1 and cannot be picked.
		rects[i] = Common::Rect();
		slots[i] = -1;
		if (!galleryData || !mystery.suspectShown(i) || !mystery.suspectRecord(i))
			continue;
		const uint16 number = mystery.suspectWord(i, 0, 0);
		if (!pictures.getPicture(number, p))
			continue;
		const Common::Point anchor = (isMacintosh() ? kMacAnchors : kDosAnchors)[mystery.suspectSlots[i]];
		const int x = anchor.x;
		// On DOS and on the Mac talkie the pictures stand on a common line whatever their height:
		// anchor 14 and height 70 give y = 16 and a bottom edge of 86. On other Macs the anchor is
		// the top edge itself.
		const int y = !isMacintosh() ? anchor.y - p.height() + 72 : isMacTalkie() ? anchor.y - p.height() + 138 : anchor.y;
		const int w = MIN<int>(p.width(), W - x), h = MIN<int>(p.height(), H - y);
		if (w <= 0 || h <= 0)
			continue;
		if (isMacintosh())
			blitMacMaskedSurface(s, p, x, y, false);
		else
			blitKeyed(s, p, x, y);
		rects[i] = Common::Rect((int16)x, (int16)y, (int16)(x + w), (int16)(y + h));
		slots[i] = (int)i;
	}
	// Framed after the loop, so no neighbouring picture can cover the frame. The rectangle is a
	// copy: growing rects[selected] itself would enlarge the area that takes clicks.
	if (!isMacTalkie() && selected >= 0 && selected < (int)n && !rects[selected].isEmpty()) {
		Common::Rect r = rects[selected];
		r.grow(1);
		s.frameRect(r, 254);
	}
	copyToScreen(s);
}

} // End of namespace Zub
