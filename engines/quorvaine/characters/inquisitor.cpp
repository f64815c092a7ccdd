#include "quorvaine/characters/character_factories.h"
#include "quorvaine/characters/pending_handler.h"

namespace Quorvaine {

NpcDialogueHandler *createInquisitorDialogueHandler() {
	return new PendingNpcDialogueHandler("INQUISITOR");
}

} // End of namespace Quorvaine
