// Alternate animations an actor borrows for a special action, and the sounds tied to frames of an
// actor's animation.

#include "common/algorithm.h"
#include "common/textconsole.h"

#include "tormvale/actor.h"
#include "tormvale/animation.h"
#include "tormvale/path.h"
#include "tormvale/tormvale.h"

namespace Tormvale {

// The loaded resource waits in the slot until setActorAltAnimationAtPos() swaps it into an actor.
// The slot number returned here is the handle for that call and for unloadActorAltAnimation(), and
// a resourceIndex of -1 marks a slot as empty.
int16 TormvaleEngine::addActorAltAnimation(const Common::String &pakName, int16 pakSlot) {
	const int16 slot = _altActorAnimations.getFreeSlot();
	_altActorAnimations[slot].resourceIndex = _res->load<AnimationResource>(pakName, pakSlot, 4);
	_altActorAnimations[slot].state = 0;
	return slot;
}

void TormvaleEngine::unloadActorAltAnimation(int16 slot) {
	// The frame sounds belong to actors, not to the slot: they stay.
	if (slot < 0 || slot >= _altActorAnimations.count() || _altActorAnimations[slot].resourceIndex == -1)
		return;
	// Once an actor has borrowed from this slot, the slot holds the animation that actor had
	// before. That one is unloaded here, while the actor goes on showing the borrowed one.
	_res->unload(_altActorAnimations[slot].resourceIndex);
	_altActorAnimations[slot].resourceIndex = -1;
}

void TormvaleEngine::setActorAltAnimationAtPos(int16 actorIndex, int16 altSlot, int16 frameListIndex, int16 x,
                                               int16 y) {
	Actor &actor = getActor(actorIndex);
	if (altSlot < 0 || altSlot >= _altActorAnimations.count() || _altActorAnimations[altSlot].resourceIndex == -1)
		error("%sTormvaleEngine::setActorAltAnimationAtPos() No alternate animation %d", scriptDataPrefix().c_str(),
		      altSlot);
	actor.altAnimationIndex = altSlot;
	// The two indexes trade places, so nothing is loaded or lost: if the actor has 5 and the slot
	// 9, the actor shows 9 and the slot keeps 5. A second call with the same slot brings 5 back.
	Common::swap(actor.resourceIndex, _altActorAnimations[altSlot].resourceIndex);
	ActorSprite sprite = _actorSprites[actorIndex];
	sprite.resource = _res->get<AnimationResource>(actor.resourceIndex);
	sprite.nextFrameIndex = 0;
	sprite.x = x;
	sprite.y = y;
	actor.currNode = actor.currEdge = actor.currPolygon = -1;
	actor.restX = x;
	actor.restY = y;
	assignActorSprite(actorIndex, sprite);
	setActorSpriteFrameListIndex(_actorSprites[actorIndex], frameListIndex, true);
	actor.animationMode = kActorPlayOnce;
	actor.pathPointsCount = 0;
	if (actorIndex == _mainActorIndex)
		dropPendingZoneAction();
}

void TormvaleEngine::setActorAltAnimationAtNode(int16 actorIndex, int16 altSlot, int16 frameListIndex,
                                                int16 nodeIndex) {
	Actor &actor = getActor(actorIndex);
	if (nodeIndex == -1 || !_pathSystem->isNodeUsed(nodeIndex)) {
		// The actor stays where it is, so its place on the path system still holds. It is saved
		// first because setActorAltAnimationAtPos() sets all three to -1.
		const int16 node = actor.currNode, edge = actor.currEdge, polygon = actor.currPolygon;
		setActorAltAnimationAtPos(actorIndex, altSlot, frameListIndex, _actorSprites[actorIndex].x,
		                          _actorSprites[actorIndex].y);
		actor.currNode = node;
		actor.currEdge = edge;
		actor.currPolygon = polygon;
		return;
	}
	const PathNode &node = _pathSystem->getNode(nodeIndex);
	setActorAltAnimationAtPos(actorIndex, altSlot, frameListIndex, node.x, node.y);
	// This must follow the call above, which has just cleared the actor's place on the path
	// system.
	actor.currNode = nodeIndex;
	actor.currEdge = actor.currPolygon = -1;
}

int16 TormvaleEngine::addActorFrameSound(int16 actorIndex, int16 soundIndex, int16 volume, int16 frameListIndex,
                                         int16 frameIndex) {
	const int16 slot = _actorFrameSounds.getFreeSlot();
	ActorFrameSound &f = _actorFrameSounds[slot];
	f.actorIndex = actorIndex;
	f.soundIndex = soundIndex;
	f.volume = volume;
	f.frameListIndex = frameListIndex;
	f.frameIndex = frameIndex;
	f.played = false;
	_actorFrameSoundsCount++;
	return slot;
}

void TormvaleEngine::removeActorFrameSound(int16 slot) {
	if (slot < 0 || slot >= _actorFrameSounds.count())
		return;
	_actorFrameSounds[slot].actorIndex = -1;
	_actorFrameSoundsCount--;
}

// A value of -1 leaves that setting unchanged, so sound and volume can be altered separately.
void TormvaleEngine::setActorFrameSound(int16 slot, int16 soundIndex, int16 volume) {
	if (slot < 0 || slot >= _actorFrameSounds.count())
		return;
	if (soundIndex != -1)
		_actorFrameSounds[slot].soundIndex = soundIndex;
	if (volume != -1)
		_actorFrameSounds[slot].volume = volume;
}

void TormvaleEngine::clearActorFrameSoundsBySoundIndex(int16 soundIndex) {
	for (int i = 0; i < _actorFrameSounds.count(); i++) {
		if (_actorFrameSounds[i].soundIndex == soundIndex)
			_actorFrameSounds[i].actorIndex = -1;
	}
}

void TormvaleEngine::clearActorFrameSoundsByActorIndex(int16 actorIndex) {
	for (int i = 0; i < _actorFrameSounds.count(); i++) {
		if (_actorFrameSounds[i].actorIndex == actorIndex)
			_actorFrameSounds[i].actorIndex = -1;
	}
}

void TormvaleEngine::clearActorFrameSounds() {
	for (int i = 0; i < _actorFrameSounds.count(); i++)
		_actorFrameSounds[i].actorIndex = -1;
	_actorFrameSoundsCount = 0;
}

void TormvaleEngine::updateActorFrameSounds() {
	for (int i = 0; i < _actorFrameSounds.count(); i++) {
		ActorFrameSound &f = _actorFrameSounds[i];
		// Freed slots carry actorIndex -1 and are passed over here.
		if (f.actorIndex < 0 || f.actorIndex >= _actorSprites.count())
			continue;
		const ActorSprite &sprite = _actorSprites[f.actorIndex];
		// The sound starts when its frame is the next one due, before that frame is shown. For
		// frame 3 of a longer list it plays while nextFrameIndex is 3. The played flag then stops
		// it from starting again on the following updates, as the same frame stays due for several
		// ticks.
		if (f.frameIndex == sprite.nextFrameIndex && !f.played) {
			// A frameListIndex of -1 ties the sound to this frame number in whichever list the
			// actor plays.
			if (f.frameListIndex == -1 || f.frameListIndex == sprite.frameListIndex) {
				setSoundVolume(f.soundIndex, (uint)(f.volume < 0 ? 0 : f.volume));
				playSound(f.soundIndex);
				f.played = true;
			}
		} else if (f.frameIndex == sprite.shownFrameIndex) {
			// Its frame is now on screen, so the sound is armed again for the next round of the
			// list.
			f.played = false;
		}
	}
}

} // End of namespace Tormvale
