#include "quorvaine/characters/character_factories.h"
#include "quorvaine/characters/pending_handler.h"

namespace Quorvaine {

NpcDialogueHandler *createOrrickDialogueHandler() {
	return new PendingNpcDialogueHandler("ORRICK");
}

} // End of namespace Quorvaine
