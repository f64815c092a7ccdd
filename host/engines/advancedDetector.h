#ifndef ENGINES_ADVANCEDDETECTOR_H
#define ENGINES_ADVANCEDDETECTOR_H

#include "common/error.h"
#include "common/hashmap.h"
#include "common/str.h"
#include "engines/game.h"
#include "engines/metaengine.h"

// One file of a game description. A null md5 matches any content and a size of AD_NO_SIZE any
// size. The MD5 covers the first md5Bytes bytes of the file (5000 unless the detection object
// sets another count); a file shorter than that is checked over its whole length.
struct ADGameFileDescription {
	const char *fileName;  // compared ignoring case
	uint16 fileType;       // kept for the engine; detection does not look at it
	const char *md5;       // 32 lower- or upper-case hexadecimal digits, or null
	int64 fileSize;        // bytes, or AD_NO_SIZE
};

#define AD_NO_SIZE ((int64)-1)
#define AD_LISTEND { nullptr, 0, nullptr, 0 }
#define AD_ENTRY1(f, x) { { f, 0, x, AD_NO_SIZE }, AD_LISTEND }
#define AD_ENTRY1s(f, x, s) { { f, 0, x, s }, AD_LISTEND }
#define AD_ENTRY2s(f1, x1, s1, f2, x2, s2) { { f1, 0, x1, s1 }, { f2, 0, x2, s2 }, AD_LISTEND }

enum ADGameFlags {
	ADGF_NO_FLAGS = 0,
	ADGF_UNSTABLE = 1u << 14,
	ADGF_TESTING = 1u << 15,
	ADGF_CD = 1u << 18,          // 0x00040000
	ADGF_DROPLANGUAGE = 1u << 24,
	ADGF_DROPPLATFORM = 1u << 25,
	ADGF_DEMO = 1u << 30         // 0x40000000
};

// Number of file entries a description holds (the list ends with a null name inside it).
enum { kADMaxFiles = 14 };

// One game edition. Engine-specific records begin with this structure as their first member.
// Tables end with AD_TABLE_END_MARKER (a row whose game id is null).
struct ADGameDescription {
	const char *gameId;
	const char *extra;
	ADGameFileDescription filesDescriptions[kADMaxFiles];
	Common::Language language;
	Common::Platform platform;
	uint32 flags;
	const char *guiOptions;
};

#define AD_TABLE_END_MARKER { nullptr, nullptr, { AD_LISTEND }, Common::UNK_LANG, Common::kPlatformUnknown, ADGF_NO_FLAGS, nullptr }

// Detection settings of AdvancedMetaEngineDetection::_flags.
enum ADFlags {
	kADFlagMatchFullPaths = 1,  // table file names may hold subfolders ("data/main.dat")
	kADFlagUseExtraAsHint = 2   // the extra text is kept out of the description
};

// Detection by table: a folder matches a description when every file of the description exists
// in it (names ignoring case, also in the subfolders named by _directoryGlobs up to _maxScanDepth
// levels) with the given size and MD5. It sees the file the game's folder archive reads under
// each name (FSDirectory): a disc copy's file by its name without ";1", of files whose names
// differ only in case the one takesPrecedenceAmongTwins chooses; and a MacBinary file "name.bin"
// as "name", whose data fork the folder archive serves under that name. Among matches,
// descriptions with more files win; rows of equal weight are all reported.
class AdvancedMetaEngineDetection : public MetaEngineDetection {
public:
	// descs: the table (rows of descItemSize bytes, each beginning with an ADGameDescription);
	// gameIds: the game list, ended by a null row.
	AdvancedMetaEngineDetection(const void *descs, uint descItemSize, const PlainGameDescriptor *gameIds);

	PlainGameList getSupportedGames() const override;
	PlainGameDescriptor findGame(const char *gameId) const override;
	DetectedGames detectGames(const Common::String &folder) const override;

	// The rows that match a set of files: name (any case) -> (size, path on disk).
	struct FileProperties {
		int64 size = -1;
		Common::String path;    // host path of the file
		mutable Common::String md5;  // computed on first use
		mutable int readError = 0;  // the system's reason the MD5's read failed (0: none), found once
	};
	typedef Common::HashMap<Common::String, FileProperties, Common::IgnoreCase_Hash, Common::IgnoreCase_EqualTo> FileMap;
	DetectedGames detectGamesFromFiles(const FileMap &files, const Common::String &folder) const;
	// Collects the files of a folder as detection sees them. The folders it could not list (the
	// folder itself, or one inside it that detection looks into for the game's data) go to
	// unreadableFolders when given, as "PATH (the system's reason)".
	FileMap collectFiles(const Common::String &folder, Common::StringArray *unreadableFolders = nullptr) const;
	// The files of a folder that a description names but whose size or MD5 is not the
	// description's, of every description all of whose files the folder holds (an edition the
	// table does not know), each once, as the folder names them; empty when there is none. The
	// files among them whose MD5 could not be read are not of an unknown edition: they go, each
	// once, to unreadable as "NAME (the system's reason)".
	Common::StringArray unknownEditionFiles(const FileMap &files, Common::StringArray *unreadable = nullptr) const;

	const ADGameDescription *getDescription(uint index) const;
	uint getDescriptionCount() const;

	uint getMD5Bytes() const { return _md5Bytes; }

protected:
	// Whether the folder holds every file the description names; those there are added to
	// matched (as the file map names them) or, when their size or MD5 differs, to differing (as
	// the folder names them), or when their MD5 cannot be read, to unreadable (as the folder
	// names them, with the system's reason).
	bool compareFiles(const ADGameDescription &desc, const FileMap &files, Common::StringArray &matched, Common::StringArray &differing,
	                  Common::StringArray &unreadable) const;

	const byte *_gameDescriptors;
	const uint _descItemSize;
	const PlainGameDescriptor *_gameIds;
	uint32 _flags;               // ADFlags
	uint _maxScanDepth;          // 1: only the folder itself
	const char *const *_directoryGlobs;  // subfolder name patterns searched, ended by null
	uint _md5Bytes;              // bytes of each file the MD5 covers (5000)
};

// The MD5 of the first `length` bytes of a host file (the whole file when it is shorter), as 32
// lower-case hexadecimal digits; empty when the file cannot be read, the system's reason then in
// *why when given.
Common::String computeFileMD5(const Common::String &path, uint32 length, int *why = nullptr);
// The MD5 of a buffer, as 32 lower-case hexadecimal digits.
Common::String computeMD5(const void *data, uint32 size);

// What the launcher knows of the game it starts from its description, put in the game's domain
// for the engines to read: "platform" and "language" as their codes and "guioptions" as the
// options' text. Each holds for this run only and is never written to the file; a key the domain
// holds already (the player's own choice) is left as it is, and what the description leaves
// unknown is not set.
void setDescriptionSettings(const Common::String &target, const ADGameDescription &desc);

// Meta engine of an engine whose detection records are Descriptor (an ADGameDescription or a
// record that begins with one). The host calls the untyped createInstance; it hands the typed
// one the record.
template<class Descriptor>
class AdvancedMetaEngine : public AdvancedMetaEngineBase {
public:
	virtual Common::Error createInstance(OSystem *syst, Engine **engine, const Descriptor *desc) const = 0;

	Common::Error createInstance(OSystem *syst, Engine **engine, const ADGameDescription *desc) const final {
		return createInstance(syst, engine, reinterpret_cast<const Descriptor *>(desc));
	}
};

template<>
class AdvancedMetaEngine<ADGameDescription> : public AdvancedMetaEngineBase {
};

#endif
