#ifndef VEMRA_VEMRA_H
#define VEMRA_VEMRA_H

// The engine object: owns the run file and the byte-code machine and runs the game in a loop
// of steps at the game's own rate.

#include "common/array.h"
#include "common/error.h"
#include "common/ptr.h"
#include "common/random.h"
#include "common/rect.h"
#include "common/str.h"
#include "engines/engine.h"

#include "vemra/detection.h"
#include "vemra/game_file.h"
#include "vemra/input.h"
#include "vemra/movie.h"
#include "vemra/objects.h"
#include "vemra/pool.h"
#include "vemra/resources.h"
#include "vemra/vm.h"

namespace Common {
class SaveFileManager;
}

namespace Graphics {
class Screen;
}

namespace Video {
class VideoDecoder;
}

namespace Vemra {

class SaveReader;
class MidiMusic;

// A typed cursor into VM memory: object memory (type 2) through objMem, any other type main
// memory at the offset.
struct VmTxtFmtAccess {
	VmTxtFmtAccess() : vm(nullptr), objMem(nullptr), objMemSize(0) {}
	explicit VmTxtFmtAccess(VM &owner) : vm(&owner), objMem(nullptr), objMemSize(0) {}
	bool isObjMem() const { return addr.getMemType() == VM::REF_OBJMEM; }
	uint32 getU32() const;
	void setU8(uint8 v);
	void setU32(uint32 v);
	void write(const byte *bytes, uint32 length);

	VM::ValAddr addr;
	VM *vm;
	byte *objMem;
	uint32 objMemSize;
};

// A VM memory range kept by the state file and the save files.
// A game screen's grid and objects as a save file holds them.
struct ParkedScreen {
	uint32 screen;
	Array2D<ObjState> grid;
	Common::Array<Object> objects;
};

struct XorArg {
	uint32 address;
	uint32 length;
};

class VemraEngine : public Engine {
public:
	enum StepResult {
		kStepQuit = 0,     // the game ends
		kStepDone = 1,     // a finished step
		kStepRepeat = 2    // data changed under the step: run it again at once
	};
	// The rounds a step runs under a type filter before it ends without the filter.
	enum {
		kFilteredRounds = 1024
	};

	VemraEngine(OSystem *system, const VemraGameDescription *description);
	~VemraEngine() override;

	Common::Error run() override;
	// The game saves and loads from its own screens only: the host's menu is told why it cannot.
	bool canLoadGameStateCurrently(Common::U32String *msg = nullptr) override;
	bool canSaveGameStateCurrently(Common::U32String *msg = nullptr) override;

	bool init(const Common::String &runFileName);
	bool loadInitModule();
	uint8 update(Common::Point origin, Common::Point mousePos, Common::Point actionPos, uint8 actionCode, uint8 dirKey,
	             uint8 keyChar, bool flag);
	void setFPS(uint8 fps);
	void setNeedReload();
	void setErrMessage(const Common::String &message);
	// Warns the message and keeps it with its host error code as what made the load fail,
	// when nothing was kept since the load began; returns false.
	bool failLoad(Common::ErrorCode code, const Common::String &message);

	Common::String getRunFile() const;
	Common::Language getGameLanguage() const;
	uint32 getEngineVersion() const;

	// Writes every object type's and script action table's scripts as text to
	// "dumps/actions_<module>.txt" below the VM's dump folder ("." when none is set).
	void dumpActions();
	static uint32 getU32(const byte *data);

	// The module loader: the common resource stream, then the module's own. A module change
	// writes the state file first; entering a module leaves the state file as it is.
	bool loadModule(uint32 module);
	bool enterModule(uint32 module);
	bool loadResHandler(uint32 type, uint32 id, uint32 p1, uint32 p2, uint32 p3, const byte *data, uint32 length);
	bool loadResHandler(uint32 type, uint32 id, uint32 p1, uint32 p2, uint32 p3, const Common::Array<byte> &data);
	bool reuseLastResource(uint32 type, uint32 id, uint32 p1, uint32 p2, uint32 p3);
	bool loader2();
	bool loadXorSeq(const byte *data, uint32 length, uint32 list);
	bool loadMidiTrack(uint32 id, const byte *data, uint32 length);

