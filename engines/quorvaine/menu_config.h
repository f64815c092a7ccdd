#ifndef QUORVAINE_MENU_CONFIG_H
#define QUORVAINE_MENU_CONFIG_H

#include "common/array.h"
#include "common/str.h"

#include "quorvaine/media/text.h"

namespace Quorvaine {

class QuorvaineEngine;
class ResourceManager;

// The labels and prompts of the menus, verbs, inventory prompt, dialogue keyword entry and
// quick-tips panel, with their built-in defaults; "MENU.INI" overrides them.
struct MenuTextConfig {
	Common::Array<Common::String> optionLabels;
	Common::String yesLabel = "YES";
	Common::String noLabel = "NO";
	Common::String clickLabel = "CLICK";
	Common::String onLabel = "On";
	Common::String offLabel = "Off";
	Common::String enterPasswordLabel = "ENTER PASSWORD";
	Common::String newGameLabel = "NEW GAME";
	Common::String quitGameLabel = "QUIT GAME";
	Common::String talkToLabel = "Talk to";
	Common::String examineLabel = "Examine";
	Common::String examineTheLabel = "Examine the";
	Common::String operateTheLabel = "Operate the";
	Common::String pickUpTheLabel = "Pick up the";
	Common::String useLabel = "Use";
	Common::String useOnLabel = "on";
	Common::String otherLabel = "Other";
	Common::String responsesLabel = "Responses";
	Common::String keywordLabel;
	Common::Array<Common::String> dayNames;
	Common::String exitLabel = "Exit";
	Common::String nextLabel = "Next";
	Common::String showTipsOnLabel = "Show Tips ON";
	Common::String showTipsOffLabel = "Show Tips OFF";
	Common::String quickTipsHeader;

	bool hasDialogueKeywordLabel() const { return !keywordLabel.empty(); }
	bool hasQuickTipsHeader() const { return !quickTipsHeader.empty(); }
};

const uint kMenuOptionCount = 7;
const uint kMenuDayCount = 6;

// Fills the configuration from "MENU.INI" through the engine's resources. A missing file is
// normal (built-in texts, true); no resource manager or an unreadable file gives false with
// the defaults kept.
bool loadMenuTextConfig(QuorvaineEngine &engine, MenuTextConfig &config);
// The same over given resources (null: none) for the demo or the full game.
bool loadMenuTextConfig(const ResourceManager *resources, bool isDemo, MenuTextConfig &config);
// Applies the keys of a "MENU.INI" held in memory over the configuration; false when the INI
// reader refuses the file (the configuration is then left as it was).
bool parseMenuTextConfig(const Common::Array<byte> &file, MenuTextConfig &config);

// MENU.INI's lines as its raw rule reads them. They are held as the file's characters and a start
// for each line, so a file of many short lines takes a few bytes for each of its bytes.
class MenuIniLines {
public:
	explicit MenuIniLines(const Common::Array<byte> &file) { _lines.split(file.data(), file.size()); }
	// The value after the first '=' of the first line whose text before it is the key (any case);
	// false when there is none or it is empty.
	bool raw(const char *key, Common::String &value) const;
	// The bytes the lines take (for the tests).
	uint64 bytes() const { return _lines.bytes(); }

private:
	ResponseLines _lines;
};

// "Use <item> on" or "Use <item> on <target>"; empty without an item.
Common::String buildUseItemPrompt(const MenuTextConfig &config, const Common::String &item, const Common::String &target);

} // End of namespace Quorvaine

#endif
