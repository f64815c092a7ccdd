#ifndef SELVARIUM_SUBTITLES_H
#define SELVARIUM_SUBTITLES_H

#include "video/subtitles.h"

namespace Selvarium {

// The subtitles of a movie or a sound, drawn by the engine onto its screen.
class Subtitles : public Video::Subtitles {
};

} // End of namespace Selvarium

#endif
