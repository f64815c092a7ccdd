#ifndef COMMON_FS_H
#define COMMON_FS_H

#include "common/path.h"
#include "common/array.h"
#include "common/ptr.h"
#include "common/stream.h"

namespace Common {

class FSNode;
typedef Array<FSNode> FSList;

// A file or folder of the real file system, named by its path. The node need not exist.
// A relative path is taken relative to the current working folder at construction.
class FSNode {
public:
	enum ListMode {
		kListFilesOnly = 1,
		kListDirectoriesOnly = 2,
		kListAll = 3
	};

	FSNode() {}
	explicit FSNode(const Path &path);

	bool operator<(const FSNode &o) const;

	bool exists() const;
	bool isDirectory() const;
	bool isReadable() const;
	bool isWritable() const;

	// The entry `name` inside this folder. The name is one component: a name with a separator,
	// "." or ".." gives a node that does not exist, so a child never lies outside its folder.
	FSNode getChild(const String &name) const;
	// The folder holding this node; the root is its own parent.
	FSNode getParent() const;
	// The absolute path of the node.
	Path getPath() const { return _path; }
	// The last component as the folder lists it.
	String getName() const { return _path.baseName(); }
	String getFileName() const { return getName(); }
	String getDisplayName() const { return getName(); }

	// Lists the entries of this folder of the given kind, sorted by name (byte order) so every
	// machine sees the same order. Hidden entries (names starting with '.') only when asked;
	// "." and ".." never. False (and an empty list) when the folder cannot be listed.
	bool getChildren(FSList &fslist, ListMode mode = kListDirectoriesOnly, bool hidden = true) const;
	// The entry of this folder whose name equals `name` ignoring case, or whose disc copy's name
	// does (discCopyName); of several, the one takesPrecedenceAmongTwins puts first. A node that
	// does not exist when there is none. Reads only the names (and the sizes of the entries that
	// match), so a miss costs one pass over the folder.
	FSNode findChildIgnoringCase(const String &name) const;

	// A new stream on the file, owned by the caller; null when it cannot be opened.
	SeekableReadStream *createReadStream() const;
	// A new stream writing the file (created or truncated), owned by the caller; null on failure.
	SeekableWriteStream *createWriteStream() const;
	// Creates this folder (its parent must exist). True when it exists afterwards.
	bool createDirectory() const;

	bool isValid() const { return !_path.empty(); }

private:
	Path _path;
};

// The player's folder of a kind the XDG base directories name: the variable xdgVariable when it
// holds an absolute path, else underHome in the home folder ($HOME when absolute, else the
// account's own); "." with neither. A relative or empty variable is not used: it would put the
// files in whatever folder the program was started from.
String userBaseFolder(const char *xdgVariable, const char *underHome);

// The name a file copied from a disc goes by: an ISO 9660 version suffix (";1") and then the dot
// that ends a name without extension ("MDIR.;1", "MDIR.") are taken off; other names are kept.
String discCopyName(const String &name);
// Of two entries of one folder that a name finds ignoring case both (names differing only in
// case, or a disc copy's name beside the plain one), whether the one at nativePathA is the one
// read under the name rather than the one at nativePathB: what this process can read (a file it
// may read, or a folder) before what it cannot (a file it may not read, a pipe, a device,
// nothing), then a file with bytes before an empty one (what a copy that failed leaves), then a
// plain name before a disc copy's, then the first in byte order ("DATA" before "data"). Detection
// and the folder archive both choose by it, so they see the same file.
bool takesPrecedenceAmongTwins(const String &nativePathA, const String &nativePathB);
// The size of a file, or -1 for what is none (a folder, a device, nothing).
int64 nativeFileSize(const char *nativePath);
// Whether two files hold the same bytes (false when one cannot be read).
bool nativeFilesHoldSameBytes(const char *pathA, const char *pathB);

// The real path of a file or folder (links, "." and ".." resolved), empty when it cannot be
// resolved (it is missing, or a link loops).
String realNativePath(const char *nativePath);
// Whether nativePath, its links resolved, lies inside the folder whose real path is realFolder.
bool liesInsideFolder(const String &realFolder, const char *nativePath);

// What a read or a seek the system fails does on a stream of the real file system: end the game
// with an error naming the file (a file the game reads), or, for a file only looked at (which
// edition a folder holds, whether two copies are alike), warn naming it and leave it in err().
enum ReadFailure { kReadFailureEndsTheGame, kReadFailureIsWarned };

// Creates a read stream on a file of the real file system, or null.
SeekableReadStream *openStdioReadStream(const char *nativePath, ReadFailure onFailure = kReadFailureEndsTheGame);
// Creates (or truncates) a file and returns a write stream on it, or null.
SeekableWriteStream *openStdioWriteStream(const char *nativePath);
// Whether a file stands at the path that is kept from being written: this process may not write
// it, or nobody may (which the superuser is not refused). A writer that replaces files whole,
// by a rename, leaves such a file alone: a player makes a save or a settings file read-only to
// keep it as it is.
bool isWriteProtectedFile(const char *nativePath);
// How replaceNativeFile ended.
enum ReplaceFileResult { kFileReplaced, kFileWriteProtected, kFileNotWritten };
// Writes a file of the real file system whole, the way a settings file is best written: into a
// new file beside it (beside the file a link names, for a link), renamed over it once complete,
// with the old file's permissions. A write that fails leaves the old file as it was; a
// write-protected file (isWriteProtectedFile) is left alone, and so is what is no file (a device,
// a pipe).
ReplaceFileResult replaceNativeFile(const char *nativePath, const byte *data, uint32 size);
// The most a text file read whole (a configuration, an ini file, an event script) may hold.
const uint32 kMaxNativeTextFileBytes = 16 * 1024 * 1024;
// Reads a whole file of the real file system into contents; false (contents empty) when it
// cannot be opened or read, or holds more than maxBytes (a device that never ends reads as such).
// A named pipe is not waited on: with no writer it reads as empty.
// tooLarge, when given, tells the last apart.
bool readNativeFile(const char *nativePath, String &contents, uint32 maxBytes = kMaxNativeTextFileBytes,
                    bool *tooLarge = nullptr);

} // End of namespace Common

#endif
