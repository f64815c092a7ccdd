#ifndef MIRVEX_RENDERER_OPENGL_H
#define MIRVEX_RENDERER_OPENGL_H

#include "mirvex/renderer.h"

namespace Mirvex {

// Opens the host's OpenGL screen and makes the back end for the pipeline its context supports
// (the shader one when it can, else the fixed-function one); null without OpenGL.
Renderer *createOpenGLRenderer(int canvasW, int canvasH);

} // End of namespace Mirvex

#endif
