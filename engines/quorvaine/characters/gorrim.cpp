#include "quorvaine/characters/character_factories.h"
#include "quorvaine/characters/pending_handler.h"

namespace Quorvaine {

NpcDialogueHandler *createGorrimDialogueHandler() {
	return new PendingNpcDialogueHandler("GORRIM");
}

} // End of namespace Quorvaine
