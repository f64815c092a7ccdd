#ifndef ZANDORI_COMPUTER_H
#define ZANDORI_COMPUTER_H

// The library's catalogue computer: a keyboard-driven screen that searches the catalogue by the
// first letter of a title or an author, pages through the matches and lets the player memorise
// one available book.

#include "common/array.h"
#include "common/str.h"
#include "common/types.h"
#include "graphics/managed_surface.h"

#include "zandori/catalogue.h"
#include "zandori/resources.h"

namespace Zandori {

class ZandoriEventManager;

enum ComputerState {
	MAIN_CHOICE = 0,
	TITLE_SEARCH = 1,
	AUTHOR_SEARCH = 2,
	SHOW_RESULTS = 3,
	COMPUTER_EXIT = 4
};

class Computer {
public:
	static constexpr uint32 kKeyEscape = 27;
	static constexpr byte kUnavailableMark = 180;

	explicit Computer(ZandoriEventManager *events);
	~Computer();

	void init();
	// Runs the screen until it is left; the catalogue index of the memorised book, or -1.
	int32 run();

	void loadBackground();
	void cleanup();
	void drawScreen();
	void handleMainMenu();
	void handleSearchInput();
	void performSearch();
	void handleResultsDisplay();
	void memorizeBook(int index);

	// The lines of computer text n (none when the texts hold no such group).
	const Common::Array<Common::String> &text(uint n) const;
	// Line 0 of computer text n, empty when there is none.
	Common::String firstLine(uint n) const;
	// The screen's lines for the book shown in the results, each with its position.
	struct PlacedLine {
		Common::String text;
		int x, y, width;
	};
	Common::Array<PlacedLine> resultLines() const;

	Common::String _memoText;
	ZandoriEventManager *_events;
	Graphics::ManagedSurface _background;
	ByteBuffer _palette; // empty while the screen does not run
	ComputerState _state;
	char _searchLetter;
	bool _searchByAuthor;
	Common::Array<int32> _results;
	Common::Array<LibraryBook> _books;
	uint32 _resultIndex;
	int32 _chosenBook;
	int32 _lineHeight;
	Common::String _titleWord;
	Common::String _authorWord;
	TextGroups _texts;
};

} // End of namespace Zandori

#endif
