#include "quorvaine/characters/character_factories.h"
#include "quorvaine/characters/pending_handler.h"

namespace Quorvaine {

NpcDialogueHandler *createVetDialogueHandler() {
	return new PendingNpcDialogueHandler("VET");
}

} // End of namespace Quorvaine
