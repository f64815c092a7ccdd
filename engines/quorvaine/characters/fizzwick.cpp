#include "quorvaine/characters/character_factories.h"
#include "quorvaine/characters/pending_handler.h"

namespace Quorvaine {

NpcDialogueHandler *createFizzwickDialogueHandler() {
	return new PendingNpcDialogueHandler("FIZZWICK");
}

} // End of namespace Quorvaine
