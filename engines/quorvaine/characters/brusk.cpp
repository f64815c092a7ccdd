#include "quorvaine/characters/character_factories.h"
#include "quorvaine/characters/pending_handler.h"

namespace Quorvaine {

NpcDialogueHandler *createBruskDialogueHandler() {
	return new PendingNpcDialogueHandler("BRUSK");
}

} // End of namespace Quorvaine
