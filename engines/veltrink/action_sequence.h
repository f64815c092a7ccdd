#ifndef VELTRINK_ACTION_SEQUENCE_H
#define VELTRINK_ACTION_SEQUENCE_H

// The shooting sequences: enemies appear at nine places of the scene, the player draws the
// weapon, aims with the controller or the light gun and shoots, and the enemies shoot back.
// Everything a sequence shows lives in the presentation's animation slots; the handler sets
// their parameters, enqueues palette events and draw commands of the resident data, and sends
// sound commands. Sixteen sequences run from per-sequence tables of the resident data.

#include "common/types.h"

#include "veltrink/resource.h"

namespace Veltrink {

class GraphicsEngine;
class SoundEngine;
class VeltrinkEngine;
struct InputState;

// A frame count at 50 frames a second converted to 60 (rounded up).
uint16 fromPAL(uint16 frames);

class ActionSequenceHandler {
public:
	// What the scripts read after a sequence.
	struct Result {
		uint8 livesLost;     // 6 = dead
		uint8 shots;         // wraps
		uint8 misses;        // stops at 255
		uint8 enemiesHit;
		uint8 innocentsHit;  // the one-shot sequence: 1 once it has been shot
		uint8 allInnocentsHit;
		uint8 weaponDrawn;
	};

	ActionSequenceHandler(VeltrinkEngine *engine, const ResourcePointer &residentData, bool pal);

	void setup(uint16 sequence);
	void setDifficulty(uint16 difficulty) { _difficulty = (int16)difficulty; }
	// One frame of the sequence; false once it has ended.
	bool run(bool lightGun, const InputState &input);
	// One frame of the score counters' count-down; false when done.
	bool resetScore();
	// A game loaded over a sequence under way is in none: the sequence ends as its last phase
	// ends it, the light gun left to the loaded game.
	void abandon();
	bool canSaveHere() const { return _running == 0; }
	const Result &getResult() const { return _result; }

	// For the memory map and the tests.
	int16 difficulty() const { return _difficulty; }
	int16 phase() const { return _phase; }
	int16 target() const { return _target; }
	int16 weaponState() const { return _weaponState; }
	int16 shotState() const { return _shotState; }
	int16 holdOff() const { return _holdOff; }
	int16 spawnDelay() const { return _spawnDelay; }
	int16 spawnState() const { return _spawnState; }
	int16 attackState() const { return _attackState; }
	int16 spawnCount() const { return _spawnCount; }
	int16 innocentCount() const { return _innocentCount; }
	int16 activeEnemies() const { return _activeEnemies; }
	int16 enemyPosition(int index) const { return _enemyPositions[index]; }

private:
	enum {
		kSlotShot = 21,
		kSlotCrosshair = 22,
		kSlotWeapon = 23,
		kSlotAttackFlash = 24,
		kSlotTemplates = 25,
		kSlotEnemies = 32,
		kSlotLifeBar = 48,
		kSlotCountdown = 56,
		kSlotScore = 57,
		kSlotCounterShown = 58,
		kSlotCounterHit = 59
	};
	enum {
		kParamShotTarget = 8,
		kParamRecord = 12,
		kParamCounter = 18
	};
	static const int kPlaces = 9;
	static const int kNoTarget = 255;

	GraphicsEngine *gfx() const;
	SoundEngine *sound() const;
	// Byte `sequence` of a byte table; a value of a table of 16-bit values.
	uint8 seqByte(uint32 table) const;
	uint8 tableByte(uint32 table, int index) const;
	int16 tableWord(uint32 table, int index) const;
	// A byte of the random table at a fresh random number.
	uint8 randomTableByte() const;
	long param(uint8 slot, int parameter) const;
	void setParam(uint8 slot, int parameter, long value);
	void pcm(int command);
	void fm(int command);
	void palette(uint32 address);
	void draw(uint32 address);
	bool dead() const { return _result.livesLost > 5; }
	bool combat() const;
	// The quota of enemies to hit and the most at a time, for the aiming device in use.
	uint8 quota() const;
	uint8 mostAtATime() const;

	void runOpening();
	void runCountdown();
	void runAction(const InputState &input);
	void runEnd();
	void runClosing(const InputState &input);
	void runLast();

	void resetVars();
	void initStage();
	void handleWeaponDrawAndTargetSelection(const InputState &input);
	void handleShot(const InputState &input);
	void evaluateShot();
	// One life lost: the life bar shows one less.
	void takeLife();

	// The enemies.
	void updateEnemies();
	void updateStage();
	void enemyAttack();
	void checkFinished();
	// Sets an enemy's timer after a state change.
	void restartTimer(uint8 slot);
	// Moves state s of the enemy on when its animation has reached that state's end step.
	bool advanceState(uint8 slot, int state);

	VeltrinkEngine *_engine;
	ResourcePointer _residentData;
	bool _pal;

	uint16 _sequence;
	int16 _phase;
	int16 _step;
	int16 _weaponState;
	int16 _difficulty;
	int16 _shotState;
	int16 _spawnState;
	int16 _attackState;
	int16 _target;
	int16 _spawnCount;
	int16 _alternateKind;
	int16 _innocentCount;
	int16 _stopShooting;
	int16 _spawnDelay;
	int16 _spawnSlot;
	int16 _holdOff;
	int16 _decisionShot;
	int16 _frameCounter;
	int16 _decisionFrames;
	int16 _activeEnemies;
	int16 _attacker;
	// x of the nine places, then their y.
	int16 _enemyPositions[2 * kPlaces];
	uint8 _running;
	uint8 _lightGun;
	Result _result;
};

} // End of namespace Veltrink

#endif
