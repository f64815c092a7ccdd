// The conversation screen's layout helpers: text-box choice, wrapping and hit areas.

#include <gtest/gtest.h>

#include "graphics/fontman.h"
#include "testing/testing.h"

#include "fixtures/cft_writer.h"
#include "quorvaine/dialogue/dialogue_rendering.h"
#include "quorvaine/graphics/cft_font.h"
#include "quorvaine/media/text.h"

using namespace Quorvaine;
using namespace QuorvaineFixtures;

namespace {

// Calls the DialogueRendering helpers directly with tables of numbers and compares the results, so
// no conversation session is opened and no test depends on another. The fonts are the only input
// that has to be built: a game font is written out as CFT bytes and parsed back, while the host
// font comes from FontMan.
class DialogueRenderingTest : public Testing::HostFixture {};

TEST_F(DialogueRenderingTest, TextBoxesFollowTheLineAndRowCounts) {
	// One count goes to both helpers, which pick different boxes: 3 gives subtitle box 2 but
	// response box 4. Past the last step the largest box is kept, so 11 and 40 both give 7 and 6.
	const struct {
		uint count;
		int subtitleBox;
		int responseBox;
	} cases[] = {
		{ 0, 0, 0 },  { 1, 0, 3 },  { 2, 1, 3 },  { 3, 2, 4 },  { 4, 3, 5 },  { 5, 3, 5 },  { 6, 4, 6 },
		{ 7, 5, 6 },  { 8, 5, 6 },  { 9, 6, 6 },  { 10, 6, 6 }, { 11, 7, 6 }, { 40, 7, 6 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.count);
		EXPECT_EQ(c.subtitleBox, DialogueRendering::resolveDialogueTextboxIndex(c.count));
		EXPECT_EQ(c.responseBox, DialogueRendering::resolveDialogueResponseTextboxIndex(c.count));
	}
}

TEST_F(DialogueRenderingTest, HitAreasIncludeTheirEdges) {
	// A font 14 pixels high gives rows 16 pixels apart.
	CftFontData data = makeDigitFont("TALL");
	data.height = 14;
	CftFontResource resource;
	ASSERT_EQ(0, parseCftFont(writeCft(data), "TALL.CFT", resource));
	QuorvaineCftFont font(resource);
	// The y values below rest on this spacing: row = (y - 34) / 16, so y 49 is still row 0 and y
	// 50 is row 1.
	ASSERT_EQ(16, DialogueRendering::getDialogueTextLineHeight(font));

	const struct {
		int x, y;
		uint items;
		int row;
		bool other;
	} cases[] = {
		{ 168, 34, 3, 0, false }, { 482, 34, 3, 0, false }, { 483, 34, 3, -1, false }, { 167, 40, 3, -1, false },
		{ 200, 33, 3, -1, false }, { 200, 49, 3, 0, false }, { 200, 50, 3, 1, false }, { 200, 81, 3, 2, false },
		{ 200, 82, 3, -1, false }, { 200, 40, 0, -1, false }, { 168, 170, 20, 8, true }, { 482, 193, 20, 9, true },
		{ 300, 169, 20, 8, false }, { 300, 194, 20, 10, false }, { 483, 180, 20, -1, false },
	};
	// The two helpers do not know of each other. With 20 items the point 168,170 is row (170 - 34)
	// / 16 = 8 and also lies in the other area, so a caller has to decide which one counts.
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
		EXPECT_EQ(c.row, DialogueRendering::getDialogueMenuItemAt(font, c.items, Common::Point(c.x, c.y)));
		EXPECT_EQ(c.other, DialogueRendering::isDialogueOtherHit(Common::Point(c.x, c.y)));
	}
}

TEST_F(DialogueRenderingTest, TitlesAreCentredButNeverLeftOfTheirArea) {
	EXPECT_EQ(167 + 50, DialogueRendering::centredTitleX(167, 200, 100));
	EXPECT_EQ(167 + 49, DialogueRendering::centredTitleX(167, 200, 101)); // rounded toward zero
	// The offset would be (200 - 260) / 2 = -30 here; it is held at 0, so a title that is too wide
	// runs over on the right only.
	EXPECT_EQ(167, DialogueRendering::centredTitleX(167, 200, 260));
	EXPECT_EQ(178, DialogueRendering::centredTitleX(178, 316, 400));
}

TEST_F(DialogueRenderingTest, WrappingByTheGameOrTheHostFont) {
	const Graphics::Font *host = FontMan.getFontByUsage(Graphics::FontManager::kGUIFont);
	ASSERT_TRUE(host);
	CftFontResource resource;
	ASSERT_EQ(0, parseCftFont(writeCft(makeDigitFont("TEXTFONT")), "TEXTFONT.CFT", resource));
	QuorvaineCftFont game(resource);

	Common::Array<Common::String> lines;
	lines.push_back("stale");
	DialogueRendering::wrapDialogueTextLikeNative(*host, false, "", 316, lines);
	EXPECT_TRUE(lines.empty());
	DialogueRendering::wrapDialogueTextLikeNative(game, true, "", 316, lines);
	EXPECT_TRUE(lines.empty());

	// The game's fonts wrap by character count: the space is 4 wide, so 3 pixels a character
	// and 12 characters in 36 pixels.
	DialogueRendering::wrapDialogueTextLikeNative(game, true, "1111 2222 3333 4444", 36, lines);
	// "1111 2222" has 9 characters; adding " 3333" would make 14, over the limit of 12.
	ASSERT_EQ(2u, lines.size());
	EXPECT_EQ("1111 2222", lines[0]);
	EXPECT_EQ("3333 4444", lines[1]);

	// The host font wraps by pixels; a text it cannot break still comes back whole.
	const Common::String words = "alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu xi omicron";
	DialogueRendering::wrapDialogueTextLikeNative(*host, false, words, 120, lines);
	EXPECT_GT(lines.size(), 1u);
	for (const Common::String &line : lines)
		EXPECT_LE(host->getStringWidth(line), 120);
	DialogueRendering::wrapDialogueTextLikeNative(*host, false, "x", 0, lines);
	ASSERT_EQ(1u, lines.size());
	EXPECT_EQ("x", lines[0]);
}

} // namespace
