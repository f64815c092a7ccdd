#include "quorvaine/menu/menu_system.h"

#include "common/textconsole.h"

#include "quorvaine/flow.h"
#include "quorvaine/quorvaine.h"

namespace Quorvaine {

MenuSystem::MenuSystem(QuorvaineEngine &engine, Common::Point &mousePos, const Common::Array<Common::String> &menuItems)
    : _engine(engine), _mousePos(mousePos), _menuItems(menuItems), _hasBackdrop(false) {
	for (uint i = 0; i < sizeof(_backdropPalette); i++)
		_backdropPalette[i] = 0;
}

MenuSystem::~MenuSystem() {
}

bool MenuSystem::loadPaletteResource(ResourceManager &resources, const Common::String &path, byte *palette) {
	(void)resources;
	(void)path;
	(void)palette;
	return false;
}

bool MenuSystem::loadBitmapResource(ResourceManager &resources, const Common::String &path, IndexedBitmap &out) {
	(void)resources;
	(void)path;
	(void)out;
	return false;
}

Common::Error MenuSystem::runMainMenu(Flow &flow) {
	(void)flow;
	warning("Quorvaine: the main menu is not available");
	return Common::Error(Common::kNoError);
}

Common::Error MenuSystem::runRoomMenu(const IndexedBitmap &backdrop, const unsigned char *palette, float brightness,
                                      Flow &flow, bool allowSave) {
	(void)backdrop;
	(void)palette;
	(void)brightness;
	(void)flow;
	(void)allowSave;
	return Common::Error(Common::kNoError);
}

Common::Error MenuSystem::runHelpScreen(const unsigned char *palette, float brightness, Flow &flow) {
	(void)palette;
	(void)brightness;
	(void)flow;
	return Common::Error(Common::kNoError);
}

Common::Error MenuSystem::validateParentalPassword(Flow &flow) {
	(void)flow;
	return Common::Error(Common::kNoError);
}

Common::Error MenuSystem::showCdChangePrompt(int disc, ResourceManager &resources, Flow &flow, bool &accepted) {
	(void)disc;
	(void)resources;
	(void)flow;
	accepted = true;
	return Common::Error(Common::kNoError);
}

Common::Error MenuSystem::showGameOverBackdrop(Flow &flow) {
	(void)flow;
	return Common::Error(Common::kNoError);
}

} // End of namespace Quorvaine
