/*
 * Keeps two lists of short-lived visuals for room fights: blood animations, which are scene
 * entities obtained from the entity manager, and damage numbers, which exist only as records and
 * are painted straight onto the screen. Spawning adds a record, syncing moves the blood along with
 * whoever was struck, and pruning drops what has run its course. Both kinds refer to entities by
 * name and look them up again at each use, so an entity that has vanished in the meantime is
 * simply not found. Sync and prune return true when they moved or removed something.
 */
#include "quorvaine/room/combat_effects.h"

#include <math.h>

#include "common/debug.h"
#include "graphics/font.h"
#include "graphics/fontman.h"
#include "graphics/screen.h"

#include "quorvaine/room/entity.h"
#include "quorvaine/room/entity_manager.h"
#include "quorvaine/room/game_clock.h"

namespace Quorvaine {

const char *const kNativeHitEffectResourcePath = "blood.abm";

namespace {

// The palette index nearest to a colour: smallest sum of squared differences, lowest on ties.
uint32 nearestPaletteIndex(const byte *palette, int r, int g, int b) {
	uint32 best = 0;
	// A real distance is never negative, so -1 means nothing has been compared yet and entry 0
	// becomes the first candidate.
	long bestDistance = -1;
	for (uint32 i = 0; i < 256; i++) {
		const int dr = palette[i * 3] - r, dg = palette[i * 3 + 1] - g, db = palette[i * 3 + 2] - b;
		const long d = (long)dr * dr + (long)dg * dg + (long)db * db;
		if (bestDistance < 0 || d < bestDistance) {
			bestDistance = d;
			best = i;
		}
	}
	return best;
}

} // End of anonymous namespace

CombatEffects::CombatEffects(EntityManager *entityManager) : _entityManager(entityManager), _nextHitEffectId(0) {
	debugC(1, kRoomDebugCombat, "Quorvaine: created room combat effects entities=%d", entityManager ? 1 : 0);
}

// Forgets the records without destroying their entities and restarts the ids, so names such as
// __combat_blood_0 come up again. Damage pop-ups are not touched and run out by age.
void CombatEffects::clearHitEffects() {
	debugC(2, kRoomDebugCombat, "Quorvaine: resetting room blood effects records=%u next_id=%u", _hitEffects.size(),
	       _nextHitEffectId);
	// The entities go with the scene, which is repopulated right after.
	_hitEffects.clear();
	_nextHitEffectId = 0;
}

void CombatEffects::resolveHitEffectAnchor(const Entity &entity, Common::Point &point, float &z) {
	const Common::Rect r = entity.getScreenRect();
	// A third of the way down the rectangle: left 100, top 60, width 40 and height 90 give (120,
	// 90).
	point = Common::Point(r.left + r.width() / 2, r.top + r.height() / 3);
	// The small offset keeps the blood from tying with the struck entity at the same depth.
	z = entity.getZ() - kNativeHitEffectRenderZBias;
}

void CombatEffects::resolveCombatDamagePopupAnchor(const Entity &entity, Common::Point &point) {
	const Common::Rect r = entity.getScreenRect();
	point = Common::Point(r.left + r.width() / 2, r.top - kCombatDebugDamagePopupVerticalGap);
}

bool CombatEffects::spawnCombatHitEffect(Entity &target, const Common::String &targetName) {
	if (!_entityManager)
		return false;
	// The id is used up also when the spawn fails.
	HitEffectState effect;
	effect.entityName = Common::String::format("__combat_blood_%u", _nextHitEffectId++);
	effect.targetName = targetName;
	resolveHitEffectAnchor(target, effect.anchor, effect.anchorZ);
	Entity *e = _entityManager->spawnSceneAnimationEntity(effect.entityName, kNativeHitEffectResourcePath, effect.anchor,
	                                                      effect.anchorZ, kNativeHitEffectAnimationRate, true, true,
	                                                      false, false, false, 0);
	if (!e) {
		debugC(1, kRoomDebugCombat, "Quorvaine: unable to spawn blood effect entity='%s' target='%s'",
		       effect.entityName.c_str(), targetName.c_str());
		return false;
	}
	_hitEffects.push_back(effect);
	return true;
}

void CombatEffects::spawnCombatDamagePopup(Entity &target, const Common::String &targetName, int amount) {
	// A hit that cost no hit points shows no number.
	if (amount <= 0)
		return;
	CombatDamagePopupState popup;
	popup.targetName = targetName;
	resolveCombatDamagePopupAnchor(target, popup.anchor);
	popup.startTick = getRuntimeClockTicks();
	popup.amount = amount;
	_popups.push_back(popup);
}

// While the target is missing or hidden the stored anchor stays as it was, so the blood remains
// where the target was last seen.
bool CombatEffects::syncCombatHitEffects() {
	if (!_entityManager)
		return false;
	bool moved = false;
	for (HitEffectState &effect : _hitEffects) {
		Entity *e = _entityManager->findSceneEntityByName(effect.entityName);
		if (!e)
			continue;
		if (!effect.targetName.empty()) {
			const Entity *target = _entityManager->findSceneEntityByName(effect.targetName);
			if (target && target->isVisible())
				resolveHitEffectAnchor(*target, effect.anchor, effect.anchorZ);
		}
		// Entities already in place are skipped, which spares the reinsertion. Depth is a float
		// and counts as changed only beyond 0.0001.
		if (e->getX() != effect.anchor.x || e->getY() != effect.anchor.y || fabsf(e->getZ() - effect.anchorZ) > 0.0001f) {
			e->setPosition(effect.anchor.x, effect.anchor.y, effect.anchorZ);
			_entityManager->reinsertSceneEntity(e);
			moved = true;
		}
	}
	return moved;
}

bool CombatEffects::pruneCombatHitEffects() {
	bool removed = false;
	// The index advances only when a record stays, because remove_at moves the next one into the
	// same slot.
	for (uint32 i = 0; i < _hitEffects.size();) {
		HitEffectState &effect = _hitEffects[i];
		Entity *e = _entityManager ? _entityManager->findSceneEntityByName(effect.entityName) : nullptr;
		// The entity is already gone, so only the record is dropped and this is not reported as a
		// removal.
		if (!e) {
			_hitEffects.remove_at(i);
			continue;
		}
		// An animation stopped on some other frame does not count as finished.
		const bool finished = !e->isAnimationEnabled() && e->getCurrentFrame() == e->getLastFrame();
		if (finished && effect.finishedSeen) {
			// Removed on the second prune that finds it finished, so its last image is seen.
			_entityManager->destroySceneEntityByName(effect.entityName);
			_hitEffects.remove_at(i);
			removed = true;
			continue;
		}
		effect.finishedSeen = finished;
		i++;
	}
	return removed;
}

bool CombatEffects::pruneCombatDamagePopups() {
	const uint32 now = getRuntimeClockTicks();
	bool removed = false;
	for (uint32 i = 0; i < _popups.size();) {
		// The unsigned difference stays right when the tick counter wraps: start 4294967290 and
		// now 4 give age 10. Age 749 is kept, 750 is removed.
		if ((uint32)(now - _popups[i].startTick) > kCombatDebugDamagePopupDurationMs - 1) {
			_popups.remove_at(i);
			removed = true;
		} else {
			i++;
		}
	}
	return removed;
}

int CombatEffects::computeDamagePopupRise(uint32 age) {
	// Multiplying before dividing keeps the small steps: age 100 gives 1800 / 750 = 2, while 100 /
	// 750 would already be 0.
	return (int)(MIN(age, kCombatDebugDamagePopupDurationMs) * (uint32)kCombatDebugDamagePopupRisePixels /
	             kCombatDebugDamagePopupDurationMs);
}

void CombatEffects::drawCombatDamagePopups(Graphics::Screen &screen, bool debugMode) {
	if (!debugMode || _popups.empty())
		return;
	const Graphics::Font *font = FontMan.getFontByUsage(Graphics::FontManager::kGUIFont);
	if (!font)
		return;
	byte palette[768];
	// The colours are matched on each draw, so they follow the palette that is current.
	screen.getPalette(palette, 0, 256);
	const uint32 textColour = nearestPaletteIndex(palette, 255, 255, 255);
	const uint32 shadowColour = nearestPaletteIndex(palette, 0, 0, 0);
	const uint32 now = getRuntimeClockTicks();
	const int fontHeight = font->getFontHeight();
	for (CombatDamagePopupState &popup : _popups) {
		if (_entityManager && !popup.targetName.empty()) {
			const Entity *target = _entityManager->findSceneEntityByName(popup.targetName);
			if (target && target->isVisible())
				resolveCombatDamagePopupAnchor(*target, popup.anchor);
		}
		const int rise = computeDamagePopupRise(now - popup.startTick);
		const Common::String text = Common::String::format("+%d", popup.amount);
		const int w = font->getStringWidth(text);
		// On a screen 320 wide, text 20 wide centred on 315 would start at 305 and is held at 300.
		// MAX keeps the upper limit from going below 0 when the text is wider than the screen.
		const int x = CLIP(popup.anchor.x - w / 2, 0, MAX(0, (int)screen.w - w));
		const int y = CLIP(popup.anchor.y - fontHeight - rise, 0, MAX(0, (int)screen.h - fontHeight));
		// The shadow goes first, one pixel right and down, so that the text covers it.
		font->drawString(&screen, text, x + 1, y + 1, w, shadowColour, Graphics::kTextAlignLeft);
		font->drawString(&screen, text, x, y, w, textColour, Graphics::kTextAlignLeft);
	}
}

} // End of namespace Quorvaine
