/*
 * Opens an archive in the constructor, checks its magic and walks the directory, logging the name,
 * size and offset of each entry without storing them; callers can then ask for the path and the
 * position after the directory.
 */
#include "selvarium/bigf.h"

#include "common/debug.h"
#include "common/file.h"
#include "common/path.h"
#include "common/textconsole.h"

namespace Selvarium {

namespace {

const uint32 kMaxMagic = 80;

} // End of anonymous namespace

BIGF::BIGF(const Common::String &path) : _path(path), _dataStart(0) {
	Common::File file;
	if (!file.open(Common::Path(path, '/')))
		error("can't open %s", path.c_str());
	if (file.readString(0, kMaxMagic) != "BIGF\r\n")
		error("%s: invalid BIGF magic", path.c_str());
	for (;;) {
		Common::String name = file.readString();
		// The name's terminator is already consumed here, so the empty closing name leaves the
		// position just past the directory.
		if (name.empty() || file.eos())
			break;
		debug("name %s", name.c_str());
		uint32 size = file.readUint32LE();
		uint32 offset = file.readUint32LE();
		debug("size: %08x, offset: %08x", size, offset);
	}
	_dataStart = (uint32)file.pos();
	debug("data at %08zx", (size_t)_dataStart);
}

} // End of namespace Selvarium
