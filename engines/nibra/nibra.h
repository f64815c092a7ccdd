#ifndef NIBRA_NIBRA_H
#define NIBRA_NIBRA_H

// The engine object: the whole game on the host's main thread. It emulates the title's DOS
// runtime (extended memory, paged data files, actors running byte code) and runs a sequence
// of scenes, each a complete run of the object file of one data directory.

#include "common/array.h"
#include "common/error.h"
#include "common/path.h"
#include "common/ptr.h"
#include "common/random.h"
#include "common/str.h"
#include "audio/mixer.h"
#include "engines/engine.h"

#include "nibra/detection.h"
#include "nibra/midi_driver.h"
#include "nibra/types.h"

namespace Audio {
class QueuingAudioStream;
}

namespace Nibra {

class NibraEngine;
class SoundStreamer;

// The tool windows' state, made when the host starts the tool-window layer.
struct ImGuiState {
	NibraEngine *engine = nullptr;
	uint32 heldKeys = 0;     // toy keys whose on-screen button is held now
	uint32 releasedKeys = 0; // released since the last hand-over
	uint32 latchedKeys = 0;  // latched by a right click
	int16 lastProgram = -1;
	uint32 lastEnvironmentStarts = 0xFFFFFFFF;
	bool keyboardOpen = true;
	bool closing = false;
	bool actorsOpen = false;
	bool treeView = false;
};

// The on-screen toy keyboard: drawn each frame while the option is on; the clean-up releases
// every key it holds.
void drawNibraKeyboardUi(bool debugChannel);
void cleanupNibraKeyboardUi();

extern NibraEngine *g_engine;
extern ImGuiState *_state;

void onImGuiInit();
void onImGuiRender();
void onImGuiCleanup();

// Reads a keyboard map (a text ending in a 0 byte, then pairs of a virtual-key code and a
// contact number) into map (256 entries, 0xFF for none); false, with an empty map, when the
// text is not ended, a pair is cut short or names a contact above 23, or there is no pair.
// damaged, when given, tells the first three (a file that is no map) from the last (a map
// without keys).
bool parseKeyboardMap(const byte *data, uint32 size, byte map[256], bool *damaged = nullptr);

enum {
	kInputQueueSlots = 20,
	kLanguageCount = 16,        // language indices 1 to 15; entry 0 stays empty
	kProgramLanguageSetup = 99, // the program index of the language-setup scene
	kProgramIntro = 0,          // the data directory index of the intro scene
	kSceneWorkBufferSmall = 65552,
	kSceneWorkBufferLarge = 131088,
	kXmsTotalKB = 4000,
	kPcPoolCells = 200
};

class NibraEngine : public Engine {
public:
	NibraEngine(OSystem *system, const NibraGameDescription *description);
	~NibraEngine() override;

	Common::Error run() override;
	bool hasFeature(EngineFeature f) const override;
	// The titles have no saved games: the host's menu is told so.
	bool canLoadGameStateCurrently(Common::U32String *msg = nullptr) override;
	bool canSaveGameStateCurrently(Common::U32String *msg = nullptr) override;
	// A slot named to start from cannot be loaded either: the player is told, and the game
	// starts anew.
	void tellStartSlot();
	// The game's clock stands still while the host pauses it.
	void pauseEngineIntern(bool pause) override;
	Common::String getGameId() const;

	// --- Start-up and scene loop ---
	Common::Error gameInit();
	void gameShutdown();
	uint16 sceneRun(uint16 programIndex, bool languageSwitch, bool intro);
	// What ended the last scene run before it began (no error when it ran).
	const Common::Error &sceneError() const { return _sceneError; }
	void configRunPendingCommand();
	void showPeripheralWarning();

	// --- Configuration, language directories and data paths ---
	void gameConfigInit();
	void findLanguageDirectories();
	bool iniReadGameConfig();
	bool iniSelectGameDataPath(uint16 index);
	// The game's data not found where the title keeps it, naming the folder that is missing.
	Common::Error missingGameData() const;
	void iniWriteLanguageSelection(uint16 index);
	uint16 languageSetDataSubdirectory(const Common::String &text);
	Common::Path getLanguageDirectory(uint16 index) const;
	void pathSetGameDataDir(const Common::Path &path);
	Common::Path pathBuild(const Common::Path &path, bool useDataDir) const;
	// A readable file of the game folder, owned by the caller, or null.
	Common::SeekableReadStream *pathFOpen(const Common::Path &path, bool useDataDir) const;
	// Whether pathFOpen finds a readable file there (it is closed again at once).
	bool pathCanOpen(const Common::Path &path, bool useDataDir) const;
	// A data file read whole: false (with the reason in why, when given) when it cannot be
	// opened or read, or is larger than kMaxAssetFileBytes (refused unread).
	bool readAssetFile(const Common::Path &path, Common::Array<byte> &out, Common::String *why = nullptr) const;
	// Far more than any of the titles' files that are read whole holds.
	static const uint32 kMaxAssetFileBytes = 256 * 1024 * 1024;
	// The language index of a directory name (0: not a language).
	static uint16 languageIndexOfName(const Common::String &name);
	// The character class code of the last character of a text.
	static uint16 characterClassOfLast(const Common::String &text);

	// --- Emulated extended memory ---
	uint16 sysGetExtMemKB() const { return kXmsTotalKB; }
	uint16 memCompactAndCheck(uint32 bytesNeeded) const;
	bool memIsReady() const { return true; }
	uint16 memGetFreeKB() const;
	uint32 memGetXmsLimit() const;
	int16 memAllocTrack(uint16 kilobytes);
	int16 memFreeTrack(uint16 handle);
	int32 xmsTransfer(const XmsMove &move);
	// Moves length bytes of host memory into a block at offset; false when the move is refused.
	bool xmsCopyIn(uint16 handle, uint32 offset, const byte *data, uint32 length);
	void xmsReset();
	uint16 memGetFreeKBThunk() const { return memGetFreeKB(); }
	uint32 memGetXmsLimitFar() const { return memGetXmsLimit(); }
	int16 memAllocTrackFar(uint16 kilobytes) { return memAllocTrack(kilobytes); }
	int16 memFreeTrackFar(uint16 handle) { return memFreeTrack(handle); }
	const XmsBlock &xmsBlock(uint16 handle) const { return _xmsBlocks[handle]; }
	uint16 xmsBlockCount() const { return _xmsBlockCount; }
	uint32 xmsAccountedBytes() const { return _xmsAccountedBytes; }

	// --- Paged data files ---
	// why, when given, receives the reason a file is not opened: missing or unreadable, or
	// larger than 65,535 tiles can page.
	ObjFile *objFileOpen(const Common::Path &path, uint16 tileSize, uint32 budgetBytes, Common::String *why = nullptr);
	void objFileClose(ObjFile *&file);
	void objFileReadField(byte *destination, uint32 offset, uint32 length, ObjFile *file);
	const byte *objFileReadTiled(uint32 offset, uint32 length, ObjFile *file);
	const byte *frameLoaderReadFrameData(uint32 offset, uint32 length, ObjFile *file);
	void objFileReadRow(byte *destination, uint16 firstTile, uint16 tiles, uint16 tileSize, ObjFile *file);
	void tileLoadAndCache(ObjFile *file, const byte *tileBytes, uint16 tile);
	void frameLoaderLoadTile(ObjFile *file, uint16 tile);
	uint16 tileDrawStrip(ObjFile *file, byte *destination, uint16 slot, uint16 offsetInTile, uint32 length);
	void tileUploadToXms(ObjFile *file, const byte *bytes, uint32 length, uint32 cacheOffset);
	void tileCopyXmsPair(ObjFile *file, byte *destination, uint32 cacheOffset, uint32 length);
	uint16 tileListAlloc(ObjFile *file);
	uint16 tileListEvictTail(ObjFile *file);
	void tileListTouch(ObjFile *file, uint16 slot);
	uint16 tileListTouchRange(ObjFile *file, uint16 firstTile, uint16 lastTile);

	// --- Scene assets and tables ---
	bool assetsLoad(uint32 reserve, byte *buffer);
	void assetsUnload(byte flag = 0);
	bool sceneFrameInitTables(uint16 idCount, uint16 actorSlots, uint16 keyBits, uint16 variables, uint32 &size);
	bool sceneOpen();
	bool midiFileReadEntries(byte *buffer);
	// The selection pool of a scene: ten numbers handed out from 1 to 10.
	bool selPoolInit();
	void selPoolFree();
	uint16 selPoolEntry(uint i) const { return i < kSelPoolEntries ? _selPool[i] : 0; }
	uint16 selPoolCount() const { return _selPoolCount; }
	bool selPoolReady() const { return _selPoolReady != 0; }
	uint16 midiEntryCount() const { return _midiEntryCount; }

