// CONFIG.INI: the player's settings.

#include "quorvaine/script/script.h"

#include "common/config-manager.h"
#include "common/file.h"
#include "common/fs.h"
#include "common/ini-file.h"
#include "common/memstream.h"
#include "common/ptr.h"
#include "common/textconsole.h"

#include "quorvaine/resource_manager.h"
#include "quorvaine/script/password_hash.h"

namespace Quorvaine {

namespace {

// Loads and saves the player's settings and holds the setters that keep them in range. loadConfig
// takes the text from the game folder or else from the resource manager, and applyConfigText lays
// the keys it finds over the current values. saveConfig writes the same keys back as one complete
// file. The parental password is held only in the form PasswordHash produces, or empty for none. A
// new setting needs a line in both applyConfigText and saveConfig, or it is lost at the next save.
const char kConfigFileName[] = "CONFIG.INI";
const char kConfigSection[] = "quorvaine";

// Volume and gamma levels run from 0 to 9: 12 becomes 9 and -3 becomes 0.
int clampLevel(int level) {
	return CLIP(level, 0, 9);
}

Common::String withBackslashes(const Common::String &path) {
	Common::String out(path);
	out.replace('/', '\\');
	return out;
}

// CONFIG.INI in the game folder, the file saveConfig writes: the one there, its name in any case,
// or a new one of that name.
Common::FSNode gameFolderConfigNode() {
	// Without a game path the result is an invalid node, which both callers check before using it.
	const Common::Path folder = ConfMan.getPath("path");
	if (folder.empty())
		return Common::FSNode();
	// Keeping the spelling of an existing file means that saving replaces, say, config.ini instead
	// of adding a second file beside it on a case-sensitive file system.
	const Common::FSNode found = Common::FSNode(folder).findChildIgnoringCase(kConfigFileName);
	if (found.exists() && found.getName().equalsIgnoreCase(kConfigFileName))
		return found;
	return Common::FSNode(folder).getChild(kConfigFileName);
}

bool readWholeStream(Common::SeekableReadStream &stream, Common::Array<byte> &bytes) {
	const int64 size = stream.size();
	// Files over 1 MiB are refused before any memory is sized for them. An empty file succeeds
	// with an empty array.
	if (size < 0 || size > 0x100000)
		return false;
	bytes.resize((uint32)size);
	return size == 0 || stream.read(bytes.data(), (uint32)size) == (uint32)size;
}

} // namespace

void Script::setFxVolumeLevel(int level) {
	fxVolumeLevel = clampLevel(level);
}

void Script::setMusicVolumeLevel(int level) {
	musicVolumeLevel = clampLevel(level);
}

void Script::setGammaLevel(int level) {
	gammaLevel = clampLevel(level);
}

// An empty password removes the protection; it is stored as empty rather than hashed, since
// matchesParentalPassword tests for that.
void Script::setParentalPassword(const Common::String &password) {
	if (password.empty())
		parentalPassword.clear();
	else
		parentalPassword = PasswordHash::protect(password);
}

bool Script::matchesParentalPassword(const Common::String &typed) const {
	// With no password set, whatever was typed is accepted.
	if (parentalPassword.empty())
		return true;
	return PasswordHash::verify(typed, parentalPassword);
}

// Returns false when no file could be read or parsed. The settings then keep the values they had,
// because applyConfigText stores nothing until parsing has succeeded.
bool Script::loadConfig(ResourceManager &resources) {
	// The game folder's copy comes first: that is where saveConfig writes, so settings the
	// player saved are the ones read at the next start even when a disc folder carries its
	// own CONFIG.INI.
	Common::Array<byte> bytes;
	bool loaded = false;
	const Common::FSNode node = gameFolderConfigNode();
	if (node.isValid() && node.exists() && !node.isDirectory()) {
		Common::ScopedPtr<Common::SeekableReadStream> stream(node.createReadStream());
		if (stream)
			loaded = readWholeStream(*stream, bytes);
	}
	// Asked only when the game folder gave no readable file; a copy there that reads but does not
	// parse still ends in the warning below.
	if (!loaded)
		loaded = resources.loadFile(kConfigFileName, bytes);
	if (!loaded) {
		warning("Quorvaine: unable to load startup config '%s', using defaults", kConfigFileName);
		return false;
	}

	bool parsed = false;
	applyConfigText(resources, bytes, parsed);
	if (!parsed) {
		warning("Quorvaine: unable to parse startup config '%s', using defaults", kConfigFileName);
		return false;
	}
	return true;
}

void Script::applyConfigText(ResourceManager &resources, const Common::Array<byte> &bytes, bool &parsed) {
	Common::INIFile ini;
	// Keys that stand before any section header are filed under this name. saveConfig writes no
	// header, so its files can be read back only because of this.
	ini.setDefaultSectionName(kConfigSection);
	ini.requireKeyValueDelimiter();
	ini.suppressValuelessLineWarning();
	Common::MemoryReadStream stream(bytes.data(), bytes.size());
	parsed = ini.loadFromStream(stream);
	if (!parsed)
		return;

	Common::String value;
	const Common::String section(kConfigSection);
	if (ini.getKey("TOWN", section, value)) {
		// The name is kept as written because saveConfig writes it out again; only the path used
		// for loading is normalised.
		townName = value;
		townScriptPath = resources.normalizeResourcePath(value);
	}
	if (ini.getKey("SAVE", section, value))
		savePath = value;
	if (ini.getKey("CD_ROM", section, value))
		cdRomDrive = value;
	if (ini.getKey("DRIVE_1", section, value))
		drive1 = value;
	if (ini.getKey("DRIVE_2", section, value))
		drive2 = value;
	if (ini.getKey("DRIVE_3", section, value))
		drive3 = value;
	// Only ON enables the tips, whereas GORE below stays on unless the value is NO or OFF.
	if (ini.getKey("QUICK_TIPS", section, value))
		quickTipsEnabled = value.equalsIgnoreCase("ON");
	if (ini.getKey("VOICE", section, value))
		voicePath = resources.normalizeResourcePath(value);
	if (ini.getKey("FX_VOLUME", section, value))
		fxVolumeLevel = clampLevel(parseAsciiIntOrZero(value));
	if (ini.getKey("MUSIC_VOLUME", section, value))
		musicVolumeLevel = clampLevel(parseAsciiIntOrZero(value));
	if (ini.getKey("GAMMA", section, value))
		gammaLevel = clampLevel(parseAsciiIntOrZero(value));
	if (ini.getKey("TEXT", section, value)) {
		if (value.equalsIgnoreCase("NO"))
			dialogueTextMode = kDialogueTextNone;
		else if (value.equalsIgnoreCase("CLICK"))
			dialogueTextMode = kDialogueTextClick;
		else
			dialogueTextMode = kDialogueTextShown;
	}
	if (ini.getKey("GORE", section, value))
		goreEnabled = !(value.equalsIgnoreCase("NO") || value.equalsIgnoreCase("OFF"));
	// A value already in stored form is kept as it is. Protecting it a second time would hash the
	// hash, and the player's password would no longer match after a save and reload.
	if (ini.getKey("PASSWORD", section, value)) {
		// A plain password from an older file is protected at once; it is never logged.
		if (value.empty() || PasswordHash::isStoredForm(value))
			parentalPassword = value;
		else
			parentalPassword = PasswordHash::protect(value);
	}
}

bool Script::saveConfig(Common::String *path) const {
	const Common::FSNode node = gameFolderConfigNode();
	const Common::String file = node.isValid() ? node.getPath().toString('/') : Common::String(kConfigFileName);
	// Filled in before anything can fail, so the caller can name the file in an error message too.
	if (path)
		*path = file;
	if (!node.isValid() || node.isDirectory()) {
		warning("Quorvaine: unable to save startup config '%s'", file.c_str());
		return false;
	}

	// The text is the entire new file: keys not written below, and comments a player added, do not
	// survive a save.
	Common::String text;
	auto line = [&text](const char *key, const Common::String &value) {
		text += Common::String::format("%s=%s\n", key, value.c_str());
	};
	line("FX_VOLUME", Common::String::format("%d", fxVolumeLevel));
	line("MUSIC_VOLUME", Common::String::format("%d", musicVolumeLevel));
	line("TEXT", dialogueTextMode == kDialogueTextNone ? "NO" : (dialogueTextMode == kDialogueTextClick ? "CLICK" : "YES"));
	line("GORE", goreEnabled ? "YES" : "NO");
	line("QUICK_TIPS", quickTipsEnabled ? "ON" : "OFF");
	// The optional entries are left out when empty, so that an unset value does not come back as
	// an empty key.
	if (!savePath.empty())
		line("SAVE", withBackslashes(savePath));
	line("VOICE", withBackslashes(voicePath));
	line("GAMMA", Common::String::format("%d", gammaLevel));
	line("TOWN", withBackslashes(townName));
	if (!parentalPassword.empty())
		line("PASSWORD", parentalPassword); // the protected form only
	if (!cdRomDrive.empty())
		line("CD_ROM", cdRomDrive);
	if (!drive1.empty())
		line("DRIVE_1", drive1);
	if (!drive2.empty())
		line("DRIVE_2", drive2);
	if (!drive3.empty())
		line("DRIVE_3", drive3);

	// Replaced whole: a write that fails (a full disk) leaves the player's settings as they were.
	if (Common::replaceNativeFile(file.c_str(), (const byte *)text.c_str(), text.size()) != Common::kFileReplaced) {
		warning("Quorvaine: unable to save startup config '%s'", file.c_str());
		return false;
	}
	return true;
}

} // namespace Quorvaine
