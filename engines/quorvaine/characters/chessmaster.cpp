#include "quorvaine/characters/character_factories.h"
#include "quorvaine/characters/pending_handler.h"

namespace Quorvaine {

NpcDialogueHandler *createChessmasterDialogueHandler() {
	return new PendingNpcDialogueHandler("CHESSMASTER");
}

} // End of namespace Quorvaine
