// Actors: adding and removing them, their frame lists, and their walks along the routes of the
// path system.

#include "common/debug.h"
#include "common/random.h"
#include "common/textconsole.h"

#include "tormvale/actor.h"
#include "tormvale/animation.h"
#include "tormvale/path.h"
#include "tormvale/tormvale.h"

namespace Tormvale {

namespace {

int16 MIN(int16 a, int16 b) {
	return a < b ? a : b;
}

int16 MAX(int16 a, int16 b) {
	return a > b ? a : b;
}

enum {
	kKeyUp = 273,
	kKeyDown = 274,
	kKeyRight = 275,
	kKeyLeft = 276
};

// An index of -1 can reach this point, since updateActorSpriteAnimation() leaves nextFrameIndex at
// -1 when a list ends. The check stops with an error instead of reading outside the list.
const AnimationFrame &frameOf(const ActorSprite &sprite, int16 index) {
	if (!sprite.frameList || index < 0 || index >= (int16)sprite.frameList->frames.size())
		error("TormvaleEngine: frame %d is not in frame list %d of the actor's animation", index, sprite.frameListIndex);
	return sprite.frameList->frames[index];
}

} // End of anonymous namespace

bool TormvaleEngine::isActorUsed(int16 actorIndex) const {
	return actorIndex >= 0 && actorIndex < _actors.count() && _actors[actorIndex].resourceIndex != -1;
}

// For callers that cannot go on without the actor: a free or out-of-range index ends in error().
// Methods that tolerate a missing actor test isActorUsed() themselves and return.
Actor &TormvaleEngine::getActor(int16 actorIndex) {
	if (!isActorUsed(actorIndex))
		error("%sTormvaleEngine::getActor() No actor %d", scriptDataPrefix().c_str(), actorIndex);
	return _actors[actorIndex];
}

void TormvaleEngine::dropPendingZoneAction() {
	_currZoneAction.status = 0;
	_currZoneAction.zoneActionIndex = -1;
	_currZoneAction.nodeIndex = -1;
}

// Frame lists.

void TormvaleEngine::calcAnimationFrameBounds(AnimationResource &resource, int16 elementIndex, int16 &x1, int16 &y1,
                                              int16 &x2, int16 &y2) {
	x1 = y1 = x2 = y2 = 0;
	const AnimationElement *element = resource.getElement(elementIndex);
	if (element->commands.empty())
		return;
	const AnimationCommand &c = *element->commands[0];
	// The bounds come from the first command alone. If it is of another kind or has no points, the
	// box stays at zero size.
	if (c.cmd != 1 || c.points.empty())
		return;
	// The low 12 bits of the argument select the cel.
	const AnimationCel *cel = resource.getCel(c.argAsInt16() & 0x0FFF);
	x1 = c.points[0].x;
	// The point is the cel's bottom left corner, so the box extends up and to the right. A cel 20
	// wide and 50 high at (-10, 0) gives (-10, -50) to (10, 0).
	y1 = c.points[0].y - cel->height;
	x2 = c.points[0].x + cel->width;
	y2 = c.points[0].y;
}

// The bounds are relative to the sprite's position, and the screen box is the sum of both. With
// bounds (-10, -50) to (10, 0) and the sprite at (100, 200), it is (90, 150) to (110, 200). It
// goes stale when x, y or elementIndex changes, so this has to run after such a change.
void TormvaleEngine::refreshActorSpriteBounds(ActorSprite &sprite) {
	calcAnimationFrameBounds(*sprite.resource, sprite.elementIndex, sprite.boundsX1, sprite.boundsY1, sprite.boundsX2,
	                         sprite.boundsY2);
	sprite.screenX1 = sprite.x + sprite.boundsX1;
	sprite.screenY1 = sprite.y + sprite.boundsY1;
	sprite.screenX2 = sprite.x + sprite.boundsX2;
	sprite.screenY2 = sprite.y + sprite.boundsY2;
}

// _animationSpeed is a percentage of the frame's own duration, so a larger value plays more
// slowly: 8 ticks become 4 at 50 and 16 at 200. At 0 the wait is over by the next update.
// nextFrameIndex must be a valid frame when this is called.
void TormvaleEngine::resetActorSpriteAnimationTicks(ActorSprite &sprite) {
	const uint16 t = frameOf(sprite, sprite.nextFrameIndex).ticks;
	if (_animationSpeed == 0)
		sprite.frameTicksLeft = 0;
	else if (_animationSpeed == 100)
		sprite.frameTicksLeft = (int16)t;
	else
		sprite.frameTicksLeft = (int16)((int32)t * _animationSpeed / 100);
}

// Switches the sprite to another frame list of its current resource, so sprite.resource must be
// set beforehand. The sprite is not moved here: the frame's offsets are stored, and the update
// methods apply them later.
void TormvaleEngine::setActorSpriteFrameListIndex(ActorSprite &sprite, int16 frameListIndex, bool resetFrame) {
	sprite.frameListIndex = frameListIndex;
	sprite.frameList = sprite.resource->getFrameList(frameListIndex);
	sprite.frameCount = (int16)sprite.frameList->frames.size();
	sprite.walkStepStarted = false;
	if (sprite.frameCount == 0)
		error("TormvaleEngine: frame list %d of the actor's animation has no frames", frameListIndex);
	// Without resetFrame the position in the cycle carries over if the new list is long enough.
	// With nextFrameIndex at 5, a list of 8 frames goes on at 5 and a list of 4 starts again at 0.
	if (resetFrame || sprite.nextFrameIndex >= sprite.frameCount || sprite.nextFrameIndex < 0)
		sprite.nextFrameIndex = 0;
	// With several frames, -1 differs from nextFrameIndex, which makes the update methods wait out
	// the ticks set below. A single frame counts as shown already.
	sprite.shownFrameIndex = sprite.frameCount > 1 ? -1 : sprite.nextFrameIndex;
	const AnimationFrame &frame = frameOf(sprite, sprite.nextFrameIndex);
	sprite.frameXOffs = frame.xOffs;
	sprite.frameYOffs = frame.yOffs;
	sprite.stepBackX = sprite.stepBackY = 0;
	resetActorSpriteAnimationTicks(sprite);
	sprite.elementIndex = (int16)frame.elementIndex;
	refreshActorSpriteBounds(sprite);
}

// Copies the prepared sprite into the actor's slot. It does not choose a frame list, so the
// callers follow it with setActorSpriteFrameListIndex() on the stored sprite, not on their local
// copy.
void TormvaleEngine::assignActorSprite(int16 actorIndex, ActorSprite &sprite) {
	sprite.used = true;
	sprite.shownFrameIndex = sprite.nextFrameIndex;
	sprite.frameListCount = (int16)sprite.resource->getFrameListCount();
	sprite.overshootX = sprite.overshootY = sprite.stepBackX = sprite.stepBackY = 0;
	sprite.walkStepStarted = false;
	sprite.actorIndex = actorIndex;
	_actorSprites[actorIndex] = sprite;
}

// Advances a list that is played in place and returns true while it has more to show. With three
// frames, nextFrameIndex goes from 0 to 1 to 2 and then to -1, and that last step returns false.
// The caller decides what the end means: stop, start again or pause.
bool TormvaleEngine::updateActorSpriteAnimation(int16 actorIndex) {
	ActorSprite &sprite = _actorSprites[actorIndex];
	if (sprite.frameCount == 1)
		return false;
	// Ticks are counted down only while a different frame is waiting to be shown.
	if (sprite.nextFrameIndex != sprite.shownFrameIndex) {
		sprite.frameTicksLeft -= _animationFrameTicks;
		if (sprite.frameTicksLeft > 0)
			return true;
	}
	if (sprite.nextFrameIndex < 0)
		return false; // a once-only list that has ended
	// This has to come before nextFrameIndex moves on, because it reads the duration of the frame
	// that is about to be shown. After the last frame the index is -1, which frameOf() rejects.
	resetActorSpriteAnimationTicks(sprite);
	const AnimationFrame &frame = frameOf(sprite, sprite.nextFrameIndex);
	// Offsets add up over the list, so a list can carry the actor away from where it began.
	// kActorLoop undoes this by returning to restX and restY.
	sprite.x += frame.xOffs;
	sprite.y += frame.yOffs;
	sprite.elementIndex = (int16)frame.elementIndex;
	sprite.shownFrameIndex = sprite.nextFrameIndex;
	if (sprite.nextFrameIndex + 1 >= sprite.frameCount) {
		sprite.nextFrameIndex = -1;
		return false;
	}
	sprite.nextFrameIndex++;
	refreshActorSpriteBounds(sprite);
	return true;
}

// Adding, replacing and removing.

int16 TormvaleEngine::addActor(const Common::String &pakName, int16 pakSlot, int16 frameListIndex, int16 nodeIndex,
                               int16 x, int16 y) {
	const int16 actorIndex = _actors.getFreeSlot();
	Actor &actor = _actors[actorIndex];
	actor.clear();
	actor.resourceIndex = _res->load<AnimationResource>(pakName, pakSlot, 4);
	actor.pathPointIndex = actor.pathPointsCount = 0;
	actor.animationMode = kActorPlayOnce;

	ActorSprite sprite;
	sprite.resource = _res->get<AnimationResource>(actor.resourceIndex);
	sprite.nextFrameIndex = 0;
	if (nodeIndex == -1 || !_pathSystem->isNodeUsed(nodeIndex)) {
		sprite.x = x;
		sprite.y = y;
		// A bare position has no node to take a scale from, so the actor appears at full size.
		sprite.scale = 100;
	} else {
		const PathNode &node = _pathSystem->getNode(nodeIndex);
		sprite.x = node.x;
		sprite.y = node.y;
		sprite.scale = node.scale;
	}
	assignActorSprite(actorIndex, sprite);
	// This works on the stored sprite, which assignActorSprite() has just written.
	setActorSpriteFrameListIndex(_actorSprites[actorIndex], frameListIndex, true);
	actor.currNode = nodeIndex;
	actor.currEdge = actor.currPolygon = -1;
	actor.restX = actor.startX = _actorSprites[actorIndex].x;
	actor.restY = _actorSprites[actorIndex].y;
	actor.startTopY = _actorSprites[actorIndex].y - 40;
	actor.fontIndex = _mainFont;
	getFontColors(_mainFont, actor.inkColor, actor.outlineColor);
	return actorIndex;
}

// The shared base of setActorAnimation() and setActorAnimationAtPos(). With atPos it uses x and y
// and takes the actor off the path system. With a used node it moves there, and with neither the
// actor changes its animation where it stands and keeps its node, edge and polygon.
void TormvaleEngine::setActorAnimationAt(int16 actorIndex, const Common::String &pakName, int16 pakSlot,
                                         int16 frameListIndex, int16 nodeIndex, bool atPos, int16 x, int16 y) {
	Actor &actor = getActor(actorIndex);
	const int16 oldResource = actor.resourceIndex;
	// The new index is stored before the old resource is unloaded, so the actor does not refer to
	// a released one.
	actor.resourceIndex = _res->load<AnimationResource>(pakName, pakSlot, 4);
	_res->unload(oldResource);
	ActorSprite sprite = _actorSprites[actorIndex];
	sprite.resource = _res->get<AnimationResource>(actor.resourceIndex);
	sprite.nextFrameIndex = 0;
	if (atPos) {
		sprite.x = x;
		sprite.y = y;
		actor.currNode = actor.currEdge = actor.currPolygon = -1;
	} else if (nodeIndex != -1 && _pathSystem->isNodeUsed(nodeIndex)) {
		sprite.x = _pathSystem->getNode(nodeIndex).x;
		sprite.y = _pathSystem->getNode(nodeIndex).y;
		actor.currNode = nodeIndex;
		actor.currEdge = actor.currPolygon = -1;
	}
	// The rest position is where a looping list returns to after each round.
	actor.restX = sprite.x;
	actor.restY = sprite.y;
	assignActorSprite(actorIndex, sprite);
	setActorSpriteFrameListIndex(_actorSprites[actorIndex], frameListIndex, true);
	actor.animationMode = kActorPlayOnce;
	// This ends a walk in progress. pathPointIndex may still be above 0, in which case the next
	// updateActorWalk() finds no points and clears it.
	actor.pathPointsCount = 0;
	if (actorIndex == _mainActorIndex)
		dropPendingZoneAction();
}

void TormvaleEngine::setActorAnimation(int16 actorIndex, const Common::String &pakName, int16 pakSlot,
                                       int16 frameListIndex, int16 nodeIndex) {
	setActorAnimationAt(actorIndex, pakName, pakSlot, frameListIndex, nodeIndex, false, 0, 0);
}

void TormvaleEngine::setActorAnimationAtPos(int16 actorIndex, const Common::String &pakName, int16 pakSlot,
                                            int16 frameListIndex, int16 x, int16 y) {
	setActorAnimationAt(actorIndex, pakName, pakSlot, frameListIndex, -1, true, x, y);
}

void TormvaleEngine::putActorAtPathNodeWithAnimation(int16 actorIndex, int16 nodeIndex, const Common::String &pakName,
                                                     int16 pakSlot, int16 frameListIndex) {
	if (!isActorUsed(actorIndex))
		return;
	Actor &actor = _actors[actorIndex];
	if (_pathSystem->isNodeUsed(nodeIndex)) {
		const PathNode &node = _pathSystem->getNode(nodeIndex);
		actor.currNode = nodeIndex;
		_actorSprites[actorIndex].x = node.x;
		_actorSprites[actorIndex].y = node.y;
		_actorSprites[actorIndex].scale = node.scale;
	}
	// Position and scale are already in the sprite, so node -1 asks for the new animation on the
	// spot. setActorAnimationAt() starts from a copy of this sprite, and the scale set above
	// survives.
	setActorAnimation(actorIndex, pakName, pakSlot, frameListIndex, -1);
}

void TormvaleEngine::setMainActor(int16 actorIndex) {
	_mainActorIndex = actorIndex;
	_mainActorSet = true;
	actorAssignPathWalker(actorIndex);
	// The camera moves to the new main actor only if it follows nobody yet.
	if (_cameraFollowActor == -1) {
		_cameraFollowActor = actorIndex;
		_cameraFollowJump = true;
	}
}

void TormvaleEngine::actorAssignPathWalker(int16 actorIndex) {
	Actor &actor = getActor(actorIndex);
	const int16 walker = _pathWalkers.getFreeSlot();
	_pathWalkers[walker].used = true;
	actor.pathWalkerIndex = walker;
}

// Accepts -1, which is what an actor without a walker passes.
void TormvaleEngine::resetPathWalker(int16 walkerIndex) {
	if (walkerIndex >= 0 && walkerIndex < _pathWalkers.count())
		_pathWalkers[walkerIndex].used = false;
}

void TormvaleEngine::clearActor(int16 actorIndex) {
	if (!isActorUsed(actorIndex))
		return;
	Actor &actor = _actors[actorIndex];
	_actorSprites[actorIndex].used = false;
	// The sprite is marked unused first, so that the rebuilt queue can leave it out before its
	// animation is unloaded.
	buildActorSpriteDrawQueue();
	// Frame sounds refer to actors by index. Left in place, they would sound for whichever actor
	// takes this slot next.
	clearActorFrameSoundsByActorIndex(actorIndex);
	_res->unload(actor.resourceIndex);
	actor.resourceIndex = -1;
	clearActorZone(actorIndex);
	resetPathWalker(actor.pathWalkerIndex);
	actor.pathWalkerIndex = -1;
	actor.pathPointIndex = actor.pathPointsCount = 0;
	if (actorIndex == _mainActorIndex) {
		_mainActorIndex = -1;
		_mainActorSet = false;
	}
}

// This forgets the actors and alternate animations by setting their indexes to -1 and unloads no
// resource. A caller that needs them unloaded has to do that while the indexes are still known.
void TormvaleEngine::clearActors() {
	_cameraFollowOffsetX = _cameraFollowOffsetY = 0;
	_mainActorIndex = -1;
	_mainActorSet = false;
	_actorsCleared = true;
	for (int i = 0; i < _actors.count(); i++) {
		_actors[i].resourceIndex = -1;
		_actors[i].altAnimationIndex = -1;
		_actors[i].pathWalkerIndex = -1;
		_actors[i].pathPointIndex = _actors[i].pathPointsCount = 0;
	}
	for (int i = 0; i < _altActorAnimations.count(); i++)
		_altActorAnimations[i].resourceIndex = -1;
	_pathWalkers.clear();
}

void TormvaleEngine::clearActorSprites() {
	for (int i = 0; i < _actorSprites.count(); i++) {
		_actorSprites[i].used = false;
		_actorSprites[i].actorIndex = i;
	}
	_actorSpriteDrawQueue.clear();
}

void TormvaleEngine::unloadActors() {
	clearActorSprites();
	// Until _actorsCleared is set, just the sprites and their draw queue are emptied, and the
	// actors keep their animations.
	if (!_actorsCleared)
		return;
	for (int i = 0; i < _actors.count(); i++) {
		Actor &actor = _actors[i];
		if (actor.resourceIndex == -1)
			continue;
		clearActorFrameSoundsByActorIndex(i);
		_res->unload(actor.resourceIndex);
		actor.resourceIndex = -1;
		resetPathWalker(actor.pathWalkerIndex);
		actor.pathWalkerIndex = -1;
		actor.pathPointIndex = actor.pathPointsCount = 0;
	}
	for (int i = 0; i < _altActorAnimations.count(); i++) {
		if (_altActorAnimations[i].resourceIndex != -1) {
			_res->unload(_altActorAnimations[i].resourceIndex);
			_altActorAnimations[i].resourceIndex = -1;
		}
	}
}

// Walking.

void TormvaleEngine::actorWalkToPoint(int16 actorIndex, int16 x, int16 y) {
	if (!isActorUsed(actorIndex))
		return;
	// The main actor does not walk while _mainActorSet is false.
	if (!_mainActorSet && actorIndex == _mainActorIndex)
		return;
	Actor &actor = _actors[actorIndex];
	ActorSprite &sprite = _actorSprites[actorIndex];
	if (actor.pathWalkerIndex == -1)
		actorAssignPathWalker(actorIndex); // every walk needs a buffer for its route
	actor.targetX = x;
	actor.targetY = y;
	_pathSystem->findPath(sprite.x, sprite.y, x, y);
	PathWalker &walker = _pathWalkers[actor.pathWalkerIndex];

	// The route without points that repeat the one before: a step between two equal points
	// would have no direction and never arrive.
	const PathResultItem *r = _pathSystem->getPathResults();
	const int16 count = _pathSystem->getPathResultsCount();
	int16 n = 0;
	PathResultItem points[PathSystem::kResultCount];
	for (int i = 0; i < count; i++) {
		if (n > 0 && points[n - 1].x == r[i].x && points[n - 1].y == r[i].y) {
			// The merged point takes the details of the later one, so the actor is recorded at the
			// last node, edge or polygon the route gives for that place.
			points[n - 1].direction = r[i].direction;
			points[n - 1].scale = r[i].scale;
			points[n - 1].node = r[i].node;
			points[n - 1].edge = r[i].edge;
			points[n - 1].polygon = r[i].polygon;
			continue;
		}
		points[n++] = r[i];
	}
	for (int16 i = 0; i + 1 < n; i++)
		points[i].direction = calcDirection(points[i].x, points[i].y, points[i + 1].x, points[i + 1].y);
	if (n > 0)
		points[n - 1].direction = -1;

	if (n > 1) {
		const bool wasIdle = actor.pathPointsCount == 0;
		actor.pathPointsCount = n;
		// Point 0 is where the actor stands, so the first leg runs from point 0 to point 1. An
		// index above 0 is also what makes updateActors() treat the actor as walking.
		actor.pathPointIndex = 1;
		for (int i = 0; i < n; i++)
			walker.points[i] = points[i];
		actor.currNode = points[0].node;
		actor.currEdge = points[0].edge;
		actor.currPolygon = points[0].polygon;
		// A walk already under way keeps its frame position.
		setActorSpriteFrameListIndex(sprite, points[0].direction + 8, wasIdle);
		// A walking list with one frame cannot carry a walk: the actor takes that frame and the
		// route is dropped.
		if (sprite.frameCount == 1)
			actor.pathPointsCount = actor.pathPointIndex = 0;
		return;
	}
	// No leg to walk. The actor stays and at most turns towards the target, unless a zone action
	// is under way.
	if (n == 1) {
		actor.currNode = points[0].node;
		actor.currEdge = points[0].edge;
		actor.currPolygon = points[0].polygon;
	} else {
		actor.currNode = actor.currEdge = actor.currPolygon = -1;
	}
	actor.pathPointsCount = actor.pathPointIndex = 0;
	if ((x != sprite.x || y != sprite.y) && _currZoneAction.status == 0)
		setActorLookInDirection(actorIndex);
}

void TormvaleEngine::actorWalkToPathNode(int16 actorIndex, int16 nodeIndex) {
	if (!_pathSystem->isNodeUsed(nodeIndex))
		return;
	actorWalkToPoint(actorIndex, _pathSystem->getNode(nodeIndex).x, _pathSystem->getNode(nodeIndex).y);
}

void TormvaleEngine::resetActorPathWalk(int16 actorIndex) {
	if (!isActorUsed(actorIndex))
		return;
	Actor &actor = _actors[actorIndex];
	actor.pathPointsCount = actor.pathPointIndex = 0;
	actor.currNode = actor.currEdge = actor.currPolygon = -1;
	setActorLookInDirection(actorIndex);
}

void TormvaleEngine::setActorLookInDirection(int16 actorIndex) {
	if (!isActorUsed(actorIndex))
		return;
	const Actor &actor = _actors[actorIndex];
	ActorSprite &sprite = _actorSprites[actorIndex];
	int16 d = -1;
	// While a zone action is pending, the main actor is not turned towards its target and keeps
	// the direction it has.
	if (actorIndex != _mainActorIndex || (_currZoneAction.nodeIndex == -1 && _currZoneAction.status == 0))
		d = calcDirection(sprite.x, sprite.y, actor.targetX, actor.targetY);
	// With no direction to turn to, the current one is kept and a walking list becomes its
	// standing counterpart: list 11 becomes 3, while list 3 stays.
	if (d == -1) {
		d = sprite.frameListIndex;
		if (d > 7)
			d -= 8;
	}
	setActorSpriteFrameListIndex(sprite, d, true);
}

void TormvaleEngine::setActorLookAt(int16 actorIndex, int16 x, int16 y) {
	// A walking actor keeps its walk: its target is where it goes, and the walk turns it.
	if (!isActorUsed(actorIndex) || getActorWalkStepsLeft(actorIndex) > 0)
		return;
	_actors[actorIndex].targetX = x;
	_actors[actorIndex].targetY = y;
	setActorLookInDirection(actorIndex);
}

void TormvaleEngine::setActorDirection(int16 actorIndex, int16 direction) {
	Actor &actor = getActor(actorIndex);
	// This comes first because restoring loads another animation and chooses its frame list, which
	// would undo a direction set earlier.
	restoreActorAnimation(actorIndex);
	if (direction == -1)
		resetActorPathWalk(actorIndex);
	else
		setActorSpriteFrameListIndex(_actorSprites[actorIndex], direction, true);
	if (actorIndex == _mainActorIndex)
		dropPendingZoneAction();
	actor.pathPointIndex = actor.pathPointsCount = 0;
	actor.animationMode = kActorPlayOnce;
}

// Starts a walk of 10 pixels in the arrow key's direction. A longer walk is a chain of these:
// updateActorWalk() calls this again on arrival while the key is reported. Other keys return false
// and start nothing, and the main actor's index must be valid.
bool TormvaleEngine::walkMainActorWithKey(int32 keyCode) {
	const ActorSprite &sprite = _actorSprites[_mainActorIndex];
	int16 x = sprite.x, y = sprite.y;
	switch (keyCode) {
	case kKeyUp:
		y -= 10;
		break;
	case kKeyDown:
		y += 10;
		break;
	case kKeyRight:
		x += 10;
		break;
	case kKeyLeft:
		x -= 10;
		break;
	default:
		return false;
	}
	actorWalkToPoint(_mainActorIndex, x, y);
	return true;
}

// Moves the sprite by one frame's offsets and returns false once the target is reached or passed.
// The sprite then stands exactly on the target, with the excess kept in the overshoot fields.
bool TormvaleEngine::updateActorSpriteWalkingPosition(ActorSprite &sprite, int16 fromX, int16 fromY, int16 toX,
                                                      int16 toY) {
	const AnimationFrame &frame = frameOf(sprite, sprite.nextFrameIndex < sprite.frameCount ? sprite.nextFrameIndex : 0);
	sprite.frameXOffs = frame.xOffs;
	sprite.frameYOffs = frame.yOffs;
	int16 nx = sprite.x + sprite.frameXOffs;
	int16 ny = sprite.y + sprite.frameYOffs;
	const int16 ox = sprite.x, oy = sprite.y;
	bool reached;
	// The walking list gives the direction, from 0 for up clockwise to 7 for up and left. This
	// decides which side of the target counts as past it. Diagonals must pass on both axes, so
	// being beyond the target on one axis does not end the leg.
	switch (sprite.frameListIndex - 8) {
	case 0:
		reached = ny <= toY;
		break;
	case 1:
		reached = ny <= toY && nx >= toX;
		break;
	case 2:
		reached = nx >= toX;
		break;
	case 3:
		reached = nx >= toX && ny >= toY;
		break;
	case 4:
		reached = ny >= toY;
		break;
	case 5:
		reached = ny >= toY && nx <= toX;
		break;
	case 6:
		reached = nx <= toX;
		break;
	case 7:
		reached = ny <= toY && nx <= toX;
		break;
	default:
		reached = false;
		break;
	}
	if (reached) {
		PathSystem::calcPathHelperEdge(fromX, fromY, nx, ny, toX, toY);
		sprite.overshootX = nx - toX;
		sprite.overshootY = ny - toY;
		// The step back is what must be added to the new position to return to where the step
		// began. Going right from x 95 to a target at 100 stores -5, and 100 - 5 is 95 again.
		// playActorFrameListOnce() uses this.
		sprite.stepBackX = ox - toX;
		sprite.stepBackY = oy - toY;
		sprite.x = toX;
		sprite.y = toY;
		return false;
	}
	sprite.x = nx;
	sprite.y = ny;
	PathSystem::calcPathHelperEdge(fromX, fromY, sprite.x, sprite.y, toX, toY);
	sprite.stepBackX = ox - sprite.x;
	sprite.stepBackY = oy - sprite.y;
	sprite.overshootX = sprite.overshootY = 0;
	return true;
}

bool TormvaleEngine::updateActorSpriteWalking(int16 actorIndex, int16 fromX, int16 fromY, int16 toX, int16 toY) {
	ActorSprite &sprite = _actorSprites[actorIndex];
	if (sprite.nextFrameIndex != sprite.shownFrameIndex) {
		sprite.frameTicksLeft -= _animationFrameTicks;
		if (sprite.frameTicksLeft > 0)
			return true;
	}
	// The first frame after a change of list is shown without moving. From the next frame on, each
	// one brings its step.
	if (!sprite.walkStepStarted) {
		sprite.walkStepStarted = true;
	} else if (!updateActorSpriteWalkingPosition(sprite, fromX, fromY, toX, toY)) {
		// Leaving here keeps the frame and its spent ticks. If the next leg has the same
		// direction, it goes on at the next update without a pause.
		return false;
	}
	if (sprite.nextFrameIndex < 0 || sprite.nextFrameIndex >= sprite.frameCount)
		sprite.nextFrameIndex = 0;
	sprite.shownFrameIndex = sprite.nextFrameIndex;
	resetActorSpriteAnimationTicks(sprite);
	sprite.elementIndex = (int16)frameOf(sprite, sprite.nextFrameIndex).elementIndex;
	sprite.nextFrameIndex++;
	if (sprite.nextFrameIndex >= sprite.frameCount)
		sprite.nextFrameIndex = 0;
	refreshActorSpriteBounds(sprite);
	return true;
}

void TormvaleEngine::endActorWalk(int16 actorIndex, const PathResultItem &cur) {
	Actor &actor = _actors[actorIndex];
	ActorSprite &sprite = _actorSprites[actorIndex];
	// On an edge that belongs to a polygon the actor turns towards the target it was sent to.
	// Elsewhere it goes on facing the way it walked, so list 10 becomes 2.
	if (cur.edge != -1 && _pathSystem->isEdgeUsed(cur.edge) && _pathSystem->getEdge(cur.edge).polygonCount > 0)
		setActorLookInDirection(actorIndex);
	else if (sprite.frameListIndex >= 8)
		setActorSpriteFrameListIndex(sprite, sprite.frameListIndex - 8, true);
	actor.pathPointIndex = actor.pathPointsCount = 0;
}

// Takes the actor one update further along its route. pathPointIndex names the point it is heading
// for, and the one before it is where the leg began.
void TormvaleEngine::updateActorWalk(int16 actorIndex) {
	Actor &actor = _actors[actorIndex];
	ActorSprite &sprite = _actorSprites[actorIndex];
	const bool isMain = actorIndex == _mainActorIndex;
	if (actor.pathPointsCount <= 1 || actor.pathWalkerIndex == -1 || actor.pathPointIndex >= actor.pathPointsCount) {
		if (isMain && _walkKeyActive) {
			if (actor.pathWalkerIndex != -1 && actor.pathPointsCount > 0)
				endActorWalk(actorIndex, _pathWalkers[actor.pathWalkerIndex].points[actor.pathPointIndex]);
			_walkKeyActive = false;
		}
		// Also tidies up after methods that stop a walk by setting just the count to 0. With the
		// index back at 0, updateActors() passes the actor to updateActorAnimation() next time.
		actor.pathPointIndex = actor.pathPointsCount = 0;
		sprite.stepBackX = sprite.stepBackY = 0;
		return;
	}
	const PathResultItem *points = _pathWalkers[actor.pathWalkerIndex].points;
	const PathResultItem &cur = points[actor.pathPointIndex];
	const PathResultItem &prev = points[actor.pathPointIndex - 1];
	if (updateActorSpriteWalking(actorIndex, prev.x, prev.y, cur.x, cur.y)) {
		// The scale changes gradually along the leg. It is measured by y if the leg changes height
		// and otherwise by x, so the distance passed to interpolateScale() is not zero.
		if (cur.scale == prev.scale)
			sprite.scale = cur.scale;
		else if (cur.y != prev.y)
			sprite.scale = interpolateScale(cur.scale, cur.y, sprite.y, prev.scale, prev.y);
		else if (cur.x != prev.x)
			sprite.scale = interpolateScale(cur.scale, cur.x, sprite.x, prev.scale, prev.x);
		else
			sprite.scale = cur.scale;
		return;
	}
	sprite.scale = cur.scale;
	if (actor.pathPointIndex + 1 < actor.pathPointsCount) {
		const PathResultItem &next = points[actor.pathPointIndex + 1];
		// The walking key is no longer reported, so the main actor stops at this corner instead of
		// finishing the route.
		if (isMain && _mainActorSet && _walkKeyActive && _walkKeyCode == 0) {
			_walkKeyActive = false;
			endActorWalk(actorIndex, cur);
			return;
		}
		if (cur.x < next.x)
			sprite.x += sprite.overshootX;
		if (cur.y < next.y)
			sprite.y += sprite.overshootY;
		actor.currNode = cur.node;
		actor.currEdge = cur.edge;
		actor.currPolygon = cur.polygon;
		// A corner changes the frame list but keeps the position in the cycle, so the stride does
		// not start over. On a straight continuation the list is left alone.
		if (cur.direction != -1 && cur.direction != prev.direction)
			setActorSpriteFrameListIndex(sprite, cur.direction + 8, false);
		actor.pathPointIndex++;
		return;
	}
	actor.currNode = cur.node;
	actor.currEdge = cur.edge;
	actor.currPolygon = cur.polygon;
	if (isMain && _mainActorSet && _walkKeyActive && !_walkKeyFirstPress) {
		// The finished walk has not been cleared yet, so actorWalkToPoint() sees one under way and
		// keeps the stride. The new route overwrites the buffer that cur refers to, so cur must
		// not be used after this call.
		if (!walkMainActorWithKey(_walkKeyCode))
			_walkKeyActive = false;
		// The code is used up here. Unless the key is reported again before the next update,
		// updateActors() ends the key walk.
		_walkKeyCode = 0;
		return;
	}
	if (isMain)
		_walkKeyActive = false;
	endActorWalk(actorIndex, cur);
}

void TormvaleEngine::updateActorAnimation(int16 actorIndex) {
	Actor &actor = _actors[actorIndex];
	ActorSprite &sprite = _actorSprites[actorIndex];
	if (actorIndex == _mainActorIndex)
		_walkKeyActive = false;
	// Playing once ends in kActorIdle, and looping starts again from the rest position. Random
	// idling alternates between playing a list and a pause of random length. An idle actor keeps
	// its last frame.
	switch (actor.animationMode) {
	case kActorRandomIdle:
		if (actor.randomAnimationPlaying) {
			if (!updateActorSpriteAnimation(actorIndex)) {
				// The finished list left this at -1. A valid frame is needed again for the time
				// after the pause.
				sprite.nextFrameIndex = 0;
				// The limits may have been given in either order, so they are sorted before the
				// draw. The same holds for the frame lists in setActorRandomFrameListIndex().
				actor.randomTicks = _rnd->getRandomNumberRngSigned(MIN(actor.minTicks, actor.maxTicks),
				                                                   MAX(actor.minTicks, actor.maxTicks));
				actor.randomAnimationPlaying = false;
			}
		} else {
			if (actor.randomTicks > 0)
				actor.randomTicks -= _frameTicks;
			if (actor.randomTicks <= 0)
				setActorRandomFrameListIndex(actor, actorIndex);
		}
		break;
	case kActorPlayOnce:
	case kActorLoop:
		sprite.stepBackX = sprite.stepBackY = 0;
		if (!updateActorSpriteAnimation(actorIndex)) {
			if (actor.animationMode == kActorPlayOnce) {
				actor.animationMode = kActorIdle;
			} else {
				// The frame offsets moved the sprite during the round. Without this return a
				// looping actor would drift further each time.
				sprite.x = actor.restX;
				sprite.y = actor.restY;
				sprite.nextFrameIndex = 0;
			}
		}
		break;
	default:
		break;
	}
}

void TormvaleEngine::setActorRandomFrameListIndex(Actor &actor, int16 actorIndex) {
	const int16 lo = MIN(actor.firstFrameListIndex, actor.lastFrameListIndex);
	const int16 hi = MAX(actor.firstFrameListIndex, actor.lastFrameListIndex);
	setActorSpriteFrameListIndex(_actorSprites[actorIndex], (int16)_rnd->getRandomNumberRngSigned(lo, hi), true);
	actor.animationMode = kActorRandomIdle;
	actor.randomAnimationPlaying = true;
	actor.randomTicks = 0;
}

void TormvaleEngine::updateActors() {
	if (_mainActorSet && _mainActorIndex != -1 && isActorUsed(_mainActorIndex)) {
		// Keys are handled before the actors, so a walk started by a first press already moves in
		// this update.
		if (_walkKeyFirstPress && _walkKeyActive) {
			if (!walkMainActorWithKey(_walkKeyCode))
				_walkKeyActive = false;
			_walkKeyCode = 0;
		} else if (_walkKeyCode == 0) {
			_walkKeyActive = false;
		}
	}
	for (int i = 0; i < _actors.count(); i++) {
		if (_actors[i].resourceIndex == -1)
			continue;
		if (_actors[i].pathPointIndex > 0)
			updateActorWalk(i);
		else
			updateActorAnimation(i);
	}
}

// Placing and backing up.

void TormvaleEngine::actorPutAtPos(int16 actorIndex, int16 x, int16 y) {
	Actor &actor = getActor(actorIndex);
	ActorSprite &sprite = _actorSprites[actorIndex];
	sprite.x = x;
	sprite.y = y;
	actor.currNode = -1;
	// Setting the same list again without a reset keeps the frame and brings the screen box to the
	// new position. It also clears the step back, which belonged to the old place.
	setActorSpriteFrameListIndex(sprite, sprite.frameListIndex, false);
}

void TormvaleEngine::actorPutAtPathNode(int16 actorIndex, int16 nodeIndex) {
	Actor &actor = getActor(actorIndex);
	if (!_pathSystem->isNodeUsed(nodeIndex))
		return;
	ActorSprite &sprite = _actorSprites[actorIndex];
	const PathNode &node = _pathSystem->getNode(nodeIndex);
	sprite.x = node.x;
	sprite.y = node.y;
	sprite.scale = node.scale;
	actor.currNode = nodeIndex;
	setActorSpriteFrameListIndex(sprite, sprite.frameListIndex, false);
}

// Keeps the pak name and slot instead of the resource index, because setActorAnimationAt() unloads
// the old animation and it must be loaded again later.
void TormvaleEngine::backupActorAnimation(int16 actorIndex) {
	Actor &actor = getActor(actorIndex);
	_res->getSlotInfo(actor.resourceIndex, actor.backupPakName, actor.backupPakSlot);
	actor.backupFrameListIndex = _actorSprites[actorIndex].frameListIndex;
}

void TormvaleEngine::restoreActorAnimation(int16 actorIndex) {
	Actor &actor = getActor(actorIndex);
	// Only random idling is undone here. Loading the backup sets the mode to kActorPlayOnce, so a
	// second call does nothing.
	if (actor.animationMode == kActorRandomIdle)
		setActorAnimation(actorIndex, actor.backupPakName, actor.backupPakSlot, actor.backupFrameListIndex, -1);
}

void TormvaleEngine::restoreBackedUpActorAnimation(int16 actorIndex) {
	// A talking line has ended: the actor goes back to what it showed before it, whatever it
	// does now. Nothing was backed up for an actor that never talked.
	if (!isActorUsed(actorIndex))
		return;
	const Actor &actor = _actors[actorIndex];
	if (actor.backupPakSlot == -1)
		return;
	const Common::String pakName = actor.backupPakName;
	setActorAnimation(actorIndex, pakName, actor.backupPakSlot, actor.backupFrameListIndex, -1);
}

void TormvaleEngine::actorAnimation218A1(int16 actorIndex, const Common::String &pakName, int16 pakSlot, int16 first,
                                         int16 last, int16 minTicks, int16 maxTicks) {
	Actor &actor = getActor(actorIndex);
	actor.firstFrameListIndex = first;
	actor.lastFrameListIndex = last;
	actor.minTicks = minTicks;
	actor.maxTicks = maxTicks;
	// An actor that is already idling at random gets its own animation back before the backup.
	// Otherwise the backup would record the idle animation and the original would be lost.
	restoreActorAnimation(actorIndex);
	backupActorAnimation(actorIndex);
	setActorAnimation(actorIndex, pakName, pakSlot, first, -1);
	// This has to come last, since setActorAnimation() sets the mode to kActorPlayOnce.
	setActorRandomFrameListIndex(actor, actorIndex);
}

void TormvaleEngine::setActorSpriteFrameListIndexIfIdle(int16 actorIndex, int16 frameListIndex) {
	Actor &actor = getActor(actorIndex);
	// The requested list starts only if the actor has nothing to play. Otherwise frameListIndex is
	// ignored and the current list goes on, now as a loop.
	if (actor.animationMode == kActorIdle) {
		ActorSprite &sprite = _actorSprites[actorIndex];
		setActorSpriteFrameListIndex(sprite, frameListIndex, true);
		sprite.x = actor.restX;
		sprite.y = actor.restY;
	}
	actor.animationMode = kActorLoop;
}

// With -1 a walking actor changes to standing in the same direction, and a standing one keeps its
// list. Either way the walk is over, and the mode returns to idle once the list has run.
void TormvaleEngine::playActorFrameListOnce(int16 actorIndex, int16 frameListIndex) {
	Actor &actor = getActor(actorIndex);
	ActorSprite &sprite = _actorSprites[actorIndex];
	restoreActorAnimation(actorIndex);
	if (frameListIndex == -1) {
		if (sprite.frameListIndex > 7) {
			// A walking actor stops where its last step began.
			sprite.x += sprite.stepBackX;
			sprite.y += sprite.stepBackY;
			sprite.stepBackX = sprite.stepBackY = 0;
			setActorSpriteFrameListIndex(sprite, sprite.frameListIndex - 8, true);
		}
	} else {
		setActorSpriteFrameListIndex(sprite, frameListIndex, true);
	}
	if (actorIndex == _mainActorIndex)
		dropPendingZoneAction();
	actor.pathPointsCount = actor.pathPointIndex = 0;
	actor.animationMode = kActorPlayOnce;
}

// Records the zone action and, if the main actor is walking, the end of its route and the
// direction of the current leg. actor21C89() picks both up again.
void TormvaleEngine::actor21C78() {
	_savedZoneAction = _currZoneAction;
	_savedMainActorWalking = false;
	if (!isActorUsed(_mainActorIndex))
		return;
	const Actor &actor = _actors[_mainActorIndex];
	if (actor.pathPointsCount < 1 || actor.pathWalkerIndex == -1 || actor.pathPointIndex < 1)
		return;
	// The checks above make sure that the current point has one before it, which the leg's
	// direction needs.
	const PathResultItem *points = _pathWalkers[actor.pathWalkerIndex].points;
	_savedMainActorWalking = true;
	_savedMainActorWalkX = points[actor.pathPointsCount - 1].x;
	_savedMainActorWalkY = points[actor.pathPointsCount - 1].y;
	_savedMainActorWalkDirX = points[actor.pathPointIndex].x - points[actor.pathPointIndex - 1].x;
	_savedMainActorWalkDirY = points[actor.pathPointIndex].y - points[actor.pathPointIndex - 1].y;
}

void TormvaleEngine::actor21C89() {
	_currZoneAction = _savedZoneAction;
	if (!isActorUsed(_mainActorIndex))
		return;
	const int16 a = _mainActorIndex;
	// The node of the zone action goes before the saved end of the walk. With neither there is
	// nothing to resume.
	if (_currZoneAction.nodeIndex != -1)
		actorWalkToPathNode(a, _currZoneAction.nodeIndex);
	else if (_savedMainActorWalking)
		actorWalkToPoint(a, _savedMainActorWalkX, _savedMainActorWalkY);
	else
		return;
	const Actor &actor = _actors[a];
	if (actor.pathPointsCount < 2 || actor.pathWalkerIndex == -1)
		return;
	const PathResultItem *points = _pathWalkers[actor.pathWalkerIndex].points;
	// The sign tells whether the old leg and the new first leg point the same way. An old leg of
	// (10, 0) and a new one of (-4, 3) give -40, so the actor stops, while (6, 3) gives 60 and it
	// walks on.
	const int32 along = (int32)_savedMainActorWalkDirX * (points[1].x - points[0].x) +
	                    (int32)_savedMainActorWalkDirY * (points[1].y - points[0].y);
	if (along < 0) {
		// The new route starts against the old direction: the actor stands instead.
		resetActorPathWalk(a);
		setActorSpriteFrameListIndex(_actorSprites[a], _actorSprites[a].frameListIndex, true);
	}
}

// What the scripts' waits read of an actor.

int16 TormvaleEngine::getActorWalkStepsLeft(int16 actorIndex) const {
	// This is the number of points on the whole route. It does not shrink along the way and drops
	// to 0 when the walk ends, so it answers whether the actor walks, not how far it still has to
	// go.
	return isActorUsed(actorIndex) ? _actors[actorIndex].pathPointsCount : 0;
}

int16 TormvaleEngine::getActorBusy(int16 actorIndex) const {
	return isActorUsed(actorIndex) ? _actors[actorIndex].animationMode : 0;
}

int16 TormvaleEngine::getActorSpriteFrame(int16 actorIndex) const {
	// Besides a missing actor, -1 can mean that a list of several frames was just set and its
	// first frame is not yet counted as shown.
	return isActorUsed(actorIndex) ? _actorSprites[actorIndex].shownFrameIndex : -1;
}

void TormvaleEngine::getActorSpritePosition(int16 actorIndex, int16 &x, int16 &y) const {
	x = y = 0;
	// Only the range is checked, so a slot whose actor was removed still gives the position stored
	// in its sprite. An index out of range gives (0, 0).
	if (actorIndex < 0 || actorIndex >= _actorSprites.count())
		return;
	x = _actorSprites[actorIndex].x;
	y = _actorSprites[actorIndex].y;
}

} // End of namespace Tormvale
