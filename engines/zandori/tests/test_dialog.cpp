// The dialogue layout (speaker markers, word wrapping, page times) and the conversation engine
// running a fixture script in room 0 from scripted clicks on the fake clock.

#include <string.h>

#include <gtest/gtest.h>

#include "audio/audiocd.h"
#include "backends/headless/headless-system.h"
#include "common/config-manager.h"
#include "common/keyboard.h"
#include "common/memstream.h"
#include "common/textconsole.h"
#include "testing/testing.h"

#include "fixtures/conversation_writer.h"
#include "fixtures/play_world.h"
#include "fixtures/world_writer.h"
#include "zandori/metaengine.h"
#include "zandori/zandori.h"

using namespace Zandori;
using namespace ZandoriFixtures;

namespace {

TEST(ZandoriDialogLayout, WordWrap) {
	struct Case {
		Common::String text;
		Common::Array<uint> linesPerPage;
		Common::String firstLine;
	};
	Common::String longWord(100, 'a');
	Common::String sevenLines;
	for (int i = 0; i < 7; i++)
		sevenLines += Common::String(46, (char)('a' + i)) + " ";
	const Case cases[] = {
		{ "Hello world", { 1 }, "Hello world" },
		{ longWord, { 1 }, longWord },
		{ sevenLines, { 5, 2 }, Common::String(46, 'a') + " " },
		// 47 characters fit exactly; the 48th word goes to the next line.
		{ Common::String(45, 'x') + " y", { 1 }, Common::String(45, 'x') + " y" },
		{ Common::String(46, 'x') + " y", { 2 }, Common::String(46, 'x') + " " },
		// Nothing after an end marker.
		{ Common::String("Stop here") + (char)0xF8 + "lost", { 1 }, "Stop here" },
		{ "", {}, "" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text.c_str());
		const TextPages pages = wordWrap(c.text);
		ASSERT_EQ(c.linesPerPage.size(), pages.size());
		for (uint i = 0; i < pages.size(); i++)
			EXPECT_EQ(c.linesPerPage[i], pages[i].size());
		if (!pages.empty()) {
			EXPECT_EQ(c.firstLine, pages[0][0]);
		}
	}
	// A text's strings share pages: 3 + 3 lines make pages of 5 and 1.
	TextLines text;
	text.push_back(Common::String(46, 'a') + " " + Common::String(46, 'b') + " c");
	text.push_back(text[0]);
	const TextPages packed = wordWrap(text);
	ASSERT_EQ(2u, packed.size());
	EXPECT_EQ(5u, packed[0].size());
	EXPECT_EQ(1u, packed[1].size());
}

TEST(ZandoriDialogLayout, SpeakerMarkersAndPageTimes) {
	struct Case {
		Common::String first;
		bool marked;
		byte colour;
		Common::String after;
	};
	const Case cases[] = {
		{ Common::String("@") + (char)22 + "xxAbcd", true, 22, "Abcd" },
		{ Common::String("@") + (char)13 + "Me", true, 13, "Me" },
		{ Common::String("@") + (char)22, true, 22, "" },
		{ "Plain", false, 0, "Plain" },
	};
	for (const Case &c : cases) {
		TextLines t{ c.first, "second" };
		byte colour = 0;
		EXPECT_EQ(c.marked, processColorAndTrim(t, colour));
		if (c.marked) {
			EXPECT_EQ(c.colour, colour);
		}
		EXPECT_EQ(c.after, t[0]);
		EXPECT_EQ("second", t[1]);
	}
	EXPECT_EQ(1375u, calcPageTtlMs(TextLines{ Common::String(10, 'a'), Common::String(15, 'b') }));
	bool end = false;
	EXPECT_EQ(6u, calculateWordLength("word   next", 0, end) - 1);
	EXPECT_FALSE(end);
	EXPECT_EQ(4u, calculateWordLength(Common::String("word") + (char)0xFD + " x", 0, end));
	EXPECT_TRUE(end);
}

// The frames a dialogue shows: when each was drawn, and the box of the pixels in the page's
// colour outside the protagonist's own figure (whose frames may use that colour too).
struct PageWatch {
	ZandoriEngine *engine = nullptr;
	byte colour = 0;
	struct Frame {
		uint32 ms;
		Common::Rect box;
		Common::Point anchorOfHim;
	};
	Common::Array<Frame> frames;

