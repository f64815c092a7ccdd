#include "quorvaine/characters/character_factories.h"
#include "quorvaine/characters/pending_handler.h"

namespace Quorvaine {

NpcDialogueHandler *createAshdaleDialogueHandler() {
	return new PendingNpcDialogueHandler("ASHDALE");
}

} // End of namespace Quorvaine
