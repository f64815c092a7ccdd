// The shooting sequences on the recording presentation, from sequence tables written into the
// resident block: the opening and the countdown, drawing the weapon, aiming with the controller
// and the light gun, the shot's delay and evaluation, the difficulty, the score counters, the
// enemies' states, the spawner, the enemies' attacks and the end of the action.

#include <gtest/gtest.h>

#include "testing/testing.h"

#include "fixtures/game_files.h"
#include "fixtures/mock_presentation.h"
#include "veltrink/action_sequence.h"
#include "veltrink/memmap.h"
#include "veltrink/script.h"
#include "veltrink/util.h"
#include "veltrink/veltrink.h"

using namespace Veltrink;
using namespace VeltrinkFixtures;

namespace {

// The conversion multiplies by 6/5 and rounds a fraction up: 51 gives 61.2 and so 62, while 50
// gives exactly 60. A count of 1 becomes 2. The last case, 255 to 306, shows that the result needs
// more than a byte.
TEST(VeltrinkFromPAL, FramesAt50HzBecomeFramesAt60Hz) {
	const struct {
		uint16 in, out;
	} cases[] = { { 0, 0 }, { 1, 2 }, { 5, 6 }, { 50, 60 }, { 51, 62 }, { 255, 306 } };
	for (const auto &c : cases)
		EXPECT_EQ(c.out, fromPAL(c.in)) << c.in;
}

// Controller and light-gun bits.
const uint16 kUp = 1, kDown = 2, kLeft = 4, kRight = 8, kShoot = 0x20, kDraw = 0x40, kTrigger = 0x100,
             kGunStart = 0x200;

// Bytes of sequence tables 0 to 3. They differ from each other, so a recorded PCM line tells which
// table the handler took the sound from.
const uint8 kPcmHit = 40, kPcmDraw = 41, kPcmShot = 42, kPcmAttack = 43;
const uint8 kDefaultDifficulty = 10;
const uint8 kRandom = 3; // every byte of the random table

// Tests first change the tables, then call start(), then enterAction(). start() copies the tables
// into the resident block it writes, so a change made after it reaches only the next engine. The
// tests play the presentation's part themselves: they set an animation's step by hand and check on
// the next frame how the handler answers.
class VeltrinkActionSequence : public Testing::HostFixture {
protected:
	void SetUp() override {
		Testing::HostFixture::SetUp();
		MemMapping::initMapping(0);
		// seq[t][s] is the byte of table t for sequence s. All sequences begin alike, and the
		// exceptions below, or a test's own changes, give single sequences their special
		// behaviour.
		for (int s = 0; s < 16; s++) {
			seq[0][s] = kPcmHit;
			seq[1][s] = kPcmDraw;
			seq[2][s] = kPcmShot;
			seq[3][s] = kPcmAttack;
			seq[4][s] = 2; // straight into the action
			seq[5][s] = 5;
			seq[6][s] = kDefaultDifficulty;
			seq[7][s] = 2;
			seq[8][s] = 3;
			seq[9][s] = 0;
			seq[10][s] = 2;
			seq[11][s] = 2;
			seq[12][s] = 1;
		}
		seq[4][3] = 1;  // sequence 3 counts down
		seq[12][6] = 0; // sequence 6: the enemies do not shoot back
		for (int i = 0; i < 9; i++)
			places[i] = 0;
		places[5] = 2; // sequence 10: a shot at place 5 costs a life
	}

	// Can be called again within a test for a new engine and new recordings; the tests that loop
	// over cases count on this when they expect a line exactly once per case. It uses ASSERT
	// macros, so it has to return void, and a failure in here leaves start() but not the calling
	// test.
	void start(bool pal = false) {
		ResidentBuilder resident;
		const uint32 byteTables[13] = { MEM_ACTIONSEQDATA_00, MEM_ACTIONSEQDATA_01, MEM_ACTIONSEQDATA_02,
		                                MEM_ACTIONSEQDATA_03, MEM_ACTIONSEQDATA_04, MEM_ACTIONSEQDATA_05,
		                                MEM_ACTIONSEQDATA_06, MEM_ACTIONSEQDATA_07, MEM_ACTIONSEQDATA_08,
		                                MEM_ACTIONSEQDATA_09, MEM_ACTIONSEQDATA_10, MEM_ACTIONSEQDATA_11,
		                                MEM_ACTIONSEQDATA_12 };
		for (int t = 0; t < 13; t++)
			resident.place(byteTables[t], Bytes(seq[t], seq[t] + 16));
		// The crosshair's three columns and three rows, which differ from the places' own
		// positions below, so that a test can tell an aim position from an impact position.
		const int16 columns[3] = { 40, 112, 184 }, rows[3] = { 20, 56, 92 };
		for (int i = 0; i < 3; i++) {
			resident.placeBE16(MEM_ACTIONSEQDATA_13 + 2 * i, (uint16)columns[i]);
			resident.placeBE16(MEM_ACTIONSEQDATA_14 + 2 * i, (uint16)rows[i]);
		}
		// Place i lies at (100 + 10 * i, 50 + 5 * i): place 3 at (130, 65), where the attack flash
		// is expected, and place 4 at (140, 70), where a centred shot lands.
		for (int i = 0; i < 9; i++) {
			resident.placeBE16(MEM_ACTIONSEQDATA_15 + 2 * i, (uint16)(100 + 10 * i));
			resident.placeBE16(MEM_ACTIONSEQDATA_16 + 2 * i, (uint16)(50 + 5 * i));
		}
		// With the same byte throughout, a draw gives the same value wherever in the table it is
		// taken. The default 3 sends the enemies to place 3.
		resident.place(MEM_ACTIONSEQDATA_17, Bytes(32, randomByte));
		resident.place(MEM_ACTIONSEQDATA_18, bytesOf({ 1, 3, 1, 3 }));
		resident.place(MEM_ACTIONSEQDATA_19, Bytes(places, places + 9));
		// The filler differs from the words placed next, so a life bar word that was rewritten
		// shows: with five lives left the test reads 0x105.
		resident.place(MEM_ACTIONSEQDATA_20, Bytes(20, 0xEE));
		for (int lives = 0; lives <= 6; lives++)
			resident.placeBE16(MEM_ACTIONSEQDATA_21 + 2 * lives, (uint16)(0x100 + lives));
		const Bytes bytes = resident.build();
		ASSERT_TRUE(host().writeGameFile("SUBCODE.BIN", bytes.data(), bytes.size()));
		// SUBCODE.BIN is left out here because the one just written, with this test's tables, has
		// to be the one the engine loads.
		ASSERT_TRUE(writeGameFiles(host(), kAllGameFiles & ~kSubcode));
		GameDescription d = veltrinkGameDescription()->game;
		d.platform = Common::kPlatformConsoleCD;
		d.version = pal ? 1 : 0;
		engine.reset(new VeltrinkEngine(&host().system(), d));
		engine->setPresentationProvider(&provider);
		ASSERT_EQ(Common::kNoError, engine->startUp().getCode());
		// The handler belongs to the engine just made, so the pointer is fetched again at each
		// start(); one kept from an earlier engine must not be used.
		seqs = engine->actionSequence();
		ASSERT_TRUE(seqs);
		Util::rngReset();
	}
	RecordingGraphics &gfx() { return *provider.gfx; }
	RecordingSound &snd() { return *provider.sound; }
	// Gives a reference, so tests can both read and set a parameter. In these tests slots 32 to 40
	// are places 0 to 8, so slot 35 is place 3. Parameter 0 is the active flag, 3 and 4 the
	// position, 12 an enemy's record, 13 the status bits, 16 the animation step and 18 a counter:
	// an enemy's timer, or in slot 48 the lives left.
	long &anim(int slot, int parameter) { return gfx().animParams[slot][parameter]; }

