#ifndef QUORVAINE_DEMO_SCREENS_H
#define QUORVAINE_DEMO_SCREENS_H

#include "common/types.h"

namespace Quorvaine {

// The demo edition's introduction page and its closing slide show.
extern const char *const kDemoIntroBitmapPath;
extern const char *const kDemoIntroPalettePath;
extern const char *const kDemoIntroMusicPath;
extern const char *const kDemoIntroMoviePath;
extern const char *const kDemoIntroText;
extern const char *const kDemoEndingBitmapPattern;  // with the screen number
extern const char *const kDemoEndingPalettePattern; // with the screen number
extern const char *const kDemoEndingMusicPath;
const uint32 kDemoIntroMillis = 17000;
const uint32 kDemoEndingScreenMillis = 10000;
// The ending's screens in showing order (there is no screen 5).
const int kDemoEndingScreens[] = { 1, 2, 3, 4, 6 };
const uint kDemoEndingScreenCount = 5;

} // End of namespace Quorvaine

#endif
