#ifndef COMMON_FILE_H
#define COMMON_FILE_H

#include "common/fs.h"
#include "common/archive.h"

namespace Common {

// A read-only file. open(path) finds the file through an archive, by default the global search
// manager (so case does not matter and relative paths are searched in the game folder); it
// never opens a plain path of the file system directly. Reads of a closed file give nothing
// and set eos() and err().
class File : public SeekableReadStream {
public:
	File() {}
	~File() override { close(); }
	File(const File &) = delete;
	File &operator=(const File &) = delete;

	static bool exists(const Path &filename);

	virtual bool open(const Path &filename);
	virtual bool open(const Path &filename, const Archive &archive);
	virtual bool open(const FSNode &node);
	// Takes over an open stream (null fails); name is what getName() reports.
	virtual bool open(SeekableReadStream *stream, const String &name);
	virtual void close();

	bool isOpen() const { return (bool)_handle; }
	const char *getName() const { return _name.c_str(); }

	uint32 read(void *dataPtr, uint32 dataSize) override;
	bool eos() const override { return _handle ? _handle->eos() : _closedEos; }
	bool err() const override { return _handle ? _handle->err() : _closedEos; }
	void clearErr() override;
	int64 pos() const override { return _handle ? _handle->pos() : 0; }
	int64 size() const override { return _handle ? _handle->size() : 0; }
	bool seek(int64 offset, int whence = SEEK_SET) override { return _handle && _handle->seek(offset, whence); }

protected:
	ScopedPtr<SeekableReadStream> _handle;
	String _name;
	bool _closedEos = false;
};

// A file written on disk. open() creates it or truncates it. A path is taken as it is (a
// relative one from the current working folder). When it cannot be opened nothing is written.
class DumpFile : public SeekableWriteStream {
public:
	DumpFile() {}
	~DumpFile() override { close(); }
	DumpFile(const DumpFile &) = delete;
	DumpFile &operator=(const DumpFile &) = delete;

	// With createPath the missing folders of the path are created first.
	virtual bool open(const Path &filename, bool createPath = false);
	virtual bool open(const FSNode &node);
	// Finishes and closes the file.
	virtual void close();

	bool isOpen() const { return (bool)_handle; }

	uint32 write(const void *dataPtr, uint32 dataSize) override;
	bool flush() override;
	void finalize() override { flush(); }
	bool err() const override { return _handle ? _handle->err() : false; }
	void clearErr() override { if (_handle) _handle->clearErr(); }
	int64 pos() const override { return _handle ? _handle->pos() : 0; }
	int64 size() const override { return _handle ? _handle->size() : 0; }
	bool seek(int64 offset, int whence = SEEK_SET) override { return _handle && _handle->seek(offset, whence); }

protected:
	ScopedPtr<SeekableWriteStream> _handle;
};

} // End of namespace Common

#endif
