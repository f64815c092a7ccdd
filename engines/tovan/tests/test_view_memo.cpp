// The boxes, panels and text lines a frame puts back from the last frame instead of drawing
// them again: every frame must show what the same frame drawn from scratch shows.

#include <gtest/gtest.h>

#include "fixtures/view_fixtures.h"
#include "graphics/screen.h"

#include <vector>

using namespace Tovan;
using TovanTest::screenBytes;
using TovanTest::TextSprite;
using TovanTest::ViewWorld;

namespace {

void setSprite(Sprite &s, uint16 w, uint16 h, const Common::Array<byte> &pixels) {
	s.width = w;
	s.height = h;
	s.pixels = pixels;
}

// A scene with a text box over an object beside the save panel: stripes behind, textured frames
// with a transparent texel, a darkening table, button pictures and a two-glyph font.
struct MemoScene {
	ViewWorld w;
	GameObject *object;

	MemoScene() : w(1) {
		TovanEngine &e = w.engine();
		Graphics::ManagedSurface &bg = e._backgroundSurface;
		for (int y = 0; y < bg.h; y++)
			for (int x = 0; x < bg.w; x++)
				bg.setPixel(x, y, (byte)(100 + (x / 3 + y) % 7));
		// The names are shown in capitals: the capitals differ from each other.
		w.setDialogueFont("abAB", TextSprite({"7.7", ".7.", "77."}));
		e._text._glyphs[3].sprite.pixels = TextSprite({"8.8", "888", ".8."}).pixels;
		setSprite(e._uiImages[31].sprite, 3, 2, Common::Array<byte>{40, 0, 41, 42, 41, 40});
		setSprite(e._uiImages[30].sprite, 1, 1, Common::Array<byte>{43});
		setSprite(e._uiImages[32].sprite, 2, 1, Common::Array<byte>{44, 45});
		e._darkRemapTable.resize(256);
		for (int i = 0; i < 256; i++)
			e._darkRemapTable[i] = (byte)(i / 2);
		for (uint16 n : {9, 14, 15, 16, 17, 27, 28, 29})
			setSprite(e._uiImages[n - 1].sprite, 16, 8, Common::Array<byte>(128, (byte)n));
		object = w.addObject(2, 280, 20,
		                     TextSprite({"..1221..", ".122221.", "12.22.21", "12222221", ".1.22.1.", "..2..2..",
		                                 ".22..22.", "2.2..2.2", "22....22"}));
		View1 &v = w.makeView();
		v._background.copyFrom(e._backgroundSurface);
		v.openOriginalSaveLoadPanel();
		v._saveSlotNames[1] = "abba";
		v._textLines = Common::Array<Common::String>{"ab", "bab"};
		v._textBoxShown = 1;
		// Above the panel's rows.
		v._textBoxPosition = Common::Point(268, 0);
	}
};

// A glyph of the engine's fonts, to be written in place: the write is counted, as every writer of
// the glyph tables counts its writes.
Sprite &writeGlyph(MemoScene &m, uint place) {
	Text &t = m.w.engine()._text;
	t.glyphsWritten();
	return t._glyphs[place].sprite;
}

} // End of anonymous namespace

