#include "quorvaine/characters/character_factories.h"
#include "quorvaine/characters/pending_handler.h"

namespace Quorvaine {

NpcDialogueHandler *createFireman1DialogueHandler() {
	return new PendingNpcDialogueHandler("FIREMAN1");
}

} // End of namespace Quorvaine
