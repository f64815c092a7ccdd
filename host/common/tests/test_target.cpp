#include "common/endian.h"
#include "common/types.h"

#include <gtest/gtest.h>

#include <string.h>

namespace {

// The big-endian build must really run as the plug-ins' target does: most significant byte first,
// 32-bit pointers and words. It runs first in that suite (scripts/test-be).
TEST(BigEndianTarget, BytesAreMostSignificantFirstAndPointersAre32Bit) {
#ifndef TAVRINO_BIG_ENDIAN_TARGET
	GTEST_SKIP() << "not the big-endian build";
#else
	const uint32 word = 0x01020304;
	byte first;
	memcpy(&first, &word, 1);
	EXPECT_EQ(first, 1);
	EXPECT_EQ(sizeof(void *), 4u);
	EXPECT_EQ(sizeof(long), 4u);
	EXPECT_EQ(sizeof(size_t), 4u);
#ifndef TAVRINO_BIG_ENDIAN
	ADD_FAILURE() << "the host's byte-order helpers take this build for little-endian";
#endif
	EXPECT_EQ(TO_BE_32(word), word);
#endif
}

} // End of anonymous namespace
