#ifndef QUORVAINE_ROOM_HOVER_H
#define QUORVAINE_ROOM_HOVER_H

#include "common/str.h"
#include "common/types.h"

#include "quorvaine/room/player.h"

namespace Quorvaine {

class Entity;
struct NpcRecord;
struct ObjectRecord;
struct RegionRecord;

// Cursor entity animation sequences chosen by what lies under the mouse.
enum RoomCursorSequence {
	kCursorWalk = 0,
	kCursorExamine = 1,
	kCursorTalk = 2,
	kCursorOperate = 4,
	kCursorPickUp = 5,
	kCursorExit = 6,
	kCursorPointer = 7
};

// What lies under the mouse (RoomHoverState: object, character, region, the player's entity,
// the prompt `label` and the `cursor` sequence) is declared with the player; hover resolution
// fills it. Its pointers borrow the scene state's records and the entity manager's entity, so a
// state is valid only until those lists change and is resolved afresh whenever needed.

// Which room characters have a conversation. The dialogue system answers this; hover only needs
// the question.
class RoomNpcHandlerLookup {
public:
	virtual ~RoomNpcHandlerLookup() {}
	virtual bool hasRoomNpcHandler(const Common::String &name) const = 0;
};

} // End of namespace Quorvaine

#endif
