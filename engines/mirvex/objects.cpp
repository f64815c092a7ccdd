// The objects of the station that the player touches to see them close up: each stands against a
// wall of its cell, and stepping into that wall opens its panel.

#include "mirvex/mirvex.h"

namespace Mirvex {

const char *const kObjectPanelNames[] = { "desk", "vanity", "reactor", "security", "slides", "teleshow", "controls", "suit" };
const int kObjectPanelCount = ARRAYSIZE(kObjectPanelNames);

bool MirvexEngine::openObjectPanel(const WallFeature &f) {
	if (f.type != kFeaturePanelObject || f.destLevel >= kObjectPanelCount)
		return false;
	const Common::String name = kObjectPanelNames[f.destLevel];
	const bool suit = name == "suit";
	if (suit && !currentReactorPowered())
		return false;
	action0 = f.destX;
	action1 = f.destY;
	slideNumber = 1;
	if (!loadAnimation(name))
		return false;
	if (suit) {
		setObjectState(1, 2 * armor + 1);
		setObjectState(3, armor + 1);
		setObjectState(2, 2 * weapons + 1);
		setObjectState(4, weapons + 1);
	}
	playAnimation();
	return true;
}

} // End of namespace Mirvex
