#include "quorvaine/characters/character_factories.h"
#include "quorvaine/characters/pending_handler.h"

namespace Quorvaine {

NpcDialogueHandler *createMomDialogueHandler() {
	return new PendingNpcDialogueHandler("MOM");
}

} // End of namespace Quorvaine