TEST(ViewMemo, EachFrameShowsWhatTheFrameDrawnFromScratchShows) {
	MemoScene scene;
	ViewWorld &w = scene.w;
	View1 &v = w.view();
	Graphics::Screen &s = w.screen();
	struct Case {
		const char *name;
		void (*change)(MemoScene &);
	} cases[] = {
		{"nothing changed", [](MemoScene &) {}},
		{"the object moved under the box", [](MemoScene &m) { m.object->position = Common::Point(283, 22); }},
		{"the object's picture changed in place",
		 [](MemoScene &m) {
			 Common::Array<byte> &blob = m.object->blobs[0];
			 blob[blob.size() - 30] = 9;
		 }},
		{"the background changed in place under the object",
		 [](MemoScene &m) {
			 for (int x = 270; x < 290; x++)
				 *(byte *)m.w.view()._background.edit().getBasePtr(x, 16) = 3;
		 }},
		{"the box's lines changed", [](MemoScene &m) { m.w.view()._textLines[0] = "ba"; }},
		{"the box moved", [](MemoScene &m) { m.w.view()._textBoxPosition = Common::Point(266, 1); }},
		{"a glyph changed in place", [](MemoScene &m) { writeGlyph(m, 1).pixels[4] = 0; }},
		{"the edge texture changed in place", [](MemoScene &m) { m.w.engine()._uiImages[31].sprite.pixels[1] = 46; }},
		{"a bevel changed in place", [](MemoScene &m) { m.w.engine()._uiImages[32].sprite.pixels[0] = 47; }},
		{"the darkening changed in place", [](MemoScene &m) { m.w.engine()._darkRemapTable[104] = 3; }},
		{"the background changed in place under the panel",
		 [](MemoScene &m) {
			 for (int x = 60; x < 90; x++)
				 *(byte *)m.w.view()._background.edit().getBasePtr(x, 100) = 2;
		 }},
		{"the background changed in place under the box",
		 [](MemoScene &m) {
			 for (int x = 270; x < 290; x++)
				 *(byte *)m.w.view()._background.edit().getBasePtr(x, 10) = 1;
		 }},
		{"a slot's name changed", [](MemoScene &m) { m.w.view()._saveSlotNames[1] = "baab"; }},
		{"the panel's mode changed", [](MemoScene &m) { m.w.view()._saveLoadMode = 2; }},
		{"a button picture changed in place", [](MemoScene &m) { m.w.engine()._uiImages[13].sprite.pixels[9] = 3; }},
		// Glyphs grown and written in place (each write counted): the lines showing them change.
		{"a slot's glyph grew to 16 x 16",
		 [](MemoScene &m) { setSprite(writeGlyph(m, 2), 16, 16, Common::Array<byte>(256, 9)); }},
		{"the grown glyph changed in its last pixel", [](MemoScene &m) { writeGlyph(m, 2).pixels[255] = 0; }},
		{"another slot's glyph grew to 5 x 120",
		 [](MemoScene &m) { setSprite(writeGlyph(m, 3), 5, 120, Common::Array<byte>(600, 10)); }},
		{"that glyph changed in its last pixel", [](MemoScene &m) { writeGlyph(m, 3).pixels[599] = 0; }},
		{"that glyph changed in its first pixel", [](MemoScene &m) { writeGlyph(m, 3).pixels[0] = 0; }},
		{"that glyph turned on its side, its pixels as they were",
		 [](MemoScene &m) {
			 Sprite &glyph = writeGlyph(m, 3);
			 setSprite(glyph, 120, 5, Common::Array<byte>(glyph.pixels));
		 }},
		{"the smaller glyph changed inside while the other is wide",
		 [](MemoScene &m) { writeGlyph(m, 2).pixels[100] = 3; }},
		{"the box closed", [](MemoScene &m) { m.w.view()._textBoxShown = 0; }},
		{"the panel closed", [](MemoScene &m) { m.w.view().closeOriginalSaveLoadPanel(); }},
		{"the verb menu opened",
		 [](MemoScene &m) {
			 for (uint16 n = 0; n < 8; n++)
				 setSprite(m.w.engine()._uiImages[n].sprite, 10, 6, Common::Array<byte>(60, (byte)(50 + n)));
			 m.w.engine()._uiImages[2].sprite.pixels[7] = 0;
			 m.w.view()._panelState = View1::kPanelMainMenu;
		 }},
		{"a verb picture changed in place", [](MemoScene &m) { m.w.engine()._uiImages[2].sprite.pixels[5] = 77; }},
		{"a verb button pressed", [](MemoScene &m) { m.w.view()._clickedButtonIndex = 3; }},
		{"a verb picture grew, and the buttons with it",
		 [](MemoScene &m) { setSprite(m.w.engine()._uiImages[4].sprite, 40, 40, Common::Array<byte>(1600, 66)); }},
		{"nothing changed over the grown picture", [](MemoScene &) {}},
		{"the verb menu closed", [](MemoScene &m) { m.w.view()._panelState = View1::kPanelNone; }},
	};
	v.draw();
	s.update();
	for (const Case &c : cases) {
		// A frame like the last, so that the next one can put back what this one drew.
		v.draw();
		s.update();
		c.change(scene);
		v.draw();
		const Common::Array<byte> drawn = screenBytes(s);
		s.update();
		v._drawMemo.clear();
		s.fillRect(Common::Rect(0, 0, s.w, s.h), 0);
		v.draw();
		EXPECT_TRUE(drawn == screenBytes(s)) << c.name;
		s.update();
	}
}

