#include "quorvaine/characters/character_factories.h"
#include "quorvaine/characters/pending_handler.h"

namespace Quorvaine {

NpcDialogueHandler *createTamskDialogueHandler() {
	return new PendingNpcDialogueHandler("TAMSK");
}

} // End of namespace Quorvaine
