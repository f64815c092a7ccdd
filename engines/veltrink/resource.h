#ifndef VELTRINK_RESOURCE_H
#define VELTRINK_RESOURCE_H

// The game's files: found through the host's file search and loaded whole, with the time the
// CD drive needed imitated; checked big-endian cursors into loaded blocks that understand the
// console's absolute addresses; and the loaded data module with its native scene handler.

#include "common/archive.h"
#include "common/path.h"
#include "common/ptr.h"
#include "common/stream.h"
#include "common/types.h"

namespace Veltrink {

class VeltrinkEngine;
class SceneModule;
class SceneHandler;
struct GameState;

// A whole loaded file.
typedef Common::ScopedPtr<uint8, Common::ArrayDeleter<uint8> > ByteBuffer;

class FIO : public Common::SearchSet {
public:
	static const int _resFileListSize = 97;
	static const char *const _resFileList[_resFileListSize];

	// File indices the core names.
	enum {
		kFileDataD0 = 2,
		kFileDataD1 = 3,
		kFileDataD2 = 4,
		kFileDataY16 = 52,
		kFileFirstScript = 57,
		kFileSubcode = 96
	};

	// Whether a file index names one of the data modules, or one of the script files.
	static bool isDataModule(int index) { return index >= 0 && index <= kFileDataY16; }
	static bool isScriptFile(int index) { return index >= kFileFirstScript && index < kFileSubcode; }
	// Why a file index that a script names for a data module or for a script is not one: the
	// file of another kind it names; empty when it names one, or no file at all (the load tells that).
	static Common::String notOfKind(int index, bool module);

	// No file of the game comes near this size: the console holds each of them in its memory
	// whole. A larger one is refused before anything is read or allocated for it.
	static const uint32 kMaxFileSize = 16 * 1024 * 1024;

	explicit FIO(VeltrinkEngine *vm);

	// The whole file, or none (a missing file is warned about; a file that does not read whole,
	// or is larger than kMaxFileSize, is refused). size, when given, receives the file's length
	// (0 for a missing or refused file).
	ByteBuffer fileData(const Common::Path &path, uint32 *size);
	ByteBuffer fileData(int index, uint32 *size);
	// An open stream the caller owns, or none.
	Common::SeekableReadStream *readStream(const Common::Path &path);
	Common::SeekableReadStream *readStream(int index);
	// The module of that file (the caller owns it), or none outside the table.
	SceneModule *loadModule(int index);
	// Whether the imitated CD load has ended; clears it when it has.
	bool loadingCompleted();

	// When the last imitated load ends, on the engine's unpaused clock (the host's without an
	// engine); 0 when none is pending.
	uint32 loadingEndTime() const { return _loadingEndTime; }
	void setLoadingEndTime(uint32 millis) { _loadingEndTime = millis; }

private:
	uint32 loadClock() const;

	VeltrinkEngine *_vm;
	uint32 _loadingEndTime;
};

// A cursor into one loaded block. Addresses at or above the block's emulated location are the
// console's absolute addresses; lower values are offsets into the block. Moves are free, every
// access is checked against the block; values are big-endian. fileName, a text that outlives
// the pointer, names the block's game file in the messages of accesses outside it; none for
// the engine's own data.
class ResourcePointer;
// "NAME: " of the game file a pointer's block came from, for the messages about its bytes that
// begin with the file's name; empty for a block of no file.
Common::String filePrefix(const ResourcePointer &ptr);

class ResourcePointer {
public:
	ResourcePointer();
	ResourcePointer(const uint8 *data, uint32 size, uint32 address, uint32 moduleLocation, const char *fileName = nullptr);
	ResourcePointer(uint8 *data, uint32 size, uint32 address, uint32 moduleLocation, const char *fileName = nullptr);
	// A writable pointer that owns its block.
	ResourcePointer(ByteBuffer &&data, uint32 size, uint32 address, uint32 moduleLocation, const char *fileName = nullptr);

	// Copies never own; the source must not own its block.
	ResourcePointer(const ResourcePointer &ptr);
	ResourcePointer &operator=(const ResourcePointer &ptr);
	ResourcePointer(ResourcePointer &&ptr);
	ResourcePointer &operator=(ResourcePointer &&ptr);

	const uint8 *operator()() const { return _dataStart + _offset; }
	const uint8 *operator++();
	const uint8 *operator++(int);
	ResourcePointer &operator+=(int n);
	ResourcePointer &operator=(const uint8 *position);

	uint8 operator[](int distance) const;
	uint16 readUINT16() const;
	int16 readSINT16() const;
	uint32 readUINT32() const;
	int32 readSINT32() const;
	uint16 readIncrUINT16();
	int16 readIncrSINT16();
	uint32 readIncrUINT32();
	int32 readIncrSINT32();
	void writeUINT16(uint16 value);
	void writeUINT32(uint32 value);

	ResourcePointer makePtr(uint32 address) const;
	ResourcePointer operator+(int n) const;
	// Entry k of a table of signed 16-bit offsets at the position, counted from the table.
	ResourcePointer getDataFromTable(int k) const;

	bool operator<(const ResourcePointer &ptr) const;
	bool operator>(const ResourcePointer &ptr) const;
	bool operator==(const ResourcePointer &ptr) const;

	// Stops the engine unless the bytes from the position to distance further lie in the block.
	void checkOffset(int distance, const char *name) const;

	uint32 offset() const { return _offset; }
	uint32 dataSize() const { return _dataSize; }
	uint32 moduleLocation() const { return _moduleLocation; }
	bool isWriteable() const { return _writeableDataStart != nullptr; }
	bool ownsBuffer() const { return (bool)_ownBuffer; }
	const char *fileName() const { return _fileName; }

private:
	void setAddress(uint32 address);

	const uint8 *_dataStart;
	uint32 _dataSize;
	uint8 *_writeableDataStart;
	uint32 _offset;
	uint32 _moduleLocation;
	ByteBuffer _ownBuffer;
	const char *_fileName;
};

// The native code of a scene module, run once a frame.
class SceneHandler {
public:
	virtual ~SceneHandler() {}
	virtual void operator()(GameState &state) = 0;
};

typedef SceneHandler *(*SceneHandlerCreator)(VeltrinkEngine *vm, SceneModule *module, FIO *fio);

// One loaded data module ("DATA_*.BIN"), with its scene handler when it has one.
class SceneModule {
public:
	// 97 creators by file index; none for most files.
	static const SceneHandlerCreator *const _shList;

	SceneModule(VeltrinkEngine *vm, FIO *fio, const char *fileName, int fileIndex);
	~SceneModule();

	ResourcePointer getPtr(int address) const;
	// The module's graphics-script table, at the address of the header's second 32-bit word.
	ResourcePointer getGfxData() const;
	void run(GameState &state);

	int fileIndex() const { return _fileIndex; }
	uint32 size() const { return _size; }
	bool hasSceneHandler() const { return (bool)_sceneHandler; }
	SceneHandler *sceneHandler() const { return _sceneHandler.get(); }

private:
	ByteBuffer _data;
	uint32 _size;
	VeltrinkEngine *_vm;
	FIO *_fio;
	int _fileIndex;
	const char *_fileName;
	Common::Path _resFile;
	Common::ScopedPtr<SceneHandler> _sceneHandler;
};

} // End of namespace Veltrink

#endif