// A call's pixels are read and put back row by row at the pitch of the surface it draws on: an
// area of a view of a wider screen, at the screen's edges, one pixel wide or a whole row, is
// found the same only when every one of its pixels is, and is put back as drawn.
// A box darkens the view's own pixels and frames the surface it is given. Framed on the view, it
// is put back from the last frame; framed on another surface, each frame darkens the view again.
// Both frames start from the same pixels: the second shows what the first showed.
TEST(ViewMemo, ABoxDarkensTheViewEachFrameWhateverSurfaceItIsFramedOn) {
	for (bool onView : {true, false}) {
		SCOPED_TRACE(onView ? "framed on the view" : "framed on another surface");
		MemoScene m;
		View1 &v = m.w.view();
		Graphics::ManagedSurface view = v.getSurface();
		Graphics::ManagedSurface other(view.w, view.h, view.format);
		Graphics::ManagedSurface &target = onView ? view : other;
		ASSERT_EQ(onView, v.viewsOwnPixels(target));
		auto frame = [&]() {
			for (int y = 0; y < view.h; y++)
				for (int x = 0; x < view.w; x++) {
					view.setPixel(x, y, (byte)(60 + (x + 2 * y) % 9));
					other.setPixel(x, y, (byte)(80 + (2 * x + y) % 5));
				}
			v._drawMemo.beginFrame();
			v.drawBorder(Common::Point(20, 30), Common::Point(40, 24), target);
			v._drawMemo.endFrame();
			std::vector<byte> shown;
			for (const Graphics::ManagedSurface *s : {&view, &other})
				for (int y = 0; y < s->h; y++)
					for (int x = 0; x < s->w; x++)
						shown.push_back((byte)s->getPixel(x, y));
			return shown;
		};
		const std::vector<byte> first = frame();
		EXPECT_NE((byte)(60 + (21 + 2 * 31) % 9), first[31 * view.w + 21]) << "the view is darkened";
		EXPECT_EQ(first, frame());
	}
}

