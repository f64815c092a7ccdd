#include "quorvaine/characters/character_factories.h"
#include "quorvaine/characters/pending_handler.h"

namespace Quorvaine {

NpcDialogueHandler *createValetDialogueHandler() {
	return new PendingNpcDialogueHandler("VALET");
}

} // End of namespace Quorvaine
