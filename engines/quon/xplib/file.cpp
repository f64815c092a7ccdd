/*
 * Opens, reads and closes files that _openFiles owns, handing callers plain pointers. Such a
 * pointer is dead once closeFile has removed its entry. A missing file, a failed open or a short
 * read ends in error(), which does not return.
 */
#include "common/file.h"
#include "common/textconsole.h"

#include "quon/xplib/xplib.h"

namespace Quon {

namespace {

const char kMissingFile[] = "File does not exist.";
const char kDiscError[] = "Disc error.  The Disc may be dirty.";

} // End of anonymous namespace

Common::File *XpLib::openFile(const Common::String &path, int16 mode) {
	(void)mode; // reading is the only mode
	Common::ScopedPtr<Common::File> file(new Common::File());
	if (!Common::File::exists(Common::Path(path, '/')))
		fileError(kMissingFile, path);
	file->open(Common::Path(path, '/'));
	if (!file->isOpen())
		fileError(kDiscError, path);
	_openFiles.push_back(Common::ScopedPtr<Common::File>(file.release()));
	return _openFiles.back().get();
}

// A pointer that isn't in the list is ignored.
void XpLib::closeFile(Common::File *file) {
	for (uint i = 0; i < _openFiles.size(); i++) {
		if (_openFiles[i].get() == file) {
			if (file->isOpen())
				file->close();
			_openFiles.remove_at(i);
			return;
		}
	}
}

bool XpLib::readFile(Common::File *file, void *buffer, uint32 &size) {
	uint32 wanted = size;
	size = file->read(buffer, wanted);
	if (size < wanted)
		fileError(kDiscError, file->getName());
	return true;
}

bool XpLib::setFilePos(Common::File *file, int32 position, int32 origin) {
	// The origin is an offset to add, not a seek mode: position 50 with origin 100 seeks to 150.
	// The 64-bit sum can't overflow.
	return file->seek((int64)position + origin, SEEK_SET);
}

void XpLib::fileError(const char *message, const Common::String &fileName) {
	stopAllCycles();
	// The player learns which file it was.
	error("%s (%s)", message, fileName.c_str());
}

} // End of namespace Quon
