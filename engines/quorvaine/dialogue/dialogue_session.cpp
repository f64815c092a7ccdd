// The conversation session: set-up, the speakers' heads, the keyword menu with its typed
// "Other" entry, and the helpers every modal loop of the session shares.

#include "quorvaine/dialogue/dialogue_session.h"

#include "common/debug.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "engines/engine.h"
#include "graphics/fontman.h"
#include "graphics/framelimiter.h"
#include "graphics/screen.h"

#include "quorvaine/dialogue/dialogue_rendering.h"
#include "quorvaine/flow.h"
#include "quorvaine/graphics/art.h"
#include "quorvaine/graphics/cft_font.h"
#include "quorvaine/media/text.h"
#include "quorvaine/quorvaine.h"
#include "quorvaine/resource_manager.h"
#include "quorvaine/room/entity_manager.h"
#include "quorvaine/room/game_clock.h"
#include "quorvaine/script/records.h"
#include "quorvaine/script/script.h"

namespace Quorvaine {

namespace {

const uint kDialogueFramesPerSecond = 60;
const char *const kKeywordPanelPath = "GRAPHIC/OTHER/KEYWORD.BM";
// Used when the menu texts carry no dialogue keyword label.
const char *const kKeywordPanelFallbackPath = "1:/GRAPHIC/OTHER/KEYWORD.BM";
const int kGenericByeResponseLine = 13;
// Game-clock ticks between two blinks of the typing caret (about half a second).
const uint32 kCaretBlinkTicks = 48;
// The typed keyword: at most this many characters, and no wider than the typed-text field.
const uint32 kTypedKeywordMaxLength = 26;
// Confirm and cancel areas of the typing field (right and bottom edges excluded).
const Common::Rect kTypedAcceptRect(3, 460, 318, 477);
// With the right edges excluded, accept covers x 3 to 317 and cancel x 321 to 635, so a click at x
// 318 to 320 hits neither and typing goes on.
const Common::Rect kTypedCancelRect(321, 460, 636, 477);
// How long a click on cancel holds everything up before the list returns.
const uint32 kTypedCancelDelayMillis = 400;

// A press of the key: the window's repeats of it held (Escape held from a line it skipped) are none.
bool isKeyDown(const Common::Event &event, Common::KeyCode code) {
	return event.type == Common::EVENT_KEYDOWN && !event.kbdRepeat && event.kbd.keycode == code;
}

// Every "/" ends an item; empty items stay (they show as blank rows).
void splitKeywordList(const Common::String &list, Common::Array<Common::String> &items) {
	// "JOB//ROOM" gives "JOB", "" and "ROOM", and "JOB/" gives "JOB" and "", but an empty list
	// gives no items rather than one blank row.
	items.clear();
	if (list.empty())
		return;
	Common::String current;
	for (uint i = 0; i < list.size(); i++) {
		if (list[i] == '/') {
			items.push_back(current);
			current.clear();
		} else {
			current += list[i];
		}
	}
	items.push_back(current);
}

// The variant is appended without a separator: "PC" and 0 give "PC0", the name under which the
// HEAD record is looked up.
Common::String formatHeadKey(const Common::String &speaker, int headVariant) {
	return Common::String::format("%s%d", speaker.c_str(), headVariant);
}

// problem, when given, is told why a head did not load, naming the file it is missing from.
bool loadHeadBitmap(QuorvaineEngine &engine, const Common::String &speaker, int headVariant, IndexedBitmap &out,
                    Common::String *problem = nullptr) {
	Script *script = engine.getScript();
	ResourceManager *resources = engine.getResources();
	// This failure leaves the problem text untouched, since no file is to blame.
	if (!script || !resources || speaker.empty())
		return false;
	const HeadRecord *head = script->findHeadRecord(formatHeadKey(speaker, headVariant));
	if (!head) {
		if (problem)
			*problem = Common::String::format("%s has no HEAD record of it", script->townScriptPath.c_str());
		return false;
	}
	const Common::String path = head->path + ".BM";
	if (loadBitmapResource(*resources, path, out))
		return true;
	if (problem)
		*problem = Common::String::format("its picture %s cannot be read%s", path.c_str(), resources->sourceNote(path).c_str());
	return false;
}

} // End of anonymous namespace

void logDialogueMenuSource(const char *label, int sourceLine, const Common::String &raw,
                           const Common::Array<Common::String> &items) {
	// A negative line means that the text did not come from the response table. Other lines are
	// logged as a zero-based hex index and a one-based number: index 12 shows as 0xc (13).
	if (sourceLine < 0)
		debugC(3, kDialogueDebug, "Quorvaine: %s source raw='%s'", label, raw.c_str());
	else
		debugC(3, kDialogueDebug, "Quorvaine: %s source line 0x%x (%d) raw='%s'", label, (uint)sourceLine,
		       sourceLine + 1, raw.c_str());
	if (items.empty()) {
		debugC(1, kDialogueDebug, "Quorvaine: %s has no explicit items", label);
		return;
	}
	for (uint i = 0; i < items.size(); i++)
		debugC(3, kDialogueDebug, "Quorvaine: %s item[%u]='%s'", label, i + 1, items[i].c_str());
}

RoomNpcDialogueSession::RoomNpcDialogueSession(QuorvaineEngine &engine, Common::Point &mousePos, Flow &flow,
                                               const IndexedBitmap &backdrop, const unsigned char *palette,
                                               float brightness, const NpcRecord &npc)
    : _engine(engine), _mousePos(mousePos), _flow(flow), _menuTextConfig(flow.getMenuTextConfig()),
      _backdrop(backdrop), _palette(palette), _brightness(brightness), _npc(npc), _script(engine.getScript()),
      _text(engine.getText()), _art(engine.getArt()), _entities(engine.getRuntimeEntities()),
      _fallbackFont(FontMan.getFontByUsage(Graphics::FontManager::kGUIFont)), _subtitleFont(nullptr),
      _normalMenuFont(nullptr), _highlightMenuFont(nullptr), _subtitleFontIsCft(false), _normalMenuFontIsCft(false),
      _highlightMenuFontIsCft(false), _showNpcPortrait(false), _showPcPortrait(false), _hasResources(false),
      _hasQueuedResult(false) {
	// Comes before the early returns below, because the destructor reports the end of the
	// conversation even for a session that could not be set up.
	_engine.noteConversationOpen(true);
	ResourceManager *resources = engine.getResources();
	_hasResources = resources != nullptr;
	// Returning here leaves _setUpProblem empty and the keyword panel unloaded, so isValid reports
	// false.
	if (!_script || !_text || !_art || !_fallbackFont || !backdrop.isValid() || !palette || !resources)
		return;

	loadTextFonts();

	_keywordPanelPath = _menuTextConfig.hasDialogueKeywordLabel() ? kKeywordPanelPath : kKeywordPanelFallbackPath;
	if (!loadBitmapResource(*resources, _keywordPanelPath, _keywordPanel)) {
		_keywordPanel = IndexedBitmap();
		_setUpProblem = Common::String::format("the conversation's keyword panel %s is missing or damaged%s",
		                                       _keywordPanelPath.c_str(), resources->sourceNote(_keywordPanelPath).c_str());
		warning("Quorvaine: %s", _setUpProblem.c_str());
		return;
	}
	debugC(2, kDialogueDebug, "Quorvaine: dialogue keyword panel='%s' title='%s' other='%s' responses='%s'",
	       _keywordPanelPath.c_str(), _menuTextConfig.keywordLabel.c_str(), _menuTextConfig.otherLabel.c_str(),
	       _menuTextConfig.responsesLabel.c_str());

	// The farewell text comes from the game's tables; the literal stands in when that line is
	// empty, so the last row of the keyword menu is never blank.
	_genericByeTopic = _text->getDialogueResponseLine(kGenericByeResponseLine);
	if (_genericByeTopic.empty())
		_genericByeTopic = "BYE";

	// The keys are set whether or not the pictures load. That does no harm, because
	// ensureSpeakerPortrait also requires a valid picture before it takes a key as a match, and so
	// tries a failed head again.
	_npcPortraitKey = formatHeadKey(_npc.name, 0);
	_pcPortraitKey = formatHeadKey("PC", 0);
	if (!loadHeadBitmap(engine, _npc.name, 0, _npcPortrait))
		_npcPortrait = IndexedBitmap();
	if (!loadHeadBitmap(engine, "PC", 0, _pcPortrait))
		_pcPortrait = IndexedBitmap();
	// Both heads may show until the first line names a speaker; setActiveSpeakerPortrait then
	// leaves at most one of them visible.
	_showNpcPortrait = _npcPortrait.isValid();
	_showPcPortrait = _pcPortrait.isValid();
}

RoomNpcDialogueSession::~RoomNpcDialogueSession() {
	_engine.noteConversationOpen(false);
}

void RoomNpcDialogueSession::loadTextFonts() {
	// The fonts borrow their glyphs from the text tables, which a disc change replaces.
	_textFont.reset();
	_textFont2.reset();
	if (_text) {
		if (const CftFontResource *font = _text->findFont("TEXTFONT")) {
			_textFont.reset(new QuorvaineCftFont(*font));
			if (!_textFont->isValid())
				_textFont.reset();
		}
		if (const CftFontResource *font = _text->findFont("TEXTFNT2")) {
			_textFont2.reset(new QuorvaineCftFont(*font));
			if (!_textFont2->isValid())
				_textFont2.reset();
		}
	}
	// These plain pointers refer to the fonts owned above or to the fallback font, so they must be
	// chosen again whenever the owned fonts are reset; otherwise they would point at deleted
	// objects.
	_subtitleFont = _textFont ? (const Graphics::Font *)_textFont.get() : _fallbackFont;
	_normalMenuFont = _textFont2 ? (const Graphics::Font *)_textFont2.get() : _subtitleFont;
	_highlightMenuFont = _subtitleFont;
	_subtitleFontIsCft = (bool)_textFont;
	_normalMenuFontIsCft = (bool)_textFont2;
	_highlightMenuFontIsCft = (bool)_textFont;
}

// Repeats the constructor's conditions and adds the keyword panel, which is loaded after them.
// Missing heads or game fonts do not make the session invalid.
bool RoomNpcDialogueSession::isValid() const {
	return _script && _text && _art && _fallbackFont && _backdrop.isValid() && _palette && _hasResources &&
	       _keywordPanel.isValid();
}

Graphics::Screen *RoomNpcDialogueSession::getActiveScreen() const {
	return _engine.getScreen();
}

bool RoomNpcDialogueSession::handleSystemEvent(const Common::Event &event, Common::Error &error) {
	return _flow.handleSystemEvent(event, error);
}

void RoomNpcDialogueSession::syncCursor() {
	if (_entities)
		_entities->syncCursorEntityPosition(_mousePos);
}

const IndexedBitmap *RoomNpcDialogueSession::textboxBitmap(int index) const {
	// Without the sign check, -1 would become index 4294967295 in the cast below.
	if (!_art || index < 0)
		return nullptr;
	return _art->getTextboxBitmap((uint32)index);
}

// ---- portraits ----

void RoomNpcDialogueSession::ensureSpeakerPortrait(const Common::String &speaker, int headVariant) {
	if (speaker.empty())
		return;
	const Common::String key = formatHeadKey(speaker, headVariant);
	const bool player = speaker.equalsIgnoreCase("PC");
	// One slot serves everyone but the player, so a second character's head replaces the first
	// one's.
	IndexedBitmap &slot = player ? _pcPortrait : _npcPortrait;
	Common::String &slotKey = player ? _pcPortraitKey : _npcPortraitKey;
	if (slot.isValid() && slotKey.equalsIgnoreCase(key))
		return;
	// Loaded into a local first, so that a failed read cannot damage the picture now in the slot.
	IndexedBitmap loaded;
	Common::String problem;
	if (!loadHeadBitmap(_engine, speaker, headVariant, loaded, &problem)) {
		// Keys compare without regard to case, so "Bob0" and "BOB0" share one warning.
		if (!_missingHeadsTold.contains(key)) {
			warning("Quorvaine: unable to load dialogue head for '%s': %s", key.c_str(), problem.c_str());
			_missingHeadsTold[key] = true;
		}
		return;
	}
	// Picture and key change together; a key left behind would make the early return above keep
	// the wrong head.
	slot = static_cast<IndexedBitmap &&>(loaded);
	slotKey = key;
}

void RoomNpcDialogueSession::setActiveSpeakerPortrait(const Common::String &speaker, int headVariant) {
	// "SPEECH" is no head name: such a line leaves the heads on screen as they were.
	if (speaker.empty() || speaker.equalsIgnoreCase("SPEECH"))
		return;
	ensureSpeakerPortrait(speaker, headVariant);
	if (speaker.equalsIgnoreCase("PC")) {
		_showNpcPortrait = false;
		_showPcPortrait = _pcPortrait.isValid();
	} else {
		// If the requested head did not load, an older valid picture in this slot is what appears.
		_showNpcPortrait = _npcPortrait.isValid();
		_showPcPortrait = false;
	}
}

// ---- keyword menu ----

Common::Error RoomNpcDialogueSession::runKeywordMenu(const Common::String &keywords, int sourceLine,
                                                     Common::String &selectedTopic,
                                                     DialogueKeywordMenuSelectionState &selection) {
	// Both outputs are cleared first, so leaving through a quit or a system event hands back an
	// empty topic and no selection flags.
	selectedTopic.clear();
	selection = DialogueKeywordMenuSelectionState();

	Common::Array<Common::String> items;
	splitKeywordList(keywords, items);
	logDialogueMenuSource("Keyword menu", sourceLine, keywords, items);
	// Added after the logging, which therefore shows only the handler's keywords. It must stay the
	// last item, because the click test below knows the farewell by its position: two keywords put
	// it at index 2.
	items.push_back(_genericByeTopic);
	debugC(1, kDialogueDebug, "Quorvaine: keyword menu default topic='%s'", _genericByeTopic.c_str());

	bool typing = false;
	bool caretVisible = false;
	uint32 caretTick = 0;
	Common::String typed;

	// Without this wait, the press that ended the previous line could still be held as the menu
	// opens.
	Common::Error error = waitForPointerRelease();
	if (error.getCode() != Common::kNoError)
		return error;

	Graphics::FrameLimiter limiter(g_system, kDialogueFramesPerSecond, true);
	Common::EventManager *events = g_system ? g_system->getEventManager() : nullptr;
	for (;;) {
		// A quit that arrived elsewhere (or earlier) must not leave the conversation waiting
		// for a choice nobody can make.
		if (Engine::shouldQuit()) {
			// The pointer is hidden while typing, so each way out of that state has to bring it
			// back. A quit is reported as no error with an empty topic.
			if (typing && _entities)
				_entities->showCursor();
			return Common::Error(Common::kNoError);
		}
		const uint32 now = getRuntimeClockTicks();
		// The unsigned difference survives a wrap of the tick counter: from 0xFFFFFFF0 to 10 it is
		// 26, which is not yet a blink.
		if (typing && (uint32)(now - caretTick) > kCaretBlinkTicks) {
			caretVisible = !caretVisible;
			caretTick = now;
		}
		// While typing no row lights up and "Other" stays lit, wherever the pointer is.
		const int hovered = typing ? -1 : DialogueRendering::getDialogueMenuItemAt(*_normalMenuFont, items.size(), _mousePos);
		const bool otherHot = typing || DialogueRendering::isDialogueOtherHit(_mousePos);
		drawDialogueOverlay(&_keywordPanel, nullptr, &items, hovered, otherHot, typing ? &typed : nullptr, caretVisible);

		Common::Event event;
		while (events && events->pollEvent(event)) {
			// The flow sees each event first; when it ends the loop, the error it set is returned,
			// whatever its code.
			if (handleSystemEvent(event, error)) {
				if (typing && _entities)
					_entities->showCursor();
				return error;
			}
			if (typing) {
				if (handleKeywordTextEntry(event, typed, typing, selectedTopic, selection))
					return Common::Error(Common::kNoError);
				// Keeps the event from the list handling below even when it has just ended the
				// typing, so the Escape that cancels an entry does not also choose the farewell.
				continue;
			}
			if (isKeyDown(event, Common::KEYCODE_ESCAPE)) {
				selectedTopic = _genericByeTopic;
				selection.selectedGenericBye = true;
				selection.leftWithEscape = true;
				debugC(1, kDialogueDebug, "Quorvaine: keyword menu selected default topic via escape '%s'",
				       selectedTopic.c_str());
				return Common::Error(Common::kNoError);
			}
			if (event.type == Common::EVENT_LBUTTONDOWN) {
				// Uses the same font and item count as the hover test, so the row that lights up
				// is the row that is picked.
				const int idx = DialogueRendering::getDialogueMenuItemAt(*_normalMenuFont, items.size(), _mousePos);
				if (idx >= 0) {
					selectedTopic = items[idx];
					// Judged by row and not by text: a keyword that reads the same as the farewell
					// does not count as one.
					selection.selectedGenericBye = (uint)idx == items.size() - 1;
					debugC(2, kDialogueDebug, "Quorvaine: keyword menu selected topic[%d]='%s' via click", idx + 1,
					       selectedTopic.c_str());
					return Common::Error(Common::kNoError);
				}
				if (DialogueRendering::isDialogueOtherHit(_mousePos)) {
					// Each entry starts empty, and the caret first appears once more than 48 ticks
					// have passed.
					typed.clear();
					typing = true;
					caretVisible = false;
					caretTick = getRuntimeClockTicks();
					debugC(1, kDialogueDebug, "Quorvaine: keyword menu entered Other input");
					if (_entities)
						_entities->hideCursor();
				}
			}
		}
		syncCursor();
		limiter.delayBeforeSwap();
		limiter.startFrame();
	}
}

// False means either that typing goes on or that it was cancelled; the caller tells them apart by
// the typing flag, which is cleared on cancel. The topic and the selection are written only on
// true.
bool RoomNpcDialogueSession::handleKeywordTextEntry(const Common::Event &event, Common::String &typed, bool &typing,
                                                    Common::String &selectedTopic,
                                                    DialogueKeywordMenuSelectionState &selection) {
	bool accept = false;
	bool cancel = false;
	// Key repeats count here, unlike in isKeyDown, so a held Backspace goes on deleting. The list
	// ignores repeats, so an Escape still held after cancelling does not leave the menu.
	if (event.type == Common::EVENT_KEYDOWN) {
		switch (event.kbd.keycode) {
		case Common::KEYCODE_ESCAPE:
			cancel = true;
			break;
		case Common::KEYCODE_BACKSPACE:
		case Common::KEYCODE_LEFT:
			deleteTextEntryCharacter(typed);
			break;
		case Common::KEYCODE_HOME:
			typed.clear();
			break;
		case Common::KEYCODE_RETURN:
		case Common::KEYCODE_KP_ENTER:
			accept = true;
			break;
		default: {
			const uint32 code = (uint16)event.kbd.ascii;
			// Takes codes 31 to 128 except the tilde: "a" (97) passes, a tab (9) does not. When
			// the game font is loaded it must also have the glyph. The length and width limits are
			// passed on, the width measured in the font held for highlighted text.
			if (code > 30 && code <= 128 && code != '~' && (!_textFont || _textFont->hasGlyph(code)))
				appendTextEntryCharacter(typed, *_highlightMenuFont, code, kTypedKeywordMaxLength,
				                         DialogueRendering::kTypedTextWidth);
			break;
		}
		}
	} else if (event.type == Common::EVENT_LBUTTONDOWN) {
		if (kTypedAcceptRect.contains(event.mouse)) {
			accept = true;
		} else if (kTypedCancelRect.contains(event.mouse)) {
			cancel = true;
			// The delay blocks the loop: nothing is drawn and no event is read until it ends.
			if (g_system)
				g_system->delayMillis(kTypedCancelDelayMillis);
		}
	}
	if (!accept && !cancel)
		return false;

	// Accept and cancel both end the entry, so the flag and the pointer are restored before the
	// two part.
	typing = false;
	if (_entities)
		_entities->showCursor();
	// Accepting an empty entry counts as a cancel and returns to the list. A typed farewell word
	// sets only typedKeyword, not selectedGenericBye, so a handler must compare the topic itself.
	if (accept && !typed.empty()) {
		selectedTopic = typed;
		selection.typedKeyword = true;
		debugC(1, kDialogueDebug, "Quorvaine: keyword menu typed topic='%s'", typed.c_str());
		return true;
	}
	typed.clear();
	debugC(1, kDialogueDebug, "Quorvaine: keyword menu cancelled Other input");
	return false;
}

// ---- shared waits ----

namespace {

int hostButtonState() {
	// No event manager reads as no button held, so waitForPointerRelease ends at once instead of
	// looping forever.
	if (!g_system || !g_system->getEventManager())
		return 0;
	return g_system->getEventManager()->getButtonState();
}

} // End of anonymous namespace

Common::Error RoomNpcDialogueSession::waitForPointerRelease() {
	Graphics::FrameLimiter limiter(g_system, kDialogueFramesPerSecond, true);
	Common::EventManager *events = g_system ? g_system->getEventManager() : nullptr;
	while (!Engine::shouldQuit() &&
	       (hostButtonState() & (Common::MOUSE_BUTTON_LEFT_BIT | Common::MOUSE_BUTTON_RIGHT_BIT)) != 0) {
		Common::Event event;
		// Polling is what brings the button state up to date, so the outer loop could not see the
		// release without it. Clicks and keys read here are dropped unless the flow acts on them.
		while (events && events->pollEvent(event)) {
			Common::Error error(Common::kNoError);
			if (handleSystemEvent(event, error))
				return error;
		}
		syncCursor();
		limiter.delayBeforeSwap();
		limiter.startFrame();
	}
	return Common::Error(Common::kNoError);
}

// ---- response table services ----

void RoomNpcDialogueSession::assignTopicBuffer(Common::String &text, int &index, int lineIndex, const char *label) {
	(void)label;
	text = _text ? _text->getDialogueResponseLine(lineIndex) : Common::String();
	// The index is stored even when the line is empty or there are no text tables, so a set index
	// does not prove that the text has content.
	index = lineIndex;
}

bool RoomNpcDialogueSession::matchesResponseLine(const Common::String &text, int lineIndex) {
	if (!_text)
		return false;
	const Common::String line = _text->getDialogueResponseLine(lineIndex);
	// An empty line matches nothing; otherwise the empty topic left by a quit would match any
	// missing line.
	return !line.empty() && line.equalsIgnoreCase(text);
}

bool RoomNpcDialogueSession::matchesAnyResponseLine(const Common::String &text, const int *lineIndices,
                                                     unsigned int count) {
	// A null array or a count of 0 means no match.
	if (!lineIndices)
		return false;
	for (unsigned int i = 0; i < count; i++) {
		if (matchesResponseLine(text, lineIndices[i]))
			return true;
	}
	return false;
}

int RoomNpcDialogueSession::getRandomNumber(int bound) {
	// Covers zero and negative bounds; the cast below would turn -1 into 4294967295.
	if (bound <= 0)
		return 0;
	return (int)_engine.getRandomNumber((uint)bound);
}

} // End of namespace Quorvaine
