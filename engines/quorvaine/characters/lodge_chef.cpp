#include "quorvaine/characters/character_factories.h"
#include "quorvaine/characters/pending_handler.h"

namespace Quorvaine {

NpcDialogueHandler *createLodgeChefDialogueHandler() {
	return new PendingNpcDialogueHandler("LODGE_CHEF");
}

} // End of namespace Quorvaine
