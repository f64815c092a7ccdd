#include "tovan/view1_services.h"

#include "common/debug.h"
#include "tovan/cursor.h"
#include "tovan/scriptexecutor/script_executor.h"
#include "tovan/tovan.h"

namespace Tovan {
namespace ViewServices {

bool isSamplePlaying() {
	return false;
}

bool isSpeechPlaying() {
	return false;
}

void stopSpeech() {
}

void musicSetVolume(uint16) {
}

void musicStop() {
}

void musicSetSmfDucked(bool, uint16) {
}

bool musicIsMidiFilePlaying() {
	return false;
}

bool musicIsPlaybackReady() {
	return true;
}

void resumeActiveMusic() {
}

bool isDeltaPlaying() {
	return g_engine && g_engine->_deltaAnim.active;
}

bool tickDeltaPlayback() {
	return false;
}

uint16 hotspotAtPoint(const Common::Point &p) {
	return g_engine ? getHotspotAtPoint(*g_engine, p) : 0;
}

void setCursorMode(int mode) {
	if (g_engine && g_engine->_scriptExecutor)
		g_engine->_scriptExecutor->_mouseMode = (Script::MouseMode)mode;
}

int nextCursorMode(int mode) {
	return nextMouseMode((Script::MouseMode)mode);
}

Common::String objectHotspotName(uint16 id) {
	return lookupObjectHotspotName(id);
}

Common::String interactionDisplayName(uint16 id) {
	return lookupInteractionDisplayName(id);
}

byte remapPlanarUiColour(byte index) {
	return index;
}

const byte *planarInfoBlock() {
	return nullptr;
}

bool drawPathfindingOverlay() {
	return false;
}

bool drawPathOverlay() {
	return false;
}

bool drawDebugOutputOverlay() {
	return false;
}

void scriptLog(const char *line) {
	debugC(kDebugScript, "%s", line);
}

} // End of namespace ViewServices
} // End of namespace Tovan
