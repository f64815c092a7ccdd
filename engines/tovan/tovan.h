#ifndef TOVAN_TOVAN_H
#define TOVAN_TOVAN_H

// The engine object: at once the host Engine and the root of the user-interface tree. It owns
// the interpreter, the open resource file, the scene surfaces, palettes and tables, answers the
// data-version questions every part of the engine asks, runs the start-up sequence and supplies
// the per-frame step that the frame loop calls.
//
// Data versions: 1 first generation (320x200), 2 second generation (640x400 with a native
// bottom HUD), 0 before loading and for the planar-disk edition, which behaves as 320x200.

#include "common/array.h"
#include "common/error.h"
#include "common/hash-str.h"
#include "common/hashmap.h"
#include "common/path.h"
#include "common/ptr.h"
#include "common/rect.h"
#include "common/savefile.h"
#include "common/serializer.h"
#include "common/str-array.h"
#include "common/str.h"
#include "common/types.h"
#include "engines/advancedDetector.h"
#include "audio/mixer.h"
#include "engines/engine.h"
#include "graphics/managed_surface.h"
#include "graphics/palette.h"

#include "tovan/animation.h"
#include "tovan/cursor.h"
#include "tovan/events/events.h"
#include "tovan/game_objects.h"
#include "tovan/pathfinding.h"
#include "tovan/pictures.h"
#include "tovan/text.h"

namespace Common {
class MemoryReadStream;
class SeekableReadStream;
class WriteStream;
class DumpFile;
}

namespace Tovan {

// What the records of a file of fileSize bytes may hold together once read (objects' frames,
// delta strips, names): a small multiple of its bytes, so that records naming the same bytes
// again and again cannot make a small file a large one.
inline uint64 decodedBytesAllowed(int64 fileSize) {
	return 4 * (uint64)MAX<int64>(fileSize, 0);
}

// Why the second generation's games cannot be saved or loaded.
extern const char kNoSavesInThisEdition[];

// Tells the player, on the screen, why a save or a load asked for in the game failed; nothing
// for a success.
void tellSaveOrLoadFailure(const Common::Error &error);

class Music;
class TovanAmigaArchive;
namespace Script {
class ScriptExecutor;
}

// Debug channels of the engine.
enum TovanDebugChannel {
	kDebugGraphics = 1,
	kDebugPath = 2,
	kDebugFilePath = 8,
	kDebugInput = 16,
	kDebugScript = 32,
	kDebugImGui = 100008
};

// One button of the native bottom HUD (second generation).
struct HudButton {
	int16 x = 0;
	int16 y = 0;
	uint16 normalFrame = 0;
	uint16 activeFrame = 0;
	uint16 pressedFrame = 0;
	uint16 actionId = 0;
	uint16 page = 0;
	AnimFrame normalImage;
	AnimFrame activeImage;
	AnimFrame pressedImage;
	ByteArray blob;
	uint16 step = 0;
	uint16 width = 0;
	uint16 height = 0;
	ByteArray pixels;
};

class TovanEngine : public Engine, public Events {
public:
	// The scene the game is in (0 before the first), for tools outside the engine's library.
	uint32 currentSceneNumber() const;

	// --- Delta animation player (area: delta) ---
	// A sound the script ties to a delta animation frame: the file named as the script gave
	// it, played when the 0-based frame shows; duck lowers the MIDI file music.
	struct DeltaSfxEvent {
		uint16 frame = 0;
		bool duck = false;
		Common::String file;
	};
	// One changed run of a screen row: the row and its segment/packet coded pixels.
	struct DeltaStrip {
		uint16 row = 0;
		Common::Array<unsigned char> data;
	};
	struct DeltaFrame {
		Common::Array<DeltaStrip> strips;
	};
	// State of the full-screen delta animation player. Frame indexes are 0-based.
	struct DeltaAnimState {
		bool loaded = false;
		bool playing = false;
		uint16 frameCount = 0;
		uint16 lastFrame = 0;
		uint16 ticksPerFrame = 1;
		uint16 tickCount = 0;
		uint16 currentFrame = 0;
		// The inclusive screen rectangle the animation paints into; the script sets it.
		uint16 clipLeft = 0, clipTop = 0, clipRight = 0, clipBottom = 0;
		Graphics::Palette palette = Graphics::Palette(256);
		Common::Array<DeltaFrame> frames;
		// The frame sounds (at most 32).
		Common::Array<DeltaSfxEvent> sfxEvents;
		// Empties the player; the clip rectangle becomes the whole width x height area.
		void clear(int width, int height);
	};
	struct TranslationEntry {
		Common::StringArray strings;
	};
	struct SavePanelLayout {
		uint16 values[7] = {};
	};

