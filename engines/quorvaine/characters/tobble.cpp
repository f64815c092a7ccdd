#include "quorvaine/characters/character_factories.h"
#include "quorvaine/characters/pending_handler.h"

namespace Quorvaine {

NpcDialogueHandler *createTobbleDialogueHandler() {
	return new PendingNpcDialogueHandler("TOBBLE");
}

} // End of namespace Quorvaine
