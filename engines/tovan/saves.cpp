// Saved games. One payload, in the format of the game's own "SAVEGAME.n" files, is written and
// read in two places: inside the host's save container (host slots) and as the game's own files,
// which appear as host slots 100 to 109. Every multi-byte number in it is little-endian and goes
// through the serializer's explicit byte-order calls.
//
// Loading never trusts the payload's sizes: each stored size is bounded by the bytes the payload
// still holds, each animation's frames must fit in it, and a scene number that names no scene is
// refused before anything changes. A load
// that fails after it has begun to change the game puts back the state it saved just before.

#include "common/algorithm.h"
#include "common/endian.h"
#include "common/memstream.h"
#include "common/ptr.h"
#include "engines/metaengine.h"
#include "engines/savecontainer.h"
#include "common/savefile.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "gui/dialogs.h"

#include "tovan/characters.h"
#include "tovan/cursor.h"
#include "tovan/game_objects.h"
#include "tovan/music.h"
#include "tovan/scriptexecutor/script_executor.h"
#include "tovan/tovan.h"
#include "tovan/view1.h"

namespace Tovan {

const char kNoSavesInThisEdition[] = "Games of this edition cannot be saved or loaded";

Common::ScopedPtr<Common::InSaveFile> openOwnSaveFile(Common::SaveFileManager &saves, int n, uint32 headSize) {
	auto openNamed = [&](const char *format) {
		const Common::String name = Common::String::format(format, n);
		int64 fileSize = 0;
		return headSize ? saves.openForLoadingStart(name, headSize, fileSize) : saves.openForLoading(name);
	};
	Common::ScopedPtr<Common::InSaveFile> file(openNamed("SAVEGAME.%d"));
	if (!file)
		file.reset(openNamed("savegame.%d"));
	return file;
}

namespace {

const char kSaveMagic[] = "KJRPVRPL0100";
const uint32 kSaveMagicSize = 12;
// The fixed part of the payload ends where the background animations begin.
const uint32 kFixedPartSize = 9046;
const uint16 kSaveNameSize = 20;
const uint16 kStoredPathNodes = 16;
const uint16 kStoredHotspots = 16;
const uint16 kInventoryBytes = 512;
const uint16 kWalkAreaFirst = 200;
const uint16 kWalkAreaCount = 40;
const uint16 kFirstGenerationSlots = 21;
const uint16 kOverloadSlotIndex = 20;

// Set once a load has begun to change the running game (from its scene change on).
bool g_loadTouchedGame = false;
// Set when a loaded flag holds a value other than the 0 or 1 every save writes.
bool g_loadedFlagDamaged = false;

Common::Error errorCode(Common::ErrorCode code, const Common::String &detail = Common::String()) {
	return Common::Error(code, detail);
}

// One of the cursor modes Talk to Disabled.
bool isCursorMode(int32 mode) {
	return mode >= Script::Talk && mode <= Script::Disabled;
}

const char *const kCutShort = "the saved game is cut short";
const char *const kDamaged = "the saved game is damaged";

uint32 bytesLeft(const Common::SeekableReadStream *in) {
	if (!in)
		return 0xFFFFFFFFu;
	const int64 left = in->size() - in->pos();
	return left > 0 ? (uint32)left : 0;
}

template<typename T>
void sync16(Common::Serializer &s, T &value) {
	uint16 v = (uint16)value;
	s.syncAsUint16LE(v);
	if (s.isLoading())
		value = (T)v;
}

void syncFlag8(Common::Serializer &s, bool &value) {
	byte v = value ? 1 : 0;
	s.syncAsByte(v);
	if (s.isLoading()) {
		value = v != 0;
		g_loadedFlagDamaged |= v > 1;
	}
}

void syncFlag16(Common::Serializer &s, bool &value) {
	uint16 v = value ? 1 : 0;
	s.syncAsUint16LE(v);
	if (s.isLoading()) {
		value = v != 0;
		g_loadedFlagDamaged |= v > 1;
	}
}

// A 16-bit size and that many bytes, written from where they are. Bytes past what the size can
// say (an animation, a sample or a song of the game's data may be larger) are not saved cut: a
// cut animation would not load back, a cut sample or song would play short. False then, with
// nothing written, so that the save fails and says why.
const uint32 kLargestSavedBytes = 0xFFFF;

bool saveSizedBytes(Common::Serializer &s, const ByteArray &data) {
	if (data.size() > kLargestSavedBytes)
		return false;
	uint16 n = (uint16)data.size();
	s.syncAsUint16LE(n);
	// A saving serializer only reads the bytes it is given.
	if (n)
		s.syncBytes(const_cast<byte *>(data.data()), n);
	return !s.err();
}

// Why a save of bytes past kLargestSavedBytes fails.
Common::String tooLargeToSave(const char *what, const ByteArray &data) {
	return Common::String::format("%s holds %u bytes, more than a saved game can hold (%u)", what, data.size(),
	                              kLargestSavedBytes);
}

// The same when loading too: loading refuses a size larger than the bytes left, and every byte
// of data is then the stream's (what data held before is not read).
bool syncSizedBytes(Common::Serializer &s, ByteArray &data, const Common::SeekableReadStream *source) {
	if (!s.isLoading())
		return saveSizedBytes(s, data);
	uint16 n = 0;
	s.syncAsUint16LE(n);
	if (s.err() || n > bytesLeft(source))
		return false;
	data.resize(n);
	if (n)
		s.syncBytes(data.data(), n);
	return !s.err();
}

// True when the resource file's directory gives the scene a graphics offset inside the file, so
// that entering it cannot stop the engine.
bool sceneCanBeEntered(TovanEngine &engine, uint32 scene) {
	if (scene == 0 || scene > 0xFFFF)
		return false;
	if (engine.isAmiga())
		return engine.amigaSceneExists(scene);
	Common::SeekableReadStream *st = engine._resourceStream.get();
	if (!st)
		return false;
	const int64 entry = 12 * (int64)scene + 4;
	if (entry + 4 > st->size())
		return false;
	st->seek(entry);
	const uint32 graphics = st->readUint32LE();
	return graphics != 0 && graphics < st->size();
}

Character *characterOf(View1 &view, const GameObject *object) {
	for (const Common::ScopedPtr<Character> &c : view._characters)
		if (c && c->object == object)
			return c.get();
	return nullptr;
}

// A pickup under way keeps its item in the picking character, which the payload does not hold:
// the character of the pickup's actor is given the item again, handed over already when it is in
// the actor's pocket, or the wait on the pickup would never end. False when the pickup names no
// object, or an actor without a character in the scene, or when the picker's count of the
// pickup's frames (from 0, at the pickup's start, up to the last pickup frame of its object)
// stands past that frame, where it would go on through every value of its word (a damaged save).
bool resumePickup(View1 &view, const Script::ScriptExecutor &se) {
	if (!se._pickupInProgress)
		return true;
	GameObject *actor = GameObjects::getObjectByIndex(se._pickupActorId);
	GameObject *item = GameObjects::getObjectByIndex(se._pickupItemId);
	Character *picker = actor ? characterOf(view, actor) : nullptr;
	if (!picker || !item || item == actor || picker->pickupFrameCounter > actor->pickupFrameEnd)
		return false;
	picker->pickupTarget = item;
	picker->itemTransferred = item->sceneIndex == kInventoryLocationBase + actor->index;
	return true;
}

template<typename T>
void growTo(Common::Array<T> &list, uint size) {
	if (list.size() < size)
		list.resize(size);
}

// What the game being replaced shows and waits on that the payload does not hold. Its boxes, its
// line's speech and its script's wait for them: the payload holds no line on the screen (a
// script saved while showing one shows it again), and a speech act's speaker is one of the
// characters the scene change has just let go. Its waits on sounds and animations, which the
// loaded game has not (a script of the loaded game saved at such a wait begins it again). And the
// map: the scene change has put the loaded scene's picture, colours and depth map in the place of
// the map's, and leaving the map later would bring back those of the replaced scene.
void putAwayWhatThePayloadDoesNotHold(TovanEngine &engine, View1 &view, Script::ScriptExecutor &se) {
	view._mapModeActive = 0;
	view._enterMapModeOnRelease = 0;
	engine.stopSpeech();
	view._textBoxShown = 0;
	view._speechActShown = 0;
	view._dialogueChoiceShown = 0;
	view._choiceCount = 0;
	view._speechAct = SpeechActData();
	view._textLines.clear();
	view.clearOverlayTextEntries();
	se._uiWait = false;
	se.endUnsavedWaits();
}

// One animation-slot record of an object; false when a stored size is larger than the bytes left
// or when a loaded blob's frames do not fit in it (the slot is then left empty, for the load's
// failure to put the object back).
bool syncAnimSlot(Common::Serializer &s, GameObject &o, uint16 index, const Common::SeekableReadStream *source) {
	const bool overload = index == kOverloadSlotIndex;
	uint16 present = 0, key = 0, speed = 0;
	const ByteArray empty;
	const ByteArray *saved = &empty;
	if (s.isSaving()) {
		if (overload) {
			const bool inSlot = o.blobs.size() > index && !o.blobs[index].empty();
			saved = inSlot ? &o.blobs[index] : &o.overloadBlob;
			key = inSlot ? (o.sourceKeys.size() > index ? o.sourceKeys[index] : 0) : o.overloadSourceKey;
		} else {
			if (o.blobs.size() > index)
				saved = &o.blobs[index];
			key = o.sourceKeys.size() > index ? o.sourceKeys[index] : 0;
			speed = o.walkSpeeds.size() > index ? o.walkSpeeds[index] : 0;
		}
		present = saved->empty() ? 0 : 1;
	}
	s.syncAsUint16LE(present);
	if (s.isLoading())
		g_loadedFlagDamaged |= present > 1;
	if (!present) {
		if (s.isLoading()) {
			if (overload)
				o.overloadBlob.clear();
			if (o.blobs.size() > index)
				o.blobs[index].clear();
		}
		return true;
	}
	s.skip(4);
	s.syncAsUint16LE(key);
	s.syncAsUint16LE(speed);
	if (!s.isLoading())
		return saveSizedBytes(s, *saved);
	// Read into the slot's own blob, whose room (the scene change has just read the object's
	// animations) is mostly taken again as it is.
	growTo(o.blobs, index + 1);
	ByteArray &blob = o.blobs[index];
	if (!syncSizedBytes(s, blob, source) || (!blob.empty() && !BackgroundAnimationBlob::framesFit(blob))) {
		// A frame reaching past its blob would be drawn (and remembered) at its full size.
		blob.clear();
		return false;
	}
	growTo(o.sourceKeys, index + 1);
	growTo(o.walkSpeeds, index + 1);
	growTo(o.mirrors, index + 1);
	o.sourceKeys[index] = key;
	if (overload) {
		o.overloadBlob = blob;
		o.overloadSourceKey = key;
	} else {
		o.walkSpeeds[index] = speed;
	}
	return true;
}

// The fixed fields of a record in one block of bytes, little-endian: loading reads the block
// whole and then takes the fields from it, saving puts the fields in it and then writes it, in
// place of a stream call for each field. A block cut short reads as its bytes and then zeros, as
// the fields read one by one would, and sets the serializer's error.
class FieldBlock {
public:
	FieldBlock(bool loading, byte *bytes, uint32 size) : _loading(loading), _p(bytes), _end(bytes + size) {}