	static void hook(Backends::HeadlessSystem &system, void *refCon) {
		PageWatch *w = (PageWatch *)refCon;
		ZandoriEngine &e = *w->engine;
		if (!e._dialogManager || !e._dialogManager->_dialogueActive || !e._screen)
			return;
		const Graphics::Surface &s = e._screen->rawSurface();
		const OrmundState &o = e._ormund;
		const Common::Rect him((int16)o._x, (int16)(o._y - o._h), (int16)(o._x + o._w), (int16)o._y);
		Common::Rect box;
		bool any = false;
		for (int y = 0; y < s.h; y++) {
			const byte *row = (const byte *)s.getBasePtr(0, y);
			// The row's first and last pixel of the colour outside him.
			int first = -1, last = -1;
			for (int x = 0; x < s.w && first < 0;) {
				const byte *hit = (const byte *)memchr(row + x, w->colour, s.w - x);
				if (!hit)
					break;
				x = (int)(hit - row);
				if (him.contains(x, y))
					x = him.right;
				else
					first = x;
			}
			if (first < 0)
				continue;
			for (int x = s.w - 1; x >= first && last < 0; x--)
				if (row[x] == w->colour && !him.contains(x, y))
					last = x;
			const Common::Rect r((int16)first, (int16)y, (int16)(last + 1), (int16)(y + 1));
			if (any)
				box.extend(r);
			else
				box = r;
			any = true;
		}
		w->frames.push_back(Frame{ system.elapsedMillis(), box, Common::Point((int16)o._x, (int16)(o._y - o._h)) });
	}
};

// A text of six words too long to share a line: a page of five lines of 25 characters (their
// trailing blank kept) for 125 x 55 ms, then a page of one line for 24 x 55 ms, anchored above
// whoever speaks it: the protagonist for his own lines and for a description he looks at (his x,
// his top), the talking sprite for a line marked in its colour (the middle of its top edge).
// Starts the world's game in its first room, a few frames in, keeping no frames.
void startInTheFirstRoom(Testing::TestHost &host, ZandoriMetaEngine &meta, const WorldDef &w,
                         Common::ScopedPtr<Engine> &engine) {
	ASSERT_TRUE(writeWorld(host.gameDir(), w));
	host.system().setAudioCDManager(new FakeAudioCDManager());
	host.system().setKeepAllFrames(false);
	ConfMan.setBool("launched_before", true);
	engine.reset(host.createEngine(meta, zandoriGameDescription()));
	ASSERT_TRUE(engine);
	EXPECT_EQ(Common::kNoError, host.runEngine(engine.get(), 5).getCode());
	Engine::resetQuitState();
}

// The time the host's menu is open is no time of the game's: a page of text stays its full time
// after it (the player would miss the line), and music paused later resumes where it was heard.
TEST(ZandoriHostMenu, TakesNoTimeOfAPageOrTheMusic) {
	Testing::TestHost host;
	ZandoriMetaEngine meta;
	Common::ScopedPtr<Engine> engine;
	ASSERT_NO_FATAL_FAILURE(startInTheFirstRoom(host, meta, smallWorld(), engine));
	ZandoriEngine &z = *static_cast<ZandoriEngine *>(engine.get());
	Testing::HeldDialogs menu(host.system(), 10000);

	// One page of 20 characters: 1,100 ms of the game's time, the menu open 300 ms in.
	const uint32 start = host.millis();
	host.events().addKey(start + 300, Common::KEYCODE_F5, 0, Common::KBD_CTRL);
	z._dialogManager->say(TextLines{ Common::String(20, 'a') }, 0);
	EXPECT_EQ(1u, menu.held);
	EXPECT_GE(host.millis() - start, 10000u + 20 * 55);
	EXPECT_LE(host.millis() - start, 10000u + 20 * 55 + 60);

	// Two seconds of a track (a frame of the game after the first), the menu, then the game's own
	// pause of the music: 2 x 75 CD frames.
	z._soundManager->stopMusic();
	z._soundManager->playMusicTrack(5, true);
	host.advanceTime(1000);
	z._chrono->updateChrono();
	host.events().addKey(host.millis(), Common::KEYCODE_F5, 0, Common::KBD_CTRL);
	z._events->pollEvent();
	EXPECT_EQ(2u, menu.held);
	host.advanceTime(1000);
	z._soundManager->pauseMusic();
	EXPECT_EQ(150u, z._soundManager->_musicStartFrame);
}

// The program held up while a page of text is up (the machine suspended and woken, a debugger, a
// slow disk): the stall counts as a second of the game's time, so the page stays up for the rest
// of its time at the wake instead of ending at once; a track paused after a stall resumes where
// its sound had got to, not a stall's length further on.
TEST(ZandoriStall, APageAndAPausedTrackGoOnWhereTheyWere) {
	for (uint32 stall : { 1000u, 60000u, 3600000u }) {
		SCOPED_TRACE(stall);
		Testing::TestHost host;
		ZandoriMetaEngine meta;
		Common::ScopedPtr<Engine> engine;
		ASSERT_NO_FATAL_FAILURE(startInTheFirstRoom(host, meta, smallWorld(), engine));
		ZandoriEngine &z = *static_cast<ZandoriEngine *>(engine.get());

		// One page of 60 characters: 3,300 ms of the game's time, the stall 300 ms in.
		const uint32 start = host.system().playMillis();
		host.system().addStall(start + 300, stall);
		z._dialogManager->say(TextLines{ Common::String(20, 'a'), Common::String(20, 'b'), Common::String(20, 'c') }, 0);
		EXPECT_GE(host.system().playMillis() - start, 60u * 55 - 1000);
		EXPECT_LE(host.system().playMillis() - start, 60u * 55 - 1000 + 60);

		// A second of a track, the stall, then the game's pause: 2 x 75 CD frames.
		z._soundManager->stopMusic();
		z._soundManager->playMusicTrack(5, true);
		host.advanceTime(1000);
		z._chrono->updateChrono();
		host.system().stall(stall);
		z._soundManager->pauseMusic();
		EXPECT_EQ(150u, z._soundManager->_musicStartFrame);
	}
}

TEST(ZandoriDialogScreen, PagesShowAboveTheSpeakerFor55MsACharacter) {
	Common::String words;
	for (int i = 0; i < 6; i++)
		words += Common::String(24, (char)('a' + i)) + " ";
	WorldDef w = smallWorld();
	w.rooms[0].background = filled(kScreenBytes, 0);
	w.rooms[0].sprites[0].actionMask |= 0x10; // sprite 0 talks
	for (DescriptionDef &d : w.rooms[0].descriptions) {
		if (d.index == 1) {
			d.text = words;
			d.actionEnd = false;
		}
	}
	Testing::TestHost host;
	ZandoriMetaEngine meta;
	Common::ScopedPtr<Engine> engine;
	ASSERT_NO_FATAL_FAILURE(startInTheFirstRoom(host, meta, w, engine));
	ZandoriEngine &z = *static_cast<ZandoriEngine *>(engine.get());
	const Sprite *sprite = z._roomManager->findSpriteByIndex(0);
	ASSERT_TRUE(sprite);
	// The world's big data file holds no large font: every glyph but the blank a block.
	ByteBuffer glyphs(100 * 48, 0);
	for (int g = 1; g < 100; g++)
		for (int r = 2; r < 21; r++)
			glyphs[g * 48 + 2 * r] = 0x3F, glyphs[g * 48 + 2 * r + 1] = 0xC0;
	z._largeFont->setGlyphs(glyphs.data());

	enum Kind { kSays, kLooks, kPartner };
	struct Case {
		const char *name;
		Kind kind;
		byte colour;
	};
	const Case cases[] = { { "his own line", kSays, 13 }, { "a description", kLooks, 13 }, { "the partner's line", kPartner, 22 } };
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		PageWatch watch;
		watch.engine = &z;
		watch.colour = c.colour;
		host.system().setFrameHook(&PageWatch::hook, &watch);
		const uint32 start = host.millis();
		if (c.kind == kSays)
			z._dialogManager->say(TextLines{ words }, 0);
		else if (c.kind == kLooks)
			z.lookAt(z.roomHotspot(1));
		else
			z._dialogManager->say(TextLines{ Common::String("@") + (char)22 + words }, 0);
		host.system().setFrameHook(nullptr, nullptr);
		ASSERT_FALSE(watch.frames.empty());

		// The frames of each page: five lines, then one.
		uint32 secondPage = 0;
		for (uint32 i = 0; i < watch.frames.size(); i++) {
			if (watch.frames[i].box.height() < 25) {
				secondPage = i;
				break;
			}
		}
		ASSERT_GT(secondPage, 0u);
		// The first page from the start for its 125 characters, the second then for its 24 (the
		// last line loses its trailing blank), within a few passes of the loop.
		const uint32 firstShown = watch.frames[0].ms, secondShown = watch.frames[secondPage].ms;
		EXPECT_LE(firstShown - start, 20u);
		EXPECT_GE(secondShown - firstShown, 125u * 55);
		EXPECT_LE(secondShown - firstShown, 125u * 55 + 150);
		EXPECT_GE(host.millis() - firstShown, 149u * 55);
		EXPECT_LE(host.millis() - firstShown, 149u * 55 + 60);

		const Common::Point anchor = c.kind == kPartner ? Common::Point((int16)(sprite->_x + sprite->_w / 2), (int16)sprite->_y)
		                                               : watch.frames[0].anchorOfHim;
		const int width = z._largeFont->getStringWidth(Common::String(24, 'a') + " ");
		const int left = CLIP(anchor.x - width / 2, 0, 639 - width);
		const struct {
			uint32 frame;
			int lines;
		} pages[] = { { 0, 5 }, { secondPage, 1 } };
		for (const auto &p : pages) {
			SCOPED_TRACE(p.lines);
			const Common::Rect &box = watch.frames[p.frame].box;
			const int top = CLIP(anchor.y - 24 * p.lines, 1, 400 - (25 * p.lines + 1));
			EXPECT_GE(box.left, left);
			EXPECT_LE(box.right, left + width + 1);
			EXPECT_GE(box.top, top);
			EXPECT_LE(box.bottom, top + 25 * p.lines + 1);
			EXPECT_GT(box.height(), 25 * (p.lines - 1));
		}
	}
	// The protagonist spoke three of the pages, the sprite the other.
	const Common::Array<SpokenLine> &spoken = z._dialogManager->_spoken;
	ASSERT_EQ(6u, spoken.size());
	EXPECT_EQ(-1, spoken[3].speaker);
	EXPECT_EQ(0, spoken[4].speaker);
}

