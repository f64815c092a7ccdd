#include "quorvaine/characters/character_factories.h"
#include "quorvaine/characters/pending_handler.h"

namespace Quorvaine {

NpcDialogueHandler *createDarkWomanDialogueHandler() {
	return new PendingNpcDialogueHandler("DARK_WOMAN");
}

} // End of namespace Quorvaine
