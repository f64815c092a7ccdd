#include "quorvaine/characters/character_factories.h"
#include "quorvaine/characters/pending_handler.h"

namespace Quorvaine {

NpcDialogueHandler *createGrodinDialogueHandler() {
	return new PendingNpcDialogueHandler("GRODIN");
}

} // End of namespace Quorvaine
