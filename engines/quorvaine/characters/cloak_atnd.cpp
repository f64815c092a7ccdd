#include "quorvaine/characters/character_factories.h"
#include "quorvaine/characters/pending_handler.h"

namespace Quorvaine {

NpcDialogueHandler *createCloakAtndDialogueHandler() {
	return new PendingNpcDialogueHandler("CLOAK_ATND");
}

} // End of namespace Quorvaine
