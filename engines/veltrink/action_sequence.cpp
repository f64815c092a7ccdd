// The flow of a shooting sequence: the opening, the countdown, the action with the weapon,
// the aim and the shot, the end and the closing; and the count-down of the score counters.
// The enemies are in action_enemies.cpp.

#include "veltrink/action_sequence.h"

#include "veltrink/memmap.h"
#include "veltrink/presentation.h"
#include "veltrink/records.h"
#include "veltrink/util.h"
#include "veltrink/veltrink.h"

namespace Veltrink {

namespace {

// Controller and light-gun bits of the mapped button words.
const uint16 kUp = 0x0001;
const uint16 kDown = 0x0002;
const uint16 kLeft = 0x0004;
const uint16 kRight = 0x0008;
const uint16 kShoot = 0x0020;
const uint16 kDrawBlaster = 0x0040;
const uint16 kGunTrigger = 0x0100;
const uint16 kGunStart = 0x0200;

// State bits of an animation slot.
const long kRunning = 0;
const long kPaused = 1;
const long kPausedHidden = 3;

// Where the crosshair rests when no aim is given.
const int16 kCentreX = 112;
const int16 kCentreY = 56;
// Cells are numbered in rows of three from the upper left, so 4 is the middle one. The same
// numbers serve as places of enemies.
const int16 kCentre = 4;

// The one-shot sequence: one shot or this many frames.
const uint16 kDecisionSequence = 14;
const int16 kDecisionFrames = 256;

// Must agree with dead(), which holds from six lives lost, and with the life bar's word table,
// which takeLife indexes from 5 down to 0.
const int16 kLives = 6;

// Sound commands of the handler's own.
const int kFmBeep = 17;
const int kFmGo = 18;
const int kFmStop = 255;
const int kFmPlayerHit = 19;
const int kPcmDecisionShot = 71;
const int kPcmInnocentHit = 14;
const int kPcmPenalty = 50;

} // End of anonymous namespace

// 25 frames become exactly 30; 8 become 9.6 and are rounded up to 10. The product fits 32 signed
// bits up to 546 frames, well above the byte values passed in here.
uint16 fromPAL(uint16 frames) {
	// 16.16 fixed point as the console computed it; exact for every byte value.
	const int32 f = (int32)((uint32)frames * 60u * 65536u) / 50;
	return (uint16)((f >> 16) + ((f & 0xFFFF) != 0 ? 1 : 0));
}

ActionSequenceHandler::ActionSequenceHandler(VeltrinkEngine *engine, const ResourcePointer &residentData, bool pal)
	: _engine(engine), _residentData(residentData.makePtr(0)), _pal(pal), _sequence(0), _phase(0), _step(0), _weaponState(0),
	  _difficulty(0), _shotState(0), _spawnState(0), _attackState(0), _target(0), _spawnCount(0), _alternateKind(0),
	  _innocentCount(0), _stopShooting(0), _spawnDelay(0), _spawnSlot(0), _holdOff(0), _decisionShot(0),
	  _frameCounter(0), _decisionFrames(0), _activeEnemies(0), _attacker(0), _running(0), _lightGun(0) {
	for (int i = 0; i < 2 * kPlaces; i++)
		_enemyPositions[i] = 0;
	_result = Result();
}

GraphicsEngine *ActionSequenceHandler::gfx() const {
	return _engine->gfx();
}

SoundEngine *ActionSequenceHandler::sound() const {
	return _engine->sound();
}

uint8 ActionSequenceHandler::tableByte(uint32 table, int index) const {
	return _residentData.makePtr(table + index)[0];
}

uint8 ActionSequenceHandler::seqByte(uint32 table) const {
	return tableByte(table, _sequence);
}

// The index counts 16-bit values, not bytes.
int16 ActionSequenceHandler::tableWord(uint32 table, int index) const {
	return _residentData.makePtr(table + 2 * index).readSINT16();
}

// The table has 32 entries, so how often a value stands in it decides how likely it is.
uint8 ActionSequenceHandler::randomTableByte() const {
	return tableByte(MEM_ACTIONSEQDATA_17, Util::rngMakeNumber() & 31);
}

// Any nonzero byte means combat; updateEnemies also reads the sign of the same byte.
bool ActionSequenceHandler::combat() const {
	return seqByte(MEM_ACTIONSEQDATA_12) != 0;
}

// run() stores the aiming device each frame, so a change of device during a sequence changes the
// quota and the most at a time at once.
uint8 ActionSequenceHandler::quota() const {
	return seqByte(_lightGun ? MEM_ACTIONSEQDATA_08 : MEM_ACTIONSEQDATA_07);
}

uint8 ActionSequenceHandler::mostAtATime() const {
	return seqByte(_lightGun ? MEM_ACTIONSEQDATA_11 : MEM_ACTIONSEQDATA_10);
}

long ActionSequenceHandler::param(uint8 slot, int parameter) const {
	return gfx()->getAnimParameter(slot, parameter);
}

void ActionSequenceHandler::setParam(uint8 slot, int parameter, long value) {
	gfx()->setAnimParameter(slot, parameter, value);
}

void ActionSequenceHandler::pcm(int command) {
	sound()->pcmSendCommand(command, -1);
}

void ActionSequenceHandler::fm(int command) {
	sound()->fmSendCommand(command, 0, 2);
}

void ActionSequenceHandler::palette(uint32 address) {
	gfx()->enqueuePaletteEvent(_residentData.makePtr(address));
}

void ActionSequenceHandler::draw(uint32 address) {
	gfx()->enqueueDrawCommands(_residentData.makePtr(address));
}

// Difficulty and result are left alone: a difficulty set beforehand is kept by the opening, and
// the last result stays readable until the opening calls resetVars.
void ActionSequenceHandler::setup(uint16 sequence) {
	_sequence = sequence;
	_frameCounter = 0;
	_decisionFrames = 0;
	_phase = 0;
	_step = 0;
	_running = 1;
}

// To be called once a frame, since the waits are counted in calls. The phases follow each other
// from 0 to 5, except that the opening takes the next phase from a table and can so pass over the
// countdown.
bool ActionSequenceHandler::run(bool lightGun, const InputState &input) {
	_lightGun = lightGun ? 1 : 0;
	switch (_phase) {
	case 0:
		runOpening();
		break;
	case 1:
		runCountdown();
		break;
	case 2:
		runAction(input);
		break;
	case 3:
		runEnd();
		break;
	case 4:
		runClosing(input);
		break;
	case 5:
		runLast();
		break;
	default:
		break;
	}
	return _running != 0;
}

void ActionSequenceHandler::runOpening() {
	switch (_step) {
	case 0:
		_step = 1;
		_frameCounter = 0;
		palette(MEM_PALDATA_02);
		break;
	case 1:
		if (++_frameCounter < 2)
			break;
		_frameCounter = 0;
		palette(MEM_PALDATA_00);
		// These two sequences skip the drawing here, and the closing skips its drawing for them
		// too.
		if (_sequence == 0 || _sequence == 11) {
			_step = 3;
			break;
		}
		draw(MEM_GFXDATA_05);
		if (_sequence != 5) {
			draw(MEM_GFXDATA_04);
			draw(MEM_GFXDATA_06);
		}
		_step = 2;
		break;
	case 2:
		_step = 3;
		break;
	case 3: {
		setParam(kSlotLifeBar, kAnimActive, 0);
		setParam(kSlotLifeBar, kAnimStateBits, kPausedHidden);
		setParam(kSlotLifeBar, kParamCounter, kLives);
		resetVars();
		setParam(kSlotShot, kAnimActive, 0);
		setParam(kSlotShot, kAnimStateBits, kRunning);
		setParam(kSlotShot, kParamShotTarget, kNoTarget);
		static const uint8 kCleared[] = { kSlotAttackFlash, kSlotCrosshair, kSlotWeapon };
		for (uint8 slot : kCleared) {
			setParam(slot, kAnimActive, 0);
			setParam(slot, kAnimStateBits, kRunning);
		}
		_decisionFrames = 0;
		_stopShooting = 0;
		initStage();
		const uint8 delay = seqByte(MEM_ACTIONSEQDATA_05);
		_spawnDelay = (int16)(_pal ? fromPAL(delay) : delay);
		// The table chooses whether the countdown comes first or the action starts directly.
		_phase = seqByte(MEM_ACTIONSEQDATA_04);
		_step = 0;
		// 0 means that no difficulty was set, so the sequence's own value is used. abandon() puts
		// it back to 0 at the end.
		if (_difficulty == 0) {
			const uint8 d = seqByte(MEM_ACTIONSEQDATA_06);
			_difficulty = (int16)(_pal ? fromPAL(d) : d);
		}
		break;
	}
	default:
		break;
	}
}

// Borrows _shotState and _holdOff, which belong to the shot and the enemies' attack during the
// action. Both are 0 again when phase 2 starts, as handleShot and updateEnemies need them.
void ActionSequenceHandler::runCountdown() {
	switch (_shotState) {
	case 0:
		for (uint8 slot = kSlotCountdown; slot <= kSlotScore; slot++) {
			setParam(slot, kAnimStateBits, kPaused);
			setParam(slot, kAnimScriptStep, 1);
		}
		_holdOff = 128;
		_shotState = 1;
		break;
	case 1:
		if (_holdOff == 0) {
			_shotState = 2;
			break;
		}
		// Beeps at 128 and at 64; 0 has already been caught above.
		if ((_holdOff & 63) == 0)
			fm(kFmBeep);
		_holdOff--;
		break;
	case 2:
		setParam(kSlotCountdown, kAnimActive, 0);
		setParam(kSlotScore, kAnimActive, 0);
		fm(kFmGo);
		_shotState = 0;
		_phase = 2;
		break;
	default:
		break;
	}
}

// The order matters. The shot comes first so that a hit starts the enemy's fall in the same frame;
// updateEnemies counts the active enemies before updateStage compares them with the limit, and may
// start an attack that enemyAttack picks up at once. The test for the end sees the results of all
// of them.
void ActionSequenceHandler::runAction(const InputState &input) {
	handleWeaponDrawAndTargetSelection(input);
	handleShot(input);
	if (_sequence == kDecisionSequence) {
		// Once the shot is fired the crosshair is held at the centre.
		if (_decisionShot) {
			setParam(kSlotCrosshair, kAnimX, kCentreX);
			setParam(kSlotCrosshair, kAnimY, kCentreY);
		}
		if (++_decisionFrames >= kDecisionFrames) {
			_phase = 3;
			_step = 0;
		}
		return;
	}
	updateEnemies();
	updateStage();
	enemyAttack();
	checkFinished();
}

void ActionSequenceHandler::runEnd() {
	// Needs at least one innocent to have appeared; otherwise 0 of 0 would count as all of them.
	if (_innocentCount != 0 && _innocentCount == _result.innocentsHit)
		_result.allInnocentsHit = 1;
	if (_sequence != 0 && _sequence != 11)
		palette(dead() ? MEM_PALDATA_03 : MEM_PALDATA_04);
	setParam(kSlotCrosshair, kAnimActive, 0);
	setParam(kSlotWeapon, kAnimActive, 0);
	_engine->enableLightGun(false);
	_frameCounter = 0;
	// The stop ends the music and the effects alike.
	sound()->fmSendCommand(kFmStop, 0, 0);
	// _step is still 0 here, as the opening or the one-shot sequence left it, so the closing
	// begins with its first step.
	_phase = 4;
}

void ActionSequenceHandler::runClosing(const InputState &input) {
	switch (_step) {
	case 0:
		if (sound()->pcmGetStatus()->deviceStatus & 8)
			break;
		// With one enemy at a time the closing goes on at once; otherwise it lingers for 63
		// frames. In this phase the two calls accept no new draw or shot, but they let a shake die
		// away and a shot already fired go on.
		if (mostAtATime() == 1 || ++_frameCounter > 63) {
			_step = 1;
		} else if (!dead()) {
			handleWeaponDrawAndTargetSelection(input);
			handleShot(input);
		}
		break;
	case 1:
		_step = 2;
		setParam(kSlotShot, kAnimActive, 0);
		gfx()->reset(kResetPalette);
		break;
	case 2:
		_step = 3;
		_frameCounter = 0;
		palette(MEM_PALDATA_02);
		break;
	case 3:
		if (_sequence != 0 && _sequence != 11) {
			if (++_frameCounter < 2)
				break;
			_frameCounter = 0;
			draw(MEM_GFXDATA_07);
		}
		_step = 4;
		break;
	case 4:
		if (++_frameCounter < 2)
			break;
		_frameCounter = 0;
		_phase = 5;
		_step = 0;
		palette(MEM_PALDATA_01);
		break;
	default:
		break;
	}
}

// The counter was cleared by the closing, so the sequence ends on the second frame after its last
// palette event.
void ActionSequenceHandler::runLast() {
	if (++_frameCounter < 2)
		return;
	abandon();
	_engine->enableLightGun(false);
}

// Clearing _running makes run() return false and canSaveHere() true. The result is kept for the
// scripts to read.
void ActionSequenceHandler::abandon() {
	_phase = 0;
	_step = 0;
	_difficulty = 0;
	_weaponState = 0;
	_running = 0;
}

// Clears what belongs to one run of the action. The difficulty is not touched, as it may have been
// set before the sequence.
void ActionSequenceHandler::resetVars() {
	_weaponState = 0;
	_shotState = 0;
	_target = 0;
	_attackState = 0;
	_spawnState = 0;
	_innocentCount = 0;
	_spawnCount = 0;
	_attacker = 0;
	_alternateKind = 0;
	_spawnSlot = 0;
	_result = Result();
}

void ActionSequenceHandler::initStage() {
	const uint8 enabled = seqByte(MEM_ACTIONSEQDATA_12);
	for (uint8 p = 0; p < kPlaces; p++) {
		const uint8 slot = kSlotEnemies + p;
		setParam(slot, kAnimScriptStep, 2);
		setParam(slot, kAnimFrameDelay, 0);
		setParam(slot, kParamRecord, 0);
		// Without combat the byte is 0 and the places start inactive.
		setParam(slot, kAnimActive, enabled);
	}
	for (int i = 0; i < 2 * kPlaces; i++)
		_enemyPositions[i] = tableWord(MEM_ACTIONSEQDATA_15, i);

	// Where the attack flash of some places shows in some scenes.
	struct Replacement {
		uint16 sequence;
		int8 entry; // x of place p is entry p, its y entry p + 9
		int16 value;
	};
	// Entry 1 is the x of place 1 and entry 10 its y, so the two lines for sequence 5 move that
	// place to (93, 54). The player's shot reads its position from the tables and is not moved by
	// this.
	static const Replacement kReplacements[] = {
		{ 2, 4, 72 }, { 2, 1, 72 }, { 2, 10, 8 }, { 2, 13, 35 },
		{ 5, 1, 93 }, { 5, 10, 54 },
		{ 6, 6, 38 }, { 6, 15, 72 },
		{ 7, 5, 150 }, { 7, 14, 48 },
		{ 9, 1, 96 }, { 9, 10, 0 },
		{ 10, 9, 0 }, { 10, 11, 0 }, { 10, 15, 88 }, { 10, 17, 88 },
		{ 13, 9, 24 }, { 13, 11, 24 }, { 13, 12, 40 }, { 13, 4, 110 }, { 13, 13, 39 }, { 13, 14, 40 }
	};
	for (const Replacement &r : kReplacements) {
		if (r.sequence == _sequence)
			_enemyPositions[r.entry] = r.value;
	}
}

void ActionSequenceHandler::handleWeaponDrawAndTargetSelection(const InputState &input) {
	// A hit by an enemy shakes the weapon and the crosshair; nothing else happens meanwhile.
	if (_weaponState > 1) {
		// Bit 1 is set on every other frame of the countdown: from 57 the shake comes at 55, 51
		// and so on down to 3, 14 times in 28 frames.
		if (_weaponState & 2) {
			// Gives -8 to 7. The weapon's position is replaced by it, while the crosshair's is
			// shifted from where it stands.
			int16 r = (int16)(Util::rngMakeNumber() & 15) - 8;
			setParam(kSlotWeapon, kAnimX, r);
			setParam(kSlotCrosshair, kAnimY, param(kSlotCrosshair, kAnimY) + r);
			r = (int16)(Util::rngMakeNumber() & 15) - 8;
			setParam(kSlotWeapon, kAnimY, r);
			setParam(kSlotCrosshair, kAnimX, param(kSlotCrosshair, kAnimX) + r);
			// The last shake sets the pause that counts before the next attack: difficulty 8 gives
			// 2 + 24 = 26 frames.
			_holdOff = (int16)((_difficulty >> 2) + 24);
		}
		_weaponState -= 2;
		return;
	}
	// Takes back the offset of the last shake.
	setParam(kSlotWeapon, kAnimX, 0);
	setParam(kSlotWeapon, kAnimY, 0);
	if (_stopShooting || _phase > 3)
		return;

	if ((!_lightGun && (input.pressedMapped & kDrawBlaster)) || (_lightGun && (input.pressedMapped & kGunStart))) {
		_engine->enableLightGun(false);
		// _weaponState is 0 or 1 here, so this switches between put away and drawn.
		// _result.weaponDrawn stays 1 even if the weapon is put away again.
		_weaponState ^= 1;
		long shown = 0;
		const bool drawn = (_weaponState & 1) != 0;
		if (drawn) {
			pcm(seqByte(MEM_ACTIONSEQDATA_01));
			shown = 1;
			_result.weaponDrawn = 1;
			if (_lightGun) {
				_engine->enableLightGun(true);
				setParam(kSlotCrosshair, kAnimActive, 0);
			}
		}
		// A drawn light gun needs no crosshair; in the other cases it is shown or hidden with the
		// weapon and aim starts from the centre.
		if (!drawn || !_lightGun) {
			setParam(kSlotCrosshair, kAnimActive, shown);
			setParam(kSlotCrosshair, kAnimX, kCentreX);
			setParam(kSlotCrosshair, kAnimY, kCentreY);
			_target = kCentre;
		}
		setParam(kSlotWeapon, kAnimActive, shown);
	}

	if (!(_weaponState & 1) || _lightGun || _decisionShot)
		return;
	const uint16 held = input.heldMapped;
	const uint16 horizontal = held & (kLeft | kRight);
	const uint16 vertical = held & (kUp | kDown);
	// Opposite directions held together cancel out, here as in _target below, so crosshair and
	// cell agree. Up and left give column 0, row 0 and cell 4 - 1 - 3 = 0; down and right give
	// cell 8.
	const int column = horizontal == kLeft ? 0 : horizontal == kRight ? 2 : 1;
	const int row = vertical == kUp ? 0 : vertical == kDown ? 2 : 1;
	_target = kCentre;
	if (held & kRight)
		_target += 1;
	if (held & kLeft)
		_target -= 1;
	if (held & kDown)
		_target += 3;
	if (held & kUp)
		_target -= 3;
	setParam(kSlotCrosshair, kAnimX, tableWord(MEM_ACTIONSEQDATA_13, column));
	setParam(kSlotCrosshair, kAnimY, tableWord(MEM_ACTIONSEQDATA_14, row));
}

void ActionSequenceHandler::handleShot(const InputState &input) {
	// The light gun's cell is taken from its aim in the frame after the trigger.
	if (_lightGun) {
		// Counter 1 was set with the trigger. One frame later it becomes 2, the cell is read and
		// the counter returns to 0, before the shot below can use the target.
		long v = param(kSlotShot, kParamCounter);
		if (v != 0) {
			v++;
			if (v > 1) {
				v = 0;
				const int16 x = input.gunPos.x;
				const int16 y = input.gunPos.y;
				// Columns change above 95 and 159, rows above 71 and 111: x 120 and y 120 give 1 +
				// 6 = cell 7.
				_target = (int16)((x > 159 ? 2 : x > 95 ? 1 : 0) + (y > 111 ? 6 : y > 71 ? 3 : 0));
			}
			setParam(kSlotShot, kParamCounter, v);
		}
	}
	const int16 t = _sequence == kDecisionSequence ? kCentre : _target;

	switch (_shotState) {
	case 0: {
		// _weaponState must be exactly 1: drawn and not shaking.
		if ((param(kSlotShot, kAnimActive) != 0 && param(kSlotShot, kParamShotTarget) != kNoTarget) || _phase == 4 ||
		    _weaponState != 1)
			return;
		const uint16 pressed = input.pressedMapped;
		// Pressing the draw button in the same frame has already switched the weapon, so it does
		// not fire as well.
		const bool fire = _lightGun ? (pressed & kGunTrigger) && !(pressed & kGunStart)
		                            : (pressed & kShoot) && !(pressed & kDrawBlaster);
		if (!fire)
			return;
		if (_sequence == kDecisionSequence)
			_decisionShot = 1;
		_result.shots++;
		_shotState = 4;
		if (_lightGun)
			setParam(kSlotShot, kParamCounter, 1);
		return;
	}
	// The difficulty delays the shot: it shows one frame after the trigger up to 3, two frames up
	// to 15 and three frames above. With the controller the aim can still move meanwhile.
	case 4:
		_shotState = 5;
		if (_difficulty > 15)
			return;
		// fall through
	case 5:
		_shotState = 1;
		if (_difficulty > 3)
			return;
		// fall through
	case 1:
		setParam(kSlotShot, kAnimActive, 1);
		setParam(kSlotShot, kAnimFrameDelay, 2);
		setParam(kSlotShot, kAnimScriptStep, 0);
		// The target is kept with the shot, so evaluateShot judges the cell aimed at here even if
		// the player has moved on.
		setParam(kSlotShot, kParamShotTarget, t);
		setParam(kSlotShot, kAnimX, tableWord(MEM_ACTIONSEQDATA_15, t));
		setParam(kSlotShot, kAnimY, tableWord(MEM_ACTIONSEQDATA_16, t));
		pcm(seqByte(MEM_ACTIONSEQDATA_02));
		_shotState = 2;
		return;
	case 2:
		if (param(kSlotShot, kAnimScriptStep) != 4)
			return;
		// The one-shot sequence ends here without evaluateShot; no enemy record is involved.
		if (_sequence == kDecisionSequence) {
			_result.innocentsHit = 1;
			_phase = 3;
			_step = 0;
			pcm(kPcmDecisionShot);
		} else {
			_shotState = 3;
		}
		return;
	case 3:
		evaluateShot();
		return;
	default:
		return;
	}
}

void ActionSequenceHandler::evaluateShot() {
	const long t = param(kSlotShot, kParamShotTarget);
	// A target outside 0 to 8 becomes -1 and counts as no hit; the slot worked out below then just
	// stays in range and is not written to.
	const int place = (t >= 0 && t < kPlaces) ? (int)t : -1;
	const uint8 slot = (uint8)(kSlotEnemies + (place >= 0 ? place : 0));
	const long record = place >= 0 ? param(slot, kParamRecord) : 255;
	const int s = (int)(record & 15);
	// Shown, aiming and firing enemies can be hit; one still appearing, leaving or already falling
	// counts as missed. The new state, 6, is picked up by updateEnemies.
	if (place >= 0 && record != 255 && s >= 2 && s <= 4) {
		setParam(slot, kParamRecord, (record & 0xF0) | 6);
		// Odd kinds are enemies, even ones innocents: 0x13 has the bit set, 0x22 has not.
		if (record & 0x10) {
			// Tested before the count goes up, so the 8th, 16th and further eighth hits make the
			// game faster. The lower bound keeps the difficulty from going below 0.
			if ((_result.enemiesHit & 7) == 7 && _difficulty > 1)
				_difficulty -= 2;
			_result.enemiesHit++;
			if (_sequence == 0 || _sequence == 11) {
				setParam(kSlotCounterHit, kAnimActive, 1);
				setParam(kSlotCounterHit, kAnimStateBits, kPaused);
				setParam(kSlotCounterHit, kAnimScriptStep, param(kSlotCounterHit, kAnimScriptStep) + 1);
			}
			pcm(seqByte(MEM_ACTIONSEQDATA_00));
		} else {
			_result.innocentsHit++;
			if (_difficulty > 1)
				_difficulty -= 2;
			if (!combat())
				pcm(kPcmInnocentHit);
		}
		if (_sequence == 9) {
			_engine->enableLightGun(false);
			_stopShooting = 1;
		}
	} else if (_sequence != 10) {
		// A miss makes the enemies slower, up to a limit, but not for a controller player in
		// combat.
		if (_lightGun || !combat()) {
			const int16 limit = (_lightGun && _sequence != 0 && _sequence != 11) ? 48 : 32;
			if (_difficulty < limit)
				_difficulty++;
		}
		if (_result.misses < 255)
			_result.misses++;
	}
	if (_sequence == 10) {
		// The penalty depends on the place alone. The same table gives the kind shown there, and a
		// value of 2 is the innocent kind.
		if (place >= 0 && (tableByte(MEM_ACTIONSEQDATA_19, place) & 2)) {
			pcm(kPcmPenalty);
			fm(kFmPlayerHit);
			if (!dead())
				takeLife();
		} else if (_result.misses < 255) {
			_result.misses++;
		}
	}
	// Frees the shot slot and returns to state 0; until then handleShot takes no new shot and
	// checkFinished does not end the action.
	setParam(kSlotShot, kParamShotTarget, kNoTarget);
	setParam(kSlotShot, kAnimActive, 0);
	_shotState = 0;
}

// Uses _phase as its own state, so it must not run during a sequence. It works on even frames and
// returns true on odd ones without doing anything.
bool ActionSequenceHandler::resetScore() {
	if (gfx()->frameCount() & 1)
		return true;
	switch (_phase) {
	case 0: {
		long a = param(kSlotCounterShown, kAnimScriptStep);
		if (a > 0) {
			a--;
			setParam(kSlotCounterShown, kAnimScriptStep, a);
			// The hit counter waits until the other one has come down to it: from 5 shown and 3
			// hit, the first two steps lower just the shown counter, then both fall together to 0.
			if (param(kSlotCounterHit, kAnimScriptStep) > a)
				setParam(kSlotCounterHit, kAnimScriptStep, param(kSlotCounterHit, kAnimScriptStep) - 1);
		} else {
			_phase = 1;
		}
		return true;
	}
	case 1:
		for (uint8 slot = kSlotCounterShown; slot <= kSlotCounterHit; slot++) {
			setParam(slot, kAnimStateBits, kPausedHidden);
			setParam(slot, kAnimScriptStep, 0);
		}
		_phase = 2;
		return true;
	default:
		// Leaves _phase at 0, where the next sequence or count-down starts.
		_phase = 0;
		return false;
	}
}

} // End of namespace Veltrink
