#include "quorvaine/characters/character_factories.h"
#include "quorvaine/characters/pending_handler.h"

namespace Quorvaine {

NpcDialogueHandler *createCuratorDialogueHandler() {
	return new PendingNpcDialogueHandler("CURATOR");
}

} // End of namespace Quorvaine
