// The PC resource file "RESOURCE.TQZ" in both generations: detection, the global assets, the
// object records and the typed payload accessors. All numbers are little-endian; an offset of 0
// anywhere in the directory or a resource table means "absent".

#include "tovan/resources.h"

#include "common/debug.h"
#include "common/file.h"
#include "common/memstream.h"
#include "common/textconsole.h"

#include "tovan/held_file.h"
#include "tovan/scriptexecutor/script_executor.h"
#include "tovan/tovan.h"

namespace Tovan {

namespace {

// The arrays hold 13 bytes each with the terminating zero, while the files store 12, so the
// comparisons give the length as 12 and leave the zero out.
const char kMagicV1[] = "KJRPTOVW0100";
const char kMagicV2[] = "KJRPTOVW0200";
const char kAnimMagic[] = "KJRPANIM0100";
// The upper bounds for size words read from the file. They are checked before anything is
// allocated, so a damaged size word cannot ask for gigabytes.
const uint32 kMaxPayload = 16777216;
const uint32 kMaxFontBlock = 1048576;
// The first generation is held in memory up to this size; a larger file (one padded past its
// data, say) is read by seeking, as the second generation always is.
const int64 kMaxResourceFileInMemory = 64 * 1024 * 1024;

// image is 1-based in _uiImages. A key with override_ set replaces what its slot holds; one
// without fills the slot only while it is empty. Keys 110 and 111 both name image 22, and with one
// record of each, 110 wins in whichever order the file has them.
struct UiImageKey {
	uint16 key;
	uint16 image;
	bool override_;
};

// Page-7 HUD records define interface images by key.
const UiImageKey kUiImageKeys[] = {
	{ 110, 22, true }, { 111, 22, false }, { 105, 19, true }, { 106, 19, false },
	{ 100, 20, true }, { 101, 20, false }, { 107, 21, true }, { 108, 21, false },
	{ 102, 23, true }, { 103, 23, false }, { 104, 25, true }, { 109, 26, true }
};

} // End of anonymous namespace

const char *tqzMagic(int version) {
	return version == 2 ? kMagicV2 : kMagicV1;
}

void TovanEngine::loadBootstrapResources() {
	if (isAmiga())
		readAmigaResources();
	else
		readResourceFile();
}

// Returns 1 or 2 for a known magic, and 0 for an unknown one or a stream under 12 bytes. The
// stream goes back to where the caller had it; a short read's error state is cleared before that
// seek.
int TovanEngine::detectTqzFileVersion(Common::SeekableReadStream &stream) const {
	if (stream.size() < 12)
		return 0;
	const int64 pos = stream.pos();
	char magic[12];
	stream.seek(0);
	const uint32 got = stream.read(magic, 12);
	stream.clearErr();
	stream.seek(pos);
	if (got < 12)
		return 0;
	if (memcmp(magic, kMagicV1, 12) == 0)
		return 1;
	if (memcmp(magic, kMagicV2, 12) == 0)
		return 2;
	return 0;
}

// The version decides the directory offset and how the stream is held, and both must be set before
// the loaders run, since they read through _resourceStream and _tqzDirectoryOffset. A file that
// does not open or has an unknown magic ends in error().
void TovanEngine::readResourceFile() {
	const char *name = getResourceTqzFilename();
	Common::ScopedPtr<Common::File> file(new Common::File());
	if (!file->open(Common::Path(name, '/'))) {
		error("readResourceFile(): Error reading TQZ file %s", name);
	}
	_dataVersion = detectTqzFileVersion(*file);
	if (_dataVersion == 1) {
		_tqzDirectoryOffset = 16;
		debugC(1, kDebugFilePath, "TQZ %s: KJRPTOVW0100, directory @ 0x%x", name, _tqzDirectoryOffset);
		const int64 size = file->size();
		// The memory stream releases its buffer with free(), hence malloc. If the allocation
		// fails, buf is null and the file is read by seeking, just as one over the size limit is.
		byte *buf = size <= kMaxResourceFileInMemory ? (byte *)malloc(size > 0 ? (size_t)size : 1) : nullptr;
		file->seek(0);
		if (buf) {
			// The stream is given the length really read, not the file's size, so after a short
			// read its end lies before the bytes of buf that were not filled.
			const uint32 got = file->read(buf, (uint32)size);
			file.reset();
			_resourceStream.reset(new Common::MemoryReadStream(buf, got, DisposeAfterUse::YES));
			// A memory stream does not know the file it came from. The name is set here because
			// each object's scriptSource is taken from the stream's name.
			_resourceStream->setStreamName(name);
		} else {
			_resourceStream.reset(new HeldDataFile(file.release()));
		}
		loadResourceFileV1();
	} else if (_dataVersion == 2) {
		_tqzDirectoryOffset = 530;
		debugC(1, kDebugFilePath, "TQZ %s: KJRPTOVW0200, directory @ 0x%x", name, _tqzDirectoryOffset);
		file->seek(0);
		_resourceStream.reset(new HeldDataFile(file.release()));
		loadResourceFileV2();
		// The bootstrap at the end of loadResourceFileV2 has given the executor its script by now;
		// the opcode table follows before the scene change below.
		if (_scriptExecutor)
			_scriptExecutor->setOpcodeTable(Script::ScriptExecutor::kV2OpcodeTable, Script::ScriptExecutor::kV2OpcodeTableSize);
	} else {
		error("readResourceFile(): unrecognized TQZ magic in %s", name);
	}

	createSceneSurfaces(screenWidth(), gameHeight());

	// currentScene was read from the file by the bootstrap step of the loader above, so this call
	// has to stay behind the load.
	changeScene(Scenes::instance().currentScene, true);
}

// The maps share one size, so the same x and y name the same scene pixel in the background, depth,
// walk, shadow and hotspot maps.
void TovanEngine::createSceneSurfaces(int16 w, int16 h) {
	const Graphics::PixelFormat clut8 = Graphics::PixelFormat::createFormatCLUT8();
	_backgroundSurface.create(w, h, clut8);
	_depthMap.create(w, h, clut8);
	_pathfinding.createMap(w, h);
	_shadowMask.create(w, h, clut8);
	_hotspotMap.create(w, h, clut8);
}

// Fills the part of the shared glyph array that begins at tableStart and returns in height the
// tallest glyph stored, 0 for an empty font. With 256 slots, a count of 300 stores 256 glyphs and
// reads 44 into scratch, which do not count towards the height.
void TovanEngine::readGlyphTable(Common::SeekableReadStream &stream, uint tableStart, uint16 count, uint16 &height) {
	_text.glyphsWritten();
	height = 0;
	for (uint i = 0; i < count; i++) {
		if (i < Text::kFontSlots) {
			GlyphData &g = _text._glyphs[tableStart + i];
			g.readFromMemory(&stream);
			if (g.sprite.height > height)
				height = g.sprite.height;
		} else {
			// Records beyond the table's 256 glyphs are passed over so the next item is found.
			GlyphData scratch;
			scratch.readFromMemory(&stream);
		}
	}
}

// Appends 33 entries, so the caller empties _uiImages first. A zero word stands for an image the
// file does not have; an empty frame is still appended for it, since images are found by their
// place: image 22 is entry 21.
void TovanEngine::readImageResources(Common::SeekableReadStream &stream) {
	for (uint i = 0; i < 33; i++) {
		AnimFrame image;
		if (stream.readUint32LE() != 0) {
			stream.skip(2);
			image.readFromStream(stream);
		}
		_uiImages.push_back(image);
	}
}

// Only the shade table has a fixed place. The images, both fonts and the offset table follow one
// another without stored offsets, so each must be read in full, and in this order, for the next to
// be found.
void TovanEngine::loadResourceFileV1() {
	Common::SeekableReadStream &s = *_resourceStream;
	s.seek(0x3310);
	_shadeTable.resize(2048);
	s.read(_shadeTable.data(), 2048);

	_uiImages.clear();
	readImageResources(s);

	// A font count above the table's 256 glyphs is kept at 256: every glyph lookup walks the
	// first count entries of the table.
	uint16 count = s.readUint16LE();
	readGlyphTable(s, Text::kDialogueFont, count, _text._dialogueFontHeight);
	_text._dialogueGlyphCount = MIN<uint16>(count, Text::kFontSlots);
	_text.addDialogueFontFallbacks();

	count = s.readUint16LE();
	readGlyphTable(s, Text::kInterfaceFont, count, _text._interfaceFontHeight);
	_text._interfaceGlyphCount = MIN<uint16>(count, Text::kFontSlots);

	for (uint32 &o : _resourceOffsetTable)
		o = s.readUint32LE();

	// Back to the two words right behind the 12-byte magic, the active actor and the first scene.
	// They end at 16, where this generation's directory begins.
	s.seek(12);
	bootstrapTqzActorsObjectsAndScene();
}

// Unlike the first generation's loader, this one refuses a count above 256 instead of capping it.
// On failure the font's glyph count stays at the 0 set by loadResourceFileV2.
bool TovanEngine::readFontBlockV2(uint fontTable, const char *name) {
	Common::SeekableReadStream &s = *_resourceStream;
	const uint32 size = s.readUint32LE();
	bool ok = false;
	if (size >= 1 && size <= kMaxFontBlock) {
		const int64 start = s.pos();
		const uint16 count = s.readUint16LE();
		if (count >= 1 && count <= 256) {
			uint16 height = 0;
			readGlyphTable(s, fontTable, count, height);
			if (fontTable == Text::kDialogueFont) {
				_text._dialogueGlyphCount = count;
				_text._dialogueFontHeight = height;
			} else {
				_text._interfaceGlyphCount = count;
				_text._interfaceFontHeight = height;
			}
			ok = true;
		}
		// The block's size includes its count word. Seeking by it finds the next block even when
		// the count was refused or the glyphs ended early.
		s.seek(start + size);
	}
	if (!ok)
		warning("readGlobalAssetsV2: failed loading %s", name);
	return ok;
}

// Finds the frame for one step of a button's animation. The step is worked out on a copy, so the
// button's blob stays as it was loaded, and the pixels come from the original. When it returns
// false, frame is untouched.
bool TovanEngine::readHudButtonImage(const ByteArray &blob, uint16 step, AnimFrame &frame) const {
	if (blob.size() < 14)
		return false;
	ByteArray copy = blob;
	const uint32 h = BackgroundAnimationBlob::advanceAnimFrame(copy, true, (uint16)(100 + step));
	// The sums are made in 64 bits so that a large h cannot wrap round and pass. Width and height
	// stand at h + 6 and h + 8, pixels at h + 10: a 20 x 10 frame at h = 14 needs a blob of 224
	// bytes.
	if ((uint64)h + 10 > blob.size())
		return false;
	const uint16 w = READ_LE_UINT16(blob.data() + h + 6);
	const uint16 hh = READ_LE_UINT16(blob.data() + h + 8);
	if (w < 1 || w > 640 || hh < 1 || hh > 400 || (uint64)h + 10 + (uint64)w * hh > blob.size())
		return false;
	frame = AnimFrame();
	frame.sprite.width = w;
	frame.sprite.height = hh;
	frame.sprite.pixels.resize((uint32)w * hh);
	memcpy(frame.sprite.pixels.data(), blob.data() + h + 10, (uint32)w * hh);
	return true;
}

// State from an earlier load is reset first, because several exits below leave later fields
// unread. After the seek to the palette the sections are read one behind the other, so words
// without a use here must still be read to keep the position.
void TovanEngine::loadResourceFileV2() {
	_shadeTable.clear();
	_shadeTable.resize(2048, 0);
	_text._dialogueGlyphCount = 0;
	_text._interfaceGlyphCount = 0;
	for (uint32 &o : _resourceOffsetTable)
		o = 0;
	_uiImages.clear();
	// The slots start as empty frames: the button loop below writes to them by index and tests for
	// emptiness to see whether a key without override_ may fill one.
	_uiImages.resize(33);
	for (Common::Point &p : _uiImagePositions)
		p = Common::Point();
	_hudButtons.clear();
	for (uint m = 0; m < 6; m++) {
		_hudSurfaceLoaded[m] = false;
		_hudSurfaces[m].free();
	}
	_hudPanelHeight = _hudMegapicHeight = 0;
	_hudPage = 1;
	_hudToggle = 0;
	_hudSavedCursorMode = 22;
	_hudInventoryFirst = 1;
	_hudSavePanelLayout = SavePanelLayout();
	for (uint16 &w : _hudReservedWords)
		w = 0;
	_waveVolume = 0;
	if (!_resourceStream.get())
		return;

	Common::SeekableReadStream &s = *_resourceStream;
	s.seek(_tqzDirectoryOffset + 0x3000);
	readPalette(s, _scenePalette);
	_palette = _scenePalette;
	for (uint16 &w : _hudReservedWords)
		w = s.readUint16LE();
	const uint16 panel = s.readUint16LE(), pic = s.readUint16LE();
	// The HUD's top is a row of the game's 400-row pictures and its picture is no taller than
	// they are: past that (a screen the host cannot open) it is told, and taken as 0 is.
	const bool pastThePictures = panel > 400 || pic > 400;
	if (pastThePictures)
		Common::fileWarning(s, "the HUD at row %u, %u rows high, lies past the game's pictures; it is taken at row 280, 146 rows high",
		                    panel, pic);
	// The two values are replaced as a pair: a panel of 300 with a picture height of 0 becomes 280
	// and 146, not 300 and 146.
	if (panel == 0 || pic == 0 || pastThePictures) {
		if (!pastThePictures)
			warning("readGlobalAssetsV2: invalid panel geometry %u+%u", panel, pic);
		_hudPanelHeight = 280;
		_hudMegapicHeight = 146;
	} else {
		_hudPanelHeight = panel;
		_hudMegapicHeight = pic;
	}

	uint loadedPictures = 0;
	for (int m = 0; m < 6; m++) {
		// A zero word marks a picture that is not stored. No rows follow it, and the slot stays
		// marked as not loaded.
		if (s.readUint16LE() == 0)
			continue;
		if (!readMegaPicImage(&s, 640, _hudMegapicHeight, _hudSurfaces[m])) {
			warning("readGlobalAssetsV2: failed loading UI megapic %d", m);
			return;
		}
		_hudSurfaceLoaded[m] = true;
		loadedPictures++;
	}

	const uint16 buttons = s.readUint16LE();
	for (uint n = 1; n <= buttons && !s.eos() && s.pos() < s.size(); n++) {
		HudButton b;
		b.x = s.readSint16LE();
		b.y = s.readSint16LE();
		b.normalFrame = s.readUint16LE();
		b.activeFrame = s.readUint16LE();
		b.pressedFrame = s.readUint16LE();
		b.actionId = s.readUint16LE();
		b.page = s.readUint16LE();
		const uint32 size = s.readUint32LE();
		if (size == 0 || size > kMaxPayload || s.eos())
			break;
		const int64 blobStart = s.pos();
		if ((int64)size > s.size() - blobStart)
			break;
		b.blob.resize(size);
		if (s.read(b.blob.data(), size) != size)
			break;

		// Step 0 is taken as the first step.
		const uint16 normalStep = b.normalFrame ? b.normalFrame : 1;
		bool haveNormal = readHudButtonImage(b.blob, normalStep, b.normalImage);
		if (!haveNormal) {
			// The blob's first stored frame, read directly.
			s.seek(blobStart + 10);
			// This length word at byte 10 tells how far the first frame lies: with len = 8 the
			// frame begins at byte 22 of the blob, its width is at 28, its height at 30 and its
			// pixels at 32, the same layout readHudButtonImage reads.
			const uint16 len = s.readUint16LE();
			s.seek(blobStart + len + 14 + 6);
			const uint16 w = s.readUint16LE(), h = s.readUint16LE();
			if (w >= 1 && w <= 640 && h >= 1 && h <= 400 && !s.eos()) {
				b.normalImage = AnimFrame();
				b.normalImage.sprite.width = w;
				b.normalImage.sprite.height = h;
				b.normalImage.sprite.pixels.resize((uint32)w * h);
				haveNormal = s.read(b.normalImage.sprite.pixels.data(), (uint32)w * h) == (uint32)w * h;
				if (!haveNormal)
					b.normalImage = AnimFrame();
			}
		}
		bool haveActive = false;
		// A step equal to the normal one is not decoded a second time; its image stays empty.
		if (b.activeFrame != 0 && b.activeFrame != b.normalFrame)
			haveActive = readHudButtonImage(b.blob, b.activeFrame, b.activeImage);
		if (b.pressedFrame != 0 && b.pressedFrame != b.normalFrame)
			readHudButtonImage(b.blob, b.pressedFrame, b.pressedImage);

		// Records of page 7 only supply images and positions for _uiImages and do not become
		// buttons. Key 102 names image 23, so it writes entry 22. Without a normal image the
		// record has no effect.
		if (b.page == 7) {
			if (haveNormal) {
				for (const UiImageKey &k : kUiImageKeys) {
					if (k.key != b.actionId)
						continue;
					AnimFrame &slot = _uiImages[k.image - 1];
					if (slot.sprite.empty() || k.override_) {
						slot = k.override_ && haveActive ? b.activeImage : b.normalImage;
						_uiImagePositions[k.image - 1] = Common::Point(b.x, b.y);
					}
					break;
				}
			}
		} else if (haveNormal) {
			b.width = b.normalImage.sprite.width;
			b.height = b.normalImage.sprite.height;
			b.pixels = b.normalImage.sprite.pixels;
			_hudButtons.push_back(b);
		}
		// The fallback above moves the stream about inside the blob, so the next record is found
		// from the blob's start and size, not from the current position.
		s.seek(blobStart + size);
	}

	_hudInventoryX = s.readUint16LE();
	_hudInventoryY = s.readUint16LE();
	_hudInventoryColumns = s.readUint16LE();
	_hudInventoryRows = s.readUint16LE();
	_hudInventoryCellWidth = s.readUint16LE();
	_hudInventoryCellHeight = s.readUint16LE();
	s.readUint16LE();
	// A cell is at least a pixel: a grid wider or higher than the game's 640 x 400 pictures (whose
	// cell count would not even fit the arithmetic drawing it) is told and takes the size of a
	// grid of none.
	if (_hudInventoryColumns > 640 || _hudInventoryRows > 400) {
		Common::fileWarning(s, "the HUD's inventory grid of %u x %u cells is larger than the screen; it has 4 x 2",
		                    _hudInventoryColumns, _hudInventoryRows);
		_hudInventoryColumns = _hudInventoryRows = 0;
	}
	if (_hudInventoryColumns == 0)
		_hudInventoryColumns = 4;
	if (_hudInventoryRows == 0)
		_hudInventoryRows = 2;
	for (uint16 &v : _hudSavePanelLayout.values)
		v = s.readUint16LE();
	// The save list's fourth value is its count of lines, each at least a row of the pictures:
	// more is told and taken as 0 is (each line is read from the save folder and drawn).
	uint16 &saveLines = _hudSavePanelLayout.values[3];
	if (saveLines > 400) {
		Common::fileWarning(s, "the HUD's save list of %u lines is higher than the screen; it has the lines of a list of none",
		                    saveLines);
		saveLines = 0;
	}
	_waveVolume = s.readUint16LE();

	readFontBlockV2(Text::kDialogueFont, "Font1");
	readFontBlockV2(Text::kInterfaceFont, "SysFont");

	for (uint32 &o : _resourceOffsetTable)
		o = s.readUint32LE();
	_hudSaveSlotFirst = 1;
	_hudSaveSlotNames.clear();

	uint images = 0;
	for (const AnimFrame &f : _uiImages)
		images += f.sprite.empty() ? 0 : 1;
	debugC(1, kDebugFilePath, "readGlobalAssetsV2: panel=%u+%u megapics=%u buttons=%u cursors=%u invent=%ux%u @(%u,%u) fonts=%u/%u",
	       _hudPanelHeight, _hudMegapicHeight, loadedPictures, _hudButtons.size(), images, _hudInventoryColumns,
	       _hudInventoryRows, _hudInventoryX, _hudInventoryY, _text._dialogueGlyphCount, _text._interfaceGlyphCount);

	// The two bootstrap words lie directly before the directory here too: 526 plus 4 bytes is 530.
	s.seek(526);
	bootstrapTqzActorsObjectsAndScene();
}

// Expects the stream at the two words for actor and scene. It then replaces the scene's script and
// strings and rebuilds the object table from the directory.
void TovanEngine::bootstrapTqzActorsObjectsAndScene() {
	Common::SeekableReadStream &s = *_resourceStream;
	Scenes &scenes = Scenes::instance();
	scenes.activeActorId = s.readUint16LE();
	scenes.currentScene = s.readUint16LE();
	_startActorId = (uint16)scenes.activeActorId;

	scenes.releaseStreams();
	scenes.sceneScript.reset(Scenes::readSceneScript(scenes.currentScene, &s));
	scenes.sceneStrings.reset(Scenes::readSceneStrings(scenes.currentScene, &s));
	scenes.specialAnimOffsets = Scenes::readSpecialAnimsOffsets(scenes.currentScene, &s);
	// The executor gets a plain pointer while sceneScript keeps ownership, so it has to be handed
	// over anew whenever sceneScript is reset.
	if (_scriptExecutor)
		_scriptExecutor->setScript(scenes.sceneScript.get());

	GameObjects::deleteAll();
	ObjectTable &objects = GameObjects::instance().objects;
	objects.resize(kMaxGameObjects);
	const bool v2 = isV2();
	// What the objects take of the file: entries that alias one record must not read it again
	// and again (see objectBytesBudget).
	const uint64 budget = objectBytesBudget();
	uint64 held = 0;
	for (uint16 i = 1; i <= kMaxGameObjects; i++) {
		// Directory entries are 12 bytes and i starts at 1, so object 1 is at 6144 past the
		// directory's start, or 6160 in a first-generation file. The record's offset comes first;
		// the script block's offset stands 4 bytes later.
		s.seek(_tqzDirectoryOffset + 6132 + 12 * (uint32)i);
		const uint32 record = s.readUint32LE();
		if (record == 0 || record >= s.size())
			continue;
		s.seek(record);
		Common::ScopedPtr<GameObject> o(new GameObject());
		o->index = i;
		o->dataOffset = record;
		int16 x = s.readSint16LE(), y = s.readSint16LE();
		if (v2) {
			// Doubling in unsigned arithmetic wraps instead of overflowing, and keeps negative
			// positions right: -5 is 65531, doubled and cut to 16 bits 65526, which is -10.
			x = (int16)(uint16)((uint16)x * 2);
			y = (int16)(uint16)((uint16)y * 2);
		}
		o->position = Common::Point(x, y);
		o->sceneIndex = s.readUint16LE();
		o->orientation = s.readUint16LE();
		o->verticalOffsetScale = s.readUint16LE();
		if (v2) {
			s.readUint16LE();
			// The 38 animations are passed over, not loaded, but their bytes must be stepped
			// through to reach the flags behind them. Empty entries keep the four arrays at one
			// entry per slot.
			for (uint k = 0; k < 38; k++) {
				s.readUint16LE();
				s.readUint16LE();
				const uint32 n = s.readUint32LE();
				s.skip(n);
				s.readUint16LE();
				s.readByte();
				s.readByte();
				o->blobs.push_back(ByteArray());
				o->sourceKeys.push_back(0);
				o->walkSpeeds.push_back(0);
				o->mirrors.push_back(0);
			}
			s.readByte();
			o->hasShading = s.readByte() != 0;
			o->hasScaling = s.readByte() != 0;
			o->doubleSize = s.readByte() != 0;
		} else {
			for (uint k = 0; k < 21; k++) {
				s.readUint16LE();
				const uint16 key = s.readUint16LE();
				const uint32 n = s.readUint32LE();
				ByteArray blob;
				// A size beyond the bytes left is a damaged record: the slot stays empty.
				if (n && (int64)n <= s.size() - s.pos()) {
					if (held + n > budget) {
						Common::fileWarning(s, "object %u: its record at 0x%x repeats what other objects already hold; its animations are left out",
						                    i, record);
						// The bytes are still stepped over, so that the speed and mirror values
						// behind them are read from the right place.
						s.skip(n);
					} else {
						blob.resize(n);
						s.read(blob.data(), n);
						held += n;
					}
				}
				// An animation whose frames reach past its bytes is damaged too (a character
				// would be drawn from a copy of each frame's full size).
				if (!blob.empty() && !BackgroundAnimationBlob::framesFit(blob)) {
					Common::fileWarning(s, "object %u: the animation of slot %u in its record at 0x%x has frames reaching past its %u bytes or starting past 64 KB; the slot stays empty",
					                    i, k + 1, record, n);
					blob.clear();
				}
				const uint16 speed = s.readUint16LE();
				const byte mirror = s.readByte();
				s.readByte();
				// Mirroring comes after the check above, so it only meets blobs whose frames lie
				// within their bytes.
				if (mirror && !blob.empty())
					BackgroundAnimationBlob::mirrorAnimBlob(blob);
				// Each slot adds one entry to all four arrays, even when its blob was dropped, so
				// slot k + 1 is index k in each.
				o->blobs.push_back(std::move(blob));
				o->sourceKeys.push_back(key);
				o->walkSpeeds.push_back(speed);
				o->mirrors.push_back(mirror ? 1 : 0);
			}
			s.readByte();
			o->hasShading = s.readByte() != 0;
			o->hasScaling = s.readByte() != 0;
		}
		if (!isValidOrientation(o->orientation)) {
			// It would name no slot: the object shows its first animation instead.
			uint16 first = 0;
			for (uint k = 0; k < o->blobs.size() && k < maxOrientations() && !first; k++)
				if (!o->blobs[k].empty())
					first = (uint16)(k + 1);
			Common::fileWarning(s, "object %u: orientation %u names no animation slot; it shows slot %u", i, o->orientation, first);
			// This is 0 when no slot holds an animation, which is the case for second-generation
			// objects, whose blobs were stored empty above.
			o->orientation = first;
		}

		s.seek(_tqzDirectoryOffset + 6136 + 12 * (uint32)i);
		const uint32 block = s.readUint32LE();
		if (block != 0 && block < s.size()) {
			s.seek(block);
			for (uint k = 0; k < kObjectResourceCount; k++)
				o->resources[k] = s.readUint32LE();
			if (v2) {
				s.skip(384);
				s.readUint16LE();
				s.readUint16LE();
			}
			uint16 len = s.readUint16LE();
			if ((int64)len > s.size() - s.pos() || held + len > budget) {
				Common::fileWarning(s, "object %u: its script at 0x%x runs past the file or repeats what other objects hold; it is left out",
				                    i, block);
				len = 0;
			}
			// Scripts and animations draw on the same budget, summed over all objects.
			held += len;
			o->script.resize(len);
			if (len)
				s.read(o->script.data(), len);
			o->scriptSource = s.getStreamName();
		}
		// The table takes ownership. It is 0-based while object numbers start at 1, so object 1
		// goes to place 0.
		objects.reset(i - 1, o.release());
	}
}

// Types are 1-based and objectId 0 means the current scene's table: type 3 with object 0 reads
// _sceneDataOffsets[2]. Use offset only when this returns true, as it may hold a value past the
// file's end otherwise.
bool TovanEngine::resolveResourceFileOffset(byte type, uint16 objectId, uint32 &offset) const {
	offset = 0;
	if (type == 0 || !_resourceStream.get())
		return false;
	if (objectId == 0) {
		if (_sceneDataOffsets.size() < type)
			return false;
		offset = _sceneDataOffsets[type - 1];
	} else {
		const GameObject *o = GameObjects::getObjectByIndex(objectId);
		if (!o || o->dataOffset == 0 || (uint)(type - 1) >= maxObjectResources())
			return false;
		offset = o->resources[type - 1];
	}
	return offset != 0 && (int64)offset < _resourceStream->size();
}

// A payload is a 32-bit size and that many bytes. Each way out after the seek puts the shared
// stream back where it was, so a caller in the middle of its own read is not disturbed. On false,
// out is empty.
bool TovanEngine::loadSizedResourcePayload(byte type, uint16 objectId, ByteArray &out) {
	out.clear();
	uint32 offset = 0;
	if (!resolveResourceFileOffset(type, objectId, offset))
		return false;
	Common::SeekableReadStream &s = *_resourceStream;
	const int64 pos = s.pos();
	s.seek(offset);
	const uint32 n = s.readUint32LE();
	if (n == 0 || n > kMaxPayload || (int64)n > s.size() - s.pos()) {
		s.seek(pos);
		return false;
	}
	out.resize(n);
	if (s.read(out.data(), n) != n) {
		out.clear();
		s.clearErr();
		s.seek(pos);
		return false;
	}
	s.seek(pos);
	return !out.empty();
}

// Strips the 12-byte magic: a payload of 112 bytes gives 100. One that holds nothing but the magic
// returns false with out empty, while a failed load or a wrong magic leaves out as it was.
bool TovanEngine::loadKjrpAnimResource(byte type, uint16 objectId, ByteArray &out) {
	ByteArray payload;
	if (!loadSizedResourcePayload(type, objectId, payload))
		return false;
	if (payload.size() < 12 || memcmp(payload.data(), kAnimMagic, 12) != 0)
		return false;
	out.resize(payload.size() - 12);
	if (!out.empty())
		memcpy(out.data(), payload.data() + 12, out.size());
	return !out.empty();
}

} // End of namespace Tovan
