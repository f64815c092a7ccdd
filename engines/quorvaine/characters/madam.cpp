#include "quorvaine/characters/character_factories.h"
#include "quorvaine/characters/pending_handler.h"

namespace Quorvaine {

NpcDialogueHandler *createMadamDialogueHandler() {
	return new PendingNpcDialogueHandler("MADAM");
}

} // End of namespace Quorvaine