	// One frame with the given presses and holds.
	bool frame(uint16 pressed = 0, uint16 held = 0, bool gun = false) {
		// Both button words are replaced at each call, so a press lasts one frame unless it is
		// passed again. The gun position is not touched and stays as the test last set it.
		input.pressedMapped = pressed;
		input.heldMapped = held;
		return seqs->run(gun, input);
	}
	// Sets the sequence up and runs it into the action.
	void enterAction(uint16 sequence, bool gun = false) {
		seqs->setup(sequence);
		// The limit of 600 frames keeps a sequence that never reaches the action from hanging the
		// test; the check after the loop then reports it.
		for (int i = 0; i < 600 && seqs->phase() != 2; i++)
			frame(0, 0, gun);
		ASSERT_EQ(2, seqs->phase());
	}
	// Counts lines equal to the whole text. A test that wants only what follows a certain moment
	// takes calls.size() at that moment and passes it as from.
	int countSound(const Common::String &line, size_t from = 0) const {
		int n = 0;
		for (size_t i = from; i < provider.sound->calls.size(); i++)
			n += provider.sound->calls[i] == line ? 1 : 0;
		return n;
	}
	int countGfx(const Common::String &line, size_t from = 0) const {
		int n = 0;
		for (size_t i = from; i < provider.gfx->calls.size(); i++)
			n += provider.gfx->calls[i] == line ? 1 : 0;
		return n;
	}
	// These four must give exactly the text the recorders write. If the two drift apart the counts
	// become 0, and a check that expects 0 would then pass without testing anything.
	static Common::String pcm(int c) { return Common::String::format("pcm %d -1", c); }
	static Common::String fm(int c) { return Common::String::format("fm %d 0 2", c); }
	static Common::String pal(uint32 a) { return Common::String::format("palette 0x%x", a); }
	static Common::String draw(uint32 a) { return Common::String::format("draw 0x%x", a); }

	// A shot fired and flown: the impact's animation reaches its step 4; true when it was fired.
	bool shoot(uint16 held = 0, bool gun = false) {
		// Needs a drawn weapon and no shot under way. The direction is held through every frame
		// because the controller's target follows the buttons held. The result is returned instead
		// of asserted, since ASSERT macros need a void function; callers assert it themselves.
		frame(gun ? kTrigger : kShoot, held, gun);
		// The impact starts some frames after the trigger, depending on the difficulty. If it has
		// not started after four more frames, the shot counts as not fired.
		for (int i = 0; i < 4 && anim(21, 0) == 0; i++)
			frame(0, held, gun);
		if (anim(21, 0) == 0)
			return false;
		anim(21, 16) = 4;
		frame(0, held, gun); // flight over
		frame(0, held, gun); // evaluation
		return true;
	}
	// Shoots n enemies, each shown in turn at place 3, from the left (the weapon drawn).
	void shootShownEnemies(int n) {
		// Record 0x12 is kind 1 in state 2, shown. The timer of 1000 keeps it in that state while
		// the shot flies, and the step of 0 keeps the one hit falling afterwards, as the fall ends
		// only at its end step. Writing the record again replaces the falling enemy with a new
		// one.
		for (int hit = 0; hit < n; hit++) {
			anim(35, 12) = 0x12;
			anim(35, 16) = 0;
			anim(35, 18) = 1000;
			ASSERT_TRUE(shoot(kLeft)) << "enemy " << hit + 1;
		}
	}
	// Keeps every enemy away: no enemy at a time.
	void holdEnemies() {
		// Has to be called before start(), which copies the tables. The quota in table 7 stays at
		// 2, so the action goes on without enemies.
		for (int s = 0; s < 16; s++)
			seq[10][s] = seq[11][s] = 0;
	}

