// The records the module loader hands over whole: the main data, the elements configuration,
// the initial game state, the system-variable block, backgrounds and the sprite records with
// their images.

#include "vemra/vemra.h"

#include "common/endian.h"
#include "common/textconsole.h"
#include "engines/util.h"
#include "graphics/screen.h"

namespace Vemra {

namespace {

// Largest screen, grid and tables a module may ask for.
const uint32 kMaxScreenSide = 4096;
const uint32 kMaxGridSide = 4096;
const uint32 kMaxGridCells = 1u << 22;
const uint32 kMaxTableSize = 65536;
const uint32 kMaxObjectTypes = 256;
// The most cells of all the screens' grids together: each screen the game leaves keeps its grid,
// and a save holds every loaded screen's, 3 bytes a cell, within half of what a save file holds.
const uint64 kMaxScreenCells = VemraEngine::kMaxFileSize / 2 / 3;
// The widest and tallest picture a surface holds: its sides are signed 16-bit.
const uint32 kMaxPictureSide = 0x7FFF;

// Little-endian fields of a record; reads past its end give 0.
class RecordReader {
public:
	// Keeps a pointer to the caller's bytes, so it must not outlive them.
	RecordReader(const byte *data, uint32 length) : _data(data), _length(length) {}
	uint8 u8(uint32 at) const { return at < _length ? _data[at] : 0; }
	uint16 u16(uint32 at) const { return (uint16)(u8(at) | (u8(at + 1) << 8)); }
	uint32 u32(uint32 at) const { return (uint32)u16(at) | ((uint32)u16(at + 2) << 16); }
	// Text up to the first zero byte, at most max characters.
	Common::String text(uint32 at, uint32 max) const {
		// Needs no terminator: a field filled to max ends there, and one cut off by the record's
		// end meets the 0 that u8 gives.
		Common::String s;
		for (uint32 i = 0; i < max && u8(at + i); i++)
			s += (char)u8(at + i);
		return s;
	}

private:
	const byte *_data;
	uint32 _length;
};

} // End of anonymous namespace

// Points the surface at the pixel array without copying, one byte a pixel. Any change that moves
// the array's storage needs another call.
void Image::attachPixels() {
	surface.init(surface.w, surface.h, surface.w, pixels.empty() ? nullptr : pixels.data(),
	             Graphics::PixelFormat::createFormatCLUT8());
}

// A view into backgroundData, not a copy: it ends with the screen's next background. A screen not
// loaded gives a surface without pixels.
Graphics::Surface GameScreen::background() {
	Graphics::Surface s;
	if (loaded && !backgroundData.empty())
		s.init(width, height, width, backgroundData.data() + kHeaderSize, Graphics::PixelFormat::createFormatCLUT8());
	return s;
}

// paletteOffset already counts the header, unlike the pixels' position above, since loadBackground
// adds it.
const byte *GameScreen::palette() const {
	return loaded && !backgroundData.empty() ? backgroundData.data() + paletteOffset : nullptr;
}

// Reads the sizes and settings that later records lean on, so it comes before readElementsConfig
// and loadSystemVariables, which use the screen size and fps. A record that is too short gives
// false; a wrong version or an impossible size ends the program through error.
bool VemraEngine::initMainDatas() {
	Common::Array<byte> data;
	if (!gameFile.readCompressedData(&data))
		return false;
	const RecordReader r(data.data(), data.size());
	mainDataVersion = r.u32(0);
	if (mainDataVersion != engineVersion)
		error("The run file %s: InitMainData: Invalid engine version! get %x expecting %x", getRunFile().c_str(),
		      mainDataVersion, engineVersion);
	const bool late = engineVersion >= 18;
	// The record ends with a 32-byte text field.
	const uint32 needed = late ? 152 : 68;
	// The late layout's directory ends at 56 + 64 = 120 and the early fields at 8 + 28 = 36; 32
	// bytes of text make 152 and 68.
	if (data.size() < needed) {
		warning("InitMainData: the record holds %u bytes of %u", data.size(), needed);
		return false;
	}
	const uint32 base = late ? 12 : 8;
	screenWidth = r.u32(base);
	screenHeight = r.u32(base + 4);
	cellWidth = r.u32(base + 8);
	cellHeight = r.u32(base + 12);
	movieCount = r.u32(base + 16);
	if (cellWidth > kMaxScreenSide || cellHeight > kMaxScreenSide)
		error("The run file %s: InitMainData: cells of %u x %u pixels", getRunFile().c_str(), cellWidth, cellHeight);
	fps = r.u8(base + 23);
	if (fps == 0) {
		// The volume fades and the step timing divide by the rate.
		warning("InitMainData: a rate of 0 steps per second, using 1");
		fps = 1;
	}
	systemCursor = r.u8(base + 25);
	if (late) {
		transitionMode = r.u8(base + 26);
		playIntroMovie = r.u8(base + 27);
		introVideoPos = Common::Point((int16)r.u32(40), (int16)r.u32(44));
		introVideoSize = Common::Point((int16)r.u32(48), (int16)r.u32(52));
		videoDir = r.text(56, 64);
	} else {
		// The early layout holds these two bytes in the opposite order.
		playIntroMovie = r.u8(base + 26);
		transitionMode = r.u8(base + 27);
		videoDir.clear();
	}
	if (!screen) {
		if (screenWidth == 0 || screenHeight == 0 || screenWidth > kMaxScreenSide || screenHeight > kMaxScreenSide)
			error("The run file %s: InitMainData: a screen of %u x %u pixels", getRunFile().c_str(), screenWidth,
			      screenHeight);
		initGraphics((int)screenWidth, (int)screenHeight);
		screen.reset(new Graphics::Screen((int16)screenWidth, (int16)screenHeight));
	}
	if (movieCount > kMaxTableSize)
		error("The run file %s: InitMainData: %u movies", getRunFile().c_str(), movieCount);
	movieOffsets.clear();
	movieOffsets.resize(movieCount, 0);
	freeObjects();
	return true;
}

// Drops what was loaded before and sizes the tables anew. The limits are checked before the first
// table is resized, since error does not return. Records for sprites and screens find their slots
// by number, so they have to come after this one.
void VemraEngine::readElementsConfig(const Common::Array<byte> &data) {
	// The types and tables are replaced: nothing may point into them.
	curObjType = txtSavedType = nullptr;
	freeImages();
	freeSequences();
	// Six counts of 4 bytes from byte 28 on end at byte 52.
	if (data.size() < 52)
		error("The run file %s: Elements configuration of %u bytes", getRunFile().c_str(), data.size());
	const RecordReader r(data.data(), data.size());
	const uint32 screensA = r.u32(0), screensB = r.u32(4);
	gridWidth = r.u32(8);
	gridHeight = r.u32(12);
	fieldSize = Common::Point((int16)r.u32(16), (int16)r.u32(20));
	uint32 counts[6];
	for (uint i = 0; i < 6; i++)
		counts[i] = r.u32(28 + 4 * i);
	// Multiplied in 64 bits: 65536 x 65536 would be 0 in 32 and pass the test below.
	const uint64 screenCount = (uint64)screensA * screensB;
	if (gridWidth > kMaxGridSide || gridHeight > kMaxGridSide || (uint64)gridWidth * gridHeight > kMaxGridCells ||
	    screenCount > kMaxTableSize)
		error("The run file %s: Elements configuration: a grid of %u x %u cells and %u x %u screens",
		      getRunFile().c_str(), gridWidth, gridHeight, screensA, screensB);
	for (uint32 c : counts)
		if (c > kMaxTableSize)
			error("The run file %s: Elements configuration: a table of %u entries", getRunFile().c_str(), c);
	// No more than the game can show: a cell is at least a pixel of the screen, and a cell
	// names its object type by a byte.
	const uint64 screenPixels = screenWidth && screenHeight ? (uint64)screenWidth * screenHeight
	                                                        : (uint64)kMaxScreenSide * kMaxScreenSide;
	if ((uint64)gridWidth * gridHeight > screenPixels)
		error("The run file %s: Elements configuration: a grid of %u x %u cells on a screen of %u x %u pixels",
		      getRunFile().c_str(), gridWidth, gridHeight, screenWidth, screenHeight);
	if (screenCount * gridWidth * gridHeight > kMaxScreenCells)
		error("The run file %s: Elements configuration: %u x %u screens of a grid of %u x %u cells, more than a save holds",
		      getRunFile().c_str(), screensA, screensB, gridWidth, gridHeight);
	if (counts[0] > kMaxObjectTypes)
		error("The run file %s: Elements configuration: %u object types, more than a cell can name (%u)",
		      getRunFile().c_str(), counts[0], kMaxObjectTypes);

	// The smallest shift from 2 to 8 whose power of two covers the grid's width: 20 cells give 5,
	// since 16 is too small and 32 enough.
	gridShift = 2;
	for (uint32 n = 2; n <= 8; n++) {
		if ((1u << n) >= gridWidth) {
			gridShift = n;
			break;
		}
	}
	// Cleared first, as resizing alone would keep the cells of the last grid.
	grid.clear();
	grid.resize((uint16)gridWidth, (uint16)gridHeight);
	gridCellCount = gridWidth * gridHeight;
	pathMaxX = gridWidth - 1;
	pathMaxY = gridHeight - 1;
	// Has to match the grid's size, or pathFindSetup refuses to search.
	pathGrid.clear();
	pathGrid.resize((uint16)gridWidth, (uint16)gridHeight);

	gameScreens.clear();
	gameScreens.resize((uint32)screenCount);
	sprites.clear();
	sprites.resize(counts[2]);
	for (uint i = 0; i < sprites.size(); i++)
		sprites[i].index = i;
	sounds.clear();
	sounds.resize(counts[3]);
	midiTracks.clear();
	midiTracks.resize(counts[4]);
	objectTypes.clear();
	objectTypes.resize(counts[0]);
	objectGroups.clear();
	objectGroups.resize(counts[1]);
	scriptActions.clear();
	scriptActions.resize(counts[5]);
	subtitlePoints.clear();
	subtitlePoints.resize(counts[5]);

	dataAddress = 0;
	vm.clearMemory();
}

// True also for versions without this layout, whose record is left unread. The extension is tested
// before readSettings, so a refused record changes no setting.
bool VemraEngine::readData2(const Common::Array<byte> &data) {
	if (!hasSettingsLayout(engineVersion))
		return true;
	// Only the run file names the state file; its extension stays a name of the game's own,
	// inside the save folder. It may be the save slots' "sav": slot 0's file is then the state
	// file, which the save slots leave alone (isStateFile).
	const Common::String ext = RecordReader(data.data(), data.size()).text(0, 4);
	for (uint32 i = 0; i < ext.size(); i++)
		if (!Common::isAlnum((byte)ext[i]))
			return false;
	readSettings(data.data(), data.size(), engineVersion);
	saveExt = ext;
	return true;
}

bool VemraEngine::hasSettingsLayout(uint32 layoutVersion) {
	return layoutVersion == 24 || layoutVersion == 11 || (layoutVersion >= 18 && layoutVersion <= 22);
}

// Reads by the version of the data, which can differ from the engine's. Version 24 holds 24 bytes
// of option and scroll fields more, so the common tail starts at 48 instead of 24. Data that ends
// early gives zeros for the rest.
void VemraEngine::readSettings(const byte *data, uint32 length, uint32 layoutVersion) {
	const RecordReader r(data, length);
	const bool full = layoutVersion == 24;
	if (!hasSettingsLayout(layoutVersion))
		return;
	// The extension at 0 is the run file's alone (readData2): a state or save file never
	// renames the state file.
	systemProc.inputFlags = r.u8(4);
	moduleToLoad = r.u32(8);
	screenToShow = r.u32(12);
	bgCount = r.u32(16);
	soundEnabled = r.u8(20) != 0;
	musicEnabled = r.u8(21) != 0;
	inputEnabled = r.u8(22) != 0;
	moviesEnabled = r.u8(23) != 0;
	uint32 tail;
	if (full) {
		optionFlag = r.u8(24) != 0;
		cdTrack = r.u8(25);
		scrollX = (int32)r.u32(28);
		scrollY = (int32)r.u32(32);
		scrollTrackObject = (int16)r.u16(36);
		scrollSpeed = (int16)r.u16(38);
		scrollSlowDistance = (int16)r.u16(40);
		scrollSpeedStep = (int16)r.u16(42);
		scrollMarginLeft = r.u8(44);
		scrollMarginRight = r.u8(45);
		scrollMarginTop = r.u8(46);
		scrollMarginBottom = r.u8(47);
		tail = 48;
	} else {
		// The short layout has no such fields; setting them here keeps values from an earlier read
		// from staying.
		optionFlag = false;
		cdTrack = 255;
		scrollX = scrollY = 0;
		scrollTrackObject = -1;
		scrollSpeed = 16;
		scrollSlowDistance = 80;
		scrollSpeedStep = -1;
		scrollMarginLeft = scrollMarginRight = scrollMarginTop = scrollMarginBottom = 0;
		tail = 24;
	}
	keptByte = r.u8(tail);
	sfxLevel = r.u8(tail + 1);
	musicLevel = r.u8(tail + 2);
	savedFps = r.u8(tail + 3);
	savedFrameCounter = r.u32(tail + 4);
	currentMidiTrack = r.u32(tail + 8);
	cursorSprite = (int32)r.u32(tail + 12);
	// Version 11 takes its keys from this table, whatever the record holds behind the tail's
	// fields.
	if (layoutVersion == 11) {
		static const uint8 kFixedKeys[12] = { 0x26, 0x21, 0x27, 0x22, 0x28, 0x23, 0x25, 0x24, 0x20, 0x0D, 0x09, 0x00 };
		memcpy(systemProc.keySlots, kFixedKeys, sizeof(kFixedKeys));
	} else {
		for (uint i = 0; i < 12; i++)
			systemProc.keySlots[i] = r.u8(tail + 16 + i);
	}
}

// Writes the full layout whatever the engine's version, so it has to be read back as version 24.
// The key slots start at 48 + 16 = 64 and end at 76, as in readSettings.
void VemraEngine::writeSettings(byte out[kSettingsSize]) const {
	// Bytes that get no field, such as 5 to 7, 26 and 27, and the end of a short extension come
	// out as 0.
	memset(out, 0, kSettingsSize);
	for (uint i = 0; i < 4 && i < saveExt.size(); i++)
		out[i] = (byte)saveExt[i];
	out[4] = systemProc.inputFlags;
	WRITE_LE_UINT32(out + 8, moduleToLoad);
	WRITE_LE_UINT32(out + 12, screenToShow);
	WRITE_LE_UINT32(out + 16, bgCount);
	out[20] = soundEnabled ? 1 : 0;
	out[21] = musicEnabled ? 1 : 0;
	out[22] = inputEnabled ? 1 : 0;
	out[23] = moviesEnabled ? 1 : 0;
	out[24] = optionFlag ? 1 : 0;
	out[25] = cdTrack;
	WRITE_LE_UINT32(out + 28, (uint32)scrollX);
	WRITE_LE_UINT32(out + 32, (uint32)scrollY);
	WRITE_LE_UINT16(out + 36, (uint16)scrollTrackObject);
	WRITE_LE_UINT16(out + 38, (uint16)scrollSpeed);
	WRITE_LE_UINT16(out + 40, (uint16)scrollSlowDistance);
	WRITE_LE_UINT16(out + 42, (uint16)scrollSpeedStep);
	out[44] = scrollMarginLeft;
	out[45] = scrollMarginRight;
	out[46] = scrollMarginTop;
	out[47] = scrollMarginBottom;
	out[48] = keptByte;
	out[49] = sfxLevel;
	out[50] = musicLevel;
	out[51] = savedFps;
	WRITE_LE_UINT32(out + 52, savedFrameCounter);
	WRITE_LE_UINT32(out + 56, currentMidiTrack);
	WRITE_LE_UINT32(out + 60, (uint32)cursorSprite);
	memcpy(out + 64, systemProc.keySlots, 12);
}

// Places the eight bytes of system variables at dataAddress: four single bytes, then the 32-bit
// frame counter. dataAddress itself is not moved on here.
void VemraEngine::loadSystemVariables(const Common::Array<byte> &data) {
	const RecordReader r(data.data(), data.size());
	vmQuitAddr = dataAddress;
	vmFpsAddr = dataAddress + 1;
	vmKeyDownAddr = dataAddress + 2;
	vmKeyAddr = dataAddress + 3;
	vmFrameCounterAddr = dataAddress + 4;
	VM::MemAccess &m = vm.memory();
	m.setU8(vmQuitAddr, r.u8(0));
	// The rate from initMainDatas, not byte 1 of the record.
	m.setU8(vmFpsAddr, fps);
	m.setU8(vmKeyDownAddr, r.u8(2));
	m.setU8(vmKeyAddr, r.u8(3));
	m.setU32(vmFrameCounterAddr, r.u32(4));
	setFPS(fps);
}

// Takes a header, width x height pixels and a palette in one record and keeps it whole, so offsets
// count from its start. A refused record leaves the screen as it was.
bool VemraEngine::loadBackground(uint32 id, const byte *data, uint32 length) {
	if (id >= gameScreens.size()) {
		warning("Background of game screen %u of %u", id, gameScreens.size());
		return false;
	}
	const RecordReader r(data, length);
	const uint32 width = r.u32(8), height = r.u32(12), paletteOffset = r.u32(16);
	// The 64-bit sums cannot wrap, so sides or an offset near 4294967295 fail the test below
	// instead of passing as small numbers.
	const uint64 pixelEnd = (uint64)GameScreen::kHeaderSize + (uint64)width * height;
	const uint64 paletteEnd = (uint64)GameScreen::kHeaderSize + paletteOffset + GameScreen::kPaletteSize;
	if (length < GameScreen::kHeaderSize || width > kMaxPictureSide || height > kMaxPictureSide || pixelEnd > length ||
	    paletteEnd > length) {
		warning("Background of game screen %u: %u x %u pixels and a palette at %u do not fit its %u bytes", id, width,
		        height, paletteOffset, length);
		return false;
	}
	GameScreen &gs = gameScreens[id];
	gs.loaded = true;
	gs.sectionPos = backgroundDataPos;
	gs.grid.clear();
	gs.objects.clear();
	gs.backgroundData = Common::Array<byte>(data, length);
	gs.width = (uint16)width;
	gs.height = (uint16)height;
	gs.paletteOffset = GameScreen::kHeaderSize + paletteOffset;
	// The first loaded screen whose leading field has its top bit set becomes the start; -1 means
	// none was chosen yet.
	if (startScreen == -1 && (int32)r.u32(0) < 0)
		startScreen = (int32)id;
	return true;
}

bool VemraEngine::loadSpriteInfo(uint32 id, const byte *data, uint32 length) {
	if (length < 4)
		return false;
	if (length % 4)
		warning("dataSize > 4");
	if (id >= sprites.size()) {
		warning("Sprite info of sprite %u of %u", id, sprites.size());
		return false;
	}
	memcpy(sprites[id].attributes, data, 4);
	spriteImagesOnDisk = (data[1] & kSpriteImagesOnDisk) != 0;
	return true;
}

// The record's length sets the count: 12 bytes give 3 sequences, null until loadSpriteSeqImageInfo
// fills them. The first field has to be 0.
bool VemraEngine::loadSpriteSeqLength(uint32 id, const byte *data, uint32 length) {
	const RecordReader r(data, length);
	if (r.u32(0) != 0)
		error("The run file %s: 41 not null!!!", getRunFile().c_str());
	if (length % 4)
		warning("loadRes41 datasize > 4");
	if (id >= sprites.size()) {
		warning("Sequence lengths of sprite %u of %u", id, sprites.size());
		return false;
	}
	sprites[id].sequences.clear();
	sprites[id].sequences.resize(length / 4, nullptr);
	return true;
}

// Builds one frame list from 8 bytes a frame, a zero field and the two hotspot offsets, so 24
// bytes give 3 frames. Their images stay null until loadSpriteSeqImageData.
bool VemraEngine::loadSpriteSeqImageInfo(uint32 id, uint32 list, const byte *data, uint32 length) {
	if (id >= sprites.size()) {
		warning("Frame list of sprite %u of %u", id, sprites.size());
		return false;
	}
	Sprite &sprite = sprites[id];
	// A sprite without a sequence length record gets one sequence, list 0.
	if (sprite.sequences.empty())
		sprite.sequences.resize(1, nullptr);
	if (list >= sprite.sequences.size()) {
		warning("Frame list %u of sprite %u with %u sequences", list, id, sprite.sequences.size());
		return false;
	}
	const RecordReader r(data, length);
	Common::ScopedPtr<FrameList> frames(new FrameList());
	frames->resize(length / 8);
	for (uint32 i = 0; i < frames->size(); i++) {
		if (r.u32(i * 8) != 0)
			error("The run file %s: 42    nut null", getRunFile().c_str());
		(*frames)[i].x = (int16)r.u16(i * 8 + 4);
		(*frames)[i].y = (int16)r.u16(i * 8 + 6);
	}
	// The sprite keeps a bare pointer and sequences owns the list; get comes first because the
	// move empties frames.
	sprite.sequences[list] = frames.get();
	sequences.push_back(std::move(frames));
	return true;
}

// Gives a frame its image in one of three ways: a tagged record names an offset and packed size, a
// sprite flagged for disk images notes where this record lies, and otherwise the pixels are copied
// into memory. For the second, gameFile's last positions must still be this record's, so nothing
// may be read in between.
bool VemraEngine::loadSpriteSeqImageData(uint32 id, uint32 list, uint32 frame, const byte *data, uint32 length) {
	FrameList *frames = frameList(id, list);
	if (!frames || frame >= frames->size()) {
		warning("Image of frame %u of frame list %u of sprite %u, which does not have it", frame, list, id);
		return false;
	}
	const RecordReader r(data, length);
	const uint32 width = r.u16(0), height = r.u16(2);
	Common::ScopedPtr<Image> image(new Image());
	image->surface.w = (int16)width;
	image->surface.h = (int16)height;
	image->surface.pitch = image->surface.w;
	image->surface.format = Graphics::PixelFormat::createFormatCLUT8();
	if (length >= 16 && r.u32(4) == kImageOnDiskTag) {
		image->offset = (int32)r.u32(8);
		image->packedSize = r.u32(12);
	} else if (sprites[id].flags() & kSpriteImagesOnDisk) {
		// The record's own bytes, read when drawn: its width and height, then the pixels (once
		// unpacked). Stored plain, the pixels begin behind the sides, and the record holds them
		// all: none is read from the record after it.
		image->offset = (int32)gameFile.lastDataPos;
		// 0 stands for plain pixels, and decides whether the sides are skipped in offset.
		image->packedSize = gameFile.lastUnpackedSize != 0 ? gameFile.lastRawSize : 0;
		if (image->packedSize == 0) {
			// The short length is ruled out first, as length - 4 would wrap. Two 16-bit sides
			// multiply to at most 4294836225, which 32 bits hold.
			if (length < 4 || length - 4 < width * height) {
				warning("Image of frame %u of frame list %u of sprite %u: %u x %u pixels in %u bytes", frame, list, id,
				        width, height, length);
				return false;
			}
			image->offset += 4;
		}
	} else {
		// An image read from the run file when drawn is refused there (its sides negative).
		if (length < 4 || width > kMaxPictureSide || height > kMaxPictureSide || length - 4 < width * height) {
			warning("Image of frame %u of frame list %u of sprite %u: %u x %u pixels in %u bytes", frame, list, id, width,
			        height, length);
			return false;
		}
		image->pixels = Common::Array<byte>(data + 4, length - 4);
		image->loaded = true;
		// Runs once the pixels are in place, since it takes their address. Moving the pointer into
		// images leaves the Image where it is, so that address still holds.
		image->attachPixels();
	}
	(*frames)[frame].image = image.get();
	images.push_back(std::move(image));
	return true;
}

// Null for numbers out of range and for a sequence whose frame list has not been loaded.
FrameList *VemraEngine::frameList(uint32 sprite, uint32 list) {
	if (sprite >= sprites.size() || list >= sprites[sprite].sequences.size())
		return nullptr;
	return sprites[sprite].sequences[list];
}

// Frames still point at the images freed here, so freeSequences has to follow before any frame is
// used.
void VemraEngine::freeImages() {
	images.clear();
}

// The sprites' bare pointers go before the lists they point at.
void VemraEngine::freeSequences() {
	for (Sprite &s : sprites)
		s.sequences.clear();
	sequences.clear();
}

} // End of namespace Vemra
