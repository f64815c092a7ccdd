/*
 * Fills a MenuTextConfig in two layers: built-in texts first, then whatever MENU.INI supplies.
 * loadMenuTextConfig lays down the defaults and fetches the file, and parseMenuTextConfig applies
 * it key by key through MenuValues, which reads the same bytes both as raw lines and as INI. An
 * absent or empty value leaves the text beneath it in place, so the defaults have to be set before
 * parsing.
 */
#include "quorvaine/menu_config.h"

#include "common/debug.h"
#include "common/ini-file.h"
#include "common/memstream.h"

#include "quorvaine/quorvaine.h"
#include "quorvaine/resource_manager.h"

namespace Quorvaine {

namespace {

const char *const kMenuFileName = "MENU.INI";
const char *const kMenuSection = "menu";

const char *const kOptionLabels[kMenuOptionCount] = {
	"SOUND FX", "MUSIC", "GAMMA", "TEXT", "GORE", "QUICK TIPS", "PASSWORD"
};
const char *const kFullGameOptionLabels[kMenuOptionCount] = {
	" SOUND FX              ", " MUSIC               ", " GAMMA               ", "TEXT", "GORE", "QUICK TIPS", "PASSWORD"
};
const char *const kDayNames[kMenuDayCount] = { "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday" };
// Paired by index with kDayNames: "wednesday" at index 2 replaces dayNames[2], so both tables must
// keep one order.
const char *const kDayKeys[kMenuDayCount] = { "monday", "tuesday", "wednesday", "thursday", "friday", "saturday" };

void setLabels(Common::Array<Common::String> &labels, const char *const *texts, uint count) {
	labels.clear();
	for (uint i = 0; i < count; i++)
		labels.push_back(texts[i]);
}

// The file as plain lines (the raw rule reads values from them, spaces included) and as INI.
class MenuValues {
public:
	MenuValues(const Common::Array<byte> &file, const Common::INIFile &ini) : _ini(ini), _lines(file) {}

	bool raw(const char *key, Common::String &value) const { return _lines.raw(key, value); }

	bool ini(const char *key, Common::String &value) const {
		return _ini.getKey(key, kMenuSection, value) && !value.empty();
	}

