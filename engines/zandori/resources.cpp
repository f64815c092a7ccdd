// Resources read at fixed offsets of the numbered data files and of the program file.

#include "zandori/resources.h"

#include "common/debug.h"
#include "common/endian.h"
#include "common/file.h"
#include "common/textconsole.h"

namespace Zandori {

// Reads the pictures, palettes and texts that outlive a room from the numbered ORMUND files and
// from JUEGO.EXE, at offsets held in the tables and constants below. A loader opens its file, gets
// raw bytes through readResource() or a run-length decoder, and cuts them into equal frames or
// text groups that ResourceManager keeps or hands back. Data cut short mostly gives a warning and
// is padded to its full size, while too few inventory or protagonist bytes end in error(). The
// special animation lives in one slot that each successful load replaces.
const SpecialAnimRow kOrmundSpecialAnims[kNumSpecialAnims] = {
	{ 10, 51, 102, true, 7, 559685, 1, 2, 0 },
	{ 10, 51, 102, true, 7, 578943, 1, 2, 0 },
	{ 3, 45, 87, false, 7, 37000, 1, 2, 0 },
	{ 2, 82, 58, false, 7, 53106, 20, 1, 0 },
	{ 3, 71, 110, true, 2, 20724, 1, 1, 62480 },
	{ 14, 171, 107, true, 7, 1556540, 1, 2, 0 },
	{ 12, 113, 103, true, 7, 1583702, 1, 2, 0 },
	{ 11, 33, 72, true, 7, 1761234, 1, 2, 0 },
	{ 9, 33, 72, true, 7, 1766378, 1, 2, 0 },
	{ 16, 158, 115, false, 7, 1770196, 1, 2, 0 },
	{ 7, 208, 102, false, 7, 1600956, 1, 2, 0 },
	{ 23, 116, 124, true, 7, 2060916, 1, 2, 0 },
	{ 18, 177, 124, true, 7, 2115632, 1, 2, 0 },
	{ 11, 98, 138, true, 7, 1526432, 1, 2, 0 },
	{ 4, 51, 102, true, 7, 2972568, 1, 2, 0 },
	{ 13, 95, 99, true, 7, 1749464, 1, 2, 0 },
	{ 14, 71, 66, true, 7, 3038454, 1, 2, 0 }
};

// Where each sticker starts in ORMUND.6: a 6-byte header (x and y as little-endian words, then
// width and height as bytes) followed by width * height raw pixels. getSticker() reads the header,
// loadStickerPixels() what follows it.
const uint32 kStickerOffsets[kNumStickers] = {
	0, 91, 182, 664, 1146, 9160, 17174, 17270, 20761, 24252, 33773, 34089, 37572, 41898, 46224, 46758, 49242,
	51726, 54224, 54382, 61494, 64399, 64597, 72151, 79705, 80159, 84637, 89115, 95745, 102375, 102472, 102569,
	102666, 104436, 106206, 108524, 110842, 112836, 116292, 120890, 123140, 125126, 128093, 129979, 131357,
	132399, 133781, 134747, 135347, 136934, 138590, 144291, 149992, 153463, 156934, 167467, 178223, 182743,
	189642, 196541, 205642, 214743, 223875, 233007, 242061, 251115, 253641, 260115, 266589, 283395, 300201,
	300383, 300565, 300747, 301537, 302791, 303139, 304199, 309869, 311201, 314931, 315145, 318267, 338053,
	357839, 358235, 359801, 361367, 362857, 364368, 371163, 378209, 378670, 379131, 387777, 396423, 396569,
	396898, 397369, 398274, 399204, 399431, 402741, 404811, 413457, 422103, 422785, 423337, 423919, 424600,
	425438, 426261, 427235, 428662, 429872, 431048, 431789, 443081, 444493, 461149, 464980, 468811, 472642,
	476473, 480340, 496090, 511840, 517291, 519405, 521519, 523633, 525713, 527140, 527236, 528185, 529141,
	530097
};

namespace {

const uint32 kCursorOffsets[kNumCursors] = { 1039869, 1039581, 1040157, 1041213, 3571440 };
const uint32 kPopupOffset = 2176936;
const uint32 kPopupLength = 24950;
const uint32 kInventoryIconsOffset = 42366;
const uint32 kIdleOffsets[2] = { 67768, 88408 };
// Frames in each of the two idle strips; one strip decodes to 11 * 51 * 102 = 57222 bytes.
const int kIdleFrames = 11;
const uint32 kTextGroupsOffset = 279004, kTextGroupsLength = 12143;
const uint32 kGoodbyeOffset = 299758, kGoodbyeLength = 39;
// The names of the door riddle's two doors follow the text groups.
const uint32 kDoorNamesOffset = kTextGroupsOffset + kTextGroupsLength, kDoorNamesLength = 160;
const uint32 kComputerTextOffset = 299034, kComputerTextLength = 490;
const uint32 kCreditsOffset = 302944, kCreditsLength = 2540;
const uint32 kRoom28PaletteOffset = 1446094;

// Blocks and palette of each extra screen.
const uint32 kExtraScreens[kNumExtraScreens][2] = {
	{ 0, 31108 }, { 109038, 198050 }, { 411587, 505521 }, { 457677, 505521 }, { 506385, 558917 },
	{ 598907, 724711 }, { 725489, 909329 }, { 1047623, 1147081 }, { 1147849, 1267955 }, { 1387144, 1425352 },
	{ 2727564, 2833276 }, { 2834044, 2971800 }, { 2306538, 2321064 }, { 2253656, 2321064 }, { 3058226, 3185280 }
};

// The protagonist's walking and talking frames per direction.
const int kWalkCounts[4] = { 8, 8, 4, 4 };
// The walking counts, with one standing frame per direction, fill frames 0 to 27 (9 + 9 + 5 + 5);
// these 24 talking frames fill 28 to 51. setOrmundFrames() has 28 and 52 written in as starting
// points, so a changed count must be matched there.
const int kTalkCounts[4] = { 8, 8, 4, 4 };
// The 60 frames are 28 standing and walking, 24 talking and 8 action frames; the 18 crawling
// frames are two runs of 9.
const int kOrmundFrames = 60, kRoom55Frames = 18;
// The protagonist's frames and then his crawling frames of room 55: all that ORMUND.3 holds.
const uint32 kOrmundFrameBytes = kOrmundFrames * kOrmundW * kOrmundH + kRoom55Frames * kRoom55W * kRoom55H;

// Cuts count pictures of w * h bytes out of a strip where they lie back to back. first counts
// frames, not bytes, and size bounds the strip that the frames are taken from.
Common::Array<ByteBuffer> framesOf(const byte *data, uint32 size, uint32 first, uint32 count, uint32 w, uint32 h) {
	Common::Array<ByteBuffer> frames;
	frames.resize(count);
	for (uint32 i = 0; i < count; i++)
		extractSingleFrame(data, size, frames[i], first + i, w, h);
	return frames;
}

// Scales each stored colour component by 4, so 63 becomes 252. palette must have room for 768
// bytes; when the file ends early, the entries past the bytes read keep their old values.
void readPalette(Common::File &file, uint32 offset, byte *palette, const char *resource) {
	ByteBuffer raw = readResource(file, offset, 768, resource);
	for (uint32 i = 0; i < raw.size(); i++)
		palette[i] = (byte)(raw[i] * 4);
}

// what is the calling method's name, used in the error message; resource names the table in the
// warnings.
TextGroups readTexts(const char *what, const char *resource, uint32 offset, uint32 length) {
	Common::File file;
	if (!file.open("JUEGO.EXE"))
		error("ResourceManager::%s(): Couldnt find file JUEGO.EXE", what);
	return parseTextTable(file, readResource(file, offset, length, resource), resource, false);
}

} // End of anonymous namespace

ByteBuffer readResource(Common::File &file, uint32 offset, uint32 length, const char *resource) {
	ByteBuffer out;
	// An offset at or past the end of the file skips the read and leaves the result empty.
	// Otherwise the length is clamped first: 20 bytes asked for at offset 90 of a 100-byte file
	// become 10.
	if ((int64)offset < file.size()) {
		out.resize((uint32)MIN<int64>(length, file.size() - offset));
		file.seek(offset, SEEK_SET);
		// Shrinks the buffer to what was really read, so callers can take size() as the count of
		// valid bytes.
		out.resize(file.read(out.data(), out.size()));
	}
	if (out.size() < length)
		Common::fileWarning(file, "ends before the end of %s: %u of %u bytes at offset %u", resource, out.size(), length,
		                    offset);
	return out;
}

TextGroups parseTextTable(const Common::File &file, const ByteBuffer &raw, const char *table, bool mapChars) {
	TextGroups groups = ResourceManager::processTextData(raw.data(), raw.size(), mapChars);
	// An empty raw gets no second warning here, because readResource() has already reported the
	// short read.
	if (groups.empty() && !raw.empty())
		Common::fileWarning(file, "holds no text in %s: its %u bytes give none", table, raw.size());
	return groups;
}

// The list has its full 69 entries from the start: setInventoryIcons() fills them by index, and
// getIconForObject() finds entries with empty icons until then.
ResourceManager::ResourceManager() : _isSpecialAnimFinished(0) {
	_inventoryObjects.resize(kNumInventoryObjects);
}

ResourceManager::~ResourceManager() {
}

void ResourceManager::loadCursors() {
	Common::File file;
	if (!file.open("ORMUND.7"))
		error("ResourceManager::loadCursors(): Couldnt find file ORMUND.7");
	for (int i = 0; i < kNumCursors; i++) {
		_cursors[i] = readResource(file, kCursorOffsets[i], kCursorW * kCursorH, "the pointer pictures");
		// A picture cut short is filled up with 255, so each pointer has its full 16 * 18 = 288
		// bytes.
		_cursors[i].resize(kCursorW * kCursorH, 255);
	}
}

void ResourceManager::loadInteractionIcons() {
	Common::File icons;
	if (!icons.open("ORMUND.4"))
		error("ResourceManager::loadInteractionIcons(): Couldnt find file ORMUND.4");
	for (int i = 0; i < kNumVerbIcons; i++) {
		// The icons lie back to back from the start of the file, 3600 bytes each, so icon 2 begins
		// at byte 7200.
		_verbIcons[i] = readResource(icons, i * kIconSize * kIconSize, kIconSize * kIconSize, "the verb icons");
		_verbIcons[i].resize(kIconSize * kIconSize, 1);
	}
	Common::File file;
	if (!file.open("ORMUND.7"))
		error("ResourceManager::loadInteractionIcons(): Couldnt find file ORMUND.7");
	ByteBuffer raw = readResource(file, kPopupOffset, kPopupLength, "the action balloon"), decoded;
	// The balloon is one packed block holding four frames of 247x112; decoding stops at their
	// 110656 bytes.
	rleDecompress(raw.data(), raw.size(), raw.size(), 0, 4 * kPopupW * kPopupH, decoded, true);
	for (int f = 0; f < 4; f++) {
		extractSingleFrame(decoded, _popupBalloon[f], f, kPopupW, kPopupH);
		_popupBalloon[f].resize(kPopupW * kPopupH, 255);
	}
}

bool ResourceManager::setInventoryIcons(const ByteBuffer &icons) {
	// Checked before anything is written, so a strip under 69 * 3600 = 248400 bytes leaves the
	// present icons as they are.
	if (icons.size() < (uint32)kNumInventoryObjects * kIconSize * kIconSize)
		return false;
	for (int i = 0; i < kNumInventoryObjects; i++) {
		_inventoryObjects[i]._index = (uint8)i;
		extractSingleFrame(icons, _inventoryObjects[i]._icon, i, kIconSize, kIconSize);
	}
	return true;
}

void ResourceManager::loadInventoryItems() {
	Common::File file;
	if (!file.open("ORMUND.4"))
		error("ResourceManager::loadInventoryItems(): Couldnt find file ORMUND.4");
	// The icons run to the end of the file; no more is read than the objects' icons take.
	const int64 length = MIN<int64>(file.size() - (int64)kInventoryIconsOffset,
	                                (int64)kNumInventoryObjects * kIconSize * kIconSize);
	// The subtraction above is signed, so a file that ends before the icons gives a negative
	// length, taken as 0 here. Since the length never passes the end of the file, a shortage shows
	// up in setInventoryIcons() below and not as a short read.
	ByteBuffer icons = readResource(file, kInventoryIconsOffset, length > 0 ? (uint32)length : 0, "the inventory icons");
	if (!setInventoryIcons(icons))
		error("ORMUND.4: ResourceManager::loadInventoryItems(): %u bytes of icons, too few for %d items", icons.size(),
		      kNumInventoryObjects);
}

void ResourceManager::loadHardcodedText() {
	// Comes first because readTexts() stops with an error when JUEGO.EXE cannot be opened, while
	// the second open below has no check of its own.
	_hardcodedTexts = readTexts("loadHardcodedText", "the game texts", kTextGroupsOffset, kTextGroupsLength);
	Common::File file;
	file.open("JUEGO.EXE");
	ByteBuffer raw = readResource(file, kGoodbyeOffset, kGoodbyeLength, "the goodbye line");
	_goodbyeText.clear();
	for (byte c : raw) {
		if (c == 0)
			break;
		_goodbyeText += (char)c;
	}
	// The first name ends at a zero byte, the second at byte 253.
	const ByteBuffer names = readResource(file, kDoorNamesOffset, kDoorNamesLength, "the door names");
	// Both names are built by appending, so without clearing them a second load would double them.
	_doorNames[0].clear();
	_doorNames[1].clear();
	uint32 i = 0;
	for (; i < names.size() && names[i] != 0; i++)
		_doorNames[0] += (char)names[i];
	// The i++ steps over the zero byte that ended the first name. If no zero was found, i is
	// already at the end and the second name stays empty.
	for (i++; i < names.size() && names[i] != 253; i++)
		_doorNames[1] += (char)names[i];
}

TextGroups ResourceManager::loadComputerText() {
	return readTexts("loadComputerText", "the library catalogue", kComputerTextOffset, kComputerTextLength);
}

TextGroups ResourceManager::getCredits() {
	return readTexts("getCredits", "the credits", kCreditsOffset, kCreditsLength);
}

// Decoding is limited to the 440820 bytes that the frames need; a block that gives fewer makes
// setOrmundFrames() return false.
bool ResourceManager::setOrmundFramesFromBlock(const ByteBuffer &packed) {
	ByteBuffer decoded;
	rleDecompress(packed.data(), packed.size(), packed.size(), 0, kOrmundFrameBytes, decoded, true);
	return setOrmundFrames(decoded);
}

// The data holds 60 frames of 51x102 and then 18 of 130x55. The size is checked before any table
// changes, so on false the earlier frames remain.
bool ResourceManager::setOrmundFrames(const ByteBuffer &decoded) {
	const uint32 normal = kOrmundFrames * kOrmundW * kOrmundH;
	const uint32 crawl = kRoom55Frames * kRoom55W * kRoom55H;
	if (decoded.size() < kOrmundFrameBytes)
		return false;
	const byte *d = decoded.data();
	// standAt steps through 0, 9, 18 and 23, each standing frame being followed by its direction's
	// walking frames. talkAt steps through 28, 36, 44 and 48.
	int standAt = 0, talkAt = 28;
	for (int dir = 0; dir < 4; dir++) {
		_standFrames[dir] = framesOf(d, normal, standAt, 1, kOrmundW, kOrmundH);
		_walkFrames[dir] = framesOf(d, normal, standAt + 1, kWalkCounts[dir], kOrmundW, kOrmundH);
		_talkFrames[dir] = framesOf(d, normal, talkAt, kTalkCounts[dir], kOrmundW, kOrmundH);
		// Two action frames per direction: direction 3 gets frames 58 and 59, the last of the 60.
		_actionFrames[dir] = framesOf(d, normal, 52 + 2 * dir, 2, kOrmundW, kOrmundH);
		// Crawling has two sets for four directions: 0 and 2 share frames 0 to 8, 1 and 3 share
		// frames 9 to 17.
		_room55Frames[dir] = framesOf(d + normal, crawl, 9 * (dir % 2), 9, kRoom55W, kRoom55H);
		standAt += kWalkCounts[dir] + 1;
		talkAt += kTalkCounts[dir];
	}
	return true;
}

void ResourceManager::loadOrmundAnims() {
	Common::File file;
	if (!file.open("ORMUND.3"))
		error("ResourceManager::loadOrmundAnims(): Could not open ORMUND.3");
	// Reads the whole file, since the packed length is not stored in a constant; the decoder stops
	// when the frames are complete.
	const ByteBuffer raw = readResource(file, 0, (uint32)file.size(), "the protagonist's frames");
	if (!setOrmundFramesFromBlock(raw))
		error("ORMUND.3: ResourceManager::loadOrmundAnims(): too few bytes for the protagonist (%u are needed)",
		      kOrmundFrameBytes);
	Common::File seven;
	if (!seven.open("ORMUND.7"))
		error("ResourceManager::loadOrmundAnims(): Could not open ORMUND.7");
	for (int i = 0; i < 2; i++) {
		ByteBuffer idle;
		// A short idle strip brings a warning, whereas too few bytes for the main frames above are
		// fatal.
		rleDecompressSingleBuda(seven, kIdleOffsets[i], idle, (uint32)kIdleFrames * kOrmundW * kOrmundH);
		if (idle.size() < (uint32)kIdleFrames * kOrmundW * kOrmundH)
			Common::fileWarning(seven, "ends before the end of the idle frames: they decode to %u bytes", idle.size());
		_idleFrames[i] = framesOf(idle.data(), idle.size(), 0, kIdleFrames, kOrmundW, kOrmundH);
	}
}

// Builds the animation that one table row describes and puts it in _currentSpecialAnim, with its
// frame and loop counters at 0. A row outside the table warns and leaves the current animation in
// place.
void ResourceManager::loadOrmundSpecialAnim(int row, bool reverse) {
	if (row < 0 || row >= kNumSpecialAnims) {
		warning("ResourceManager::loadOrmundSpecialAnim(): no special animation %d", row);
		return;
	}
	const SpecialAnimRow &r = kOrmundSpecialAnims[row];
	const Common::String name = Common::String::format("ORMUND.%d", r.file);
	Common::File file;
	if (!file.open(Common::Path(name)))
		error("ResourceManager::loadOrmundSpecialAnim(): Could not open %s", name.c_str());
	// The previous animation is freed before the new one is read, so pointers to it or its data
	// must not be kept across this call.
	_currentSpecialAnim.reset();
	Common::ScopedPtr<OrmundSpecialAnim> anim(new OrmundSpecialAnim());
	anim->_w = r.w;
	anim->_h = r.h;
	anim->_numFrames = r.frames;
	anim->_loopCount = r.loops;
	anim->_frameDelay = r.delay;
	anim->_frameSize = r.w * r.h;
	const uint32 frameBytes = (uint32)(r.frames * r.w * r.h);
	// A row's size of 0 means frames * w * h, as in row 0: 10 * 51 * 102 = 52020. Row 4 gives
	// 62480 although its three 71x110 frames take 23430, so _dataSize can exceed what the frames
	// cover.
	anim->_dataSize = r.size ? r.size : frameBytes;
	ByteBuffer read;
	if (!r.compressed) {
		read = readResource(file, r.offset, frameBytes, "a special animation");
	} else {
		ByteBuffer block;
		readUntilBuda(file, r.offset, block, anim->_dataSize);
		rleDecompress(block.data(), block.size(), block.size(), 0, anim->_dataSize, read, false);
	}
	// Zero padding brings short data to its full size; the frame copies below rely on this, as
	// they read every frame of the row.
	read.resize(anim->_dataSize, 0);
	// Playing backwards is done by storing the frames in reverse order: with 10 frames, frame 0 is
	// taken from frame 9. Bytes beyond the last frame are not copied and stay zero.
	if (reverse) {
		anim->_data.resize(anim->_dataSize, 0);
		for (int i = 0; i < r.frames; i++)
			memcpy(anim->_data.data() + i * anim->_frameSize, read.data() + (r.frames - 1 - i) * anim->_frameSize,
			       anim->_frameSize);
	} else {
		anim->_data = std::move(read);
	}
	_currentSpecialAnim.reset(anim.release());
	// Cleared with each new animation, so that the finished state of the one before does not carry
	// over.
	_isSpecialAnimFinished = 0;
}

void ResourceManager::loadOtherSpecialAnim(uint32 offset, bool compressed, ByteBuffer &data, uint32 &size) {
	Common::File file;
	if (!file.open("ORMUND.7"))
		error("ResourceManager::loadOtherSpecialAnim(): Could not open ORMUND.7");
	if (compressed) {
		// A compressed strip decodes to at most the size asked for.
		rleDecompressSingleBuda(file, offset, data, size);
		size = data.size();
	} else {
		data = readResource(file, offset, size, "an animation");
		// Raw data is padded with zeros to the size asked for, so size stays true unchanged; the
		// compressed case lowers size to what was decoded instead.
		data.resize(size, 0);
	}
}

// Maps an item number to its icon's place in the list. Items 0 to 10 have their own icon, and 11
// to 58 share icons 11 to 14 in turn, so 15 gives 11 and 58 gives 14. From 59 on each has its own
// again: 59 gives 15 and 112 gives 68, the last icon.
int ResourceManager::iconObjectFor(uint8 item) {
	if (item <= 10)
		return item;
	if (item <= 58)
		return 11 + (item - 11) % 4;
	return item - 44;
}

// Returns a copy whose _index is the icon's number, not the item's: item 15 comes back with 11.
// Items from 113 up map past the list and give an empty object.
InventoryObject ResourceManager::getIconForObject(uint8 item) const {
	const int object = iconObjectFor(item);
	if (object >= (int)_inventoryObjects.size())
		return InventoryObject();
	return _inventoryObjects[object];
}

void ResourceManager::getExtraScreen(int screen, ByteBuffer &pixels, byte *palette) {
	Common::File file;
	if (!file.open("ORMUND.7"))
		error("ResourceManager::getExtraScreen(): Couldnt find file ORMUND.7");
	// A number outside the table returns with pixels and palette untouched.
	if (screen < 0 || screen >= kNumExtraScreens) {
		warning("ResourceManager::getExtraScreen(): no extra screen %d", screen);
		return;
	}
	// The picture is stored as 8 run-length blocks, joined here into one buffer. Its palette has
	// an offset of its own because some screens share one, such as screens 2 and 3.
	mergeRleBlocks(file, kExtraScreens[screen][0], 8, pixels);
	readPalette(file, kExtraScreens[screen][1], palette, "an extra screen's palette");
}

// A missing file gives a warning here, not an error as in the other loaders, and the caller's
// palette stays as it was.
void ResourceManager::getPaletteForRoom28(byte *palette) {
	Common::File file;
	if (!file.open("ORMUND.7")) {
		warning("Could not open ORMUND.7 for room 28 palette");
		return;
	}
	readPalette(file, kRoom28PaletteOffset, palette, "room 28's palette");
}

bool ResourceManager::getSticker(int index, Sticker &out) {
	Common::File file;
	if (!file.open("ORMUND.6"))
		error("ResourceManager::getSticker(): Couldnt find file ORMUND.6");
	if (index < 0 || index >= kNumStickers)
		return false;
	// Reads just the header, so position and size can be had without the pixels. out is written
	// after the whole header has arrived and is unchanged when the result is false.
	ByteBuffer head = readResource(file, kStickerOffsets[index], 6, "a sticker");
	if (head.size() < 6)
		return false;
	out._stickerIndex = index;
	out._x = READ_LE_UINT16(head.data());
	out._y = READ_LE_UINT16(head.data() + 2);
	out._w = head[4];
	out._h = head[5];
	return true;
}

// Expects a record filled by getSticker(): the index finds the pixels and the width and height
// give their number, so 10x5 reads 50 bytes. An index outside the table gives an empty buffer.
ByteBuffer ResourceManager::loadStickerPixels(const Sticker &sticker) {
	Common::File file;
	if (!file.open("ORMUND.6"))
		error("ResourceManager::loadStickerPixels(): Couldnt find file ORMUND.6");
	ByteBuffer pixels;
	if (sticker._stickerIndex < 0 || sticker._stickerIndex >= kNumStickers)
		return pixels;
	const uint32 n = (uint32)sticker._w * sticker._h;
	pixels = readResource(file, kStickerOffsets[sticker._stickerIndex] + 6, n, "a sticker");
	// Pixels past the end of the file are transparent.
	pixels.resize(n, 255);
	return pixels;
}

} // End of namespace Zandori
