// The end of the story played whole through the engine's own loop: a saved game in the trap room
// is loaded, the rag pulled with the mouse, the actors walk out through the sewer maze and the
// hinged door to the square, drive off to the town map, which takes them straight to the mansion
// hall; the owner's speech wins the game, the closing sequence plays and the engine ends.

#include <gtest/gtest.h>

#include "audio/mididrv.h"
#include "audio/softsynth/softsynth.h"
#include "backends/headless/headless-system.h"
#include "common/config-manager.h"
#include "testing/testing.h"

#include "fixtures/endgame_files.h"
#include "frellington/detection.h"
#include "frellington/frellington.h"
#include "frellington/logic.h"
#include "frellington/metaengine.h"
#include "frellington/room_objects.h"

using namespace Frellington;
using namespace FrellingtonFixtures;

namespace {

// One click of the player: in a room (and maze cell, -1 any), a verb of the verb bar on an object.
struct Step {
	int room, cell;
	int verb;
	int object;
};

const int kUse = 3, kPull = 6;
// The maze's openings are objects 306 (the left ceiling hole) to 312 (the floor).
int opening(int n) {
	return 306 + n;
}

const Step kRoute[] = {
	{ 38, -1, kPull, 392 }, // the rag
	{ 38, -1, kUse, 390 },  // the exit into the maze, cell 72
	// Through the brick and the round cells to cell 49, whose opening 4 leads to the hinged door.
	{ 24, 72, kUse, opening(4) }, { 24, 70, kUse, opening(2) }, { 24, 68, kUse, opening(5) }, { 24, 67, kUse, opening(5) },
	{ 24, 66, kUse, opening(3) }, { 24, 65, kUse, opening(0) }, { 24, 64, kUse, opening(4) }, { 24, 59, kUse, opening(1) },
	{ 24, 58, kUse, opening(3) }, { 24, 49, kUse, opening(4) },
	{ 39, -1, kUse, 399 }, // the door's other side: cell 32
	{ 24, 32, kUse, opening(4) }, { 24, 26, kUse, opening(3) }, { 24, 21, kUse, opening(1) }, { 24, 15, kUse, opening(3) },
	{ 24, 9, kUse, opening(3) },  { 24, 5, kUse, opening(2) },  { 24, 1, kUse, opening(4) },
	{ 24, 0, kUse, opening(0) }, // up into the square
	{ 11, -1, kUse, 194 },       // the car: to the town map
};
const int kRouteLength = ARRAYSIZE(kRoute);

// Where the game stands: a click is made once it has changed since the last click and has
// stayed for a while (the walk, the climb or the animation the last click started is over).
struct Situation {
	int room = -100, cell = -1, r38Flags = -1, gameState = -1;
	Common::String text; // each line a blocking speech shows is a change
	bool operator==(const Situation &o) const {
		return room == o.room && cell == o.cell && r38Flags == o.r38Flags && gameState == o.gameState && text == o.text;
	}
	bool operator!=(const Situation &o) const { return !(*this == o); }
};

// Longer than the longest wait of a line of speech (3 s), during which clicks are lost.
const uint32 kSettleMillis = 3500;

struct Play {
	FrellingtonEngine *engine = nullptr;
	int nextStep = 0;
	Situation last, atLastClick;
	uint32 lastSince = 0;
	// What the game showed.
	bool sawHall = false, won = false;
	int hallRoomAtWin = -1;
	int frameFrames = 0, lastFrameFrames = 0, slideFrames = 0, zoomFrames = 0;

	static byte pixel(Backends::HeadlessSystem &system, int x, int y) {
		Graphics::Surface *screen = system.lockScreen();
		const byte c = *(const byte *)screen->getBasePtr(x, y);
		system.unlockScreen();
		return c;
	}

