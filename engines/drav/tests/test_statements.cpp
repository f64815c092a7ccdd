#include <gtest/gtest.h>

#include "graphics/managed_surface.h"
#include "graphics/tests/mactoolbox/toolbox_canvas.h"
#include "testing/testing.h"

#include "drav/basic.h"

#include <string>
#include <vector>

using namespace Drav;
using namespace Graphics::MacToolbox;

namespace {

class DravStatements : public Testing::HostFixture {
protected:
	void SetUp() override {
		Testing::HostFixture::SetUp();
		canvas.reset(new ToolboxTest::ToolboxCanvas(48, 32));
		basic.setToolbox(&canvas->tb);
	}
	void TearDown() override {
		canvas.reset();
		Testing::HostFixture::TearDown();
	}
	Toolbox &tb() { return canvas->tb; }

	// A menu as its entries: "(" before a disabled one, "!" and the mark's number after a marked
	// one; entry 0 the title.
	std::string describe(int16 id) {
		MenuHandle m = tb().GetMHandle(id);
		if (!m)
			return "<none>";
		std::string s;
		for (uint32 i = 0; i < m->list.size(); i++) {
			const MenuEntry &e = m->list[i];
			if (i)
				s += "|";
			if (!e.enabled)
				s += "(";
			s += e.text.encode().c_str();
			if (e.mark)
				s += "!" + std::to_string(e.mark);
		}
		return s;
	}

	// Screen pixels of an area.
	std::vector<std::string> rows(int x1, int y1, int x2, int y2) const {
		return canvas->rows(Common::Rect(x1, y1, x2, y2));
	}

	// An irregular black figure on white, so that any misplaced copy shows.
	void drawFigure() {
		canvas->screen.clear(kQDWhite);
		for (int y = 0; y < 32; y++)
			for (int x = 0; x < 48; x++)
				if ((x * 7 + y * 3) % 5 == 0 || (x == 4 && y < 9))
					*(byte *)canvas->screen.getBasePtr(x, y) = kQDBlack;
	}

	Common::ScopedPtr<ToolboxTest::ToolboxCanvas> canvas;
	DravBasic basic;
};

Common::U32String u(const char *s) {
	return Common::U32String(s);
}

} // End of anonymous namespace

// MENU over a menu built from a text: item numbers, states, pieces, the append and the rebuild.
TEST_F(DravStatements, MenuCreatesFillsAndChangesItems) {
	struct Op {
		uint16 menuNo, item, state;
		const char *text;
	};
	const struct {
		const char *name;
		const char *initial; // menu 8 (or 2) before, title "T"; nullptr: no such menu
		int16 id;
		std::vector<Op> ops;
		const char *after;
		uint32 warnings;
	} cases[] = {
		{ "item 0 empties the menu, then items are added", "a;b;c", 8,
		  { { 8, 0, 1, "Puzzle" }, { 8, 1, 1, "Leave" }, { 8, 2, 0, "Grey" } }, "Puzzle|Leave|(Grey", 0 },
		{ "three pieces at item 2 of five keep item 5", "a;b;c;d;e", 8, { { 8, 2, 1, "x;y;z" } }, "T|a|x|y|z|e", 0 },
		{ "carriage returns split too", "a;b;c;d;e", 8, { { 8, 2, 1, "x\ry" } }, "T|a|x|y|d|e", 0 },
		{ "pieces at the last item replace it and go on", "a;b", 8, { { 8, 2, 1, "x;y" } }, "T|a|x|y", 0 },
		{ "item 5 of two creates 3 and 4 empty", "a;b", 8, { { 8, 5, 1, "v" } }, "T|a|b|||v", 0 },
		{ "item 0 with pieces: title and first items", "a;b;c", 8, { { 8, 0, 1, "New;p" } }, "New|p", 0 },
		{ "the rebuild keeps states and marks of the others", "(a;!*b;c", 8, { { 8, 3, 1, "z" } },
		  "T|(a|b!42|z", 0 },
		{ "a menu that is not there is made untitled", nullptr, 5, { { 5, 1, 1, "a" } }, "|a", 0 },
		{ "state 2 checks the pieces", "a", 8, { { 8, 2, 2, "x;y" } }, "T|a|x!195|y!195", 0 },
		{ "state 3 and above warn once a piece", "a", 8, { { 8, 1, 7, "x;y" } }, "T|x!195|y!195", 2 },
		{ "states: enable and mark, then uncheck", "a;b;c;d;e;(f;g;h", 2, { { 2, 6, 134, "" } },
		  "T|a|b|c|d|e|f!134|g|h", 0 },
		{ "state 1 takes the mark off", "a;b;c;d;e;!*f;g", 2, { { 2, 6, 1, "" } }, "T|a|b|c|d|e|f|g", 0 },
		{ "state 0 disables and unchecks", "a;!*b", 2, { { 2, 2, 0, "" } }, "T|a|(b", 0 },
		{ "state 2 checks", "a;!*b", 2, { { 2, 2, 2, "" } }, "T|a|b!18", 0 },
		{ "state 0 of item 0 disables the menu", "a", 2, { { 2, 0, 0, "" } }, "(", 0 },
		{ "an item past the count only warns", "a;b;c;d;e;f;g", 2, { { 2, 9, 1, "" } }, "T|a|b|c|d|e|f|g", 1 },
	};
	for (const auto &c : cases) {
		tb().ClearMenuBar();
		if (c.initial) {
			MenuHandle m = tb().NewMenu(c.id, u("T"));
			tb().AppendMenu(m, u(c.initial));
		}
		Testing::WarningLog log("DravBasic::menu");
		for (const Op &op : c.ops)
			basic.menu(op.menuNo, op.item, op.state, u(op.text));
		EXPECT_EQ(c.after, describe(c.id)) << c.name;
		EXPECT_EQ(c.warnings, log.messages.size()) << c.name;
		EXPECT_EQ(1u, tb().menuBar().size()) << c.name;
	}
}

