// The conversation screen over the running engine, headless on the fake clock: the keyword
// menu with its typed entry, response menus, spoken lines in the three text modes, heads,
// the disc prompt, the black screen, game over and the results handed to the room.

#include <gtest/gtest.h>

#include <functional>

#include "common/config-manager.h"
#include "common/events.h"
#include "common/system.h"
#include "engines/engine.h"
#include "graphics/screen.h"
#include "gui/dialogs.h"
#include "testing/testing.h"

#include "fixtures/room_harness.h"
#include "fixtures/dialogue_recorder.h"
#include "quorvaine/dialogue/dialogue_rendering.h"
#include "quorvaine/dialogue/dialogue_session.h"
#include "quorvaine/flow.h"
#include "quorvaine/media/text.h"
#include "quorvaine/quorvaine.h"
#include "quorvaine/resource_manager.h"
#include "quorvaine/script/records.h"
#include "quorvaine/script/script.h"

using namespace Quorvaine;
using namespace QuorvaineFixtures;

namespace {

// Opens real conversation sessions over a generated game and checks what comes out of them: pixels
// of the frame, topics and choices, error codes, elapsed frames or milliseconds, and the results
// queued on Flow. Menus, lines and prompts block until they end, so a test queues or schedules its
// input before the call and looks at the outcome afterwards. The event queue, the quit state and
// the text mode outlive a single call, which is why the table loops drain events around each case.
// Layout checks skip the input and draw one overlay directly.
typedef DialogueScreenGame G;

// Palette index that fills the room picture. The pixel checks read it as "nothing drawn here", so
// it has to differ from the colours of the heads, the panel and the text boxes.
const byte kBackdropColour = 7;

// ---- events ----

void push(const Common::Event &event) {
	g_system->getEventManager()->pushEvent(event);
}

Common::Event mouseEvent(Common::EventType type, int x, int y) {
	Common::Event e;
	e.type = type;
	e.mouse = Common::Point((int16)x, (int16)y);
	return e;
}

// The move goes first so that the pointer is already at the spot when the button goes down, and
// the release is queued as well, so no button stays held for the next case.
void click(int x, int y) {
	push(mouseEvent(Common::EVENT_MOUSEMOVE, x, y));
	push(mouseEvent(Common::EVENT_LBUTTONDOWN, x, y));
	push(mouseEvent(Common::EVENT_LBUTTONUP, x, y));
}

// The window's repeat of a key held since before.
void keyRepeat(Common::KeyCode code) {
	Common::Event e;
	e.type = Common::EVENT_KEYDOWN;
	e.kbd = Common::KeyState(code, (uint16)code);
	// This flag is what tells a repeat from a new press. No key-up follows, as the key is still
	// down.
	e.kbdRepeat = true;
	push(e);
}

// Without an ascii value the key code doubles as one, which fits digits, Escape and Return. Keypad
// keys need theirs given, as in key(KEYCODE_KP1, '1').
void key(Common::KeyCode code, uint16 ascii = 0) {
	Common::Event e;
	e.type = Common::EVENT_KEYDOWN;
	e.kbd = Common::KeyState(code, ascii ? ascii : (uint16)code);
	push(e);
	e.type = Common::EVENT_KEYUP;
	push(e);
}

void typeText(const char *text) {
	// Each character is sent as both key code and ascii, so 'L' goes out with code 76 and not that
	// of the l key. The cast through byte keeps characters above 127 from turning negative.
	for (const char *p = text; *p; p++)
		key((Common::KeyCode)(byte)*p, (byte)*p);
}

// A quit that arrives through the event queue, in contrast to Engine::quitGame(), which the tests
// use for a quit raised elsewhere.
void pushQuit() {
	Common::Event e;
	e.type = Common::EVENT_QUIT;
	push(e);
}

void drainEvents() {
	Common::Event e;
	while (g_system->getEventManager()->pollEvent(e)) {
	}
	// Comes after the queue is empty, so that a quit met while polling cannot stay set and end the
	// next case at once.
	Engine::resetQuitState();
}

// ---- the screen ----

// One session over a room picture of one colour, talking to the sample town's BOB.
struct Conversation {
	QuorvaineEngine &engine;
	Flow &flow;
	IndexedBitmap backdrop;
	byte palette[768];
	NpcRecord npc;
	// Declared after the picture, the palette and the character record, so it is destroyed before
	// them and never outlives what it was built from.
	Common::ScopedPtr<RoomNpcDialogueSession> session;

	Conversation(QuorvaineEngine &e, Flow &f, const char *name = "BOB") : engine(e), flow(f) {
		backdrop.width = 640;
		backdrop.height = 480;
		// One byte per pixel, a palette index.
		backdrop.pixels.resize(640 * 480, kBackdropColour);
		// Keeps every colour component between 0 and 63; byte 64 starts again at 0.
		for (uint i = 0; i < 768; i++)
			palette[i] = (byte)(i % 64);
		// Set before the session is created, because the constructor already looks up the
		// character's head by this name.
		npc.name = name;
		session.reset(new RoomNpcDialogueSession(engine, flow.mousePos(), flow, backdrop, palette, 1.0f, npc));
	}

