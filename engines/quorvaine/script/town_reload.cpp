// Reloading the town records after a disc change, without losing the game in progress.

#include "quorvaine/save_game.h"
#include "quorvaine/script/script.h"

namespace Quorvaine {

bool Script::reloadTownWorld(ResourceManager &resources) {
	return Quorvaine::reloadTownWorld(*this, resources);
}

} // End of namespace Quorvaine
