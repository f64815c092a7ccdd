#ifndef GRAPHICS_MACTOOLBOX_TOOLBOX_H
#define GRAPHICS_MACTOOLBOX_TOOLBOX_H

// An emulation of the classic Macintosh Toolbox for games written against it: QuickDraw ports,
// pens, shapes, pictures and text; resources and fonts; menus, events, time, cursors, file
// dialogs and sound. Calls keep the Toolbox's names and meanings. Coordinates are pixels, y
// downwards; rectangles are (top, left, bottom, right) and points (x, y).

#include "common/types.h"
#include "common/rect.h"
#include "graphics/mactoolbox/cursor.h"

namespace Graphics {

class ManagedSurface;

namespace MacToolbox {

// --- QuickDraw records ---

// --- Menu, event, file-dialog and sound records ---

class Toolbox {
public:
	Toolbox();
	~Toolbox();

	// --- Resources, fonts, ports, pens, patterns, shapes, polygons, pictures, CopyBits, text ---

	// --- Menus, events and time, cursors, files and dialogs, sound ---

private:
	Toolbox(const Toolbox &) = delete;
	Toolbox &operator=(const Toolbox &) = delete;

	// QuickDraw, resource and font state:

	// Menu, event, cursor, file and sound state:
};

} // End of namespace MacToolbox
} // End of namespace Graphics

#endif
