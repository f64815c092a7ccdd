// The captions over the story movies. When a movie starts its caption record is read from
// all.bin; each caption is drawn once, when the movie reaches its start frame, and stays until
// the next one is due or the screen under it is restored. Where the caption goes depends on the
// screen the movie plays in.

#include "common/textconsole.h"
#include "graphics/font.h"
#include "graphics/fonts/sjis.h"
#include "graphics/screen.h"

#include "lomvar/captions.h"
#include "lomvar/lomvar.h"
#include "lomvar/rects.h"

namespace Lomvar {

namespace {

// Stands in nextCaptionFrame for "nothing left to show". drawTimedVideoTextOverlay tests for it by
// equality before it looks at the movie's frame, so no caption can use this number as its start
// frame.
const int32 kNoPendingCaption = 99999;

// The caption areas: what the caption covers by default, and where its text goes.
const StaticRect kTitleCaptionBackingRect = { 120, 312, 520, 362 };
// Ten rows shorter than the backing area above it: text lines stop starting at row 352, while the
// area restored under them reaches down to 362 at least.
const StaticRect kTitleCaptionTextRect = { 120, 312, 520, 352 };
const StaticRect kSceneCaptionTextRect = { 48, 260, 384, 300 };
// Two pixels right of and below the text area, but with the same right and bottom edges. Centred
// text therefore moves by half of the 2 pixels: the middle is column 217 here and 216 in the text
// area, so the shadow lands 1 pixel right and 2 down.
const StaticRect kSceneCaptionShadowRect = { 50, 262, 384, 300 };
const StaticRect kMapCaptionRect = { 152, 268, 488, 308 };

bool isCaptionLeadByte(byte b) {
	// The gap from 0xA0 to 0xDF holds Shift-JIS's one-byte half-width katakana, which must not
	// swallow the byte after them.
	return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xEF);
}

// The Shift-JIS characters of one line: a lead byte with a byte after it makes one code (lead in
// the low byte), any other byte is a code by itself.
Common::Array<uint16> shiftJisCodes(const Common::String &line) {
	Common::Array<uint16> codes;
	for (uint32 i = 0; i < line.size();) {
		const byte first = (byte)line[i];
		// A lead byte that ends the line has no partner and becomes a code by itself, so line[i +
		// 1] is not read past the end. The bytes 0x82 0xA0 give the code 0xA082.
		if (isCaptionLeadByte(first) && i + 1 < line.size()) {
			codes.push_back((uint16)(first | ((byte)line[i + 1] << 8)));
			i += 2;
		} else {
			codes.push_back(first);
			i++;
		}
	}
	return codes;
}

} // End of anonymous namespace

const byte *QEXEngine::findAllBinRecordData(const Common::String &name, uint32 &size) const {
	bool damaged = false;
	const byte *record = findArchiveRecord(allBinBytes.data(), allBinBytes.size(), name, size, &damaged);
	// The captions it cannot give are not shown; the damage is told once.
	if (damaged)
		Common::fileWarning("all.bin", "QEXEngine::findAllBinRecordData(): the record archive is damaged where %s was looked for",
		                    name.c_str());
	return record;
}

// Drops the captions of the movie before and copies the new record into captionBytes, which
// loadNextTimedCaptionText then reads caption by caption from captionReadPos.
void QEXEngine::loadTimedCaptionRecord(uint32 movie) {
	captionBytes.clear();
	captionReadPos = 0;
	uint32 size = 0;
	const byte *record = findAllBinRecordData(captionRecordName(movie), size);
	if (record && size != 0)
		captionBytes = Common::Array<byte>(record, size);
	// Runs even when no record was found: with captionBytes empty it clears the pending text and
	// sets the sentinel, so nothing from the earlier movie is shown over this one.
	loadNextTimedCaptionText();
}

bool QEXEngine::readTimedCaptionLine(Common::String &line) {
	return readCaptionLine(captionBytes, captionReadPos, line);
}

// Keeps one caption read ahead, waiting for its start frame. The end of the record and a caption
// that cannot be read end the same way, with the sentinel set, after which
// drawTimedVideoTextOverlay asks for no more.
void QEXEngine::loadNextTimedCaptionText() {
	TimedCaption caption;
	if (captionBytes.empty() || captionReadPos >= (int32)captionBytes.size() ||
	    !readTimedCaption(captionBytes, captionReadPos, caption)) {
		captionTextRaw.clear();
		captionText.clear();
		nextCaptionFrame = kNoPendingCaption;
		return;
	}
	nextCaptionFrame = caption.startFrame;
	captionTextRaw = caption.firstLine;
	// The caption is held in two forms, raw bytes for sjisFont and decoded text for captionFont. A
	// line break goes into both, since getCaptionBackingRect counts lines in whichever form the
	// font in use draws.
	captionText = decodeExecutableTextForDisplay(caption.firstLine);
	if (!caption.secondLine.empty()) {
		captionTextRaw += '\n';
		captionTextRaw += caption.secondLine;
		captionText += (uint32)0x0A;
		captionText += decodeExecutableTextForDisplay(caption.secondLine);
	}
}

