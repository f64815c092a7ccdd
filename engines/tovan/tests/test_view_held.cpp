// What a frame of the game view redoes each time, done from what it already holds: the objects
// of the scene in depth order, the characters' look-up table, and a frame held back on screen
// settled over only the areas the last frame's remaining calls drew.

#include <gtest/gtest.h>

#include "fixtures/view_fixtures.h"
#include "tovan/characters.h"
#include "tovan/game_objects.h"

#include <functional>
#include <vector>

using namespace Tovan;
using TovanTest::ViewWorld;

namespace {

// The quicksort by foot line of places first..last of ids (the middle one's line as the pivot,
// the ends swapped inwards), each key looked up by id.
void referenceQuicksort(std::vector<uint16> &ids, int first, int last) {
	if (first >= last)
		return;
	auto key = [](uint16 id) { return GameObjects::getObjectByIndex(id)->position.y; };
	const int16 pivot = key(ids[(first + last) / 2]);
	int i = first, j = last;
	while (j >= i) {
		while (key(ids[i]) < pivot)
			i++;
		while (pivot < key(ids[j]))
			j--;
		if (j >= i)
			std::swap(ids[i++], ids[j--]);
	}
	referenceQuicksort(ids, first, j);
	referenceQuicksort(ids, i, last);
}

// The scene's objects in depth order as the plain rule has them (from place 1 on): the ids
// 1..512 in turn whose object has data and whose location, read as a signed number, is not
// negative and is the scene, then sorted.
std::vector<uint16> referenceOrder(uint32 scene) {
	const Common::Array<Common::ScopedPtr<GameObject>> &objects = GameObjects::instance().objects;
	std::vector<uint16> ids(1, 0);
	for (uint16 id = 1; id <= 512 && id <= objects.size(); id++) {
		const GameObject *o = objects[id - 1].get();
		if (o && o->dataOffset != 0 && (int16)o->sceneIndex >= 0 && (uint32)(int16)o->sceneIndex == scene)
			ids.push_back(id);
	}
	referenceQuicksort(ids, 1, (int)ids.size() - 1);
	return ids;
}

} // End of anonymous namespace

