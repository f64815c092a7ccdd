#include "quorvaine/characters/character_factories.h"
#include "quorvaine/characters/pending_handler.h"

namespace Quorvaine {

NpcDialogueHandler *createRosalindDialogueHandler() {
	return new PendingNpcDialogueHandler("ROSALIND");
}

} // End of namespace Quorvaine
