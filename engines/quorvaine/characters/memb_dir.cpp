#include "quorvaine/characters/character_factories.h"
#include "quorvaine/characters/pending_handler.h"

namespace Quorvaine {

NpcDialogueHandler *createMembDirDialogueHandler() {
	return new PendingNpcDialogueHandler("MEMB_DIR");
}

} // End of namespace Quorvaine
