/*
 * Passes the game view's requests on to the engine, its music driver, its interpreter and its disk
 * archive, and keeps no state of its own. Functions that go through g_engine look it up and test
 * it at each call, so without an engine they do nothing or give a neutral answer. The rest hand
 * straight over to the cursor, colour, debugger and log functions.
 */
#include "tovan/view1_services.h"
#include "tovan/debugger/debugger.h"

#include "common/debug.h"
#include "tovan/amiga_archive.h"
#include "tovan/amiga_convert.h"
#include "tovan/cursor.h"
#include "tovan/music.h"
#include "tovan/scriptexecutor/script_executor.h"
#include "tovan/tovan.h"

namespace Tovan {
namespace ViewServices {

bool isSamplePlaying() {
	return g_engine && g_engine->isSamplePlaying();
}

bool isSpeechPlaying() {
	return g_engine && g_engine->isSpeechPlaying();
}

void stopSample() {
	if (g_engine)
		g_engine->stopSample();
}

void stopSpeech() {
	if (g_engine)
		g_engine->stopSpeech();
}

void musicSetVolume(uint16 attenuation) {
	if (g_engine && g_engine->getMusic())
		g_engine->getMusic()->setVolume(attenuation);
}

void musicStop() {
	if (g_engine && g_engine->getMusic())
		g_engine->getMusic()->stopMusic();
}

void musicSetSmfDucked(bool ducked, uint16 amount) {
	if (g_engine && g_engine->getMusic())
		g_engine->getMusic()->setSmfDucked(ducked, amount);
}

bool musicIsMidiFilePlaying() {
	return g_engine && g_engine->getMusic() && g_engine->getMusic()->isMidiFilePlaying();
}

// Without an engine or music the answer is true, unlike the other queries, so that a caller
// waiting for playback is not held up for ever.
bool musicIsPlaybackReady() {
	return !g_engine || !g_engine->getMusic() || g_engine->getMusic()->isPlaybackReady();
}

void resumeActiveMusic() {
	if (g_engine && g_engine->_scriptExecutor)
		g_engine->_scriptExecutor->resumeActiveMusic();
}

bool isDeltaPlaying() {
	return g_engine && g_engine->_deltaAnim.playing;
}

bool tickDeltaPlayback() {
	return g_engine && g_engine->tickDeltaPlayback();
}

uint16 hotspotAtPoint(const Common::Point &p) {
	return g_engine ? getHotspotAtPoint(*g_engine, p) : 0;
}

// The number is cast without a range check, so the caller must pass a valid mode.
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
	return remapAmigaCopperIndexToStableUi(index);
}

// The block stays the archive's own. Callers must handle null, as drawBorder does by using its
// default colours.
const AmigaInfoData *planarInfoBlock() {
	const TovanAmigaArchive *archive = g_engine ? g_engine->getAmigaArchive() : nullptr;
	return archive && archive->getInfo().loaded ? &archive->getInfo() : nullptr;
}

bool drawPathfindingOverlay() {
	return shouldDrawPathfindingOverlay();
}

bool drawPathOverlay() {
	return shouldDrawPathOverlay();
}

bool drawDebugOutputOverlay() {
	return shouldDrawDebugOutputOverlay();
}

// The line goes through a format of its own, so percent signs in it are printed as they are.
void scriptLog(const char *line) {
	debugC(kDebugScript, "%s", line);
}

} // End of namespace ViewServices
} // End of namespace Tovan