struct ZandoriConversation : public ::testing::Test {
	Testing::TestHost host;
	ZandoriMetaEngine meta;
	Common::ScopedPtr<Engine> engine;
	ConversationScript script;

	void SetUp() override {
		WorldDef w = smallWorld();
		script = sampleConversation();
		w.rooms[0].conversation = script.bytes;
		w.goodbye = "So long";
		// The room an action sends him to (the jail, 31) is a plain copy of room 1.
		w.rooms.resize(32, w.rooms[1]);
		ASSERT_TRUE(writeWorld(host.gameDir(), w));
		host.system().setAudioCDManager(new FakeAudioCDManager());
		host.system().setKeepAllFrames(false);
		ConfMan.setBool("launched_before", true);
		engine.reset(host.createEngine(meta, zandoriGameDescription()));
		EXPECT_EQ(Common::kNoError, host.runEngine(engine.get(), 5).getCode());
		Engine::resetQuitState();
		z()._dialogManager->_spoken.clear();
	}
	ZandoriEngine &z() { return *static_cast<ZandoriEngine *>(engine.get()); }
	// A click on menu line `entry` of a menu of `entries` lines, `ms` from now.
	void clickMenu(uint32 ms, int entry, int entries) {
		host.events().addClick(host.millis() + ms, 300, 400 - (16 * entries + 2) + 2 + 16 * entry + 8);
	}
	void talk() {
		host.events().addQuit(host.millis() + 60000); // a stuck conversation ends the test
		z().talkTo(z().roomHotspot(0));
	}
	Common::StringArray texts() const {
		Common::StringArray out;
		for (const SpokenLine &l : static_cast<ZandoriEngine *>(engine.get())->_dialogManager->_spoken)
			out.push_back(l.text);
		return out;
	}
};