	// The records the loader hands over whole.
	bool initMainDatas();
	void readElementsConfig(const Common::Array<byte> &data);
	// False when the record names its state file with an extension that is not a name of its
	// own (a character other than a letter or digit, or the save slots' "sav").
	bool readData2(const Common::Array<byte> &data);
	static bool hasSettingsLayout(uint32 layoutVersion);
	// The settings record: the initial game state in the layout of the engine version, or the
	// 76-byte record of the state and save files (the version-24 layout).
	enum {
		kSettingsSize = 76
	};
	void readSettings(const byte *data, uint32 length, uint32 layoutVersion);
	void writeSettings(byte out[kSettingsSize]) const;
	void loadSystemVariables(const Common::Array<byte> &data);
	bool loadBackground(uint32 id, const byte *data, uint32 length);
	bool loadSpriteInfo(uint32 id, const byte *data, uint32 length);
	bool loadSpriteSeqLength(uint32 id, const byte *data, uint32 length);
	bool loadSpriteSeqImageInfo(uint32 id, uint32 list, const byte *data, uint32 length);
	bool loadSpriteSeqImageData(uint32 id, uint32 list, uint32 frame, const byte *data, uint32 length);
	// Frame list of a sprite, or null when the sprite or the list does not exist.
	FrameList *frameList(uint32 sprite, uint32 list);
	void freeImages();
	void freeSequences();

	// Screen, palette and the display.
	void updateScreen(bool dissolve, const Common::Rect &rect);
	void flushDirtyRects(bool update);
	bool usePalette(const byte *palette, int count, int transition, bool systemColours);
	bool setPaletteCurrentGS();
	// Drains the host's events; true when the host asks to quit or, when skippable, a key or
	// button was released.
	bool eventsSkip(bool skippable);

	// Scene drawing.
	void addDirtRectOnObject(const Object &o);
	void addDirtyRect(const Common::Rect &r);
	void doDraw();
	bool loadImage(Image *image);
	// Reads an image's pixels from the run file: null when they loaded, else what is wrong.
	const char *readImage(Image *image);

	// Input.
	bool checkPointOnLinkedGfx(const Object &o, Common::Point p);
	void cycleNextInputObj(Object *o);
	bool testOrientedDirection(uint8 direction, uint8 keyDirection) const;

	// Action evaluation.
	int32 doActions(const Actions &table, bool absolute);
	void preprocessData(uint32 orientation, ActEntry &e);
	void preprocessDataB1(uint8 directionBits, ActEntry &e);
	int32 processData(const ActEntry &e, bool absolute);
	void processActionCurObject(const ActEntry &m);
	bool doScript(uint32 address);
	// The grid cell an entry names: grid coordinates, or an offset from curCell that wraps.
	Common::Point entryCell(const ActEntry &e, bool absolute) const;
	// The cell, or null outside the grid.
	ObjState *cellAt(Common::Point p);
	// Whether the cell an entry (already turned by the orientation) names passes its test.
	bool testCell(ActEntry e, bool absolute);

	// Objects on cells and the update pass.
	// The most records the pool holds: what a 16-bit object index can name.
	static const uint32 kMaxObjects = 32767;
	// The largest save or state file the game reads whole, and so the largest it writes.
	static const uint32 kMaxFileSize = 64u << 20;
	// A blank in-use record, or null (told once) when the pool already holds kMaxObjects.
	Object *getFreeObject();
	bool toldObjectsFull = false;
	// Faults a script or the pool can repeat at every step, each told once a run: told each
	// time, they would fill the log a line a step for as long as the game is played.
	enum RepeatedFault {
		kFaultDrawList, kFaultCall, kFaultScriptTable, kFaultSubtitleList, kFaultTypeFilterGroup, kFaultKeySlot,
		kFaultCreateProcess, kFaultSubtitleCode, kFaultTextEntry, kFaultTypeFilterRounds, kFaultMidiTrack, kFaultMovie,
		kRepeatedFaults
	};
	void warnOnce(RepeatedFault fault, const char *format, ...) GCC_PRINTF(3, 4);
	uint32 toldFaults = 0;
	// Empties the pool and forgets every pointer into it.
	void freeObjects();
	// The pool record, or null for -1 and indexes past the pool.
	Object *objectAt(int32 index);
	void removeObject(Object &o);
	void removeObjectMarkDirty(Object &o);
	void removeObjectByIDMarkDirty(int32 index);
	void createActiveObject(ActEntry e, Common::Point cell);
	void removeObjectAtCoords(Common::Point cell, bool withGraphics);
	void executeScript(int32 address, ObjectAction *type, Object *object, int32 index, Common::Array<byte> *storage,
	                   Common::Point cell, uint8 direction);
	bool updateGfxFrames(Object &o, bool reportEnd, bool removeAtEnd);
	// Shows the action object's lasting graphic again.
	void switchToBaseGfx(Object &o);
	void updateGfxObjectPosition(Object &o);
	ImagePos *frameAt(int32 sprite, int32 sequence, int32 frame);