// The tone of SOUND: count 783360 / frequency, amplitude limited to 255 as unsigned, duration in
// ticks; a frequency of 0 is a rest.
TEST_F(DravStatements, SoundToneFormula) {
	const struct {
		int16 frequency;
		int32 ms;
		int16 volume;
		int16 count, amplitude, duration;
	} cases[] = {
		{ 440, 1000, 20, 1780, 20, 60 },
		{ 440, 25, 20, 1780, 20, 1 },
		{ 1000, 10, 300, 783, 255, 0 },
		{ 262, 500, -1, 2989, 255, 30 },
		{ 880, 500000, 255, 890, 255, 30000 },
		{ 0, 1000, 20, 0, 0, 0 },
	};
	for (const auto &c : cases) {
		const Tone t = DravBasic::soundTone(c.frequency, c.ms, c.volume);
		EXPECT_EQ(c.count, t.count) << c.frequency << " " << c.ms;
		EXPECT_EQ(c.amplitude, t.amplitude) << c.volume;
		EXPECT_EQ(c.duration, t.duration) << c.ms;
	}
}

// SOUND returns at once and soundBusy is 1 until the tone is over; a rest starts nothing.
TEST_F(DravStatements, SoundPlaysUntilBusyEnds) {
	EXPECT_EQ(0, basic.soundBusy());
	basic.sound(0, 1000, 20, 0);
	EXPECT_EQ(0, basic.soundBusy());
	EXPECT_TRUE(host().playedSounds().empty());

	const uint32 t0 = host().millis();
	basic.sound(440, 500, 20, 0);
	EXPECT_EQ(t0, host().millis());
	EXPECT_EQ(1u, host().playedSounds().size());
	while (basic.soundBusy() && host().millis() - t0 < 3000)
		host().advanceTime(10);
	EXPECT_GE(host().millis() - t0, 490u);
	EXPECT_LE(host().millis() - t0, 530u);
}

