#include "quorvaine/characters/character_factories.h"
#include "quorvaine/characters/pending_handler.h"

namespace Quorvaine {

NpcDialogueHandler *createSergeantDialogueHandler() {
	return new PendingNpcDialogueHandler("SERGEANT");
}

} // End of namespace Quorvaine