	TovanEngine(OSystem *system, const ADGameDescription *description);
	~TovanEngine() override;

	// --- Host Engine ---
	Common::Error run() override;
	// The host's engine features 1..4: return to launcher, loading and saving during the game,
	// and the host's unnamed feature 4.
	bool hasFeature(EngineFeature f) const override;
	void syncSoundSettings() override;
	Common::Error loadGameState(int slot) override;
	// Slots 100 to 109 are the game's own save files, which only the game writes.
	Common::Error saveGameState(int slot, const Common::String &desc, bool isAutosave = false) override;
	Common::Error loadGameStream(Common::SeekableReadStream *stream) override;
	bool canLoadGameStateCurrently(Common::U32String *msg = nullptr) override;
	Common::Error saveGameStream(Common::WriteStream *stream, bool isAutosave = false) override;
	bool canSaveGameStateCurrently(Common::U32String *msg = nullptr) override;
	// Both need the first generation's game view; the second generation's games are neither
	// saved nor loaded. The reason goes to msg.
	bool canSaveOrLoad(Common::U32String *msg) const;
	void getHotspotPositions(Common::Array<Graphics::HotspotInfo> &positions) override;
	bool hotspotDirty() const override;
	bool shouldQuit() const override;
	bool tick() override;

	// --- Frame loop inputs ---
	uint32 frameLoopTickMs() const override { return timerTickMs(); }
	uint16 frameLoopTicksPerFrame() const override { return ticksPerGameFrame(); }
	uint16 frameLoopSpeedMode() const override { return _gameSpeedMode; }
	void onGameViewReady() override;

	// --- Data version and layout ---
	bool isV1() const { return _dataVersion == 1; }
	bool isV2() const { return _dataVersion == 2; }
	bool isAmiga() const;
	bool isDemo() const;
	Common::Platform getPlatform() const;
	uint32 getFeatures() const;
	const char *getGameId() const;
	int16 screenWidth() const { return isV2() ? 640 : 320; }
	int16 screenWidthLast() const { return screenWidth() - 1; }
	int16 gameHeight() const { return isV2() ? 400 : 200; }
	int16 gameHeightLast() const { return gameHeight() - 1; }
	int16 screenHeight() const;
	// Engine::enhancementEnabled, asked again of the configuration only once it changed (the
	// view asks many times a frame).
	bool enhancementEnabled(int cls) const;
	uint32 timerTickMs() const { return isV2() ? 55 : 46; }
	uint16 ticksPerGameFrame() const { return isV2() ? 1 : 2; }
	uint16 maxAnimSlots() const { return isV2() ? 38 : 21; }
	uint16 maxOrientations() const { return maxAnimSlots() - 1; }
	uint16 overloadAnimSlot() const { return maxAnimSlots(); }
	uint16 maxHotspots() const { return isV2() ? 32 : 16; }
	uint16 maxObjectResources() const { return kObjectResourceCount; }
	bool scriptValuesHaveHighWord() const { return isV2(); }
	bool scriptVarIndexHasPaddingWord() const { return isV2(); }
	int16 scaleScriptCoord(int16 v) const { return isV2() ? (int16)(uint16)((uint16)v * 2) : v; }
	byte depthThresholdForY(int y) const { return isV2() ? (byte)((uint16)y >> 1) : (byte)y; }
	uint32 getTqzDirectoryOffset() const { return _tqzDirectoryOffset; }
	int dialogPadW() const { return isAmiga() ? 8 : 18; }
	int dialogPadH() const { return isAmiga() ? 8 : 16; }
	int dialogTextInset() const { return isAmiga() ? 4 : 9; }
	int dialogLineGap() const { return 2; }
	int portraitBorderPad() const { return isAmiga() ? 2 : 13; }
	int portraitContentInset() const { return isAmiga() ? 1 : 7; }
	int portraitTextGap() const { return isAmiga() ? 10 : 18; }
	int dialogLineHeight() const;
	bool hasNativeHudAssets() const { return _hudPanelHeight != 0 && _hudMegapicHeight != 0; }
	bool isBottomHudVisible() const { return _bottomHudVisible; }
	Music *getMusic() const { return _music.get(); }
	TovanAmigaArchive *getAmigaArchive() const { return _amigaArchive.get(); }
	Script::ScriptExecutor *getScriptExecutor() const { return _scriptExecutor.get(); }
	int getDataVersion() const { return _dataVersion; }

