#include "quorvaine/characters/character_factories.h"
#include "quorvaine/characters/pending_handler.h"

namespace Quorvaine {

NpcDialogueHandler *createPriestDialogueHandler() {
	return new PendingNpcDialogueHandler("PRIEST");
}

} // End of namespace Quorvaine
