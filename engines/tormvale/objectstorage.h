#ifndef TORMVALE_OBJECTSTORAGE_H
#define TORMVALE_OBJECTSTORAGE_H

// Fixed-capacity tables of game objects. A record tells by its own marker field whether its slot
// is used; the table keeps nothing else, so slot indices stay stable while objects come and go.

#include "common/types.h"
#include "common/str.h"
#include "common/textconsole.h"

#include "audio/mixer.h"

namespace Tormvale {

template<class T, int16 N>
class ObjectStorage {
public:
	ObjectStorage() {
		clear();
	}

	// The lowest empty slot; a full table stops the game.
	int16 getFreeSlot() const {
		for (int i = 0; i < N; i++) {
			if (_records[i].isEmpty())
				return i;
		}
		error("ObjectStorage::getFreeSlot() No free slots found");
	}

	T &operator[](int16 index) {
		assert(index >= 0 && index < N);
		return _records[index];
	}
	const T &operator[](int16 index) const {
		assert(index >= 0 && index < N);
		return _records[index];
	}

	void clear() {
		for (int i = 0; i < N; i++)
			_records[i].clear();
	}

	// The capacity, not the number of used slots.
	int16 count() const {
		return N;
	}

private:
	T _records[N];
};

// A record placed in the current scene: an actor and the inventory item it stands for.
struct SceneItem {
	int16 actorIndex;
	int16 itemIndex;

	bool isEmpty() const { return actorIndex == -1; }
	void clear() {
		actorIndex = -1;
		itemIndex = -1;
	}
};

// An action bound to a zone: 0 free or done, 1 queued, 2 running.
struct ZoneAction {
	int16 status;
	int16 zoneActionIndex;
	int16 zoneIndex;
	int16 type;
	int16 itemIndex;
	int16 nodeIndex;
	int16 scriptIndex;
	int16 programIndex;
	int16 fallbackScriptIndex;
	int16 moduleIndex;
	int16 sceneIndex;

	ZoneAction() {
		status = 0;
		zoneActionIndex = -1;
		zoneIndex = -1;
		type = 0;
		itemIndex = nodeIndex = scriptIndex = programIndex = fallbackScriptIndex = moduleIndex = sceneIndex = -1;
	}
	bool isEmpty() const { return status == 0; }
	void clear() { status = 0; }
};

// A hot spot of the scene: a rectangle (inclusive for hovering), or the box of an actor or a
// scene item, with an optional description and mouse cursor.
struct Zone {
	enum { kPlain = -1, kActor = 1, kSceneItem = 2 };
	bool used;
	int16 x1, y1, x2, y2;
	int8 zoneType;
	int16 actorIndex;
	int16 mouseCursor;
	bool hasText;
	int16 textSlot;
	int32 textIndex;
	Common::String identifier;

	Zone() { reset(); }
	bool isEmpty() const { return !used; }
	void clear() { used = false; }
	void reset() {
		used = false;
		x1 = y1 = x2 = y2 = 0;
		zoneType = kPlain;
		actorIndex = mouseCursor = -1;
		hasText = false;
		textSlot = -1;
		textIndex = 0;
		identifier.clear();
	}
};

// A sound effect loaded by the scripts.
struct SoundSlot {
	Audio::SoundHandle soundHandle;
	int16 resourceSlot;
	bool volumeSet;
	uint32 volume; // percent
	bool endless;
	bool moduleSound;

	SoundSlot() : resourceSlot(-1), volumeSet(false), volume(100), endless(false), moduleSound(false) {}
	bool isEmpty() const { return resourceSlot == -1; }
	void clear() { resourceSlot = -1; }
};

// An extra animation a script loads for an actor to borrow.
struct AltActorAnimation {
	int16 resourceIndex;
	byte state;

