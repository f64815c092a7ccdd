// The game's fixed sequences: the Merrifest in four screen quarters, the hypnosis spiral that
// follows it, and the ending.

#include "frellington/frellington.h"
#include "frellington/gxlarchive.h"
#include "frellington/logic.h"
#include "frellington/screen.h"

namespace Frellington {

namespace {

// _merrifestListFlags2
const byte kAllPreparationsDone = 0x04;
const byte kMerrifestOver = 0x08;

// Four of these fit a 320 by 200 screen with a margin of 2 pixels and a gap of 4: the left edges
// are at 2 and 162 (162 + 156 = 318), the top edges at 2 and 102 (102 + 96 = 198).
const int kQuarterWidth = 156;
const int kQuarterHeight = 96;

// The number of hypnosis lines, one per turn of the spiral.
const int kHypnosisLines = 17;

} // End of anonymous namespace

// Reads the picture from the engine's current room library, so handleMerrifest has to open "e00"
// before the first call.
void GameLogic::showMerrifestQuarter(const char *picture, int x, int y) {
	QJSurface quarter(kQuarterWidth, kQuarterHeight);
	_engine->drawImageToSurface(_engine->_roomGxl.get(), picture, &quarter, 0, 0);
	_engine->drawSpiralEffect(&quarter, x, y, 2, 2);
}

void GameLogic::handleMerrifest() {
	_engine->openAlternateRoomLibrary("e00");
	_engine->_screen->clear(0);
	_engine->drawRoomImageToScreen("text.pcx", 44, 77);
	_engine->paletteFadeIn(0, 256, 8);
	_engine->waitSeconds(5);
	_engine->paletteFadeOut(0, 256, 8);

	// Drawn while the palette is faded out, so it first shows with the fade-in below.
	_engine->drawRoomImageToScreen("backgb.pcx", 0, 0);
	_engine->_musicIndex = 1;
	_engine->changeMusic();
	_engine->paletteFadeIn(0, 256, 4);

	// The four quarters: the phone, the bike, the board and the band.
	const auto phone = [this] { _engine->playAnimation("phone", 1, 12, 2, 14, 0, 125); };
	const auto bike = [this] { _engine->playAnimationLoops("bike", 1, 4, 211, 104, 0, 100, 2); };
	const auto band = [this] { _engine->playAnimationLoops("band", 1, 4, 162, 44, 0, 125, 2); };
	// The frames follow on from call to call: 1 to 4 play first, then board(5, 2) shows 5 and 6,
	// and so on up to 11 and 12.
	const auto board = [this](int first, int count) { _engine->playAnimation("board", first, count, 13, 127, 0, 150); };
	// Each animation lies inside its own quarter, so the quarter has to be in place before its
	// animation first plays; drawn later, it would cover the frames.
	showMerrifestQuarter("backul.pcx", 2, 2);
	phone();
	showMerrifestQuarter("backlr.pcx", 162, 102);
	bike();
	showMerrifestQuarter("backll.pcx", 2, 102);
	_engine->playAnimation("board", 1, 4, 13, 127, 0, 100);
	_engine->waitSeconds(1);
	showMerrifestQuarter("backur.pcx", 162, 2);
	band();
	board(5, 2);

	phone();
	board(7, 2);
	bike();
	band();
	board(9, 2);
	bike();
	board(11, 2);

	_engine->playSound("ss41.snd", 0);
	_engine->playAnimationLoops("board", 12, 2, 13, 127, 0, 150, 9);
	board(13, 1);
	_engine->waitSeconds(2);

	handleHypnosisCutscene();

	_engine->paletteFadeOut(0, 256, 4);
	_engine->_screen->clear(0);
	// Swaps the two bits and keeps the others: 0x07 becomes 0x0f, then 0x0b.
	_merrifestListFlags2 = (_merrifestListFlags2 | kMerrifestOver) & ~kAllPreparationsDone;
	_engine->setBexelPosition(113, 120);
	_engine->setFennickPosition(131, 112);
	_engine->_isTextVisible = false;
	_engine->changeRoom(13);
}

void GameLogic::handleHypnosisCutscene() {
	{
		// The block frees this full-screen surface before the long loop starts.
		QJSurface start(320, 200);
		_engine->drawImageToSurface(_engine->_roomGxl.get(), "spstart.pcx", &start, 0, 0);
		_engine->drawRandomEffect(&start, 0, 0, 4, 4);
	}
	for (int i = 0; i < kHypnosisLines; i++) {
		// The spiral starts at row 38, so rows 0 to 37 belong to the text; without the clearing,
		// the previous line would show behind the next.
		_engine->_screen->fillRect(0, 0, 319, 37, 0);
		_engine->displayText("e00", i, 0, 156, 0, 0);
		_engine->playAnimation("spiral", 0, 14, 77, 38, 0, 200);
	}
	// The last line again, at the bottom and at the top by turns.
	for (int k = 0; k < 3; k++) {
		// Each strip is wiped before the line is drawn in the other one, so a single copy shows at
		// a time; the last pass leaves it at the top.
		_engine->_screen->fillRect(0, 0, 319, 37, 0);
		_engine->drawCurrentText(164, 170, nullptr);
		_engine->playAnimation("spiral", 0, 15, 77, 38, 0, 100);
		_engine->_screen->fillRect(0, 140, 319, 199, 0);
		_engine->drawCurrentText(164, 0, nullptr);
		_engine->playAnimation("spiral", 0, 15, 77, 38, 0, 100);
	}
}

void GameLogic::showEnding() {
	// The ending reads its pictures from an archive of its own, freed on return, and does not
	// depend on which room library is open.
	Common::ScopedPtr<GxlArchive> archive(new GxlArchive("e01"));
	Screen *screen = _engine->_screen.get();

	_engine->paletteFadeOut(0, 256, 64);
	screen->clear(0);
	_engine->drawImageToScreen(archive.get(), "backg.pcx", 0, 0);
	_engine->drawImageToScreen(archive.get(), "tv01.pcx", 180, 74);
	_engine->_musicIndex = 1;
	_engine->changeMusic();
	_engine->paletteFadeIn(0, 256, 3);

	for (int i = 1; i <= 38; i++) {
		_engine->drawImageToScreen(archive.get(), Common::String::format("tv%02d.pcx", i).c_str(), 180, 74);
		_engine->waitMillis(100);
	}
	_engine->waitSeconds(1);
	{
		Common::ScopedPtr<QJSurface> last(archive->loadSurface("tv40.pcx"));
		_engine->drawRandomEffect(last.get(), 180, 74, 1, 1);
	}
	_engine->waitSeconds(3);

	// The last picture slides in from the right over the screen as it stands.
	screen->saveScreenshot();
	Common::ScopedPtr<QJSurface> oldPicture;
	if (screen->screenshot())
		oldPicture.reset(new QJSurface(*screen->screenshot()));
	Common::ScopedPtr<QJSurface> newPicture(archive->loadSurface("backgv.pcx"));
	if (oldPicture && newPicture) {
		QJSurface work(320, 200);
		// The limits on height here, and on width in the loops, keep a picture smaller than the
		// screen from being read past its edge.
		const int oldHeight = MIN<int>(200, oldPicture->h), newHeight = MIN<int>(200, newPicture->h);
		// j is how many columns the old picture has moved left. At j = 3 its columns 3 to 318 land
		// on 0 to 315, and the new picture's columns 0 to 2 on 316 to 318.
		for (int j = 3; j <= 318; j++) {
			for (int y = 0; y < oldHeight; y++)
				for (int x = j; x < MIN<int>(319, oldPicture->w); x++)
					*(byte *)work.getBasePtr(x - j, y) = *(const byte *)oldPicture->getBasePtr(x, y);
			for (int y = 0; y < newHeight; y++)
				for (int x = 0; x < MIN<int>(j, newPicture->w); x++)
					*(byte *)work.getBasePtr(319 - j + x, y) = *(const byte *)newPicture->getBasePtr(x, y);
			screen->drawSurface(&work, 0, 0);
		}
	}
	// The slide stops one column short, with the new picture starting at x = 1, so this draw puts
	// it in its final place.
	screen->drawSurface(newPicture.get(), 0, 0);

	{
		Common::ScopedPtr<QJSurface> zoom(archive->loadSurface("zoom1.pcx"));
		_engine->drawRandomEffect(zoom.get(), 0, 0, 4, 4);
	}
	_engine->waitSeconds(2);
	{
		Common::ScopedPtr<QJSurface> zoom(archive->loadSurface("zoomt.pcx"));
		_engine->drawRandomEffect(zoom.get(), 0, 0, 2, 2);
	}
	_engine->playSound("sv42.snd", 1);
	_engine->waitMillis(100);
	_engine->playSound("sv34.snd", 1);
	_engine->waitSeconds(5);
	_engine->paletteFadeOut(0, 256, 4);
}

} // End of namespace Frellington
