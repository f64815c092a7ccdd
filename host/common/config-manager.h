#ifndef COMMON_CONFIG_MANAGER_H
#define COMMON_CONFIG_MANAGER_H

#include "common/str.h"
#include "common/hashmap.h"
#include "common/hash-str.h"
#include "common/path.h"
#include "common/singleton.h"
#include "common/str-array.h"

namespace Common {

class SeekableReadStream;
class WriteStream;

// The configuration: named domains of key/value texts.
//
// Domains: the application domain (settings of the program itself), one game domain per target
// name, and the session domain (values for this run only, such as command-line overrides; it is
// never written to disk). One game domain may be active: the running game's.
//
// Reading a key without naming a domain looks in the session domain, then the active game
// domain, then the application domain, then the registered defaults. Reading with a domain name
// looks in that domain and then the defaults. Writing without a domain (or with an empty name)
// writes to the active game domain, or to the application domain when no game is active, and
// drops the key from the session domain so the new value is the one seen.
//
// Keys an engine wants to keep out of the file (values "not written to disk") belong in the
// session domain: set(key, value, kTransientDomain).
//
// Volumes ("music_volume", "sfx_volume", "speech_volume") use the mixer's scale 0..256, where
// 256 is full volume; the defaults are 192. Readers that expect 0..255 clamp 256 to 255.
class ConfigManager : public Singleton<ConfigManager> {
public:
	class Domain : public HashMap<String, String, IgnoreCase_Hash, IgnoreCase_EqualTo> {
	public:
		// The keys sorted ignoring case, as they are written to the file.
		StringArray sortedKeys() const;
	};
	typedef HashMap<String, Domain, IgnoreCase_Hash, IgnoreCase_EqualTo> DomainMap;

	static const char *const kApplicationDomain;   // "tavrino"
	static const char *const kTransientDomain;     // "__session"
	// The largest configuration file read or written: a game's domain is a few hundred bytes,
	// so this holds thousands of games. Every entry costs tens of times its bytes in memory, and
	// the whole file is written again each time a setting is saved; a file beyond it is told and
	// left as it is (as one that does not read), and settings that would pass it are not written.
	static constexpr uint32 kMaxFileBytes = 1024 * 1024;

	// Loads the file at path, or the default file ($XDG_CONFIG_HOME, or ~/.config, then
	// tavrino/tavrino.ini) when path is empty. A missing file gives an empty configuration, and
	// flushToDisk() writes to that file afterwards; so it does after a file that loads.
	void loadDefaultConfigFile(const String &path = String());
	// Loads the given file; it becomes the file flushToDisk() writes. False when it is missing
	// or malformed (the configuration then stays empty). A file that is there but does not read
	// (malformed, a folder, not readable) is told once and never written over: it holds the
	// player's settings, which an empty configuration would replace.
	bool loadConfigFile(const String &filename);
	// Replaces the game and application domains with the contents of an INI text.
	bool loadFromStream(SeekableReadStream &stream);
	// Writes the application domain, then the game domains in name order, as an INI text.
	bool saveToStream(WriteStream &stream) const;
	// Writes the configuration file, creating its folder when needed. Does nothing and answers
	// false when no file was loaded (tests and tools that never loaded one write nothing) or
	// the one loaded did not read. The text goes to a new file beside it that replaces it once
	// every byte is written, so a write that fails leaves the old file as it was.
	bool flushToDisk();
	// Whether the file named was there but did not read, so flushToDisk() leaves it alone.
	bool configFileUnreadable() const { return _fileUnreadable; }
	const String &getConfigFileName() const { return _filename; }
	// $XDG_CONFIG_HOME/tavrino/tavrino.ini, or ~/.config/tavrino/tavrino.ini without it (userBaseFolder).
	static String getDefaultConfigFileName();

	// Empties every domain and forgets the file; the built-in defaults stay registered.
	void clear();

