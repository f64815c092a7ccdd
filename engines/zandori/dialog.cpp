// The conversation scripts of the rooms: speaker sections, roots, spoken lines, menus of
// choices that may be used up, going back to a menu and the action codes they trigger; and the
// layout of what is said into pages above the speaker.

#include "zandori/dialog.h"

#include "common/debug.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "graphics/font.h"

#include "zandori/text.h"
#include "zandori/zandori.h"

namespace Zandori {

namespace {

// Layouts the readers rely on: a line is 08, colour, one more byte, then text. A choice is F1 or
// FB, its level, a state byte (FA once used up) and three more bytes, so its text starts at offset
// 6. EB and F8 carry a 16-bit action code, and FE is followed by the speaker number plus one.
enum ScriptByte {
	kLineStart = 0x08,
	kActionGoOn = 0xEB,
	kGoBack = 0xF0,
	kPermanentChoice = 0xF1,
	kEnd = 0xF4,
	kSeparator = 0xF5,
	kLineBreak = 0xF6,
	kRootEnd = 0xF7,
	kEndWithAction = 0xF8,
	kPageBreak = 0xF9,
	kUsedUp = 0xFA,
	kOneShotChoice = 0xFB,
	kLinePrefix = 0xFC,
	kLineEnd = 0xFD,
	kSpeaker = 0xFE
};

// Line and page breaks are absent on purpose: readTextBlock() turns them into spaces and reads on.
bool endsLineText(byte b) {
	switch (b) {
	case kLineStart:
	case kActionGoOn:
	case kGoBack:
	case kPermanentChoice:
	case kEnd:
	case kSeparator:
	case kRootEnd:
	case kEndWithAction:
	case kOneShotChoice:
	case kLinePrefix:
	case kLineEnd:
		return true;
	default:
		return false;
	}
}

bool isChoiceHeader(byte b) {
	return b == kPermanentChoice || b == kOneShotChoice;
}

const int kMenuLine = 16;
const uint kMenuChars = 76;

// Both the drawing and the click test take the top from here, which keeps a clicked row the same
// as the drawn one. Three entries give 400 - 50 = 350.
int menuTop(uint entries) {
	return 400 - (kMenuLine * (int)entries + 2);
}

} // End of anonymous namespace

// --- Layout ---

bool isEndMarker(byte c) {
	return c == 0xF0 || c == 0xF4 || c == 0xF8 || c == 0xFD;
}

// Measures a word together with the spaces after it: "Hola que" gives 5 at 0 and 3 at 5. An end
// marker stops the count and is not included. end is only ever set here, so the caller must clear
// it first.
uint calculateWordLength(const Common::String &s, uint start, bool &end) {
	uint i = start;
	while (i < s.size() && s[i] != ' ' && !isEndMarker((byte)s[i]))
		i++;
	if (i < s.size() && isEndMarker((byte)s[i])) {
		end = true;
		return i - start;
	}
	while (i < s.size() && s[i] == ' ')
		i++;
	return i - start;
}

// Reading time at 55 ms a character: 40 characters stay 2200 ms. An empty page gives 0, which
// displayDialogue() takes as no time limit.
uint32 calcPageTtlMs(const TextLines &page) {
	uint32 chars = 0;
	for (const Common::String &l : page)
		chars += l.size();
	return chars * 55;
}

// Greedy wrapping by character count. Since a word's trailing spaces count towards its length, a
// word may move to the next line because of them. An end marker closes the text and whatever
// follows it is dropped.
TextPages wordWrap(const Common::String &s) {
	TextPages pages;
	TextLines page;
	Common::String line;
	bool lineHasWords = false;
	uint remaining = kLineChars, pos = 0, lineCount = 0;
	while (pos < s.size()) {
		bool end = false;
		const uint w = calculateWordLength(s, pos, end);
		// The second test lets a word longer than a whole line stand on a line of its own; without
		// it an empty line would be pushed first.
		if (w > remaining && lineHasWords) {
			page.push_back(line);
			line.clear();
			lineHasWords = false;
			remaining = kLineChars;
			if (++lineCount > kPageLines - 1) {
				pages.push_back(page);
				page.clear();
				lineCount = 0;
			}
		}
		line += Common::String(s.c_str() + pos, w);
		lineHasWords = true;
		// The subtraction is unsigned, so an overlong word must set the rest to 0 instead of
		// wrapping round to a huge width.
		remaining = w > remaining ? 0 : remaining - w;
		pos += w;
		if (end || w == 0)
			break;
	}
	if (lineHasWords) {
		while (!line.empty() && line.lastChar() == ' ')
			line.deleteLastChar();
		page.push_back(line);
	}
	if (!page.empty())
		pages.push_back(page);
	return pages;
}

// Wraps each string by itself, so each starts on a new line, then deals all the lines out again
// into pages. Pages therefore fill up across strings instead of ending with each one.
TextPages wordWrap(const TextLines &text) {
	TextLines lines;
	for (const Common::String &s : text)
		for (const TextLines &p : wordWrap(s))
			for (const Common::String &l : p)
				lines.push_back(l);
	TextPages pages;
	for (uint i = 0; i < lines.size(); i++) {
		if (i % kPageLines == 0)
			pages.push_back(TextLines());
		pages.back().push_back(lines[i]);
	}
	return pages;
}

// Strips the speaker marker from the first string: '@', one byte that is the colour itself, and an
// optional "xx". For '@', byte 14 and "xxHola" the colour becomes 14 and the text "Hola". Without
// '@' it returns false and leaves both arguments untouched.
bool processColorAndTrim(TextLines &text, byte &colour) {
	if (text.empty() || text[0].empty() || text[0][0] != '@') {
		debug("No speaker marker found, defaulting to Ormund");
		return false;
	}
	Common::String &first = text[0];
	colour = first.size() > 1 ? (byte)first[1] : 0;
	first = first.size() < 3 ? Common::String() : Common::String(first.c_str() + 2);
	if (first.hasPrefix("xx"))
		first = Common::String(first.c_str() + 2);
	return true;
}

// --- The manager ---

DialogManager::DialogManager(ZandoriEngine &engine) : _engine(engine) {
	_leftArrowText = Common::String((char)17);
	_rightArrowText = Common::String((char)16);
}

// Selects the sprite that moves its mouth for the partner's lines. The pointer refers into the
// room's own sprite list and is not owned. It stays null when the index is negative or no sprite
// with it has bit 0x10 in its action mask.
void DialogManager::setCurSprite(int spriteIndex) {
	_curSprite = nullptr;
	if (spriteIndex < 0 || !_engine._roomManager)
		return;
	for (Sprite &s : _engine._roomManager->_currentRoomAnims) {
		if (s._index == spriteIndex && (s._actionMask & 0x10)) {
			_curSprite = &s;
			return;
		}
	}
}

// Returns the position just after the speaker's two-byte header; speaker 0 is stored as 1. When
// there is none it returns length, which keeps the loop of startConversation() from running at
// all.
uint32 DialogManager::findSpeaker(const byte *script, uint32 length, int speaker) const {
	for (uint32 p = 0; p + 1 < length; p++)
		if (script[p] == kSpeaker && script[p + 1] == speaker + 1)
			return p + 2;
	return length;
}

// Root n begins after the n-th F7 from position, so root 2 passes two of them and root 0 none.
// rootCounter must come in as 0 and leaves holding the root reached. A negative root moves
// nothing.
uint32 DialogManager::findRoot(const byte *script, uint32 length, uint32 position, int root, int32 &rootCounter) const {
	if (root < 0)
		return position;
	while (position < length && rootCounter != root) {
		if (script[position] == kRootEnd)
			rootCounter++;
		position++;
	}
	return position;
}

ConversationState DialogManager::initializeConversation(const byte *script, uint32 length, int speaker) {
	ConversationState state;
	state.position = findSpeaker(script, length, speaker);
	state.rootCounter = 0;
	const int root = _engine._gameState->getCurrentRoot(_engine._roomManager->_currentRoom, speaker);
	state.position = findRoot(script, length, state.position, root, state.rootCounter);
	// -1 means that no choice has been taken yet, which lets the first menu start at whatever
	// level it has.
	state.level = -1;
	state.lastChoice = ChoiceOption();
	while (state.position < length && script[state.position] != kLineStart)
		state.position++;
	return state;
}

const char *DialogManager::conversationFile(uint32 pos) const {
	return _engine._roomManager ? _engine._roomManager->conversationFile(pos) : kConversationFile;
}

uint32 DialogManager::skipControlBytes(const byte *script, uint32 length, uint32 position) const {
	while (position < length && script[position] == kSeparator)
		position++;
	return position;
}

// For looking ahead only: the caller keeps its own position, because the bytes passed over here
// still have to be read by readTextBlock().
uint32 DialogManager::peekNextMeaningfulByte(const byte *script, uint32 length, uint32 position) const {
	while (position < length && (script[position] == kSeparator || script[position] == kLinePrefix))
		position++;
	return position;
}

// Skips the header that fits the first byte, gathers the text and returns the position of the byte
// that ended it, not the one after. For 08 0E 00 "Si" FD the text starts at 3, the colour is 0E
// and the result is 5, where checkConversationEnd() finds the FD.
uint32 DialogManager::readTextBlock(const byte *script, uint32 length, uint32 start, Common::String &text,
                                    byte &colour) const {
	colour = kOrmundColour;
	text.clear();
	uint32 p = start;
	if (p < length && script[p] == kLinePrefix)
		p += 2;
	if (p >= length)
		return p;
	if (script[p] == kLineStart) {
		if (p + 1 < length)
			colour = script[p + 1];
		p += 3;
	} else if (isChoiceHeader(script[p])) {
		colour = kOrmundColour;
		p += 6;
	} else {
		p += 2;
	}
	for (; p < length && !endsLineText(script[p]); p++) {
		const byte b = script[p];
		// Other bytes outside this range are dropped without ending the text.
		if (b >= 0x20 && b <= 0x83) {
			text += (char)b;
		} else if (b == kLineBreak || b == kPageBreak) {
			Common::fileWarning(conversationFile(p), "a line or page break inside a conversation line at %u", p);
			text += ' ';
		}
	}
	// The header skips above can step past the end of a script that is cut short.
	return MIN(p, length);
}

uint32 DialogManager::readAndDisplayDialogue(const byte *script, uint32 length, uint32 position) {
	Common::String text;
	byte colour;
	const uint32 end = readTextBlock(script, length, position, text, colour);
	// A text of fewer than two characters is not shown, but its bytes are still consumed.
	if (text.size() >= 2)
		displayDialogue(wordWrap(text), colour);
	return end;
}

// Decides from the byte after a line whether the talk ends, which action it asks for and where
// reading resumes. F4 and F8 end it, EB asks for an action and goes on, FD is stepped over, and
// other bytes stay for the next reader.
ConversationEndResult DialogManager::checkConversationEnd(const byte *script, uint32 length, uint32 p, int root) const {
	ConversationEndResult r;
	r.nextPosition = p;
	if (p >= length) {
		debug("Reached end of data after reading dialogue");
		r.ended = true;
		return r;
	}
	switch (script[p]) {
	case kEnd:
		// In this one room and root, an F4 directly before a choice leads into that menu instead
		// of ending the talk.
		if (_engine._roomManager->_currentRoom == 45 && root == 1 && p + 1 < length && isChoiceHeader(script[p + 1]))
			r.nextPosition = p + 1;
		else
			r.ended = true;
		break;
	case kEndWithAction:
		if (p + 2 < length) {
			// The code is stored low byte first: F8 34 12 gives 0x1234. When the script stops
			// before both bytes, the talk ends without an action.
			r.actionCode = (uint16)(script[p + 1] | script[p + 2] << 8);
			r.hasAction = true;
		}
		r.ended = true;
		break;
	case kActionGoOn:
		if (p + 2 < length) {
			r.actionCode = (uint16)(script[p + 1] | script[p + 2] << 8);
			r.hasAction = true;
		}
		// EB and its code take three bytes; the cap turns a truncated one into the end of the
		// script.
		r.nextPosition = MIN(p + 3, length);
		break;
	case kLineEnd:
		r.nextPosition = p + 1;
		break;
	default:
		break;
	}
	return r;
}

// Builds one menu: the first choice met sets the level, deeper choices belong to branches and are
// passed over, and a shallower one closes the menu. With levels 1, 2, 2, 1 the menu holds the two
// choices of level 1. A separator, root end or speaker header closes it too.
uint32 DialogManager::parseChoices(const byte *script, uint32 length, uint32 p, Common::Array<ChoiceOption> &menu) const {
	menu.clear();
	int firstLevel = -1;
	while (p < length) {
		const byte b = script[p];
		if (b == kSeparator || b == kRootEnd || b == kSpeaker)
			break;
		if (!isChoiceHeader(b) || p + 1 >= length) {
			p++;
			continue;
		}
		const int level = script[p + 1];
		if (firstLevel < 0)
			firstLevel = level;
		if (level < firstLevel)
			break;
		if (level == firstLevel) {
			ChoiceOption c;
			c._room = _engine._roomManager->_currentRoom;
			c._oneShot = b == kOneShotChoice;
			c._level = level;
			c._dataOffset = p;
			// A used-up choice is still parsed and still sets firstLevel. If it were skipped
			// earlier, a deeper choice of its branch could be taken for the start of the menu.
			c._disabled = p + 2 < length && script[p + 2] == kUsedUp;
			Common::String text;
			uint32 q = p + 6;
			for (; q < length; q++) {
				const byte t = script[q];
				if (t == kLineEnd || isChoiceHeader(t) || t == kRootEnd || t == kSeparator)
					break;
				if (t < 0x20 || t > 0x7A) {
					// Codes outside the plain range go through decodeChar(). One that comes back
					// unchanged is kept only from 0x20 to 0xB4, so control bytes do not reach the
					// menu text.
					const byte d = decodeChar(t);
					if (d != t || (t >= 0x20 && t <= 0xB4))
						text += (char)d;
				} else {
					text += (char)t;
				}
			}
			// Looks for an end between this choice's text and the next choice header of whatever
			// level. An end inside a submenu therefore does not count as this choice ending the
			// talk.
			for (; q < length; q++) {
				const byte t = script[q];
				if (isChoiceHeader(t) || t == kRootEnd || t == kSeparator || t == kSpeaker)
					break;
				if (t == kEnd || t == kEndWithAction) {
					c._endsConversation = true;
					break;
				}
			}
			if (!c._disabled) {
				c._text = "  " + text;
				menu.push_back(c);
			}
		}
		// Steps over the header, level and state bytes, so that none of them is taken for a
		// marker.
		p += 3;
	}
	return MIN(p, length);
}

// Adds a way out to menus that lack one. A menu of fewer than two entries gets none, because
// startConversation() takes a lone choice without asking.
void DialogManager::addGoodbyeOptionIfNeeded(Common::Array<ChoiceOption> &menu, int level, uint count) const {
	if (_noGoodbyeOption || count < 2)
		return;
	for (const ChoiceOption &c : menu)
		if (c._endsConversation)
			return;
	ChoiceOption bye;
	bye._level = level;
	bye._isGoodbye = true;
	bye._text = "  " + _engine._resourceManager->_goodbyeText;
	menu.push_back(bye);
}

// Says the chosen text and returns where its branch goes on. An index outside the menu leaves the
// position as it was.
uint32 DialogManager::processChoiceSelection(const byte *script, uint32 length, const Common::Array<ChoiceOption> &menu,
                                             int chosen, ConversationState &state) {
	if (chosen < 0 || (uint)chosen >= menu.size())
		return state.position;
	const ChoiceOption &c = menu[chosen];
	state.lastChoice = c;
	if (c._isGoodbye) {
		displayDialogue(wordWrap(c._text), kOrmundColour);
		// Returning length ends the loop of startConversation(), since a goodbye has no bytes in
		// the script to go on from.
		return length;
	}
	state.level = c._level;
	Common::String text;
	byte colour;
	// The words are read again from the script, because the menu's copy is indented for display.
	uint32 end = readTextBlock(script, length, c._dataOffset, text, colour);
	if (text.size() >= 2) {
		displayDialogue(wordWrap(text), kOrmundColour);
		// A room entered under the conversation takes no used-up choice of this one.
		if (_engine._roomManager->_conversationReplaced)
			return length;
		maybeDisableChoice(c, script, length, state);
	}
	if (end < length && (script[end] == kLineEnd || script[end] == kRootEnd || script[end] == kEndWithAction))
		end++;
	return end;
}

// Scans a branch for one-shot choices deeper than level. A single one not yet used up makes the
// result false; a one-shot choice at level or above, a boundary byte or the end of the script
// closes the scan with true. Permanent choices are not examined, so they do not keep a branch
// open.
bool DialogManager::checkAllSubBranchesExhausted(const byte *script, uint32 length, uint32 p, int level) const {
	const bool room26 = _engine._roomManager->_currentRoom == 26 && level == 2 && p < length && script[p] == 0x0C;
	for (; p < length; p++) {
		const byte b = script[p];
		if (b == kSeparator || b == kRootEnd || b == kSpeaker)
			return true;
		// Under the conditions of room26 the scan also stops at the first go-back byte.
		if (room26 && b == kGoBack)
			return true;
		if (b == kOneShotChoice && p + 2 < length) {
			const int l = script[p + 1];
			if (l <= level)
				return true;
			if (script[p + 2] != kUsedUp)
				return false;
		}
	}
	return true;
}

// Uses up the chosen one-shot choice once nothing is left below it, then climbs to its parents and
// tests each in the same way. If the last open choice of level 2 is taken, it is used up first,
// and then its level 1 parent too, provided that one is also one-shot. Choices of level 0 are not
// recorded.
void DialogManager::maybeDisableChoice(const ChoiceOption &chosen, const byte *script, uint32 length,
                                       const ConversationState &state) {
	uint32 offset = chosen._dataOffset;
	bool oneShot = chosen._oneShot;
	int lvl = state.level;
	while (lvl >= 1) {
		// The scan starts four bytes in, past this choice's own header; otherwise it would meet
		// itself and stop at once.
		if (!checkAllSubBranchesExhausted(script, length, offset + 4, lvl) || !oneShot)
			return;
		ChoiceOption c;
		c._room = _engine._roomManager->_currentRoom;
		c._dataOffset = offset;
		c._level = lvl;
		// Must come before the parent is tested: that scan reads the used-up byte of this choice
		// from the script.
		_engine._roomManager->addDisabledChoice(c);
		if (lvl < 2)
			return;
		lvl--;
		bool found = false;
		// The parent is the nearest earlier header one level up. The search stops at a speaker,
		// root or separator byte so as not to climb into another conversation.
		for (uint32 p = offset; p > 0;) {
			p--;
			const byte b = script[p];
			if (b == kSpeaker || b == kRootEnd || b == kSeparator)
				break;
			if (isChoiceHeader(b) && p + 1 < length && script[p + 1] == lvl) {
				offset = p;
				oneShot = b == kOneShotChoice;
				found = true;
				break;
			}
		}
		if (!found)
			return;
	}
}

// Returns to the menu entered last, one level up. 0 can stand for "no menu" because positions
// start after a two-byte speaker header. False tells the caller to end the talk.
bool DialogManager::handleGoBack(Common::Array<uint32> &stack, ConversationState &state) const {
	uint32 to = 0;
	if (!stack.empty()) {
		to = stack.back();
		stack.pop_back();
	}
	if (to == 0)
		return false;
	state.level--;
	state.position = to;
	return true;
}

// Runs a whole conversation and returns when it is over. Each round says a line, acts on the byte
// after it, and either reads the next line or offers a menu, whose chosen branch supplies the next
// position. speaker picks the section of the script, while spriteIndex picks the figure that
// talks; the room manager must exist.
void DialogManager::startConversation(const byte *script, uint32 length, int speaker, int spriteIndex) {
	if (!script || length == 0) {
		Common::fileWarning(kConversationFile, "the room has no conversation data");
		return;
	}
	// The room's script may change under the conversation (a used-up choice is written into
	// it), so positions always index the room's own copy.
	setCurSprite(spriteIndex);
	RoomManager &rooms = *_engine._roomManager;
	rooms._conversationRunning = true;
	// Tested below after lines, actions and menus, since the room may change during them and
	// positions in this script then mean nothing.
	rooms._conversationReplaced = false;
	ConversationState state = initializeConversation(script, length, speaker);
	Common::Array<uint32> stack;
	bool goBack = false;
	// A script may lead back to the same menu without anything being said or asked (a single
	// choice of no text whose branch goes back): such a conversation is ended.
	uint32 lastMenuStart = length;
	uint32 shownAtLastMenu = _shownCount;
	while (state.position < length && !_engine.shouldQuit()) {
		state.position = skipControlBytes(script, length, state.position);
		if (state.position < length && script[state.position] == kGoBack) {
			if (!handleGoBack(stack, state))
				break;
			// Skips the line reader, so the menu at the restored position is offered again
			// directly.
			goBack = true;
		}
		if (state.position >= length) {
			debug("Reached end of data while skipping control bytes");
			break;
		}
		if (!goBack) {
			state.position = readAndDisplayDialogue(script, length, state.position);
			if (rooms._conversationReplaced)
				break;
			const ConversationEndResult r = checkConversationEnd(script, length, state.position, state.rootCounter);
			// The action comes before the test for the end, because F8 sets both and its action
			// would otherwise be lost.
			if (r.hasAction)
				_engine.dialogActionTrigger(r.actionCode, _engine._roomManager->_currentRoom, state.rootCounter);
			if (r.ended || rooms._conversationReplaced)
				break;
			state.position = r.nextPosition;
			const uint32 next = peekNextMeaningfulByte(script, length, state.position);
			if (next < length) {
				const byte b = script[next];
				// Another kind of byte means a further line, so the loop reads on before it looks
				// for a menu.
				if (b != kPermanentChoice && b != kOneShotChoice && b != kEnd && b != kUsedUp)
					continue;
			}
		}
		goBack = false;
		const uint32 menuStart = state.position;
		// The count rises with each displayed text and each menu answered, so the same menu at the
		// same count means that nothing happened in between.
		if (menuStart == lastMenuStart && shownAtLastMenu == _shownCount) {
			Common::fileWarning(conversationFile(menuStart), "the conversation at %u comes back without a word",
			                    menuStart);
			break;
		}
		lastMenuStart = menuStart;
		shownAtLastMenu = _shownCount;
		Common::ScopedPtr<Common::Array<ChoiceOption> > menu(new Common::Array<ChoiceOption>());
		parseChoices(script, length, state.position, *menu);
		addGoodbyeOptionIfNeeded(*menu, state.level, menu->size());
		// Nothing is left to choose here, so the talk falls back to the menu entered before this
		// one, or ends when there is none.
		if (menu->empty()) {
			uint32 to = 0;
			if (!stack.empty()) {
				to = stack.back();
				stack.pop_back();
			}
			if (to == 0)
				break;
			state.position = to;
			goBack = true;
			continue;
		}
		// Remembered for a go-back byte in the branch about to be followed.
		stack.push_back(menuStart);
		// Once a choice has been taken, the next menu must lie on the same level or one deeper.
		// After level 1, a menu of level 3 ends the talk.
		if (state.level >= 0) {
			bool found = false;
			for (const ChoiceOption &c : *menu) {
				if (c._level == state.level || c._level == state.level + 1) {
					state.level = c._level;
					found = true;
					break;
				}
			}
			if (!found)
				break;
		}
		int chosen = 0;
		if (menu->size() == 1) {
			state.position = processChoiceSelection(script, length, *menu, chosen, state);
		} else {
			// The member takes ownership and deletes the menu before it; menu is null from here
			// on, so the code below uses the member.
			_currentChoices.reset(menu.release());
			chosen = selectChoice(*_currentChoices);
			_shownCount++;
			if (rooms._conversationReplaced)
				break;
			state.position = processChoiceSelection(script, length, *_currentChoices, chosen, state);
		}
		if (rooms._conversationReplaced)
			break;
	}
	if (rooms._conversationReplaced)
		debug("Conversation ended: the room changed under it");
	rooms._conversationRunning = false;
	rooms._conversationReplaced = false;
	// Released only after the loop has finished reading the script.
	rooms._conversationHeld = ByteBuffer();
	debug("Conversation ended");
}

// --- Display ---

void DialogManager::getDialogueSurface(const TextLines &lines, byte colour, int alignment,
                                       Graphics::ManagedSurface &out) const {
	const Graphics::Font &font = *_engine._largeFont;
	int width = 0;
	for (const Common::String &l : lines)
		width = MAX(width, font.getStringWidth(l));
	// Lines are 25 pixels apart, so two of them make a surface 51 high.
	out.create((int16)(width + 1), (int16)(25 * lines.size() + 1));
	// 255 is the colour left out when displayDialogue() blits this surface, so text in colour 255
	// would not show.
	out.clear(255);
	for (uint i = 0; i < lines.size(); i++)
		font.drawString(&out, lines[i], 0, (int)(25 * i), width, colour, (Graphics::TextAlign)alignment);
}

// Shows the pages one after the other and returns after the last one, or when the game quits. It
// polls events and renders the scene itself meanwhile. x is the middle of the text and y the line
// it sits above.
void DialogManager::displayDialogue(const TextPages &pages, byte colour, int x, int y) {
	if (pages.empty())
		return;
	_shownCount++;
	ZandoriEngine &e = _engine;
	// The history of what was said, for the console and the tests.
	for (const TextLines &p : pages) {
		SpokenLine l;
		l.text = joinStrings(p, " ");
		// -1 stands for Ormund and -2 for a partner without a sprite.
		l.speaker = colour == kOrmundColour ? -1 : (_curSprite ? _curSprite->_index : -2);
		l.colour = colour;
		_spoken.push_back(l);
	}
	while (_spoken.size() > kHistoryLines)
		_spoken.remove_at(0);

	_lastPageDone = false;
	// Drops an earlier click, which would otherwise skip the first page.
	e._events->_leftClicked = false;
	_dialogueActive = true;
	// With flag 43 set the time limit is off: a click turns the page, and the end of the special
	// animation closes the whole text.
	const bool waitForAnimation = e._gameState->getBoolFlag(43);
	uint page = 0;
	uint32 ttl = calcPageTtlMs(pages[0]);
	uint32 start = ChronoManager::now();
	if (colour != kOrmundColour)
		_partnerSpeaking = true;
	while (!e.shouldQuit()) {
		e._events->pollEvent();
		e.renderScene(0);
		const TextLines &lines = pages[page];
		int w = 0;
		for (const Common::String &l : lines)
			w = MAX(w, e._largeFont->getStringWidth(l));
		Graphics::ManagedSurface s;
		getDialogueSurface(lines, colour, Graphics::kTextAlignCenter, s);
		// Keeps the text on the screen: 200 pixels wide around x = 600 would start at 500 and is
		// moved to 439.
		int left = CLIP(x - w / 2, 0, MAX(0, 639 - w));
		int top = CLIP(y - 24 * (int)lines.size(), 1, MAX(1, 400 - (int)s.h));
		if (e._shake._enabled)
			left -= e._shake._shakeX;
		e._screen->transBlitFrom(s, Common::Point((int16)left, (int16)top), 255);
		e._screen->makeAllDirty();
		e._screen->update();

		const uint32 now = ChronoManager::now();
		// The unsigned difference stays right when the millisecond counter wraps round.
		const bool timedOut = !waitForAnimation && ttl != 0 && now - start >= ttl;
		const bool clicked = e._events->_leftClicked && !_clicksDoNotSkip;
		// Cleared even when clicks do not skip, so that none is left over for later.
		e._events->_leftClicked = false;
		if (timedOut || clicked) {
			if (page + 1 < pages.size()) {
				page++;
				start = now;
				ttl = calcPageTtlMs(pages[page]);
			} else {
				_lastPageDone = true;
			}
		}
		if (_lastPageDone) {
			_lastPageDone = false;
			break;
		}
		if (waitForAnimation && e._resourceManager->_isSpecialAnimFinished)
			break;
		e._system->delayMillis(10);
	}
	if (_curSprite)
		_curSprite->_isTalking = 0;
	_dialogueActive = false;
	_partnerSpeaking = false;
	e._ormund.setState(kOrmundIdle);
}

// Sets who is talking and where the text goes: above Ormund's head, or above the middle of the
// partner's sprite, so x 100 and width 40 give 120. Without a partner sprite the anchor stays 0, 0
// and the clipping puts the text in the top left corner.
void DialogManager::displayDialogue(const TextPages &pages, byte colour) {
	ZandoriEngine &e = _engine;
	int x = 0, y = 0;
	if (colour == kOrmundColour) {
		e._ormund.setState(e._gameState->getBoolFlag(43) ? kOrmundSpecial : kOrmundTalking);
		if (_curSprite)
			_curSprite->_isTalking = 0;
		x = e._ormund._x;
		y = e._ormund._y - e._ormund._h;
	} else {
		e._ormund.setState(kOrmundIdle);
		if (_curSprite) {
			_curSprite->_isTalking = 1;
			x = _curSprite->_x + _curSprite->_w / 2;
			y = _curSprite->_y;
			const TalkingAnims &t = e._roomManager->_talkingAnims;
			e._talkSkipFrames = _curSprite->_talkerIndex != 0 ? t._talkSkipFramesB : t._talkSkipFramesA;
		}
	}
	displayDialogue(pages, colour, x, y);
}

void DialogManager::displayDialogue(const Common::String &text, byte colour) {
	displayDialogue(wordWrap(text), colour);
}

void DialogManager::say(const TextLines &text, int spriteIndex) {
	if (text.empty())
		return;
	// A copy, because the marker is cut off and the caller's text must keep it.
	TextLines t = text;
	byte colour = kOrmundColour;
	if (processColorAndTrim(t, colour) && colour != kOrmundColour) {
		setCurSprite(spriteIndex);
		displayDialogue(wordWrap(t), colour);
	} else {
		sayOrmund(t);
	}
}

// Marked text appears at the given point even in Ormund's colour; unmarked text is said by Ormund
// at his own place.
void DialogManager::say(const TextLines &text, int16 x, int16 y) {
	if (text.empty())
		return;
	TextLines t = text;
	byte colour = kOrmundColour;
	if (!processColorAndTrim(t, colour)) {
		sayOrmund(t);
		return;
	}
	displayDialogue(wordWrap(t), colour, x, y);
}

void DialogManager::sayOrmund(const TextLines &text) {
	_engine._ormund.setState(_engine._gameState->getBoolFlag(43) ? kOrmundSpecial : kOrmundTalking);
	// Cleared so that no partner sprite is touched while Ormund comments alone.
	_curSprite = nullptr;
	displayDialogue(wordWrap(text), kOrmundColour);
}

void DialogManager::sayOrmund(const Common::String &text) {
	sayOrmund(TextLines{ text });
}

void DialogManager::sayOrmund(const Description &description) {
	sayOrmund(description._text);
	// Runs after the text has gone, since sayOrmund() returns only then.
	if (description._hasActionTrigger)
		_engine.performActionTrigger(description._actionTrigger);
}

// Draws the menu for one frame and also scrolls it: while the mouse rests on an arrow, each call
// moves that entry by one character. An entry of 90 characters stops at offset 14, where its last
// 76 are visible.
void DialogManager::displayChoices(Common::Array<ChoiceOption> &menu, Graphics::ManagedSurface &surface) {
	ZandoriEngine &e = _engine;
	const uint n = menu.size();
	e._graphicsManager->showOverlay(kMenuLine * (int)n + 2, surface);
	const int top = menuTop(n);
	const int mx = e._events->_mouseX, my = e._events->_mouseY;
	const Graphics::Font &font = *e._doubleSmallFont;
	for (uint i = 0; i < n; i++) {
		ChoiceOption &c = menu[i];
		const int y = top + kMenuLine * (int)i + 2;
		const Common::Rect textArea(16, (int16)y, 616, (int16)(y + kMenuLine));
		const Common::Rect leftArea(0, (int16)y, 16, (int16)(y + kMenuLine));
		const Common::Rect rightArea(624, (int16)y, 640, (int16)(y + kMenuLine));
		const byte textColour = textArea.contains(mx, my) ? 15 : 14;
		const byte leftColour = leftArea.contains(mx, my) ? 15 : 14;
		const byte rightColour = rightArea.contains(mx, my) ? 15 : 14;
		if (leftArea.contains(mx, my) && c._scrollOffset > 0)
			c._scrollOffset--;
		else if (rightArea.contains(mx, my) && c._scrollOffset + kMenuChars < c._text.size())
			c._scrollOffset++;
		if (c._scrollOffset > 0)
			drawText(surface, font, _leftArrowText, 0, y, 16, leftColour, Graphics::kTextAlignLeft);
		const Common::String shown = c._scrollOffset < c._text.size()
		                                 ? Common::String(c._text.c_str() + c._scrollOffset).substr(0, kMenuChars)
		                                 : Common::String();
		drawText(surface, font, shown, 16, y, 600, textColour, Graphics::kTextAlignLeft);
		if (c._scrollOffset + kMenuChars < c._text.size())
			drawText(surface, font, _rightArrowText, 632, y, 8, rightColour, Graphics::kTextAlignLeft);
	}
}

// Waits until a row is clicked and returns its index, with the frame counter paused meanwhile.
// Quitting returns 0.
int DialogManager::selectChoice(Common::Array<ChoiceOption> &menu) {
	ZandoriEngine &e = _engine;
	e._events->_leftClicked = false;
	_dialogueActive = true;
	e._chrono->pauseCounter();
	const int n = (int)menu.size();
	const int top = menuTop(menu.size());
	int result = 0;
	while (true) {
		if (e.shouldQuit()) {
			result = 0;
			break;
		}
		e._events->pollEvent();
		e.renderScene(1);
		if (e._events->_leftClicked) {
			e._events->_leftClicked = false;
			const int y = e._events->_mouseDownY;
			if (y >= top) {
				// With three entries the top is 350, so a press at 370 gives 18 / 16 = 1. The two
				// pixels above the first row count as row 0, because the division rounds towards
				// zero.
				const int index = (y - top - 2) / kMenuLine;
				if (index >= 0 && index < n) {
					result = index;
					break;
				}
			}
		}
		e._screen->update();
		e._system->delayMillis(10);
	}
	_dialogueActive = false;
	e._chrono->resumeCounter();
	return result;
}

} // End of namespace Zandori