	// Takes the INI value and turns each underscore into a space: "Pick_up_the" becomes "Pick up
	// the". An empty value fails in ini() and so never replaces a default.
	bool label(const char *key, Common::String &value) const {
		if (!ini(key, value))
			return false;
		value.replace('_', ' ');
		return true;
	}

private:
	// Held by reference, so the INIFile must outlive this object.
	const Common::INIFile &_ini;
	const MenuIniLines _lines;
};

// kRuleRaw keeps the text after '=' with its spaces, kRuleIni takes the INI reader's value, and
// kRuleLabel also swaps underscores for spaces.
enum ValueRule { kRuleRaw, kRuleIni, kRuleLabel };

struct MenuKey {
	const char *key;
	// A pointer to member lets one loop fill any string field of the config; a new text needs a
	// field and a table row.
	Common::String MenuTextConfig::*member;
	ValueRule rule;
};

const MenuKey kMenuKeys[] = {
	{ "yes", &MenuTextConfig::yesLabel, kRuleIni },
	{ "no", &MenuTextConfig::noLabel, kRuleIni },
	{ "click", &MenuTextConfig::clickLabel, kRuleIni },
	{ "on", &MenuTextConfig::onLabel, kRuleLabel },
	{ "off", &MenuTextConfig::offLabel, kRuleLabel },
	{ "enter_password", &MenuTextConfig::enterPasswordLabel, kRuleLabel },
	{ "newgame", &MenuTextConfig::newGameLabel, kRuleRaw },
	{ "quitgame", &MenuTextConfig::quitGameLabel, kRuleRaw },
	{ "talk_to", &MenuTextConfig::talkToLabel, kRuleLabel },
	{ "examine", &MenuTextConfig::examineLabel, kRuleLabel },
	{ "examine_the", &MenuTextConfig::examineTheLabel, kRuleLabel },
	{ "operate", &MenuTextConfig::operateTheLabel, kRuleLabel },
	{ "pick_up", &MenuTextConfig::pickUpTheLabel, kRuleLabel },
	{ "use", &MenuTextConfig::useLabel, kRuleLabel },
	{ "use_on", &MenuTextConfig::useOnLabel, kRuleLabel },
	{ "other", &MenuTextConfig::otherLabel, kRuleLabel },
	{ "responses", &MenuTextConfig::responsesLabel, kRuleLabel },
	{ "keyword", &MenuTextConfig::keywordLabel, kRuleLabel }
};

const MenuKey kMenuTailKeys[] = {
	// The exit key alone is spelled with a capital letter in the game's files.
	{ "Exit", &MenuTextConfig::exitLabel, kRuleLabel },
	{ "next", &MenuTextConfig::nextLabel, kRuleLabel },
	{ "show_tips_on", &MenuTextConfig::showTipsOnLabel, kRuleLabel },
	{ "show_tips_off", &MenuTextConfig::showTipsOffLabel, kRuleLabel },
	{ "quick_tips_header", &MenuTextConfig::quickTipsHeader, kRuleLabel }
};

void applyKey(const MenuValues &values, const MenuKey &key, MenuTextConfig &config) {
	Common::String value;
	bool found = false;
	switch (key.rule) {
	case kRuleRaw:
		found = values.raw(key.key, value);
		break;
	case kRuleIni:
		found = values.ini(key.key, value);
		break;
	case kRuleLabel:
		found = values.label(key.key, value);
		break;
	}
	if (found)
		config.*key.member = value;
}

} // End of anonymous namespace

// The first line with the key decides: if its value is empty the search ends with false, even when
// a later line has text. Sections are ignored and the name is not trimmed, so "newgame =X" does
// not match "newgame".
bool MenuIniLines::raw(const char *key, Common::String &value) const {
	for (uint32 i = 0; i < _lines.size(); i++) {
		const Common::String line = _lines[i];
		const char *eq = strchr(line.c_str(), '=');
		if (!eq)
			continue;
		const Common::String name(line.c_str(), (uint32)(eq - line.c_str()));
		if (!name.equalsIgnoreCase(key))
			continue;
		value = Common::String(eq + 1);
		return !value.empty();
	}
	return false;
}

bool parseMenuTextConfig(const Common::Array<byte> &file, MenuTextConfig &config) {
	Common::INIFile ini;
	// Keys ahead of any section header are filed under the section ini() looks in, so a MENU.INI
	// without headers still yields its values.
	ini.setDefaultSectionName(kMenuSection);
	ini.requireKeyValueDelimiter();
	ini.suppressValuelessLineWarning();
	Common::MemoryReadStream stream(file.data(), file.size());
	if (!ini.loadFromStream(stream))
		return false;

	const MenuValues values(file, ini);
	// Grows the array but never shrinks it, so the loop below can index a config that did not come
	// through loadMenuTextConfig, and existing labels survive.
	if (config.optionLabels.size() < kMenuOptionCount)
		config.optionLabels.resize(kMenuOptionCount);
	for (uint i = 0; i < kMenuOptionCount; i++) {
		const Common::String key = Common::String::format("options_menu_%u", i + 1);
		Common::String value;
		// The raw line goes first to keep padding spaces; the INI value is the fallback where the
		// raw name test fails, as in "options_menu_1 = SOUND". Index 0 reads options_menu_1.
		if (values.raw(key.c_str(), value) || values.ini(key.c_str(), value))
			config.optionLabels[i] = value;
	}
	for (uint i = 0; i < (uint)ARRAYSIZE(kMenuKeys); i++)
		applyKey(values, kMenuKeys[i], config);
	if (config.dayNames.size() < kMenuDayCount)
		config.dayNames.resize(kMenuDayCount);
	for (uint i = 0; i < kMenuDayCount; i++) {
		Common::String value;
		if (values.label(kDayKeys[i], value))
			config.dayNames[i] = value;
	}
	for (uint i = 0; i < (uint)ARRAYSIZE(kMenuTailKeys); i++)
		applyKey(values, kMenuTailKeys[i], config);
	return true;
}

bool loadMenuTextConfig(QuorvaineEngine &engine, MenuTextConfig &config) {
	return loadMenuTextConfig(engine.getResources(), engine.isDemo(), config);
}

bool loadMenuTextConfig(const ResourceManager *resources, bool demo, MenuTextConfig &config) {
	config = MenuTextConfig();
	if (demo) {
		config.clickLabel = "Click";
		config.newGameLabel = "START A NEW GAME?";
		config.quitGameLabel = " QUIT QUORVAINE?";
	}
	setLabels(config.optionLabels, kOptionLabels, kMenuOptionCount);
	setLabels(config.dayNames, kDayNames, kMenuDayCount);

	if (!resources)
		return false;

	Common::Array<byte> file;
	if (!resources->loadFile(kMenuFileName, file)) {
		// Without a file the full game shows "Yes" and "START A NEW GAME?", whereas a file that
		// merely lacks those keys leaves the struct's "YES" and "NEW GAME". The demo got its three
		// texts above and keeps "YES".
		if (!demo) {
			config.yesLabel = "Yes";
			config.noLabel = "No";
			config.clickLabel = "Click";
			config.newGameLabel = "START A NEW GAME?";
			config.quitGameLabel = " QUIT QUORVAINE?";
			setLabels(config.optionLabels, kFullGameOptionLabels, kMenuOptionCount);
		}
		debugC(2, kDebugStartup, "Quorvaine: using built-in menu text because '%s' is unavailable", kMenuFileName);
		return true;
	}
	return parseMenuTextConfig(file, config);
}

Common::String buildUseItemPrompt(const MenuTextConfig &config, const Common::String &item, const Common::String &target) {
	if (item.empty())
		return Common::String();
	// With no target yet, the text ends right after useOnLabel without a trailing space: "Use Lamp
	// on".
	if (target.empty())
		return Common::String::format("%s %s %s", config.useLabel.c_str(), item.c_str(), config.useOnLabel.c_str());
	return Common::String::format("%s %s %s %s", config.useLabel.c_str(), item.c_str(), config.useOnLabel.c_str(),
	                              target.c_str());
}

} // End of namespace Quorvaine