TEST_F(ZandoriConversation, ChoicesGoBackActionsAndTheEnd) {
	// The weather (one-shot), then the code (permanent), then more and its single answer.
	clickMenu(1500, 0, 4);
	clickMenu(6000, 0, 3);
	clickMenu(10000, 1, 3);
	talk();
	ASSERT_FALSE(z().shouldQuit());
	const Common::StringArray expected = {
		"Hi.", "Ask about the weather", "It rains.", "Ask about the code", "Code is here.",
		"Tell me more", "Really?", "Yes", "Fine.",
	};
	EXPECT_EQ(expected, texts());
	// The partner speaks in his colour, the protagonist in 13.
	const Common::Array<SpokenLine> &spoken = z()._dialogManager->_spoken;
	EXPECT_EQ(22, spoken[0].colour);
	EXPECT_EQ(13, spoken[1].colour);
	EXPECT_EQ(-1, spoken[1].speaker);
	// The last menu shown: the code, more, and the goodbye option added last.
	ASSERT_TRUE(z()._dialogManager->_currentChoices);
	const Common::Array<ChoiceOption> &menu = *z()._dialogManager->_currentChoices;
	ASSERT_EQ(3u, menu.size());
	EXPECT_EQ("  Ask about the code", menu[0]._text);
	EXPECT_EQ("  Tell me more", menu[1]._text);
	EXPECT_TRUE(menu[2]._isGoodbye);
	EXPECT_EQ("  So long", menu[2]._text);
	// The used-up choice is marked in the room's script and in the game state.
	EXPECT_EQ(0xFA, z()._roomManager->_conversationData[script.weatherChoice + 2]);
	ASSERT_EQ(1u, z()._gameState->_disabledBranches[0].size());
	EXPECT_EQ(script.weatherChoice + 2, z()._gameState->_disabledBranches[0][0]._offset);
	EXPECT_EQ(0xFA, z()._roomManager->_conversationData[script.weatherChoice + 2]);
	EXPECT_NE(0xFA, z()._roomManager->_conversationData[script.codeChoice + 2]);
	// Action 264 moved room 0's root on by two.
	EXPECT_EQ(2, z()._gameState->getCurrentRoot(0, 0));
	EXPECT_FALSE(z()._dialogManager->_dialogueActive);
}

