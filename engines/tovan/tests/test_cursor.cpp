// Cursor modes, mouse re-centring, the hotspot under a point with script overrides, and the
// hotspot overlay snapshot.

#include <gtest/gtest.h>

#include "testing/byte_writer.h"

#include "common/events.h"
#include "common/system.h"
#include "fixtures/name_table_writer.h"
#include "fixtures/script_writer.h"
#include "testing/testing.h"
#include "tovan/detection.h"
#include "tovan/cursor.h"
#include "tovan/game_objects.h"
#include "tovan/scriptexecutor/script_executor.h"
#include "tovan/tovan.h"

using namespace Tovan;
using TovanTest::ScriptWorld;
using TovanTest::ScriptWriter;

namespace {

TEST(CursorModes, CyclingOrder) {
	const struct {
		Script::MouseMode from, to;
	} cases[] = {
		{ Script::Talk, Script::Look }, { Script::Look, Script::Use }, { Script::Use, Script::Walk },
		{ Script::UseInventory, Script::Walk }, { Script::Walk, Script::Talk }, { Script::Disabled, Script::Talk },
	};
	for (const auto &c : cases)
		EXPECT_EQ(c.to, nextMouseMode(c.from)) << Script::mouseModeName(c.from);
	EXPECT_STREQ("Unknown", Script::mouseModeName(27));
}

TEST(CursorModes, MouseKeepsTheImageCentreAndStaysOnScreen) {
	const struct {
		Common::Point mouse, oldHalf, newHalf;
		Common::Point expected;
	} cases[] = {
		{ Common::Point(100, 100), Common::Point(8, 8), Common::Point(4, 6), Common::Point(104, 102) },
		{ Common::Point(1, 1), Common::Point(0, 0), Common::Point(8, 8), Common::Point(8, 8) },
		{ Common::Point(318, 198), Common::Point(8, 8), Common::Point(2, 2), Common::Point(317, 197) },
	};
	for (const auto &c : cases) {
		Common::Point p = recentredMouse(c.mouse, c.oldHalf, c.newHalf, 319, 199);
		EXPECT_EQ(c.expected, p) << "mouse (" << c.mouse.x << "," << c.mouse.y << ")";
	}
}

TEST(CursorModes, SetCursorModeStoresTheModeAndMovesTheMouse) {
	ScriptWorld w(1);
	TovanEngine &e = w.engine();
	e._uiImages.resize(33);
	e._uiImages[Script::Walk - 1].sprite.width = 16;
	e._uiImages[Script::Walk - 1].sprite.height = 16;
	e._uiImages[Script::Look - 1].sprite.width = 8;
	e._uiImages[Script::Look - 1].sprite.height = 12;
	g_system->warpMouse(100, 100);
	Common::Event ev;
	while (g_system->getEventManager()->pollEvent(ev)) {
	}
	setCursorMode(e, Script::Look);
	while (g_system->getEventManager()->pollEvent(ev)) {
	}
	EXPECT_EQ(Script::Look, w.se()._mouseMode);
	EXPECT_TRUE(e._cursorModeSet);
	EXPECT_EQ(Common::Point(104, 102), g_system->getEventManager()->getMousePos());
}

// A 20 x 10 hotspot map: colour 5 in columns 0..4, colour 9 in 5..9, colour 0 elsewhere.
struct HotspotMap {
	Graphics::ManagedSurface map;
	Common::Array<uint16> ids;
	Common::Array<uint16> overrides;
	HotspotMap() : overrides(33, 0xFFFF) {
		map.create(20, 10);
		for (int16 y = 0; y < 10; ++y)
			for (int16 x = 0; x < 20; ++x)
				*(byte *)map.getBasePtr(x, y) = x < 5 ? 5 : (x < 10 ? 9 : 0);
		ids.push_back(0x105); // only the low byte counts
		ids.push_back(7);
		ids.push_back(9);
	}
};

TEST(CursorHotspots, ColourLookupWithOverrides) {
	HotspotMap h;
	h.overrides[3] = 7;
	const struct {
		Common::Point p;
		uint16 count;
		uint16 expected;
	} cases[] = {
		{ Common::Point(2, 2), 3, 2049 },  // hotspot 1
		{ Common::Point(7, 2), 3, 2055 },  // hotspot 3 reports 7
		{ Common::Point(15, 2), 3, 0 },    // colour 0 belongs to no hotspot
		{ Common::Point(7, 2), 2, 0 },     // beyond the scene's count
		{ Common::Point(-1, 2), 3, 0 },
		{ Common::Point(2, 10), 3, 0 },    // below the game area
		{ Common::Point(2, 2), 0, 0 },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(c.expected, hotspotIdAtPoint(h.map, h.ids, c.count, h.overrides, c.p, 20, 10))
			<< "point (" << c.p.x << "," << c.p.y << ") count " << c.count;
	}
}

TEST(CursorHotspots, ScriptOverrideOpcodeAppliesToTheLookup) {
	const struct {
		int version;
		uint16 hotspot, replacement;
		uint16 error;
		uint16 expectedId;
	} cases[] = {
		{ 1, 3, 7, 0, 2055 },
		{ 1, 3, 3, 0, 2051 },   // back to itself
		{ 1, 3, 17, 30, 2053 }, // first generation: replacement beyond 16; the entry stays
		{ 1, 17, 3, 30, 2053 },
		{ 2, 3, 0, 0, 2048 },   // second generation takes any replacement
	};
	for (const auto &c : cases) {
		ScriptWorld w(c.version);
		TovanEngine &e = w.engine();
		HotspotMap h;
		e._hotspotMap.create(e.screenWidth(), e.gameHeight());
		e._hotspotMap.blitFrom(h.map);
		e._sceneHotspotIds = h.ids;
		e._sceneHotspotCount = 3;
		e._hotspotOverrides[3] = 5; // set earlier; the opcode replaces or keeps it
		ScriptWriter s(c.version == 2);
		s.emit(0x34, s.ops().lit(2048 + c.hotspot).lit(2048 + c.replacement));
		w.setSceneScript(s.bytes());
		w.se().run(false);
		EXPECT_EQ(c.error, w.se()._errorCode) << "hotspot " << c.hotspot << " -> " << c.replacement;
		EXPECT_EQ(c.expectedId, getHotspotAtPoint(e, Common::Point(7, 2)))
			<< "hotspot " << c.hotspot << " -> " << c.replacement;
	}
}

TEST(CursorHotspots, SnapshotFindsARingsNearestPixelAndIsRebuiltOnlyWhenDirty) {
	ScriptWorld w(1);
	TovanEngine &e = w.engine();
	e._hotspotMap.create(e.screenWidth(), e.gameHeight());
	for (int16 y = 0; y < e.gameHeight(); ++y)
		for (int16 x = 0; x < e.screenWidth(); ++x)
			*(byte *)e._hotspotMap.getBasePtr(x, y) = 0;
	// A ring of colour 4 around (50, 50): its centre is not part of it.
	for (int16 y = 40; y <= 60; ++y)
		for (int16 x = 40; x <= 60; ++x)
			if (x == 40 || x == 60 || y == 40 || y == 60)
				*(byte *)e._hotspotMap.getBasePtr(x, y) = 4;
	e._sceneHotspotIds.push_back(4);
	e._sceneHotspotCount = 1;
	w.addObject(1, 1, Common::Point(10, 10));             // the active actor: not listed
	w.addObject(6, 1, Common::Point(80, 90));
	w.addObject(7, 1025, Common::Point(30, 30));           // carried: not in the scene

	HotspotOverlaySnapshot snap;
	EXPECT_TRUE(hotspotDirty(e, snap));
	ASSERT_EQ(1u, snap.hotspots.size());
	EXPECT_EQ(1, snap.hotspots[0].id);
	EXPECT_EQ(Common::Point(50, 40), snap.hotspots[0].position); // nearest ring pixel, first from the top
	EXPECT_FALSE(hotspotDirty(e, snap));

	Common::Array<Graphics::HotspotInfo> out;
	getHotspotPositions(e, snap, out);
	ASSERT_EQ(2u, out.size());
	EXPECT_EQ(Common::Point(50, 40), out[0].position);
	EXPECT_EQ(Common::Point(80, 90), out[1].position);

	GameObjects::getObjectByIndex(6)->position = Common::Point(81, 90);
	EXPECT_TRUE(hotspotDirty(e, snap));
	EXPECT_FALSE(hotspotDirty(e, snap));
	e._hotspotOverrides[1] = 9;
	EXPECT_TRUE(hotspotDirty(e, snap));
	EXPECT_EQ(9, snap.hotspots[0].id);
}

TEST(CursorNames, TablesFromTheDataFileNameHotspotsAndObjects) {
	const Common::Array<byte> table = TovanFixtures::NameTableWriter()
	                                      .hotspot(2, 1, 1, "Wand")
	                                      .hotspot(2, 3, 2, "Treppe")
	                                      .hotspot(2, 1, 1, "Mauer") // a later record of the same hotspot
	                                      .object(6, "Eisenstange")
	                                      .object(9, "Schraubenzieher")
	                                      .hotspot(2, 1, 2, "Tor", true)
	                                      .object(6, "Leiter", true)
	                                      .bytes();
	struct Case {
		const char *name;
		bool demo;
		int version;
		uint16 interaction;
		const char *display;
		int32 type; // of hotspot 1 in scene 2
	} cases[] = {
		{"an object", false, 1, 1030, "Eisenstange", 1},
		{"a hotspot of the current scene", false, 1, 2048 + 3, "Treppe", 1},
		{"the first record wins", false, 1, 2048 + 1, "Wand", 1},
		{"no name below 1024", false, 1, 1000, "", 1},
		{"an unknown object", false, 1, 1024 + 7, "", 1},
		{"the demo's own records", true, 1, 1030, "Leiter", 2},
		{"a hotspot only the full game names", true, 1, 2048 + 3, "", 2},
		{"second generation objects have no names", false, 2, 1030, "", 1},
		{"second generation hotspots do", false, 2, 2048 + 1, "Wand", 1},
	};
	for (const Case &c : cases) {
		ScriptWorld w(c.version);
		TovanEngine &e = w.engine();
		ADGameDescription demo = *tovanGameDescription();
		demo.flags |= ADGF_DEMO;
		if (c.demo)
			e._gameDescription = &demo;
		ASSERT_TRUE(w.host()->writeGameFile(kNameTableFile, table.data(), table.size()));
		e.loadNameTables();
		Scenes::instance().currentScene = 2;
		EXPECT_EQ(Common::String(c.display), lookupInteractionDisplayName(c.interaction)) << c.name;
		EXPECT_EQ(c.type, lookupSceneHotspotType(2, 1)) << c.name;
		EXPECT_EQ(1, lookupSceneHotspotType(2, 9)) << c.name << ": no record";
		e._gameDescription = nullptr;
	}

	// Names pass through the translation package; a damaged file leaves every name empty.
	ScriptWorld w(1);
	TovanEngine &e = w.engine();
	ASSERT_TRUE(w.host()->writeGameFile(kNameTableFile, table.data(), table.size()));
	e.loadNameTables();
	e._hotspotLabelTranslations["Schraubenzieher"] = "Screwdriver";
	EXPECT_EQ(Common::String("Screwdriver"), lookupObjectHotspotName(9));
	Common::Array<byte> cut = table;
	cut.resize(40);
	ASSERT_TRUE(w.host()->writeGameFile(kNameTableFile, cut.data(), cut.size()));
	e.loadNameTables();
	EXPECT_EQ(Common::String(), lookupObjectHotspotName(9));
	EXPECT_EQ(Common::String(), lookupSceneHotspotName(2, 1));
}

// A name the file does not hold whole, in a file cut short in its names or through a damaged
// offset, would be shown cut off or not at all with nothing told: such a file is not a table of
// names (every name empty, told naming it), as one cut in its records already is.
TEST(CursorNames, ANameTheFileDoesNotHoldWholeIsRefused) {
	const Common::Array<byte> table =
	    TovanFixtures::NameTableWriter().hotspot(2, 1, 1, "Wand").object(9, "Schraubenzieher").bytes();
	// 8 header bytes, a hotspot record of 12 and an object record of 8, then "Wand\0" and the
	// object's name with its 0.
	const uint32 hotspotNameAt = 8 + 8, objectName = 8 + 12 + 8 + 5;
	const struct Case {
		const char *what;
		uint32 size;         // the file cut to this many bytes; 0: whole
		uint32 nameField;    // a record's name offset set to `offset`; 0: none
		uint32 offset;
		uint32 paddedTo;     // zeros appended up to this size; 0: none
	} cases[] = {
		{"whole", 0, 0, 0, 0},
		{"cut inside the last name", objectName + 6, 0, 0, 0},
		{"cut before the last name's 0", (uint32)table.size() - 1, 0, 0, 0},
		{"a name past the end", 0, hotspotNameAt, 0x10000, 0},
		{"a name at the end", 0, hotspotNameAt, (uint32)table.size(), 0},
		{"padded with zeros past 16 MiB", 0, 0, 0, (16u << 20) + 1},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Common::Array<byte> file = table;
		if (c.size)
			file.resize(c.size);
		if (c.nameField)
			WRITE_LE_UINT32(file.data() + c.nameField, c.offset);
		if (c.paddedTo)
			file.resize(c.paddedTo, 0);
		ScriptWorld w(1);
		TovanEngine &e = w.engine();
		ASSERT_TRUE(w.host()->writeGameFile(kNameTableFile, file.data(), file.size()));
		Testing::WarningLog warnings;
		e.loadNameTables();
		Scenes::instance().currentScene = 2;
		if (!c.size && !c.nameField && !c.paddedTo) {
			EXPECT_TRUE(warnings.messages.empty());
			EXPECT_EQ(Common::String("Wand"), lookupSceneHotspotName(2, 1));
			EXPECT_EQ(Common::String("Schraubenzieher"), lookupObjectHotspotName(9));
			continue;
		}
		EXPECT_EQ(Common::String(), lookupSceneHotspotName(2, 1));
		EXPECT_EQ(Common::String(), lookupObjectHotspotName(9));
		EXPECT_EQ(1u, warnings.messages.size());
		if (!warnings.messages.empty()) {
			EXPECT_TRUE(warnings.messages[0].contains(kNameTableFile)) << warnings.messages[0].c_str();
		}
	}
}

// Records may share a name, but a file whose records all name one long text would hold it once
// for each of them: the names a file gives are held to a small multiple of its bytes, and a file
// that gives more is not one (every name empty, told naming it). Records sharing short names load.
TEST(CursorNames, RecordsNamingOneLongTextDoNotMultiplyTheFile) {
	struct Case {
		const char *what;
		uint32 nameLength;
		bool loads;
	};
	const Case cases[] = {
		{ "all records name one short text", 8, true },
		{ "all records name one text of 20000 bytes", 20000, false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		// 500 hotspot and 227 object records, every one naming the text after them.
		Common::Array<byte> table;
		Testing::appendBytes(table, (const byte *)"TVNT", 4);
		Testing::appendLE16(table, 500);
		Testing::appendLE16(table, 227);
		const uint32 textAt = 8 + 500 * 12 + 227 * 8;
		for (uint i = 0; i < 500; i++) {
			Testing::appendLE16(table, 2);
			Testing::appendLE16(table, i + 1);
			Testing::appendLE32(table, 1);
			Testing::appendLE32(table, textAt);
		}
		for (uint i = 0; i < 227; i++) {
			Testing::appendLE16(table, 1024 + i);
			Testing::appendLE16(table, 0);
			Testing::appendLE32(table, textAt);
		}
		for (uint32 i = 0; i < c.nameLength; i++)
			table.push_back('a' + i % 26);
		table.push_back(0);
		ScriptWorld w(1);
		TovanEngine &e = w.engine();
		ASSERT_TRUE(w.host()->writeGameFile(kNameTableFile, table.data(), table.size()));
		Testing::WarningLog warnings;
		e.loadNameTables();
		uint64 held = 0;
		for (const NameTables::HotspotName &h : e._nameTables.hotspots)
			held += h.name.size();
		for (const NameTables::ObjectName &o : e._nameTables.objects)
			held += o.name.size();
		EXPECT_LE(held, 4 * (uint64)table.size());
		EXPECT_EQ(c.loads, !e._nameTables.hotspots.empty());
		if (c.loads) {
			EXPECT_EQ(Common::String("abcdefgh"), lookupSceneHotspotName(2, 1));
		} else {
			ASSERT_EQ(1u, warnings.messages.size());
			EXPECT_TRUE(warnings.messages[0].contains(kNameTableFile)) << warnings.messages[0].c_str();
		}
	}
}

} // namespace
