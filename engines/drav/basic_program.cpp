#include "drav/basic.h"

#include "common/system.h"
#include "common/textconsole.h"
#include "graphics/macgui/macmenu.h"
#include "graphics/macgui/macwindow.h"
#include "graphics/macgui/macwindowmanager.h"
#include "graphics/managed_surface.h"
#include "graphics/mactoolbox/toolbox.h"

namespace Drav {

namespace {

// Menu choices reach the game as the Toolbox's events, not through the menu bar's commands.
void menuCommandsCallback(int, const Common::String &, void *) {
}

} // End of anonymous namespace

DravBasic::DravBasic() : readPointer(0) {
}

DravBasic::DravBasic(Graphics::MacToolbox::Toolbox *toolbox_, Graphics::MacWindowManager *wm_)
	: toolbox(toolbox_), wm(wm_), readPointer(0) {
	macWindow = wm->addWindow(false, false, false);
	macWindow->disableBorder();
	macWindow->resize(512, 342);
	windowSurface.reset(new Graphics::ManagedSurface(*macWindow->getSurface()));
	toolbox->setScreenSurface(windowSurface.get());
	macWindow->setSurface(windowSurface.get());
	wm->setBackgroundWindow(macWindow);

	menuBar = wm->getMenu();
	if (menuBar) {
		toolbox->setMenuSurface(menuBar->getSurface());
	} else {
		menuBar = wm->addMenu();
		menuBar->setCommandsCallback(menuCommandsCallback, this);
		menuSurface.reset(new Graphics::ManagedSurface(*menuBar->getSurface()));
		toolbox->setMenuSurface(menuSurface.get());
		menuBar->setSurface(menuSurface.get());
	}
	// The lists the Toolbox pulls down are drawn over the host screen; every pass of its waits
	// shows the windows and the bar there.
	toolbox->setMenuScreen(wm->getScreen());
	toolbox->setPresenter(present, this);

	port.reset(new Graphics::MacToolbox::GrafPort());
	toolbox->OpenPort(port.get());
	toolbox->SetPort(port.get());
}

DravBasic::~DravBasic() {
	// A run-time made without a window manager (and perhaps given a Toolbox later) made nothing
	// of the Toolbox's.
	if (!toolbox || !wm)
		return;
	// The menu bar stays with the window manager: it goes back to its own surface, so that it
	// never shows the one freed here.
	if (menuSurface) {
		menuBar->setSurface(nullptr);
		if (toolbox->getMenuSurface() == menuSurface.get())
			toolbox->setMenuSurface(nullptr);
	}
	wm->removeWindow(macWindow);
	if (toolbox->getScreenSurface() == windowSurface.get())
		toolbox->setScreenSurface(nullptr);
	toolbox->setPresenter(nullptr, nullptr);
	if (toolbox->GetPort() == port.get())
		toolbox->SetPort(nullptr);
}

void DravBasic::present(void *refCon) {
	DravBasic *self = (DravBasic *)refCon;
	self->wm->draw();
	// The windows were drawn over a list that MenuSelect holds down: it goes back on top.
	self->toolbox->drawPulledDownMenu();
	Graphics::ManagedSurface *screen = self->wm->getScreen();
	if (screen && screen->w > 0 && screen->h > 0)
		g_system->copyRectToScreen(screen->getPixels(), screen->pitch, 0, 0, screen->w, screen->h);
	g_system->updateScreen();
}

bool DravBasic::loadProgram(const Common::Path &path) {
	resFileId = toolbox->OpenResFile(path);
	if (resFileId == -1) {
		warning("DravBasic::loadProgram: unable to open %s", path.toString(':').c_str());
		return false;
	}
	Graphics::MacToolbox::Handle scot = toolbox->GetResource(MKTAG('S', 'C', 'O', 'T'), 1);
	if (!scot) {
		warning("DravBasic::loadProgram: could not find SCOT chunk");
		return false;
	}
	loadTables(scot->data(), scot->size(), path.toString(':'));
	return true;
}

void DravBasic::loadFonts() {
	toolbox->_loadFonts(resFileId);
}

void DravBasic::injectFOND(const uint8 *bytes, uint32 length, const Common::String &name) {
	toolbox->_injectFOND(resFileId, bytes, length, name);
}

void DravBasic::setMenuFont(uint16 font, uint16 size) {
	menuBar->setFont(font, size);
	// The Toolbox draws the bar's titles and lists: in the game's font they show its letters
	// above 127 as well.
	toolbox->setMenuFont((int16)font, (int16)size);
}

} // End of namespace Drav
