#include "quorvaine/characters/character_factories.h"
#include "quorvaine/characters/pending_handler.h"

namespace Quorvaine {

NpcDialogueHandler *createGladiatorDialogueHandler() {
	return new PendingNpcDialogueHandler("GLADIATOR");
}

} // End of namespace Quorvaine
