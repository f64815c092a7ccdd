/*
 * Computes the conversation screen's text layout and hit areas, and draws its lines. Drawing and
 * keyword hit-testing share one line height, so a change there moves both together.
 */
#include "quorvaine/dialogue/dialogue_rendering.h"

#include "graphics/screen.h"

#include "quorvaine/graphics/cft_font.h"

namespace Quorvaine {

namespace DialogueRendering {

int getDialogueTextLineHeight(const Graphics::Font &font) {
	return font.getFontHeight() + 2;
}

// Several line counts share a box, and the larger one is taken: 4 and 5 lines both give 3, 7 and 8
// give 5. From 11 lines on the result stays at 7.
int resolveDialogueTextboxIndex(uint lineCount) {
	if (lineCount <= 1)
		return 0;
	if (lineCount == 2)
		return 1;
	if (lineCount == 3)
		return 2;
	if (lineCount <= 5)
		return 3;
	if (lineCount == 6)
		return 4;
	if (lineCount <= 8)
		return 5;
	if (lineCount <= 10)
		return 6;
	return 7;
}

int resolveDialogueResponseTextboxIndex(uint rowCount) {
	if (rowCount == 0)
		return 0;
	if (rowCount <= 2)
		return 3;
	if (rowCount == 3)
		return 4;
	if (rowCount <= 5)
		return 5;
	return 6;
}

void drawDialogueTextLines(Graphics::Screen &screen, const Graphics::Font &font, const Common::Array<Common::String> &lines,
                           int x, int y, int width) {
	const int rowHeight = getDialogueTextLineHeight(font);
	for (uint i = 0; i < lines.size(); i++)
		font.drawString(&screen, lines[i], x, y + (int)i * rowHeight, width, 0, Graphics::kTextAlignLeft);
}

void wrapDialogueTextLikeNative(const Graphics::Font &font, bool native, const Common::String &text, int width,
                                Common::Array<Common::String> &lines) {
	lines.clear();
	if (text.empty())
		return;
	Common::StringArray wrapped;
	if (native && width > 0)
		wrapCftTextByCharacterCount(font, text, width, wrapped);
	else
		font.wordWrapText(text, width, wrapped, 0, Graphics::kWordWrapOnExplicitNewLines);
	if (wrapped.empty()) {
		lines.push_back(text);
		return;
	}
	for (uint i = 0; i < wrapped.size(); i++)
		lines.push_back(wrapped[i]);
}

int getDialogueMenuItemAt(const Graphics::Font &font, uint itemCount, const Common::Point &point) {
	if (itemCount == 0 || point.x < kMenuHitLeft || point.x > kMenuHitRight || point.y < kMenuRowsY)
		return -1;
	int rowHeight = getDialogueTextLineHeight(font);
	if (rowHeight < 1)
		rowHeight = 1;
	// Points above the first row were rejected earlier because integer division rounds towards
	// zero and would count them as row 0. With a row height of 12, y = 60 gives (60 - 34) / 12 =
	// row 2.
	const int row = (point.y - kMenuRowsY) / rowHeight;
	if (row < 0 || (uint)row >= itemCount)
		return -1;
	return row;
}

bool isDialogueOtherHit(const Common::Point &point) {
	return point.x >= kMenuHitLeft && point.x <= kMenuHitRight && point.y >= kOtherHitTop && point.y <= kOtherHitBottom;
}

// For left 178, width 316 and a title of 100 pixels, the result is 178 + 108 = 286. A title wider
// than the space starts at left.
int centredTitleX(int left, int availableWidth, int titleWidth) {
	const int free = (availableWidth - titleWidth) / 2;
	return left + (free > 0 ? free : 0);
}

} // End of namespace DialogueRendering

} // End of namespace Quorvaine
