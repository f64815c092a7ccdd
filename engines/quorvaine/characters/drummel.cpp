#include "quorvaine/characters/character_factories.h"
#include "quorvaine/characters/pending_handler.h"

namespace Quorvaine {

NpcDialogueHandler *createDrummelDialogueHandler() {
	return new PendingNpcDialogueHandler("DRUMMEL");
}

} // End of namespace Quorvaine
