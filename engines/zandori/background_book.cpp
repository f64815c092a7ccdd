/*
 * Runs a modal screen that lists room names page by page and previews the room picked. The
 * constructor loads the background, the button images and the names, and after that input and
 * drawing meet only in shared state. checkMouse() changes the page, the pressed button or, through
 * showRoom(), the thumbnail, and marks the screen as changed. drawScreen() then builds the picture
 * afresh from that state, so it needs no knowledge of what happened.
 */
#include "zandori/background_book.h"

#include "common/file.h"
#include "common/textconsole.h"
#include "graphics/screen.h"

#include "zandori/events.h"
#include "zandori/resources.h"
#include "zandori/room.h"
#include "zandori/zandori.h"

namespace Zandori {

namespace {

const int kScreenW = 640, kScreenH = 400;
const int kBookScreen = 13;
const uint32 kButtonsOffset = 3188448;
const uint32 kRoomNamesOffset = 299797;
const uint32 kRoomNamesBytes = 1297;
const byte kNameEnd = 0xFD;
const byte kNameColour = 2;
// Rooms 10 and 11 have no entry in the list.
const int kFirstRoomAfterGap = 10, kRoomGap = 2;

} // End of anonymous namespace

const Common::Rect BackgroundBook::kButtonRects[2] = { Common::Rect(238, 104, 266, 148), Common::Rect(238, 178, 266, 222) };

// Bytes are collected into a name until its end byte; two end marks in a row add no empty entry.
Common::StringArray parseRoomNames(const byte *data, uint32 size) {
	Common::StringArray names;
	Common::String name;
	for (uint32 i = 0; i < size; i++) {
		if (data[i] == kNameEnd) {
			if (!name.empty())
				names.push_back(name);
			name.clear();
			// Together with the loop's own step this passes four bytes: an end byte at 5 makes 9
			// the next one read.
			i += 3;
		} else {
			name += (char)data[i];
		}
	}
	return names;
}

BackgroundBook::BackgroundBook(ZandoriEventManager *events, ResourceManager *resources, RoomManager *rooms)
	: ModalScreen(events, resources, rooms, kBookScreen) {
	loadBackground();
	loadButtons();
	loadRoomNames();
}

// A missing file is tolerated here: the images stay empty and drawScreen() leaves the buttons out,
// though their areas still react. The name list, by contrast, is required.
void BackgroundBook::loadButtons() {
	Common::File file;
	if (!file.open("ORMUND.7"))
		return;
	// Button 0's two images, then button 1's; an image the file cuts short is not drawn.
	const ByteBuffer images = readResource(file, kButtonsOffset, 4 * kButtonBytes, "the page buttons");
	for (int b = 0; b < 2; b++) {
		for (int image = 0; image < 2; image++) {
			const uint32 at = (uint32)(b * 2 + image) * kButtonBytes;
			if (at + kButtonBytes > images.size())
				return;
			_buttonImages[b][image] = ByteBuffer(images.data() + at, kButtonBytes);
		}
	}
}

void BackgroundBook::loadRoomNames() {
	Common::File file;
	if (!file.open("JUEGO.EXE"))
		error("BackgroundBook::loadRoomNames(): Couldnt find file JUEGO.EXE");
	const ByteBuffer block = readResource(file, kRoomNamesOffset, kRoomNamesBytes, "the room names");
	_roomNames = parseRoomNames(block.data(), block.size());
	if (_roomNames.empty() && !block.empty())
		Common::fileWarning(file, "holds no room names: its %u bytes give none", block.size());
}

bool BackgroundBook::takeInput() {
	checkMouse(_events->_mouseX, _events->_mouseY);
	return takeRightClick();
}

// The release is handled before the press, because it must see which button was held and free it
// before a new press can be taken.
void BackgroundBook::checkMouse(int x, int y) {
	if (_events->_leftClicked) {
		// A page turns only under a pressed button, which comes up here: both show.
		if (_pressedButton == kPreviousPage && _page >= 1)
			_page--;
		else if (_pressedButton == kNextPage && (uint32)((_page + 1) * _linesPerPage) < _roomNames.size())
			_page++;
		if (_pressedButton != kNoButton)
			markChanged();
		_pressedButton = kNoButton;
		const int h = g_engine->_smallFont ? g_engine->_smallFont->getFontHeight() : 8;
		if (x >= kListX && x <= kListRight && y >= kListY && y <= _linesPerPage * h + kListY - 1) {
			const int entry = _page * _linesPerPage + (y - kListY) / h;
			if ((uint32)entry < _roomNames.size())
				showRoom(entry < kFirstRoomAfterGap ? entry : entry + kRoomGap);
		}
		// Clears the flag so that the same click is not handled again on the next turn.
		_events->_leftClicked = false;
	}
	if (_events->_leftButtonDown && _pressedButton == kNoButton) {
		for (int b = 0; b < 2; b++) {
			if (kButtonRects[b].contains(x, y)) {
				_pressedButton = b;
				markChanged();
				break;
			}
		}
	}
}

void BackgroundBook::showRoom(int room) {
	Common::File file;
	if (!file.open("ORMUND.1")) {
		warning("BackgroundBook: Could not open ORMUND.1");
		return;
	}
	const uint32 base = (uint32)room * kRoomDirectorySize;
	byte palette[kPaletteBytes];
	// Starts from a copy of the current room's palette, so the room manager's own palette is not
	// the buffer handed to getPalette().
	memcpy(palette, _rooms->_roomPalette, sizeof(palette));
	_rooms->getPalette(file, base, palette);
	ByteBuffer pixels;
	_rooms->getBackground(file, base, pixels);
	Graphics::ManagedSurface picture;
	picture.create(kScreenW, kScreenH);
	// Only a background of exactly one screen is copied; otherwise the preview is filled with
	// colour 0.
	if (pixels.size() == kScreenBytes)
		memcpy(picture.getPixels(), pixels.data(), kScreenBytes);
	else
		picture.clear(0);
	// The scaled copy belongs to _thumbnail, and reset() frees the one shown before. The full-size
	// picture goes when the method ends.
	_thumbnail.reset(picture.scale(kThumbW, kThumbH, false));
	g_engine->_screen->setPalette(palette, 0, 256);
	markChanged();
}

void BackgroundBook::drawScreen() {
	_compose.blitFrom(_background);
	for (int b = 0; b < 2; b++) {
		// The pressed button shows image 0, the others image 1.
		const ByteBuffer &image = _buttonImages[b][b == _pressedButton ? 0 : 1];
		// An image that was not loaded is empty, fails this test and is skipped.
		if (image.size() == kButtonBytes)
			drawSpriteToBuffer(_compose, image.data(), kButtonRects[b].left, kButtonRects[b].top, kButtonW, kButtonH,
			                   kTransparent);
	}
	if (_thumbnail)
		_compose.blitFrom(*_thumbnail, Common::Point(kThumbX, kThumbY));
	Graphics::Screen &screen = *g_engine->_screen;
	screen.blitFrom(_compose);
	if (!g_engine->_smallFont)
		return;
	for (int i = 0; i < _linesPerPage; i++) {
		const uint32 n = (uint32)(_page * _linesPerPage + i);
		// The last page may be only partly filled, so drawing stops at the end of the names.
		if (n >= _roomNames.size())
			break;
		g_engine->_smallFont->drawString(&screen, _roomNames[n], kListX, kListY + 8 * i, 640, kNameColour,
		                                 Graphics::kTextAlignLeft);
	}
}

} // End of namespace Zandori
