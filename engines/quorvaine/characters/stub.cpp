#include "quorvaine/characters/character_factories.h"
#include "quorvaine/characters/pending_handler.h"

namespace Quorvaine {

NpcDialogueHandler *createStubNpcDialogueHandler() {
	return new PendingNpcDialogueHandler("PTA_MOM");
}

} // End of namespace Quorvaine
