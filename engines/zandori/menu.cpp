/*
 * Runs the game's menu: inventory picking, volume knobs, save and load lists, the quit question
 * and the credits page. loadMenu has to run first, since it reads the pictures and texts that the
 * drawing methods use. menuLoop then keeps control and repeats one pass: poll events, act on the
 * mouse and at most one key, draw, wait. The current _mode selects the click handler and what is
 * drawn over the main buttons. drawSaves also records the rectangles that the list click handlers
 * test, so what can be clicked is what was drawn last.
 */
#include "zandori/menu.h"

#include "common/config-manager.h"
#include "common/file.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "engines/metaengine.h"
#include "graphics/thumbnail.h"
#include "gui/dialogs.h"

#include "zandori/events.h"
#include "zandori/graphics.h"
#include "zandori/sound.h"
#include "zandori/text.h"
#include "zandori/zandori.h"

namespace Zandori {

namespace {

const int kScreenW = 640, kScreenH = 400;

// ORMUND.7: the menu picture in five pieces, its palette, the buttons and the knobs.
const uint32 kMenuPaletteOffset = 2655426;
const uint32 kPictureRawA = 2405266, kPictureRawASize = 65536, kPicturePackedASize = 29418;
const uint32 kPictureRawB = 2500220, kPictureRawBSize = 32768, kPicturePackedBSize = 30288;
const uint32 kPictureRawC = 2563266, kPictureRawCSize = 92160;
const uint32 kMainButtonsOffset = 3193376;
const uint32 kArrowButtonsOffset = 3215906;
const uint32 kCreditsButtonOffset = 3214046;
const uint32 kSoundButtonsBlock = 3037008;
// The plus pair follows the minus pair in the unpacked block: two minus images of 36 x 28 bytes
// take 2016 bytes. A change of kMinusW or kSoundButtonH has to change this too.
const uint32 kPlusImagesOffset = 2016;
const uint32 kKnobBlocks[3] = { 2662588, 2667140, 2664746 }; // master, effects, music
const uint32 kCreditsPicture = 3271454;
const uint32 kCreditsStrip = 3527454;
const int kCreditsStripW = 240, kCreditsStripH = 22;

// JUEGO.EXE: the item descriptions and the menu's text groups.
const uint32 kItemTextsOffset = 291166, kItemTextsSize = 7868;
const uint32 kMenuTextsOffset = 299523, kMenuTextsSize = 230;

const int kMinusW = 36, kPlusW = 31, kSoundButtonH = 28;
const int kSlotSize = 60;
const byte kButtonTransparent = 65;
const byte kSoundTransparent = 195;
const int kTextX = 227, kTextY = 191, kTextW = 200;
const int kListLeft = 225, kListRight = 441;

const int kCreditsFrames[34] = { 5, 8, 20, 24, 22, 7, 12, 14, 18, 16, 26, 28, 2, 11, 12, 26, 28,
	                             9, 6, 13, 8, 19, 4, 8, 21, 0, 10, 1, 3, 25, 27, 23, 15, 17 };

struct ButtonPlace {
	int x, y, w, h;
};
// Indexed by the main button constants, so the order of the rows matters. Width and height are
// also the size of the button's images in the file: readButton works out from them how many bytes
// to read, and a wrong size shifts the buttons read after it.
const ButtonPlace kMainButtonPlaces[kNumMainButtons] = {
	{ 217, 293, 31, 30 }, // credits
	{ 469, 88, 26, 37 },  // inventory up
	{ 463, 132, 26, 37 }, // inventory down
	{ 457, 189, 26, 24 }, // list up
	{ 450, 278, 26, 24 }, // list down
	{ 134, 293, 75, 30 }, // quit
	{ 132, 186, 81, 34 }, // save
	{ 133, 222, 80, 33 }, // load
	{ 134, 258, 77, 33 }  // sound
};
// Minus and plus alternate, so an odd index is a plus button. checkMouseDown takes the direction
// of a step, and drawSoundControls the image, from that parity.
const ButtonPlace kSoundButtonPlaces[kNumSoundButtons] = {
	{ 232, 252, kMinusW, kSoundButtonH }, { 268, 252, kPlusW, kSoundButtonH },
	{ 364, 252, kMinusW, kSoundButtonH }, { 400, 252, kPlusW, kSoundButtonH },
	{ 298, 252, kMinusW, kSoundButtonH }, { 334, 252, kPlusW, kSoundButtonH }
};
// The order in which the main buttons are hit-tested.
const int kButtonTestOrder[kNumMainButtons] = { 0, 1, 2, 6, 7, 8, 5, 3, 4 };
const Common::Point kKnobCentres[3] = { Common::Point(266, 212), Common::Point(399, 212),
	                                    Common::Point(333, 212) }; // master, effects, music

Common::Rect placeRect(const ButtonPlace &p) {
	return Common::Rect(p.x, p.y, p.x + p.w, p.y + p.h);
}

// The sounds of the items picked in the menu, by item id.
struct ItemSoundRange {
	int first, last;
	const char *name;
};
// Both ends of a range are included. The ranges cover ids 0 to 112 without a gap; an id outside
// them has no sound.
const ItemSoundRange kItemSoundRanges[] = {
	{ 0, 0, "HOJASZZZ.SMP" }, { 1, 3, "11ZZZZZZ.SMP" }, { 4, 4, "GLASS1ZZ.SMP" }, { 5, 5, "11ZZZZZZ.SMP" },
	{ 6, 6, "ELEC3ZZZ.SMP" }, { 7, 7, "REMATERL.SMP" }, { 8, 8, "81ZZZZZZ.SMP" }, { 9, 9, "11ZZZZZZ.SMP" },
	{ 10, 10, "SSSHTZZZ.SMP" }, { 11, 59, "HOJASZZZ.SMP" }, { 60, 62, "BOTEZZZZ.SMP" }, { 63, 63, "BELCHZZZ.SMP" },
	{ 64, 64, "BEAMZZZZ.SMP" }, { 65, 65, "11ZZZZZZ.SMP" }, { 66, 66, "CAT_1ZZZ.SMP" }, { 67, 67, "BOOOOOIZ.SMP" },
	{ 68, 68, "DISCOSZZ.SMP" }, { 69, 69, "MONORLZZ.SMP" }, { 70, 72, "11ZZZZZZ.SMP" }, { 73, 73, "CARACOLA.SMP" },
	{ 74, 75, "11ZZZZZZ.SMP" }, { 76, 76, "WATER_2Z.SMP" }, { 77, 78, "11ZZZZZZ.SMP" }, { 79, 79, "EEEEKZZZ.SMP" },
	{ 80, 80, "REMATERL.SMP" }, { 81, 83, "11ZZZZZZ.SMP" }, { 84, 84, "RIMSHOTZ.SMP" }, { 85, 85, "11ZZZZZZ.SMP" },
	{ 86, 86, "WATER_2Z.SMP" }, { 87, 87, "MOTOSZZZ.SMP" }, { 88, 88, "HOJASZZZ.SMP" }, { 89, 89, "TWANGZZZ.SMP" },
	{ 90, 90, "11ZZZZZZ.SMP" }, { 91, 91, "QUAKE2ZZ.SMP" }, { 92, 92, "11ZZZZZZ.SMP" }, { 93, 93, "SORBOZZZ.SMP" },
	{ 94, 94, "BOTEZZZZ.SMP" }, { 95, 95, "11ZZZZZZ.SMP" }, { 96, 98, "HOJASZZZ.SMP" }, { 99, 99, "11ZZZZZZ.SMP" },
	{ 100, 100, "LLAVESZZ.SMP" }, { 101, 101, "HOJASZZZ.SMP" }, { 102, 103, "11ZZZZZZ.SMP" },
	{ 104, 104, "EVLLAUGH.SMP" }, { 105, 105, "11ZZZZZZ.SMP" }, { 106, 106, "BURROLZZ.SMP" },
	{ 107, 107, "11ZZZZZZ.SMP" }, { 108, 108, "TWANGZZZ.SMP" }, { 109, 109, "11ZZZZZZ.SMP" },
	{ 110, 110, "TWANGZZZ.SMP" }, { 111, 111, "11ZZZZZZ.SMP" }, { 112, 112, "SEX3ZZZZ.SMP" }
};

void append(ByteBuffer &to, const ByteBuffer &more) {
	for (byte b : more)
		to.push_back(b);
}

// Reads size bytes at the stream's position; fewer when the file ends (the rest stays zero).
// size bytes at offset, which moves past them; bytes past the end of the file are 0, and a
// short read warns, naming what.
void readBytes(Common::File &file, uint32 &offset, ByteBuffer &out, uint32 size, const char *what) {
	out = readResource(file, offset, size, what);
	// Callers copy a fixed number of bytes out of the buffer, so it has to have the full size even
	// after a short read.
	out.resize(size, 0);
	// Moves by the full size even after a short read, so a piece that follows is still looked for
	// at its own place.
	offset += size;
}

} // End of anonymous namespace

int levelToVolume(int level) {
	return level * 255 / kMaxLevel;
}

// Adding 127 before the division rounds to the nearest level, which makes up for levelToVolume
// rounding down. A level therefore survives the trip to a volume and back as long as kMaxLevel is
// at most 128. If kMaxLevel were 10, level 3 would give volume 76, and (76 * 10 + 127) / 255 is 3
// again.
int volumeToLevel(int volume) {
	// A volume edited by hand outside 0 to 255 shows as the nearest knob position.
	return (CLIP(volume, 0, 255) * kMaxLevel + 127) / 255;
}

// Runs from 0.4 at level 0 to 1.0 at kMaxLevel, so a knob turned fully down is small but still
// visible.
float knobScale(int level) {
	return (float)level / (float)kMaxLevel * 0.6f + 0.4f;
}

void drawScaledKnob(Graphics::ManagedSurface &surface, const ByteBuffer &knobImage, int level) {
	const float s = knobScale(level);
	const int w = MAX(1, (int)(s * kKnobW));
	const int h = MAX(1, (int)(s * kKnobH));
	surface.create(w, h);
	if (knobImage.size() < (uint32)(kKnobW * kKnobH)) {
		// Without a whole image the knob is filled with the colour that drawSoundControls leaves
		// out, so nothing of it shows.
		surface.clear(kSoundTransparent);
		return;
	}
	byte *dst = (byte *)surface.getPixels();
	// Each target pixel takes the source pixel at the same proportion of the image, without
	// blending, since the bytes are palette indices. As y stays below h, y * kKnobH / h stays
	// below kKnobH, and the same holds across, so the reads stay inside the size checked above.
	for (int y = 0; y < h; y++)
		for (int x = 0; x < w; x++)
			dst[y * surface.pitch + x] = knobImage[(y * kKnobH / h) * kKnobW + x * kKnobW / w];
}

const char *itemSound(int item) {
	for (const ItemSoundRange &r : kItemSoundRanges)
		if (item >= r.first && item <= r.last)
			return r.name;
	return nullptr;
}

MenuManager::MenuManager(Graphics::Screen *screen, ZandoriEventManager *events, ResourceManager *resources,
                         SoundManager *sound)
	: _screen(screen), _events(events), _resources(resources), _sound(sound), _masterLevel(kMaxLevel),
	  _sfxLevel(kMaxLevel), _musicLevel(kMaxLevel), _selectedItem(0), _inventoryPage(0), _showButtons(true),
	  _mode(MAIN_MENU), _lineHeight(0), _savePage(0), _editingSlot(-1) {
	memset(_palette, 0, sizeof(_palette));
	// The rectangles are set here because loadMenu takes the size of each button's images from
	// them.
	for (int i = 0; i < kNumMainButtons; i++)
		_buttons[i].rect = placeRect(kMainButtonPlaces[i]);
	for (int i = 0; i < kNumSoundButtons; i++)
		_soundButtons[i] = placeRect(kSoundButtonPlaces[i]);
}

const Common::Array<Common::String> &MenuManager::menuGroup(uint32 group) const {
	// A shared empty group lets the method return a reference for a group that does not exist;
	// such a group simply shows no text.
	static const Common::Array<Common::String> kNone;
	return group < _menuTexts.size() ? _menuTexts[group] : kNone;
}

Common::String MenuManager::menuLine(uint32 group, uint32 line) const {
	const Common::Array<Common::String> &lines = menuGroup(group);
	return line < lines.size() ? lines[line] : Common::String();
}

// The normal image comes first and the pressed one right behind it. offset is a copy that
// readBytes moves from one to the other; the caller's own offset stays put and has to be advanced
// by two images.
void MenuManager::readButton(Common::File &file, uint32 offset, MenuButtonImages &images) {
	const uint32 size = (uint32)(images.rect.width() * images.rect.height());
	readBytes(file, offset, images.normal, size, "a menu button");
	readBytes(file, offset, images.pressed, size, "a menu button");
}

void MenuManager::readButton(const ByteBuffer &data, uint32 offset, ByteBuffer &normal, ByteBuffer &pressed,
                             int width, int height) {
	const uint32 size = (uint32)(width * height);
	normal.resize(size, 0);
	pressed.resize(size, 0);
	// A block shorter than the two images leaves the rest of them zero.
	for (uint32 i = 0; i < size; i++) {
		normal[i] = offset + i < data.size() ? data[offset + i] : 0;
		pressed[i] = offset + size + i < data.size() ? data[offset + size + i] : 0;
	}
}

// Reads everything the menu draws and creates the surfaces it draws on. A missing data file is
// fatal, while short data only leaves parts of the pictures zero.
void MenuManager::loadMenu() {
	Common::File file;
	if (!file.open("ORMUND.7"))
		error("MenuManager::loadMenu(): Could not open ORMUND.7");
	_compose.create(kScreenW, kScreenH);
	_background.create(kScreenW, kScreenH);
	loadMenuTexts();

	uint32 at = kMenuPaletteOffset;
	ByteBuffer palette;
	readBytes(file, at, palette, sizeof(_palette), "the menu palette");
	// Scales colour components from the 0 to 63 of a VGA palette to eight bits: 63 becomes 252.
	for (uint32 i = 0; i < sizeof(_palette); i++)
		_palette[i] = (byte)(palette[i] * 4);

	// The picture: raw and packed pieces, each appended where the previous one ended.
	ByteBuffer picture, piece, unpacked;
	// readBytes moves the position on, so the packed piece is read right behind the raw one:
	// 2405266 + 65536 = 2470802, and its 29418 bytes end at 2500220, where the next raw piece
	// starts.
	at = kPictureRawA;
	readBytes(file, at, piece, kPictureRawASize, "the menu picture");
	append(picture, piece);
	readBytes(file, at, piece, kPicturePackedASize, "the menu picture");
	rleDecompress(piece.data(), piece.size(), piece.size(), 0, kScreenBytes, unpacked, true);
	append(picture, unpacked);
	at = kPictureRawB;
	readBytes(file, at, piece, kPictureRawBSize, "the menu picture");
	append(picture, piece);
	readBytes(file, at, piece, kPicturePackedBSize, "the menu picture");
	rleDecompress(piece.data(), piece.size(), piece.size(), 0, kScreenBytes, unpacked, true);
	append(picture, unpacked);
	at = kPictureRawC;
	readBytes(file, at, piece, kPictureRawCSize, "the menu picture");
	append(picture, piece);
	// Pieces that decode to more than the screen are cut; fewer leave the rest black.
	picture.resize(kScreenBytes, 0);
	// Copied as one block, which relies on the surface having one byte a pixel and no padding at
	// the end of its rows.
	memcpy(_background.getPixels(), picture.data(), kScreenBytes);

	static const int kMainOrder[4] = { kButtonSave, kButtonLoad, kButtonSound, kButtonQuit };
	static const int kArrowOrder[4] = { kButtonInventoryUp, kButtonInventoryDown, kButtonListUp, kButtonListDown };
	uint32 offset = kMainButtonsOffset;
	// The buttons lie one after another in the order of kMainOrder, not in that of the constants.
	// The save button's images have 81 * 34 = 2754 bytes each, so the load button starts 5508
	// bytes after it.
	for (int b : kMainOrder) {
		readButton(file, offset, _buttons[b]);
		offset += 2 * _buttons[b].normal.size();
	}
	offset = kArrowButtonsOffset;
	for (int b : kArrowOrder) {
		readButton(file, offset, _buttons[b]);
		offset += 2 * _buttons[b].normal.size();
	}
	readButton(file, kCreditsButtonOffset, _buttons[kButtonCredits]);

	ByteBuffer block;
	// The size asked for covers both pairs: 2016 bytes of minus images and 2 * 31 * 28 = 1736 of
	// plus images, 3752 in all.
	rleDecompressSingleBuda(file, kSoundButtonsBlock, block, kPlusImagesOffset + 2 * kPlusW * kSoundButtonH);
	readButton(block, 0, _minusImages[0], _minusImages[1], kMinusW, kSoundButtonH);
	readButton(block, kPlusImagesOffset, _plusImages[0], _plusImages[1], kPlusW, kSoundButtonH);

	for (int k = 0; k < 3; k++) {
		rleDecompressSingleBuda(file, kKnobBlocks[k], block, kKnobW * kKnobH);
		// A knob whose image cannot be cut out becomes fully transparent but keeps its full size,
		// so scaling it later still works.
		if (!extractSingleFrame(block, _knobImages[k], 0, kKnobW, kKnobH))
			_knobImages[k].resize(kKnobW * kKnobH, kSoundTransparent);
	}

	_currentLines = menuGroup(0);
	_lineHeight = g_engine && g_engine->_smallFont ? g_engine->_smallFont->getFontHeight() : 8;
	_inventorySlots.clear();
	// The four slots rise to the right like the picture's slant: (140, 115), (222, 107), (304, 99)
	// and (386, 91). Clicks and icons both use these corners.
	for (int j = 0; j < 4; j++)
		_inventorySlots.push_back(Common::Point(140 + 82 * j, 115 - 8 * j));
}

void MenuManager::loadMenuTexts() {
	Common::File file;
	if (!file.open("JUEGO.EXE"))
		error("MenuManager::loadMenuTexts(): Couldnt find file JUEGO.EXE");
	ByteBuffer raw;
	uint32 at = kItemTextsOffset;
	readBytes(file, at, raw, kItemTextsSize, "the item descriptions");
	_itemTexts = parseTextTable(file, raw, "the item descriptions", true);
	at = kMenuTextsOffset;
	readBytes(file, at, raw, kMenuTextsSize, "the menu texts");
	const TextGroups groups = parseTextTable(file, raw, "the menu texts", true);
	_currentLines.clear();
	_menuTexts.clear();
	// The second group holds two texts of their own: the unused slot's line and the load list's title.
	for (uint32 g = 0; g < groups.size(); g++) {
		// Splitting this group moves each later one up by one: the table's group 2 becomes menu
		// group 3, and its group 4 becomes the 5 that drawConfirmation asks for. Numbers passed to
		// menuGroup and menuLine are the ones after the split.
		if (g == 1) {
			for (uint32 line = 0; line < 2; line++) {
				Common::Array<Common::String> one;
				if (line < groups[g].size())
					one.push_back(groups[g][line]);
				// Added even when the line is missing, as an empty group, so that the numbers of
				// the later groups do not shift.
				_menuTexts.push_back(one);
			}
		} else {
			_menuTexts.push_back(groups[g]);
		}
	}
	_currentLines = menuGroup(0);
}

void MenuManager::saveScreenshot() {
	if (!g_engine)
		return;
	g_engine->_thumbnail.free();
	Graphics::createThumbnail(g_engine->_thumbnail);
}

void MenuManager::backToMainMenu() {
	_mode = MAIN_MENU;
	_currentLines = menuGroup(0);
}

// Opens the menu and returns when the player leaves it, a game is loaded or the program quits.
// What it changes at the start, namely the palette, the autosave flag and _isOpen, is put back at
// the end, so every way out of the loop has to be a break and not a return.
void MenuManager::menuLoop() {
	// Has to come before the first drawing, while the screen still shows the game and not the
	// menu.
	saveScreenshot();
	_isOpen = true;
	// A game loaded while the menu is open (from its Load button or the host's menu) is played
	// from the game screen, as the save holds it.
	const uint32 loads = g_engine->_loadCount;
	g_engine->_autosaveAllowed = false;
	_screen->setPalette(_palette, 0, 256);
	g_engine->changeCursor(kCursorDefault);
	backToMainMenu();
	// cleanUp freed the knob surfaces when the menu was last closed. A shown volume of -1 matches
	// no real volume, so followVolumes takes its levels afresh and draws all three knobs again.
	_shownSfxVolume = -1;
	followVolumes();

	while (!Engine::shouldQuit()) {
		_events->pollEvent();
		// Tested right after the events, before a click or key from the same poll can act on the
		// game just loaded.
		if (g_engine->_loadCount != loads)
			break;
		// Runs in every pass while the button is held, so a held volume button keeps stepping; the
		// click handling below runs once for each click.
		checkMouseDown(_events->_mouseX, _events->_mouseY);
		if (_events->_leftClicked) {
			_events->_leftClicked = false;
			if (checkMouseClick(_events->_mouseX, _events->_mouseY))
				break;
		}
		if (_events->_rightClicked) {
			_events->_rightClicked = false;
			// A right click closes the menu from the main, sound and quit screens. The save and
			// load lists ignore it and are left by their back line or Escape.
			if (_mode != SAVE_MENU && _mode != LOAD_MENU)
				break;
		}
		if (_events->_lastKeyCode != 0) {
			// The key is copied and cleared before it is handled, so it acts once. Keys pressed on
			// the main and sound screens are dropped here.
			const uint32 key = _events->_lastKeyCode;
			const uint16 ascii = _events->_lastKeyAscii;
			_events->_lastKeyCode = 0;
			_events->_lastKeyAscii = 0;
			if (_mode == SAVE_MENU) {
				handleSaveMenuKey(key, ascii);
			} else if (_mode == LOAD_MENU) {
				if (key == 27)
					backToMainMenu();
			} else if (_mode == QUIT_CONFIRM) {
				// Only these two keys answer the question; clicks do nothing in this mode. After
				// 's' the loop ends through its shouldQuit test.
				if (key == 's')
					Engine::quitGame();
				else if (key == 'n')
					backToMainMenu();
			}
		}
		drawScreen();
		_screen->makeAllDirty();
		_screen->update();
		g_system->delayMillis(10);
	}

	g_engine->_graphicsManager->clearScreen();
	// A click can still be waiting when a load ended the loop early; it was meant for the menu and
	// must not reach the room.
	_events->_rightClicked = false;
	_events->_leftClicked = false;
	_screen->setPalette(g_engine->_roomManager->_roomPalette, 0, 256);
	g_engine->_autosaveAllowed = true;
	_isOpen = false;
	cleanUp();
}

// True tells menuLoop to close the menu. The sound screen never asks for that, and the quit
// question falls to the default and ignores the click.
bool MenuManager::checkMouseClick(int x, int y) {
	switch (_mode) {
	case MAIN_MENU:
		return checkMainMenuMouse(x, y);
	case SOUND_MENU:
		checkSoundMenuClick(x, y);
		return false;
	case SAVE_MENU:
		return checkSaveMenuClick(x, y);
	case LOAD_MENU:
		return checkLoadMenuClick(x, y);
	default:
		return false;
	}
}

// Outside the main screen no button is reported, so none is drawn pressed there; the lists test
// the rectangles of their two arrows themselves. The rectangles do not overlap at present, so the
// test order does not change the result.
int MenuManager::isMainMenuButtonUnder(int x, int y) const {
	if (_mode != MAIN_MENU)
		return kButtonNone;
	for (int b : kButtonTestOrder)
		if (_buttons[b].rect.contains(x, y))
			return b;
	return kButtonNone;
}

bool MenuManager::checkMainMenuMouse(int x, int y) {
	for (uint32 j = 0; j < _inventorySlots.size(); j++) {
		const Common::Point &p = _inventorySlots[j];
		if (Common::Rect(p.x, p.y, p.x + kSlotSize, p.y + kSlotSize).contains(x, y)) {
			selectInventoryItem(j);
			return false;
		}
	}
	const uint32 items = g_engine->_gameState->_inventory.size();
	switch (isMainMenuButtonUnder(x, y)) {
	case kButtonCredits:
		_sound->playClonk();
		// showCredits waits until a click flag is set, so the click that opened the page must not
		// be left standing.
		_events->_leftClicked = false;
		showCredits();
		break;
	case kButtonInventoryUp:
		_sound->playClonk();
		if (_inventoryPage > 0)
			_inventoryPage--;
		break;
	case kButtonInventoryDown:
		_sound->playClonk();
		// Moves on only when the next page holds at least one item. With 8 items page 0 can
		// advance, as 4 < 8, but page 1 cannot, as 8 < 8 fails.
		if ((uint32)(_inventoryPage + 1) * 4 < items)
			_inventoryPage++;
		break;
	case kButtonQuit:
		_sound->playClick();
		_mode = QUIT_CONFIRM;
		break;
	case kButtonSave:
		_sound->playClick();
		if (!ConfMan.getBool("original_menus")) {
			_saving = true;
			// The menu closes only when the dialog reports a save; otherwise it stays on the main
			// screen.
			const bool saved = g_engine->saveGameDialog();
			_saving = false;
			return saved;
		}
		openSaveList();
		break;
	case kButtonLoad:
		_sound->playClick();
		if (!ConfMan.getBool("original_menus"))
			return g_engine->loadGameDialog();
		openLoadList();
		break;
	case kButtonSound:
		_sound->playClick();
		_mode = SOUND_MENU;
		_currentLines.clear();
		break;
	default:
		break;
	}
	return false;
}

bool MenuManager::selectInventoryItem(int slot) {
	GameStateData &state = *g_engine->_gameState;
	// The slot counts within the page: slot 2 on page 1 is position 6 of the inventory. A click on
	// an empty slot leaves the selection and the text as they were.
	const uint32 position = (uint32)(slot + _inventoryPage * 4);
	if (position >= state._inventory.size())
		return false;
	const int item = state._inventory[position];
	_selectedItem = item;
	// Descriptions are found by the item's id, not by its position in the inventory. An item
	// without one clears the text.
	_currentLines = (uint32)item < _itemTexts.size() ? _itemTexts[item] : Common::Array<Common::String>();
	if (const char *name = itemSound(item))
		_sound->playSound(name, 0, 1);
	state._selectedItem = (int16)item;
	return true;
}

// Only the scaled surfaces are freed. The images they are made from stay loaded, so the next
// menuLoop can build them again without loadMenu.
void MenuManager::cleanUp() {
	for (Graphics::ManagedSurface &knob : _knobSurfaces)
		knob.free();
}

// Pictures are put together in _compose and copied to the screen in one go; the text lines are
// then drawn straight onto the screen, on top of them. drawButtons has to come before the text
// because drawSaves and drawConfirmation choose the lines in _currentLines.
void MenuManager::drawScreen() {
	_compose.blitFrom(_background);
	if (_showButtons)
		drawButtons();
	drawInventoryIcons();
	_screen->blitFrom(_compose);

	const Graphics::Font &font = *g_engine->_smallFont;
	byte colour = 255;
	for (uint32 i = 0; i < _currentLines.size(); i++)
		g_engine->_graphicsManager->drawColoredText(*_screen, _currentLines[i], kTextX, kTextY + i * _lineHeight,
		                                            kTextW, colour, font);
	drawText(font, Common::String::format("%d,%d", _events->_mouseX, _events->_mouseY), 0, 0, kScreenW, 13);
}

void MenuManager::drawButtons() {
	drawMainButtons();
	switch (_mode) {
	case SOUND_MENU:
		drawSoundControls();
		break;
	case SAVE_MENU:
	case LOAD_MENU:
		drawSaves();
		break;
	case QUIT_CONFIRM:
		drawConfirmation();
		break;
	default:
		break;
	}
}

void MenuManager::drawMainButtons() {
	const int pressed = _events->_leftButtonDown ? isMainMenuButtonUnder(_events->_mouseX, _events->_mouseY)
	                                             : (int)kButtonNone;
	for (int b = 0; b < kNumMainButtons; b++) {
		const MenuButtonImages &button = _buttons[b];
		const ByteBuffer &image = b == pressed ? button.pressed : button.normal;
		// An image smaller than its rectangle, such as one not loaded yet, would be read past its
		// end, so the button is left out.
		if (image.size() < (uint32)(button.rect.width() * button.rect.height()))
			continue;
		drawSpriteToBuffer(_compose, image.data(), button.rect.left, button.rect.top, button.rect.width(),
		                   button.rect.height(), kButtonTransparent);
	}
}

void MenuManager::drawInventoryIcons() {
	const Common::Array<byte> &inventory = g_engine->_gameState->_inventory;
	for (uint32 j = 0; j < _inventorySlots.size(); j++) {
		// The same sum as in selectInventoryItem, so a click picks the item whose icon is drawn
		// there. Slots past the last item stay empty.
		const uint32 position = _inventoryPage * 4 + j;
		if (position >= inventory.size())
			continue;
		const InventoryObject icon = _resources->getIconForObject(inventory[position]);
		if (icon._icon.size() < (uint32)(kIconSize * kIconSize))
			continue;
		drawSpriteToBuffer(_compose, icon._icon.data(), _inventorySlots[j].x, _inventorySlots[j].y, kIconSize,
		                   kIconSize, 1);
	}
}

void MenuManager::drawConfirmation() {
	// Nothing is drawn here: drawScreen prints the lines later in the same pass.
	_currentLines = menuGroup(5);
}

// --- The sound screen ---

int MenuManager::isSoundMenuButtonUnder(int x, int y) const {
	if (_mode != SOUND_MENU)
		return kSoundButtonNone;
	for (int b = 0; b < kNumSoundButtons; b++)
		if (_soundButtons[b].contains(x, y))
			return b;
	return kSoundButtonNone;
}

// Takes the levels from the sound manager and redraws the knobs, but only when the effects or
// music volume differs from the one last shown. The master volume is not compared; it is read
// along with the others.
void MenuManager::followVolumes() {
	const int sfx = _sound->getVolumeSfx(), music = _sound->getVolumeMusic();
	if (sfx == _shownSfxVolume && music == _shownMusicVolume)
		return;
	_shownSfxVolume = sfx;
	_shownMusicVolume = music;
	_sfxLevel = volumeToLevel(sfx);
	_musicLevel = volumeToLevel(music);
	_masterLevel = volumeToLevel(_sound->getVolumeMaster());
	drawScaledKnob(_knobSurfaces[0], _knobImages[0], _masterLevel);
	drawScaledKnob(_knobSurfaces[1], _knobImages[1], _sfxLevel);
	drawScaledKnob(_knobSurfaces[2], _knobImages[2], _musicLevel);
}

// Changes a level by one step for each pass of menuLoop while a sound button is held, limited to 0
// to kMaxLevel. The scaled knob is made again at once, so the drawing later in the pass shows the
// new level.
void MenuManager::checkMouseDown(int x, int y) {
	if (!_events->_leftButtonDown)
		return;
	const int b = isSoundMenuButtonUnder(x, y);
	if (b == kSoundButtonNone)
		return;
	const int step = (b % 2) ? 1 : -1;
	switch (b) {
	case kMasterDown:
	case kMasterUp:
		_masterLevel = CLIP<int32>(_masterLevel + step, 0, kMaxLevel);
		_shownSfxVolume = _shownMusicVolume = levelToVolume(_masterLevel);
		_sound->setVolumeMaster(levelToVolume(_masterLevel));
		drawScaledKnob(_knobSurfaces[0], _knobImages[0], _masterLevel);
		break;
	case kSfxDown:
	case kSfxUp:
		_sfxLevel = CLIP<int32>(_sfxLevel + step, 0, kMaxLevel);
		// followVolumes compares against this value, so it has to be the same number that is
		// passed to the sound manager: the converted volume, not the level.
		_shownSfxVolume = levelToVolume(_sfxLevel);
		_sound->setVolumeSfx(levelToVolume(_sfxLevel));
		drawScaledKnob(_knobSurfaces[1], _knobImages[1], _sfxLevel);
		break;
	default:
		_musicLevel = CLIP<int32>(_musicLevel + step, 0, kMaxLevel);
		_shownMusicVolume = levelToVolume(_musicLevel);
		_sound->setVolumeMusic(levelToVolume(_musicLevel));
		drawScaledKnob(_knobSurfaces[2], _knobImages[2], _musicLevel);
		break;
	}
}

// The levels were already changed by checkMouseDown while the button was down. A click only adds a
// sample sound for the effects buttons, and one beside all the buttons goes back to the main
// screen.
void MenuManager::checkSoundMenuClick(int x, int y) {
	const int b = isSoundMenuButtonUnder(x, y);
	if (b == kSoundButtonNone)
		backToMainMenu();
	else if (b == kSfxDown || b == kSfxUp)
		_sound->playSound("CAT_1ZZZ.SMP", -1, 1);
}

void MenuManager::drawSoundControls() {
	const int pressed = _events->_leftButtonDown ? isSoundMenuButtonUnder(_events->_mouseX, _events->_mouseY)
	                                             : (int)kSoundButtonNone;
	// Master, music, effects.
	static const int kKnobOrder[3] = { 0, 2, 1 };
	for (int k : kKnobOrder) {
		const Graphics::ManagedSurface &knob = _knobSurfaces[k];
		if (knob.w == 0)
			continue;
		// Half the knob's current size is taken off its centre, so it grows and shrinks around a
		// fixed point: a knob 20 pixels wide at centre 266 starts at 256.
		_compose.transBlitFrom(knob, Common::Point(kKnobCentres[k].x - knob.w / 2, kKnobCentres[k].y - knob.h / 2),
		                       kSoundTransparent);
	}
	for (int b = 0; b < kNumSoundButtons; b++) {
		const ByteBuffer *pair = (b % 2) ? _plusImages : _minusImages;
		const ByteBuffer &image = pair[b == pressed ? 1 : 0];
		const Common::Rect &r = _soundButtons[b];
		if (image.size() < (uint32)(r.width() * r.height()))
			continue;
		drawSpriteToBuffer(_compose, image.data(), r.left, r.top, r.width(), r.height(), kSoundTransparent);
	}
}

// --- The save and load lists ---

void MenuManager::openSaveList() {
	_savePage = 0;
	_editingSlot = -1;
	// Filled before drawSaves can run, since that reads the slot arrays without checking their
	// size.
	refreshSaveDescriptions();
	_mode = SAVE_MENU;
	_currentLines.clear();
}

void MenuManager::openLoadList() {
	_savePage = 0;
	refreshSaveDescriptions();
	_mode = LOAD_MENU;
	_currentLines.clear();
}

// Rebuilds the three slot arrays, which always have kNumSaveSlots entries afterwards. They are
// cleared before the resize because resizing alone would keep the old entries. Without a meta
// engine all slots show as unused, and saves with a slot number outside the list are left out.
void MenuManager::refreshSaveDescriptions() {
	_saveDescriptions.clear();
	_saveDescriptions.resize(kNumSaveSlots);
	_saveUsed.clear();
	_saveUsed.resize(kNumSaveSlots, 0);
	_saveUnreadable.clear();
	_saveUnreadable.resize(kNumSaveSlots, 0);
	const MetaEngine *meta = g_engine->getMetaEngine();
	if (!meta)
		return;
	const SaveStateList saves = meta->listSaves(ConfMan.getActiveDomainName().c_str());
	for (const SaveStateDescriptor &save : saves) {
		const int slot = save.getSaveSlot();
		if (slot >= 0 && slot < kNumSaveSlots) {
			// The list shows a character of the game's font a byte, as a name is typed.
			_saveDescriptions[slot] = save.getDescription().encode(Common::kLatin1);
			_saveUsed[slot] = 1;
			_saveUnreadable[slot] = save.isUnreadable() ? 1 : 0;
		}
	}
}

// Draws the current page and records where its rows lie for the two click handlers. Slots count
// from 0 but are shown from 1, so slot 0 reads "01".
void MenuManager::drawSaves() {
	_currentLines = menuGroup(_mode == SAVE_MENU ? 3 : 2);
	_slotRects.clear();
	const Graphics::Font &font = *g_engine->_smallFont;
	const int mx = _events->_mouseX, my = _events->_mouseY;
	int y = kTextY + _lineHeight;
	for (int i = 0; i < kSlotsPerPage; i++) {
		const int slot = _savePage * kSlotsPerPage + i;
		const Common::String number = Common::String::format("%02d ", slot + 1);
		const int numberWidth = font.getStringWidth(number);
		// A row starts one pixel above its text and ends where the next text starts, so
		// neighbouring rows share one line of pixels. The click handlers take the first match,
		// which is the upper row.
		const Common::Rect rect(kListLeft, y - 1, kListRight, y + _lineHeight);
		byte colour = rect.contains(mx, my) && slot != _editingSlot ? 18 : 15;
		Common::String text;
		if (slot == _editingSlot) {
			// Changes _editText itself, so the description is also saved in capitals. For the
			// other slots below only the copy being drawn is changed.
			_editText.toUppercase();
			text = _editText;
			colour = 18;
		} else if (!_saveUsed[slot]) {
			text = menuLine(1, 0);
		} else {
			text = _saveDescriptions[slot];
			text.toUppercase();
		}
		drawText(_compose, font, number, 227, y, 216, 52, Graphics::kTextAlignLeft);
		drawText(_compose, font, text, 227 + numberWidth, y, 216 - numberWidth, colour, Graphics::kTextAlignLeft);
		if (slot == _editingSlot) {
			const int cursorX = 227 + numberWidth + font.getStringWidth(text);
			drawText(_compose, font, Common::String((char)219), cursorX, y, 443 - cursorX, 15, Graphics::kTextAlignLeft);
		}
		_slotRects.push_back(rect);
		y += _lineHeight;
	}
	_backRect = Common::Rect(kListLeft, y - 1, kListRight, y + _lineHeight);
	const Common::String back = menuLine(4, 0);
	// The first two characters of the line are not shown. The size test keeps the pointer inside
	// the string and turns a shorter line into an empty one.
	drawText(_compose, font, back.size() > 2 ? Common::String(back.c_str() + 2) : Common::String(), 227, y, 216,
	         _backRect.contains(mx, my) ? 18 : 15, Graphics::kTextAlignLeft);
}

// Handles the page arrows, the back line and the choice of a slot to name. It always returns
// false: the save itself is made by handleSaveMenuKey on Enter, so no click here closes the menu.
bool MenuManager::checkSaveMenuClick(int x, int y) {
	if (_buttons[kButtonListUp].rect.contains(x, y)) {
		if (_savePage >= 1) {
			_savePage--;
			_editingSlot = -1;
		}
	} else if (_buttons[kButtonListDown].rect.contains(x, y)) {
		// The next page opens when its first slot exists. drawSaves then reads every row of that
		// page, so kNumSaveSlots has to be a multiple of kSlotsPerPage.
		if ((_savePage + 1) * kSlotsPerPage <= kNumSaveSlots - 1) {
			_savePage++;
			_editingSlot = -1;
		}
	} else if (_backRect.contains(x, y)) {
		_editingSlot = -1;
		backToMainMenu();
	} else {
		for (uint32 i = 0; i < _slotRects.size(); i++) {
			if (_slotRects[i].contains(x, y)) {
				_editingSlot = _savePage * kSlotsPerPage + i;
				// Editing starts from the slot's present description, but from an empty text when
				// the save there cannot be read.
				_editText = _saveUnreadable[_editingSlot] ? Common::String() : _saveDescriptions[_editingSlot];
				break;
			}
		}
	}
	return false;
}

bool MenuManager::checkLoadMenuClick(int x, int y) {
	if (_buttons[kButtonListUp].rect.contains(x, y)) {
		if (_savePage >= 1)
			_savePage--;
		return false;
	}
	if (_buttons[kButtonListDown].rect.contains(x, y)) {
		if ((_savePage + 1) * kSlotsPerPage <= kNumSaveSlots - 1)
			_savePage++;
		return false;
	}
	if (_backRect.contains(x, y)) {
		backToMainMenu();
		return false;
	}
	for (uint32 i = 0; i < _slotRects.size(); i++) {
		if (!_slotRects[i].contains(x, y))
			continue;
		const int slot = _savePage * kSlotsPerPage + i;
		if (!_saveUsed[slot]) {
			// The mode is set directly because backToMainMenu would replace the message of group 6
			// with the lines of group 0.
			_mode = MAIN_MENU;
			_currentLines = menuGroup(6);
			return false;
		}
		// A load that fails leaves the game as it was: the player is told and the menu stays open.
		const Common::Error result = g_engine->loadGameState(slot);
		if (result.getCode() != Common::kNoError) {
			GUIErrorMessage(Common::U32String(result.getDesc()));
			backToMainMenu();
			return false;
		}
		backToMainMenu();
		return true;
	}
	return false;
}

// Edits the description of the chosen slot, one key for each pass of the menu. Escape leaves the
// list without saving even while a name is being typed; other keys do nothing until a slot is
// chosen.
void MenuManager::handleSaveMenuKey(uint32 keyCode, uint16 character) {
	if (keyCode == 27) {
		_editingSlot = -1;
		backToMainMenu();
		return;
	}
	if (_editingSlot < 0)
		return;
	// 13 is Enter and 271 the Enter key of the number pad.
	if (keyCode == 13 || keyCode == 271) {
		// The list shows the new description only when the save was written; a failed save
		// keeps the slot's old file and description, and the player is told.
		// The typed bytes are the characters' codes; the host keeps a description as text.
		const Common::String description = Common::U32String(_editText, Common::kLatin1).encode();
		const Common::Error result = _saveUsed[_editingSlot] ? g_engine->saveGameState(_editingSlot, description, false)
		                                                     : g_engine->saveGameStateInFreeSlot(_editingSlot, description);
		if (result.getCode() == Common::kNoError) {
			// The typed bytes are kept, not the encoded description: the list draws one byte as
			// one character, and an accented letter takes two bytes in UTF-8.
			_saveDescriptions[_editingSlot] = _editText;
			_saveUsed[_editingSlot] = 1;
			_saveUnreadable[_editingSlot] = 0;
		}
		else
			GUIErrorMessage(Common::U32String(result.getDesc()));
		_editingSlot = -1;
		backToMainMenu();
		return;
	}
	if (keyCode == 8) {
		// One typed character is one byte here, so removing the last byte removes a whole
		// character.
		if (!_editText.empty())
			_editText.deleteLastChar();
		return;
	}
	// Lets through the printable codes of one byte, and keeps out control codes, 127 and
	// characters that do not fit in a byte.
	if (character >= 32 && character <= 255 && character != 127)
		_editText += (char)character;
}

// --- The credits page ---

void MenuManager::showCredits() {
	// _compose can be reused for this page because drawScreen copies the whole background over it
	// in its next pass.
	_compose.clear(0);
	Common::File file;
	if (!file.open("ORMUND.7"))
		error("MenuManager::showCredits(): Could not open ORMUND.7");
	uint32 at = kCreditsPicture;
	ByteBuffer picture;
	readBytes(file, at, picture, kScreenBytes, "the credits picture");
	memcpy(_compose.getPixels(), picture.data(), kScreenBytes);

	ByteBuffer packed, strip, frame;
	int lastFrame = 0;
	for (int f : kCreditsFrames)
		lastFrame = MAX(lastFrame, f);
	// Only the strip up to the highest frame in use is unpacked: that is frame 28, so 29 * 240 *
	// 22 = 153120 bytes.
	const uint32 kept = (uint32)((lastFrame + 1) * kCreditsStripW * kCreditsStripH);
	readUntilBuda(file, kCreditsStrip, packed, kept);
	rleDecompress(packed.data(), packed.size(), packed.size(), 0, kept, strip, true);
	for (int i = 0; i < 34; i++) {
		// A frame the strip does not hold is left out.
		if (!extractSingleFrame(strip, frame, kCreditsFrames[i], kCreditsStripW, kCreditsStripH))
			continue;
		// The first 17 frames fill the left column and the other 17 the right one, 23 pixels
		// apart. Frame i = 18 lands at x 359 and y 1 * 23 + 3 = 26.
		drawSpriteToBuffer(_compose, frame.data(), i <= 16 ? 39 : 359, (i % 17) * 23 + 3, kCreditsStripW,
		                   kCreditsStripH, 255);
	}
	_screen->blitFrom(_compose);
	// A game the host's menu loads meanwhile ends the page (and the menu) at once. The page is
	// drawn without an engine too (the menu's own checks), when no load can come.
	const uint32 loads = g_engine ? g_engine->_loadCount : 0;
	// The page does not change, so the loop only polls events and refreshes the screen until a
	// click, a quit or a load.
	while (!Engine::shouldQuit() && !_events->_leftClicked && !_events->_rightClicked &&
	       (!g_engine || g_engine->_loadCount == loads)) {
		_events->pollEvent();
		_screen->makeAllDirty();
		_screen->update();
		g_system->delayMillis(10);
	}
}

} // End of namespace Zandori
