/*
 * Shows short messages and the pages of the text file, as a Macintosh popup or as a DOS box. For a
 * page, doText has the entry read, unscrambled and split into lines, then draws the popup or hands
 * the lines to showDosTextPage. The screen is captured before anything is drawn over it and put
 * back once the player has answered. The popup code reports failure instead of drawing nothing,
 * and its callers then fall back to the DOS form.
 */
#include "mirvex/messages.h"

#include "common/config-manager.h"
#include "common/events.h"
#include "common/macresman.h"
#include "common/stream.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "graphics/bitmapfont.h"
#include "graphics/cursorman.h"
#include "graphics/fontman.h"
#include "graphics/macgui/macwindowmanager.h"
#include "graphics/managed_surface.h"

#include "mirvex/mirvex.h"
#include "mirvex/renderer.h"

namespace Mirvex {

const char *const kPressAnyKey = "-Press Any Key to Continue-";
const char *const kPressAnyKeyForMore = "-Press Any Key For More...-";

namespace {

const uint32 kDosWhite = 15, kDosBlack = 0;
const int kPageLineHeight = 14;
const int kTypingSoundMac = 14, kTypingSoundDos = 13;

// The result can still be null when neither font exists, so the caller has to check it.
const Graphics::Font *popupFont() {
	const Graphics::Font *font = FontMan.getFontByUsage(Graphics::FontManager::kGUIFont);
	return font ? font : FontMan.getFontByUsage(Graphics::FontManager::kBigGUIFont);
}

// The first line's top in a box: centred for the fixed popup, else near the top.
int firstLineTop(const Common::Rect &box, int fontHeight, MacTextPopupStyle style) {
	// In the fixed box, 72 pixels high, a font of height 16 starts 28 below the top. In a fitted
	// box a font of height 12 starts 2 below it, and one of 14 or more starts at the top itself.
	if (style == kMacTextPopupFixed)
		return box.top + (box.height() - fontHeight) / 2;
	return box.top + MAX(0, 14 - fontHeight);
}

} // End of anonymous namespace

// --- The text file ---

void unscrambleText(byte *data, uint32 length, byte key) {
	if (!length)
		return;
	// The last byte is combined with the key, and each earlier byte with the decoded byte after
	// it, so the work must run from the end to the start. With key 0x05, the bytes 03 44 become 41
	// at the end, then 03 ^ 41 = 42 before it: "BA".
	data[length - 1] ^= key;
	// The test comes before the decrement, so the body sees length - 2 down to 0, and not at all
	// for a single byte.
	for (uint32 i = length - 1; i-- > 0;)
		data[i] ^= data[i + 1];
}

// A carriage return, a line feed or the pair of them ends a line. "A", CR, LF, "B" gives two
// lines, and a line end at the very end adds no empty line after it.
Common::StringArray splitTextLines(const byte *data, uint32 length, uint16 lineCount) {
	Common::StringArray lines;
	Common::String line;
	bool open = false; // text since the last line end
	for (uint32 i = 0; i < length; i++) {
		const byte c = data[i];
		if (c == 13 || c == 10) {
			lines.push_back(line);
			line.clear();
			open = false;
			if (c == 13 && i + 1 < length && data[i + 1] == 10)
				i++;
		} else {
			line += (char)c;
			open = true;
		}
	}
	if (open)
		lines.push_back(line);
	// A line count other than 0 is binding: extra lines are cut off and missing ones are added as
	// empty strings.
	if (lineCount)
		lines.resize(lineCount);
	return lines;
}

// Fills lines only on kTextEntryOk; on other results it is empty. The count is set even for an
// entry out of range, so that the caller can report it.
TextEntryResult readTextEntry(Common::SeekableReadStream &file, int entry, byte key, Common::StringArray &lines, uint32 &count) {
	lines.clear();
	file.seek(0);
	count = file.readUint32BE();
	if (file.eos() || file.err()) {
		count = 0;
		return kTextEntryDamaged;
	}
	// The sign is tested first, since the cast would turn a negative entry into a huge number.
	if (entry < 0 || (uint32)entry >= count)
		return kTextEntryOutOfRange;
	// The index follows the 4-byte count with 8 bytes per entry: entry 3 has its record at 28,
	// holding the text's offset, length and line count.
	const int64 record = 4 + 8 * (int64)entry;
	if (record + 8 > file.size() || !file.seek(record))
		return kTextEntryDamaged;
	const uint32 offset = file.readUint32BE();
	const uint16 length = file.readUint16BE();
	const uint16 lineCount = file.readUint16BE();
	if (!length)
		return kTextEntryEmpty;
	// The sum is taken in 64 bits, because a damaged offset near the top of the 32-bit range would
	// wrap to a small value and pass.
	if ((int64)offset + length > file.size() || !file.seek(offset))
		return kTextEntryDamaged;
	Common::Array<byte> data(length);
	if (file.read(data.data(), length) != length)
		return kTextEntryDamaged;
	unscrambleText(data.data(), length, key);
	lines = splitTextLines(data.data(), length, lineCount);
	return kTextEntryOk;
}

// --- Background, zoom and popup ---

MessageBackground captureMessageBackground(Renderer *renderer, int width, int height) {
	// An empty background means that nothing was captured; restoring it draws nothing.
	MessageBackground background;
	if (!renderer || width <= 0 || height <= 0)
		return background;
	Common::ScopedPtr<Graphics::ManagedSurface> shot(renderer->getScreenshot());
	if (!shot)
		return background;
	background.reset(new Graphics::ManagedSurface((int16)width, (int16)height, shot->format));
	// The screenshot is fitted to the given size, since its own may differ from the canvas it is
	// later drawn on.
	background->blitFrom(shot->rawSurface(), Common::Rect(shot->w, shot->h), Common::Rect((int16)width, (int16)height));
	return background;
}

void restoreMessageBackground(Renderer *renderer, MessageBackground &background) {
	if (background && renderer) {
		renderer->drawSurface(background->rawSurface(), 0, 0);
		renderer->copyToScreen();
	}
	background.reset();
}

// Moves an outline from one rectangle to the other in nine frames and leaves the picture beneath
// unchanged. Each outline is drawn twice in XOR mode, and the second drawing undoes the first.
void animateMacZoom(Renderer *renderer, OSystem *system, const Common::Rect &from, const Common::Rect &to) {
	if (!renderer || !system || from.isEmpty() || to.isEmpty())
		return;
	const bool wasVisible = CursorMan.showMouse(false);
	renderer->setXorMode(true);
	for (int i = 0; i <= 8; i++) {
		// Weighted mean of the two edges: from 0 to 80, step 2 gives (0 * 6 + 80 * 2) / 8 = 20.
		// Steps 0 and 8 hit the two rectangles exactly.
		const auto edge = [i](int a, int b) { return (a * (8 - i) + b * i) / 8; };
		const Common::Rect r((int16)edge(from.left, to.left), (int16)edge(from.top, to.top), (int16)edge(from.right, to.right),
		                     (int16)edge(from.bottom, to.bottom));
		renderer->drawRect(r, 0xFFFFFFFFu);
		renderer->copyToScreen();
		system->delayMillis(12);
		renderer->drawRect(r, 0xFFFFFFFFu);
	}
	renderer->setXorMode(false);
	// The last outline was removed from the canvas only, so one more copy takes it off the screen.
	renderer->copyToScreen();
	CursorMan.showMouse(wasVisible);
}

// Moves the rectangle and never resizes it. With bounds from 8 to 504, one from 500 to 600 moves
// to 404 to 504. The right and bottom edges are handled last, so a rectangle too large for the
// bounds is aligned to those and sticks out at the left or top.
Common::Rect clampRectInto(const Common::Rect &r, const Common::Rect &bounds) {
	Common::Rect c = r;
	if (c.left < bounds.left)
		c.translate((int16)(bounds.left - c.left), 0);
	if (c.right > bounds.right)
		c.translate((int16)(bounds.right - c.right), 0);
	if (c.top < bounds.top)
		c.translate(0, (int16)(bounds.top - c.top));
	if (c.bottom > bounds.bottom)
		c.translate(0, (int16)(bounds.bottom - c.bottom));
	return c;
}

// Returns false when there is no renderer, no line or no font. With measureOnly it only works out
// the place, stores it in outRect and returns true.
bool drawMacTextPopup(Graphics::MacWindowManager *wm, Renderer *renderer, int screenWidth, int screenHeight, int centerX,
                      int centerY, const Common::StringArray &lines, bool centred, bool macColor, int visibleLines,
                      Common::Rect *outRect, bool measureOnly, MacTextPopupStyle style) {
	if (!renderer || lines.empty())
		return false;
	const Graphics::Font *font = nullptr;
	if (wm && wm->getFontManager())
		font = wm->getFontManager()->getFont(Graphics::MacFont(Graphics::MacFont::kSystemFontId, 12, 0));
	if (!font)
		font = popupFont();
	if (!font)
		return false;
	int widest = 0;
	for (const Common::String &l : lines)
		widest = MAX(widest, font->getStringWidth(l));
	const int fontHeight = MAX(1, font->getFontHeight());
	const int step = centred ? 18 : 20;
	Common::Rect box;
	if (style == kMacTextPopupFixed) {
		box = Common::Rect(56, 60, 426, 132);
	} else {
		const int w = widest + 16, h = ((int)lines.size() + 1) * 18 + 4;
		// The far edges are counted from the near ones, so an odd size loses no pixel: centre 100
		// and width 51 give 75 to 126.
		box = Common::Rect((int16)(centerX - w / 2), (int16)(centerY - h / 2), (int16)(centerX - w / 2 + w), (int16)(centerY - h / 2 + h));
	}
	const Common::Rect bounds(8, 24, (int16)(screenWidth - 8), (int16)(screenHeight - 8));
	// A negative number shows all lines. The box is always sized for the full text, so it stays
	// put while lines appear one at a time.
	const int shown = visibleLines >= 0 && visibleLines < (int)lines.size() ? visibleLines : (int)lines.size();
	const Graphics::MacWindowBorder *border = wm ? wm->getBorder(Graphics::MacWindowManager::kDialogBorder) : nullptr;
	const uint32 active = Graphics::MacWindowBorder::kWindowBorderActive;
	if (border && border->hasBorder(active) && border->hasOffsets()) {
		const Graphics::MacWindowBorder::Offsets &o = border->getOffset();
		const int outerW = MAX(border->getMinWidth(active), o.left + box.width() + o.right);
		const int outerH = MAX(border->getMinHeight(active), o.top + box.height() + o.bottom);
		// The border goes around the box, with the text area staying where the box was, until the
		// clamp moves the whole.
		Common::Rect outer((int16)(box.left - o.left), (int16)(box.top - o.top), (int16)(box.left - o.left + outerW),
		                   (int16)(box.top - o.top + outerH));
		outer = clampRectInto(outer, bounds);
		if (outRect)
			*outRect = outer;
		if (measureOnly)
			return true;
		Graphics::ManagedSurface s((int16)outerW, (int16)outerH, wm->getPixelFormat());
		s.clear(s.format.ARGBToColor(0, 0, 0, 0));
		Common::Rect inner((int16)o.left, (int16)o.top, (int16)(outerW - o.right), (int16)(outerH - o.bottom));
		inner.clip(s.getBounds());
		if (!inner.isEmpty())
			s.fillRect(inner, wm->white());
		border->blitBorderInto(s, active, wm->black(), wm->white());
		const int y0 = firstLineTop(inner, fontHeight, style);
		for (int k = 0; k < shown; k++)
			font->drawString(&s, lines[k], inner.left + 8, y0 + k * step, MAX(1, inner.width() - 16), wm->black(),
			                 centred ? Graphics::kTextAlignCenter : Graphics::kTextAlignLeft);
		renderer->drawSurface(s, outer.left, outer.top);
		renderer->copyToScreen();
		return true;
	}
	box = clampRectInto(box, bounds);
	if (outRect)
		*outRect = box;
	if (measureOnly)
		return true;

	// Without Macintosh colour the colours are the plain numbers 0 and 15 instead of packed RGB
	// values.
	const uint32 black = macColor ? packRGB(0, 0, 0) : kDosBlack;
	const uint32 white = macColor ? packRGB(255, 255, 255) : kDosWhite;
	const uint32 shadow = macColor ? packRGB(96, 96, 96) : kDosBlack;
	Common::Rect shadowBox = box;
	// The shadow is drawn first, and the box then covers all of it except two pixels at the right
	// and bottom.
	shadowBox.translate(2, 2);
	renderer->fillRect(shadowBox, shadow);
	renderer->fillRect(box, white);
	renderer->drawRect(box, black);
	Common::Rect inner = box;
	inner.grow(-2);
	if (!inner.isEmpty())
		renderer->drawRect(inner, black);

	const int y0 = firstLineTop(box, fontHeight, style);
	const int centreX = (box.left + 8 + box.right - 8) / 2;
	for (int k = 0; k < shown; k++) {
		if (centred)
			renderer->drawString(font, lines[k], centreX, y0 + k * step, black, kAlignCentre);
		else
			renderer->drawString(font, lines[k], box.left + 8, y0 + k * step, black, 0);
	}
	renderer->copyToScreen();
	return true;
}

// For a screen 342 high this gives 306 / 18 - 1 = 16 lines, whose box of 310 pixels just fits. The
// result is at least 1, even on a very low screen.
int macTextPopupLineLimit(int screenHeight) {
	// The box of n lines is (n + 1) x 18 + 4 high; the bounds leave 24 pixels above and 8 below.
	return MAX(1, (screenHeight - 24 - 8 - 4) / 18 - 1);
}

// --- Messages ---

const Graphics::Font *MirvexEngine::dosFont() {
	// Created on first use and kept by the engine; callers must not delete the pointer.
	if (!_dosFont)
		_dosFont.reset(new Graphics::DosFont());
	return _dosFont.get();
}

void MirvexEngine::makeMessageRect(Common::Rect &rect) {
	_renderer->fillRect(rect, kDosWhite);
	_renderer->drawRect(rect, kDosBlack);
	Common::Rect inner = rect;
	inner.grow(-2);
	_renderer->drawRect(inner, kDosBlack);
}

// With hold, waits for input and then puts the old screen back. Without it, the message stays on
// the screen and the method returns at once.
void MirvexEngine::printMessage(const Common::StringArray &lines, bool hold) {
	if (!_renderer)
		return;
	const Graphics::Font *font = dosFont();
	int widest = 0;
	for (const Common::String &l : lines)
		widest = MAX(widest, font->getStringWidth(l));
	MessageBackground background;
	if (hold)
		background = captureMessageBackground(_renderer.get(), _canvasWidth, _canvasHeight);
	bool drawn = false;
	if (isMacRenderMode())
		drawn = drawMacTextPopup(_wm.get(), _renderer.get(), _canvasWidth, _canvasHeight, _viewCenter.x, _viewCenter.y, lines, true,
		                         isMacColorMode(), -1, nullptr, false, kMacTextPopupFitted);
	if (!drawn) {
		const int n = (int)lines.size(), cx = _viewCenter.x, cy = _viewCenter.y;
		const int u = _layoutU, v = _layoutV;
		Common::Rect box((int16)(cx - widest / 2 - 2 * u), (int16)(cy - (n + 1) * v), (int16)(cx + widest / 2 + 2 * u),
		                 (int16)(cy + (n + 1) * v));
		_renderer->fillDitherRect(_viewRect, kDosBlack, kDosWhite);
		makeMessageRect(box);
		const int mid = (box.left + box.right) / 2;
		for (int i = 0; i < n; i++) {
			// The lines spread evenly from 2 * v below the top to 2 * v above the bottom. For
			// three lines and v = 8 the box is 64 high and they lie at 16, 32 and 48. A single
			// line goes in the middle, which also avoids a division by zero.
			const int y = n < 2 ? (box.top + box.bottom) / 2 : box.top + 2 * v + i * ((box.height() - 4 * v) / (n - 1));
			_renderer->drawString(font, lines[i], mid, y, kDosBlack, kAlignCentre);
		}
		_renderer->copyToScreen();
	}
	if (hold) {
		waitForMessageInput();
		restoreMessageBackground(_renderer.get(), background);
	}
}

void MirvexEngine::inform(const Common::String &text, bool hold) {
	if (isMacRenderMode()) {
		MessageBackground background;
		if (hold)
			background = captureMessageBackground(_renderer.get(), _canvasWidth, _canvasHeight);
		Common::StringArray one;
		one.push_back(text);
		if (drawMacTextPopup(_wm.get(), _renderer.get(), _canvasWidth, _canvasHeight, _viewCenter.x, _viewCenter.y, one, true,
		                     isMacColorMode(), -1, nullptr, false, kMacTextPopupFixed)) {
			if (hold) {
				waitForMessageInput();
				restoreMessageBackground(_renderer.get(), background);
			}
			return;
		}
		// The popup could not be drawn. The capture is given up here because printMessage takes
		// its own.
		restoreMessageBackground(_renderer.get(), background);
	}
	Common::StringArray lines;
	lines.push_back(text);
	// The prompt is added only for the printMessage form; the fixed popup holds just the one text.
	if (hold)
		lines.push_back(kPressAnyKey);
	printMessage(lines, hold);
}

// --- Text pages ---

bool MirvexEngine::waitForTypingSound() {
	// With no sound playing this returns at once, so the typed lines then follow each other
	// without a pause. False means that the typing has to stop.
	while (_sound && _sound->isPlaying() && !shouldQuit()) {
		if (!idleWait())
			return false;
	}
	return !shouldQuit();
}

// Without a captured background the view is blackened, so the page does not stay on the screen.
void MirvexEngine::closeTextPage(MessageBackground &background) {
	if (background) {
		restoreMessageBackground(_renderer.get(), background);
	} else {
		_renderer->fillRect(_viewRect, kDosBlack);
		_renderer->copyToScreen();
	}
}

byte MirvexEngine::textKey() const {
	if (!ConfMan.hasKey("text_key"))
		return kDefaultTextKey;
	// A setting edited by hand that is no key is not taken in part: the default key is used, and said.
	int key = 0;
	if (ConfMan.readInt("text_key", key) && key >= 0 && key <= 255)
		return (byte)key;
	warning("The setting text_key \"%s\" is not a key from 0 to 255; the default key is used",
	        ConfMan.get("text_key").c_str());
	return kDefaultTextKey;
}

// Shows one entry of the text file and waits for input. Mode 2 types the lines one by one with a
// sound, mode 1 centres them in the Macintosh popup, and other modes show them left-aligned at
// once.
void MirvexEngine::doText(int entry, int mode) {
	// The hit box is used up here, so a later page without one of its own does not zoom out of an
	// old place; it starts from the whole view.
	Common::Rect source = lastHitBox;
	lastHitBox = Common::Rect();
	if (source.isEmpty())
		source = _viewRect;

	Common::ScopedPtr<Common::SeekableReadStream> file(Common::MacResManager::openFileOrDataFork(Common::Path("T.DAT", '/')));
	if (!file)
		file.reset(Common::MacResManager::openFileOrDataFork(Common::Path("Tdata", '/')));
	if (!file) {
		warning("doText: the text file %s cannot be opened; the text is not shown",
		        getPlatform() == Common::kPlatformMacintosh ? "Tdata" : "T.DAT");
		return;
	}
	// The name is kept for the warnings below, which come after the stream is freed.
	const Common::String fileName = file->getStreamName();
	Common::StringArray lines;
	uint32 count = 0;
	const TextEntryResult result = readTextEntry(*file, entry, textKey(), lines, count);
	file.reset();
	if (result == kTextEntryOutOfRange) {
		// A page a panel object of the level file asks for and the text file does not hold: the
		// two files disagree, and the text file is named (each time: each page is another).
		warning("doText: Entry %d out of range (max %u) of the text file %s", entry, count, fileName.c_str());
		return;
	}
	if (result == kTextEntryDamaged) {
		Common::fileWarning(fileName, "the text file is damaged at entry %d", entry);
		return;
	}
	// An empty entry ends here without a warning, since it is not damage.
	if (result != kTextEntryOk || !_renderer)
		return;

	MessageBackground background = captureMessageBackground(_renderer.get(), _canvasWidth, _canvasHeight);
	if (isMacRenderMode()) {
		// The popup shows the lines its box holds on the screen, as the DOS page shows its two
		// pages: lines below them (a line count far past the text's) are never typed nor drawn.
		Common::StringArray shown = lines;
		if ((int)shown.size() > macTextPopupLineLimit(_canvasHeight))
			shown.resize(macTextPopupLineLimit(_canvasHeight));
		const bool centred = mode == 1;
		Common::Rect popup;
		const auto popupWith = [&](int visible, bool measure) {
			return drawMacTextPopup(_wm.get(), _renderer.get(), _canvasWidth, _canvasHeight, _viewCenter.x, _viewCenter.y, shown, centred,
			                        isMacColorMode(), visible, &popup, measure, kMacTextPopupFitted);
		};
		// The first pass only measures, as the zoom needs the popup's rectangle before the popup
		// is drawn.
		if (popupWith(-1, true)) {
			animateMacZoom(_renderer.get(), _system, source, popup);
			if (mode == 2) {
				popupWith(0, false);
				for (uint i = 0; i < shown.size(); i++) {
					// Waiting before each line lets the previous line's sound finish; the first
					// line may have to wait for a sound started elsewhere.
					if (!waitForTypingSound()) {
						closeTextPage(background);
						return;
					}
					if (_sound)
						_sound->play(kTypingSoundMac, false);
					popupWith((int)i + 1, false);
				}
			} else {
				popupWith(-1, false);
			}
			waitForMessageInput();
			closeTextPage(background);
			// The page is gone from the screen by now, so the outline shrinks back over the
			// restored picture.
			if (!shouldQuit())
				animateMacZoom(_renderer.get(), _system, popup, source);
			return;
		}
	}
	showDosTextPage(lines, mode, background);
}

// Shows the lines on at most two pages, with the cursor hidden. Each way out after that goes
// through close, which removes the page and gives the cursor its earlier state.
void MirvexEngine::showDosTextPage(const Common::StringArray &lines, int mode, MessageBackground &background) {
	const bool wasVisible = CursorMan.showMouse(false);
	const auto close = [&]() {
		closeTextPage(background);
		CursorMan.showMouse(wasVisible);
	};
	const Graphics::Font *font = dosFont();
	int widest = font->getStringWidth(kPressAnyKey);
	for (const Common::String &l : lines)
		widest = MAX(widest, font->getStringWidth(l));
	const int wt = widest + 12;
	// One row is set aside for the prompt: a view 200 high has 14 rows, so up to 13 lines fit. A
	// shorter text makes a smaller box.
	const int perPage = MAX(1, MIN(MAX(1, _viewRect.height() / kPageLineHeight - 1), (int)lines.size()));
	// Half the box's height. Five lines and the prompt take 6 rows of 14 plus 8 pixels, 92 in all,
	// so this is 46.
	const int hh = (perPage + 1) * 7 + 4;
	const int cx = _viewCenter.x, cy = _viewCenter.y;
	// Starts 3 pixels right and down of the centre. The loop below draws three frames as a shadow,
	// moving back a pixel after each, and leaves the box centred.
	Common::Rect box((int16)(cx - wt / 2 + 3), (int16)(cy - hh + 3), (int16)(cx + wt / 2 + 3), (int16)(cy + hh + 3));

	_renderer->fillDitherRect(_viewRect, kDosBlack, kDosWhite);
	for (int i = 0; i < 3; i++) {
		_renderer->drawRect(box, kDosBlack);
		box.translate(-1, -1);
	}
	const auto blank = [&]() {
		_renderer->fillRect(box, kDosWhite);
		_renderer->drawRect(box, kDosBlack);
		// Typing starts in a visible empty box; in other modes the page first appears whole, with
		// its prompt.
		if (mode == 2)
			_renderer->copyToScreen();
	};
	// Lines [first, first + n) from row top; false when a quit ended the typing.
	const auto typeLines = [&](int first, int n, int top) {
		for (int k = 0; k < n; k++) {
			_renderer->drawString(font, lines[first + k], box.left + 3, top + kPageLineHeight * k, kDosBlack, 0);
			if (mode == 2) {
				_renderer->copyToScreen();
				if (_sound)
					_sound->play(kTypingSoundDos, false);
				if (!waitForTypingSound())
					return false;
			}
		}
		return true;
	};
	const int promptY = box.top + 6 + kPageLineHeight * perPage;
	const auto prompt = [&](const char *text) {
		_renderer->drawString(font, text, (box.left + box.right) / 2, promptY, kDosBlack, kAlignCentre);
		_renderer->copyToScreen();
		waitForMessageInput();
	};

	blank();
	if (!typeLines(0, perPage, box.top + 4)) {
		close();
		return;
	}
	const bool more = (int)lines.size() > perPage;
	prompt(more ? kPressAnyKeyForMore : kPressAnyKey);
	if (shouldQuit() || !more) {
		close();
		return;
	}
	// The last page: it begins with the first page's last line again.
	blank();
	if (!typeLines(perPage - 1, MIN(perPage, (int)lines.size() - (perPage - 1)), box.top + 20)) {
		close();
		return;
	}
	prompt(kPressAnyKey);
	close();
}

} // End of namespace Mirvex
