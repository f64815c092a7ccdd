/*
 * Runs a modal screen where a left click either opens a spell's page, casts the open spell or
 * closes the book. Each click goes from takeInput to checkMouse, which may call selectPage to read
 * that spell's picture and text from the data files. The open page lives in _currentSpell, and
 * _selectedSpell only points into it, so run's result lasts no longer than that page.
 */
#include "zandori/spell_book.h"

#include "common/file.h"
#include "common/textconsole.h"
#include "graphics/screen.h"

#include "zandori/events.h"
#include "zandori/resources.h"
#include "zandori/zandori.h"

namespace Zandori {

namespace {

const int kSpellBookScreen = 8;
const uint32 kPicturesOffset = 1268723;
const uint32 kTextsOffset = 288285;
const uint32 kTextsBytes = 2861;

} // End of anonymous namespace

// Listed by place around the book, not by spell number, so the last field gives the spell. The
// first entry covers x 244 to 266 and y 8 to 47.
const SpellArea SpellBook::kAreas[kNumSpells] = {
	{ 244, 8, 23, 40, 0 },    { 396, 17, 44, 20, 1 },   { 480, 68, 40, 42, 4 },  { 480, 129, 30, 25, 5 },
	{ 480, 224, 28, 32, 8 },  { 416, 344, 23, 17, 12 }, { 368, 346, 28, 34, 11 }, { 198, 340, 26, 28, 10 },
	{ 164, 336, 33, 17, 9 },  { 95, 277, 33, 24, 7 },   { 105, 227, 27, 33, 6 },  { 103, 118, 30, 26, 3 },
	{ 101, 78, 36, 33, 2 }
};

SpellBook::SpellBook(ZandoriEventManager *events, ResourceManager *res)
	: ModalScreen(events, res, g_engine->_roomManager.get(), kSpellBookScreen, kDrawThenInput) {
}

void SpellBook::open() {
	loadBackground();
}

Spell *SpellBook::run() {
	ModalScreen::run();
	return _selectedSpell;
}

bool SpellBook::takeInput() {
	if (!_events->_leftClicked)
		return false;
	// Cleared before acting, so that one click is not handled again on the next pass.
	_events->_leftClicked = false;
	return checkMouse(_events->_mouseDownX, _events->_mouseDownY);
}

bool SpellBook::checkMouse(int x, int y) {
	for (const SpellArea &area : kAreas) {
		if (area.contains(x, y)) {
			selectPage(area.spell);
			return false;
		}
	}
	// With no page open, a click off the symbols closes the book and nothing is cast.
	if (!_currentSpell)
		return true;
	// The clickable height follows the text: three lines give 81 + 30 = 111, so y 81 to 110 casts.
	// A page without text cannot be cast.
	const int bottom = kTextAreaTop + kTextLineHeight * (int)_currentSpell->_text.size();
	if (x >= kTextAreaLeft && x < kTextAreaRight && y >= kTextAreaTop && y < bottom) {
		_selectedSpell = _currentSpell.get();
		return true;
	}
	return false;
}

void SpellBook::selectPage(int spell) {
	// Must be cleared before the reset below, which frees the spell it may point to.
	_selectedSpell = nullptr;
	_currentSpell.reset(new Spell());
	_currentSpell->_index = spell;
	markChanged();
	Common::File pictures, texts;
	// Without either file the page stays empty: no picture and no text.
	if (!pictures.open("ORMUND.7") || !texts.open("JUEGO.EXE")) {
		warning("SpellBook: the data files of spell %d cannot be read", spell);
		return;
	}
	ByteBuffer block, frames;
	const uint32 pictureBytes = kNumSpells * kPictureW * kPictureH;
	readUntilBuda(pictures, kPicturesOffset, block, pictureBytes);
	rleDecompress(block.data(), block.size(), block.size(), 0, pictureBytes, frames, false);
	extractSingleFrame(frames, _currentSpell->_picture, (uint32)spell, kPictureW, kPictureH);

	ByteBuffer text = readResource(texts, kTextsOffset, kTextsBytes, "the spell texts");
	// Done before parsing, since parseTextTable works on the changed bytes.
	for (byte &b : text)
		if (b == 13)
			b = 23;
	const TextGroups groups = parseTextTable(texts, text, "the spell texts", true);
	if ((uint32)spell < groups.size())
		_currentSpell->_text = groups[spell];
}

void SpellBook::drawScreen() {
	if (_background.getPixels())
		_compose.blitFrom(_background);
	if (_currentSpell) {
		// A picture of any other size is skipped, as drawing takes the full 119x99 bytes.
		if (_currentSpell->_picture.size() == (uint32)(kPictureW * kPictureH))
			drawSpriteToBuffer(_compose, _currentSpell->_picture.data(), kPictureX, kPictureY, kPictureW, kPictureH,
			                   kTransparent);
		if (g_engine->_smallFont)
			g_engine->_graphicsManager->drawColoredTexts(_compose, _currentSpell->_text, kTextX, kTextY, 640, 0,
			                                             *g_engine->_smallFont);
	}
	g_engine->_screen->blitFrom(_compose);
}

} // End of namespace Zandori
