// One frame of the conversation screen: the frozen room, the heads, the text box or panel,
// then subtitles, keyword rows, the typed keyword or response options, and the pointer.

#include "quorvaine/dialogue/dialogue_session.h"

#include "graphics/screen.h"

#include "quorvaine/dialogue/dialogue_rendering.h"
#include "quorvaine/flow.h"
#include "quorvaine/room/entity_manager.h"
#include "quorvaine/room/presentation.h"

namespace Quorvaine {

using namespace DialogueRendering;

// Paints one whole conversation frame per call, from back to front, and pushes it to the display.
// drawDialogueOverlay and drawDialogueResponseMenu are the two ways in: each leaves the old
// picture standing if the screen or a font it needs is missing, lets drawBackground lay down
// palette, room, heads and box, adds its own text and ends in finishFrame. They store nothing in
// the session, so a calling loop passes the full state, such as the highlighted row, with every
// frame. Menu text goes through drawFontString, which picks the way to draw by the kind of font.
void RoomNpcDialogueSession::drawFontString(const Graphics::Font &font, bool isCft, const Common::String &text, int x,
                                            int y, int width, unsigned char colour) {
	Graphics::Screen *screen = getActiveScreen();
	if (!screen)
		return;
	// For a CFT font the colour argument is ignored, so a highlighted row then differs only
	// through the font the caller picked.
	if (isCft)
		font.drawString(screen, text, x, y, width, 0, Graphics::kTextAlignLeft);
	else
		RoomPresentation::drawShadowedString(*screen, font, text, x, y, width, colour, Graphics::kTextAlignLeft);
}

void RoomNpcDialogueSession::drawBackground(Graphics::Screen &screen, const IndexedBitmap *textBox) {
	// Set anew on every frame, so a changed _brightness shows at the next draw.
	setScaledPalette(screen, _palette, _brightness);
	RoomPresentation::blitBitmap(screen, _backdrop, 0, 0);
	if (_showNpcPortrait && _npcPortrait.isValid())
		blitTransparentBitmap(screen, _npcPortrait, kNpcPortraitX, kNpcPortraitY);
	if (_showPcPortrait && _pcPortrait.isValid())
		blitTransparentBitmap(screen, _pcPortrait, kPcPortraitX, kPcPortraitY);
	// A null or invalid box is left out, so callers can pass on the box they looked up without
	// testing it.
	if (textBox && textBox->isValid())
		blitTransparentBitmap(screen, *textBox, kTextBoxX, kTextBoxY);
}

void RoomNpcDialogueSession::finishFrame(Graphics::Screen &screen) {
	// Drawn last so that the pointer lies over text and box.
	if (_entities)
		_entities->drawCursor(screen);
	// The frame is rebuilt from the backdrop up, and update() sends only dirty areas, so the whole
	// screen has to be marked.
	screen.makeAllDirty();
	screen.update();
}

void RoomNpcDialogueSession::drawDialogueOverlay(const IndexedBitmap *textBox,
                                                 const Common::Array<Common::String> *subtitleLines,
                                                 const Common::Array<Common::String> *keywordItems,
                                                 int highlightedItem, bool otherHot, const Common::String *typedText,
                                                 bool caretVisible) {
	Graphics::Screen *screen = getActiveScreen();
	// The menu fonts are required even for a frame that shows nothing but subtitles.
	if (!screen || !_subtitleFont || !_normalMenuFont || !_highlightMenuFont)
		return;
	drawBackground(*screen, textBox);

	if (subtitleLines) {
		if (_subtitleFontIsCft) {
			drawDialogueTextLines(*screen, *_subtitleFont, *subtitleLines, kSubtitleX, kSubtitleY, kSubtitleWidth);
		} else {
			const int rowHeight = getDialogueTextLineHeight(*_subtitleFont);
			for (uint i = 0; i < subtitleLines->size(); i++)
				RoomPresentation::drawShadowedString(*screen, *_subtitleFont, (*subtitleLines)[i], kSubtitleX,
				                                     kSubtitleY + (int)i * rowHeight, kSubtitleWidth, kHighlightColour,
				                                     Graphics::kTextAlignLeft);
		}
	}

	if (keywordItems) {
		const Common::String &title = _menuTextConfig.keywordLabel;
		if (!title.empty()) {
			const int w = _highlightMenuFont->getStringWidth(title);
			drawFontString(*_highlightMenuFont, _highlightMenuFontIsCft, title,
			               centredTitleX(kTextBoxX, (int)_keywordPanel.width, w), kKeywordTitleY, w, kHighlightColour);
		}
		// The normal font sets the step for highlighted rows too, so moving the highlight never
		// shifts the rows.
		const int rowHeight = getDialogueTextLineHeight(*_normalMenuFont);
		for (uint j = 0; j < keywordItems->size(); j++) {
			// An index of -1 matches no row, which is how callers ask for no highlight.
			const bool hot = (int)j == highlightedItem;
			drawFontString(hot ? *_highlightMenuFont : *_normalMenuFont, hot ? _highlightMenuFontIsCft : _normalMenuFontIsCft,
			               (*keywordItems)[j], kMenuRowsX, kMenuRowsY + (int)j * rowHeight, kKeywordRowWidth,
			               hot ? kHighlightColour : kNormalColour);
		}
		drawFontString(otherHot ? *_highlightMenuFont : *_normalMenuFont,
		               otherHot ? _highlightMenuFontIsCft : _normalMenuFontIsCft, _menuTextConfig.otherLabel,
		               kOtherLabelX, kOtherLabelY, kOtherLabelWidth, otherHot ? kHighlightColour : kNormalColour);
	}

	if (typedText) {
		Common::String shown = *typedText;
		// The caret goes on a copy, so the caller's text never contains it. Empty typed text still
		// shows the caret; a null pointer shows nothing.
		if (caretVisible)
			shown += '~';
		drawFontString(*_highlightMenuFont, _highlightMenuFontIsCft, shown, kTypedTextX, kTypedTextY, kTypedTextWidth,
		               kHighlightColour);
	}
	finishFrame(*screen);
}

void RoomNpcDialogueSession::drawDialogueResponseMenu(const IndexedBitmap *textBox,
                                                      const Common::Array<DialogueResponseOptionLayout> &options,
                                                      int highlightedOption) {
	Graphics::Screen *screen = getActiveScreen();
	if (!screen || !_normalMenuFont || !_highlightMenuFont)
		return;
	drawBackground(*screen, textBox);

	const Common::String &title = _menuTextConfig.responsesLabel;
	const int w = _highlightMenuFont->getStringWidth(title);
	drawFontString(*_highlightMenuFont, _highlightMenuFontIsCft, title, centredTitleX(kMenuRowsX, kResponseWidth, w),
	               kResponseTitleY, w, kHighlightColour);

	// y runs on across options, one step per wrapped line. With a row height of 12 and a first
	// option of two lines, the second starts 24 below kMenuRowsY, which matches its rowStart of 2
	// in the hit test.
	int y = kMenuRowsY;
	const int rowHeight = getDialogueTextLineHeight(*_normalMenuFont);
	for (uint i = 0; i < options.size(); i++) {
		const bool hot = (int)i == highlightedOption;
		for (const Common::String &line : options[i].lines) {
			drawFontString(hot ? *_highlightMenuFont : *_normalMenuFont, hot ? _highlightMenuFontIsCft : _normalMenuFontIsCft,
			               line, kMenuRowsX, y, kResponseWidth, hot ? kHighlightColour : kNormalColour);
			y += rowHeight;
		}
	}
	finishFrame(*screen);
}

} // End of namespace Quorvaine
