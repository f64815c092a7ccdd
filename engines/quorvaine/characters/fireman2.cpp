#include "quorvaine/characters/character_factories.h"
#include "quorvaine/characters/pending_handler.h"

namespace Quorvaine {

NpcDialogueHandler *createFireman2DialogueHandler() {
	return new PendingNpcDialogueHandler("FIREMAN2");
}

} // End of namespace Quorvaine
