// The keyword dialogs and their panel: the enabled keywords listed in a box hanging from the top
// of the game area near the main actor, the one under the pointer highlighted; a click closes the
// panel and leaves the chosen keyword (or -1) for the waiting script.

#include "common/debug.h"
#include "common/textconsole.h"

#include "tormvale/animation.h"
#include "tormvale/menu.h"
#include "tormvale/resources.h"
#include "tormvale/screen.h"
#include "tormvale/tormvale.h"

namespace Tormvale {

namespace {

enum {
	kGameAreaTop = 82,
	kPanelRightLimit = 630, // the panel's left edge is pulled back so that its text ends here
	kPanelLeftLimit = 10,
	kOuterFrameColor = 87,
	kInnerFrameColor = 89,
	kTextDisplayKeywords = 0,  // record of the keywords' colours
	kTextDisplayHighlight = 1  // record of the hovered keyword's colours
};

} // End of anonymous namespace

// The main font made active with the colours of one text display record.
void TormvaleEngine::setDialogFontColors(int16 record) {
	const FontColorDef &colors = getTextDisplayColor(record);
	setFontColors(_mainFont, colors.outline, colors.ink);
	setActiveFont(_mainFont);
}

// An unloaded dialog keeps its slot and its keywords, so the range check alone is not enough; used
// tells whether the slot is live.
bool TormvaleEngine::isDialogIndexValid(int16 dialogIndex) const {
	return dialogIndex >= 0 && dialogIndex < _dialogs.count() && _dialogs[dialogIndex].used;
}

// Keyword i comes from text item i, so the indices the scripts pass match the order of the items.
// Every keyword starts out disabled, also when an existing dialog is loaded again.
void TormvaleEngine::loadDialogKeywords(Common::String &pakName, int16 pakSlot, Dialog &dialog, bool newDialog) {
	const int16 textSlot = loadTextResource(pakName, pakSlot);
	const TextResource *text = _res->get<TextResource>(textSlot);
	dialog.keywords.clear();
	for (uint i = 0; i < text->getCount(); i++) {
		dialog.keywords.push_back(DialogKeyword(text->getText(i).getChunkLineString(0, 0)));
		if (newDialog)
			dialog.used = true;
	}
	// Stored after loadTextResource, which takes the name by reference, so the dialog keeps the
	// name as that call left it.
	dialog.pakName = pakName;
	dialog.pakSlot = pakSlot;
	_res->unload(textSlot);
}

int16 TormvaleEngine::loadDialog(Common::String &pakName, int16 pakSlot) {
	const int16 slot = _dialogs.getFreeSlot();
	Dialog &dialog = _dialogs[slot];
	dialog.clear();
	loadDialogKeywords(pakName, pakSlot, dialog, true);
	// A text resource without items still takes its slot, so that the index the script keeps
	// stays its own until it unloads it.
	dialog.used = true;
	_currDialogIndex = slot;
	return slot;
}

// Only marks the slot as unused; the old keywords stay in it until loadDialog clears the slot for
// its next dialog.
void TormvaleEngine::unloadDialog(int16 dialogIndex) {
	if (dialogIndex < 0 || dialogIndex >= _dialogs.count())
		return;
	_dialogs[dialogIndex].used = false;
}

// Rebuilds the panel's rows from the enabled flags: with keywords 0, 2 and 5 enabled, rows 0 to 2
// hold 0, 2 and 5. The main font is made active first because widths and height are measured in
// the active font. An invalid index leaves no rows.
void TormvaleEngine::refreshDialogKeywords(int16 dialogIndex) {
	setActiveFont(_mainFont);
	_dialogMaxKeywordWidth = 0;
	_dialogKeywordsCount = 0;
	if (isDialogIndexValid(dialogIndex)) {
		const Dialog &dialog = _dialogs[dialogIndex];
		for (uint i = 0; i < dialog.keywords.size(); i++) {
			if (!dialog.keywords[i].enabled)
				continue;
			if (_dialogKeywordsCount >= kDialogMaxRows) {
				warning("TormvaleEngine::refreshDialogKeywords() More than %d keywords enabled; the rest are left out",
				        (int)kDialogMaxRows);
				break;
			}
			_dialogKeywordIndices[_dialogKeywordsCount++] = (int16)i;
			const int16 width = getTextWidth(dialog.keywords[i].text);
			if (width > _dialogMaxKeywordWidth)
				_dialogMaxKeywordWidth = width;
		}
	}
	_dialogKeywordHeight = getActiveFontHeight();
}

void TormvaleEngine::enableDialogKeyword(int16 dialogIndex, int16 keywordIndex) {
	if (!isDialogIndexValid(dialogIndex) || keywordIndex < 0 ||
	    (uint)keywordIndex >= _dialogs[dialogIndex].keywords.size()) {
		warning("TormvaleEngine::enableDialogKeyword() No keyword %d in dialog %d", keywordIndex, dialogIndex);
		return;
	}
	_dialogs[dialogIndex].keywords[keywordIndex].enabled = true;
	refreshDialogKeywords(dialogIndex);
}

void TormvaleEngine::disableDialogKeyword(int16 dialogIndex, int16 keywordIndex) {
	if (!isDialogIndexValid(dialogIndex) || keywordIndex < 0 ||
	    (uint)keywordIndex >= _dialogs[dialogIndex].keywords.size()) {
		warning("TormvaleEngine::disableDialogKeyword() No keyword %d in dialog %d", keywordIndex, dialogIndex);
		return;
	}
	_dialogs[dialogIndex].keywords[keywordIndex].enabled = false;
	refreshDialogKeywords(dialogIndex);
	// With no keyword left the panel closes. _dialogEnded has to be worked out before the
	// selection is cleared: it is set only if a keyword was selected, and then the next
	// requestDialogStart returns false instead of opening a panel.
	if (_dialogKeywordsCount == 0) {
		_dialogActive = false;
		_dialogEnded = _dialogSelectedKeyword != -1;
		_dialogSelectedKeyword = -1;
	}
}

void TormvaleEngine::resetDialogValues() {
	_dialogActive = false;
	_dialogSelectedKeyword = -1;
	_dialogEnded = true;
}

// Returns true when it has opened the panel. After a dialog has ended, the first call only uses up
// _dialogEnded and returns false; the call after that opens a panel again.
bool TormvaleEngine::requestDialogStart(int16 dialogIndex) {
	if (_dialogEnded) {
		_dialogEnded = false;
		return false;
	}
	startDialog(dialogIndex);
	return true;
}

// Fixes the panel's rectangle in screen coordinates; the keywords are refreshed first because
// their count, width and height go into it. With a font and keyword height of 15 and three
// keywords, the top is 15 + 82 = 97, the margin 7 and the bottom 97 + 14 + 45 = 156.
void TormvaleEngine::startDialog(int16 dialogIndex) {
	refreshDialogKeywords(dialogIndex);
	_currDialogIndex = dialogIndex;
	_dialogActive = true;
	_dialogHoveredRow = 0;
	_dialogMarginX = 8;

	setDialogFontColors(kTextDisplayKeywords);
	const int16 fontHeight = getActiveFontHeight();

	int16 x = kPanelLeftLimit;
	if (_mainActorIndex >= 0 && _mainActorIndex < _actorSprites.count() && _actorSprites[_mainActorIndex].used) {
		const ActorSprite &sprite = _actorSprites[_mainActorIndex];
		x = (int16)(sprite.x + sprite.stepBackX - _cameraX);
	} else {
		warning("TormvaleEngine::startDialog() No main actor to place the panel by");
	}
	// The left limit is applied last, so it wins when the keywords are too wide for both: a width
	// of 700 gives x = -70, which becomes 10.
	if (x + _dialogMaxKeywordWidth >= kPanelRightLimit)
		x = (int16)(kPanelRightLimit - _dialogMaxKeywordWidth);
	if (x <= kPanelLeftLimit - 1)
		x = kPanelLeftLimit;
	_dialogX1 = x;
	_dialogY1 = (int16)(fontHeight + kGameAreaTop);
	_dialogX2 = (int16)(_dialogX1 + _dialogMaxKeywordWidth + 2 * _dialogMarginX);
	_dialogMarginY = (int16)(_dialogKeywordHeight / 2);
	_dialogY2 = (int16)(_dialogY1 + 2 * _dialogMarginY + _dialogKeywordsCount * _dialogKeywordHeight);
	_dialogPanelResourceIndex = _menuPanels[kMenuPanelKeywords];
}

// Draws the open panel and sets the selection from the pointer, so the selection is as fresh as
// the last call. x and y include the camera offset, which is taken off before they are compared
// with the rectangle.
void TormvaleEngine::updateDialog(int16 x, int16 y) {
	if (!_dialogActive)
		return;
	if (_dialogKeywordsCount <= 0 || !isDialogIndexValid(_currDialogIndex)) {
		// -2 tells a dialog that had nothing to offer from -1, where no keyword is under the
		// pointer.
		_dialogSelectedKeyword = -2;
		_dialogActive = false;
		_dialogEnded = true;
		return;
	}
	const int16 px = (int16)(x - _cameraX);
	const int16 py = (int16)(y - _cameraY);
	const Dialog &dialog = _dialogs[_currDialogIndex];

	setDialogFontColors(kTextDisplayKeywords);

	_screen->drawTransparentRect(_dialogX1, _dialogY1, _dialogX2, _dialogY2);
	_screen->frameRect(_dialogX1 - 2, _dialogY1 - 2, _dialogX2 + 2, _dialogY2 + 2, kOuterFrameColor);
	_screen->frameRect(_dialogX1 - 1, _dialogY1 - 1, _dialogX2 + 1, _dialogY2 + 1, kInnerFrameColor);
	if (_dialogPanelResourceIndex != -1) {
		const AnimationResource *corners = _res->get<AnimationResource>(_dialogPanelResourceIndex);
		// Elements 0 to 3 are the corners, clockwise from the top left.
		_screen->drawAnimationElement(corners, 0, _dialogX1, _dialogY1, 0);
		_screen->drawAnimationElement(corners, 1, _dialogX2, _dialogY1, 0);
		_screen->drawAnimationElement(corners, 2, _dialogX2, _dialogY2, 0);
		_screen->drawAnimationElement(corners, 3, _dialogX1, _dialogY2, 0);
	}

	const int16 textX = (int16)(_dialogX1 + _dialogMarginX);
	if (_dialogKeywordsCount == 1) {
		// A single keyword is always the chosen one: any click inside the panel takes it.
		setDialogFontColors(kTextDisplayHighlight);
		const int16 keyword = _dialogKeywordIndices[0];
		drawTextEx(textX, -1, _dialogY1, _dialogY2, dialog.keywords[keyword].text);
		_dialogSelectedKeyword = keyword;
		return;
	}

	const int16 firstLineY = (int16)(_dialogY1 + _dialogMarginY + _dialogKeywordHeight - getActiveFontUnk2());
	int16 row = -1;
	// The height test guards the division below.
	if (_dialogX1 < px && px < _dialogX2 && _dialogY1 < py && py < _dialogY2 && _dialogKeywordHeight > 0) {
		row = (int16)((py - _dialogY1 - _dialogMarginY) / _dialogKeywordHeight);
		// The margins count towards the nearest row. With the top at 97, margin 7, height 15 and
		// three rows, py = 120 gives 16 / 15 = 1, while py = 155 gives 51 / 15 = 3, which is cut
		// to 2.
		if (row < 0)
			row = 0;
		if (row > _dialogKeywordsCount - 1)
			row = (int16)(_dialogKeywordsCount - 1);
	}
	int16 hoveredLineY = firstLineY;
	for (int i = 0; i < _dialogKeywordsCount; i++) {
		const int16 lineY = (int16)(firstLineY + i * _dialogKeywordHeight);
		drawText(textX, lineY, dialog.keywords[_dialogKeywordIndices[i]].text);
		if (i == row)
			hoveredLineY = lineY;
	}
	// The hovered keyword is drawn a second time over its plain copy, so the font changes colours
	// once, not within the loop. The selection holds the keyword's index in the dialog, not its
	// row.
	if (row != -1) {
		setDialogFontColors(kTextDisplayHighlight);
		drawText(textX, hoveredLineY, dialog.keywords[_dialogKeywordIndices[row]].text);
		_dialogSelectedKeyword = _dialogKeywordIndices[row];
	} else {
		_dialogSelectedKeyword = -1;
	}
	_dialogHoveredRow = row;
}

// Unlike updateDialog this takes off no camera offset, so the point must already be in screen
// coordinates. The edges themselves count as outside.
bool TormvaleEngine::isPointInDialogRect(int16 x, int16 y) const {
	return _dialogX1 < x && x < _dialogX2 && _dialogY1 < y && y < _dialogY2;
}

// Copies the index from _menuPanels, so that entry has to be set before this call; startDialog
// copies it again.
void TormvaleEngine::initDialog() {
	_dialogs.clear();
	_dialogPanelResourceIndex = _menuPanels[kMenuPanelKeywords];
}

// Only forgets the index and unloads nothing; updateDialog then draws the panel without corners.
void TormvaleEngine::unloadDialogPanel() {
	_dialogPanelResourceIndex = -1;
}

} // End of namespace Tormvale
