#include "quorvaine/characters/character_factories.h"
#include "quorvaine/characters/pending_handler.h"

namespace Quorvaine {

NpcDialogueHandler *createWaspWomanDialogueHandler() {
	return new PendingNpcDialogueHandler("WASP_WOMAN");
}

} // End of namespace Quorvaine
