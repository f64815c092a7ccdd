// The saved-game payload of QuorvaineEngine: the room snapshot, the run-time state of the script
// database and the dialogue blob of the flow, read and written by one routine.

#include "audio/audiostream.h"
#include "common/debug.h"
#include "common/hash-str.h"
#include "common/hashmap.h"
#include "common/ptr.h"
#include "common/serializer.h"
#include "common/stream.h"
#include "common/textconsole.h"

#include "quorvaine/fcmp.h"
#include "quorvaine/flow.h"
#include "quorvaine/quorvaine.h"
#include "quorvaine/resource_manager.h"
#include "quorvaine/save_game.h"
#include "quorvaine/room/actor_placement.h"
#include "quorvaine/script/record_ranges.h"
#include "quorvaine/script/script.h"

namespace Quorvaine {

namespace {

const char kSaveMagicText[] = "QSAV";

int32 normalizeDisc(int32 disc) {
	return disc >= 1 && disc <= 3 ? disc : 1;
}

void logRoomState(const char *label, const SaveRoomState &st) {
	debugC(1, kSaveDebugRoomState,
	       "Quorvaine: %s startup save room state valid=%d disc=%d entrance='%s' room='%s' spawn=(%d,%d,%d) facing=%d music='%s'",
	       label, st.valid ? 1 : 0, st.disc, st.entranceName.c_str(), st.roomName.c_str(), st.x, st.y, st.z, st.facing,
	       st.musicPath.c_str());
}

// Rows 4 to 11 of the payload; the state's own disc travels in row 3.
void syncRoomState(Common::Serializer &s, SaveRoomState &st) {
	byte valid = st.valid ? 1 : 0;
	s.syncAsByte(valid);
	st.valid = valid != 0;
	s.syncString(st.entranceName);
	s.syncString(st.roomName);
	s.syncString(st.musicPath);
	s.syncAsSint32LE(st.x);
	s.syncAsSint32LE(st.y);
	s.syncAsSint32LE(st.z);
	s.syncAsSint32LE(st.facing);
}

// Whether the music a save names decodes on the disc its room is on or, music playing on from a
// room of another disc, on one of the others.
bool savedMusicDecodes(const Common::String &path, ResourceManager &roomDisc) {
	Common::ScopedPtr<Audio::AudioStream> stream(openStartupAudioStream(roomDisc, path, kFcmpWarmupMusic));
	for (int disc = kMinDisc; !stream && disc <= kMaxDisc; ++disc) {
		ResourceManager other;
		if (disc != roomDisc.getCurrentDisc() && other.setCurrentDisc(disc))
			stream.reset(openStartupAudioStream(other, path, kFcmpWarmupMusic));
	}
	return (bool)stream;
}

int64 bytesLeft(const Common::Serializer &s, int64 available) {
	return available < 0 ? -1 : available - (int64)s.bytesSynced();
}

// Whether an object at (x, y) is where play leaves one declared at (baseX, baseY): there, or one
// column off, which marks it as carried away from there.
bool placedAsDeclared(int32 x, int32 y, int32 baseX, int32 baseY) {
	return y == baseY && (int64)x - baseX >= -1 && (int64)x - baseX <= 1;
}

// What tells a record from the others of its table: its name, and for a monster its room too
// (one name may stand for monsters of several rooms).
template<class T>
Common::String recordKey(const T &r) {
	return recordName(r);
}

Common::String recordKey(const MonsterRecord &r) {
	return r.name + '\n' + r.room;
}

// What a town's record fixes that play carries across a change of disc: an object's position,
// depth and room, a monster's most hit points and bounds across the screen, a timer's time.
struct TownDeclaration {
	int32 x = 0;
	int32 y = 0;
	int32 depth = 0;
	Common::String owner;
	int32 mostHitPoints = 0;
	int32 leftBound = 0;
	int32 rightBound = 0;
	int32 time = 0;
};

template<class T>
TownDeclaration declarationOf(const T &) {
	return TownDeclaration();
}

TownDeclaration declarationOf(const ObjectRecord &o) {
	TownDeclaration d;
	d.x = o.baseX;
	d.y = o.baseY;
	d.depth = o.baseZ;
	d.owner = o.baseOwner;
	return d;
}

TownDeclaration declarationOf(const MonsterRecord &m) {
	TownDeclaration d;
	d.mostHitPoints = m.maxHp;
	d.leftBound = m.screenBoundsMin;
	d.rightBound = m.screenBoundsMax;
	return d;
}

TownDeclaration declarationOf(const TimerRecord &t) {
	TownDeclaration d;
	d.time = t.initial;
	return d;
}

// The records a kind has in the towns of the discs, by name: the town of the saved room's disc
// first, the others read only when a saved record is none of its records, or is none of them
// as it was saved. Play changes the town's records but adds none; a disc change keeps those of
// the disc left, and what play made of them there, so a record of a save is one of some disc's
// town, as some disc's town has it.
class TownRecordNames {
public:
	TownRecordNames(const Script &roomTown, int roomDisc) : _roomTown(roomTown), _roomDisc(roomDisc) {}

