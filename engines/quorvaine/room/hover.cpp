/*
 * Works out what lies under the mouse in a room and which cursor and prompt go with it.
 * resolveRoomHoverState asks in a fixed order: player, talkable character, object, clickable
 * region, walk band; the first that applies decides the cursor. Objects and regions are records,
 * matched by name to entities in the manager, whose draw index settles which of several hits is on
 * top.
 */
#include "quorvaine/room/hover.h"

#include "quorvaine/menu_config.h"
#include "quorvaine/quorvaine.h"
#include "quorvaine/room/entity.h"
#include "quorvaine/room/entity_manager.h"
#include "quorvaine/room/player.h"
#include "quorvaine/room/room_input.h"
#include "quorvaine/room/scene_entities.h"
#include "quorvaine/script/script.h"

namespace Quorvaine {

namespace {

// The order of the tests is the rule. A pickup whose ident is neither shown nor "X" gives examine
// first; once identShown is set the same object gives pick up, or examine again if the pickup is
// blocked. An empty ident also counts as not yet shown.
uint32 objectCursor(const Script &script, const ObjectRecord &object) {
	if (object.id.equalsIgnoreCase("EXIT_BM") || object.id.equalsIgnoreCase("EXIT_HS"))
		return kCursorExit;
	const bool pickup = script.isPickupObject(object);
	const bool blocked = pickup && script.isPickupBlockedByAction(object, nullptr);
	if (!object.identShown && !object.ident.equalsIgnoreCase("X") && (object.operatable || pickup))
		return kCursorExamine;
	if (pickup && !blocked)
		return kCursorPickUp;
	if (blocked)
		return kCursorExamine;
	if (object.operatable)
		return kCursorOperate;
	// The text is resolved only to learn whether there is one; its content is dropped.
	ResolvedText inspect;
	if (script.resolveObjectInspectText(object, inspect))
		return kCursorExamine;
	if (script.hasObjectInteraction(object))
		return kCursorExamine;
	return kCursorPointer;
}

Common::String joinPrompt(const Common::String &verb, const Common::String &label) {
	return Common::String::format("%s %s", verb.c_str(), label.c_str());
}

// An empty result means no prompt; the cursor chosen by objectCursor still stands when only the
// label is missing.
Common::String objectPrompt(const Script &script, const ObjectRecord &object, uint32 cursor, const MenuTextConfig &texts) {
	if (cursor == kCursorPointer)
		return Common::String();
	const Common::String label = script.resolveObjectLabel(object);
	if (label.empty())
		return Common::String();
	switch (cursor) {
	case kCursorOperate:
		// Two switches of the town are labelled by their own text alone.
		if (object.id.equalsIgnoreCase("HAPPLY_HS") || object.id.equalsIgnoreCase("KILL_ROSAL_HS"))
			return label;
		return joinPrompt(texts.operateTheLabel, label);
	case kCursorPickUp:
		return joinPrompt(texts.pickUpTheLabel, label);
	case kCursorExit:
		return Common::String::format("Go to %s", label.c_str());
	default:
		return joinPrompt(texts.examineTheLabel, label);
	}
}

Common::String npcPrompt(const NpcRecord &npc, const MenuTextConfig &texts) {
	Common::String label = npc.label.empty() ? npc.name : npc.label;
	// Names serve as labels when none is given, so underscores become spaces: "OLD_MAN" is shown
	// as "OLD MAN".
	label.replace('_', ' ');
	if (label.empty())
		return Common::String();
	return joinPrompt(texts.talkToLabel, label);
}

// Of the regions hit, the one with the highest draw index wins, as later entities are drawn on
// top: index 9 beats index 4. An entity of the same name but another class is passed over.
const RegionRecord *findRegionAtPoint(const EntityManager &manager, const Common::Array<RegionRecord> &regions,
                                      const Common::Point &point) {
	const Entity *best = nullptr;
	int bestIndex = -1;
	for (const RegionRecord &region : regions) {
		const Entity *e = manager.findSceneEntityByName(region.name);
		if (!e || e->getClassId() != kEntityClassRegion || !e->hitTest(point))
			continue;
		const int index = manager.findSceneEntityDrawIndexByName(region.name);
		if (index >= 0 && index > bestIndex) {
			best = e;
			bestIndex = index;
		}
	}
	return best ? SceneEntities::findSceneRegionByName(regions, best->getName()) : nullptr;
}

} // End of anonymous namespace

const ObjectRecord *Input::findRoomObjectAtPoint(QuorvaineEngine &engine, const Common::Array<ObjectRecord> &objects,
                                                 const Common::Point &point) {
	const EntityManager *manager = engine.getRuntimeEntities();
	if (!manager)
		return nullptr;
	const ObjectRecord *best = nullptr;
	bool bestVisible = false;
	int bestIndex = -1;
	for (const ObjectRecord &object : objects) {
		// An object without an id has no name to look an entity up by.
		if (object.id.empty())
			continue;
		const Entity *e = manager->findSceneEntityByName(object.id);
		if (!e || !e->hitTest(point))
			continue;
		const int cls = e->getClassId();
		if (cls == kEntityClassBackdrop || cls == kEntityClassPlayer || cls == kEntityClassRegion)
			continue;
		const int index = manager->findSceneEntityDrawIndexByName(object.id);
		if (index < 0)
			continue;
		const bool visible = object.visible && object.runtimeVisible;
		// Visibility outranks depth: a visible object at index 3 beats a hidden one at index 8,
		// and only between equals does the higher index win. Two records with the same id share an
		// entity and so an index, and the earlier one stays unless only the later is visible.
		if (!best || (visible && !bestVisible) || (visible == bestVisible && index > bestIndex)) {
			best = &object;
			bestVisible = visible;
			bestIndex = index;
		}
	}
	return best;
}

RoomHoverState Input::resolveRoomHoverState(QuorvaineEngine &engine, const RoomSetupState &setup,
                                            const Common::Array<ObjectRecord> &objects,
                                            const Common::Array<NpcRecord> &npcs,
                                            const Common::Array<RegionRecord> &regions, const Common::Point &mouse,
                                            const MenuTextConfig &texts, const RoomNpcHandlerLookup *dialogues) {
	RoomHoverState state;
	EntityManager *manager = engine.getRuntimeEntities();
	Script *script = engine.getScript();
	if (manager) {
		// A negative filter accepts any class, so a player or character counts only when nothing
		// lies in front of it.
		Entity *top = manager->findTopSceneEntityAt(mouse, -1);
		if (top && top->getClassId() == kEntityClassPlayer) {
			state.entity = top;
			state.cursor = kCursorExamine;
			return state;
		}
		if (top && top->getClassId() == kEntityClassNpc) {
			const NpcRecord *npc = SceneEntities::findSceneNpcByName(npcs, top->getName());
			// A character that cannot be talked to, or a null dialogues, does not end the search;
			// objects and regions at the same point are still tried.
			if (npc && script && script->isNamedNpcDeathTypeClear(npc->name) && dialogues &&
			    dialogues->hasRoomNpcHandler(npc->name)) {
				state.character = const_cast<NpcRecord *>(npc);
				state.cursor = kCursorTalk;
				state.label = npcPrompt(*npc, texts);
				return state;
			}
		}
	}
	if (!script)
		return state;

	state.object = const_cast<ObjectRecord *>(findRoomObjectAtPoint(engine, objects, mouse));
	state.region = manager ? const_cast<RegionRecord *>(findRegionAtPoint(*manager, regions, mouse)) : nullptr;
	// A region drawn over the object hides it: with the object at 3 and the region at 7 the object
	// is dropped, whether or not the region is clickable.
	if (manager && state.object && state.region) {
		const int objectIndex = manager->findSceneEntityDrawIndexByName(state.object->id);
		const int regionIndex = manager->findSceneEntityDrawIndexByName(state.region->name);
		if (regionIndex >= 0 && objectIndex >= 0 && objectIndex < regionIndex)
			state.object = nullptr;
	}
	if (state.object) {
		state.cursor = objectCursor(*script, *state.object);
		state.label = objectPrompt(*script, *state.object, state.cursor, texts);
		if (state.cursor != kCursorPointer)
			return state;
		// An object that offers nothing gives way to the region or the walk band.
		state.object = nullptr;
	}
	if (state.region && state.region->clickable) {
		state.object = nullptr;
		state.cursor = kCursorExit;
		state.label.clear();
		return state;
	}
	// Only the height counts, and both edges belong to the band. Elsewhere the cursor stays as set
	// so far.
	if (Player::supportsMovementBand(setup) && mouse.y >= setup.walkBandTopY && mouse.y <= setup.walkBandBottomY)
		state.cursor = kCursorWalk;
	return state;
}

} // End of namespace Quorvaine
