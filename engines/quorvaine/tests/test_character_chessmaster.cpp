// The chess master's conversation and the chess puzzle, played on generated FLIC animations
// with scripted mouse input.

#include <gtest/gtest.h>

#include "testing/testing.h"

#include "common/events.h"
#include "common/system.h"
#include "engines/engine.h"

#include "fixtures/conversation_table.h"
#include "fixtures/dialogue_recorder.h"
#include "fixtures/flic_writer.h"
#include "fixtures/room_harness.h"
#include "quorvaine/characters/character_factories.h"
#include "quorvaine/quorvaine.h"
#include "quorvaine/script/script.h"

using namespace Quorvaine;
using namespace QuorvaineFixtures;

namespace {

class ChessmasterTest : public Testing::HostFixture {};

const uint32 kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kYellow = 0xFFFF00;

// The positions show colour 1 (red) and set the palette of the cursors: 2 (green) for the
// pointer, 3 (blue) for the operate cursor. The first move shows colour 4 and turns it
// yellow, so frames tell whether it played.
GameBuilder chessGame(const TownScriptBuilder &town) {
	GameBuilder game = dialogueGame(town);
	Common::Array<byte> palette(768, 0);
	palette[1 * 3] = 0xFF;
	palette[2 * 3 + 1] = 0xFF;
	palette[3 * 3 + 2] = 0xFF;
	for (const char *name : { "CHOOSE1", "CHOOSE2", "CHOOSE3" }) {
		FlicFrameData first;
		first.pixels = Common::Array<byte>(64 * 48, 1);
		first.palette = palette;
		FlicFrameData second;
		second.pixels = first.pixels;
		game.addFile(Common::String::format("CD1/GRAPHIC/FST/%s.FLC", name), writeFlic(64, 48, 50, { first, second }));
	}
	const byte yellow[3] = { 0xFF, 0xFF, 0x00 };
	game.addFile("CD1/GRAPHIC/FST/CHESMOV1.FLC", writeSolidFlic(64, 48, 50, 2, 4, yellow));
	game.addFile("CD1/GRAPHIC/FST/CHESMOV2.FLC", writeSolidFlic(64, 48, 50, 2, 5));
	// A still: one frame, due at once.
	game.addFile("CD1/GRAPHIC/FST/CHESMOV3.FLC", writeSolidFlic(64, 48, 0, 1, 5));
	game.addFile("CD1/GRAPHIC/ROOMANIM/QUORPNTR.FLC", writeSolidFlic(8, 8, 30, 3, 2));
	game.addFile("CD1/GRAPHIC/ROOMANIM/OPERATE.FLC", writeSolidFlic(8, 8, 30, 3, 3));
	return game;
}

// Mouse input, in milliseconds after the conversation starts.
struct Input {
	enum Kind { kClick, kMove, kQuit } kind;
	uint32 after;
	int x, y;
};

TEST_F(ChessmasterTest, PuzzleWinsOrGrowsTheKing) {
	TownScriptBuilder town = SampleTown::builder();
	town.add(roomCharacter("CHESSMASTER"));
	addFlags(town, { "CHESS_SOLVED", "KING_GROWN" });
	town.command("ADD_CHESS_KING_MONSTER", "SET_FLAG", "KING_GROWN", "T");

	const std::string offer = "line 16661 CHESSMASTER 0 | menu 34 -> ";
	// Setting a flag marks the run-time state changed.
	const std::string grows = "line 16678 CHESSMASTER 2 | apply room= state=1 current=0 restart=0 entrance= music= | "
	                          "queue room= state=1 current=0 restart=0 entrance= music=";
	const std::string won = "fst GRAPHIC/FST/C125.FST | queue room= state=1 current=1 restart=0 entrance= music=";
	struct Row {
		const char *what;
		int choice;
		std::vector<Input> input;
		bool buttonHeld; // the button is still down from the menu when the puzzle starts
		std::string transcript;
		const char *facts; // solved, king grown, chess master still there, first move played
	};
	const Row rows[] = {
		{ "game declined", 2, {}, false, offer + "2 | " + grows, "solved=0 king=1 there=1 moved=0" },
		{ "three right clicks",
		  1,
		  { { Input::kMove, 20, 500, 50 }, { Input::kMove, 40, 140, 230 }, { Input::kClick, 70, 139, 224 },
		    { Input::kClick, 300, 42, 250 }, { Input::kClick, 500, 238, 167 } },
		  false, offer + "1 | line 16674 CHESSMASTER 1 | " + won, "solved=1 king=0 there=0 moved=1" },
		{ "a wrong piece", 1, { { Input::kClick, 40, 188, 160 } }, false,
		  offer + "1 | line 16674 CHESSMASTER 1 | " + grows, "solved=0 king=1 there=1 moved=0" },
		// Just outside the target's right and bottom edges nothing happens.
		{ "just outside the target", 1,
		  { { Input::kClick, 40, 192, 224 }, { Input::kClick, 80, 139, 269 }, { Input::kClick, 120, 188, 160 } },
		  false, offer + "1 | line 16674 CHESSMASTER 1 | " + grows, "solved=0 king=1 there=1 moved=0" },
		{ "just inside, then wrong in the second position", 1,
		  { { Input::kClick, 40, 191, 268 }, { Input::kClick, 300, 171, 271 } }, false,
		  offer + "1 | line 16674 CHESSMASTER 1 | " + grows, "solved=0 king=1 there=1 moved=1" },
		// A press that comes while the menu's button is still held does not count.
		{ "held button", 1,
		  { { Input::kClick, 40, 139, 224 }, { Input::kClick, 200, 180, 280 } }, true,
		  offer + "1 | line 16674 CHESSMASTER 1 | " + grows, "solved=0 king=1 there=1 moved=0" },
		// A quit ends the puzzle and the conversation: neither the win nor the king.
		{ "quit during the second position", 1, { { Input::kClick, 40, 139, 224 }, { Input::kQuit, 300, 0, 0 } },
		  false, offer + "1 | line 16674 CHESSMASTER 1", "solved=0 king=0 there=1 moved=1" },
	};

	GameBuilder game = chessGame(town);
	ASSERT_EQ(0, runInsideEngine(host(), game, [&](QuorvaineEngine &engine, Flow &) {
		DialogueBench bench(engine);
		Common::ScopedPtr<NpcDialogueHandler> chessmaster(createChessmasterDialogueHandler());
		Common::EventManager *events = g_system->getEventManager();
		for (const Row &row : rows) {
			SCOPED_TRACE(row.what);
			startRow(bench, {}, {}, { row.choice });
			const uint32 start = host().millis();
			const uint32 firstFrame = host().frameCount() + 1;
			if (row.buttonHeld) {
				Common::Event down(Common::EVENT_LBUTTONDOWN);
				down.mouse = Common::Point(139, 224);
				events->addEvent(down);
				Common::Event taken;
				while (events->pollEvent(taken)) {
				}
				ASSERT_EQ(1, events->getButtonState() & 1);
			}
			for (const Input &in : row.input) {
				if (in.kind == Input::kClick)
					host().events().addClick(start + in.after, in.x, in.y);
				else if (in.kind == Input::kMove)
					host().events().addMove(start + in.after, in.x, in.y);
				else
					host().events().addQuit(start + in.after);
			}
			if (row.buttonHeld) {
				Backends::ScriptEvent up;
				up.atMillis = start + 100;
				up.type = Common::EVENT_LBUTTONUP;
				up.x = 139;
				up.y = 224;
				up.hasMouse = true;
				host().events().add(up);
			}

			EXPECT_EQ(Common::kNoError, bench.talk(*chessmaster).getCode());
			EXPECT_EQ(row.transcript, transcriptText(bench));
			bool moved = false;
			for (uint32 n = firstFrame; n <= host().frameCount(); n++)
				moved = moved || host().frame(n).pixel(0, 0) == kYellow;
			const NpcRecord *npc = bench.script().findRuntimeNpcRecord("CHESSMASTER");
			ASSERT_NE(nullptr, npc);
			EXPECT_EQ(row.facts, std::string(Common::String::format("solved=%d king=%d there=%d moved=%d",
			                                                        bench.script().getFlagValue("CHESS_SOLVED"),
			                                                        bench.script().getFlagValue("KING_GROWN"),
			                                                        npc->active, moved)
			                                     .c_str()));
			if (row.transcript.find("16678") != std::string::npos) {
				ASSERT_FALSE(bench.callbacks.queued.empty());
				EXPECT_EQ("GRAPHIC/FST/KINGGROW.FST", bench.callbacks.queued.back().cutscene);
			}

			if (bench.script().getFlagValue("CHESS_SOLVED")) {
				// The win: the screen held a second after the last move, the position was shown
				// with the pointer away from the pieces and the operate cursor over the target.
				EXPECT_GE(host().millis(), start + 500 + 1000);
				bool position = false, pointer = false, operate = false;
				for (uint32 n = firstFrame; n <= host().frameCount(); n++) {
					const Backends::RGBFrame &f = host().frame(n);
					position = position || f.pixel(10, 10) == kRed;
					pointer = pointer || f.pixel(502, 52) == kGreen;
					operate = operate || f.pixel(142, 232) == kBlue;
				}
				EXPECT_TRUE(position);
				EXPECT_TRUE(pointer);
				EXPECT_TRUE(operate);
			}
			Engine::resetQuitState();
			host().events().clear();
		}
	}));
}

TEST_F(ChessmasterTest, WithoutItsDataTheKingGrowsHereOrThePuzzleFails) {
	ASSERT_EQ(0, runDialogueGame(host(), SampleTown::builder(), [&](QuorvaineEngine &, DialogueBench &bench) {
		Common::ScopedPtr<NpcDialogueHandler> chessmaster(createChessmasterDialogueHandler());
		struct Row {
			int choice;
			Common::ErrorCode code;
			const char *transcript;
		};
		const Row rows[] = {
			// No "ADD_CHESS_KING_MONSTER" in this town: the handler plays the movie itself.
			{ 2, Common::kNoError,
			  "line 16661 CHESSMASTER 0 | menu 34 -> 2 | line 16678 CHESSMASTER 2 | fst GRAPHIC/FST/KINGGROW.FST" },
			// No animations: the puzzle cannot start.
			{ 1, Common::kReadingFailed, "line 16661 CHESSMASTER 0 | menu 34 -> 1 | line 16674 CHESSMASTER 1" },
		};
		for (const Row &row : rows) {
			startRow(bench, {}, {}, { row.choice });
			EXPECT_EQ(row.code, bench.talk(*chessmaster, "KEY").getCode());
			EXPECT_EQ(row.transcript, transcriptText(bench));
		}
	}));
}

} // namespace
