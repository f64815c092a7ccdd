#include "quorvaine/characters/character_factories.h"
#include "quorvaine/characters/pending_handler.h"

namespace Quorvaine {

NpcDialogueHandler *createPtaMomDialogueHandler() {
	return new PendingNpcDialogueHandler("PTA_MOM1");
}

} // End of namespace Quorvaine