	// --- Song slots of the song buffer ---
	void sceneEntryInit(uint16 count);
	void sceneEntryStop();
	bool sceneEntryLoad(uint16 song, uint16 slot);
	void sceneEntryReadFromXms(byte *destination, uint16 index, uint16 entrySize);
	void midiPlaySongAtFrame(uint16 channel, uint16 slot);
	void midiStopSong(uint16 channel);
	void sceneEntrySetVolume(uint16 channel, uint16 volume);
	const Common::Array<byte> &songBuffer() const { return _songBuffer; }
	bool songSlotsActive() const { return _slotsActive != 0; }
	uint16 songSlotCount() const { return _songSlotCount; }
	uint16 songSlotSize() const { return _songSlotSize; }
	uint32 slotSong(uint i) const { return i < kSongSlotsRecorded ? _slotSong[i] : 0; }
	uint16 channelVolume(uint i) const { return i < kMusicChannels ? _channelVolume[i] : 0; }
	MidiPlyrDriver *midiDriver() { return _midiDriver.get(); }
	uint32 songBufferSize() const;
	void songBufferOpen();
	void songBufferClose();
	void songSlotsPack();
	void songSlotsUnpack();
	void sceneShutdown();
	// The place of a song channel's song in the song buffer (channel 0 at its start, 1 at its
	// end), or null; a place found becomes the channel's loaded length.
	byte *sceneFrameGetPtr(uint16 channel, uint16 length);
	// Loads a song of the music file into a song channel's end of the buffer; null when it
	// cannot (the channel's loaded length is then 0).
	byte *spriteLoadFromFile(uint16 song, uint16 channel);
	// The music file's name as the host knows it.
	Common::String midiFileName() const;
	// Whether song is one of the music file's; told once, naming it, when not.
	bool songListed(uint16 song);
	// Whether a song's bytes lie in the music file; told once, naming it, when not.
	bool songInFile(const Common::String &name, uint16 song, uint32 offset, uint32 length);
	uint16 channelDoneKey(uint i) const { return i < kMusicChannels ? _channelDoneKey[i] : 0; }
	void setChannelDoneKey(uint i, uint16 key) {
		if (i < kMusicChannels)
			_channelDoneKey[i] = key;
	}

	// --- MIDI clock, timer queues and song channels ---
	uint16 midiGetInstanceStateSize() const { return 359; }
	// Both queues emptied and the MIDI time back at its start.
	void midiClearQueues();
	void midiInitInstanceAt();
	void midiInitInstance();
	void midiSyncAndScan();
	void midiFindNext(MidiQueue &queue);
	void midiQueueAdd(MidiQueue &queue, uint16 key, int16 delay);
	bool midiQueueRemove(MidiQueue &queue, uint16 key);
	// Raises the key bits of the entries due at the time, the first due first.
	void midiQueueFireDue(MidiQueue &queue, int32 now);
	// The key bit is raised after delay ticks of the MIDI clock, or after delay frames.
	void midiAddEvent(uint16 key, int16 delay);
	void midiAddTrack(uint16 key, int16 delay);
	void midiRemoveTrack(uint16 key);
	// The frame queue's step: one frame on, its due key bits raised.
	void midiTrackTickAndRemove();
	void midiInitChannels();
	void midiAddTrackEntry(uint16 channel, uint16 songId, uint16 doneKey, byte flags, uint16 markerCount,
	                       const uint16 *markerKeys);
	void midiStartChannel(uint16 channel);
	void midiFinishChannel(uint16 channel);
	void midiStopAndFireKeys(uint16 channel);
	void midiStopAndAdvanceChannel(uint16 channel);
	void midiClearLoadedSong(uint16 channel);
	void midiSetChannelParam(uint16 channel, byte type, uint16 value, uint16 steps);
	static int16 midiApproachTarget(int16 current, int16 target, int16 &steps, int16 elapsed);
	void midiFireClearMarker(uint16 channel, int16 marker);
	void midiPollSceneEntries();
	void midiPollChannels(uint16 elapsed);
	void midiResumeAll();
	// After a scene state is restored: the songs its slots or its song channels held are loaded
	// (and the channels' songs played) again.
	void midiRestartChannels();
	void musicSetEnabled(byte flag);
	void midiShutdown();
	const MidiQueue &eventQueue() const { return _eventQueue; }
	const MidiQueue &frameQueue() const { return _frameQueue; }
	const MidiChannelState &midiChannel(uint i) const { return _midiChannels[i & 1]; }
	uint32 frameCounter() const { return _frameCounter; }
	byte musicPaused() const { return _musicPaused; }
	uint32 midiLastTime() const { return _lastMidiTime; }
	void gameMainLoop(uint16 sceneValue);
	// Takes in the host's events; true when the game is to quit (as shouldQuit() then says).
	bool processEvents();
	// The same for a wait that has only waited since processEvents (or this) answered false:
	// only an event taken in asks the game to quit, so that answer stands till the next event
	// and is not asked for again first.
	bool processEventsAgain();
	// After the frame's scripts: a button released since its press counts as up from now on.
	void mouseClearButtonEdges();
	// The milliseconds a wait that polls the events every millisecond and looks at the music
	// driver's counters in between may pass at once: 1, and more while the host can tell that
	// no event arrives and no timer callback (the only writer of those counters while the
	// engine waits) runs before the last of them.
	uint32 waitStepMillis() const;
	// Ends the scene's screen; with realizePalette the current palette is applied once more.
	void videoShutdown(bool realizePalette);
	bool lastRealizePalette() const { return _lastRealizePalette; }

	// --- Toy keyboard, key queue and key bits ---
	void inputQueuePushKey(uint16 scanCode);
	void inputQueuePushChar(uint16 code);
	bool inputQueueHasItems() const { return _inputQueueHead != _inputQueueTail; }
	uint16 inputQueueDequeue();
	void inputQueueReset() { _inputQueueHead = _inputQueueTail = 0; }
	uint16 lptReadKeyOrNext();
	void lptKeyToFlags(uint16 key);
	static uint16 hostKeyboardVirtualKey(int keycode);
	void hostKeyboardSetKeyState(uint16 vk, bool pressed);
	void setKeyboardContact(uint16 contact, bool pressed, bool fromKeymap);
	void setToyKeyboardState(uint32 down, uint32 released, uint32 held);
	void hostKeyboardResetMap();
	bool hostKeyboardLoadDatMap();
	bool hostKeyMapLoaded() const { return _hostKeyMapLoaded; }
	byte hostKeyMapEntry(uint16 vk) const { return vk < 256 ? _hostKeyMap[vk] : 0xFF; }
	void lptKeyboardInit();
	void lptKeyboardShutdown();
	void lptKeyboardScanAndProcess();
	uint32 lptKeyboardScan();
	uint16 inputDetectDevice(uint32 toy, uint32 host);
	void lptKeyboardDispatchEvents(uint32 contacts);
	void setKeyboardActive(bool on) { _keyboardActive = on; }
	void setInputDevice(uint16 device) { _inputDevice = device; }
	// What the on-screen keyboard handed over last: held, released (gathered) and latched keys.
	uint32 screenKeysDown() const { return _screenDown; }
	uint32 screenKeysReleased() const { return _screenReleased; }
	uint32 screenKeysHeld() const { return _screenHeld; }
	bool keyBitAllocate(uint16 count);
	void keyBitFree();
	bool keyBitTest(uint16 bit) const;
	void keyBitSet(uint16 bit);
	void keyBitClear(uint16 bit);
	void keyBitPut(uint16 bit, bool on);
	void keyBitCopyRange(uint16 first, uint16 count, uint32 value);
	// The MIDI driver's time counter; the last one seen when there is no driver.
	uint32 midiTimeCounter() const { return _lastMidiTime; }
	// The music driver, started when the scene's music file opens.
	bool midiPlyrStart();
	void midiPlyrStop();
	void midiSetTimeScale(int16 scale);
	int32 midiTimeScale() const { return _midiTimeScale; }

