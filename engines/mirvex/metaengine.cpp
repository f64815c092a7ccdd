/*
 * Connects the engine to the launcher: it reports features, builds the game's keymap and creates
 * the engine object. The keymap is table-driven: initKeymaps turns each row of kMirvexKeyActions
 * into one action, whose code reaches the running engine as a custom engine action event. A new
 * key therefore needs a row here and a matching kMirvexKeyActionCount.
 */
#include "mirvex/metaengine.h"

#include "common/action.h"
#include "common/keymap.h"
#include "common/translation.h"

#include "mirvex/mirvex.h"

namespace Mirvex {

const MirvexKeyActionInfo kMirvexKeyActions[kMirvexKeyActionCount] = {
	{ "ESCAPE", "Menu / Skip intro", kActionEscape, "ESCAPE" },
	{ "FIRE", "Fire weapon", kActionFire, "SPACE" },
	{ "MAPIN", "Zoom automap in", kActionMapIn, "=" },
	{ "MAPOUT", "Zoom automap out", kActionMapOut, "-" },
	{ "DASH", "Show or hide the dashboard", kActionDash, "d" },
	{ "ROTL", "Rotate left", kActionRotateLeft, "q" }
};

const char *MirvexMetaEngine::getName() const {
	return "mirvex";
}

const Common::DebugChannelDef *MirvexMetaEngine::getDebugChannels() const {
	return mirvexDebugChannels();
}

bool MirvexMetaEngine::hasFeature(MetaEngineFeature feature) const {
	return checkExtendedSaves(feature) || feature == kSupportsLoadingDuringStartup;
}

Common::KeymapArray MirvexMetaEngine::initKeymaps(const char *target) const {
	(void)target;
	Common::Keymap *keys = new Common::Keymap(Common::Keymap::kKeymapTypeGame, "mirvex-keys", _("Game keymappings"));
	for (const MirvexKeyActionInfo &info : kMirvexKeyActions) {
		// The table holds plain labels; they are translated here, when the keymap is built, so
		// they follow the language then in use.
		Common::Action *action = new Common::Action(info.id, _(info.label));
		action->setCustomEngineActionEvent(info.code);
		action->addDefaultInputMapping(info.input);
		keys->addAction(action);
	}
	Common::KeymapArray maps;
	maps.push_back(keys);
	return maps;
}

Common::Error MirvexMetaEngine::createInstance(OSystem *system, Engine **engine, const MirvexGameDescription *description) const {
	*engine = new MirvexEngine(system, description);
	return Common::kNoError;
}

} // End of namespace Mirvex