	// Graphic objects, cursor and scrolling.
	bool createGfxObject(int32 spriteId, Common::Point pos, bool fixed);
	void gfxObjectCalculateFlip(int32 spriteId, Object &o, bool fixed);
	void updateLinkedGfxObject(Object &a);
	void removeSubtitles(Object &a);
	int32 savedDoActions(const Actions &table);

	// Path finding.
	uint8 pathFindToType(uint8 event, uint8 type, uint8 passage);
	uint8 pathFindToGroup(uint8 event, uint8 group, uint8 passage);
	bool pathFindSetup(uint8 event);
	bool pathInside(Common::Point p) const;
	bool pathMarkTypeTargets(uint8 type);
	bool pathMarkTypeTargetsOnEmpty(uint8 type);
	bool pathMarkEmptyToCell();
	bool pathMarkTypeToCell(uint8 type);
	bool pathMarkGroupTargets(const Common::Array<byte> &bits);
	bool pathMarkGroupTargetsBlocked(const Common::Array<byte> &bits);
	bool pathMarkGroupToCell(const Common::Array<byte> &bits);
	bool pathFindCalcMove(bool straight);
	// The wave's ring label to, 1 when a target was reached, 0 when nothing grew.
	uint8 pathFindSetNeighbor(uint8 from, uint8 to);
	bool pathFindTraceMove(uint8 label);
	bool pathFindMoveToTarget();

	// Sounds, music and their levels.
	void syncSoundSettings() override;
	// The music stands still with the engine (the host's menu open), as the mixer's sounds do.
	void pauseEngineIntern(bool pause) override;
	void stopSounds();
	bool playMidi(Common::Array<byte> *track);
	void stopMidi();
	void stopCDAudio();
	int stepVolume(uint8 current, uint8 target) const;
	void readVolumeSettings();
	void applyVolumes();
	// The effective volumes: level times the host's setting / 256.
	uint8 sfxVolume() const;
	uint8 musicVolume() const;

	// Videos.
	void surfacePaletteRemap(Graphics::Surface *dst, const byte *dstPalette, const Graphics::Surface *src,
	                         const byte *srcPalette, uint32 srcCount);

	// Text entries.
	bool txtInputBegin(VM::Context &c, uint32 memType, uint32 offset, uint32 font, int16 penX, int16 penY);
	void txtInputProcess(uint8 c);
	void txtInputEraseBack(uint32 count);

	// System calls.
	void vmCallDispatcher(VM::Context &c, uint32 call);

	// Graphic objects standing under the acting object, and subtitles.
	void removeStaticGfxCurObj();
	void runRenewStaticGfxCurObj(uint8 typeOrGroup, bool random);
	void addSubtitles(VM::Context &c, uint32 memType, uint32 offset, int32 font, int16 penX, int16 penY);
	Object *addSubtitleImage(uint8 code, int32 font, int16 &penX, int16 penY);
	static Common::String vemra_itoa(int32 value, int base);

	// The game's own random numbers.
	void rndSeed(uint32 seed);
	uint32 rnd();
	uint32 rndRange16(uint32 n);

	// The state file and the save files.
	static Common::String makeSaveName(const Common::String &runFile, uint32 number, const Common::String &ext);
	Common::String stateFileName() const;
	// Whether a save slot's file is the state file: a run file may name the state file "sav",
	// as the slots are, and slot 0's file is then the state file, which no slot writes, reads
	// or deletes.
	bool isStateFile(const Common::String &name) const;
	void writeVMData(Common::Array<byte> &out, const Common::Array<XorArg> &list);
	// data holds the bytes of every range of the list, in order.
	void readVMData(const byte *data, const Common::Array<XorArg> &list);
	void zeroVMData(const Common::Array<XorArg> &list);
	void writeObjectData(Common::Array<byte> &out, const Object &o);
	bool loadObjectData(SaveReader &r, Object &o);

