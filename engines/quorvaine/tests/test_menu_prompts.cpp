// The yes/no prompt, the password entry and the start-up parental gate, driven by scripted
// input on the fake clock over the menu game.

#include <cstring>

#include <gtest/gtest.h>

#include "common/config-manager.h"
#include "engines/engine.h"
#include "graphics/screen.h"
#include "gui/dialogs.h"
#include "testing/testing.h"

#include "fixtures/cft_writer.h"
#include "fixtures/menu_game.h"
#include "fixtures/room_harness.h"
#include "quorvaine/flow.h"
#include "quorvaine/graphics/art.h"
#include "quorvaine/menu/menu_rendering.h"
#include "quorvaine/menu/menu_system.h"
#include "quorvaine/media/text.h"
#include "quorvaine/quorvaine.h"
#include "quorvaine/room/presentation.h"
#include "quorvaine/script/script.h"

using namespace Quorvaine;
using namespace QuorvaineFixtures;

namespace {

IndexedBitmap plainBackdrop(byte colour) {
	IndexedBitmap b;
	b.width = 640;
	b.height = 480;
	b.pixels.resize(640 * 480);
	for (uint32 i = 0; i < b.pixels.size(); i++)
		b.pixels[i] = colour;
	return b;
}

TEST(QuorvaineMenuPrompts, ConfirmPromptAnswers) {
	struct Case {
		const char *what;
		const char *events;
		bool confirmed;
	};
	const Case cases[] = {
		{ "Escape says no", "key 27", false },
		{ "y key", "key 121", true },
		{ "Y typed with shift", "key 121 89", true },
		{ "n key", "key 110", false },
		{ "Return is ignored, then y", "key 13\nkey 121", true },
		{ "right click says no", "rclick 300 300", false },
		{ "click on yes", "click 230 250", true },
		{ "click on no", "click 380 250", false },
		// The yes button's right edge is exclusive: a click there does nothing.
		{ "click just right of yes, then y", "click 261 250\nkey 121", true },
		{ "click just right of yes, then Escape", "click 261 250\nkey 27", false },
	};
	Testing::TestHost host;
	const int code = runInsideEngine(host, menuGame(), [&](QuorvaineEngine &, Flow &flow) {
		const IndexedBitmap backdrop = plainBackdrop(30);
		for (const Case &c : cases) {
			SCOPED_TRACE(c.what);
			queueEventsNow(host, c.events);
			bool confirmed = !c.confirmed;
			const Common::Error e =
				flow.getMenuSystem().runConfirmPrompt(backdrop, makeMenuPalette(3).data(), 1.0f, flow, "PROMPT", confirmed);
			EXPECT_EQ(e.getCode(), Common::kNoError);
			EXPECT_EQ(confirmed, c.confirmed);
		}
	});
	EXPECT_EQ(code, 0);
}

TEST(QuorvaineMenuPrompts, ConfirmPromptHighlightsTheButtonUnderThePointer) {
	Testing::TestHost host;
	const int code = runInsideEngine(host, menuGame(), [&](QuorvaineEngine &engine, Flow &flow) {
		const IndexedBitmap backdrop = plainBackdrop(30);
		struct Case {
			const char *what;
			const char *events;
			byte yesColour;
			byte noColour;
		};
		const Case cases[] = {
			{ "pointer elsewhere", "move 10 10\n+50 key 27", kMedFont2Colour, kMedFont2Colour },
			{ "pointer on no", "move 390 250\n+50 key 27", kMedFont2Colour, kMedFont1Colour },
			{ "pointer on yes", "move 215 240\n+50 key 27", kMedFont1Colour, kMedFont2Colour },
		};
		for (const Case &c : cases) {
			SCOPED_TRACE(c.what);
			queueEventsNow(host, c.events);
			bool confirmed = true;
			flow.getMenuSystem().runConfirmPrompt(backdrop, makeMenuPalette(3).data(), 1.0f, flow, "A/B/", confirmed);
			const Graphics::Screen &screen = *engine.getScreen();
			// The labels (built-in "Yes" and "No" from the menu file) start at (220, 248) and
			// (380, 248); their first glyph column is always set.
			EXPECT_EQ(screenPixel(screen, 220, 250), c.yesColour);
			EXPECT_EQ(screenPixel(screen, 380, 250), c.noColour);
			// Two prompt lines ("A" at y 214, "B" at 228) and an empty third that draws nothing.
			EXPECT_EQ(screenPixel(screen, 234, 215), kMedFont1Colour);
			EXPECT_EQ(screenPixel(screen, 234, 229), kMedFont1Colour);
			EXPECT_EQ(screenPixel(screen, 234, 243), 30);
			// The text box lies under the text at (167, 200); the backdrop elsewhere.
			EXPECT_EQ(screenPixel(screen, 167, 200), 23);
			EXPECT_EQ(screenPixel(screen, 600, 400), 30);
		}
	});
	EXPECT_EQ(code, 0);
}

TEST(QuorvaineMenuPrompts, PasswordEntryEditing) {
	struct Case {
		const char *what;
		const char *events;
		const char *text;
		bool accepted;
	};
	const Case cases[] = {
		{ "typed and confirmed", "key 'a'\nkey 'b'\nkey 13", "ab", true },
		{ "keypad Enter", "key 'x'\nkey 271", "x", true },
		{ "Return on an empty entry", "key 13", "", false },
		{ "Escape cancels", "key 'a'\nkey 27", "a", false },
		{ "right click cancels", "key 'a'\nrclick 10 10", "a", false },
		{ "a ninth character is refused", "key 'a'\nkey 'b'\nkey 'c'\nkey 'd'\nkey 'e'\nkey 'f'\nkey 'g'\nkey 'h'\nkey 'i'\nkey 13",
		  "abcdefgh", true },
		{ "tilde is refused, space and } are taken", "key 32\nkey 126\nkey 125\nkey 13", " }", true },
		{ "Backspace and Left remove one each", "key 'a'\nkey 'b'\nkey 'c'\nkey 8\nkey 276\nkey 'z'\nkey 13", "az", true },
		{ "Backspace on an empty entry", "key 8\nkey 'q'\nkey 13", "q", true },
		{ "Home empties", "key 'a'\nkey 'b'\nkey 278\nkey 'c'\nkey 13", "c", true },
	};
	Testing::TestHost host;
	const int code = runInsideEngine(host, menuGame(), [&](QuorvaineEngine &, Flow &flow) {
		const IndexedBitmap backdrop = plainBackdrop(30);
		const MenuSystem::PasswordEntryLimits limits = { MenuSystem::kNewPasswordMaxLength, true };
		for (const Case &c : cases) {
			SCOPED_TRACE(c.what);
			queueEventsNow(host, c.events);
			MenuSystem::PasswordPromptResult result;
			result.text = "old";
			const Common::Error e =
				flow.getMenuSystem().runPasswordPrompt(backdrop, nullptr, 1.0f, flow, true, limits, result);
			EXPECT_EQ(e.getCode(), Common::kNoError);
			EXPECT_EQ(result.text, Common::String(c.text));
			EXPECT_EQ(result.accepted, c.accepted);
		}
	});
	EXPECT_EQ(code, 0);
}

// The entry shows one "*" per typed character, never the text itself, and the caret blinks.
TEST(QuorvaineMenuPrompts, PasswordEntryIsMasked) {
	Testing::TestHost host;
	const int code = runInsideEngine(host, menuGame(), [&](QuorvaineEngine &engine, Flow &flow) {
		const IndexedBitmap backdrop = plainBackdrop(30);
		const Common::Array<byte> palette = makeMenuPalette(4);
		Graphics::Screen &screen = *engine.getScreen();
		const Text &text = *engine.getText();
		const QuorvaineCftFont title(*text.findFont("QUORFONT"));
		const QuorvaineCftFont entry(*text.findFont("QUORFNT2"));
		const auto drawn = [&](const char *shown, bool caret) {
			MenuRendering::Renderer(engine, backdrop, palette.data(), 1.0f)
				.renderPasswordPrompt(MenuRendering::FontPair(title, entry), *engine.getArt(), "ENTER PASSWORD", shown,
			                          caret, true);
			return screenChecksum(screen);
		};
		const uint32 masked = drawn("***", true);
		const uint32 clear = drawn("abc", true);
		ASSERT_NE(masked, clear);

		// Typed within the first blink period: the last frame shows the caret.
		queueEventsNow(host, "key 'a'\nkey 'b'\nkey 'c'\n+50 key 27");
		const MenuSystem::PasswordEntryLimits limits = { MenuSystem::kNewPasswordMaxLength, true };
		MenuSystem::PasswordPromptResult result;
		flow.getMenuSystem().runPasswordPrompt(backdrop, palette.data(), 1.0f, flow, true, limits, result);
		EXPECT_EQ(result.text, "abc");
		EXPECT_EQ(screenChecksum(screen), masked);
		// The entry row: three stars and the caret in the entry font at (220, 220).
		EXPECT_EQ(screenPixel(screen, 220, 221), kQuorFnt2Colour);
		EXPECT_EQ(screenPixel(screen, 220 + 3 * kMenuGlyphWidth, 221), kQuorFnt2Colour);
		EXPECT_EQ(screenPixel(screen, 220 + 4 * kMenuGlyphWidth, 221), 30);
	});
	EXPECT_EQ(code, 0);
}

TEST(QuorvaineMenuPrompts, CaretBlinksEvery480Milliseconds) {
	Testing::TestHost host;
	const int code = runInsideEngine(host, menuGame(), [&](QuorvaineEngine &engine, Flow &flow) {
		const IndexedBitmap backdrop = plainBackdrop(30);
		Graphics::Screen &screen = *engine.getScreen();
		host.events().clear();
		const uint32 start = host.millis();
		// Escape lands after one blink (caret hidden) and before the second.
		host.events().addKey(start + 700, 27);
		const MenuSystem::PasswordEntryLimits limits = { 8, true };
		MenuSystem::PasswordPromptResult result;
		flow.getMenuSystem().runPasswordPrompt(backdrop, nullptr, 1.0f, flow, false, limits, result);
		EXPECT_EQ(screenPixel(screen, 220, 221), 30);
		host.events().clear();
		host.events().addKey(host.millis() + 1100, 27);
		flow.getMenuSystem().runPasswordPrompt(backdrop, nullptr, 1.0f, flow, false, limits, result);
		EXPECT_EQ(screenPixel(screen, 220, 221), kQuorFnt2Colour);
	});
	EXPECT_EQ(code, 0);
}

// The start-up gate: one attempt; the comparison ignores letter case; a mismatch or a
// cancelled entry asks the host to quit; the password is held and written only hashed.
TEST(QuorvaineMenuPrompts, ParentalGate) {
	struct Case {
		const char *what;
		const char *stored; // set through the options route (upper case) or as a raw plain value
		bool viaConfigFile;
		const char *events;
		bool quits;
	};
	const Case cases[] = {
		{ "no password: no prompt", "", false, "", false },
		{ "exact", "SECRET", false, "key 's'\nkey 'e'\nkey 'c'\nkey 'r'\nkey 'e'\nkey 't'\nkey 13", false },
		{ "other letter case", "SECRET", false, "key 's' 83\nkey 'e'\nkey 'c' 67\nkey 'r'\nkey 'e'\nkey 't'\nkey 13", false },
		{ "wrong", "SECRET", false, "key 'x'\nkey 13", true },
		{ "empty", "SECRET", false, "key 13", true },
		{ "cancelled", "SECRET", false, "key 's'\nkey 27", true },
		{ "plain value from an older file, lower case typed", "pass", true, "key 'p'\nkey 'a'\nkey 's'\nkey 's'\nkey 13",
		  false },
		{ "plain value from an older file, upper case typed", "pass", true,
		  "key 'p' 80\nkey 'a' 65\nkey 's' 83\nkey 's' 83\nkey 13", false },
		// Longer than the options menu lets a player choose: still enterable.
		{ "twelve characters", "abcdefghijkl", true,
		  "key 'a'\nkey 'b'\nkey 'c'\nkey 'd'\nkey 'e'\nkey 'f'\nkey 'g'\nkey 'h'\nkey 'i'\nkey 'j'\nkey 'k'\nkey 'l'\nkey 13",
		  false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Testing::TestHost host;
		GameBuilder game = menuGame();
		if (c.viaConfigFile) {
			const Common::String config =
				Common::String::format("[quorvaine]\r\nFX_VOLUME=7\r\nPASSWORD=%s\r\n", c.stored);
			game.addFile("CONFIG.INI", Bytes((const byte *)config.c_str(), config.size()));
		}
		bool quit = false;
		const int code = runInsideEngine(host, game, [&](QuorvaineEngine &engine, Flow &flow) {
			Script &script = *engine.getScript();
			if (!c.viaConfigFile)
				script.setParentalPassword(c.stored);
			// Never the clear text in memory.
			if (*c.stored) {
				EXPECT_TRUE(script.hasParentalPassword());
				EXPECT_EQ(script.getParentalPassword().find(c.stored), -1);
			}
			queueEventsNow(host, c.events);
			const Common::Error e = flow.getMenuSystem().validateParentalPassword(flow);
			EXPECT_EQ(e.getCode(), Common::kNoError);
			quit = Engine::shouldQuit();
		});
		EXPECT_EQ(code, 0);
		EXPECT_EQ(quit, c.quits);
	}
}

TEST(QuorvaineMenuPrompts, QuitConfirmAsksTheHostToQuitOnYesOnly) {
	const struct {
		const char *events;
		bool quits;
	} cases[] = { { "key 110", false }, { "key 121", true } };
	for (const auto &c : cases) {
		SCOPED_TRACE(c.events);
		Testing::TestHost host;
		bool quit = true;
		runInsideEngine(host, menuGame(), [&](QuorvaineEngine &, Flow &flow) {
			queueEventsNow(host, c.events);
			const IndexedBitmap backdrop = plainBackdrop(30);
			EXPECT_EQ(flow.getMenuSystem().runQuitGameConfirm(backdrop, nullptr, 1.0f, flow).getCode(), Common::kNoError);
			quit = Engine::shouldQuit();
		});
		EXPECT_EQ(quit, c.quits);
	}
}

// A prompt finds its fonts by the names the font files give them (a missing file stops the start
// before any prompt). Without them the yes/no prompt stays shut, told and not confirmed; the
// parental gate cannot be passed, and the start ends with an error naming the fonts and files.
TEST(QuorvaineMenuPrompts, MissingFontGivesReadingFailed) {
	struct Case {
		const char *file;
		const char *font;
		byte colour;
		bool gate; // else the yes/no prompt
	};
	const Case cases[] = {
		{ "CD1/GRAPHIC/FONT/MEDFONT2.CFT", "MEDFONT2", kMedFont2Colour, false },
		{ "CD1/GRAPHIC/FONT/QUORFNT2.CFT", "QUORFNT2", kQuorFnt2Colour, true },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.font);
		Testing::TestHost host;
		GameBuilder game = menuGame();
		addFontWithDamagedName(game, c.file, c.font, c.colour);
		bool ran = false;
		EXPECT_EQ(0, runInsideEngine(host, game, [&](QuorvaineEngine &engine, Flow &flow) {
			ran = true;
			g_gui.clearRecords();
			if (c.gate) {
				engine.getScript()->setParentalPassword("SECRET");
				const Common::Error e = flow.getMenuSystem().validateParentalPassword(flow);
				EXPECT_EQ(e.getCode(), Common::kReadingFailed);
				EXPECT_TRUE(e.getDesc().contains(c.font)) << e.getDesc().c_str();
				EXPECT_TRUE(e.getDesc().contains(c.file + strlen("CD1/"))) << e.getDesc().c_str();
				return;
			}
			bool confirmed = true;
			const IndexedBitmap backdrop = plainBackdrop(30);
			EXPECT_EQ(flow.getMenuSystem().runConfirmPrompt(backdrop, nullptr, 1.0f, flow, "X", confirmed).getCode(),
			          Common::kNoError);
			EXPECT_FALSE(confirmed);
			ASSERT_EQ(g_gui.getErrorLog().size(), 1u);
			EXPECT_TRUE(Common::String(g_gui.getErrorLog()[0]).contains(c.font));
			EXPECT_TRUE(Common::String(g_gui.getErrorLog()[0]).contains(c.file + strlen("CD1/")))
			    << Common::String(g_gui.getErrorLog()[0]).c_str();
		}));
		EXPECT_TRUE(ran);
	}
}

} // End of anonymous namespace
