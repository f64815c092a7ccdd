#include "quorvaine/characters/character_factories.h"
#include "quorvaine/characters/pending_handler.h"

namespace Quorvaine {

NpcDialogueHandler *createWickleyDialogueHandler() {
	return new PendingNpcDialogueHandler("WICKLEY");
}

} // End of namespace Quorvaine