	// --- Operations with effects ---
	// Stores (mode as u16) mod 3 and writes it back to "tovan_game_speed_mode".
	void setGameSpeedMode(int mode);
	void scheduleRun(bool sceneInit);
	void runScriptExecutor(bool sceneInit);
	uint16 scaledMusicVolume(uint16 attenuation) const;
	void initInventoryIconIndices();
	void softRestart();
	// Text-to-speech hooks: no output.
	void setTTSVoice(int voice) { (void)voice; }
	void sayText(const Common::String &text, int action = 0, int voice = 0) { (void)text, (void)action, (void)voice; }
	void stopTextToSpeech() {}

	// --- Input recording ---
	// Nothing calls these yet; a recording advances the frame counter once per record, a
	// playback never advances it by itself.
	void startInputRecording(const Common::String &path);
	void startInputPlayback(const Common::String &path);
	void stopInputRecording();
	void recordInputFrame(uint16 a, uint16 b, uint16 c);
	bool readInputFrame(uint16 &a, uint16 &b, uint16 &c);

	// --- Resource file ---
	void loadBootstrapResources();
	void readResourceFile();
	// Reads the hotspot and object name tables (kNameTableFile) when the game has them.
	void loadNameTables();
	int detectTqzFileVersion(Common::SeekableReadStream &stream) const;
	const char *getResourceTqzFilename() const { return "RESOURCE.TQZ"; }
	// First generation: a font whose stored glyph count is above 256 keeps 256 glyphs (the
	// count is clamped, the extra records are passed over).
	void loadResourceFileV1();
	void loadResourceFileV2();
	void readImageResources(Common::SeekableReadStream &stream);
	void bootstrapTqzActorsObjectsAndScene();
	// The background, the distance, walk, shadow and area maps as w x h 8-bit surfaces.
	void createSceneSurfaces(int16 w, int16 h);
	bool resolveResourceFileOffset(byte type, uint16 objectId, uint32 &offset) const;
	bool loadSizedResourcePayload(byte type, uint16 objectId, ByteArray &out);
	bool loadKjrpAnimResource(byte type, uint16 objectId, ByteArray &out);
	Common::SeekableReadStream *getResourceStream() const { return _resourceStream.get(); }

