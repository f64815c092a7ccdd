// The screens that frame the game: the start-up logo, the title menu, the timed stills the
// script asks for, the game-over screen and the ending's hand-over back to the title. Most
// bring their picture on with the line reveal: even rows from the top down and odd rows from
// the bottom up, one row of each every 2 ms.

#include "common/config-manager.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "graphics/font.h"
#include "graphics/screen.h"

#include "lomvar/cinema.h"
#include "lomvar/lomvar.h"
#include "lomvar/rects.h"
#include "lomvar/translated_pictures.h"
#include "gui/dialogs.h"

namespace Lomvar {

namespace {

const char *const kStillImageHighColorPaths[kStillCount] = {
	"bmp/still/16m/pstill_1.bmp", "bmp/still/16m/pstill_2.bmp", "bmp/still/16m/pstill_3.bmp",
	"bmp/still/16m/pstill_4.bmp", "bmp/still/16m/pstill_5.bmp", "bmp/still/16m/pgood.bmp",
	"bmp/still/16m/pbad.bmp", "bmp/still/16m/pstaff.bmp"
};

const uint32 kGoodEndingStillId = 57;
const uint32 kBadEndingStillId = 58;

// The game-over text's box.
const StaticRect kGameOverTextBox = { 100, 200, 540, 400 };

bool gameCompleted() {
	return ConfMan.hasKey("qex_completed") && ConfMan.getBool("qex_completed");
}

} // End of anonymous namespace

bool QEXEngine::blitScreenWithLineReveal(const Graphics::Surface &picture, bool presentAtEnd) {
	if (!screen)
		return true;
	const uint32 loads = loadCount;
	WaitScope wait(waitDepth);
	// The whole screen is drawn anew: no choice's buttons stay.
	leftChoiceSet = 0;
	leftChoicePressed = 0;
	const int w = MIN<int>(picture.w, 640);
	const int h = MIN<int>(picture.h, 480);
	const int pairs = (h + 1) / 2;
	const uint32 start = getUnpausedMillis();
	int i = 0;
	while (i < pairs && !shouldQuit()) {
		const uint32 elapsed = getUnpausedMillis() - start;
		const int target = (int)MIN<uint32>(elapsed / 2 + 1, (uint32)pairs);
		if (target <= i) {
			pollEvents(false);
			if (loadCount != loads)
				return false;
			serviceCursorRefresh(false);
			_system->delayMillis(1);
			continue;
		}
		for (int k = i; k < target; k++) {
			const int top = 2 * k;
			const int bottom = h - 1 - 2 * k;
			if (top < h)
				screen->blitFrom(picture, Common::Rect(0, top, w, top + 1), Common::Point(0, top));
			if (bottom != top && bottom >= 0)
				screen->blitFrom(picture, Common::Rect(0, bottom, w, bottom + 1), Common::Point(0, bottom));
		}
		i = target;
		if (presentAtEnd || i < pairs)
			screen->update();
		pollEvents(false);
		if (loadCount != loads)
			return false;
	}
	return true;
}

bool QEXEngine::showInitialLogoScreen() {
	// The start stops with the file's name when the logo cannot be read.
	SurfacePtr logo(loadProgramBitmap("16mlogo.bmp"));
	if (!logo)
		return false;
	const bool revealed = blitScreenWithLineReveal(*logo, true);
	logo.reset();
	// A game loaded meanwhile shows its own screen.
	if (!revealed)
		return true;
	screenMode = kScreenModeLogo;
	titleActive = false;
	systemOpenedFromTitle = false;
	logoTicks = 0;
	lastTickTime = getUnpausedMillis();
	return true;
}

bool QEXEngine::transitionFromLogoToTitle() {
	if (!showTitleScreen())
		return false;
	startMenuBackgroundMusic();
	return true;
}

bool QEXEngine::showTitleScreen() {
	stopGameOverMusic();
	const Graphics::PixelFormat format = screenFormat();
	if (titleBitmap && titleBitmap->format != format) {
		cinemaViewer.reset();
		titleBitmap.reset();
	}
	// The movie gallery is offered once the game was completed; it comes with the engine data.
	const bool completed = gameCompleted();
	if (completed && engineDataLoaded && !cinemaViewer) {
		cinemaViewer.reset(new CinemaViewer(*this));
		if (!cinemaViewer->load())
			cinemaViewer.reset();
	}
	const bool showGallery = completed && cinemaViewer;
	if (titleBitmap && titleShowsCinemaButton != showGallery)
		titleBitmap.reset();
	titleShowsCinemaButton = showGallery;
	if (!titleBitmap) {
		// A title picture that failed is told once; the file does not change while the game runs.
		if (titlePictureFailed)
			return false;
		titleBitmap.reset(loadBitmap("16mtitle.bmp"));
		if (!titleBitmap) {
			titlePictureFailed = true;
			// The file named is the one read (or looked for), not the name the game asks by.
			Common::fileWarning(programBitmapFile("16mtitle.bmp"), "QEXEngine::showTitleScreen(): the title picture is missing or unreadable");
			return false;
		}
		if (titleBitmap && translationLoaded)
			applyTranslatedTitleMenu(*titleBitmap, translation);
		if (titleBitmap && titleShowsCinemaButton)
			CinemaViewer::drawTitleButton(*this, *titleBitmap);
	}
	if (!titleBitmap)
		return false;
	if (!blitScreenWithLineReveal(*titleBitmap, true))
		return true;
	screenMode = kScreenModeNone;
	titleActive = true;
	systemOpenedFromTitle = false;
	saveLoadPanelOverTitle = false;
	return true;
}

void QEXEngine::drawTitleButton(uint index, bool pressed) {
	if (!titleBitmap || !screen || index < 1 || index > 4)
		return;
	const ButtonControlRecord &button = kTitleButtonTable[index];
	const int sourceX = pressed ? 162 : button.x;
	const int sourceY = pressed ? (int)(index + 22) * 32 : button.y;
	if (!pieceFitsInside(*titleBitmap, sourceX, sourceY, button.width, button.height))
		return;
	screen->blitFrom(*titleBitmap, Common::Rect(sourceX, sourceY, sourceX + button.width, sourceY + button.height),
	                 Common::Point(button.x, button.y));
	screen->update();
}

void QEXEngine::restoreTitleScreenRegion(const Common::Rect &rect, bool update) {
	if (!titleBitmap || !screen)
		return;
	Common::Rect area = rect;
	area.clip(Common::Rect(0, 0, titleBitmap->w, titleBitmap->h));
	area.clip(Common::Rect(0, 0, screen->w, screen->h));
	if (area.isEmpty())
		return;
	screen->blitFrom(*titleBitmap, area, Common::Point(area.left, area.top));
	if (update)
		screen->update();
}

bool QEXEngine::startNewGameFromTitle() {
	// A new game's play time counts from 0, as its saves show.
	setTotalPlayTime(0);
	cinemaViewer.reset();
	titleActive = false;
	systemOpenedFromTitle = false;
	stopMenuBackgroundMusic();
	stopGameOverMusic();
	if (screen) {
		screen->fillRect(Common::Rect(0, 0, screen->w, screen->h), screen->format.RGBToColor(0, 0, 0));
		screen->update();
	}
	stateDword(kStateSequence) = 1;
	if (playNumberedMovie(kOpeningMovie, true))
		return true;
	// Without the opening the game starts as it would after it.
	dispatchAfterMovie();
	return false;
}

uint32 QEXEngine::shownStillId() const {
	return screenMode == kScreenModeStill && stillIndex >= 0 && stillIndex < kStillCount ? kFirstStillId + (uint32)stillIndex : 0;
}

bool QEXEngine::showPendingStillImageScreen() {
	const uint32 id = stateDword(kStateStillRequest);
	if (id == 0)
		return false;
	const uint32 index = id - kFirstStillId;
	if (index >= kStillCount) {
		warning("QEXEngine::showPendingStillImageScreen(): Unsupported still id %d", (int)id);
		stateDword(kStateStillRequest) = 0;
		return false;
	}
	SurfacePtr still(loadDiscBitmap(kStillImageHighColorPaths[index]));
	if (!still) {
		// The request stays, and the next pass of the dispatcher reads the picture again.
		scriptWork += kScreenWork;
		return false;
	}
	if (translatesEditionPictures())
		applyTranslatedStillImage(*still, (int)index, translation);
	if (screen) {
		drawPictureClipped(*still, Common::Point(0, 0));
		screen->update();
	}
	still.reset();
	if ((id == kGoodEndingStillId || id == kBadEndingStillId) && !gameCompleted()) {
		ConfMan.setBool("qex_completed", true);
		GUI::writeSettingsOrTellOnce();
		titleBitmap.reset();
	}
	screenMode = kScreenModeStill;
	stillTicks = 0;
	lastTickTime = getUnpausedMillis();
	stillIndex = (int32)index;
	stateDword(kStateStillRequest) = 0;
	return true;
}

void QEXEngine::completePendingStillImageScreen() {
	if (screenMode != kScreenModeStill)
		return;
	if (stateDword(kStatePlainPresentation) == 0)
		showMainSceneScreen();
	processGameStateDispatcher(true);
}

uint32 fitGameOverLine(const Graphics::Font &font, const Common::U32String &text, uint32 start, int width) {
	// The line's width grows a character at a time, as the font measures a string: each
	// character's width and the kerning before it. A line of characters without width then
	// costs a pass, not one for each of its characters.
	const uint32 length = text.size();
	uint32 j = start, end = start;
	int lineWidth = 0;
	while (j < length && text[j] != 10) {
		if (j > start)
			lineWidth += font.getKerningOffset(text[j - 1], text[j]);
		lineWidth += font.getCharWidth(text[j]);
		j++;
		if (lineWidth <= width)
			end = j;
		else
			break;
	}
	if (end == start && j > start)
		end = start + 1;
	if (j < length && text[j] == 10)
		end = j;
	return end;
}

bool QEXEngine::dispatchGameOverScreen() {
	stopSceneIdleMovie();
	stopMapMoveMovie();
	stopActiveMovie();
	stopMenuBackgroundMusic();
	sceneChoiceActive = false;
	mapControlsActive = false;
	freeSceneChoiceBacking();

	SurfacePtr picture(loadDiscBitmapFromAnyDisc("bmp/still/16m/pover.bmp"));
	if (!picture)
		return false;

	const uint32 message = stateDword(kStateSelectedChoice);
	const Graphics::Font *gameOverTextFont = getGameOverFont();
	if (message < gameOverTexts.size() && !gameOverTexts[message].empty() && gameOverTextFont) {
		const Common::U32String &text = gameOverTexts[message];
		const Graphics::Font &font = *gameOverTextFont;
		const uint32 white = picture->format.RGBToColor(255, 255, 255);
		const int boxWidth = kGameOverTextBox.width();
		const uint32 length = text.size();
		int y = kGameOverTextBox.top - (gameDescription && gameDescription->desc.language == Common::KO_KOR ? 1 : 0);
		uint32 i = 0;
		while (i < length && y < kGameOverTextBox.bottom) {
			const uint32 end = fitGameOverLine(font, text, i, boxWidth);
			font.drawString(picture.get(), text.substr(i, end - i), kGameOverTextBox.left, y, boxWidth, white,
			                Graphics::kTextAlignLeft, 0, false);
			y += font.getFontHeight() + 2;
			i = end;
			if (i < length && text[i] == 10)
				i++;
		}
	}

	if (!blitScreenWithLineReveal(*picture, false))
		return true;
	picture.reset();
	screenMode = kScreenModeGameOver;
	gameOverTicks = 0;
	lastTickTime = getUnpausedMillis();
	if (screen)
		screen->update();
	startGameOverMusic();
	return true;
}

bool QEXEngine::dispatchEndingStillDisplayState() {
	screenMode = kScreenModeGameOver;
	return true;
}

} // End of namespace Lomvar
