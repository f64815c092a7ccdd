#include "quorvaine/characters/character_factories.h"
#include "quorvaine/characters/pending_handler.h"

namespace Quorvaine {

NpcDialogueHandler *createCrandleDialogueHandler() {
	return new PendingNpcDialogueHandler("CRANDLE");
}

} // End of namespace Quorvaine