	// Game screens: parking the live grid and objects, and bringing a screen back.
	void storeToGameScreen(uint32 screen);
	// The live objects as parking renumbers them; the pool stays as it is.
	void collectParked(Common::Array<Object> &out);
	// Whether the screen can be shown: it is one of the module's and its parked objects can come
	// back into the pool (warned of when not). Nothing changes.
	bool canSwitchToGameScreen(int32 screen, bool keep) const;
	bool switchToGameScreen(int32 screen, bool keep);

	static void callbackVMCallDispatcher(void *engine, VM::Context *context, uint32 call);

	const VemraGameDescription *gameDescription;
	bool errorMessageSet;
	Common::String errorMessage;
	// What made the last start-up or module load fail (the first failure it met).
	Common::ErrorCode loadFailureCode;
	Common::String loadFailure;
	GameFile gameFile;
	VM vm;
	KeyCodes keyCodes;
	bool freshStart;
	uint32 currentModule;
	uint32 mainDataVersion;
	uint32 screenWidth, screenHeight, cellWidth, cellHeight, movieCount;
	uint8 fps;
	uint8 systemCursor, transitionMode, playIntroMovie, pendingTransition;
	uint32 movieDepth;
	bool spriteImagesOnDisk;
	uint32 resourceDataPos;
	Common::Point introVideoPos, introVideoSize;
	Common::String videoDir;
	// The module's resource tables.
	Common::Array<uint32> movieOffsets;
	Common::Array<Common::ScopedPtr<Image> > images;
	Common::Array<Common::ScopedPtr<FrameList> > sequences;
	Common::Array<GameScreen> gameScreens;
	Common::Array<Sprite> sprites;
	Common::Array<Common::Array<byte> > midiTracks;
	Common::Array<Common::Array<byte> > sounds;
	Common::Array<Common::Array<SubtitlePoint> > subtitlePoints;
	Common::Point fieldSize;
	uint32 frameTime;
	uint32 lastFrameTime;
	Common::Array<XorArg> vmRanges[3];
	Common::RandomSource random;
	uint32 rndState;
	int32 cursorSprite;
	bool loadingSave, runningScreenInit, midiPlaying;
	Common::String saveExt;
	uint32 moduleToLoad, screenToShow, bgCount;
	bool soundEnabled, inputEnabled, moviesEnabled, optionFlag, musicEnabled;
	uint8 cdTrack;
	int32 scrollX, scrollY;
	int16 scrollTrackObject, scrollSpeed, scrollSlowDistance, scrollSpeedStep;
	uint8 scrollMarginLeft, scrollMarginRight, scrollMarginTop, scrollMarginBottom;
	uint8 keptByte, sfxLevel, musicLevel, savedFps;
	uint32 savedFrameCounter, currentMidiTrack;
	uint8 sfxTarget, musicTarget, sfxOnLevel, musicOnLevel;
	uint16 musicVolumeSetting, sfxVolumeSetting;
	uint32 backgroundDataPos, backgroundCount;
	int32 startScreen, currentScreen;
	uint32 dataAddress;
	uint32 vmQuitAddr, vmFpsAddr, vmKeyDownAddr, vmKeyAddr, vmFrameCounterAddr;
	SystemProc systemProc;
	Common::Point pointerCell, clickCell;
	uint8 pointerType;
	const byte *typeFilter;
	uint8 lastKey;
	Common::String keyHistory;
	bool textInputActive;
	uint32 txtFmtAddr;
	uint32 txtFontSprite;
	int32 txtPenX, txtPenY;
	byte txtBuffer[256];
	// Pool indexes of the typed characters' glyphs.
	int16 txtGlyphs[256];
	int32 txtLength;
	uint32 txtMaxLength;
	VmTxtFmtAccess txtTarget;
	uint8 txtFieldFormat;
	bool txtFieldOpen, txtDigitsOnly;
	Object *txtSavedObject;
	ObjectAction *txtSavedType;
	int32 txtSavedIndex;
	byte *txtSavedStorage;
	uint32 txtSavedStorageSize;
	bool needReload;
	// A module (or a saved game, which brings its module) was loaded in this step: the step
	// repeated on it does not take the step's input again.
	bool stepLoadedModule;
	// A module load in play failed (its module is missing or damaged, or the state file could
	// not be written before it): the game cannot go on and the run ends with loadFailure,
	// without writing the state file from what the failed load left.
	bool playStopped;
	uint32 engineVersion;
	// The world: the grid of cell states, the object types and groups, the objects.
	uint32 gridWidth, gridHeight, gridShift;
	Array2D<ObjState> grid;
	uint32 gridCellCount, pathMaxX, pathMaxY;
	Array2D<uint8> pathGrid;
	Common::Array<Unknown1> objectGroups;
	Common::Array<ObjectAction> objectTypes;
	Pool<Object, 6> objects;
	Common::Array<Actions> scriptActions;
	// The current object while its actions or scripts run (none: null and -1).
	Object *curObject;
	int32 curObjIndex;
	ObjectAction *curObjType;
	byte *curStorage;
	uint32 curStorageSize;
	uint8 curDirection;
	Common::Point prevCell, curCell;
	uint8 actOrientation, inputOrientation;
	uint8 curObjChanged, gfxSetByScript, pauseRequested;
	Object *pausedObject;
	Object *inputFocusObject;
	uint8 pathDirReady;
	Common::Point pathStart, pathTarget;
	int8 pathDir, pathDir2;
	// The bits typeFilter points at when a script set it from a group.
	byte typeFilterBits[32];
	uint32 cursorFrame;
	int32 shownCursor;
	// Set once the run file is open and module 0 has loaded: the step loop may run.
	bool gameLoaded;
	Common::Array<Common::Rect> dirtyRects;
	// How many rectangle pairs adding to the dirty list has compared: the work a frame's changes cost.
	uint64 dirtyRectTests = 0;
	Common::ScopedPtr<Graphics::Screen> screen;
	Common::ScopedPtr<MidiMusic> music;
	MoviePlayer moviePlayer;
	// The video playVideo shows, while it plays: it stands still while the engine is paused.
	Video::VideoDecoder *activeVideo = nullptr;