	template<class T>
	bool declares(const Common::Array<T> Script::*table, const Common::String &key) {
		return declaresSuch(table, key, [](const TownDeclaration &) { return true; });
	}

	// Whether the town of the saved room's disc has a record of the key: the load laid the saved
	// record over that one, which keeps that town's depth, room and most.
	template<class T>
	bool roomTownDeclares(const Common::Array<T> Script::*table, const Common::String &key) {
		return roomNames(table).roomKeys.contains(key);
	}

	// Whether some disc's town has a record of the key for which `fits` holds.
	template<class T, class Fits>
	bool declaresSuch(const Common::Array<T> Script::*table, const Common::String &key, Fits fits) {
		Names &names = roomNames(table);
		if (anyFits(names, key, fits))
			return true;
		if (!names.othersAdded) {
			readOtherTowns();
			for (const Script &town : _otherTowns)
				addNames(names, town.*table);
			names.othersAdded = true;
		}
		return anyFits(names, key, fits);
	}

private:
	typedef Common::HashMap<Common::String, Common::Array<TownDeclaration>, Common::IgnoreCase_Hash,
	                        Common::IgnoreCase_EqualTo>
		DeclarationMap;
	typedef Common::HashMap<Common::String, bool, Common::IgnoreCase_Hash, Common::IgnoreCase_EqualTo> KeySet;
	struct Names {
		DeclarationMap keys;
		KeySet roomKeys;
		bool built = false;
		bool othersAdded = false;
	};

	template<class T>
	Names &roomNames(const Common::Array<T> Script::*table) {
		Names &names = _names[namesIndex(table)];
		if (!names.built) {
			addNames(names, _roomTown.*table);
			for (const T &r : _roomTown.*table)
				names.roomKeys[recordKey(r)] = true;
			names.built = true;
		}
		return names;
	}

	static int namesIndex(const Common::Array<ObjectRecord> Script::*) { return 0; }
	static int namesIndex(const Common::Array<AnimRecord> Script::*) { return 1; }
	static int namesIndex(const Common::Array<RegionRecord> Script::*) { return 2; }
	static int namesIndex(const Common::Array<NpcRecord> Script::*) { return 3; }
	static int namesIndex(const Common::Array<MonsterRecord> Script::*) { return 4; }
	static int namesIndex(const Common::Array<TimerRecord> Script::*) { return 5; }

	template<class T>
	static void addNames(Names &names, const Common::Array<T> &table) {
		for (const T &r : table)
			names.keys[recordKey(r)].push_back(declarationOf(r));
	}

	template<class Fits>
	static bool anyFits(const Names &names, const Common::String &key, Fits fits) {
		const DeclarationMap::const_iterator it = names.keys.find(key);
		if (it == names.keys.end())
			return false;
		for (const TownDeclaration &d : it->second)
			if (fits(d))
				return true;
		return false;
	}

	void readOtherTowns() {
		if (_otherTownsRead)
			return;
		_otherTownsRead = true;
		for (int disc = kMinDisc; disc <= kMaxDisc; ++disc) {
			ResourceManager resources;
			Script town;
			if (disc != _roomDisc && resources.setCurrentDisc(disc) && town.load(resources))
				_otherTowns.push_back(town);
		}
	}