// Shows at most one caption a call. If the movie is already at frame 200 with captions due at 100
// and 150, this call draws the first and the next call replaces it with the second. True also when
// a caption without text merely wiped the one before.
bool QEXEngine::drawTimedVideoTextOverlay() {
	if (!activeMovie || nextCaptionFrame == kNoPendingCaption || activeMovie->getCurFrame() < nextCaptionFrame)
		return false;
	const Graphics::PixelFormat format = screenFormat();
	const uint32 white = format.RGBToColor(255, 255, 255);
	const uint32 black = format.RGBToColor(0, 0, 0);
	// Has to come before captionBackingRect is set below, because it still needs the box of the
	// caption now on the screen.
	restoreActiveCaptionBackingRect();
	if (!captionTextRaw.empty() && !captionText.empty()) {
		switch (screenMode) {
		case kScreenModeNone:
			captionBackingRect = getCaptionBackingRect(captionTextRaw, captionText, kTitleCaptionBackingRect);
			drawCaptionTextBlock(captionTextRaw, captionText, kTitleCaptionTextRect, white);
			break;
		case kScreenModeMainScene:
		case kScreenModeSceneMovieReplay:
			captionBackingRect = getCaptionBackingRect(captionTextRaw, captionText, kSceneCaptionTextRect);
			// The shadow's box starts 2 rows lower, so tall text carries it past the other one:
			// two lines of 24 rows end at 308 for the text and 310 for the shadow. The joined box
			// lets the restore remove both.
			captionBackingRect.extend(getCaptionBackingRect(captionTextRaw, captionText, kSceneCaptionShadowRect));
			drawCaptionTextBlock(captionTextRaw, captionText, kSceneCaptionShadowRect, black);
			drawCaptionTextBlock(captionTextRaw, captionText, kSceneCaptionTextRect, white);
			break;
		case kScreenModeMapMovieReplay:
			captionBackingRect = getCaptionBackingRect(captionTextRaw, captionText, kMapCaptionRect);
			drawCaptionTextBlock(captionTextRaw, captionText, kMapCaptionRect, white);
			break;
		default:
			break;
		}
	}
	// Overwrites the text just drawn, so it must stay last. It also runs for a screen mode that
	// draws nothing, which uses the caption up.
	loadNextTimedCaptionText();
	return true;
}

// The area widened downwards to hold the lines in full, and not made shorter than rect. It picks
// the font in the same order as drawCaptionTextBlock; without a font the area stays as it is,
// apart from the clip.
Common::Rect QEXEngine::getCaptionBackingRect(const Common::String &bytes, const Common::U32String &text,
                                              const Common::Rect &rect) const {
	int lines = 1;
	int lineHeight = rect.height();
	if (captionFont) {
		lines = 1;
		for (uint32 i = 0; i < text.size(); i++)
			lines += text[i] == 0x0A;
		lineHeight = captionFont->getFontHeight();
	} else if (sjisFont) {
		lines = 1;
		for (uint32 i = 0; i < bytes.size(); i++)
			lines += bytes[i] == '\n';
		lineHeight = sjisFont->getFontHeight();
	}
	Common::Rect result = rect;
	// Three lines of 20 rows in the scene area need 260 + 60 = 320, so the bottom moves from 300
	// to 320.
	result.bottom = (int16)MAX<int>(rect.bottom, rect.top + MAX(lines, 1) * lineHeight);
	result.clip(Common::Rect(0, 0, 640, 480));
	return result;
}