	// --- Planar-disk edition (area: amiga) ---
	// Start-up on planar-disk data: opens the volumes, reads the interface images, the fonts and
	// every object, and enters the start scene. Stops the engine when the data lacks what
	// start-up needs.
	void readAmigaResources();
	// True when script scene s of the planar-disk data can be entered as the game enters it: its
	// picture "MM" s - 1 is in the archive, or it is the start scene, which may have none.
	bool amigaSceneExists(uint32 scene) const;
	// Installs scene picture "MM" pictureNumber (1..65535) with its palette, maps, nodes, hotspot
	// colours, walk values and pending script; false when it is missing or does not decode.
	bool loadAmigaSceneBackground(uint32 pictureNumber);
	// The scene change's script and strings on planar-disk data: the pending ones of the scene
	// picture, else those of an object chunk in the resource stream.
	void takeAmigaSceneScript(Scenes &scenes);
	// Font "FF" 0 into the dialogue and interface fonts; font "FF" number into the overlay font.
	bool loadAmigaMxffFont();
	bool loadAmigaOverlayFontResource(uint16 number);
	// The overlay font for a script's font type, falling back to a copy of the dialogue font.
	bool loadAmigaOverlayFont(uint8 type);
	// Interface image from sprite "OO" number: indices 0..31, 0 transparent, offsets 0.
	bool loadAmigaCursorResource(uint16 number, AnimFrame &frame);
	// Portrait colours 17..31 (unless a scene picture is installed) and the halved interface
	// colours 224..239. The flag has no effect.
	void installAmigaPortraitPalette(bool flag);
	// The interface palette alone, for start-up and scenes without a picture.
	void applyAmigaUiPalette();
	// The panel darkening table: every palette entry to one of the two panel shades.
	void buildAmigaPanelRemapTable();

	// --- Pictures and palettes ---
	Common::ScopedPtr<Graphics::ManagedSurface> readRLEImage(int64 offset, Common::SeekableReadStream &stream);
	// dest.copyFrom(*readRLEImage(offset, stream)), decoded straight into dest (or copied from
	// pictures, when given) when it already is a 320 x 200 8-bit surface of its own.
	void readRLEImageInto(int64 offset, Common::SeekableReadStream &stream, Graphics::ManagedSurface &dest,
	                      DecodedPictures *pictures = nullptr);
	bool readMegaPicImage(Common::SeekableReadStream *stream, int width, int height, Graphics::ManagedSurface &dest);
	bool loadMaskFromResource(byte type, uint16 objectId, Graphics::ManagedSurface &dest, int width, int height, bool doubled);
	void readBackgroundAnimations(Common::SeekableReadStream &stream);
	void readPalette(Common::SeekableReadStream &stream, Graphics::Palette &palette);
	static void expandPalette6To8(Graphics::Palette &palette);
	void applyPaletteDarkening();
	void applyScenePaletteEffect();
	void updateBackgroundAnimationPalette();

	// --- Scenes ---
	// A load enters the saved scene without its characters (withCharacters false): it makes them
	// from the save. The objects' data is read and their stored walks are left as the characters
	// made would have left them.
	void changeScene(unsigned long scene, bool runEntry, bool withCharacters = true);
	bool loadSceneGraphics(uint32 scene);
	bool loadSceneGraphicsV1(uint32 scene);
	bool loadSceneGraphicsV2(uint32 scene);
	bool loadOverlayFont(byte type, uint16 objectId);
	void updateBackgroundAnimationDepthMap(uint index);
	void updateAllBackgroundAnimationDepthMaps();
	// --- Delta animation player (area: delta) ---
	// Empties the player (sound events included) and resets the clip to the game area.
	void clearDeltaAnim() { _deltaAnim.clear(screenWidth(), gameHeight()); }
	// Loads the KJRPDLTA resource (an object's when objectId is not 0, else the scene's) in the
	// frame-rate variant of the delta speed setting, or the full-rate one when fullSpeed.
	bool loadDeltaAnimResource(uint8 index, uint16 objectId, bool fullSpeed);
	// Starts playback over the 1-based frames first..last (0 means the whole animation) and
	// paints the first of them at once.
	bool startDeltaPlayback(uint16 first, uint16 last, uint16 ticksPerFrame, bool setPalette);
	// One game-view tick of playback; true while playback goes on.
	bool tickDeltaPlayback();
	void applyDeltaFrameToBackground(const DeltaFrame &frame);
	void playDeltaFrameSfx(uint16 frame);