// GET copies a port area into a bitmap made at the area's size; with keepSize it warns when the
// width differs and scales into the bitmap as it is.
TEST_F(DravStatements, GetCopiesTheAreaIntoTheBitmap) {
	drawFigure();
	Common::SharedPtr<Graphics::ManagedSurface> bmp(new Graphics::ManagedSurface(3, 3));
	{
		Testing::WarningLog log("DravBasic::get");
		basic.get(2, 3, 10, 8, bmp, false);
		EXPECT_TRUE(log.messages.empty());
	}
	ASSERT_EQ(8, bmp->w);
	ASSERT_EQ(5, bmp->h);
	for (int y = 0; y < 5; y++)
		for (int x = 0; x < 8; x++)
			EXPECT_EQ(canvas->at(2 + x, 3 + y), *(const byte *)bmp->getBasePtr(x, y)) << x << "," << y;

	// With keepSize: a bitmap half as wide takes every second column.
	Common::SharedPtr<Graphics::ManagedSurface> half(new Graphics::ManagedSurface(4, 5));
	{
		Testing::WarningLog log("DravBasic::get");
		basic.get(2, 3, 10, 8, half, true);
		EXPECT_EQ(1u, log.messages.size());
	}
	ASSERT_EQ(4, half->w);
	for (int y = 0; y < 5; y++)
		for (int x = 0; x < 4; x++)
			EXPECT_EQ(canvas->at(2 + 2 * x, 3 + y), *(const byte *)half->getBasePtr(x, y)) << x << "," << y;

	// keepSize without a bitmap makes one.
	Common::SharedPtr<Graphics::ManagedSurface> none;
	basic.get(0, 0, 6, 2, none, true);
	ASSERT_TRUE(none);
	EXPECT_EQ(6, none->w);
	EXPECT_EQ(2, none->h);
}

// PUT at a point draws unscaled, into a larger rectangle scaled; xor twice restores the screen.
TEST_F(DravStatements, PutDrawsTheBitmapAtAPointOrScaled) {
	drawFigure();
	Common::SharedPtr<Graphics::ManagedSurface> bmp;
	basic.get(0, 0, 6, 4, bmp, false);
	const std::vector<std::string> figure = rows(0, 0, 6, 4);

	canvas->screen.clear(kQDWhite);
	basic.put(20, 10, bmp, srcCopy);
	EXPECT_EQ(figure, rows(20, 10, 26, 14));
	EXPECT_EQ(std::vector<std::string>(1, std::string(8, '.')), rows(19, 14, 27, 15));

	canvas->screen.clear(kQDWhite);
	basic.put(10, 5, 22, 13, bmp, srcCopy);
	for (int y = 0; y < 8; y++)
		for (int x = 0; x < 12; x++)
			EXPECT_EQ(figure[y / 2][x / 2] == '#' ? kQDBlack : kQDWhite, canvas->at(10 + x, 5 + y)) << x << "," << y;

	drawFigure();
	const std::vector<byte> before = canvas->pixels();
	basic.put(7, 9, bmp, srcXor);
	EXPECT_NE(before, canvas->pixels());
	basic.put(7, 9, bmp, srcXor);
	EXPECT_EQ(before, canvas->pixels());

	Common::SharedPtr<Graphics::ManagedSurface> none;
	basic.put(3, 3, none, srcCopy);
	EXPECT_EQ(before, canvas->pixels());
}

// PICTURE draws at the picture's own size with its top left at the point; an empty handle warns.
TEST_F(DravStatements, PictureDrawsAtItsSize) {
	PicHandle pic = tb().OpenPicture(Common::Rect(0, 0, 6, 4));
	tb().PaintRect(Common::Rect(0, 0, 6, 4));
	tb().ClosePicture();
	canvas->screen.clear(kQDWhite);

	basic.picture(10, 5, pic);
	EXPECT_EQ(std::vector<std::string>({ "........", ".######.", ".######.", ".######.", ".######.", "........" }),
	          rows(9, 4, 17, 10));

	canvas->screen.clear(kQDWhite);
	PicHandle empty;
	Testing::WarningLog log("DravBasic::picture");
	basic.picture(10, 5, empty);
	EXPECT_EQ(1u, log.messages.size());
	EXPECT_EQ(std::vector<byte>(48 * 32, kQDWhite), canvas->pixels());
}

// TEXT sets font, size, face and mode of the current port.
TEST_F(DravStatements, TextSetsThePortsStyle) {
	basic.text(250, 12, kFaceBold, srcBic);
	const GrafPort *p = tb().GetPort();
	EXPECT_EQ(250, p->txFont);
	EXPECT_EQ(12, p->txSize);
	EXPECT_EQ(kFaceBold, p->txFace);
	EXPECT_EQ(srcBic, p->txMode);
}
