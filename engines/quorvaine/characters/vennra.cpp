#include "quorvaine/characters/character_factories.h"
#include "quorvaine/characters/pending_handler.h"

namespace Quorvaine {

NpcDialogueHandler *createVennraDialogueHandler() {
	return new PendingNpcDialogueHandler("VENNRA");
}

} // End of namespace Quorvaine
