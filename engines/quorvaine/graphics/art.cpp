/*
 * Loads artwork by path through the resource manager into the object's own storage and draws the
 * wait screen from it. Loaders check that enough bytes arrived; pictures and animations then go
 * through decodeBitmap() or decodeAbm(), while palettes are copied as stored. load() empties the
 * text boxes, icons and tips panel without refilling them, so loadQuickTipsResources() has to run
 * after it. Getters point into this storage, so a later load changes what they show.
 */
#include "quorvaine/graphics/art.h"

#include "common/debug.h"
#include "common/textconsole.h"
#include "graphics/screen.h"

#include "quorvaine/resource_manager.h"

namespace Quorvaine {

const char *const kWaitPalettePath = "1:/GRAPHIC/PAL/WAIT.PAL";
const char *const kWaitAnimationPath = "1:/GRAPHIC/OTHER/WAIT.ABM";
const char *const kInventoryBitmapPath = "1:/GRAPHIC/OTHER/INVENTRY.BM";
const char *const kLogoBitmapPath = "1:/GRAPHIC/OTHER/QUORLOGO.BM";
const char *const kTipsBitmapPath = "1:/GRAPHIC/OTHER/TIPS.BM";

namespace {

// Entry i is loaded into _ammoIcons[i], so this order is the order getAmmoIcons() returns.
const char *const kAmmoIconPaths[kAmmoIconCount] = {
	"1:/GRAPHIC/ROOMOBJ/BULLET.BM",
	"1:/GRAPHIC/OTHER/SHOTSHEL.BM",
	"1:/GRAPHIC/ROOMOBJ/NAIL.BM",
	"1:/GRAPHIC/ROOMOBJ/GASCAN.BM"
};

// File names count from 1: index 0 gives TEXTBOX1.BM, and kQuickTipsTextbox, 5, gives TEXTBOX6.BM.
Common::String textboxPath(uint32 index) {
	return Common::String::format("1:/GRAPHIC/OTHER/TEXTBOX%u.BM", index + 1);
}

// One line describing a palette: byte range, hash and four sample entries.
void logPaletteSummary(int level, uint32 channel, const char *what, const char *path, uint32 bytes, const byte *palette) {
	byte low = 255, high = 0;
	for (uint32 i = 0; i < kPaletteBytes; i++) {
		low = MIN(low, palette[i]);
		high = MAX(high, palette[i]);
	}
	// Entry n begins at byte 3 * n, so entry 255 covers bytes 765 to 767, the last of the 768.
	const byte *e0 = palette, *e1 = palette + 3, *e127 = palette + 127 * 3, *e255 = palette + 255 * 3;
	debugC(level, channel, "Quorvaine: %s '%s' bytes=%u range=[%u,%u] hash=%08x idx0=(%u,%u,%u) idx1=(%u,%u,%u) idx127=(%u,%u,%u) idx255=(%u,%u,%u)",
	       what, path, bytes, low, high, hashFnv1a(palette, kPaletteBytes), e0[0], e0[1], e0[2], e1[0], e1[1], e1[2],
	       e127[0], e127[1], e127[2], e255[0], e255[1], e255[2]);
}

} // End of anonymous namespace

uint32 hashFnv1a(const byte *data, uint32 size) {
	// An empty buffer returns this start value; the products below wrap modulo 2^32, as the hash
	// requires.
	uint32 hash = 2166136261u;
	for (uint32 i = 0; i < size; i++) {
		hash ^= data[i];
		hash *= 16777619u;
	}
	return hash;
}

Art::Art() {
	memset(_waitPalette, 0, sizeof(_waitPalette));
}

Art::~Art() {
}

// A failure leaves the destination as it was, because it is written only after the file has passed
// both checks.
bool Art::loadPalette(ResourceManager &resources, const Common::String &path, byte *destination) const {
	Common::String problem;
	if (!loadPaletteResource(resources, path, destination, &problem)) {
		warning("Quorvaine: unable to load palette '%s'%s: %s", path.c_str(), resources.sourceNote(path).c_str(),
		        problem.c_str());
		return false;
	}
	logPaletteSummary(3, kGraphicsDebugPalettes, "loaded palette", path.c_str(), kPaletteBytes, destination);
	return true;
}

// Every palette of the game: the first 768 bytes of the file.
bool Art::loadPaletteResource(ResourceManager &resources, const Common::String &path, byte *destination,
                              Common::String *problem) {
	Common::Array<byte> bytes;
	if (!resources.loadFile(path, bytes)) {
		if (problem)
			*problem = "the file is missing or cannot be read";
		return false;
	}
	// Longer files pass and their tail is ignored; 767 bytes are refused, since the copy takes
	// 768.
	if (bytes.size() < kPaletteBytes) {
		if (problem)
			*problem = Common::String::format("%u bytes, a palette has %u", bytes.size(), (uint)kPaletteBytes);
		return false;
	}
	memcpy(destination, bytes.data(), kPaletteBytes);
	logPaletteSummary(3, kGraphicsDebugRoom, "decoded room palette", path.c_str(), bytes.size(), destination);
	return true;
}

bool Art::loadBitmap(ResourceManager &resources, const Common::String &path, IndexedBitmap &bitmap) const {
	Common::Array<byte> bytes;
	// A file shorter than the BM header leaves the bitmap untouched, whereas a failed decode may
	// already have changed its width and height.
	if (!resources.loadFile(path, bytes) || bytes.size() < 12) {
		warning("Quorvaine: unable to load bitmap '%s'%s", path.c_str(), resources.sourceNote(path).c_str());
		return false;
	}
	if (!decodeBitmap(bytes, bitmap)) {
		warning("Quorvaine: invalid bitmap '%s'%s", path.c_str(), resources.sourceNote(path).c_str());
		return false;
	}
	return true;
}

// Success does not promise a frame: a frame count of 0 decodes to an empty list. A failed decode
// can leave a partly filled one.
bool Art::loadAnimation(ResourceManager &resources, const Common::String &path, Common::Array<AbmFrame> &frames) const {
	Common::Array<byte> bytes;
	if (!resources.loadFile(path, bytes) || bytes.size() < 8) {
		warning("Quorvaine: unable to load animation '%s'%s", path.c_str(), resources.sourceNote(path).c_str());
		return false;
	}
	if (!decodeAbm(bytes, frames)) {
		warning("Quorvaine: unable to decode animation '%s'%s", path.c_str(), resources.sourceNote(path).c_str());
		return false;
	}
	debug(1, "Quorvaine: loaded %u frames from '%s'", frames.size(), path.c_str());
	return true;
}

bool Art::load(ResourceManager &resources) {
	// Emptying first keeps a load that stops halfway from leaving older pictures behind. The wait
	// palette is not reset and keeps its colours if its file fails.
	_waitFrames.clear();
	_textboxBitmaps.clear();
	_ammoIcons.clear();
	_inventoryBitmap = IndexedBitmap();
	_logoBitmap = IndexedBitmap();
	_tipsBitmap = IndexedBitmap();

	return loadPalette(resources, kWaitPalettePath, _waitPalette) &&
	       loadAnimation(resources, kWaitAnimationPath, _waitFrames) &&
	       loadBitmap(resources, kInventoryBitmapPath, _inventoryBitmap) &&
	       loadBitmap(resources, kLogoBitmapPath, _logoBitmap);
}

bool Art::loadQuickTipsResources(ResourceManager &resources, bool alternatePanel) {
	// The list has its full size before any file is read, so after a failure getTextboxBitmap()
	// still returns pointers to boxes that were not loaded; isValid() must be asked as well.
	_textboxBitmaps.resize(kTextboxCount);
	for (uint32 i = 0; i < kTextboxCount; i++) {
		if (!loadBitmap(resources, textboxPath(i), _textboxBitmaps[i]))
			return false;
	}
	_ammoIcons.resize(kAmmoIconCount);
	for (uint32 i = 0; i < kAmmoIconCount; i++) {
		if (!loadBitmap(resources, kAmmoIconPaths[i], _ammoIcons[i]))
			return false;
	}
	if (alternatePanel) {
		// Drops any TIPS.BM picture from an earlier call, so getTipsBitmap() is invalid while the
		// text box serves as the panel.
		_tipsBitmap = IndexedBitmap();
		debugC(2, kGraphicsDebugDecoding, "Quorvaine: quick tips panel '%s'", textboxPath(kQuickTipsTextbox).c_str());
		const IndexedBitmap *panel = getQuickTipsTextboxBitmap();
		return panel && panel->isValid();
	}
	debugC(2, kGraphicsDebugDecoding, "Quorvaine: quick tips panel '1:/GRAPHIC/OTHER/TIPS.BM'");
	return loadBitmap(resources, kTipsBitmapPath, _tipsBitmap);
}

void Art::drawWaitFrame(Graphics::Screen &screen) const {
	if (_waitFrames.empty() || !_waitFrames[0].bitmap.isValid())
		return;
	// The display palette built below has entry 0 black, so the cleared area and the frame's
	// transparent pixels show black.
	screen.clear(0);
	logPaletteSummary(3, kGraphicsDebugPalettes, "applying wait palette", kWaitPalettePath, kPaletteBytes, _waitPalette);
	byte display[kPaletteBytes];
	buildQuorvaineDisplayPalette(_waitPalette, 1.0f, display);
	screen.setPalette(display, 0, 256);
	blitTransparentAnimationFrame(screen, _waitFrames, 0, kWaitFrameX, kWaitFrameY);
	screen.makeAllDirty();
	screen.update();
}

void Art::blitTransparentAnimationFrame(Graphics::Screen &screen, const Common::Array<AbmFrame> &frames, uint32 index, int x, int y) const {
	if (index >= frames.size() || !frames[index].bitmap.isValid())
		return;
	const AbmFrame &frame = frames[index];
	// The offsets come from the file and can be any 32-bit value, so the sum is made in 64 bits to
	// avoid signed overflow.
	blitTransparentBitmap(screen, frame.bitmap, (int)((int64)x + frame.offsetX), (int)((int64)y + frame.offsetY));
}

const IndexedBitmap *Art::getTextboxBitmap(uint32 index) const {
	// The list is empty until loadQuickTipsResources() runs, so before that every index gives
	// null.
	if (index >= _textboxBitmaps.size())
		return nullptr;
	return &_textboxBitmaps[index];
}

} // End of namespace Quorvaine
