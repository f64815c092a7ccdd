// Zones, the hot spots of a scene, and the zone actions that clicks on them queue and fire.

#include "common/debug.h"
#include "common/textconsole.h"

#include "tormvale/resources.h"
#include "tormvale/screen.h"
#include "tormvale/tormvale.h"

namespace Tormvale {

namespace {

// Rows of the strip that shows a zone's text. Both edges are passed to fillRect() beside
// Screen::kWidth - 1, so they are the first and last rows themselves, not one past the end.
enum {
	kDescriptionTop = 398,
	kDescriptionBottom = 479
};

} // End of anonymous namespace

// Each call loads a text resource for the zone, and clearZone() unloads it again through textSlot.
// The zone must therefore hold no text yet, which the callers ensure by taking a free slot and
// resetting it first.
void TormvaleEngine::loadZoneText(Zone &zone, const Common::String &pakName, int16 pakSlot,
                                  const Common::String &identifier) {
	Common::String name = pakName;
	zone.textSlot = loadTextResource(name, pakSlot);
	zone.textIndex = _res->get<TextResource>(zone.textSlot)->getIndex(identifier);
	zone.hasText = true;
	zone.identifier = identifier;
}

// Makes a zone with a fixed rectangle. Without pakName it has no text; with pakName but no
// identifier, the text is looked up under an empty identifier.
int16 TormvaleEngine::addZone(int16 x1, int16 y1, int16 x2, int16 y2, int16 mouseCursor, const Common::String *pakName,
                              int16 pakSlot, const Common::String *identifier) {
	const int16 index = _zones.getFreeSlot();
	Zone &zone = _zones[index];
	// Resetting has to come before loadZoneText(), or the text slot just stored would be lost and
	// never unloaded.
	zone.reset();
	if (pakName)
		loadZoneText(zone, *pakName, pakSlot, identifier ? *identifier : Common::String());
	zone.used = true;
	zone.x1 = x1;
	zone.y1 = y1;
	zone.x2 = x2;
	zone.y2 = y2;
	zone.zoneType = Zone::kPlain;
	// A plain zone follows no actor, so updateZones() neither moves it nor takes it for the main
	// actor's own zone.
	zone.actorIndex = -1;
	zone.mouseCursor = mouseCursor;
	return index;
}

// Shared by actor and scene item zones, which both hang on an actor sprite. The index is checked
// first because the sprite is read below; error() does not return.
int16 TormvaleEngine::addFollowingZone(int8 zoneType, int16 actorIndex, int16 mouseCursor,
                                       const Common::String &pakName, int16 pakSlot, const Common::String &identifier) {
	if (actorIndex < 0 || actorIndex >= _actorSprites.count())
		error("%sTormvaleEngine::addFollowingZone() No actor %d", scriptDataPrefix().c_str(), actorIndex);
	const int16 index = _zones.getFreeSlot();
	Zone &zone = _zones[index];
	zone.reset();
	loadZoneText(zone, pakName, pakSlot, identifier);
	zone.used = true;
	zone.zoneType = zoneType;
	zone.actorIndex = actorIndex;
	const ActorSprite &sprite = _actorSprites[actorIndex];
	// The rectangle is the sprite's position plus its bounds: x = 100 with boundsX1 = -20 and
	// boundsX2 = 20 gives 80 to 120. For a kActor zone this is only a start, since updateZones()
	// replaces it with the sprite's screen rectangle; a kSceneItem zone keeps it.
	zone.x1 = sprite.x + sprite.boundsX1;
	zone.y1 = sprite.y + sprite.boundsY1;
	zone.x2 = sprite.x + sprite.boundsX2;
	zone.y2 = sprite.y + sprite.boundsY2;
	zone.mouseCursor = mouseCursor;
	return index;
}

int16 TormvaleEngine::addActorZone(int16 actorIndex, int16 mouseCursor, const Common::String &pakName, int16 pakSlot,
                                   const Common::String &identifier) {
	return addFollowingZone(Zone::kActor, actorIndex, mouseCursor, pakName, pakSlot, identifier);
}

// The zone stores the item's actor index, not the scene item index, so clearActorZone() finds it
// by the actor too.
int16 TormvaleEngine::addItemZone(int16 sceneItemIndex, int16 mouseCursor, const Common::String &pakName, int16 pakSlot,
                                  const Common::String &identifier) {
	if (sceneItemIndex < 0 || sceneItemIndex >= _sceneItems.count())
		error("%sTormvaleEngine::addItemZone() No scene item %d", scriptDataPrefix().c_str(), sceneItemIndex);
	return addFollowingZone(Zone::kSceneItem, _sceneItems[sceneItemIndex].actorIndex, mouseCursor, pakName, pakSlot,
	                        identifier);
}

// Range check and use check in one, so that methods taking an index from outside can accept -1 or
// a stale index without reading past the array.
bool TormvaleEngine::isZoneUsed(int16 zoneIndex) const {
	return zoneIndex >= 0 && zoneIndex < _zones.count() && _zones[zoneIndex].used;
}

// Gives the text back before reset() forgets its slot. An unused zone is left alone, so clearing
// twice does not unload twice. Zone actions stay; removeZone() drops those as well.
void TormvaleEngine::clearZone(int16 zoneIndex) {
	if (!isZoneUsed(zoneIndex))
		return;
	Zone &zone = _zones[zoneIndex];
	if (zone.textSlot != -1)
		_res->unload(zone.textSlot);
	zone.reset();
}

// The actions go too, because they know their zone only by index and would otherwise belong to
// whatever zone takes the slot next.
void TormvaleEngine::removeZone(int16 zoneIndex) {
	clearZoneZoneActions(zoneIndex);
	clearZone(zoneIndex);
}

// Goes through all zones without stopping at the first match, as an actor can have several, of
// type kActor or kSceneItem.
void TormvaleEngine::clearActorZone(int16 actorIndex) {
	for (int i = 0; i < _zones.count(); i++) {
		if (_zones[i].used && _zones[i].actorIndex == actorIndex) {
			clearZone(i);
			clearZoneZoneActions(i);
		}
	}
}

void TormvaleEngine::clearZones() {
	for (int i = 0; i < _zones.count(); i++)
		clearZone(i);
}

// Stores what a click of this type on the zone leads to. Status 1 marks the entry as taken and 0
// as free. The fallback script starts as 0, meaning none, until setZoneActionScript() sets one.
int16 TormvaleEngine::addZoneAction(int16 zoneIndex, int16 type, int16 nodeIndex, int16 scriptIndex,
                                    int16 programIndex, int16 moduleIndex, int16 sceneIndex, int16 itemIndex) {
	const int16 index = _zoneActions.getFreeSlot();
	ZoneAction &a = _zoneActions[index];
	a.status = 1;
	a.zoneIndex = zoneIndex;
	a.type = type;
	a.nodeIndex = nodeIndex;
	a.scriptIndex = scriptIndex;
	a.programIndex = programIndex;
	a.moduleIndex = moduleIndex;
	a.sceneIndex = sceneIndex;
	a.itemIndex = itemIndex;
	a.fallbackScriptIndex = 0;
	return index;
}

void TormvaleEngine::clearZoneZoneActions(int16 zoneIndex) {
	for (int i = 0; i < _zoneActions.count(); i++) {
		if (_zoneActions[i].status == 1 && _zoneActions[i].zoneIndex == zoneIndex)
			_zoneActions[i].status = 0;
	}
}

void TormvaleEngine::clearZoneAction(int16 zoneActionIndex) {
	if (zoneActionIndex >= 0 && zoneActionIndex < _zoneActions.count())
		_zoneActions[zoneActionIndex].status = 0;
}

// Also drops the action in progress, so that checkQueuedZoneAction() does not carry out a click
// whose entry is gone.
void TormvaleEngine::clearZoneActions() {
	for (int i = 0; i < _zoneActions.count(); i++)
		clearZoneAction(i);
	_currZoneAction.status = 0;
}

// With a script set here, the action also answers clicks of other types on its zone when no action
// matches them exactly; see updateZoneActions().
void TormvaleEngine::setZoneActionScript(int16 zoneActionIndex, int16 scriptIndex) {
	if (zoneActionIndex >= 0 && zoneActionIndex < _zoneActions.count())
		_zoneActions[zoneActionIndex].fallbackScriptIndex = scriptIndex;
}

int16 TormvaleEngine::getZoneActorIndex(int16 zoneIndex) const {
	return isZoneUsed(zoneIndex) ? _zones[zoneIndex].actorIndex : -1;
}

bool TormvaleEngine::getZoneHasText(int16 zoneIndex) const {
	return isZoneUsed(zoneIndex) && _zones[zoneIndex].hasText;
}

// Hovering.

void TormvaleEngine::drawZoneDescription(int16 zoneIndex) {
	const Zone &zone = _zones[zoneIndex];
	PanelDrawing now;
	now.valid = true;
	now.hasText = false;
	now.fontSerial = 0;
	// The fields are all given fixed values, so two drawings without text compare as equal.
	memset(now.colours, 0, sizeof(now.colours));
	now.interletter = 0;
	now.clipX1 = now.clipY1 = now.clipX2 = now.clipY2 = 0;
	// The text to draw, compared with the last one before it is copied.
	const Common::String *line = nullptr;
	const bool described = zone.hasText && zone.textSlot != -1;
	if (described) {
		const TextResource *text = _res->get<TextResource>(zone.textSlot);
		const FontColorDef &colors = getTextDisplayColor(3);
		setFontColors(_mainFont, colors.outline, colors.ink);
		setActiveFont(_mainFont);
		const FontResource *font = getActiveFontResource();
		// An identifier that was not found or an index past the end leaves line null: the strip is
		// then cleared and stays empty.
		if (font && zone.textIndex >= 0 && (uint32)zone.textIndex < text->getCount()) {
			now.hasText = true;
			line = &text->getText((uint)zone.textIndex).getChunkLineString(0, 0);
			now.fontSerial = font->getSerial();
			for (int i = 0; i < 256; i++)
				now.colours[i] = _screen->getFontColorTable((byte)i);
			now.interletter = _screen->getFontInterletter();
			now.clipX1 = _screen->getClipX1();
			now.clipY1 = _screen->getClipY1();
			now.clipX2 = _screen->getClipX2();
			now.clipY2 = _screen->getClipY2();
		}
	}
	const PanelDrawing &last = _panelDrawing;
	// The text counts only if there is a line to draw. The last test catches other drawing over
	// the strip's rows since the kept write count, which would have damaged the text even though
	// nothing else changed.
	const bool same = last.valid && last.hasText == now.hasText && (!line || last.text == *line) &&
	                  last.fontSerial == now.fontSerial && memcmp(last.colours, now.colours, sizeof(now.colours)) == 0 &&
	                  last.interletter == now.interletter && last.clipX1 == now.clipX1 && last.clipY1 == now.clipY1 &&
	                  last.clipX2 == now.clipX2 && last.clipY2 == now.clipY2 &&
	                  !_screen->rowsWrittenSince(kDescriptionTop, kDescriptionBottom, last.writes);
	if (!same) {
		_screen->fillRect(0, kDescriptionTop, Screen::kWidth - 1, kDescriptionBottom, 0);
		if (line) {
			now.text = *line;
			drawTextEx(0, Screen::kWidth - 1, kDescriptionTop, kDescriptionBottom, now.text);
		}
		// Taken after the drawing, so that the strip's own fillRect() and text do not count as
		// foreign writes at the next comparison.
		now.writes = _screen->writeCount();
		_panelDrawing = now;
	}
	if (described)
		_zoneDescriptionShown = true;
}

// Finds the zone under the point, with its edges included. The first match in slot order wins,
// except that the main actor's own zone counts only when nothing else is hit, so the player
// character does not hide what it stands in front of.
void TormvaleEngine::updateZones(int16 x, int16 y) {
	_currZoneIndex = -1;
	bool found = false, cursorWanted = false;
	int16 ownZone = -1;
	for (int i = 0; i < _zones.count(); i++) {
		Zone &zone = _zones[i];
		if (!zone.used)
			continue;
		// Done before the hit test and for each actor zone, even after a match, so that the
		// rectangles follow moving actors. This is why the loop does not break once a zone is
		// found.
		if (zone.zoneType == Zone::kActor && zone.actorIndex >= 0 && zone.actorIndex < _actorSprites.count()) {
			const ActorSprite &sprite = _actorSprites[zone.actorIndex];
			zone.x1 = sprite.screenX1;
			zone.y1 = sprite.screenY1;
			zone.x2 = sprite.screenX2;
			zone.y2 = sprite.screenY2;
		}
		if (x < zone.x1 || x > zone.x2 || y < zone.y1 || y > zone.y2)
			continue;
		if (zone.actorIndex != -1 && zone.actorIndex == _mainActorIndex) {
			ownZone = i;
			continue;
		}
		if (found)
			continue;
		found = true;
		drawZoneDescription(i);
		_currZoneIndex = i;
		if (zone.mouseCursor != -1) {
			cursorWanted = true;
			// A cursor that is already showing is not requested again, but still counts as wanted,
			// so the request is not withdrawn below.
			if (zone.mouseCursor != _currMouseCursor) {
				_zoneCursorSet = true;
				_zoneCursor = zone.mouseCursor;
			}
		}
	}
	if (_currZoneIndex == -1 && ownZone != -1) {
		drawZoneDescription(ownZone);
		_currZoneIndex = ownZone;
	}
	// Clears the strip once, when the pointer leaves the last described zone, and not on every
	// update.
	if (_currZoneIndex == -1 && _zoneDescriptionShown) {
		_zoneDescriptionShown = false;
		_screen->fillRect(0, kDescriptionTop, Screen::kWidth - 1, kDescriptionBottom, 0);
	}
	if (!cursorWanted) {
		_zoneCursorSet = false;
		_zoneCursor = -1;
	}
}

// The edges do not count here, unlike in updateZones(): with x1 = 10 and x2 = 20, x is inside from
// 11 to 19.
int16 TormvaleEngine::isPointInZone(int16 x, int16 y, int16 zoneIndex) const {
	if (!isZoneUsed(zoneIndex))
		return 0;
	const Zone &zone = _zones[zoneIndex];
	return zone.x1 < x && x < zone.x2 && zone.y1 < y && y < zone.y2 ? 1 : 0;
}

// Actions.

int16 TormvaleEngine::updateZoneActions(int16 type) {
	_queuedZoneActionIndex = -1;
	_fallbackZoneActionValue = -1;
	if (_currZoneIndex == -1)
		return -1;
	for (int i = 0; i < _zoneActions.count(); i++) {
		const ZoneAction &a = _zoneActions[i];
		if (a.status == 0 || a.zoneIndex != _currZoneIndex)
			continue;
		if (a.type == type) {
			if (type != 9 || a.itemIndex == _inventoryItemCursor)
				return i;
		} else if (a.fallbackScriptIndex != 0) {
			_queuedZoneActionIndex = i;
			_fallbackZoneActionValue = type;
		}
	}
	return -1;
}

// Turns a click into _currZoneAction, which checkQueuedZoneAction() fires once the main actor has
// arrived. Status 0 is idle, 1 waiting for the walk, 2 script started; in state 2 new clicks are
// refused. A click in state 1 replaces the waiting action.
int16 TormvaleEngine::checkZoneAction(int16 actionType) {
	if (_currZoneAction.status == 2)
		return -1;
	int16 a = updateZoneActions(actionType);
	debug(1, "zoneActionIndex = %d; zoneActionType = %d", a, actionType);
	_currZoneAction.status = 0;
	_currZoneAction.scriptIndex = -1;
	if (a != -1) {
		const ZoneAction &z = _zoneActions[a];
		_currZoneAction.zoneActionIndex = a;
		_currZoneAction.status = 1;
		_currZoneAction.zoneIndex = z.zoneIndex;
		_currZoneAction.type = z.type;
		_currZoneAction.itemIndex = z.itemIndex;
		_currZoneAction.nodeIndex = z.nodeIndex;
		_currZoneAction.scriptIndex = z.scriptIndex;
		_currZoneAction.programIndex = z.programIndex;
		_currZoneAction.moduleIndex = z.moduleIndex;
		_currZoneAction.sceneIndex = z.sceneIndex;
		_zoneActionFlag = false;
	} else {
		if (_queuedZoneActionIndex == -1)
			return -1;
		a = _queuedZoneActionIndex;
		const ZoneAction &z = _zoneActions[a];
		// A fallback never changes the scene.
		_currZoneAction.moduleIndex = -1;
		_currZoneAction.sceneIndex = -1;
		_currZoneAction.zoneActionIndex = a;
		// Keeps what was tried: the item for type 9, otherwise the negated type, so type 3 becomes
		// -3.
		_fallbackZoneActionValue = actionType == 9 ? _inventoryItemCursor : -actionType;
		_zoneActionFlag = false;
		_currZoneAction.status = 1;
		_currZoneAction.zoneIndex = z.zoneIndex;
		_currZoneAction.type = z.type;
		_currZoneAction.itemIndex = z.itemIndex;
		_currZoneAction.nodeIndex = z.nodeIndex;
		_currZoneAction.programIndex = z.programIndex;
		_currZoneAction.scriptIndex = z.fallbackScriptIndex;
		_currZoneAction.fallbackScriptIndex = 0;
	}
	if (_currZoneAction.nodeIndex != -1 && _mainActorIndex != -1)
		actorWalkToPathNode(_mainActorIndex, _currZoneAction.nodeIndex);
	return a;
}

// Fires the waiting action. It counts as arrived if there is no node to walk to or no main actor
// in use; otherwise the actor must be at the node and idle, since being there in mid-walk is not
// enough.
void TormvaleEngine::checkQueuedZoneAction() {
	if (_currZoneAction.status != 1)
		return;
	const bool arrived = _currZoneAction.nodeIndex == -1 || !isActorUsed(_mainActorIndex) ||
	                     (_actors[_mainActorIndex].currNode == _currZoneAction.nodeIndex &&
	                      _actors[_mainActorIndex].animationMode == kActorIdle);
	if (!arrived)
		return;
	// The scene change is requested in both branches; -1 in these fields means no change, as with
	// fallbacks. With a script and a full target, the script is also registered through
	// setLeaveSceneScript().
	_newSceneNum = _currZoneAction.sceneIndex;
	_newModuleNum = _currZoneAction.moduleIndex;
	if (_currZoneAction.scriptIndex == -1) {
		_currZoneAction.status = 0;
		_currZoneAction.zoneActionIndex = -1;
		_zoneActionFlag = true;
	} else {
		debug(1, "checkQueuedZoneAction() startScript(%d, %d)", _currZoneAction.programIndex,
		      _currZoneAction.scriptIndex);
		startScript(_currZoneAction.programIndex, _currZoneAction.scriptIndex);
		_currZoneAction.status = 2;
		if (_newSceneNum != -1 && _newModuleNum != -1)
			setLeaveSceneScript(_currZoneAction.programIndex, _currZoneAction.scriptIndex);
	}
	_currZoneAction.nodeIndex = -1;
}

} // End of namespace Tormvale
