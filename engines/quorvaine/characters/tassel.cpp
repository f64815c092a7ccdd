#include "quorvaine/characters/character_factories.h"
#include "quorvaine/characters/pending_handler.h"

namespace Quorvaine {

NpcDialogueHandler *createTasselDialogueHandler() {
	return new PendingNpcDialogueHandler("TASSEL");
}

} // End of namespace Quorvaine