	template<typename T>
	void u16(T &value) {
		assert(_p + 2 <= _end);
		if (_loading)
			value = (T)READ_LE_UINT16(_p);
		else
			WRITE_LE_UINT16(_p, (uint16)value);
		_p += 2;
	}
	void u32(uint32 &value) {
		assert(_p + 4 <= _end);
		if (_loading)
			value = READ_LE_UINT32(_p);
		else
			WRITE_LE_UINT32(_p, value);
		_p += 4;
	}
	void u8(byte &value) {
		assert(_p < _end);
		if (_loading)
			value = *_p;
		else
			*_p = value;
		_p++;
	}
	void flag8(bool &value) {
		byte v = value ? 1 : 0;
		u8(v);
		if (_loading) {
			value = v != 0;
			g_loadedFlagDamaged |= v > 1;
		}
	}
	// Bytes that are written as zeros and passed over when loading.
	void skip(uint32 n) {
		assert(_p + n <= _end);
		if (!_loading)
			memset(_p, 0, n);
		_p += n;
	}
	bool full() const { return _p == _end; }

private:
	const bool _loading;
	byte *_p;
	byte *const _end;
};

// The fixed part of an object's details: 48 words, 7 bytes and the resources' 32-bit offsets.
const uint32 kDetailBlockBytes = 48 * 2 + 7 + 4 * kObjectResourceCount;

// The part of an object record that only objects of the saved scene, the ones the active actor
// carries and the active actor itself have.
bool syncObjectDetails(Common::Serializer &s, GameObject &o, Character &c, const Common::SeekableReadStream *source) {
	const bool loading = s.isLoading();
	byte bytes[kDetailBlockBytes];
	if (loading)
		s.syncBytes(bytes, kDetailBlockBytes);
	FieldBlock b(loading, bytes, kDetailBlockBytes);

	// Only bit 0 counts when loading; the attachment's id follows in full.
	uint16 bounds = (uint16)((o.hasBoundsAttachment ? 1 : 0) | ((o.boundsAttachmentObjectID & 0xFF) << 8));
	b.u16(bounds);
	if (loading)
		o.hasBoundsAttachment = (bounds & 1) != 0;
	b.u16(o.boundsAttachmentObjectID);
	b.u16(o.boundsOffsetX);
	b.u16(o.boundsOffsetY);
	b.u16(o.boundsVerticalOffsetDelta);
	b.u16(c.walkTarget.x);
	b.u16(c.walkTarget.y);
	b.u16(c.deltaX);
	b.u16(c.deltaY);
	b.u16(c.finalDest.x);
	b.u16(c.finalDest.y);

	// The first 16 path nodes; the index is stored one higher when the path has nodes.
	uint16 nodes[kStoredPathNodes] = {};
	uint16 count = (uint16)MIN<uint>(c.path.size(), kStoredPathNodes);
	for (int i = 0; i < count; i++)
		nodes[i] = c.path[i];
	uint16 indexWord = (uint16)(c.path.empty() ? c.pathIndex : c.pathIndex + 1);
	for (uint16 &n : nodes)
		b.u16(n);
	b.u16(indexWord);
	b.u16(count);
	if (loading) {
		count = MIN<uint16>(count, kStoredPathNodes);
		c.path.clear();
		for (int i = 0; i < count; i++)
			c.path.push_back(nodes[i]);
		c.pathIndex = (int16)(count ? indexWord - 1 : indexWord);
	}
	b.u16(c.stepError);
	b.skip(1);
	b.flag8(c.dirSet);
	for (int16 &v : o.dirtyRect)
		b.u16(v);
	b.u16(c.targetVerticalOffset);
	b.u16(c.motionProgress);
	b.u16(c.motionDistance);
	b.u16(c.verticalOffsetDelta);
	b.u16(o.lastDrawRect.x);
	b.u16(o.lastDrawRect.y);
	b.u16(o.lastDrawRect.width);
	b.u16(o.lastDrawRect.height);
	b.u16(c.pickupFrameCounter);
	b.u16(o.pickupFrameStart);
	b.u16(o.pickupFrameEnd);
	b.u16(c.previousOrientation);
	b.u16(o.overloadAnimTriggerDirection);
	b.flag8(o.snapToTarget);
	bool overloadFlag = o.overloadFlag != 0;
	b.flag8(overloadFlag);
	if (loading)
		o.overloadFlag = overloadFlag ? 1 : 0;
	byte overloadInSlot = (o.blobs.size() > kOverloadSlotIndex && !o.blobs[kOverloadSlotIndex].empty()) ? 1 : 0;
	b.u8(overloadInSlot); // informative only
	if (loading)
		g_loadedFlagDamaged |= overloadInSlot > 1;
	b.flag8(o.hasShading);
	b.flag8(o.hasScaling);

	uint16 scriptSize = (uint16)MIN<uint32>(o.script.size(), 0xFFFF);
	b.u16(scriptSize);
	for (uint32 &r : o.resources)
		b.u32(r);
	assert(b.full());
	if (!loading)
		s.syncBytes(bytes, kDetailBlockBytes);
	if (s.isLoading()) {
		if (s.err() || scriptSize > bytesLeft(source))
			return false;
		ByteArray script(scriptSize);
		if (scriptSize)
			s.syncBytes(script.data(), scriptSize);
		o.script = std::move(script);
		o.scriptSource = source ? source->getStreamName() : Common::String();
	} else if (scriptSize) {
		// A saving serializer only reads the bytes it is given.
		s.syncBytes(const_cast<byte *>(o.script.data()), scriptSize);
	}

	for (uint16 slot = 0; slot < kFirstGenerationSlots; slot++)
		if (!syncAnimSlot(s, o, slot, source))
			return false;
	return !s.err();
}

} // End of anonymous namespace

// --- Host entry points ---

Common::Array<Common::U32String> TovanEngine::readSaveSlotDescriptions(int first, int count) const {
	Common::Array<Common::U32String> descriptions(count > 0 ? (uint)count : 0);
	const MetaEngine *meta = getMetaEngine();
	Common::SaveFileManager *saves = g_system ? g_system->getSavefileManager() : nullptr;
	if (!meta || !saves || descriptions.empty())
		return descriptions;
	const char *target = getTarget().c_str();
	const Common::StringArray present = saves->listSavefiles(meta->getSavegameFilePattern(target));
	// Only the files there are looked at: each stands for the slot of the digits after its last
	// dot (as the host's list of saves reads them) when it is that slot's own file name. Only
	// the description is read from each header, and only the start of the file is read for it.
	for (const Common::String &name : present) {
		const uint32 dot = name.findLastOf('.');
		if (dot == Common::String::npos || name.size() - dot - 1 < 1 || name.size() - dot - 1 > 6)
			continue;
		int slot = 0;
		bool digits = true;
		for (uint32 k = dot + 1; k < name.size() && digits; k++) {
			digits = name[k] >= '0' && name[k] <= '9';
			slot = slot * 10 + (name[k] - '0');
		}
		if (!digits || slot < first || slot - first >= (int)descriptions.size() || meta->getSavegameFile(slot, target) != name)
			continue;
		ExtendedSavegameHeader header;
		if (SaveContainer::findHeaderFields(*saves, name, header))
			descriptions[slot - first] = Common::U32String(header.description, Common::kUtf8);
	}
	return descriptions;
}

bool TovanEngine::canSaveAutosaveCurrently() {
	return !_loadingSavedGame && !isV2() && View1::find() != nullptr;
}

Common::Error TovanEngine::saveGameStream(Common::WriteStream *stream, bool isAutosave) {
	(void)isAutosave;
	if (!stream)
		return errorCode(Common::kWritingFailed);
	Common::Serializer s(nullptr, stream);
	return syncGame(s);
}

Common::Error TovanEngine::loadGameStream(Common::SeekableReadStream *stream) {
	if (!stream)
		return errorCode(Common::kReadingFailed);
	return loadPayload(stream, true);
}

Common::Error TovanEngine::loadGameState(int slot) {
	if (!isOwnSaveSlot(slot))
		return Engine::loadGameState(slot);
	Common::SaveFileManager *saves = _system ? _system->getSavefileManager() : nullptr;
	if (!saves)
		return errorCode(Common::kReadingFailed);
	// A host save in one of these slots (which the host's menu could once write) is the one the
	// list of saves shows for the slot, and so the one loaded.
	const MetaEngine *meta = getMetaEngine();
	if (meta && !saves->listSavefiles(meta->getSavegameFile(slot, getTarget().c_str())).empty())
		return Engine::loadGameState(slot);
	const int n = slot - kOwnSaveSlotBase;
	saves->clearError();
	const Common::ScopedPtr<Common::InSaveFile> file = openOwnSaveFile(*saves, n);
	const Common::String name = Common::String::format("SAVEGAME.%d", n);
	if (!file) {
		// A file that is there but is no save (a folder, one larger than any save) is told as it
		// is, not as a missing one.
		return errorCode(Common::kReadingFailed, saves->whyNotLoaded(name));
	}
	// The game's own files may come from elsewhere than this engine: what follows the payload
	// is left alone, as the game leaves it.
	const Common::Error result = loadPayload(file.get(), false);
	if (result.getCode() == Common::kNoError)
		return result;
	// The player learns which file it was.
	return errorCode(result.getCode(), result.getExtra().empty() ? name : name + ": " + result.getExtra());
}

// A host save in slot 100 + n would not be what loading that slot reads (the game's own
// "SAVEGAME.n"), and would hide that file from the list of saves.
Common::Error TovanEngine::saveGameState(int slot, const Common::String &desc, bool isAutosave) {
	if (isOwnSaveSlot(slot))
		return errorCode(Common::kWritingFailed,
		                 Common::String::format("slot %d holds the game's own save file SAVEGAME.%d; choose another slot", slot,
		                                        slot - kOwnSaveSlotBase));
	return Engine::saveGameState(slot, desc, isAutosave);
}

void tellSaveOrLoadFailure(const Common::Error &error) {
	if (error.getCode() != Common::kNoError)
		GUIErrorMessage(error.getTranslatedDesc());
}

Common::Error TovanEngine::saveOriginalGameState(int slot) {
	if (slot < 0 || slot >= kOwnSaveSlotCount)
		return errorCode(Common::kWritingFailed);
	Common::SaveFileManager *saves = _system ? _system->getSavefileManager() : nullptr;
	if (!saves)
		return errorCode(Common::kWritingFailed);
	// The payload is made in memory first, so a save that cannot be made leaves the file alone.
	Common::MemoryWriteStreamDynamic payload(DisposeAfterUse::YES);
	Common::Serializer s(nullptr, &payload);
	const Common::Error result = syncGame(s);
	if (result.getCode() != Common::kNoError)
		return result;
	const Common::String name = Common::String::format("SAVEGAME.%d", slot);
	saves->clearError();
	const Common::ScopedPtr<Common::OutSaveFile> file(saves->openForSaving(name, false));
	if (!file) {
		const Common::Error why = saves->getError();
		saves->clearError();
		return errorCode(Common::kWritingFailed, why.getExtra().empty() ? "cannot write " + name : why.getExtra());
	}
	file->write(payload.getData(), (uint32)payload.size());
	file->finalize();
	const bool ok = !file->err();
	return ok ? result : errorCode(Common::kWritingFailed, "cannot write " + name);
}

Common::Error TovanEngine::loadPayload(Common::SeekableReadStream *stream, bool endsWithObjects) {
	if (isV2())
		return errorCode(Common::kUnknownError, kNoSavesInThisEdition);
	if (!View1::find())
		return errorCode(Common::kUnknownError, "the game has not started yet");
	const int64 left = stream->size() - stream->pos();
	// A save already in memory is read where it is; any other stream is read into memory first,
	// in one read and into memory not cleared first, as every byte is written over. Either way
	// the stream is left at its end.
	Common::ScopedPtr<byte, Common::ArrayDeleter<byte> > data;
	const byte *bytes = nullptr;
	uint32 size = (uint32)MAX<int64>(left, 0);
	const Common::MemoryReadStream *memory = dynamic_cast<const Common::MemoryReadStream *>(stream);
	if (memory && memory->getData() && left > 0) {
		bytes = memory->getData() + stream->pos();
		stream->seek(0, SEEK_END);
	} else if (size) {
		data.reset(new byte[size]);
		if (stream->read(data.get(), size) != size)
			return errorCode(Common::kReadingFailed, kCutShort);
		bytes = data.get();
	}
	Common::MemoryReadStream in(bytes, size);
	in.setStreamName(stream->getStreamName());

	// The running game in the same format, to put back should the load fail halfway. A save
	// of the running game takes about as much as the one loaded: room for that is made at once.
	Common::MemoryWriteStreamDynamic before(DisposeAfterUse::YES);
	bool canRollBack = sceneCanBeEntered(*this, Scenes::instance().currentScene);
	if (canRollBack) {
		before.ensureCapacity(size);
		Common::Serializer out(nullptr, &before);
		// A game holding more than a save can (an animation past 65,535 bytes) has no whole
		// snapshot: none is put back rather than part of one.
		canRollBack = syncGameV1(out).getCode() == Common::kNoError;
	}

	// The snapshot does not hold the scene's entry pass, which the game goes on with when the
	// load is undone.
	const bool entryPass = _scriptExecutor && _scriptExecutor->_sceneInitRun;
	const bool entryRepeatDeferred = _scriptExecutor && _scriptExecutor->_repeatPassDeferred;
	// Nor its waits on sounds and animations, which the load ends.
	const Script::ScriptExecutor::UnsavedWaits waits =
	    _scriptExecutor ? _scriptExecutor->unsavedWaits() : Script::ScriptExecutor::UnsavedWaits();
	_loadingSavedGame = true;
	_saveSource = &in;
	_saveSourceEndsWithObjects = endsWithObjects;
	g_loadTouchedGame = false;
	Common::Serializer reader(&in, nullptr);
	Common::Error result = syncGame(reader);
	if (result.getCode() == Common::kNoError && reader.err())
		result = errorCode(Common::kReadingFailed, kCutShort);
	if (result.getCode() != Common::kNoError && g_loadTouchedGame && canRollBack) {
		warning("The saved game could not be read; the game goes on where it was");
		Common::MemoryReadStream back(before.getData(), (uint32)before.size());
		_saveSource = &back;
		_saveSourceEndsWithObjects = false;
		Common::Serializer restore(&back, nullptr);
		(void)syncGameV1(restore);
		if (_scriptExecutor) {
			_scriptExecutor->_sceneInitRun = entryPass;
			_scriptExecutor->_repeatPassDeferred = entryRepeatDeferred;
			_scriptExecutor->setUnsavedWaits(waits);
		}
	}
	_saveSource = nullptr;
	_saveSourceEndsWithObjects = false;
	_loadingSavedGame = false;
	g_loadTouchedGame = false;
	return result;
}

// --- The payload ---

Common::Error TovanEngine::syncGame(Common::Serializer &s) {
	if (isV2())
		return errorCode(Common::kUnknownError, kNoSavesInThisEdition);
	return syncGameV1(s);
}

Common::Error TovanEngine::syncGameV1(Common::Serializer &s) {
	View1 *view = View1::find();
	if (!view || !_scriptExecutor)
		return errorCode(Common::kUnknownError);
	Script::ScriptExecutor &se = *_scriptExecutor;
	Scenes &scenes = Scenes::instance();
	const Common::Array<Common::ScopedPtr<GameObject>> &objects = GameObjects::instance().objects;
	const Common::SeekableReadStream *source = s.isLoading() ? _saveSource : nullptr;
	const bool loading = s.isLoading();

	g_loadedFlagDamaged = false;
	if (!s.matchBytes(kSaveMagic, kSaveMagicSize))
		return errorCode(Common::kReadingFailed, "not a saved game of this game");
	if (loading && bytesLeft(source) < kFixedPartSize - kSaveMagicSize)
		return errorCode(Common::kReadingFailed, kCutShort);

	// The name: a length byte and 20 bytes; loading passes over it (the save list reads it).
	byte name[1 + kSaveNameSize] = {};
	name[0] = (byte)kSaveNameSize;
	memcpy(name + 1, "TAVRINO", 7);
	s.syncBytes(name, sizeof(name));

	uint16 actor = (uint16)scenes.activeActorId, scene = (uint16)scenes.currentScene;
	s.syncAsUint16LE(actor);
	s.syncAsUint16LE(scene);
	if (loading) {
		if (s.err() || !sceneCanBeEntered(*this, scene))
			return errorCode(Common::kReadingFailed, Common::String::format("the saved game names scene %u, which cannot be entered", scene));
		// The actor is an object of the game, or the one the game data starts with.
		if (actor != _startActorId && (actor == 0 || actor > objects.size() || !objects[actor - 1]))
			return errorCode(Common::kReadingFailed, Common::String::format("the saved game's active actor %u is no object of the game", actor));
		g_loadTouchedGame = true;
		scenes.activeActorId = actor;
		scenes.currentScene = scene;
		view->_sceneEntered = 1;
		// The scene's characters are made from the save below.
		changeScene(scene, false, false);
		putAwayWhatThePayloadDoesNotHold(*this, *view, se);
		// The payload holds no scene entry pass: one under way in the game replaced ends here
		// (the rest of one the save was made in goes on as a pass of play).
		se._sceneInitRun = false;
		se._repeatPassDeferred = false;
	}

	// The variables, each its low and its high word, little-endian, in one block (the fixed part
	// is known to be there when loading).
	growTo(se._variables, 2048);
	byte variables[2048 * 4];
	// The first 2048 are there now: they are gone through by pointer, without a check of the
	// index at each.
	Script::ScriptVariable *vars = se._variables.data();
	if (!loading)
		for (uint i = 0; i < 2048; i++) {
			WRITE_LE_UINT16(variables + 4 * i, vars[i].low);
			WRITE_LE_UINT16(variables + 4 * i + 2, vars[i].high);
		}
	s.syncBytes(variables, sizeof(variables));
	if (loading)
		for (uint i = 0; i < 2048; i++) {
			vars[i].low = READ_LE_UINT16(variables + 4 * i);
			vars[i].high = READ_LE_UINT16(variables + 4 * i + 2);
		}
	syncFlag16(s, se._audioEnabled);

	// The interpreter's place. Saving readies it for the save and then puts back the fields that
	// readying changed, so that a save made while a script runs (the autosave of a scene change)
	// leaves that script undisturbed.
	bool midExecution = false;
	uint16 position = 0, end = 0, executing = 0;
	if (!loading) {
		const bool keptMid = se._midExecution;
		const uint32 keptEnd = se._scriptEnd;
		const uint16 keptObject = se._executingObjectId, keptCursor = se._objectCursor;
		const uint32 keptStarted = se._objectIterationStarted;
		se.prepareScriptStateForSave();
		midExecution = se.isScriptMidExecution();
		position = (uint16)se.getScriptPosition();
		end = (uint16)se.getScriptEndPosition();
		executing = se.getExecutingObjectId();
		// A wait the payload does not hold (a line on the screen, a sound, a song): the save
		// stands the script at the instruction it waits on, and the load runs that instruction
		// again.
		const int64 waitAt = se.instructionOfUnsavedWait();
		const bool lineShown = view->_textBoxShown || (view->_speechActShown && !view->_speechAct.timed) ||
		                       view->_dialogueChoiceShown;
		if (midExecution && waitAt >= 0 && (!se._uiWait || lineShown) && executing == keptObject)
			position = (uint16)waitAt;
		se._midExecution = keptMid;
		se._scriptEnd = keptEnd;
		se._executingObjectId = keptObject;
		se._objectCursor = keptCursor;
		se._objectIterationStarted = keptStarted;
	}
	syncFlag8(s, midExecution);
	s.syncAsUint16LE(position);
	s.syncAsUint16LE(end);
	s.syncAsUint16LE(executing);

	for (uint16 &w : se._clickRecord)
		s.syncAsUint16LE(w);
	syncFlag8(s, se._repeatRun);
	s.syncAsUint16LE(se._frameWaitCounter);
	// Only a running frame wait sets the counter; a loaded count goes on counting down, or the
	// waiting script would never be let go.
	if (loading)
		se._frameWaitActive = se._frameWaitCounter != 0;
	s.syncAsUint16LE(se._walkTarget);
	syncFlag16(s, se._pickupInProgress);
	uint16 held = view->_activeInventoryItem ? (uint16)(kInventoryLocationBase + view->_activeInventoryItem->index) : 0;
	s.syncAsUint16LE(held);
	if (loading) {
		view->_activeInventoryItem = nullptr;
		if (held > kInventoryLocationBase && held <= kInventoryLocationBase + kMaxGameObjects &&
		    objects.size() >= (uint)(held - kInventoryLocationBase))
			view->_activeInventoryItem = objects[held - kInventoryLocationBase - 1].get();
		// An item is held only when it is an object of the game.
		if (held != 0 && !view->_activeInventoryItem)
			return errorCode(Common::kReadingFailed, Common::String::format("the saved game's held item %u is no object of the game", held));
	}
	sync16(s, view->_panelCursorMode);
	if (loading && !isCursorMode(view->_panelCursorMode))
		return errorCode(Common::kReadingFailed, "the saved game's panel cursor mode is damaged");
	bool cursorModeSet = _cursorModeSet;
	syncFlag8(s, cursorModeSet);
	// The walk target is stored twice; loading keeps the second.
	s.syncAsUint16LE(se._walkTarget);
	uint16 mouseMode = (uint16)se._mouseMode;
	s.syncAsUint16LE(mouseMode);
	if (loading) {
		if (mouseMode != 0 && !isCursorMode(mouseMode))
			return errorCode(Common::kReadingFailed, "the saved game's cursor mode is damaged");
		setCursorMode(*this, mouseMode == 0 ? Script::Walk : (Script::MouseMode)mouseMode);
		// The cursor change marks the mode as set; the saved mark is the one to keep.
		_cursorModeSet = cursorModeSet;
	}
	s.skip(6);
	syncFlag8(s, _characterAnimSwitched);
	s.syncAsUint16LE(se._interactedObject);
	s.syncAsUint16LE(se._interactedOther);
	syncFlag8(s, se._skippable);
	s.syncAsUint16LE(se._pickupActorId);
	s.syncAsUint16LE(se._pickupItemId);
	syncFlag16(s, se._areaRepeatRun);
	syncFlag8(s, se._invCheck);
	syncFlag8(s, se._animBlobRange);
	syncFlag8(s, se._invAction);
	syncFlag8(s, se._invCombine);

	// The inventory list, one byte per item. An item whose id does not fit a byte is stored as
	// 0 (no item) rather than as another object; the load's inventory refresh adds it back from
	// its saved place in the actor's pocket.
	uint16 itemCount = (uint16)MIN<uint>(view->_inventoryItems.size(), 0xFFFF);
	byte items[kInventoryBytes] = {};
	for (uint i = 0; i < MIN<uint>(itemCount, kInventoryBytes); i++) {
		const GameObject *item = view->_inventoryItems[i];
		items[i] = (item && item->index <= 0xFF) ? (byte)item->index : 0;
	}
	s.syncAsUint16LE(itemCount);
	s.syncBytes(items, kInventoryBytes);
	if (loading) {
		view->_inventoryItems.clear();
		for (uint i = 0; i < MIN<uint>(itemCount, kInventoryBytes); i++) {
			const uint16 m = items[i];
			if (m != 0 && m <= objects.size() && objects[m - 1])
				view->_inventoryItems.push_back(objects[m - 1].get());
		}
	}

	// Walk-map areas 200..239: the first active override of each, and the area remap.
	if (loading)
		_pathfinding.clearWalkOverrides();
	for (uint16 k = 0; k < kWalkAreaCount; k++) {
		const uint16 area = (uint16)(kWalkAreaFirst + k);
		byte active = 0;
		uint16 value = 0;
		if (!loading) {
			for (const PathfindingAreaOverride &o : _pathfinding.walkOverrides) {
				if (o.active && o.areaId == area) {
					active = 1;
					value = o.overrideValue;
					break;
				}
			}
		}
		s.syncAsByte(active);
		s.syncAsUint16LE(value);
		s.syncAsUint16LE(_pathfinding.areaRemap[k]);
		if (loading)
			g_loadedFlagDamaged |= active > 1;
		// An area is remapped to another area of the walk map, or not at all.
		if (loading && _pathfinding.areaRemap[k] != 0 &&
		    (_pathfinding.areaRemap[k] < kWalkAreaFirst || _pathfinding.areaRemap[k] >= kWalkAreaFirst + kWalkAreaCount))
			return errorCode(Common::kReadingFailed, "the saved game's walk-map areas are damaged");
		if (loading && active) {
			PathfindingAreaOverride o;
			o.active = true;
			o.areaId = area;
			o.overrideValue = value;
			_pathfinding.walkOverrides.push_back(o);
		}
	}

	// Hotspot overrides 1..16.
	if (loading) {
		_hotspotOverrides.clear();
		_hotspotOverrides.resize(kStoredHotspots + 1, 0xFFFF);
	}
	for (uint16 i = 1; i <= kStoredHotspots; i++) {
		uint16 v = i < _hotspotOverrides.size() ? _hotspotOverrides[i] : 0xFFFF;
		s.syncAsUint16LE(v);
		// A hotspot stands for another of the scene's hotspots, or for itself (0xFFFF).
		if (loading && v != 0xFFFF && (v < 1 || v > kStoredHotspots))
			return errorCode(Common::kReadingFailed, "the saved game's hotspots are damaged");
		if (loading)
			_hotspotOverrides[i] = v;
	}
	if (loading && _hotspotOverrides.size() <= 32)
		_hotspotOverrides.resize(33, 0xFFFF);

	for (uint32 &v : _saveOnlyValues)
		s.syncAsUint32LE(v);

	// The background animations of the scene (the one just entered when loading).
	for (BackgroundAnimationBlob &anim : _backgroundAnimationBlobs) {
		ByteArray &blob = anim.blob;
		uint16 seqPos = blob.size() > 3 ? (uint16)(blob[2] | (blob[3] << 8)) : 0;
		s.syncAsUint16LE(seqPos);
		if (loading && !blob.empty()) {
			(void)BackgroundAnimationBlob::advanceAnimFrame(blob, true, (uint16)(seqPos + 100));
			if (blob.size() > 3) {
				blob[2] = (byte)(seqPos & 0xFF);
				blob[3] = (byte)(seqPos >> 8);
			}
		}
	}
	updateAllBackgroundAnimationDepthMaps();

	// The current sample and the music slots.
	// A loaded sample replaces the current one through the engine, which stops the sample
	// handle first; its rate and offset are not in the payload and stay as they are.
	if (loading) {
		ByteArray sample;
		if (!syncSizedBytes(s, sample, source))
			return errorCode(Common::kReadingFailed, kDamaged);
		setCurrentSoundData(sample, _currentSoundRate, _currentSoundOffset);
	} else if (!saveSizedBytes(s, _currentSoundData)) {
		return errorCode(Common::kWritingFailed, tooLargeToSave("the sound loaded", _currentSoundData));
	}
	s.syncAsUint16LE(se._activeMusicSlot);
	// The song playing is that of music slot 1 or 2, or none.
	if (loading && se._activeMusicSlot > 2)
		return errorCode(Common::kReadingFailed, "the saved game's music slot is damaged");
	for (Common::Array<byte> &slot : se._musicSlots)
		if (!syncSizedBytes(s, slot, source))
			return loading ? errorCode(Common::kReadingFailed, kDamaged)
			               : errorCode(Common::kWritingFailed, tooLargeToSave("a song loaded", slot));

	// The objects 1..512: their place for all, the rest for those that matter in the scene. The
	// list is not changed here: ids past its end name no object, and an empty place is passed over.
	const uint16 known = (uint16)MIN<uint32>(objects.size(), kMaxGameObjects);
	const Common::ScopedPtr<GameObject> *places = objects.data();
	for (uint16 id = 1; id <= known; id++) {
		GameObject *o = places[id - 1].get();
		if (!o)
			continue;
		sync16(s, o->position.x);
		sync16(s, o->position.y);
		s.syncAsUint16LE(o->sceneIndex);
		s.syncAsUint16LE(o->orientation);
		s.syncAsUint16LE(o->verticalOffsetScale);
		// An orientation names the animation slot the object shows.
		if (loading && !isValidOrientation(o->orientation))
			return errorCode(Common::kReadingFailed, kDamaged);
		if (o->sceneIndex != scene && o->sceneIndex != kInventoryLocationBase + actor && id != actor)
			continue;
		Character blank;
		Character *c = characterOf(*view, o);
		if (!c && loading) {
			view->_characters.push_back(Common::ScopedPtr<Character>(new Character()));
			c = view->_characters.back().get();
			c->object = o;
		}
		if (!syncObjectDetails(s, *o, c ? *c : blank, source))
			return loading ? errorCode(Common::kReadingFailed, kDamaged)
			               : errorCode(Common::kWritingFailed,
			                           Common::String::format("object %u holds an animation larger than a saved game can hold (%u bytes)",
			                                                  id, kLargestSavedBytes));
		if (loading && !isValidOrientation((c ? *c : blank).previousOrientation))
			return errorCode(Common::kReadingFailed, kDamaged);
	}
	if (s.err())
		return errorCode(Common::kReadingFailed, kDamaged);
	// How many object records follow, and how long each is, come from this game's object table
	// and scene: bytes left after them mean a save of other game data (another edition's, say),
	// whose records were read against the wrong objects.
	if (loading && _saveSourceEndsWithObjects && bytesLeft(source) != 0)
		return errorCode(Common::kReadingFailed,
		                 "the saved game goes on past its last object: it is damaged or was made with other game data");
	// Every flag is saved as 0 or 1: any other value is damage (the game goes back as it was).
	if (loading && g_loadedFlagDamaged)
		return errorCode(Common::kReadingFailed, "the saved game's flags are damaged");
	if (loading && !resumePickup(*view, se))
		return errorCode(Common::kReadingFailed, "the saved game's pickup is damaged");
	// A script saved while it ran stands in its own script, the object's it names or the scene's.
	if (loading && midExecution && se.scriptOfSavedPlace(executing, position, end) < 0)
		return errorCode(Common::kReadingFailed, "the saved game's running script stands outside its script");
	// A frame wait holds back the script that began it, which a save made during the wait holds
	// as running; with no script running, the count would hold back every script of the scene for
	// up to 65,535 frames, an hour and more.
	if (loading && se._frameWaitCounter != 0 && !midExecution)
		return errorCode(Common::kReadingFailed, "the saved game waits frames with no script running");

	if (loading) {
		se.restoreScriptExecutionAfterLoad(midExecution, executing, position, end);
		view->rebuildCharacterLookupTable();
		view->refreshProtagonistInventoryAfterLoad(actor);
		view->_panelState = View1::kPanelNone;
		view->ensureActionBar();
		if (se._mouseMode == Script::UseInventory && view->_activeInventoryItem)
			view->setHeldItemCursorPicture(view->_activeInventoryItem);
		// A script saved while it waited on its line, a sound or a song stands at that
		// instruction: the line comes back (with its speech) before the first frame, and the
		// wait begins again, for the game's frames to end. One saved waiting on nothing the
		// payload holds (no frames, no walk) goes on with the player's next click, unless the
		// pointer is put away, when no click is heard: it goes on at once. (The autosave of a
		// scene change, made while the script that changed scenes runs, holds the new scene's
		// script as running from its start, often with the pointer put away by that script.)
		const bool heldWait = se.getFrameWaitCounter() != 0 || se._walkTarget != 0;
		const bool deaf = !heldWait && se._mouseMode == Script::Disabled;
		if (se.isScriptMidExecution() && (se.standsAtUnsavedWait() || deaf))
			runScriptExecutor(false);
		view->updateCursor(nullptr);
		// The fade-in draws the characters, which clears the walk-arrival mark, and the scene's
		// animations, which moves them on; both belong to the game's next frame, as they did
		// when the game was saved, so a save made at once gives the same bytes.
		const bool animSwitched = _characterAnimSwitched;
		Common::Array<BackgroundAnimationBlob> animations = _backgroundAnimationBlobs;
		view->startFading(8);
		view->presentFrame();
		_characterAnimSwitched = animSwitched;
		if (animations.size() == _backgroundAnimationBlobs.size()) {
			_backgroundAnimationBlobs = std::move(animations);
			updateAllBackgroundAnimationDepthMaps();
		}
		// The loaded game's song plays again; a game saved without one goes on in silence
		// rather than with the song of the game it replaced.
		if (!se.resumeActiveMusic() && getMusic())
			getMusic()->stopMusic();
	}
	return errorCode(Common::kNoError);
}

} // End of namespace Tovan
