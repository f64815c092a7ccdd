#include <gtest/gtest.h>

#include <string.h>

#include "common/array.h"

#include "quon/xplib/xplib.h"

using namespace Quon;

namespace {

typedef Common::Array<byte> Bytes;

// Decodes coded rows with one of the run-length routines into a buffer pre-set to fill.
Bytes decode(int kind, const Bytes &code, uint16 width, uint16 height, byte fill = 0xEE) {
	Bytes out(width * height, fill);
	XpLib::dispatchBlit(kind, code.data(), width, code.size(), out.data(), width, width, height);
	return out;
}

Bytes row(std::initializer_list<byte> pixels) {
	return Bytes(pixels.begin(), pixels.size());
}

TEST(QuonBlit, RunLengthRows) {
	struct Case {
		const char *label;
		int kind;
		Bytes code;
		uint16 width, height;
		Bytes expected;
	};
	Bytes fiveThenZero(20, 0);
	memset(fiveThenZero.data(), 5, 16);
	Bytes threeKept(8, 0xEE);
	threeKept[0] = 3;
	Bytes twoRows = row({ 1, 2, 7, 7, 9, 9, 9, 9 });
	Bytes overlong = row({ 4, 4, 4, 4, 1, 2, 3, 4 });
	Bytes truncated(8, 0xEE);
	truncated[0] = 6;
	truncated[1] = 6;
	const Case cases[] = {
		{ "run then rest", XpLib::kBlitRle, row({ 0x85, 0x10, 0x80, 0x00 }), 20, 1, fiveThenZero },
		{ "masked literal and rest", XpLib::kBlitRleMask, row({ 0x03, 0x00, 0x80, 0x00 }), 8, 1, threeKept },
		{ "terminator covering nothing", XpLib::kBlitRle, row({ 1, 2, 0x87, 0x02, 0x80, 0x00, 0x89, 0x00 }), 4, 2,
		  twoRows },
		// A row longer than its width loses its extra pixels; the next row starts at its terminator.
		{ "row too long", XpLib::kBlitRle, row({ 0x84, 0x09, 0x85, 0x00, 1, 2, 3, 4, 5, 6, 0x80, 0x00 }), 4, 2,
		  overlong },
		// Data that end inside a row leave the rest untouched.
		{ "data end", XpLib::kBlitRle, row({ 0x86, 0x02, 0x81 }), 4, 2, truncated },
	};
	for (const Case &c : cases)
		EXPECT_EQ(decode(c.kind, c.code, c.width, c.height), c.expected) << c.label;
}

TEST(QuonBlit, RunLengthDataSize) {
	Bytes code = row({ 0x85, 0x10, 0x80, 0x00, 0x01, 0x7F, 0x80, 0x00, 0xFF, 0x00 });
	EXPECT_EQ(XpLib::rleDataSize(code.data(), code.size(), 1), 4);
	EXPECT_EQ(XpLib::rleDataSize(code.data(), code.size(), 2), 8);
	EXPECT_EQ(XpLib::rleDataSize(code.data(), code.size(), 3), 10);
	EXPECT_EQ(XpLib::rleDataSize(code.data(), code.size(), 9), 10); // no more rows than data
	EXPECT_EQ(XpLib::rleDataSize(code.data(), 3, 1), 3);
}

TEST(QuonBlit, PlainMaskedAndComposite) {
	Bytes src = row({ 1, 0, 2, 9, 0, 3, 9, 9 }); // two rows of 3, pitch 4
	Bytes dst(6, 0xEE);
	XpLib::blit(src.data(), 4, dst.data(), 3, 3, 2);
	EXPECT_EQ(dst, row({ 1, 0, 2, 0, 3, 9 }));
	dst = Bytes(6, 0xEE);
	XpLib::maskBlit(src.data(), 4, dst.data(), 3, 3, 2);
	EXPECT_EQ(dst, row({ 1, 0xEE, 2, 0xEE, 3, 9 }));

	Bytes front = row({ 0, 5, 0, 6 }), back = row({ 7, 7, 8, 8 }), out(4, 0);
	XpLib::compositeBlit(front.data(), back.data(), out.data(), 2, 2, 2);
	EXPECT_EQ(out, row({ 7, 5, 8, 6 }));

	// Kinds outside the table draw nothing.
	Bytes untouched(6, 0xEE);
	XpLib::dispatchBlit(4, src.data(), 4, src.size(), untouched.data(), 3, 3, 2);
	XpLib::dispatchBlit(-1, src.data(), 4, src.size(), untouched.data(), 3, 3, 2);
	EXPECT_EQ(untouched, Bytes(6, 0xEE));
}

TEST(QuonBlit, TransparentRowsComposeOnceAndCopyOnce) {
	// Row 0 entirely transparent, row 1 a literal 0 (back) and a run of 4.
	Bytes code = row({ 0x80, 0x00, 0x00, 0x84, 0x00 });
	Bytes back = row({ 1, 2, 3, 4, 5, 6 }); // width 3
	Bytes front(6, 0xEE);
	byte flags[2] = { 0, 0 };
	XpLib::rleCompositeBlit(code.data(), code.size(), back.data(), front.data(), 3, 2, flags);
	EXPECT_EQ(front, row({ 1, 2, 3, 4, 4, 4 }));
	EXPECT_EQ(flags[0], XpLib::kRowComposed);
	EXPECT_EQ(flags[1], 0);

	Bytes frame(6, 0);
	XpLib::dirtyBlit(front.data(), frame.data(), 3, 2, flags);
	EXPECT_EQ(frame, front);
	EXPECT_EQ(flags[0], XpLib::kRowCopied);

	// Decoded again over a changed back: the transparent row keeps its bytes (flag 3 and 2 alike),
	// and the copier leaves a copied row alone.
	for (byte flag : { XpLib::kRowCopied, XpLib::kRowComposed }) {
		flags[0] = flag;
		Bytes back2(6, 9);
		Bytes front2 = front;
		XpLib::rleCompositeBlit(code.data(), code.size(), back2.data(), front2.data(), 3, 2, flags);
		EXPECT_EQ(front2, row({ 1, 2, 3, 9, 4, 4 })) << (int)flag;
		EXPECT_EQ(flags[0], flag);
	}
	flags[0] = XpLib::kRowCopied;
	Bytes frame2(6, 0);
	XpLib::dirtyBlit(front.data(), frame2.data(), 3, 2, flags);
	EXPECT_EQ(frame2, row({ 0, 0, 0, 4, 4, 4 }));
}

TEST(QuonBlit, ClippingAndWholeRunLengthPictures) {
	Bytes pixels(16 * 16);
	for (uint i = 0; i < pixels.size(); i++)
		pixels[i] = (byte)(i % 16 + 1);
	// The same picture, run-length coded: 16 literal rows.
	Bytes code;
	for (int y = 0; y < 16; y++) {
		for (int x = 0; x < 16; x++)
			code.push_back((byte)(x + 1));
		code.push_back(0x80);
		code.push_back(0x00);
	}
	Bytes screen(320 * 200, 0);
	XPPicDesc dst;
	dst.pixels = screen.data();
	dst.width = 320;
	dst.height = 200;

	struct Case {
		const char *label;
		bool rle;
		int16 x, y;
		bool drawn;
		Common::Rect rect;
	};
	const Case cases[] = {
		{ "plain at (-4,-4)", false, -4, -4, true, Common::Rect(0, 0, 12, 12) },
		{ "plain at (310,195)", false, 310, 195, true, Common::Rect(310, 195, 320, 200) },
		{ "plain off the left", false, -16, 0, false, Common::Rect() },
		{ "plain far off", false, 32760, 32760, false, Common::Rect() },
		{ "rle at (-4,-4)", true, -4, -4, false, Common::Rect() },
		{ "rle at (0,0)", true, 0, 0, true, Common::Rect(0, 0, 16, 16) },
		{ "rle at (304,184)", true, 304, 184, true, Common::Rect(304, 184, 320, 200) },
	};
	for (const Case &c : cases) {
		memset(screen.data(), 0, screen.size());
		XPPicDesc src;
		src.pixels = c.rle ? code.data() : pixels.data();
		src.dataSize = c.rle ? code.size() : 0;
		src.width = 16;
		src.height = 16;
		src.flags = c.rle ? XPPicDesc::kFlagRle : 0;
		Common::Rect drawn(-1, -1, -1, -1);
		EXPECT_EQ(XpLib::clipAndBlit(src, dst, c.x, c.y, &drawn), c.drawn) << c.label;
		if (!c.drawn) {
			EXPECT_EQ(drawn, Common::Rect(-1, -1, -1, -1)) << c.label;
			continue;
		}
		EXPECT_EQ(drawn, c.rect) << c.label;
		// The top-left drawn pixel comes from the picture's matching column.
		int col = c.rect.left - c.x;
		EXPECT_EQ(screen[c.rect.top * 320 + c.rect.left], col + 1) << c.label;
		EXPECT_EQ(screen[(c.rect.bottom - 1) * 320 + c.rect.right - 1], (c.rect.right - 1 - c.x) + 1) << c.label;
	}
	// Without a rectangle to fill in.
	XPPicDesc src;
	src.pixels = pixels.data();
	src.width = src.height = 16;
	src.flags = XPPicDesc::kFlagTransparent;
	EXPECT_TRUE(XpLib::clipAndBlit(src, dst, 100, 100, nullptr));
}

} // End of anonymous namespace
