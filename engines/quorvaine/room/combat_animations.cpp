// The player's weapon loadouts, attack animations with their sounds and ammunition, the hit
// reaction with knockback, and the death animation.

#include "common/debug.h"
#include "common/util.h"

#include "quorvaine/quorvaine.h"
#include "quorvaine/room/actor_placement.h"
#include "quorvaine/room/entity.h"
#include "quorvaine/room/entity_manager.h"
#include "quorvaine/room/player.h"
#include "quorvaine/room/player_movement.h"
#include "quorvaine/script/script.h"

namespace Quorvaine {

// startHitAnimation picks an entry with getRandomNumber(2), where 2 is the highest index. A change
// in the number of sounds has to be made there as well.
const char *const Player::kPlayerHitSounds[3] = {
	"1:/sound/effects/PC0_hit0.wav",
	"1:/sound/effects/PC0_hit1.wav",
	"1:/sound/effects/PC0_hit2.wav"
};

namespace {

// One weapon's figures, with the loadout number as row index. contactOffset counts frames from the
// start of the attack segment to the frame on which the blow lands.
struct LoadoutRow {
	const char *name;
	int damageType;
	int damage;
	int contactOffset;
};

// The row order is the loadout number itself. kAttackSounds, combatLoadoutUsesAmmunition and the
// number in the strip's file name use the same numbering, so inserting or moving a row means
// changing all of them together.
const LoadoutRow kLoadouts[Player::kLoadoutCount] = {
	{ "FISTS", 1, 1, 5 },
	{ "CLEAVER", 2, 4, 2 },
	{ "NAILGUN", 4, 2, 2 },
	{ "SHOTGUN", 4, 7, 2 },
	{ "9GUN", 4, 6, 2 },
	{ "38GUN", 4, 6, 2 },
	{ "TOMAHAWK", 2, 3, 2 },
	{ "KNIFE", 2, 3, 2 },
	{ "FLAIL", 2, 3, 2 },
	{ "HANDAXE", 2, 3, 2 },
	{ "WRENCH", 1, 3, 2 },
	{ "PITCHFORK", 2, 3, 2 },
	{ "SCYTHE", 2, 4, 2 },
	{ "SWORD", 2, 5, 2 },
	{ "CHAINSAW", 2, 8, 2 },
	{ "QUORVAN_BLADE", 2, 3, 2 },
	{ "SHOVEL", 1, 3, 2 },
	{ "FIREAXE", 2, 3, 2 },
	{ "BAT", 1, 3, 2 },
	{ "RAZOR", 2, 3, 2 },
	{ "POOLSTICK", 1, 2, 2 }
};

// Same figures as row 0. It stands in for numbers outside the table, so the damage and contact
// lookups need no error path.
const LoadoutRow kDefaultLoadout = { "FISTS", 1, 1, 5 };

// Both -1 and kLoadoutCount give the default row. The sound lookups treat such numbers differently
// and report no sounds.
const LoadoutRow &loadoutRow(int loadout) {
	return loadout >= 0 && loadout < Player::kLoadoutCount ? kLoadouts[loadout] : kDefaultLoadout;
}

// The three sound sets of the blades and blunt weapons. The two swoosh spellings are kept as
// the game data names them.
const char *const kSwooshLower[3] = { "2:/sound/effects/swoosh1.wav", "2:/sound/effects/swoosh2.wav", "2:/sound/effects/swoosh3.wav" };
const char *const kSwooshUpper[3] = { "2:/SOUND/EFFECTS/swoosh1.wav", "2:/SOUND/EFFECTS/swoosh2.wav", "2:/SOUND/EFFECTS/swoosh3.wav" };
const char *const kNailgun[1] = { "2:/SOUND/EFFECTS/NAILGUN1.wav" };
const char *const kShotgun[1] = { "1:/sound/effects/shotgun2.wav" };
const char *const kGunshot[1] = { "2:/SOUND/EFFECTS/gunshot.wav" };
const char *const kChainsaw[1] = { "1:/sound/effects/CLN_atk0.wav" };
// swoosh3 is listed twice, so it takes two of the three equally weighted indices.
const char *const kBlade[3] = { "2:/SOUND/EFFECTS/swoosh3.wav", "2:/SOUND/EFFECTS/swoosh2.wav", "2:/SOUND/EFFECTS/swoosh3.wav" };
const char *const kPoolstick[3] = { "2:/SOUND/EFFECTS/swoosh2.wav", "2:/SOUND/EFFECTS/swoosh2.wav", "2:/SOUND/EFFECTS/swoosh3.wav" };

// The pointer carries no length, so count must equal the size of the array it points to.
// playAttackSound draws its index from count alone.
struct SoundRow {
	int count;
	const char *const *sounds;
};

// Rows follow the order of kLoadouts; for example, index 2 is the nail gun in both tables.
const SoundRow kAttackSounds[Player::kLoadoutCount] = {
	{ 3, kSwooshLower }, { 3, kSwooshUpper }, { 1, kNailgun }, { 1, kShotgun }, { 1, kGunshot },
	{ 1, kGunshot }, { 3, kSwooshUpper }, { 3, kSwooshUpper }, { 3, kSwooshUpper }, { 3, kSwooshUpper },
	{ 3, kSwooshUpper }, { 3, kSwooshUpper }, { 3, kSwooshUpper }, { 3, kSwooshLower }, { 1, kChainsaw },
	{ 3, kBlade }, { 3, kSwooshUpper }, { 3, kSwooshUpper }, { 3, kSwooshUpper }, { 3, kSwooshUpper },
	{ 3, kPoolstick }
};

// The reaction to each of the six attack segments an attacker can strike with.
struct HitRow {
	// Lookup key: the first frame of the attacker's segment, not the frame on which the blow
	// landed.
	int attackFirstFrame;
	int first, last;
	int resumeFacing;
	int knockback;
};

// Knockback is signed pixels along x, and the victim ends up facing against the push. An attack
// starting at frame 90 strikes to the left: the victim plays 143..145, is pushed 18 pixels left
// and then stands facing right.
const HitRow kHitReactions[] = {
	{ 80, 140, 142, kFacingRight, -18 },
	{ 90, 143, 145, kFacingRight, -18 },
	{ 100, 146, 148, kFacingRight, -18 },
	{ 110, 149, 151, kFacingLeft, 18 },
	{ 120, 152, 154, kFacingLeft, 18 },
	{ 130, 155, 157, kFacingLeft, 18 }
};

// Death segments per pose: plain, slash, projectile.
const int kDeathSegments[4][3] = {
	{ 176, 256, 276 }, // right
	{ 186, 266, 286 }, // left
	{ 196, 216, 236 }, // towards the viewer
	{ 206, 226, 246 }  // away
};

} // End of anonymous namespace

// ---- loadout table ----

Common::String Player::resolveCombatLoadoutResourcePath(int loadout) {
	// Zero and negative numbers share the one-digit file name, while 3 gives PC03.ABM. There is no
	// upper limit here; syncCombatLoadoutVisual clips the number before it asks for a path.
	if (loadout > 0)
		return Common::String::format("1:/GRAPHIC/MONSTERS/PC/PC%02d.ABM", loadout);
	return "1:/GRAPHIC/MONSTERS/PC/PC0.ABM";
}

const char *Player::describeCombatLoadout(int loadout) {
	return loadoutRow(loadout).name;
}

int Player::resolveCombatLoadoutDamageType(int loadout) {
	return loadoutRow(loadout).damageType;
}

int Player::resolveCombatLoadoutDamageAmount(int loadout) {
	return loadoutRow(loadout).damage;
}

// The result is relative. beginAttack adds it to the segment's first frame, so a segment starting
// at 120 makes contact at 125 with fists and at 122 with the other weapons.
int Player::resolveCombatLoadoutContactFrameOffset(int loadout) {
	return loadoutRow(loadout).contactOffset;
}

// Decided by damage type, not by ammunition. The chainsaw uses up ammunition but has the same
// damage type as the cleaver, so the two tests can't replace each other.
bool Player::isProjectileCombatLoadout(int loadout) {
	return resolveCombatLoadoutDamageType(loadout) == kDamageProjectile;
}

const char *Player::describeCombatDamageType(int type) {
	switch (type) {
	case kDamageBludgeon:
		return "BLUDGE";
	case kDamageSlash:
		return "SLASH";
	case kDamageProjectile:
		return "PROJ";
	default:
		return "UNKNOWN";
	}
}

// Out-of-range loadouts count 0 sounds, which beginAttack takes as a silent attack.
int Player::getCombatLoadoutAttackSoundCount(int loadout) {
	return loadout >= 0 && loadout < kLoadoutCount ? kAttackSounds[loadout].count : 0;
}

const char *Player::getCombatLoadoutAttackSound(int loadout, int index) {
	// This also guards the table access below: a bad loadout has a count of 0, so every index is
	// rejected before kAttackSounds is read.
	if (index < 0 || index >= getCombatLoadoutAttackSoundCount(loadout))
		return nullptr;
	return kAttackSounds[loadout].sounds[index];
}

// Row numbers of kLoadouts: nail gun, shotgun, the two guns and the chainsaw. For these,
// updateAttackAnimationState must obtain a unit from the script before the attack sounds.
bool Player::combatLoadoutUsesAmmunition(int loadout) {
	return loadout == 2 || loadout == 3 || loadout == 4 || loadout == 5 || loadout == 14;
}

// ---- sub-state resets ----

void Player::clearAttackTarget() {
	// An empty name with class -1 means that no target is captured.
	_state.attackTargetName.clear();
	_state.attackTargetClass = -1;
}

void Player::captureAttackTarget(const Common::String &name, int targetClass) {
	_state.attackTargetName = name;
	_state.attackTargetClass = targetClass;
}

// Wipes the resume facing and the captured target too, so a caller that still needs either has to
// copy it first, as updateAttackAnimationState does with the facing.
void Player::resetAttackMembers() {
	_state.attacking = false;
	_state.attackFirstFrame = _state.attackLastFrame = _state.attackContactFrame = -1;
	_state.attackResumeFacing = -1;
	_state.attackSoundDone = false;
	_state.attackSoundFrame = -1;
	_state.attackContactResolved = false;
	clearAttackTarget();
}

// Drops any knockback not yet moved, along with the animation range.
void Player::resetHitMembers() {
	_state.hitReacting = false;
	_state.hitFirstFrame = _state.hitLastFrame = _state.hitResumeFacing = -1;
	_state.knockbackRemaining = 0;
	_state.knockbackStep = 0;
}

bool Player::standInResumeFacing(int resumeFacing) {
	// A negative facing means unset. The order is the requested facing, then the current one, then
	// the front view.
	const int facing = resumeFacing >= 0 ? resumeFacing : (_state.facing >= 0 ? _state.facing : kFacingFront);
	return setIdleAnimation(facing);
}

// ---- loadout changes ----

bool Player::syncCombatLoadout(QuorvaineEngine *engine, const RoomSetupState &setup) {
	// Without an engine or a script the player falls back to loadout 0.
	const Script *script = engine ? engine->getScript() : nullptr;
	const int loadout = script ? script->getPlayerCombatLoadout() : 0;
	if (_state.entity)
		return syncCombatLoadoutVisual(engine, setup, loadout);
	// With no entity there is no strip to load, so just the number is kept. It is stored as the
	// script gives it, without the clipping done on the visual path.
	_state.combatLoadout = loadout;
	return false;
}

bool Player::syncCombatLoadoutVisual(QuorvaineEngine *engine, const RoomSetupState &setup, int loadout) {
	ResourceManager *resources = engine ? engine->getResources() : nullptr;
	if (!_state.entity || !resources)
		return false;
	// Clipping comes before the comparison, so an out-of-range request for the weapon already held
	// is recognised as no change.
	loadout = CLIP(loadout, 0, kLoadoutCount - 1);
	// Leaving early here keeps a running attack or hit reaction alive when the loadout is
	// synchronised again without a change.
	if (loadout == _state.combatLoadout)
		return false;
	const Common::String path = resolveCombatLoadoutResourcePath(loadout);
	// Loading precedes the state changes below. If it fails, the old loadout number and the attack
	// and hit state stay, and a later call tries again because the numbers still differ.
	if (!_state.entity->loadAbmResource(*resources, path))
		return false;
	_state.combatLoadout = loadout;
	// The stored frame ranges were chosen for the previous strip, so both actions end here and the
	// player goes back to an idle pose.
	resetAttackMembers();
	resetHitMembers();
	setIdleAnimation(_state.facing >= 0 ? _state.facing : kFacingFront);
	if (applyRoomActorPlacement(setup, *_state.entity, _state.x, _state.y, _state.z, nullptr))
		PlayerMovement::reinsertPlayerSceneEntity(engine, _state);
	debugC(1, kPlayerDebugActors,
	       "Quorvaine: player combat loadout visual loadout=%d weapon='%s' damage=%d damage_type='%s' contact=%d resource='%s' facing=%d pos=(%d,%d,z=%.2f)",
	       loadout, describeCombatLoadout(loadout), resolveCombatLoadoutDamageAmount(loadout),
	       describeCombatDamageType(resolveCombatLoadoutDamageType(loadout)),
	       resolveCombatLoadoutContactFrameOffset(loadout), path.c_str(), _state.facing, _state.x, _state.y, _state.z);
	return true;
}

// ---- attacks ----

bool Player::beginAttack(int first, int last, int resumeFacing) {
	Entity *entity = _state.entity;
	// Attacks don't interrupt each other, and a hit reaction has to finish before the player can
	// strike.
	if (!entity || _state.attacking || _state.hitReacting)
		return false;
	clearMotionStates();
	_state.attacking = true;
	_state.attackFirstFrame = first;
	_state.attackLastFrame = last;
	// Fixed at the start from the loadout held now. A real loadout change resets the attack, so
	// this frame can't outlive its weapon.
	_state.attackContactFrame = first + resolveCombatLoadoutContactFrameOffset(_state.combatLoadout);
	_state.attackResumeFacing = resumeFacing;
	// The sound is due on the second frame of the segment. A loadout without sounds is marked done
	// at once, so the update skips the sound and ammunition step.
	if (getCombatLoadoutAttackSoundCount(_state.combatLoadout) > 0) {
		_state.attackSoundFrame = first + 1;
		_state.attackSoundDone = false;
	} else {
		_state.attackSoundFrame = -1;
		_state.attackSoundDone = true;
	}
	_state.attackContactResolved = false;
	_state.nextMoveTick = 0;
	entity->setAnimationFrameRange(first, last, false);
	entity->setAnimationRate(_state.actorRate);
	entity->setCurrentFrame(first, false);
	return true;
}

// Chooses one of six ten-frame segments: the cursor's side of the player gives the direction, and
// its height against two lines above the player's y gives a high, middle or low blow.
bool Player::startAttackAnimation(const RoomSetupState &setup, const Common::Point &cursor) {
	if (!_state.entity)
		return false;
	// Both lines shrink with depth, and y grows downwards. With y 400 and scale 1 they lie at
	// 255.56 and 324.64, so a cursor at y 200 strikes high, 300 middle and 350 low.
	const float scale = computeDepthScale(setup, _state.z);
	const float highLine = (float)_state.y - 144.44f * scale;
	const float lowLine = (float)_state.y - 75.36f * scale;
	const float cy = (float)cursor.y;
	int first, resume;
	// A cursor exactly on the player's x counts as right.
	if (cursor.x < _state.x) {
		first = highLine > cy ? 80 : (lowLine > cy ? 90 : 100);
		resume = kFacingLeft;
	} else {
		first = highLine > cy ? 110 : (lowLine > cy ? 120 : 130);
		resume = kFacingRight;
	}
	if (!beginAttack(first, first + 9, resume))
		return false;
	debugC(1, kPlayerDebugActors, "Quorvaine: player attack animation frames=%d..%d resume_facing=%d cursor=(%d,%d)", first,
	       first + 9, resume, cursor.x, cursor.y);
	return true;
}

bool Player::startKeyboardAttackAnimation(const RoomSetupState &setup, bool left, bool right, bool up, bool down) {
	(void)setup;
	int first = -1, resume = -1;
	const int facing = _state.facing;
	// The keys are ranked right, left, up, down, and the first one held decides. Left and right
	// give the middle blow whatever the facing, while up and down keep the side the player already
	// faces.
	if (right) {
		first = 120;
		resume = kFacingRight;
	} else if (left) {
		first = 90;
		resume = kFacingLeft;
	} else if (up) {
		// With up held, down is not looked at even when the facing has no upward blow.
		if (facing == kFacingRight) {
			first = 110;
			resume = kFacingRight;
		} else if (facing == kFacingLeft) {
			first = 80;
			resume = kFacingLeft;
		}
	} else if (down) {
		if (facing == kFacingRight) {
			first = 130;
			resume = kFacingRight;
		} else if (facing == kFacingLeft) {
			first = 100;
			resume = kFacingLeft;
		}
	}
	// first is still -1 when no key is held, or when up or down is pressed while facing neither
	// left nor right; no attack starts then.
	if (first < 0 || !beginAttack(first, first + 9, resume))
		return false;
	debugC(1, kPlayerDebugActors,
	       "Quorvaine: player keyboard attack animation frames=%d..%d resume_facing=%d input=(L=%d R=%d U=%d D=%d) facing=%d",
	       first, first + 9, resume, left ? 1 : 0, right ? 1 : 0, up ? 1 : 0, down ? 1 : 0, facing);
	return true;
}

void Player::playAttackSound(QuorvaineEngine *engine) {
	const int count = getCombatLoadoutAttackSoundCount(_state.combatLoadout);
	if (!engine || count <= 0)
		return;
	// The argument is the highest index, so three sounds ask for 0..2. A single sound needs no
	// random draw.
	const int index = count == 1 ? 0 : (int)engine->getRandomNumber((uint)(count - 1));
	engine->playSound(getCombatLoadoutAttackSound(_state.combatLoadout, index));
}

// Returns true when an ammunition unit was spent or the idle pose was set at the end. Playing a
// sound alone does not count.
bool Player::updateAttackAnimationState(QuorvaineEngine *engine) {
	Entity *entity = _state.entity;
	if (!_state.attacking || !entity)
		return false;
	bool result = false;
	const int frame = entity->getCurrentFrame();
	// Testing with >= still catches the sound if the animation has jumped past its frame, and
	// attackSoundDone keeps it to one time per attack.
	if (!_state.attackSoundDone && _state.attackSoundFrame >= 0 && frame >= _state.attackSoundFrame) {
		const int loadout = _state.combatLoadout;
		if (combatLoadoutUsesAmmunition(loadout)) {
			Script *script = engine ? engine->getScript() : nullptr;
			// Ammunition is spent here rather than in beginAttack, so an attack cancelled before
			// its second frame costs nothing.
			if (script && script->consumePlayerCombatResourceUnit(loadout)) {
				result = true;
				playAttackSound(engine);
			} else {
				// Dry fire: the blow can no longer land.
				debugC(1, kPlayerDebugCombat, "Quorvaine: combat player attack dry fire loadout=%d weapon='%s'", loadout,
				       describeCombatLoadout(loadout));
				// The smallest contact offset is 2 and this step is due at offset 1, so a dry fire
				// is normally settled before the contact frame comes up.
				_state.attackContactResolved = true;
				_state.attackContactFrame = -1;
				clearAttackTarget();
			}
		} else {
			playAttackSound(engine);
		}
		_state.attackSoundDone = true;
	}
	if (frame == _state.attackLastFrame) {
		// Copied first because resetAttackMembers sets the field to -1.
		const int resume = _state.attackResumeFacing;
		resetAttackMembers();
		// The pose call stands on the left of the || so that it runs even when result is already
		// true.
		return standInResumeFacing(resume) || result;
	}
	return result;
}

bool Player::cancelAttackAnimation() {
	if (!_state.attacking)
		return false;
	_state.attacking = false;
	_state.attackFirstFrame = _state.attackLastFrame = _state.attackContactFrame = -1;
	if (!_state.entity)
		return false;
	_state.attackSoundDone = false;
	_state.attackSoundFrame = -1;
	_state.attackContactResolved = false;
	clearAttackTarget();
	// Read before it is cleared, so the player turns back to the side the attack was aimed at.
	const int resume = _state.attackResumeFacing;
	_state.attackResumeFacing = -1;
	return standInResumeFacing(resume);
}

// ---- hit reaction ----

bool Player::startHitAnimation(QuorvaineEngine *engine, int attackFirstFrame) {
	Entity *entity = _state.entity;
	// Unlike beginAttack, this accepts a player who is attacking or already reacting: a new hit
	// replaces either action and restarts the knockback. Only a dying player is left alone.
	if (!entity || _state.dying)
		return false;
	const HitRow *row = nullptr;
	for (const HitRow &r : kHitReactions)
		if (r.attackFirstFrame == attackFirstFrame)
			row = &r;
	// An attack frame that isn't a segment start, such as 95, has no row. That case and a strip
	// lacking the reaction frames both leave the current action running.
	if (!row || !PlayerMovement::entityHasFrameRange(entity, row->first, row->last))
		return false;
	clearMotionStates();
	resetAttackMembers();
	resetHitMembers();
	_state.nextMoveTick = 0;
	_state.hitReacting = true;
	_state.hitFirstFrame = row->first;
	_state.hitLastFrame = row->last;
	_state.hitResumeFacing = row->resumeFacing;
	_state.knockbackRemaining = row->knockback;
	// Three pixels per update, so the 18 pixels of a row take six updates if nothing blocks the
	// way.
	_state.knockbackStep = 3;
	entity->setAnimationFrameRange(row->first, row->last, false);
	entity->setAnimationRate(4);
	entity->setCurrentFrame(row->first, false);
	entity->setAnimationEnabled(true);
	entity->setVisible(true);
	if (engine)
		engine->playSound(kPlayerHitSounds[engine->getRandomNumber(2)]);
	debugC(1, kPlayerDebugCombat,
	       "Quorvaine: player hit animation attack_frame=%d frames=%d..%d resume_facing=%d knockback=%d rate=%d",
	       attackFirstFrame, row->first, row->last, row->resumeFacing, row->knockback, 4);
	return true;
}

bool Player::updateHitAnimationState(QuorvaineEngine *engine, const RoomSetupState &setup,
                                     const Common::Array<ObjectRecord> &objects, const Common::Array<AnimRecord> &anims) {
	Entity *entity = _state.entity;
	if (!_state.hitReacting || !entity)
		return false;
	bool moved = false;
	if (_state.knockbackRemaining != 0) {
		const int step = MAX(1, ABS(_state.knockbackStep));
		// Limits the move to one step in either direction and keeps the sign: -18 moves by -3 each
		// time, and a remainder smaller than the step is moved whole.
		const int d = CLIP(_state.knockbackRemaining, -step, step);
		const PlayerMovement::MovementContext context = { engine, setup, objects, anims, _state };
		const PlayerMovement::MovementPosition target = { _state.x + d, _state.y, _state.z };
		if (PlayerMovement::tryApplyPlayerMovement(context, target, Common::String(), nullptr)) {
			_state.knockbackRemaining -= d;
			moved = true;
		} else {
			// A blocked push is given up rather than retried, while the animation itself plays on.
			_state.knockbackRemaining = 0;
		}
	}
	// The reaction ends with the animation, not with the push; pixels still outstanding on the
	// last frame are discarded by the reset.
	if (entity->getCurrentFrame() == _state.hitLastFrame) {
		const int resume = _state.hitResumeFacing;
		resetHitMembers();
		return standInResumeFacing(resume) || moved;
	}
	return moved;
}

// ---- death ----

bool Player::startDeathAnimation(int damageType, bool gore) {
	Entity *entity = _state.entity;
	if (!entity || _state.dying)
		return false;
	// Row of kDeathSegments. An attack in progress outranks a turn, and a turn outranks the
	// facing. Attack segments 80 to 109 strike left and 110 to 139 right, so the body falls in the
	// pose being shown. An unset facing ends up as left.
	int pose;
	if (_state.attacking)
		pose = _state.attackFirstFrame < 110 || _state.attackFirstFrame >= 140 ? 1 : 0;
	else if (_state.turning)
		pose = _state.turnFirstFrame < 40 ? 1 : 0;
	else if (_state.facing == kFacingFront)
		pose = 2;
	else if (_state.facing == kFacingRight)
		pose = 0;
	else if (_state.facing == kFacingBack)
		pose = 3;
	else
		pose = 1;

	// Each entry is the first frame of a ten-frame segment.
	const int plain = kDeathSegments[pose][0], slash = kDeathSegments[pose][1], projectile = kDeathSegments[pose][2];
	int order[6];
	int count = 0;
	// Builds a preference list. A slash death gives slash, plain, slash, projectile with gore, and
	// puts plain in front without it. Repeats do no harm because the search stops at the first
	// segment present, and at most five of the six places are filled.
	if (!gore || damageType == kDamageBludgeon)
		order[count++] = plain;
	if (damageType == kDamageProjectile)
		order[count++] = projectile;
	if (damageType == kDamageSlash)
		order[count++] = slash;
	order[count++] = plain;
	order[count++] = slash;
	order[count++] = projectile;
	int first = -1;
	for (int i = 0; i < count && first < 0; i++)
		if (PlayerMovement::entityHasFrameRange(entity, order[i], order[i] + 9))
			first = order[i];
	// With no usable segment nothing has been changed yet, and dying stays false.
	if (first < 0)
		return false;

	const int facing = _state.facing;
	// Has to follow the pose choice above, which reads the attack and turn state cleared here.
	clearMotionStates();
	resetAttackMembers();
	resetHitMembers();
	_state.nextMoveTick = 0;
	_state.dying = true;
	_state.deathFirstFrame = first;
	_state.deathLastFrame = first + 9;
	_state.deathDamageType = damageType;
	entity->setAnimationFrameRange(first, first + 9, false);
	entity->setAnimationRate(14);
	entity->setCurrentFrame(first, false);
	entity->setVisible(true);
	debugC(2, kPlayerDebugCombat, "Quorvaine: player death animation start damage_type=%d gore=%d facing=%d frames=%d..%d",
	       damageType, gore ? 1 : 0, facing, first, first + 9);
	debugC(3, kPlayerDebugCombat,
	       "Quorvaine: player death animation timing frames=%d..%d entry_rate=%d entry_interval_ticks=%d running_rate=%d running_interval_ticks=%d",
	       first, first + 9, 14, 100 / 14, _state.actorRate, _state.actorRate > 0 ? 100 / _state.actorRate : 0);
	return true;
}

bool Player::updateDeathAnimationState() {
	Entity *entity = _state.entity;
	if (!_state.dying || !entity)
		return false;
	const int frame = entity->getCurrentFrame();
	// The rate comparison makes the switch happen once instead of on each update between the first
	// and last frames.
	if (frame > _state.deathFirstFrame && frame < _state.deathLastFrame && entity->getAnimationRate() != _state.actorRate) {
		// The first frame shows at 14 frames a second, the rest at the actor rate.
		entity->setAnimationRate(_state.actorRate);
		debugC(3, kPlayerDebugCombat, "Quorvaine: player death animation running frame=%d rate=%d interval_ticks=%d", frame,
		       _state.actorRate, _state.actorRate > 0 ? 100 / _state.actorRate : 0);
	}
	if (frame >= _state.deathLastFrame) {
		// Clearing the flag makes completion a single event: this call returns true, and later
		// ones return false at the top. The entity is left on the frame it has reached.
		_state.dying = false;
		debugC(2, kPlayerDebugCombat, "Quorvaine: player death animation complete damage_type=%d frame=%d",
		       _state.deathDamageType, frame);
		return true;
	}
	return false;
}

} // End of namespace Quorvaine
