// The title's directories, its language directories, the configuration keys and the opening
// of the data files of a scene.

#include "common/config-manager.h"
#include "common/file.h"
#include "common/fs.h"

#include "nibra/nibra.h"
#include "gui/dialogs.h"

namespace Nibra {

namespace {

// gameConfigInit compares gameId exactly with the engine's id, so a row must spell it as the
// detection table does. An id without a row leaves both paths empty.
struct TitleDirectories {
	const char *gameId;
	const char *gameDir;
	const char *introDir; // null: the title has no intro
};

const TitleDirectories kTitleDirectories[] = {
	{ "nibraland", "NIBRA1", "INTRO" },
	{ "pomberly", "POMBRLY", "INTRO" },
	{ "vix", "VIX", "TINTRO" },
	{ "trundle", "TRUNDLE", "TINTRO" },
	{ "quillet", "QUILLET", "QINTRO" },
	{ "lantic", "LANTIC", "INTRO" },
	{ "sombrin", "SOMBRIN", "INTRO" },
	{ "wickery", "WICKERY", "INTRO" },
	{ "gulvern", "GULVERN", nullptr }
};

struct LanguageName {
	const char *name;
	uint16 index;
};

// Both spellings with index 13 resolve to the same slot. An index must be nonzero, because 0 means
// an unknown name, and below kLanguageCount, because findLanguageDirectories uses it unchecked as
// a subscript of _languageDirs.
const LanguageName kLanguageNames[] = {
	{ "HEBREW", 1 }, { "ENGLISH", 2 }, { "GERMAN", 3 }, { "FRENCH", 4 }, { "SPANISH", 5 },
	{ "DUTCH", 6 }, { "PORTUGES", 7 }, { "ENGUK", 8 }, { "ITALIAN", 9 }, { "DANISH", 10 },
	{ "NORWEGIA", 11 }, { "SWEDISH", 12 }, { "FINISH", 13 }, { "FINNISH", 13 }, { "JAPANESE", 14 },
	{ "TURKISH", 15 }
};

const char kLanguageSetupDir[] = "SETLANG";

} // End of anonymous namespace

uint16 NibraEngine::languageIndexOfName(const Common::String &name) {
	for (const LanguageName &l : kLanguageNames)
		if (name.equalsIgnoreCase(l.name))
			return l.index;
	return 0;
}

void NibraEngine::gameConfigInit() {
	_gamePath.clear();
	_introPath.clear();
	const Common::String id = getGameId();
	for (const TitleDirectories &t : kTitleDirectories) {
		if (id == t.gameId) {
			_gamePath = Common::Path(t.gameDir);
			if (t.introDir)
				_introPath = Common::Path(t.introDir);
		}
	}
	// Has to follow the loop above: the search takes the directory name from _gamePath and finds
	// no language while that is empty.
	findLanguageDirectories();
	ConfMan.registerDefault("nibra_language", 2);
	ConfMan.registerDefault("nibra_language_chosen", false);
	ConfMan.registerDefault("force_language_setup", false);
	ConfMan.registerDefault("skip_intro", false);
	ConfMan.registerDefault("nibra_screen_update_interleaved", false);
	ConfMan.registerDefault("nibra_input_device", 0);
	ConfMan.registerDefault("shown_peripheral_warning", false);
}

void NibraEngine::findLanguageDirectories() {
	_multiLanguage = 0;
	_gameFolderIsGameDir = false;
	for (Common::Path &p : _languageDirs)
		p.clear();
	uint count = 0;

	const Common::String gameDirName = _gamePath.toString();
	const Common::FSNode folder(Common::Path(ConfMan.get("path")));
	Common::FSNode gameDir;
	if (!gameDirName.empty() && ConfMan.hasKey("path")) {
		// The configured path may be the title's directory or the folder that holds it. For
		// sombrin, a folder named SOMBRIN is used directly and the flag set for pathFOpen;
		// otherwise a child of that name is searched for, ignoring case.
		if (folder.getName().equalsIgnoreCase(gameDirName)) {
			gameDir = folder;
			_gameFolderIsGameDir = true;
		} else {
			Common::FSList children;
			if (folder.getChildren(children, Common::FSNode::kListDirectoriesOnly, true)) {
				for (const Common::FSNode &c : children) {
					if (c.getName().equalsIgnoreCase(gameDirName)) {
						gameDir = c;
						break;
					}
				}
			}
		}
	}

	Common::FSList languages;
	if (gameDir.isValid() && gameDir.getChildren(languages, Common::FSNode::kListDirectoriesOnly, true)) {
		for (const Common::FSNode &c : languages) {
			const uint16 index = languageIndexOfName(c.getName());
			if (index != 0) {
				// Keeps the name as the disk spells it, so a folder "German" fills slot 3 as
				// "German" and later paths are built with that spelling.
				_languageDirs[index] = Common::Path(c.getName());
				count++;
			}
		}
	}

	// The names are published for the scripts of this run: found again at every start, they are
	// kept out of the player's configuration file.
	for (uint k = 1; k < kLanguageCount; k++) {
		// The placeholder goes into the published key only. The slot itself stays empty, which is
		// how the other methods tell that a language is absent.
		const Common::String name = _languageDirs[k].empty() ? Common::String("?????") : _languageDirs[k].toString();
		ConfMan.set(Common::String::format("language%u", k), name, Common::ConfigManager::kTransientDomain);
	}
	_multiLanguage = count > 1;
}

bool NibraEngine::iniReadGameConfig() {
	_languageIndex = (uint16)ConfMan.getInt("nibra_language");
	// Falls back to the lowest index that has a folder: with 2 stored and only GERMAN present, 3
	// is used. The change stays in memory, and with no folder at all the stored index is kept.
	if (getLanguageDirectory(_languageIndex).empty()) {
		for (uint16 k = 1; k < kLanguageCount; k++) {
			if (!_languageDirs[k].empty()) {
				_languageIndex = k;
				break;
			}
		}
	}
	_interleavedUpdate = ConfMan.getBool("nibra_screen_update_interleaved");
	// The cast to unsigned lets one comparison reject negative settings too: -1 becomes 65535,
	// which is above 4 and gives device 0.
	uint16 device = (uint16)ConfMan.getInt("nibra_input_device");
	if (device > 4)
		device = 0;
	_inputDevice = device;
	_inputDeviceCopy = device;
	_sensitivity = ConfMan.hasKey("SENSITIVITY") ? (uint16)ConfMan.getInt("SENSITIVITY") : 0;
	// Success means only that the title has a known directory; whether a language folder was found
	// does not affect the result.
	return !_gamePath.empty();
}

Common::Error NibraEngine::missingGameData() const {
	if (_gamePath.empty())
		return Common::Error(Common::kNoGameDataFoundError, "no data folder is known for the game " + getGameId());
	return Common::Error(Common::kNoGameDataFoundError,
	                     "the game folder " + ConfMan.get("path") + " holds no folder " + _gamePath.toString() +
	                         " with a language folder (such as ENGLISH) in it");
}

// Points the data directory at a program's folder, where an index is either one of the two special
// programs or a language. On false the previous data directory stays in force.
bool NibraEngine::iniSelectGameDataPath(uint16 index) {
	if (index == kProgramIntro) {
		if (_introPath.empty())
			return false;
		pathSetGameDataDir(_introPath);
		return true;
	}
	if (index == kProgramLanguageSetup) {
		pathSetGameDataDir(_gamePath.join(Common::Path(kLanguageSetupDir)));
		return true;
	}
	const Common::Path language = getLanguageDirectory(index);
	if (language.empty())
		return false;
	// For sombrin with language 2 and subdirectory "DATA" this gives SOMBRIN/ENGLISH/DATA. An
	// empty subdirectory or "." adds nothing, and the other runtime versions ignore it.
	Common::Path dir = _gamePath.join(language);
	if (_engineVersion == 3 && !_dataSubdirectory.empty() && _dataSubdirectory != ".")
		dir = dir.join(Common::Path(_dataSubdirectory));
	pathSetGameDataDir(dir);
	return true;
}

void NibraEngine::iniWriteLanguageSelection(uint16 index) {
	_languageIndex = index;
	ConfMan.setInt("nibra_language", index);
	GUI::writeSettingsOrTellOnce();
}

// Returns a bit mask in which 0x10 marks hexadecimal digits: "7" gives 0x12, "F" 0x14 and "G"
// 0x04. The order of the tests matters: a space must be caught before the general whitespace test,
// or it would get 0x21 instead of 0x81.
uint16 NibraEngine::characterClassOfLast(const Common::String &text) {
	if (text.empty())
		return 0x20;
	const byte c = (byte)text.lastChar();
	if (c == ' ')
		return 0x81;
	if (c >= 128)
		return 0;
	if (Common::isSpace(c))
		return 0x21;
	if (c >= '0' && c <= '9')
		return 0x12;
	if (c >= 'A' && c <= 'Z')
		return c <= 'F' ? 0x14 : 0x04;
	if (c >= 'a' && c <= 'z')
		return c <= 'f' ? 0x18 : 0x08;
	if (c < 32 || c == 127)
		return 0x20;
	return 0x40;
}

uint16 NibraEngine::languageSetDataSubdirectory(const Common::String &text) {
	Common::String trimmed = text;
	trimmed.trim();
	// Only stored here; the data directory changes when iniSelectGameDataPath next builds it. The
	// class returned is that of the trimmed text, so trailing blanks never decide it.
	_dataSubdirectory = trimmed;
	_subdirectoryChanged = 1;
	return characterClassOfLast(_dataSubdirectory);
}

Common::Path NibraEngine::getLanguageDirectory(uint16 index) const {
	if (index < kLanguageCount)
		return _languageDirs[index];
	return Common::Path();
}

// An empty path switches the prefix off, after which pathBuild returns paths unchanged.
void NibraEngine::pathSetGameDataDir(const Common::Path &path) {
	_dataDir = path;
	_dataDirSet = !path.empty();
}

Common::Path NibraEngine::pathBuild(const Common::Path &path, bool useDataDir) const {
	if (useDataDir && _dataDirSet)
		return _dataDir.join(path);
	return path;
}

// Returns a stream the caller must delete, or null when the path is refused or the file does not
// open.
Common::SeekableReadStream *NibraEngine::pathFOpen(const Common::Path &path, bool useDataDir) const {
	// Files are looked up inside the game folder only.
	if (path.empty() || path.isAbsolute() || path.escapesRoot())
		return nullptr;
	Common::Path full = pathBuild(path, useDataDir);
	// The data subdirectory a script names must not lead out of the game folder either.
	if (full.isAbsolute() || full.escapesRoot())
		return nullptr;
	if (_gameFolderIsGameDir) {
		// The folder added to the host is the game directory: its own name is not part of
		// the paths inside it.
		Common::StringArray parts = full.splitComponents();
		// With SOMBRIN itself as the game folder, SOMBRIN/ENGLISH/A.DAT is opened as
		// ENGLISH/A.DAT. A path of one component is left alone, since removing it would leave
		// nothing to open.
		if (parts.size() > 1 && parts[0].equalsIgnoreCase(_gamePath.toString())) {
			parts.remove_at(0);
			full = Common::Path::joinComponents(parts);
		}
	}
	Common::ScopedPtr<Common::File> file(new Common::File());
	if (!file->open(full))
		return nullptr;
	return file.release();
}

bool NibraEngine::pathCanOpen(const Common::Path &path, bool useDataDir) const {
	Common::ScopedPtr<Common::SeekableReadStream> f(pathFOpen(path, useDataDir));
	return (bool)f;
}

// Reads a whole file through the data directory. Each failure empties the output and, if why is
// given, states the reason, so no partial contents reach the caller.
bool NibraEngine::readAssetFile(const Common::Path &path, Common::Array<byte> &out, Common::String *why) const {
	const Common::String name = path.toString();
	auto refuse = [&](const Common::String &reason) {
		out.clear();
		if (why)
			*why = reason;
		return false;
	};
	Common::ScopedPtr<Common::SeekableReadStream> f(pathFOpen(path, true));
	if (!f)
		return refuse(name + " cannot be opened");
	const int64 size = f->size();
	if (size > (int64)kMaxAssetFileBytes)
		return refuse(Common::String::format("%s is %lld bytes, more than any of the game's files holds (%u)",
		                                     name.c_str(), (long long)size, kMaxAssetFileBytes));
	if (size < 0)
		return refuse(name + " cannot be read");
	out.resize((uint32)size);
	// An empty file skips the read and succeeds with an empty array; a short read counts as
	// failure.
	if (size != 0 && f->read(out.data(), (uint32)size) != (uint32)size)
		return refuse(name + " cannot be read");
	return true;
}

} // End of namespace Nibra