	// The stages of a step, which tests may replace.
	virtual void processInput(Common::Point mousePos, Common::Point actionPos, uint8 actionCode, uint8 dirKey);
	virtual void setCursor(int32 sprite, bool animate);
	virtual void changeVolume();
	virtual bool updateVMInputFrameStates();
	virtual bool onTxtInputUpdate(uint8 actionCode);
	virtual bool updateObjects();
	virtual bool updateMouseCursor(Common::Point pos);
	virtual bool scrollAndDraw();
	virtual bool playIntro();
	virtual bool writeStateFile();
	virtual bool loadStateFile();
	virtual void stopMedia();
	virtual void setMusicVolume(uint8 volume);
	// Media, text entries, path finding and saves, which tests may replace.
	virtual bool playMidiTrack(uint32 track);
	virtual void playSound(uint32 sound);
	virtual bool playMovie(uint32 movie);
	// The music and movie players behind the front.
	virtual bool playMusic(Common::Array<byte> *track);
	virtual void stopMusic();
	virtual bool moviePlayerPlay(uint32 id);
	virtual bool playVideo(const Common::String &name, Common::Point pos, Common::Point size);
	virtual bool deleteSaveFile(uint32 slot);
	virtual bool writeSaveFile(uint32 slot);
	virtual bool loadSaveFile(uint32 slot);

private:
	typedef void (VemraEngine::*SystemCall)(VM::Context &c);
	static const SystemCall kSystemCalls[62];
	const Actions *scriptTable(uint32 index);
	const Common::Array<SubtitlePoint> *subtitleList(uint32 index);
	// The pixel of curCell's top-left corner.
	Common::Point pixelCell() const;
	bool pathSelector(uint32 v, uint8 w, uint8 args[3]);
	// Marks every cell by the rule, the target cell too when asked, then runs the wave.
	bool pathMark(uint8 (*rule)(const VemraEngine &e, uint8 type, uint8 arg, const Common::Array<byte> *bits), uint8 arg,
	              const Common::Array<byte> *bits, bool markTarget, bool straight);
	void sysPause(VM::Context &c);
	void sysHasNoGfx(VM::Context &c);
	void sysBaseGfxSprite(VM::Context &c);
	void sysPointerOver(VM::Context &c);
	void sysPressedOver(VM::Context &c);
	void sysInputButtons(VM::Context &c);
	void sysInputKeys(VM::Context &c);
	void sysInputDirection(VM::Context &c);
	void sysPriorityIs(VM::Context &c);
	void sysRunScriptTable(VM::Context &c);
	void sysCoversEmpty(VM::Context &c);
	void sysCoversType(VM::Context &c);
	void sysCoversGroupMember(VM::Context &c);
	void sysKeyIn(VM::Context &c);
	// Whether what a script asks for is refused because a screen's placements are running.
	bool refusedWhileBuilding(const char *what);
	void sysLoadModule(VM::Context &c);
	void sysShowScreen(VM::Context &c);
	void sysPlayMidi(VM::Context &c);
	void sysPlaySound(VM::Context &c);
	void sysPlayMovie(VM::Context &c);
	void sysCreateGfx(VM::Context &c);
	void sysCreateFixedGfx(VM::Context &c);
	void sysTextEntry(VM::Context &c);
	void sysTextEntryAt(VM::Context &c);
	void sysSubtitles(VM::Context &c);
	void sysSubtitlesAt(VM::Context &c);
	void sysSetPriority(VM::Context &c);
	void sysRemoveSubtitles(VM::Context &c);
	void sysRemoveStatic(VM::Context &c);
	void sysRenewStatic(VM::Context &c);
	void sysRenewStaticFromGroup(VM::Context &c);
	void sysRemoveGfx(VM::Context &c);
	void sysCursorSprite(VM::Context &c);
	void sysArrowCursor(VM::Context &c);
	void sysPriorityFromRow(VM::Context &c);
	void sysStorePriority(VM::Context &c);
	void sysPathToTypeFixed(VM::Context &c);
	void sysPathToType(VM::Context &c);
	void sysPathToGroup(VM::Context &c);
	void sysPathDirIs(VM::Context &c);
	void sysPathDir2Is(VM::Context &c);
	void sysPathDirOriented(VM::Context &c);
	void sysPathDir2Oriented(VM::Context &c);
	void sysPathAct(VM::Context &c);
	void sysPathCreateType(VM::Context &c);
	void sysPathCreateGroup(VM::Context &c);
	void sysFlagsOrDirection(VM::Context &c);
	void sysCopyString(VM::Context &c);
	void sysGetSwitch(VM::Context &c);
	void sysSetSwitch(VM::Context &c);
	void sysSaveFiles(VM::Context &c);
	void sysTypeFilter(VM::Context &c);
	void sysNoTypeFilter(VM::Context &c);
	void sysNothing(VM::Context &c);
	void sysSetKeySlot(VM::Context &c);
	void sysRandom(VM::Context &c);
	void sysPlayVideo(VM::Context &c);
	void sysCreateProcess(VM::Context &c);
	void sysCodeWord(VM::Context &c);
	void sysScrollTrack(VM::Context &c);
	void sysScrollParameters(VM::Context &c);

