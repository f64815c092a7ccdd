/*
 * Moves the engine into a scene: changeScene loads the pictures, maps, path nodes and animations,
 * rebuilds the view's characters from the objects standing there, then swaps in the scene's script
 * and strings. The loader depends on the data format (Amiga, V1 or V2), and each one fills the
 * same engine fields. The V1 and V2 loaders read the shared resource stream strictly in order, so
 * a field skipped or added shifts everything after it. The remaining functions load an overlay
 * font from that stream and redraw parts of the V1 depth map under background animations.
 */
#include "tovan/scene.h"

#include "common/memstream.h"
#include "common/stream.h"
#include "common/textconsole.h"

#include "tovan/amiga_archive.h"
#include "tovan/amiga_convert.h"
#include "tovan/characters.h"
#include "tovan/pictures.h"
#include "tovan/scriptexecutor/script_executor.h"
#include "tovan/resources.h"
#include "tovan/tovan.h"
#include "tovan/view1.h"

namespace Tovan {

namespace {

const uint kSceneRowBuffer = 800;
// Checked before a V2 animation blob is allocated; a record giving a larger size keeps an empty
// blob.
const uint32 kMaxSceneBlob = 16777215;

// A character made for an object stops where the object stands, and the object's stored walk
// says so.
void startStanding(TovanEngine &engine, Character &c, GameObject *object) {
	c.object = object;
	if (engine._scriptExecutor) {
		// The character is freshly made, so the object's stored walk is restored first; saving
		// without that would overwrite the object with a new character's defaults. The reset sits
		// between the two calls so that the stopped path is what gets saved.
		engine._scriptExecutor->restoreWalkRuntime(&c, object);
		resetCharacterWalkPath(&c);
		engine._scriptExecutor->saveWalkRuntime(&c, object);
	} else {
		resetCharacterWalkPath(&c);
	}
}

Common::ScopedPtr<Character> makeCharacter(TovanEngine &engine, GameObject *object) {
	Common::ScopedPtr<Character> c(new Character());
	startStanding(engine, *c, object);
	return c;
}

// What making an object's character leaves in the object, without the character.
void standWithoutCharacter(TovanEngine &engine, GameObject *object) {
	// Without an executor nothing would be written back to the object, so a temporary character
	// would serve no purpose.
	if (!engine._scriptExecutor)
		return;
	Character c;
	startStanding(engine, c, object);
}

} // End of anonymous namespace

// Scene numbers start at 1 and entries are 12 bytes long: scene 1 lies at directoryOffset itself,
// scene 3 at directoryOffset + 24. Scene 0 has no entry and would land 12 bytes before the
// directory.
uint32 sceneDirectoryEntry(uint32 directoryOffset, uint32 scene) {
	return directoryOffset + 12 * scene - 12;
}

// With runEntry false neither the palette is marked pending nor the entry scripts run. With
// withCharacters false the view's list stays empty, yet each object entering the scene still gets
// its stored walk stopped.
void TovanEngine::changeScene(unsigned long sceneId, bool runEntry, bool withCharacters) {
	const uint32 s = (uint32)sceneId;
	const bool amiga = isAmiga();
	_backgroundAnimations.clear();
	_backgroundAnimationBlobs.clear();
	_pathfinding.clearAreaOverrides();
	if (amiga) {
		// The planar-disk scene reader leaves the scene's script and strings here.
		_pendingSceneScript.clear();
		_pendingSceneStrings.clear();
	}
	// The graphics come first because a failure ends the engine here, before the view, the
	// characters or the scene numbers have been touched.
	if (!loadSceneGraphics(s))
		error("%schangeScene(): Failed to load scene graphics for scene %u",
		      _resourceStream ? _resourceStream->streamPrefix().c_str() : "", s);
	_hudPage = 1;
	_hudToggle = 0;
	_bottomHudVisible = true;

	View1 *view = View1::find();
	// On V1 and V2 data a missing view ends the change here, with currentScene and the script
	// still those of the old scene. Amiga data goes on to load the script without a view.
	if (!view && !amiga)
		return;

	Scenes &scenes = Scenes::instance();
	if (view) {
		if (!amiga) {
			view->_background.copyFrom(_backgroundSurface);
			if (runEntry)
				view->_palettePending = 1;
			view->handleTextBoxInput();
			view->_textLines.clear();
			view->_speechActShown = false;
			view->_speechAct = SpeechActData();
			// The game view keeps no selected panel object or second panel word of its own:
			// closing the panel (state 0) is all that is left to reset there.
			view->_panelState = View1::kPanelNone;
			view->clearOverlayTextEntries();
			if (_scriptExecutor) {
				_scriptExecutor->_invAction = false;
				_scriptExecutor->_invCombine = false;
			}
		}

		// The view owns its characters, so their walks must be saved into the objects before the
		// list is cleared and the characters destroyed.
		for (const Common::ScopedPtr<Character> &c : view->_characters)
			if (c->object && _scriptExecutor)
				_scriptExecutor->saveWalkRuntime(c.get(), c->object);
		view->_characters.clear();
		view->flushPendingCharacterDeletes();

		// On planar-disk data the objects were read whole at start-up: nothing is loaded here.
		auto enter = [&](GameObject *o) {
			if (withCharacters)
				view->_characters.push_back(makeCharacter(*this, o));
			else
				standWithoutCharacter(*this, o);
		};
		GameObject *protagonist = GameObjects::getObjectByIndex((uint16)scenes.activeActorId);
		// The protagonist enters ahead of the others and so comes first in the character list. On
		// V2 its data is reloaded, but it enters even if that load fails, unlike the other
		// objects.
		if (protagonist && protagonist->sceneIndex == s) {
			if (isV2())
				(void)loadObjectData(protagonist);
			enter(protagonist);
		}
		for (const Common::ScopedPtr<GameObject> &o : GameObjects::instance().objects) {
			// The protagonist was handled above; letting it through here would give it a second
			// character.
			if (!o || o->sceneIndex != s || o->index == scenes.activeActorId || o->dataOffset == 0)
				continue;
			if (!amiga && !loadObjectData(o.get()))
				continue;
			enter(o.get());
		}
		// Runs once the list is complete, since the characters it has to cover were replaced
		// above.
		view->rebuildCharacterLookupTable();
		if (amiga) {
			view->_background.copyFrom(_backgroundSurface);
			if (runEntry)
				view->_palettePending = 1;
		}
	}

	// Characters were made while currentScene still named the scene being left. Re-entering the
	// same scene makes both numbers equal.
	scenes.previousScene = scenes.currentScene;
	scenes.currentScene = s;

	// The executor borrows a raw pointer to the script that Scenes owns, so it must let go before
	// the streams are released and get the new pointer after they are replaced.
	if (_scriptExecutor) {
		_scriptExecutor->releaseObjectStream();
		_scriptExecutor->setScript(nullptr);
	}
	scenes.releaseStreams();
	if (amiga) {
		takeAmigaSceneScript(scenes);
	} else {
		// The resource stream cannot be null here: both non-Amiga graphics loaders fail without
		// one, and that stops the engine earlier.
		scenes.sceneScript.reset(Scenes::readSceneScript(s, _resourceStream.get()));
		scenes.sceneStrings.reset(Scenes::readSceneStrings(s, _resourceStream.get()));
		scenes.specialAnimOffsets = Scenes::readSpecialAnimsOffsets(s, _resourceStream.get());
	}
	if (_scriptExecutor)
		_scriptExecutor->setScript(scenes.sceneScript.get());

	_pathfinding.clearWalkOverrides();
	for (uint16 &o : _hotspotOverrides)
		o = 0xFFFF;
	// Placed after the scene numbers and script are in place but before the entry scripts run, so
	// their effects are not yet part of the state being saved.
	if (!amiga)
		saveAutosaveIfEnabled();
	// The view test matters for Amiga data alone, as the other formats have already returned when
	// there is no view.
	if (runEntry && _scriptExecutor && (view || !amiga))
		_scriptExecutor->runSceneEntryScriptPasses();
}

// Hands the script and strings left by the graphics loader over to Scenes. The pending buffers are
// emptied as they are taken, so they serve one scene change and cannot leak into the next.
void TovanEngine::takeAmigaSceneScript(Scenes &scenes) {
	ByteArray script = _pendingSceneScript, strings = _pendingSceneStrings;
	Common::String source = _pendingSceneSource;
	_pendingSceneScript.clear();
	_pendingSceneStrings.clear();
	_pendingSceneSource.clear();
	// Without a script of the scene's own, the resource stream may hold one in object form.
	if (script.empty() && _resourceStream) {
		Common::SeekableReadStream &st = *_resourceStream;
		source = st.getStreamName();
		ByteArray whole((uint32)st.size());
		st.seek(0);
		// A short read skips the parsing and leaves the script empty, instead of parsing a buffer
		// that is partly unfilled.
		if (whole.empty() || st.read(whole.data(), whole.size()) == whole.size()) {
			AmigaMxooInfo info;
			if (parseAmigaMxoo(whole.data(), whole.size(), info)) {
				(void)extractAmigaScript(whole.data(), whole.size(), script);
				// Strings that came with the scene take precedence; the block from the object file
				// fills in when there are none.
				if (strings.empty())
					(void)extractAmigaStringBlock(whole.data(), whole.size(), strings);
			}
		}
		// Clears the state a read up to the end may leave on the shared stream. The position is
		// not put back, so later readers have to seek first.
		st.clearErr();
	}
	scenes.sceneScript.reset(copyIntoOwnedStream(script));
	// The stream is used straight away, so copyIntoOwnedStream has to return one even for an empty
	// script.
	scenes.sceneScript->setStreamName(source);
	scenes.sceneStrings.reset(copyIntoOwnedStream(strings));
	scenes.specialAnimOffsets.clear();
}

bool TovanEngine::loadSceneGraphics(uint32 scene) {
	if (!isAmiga())
		return isV2() ? loadSceneGraphicsV2(scene) : loadSceneGraphicsV1(scene);
	// Pictures are numbered one below their scene: scene 5 uses picture 4. Scenes 0 and 1 both
	// give 0, which is never looked up and ends in the blank scene below.
	const uint32 picture = scene ? scene - 1 : 0;
	if (picture != 0 && loadAmigaSceneBackground(picture))
		return true;
	// A picture the directory lists and its volume does not hold is a damaged game, not a scene
	// without a picture: an empty scene would leave the player nothing to do. Either file may be
	// the damaged one (the volume cut, the directory's record wrong): both are named.
	const Common::String volume =
	    _amigaArchive && picture && picture <= 0xFFFF ? _amigaArchive->damagedVolumeOf(kAmigaResScene, (uint16)picture) : "";
	if (!volume.empty())
		error("%s: the picture of scene %u (MM_%04u) is not whole in the file where Mdir places it", volume.c_str(), scene,
		      picture);
	// Blank fallback: picture and maps are zeroed, there are no hotspots or path nodes, and the
	// walk values are a neutral 100. It returns true, so changeScene carries on and the scene's
	// script still runs.
	const Common::Rect area(320, 200);
	_backgroundSurface.fillRect(area, 0);
	_depthMap.fillRect(area, 0);
	_pathfinding.walkMap.fillRect(area, 0);
	_shadowMask.fillRect(area, 0);
	_hotspotMap.fillRect(area, 0);
	_sceneHotspotCount = 0;
	_pathNodeCount = 0;
	_walkDepthThresholdY = _walkDepthScaleFactor = _walkBaseSpeedPct = 100;
	_paletteEffectMode = 1;
	_paletteDarkness = 0;
	applyAmigaUiPalette();
	warning("Amiga: no MM_%04u in DataA (script scene %u)", picture, scene);
	return true;
}

bool TovanEngine::loadSceneGraphicsV1(uint32 s) {
	if (!_resourceStream.get())
		return false;
	Common::SeekableReadStream &st = *_resourceStream;
	// V1 entries are 12 bytes long too, with the graphics offset first: scene 3 has its entry at
	// byte 40. The next two words are read past here; the first of them is fetched again further
	// down.
	st.seek(12 * s + 4);
	const uint32 g = st.readUint32LE();
	st.readUint32LE();
	st.readUint32LE();
	// The graphics offset comes from the file: one that points nowhere fails the scene (and
	// the scene change stops the engine) instead of decoding the file's header as a picture,
	// and so does one too close to the end for the graphics to be there: the picture and the
	// four maps of 200 rows, each row at least its length word, and the palettes between them.
	const int64 kLeastGraphicsBytes = 5 * 200 * 2 + 768 + 256 + 3;
	// The minimum works out at 2000 + 768 + 256 + 3 = 3027 bytes.
	if (g == 0 || g >= st.size() || st.size() - (int64)g < kLeastGraphicsBytes)
		return false;
	st.seek(g);

	_scenePictures.decodeRows(st, _backgroundSurface, screenWidth(), gameHeight(), kSceneRowBuffer, false);
	readPalette(st, _scenePalette);
	// _scenePalette keeps the 6-bit values as read, while _palette is the copy expanded to 8 bits.
	_palette = _scenePalette;
	expandPalette6To8(_palette);
	_darkRemapTable.resize(256);
	st.read(_darkRemapTable.data(), 256);
	st.readByte();
	st.readByte();
	st.readByte();

	// The array follows the order of the maps in the stream. Each image starts where the previous
	// one ended, so reordering the entries would decode the wrong data into each map.
	Graphics::ManagedSurface *maps[4] = { &_depthMap, &_pathfinding.walkMap, &_shadowMask, &_hotspotMap };
	for (Graphics::ManagedSurface *m : maps) {
		readRLEImageInto(st.pos(), st, *m, &_scenePictures);
		// This copy stays free of animation changes, so updateBackgroundAnimationDepthMap can
		// restore pixels from it. It has to be taken before the animations are applied below.
		if (m == &_depthMap)
			copySurfaceUnlessSame(_baseDepthMap, _depthMap);
	}

	_pathNodes.clear();
	// Sixteen records of 10 bytes are read whatever _pathNodeCount later says. The neighbour count
	// comes from the file and is capped at the four bytes read: a count of 9 yields 4 neighbours.
	for (uint k = 0; k < 16; k++) {
		PathfindingPoint node;
		node.index = (byte)k;
		const int16 x = (int16)st.readUint16LE(), y = (int16)st.readUint16LE();
		node.position = Common::Point(x, y);
		byte neighbours[4];
		st.read(neighbours, 4);
		const uint16 count = st.readUint16LE();
		for (uint n = 0; n < MIN<uint>(count, 4); n++)
			node.neighbours.push_back(neighbours[n]);
		_pathNodes.push_back(node);
	}
	_sceneHotspotCount = st.readUint16LE();
	_sceneHotspotIds.resize(16);
	for (uint16 &id : _sceneHotspotIds)
		id = st.readUint16LE();

	readBackgroundAnimations(st);
	// Needs the walk map, the base depth map and the animations, all loaded by now. It leaves the
	// stream alone, so reading resumes right behind the animations.
	updateAllBackgroundAnimationDepthMaps();

	_pathNodeCount = st.readUint16LE();
	st.readUint16LE();
	st.readUint16LE();
	_walkDepthThresholdY = st.readUint16LE();
	_walkDepthScaleFactor = st.readUint16LE();
	_walkBaseSpeedPct = st.readUint16LE();
	_paletteEffectMode = st.readUint16LE();
	_paletteDarkness = st.readUint16LE();

	// Back to the second word of the directory entry: for scene 3, 52 - 8 = 44, right after the
	// graphics offset at 40. A zero or out-of-range block leaves _sceneDataOffsets empty without
	// failing the scene.
	st.seek((uint16)(12 * s + 16) - 8);
	const uint32 block = st.readUint32LE();
	_sceneDataOffsets.clear();
	if (block != 0 && block < st.size()) {
		st.seek(block);
		for (uint k = 0; k < 32; k++)
			_sceneDataOffsets.push_back(st.readUint32LE());
	}
	// Comes last, once _paletteEffectMode and _paletteDarkness hold this scene's values.
	applyPaletteDarkening();
	return true;
}

bool TovanEngine::loadSceneGraphicsV2(uint32 s) {
	if (!_resourceStream.get())
		return false;
	Common::SeekableReadStream &st = *_resourceStream;
	st.seek(sceneDirectoryEntry(_tqzDirectoryOffset, s));
	const uint32 g = st.readUint32LE();
	st.readUint32LE();
	st.readUint32LE();
	if (g == 0 || g >= st.size())
		return false;
	st.seek(g);
	if (!readMegaPicImage(&st, 640, 400, _backgroundSurface))
		return false;
	readPalette(st, _scenePalette);
	_palette = _scenePalette;
	expandPalette6To8(_palette);
	_darkRemapTable.resize(256);
	st.read(_darkRemapTable.data(), 256);
	st.readByte();
	st.readByte();
	st.readByte();
	_shadeTable.clear();
	_shadeTable.resize(8192, 0);
	if (st.read(_shadeTable.data(), 8192) != 8192)
		return false;

	Graphics::ManagedSurface temp;
	if (!readMegaPicImage(&st, 640, 400, temp))
		return false;
	_depthMap.copyFrom(temp);
	// Picture and depth map are stored at 640x400, but these three at 320x200, so they are doubled
	// to match. For the same reason the node, animation and threshold coordinates below are
	// multiplied by 2.
	Graphics::ManagedSurface *halfMaps[3] = { &_pathfinding.walkMap, &_shadowMask, &_hotspotMap };
	for (Graphics::ManagedSurface *m : halfMaps) {
		if (!readMegaPicImage(&st, 320, 200, temp))
			return false;
		scaleSurface2x(temp, *m);
	}

	_pathNodes.clear();
	for (uint k = 0; k < 16; k++) {
		PathfindingPoint node;
		node.index = (byte)k;
		const uint16 x = st.readUint16LE(), y = st.readUint16LE();
		// Doubling wraps in 16 bits, which keeps negative coordinates right: 0xFFFF is -1 and
		// becomes 0xFFFE, or -2.
		node.position = Common::Point((int16)(uint16)(x * 2), (int16)(uint16)(y * 2));
		byte neighbours[8];
		// A V2 record is 22 bytes: position 4, neighbours 8, skipped 8, count 2. At most the first
		// four neighbours are used.
		st.read(neighbours, 8);
		st.skip(8);
		const uint16 count = st.readUint16LE();
		for (uint n = 0; n < MIN<uint>(count, 4); n++)
			node.neighbours.push_back(neighbours[n]);
		_pathNodes.push_back(node);
	}
	st.skip(352);
	_sceneHotspotCount = st.readUint16LE();
	_sceneHotspotIds.resize(32);
	for (uint16 &id : _sceneHotspotIds)
		id = st.readUint16LE();

	// A record takes 15 bytes at least.
	const uint32 count = recordsInStream(st, st.readUint16LE(), 15);
	_backgroundAnimations.clear();
	_backgroundAnimationBlobs.clear();
	// Both arrays are sized together because an animation and its blob are matched by index.
	_backgroundAnimations.resize(count);
	_backgroundAnimationBlobs.resize(count);
	for (uint i = 0; i < count; i++) {
		BackgroundAnimation &a = _backgroundAnimations[i];
		BackgroundAnimationBlob &b = _backgroundAnimationBlobs[i];
		const int16 x = st.readSint16LE(), y = st.readSint16LE();
		const uint32 size = st.readUint32LE();
		b.blob.clear();
		if (size >= 1 && size <= kMaxSceneBlob) {
			// Compared with what is left in the file before allocating, so a wrong size fails the
			// scene without reserving up to 16 MB.
			if ((int64)size > st.size() - st.pos())
				return false;
			b.blob.resize(size);
			if (st.read(b.blob.data(), size) != size)
				return false;
			// Its frames past its bytes are not drawn (nor decoded): the file is told.
			if (!BackgroundAnimationBlob::framesFit(b.blob))
				Common::fileWarning(st, "the scene's animation %u has frames or a sequence reaching past its %u bytes or starting past 64 KB; they are not shown",
				                    i + 1, size);
		}
		b.param1 = st.readUint16LE();
		st.readByte();
		const byte halfX = st.readByte(), halfY = st.readByte();
		b.param2 = st.readByte();
		st.readByte();
		// The half flags restore the odd pixel lost at half resolution: x = 50 gives 100, or 101
		// when halfX is nonzero.
		const int16 px = (int16)(uint16)(x * 2 + (halfX ? 1 : 0)), py = (int16)(uint16)(y * 2 + (halfY ? 1 : 0));
		a.x = (uint16)px;
		a.y = (uint16)py;
		b.x = px;
		b.y = py;
		a.decodeFrom(b.blob);
	}

	_pathNodeCount = st.readUint16LE();
	// All 16 nodes were read above, so a count of zero or beyond the table falls back to 16.
	if (_pathNodeCount == 0 || _pathNodeCount > 16)
		_pathNodeCount = 16;
	st.readUint16LE();
	st.readUint16LE();
	_walkDepthThresholdY = (uint16)(st.readUint16LE() * 2);
	_walkDepthScaleFactor = st.readUint16LE();
	_walkBaseSpeedPct = st.readUint16LE();
	_paletteEffectMode = st.readUint16LE();
	_paletteDarkness = st.readUint16LE();

	st.seek(_tqzDirectoryOffset + 12 * s - 8);
	const uint32 block = st.readUint32LE();
	_sceneDataOffsets.clear();
	clearDeltaAnim();
	if (block != 0 && block < st.size()) {
		const int64 pos = st.pos();
		st.seek(block);
		for (uint k = 0; k < 128; k++)
			_sceneDataOffsets.push_back(st.readUint32LE());
		// eos is set by reading past the end, so a table ending exactly with the file is kept. One
		// cut short is dropped whole, as its last offsets would not be real.
		if (st.eos()) {
			_sceneDataOffsets.clear();
			st.clearErr();
		}
		st.seek(pos);
	}
	applyPaletteDarkening();
	return true;
}

// Replaces the overlay glyphs with a font from the resource file. The stream position is put back
// on both exits after the seek, and a count outside 1 to 256 is rejected before the current font
// is touched.
bool TovanEngine::loadOverlayFont(byte type, uint16 objectId) {
	if (isAmiga())
		return loadAmigaOverlayFont(type);
	uint32 offset = 0;
	if (!resolveResourceFileOffset(type, objectId, offset))
		return false;
	Common::SeekableReadStream &s = *_resourceStream;
	const int64 pos = s.pos();
	s.seek(offset + 16);
	const uint16 count = s.readUint16LE();
	if (count == 0 || count > 256) {
		s.seek(pos);
		return false;
	}
	_text._overlayGlyphCount = count;
	_text._overlayFontHeight = 0;
	_text.glyphsWritten();
	for (uint i = 0; i < count; i++) {
		GlyphData &g = _text._glyphs[Text::kOverlayFont + i];
		g.readFromMemory(&s);
		// The font is as high as its tallest glyph: heights 7, 9 and 8 give 9.
		if (g.sprite.height > _text._overlayFontHeight)
			_text._overlayFontHeight = g.sprite.height;
	}
	if (isV1())
		_text.addIntroFontFallbacks();
	s.clearErr();
	s.seek(pos);
	return true;
}

// Rewrites the depth map beneath the visible pixels of one animation's current image. It does
// nothing on V2, for an index out of range, or for a blob whose image does not fit its bytes.
void TovanEngine::updateBackgroundAnimationDepthMap(uint index) {
	if (isV2() || _baseDepthMap.empty() || index >= _backgroundAnimationBlobs.size() || index >= _backgroundAnimations.size())
		return;
	const ByteArray &active = _backgroundAnimationBlobs[index].activeBlob();
	if (active.empty())
		return;
	// advanceAnimFrame works on a copy so that looking up the image offset does not alter the
	// running animation.
	ByteArray copy = active;
	const uint16 h = BackgroundAnimationBlob::advanceAnimFrame(copy, false, 0);
	if (h == 0 || (uint32)h + 10 > active.size())
		return;
	const byte *head = active.data() + h;
	const int16 dx = (int16)READ_LE_UINT16(head), dy = (int16)READ_LE_UINT16(head + 2);
	const uint16 w = READ_LE_UINT16(head + 6), hh = READ_LE_UINT16(head + 8);
	// The image is a 10-byte header followed by one byte per pixel: at h = 40, a 16x8 image needs
	// 40 + 10 + 128 = 178 bytes. The 64-bit product avoids int overflow with large sizes.
	if (w == 0 || hh == 0 || (uint64)h + 10 + (uint64)w * hh > active.size())
		return;
	const BackgroundAnimation &anim = _backgroundAnimations[index];
	// Offsets are signed and x gets one extra pixel: anim.x = 100 with dx = -4 starts at column
	// 97. The start may lie off the map, hence the clipping per pixel below.
	const int16 x0 = (int16)(uint16)(anim.x + dx + 1), y0 = (int16)(uint16)(anim.y + dy);
	const uint16 frame = BackgroundAnimationBlob::getCurrentPixelFrameNumber(active);
	const byte *px = head + 10;
	for (int j = 0; j < hh; j++) {
		for (int i = 0; i < w; i++) {
			if (px[j * w + i] == 0)
				continue;
			const int tx = x0 + i, ty = y0 + j;
			if (tx < 0 || ty < 0 || tx >= _depthMap.w || ty >= _depthMap.h)
				continue;
			byte *target = (byte *)_depthMap.getBasePtr(tx, ty);
			// Past frame 1 the walk map's value becomes the depth if below 200: 37 is written, 200
			// leaves the pixel alone. At frame 0 or 1 the original depth is restored. Note that
			// walkabilityAt takes y before x.
			if (frame > 1) {
				const uint16 walk = _pathfinding.walkabilityAt((int16)ty, (int16)tx);
				if (walk < 200)
					*target = (byte)walk;
			} else if (tx < _baseDepthMap.w && ty < _baseDepthMap.h) {
				*target = *(const byte *)_baseDepthMap.getBasePtr(tx, ty);
			}
		}
	}
}

void TovanEngine::updateAllBackgroundAnimationDepthMaps() {
	// Runs in index order, so where two animations write the same pixel the later one's value
	// stands.
	for (uint i = 0; i < _backgroundAnimationBlobs.size(); i++)
		updateBackgroundAnimationDepthMap(i);
}

} // End of namespace Tovan
