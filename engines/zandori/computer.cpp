/*
 * Runs the catalogue screen as a small state machine fed by one pending key code. The constructor
 * reads the books and texts; each turn takeInput passes the key to the current state's handler,
 * and drawScreen draws from the state that results. A search fills _results with indexes into
 * _books, and memorising writes the choice into the game state. computerLoop wraps the visit and
 * has the protagonist speak the memo afterwards.
 */
#include "zandori/computer.h"

#include "common/file.h"
#include "common/textconsole.h"
#include "graphics/cursorman.h"
#include "graphics/screen.h"

#include "zandori/events.h"
#include "zandori/zandori.h"

namespace Zandori {

namespace {

const int kComputerScreen = 1;
const uint32 kKeyOne = 49, kKeyTwo = 50, kKeyThree = 51;
const uint32 kKeyNext = 115, kKeyMemorise = 109, kKeyCancel = 99;
const int kTitleWordLength = 7;

// Everything of line from its first 'X' on replaced by value; the line as it is without an 'X'.
Common::String replaceFromX(const Common::String &line, const Common::String &value) {
	const uint32 x = line.findFirstOf('X');
	if (x == Common::String::npos)
		return line;
	return line.substr(0, x) + value;
}

bool hasX(const Common::String &line) {
	return line.findFirstOf('X') != Common::String::npos;
}

char firstCharOf(const Common::Array<Common::String> &lines) {
	// 0 stands for no character: it matches no search letter, so a book without a title or author
	// line is not found by it, and computerLoop says no memo for it.
	if (lines.empty() || lines[0].empty())
		return 0;
	return lines[0][0];
}

} // End of anonymous namespace

Computer::Computer(ZandoriEventManager *events)
	: ModalScreen(events, g_engine->_resourceManager.get(), g_engine->_roomManager.get(), kComputerScreen,
	              kDrawThenInput),
	  _state(MAIN_CHOICE), _searchLetter(0), _searchByAuthor(false), _resultIndex(0),
	  _chosenBook(-1), _lineHeight(8) {
	init();
}

Computer::~Computer() {
	// After a normal leave this does nothing, because restoreRoomPalette has already emptied
	// _palette.
	restoreRoomPalette();
	CursorMan.showMouse(true);
}

void Computer::init() {
	Common::File file;
	if (!file.open("ORMUND.7"))
		error("Computer::init(): Could not open ORMUND.7");
	_books = readCatalogue(file);
	file.close();
	_texts = g_engine->_resourceManager->loadComputerText();
	_results.clear();
	_resultIndex = 0;
	_searchLetter = 0;
	_chosenBook = -1;

	const Common::String words = firstLine(10);
	_titleWord = words.substr(0, kTitleWordLength);
	_authorWord = words.substr(7, 6);
	_memoText = words.substr(16);
	_lineHeight = g_engine->_smallFont ? g_engine->_smallFont->getFontHeight() : 8;
}

const Common::Array<Common::String> &Computer::text(uint n) const {
	// The static empty array gives the returned reference something that outlives the call when n
	// is out of range.
	static const Common::Array<Common::String> kNone;
	return n < _texts.size() ? _texts[n] : kNone;
}

Common::String Computer::firstLine(uint n) const {
	const Common::Array<Common::String> &lines = text(n);
	return lines.empty() ? Common::String() : lines[0];
}

int32 Computer::run() {
	ModalScreen::run();
	return _chosenBook;
}

void Computer::open() {
	loadBackground();
	_state = MAIN_CHOICE;
	CursorMan.showMouse(false);
}

bool Computer::takeInput() {
	// What the screen shows follows from the state and, for the results, the book shown (a search
	// always moves to another state).
	const ComputerState state = _state;
	const uint32 shownResult = _resultIndex;
	switch (_state) {
	case MAIN_CHOICE:
		handleMainMenu();
		break;
	case TITLE_SEARCH:
	case AUTHOR_SEARCH:
		handleSearchInput();
		break;
	case SHOW_RESULTS:
		handleResultsDisplay();
		break;
	default:
		break;
	}
	// Paging to the next book changes the index but not the state, so both are compared.
	if (_state != state || _resultIndex != shownResult)
		markChanged();
	return _state == COMPUTER_EXIT;
}

void Computer::restoreRoomPalette() {
	if (_palette.empty())
		return;
	if (_rooms)
		g_engine->_screen->setPalette(_rooms->_roomPalette, 0, 256);
	_palette.clear();
}

void Computer::leave() {
	_background.free();
	restoreRoomPalette();
	Graphics::Screen &screen = *g_engine->_screen;
	screen.makeAllDirty();
	screen.update();
	CursorMan.showMouse(true);
}

void Computer::handleMainMenu() {
	// Keys this state does not use are left pending, not cleared.
	switch (_events->_lastKeyCode) {
	case kKeyOne:
		_searchByAuthor = false;
		_state = TITLE_SEARCH;
		_events->_lastKeyCode = 0;
		break;
	case kKeyTwo:
		_searchByAuthor = true;
		_state = AUTHOR_SEARCH;
		_events->_lastKeyCode = 0;
		break;
	case kKeyThree:
		// Left pending: the key stays for whoever polls next.
		_state = COMPUTER_EXIT;
		break;
	default:
		break;
	}
}

void Computer::handleSearchInput() {
	const uint32 key = _events->_lastKeyCode;
	if (key >= 'a' && key <= 'z') {
		// Key codes arrive in lower case: 'a' is 97 and becomes 65, 'A', the case performSearch
		// compares in.
		_searchLetter = (char)(key - 32);
		performSearch();
		if (!_results.empty()) {
			_resultIndex = 0;
			_state = SHOW_RESULTS;
		} else {
			_state = MAIN_CHOICE;
		}
		// The letter must be consumed here. A search for 's' leaves code 115, which is also
		// kKeyNext, and the results would page on at the next turn.
		_events->_lastKeyCode = 0;
	} else if (key == kKeyEscape) {
		_state = MAIN_CHOICE;
		_events->_lastKeyCode = 0;
	}
}

void Computer::performSearch() {
	// Matches are kept as indexes in catalogue order, so _books must not be reordered while
	// _results is in use. Only the first character of the first line counts, with a to z folded to
	// upper case.
	_results.clear();
	for (uint32 i = 0; i < _books.size(); i++) {
		char c = firstCharOf(_searchByAuthor ? _books[i].authorLines : _books[i].titleLines);
		if (c >= 'a' && c <= 'z')
			c = (char)(c - 32);
		if (c == _searchLetter)
			_results.push_back((int32)i);
	}
}

void Computer::handleResultsDisplay() {
	const uint32 key = _events->_lastKeyCode;
	if (key == kKeyNext) {
		if (!_results.empty()) {
			_resultIndex++;
			// With three matches the index goes 0, 1, 2, and the next press makes it 3 and returns
			// to the main choice. It stays past the end until a search with matches sets it to 0.
			if (_resultIndex >= _results.size())
				_state = MAIN_CHOICE;
		}
		_events->_lastKeyCode = 0;
	} else if (key == kKeyMemorise) {
		// On an unavailable book the key is consumed without effect.
		if (!_results.empty() && _resultIndex < _results.size() && _books[_results[_resultIndex]].available)
			memorizeBook(_results[_resultIndex]);
		_events->_lastKeyCode = 0;
	} else if (key == kKeyCancel || key == kKeyEscape) {
		_state = MAIN_CHOICE;
		_events->_lastKeyCode = 0;
		// Cancelling also forgets a book memorised on an earlier visit, while paging past the last
		// match keeps it.
		GameStateData &state = *g_engine->_gameState;
		state._memorizedBookShelf = -1;
		state._memorizedBookItem = -1;
		state._memorizedBookLetter = 0;
	}
}

void Computer::memorizeBook(int index) {
	if (index < 0 || (uint32)index >= _books.size())
		return;
	const LibraryBook &book = _books[index];
	_chosenBook = index;
	_state = COMPUTER_EXIT;
	GameStateData &state = *g_engine->_gameState;
	state._memorizedBookShelf = book.shelf;
	state._memorizedBookItem = book.itemId;
	// The letter comes from the title even after an author search, in the case the catalogue has
	// it.
	state._memorizedBookLetter = (byte)firstCharOf(book.titleLines);
}

Common::Array<Computer::PlacedLine> Computer::resultLines() const {
	Common::Array<PlacedLine> out;
	Common::String header = firstLine(2);
	// An index past the last match gives no lines, so _books is not read through a missing result.
	if (!hasX(header) || _resultIndex >= _results.size())
		return out;
	const LibraryBook &book = _books[_results[_resultIndex]];

	const uint32 x = header.findFirstOf('X');
	const Common::String &word = _searchByAuthor ? _authorWord : _titleWord;
	// The placeholder is taken as seven characters wide whatever the word's length. In "BY
	// XXXXXXX: X" x is 3; a six-letter word gives "BY ", the word and ": X".
	header = header.substr(0, x) + word + header.substr(x + kTitleWordLength);
	// The search for the letter's X starts after the inserted word, so an X inside that word is
	// not overwritten.
	const uint32 letter = header.find('X', x + word.size());
	if (letter != Common::String::npos)
		header.setChar(_searchLetter, letter);
	out.push_back(PlacedLine{ header, 210, 97, 200 });

	for (uint32 k = 0; k < book.titleLines.size(); k++) {
		// The label text goes before the first line only; further lines show bare, one line height
		// lower each, at y 131, 139 and so on for a height of 8.
		const Common::String line = k == 0 ? replaceFromX(firstLine(3), book.titleLines[0]) : book.titleLines[k];
		out.push_back(PlacedLine{ line, 161, 131 + (int)k * _lineHeight, 340 });
	}
	if (hasX(firstLine(4))) {
		for (uint32 l = 0; l < book.authorLines.size(); l++) {
			const Common::String line = l == 0 ? replaceFromX(firstLine(4), book.authorLines[0]) : book.authorLines[l];
			out.push_back(PlacedLine{ line, 161, 159 + (int)l * _lineHeight, 340 });
		}
	}
	if (hasX(firstLine(5)))
		out.push_back(PlacedLine{ replaceFromX(firstLine(5), book.reference), 161, 187, 340 });
	if (hasX(firstLine(6)))
		out.push_back(PlacedLine{ replaceFromX(firstLine(6), firstLine(book.available ? 8 : 9)), 161, 215, 340 });
	Common::String hints = firstLine(7);
	if (!book.available) {
		// The mark overwrites two fixed positions of the hints, so a changed hint text must keep
		// its layout.
		for (uint32 pos : { 1u, 4u })
			if (pos < hints.size())
				hints.setChar((char)kUnavailableMark, pos);
	}
	out.push_back(PlacedLine{ hints, 174, 258, 325 });
	return out;
}

void Computer::drawScreen() {
	Graphics::Screen &screen = *g_engine->_screen;
	if (_background.getPixels())
		screen.blitFrom(_background);
	if (!g_engine->_smallFont)
		return;
	const Graphics::Font &font = *g_engine->_smallFont;
	GraphicsManager &gfx = *g_engine->_graphicsManager;
	byte colour = 0;
	switch (_state) {
	case MAIN_CHOICE: {
		const Common::Array<Common::String> &lines = text(0);
		for (uint32 j = 0; j < lines.size(); j++)
			gfx.drawColoredText(screen, lines[j], 225, 97 + (int)j * _lineHeight, 200, colour, font);
		break;
	}
	case TITLE_SEARCH:
	case AUTHOR_SEARCH: {
		const Common::Array<Common::String> &lines = text(1);
		for (uint32 i = 0; i < lines.size(); i++)
			gfx.drawColoredText(screen, lines[i], 172, 258 + (int)i * _lineHeight, 200, colour, font);
		break;
	}
	case SHOW_RESULTS:
		for (const PlacedLine &line : resultLines())
			gfx.drawColoredText(screen, line.text, line.x, line.y, line.width, colour, font);
		break;
	default:
		break;
	}
}

void ZandoriEngine::computerLoop() {
	Common::String memo;
	{
		// The inner block destroys the computer before the dialogue, so the room's palette and the
		// pointer are back when the memo is spoken. The memo is copied out first because it dies
		// with the computer.
		Computer computer(_events.get());
		computer.run();
		memo = computer._memoText;
	}
	// The game state is tested, not run()'s result, so a book still recorded from an earlier visit
	// is announced too.
	if (_gameState->_memorizedBookItem != -1 && _gameState->_memorizedBookLetter != 0) {
		memo += (char)_gameState->_memorizedBookLetter;
		_dialogManager->sayOrmund(memo);
	}
}

} // End of namespace Zandori
