#ifndef TOVAN_CHARACTERS_H
#define TOVAN_CHARACTERS_H

// The moving side of a game object. A Character binds to one GameObject and walks it across
// the walk map one pixel at a time: each leg is a straight line stepped in an error-accumulating
// pattern at a speed that follows the scene's perspective; legs are joined through route nodes.
// It also turns the object towards its direction of travel, moves its height step by step and
// plays the pickup of an item. The game view owns the characters of the current scene.

#include "common/array.h"
#include "common/ptr.h"
#include "common/rect.h"
#include "common/types.h"

namespace Tovan {

struct GameObject;
struct AnimFrame;
class TovanEngine;

class Character {
public:
	GameObject *pickupTarget = nullptr;
	uint16 pickupFrameCounter = 0;
	bool itemTransferred = false;
	bool pendingDelete = false;
	uint16 previousOrientation = 0;
	Common::Point walkTarget;
	uint16 deltaX = 0, deltaY = 0;
	int16 stepError = 0;
	bool dirSet = false;
	Common::Array<uint16> path;
	int16 pathIndex = 0;
	Common::Point finalDest;
	GameObject *object = nullptr;
	uint16 targetVerticalOffset = 0;
	uint16 verticalOffsetDelta = 0;
	uint16 motionDistance = 0;
	uint16 motionProgress = 0;

	Character() {}
	~Character() {}

	const Common::Point &getPosition() const;
	void setPosition(const Common::Point &p);
	uint16 lookupWalkability(const Common::Point &p) const;
	bool isWalkable(const Common::Point &p) const;
	uint16 getVerticalOffset() const;
	bool hasPendingVerticalMotion() const;
	bool shouldStepVerticalMotion() const { return hasPendingVerticalMotion(); }

	void setWalkTarget(const Common::Point &target, bool snap);
	bool calculatePath(const Common::Point &target);
	bool walkAlongPath();
	void getPathPolyline(Common::Array<Common::Point> &points) const;
	// The walk speed of one game frame in single-pixel steps (at least 1).
	int walkSpeed() const;
	void update();
	// The current animation frame (offsets in frame), its width x height pixels read where they
	// lie in the blob when it holds them all; else copied into frame's sprite (0 past the blob's
	// end) and read there.
	bool currentAnimationFrame(uint16 request, AnimFrame &frame, uint16 &width, uint16 &height,
	                           const byte *&pixels) const;
	// The current animation frame with its pixels always in frame's sprite.
	bool fillCurrentAnimationFrame(uint16 request, AnimFrame &frame) const;
	Common::ScopedPtr<AnimFrame> getCurrentPortrait(bool second, uint16 request) const;
	// The same portrait frame without a copy made: its width x height pixels read where they lie
	// in the blob when it holds them all, else copied into frame's sprite (0 past the blob's end).
	bool currentPortrait(bool second, uint16 request, AnimFrame &frame, uint16 &width, uint16 &height,
	                     const byte *&pixels) const;
	void startPickup(GameObject *item);

	void handleWalkability();
	bool isAnimationMirrored() const;
	void startLerpTo(const Common::Point &target, uint32 duration, bool flag);

private:
	bool hasSlot(uint k) const;
	void chooseDirection();
	void stepLeg(int speed);

	Common::Point _lerpStart, _lerpTarget;
	uint32 _lerpStartTime = 0, _lerpDuration = 0;
	int _lerpDx = 0, _lerpDy = 0;
	bool _lerpFlag = false;
};

// Ends any walk of the character where it stands.
void resetCharacterWalkPath(Character *character);

// The perspective percentage at screen row y: base + (y - threshold) * factor / 100, kept
// within -32768..32767.
int perspectivePercentAt(int y, uint16 thresholdY, uint16 scaleFactor, uint16 basePct);

} // namespace Tovan

#endif
