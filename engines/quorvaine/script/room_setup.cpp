// Room set-up: turning an entrance or room name into a RoomSetupState.

#include "quorvaine/script/script.h"

#include "common/debug.h"
#include "common/endian.h"
#include "common/textconsole.h"

#include "quorvaine/resource_manager.h"

namespace Quorvaine {

namespace {

// Turns an entrance or room name into a self-contained snapshot of that room. The public methods
// differ in how they choose the room and entrance, then meet in buildRuntimeRoomState, which needs
// a background object before it accepts the room. It fills a local state in order: room fields,
// spawn point, copied records, brightness. Records come from the run-time tables, so the snapshot
// shows what the game has changed so far, while rooms and entrances come from the loaded script. A
// failed call leaves the caller with a default state, not a half-filled one.
const char *damageTypeLogName(int type) {
	switch (type) {
	case 1: return "BLUDGE";
	case 2: return "SLASH";
	case 4: return "PROJ";
	default: return "NONE";
	}
}

// Tests the current owner but the starting position, so an object that starts at the origin still
// qualifies after being moved, and one moved to the origin later does not. Visibility plays no
// part.
bool isRoomBackgroundCandidate(const ObjectRecord &o, const RoomRecord &room) {
	return o.owner.equalsIgnoreCase(room.name) && !o.sprite.empty() && o.baseX == 0 && o.baseY == 0;
}

// A BM picture starts with its width and height as 32-bit little-endian words.
bool isFullScreenBitmap(ResourceManager &resources, const Common::String &path) {
	Common::Array<byte> bytes;
	// The size check keeps the two four-byte reads below inside the buffer; a file that is missing
	// or shorter than 8 bytes simply counts as not full-screen.
	if (!resources.loadFile(path, bytes) || bytes.size() < 8)
		return false;
	// Width 640 is stored as the bytes 80 02 00 00 and height 480 as E0 01 00 00.
	return READ_LE_UINT32(bytes.data()) == 640 && READ_LE_UINT32(bytes.data() + 4) == 480;
}

// Here activeObjects prints as 0, because buildRuntimeRoomState leaves that list empty for the
// room runtime to fill.
void logResolvedState(const char *operation, const Common::String &target, const RoomSetupState &s) {
	debugC(3, kScriptDebugRoomSetup,
	       "Quorvaine: %s('%s') -> room='%s' entrance='%s' spawn=(%d,%d,%d) facing=%d palette='%s' background='%s' music='%s' brightness=%.2f roomObjects=%u activeObjects=%u roomAnims=%u roomNpcs=%u roomMonsters=%u roomTimers=%u roomRegions=%u",
	       operation, target.c_str(), s.roomName.c_str(), s.entranceName.c_str(), s.spawnX, s.spawnY, s.spawnZ, s.spawnFacing,
	       s.palettePath.c_str(), s.backgroundSpritePath.c_str(), s.musicPath.c_str(), (double)s.brightness,
	       s.roomObjects.size(), s.activeObjects.size(), s.roomAnims.size(), s.roomNpcs.size(), s.roomMonsters.size(),
	       s.roomTimers.size(), s.roomRegions.size());
}

void logMaterializedRoomState(const RoomSetupState &s) {
	// Leaves before the loops below, so the record tables are not walked when nobody is reading
	// the channel.
	if (!debugChannelSet(3, kScriptDebugRoomSetup))
		return;
	const char *room = s.roomName.c_str();
	for (const ObjectRecord &o : s.roomObjects)
		debugC(3, kScriptDebugRoomSetup, "Quorvaine: materialized room object room='%s' object='%s' owner='%s' visible=%d runtimeVisible=%d sprite='%s' alt='%s' pos=(%d,%d,%d) bounds=(%d,%d)-(%d,%d) action='%s'",
		       room, o.id.c_str(), o.owner.c_str(), o.visible, o.runtimeVisible, o.sprite.c_str(), o.alt.c_str(), o.x, o.y, o.z,
		       o.x, o.y, o.right, o.bottom, o.action.c_str());
	for (const NpcRecord &n : s.roomNpcs)
		debugC(3, kScriptDebugRoomSetup, "Quorvaine: materialized room npc room='%s' npc='%s' visible=%d active=%d spawned=%d runtimeState=%d damage_type=%d pos=(%d,%d,%d) frame_delay=%d model='%s' on_death='%s' audio='%s'",
		       room, n.name.c_str(), n.visible, n.active, n.spawned, n.runtimeState, n.damageType, n.x, n.y, n.z, n.frameDelay,
		       n.model.c_str(), n.onDeath.c_str(), n.deathSound.c_str());
	for (const MonsterRecord &m : s.roomMonsters)
		debugC(3, kScriptDebugRoomSetup, "Quorvaine: materialized room monster room='%s' monster='%s' visible=%d active=%d spawned=%d runtimeState=%d pos=(%d,%d,%d) facing=%d hp=%d/%d damage=%d engage=%d damage_type='%s' model='%s' on_death='%s'",
		       room, m.name.c_str(), m.visible, m.active, m.spawned, m.runtimeState, m.x, m.y, m.z, m.facing, m.hp, m.maxHp, m.damage,
		       m.engage, damageTypeLogName(m.damageType), m.model.c_str(), m.onDeath.c_str());
	for (const TimerRecord &t : s.roomTimers)
		debugC(3, kScriptDebugRoomSetup, "Quorvaine: materialized room timer room='%s' timer='%s' current=%d initial=%d enabled=%d loop=%d global=%d",
		       room, t.name.c_str(), t.current, t.initial, t.enabled, t.loop, t.global);
	debugC(3, kScriptDebugRoomSetup, "Quorvaine: materializeRoomState room='%s' entrance='%s' spawn=(%d,%d,%d) facing=%d palette='%s' background='%s' music='%s' brightness=%.2f roomObjects=%u roomAnims=%u roomNpcs=%u roomMonsters=%u roomTimers=%u roomRegions=%u",
	       room, s.entranceName.c_str(), s.spawnX, s.spawnY, s.spawnZ, s.spawnFacing, s.palettePath.c_str(),
	       s.backgroundSpritePath.c_str(), s.musicPath.c_str(), (double)s.brightness, s.roomObjects.size(), s.roomAnims.size(),
	       s.roomNpcs.size(), s.roomMonsters.size(), s.roomTimers.size(), s.roomRegions.size());
}

} // namespace

// Takes the target as an entrance name first and as a room name only when no entrance matches, so
// an entrance wins over a room of the same name.
bool Script::resolveRoomSetupState(const Common::String &target, RoomSetupState &state, ResourceManager &resources) const {
	// Clearing first means that an early return hands back a default state. The target must not be
	// a string held inside state, as it would be emptied here before the lookup.
	state = RoomSetupState();
	const EntranceRecord *entrance = findEntranceRecord(target);
	const Common::String roomName = entrance ? entrance->room : target;
	const RoomRecord *room = findRoomRecord(roomName);
	if (!room) {
		warning("Quorvaine: unresolved room setup target '%s' (resolved room '%s'): %s declares no such room", target.c_str(),
		        roomName.c_str(), townScriptPath.c_str());
		return false;
	}
	if (!buildRuntimeRoomState(*room, entrance, resources, state))
		return false;
	logResolvedState("resolveRoomSetupState", target, state);
	return true;
}

// Takes room names only. The spawn point comes from the first entrance in table order that leads
// to the room.
bool Script::resolveRoomSetupStateByRoomName(const Common::String &roomName, RoomSetupState &state, ResourceManager &resources) const {
	state = RoomSetupState();
	const RoomRecord *room = findRoomRecord(roomName);
	if (!room) {
		warning("Quorvaine: unresolved room setup room '%s': %s declares no such room", roomName.c_str(),
		        townScriptPath.c_str());
		return false;
	}
	// Stays null when no entrance leads to the room; the room is then built without a spawn point
	// and collectRuntimeRoomRecords adds the exit control.
	const EntranceRecord *entrance = nullptr;
	for (const EntranceRecord &e : entrances) {
		if (e.room.equalsIgnoreCase(room->name)) {
			entrance = &e;
			break;
		}
	}
	if (!buildRuntimeRoomState(*room, entrance, resources, state))
		return false;
	logResolvedState("resolveRoomSetupStateByRoomName", roomName, state);
	return true;
}

// A given room name takes precedence over the room the entrance leads to. If the two disagree, the
// room is still built, but buildRuntimeRoomState ignores the entrance.
bool Script::materializeRoomState(const Common::String &entranceName, const Common::String &roomName, RoomSetupState &state, ResourceManager &resources) const {
	state = RoomSetupState();
	const EntranceRecord *entrance = findEntranceRecord(entranceName);
	const Common::String name = !roomName.empty() ? roomName : (entrance ? entrance->room : Common::String());
	// Reached when no room name was given and the entrance is unknown or names no room; this case
	// fails without a warning.
	if (name.empty())
		return false;
	const RoomRecord *room = findRoomRecord(name);
	if (!room) {
		warning("Quorvaine: unresolved materialized room target entrance='%s' room='%s': %s declares no such room",
		        entranceName.c_str(), roomName.c_str(), townScriptPath.c_str());
		return false;
	}
	return buildRuntimeRoomState(*room, entrance, resources, state);
}

// Picks the name by the same rule as materializeRoomState but stops at the room lookup. A true
// result does not promise success there, since a room without a background object still fails.
bool Script::hasRoomSetupTarget(const Common::String &entranceName, const Common::String &roomName) const {
	const EntranceRecord *entrance = findEntranceRecord(entranceName);
	const Common::String name = !roomName.empty() ? roomName : (entrance ? entrance->room : Common::String());
	return !name.empty() && findRoomRecord(name) != nullptr;
}

// Works on a local copy and hands it over only at the end, so the caller sees either a default
// state or a complete one.
bool Script::buildRuntimeRoomState(const RoomRecord &room, const EntranceRecord *entrance, ResourceManager &resources, RoomSetupState &state) const {
	state = RoomSetupState();
	const ObjectRecord *background = findRoomBackground(room, resources);
	if (!background)
		return false;

	RoomSetupState s;
	s.roomName = room.name;
	s.backgroundObjectId = background->id;
	s.palettePath = room.palette;
	s.backgroundSpritePath = background->sprite;
	s.discNumber = (uint32)resources.getCurrentDisc();
	s.nearDepth = room.nearDepth;
	s.farDepth = room.farDepth;
	s.walkBandTopY = room.walkBandTopY;
	s.walkBandBottomY = room.walkBandBottomY;
	s.fullScaleDepth = room.fullScaleDepth;
	s.farScalePercent = room.farScalePercent;
	s.depthScaleSlope = room.depthScaleSlope;
	s.depthStep = room.depthStep;
	s.musicPath = room.music;

	// An entrance into another room must not place the player here. When it is skipped,
	// hasEntrance stays false and spawnFacing stays -1.
	if (entrance && entrance->room.equalsIgnoreCase(s.roomName)) {
		s.entranceName = entrance->name;
		s.hasEntrance = true;
		s.spawnX = entrance->x;
		s.spawnY = entrance->y;
		s.spawnZ = entrance->z;
		s.spawnFacing = entrance->facing;
	}

	// Must follow the entrance block, because hasEntrance decides whether the exit control is
	// added.
	collectRuntimeRoomRecords(room, s);

	// An unknown DAY_FLAG counts as night.
	s.brightness = room.dayLit && !getFlagValue("DAY_FLAG") ? 0.6f : 1.0f;

	// Has to run before the move below, which takes the strings and arrays out of s.
	logMaterializedRoomState(s);
	state = std::move(s);
	return true;
}

// Prefers the first candidate whose picture is 640 by 480 and otherwise settles for the first
// candidate of any size. The pointer leads into runtimeObjects, so it holds only while that table
// is not resized or replaced.
const ObjectRecord *Script::findRoomBackground(const RoomRecord &room, ResourceManager &resources) const {
	const ObjectRecord *first = nullptr;
	for (const ObjectRecord &o : runtimeObjects) {
		if (!isRoomBackgroundCandidate(o, room))
			continue;
		if (!first)
			first = &o;
		// This reads the picture file, so it comes after the cheap candidate test, and the search
		// ends at the first full-size match.
		if (isFullScreenBitmap(resources, o.sprite))
			return &o;
	}
	if (!first) {
		warning("Quorvaine: no room background object found for room '%s'", room.name.c_str());
		return nullptr;
	}
	debugC(1, kScriptDebugRoomSetup, "Quorvaine: using origin room sprite as background room='%s' object='%s' sprite='%s'",
	       room.name.c_str(), first->id.c_str(), first->sprite.c_str());
	return first;
}

// Appends copies in table order and clears nothing, so the lists in state must be empty on entry.
void Script::collectRuntimeRoomRecords(const RoomRecord &room, RoomSetupState &state) const {
	const Common::String &name = room.name;
	for (const ObjectRecord &o : runtimeObjects)
		if (o.visible && o.owner.equalsIgnoreCase(name))
			state.roomObjects.push_back(o);
	if (!state.hasEntrance) {
		// A room entered without an entrance shows the exit control.
		static const char *const kExitObjects[] = { "EXIT_BM", "EXIT_HS" };
		// Going through the ids on the outside puts EXIT_BM before EXIT_HS whatever their table
		// order. Owner and visibility are not tested, and the break takes one record per id.
		for (const char *id : kExitObjects) {
			for (const ObjectRecord &o : runtimeObjects) {
				if (o.id.equalsIgnoreCase(id)) {
					state.roomObjects.push_back(o);
					break;
				}
			}
		}
	}
	for (const AnimRecord &a : runtimeAnims)
		if (a.room.equalsIgnoreCase(name))
			state.roomAnims.push_back(a);
	for (const NpcRecord &n : runtimeNpcs) {
		if (!n.room.equalsIgnoreCase(name) || !n.visible)
			continue;
		// Set by finalizeRuntimeNpcDeathOrMonsterfy for a character who has died or become a
		// monster without leaving a held frame; such a character must not reappear when the room
		// is rebuilt.
		if (n.deathOrMonsterfy) {
			debugC(1, kScriptDebugRoomSetup, "Quorvaine: suppressed room npc room='%s' npc='%s' death_or_monsterfy=%d damage_type=%d model='%s' monsterfy_target='%s'",
			       name.c_str(), n.name.c_str(), n.deathOrMonsterfy, n.damageType, n.model.c_str(), n.monsterfyTarget.c_str());
			continue;
		}
		state.roomNpcs.push_back(n);
	}
	// Either mark is enough: a monster that is visible but not active, or active but hidden, is
	// still part of the room.
	for (const MonsterRecord &m : runtimeMonsters)
		if (m.room.equalsIgnoreCase(name) && (m.active || m.visible))
			state.roomMonsters.push_back(m);
	// Disabled timers are copied as well, unlike disabled regions below.
	for (const TimerRecord &t : runtimeTimers)
		if (t.room.equalsIgnoreCase(name))
			state.roomTimers.push_back(t);
	for (const RegionRecord &r : runtimeRegions)
		if (r.enabled && r.room.equalsIgnoreCase(name))
			state.roomRegions.push_back(r);
}

} // namespace Quorvaine
