/*
 * Writes small Macintosh resource files into the test host's game folder, opens them through a
 * Toolbox and checks what its lookups return. The tests cover the order in which open files are
 * searched, handles after release or detach, and damaged resources. Each test must write its files
 * before opening them, because a lookup sees only files already opened. The icon test also draws a
 * loaded icon and checks single pixels.
 */
#include <gtest/gtest.h>

#include "graphics/tests/mactoolbox/toolbox_canvas.h"
#include "graphics/tests/mactoolbox/toolbox_writers.h"
#include "testing/testing.h"

using namespace ToolboxTest;
using namespace ToolboxWriters;
using FormatWriters::MacResource;
using Common::Rect;

namespace {

const uint32 kSCOT = 0x53434F54, kPICT = 0x50494354, kICON = 0x49434F4E;

Bytes text(const std::string &s) {
	return Bytes(s.begin(), s.end());
}

class MacToolboxResources : public Testing::HostFixture {
protected:
	void writeFile(const std::string &name, const std::vector<MacResource> &res) {
		const Bytes b = writeResourceFile(res, name);
		// A failed ASSERT here leaves only this helper, so the calling test runs on and fails at
		// its OpenResFile check.
		ASSERT_TRUE(host().writeGameFile(name.c_str(), b.data(), (uint32)b.size()));
	}
	// An empty handle gives a visible marker, so a failed lookup shows as a text mismatch instead
	// of being dereferenced.
	std::string str(const Handle &h) { return h ? std::string(h->begin(), h->end()) : std::string("<none>"); }
};

} // End of anonymous namespace

// The current file first, then the files opened before it; UseResFile switches.
TEST_F(MacToolboxResources, OpenSearchAndSwitch) {
	Rect frame;
	Toolbox::SetRect(frame, 0, 0, 20, 10);
	// Table 1 is in both files with different text, so the text read tells which file answered;
	// tables 2 and 9 are in one file each.
	writeFile("Program", { { kSCOT, 1, "", text("program table") }, { kSCOT, 2, "", text("only here") },
	                       { kPICT, 5, "", PictWriter(frame).finish() } });
	writeFile("Data/Puzzles", { { kSCOT, 1, "", text("puzzles table") }, { kSCOT, 9, "", text("puzzles only") } });
	Toolbox tb;
	EXPECT_EQ(-1, tb.CurResFile());
	EXPECT_EQ(-1, tb.OpenResFile("Missing"));
	const int16 program = tb.OpenResFile("Program");
	ASSERT_NE(-1, program);
	EXPECT_EQ(program, tb.CurResFile());
	// With ':' as separator this path names the file written above as Data/Puzzles.
	const int16 puzzles = tb.OpenResFile(Common::Path("Data:Puzzles", ':'));
	ASSERT_NE(-1, puzzles);
	EXPECT_NE(program, puzzles);
	EXPECT_EQ(puzzles, tb.CurResFile());
	EXPECT_EQ("puzzles table", str(tb.GetResource(kSCOT, 1)));
	EXPECT_EQ("only here", str(tb.GetResource(kSCOT, 2)));
	EXPECT_FALSE(tb.GetResource(kSCOT, 3));
	EXPECT_EQ("puzzles only", str(tb.GetResource(kSCOT, 9)));
	tb.UseResFile(program);
	// The file opened after the current one is not searched.
	EXPECT_FALSE(tb.GetResource(kSCOT, 9));
	EXPECT_EQ("program table", str(tb.GetResource(kSCOT, 1)));
	tb.UseResFile(99); // unknown: the current file stays
	EXPECT_EQ(program, tb.CurResFile());
	PicHandle pic = tb.GetPicture(5);
	ASSERT_TRUE(pic);
	EXPECT_EQ(frame, pic->picFrame);
	EXPECT_FALSE(tb.GetPicture(6));
}

// A loaded resource is kept until released or detached; the caller's handle stays good.
TEST_F(MacToolboxResources, ReleaseAndDetach) {
	writeFile("Program", { { kSCOT, 1, "", text("table") }, { kPICT, 7, "", PictWriter(Rect(4, 4)).finish() } });
	Toolbox tb;
	ASSERT_NE(-1, tb.OpenResFile("Program"));
	Handle a = tb.GetResource(kSCOT, 1);
	EXPECT_EQ(a, tb.GetResource(kSCOT, 1));
	tb.ReleaseResource(a);
	EXPECT_EQ("table", str(a));
	// The second load must give a new handle with equal bytes, which shows that the release
	// dropped the kept one.
	Handle b = tb.GetResource(kSCOT, 1);
	EXPECT_NE(a, b);
	EXPECT_EQ("table", str(b));
	PicHandle p = tb.GetPicture(7);
	EXPECT_EQ(p, tb.GetPicture(7));
	tb.DetachResource(p);
	PicHandle q = tb.GetPicture(7);
	EXPECT_NE(p, q);
	// The handles differ after the detach, so the picture bytes are compared instead.
	EXPECT_EQ(p->data, q->data);
}

TEST_F(MacToolboxResources, IconsAndShortResources) {
	std::vector<std::string> rows(32, std::string(32, '.'));
	rows[0] = "#...............................";
	rows[31] = "...............................#";
	// A 32 x 32 icon at one bit a pixel takes 128 bytes, so 100 are too few.
	writeFile("Program", { { kICON, 257, "", writeICON(rows) }, { kICON, 258, "", Bytes(100, 0xFF) },
	                       { kPICT, 1, "", Bytes(8, 0) } });
	Toolbox tb;
	ASSERT_NE(-1, tb.OpenResFile("Program"));
	Testing::WarningLog log("Toolbox");
	EXPECT_FALSE(tb.GetIcon(258)) << "an icon of 100 bytes";
	EXPECT_FALSE(tb.GetPicture(1)) << "a picture without its frame";
	// One warning for each refused resource.
	EXPECT_EQ(2u, log.messages.size());
	Handle icon = tb.GetIcon(257);
	ASSERT_TRUE(icon);
	// Plotted at twice its size: each icon pixel covers 2 x 2.
	ToolboxCanvas c(80, 80);
	c.stripes();
	Rect r;
	// The arguments run left, top, right, bottom: 64 x 64 pixels from (4, 6). Canvas (67, 69) is
	// icon pixel (63 / 2, 63 / 2) = (31, 31), the black corner; (65, 67) is (30, 30), white.
	Toolbox::SetRect(r, 4, 6, 68, 70);
	// The canvas draws with its own Toolbox, not the one that loaded the icon.
	c.tb.PlotIcon(r, icon);
	EXPECT_EQ(kQDBlack, c.at(4, 6));
	EXPECT_EQ(kQDBlack, c.at(5, 7));
	EXPECT_EQ(kQDWhite, c.at(6, 6));
	EXPECT_EQ(kQDBlack, c.at(67, 69));
	EXPECT_EQ(kQDWhite, c.at(65, 67));
	EXPECT_EQ(kQDWhite, c.at(30, 30));
}
