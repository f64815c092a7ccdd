#include "quorvaine/characters/character_factories.h"
#include "quorvaine/characters/pending_handler.h"

namespace Quorvaine {

NpcDialogueHandler *createLibrarianDialogueHandler() {
	return new PendingNpcDialogueHandler("LIBRARIAN");
}

} // End of namespace Quorvaine
