#ifndef SELVARIUM_BIGF_H
#define SELVARIUM_BIGF_H

#include "common/str.h"
#include "common/types.h"

namespace Selvarium {

// Reads the directory of a BIGF archive: checks the magic, walks the named entries and keeps
// where their data begin.
class BIGF {
public:
	// Opens the path ("/" separated) directly in the host's file system. A missing file or a
	// wrong magic is a fatal error.
	explicit BIGF(const Common::String &path);

	const Common::String &path() const { return _path; }
	uint32 dataStart() const { return _dataStart; }

private:
	Common::String _path;
	uint32 _dataStart;
};

} // End of namespace Selvarium

#endif
