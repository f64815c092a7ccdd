// The accuse screen of the floppy edition and the demo.

#include "zub/zub.h"

#include "common/file.h"
#include "common/system.h"
#include "common/textconsole.h"

namespace Zub {

namespace {

// Indexed by the digit in front of an alibi, 0 to 9. As 128 is the mirror bit, 170 is balloon 42
// mirrored.
const byte kFloppyAlibiBalloons[10] = { 42, 43, 44, 45, 170, 171, 172, 173, 9, 10 };
const Common::Point kFloppyAnchors[kGallerySlots] = { { 83, 14 }, { 155, 14 }, { 227, 14 }, { 119, 90 }, { 191, 90 } };

} // End of anonymous namespace

// Follows the same gates as doAccuse, with floppyKDHint giving the partner's words at each step:
// hints 0 to 2 for readiness, 3 for weak evidence, 4 before the pick. The points are judged twice,
// first as the mystery reports them and then from the notes chosen in doAccuseNotes.
void ZUBEngine::doAccuseFloppy() {
	const byte *kd = mystery.kdTextIndex();
	const byte *data = mystery.blobAt(0);
	const uint32 size = mystery.dataSize();
	if (!kd || !data)
		return;

	const uint points = mystery.selectedPoints();
	// 0 to 49 points give hint 0, 50 to 99 give hint 1, and 100 or more give hint 2, the only case
	// that goes on.
	floppyKDHint(points <= 49 ? 0 : points <= 99 ? 1 : 2, kd, data, size);
	if (shouldQuit())
		return;
	if (points < 100) {
		nextScreen = returnScreen();
		return;
	}

	if (!doAccuseNotes()) {
		if (nextScreen == kScreenAccuse)
			nextScreen = returnScreen();
		return;
	}
	if (shouldQuit())
		return;
	uint score = 0;
	const uint notes = MIN<uint>(mystery.noteIndexCount(), kMaxNotes);
	// Only notes ticked by the player count, so this has to follow doAccuseNotes. Two notes worth
	// 60 and 40 just reach the 100 needed; 60 and 39 do not. The limit of kMaxNotes keeps the
	// index in range whatever count the mystery gives.
	for (uint i = 0; i < notes; i++) {
		if (mystery.chosenNotes[i])
			score += mystery.notePoints(i);
	}
	if (score <= 99) {
		floppyKDHint(3, kd, data, size);
		nextScreen = returnScreen();
		return;
	}
	floppyKDHint(4, kd, data, size);
	if (shouldQuit())
		return;

	const uint count = mystery.numSuspects();
	if (count == 0) {
		nextScreen = returnScreen();
		return;
	}
	Picture background;
	const bool withBackground = pictures.getPicture(63, background);
	Common::Array<Common::Rect> rects;
	Common::Array<int> slots;
	int selection = 0;
	// This first draw also sizes and fills rects and slots, so it has to come before any event is
	// read.
	accuseDrawGallery(selection, rects, slots, count, withBackground, background);

	const int modulus = MAX<int>(1, (int)count);
	int picked = -1;
	uint32 lastDraw = gameMillis();
	while (picked < 0 && !shouldQuit()) {
		Common::Event e;
		while (picked < 0 && _eventMan->pollEvent(e)) {
			switch (e.type) {
			case Common::EVENT_QUIT:
			case Common::EVENT_RETURN_TO_LAUNCHER:
				return;
			case Common::EVENT_KEYDOWN: {
				const Common::KeyCode k = e.kbd.keycode;
				// Return or Escape held from the screen before accuses no one and opens no menu.
				const bool press = !e.kbdRepeat;
				if (k == Common::KEYCODE_ESCAPE && press) {
					openMainMenu();
				} else if (k == Common::KEYCODE_TAB || k == Common::KEYCODE_RIGHT) {
					selection = (selection + 1) % modulus;
				} else if (k == Common::KEYCODE_LEFT) {
					// Adding count first keeps the sum from going negative: with five suspects,
					// Left from 0 gives (5 + 0 - 1) % 5 = 4. The selection may stop on a suspect
					// that was not drawn, and the check under Return refuses it.
					selection = ((int)count + selection - 1) % modulus;
				} else if ((k == Common::KEYCODE_RETURN || k == Common::KEYCODE_KP_ENTER) && press) {
					if (selection >= 0 && selection < (int)rects.size() && !rects[selection].isEmpty())
						picked = selection;
					break;
				} else {
					// Keys without a use here leave the switch before the redraw below, which
					// serves the menu and the moves of the selection.
					break;
				}
				accuseDrawGallery(selection, rects, slots, count, withBackground, background);
				lastDraw = gameMillis();
				break;
			}
			case Common::EVENT_LBUTTONDOWN:
				picked = suspectAt(rects, slots, e.mouse);
				break;
			default:
				break;
			}
		}
		if (picked >= 0 || shouldQuit())
			break;
		if (gameMillis() - lastDraw > 99) {
			accuseDrawGallery(selection, rects, slots, count, withBackground, background);
			lastDraw = gameMillis();
		}
		idle();
	}
	if (picked < 0)
		return;
	if (mystery.isGuilty((uint)picked))
		floppyRightPick();
	else
		floppyWrongPick(picked, background);
}

// Copies the number first, because mystery.clear() comes before the end. updateProgressAfterSolve
// has to run before that clear, and the save after it.
void ZUBEngine::floppyRightPick() {
	const uint number = mystery.number();
	Graphics::ManagedSurface s(320, 200);
	s.clear(0);
	setSitePalette(6);
	Picture p;
	if (pictures.loadEntry(61, p))
		s.blitFrom(p.surface, Common::Point(0, 0));
	if (sites.size() > 5 && sites.loadEntry(5, p)) {
		// The limits are what is left of the 320 by 200 screen from the point 66, 20: 320 - 66 =
		// 254 and 200 - 20 = 180.
		const int w = MIN<int>(p.width(), 254), h = MIN<int>(p.height(), 180);
		if (w > 0 && h > 0)
			s.copyRectToSurface(p.surface, 66, 20, Common::Rect((int16)w, (int16)h));
	}
	blitPdaPartner(s, kPdaStandard, getUnpausedMillis(), false, false, isTulmere());
	copyToScreen(s);

	if (music && soundOption)
		music->playFile("travel-2.xmi", false);

	if (const byte *block = mystery.solvedClueBlock()) {
		const byte *end = mystery.blobAt(0) + mystery.blockEnd(mystery.solvedClueBlockOffset());
		// The block starts with a one-byte count, and the records follow from block + 1.
		const uint n = block[0];
		if (n <= 3) {
			displayFloppyDialogRecords(block + 1, n, 1);
		} else if (const byte *last = advanceFloppyDialogRecords(block + 1, n - 3, end, false)) {
			// The scrapbook animation goes before the last three records. With n = 7, four are
			// shown, the animation plays, and three follow from last. Chains of three or fewer
			// have no animation.
			displayFloppyDialogRecords(block + 1, n - 3, 1);
			playAnm("SCRAPBK.ANI", 120, false, true, true, false);
			displayFloppyDialogRecords(last, 3, 1);
		} else {
			Common::fileWarning(mystery.fileName(), "the solved chain is malformed");
			displayFloppyDialogRecords(block + 1, n, 1);
		}
	}
	if (music && soundOption)
		stopMusic();
	updateProgressAfterSolve();

	if (audio && soundOption) {
		Common::File ending;
		// Mystery 3 reads E3.BIN. Its first byte, 0 to 2, selects voice slot 21 to 23; a larger
		// one plays nothing and only warns. A file that is absent or empty is passed over
		// silently.
		if (ending.open(Common::Path(Common::String::format("E%u.BIN", number))) && ending.size() > 0) {
			const byte b = ending.readByte();
			if (b <= 2) {
				audio->playFloppyVoiceSlot(21 + b, partner);
				audio->waitForVoiceDone(60000);
			} else {
				Common::fileWarning(ending, "voice %u is none of the three endings' voices", b);
			}
		}
	}
	doShowEnding(number, true);
	mystery.clear();
	saveProfileAfterSolve();
	nextScreen = kScreenAction;
}

void ZUBEngine::floppyWrongPick(int picked, const Picture &galleryBackground) {
	(void)galleryBackground;
	const uint16 pictureNumber = mystery.suspectWord((uint)picked, 0, 0);
	const uint16 alibiOffset = mystery.alibiTextOffset((uint)picked);
	if (music && soundOption)
		music->playFile("fanfare2.xmi", false);

	Picture background, suspect, balloon;
	const bool haveBackground = pictures.getPicture(62, background);
	const bool haveSuspect = pictureNumber != 0 && pictures.getPicture(pictureNumber, suspect);

	Common::String text;
	// Besides the 0xFFFF marker, an offset past the end of the data also counts as no alibi, and
	// the scene is then shown without text.
	if (alibiOffset != 0xFFFF && alibiOffset < mystery.dataSize())
		text = parseString(mystery.dataTextAt(alibiOffset), playerName, partner, mystery.fileName());
	// Used when the alibi has no digit in front; it is the same balloon that digit 2 selects.
	uint chosen = 44;
	int digit;
	if (leadingDigit(text, digit)) {
		chosen = kFloppyAlibiBalloons[digit];
		text = withoutLeadingDigit(text);
	}
	const uint fitted = fitBalloonToText(chosen, text);

	Graphics::ManagedSurface s(320, 200);
	s.clear(0);
	if (haveBackground)
		s.blitFrom(background.surface, Common::Point(0, 0));
	if (haveSuspect)
		blitKeyed(s, suspect, 130, 90);
	// These hold only if the balloon cannot be loaded, when the text is still drawn from this
	// corner.
	int x = 33, y = 1;
	const uint entry = fitted & 127;
	if (balloons.loadEntry(entry, balloon)) {
		x = (320 - balloon.width()) / 2;
		// Centres the balloon in the 90 rows above the suspect: a height of 50 gives y = 20. One
		// taller than 90 starts at the top edge.
		y = MAX(0, (90 - balloon.height()) / 2);
		blitKeyed(s, balloon, x, y, (fitted & 128) != 0);
	}
	int left = 5, top = 4, width = 155;
	getBalloonInsets(entry, left, top, width);
	if (!text.empty())
		mainFont.drawWordWrapped(s, x + left, y + top, MAX(8, width), text, 0);
	blitPdaPartner(s, kPdaStandard, getUnpausedMillis(), false, false, isTulmere());
	copyToScreen(s);

	if (!waitForClickOrKey())
		return;
	floppyKDHint(5, mystery.kdTextIndex(), mystery.blobAt(0), mystery.dataSize());
	// The fanfare started at the top runs on under both the alibi and the partner's hint, and is
	// stopped only here.
	if (music && soundOption)
		stopMusic();
	mystery.firstAccusation = 0;
	nextScreen = returnScreen();
}

// Called for the first draw, for every change of selection and for the timed refresh. The
// background is passed in already loaded, so these frequent calls need not fetch it again.
void ZUBEngine::accuseDrawGallery(int selected, Common::Array<Common::Rect> &rects, Common::Array<int> &slots, uint count,
                                  bool withBackground, const Picture &background) {
	Graphics::ManagedSurface s(320, 200);
	s.clear(0);
	if (withBackground)
		s.blitFrom(background.surface, Common::Point(0, 0));
	blitPdaPartner(s, kPdaStandard, getUnpausedMillis(), false, false, isTulmere());
	rects.resize(count);
	slots.resize(count);
	Picture p;
	for (uint i = 0; i < count; i++) {
		rects[i] = Common::Rect();
		slots[i] = -1;
		if (!mystery.suspectShown(i) || !mystery.suspectRecord(i))
			continue;
		const uint16 number = mystery.suspectWord(i, 0, 0);
		if (!pictures.getPicture(number, p))
			continue;
		const Common::Point anchor = kFloppyAnchors[mystery.suspectSlots[i]];
		// Puts the bottom edge of each picture 72 rows below the anchor, so pictures of different
		// heights stand on one line.
		const int x = anchor.x, y = anchor.y - p.height() + 72;
		blitKeyed(s, p, x, y);
		rects[i] = Common::Rect((int16)x, (int16)y, (int16)(x + p.width()), (int16)(y + p.height()));
		slots[i] = (int)i;
		if ((int)i == selected)
			s.frameRect(rects[i], 254);
	}
	copyToScreen(s);
}

} // End of namespace Zub
