// Saved games: the engine's payload inside the host's save container, and when the game may be
// saved or loaded. A payload is read into a staged state and checked as a whole (counts, indices,
// the resources it names, script positions) before the running game is replaced by it.

#include "tormvale/savegame.h"

#include <string.h>

#include "common/memstream.h"
#include "common/savefile.h"
#include "common/serializer.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "graphics/thumbnail.h"

#include "tormvale/animation.h"
#include "tormvale/midi_player.h"
#include "tormvale/path.h"
#include "tormvale/resources.h"
#include "tormvale/screen.h"
#include "tormvale/script_opcodes.h"
#include "tormvale/sound_resources.h"
#include "tormvale/tormvale.h"

namespace Tormvale {

namespace {

// The language archive serves type 16, so checkSavedSpeech looks for recordings there.
enum { kSavedSpeechType = 16 };

} // End of anonymous namespace

namespace {

// Reads or writes the sections in their order. Loading stops at the first value that cannot be
// right: ok becomes false and why names the value.
class SaveSync {
public:
	// The same calls run for saving and loading, so the order of the fields is written down once.
	// The stream in is needed for loading alone, where the walk graph's bytes are copied from it;
	// for saving it is null.
	SaveSync(Common::Serializer &s, SaveState &st, TormvaleEngine &vm, Common::SeekableReadStream *in)
	    : _s(s), _st(st), _vm(vm), _in(in), _ok(true) {}

	// Runs the sections and leaves why empty on success, which validateSaveState relies on when it
	// tests why.empty().
	bool run(Common::String &why);

private:
	bool sections();
	bool loading() const { return _s.isLoading(); }
	// Keeps the first reason: once one value is wrong, later ones may be read from the wrong place
	// and their complaints would mislead. It returns false so that a caller can fail and return in
	// one statement.
	bool fail(const Common::String &why) {
		if (_ok) {
			_ok = false;
			_why = why;
		}
		return false;
	}
	// The small helpers below do not stop at a read error. This has to be asked before a value
	// that was read is used as a count, a size or the name of a resource.
	bool good() {
		if (_s.err())
			return fail("the saved game ends early");
		return _ok;
	}
	void i16(int16 &v) { _s.syncAsSint16LE(v); }
	void u8(byte &v) { _s.syncAsByte(v); }
	void flag(bool &v) { _s.syncAsByte(v); }
	// Stores a 32-bit field in 16 bits. The field is written back when loading only, so saving
	// leaves the state as it was. A text index of -1 goes out as 65535 and comes back as 65535,
	// not as -1.
	void low16(uint32 &v) {
		uint16 w = (uint16)v;
		_s.syncAsUint16LE(w);
		if (loading())
			v = w;
	}
	// A string is a length byte followed by its characters, with no zero at the end. More than 255
	// characters are cut to 255, so whatever length byte is read fits the 256-byte buffer.
	void str(Common::String &text) {
		byte n = (byte)MIN<uint>(text.size(), 255);
		_s.syncAsByte(n);
		if (loading()) {
			char buffer[256];
			_s.syncBytes((byte *)buffer, n);
			text = Common::String(buffer, n);
		} else {
			_s.syncBytes((byte *)const_cast<char *>(text.c_str()), n);
		}
	}
	// The pak reference after a resource field; when loading, the resource must exist.
	void ref(PakRef &r) {
		// Moves just the three values. Whether they name a resource the game has is found out
		// later, in program and dialog and in validateSaveState.
		str(r.pakName);
		i16(r.pakSlot);
		i16(r.type);
	}
	bool index(int16 v, int16 lo, int16 hi, const char *what) {
		if (v < lo || v > hi)
			return fail(Common::String::format("%s %d lies outside %d to %d", what, v, lo, hi));
		return true;
	}

	// An empty entry takes 2 bytes, a filled one 4. The first field thus decides how much follows,
	// and loading has to take the same branch as saving did.
	void sceneItem(SceneItem &r) {
		i16(r.actorIndex);
		if (r.actorIndex != -1)
			i16(r.itemIndex);
		else if (loading())
			r.clear();
	}
	// An unused combination is a single zero byte, a used one takes 7 bytes.
	void combination(InventoryItemCombination &r) {
		flag(r.used);
		if (r.used) {
			i16(r.item1);
			i16(r.item2);
			i16(r.scriptIndex);
		} else if (loading()) {
			r.clear();
		}
	}
	void inventoryItem(InventoryItem &r, PakRef &pak) {
		// The number is a resource slot of the session that saved, so after loading it only tells
		// filled from empty. The pak reference at the end of the record is what applySaveState
		// loads the animation from, and the slot found then replaces this number.
		i16(r.resourceIndex);
		if (r.resourceIndex == -1) {
			if (loading())
				r.clear();
			return;
		}
		i16(r.frameListIndex);
		// The status travels as one signed byte, wide enough for the -1, 0 and 1 that
		// validateSaveState accepts.
		int8 status = (int8)r.status;
		_s.syncAsSByte(status);
		r.status = status;
		str(r.name);
		i16(r.combinationIndex);
		ref(pak);
	}
	// An empty entry ends after its actor number: 2 bytes against 13 for a filled one.
	void frameSound(ActorFrameSound &r) {
		i16(r.actorIndex);
		if (r.actorIndex == -1)
			return;
		i16(r.soundIndex);
		i16(r.frameListIndex);
		i16(r.frameIndex);
		i16(r.volume);
		flag(r.played);
	}
	// The sprite's pointers to its animation and frame list are not part of the record.
	// restoreActorSprites finds them again from the actor's resource and frameListIndex.
	void sprite(ActorSprite &r) {
		flag(r.used);
		if (!r.used)
			return;
		// The order of this list is the order in the stream. Swapping two entries would keep the
		// size the same and still give older saves the wrong values.
		int16 *values[] = { &r.actorIndex, &r.x,          &r.y,          &r.stepBackX,  &r.stepBackY,
			                &r.overshootX, &r.overshootY, &r.frameXOffs, &r.frameYOffs, &r.scale,
			                &r.boundsX1,   &r.boundsY1,   &r.boundsX2,   &r.boundsY2,   &r.screenX1,
			                &r.screenY1,   &r.screenX2,   &r.screenY2 };
		for (int16 *v : values)
			i16(*v);
		flag(r.walkStepStarted);
		int16 *frames[] = { &r.elementIndex, &r.shownFrameIndex, &r.nextFrameIndex, &r.frameCount,
			                &r.frameTicksLeft, &r.frameListIndex, &r.frameListCount };
		for (int16 *v : frames)
			i16(*v);
	}
	// An actor's record varies in length: the route follows only while a walker is set. The route
	// points live in a separate array because the running game keeps them in its path walkers, not
	// in the actor.
	void actor(Actor &r, PakRef &pak, Common::Array<PathResultItem> &route) {
		i16(r.resourceIndex);
		if (r.resourceIndex == -1) {
			if (loading())
				r.clear();
			return;
		}
		ref(pak);
		i16(r.altAnimationIndex);
		i16(r.animationMode);
		i16(r.pathWalkerIndex);
		i16(r.pathPointIndex);
		i16(r.pathPointsCount);
		// The walker and the point count decide how much is read next, so a stream that has ended
		// must be noticed here.
		if (!good())
			return;
		if (r.pathWalkerIndex >= 0) {
			if (r.pathPointsCount < 0 || r.pathPointsCount > PathSystem::kResultCount) {
				fail(Common::String::format("a walk of %d route points", r.pathPointsCount));
				return;
			}
			// A walk whose animation a script changed keeps its point until the next update
			// ends it: the route is gone, the point one a route can have.
			const int16 lastPoint = r.pathPointsCount == 0 ? (int16)PathSystem::kResultCount : r.pathPointsCount;
			// A walk under way goes on from its second point or a later one.
			const int16 firstPoint = r.pathPointsCount > 1 ? 1 : 0;
			// A route of 5 points allows 1 to 5, a route of a single point 0 or 1, and a route
			// without points 0 up to kResultCount.
			if (r.pathPointIndex < firstPoint || r.pathPointIndex > lastPoint) {
				fail(Common::String::format("route point %d of %d", r.pathPointIndex, r.pathPointsCount));
				return;
			}
			// For saving, captureSaveState has filled the route and set pathPointsCount to its
			// length, so count and points agree in the stream.
			if (loading())
				route.resize(r.pathPointsCount);
			for (PathResultItem &p : route) {
				i16(p.x);
				i16(p.y);
				i16(p.edge);
				i16(p.node);
				i16(p.polygon);
				i16(p.direction);
				i16(p.scale);
				// Each point faces one of the eight ways, or none.
				if (loading() && !_s.err() && (p.direction < -1 || p.direction > 7)) {
					fail(Common::String::format("a route point facing way %d", p.direction));
					return;
				}
			}
		}
		int16 *first[] = { &r.currNode, &r.currEdge, &r.currPolygon, &r.firstFrameListIndex, &r.lastFrameListIndex,
			               &r.minTicks, &r.maxTicks };
		for (int16 *v : first)
			i16(*v);
		// Kept in 32 bits here although the game draws 16-bit waits; checkSavedActorAnimations
		// refuses a larger one.
		_s.syncAsSint32LE(r.randomTicks);
		flag(r.randomAnimationPlaying);
		str(r.backupPakName);
		int16 *second[] = { &r.backupPakSlot, &r.backupFrameListIndex, &r.targetX, &r.targetY, &r.startX, &r.startTopY,
			                &r.fontIndex, &r.inkColor, &r.outlineColor, &r.restX, &r.restY };
		for (int16 *v : second)
			i16(*v);
	}
	// An alternate animation that is not loaded is saved as its -1 alone.
	void altAnimation(AltActorAnimation &r, PakRef &pak) {
		i16(r.resourceIndex);
		if (r.resourceIndex == -1)
			return;
		u8(r.state);
		ref(pak);
	}
	void zone(Zone &r, PakRef &pak) {
		// An unused zone is one byte. Loading resets it, so nothing is left in its fields that a
		// later check could take for real.
		flag(r.used);
		if (!r.used) {
			if (loading())
				r.reset();
			return;
		}
		i16(r.x1);
		i16(r.y1);
		i16(r.x2);
		i16(r.y2);
		_s.syncAsSByte(r.zoneType);
		i16(r.actorIndex);
		i16(r.mouseCursor);
		flag(r.hasText);
		// Copied through an unsigned local because low16 works on uint32. A zone without a text
		// item therefore comes back with 65535, which checkSavedTextItem accepts as "none" for
		// zones.
		uint32 textIndex = (uint32)r.textIndex;
		low16(textIndex);
		r.textIndex = (int32)textIndex;
		str(r.identifier);
		i16(r.textSlot);
		// The reference is there for zones with text only. captureSaveState clears hasText for a
		// zone without a loaded text, so flag and reference match.
		if (r.hasText)
			ref(pak);
	}
	void zoneAction(ZoneAction &r) {
		// Status 0 marks a free action and ends the record after 2 bytes; loading then puts the
		// whole action back to its defaults.
		i16(r.status);
		if (r.status == 0) {
			if (loading())
				r = ZoneAction();
			return;
		}
		int16 *values[] = { &r.zoneActionIndex, &r.zoneIndex,   &r.type,       &r.itemIndex,
			                &r.nodeIndex,       &r.scriptIndex, &r.programIndex, &r.fallbackScriptIndex };
		for (int16 *v : values)
			i16(*v);
		_s.skip(5); // reserved: zeros when saving, dropped when loading
		i16(r.moduleIndex);
		i16(r.sceneIndex);
	}
	void program(SavedProgram &p, int16 programIndex);
	void dialog(SavedDialog &d);
	// An unused text is a single byte. For a used one the reference to its text resource comes
	// last, and validateSaveState compares the page numbers with that resource.
	void screenText(SavedScreenText &t) {
		flag(t.used);
		if (!t.used)
			return;
		u8(t.mode);
		str(t.identifier);
		i16(t.x);
		i16(t.y);
		flag(t.centered);
		i16(t.textSlot);
		i16(t.actorIndex);
		_s.syncAsUint32LE(t.talkieEndTicks);
		i16(t.talkieIndex);
		i16(t.chunkCount);
		i16(t.chunkIndex);
		flag(t.lookText);
		int16 *values[] = { &t.textIndex, &t.fontIndex, &t.color1, &t.color2, &t.drawX,
			                &t.drawY,     &t.lineCount, &t.width,  &t.height, &t.fontHeight };
		for (int16 *v : values)
			i16(*v);
		ref(t.ref);
	}

