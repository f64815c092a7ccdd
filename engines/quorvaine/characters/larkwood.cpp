#include "quorvaine/characters/character_factories.h"
#include "quorvaine/characters/pending_handler.h"

namespace Quorvaine {

NpcDialogueHandler *createLarkwoodDialogueHandler() {
	return new PendingNpcDialogueHandler("LARKWOOD");
}

} // End of namespace Quorvaine
