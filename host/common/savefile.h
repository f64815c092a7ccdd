#ifndef COMMON_SAVEFILE_H
#define COMMON_SAVEFILE_H

#include "common/stream.h"
#include "common/str.h"
#include "common/str-array.h"
#include "common/error.h"
#include "common/ptr.h"

namespace Common {

// A save file opened for reading.
typedef SeekableReadStream InSaveFile;

// A save file opened for writing. It wraps (and owns) the stream that does the writing;
// finalize() completes the file, and deleting an unfinalised file finalises it first.
// After finalize(), err() tells whether every byte reached its place.
class OutSaveFile : public WriteStream {
public:
	explicit OutSaveFile(WriteStream *w);
	~OutSaveFile() override;

	bool err() const override;
	void clearErr() override;
	void finalize() override;
	bool flush() override;
	uint32 write(const void *dataPtr, uint32 dataSize) override;
	int64 pos() const override;

protected:
	ScopedPtr<WriteStream> _wrapped;

private:
	int _exceptionsAtStart;
};

// Save files of the running game, by plain file name (no folders).
class SaveFileManager {
public:
	SaveFileManager() {}
	virtual ~SaveFileManager() {}
	SaveFileManager(const SaveFileManager &) = delete;
	SaveFileManager &operator=(const SaveFileManager &) = delete;

	// The error of the last failed operation, kNoError when none.
	virtual void clearError() { _error = Error(kNoError); }
	virtual Error getError() { return _error; }
	virtual String getErrorDesc() { return _error.getDesc(); }
	virtual String popErrorDesc() { String d = getErrorDesc(); clearError(); return d; }
	// Why openForLoading(name) just gave no file, for the refusal told to the player: the error
	// it set, which names the file and what failed (a file that cannot be read, a folder in its
	// place), or, when it set none, that there is no save of that name. Clears the error. A save
	// the player can see in the folder is never told as missing.
	String whyNotLoaded(const String &name);

	// A new save file, or null (bad name, the folder cannot be written). compress asks for
	// compression where the manager offers it.
	virtual OutSaveFile *openForSaving(const String &name, bool compress = true) = 0;
	// As openForSaving, for a file that takes the name only while nothing lies there when it is
	// finished (another run of the program may save there meanwhile): then it fails, and what is
	// there stays. This one looks when it opens.
	virtual OutSaveFile *openForSavingAsNew(const String &name, bool compress = true);
	// The largest file openForLoading reads whole: far above any game's saved state, far below
	// what a stray file in a slot (a disc image, a film) can be. A larger one is refused unread.
	static const uint32 kMaxSaveFileSize = 64u << 20;

