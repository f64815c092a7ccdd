#ifndef QUORVAINE_ROOM_MONSTER_H
#define QUORVAINE_ROOM_MONSTER_H

#include "quorvaine/script/records.h"

namespace Quorvaine {

class Entity;

// Standing frames of monster models. The models share the player's frame layout: facing 0
// walks on 0..9 and stands on 59, 1 walks on 15..24 and stands on 14, 2 walks on 45..54 and
// stands on 44, 3 walks on 30..39 and stands on 40.
class Monster {
public:
	// 14 for facing 1, 44 for 2, 40 for 3, 59 for anything else.
	static int resolveFacingFrame(int facing);
	// The first walking frame of a facing (anything but 1, 2, 3 counts as 0).
	static int resolveFirstWalkFrame(int facing);
	// Shows or hides the entity as the record says; a visible monster is frozen on one frame:
	// its corpse frame when it lies dead, else the standing frame of its facing (or the first
	// walking frame when the standing frame is empty).
	static void applyAnimation(Entity &entity, const MonsterRecord &record);
};

} // End of namespace Quorvaine

#endif