TEST(ViewFrame, TheDepthOrderIsTheQuicksortOfTheScenesObjects) {
	struct Object {
		uint16 id;
		uint16 location;
		uint32 data;
		int16 y;
	};
	struct Case {
		const char *name;
		uint32 scene;
		std::vector<Object> objects;
	};
	// Many objects on few foot lines: the partition's swaps decide the order of equal lines.
	std::vector<Object> crowd;
	for (uint16 id = 2; id <= 60; id++)
		crowd.push_back(Object{id, (uint16)(id % 7 == 0 ? 2 : 1), (uint32)(id % 11 == 0 ? 0 : 1),
		                       (int16)((id * 37) % 5 * 10 - 20)});
	const Case cases[] = {
		{"equal and reversed foot lines", 1,
		 {{2, 1, 1, 50}, {3, 1, 1, 40}, {4, 1, 1, 50}, {5, 1, 1, 40}, {6, 1, 1, 30}, {7, 1, 1, 50}, {8, 1, 1, -5}}},
		{"objects without data or elsewhere left out", 1, crowd},
		{"the highest scene a location reaches", 0x7FFF,
		 {{2, 0x7FFF, 1, 3}, {3, 0x7FFF, 1, 1}, {4, 0xFFFF, 1, 2}, {5, 1, 1, 0}}},
		{"a location read as negative is no scene", 0x8001, {{2, 0x8001, 1, 3}, {3, 0x8001, 1, 1}, {4, 1, 1, 0}}},
		{"a scene beyond the locations", 0x10001, {{2, 1, 1, 3}, {3, 1, 1, 1}}},
		{"location and scene 0", 0, {{2, 0, 1, 3}, {3, 0, 1, 1}, {4, 1, 1, 2}}},
		{"one object", 1, {{9, 1, 1, 7}}},
		{"lone objects at the ends of runs of empty places", 1,
		 {{8, 1, 1, 4}, {9, 1, 1, 9}, {16, 1, 1, 2}, {17, 1, 1, 8}, {255, 1, 1, 1}, {505, 1, 1, 6}, {511, 1, 1, 3},
		  {512, 1, 1, 5}}},
		{"the table's last place alone", 1, {{512, 1, 1, 5}}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		ViewWorld w(1);
		for (const Object &o : c.objects) {
			GameObject *g = w.addPlainObject(o.id);
			g->sceneIndex = o.location;
			g->dataOffset = o.data;
			g->position = Common::Point(10, o.y);
		}
		View1 &v = w.makeView();
		Scenes::instance().currentScene = c.scene;
		v.sortObjectListByY();
		const std::vector<uint16> expected = referenceOrder(c.scene);
		const int n = (int)expected.size() - 1;
		ASSERT_EQ(n, v._sortedObjectCount);
		for (int i = 1; i <= n; i++)
			EXPECT_EQ(expected[i], v._sortedObjectIds[i]) << "place " << i;
		// A part of the list sorted on its own: the same quicksort of those places.
		std::vector<uint16> part(expected.rbegin(), expected.rend() - 1);
		part.insert(part.begin(), 0);
		for (int i = 1; i <= n; i++)
			v._sortedObjectIds[i] = part[i];
		v.buildSortedObjectList(2, n);
		referenceQuicksort(part, 2, n);
		for (int i = 1; i <= n; i++)
			EXPECT_EQ(part[i], v._sortedObjectIds[i]) << "part, place " << i;
	}
}

// The table's places are filled, emptied, cut off and grown again while the game runs (a scene's
// objects read, the test worlds, a new game): after each change the depth order holds the
// objects of the scene the places hold then, and the table's own walk meets every held place
// and no other.
TEST(ViewFrame, TheDepthOrderFollowsEveryChangeOfTheObjectTable) {
	ViewWorld w(1);
	w.addPlainObject(1);
	View1 &v = w.makeView();
	Scenes::instance().currentScene = 1;
	ObjectTable &objects = GameObjects::instance().objects;
	auto put = [&](uint16 id, int16 y) {
		GameObject *o = new GameObject();
		o->index = id;
		o->sceneIndex = 1;
		o->dataOffset = 1;
		o->position = Common::Point(10, y);
		objects.reset(id - 1, o);
	};
	struct Step {
		const char *name;
		std::function<void()> change;
	};
	const Step steps[] = {
		{"places around the ends of the table's words",
		 [&] {
			 objects.resize(512);
			 const uint16 ids[] = {2, 63, 64, 65, 66, 100, 101, 128, 129, 200, 511, 512};
			 for (uint16 id : ids)
				 put(id, (int16)(id % 13));
		 }},
		{"places emptied and filled again",
		 [&] {
			 objects.reset(63 - 1);
			 objects.reset(512 - 1);
			 put(128, 40);
			 put(300, -3);
		 }},
		{"the table cut short inside a word", [&] { objects.resize(100); }},
		{"grown again: the places past the cut are empty",
		 [&] {
			 objects.resize(512);
			 put(150, 7);
		 }},
		{"cut at a word's first place", [&] { objects.resize(65); }},
		{"grown by one place", [&] {
			 objects.resize(66);
			 put(66, 1);
		 }},
		{"longer than the ids: its places past the last id are no object",
		 [&] {
			 objects.resize(520);
			 put(513, 0);
			 put(520, 9);
		 }},
		{"emptied and made anew",
		 [&] {
			 objects.clear();
			 objects.resize(512);
			 put(1, 5);
			 put(512, 2);
		 }},
	};
	for (const Step &step : steps) {
		SCOPED_TRACE(step.name);
		step.change();
		// The walk up to the last id, and up to a place inside a word.
		for (uint32 limit : {(uint32)kMaxGameObjects, 100u}) {
			std::vector<uint32> held, walked;
			for (uint32 place = 0; place < objects.size() && place < limit; place++)
				if (objects[place])
					held.push_back(place);
			objects.forEachHeld(limit, [&](uint32 place) { walked.push_back(place); });
			EXPECT_EQ(held, walked) << "up to " << limit;
		}
		v.sortObjectListByY();
		const std::vector<uint16> expected = referenceOrder(1);
		ASSERT_EQ((int)expected.size() - 1, v._sortedObjectCount);
		for (int i = 1; i < (int)expected.size(); i++)
			EXPECT_EQ(expected[i], v._sortedObjectIds[i]) << "place " << i;
	}
}

TEST(ViewFrame, TheCharacterLookUpHoldsTheCharactersOfNow) {
	// Characters come, go and change objects between rebuilds; after each the table holds each
	// character at its object's id and nothing anywhere else.
	ViewWorld w(1);
	for (uint16 id = 2; id <= 6; id++)
		w.addPlainObject(id);
	View1 &v = w.makeView();
	auto add = [&](uint16 id) {
		Common::ScopedPtr<Character> c(new Character());
		c->object = GameObjects::getObjectByIndex(id);
		v._characters.push_back(std::move(c));
	};
	struct Step {
		const char *name;
		void (*change)(View1 &, const std::function<void(uint16)> &);
	};
	const Step steps[] = {
		{"two more characters", [](View1 &, const std::function<void(uint16)> &a) { a(3); a(5); }},
		{"one of them gone", [](View1 &view, const std::function<void(uint16)> &) { view._characters.remove_at(1); }},
		{"a character's object changed",
		 [](View1 &view, const std::function<void(uint16)> &) {
			 view._characters[1]->object = GameObjects::getObjectByIndex(6);
		 }},
		{"a character without an object", [](View1 &view, const std::function<void(uint16)> &) {
			 view._characters[0]->object = nullptr;
		 }},
		{"all gone", [](View1 &view, const std::function<void(uint16)> &) { view._characters.clear(); }},
	};
	for (const Step &s : steps) {
		SCOPED_TRACE(s.name);
		s.change(v, add);
		v.rebuildCharacterLookupTable();
		for (uint16 id = 0; id <= 512; id++) {
			Character *expected = nullptr;
			for (uint i = 0; i < v._characters.size(); i++) {
				Character *c = v._characters[i].get();
				if (c->object && c->object->index == id && id >= 1)
					expected = c;
			}
			EXPECT_EQ(expected, v._characterLookup[id]) << "id " << id;
		}
	}
}

namespace {

// Calls over an 8-bit screen, each changing the pixels of its area by what was there (so that
// drawing one over the wrong pixels shows), remembered by the memo; the frames are held back
// while they replay the last one.
struct HeldScreen {
	static const int kW = 12, kH = 6;
	ViewScreen screen;
	Graphics::ManagedSurface offscreen;
	DrawMemo memo;
	int fullRestores = 0, areaRestores = 0;
	std::vector<byte> presented;

	struct Call {
		int key;
		Common::Rect area;
		bool off; // drawn on the surface off the screen
	};

	HeldScreen() : screen(kW, kH), offscreen(kW, kH) {
		DrawMemo::setActive(&memo);
		restore(Common::Rect(kW, kH));
		// Shown, and background from here on.
		presented = shown();
		screen.update();
		screen.takeDrawnAreas();
	}
	~HeldScreen() { DrawMemo::setActive(nullptr); }

	static byte background(int x, int y) { return (byte)(100 + (x * 5 + y * 3) % 17); }
	static byte apply(byte p, int key) { return (byte)(p * 3 + key); }

	// Pixels written as the view's drawing writes them: straight into the surface, the area
	// reported once written.
	static void paint(Graphics::ManagedSurface &s, const Common::Rect &r, byte (*colour)(byte was, int x, int y, int key),
	                  int key) {
		for (int y = r.top; y < r.bottom; y++)
			for (int x = r.left; x < r.right; x++) {
				byte *p = (byte *)s.getBasePtr(x, y);
				*p = colour(*p, x, y, key);
			}
		s.addDirtyRect(r);
	}
	void restore(const Common::Rect &r) {
		paint(screen, r, [](byte, int x, int y, int) { return background(x, y); }, 0);
	}
	// Wherever drawn since the background was last put back.
	static void restoreDrawn(void *refCon) {
		HeldScreen &h = *(HeldScreen *)refCon;
		h.fullRestores++;
		const Graphics::DirtyRectList drawn = h.screen.takeDrawnAreas();
		for (const Common::Rect &r : drawn)
			h.restore(r);
		h.screen.takeDrawnAreas();
	}
	// Over the areas given alone, everything drawn staying listed as drawn.
	static void restoreAreas(void *refCon, const Common::Rect *areas, uint count) {
		HeldScreen &h = *(HeldScreen *)refCon;
		h.areaRestores++;
		for (uint i = 0; i < count; i++)
			h.restore(areas[i]);
	}

	void frame(const std::vector<Call> &calls) {
		memo.beginFrame();
		if (!memo.hold(screen, &restoreDrawn, this, &restoreAreas))
			restoreDrawn(this);
		for (const Call &c : calls) {
			Graphics::ManagedSurface &s = c.off ? offscreen : (Graphics::ManagedSurface &)screen;
			DrawMemo::Key key(memo);
			key.add(c.key);
			memo.run(s, c.area.left, c.area.top, c.area.right, c.area.bottom, key, [&]() {
				paint(s, c.area, [](byte was, int, int, int k) { return apply(was, k); }, c.key);
				return 0;
			});
		}
		memo.endFrame();
		// What the display shows: the areas reported dirty, copied.
		for (const Common::Rect &r : screen.getDirtyRects())
			for (int y = r.top; y < r.bottom; y++)
				for (int x = r.left; x < r.right; x++)
					presented[y * kW + x] = (byte)screen.getPixel(x, y);
		screen.update();
	}

	// The frame drawn from scratch: each call of the screen over the background in turn.
	static std::vector<byte> expected(const std::vector<Call> &calls) {
		std::vector<byte> p(kW * kH);
		for (int y = 0; y < kH; y++)
			for (int x = 0; x < kW; x++)
				p[y * kW + x] = background(x, y);
		for (const Call &c : calls)
			if (!c.off)
				for (int y = c.area.top; y < c.area.bottom; y++)
					for (int x = c.area.left; x < c.area.right; x++)
						p[y * kW + x] = apply(p[y * kW + x], c.key);
		return p;
	}
	std::vector<byte> shown() const {
		std::vector<byte> p(kW * kH);
		for (int y = 0; y < kH; y++)
			for (int x = 0; x < kW; x++)
				p[y * kW + x] = (byte)screen.getPixel(x, y);
		return p;
	}
};

std::string dump(const std::vector<byte> &a, const std::vector<byte> &b) {
	std::string s;
	for (int y = 0; y < HeldScreen::kH; y++) {
		for (int x = 0; x < HeldScreen::kW; x++)
			s += std::to_string(a[y * HeldScreen::kW + x]) + (a[y * HeldScreen::kW + x] == b[y * HeldScreen::kW + x] ? " " : "/" + std::to_string(b[y * HeldScreen::kW + x]) + " ");
		s += "\n";
	}
	return s;
}

} // End of anonymous namespace

// A held frame that departs from the last one settles: where it is restored from matters only
// over what the last frame's remaining calls drew. Each case plays frames in turn, every one
// checked against the same frame drawn from scratch, and counts how the frames settled.
TEST(ViewMemo, AHeldFrameSettlesOverTheAreasLeftToDraw) {
	typedef HeldScreen::Call C;
	const Common::Rect whole(0, 0, 12, 6), box(1, 1, 9, 5), inner(3, 2, 7, 4), over(5, 2, 11, 5),
	    corner(8, 3, 12, 6), apart(10, 0, 12, 2);
	struct Case {
		const char *name;
		std::vector<std::vector<C>> frames;
		int areaRestores, fullRestores; // after the first frame (drawn without a last one)
	};
	const Case cases[] = {
		{"the last call changes inside an earlier one",
		 {{{1, box, false}, {2, inner, false}}, {{1, box, false}, {2, inner, false}}, {{1, box, false}, {3, inner, false}},
		  {{1, box, false}, {4, inner, false}}},
		 2, 0},
		{"a middle call changes under a later one over both",
		 {{{1, box, false}, {2, inner, false}, {5, over, false}},
		  {{1, box, false}, {6, inner, false}, {5, over, false}},
		  {{1, box, false}, {6, inner, false}, {5, over, false}}},
		 1, 0},
		{"the first call changes",
		 {{{1, whole, false}, {2, inner, false}}, {{7, whole, false}, {2, inner, false}}, {{7, whole, false}, {2, inner, false}}},
		 1, 0},
		{"a call moves with the same key",
		 {{{1, box, false}, {2, inner, false}, {3, apart, false}}, {{1, box, false}, {2, corner, false}, {3, apart, false}},
		  {{1, box, false}, {2, inner, false}, {3, apart, false}}},
		 2, 0},
		{"a frame drops its last calls",
		 {{{1, box, false}, {2, inner, false}, {3, corner, false}}, {{1, box, false}},
		  {{1, box, false}, {2, inner, false}}},
		 2, 0},
		{"a call apart from the others changes",
		 {{{1, inner, false}, {2, apart, false}}, {{1, inner, false}, {4, apart, false}}},
		 1, 0},
		{"a remaining call drew off the screen",
		 {{{1, box, false}, {2, inner, false}, {3, whole, true}}, {{1, box, false}, {4, inner, false}, {3, whole, true}}},
		 0, 1},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		HeldScreen h;
		for (uint f = 0; f < c.frames.size(); f++) {
			SCOPED_TRACE(f);
			if (f == 1) {
				h.areaRestores = 0;
				h.fullRestores = 0;
			}
			h.frame(c.frames[f]);
			const std::vector<byte> expected = HeldScreen::expected(c.frames[f]);
			EXPECT_TRUE(expected == h.shown()) << dump(expected, h.shown());
			EXPECT_TRUE(expected == h.presented) << dump(expected, h.presented);
		}
		EXPECT_EQ(c.areaRestores, h.areaRestores);
		EXPECT_EQ(c.fullRestores, h.fullRestores);
		// Drawn again from scratch after all that, the frame is still right: the screen's list
		// of drawn areas covered everything drawn.
		h.memo.clear();
		h.frame(c.frames.back());
		const std::vector<byte> expected = HeldScreen::expected(c.frames.back());
		EXPECT_TRUE(expected == h.shown()) << dump(expected, h.shown());
		EXPECT_TRUE(expected == h.presented) << dump(expected, h.presented);
	}
}

namespace {

void setSprite(Sprite &s, uint16 w, uint16 h, const Common::Array<byte> &pixels) {
	s.width = w;
	s.height = h;
	s.pixels = pixels;
}

} // End of anonymous namespace

// The game view's frames held back and settled as their text box changes late in the frame,
// closes and opens again, played in turn: each shows, and hands the display, what the same frame
// drawn from scratch does.
TEST(ViewMemo, SettledFramesShowWhatTheFramesDrawnFromScratchShow) {
	struct Step {
		const char *name;
		void (*change)(View1 &, GameObject &);
	};
	auto nothing = [](View1 &, GameObject &) {};
	const Step steps[] = {
		{"nothing changed", nothing},
		{"nothing changed again", nothing},
		{"the box's last line changed", [](View1 &view, GameObject &) { view._textLines[2] = "ba"; }},
		{"nothing changed after it", nothing},
		{"the box's last line changed again", [](View1 &view, GameObject &) { view._textLines[2] = "bb"; }},
		// A frame that cannot be held puts the background back wherever the screen was drawn.
		{"the screen drawn on between", [](View1 &view, GameObject &) {
			 view.getSurface().fillRect(Common::Rect(0, 150, 10, 152), 5);
		 }},
		{"the box closed", [](View1 &view, GameObject &) { view._textBoxShown = 0; }},
		{"the box opened", [](View1 &view, GameObject &) { view._textBoxShown = 1; }},
		{"nothing changed with the box open", nothing},
		{"the box's last line changed back", [](View1 &view, GameObject &) { view._textLines[2] = "ab"; }},
		{"the box's first line changed", [](View1 &view, GameObject &) { view._textLines[0] = "baab"; }},
		{"the box's last line changed over the moved object",
		 [](View1 &view, GameObject &o) {
			 o.position = Common::Point(50, 30);
			 view._textLines[2] = "bbbb";
		 }},
		{"nothing changed over the object", nothing},
		{"the box lost its last line", [](View1 &view, GameObject &) { view._textLines.pop_back(); }},
		{"the box closed again", [](View1 &view, GameObject &) { view._textBoxShown = 0; }},
		{"nothing changed without the box", nothing},
	};
	struct Shown {
		Common::Array<byte> screen;
		Common::Array<uint32> display;
	};
	// The steps played, each frame drawn from scratch or after the last.
	auto play = [&](bool fromScratch) {
		std::vector<Shown> frames;
		ViewWorld w(1);
		TovanEngine &e = w.engine();
		Graphics::ManagedSurface &bg = e._backgroundSurface;
		for (int y = 0; y < bg.h; y++)
			for (int x = 0; x < bg.w; x++)
				bg.setPixel(x, y, (byte)(100 + (x / 3 + y) % 7));
		w.setDialogueFont("abAB", TovanTest::TextSprite({"7.7", ".7.", "77."}));
		setSprite(e._uiImages[31].sprite, 3, 2, Common::Array<byte>{40, 0, 41, 42, 41, 40});
		setSprite(e._uiImages[30].sprite, 1, 1, Common::Array<byte>{43});
		setSprite(e._uiImages[32].sprite, 2, 1, Common::Array<byte>{44, 45});
		e._darkRemapTable.resize(256);
		for (int i = 0; i < 256; i++)
			e._darkRemapTable[i] = (byte)(i / 2);
		GameObject *object = w.addObject(2, 60, 40, TovanTest::TextSprite({"1221", "2..2", "1221"}));
		View1 &v = w.makeView();
		v._background.copyFrom(e._backgroundSurface);
		v._textLines = Common::Array<Common::String>{"abba", "bab", "ab"};
		v._textBoxShown = 1;
		v._textBoxPosition = Common::Point(40, 20);
		Graphics::Screen &s = w.screen();
		for (const Step &st : steps) {
			st.change(v, *object);
			if (fromScratch) {
				v._drawMemo.clear();
				s.fillRect(Common::Rect(0, 0, s.w, s.h), 0);
			}
			v.draw();
			Shown f;
			f.screen = TovanTest::screenBytes(s);
			s.update();
			f.display = w.host().system().lastFrame().pixels;
			frames.push_back(f);
		}
		return frames;
	};
	const std::vector<Shown> played = play(false), expected = play(true);
	ASSERT_EQ(expected.size(), played.size());
	for (uint i = 0; i < played.size(); i++) {
		SCOPED_TRACE(steps[i].name);
		EXPECT_TRUE(expected[i].screen == played[i].screen);
		EXPECT_TRUE(expected[i].display == played[i].display);
	}
}

// A character's current frame is read where it lies in its animation when the animation holds
// all its pixels; one reaching past the animation's end is read from a copy, 0 past the end.
// Either way it is the frame the copying reader gives.
TEST(ViewFrame, ACharactersFrameIsReadInPlaceWhenItsAnimationHoldsIt) {
	struct Case {
		const char *name;
		uint16 w, h;
		uint32 cut; // bytes cut from the animation's end
		bool inPlace;
	};
	const Case cases[] = {
		{"the whole frame", 5, 3, 0, true},
		{"its last pixel cut", 5, 3, 1, false},
		{"a row cut", 5, 3, 5, false},
		{"one pixel", 1, 1, 0, true},
		{"no pixels", 0, 4, 0, false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		ViewWorld w(1);
		TovanTest::TextSprite sprite(c.w, c.h, 0);
		for (uint i = 0; i < sprite.pixels.size(); i++)
			sprite.pixels[i] = (byte)(i * 7 + 1);
		GameObject *o = w.addObject(2, 50, 50, sprite);
		w.makeView();
		Common::Array<byte> &blob = o->blobs[0];
		blob.resize(blob.size() - c.cut);
		Character ch;
		ch.object = o;
		AnimFrame copied;
		ASSERT_TRUE(ch.fillCurrentAnimationFrame(0, copied));
		AnimFrame frame;
		uint16 width = 9, height = 9;
		const byte *pixels = nullptr;
		ASSERT_TRUE(ch.currentAnimationFrame(0, frame, width, height, pixels));
		EXPECT_EQ(copied.sprite.width, width);
		EXPECT_EQ(copied.sprite.height, height);
		EXPECT_EQ(copied.offsetX, frame.offsetX);
		EXPECT_EQ(copied.offsetY, frame.offsetY);
		EXPECT_EQ(c.w, width);
		EXPECT_EQ(c.h, height);
		const uint32 n = (uint32)width * height;
		ASSERT_EQ(n, copied.sprite.pixels.size());
		// The sprite's pixels as far as the animation holds them, 0 past its end.
		Common::Array<byte> expected(n, 0);
		for (uint32 i = 0; i + c.cut < n; i++)
			expected[i] = sprite.pixels[i];
		if (n) {
			ASSERT_TRUE(pixels != nullptr);
			EXPECT_EQ(0, memcmp(expected.data(), pixels, n));
			EXPECT_EQ(0, memcmp(expected.data(), copied.sprite.pixels.data(), n));
		}
		EXPECT_EQ(c.inPlace, pixels >= blob.data() && pixels < blob.data() + blob.size());
	}
}