TEST_F(ZandoriConversation, GoodbyeEndsItAndAMissingRootShowsNothing) {
	clickMenu(1500, 3, 4);
	talk();
	EXPECT_EQ((Common::StringArray{ "Hi.", "  So long" }), texts());
	EXPECT_TRUE(z()._gameState->_disabledBranches[0].empty());

	z()._dialogManager->_spoken.clear();
	z()._gameState->setCurrentRoot(0, 7, 0);
	talk();
	EXPECT_TRUE(texts().empty());

	// Without the goodbye option the menu has three lines.
	z()._gameState->setCurrentRoot(0, -1, 0);
	z()._dialogManager->_noGoodbyeOption = true;
	clickMenu(1500, 2, 3);
	talk();
	EXPECT_EQ(3u, z()._dialogManager->_currentChoices->size());
	EXPECT_EQ("Fine.", texts().back());
}

TEST_F(ZandoriConversation, ScriptSteps) {
	DialogManager &d = *z()._dialogManager;
	// Action codes: 0xEB goes on, 0xF8 ends; without their two bytes there is no action.
	struct EndCase {
		ByteBuffer bytes;
		bool ended;
		bool hasAction;
		uint16 code;
		uint32 next;
	};
	const EndCase cases[] = {
		{ { 0xEB, 0x2C, 0x01, 0x08 }, false, true, 300, 3 },
		{ { 0xF8, 0x2C, 0x01 }, true, true, 300, 0 },
		{ { 0xEB, 0x2C }, false, false, 0, 2 },
		{ { 0xF4 }, true, false, 0, 0 },
		{ { 0xFD, 0x08 }, false, false, 0, 1 },
	};
	for (const EndCase &c : cases) {
		const ConversationEndResult r = d.checkConversationEnd(c.bytes.data(), c.bytes.size(), 0, 0);
		EXPECT_EQ(c.ended, r.ended);
		EXPECT_EQ(c.hasAction, r.hasAction);
		if (c.hasAction) {
			EXPECT_EQ(c.code, r.actionCode);
		}
		if (!c.ended) {
			EXPECT_EQ(c.next, r.nextPosition);
		}
	}
	// A line drops bytes outside the text range and turns break codes into blanks.
	const ByteBuffer line = { 0xFC, 0x01, 0x08, 22, 0x00, 'A', 0x90, 'b', 0xF6, 'c', 0xFD };
	Common::String text;
	byte colour = 0;
	EXPECT_EQ(10u, d.readTextBlock(line.data(), line.size(), 0, text, colour));
	EXPECT_EQ("Ab c", text);
	EXPECT_EQ(22, colour);
	// The goodbye option joins menus of two or more choices of which none ends the talk.
	struct ByeCase {
		int entries;
		bool oneEnds;
		uint withBye;
	};
	const ByeCase byes[] = { { 1, false, 1 }, { 2, false, 3 }, { 3, true, 3 } };
	for (const ByeCase &c : byes) {
		Common::Array<ChoiceOption> menu(c.entries, ChoiceOption());
		menu[0]._endsConversation = c.oneEnds;
		d.addGoodbyeOptionIfNeeded(menu, 1, menu.size());
		EXPECT_EQ(c.withBye, menu.size());
	}
	// Speakers and roots.
	const ByteBuffer roots = { 0xFE, 0x01, 'a', 0xF7, 'b', 0xF7, 0xFE, 0x02, 'c' };
	EXPECT_EQ(2u, d.findSpeaker(roots.data(), roots.size(), 0));
	EXPECT_EQ(8u, d.findSpeaker(roots.data(), roots.size(), 1));
	int32 counter = 0;
	EXPECT_EQ(6u, d.findRoot(roots.data(), roots.size(), 2, 2, counter));
	EXPECT_EQ(2, counter);
	counter = 0;
	EXPECT_EQ(roots.size(), d.findRoot(roots.data(), roots.size(), 2, 9, counter));
}