void QEXEngine::drawCaptionTextBlock(const Common::String &bytes, const Common::U32String &text, const Common::Rect &rect,
                                     uint32 colour) {
	if ((!captionFont && !sjisFont) || !screen || !screen->getPixels())
		return;
	Graphics::Surface &surface = *screen->surfacePtr();
	int y = rect.top;
	if (captionFont) {
		Common::U32String line;
		// The turn at i == text.size() flushes the last line, which has no break after it. A line
		// that starts above rect.bottom is drawn in full: with 24 rows a line, the second one in
		// 260 to 300 starts at 284 and ends at 308.
		for (uint32 i = 0; i <= text.size() && y < rect.bottom; i++) {
			if (i < text.size() && text[i] != 0x0A) {
				line += text[i];
				continue;
			}
			captionFont->drawString(&surface, line, rect.left, y, rect.width(), colour, Graphics::kTextAlignCenter, 0,
			                        false);
			y += captionFont->getFontHeight();
			line.clear();
		}
	} else {
		Common::String line;
		for (uint32 i = 0; i <= bytes.size() && y < rect.bottom; i++) {
			if (i < bytes.size() && bytes[i] != '\n') {
				line += bytes[i];
				continue;
			}
			const Common::Array<uint16> codes = shiftJisCodes(line);
			int width = 0;
			for (uint16 code : codes)
				width += sjisFont->getCharWidth(code);
			// A line wider than the area starts at its left edge instead of left of it, and the
			// loop below stops at the first character that would start at or past the right edge.
			int x = rect.left + MAX((rect.width() - width) / 2, 0);
			for (uint16 code : codes) {
				if (x >= rect.right)
					break;
				sjisFont->drawChar(&surface, code, x, y, colour, 0);
				x += sjisFont->getCharWidth(code);
			}
			y += sjisFont->getFontHeight();
			line.clear();
		}
	}
	screen->addDirtyRect(getCaptionBackingRect(bytes, text, rect));
}

void QEXEngine::restoreCaptionBackingRect(const Common::Rect &rect) {
	if (!screen || rect.isEmpty())
		return;
	// In this presentation the captions lie on black, so the area is filled and no bitmap is
	// looked up.
	if (movieWithoutControls || stateDword(kStatePlainPresentation) != 0) {
		Common::Rect area = rect;
		area.clip(Common::Rect(0, 0, screen->w, screen->h));
		if (!area.isEmpty())
			screen->fillRect(area, screenFormat().RGBToColor(0, 0, 0));
		return;
	}
	const Graphics::Surface *source = nullptr;
	if (screenMode == kScreenModeNone) {
		if (!titleBitmap)
			return;
		source = titleBitmap.get();
	} else if (screenMode == kScreenModeMainScene || screenMode == kScreenModeSceneMovieReplay) {
		source = getUiBitmap(stateDword(kStateNightFlag) != 0 ? "16mmainn.bmp" : "16mmain.bmp");
	} else if (screenMode == kScreenModeMapMovieReplay) {
		Common::Rect area = rect;
		area.clip(kMapSubmodeMovieBackdropRect);
		const Graphics::Surface *map = getUiBitmap("16mmap.bmp");
		if (!map || area.isEmpty())
			return;
		// Moves the area from screen to bitmap coordinates: its offset inside the backdrop
		// rectangle is added to the place where the backdrop starts in the bitmap. The clip above
		// keeps that offset from being negative.
		const int sourceX = area.left + kMapSubmodeMovieBackdropSourceX - kMapSubmodeMovieBackdropRect.left;
		const int sourceY = area.top + kMapSubmodeMovieBackdropSourceY - kMapSubmodeMovieBackdropRect.top;
		if (sourceX < 0 || sourceY < 0 || sourceX + area.width() > map->w || sourceY + area.height() > map->h)
			return;
		screen->blitFrom(*map, Common::Rect(sourceX, sourceY, sourceX + area.width(), sourceY + area.height()),
		                 Common::Point(area.left, area.top));
		return;
	}
	if (!source)
		return;
	// Source and screen share coordinates here, so the area must fit in the smaller of the two.
	Common::Rect area = rect;
	area.clip(Common::Rect(0, 0, MIN<int>(source->w, screen->w), MIN<int>(source->h, screen->h)));
	if (!area.isEmpty())
		screen->blitFrom(*source, area, Common::Point(area.left, area.top));
}

void QEXEngine::restoreActiveCaptionBackingRect() {
	if (!captionBackingRect.isEmpty()) {
		const Common::Rect rect = captionBackingRect;
		// Emptied before the restore, so that one box is put back once; a later call without a new
		// caption takes the default area of the screen mode below.
		captionBackingRect = Common::Rect();
		restoreCaptionBackingRect(rect);
		return;
	}
	switch (screenMode) {
	case kScreenModeNone:
		restoreCaptionBackingRect(kTitleCaptionBackingRect);
		break;
	case kScreenModeMainScene:
	case kScreenModeSceneMovieReplay:
		restoreCaptionBackingRect(kSceneCaptionTextRect);
		break;
	case kScreenModeMapMovieReplay:
		restoreCaptionBackingRect(kMapCaptionRect);
		break;
	default:
		break;
	}
}

} // End of namespace Lomvar
