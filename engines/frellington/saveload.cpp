// Saved games "qj%02d.sav": the 1135-byte payload of the game state, then the header. The
// restart state "qj.rst" of the game's data has the same payload.

#include "common/endian.h"
#include "common/file.h"
#include "common/memstream.h"
#include "common/savefile.h"
#include "common/system.h"
#include "common/textconsole.h"

#include "frellington/frellington.h"
#include "frellington/logic.h"
#include "frellington/metaengine.h"
#include "frellington/room_objects.h"
#include "frellington/roommask.h"
#include "frellington/music.h"
#include "frellington/savegame_header.h"
#include "frellington/text.h"

namespace Frellington {

namespace {

static const Common::ErrorCode kSaveLoadFailed = Common::kUnknownError; // 17

// A value kept in 16 bits, sign-extended when read.
void syncInt16(Common::Serializer &s, int32 &v) {
	int16 x = (int16)v;
	s.syncAsSint16LE(x);
	v = x;
}

// A value kept in its low 8 bits, read back as 0 to 255.
void syncByte(Common::Serializer &s, int32 &v) {
	byte x = (byte)v;
	s.syncAsByte(x);
	v = x;
}

// A count kept in one byte: one past 255 is saved as 255, so that a long game's count comes back
// above the thresholds the game compares it with, not as the few its low byte holds.
void syncCount8(Common::Serializer &s, int32 &v) {
	byte x = (byte)CLIP<int32>(v, 0, 255);
	s.syncAsByte(x);
	v = x;
}

void syncBool16(Common::Serializer &s, bool &v) {
	uint16 x = v ? 1 : 0;
	s.syncAsUint16LE(x);
	v = x != 0;
}

// Where the payload keeps the fields a load uses to open files or index tables.
const uint32 kPayloadBexelX = 0;
const uint32 kPayloadFennickX = 4;
const uint32 kPayloadRoom = 16;
const uint32 kPayloadHoverObject = 17;
const uint32 kPayloadObject = 19;
const uint32 kPayloadVerb = 21;
const uint32 kPayloadRightButtonVerb = 22;
const uint32 kPayloadFirstObject = 23;
const uint32 kPayloadMenuGameState = 33;
const uint32 kPayloadMazePosition = 34;
const uint32 kPayloadDialogChoices = 39;
const int kDialogChoiceCount = 5;
// The text file of the dialog lines the player chooses from.
const char *const kDialogTextFile = "c04.txt";
// The flag bytes, in the order the payload keeps them from kPayloadFlags on: room 8's is the 18th.
const uint32 kPayloadFlags = 1107;
const uint32 kPayloadHallFlags = kPayloadFlags + 17;
// Room 8's bit set when the game has ended: the main loop stops at once and the ending plays, so
// no game in play holds it.
const byte kHallGameEnded = 0x20;

// The verbs of the verb bar: 1 (pick up) to 10 (close).
const int kFirstVerb = 1, kLastVerb = 10;
// The right button's verb is the icon a right click on the bar picks, x 3 to 267: 0 to 11.
const int kLastRightButtonVerb = 11;
// An object number the verb line keeps: its marks -4 to -1 (-2 and -3 the actors) or an object.
const int kFirstObjectMark = -4;

} // End of anonymous namespace

Common::String GameLogic::damagedPayloadField(const byte *payload) {
	const int room = payload[kPayloadRoom];
	if (room >= kRoomCount)
		return Common::String::format("names room %d, the game's rooms are 0 to %d", room, kRoomCount - 1);
	const Common::String archive = Common::String::format("r%02d.GXL", room);
	if (!Common::File::exists(Common::Path(archive)))
		return Common::String::format("names room %d, whose archive %s the game does not have", room, archive.c_str());
	// The walk mask is read when Bexel is in the room.
	const Common::String mask = roomMaskFileName(room);
	if ((int16)READ_LE_UINT16(payload + kPayloadBexelX) != -1 && !Common::File::exists(Common::Path(mask)))
		return Common::String::format("names room %d, whose walk mask %s the game does not have", room, mask.c_str());
	// Each actor stands within the room's picture, or is out of the room (x -1, whatever the y).
	static const struct {
		uint32 at;
		const char *name;
	} kActors[] = { { kPayloadBexelX, "Bexel" }, { kPayloadFennickX, "Fennick" } };
	for (const auto &actor : kActors) {
		const int x = (int16)READ_LE_UINT16(payload + actor.at), y = (int16)READ_LE_UINT16(payload + actor.at + 2);
		if (x != -1 && (x < 0 || x >= kRoomWidth || y < 0 || y >= kRoomHeight))
			return Common::String::format("places %s at (%d, %d), outside the room's %dx%d picture", actor.name, x, y,
			                              kRoomWidth, kRoomHeight);
	}
	const int verb = payload[kPayloadVerb];
	if (verb < kFirstVerb || verb > kLastVerb)
		return Common::String::format("names verb %d, the verbs are %d to %d", verb, kFirstVerb, kLastVerb);
	const int rightVerb = payload[kPayloadRightButtonVerb];
	if (rightVerb > kLastRightButtonVerb)
		return Common::String::format("names right-button verb %d, the verb bar's icons are 0 to %d", rightVerb,
		                              kLastRightButtonVerb);
	static const struct {
		uint32 at;
		const char *role;
	} kObjects[] = { { kPayloadHoverObject, "under the pointer" }, { kPayloadObject, "clicked" },
	                 { kPayloadFirstObject, "chosen first" } };
	for (const auto &object : kObjects) {
		const int id = (int16)READ_LE_UINT16(payload + object.at);
		if (id < kFirstObjectMark || id >= kRoomObjectCount)
			return Common::String::format("names object %d as the one %s, the objects are %d to %d", id, object.role,
			                              kFirstObjectMark, kRoomObjectCount - 1);
	}
	// The state the game menu returns to: the menu itself (there is none left to show) and the
	// busy state take no input, so the game could not go on from them.
	const int state = payload[kPayloadMenuGameState];
	if (state > kStateExtremeCloseUp || state == kStateMenu)
		return Common::String::format("names game state %d, which the game cannot go on from", state);
	// In a dialog the game goes on showing its lines, up to the first -1, from the dialog text.
	if (state == kStateDialog) {
		Common::File lines;
		if (!lines.open(Common::Path(kDialogTextFile)))
			return Common::String::format("holds a dialog, whose text file %s the game does not have", kDialogTextFile);
		const int count = (int)(lines.size() / kTextRecordSize) + (lines.size() % kTextRecordSize ? 1 : 0);
		for (int i = 0; i < kDialogChoiceCount; i++) {
			const int line = (int16)READ_LE_UINT16(payload + kPayloadDialogChoices + 2 * i);
			if (line == -1)
				break;
			if (line < 0 || line >= count)
				return Common::String::format("names dialog line %d, which the text file %s (lines 0 to %d) does not have",
				                              line, kDialogTextFile, count - 1);
		}
	}
	const int cell = (int16)READ_LE_UINT16(payload + kPayloadMazePosition);
	if (cell < 0 || cell >= kMazeCellCount)
		return Common::String::format("names maze cell %d, the maze's cells are 0 to %d", cell, kMazeCellCount - 1);
	// Every song number names a song file; one this copy of the game lacks leaves the loaded game
	// without music, told by the music player, and is no reason to refuse the save.
	if (payload[kPayloadHallFlags] & kHallGameEnded)
		return "holds a game that has ended";
	return Common::String();
}

void GameLogic::synchronize(Common::Serializer &s) {
	FrellingtonEngine *e = _engine;
	syncInt16(s, e->_bexelX);
	syncInt16(s, e->_bexelY);
	syncInt16(s, e->_fennickX);
	syncInt16(s, e->_fennickY);
	syncInt16(s, e->_bexelScale);
	syncInt16(s, e->_fennickScale);
	syncInt16(s, e->_actorDirection);
	syncByte(s, e->_inventoryItemsCount);
	syncByte(s, e->_currentActorNum);
	syncByte(s, e->_currentRoomNumber);
	syncInt16(s, e->_hoverObjectNumber);
	syncInt16(s, e->_objectNumber);
	syncByte(s, e->_verbNumber);
	syncByte(s, e->_verbNumber2);
	syncInt16(s, e->_firstObjectNumber);
	syncBool16(s, e->_musicEnabled);
	syncBool16(s, e->_soundEnabled);
	syncByte(s, e->_musicIndex);
	syncInt16(s, e->_selectedDialogChoice);
	syncCount8(s, e->_roomChangeCount);
	syncByte(s, _menuGameState);
	syncInt16(s, _r24_mazePosition);
	syncInt16(s, _r24_mazeRoomNumber);
	byte reserved = 0;
	s.syncAsByte(reserved);
	for (int i = 0; i < 5; i++)
		syncInt16(s, e->_dialogChoices[i]);
	for (int j = 0; j < kInventoryObjectCount; j++) {
		syncByte(s, e->_inventoryItems[j]);
		syncInt16(s, e->_bexelInventory[j]);
		syncInt16(s, e->_fennickInventory[j]);
	}
	for (int i = 0; i < kRoomObjectCount; i++) {
		int8 room = (int8)e->_roomObjects[i]._roomNumber;
		s.syncAsSByte(room);
		e->_roomObjects[i]._roomNumber = room;
		reserved = 0;
		s.syncAsByte(reserved);
	}
	byte *const flags[] = { &_merrifestListFlags1, &_merrifestListFlags2, &_r31_flags, &_r0_flags, &_r4_flags, &_r5_flags, &_r7_flags,
	                        &_r11_flags, &_r32_flags, &_r1_flags1, &_r1_flags2, &_r2_flags, &_r10_flags, &_r12_flags, &_r19_flags,
	                        &_r9_flags, &_r6_flags, &_r8_flags, &_r13_flags, &_r28_flags, &_r29_flags, &_r30_flags, &_r34_flags,
	                        &_r35_flags, &_r37_flags, &_r36_flags, &_r38_flags, &_r39_flags };
	for (byte *f : flags)
		s.syncAsByte(*f);
}

bool GameLogic::saveSavegame(int slot, const Common::String *description, Common::String *why) {
	if (why)
		why->clear();
	// A save that fails is told naming its file; the slot keeps what it held.
	auto fail = [slot, why]() {
		warning("Can't create savegame slot %d", slot);
		if (why)
			*why = Common::String::format("Can't create savegame slot %d: %s could not be written.", slot,
			                              savegameFileName(slot).c_str());
		return false;
	};
	Common::SaveFileManager *saves = g_system->getSavefileManager();
	Common::ScopedPtr<Common::OutSaveFile> out(saves ? _engine->openSlotFileForSaving(*saves, savegameFileName(slot)) : nullptr);
	if (!out)
		return fail();
	_engine->redrawInventory();
	Common::Serializer s(nullptr, out.get());
	synchronize(s);
	SavegameHeader header;
	header.description = description ? *description : Common::String::format("Unnamed savegame %2d", slot);
	header.version = kSavegameVersion;
	_engine->writeSavegameHeader(out.get(), header);
	out->finalize();
	// A save that did not reach its file is a failed save; the host keeps the old slot.
	if (out->err())
		return fail();
	return true;
}

bool GameLogic::loadSavegame(int slot, bool restart, Common::String *why) {
	if (why)
		why->clear();
	// A load that fails leaves the game as it was; the message says why, naming the file.
	auto refuse = [why](const Common::String &message) {
		warning("%s", message.c_str());
		if (why)
			*why = message;
		return false;
	};
	const Common::String name = restart ? Common::String("qj.rst") : savegameFileName(slot);
	Common::Array<byte> payload;
	payload.resize(kSavegamePayloadSize);
	uint32 got = 0;
	// A new game (the restart state) counts its play time from 0.
	int64 playTimeSeconds = restart ? 0 : -1;
	if (restart) {
		Common::File file;
		if (!file.open(Common::Path("qj.rst", '/')))
			error("FrellingtonEngine::loadSavegame() Could not open qj.rst");
		got = file.read(payload.data(), kSavegamePayloadSize);
	} else {
		Common::SaveFileManager *saves = g_system->getSavefileManager();
		if (saves)
			saves->clearError();
		Common::ScopedPtr<Common::InSaveFile> in(saves ? saves->openForLoading(name) : nullptr);
		if (!in)
			return refuse(Common::String::format("Can't read savegame slot %d: %s.", slot,
			                                     saves ? saves->whyNotLoaded(name).c_str() : "there are no save files"));
		got = in->read(payload.data(), kSavegamePayloadSize);
		// The play time the header holds goes on with the loaded game (the next save counts on
		// from it); a file without a header that reads loads with the play time as it was.
		SavegameHeader header;
		if (got == kSavegamePayloadSize && readSavegameIdentifier(in.get()) &&
		    FrellingtonEngine::readSavegameHeader(in.get(), header, true))
			playTimeSeconds = header.playTime;
	}
	// The whole payload is read before anything changes, so a short file leaves the game as it was.
	if (got != kSavegamePayloadSize)
		return refuse(Common::String::format("%s is too short for a saved game: it holds %u of the %u bytes of one.",
		                                     name.c_str(), got, kSavegamePayloadSize));
	// Every field the load goes on to use for a file or a table is checked before anything
	// changes: a damaged payload leaves the game as it was.
	const Common::String damaged = damagedPayloadField(payload.data());
	if (!damaged.empty())
		return refuse(Common::String::format("%s is damaged: it %s.", name.c_str(), damaged.c_str()));

	_engine->stopRoomAnimations();
	if (_engine->_musicEnabled)
		toggleMusicEnabled();
	_engine->redrawInventory();
	Common::MemoryReadStream stream(payload.data(), payload.size());
	Common::Serializer s(&stream, nullptr);
	synchronize(s);
	// A room event the game left had due belongs to it; entering the loaded room sets its own.
	_engine->_roomEventNum = 0;
	// So does a line it was showing: it is not drawn over the loaded room.
	_engine->_isTextVisible = false;
	// And the laboratory's machine sequence, whose steps the payload does not hold: its next step
	// would play in the loaded game, hiding Fennick and ending with Dr. Wimble's leaving.
	_r1_eventActive = false;
	// What the payload does not hold is taken from what it does: the side rooms' wall hole from
	// the hole objects' rooms, and, in a game saved while the robot's explosion was due, the
	// actors' places the explosion puts back from where the robot's walk left them.
	r25_holeFromObjects();
	r19_keepPlacesOfRobotWalk();
	// With Bexel out of the room (hidden by a scene) and Fennick in it, the loaded room, entered
	// next, reads its walk mask and static objects for Fennick where the game has them: he walks
	// on the room's mask, not on the game left's.
	_engine->_roomForFennickAlone = _engine->_bexelX == -1 && _engine->_fennickX != -1 &&
	                                Common::File::exists(Common::Path(roomMaskFileName(_engine->_currentRoomNumber)));
	// An inventory panel the payload holds open (the game closes it before it saves) lists what
	// the loaded actor carries, built again from the quantities and the objects' rooms.
	_engine->refreshInventory(false);
	// The bar below the room is the loaded game's, in the state it goes on in: the one the game
	// menu returns to, or room play.
	_engine->drawLoadedInterface(_engine->_gameState == kStateMenu ? _menuGameState : _engine->_gameState);
	if (_engine->_musicEnabled)
		_engine->changeMusic();
	// The host keeps milliseconds in 32 bits: a longer play time goes on from the most they hold.
	if (playTimeSeconds >= 0)
		_engine->setTotalPlayTime((uint32)MIN<uint64>((uint64)playTimeSeconds * 1000, 0xFFFFFFFFu));
	return true;
}

void GameLogic::toggleMusicEnabled() {
	_engine->_musicEnabled = !_engine->_musicEnabled;
	if (_engine->_musicEnabled)
		_engine->changeMusic();
	else
		_engine->stopMusic();
}

void GameLogic::toggleSoundEnabled() {
	_engine->_soundEnabled = !_engine->_soundEnabled;
}

Common::Error FrellingtonEngine::loadGameState(int slot) {
	Common::String why;
	if (!_logic)
		return Common::Error(kSaveLoadFailed,
		                     Common::String::format("%s: the game has not started", savegameFileName(slot).c_str()));
	if (!_logic->loadSavegame(slot, false, &why))
		return Common::Error(kSaveLoadFailed, why);
	// A load while the game menu is open (the host's menu can load there) closes it as the game
	// menu's own load does, going on in the state the save returns to; either way the loaded
	// room is entered.
	if (_gameState == kStateMenu)
		_logic->menuExit();
	else
		changeRoom(_currentRoomNumber);
	return Common::kNoError;
}

Common::Error FrellingtonEngine::saveGameState(int slot, const Common::String &desc, bool isAutosave) {
	(void)isAutosave;
	if (!_logic)
		return Common::Error(kSaveLoadFailed,
		                     Common::String::format("%s: the game has not started", savegameFileName(slot).c_str()));
	Common::String why;
	const bool saved = _logic->saveSavegame(slot, &desc, &why);
	// A save from the host's menu while the game menu is open closes the game menu as the game
	// menu's own save does (the save draws the room over it), going on in the state it returns to;
	// the game menu's Save through the host's dialog shows the menu again itself.
	if (_gameState == kStateMenu && !_logic->_menuSavesThroughHost)
		_logic->menuExit();
	if (!saved)
		return Common::Error(kSaveLoadFailed, why);
	return Common::kNoError;
}

} // End of namespace Frellington
