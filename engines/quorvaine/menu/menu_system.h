#ifndef QUORVAINE_MENU_MENU_SYSTEM_H
#define QUORVAINE_MENU_MENU_SYSTEM_H

#include "common/array.h"
#include "common/error.h"
#include "common/rect.h"
#include "common/str.h"
#include "common/types.h"

#include "quorvaine/graphics/bitmap.h"

namespace Quorvaine {

class Flow;
class QuorvaineEngine;
class ResourceManager;

// Draws and runs every menu, prompt and full-screen picture that waits for the player: the main
// and room menus, the yes/no and password prompts with the parental gate, the options, the help,
// CD change and game-over screens and the save and load slot menus. The game flow owns it.
class MenuSystem {
public:
	MenuSystem(QuorvaineEngine &engine, Common::Point &mousePos, const Common::Array<Common::String> &menuItems);
	~MenuSystem();

	// A 768-byte palette file, or a BM picture, through the resource manager.
	static bool loadPaletteResource(ResourceManager &resources, const Common::String &path, byte *palette);
	static bool loadBitmapResource(ResourceManager &resources, const Common::String &path, IndexedBitmap &out);

	Common::Error runMainMenu(Flow &flow);
	Common::Error runRoomMenu(const IndexedBitmap &backdrop, const unsigned char *palette, float brightness, Flow &flow,
	                          bool allowSave);
	Common::Error runHelpScreen(const unsigned char *palette, float brightness, Flow &flow);
	// The parental gate before anything is played; a wrong password asks the host to quit (no error).
	Common::Error validateParentalPassword(Flow &flow);
	// Asks for disc `disc`; `accepted` tells whether the player confirmed it.
	Common::Error showCdChangePrompt(int disc, ResourceManager &resources, Flow &flow, bool &accepted);
	Common::Error showGameOverBackdrop(Flow &flow);

private:
	QuorvaineEngine &_engine;
	Common::Point &_mousePos;
	const Common::Array<Common::String> &_menuItems;
	IndexedBitmap _backdrop;
	byte _backdropPalette[768];
	bool _hasBackdrop;
};

} // End of namespace Quorvaine

#endif
