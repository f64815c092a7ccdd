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
#include "zandori/modal_screen.h"
#include "zandori/resources.h"

namespace Zandori {

enum ComputerState {
	MAIN_CHOICE = 0,
	TITLE_SEARCH = 1,
	AUTHOR_SEARCH = 2,
	SHOW_RESULTS = 3,
	COMPUTER_EXIT = 4
};

class Computer : public ModalScreen {
public:
	static constexpr uint32 kKeyEscape = 27;
	static constexpr byte kUnavailableMark = 180;

	// The computer's screen is read when it opens.
	explicit Computer(ZandoriEventManager *events);
	// The room's palette again for a screen read but not run, and the pointer shown.
	~Computer();

	void init();
	// Runs the screen until it is left; the catalogue index of the memorised book, or -1.
	int32 run();

	// Draws straight onto the game screen.
	void drawScreen() override;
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

protected:
	// Reads the screen, starts at the main choice and hides the pointer.
	void open() override;
	// The key pending for the state's handler; the computer's exit state leaves.
	bool takeInput() override;
	// The screen stays as it is: the room's palette comes back over it for one more frame, then
	// the pointer shows again.
	void leave() override;

private:
	// Puts back the room's palette once after the screen was read.
	void restoreRoomPalette();
};

} // End of namespace Zandori

#endif