	enum {
		kImageOnDiskTag = 0x4469736B
	};
	bool runModuleStream(uint32 module);
	bool readWholeSave(const Common::String &name, Common::Array<byte> &out);
	bool writeWholeSave(const Common::String &name, const Common::Array<byte> &data);
	bool writeFreshStateFile();
	// Whether a state file's bytes begin with a settings record this game writes: one whose
	// extension is the game's own, the one the state file is named by.
	bool holdsOwnSettings(const Common::Array<byte> &data) const;
	// The bytes a save file of this moment holds; false when no game screen is shown.
	bool makeSaveImage(Common::Array<byte> &out);
	// Loads the module a save's bytes name and brings back what they hold, all of it checked
	// first; track and cursor are the music and the cursor to go on with. false, with why in
	// fault, when the bytes cannot be loaded.
	bool applySaveImage(const Common::Array<byte> &data, Common::String &fault);
	// After a save file that could not be loaded: the settings and the state file's memory
	// as they were before it, and the module that was playing entered afresh.
	void restartAfterFailedLoad(uint32 module, const byte settings[kSettingsSize], const Common::Array<byte> &keptMemory);
	// Whether a save's screen to show is a loaded screen of the module whose objects (as the
	// file parks them) come back at their own indexes.
	bool canShowSavedScreen(uint32 screen, const Common::Array<ParkedScreen> &parked) const;
	// Tells the player that the save file was not loaded, and why; false.
	bool refuseSave(const Common::String &name, const Common::String &why);
	// Tells the player on the screen what went wrong with a save file; false.
	bool tellPlayer(const Common::String &message);
	void txtInputEnd();
	// Draws a glyph at the pen; in an open field it is also a typed character.
	void txtGlyph(uint8 c);
	VmTxtFmtAccess pointerTarget(uint32 pointer);
	Common::SaveFileManager *saveFiles() const;
	bool placeScreenObjects(uint32 screen, const byte *data, uint32 length);
	bool runObjectStep(uint8 actionCode, bool &result);
};

} // End of namespace Vemra

#endif
