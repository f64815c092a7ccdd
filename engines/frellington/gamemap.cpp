// The town map: six districts on the main map (room 100), their district maps (rooms 101 to
// 106) with the destinations, return buttons, and a blinking marker at the room the map was
// opened from. The map's items are room objects 0 to 27.

#include "common/system.h"

#include "frellington/frellington.h"
#include "frellington/gxlarchive.h"
#include "frellington/logic.h"
#include "frellington/screen.h"

namespace Frellington {

namespace {

// One district of the main map, found by its item number 0 to 5. The prefix starts its picture
// names: "nq" gives nq_tag.pcx and nq_xtag.pcx for the label and nq_zm0.pcx to nq_zm11.pcx for the
// zoom.
struct MapDistrict {
	int mapRoom;
	const char *prefix;
	int zoomX, zoomY;
	int labelX, labelY;
};

const MapDistrict kMapDistricts[6] = {
	{ 101, "nq", 53, 6, 84, 49 }, { 102, "wq", 34, 32, 56, 87 }, { 103, "ash", 127, 11, 247, 38 },
	{ 104, "mil", 173, 13, 173, 90 }, { 105, "dt", 70, 69, 125, 135 }, { 106, "sea", 139, 57, 218, 142 },
};

// The entry is found by item number minus 7, not by room: item 7 is entry 0 and leads to room 3.
struct MapDestination {
	const char *prefix;
	int labelX, labelY;
	int room;
	// Where both actors stand on arrival. Room 10 has -1 in all four, the value gameMapOpen also
	// gives both x positions.
	int bexelX, bexelY, fennickX, fennickY;
};

// Map items 7 to 21.
const MapDestination kMapDestinations[15] = {
	{ "cab", 61, 18, 3, 58, 108, 44, 102 }, { "ad", 141, 31, 4, 51, 70, 40, 67 }, { "lio", 69, 80, 5, 291, 105, 312, 102 },
	{ "inv", 49, 52, 1, 23, 111, 15, 102 }, { "bex", 73, 86, 0, 168, 92, 184, 95 }, { "don", 120, 47, 2, 126, 90, 117, 88 },
	{ "mar", 147, 27, 6, 185, 137, 151, 139 }, { "r47", 208, 72, 7, 157, 122, 180, 122 }, { "may", 193, 40, 8, 243, 103, 239, 95 },
	{ "hal", 241, 82, 9, 250, 96, 263, 93 }, { "jun", 78, 87, 10, -1, -1, -1, -1 }, { "cih", 134, 102, 11, 130, 140, 160, 131 },
	{ "uno", 142, 137, 12, 289, 114, 294, 110 }, { "paz", 151, 101, 13, 61, 77, 65, 75 }, { "pru", 224, 106, 14, 195, 141, 229, 138 },
};

// Where a room's marker goes, once on the main map and once on its district map. Rooms of one
// district share the main map point, as rooms 0 to 2 do at 40, 94.
struct MapRoomPosition {
	int districtMap;
	int mainX, mainY;
	int districtX, districtY;
};

// Rooms 0 to 14.
const MapRoomPosition kMapRoomPositions[15] = {
	{ 102, 40, 94, 112, 89 }, { 102, 40, 94, 69, 47 }, { 102, 40, 94, 157, 66 }, { 101, 84, 28, 84, 44 },
	{ 101, 84, 28, 154, 54 }, { 101, 84, 28, 85, 72 }, { 103, 230, 35, 188, 41 }, { 103, 230, 35, 231, 64 },
	{ 104, 224, 80, 223, 70 }, { 104, 224, 80, 230, 97 }, { 105, 139, 113, 86, 80 }, { 105, 139, 113, 126, 118 },
	{ 105, 139, 113, 180, 129 }, { 106, 256, 130, 177, 90 }, { 106, 256, 130, 265, 98 },
};

// Null for a room outside 0 to 14, so callers test the result and draw no marker then.
const MapRoomPosition *roomPosition(int room) {
	return room >= 0 && room < (int)ARRAYSIZE(kMapRoomPositions) ? &kMapRoomPositions[room] : nullptr;
}

// The label of a district (0 to 5) or destination (7 to 21), or false.
bool labelOf(int item, const char *&prefix, int &x, int &y) {
	if (item >= 0 && item <= 5) {
		prefix = kMapDistricts[item].prefix;
		x = kMapDistricts[item].labelX;
		y = kMapDistricts[item].labelY;
		return true;
	}
	if (item >= 7 && item <= 21) {
		const MapDestination &d = kMapDestinations[item - 7];
		prefix = d.prefix;
		x = d.labelX;
		y = d.labelY;
		return true;
	}
	return false;
}

} // End of anonymous namespace

void FrellingtonEngine::gameMapPaletteHandlerStart() {
	_isMapPaletteAnimated = true;
	_mapPaletteCounter = 0;
}

void FrellingtonEngine::gameMapPaletteHandlerStop() {
	_isMapPaletteAnimated = false;
	_mapPaletteCounter = 0;
}

void FrellingtonEngine::gameMapOpen() {
	// The room and both x positions are kept before they are overwritten below, because item 6
	// brings the player back with them. The y positions are not replaced here, so they need no
	// copy.
	_gameMapRoomNumber = _currentRoomNumber;
	_gameMapBexelX = _bexelX;
	_gameMapFennickX = _fennickX;
	unloadStaticRoomObjects();
	_currentRoomNumber = kRoomMainMap;
	_bexelX = _fennickX = -1;
	_currentMapItemNum = -1;
	_isTextVisible = false;

	if (_logic && (_logic->_r38_flags & 0x08)) {
		// The way to the end leads straight into room 8; the map is not asked for again.
		setBexelPosition(243, 103);
		setFennickPosition(239, 95);
		_gameState = kStateRoom;
		changeRoom(8);
		return;
	}
	paletteFadeOut(0, 256, 16);
	// Runs with 0x04 set and 0x08 clear: flags of 0x04 pass, 0x0C do not. The state then returns
	// to the room and no map is drawn.
	if (_logic && (_logic->_merrifestListFlags2 & 0x04) && !(_logic->_merrifestListFlags2 & 0x08)) {
		_logic->handleMerrifest();
		_gameState = kStateRoom;
		drawInterface(_verbNumber);
		paletteFadeIn(0, 256, 4);
		return;
	}
	_musicIndex = 2;
	changeMusic();
	_screen->clear(0);
	drawImageToScreen(_m02Gxl.get(), "main_map.pcx", 0, 0);
	if (const MapRoomPosition *p = roomPosition(_gameMapRoomNumber))
		_screen->fillSquare(p->mainX, p->mainY, 3, 109);
	paletteFadeIn(0, 256, 16);
	gameMapPaletteHandlerStart();
}

void FrellingtonEngine::gameMapHandleMouseMove(int objectId) {
	// Work is done only when the item under the mouse changes, so a label is not redrawn at each
	// movement.
	if (objectId == _hoverObjectNumber)
		return;
	_hoverObjectNumber = objectId;
	const char *prefix;
	int x, y;
	if (objectId == -1) {
		// Item 6 stands for a highlighted button: its colour, entry 36, is put back, with the
		// blinking stopped during the change and restarted from 0.
		if (_currentMapItemNum == 6) {
			gameMapPaletteHandlerStop();
			paletteFadeColor(36, 4, 21, 2, 64);
			gameMapPaletteHandlerStart();
			_currentMapItemNum = -1;
		} else if (labelOf(_currentMapItemNum, prefix, x, y)) {
			drawImageToScreen(_m02Gxl.get(), Common::String::format("%s_xtag.pcx", prefix).c_str(), x, y);
			_currentMapItemNum = -1;
		}
		return;
	}
	if (labelOf(objectId, prefix, x, y)) {
		drawImageToScreen(_m02Gxl.get(), Common::String::format("%s_tag.pcx", prefix).c_str(), x, y);
		// Remembered so that a later call with -1 knows which label to restore.
		_currentMapItemNum = objectId;
	} else if (objectId == 6 || (objectId >= 22 && objectId <= 27)) {
		gameMapPaletteHandlerStop();
		paletteFadeColor(36, 63, 0, 0, 64);
		gameMapPaletteHandlerStart();
		// All the return buttons share colour 36, so 22 to 27 are stored as 6 and one branch
		// restores them.
		_currentMapItemNum = 6;
	}
}

void FrellingtonEngine::gameMapHandleMouseClick() {
	const int item = _hoverObjectNumber;
	if (item == 6) {
		// Back to the room the map was opened from, with the x positions gameMapOpen saved.
		_gameMapDestinationRoomNum = _gameMapRoomNumber;
		_bexelX = _gameMapBexelX;
		_fennickX = _gameMapFennickX;
	} else if (item >= 22 && item <= 27) {
		_currentRoomNumber = kRoomMainMap;
		drawImageToScreen(_m02Gxl.get(), "main_map.pcx", 0, 0);
		if (const MapRoomPosition *p = roomPosition(_gameMapRoomNumber))
			_screen->fillSquare(p->mainX, p->mainY, 3, 109);
		return;
	} else if (item >= 0 && item <= 5) {
		// Set before the zoom, since gameMapSelectItem compares it with the marker's district.
		_currentRoomNumber = kMapDistricts[item].mapRoom;
		// Forgets the main map's label, which would otherwise be restored on top of the district
		// map when the mouse leaves it.
		_currentMapItemNum = -1;
		gameMapSelectItem(kMapDistricts[item].prefix, kMapDistricts[item].zoomX, kMapDistricts[item].zoomY);
		return;
	} else if (item >= 7 && item <= 21) {
		const MapDestination &d = kMapDestinations[item - 7];
		_gameMapDestinationRoomNum = d.room;
		// The positions are set before gameMapFinish enters the room.
		setBexelPosition(d.bexelX, d.bexelY);
		setFennickPosition(d.fennickX, d.fennickY);
	} else {
		return;
	}
	gameMapFinish();
	loadPalette(_m01Gxl.get(), "wstand0.pcx");
}

// Plays the 12 zoom frames, 50 ms apart, then adds the return button and the marker.
void FrellingtonEngine::gameMapSelectItem(const char *prefix, int x, int y) {
	for (int frame = 0; frame < 12; frame++) {
		drawImageToScreen(_m02Gxl.get(), Common::String::format("%s_zm%d.pcx", prefix, frame).c_str(), x, y);
		waitMillis(50);
	}
	drawImageToScreen(_m02Gxl.get(), "zmbtn.pcx", 125, 188);
	const MapRoomPosition *p = roomPosition(_gameMapRoomNumber);
	// The marker appears only in the district of the room left behind: from room 4 it is drawn at
	// 154, 54 on map 101 and on no other district map.
	if (p && p->districtMap == _currentRoomNumber)
		_screen->fillSquare(p->districtX, p->districtY, 3, 109);
}

// Needs _gameMapDestinationRoomNum set by the caller. The blinking stops before the fade, and the
// interface and room are drawn between fade-out and fade-in, so the change happens while the
// palette is dark.
void FrellingtonEngine::gameMapFinish() {
	_gameState = kStateRoom;
	gameMapPaletteHandlerStop();
	paletteFadeOut(0, 256, 16);
	_musicIndex = 0;
	changeMusic();
	_screen->clear(0);
	drawInterface(_verbNumber);
	changeRoom(_gameMapDestinationRoomNum);
	paletteFadeIn(0, 256, 16);
}

} // End of namespace Frellington
