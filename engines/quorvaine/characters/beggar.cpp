#include "quorvaine/characters/character_factories.h"
#include "quorvaine/characters/pending_handler.h"

namespace Quorvaine {

NpcDialogueHandler *createBeggarDialogueHandler() {
	return new PendingNpcDialogueHandler("BEGGAR");
}

} // End of namespace Quorvaine
