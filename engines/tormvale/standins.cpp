// The engine operations of the parts that are not built yet, as small as the script machine and
// the main loop need them: they keep what they are told and report an idle world (no actors,
// zones, screen texts, sounds, music or videos).

#include "common/debug.h"
#include "common/textconsole.h"

#include "tormvale/resources.h"
#include "tormvale/screen.h"
#include "tormvale/tormvale.h"

namespace Tormvale {

int16 TormvaleEngine::loadMusic(const Common::String &, int16, bool) {
	return 0;
}

void TormvaleEngine::playMusic(int16, bool, int16) {
}

void TormvaleEngine::stopMusic(int16) {
}

void TormvaleEngine::unloadMusic(int16) {
}

bool TormvaleEngine::isMusicPlaying(int16) const {
	return false;
}

void TormvaleEngine::setMusicVolume(int16, uint) {
}

void TormvaleEngine::suspendMusics() {
}

void TormvaleEngine::resumeMusics() {
}

void TormvaleEngine::switchMusicType(bool) {
}

void TormvaleEngine::restoreBackedUpActorAnimation(int16) {
}

void TormvaleEngine::unloadMusics(bool) {
}

void TormvaleEngine::setActorLookAt(int16, int16, int16) {
}

} // End of namespace Tormvale
