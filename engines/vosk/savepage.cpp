// The game's own save and load page, drawn inside the options menus: a scrolling list of the
// host's saves and, for saving, a line editor for the name.

#include "vosk/vosk.h"

#include "common/clock.h"
#include "common/events.h"
#include "common/keyboard.h"
#include "common/savefile.h"
#include "common/system.h"
#include "engines/metaengine.h"
#include "engines/savestate.h"
#include "gui/dialogs.h"

#include "vosk/metaengine.h"

#include <string.h>

namespace Vosk {

namespace {

// A save or load of the game's own page that failed is told (the error names the save file);
// the game goes on as it was.
bool toldIfFailed(const Common::Error &result) {
	if (result.getCode() == Common::kNoError)
		return true;
	GUIErrorMessage(result.getTranslatedDesc());
	return false;
}

} // End of anonymous namespace

namespace {

const uint32 kNameLength = 100;
const int kVisibleLines = 8;

// Writes one row of pixels into the page's work buffer (screen row y), clipped to it.
void fillPageRow(uint8 *buffer, const SaveLoadLayout &l, int x, int y, int w, uint8 color) {
	const int row = y - l.top;
	if (row < 0 || row >= l.height || row >= kRoomHeight)
		return;
	const int x0 = MAX(x, 0), x1 = MIN(x + w, kScreenWidth);
	if (x1 > x0)
		memset(buffer + row * kScreenWidth + x0, color, x1 - x0);
}

int charWidth(const VoskFont *font, uint8 c) {
	const char s[2] = { (char)c, 0 };
	return font->getStringWidth(s);
}

} // End of anonymous namespace

void initSaveLoadLayout(SaveLoadLayout &l, const VoskFont *floppyFont, const VoskFont *otherFont, bool centerTitles,
                        bool floppy) {
	if (floppy) {
		l = { floppyFont, -1, 19, 106, 53, 214, 22, 22, 34, 36, 85, 62, 38, 10, 59, 202, 249, 255, 250, 252, 251,
		      249, 249, 257, 6, 1, 8, 0, 7, 9, 0, false, -1, 108, 101, 108, 103 };
	} else {
		l = { otherFont, 0, 15, 115, 43, 234, 18, 18, 29, 35, 89, 51, 35, 11, 49, 222, 246, 255, 247, 249, 248,
		      251, 246, 267, 7, 2, 9, 1, 8, 10, 1, true, centerTitles ? 159 : -1, 75, 103, 93, 87 };
	}
}

uint8 translateNameKey(const Common::KeyState &key) {
	switch (key.keycode) {
	case Common::KEYCODE_BACKSPACE:
		return 8;
	case Common::KEYCODE_RETURN:
	case Common::KEYCODE_KP_ENTER:
		return 13;
	case Common::KEYCODE_ESCAPE:
		return 27;
	default:
		break;
	}
	if (key.ascii >= 32 && key.ascii <= 126)
		return (uint8)key.ascii;
	// Latin-1 letters to their places in code page 437, the layout of the game's fonts.
	static const uint16 kLatin1[][2] = { { 161, 173 }, { 191, 168 }, { 209, 165 }, { 225, 160 }, { 233, 130 },
		                                 { 237, 161 }, { 241, 164 }, { 243, 162 }, { 250, 163 } };
	for (const auto &pair : kLatin1) {
		if (key.ascii == pair[0])
			return (uint8)pair[1];
	}
	return 0;
}

Common::String fitSaveName(const SaveLoadLayout &l, const Common::String &name) {
	Common::String fitted;
	int x = l.textX;
	for (uint32 i = 0; i < name.size(); i++) {
		x += charWidth(l.font, (uint8)name[i]);
		if (x + l.textMargin > l.textRight)
			break;
		fitted += name[i];
	}
	return fitted;
}

void VoskEngine::saveLoadDrawTitle(const SaveLoadLayout &l, int text, int x, int y, int color) {
	const char *str = _optionsMenuTexts[text].c_str();
	if (l.titleCenterX >= 0)
		x = l.titleCenterX - l.font->getStringWidth(str) / 2;
	l.font->drawString(_screenTextLayer, str, x, y - l.top, color, -1, l.thirdColor);
}

void VoskEngine::saveLoadFillRows(const SaveLoadLayout &l, const Common::Array<uint8> &panel, int sourceRow, int first,
                                  int last) {
	for (int row = first; row <= last; row++)
		copyPanelRow(panel, l.panelWidth, sourceRow, l.panelX, row - l.top);
}

void VoskEngine::saveLoadPresent(const SaveLoadLayout &l) {
	presentMenuRows(_screenTextLayer, l.top, l.height);
}

void VoskEngine::saveLoadDrawList(const SaveLoadLayout &l, const Common::Array<uint8> &panel,
                                  const Common::Array<Common::String> &names, int first, int selected) {
	saveLoadFillRows(l, panel, 7, l.listFirstRow, l.listFirstRow + l.listRowCount - 1);
	const int last = MIN<int>(first + kVisibleLines - 1, (int)names.size());
	for (int entry = first; entry <= last; entry++) {
		const int k = entry - first;
		const Common::String text = fitSaveName(l, names[entry - 1]);
		l.font->drawString(_screenTextLayer, text.c_str(), l.textX, l.firstLineY + k * l.lineHeight - l.top,
		                   k + 1 == selected ? l.selectedColor : l.normalColor, -1, l.thirdColor);
	}
	const int top = l.firstLineY + (selected - 1) * l.lineHeight;
	const int h = l.lineHeight + 1;
	fillPageRow(_screenTextLayer, l, l.frameX, top, l.frameWidth, l.frameLightColor);
	for (int y = top; y < top + h; y++) {
		fillPageRow(_screenTextLayer, l, l.frameX, y, 1, l.frameLightColor);
		fillPageRow(_screenTextLayer, l, l.frameX + l.frameWidth - 1, y, 1, l.frameDarkColor);
	}
	fillPageRow(_screenTextLayer, l, l.frameX, top + h - 1, l.frameWidth, l.frameDarkColor);
}

bool VoskEngine::saveLoadChoose(const SaveLoadLayout &l, const Common::Array<uint8> &panel,
                                const Common::Array<Common::String> &names, int &first, int &selected) {
	const int count = (int)names.size();
	selected = 1;
	saveLoadDrawList(l, panel, names, first, selected);
	bool chosen = false, done = false;
	while (!done && menuRunning()) {
		int action;
		while (!done && pollMenuAction(action)) {
			switch (action) {
			case kVoskActionConfirm:
				chosen = done = true;
				break;
			case kVoskActionEscape:
				done = true;
				break;
			case kVoskActionUp:
				if (selected > 1)
					selected--;
				else if (first > 1)
					first--;
				saveLoadDrawList(l, panel, names, first, selected);
				break;
			case kVoskActionDown:
				if (selected <= kVisibleLines - 1 && selected < count)
					selected++;
				else if (selected == kVisibleLines && count > kVisibleLines && first + kVisibleLines - 1 < count)
					first++;
				saveLoadDrawList(l, panel, names, first, selected);
				break;
			default:
				break;
			}
		}
		saveLoadPresent(l);
		_system->delayMillis(10);
	}
	return chosen && menuRunning();
}

void VoskEngine::saveLoadFillCursor(const SaveLoadLayout &l, int x, int y, int color1, int color2) {
	fillPageRow(_screenTextLayer, l, x + l.cursorOffsetX, y + l.cursorOffsetY, l.cursorLength, (uint8)color1);
	if (l.cursorRows >= 2)
		fillPageRow(_screenTextLayer, l, x + l.cursorOffsetX + 1, y + l.cursorOffsetY + 1, l.cursorLength, (uint8)color2);
}

bool VoskEngine::saveLoadEditName(const SaveLoadLayout &l, const Common::Array<uint8> &panel, Common::String &name,
                                  int lineNumber) {
	setKeymapperEnabled(false);
	const Common::Array<uint8> allowed = loadResource(1286);
	saveLoadFillRows(l, panel, 1, l.captionFirstRow, l.captionLastRow);
	saveLoadDrawTitle(l, 30, l.editTitleX, l.titleY, l.titleColor);

	// Positions 1 to 100 of the line are line[0] to line[99].
	Common::String line(kNameLength, ' ');
	for (uint32 i = 0; i < MIN<uint32>(name.size(), kNameLength); i++)
		line.setChar(name[i], i);
	uint32 pos = 1;
	for (uint32 i = kNameLength; i > 0; i--) {
		if (line[i - 1] != ' ') {
			pos = i + 1;
			break;
		}
	}
	int x = l.textX;
	for (uint32 i = 1; i < pos; i++)
		x += charWidth(l.font, (uint8)line[i - 1]);
	bool full = x + l.textMargin > l.textRight;
	const int y = l.firstLineY + (lineNumber - 1) * l.lineHeight;

	int blinkColor = l.selectedColor, phase = 0;
	// The caret blinks on the host's clock (the menu holds the game's own), in ticks of 1/291
	// second carried on across the wrap of the milliseconds; after a stall it catches up
	// kCatchUpMillis at most.
	Common::ClockExtender millis;
	uint64 ticks = millis.extend(_system->getMillis()) * 291 / 1000;
	bool accepted = false, cancelled = false;
	while (!accepted && !cancelled && menuRunning()) {
		Common::Event event;
		while (!accepted && !cancelled && pollMenuEvent(event)) {
			if (event.type != Common::EVENT_KEYDOWN)
				continue;
			uint8 c = translateNameKey(event.kbd);
			const bool typable = c >= 32 && (c / 8u) < allowed.size() && (allowed[c / 8] & (1 << (c % 8)));
			if (typable && !full && pos <= kNameLength) {
				if (c == '\'' && l.apostropheAsPercent)
					c = 37;
				line.setChar((char)c, pos - 1);
				saveLoadFillCursor(l, x, y, l.backgroundColor, l.backgroundColor);
				const char s[2] = { (char)c, 0 };
				l.font->drawString(_screenTextLayer, s, x, y - l.top, l.selectedColor, -1, l.thirdColor);
				pos++;
				x += charWidth(l.font, c);
				full = x + l.textMargin > l.textRight;
			} else if (c == 8 && pos > 1) {
				pos--;
				if (!full)
					saveLoadFillCursor(l, x, y, l.backgroundColor, l.backgroundColor);
				x -= charWidth(l.font, (uint8)line[pos - 1]);
				full = x + l.textMargin > l.textRight;
				line.setChar(' ', pos - 1);
				for (int row = y + 1; row <= y + l.eraseHeight; row++)
					fillPageRow(_screenTextLayer, l, x + l.eraseOffsetX, row, l.cursorLength, l.backgroundColor);
			} else if (c == 13 && !event.kbdRepeat) {
				// The Return that chose the line, held: the name is not taken before it is typed.
				accepted = true;
			} else if (c == 27) {
				cancelled = true;
			}
		}
		const uint64 now = millis.extend(_system->getMillis()) * 291 / 1000;
		ticks = MAX<uint64>(ticks, now - MIN<uint64>(now, (uint64)kCatchUpMillis * 291 / 1000));
		for (; ticks < now; ticks++) {
			if (phase == 61 && !full) {
				if (blinkColor == l.selectedColor) {
					saveLoadFillCursor(l, x, y, l.selectedColor, 0);
					blinkColor = l.backgroundColor;
				} else {
					saveLoadFillCursor(l, x, y, blinkColor, blinkColor);
					blinkColor = l.selectedColor;
				}
			}
			phase = (phase + 1) & 63;
		}
		saveLoadPresent(l);
		_system->delayMillis(10);
	}
	if (accepted)
		name = line;
	setKeymapperEnabled(true);
	return accepted && menuRunning();
}

bool VoskEngine::originalSaveLoadPage(bool saving) {
	// The page saves and loads at the moments the host's menu does, and tells why not at the
	// others: a conversation that is not saved, a state a load would refuse.
	Common::U32String why;
	if (saving ? !canSaveGameStateCurrently(&why) : !canLoadGameStateCurrently(&why)) {
		GUIErrorMessage(why);
		return false;
	}
	SaveLoadLayout l;
	initSaveLoadLayout(l, _sentenceFont, _dialogueFont, _gameLanguage == Common::ES_ESP, _gameVersion == 3);

	const int autosaveSlot = getAutosaveSlot();
	const MetaEngine *meta = getMetaEngine();
	const int slots = meta ? meta->getMaximumSaveSlot() + 1 : 100;
	Common::Array<int> slotList;
	Common::Array<Common::String> names;
	// The lines of saves whose files cannot be read: such a line tells so, and a save over it
	// starts from a blank name, as over a free slot.
	Common::Array<byte> unreadable;
	Common::SaveFileManager *saveFiles = _system->getSavefileManager();
	if (saveFiles)
		saveFiles->clearError();
	if (meta) {
		const SaveStateList saves = meta->listSaves(_targetName.c_str());
		for (const SaveStateDescriptor &d : saves) {
			if ((int)slotList.size() >= slots)
				break;
			if (d.getSaveSlot() == autosaveSlot)
				continue;
			slotList.push_back(d.getSaveSlot());
			// The names are kept in code page 437, the layout of the game's fonts.
			names.push_back(Common::String(d.getDescription().substr(0, kNameLength), Common::kDos437));
			unreadable.push_back(d.isUnreadable() ? 1 : 0);
		}
	}
	// The line of a slot that was free when the list was read (1 on), or 0.
	uint freeLine = 0;
	if (saving && (int)slotList.size() < slots) {
		// The new line's slot: one at whose name nothing lies, not even a folder or a link that
		// the list of saves leaves out, which the save would fail on or replace. In a save folder
		// that cannot be read every name would seem to hold something: there the save is told
		// as it fails.
		const bool folderRead = saveFiles && saveFiles->getError().getCode() == Common::kNoError;
		for (int slot = 0; slot < slots; slot++) {
			bool used = slot == autosaveSlot;
			for (int s : slotList)
				used = used || s == slot;
			if (!used && folderRead && !saveFiles->holdsNothing(getSaveStateName(slot)))
				used = true;
			if (!used) {
				slotList.push_back(slot);
				names.push_back(Common::String(kNameLength, ' '));
				unreadable.push_back(0);
				freeLine = slotList.size();
				break;
			}
		}
	}
	if (names.empty()) {
		saveLoadDrawTitle(l, 27, l.emptyMessageX, 70, l.messageColor);
		saveLoadPresent(l);
		return false;
	}

	Common::Array<uint8> kept(_screenTextLayer, l.height * kScreenWidth);
	const Common::Array<uint8> panel = loadResource(300);
	bool answer = false;
	int first = 1;
	while (menuRunning()) {
		saveLoadFillRows(l, panel, 1, l.captionFirstRow, l.captionLastRow);
		if (saving)
			saveLoadDrawTitle(l, 26, l.saveTitleX, l.titleY, l.titleColor);
		else
			saveLoadDrawTitle(l, 28, l.loadTitleX, l.titleY, l.titleColor);
		int selected = 1;
		if (!saveLoadChoose(l, panel, names, first, selected))
			break;
		const int entry = first + selected - 1;
		if (!saving) {
			answer = toldIfFailed(loadGameState(slotList[entry - 1]));
			break;
		}
		Common::String name = unreadable[entry - 1] ? Common::String(kNameLength, ' ') : names[entry - 1];
		if (saveLoadEditName(l, panel, name, selected)) {
			while (!name.empty() && name.lastChar() == ' ')
				name.deleteLastChar();
			const Common::String description(Common::U32String(name, Common::kDos437));
			const int slot = slotList[entry - 1];
			answer = toldIfFailed((uint)entry == freeLine ? saveGameStateInFreeSlot(slot, description)
			                                               : saveGameState(slot, description, false));
			break;
		}
	}
	if (!answer)
		memcpy(_screenTextLayer, kept.data(), kept.size());
	return answer;
}

} // End of namespace Vosk