	// The save file, or null when it does not exist or cannot be read (which sets the error).
	// A file larger than kMaxSaveFileSize is not read: null, the error naming it.
	virtual InSaveFile *openForLoading(const String &name) = 0;
	// Same as openForLoading, without any decompression.
	virtual InSaveFile *openRawFile(const String &name) { return openForLoading(name); }
	// The start of the save file, for a reader that needs only what the file begins with (the
	// header, for a list of saves): a stream of at least its first headSize bytes (all of it
	// when it is shorter), with the size of the whole file in fileSize; null as openForLoading.
	// This one gives the whole file, as openForLoading does.
	virtual InSaveFile *openForLoadingStart(const String &name, uint32 headSize, int64 &fileSize);
	// The part of the save file from offset on, for a reader that needs only a few bytes of it
	// (a header behind the engine's data): a stream of its size bytes from offset (fewer where
	// the file ends before them, none past its end), with the size of the whole file in
	// fileSize; null as openForLoading. This one reads the whole file to copy them out.
	virtual InSaveFile *openForLoadingPart(const String &name, int64 offset, uint32 size, int64 &fileSize);
	virtual bool removeSavefile(const String &name) = 0;
	// Replaces newName (when it exists) by oldName's content. False (nothing changed) on failure.
	virtual bool renameSavefile(const String &oldName, const String &newName, bool compress = true);
	// Gives oldName's content the name newName only where nothing lies at newName, however late
	// it came there (another run of the program saving in the same folder): false, the error set
	// and both files left as they are, when something does. This one looks, then renames.
	virtual bool renameSavefileAsNew(const String &oldName, const String &newName);
	virtual bool copySavefile(const String &oldName, const String &newName, bool compress = true);
	virtual bool exists(const String &name);
	// Whether nothing at all lies at the name, so that a new save may take it: no file, nor a
	// folder, a link or a device, which a save would fail on or replace (reading such a thing
	// sets the error, a missing file does not). Clears the error.
	virtual bool holdsNothing(const String &name);
	// The names matching pattern: '*' any run of characters, '?' one character, '#' one digit;
	// letters compare ignoring case. Sorted by name (byte order). A folder that cannot be read
	// (not a missing one) lists nothing and sets the error, which names it.
	virtual StringArray listSavefiles(const String &pattern) = 0;
	// The folder that holds the files, for messages.
	virtual String getSavePath() const { return String(); }

protected:
	void setError(ErrorCode code, const String &desc) { _error = Error(code, desc); }
	Error _error = Error(kNoError);
};

// Save files on the real file system, all in one folder. The folder is made when a file is
// saved and it is missing. A save is written to a temporary file in that folder and renamed over
// the target only when every byte was written; a failed save leaves the old file as it was.
// Compression requests are accepted and the data is stored uncompressed. Names starting with
// a dot are the temporary files of saves in progress and are never listed.
class DefaultSaveFileManager : public SaveFileManager {
public:
	// folder empty: the "savepath" setting when it is set and not empty, else defaultSavePath().
	explicit DefaultSaveFileManager(const String &folder = String());

	// $XDG_DATA_HOME/tavrino/saves, or ~/.local/share/tavrino/saves without it (userBaseFolder).
	static String defaultSavePath();

	OutSaveFile *openForSaving(const String &name, bool compress = true) override;
	OutSaveFile *openForSavingAsNew(const String &name, bool compress = true) override;
	InSaveFile *openForLoading(const String &name) override;
	// Reads no more of the file than headSize bytes.
	InSaveFile *openForLoadingStart(const String &name, uint32 headSize, int64 &fileSize) override;
	// Reads no more of the file than the size bytes asked for.
	InSaveFile *openForLoadingPart(const String &name, int64 offset, uint32 size, int64 &fileSize) override;
	bool removeSavefile(const String &name) override;
	bool renameSavefile(const String &oldName, const String &newName, bool compress = true) override;
	// A link made under the new name, which the system refuses where anything is there.
	bool renameSavefileAsNew(const String &oldName, const String &newName) override;
	bool exists(const String &name) override;
	StringArray listSavefiles(const String &pattern) override;
	String getSavePath() const override { return _folder; }

	// Whether a save is flushed to the disk (fsync) before it replaces the target, so that a
	// crash of the machine cannot leave an empty or partial save behind. On by default; off only
	// for folders that are thrown away afterwards (the test host's), where it buys nothing.
	void setSyncWrites(bool sync) { _syncWrites = sync; }
	bool syncsWrites() const { return _syncWrites; }

	// A plain file name: not empty, no path separator, not "." or "..".
	static bool isValidName(const String &name);

private:
	String fullPath(const String &name) const;
	// True, with the error set, when the file the player made read-only stands at name: no save
	// replaces it.
	bool refusesWritingOver(const String &name);
	// The limit bytes of the file from offset (fewer where it ends before them) and its size;
	// whole: the file is refused, unread, when it holds more than limit bytes.
	InSaveFile *readPart(const String &name, int64 offset, uint32 limit, int64 &fileSize, bool whole = false);
	OutSaveFile *openForSavingTo(const String &name, bool asNew);
	String _folder;
	bool _syncWrites = true;
};

} // End of namespace Common

#endif
