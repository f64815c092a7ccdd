#include <gtest/gtest.h>

#include "graphics/cursorman.h"
#include "graphics/mactoolbox/toolbox.h"
#include "testing/testing.h"

using namespace Graphics::MacToolbox;

namespace {

// The top cursor of the host shows these pixels with this hot spot.
void expectShown(const Cursor &c, const char *what) {
	const Graphics::CursorManager::Cursor *top = CursorMan.getTopCursor();
	ASSERT_TRUE(top) << what;
	ASSERT_EQ(16u, top->w) << what;
	ASSERT_EQ(16u, top->h) << what;
	EXPECT_EQ(c.hotSpotH, top->hotspotX) << what;
	EXPECT_EQ(c.hotSpotV, top->hotspotY) << what;
	EXPECT_EQ((uint32)Cursor::kTransparent, top->keycolor) << what;
	Cursor r = c;
	r.render();
	EXPECT_EQ(0, memcmp(r.pixels(), top->data.data(), 256)) << what;
}

} // End of anonymous namespace

TEST(MacToolboxCursors, SetCursorAndInitCursorShowTheirImages) {
	Testing::TestHost host;
	Toolbox tb;
	Cursor watch;
	watch.data[3] = 0x0FF0;
	watch.mask[3] = 0x1FF8;
	watch.hotSpotV = 8;
	watch.hotSpotH = 3;   // not rendered yet: SetCursor does that
	tb.SetCursor(watch);
	expectShown(watch, "watch");
	tb.InitCursor();
	expectShown(Toolbox::arrow(), "arrow");
	EXPECT_EQ(1, Toolbox::arrow().hotSpotH);
	EXPECT_EQ(Cursor::kBlack, Toolbox::arrow().pixels()[2 * 16 + 1]);
	EXPECT_TRUE(CursorMan.isVisible());
}

// HideCursor and ShowCursor nest; more shows than hides keep it shown; InitCursor shows it
// whatever hid it.
TEST(MacToolboxCursors, HideAndShowNest) {
	Testing::TestHost host;
	Toolbox tb;
	tb.InitCursor();
	const struct {
		char call;   // h hide, s show, i init
		bool visible;
	} steps[] = {
		{ 'h', false }, { 'h', false }, { 's', false }, { 's', true }, { 's', true }, { 'h', false },
		{ 's', true },  { 'h', false }, { 'h', false }, { 'i', true }, { 'h', false }, { 's', true },
	};
	int n = 0;
	for (const auto &s : steps) {
		if (s.call == 'h')
			tb.HideCursor();
		else if (s.call == 's')
			tb.ShowCursor();
		else
			tb.InitCursor();
		EXPECT_EQ(s.visible, CursorMan.isVisible()) << "step " << n;
		++n;
	}
}
