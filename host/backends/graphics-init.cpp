/*
 * Screen requests go to g_system, with a format list first narrowed to one format that the
 * single-format overload sets inside a transaction.
 */
#include "backends/graphics-init.h"
#include "backends/base/base-system.h"

void initGraphics(int width, int height, const Graphics::PixelFormat *format) {
	if (!g_system)
		return;
	g_system->beginGFXTransaction();
	g_system->initSize((uint)width, (uint)height, format);
	g_system->endGFXTransaction();
}

void initGraphics(int width, int height, const Common::List<Graphics::PixelFormat> &formats) {
	if (!g_system)
		return;
	if (formats.empty()) {
		initGraphics(width, height);
		return;
	}
	Common::List<Graphics::PixelFormat> supported = g_system->getSupportedFormats();
	// The caller's list is the outer loop, so its order wins: wanted A, B against supported B, A
	// opens A.
	for (const Graphics::PixelFormat &want : formats) {
		for (const Graphics::PixelFormat &have : supported) {
			if (want == have) {
				initGraphics(width, height, &want);
				return;
			}
		}
	}
	initGraphics(width, height, &formats.front());
}

bool initGraphics3d(int width, int height) {
	return g_system && width > 0 && height > 0 && g_system->initOpenGLScreen(width, height);
}

void initGraphicsModes(const Common::Array<Common::Point> &modes) {
	Backends::BaseSystem *base = dynamic_cast<Backends::BaseSystem *>(g_system);
	// The cast gives null both without a system and for one not derived from BaseSystem; the modes
	// are then dropped.
	if (base)
		base->setGraphicsModes(modes);
}
