#include "quorvaine/characters/character_factories.h"
#include "quorvaine/characters/pending_handler.h"

namespace Quorvaine {

NpcDialogueHandler *createAuthorityDialogueHandler() {
	return new PendingNpcDialogueHandler("AUTHORITY");
}

} // End of namespace Quorvaine
