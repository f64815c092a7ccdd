#include "mirvex/renderer_opengl.h"

namespace Mirvex {

Renderer *createOpenGLRenderer(int canvasW, int canvasH) {
	(void)canvasW;
	(void)canvasH;
	return nullptr;
}

} // End of namespace Mirvex