	// --- Script machine ---
	// n bytes of code from address on; a fault leaves zeros in all n.
	bool scriptReadBytes(uint32 address, uint32 n, byte *out) {
		if (const byte *code = scriptCodeInHeldBlock(address, n)) {
			memcpy(out, code, n);
			return true;
		}
		return scriptReadBytesThroughBlocks(address, n, out);
	}
	byte scriptReadByte(uint32 address) {
		if (const byte *code = scriptCodeInHeldBlock(address, 1))
			return *code;
		byte b[1];
		scriptReadBytesThroughBlocks(address, 1, b);
		return b[0];
	}
	uint16 scriptReadWord(uint32 address) {
		byte b[2];
		scriptReadBytes(address, 2, b);
		return READ_LE_UINT16(b);
	}
	uint32 scriptReadDword(uint32 address) {
		byte b[4];
		scriptReadBytes(address, 4, b);
		return READ_LE_UINT32(b);
	}
	uint32 scriptReadStringIndex(uint32 address);
	uint16 scriptVariableGet(uint16 index) const;
	void scriptVariableSet(uint16 index, uint16 value);
	void scriptVariableAddTo(uint16 index, int16 value);
	void scriptVariableCopy(uint16 destination, uint16 source);
	// One instruction: 0 goes on in this frame, 1 stops the actor's script for the frame.
	int scriptStep(Actor *actor, uint32 &pc);
	int scriptDispatch(Actor *actor, byte opcode, uint32 &pc);
	bool scriptFault() const { return _scriptFault; }
	// The work done for the scripts beyond their steps, in bytes read, cleared or copied (a
	// lookup or a file query counts as the bytes it is worth): an actor's frame is bounded by
	// its steps and this work together.
	void scriptAddWork(uint64 bytes) { _scriptWork += bytes; }
	uint64 scriptWork() const { return _scriptWork; }
	int16 scriptEvalExpr(uint32 &pc, uint16 actorHandle);
	void setCurrentActor(uint16 slot) { _currentActor = slot; }
	Actor *actorGetPtr(uint16 slot) { return slot < _actors.size() ? &_actors[slot] : nullptr; }
	Actor *actorResolve(uint16 reference, uint16 contextSlot);
	uint16 sceneGetHandle(uint16 scene) const;
	// Pushes a return address; false (nothing changed) when the pool has no free cell.
	bool actorSetPc(Actor *actor, uint32 address);
	uint32 actorPopPc(Actor *actor);
	void actorFreePcChain(Actor *actor);
	// The actor's pixel position on the screen: its own and its ancestors' positions. False
	// when a parent is missing or the chain of parents does not end.
	bool actorAbsolutePosition(const Actor &actor, int16 &x, int16 &y) const;
	bool actorTestMouseHit(Actor *actor, bool useFlag);
	Actor *rootActor();
	void actorSetFrame(int16 frame);
	uint16 actorGetFrame();
	void actorSetPos(uint16 kind, int16 value);
	uint16 actorAlloc(uint16 id);
	void actorFreeSlot(uint16 id);
	void actorInsertChild(uint16 h, uint16 parent);
	void actorInsertSibling(uint16 h, uint16 parent);
	void actorUnlink(uint16 h);
	// 1, or 8 when no slot is free, the id is out of range or already has an actor.
	byte actorInit(uint16 id, uint16 parentId, byte visible, byte active, uint32 pc, int16 x, int16 y, int16 selector,
	               byte asChild);
	void actorFreeTreePc(uint16 h);
	void actorClearDirtyTree(uint16 h, uint depth = 0);
	void actorSetAllVisible();
	byte actorRunScript(uint16 h, bool &descend);
	byte actorTickTree(uint16 h, uint depth = 0);
	void mouseSetActor(Actor *actor);
	Actor *mouseGetActor();
	void mouseUpdateCursor();
	enum { kCursorHiddenActor = 0x08, kCursorUpdating = 0x10 };
	const Actor *cursorActor() const { return _cursorActor; }
	const SpriteResource *cursorSprite() const { return _cursorSprite; }
	uint16 cursorSpriteNumber() const { return _cursorSpriteNumber; }
	uint16 cursorFlags() const { return _cursorFlags; }
	// The first actor showing the animation picture shows nothing.
	void actorClearFirstAnimFrameSelector();
	uint16 mouseActorId() const { return _mouseActorId; }
	void setFrameTicks(uint16 a, uint16 b, uint16 c, uint16 d) { _frameTicks[0] = a; _frameTicks[1] = b; _frameTicks[2] = c; _frameTicks[3] = d; }
	uint16 getRandomNumber(uint16 max);
	Common::Array<uint16> &stringTableRef() { return _stringTable; }
	Common::Array<uint16> &handleTableRef() { return _handleTable; }
	uint16 pendingScene() const { return _pendingScene; }
	uint16 environmentSaveMask() const { return _environmentSaveMask; }
	bool playQueuedSoundsFirst() const { return _playQueuedSoundsFirst; }
	void beginFrameRequests() { _pendingScene = 0; _environmentSaveMask = 0; _playQueuedSoundsFirst = 0; }
	bool fullFrameRequested() const { return _fullFrameRequests != 0; }
	const Common::Array<byte> &scriptDataBuffer() const { return _scriptDataBuffer; }

	// --- Colour file and palettes ---
	void colorDatOpen();
	void colorDatClose();
	void colorDatReadEntry(uint16 index);
	void paletteLoadWithFade(uint16 index, uint16 ticks);
	void paletteFadeStep(uint16 ticks);
	void paletteInterpolate(uint16 position, uint16 length);
	void paletteApplyBrightness(uint16 amount);
	void vsyncSetPalettePtr(const byte *palette);
	void paletteVsyncFlip();
	void paletteRealize(const byte *palette);
	static void paletteConvertRgbToLogical(const byte *source, byte *destination);
	const byte *currentPalette() const { return _currentPalette; }
	bool paletteRequestPending() const { return _palettePending != 0; }
	bool fadeActive() const { return _fadeActive; }

	// --- Frames, dirty rectangles and presentation ---
	void framebufClear(byte *frame, uint32 colour);
	void renderAddDirtyRect(NibraRect rect);
	void renderAddFullFrameDirtyRect();
	void renderFlushDirty();
	void renderRequestFullFrameInvalidation();
	void renderInvalidateFullFrame();
	void videoPresentFrame();
	void videoInit();
	// The work frame for a caller that may read or write anywhere in it: the background owed
	// is put back first, and all of it is then taken as changed.
	byte *workFrame() {
		if (_workFrame.empty())
			return nullptr;
		restoreOwedBackground();
		markWorkFrameAll();
		return _workFrame.data();
	}
	uint16 dirtyCount() const { return _dirtyCount; }
	const NibraRect &dirtyRect(uint i) const { return _dirtyRects[i]; }
	bool videoReady() const { return _videoReady; }
	void setInterleavedUpdate(bool on) { _interleavedUpdate = on; }

	// --- Sprites and the background ---
	// Decodes a full-screen picture's stream into dst; returns the bytes written.
	uint32 spriteBlitRle(byte *dst, const byte *src, uint32 length);
	// Puts a full-screen picture into dst as spriteBlitRle would, from its decoded pixels.
	void blitFullScreenPicture(const SpriteResource &sprite, byte *dst);
	// Draws the sprite with its top left corner at (x, y); drawn, when given, takes the box of
	// the pixels written and whether every row was drawn.
	void spriteBlitResource(const SpriteResource *sprite, int16 x, int16 y, DrawnPicture *drawn = nullptr);
	// The pixels a frame's blits may cover: the actor tree's sprites and limbs at most
	// kBlitScreensPerFrame times over the screen (the tree's 120 actors, each with a limb list
	// of thousands of full-screen limbs, would otherwise copy tens of gigabytes a frame).
	enum { kBlitScreensPerFrame = 64 };
	uint64 framePixelsBlitted() const { return _framePixelsBlitted; }
	// A sprite the last pass of the draw queue drew in the same place over the background
	// alone, with nothing drawn in its rows since nor over it in that pass, is in the work frame
	// already: only the background owed around it in its rows is put back. False when it must
	// be drawn.
	bool keepDrawnSprite(DrawnPicture &d);
	// The sprites of the pass about to be drawn that the last pass drew in the same place over
	// the animation picture drawn before them, and over nothing else: the picture drawn again
	// leaves their boxes as they are, unless it must write in one after all.
	void findSpritesKeptOverPictures();
	// Sprite command i, found above and left whole by the pictures drawn before it, is in the
	// work frame already: only the background owed around it in its rows outside the pictures
	// is put back. False when it must be drawn.
	bool keepSpriteOverPictures(int command, DrawnPicture &d);
	// Whether the pass about to be drawn is the last one again, over the work frame as that
	// one left it: the same commands, dirty rectangles and animation picture, the same host
	// copies of its sprites, in the pool (nothing is loaded to find out).
	bool passRepeatsTheLast();
	// The picture left row y as it was over columns [l, r) (kept), or wrote there before it
	// did (not kept). A row it writes anew is neither: the sprite is drawn when any of its rows
	// on the pictures was not left as it was.
	void pictureKeepsMet(int32 y, int32 l, int32 r, bool kept);
	// The stale columns of row y put back from the picture (line and picture at column left),
	// but in the kept boxes, which stay stale.
	void restoreStaleAroundKeeps(int32 y, byte *line, const byte *picture, int32 left, RowPicture &shown);
	// The draw queue's last pass is forgotten: the work frame or the sprites it drew are new.
	void forgetDrawnPictures();
	bool spriteResourceCovers(const SpriteResource *sprite, int16 x, int16 y, int16 px, int16 py) const;
	void spriteBlitClipped(int16 number, int16 x, int16 y);
	bool spriteCoversPoint(int16 number, int16 x, int16 y, int16 px, int16 py);
	void backgroundTransitionFrames(uint16 frame, uint16 previous);
	void backgroundRestoreDirtyRects();
	Common::Array<byte> &backgroundBuffer() { return _backgroundBuffer; }