	// --- Objects and animations ---
	bool loadObjectData(GameObject *object);
	// What the objects may hold of the resource file in animations and scripts: four times its
	// bytes. Records that alias (many objects naming one record, or one animation loaded into
	// many slots) would otherwise read the same bytes again for each; beyond this, what they
	// add is damage and is left out.
	uint64 objectBytesBudget() const;
	// The bytes of animations and scripts all objects hold, but `except`.
	uint64 objectBytesHeld(const GameObject *except) const;
	// An orientation the object may show: 0 or one of its slots up to maxOrientations().
	bool isValidOrientation(uint32 orientation) const { return orientation <= maxOrientations(); }
	// The animation's stored size is bounded like a slot blob (16777216 bytes) and by the bytes
	// the file really holds; a larger size fails with script error 1 and changes no slot.
	bool loadAnimationFromSceneData(uint16 objectId, uint16 slot, byte index, bool mirror, uint16 sourceObjectId);
	void clearObjectRuntime(GameObject *object);
	void sortObjectsByDepth(uint16 id);
	static uint16 specialAnimSlotToAnimSlot(uint16 specialSlot);
	uint16 resolveAnimSlotIndex(const GameObject *object) const;

	// --- Sound (area: sound) ---
	// The current sample: unsigned 8-bit mono PCM played from memory on the sample handle, which
	// sound-effect files share; speech files have a handle of their own. Replacing or clearing
	// the sample stops the sample handle first. A rate of 0 or less means 8000 Hz, a negative
	// offset 0.
	void setCurrentSoundData(const Common::Array<unsigned char> &data, int rate, int offset);
	void clearCurrentSoundData();
	bool hasCurrentSoundData() const { return !_currentSoundData.empty(); }
	// Plays the current sample from its offset; without a sample nothing happens.
	void playSample();
	void stopSample();
	void stopSpeech();
	bool isSamplePlaying() const;
	bool isSpeechPlaying() const;
	// Plays a digital audio file named without extension (the host picks the decoder). A file
	// that does not open leaves whatever plays on the handles playing; the answer tells whether
	// the file started.
	bool playAudioFile(const Common::Path &basePath, bool asSpeech);
	// Starts the music driver (called once from run) and stops it again.
	void initMusic();
	void deinitMusic();
	Audio::SoundHandle _sampleHandle;
	Audio::SoundHandle _speechHandle;

	// --- Script strings ---
	// count strings read from position of a scene's or object's string block; a block that ends
	// first gives fewer. With a translation loaded, the object's entry (objectKey not 0) or else
	// the scene's entry replaces each string it holds a non-empty text for, by the string's
	// ordinal within the block.
	Common::StringArray decodeStrings(Common::MemoryReadStream *strings, int position, int count, int sceneKey,
	                                  int objectKey);
	// The ordinal of the string at position: the strings before it, up to an empty one.
	int computeStringIndex(Common::MemoryReadStream *strings, int position);
	// The key byte for 1-based character position p of a stored PC string; 0 while no key is set.
	byte stringKeyByte(uint position) const;

	// --- Translation packages (tovtext) ---
	// Reads the package the configuration's "tovan_translation" names into the four tables;
	// called once at start-up. A missing or wrong package leaves the texts as they are.
	void loadTranslation();
	// The package's label for a hotspot or an interface word, or the label itself.
	Common::String translateHotspotLabel(const Common::String &label) const;
	Common::String translateUiLabel(const Common::String &label) const;
	// The file whose texts a line drawn on screen came from: the package's file name when the
	// line is (a part of) one of its strings or labels, else the file of the game's own texts
	// and fonts (empty when there is none).
	Common::String textFileOf(const Common::String &line) const;
	// --- End of translation packages (tovtext) ---

