#include "quorvaine/room/monster.h"

#include "quorvaine/room/entity.h"

namespace Quorvaine {

int Monster::resolveFacingFrame(int facing) {
	switch (facing) {
	case 1:
		return 14;
	case 2:
		return 44;
	case 3:
		return 40;
	default:
		return 59;
	}
}

int Monster::resolveFirstWalkFrame(int facing) {
	switch (facing) {
	case 1:
		return 15;
	case 2:
		return 45;
	case 3:
		return 30;
	default:
		return 0;
	}
}

void Monster::applyAnimation(Entity &entity, const MonsterRecord &record) {
	entity.setVisible(record.visible);
	if (!record.visible)
		return;
	// The record keeps a dead monster's corpse frame in runtimeState while spawned is set.
	// Frames are limited by the animation, not by the range a previous call froze it on.
	const int lastFrame = MAX(0, entity.getFrameCount() - 1);
	int frame = -1;
	if (!record.active && record.hp <= 0 && record.spawned && record.runtimeState >= 0)
		frame = MIN<int>(record.runtimeState, lastFrame);
	if (frame < 0) {
		const int standing = resolveFacingFrame(record.facing);
		const int walking = resolveFirstWalkFrame(record.facing);
		if (entity.hasOpaqueFramesInRange(standing, standing))
			frame = standing;
		else if (entity.hasOpaqueFramesInRange(walking, walking))
			frame = walking;
		else
			frame = CLIP(standing, 0, lastFrame);
	}
	entity.setAnimationRate(0);
	entity.setAnimationFrameRange(frame, frame, false);
	entity.setCurrentFrame(frame, false);
	entity.setAnimationEnabled(false);
}

} // End of namespace Quorvaine
