// The debug console's commands on the live game state.

#include "screen_fixture.h"

#include "lomvar/console.h"

using namespace Lomvar;
using namespace LomvarFixtures;
using LomvarTests::ScreenFixture;

namespace {

// Each test types lines into a Debugger that shares the fixture's engine, then checks both the
// printed text and the state words behind it.
class LomvarConsole : public ScreenFixture {
protected:
	void SetUp() override {
		ScreenFixture::SetUp();
		console.reset(new Debugger(engine.get()));
	}
	// Runs a line; the output it printed.
	Common::String run(const Common::String &line, bool staysOpen = true) {
		// Emptied first, so the returned text belongs to this line alone. A wrong open or closed
		// result is reported without stopping the test, and the transcript is still returned.
		console->clearTranscript();
		EXPECT_EQ(staysOpen, console->executeCommand(line)) << line.c_str();
		return console->getTranscript();
	}
	// Takes a byte offset, as the state command does, and must be a multiple of 4: word(36) is
	// gameState[9]. The reference lets tests set a word as well as read it.
	uint32 &word(uint32 offset) {
		return engine->gameState[offset / 4];
	}
	Common::ScopedPtr<Debugger> console;
};

} // End of anonymous namespace

TEST(LomvarConsoleNumbers, Parsing) {
	struct Case {
		const char *text;
		bool valid;
		uint32 value;
	} cases[] = {
		{ "0", true, 0 },         { "1140", true, 1140 },    { "0x474", true, 0x474 }, { "0X1f", true, 31 },
		{ "4294967295", true, 0xFFFFFFFF }, { "0xFFFFFFFF", true, 0xFFFFFFFF },
		{ "", false, 0 },         { "0x", false, 0 },        { "12ab", false, 0 },     { "0x12g", false, 0 },
		{ "x12", false, 0 },      { "abc", false, 0 },       { "010", true, 10 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		// No case expects 12345, so a parse that reports success without storing a number fails
		// below. For refused text only the return value is checked.
		uint32 value = 12345;
		EXPECT_EQ(c.valid, QEXEngine::parseCheatNumber(c.text, value));
		if (c.valid) {
			EXPECT_EQ(c.value, value);
		}
	}
}

TEST_F(LomvarConsole, Clock) {
	word(8) = 0;
	// 0x474 is 1140 minutes, and 1140 / 60 gives 19:00; chapter 0 is day 10.
	EXPECT_EQ("Current: 11/10 19:00, ticks=1140 / 0x0474\n", run("time 0x474"));
	EXPECT_EQ(1140u, word(12));
	EXPECT_EQ("Current: 11/10 19:00, ticks=1140 / 0x0474\n", run("time"));
	EXPECT_EQ("Invalid tick value: 0x\n", run("time 0x"));
	// Too many arguments print the format and then the clock as well, leaving the ticks alone.
	EXPECT_EQ("Format: time [ticks]\nCurrent: 11/10 19:00, ticks=1140 / 0x0474\n", run("time 1 2"));
	EXPECT_EQ(1140u, word(12));
	// The day comes from the chapter, clamped to 4; minutes go round the day.
	word(8) = 7;
	// 2885 less two days of 1440 leaves 5 minutes, and chapter 7 counts as 4, giving day 14.
	EXPECT_EQ("Current: 11/14 00:05, ticks=2885 / 0x0b45\n", run("time 2885"));
	word(8) = 2;
	EXPECT_EQ("Current: 11/12 00:15, ticks=2895 / 0x0b4f\n", run("add_time 10"));
	// A number of 2^31 or more moves the clock back.
	EXPECT_EQ("Current: 11/12 00:14, ticks=2894 / 0x0b4e\n", run("add_time 0xFFFFFFFF"));
	EXPECT_EQ("Invalid minute value: 5m\n", run("add_time 5m"));
	EXPECT_EQ("Format: add_time <minutes>\n", run("add_time"));
	EXPECT_EQ(2894u, word(12));
}

TEST_F(LomvarConsole, StateWords) {
	EXPECT_EQ("state[0x0010] = 77 / 0x0000004d\n", run("state 0x10 77"));
	EXPECT_EQ(77u, word(16));
	EXPECT_EQ("state[0x0010] = 77 / 0x0000004d\n", run("state 16"));
	EXPECT_EQ("Invalid value: 7q\n", run("state 16 7q"));
	EXPECT_EQ("Invalid state offset: z\n", run("state z 1"));
	EXPECT_EQ("Format: state <byte-offset> [value]\n", run("state"));
	EXPECT_EQ(77u, word(16));

	// Secondary word 2 lies at byte 0xa0, which is 160.
	EXPECT_EQ("secondary[2] state[0x00a0] = 7 / 0x00000007\n", run("flag 2 7"));
	EXPECT_EQ(7u, word(160));
	EXPECT_EQ("Invalid flag index: -\n", run("flag - 1"));
	EXPECT_EQ("Format: flag <secondary-word-index> [value]\n", run("flag 1 2 3"));

	EXPECT_EQ("selectedSceneChoiceValue = 18 / 0x12\n", run("choice 18"));
	EXPECT_EQ(18u, word(36));
	EXPECT_EQ("Invalid choice value: a\n", run("choice a"));
	EXPECT_EQ("Format: choice [value]\n", run("choice 1 2"));

	// A non-zero number is stored as 1, not as typed.
	EXPECT_EQ("mainSceneNightFlag = 1\n", run("night 5"));
	EXPECT_EQ(1u, word(352));
	EXPECT_EQ("mainSceneNightFlag = 0\n", run("night 0"));
	EXPECT_EQ("Invalid night flag: on\n", run("night on"));
	EXPECT_EQ("Format: night [0|1]\n", run("night 1 1"));

	EXPECT_EQ("clock/chip state index = 4 (state[0x0008])\n", run("clock_chip 4"));
	// An index of 5 is refused and the 4 stays, as the bare command then shows.
	EXPECT_EQ("Invalid clock/chip index: 5\n", run("clock_chip 5"));
	EXPECT_EQ("clock/chip state index = 4 (state[0x0008])\n", run("clock_chip"));
	EXPECT_EQ(4u, word(8));
}

TEST_F(LomvarConsole, GameOverAndSequences) {
	EXPECT_EQ("Invalid game-over message index: 0\n", run("gameover 0"));
	EXPECT_EQ("Invalid game-over message index: 10\n", run("gameover 10"));
	EXPECT_EQ("Format: gameover <1..9>\n", run("gameover"));
	// Cleared so that the 3 found afterwards can only come from the command, which also closes the
	// console.
	word(36) = 0;
	run("gameover 3", false);
	EXPECT_EQ(3u, word(36));

	// Ids run from 1 to half the script's size; others are refused and change nothing.
	engine->resetGameState();
	// A marker: an accepted sequence sets this word to 0, as seq 1 does below.
	word(4) = 9;
	const Common::String beyond = Common::String::format("seq %u", engine->scriptBytes.size() / 2 + 1);
	for (const Common::String &line : { Common::String("seq 0"), beyond }) {
		// An out-of-range number closes the console silently, while text that is no number prints
		// an error and keeps it open.
		EXPECT_EQ("", run(line, false));
		EXPECT_EQ(9u, word(4));
	}
	EXPECT_EQ("Invalid sequence id: one\n", run("seq one"));
	EXPECT_EQ("Format: seq <sequence-id>\n", run("seq"));
	// Both words start with values other than those expected after seq 1, so the checks prove they
	// were written.
	word(48) = 5;
	word(32) = 0;
	EXPECT_EQ("", run("seq 1", false));
	EXPECT_EQ(1u, word(32));
	EXPECT_EQ(0u, word(4));
	EXPECT_EQ(0u, word(48));
	// The sequence ran: it leaves the main scene's control code.
	EXPECT_EQ(kScreenModeMainScene, engine->getScreenMode());
}
