#ifndef TORMVALE_MENU_H
#define TORMVALE_MENU_H

// The game's own menu screens: panel pictures of "S_PANEL" drawn at the panel origin, with texts
// of the global text resource written into rectangles of the panel.

#include "common/types.h"

namespace Tormvale {

enum MenuPanel {
	kMenuPanelSave = 0,
	kMenuPanelOptions = 1,
	kMenuPanelMain = 2,
	kMenuPanelVolume = 3,
	kMenuPanelTextMusic = 4,
	kMenuPanelPause = 5,
	kMenuPanelUnused = 6,
	kMenuPanelLoad = 7,
	kMenuPanelDialog1 = 8,
	kMenuPanelDialog2 = 9,
	kMenuPanelDialog3 = 10,
	kMenuPanelDisplay = 11,
	kMenuPanelScreenText = 12,
	kMenuPanelKeywords = 13,
	kMenuPanelCount = 14
};

struct MenuPanelData {
	int32 id;
	const char *resourceName;
	int32 slot;
	byte textColors[4];
};

// Inclusive, relative to the panel origin.
struct MenuRect {
	int16 x1, y1, x2, y2;
};

enum {
	kMenuPanelX = 67,
	kMenuPanelY = 77
};

// The first of count rectangles that holds the point, -1 for none.
int8 findMenuRectAt(const MenuRect *rects, int8 count, int16 x, int16 y);

} // End of namespace Tormvale

#endif