	// --- Sprite cache and the scene pool ---
	uint32 frameLoaderGetFrameDataSize(const SpriteObjectHeader &header) const;
	void frameLoaderLoadFrameHeader(SpriteObjectHeader &header, uint16 number);
	void scenePoolEvict();
	void scenePoolReserveSlot(uint32 bytes);
	void spriteCache(int16 number);
	// Whether the picture file holds sprite number; one it does not is told once, naming the file.
	bool spriteInFile(uint16 number);
	SpriteResource *spriteLookup(uint16 number, int16 x, int16 y);
	const SpriteResource *spriteGetPtr(int16 number);
	// Object block b is the one held in the pool now: spriteGetPtr(-b) gives it without loading.
	bool blockLoaded(uint32 b) const {
		return b < _blockCacheEntries.size() && _blockCacheEntries[b].inPool() && _blockResource.cached &&
		       _blockResource.number == (int16)b;
	}
	void spriteGetConvPtr(int16 number);
	// Puts the sound-file tile a picture entry carries (its number, then its bytes) into the
	// sound file's tile cache.
	void soundPlayFromPtr(const byte *record, uint32 length);
	uint32 scenePoolHead() const { return _scenePoolHead; }
	uint32 scenePoolTail() const { return _scenePoolTail; }
	const SpriteCacheEntry &spriteCacheEntry(uint16 number) const { return _spriteCacheEntries[number]; }
	const SpriteCacheEntry &blockCacheEntry(uint16 number) const { return _blockCacheEntries[number]; }
	const SpriteResource &blockResource() const { return _blockResource; }
	const SpriteResource &spriteResource(uint16 number) const { return _spriteResources[number]; }
	uint32 spriteResourceCount() const { return _spriteResources.size(); }

	// --- Drawing the actor tree ---
	// Draws an actor and its subtree; false when the frame is not to be shown.
	bool actorDraw(uint16 h, int16 x, int16 y, uint depth = 0);
	void actorDrawList(uint16 head, int16 x, int16 y, bool visible, uint depth = 0);
	void actorDrawInternal(uint16 h, int16 x, int16 y, bool visibleIn, uint depth = 0);
	void actorEvalFrameSelection(uint16 h, int16 x, int16 y, uint depth = 0);
	// The newest runtime and the gulvern title queue their drawing.
	bool queuedDrawing() const { return _gulvernMode || _engineVersion == 3; }
	void actorQueueDraw(uint16 h, int16 ax, int16 ay, bool vis, bool wasVis, uint32 oldSel, const NibraRect &old);
	// Evaluates the limb list at list (mode 1 live from the key bits, 0 replayed from the key
	// mask in state), filling rects with the limbs' boxes and in direct drawing blitting them;
	// the index of the last limb, 0xFFFF when the list has none.
	uint16 scriptEvalKeyMask(uint32 list, uint16 mode, NibraRect &state, NibraRect *rects, int16 x, int16 y);
	NibraRect withArea(NibraRect r) const;
	const NibraRect &limbRect(uint i) const { return _limbRects[i < kLimbRects ? i : 0]; }

	// --- Sound file ---
	bool soundOpenVocFile();
	void soundCloseVocFile();
	void soundGetTileParams(uint16 *count, uint16 *size) const;
	const byte *soundReadTiledData();
	void soundReadHeader(byte *destination, uint16 index, uint16 size);
	void objHdrReadFromXms(byte *destination, uint32 baseOffset, uint16 entrySize, uint16 index);
	// The entry's rate code, 0 when it cannot be played.
	// Tells once, naming the sound file, that sound index cannot be played and why.
	void soundEntryRefused(uint16 index, const char *why);
	byte soundOpenEntry(uint16 index);
	// Warms the sound file's tile cache at an entry's first bytes; false for an entry that
	// does not lie inside the file.
	bool soundLoadEntry(uint16 index);
	// Where entry index of the open sound file lies; false, told once naming the file, when the
	// file does not hold it.
	bool soundEntryPlace(uint16 index, uint32 &offset, uint32 &length);
	uint16 vocEntryCount() const { return _vocEntryCount; }
	bool vocCompressed() const { return _vocCompressed; }
	uint32 soundLength() const { return _soundLength; }
	uint32 soundDataOffset() const { return _soundDataOffset; }
	bool soundFault() const;

	// --- Sound requests ---
	bool vocQueuePush(uint16 sound, uint16 flags, uint32 listAddress);
	void vocQueuePlayAll();
	bool vocQueueIsIdle() const { return _soundQueueHead == _soundQueueTail; }
	void sceneTickEvent();
	void vocQueueReset() { _soundQueueHead = _soundQueueTail = 0; }

	// --- Wave output ---
	bool soundInit();
	bool vocQueueInit();
	void soundPlayEntry(uint16 index);
	bool waveOutStartPlayback();
	bool waveOutSubmitBuffer(uint16 index);
	void soundServiceWaveBuffers();
	void soundUnprepareHeader();
	void soundSetSampleRate(uint32 rate);
	void waveOutReset();
	void waveOutPause();
	void waveOutRestart();
	void soundPauseOutput();
	void soundResumeOutput();
	void soundPauseOrResume(byte pause);
	void soundStopAllAndReset();
	void soundPrepareQueuePlayback();
	void soundStopPlayback();
	void soundInitOutput();
	void waveOutOpen();
	void soundAllocBuffers(uint16 length);
	void soundFreePcmBuf();
	void soundShutdown();
	void soundLoadChunk();
	void soundPreloadChunk();
	void setWaveBalancePercent(uint16 percent);
	void setWaveLeftPercent(uint16 percent);
	void setWaveRightPercent(uint16 percent);
	void setMixerVolumePercent(uint16 percent);
	void setMediaRangePercent(uint16 percent);
	void setMediaMode(byte mode);
	void restoreWaveStateAfterSceneStart();
	// The PCM buffers' length: 16000 bytes in the block-mode titles, else 20000.
	uint16 soundBufferLength() const;
	// The rate of the current rate code (which snaps with it).
	uint32 soundCurrentRate();
	bool soundStopped() const;
	bool soundPaused() const { return _soundPaused; }
	// The mixer still plays the wave stream.
	bool soundHandleActive();
	uint16 currentSoundCue() const { return _currentSoundCue; }
	uint32 soundSampleRate() const { return _soundSampleRate; }
	uint16 soundNextBuffer() const { return _soundNextBuffer; }
	Audio::QueuingAudioStream *soundStream() const { return _soundStream; }
	const Audio::SoundHandle &soundHandle() const { return _soundHandle; }
	SoundStreamer &soundStreamer() { return *_soundStreamer; }
	byte waveBalancePercent() const { return _waveBalancePercent; }
	byte waveLeftPercent() const { return _waveLeftPercent; }
	byte waveRightPercent() const { return _waveRightPercent; }
	byte mixerVolumePercent() const { return _mixerVolumePercent; }
	byte mediaModeOn() const { return _mediaModeOn; }
	byte mediaModeLatch() const { return _mediaModeLatch; }
	uint16 mediaModeValue() const { return _mediaModeValue; }

	// --- Sound cues and timing ---
	void soundPushCue(uint16 id, int32 position);
	void soundCueTick();
	void soundAdvanceTick();
	void soundUpdateVocTiming();
	int16 midiGetCounterAdjustment();
	// The sound clock in hundredths of a second from the sound's start.
	uint32 soundClockNow();
	uint soundCueCapacity() const;
	const Common::Array<SoundCue> &soundCues() const { return _soundCues; }
	int16 midiCounterAdjust() const { return _midiCounterAdjust; }
	void setMidiCounterAdjust(int16 v) { _midiCounterAdjust = v; }
	uint16 soundBlocksPlayed() const { return _soundBlocksPlayed; }
	bool soundTimingActive() const { return _soundTimingActive; }
	bool soundTimingSuspended() const { return _soundTimingSuspended; }

	// --- Sound state of an environment ---
	void soundInitRuntimeState(byte *block);
	uint16 soundGetStateSize() const;
	void soundSaveBufferState(uint16 index);
	void soundSaveStreamPositions(uint16 index);
	void soundSaveActiveBufferState(uint16 index);
	void soundRestoreBufferState();
	void soundPackCueEntries(byte *block, uint32 playPosition);
	void soundPackState();
	void soundUnpackState();
	// The sound state block inside the scene block, or null.
	byte *soundStateBlock();
	const SoundSnapshot &soundSnapshot(uint16 index) const { return _soundBufferSnapshots[index & 1]; }
	void setMusicPaused(byte paused) { _musicPaused = paused; }

	// --- Scene runtime state and environments ---
	void sceneBlockPackRuntimeState();
	void sceneBlockUnpackRuntimeState();
	void environmentPackToXms(uint16 slot);
	bool environmentUnpackFromXms(uint16 slot);
	void sceneStartWithMusic(uint16 slot);
	// The saves and the start the scripts asked for in this frame.
	void environmentRequestsAfterFrame();
	uint32 environmentStarts() const { return _environmentStarts; }
	uint16 environmentSaveDeferred() const { return _environmentSaveDeferred; }
	byte *sceneBlockData() { return _sceneBlock.empty() ? nullptr : _sceneBlock.data(); }
	void requestEnvironments(uint16 saveMask, uint16 start, bool playQueuedFirst) {
		_environmentSaveMask = saveMask;
		_pendingScene = start;
		_playQueuedSoundsFirst = playQueuedFirst;
	}

