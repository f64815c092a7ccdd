// The planar-disk edition inside the engine: start-up from the volume archive, scene pictures,
// fonts, interface images and the planar-disk palette rules. Everything is converted into the
// first PC generation's in-memory forms, so the rest of the engine sees the same state.
//
// Palette layout on this edition: 1..15 a sepia ramp for the interface, 17..31 the portrait
// colours, up to 224 scene colours from 0, 224..239 the interface colours at half brightness and
// 240..255 the interface colours.

#include "common/archive.h"
#include "common/debug.h"
#include "common/endian.h"
#include "common/memstream.h"
#include "common/textconsole.h"

#include "tovan/amiga_archive.h"
#include "tovan/amiga_convert.h"
#include "tovan/amiga_objects.h"
#include "tovan/amiga_scene.h"
#include "tovan/game_objects.h"
#include "tovan/tovan.h"

namespace Tovan {

namespace {

const char kArchiveName[] = "tovanamiga";
const int16 kWidth = 320, kHeight = 200;
const uint32 kSceneBytes = (uint32)kWidth * kHeight;
const uint kImageCount = 33;

// Used for the portraits when the set has no "Info" file (12-bit, entries 17..31).
const uint16 kDefaultPortraitColours[15] = {0xBBA, 0xEB8, 0xC96, 0xA74, 0x963, 0x741, 0x000, 0x49E,
                                            0xC00, 0xDDC, 0xEEE, 0x887, 0x776, 0x006, 0x520};
const byte kPanelLevels[8] = {0, 1, 2, 3, 4, 5, 2, 3};

// Interface images 31..33 that the game needs even when the data lacks them.
struct Placeholder {
	uint number;
	uint16 width, height;
	byte colour;
};
const Placeholder kPlaceholders[3] = {{31, 8, 1, 242}, {32, 8, 8, 241}, {33, 8, 1, 243}};

void setVga6(Graphics::Palette &palette, uint entry, uint16 colour) {
	uint8 r, g, b;
	amiga12ToVga6(colour, r, g, b);
	palette.set(entry, r, g, b);
}

// A map of exactly one scene's bytes into a 320 x 200 surface.
void copyMap(const ByteArray &bytes, Graphics::ManagedSurface &surface) {
	if (bytes.size() != kSceneBytes || surface.w < kWidth || surface.h < kHeight)
		return;
	for (int16 y = 0; y < kHeight; y++)
		memcpy(surface.getBasePtr(0, y), bytes.data() + (uint32)y * kWidth, kWidth);
}

void clearSceneArea(Graphics::ManagedSurface &surface) {
	surface.fillRect(Common::Rect(kWidth, kHeight), 0);
}

// Glyph pixels in the interface colours: 1..15 and 17..31 land on 241..255, the rest stay.
byte remapGlyphPixel(byte v) {
	if (v >= 17 && v <= 31)
		return (byte)(v + 224);
	if (v >= 1 && v <= 15)
		return (byte)(v + 240);
	return v;
}

// Decoded glyphs (at most 256) into a glyph table; count and height of the font.
void fillGlyphTable(const Common::Array<AmigaMxffGlyph> &glyphs, GlyphData *table, uint16 &count, uint16 &height) {
	count = 0;
	height = 0;
	for (const AmigaMxffGlyph &g : glyphs) {
		if (count >= Text::kFontSlots)
			break;
		GlyphData &out = table[count++];
		out.code = g.code;
		out.sprite.width = g.width;
		out.sprite.height = g.height;
		out.sprite.pixels = g.pixels;
		for (byte &p : out.sprite.pixels)
			p = remapGlyphPixel(p);
		height = MAX(height, g.height);
	}
}

// The glyphs of font `number` and its bitmap rows; a font the archive holds but that does not
// decode is told, naming its file.
bool readFont(const TovanAmigaArchive &archive, uint16 number, Common::Array<AmigaMxffGlyph> &glyphs, uint16 &rows) {
	ByteArray chunk;
	Common::String source;
	if (!archive.readResource(kAmigaResFont, number, chunk, &source))
		return false;
	if (!decodeAmigaMxffFont(chunk.data(), chunk.size(), glyphs)) {
		Common::fileWarning(source, "font %u is not one this game can show (glyphs taller than %u rows, or none); its "
		                    "text is drawn without it", (uint)number, (uint)kMaxAmigaGlyphHeight);
		return false;
	}
	rows = READ_BE_UINT16(chunk.data() + 8);
	return true;
}

void copyFont(const GlyphData *from, GlyphData *to, uint16 count) {
	for (int j = 0; j < count && j < Text::kFontSlots; j++)
		to[j] = from[j];
}

// The picture the game starts on: the one the information block names, else picture 40, 4 or 1,
// the first of them the archive holds (1 when it holds none: an empty scene).
uint16 startPicture(const TovanAmigaArchive &archive) {
	// A picture the directory lists but its volume does not hold whole is still the one chosen,
	// for the scene change to tell the damaged volume.
	const uint16 named = archive.getInfo().startScene;
	if (named != 0 && archive.listsResource(kAmigaResScene, named))
		return named;
	return archive.listsResource(kAmigaResScene, 40) ? 40 : archive.listsResource(kAmigaResScene, 4) ? 4 : 1;
}

} // End of anonymous namespace

void TovanEngine::readAmigaResources() {
	_amigaArchive.reset(new TovanAmigaArchive());
	if (!_amigaArchive->open())
		error("readAmigaResources(): Failed to open Amiga DataA/Mdir archive");
	SearchMan.add(kArchiveName, _amigaArchive.get(), 0, false);
	TovanAmigaArchive &archive = *_amigaArchive;

	Common::ScopedPtr<Common::SeekableReadStream> table(archive.createSceneTableStream());
	if (!table)
		error("readAmigaResources(): Failed to decompress the Amiga scene table at the start of DataA");
	const uint32 tableSize = (uint32)table->size();
	byte *buffer = (byte *)malloc(tableSize ? tableSize : 1);
	if (!buffer)
		error("readAmigaResources(): Out of memory for scene table");
	if (table->read(buffer, tableSize) != tableSize) {
		free(buffer);
		error("readAmigaResources(): Failed reading the scene table at the start of DataA");
	}
	const Common::String tableName = table->getStreamName();
	table.reset();
	_resourceStream.reset(new Common::MemoryReadStream(buffer, tableSize, DisposeAfterUse::YES));
	_resourceStream->setStreamName(tableName);
	debugC(1, kDebugFilePath, "Amiga scene table loaded (%d bytes), %u scenes, %u archive members", (int)tableSize,
	       (uint)archive.getSceneCount(), (uint)archive.getResourceCount());

	// Interface images: those the information block names, else every sprite 1..33.
	_uiImages.clear();
	_uiImages.resize(kImageCount);
	const AmigaInfoData &info = archive.getInfo();
	auto loadImage = [this](uint16 n) {
		AnimFrame frame;
		if (n != 0 && n <= _uiImages.size() && loadAmigaCursorResource(n, frame))
			_uiImages[n - 1] = frame;
	};
	// The information block's five interface words are panel colours and name its pictures
	// (0: none; a colour names no picture). A word beyond the 256 colours is neither: damage,
	// and when no word names a picture then, the pictures are taken as without the block, so
	// the verbs and cursors are still there.
	bool listed = info.loaded;
	if (listed) {
		bool named = false, damaged = false;
		for (uint i = 0; i < 5; i++) {
			const uint16 n = info.cursorIds[i];
			if (n != 0 && n <= kImageCount && archive.hasResource(kAmigaResObject, n))
				named = true;
			if (n > 255) {
				damaged = true;
				Common::fileWarning("Info", "interface word %u (%u) is neither a colour nor a picture", i + 1, n);
			}
		}
		listed = named || !damaged;
	}
	if (listed) {
		for (uint i = 0; i < 5; i++)
			loadImage(info.cursorIds[i]);
		loadImage(info.extraCursorId);
		for (uint16 n = 24; n <= 26; n++)
			loadImage(n);
	} else {
		for (uint16 n = 1; n <= kImageCount; n++)
			if (archive.hasResource(kAmigaResObject, n))
				loadImage(n);
	}
	// Cursor modes without a picture of their own borrow the first image that has one.
	const AnimFrame *model = nullptr;
	for (const AnimFrame &f : _uiImages)
		if (!f.sprite.empty()) {
			model = &f;
			break;
		}
	if (model) {
		const AnimFrame copy = *model;
		for (uint mode = 19; mode <= 26; mode++)
			if (_uiImages[mode - 1].sprite.pixels.empty())
				_uiImages[mode - 1] = copy;
	}

	applyAmigaUiPalette();
	const bool fontLoaded = loadAmigaMxffFont();

	// Every object member becomes a game object (the interface sprites too: id = number + 1).
	ObjectTable &objects = GameObjects::instance().objects;
	if (objects.size() < kMaxGameObjects)
		objects.resize(kMaxGameObjects);
	Common::ArchiveMemberList members;
	archive.listMembers(members);
	uint made = 0, placed = 0;
	for (const Common::ArchiveMemberPtr &m : members) {
		AmigaResourceType type;
		uint16 number;
		if (!TovanAmigaArchive::parseResourceName(m->getName(), type, number) || type != kAmigaResObject)
			continue;
		const uint16 id = (uint16)(number + 1);
		ByteArray chunk;
		Common::String source;
		if (id < 1 || id > kMaxGameObjects || !archive.readResource(type, number, chunk, &source))
			continue;
		if (!objects[id - 1]) {
			objects.reset(id - 1, new GameObject());
			objects[id - 1]->index = id;
		}
		placed += convertAmigaObject(*objects[id - 1], chunk, source + ": " + m->getName());
		made++;
	}

	if (!objects[0]) {
		objects.reset(0, new GameObject());
		objects[0]->index = 1;
		objects[0]->dataOffset = 1;
	}
	GameObject *hero = objects[0].get();
	hero->sceneIndex = 0;
	hero->position = Common::Point(0, 0);
	hero->orientation = 11;
	Scenes &scenes = Scenes::instance();
	scenes.activeActorId = 1;
	_startActorId = 1;

	const uint16 start = startPicture(archive);
	scenes.currentScene = (uint32)start + 1;

	createSceneSurfaces(kWidth, kHeight);
	_shadeTable.assign(2048, 0);
	_darkRemapTable.resize(256);
	buildAmigaPanelRemapTable();
	_sceneHotspotCount = 0;
	_pathNodeCount = 0;
	_paletteEffectMode = 1;
	_paletteDarkness = 0;
	if (!fontLoaded)
		warning("Amiga: no MXFF font FF_0000 in DataA - text may be missing");

	if (_uiImages.size() < kImageCount)
		_uiImages.resize(kImageCount);
	for (const Placeholder &p : kPlaceholders) {
		AnimFrame &image = _uiImages[p.number - 1];
		if (!image.sprite.empty())
			continue;
		image = AnimFrame();
		image.sprite.width = p.width;
		image.sprite.height = p.height;
		image.sprite.pixels.assign((uint32)p.width * p.height, p.colour);
	}
	debugC(1, kDebugFilePath, "Amiga objects loaded: %u resources, %u anim slots; start MM_%04u (script scene %u)", made,
	       placed, (uint)start, (uint)start + 1);
	changeScene(scenes.currentScene, true);
}

bool TovanEngine::amigaSceneExists(uint32 scene) const {
	if (!_amigaArchive || scene == 0 || scene > 65536)
		return false;
	// Scene 1 would show picture 0, which no scene has.
	return (scene >= 2 && _amigaArchive->hasResource(kAmigaResScene, (uint16)(scene - 1))) ||
	       scene == startPicture(*_amigaArchive) + 1u;
}

bool TovanEngine::loadAmigaSceneBackground(uint32 p) {
	ByteArray chunk;
	Common::String chunkName;
	if (!_amigaArchive || p == 0 || p > 65535 || !_amigaArchive->readResource(kAmigaResScene, (uint16)p, chunk, &chunkName))
		return false;
	const byte *d = chunk.data();
	const uint32 n = chunk.size();

	ByteArray pixels, lineRemap;
	Graphics::Palette decoded(256);
	uint32 used = 0;
	if (!decodeAmigaMxmmSceneBackground(d, n, pixels, decoded, used, lineRemap) || pixels.size() != kSceneBytes ||
	    used == 0)
		return false;
	copyMap(pixels, _backgroundSurface);

	_palette = Graphics::Palette(256);
	_scenePalette = Graphics::Palette(256);
	for (uint j = 0; j < used && j < 256 && j < decoded.size(); j++) {
		byte r, g, b;
		decoded.get(j, r, g, b);
		_scenePalette.set(j, (byte)(r * 63 / 255), (byte)(g * 63 / 255), (byte)(b * 63 / 255));
	}
	const AmigaInfoData &info = _amigaArchive->getInfo();
	if (info.loaded)
		for (uint k = 0; k < 16; k++)
			setVga6(_scenePalette, 240 + k, info.uiColors[k]);
	_amigaPaletteLoaded = true;
	_amigaScenePalette = lineRemap;
	installAmigaPortraitPalette(false);
	buildAmigaPanelRemapTable();
	applyPaletteDarkening();

	clearSceneArea(_depthMap);
	clearSceneArea(_pathfinding.walkMap);
	clearSceneArea(_shadowMask);
	clearSceneArea(_hotspotMap);
	ByteArray walk, depth, third;
	if (extractAmigaMxmmSceneMaps(d, n, walk, depth, third)) {
		copyMap(walk, _pathfinding.walkMap);
		copyMap(depth, _depthMap);
		copyMap(third, _shadowMask);
	}

	_sceneHotspotCount = 0;
	_sceneHotspotIds.clear();
	uint16 hotspotCount = 0;
	Common::Array<uint16> colours;
	if (extractAmigaMxmmSceneHotspotColors(d, n, hotspotCount, colours)) {
		_sceneHotspotCount = hotspotCount;
		_sceneHotspotIds = colours;
	}
	ByteArray hotspots;
	if (extractAmigaMxmmMxccHotspotMap(d, n, hotspots))
		copyMap(hotspots, _hotspotMap);

	_backgroundAnimations.clear();
	_backgroundAnimationBlobs.clear();
	if (amigaMxmmHasMxaaOverlay(d, n))
		debugC(1, kDebugFilePath, "Amiga: MM_%04u has MXAA overlay data (not loaded yet)", (uint)p);

	_pathNodes.clear();
	_pathNodeCount = 0;
	uint16 nodeCount = 0;
	Common::Array<AmigaPathfindingNode> nodes;
	if (extractAmigaMxmmScenePathfinding(d, n, nodeCount, nodes)) {
		_pathNodeCount = nodeCount;
		for (uint m = 0; m < nodes.size(); m++) {
			PathfindingPoint point;
			point.index = (byte)m;
			point.position = Common::Point(nodes[m].x, nodes[m].y);
			for (uint l = 0; l < MIN<uint>(nodes[m].linkCount, 4); l++)
				if (nodes[m].links[l])
					point.neighbours.push_back(nodes[m].links[l]);
			_pathNodes.push_back(point);
		}
	}

	uint16 w[5];
	if (extractAmigaMxmmSceneWalkParams(d, n, w[0], w[1], w[2], w[3], w[4])) {
		_walkDepthThresholdY = w[0];
		_walkDepthScaleFactor = w[1];
		_walkBaseSpeedPct = w[2];
		_paletteEffectMode = w[3] ? w[3] : 1;
		_paletteDarkness = w[4];
	} else {
		_walkDepthThresholdY = _walkDepthScaleFactor = _walkBaseSpeedPct = 100;
		_paletteEffectMode = 1;
		_paletteDarkness = 0;
	}

	_pendingSceneScript.clear();
	_pendingSceneSource = chunkName;
	_pendingSceneStrings.clear();
	(void)extractAmigaMxmmSceneScript(d, n, _pendingSceneScript, _pendingSceneStrings);
	debugC(1, kDebugFilePath,
	       "Amiga: loaded native MM_%04u (script %u bytes, strings %u bytes, pfNodes %u, hotspots %u, walk %u/%u/%u)",
	       (uint)p, (uint)_pendingSceneScript.size(), (uint)_pendingSceneStrings.size(), (uint)_pathNodeCount,
	       (uint)_sceneHotspotCount, (uint)_walkDepthThresholdY, (uint)_walkDepthScaleFactor, (uint)_walkBaseSpeedPct);
	return true;
}

bool TovanEngine::loadAmigaMxffFont() {
	Common::Array<AmigaMxffGlyph> glyphs;
	uint16 rows = 0;
	if (!_amigaArchive || !readFont(*_amigaArchive, 0, glyphs, rows))
		return false;
	_text._planarLineHeight = 0;
	_text.glyphsWritten();
	if (rows > 1)
		_text._planarLineHeight = (uint16)(rows - 1);
	fillGlyphTable(glyphs, _text._glyphs + Text::kDialogueFont, _text._dialogueGlyphCount, _text._dialogueFontHeight);
	if (_text._planarLineHeight == 0 && _text._dialogueFontHeight > 1)
		_text._planarLineHeight = (uint16)(_text._dialogueFontHeight - 1);
	_text._interfaceGlyphCount = _text._dialogueGlyphCount;
	_text._interfaceFontHeight = _text._dialogueFontHeight;
	copyFont(_text.dialogueFont(), _text._glyphs + Text::kInterfaceFont, _text._dialogueGlyphCount);
	debugC(1, kDebugFilePath, "Amiga: loaded MXFF font FF_0000 (%u glyphs, height %u, linePitch %u)",
	       (uint)_text._dialogueGlyphCount, (uint)_text._dialogueFontHeight, (uint)_text._planarLineHeight);
	return _text._dialogueGlyphCount > 0;
}

bool TovanEngine::loadAmigaOverlayFontResource(uint16 number) {
	Common::Array<AmigaMxffGlyph> glyphs;
	uint16 rows = 0;
	if (!_amigaArchive || !readFont(*_amigaArchive, number, glyphs, rows))
		return false;
	_text.glyphsWritten();
	fillGlyphTable(glyphs, _text._glyphs + Text::kOverlayFont, _text._overlayGlyphCount, _text._overlayFontHeight);
	return _text._overlayGlyphCount > 0;
}

bool TovanEngine::loadAmigaOverlayFont(uint8 type) {
	if (type != 0 && _amigaArchive) {
		const uint16 number = _amigaArchive->hasResource(kAmigaResFont, type) ? type : (uint16)(type - 1);
		if (loadAmigaOverlayFontResource(number))
			return true;
	}
	if (_text._dialogueGlyphCount == 0)
		return false;
	_text._overlayGlyphCount = _text._dialogueGlyphCount;
	_text._overlayFontHeight = _text._dialogueFontHeight;
	_text.glyphsWritten();
	copyFont(_text.dialogueFont(), _text._glyphs + Text::kOverlayFont, _text._dialogueGlyphCount);
	return true;
}

bool TovanEngine::loadAmigaCursorResource(uint16 number, AnimFrame &frame) {
	frame = AnimFrame();
	if (!_amigaArchive || number == 0)
		return false;
	ByteArray chunk;
	if (!_amigaArchive->readResource(kAmigaResObject, number, chunk))
		return false;
	uint16 width = 0, height = 0;
	ByteArray pixels;
	if (!TovanAmigaArchive::decodePlanarSprite(chunk.data(), chunk.size(), width, height, pixels))
		return false;
	frame.sprite.width = width;
	frame.sprite.height = height;
	frame.sprite.pixels = pixels;
	return true;
}

void TovanEngine::installAmigaPortraitPalette(bool flag) {
	(void)flag;
	if (_scenePalette.size() != 256)
		_scenePalette.resize(256, true);
	const AmigaInfoData *info = _amigaArchive && _amigaArchive->getInfo().loaded ? &_amigaArchive->getInfo() : nullptr;
	if (!_amigaPaletteLoaded)
		for (uint i = 0; i < 15; i++)
			setVga6(_scenePalette, 17 + i, info ? info->uiColors[1 + i] : kDefaultPortraitColours[i]);
	for (uint k = 0; k < 16; k++) {
		byte r, g, b;
		_scenePalette.get(240 + k, r, g, b);
		_scenePalette.set(224 + k, (byte)(r >> 1), (byte)(g >> 1), (byte)(b >> 1));
	}
}

void TovanEngine::applyAmigaUiPalette() {
	if (!_amigaArchive || !_amigaArchive->getInfo().loaded)
		return;
	const AmigaInfoData &info = _amigaArchive->getInfo();
	if (_scenePalette.size() != 256)
		_scenePalette.resize(256, true);
	_scenePalette.set(0, 0, 0, 0);
	for (uint v = 1; v <= 15; v++) {
		const uint b = v * 63 / 15;
		_scenePalette.set(v, (byte)b, (byte)((b * 3) >> 2), (byte)(b >> 1));
	}
	for (uint i = 1; i <= 15; i++)
		setVga6(_scenePalette, 16 + i, info.uiColors[i]);
	for (uint k = 0; k < 16; k++)
		setVga6(_scenePalette, 240 + k, info.uiColors[k]);
	_amigaPaletteLoaded = false;
	_amigaScenePalette.clear();
	installAmigaPortraitPalette(false);
	buildAmigaPanelRemapTable();
	applyPaletteDarkening();
}

void TovanEngine::buildAmigaPanelRemapTable() {
	if (_darkRemapTable.size() != 256)
		_darkRemapTable.resize(256);
	for (uint i = 0; i < 256; i++) {
		byte r = 0, g = 0, b = 0;
		if (i < _scenePalette.size())
			_scenePalette.get(i, r, g, b);
		const uint sum = r * 15 / 63 + g * 15 / 63 + b * 15 / 63;
		const uint level = MIN<uint>(7, 7 - MIN<uint>(7, sum / 24));
		_darkRemapTable[i] = (byte)(kPanelLevels[level] - 16);
	}
}

} // End of namespace Tovan