	Common::Serializer &_s;
	SaveState &_st;
	TormvaleEngine &_vm;
	Common::SeekableReadStream *_in;
	bool _ok;
	Common::String _why;
};

namespace {

// Gives a loaded resource slot back when it goes out of scope.
struct HeldResource {
	// A slot of -1 holds nothing, which is the case while saving. The manager is kept by reference
	// and has to outlive the holder.
	HeldResource(ResourceManager &res, int16 slot) : _res(res), _slot(slot) {}
	~HeldResource() {
		if (_slot >= 0)
			_res.unload(_slot);
	}
	ResourceManager &_res;
	int16 _slot;
};

} // End of anonymous namespace

// When loading, the program itself is loaded before its scripts are read, because a script's
// offset can be judged only against its instructions. The scripts form a table of fixed length, in
// which a stopped script is one zero byte.
void SaveSync::program(SavedProgram &p, int16 programIndex) {
	i16(p.resourceIndex);
	if (p.resourceIndex == -1)
		return;
	ref(p.ref);
	if (!good())
		return;
	// Program 1 is the module's, stored as type 0, and program 0 the scene's, stored as type 10.
	const int16 expectedType = programIndex == 1 ? 0 : 10;
	const ScriptResource *resource = nullptr;
	int16 slot = -1;
	if (loading()) {
		// The type is compared first, and hasResource answers for a pak or slot the game lacks
		// without stopping it. Only then is the program read.
		if (p.ref.type != expectedType || !_vm._resLoader->hasResource(p.ref.pakName, p.ref.pakSlot, p.ref.type)) {
			fail(Common::String::format("script program %s slot %d", p.ref.pakName.c_str(), p.ref.pakSlot));
			return;
		}
		Common::String damage;
		slot = _vm._res->tryLoad<ScriptResource>(p.ref.pakName, p.ref.pakSlot, p.ref.type, damage);
		if (slot < 0) {
			fail("it names a script program the game cannot read: " + damage);
			return;
		}
		resource = _vm._res->get<ScriptResource>(slot);
		// Not part of the stream: savedScriptExists needs it later to tell whether a script number
		// belongs to the program.
		p.scriptCount = (int16)MIN<uint>(resource->getCount(), ScriptProgram::kScriptCount);
	}
	// tryLoad made this function a holder of the program. From here on, each return gives it back,
	// including those for a bad script.
	HeldResource held(*_vm._res, slot);
	for (int i = 0; i < ScriptProgram::kScriptCount; i++) {
		SavedScript &sc = p.scripts[i];
		// Starts from the defaults, so a stopped script keeps no values from before.
		if (loading())
			sc = SavedScript();
		u8(sc.status);
		if (sc.status == 0)
			continue;
		_s.syncAsUint32LE(sc.codeOffset);
		i16(sc.soundIndex);
		i16(sc.zoneIndex);
		flag(sc.zoneWaitFlag);
		i16(sc.textIndex);
		_s.syncAsSint32LE(sc.waitTicks);
		i16(sc.waitScriptIndex);
		i16(sc.speakerIndex);
		i16(sc.actorIndex);
		i16(sc.waitValue);
		i16(sc.waitFrameIndex);
		// Two reserved bytes: zero when saving, read and dropped when loading.
		uint16 reserved = 0;
		_s.syncAsUint16LE(reserved);
		if (!good())
			return;
		// A waiting script waits on a partner script, a zone, an actor or a sound the game has.
		const bool waitsOk = sc.status <= kScriptWaitActorFrame && sc.waitScriptIndex >= -1 &&
		                     sc.waitScriptIndex < ScriptProgram::kScriptCount &&
		                     (sc.status != kScriptWaitSync || sc.waitScriptIndex >= 0) && sc.zoneIndex >= -1 &&
		                     sc.zoneIndex < 50 && sc.actorIndex >= -1 && sc.actorIndex < 20 && sc.speakerIndex >= -1 &&
		                     sc.speakerIndex < 20 && sc.soundIndex >= -1 &&
		                     sc.soundIndex < 25 && sc.textIndex >= -1 && sc.textIndex < 3;
		// The numbers have to fit the tables they index: a zone of 49 passes and 50 does not, an
		// actor of 19 passes and 20 does not. -1 stands for none, except that a script waiting in
		// sync must name its partner.
		if (loading() && !waitsOk) {
			fail(Common::String::format("script %d of program %d waits in state %d on what the game does not have", i,
			                            programIndex, sc.status));
			return;
		}
		// A sleep lasts the 16-bit count of ticks its instruction gives, and only counts down from
		// there: a longer one would hold its script for days.
		if (loading() && sc.waitTicks > INT16_MAX) {
			fail(Common::String::format("script %d of program %d sleeps %d ticks, longer than a sleep of the game (%d)",
			                            i, programIndex, sc.waitTicks, INT16_MAX));
			return;
		}
		// A running script goes on from where an instruction begins or ends, never from inside
		// one's operands.
		if (loading() && (i >= p.scriptCount || !isInstructionBoundary(resource->getScript(i),
		                                                               resource->getScriptSize(i), sc.codeOffset))) {
			// The script number is compared with scriptCount first, because getScript stops the
			// game for a number the program lacks. The loading test comes before both, since no
			// program is loaded while saving.
			fail(Common::String::format("script %d of program %d at offset %u", i, programIndex, sc.codeOffset));
			return;
		}
	}
}

// The stream holds one flag per keyword but not how many there are. The number comes from the text
// resource, which therefore has to be loaded before the flags can be read.
void SaveSync::dialog(SavedDialog &d) {
	flag(d.used);
	if (!d.used)
		return;
	str(d.pakName);
	i16(d.pakSlot);
	if (!good())
		return;
	if (loading()) {
		// The keyword count is the text resource's item count.
		if (!_vm._resLoader->hasResource(d.pakName, d.pakSlot, 3)) {
			fail(Common::String::format("dialog texts %s slot %d", d.pakName.c_str(), d.pakSlot));
			return;
		}
		Common::String damage;
		// The resource has to be known to exist here, as with the script programs; tryLoad then
		// reports bytes that cannot be read as texts.
		const int16 slot = _vm._res->tryLoad<TextResource>(d.pakName, d.pakSlot, 3, damage);
		if (slot < 0) {
			fail("it names dialog texts the game cannot read: " + damage);
			return;
		}
		d.enabled.resize(_vm._res->get<TextResource>(slot)->getCount());
		// Only the count was needed. The resource stays decoded in its slot, so later loads can
		// share it unless a purge comes first.
		_vm._res->unload(slot);
	}
	for (uint i = 0; i < d.enabled.size(); i++) {
		bool enabled = d.enabled[i] != 0;
		flag(enabled);
		d.enabled[i] = enabled ? 1 : 0;
	}
}

bool SaveSync::run(Common::String &why) {
	// good is asked once more so that an end of the stream in the last section is noticed too.
	const bool ok = sections() && good();
	why = ok ? Common::String() : _why;
	return ok;
}

// The order of the statements is the format of a saved game. A new field needs a higher
// kSaveVersion and a version test like the one for the palette progress below, or older saves
// would be read shifted from that point on.
bool SaveSync::sections() {
	SaveState &st = _st;
	int16 *scene[] = { &st.currModuleNum, &st.currSceneNum, &st.newModuleNum,
		               &st.newSceneNum,   &st.prevModuleNum, &st.prevSceneNum };
	for (int16 *v : scene)
		i16(*v);
	i16(st.queuedZoneActionType);
	// As in the records above, the slot number only says whether a resource was loaded, and the
	// reference that follows exists in that case alone.
	i16(st.backgroundResourceIndex);
	if (st.backgroundResourceIndex != -1)
		ref(st.background);
	i16(st.cameraX);
	i16(st.cameraY);
	flag(st.cameraLocked);
	i16(st.cameraFollowActor);
	i16(st.backgroundObjectsResourceIndex);
	if (st.backgroundObjectsResourceIndex != -1)
		ref(st.backgroundObjects);
	for (int16 &v : st.globalVars)
		i16(v);
	for (int16 &v : st.moduleVars)
		i16(v);
	flag(st.scenePaletteSet);
	// Both palettes are written in full, 768 bytes each, even when their flags say they are not
	// set. The position of what follows does not depend on the flags.
	_s.syncBytes(st.scenePalette, 768);
	flag(st.screenPaletteSet);
	_s.syncBytes(st.screenPalette, 768);
	for (SavedPalette &t : st.paletteTasks) {
		flag(t.active);
		i16(t.reserved);
		i16(t.value1);
		i16(t.value2);
		i16(t.value3);
	}
	// A fade or an alarm under way goes on from where it stood.
	if (_s.getVersion() >= 3) {
		// The version comes from readSaveState or saveGameStream, which set it on the serializer
		// before this runs. A version 2 save goes straight on to the walk graph.
		for (SavedPalette &t : st.paletteTasks)
			i16(t.countdown);
		i16(st.fadeTicksPerStep);
		i16(st.fadeLevel);
		i16(st.alarmLevel);
		i16(st.alarmLevelStep);
		// Tells validateSaveState and applySaveState that the values above were really in the
		// save. Without it the first skips its palette checks and the second restarts the tasks.
		st.paletteProgressSaved = true;
	}
	// The sections above hold plain values and were read without looking; the walk graph checks
	// itself and needs a sound stream.
	if (!good())
		return false;

	// The walk graph checks its own section; loading keeps its bytes for when the game is
	// replaced.
	if (loading()) {
		// The graph is read into a throwaway PathSystem, which both checks it and shows how long
		// its section is. If it runs from byte 5000 to 9200, the 4200 bytes are copied into
		// pathSection, and applySaveState reads the real graph from them. The running graph is not
		// touched.
		const int64 start = _in->pos();
		PathSystem staging;
		if (!staging.syncState(_s))
			return fail("the walk graph does not hold together");
		const int64 end = _in->pos();
		st.pathSection.resize((uint32)(end - start));
		_in->seek(start);
		_in->read(st.pathSection.data(), st.pathSection.size());
		// The serializer reads from the same stream, so it must stand behind the section again
		// before the next field.
		_in->seek(end);
	} else {
		// Saving writes the running graph directly; captureSaveState does not copy it.
		_vm._pathSystem->syncState(_s);
	}

	// This table and the others looped over by count() have a fixed length that is not in the
	// stream. Changing the size of one changes the format.
	for (int i = 0; i < st.sceneItems.count(); i++)
		sceneItem(st.sceneItems[i]);
	for (int i = 0; i < st.combinations.count(); i++)
		combination(st.combinations[i]);
	i16(st.inventoryItemCursor);
	i16(st.inventoryItemsCount);
	for (int i = 0; i < st.inventoryItems.count(); i++)
		inventoryItem(st.inventoryItems[i], st.inventoryItemRefs[i]);
	i16(st.inventorySlotElement);
	i16(st.inventoryItemsAnimation);
	if (st.inventoryItemsAnimation != -1)
		ref(st.inventoryAnimation);
	i16(st.actorFrameSoundsCount);
	// With a count of 0 the table is missing from the stream. captureSaveState raises the count
	// when the table holds sounds, so that none are lost.
	if (st.actorFrameSoundsCount > 0) {
		for (int i = 0; i < st.actorFrameSounds.count(); i++)
			frameSound(st.actorFrameSounds[i]);
	}
	flag(st.zoneActionFlag);
	i16(st.mainActorIndex);
	flag(st.mainActorSet);
	i16(st.cameraFollowOffsetX);
	i16(st.cameraFollowOffsetY);
	for (int i = 0; i < st.actorSprites.count(); i++)
		sprite(st.actorSprites[i]);
	// good is asked for each actor because a bad route leaves the rest of its record unread, and
	// the next actor would start in the wrong place.
	for (int i = 0; i < st.actors.count() && good(); i++)
		actor(st.actors[i], st.actorRefs[i], st.actorRoutes[i]);
	for (int i = 0; i < st.altAnimations.count(); i++)
		altAnimation(st.altAnimations[i], st.altAnimationRefs[i]);
	for (int i = 0; i < st.zones.count(); i++)
		zone(st.zones[i], st.zoneRefs[i]);
	i16(st.currZoneIndex);
	flag(st.savedMainActorWalking);
	i16(st.savedMainActorWalkX);
	i16(st.savedMainActorWalkY);
	zoneAction(st.savedZoneAction);
	zoneAction(st.currZoneAction);
	for (int i = 0; i < st.zoneActions.count(); i++)
		zoneAction(st.zoneActions[i]);
	i16(st.queuedZoneActionIndex);
	if (!good())
		return false;

	i16(st.lipSyncX);
	i16(st.lipSyncY);
	i16(st.lipSyncScriptIndex);
	i16(st.lipSyncActorIndex);
	i16(st.lipSyncResourceIndex);
	if (st.lipSyncResourceIndex != -1) {
		ref(st.lipSync);
		// The array holds two numbers per channel, the ticks left and the item count, and the
		// stream gives the number of channels: three channels are 6 numbers and n is 3.
		uint16 n = (uint16)(st.lipSyncChannels.size() / 2);
		_s.syncAsUint16LE(n);
		if (!good())
			return false;
		if (loading()) {
			// Checked before the resize, so a wrong count cannot make the array larger than a
			// recording's channels.
			if (n > LipSyncSoundResource::kMaxChannels)
				return fail(Common::String::format("%u lip-sync channels", n));
			st.lipSyncChannels.resize(2u * n);
		}
		for (int16 &v : st.lipSyncChannels)
			i16(v);
	}
	i16(st.enterSceneScriptIndex);
	i16(st.enterSceneScriptProgram);
	i16(st.leaveSceneScriptIndex);
	i16(st.leaveSceneScriptProgram);
	// The programs and dialogs below load resources by the names they read, so an earlier failure
	// has to end the run here.
	if (!good())
		return false;
	// Program 0 is the scene's and program 1 the module's; program picks the expected resource
	// type by this number.
	program(st.programs[0], 0);
	program(st.programs[1], 1);
	for (SavedDialog &d : st.dialogs) {
		if (!good())
			return false;
		dialog(d);
	}
	for (int16 &v : st.dialogKeywordIndices)
		i16(v);
	i16(st.dialogKeywordsCount);
	i16(st.currDialogIndex);
	i16(st.dialogMaxKeywordWidth);
	i16(st.dialogKeywordHeight);
	i16(st.dialogSelectedKeyword);
	flag(st.dialogActive);
	flag(st.dialogEnded);
	i16(st.userInputCounter);
	for (SavedColor &c : st.textColors) {
		u8(c.ink);
		u8(c.outline);
	}
	for (SavedScreenText &t : st.screenTexts)
		screenText(t);
	flag(st.screenTextShowing);
	flag(st.screenTextFlag);
	for (int i = 0; i < 3; i++) {
		// Whether a slot plays a digital recording is not saved: applySaveState works it out from
		// the pak name.
		MusicSlot &m = st.musicSlots[i];
		i16(m.resourceIndex);
		if (m.resourceIndex == -1)
			continue;
		ref(st.musicRefs[i]);
		flag(m.volumeSet);
		low16(m.volume);
		flag(m.resumeAfterSuspend);
		flag(m.keepLoaded);
		flag(m.playing);
		flag(m.loop);
		i16(m.loopCount);
	}
	for (SavedSound &snd : st.sounds) {
		i16(snd.resourceIndex);
		// An empty sound slot takes 2 bytes. The record has no play position, so a restored loop
		// starts from its beginning.
		if (snd.resourceIndex == -1)
			continue;
		ref(snd.ref);
		flag(snd.volumeSet);
		low16(snd.volume);
		flag(snd.loopForever);
		flag(snd.keepLoaded);
	}
	return good();
}

} // End of anonymous namespace

// Starts as a game in which nothing is loaded: -1 wherever a number would name a resource, scene
// or script. Loading leaves fields alone when their record is absent, so these defaults are what
// validateSaveState and applySaveState find there.
SaveState::SaveState()
    : currModuleNum(-1), currSceneNum(-1), newModuleNum(-1), newSceneNum(-1), prevModuleNum(-1), prevSceneNum(-1),
      queuedZoneActionType(-1), backgroundResourceIndex(-1), cameraX(0), cameraY(0), cameraLocked(false),
      cameraFollowActor(-1), backgroundObjectsResourceIndex(-1), scenePaletteSet(false), screenPaletteSet(false),
      inventoryItemCursor(-1), inventoryItemsCount(0), inventorySlotElement(0), inventoryItemsAnimation(-1),
      actorFrameSoundsCount(0), zoneActionFlag(false), mainActorIndex(-1), mainActorSet(false),
      cameraFollowOffsetX(0), cameraFollowOffsetY(0), currZoneIndex(-1), savedMainActorWalking(false),
      savedMainActorWalkX(0), savedMainActorWalkY(0), queuedZoneActionIndex(-1), lipSyncX(0), lipSyncY(0),
      lipSyncScriptIndex(-1), lipSyncActorIndex(-1), lipSyncResourceIndex(-1), enterSceneScriptIndex(-1),
      enterSceneScriptProgram(-1), leaveSceneScriptIndex(-1), leaveSceneScriptProgram(-1), dialogKeywordsCount(0),
      currDialogIndex(-1), dialogMaxKeywordWidth(0), dialogKeywordHeight(0), dialogSelectedKeyword(-1),
      dialogActive(false), dialogEnded(false), userInputCounter(0), screenTextShowing(false), screenTextFlag(false) {
	for (int16 &v : globalVars)
		v = 0;
	for (int16 &v : moduleVars)
		v = 0;
	memset(scenePalette, 0, sizeof(scenePalette));
	memset(screenPalette, 0, sizeof(screenPalette));
	for (int16 &v : dialogKeywordIndices)
		v = -1;
}

// The serializer decides the direction. When loading, in must be the stream the serializer reads
// from; when saving it may be null.
bool syncSaveState(Common::Serializer &s, SaveState &state, TormvaleEngine &vm, Common::SeekableReadStream *in,
                   Common::String &why) {
	SaveSync sync(s, state, vm, in);
	return sync.run(why);
}

namespace {

// Stream order of the text display colour records: displays 2, 4, 5, 1, 0 and 3.
const int16 kSavedColorRecords[6] = { 4, 5, 2, 3, 0, 1 };

} // End of anonymous namespace

// getSlotInfo stops the game for a slot outside the table, so callers have to rule out -1 before
// they ask.
void TormvaleEngine::refOf(int16 slot, PakRef &ref) const {
	_res->getSlotInfo(slot, ref.pakName, ref.pakSlot, &ref.type);
}

// Copies the running game into a state without changing the game. Slot numbers mean something in
// this session only, so next to each loaded resource goes its pak name, pak slot and type. The
// walk graph is missing here on purpose: SaveSync writes it from the running path system.
void TormvaleEngine::captureSaveState(SaveState &st) const {
	st.currModuleNum = _currModuleNum;
	st.currSceneNum = _currSceneNum;
	st.newModuleNum = _newModuleNum;
	st.newSceneNum = _newSceneNum;
	st.prevModuleNum = _prevModuleNum;
	st.prevSceneNum = _prevSceneNum;
	// The value has another name in the state; applySaveState puts it back into the same member.
	st.queuedZoneActionType = _fallbackZoneActionValue;
	st.backgroundResourceIndex = _backgroundResourceIndex;
	if (_backgroundResourceIndex != -1)
		refOf(_backgroundResourceIndex, st.background);
	st.cameraX = _cameraX;
	st.cameraY = _cameraY;
	st.cameraLocked = _cameraLocked;
	st.cameraFollowActor = _cameraFollowActor;
	st.backgroundObjectsResourceIndex = _backgroundObjectsResourceIndex;
	if (_backgroundObjectsResourceIndex != -1)
		refOf(_backgroundObjectsResourceIndex, st.backgroundObjects);
	// The sizes are taken from the state's arrays, and applySaveState copies back with the same
	// ones, so both sides have to keep arrays of equal length.
	memcpy(st.globalVars, _globalScriptVars, sizeof(st.globalVars));
	memcpy(st.moduleVars, _moduleScriptVars, sizeof(st.moduleVars));
	st.scenePaletteSet = _scenePaletteSet;
	st.screenPaletteSet = _screenPaletteSet;
	memcpy(st.scenePalette, _scenePalette, 768);
	memcpy(st.screenPalette, _screenPalette, 768);
	// The countdown shows how far a running task has come. Without it a task would begin its wait
	// anew after loading.
	for (int i = 0; i < 5; i++) {
		st.paletteTasks[i].active = _paletteTasks[i].active;
		st.paletteTasks[i].reserved = _paletteTasks[i].reserved;
		st.paletteTasks[i].value1 = _paletteTasks[i].value1;
		st.paletteTasks[i].value2 = _paletteTasks[i].value2;
		st.paletteTasks[i].value3 = _paletteTasks[i].value3;
		st.paletteTasks[i].countdown = _paletteTasks[i].countdown;
	}
	st.fadeTicksPerStep = _fadeTicksPerStep;
	st.fadeLevel = _fadeLevel;
	st.alarmLevel = _alarmLevel;
	st.alarmLevelStep = _alarmLevelStep;
	st.sceneItems = _sceneItems;
	st.combinations = _inventoryItemCombinations;
	st.inventoryItemCursor = _inventoryItemCursor;
	st.inventoryItemsCount = _inventoryItemsCount;
	st.inventoryItems = _inventoryItems;
	// References of empty items stay at their defaults, since an empty item has no slot to ask
	// about.
	for (int i = 0; i < _inventoryItems.count(); i++) {
		if (!_inventoryItems[i].isEmpty())
			refOf(_inventoryItems[i].resourceIndex, st.inventoryItemRefs[i]);
	}
	st.inventorySlotElement = _inventorySlotElement;
	st.inventoryItemsAnimation = _inventoryItemsAnimation;
	if (_inventoryItemsAnimation != -1)
		refOf(_inventoryItemsAnimation, st.inventoryAnimation);
	// The table is written whenever it holds a sound, whatever the running count says.
	int16 frameSounds = 0;
	for (int i = 0; i < _actorFrameSounds.count(); i++)
		frameSounds += _actorFrameSounds[i].isEmpty() ? 0 : 1;
	// With two sounds in the table and a running count of 0, 2 is saved, and the table is written.
	// With two sounds and a count of 5, the 5 stays. An empty table keeps the count as it is.
	st.actorFrameSoundsCount = frameSounds > 0 ? MAX<int16>(frameSounds, _actorFrameSoundsCount) : _actorFrameSoundsCount;
	st.actorFrameSounds = _actorFrameSounds;
	st.zoneActionFlag = _zoneActionFlag;
	st.mainActorIndex = _mainActorIndex;
	st.mainActorSet = _mainActorSet;
	st.cameraFollowOffsetX = _cameraFollowOffsetX;
	st.cameraFollowOffsetY = _cameraFollowOffsetY;
	st.actorSprites = _actorSprites;
	st.actors = _actors;
	for (int i = 0; i < _actors.count(); i++) {
		const Actor &a = _actors[i];
		if (a.isEmpty())
			continue;
		refOf(a.resourceIndex, st.actorRefs[i]);
		st.actorRoutes[i].clear();
		// Only a walker number inside the table may be followed to its points.
		if (a.pathWalkerIndex >= 0 && a.pathWalkerIndex < _pathWalkers.count()) {
			const int16 n = CLIP<int16>(a.pathPointsCount, 0, PathSystem::kResultCount);
			for (int p = 0; p < n; p++)
				st.actorRoutes[i].push_back(_pathWalkers[a.pathWalkerIndex].points[p]);
			// The clipped number replaces the actor's own in the state, so that as many points are
			// announced as the route holds.
			st.actors[i].pathPointsCount = n;
		}
	}
	st.altAnimations = _altActorAnimations;
	for (int i = 0; i < _altActorAnimations.count(); i++) {
		if (!_altActorAnimations[i].isEmpty())
			refOf(_altActorAnimations[i].resourceIndex, st.altAnimationRefs[i]);
	}
	st.zones = _zones;
	for (int i = 0; i < _zones.count(); i++) {
		// A zone whose text never loaded is saved as one without text.
		if (_zones[i].used && _zones[i].hasText && _zones[i].textSlot == -1)
			st.zones[i].hasText = false;
		// Asks the corrected copy in st, not the running zone. A zone whose text slot is -1 has
		// lost its hasText there and does not reach refOf.
		if (st.zones[i].used && st.zones[i].hasText)
			refOf(_zones[i].textSlot, st.zoneRefs[i]);
	}
	st.currZoneIndex = _currZoneIndex;
	st.savedMainActorWalking = _savedMainActorWalking;
	st.savedMainActorWalkX = _savedMainActorWalkX;
	st.savedMainActorWalkY = _savedMainActorWalkY;
	st.savedZoneAction = _savedZoneAction;
	st.currZoneAction = _currZoneAction;
	st.zoneActions = _zoneActions;
	st.queuedZoneActionIndex = _queuedZoneActionIndex;
	st.lipSyncX = _lipSyncX;
	st.lipSyncY = _lipSyncY;
	st.lipSyncScriptIndex = _lipSyncScriptIndex;
	st.lipSyncActorIndex = _lipSyncActorIndex;
	st.lipSyncResourceIndex = _lipSyncAnimationSlot;
	st.lipSyncChannels.clear();
	if (_lipSyncAnimationSlot != -1) {
		refOf(_lipSyncAnimationSlot, st.lipSync);
		for (const LipSyncChannelStatus &c : _lipSyncChannelStatus) {
			// Ticks first, then items; applySaveState takes them apart in the same order.
			st.lipSyncChannels.push_back(c.ticksLeft);
			st.lipSyncChannels.push_back(c.itemCount);
		}
	}
	st.enterSceneScriptIndex = _enterSceneScriptIndex;
	st.enterSceneScriptProgram = _enterSceneScriptProgram;
	st.leaveSceneScriptIndex = _leaveSceneScriptIndex;
	st.leaveSceneScriptProgram = _leaveSceneScriptProgram;
	for (int p = 0; p < 2; p++) {
		const ScriptProgram &program = _scriptPrograms[p];
		SavedProgram &sp = st.programs[p];
		sp.resourceIndex = program.resourceSlot;
		// The scripts of a program that is not loaded stay at their defaults; SaveSync does not
		// write them either.
		if (program.resourceSlot == -1)
			continue;
		refOf(program.resourceSlot, sp.ref);
		for (int i = 0; i < ScriptProgram::kScriptCount; i++) {
			const Script &s = program.scripts[i];
			SavedScript &ss = sp.scripts[i];
			ss.status = s.status;
			// A pointer means nothing in the next session, so the distance from the script's start
			// is saved: 12 bytes past codeStart becomes 12. Without either pointer the offset is
			// 0.
			ss.codeOffset = s.ip && s.codeStart ? (uint32)(s.ip - s.codeStart) : 0;
			ss.soundIndex = s.soundIndex;
			ss.zoneIndex = s.zoneIndex;
			ss.zoneWaitFlag = s.waitForZoneEnter != 0;
			ss.textIndex = s.screenTextIndex;
			ss.waitTicks = s.sleepCounter;
			ss.waitScriptIndex = s.syncScriptIndex;
			// The names cross over here: the script's actorIndex is saved as speakerIndex, and its
			// waitActorIndex as actorIndex. applySaveState crosses them back, so a change on one
			// side needs the same change on the other.
			ss.speakerIndex = s.actorIndex;
			ss.actorIndex = s.waitActorIndex;
			ss.waitValue = s.altAnimationIndex;
			ss.waitFrameIndex = s.waitFrameIndex;
		}
	}
	for (int i = 0; i < _dialogs.count(); i++) {
		const Dialog &d = _dialogs[i];
		SavedDialog &sd = st.dialogs[i];
		sd.used = d.used;
		sd.pakName = d.pakName;
		sd.pakSlot = d.pakSlot;
		sd.enabled.clear();
		// Only the on or off state of the keywords is kept. The keywords themselves come from the
		// text resource again when the game is restored.
		for (const DialogKeyword &k : d.keywords)
			sd.enabled.push_back(k.enabled ? 1 : 0);
	}
	memcpy(st.dialogKeywordIndices, _dialogKeywordIndices, sizeof(st.dialogKeywordIndices));
	st.dialogKeywordsCount = _dialogKeywordsCount;
	st.currDialogIndex = _currDialogIndex;
	st.dialogMaxKeywordWidth = _dialogMaxKeywordWidth;
	st.dialogKeywordHeight = _dialogKeywordHeight;
	st.dialogSelectedKeyword = _dialogSelectedKeyword;
	st.dialogActive = _dialogActive;
	st.dialogEnded = _dialogEnded;
	st.userInputCounter = _userInputCounter;
	for (int i = 0; i < 6; i++) {
		// Position i of the stream holds record kSavedColorRecords[i]: the first pair comes from
		// record 4, the second from record 5. applySaveState goes through the same table, so each
		// pair returns to its record.
		st.textColors[i].ink = _textDisplayColors[kSavedColorRecords[i]].ink;
		st.textColors[i].outline = _textDisplayColors[kSavedColorRecords[i]].outline;
	}
	for (int i = 0; i < _screenTexts.count(); i++) {
		const ScreenText &t = _screenTexts[i];
		SavedScreenText &st2 = st.screenTexts[i];
		st2.used = t.used;
		// The rest of an unused text is not copied, and its text slot is not asked for.
		if (!t.used)
			continue;
		st2.mode = t.mode;
		st2.identifier = t.identifier;
		st2.x = t.x;
		st2.y = t.y;
		st2.centered = t.centered;
		st2.textSlot = t.textSlot;
		st2.actorIndex = t.actorIndex;
		st2.talkieEndTicks = t.talkieEndTicks;
		st2.talkieIndex = t.talkieIndex;
		st2.chunkCount = t.chunkCount;
		st2.chunkIndex = t.chunkIndex;
		st2.lookText = t.inventoryMode != 0;
		st2.textIndex = t.textIndex;
		st2.fontIndex = t.fontIndex;
		st2.color1 = t.color1;
		st2.color2 = t.color2;
		st2.drawX = t.drawX;
		st2.drawY = t.drawY;
		st2.lineCount = t.lineCount;
		st2.width = t.width;
		st2.height = t.height;
		st2.fontHeight = t.fontHeight;
		// A text in use has to hold its text resource, since the slot is asked for without a test
		// for -1.
		refOf(t.textSlot, st2.ref);
	}
	st.screenTextShowing = _screenTextShowing;
	st.screenTextFlag = _screenTextHasTalkie;
	for (int16 i = 0; i < 3; i++) {
		// The whole slot is copied, old resource number included; that number is replaced when the
		// music is loaded again.
		st.musicSlots[i] = _musicSlots[i];
		if (!_musicSlots[i].isEmpty())
			refOf(_musicSlots[i].resourceIndex, st.musicRefs[i]);
	}
	for (int16 i = 0; i < 25; i++) {
		const SoundSlot &slot = _soundSlots[i];
		SavedSound &ss = st.sounds[i];
		ss.resourceIndex = slot.resourceSlot;
		// An empty slot is saved as its -1 and nothing more.
		if (slot.resourceSlot == -1)
			continue;
		refOf(slot.resourceSlot, ss.ref);
		ss.volumeSet = slot.volumeSet;
		ss.volume = slot.volume;
		ss.loopForever = slot.endless;
		ss.keepLoaded = slot.moduleSound;
	}
}

// The class has to be the one applySaveState loads the type as. Slots are shared by holders of the
// same class only, so a different class here would decode the resource a second time in a slot of
// its own. Types not listed are read as animations.
int16 TormvaleEngine::tryLoadResourceOfType(const PakRef &ref, Common::String &why) {
	switch (ref.type) {
	case 0:
	case 10:
		return _res->tryLoad<ScriptResource>(ref.pakName, ref.pakSlot, ref.type, why);
	case 1:
		return _res->tryLoad<PictureResource>(ref.pakName, ref.pakSlot, ref.type, why);
	case 3:
		return _res->tryLoad<TextResource>(ref.pakName, ref.pakSlot, ref.type, why);
	case 12:
		return _res->tryLoad<SoundResource>(ref.pakName, ref.pakSlot, ref.type, why);
	case 13:
		return _res->tryLoad<MidiResource>(ref.pakName, ref.pakSlot, ref.type, why);
	default: // the animations: scene objects, actors, items, panels, faces
		return _res->tryLoad<AnimationResource>(ref.pakName, ref.pakSlot, ref.type, why);
	}
}

// A saved reference names a resource of the kind the game reads there, which the game holds and
// which reads as that kind.
bool TormvaleEngine::checkSaveResource(const PakRef &ref, int16 type, Common::String &why) {
	// The type is compared first, so that the lookups after it work with the type the caller
	// expects and not with a number from the save.
	if (ref.type != type) {
		why = Common::String::format("it names %s slot %d as a resource of type %d where one of type %d belongs",
		                             ref.pakName.c_str(), ref.pakSlot, ref.type, type);
		return false;
	}
	if (!_resLoader->hasResource(ref.pakName, ref.pakSlot, type)) {
		why = Common::String::format("it names %s slot %d, which the game does not hold", ref.pakName.c_str(),
		                             ref.pakSlot);
		return false;
	}
	Common::String damage;
	const int16 slot = tryLoadResourceOfType(ref, damage);
	if (slot < 0) {
		why = "it names a resource that is not what it should be: " + damage;
		return false;
	}
	// The check keeps no hold on the resource. It stays decoded until a purge, so applySaveState
	// usually finds it ready.
	_res->unload(slot);
	return true;
}

// The animation's frame lists hold what a restored sprite points at.
bool TormvaleEngine::checkSavedSprite(const PakRef &ref, const ActorSprite &sprite, Common::String &why) {
	Common::String damage;
	const int16 slot = _res->tryLoad<AnimationResource>(ref.pakName, ref.pakSlot, ref.type, damage);
	if (slot < 0) {
		why = "it names a resource that is not what it should be: " + damage;
		return false;
	}
	const AnimationResource *anim = _res->get<AnimationResource>(slot);
	// The frame list number is settled before getFrameList is asked for it. With a list of 8
	// frames the sprite has to say frameCount 8, and its shown and next frames may be -1 to 7.
	bool ok = sprite.frameListIndex >= 0 && (uint)sprite.frameListIndex < anim->getFrameListCount();
	if (ok) {
		const int16 frames = (int16)anim->getFrameList(sprite.frameListIndex)->frames.size();
		// A shown sprite draws an element of its animation.
		ok = sprite.frameCount == frames && sprite.shownFrameIndex >= -1 && sprite.shownFrameIndex < frames &&
		     sprite.nextFrameIndex >= -1 && sprite.nextFrameIndex < frames && sprite.elementIndex >= 0 &&
		     (uint)sprite.elementIndex < anim->getElementCount();
	}
	// anim is not used after this line: a purge may free a resource without holders.
	_res->unload(slot);
	if (!ok)
		why = Common::String::format("an actor's frame list %d or element %d does not fit its animation",
		                             sprite.frameListIndex, sprite.elementIndex);
	return ok;
}

namespace {

// Whether frame lists first to last of an animation are there, each with a frame to show.
bool frameListsShow(const AnimationResource &anim, int16 first, int16 last) {
	// first is known not to be negative and last not to be smaller, so last can be compared
	// unsigned.
	if (first < 0 || first > last || (uint)last >= anim.getFrameListCount())
		return false;
	// Counted in 32 bits, so the loop also ends when last is the largest 16-bit number.
	for (int32 i = first; i <= last; i++)
		if (anim.getFrameList((int16)i)->frames.empty())
			return false;
	return true;
}

} // End of anonymous namespace

// An actor plays one of the four ways the game plays actors. One playing at random picks frame
// lists between the two it was given, of the animation it shows, and goes back to the animation
// it put aside; an actor that talked goes back to that one too when the line ends: each is an
// animation of the game with the frame list named.
bool TormvaleEngine::checkSavedActorAnimations(const SaveState &st, int16 actorIndex, Common::String &why) {
	const Actor &a = st.actors[actorIndex];
	// The test relies on the enumeration running without gaps from kActorIdle to kActorRandomIdle.
	if (a.animationMode < kActorIdle || a.animationMode > kActorRandomIdle) {
		why = Common::String::format("actor %d plays in way %d", actorIndex, a.animationMode);
		return false;
	}
	// A walk shows the frame list of each way its route faces from where it stands on, the
	// eighth after the way.
	const Common::Array<PathResultItem> &route = st.actorRoutes[actorIndex];
	// An actor without a route, or one already past its last point, has nothing left to show and
	// skips this part. The points it has passed are not checked.
	if (a.pathPointIndex < (int32)route.size()) {
		Common::String damage;
		const PakRef &ref = st.actorRefs[actorIndex];
		const int16 slot = _res->tryLoad<AnimationResource>(ref.pakName, ref.pakSlot, ref.type, damage);
		if (slot < 0) {
			why = "it names a resource that is not what it should be: " + damage;
			return false;
		}
		int16 missing = -1;
		for (uint p = (uint)a.pathPointIndex; p < route.size() && missing == -1; p++) {
			// A point facing way 3 needs frame list 11, way 7 needs 15. A point that faces no way
			// (-1) asks for none.
			const int16 list = (int16)(route[p].direction + 8);
			if (route[p].direction != -1 && !frameListsShow(*_res->get<AnimationResource>(slot), list, list))
				missing = list;
		}
		// Released before the result is looked at, so that both outcomes give the slot back.
		_res->unload(slot);
		if (missing != -1) {
			why = Common::String::format("actor %d walks a way whose frame list %d its animation lacks", actorIndex,
			                             missing);
			return false;
		}
	}
	const bool random = a.animationMode == kActorRandomIdle;
	if (random) {
		Common::String damage;
		const PakRef &ref = st.actorRefs[actorIndex];
		const int16 slot = _res->tryLoad<AnimationResource>(ref.pakName, ref.pakSlot, ref.type, damage);
		// The two limits may come in either order, so the smaller is taken as the first: 9 and 5
		// check lists 5 to 9.
		const bool shows = slot >= 0 && frameListsShow(*_res->get<AnimationResource>(slot),
		                                               MIN(a.firstFrameListIndex, a.lastFrameListIndex),
		                                               MAX(a.firstFrameListIndex, a.lastFrameListIndex));
		if (slot >= 0)
			_res->unload(slot);
		if (!shows) {
			why = Common::String::format("actor %d picks frame lists %d to %d, which its animation lacks", actorIndex,
			                             a.firstFrameListIndex, a.lastFrameListIndex);
			return false;
		}
		// The wait before the next pick is a 16-bit number of ticks drawn at random, counting down
		// from there: a longer one would keep the actor still for days.
		if (a.randomTicks > INT16_MAX) {
			why = Common::String::format("actor %d waits %d ticks for its next pick, longer than the game draws (%d)",
			                             actorIndex, a.randomTicks, INT16_MAX);
			return false;
		}
	}
	// A backup slot of -1 means that no animation was put aside. An actor playing at random needs
	// one in any case and goes on to the check.
	if (a.backupPakSlot == -1 && !random)
		return true;
	PakRef backup;
	backup.pakName = a.backupPakName;
	backup.pakSlot = a.backupPakSlot;
	// The save keeps just pak and slot of the backup; type 4 is what actors' animations are stored
	// as.
	backup.type = 4;
	if (!checkSaveResource(backup, 4, why))
		return false;
	Common::String damage;
	const int16 slot = _res->tryLoad<AnimationResource>(backup.pakName, backup.pakSlot, 4, damage);
	// The single list is passed as both first and last, which asks that it exists and has a frame.
	const bool shows = slot >= 0 && frameListsShow(*_res->get<AnimationResource>(slot), a.backupFrameListIndex,
	                                               a.backupFrameListIndex);
	if (slot >= 0)
		_res->unload(slot);
	if (!shows) {
		why = Common::String::format("actor %d goes back to frame list %d of %s slot %d, which it lacks", actorIndex,
		                             a.backupFrameListIndex, backup.pakName.c_str(), backup.pakSlot);
		return false;
	}
	return true;
}

namespace {

// Whether a script the save names (program 0 the scene's, 1 the module's) is one of a program the
// save holds.
bool savedScriptExists(const SaveState &st, int16 program, int16 script) {
	// The program number is tested before it is used as an index. scriptCount is filled in when a
	// save is read, so the answer holds for loaded states, not for captured ones.
	return (program == 0 || program == 1) && st.programs[program].resourceIndex != -1 && script >= 0 &&
	       script < st.programs[program].scriptCount;
}

} // End of anonymous namespace

// A module the save names is one of the game's; a scene to be entered has its program (slot
// scene + 2 of the module's pak) among the game's scripts.
bool TormvaleEngine::checkSavedScene(int16 module, int16 scene, bool entered, const char *what, Common::String &why) {
	// Module -1 stands for no module. It passes together with scene -1, or when the scene is not
	// going to be entered.
	if (module == -1 && (scene == -1 || !entered))
		return true;
	// Module 3 has the pak "SM03", and its slot 0 must be there as the module's program. Scene 4
	// of it is entered through slot 6.
	const Common::String pak = Common::String::format("SM%02d", module);
	if (module < 0 || scene < -1 || !_resLoader->hasResource(pak, 0, 0)) {
		why = Common::String::format("the %s, module %d scene %d, is none of the game's", what, module, scene);
		return false;
	}
	// For a scene that is merely remembered, the module's pak is proof enough; the scene's program
	// is not loaded.
	if (!entered || scene == -1)
		return true;
	PakRef program;
	program.pakName = pak;
	program.pakSlot = (int16)(scene + 2);
	program.type = 10;
	return checkSaveResource(program, 10, why);
}

bool TormvaleEngine::checkSavedZoneAction(const SaveState &st, const ZoneAction &a, const char *what,
                                          Common::String &why) {
	// A free action is not looked at further, whatever its other fields say.
	if (a.status == 0)
		return true;
	const bool scriptOk = a.scriptIndex == -1 || savedScriptExists(st, a.programIndex, a.scriptIndex);
	// A fallback script of 0 passes like -1, without a look at the program.
	const bool fallbackOk = a.fallbackScriptIndex == -1 || a.fallbackScriptIndex == 0 ||
	                        savedScriptExists(st, a.programIndex, a.fallbackScriptIndex);
	// The limits are the last places of the tables: 69 for zone actions, 49 for zones and for
	// items. -1 stands for none in each of them.
	if (a.status < 0 || a.status > 2 || a.zoneActionIndex < -1 || a.zoneActionIndex > 69 || a.zoneIndex < -1 ||
	    a.zoneIndex > 49 || a.itemIndex < -1 || a.itemIndex > 49 || a.nodeIndex < -1 ||
	    a.nodeIndex >= PathSystem::kNodeCount || !scriptOk || !fallbackOk) {
		why = Common::String::format("the %s (zone %d, script %d of program %d) does not hold together", what,
		                             a.zoneIndex, a.scriptIndex, a.programIndex);
		return false;
	}
	// A scene change comes with both numbers.
	return a.moduleIndex == -1 || a.sceneIndex == -1 || checkSavedScene(a.moduleIndex, a.sceneIndex, true, what, why);
}

bool TormvaleEngine::checkSavedSpeech(const SavedScreenText &t, Common::String &why) {
	Common::String damage;
	const int16 slot = _res->tryLoad<TextResource>(t.ref.pakName, t.ref.pakSlot, 3, damage);
	if (slot < 0) {
		why = damage;
		return false;
	}
	// A copy, because makeLanguageString changes the name, and because the text resource is
	// released on the next line.
	Common::String pak = _res->get<TextResource>(slot)->getSoundPakName();
	_res->unload(slot);
	makeLanguageString(pak);
	// applySaveState steps the recording back by one, so the slot checked is the one before the
	// saved number: for a saved 5, slot 4 must exist.
	if (t.talkieIndex < 0 || !_resLoader->hasResource(pak, (int16)(t.talkieIndex - 1), kSavedSpeechType)) {
		why = Common::String::format("a screen text's speech %s slot %d is none of the game's", pak.c_str(),
		                             t.talkieIndex - 1);
		return false;
	}
	return true;
}

// A saved text names an item of its text resource, or none (-1; a zone keeps it in 16 bits, as
// 0xFFFF): a name the resource lacks shows one empty page. A screen text's page count is that
// item's chunk count (one for none), its page one of them.
bool TormvaleEngine::checkSavedTextItem(const PakRef &ref, int32 textIndex, const SavedScreenText *page,
                                        const char *what, Common::String &why) {
	// Used for zones and for screen texts. A zone passes no page and has just its item checked; a
	// screen text passes itself, so that its page numbers are compared with the text as well.
	Common::String damage;
	const int16 slot = _res->tryLoad<TextResource>(ref.pakName, ref.pakSlot, 3, damage);
	if (slot < 0) {
		why = damage;
		return false;
	}
	const TextResource *text = _res->get<TextResource>(slot);
	// 65535 counts as "none" for zones alone, whose index was kept in 16 bits. A screen text has
	// to say -1.
	const bool none = textIndex == -1 || (!page && textIndex == 0xFFFF);
	bool ok = none || (textIndex >= 0 && (uint32)textIndex < text->getCount());
	int16 pages = 1;
	// Asked only for an item known to exist, since getText with a number does not check it.
	// Without an item the one empty page counts.
	if (ok && !none)
		pages = (int16)text->getText((uint)textIndex).chunks.size();
	_res->unload(slot);
	if (!ok) {
		why = Common::String::format("%s names item %d of %s slot %d, which it lacks", what, textIndex,
		                             ref.pakName.c_str(), ref.pakSlot);
		return false;
	}
	// An item without chunks shows its one empty page until it is passed.
	if (page && (page->chunkCount != pages || page->chunkIndex < 0 || page->chunkIndex >= MAX<int16>(pages, 1))) {
		// A text of three chunks needs a chunkCount of 3 and a chunkIndex of 0 to 2.
		why = Common::String::format("%s shows page %d of %d where its text has %d", what, page->chunkIndex,
		                             page->chunkCount, pages);
		return false;
	}
	return true;
}

// Checks a state that syncSaveState has read in full, before anything of the running game is
// replaced. The plain ranges come first because later checks use those numbers as indices.
// Resources named by the save are loaded and released on the way, so the slot table may change,
// but no other part of the game does.
bool TormvaleEngine::validateSaveState(const SaveState &st, Common::String &why) {
	struct Range {
		int16 value, lo, hi;
		const char *what;
	};
	// Both limits belong to the range. For most entries -1 stands for none and the upper limit is
	// the last place of a table: 20 actors end at 19.
	const Range ranges[] = {
		{ st.mainActorIndex, -1, 19, "main actor" },
		{ st.cameraFollowActor, -1, 19, "followed actor" },
		{ st.inventoryItemCursor, -1, 49, "held item" },
		{ st.currDialogIndex, -1, 2, "dialog" },
		{ st.dialogKeywordsCount, 0, kDialogMaxRows, "dialog rows" },
		{ st.lipSyncActorIndex, -1, 19, "lip-sync actor" },
		{ st.lipSyncScriptIndex, -1, ScriptProgram::kScriptCount - 1, "lip-sync script" },
		{ st.currZoneIndex, -1, 49, "zone" },
		{ st.queuedZoneActionIndex, -1, 69, "zone action" },
		// Scripts lock the player's input once for each time they turn it off; never below none.
		{ st.userInputCounter, 0, 32767, "input lock count" },
	};
	for (const Range &r : ranges) {
		if (r.value < r.lo || r.value > r.hi) {
			why = Common::String::format("the %s %d lies outside %d to %d", r.what, r.value, r.lo, r.hi);
			return false;
		}
	}
	// The palette tasks stand where the game can bring them: the fade at a level of 0 to 255, a
	// running one taking steps of 1 to 255 every 1 to 128 ticks with its next step due within
	// them; a running alarm's next pulse due within its ticks (at once every frame for ticks of
	// 0 or less); the alarm's pulse at one of 10, 25, ... 85, turning back at either end.
	if (st.paletteProgressSaved) {
		// Task 3 is the fade. A fade that does not run still needs a level and a step time in
		// range, but its countdown and step size are left alone. With 4 ticks a step, a running
		// fade may have 1 to 4 ticks to go.
		const SavedPalette &fade = st.paletteTasks[3];
		const bool fadeHolds = st.fadeLevel >= 0 && st.fadeLevel <= 255 && st.fadeTicksPerStep >= 0 &&
		                       st.fadeTicksPerStep <= 128 &&
		                       (!fade.active || (fade.value3 >= 1 && fade.value3 <= 255 && st.fadeTicksPerStep >= 1 &&
		                                         fade.countdown >= 1 && fade.countdown <= st.fadeTicksPerStep));
		if (!fadeHolds) {
			why = Common::String::format("the fade at level %d, %d ticks a step of %d, the next in %d, cannot be",
			                             st.fadeLevel, st.fadeTicksPerStep, fade.value3, fade.countdown);
			return false;
		}
		const SavedPalette &alarm = st.paletteTasks[1];
		// With 6 ticks between pulses, the next may be 1 to 6 ticks away. With 0 or fewer ticks
		// the countdown has to equal that number: 0 goes with 0, and -2 with -2.
		if (alarm.active && (alarm.countdown > alarm.value3 || (alarm.countdown < 1 && alarm.countdown != alarm.value3))) {
			why = Common::String::format("the alarm's next pulse in %d of its %d ticks cannot be", alarm.countdown,
			                             alarm.value3);
			return false;
		}
		// The pulse moves through 10, 25, 40, 55, 70 and 85, so 30 is refused: 20 is no multiple
		// of 15. At 10 it can only rise and at 85 only fall, as a further step would leave the
		// range.
		if (st.alarmLevel < 10 || st.alarmLevel > 85 || (st.alarmLevel - 10) % 15 != 0 ||
		    (st.alarmLevelStep != 15 && st.alarmLevelStep != -15) || (st.alarmLevel == 10 && st.alarmLevelStep < 0) ||
		    (st.alarmLevel == 85 && st.alarmLevelStep > 0)) {
			why = Common::String::format("the alarm's pulse at %d, changing by %d, cannot be", st.alarmLevel,
			                             st.alarmLevelStep);
			return false;
		}
	}
	// The current and the previous scene need just their module. The scene asked for is going to
	// be entered, so its program must load too, but only when both its numbers are given.
	if (!checkSavedScene(st.currModuleNum, st.currSceneNum, false, "scene", why) ||
	    !checkSavedScene(st.prevModuleNum, st.prevSceneNum, false, "scene before", why) ||
	    !checkSavedScene(st.newModuleNum, st.newSceneNum, st.newModuleNum != -1 && st.newSceneNum != -1,
	                     "scene asked for", why))
		return false;
	// The programs are those of the module and scene under way: the module's is slot 0 of its
	// pak, the scene's the slot it was entered with, scene + 2 (slot 1, the module's entry
	// program, while no scene of the module is entered yet).
	const struct {
		const SavedProgram &program;
		int16 slot;
		const char *what;
	} programs[] = {
		{ st.programs[0], (int16)(st.currSceneNum + 2), "scene" },
		{ st.programs[1], 0, "module" },
	};
	// The program's pak is compared with this name: with module 3 under way, both programs must
	// come from "SM03".
	const Common::String modulePak = Common::String::format("SM%02d", st.currModuleNum);
	for (const auto &p : programs) {
		// That the programs can be read was settled in SaveSync::program; here it matters that
		// they are the right ones for the saved scene.
		if (p.program.resourceIndex != -1 && (p.program.ref.pakName != modulePak || p.program.ref.pakSlot != p.slot)) {
			why = Common::String::format("the %s's program %s slot %d is not that of module %d scene %d", p.what,
			                             p.program.ref.pakName.c_str(), p.program.ref.pakSlot, st.currModuleNum,
			                             st.currSceneNum);
			return false;
		}
	}
	// The scene's enter and leave scripts are scripts of its programs.
	const struct {
		int16 script, program;
		const char *what;
	} sceneScripts[] = {
		{ st.enterSceneScriptIndex, st.enterSceneScriptProgram, "enter" },
		{ st.leaveSceneScriptIndex, st.leaveSceneScriptProgram, "leave" },
	};
	for (const auto &s : sceneScripts) {
		// A script of -1 means the scene has none, and its program number is then not looked at.
		if (s.script != -1 && !savedScriptExists(st, s.program, s.script)) {
			why = Common::String::format("the scene's %s script %d of program %d is none of its scripts", s.what,
			                             s.script, s.program);
			return false;
		}
	}
	// Both are checked like the actions in the table. Most of the time they are free and pass at
	// once.
	if (!checkSavedZoneAction(st, st.currZoneAction, "zone action under way", why) ||
	    !checkSavedZoneAction(st, st.savedZoneAction, "zone action put aside", why))
		return false;
	for (int i = 0; i < st.zoneActions.count(); i++) {
		if (!checkSavedZoneAction(st, st.zoneActions[i], "zone action", why))
			return false;
	}
	for (const SavedScreenText &t : st.screenTexts) {
		// The bounds come before the table access, so that isEmpty is asked of a font that is in
		// the table.
		if (t.used && (t.fontIndex < 0 || t.fontIndex >= _fonts.count() || _fonts[t.fontIndex].isEmpty())) {
			why = Common::String::format("a screen text's font %d is none of the game's fonts", t.fontIndex);
			return false;
		}
	}
	if (st.backgroundResourceIndex != -1 && !checkSaveResource(st.background, 1, why))
		return false;
	// The camera keeps the game area inside the background: at most its size less the area's
	// (640 x 316), never below 0; without a background, inside the largest a picture can be.
	int32 cameraMaxX = 32767 - 640, cameraMaxY = 32767 - 316;
	// The largest position depends on the picture, so the background is loaded to learn its size.
	// It was checked just above, and failing here again is still answered with a refusal.
	if (st.backgroundResourceIndex != -1) {
		Common::String damage;
		const int16 slot = _res->tryLoad<PictureResource>(st.background.pakName, st.background.pakSlot, 1, damage);
		if (slot < 0) {
			why = damage;
			return false;
		}
		const Graphics::Surface *picture = _res->get<PictureResource>(slot)->getSurface();
		// A 1000 x 480 background lets the camera go to 360, 164. One that is 500 wide allows 0
		// alone.
		cameraMaxX = MAX<int32>(0, picture->w - MIN<int32>(picture->w, 640));
		cameraMaxY = MAX<int32>(0, picture->h - MIN<int32>(picture->h, 316));
		_res->unload(slot);
	}
	if (ABS<int32>(st.cameraFollowOffsetX) > 640 || ABS<int32>(st.cameraFollowOffsetY) > 316) {
		why = Common::String::format("the camera's offset %d, %d from the followed actor lies past the game area",
		                             st.cameraFollowOffsetX, st.cameraFollowOffsetY);
		return false;
	}
	// Uses the limits worked out above; a camera past them would show an area outside the
	// background.
	if (st.cameraX < 0 || st.cameraX > cameraMaxX || st.cameraY < 0 || st.cameraY > cameraMaxY) {
		why = Common::String::format("the camera at %d, %d lies outside the background (0, 0 to %d, %d)", st.cameraX,
		                             st.cameraY, cameraMaxX, cameraMaxY);
		return false;
	}
	if (st.backgroundObjectsResourceIndex != -1 && !checkSaveResource(st.backgroundObjects, 2, why))
		return false;
	bool anyItem = false;
	for (int i = 0; i < st.inventoryItems.count(); i++) {
		const InventoryItem &item = st.inventoryItems[i];
		if (item.isEmpty())
			continue;
		anyItem = true;
		// The item's combination is -1 for none, or 0 to 9.
		if (item.combinationIndex < -1 || item.combinationIndex > 9 || st.inventoryItemRefs[i].type != 9) {
			why = Common::String::format("inventory item %d does not hold together", i);
			return false;
		}
		if (!checkSaveResource(st.inventoryItemRefs[i], 9, why))
			return false;
		// The bar shows an item's frame list, the cursor that holds it the one after; the item
		// is registered (0), in the inventory (1) or taken out of it (-1).
		const PakRef &ref = st.inventoryItemRefs[i];
		Common::String damage;
		const int16 slot = _res->tryLoad<AnimationResource>(ref.pakName, ref.pakSlot, 9, damage);
		// The list after the item's own has to exist as well: in an animation of 7 lists, 5 is the
		// last number that passes.
		const bool shows = slot >= 0 && item.frameListIndex >= 0 &&
		                   (uint)item.frameListIndex + 1 < _res->get<AnimationResource>(slot)->getFrameListCount();
		if (slot >= 0)
			_res->unload(slot);
		if (!shows || item.status < -1 || item.status > 1) {
			why = Common::String::format("inventory item %d shows frame list %d of %s slot %d, in state %d", i,
			                             item.frameListIndex, ref.pakName.c_str(), ref.pakSlot, item.status);
			return false;
		}
	}
	if (anyItem) {
		// The items' names are read again from the module's texts.
		PakRef names;
		// For language 'E' and module 3 the name starts out as "E_M03", and
		// makeLanguageTextPakName then turns it into the pak's name. Checking the texts now
		// matters because applySaveState reads the items' names from the resources without a way
		// back.
		names.pakName = Common::String::format("%c_M%02d", _languageChar, st.currModuleNum);
		makeLanguageTextPakName(names.pakName);
		names.pakSlot = 0;
		names.type = 3;
		if (!checkSaveResource(names, 3, why))
			return false;
	}
	// The module's program registers the combinations (a new module clears them) and runs their
	// scripts, when the player uses one item on the other.
	for (int i = 0; i < st.combinations.count(); i++) {
		const InventoryItemCombination &c = st.combinations[i];
		// Unused combinations are passed over. Script -1 means that the combination runs none; any
		// other has to belong to program 1, the module's.
		if (c.used && (c.item1 < 0 || c.item1 > 49 || c.item2 < 0 || c.item2 > 49 ||
		               (c.scriptIndex != -1 && !savedScriptExists(st, 1, c.scriptIndex)))) {
			why = Common::String::format("combination %d names items %d and %d and script %d of the module's program", i,
			                             c.item1, c.item2, c.scriptIndex);
			return false;
		}
	}
	if (st.inventoryItemsAnimation != -1) {
		if (!checkSaveResource(st.inventoryAnimation, 11, why))
			return false;
		// The bar draws its slot element and the one after it for the highlighted slot.
		Common::String damage;
		const int16 slot = _res->tryLoad<AnimationResource>(st.inventoryAnimation.pakName,
		                                                    st.inventoryAnimation.pakSlot, 11, damage);
		// Two neighbouring elements are needed: with 10 elements in the animation, 8 is the last
		// number that fits.
		const bool fits = slot >= 0 && st.inventorySlotElement >= 0 &&
		                  (uint)st.inventorySlotElement + 1 < _res->get<AnimationResource>(slot)->getElementCount();
		if (slot >= 0)
			_res->unload(slot);
		if (!fits) {
			why = Common::String::format("the inventory bar's element %d is none of its animation's",
			                             st.inventorySlotElement);
			return false;
		}
	}
	for (int i = 0; i < st.actors.count(); i++) {
		const Actor &a = st.actors[i];
		if (a.isEmpty())
			continue;
		// checkSaveResource says itself what is wrong, but the type test does not. why came in
		// empty, so if it is still empty the type was at fault, and the message is written here.
		// The comma expression makes the result false either way.
		if (st.actorRefs[i].type != 4 || !checkSaveResource(st.actorRefs[i], 4, why))
			return why.empty() ? (why = Common::String::format("actor %d's animation", i), false) : false;
		// -1: no walk; a walk's walker is given anew when the game is restored.
		if (a.pathWalkerIndex < -1 || a.pathWalkerIndex >= _pathWalkers.count()) {
			why = Common::String::format("actor %d's path walker %d", i, a.pathWalkerIndex);
			return false;
		}
		if (a.altAnimationIndex < -1 || a.altAnimationIndex > 4) {
			why = Common::String::format("actor %d's alternate animation %d", i, a.altAnimationIndex);
			return false;
		}
		// An actor is shown by its own sprite from the moment it is added until it is cleared.
		if (!st.actorSprites[i].used || st.actorSprites[i].actorIndex != i) {
			why = Common::String::format("actor %d is shown by no sprite of its own", i);
			return false;
		}
		// The sprite is checked against the actor's animation, whose reference was found good just
		// above.
		if (!checkSavedSprite(st.actorRefs[i], st.actorSprites[i], why))
			return false;
		if (!checkSavedActorAnimations(st, (int16)i, why))
			return false;
	}
	int16 walking = 0;
	for (int i = 0; i < st.actors.count(); i++)
		walking += !st.actors[i].isEmpty() && st.actors[i].pathWalkerIndex >= 0 ? 1 : 0;
	// Each walking actor is given a walker of its own when the game is restored, so there must be
	// enough of them for all.
	if (walking > _pathWalkers.count()) {
		why = Common::String::format("%d actors walk, more than the game's %d path walkers", walking,
		                             _pathWalkers.count());
		return false;
	}
	for (int i = 0; i < st.altAnimations.count(); i++) {
		if (!st.altAnimations[i].isEmpty() && !checkSaveResource(st.altAnimationRefs[i], 4, why))
			return false;
	}
	for (int i = 0; i < st.zones.count(); i++) {
		const Zone &z = st.zones[i];
		if (!z.used)
			continue;
		// What the number means depends on the zone's type: actors run from 0 to 19, scene items
		// from 0 to 9. Zones of other types are not held to either.
		if ((z.zoneType == Zone::kActor && (z.actorIndex < 0 || z.actorIndex > 19)) ||
		    (z.zoneType == Zone::kSceneItem && (z.actorIndex < 0 || z.actorIndex > 9))) {
			why = Common::String::format("zone %d is bound to %d", i, z.actorIndex);
			return false;
		}
		if (z.hasText && (!checkSaveResource(st.zoneRefs[i], 3, why) ||
		                  !checkSavedTextItem(st.zoneRefs[i], z.textIndex, nullptr, "a zone's description", why)))
			return false;
	}
	for (int i = 0; i < st.sceneItems.count(); i++) {
		const SceneItem &item = st.sceneItems[i];
		if (!item.isEmpty() && (item.actorIndex < 0 || item.actorIndex > 19 || item.itemIndex < -1 || item.itemIndex > 49)) {
			why = Common::String::format("scene item %d", i);
			return false;
		}
	}
	if (st.lipSyncResourceIndex != -1 && !checkSaveResource(st.lipSync, 14, why))
		return false;
	// A script's lip-sync starts with its animation: without one, the next speech would be read
	// as a lip-synced recording, which it is not.
	if (st.lipSyncResourceIndex == -1 && st.lipSyncScriptIndex != -1) {
		why = Common::String::format("the lip-sync of script %d has no animation", st.lipSyncScriptIndex);
		return false;
	}
	// The panel's rows name keywords of the current dialog.
	if (st.dialogActive && (st.currDialogIndex < 0 || !st.dialogs[st.currDialogIndex].used)) {
		why = "the open dialog panel has no dialog";
		return false;
	}
	if (st.currDialogIndex >= 0 && st.dialogs[st.currDialogIndex].used) {
		const SavedDialog &d = st.dialogs[st.currDialogIndex];
		// The row count was limited to kDialogMaxRows above, which keeps the loop inside the
		// table. enabled has one entry per keyword of the dialog, so its size is the limit for the
		// keyword numbers.
		for (int r = 0; r < st.dialogKeywordsCount; r++) {
			if (st.dialogKeywordIndices[r] < 0 || (uint)st.dialogKeywordIndices[r] >= d.enabled.size()) {
				why = Common::String::format("dialog row %d names keyword %d", r, st.dialogKeywordIndices[r]);
				return false;
			}
		}
	}
	for (const SavedScreenText &t : st.screenTexts) {
		// The resource is checked before the text item, which is looked up in it. As with the
		// actors, an empty why means that one of the plain tests failed.
		if (t.used && (t.ref.type != 3 || !checkSaveResource(t.ref, 3, why) || t.actorIndex < -1 || t.actorIndex > 19 ||
		               !checkSavedTextItem(t.ref, t.textIndex, &t, "a screen text", why)))
			return why.empty() ? (why = "a screen text does not hold together", false) : false;
		// Its speech goes on from the recording before the saved one (-1 and 0: none).
		if (t.used && t.talkieIndex != -1 && t.talkieIndex != 0 && !checkSavedSpeech(t, why))
			return false;
	}
	for (int i = 0; i < 3; i++) {
		if (st.musicSlots[i].isEmpty())
			continue;
		// The pak name alone tells the kind: a name starting with "W" is a digital recording of
		// type 12, another one a MIDI piece of type 13. applySaveState chooses by the same letter.
		const bool digital = st.musicRefs[i].pakName.hasPrefix("W");
		if (!checkSaveResource(st.musicRefs[i], digital ? 12 : 13, why))
			return false;
	}
	for (const SavedSound &snd : st.sounds) {
		if (snd.resourceIndex != -1 && (snd.ref.type != 12 || !checkSaveResource(snd.ref, 12, why)))
			return why.empty() ? (why = "a sound slot does not hold together", false) : false;
	}
	return true;
}

// Gives the sprites their pointers after a load. It needs the actors' new resource slots, so it
// has to follow the loading of their animations.
void TormvaleEngine::restoreActorSprites() {
	if (!_actorsCleared)
		return;
	for (int i = 0; i < _actors.count(); i++) {
		const Actor &actor = _actors[i];
		if (actor.isEmpty())
			continue;
		// An actor that borrows an alternate animation holds it in its own resource field.
		ActorSprite &sprite = _actorSprites[i];
		// The pointers lead into the decoded animation, so they hold for as long as the actor
		// keeps its slot.
		sprite.resource = _res->get<AnimationResource>(actor.resourceIndex);
		sprite.frameList = sprite.used ? sprite.resource->getFrameList(sprite.frameListIndex) : nullptr;
	}
}

// Replaces the running game with the state. It expects one that validateSaveState has passed,
// because load stops the game for a resource that cannot be read, and the old game is already gone
// by then. Slot numbers from the save are replaced by new ones, and pointers are set after the
// resources they lead into are loaded.
void TormvaleEngine::applySaveState(SaveState &st) {
	_currModuleNum = st.currModuleNum;
	_currSceneNum = st.currSceneNum;
	_newModuleNum = st.newModuleNum;
	_newSceneNum = st.newSceneNum;
	_prevModuleNum = st.prevModuleNum;
	_prevSceneNum = st.prevSceneNum;
	_fallbackZoneActionValue = st.queuedZoneActionType;
	if (st.backgroundResourceIndex != -1)
		loadBackground(st.background.pakName, st.background.pakSlot);
	// Set after the background is loaded, so that the saved camera position is the one that
	// remains.
	_cameraX = st.cameraX;
	_cameraY = st.cameraY;
	_cameraLocked = st.cameraLocked;
	_cameraFollowActor = st.cameraFollowActor;
	if (st.backgroundObjectsResourceIndex != -1)
		setBackgroundObjects(st.backgroundObjects.pakName, st.backgroundObjects.pakSlot);
	memcpy(_globalScriptVars, st.globalVars, sizeof(st.globalVars));
	memcpy(_moduleScriptVars, st.moduleVars, sizeof(st.moduleVars));
	_scenePaletteSet = st.scenePaletteSet;
	_screenPaletteSet = st.screenPaletteSet;
	memcpy(_scenePalette, st.scenePalette, 768);
	memcpy(_screenPalette, st.screenPalette, 768);
	// The table is worked out from the scene palette and is not in the save.
	_screen->buildPaletteTransTable(_scenePalette, 0);
	_paletteChanged = true;
	for (int i = 0; i < 5; i++) {
		_paletteTasks[i].active = st.paletteTasks[i].active;
		_paletteTasks[i].reserved = st.paletteTasks[i].reserved;
		_paletteTasks[i].value1 = st.paletteTasks[i].value1;
		_paletteTasks[i].value2 = st.paletteTasks[i].value2;
		_paletteTasks[i].value3 = st.paletteTasks[i].value3;
		_paletteTasks[i].countdown = st.paletteProgressSaved ? st.paletteTasks[i].countdown : 0;
	}
	// The screen palette is the running tasks' picture at the save: they go on from it. A save
	// that does not hold where they stood starts them again.
	if (st.paletteProgressSaved) {
		_fadeTicksPerStep = st.fadeTicksPerStep;
		_fadeLevel = st.fadeLevel;
		_alarmLevel = st.alarmLevel;
		_alarmLevelStep = st.alarmLevelStep;
	} else {
		restartPaletteTasks();
	}
	{
		Common::MemoryReadStream section(st.pathSection.data(), st.pathSection.size());
		Common::Serializer s(&section, nullptr);
		_pathSystem->syncState(s);
	}

	_sceneItems = st.sceneItems;
	_inventoryItemCombinations = st.combinations;
	_inventoryItemCursor = st.inventoryItemCursor;
	_inventoryItemsCount = st.inventoryItemsCount;
	_inventoryItems = st.inventoryItems;
	for (int i = 0; i < _inventoryItems.count(); i++) {
		if (_inventoryItems[i].isEmpty())
			continue;
		const PakRef &r = st.inventoryItemRefs[i];
		// Adds a holder for the item, even when two items share an animation; the saved slot
		// number is overwritten with the new one.
		_inventoryItems[i].resourceIndex = _res->load<AnimationResource>(r.pakName, r.pakSlot, r.type);
	}
	// A second pass, after the animations of all items are in their slots.
	for (int i = 0; i < _inventoryItems.count(); i++) {
		if (!_inventoryItems[i].isEmpty())
			loadInventoryItemText(i);
	}
	_inventorySlotElement = st.inventorySlotElement;
	_inventoryItemsAnimation = -1;
	if (st.inventoryItemsAnimation != -1)
		_inventoryItemsAnimation = _res->load<AnimationResource>(st.inventoryAnimation.pakName,
		                                                         st.inventoryAnimation.pakSlot, st.inventoryAnimation.type);
	_actorFrameSoundsCount = st.actorFrameSoundsCount;
	// The payload has this table only for a count above 0. Otherwise the state's table is empty
	// and is not copied.
	if (st.actorFrameSoundsCount > 0)
		_actorFrameSounds = st.actorFrameSounds;
	_zoneActionFlag = st.zoneActionFlag;
	_mainActorIndex = st.mainActorIndex;
	_mainActorSet = st.mainActorSet;
	_cameraFollowOffsetX = st.cameraFollowOffsetX;
	_cameraFollowOffsetY = st.cameraFollowOffsetY;

	// The pointers in these sprites are not valid yet; restoreActorSprites sets them further down,
	// after the actors have their animations.
	_actorSprites = st.actorSprites;
	_actors = st.actors;
	for (int i = 0; i < _actors.count(); i++) {
		Actor &actor = _actors[i];
		if (actor.isEmpty())
			continue;
		const PakRef &r = st.actorRefs[i];
		actor.resourceIndex = _res->load<AnimationResource>(r.pakName, r.pakSlot, r.type);
		if (actor.pathWalkerIndex >= 0) {
			// A walk in progress gets the lowest free walker with the saved route.
			actor.pathWalkerIndex = _pathWalkers.getFreeSlot();
			PathWalker &walker = _pathWalkers[actor.pathWalkerIndex];
			// Marked as used at once, so that getFreeSlot gives the next walking actor another
			// walker.
			walker.used = true;
			for (uint p = 0; p < st.actorRoutes[i].size(); p++)
				walker.points[p] = st.actorRoutes[i][p];
		}
		// A sprite that steps on at the next update (walking, or playing its frames) is put a
		// frame back, so that the step shows the saved frame again. One standing still (idle, or
		// waiting for its next random animation) takes no step: put back, it would stand a frame
		// further back at every load, and a frame sound of the frame it reached would sound.
		ActorSprite &sprite = _actorSprites[i];
		const bool steps = actor.pathPointIndex > 0 || actor.animationMode == kActorPlayOnce ||
		                   actor.animationMode == kActorLoop ||
		                   (actor.animationMode == kActorRandomIdle && actor.randomAnimationPlaying);
		if (steps) {
			// In a list of 8 frames, shown 5 and next 6 become 4 and 5. A shown frame of 0 wraps
			// round to 7, and -1, no frame shown yet, is left alone. The next frame wraps from 0
			// or below.
			if (sprite.shownFrameIndex != -1)
				sprite.shownFrameIndex = sprite.shownFrameIndex > 0 ? sprite.shownFrameIndex - 1 : sprite.frameCount - 1;
			sprite.nextFrameIndex = sprite.nextFrameIndex > 0 ? sprite.nextFrameIndex - 1 : sprite.frameCount - 1;
		}
		// The saved font number is not used: the actor gets the main font of the running game.
		actor.fontIndex = _mainFont;
	}
	_altActorAnimations = st.altAnimations;
	for (int i = 0; i < _altActorAnimations.count(); i++) {
		if (_altActorAnimations[i].isEmpty())
			continue;
		const PakRef &r = st.altAnimationRefs[i];
		// The alternate animations hold their resources separately from the actor that may be
		// borrowing one.
		_altActorAnimations[i].resourceIndex = _res->load<AnimationResource>(r.pakName, r.pakSlot, r.type);
	}
	// The order counts: the sprites need the slots loaded above, and the draw queue is built from
	// the finished sprites.
	restoreActorSprites();
	buildActorSpriteDrawQueue();

	_zones = st.zones;
	for (int i = 0; i < _zones.count(); i++) {
		Zone &z = _zones[i];
		if (z.used && z.hasText) {
			Common::String pak = st.zoneRefs[i].pakName;
			// The text is loaded again and the new slot replaces the one of the saving session.
			z.textSlot = loadTextResource(pak, st.zoneRefs[i].pakSlot);
		} else if (z.used) {
			// Clears a slot number that came with the save and would name some unrelated resource
			// now.
			z.textSlot = -1;
		}
	}
	_currZoneIndex = st.currZoneIndex;
	_savedMainActorWalking = st.savedMainActorWalking;
	_savedMainActorWalkX = st.savedMainActorWalkX;
	_savedMainActorWalkY = st.savedMainActorWalkY;
	_savedZoneAction = st.savedZoneAction;
	_currZoneAction = st.currZoneAction;
	_zoneActions = st.zoneActions;
	_queuedZoneActionIndex = st.queuedZoneActionIndex;

	_lipSyncX = st.lipSyncX;
	_lipSyncY = st.lipSyncY;
	_lipSyncScriptIndex = st.lipSyncScriptIndex;
	_lipSyncActorIndex = st.lipSyncActorIndex;
	_lipSyncAnimationSlot = -1;
	if (st.lipSyncResourceIndex != -1) {
		// Set, and the channels filled in, before startLipSync runs, so that it finds the saved
		// progress. Channel 0 takes numbers 0 and 1 of the array, channel 1 takes 2 and 3.
		_keepLipSyncChannelStatus = true;
		_lipSyncChannelStatus.clear();
		_lipSyncChannelStatus.resize(st.lipSyncChannels.size() / 2);
		for (uint c = 0; c < _lipSyncChannelStatus.size(); c++) {
			_lipSyncChannelStatus[c].ticksLeft = st.lipSyncChannels[2 * c];
			_lipSyncChannelStatus[c].itemCount = st.lipSyncChannels[2 * c + 1];
		}
		startLipSync(st.lipSync.pakName, st.lipSync.pakSlot, _lipSyncScriptIndex, _lipSyncActorIndex, _lipSyncX,
		             _lipSyncY);
	}

	_enterSceneScriptIndex = st.enterSceneScriptIndex;
	_enterSceneScriptProgram = st.enterSceneScriptProgram;
	_leaveSceneScriptIndex = st.leaveSceneScriptIndex;
	_leaveSceneScriptProgram = st.leaveSceneScriptProgram;
	for (int p = 0; p < 2; p++) {
		ScriptProgram &program = _scriptPrograms[p];
		const SavedProgram &sp = st.programs[p];
		program.resourceSlot = -1;
		program.resource = nullptr;
		// Cleared before anything is loaded, so that no script keeps a pointer into the program of
		// the game being replaced.
		for (Script &s : program.scripts)
			s.clear();
		if (sp.resourceIndex == -1)
			continue;
		// The scripts below point straight into this program's code, so its slot has to stay held
		// while they run.
		program.resourceSlot = _res->load<ScriptResource>(sp.ref.pakName, sp.ref.pakSlot, sp.ref.type);
		program.resource = _res->get<ScriptResource>(program.resourceSlot);
		program.lastScriptIndex = (int16)(program.resource->getCount() - 1);
		for (int i = 0; i < ScriptProgram::kScriptCount; i++) {
			const SavedScript &ss = sp.scripts[i];
			Script &s = program.scripts[i];
			s.status = ss.status;
			if (ss.status == 0)
				continue;
			s.codeStart = program.resource->getScript((int16)i);
			// The offset was found to be an instruction boundary when the save was read, with the
			// same program.
			s.ip = s.codeStart + ss.codeOffset;
			s.codeEnd = program.resource->getCodeEnd();
			s.resource = program.resource;
			s.soundIndex = ss.soundIndex;
			s.zoneIndex = ss.zoneIndex;
			s.waitForZoneEnter = ss.zoneWaitFlag ? 1 : 0;
			s.screenTextIndex = ss.textIndex;
			s.sleepCounter = ss.waitTicks;
			s.syncScriptIndex = ss.waitScriptIndex;
			// Undoes the crossing of names made in captureSaveState.
			s.actorIndex = ss.speakerIndex;
			s.waitActorIndex = ss.actorIndex;
			s.altAnimationIndex = ss.waitValue;
			s.waitFrameIndex = ss.waitFrameIndex;
		}
	}

	for (int i = 0; i < _dialogs.count(); i++) {
		Dialog &d = _dialogs[i];
		const SavedDialog &sd = st.dialogs[i];
		d.clear();
		if (!sd.used)
			continue;
		Common::String pak = sd.pakName;
		// Builds the keywords from the texts; the saved on and off states are then laid over them.
		// That order is needed because the keywords do not exist before.
		loadDialogKeywords(pak, sd.pakSlot, d, false);
		d.used = true;
		// Stops at the shorter of the two lists, so neither is read past its end.
		for (uint k = 0; k < d.keywords.size() && k < sd.enabled.size(); k++)
			d.keywords[k].enabled = sd.enabled[k] != 0;
	}
	memcpy(_dialogKeywordIndices, st.dialogKeywordIndices, sizeof(st.dialogKeywordIndices));
	_dialogKeywordsCount = st.dialogKeywordsCount;
	_currDialogIndex = st.currDialogIndex;
	_dialogMaxKeywordWidth = st.dialogMaxKeywordWidth;
	_dialogKeywordHeight = st.dialogKeywordHeight;
	_dialogSelectedKeyword = st.dialogSelectedKeyword;
	_dialogActive = st.dialogActive;
	_dialogEnded = st.dialogEnded;
	// Comes after the keywords, rows and sizes are back, since an open panel is started from them.
	if (_dialogActive)
		startDialog(_currDialogIndex);
	_userInputCounter = st.userInputCounter;
	for (int i = 0; i < 6; i++) {
		// Uses the table in the same direction as captureSaveState: the first saved pair goes back
		// to record 4.
		_textDisplayColors[kSavedColorRecords[i]].ink = st.textColors[i].ink;
		_textDisplayColors[kSavedColorRecords[i]].outline = st.textColors[i].outline;
	}
	for (int i = 0; i < _screenTexts.count(); i++) {
		ScreenText &t = _screenTexts[i];
		const SavedScreenText &s = st.screenTexts[i];
		t.clear();
		if (!s.used)
			continue;
		t.used = true;
		t.mode = s.mode;
		t.identifier = s.identifier;
		t.x = s.x;
		t.y = s.y;
		t.centered = s.centered;
		t.actorIndex = s.actorIndex;
		// Taken over as saved; it is not adjusted to the time of loading.
		t.talkieEndTicks = s.talkieEndTicks;
		// The page's speech plays again; a text without speech stays without.
		t.talkieIndex = s.talkieIndex == -1 ? (int16)-1 : (int16)(s.talkieIndex - 1);
		t.chunkCount = s.chunkCount;
		t.chunkIndex = s.chunkIndex;
		// The saved lookText is not used: a restored text starts outside the inventory, in which a
		// game cannot be saved.
		t.inventoryMode = 0;
		t.textIndex = s.textIndex;
		t.fontIndex = s.fontIndex;
		t.color1 = s.color1;
		t.color2 = s.color2;
		t.drawX = s.drawX;
		t.drawY = s.drawY;
		t.lineCount = s.lineCount;
		t.width = s.width;
		t.height = s.height;
		t.fontHeight = s.fontHeight;
		t.textSlot = _res->load<TextResource>(s.ref.pakName, s.ref.pakSlot, s.ref.type);
	}
	_screenTextShowing = st.screenTextShowing;
	_screenTextHasTalkie = st.screenTextFlag;

	for (int16 i = 0; i < 3; i++) {
		MusicSlot &m = _musicSlots[i];
		// Copies the old resource number too, which the load below replaces. Slots that are not
		// playing are loaded all the same, but not started.
		m = st.musicSlots[i];
		if (m.isEmpty())
			continue;
		const PakRef &r = st.musicRefs[i];
		m.digital = r.pakName.hasPrefix("W");
		m.resourceIndex = m.digital ? _res->load<SoundResource>(r.pakName, r.pakSlot, 12)
		                            : _res->load<MidiResource>(r.pakName, r.pakSlot, 13);
		if (m.playing) {
			// The volume is set first, so the music does not start at another one.
			setMusicVolume(i, m.volume);
			playMusic(i, m.loop, m.loopCount);
		}
	}
	for (int16 i = 0; i < 25; i++) {
		SoundSlot &slot = _soundSlots[i];
		const SavedSound &ss = st.sounds[i];
		// Emptied first, so that an unused slot does not keep a number from the game before.
		slot.resourceSlot = -1;
		if (ss.resourceIndex == -1)
			continue;
		slot.resourceSlot = _res->load<SoundResource>(ss.ref.pakName, ss.ref.pakSlot, ss.ref.type);
		slot.volumeSet = ss.volumeSet;
		slot.volume = ss.volume;
		slot.endless = ss.loopForever;
		slot.moduleSound = ss.keepLoaded;
		// Sounds that loop are started again from the beginning. One that plays once is loaded and
		// waits for a script to play it.
		if (slot.endless) {
			setSoundVolume(i, slot.volume);
			playLoopingSound(i, 0);
		}
	}
}

void TormvaleEngine::syncGameState(Common::Serializer &s) {
	// Saving only: loading reads into a staged state first (loadGameStream).
	Common::ScopedPtr<SaveState> state(new SaveState());
	// The state is filled first and then written, so the running game is not read while the stream
	// is being written, apart from the walk graph.
	captureSaveState(*state);
	Common::String why;
	syncSaveState(s, *state, *this, nullptr, why);
}

Common::Error TormvaleEngine::saveGameStream(Common::WriteStream *stream, bool) {
	Common::Serializer s(nullptr, stream);
	uint32 version = kSaveVersion;
	// The version stands first in the payload, where readSaveState looks for it. It also has to be
	// set on the serializer before syncGameState, or the version test in SaveSync would leave out
	// the palette progress.
	s.syncAsUint32LE(version);
	s.setVersion(version);
	syncGameState(s);
	// Both are asked, so that a failed write is reported whether the stream or the serializer
	// noticed it.
	if (stream->err() || s.err())
		return Common::Error(Common::kWritingFailed, "the saved game could not be written");
	return Common::kNoError;
}

// Reads and checks a payload into a state and leaves it to the caller to apply it.
Common::Error TormvaleEngine::readSaveState(Common::SeekableReadStream *stream, SaveState &state) {
	Common::Serializer s(stream, nullptr);
	uint32 version = 0;
	s.syncAsUint32LE(version);
	if (s.err())
		return Common::Error(Common::kReadingFailed, "the saved game is empty");
	if (version > kSaveVersion)
		return Common::Error(Common::kReadingFailed, "This saved game was made with a newer version of the engine");
	// Versions 0 and 1 are refused. Version 2 is the oldest that is read; it lacks the palette
	// progress.
	if (version <= 1)
		return Common::Error(Common::kReadingFailed, "This saved game was made with a development version of the engine");
	s.setVersion(version);
	Common::String why;
	// validateSaveState runs only after a complete read, since it relies on counts and programs
	// that SaveSync has checked.
	if (!syncSaveState(s, state, *this, stream, why) || !validateSaveState(state, why))
		return Common::Error(Common::kReadingFailed, "the saved game is damaged: " + why);
	return Common::kNoError;
}

Common::Error TormvaleEngine::loadGameStream(Common::SeekableReadStream *stream) {
	// The whole payload is read and checked before anything of the running game changes.
	Common::ScopedPtr<SaveState> state(new SaveState());
	const Common::Error result = readSaveState(stream, *state);
	if (result.getCode() != Common::kNoError) {
		warning("TormvaleEngine::loadGameStream() %s", result.getDesc().c_str());
		return result;
	}

	_updateDirtyRectsFlag = true;
	_paletteChanged = false;
	_backgroundFlag = 4;
	_screen->clear();
	// With module 0 under way and module 1 asked for, leaveScene finds a change of module,
	// whatever was running before. Both requests are taken back right after it, and the real
	// numbers come from the state.
	_currModuleNum = 0;
	_newModuleNum = 1;
	leaveScene();
	_newSceneNum = -1;
	_newModuleNum = -1;
	_gameJustLoaded = true;
	// The old actors have to be gone before applySaveState fills the same tables and asks for free
	// walkers.
	clearActors();

	applySaveState(*state);

	_sceneActive = true;
	initFrameTime();
	// The mouse position is relative to the screen; the camera is added to get its place in the
	// scene.
	updateScreen(true, (int16)(_cameraX + _mouseX), (int16)(_cameraY + _mouseY));
	_backgroundFlag = 4;
	_updateDirtyRectsFlag = true;
	// A load from the menu releases the pause here. This must come before _menuActive is cleared,
	// which the test depends on.
	if (_menuActive && _savedScreenValid) {
		_pauseToken.clear();
		_menuState = 2;
	}
	_menuActive = false;
	_gameStarted = true;
	_cursorOverride = false;
	_cursorOverrideIndex = -1;
	_endSequence = false;
	return Common::kNoError;
}


namespace {

// Returns false so that a caller can refuse and return at once; msg may be null when no text is
// wanted.
bool refuse(Common::U32String *msg, const char *why) {
	if (msg)
		*msg = Common::U32String(why);
	return false;
}

} // End of anonymous namespace

// Stricter than loading: on top of the common conditions, a scene must be running and no change of
// module or scene may be pending.
bool TormvaleEngine::canSaveGameStateCurrently(Common::U32String *msg) {
	if (!canSaveOrLoadNow(msg, "saved"))
		return false;
	if (!_gameStarted || !_sceneActive || _currModuleNum == -1 || _currSceneNum == -1)
		return refuse(msg, "The game can be saved once a scene is under way.");
	// One of the two numbers is enough to block the save, as a change is under way from the moment
	// either is set.
	if (_newModuleNum != -1 || _newSceneNum != -1)
		return refuse(msg, "The game cannot be saved while the scene changes.");
	return true;
}

bool TormvaleEngine::canLoadGameStateCurrently(Common::U32String *msg) {
	return canSaveOrLoadNow(msg, "loaded");
}

// The first reason that applies is the one given. done completes the sentence: "saved" and a
// playing video give "A game cannot be saved while a video plays."
bool TormvaleEngine::canSaveOrLoadNow(Common::U32String *msg, const char *done) {
	const char *why = nullptr;
	if (_muxPlaying || _playMuxPending)
		why = "while a video plays";
	else if (_screensaverRunning)
		why = "while the screensaver runs";
	else if (_pauseScreenRunning)
		why = "while the game is paused";
	else if (_inventoryActive)
		why = "while the inventory is open";
	else if (_messageDialogActive)
		why = "while a message is shown";
	if (!why)
		return true;
	if (msg)
		*msg = Common::U32String(Common::String::format("A game cannot be %s %s.", done, why));
	return false;
}

void TormvaleEngine::getSavegameThumbnail(Graphics::Surface &thumb) {
	// The kept screen is preferred when there is one. It has one byte per pixel and no colours of
	// its own, so the current palette is fetched: 256 colours of 3 bytes, 768 in all.
	if (_savedScreenValid && _savedScreen.getPixels()) {
		byte palette[768];
		_system->getPaletteManager()->grabPalette(palette, 0, 256);
		Graphics::createThumbnail(&thumb, (const byte *)_savedScreen.getPixels(), _savedScreen.w, _savedScreen.h,
		                          palette);
	} else {
		Graphics::createThumbnailFromScreen(&thumb);
	}
}

bool TormvaleEngine::readSaveSlotHeader(int slot, ExtendedSavegameHeader &header, bool withThumbnail) const {
	Common::SaveFileManager *saves = _system ? _system->getSavefileManager() : nullptr;
	if (!saves)
		return false;
	// A slot without a file gives no stream, and the answer is false, the same as for a header
	// that cannot be read.
	Common::ScopedPtr<Common::InSaveFile> in(saves->openForLoading(getSaveStateName(slot)));
	if (!in)
		return false;
	// readHeader asks whether to skip the thumbnail, the opposite of withThumbnail.
	return SaveContainer::readHeader(*in, header, !withThumbnail, "tormvale");
}

} // End of namespace Tormvale