	// --- Animation file ---
	bool animFileOpen();
	void animFileShutdown();
	void animFileTickCommands();
	void animFileLoadFrame(uint16 index, uint16 frameKey, uint16 actorId);
	void animFrameShutdown(bool full);
	void animFrameSetReady(bool ready);
	void animFrameSetVocCounter(uint32 value);
	bool animFrameIsActive() const { return _animActive != 0; }
	bool animFrameIsPending() const;
	int16 animFrameVocCounterDelta();
	bool animFrameShouldDraw(uint16 mode);
	void animFrameRecordVocCounter(uint16 kind);
	void animFrameWaitForVocCounter();
	bool animFrameGetDimensions(uint16 &width, uint16 &height) const;
	bool animFrameBlitAt(int16 x, int16 y);
	bool animFrameCoversPoint(int16 x, int16 y, int16 px, int16 py);
	void animFrameClear();
	void animFrameInvalidateRects(int16 x, int16 y, byte drawing);
	void animFrameInvalidateActorRect();
	uint16 animCachedRectCount() const { return _animCachedRectCount; }
	const NibraRect &animCachedRect(uint i) const { return _animCachedRects[i]; }
	// The longest drawing or presentation a frame measures, in hundredths of a second. A stall
	// of the whole program within one (a machine suspended, a drive spinning up) measures
	// minutes, with which the frames to come would be skipped or held back for minutes; a
	// measured time a record holds is held to it as well.
	static constexpr int16 kAnimMaxMeasuredTime = 30;
	int16 animDrawTime() const { return _animDrawTime; }
	int16 animPresentTime() const { return _animPresentTime; }
	void setAnimMeasuredTimes(int16 draw, int16 present) { _animDrawTime = draw; _animPresentTime = present; }
	bool animFrameIsReady() const { return _animActive && _animReady; }
	uint32 animDecompressRle(const byte *src, uint32 srcLen, byte *dst, uint32 dstLen);
	uint32 animDecodeGulvern(const byte *data, uint32 len);
	void animFilePushStorageChunk(uint32 streamOffset, uint32 storageOffset, uint16 length);
	void animFrameReadStorage(byte *dst, uint32 offset, uint16 length);
	// The length of the sound the current animation carries (0: none).
	uint32 animFrameSoundLength() const;
	void animFileRestoreSoundStorage(uint32 position);
	void renderFlushCachedDirtyRects();
	// The packed animation record of an environment.
	void animFilePackState(byte *dst);
	void animFileUnpackState(const byte *src);
	void animFileRestoreStreamPosition(const byte *src);
	void animFileRebuildStorage(uint32 target);
	uint32 animRecordSize() const;
	uint16 animActorId() const { return _animActorId; }
	uint16 animFrameKey() const { return _animFrameKey; }
	bool animReady() const { return _animReady != 0; }
	void renderQueueDrawCommand(int16 x, int16 y, uint32 sprite, byte kind, uint16 actor);
	void renderFlushDrawCommands();
	uint16 drawCommandCount() const { return _drawCommandCount; }
	const DrawCommand &drawCommand(uint i) const { return _drawCommands[i]; }
	void setMousePosition(int16 x, int16 y) { _mouseX = x; _mouseY = y; }
	bool animFileLoaded() const { return _animFileLoaded != 0; }
	bool animGulvern() const { return _animGulvern != 0; }
	uint16 animCount() const { return _animStartOffsets.size(); }
	uint16 animTick() const { return _animTick; }
	uint32 animStreamPos() const { return _animStreamPos; }
	uint32 animCursor() const { return _animCursor; }
	uint32 animStoredBytes() const { return _animStoredBytes; }
	Common::Array<byte> &animPixels() {
		animPixelsChanged();
		return _animPixels;
	}
	const Common::Array<byte> &animStorage() const { return _animStorage; }
	const byte *animRectTable() const { return _animRectTable; }
	uint16 animRectTableBytes() const { return _animRectTableBytes; }
	uint16 animRectSplit() const { return _animRectSplit; }
	bool animRectGridFromWidth() const { return _animRectGridFromWidth != 0; }
	uint32 animChunkStreamOffset(uint i) const { return i < kAnimChunkWindow ? _animChunkStreamOffset[i] : 0; }
	uint32 animChunkStorageOffset(uint i) const { return i < kAnimChunkWindow ? _animChunkStorageOffset[i] : 0; }
	uint16 animChunkLength(uint i) const { return i < kAnimChunkWindow ? _animChunkLength[i] : 0; }
	bool animHasSound() const { return _animHasSound != 0; }
	bool animStartedInScene() const { return _animStartedInScene != 0; }
	void setHasAnimationFile(bool on) { _hasAnimationFile = on; }

	// --- Timer ---
	void timerInit();
	void timerShutdown();
	// The ticks of this frame, at least 1; 0 when the engine is to quit.
	uint16 timerTick();
	uint16 frameTicks(uint i) const { return i < 4 ? _frameTicks[i] : 0; }
	uint64 timerAccumulator() const { return _timerAccumulator; }
	// The host millisecond the next tick measures from (a wrap of the host clock is harmless).
	void timerSetReference(uint32 lastMillis) { _timerLastMillis = lastMillis; }

	// --- The actor viewer ---
	void drawActorDebugUi(bool *open);
	bool debugScriptHasRange(uint32 offset, uint32 length) const;
	uint16 debugScriptReadWord(uint32 offset);
	uint16 nextProgram() const { return _nextProgram; }

	// --- State that tests and the tool windows read ---
	byte engineVersion() const { return _engineVersion; }
	bool gulvernMode() const { return _gulvernMode; }
	uint16 mergeThreshold() const { return _mergeThreshold; }
	uint16 soundQueueCapacity() const { return _soundQueueCapacity; }
	uint16 screenWidth() const { return _screenWidth; }
	uint16 screenHeight() const { return _screenHeight; }
	const Common::Path &gamePath() const { return _gamePath; }
	const Common::Path &introPath() const { return _introPath; }
	const Common::Path &dataDir() const { return _dataDir; }
	uint16 languageIndex() const { return _languageIndex; }
	bool multiLanguage() const { return _multiLanguage; }
	const Common::String &dataSubdirectory() const { return _dataSubdirectory; }
	bool subdirectoryChanged() const { return _subdirectoryChanged; }
	void clearSubdirectoryChanged() { _subdirectoryChanged = 0; }
	bool interleavedUpdate() const { return _interleavedUpdate; }
	uint16 inputDevice() const { return _inputDevice; }
	uint16 sensitivity() const { return _sensitivity; }
	bool initialised() const { return _initialised; }
	bool sceneLoaded() const { return _sceneLoaded; }
	const Common::Array<byte> &sceneWorkBuffer() const { return _sceneWorkBuffer; }
	const ObjectFileHeader &objectHeader() const { return _objectHeader; }
	ObjFile *objFile() const { return _objFile; }
	uint16 environmentHandle() const { return _environmentHandle; }
	uint16 tablesHandle() const { return _tablesHandle; }
	uint32 sceneBlockSize() const { return _sceneBlockSize; }
	const Common::Array<byte> &sceneBlock() const { return _sceneBlock; }
	Common::Array<uint16> &scriptVariables() { return _scriptVariables; }
	Common::Array<Actor> &actors() { return _actors; }
	uint32 pcPoolCell(uint i) const { return i < kPcPoolCells ? _pcPool[i] : 0; }
	uint32 layoutWord(uint i) const { return i < 9 ? _layout[i] : 0; }
	uint16 spriteCount() const { return _spriteCount; }
	uint16 objectBlockCount() const { return _objectBlockCount; }
	uint32 scenePoolSize() const { return _scenePoolSize; }
	const Common::Array<byte> &scenePool() const { return _scenePool; }
	const Common::Array<byte> &keyBits() const { return _keyBits; }
	const Common::Array<uint16> &stringTable() const { return _stringTable; }
	const Common::Array<uint16> &handleTable() const { return _handleTable; }
	ObjFile *picFile() const { return _picFile; }
	ObjFile *vocFile() const { return _vocFile; }
	uint32 tableOffset(uint i) const { return i < 6 ? _tableOffsets[i] : 0; }
	uint32 scenesRun() const { return _scenesRun; }
	Common::RandomSource &randomSource() { return _randomSource; }

	// The script's configuration instruction leaves a command it does not handle itself here.
	void setPendingCommand(byte code, uint16 value, const Common::String &text);
	bool hasPendingCommand() const { return _pendingCommand == 1; }

private:
	friend class SoundStreamer;
	typedef int (NibraEngine::*OpcodeHandler)(Actor *actor, uint32 &pc);
	static const OpcodeHandler kOpcodes[128];

