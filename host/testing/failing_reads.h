#ifndef TESTING_FAILING_READS_H
#define TESTING_FAILING_READS_H

// Files of the real file system whose reads fail part way, as on a scratched disc, a network
// share that went away or a memory stick pulled out: while a FailingReads lives, every read of
// a file whose path ends in the name given that reaches byte `from` or later fails with EIO once
// it has given the bytes before it (or, with kSeeksFail, every seek of it fails with EIO). Only
// files opened while it lives are hit, through the C library's streams (fopen, fread, fseeko) or
// its descriptors (open, read), for which it stands in in the test program that uses it; one
// lives at a time.

#include "common/str.h"

namespace Testing {

class FailingReads {
public:
	enum Fault { kReadsFail, kSeeksFail };

	FailingReads(const Common::String &fileName, long long from, Fault fault = kReadsFail);
	~FailingReads();
	FailingReads(const FailingReads &) = delete;
	FailingReads &operator=(const FailingReads &) = delete;

	// How many reads or seeks were failed.
	int failures() const;
};

} // End of namespace Testing

#endif
