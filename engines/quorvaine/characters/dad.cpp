#include "quorvaine/characters/character_factories.h"
#include "quorvaine/characters/pending_handler.h"

namespace Quorvaine {

NpcDialogueHandler *createDadDialogueHandler() {
	return new PendingNpcDialogueHandler("DAD");
}

} // End of namespace Quorvaine
