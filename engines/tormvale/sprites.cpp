/*
 * Draws the actors and the scene's background objects merged by y, so that whatever stands lower
 * covers what is above it, and saves and restores the screen picture. Background objects come from
 * an animation resource and are sorted once when set, while the actor queue is sorted again at
 * each draw because actors move. Both queues hold pointers into the slot arrays, so
 * buildActorSpriteDrawQueue has to run again after the set of used sprites changes.
 */
#include "common/algorithm.h"

#include "tormvale/animation.h"
#include "tormvale/screen.h"
#include "tormvale/tormvale.h"

namespace Tormvale {

namespace {

struct CompareActorSpriteByY {
	bool operator()(const ActorSprite *a, const ActorSprite *b) const { return a->y < b->y; }
};

struct CompareBackgroundObjectByY {
	bool operator()(const BackgroundObject *a, const BackgroundObject *b) const { return a->y < b->y; }
};

// At most the first 20 commands of the element become background objects.
const uint kMaxBackgroundObjectCommands = 20;

} // End of anonymous namespace

void TormvaleEngine::setBackgroundObjects(const Common::String &pakName, int16 pakSlot) {
	_backgroundObjectsResourceIndex = _res->load<AnimationResource>(pakName, pakSlot, 2);
	AnimationResource *anim = _res->get<AnimationResource>(_backgroundObjectsResourceIndex);
	if (anim->getFrameListCount() != 1 || anim->getFrameList(0)->frames.empty())
		return;
	const AnimationElement *element = anim->getElement((int16)anim->getFrameList(0)->frames[0].elementIndex);
	// The limit counts commands looked at, not objects made: a skipped command still uses up one
	// of the 20.
	for (uint i = 0; i < element->commands.size() && i < kMaxBackgroundObjectCommands; i++) {
		const AnimationCommand &c = *element->commands[i];
		if ((c.cmd != 0 && c.cmd != 1) || c.points.empty())
			continue;
		BackgroundObject &o = _backgroundObjects[_backgroundObjects.getFreeSlot()];
		o.used = true;
		o.commandType = c.cmd;
		o.elementIndex = c.argAsInt16();
		o.x = c.points[0].x;
		o.y = c.points[0].y;
		o.resource = anim;
	}
	_backgroundObjectDrawQueue.clear();
	for (int i = 0; i < _backgroundObjects.count(); i++)
		if (_backgroundObjects[i].used)
			_backgroundObjectDrawQueue.push_back(&_backgroundObjects[i]);
	Common::sort(_backgroundObjectDrawQueue.begin(), _backgroundObjectDrawQueue.end(), CompareBackgroundObjectByY());
}

void TormvaleEngine::unloadBackgroundObjects() {
	if (_backgroundObjectsResourceIndex != -1)
		_res->unload(_backgroundObjectsResourceIndex);
	_backgroundObjectsResourceIndex = -1;
	_backgroundObjects.clear();
	_backgroundObjectDrawQueue.clear();
}

void TormvaleEngine::buildActorSpriteDrawQueue() {
	_actorSpriteDrawQueue.clear();
	for (int i = 0; i < _actorSprites.count(); i++)
		if (_actorSprites[i].used)
			_actorSpriteDrawQueue.push_back(&_actorSprites[i]);
}

void TormvaleEngine::drawSprites(int16 cameraX, int16 cameraY) {
	Common::sort(_actorSpriteDrawQueue.begin(), _actorSpriteDrawQueue.end(), CompareActorSpriteByY());
	uint objectPos = 0, spritePos = 0;
	// Both queues are in ascending y here, so one pass merges them. Sprites at 100 and 150 with
	// objects at 100 and 200 are taken as sprite 100, object 100, sprite 150, object 200.
	while (objectPos < _backgroundObjectDrawQueue.size() || spritePos < _actorSpriteDrawQueue.size()) {
		const BackgroundObject *o =
		    objectPos < _backgroundObjectDrawQueue.size() ? _backgroundObjectDrawQueue[objectPos] : nullptr;
		const ActorSprite *s = spritePos < _actorSpriteDrawQueue.size() ? _actorSpriteDrawQueue[spritePos] : nullptr;
		// On equal y the sprite goes first: the object covers it.
		if (s && (!o || s->y <= o->y)) {
			// The actor of the running lip-sync is left out, but its place is still passed, or the
			// loop would not end.
			if (s->actorIndex != _lipSyncActorIndex)
				drawActorSprite(cameraX, cameraY, *s);
			spritePos++;
		} else {
			drawBackgroundObject(cameraX, cameraY, *o);
			objectPos++;
		}
	}
}

void TormvaleEngine::drawBackgroundObject(int16 cameraX, int16 cameraY, const BackgroundObject &object) {
	// Type 1 commands are queued as well, but stop here undrawn.
	if (!object.used || object.commandType != 0 || !object.resource)
		return;
	_screen->drawAnimationElement(object.resource, object.elementIndex, object.x - cameraX, object.y - cameraY, 0);
}

void TormvaleEngine::drawActorSprite(int16 cameraX, int16 cameraY, const ActorSprite &sprite) {
	if (!sprite.resource || sprite.scale <= 0)
		return;
	const int16 x = sprite.x - cameraX, y = sprite.y - cameraY;
	if (sprite.scale >= 100) {
		_screen->drawAnimationElement(sprite.resource, sprite.elementIndex, x, y, 0);
		return;
	}
	// The element's first cel is drawn shrunk; its other commands and the points are not scaled.
	const AnimationElement *element = sprite.resource->getElement(sprite.elementIndex);
	if (element->commands.empty() || element->commands[0]->cmd != 1)
		return;
	// The low 12 bits of the argument number the cel: 0x1003 gives cel 3.
	AnimationCel *cel = sprite.resource->getCel(element->commands[0]->argAsInt16() & 0x0FFF);
	// The cel belongs to the resource, which other sprites may share, so the reduced scale holds
	// for this one draw only.
	cel->scale = sprite.scale;
	_screen->drawAnimationElement(sprite.resource, sprite.elementIndex, x, y, 0);
	cel->scale = 100;
}

// Returns true if a backup was already held, which is then left as it is, and false when this call
// made it.
bool TormvaleEngine::backupScreen() {
	if (_screenBackedUp)
		return true;
	_screenBackedUp = true;
	_screen->setFullPalette(_scenePalette);
	memcpy(_backupScreenSurface.getPixels(), _screen->frame().getPixels(), Screen::kWidth * Screen::kHeight);
	return false;
}

// With keepBackup the copy can be put back again later and the palette is left alone; without it
// the next backupScreen takes a new picture.
void TormvaleEngine::restoreScreen(bool keepBackup) {
	if (!_screenBackedUp)
		return;
	_screenBackedUp = keepBackup;
	memcpy(_screen->getScreen()->getPixels(), _backupScreenSurface.getPixels(), Screen::kWidth * Screen::kHeight);
	if (!keepBackup)
		_screen->setFullPalette(_screenPalette);
}

} // End of namespace Tormvale
