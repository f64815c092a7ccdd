// The town map: a modal screen that picks the entrance a map exit leads to.

#include "quorvaine/flow.h"

namespace Quorvaine {

Common::Error Flow::runTownMapSelector(const Common::String &mapEntrance, Common::String &destination) {
	destination = mapEntrance;
	return Common::Error(Common::kNoError);
}

} // End of namespace Quorvaine
