#include "quorvaine/characters/character_factories.h"
#include "quorvaine/characters/pending_handler.h"

namespace Quorvaine {

NpcDialogueHandler *createMaintManDialogueHandler() {
	return new PendingNpcDialogueHandler("MAINT_MAN");
}

} // End of namespace Quorvaine
