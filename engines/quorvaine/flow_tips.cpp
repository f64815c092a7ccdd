// Quick tips and the menu items.

#include "quorvaine/flow.h"

#include "quorvaine/quorvaine.h"

namespace Quorvaine {

bool Flow::load() {
	loadMenuTextConfig(_engine, _menuTextConfig);
	return true;
}

Common::Error Flow::runQuickTips() {
	return Common::Error(Common::kNoError);
}

Common::Error Flow::runQuickTipsOverlay(const SceneState &sceneState) {
	(void)sceneState;
	return Common::Error(Common::kNoError);
}

} // End of namespace Quorvaine