	const Script &_roomTown;
	const int _roomDisc;
	Names _names[6];
	Common::Array<Script> _otherTowns;
	bool _otherTownsRead = false;
};

// Whether every record of a loaded run-time table is one of the towns'; the first that is not
// is warned about.
template<class T>
bool savedRecordsDeclared(TownRecordNames &towns, const Common::Array<T> &saved, const Common::Array<T> Script::*table,
                          const char *kind) {
	for (const T &r : saved) {
		if (!towns.declares(table, recordKey(r))) {
			warning("Quorvaine: saved %s '%s' is none of the town's", kind, recordName(r).c_str());
			return false;
		}
	}
	return true;
}

} // namespace

void QuorvaineEngine::captureCurrentSaveRoomState(const Common::String &entrance, const Common::String &room,
                                                  int32 spawnX, int32 spawnY, int32 spawnZ, int32 facing, int32 disc,
                                                  const Common::String &music) {
	SaveRoomState st;
	st.entranceName = entrance;
	st.roomName = room;
	st.musicPath = _resources && !music.empty() ? _resources->normalizeResourcePath(music) : music;
	st.x = spawnX;
	st.y = spawnY;
	st.z = spawnZ;
	st.facing = facing;
	st.disc = normalizeDisc(disc);
	st.valid = !room.empty();
	_currentSaveRoomState = st;
	_roomExitUnderWay = false;
}

void QuorvaineEngine::captureCurrentSaveRoomState(const SaveRoomState &state) {
	captureCurrentSaveRoomState(state.entranceName, state.roomName, state.x, state.y, state.z, state.facing,
	                            state.disc, state.musicPath);
}

Common::Error QuorvaineEngine::saveGameStream(Common::WriteStream *stream, bool isAutosave) {
	(void)isAutosave;
	if (!stream)
		return Common::kWritingFailed;
	Common::Serializer s(nullptr, stream);
	return syncGame(s);
}

Common::Error QuorvaineEngine::loadGameStream(Common::SeekableReadStream *stream) {
	if (!stream)
		return Common::kReadingFailed;
	Common::Serializer s(stream, nullptr);
	// Each refusal warns its reason; the player is told it with the refusal.
	Common::WarningRecorder refusal;
	return refusal.explain(syncGame(s, stream->size() - stream->pos()));
}

Common::Error QuorvaineEngine::syncGame(Common::Serializer &s, int64 bytesAvailable) {
	s.setVersion(kSaveVersion);
	return s.isSaving() ? saveGame(s) : loadGame(s, bytesAvailable);
}

Common::Error QuorvaineEngine::saveGame(Common::Serializer &s) {
	if (!_script || !_currentSaveRoomState.valid)
		return Common::kWritingFailed;
	s.matchBytes(kSaveMagicText, 4);
	uint32 version = kSaveVersion;
	s.syncAsUint32LE(version);

	SaveRoomState st = _currentSaveRoomState;
	int32 disc = st.disc;
	if (disc <= 0)
		disc = _resources && _resources->getCurrentDisc() > 0 ? _resources->getCurrentDisc() : 1;
	s.syncAsSint32LE(disc);
	logRoomState("saving", st);
	syncRoomState(s, st);
	syncRuntimeSaveState(*_script, s);

	Common::Array<byte> blob;
	if (!_flow || !_flow->buildDialogueSaveStateBlob(blob, kSaveVersion) || blob.empty())
		return Common::kWritingFailed;
	uint32 length = blob.size();
	s.syncAsUint32LE(length);
	s.syncBytes(&blob[0], length);
	return s.err() ? Common::kWritingFailed : Common::kNoError;
}

// Everything is read into scratch objects, and the discs are probed and the town reloaded
// through a resource manager of the load's own: the live script database, the pending and
// current states, the active disc, its texts and fonts, the music and the sounds change only
// once the whole payload proved good and its room was found on a disc. A load first forgets
// what an earlier load left pending, so a failed one leaves nothing pending.
Common::Error QuorvaineEngine::loadGame(Common::Serializer &s, int64 bytesAvailable) {
	if (!_script || !_resources)
		return Common::kReadingFailed;
	clearPendingLoadedSaveRoomState();
	clearPendingLoadedDialogueStateBlob();
	if (!s.matchBytes(kSaveMagicText, 4)) {
		warning("Quorvaine: the save holds no game of this one");
		return Common::kReadingFailed;
	}
	uint32 version = 0;
	s.syncAsUint32LE(version);
	if (s.err()) {
		warning("Quorvaine: the save ends in its header");
		return Common::kReadingFailed;
	}
	if (version != kSaveVersion) {
		warning("Quorvaine: unsupported save version %u, expected %u", version, kSaveVersion);
		return Common::kReadingFailed;
	}
	int32 disc = 0;
	s.syncAsSint32LE(disc);
	SaveRoomState loaded;
	syncRoomState(s, loaded);
	loaded.disc = normalizeDisc(disc);
	if (s.err()) {
		warning("Quorvaine: the save ends before its room is told");
		return Common::kReadingFailed;
	}
	// The player faces one of the four ways, or none yet (the entrance's then).
	if (loaded.facing < kRecordMinFacing || loaded.facing > kRecordMaxFacing) {
		warning("Quorvaine: saved player facing %d is none of the game's", loaded.facing);
		return Common::kReadingFailed;
	}

	Script scratch(*_script);
	if (!syncRuntimeSaveState(scratch, s, bytesLeft(s, bytesAvailable)))
		return Common::kReadingFailed;

	uint32 length = 0;
	s.syncAsUint32LE(length);
	const int64 left = bytesLeft(s, bytesAvailable);
	if (s.err() || length == 0 || (left >= 0 && (int64)length > left)) {
		warning("Quorvaine: the save's conversation state of %u bytes is not what the save holds", length);
		return Common::kReadingFailed;
	}
	Common::Array<byte> blob;
	blob.resize(length);
	s.syncBytes(&blob[0], length);
	if (s.err()) {
		warning("Quorvaine: the save ends inside its conversation state");
		return Common::kReadingFailed;
	}
	if (!loaded.valid || loaded.roomName.empty()) {
		warning("Quorvaine: the save names no room");
		return Common::kReadingFailed;
	}

	const int oldDisc = _resources->getCurrentDisc();
	ResourceManager discResources;
	const int newDisc = resolveLoadedRoomDisc(loaded, discResources);
	if (newDisc <= 0)
		return Common::kReadingFailed;
	loaded.disc = newDisc;
	if (!reloadTownWorld(scratch, discResources)) {
		warning("Quorvaine: unable to reload town script after save restore disc switch %d -> %d", oldDisc, newDisc);
		return Common::kReadingFailed;
	}
	debugC(1, kSaveDebugDiscResolution, "Quorvaine: reloaded town script after save restore disc switch %d -> %d",
	       oldDisc, newDisc);
	// A saved object, animation, region, character, monster or timer that no town declares (its
	// name damaged) would come as a record of its own beside the town's, which would go back to
	// the town's start.
	TownRecordNames towns(scratch, newDisc);
	if (!savedRecordsDeclared(towns, scratch.runtimeObjects, &Script::objects, "object") ||
	    !savedRecordsDeclared(towns, scratch.runtimeAnims, &Script::anims, "animation") ||
	    !savedRecordsDeclared(towns, scratch.runtimeRegions, &Script::regions, "region") ||
	    !savedRecordsDeclared(towns, scratch.runtimeNpcs, &Script::npcs, "character") ||
	    !savedRecordsDeclared(towns, scratch.runtimeMonsters, &Script::monsters, "monster") ||
	    !savedRecordsDeclared(towns, scratch.runtimeTimers, &Script::timers, "timer"))
		return Common::kReadingFailed;
	// An object's position and depth are a town's for it: play only marks one carried away by
	// moving it a column, and moves objects between owners, never nearer or farther. A saved
	// position or depth of its own (a background drawn lower down, or brought in front of the
	// room) is damage.
	// Nor does an object go anywhere but its own room and the inventory: an owner naming another
	// room, or none, would lose it.
	// A monster's hit points go down from its most, and are its most again when it comes back.
	// A record laid over one of the room's town has that town's depth, room and most, but what
	// a change of disc kept of it is the disc left's: a depth, room or most of any disc's town.
	// A record the save adds keeps its own.
	for (const ObjectRecord &o : scratch.runtimeObjects) {
		const bool laidOver = towns.roomTownDeclares(&Script::objects, o.id);
		if (!placedAsDeclared(o.x, o.y, o.baseX, o.baseY) &&
		    !(laidOver && towns.declaresSuch(&Script::objects, o.id, [&](const TownDeclaration &d) {
			      return placedAsDeclared(o.x, o.y, d.x, d.y);
		      }))) {
			warning("Quorvaine: saved object '%s' stands at (%d,%d), not at its own (%d,%d)", o.id.c_str(), o.x, o.y,
			        o.baseX, o.baseY);
			return Common::kReadingFailed;
		}
		if (o.z != o.baseZ &&
		    !(laidOver &&
		      towns.declaresSuch(&Script::objects, o.id, [&](const TownDeclaration &d) { return d.depth == o.z; }))) {
			warning("Quorvaine: saved object '%s' stands at depth %d, not at its own %d", o.id.c_str(), o.z, o.baseZ);
			return Common::kReadingFailed;
		}
		if (!o.owner.equalsIgnoreCase(o.baseOwner) && !o.owner.equalsIgnoreCase(Script::kInventoryOwnerName) &&
		    !(laidOver && towns.declaresSuch(&Script::objects, o.id, [&](const TownDeclaration &d) {
			      return d.owner.equalsIgnoreCase(o.owner);
		      }))) {
			warning("Quorvaine: saved object '%s' is held by '%s', neither its own '%s' nor the inventory", o.id.c_str(),
			        o.owner.c_str(), o.baseOwner.c_str());
			return Common::kReadingFailed;
		}
	}
	for (const MonsterRecord &m : scratch.runtimeMonsters) {
		const Common::String key = recordKey(m);
		// A town may declare a most below 0: the monster starts with it and is never hit.
		const auto countFits = [&](int32 most) { return m.hp >= MIN<int32>(0, most) && m.hp <= MAX<int32>(0, most); };
		if (!countFits(m.maxHp) &&
		    !(towns.roomTownDeclares(&Script::monsters, key) &&
		      towns.declaresSuch(&Script::monsters, key, [&](const TownDeclaration &d) { return countFits(d.mostHitPoints); }))) {
			warning("Quorvaine: saved monster '%s' has %d hit points, not 0 to its most %d", m.name.c_str(), m.hp, m.maxHp);
			return Common::kReadingFailed;
		}
		// Its bounds across the screen are the town's: play does not move them.
		if (towns.roomTownDeclares(&Script::monsters, key) &&
		    !towns.declaresSuch(&Script::monsters, key, [&](const TownDeclaration &d) {
			    return d.leftBound == m.screenBoundsMin && d.rightBound == m.screenBoundsMax;
		    })) {
			warning("Quorvaine: saved monster '%s' keeps to columns %d to %d, not to its own", m.name.c_str(),
			        m.screenBoundsMin, m.screenBoundsMax);
			return Common::kReadingFailed;
		}
	}
	// A timer is set to its town's time; play only counts it down and starts it again, so what
	// is left of it is never more than its time (a count of its own would put its action off for
	// as long as that). Both come from one saved record: the last of its name is laid over the
	// town's first.
	for (const TimerRecord &t : scratch.runtimeTimers) {
		if (t.current > MAX<int32>(t.initial, 0)) {
			warning("Quorvaine: saved timer '%s' has %d left, more than its time %d", t.name.c_str(), t.current,
			        t.initial);
			return Common::kReadingFailed;
		}
		if (towns.roomTownDeclares(&Script::timers, t.name) &&
		    !towns.declaresSuch(&Script::timers, t.name, [&](const TownDeclaration &d) { return d.time == t.initial; })) {
			warning("Quorvaine: saved timer '%s' is set to %d, not to its own time", t.name.c_str(), t.initial);
			return Common::kReadingFailed;
		}
	}
	// The room must be one that can be set up, the placement one it allows, and the dialogue
	// state one the characters can read: the room runner applies them when it enters the room.
	RoomSetupState room;
	if (!scratch.materializeRoomState(loaded.entranceName, loaded.roomName, room, discResources))
		return Common::kReadingFailed;
	// The entrance is the one the room was entered by, or none: a restart of the room goes back
	// through it.
	if (!loaded.entranceName.empty() && !room.entranceName.equalsIgnoreCase(loaded.entranceName)) {
		warning("Quorvaine: saved entrance '%s' is not one of room '%s'", loaded.entranceName.c_str(),
		        loaded.roomName.c_str());
		return Common::kReadingFailed;
	}
	if (!roomAllowsPlacement(room, loaded.x, loaded.y, loaded.z)) {
		warning("Quorvaine: saved placement (%d,%d,%d) lies outside room '%s'", loaded.x, loaded.y, loaded.z,
		        loaded.roomName.c_str());
		return Common::kReadingFailed;
	}
	// The music is played when the room is entered: a file that is not there, or is no sound,
	// would leave the room silent.
	if (!loaded.musicPath.empty() && !savedMusicDecodes(loaded.musicPath, discResources)) {
		warning("Quorvaine: saved music '%s' is not a sound of the game", loaded.musicPath.c_str());
		return Common::kReadingFailed;
	}
	if (!Flow::canReadDialogueSaveStateBlob(*this, blob, kSaveVersion)) {
		warning("Quorvaine: the save's conversation state cannot be read");
		return Common::kReadingFailed;
	}
	if (!activateDisc(newDisc)) {
		warning("Quorvaine: disc %d of the saved room cannot be used", newDisc);
		// The texts are replaced only once the new disc's were read, so the old disc's are
		// still in use and only its archives need mounting again.
		if (oldDisc > 0 && _resources->getCurrentDisc() != oldDisc)
			_resources->setCurrentDisc(oldDisc);
		return Common::kReadingFailed;
	}

	*_script = scratch;
	logRoomState("loaded", loaded);
	_currentSaveRoomState = loaded;
	_roomExitUnderWay = false;
	_pendingLoadedSaveRoomState = loaded;
	_pendingLoadedDisc = (uint32)newDisc;
	_pendingDialogueBlob = blob;
	_pendingDialogueBlobVersion = kSaveVersion;
	return Common::kNoError;
}

bool QuorvaineEngine::probeDiscForRoom(int disc, const SaveRoomState &state, ResourceManager &resources) {
	if (!resources.setCurrentDisc(disc))
		return false;
	Script probe;
	if (!probe.load(resources))
		return false;
	if (probe.hasRoomSetupTarget(state.entranceName, state.roomName))
		return true;
	debugC(1, kSaveDebugDiscResolution, "Quorvaine: loaded room target entrance='%s' room='%s' not present on disc %d",
	       state.entranceName.c_str(), state.roomName.c_str(), disc);
	return false;
}

int QuorvaineEngine::resolveLoadedRoomDisc(const SaveRoomState &state, ResourceManager &resources) {
	if (!_script || !_resources)
		return 0;
	if (probeDiscForRoom(state.disc, state, resources))
		return state.disc;
	for (int disc = 1; disc <= 3; ++disc) {
		if (disc == state.disc || !probeDiscForRoom(disc, state, resources))
			continue;
		debugC(1, kSaveDebugDiscResolution, "Quorvaine: resolved loaded room target entrance='%s' room='%s' on fallback disc %d",
		       state.entranceName.c_str(), state.roomName.c_str(), disc);
		return disc;
	}
	warning("Quorvaine: unable to resolve loaded room target entrance='%s' room='%s' on any mounted disc",
	        state.entranceName.c_str(), state.roomName.c_str());
	return 0;
}

} // End of namespace Quorvaine
