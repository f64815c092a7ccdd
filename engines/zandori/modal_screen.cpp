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

ModalScreen::ModalScreen(ZandoriEventManager *events, ResourceManager *resources, RoomManager *rooms, int extraScreen)
	: _events(events), _resources(resources), _rooms(rooms) {
	_work.create(kScreenW, kScreenH);
	_background.create(kScreenW, kScreenH);
	_palette.resize(kPaletteBytes);
	ByteBuffer pixels;
	_resources->getExtraScreen(extraScreen, pixels, _palette.data());
	if (pixels.size() == kScreenBytes)
		memcpy(_background.getPixels(), pixels.data(), kScreenBytes);
	g_engine->_screen->setPalette(_palette.data(), 0, 256);
}

ModalScreen::~ModalScreen() {
	if (g_engine && g_engine->_screen) {
		g_engine->_screen->makeAllDirty();
		g_engine->_screen->update();
	}
}

void ModalScreen::run() {
	g_engine->changeCursor(kCursorDefault);
	Graphics::Screen &screen = *g_engine->_screen;
	while (!Engine::shouldQuit()) {
		_events->pollEvent();
		checkMouse(_events->_mouseX, _events->_mouseY);
		if (_events->_rightClicked) {
			_events->_rightClicked = false;
			break;
		}
		// Drawing the same state again gives the same pixels, so an unchanged screen is left as
		// it was handed to the system; the frame is still presented, since the system draws the
		// pointer over it.
		if (_changed) {
			_changed = false;
			drawScreen();
			screen.makeAllDirty();
		}
		screen.update();
		g_system->delayMillis(10);
	}
	screen.clear(0);
	screen.setPalette(_rooms->_roomPalette, 0, 256);
	leave();
}

} // End of namespace Zandori
