#include "quorvaine/characters/character_factories.h"
#include "quorvaine/characters/pending_handler.h"

namespace Quorvaine {

NpcDialogueHandler *createQuillanDialogueHandler() {
	return new PendingNpcDialogueHandler("QUILLAN");
}

} // End of namespace Quorvaine
