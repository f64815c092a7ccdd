#include "quorvaine/characters/character_factories.h"
#include "quorvaine/characters/pending_handler.h"

namespace Quorvaine {

NpcDialogueHandler *createMrsFensbyDialogueHandler() {
	return new PendingNpcDialogueHandler("MRS_FENSBY");
}

} // End of namespace Quorvaine
