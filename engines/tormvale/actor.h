#ifndef TORMVALE_ACTOR_H
#define TORMVALE_ACTOR_H

// The animated characters and props of a scene and the buffers their walks are copied into.

#include "common/str.h"

#include "tormvale/path.h"

namespace Tormvale {

// How an actor animates while it does not walk.
enum ActorAnimationMode {
	kActorIdle = 0,
	kActorPlayOnce = 1,
	kActorLoop = 2,
	kActorRandomIdle = 3
};

struct Actor {
	int16 resourceIndex; // the animation's resource slot; -1 an empty slot
	int16 altAnimationIndex;
	int16 animationMode;
	int16 pathWalkerIndex;
	int16 pathPointIndex;  // the route point walked to; 0 without a walk
	int16 pathPointsCount; // points of the route; 0 without a walk
	int16 currNode, currEdge, currPolygon;
	int16 firstFrameListIndex, lastFrameListIndex;
	int16 minTicks, maxTicks;
	int32 randomTicks;
	bool randomAnimationPlaying;
	Common::String backupPakName;
	int16 backupPakSlot, backupFrameListIndex;
	int16 targetX, targetY;
	int16 startX, startTopY;
	int16 fontIndex;
	int16 inkColor, outlineColor;
	int16 restX, restY;

	Actor() { clear(); }
	bool isEmpty() const { return resourceIndex == -1; }
	void clear() {
		resourceIndex = altAnimationIndex = -1;
		animationMode = kActorIdle;
		pathWalkerIndex = -1;
		pathPointIndex = pathPointsCount = 0;
		currNode = currEdge = currPolygon = -1;
		firstFrameListIndex = lastFrameListIndex = 0;
		minTicks = maxTicks = 0;
		randomTicks = 0;
		randomAnimationPlaying = false;
		backupPakName.clear();
		backupPakSlot = backupFrameListIndex = -1;
		targetX = targetY = 0;
		startX = startTopY = 0;
		fontIndex = 0;
		inkColor = outlineColor = 0;
		restX = restY = 0;
	}
};

// The copy of one walk's route.
struct PathWalker {
	bool used;
	PathResultItem points[PathSystem::kResultCount];

	PathWalker() : used(false) {}
	bool isEmpty() const { return !used; }
	void clear() { used = false; }
};

} // End of namespace Tormvale

#endif