	// --- Members ---
	const ADGameDescription *_gameDescription;
	Common::ScopedPtr<Music> _music;
	Common::ScopedPtr<Script::ScriptExecutor> _scriptExecutor;
	Graphics::ManagedSurface _backgroundSurface;
	Graphics::ManagedSurface _hotspotMap;
	Graphics::ManagedSurface _depthMap;
	Graphics::ManagedSurface _baseDepthMap;
	Graphics::ManagedSurface _shadowMask;
	Graphics::Palette _palette;
	Graphics::Palette _scenePalette;
	Common::StringArray _debugOutputLines;
	Common::StringArray _stringBoxLines;
	Pathfinding _pathfinding;
	Common::Array<uint16> _hotspotOverrides;
	Common::Array<AnimFrame> _uiImages;
	Common::Point _uiImagePositions[33];
	Text _text;
	DeltaAnimState _deltaAnim;
	ByteArray _shadeTable;
	ByteArray _darkRemapTable;
	uint32 _resourceOffsetTable[256] = {};
	Common::Array<BackgroundAnimation> _backgroundAnimations;
	Common::Array<BackgroundAnimationBlob> _backgroundAnimationBlobs;
	Common::ScopedPtr<Common::SeekableReadStream> _resourceStream;
	// The first generation's scene pictures decoded last, from the resource stream.
	DecodedPictures _scenePictures;
	int32 _dataVersion = 0;
	uint32 _tqzDirectoryOffset = 16;
	bool _amigaPaletteLoaded = false;
	ByteArray _amigaScenePalette;
	// The planar-disk volumes, registered with the file search as "tovanamiga" while open.
	Common::ScopedPtr<TovanAmigaArchive> _amigaArchive;
	ByteArray _pendingSceneScript, _pendingSceneStrings;
	Common::String _pendingSceneSource; // the member the pending script came from
	bool _bottomHudVisible = true;
	Graphics::ManagedSurface _hudSurfaces[6];
	bool _hudSurfaceLoaded[6] = {};
	Common::Array<HudButton> _hudButtons;
	uint16 _hudPanelHeight = 0, _hudMegapicHeight = 0;
	int16 _hudPage = 1;
	int16 _hudToggle = 0;
	int32 _hudSavedCursorMode = 22;
	int16 _hudInventoryFirst = 1;
	uint16 _hudInventoryX = 0, _hudInventoryY = 0;
	uint16 _hudInventoryColumns = 4, _hudInventoryRows = 2;
	uint16 _hudInventoryCellWidth = 64, _hudInventoryCellHeight = 52;
	SavePanelLayout _hudSavePanelLayout;
	uint16 _hudReservedWords[4] = {};
	int16 _hudSaveSlotFirst = 1;
	Common::StringArray _hudSaveSlotNames;
	int16 _deltaSpeedSetting = 1;
	Common::Array<uint16> _sceneHotspotIds;
	bool _characterAnimSwitched = false;
	Common::Array<uint32> _sceneDataOffsets;
	uint16 _waveVolume = 0;
	uint32 _saveOnlyValues[4] = {};
	// The active actor the game data starts with: the game is played with it even when it names
	// no object (there is no protagonist then), so a save may hold it as well as an object's id.
	uint16 _startActorId = 0;
	bool _cursorModeSet = false;
	Common::Array<uint16> _protagonistInventoryButtonIcons, _containerInventoryButtonIcons;
	bool _runScheduled = false, _scheduledRunSceneInit = false;
	uint16 _gameSpeedMode = 0;
	int32 _inputMode = 0;
	Common::ScopedPtr<Common::WriteStream> _inputRecordStream;
	Common::ScopedPtr<Common::SeekableReadStream> _inputPlaybackStream;
	uint32 _inputFrameCounter = 0, _inputNextFrame = 0;
	ByteArray _currentSoundData;
	// The PC strings' scrambling key, repeating over the character positions; empty for texts
	// stored as they are.
	ByteArray _stringKey;
	int32 _currentSoundRate = 8000;
	int32 _currentSoundOffset = 2;
	Common::HashMap<uint32, TranslationEntry> _sceneTranslations, _objectTranslations;
	Common::HashMap<Common::String, Common::String> _hotspotLabelTranslations, _uiLabelTranslations;
	// The file name of the package loaded into those tables; empty when none is.
	Common::String _translationFile;
	NameTables _nameTables;
	// The hotspot positions last given to the host overlay; asking whether they are dirty
	// rebuilds them, hence mutable.
	mutable HotspotOverlaySnapshot _hotspotSnapshot;

