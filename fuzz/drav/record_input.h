#ifndef FUZZ_DRAV_RECORD_INPUT_H
#define FUZZ_DRAV_RECORD_INPUT_H

// The input of a fuzz target over a puzzle record and its packed progress: the first byte is
// the length of the progress, which ends the input; the bytes between them are the record.

#include <string>
#include <vector>

#include "common/array.h"
#include "common/str.h"
#include "common/util.h"

namespace DravFuzz {

inline std::vector<byte> recordInput(const std::vector<byte> &record, const std::string &progress) {
	std::vector<byte> out(1, (byte)progress.size());
	out.insert(out.end(), record.begin(), record.end());
	out.insert(out.end(), progress.begin(), progress.end());
	return out;
}

struct RecordInput {
	Common::Array<byte> record;
	Common::String progress;

	// False for an empty input.
	bool split(const byte *data, size_t size) {
		if (!size)
			return false;
		const size_t progressLength = MIN<size_t>(data[0], size - 1);
		const size_t recordEnd = size - progressLength;
		record = Common::Array<byte>(data + 1, data + recordEnd);
		progress = Common::String((const char *)data + recordEnd, progressLength);
		return true;
	}
};

} // End of namespace DravFuzz

#endif
