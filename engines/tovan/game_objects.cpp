/*
 * Reads the data of objects and scenes out of the game's resource file and answers questions about
 * what is loaded. A load looks up a directory entry, follows its offset to a block, checks the
 * sizes found there against the file and a byte budget, and only then copies bytes into the object
 * or a stream of its own. The object table and the scene's table of animation offsets are shared
 * by these steps, as is the position of the one resource stream, so each reader seeks before it
 * reads. Data that does not fit gives an empty result, a warning or a script error. Slots, objects
 * and table indices count from 1, with 0 meaning none.
 */
#include "tovan/game_objects.h"

#include "common/memstream.h"
#include "common/stream.h"
#include "common/textconsole.h"

#include "tovan/scriptexecutor/script_executor.h"
#include "tovan/tovan.h"
#include "tovan/view1.h"

#include <new>

namespace Tovan {

namespace {

// The limit is also the number of the last slot, which getAnimSlotBlob() and isAnimSlotLoaded()
// treat as the overload slot.
uint16 slotLimit() {
	return g_engine ? g_engine->maxAnimSlots() : 21;
}

bool isSecondGeneration() {
	return g_engine && g_engine->isV2();
}

uint32 directoryOffset() {
	return g_engine ? g_engine->getTqzDirectoryOffset() : 16;
}

void scriptError(uint16 code) {
	if (g_engine && g_engine->_scriptExecutor)
		g_engine->_scriptExecutor->setScriptError(code);
}

// A stream that owns a malloc'd copy of n bytes read from the stream (fewer when it ends).
Common::MemoryReadStream *readOwnedStream(Common::SeekableReadStream &stream, uint32 n) {
	// The returned stream belongs to the caller. When the source ends early the missing tail is
	// filled with zeros, so the size is still n; if the memory cannot be had, the stream is empty.
	// The buffer comes from malloc because the stream releases it with free.
	if (n == 0)
		return new Common::MemoryReadStream(nullptr, 0);
	byte *buf = (byte *)malloc(n);
	if (!buf)
		return new Common::MemoryReadStream(nullptr, 0);
	const uint32 got = stream.read(buf, n);
	if (got < n)
		memset(buf + got, 0, n - got);
	Common::MemoryReadStream *copy = new Common::MemoryReadStream(buf, n, DisposeAfterUse::YES);
	copy->setStreamName(stream.getStreamName());
	return copy;
}

// An upper bound of 16 MiB for one animation, tested before memory is sized from a number found in
// the file.
const uint32 kMaxSlotBlob = 16777216;

// Whether an object's slot records, `lead` bytes past the stream's position (the word a second
// generation record starts with), lie wholly within a stream read into memory, each animation
// within the slot bound and all of them within what the objects may hold: then every record
// reads whole. The stream is left where it was.
bool slotRecordsReadWhole(Common::SeekableReadStream &s, uint slots, uint32 lead, uint64 held, uint64 budget) {
	// Other kinds of stream answer false, which only means that the caller reads into new memory.
	if (!dynamic_cast<const Common::MemoryReadStream *>(&s))
		return false;
	const int64 start = s.pos(), size = s.size();
	// A record: two words, the animation's size and bytes, a word and two bytes.
	int64 at = start + lead;
	bool whole = true;
	// Only the size fields are read and the animation bytes are stepped over. A record with 100
	// bytes of animation moves the position by 8 + 100 + 4 = 112. The running total is a local
	// copy, so the caller's own count is untouched.
	for (uint i = 0; i < slots && whole; i++) {
		whole = at + 8 <= size && s.seek(at + 4);
		const uint32 n = whole ? s.readUint32LE() : 0;
		held += n;
		at += 8 + (int64)n + 4;
		whole = whole && n <= kMaxSlotBlob && held <= budget && at <= size;
	}
	s.seek(start);
	return whole;
}

// The offset the scene's directory entry holds at field (its block at 4, its strings at 8), or
// 0 when it names nothing (0) or a place outside the file, that fault told once about the file.
uint32 sceneEntryOffset(Common::SeekableReadStream &stream, uint32 scene, uint32 field, const char *what) {
	// Entries are 12 bytes long and scenes count from 1: with the directory at 16, the block
	// offset of scene 1 is at 16 + 12 - 12 + 4 = 20. The sum is made in 64 bits so that a large
	// scene number cannot wrap round to a valid place.
	const int64 at = (int64)directoryOffset() + 12 * (int64)scene - 12 + field;
	if (at < 0 || at + 4 > stream.size()) {
		Common::fileWarning(stream, "scene %u: its directory entry lies past the end of the file", scene);
		return 0;
	}
	stream.seek(at);
	const uint32 offset = stream.readUint32LE();
	// An offset equal to the file's size is refused as well, since no byte could be read there.
	if (offset != 0 && offset >= stream.size()) {
		Common::fileWarning(stream, "scene %u: its %s at 0x%x lies past the end of the file; the scene has none", scene,
		                    what, offset);
		return 0;
	}
	return offset;
}

// The n bytes at the stream's position, told once about the file when they run past its end
// (the missing bytes read as 0).
Common::MemoryReadStream *readSceneBytes(Common::SeekableReadStream &stream, uint32 scene, uint32 n, const char *what) {
	if ((int64)n <= stream.size() - stream.pos())
		return readOwnedStream(stream, n);
	Common::fileWarning(stream, "scene %u: its %s of %u bytes runs past the end of the file", scene, what, n);
	Common::MemoryReadStream *bytes = readOwnedStream(stream, n);
	// The short read leaves the end-of-stream mark set on a stream that others go on using, so it
	// is cleared here.
	stream.clearErr();
	return bytes;
}

// A fault of what the running script names, told once for that script.
void scriptFault(uint32 kind, const char *format, ...) GCC_PRINTF(2, 3);
void scriptFault(uint32 kind, const char *format, ...) {
	// The executor remembers which kinds of fault were already told. Without one there is no such
	// memory, and each call gives a warning.
	Script::ScriptExecutor *executor = g_engine ? g_engine->_scriptExecutor.get() : nullptr;
	if (executor && !executor->firstTellOfFault(kind))
		return;
	va_list va;
	va_start(va, format);
	const Common::String message = Common::String::vformat(format, va);
	va_end(va);
	if (executor)
		executor->tellScriptFaultMessage(message);
	else
		warning("%s", message.c_str());
}

const uint16 kNpcFull[] = { 1, 2, 4, 6, 7, 9, 12, 13, 15, 18, 19, 22, 33, 39, 53, 69, 77, 105, 110,
                            144, 145, 146, 147, 149, 167, 168, 181 };
const uint16 kNpcDemo[] = { 6, 12, 15, 19, 69, 77, 105, 110 };

} // End of anonymous namespace

// --- GameObject ---

ByteArray *GameObject::getAnimSlotBlob(uint16 slot) {
	// Shares the lookup with the const version. Casting the const away is allowed because this
	// object is not const itself.
	return const_cast<ByteArray *>(static_cast<const GameObject *>(this)->getAnimSlotBlob(slot));
}

// For the last slot the entry in the list goes first, and overloadBlob stands in when that entry
// is absent or empty. That answer may be an empty blob but is not null. Other slots give null when
// the list is too short to hold them.
const ByteArray *GameObject::getAnimSlotBlob(uint16 slot) const {
	const uint16 limit = slotLimit();
	if (slot == 0 || slot > limit)
		return nullptr;
	if (slot == limit) {
		if (blobs.size() >= slot && !blobs[slot - 1].empty())
			return &blobs[slot - 1];
		return &overloadBlob;
	}
	return blobs.size() >= slot ? &blobs[slot - 1] : nullptr;
}

// The slot is also taken as a direction. If an overload or special animation is triggered by that
// direction, the answer tells whether the replacing animation is loaded, whatever the slot itself
// holds. This must agree with resolveAnimSlotIndex(), which picks the slot by the same match.
bool GameObject::isAnimSlotLoaded(uint16 slot) const {
	const uint16 limit = slotLimit();
	auto overloadLoaded = [&]() {
		const ByteArray *b = getAnimSlotBlob(limit);
		return b && !b->empty();
	};
	if (isSecondGeneration()) {
		for (uint i = 0; i < kSpecialAnimSlots; i++) {
			if (specialAnimDirections[i] >= 0 && (uint16)specialAnimDirections[i] == slot) {
				const ByteArray *b = getAnimSlotBlob(TovanEngine::specialAnimSlotToAnimSlot(i + 1));
				return b && !b->empty();
			}
		}
	} else if (overloadAnimTriggerDirection != (int16)kNoTriggerDirection && overloadAnimTriggerDirection >= 0 &&
	           (uint16)overloadAnimTriggerDirection == slot) {
		return overloadLoaded();
	}
	if (slot == limit)
		return overloadLoaded();
	if (slot == 0 || slot > limit - 1)
		return false;
	if (blobs.size() >= slot && !blobs[slot - 1].empty())
		return true;
	// A slot without animation bytes still counts as loaded when the high byte of its walk speed
	// is set: 0x0100 does, 0x00FF does not.
	return walkSpeeds.size() >= slot && (walkSpeeds[slot - 1] & 0xFF00) != 0;
}

// The stream reads the object's own script bytes without copying them. It must not be used after
// the script is resized or cleared, or after the object is gone. The caller deletes the stream.
Common::MemoryReadStream *GameObject::getScriptStream() const {
	Common::MemoryReadStream *stream = new Common::MemoryReadStream(script.empty() ? nullptr : script.data(), script.size());
	stream->setStreamName(scriptSource);
	return stream;
}

void GameObject::resetDrawBounds() {
	for (int16 &v : dirtyRect)
		v = 0;
	lastDrawRect = DrawRect();
}

// Unlike getScriptStream(), the result has its own copy and may outlive the array. Failing memory
// throws here, whereas readOwnedStream() returns an empty stream.
Common::MemoryReadStream *copyIntoOwnedStream(const Common::Array<byte> &bytes) {
	if (bytes.empty())
		return new Common::MemoryReadStream(nullptr, 0);
	byte *copy = (byte *)malloc(bytes.size());
	if (!copy)
		throw std::bad_alloc();
	memcpy(copy, bytes.data(), bytes.size());
	return new Common::MemoryReadStream(copy, bytes.size(), DisposeAfterUse::YES);
}

// --- ObjectTable ---

void ObjectTable::reset(uint32 place, GameObject *o) {
	assert(place < _places.size());
	_places[place].reset(o);
	// One bit for each place tells whether it is filled, and it has to change together with the
	// pointer. Place 70 is bit 6 of word 1.
	const uint64 bit = (uint64)1 << (place % 64);
	if (o)
		_held[place / 64] |= bit;
	else
		_held[place / 64] &= ~bit;
}

// For 70 places two words are kept, and the mask leaves bits 0 to 5 of the second. Without it,
// bits of dropped places would show up as filled once the table grows again.
void ObjectTable::resize(uint32 size) {
	_places.resize(size);
	_held.resize((size + 63) / 64, 0);
	// The bits of places past the end are clear, as are those of new places.
	if (size % 64)
		_held[size / 64] &= ((uint64)1 << (size % 64)) - 1;
}

void ObjectTable::clear() {
	_places.clear();
	_held.clear();
}

// --- GameObjects ---

GameObject *GameObjects::getObjectByIndex(uint16 id) {
	const Common::Array<Common::ScopedPtr<GameObject>> &objects = instance().objects;
	// An id of 0 wraps to place 65535, so the range test below turns it into null for any table of
	// up to 65535 places.
	const uint32 place = (uint32)(uint16)(id - 1);
	return place < objects.size() ? objects[place].get() : nullptr;
}

// Answers from fixed lists, one for the demo and one for the full game. Outside the first
// generation no id is in them.
bool GameObjects::isNpcIndex(uint16 id) {
	if (id == 0 || !g_engine || !g_engine->isV1())
		return false;
	if (g_engine->isDemo()) {
		for (uint16 v : kNpcDemo)
			if (v == id)
				return true;
		return false;
	}
	for (uint16 v : kNpcFull)
		if (v == id)
			return true;
	return false;
}

Common::MemoryReadStream *GameObjects::readGameObjectStrings(uint16 id, Common::SeekableReadStream *stream) {
	if (g_engine && g_engine->isAmiga()) {
		// On the Amiga the strings were kept with the object, so the stream argument is not used.
		GameObject *o = getObjectByIndex(id);
		return copyIntoOwnedStream(o ? o->strings : Common::Array<byte>());
	}
	if (!stream)
		return new Common::MemoryReadStream(nullptr, 0);
	// The entry's string offset lies 4 bytes after the block offset that loadObjectData() reads:
	// for object 1 with the directory at 16, at 6168 against 6164.
	stream->seek(directoryOffset() + 6140 + 12 * (uint32)id);
	const uint32 offset = stream->readUint32LE();
	if (offset == 0)
		return new Common::MemoryReadStream(nullptr, 0);
	if ((int64)offset + 2 > stream->size()) {
		scriptFault(Script::ScriptExecutor::kFaultObjectStrings, "object %u: its strings at 0x%x lie past the end of the file",
		            id, offset);
		return new Common::MemoryReadStream(nullptr, 0);
	}
	stream->seek(offset);
	// The strings start with their length. A length past the end of the file is reported, yet the
	// strings are still read, with zeros for the missing bytes.
	const uint16 len = stream->readUint16LE();
	if ((int64)len > stream->size() - stream->pos())
		scriptFault(Script::ScriptExecutor::kFaultObjectStrings, "object %u: its strings of %u bytes run past the end of the file",
		            id, len);
	Common::MemoryReadStream *strings = readOwnedStream(*stream, len);
	stream->clearErr();
	return strings;
}

void GameObjects::deleteAll() {
	instance().objects.clear();
}

// --- Scenes ---

Scenes::~Scenes() {
	releaseStreams();
}

// With the offsets gone, readSpecialAnimBlob() refuses each index until a new table is set.
void Scenes::releaseStreams() {
	sceneScript.reset();
	sceneStrings.reset();
	specialAnimOffsets.clear();
}

// A scene without a block (offset 0) has no script and no special animations.
Common::MemoryReadStream *Scenes::readSceneScript(uint32 scene, Common::SeekableReadStream *stream) {
	if (!stream)
		return new Common::MemoryReadStream(nullptr, 0);
	const uint32 block = sceneEntryOffset(*stream, scene, 4, "block");
	// The block starts with the special animations' table (and in the second generation the
	// resource table and two words).
	const uint32 header = isSecondGeneration() ? 516 : 128;
	uint16 len = 0;
	if (block != 0) {
		if ((int64)block + header + 2 > stream->size()) {
			Common::fileWarning(*stream, "scene %u: its block at 0x%x runs past the end of the file", scene, block);
			return new Common::MemoryReadStream(nullptr, 0);
		}
		stream->seek(block + header);
		len = stream->readUint16LE();
	}
	// A scene without a block arrives here with length 0 too, so it gets the same warning as one
	// whose script is empty.
	if (len == 0) {
		Common::fileWarning(*stream, "Tovan::Scenes::ReadSceneScript: scene %u has empty script", scene);
		return new Common::MemoryReadStream(nullptr, 0);
	}
	return readSceneBytes(*stream, scene, len, "script");
}

Common::MemoryReadStream *Scenes::readSceneStrings(uint32 scene, Common::SeekableReadStream *stream) {
	if (!stream)
		return new Common::MemoryReadStream(nullptr, 0);
	const uint32 offset = sceneEntryOffset(*stream, scene, 8, "strings");
	if (offset == 0)
		return new Common::MemoryReadStream(nullptr, 0);
	if ((int64)offset + 2 > stream->size()) {
		Common::fileWarning(*stream, "scene %u: its strings at 0x%x run past the end of the file", scene, offset);
		return new Common::MemoryReadStream(nullptr, 0);
	}
	stream->seek(offset);
	const uint16 len = stream->readUint16LE();
	return readSceneBytes(*stream, scene, len, "strings");
}

// The result has either all 32 entries or none. Zero entries are kept, because an animation is
// found by its position in the table.
Common::Array<uint32> Scenes::readSpecialAnimsOffsets(uint32 scene, Common::SeekableReadStream *stream) {
	Common::Array<uint32> offsets;
	if (!stream)
		return offsets;
	const uint32 block = sceneEntryOffset(*stream, scene, 4, "block");
	if (block == 0)
		return offsets;
	if ((int64)block + 32 * 4 > stream->size()) {
		Common::fileWarning(*stream, "scene %u: its special animations' table at 0x%x runs past the end of the file",
		                    scene, block);
		return offsets;
	}
	stream->seek(block);
	for (uint i = 0; i < 32; i++)
		offsets.push_back(stream->readUint32LE());
	return offsets;
}

// Uses the offsets stored in the scene instance, so they must be set before the call. Each failure
// gives an empty blob.
ByteArray Scenes::readSpecialAnimBlob(uint16 index, Common::SeekableReadStream *stream) {
	ByteArray out;
	const Common::Array<uint32> &table = instance().specialAnimOffsets;
	if (index == 0 || index > table.size()) {
		scriptFault(Script::ScriptExecutor::kFaultSpecialAnimIndex, "readSpecialAnimBlob: index %u out of range (table size %u)",
		            index, table.size());
		return out;
	}
	const uint32 offset = table[index - 1];
	if (offset == 0 || !stream) {
		scriptFault(Script::ScriptExecutor::kFaultSpecialAnimOffset, "readSpecialAnimBlob: null offset for index %u", index);
		return out;
	}
	// An animation has a 16 byte head: its size, then 12 bytes that are skipped.
	// loadAnimationFromSceneData() relies on the same layout.
	stream->seek(offset);
	const uint32 n = stream->readUint32LE();
	stream->skip(12);
	// The size comes from the file; it is bounded like the slot blobs and by what is left.
	if (n == 0)
		return out;
	if (n > kMaxSlotBlob || (int64)n > stream->size() - stream->pos()) {
		Common::fileWarning(*stream, "the special animation %u at 0x%x runs past the end of the file; it is left out", index,
		                    offset);
		return out;
	}
	out.resize(n);
	if (stream->read(out.data(), n) != n)
		out.clear();
	// An object shows it as any slot's animation: its frames must lie in its bytes.
	if (!out.empty() && !BackgroundAnimationBlob::framesFit(out)) {
		Common::fileWarning(*stream, "the special animation %u at 0x%x has frames reaching past its %u bytes or starting past 64 KB; it is left out",
		                    index, offset, n);
		out.clear();
	}
	return out;
}

// --- Engine operations on objects ---

uint16 TovanEngine::specialAnimSlotToAnimSlot(uint16 specialSlot) {
	// Special slot 1 gives 21, 2 gives 17, and 3 to 5 give 22 to 24. Anything else gives 0, which
	// no slot has.
	static const uint16 kTable[5] = { 21, 17, 22, 23, 24 };
	return specialSlot >= 1 && specialSlot <= 5 ? kTable[specialSlot - 1] : 0;
}

// The slot normally equals the orientation. A trigger set to that orientation redirects it: if the
// second special direction matches, the result is 17. When several match, the lowest special slot
// wins. Negative directions are unset and are tested before the cast, which would turn them into
// large numbers.
uint16 TovanEngine::resolveAnimSlotIndex(const GameObject *object) const {
	if (!object)
		return 0;
	if (isV2()) {
		for (uint i = 0; i < kSpecialAnimSlots; i++) {
			if (object->specialAnimDirections[i] >= 0 && (uint16)object->specialAnimDirections[i] == object->orientation)
				return specialAnimSlotToAnimSlot(i + 1);
		}
	} else if (object->overloadAnimTriggerDirection >= 0 && (uint16)object->overloadAnimTriggerDirection == object->orientation) {
		return overloadAnimSlot();
	}
	return object->orientation;
}

// Without a resource stream the budget is 0, so no animation bytes fit.
uint64 TovanEngine::objectBytesBudget() const {
	return _resourceStream ? decodedBytesAllowed(_resourceStream->size()) : 0;
}

// Leaves out the object about to be loaded, since its present bytes will be replaced and would
// otherwise count twice. The overload copy is counted beside the slot that holds the same
// animation.
uint64 TovanEngine::objectBytesHeld(const GameObject *except) const {
	uint64 held = 0;
	for (const Common::ScopedPtr<GameObject> &o : GameObjects::instance().objects) {
		if (!o || o.get() == except)
			continue;
		for (const ByteArray &b : o->blobs)
			held += b.size();
		held += o->overloadBlob.size() + o->script.size();
	}
	return held;
}

// Fills the object in two stages: the slot records at its data offset, then the script and
// resource offsets found through the directory. A failure in the records returns false with a
// script error. A script that does not fit is dropped, and the load still succeeds.
bool TovanEngine::loadObjectData(GameObject *object) {
	if (!object) {
		scriptError(25);
		return false;
	}
	if (isAmiga()) {
		// Nothing is read for Amiga objects here; the call only checks that the object has data.
		if (object->dataOffset == 0) {
			scriptError(25);
			return false;
		}
		return true;
	}
	if (object->dataOffset == 0 || !_resourceStream.get() || !_resourceStream->seek(object->dataOffset + 10)) {
		scriptError(25);
		return false;
	}
	Common::SeekableReadStream &s = *_resourceStream;
	// The slot records are read aside and taken only once all of them were read, so a record
	// that fails leaves the object's slot lists as they were.
	const uint slots = maxAnimSlots();
	Common::Array<ByteArray> blobs(slots);
	Common::Array<uint16> keys(slots), speeds(slots);
	Common::Array<byte> mirrors(slots);
	const uint64 budget = objectBytesBudget();
	// Starts with what the other objects hold. Each record adds its size, and the script is
	// measured against the same total further down.
	uint64 held = objectBytesHeld(object);
	// Records that are known to read whole are read into the room of the animations they
	// replace (a scene entered again reads the same sizes), not into new allocations; each slot
	// is emptied or sized and read over below.
	if (slotRecordsReadWhole(s, slots, isV2() ? 2 : 0, held, budget))
		for (uint i = 0; i < MIN<uint>(slots, object->blobs.size()); i++)
			blobs[i].swap(object->blobs[i]);

	if (isV2())
		s.readUint16LE();
	for (uint i = 0; i < slots; i++) {
		s.readUint16LE();
		keys[i] = s.readUint16LE();
		const uint32 n = s.readUint32LE();
		if ((s.eos() && n != 0) || n > kMaxSlotBlob) {
			scriptError(1);
			return false;
		}
		held += n;
		// Many objects may point at the same bytes in the file, so a small file could ask for far
		// more memory than its size. The total is tested before the slot is resized.
		if (held > budget) {
			Common::fileWarning(s, "object %u: its record at 0x%x repeats what other objects already hold; its animations are left out",
			                    object->index, object->dataOffset);
			scriptError(1);
			return false;
		}
		blobs[i].resize(n);
		if (n) {
			if (s.read(blobs[i].data(), n) != n) {
				scriptError(1);
				return false;
			}
			// Frames reaching past the animation's bytes: the slot stays empty, as at start-up.
			if (!BackgroundAnimationBlob::framesFit(blobs[i])) {
				Common::fileWarning(s, "object %u: the animation of slot %u in its record at 0x%x has frames reaching past its %u bytes or starting past 64 KB; the slot stays empty",
				                    object->index, i + 1, object->dataOffset, n);
				blobs[i].clear();
			}
		}
		speeds[i] = s.readUint16LE();
		const byte mirror = s.readByte();
		s.readByte();
		mirrors[i] = (byte)(mirror != 0);
		// The bytes are turned over once, while loading, so the stored animation is already
		// mirrored and the flag only records it.
		if (mirror && n)
			BackgroundAnimationBlob::mirrorAnimBlob(blobs[i]);
	}
	// The first slots are replaced; any beyond them stay.
	auto take = [slots](auto &list, auto &read) {
		// The list grows when it is too short but does not shrink. The entries are moved, which
		// avoids copying whole animations.
		if (list.size() < slots)
			list.resize(slots);
		for (uint i = 0; i < slots; i++)
			list[i] = std::move(read[i]);
	};
	take(object->blobs, blobs);
	take(object->sourceKeys, keys);
	take(object->walkSpeeds, speeds);
	take(object->mirrors, mirrors);
	// The bytes after the last slot come in a fixed order, the first of them unused. The double
	// size byte exists only in the second generation, and reading it elsewhere would take a byte
	// that belongs to other data.
	s.readByte();
	object->hasShading = s.readByte() != 0;
	object->hasScaling = s.readByte() != 0;
	object->doubleSize = isV2() ? s.readByte() != 0 : false;

	// Index 17 is slot 18. The pickup range covers the second half of its frames: 10 frames give
	// start 6 and end 11. An empty slot gets 1 and 2, the same as an animation of one frame.
	if (object->blobs.size() > 17 && !object->blobs[17].empty()) {
		const uint16 n = BackgroundAnimationBlob::getAnimFrameCount(object->blobs[17]);
		object->pickupFrameStart = (uint16)(n / 2 + 1);
		object->pickupFrameEnd = (uint16)(n + 1);
	} else {
		object->pickupFrameStart = 1;
		object->pickupFrameEnd = 2;
	}

	// State from an earlier load is reset. A trigger left set would send a direction to an
	// animation that this load has replaced.
	object->overloadAnimTriggerDirection = (int16)kNoTriggerDirection;
	for (int16 &d : object->specialAnimDirections)
		d = (int16)kNoTriggerDirection;
	object->overloadFlag = 0;
	object->overloadBlob.clear();
	object->snapToTarget = false;
	object->hasBoundsAttachment = false;
	object->boundsAttachmentObjectID = 0;
	object->boundsOffsetX = object->boundsOffsetY = 0;
	object->boundsVerticalOffsetDelta = 0;
	object->runtime.targetVerticalOffset = object->verticalOffsetScale;

	s.seek(_tqzDirectoryOffset + 6136 + 12 * (uint32)object->index);
	const uint32 block = s.readUint32LE();
	// An object without a block keeps the resource offsets and script it had before the call.
	if (block != 0) {
		s.seek(block);
		for (uint k = 0; k < kObjectResourceCount; k++)
			object->resources[k] = s.readUint32LE();
		if (isV2()) {
			// The second generation has 384 more bytes and two words before the script length, as
			// in the scene blocks.
			s.skip(384);
			s.readUint16LE();
			s.readUint16LE();
		}
		uint16 len = s.readUint16LE();
		// held already includes this object's new animations, so script and animations share one
		// budget.
		if ((int64)len > s.size() - s.pos() || held + len > budget) {
			Common::fileWarning(s, "object %u: its script at 0x%x runs past the file or repeats what other objects hold; it is left out",
			                    object->index, block);
			len = 0;
		}
		object->script.resize(len);
		if (len)
			s.read(object->script.data(), len);
		object->scriptSource = s.getStreamName();
	}
	return true;
}

// Puts one animation into a slot of an object. With a source object of 0 the index selects from
// the scene's offsets, otherwise from the resource offsets of the source object, which must be
// loaded for them to be set. The size, budget and frame checks come before the object is touched,
// so an animation that fails them leaves it unchanged.
bool TovanEngine::loadAnimationFromSceneData(uint16 objectId, uint16 slot, byte index, bool mirror, uint16 sourceObjectId) {
	GameObject *object = GameObjects::getObjectByIndex(objectId);
	if (!object) {
		scriptError(25);
		return false;
	}
	uint32 offset = 0;
	if (sourceObjectId == 0) {
		if (index < 1 || index > _sceneDataOffsets.size()) {
			scriptError(1);
			return false;
		}
		offset = _sceneDataOffsets[index - 1];
	} else {
		GameObject *source = GameObjects::getObjectByIndex(sourceObjectId);
		if (!source || index < 1 || index > kObjectResourceCount) {
			scriptError(1);
			return false;
		}
		offset = source->resources[index - 1];
	}
	if (offset == 0 || !_resourceStream.get() || slot == 0) {
		scriptError(1);
		return false;
	}
	// The size comes from the file: it is bounded like a slot blob and by the bytes that are
	// really there, so a damaged entry fails instead of leaving a short blob behind.
	_resourceStream->seek(offset);
	const uint32 n = _resourceStream->readUint32LE();
	_resourceStream->seek(offset + 16);
	if (n > kMaxSlotBlob || (int64)n > _resourceStream->size() - _resourceStream->pos()) {
		scriptError(1);
		return false;
	}
	// Nothing is left out of the sum, so the animation now in the target slot still counts
	// although it is about to be replaced.
	if (objectBytesHeld(nullptr) + n > objectBytesBudget()) {
		Common::fileWarning(*_resourceStream, "the animation at 0x%x, loaded into object %u, repeats what the objects already hold; it is left out",
		                    offset, objectId);
		scriptError(1);
		return false;
	}
	ByteArray blob;
	blob.resize(n);
	if (n && _resourceStream->read(blob.data(), n) != n) {
		scriptError(1);
		return false;
	}
	// A bad animation fails the whole call here, while loadObjectData() only leaves the slot empty
	// and goes on.
	if (n && !BackgroundAnimationBlob::framesFit(blob)) {
		Common::fileWarning(*_resourceStream, "the animation at 0x%x, loaded into object %u, has frames reaching past its %u bytes or starting past 64 KB; it is left out",
		                    offset, objectId, n);
		scriptError(1);
		return false;
	}

	const uint16 limit = maxAnimSlots();
	// The object may have had no slots loaded, so the three lists are filled up to the limit
	// first. The indexing by slot - 1 below depends on that and on the range test that follows.
	while (object->blobs.size() < limit)
		object->blobs.push_back(ByteArray());
	while (object->sourceKeys.size() < limit)
		object->sourceKeys.push_back(0);
	while (object->mirrors.size() < limit)
		object->mirrors.push_back(0);
	if (slot > object->blobs.size()) {
		scriptError(1);
		return false;
	}
	if (slot == overloadAnimSlot()) {
		// The key is the upper half of the file offset: 0x00123456 gives 0x0012.
		object->overloadSourceKey = (uint16)(offset >> 16);
		object->overloadMirrored = mirror;
		// The copy is taken before the move below empties blob. It keeps the bytes as read, with
		// the mirroring noted in the flag, while the slot's own entry is mirrored.
		object->overloadBlob = blob;
	} else {
		object->sourceKeys[slot - 1] = (uint16)(offset >> 16);
		object->mirrors[slot - 1] = mirror ? 1 : 0;
	}
	ByteArray &target = object->blobs[slot - 1];
	target = std::move(blob);
	if (mirror)
		BackgroundAnimationBlob::mirrorAnimBlob(target);
	return true;
}

// Releases what a load brought in but keeps the data offset and the strings, so loadObjectData()
// can fill the object again. The slot lists end up with length 0, which makes getAnimSlotBlob()
// return null for ordinary slots.
void TovanEngine::clearObjectRuntime(GameObject *object) {
	if (!object)
		return;
	object->blobs.clear();
	object->sourceKeys.clear();
	object->walkSpeeds.clear();
	object->mirrors.clear();
	object->script.clear();
	for (uint32 &r : object->resources)
		r = 0;
	object->overloadBlob.clear();
	object->overloadFlag = 0;
	object->overloadMirrored = false;
	object->runtime = GameObject::StoredWalkRuntime();
	object->resetDrawBounds();
}

// Unloads one object and orders nothing. Ids out of range and objects without a data offset are
// ignored.
void TovanEngine::sortObjectsByDepth(uint16 id) {
	if (id < 1 || id > kMaxGameObjects)
		return;
	GameObject *object = GameObjects::getObjectByIndex(id);
	if (!object || object->dataOffset == 0)
		return;
	View1 *view = View1::find();
	// An object being unloaded must not stay the item in use, so the view lets go of it first and
	// its inventory mode falls back to plain use.
	if (view && view->_activeInventoryItem == object) {
		view->_activeInventoryItem = nullptr;
		if (view->_panelCursorMode == Script::UseInventory)
			view->_panelCursorMode = Script::Use;
		if (_scriptExecutor) {
			// The saved mode is changed as well, since restoring it later would bring back the
			// inventory mode with no item behind it.
			if (_scriptExecutor->_savedMouseMode == Script::UseInventory)
				_scriptExecutor->_savedMouseMode = Script::Use;
			if (_scriptExecutor->_mouseMode == Script::UseInventory) {
				// The cursor-mode change of the cursor module, reduced to what matters here.
				_scriptExecutor->_mouseMode = Script::Use;
				_cursorModeSet = true;
				view->updateCursor(nullptr);
			}
		}
	}
	clearObjectRuntime(object);
}

} // End of namespace Tovan
