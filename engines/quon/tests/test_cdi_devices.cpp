/*
 * Runs CdiStreamPlayer::checkRtfFile() over a good one-sector file and copies of it with one
 * property changed each, to pin down which of them make it refuse a file.
 */
#include <gtest/gtest.h>

#include "common/memstream.h"

#include "fixtures/quon_fixture.h"
#include "quon/cdi/devices.h"

using namespace Quon;
using namespace QuonFixtures;

namespace {

TEST(QuonStreamPlayer, RtfFileCheck) {
	struct Case {
		const char *label;
		Bytes file;
		int32 expected;
		bool result;
	};
	Bytes good = rtfFile(0xBA16, 1);
	Bytes shortFile = good;
	// One byte short of a 2352-byte sector.
	shortFile.resize(2351);
	Bytes mode1 = good;
	// Byte 15 holds the sector's mode; bytes 16 to 19 are the subheader, repeated in 20 to 23, and
	// the data begins at 24.
	mode1[15] = 1;
	Bytes subheaders = good;
	subheaders[22] = 8;
	Bytes tag = good;
	tag[24 + 3] = 'X';
	Bytes twoSectors = good;
	twoSectors.push_back(good);
	const Case cases[] = {
		{ "good", good, 0xBA16, true },
		{ "any id", good, -1, true },
		{ "other id", good, 0xBA17, false },
		{ "not whole sectors", shortFile, -1, false },
		{ "mode 1", mode1, -1, false },
		{ "subheaders differ", subheaders, -1, false },
		{ "file number 2", rtfFile(0xBA16, 2), -1, false },
		{ "sub-mode 8", rtfFile(0xBA16, 1, 8), -1, false },
		{ "no RTFH", tag, -1, false },
		{ "two sectors", twoSectors, 0xBA16, true },
	};
	for (const Case &c : cases) {
		Common::MemoryReadStream stream(c.file.data(), c.file.size());
		// A value no case expects, so that a number never written is noticed.
		byte number = 0xEE;
		EXPECT_EQ(CdiStreamPlayer::checkRtfFile(stream, c.expected, &number), c.result) << c.label;
		if (c.result) {
			EXPECT_EQ(number, 1) << c.label;
		}
	}
}

} // End of anonymous namespace
