// STAND-IN: the service of game part 9's room script that the conversation with the secretary
// calls (codes 98 and 101) until that room script exists. It shows nothing and changes nothing,
// so the conversation goes on with the reply list of the code.

#include "vosk/vosk.h"

namespace Vosk {

void VoskEngine::part9SecretarySearchesFile() {
}

} // End of namespace Vosk