	// Scene values every scene load sets.
	Common::Array<PathfindingPoint> _pathNodes;
	uint16 _pathNodeCount = 0;
	uint16 _sceneHotspotCount = 0;
	uint16 _walkDepthThresholdY = 0, _walkDepthScaleFactor = 0, _walkBaseSpeedPct = 100;
	uint16 _paletteEffectMode = 1, _paletteDarkness = 0;

	// --- Saved games (area: saves) ---
	// The game's own save payload, shared by saving and loading (the serializer's direction).
	// Second-generation data: error 17 and nothing read or written.
	Common::Error syncGame(Common::Serializer &s);
	Common::Error syncGameV1(Common::Serializer &s);
	// Writes the game's own save file "SAVEGAME.<slot>" (slots 0..9, else error 12).
	Common::Error saveOriginalGameState(int slot);
	// Autosaves only when a save can really be made: first-generation data, a game view, and
	// not while a saved game is being read.
	bool canSaveAutosaveCurrently() override;
	// The descriptions stored in host slots first to first + count - 1, read from their headers
	// without decoding the thumbnails (the panels show only the names); one listing of the save
	// folder finds the slots that hold a file, and only those are opened. A slot without a
	// readable save gets an empty description.
	Common::Array<Common::U32String> readSaveSlotDescriptions(int first, int count) const;
	// Set while a saved game is read: the scene change inside the load does not autosave.
	bool _loadingSavedGame = false;
	// The stream a load reads from, so that stored sizes can be bounded by the bytes left.
	Common::SeekableReadStream *_saveSource = nullptr;
	// Set while the payload read is one this engine wrote alone in its file (a host save): it
	// ends with the last object's record.
	bool _saveSourceEndsWithObjects = false;

private:
	// The answers of enhancementEnabled by class, while the configuration stands at
	// _enhancementsCount.
	struct EnhancementAnswer {
		int cls;
		bool enabled;
	};
	mutable EnhancementAnswer _enhancementAnswers[4] = {};
	mutable uint _enhancementAnswerCount = 0;
	mutable uint32 _enhancementsCount = 0;
	// The modern interface (bit 256) as the run started with it (-1 before): it gives the screen
	// its height, which the host takes once, so a change in play is taken at the next start.
	int8 _modernInterfaceAtStart = -1;
	// The music settings scaledMusicVolume read, while the configuration stands at
	// _musicSettingsCount.
	mutable bool _musicSettingsRead = false;
	mutable bool _musicMuted = false;
	mutable int _musicVolumeSetting = 0;
	mutable uint32 _musicSettingsCount = 0;

	bool readFontBlockV2(uint fontTable, const char *name);
	void readGlyphTable(Common::SeekableReadStream &stream, uint tableStart, uint16 count, uint16 &height);
	bool readHudButtonImage(const ByteArray &blob, uint16 step, AnimFrame &frame) const;
	// Saves: reads a payload from the stream; a load that fails after the game was touched puts
	// back the state saved just before it. endsWithObjects: the stream holds the payload and
	// nothing after it.
	Common::Error loadPayload(Common::SeekableReadStream *stream, bool endsWithObjects);
};

extern TovanEngine *g_engine;

// The game's own save file number n (0..9), "SAVEGAME.n" or, failing that, "savegame.n"; with
// headSize given, only its first headSize bytes (all of a shorter file) are read.
Common::ScopedPtr<Common::InSaveFile> openOwnSaveFile(Common::SaveFileManager &saves, int n, uint32 headSize = 0);
// The host slots that stand for the game's own save files: slot 100 + n is "SAVEGAME.n".
const int kOwnSaveSlotBase = 100;
const int kOwnSaveSlotCount = 10;
inline bool isOwnSaveSlot(int slot) {
	return slot >= kOwnSaveSlotBase && slot < kOwnSaveSlotBase + kOwnSaveSlotCount;
}

} // End of namespace Tovan

#endif