	bool hasKey(const String &key) const;
	bool hasKey(const String &key, const String &domain) const;
	// The value, or the registered default, or the empty string.
	const String &get(const String &key) const;
	const String &get(const String &key, const String &domain) const;
	// Decimal text (leading blanks and a sign allowed); anything else reads as 0.
	int getInt(const String &key, const String &domain = String()) const;
	// The key's value as an int: false, value left as it was, when it is absent, empty or no
	// number of an int (which getInt reads as 0).
	bool readInt(const String &key, int &value, const String &domain = String()) const;
	// "true", "yes", "on" and "1" are true, anything else (or no value) false.
	bool getBool(const String &key, const String &domain = String()) const;
	Path getPath(const String &key, const String &domain = String()) const;

	// Writing to a game domain that does not exist yet creates it.
	void set(const String &key, const String &value, const String &domain = String());
	void setInt(const String &key, int value, const String &domain = String());
	void setBool(const String &key, bool value, const String &domain = String());
	void setPath(const String &key, const Path &value, const String &domain = String());
	// A value given on the command line for this run: read as if set in the domain, but never
	// written back. The file keeps what it held for the key (or nothing), unless the key is set
	// again with another value before the configuration is written, whoever writes it.
	void setFromCommandLine(const String &key, const String &value, const String &domain);
	void removeKey(const String &key, const String &domain);
	// Removes the key from the domain that a plain write would change.
	void removeKey(const String &key) { removeKey(key, String()); }

	void registerDefault(const String &key, const String &value);
	void registerDefault(const String &key, const char *value);
	void registerDefault(const String &key, int value);
	void registerDefault(const String &key, bool value);
	bool hasDefault(const String &key) const { return _defaults.contains(key); }
	// Forgets the defaults engines registered; the host's own (volumes, mutes, subtitles,
	// talk speed) are registered again.
	void resetDefaults();

	// Game domains, by target name.
	void addGameDomain(const String &domName);
	void removeGameDomain(const String &domName);
	void renameGameDomain(const String &oldName, const String &newName);
	bool hasGameDomain(const String &domName) const;
	const DomainMap &getGameDomains() const { return _gameDomains; }

	// Selects the running game's domain (created when missing); an empty name selects none.
	void setActiveDomain(const String &domName);
	const String &getActiveDomainName() const { return _activeDomainName; }
	// The domains handed out for writing: see changeCount().
	Domain *getActiveDomain();
	// The application, session or game domain of that name, or null.
	Domain *getDomain(const String &domName);
	const Domain *getDomain(const String &domName) const;

	// A number that moves on every change of the configuration: a key set or removed, a domain
	// added, removed, renamed or made active, a file loaded, everything cleared, a default
	// registered or forgotten. A reader may keep what it read while the number stands. A domain
	// handed out for writing (the non-const getDomain, getActiveDomain) may be written through
	// at any later time, so once one was, every call answers a new number. The number goes on
	// from one instance of the manager to the next.
	uint32 changeCount() const;

private:
	friend class Singleton<ConfigManager>;
	ConfigManager();
	void registerBuiltInDefaults();
	Domain *writeDomain(const String &domain);
	// The domain of that name, or null, without handing it out.
	Domain *findDomain(const String &domName) const;
	void changed();

	// Where a command-line value stands in for the file's own.
	struct CommandLineValue {
		String domain, key;
		bool hadStored;
		String stored, given;
	};
	const CommandLineValue *commandLineValue(const String &domain, const String &key) const;

	Domain _appDomain;
	Domain _transientDomain;
	Array<CommandLineValue> _commandLine;
	Domain _defaults;
	DomainMap _gameDomains;
	String _activeDomainName;
	String _filename;
	// _filename is there but did not read: it is never written over.
	bool _fileUnreadable = false;
	// A domain was handed out for writing.
	bool _domainLent = false;
};

// A boolean setting as ConfMan.getBool(key) reads it, looked up again only when the
// configuration changed since the last read (see ConfigManager::changeCount): for readers that
// ask every frame.
class CachedBoolSetting {
public:
	explicit CachedBoolSetting(const char *key) : _key(key) {}
	bool get();

private:
	const String _key;
	bool _known = false;
	bool _value = false;
	uint32 _count = 0;
};

} // End of namespace Common

DECLARE_SINGLETON(Common::ConfigManager)
#define ConfMan Common::ConfigManager::instance()

#endif