	Graphics::Screen &screen() const { return *engine.getScreen(); }
	byte pixel(int x, int y) const { return *(const byte *)screen().getBasePtr(x, y); }
	// Follows the font in use, so the row helpers below hit the right row with the game's fonts
	// and with the host font alike.
	int rowHeight() const { return DialogueRendering::getDialogueTextLineHeight(*session->getNormalMenuFont()); }
	// The middle of menu row `row`.
	int rowY(int row) const { return DialogueRendering::kMenuRowsY + row * rowHeight() + rowHeight() / 2; }
	// x 250 lies well inside the clickable columns, 168 to 482.
	void clickRow(int row) const { click(250, rowY(row)); }
	// y 180 is inside the other area, 170 to 193. The typing cases use short menus, so that no row
	// reaches down to this point.
	void clickOther() const { click(250, 180); }
	// Redraws a line frame without text.
	void drawPlain() const { session->drawDialogueOverlay(nullptr, nullptr, nullptr, -1, false, nullptr, false); }
};

// Frames presented so far. The difference between two readings tells how long a blocking call ran
// on the fake clock. The cast holds because these tests run on the headless backend.
uint32 frames() {
	return ((Backends::HeadlessSystem *)g_system)->frameCount();
}

class DialogueSessionTest : public Testing::HostFixture {
protected:
	// Builds a new game for each call and runs the body inside the started engine. With gameFonts
	// false the host font draws the texts, which is needed wherever letters are typed or measured,
	// since the game's test fonts hold digits. With keywordPanel false the panel picture is left
	// out and a session cannot become valid.
	void run(const std::function<void(QuorvaineEngine &, Flow &)> &body, bool gameFonts = true,
	         bool keywordPanel = true, const TownScriptBuilder &town = G::town()) {
		GameBuilder game = G::build(town, gameFonts, keywordPanel);
		ASSERT_EQ(0, runDialogueScreen(host(), game, body));
	}
};

// ---- construction ----

TEST_F(DialogueSessionTest, SetUpPicksFontsPanelFarewellAndBothHeads) {
	run([&](QuorvaineEngine &engine, Flow &flow) {
		Conversation c(engine, flow);
		ASSERT_TRUE(c.session->isValid());
		EXPECT_EQ(G::kFarewell, c.session->getGenericByeTopic());
		EXPECT_TRUE(c.session->isSubtitleFontCft());
		// MENU.INI has no "keyword" label: the panel comes from the first archive set.
		EXPECT_EQ("1:/GRAPHIC/OTHER/KEYWORD.BM", c.session->getKeywordPanelPath());
		// A head's key is the speaker's name followed by the variant, here variant 0.
		EXPECT_EQ("BOB0", c.session->getNpcPortraitKey());
		EXPECT_EQ("PC0", c.session->getPcPortraitKey());
		EXPECT_TRUE(c.session->isNpcPortraitShown());
		EXPECT_TRUE(c.session->isPcPortraitShown());

		// The pixel checks that follow need a frame of this session on the screen.
		c.drawPlain();
		EXPECT_EQ(kBackdropColour, c.pixel(0, 0));
		EXPECT_EQ(G::kBobHeadColour, c.pixel(6, 6));
		// 6 + 39 is the last of 40 pixels, so this checks the far corner of the head and not only
		// where it starts.
		EXPECT_EQ(G::kBobHeadColour, c.pixel(6 + 39, 6 + 39));
		EXPECT_EQ(G::kPcHeadColour, c.pixel(474, 6));
		EXPECT_EQ(kBackdropColour, c.pixel(167, 6)); // no text box without text

		// Without the game's text fonts the host font stands in and the plain style is used.
		Conversation stranger(engine, flow, "NOBODY");
		// A character without a head is no reason to refuse the conversation: only the left slot
		// stays empty.
		EXPECT_TRUE(stranger.session->isValid());
		EXPECT_FALSE(stranger.session->isNpcPortraitShown());
		EXPECT_TRUE(stranger.session->isPcPortraitShown());
	});
}

// A game loaded during a conversation would wait until it ended: none is loaded while one is open,
// and the player is told why.
TEST_F(DialogueSessionTest, NoGameIsLoadedWhileAConversationIsOpen) {
	run([&](QuorvaineEngine &engine, Flow &flow) {
		EXPECT_TRUE(engine.canLoadGameStateCurrently());
		{
			// The session's lifetime is what blocks loading; the end of this block destroys it and
			// loading is allowed again.
			Conversation c(engine, flow);
			Common::U32String why;
			EXPECT_FALSE(engine.canLoadGameStateCurrently(&why));
			EXPECT_EQ(Common::U32String("The game can be loaded once the conversation is over"), why);
		}
		EXPECT_TRUE(engine.canLoadGameStateCurrently());
	});
}

// Nor is one saved while a conversation is open: loaded, the room would come back without it.
TEST_F(DialogueSessionTest, NoGameIsSavedWhileAConversationIsOpen) {
	run([&](QuorvaineEngine &engine, Flow &flow) {
		// With a room state captured, saving is allowed before the conversation opens, so the
		// refusal further down can only come from the session.
		engine.captureCurrentSaveRoomState("FRONT", "START", 120, 300, 40, 3, 1, "");
		EXPECT_TRUE(engine.canSaveGameStateCurrently());
		{
			Conversation c(engine, flow);
			Common::U32String why;
			EXPECT_FALSE(engine.canSaveGameStateCurrently(&why));
			EXPECT_EQ(Common::U32String("The game can be saved once the conversation is over"), why);
		}
		EXPECT_TRUE(engine.canSaveGameStateCurrently());
	});
}

// While one of the game's own menus or save screens is open the host's menu does not save (the
// load would come back without it); the game's own screens still do.
TEST_F(DialogueSessionTest, TheHostsMenuDoesNotSaveWhileAGameScreenIsOpen) {
	run([&](QuorvaineEngine &engine, Flow &) {
		engine.captureCurrentSaveRoomState("FRONT", "START", 120, 300, 40, 3, 1, "");
		{
			const GameScreenOpen menu(engine);
			{
				// Two game screens are open at once, as when a save screen lies over a menu.
				// Closing the inner one must not lift the refusal while the outer one is still
				// open.
				const GameScreenOpen slots(engine);
				Common::U32String why;
				EXPECT_FALSE(engine.canSaveGameStateCurrently(&why));
				EXPECT_EQ(Common::U32String("Use the game's own save screen while its menu is open"), why);
				EXPECT_TRUE(engine.canSaveFromGameScreens());
			}
			EXPECT_FALSE(engine.canSaveGameStateCurrently());
		}
		EXPECT_TRUE(engine.canSaveGameStateCurrently());
	});
}

TEST_F(DialogueSessionTest, SetUpFailsWithoutPanelOrPicture) {
	run(
	    [&](QuorvaineEngine &engine, Flow &flow) {
		    Conversation c(engine, flow);
		    EXPECT_FALSE(c.session->isValid());
		    // An empty picture and a null palette have to pass through the constructor without a
		    // crash and leave a session whose isValid() is false.
		    IndexedBitmap none;
		    NpcRecord npc;
		    npc.name = "BOB";
		    byte palette[768] = {};
		    RoomNpcDialogueSession noPicture(engine, flow.mousePos(), flow, none, palette, 1.0f, npc);
		    EXPECT_FALSE(noPicture.isValid());
		    RoomNpcDialogueSession noPalette(engine, flow.mousePos(), flow, c.backdrop, nullptr, 1.0f, npc);
		    EXPECT_FALSE(noPalette.isValid());
	    },
	    false, false);
}

// ---- heads ----

TEST_F(DialogueSessionTest, EachSpeakerShowsOnlyItsOwnHead) {
	run([&](QuorvaineEngine &engine, Flow &flow) {
		Conversation c(engine, flow);
		// One session goes through all the rows, so each builds on those before it: "PC" with
		// variant 7 has no head and still shows the PC1 picture loaded in the fourth row. Names
		// are compared without case, and "SPEECH" or an empty name changes nothing, whatever the
		// variant.
		const struct {
			const char *speaker;
			int variant;
			byte left;  // colour at the character's head
			byte right; // colour at the player's head
		} steps[] = {
			{ "pc", 0, kBackdropColour, G::kPcHeadColour },
			{ "SPEECH", 0, kBackdropColour, G::kPcHeadColour }, // keeps what was shown
			{ "", 3, kBackdropColour, G::kPcHeadColour },
			{ "PC", 1, kBackdropColour, G::kPcHead1Colour },
			{ "BOB", 0, G::kBobHeadColour, kBackdropColour },
			{ "speech", 0, G::kBobHeadColour, kBackdropColour },
			{ "GUEST", 0, G::kGuestHeadColour, kBackdropColour }, // a third person takes the left slot
			{ "bob", 1, G::kBobHead1Colour, kBackdropColour },
			{ "NOBODY", 0, G::kBobHead1Colour, kBackdropColour }, // no head: the slot keeps its picture
			{ "PC", 7, kBackdropColour, G::kPcHead1Colour },
			// A head told missing once is not told again at the speaker's next line.
			{ "NOBODY", 0, G::kBobHead1Colour, kBackdropColour },
		};
		// Created before the loop, so that it collects the warnings of all the steps together.
		Testing::WarningLog warnings("Quorvaine: unable to load dialogue head");
		for (const auto &s : steps) {
			SCOPED_TRACE(testing::Message() << s.speaker << s.variant);
			c.session->setActiveSpeakerPortrait(s.speaker, s.variant);
			c.drawPlain();
			EXPECT_EQ(s.left, c.pixel(6, 6));
			EXPECT_EQ(s.right, c.pixel(474, 6));
		}
		// Three steps ask for a head that does not exist, but the second NOBODY stays silent,
		// which leaves one message for NOBODY0 and one for PC7.
		ASSERT_EQ(2u, warnings.messages.size());
		EXPECT_NE(nullptr, strstr(warnings.messages[0].c_str(), "'NOBODY0'"));
		EXPECT_NE(nullptr, strstr(warnings.messages[1].c_str(), "'PC7'"));
		// Each names the town script, which has no head of that name.
		for (const Common::String &m : warnings.messages)
			EXPECT_NE(nullptr, strstr(m.c_str(), "QUORVAN.SCR")) << m.c_str();
	});
}

// ---- keyword menu ----

struct KeywordCase {
	const char *name;
	// Topics separated by slashes, as the menu receives them; the farewell is not part of the
	// list.
	const char *keywords;
	// Called before the menu opens. It only queues events, which the menu then finds waiting.
	std::function<void(const Conversation &)> input;
	const char *topic;
	// The expected state of the selection: the topic was typed, the menu was left with Escape, the
	// farewell was chosen.
	bool typed, escape, bye;
};

// Runs the cases one after another in a single session, so a menu that leaves something behind,
// such as typed text, would upset the case after it.
void runKeywordCases(QuorvaineEngine &engine, Flow &flow, const KeywordCase *cases, uint count) {
	Conversation c(engine, flow);
	ASSERT_TRUE(c.session->isValid());
	for (uint i = 0; i < count; i++) {
		const KeywordCase &k = cases[i];
		SCOPED_TRACE(k.name);
		drainEvents();
		k.input(c);
		// The topic and the three flags start out wrong on purpose. The menu has to overwrite all
		// of them, also when it ends through a quit.
		Common::String topic = "stale";
		DialogueKeywordMenuSelectionState selection;
		selection.typedKeyword = selection.leftWithEscape = selection.selectedGenericBye = true;
		EXPECT_EQ(Common::kNoError, c.session->runKeywordMenu(k.keywords, 5, topic, selection).getCode());
		EXPECT_EQ(k.topic, topic);
		EXPECT_EQ(k.typed, selection.typedKeyword);
		EXPECT_EQ(k.escape, selection.leftWithEscape);
		EXPECT_EQ(k.bye, selection.selectedGenericBye);
		drainEvents();
	}
}

TEST_F(DialogueSessionTest, KeywordMenuRowsEscapeAndTypedTopics) {
	const char *const bye = G::kFarewell;
	// Rows follow the list, blank topics included, and the farewell comes last. "Mill//Lodge"
	// gives Mill, a blank, Lodge and the farewell in rows 0 to 3; "Mill/" gives Mill, a blank and
	// the farewell; an empty list leaves the farewell alone in row 0.
	const KeywordCase cases[] = {
		{ "a row", "Mill/Lodge", [](const Conversation &c) { c.clickRow(1); }, "Lodge", false, false, false },
		{ "the farewell row", "Mill/Lodge", [](const Conversation &c) { c.clickRow(2); }, bye, false, false, true },
		{ "a blank row between two slashes", "Mill//Lodge", [](const Conversation &c) { c.clickRow(1); }, "", false,
		  false, false },
		{ "four rows from a double slash", "Mill//Lodge", [](const Conversation &c) { c.clickRow(3); }, bye, false,
		  false, true },
		{ "a trailing slash gives a blank last topic", "Mill/", [](const Conversation &c) { c.clickRow(1); }, "", false,
		  false, false },
		{ "an empty list offers only the farewell", "", [](const Conversation &c) { c.clickRow(0); }, bye, false,
		  false, true },
		{ "a click below the rows is ignored", "Mill",
		  [](const Conversation &c) {
			  // "Mill" makes two rows, so row 4 is empty space. The menu has to stay open for the
			  // second click, which picks the topic.
			  c.clickRow(4);
			  c.clickRow(0);
		  },
		  "Mill", false, false, false },
		{ "escape picks the farewell", "Mill", [](const Conversation &) { key(Common::KEYCODE_ESCAPE); }, bye, false,
		  true, true },
		{ "an escape held from the line before picks nothing", "Mill",
		  [](const Conversation &c) {
			  // Taken as a new press, this would end the menu with the farewell before the click
			  // is read.
			  keyRepeat(Common::KEYCODE_ESCAPE);
			  c.clickRow(0);
		  },
		  "Mill", false, false, false },
		{ "a typed topic", "Mill",
		  [](const Conversation &c) {
			  // A click on the other area opens the typed entry; the letters go there until
			  // Return, Enter or the confirm area accepts them.
			  c.clickOther();
			  typeText("Lodge");
			  key(Common::KEYCODE_RETURN);
		  },
		  "Lodge", true, false, false },
		{ "typing the farewell is no farewell", "Mill",
		  [](const Conversation &c) {
			  c.clickOther();
			  // The topic comes out equal to the farewell, yet selectedGenericBye stays false,
			  // because that flag records how the topic was chosen and not how it is spelt.
			  typeText("FAREWELL");
			  key(Common::KEYCODE_KP_ENTER);
		  },
		  bye, true, false, false },
		{ "26 characters at most, never a tilde", "Mill",
		  [](const Conversation &c) {
			  c.clickOther();
			  // 31 characters are sent. The tilde is dropped without using up a place, the 26
			  // letters fill the entry and the four digits no longer fit.
			  typeText("abcdefghijklm~nopqrstuvwxyz0123");
			  key(Common::KEYCODE_RETURN);
		  },
		  "abcdefghijklmnopqrstuvwxyz", true, false, false },
		{ "backspace, left arrow and home edit the text", "Mill",
		  [](const Conversation &c) {
			  c.clickOther();
			  key(Common::KEYCODE_BACKSPACE); // nothing to delete
			  typeText("abcd");
			  key(Common::KEYCODE_BACKSPACE);
			  key(Common::KEYCODE_LEFT);
			  typeText("x");
			  // Home discards the whole text and does not just move to its start: only the "yz"
			  // typed afterwards is left.
			  key(Common::KEYCODE_HOME);
			  typeText("yz");
			  key(Common::KEYCODE_RETURN);
		  },
		  "yz", true, false, false },
		{ "return on nothing typed goes back to the rows", "Mill",
		  [](const Conversation &c) {
			  c.clickOther();
			  // An empty entry is not accepted as a topic. The menu goes back to its rows, where
			  // the Escape that follows means the farewell again.
			  key(Common::KEYCODE_RETURN);
			  key(Common::KEYCODE_ESCAPE);
		  },
		  bye, false, true, true },
		{ "escape while typing only cancels the typing", "Mill",
		  [](const Conversation &c) {
			  c.clickOther();
			  typeText("Lodge");
			  // In the typed entry Escape drops "Lodge" and returns to the rows, so leftWithEscape
			  // stays false and the click on row 0 still counts.
			  key(Common::KEYCODE_ESCAPE);
			  c.clickRow(0);
		  },
		  "Mill", false, false, false },
		{ "the confirm area accepts", "Mill",
		  [](const Conversation &c) {
			  c.clickOther();
			  typeText("Lodge");
			  // The confirm area is at the bottom left of the screen, outside the panel, and acts
			  // like Return.
			  click(3, 460);
		  },
		  "Lodge", true, false, false },
		{ "the cancel area cancels", "Mill",
		  [](const Conversation &c) {
			  c.clickOther();
			  typeText("Lodge");
			  // The cancel area is at the bottom right and acts like Escape in the typed entry.
			  click(635, 476);
			  c.clickRow(0);
		  },
		  "Mill", false, false, false },
		{ "a quit ends the menu without a topic", "Mill", [](const Conversation &) { pushQuit(); }, "", false, false,
		  false },
		{ "a quit while typing too", "Mill",
		  [](const Conversation &c) {
			  c.clickOther();
			  typeText("Lo");
			  // The letters typed so far are thrown away: a quit returns an empty topic that does
			  // not count as typed.
			  pushQuit();
		  },
		  "", false, false, false },
		{ "a quit raised elsewhere ends it at once", "Mill", [](const Conversation &) { Engine::quitGame(); }, "",
		  false, false, false },
	};
	// The host font has every letter; the game's digit fonts would refuse them.
	run([&](QuorvaineEngine &engine, Flow &flow) { runKeywordCases(engine, flow, cases, ARRAYSIZE(cases)); }, false);
}

TEST_F(DialogueSessionTest, KeywordMenuRefusesCharactersTheGameFontLacks) {
	const KeywordCase cases[] = {
		{ "letters have no glyph, digits and spaces do", "Mill",
		  [](const Conversation &c) {
			  c.clickOther();
			  // A character the font cannot draw is left out as it is typed, so "a1 b2" becomes "1
			  // 2".
			  typeText("a1 b2");
			  key(Common::KEYCODE_RETURN);
		  },
		  "1 2", true, false, false },
	};
	run([&](QuorvaineEngine &engine, Flow &flow) { runKeywordCases(engine, flow, cases, ARRAYSIZE(cases)); });
}

TEST_F(DialogueSessionTest, KeywordMenuFramesShowPanelRowsAndTypedText) {
	run([&](QuorvaineEngine &engine, Flow &flow) {
		Conversation c(engine, flow);
		Common::Array<Common::String> items;
		items.push_back("12");
		items.push_back("34");
		// Draws a single frame without running the menu. The -1 means that no row is highlighted.
		c.session->drawDialogueOverlay(&c.session->getKeywordPanel(), nullptr, &items, -1, false, nullptr, false);
		EXPECT_EQ(G::kPanelColour, c.pixel(167, 6));
		EXPECT_EQ(G::kPanelColour, c.pixel(167 + G::kPanelWidth - 1, 6 + G::kPanelHeight - 1));
		// The game's fonts draw their own colours: digit d in colour d + 1, first column full.
		EXPECT_EQ(2, c.pixel(178, 34));
		// The second item starts with the digit 3, drawn in colour 4, one row height below the
		// first.
		EXPECT_EQ(4, c.pixel(178, 34 + c.rowHeight()));
		const uint32 plain = screenChecksum(c.screen());

		const Common::String typed = "56";
		c.session->drawDialogueOverlay(&c.session->getKeywordPanel(), nullptr, &items, -1, true, &typed, false);
		// The typed text starts at 208,184, inside the other area; its first digit 5 is drawn in
		// colour 6.
		EXPECT_EQ(6, c.pixel(208, 184));
		EXPECT_NE(plain, screenChecksum(c.screen()));
	});
	// In the host font the rows are shadowed: highlighted rows in 255, the others in 251.
	run(
	    [&](QuorvaineEngine &engine, Flow &flow) {
		    Conversation c(engine, flow);
		    Common::Array<Common::String> items;
		    items.push_back("MMMM");
		    items.push_back("MMMM");
		    c.session->drawDialogueOverlay(&c.session->getKeywordPanel(), nullptr, &items, 1, false, nullptr, false);
		    const int rh = c.rowHeight();
		    // Where the strokes of a host font letter fall is not fixed, so the first 22 columns
		    // of each row are searched for one pixel of the expected colour.
		    bool normal = false, highlighted = false;
		    for (int y = 34; y < 34 + rh; y++)
			    for (int x = 178; x < 200; x++)
				    normal = normal || c.pixel(x, y) == DialogueRendering::kNormalColour;
		    for (int y = 34 + rh; y < 34 + 2 * rh; y++)
			    for (int x = 178; x < 200; x++)
				    highlighted = highlighted || c.pixel(x, y) == DialogueRendering::kHighlightColour;
		    EXPECT_TRUE(normal);
		    EXPECT_TRUE(highlighted);
	    },
	    false);
}

// ---- response menus ----

TEST_F(DialogueSessionTest, ResponseMenuTextsBecomeNumberedOptions) {
	struct Option {
		const char *text;
		char hotkey;
		int rowStart, rowCount;
	};
	// A segment that starts with a digit other than 0 and a full stop opens a new option with that
	// digit as hotkey. Any other segment joins the option before it after a space, or becomes an
	// option without a hotkey if it is the first; empty segments vanish. So in "0.Zero/1x/9."
	// neither "0." nor "1x" opens an option, which gives "0.Zero 1x" on two rows and then "9.".
	const struct {
		const char *menu;
		Common::Array<Option> options;
	} cases[] = {
		{ "1.Yes/2.No", { { "1.Yes", '1', 0, 1 }, { "2.No", '2', 1, 1 } } },
		{ "Well/1.Yes/2.No", { { "Well", 0, 0, 1 }, { "1.Yes", '1', 1, 1 }, { "2.No", '2', 2, 1 } } },
		{ "1.Yes/and more", { { "1.Yes and more", '1', 0, 2 } } },
		{ "0.Zero/1x/9.", { { "0.Zero 1x", 0, 0, 2 }, { "9.", '9', 2, 1 } } },
		{ "1.A/1.B", { { "1.A", '1', 0, 1 }, { "1.B", '1', 1, 1 } } },
		{ "//1.A///2.B/", { { "1.A", '1', 0, 1 }, { "2.B", '2', 1, 1 } } },
		{ "", {} },
		{ "///", {} },
	};
	run(
	    [&](QuorvaineEngine &engine, Flow &flow) {
		    Conversation c(engine, flow);
		    for (const auto &k : cases) {
			    SCOPED_TRACE(k.menu);
			    Common::Array<RoomNpcDialogueSession::DialogueResponseOptionLayout> options;
			    // Set to a wrong value so that the menus without options show that the count is
			    // written as 0.
			    unsigned int rows = 99;
			    c.session->parseResponseMenuLine(k.menu, options, rows);
			    // Has to hold before the loop uses one index for both arrays.
			    ASSERT_EQ(k.options.size(), options.size());
			    unsigned int expectedRows = 0;
			    for (uint i = 0; i < options.size(); i++) {
				    EXPECT_EQ(k.options[i].text, options[i].text);
				    EXPECT_EQ(k.options[i].hotkey, options[i].hotkey);
				    EXPECT_EQ(k.options[i].rowStart, options[i].rowStart);
				    EXPECT_EQ(k.options[i].rowCount, options[i].rowCount);
				    // Options take consecutive rows without gaps, so their row counts add up to
				    // the total.
				    expectedRows += k.options[i].rowCount;
			    }
			    EXPECT_EQ(expectedRows, rows);
		    }
		    // A segment wider than the menu wraps onto further rows of its option.
		    Common::Array<RoomNpcDialogueSession::DialogueResponseOptionLayout> options;
		    unsigned int rows = 0;
		    c.session->parseResponseMenuLine(
		        "1.This answer is far too long to fit on one row of the menu panel at all/2.No", options, rows);
		    ASSERT_EQ(2u, options.size());
		    // The exact number of rows depends on the width of the host font, so only the wrapping
		    // itself is checked, along with the second option starting right after the first.
		    EXPECT_GT(options[0].rowCount, 1);
		    EXPECT_EQ((int)options[0].lines.size(), options[0].rowCount);
		    EXPECT_EQ(options[0].rowCount, options[1].rowStart);
	    },
	    false);
}

TEST_F(DialogueSessionTest, ResponseMenuChoicesByClickAndHotkey) {
	const char *const longOption = "1.This answer is far too long to fit on one row of the menu panel at all/2.No";
	const struct {
		const char *name;
		const char *menu; // null: response line 30
		std::function<void(const Conversation &)> input;
		// The option's position counted from 1, not the digit in its text: in "Well/1.Yes/2.No"
		// the key 1 gives choice 2, as Well is the first option. 0 means that nothing was chosen.
		int choice;
	} cases[] = {
		{ "the 2 key", "1.Yes/2.No", [](const Conversation &) { key(Common::KEYCODE_2); }, 2 },
		{ "a click on the second row", "1.Yes/2.No", [](const Conversation &c) { c.clickRow(1); }, 2 },
		{ "an unnumbered first option by click", "Well/1.Yes/2.No", [](const Conversation &c) { c.clickRow(0); }, 1 },
		{ "its hotkey 1 is the second option", "Well/1.Yes/2.No", [](const Conversation &) { key(Common::KEYCODE_1); },
		  2 },
		{ "the later of two equal hotkeys wins", "1.A/1.B", [](const Conversation &) { key(Common::KEYCODE_1); }, 2 },
		{ "clicks outside and other keys change nothing", "1.Yes/2.No",
		  [](const Conversation &c) {
			  // One pixel right of the last column, then one pixel above the first row; the click
			  // after them is on the row below the two options.
			  click(483, c.rowY(0));
			  click(250, 33);
			  c.clickRow(2);
			  // A keypad digit is not a hotkey although its ascii value is '1', so the menu has to
			  // go by the key code. Were it accepted, the choice would be the same, but 3 and 0
			  // would go unread.
			  key(Common::KEYCODE_KP1, '1');
			  key(Common::KEYCODE_3);
			  key(Common::KEYCODE_0);
			  key(Common::KEYCODE_1);
		  },
		  1 },
		{ "the last row of a wrapped option", longOption,
		  [](const Conversation &c) {
			  Common::Array<RoomNpcDialogueSession::DialogueResponseOptionLayout> options;
			  unsigned int rows = 0;
			  // Parsed here a second time to learn on how many rows the long answer falls in the
			  // host font; the click then goes to the last of them.
			  c.session->parseResponseMenuLine("1.This answer is far too long to fit on one row of the menu panel at all/2.No",
			                                   options, rows);
			  c.clickRow(options[0].rowCount - 1);
		  },
		  1 },
		{ "a digit held from the menu before picks nothing", "1.Yes/2.No",
		  [](const Conversation &c) {
			  // Taken as a new press, this would give choice 2 instead of the 1 picked by the
			  // click.
			  keyRepeat(Common::KEYCODE_2);
			  c.clickRow(0);
		  },
		  1 },
		{ "a menu from a response line", nullptr, [](const Conversation &) { key(Common::KEYCODE_2); }, 2 },
		{ "a quit leaves no choice", "1.Yes/2.No", [](const Conversation &) { pushQuit(); }, 0 },
		{ "a quit raised elsewhere ends it at once", "1.Yes/2.No", [](const Conversation &) { Engine::quitGame(); }, 0 },
	};
	run(
	    [&](QuorvaineEngine &engine, Flow &flow) {
		    Conversation c(engine, flow);
		    for (const auto &k : cases) {
			    SCOPED_TRACE(k.name);
			    drainEvents();
			    k.input(c);
			    // Neither a choice nor "no choice", so a menu that left the variable alone would
			    // be noticed.
			    int choice = -1;
			    const Common::Error e = k.menu ? c.session->runResponseMenuText(k.menu, choice)
			                                   : c.session->runResponseMenu(G::kMenuResponseLine, choice);
			    EXPECT_EQ(Common::kNoError, e.getCode());
			    EXPECT_EQ(k.choice, choice);
			    drainEvents();
		    }
		    // Empty menus are skipped without a frame.
		    const uint32 before = frames();
		    int choice = -1;
		    EXPECT_EQ(Common::kNoError, c.session->runResponseMenu(G::kEmptyResponseLine, choice).getCode());
		    EXPECT_EQ(0, choice);
		    // Set back to -1 so that the second empty menu has to write its own 0.
		    choice = -1;
		    EXPECT_EQ(Common::kNoError, c.session->runResponseMenuText("//", choice).getCode());
		    EXPECT_EQ(0, choice);
		    EXPECT_EQ(before, frames());
	    },
	    false);
}

TEST_F(DialogueSessionTest, ResponseTableServices) {
	run([&](QuorvaineEngine &engine, Flow &flow) {
		Conversation c(engine, flow);
		Common::String text;
		int index = 0;
		c.session->assignTopicBuffer(text, index, G::kKeywordResponseLine, "label");
		EXPECT_EQ(G::kKeywordResponse, text);
		EXPECT_EQ(G::kKeywordResponseLine, index);

		// The whole text has to match apart from case, so a space at the end already breaks it. An
		// empty response line matches nothing, not even an empty text.
		const struct {
			const char *text;
			int line;
			bool match;
		} cases[] = {
			{ "Mill", G::kKeywordResponseLine, true },   { "mILL", G::kKeywordResponseLine, true },
			{ "Mill ", G::kKeywordResponseLine, false }, { "Mil", G::kKeywordResponseLine, false },
			{ "", G::kEmptyResponseLine, false },        { "x", G::kEmptyResponseLine, false },
		};
		for (const auto &k : cases) {
			SCOPED_TRACE(k.text);
			EXPECT_EQ(k.match, c.session->matchesResponseLine(k.text, k.line));
		}
		// The matching line is third on purpose: with a count of 2 the search has to stop before
		// reaching it, and with 0 it looks at none.
		const int lines[] = { G::kEmptyResponseLine, G::kMenuResponseLine, G::kKeywordResponseLine };
		EXPECT_TRUE(c.session->matchesAnyResponseLine("MILL", lines, 3));
		EXPECT_FALSE(c.session->matchesAnyResponseLine("MILL", lines, 2));
		EXPECT_FALSE(c.session->matchesAnyResponseLine("MILL", lines, 0));
	});
}

// ---- spoken lines ----

TEST_F(DialogueSessionTest, LinesInTheThreeTextModes) {
	// Voices last 500 ms: about 30 frames at 60 a second.
	const struct {
		const char *name;
		StartupDialogueTextMode mode;
		int line;
		std::function<void()> input; // called with the line's first frame presented
		// Bounds for the presented frames. The range of 25 to 36 leaves some room around the 30 of
		// a full voice, while a skipped line has to end within 3.
		int minFrames, maxFrames;
		bool textBox; // the subtitle's text box is drawn
	} cases[] = {
		{ "speech only ends with the speech", kDialogueTextNone, G::kVoicedLine, nullptr, 25, 36, false },
		{ "speech only, skipped by escape", kDialogueTextNone, G::kVoicedLine,
		  [] { key(Common::KEYCODE_ESCAPE); }, 1, 3, false },
		{ "speech only, a right click skips", kDialogueTextNone, G::kVoicedLine,
		  [] {
			  // The right button skips a line just as Escape does.
			  push(mouseEvent(Common::EVENT_RBUTTONDOWN, 10, 10));
			  push(mouseEvent(Common::EVENT_RBUTTONUP, 10, 10));
		  },
		  1, 3, false },
		{ "speech only without a voice ends at once", kDialogueTextNone, G::kSilentLine, nullptr, 1, 1, false },
		{ "subtitles without a voice show one frame", kDialogueTextShown, G::kLongLine, nullptr, 1, 1, true },
		{ "subtitles with the speech", kDialogueTextShown, G::kVoicedLine, nullptr, 25, 36, true },
		{ "a voice without a subtitle shows no box", kDialogueTextShown, G::kVoiceOnlyLine, nullptr, 25, 36, false },
		{ "click mode, a click during the speech skips the wait too", kDialogueTextClick, G::kVoicedLine,
		  [] { click(10, 10); }, 1, 3, true },
	};
	run([&](QuorvaineEngine &engine, Flow &flow) {
		Conversation c(engine, flow);
		for (const auto &k : cases) {
			SCOPED_TRACE(k.name);
			drainEvents();
			// The text mode belongs to the script and not to the session, so it is set for each
			// case and applies to the next line played.
			engine.getScript()->setDialogueTextMode(k.mode);
			if (k.input)
				k.input();
			const uint32 before = frames();
			EXPECT_EQ(Common::kNoError, c.session->playDialogueLine(k.line, "BOB").getCode());
			const int shown = (int)(frames() - before);
			EXPECT_GE(shown, k.minFrames);
			EXPECT_LE(shown, k.maxFrames);
			// The line's last frame stays on the screen after the call returns, so the corner of
			// the text box can still be read here.
			EXPECT_EQ(k.textBox, c.pixel(167, 6) != kBackdropColour);
			// A skipped line has to stop its voice too, or it would run on into the next case.
			EXPECT_FALSE(engine.isSpeechPlaying());
			drainEvents();
		}
	});
}

TEST_F(DialogueSessionTest, ClickModeWaitsForAClickOrKeyAfterTheSpeech) {
	run([&](QuorvaineEngine &engine, Flow &flow) {
		Conversation c(engine, flow);
		engine.getScript()->setDialogueTextMode(kDialogueTextClick);
		// The voice takes about 30 frames, so a key at frame 60 comes long after it. In the second
		// case Escape cuts the voice at once, yet the line has to last until the key at frame 50;
		// if Escape also ended the wait, it would be over within a few frames.
		const struct {
			const char *name;
			int keyAt; // frames after the start
			bool escapeEarly;
			int minFrames, maxFrames;
		} waits[] = {
			{ "a key well after the speech", 60, false, 59, 62 },
			{ "escape skips only the speech", 50, true, 49, 52 },
		};
		for (const auto &w : waits) {
			SCOPED_TRACE(w.name);
			drainEvents();
			const uint32 start = frames();
			if (w.escapeEarly)
				key(Common::KEYCODE_ESCAPE);
			// Takes an absolute frame number, hence the start is added.
			host().keyAfterFrame(start + w.keyAt, Common::KEYCODE_SPACE);
			EXPECT_EQ(Common::kNoError, c.session->playDialogueLine(G::kVoicedLine, "PC").getCode());
			const int shown = (int)(frames() - start);
			EXPECT_GE(shown, w.minFrames);
			EXPECT_LE(shown, w.maxFrames);
		}
		// Without a subtitle the wait still comes; a quit ends it.
		drainEvents();
		// Raised before the line begins, so neither the voice nor the wait for a click may hold
		// the call for more than two frames.
		Engine::quitGame();
		const uint32 start = frames();
		EXPECT_EQ(Common::kNoError, c.session->playDialogueLine(G::kVoicedLine, "PC").getCode());
		EXPECT_LE(frames() - start, 2u);
		drainEvents();
	});
}

// Escape pressed to skip a line and held a moment: the window's repeats of it are no new press.
// In click mode they leave the subtitle waiting for its click or key; with speech only they
// leave the next line of the conversation to be heard.
TEST_F(DialogueSessionTest, TheRepeatsOfAnEscapeHeldSkipNoMoreThanItsPress) {
	run([&](QuorvaineEngine &engine, Flow &flow) {
		Conversation c(engine, flow);
		// Schedules by absolute frame, so that the repeats arrive while the line is already
		// running and not all at its start.
		auto repeatEscapeAfter = [&](uint32 frame) {
			Backends::ScriptEvent e;
			e.afterFrame = (int32)frame;
			e.type = Common::EVENT_KEYDOWN;
			e.keycode = Common::KEYCODE_ESCAPE;
			e.ascii = Common::KEYCODE_ESCAPE;
			e.repeat = true;
			host().events().add(e);
		};
		// No key-up is sent, since the key counts as held for the whole line.
		auto pressEscape = [] {
			Common::Event e;
			e.type = Common::EVENT_KEYDOWN;
			e.kbd = Common::KeyState(Common::KEYCODE_ESCAPE, Common::KEYCODE_ESCAPE);
			push(e);
		};
		engine.getScript()->setDialogueTextMode(kDialogueTextClick);
		drainEvents();
		uint32 start = frames();
		pressEscape();
		// The press ends the voice at once, so these repeats fall into the wait for a click. If
		// one of them counted, the line would end by frame 40 and not at the Space of frame 60.
		for (uint32 f : { 5u, 20u, 40u })
			repeatEscapeAfter(start + f);
		host().keyAfterFrame(start + 60, Common::KEYCODE_SPACE);
		EXPECT_EQ(Common::kNoError, c.session->playDialogueLine(G::kVoicedLine, "PC").getCode());
		EXPECT_GE(frames() - start, 59u);

		engine.getScript()->setDialogueTextMode(kDialogueTextNone);
		drainEvents();
		start = frames();
		pressEscape();
		// Here the press skips the first line and the repeats fall into the second one. That line
		// has to be heard nearly in full, at least 25 frames; a repeat that counted would cut it
		// off by about frame 12.
		for (uint32 f : { 2u, 6u, 12u })
			repeatEscapeAfter(start + f);
		const DialogueLineEntry entries[] = { { G::kVoicedLine, "BOB", 0 }, { G::kVoicedLine, "PC", 0 } };
		EXPECT_EQ(Common::kNoError, c.session->playDialogueEntrySequence(entries, 2).getCode());
		EXPECT_GE(frames() - start, 25u);
		drainEvents();
	});
}

// A session whose lines fail on one line id, to see that sequences stop there.
class FailingLineSession : public RoomNpcDialogueSession {
public:
	using RoomNpcDialogueSession::RoomNpcDialogueSession;
	// -1 is the id of none of the lines played here, so nothing fails until a test sets it.
	int failOn = -1;
	Common::StringArray played;
	// Both playDialogueLine() and playDialogueEntrySequence() arrive here, which makes this one
	// override enough to record every line and to let one fail.
	Common::Error playDialogueLineWithVariant(int lineId, const Common::String &speaker, int headVariant) override {
		// Recorded before the check, so that the failing line itself appears in the list.
		played.push_back(Common::String::format("%d %s %d", lineId, speaker.c_str(), headVariant));
		if (lineId == failOn)
			return Common::Error(Common::kReadingFailed);
		return RoomNpcDialogueSession::playDialogueLineWithVariant(lineId, speaker, headVariant);
	}
};

TEST_F(DialogueSessionTest, SequencesStopAtTheFirstFailingLine) {
	run([&](QuorvaineEngine &engine, Flow &flow) {
		engine.getScript()->setDialogueTextMode(kDialogueTextShown);
		IndexedBitmap backdrop;
		backdrop.width = 640;
		backdrop.height = 480;
		backdrop.pixels.resize(640 * 480, kBackdropColour);
		byte palette[768] = {};
		NpcRecord npc;
		npc.name = "BOB";
		FailingLineSession session(engine, flow.mousePos(), flow, backdrop, palette, 1.0f, npc);
		session.failOn = 7;
		// The failing line stands in the middle: the one before it has to be played and the one
		// after it must not be tried.
		const DialogueLineEntry entries[] = { { G::kSilentLine, "BOB", 1 }, { 7, "PC", 0 }, { G::kSilentLine, "BOB", 0 } };
		EXPECT_EQ(Common::kReadingFailed, session.playDialogueEntrySequence(entries, 3).getCode());
		ASSERT_EQ(2u, session.played.size());
		EXPECT_EQ("103 BOB 1", session.played[0]);
		EXPECT_EQ("7 PC 0", session.played[1]);
		session.played.clear();
		EXPECT_EQ(Common::kNoError, session.playDialogueEntrySequence(entries, 1).getCode());
		EXPECT_EQ(Common::kNoError, session.playDialogueLine(G::kSilentLine, "GUEST").getCode());
		ASSERT_EQ(2u, session.played.size());
		// playDialogueLine() passes head variant 0 on.
		EXPECT_EQ("103 GUEST 0", session.played[1]);
	});
}

// ---- screen, disc, game over ----

TEST_F(DialogueSessionTest, BlackScreenAndGameOver) {
	run([&](QuorvaineEngine &engine, Flow &flow) {
		Conversation c(engine, flow);
		// Puts a head and the backdrop on the screen first, so that there is something to blacken.
		c.drawPlain();
		EXPECT_EQ(Common::kNoError, c.session->clearScreenToBlack().getCode());
		EXPECT_EQ(0, c.pixel(0, 0));
		EXPECT_EQ(0, c.pixel(639, 479));
		EXPECT_EQ(0, c.pixel(6, 6));
		byte palette[768];
		// The palette goes black along with the pixels: 256 colours of three bytes, 768 zeros.
		c.screen().getPalette(palette, 0, 256);
		for (uint i = 0; i < 768; i++)
			ASSERT_EQ(0, palette[i]) << i;

		EXPECT_FALSE(flow.hasPendingGameOverReturn());
		// Only leaves requests with Flow, one for the game over and one for the main menu; both
		// are cleared below so that they do not outlast this test.
		EXPECT_EQ(Common::kNoError, c.session->runGameOverScreen().getCode());
		EXPECT_TRUE(flow.hasPendingGameOverReturn());
		EXPECT_TRUE(flow.hasPendingMainMenuReturn());
		flow.clearPendingGameOverReturn();
		flow.clearPendingMainMenuReturn();
	});
}

TEST_F(DialogueSessionTest, DiscPromptSwitchesDiscsAndReloadsTheTownForDiscsOneAndThree) {
	// Each disc's town script has a head record of its own, so a reload shows.
	TownScriptBuilder disc2 = G::town(), disc3 = G::town();
	disc2.line("HEAD MARK2 GRAPHIC/HEADS/PC0");
	disc3.line("HEAD MARK3 GRAPHIC/HEADS/PC0");
	GameBuilder game = G::build(G::town());
	// Each disc's folder holds its own town script under the same name, so a reload finds the one
	// of the active disc.
	game.addFile("CD2/QUORVAN.SCR", disc2.build());
	game.addFile("CD3/QUORVAN.SCR", disc3.build());
	ASSERT_EQ(0, runDialogueScreen(host(), game, [&](QuorvaineEngine &engine, Flow &flow) {
		Conversation c(engine, flow);
		ResourceManager &resources = *engine.getResources();
		// The order matters, as each step starts from the disc left active by the one before,
		// beginning with disc 1.
		const struct {
			int disc;
			int activeAfter;
			const char *markFound; // null: neither mark
		} steps[] = {
			{ 0, 1, nullptr },     // nothing happens
			{ 2, 2, nullptr },     // no reload for disc 2
			{ 3, 3, "MARK3" },    // another disc before: reloaded
			{ 3, 3, "MARK3" },    // the same disc: nothing to do
			{ 1, 1, nullptr },     // reloaded: disc 1's town has neither mark
		};
		for (const auto &s : steps) {
			SCOPED_TRACE(s.disc);
			const uint32 before = frames();
			EXPECT_EQ(Common::kNoError, c.session->showCdChangePrompt(s.disc).getCode());
			EXPECT_EQ(before, frames()); // prompts are off: nothing shown
			EXPECT_EQ(s.activeAfter, resources.getCurrentDisc());
			// Never found, although disc 2 becomes active in the second step: the town of disc 1
			// has to stay loaded there.
			EXPECT_EQ(nullptr, engine.getScript()->findHeadRecord("MARK2"));
			EXPECT_EQ(s.markFound != nullptr, engine.getScript()->findHeadRecord("MARK3") != nullptr);
			// The session still draws with its fonts after the disc's texts were replaced.
			engine.getScript()->setDialogueTextMode(kDialogueTextShown);
			EXPECT_EQ(Common::kNoError, c.session->playDialogueLine(G::kLongLine, "BOB").getCode());
		}
	}));
}

TEST_F(DialogueSessionTest, DiscPromptWaitsForItsOwnPressAndRelease) {
	run([&](QuorvaineEngine &engine, Flow &flow) {
		// The prompts are shown only with this setting on. The settings are shared by the whole
		// program, so it is turned off again at the end.
		ConfMan.setBool("show_cd_change_prompts", true);
		Conversation c(engine, flow);
		ResourceManager &resources = *engine.getResources();
		// The prompt draws only when something changes, so its events come by the clock.
		const struct {
			const char *name;
			int disc;
			std::function<void(uint32 now)> input;
			Common::ErrorCode code;
			int activeAfter;
			uint32 minMillis; // the prompt lasted at least this long
			bool shown;
		} cases[] = {
			{ "a release from before the prompt does not count", 2,
			  [&](uint32 now) {
				  // This release is waiting before the prompt opens, and another follows at 50 ms
				  // without a press. Neither may close the prompt; the press at 100 ms and its
				  // release at 150 ms do.
				  push(mouseEvent(Common::EVENT_LBUTTONUP, 5, 5));
				  Backends::ScriptEvent e;
				  e.atMillis = now + 50;
				  e.type = Common::EVENT_LBUTTONUP;
				  host().events().add(e);
				  e.atMillis = now + 100;
				  e.type = Common::EVENT_LBUTTONDOWN;
				  host().events().add(e);
				  e.atMillis = now + 150;
				  e.type = Common::EVENT_LBUTTONUP;
				  host().events().add(e);
			  },
			  Common::kNoError, 2, 150, true },
			{ "a quit leaves the disc as it was", 3, [&](uint32 now) { host().events().addQuit(now + 80); },
			  Common::kNoError, 2, 80, true },
			{ "a disc without a prompt picture", 4, [](uint32) {}, Common::kReadingFailed, 2, 0, false },
		};
		for (const auto &k : cases) {
			SCOPED_TRACE(k.name);
			drainEvents();
			// Draws over the prompt picture of the case before, whose colour would otherwise still
			// be in the middle of the screen.
			c.drawPlain();
			const uint32 start = host().millis();
			k.input(start);
			Testing::WarningLog warnings("Quorvaine: unable to load CD change prompt");
			// The error log is emptied so that its first entry belongs to this case.
			g_gui.clearRecords();
			EXPECT_EQ(k.code, c.session->showCdChangePrompt(k.disc).getCode());
			// A prompt without its picture is told by the file, and the change goes on unasked.
			if (!k.shown) {
				ASSERT_FALSE(g_gui.getErrorLog().empty());
				EXPECT_TRUE(Common::String(g_gui.getErrorLog()[0]).contains("1:/GRAPHIC/OTHER/CD4.BM"));
			}
			EXPECT_GE(host().millis() - start, k.minMillis);
			// Once the deciding event has come, the prompt has 40 ms to close. This also catches a
			// prompt that waits for something later.
			EXPECT_LE(host().millis() - start, k.minMillis + 40);
			// The first case switches to disc 2, and the other two have to leave it there, after a
			// quit as well as after an error.
			EXPECT_EQ(k.activeAfter, resources.getCurrentDisc());
			EXPECT_EQ(k.code == Common::kReadingFailed ? 1u : 0u, warnings.messages.size());
			EXPECT_EQ(k.shown, c.pixel(320, 240) == G::kCdPromptColour);
			drainEvents();
			// drainEvents() empties only the queue; events still scheduled on the clock would
			// otherwise fire in a later case.
			host().events().clear();
		}
		ConfMan.setBool("show_cd_change_prompts", false);
	});
}

// ---- results for the room ----

TEST_F(DialogueSessionTest, ResultsThatNeedTheRoomAreQueued) {
	// Each entry sets a single field of an otherwise empty result, and that field alone has to be
	// enough to queue it. A new field that the room must act on needs an entry here.
	const struct {
		const char *name;
		std::function<void(InteractionResult &)> set;
	} needs[] = {
		{ "a nested action", [](InteractionResult &r) { r.nestedActionHandled = true; } },
		{ "a timer", [](InteractionResult &r) { r.timerChanges.push_back(TimerRecord()); } },
		{ "music", [](InteractionResult &r) { r.music = "MUSIC/A.WAV"; } },
		{ "a room change", [](InteractionResult &r) { r.nextRoom = "CLOSET"; } },
		{ "a movie", [](InteractionResult &r) { r.cutscene = "C1.FST"; } },
		{ "a death movie", [](InteractionResult &r) { r.deathCutscene = "D1.FST"; } },
		{ "the main menu", [](InteractionResult &r) { r.returnToMainMenu = true; } },
		{ "the demo's end", [](InteractionResult &r) { r.endDemo = true; } },
		{ "a restart", [](InteractionResult &r) { r.restartRoom = true; } },
		{ "a restart target", [](InteractionResult &r) { r.restartEntrance = "START"; } },
		{ "leaving a close-up", [](InteractionResult &r) { r.exitCloseup = true; } },
		{ "a disc change", [](InteractionResult &r) { r.cdChangeDisc = 2; } },
		{ "a scripted dialogue", [](InteractionResult &r) { r.dialogueNpc = "BOB"; } },
		{ "its follow-up", [](InteractionResult &r) { r.afterDialogueTag = "NEXT"; } },
		{ "a modal follow-up", [](InteractionResult &r) { r.continuationTag = "MORE"; } },
		{ "a text", [](InteractionResult &r) { r.text.displayText = "Hi"; } },
		{ "lighting", [](InteractionResult &r) { r.lightingMode = 1; } },
		{ "a walk", [](InteractionResult &r) { r.playerGotoXZRequested = true; } },
		{ "audio", [](InteractionResult &r) { r.audioCommands.push_back(AudioCommand()); } },
		{ "a character's death (state changed)", [](InteractionResult &r) { r.stateChanged = true; } },
		{ "the room's records changed", [](InteractionResult &r) { r.currentRoomChanged = true; } },
		{ "the player killed", [](InteractionResult &r) { r.killPlayer = true; } },
		{ "a walk in depth", [](InteractionResult &r) { r.playerGotoZRequested = true; } },
		{ "a picture moved to the player", [](InteractionResult &r) { r.moveBitmapToPlayerZ = "BOX"; } },
	};
	run([&](QuorvaineEngine &engine, Flow &flow) {
		InteractionResult taken;
		for (const auto &n : needs) {
			SCOPED_TRACE(n.name);
			Conversation c(engine, flow);
			InteractionResult r;
			n.set(r);
			c.session->queueDialogueInteractionIfNeeded(r);
			// Taking the result also removes it from Flow, so each entry starts with nothing
			// queued and the empty result after the loop can be seen to queue nothing.
			EXPECT_TRUE(flow.takeQueuedDialogueInteraction(taken));
		}
		Conversation c(engine, flow);
		c.session->queueDialogueInteractionIfNeeded(InteractionResult());
		EXPECT_FALSE(flow.takeQueuedDialogueInteraction(taken));
		// Music starts at once and is then no reason to queue.
		InteractionResult music;
		music.music = "MUSIC/NONE.WAV";
		// Starts the music and empties the field in the caller's result, so the room does not
		// start it a second time.
		c.session->applyImmediateDialogueInteractionEffects(music);
		EXPECT_TRUE(music.music.empty());
		c.session->queueDialogueInteractionIfNeeded(music);
		EXPECT_FALSE(flow.takeQueuedDialogueInteraction(taken));
	});
}

TEST_F(DialogueSessionTest, ALaterResultDoesNotDropAnEarlierOne) {
	run([&](QuorvaineEngine &engine, Flow &flow) {
		Conversation c(engine, flow);
		InteractionResult death;
		death.stateChanged = true;
		death.currentRoomChanged = true;
		TimerRecord timer;
		timer.name = "CLOCK";
		timer.current = 3;
		death.timerChanges.push_back(timer);
		c.session->queueDialogueInteractionIfNeeded(death);
		InteractionResult change;
		change.nextRoom = "CLOSET";
		change.transitionKind = InteractionResult::kTransitionRoomChange;
		change.cutscene = "C9.FST";
		// The same timer again with another value. The first result holds its own copy, which
		// still has 3.
		timer.current = 9;
		change.timerChanges.push_back(timer);
		// Queued before the first result was taken, so the two have to be merged and not replace
		// one another.
		c.session->queueDialogueInteractionIfNeeded(change);

		InteractionResult taken;
		// One call hands over both: the state and record changes come from the first result, the
		// room, the kind of transition and the movie from the second.
		ASSERT_TRUE(flow.takeQueuedDialogueInteraction(taken));
		EXPECT_TRUE(taken.stateChanged);
		EXPECT_TRUE(taken.currentRoomChanged);
		EXPECT_EQ("CLOSET", taken.nextRoom);
		EXPECT_EQ((int32)InteractionResult::kTransitionRoomChange, taken.transitionKind);
		EXPECT_EQ("C9.FST", taken.cutscene);
		ASSERT_EQ(1u, taken.timerChanges.size()); // a timer's first copy is kept
		EXPECT_EQ(3, taken.timerChanges[0].current);
	});
}

TEST_F(DialogueSessionTest, ActionTagsStartMusicAtOnceAndQueueTheRoomChange) {
	TownScriptBuilder town = G::town();
	// The tag starts music and names GO_CLOSET as its follow-up, so one action has an effect at
	// once and another that has to wait for the room.
	town.line("COMMAND TALK_TAG SPOOL_MUSIC MUSIC\\THEME.WAV \"\" \"\" GO_CLOSET");
	town.line("COMMAND QUIET_TAG SET_FLAG QUIET_FLAG T \"\" \"\"");
	run(
	    [&](QuorvaineEngine &engine, Flow &flow) {
		    Conversation c(engine, flow);
		    const Common::String room = "START";
		    // The real session is passed as the runtime's callbacks, so an executed action reaches
		    // Flow through it.
		    DialogueRuntime runtime(engine, *engine.getScript(), *engine.getText(), ScriptExecutionContext(room),
		                            c.session->getGenericByeTopic(), *c.session);
		    InteractionResult taken;
		    // An unknown tag has to be passed over without queueing anything.
		    runtime.executeAndQueueAction("NO_SUCH_TAG");
		    EXPECT_FALSE(flow.takeQueuedDialogueInteraction(taken));
		    runtime.executeAndQueueAction("TALK_TAG");
		    ASSERT_TRUE(flow.takeQueuedDialogueInteraction(taken));
		    EXPECT_EQ("CLOSET", taken.nextRoom);
		    EXPECT_TRUE(taken.music.empty()); // started already, not repeated by the room
	    },
	    true, true, town);
}

// ---- a whole conversation ----

// A small conversation over the real session: a greeting, a keyword, an answer for it, a
// question and, for the second answer, an action tag and the end of the game.
class ScriptedHandler : public NpcDialogueHandler {
public:
	Common::StringArray seen;
	// Runs the steps in order and returns at the first error, so seen ends at the last step that
	// was reached. The topic decides which line the player says, and the choice decides whether
	// the conversation ends the game.
	Common::Error handleDialogue(DialogueRuntime &runtime, const Common::String &presentedObject,
	                             DialogueSharedState &shared) override {
		seen.push_back("presented " + presentedObject);
		Common::Error e = runtime.playDialogueLine(G::kSilentLine, "BOB");
		if (e.getCode() != Common::kNoError)
			return e;
		Common::String topic;
		e = runtime.runKeywordMenu(runtime.startupText().getDialogueResponseLine(G::kKeywordResponseLine),
		                           G::kKeywordResponseLine, topic);
		if (e.getCode() != Common::kNoError)
			return e;
		seen.push_back("topic " + topic);
		seen.push_back(runtime.lastKeywordSelectionWasGenericBye() ? "farewell" : "no farewell");
		const int known[] = { G::kKeywordResponseLine };
		// A topic equal to the known keyword gets the voiced line; any other gets the long line,
		// which has no voice.
		e = runtime.playDialogueLine(runtime.matchesAnyResponseLine(topic, known, 1) ? G::kVoicedLine : G::kLongLine,
		                             "PC");
		if (e.getCode() != Common::kNoError)
			return e;
		int choice = 0;
		e = runtime.runResponseMenu(G::kMenuResponseLine, choice);
		if (e.getCode() != Common::kNoError)
			return e;
		seen.push_back(Common::String::format("choice %d", choice));
		// The action is executed before the game over screen, so its room change is already queued
		// when that request is made. Any other choice, also the 0 of a quit, ends the conversation
		// normally.
		if (choice == 2) {
			shared.flags[4] = true;
			runtime.executeAndQueueAction("TALK_TAG");
			return runtime.runGameOverScreen();
		}
		return Common::Error(Common::kNoError);
	}
};

TEST_F(DialogueSessionTest, AConversationRunsOnTheRealScreen) {
	TownScriptBuilder town = G::town();
	town.line("COMMAND TALK_TAG SPOOL_MUSIC MUSIC\\THEME.WAV \"\" \"\" GO_CLOSET");
	run(
	    [&](QuorvaineEngine &engine, Flow &flow) {
		    // In this mode a line without a voice takes a single frame, so the greeting and the
		    // answer need no click of their own.
		    engine.getScript()->setDialogueTextMode(kDialogueTextShown);
		    Conversation c(engine, flow);
		    ASSERT_TRUE(c.session->isValid());
		    const uint32 t = host().millis();
		    Backends::EventScript &events = host().events();
		    // The keyword menu: "Other", a typed keyword; then the second answer by its key.
		    events.addClick(t + 200, 250, 180);
		    // The letters follow 10 ms apart from t + 260 to t + 290, and Return comes at t + 300,
		    // after the click that opens the typed entry.
		    uint32 at = t + 250;
		    for (const char *p = "barn"; *p; p++)
			    events.addKey(at += 10, *p, *p);
		    events.addKey(at += 10, Common::KEYCODE_RETURN);
		    // Late enough for the response menu to be open. "barn" is not the known keyword, so a
		    // line without a voice lies between the two menus and takes next to no time.
		    events.addKey(t + 800, Common::KEYCODE_2);

		    ScriptedHandler handler;
		    DialogueSharedState shared;
		    const Common::String room = "START";
		    DialogueRuntime runtime(engine, *engine.getScript(), *engine.getText(), ScriptExecutionContext(room),
		                            c.session->getGenericByeTopic(), *c.session);
		    EXPECT_EQ(Common::kNoError, handler.handleDialogue(runtime, "SIGN", shared).getCode());
		    // The key at t + 800 is the last input needed, so the whole conversation has to end
		    // within 50 ms of it.
		    EXPECT_GE(host().millis(), t + 800);
		    EXPECT_LE(host().millis(), t + 850);

		    const char *const expected[] = { "presented SIGN", "topic barn", "no farewell", "choice 2" };
		    ASSERT_EQ(ARRAYSIZE(expected), handler.seen.size());
		    for (uint i = 0; i < handler.seen.size(); i++)
			    EXPECT_EQ(expected[i], handler.seen[i]);
		    EXPECT_TRUE(shared.flags[4]);
		    EXPECT_TRUE(flow.hasPendingGameOverReturn());
		    InteractionResult queued;
		    // The room change is still queued after the game over request; neither drops the
		    // other.
		    ASSERT_TRUE(flow.takeQueuedDialogueInteraction(queued));
		    EXPECT_EQ("CLOSET", queued.nextRoom);
		    // The last frame is the response menu's: the player's head, the menu's text box.
		    EXPECT_EQ(G::kPcHeadColour, c.pixel(474, 6));
		    EXPECT_EQ(kBackdropColour, c.pixel(6, 6));
		    // The text box pictures are drawn in colour 20 plus their index. Two rows give
		    // response box 3, so colour 23 is expected here.
		    EXPECT_EQ(20 + DialogueRendering::resolveDialogueResponseTextboxIndex(2), c.pixel(167, 6));
		    flow.clearPendingGameOverReturn();
		    flow.clearPendingMainMenuReturn();
	    },
	    false, true, town);
}

// ---- pinned frames ----

TEST_F(DialogueSessionTest, FramesOfTheMenusStayAsTheyAre) {
	// Checksums of pixels and palette of three frames in the host font's style; a change in
	// layout, colours or fonts shows here.
	run(
	    [&](QuorvaineEngine &engine, Flow &flow) {
		    Conversation c(engine, flow);
		    Common::Array<Common::String> items;
		    // The list is built as the menu would build it for "Mill//Lodge", with its blank row
		    // and the farewell last; row 2, Lodge, is highlighted in the first frame.
		    items.push_back("Mill");
		    items.push_back("");
		    items.push_back("Lodge");
		    items.push_back(c.session->getGenericByeTopic());
		    c.session->drawDialogueOverlay(&c.session->getKeywordPanel(), nullptr, &items, 2, false, nullptr, false);
		    // Taken before the next overlay is drawn, since all three frames use the same screen.
		    const uint32 keyword = screenChecksum(c.screen());
		    const Common::String typed = "Barn";
		    c.session->drawDialogueOverlay(&c.session->getKeywordPanel(), nullptr, &items, -1, true, &typed, true);
		    const uint32 typing = screenChecksum(c.screen());
		    Common::Array<RoomNpcDialogueSession::DialogueResponseOptionLayout> options;
		    unsigned int rows = 0;
		    c.session->parseResponseMenuLine("Well/1.Yes/2.No", options, rows);
		    c.session->drawDialogueResponseMenu(nullptr, options, 1);
		    const uint32 response = screenChecksum(c.screen());
		    // The three values are compared separately, so a failure tells which frame changed.
		    // After an intended change of the layout, look at that frame before pinning a new
		    // number.
		    EXPECT_EQ(2728648270u, keyword);
		    EXPECT_EQ(226060834u, typing);
		    EXPECT_EQ(318935035u, response);
	    },
	    false);
}

} // namespace
