// The enemy side of a shooting sequence: the nine places' enemies and their animation states,
// the spawner that shows the next enemy, the enemy's shot that costs the player a life, and
// the test whether the action is over. An enemy's record (kind and state) and its timer are
// parameters of its animation slot.

#include "veltrink/action_sequence.h"

#include "veltrink/memmap.h"
#include "veltrink/presentation.h"
#include "veltrink/util.h"
#include "veltrink/veltrink.h"

namespace Veltrink {

namespace {

// Enemy states: the low nibble of the record; the high nibble is the kind.
enum EnemyState {
	// A record is kind * 16 + state, so 0x13 is kind 1 aiming. advanceState adds one to reach the
	// next state, so the order of these values matters.
	kFree = 0,
	kAppearing = 1,
	kShown = 2,
	kAiming = 3,
	kFiring = 4,
	kLeaving = 5,
	kHit = 6,
	kFalling = 7,
	kFallen = 8
};

const long kUnused = 255;
const long kInnocent = 0x20;
const int kKindInnocent = 2;
// Header byte 0 of an enemy's animation script: kept paused while free; out of use from 0x80.
const uint8 kEntryWaiting = 2;
const uint8 kEntryUnused = 0x80;

const int kParamTimer = 18;
const long kPausedHidden = 3;
const long kPaused = 1;

const int kFmAppear = 34;
const int kFmPlayerHit = 19;
const int kPcmPlayerHitSequence4 = 52;

} // End of anonymous namespace

// The difficulty is added as frames, so a higher value makes slower enemies. A table byte of 5 and
// a difficulty of 8 give a timer of 18, which drops below 0 on the 19th update.
void ActionSequenceHandler::restartTimer(uint8 slot) {
	setParam(slot, kParamTimer, 2 * randomTableByte() + _difficulty);
}

// Header byte s of the animation script is the step on which state s ends, and the next state
// starts two steps later. With an end byte of 9, record 0x12 at step 9 becomes 0x13 at step 11.
// Until the step matches exactly nothing is changed, so the caller can ask again next frame.
bool ActionSequenceHandler::advanceState(uint8 slot, int state) {
	const long end = gfx()->getAnimScriptByte(slot, state);
	if (param(slot, kAnimScriptStep) != end)
		return false;
	setParam(slot, kAnimScriptStep, end + 2);
	setParam(slot, kParamRecord, (param(slot, kParamRecord) & 0xF0) | (state + 1));
	restartTimer(slot);
	return true;
}

void ActionSequenceHandler::updateEnemies() {
	_activeEnemies = 0;
	for (uint8 p = 0; p < kPlaces; p++) {
		const uint8 slot = kSlotEnemies + p;
		long rec = param(slot, kParamRecord);
		// The unused mark is tested first because its low nibble, 15, would otherwise count as an
		// active enemy.
		const int s = rec == kUnused ? kFree : (int)(rec & 15);
		if (s != kFree)
			_activeEnemies++;

		switch (s) {
		case kFree: {
			const uint8 entry = gfx()->getAnimScriptByte(slot, 0);
			if (entry == kEntryWaiting) {
				setParam(slot, kAnimStateBits, kPausedHidden);
			} else if (entry >= kEntryUnused || rec == kUnused) {
				setParam(slot, kParamRecord, kUnused);
				setParam(slot, kAnimStateBits, kPausedHidden);
				setParam(slot, kAnimActive, 0);
			} else {
				setParam(slot, kAnimActive, 1);
			}
			break;
		}
		case kAppearing:
			setParam(slot, kAnimStateBits, 0);
			advanceState(slot, s);
			break;
		case kShown:
		case kAiming:
		case kFiring: {
			// The timer sets the shortest stay in a state; once it has run out, the animation must
			// also have reached the end step.
			const long timer = param(slot, kParamTimer) - 1;
			setParam(slot, kParamTimer, timer);
			if (timer >= 0)
				break;
			if (!advanceState(slot, s)) {
				// Tested again next frame.
				setParam(slot, kParamTimer, 0);
				break;
			}
			// The record has already moved on. Without combat the enemy just passes through its
			// states and never starts an attack.
			if (!combat())
				break;
			const long kind = param(slot, kParamRecord) & 0xF0;
			bool turnBack = false;
			if (s == kShown) {
				turnBack = _result.enemiesHit > quota();
			} else if (s == kAiming) {
				// An attack needs the previous one finished, the pause after it over and the
				// weapon no longer shaking. Otherwise the enemy goes through its firing state
				// without a shot.
				if ((kind >> 4) != kKindInnocent && _attackState == 0 && _holdOff == 0 && _weaponState <= 1) {
					_attacker = p;
					_attackState = 1;
				}
			} else if ((int8)seqByte(MEM_ACTIONSEQDATA_12) < 0) {
				// A table byte of 0x80 or more is negative here and sends the firing enemy back to
				// aiming every time.
				turnBack = true;
			} else {
				turnBack = _result.enemiesHit > quota() && randomTableByte() <= 5;
			}
			if (turnBack) {
				// Shown enemies leave without aiming; firing ones aim again.
				setParam(slot, kParamRecord, kind | (7 - s));
				// State n starts two steps after header byte n - 1. From kShown (2) the new state
				// is 5 and byte 4 is read; from kFiring (4) it is 3 and byte 2 is read.
				setParam(slot, kAnimScriptStep, gfx()->getAnimScriptByte(slot, 6 - s) + 2);
				restartTimer(slot);
			}
			break;
		}
		case kLeaving:
			if (!advanceState(slot, s))
				break;
			// advanceState has gone two steps past the end; going back keeps the animation on its
			// last step.
			setParam(slot, kAnimScriptStep, param(slot, kAnimScriptStep) - 2);
			// Must come before the record is cleared, as it needs the kind. Above 47 means kind 3
			// or higher: 0x36 is 54 and costs a life, 0x26 is 38 and does not.
			if (!combat() && param(slot, kParamRecord) > 47)
				_result.livesLost++;
			setParam(slot, kParamRecord, 0);
			break;
		case kHit:
			setParam(slot, kParamRecord, (rec & 0xF0) | kFalling);
			setParam(slot, kAnimScriptStep, gfx()->getAnimScriptByte(slot, 6));
			restartTimer(slot);
			break;
		case kFalling:
			advanceState(slot, s);
			if ((param(slot, kParamRecord) & 15) == kFallen) {
				setParam(slot, kAnimScriptStep, param(slot, kAnimScriptStep) - 2);
				setParam(slot, kParamRecord, 0);
				// The fallen enemy stays where it fell in three scenes, frozen and hidden in the others.
				if (_sequence != 0 && _sequence != 7 && _sequence != 11)
					setParam(slot, kAnimStateBits, kPausedHidden);
			}
			break;
		default:
			break;
		}
	}
}

void ActionSequenceHandler::updateStage() {
	switch (_spawnState) {
	case 0: {
		// While one of the limits below holds, the spawner stays in state 0 and tests again each
		// frame. A quota or a number of appearances of 0 sets no limit.
		if (--_spawnDelay >= 0)
			return;
		if (quota() != 0 && _result.enemiesHit >= quota())
			return;
		const uint8 appearances = seqByte(MEM_ACTIONSEQDATA_09);
		if (appearances != 0 && _spawnCount == appearances)
			return;
		if (_activeEnemies == mostAtATime())
			return;
		_spawnDelay = (int16)(_difficulty + 2 * randomTableByte() + 16);
		// A second draw above 6 cuts the delay to 5. Otherwise difficulty 8 and a table byte of 3
		// give 8 + 6 + 16 = 30.
		if (randomTableByte() > 6)
			_spawnDelay = 5;
		_spawnState = 1;
		return;
	}
	case 1: {
		const uint8 r = randomTableByte();
		// The table gives places 0 to 8; anything else draws again.
		if (r >= kPlaces)
			return;
		const uint8 slot = kSlotEnemies + r;
		const long rec = param(slot, kParamRecord);
		// State 1 is kept, so another place is drawn next frame.
		if (rec == kUnused || (rec & 15) != kFree)
			return;
		_spawnSlot = slot;
		_spawnState = 2;
		_spawnCount++;
		long k = 1;
		switch (_sequence) {
		case 0:
			k = tableByte(MEM_ACTIONSEQDATA_18, randomTableByte() & 3);
			gfx()->animCopySpec((uint8)(kSlotTemplates + k), slot);
			setParam(slot, kAnimScriptStep, 2);
			break;
		case 2:
			// Bit 1 alternates between appearances and bit 0 marks places 0 to 2. From
			// _alternateKind 0, place 1 gives k = 1, template slot 27 and kind 3; then place 5
			// gives k = 2, slot 28 and kind 5. The kinds are always odd, which evaluateShot counts
			// as enemies.
			k = _alternateKind | (r <= 2 ? 1 : 0);
			gfx()->animCopySpec((uint8)(kSlotTemplates + 1 + k), slot);
			_alternateKind = (int16)(~k & 2);
			k = 2 * k + 1;
			break;
		case 4:
			gfx()->animCopySpec(kSlotTemplates + 1, slot);
			k = 1;
			break;
		case 10:
			k = tableByte(MEM_ACTIONSEQDATA_19, r);
			break;
		case 11:
			k = tableByte(MEM_ACTIONSEQDATA_18, randomTableByte());
			gfx()->animCopySpec((uint8)(kSlotTemplates + 2 + k), slot);
			setParam(slot, kAnimScriptStep, 2);
			break;
		default:
			break;
		}
		const long record = (k * 16) & 0xFF;
		setParam(slot, kParamRecord, record);
		if (record == kInnocent) {
			_innocentCount++;
			// An innocent does not use up one of the sequence's appearances.
			_spawnCount--;
		}
		return;
	}
	case 2: {
		const uint8 slot = (uint8)_spawnSlot;
		const uint8 entry = gfx()->getAnimScriptByte(slot, 0);
		setParam(slot, kAnimScriptStep, entry == kEntryWaiting ? 2 : entry + 2);
		setParam(slot, kAnimActive, 1);
		const long rec = param(slot, kParamRecord);
		const bool scored = _sequence == 0 || _sequence == 11;
		if (scored && rec != kInnocent) {
			setParam(kSlotCounterShown, kAnimActive, 1);
			setParam(kSlotCounterShown, kAnimStateBits, kPaused);
			setParam(kSlotCounterShown, kAnimScriptStep, param(kSlotCounterShown, kAnimScriptStep) + 1);
		}
		setParam(slot, kParamRecord, (rec & 0xF0) | kAppearing);
		_spawnState = 0;
		if (scored)
			fm(kFmAppear);
		return;
	}
	default:
		return;
	}
}

void ActionSequenceHandler::takeLife() {
	// The caller must have checked dead(). The new count is also the index into the word table: 5
	// after the first loss, 0 after the sixth. The word is written into the draw commands
	// themselves, so this has to happen before they are enqueued.
	const long lives = param(kSlotLifeBar, kParamCounter) - 1;
	setParam(kSlotLifeBar, kParamCounter, lives);
	ResourcePointer lifeBar = _residentData.makePtr(MEM_ACTIONSEQDATA_20);
	// Lives below 0 cannot be reached: no life is taken once the player is dead.
	(lifeBar + 6).writeUINT16(_residentData.makePtr(MEM_ACTIONSEQDATA_21 + 2 * lives).readUINT16());
	gfx()->enqueueDrawCommands(lifeBar);
	_result.livesLost++;
}

// One attack at a time: state 1 places the flash, 2 waits for its animation, 3 takes the life. The
// attacker's record is not looked at, so hitting that enemy once the attack has begun does not
// cancel it.
void ActionSequenceHandler::enemyAttack() {
	if (!combat())
		return;
	switch (_attackState) {
	case 0:
		setParam(kSlotAttackFlash, kAnimActive, 0);
		setParam(kSlotAttackFlash, kAnimScriptStep, 0);
		if (_holdOff > 0)
			_holdOff--;
		return;
	case 1: {
		setParam(kSlotAttackFlash, kAnimX, _enemyPositions[_attacker]);
		setParam(kSlotAttackFlash, kAnimY, _enemyPositions[_attacker + kPlaces]);
		setParam(kSlotAttackFlash, kAnimActive, 1);
		setParam(kSlotAttackFlash, kAnimScriptStep, 2);
		_attackState = 2;
		const uint8 sound = seqByte(MEM_ACTIONSEQDATA_03);
		if (sound != 0)
			pcm(sound);
		return;
	}
	case 2:
		if (param(kSlotAttackFlash, kAnimScriptStep) == gfx()->getAnimScriptByte(kSlotAttackFlash, 0))
			_attackState = 3;
		return;
	case 3:
		// 56 is even, so bit 0, the drawn weapon, is kept. The weapon handling takes off 2 a
		// frame, which makes 28 frames without a new shot.
		_weaponState += 56;
		_attackState = 0;
		setParam(kSlotAttackFlash, kAnimActive, 0);
		if (_sequence == 4)
			pcm(kPcmPlayerHitSequence4);
		else
			fm(kFmPlayerHit);
		if (!dead())
			takeLife();
		return;
	default:
		return;
	}
}

void ActionSequenceHandler::checkFinished() {
	if (combat() && dead()) {
		for (uint8 p = 0; p < kPlaces; p++) {
			const uint8 slot = kSlotEnemies + p;
			// The bit is added rather than assigned so that hidden enemies stay hidden.
			setParam(slot, kAnimStateBits, param(slot, kAnimStateBits) | kPaused);
		}
		gfx()->reset(kResetPalette);
		_phase = 3;
		_result.livesLost = 6;
		return;
	}
	const uint8 q = quota();
	if (q != 0 && _result.enemiesHit < q)
		return;
	const uint8 appearances = seqByte(MEM_ACTIONSEQDATA_09);
	if (appearances != 0 && (_spawnState != 0 || _spawnCount < appearances))
		return;
	if (mostAtATime() != 1 && _attackState != 0)
		return;
	if (_shotState != 0)
		return;
	// Even with the quota met, the action goes on until each usable place is free, so a falling
	// enemy finishes its fall.
	for (uint8 p = 0; p < kPlaces; p++) {
		const uint8 slot = kSlotEnemies + p;
		const long rec = param(slot, kParamRecord);
		if (rec == kUnused)
			continue;
		if ((rec & 15) != kFree)
			return;
		if (combat() && _sequence != 7)
			setParam(slot, kAnimActive, 0);
	}
	if (_sequence == 0 || _sequence == 11) {
		for (uint8 slot = kSlotCountdown; slot <= kSlotScore; slot++) {
			setParam(slot, kAnimActive, 1);
			setParam(slot, kAnimScriptStep, 2);
		}
	}
	_phase = 3;
}

} // End of namespace Veltrink
