#include "quorvaine/characters/character_factories.h"
#include "quorvaine/characters/pending_handler.h"

namespace Quorvaine {

NpcDialogueHandler *createPemmardDialogueHandler() {
	return new PendingNpcDialogueHandler("PEMMARD");
}

} // End of namespace Quorvaine