TEST(ViewMemo, AnAreaIsComparedAndPutBackRowByRowOnWhatItsSurfaceShows) {
	const struct Case {
		const char *name;
		Common::Rect view; // the part of the 12 x 6 screen drawn on
		Common::Rect area; // in the view
		int changedX, changedY; // a pixel of the screen changed before the second frame, or -1
	} cases[] = {
		{"the whole screen", Common::Rect(0, 0, 12, 6), Common::Rect(0, 0, 12, 6), -1, -1},
		{"its last pixel changed", Common::Rect(0, 0, 12, 6), Common::Rect(0, 0, 12, 6), 11, 5},
		{"a view's corner", Common::Rect(3, 1, 10, 6), Common::Rect(4, 2, 7, 5), -1, -1},
		{"a view's corner, its first pixel changed", Common::Rect(3, 1, 10, 6), Common::Rect(4, 2, 7, 5), 7, 3},
		{"a view's corner, its last pixel changed", Common::Rect(3, 1, 10, 6), Common::Rect(4, 2, 7, 5), 9, 5},
		{"beside a view's corner changed", Common::Rect(3, 1, 10, 6), Common::Rect(4, 2, 7, 5), 10, 5},
		{"one column at the right edge", Common::Rect(0, 0, 12, 6), Common::Rect(11, 0, 12, 6), -1, -1},
		{"one column, its bottom changed", Common::Rect(0, 0, 12, 6), Common::Rect(11, 0, 12, 6), 11, 5},
		{"a whole row of a view", Common::Rect(2, 2, 12, 5), Common::Rect(0, 2, 10, 3), -1, -1},
		{"a whole row of a view, its end changed", Common::Rect(2, 2, 12, 5), Common::Rect(0, 2, 10, 3), 11, 4},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Graphics::Screen screen(12, 6);
		auto paint = [&]() {
			for (int y = 0; y < 6; y++)
				for (int x = 0; x < 12; x++)
					screen.setPixel(x, y, (uint32)(x + 13 * y + 1));
		};
		paint();
		Graphics::ManagedSurface view(screen, c.view);
		DrawMemo memo;
		int draws = 0;
		// Adds one to each pixel of the area.
		auto frame = [&]() {
			memo.beginFrame();
			DrawMemo::Key key(memo);
			key.add(1);
			memo.run(view, c.area.left, c.area.top, c.area.right, c.area.bottom, key, [&]() {
				++draws;
				for (int y = c.area.top; y < c.area.bottom; y++)
					for (int x = c.area.left; x < c.area.right; x++)
						view.setPixel(x, y, view.getPixel(x, y) + 1);
				return 0;
			});
			memo.endFrame();
		};
		frame();
		const bool changed = c.changedX >= 0;
		Common::Rect onScreen(c.area);
		onScreen.translate(c.view.left, c.view.top);
		const bool under = changed && onScreen.contains(c.changedX, c.changedY);
		// The second frame over the changed pixel, then a third over the same pixels, which puts
		// back what the second drew (or put back).
		for (int f = 2; f <= 3; f++) {
			SCOPED_TRACE(f == 2 ? "second frame" : "third frame");
			paint();
			if (changed)
				screen.setPixel(c.changedX, c.changedY, 250);
			frame();
			EXPECT_EQ(under ? 2 : 1, draws);
			for (int y = 0; y < 6; y++)
				for (int x = 0; x < 12; x++) {
					uint32 expected = changed && x == c.changedX && y == c.changedY ? 250 : (uint32)(x + 13 * y + 1);
					if (onScreen.contains(x, y))
						expected++;
					ASSERT_EQ(expected, screen.getPixel(x, y)) << x << "," << y;
				}
		}
	}
}

