#ifndef VOSK_PARTS_CORRIDOR_H
#define VOSK_PARTS_CORRIDOR_H

// The school corridor's rooms (game parts 20 to 26): the doors they share, the walk-ins by the
// sides and out of the doors, and the entry routine of the rooms that differ only in values.

#include "vosk/vosk.h"

namespace Vosk {

// A walk from a start point along a path, waited for: the start record gets the default scale
// with the clip fields given; a walk area set at (areaX, areaY) while the path is built.
struct VoskEngine::CorridorWalk {
	int16 x, y;
	uint8 facing;
	uint8 clipStartX; // 1 by default
	int16 clipWidth;  // 30 by default
	int16 toX, toY;
	bool simple;      // buildWalkPathSimple, else buildWalkPath
	int16 areaX, areaY;
	uint8 areaValue;  // 0: no walk area is set
};

// One frame of a door's animation, with the sound started right after it (0: none).
struct VoskEngine::CorridorDoorFrame {
	uint8 frame;
	uint8 sound;
};

struct VoskEngine::CorridorDoor {
	uint8 stateByte;
	bool floppy; // a wait of 127 after every frame; else one wait of 100 between the two frames
	// The frames: w x h at a screen offset, frame k at frameBase + frameStep * k.
	int32 frameOffset;
	int16 frameW, frameH;
	int32 frameBase, frameStep;
	CorridorDoorFrame opening[3], closing[3]; // frame 0 ends a list
	// The door's block in the room image and its default verb.
	int32 blockOffset;
	int16 blockW, blockH;
	int32 closedBlock, openBlock;
	int16 verbByte;
	// Through the open door: the doorway's walk area set, the path, the code of the next room.
	int16 doorwayX, doorwayY;
	uint8 areaValue;
	bool simple;
	int16 fromX, fromY, toX, toY;
	bool lastFrameStanding;
	int16 code;
	// Back out of the door.
	CorridorWalk walkOut;
	ActionCallback applyObjectState;
};

// The values of a corridor room's entry routine.
struct VoskEngine::CorridorRoom {
	uint8 light;
	int16 roomIds[5]; // palette, image, areas, mask, texts
	int animIds[9];   // 0 ends the list
	int16 actionDataId;
	const int32 *offsets;
	int16 boundsX1, boundsX2;
	ActionCallback execute;
	BackgroundCallback background;
	ActionCallback applyObjectState; // null: the room has no object states
	// Whether the room image is copied to the screen, and the part loop entered, on a fresh
	// entry only (else before the load check, and after a load too).
	bool freshOnly;
	bool restartRoomState; // _gameState.roomState 1 on a fresh entry
	int16 firstCode, lastCode;
	// The walk-ins of the codes from firstCode on; a code beyond them takes the last.
	PartRoutine walkIns[3];
	uint8 walkInCount;
	bool panelColors;         // the verb and inventory panel colours set after the room is shown
	PartRoutine resumeDialogue; // the conversation reopened after a load (resume number 1), or null
};

// A row of a room's action table: a routine to run, or a room code to set, or lines to say.
struct VoskEngine::PartAction {
	uint8 action;
	PartRoutine routine;
	int16 nextCode; // 0: none
	DialogueText lines[4]; // text 0 ends the list
};

} // End of namespace Vosk

#endif