	// Whether the data directory selected holds a scene (its object file); an optional scene
	// that is not there is skipped.
	bool sceneIsThere() const;
	// An optional scene that is there but cannot be loaded is passed over too: the player is
	// told why, naming its folder (scene says which it is), and the game goes on.
	void tellScenePassedOver(const char *scene);
	// Reports a pending command, releases the game and gives back result.
	Common::Error gameEnd(const Common::Error &result);
	// processEvents, asking first whether the game is to quit when askFirst.
	bool takeEvents(bool askFirst);

	uint32 codeAreaEnd() const { return _objFile ? MIN(_objectHeader.objectDataSize, _objFile->fileSize) : 0; }
	// The n code bytes from address on where they all lie in the object block the pool holds
	// now, which scriptReadBytesThroughBlocks would copy at once without loading anything;
	// null otherwise (a read outside the code, across a block's end, of a block not held).
	const byte *scriptCodeInHeldBlock(uint32 address, uint32 n) const {
		const uint32 end = codeAreaEnd();
		if (address >= end || n > end - address)
			return nullptr;
		const uint32 b = (address >> 11) + 1;
		if (b > 0x7FFF || !blockLoaded(b))
			return nullptr;
		const uint32 within = address & 0x7FF;
		const uint32 length = _blockResource.header.length;
		// Within the code area, within + n cannot wrap.
		if (within + n > length)
			return nullptr;
		const uint64 at = (uint64)_blockCacheEntries[b].offset + 12 + within;
		if (at + n > _scenePool.size())
			return nullptr;
		return _scenePool.data() + at;
	}
	// The read block by block, loading the blocks it needs.
	bool scriptReadBytesThroughBlocks(uint32 address, uint32 n, byte *out);
	void pcPoolWrite(uint32 cell, uint32 value);

	// Instructions: flow, timing, variables and key bits
	int opUnknown(Actor *actor, uint32 &pc);
	int opRootOff(Actor *actor, uint32 &pc);
	int opWaitKeySet(Actor *actor, uint32 &pc);
	int opWaitKeyClear(Actor *actor, uint32 &pc);
	int opJumpIf(Actor *actor, uint32 &pc);
	int opCallIf(Actor *actor, uint32 &pc);
	int opReturn(Actor *actor, uint32 &pc);
	int opRandomBranch(Actor *actor, uint32 &pc);
	int opJumpRelative(Actor *actor, uint32 &pc);
	int opJumpIfClear(Actor *actor, uint32 &pc);
	int opJumpIfSet(Actor *actor, uint32 &pc);
	int opYield(Actor *actor, uint32 &pc);
	int opWaitTicks(Actor *actor, uint32 &pc);
	int opSaveEnvironment(Actor *actor, uint32 &pc);
	int opStartScene(Actor *actor, uint32 &pc);
	int opSkipWord(Actor *actor, uint32 &pc);
	int opSkipTwoValues(Actor *actor, uint32 &pc);
	int opSkipBlock(Actor *actor, uint32 &pc);
	int opNothing(Actor *actor, uint32 &pc);
	int opVariableAdd(Actor *actor, uint32 &pc);
	int opVariableCopyOrMax(Actor *actor, uint32 &pc);
	int opKeyBitPut(Actor *actor, uint32 &pc);
	int opKeyBitClearRange(Actor *actor, uint32 &pc);
	int opKeyBitCopy(Actor *actor, uint32 &pc);
	int opKeyBitIfAtLeast(Actor *actor, uint32 &pc);
	int opKeyBitIfAtLeastVariable(Actor *actor, uint32 &pc);
	int opKeyBitCompareStrings(Actor *actor, uint32 &pc);
	int opKeyBitQuery(Actor *actor, uint32 &pc);
	int opStringSet(Actor *actor, uint32 &pc);
	int opStringSetIndexed(Actor *actor, uint32 &pc);
	int stringStore(uint16 entry, uint32 &pc);
	void exprPush(int16 v);
	int16 exprActorValue(byte opcode, const Actor *actor);
	void actorFreeTree(uint16 h, uint depth);
	uint32 timerAdvance();
	uint16 midiTick(uint32 periods);
	uint16 midiTickFinish(uint32 previous);
	// The most ticks a frame counts: after a stall of the program (a machine suspended, a
	// drive spinning up) the game goes on a few ticks later instead of passing every script
	// wait, fade and timed key of the stall in one frame; frames that are all slow keep pace.
	uint32 frameTickLimit() const;
	void midiQueuesPack(byte *q) const;
	void midiQueuesUnpack(const byte *q);
	void midiChannelPack(byte *c, const MidiChannelState &channel) const;
	void midiChannelUnpack(const byte *c, MidiChannelState &channel);
	// Instructions: timer queues, song channels, the music switch and the time scale
	int opFrameKey(Actor *actor, uint32 &pc);
	int opTickKey(Actor *actor, uint32 &pc);
	int opRemoveTimedKey(Actor *actor, uint32 &pc);
	int opSongChannel(Actor *actor, uint32 &pc);
	int opMusicSwitch(Actor *actor, uint32 &pc);
	int opTimeScale(Actor *actor, uint32 &pc);
	void renderAddDirtyRectMerged(NibraRect rect, uint depth);
	void dirtyRemove(uint i);
	void presentRect(int16 left, int16 top, int16 width, int16 height);
	// Presents the part of the rectangle that changed since the host screen last took it.
	void presentChanged(int32 left, int32 top, int32 right, int32 bottom);
	// A drawing into the work frame covered the rectangle (or all of it).
	void markWorkFrame(int32 left, int32 top, int32 right, int32 bottom);
	void markWorkFrameAll();
	// Puts back the background owed in a row, or in all of them, before the row is read or
	// partly written.
	void restoreOwedRow(int32 y);
	// Puts back the background owed in a row on both sides of a box left as it is, dropping
	// what the row owes inside the box. Whether anything was put back.
	bool restoreOwedAround(int32 y, int32 boxLeft, int32 boxRight);
	void restoreOwedBackground();
	// The decoded pixels of a full-screen picture (decoded on first use).
	const byte *fullScreenPicture(const SpriteResource &s);
	// The background painted into the work frame: where the same background is there already,
	// what was drawn over it is only owed.
	void paintWorkBackground(const SpriteResource &s);
	bool isFullScreen(const SpriteResource &s) const;
	bool scenePoolStore(int16 number, const SpriteObjectHeader *header, const byte *data, uint32 length,
	                    SpriteCacheEntry &entry);
	const byte *readSpriteData(const SpriteObjectHeader &header);
	// The picture file's name as its warnings give it.
	Common::String pictureFileName() const;
	// Where the picture file's entries may begin: past its count and its sprite headers.
	uint32 spriteEntriesStart() const;
	void paintBackground(const SpriteResource &s, byte *buffer);

	// Instructions: actors and movement
	Actor *scriptActor(uint32 at);
	Actor *requireActor(Actor *a);
	uint16 actorSlot(const Actor *a) const;
	int16 randomScale(int16 c);
	void referencePosition(uint16 reference, int16 &x, int16 &y);
	int opSetPosition(Actor *actor, uint32 &pc);
	int opSetSelector(Actor *actor, uint32 &pc);
	int opDelete(Actor *actor, uint32 &pc);
	int opSpawn(Actor *actor, uint32 &pc);
	int opBackground(Actor *actor, uint32 &pc);
	int opShowHideStartStop(Actor *actor, uint32 &pc);
	int opPositionTest(Actor *actor, uint32 &pc);
	int opReorder(Actor *actor, uint32 &pc);
	int opRestart(Actor *actor, uint32 &pc);
	int opTrigger(Actor *actor, uint32 &pc);
	int opLimbList(Actor *actor, uint32 &pc);
	int opMouseActor(Actor *actor, uint32 &pc);
	int opMove(Actor *actor, uint32 &pc);

	// Instructions: palette, configuration and data
	int opPalette(Actor *actor, uint32 &pc);
	int opPaletteCopyEntry(Actor *actor, uint32 &pc);
	int opConfiguration(Actor *actor, uint32 &pc);
	int opDataBlock(Actor *actor, uint32 &pc);
	int opSongSlots(Actor *actor, uint32 &pc);
	int opPreloadList(Actor *actor, uint32 &pc);
	int opPreloadRange(Actor *actor, uint32 &pc);
	int opQueueSound(Actor *actor, uint32 &pc);
	int opPlayQueuedSounds(Actor *actor, uint32 &pc);
	int opReplaceCueKeys(Actor *actor, uint32 &pc);
	int opAnimationFrame(Actor *actor, uint32 &pc);
	int opMediaMode(Actor *actor, uint32 &pc);
	int opSettings(Actor *actor, uint32 &pc);
	int16 _animFrameOffset = 0; // added to the next animation request's frame
	uint16 _animFrameOwner = 0; // the actor the next animation is bound to (0: the running one)

