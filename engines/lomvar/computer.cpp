// The computer: three group tabs over a 5x4 grid of card slots holding the cards (thirty in all)
// the story has unlocked, and the detail screen of a card, one to four picture pages. Opening a
// card grows inverted rectangle outlines from its slot towards the detail area; closing plays
// them back. Every decision writes its result into state word 9 and runs the script on: the
// card's value 1 to 30, or 255 when the computer is closed.
//
// "256com.bmp" holds, beyond its 640x480 screen, the card icons, the tab strips, the buttons'
// pressed looks and the unavailable marker at fixed places.

#include "common/endian.h"
#include "common/system.h"
#include "graphics/screen.h"

#include "lomvar/lomvar.h"
#include "lomvar/rects.h"
#include "lomvar/translated_pictures.h"

namespace Lomvar {

namespace {

// Entry 0 is an empty place holder. Entry 1 closes the computer; its rectangle is the place to
// click as well as to draw.
const ButtonControlRecord kComputerPrimaryButtonTable[2] = {
	{ 600, 0, 0, 0, 0 },
	{ 601, 49, 40, 16, 16 }
};

// Entry 1 leaves the card, entry 2 turns to its next page and answers only for cards of more than
// one page.
const ButtonControlRecord kComputerDetailButtonTable[3] = {
	{ 750, 0, 0, 0, 0 },
	{ 751, 54, 50, 17, 17 },
	{ 752, 508, 402, 80, 24 }
};

const int kComputerSlotCount = 20;
const int kComputerCardCount = 30;

// Card k's id, value (id - 700) and icon place in the computer picture; all 64x64.
const ButtonControlRecord kComputerChoiceButtonTable[kComputerCardCount] = {
	{ 701, 0, 480, 64, 64 }, { 702, 64, 480, 64, 64 }, { 703, 128, 480, 64, 64 }, { 704, 192, 480, 64, 64 },
	{ 705, 256, 480, 64, 64 }, { 706, 320, 480, 64, 64 }, { 707, 384, 480, 64, 64 }, { 708, 448, 480, 64, 64 },
	{ 709, 512, 480, 64, 64 }, { 710, 576, 480, 64, 64 }, { 711, 0, 544, 64, 64 }, { 712, 64, 544, 64, 64 },
	{ 713, 128, 544, 64, 64 }, { 714, 192, 544, 64, 64 }, { 715, 256, 544, 64, 64 }, { 716, 320, 544, 64, 64 },
	{ 717, 384, 544, 64, 64 }, { 718, 448, 544, 64, 64 }, { 719, 512, 544, 64, 64 }, { 720, 0, 0, 64, 64 },
	{ 721, 576, 544, 64, 64 }, { 722, 0, 608, 64, 64 }, { 723, 64, 608, 64, 64 }, { 724, 128, 608, 64, 64 },
	{ 725, 192, 608, 64, 64 }, { 726, 256, 608, 64, 64 }, { 727, 320, 608, 64, 64 }, { 728, 384, 608, 64, 64 },
	{ 729, 448, 608, 64, 64 }, { 730, 512, 608, 64, 64 }
};

// The secondary word that, when exactly 1, shows an unavailable card with the marker (0: none).
const byte kComputerChoiceDependencyStateIndex[kComputerCardCount] = {
	0, 0, 0, 0, 0, 0, 0, 0, 0, 30, 31, 32, 33, 34, 0, 0, 0, 0, 35, 0, 37, 0, 0, 0, 0, 0, 0, 0, 0, 0
};

// firstCard counts from 0 in kComputerChoiceButtonTable, while a card's value counts from 1. The
// groups cover cards 21 to 26, 0 to 20 and 27 to 29, so each of the thirty belongs to exactly one.
struct ComputerGroup {
	StaticHitRect tab;
	int firstCard;
	int cardCount;
};
const ComputerGroup kComputerGroups[3] = {
	{ { 60, 67, 131, 89 }, 21, 6 },
	{ { 137, 67, 208, 89 }, 0, 21 },
	{ { 214, 67, 285, 89 }, 27, 3 }
};

struct ComputerCardPages {
	int count;
	const char *paths[4];
};
// Indexed by the card's value, not by its place in the button table. Entry 0 has no pages, so that
// value 0 counts as no card.
const ComputerCardPages kComputerDetailBitmapVariantsBySelectedValue[kComputerCardCount + 1] = {
	{ 0, {} },
	{ 1, { "bmp/comp/pcom_01.bmp" } }, { 1, { "bmp/comp/pcom_02.bmp" } }, { 1, { "bmp/comp/pcom_03.bmp" } },
	{ 1, { "bmp/comp/pcom_04.bmp" } }, { 1, { "bmp/comp/pcom_05.bmp" } }, { 1, { "bmp/comp/pcom_06.bmp" } },
	{ 1, { "bmp/comp/pcom_07.bmp" } }, { 1, { "bmp/comp/pcom_08.bmp" } }, { 1, { "bmp/comp/pcom_09.bmp" } },
	{ 1, { "bmp/comp/pcom_10.bmp" } }, { 1, { "bmp/comp/pcom_11.bmp" } }, { 1, { "bmp/comp/pcom_12.bmp" } },
	{ 1, { "bmp/comp/pcom_13.bmp" } }, { 1, { "bmp/comp/pcom_14.bmp" } }, { 1, { "bmp/comp/pcom_15.bmp" } },
	{ 1, { "bmp/comp/pcom_16.bmp" } }, { 1, { "bmp/comp/pcom_17.bmp" } }, { 1, { "bmp/comp/pcom_18.bmp" } },
	{ 1, { "bmp/comp/pcom_19.bmp" } }, { 1, { "bmp/comp/pcom_31a.bmp" } }, { 1, { "bmp/comp/pcom_21.bmp" } },
	{ 4, { "bmp/comp/pcom_22a.bmp", "bmp/comp/pcom_22b.bmp", "bmp/comp/pcom_22c.bmp", "bmp/comp/pcom_22d.bmp" } },
	{ 4, { "bmp/comp/pcom_23a.bmp", "bmp/comp/pcom_23b.bmp", "bmp/comp/pcom_23c.bmp", "bmp/comp/pcom_23d.bmp" } },
	{ 3, { "bmp/comp/pcom_24a.bmp", "bmp/comp/pcom_24b.bmp", "bmp/comp/pcom_24c.bmp" } },
	{ 2, { "bmp/comp/pcom_25a.bmp", "bmp/comp/pcom_25b.bmp" } },
	{ 2, { "bmp/comp/pcom_26a.bmp", "bmp/comp/pcom_26b.bmp" } },
	{ 1, { "bmp/comp/pcom_27a.bmp" } },
	{ 3, { "bmp/comp/pcom_28a.bmp", "bmp/comp/pcom_28b.bmp", "bmp/comp/pcom_28c.bmp" } },
	{ 3, { "bmp/comp/pcom_29a.bmp", "bmp/comp/pcom_29b.bmp", "bmp/comp/pcom_29c.bmp" } },
	{ 1, { "bmp/comp/pcom_30a.bmp" } }
};

// The area the outlines grow to. The card's picture itself is placed by kComputerCardPosition and
// cut to the width and height below.
const Common::Rect kComputerDetailArea(36, 36, 606, 444);
const Common::Point kComputerCardPosition(36, 35);
const int kComputerCardWidth = 604;
const int kComputerCardHeight = 445;
const int kTabStripWidth = 232;
const int kTabStripHeight = 22;
// The strips lie below each other, one for each selected tab: group 2 is at 672 + 2 * 22 = 716.
const int kTabStripY = 672;
const Common::Point kTabStripPosition(60, 67);
const int kMarkerSourceX = 576;
const int kMarkerSourceY = 608;
const int kMarkerWidth = 54;
const int kMarkerHeight = 24;

const uint32 kComputerClosedValue = 255;
const uint32 kAnimationStepMillis = 20;
// An outline drawn in one step is erased eight steps later: steps 0 to 13 draw and steps 8 to 21
// erase, 14 outlines in 22 * 20 = 440 ms.
const int kAnimationSteps = 22;
const double kAnimationRatio = 0.7;
const double kAnimationStart = 0.004747561509942996; // 0.7 to the power 15

// Slots count from 1, row by row. Slot 7 is the second of the second row, at 83 + 88 = 171 and 125
// + 70 = 195; slot 20 is at (435, 335).
ButtonControlRecord computerSlot(int slot) {
	const ButtonControlRecord r = { 0, 83 + 88 * ((slot - 1) % 5), 125 + 70 * ((slot - 1) / 5), 64, 64 };
	return r;
}

// Null for 0 and for anything above 30, so the closing value 255 is no card either.
const ComputerCardPages *cardPages(uint32 value) {
	if (value > (uint32)kComputerCardCount || kComputerDetailBitmapVariantsBySelectedValue[value].count == 0)
		return nullptr;
	return &kComputerDetailBitmapVariantsBySelectedValue[value];
}

} // End of anonymous namespace

int32 computerCardPageCount(uint32 value) {
	const ComputerCardPages *pages = cardPages(value);
	return pages ? pages->count : 0;
}

// Fraction 0 gives from, 1 gives to. The offsets are cut towards zero: from 83 to 36 at 0.7 moves
// by -32.9, taken as -32, to 51. Equal input gives an equal rectangle, which the erasing of the
// outlines relies on.
Common::Rect interpolateRect(const Common::Rect &from, const Common::Rect &to, double fraction) {
	return Common::Rect((int16)(from.left + (int)((to.left - from.left) * fraction)),
	                    (int16)(from.top + (int)((to.top - from.top) * fraction)),
	                    (int16)(from.right + (int)((to.right - from.right) * fraction)),
	                    (int16)(from.bottom + (int)((to.bottom - from.bottom) * fraction)));
}

// Applied twice, it restores the pixel, so an outline needs no saved background.
void invertPixel(Graphics::Surface &surface, int x, int y) {
	byte *p = (byte *)surface.getBasePtr(x, y);
	const Graphics::PixelFormat &f = surface.format;
	switch (f.bytesPerPixel) {
	case 1:
		p[0] = (byte)~p[0];
		break;
	case 2:
		WRITE_UINT16(p, (uint16)~READ_UINT16(p));
		break;
	case 3:
		p[0] = (byte)~p[0];
		p[1] = (byte)~p[1];
		p[2] = (byte)~p[2];
		break;
	case 4: {
		// The colour channels, wherever the byte order puts them; alpha stays.
		const uint32 colourBits = (f.rMax() << f.rShift) | (f.gMax() << f.gShift) | (f.bMax() << f.bShift);
		WRITE_UINT32(p, READ_UINT32(p) ^ colourBits);
		break;
	}
	default:
		break;
	}
}

// Loads the picture at the first call and keeps it, so the translated buttons are put in once.
// After a failed load it stays null and the next call tries again.
const Graphics::Surface *QEXEngine::getComputerBitmap() {
	if (!computerBitmap) {
		computerBitmap.reset(loadBitmap("256com.bmp"));
		if (computerBitmap && translationLoaded)
			applyTranslatedComputerButtons(*computerBitmap, translation);
	}
	return computerBitmap.get();
}

// Copies only the upper left 640x480; the pieces beyond are drawn one by one. If the picture is
// missing, the screen mode stays as it was.
bool QEXEngine::showComputerScreen() {
	const Graphics::Surface *picture = getComputerBitmap();
	if (!picture)
		return false;
	if (screen) {
		const int w = MIN<int>(picture->w, 640);
		const int h = MIN<int>(picture->h, 480);
		screen->blitFrom(*picture, Common::Rect(0, 0, w, h), Common::Point(0, 0));
	}
	screenMode = kScreenModeComputer;
	return true;
}

// Entry i of one list belongs to entry i of the other, so both are cleared together.
void QEXEngine::clearComputerHitLists() {
	computerHitValues.clear();
	computerHitRects.clear();
}

// Background first, then the controls over it, then a single update to show it all at once. On
// failure the flags and hit lists keep their state.
bool QEXEngine::dispatchComputerMainControls() {
	if (!showComputerScreen())
		return false;
	computerMainActive = true;
	computerDetailActive = false;
	clearComputerHitLists();
	drawComputerChoiceGroupControls();
	drawComputerButton(kComputerPrimaryButtonTable[1], kComputerPrimaryButtonTable[1]);
	if (screen)
		screen->update();
	return true;
}

// Leaves the screen update to the caller. A piece that doesn't lie wholly in the picture is
// skipped.
void QEXEngine::drawComputerButton(const ButtonControlRecord &source, const ButtonControlRecord &destination) {
	const Graphics::Surface *picture = getComputerBitmap();
	if (!picture || !screen || !pieceFitsInside(*picture, source.x, source.y, source.width, source.height))
		return;
	screen->blitFrom(*picture, source.rect(), Common::Point(destination.x, destination.y));
}

// Updates the screen at once, so that the pressed look is seen before the click's action goes on.
void QEXEngine::drawComputerButtonPressed(const ButtonControlRecord &control, int sourceX, int sourceY) {
	const Graphics::Surface *picture = getComputerBitmap();
	if (!picture || !screen)
		return;
	if (pieceFitsInside(*picture, sourceX, sourceY, control.width, control.height))
		screen->blitFrom(*picture, Common::Rect(sourceX, sourceY, sourceX + control.width, sourceY + control.height),
		                 Common::Point(control.x, control.y));
	screen->update();
}

// Takes the button's normal look from the copy showComputerDetailScreen made of the finished
// screen, with the card already on it.
void QEXEngine::drawComputerDetailButtonNormal(const ButtonControlRecord &control) {
	if (!computerDetailScreenCopy || !screen)
		return;
	if (!pieceFitsInside(*computerDetailScreenCopy, control.x, control.y, control.width, control.height))
		return;
	screen->blitFrom(*computerDetailScreenCopy, control.rect(), Common::Point(control.x, control.y));
	screen->update();
}

// The marker is 54 wide, so 5 pixels to the right centres it in the 64 pixel slot.
void QEXEngine::drawComputerUnavailableMarker(const ButtonControlRecord &slot) {
	const Graphics::Surface *picture = getComputerBitmap();
	if (!picture || !screen || picture->w < kMarkerSourceX + kMarkerWidth || picture->h < kMarkerSourceY + kMarkerHeight)
		return;
	screen->blitFrom(*picture,
	                 Common::Rect(kMarkerSourceX, kMarkerSourceY, kMarkerSourceX + kMarkerWidth, kMarkerSourceY + kMarkerHeight),
	                 Common::Point(slot.x + 5, slot.y + 12));
}

void QEXEngine::drawComputerChoiceGroupControls() {
	clearComputerHitLists();
	const Graphics::Surface *picture = getComputerBitmap();
	if (!picture || !screen)
		return;
	if (computerChoiceGroup >= 0 && computerChoiceGroup <= 2) {
		// The whole strip must lie in the picture, not only its bottom.
		const int y = kTabStripY + kTabStripHeight * computerChoiceGroup;
		if (pieceFitsInside(*picture, 0, y, kTabStripWidth, kTabStripHeight))
			screen->blitFrom(*picture, Common::Rect(0, y, kTabStripWidth, y + kTabStripHeight), kTabStripPosition);
	}
	// Puts back the empty slots from the same places in the picture, which wipes the cards of the
	// group shown before.
	for (int slot = 1; slot <= kComputerSlotCount; slot++) {
		const ButtonControlRecord r = computerSlot(slot);
		if (pieceFitsInside(*picture, r.x, r.y, r.width, r.height))
			screen->blitFrom(*picture, r.rect(), Common::Point(r.x, r.y));
	}
	if (computerChoiceGroup >= 0 && computerChoiceGroup <= 2) {
		const ComputerGroup &group = kComputerGroups[computerChoiceGroup];
		drawComputerConditionalChoiceControls(&kComputerChoiceButtonTable[group.firstCard], group.firstCard, group.cardCount);
	}
}

// The first pass draws the icons and notes the places to click, the second lays the markers over
// them. Both must give out slots by the same rule, or a marker would land on another card. Cards
// that aren't shown take no slot, so with only cards 21 and 23 unlocked in the first group they
// stand in slots 1 and 2. Drawing stops when the twenty slots are full.
void QEXEngine::drawComputerConditionalChoiceControls(const ButtonControlRecord *records, int first, int count) {
	for (int pass = 0; pass < 2; pass++) {
		int slot = 1;
		for (int j = 0; j < count && slot <= kComputerSlotCount; j++) {
			const int k = first + j;
			const int dependency = k >= 0 && k < kComputerCardCount ? kComputerChoiceDependencyStateIndex[k] : 0;
			const bool available = stateDword(kStateSecondaryBase + 4 * (uint32)k) != 0;
			// For card 9 the table names word 30: when that word is 1 and the card's own word is
			// 0, the card appears with the marker and can't be clicked. Once its own word is set,
			// the card shows normally.
			const bool blocked = dependency != 0 && stateDword(kStateSecondaryBase + 4 * (uint32)dependency) == 1;
			if (!available && !blocked)
				continue;
			const ButtonControlRecord place = computerSlot(slot++);
			if (pass == 0) {
				drawComputerButton(records[j], place);
				if (available) {
					computerHitValues.push_back(records[j].id);
					computerHitRects.push_back(place.rect());
				}
			} else if (blocked && !available) {
				drawComputerUnavailableMarker(place);
			}
		}
	}
}

// The caller owns the result. A card prepared by the click is handed over once, if disc and path
// still match; it came through this same method and so is already translated. A later call loads
// from the disc.
Graphics::Surface *QEXEngine::loadComputerDetailBitmap(const char *path) {
	if (preparedComputerCard && preparedComputerCard->bitmap && preparedComputerCard->disc == activeMediaDisc &&
	    preparedComputerCard->path && strcmp(preparedComputerCard->path, path) == 0)
		return preparedComputerCard->bitmap.release();
	Graphics::Surface *card = loadDiscBitmap(path);
	if (card && translatesEditionPictures())
		applyTranslatedComputerCard(*card, path, translation);
	return card;
}

// All that can fail is checked or loaded before anything is drawn, so false leaves the old screen
// in place.
bool QEXEngine::showComputerDetailScreen(uint32 value) {
	const ComputerCardPages *pages = cardPages(value);
	if (!pages || computerDetailPage < 0 || computerDetailPage >= pages->count)
		return false;
	const Graphics::Surface *picture = getComputerBitmap();
	if (!picture)
		return false;
	SurfacePtr card(loadComputerDetailBitmap(pages->paths[computerDetailPage]));
	if (!card)
		return false;
	if (screen) {
		const int w = MIN<int>(picture->w, 640);
		const int h = MIN<int>(picture->h, 480);
		screen->blitFrom(*picture, Common::Rect(0, 0, w, h), Common::Point(0, 0));
		const int cw = MIN<int>(card->w, kComputerCardWidth);
		const int ch = MIN<int>(card->h, kComputerCardHeight);
		screen->blitFrom(*card, Common::Rect(0, 0, cw, ch), kComputerCardPosition);
		// Taken after the card is drawn, since drawComputerDetailButtonNormal restores its piece
		// of the screen from here.
		computerDetailScreenCopy.reset(new Graphics::Surface());
		computerDetailScreenCopy->copyFrom(screen->rawSurface());
		screen->makeAllDirty();
	}
	card.reset();
	computerDetailHasPages = pages->count > 1;
	// -1 marks that the last page is showing, and the next turn goes to page 0. With two pages the
	// variable goes 0, then -1 after the second page, then 0 again.
	if (computerDetailHasPages && computerDetailPage == pages->count - 1)
		computerDetailPage = -1;
	screenMode = kScreenModeComputerDetail;
	if (screen)
		screen->update();
	return true;
}

bool QEXEngine::dispatchComputerDetailControls() {
	// The page left by a loaded game is used once and then reset, so the next card opens at its
	// first page.
	computerDetailPage = loadedComputerPage;
	loadedComputerPage = 0;
	computerMainActive = false;
	computerDetailActive = true;
	clearComputerHitLists();
	return showComputerDetailScreen(stateDword(kStateSelectedChoice));
}

// Returns true when the click was used up. The flags and hit lists are cleared before the script
// runs on, so the screen being left takes no more clicks.
bool QEXEngine::handleComputerClick(const Common::Point &point) {
	if (screenMode == kScreenModeComputer && computerMainActive) {
		if (kComputerPrimaryButtonTable[1].rect().contains(point)) {
			drawComputerButtonPressed(kComputerPrimaryButtonTable[1], 248, 720);
			playUiSound();
			computerMainActive = false;
			clearComputerHitLists();
			stateDword(kStateSelectedChoice) = kComputerClosedValue;
			processGameStateDispatcher(true);
			return true;
		}
		for (int g = 0; g < 3; g++) {
			if (!kComputerGroups[g].tab.contains(point))
				continue;
			// The open tab uses up the click, without a sound or a redraw.
			if (g == computerChoiceGroup)
				return true;
			playUiSound();
			computerChoiceGroup = g;
			drawComputerChoiceGroupControls();
			if (screen)
				screen->update();
			return true;
		}
		for (uint i = 0; i < computerHitRects.size(); i++) {
			if (!computerHitRects[i].contains(point))
				continue;
			playUiSound();
			// Ids start at 701, so id 709 is value 9.
			const uint32 value = (uint32)(computerHitValues[i] - 700);
			// A copy, because the lists are cleared before the card is shown.
			const Common::Rect slot = computerHitRects[i];
			// Loading the picture before the outlines start lets the detail screen follow them
			// without a wait for the disc. The pointer refers to this local object, so it must be
			// null again on every way out.
			PreparedComputerCard card;
			if (const ComputerCardPages *pages = cardPages(value)) {
				card.path = pages->paths[0];
				card.disc = activeMediaDisc;
				card.bitmap.reset(loadComputerDetailBitmap(card.path));
			}
			preparedComputerCard = &card;
			computerSelectedCardRect = slot;
			// False means a game was loaded during the animation. State word 9 now belongs to that
			// game and must not get this card's value.
			if (!processXorRectangleBorderAnimation(true, slot, kComputerDetailArea)) {
				preparedComputerCard = nullptr;
				return true;
			}
			computerMainActive = false;
			stateDword(kStateSelectedChoice) = value;
			clearComputerHitLists();
			processGameStateDispatcher(true);
			preparedComputerCard = nullptr;
			return true;
		}
		return false;
	}

	if (screenMode == kScreenModeComputerDetail && computerDetailActive) {
		if (kComputerDetailButtonTable[1].rect().contains(point)) {
			drawComputerButtonPressed(kComputerDetailButtonTable[1], 329, 696);
			playUiSound();
			// Plays the outlines back to the slot the card was opened from; with no slot recorded,
			// the card closes without them.
			if (!computerSelectedCardRect.isEmpty() &&
			    !processXorRectangleBorderAnimation(false, computerSelectedCardRect, kComputerDetailArea))
				return true;
			computerDetailActive = false;
			processGameStateDispatcher(true);
			return true;
		}
		if (computerDetailHasPages && kComputerDetailButtonTable[2].rect().contains(point)) {
			// The pressed look has two versions: the one at 552 is used on the last page, where
			// the button leads back to the first.
			drawComputerButtonPressed(kComputerDetailButtonTable[2], computerDetailPage >= 0 ? 392 : 552, 672);
			playUiSound();
			computerDetailPage = computerDetailPage == -1 ? 0 : computerDetailPage + 1;
			showComputerDetailScreen(stateDword(kStateSelectedChoice));
			return true;
		}
	}
	return false;
}

// Keys act as clicks on a point just inside the button, such as (50, 41) for the one at (49, 40),
// and so share its sound, checks and animation. If a button moves in the tables, its point here
// must move too.
bool QEXEngine::handleComputerKey(const Common::KeyState &key) {
	if (screenMode == kScreenModeComputer && computerMainActive) {
		if (key.keycode == Common::KEYCODE_ESCAPE)
			return handleComputerClick(Common::Point(50, 41));
		return false;
	}
	if (screenMode == kScreenModeComputerDetail && computerDetailActive) {
		if (key.keycode == Common::KEYCODE_ESCAPE)
			return handleComputerClick(Common::Point(55, 51));
		if (key.keycode == Common::KEYCODE_SPACE && computerDetailHasPages)
			return handleComputerClick(Common::Point(509, 403));
	}
	return false;
}

// Returns false as soon as a game load is noticed, true after all the steps. Drawing is by
// inversion, so each outline must be drawn exactly twice, and late steps are still drawn, never
// left out.
bool QEXEngine::processXorRectangleBorderAnimation(bool opening, const Common::Rect &from, const Common::Rect &to) {
	// A game loaded from the host's menu meanwhile waits for the main loop; the card's click
	// goes no further.
	const uint32 loads = loadCount;
	WaitScope wait(waitDepth);
	const double ratio = opening ? kAnimationRatio : 1.0 / kAnimationRatio;
	// On opening, the start 0.7 to the power 15 divided by 0.7 gives the 14th power at step 0 and
	// 0.7 itself at step 13. On closing, the ratio is inverted, so the fraction shrinks from about
	// 0.697 to 0.007.
	double lead = opening ? kAnimationStart : 1.0 - kAnimationStart;
	double trail = lead;
	// The steps are timed from the start: one that comes late (a frame slower than a step, or
	// the program held) is drawn without being shown, so that the outlines still take their time
	// and not a frame or two for every step. The last step is always shown.
	const uint32 start = getUnpausedMillis();
	auto dueAt = [](int step) { return (uint32)(step + 1) * kAnimationStepMillis; };
	auto show = [&](int step) { return step + 1 == kAnimationSteps || getUnpausedMillis() - start < dueAt(step); };
	for (int step = 0; step < kAnimationSteps; step++) {
		if (step <= 13) {
			lead /= ratio;
			drawXorRectangleBorder(interpolateRect(from, to, lead), show(step));
		}
		// trail repeats lead's divisions from the same start, eight steps behind, so it reaches
		// the very same values and its outlines cancel the earlier ones.
		if (step > 7) {
			trail /= ratio;
			drawXorRectangleBorder(interpolateRect(from, to, trail), show(step));
		}
		const uint32 passed = getUnpausedMillis() - start;
		// A step that is on time waits out its rest, 20 ms at most; a late one goes on at once to
		// catch up.
		if (passed < dueAt(step))
			_system->delayMillis(MIN<uint32>(kAnimationStepMillis, dueAt(step) - passed));
		pollEvents(false);
		if (loadCount != loads)
			return false;
	}
	return true;
}

// Which pixels are inverted depends only on the rectangle and the screen's size, so a second call
// with the same rectangle undoes the first. The bottom and right lines lie at r.bottom and
// r.right, just outside the rectangle, and are left out when that is off the screen.
void QEXEngine::drawXorRectangleBorder(const Common::Rect &r, bool present) {
	if (!screen)
		return;
	Graphics::Surface &surface = screen->rawSurface();
	Common::Rect c = r;
	c.clip(Common::Rect(0, 0, surface.w, surface.h));
	if (c.width() < 1 || c.height() < 1)
		return;
	const bool bottomEdge = r.bottom != r.top && r.bottom >= 0 && r.bottom < surface.h;
	const bool rightEdge = r.right != r.left && r.right >= 0 && r.right < surface.w;
	for (int x = c.left; x < c.right; x++) {
		invertPixel(surface, x, c.top);
		if (bottomEdge)
			invertPixel(surface, x, r.bottom);
	}
	for (int y = c.top; y < c.bottom; y++) {
		invertPixel(surface, c.left, y);
		if (rightEdge)
			invertPixel(surface, r.right, y);
	}
	// The pixels were changed directly in the surface, so the screen must be told of them. Four
	// strips one pixel thick keep the untouched inside from being copied.
	screen->addDirtyRect(Common::Rect(c.left, c.top, c.right, c.top + 1));
	screen->addDirtyRect(Common::Rect(c.left, c.top + 1, c.left + 1, c.bottom));
	if (bottomEdge)
		screen->addDirtyRect(Common::Rect(c.left, r.bottom, c.right, r.bottom + 1));
	if (rightEdge)
		screen->addDirtyRect(Common::Rect(r.right, c.top, r.right + 1, c.bottom));
	// Without an update the marked strips wait and go out with the next one that is shown.
	if (present)
		screen->update();
}

} // End of namespace Lomvar
