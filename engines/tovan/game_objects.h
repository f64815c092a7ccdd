#ifndef TOVAN_GAME_OBJECTS_H
#define TOVAN_GAME_OBJECTS_H

// The world model: every person, prop and inventory item is a GameObject with an id 1..512
// (1 is the protagonist). GameObjects holds them, Scenes the state of the scene in play. Both are
// singletons of the plug-in. A scene location of 1024 + N means object N carries the object.

#include "common/array.h"
#include "common/ptr.h"
#include "common/rect.h"
#include "common/singleton.h"
#include "common/memstream.h"
#include "common/types.h"

#include "tovan/animation.h"

namespace Tovan {

static const uint16 kMaxGameObjects = 512;
static const uint16 kInventoryLocationBase = 1024;
static const uint16 kNoTriggerDirection = 0x7FFF;
static const uint kObjectResourceCount = 32;
static const uint kSpecialAnimSlots = 5;

// A new stream over a copy of the bytes that it frees itself (over nothing for none).
Common::MemoryReadStream *copyIntoOwnedStream(const Common::Array<byte> &bytes);

struct GameObject {
	// A character's walk state, kept in its object so that it survives the character.
	struct StoredWalkRuntime {
		bool valid = false;
		bool dirSet = false;
		Common::Point walkTarget;
		Common::Point finalDest;
		uint16 deltaX = 0, deltaY = 0;
		int16 stepError = 0;
		int16 pathIndex = 0;
		Common::Array<uint16> path;
		uint16 targetVerticalOffset = 0;
		uint16 verticalOffsetDelta = 0;
		uint16 motionDistance = 0;
		uint16 motionProgress = 0;

		StoredWalkRuntime() {}
		StoredWalkRuntime(const StoredWalkRuntime &) = default;
		StoredWalkRuntime &operator=(const StoredWalkRuntime &) = default;
		StoredWalkRuntime &operator=(StoredWalkRuntime &&) = default;
		~StoredWalkRuntime() {}
	};

	uint16 index = 0;
	uint32 dataOffset = 0;
	ByteArray overloadBlob;
	uint16 overloadSourceKey = 0;
	bool overloadMirrored = false;
	byte overloadFlag = 0;
	int16 overloadAnimTriggerDirection = (int16)kNoTriggerDirection;
	int16 specialAnimDirections[kSpecialAnimSlots] = { 0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF };
	Common::Point position;
	uint16 sceneIndex = 0;
	uint16 orientation = 0;
	uint16 verticalOffsetScale = 0;
	uint16 adjust1 = 0;
	uint16 adjust2 = 0;
	uint16 pickupFrameStart = 0;
	uint16 pickupFrameEnd = 0;
	bool snapToTarget = false;
	bool hasShading = false;
	bool hasScaling = false;
	bool doubleSize = false;
	bool hasBoundsAttachment = false;
	uint16 boundsAttachmentObjectID = 0;
	int16 boundsOffsetX = 0, boundsOffsetY = 0;
	uint16 boundsVerticalOffsetDelta = 0;
	int16 dirtyRect[4] = { 0, 0, 0, 0 };
	struct DrawRect {
		int16 x = 0, y = 0;
		uint16 width = 0, height = 0;
	} lastDrawRect;
	Common::Array<ByteArray> blobs;       // slot n at entry n - 1
	Common::Array<uint16> sourceKeys;
	Common::Array<byte> mirrors;          // per slot: 1 when the blob was mirrored (bytes: an array of bool has no element references)
	Common::Array<uint16> walkSpeeds;
	ByteArray script;
	Common::String scriptSource; // the file the script was read from
	ByteArray strings;                    // planar-disk edition only
	uint32 resources[kObjectResourceCount] = {};
	StoredWalkRuntime runtime;

	GameObject() {}
	~GameObject() {}

	// The blob of a slot 1..maxAnimSlots(); the overload slot answers with overloadBlob while
	// its own entry is empty. Null for 0, slots beyond the limit and slots the lists lack.
	ByteArray *getAnimSlotBlob(uint16 slot);
	const ByteArray *getAnimSlotBlob(uint16 slot) const;
	bool isAnimSlotLoaded(uint16 slot) const;
	// A stream over script; the caller owns the stream, the bytes stay here.
	Common::MemoryReadStream *getScriptStream() const;
	void resetDrawBounds();
};

// The object table: place i - 1 holds object i or nothing. Its places are filled and emptied
// only through reset, resize and clear, so the table always knows which places hold an object
// and a walk of them (forEachHeld) passes over the empty ones 64 at a time.
class ObjectTable {
public:
	typedef Common::ScopedPtr<GameObject> Place;

	uint32 size() const { return _places.size(); }
	bool empty() const { return _places.empty(); }
	const Place &operator[](uint32 place) const { return _places[place]; }
	const Place *data() const { return _places.data(); }
	const Place *begin() const { return _places.data(); }
	const Place *end() const { return _places.data() + _places.size(); }
	operator const Common::Array<Place> &() const { return _places; }

	// Puts o (owned from now on; null: nothing) in the place, deleting what it held.
	void reset(uint32 place, GameObject *o = nullptr);
	// New places are empty; the objects of places past the new size are deleted.
	void resize(uint32 size);
	void clear();
	// f(place) for each place below limit that holds an object, lowest first.
	template<class F>
	void forEachHeld(uint32 limit, F f) const {
		limit = MIN<uint32>(limit, size());
		for (uint32 w = 0; w * 64 < limit; w++) {
			uint64 bits = _held[w];
			while (bits) {
				const uint32 place = w * 64 + (uint32)__builtin_ctzll(bits);
				if (place >= limit)
					return;
				f(place);
				bits &= bits - 1;
			}
		}
	}

private:
	Common::Array<Place> _places;
	// Bit place % 64 of word place / 64 is set when the place holds an object.
	Common::Array<uint64> _held;
};

class GameObjects : public Common::Singleton<GameObjects> {
public:
	GameObjects() {}
	~GameObjects() override {}

	// Place i - 1 holds object i or null.
	ObjectTable objects;

	static GameObject *getObjectByIndex(uint16 id);
	static GameObject *getProtagonistObject() { return getObjectByIndex(1); }
	static bool isNpcIndex(uint16 id);
	// The object's text block as a new stream the caller owns. An object whose directory
	// entry has no strings offset gives an empty stream rather than bytes from the file's start.
	static Common::MemoryReadStream *readGameObjectStrings(uint16 id, Common::SeekableReadStream *stream);
	// Deletes every object and empties the table.
	static void deleteAll();
};

class Scenes : public Common::Singleton<Scenes> {
public:
	Scenes() {}
	~Scenes() override;

	uint32 currentScene = 0;
	uint32 previousScene = 0;
	uint32 activeActorId = 0;
	Common::ScopedPtr<Common::MemoryReadStream> sceneScript;
	Common::ScopedPtr<Common::MemoryReadStream> sceneStrings;
	Common::Array<uint32> specialAnimOffsets;

	// Readers of the scene block and strings (the directory is at the engine's directory
	// offset). The caller owns the returned streams.
	static Common::MemoryReadStream *readSceneScript(uint32 scene, Common::SeekableReadStream *stream);
	static Common::MemoryReadStream *readSceneStrings(uint32 scene, Common::SeekableReadStream *stream);
	static Common::Array<uint32> readSpecialAnimsOffsets(uint32 scene, Common::SeekableReadStream *stream);
	static ByteArray readSpecialAnimBlob(uint16 index, Common::SeekableReadStream *stream);
	// Deletes both streams and empties the special-animation offsets.
	void releaseStreams();
};

} // End of namespace Tovan

#endif