	bool objFileIsLarge() const { return _engineVersion >= 3 || _gulvernMode; }
	uint32 stagingSizeFor() const { return objFileIsLarge() ? kSceneWorkBufferLarge : kSceneWorkBufferSmall; }
	uint32 sceneWorkBufferSize() const { return objFileIsLarge() ? kSceneWorkBufferLarge : kSceneWorkBufferSmall; }
	uint32 framebufferBytes() const { return (uint32)_screenWidth * _screenHeight; }
	bool readPictureCount(uint16 &count);
	// Tells why the scene's files were refused (the file and what in it) and gives false.
	bool assetsRefuse(const char *format, ...) GCC_PRINTF(2, 3);
	// Stops the engine for a fault of the scene's script, naming the object file it comes from.
	NORETURN_PRE void scriptError(const char *format, ...) GCC_PRINTF(2, 3) NORETURN_POST;
	bool inputQueuePushWord(uint16 word);

	// Title
	const NibraGameDescription *_gameDescription;
	byte _engineVersion;
	uint16 _mergeThreshold = 0;
	byte _gulvernMode = 0;
	byte _hasBackgroundBuffer = 0;
	uint16 _soundQueueCapacity = 16;
	uint16 _screenWidth = 320;
	uint16 _screenHeight = 200;

	// Paths and languages
	Common::Path _gamePath;
	Common::Path _introPath;
	Common::Path _dataDir;
	byte _dataDirSet = 0;
	Common::Path _languageDirs[kLanguageCount];
	Common::String _dataSubdirectory;
	byte _subdirectoryChanged = 0;
	uint16 _languageIndex = 2;
	byte _multiLanguage = 1;
	// The folder added to the host is the game directory itself, not its parent.
	bool _gameFolderIsGameDir = false;
	byte _interleavedUpdate = 0;
	uint16 _inputDevice = 0;
	uint16 _inputDeviceCopy = 0;
	uint16 _sensitivity = 0;

	Common::RandomSource _randomSource;

	// Emulated extended memory
	XmsBlock _xmsBlocks[kXmsHandles + 1];
	uint16 _xmsBlockCount = 0;
	uint32 _xmsAccountedBytes = 0;
	uint16 _environmentHandle = 0;
	uint16 _tablesHandle = 0;

	// Scene assets
	ObjFile *_objFile = nullptr;
	ObjFile *_picFile = nullptr;
	ObjectFileHeader _objectHeader;
	uint16 _stringTableCount = 0;
	byte _hasAnimationFile = 0;
	byte _picFileOpen = 0;
	byte _objFileOpen = 0;
	byte _stateBlockAllocated = 0;
	byte _sceneOpened = 0;
	byte _soundReady = 0;
	Common::Array<uint16> _stringTable;
	Common::Array<uint16> _handleTable;
	Common::Array<uint16> _scriptVariables;
	Common::Array<Actor> _actors;
	Common::Array<byte> _sceneBlock;
	Common::Array<byte> _sceneWorkBuffer;
	Common::Array<byte> _scenePool;
	Common::Array<byte> _backgroundBuffer;
	Common::Array<SpriteResource> _spriteResources;
	uint16 _previousFrame = 0;
	SpriteResource _blockResource;
	Common::Array<SpriteCacheEntry> _spriteCacheEntries;
	Common::Array<SpriteCacheEntry> _blockCacheEntries;
	uint32 _scenePoolHead = 0;
	uint32 _scenePoolTail = 0;
	uint32 _layout[9] = {};
	uint32 _scenePoolSize = 0;
	uint32 _tableOffsets[6] = {};
	uint16 _selPool[kSelPoolEntries] = {};
	uint16 _selPoolCount = 0;
	byte _selPoolReady = 0;
	uint16 _sceneVariableCount = 0;
	uint16 _spriteCount = 0;
	uint16 _objectBlockCount = 0;
	uint32 _sceneBlockSize = 0;
	uint16 _midiEntryCount = 0;
	Common::ScopedPtr<Common::SeekableReadStream> _midiFile;
	byte _midiFileVariant = 0;
	// Drawing of limb lists: the list being drawn, its limbs' boxes, the boxes as last drawn
	// and the work space of hiding an actor.
	NibraRect _limbState;
	NibraRect _limbRects[kLimbRects];
	NibraRect _oldLimbRects[kLimbRects];
	NibraRect _selectionRects[kLimbRects];
	bool _limbBlit = false; // the live limb list belongs to a shown actor
	uint64 _framePixelsBlitted = 0;
	bool _blitBudgetTold = false;
	bool blitWithinFrameBudget(const SpriteResource &s, int16 x, int16 y);
	// The song buffer: song slots filled by song number and played by slot.
	Common::Array<byte> _songBuffer;
	byte _slotsActive = 0;
	uint16 _songSlotCount = 0;
	uint16 _songSlotSize = 0;
	uint32 _slotSong[kSongSlotsRecorded] = {};
	uint16 _channelVolume[kMusicChannels] = { 100, 100, 100, 100, 100, 100 };
	uint16 _channelDoneKey[kMusicChannels] = {};
	Common::Array<byte> _keyBits;
	uint16 _keyBitCount = 0;
	uint32 _pcPool[kPcPoolCells] = {};

	// Toy keyboard and key queue
	uint16 _inputQueue[kInputQueueSlots] = {};
	uint16 _inputQueueHead = 0;
	uint16 _inputQueueTail = 0;
	byte _hostKeyMap[256];
	bool _hostKeyMapLoaded = false;
	uint32 _hostDown = 0, _hostReleased = 0;
	uint32 _keymapDown = 0, _keymapReleased = 0;
	uint32 _screenDown = 0, _screenReleased = 0, _screenHeld = 0;
	uint32 _previousContacts = 0;
	uint16 _inputDeviceAtInit = 0;
	uint32 _detectToyMask = 0, _detectHostMask = 0;
	uint16 _toyPressEvents = 0, _hostPressEvents = 0;
	bool _powerState = false, _powerLatch = false, _powerClearRequest = false;
	uint16 _rollBurst = 0;
	bool _rollBurstActive = false, _rollReleased = false;
	uint32 _rollReleaseTime = 0;
	bool _keyboardActive = false;
	uint16 _lastKey = 0xFFFF;
	uint32 _lastMidiTime = 0;
	uint32 _midiTime = 0;
	int32 _midiTimeScale = 1024;
	Common::ScopedPtr<MidiPlyrDriver> _midiDriver;
	MidiQueue _eventQueue;         // timed in ticks of the MIDI clock
	MidiQueue _frameQueue;         // timed in frames
	uint32 _frameCounter = 1;      // the frame queue's present time as the scene block keeps it
	MidiChannelState _midiChannels[2];
	byte _musicStarted = 0;

	// Script machine
	uint16 _currentActor = 0;
	byte _actorDeletedSelf = 0;
	uint32 _opcodeAddress = 0;
	byte _opcode = 0;
	uint16 _pendingScene = 0;
	uint16 _environmentSaveMask = 0;
	byte _playQueuedSoundsFirst = 0;
	bool _mediaRequest = false;

	enum { kScriptDataSize = 0x6000 };
	Common::Array<byte> _scriptDataBuffer;

	// Expressions
	enum { kExprStackSize = 64 };
	int16 _exprStack[kExprStackSize] = {};
	uint16 _exprDepth = 0;

	// Palettes (six-bit components but the logical one)
	enum { kPaletteBytes = 768 };
	Common::ScopedPtr<Common::SeekableReadStream> _colorFile;
	byte _fadeSource[kPaletteBytes] = {};
	byte _targetPalette[kPaletteBytes] = {};
	byte _currentPalette[kPaletteBytes] = {};
	byte _logicalPalette[1024] = {};
	const byte *_pendingPalette = nullptr;
	uint16 _palettePending = 0;
	int16 _fadeLength = 0;
	int16 _fadePosition = 0;
	bool _fadeActive = false;

