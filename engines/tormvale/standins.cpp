// The engine operations of the parts that are not built yet, as small as the script machine and
// the main loop need them: they keep what they are told and report an idle world (no actors,
// zones, screen texts, sounds, music or videos).

#include "common/debug.h"
#include "common/textconsole.h"

#include "tormvale/resources.h"
#include "tormvale/screen.h"
#include "tormvale/tormvale.h"

namespace Tormvale {

void TormvaleEngine::restoreBackedUpActorAnimation(int16) {
}

void TormvaleEngine::setActorLookAt(int16, int16, int16) {
}

} // End of namespace Tormvale
