#include "quorvaine/characters/character_factories.h"
#include "quorvaine/characters/pending_handler.h"

namespace Quorvaine {

NpcDialogueHandler *createNudeManDialogueHandler() {
	return new PendingNpcDialogueHandler("NUDE_MAN");
}

} // End of namespace Quorvaine
