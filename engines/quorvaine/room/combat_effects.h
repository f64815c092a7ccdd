#ifndef QUORVAINE_ROOM_COMBAT_EFFECTS_H
#define QUORVAINE_ROOM_COMBAT_EFFECTS_H

#include "common/array.h"
#include "common/rect.h"
#include "common/str.h"
#include "common/types.h"

namespace Graphics {
class Screen;
}

namespace Quorvaine {

class Entity;
class EntityManager;

extern const char *const kNativeHitEffectResourcePath; // "blood.abm"
const int kNativeHitEffectAnimationRate = 10;
const float kNativeHitEffectRenderZBias = 0.01f;
// The life of a damage pop-up, in game-clock ticks (hundredths of a second) despite the name:
// 750 ticks are 7.5 seconds.
const uint32 kCombatDebugDamagePopupDurationMs = 750;
const int kCombatDebugDamagePopupRisePixels = 18;
const int kCombatDebugDamagePopupVerticalGap = 6;

// One blood effect: a one-shot animation entity kept on the entity it struck.
struct HitEffectState {
	Common::String entityName; // "__combat_blood_<id>"
	Common::String targetName; // entity followed; empty: stays where it was spawned
	Common::Point anchor;
	float anchorZ = 0.0f;
	bool finishedSeen = false; // the last prune found the animation finished
};

// One damage number floating up above whoever lost hit points.
struct CombatDamagePopupState {
	Common::String targetName;
	Common::Point anchor; // bottom centre before it rises
	uint32 startTick = 0;
	int amount = 0;
};

// The short-lived visual effects of one room's fights. Pop-ups are always recorded and pruned,
// but drawn only in combat debug mode. Without an entity manager there are no blood effects.
class CombatEffects {
public:
	explicit CombatEffects(EntityManager *entityManager);

	void clearHitEffects();
	bool spawnCombatHitEffect(Entity &target, const Common::String &targetName);
	void spawnCombatDamagePopup(Entity &target, const Common::String &targetName, int amount);
	bool syncCombatHitEffects();
	bool pruneCombatHitEffects();
	bool pruneCombatDamagePopups();
	void drawCombatDamagePopups(Graphics::Screen &screen, bool debugMode);
	bool hasDamagePopups() const { return !_popups.empty(); }

	const Common::Array<HitEffectState> &getHitEffects() const { return _hitEffects; }
	const Common::Array<CombatDamagePopupState> &getDamagePopups() const { return _popups; }
	uint32 getNextHitEffectId() const { return _nextHitEffectId; }

	static void resolveHitEffectAnchor(const Entity &entity, Common::Point &point, float &z);
	static void resolveCombatDamagePopupAnchor(const Entity &entity, Common::Point &point);
	// How far a pop-up of that age has risen: min(age, 750) * 18 / 750.
	static int computeDamagePopupRise(uint32 age);

private:
	EntityManager *_entityManager;
	Common::Array<HitEffectState> _hitEffects;
	Common::Array<CombatDamagePopupState> _popups;
	uint32 _nextHitEffectId;
};

} // End of namespace Quorvaine

#endif
