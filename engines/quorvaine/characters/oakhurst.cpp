#include "quorvaine/characters/character_factories.h"
#include "quorvaine/characters/pending_handler.h"

namespace Quorvaine {

NpcDialogueHandler *createOakhurstDialogueHandler() {
	return new PendingNpcDialogueHandler("OAKHURST");
}

} // End of namespace Quorvaine