	uint8 seq[13][16];
	uint8 places[9];
	uint8 randomByte = kRandom; // every byte of the random table
	// Declared before the engine, which is given a pointer to it, so that on destruction the
	// engine goes first and the provider outlives it.
	RecordingProvider provider;
	Common::ScopedPtr<VeltrinkEngine> engine;
	ActionSequenceHandler *seqs = nullptr;
	InputState input;
};

// The sequence number decides what the opening draws: 1 draws all three lists, 5 only the middle
// one, 0 and 11 none. The two that draw nothing reach the action one frame sooner.
TEST_F(VeltrinkActionSequence, OpeningShowsTheSceneAndSetsTheActionUp) {
	const struct {
		uint16 sequence;
		bool sceneDraws;   // draw lists 4 and 6 as well as 5
		bool anyDraws;
		int framesToAction;
	} cases[] = { { 1, true, true, 5 }, { 5, false, true, 5 }, { 0, false, false, 4 }, { 11, false, false, 4 } };
	for (const auto &c : cases) {
		start();
		seqs->setup(c.sequence);
		int frames = 0;
		while (seqs->phase() != 2 && frames < 20) {
			EXPECT_TRUE(frame());
			frames++;
		}
		EXPECT_EQ(c.framesToAction, frames) << c.sequence;
		EXPECT_EQ(1, countGfx(pal(MEM_PALDATA_02)));
		EXPECT_EQ(1, countGfx(pal(MEM_PALDATA_00)));
		EXPECT_EQ(c.anyDraws ? 1 : 0, countGfx(draw(MEM_GFXDATA_05))) << c.sequence;
		EXPECT_EQ(c.sceneDraws ? 1 : 0, countGfx(draw(MEM_GFXDATA_04))) << c.sequence;
		EXPECT_EQ(c.sceneDraws ? 1 : 0, countGfx(draw(MEM_GFXDATA_06))) << c.sequence;
		EXPECT_EQ(6, anim(48, 18));
		// 255 in parameter 8 of the impact's slot stands for no place; during a shot it holds the
		// place shot at, and it returns to 255 once the shot has been evaluated.
		EXPECT_EQ(255, anim(21, 8));
		EXPECT_EQ(kDefaultDifficulty, seqs->difficulty());
		EXPECT_EQ(5, seqs->spawnDelay());
		EXPECT_FALSE(seqs->canSaveHere());
	}
}

// The tables are the same as for the other edition, and the handler converts them with the
// rounding of fromPAL(): difficulty 10 becomes 12 and the first spawn delay of 5 becomes 6.
TEST_F(VeltrinkActionSequence, The50HzEditionConvertsItsFrameCounts) {
	start(true);
	enterAction(1);
	EXPECT_EQ(12, seqs->difficulty()); // 10 frames at 50 Hz
	EXPECT_EQ(6, seqs->spawnDelay());
}

// A difficulty set before setup() takes precedence over the sequence's table byte: 20 stays, where
// the table would give 10.
TEST_F(VeltrinkActionSequence, AGivenDifficultyIsKeptAndFallsBackAfterTheSequence) {
	start();
	seqs->setDifficulty(20);
	enterAction(1);
	EXPECT_EQ(20, seqs->difficulty());
}

// Effect 17 sounds twice, 64 frames apart, and effect 18 once as the countdown gives way to the
// action. The frame numbers count from the first frame of phase 1, and the distance between the
// beeps is checked, not their place in the phase.
TEST_F(VeltrinkActionSequence, CountdownBeepsTwiceBeforeTheAction) {
	start();
	seqs->setup(3);
	while (seqs->phase() != 1)
		frame();
	const size_t from = snd().calls.size();
	Common::Array<int> beeps;
	int frames = 0;
	for (; seqs->phase() == 1 && frames < 400; frames++) {
		const size_t before = snd().calls.size();
		frame();
		for (size_t i = before; i < snd().calls.size(); i++) {
			if (snd().calls[i] == fm(17))
				beeps.push_back(frames);
		}
	}
	ASSERT_EQ(2u, beeps.size());
	EXPECT_EQ(64, beeps[1] - beeps[0]);
	EXPECT_EQ(1, countSound(fm(18), from));
	EXPECT_EQ(2, seqs->phase());
	EXPECT_EQ(0, seqs->shotState());
	EXPECT_EQ(0, anim(56, 0));
}

// When both buttons arrive in one frame, drawing wins and the shot is dropped, not kept for later:
// the shot count stays 0. A second press of the draw button holsters the weapon again and takes
// both aiming slots off the screen.
TEST_F(VeltrinkActionSequence, DrawingTheWeaponWithShootInTheSameFrameDoesNotShoot) {
	start();
	enterAction(6);
	frame(kDraw | kShoot);
	EXPECT_EQ(1, seqs->weaponState());
	EXPECT_EQ(1, seqs->getResult().weaponDrawn);
	EXPECT_EQ(0, seqs->getResult().shots);
	EXPECT_EQ(1, countSound(pcm(kPcmDraw)));
	EXPECT_EQ(1, anim(22, 0));
	EXPECT_EQ(1, anim(23, 0));
	frame(kDraw);
	EXPECT_EQ(0, seqs->weaponState());
	EXPECT_EQ(0, anim(22, 0));
	EXPECT_EQ(0, anim(23, 0));
}

// The target is 3 * row + column, from 0 at the top left to 8 at the bottom right; down and right
// give 3 * 2 + 2 = 8, shown at (184, 92). Opposite directions held together cancel out to the
// middle.
TEST_F(VeltrinkActionSequence, ControllerAimsAtNineTargets) {
	const struct {
		uint16 held;
		int16 target, x, y;
	} cases[] = {
		{ kUp | kLeft, 0, 40, 20 }, { kUp, 1, 112, 20 }, { kUp | kRight, 2, 184, 20 }, { kLeft, 3, 40, 56 },
		{ 0, 4, 112, 56 }, { kRight, 5, 184, 56 }, { kDown | kLeft, 6, 40, 92 }, { kDown, 7, 112, 92 },
		{ kDown | kRight, 8, 184, 92 }, { kLeft | kRight, 4, 112, 56 }, { kUp | kDown, 4, 112, 56 },
	};
	start();
	enterAction(6);
	frame(kDraw);
	for (const auto &c : cases) {
		frame(0, c.held);
		EXPECT_EQ(c.target, seqs->target()) << c.held;
		EXPECT_EQ(c.x, anim(22, 3)) << c.held;
		EXPECT_EQ(c.y, anim(22, 4)) << c.held;
	}
}

TEST_F(VeltrinkActionSequence, LightGunTakesTheCellInTheFrameAfterTheTrigger) {
	start();
	enterAction(6, true);
	frame(kGunStart, 0, true);
	EXPECT_EQ(1, seqs->weaponState());
	EXPECT_TRUE(engine->lightGunEnabled());
	EXPECT_EQ(0, anim(22, 0)); // no crosshair with the gun
	// This position would give cell 8. The next frame's position gives cell 4, and the expected 4
	// proves that the handler reads the gun one frame after the trigger.
	input.gunPos = Common::Point(300, 200);
	frame(kTrigger, 0, true);
	input.gunPos = Common::Point(100, 80);
	frame(0, 0, true);
	EXPECT_EQ(4, seqs->target());
	// The cells are tested at their edges: x 95 is still in the left column and 96 in the middle
	// one, y 71 is still in the top row and 72 in the middle one. 160 already lies in the right
	// column and 112 in the bottom row.
	const struct {
		int16 x, y, cell;
	} cells[] = { { 95, 71, 0 }, { 96, 72, 4 }, { 160, 40, 2 }, { 10, 112, 6 }, { 319, 223, 8 } };
	for (const auto &c : cells) {
		// The last shot has to be over before the next trigger counts, so its impact is pushed to
		// step 4 until the shot state is 0 and the impact's slot is off.
		while (seqs->shotState() != 0 || anim(21, 0) != 0) {
			anim(21, 16) = 4;
			frame(0, 0, true);
		}
		frame(kTrigger, 0, true);
		input.gunPos = Common::Point(c.x, c.y);
		frame(0, 0, true);
		EXPECT_EQ(c.cell, seqs->target()) << c.x << "," << c.y;
	}
}

// The delay grows in steps: one frame at difficulty 3, two from 4 to 15, three at 16. The shot is
// counted in the trigger's own frame, before the impact appears. With no direction held it lands
// on place 4, hence (140, 70).
TEST_F(VeltrinkActionSequence, TheShotStartsLaterAtHigherDifficulty) {
	const struct {
		int16 difficulty;
		int framesAfterTrigger;
	} cases[] = { { 3, 1 }, { 4, 2 }, { 15, 2 }, { 16, 3 } };
	for (const auto &c : cases) {
		holdEnemies();
		start();
		seqs->setDifficulty(c.difficulty);
		enterAction(6);
		frame(kDraw);
		frame(kShoot);
		EXPECT_EQ(1, seqs->getResult().shots);
		int frames = 0;
		while (anim(21, 0) == 0 && frames < 10) {
			frame();
			frames++;
		}
		EXPECT_EQ(c.framesAfterTrigger, frames) << c.difficulty;
		EXPECT_EQ(1, countSound(pcm(kPcmShot)));
		EXPECT_EQ(4, anim(21, 8));
		EXPECT_EQ(140, anim(21, 3));
		EXPECT_EQ(70, anim(21, 4));
	}
}

// 45 misses are enough to get from 10 to the higher limit of 48 even at one point each, so the
// test checks where the rise stops. With the controller, sequence 1 keeps its difficulty, and
// sequence 6, whose enemies do not shoot back, rises to 32. With the gun, sequence 1 rises to 48
// and sequence 0 to 32.
TEST_F(VeltrinkActionSequence, MissesRaiseTheDifficultyOnlyWithTheGunOrWithoutCombat) {
	const struct {
		uint16 sequence;
		bool gun;
		int16 limit; // -1: unchanged
	} cases[] = { { 1, false, -1 }, { 6, false, 32 }, { 1, true, 48 }, { 0, true, 32 } };
	for (const auto &c : cases) {
		holdEnemies();
		start();
		enterAction(c.sequence, c.gun);
		frame(c.gun ? kGunStart : kDraw, 0, c.gun);
		for (int i = 0; i < 45; i++)
			ASSERT_TRUE(shoot(0, c.gun));
		EXPECT_EQ(c.limit < 0 ? kDefaultDifficulty : c.limit, seqs->difficulty()) << c.sequence << c.gun;
		EXPECT_EQ(45, seqs->getResult().misses);
	}
}

// The two counters treat overflow differently: after 257 missed shots the misses stay at 255,
// while the shots wrap at 256 and read 257 - 256 = 1.
TEST_F(VeltrinkActionSequence, MissesStopAt255AndShotsWrap) {
	holdEnemies();
	start();
	enterAction(6);
	frame(kDraw);
	for (int i = 0; i < 257; i++)
		ASSERT_TRUE(shoot());
	EXPECT_EQ(255, seqs->getResult().misses);
	EXPECT_EQ(1, seqs->getResult().shots);
}

// The record's high nibble is the kind, the low one the state. Kinds 1 and 3 count as enemies,
// kind 2 as an innocent. A hit puts 7 into the low nibble and keeps the kind, so 0x24 becomes
// 0x27. Hitting an innocent lowers the difficulty by 2, from 10 to 8, and its sound depends on the
// sequence.
TEST_F(VeltrinkActionSequence, HitsOnEnemiesAndInnocents) {
	const struct {
		uint16 sequence;
		long record;
		int enemies, innocents;
		const char *sound; // the hit's sound, none when empty
		int16 difficulty;
	} cases[] = {
		{ 1, 0x12, 1, 0, "pcm 40 -1", 10 }, { 1, 0x24, 0, 1, "", 8 }, { 6, 0x23, 0, 1, "pcm 14 -1", 8 },
		{ 6, 0x33, 1, 0, "pcm 40 -1", 10 },
	};
	for (const auto &c : cases) {
		holdEnemies();
		start();
		enterAction(c.sequence);
		frame(kDraw);
		anim(35, 12) = c.record; // place 3
		anim(35, 18) = 1000;
		const size_t from = snd().calls.size();
		ASSERT_TRUE(shoot(kLeft));
		EXPECT_EQ(c.enemies, seqs->getResult().enemiesHit) << c.record;
		EXPECT_EQ(c.innocents, seqs->getResult().innocentsHit) << c.record;
		EXPECT_EQ(0, seqs->getResult().misses);
		EXPECT_EQ(7, anim(35, 12) & 15) << c.record; // hit, then falling
		EXPECT_EQ(c.record & 0xF0, anim(35, 12) & 0xF0);
		if (*c.sound) {
			EXPECT_EQ(1, countSound(c.sound, from)) << c.record;
		}
		// Adds up both hit sounds and takes off the expected one, so a wrong sound or a second one
		// makes the result differ from 0.
		EXPECT_EQ(0, countSound(pcm(14), from) + countSound(pcm(kPcmHit), from) - (*c.sound ? 1 : 0)) << c.record;
		EXPECT_EQ(c.difficulty, seqs->difficulty()) << c.record;
		EXPECT_EQ(255, anim(21, 8));
		EXPECT_EQ(0, anim(21, 0));
	}
}

// The 2 in the places table makes a shot at place 5 cost a life instead of counting as a miss. The
// second shot, with no direction held, goes to place 4, whose table byte is 0, and is an ordinary
// miss.
TEST_F(VeltrinkActionSequence, ShootingAPunishingPlaceCostsALife) {
	holdEnemies();
	start();
	enterAction(10);
	frame(kDraw);
	ASSERT_TRUE(shoot(kRight)); // place 5
	EXPECT_EQ(1, seqs->getResult().livesLost);
	EXPECT_EQ(5, anim(48, 18));
	EXPECT_EQ(0, seqs->getResult().misses);
	EXPECT_EQ(1, countSound(pcm(50)));
	EXPECT_EQ(1, countSound(fm(19)));
	// The life bar shows five lives: its word at byte 6 was rewritten.
	EXPECT_EQ(0x105, engine->subcode().makePtr(MEM_ACTIONSEQDATA_20 + 6).readUINT16());
	EXPECT_EQ(1, countGfx(draw(MEM_ACTIONSEQDATA_20)));
	ASSERT_TRUE(shoot());
	EXPECT_EQ(1, seqs->getResult().misses);
	EXPECT_EQ(1, seqs->getResult().livesLost);
}

// The shot goes to place 4 although left is held, and one frame after its flight the sequence is
// over, with an innocent hit counted. Without a shot, frame 256 of the action ends it; after 255
// frames it still runs.
TEST_F(VeltrinkActionSequence, TheOneShotSequenceEndsWithItsShotOrAfter256Frames) {
	start();
	enterAction(14);
	frame(kDraw);
	frame(kShoot, kLeft);
	int frames = 0;
	while (anim(21, 0) == 0 && frames++ < 5)
		frame();
	EXPECT_EQ(4, anim(21, 8)); // always the centre
	anim(21, 16) = 4;
	frame();
	EXPECT_EQ(1, seqs->getResult().innocentsHit);
	EXPECT_EQ(1, countSound(pcm(71)));
	EXPECT_EQ(3, seqs->phase());

	start();
	enterAction(14);
	for (int i = 0; i < 255; i++)
		frame();
	EXPECT_EQ(2, seqs->phase());
	frame();
	EXPECT_EQ(3, seqs->phase());
}

TEST_F(VeltrinkActionSequence, EndAndClosingRunToIdle) {
	holdEnemies();
	// With tables 7 and 8 at 0 for this sequence and no enemies, the first frame of the action
	// finds it finished.
	seq[7][6] = 0;
	seq[8][6] = 0;
	start();
	enterAction(6);
	frame(); // nothing to do: no quota, no enemy
	ASSERT_EQ(3, seqs->phase());
	frame();
	EXPECT_EQ(1, countGfx(pal(MEM_PALDATA_04)));
	ASSERT_FALSE(snd().calls.empty());
	EXPECT_EQ("fm 255 0 0", snd().calls.back());
	// While the PCM device reports a sound, the handler stays in phase 4. The 100 frames are more
	// than the 71 the closing takes afterwards, so a closing that did not wait would have finished
	// by then.
	snd().pcm.deviceStatus = 8; // a sound still plays
	for (int i = 0; i < 100; i++)
		frame();
	EXPECT_EQ(4, seqs->phase());
	snd().pcm.deviceStatus = 0;
	int frames = 0;
	// Counts only the frames that return true; the 72nd returns false and leaves the handler idle,
	// with the difficulty back at 0 and saving allowed again.
	while (frame() && frames < 200)
		frames++;
	EXPECT_EQ(71, frames);
	EXPECT_EQ(1, countGfx(draw(MEM_GFXDATA_07)));
	EXPECT_EQ(1, countGfx(pal(MEM_PALDATA_01)));
	EXPECT_TRUE(seqs->canSaveHere());
	EXPECT_EQ(0, seqs->difficulty());
	EXPECT_EQ(0, seqs->phase());
}

// The larger counter goes down alone until the two are equal, then both fall together, so they
// reach 0 in the same frame: 5 and 3 become 4 and 3, then 3 and 3. After another even frame at 0
// both slots get status 3, and the even frame after that returns false.
TEST_F(VeltrinkActionSequence, ResetScoreCountsBothCountersDown) {
	start();
	anim(58, 16) = 5;
	anim(59, 16) = 3;
	const long expected[][2] = { { 4, 3 }, { 3, 3 }, { 2, 2 }, { 1, 1 }, { 0, 0 }, { 0, 0 } };
	uint16 f = 0;
	for (const auto &e : expected) {
		gfx().setFrameCount(f++);
		EXPECT_TRUE(seqs->resetScore());
		EXPECT_EQ(e[0], anim(58, 16));
		EXPECT_EQ(e[1], anim(59, 16));
		gfx().setFrameCount(f++);
		EXPECT_TRUE(seqs->resetScore()); // odd frames do nothing
	}
	gfx().setFrameCount(f++);
	EXPECT_TRUE(seqs->resetScore());
	EXPECT_EQ(3, anim(58, 13));
	EXPECT_EQ(3, anim(59, 13));
	gfx().setFrameCount(f++);
	// Replaces the odd number just set without a call in between, so the next call falls on an
	// even frame, the only kind that does any work.
	gfx().setFrameCount(f++);
	EXPECT_FALSE(seqs->resetScore());
}

TEST_F(VeltrinkActionSequence, ScriptsReadTheResultAndSetTheDifficultyThroughMemory) {
	holdEnemies();
	start();
	// Written before the setup, as with setDifficulty(), so that the sequence keeps the 7 instead
	// of taking its table's 10.
	engine->memHandler()->writeWord(0x78E2, 7);
	enterAction(6);
	EXPECT_EQ(7, seqs->difficulty());
	frame(kDraw);
	ASSERT_TRUE(shoot());
	EXPECT_EQ(1, engine->memHandler()->readWord(0x7908));
	EXPECT_EQ(1, engine->memHandler()->readWord(0x790E));
	EXPECT_EQ(1, engine->memHandler()->readWord(0x7918));
	EXPECT_EQ(0, engine->memHandler()->readWord(0x790A));
}

// ---- the enemies -------------------------------------------------------------------------------

// Script header of an enemy slot: entry byte, then the end steps of states 1 to 7.
void giveScripts(RecordingGraphics &g, uint8 entry) {
	// Byte n of the header is the step at which state n is finished: 6 for state 2, 10 for state
	// 4, 16 for the fall in state 7. Call it after start(), which brings new recorders, and before
	// enterAction(), because the entry byte decides whether a place is in use.
	const uint8 header[8] = { entry, 4, 6, 8, 10, 12, 14, 16 };
	for (int slot = 32; slot <= 40; slot++)
		memcpy(g.animScript[slot], header, 8);
	g.animScript[24][0] = 6; // the attack flash's last step
}

TEST_F(VeltrinkActionSequence, SpawnerShowsAnEnemyWithTimersFromDifficultyAndRandomTable) {
	start();
	giveScripts(gfx(), 0);
	enterAction(1);
	// The first appearance after the table's 5 frames, at the random table's place 3.
	int frames = 0;
	while (seqs->spawnState() == 0 && frames < 20) {
		frame();
		frames++;
	}
	// Five frames of waiting and then the one that draws. The delay for the next enemy is set in
	// that same frame, before this one has been placed.
	EXPECT_EQ(6, frames);
	EXPECT_EQ(32, seqs->spawnDelay()); // difficulty 10 + 2 x 3 + 16
	frame();                           // chosen
	EXPECT_EQ(0x10, anim(35, 12));
	EXPECT_EQ(1, seqs->spawnCount());
	frame(); // shown
	EXPECT_EQ(0x11, anim(35, 12));
	// States 1, 2 and 5 begin at steps 2, 6 and 12 in these tests, two past the header's bytes 0,
	// 4 and 10 for the end of what came before.
	EXPECT_EQ(2, anim(35, 16));
	EXPECT_EQ(1, anim(35, 0));
	anim(35, 16) = 4; // the appearing animation is done
	frame();
	EXPECT_EQ(0x12, anim(35, 12));
	EXPECT_EQ(6, anim(35, 16));
	EXPECT_EQ(16, anim(35, 18)); // 2 x 3 + 10
	EXPECT_EQ(1, seqs->activeEnemies());
}

// A state changes only when its timer has run out and its animation has reached the end step. With
// the timer at 0 but step 5 of 6, the enemy stays in state 2; at step 6 it goes on to state 3. The
// life is lost only after the attack's flash has ended, not when the enemy fires.
TEST_F(VeltrinkActionSequence, EnemyWaitsForItsEndStepAndThenAttacks) {
	holdEnemies();
	start();
	giveScripts(gfx(), 0);
	enterAction(1);
	anim(35, 12) = 0x12;
	anim(35, 16) = 5; // end step of state 2 (6) not reached
	anim(35, 18) = 0;
	frame();
	EXPECT_EQ(0x12, anim(35, 12));
	EXPECT_EQ(0, anim(35, 18)); // held at 0: tested again next frame
	anim(35, 16) = 6;
	frame();
	EXPECT_EQ(0x13, anim(35, 12)); // aiming
	anim(35, 16) = 8;
	anim(35, 18) = 0;
	frame();
	EXPECT_EQ(0x14, anim(35, 12)); // firing
	EXPECT_NE(0, seqs->attackState());
	EXPECT_EQ(1, countSound(pcm(kPcmAttack)));
	EXPECT_EQ(1, anim(24, 0));
	EXPECT_EQ(130, anim(24, 3)); // place 3's position
	EXPECT_EQ(65, anim(24, 4));
	anim(24, 16) = 6; // the flash has ended
	frame();
	frame();
	EXPECT_EQ(0, seqs->attackState());
	EXPECT_EQ(1, seqs->getResult().livesLost);
	EXPECT_EQ(5, anim(48, 18));
	EXPECT_EQ(56, seqs->weaponState());
	EXPECT_EQ(1, countSound(fm(19)));
	EXPECT_EQ(0x105, engine->subcode().makePtr(MEM_ACTIONSEQDATA_20 + 6).readUINT16());
	// While the weapon shakes nobody attacks and the player cannot shoot.
	frame(kShoot);
	frame(kShoot);
	EXPECT_EQ(0, seqs->getResult().shots);
	EXPECT_EQ(25, seqs->holdOff()); // (difficulty 10 >> 2) + 24, one frame run off
}

// Three hits are above the quota of 2, so an enemy that would next aim goes to state 5 instead of
// 3. Slot 34 is used because the enemy in slot 35 is still falling, and that fall is what keeps
// the action from ending before the check.
TEST_F(VeltrinkActionSequence, AboveTheQuotaShownEnemiesLeaveInsteadOfAiming) {
	holdEnemies();
	start();
	giveScripts(gfx(), 0);
	enterAction(1); // quota 2
	frame(kDraw);
	shootShownEnemies(3);
	ASSERT_EQ(3, seqs->getResult().enemiesHit);
	ASSERT_EQ(2, seqs->phase()); // the last one still falls
	anim(34, 12) = 0x12;
	anim(34, 16) = 6;
	anim(34, 18) = 0;
	frame();
	EXPECT_EQ(0x15, anim(34, 12));
	EXPECT_EQ(12, anim(34, 16)); // the leaving part of its animation
}

// Up to the quota a shown enemy goes on to aim; above it, it leaves (the test above).
TEST_F(VeltrinkActionSequence, AtTheQuotaAShownEnemyStillAims) {
	holdEnemies();
	start();
	giveScripts(gfx(), 0);
	enterAction(1); // quota 2
	frame(kDraw);
	shootShownEnemies(2);
	ASSERT_EQ(2, seqs->getResult().enemiesHit);
	anim(34, 12) = 0x12;
	anim(34, 16) = 6;
	anim(34, 18) = 0;
	frame();
	EXPECT_EQ(0x13, anim(34, 12));
}

// An enemy attacks while the weapon is holstered or drawn, not while it shakes.
TEST_F(VeltrinkActionSequence, AnEnemyAttacksAPlayerWithTheWeaponDrawn) {
	holdEnemies();
	start();
	giveScripts(gfx(), 0);
	enterAction(1);
	frame(kDraw);
	ASSERT_EQ(1, seqs->weaponState());
	anim(35, 12) = 0x13;
	anim(35, 16) = 8;
	anim(35, 18) = 0;
	frame();
	EXPECT_EQ(0x14, anim(35, 12));
	EXPECT_NE(0, seqs->attackState());
}

// A firing enemy above the quota turns back to aiming when the random table's byte is at most 5.
TEST_F(VeltrinkActionSequence, AboveTheQuotaAFiringEnemyTurnsBackOnALowRandomByte) {
	const struct {
		uint8 random;
		long record;
	} cases[] = { { 5, 0x13 }, { 6, 0x15 } };
	for (const auto &c : cases) {
		engine.reset();
		holdEnemies();
		randomByte = c.random;
		start();
		giveScripts(gfx(), 0);
		enterAction(1); // quota 2
		frame(kDraw);
		shootShownEnemies(3);
		// State 4 at its end step 10 with the timer run out, the point at which the random byte
		// decides between state 3 and state 5.
		anim(34, 12) = 0x14;
		anim(34, 16) = 10;
		anim(34, 18) = 0;
		frame();
		EXPECT_EQ(c.record, anim(34, 12)) << (int)c.random;
	}
}

// The next appearance waits 5 frames instead when the second draw is above 6.
TEST_F(VeltrinkActionSequence, ASecondDrawAbove6ShortensTheWaitForTheNextEnemy) {
	const struct {
		uint8 random;
		int16 delay;
	} cases[] = { { 6, kDefaultDifficulty + 2 * 6 + 16 }, { 7, 5 } };
	// The delay is the difficulty plus twice the drawn byte plus 16: 10 + 12 + 16 = 38 for a byte
	// of 6. A byte of 7 gives the short wait of 5 instead.
	for (const auto &c : cases) {
		engine.reset();
		randomByte = c.random;
		start();
		giveScripts(gfx(), 0);
		enterAction(1);
		for (int i = 0; i < 20 && seqs->spawnState() == 0; i++)
			frame();
		ASSERT_EQ(1, seqs->spawnState()) << (int)c.random;
		EXPECT_EQ(c.delay, seqs->spawnDelay()) << (int)c.random;
	}
}

// A fallen enemy stays where it fell, shown, in sequences 0, 7 and 11, and is hidden in the others.
TEST_F(VeltrinkActionSequence, AFallenEnemyIsHiddenOutsideThreeSequences) {
	const struct {
		uint16 sequence;
		bool hidden;
	} cases[] = { { 0, false }, { 7, false }, { 11, false }, { 1, true }, { 10, true }, { 12, true } };
	for (const auto &c : cases) {
		engine.reset();
		holdEnemies();
		start();
		giveScripts(gfx(), 0);
		enterAction(c.sequence);
		// State 7 at its end step 16, so the fall is over. The record is cleared in every
		// sequence; only the status bits differ, 3 where the enemy is paused and hidden and 0
		// where it stays in view.
		anim(35, 12) = 0x17;
		anim(35, 16) = 16;
		anim(35, 13) = 0;
		frame();
		EXPECT_EQ(0, anim(35, 12)) << c.sequence;
		EXPECT_EQ(c.hidden ? 3 : 0, anim(35, 13)) << c.sequence;
	}
}

// An innocent passes through the same states, here from 3 to 4, but reaching state 4 starts no
// attack.
TEST_F(VeltrinkActionSequence, InnocentsNeverAttack) {
	holdEnemies();
	start();
	giveScripts(gfx(), 0);
	enterAction(1);
	anim(35, 12) = 0x23;
	anim(35, 16) = 8;
	anim(35, 18) = 0;
	frame();
	EXPECT_EQ(0x24, anim(35, 12));
	EXPECT_EQ(0, seqs->attackState());
}

// An entry byte with its top bit set takes a place out of use: its record is 255 and its slot
// stays off. With all nine places out the spawner finds none and stays in state 1, so nothing is
// ever counted as spawned.
TEST_F(VeltrinkActionSequence, PlacesOutOfUseAreMarkedAndNeverChosen) {
	start();
	giveScripts(gfx(), 0x80);
	enterAction(1);
	for (int i = 0; i < 60; i++)
		frame();
	for (int slot = 32; slot <= 40; slot++) {
		EXPECT_EQ(255, anim(slot, 12));
		EXPECT_EQ(0, anim(slot, 0));
	}
	EXPECT_EQ(0, seqs->spawnCount());
	EXPECT_EQ(1, seqs->spawnState()); // drawing again every frame
}

TEST_F(VeltrinkActionSequence, TheSixthLifeEndsTheActionWithTheEnemiesPaused) {
	holdEnemies();
	start();
	giveScripts(gfx(), 0);
	enterAction(1);
	for (int life = 0; life < 6; life++) {
		// A weapon state above 1 means it is still shaking from the last hit. Both this and the
		// hold-off have to run down first, as no enemy attacks before that.
		while (seqs->weaponState() > 1)
			frame();
		while (seqs->holdOff() > 0)
			frame();
		anim(35, 12) = 0x13;
		anim(35, 16) = 8;
		anim(35, 18) = 0;
		frame();
		ASSERT_NE(0, seqs->attackState()) << life;
		anim(24, 16) = 6;
		frame();
		frame();
		if (life < 5) {
			EXPECT_EQ(2, seqs->phase()) << life;
		}
	}
	EXPECT_EQ(6, seqs->getResult().livesLost);
	EXPECT_EQ(0, anim(48, 18));
	EXPECT_EQ(3, seqs->phase());
	// Bit 0 of the status is the pause bit; the enemies stand still while the end is shown.
	for (int slot = 32; slot <= 40; slot++)
		EXPECT_EQ(1, anim(slot, 13) & 1) << slot;
	frame();
	// Losing all lives ends with palette 3, where an action that ends without that uses palette 4.
	EXPECT_EQ(1, countGfx(pal(MEM_PALDATA_03)));
}

TEST_F(VeltrinkActionSequence, ASequenceRunsToItsQuotaWithItsEnemiesThroughTheQueue) {
	start();
	giveScripts(gfx(), 0);
	GameState state;
	engine->actionSequence()->setup(1);
	CmdQueue *queue = engine->cmdQueue();
	queue->writeUInt16(kCmdShooterSequenceRun);
	queue->start();
	int frames = 0;
	for (; queue->enabled() && frames < 5000; frames++) {
		queue->run(state);
		EXPECT_EQ(queue->enabled() ? 1 : 0, state.actionSequenceActive);
		// The input set here is read by the next run, so each press answers what the last frame
		// left on screen.
		state.inputState.pressedMapped = 0;
		state.inputState.heldMapped = kLeft; // place 3, where the random table puts every enemy
		// The presentation plays every animation to its end at once.
		const long rec = anim(35, 12);
		if (rec != 255 && (rec & 15) >= 1 && (rec & 15) <= 7)
			anim(35, 16) = gfx().animScript[35][rec & 15];
		if (anim(21, 0))
			anim(21, 16) = 4;
		if (anim(24, 0))
			anim(24, 16) = gfx().animScript[24][0];
		// Draw is pressed only with the weapon holstered, since a second press would put it away
		// again. A shot needs an enemy in states 2 to 4, no shot under way and the weapon state at
		// exactly 1.
		if (seqs->phase() == 2 && seqs->weaponState() == 0)
			state.inputState.pressedMapped = kDraw;
		else if ((rec & 15) >= 2 && (rec & 15) <= 4 && seqs->shotState() == 0 && seqs->weaponState() == 1)
			state.inputState.pressedMapped = kShoot;
	}
	EXPECT_FALSE(queue->enabled());
	EXPECT_EQ(0, state.actionSequenceActive);
	EXPECT_EQ(2, seqs->getResult().enemiesHit);
	// The number of shots is left open, since a shot may also miss; two is the least that two hits
	// can take.
	EXPECT_GE(seqs->getResult().shots, 2);
	EXPECT_TRUE(seqs->canSaveHere());
	EXPECT_EQ(1, countGfx(pal(MEM_PALDATA_01)));
}

} // End of anonymous namespace
