/*
 * Reading and writing both go through an owned stream that stays null while the file is closed.
 * The File::open overloads that look up a name or a node end in the one taking a stream, which
 * adopts it; the DumpFile ones end in the node overload. Each open closes the previous file first,
 * so a failed open leaves the object closed.
 */
#include "common/file.h"

namespace Common {

bool File::exists(const Path &filename) {
	return SearchMan.hasFile(filename);
}

bool File::open(const Path &filename) {
	return open(filename, SearchMan);
}

bool File::open(const Path &filename, const Archive &archive) {
	close();
	if (filename.empty())
		return false;
	SeekableReadStream *s = archive.createReadStreamForMember(filename);
	return open(s, filename.toString());
}

bool File::open(const FSNode &node) {
	close();
	if (!node.isValid() || node.isDirectory())
		return false;
	return open(node.createReadStream(), node.getPath().toString());
}

// Takes ownership, so the stream must not be the one already held: close() frees that before the
// reset.
bool File::open(SeekableReadStream *stream, const String &name) {
	close();
	if (!stream)
		return false;
	_handle.reset(stream);
	_name = name;
	// A member of an archive keeps the name its archive gave it ("ARCHIVE: member").
	setStreamName(stream->getStreamName().empty() ? name : stream->getStreamName());
	_closedEos = false;
	return true;
}

void File::close() {
	_handle.reset();
	_name.clear();
	setStreamName(String());
	_closedEos = false;
}

uint32 File::read(void *dataPtr, uint32 dataSize) {
	if (!_handle) {
		// A zero-byte read of a closed file leaves eos() and err() unset.
		if (dataSize)
			_closedEos = true;
		return 0;
	}
	return _handle->read(dataPtr, dataSize);
}

void File::clearErr() {
	_closedEos = false;
	if (_handle)
		_handle->clearErr();
}

namespace {

bool createFoldersFor(const Path &file) {
	FSNode target(file);
	StringArray parts = target.getPath().splitComponents();
	if (parts.empty())
		return false;
	Path cur("/");
	// Stops before the last part, the file itself: for /a/b/c.txt it visits /a, then /a/b.
	for (uint32 i = 0; i + 1 < parts.size(); i++) {
		cur.appendComponent(parts[i]);
		FSNode folder(cur);
		if (folder.isDirectory())
			continue;
		// Something that exists here is not a folder, so the path cannot be completed; folders
		// made earlier stay.
		if (folder.exists() || !folder.createDirectory())
			return false;
	}
	return true;
}

} // End of anonymous namespace

bool DumpFile::open(const Path &filename, bool createPath) {
	close();
	if (filename.empty())
		return false;
	if (createPath && !createFoldersFor(filename))
		return false;
	return open(FSNode(filename));
}

bool DumpFile::open(const FSNode &node) {
	close();
	if (!node.isValid() || node.isDirectory())
		return false;
	_handle.reset(node.createWriteStream());
	return isOpen();
}

void DumpFile::close() {
	// Finalizing needs the stream alive, so it precedes the reset; a second close finds null and
	// does nothing.
	if (_handle)
		_handle->finalize();
	_handle.reset();
}

uint32 DumpFile::write(const void *dataPtr, uint32 dataSize) {
	return _handle ? _handle->write(dataPtr, dataSize) : 0;
}

bool DumpFile::flush() {
	return _handle && _handle->flush();
}

} // End of namespace Common
