#include "zandori/modal_screen.h"

#include "common/system.h"
#include "engines/engine.h"
#include "graphics/screen.h"

#include "zandori/events.h"
#include "zandori/resources.h"
#include "zandori/room.h"
#include "zandori/zandori.h"

namespace Zandori {

namespace {

const int kScreenW = 640, kScreenH = 400;

} // End of anonymous namespace

ModalScreen::ModalScreen(ZandoriEventManager *events, ResourceManager *resources, RoomManager *rooms, int extraScreen,
                         Order order)
	: _events(events), _resources(resources), _rooms(rooms), _extraScreen(extraScreen), _order(order) {
	_compose.create(kScreenW, kScreenH);
}

ModalScreen::~ModalScreen() {
	if (g_engine && g_engine->_screen) {
		g_engine->_screen->makeAllDirty();
		g_engine->_screen->update();
	}
}

void ModalScreen::loadBackground() {
	// A new surface is all zero: the background of an extra screen that cannot be read.
	_background.create(kScreenW, kScreenH);
	_palette.resize(kPaletteBytes);
	ByteBuffer pixels;
	_resources->getExtraScreen(_extraScreen, pixels, _palette.data());
	if (pixels.size() == kScreenBytes)
		memcpy(_background.getPixels(), pixels.data(), kScreenBytes);
	g_engine->_screen->setPalette(_palette.data(), 0, 256);
}

void ModalScreen::run() {
	open();
	g_engine->changeCursor(kCursorDefault);
	Graphics::Screen &screen = *g_engine->_screen;
	bool leaving = false;
	while (!Engine::shouldQuit() && !leaving) {
		_events->pollEvent();
		if (_order == kDrawThenInput) {
			// The turn that leaves still presents its frame.
			drawIfChanged();
			leaving = takeInput();
		} else {
			if (takeInput())
				break;
			drawIfChanged();
		}
		screen.update();
		g_system->delayMillis(10);
	}
	leave();
}

void ModalScreen::drawIfChanged() {
	// Drawing the same state again gives the same pixels, so an unchanged screen is left as it was
	// handed to the system; the frame is still presented, since the system draws the pointer over it.
	if (!_changed)
		return;
	_changed = false;
	drawScreen();
	g_engine->_screen->makeAllDirty();
}

bool ModalScreen::takeRightClick() {
	if (!_events->_rightClicked)
		return false;
	_events->_rightClicked = false;
	return true;
}

void ModalScreen::leave() {
	Graphics::Screen &screen = *g_engine->_screen;
	screen.clear(0);
	screen.setPalette(_rooms->_roomPalette, 0, 256);
}

} // End of namespace Zandori
