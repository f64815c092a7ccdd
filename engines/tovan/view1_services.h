#ifndef TOVAN_VIEW1_SERVICES_H
#define TOVAN_VIEW1_SERVICES_H

// The engine services the game view calls, in one place: hotspots and names forward to the
// engine's cursor code, sound and music to the engine's sound handles and music driver; delta
// playback and the planar-disk interface colours answer as a game without that service would
// (nothing plays, colours unchanged) until the engine offers them; the overlays follow the
// script debugger's switches. setCursorMode stores the mode in the
// interpreter; the view refreshes its cursor itself.

#include "common/rect.h"
#include "common/str.h"
#include "common/types.h"

namespace Tovan {
struct AmigaInfoData;
namespace ViewServices {

bool isSamplePlaying();
bool isSpeechPlaying();
void stopSample();
void stopSpeech();

void musicSetVolume(uint16 attenuation);
void musicStop();
void musicSetSmfDucked(bool ducked, uint16 amount);
bool musicIsMidiFilePlaying();
bool musicIsPlaybackReady();

// The interpreter's restart of the active song (when music and the sound toggle are on).
void resumeActiveMusic();

bool isDeltaPlaying();
// One tick of the full-screen delta animation; false when it has ended or none plays.
bool tickDeltaPlayback();

uint16 hotspotAtPoint(const Common::Point &p);
void setCursorMode(int mode);
int nextCursorMode(int mode);

Common::String objectHotspotName(uint16 id);
Common::String interactionDisplayName(uint16 id);

// A planar-disk copper colour index as the palette entry the interface keeps it in.
byte remapPlanarUiColour(byte index);
// The planar-disk information block (null when there is none or it was not loaded).
const AmigaInfoData *planarInfoBlock();

// The script debugger's overlay switches.
bool drawPathfindingOverlay();
bool drawPathOverlay();
bool drawDebugOutputOverlay();

// A line for the interpreter's log.
void scriptLog(const char *line);

} // End of namespace ViewServices
} // End of namespace Tovan

#endif
