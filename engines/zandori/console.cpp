/*
 * Registers the debug commands and maps each to a method that reads its arguments and acts on the
 * running engine or its game state. Arguments go through atoi, so text that is not a number counts
 * as 0. Each command returns true, which keeps the console open.
 */
#include "zandori/console.h"

#include <stdlib.h>

#include "zandori/zandori.h"

namespace Zandori {

ZandoriConsole::ZandoriConsole(ZandoriEngine *engine) : _engine(engine) {
	registerCmd("room", WRAP_METHOD(ZandoriConsole, cmdRoom));
	registerCmd("give", WRAP_METHOD(ZandoriConsole, cmdGive));
	registerCmd("setRoot", WRAP_METHOD(ZandoriConsole, cmdSetRoot));
	registerCmd("setFlag", WRAP_METHOD(ZandoriConsole, cmdSetFlag));
	registerCmd("getFlag", WRAP_METHOD(ZandoriConsole, cmdGetFlag));
	registerCmd("toJail", WRAP_METHOD(ZandoriConsole, cmdToJail));
	registerCmd("removeSticker", WRAP_METHOD(ZandoriConsole, cmdRemoveSticker));
}

ZandoriConsole::~ZandoriConsole() {
}

bool ZandoriConsole::cmdRoom(int argc, const char **argv) {
	// argc counts the command's own name, so one argument makes it 2.
	if (argc < 2) {
		debugPrintf("Usage: room <roomNumber>\n");
		return true;
	}
	const int room = atoi(argv[1]);
	// The room number is checked before the engine is touched, so a wrong one leaves the current
	// room as it is.
	if (!RoomManager::isGameRoom(room)) {
		debugPrintf("The game has no room %d\n", room);
		return true;
	}
	_engine->setScreenAndPrepare(room, kDirDown);
	debugPrintf("Loaded room %d\n", room);
	return true;
}

bool ZandoriConsole::cmdGive(int argc, const char **argv) {
	if (argc < 2) {
		debugPrintf("Usage: giveItems <itemId> [itemId] ...\n");
		return true;
	}
	GameStateData &state = *_engine->_gameState;
	for (int i = 1; i < argc; i++) {
		const int item = atoi(argv[i]);
		// Emptiness is read before adding, because the first item put into an empty inventory also
		// becomes the selected one. Item numbers are cut to a byte: 300 is stored as 44.
		const bool wasEmpty = state._inventory.empty();
		state.addInventoryItem((byte)item);
		if (wasEmpty)
			state._selectedItem = (int16)(byte)item;
		debugPrintf("Gave item %d\n", item);
	}
	return true;
}

bool ZandoriConsole::cmdSetRoot(int argc, const char **argv) {
	if (argc < 3) {
		debugPrintf("Usage: setRoot <roomNumber> <rootIndex> <npcIndex (optional, default=0)>\n");
		return true;
	}
	const int room = atoi(argv[1]);
	const int root = atoi(argv[2]);
	const int speaker = argc > 3 ? atoi(argv[3]) : 0;
	_engine->_gameState->setCurrentRoot(room, root, speaker);
	debugPrintf("Set current root to %d in room %d for npc %d\n", root, room, speaker);
	return true;
}

bool ZandoriConsole::cmdSetFlag(int argc, const char **argv) {
	if (argc < 3) {
		debugPrintf("Usage: setFlag <flagIndex> <value>\n");
		return true;
	}
	const int flag = atoi(argv[1]);
	const int value = atoi(argv[2]);
	// The value is cut to a byte, so 256 sets the flag to 0, though the message prints the number
	// as typed.
	_engine->_gameState->setFlag(flag, (byte)value);
	debugPrintf("Set flag %d to %d\n", flag, value);
	return true;
}

bool ZandoriConsole::cmdGetFlag(int argc, const char **argv) {
	if (argc < 2) {
		debugPrintf("Usage: getFlag <flagIndex>\n");
		return true;
	}
	const int flag = atoi(argv[1]);
	debugPrintf("Flag %d is %d\n", flag, (int)_engine->_gameState->getFlag(flag));
	return true;
}

bool ZandoriConsole::cmdToJail(int argc, const char **argv) {
	(void)argc;
	(void)argv;
	// Runs the same sequence as the conversation codes that lead to jail.
	_engine->toJail();
	return true;
}

bool ZandoriConsole::cmdRemoveSticker(int argc, const char **argv) {
	if (argc < 2) {
		debugPrintf("Usage: removeSticker <stickerId>\n");
		return true;
	}
	const int sticker = atoi(argv[1]);
	const byte room = _engine->_roomManager->_currentRoom;
	GameStateData &state = *_engine->_gameState;
	// Only the current room's record is edited; the picture on screen is not redrawn here.
	if (state._roomStickers.contains(room)) {
		Common::Array<Sticker> &recorded = state._roomStickers[room];
		for (uint32 i = 0; i < recorded.size(); i++) {
			if (recorded[i]._stickerIndex == sticker) {
				recorded.remove_at(i);
				// Stops at the first match, since removing shifts the later entries down; a second
				// record of the same sticker would stay.
				break;
			}
		}
	}
	debugPrintf("Removed sticker %d from room %d\n", sticker, room);
	return true;
}

} // End of namespace Zandori