// The memo itself: a call is put back only when its key, its area and the pixels there are those
// of the last frame's call at the same place; the put back result is the one drawn then.
TEST(ViewMemo, ACallIsPutBackOnlyForTheSameKeyAreaAndPixels) {
	const struct Case {
		const char *name;
		std::vector<int32> first, second; // the key's values in the two frames
		Common::Rect secondArea;
		bool changeBelow; // a pixel of the area changes between the frames
		bool putBack;
	} cases[] = {
		{"the same", {1, 2, 3}, {1, 2, 3}, Common::Rect(2, 1, 6, 3), false, true},
		{"shorter: the start of the last key", {1, 2, 3}, {1, 2}, Common::Rect(2, 1, 6, 3), false, false},
		{"longer", {1, 2}, {1, 2, 3}, Common::Rect(2, 1, 6, 3), false, false},
		{"a value differs", {1, 2, 3}, {1, 5, 3}, Common::Rect(2, 1, 6, 3), false, false},
		{"another area", {1, 2, 3}, {1, 2, 3}, Common::Rect(2, 1, 7, 3), false, false},
		{"a pixel below changed", {1, 2, 3}, {1, 2, 3}, Common::Rect(2, 1, 6, 3), true, false},
	};
	for (const Case &c : cases) {
		Graphics::Screen s(8, 4);
		s.clear(1);
		DrawMemo memo;
		int draws = 0;
		// Adds one to each pixel of the area: drawn over itself, it would show one more. Returns a
		// number of its own each time it draws.
		auto frame = [&](const std::vector<int32> &values, const Common::Rect &area) {
			memo.beginFrame();
			DrawMemo::Key key(memo);
			for (int32 p : values)
				key.add(p);
			const int r = memo.run(s, area.left, area.top, area.right, area.bottom, key, [&]() {
				++draws;
				for (int y = area.top; y < area.bottom; y++)
					for (int x = area.left; x < area.right; x++)
						s.setPixel(x, y, s.getPixel(x, y) + 1);
				return 40 + draws;
			});
			memo.endFrame();
			return r;
		};
		const Common::Rect firstArea(2, 1, 6, 3);
		EXPECT_EQ(41, frame(c.first, firstArea)) << c.name;
		// The next frame starts over the same pixels as the first did.
		s.fillRect(firstArea, 1);
		if (c.changeBelow)
			s.setPixel(5, 2, 9);
		s.clearDirtyRects();
		DrawMemo::Key unused(memo); // a key made outside a frame changes nothing
		unused.add(7);
		EXPECT_EQ(c.putBack ? 41 : 42, frame(c.second, c.secondArea)) << c.name;
		EXPECT_EQ(c.putBack ? 1 : 2, draws) << c.name;
		EXPECT_EQ(c.changeBelow ? 10u : 2u, s.getPixel(5, 2)) << c.name;
		EXPECT_EQ(2u, s.getPixel(2, 1)) << c.name;
		EXPECT_FALSE(s.getDirtyRects().empty()) << c.name << ": the area is reported";
		// A third frame like the second but with the first key and area: put back only where the
		// second frame's call had them (the first's result, or the second's over its changed pixel).
		s.fillRect(Common::Rect(0, 0, 8, 4), 1);
		if (c.changeBelow)
			s.setPixel(5, 2, 9);
		EXPECT_EQ(c.putBack ? 41 : c.changeBelow ? 42 : 43, frame(c.first, firstArea)) << c.name;
	}
	// Outside a frame, and over an area past 16-bit coordinates (which a rectangle cannot hold),
	// a call always draws.
	const struct Always {
		const char *name;
		bool inFrame;
		int right;
	} always[] = {{"outside a frame", false, 2}, {"an area too wide", true, 40000}};
	for (const Always &c : always) {
		Graphics::Screen s(8, 4);
		DrawMemo memo;
		int draws = 0;
		for (int i = 0; i < 2; i++) {
			if (c.inFrame)
				memo.beginFrame();
			DrawMemo::Key key(memo);
			key.add(1);
			memo.run(s, 0, 0, c.right, 2, key, [&]() { return ++draws; });
			if (c.inFrame)
				memo.endFrame();
		}
		EXPECT_EQ(2, draws) << c.name;
	}
	// A call is memoised in a frame only, and not inside another call's drawing: one made there
	// draws each time, and the calls after it are still matched with the last frame's.
	{
		Graphics::Screen s(8, 4);
		DrawMemo memo;
		EXPECT_FALSE(memo.memoises()) << "outside a frame";
		int outer = 0, inner = 0, after = 0;
		for (int i = 0; i < 2; i++) {
			memo.beginFrame();
			EXPECT_TRUE(memo.memoises()) << "in a frame";
			DrawMemo::Key key(memo);
			key.add(1);
			memo.run(s, 0, 0, 4, 2, key, [&]() {
				++outer;
				EXPECT_FALSE(memo.memoises()) << "inside a call's drawing";
				DrawMemo::Key nested(memo);
				nested.add(2);
				return memo.run(s, 0, 0, 2, 2, nested, [&]() { return ++inner; });
			});
			EXPECT_TRUE(memo.memoises()) << "after the call";
			DrawMemo::Key next(memo);
			next.add(3);
			memo.run(s, 4, 0, 8, 2, next, [&]() { return ++after; });
			memo.endFrame();
		}
		EXPECT_EQ(1, outer);
		EXPECT_EQ(1, inner) << "drawn with the call that made it";
		EXPECT_EQ(1, after) << "put back in the second frame";
	}
}

