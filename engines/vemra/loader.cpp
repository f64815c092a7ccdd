// The module loader: the record streams of the run file, the compact resource tables and the
// handlers that store every resource by its type.
//
// A stream is a sequence of records, one byte each with what follows it: 0x00 ends the common
// section (then the module's own) or the stream; 0x01..0x03 a packed parameter; 0x04 a
// compressed data record of the current resource; 0x05 a skipped block (size byte, length,
// bytes); 0x06 a compact resource table; 0x07..0x7F a resource of that type with a packed id;
// 0x80..0xFE a resource of type b & 0x7F with id 0; 0xFF the reuse of the last item.

#include "vemra/vemra.h"

#include "common/endian.h"
#include "common/textconsole.h"

namespace Vemra {

namespace {

// Fills the game's tables, VM memory and screens from the run file when a module is entered.
// enterModule resets the state of the module before and calls runModuleStream, which reads the
// common section and then the module's own, record by record. A header sets the current type, id
// and parameters, and data records after it mostly go through loadResHandler, which the compact
// tables use as well. dataAddress moves along with the records and script addresses are taken from
// it, so the order and size of the records matter. A record that does not fit its tables fails the
// load.
enum ResourceType {
	kResGameState = 0x0F,
	kResMainData = 0x10,
	kResElements = 0x11,
	kResSystemVariables = 0x12,
	kResMemory = 0x13,
	kResMovie = 0x14,
	kResBackground = 0x18,
	kResScreenPlacement = 0x19,
	kResTypeAttributes = 0x20,
	kResTypeCreateScript = 0x21,
	kResTypeRemoveScript = 0x22,
	kResTypeTableCount = 0x23,
	kResTypeTable = 0x2A,
	kResTableCondition = 0x2B,
	kResTableAction = 0x2C,
	kResGroupBits = 0x38,
	kResGroupList = 0x39,
	kResGroupDirections = 0x3A,
	kResSpriteInfo = 0x40,
	kResSequenceLengths = 0x41,
	kResFrameList = 0x42,
	kResImage = 0x43,
	kResIgnored = 0x50,
	kResSound = 0x51,
	kResMidiTrack = 0x52,
	kResScriptTable = 0x60,
	kResSubtitlePoints = 0x61,
	kResRangeList0 = 0x7C,
	kResRangeList2 = 0x7E
};

enum StreamByte {
	kRecEnd = 0x00,
	kRecParam1 = 0x01,
	kRecParam3 = 0x03,
	kRecData = 0x04,
	kRecSkipped = 0x05,
	kRecCompactTable = 0x06,
	kRecReuse = 0xFF
};

const uint32 kMaxRangeBytes = 1u << 20;
// The largest module number: its directory id, the number plus 2 taken modulo 256, is 0.
const uint32 kLastModule = 254;

// Adds in 64 bits so that the sum cannot wrap before it is masked: 5 gives 8, and 8 stays 8.
uint32 roundUp4(uint32 n) {
	return (uint32)(((uint64)n + 3) & ~(uint64)3);
}

// How far the data address moves after a resource of the type with n bytes of data.
uint32 dataAddressStep(uint32 type, uint32 n, bool imagesOnDisk) {
	// Scripts and memory blocks are placed at the running data address, so a type counted wrongly
	// would shift every later one.
	switch (type) {
	case kResElements:
	case kResBackground:
	case kResScreenPlacement:
	case kResTypeAttributes:
	case kResSpriteInfo:
	case kResIgnored:
		return 0;
	case kResImage:
		return imagesOnDisk ? 16 : roundUp4(n);
	default:
		return roundUp4(n);
	}
}

} // End of anonymous namespace

bool VemraEngine::loadModule(uint32 module) {
	loadFailure.clear();
	// A module's stream is at directory id module + 2, a byte: past the last module the number
	// would name the common stream (255) or, from 256 on, another module's stream, whose records
	// would go into tables no configuration of theirs made. Refused before anything changes.
	if (module > kLastModule)
		return failLoad(Common::kNoGameDataFoundError,
		                Common::String::format("The run file %s holds no module %u", getRunFile().c_str(), module));
	// The memory the state file keeps goes into it before the new module replaces it.
	if (!freshStart && !writeStateFile())
		return false;
	return enterModule(module);
}

// The order matters: the records come first, then the state file, which depends on the ranges and
// memory they set up, then the start screen. While a save is being loaded, the method stops after
// the records and leaves cursor, state file and screen alone.
bool VemraEngine::enterModule(uint32 module) {
	stepLoadedModule = true;
	// The creation scripts of the module's placements get a budget of their own.
	vm.refillBudget();
	keyHistory.clear();
	if (!gameFile.seekDir(1))
		return failLoad(Common::kNoGameDataFoundError, "The run file " + getRunFile() + " has no common resource stream");
	currentModule = module;
	currentScreen = -1;
	startScreen = -1;
	backgroundCount = 0;
	// A list the new stream does not carry would otherwise keep the ranges of the module before.
	for (Common::Array<XorArg> &list : vmRanges)
		list.clear();
	stopMedia();
	if (!runModuleStream(module))
		return false;
	if (loadingSave)
		return true;
	setCursor(0, false);
	if (!loadStateFile())
		return false;
	// Still -1 when nothing in the stream named a start screen; screen 0 is shown then.
	const int32 start = startScreen == -1 ? 0 : startScreen;
	if (!switchToGameScreen(start, false))
		return failLoad(Common::kReadingFailed, Common::String::format("Module %u of the run file %s cannot show its start screen %d", module, getRunFile().c_str(), (int)start));
	return true;
}

bool VemraEngine::runModuleStream(uint32 module) {
	// These outlive a single record: data and reuse records apply to the last header, and a
	// parameter record changes only its own entry.
	uint32 type = 0, id = 0, p[3] = { 0, 0, 0 };
	bool firstSectionEnded = false, configured = false;
	Common::Array<byte> data;
	// What failed, with the resource the stream was at.
	auto damaged = [&](const char *what) {
		return failLoad(Common::kReadingFailed, Common::String::format("Module %u of the run file %s: %s (resource %u of type 0x%X)",
		                                                               module, getRunFile().c_str(), what, id, type));
	};
	for (;;) {
		const byte b = gameFile.readByte();
		if (gameFile.eos() || gameFile.err())
			return damaged("the resource stream ends without its end record");
		// The first end record leads from the common section to the module's own stream, the
		// second ends the load.
		if (b == kRecEnd) {
			if (firstSectionEnded) {
				// Without a configuration of its own the module's records would go into the tables
				// of the module played before, sized by its counts, among its screens and objects.
				if (!configured)
					return failLoad(Common::kReadingFailed,
					                Common::String::format("Module %u of the run file %s holds no elements configuration of its own",
					                                       module, getRunFile().c_str()));
				return true;
			}
			firstSectionEnded = true;
			if (!gameFile.seekDir((module + 2) & 0xFF))
				return failLoad(Common::kNoGameDataFoundError,
				                Common::String::format("The run file %s holds no module %u", getRunFile().c_str(), module));
		} else if (b >= kRecParam1 && b <= kRecParam3) {
			p[b - kRecParam1] = (uint32)gameFile.readPackedInt();
		} else if (b == kRecData) {
			resourceDataPos = (uint32)gameFile.pos();
			uint32 length = 0;
			// initMainDatas takes this record over from the file position, so it is not unpacked
			// here like the others.
			if (type == kResMainData) {
				if (!initMainDatas())
					return damaged("the main data cannot be read");
			} else {
				if (type == kResBackground) {
					backgroundDataPos = (uint32)gameFile.pos();
					backgroundCount++;
				}
				data.clear();
				if (!gameFile.readCompressedData(&data))
					return damaged("a record cannot be read");
				if (type == kResGameState) {
					if (freshStart && !loadingSave && !readData2(data))
						return damaged("the initial game state names the state file with an extension that is not "
						               "a file name of its own");
					if (!loadingSave) {
						scrollX = scrollY = 0;
						scrollTrackObject = -1;
						scrollSpeed = 16;
						scrollSlowDistance = 80;
						scrollSpeedStep = -1;
						scrollMarginLeft = scrollMarginRight = scrollMarginTop = scrollMarginBottom = 0;
					}
				} else if (type == kResElements) {
					// Configurations with another module's id are passed over, and only a matching
					// one lets the load succeed at the end.
					if (id == module) {
						readElementsConfig(data);
						configured = true;
					}
				} else {
					// Set only on this path, so main data, game state and elements move the data
					// address by 0.
					length = data.size();
					if (!loadResHandler(type, id, p[0], p[1], p[2], data))
						return damaged("a record does not fit its tables");
				}
			}
			dataAddress += dataAddressStep(type, length, spriteImagesOnDisk);
		} else if (b == kRecSkipped) {
			const byte s = gameFile.readByte();
			// The low two bits hold the number of length bytes less one, and the length is
			// little-endian. 0xFD announces two bytes, and 0x34 0x12 then makes 0x1234.
			if (s == 0 || (s & 0xEC) != 0xEC)
				return damaged("a skipped block has a wrong size byte");
			uint32 length = 0;
			for (uint32 k = 0; k < (uint32)(s & 3) + 1; k++)
				length |= (uint32)gameFile.readByte() << (8 * k);
			if (type == kResMovie) {
				if (id >= movieOffsets.size())
					return damaged("a movie beyond the movie count");
				// The movie itself stays in the file; only the offset of its first byte is kept.
				movieOffsets[id] = (uint32)gameFile.pos();
			}
			// The length can be any 32-bit value, so it is compared with the bytes left in the
			// file before the skip.
			if ((int64)length > gameFile.size() - gameFile.pos() || !gameFile.skip(length))
				return damaged("a skipped block runs past the end of the file");
		} else if (b == kRecCompactTable) {
			if (!loader2())
				return damaged("a compact resource table cannot be read");
		} else if (b == kRecReuse) {
			if (!reuseLastResource(type, id, p[0], p[1], 0))
				return damaged("a record reuses what is not there");
		} else {
			// A new header drops the parameters of the one before, so a resource without parameter
			// records gets zeros.
			p[0] = p[1] = p[2] = 0;
			id = 0;
			if (b < 0x80) {
				type = b;
				id = (uint32)gameFile.readPackedInt();
			} else {
				type = b & 0x7F;
			}
		}
	}
}

bool VemraEngine::loadResHandler(uint32 type, uint32 id, uint32 p1, uint32 p2, uint32 p3,
                                 const Common::Array<byte> &data) {
	return loadResHandler(type, id, p1, p2, p3, data.data(), data.size());
}

// Stores one resource in the table for its type; false means it does not fit and makes the caller
// fail the load. It does not move dataAddress. The callers do that afterwards, so the writes here
// start at the block's own address.
bool VemraEngine::loadResHandler(uint32 type, uint32 id, uint32 p1, uint32 p2, uint32 p3, const byte *data,
                                 uint32 length) {
	// The object type, group or table a resource names must be one the configuration made.
	auto typeAt = [&](const char *what) -> ObjectAction * {
		if (id < objectTypes.size())
			return &objectTypes[id];
		warning("%s of object type %u of %u", what, id, objectTypes.size());
		return nullptr;
	};
	auto tableAt = [&](const char *what) -> Actions * {
		ObjectAction *t = typeAt(what);
		if (!t)
			return nullptr;
		if (p1 < t->actions.size())
			return &t->actions[p1];
		warning("%s of action table %u of object type %u with %u tables", what, p1, id, t->actions.size());
		return nullptr;
	};
	auto groupAt = [&]() -> Unknown1 * {
		if (id < objectGroups.size())
			return &objectGroups[id];
		warning("Object group %u of %u", id, objectGroups.size());
		return nullptr;
	};

	switch (type) {
	case kResSystemVariables:
		loadSystemVariables(Common::Array<byte>(data, length));
		return true;
	case kResMemory:
		vm.writeMemory(dataAddress, data, length);
		return true;
	case kResBackground:
		return loadBackground(id, data, length);
	case kResScreenPlacement:
		// Placement would run creation scripts, so it is skipped while a save is loaded, and the
		// record still counts as handled.
		if (loadingSave)
			return true;
		return placeScreenObjects(id, data, length);
	case kResTypeAttributes: {
		ObjectAction *t = typeAt("Attributes");
		if (!t || length != 4)
			return false;
		t->actType = data[0];
		t->mask = data[1];
		t->priority = data[2];
		t->storageSize = (uint8)(data[3] + 1);
		return true;
	}
	case kResTypeCreateScript:
	case kResTypeRemoveScript: {
		ObjectAction *t = typeAt("Script");
		if (!t)
			return false;
		// The whole block goes to VM memory, and p3 is the offset of the script's entry in it: a
		// block at 0x4000 with p3 8 starts at 0x4008.
		vm.writeMemory(dataAddress, data, length);
		(type == kResTypeCreateScript ? t->script1 : t->script2) = (int32)(dataAddress + p3);
		return true;
	}
	case kResTypeTableCount: {
		ObjectAction *t = typeAt("Table count");
		if (!t || length == 0 || length % 4) {
			warning("Action-table count of %u bytes", length);
			return false;
		}
		// Makes one empty table per four bytes, so 12 bytes give 3. The count has to come before
		// the tables and their scripts, which tableAt refuses for an index beyond it.
		t->actions.clear();
		t->actions.resize(length / 4);
		return true;
	}
	case kResTypeTable: {
		Actions *a = tableAt("Table");
		if (!a)
			return false;
		a->parse(data, length);
		return true;
	}
	case kResTableCondition:
	case kResTableAction: {
		Actions *a = tableAt("Script");
		if (!a)
			return false;
		vm.writeMemory(dataAddress, data, length);
		(type == kResTableCondition ? a->conditionScript : a->actionScript) = (int32)(dataAddress + p3);
		return true;
	}
	case kResGroupBits:
	case kResGroupDirections: {
		Unknown1 *g = groupAt();
		if (!g)
			return false;
		(type == kResGroupBits ? g->memberBits : g->memberDirections) = Common::Array<byte>(data, length);
		return true;
	}
	case kResGroupList: {
		Unknown1 *g = groupAt();
		if (!g)
			return false;
		// The first byte counts the types that follow. Extra bytes are ignored, and an empty
		// resource gives an empty list, from which createActiveObject makes nothing.
		const uint32 n = length ? data[0] : 0;
		if (n + 1 > length && n != 0) {
			warning("Member list of %u types in %u bytes", n, length);
			return false;
		}
		g->memberList = Common::Array<byte>(data + (length ? 1 : 0), n);
		return true;
	}
	case kResSpriteInfo:
		return loadSpriteInfo(id, data, length);
	case kResSequenceLengths:
		return loadSpriteSeqLength(id, data, length);
	case kResFrameList:
		return loadSpriteSeqImageInfo(id, p1, data, length);
	case kResImage:
		return loadSpriteSeqImageData(id, p1, p2, data, length);
	case kResIgnored:
		return true;
	case kResSound: {
		if (id >= sounds.size() || length < 4) {
			warning("Sound %u of %u in %u bytes", id, sounds.size(), length);
			return false;
		}
		// The size is cut to a multiple of 4, so 10 becomes 8, and the result must fit in the
		// bytes after the header.
		const uint32 n = READ_LE_UINT32(data) & ~3u;
		if (n > length - 4) {
			warning("Sound %u of %u samples in %u bytes", id, n, length);
			return false;
		}
		sounds[id] = Common::Array<byte>(data + 4, n);
		return true;
	}
	case kResMidiTrack:
		return loadMidiTrack(id, data, length);
	case kResScriptTable:
		if (id >= scriptActions.size()) {
			warning("Script action table %u of %u", id, scriptActions.size());
			return false;
		}
		scriptActions[id].parse(data, length);
		return true;
	case kResSubtitlePoints: {
		if (id >= subtitlePoints.size()) {
			warning("Subtitle points %u of %u", id, subtitlePoints.size());
			return false;
		}
		Common::Array<SubtitlePoint> &points = subtitlePoints[id];
		points.clear();
		// Each point takes eight bytes, the last two of which are not read. An incomplete point at
		// the end is dropped, so 20 bytes give 2 points.
		points.resize(length / 8);
		for (uint32 i = 0; i < points.size(); i++) {
			points[i].pos = Common::Point((int16)READ_LE_UINT16(data + i * 8), (int16)READ_LE_UINT16(data + i * 8 + 2));
			points[i].sprite = READ_LE_UINT16(data + i * 8 + 4);
		}
		return true;
	}
	default:
		if (type >= kResRangeList0 && type <= kResRangeList2)
			return loadXorSeq(data, length, type - kResRangeList0);
		// An unknown type is not a failure: the load goes on, and runModuleStream still adds its
		// size to the data address.
		warning("Unk Res %x at %x sz %x", type, dataAddress, length);
		return true;
	}
}

bool VemraEngine::loadXorSeq(const byte *data, uint32 length, uint32 list) {
	// A record too short for its count reads as 0 ranges and then fails the size check. That check
	// works in 64 bits because count * 8 can wrap in 32: 0x20000000 * 8 would give 0.
	const uint32 count = length >= 4 ? READ_LE_UINT32(data) : 0;
	if ((uint64)count * 8 + 4 > length) {
		warning("VM range list %u of %u ranges in %u bytes", list, count, length);
		return false;
	}
	// The state and save files hold every byte the ranges name: a list may name at most
	// kMaxRangeBytes, each range inside the 32-bit address space.
	uint64 total = 0;
	for (uint32 i = 0; i < count; i++) {
		const uint32 address = READ_LE_UINT32(data + 4 + i * 8), length = READ_LE_UINT32(data + 8 + i * 8);
		total += length;
		if ((uint64)address + length > 0x100000000ull || total > kMaxRangeBytes) {
			warning("VM range list %u names %u bytes at %x, more than its files can keep", list, length, address);
			return false;
		}
	}
	// Reached only when every range has passed, so a refused record leaves the list as it was.
	Common::Array<XorArg> &ranges = vmRanges[list];
	ranges.resize(count);
	for (uint32 i = 0; i < count; i++) {
		ranges[i].address = READ_LE_UINT32(data + 4 + i * 8);
		ranges[i].length = READ_LE_UINT32(data + 8 + i * 8);
	}
	return true;
}

bool VemraEngine::loadMidiTrack(uint32 id, const byte *data, uint32 length) {
	if (id >= midiTracks.size()) {
		warning("MIDI track %u of %u", id, midiTracks.size());
		return false;
	}
	midiTracks[id] = Common::Array<byte>(data, length);
	return true;
}

// Lets another frame share the image loaded last, or another sprite the last frame list. images
// and sequences keep the ownership and only a plain pointer is copied, so a change to a shared
// frame list shows in every sprite that uses it.
bool VemraEngine::reuseLastResource(uint32 type, uint32 id, uint32 p1, uint32 p2, uint32 p3) {
	if (type == kResImage) {
		FrameList *frames = frameList(id, p1);
		if (images.empty() || !frames || p2 >= frames->size()) {
			warning("Reuse of the last image for frame %u of frame list %u of sprite %u", p2, p1, id);
			return false;
		}
		(*frames)[p2].image = images.back().get();
		return true;
	}
	if (type == kResFrameList) {
		if (id >= sprites.size() || sequences.empty()) {
			warning("Reuse of the last frame list for sprite %u", id);
			return false;
		}
		Sprite &sprite = sprites[id];
		// A sprite without frame lists gets room for one, so that list 0 can be filled.
		if (sprite.sequences.empty())
			sprite.sequences.resize(1, nullptr);
		if (p1 >= sprite.sequences.size()) {
			warning("Reuse of the last frame list as list %u of sprite %u with %u", p1, id, sprite.sequences.size());
			return false;
		}
		sprite.sequences[p1] = sequences.back().get();
		return true;
	}
	// error() does not return, so reuse of any other type stops the program instead of failing the
	// load.
	error("The run file %s: Reuse of resource not implemented: resource type %x, id %d %d %d %d",
	      getRunFile().c_str(), type, (int)id, (int)p1, (int)p2, (int)p3);
	return false;
}

// Passes over a block of stated length, expects the byte 7 and unpacks one table of entries for
// the sprite resources. The id and parameters here are separate from those of runModuleStream,
// while dataAddress is shared and moves along.
bool VemraEngine::loader2() {
	const uint32 skipped = gameFile.readUint32LE();
	if (gameFile.eos() || (int64)skipped > gameFile.size() - gameFile.pos() || !gameFile.skip(skipped))
		return false;
	if (gameFile.readByte() != 7 || gameFile.eos())
		return false;
	Common::Array<byte> table;
	if (!gameFile.readCompressedData(&table))
		return false;
	const uint32 size = table.size();
	uint32 i = 0, id = 0, p1 = 0, p2 = 0, lastType = 0;
	// Whether n bytes are left after position i.
	auto has = [&](uint32 n) { return (uint64)i + n <= size; };
	while (i < size) {
		const byte b = table[i++];
		switch (b) {
		case 0x00:
			return true;
		case 0x80:
		case 0x01:
		case 0x02: {
			if (!has(4))
				return false;
			const uint32 v = READ_LE_UINT32(table.data() + i);
			i += 4;
			// A new id clears both parameters, so an entry that needs them must set them after it.
			if (b == 0x80) {
				id = v;
				p1 = p2 = 0;
			} else {
				(b == 0x01 ? p1 : p2) = v;
			}
			break;
		}
		case 0x07:
			if (!has(4))
				return false;
			i += 4;
			break;
		case 0x40:
		case 0x43: {
			// These two carry no length of their own, and only 0x43 moves the data address, by its
			// 16 bytes.
			const uint32 n = b == 0x40 ? 4 : 16;
			if (!has(n) || !loadResHandler(b, id, p1, p2, 0, table.data() + i, n))
				return false;
			i += n;
			lastType = b;
			if (b == 0x43)
				dataAddress += 16;
			break;
		}
		case 0x41:
		case 0x42: {
			if (!has(4))
				return false;
			// These carry their length in front, and the data address moves by that length rounded
			// up: 10 bytes count as 12.
			const uint32 n = READ_LE_UINT32(table.data() + i);
			i += 4;
			if (!has(n) || !loadResHandler(b, id, p1, p2, 0, table.data() + i, n))
				return false;
			i += n;
			lastType = b;
			dataAddress += roundUp4(n);
			break;
		}
		case 0xFF:
			// Works only after a 0x42 or 0x43 entry; with any other last type, or none yet, it
			// ends in error().
			if (!reuseLastResource(lastType, id, p1, p2, 0))
				return false;
			break;
		default:
			warning("loader2 want %x", b);
			return false;
		}
	}
	// A table may also simply run out, without a 0x00 entry.
	return true;
}

// Builds the first state of a screen in the shared grid: every cell is emptied, the placement
// table is run on it, and the result is stored under the screen's number. Whatever the grid held
// before is lost.
bool VemraEngine::placeScreenObjects(uint32 screenId, const byte *data, uint32 length) {
	if (screenId >= gameScreens.size()) {
		warning("Placement table of game screen %u of %u", screenId, gameScreens.size());
		return false;
	}
	for (ObjState &c : grid.data)
		c = ObjState(kEmptyType, 0, 15);
	runningScreenInit = true;
	Actions table;
	table.parse(data, length);
	// As in executeScript, -1 stands for no script. It is set after parse, so that the table keeps
	// no script address from there.
	table.conditionScript = -1;
	table.actionScript = -1;
	doActions(table, true);
	if (needReload)
		warning("needs reload from loadResHandler, CANT HAPPEN!");
	runningScreenInit = false;
	storeToGameScreen(screenId);
	return true;
}

} // End of namespace Vemra
