#include "quorvaine/characters/character_factories.h"
#include "quorvaine/characters/pending_handler.h"

namespace Quorvaine {

NpcDialogueHandler *createButcherDialogueHandler() {
	return new PendingNpcDialogueHandler("BUTCHER");
}

} // End of namespace Quorvaine
