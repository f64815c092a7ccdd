/*
 * Drives CdiCompositor from two sides: the bus address space in which host buffers are registered,
 * and the calls made on numbered paths for tables, signal and cursor. Each test makes its own
 * compositor, so addresses begin at 0x1000 and table numbers at 1 again, and the expected numbers
 * hold only for the exact order of calls. The buffer calls refuse with 0 or nullptr, the path
 * calls with -1 and an errno. A path must be opened before its calls are taken, which
 * OpenCompositor does for the video path.
 */
#include <gtest/gtest.h>

#include "common/endian.h"
#include "testing/testing.h"

#include "quon/cdi/compositor.h"

using namespace Quon;

namespace {

// Four bytes a pixel, as the constructor ends in a fatal error for a format that is not 32 bits
// wide.
const Graphics::PixelFormat kBgra(4, 8, 8, 8, 8, 8, 16, 24, 0);

// A compositor with its video path open.
struct OpenCompositor {
	// A constructor cannot use ASSERT_EQ, which returns from the function around it, so a failed
	// open is recorded and the test runs on.
	OpenCompositor() : c(kBgra) { EXPECT_EQ(c.openPath("/video"), kCdiVideoPath); }
	CdiCompositor c;
};

// Ranges are given in steps of 256 bytes from 0x1000, each length rounded up: 257 bytes take 512,
// so the next buffer starts at 4608 + 512 = 5120.
TEST(QuonCompositor, BusAddressesFromTheFirstFreeRange) {
	CdiCompositor compositor(kBgra);
	byte a[1], b[1], c[1], d[1];
	EXPECT_EQ(compositor.registerBuffer(a, 100), 4096u);   // 256 bytes
	EXPECT_EQ(compositor.registerBuffer(b, 256), 4352u);   // exactly 256
	EXPECT_EQ(compositor.registerBuffer(c, 257), 4608u);   // 512 bytes
	EXPECT_EQ(compositor.registerBuffer(d, 1), 5120u);
	// Registered again: the same address, only the length changes.
	EXPECT_EQ(compositor.registerBuffer(a, 200), 4096u);
	compositor.unregisterBuffer(c);
	compositor.unregisterBuffer(c); // never registered now: ignored
	byte e[1], f[1];
	EXPECT_EQ(compositor.registerBuffer(e, 300), 4608u);   // the freed 512 bytes
	EXPECT_EQ(compositor.registerBuffer(f, 1), 5376u);     // behind the last one
	compositor.unregisterBuffer(a);
	// 600 bytes round up to 768, which do not fit between 4096 and b at 4352; the first room is
	// behind f, at 5376 + 256 = 5632.
	EXPECT_EQ(compositor.registerBuffer(a, 600), 5632u);   // the freed 256 bytes are too small
}

TEST(QuonCompositor, GrowthAndAFullSpaceAreRefused) {
	CdiCompositor compositor(kBgra);
	byte a[1], b[1], big[1], last[1];
	ASSERT_EQ(compositor.registerBuffer(a, 256), 0x1000u);
	ASSERT_EQ(compositor.registerBuffer(b, 256), 0x1100u);
	{
		// 257 bytes would need two steps, 0x1000 to 0x11FF, and b already starts at 0x1100.
		Testing::WarningLog log("CdiCompositor::registerBuffer()");
		// a cannot grow into b's range: refused, a keeps its 256 bytes.
		EXPECT_EQ(compositor.registerBuffer(a, 257), 0u);
		EXPECT_EQ(log.messages.size(), 1u);
	}
	EXPECT_EQ(compositor.hostPointer(0x1000, 256), a);
	// One byte more than the old length gives nullptr, which proves that the refused call did not
	// change the length.
	EXPECT_EQ(compositor.hostPointer(0x1000, 257), nullptr);
	// b is last: it may grow where nothing lies.
	EXPECT_EQ(compositor.registerBuffer(b, 1000), 0x1100u);
	// The rest of the 4 MiB space, then one more.
	uint32 rest = 0x400000 - 0x1100 - 1024;
	// b's 1000 bytes round up to 1024, so b ends at 0x1100 + 0x400 = 0x1500, and big fills the
	// space from there exactly to 0x400000.
	EXPECT_EQ(compositor.registerBuffer(big, rest), 0x1500u);
	Testing::WarningLog log("CdiCompositor::registerBuffer()");
	EXPECT_EQ(compositor.registerBuffer(last, 1), 0u);
	EXPECT_EQ(compositor.registerBuffer(big, rest + 1), 0u); // would leave the space
	ASSERT_EQ(log.messages.size(), 2u);
	EXPECT_EQ(log.messages[0], "CdiCompositor::registerBuffer(): The bus address space is full");
}

// Places in no buffer asked for field after field at a new address each time (a picture
// scrolled over an unregistered block): the first are told once each, and the records stop at
// their most instead of growing with each field; a block released takes its places with it.
TEST(QuonCompositor, PlacesInNoBufferAskedForAgainAndAgainAreKeptToTheirMost) {
	CdiCompositor compositor(kBgra);
	Common::Array<byte> block(4000, 0);
	Testing::WarningLog log("CdiCompositor::busAddress()");
	uint32 afterTen = 0;
	// Each pass asks twice for one new place: the second call must add neither a record nor a
	// warning.
	for (uint32 field = 0; field < 1000; field++) {
		EXPECT_EQ(compositor.busAddress(block.data() + field % 4000), 0u);
		EXPECT_EQ(compositor.busAddress(block.data() + field % 4000), 0u);
		if (field == 9)
			afterTen = compositor.toldPlaces();
	}
	EXPECT_EQ(afterTen, 10u);
	// Both counts hold only while kToldPlacesKept lies between 10 and 1000: ten places must fit,
	// and a thousand must reach the limit.
	EXPECT_EQ(compositor.toldPlaces(), (uint32)CdiCompositor::kToldPlacesKept);
	EXPECT_EQ(log.messages.size(), (uint32)CdiCompositor::kToldPlacesKept);
	compositor.forgetToldPlaces(block.data(), block.size());
	EXPECT_TRUE(compositor.toldPlaces() == 0);
	// What is loaded there next is told of afresh.
	EXPECT_EQ(compositor.busAddress(block.data()), 0u);
	EXPECT_EQ(log.messages.size(), (uint32)CdiCompositor::kToldPlacesKept + 1);
}

TEST(QuonCompositor, BusAndHostAddressesOfBytesInsideBuffers) {
	CdiCompositor compositor(kBgra);
	byte a[10], b[300];
	compositor.registerBuffer(a, 10);
	compositor.registerBuffer(b, 300);
	// a's 10 bytes occupy a whole step of 256, which puts b at 0x1100.
	EXPECT_EQ(compositor.busAddress(a + 9), 0x1009u);
	EXPECT_EQ(compositor.busAddress(b + 299), 0x1100u + 299);
	{
		Testing::WarningLog log("CdiCompositor::busAddress()");
		byte other[2];
		EXPECT_EQ(compositor.busAddress(other), 0u);
		ASSERT_EQ(log.messages.size(), 1u);
		EXPECT_EQ(log.messages[0], "CdiCompositor::busAddress(): The buffer is not registered");
		// Asked again for the same place (a picture shown field after field), it is not told
		// again; another place is.
		EXPECT_EQ(compositor.busAddress(other), 0u);
		EXPECT_EQ(log.messages.size(), 1u);
		EXPECT_EQ(compositor.busAddress(other + 1), 0u);
		EXPECT_EQ(log.messages.size(), 2u);
	}
	// Offset 4 plus 6 bytes ends exactly at a's length of 10; the range asked for must lie wholly
	// inside the registered length.
	EXPECT_EQ(compositor.hostPointer(0x1004, 6), a + 4);
	EXPECT_EQ(compositor.hostPointer(0x1004, 7), nullptr); // past the registered length
	EXPECT_EQ(compositor.hostPointer(0x100A, 1), nullptr); // in the rounding, not the buffer
	uint32 avail = 99;
	// hostSpan() takes no length but reports what is left: 300 - 100 = 200 bytes.
	EXPECT_EQ(compositor.hostSpan(0x1100 + 100, &avail), b + 100);
	EXPECT_EQ(avail, 200u);
	// 0xFFF is the byte before the first range. A miss must also set the count to 0, or a caller
	// would go on with the 200 of the call before.
	EXPECT_EQ(compositor.hostSpan(0xFFF, &avail), nullptr);
	EXPECT_EQ(avail, 0u);
}

TEST(QuonCompositor, WarnsOfAnUnregisteredStartAddressOnce) {
	CdiCompositor compositor(kBgra);
	Testing::WarningLog log("CdiCompositor::warnUnregisteredAddress()");
	compositor.warnUnregisteredAddress(0x2345);
	// Another address, yet no second warning: this one is told once for the compositor, while
	// busAddress() tells once for each place.
	compositor.warnUnregisteredAddress(0x6789);
	ASSERT_EQ(log.messages.size(), 1u);
	EXPECT_EQ(log.messages[0], "CdiCompositor::warnUnregisteredAddress(): The video start address 0x002345 does not name a registered buffer");
}

TEST(QuonCompositor, NeedsA32BitFormat) {
	EXPECT_TRUE(Testing::expectFatalError([] { CdiCompositor c(Graphics::PixelFormat::createFormatCLUT8()); },
	                                      "CdiCompositor::CdiCompositor(): A 32-bit output format is required"));
	CdiCompositor c(kBgra);
	EXPECT_EQ(c.screen().w, 384);
	EXPECT_EQ(c.screen().h, 240);
	// The bottom right pixel shows that the screen starts out black up to its last byte.
	EXPECT_EQ(c.screen().getPixel(383, 239), kBgra.RGBToColor(0, 0, 0));
}

TEST(QuonCompositor, Paths) {
	CdiCompositor c(kBgra);
	EXPECT_EQ(c.dcCrfct(kCdiVideoPath, 0, 4, 0), -1); // before "/video" is opened
	EXPECT_EQ(c.getErrno(), kCdiErrBadPath);
	EXPECT_EQ(c.openPath("/audio"), -1);
	EXPECT_EQ(c.getErrno(), kCdiErrBadArgument);
	EXPECT_EQ(c.openPath("/video"), 3);
	// Opening again gives the same number and counts nothing: the single closePath(3) below is
	// enough to close the path.
	EXPECT_EQ(c.openPath("/video"), 3);
	EXPECT_EQ(c.openPath("/pointer"), 5);
	// The cursor calls belong to the video path; the pointer path is refused although it is open.
	EXPECT_EQ(c.gcShow(kCdiPointerPath), -1);
	EXPECT_EQ(c.getErrno(), kCdiErrBadPath);
	EXPECT_TRUE(c.checkPointerPath(5));
	int32 fct = c.dcCrfct(3, 0, 4, 0);
	EXPECT_EQ(c.dcExec(3, fct, fct), 0);
	EXPECT_TRUE(c.displayRunning());
	// Closing the video path also stops the display that dcExec() started.
	EXPECT_EQ(c.closePath(3), 0);
	EXPECT_FALSE(c.displayRunning());
	// The errno still holds kCdiErrBadPath from gcShow() above, so it is cleared to show that the
	// second close sets it.
	c.setErrno(0);
	EXPECT_EQ(c.closePath(3), -1);
	EXPECT_EQ(c.getErrno(), kCdiErrBadPath);
	EXPECT_EQ(c.closePath(5), 0);
	EXPECT_FALSE(c.checkPointerPath(5));
}

TEST(QuonCompositor, TablesAndTheirBounds) {
	OpenCompositor o;
	CdiCompositor &c = o.c;
	int32 fct = c.dcCrfct(3, 0, 4, 0);
	int32 lct = c.dcCrlct(3, 1, 481, 0);
	EXPECT_EQ(fct, 1);
	EXPECT_EQ(lct, 1);
	ASSERT_NE(c.getLct(lct), nullptr);
	EXPECT_EQ(c.getLct(lct)->rowCount, 241);
	EXPECT_EQ(c.getLct(lct)->instructions[241 * 8 - 1], kCdiNoOperation);
	EXPECT_EQ(c.getFct(fct)->instructions.size(), 4u);
	EXPECT_EQ(c.getFct(2), nullptr);
	EXPECT_EQ(c.getLct(0), nullptr);
	int32 small = c.dcCrlct(3, 0, 8, 0); // 4 rows

	byte words[16];
	WRITE_BE_UINT32(words, 0x11223344);
	WRITE_BE_UINT32(words + 4, 0x55667788);
	WRITE_BE_UINT32(words + 8, 0x99AABBCC);
	WRITE_BE_UINT32(words + 12, 0xDDEEFF00);
	struct Case {
		const char *label;
		int32 result;
	};
	// The calls run in this order while the array is built, so the contents checked further down
	// are what all of them together left behind.
	const Case cases[] = {
		{ "crfct plane 2", c.dcCrfct(3, 2, 4, 0) },
		{ "crlct flags", c.dcCrlct(3, 0, 4, 0x10000 | 1) },
		{ "wrli line 481", c.dcWrli(3, lct, 481, 2, 0xC0000001) },
		{ "wrli line 482", c.dcWrli(3, lct, 482, 2, 0) },
		{ "wrli column 8", c.dcWrli(3, lct, 0, 8, 0) },
		{ "wrli unknown lct", c.dcWrli(3, 9, 0, 0, 0) },
		{ "llnk to line 3", c.dcLlnk(3, small, 6, lct, 3) },
		{ "llnk past the target", c.dcLlnk(3, small, 6, small, 8) },
		{ "pwrlct columns 6-7", c.dcPwrlct(3, small, 1, 6, 2, 2, words) },
		{ "pwrlct columns 7-8", c.dcPwrlct(3, small, 1, 7, 1, 2, words) },
		{ "pwrlct rows 3-4", c.dcPwrlct(3, small, 3, 0, 2, 1, words) },
		{ "wrfi index 3", c.dcWrfi(3, fct, 3, 0x40001000) },
		{ "wrfi index 4", c.dcWrfi(3, fct, 4, 0) },
		{ "wrfct 1..3", c.dcWrfct(3, fct, 1, 2, words) },
		{ "wrfct 3..4", c.dcWrfct(3, fct, 3, 2, words) },
		{ "flnk line 480", c.dcFlnk(3, fct, lct, 480) },
		{ "flnk line 482", c.dcFlnk(3, fct, lct, 482) },
		{ "flnk unknown fct", c.dcFlnk(3, 7, lct, 0) },
	};
	const bool ok[] = { false, false, true, false, false, false, true, false, true, false, false,
	                    true, false, true, false, true, false, false };
	for (uint i = 0; i < ARRAYSIZE(cases); i++) {
		c.setErrno(0);
		EXPECT_EQ(cases[i].result, ok[i] ? 0 : -1) << cases[i].label;
	}
	c.dcWrli(3, lct, 482, 0, 0);
	EXPECT_EQ(c.getErrno(), kCdiErrBadArgument);

	const CdiCompositor::LineTable &big = *c.getLct(lct);
	EXPECT_EQ(big.instructions[240 * 8 + 2], 0xC0000001u);
	const CdiCompositor::LineTable &rows = *c.getLct(small);
	EXPECT_EQ(rows.instructions[3 * 8 + 7], 0x30010001u); // link to row 1 of LCT 1
	EXPECT_EQ(rows.instructions[1 * 8 + 6], 0x11223344u);
	// The refused write to columns 7-8 would have put 0x11223344 here: a block that does not fit
	// is not written in part.
	EXPECT_EQ(rows.instructions[1 * 8 + 7], 0x55667788u);
	EXPECT_EQ(rows.instructions[2 * 8 + 6], 0x99AABBCCu);
	EXPECT_EQ(rows.instructions[2 * 8 + 7], 0xDDEEFF00u);
	const CdiCompositor::FieldTable &field = *c.getFct(fct);
	EXPECT_EQ(field.instructions[0], kCdiNoOperation);
	EXPECT_EQ(field.instructions[1], 0x11223344u);
	EXPECT_EQ(field.instructions[2], 0x55667788u);
	// Still the value of the dcWrfi() call, since the refused dcWrfct() from index 3 wrote
	// nothing.
	EXPECT_EQ(field.instructions[3], 0x40001000u);
	EXPECT_EQ(field.linkedLct, lct);
	EXPECT_EQ(field.linkedRow, 240);
}

TEST(QuonCompositor, SignalAndCursorRegisters) {
	OpenCompositor o;
	CdiCompositor &c = o.c;
	EXPECT_EQ(c.dcSsig(3, 0x10104, 0), 0);
	EXPECT_TRUE(c.signalArmed());
	// Only the low 16 bits of the signal number are kept: 0x10104 becomes 0x104.
	EXPECT_EQ(c.videoSignal(), 0x104);

	// The top bit of each byte makes one bit of the colour, the highest byte giving 8 and the
	// lowest 1: 0x00008080 gives 2 + 1 = 3, and 0x7F7F7F7F gives 0.
	const struct {
		uint32 argument;
		uint32 colour;
	} colours[] = { { 0xFFFFFFFF, 15 }, { 0x00FF0000, 4 }, { 0x80000000, 8 }, { 0x7F7F7F7F, 0 }, { 0x00008080, 3 } };
	for (const auto &k : colours) {
		c.gcCol(3, k.argument);
		EXPECT_EQ(c.cursor().colour, k.colour) << std::hex << k.argument;
	}
	byte pattern[32] = {};
	pattern[0] = 0x80;
	pattern[31] = 0x01;
	EXPECT_EQ(c.gcPtn(3, 7, -3, 16, 16, 0, pattern), 0);
	// Two bytes make a row, the first one the high half.
	EXPECT_EQ(c.cursor().pattern[0], 0x8000);
	EXPECT_EQ(c.cursor().pattern[15], 0x0001);
	EXPECT_EQ(c.cursor().hotY, -3);
	// The low half, 0xFFFE, is read as -2; bit 16 is dropped.
	c.gcPos(3, 0x1FFFE, 20); // 16-bit signed
	EXPECT_EQ(c.cursor().x, -2);
	c.gcOrg(3, 4, 6);
	EXPECT_EQ(c.cursor().originY, 6);
	c.gcShow(3);
	EXPECT_EQ(c.cursor().visible, 1);
	c.gcHide(3);
	EXPECT_EQ(c.cursor().visible, 0);
	EXPECT_EQ(c.gcBlnk(3, 1), 0);
	EXPECT_EQ(c.dcIntl(3, 1), 0);
	// 5 is the pointer path, which this call does not take.
	EXPECT_EQ(c.dcSetcmp(5, 1), -1);
}

} // End of anonymous namespace
