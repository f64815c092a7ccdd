// The screen texts: spoken lines and look-at texts shown over the scene page by page, above an
// actor, centred on a point, or in the middle of the view on a darkened box.

#include "common/textconsole.h"

#include "tormvale/animation.h"
#include "tormvale/resources.h"
#include "tormvale/screen.h"
#include "tormvale/tormvale.h"

namespace Tormvale {

namespace {

enum {
	kTextRight = 619,     // no page reaches further right, nor is wider
	kTextLeft = 20,
	kTextBottom = 398,    // first row of the description strip
	kViewTop = 82,        // first row below the inventory strip
	kDisplaySpeech = 4,   // the text display colours of speech and loose texts
	kDisplayInventory = 5 // ... and of the inventory's look-at texts
};

} // End of anonymous namespace

int16 TormvaleEngine::addActorScreenText(int16 actorIndex, int16 textSlot, const Common::String &identifier) {
	const int16 index = _screenTexts.getFreeSlot();
	ScreenText &text = _screenTexts[index];
	text.actorIndex = actorIndex;
	getActorSpritePosition(actorIndex, text.x, text.y);
	text.centered = false;
	text.mode = 0;
	addScreenText(text, textSlot, identifier);
	return index;
}

int16 TormvaleEngine::addLooseScreenText(int16 x, int16 y, int16 textSlot, const Common::String &identifier) {
	const int16 index = _screenTexts.getFreeSlot();
	ScreenText &text = _screenTexts[index];
	text.x = x;
	text.y = y;
	text.actorIndex = -1;
	text.centered = false;
	text.mode = 0;
	addScreenText(text, textSlot, identifier);
	return index;
}

int16 TormvaleEngine::addCenteredScreenText(int16 textSlot, const Common::String &identifier) {
	const int16 index = _screenTexts.getFreeSlot();
	ScreenText &text = _screenTexts[index];
	text.actorIndex = -1;
	text.centered = true;
	text.mode = 0;
	addScreenText(text, textSlot, identifier);
	return index;
}

void TormvaleEngine::addScreenText(ScreenText &text, int16 textSlot, const Common::String &identifier) {
	const TextResource *resource = _res->get<TextResource>(textSlot);
	text.used = true;
	text.inventoryMode = _inventoryTextMode;
	text.identifier = identifier;
	text.textSlot = textSlot;
	text.textIndex = resource->getIndex(identifier);
	if (text.textIndex < 0)
		Common::fileWarning(resource->getOrigin(), "TormvaleEngine::addScreenText() The text resource has no entry '%s'",
		                    identifier.c_str());
	// An unknown entry shows one empty page.
	const TextItem &item = resource->getText(identifier);
	text.chunkCount = text.textIndex < 0 ? 1 : (int16)item.chunks.size();
	text.chunkIndex = 0;
	text.talkieEndTicks = 0;
	if (text.textIndex >= 0 && item.hasSpeech) {
		text.talkieIndex = item.pakSlot;
		_screenTextHasTalkie = true;
	} else {
		text.talkieIndex = -1;
		_screenTextHasTalkie = false;
	}
	_screenTextShowing = true;
	if (text.actorIndex >= 0 && text.actorIndex < _actors.count()) {
		const Actor &actor = _actors[text.actorIndex];
		text.fontIndex = actor.fontIndex;
		text.color1 = actor.inkColor;
		text.color2 = actor.outlineColor;
	} else {
		const FontColorDef &colors = getTextDisplayColor(text.inventoryMode == 1 ? kDisplayInventory : kDisplaySpeech);
		text.fontIndex = _mainFont;
		text.color1 = colors.outline;
		text.color2 = colors.ink;
	}
	setActiveFont(text.fontIndex);
	text.fontHeight = getActiveFontHeight();
	setupScreenText(text, *resource, 0);
}

void TormvaleEngine::setupScreenText(ScreenText &text, const TextResource &resource, int16 chunkIndex) {
	static const Common::StringArray kNoLines;
	const Common::StringArray *lines = &kNoLines;
	if (text.textIndex >= 0 && (uint)text.textIndex < resource.getCount()) {
		const TextItem &item = resource.getText(text.textIndex);
		if (chunkIndex >= 0 && (uint)chunkIndex < item.chunks.size())
			lines = &item.chunks[chunkIndex];
	}
	text.lineCount = (int16)lines->size();
	text.width = 0;
	for (const Common::String &line : *lines)
		text.width = MAX<int16>(text.width, getTextWidth(line));
	if (text.width > kTextRight)
		text.width = kTextRight;
	text.height = (int16)(text.fontHeight * text.lineCount + getActiveFontUnk2());

	if (text.actorIndex >= 0 && text.actorIndex < _actorSprites.count()) {
		// Above the head of the frame that shows now.
		text.drawX = (int16)(text.x - text.width / 2 - _cameraX);
		text.drawY = (int16)(text.y + _actorSprites[text.actorIndex].boundsY1 - text.height - _cameraY);
	} else if (text.centered) {
		text.drawX = (int16)((640 - text.width) / 2 - 6);
		text.drawY = (int16)((316 - text.height) / 2 + 72);
	} else {
		text.drawX = (int16)(text.x - text.width / 2);
		text.drawY = (int16)(text.y - text.height / 2);
	}

	if (text.drawX + text.width > kTextRight)
		text.drawX = (int16)(kTextRight - text.width);
	if (text.drawX < kTextLeft)
		text.drawX = kTextLeft;
	if (text.drawY <= text.fontHeight + kViewTop - 1)
		text.drawY = (int16)(text.fontHeight + kViewTop);
	// The bottom wins over the top.
	if (text.drawY + text.height > kTextBottom)
		text.drawY = (int16)(kTextBottom - text.height);
}

void TormvaleEngine::updateScreenTexts() {
	for (int i = 0; i < _screenTexts.count(); i++) {
		ScreenText &text = _screenTexts[i];
		if (!text.used || text.inventoryMode != _inventoryTextMode)
			continue;
		updateTalkieSpeech(text.talkieIndex, text.talkieEndTicks, text.textSlot);
		setFontColors(text.fontIndex, text.color1, text.color2);
		setActiveFont(text.fontIndex);

		if (!(_subtitlesOff && _screenTextHasTalkie)) {
			if (text.centered)
				_screen->drawTransparentRect(text.drawX - 6, text.drawY - text.fontHeight - 10, text.drawX + text.width + 6,
				                             text.drawY + text.height - text.fontHeight + 10);
			const TextResource *resource = _res->get<TextResource>(text.textSlot);
			if (text.textIndex >= 0 && (uint)text.textIndex < resource->getCount()) {
				const TextItem &item = resource->getText(text.textIndex);
				if (text.chunkIndex >= 0 && (uint)text.chunkIndex < item.chunks.size()) {
					int16 y = text.drawY;
					for (const Common::String &line : item.chunks[text.chunkIndex]) {
						drawTextEx(text.drawX, text.drawX + text.width, y, -1, line);
						y += text.fontHeight;
					}
				}
			}
			if (text.centered) {
				_screen->setClipRect(0, kViewTop, 639, kTextBottom - 1);
				if (_inventoryTextMode)
					drawInventoryTextFrame(text);
				_screen->setClipRect(0, kViewTop, 639, 479);
			}
		}

		if (text.talkieIndex != -1 && !_gameJustLoaded && !_speechMuted && (_dialogAutoEnd || _subtitlesOff) &&
		    Common::timeReached(getTicks(), text.talkieEndTicks) && !isTalkieSpeechPlaying())
			_screenTextAutoAdvance = true;
	}
}

void TormvaleEngine::drawInventoryTextFrame(const ScreenText &text) {
	const int16 bx1 = text.drawX - 6, bx2 = bx1 + text.width;
	const int16 by1 = text.drawY - text.fontHeight - 10, by2 = by1 + text.height;
	const MenuPanelData *panel = getMenuPanelData(kMenuPanelScreenText);
	_screen->frameRect(bx1 - 2, by1 - 2, bx2 + 14, by2 + 22, panel->textColors[0]);
	_screen->frameRect(bx1 - 1, by1 - 1, bx2 + 13, by2 + 21, panel->textColors[1]);
	if (_screenTextPanelResource == -1)
		return;
	const AnimationResource *corners = _res->get<AnimationResource>(_screenTextPanelResource);
	_screen->drawAnimationElement(corners, 0, bx1, by1, 0);
	_screen->drawAnimationElement(corners, 1, bx2 + 12, by1, 0);
	_screen->drawAnimationElement(corners, 2, bx2 + 12, by2 + 20, 0);
	_screen->drawAnimationElement(corners, 3, bx1, by2 + 20, 0);
}

void TormvaleEngine::advanceScreenTexts() {
	_screenTextAutoAdvance = false;
	// Every text goes on, not only one.
	for (int i = 0; i < _screenTexts.count(); i++) {
		ScreenText &text = _screenTexts[i];
		if (!text.used)
			continue;
		text.chunkIndex++;
		if (text.chunkIndex >= text.chunkCount) {
			unloadScreenText(i);
		} else {
			stopTalkieSpeech();
			setActiveFont(text.fontIndex);
			setupScreenText(text, *_res->get<TextResource>(text.textSlot), text.chunkIndex);
		}
	}
}

bool TormvaleEngine::isScreenTextUsed(int16 screenTextIndex) const {
	return screenTextIndex >= 0 && screenTextIndex < _screenTexts.count() && _screenTexts[screenTextIndex].used;
}

void TormvaleEngine::unloadScreenText(int16 screenTextIndex) {
	if (!isScreenTextUsed(screenTextIndex))
		return;
	ScreenText &text = _screenTexts[screenTextIndex];
	text.used = false;
	if (text.textSlot != -1)
		_res->unload(text.textSlot);
	text.textSlot = -1;
	_screenTextShowing = false;
	stopTalkieSpeech();
	stopLipSync();
}

void TormvaleEngine::unloadScreenTexts() {
	for (int i = 0; i < _screenTexts.count(); i++)
		unloadScreenText(i);
	_screenTextShowing = false;
	_screenTextAutoAdvance = false;
}

} // End of namespace Tormvale
