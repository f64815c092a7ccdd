// The drawing, waiting and modal routines that the shell and the puzzles share.

#include "common/str.h"

#include "drav/game.h"

namespace Drav {

using namespace Graphics::MacToolbox;

namespace {

// Takes the edges in the order top, left, bottom, right, while SetRect wants left, top, right,
// bottom; the swap is made here.
Common::Rect rectOf(int16 top, int16 left, int16 bottom, int16 right) {
	Common::Rect r;
	Toolbox::SetRect(r, left, top, right, bottom);
	return r;
}

} // End of anonymous namespace

// Pattern numbers above the table wrap round into 1 to 80, as the zoom effect steps them;
// negative ones give pattern 0.
Pattern DravGame::pattern(int16 n) const {
	// Taking one off before the remainder and adding it after keeps 0 out of the wrap: with 81
	// patterns, 81 gives 80 % 80 + 1 = 1 and 160 gives 159 % 80 + 1 = 80.
	if (n < 0)
		n = 0;
	else if (n >= kPatterns)
		n = (int16)((n - 1) % (kPatterns - 1) + 1);
	Pattern p;
	memcpy(p.pat, patterns[n], sizeof(p.pat));
	return p;
}

// Paints through the pen, so that a transfer mode can be given. The pen is back to normal at the
// end, so a caller must set its own pattern, size or mode again.
void DravGame::fillRect(int16 pat, PatternMode mode, int16 top, int16 left, int16 bottom, int16 right) {
	toolbox->PenNormal();
	toolbox->PenPat(pattern(pat));
	toolbox->PenMode(mode);
	toolbox->PaintRect(rectOf(top, left, bottom, right));
	toolbox->PenNormal();
}

// FillRect leaves the pen's state alone, unlike the overload above. The pattern is the last
// argument here and the first there.
void DravGame::fillRect(int16 top, int16 left, int16 bottom, int16 right, int16 pat) {
	toolbox->FillRect(rectOf(top, left, bottom, right), pattern(pat));
}

void DravGame::drawTarotCard(int16 slot, int16 card, int16 style) {
	if (slot < 0 || slot > kCellRects)
		return;
	const Common::Rect &r = cellRects[slot];
	toolbox->PenNormal();
	switch (style) {
	case 0: {
		// The 1-pixel frame replaces the outer ring of the 3-pixel one, so two pixels of pattern 0
		// stay between the outline and the picture, which starts 3 pixels in.
		toolbox->PenSize(3, 3);
		toolbox->PenPat(pattern(0));
		toolbox->FrameRoundRect(r, 15, 15);
		toolbox->PenSize(1, 1);
		toolbox->PenPat(pattern(2));
		toolbox->FrameRoundRect(r, 15, 15);
		// The face of the card at that deck position (position 22 holds the face-down pile).
		const int32 face = card >= 0 && card < kCardsDeck ? 84 + cardsDeck[card] : -1;
		// An index outside the deck gave -1, and a picture not loaded is null; both leave the
		// frame empty. A deck value of 5 selects picture 89.
		if (face >= 0 && face < (int32)pictures.size() && pictures[face]) {
			const PicHandle &pic = pictures[face];
			Common::Rect dst = pic->picFrame;
			Toolbox::OffsetRect(dst, (int16)(r.left + 3 - dst.left), (int16)(r.top + 3 - dst.top));
			toolbox->DrawPicture(pic, dst);
		}
		break;
	}
	case 1:
		toolbox->PenPat(pattern(1));
		toolbox->PaintRoundRect(r, 12, 12);
		break;
	case 2:
		toolbox->PenMode(patOr);
		toolbox->PenPat(pattern(1));
		toolbox->PaintRoundRect(r, 12, 12);
		break;
	case 3:
		toolbox->InvertRoundRect(r, 12, 12);
		break;
	default:
		break;
	}
	toolbox->PenNormal();
}

// The width is measured with the port's current font, size and style, so these must be set before
// the call. A text 101 pixels wide centred on 256 starts at 256 - 50 = 206; y is the baseline.
void DravGame::drawTextAt(const Common::U32String &text, int16 centre, int16 y) {
	const Common::String bytes = text.encode(Common::kMacRoman);
	toolbox->MoveTo((int16)(centre - toolbox->StringWidth(bytes) / 2), y);
	toolbox->DrawString(bytes);
}

void DravGame::drawTextCenter(const Common::U32String &text, int16 y) {
	drawTextAt(text, 256, y);
}

// Paints the start, the steps between and the exact end. With 25 steps the loop paints 23
// rectangles, and the last one takes its corners from the arguments, so rounding in the running
// sums does not reach it. With 0 steps only start and end are painted.
void DravGame::zoomRect(int16 top1, int16 left1, int16 bottom1, int16 right1, int16 top2, int16 left2,
                        int16 bottom2, int16 right2, int16 pat, PatternMode mode, int16 steps) {
	toolbox->PenNormal();
	toolbox->PenPat(pattern(pat));
	toolbox->PenMode(mode);
	float edge[4] = { (float)top1, (float)left1, (float)bottom1, (float)right1 };
	const float target[4] = { (float)top2, (float)left2, (float)bottom2, (float)right2 };
	float step[4];
	for (int e = 0; e < 4; e++)
		step[e] = steps ? (target[e] - edge[e]) / (float)steps : 0.0f;
	toolbox->PaintRect(rectOf(top1, left1, bottom1, right1));
	for (int i = 1; i < steps - 1; i++) {
		for (int e = 0; e < 4; e++)
			edge[e] += step[e];
		toolbox->PaintRect(rectOf((int16)edge[0], (int16)edge[1], (int16)edge[2], (int16)edge[3]));
		toolbox->Delay(0);
	}
	toolbox->PaintRect(rectOf(top2, left2, bottom2, right2));
	toolbox->PenNormal();
}

// The six words fill the first places of zoomParams in the order of the enum in storyDrawZoom,
// which uses the places after them as work space.
void DravGame::screenZap(int16 kind, int16 pat, int16 penMode, int16 fixedPattern, int16 direction, int16 size) {
	const int16 words[6] = { kind, pat, penMode, fixedPattern, direction, size };
	memcpy(zoomParams, words, sizeof(words));
	storyDrawZoom();
}

// Changes zoomParams as it runs, since steps and corners are worked out in place. A zero pattern
// stands for the current puzzle's number and a zero mode for patCopy.
void DravGame::storyDrawZoom() {
	enum { kKind, kPattern, kPenMode, kFixed, kDirection, kSize, kStepY, kStepX, kTop, kLeft, kBottom, kRight, kSteps };
	int16 *z = zoomParams;
	int16 pat = z[kPattern] ? z[kPattern] : currentPuzzle;
	const int16 mode = z[kPenMode] ? z[kPenMode] : (int16)patCopy;

	if (z[kKind] == 0) {
		zoomRect(304, 118, 304, 118, 20, 0, 342, 512, pat, (PatternMode)mode, 25);
		return;
	}

	toolbox->PenNormal();
	toolbox->PenPat(pattern(pat));
	toolbox->PenMode(mode);
	if (z[kSize] == 0) {
		z[kSteps] = 29;
		z[kStepY] = 4;
		z[kStepX] = 7;
	} else if (z[kSize] == 1) {
		z[kSteps] = 42;
		z[kStepY] = 4;
		z[kStepX] = 6;
	}
	// The pen is as wide and as tall as one step, so that successive frames touch without a gap.
	// It must be set before the inward direction makes the steps negative.
	toolbox->PenSize(z[kStepX], z[kStepY]);

	// Indexed by direction, then size. Outward at size 0 the frame starts as the point 167, 265
	// and after 30 passes of 4 and 7 pixels reaches 47, 55, 287, 475.
	static const int16 starts[2][2][4] = {
		{ { 167, 265, 167, 265 }, { 181, 256, 181, 256 } },
		{ { 43, 49, 291, 481 }, { 16, -7, 346, 519 } }
	};
	if ((z[kDirection] == 0 || z[kDirection] == 1) && (z[kSize] == 0 || z[kSize] == 1))
		memcpy(&z[kTop], starts[z[kDirection]][z[kSize]], 4 * sizeof(int16));
	if (z[kDirection] == 1) {
		z[kStepY] = (int16)-z[kStepY];
		z[kStepX] = (int16)-z[kStepX];
	}

	if (currentPuzzle >= 1 && currentPuzzle <= kMaxChapters &&
	    (chapterZoomPreset[currentPuzzle] == 13 || chapterZoomPreset[currentPuzzle] == 14)) {
		fillRect(335, 0, 342, 7, 1);
		fillRect(335, 505, 342, 512, 1);
	}

	for (int i = 0; i <= z[kSteps]; i++) {
		z[kTop] = (int16)(z[kTop] - z[kStepY]);
		z[kLeft] = (int16)(z[kLeft] - z[kStepX]);
		z[kBottom] = (int16)(z[kBottom] + z[kStepY]);
		z[kRight] = (int16)(z[kRight] + z[kStepX]);
		// Row 20 is the first below the menu strip, which the large frames would otherwise cover.
		if (z[kTop] <= 19)
			z[kTop] = 20;
		if (z[kFixed] == 0) {
			pat = (int16)(pat + 1);
			if (pat > 80)
				pat = 1;
			toolbox->PenPat(pattern(pat));
		}
		toolbox->FrameRect(rectOf(z[kTop], z[kLeft], z[kBottom], z[kRight]));
		if (i % 4 == 0)
			toolbox->Delay(0);
	}
	toolbox->PenNormal();
}

// A host quit request is asked about at once: the flashing ends when the player quits, and goes
// on when he cancels. A quit already taken (in the wait for the button's release that comes
// before a flash, whose event is gone by now) ends it too.
void DravGame::flashRect(int16 top, int16 left, int16 bottom, int16 right, int16 periodMs) {
	const Common::Rect r = rectOf(top, left, bottom, right);
	const int32 passes = (int32)periodMs * 60 / 1000;
	// The btnState bit is set while the button is up, so the flashing goes on until the button is
	// pressed.
	while ((event.modifiers & btnState) && !(stateBits & 32)) {
		toolbox->InvertRect(r);
		int32 count = 0;
		do {
			toolbox->GetNextEvent(everyEvent, event);
			if (event.what == kHostQuitEvt || event.what == kHostReturnToLauncherEvt) {
				// The flash shows in whichever phase it was when the question has gone.
				menuQuit();
				if (stateBits & 32)
					return;
				// Whatever the question left in the event, the button is noted as up, so that
				// cancelling does not count as a press.
				event.modifiers = btnState;
				continue;
			}
			if (event.what == nullEvent) {
				count++;
				toolbox->Delay(0);
			}
		} while (count < passes && (event.modifiers & btnState));
	}
}

// Leaves storyPort current whatever the port was before, so a caller that draws elsewhere must set
// its port again.
void DravGame::showStripMessage(const Common::U32String &text, int16 baseline) {
	toolbox->SetPort(menuBarPort);
	fillRect(0, 7, 19, (int16)(screenWidth - 7), 0);
	toolbox->TextFont(255);
	toolbox->TextSize(12);
	toolbox->TextFace(0);
	toolbox->TextMode(srcOr);
	drawTextAt(text, (int16)(screenWidth / 2), baseline);
	markMenuBarDirty();
	toolbox->SetPort(storyPort);
}

void DravGame::menuClickMessage() {
	showStripMessage(Common::U32String("Click Mouse to Continue"), 15);
}

void DravGame::menuLoadingMessage(int16 percent) {
	showStripMessage(Common::U32String(Common::String::format("Loading %s - %d%%", isDemo ? "Demonstration" : "Game", percent)), 14);
	toolbox->Delay(0);
}

// The bitmap is made at the first save and used again while its size fits. It holds one screen: a
// second save before the restore replaces the first. A restore with nothing saved does nothing.
void DravGame::keepScreen(GrafPort *port, bool save, Common::SharedPtr<Graphics::ManagedSurface> &bitmap) {
	const Common::Rect whole = rectOf(0, 0, 342, 512);
	if (save) {
		if (!bitmap || bitmap->w != whole.width() || bitmap->h != whole.height())
			bitmap.reset(new Graphics::ManagedSurface(whole.width(), whole.height()));
		toolbox->CopyBits(port->portBits, BitMap(bitmap.get()), whole, whole, srcCopy, nullptr);
	} else if (bitmap) {
		toolbox->CopyBits(BitMap(bitmap.get()), port->portBits, whole, whole, srcCopy, nullptr);
	}
}

// Takes an event of the mask (or a host quit request), its point made local; the event kind,
// or -1 for a quit request.
int16 DravGame::takeModalEvent(int32 mask) {
	const int32 quits = (1 << kHostQuitEvt) | (1 << kHostReturnToLauncherEvt);
	toolbox->GetNextEvent(mask | quits, event);
	eventWhere = event.where;
	toolbox->GlobalToLocal(eventWhere);
	if (event.what == kHostQuitEvt || event.what == kHostReturnToLauncherEvt) {
		// The box ends; the pump after it hears the request and asks about quitting.
		toolbox->repostHostQuit();
		return -1;
	}
	return (int16)event.what;
}

// A host quit request ends the box with no choice made.
void DravGame::showChoiceModal(uint16 font, int16 lastLine, int16 buttons, bool beep, bool inverse) {
	// The first lastLine + 1 entries of messageLines are the text and the next ones the button
	// labels, so both counts are cut until the last label lies in the array. With buttons,
	// modalChoice ends as a number from 1, or 0 after a quit request.
	if (lastLine < 0)
		lastLine = -1;
	if (buttons < 0)
		buttons = 0;
	if (buttons > 3)
		buttons = 3;
	if (lastLine + buttons >= kMessageLines)
		lastLine = (int16)(kMessageLines - 1 - buttons);

	enterModal(beep);

	toolbox->TextFont((int16)font);
	toolbox->TextSize(12);
	toolbox->TextFace(0);
	toolbox->TextMode(inverse ? srcBic : srcCopy);

	int16 w = (int16)(70 * buttons), h = 0, buttonTop = 0;
	for (int i = 0; i <= lastLine; i++) {
		w = MAX<int16>(w, toolbox->StringWidth(messageLines[i].encode(Common::kMacRoman)));
		h = (int16)(h + 17);
	}
	// For three lines and two buttons h is 51, so the buttons start at row 25 + 164 = 189. Then h
	// becomes 91 and is halved to 45: the box spans rows 115 to 227, with baselines at 145, 162
	// and 179.
	if (buttons) {
		buttonTop = (int16)(h / 2 + 164);
		h = (int16)(h + 40);
	} else {
		h = (int16)(h + 13);
	}
	w = (int16)(w / 2 + 15);
	h = (int16)(h / 2);

	frameModalBox(rectOf((int16)(160 - h), (int16)(245 - w), (int16)(182 + h), (int16)(267 + w)), inverse ? 2 : 0);

	for (int i = 0; i <= lastLine; i++)
		drawTextCenter(messageLines[i], (int16)(190 - h + 17 * i));

	if (!buttons) {
		waitModalClick();
	} else {
		static const int16 lefts[3][3] = { { 226 }, { 191, 261 }, { 156, 226, 296 } };
		Common::Rect rects[3];
		toolbox->PenNormal();
		toolbox->TextFont(255);
		toolbox->TextSize(12);
		toolbox->TextFace(0);
		toolbox->TextMode(srcOr);
		for (int b = 0; b < buttons; b++) {
			const int16 left = lefts[buttons - 1][b];
			rects[b] = rectOf(buttonTop, left, (int16)(buttonTop + 20), (int16)(left + 60));
			toolbox->EraseRoundRect(rects[b], 10, 10);
			toolbox->FrameRoundRect(rects[b], 10, 10);
			drawTextAt(messageLines[lastLine + 1 + b], (int16)(left + 30), (int16)(buttonTop + 14));
		}
		if (buttons >= 2) {
			Common::Rect outline = rects[0];
			Toolbox::InsetRect(outline, -2, -2);
			toolbox->PenPat(pattern(0));
			toolbox->FrameRoundRect(outline, 10, 10);
			toolbox->PenNormal();
		}

		// Waits for the button to go up and empties the queue, so that the click that opened the
		// box cannot choose a button.
		sub_128_61ec();
		modalChoice = 0;
		bool quit = false;
		while (!modalChoice && !quit) {
			const int16 kind = takeModalEvent(10);
			if (kind < 0) {
				quit = true;
			} else if (kind == mouseDown) {
				for (int b = 0; b < buttons; b++)
					if (Toolbox::PtInRect(eventWhere, rects[b]))
						modalChoice = (int16)(b + 1);
				if (modalChoice) {
					const Common::Rect &r = rects[modalChoice - 1];
					auto held = [&]() { return !(event.modifiers & btnState); };
					auto takeAny = [&]() {
						if (takeModalEvent(everyEvent) < 0)
							quit = true;
						else if (event.what == nullEvent)
							toolbox->Delay(0);
					};
					// Follows the pointer while the button is held, inverting the rectangle when
					// the pointer is inside and restoring it when it leaves. Each round inverts
					// twice, so the button looks as before when the loop ends.
					for (;;) {
						toolbox->InvertRect(r);
						do
							takeAny();
						while (!quit && held() && Toolbox::PtInRect(eventWhere, r));
						toolbox->InvertRect(r);
						if (quit || !held())
							break;
						do
							takeAny();
						while (!quit && held() && !Toolbox::PtInRect(eventWhere, r));
						if (quit || !held())
							break;
					}
					if (quit || !Toolbox::PtInRect(eventWhere, r))
						modalChoice = 0;
				}
				// The drain would take the quit request just reposted, so it is skipped then and
				// the request stays queued.
				if (!quit)
					sub_128_61ec();
			} else if (kind == keyDown) {
				modalKey = (int16)(event.message & 0xFF);
				if (modalKey == 13)
					modalChoice = 1;
			} else {
				toolbox->Delay(0);
			}
		}
		if (!quit)
			sub_128_61ec();
	}

	leaveModal();
}

void DravGame::enterModal(bool beep) {
	toolbox->SetPort(modalPort);
	zoneCursor = 10;
	toolbox->InitCursor();
	toggleMouseCursor(true);
	if (beep)
		playTone(25, 100, false);
	keepScreen(modalPort, true, modalBackup);
}

// The box is a copy and shrinks here: 1 pixel of pattern 0, 5 of pattern 2 and 5 of pattern 1, so
// the inside starts 11 pixels from the given edge.
void DravGame::frameModalBox(Common::Rect box, int16 insidePattern) {
	toolbox->PenNormal();
	toolbox->PenPat(pattern(0));
	toolbox->FrameRect(box);
	Toolbox::InsetRect(box, 1, 1);
	toolbox->PenSize(5, 5);
	toolbox->PenPat(pattern(2));
	toolbox->FrameRect(box);
	Toolbox::InsetRect(box, 5, 5);
	toolbox->PenPat(pattern(1));
	toolbox->FrameRect(box);
	Toolbox::InsetRect(box, 5, 5);
	toolbox->FillRect(box, pattern(insidePattern));
	toolbox->PenNormal();
}

void DravGame::waitModalClick() {
	menuClickMessage();
	waitForClick();
	toolbox->DrawMenuBar();
}

void DravGame::leaveModal() {
	keepScreen(modalPort, false, modalBackup);
	toolbox->SetPort(storyPort);
}

void DravGame::showBehold(int16 chapter, int16 style, const Common::U32String &caption) {
	if (chapter > 0 && chapter <= kMaxChapters) {
		// Bit 2 is exchanged for bit 1 and the other bits stay: 6 becomes 5.
		if (puzzleFlags[chapter] & 2)
			puzzleFlags[chapter] = (int16)((puzzleFlags[chapter] & ~2) | 1);
		int16 menuNo, item;
		chapterItem(chapter, menuNo, item);
		MenuHandle menu = toolbox->GetMHandle(menuNo);
		if (menu) {
			toolbox->SetItem(menu, item, chapterTitles[chapter] + Common::U32String(" ~ "));
			toolbox->CheckItem(menu, item, false);
			toolbox->EnableItem(menu, item);
		}
	}

	toggleMouseCursor(false);
	if (rewardPicture) {
		Common::Rect dst = rewardPicture->picFrame;
		Toolbox::OffsetRect(dst, (int16)-dst.left, (int16)(20 - dst.top));
		toolbox->DrawPicture(rewardPicture, dst);
	}
	toolbox->TextFont(250);
	toolbox->TextSize(24);
	toolbox->TextFace(24);
	toolbox->TextMode(srcBic);

	Common::Rect box;
	// The second pass inverts the same rectangles and so takes the first away. The last one, rows
	// 265 to 326 and columns 41 to 481, stays in box for the caption.
	for (int pass = 0; pass < 2; pass++) {
		for (int n = 0; n <= 100; n += 4) {
			tickMarker = toolbox->TickCount();
			const int16 dx = (int16)(2.2f * (float)n), dy = (int16)(1.6f * (float)n);
			box = rectOf((int16)(165 + n), (int16)(261 - dx), (int16)(166 + dy), (int16)(261 + dx));
			toolbox->InvertRect(box);
			delayFromMarker(0);
		}
	}

	toolbox->PenNormal();
	toolbox->PaintRect(box);
	toolbox->PenMode(patXor);
	toolbox->FrameRect(box);
	toolbox->PenMode(patCopy);
	drawTextAt(caption, 261, 302);

	for (int i = 0; i < 37; i++) {
		tickMarker = toolbox->TickCount();
		toolbox->InvertRect(box);
		delayFromMarker(8);
	}

	// The top climbs fastest: at k = 36 it moves 14 rows while the bottom moves 1. A style other
	// than 0, 1 or 2 draws nothing but takes the same time.
	for (int k = 1; k <= 36; k++) {
		tickMarker = toolbox->TickCount();
		box.top = (int16)(box.top - (int16)(0.4f * (float)k));
		box.left = (int16)(box.left - (int16)(0.1f * (float)k));
		box.bottom = (int16)(box.bottom + (int16)(0.05f * (float)k));
		box.right = (int16)(box.right + (int16)(0.1f * (float)k));
		if (box.top <= 19)
			box.top = 20;
		if (style == 0)
			toolbox->InvertRect(box);
		else if (style == 1)
			toolbox->FillRect(box, pattern(3));
		else if (style == 2)
			toolbox->FillRect(box, pattern(71));
		delayFromMarker(2);
	}

	toggleMouseCursor(true);
	toolbox->PenNormal();
}

void DravGame::cursorWatch() {
	toolbox->SetCursor(cursors[3]);
	zoneCursor = 10;
}

void DravGame::setWatchCursors(int16 first, int16 last, int16 ticks) {
	for (int c = first; c <= last; c++) {
		toolbox->SetCursor(cursors[c]);
		delay(ticks);
	}
}

void DravGame::cursorExplodingWatch() {
	setWatchCursors(3, 6, 3);
	setWatchCursors(3, 6, 3);
	cursorExplodingWatchShort();
}

void DravGame::cursorExplodingWatchShort() {
	setWatchCursors(7, 15, 4);
	zoneCursor = 10;
}

// Measured as the ticks gone since start, so that a wrap of the tick count does not end the
// wait early, nor the program standing still (waitTicksFrom).
// A quit the host asked for ends the wait: the question about it comes next, not after the wait.
void DravGame::waitTicks(uint32 start, int16 ticks) {
	waitTicksFrom(*toolbox, start, ticks > 0 ? (uint32)ticks : 0);
}

void DravGame::delay(int16 ticks) {
	waitTicks(toolbox->TickCount(), ticks);
}

// The time spent drawing since tickMarker was set is part of the wait, which keeps animation
// frames at an even pace.
void DravGame::delayFromMarker(int16 ticks) {
	waitTicks(tickMarker, ticks);
}

} // End of namespace Drav