	AltActorAnimation() : resourceIndex(-1), state(0) {}
	bool isEmpty() const { return resourceIndex == -1; }
	void clear() { resourceIndex = -1; }
};

// A sound started when an actor's sprite comes to a frame.
struct ActorFrameSound {
	int16 actorIndex;
	int16 soundIndex;
	int16 frameListIndex; // -1 any list
	int16 frameIndex;
	int16 volume;
	bool played;

	ActorFrameSound() : actorIndex(-1), soundIndex(-1), frameListIndex(-1), frameIndex(0), volume(100), played(false) {}
	bool isEmpty() const { return actorIndex == -1; }
	void clear() { actorIndex = -1; }
};

// A carried or known inventory item.
// Two inventory items that combine through a script of the module program.
struct InventoryItemCombination {
	bool used;
	int16 item1, item2;
	int16 scriptIndex;

	InventoryItemCombination() { clear(); }
	bool isEmpty() const { return !used; }
	void clear() {
		used = false;
		item1 = item2 = scriptIndex = -1;
	}
};

struct InventoryItem {
	int16 resourceIndex;
	int16 frameListIndex;
	int16 status;
	Common::String name;
	int16 combinationIndex;

	InventoryItem() : resourceIndex(-1), frameListIndex(-1), status(0), combinationIndex(-1) {}
	bool isEmpty() const { return resourceIndex == -1; }
	void clear() {
		resourceIndex = -1;
		frameListIndex = -1;
		status = 0;
		name.clear();
		combinationIndex = -1;
	}
};

// A rectangle the inventory and the menus test the pointer against (edges inclusive).
struct ClickBox {
	bool used;
	bool enabled;
	int16 x1, y1, x2, y2;
	int16 tag;

	ClickBox() { clear(); }
	bool isEmpty() const { return !used; }
	void clear() {
		used = enabled = false;
		x1 = y1 = x2 = y2 = 0;
		tag = -1;
	}
};

class AnimationResource;

// A static piece of the scene picture drawn in the y order of the actors.
struct BackgroundObject {
	bool used;
	int16 x, y;
	byte commandType;
	int16 elementIndex;
	AnimationResource *resource;

	BackgroundObject() { clear(); }
	bool isEmpty() const { return !used; }
	void clear() {
		used = false;
		x = y = 0;
		commandType = 0;
		elementIndex = -1;
		resource = nullptr;
	}
};

struct AnimationFrameList;

// An actor's drawable state: the shown element of its animation, where, how large, and where its
// frame list stands.
struct ActorSprite {
	bool used;
	int16 actorIndex;
	int16 x, y;
	int16 stepBackX, stepBackY;   // position before the last walking step minus after it
	int16 overshootX, overshootY; // a step that reached its route point: its unclamped end minus the point
	int16 frameXOffs, frameYOffs;
	int16 scale;
	int16 boundsX1, boundsY1, boundsX2, boundsY2; // the element's box relative to x, y
	int16 screenX1, screenY1, screenX2, screenY2; // the same box in scene coordinates
	bool walkStepStarted;
	AnimationResource *resource;
	int16 elementIndex;
	int16 shownFrameIndex;
	int16 nextFrameIndex;
	int16 frameCount;
	int16 frameTicksLeft;
	int16 frameListIndex;
	int16 frameListCount;
	AnimationFrameList *frameList;

	ActorSprite() { clear(); }
	bool isEmpty() const { return !used; }
	void clear() {
		used = false;
		actorIndex = -1;
		x = y = 0;
		stepBackX = stepBackY = overshootX = overshootY = frameXOffs = frameYOffs = 0;
		scale = 100;
		boundsX1 = boundsY1 = boundsX2 = boundsY2 = 0;
		screenX1 = screenY1 = screenX2 = screenY2 = 0;
		walkStepStarted = false;
		resource = nullptr;
		elementIndex = -1;
		shownFrameIndex = nextFrameIndex = -1;
		frameCount = frameTicksLeft = frameListIndex = frameListCount = 0;
		frameList = nullptr;
	}
};

} // End of namespace Tormvale

#endif
