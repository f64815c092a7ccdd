/*
 * Keeps settings as strings in layered domains: a transient one, one per game, the application's,
 * and the registered defaults. A read without a domain tries them in that order, while such a
 * write goes to the active game or else to the application. A change counter tells
 * CachedBoolSetting when to look its value up again. Loading fills the application and game
 * domains from an INI file; saving writes them back, with command-line values replaced by what was
 * stored before them. A file that exists but cannot be read is remembered, and later saves leave
 * it alone.
 */
#include "common/config-manager.h"
#include "common/fs.h"
#include "common/ini-file.h"
#include "common/memstream.h"
#include "common/textconsole.h"
#include "common/algorithm.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <sys/stat.h>
#include <sys/types.h>

DEFINE_SINGLETON(Common::ConfigManager)

namespace Common {

const char *const ConfigManager::kApplicationDomain = "tavrino";
const char *const ConfigManager::kTransientDomain = "__session";

// Gives get() an object that outlives the call, since it returns a reference even when no layer
// has the key.
static const String &emptyString() {
	static const String s;
	return s;
}

// Shared by every instance, so that a manager made anew never answers a number that a reader
// of the one before kept.
static uint32 s_changeCount = 0;

// Must be called by whatever alters the result of a read; otherwise CachedBoolSetting goes on
// serving the old value.
void ConfigManager::changed() {
	++s_changeCount;
}

// While _domainLent is set, each call gives a new number, so cached settings are looked up every
// time: slower, but never stale.
uint32 ConfigManager::changeCount() const {
	// Whoever holds a lent domain may have written through it since the last call.
	if (_domainLent)
		++s_changeCount;
	return s_changeCount;
}

bool CachedBoolSetting::get() {
	const uint32 count = ConfMan.changeCount();
	// _known covers the first call, when _count could match the current number by chance.
	if (!_known || count != _count) {
		_value = ConfMan.getBool(_key);
		_count = count;
		_known = true;
	}
	return _value;
}

// Sorting makes the saved file independent of the map's iteration order. Keys that differ only in
// case are ordered by the plain comparison.
StringArray ConfigManager::Domain::sortedKeys() const {
	StringArray keys;
	for (const_iterator it = begin(); it != end(); ++it)
		keys.push_back(it->first);
	Common::sort(keys.begin(), keys.end(), [](const String &a, const String &b) {
		int c = a.compareToIgnoreCase(b);
		return c != 0 ? c < 0 : a < b;
	});
	return keys;
}

ConfigManager::ConfigManager() {
	registerBuiltInDefaults();
}

void ConfigManager::registerBuiltInDefaults() {
	registerDefault("music_volume", 192);
	registerDefault("sfx_volume", 192);
	registerDefault("speech_volume", 192);
	registerDefault("mute", false);
	registerDefault("music_mute", false);
	registerDefault("sfx_mute", false);
	registerDefault("speech_mute", false);
	registerDefault("subtitles", true);
	registerDefault("talkspeed", 60);
}

// Also drops defaults registered from elsewhere; only the built-in ones come back.
void ConfigManager::resetDefaults() {
	_defaults.clear();
	registerBuiltInDefaults();
}

// The registered defaults are left in place, so reads still find them afterwards.
void ConfigManager::clear() {
	changed();
	_appDomain.clear();
	_transientDomain.clear();
	_gameDomains.clear();
	_activeDomainName.clear();
	_filename.clear();
	_fileUnreadable = false;
	_commandLine.clear();
}

String ConfigManager::getDefaultConfigFileName() {
	return userBaseFolder("XDG_CONFIG_HOME", ".config") + "/tavrino/tavrino.ini";
}

// A missing file gives no warning: loadConfigFile returns false without setting _fileUnreadable,
// and a later flushToDisk can create the file under this name.
void ConfigManager::loadDefaultConfigFile(const String &path) {
	String name = path.empty() ? getDefaultConfigFileName() : path;
	if (!loadConfigFile(name) && _fileUnreadable)
		fileWarning(name, "the configuration file could not be read; starting with an empty configuration and "
		            "leaving the file as it is");
	_filename = name;
}

bool ConfigManager::loadConfigFile(const String &filename) {
	clear();
	_filename = filename;
	String data;
	struct stat st;
	// Only ENOENT counts as "no file yet". After another error, such as a folder without access,
	// the read below is still tried, and its failure protects the file from being overwritten.
	if (::stat(filename.c_str(), &st) != 0 && errno == ENOENT)
		return false;
	bool tooLarge = false;
	if (!readNativeFile(filename.c_str(), data, kMaxFileBytes, &tooLarge)) {
		if (tooLarge)
			fileWarning(filename, "the configuration file is larger than %u bytes; starting with an empty "
			            "configuration and leaving the file as it is", kMaxFileBytes);
		_fileUnreadable = true;
		return false;
	}
	MemoryReadStream stream((const byte *)data.c_str(), data.size());
	stream.setStreamName(filename);
	if (!loadFromStream(stream)) {
		// clear() resets both the name and the unreadable flag, so the name is saved first and the
		// flag is set after it.
		String keep = _filename;
		clear();
		_filename = keep;
		_fileUnreadable = true;
		return false;
	}
	return true;
}

bool ConfigManager::loadFromStream(SeekableReadStream &stream) {
	INIFile ini;
	ini.allowNonEnglishCharacters();
	// Parsing comes before any clearing, so a stream that fails to parse leaves the current
	// settings untouched.
	if (!ini.loadFromStream(stream))
		return false;
	changed();
	_appDomain.clear();
	_gameDomains.clear();
	// These records hold values stored before this load and no longer apply. Command-line values
	// therefore have to be set after loading.
	_commandLine.clear();
	for (const INIFile::Section &s : ini.getSections()) {
		Domain *d;
		if (s.name.equalsIgnoreCase(kApplicationDomain)) {
			d = &_appDomain;
		} else if (s.name.equalsIgnoreCase(kTransientDomain)) {
			// A section with the reserved session name is skipped, so a file cannot supply
			// transient values.
			continue;
		} else {
			d = &_gameDomains[s.name];
		}
		for (const INIFile::KeyValue &kv : s.keys)
			(*d)[kv.key] = kv.value;
	}
	return true;
}

bool ConfigManager::saveToStream(WriteStream &stream) const {
	INIFile ini;
	ini.allowNonEnglishCharacters();
	ini.addSection(kApplicationDomain);
	for (const String &k : _appDomain.sortedKeys()) {
		const CommandLineValue *given = commandLineValue(kApplicationDomain, k);
		// If the file had 192 and the command line gave 50, a value still at 50 is saved as 192.
		// Once it is changed to 80 it no longer equals the given one, and 80 is saved. A key that
		// had no stored value is left out.
		if (given && _appDomain.getVal(k) == given->given) {
			if (given->hadStored)
				ini.setKey(k, kApplicationDomain, given->stored);
			continue;
		}
		ini.setKey(k, kApplicationDomain, _appDomain.getVal(k));
	}
	StringArray names;
	for (DomainMap::const_iterator it = _gameDomains.begin(); it != _gameDomains.end(); ++it)
		names.push_back(it->first);
	Common::sort(names.begin(), names.end(), [](const String &a, const String &b) { return a.compareToIgnoreCase(b) < 0; });
	for (const String &name : names) {
		const Domain &d = _gameDomains.getVal(name);
		ini.addSection(name);
		for (const String &k : d.sortedKeys()) {
			const String &value = d.getVal(k);
			const CommandLineValue *given = commandLineValue(name, k);
			if (given && value == given->given) {
				// This run's command line, not the player's setting: the file keeps its own.
				if (given->hadStored)
					ini.setKey(k, name, given->stored);
				continue;
			}
			ini.setKey(k, name, value);
		}
	}
	return ini.saveToStream(stream);
}

const ConfigManager::CommandLineValue *ConfigManager::commandLineValue(const String &domain, const String &key) const {
	for (const CommandLineValue &v : _commandLine)
		if (v.domain.equalsIgnoreCase(domain) && v.key.equalsIgnoreCase(key))
			return &v;
	return nullptr;
}

void ConfigManager::setFromCommandLine(const String &key, const String &value, const String &domain) {
	// What the domain held is recorded once per key, before set() overwrites it. With 192 stored,
	// giving 50 and then 60 keeps stored at 192 and only moves given to 60.
	if (!commandLineValue(domain, key)) {
		CommandLineValue v;
		v.domain = domain;
		v.key = key;
		const Domain *d = findDomain(domain);
		v.hadStored = d && d->contains(key);
		if (v.hadStored)
			v.stored = d->getVal(key);
		_commandLine.push_back(v);
	}
	for (CommandLineValue &v : _commandLine)
		if (v.domain.equalsIgnoreCase(domain) && v.key.equalsIgnoreCase(key))
			v.given = value;
	set(key, value, domain);
}

// Creates every missing folder on the way to the file.
static void makeParentFolders(const String &filename) {
	// Starting at 1 skips the root of an absolute path. "/a/b/c.ini" makes "/a", then "/a/b",
	// since mkdir creates one level at a time; the file name itself is never made.
	for (uint32 i = 1; i < filename.size(); ++i) {
		if (filename[i] != '/')
			continue;
		String dir = filename.substr(0, i);
		// An existing folder is the normal case. Other errors end the loop quietly, leaving the
		// file write that follows to report the failure.
		if (mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST)
			return;
	}
}

bool ConfigManager::flushToDisk() {
	if (_filename.empty())
		return false;
	if (_fileUnreadable) {
		fileWarning(_filename, "the configuration file could not be read, so the settings are not written to it");
		return false;
	}
	// The whole file is built in memory first, so a failed or oversized save is noticed before the
	// old file is touched.
	MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
	if (!saveToStream(out))
		return false;
	if (out.size() > kMaxFileBytes) {
		// A file the next start would not read: the one there keeps the settings it has.
		fileWarning(_filename, "the settings would make the configuration file larger than %u bytes, so they are "
		            "not written to it", kMaxFileBytes);
		return false;
	}
	makeParentFolders(_filename);
	switch (replaceNativeFile(_filename.c_str(), out.getData(), (uint32)out.size())) {
	case kFileReplaced:
		return true;
	case kFileWriteProtected:
		fileWarning(_filename, "the configuration file is read-only, so the settings are not written to it");
		return false;
	default:
		warning("Unable to write the configuration file '%s'", _filename.c_str());
		return false;
	}
}

// Casts const away so that readers and writers share one lookup. Callers that write through the
// result must see to the change count themselves. Null when no domain has the name.
ConfigManager::Domain *ConfigManager::findDomain(const String &domName) const {
	ConfigManager *self = const_cast<ConfigManager *>(this);
	if (domName.equalsIgnoreCase(kApplicationDomain))
		return &self->_appDomain;
	if (domName.equalsIgnoreCase(kTransientDomain))
		return &self->_transientDomain;
	DomainMap::iterator it = self->_gameDomains.find(domName);
	return it == self->_gameDomains.end() ? nullptr : &it->second;
}

ConfigManager::Domain *ConfigManager::getDomain(const String &domName) {
	Domain *d = findDomain(domName);
	// Writes through the returned pointer go unnoticed here, so changeCount() has to assume them
	// from now on.
	if (d)
		_domainLent = true;
	return d;
}

const ConfigManager::Domain *ConfigManager::getDomain(const String &domName) const {
	return findDomain(domName);
}

ConfigManager::Domain *ConfigManager::getActiveDomain() {
	return _activeDomainName.empty() ? nullptr : getDomain(_activeDomainName);
}

// Defaults are not considered: "talkspeed" reads as 60 through get() from the start, yet hasKey()
// is false until some domain holds it.
bool ConfigManager::hasKey(const String &key) const {
	if (_transientDomain.contains(key))
		return true;
	if (!_activeDomainName.empty()) {
		const Domain *d = findDomain(_activeDomainName);
		if (d && d->contains(key))
			return true;
	}
	return _appDomain.contains(key);
}

bool ConfigManager::hasKey(const String &key, const String &domain) const {
	if (domain.empty())
		return hasKey(key);
	const Domain *d = findDomain(domain);
	return d && d->contains(key);
}

namespace {

// The value of key in domain, or null.
const String *valueIn(const ConfigManager::Domain *domain, const String &key) {
	// Accepting null lets get() pass on the result of findDomain() for a name that does not exist.
	if (!domain)
		return nullptr;
	const ConfigManager::Domain::const_iterator it = domain->find(key);
	return it != domain->end() ? &it->second : nullptr;
}

} // End of anonymous namespace

// The tests are on the pointer, not the text, so a key stored with an empty value still hides the
// layers below it.
const String &ConfigManager::get(const String &key) const {
	const String *v = valueIn(&_transientDomain, key);
	if (!v && !_activeDomainName.empty())
		v = valueIn(findDomain(_activeDomainName), key);
	if (!v)
		v = valueIn(&_appDomain, key);
	if (!v)
		v = valueIn(&_defaults, key);
	return v ? *v : emptyString();
}

const String &ConfigManager::get(const String &key, const String &domain) const {
	if (domain.empty())
		return get(key);
	// A named domain is backed by the defaults alone; the transient and application domains are
	// not consulted.
	const String *v = valueIn(findDomain(domain), key);
	if (!v)
		v = valueIn(&_defaults, key);
	return v ? *v : emptyString();
}

bool ConfigManager::readInt(const String &key, int &value, const String &domain) const {
	const String &v = get(key, domain);
	if (v.empty())
		return false;
	char *end = nullptr;
	// strtol sets errno on overflow but does not reset it, so an old ERANGE would otherwise reject
	// a good number.
	errno = 0;
	long n = strtol(v.c_str(), &end, 10);
	while (end && isSpace((byte)*end))
		++end;
	// The whole text must be one number, apart from trailing spaces: "60 " is accepted, "60x" and
	// "abc" are not. The range test matters where long is wider than int. On failure value keeps
	// what it had.
	if (!end || *end || end == v.c_str() || errno == ERANGE || n < INT32_MIN || n > INT32_MAX)
		return false;
	value = (int)n;
	return true;
}

// Text that is no number gives 0, not the registered default, because the stored text has already
// hidden that default.
int ConfigManager::getInt(const String &key, const String &domain) const {
	int n = 0;
	return readInt(key, n, domain) ? n : 0;
}

// Anything else, including "2" and an empty value, counts as false.
bool ConfigManager::getBool(const String &key, const String &domain) const {
	const String &v = get(key, domain);
	return v.equalsIgnoreCase("true") || v.equalsIgnoreCase("yes") || v.equalsIgnoreCase("on") || v == "1";
}

Path ConfigManager::getPath(const String &key, const String &domain) const {
	return Path(get(key, domain));
}

// An empty name means the active game, or the application when none is active. An unknown name
// creates a game domain, so this is meant for writers only.
ConfigManager::Domain *ConfigManager::writeDomain(const String &domain) {
	if (domain.empty()) {
		Domain *active = _activeDomainName.empty() ? nullptr : findDomain(_activeDomainName);
		return active ? active : &_appDomain;
	}
	Domain *d = findDomain(domain);
	if (!d)
		d = &_gameDomains[domain];
	return d;
}

void ConfigManager::set(const String &key, const String &value, const String &domain) {
	changed();
	Domain *d = writeDomain(domain);
	(*d)[key] = value;
	// get() looks in the transient domain first, so an old value there would hide the one just
	// written. A write to a named domain other than the active one leaves it alone.
	if (d != &_transientDomain && (domain.empty() || domain.equalsIgnoreCase(_activeDomainName)))
		_transientDomain.erase(key);
}

void ConfigManager::setInt(const String &key, int value, const String &domain) {
	set(key, String::format("%d", value), domain);
}

void ConfigManager::setBool(const String &key, bool value, const String &domain) {
	set(key, value ? "true" : "false", domain);
}

void ConfigManager::setPath(const String &key, const Path &value, const String &domain) {
	set(key, value.toString(), domain);
}

void ConfigManager::removeKey(const String &key, const String &domain) {
	// For a named domain findDomain is used, so that removing a key never creates the domain.
	Domain *d = domain.empty() ? writeDomain(domain) : findDomain(domain);
	if (d) {
		changed();
		d->erase(key);
	}
}

void ConfigManager::registerDefault(const String &key, const String &value) {
	// A cached setting may come from a default, so new defaults count as changes too.
	changed();
	_defaults[key] = value;
}

// Without this overload a string literal would convert to bool in preference to String and be
// registered as "true".
void ConfigManager::registerDefault(const String &key, const char *value) {
	registerDefault(key, String(value));
}

void ConfigManager::registerDefault(const String &key, int value) {
	registerDefault(key, String::format("%d", value));
}

// Without this overload a bool would be promoted to int and stored as "1" or "0".
void ConfigManager::registerDefault(const String &key, bool value) {
	registerDefault(key, String(value ? "true" : "false"));
}

void ConfigManager::addGameDomain(const String &domName) {
	// The two reserved names are refused because findDomain resolves them before it looks among
	// the games; such a game domain could not be reached by name.
	if (domName.empty() || domName.equalsIgnoreCase(kApplicationDomain) || domName.equalsIgnoreCase(kTransientDomain))
		return;
	if (!_gameDomains.contains(domName)) {
		changed();
		_gameDomains[domName] = Domain();
	}
}

void ConfigManager::removeGameDomain(const String &domName) {
	changed();
	_gameDomains.erase(domName);
	// Otherwise the active name would refer to a domain that no longer exists.
	if (_activeDomainName.equalsIgnoreCase(domName))
		_activeDomainName.clear();
}

void ConfigManager::renameGameDomain(const String &oldName, const String &newName) {
	if (!_gameDomains.contains(oldName) || oldName.equalsIgnoreCase(newName))
		return;
	changed();
	// The settings are copied out before the old entry is erased. A domain already stored under
	// the new name is replaced, not merged.
	Domain d = _gameDomains.getVal(oldName);
	_gameDomains.erase(oldName);
	_gameDomains[newName] = d;
	if (_activeDomainName.equalsIgnoreCase(oldName))
		_activeDomainName = newName;
}

bool ConfigManager::hasGameDomain(const String &domName) const {
	return _gameDomains.contains(domName);
}

void ConfigManager::setActiveDomain(const String &domName) {
	// Switching domains changes what reads without a domain return, even though no value is
	// altered.
	changed();
	if (domName.empty()) {
		_activeDomainName.clear();
		return;
	}
	addGameDomain(domName);
	_activeDomainName = domName;
}

} // End of namespace Common
