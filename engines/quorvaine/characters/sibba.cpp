#include "quorvaine/characters/character_factories.h"
#include "quorvaine/characters/pending_handler.h"

namespace Quorvaine {

NpcDialogueHandler *createSibbaDialogueHandler() {
	return new PendingNpcDialogueHandler("SIBBA");
}

} // End of namespace Quorvaine