// A frame whose drawing would be the last frame's again is left on screen as the last frame left
// it, and hands the host nothing; whatever changes what it shows has it drawn, and every frame
// (on screen and as the host shows it) is what the same frame drawn from scratch shows.
TEST(ViewMemo, AFrameLikeTheLastIsLeftOnScreenUntilWhatItShowsChanges) {
	struct Case {
		const char *name;
		void (*before)(MemoScene &); // before the frames like the last (or null)
		void (*change)(MemoScene &);
		bool update;  // frames that also step the characters (the game's ticks)
		bool replays; // the frame after the change leaves the screen as it was
	};
	auto nothing = [](MemoScene &) {};
	auto shaded = [](MemoScene &m) {
		GameObject *o = m.w.addObject(3, 40, 60, TextSprite({"5555", "5..5", "5555"}));
		o->hasShading = true;
	};
	const Case cases[] = {
		{"nothing changed", nullptr, nothing, false, true},
		{"nothing changed, with a picture of a few pixels",
		 [](MemoScene &m) { m.w.addObject(4, 100, 60, TextSprite({"33", "3."})); }, nothing, false, true},
		{"nothing changed, with a picture of no pixels",
		 [](MemoScene &m) { m.w.addObject(4, 100, 60, TextSprite(0, 0, 0)); }, nothing, false, true},
		{"nothing changed, the characters stepped", nullptr, nothing, true, true},
		{"the object moved one pixel", nullptr, [](MemoScene &m) { m.object->position.x++; }, false, false},
		{"the object moved one pixel, the characters stepped", nullptr,
		 [](MemoScene &m) { m.object->position.y++; }, true, false},
		{"the object's picture changed in place", nullptr,
		 [](MemoScene &m) {
			 Common::Array<byte> &blob = m.object->blobs[0];
			 blob[blob.size() - 30] = 9;
		 },
		 false, false},
		{"a palette entry changed", nullptr,
		 [](MemoScene &m) {
			 byte c[3] = {1, 2, 3};
			 m.w.engine()._palette.set(c, 101, 1);
			 m.w.view()._palettePending = 1;
		 },
		 false, true},
		{"the box's text changed", nullptr, [](MemoScene &m) { m.w.view()._textLines[1] = "bba"; }, false, false},
		{"the box closed", nullptr, [](MemoScene &m) { m.w.view()._textBoxShown = 0; }, false, false},
		{"the box opened", [](MemoScene &m) { m.w.view()._textBoxShown = 0; },
		 [](MemoScene &m) { m.w.view()._textBoxShown = 1; }, false, false},
		{"the panel's slot name changed", nullptr, [](MemoScene &m) { m.w.view()._saveSlotNames[1] = "baab"; }, false,
		 false},
		{"the screen drawn on between the frames", nullptr,
		 [](MemoScene &m) { m.w.screen().fillRect(Common::Rect(20, 150, 30, 152), 5); }, false, false},
		{"a pixel of the screen itself set between the frames", nullptr,
		 [](MemoScene &m) { m.w.screen().setPixel(25, 151, 5); }, false, false},
		{"an object drawn shaded (by itself) left the scene", shaded,
		 [](MemoScene &) { GameObjects::instance().getObjectByIndex(3)->sceneIndex = 2; }, false, false},
		{"another scene picture", nullptr,
		 [](MemoScene &m) {
			 Graphics::ManagedSurface other;
			 other.copyFrom(m.w.engine()._backgroundSurface);
			 other.fillRect(Common::Rect(0, 0, 320, 40), 7);
			 m.w.view()._background.copyFrom(other);
		 },
		 false, false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		MemoScene scene;
		ViewWorld &w = scene.w;
		View1 &v = w.view();
		Graphics::Screen &s = w.screen();
		auto frame = [&]() {
			if (c.update)
				v.drawSceneUpdate();
			else
				v.draw();
		};
		if (c.before)
			c.before(scene);
		// Two frames alike: the second may already be left as the first showed it.
		frame();
		s.update();
		frame();
		s.update();
		c.change(scene);
		frame();
		const bool reported = !s.getDirtyRects().empty();
		const Common::Array<byte> drawn = screenBytes(s);
		s.update();
		const Common::Array<uint32> shown = w.host().system().lastFrame().pixels;
		EXPECT_EQ(c.replays, !reported);
		v._drawMemo.clear();
		s.fillRect(Common::Rect(0, 0, s.w, s.h), 0);
		frame();
		EXPECT_TRUE(drawn == screenBytes(s));
		s.update();
		EXPECT_TRUE(shown == w.host().system().lastFrame().pixels);
	}
}

// The memo holding a frame back: two calls, each adding one to its area, with something before
// or between them. While held, a call that is the last frame's is neither drawn nor put back;
// anything else that draws, or the screen handed over, first settles the frame: the background
// put back, then the calls so far put back, as the frame would have drawn them.
TEST(ViewMemo, AHeldFrameSettlesBeforeAnythingElseDrawsOrTheScreenIsHandedOver) {
	struct Case {
		const char *name;
		void (*between)(DrawMemo &, ViewScreen &);
		bool first;          // before the first call (else between the two)
		int secondKey;       // the second call's key then (1 in the frames before; -1: 1, one pixel wider)
		Common::Rect painted; // what was drawn on the screen between, and in what colour
		uint32 paint;
		bool settles;  // the held frame puts the background back
		bool reports;  // areas are reported drawn in the held frame
		bool holdsNext; // the frame after it may be held too
	};
	const Common::Rect none;
	const Case cases[] = {
		{"nothing between", [](DrawMemo &, ViewScreen &) {}, false, 1, none, 0, false, false, true},
		{"the second call's key differs", [](DrawMemo &, ViewScreen &) {}, false, 2, none, 0, true, true, true},
		{"the second call's area differs (the same key)", [](DrawMemo &, ViewScreen &) {}, false, -1, none, 0, true,
		 true, true},
		{"other drawing between",
		 [](DrawMemo &, ViewScreen &s) {
			 DrawMemo::otherDrawing();
			 s.setPixel(7, 3, 9);
		 },
		 false, 1, Common::Rect(7, 3, 8, 4), 9, true, true, false},
		{"the screen handed over between", [](DrawMemo &, ViewScreen &s) { s.update(); }, false, 1, none, 0, true,
		 true, true},
		{"the screen about to be read between", [](DrawMemo &, ViewScreen &) { DrawMemo::settleHeld(); }, false, 1,
		 none, 0, true, true, true},
		{"an area reported drawn between, waiting while held",
		 [](DrawMemo &m, ViewScreen &s) { m.addDrawnArea(s, Common::Rect(0, 3, 2, 4)); }, false, 1, none, 0, false,
		 false, true},
		{"the background put back before the calls, left out while held",
		 [](DrawMemo &m, ViewScreen &s) {
			 if (m.restoresBackgroundOnly())
				 s.fillRect(Common::Rect(0, 0, 2, 1), 1);
		 },
		 true, 1, none, 0, false, false, true},
		{"the background put back over a call's area after it",
		 [](DrawMemo &m, ViewScreen &s) {
			 if (m.restoresBackgroundOnly())
				 s.fillRect(Common::Rect(0, 0, 2, 1), 1);
		 },
		 false, 1, Common::Rect(0, 0, 2, 1), 1, true, true, false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		ViewScreen screen(8, 4);
		DrawMemo memo;
		DrawMemo::setActive(&memo);
		struct Restore {
			ViewScreen *screen;
			int count = 0;
			static void run(void *refCon) {
				Restore &r = *(Restore *)refCon;
				r.count++;
				r.screen->fillRect(Common::Rect(0, 0, 8, 4), 1);
				r.screen->takeDrawnAreas();
			}
		} restore;
		restore.screen = &screen;
		auto call = [&](int k, const Common::Rect &area) {
			DrawMemo::Key key(memo);
			key.add(k);
			memo.run(screen, area.left, area.top, area.right, area.bottom, key, [&]() {
				for (int y = area.top; y < area.bottom; y++)
					for (int x = area.left; x < area.right; x++)
						screen.setPixel(x, y, screen.getPixel(x, y) + 1);
				return 0;
			});
		};
		const Common::Rect first(0, 0, 4, 2), second(3, 1, 7, 3), wider(3, 1, 8, 3);
		// A frame: the background, the first call, the second call, and what the case does.
		auto frame = [&](const Case *with) {
			memo.beginFrame();
			const bool held = memo.hold(screen, &Restore::run, &restore);
			if (!held)
				Restore::run(&restore);
			if (with && with->first)
				with->between(memo, screen);
			call(1, first);
			if (with && !with->first)
				with->between(memo, screen);
			const int secondKey = with ? with->secondKey : 1;
			call(secondKey < 0 ? 1 : secondKey, secondKey < 0 ? wider : second);
			memo.endFrame();
			return held;
		};
		EXPECT_FALSE(frame(nullptr)) << "no frame before";
		screen.update();
		EXPECT_TRUE(frame(nullptr));
		screen.update();
		const Common::Array<byte> before = screenBytes(screen);
		const int restoresBefore = restore.count;
		const uint32 drawnBefore = screen.drawnCount();
		EXPECT_TRUE(frame(&c));
		EXPECT_EQ(c.settles ? restoresBefore + 1 : restoresBefore, restore.count);
		EXPECT_EQ(c.reports, screen.drawnCount() != drawnBefore);
		// The background, each call over it (the second over the first), what was drawn between.
		for (int y = 0; y < 4; y++)
			for (int x = 0; x < 8; x++) {
				const Common::Rect &drawn = c.secondKey < 0 ? wider : second;
				const uint32 expected = c.painted.contains(x, y)
				                            ? c.paint
				                            : 1 + (first.contains(x, y) ? 1 : 0) + (drawn.contains(x, y) ? 1 : 0);
				EXPECT_EQ(expected, screen.getPixel(x, y)) << x << "," << y;
			}
		if (!c.settles) {
			EXPECT_TRUE(before == screenBytes(screen));
		}
		screen.update();
		EXPECT_EQ(c.holdsNext, frame(nullptr));
		DrawMemo::setActive(nullptr);
	}
	// An area reported while the frame is held reaches the screen's lists when the frame settles.
	{
		ViewScreen screen(8, 4);
		DrawMemo memo;
		DrawMemo::setActive(&memo);
		auto restore = [](void *refCon) { ((ViewScreen *)refCon)->takeDrawnAreas(); };
		for (int f = 0; f < 2; f++) {
			memo.beginFrame();
			EXPECT_EQ(f == 1, memo.hold(screen, restore, &screen));
			memo.addDrawnArea(screen, Common::Rect(2, 3, 4, 4));
			EXPECT_EQ(f == 1, screen.getDirtyRects().empty());
			DrawMemo::settleHeld();
			ASSERT_EQ(1u, screen.getDirtyRects().size());
			EXPECT_TRUE(Common::Rect(2, 3, 4, 4) == *screen.getDirtyRects().begin());
			memo.endFrame();
			screen.update();
		}
		DrawMemo::setActive(nullptr);
	}
}
