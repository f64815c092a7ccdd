#include "quorvaine/characters/character_factories.h"
#include "quorvaine/characters/pending_handler.h"

namespace Quorvaine {

NpcDialogueHandler *createMrFensbyDialogueHandler() {
	return new PendingNpcDialogueHandler("MR_FENSBY");
}

} // End of namespace Quorvaine
