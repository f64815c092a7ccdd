/*
 * Brings the town script into memory ready for play and turns words and numbers from script text
 * into values. Script::load first empties the tables and restores the default settings, so that
 * the configuration can override them. It then reads, decodes and parses the script, and builds
 * the run-time state from the parsed records last. If the script cannot be read, load returns
 * false with the run-time tables empty. Text the parsers do not recognise gives a fixed fallback
 * value.
 */
#include "quorvaine/script/script.h"

#include "common/debug.h"
#include "common/textconsole.h"

#include "quorvaine/resource_manager.h"

namespace Quorvaine {

const char *const Script::kInventoryOwnerName = "INVENTORY";

Script::Script() {
	resetSettings();
	townScriptPath.clear();
}

Script::~Script() {
}

void Script::resetSettings() {
	fxVolumeLevel = 9;
	musicVolumeLevel = 3;
	gammaLevel = 0;
	quickTipsEnabled = true;
	goreEnabled = true;
	voicePath = "SOUND/VOICE/";
	parentalPassword.clear();
	savePath = "./";
	townName = "QUORVAN.SCR";
	cdRomDrive.clear();
	drive1.clear();
	drive2.clear();
	drive3.clear();
	dialogueTextMode = kDialogueTextShown;
}

bool Script::load(ResourceManager &resources) {
	townScriptPath = "QUORVAN.SCR";
	townScriptData.clear();
	clearTownRecords();
	runtimeFlags.clear();
	runtimeObjects.clear();
	runtimeAnims.clear();
	runtimeRegions.clear();
	runtimeNpcs.clear();
	runtimeMonsters.clear();
	runtimeTimers.clear();
	forgetRuntimeTimerIndex();
	playerHitPoints = 30;
	playerCombatLoadout = kDefaultPlayerCombatLoadout;
	playerControlPaused = false;
	resetSettings();

	// A missing or broken configuration leaves the defaults.
	loadConfig(resources);

	if (!resources.loadFile(townScriptPath, townScriptData)) {
		warning("Quorvaine: unable to load town script '%s'", townScriptPath.c_str());
		return false;
	}
	decode();
	parseTownRecords(resources);
	resetRuntimeState();
	debug(1, "Quorvaine: loaded startup script '%s' (%u bytes)", townScriptPath.c_str(), townScriptData.size());
	return true;
}

int parseAsciiIntOrZero(const Common::String &text) {
	uint32 i = 0;
	const uint32 n = text.size();
	while (i < n && Common::isSpace(text[i]))
		i++;
	bool negative = false;
	if (i < n && (text[i] == '+' || text[i] == '-')) {
		negative = text[i] == '-';
		i++;
	}
	const uint32 start = i;
	while (i < n && Common::isDigit(text[i]))
		i++;
	if (i == start)
		return 0;
	// Saturate while converting so that any length of digits is safe.
	uint64 value = 0;
	for (uint32 k = start; k < i; k++) {
		value = value * 10 + (uint64)(text[k] - '0');
		// Pinning the value at 2147483649 keeps the next step at no more than 21474836499, far
		// inside 64 bits, while still marking it as too large. "9999999999" thus ends as
		// INT32_MAX.
		if (value > 2147483648ULL)
			value = 2147483649ULL;
	}
	if (negative)
		return value >= 2147483648ULL ? (int)INT32_MIN : -(int)value;
	return value >= 2147483648ULL ? (int)INT32_MAX : (int)value;
}

int Script::parseDeathDamageType(const Common::String &word) {
	if (word.equalsIgnoreCase("BLUDGE"))
		return 1;
	if (word.equalsIgnoreCase("SLASH"))
		return 2;
	if (word.equalsIgnoreCase("PROJ"))
		return 4;
	return 0;
}

int Script::parseFacingName(const Common::String &word) {
	if (word.equalsIgnoreCase("FRONT"))
		return 0;
	if (word.equalsIgnoreCase("LEFT"))
		return 1;
	if (word.equalsIgnoreCase("RIGHT"))
		return 2;
	if (word.equalsIgnoreCase("BACK"))
		return 3;
	// Unknown words give -1 because 0 already means FRONT.
	return -1;
}

} // namespace Quorvaine
