#ifndef ZANDORI_SPELL_BOOK_H
#define ZANDORI_SPELL_BOOK_H

// The spell book: thirteen symbols around its pages each open a spell with its picture and text;
// clicking the text casts the spell that is open.

#include "common/array.h"
#include "common/ptr.h"
#include "common/str.h"
#include "common/types.h"
#include "graphics/managed_surface.h"

#include "zandori/decoders.h"
#include "zandori/modal_screen.h"

namespace Zandori {

struct Spell {
	Common::Array<Common::String> _text;
	int32 _index = 0;
	ByteBuffer _picture; // 119x99; empty when the data files could not be read
};

// A symbol of the book and the spell it opens.
struct SpellArea {
	uint16 left;
	uint16 top;
	uint8 width;
	uint8 height;
	int32 spell;
	bool contains(int x, int y) const {
		return x >= left && x < left + width && y >= top && y < top + height;
	}
};

class SpellBook : public ModalScreen {
public:
	static constexpr int kNumSpells = 13;
	static constexpr int kPictureW = 119, kPictureH = 99;
	static constexpr int kPictureX = 168, kPictureY = 143;
	static constexpr int kTextX = 317, kTextY = 83;
	static constexpr int kTextAreaLeft = 321, kTextAreaTop = 81, kTextAreaRight = 461, kTextLineHeight = 10;
	static constexpr byte kTransparent = 207;
	static const SpellArea kAreas[kNumSpells];

	// The book's screen is read when it opens.
	SpellBook(ZandoriEventManager *events, ResourceManager *res);

	// Shows the book until a spell is cast (returned, valid while the book lives) or the book is
	// left (null).
	Spell *run();
	// Opens the page of the spell (shown at the next draw).
	void selectPage(int spell);
	// True when the book is to close.
	bool checkMouse(int x, int y);
	void drawScreen() override;

	Common::ScopedPtr<Spell> _currentSpell;
	Spell *_selectedSpell = nullptr;

protected:
	// Reads the book's screen.
	void open() override;
	// A left click acts where the button went down.
	bool takeInput() override;
};

} // End of namespace Zandori

#endif