	static void hook(Backends::HeadlessSystem &system, void *refCon) {
		Play *p = static_cast<Play *>(refCon);
		FrellingtonEngine *e = p->engine;
		if (!e || !e->_logic)
			return;
		const uint32 now = system.elapsedMillis();
		Situation s;
		s.room = e->_currentRoomNumber;
		s.cell = s.room == 24 ? e->_logic->_r24_mazePosition : -1;
		s.r38Flags = e->_logic->_r38_flags;
		s.gameState = e->_gameState;
		s.text = e->_currentText;
		if (s != p->last) {
			p->last = s;
			p->lastSince = now;
		}
		if (system.frameCount() % 100 == 0)
		p->sawHall = p->sawHall || s.room == 8;
		if (e->_logic->_r8_flags & 0x20) {
			if (!p->won)
				p->hallRoomAtWin = s.room;
			p->won = true;
			// The closing sequence: the pictures in the frame at (180, 74), the last one, the
			// picture sliding in from the right (one frame per step, the work surface's last
			// column left blank), the zoom over the whole screen.
			const byte framed = pixel(system, 185, 79);
			p->frameFrames += framed == kEndingFrameColour;
			p->lastFrameFrames += framed == kEndingLastFrameColour;
			p->slideFrames += pixel(system, 319, 100) == 0 && pixel(system, 318, 100) == kEndingSlideColour;
			p->zoomFrames += pixel(system, 0, 0) == kEndingZoomColour && pixel(system, 319, 199) == kEndingZoomColour;
			return;
		}
		if (p->nextStep >= kRouteLength)
			return;
		const Step &step = kRoute[p->nextStep];
		if (s.gameState != kStateRoom || s.room != step.room || (step.cell >= 0 && s.cell != step.cell) || s == p->atLastClick ||
		    now - p->lastSince < kSettleMillis)
			return;
		// The verb, then the object near the top of its box (clear of the actors standing below).
		const int verbX = 3 + 24 * step.verb + 12, verbY = 180;
		const RoomObject *o = e->getRoomObject(step.object);
		ASSERT_TRUE(o);
		const int x = (o->_x1 + o->_x2) / 2, y = o->_y1 + 3;
		Backends::EventScript &events = system.eventScript();
		events.addMove(now + 100, verbX, verbY);
		events.addClick(now + 200, verbX, verbY);
		events.addMove(now + 700, x, y);
		events.addClick(now + 800, x, y);
		p->atLastClick = s;
		p->nextStep++;
	}
};

// The music plays on a recording device, so the run needs no synthesizer of the host's.
struct RecordedMusic {
	static MidiDriver *make() {
		return new MidiDriver_Recording(1000);
	}
	RecordedMusic() {
		MidiDriver::setTestFactory(&make, MT_ADLIB);
	}
	~RecordedMusic() {
		MidiDriver::setTestFactory(nullptr);
	}
};

TEST(FrellingtonEndingPlay, FromTheTrapRoomsSaveTheRagTheMazeAndTheMapLeadToTheEndingAndTheGamesEnd) {
	Testing::TestHost host;
	RecordedMusic music;
	ASSERT_TRUE(writeEndgameFiles(host));
	ASSERT_TRUE(writeTrapRoomSave(host, 7));
	ConfMan.setInt("save_slot", 7);
	FrellingtonMetaEngine meta;
	Common::ScopedPtr<Engine> engine(host.createEngine(meta, frellingtonGameDescription()));
	ASSERT_TRUE(engine);
	Play play;
	play.engine = static_cast<FrellingtonEngine *>(engine.get());
	host.system().setKeepAllFrames(false); // a long stretch of game time; the hook looks at each frame
	host.system().setFrameHook(&Play::hook, &play);
	// The route takes under four minutes of game time; a game that stalls is quit here.
	const uint32 kGiveUpMillis = 400000;
	host.events().addQuit(kGiveUpMillis);
	Common::Error result;
	{
		Testing::WarningLog log;
		result = host.runEngine(engine.get(), 100000);
		for (const Common::String &m : log.messages)
			ADD_FAILURE() << m.c_str();
	}
	host.system().setFrameHook(nullptr, nullptr);
	ConfMan.removeKey("save_slot");

	EXPECT_EQ(Common::kNoError, result.getCode());
	EXPECT_EQ(play.nextStep, kRouteLength) << "stopped before step " << play.nextStep;
	// The engine ended by itself, after the ending: before the quit came.
	EXPECT_LT(host.millis(), kGiveUpMillis);
	// The rag was pulled, the town map led into the hall, and the owner's speech there won.
	EXPECT_TRUE(play.sawHall);
	EXPECT_TRUE(play.won);
	EXPECT_EQ(8, play.hallRoomAtWin);
	// The ending: the 38 pictures in the frame, 100 ms each, the last one, the slide's 316
	// steps and the zoom; the palette faded to black at the end.
	EXPECT_GE(play.frameFrames, 38);
	EXPECT_GT(play.lastFrameFrames, 0);
	EXPECT_EQ(316, play.slideFrames);
	EXPECT_GT(play.zoomFrames, 0);
	const Common::Array<byte> palette = host.palette();
	for (uint i = 0; i < palette.size(); i++)
		ASSERT_EQ(0, palette[i]) << i;
}

} // End of anonymous namespace