TEST_F(ZandoriConversation, AMenuThatComesBackWithoutAWordEnds) {
	// A single choice without text whose branch goes straight back to it.
	ScriptWriter w;
	w.speaker(0).line(22, "Hi.").byte_(0xFD).choice(true, 0, "a").goBack().rootEnd();
	ByteBuffer &data = z()._roomManager->_conversationData;
	data = w.bytes;
	z()._roomManager->_conversationDataSize = data.size();
	Common::forgetFileWarnings();
	{
		Testing::WarningLog log("ORMUND.1: the conversation at");
		talk();
		EXPECT_FALSE(z().shouldQuit());
		EXPECT_EQ(Common::StringArray{ "Hi." }, texts());
		EXPECT_EQ(1u, log.messages.size());
	}
	// Where the room's conversation patches wrote the choices, they are the file told.
	z()._roomManager->_conversationStart = 0;
	z()._roomManager->_textsPatched = ByteBuffer(data.size(), 1);
	Common::forgetFileWarnings();
	Testing::WarningLog log("ORMUND.B: the conversation at");
	talk();
	EXPECT_EQ(1u, log.messages.size());
}

// A game loaded while the conversation's menu is up ends the conversation: nothing more of it
// is said, nothing of it is taken from the room the load entered, and the next one starts over.
TEST_F(ZandoriConversation, AGameLoadedUnderItEndsIt) {
	Common::MemoryWriteStreamDynamic saved(DisposeAfterUse::YES);
	ASSERT_EQ(Common::kNoError, z().saveGameStream(&saved).getCode());
	struct Loader {
		ZandoriEngine *engine;
		const byte *data;
		uint32 size, at;
		bool done;
		Common::ErrorCode result;
		static void hook(Backends::HeadlessSystem &system, void *refCon) {
			Loader &l = *(Loader *)refCon;
			if (l.done || system.getMillis() < l.at || !l.engine->_dialogManager->_dialogueActive)
				return;
			l.done = true;
			Common::MemoryReadStream in(l.data, l.size);
			l.result = l.engine->loadGameStream(&in).getCode();
		}
	} loader = { &z(), saved.getData(), (uint32)saved.size(), host.millis() + 1000, false, Common::kUnknownError };
	host.system().setFrameHook(&Loader::hook, &loader);
	clickMenu(1500, 0, 4); // would ask about the weather
	talk();
	host.system().setFrameHook(nullptr, nullptr);
	ASSERT_TRUE(loader.done);
	EXPECT_EQ(Common::kNoError, loader.result);
	EXPECT_EQ(Common::StringArray{ "Hi." }, texts());
	EXPECT_TRUE(z()._gameState->_disabledBranches[0].empty());
	EXPECT_FALSE(z()._roomManager->_conversationRunning);
	EXPECT_TRUE(z()._roomManager->_conversationHeld.empty());

	z()._dialogManager->_spoken.clear();
	clickMenu(1500, 0, 4);
	clickMenu(6000, 3, 4);
	talk();
	EXPECT_EQ((Common::StringArray{ "Hi.", "Ask about the weather", "It rains.", "  So long" }), texts());
}

