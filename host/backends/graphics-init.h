#ifndef BACKENDS_GRAPHICS_INIT_H
#define BACKENDS_GRAPHICS_INIT_H

#include "common/array.h"
#include "common/list.h"
#include "common/rect.h"
#include "graphics/pixelformat.h"

// The engines' way of opening the game screen on g_system. All of them do nothing without a
// system.

// Opens a width x height screen in format (null: the 8-bit palette format). When the system
// cannot give the format it picks the nearest one; g_system->getScreenFormat() tells which.
void initGraphics(int width, int height, const Graphics::PixelFormat *format = nullptr);
// Opens the screen in the first format of the list that the system supports (in the list's
// order); when none is supported, in the system's substitute for the first one.
void initGraphics(int width, int height, const Common::List<Graphics::PixelFormat> &formats);
// Opens the game screen as an OpenGL 3-D screen (see OSystem::initOpenGLScreen); false without
// OpenGL or without a system.
bool initGraphics3d(int width, int height);
// Announces the screen sizes (x = width, y = height) the engine will use, before initGraphics.
// The back ends keep the list; they need not prepare anything for it.
void initGraphicsModes(const Common::Array<Common::Point> &modes);

#endif
