#include "quorvaine/characters/character_factories.h"
#include "quorvaine/characters/pending_handler.h"

namespace Quorvaine {

NpcDialogueHandler *createBordavanDialogueHandler() {
	return new PendingNpcDialogueHandler("BORDAVAN");
}

} // End of namespace Quorvaine
