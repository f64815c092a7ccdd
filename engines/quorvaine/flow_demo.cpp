// The demo edition's introduction and ending screens.

#include "quorvaine/flow.h"

namespace Quorvaine {

Common::Error Flow::runDemoIntroduction() {
	return Common::Error(Common::kNoError);
}

Common::Error Flow::runDemoEnding() {
	return Common::Error(Common::kNoError);
}

} // End of namespace Quorvaine
