// The main scene screen and the game clock. Between movies the story waits here: the day's (or
// night's) main picture with an analog clock and the day chip in its lower left corner, the
// scene's picture in the 400x200 scene area and up to nine choice buttons on the right. A
// choice writes its value into state word 9 and the clock advance of that choice (l_tim.bin)
// is kept until the clock is next drawn.
//
// The clock is state word 3, in minutes; the time of day is the value modulo 1440. Every change
// of it is written to the log as a date and time.

#include <math.h>

#include "common/debug.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "graphics/font.h"
#include "graphics/fontman.h"
#include "graphics/screen.h"

#include "lomvar/lomvar.h"
#include "lomvar/rects.h"

namespace Lomvar {

// The nine buttons stand in one column, 46 pixels apart and 40 high, so their rectangles never
// overlap; the last ends at row 456. Entry 0 has no size and contains no point.
const ButtonControlRecord kSceneChoiceButtonTable[10] = {
	{ 100, 0, 0, 0, 0 },
	{ 101, 432, 48, 192, 40 },
	{ 102, 432, 94, 192, 40 },
	{ 103, 432, 140, 192, 40 },
	{ 104, 432, 186, 192, 40 },
	{ 105, 432, 232, 192, 40 },
	{ 106, 432, 278, 192, 40 },
	{ 107, 432, 324, 192, 40 },
	{ 108, 432, 370, 192, 40 },
	{ 109, 432, 416, 192, 40 }
};

// Button 4 gives 8 and button 8 gives 128. Entry 9 equals kMoveChoiceValue, since labels stop at
// eight and the ninth button can only be the move choice.
const byte kSceneChoiceValueByButtonIndex[10] = { 0, 1, 2, 4, 8, 16, 32, 64, 128, 255 };

namespace {

const int kMaxChoiceButtons = 9;
// One less than the buttons, which leaves a place for the move choice; it is also the length of a
// set's row in choiceTimeBytes.
const int kMaxChoiceLabels = 8;
const uint32 kMoveChoiceValue = 255;
const uint32 kChoicePressMillis = 80;

const Common::Rect kSceneArea(16, 48, 416, 248);
const int kSceneAreaWidth = 400;
const int kSceneAreaHeight = 200;
// The empty button's face in the main picture, below the 480 rows that reach the screen.
const int kButtonFaceX = 0;
const int kButtonFaceY = 528;

// The clock: its face in the main and map pictures, the centre of its hands and the day chip.
const int kClockFaceX = 37;
const int kClockFaceY = 359;
const int kClockFaceSize = 96;
// Covers both the clock's face (x 37 to 133) and the day chip (x 140 to 228).
const Common::Rect kClockDirtyRect(37, 359, 228, 455);
const int kClockCentreX = 85;
const int kClockCentreY = 408;
const int kHourHandLength = 25;
const int kMinuteHandLength = 32;
const int kChipWidth = 88;
const int kChipHeight = 50;
const Common::Point kChipPosition(140, 364);
const int kMinutesPerDay = 1440;
const double kRadiansPerDegree = 0.017453292519943295;

// Remainder with the sign of the dividend, as the clock's arithmetic has it.
int32 signedRemainder(int32 value, int32 divisor) {
	// A negative value stays negative: -30 modulo 1440 is -30, not 1410.
	return value % divisor;
}

// The outer end of a hand at an angle counted clockwise from twelve o'clock, hence the sine for x
// and the cosine taken away from y, which grows downwards. Adding 0.5 before floor rounds to the
// nearest pixel: 90 degrees at length 32 gives (117, 408).
Common::Point handEnd(double degrees, int length) {
	const double radians = degrees * kRadiansPerDegree;
	return Common::Point((int16)(kClockCentreX + (int)floor(sin(radians) * length + 0.5)),
	                     (int16)(kClockCentreY - (int)floor(cos(radians) * length + 0.5)));
}

} // End of anonymous namespace

const Graphics::Surface *QEXEngine::getMainSceneBitmap() {
	// Callers only read this picture and do not free it; drawMainSceneScreen loads one of its own
	// to draw the hands into.
	return getUiBitmap(stateDword(kStateNightFlag) != 0 ? "16mmainn.bmp" : "16mmain.bmp");
}

int32 QEXEngine::sceneChoiceLabelCount(int32 set) const {
	if (set < 0 || (uint32)set >= sceneChoiceTexts.size())
		return 0;
	return MIN<int32>((int32)sceneChoiceTexts[set].size(), kMaxChoiceLabels);
}

void QEXEngine::layOutSceneChoiceButtons(int32 set) {
	// The move choice takes the button right after the labels: three labels put it on button 4,
	// eight or more on button 9. The button count includes it only when it is offered, so the
	// state word must be set before this call. The set is not checked here; callers make sure that
	// it has texts.
	moveChoiceButtonIndex = MIN<int32>((int32)sceneChoiceTexts[set].size() + 1, kMaxChoiceButtons);
	sceneChoiceButtonCount = stateDword(kStateMoveOffered) != 0 ? moveChoiceButtonIndex : moveChoiceButtonIndex - 1;
}

// Puts the set named by the state words on offer and returns true once its buttons accept input.
// On false there is nothing to choose, but the main scene is still the current screen mode.
bool QEXEngine::showActiveSceneChoiceControls() {
	const int32 set = (int32)stateDword(kStateChoiceSet);
	leftChoiceSet = 0;
	leftChoicePressed = 0;
	// On the scene or its replay the picture is already there, so only other screens need it drawn
	// again.
	if (screenMode != kScreenModeMainScene && screenMode != kScreenModeSceneMovieReplay)
		showMainSceneScreen();
	screenMode = kScreenModeMainScene;
	if (set == 0)
		return false;
	if (set < 0 || (uint32)set >= sceneChoiceTexts.size() || sceneChoiceTexts[set].empty()) {
		warning("QEXEngine::showActiveSceneChoiceControls(): Scene choice set %d has no parsed text", set);
		return false;
	}

	// The table has two bytes for each set, counted from 1, and the second tells whether moving is
	// offered: set 3 reads byte 5. A table too short for the set offers no move.
	const uint32 moveIndex = 2 * (uint32)set - 1;
	stateDword(kStateMoveOffered) = moveIndex < choiceTableBytes.size() ? choiceTableBytes[moveIndex] : 0;
	layOutSceneChoiceButtons(set);

	SurfacePtr scene(loadDiscBitmap(Common::String::format("bmp/select/16m/sel%03d.bmp", set)));
	// Without a picture the scene area keeps what it shows and the choice goes on.
	if (scene && screen) {
		const int w = MIN<int>(scene->w, kSceneAreaWidth);
		const int h = MIN<int>(scene->h, kSceneAreaHeight);
		screen->blitFrom(*scene, Common::Rect(0, 0, w, h), Common::Point(kSceneArea.left, kSceneArea.top));
	}
	scene.reset();

	// The strip comes before the capture and the buttons after it, so that the backing holds the
	// screen as it is without buttons.
	drawSceneChoiceControlStrip(0, false);
	captureSceneChoiceBacking();
	drawSceneChoiceButtons(set, true, -1);
	// Clicks and keys are ignored until this is set. It must also precede writeContinueState,
	// because saveGameState marks a movie or still request as waiting behind the choices only
	// while this flag is set.
	sceneChoiceActive = true;
	idleTicks = 0;
	writeContinueState();
	return true;
}

// Goes by the set in the state words, and for the move choice by the index of the last layout.
// With three labels and a move on offer, buttons 1 to 4 are visible.
bool QEXEngine::isSceneChoiceButtonVisible(int button) const {
	if (button < 1 || button > kMaxChoiceButtons)
		return false;
	const int32 labels = sceneChoiceLabelCount((int32)stateDword(kStateChoiceSet));
	if (button <= labels)
		return true;
	return button == moveChoiceButtonIndex && stateDword(kStateMoveOffered) != 0;
}

void QEXEngine::captureSceneChoiceBacking() {
	freeSceneChoiceBacking();
	if (!screen)
		return;
	// The union of the nine rectangles is 192x408 pixels at (432, 48), cut to the screen.
	Common::Rect area = kSceneChoiceButtonTable[1].rect();
	for (int n = 2; n <= kMaxChoiceButtons; n++)
		area.extend(kSceneChoiceButtonTable[n].rect());
	area.clip(Common::Rect(0, 0, screen->w, screen->h));
	sceneChoiceBackingRect = area;
	sceneChoiceBacking.reset(new Graphics::Surface());
	sceneChoiceBacking->create(area.width(), area.height(), screen->format);
	sceneChoiceBacking->copyRectToSurface(screen->rawSurface(), 0, 0, area);
}

void QEXEngine::restoreSceneChoiceButtonBacking(int button) {
	if (!sceneChoiceBacking || !screen || button < 1 || button > kMaxChoiceButtons)
		return;
	Common::Rect area = kSceneChoiceButtonTable[button].rect();
	area.clip(sceneChoiceBackingRect);
	if (area.isEmpty())
		return;
	// The backing starts at the first button's corner, so button 3 at (432, 140) is found at (0,
	// 92) in it.
	area.translate(-sceneChoiceBackingRect.left, -sceneChoiceBackingRect.top);
	screen->blitFrom(*sceneChoiceBacking, area,
	                 Common::Point(area.left + sceneChoiceBackingRect.left, area.top + sceneChoiceBackingRect.top));
}

void QEXEngine::restoreSceneChoiceBacking(bool update) {
	if (!sceneChoiceBacking)
		return;
	// Hidden buttons were never drawn and need no restoring.
	for (int n = 1; n <= sceneChoiceButtonCount && n <= kMaxChoiceButtons; n++) {
		if (isSceneChoiceButtonVisible(n))
			restoreSceneChoiceButtonBacking(n);
	}
	if (update && screen)
		screen->update();
}

void QEXEngine::freeSceneChoiceBacking() {
	sceneChoiceBacking.reset();
	sceneChoiceBackingRect = Common::Rect();
}

// The backing is dropped without being put back: the scene area turns black while the buttons, one
// of them pressed, stay visible.
void QEXEngine::clearSceneChoiceAfterSelection() {
	if (screen)
		screen->fillRect(kSceneArea, screen->format.RGBToColor(0, 0, 0));
	freeSceneChoiceBacking();
	if (screen)
		screen->update();
}

Common::U32String QEXEngine::translateSceneChoiceText(int32 set, int32 label) const {
	// Set and label must be valid indexes; nothing is checked here.
	const Common::U32String &fallback = sceneChoiceTexts[set][label];
	return translateTextForDisplay(kTextTranslationSceneChoice, set, label, fallback);
}

void QEXEngine::drawSceneChoiceLabel(const Graphics::Font *font, int button, const Common::U32String &text, bool pressed) {
	if (!font || !screen || button < 1 || button > kMaxChoiceButtons)
		return;
	const ButtonControlRecord &r = kSceneChoiceButtonTable[button];
	const int h = font->getFontHeight();
	const int x = r.x + 10;
	// Centred in the button: a font 16 pixels high starts 12 rows below the top of a 40-pixel
	// button.
	int y = r.y + (r.height - h) / 2;
	if (gameDescription && gameDescription->desc.language == Common::KO_KOR)
		y--;
	const int w = r.width - 10;
	const Graphics::PixelFormat &format = screen->format;
	const uint32 offset = pressed ? format.RGBToColor(255, 211, 131) : format.RGBToColor(246, 211, 104);
	const uint32 colour = pressed ? format.RGBToColor(140, 60, 5) : format.RGBToColor(115, 75, 32);
	Graphics::Surface &surface = screen->rawSurface();
	// The lighter copy, one pixel right and down, goes first so that the darker text lies over it.
	font->drawString(&surface, text, x + 1, y + 1, w, offset, Graphics::kTextAlignLeft, 0, false);
	font->drawString(&surface, text, x, y, w, colour, Graphics::kTextAlignLeft, 0, false);
	// Drawing on the raw surface marks nothing as changed, so the area is added by hand, one pixel
	// larger for the offset copy.
	screen->addDirtyRect(Common::Rect(x, y, x + w + 1, y + h + 1));
}

// A negative pressed draws the whole set unpressed; a button number redraws that button alone in
// its pressed colours and leaves the others as they are.
void QEXEngine::drawSceneChoiceButtons(int32 set, bool update, int pressed) {
	if (!screen)
		return;
	const Graphics::Font *font = uiFont.get();
	if (!font)
		font = FontMan.getFontByUsage(Graphics::FontManager::kGUIFont);
	// Should this fail too, the buttons appear without words, as drawSceneChoiceLabel draws
	// nothing without a font.
	if (!font)
		font = FontMan.getFontByUsage(Graphics::FontManager::kConsoleFont);

	// The old text has to go first, or a label drawn in other colours would mix with it where no
	// face covers it.
	if (pressed < 0)
		restoreSceneChoiceBacking(false);
	else if (pressed <= kMaxChoiceButtons && sceneChoiceBacking)
		restoreSceneChoiceButtonBacking(pressed);

	// The faces.
	const Graphics::Surface *main = getMainSceneBitmap();
	if (main) {
		for (int n = 1; n <= sceneChoiceButtonCount && n <= kMaxChoiceButtons; n++) {
			if ((pressed >= 0 && n != pressed) || !isSceneChoiceButtonVisible(n))
				continue;
			const ButtonControlRecord &r = kSceneChoiceButtonTable[n];
			// A picture without the face costs only the face; the label is still drawn.
			if (!pieceFitsInside(*main, kButtonFaceX, kButtonFaceY, r.width, r.height))
				continue;
			screen->blitFrom(*main, Common::Rect(kButtonFaceX, kButtonFaceY, kButtonFaceX + r.width, kButtonFaceY + r.height),
			                 Common::Point(r.x, r.y));
		}
	}

	// The labels.
	const int32 labels = sceneChoiceLabelCount(set);
	if (pressed < 0) {
		for (int32 j = 0; j < labels && j < sceneChoiceButtonCount && j + 1 <= kMaxChoiceButtons; j++)
			drawSceneChoiceLabel(font, j + 1, translateSceneChoiceText(set, j), false);
	} else if (pressed >= 1 && pressed <= labels) {
		drawSceneChoiceLabel(font, pressed, translateSceneChoiceText(set, pressed - 1), true);
	}
	// The move choice has one label for all sets, kept apart from the set's own texts, so the
	// loops above do not draw it.
	if ((pressed < 0 || pressed == moveChoiceButtonIndex) && stateDword(kStateMoveOffered) != 0 &&
	    moveChoiceButtonIndex >= 1 && moveChoiceButtonIndex <= kMaxChoiceButtons) {
		const Common::U32String text = translateTextForDisplay(kTextTranslationSceneChoiceMove, 0, 0, moveChoiceLabel);
		drawSceneChoiceLabel(font, moveChoiceButtonIndex, text, pressed == moveChoiceButtonIndex);
	}

	if (update)
		screen->update();
}

// Shows the buttons of a choice already made, for a loaded game whose movie plays over the scene.
// It follows showMainSceneScreen, which would clear the two fields set here. sceneChoiceActive
// stays false, so the buttons take no input.
void QEXEngine::drawLeftChoiceButtons(int32 set, int32 pressed) {
	if (set <= 0 || (uint32)set >= sceneChoiceTexts.size() || sceneChoiceTexts[set].empty())
		return;
	layOutSceneChoiceButtons(set);
	drawSceneChoiceButtons(set, false, -1);
	if (pressed >= 1 && pressed <= kMaxChoiceButtons && isSceneChoiceButtonVisible(pressed))
		drawSceneChoiceButtons(set, false, pressed);
	// Kept so that saving again under the same movie stores these buttons once more.
	leftChoiceSet = set;
	leftChoicePressed = pressed;
	if (screen)
		screen->update();
}

void QEXEngine::handleSceneChoiceClick(const Common::Point &point) {
	if (!sceneChoiceActive)
		return;
	for (int n = 1; n <= sceneChoiceButtonCount && n <= kMaxChoiceButtons; n++) {
		if (isSceneChoiceButtonVisible(n) && kSceneChoiceButtonTable[n].rect().contains(point)) {
			handleSceneChoiceSelection(n);
			return;
		}
	}
}

void QEXEngine::handleSceneChoiceKeyboardSelection(int number) {
	if (!sceneChoiceActive || number < 1 || number > kMaxChoiceButtons)
		return;
	// Key 9 picks the move choice wherever it stands: with three labels, both 4 and 9 choose
	// button 4. Without a move on offer, 9 is refused by the visibility check.
	if (number == kMaxChoiceButtons && stateDword(kStateMoveOffered) != 0)
		handleSceneChoiceSelection(moveChoiceButtonIndex);
	else
		handleSceneChoiceSelection(number);
}

// Shows the button pressed for a moment, writes the choice into the state and hands over to the
// dispatcher.
void QEXEngine::handleSceneChoiceSelection(int button) {
	if (!sceneChoiceActive || button < 1 || button > sceneChoiceButtonCount || button > kMaxChoiceButtons ||
	    !isSceneChoiceButtonVisible(button))
		return;
	const int32 set = (int32)stateDword(kStateChoiceSet);
	drawSceneChoiceButtons(set, true, button);
	// They stay so until the screen is drawn again, under a movie the choice asks for.
	leftChoiceSet = set;
	leftChoicePressed = button;
	// sceneChoiceActive is still set during this wait, so a save made meanwhile is one of the open
	// choice. If the wait returns false, nothing of the choice is written.
	if (!delayWithEventPolling(kChoicePressMillis))
		return;
	stopSceneIdleMovie();
	sceneChoiceActive = false;
	stateDword(kStateMovieHistoryCount) = 0;

	// Moving writes no clock advance of its own.
	if (button == moveChoiceButtonIndex && stateDword(kStateMoveOffered) != 0) {
		stateDword(kStateSelectedChoice) = kMoveChoiceValue;
	} else {
		stateDword(kStateSelectedChoice) = kSceneChoiceValueByButtonIndex[button];
		// Eight bytes for each set, one for each label: set 3, button 2 reads byte 17. The byte is
		// signed, so 0xF6 would set the clock back ten minutes.
		const uint32 k = (uint32)(set - 1) * 8 + (uint32)(button - 1);
		if (k < choiceTimeBytes.size())
			pendingClockTickDelta = (int8)choiceTimeBytes[k];
	}
	clearSceneChoiceAfterSelection();
	// Comes last, when the chosen value and the clock advance are in place and the choice no
	// longer takes input.
	processGameStateDispatcher(true);
}

bool QEXEngine::showMainSceneScreen() {
	stopMapMoveMovie();
	sceneChoiceActive = false;
	mapControlsActive = false;
	freeSceneChoiceBacking();
	return drawMainSceneScreen(true);
}

bool QEXEngine::drawMainSceneScreen(bool reveal) {
	// A picture of its own, because the clock is drawn into it; the one from getMainSceneBitmap
	// must keep a face without hands for erasing them.
	SurfacePtr picture(loadBitmap(stateDword(kStateNightFlag) != 0 ? "16mmainn.bmp" : "16mmain.bmp"));
	if (!picture)
		return false;
	// Before the clock is drawn, so that the picture already appears with the new time.
	applyPendingClockTickDelta();
	renderClockAndChipToSurface(*picture, 0, (int32)stateDword(kStateClock));
	if (reveal) {
		// When the reveal returns false, the screen mode, the left buttons and the tick time stay
		// as they are, though the result is still true.
		if (!blitScreenWithLineReveal(*picture, false))
			return true;
	} else if (screen) {
		// Rows from 480 on hold artwork such as the button face and must not reach the screen.
		const int w = MIN<int>(picture->w, 640);
		const int h = MIN<int>(picture->h, 480);
		screen->blitFrom(*picture, Common::Rect(0, 0, w, h), Common::Point(0, 0));
	}
	picture.reset();
	leftChoiceSet = 0;
	leftChoicePressed = 0;
	screenMode = kScreenModeMainScene;
	idleTicks = 0;
	lastTickTime = getUnpausedMillis();
	if (screen)
		screen->update();
	return true;
}

void QEXEngine::applyPendingClockTickDelta() {
	// The unsigned sum wraps, so a negative advance works: 100 with -10 gives 90.
	stateDword(kStateClock) += (uint32)pendingClockTickDelta;
	// Cleared at once, so that drawing the clock again does not add the same advance twice.
	pendingClockTickDelta = 0;
	notifyGameClockTicksChanged();
}

Common::String QEXEngine::formatGameClock(uint32 dayIndex, int32 ticks) {
	const int32 minutes = signedRemainder(ticks, kMinutesPerDay);
	// Day index 0 at 1140 minutes gives "11/10 19:00"; indexes above 4 are shown as the 14th.
	return Common::String::format("11/%02d %02d:%02d", 10 + CLIP<int32>((int32)dayIndex, 0, 4), minutes / 60, minutes % 60);
}

void QEXEngine::notifyGameClockTicksChanged() {
	const int32 ticks = (int32)stateDword(kStateClock);
	// The clock is drawn far more often than it changes. A load sets the last value to -1, so the
	// loaded time is logged again.
	if (ticks == lastLoggedClockTicks)
		return;
	lastLoggedClockTicks = ticks;
	logInfo("QEX clock: %s (ticks=%d / 0x%04x)\n", formatGameClock(stateDword(kStateRequiredDisc), ticks).c_str(), ticks,
	        (uint32)ticks);
}

void QEXEngine::renderClockAndChipToSurface(Graphics::Surface &target, int hour, int32 ticks) {
	const int32 m = signedRemainder(ticks, kMinutesPerDay);
	// The minutes of the day alone move the hour hand, half a degree each; hour adds 30 degrees
	// for each unit. With hour 0, 1140 minutes give 570 degrees, one turn and 210, which is seven
	// o'clock, and the minute hand points to twelve.
	const double hourAngle = signedRemainder(hour, 24) * 30 + m / 2.0;
	const double minuteAngle = 6.0 * m;
	const uint32 colour = target.format.RGBToColor(80, 80, 80);
	const Common::Point hourEnd = handEnd(hourAngle, kHourHandLength);
	const Common::Point minuteEnd = handEnd(minuteAngle, kMinuteHandLength);
	target.drawThickLine(kClockCentreX, kClockCentreY, hourEnd.x, hourEnd.y, 4, 4, colour);
	target.drawThickLine(kClockCentreX, kClockCentreY, minuteEnd.x, minuteEnd.y, 3, 3, colour);

	const Graphics::Surface *chip = getUiBitmap("16mchip.bmp");
	if (!chip)
		return;
	const int d = CLIP<int32>((int32)stateDword(kStateRequiredDisc), 0, 4);
	// The chips lie side by side in one picture, 88 pixels each: day index 2 starts at x 176. A
	// picture too small for the day's chip draws none.
	if (kChipWidth * d + kChipWidth <= chip->w && chip->h >= kChipHeight) {
		Common::Rect source(kChipWidth * d, 0, kChipWidth * d + kChipWidth, kChipHeight);
		// The target may be smaller than the screen: only what fits is drawn.
		Common::Rect dest(kChipPosition.x, kChipPosition.y, kChipPosition.x + kChipWidth, kChipPosition.y + kChipHeight);
		dest.clip(Common::Rect(0, 0, target.w, target.h));
		// The copy moves raw pixels without converting them, so both formats must be the same.
		if (dest.isEmpty() || chip->format != target.format)
			return;
		// The chip's position is inside any target that holds part of it, so clipping cuts only at
		// the right and bottom and the source keeps its left and top.
		source.setWidth(dest.width());
		source.setHeight(dest.height());
		target.copyRectToSurface(*chip, dest.left, dest.top, source);
	}
}

void QEXEngine::drawAnalogClockAndChip(int hour, int32 ticks, bool update) {
	if (!screen)
		return;
	// The map has its own picture behind the clock, with the face at the same place.
	const Graphics::Surface *face = (screenMode == kScreenModeMap || screenMode == kScreenModeMapMovieReplay)
	                                    ? getUiBitmap("16mmap.bmp")
	                                    : getMainSceneBitmap();
	if (face) {
		// The face erases the old hands; a picture too small for it gives what it holds.
		Common::Rect area(kClockFaceX, kClockFaceY, kClockFaceX + kClockFaceSize, kClockFaceY + kClockFaceSize);
		area.clip(Common::Rect(0, 0, face->w, face->h));
		if (!area.isEmpty())
			screen->blitFrom(*face, area, Common::Point(area.left, area.top));
	}
	renderClockAndChipToSurface(screen->rawSurface(), hour, ticks);
	// The hands and the chip were drawn on the raw surface, which does not record the change.
	screen->addDirtyRect(kClockDirtyRect);
	if (update)
		screen->update();
}

void QEXEngine::drawClockAndChipIndicator(bool update) {
	// Draws the time with any kept advance added, which is why a save counts that advance as
	// already done.
	applyPendingClockTickDelta();
	drawAnalogClockAndChip(0, (int32)stateDword(kStateClock), update);
}

} // End of namespace Lomvar