	// Frames and the dirty list
	enum { kDirtyLimit = 200, kDirtyLimitOld = 100 };
	Common::Array<byte> _workFrame;
	NibraRect _dirtyRects[kDirtyLimit];
	uint16 _dirtyCount = 0;
	uint16 _fullFrameRequests = 0;
	// The frame as drawn is the work frame with the background put back in the owed columns:
	// a new frame owes the columns drawn over the background in the last one, and puts them
	// back only where they are read, partly written or presented, not where a picture covers
	// them whole. _overBackground holds the columns drawn over the background since it was
	// painted, _unshown those of the work frame changed since the host screen last took them.
	RowSpans _overBackground;
	RowSpans _owed;
	RowSpans _unshown;
	// Whether the frame holds the background outside _overBackground, and which one: a
	// decoded picture (by its serial) or a fill colour.
	bool _backgroundKnown = false;
	bool _backgroundIsFill = false;
	uint32 _backgroundKey = 0;
	Common::Array<byte> _backgroundPixels;
	uint32 _backgroundPixelsKey = 0; // the serial of the picture copied
	uint32 _pictureSerials = 0;
	// The rows of the work frame known to hold the animation picture unchanged, and the
	// animation picture's number and rows without transparent pixels (1).
	Common::Array<RowPicture> _rowPictures;
	// The pictures of the draw queue's last pass, in order; valid while nothing else wrote
	// into the work frame since (_drawingPass: the queue is being drawn).
	Common::Array<DrawnPicture> _keptDraws, _passDraws;
	bool _keptDrawsValid = false;
	bool _drawingPass = false;
	uint32 _animSerial = 0;
	uint32 _opaqueRowsSerial = 0;
	uint16 _opaqueRowsWidth = 0;
	Common::Array<byte> _opaqueRows;
	void animPixelsChanged() {
		if (++_animSerial == 0)
			++_animSerial;
	}
	// The last rectangle animFrameBlitAt went through and the picture it drew there: when it
	// was done, each of the rectangle's rows from top to bottom held the picture as its
	// RowPicture says, with nothing stale but in the boxes of sprites kept over it (whose rows
	// are flagged again). _picturesTouched flags (1) the rows whose RowPicture may have changed
	// since.
	struct AnimPass {
		uint32 serial = 0, size = 0;
		int32 pitch = 0, x = 0, y = 0, w = 0, h = 0;
		int32 left = 0, top = 0, right = 0, bottom = 0;
		bool valid = false;
	};
	AnimPass _animPass;
	// A sprite of the pass being drawn as the last pass drew it over an animation picture: its
	// box, the rows of it the pictures left as they were, and whether one wrote in it.
	struct PictureKeep {
		int command = 0;
		int32 left = 0, top = 0, right = 0, bottom = 0;
		int32 keptRows = 0;
		bool written = false;
	};
	enum { kPictureKeeps = 8 };
	PictureKeep _pictureKeeps[kPictureKeeps];
	int _pictureKeepCount = 0;
	Common::Array<byte> _picturesTouched;
	void rowPicturesTouched(int32 top, int32 bottom) {
		if (top < bottom)
			memset(_picturesTouched.data() + top, 1, bottom - top);
	}

	// Sound requests
	VocQueueEntry _soundQueue[16];
	uint16 _soundQueueHead = 0, _soundQueueTail = 0;
	uint16 _currentSoundCue = 0xFFFF, _lastSoundCue = 0xFFFF;

	// Wave output, cues and the sound state block
	byte _blockSound = 0; // the 16000-byte block form of the gulvern title and the newest runtime
	Common::ScopedPtr<SoundStreamer> _soundStreamer;
	Audio::SoundHandle _soundHandle;
	Audio::QueuingAudioStream *_soundStream = nullptr; // owned by the mixer
	uint16 _soundNextBuffer = 0;
	uint32 _soundSampleRate = 11025;
	bool _soundPaused = false;
	byte _mediaModeOn = 0, _mediaModeLatch = 0;
	uint16 _mediaModeValue = 0;
	byte _musicPaused = 0;
	Common::Array<SoundCue> _soundCues;
	bool _soundTimingActive = true;
	bool _soundTimingSuspended = false;
	uint16 _soundBlocksPlayed = 0;
	uint32 _soundClockBase = 0;
	int16 _midiCounterAdjust = 0;
	int32 _soundStateOffset = -1;
	uint16 _soundSavedBufferIndex = 0;
	SoundSnapshot _soundBufferSnapshots[2];
	uint32 _soundRestoredReadPos = 0, _soundRestoredLoopPos = 0;
	void soundUnpackFailed();
	uint32 _environmentStarts = 0;
	uint16 _environmentSaveDeferred = 0;
	bool sceneBlockSection(uint32 offset, uint32 length) const;
	bool sceneBlockHasAnimation() const;
	void soundQueuePack(byte *q);
	void soundQueueUnpack(const byte *q);

	// Animation file and the current animation
	enum { kAnimChunkWindow = 6, kAnimRectTableBytes = 120, kAnimCachedRects = 60 };
	enum { kAnimRecordGulvern = 103, kAnimRecordOlder = 104 };
	void animSetRectTable(const byte *payload, uint32 payloadLength, uint16 argument);
	Common::Array<byte> _animFileData;
	Common::Array<uint32> _animStartOffsets;
	Common::Array<byte> _animPixels;
	// Byte-run pictures of the loaded file whose rows were decoded one after another from the
	// first pixel on, the bytes they wrote found by where the picture's bytes lie in the file:
	// one met again (an animation played again) is copied, as whatever the pixels held before
	// does not show through. They hold at most kDecodedPictureShare times the file's bytes,
	// and go with the file.
	enum { kDecodedPictureShare = 8 };
	struct DecodedPicture {
		uint32 offset = 0, length = 0, width = 0, height = 0, size = 0;
		Common::Array<byte> pixels;
	};
	Common::Array<DecodedPicture> _decodedPictures;
	uint32 _decodedPictureBytes = 0;
	// A byte-run picture's row as its runs are decoded, with room for a run written past its end
	// (a picture's row is no wider than the picture's pixels).
	Common::Array<byte> _byteRunRow;
	void forgetDecodedPictures() {
		_decodedPictures.clear();
		_decodedPictureBytes = 0;
	}
	Common::Array<byte> _animStorage;
	uint32 _animChunkStreamOffset[kAnimChunkWindow] = {};
	uint32 _animChunkStorageOffset[kAnimChunkWindow] = {};
	uint16 _animChunkLength[kAnimChunkWindow] = {};
	byte _animHeader[16] = {};
	byte _animRectTable[kAnimRectTableBytes] = {};
	uint32 _animCursor = 0;
	uint32 _animStreamPos = 0;
	uint32 _animStoredBytes = 0;
	uint16 _animRectTableBytes = 0;
	uint16 _animRectSplit = 0;
	byte _animRectGridFromWidth = 0;
	uint16 _animIndex = 0;
	uint16 _animActorId = 0;
	uint16 _animFrameKey = 0;
	uint16 _animClockFreq = 0;
	uint16 _animTick = 0xFFFF;
	int16 _animPresentTime = 0;
	int16 _animDrawTime = 0;
	uint32 _animDrawStart = 0, _animDrawEnd = 0, _animPresentStart = 0, _animPresentEnd = 0;
	byte _animFileLoaded = 0;
	byte _animGulvern = 0;
	byte _animActive = 0;
	byte _animReady = 0;
	byte _animHasSound = 0;
	byte _animStartedInScene = 0;
	enum { kDrawCommands = 200 };
	DrawCommand _drawCommands[kDrawCommands];
	uint16 _drawCommandCount = 0;
	// The last pass of the draw queue as it began, and what became of its drawing: kPassDrawn,
	// the work frame holds it, marked alone as drawn over the background; kPassOwed, the
	// background was painted once since and owes just it.
	enum PassState { kPassUnknown, kPassDrawn, kPassOwed };
	struct LastPass {
		PassState state = kPassUnknown;
		uint32 serial = 0;
		int commandCount = 0, dirtyCount = 0;
		DrawCommand commands[kDrawCommands];
		NibraRect dirty[kDirtyLimit];
	};
	LastPass _lastPass;
	NibraRect _animCachedRects[kAnimCachedRects];
	uint16 _animCachedRectCount = 0;

	// Sound file
	ObjFile *_vocFile = nullptr;
	uint16 _vocEntryCount = 0;
	bool _vocCompressed = false;
	bool _soundFromMemory = false;
	bool _soundCompressed = false;
	uint32 _soundDataOffset = 0;
	uint32 _soundLength = 0;
	uint32 _soundHeaderValue = 0;

	uint16 _frameTicks[4] = { 1, 1, 1, 1 };
	uint64 _timerAccumulator = 0;
	uint32 _timerLastMillis = 0;
	bool _leftButtonDown = false, _rightButtonDown = false;
	bool _leftButtonReleased = false, _rightButtonReleased = false;
	uint16 _mouseActorId = 0;
	const Actor *_cursorActor = nullptr;
	const SpriteResource *_cursorSprite = nullptr;
	uint16 _cursorSpriteNumber = 0;
	uint16 _cursorFlags = 0;

	// Mouse and wave settings as the newest runtime's expressions read them
	int16 _mouseX = 0, _mouseY = 0;
	byte _waveBalancePercent = 0, _waveLeftPercent = 0, _waveRightPercent = 0, _mixerVolumePercent = 0;

	// Scene control
	uint16 _nextProgram = 0;
	uint32 _scenesRun = 0;
	Common::Error _sceneError;

	// Pending command
	byte _pendingCommand = 0;
	byte _pendingCommandCode = 0;
	uint16 _pendingCommandValue = 0;
	Common::String _pendingCommandText;

	// Life cycle
	byte _initialised = 0;
	byte _videoReady = 0;
	byte _timerReady = 0;
	byte _sceneLoaded = 0;
	byte _scriptFault = 0;
	uint64 _scriptWork = 0;
	uint64 _frameScriptSteps = 0; // the steps, and the work as steps, of this frame's scripts so far
	bool _lastRealizePalette = false;
};

} // End of namespace Nibra

#endif
