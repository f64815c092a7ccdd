#include "quorvaine/characters/character_factories.h"
#include "quorvaine/characters/pending_handler.h"

namespace Quorvaine {

NpcDialogueHandler *createMotherDialogueHandler() {
	return new PendingNpcDialogueHandler("MOTHER");
}

} // End of namespace Quorvaine