// An action of the conversation that takes the protagonist to another room (to jail, here)
// ends the conversation there: what followed the action in the first room is not said.
TEST_F(ZandoriConversation, AnActionThatEntersAnotherRoomEndsIt) {
	ScriptWriter w;
	w.speaker(0).line(22, "Hi.").action(285).line(22, "Not here.").end().rootEnd();
	ByteBuffer &data = z()._roomManager->_conversationData;
	data = w.bytes;
	z()._roomManager->_conversationDataSize = data.size();
	talk();
	EXPECT_EQ(31, z()._roomManager->_currentRoom);
	EXPECT_EQ(Common::StringArray{ "Hi." }, texts());
	EXPECT_FALSE(z()._roomManager->_conversationRunning);
	EXPECT_TRUE(z()._roomManager->_conversationHeld.empty());
}

TEST(ZandoriPlay, TalkingToTheSpriteThenLeavingTheRoom) {
	Testing::TestHost host;
	ZandoriMetaEngine meta;
	Common::String events;
	ASSERT_TRUE(writePlayWorld(host.gameDir(), events));
	ASSERT_TRUE(host.loadEventScript(events));
	host.system().setAudioCDManager(new FakeAudioCDManager());
	host.system().setKeepAllFrames(false);
	ConfMan.setBool("launched_before", true);
	Common::ScopedPtr<Engine> engine(host.createEngine(meta, zandoriGameDescription()));
	EXPECT_EQ(Common::kNoError, host.runEngine(engine.get(), 3000).getCode());
	ZandoriEngine &z = *static_cast<ZandoriEngine *>(engine.get());
	Common::StringArray said;
	for (const SpokenLine &l : z._dialogManager->_spoken)
		said.push_back(l.text);
	EXPECT_EQ((Common::StringArray{ "Hi.", "  So long" }), said);
	EXPECT_EQ(1, z._roomManager->_currentRoom);
}

} // End of anonymous namespace
