// The numbered response menus of a conversation: parsing the "/"-separated options, laying
// them out, hit tests, the digit hotkeys and the menu loop.

#include "quorvaine/dialogue/dialogue_session.h"

#include "common/debug.h"
#include "common/system.h"
#include "engines/engine.h"
#include "graphics/framelimiter.h"

#include "quorvaine/dialogue/dialogue_rendering.h"
#include "quorvaine/flow.h"
#include "quorvaine/media/text.h"

namespace Quorvaine {

namespace {

// Turns a "/"-separated text into numbered options and runs the menu until one is picked. Both
// public entries lead into runResponseMenuTextInternal, which parses once, then draws, reads
// events and paces each frame. The row numbers set while parsing tie the parts together: they size
// the text box and let the hit test turn a mouse position into an option. The answer is a position
// counted from 1 in the option list, and 0 means that nothing was chosen.
const uint kResponseFramesPerSecond = 60;

// "1." to "9." at the start of a segment begins a new option.
bool startsNumberedOption(const Common::String &segment) {
	// The length is tested before the second character is read. "10." does not match, since its
	// second character is not a dot, and neither does "0.".
	return segment.size() >= 2 && segment[0] >= '1' && segment[0] <= '9' && segment[1] == '.';
}

} // End of anonymous namespace

// Without a text table the menu text is empty, and the call ends without an error and with choice
// 0.
Common::Error RoomNpcDialogueSession::runResponseMenu(int lineIndex, int &choice) {
	const Common::String text = _text ? _text->getDialogueResponseLine(lineIndex) : Common::String();
	return runResponseMenuTextInternal(text, lineIndex, choice);
}

// The source line of -1 marks text that came from no table line; in this code it affects only the
// logging.
Common::Error RoomNpcDialogueSession::runResponseMenuText(const Common::String &menuText, int &choice) {
	return runResponseMenuTextInternal(menuText, -1, choice);
}

// "1.Yes/of course/2.No" gives two options. The first has the text "1.Yes of course", rowStart 0
// and rowCount 2, because each segment starts a row of its own; the second has rowStart 2 and
// rowCount 1. A segment without a number continues the option before it.
void RoomNpcDialogueSession::parseResponseMenuLine(const Common::String &menuText,
                                                   Common::Array<DialogueResponseOptionLayout> &options,
                                                   unsigned int &totalRows) const {
	options.clear();
	totalRows = 0;
	if (menuText.empty())
		return;

	Common::String pendingText;
	Common::Array<Common::String> pendingSegments;
	auto complete = [&]() {
		// With nothing pending there is nothing to close, so the first numbered segment and a text
		// of slashes alone add no empty option.
		if (pendingSegments.empty())
			return;
		DialogueResponseOptionLayout layout;
		layout.text = pendingText;
		// Text that begins without a number gets hotkey 0, which no digit matches, so that option
		// can only be clicked.
		layout.hotkey = startsNumberedOption(pendingText) ? pendingText[0] : 0;
		layout.rowStart = (int)totalRows;
		for (const Common::String &segment : pendingSegments) {
			Common::Array<Common::String> wrapped;
			if (_normalMenuFont)
				DialogueRendering::wrapDialogueTextLikeNative(*_normalMenuFont, _normalMenuFontIsCft, segment,
				                                              DialogueRendering::kResponseWidth, wrapped);
			// If there is no font, or wrapping yields nothing, the raw segment becomes one row, so
			// no option is left without a row to click.
			if (wrapped.empty())
				wrapped.push_back(segment);
			for (const Common::String &line : wrapped)
				layout.lines.push_back(line);
		}
		layout.rowCount = layout.lines.size() > 1 ? (int)layout.lines.size() : 1;
		totalRows += (uint)layout.rowCount;
		options.push_back(layout);
		pendingText.clear();
		pendingSegments.clear();
	};

	Common::String segment;
	auto takeSegment = [&]() {
		// Doubled, leading or trailing slashes produce empty segments, which are skipped.
		if (segment.empty())
			return;
		if (startsNumberedOption(segment)) {
			complete();
			pendingText = segment;
		} else {
			if (!pendingText.empty())
				pendingText += ' ';
			pendingText += segment;
		}
		pendingSegments.push_back(segment);
	};
	for (uint i = 0; i < menuText.size(); i++) {
		if (menuText[i] == '/') {
			takeSegment();
			segment.clear();
		} else {
			segment += menuText[i];
		}
	}
	// The last segment has no slash behind it, so it is taken here, and only then can the last
	// option be closed.
	takeSegment();
	complete();
}

int RoomNpcDialogueSession::getResponseMenuItemAt(const Common::Array<DialogueResponseOptionLayout> &options,
                                                  unsigned int totalRows, const Common::Point &point) const {
	// Points above the first row must go before the division, which rounds toward zero: with a row
	// height of 12, an offset of -5 would give row 0 and hit the first option.
	if (point.x < DialogueRendering::kMenuHitLeft || point.x > DialogueRendering::kMenuHitRight ||
	    point.y < DialogueRendering::kMenuRowsY)
		return -1;
	int rowHeight = _normalMenuFont ? DialogueRendering::getDialogueTextLineHeight(*_normalMenuFont) : 1;
	// Keeps the division below from dividing by zero.
	if (rowHeight < 1)
		rowHeight = 1;
	// With a row height of 12, a point 30 below kMenuRowsY is in row 2.
	const int row = (point.y - DialogueRendering::kMenuRowsY) / rowHeight;
	if (row < 0 || (uint)row >= totalRows)
		return -1;
	for (uint i = 0; i < options.size(); i++) {
		if (row >= options[i].rowStart && row < options[i].rowStart + options[i].rowCount)
			return (int)i;
	}
	return -1;
}

bool RoomNpcDialogueSession::selectResponseMenuHotkey(const Common::Event &event,
                                                      const Common::Array<DialogueResponseOptionLayout> &options,
                                                      int sourceLine, int &choice) const {
	debugC(3, kDialogueDebug, "Quorvaine: response menu keycode=%d ascii=%u", (int)event.kbd.keycode,
	       (uint)event.kbd.ascii);
	if (event.kbd.keycode < Common::KEYCODE_1 || event.kbd.keycode > Common::KEYCODE_9)
		return false;
	const char digit = (char)('1' + (event.kbd.keycode - Common::KEYCODE_1));
	// The digit is matched with the number printed in the text, but the choice is the position in
	// the list: with options "3." and "5.", key 5 gives choice 2. Searching from the end lets the
	// last option win if two carry the same digit.
	for (int i = (int)options.size() - 1; i >= 0; i--) {
		if (options[i].hotkey != digit)
			continue;
		choice = i + 1;
		if (sourceLine < 0)
			debugC(2, kDialogueDebug, "Quorvaine: response menu text selected option[%d]='%s' via hotkey=%c result=%d",
			       choice, options[i].text.c_str(), digit, choice);
		else
			debugC(2, kDialogueDebug,
			       "Quorvaine: response menu line 0x%x (%d) selected option[%d]='%s' via hotkey=%c result=%d",
			       (uint)sourceLine, sourceLine + 1, choice, options[i].text.c_str(), digit, choice);
		return true;
	}
	return false;
}

Common::Error RoomNpcDialogueSession::runResponseMenuTextInternal(const Common::String &menuText, int sourceLine,
                                                                  int &choice) {
	// Set before anything can return, so an empty menu, an error or a quit leaves it at 0.
	choice = 0;
	if (menuText.empty()) {
		if (sourceLine < 0)
			debugC(1, kDialogueDebug, "Quorvaine: response menu text is empty");
		else
			debugC(1, kDialogueDebug, "Quorvaine: response menu line 0x%x (%d) is empty", (uint)sourceLine,
			       sourceLine + 1);
		return Common::Error(Common::kNoError);
	}
	Common::Array<DialogueResponseOptionLayout> options;
	unsigned int totalRows = 0;
	parseResponseMenuLine(menuText, options, totalRows);
	if (options.empty()) {
		if (sourceLine < 0)
			debugC(1, kDialogueDebug, "Quorvaine: response menu text produced no options");
		else
			debugC(1, kDialogueDebug, "Quorvaine: response menu line 0x%x (%d) produced no options", (uint)sourceLine,
			       sourceLine + 1);
		return Common::Error(Common::kNoError);
	}
	Common::Array<Common::String> optionTexts;
	for (uint i = 0; i < options.size(); i++) {
		debugC(3, kDialogueDebug, "Quorvaine: response menu option[%u] hotkey=%c rowStart=%d rowCount=%d", i + 1,
		       options[i].hotkey ? options[i].hotkey : '-', options[i].rowStart, options[i].rowCount);
		optionTexts.push_back(options[i].text);
	}
	logDialogueMenuSource("Response menu", sourceLine, menuText, optionTexts);

	// Chosen by the total of wrapped rows rather than by the number of options, since long options
	// take several rows.
	const IndexedBitmap *textBox = textboxBitmap(DialogueRendering::resolveDialogueResponseTextboxIndex(totalRows));
	Common::Error error = waitForPointerRelease();
	if (error.getCode() != Common::kNoError)
		return error;

	Graphics::FrameLimiter limiter(g_system, kResponseFramesPerSecond, true);
	Common::EventManager *events = g_system ? g_system->getEventManager() : nullptr;
	for (;;) {
		// The menu has no cancel: a quit raised anywhere must end it, or the game could not quit.
		if (Engine::shouldQuit())
			return Common::Error(Common::kNoError);
		// The highlight follows the stored pointer position, while a click further down is tested
		// at the position carried by its own event.
		const int hovered = getResponseMenuItemAt(options, totalRows, _mousePos);
		drawDialogueResponseMenu(textBox, options, hovered);

		Common::Event event;
		while (events && events->pollEvent(event)) {
			if (handleSystemEvent(event, error)) {
				choice = 0;
				return error;
			}
			if (event.type == Common::EVENT_KEYDOWN) {
				// A digit held from the menu before picks nothing in this one.
				if (!event.kbdRepeat && selectResponseMenuHotkey(event, options, sourceLine, choice))
					return waitForPointerRelease();
			} else if (event.type == Common::EVENT_LBUTTONDOWN) {
				const int idx = getResponseMenuItemAt(options, totalRows, event.mouse);
				// A click outside the options is ignored and the menu stays open.
				if (idx >= 0) {
					choice = idx + 1;
					if (sourceLine < 0)
						debugC(2, kDialogueDebug,
						       "Quorvaine: response menu text selected option[%d]='%s' via click x=%d y=%d result=%d",
						       choice, options[idx].text.c_str(), event.mouse.x, event.mouse.y, choice);
					else
						debugC(2, kDialogueDebug,
						       "Quorvaine: response menu line 0x%x (%d) selected option[%d]='%s' via click x=%d y=%d "
						       "result=%d",
						       (uint)sourceLine, sourceLine + 1, choice, options[idx].text.c_str(), event.mouse.x,
						       event.mouse.y, choice);
					return waitForPointerRelease();
				}
			}
		}
		syncCursor();
		limiter.delayBeforeSwap();
		limiter.startFrame();
	}
}

} // End of namespace Quorvaine
