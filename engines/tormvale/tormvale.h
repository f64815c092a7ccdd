#ifndef TORMVALE_TORMVALE_H
#define TORMVALE_TORMVALE_H

// The engine object: it owns the whole game (long-lived objects, record tables, shared state).

#include "audio/audiostream.h"
#include "audio/mixer.h"
#include "common/clock.h"
#include "common/ptr.h"
#include "common/random.h"
#include "common/str.h"
#include "engines/advancedDetector.h"
#include "engines/engine.h"
#include "engines/savecontainer.h"
#include "graphics/surface.h"

#include "common/str-array.h"

#include "tormvale/actor.h"
#include "tormvale/dialog.h"
#include "tormvale/font.h"
#include "tormvale/menu.h"
#include "tormvale/music.h"
#include "tormvale/objectstorage.h"
#include "tormvale/resource_manager.h"
#include "tormvale/script.h"

namespace Common {
class Serializer;
}

namespace Tormvale {

class AnimationResource;
class MidiPlayer;
struct PakRef;
struct SaveState;
struct SavedScreenText;
class PathSystem;
class PictureResource;
class Screen;
class ScriptOpcodes;

// The ink and outline colour of one kind of text.
struct FontColorDef {
	byte ink;
	byte outline;
};

// A timed palette effect: record 1 the alarm, record 3 the fade.
struct PaletteTask {
	bool active;
	int16 reserved;
	int16 value1, value2, value3;
	int16 countdown;

	PaletteTask() : active(false), reserved(-1), value1(0), value2(0), value3(0), countdown(0) {}
};

// One cursor kind: its image is a frame list of an animation of "S_CURSOR".
struct MouseCursor {
	Common::String keyText;
	int16 pakSlot;
	int16 resourceIndex;
	int16 frameListIndex;

	MouseCursor() : pakSlot(-1), resourceIndex(-1), frameListIndex(0) {}
};

// How far one channel of a spoken line's lip-sync data has got.
struct LipSyncChannelStatus {
	int16 ticksLeft; // until the next item
	int16 itemCount; // items begun so far

	LipSyncChannelStatus() : ticksLeft(-1), itemCount(0) {}
};

// A spoken line or look-at text shown over the scene, page by page.
struct ScreenText {
	bool used;
	byte mode;
	Common::String identifier;
	int16 x, y; // the anchor as added
	bool centered;
	int16 textSlot; // resource slot of the text resource, owned by the text
	int16 actorIndex;
	uint32 talkieEndTicks;
	int16 talkieIndex; // the speech the next page start plays; -1 without speech
	int16 chunkCount, chunkIndex;
	byte inventoryMode;
	int16 textIndex;
	int16 fontIndex;
	int16 color1, color2;
	int16 drawX, drawY;
	int16 lineCount, width, height, fontHeight;

	ScreenText() { clear(); }
	bool isEmpty() const { return !used; }
	void clear() {
		used = false;
		mode = 0;
		identifier.clear();
		x = y = 0;
		centered = false;
		textSlot = actorIndex = -1;
		talkieEndTicks = 0;
		talkieIndex = -1;
		chunkCount = chunkIndex = 0;
		inventoryMode = 0;
		textIndex = -1;
		fontIndex = 0;
		color1 = color2 = 0;
		drawX = drawY = 0;
		lineCount = width = height = fontHeight = 0;
	}
};

class TextResource;

class TormvaleEngine : public Engine {
public:
	enum {
		kMouseCursorCount = 14,
		kGlobalScriptVarCount = 250,
		kModuleScriptVarCount = 300,
		kTextDisplayColorCount = 6
	};

	TormvaleEngine(OSystem *system, const ADGameDescription *gameDescription);
	~TormvaleEngine() override;

	Common::Error run() override;
	bool hasFeature(EngineFeature f) const override;
	void syncSoundSettings() override;
	int getAutosaveSlot() const override { return 0; }

	// Saved games. The host's saveGameState(slot, description) and loadGameState(slot) write
	// and read the container (description, date, thumbnail) around these payloads; a failed
	// load leaves the running game as it was.
	Common::Error saveGameStream(Common::WriteStream *stream, bool isAutosave = false) override;
	Common::Error loadGameStream(Common::SeekableReadStream *stream) override;
	bool canSaveGameStateCurrently(Common::U32String *msg = nullptr) override;
	bool canLoadGameStateCurrently(Common::U32String *msg = nullptr) override;
	// Whether a game can be saved or loaded (done: "saved" or "loaded") at this moment, and why not.
	bool canSaveOrLoadNow(Common::U32String *msg, const char *done);
	// The thumbnail of a save made now: the game screen kept behind the menu, or the screen.
	void getSavegameThumbnail(Graphics::Surface &thumb);
	// The container header of a slot's saved game (description, date, play time and, when asked
	// for, the decoded thumbnail, which the caller then frees); false for an empty or foreign slot.
	bool readSaveSlotHeader(int slot, ExtendedSavegameHeader &header, bool withThumbnail) const;
	void syncGameState(Common::Serializer &s);
	// Loading in two steps: the payload into a staged state, checked whole; then the state in
	// place of the running game.
	Common::Error readSaveState(Common::SeekableReadStream *stream, SaveState &state);
	bool validateSaveState(const SaveState &state, Common::String &why);
	bool checkSaveResource(const PakRef &ref, int16 type, Common::String &why);
	// The resource a saved reference names, read as the kind its type gives; -1 and why when it
	// cannot be.
	int16 tryLoadResourceOfType(const PakRef &ref, Common::String &why);
	bool checkSavedSpeech(const SavedScreenText &t, Common::String &why);
	bool checkSavedTextItem(const PakRef &ref, int32 textIndex, const SavedScreenText *page, const char *what,
	                        Common::String &why);
	bool checkSavedScene(int16 module, int16 scene, bool entered, const char *what, Common::String &why);
	bool checkSavedZoneAction(const SaveState &st, const ZoneAction &a, const char *what, Common::String &why);
	bool checkSavedSprite(const PakRef &ref, const ActorSprite &sprite, Common::String &why);
	bool checkSavedActorAnimations(const SaveState &st, int16 actorIndex, Common::String &why);
	void captureSaveState(SaveState &state) const;
	void applySaveState(SaveState &state);
	void refOf(int16 resourceSlot, PakRef &ref) const;
	void restoreActorSprites();

	// Start-up up to the main loop, and the shut-down after it: run is the two around mainLoop.
	void startUp();
	void shutDown();

	void makeLanguageString(Common::String &pakName) const;
	// The pak name of a language-specific text: letter 0 the language letter, letter 2 'T'.
	void makeLanguageTextPakName(Common::String &pakName) const;

	// Loads a text resource of the language archive; the pak name is made the language's own
	// text pak name in place.
	int16 loadTextResource(Common::String &pakName, int16 pakSlot);
	// The first line of the first chunk of the global text item key.
	Common::String getGlobalText(const Common::String &key);

	int16 getGlobalScriptVar(int16 number) const;
	void setGlobalScriptVar(int16 number, int16 value);
	int16 getModuleScriptVar(int16 number) const;
	void setModuleScriptVar(int16 number, int16 value);
	void resetGlobalScriptVars();
	void resetModuleScriptVars();
	int16 getSysVar(int16 number) const;

	void setDefaultTextDisplayColors();
	void setTextDisplayColor(int16 textDisplayNumber, int16 outlineColor, int16 inkColor);
	const FontColorDef &getTextDisplayColor(int16 record) const { return _textDisplayColors[record]; }

	// Fonts.
	int16 addFont(const Common::String &pakName, int16 pakSlot, int16 a, int16 b);
	void unloadFont(int16 index);
	void unloadFonts();
	void clearFonts();
	void setFontColors(int16 index, int16 color1, int16 color2);
	void getFontColors(int16 index, int16 &color1, int16 &color2) const;
	void setFontInterletter(int16 index, int16 spacing);
	void setActiveFont(int16 index);
	void drawText(int16 x, int16 y, const Common::String &text);
	void drawTextEx(int16 x1, int16 x2, int16 y1, int16 y2, const Common::String &text);
	int16 getTextWidth(const Common::String &text) const;
	int16 getActiveFontHeight() const;
	int16 getActiveFontUnk1() const;
	int16 getActiveFontUnk2() const;
	const FontResource *getActiveFontResource() const;

	// Main loop, clock, events and input.
	void mainLoop();
	void runFrame();
	void updateEvents();
	// The game's clock in hundredths of a second: the engine's unpaused clock, which stands still
	// while the host holds the game (its menu and dialogs, the pause screen) but runs on through
	// the game's own pause, in which the main menu animates and times double clicks.
	uint32 getTicks() const;
	// The ticks since last, which becomes now: after the machine was suspended for minutes, the
	// longest time the signed 16 bits of the game's counters hold, not a negative one that would
	// wind them back.
	int16 ticksSince(uint32 &last) const;
	void initFrameTime();
	void updateFrameTime();
	void resetFrameValues();
	void resetAnimationFrameTicks() { _animationFrameTicks = 0; }
	void updateAnimationFrameTicks() { _animationFrameTicks = _frameTicks; }
	void initInput();
	void getInputStatus(int32 &keyCode, uint16 &buttons);
	void inpMouseSetWaitRelease(bool value) { _mouseWaitRelease = value; }
	void inpKeybSetWaitRelease(bool value) { _keybWaitRelease = value; }
	void inpSetWaitRelease(bool value) {
		_mouseWaitRelease = value;
		_keybWaitRelease = value;
	}
	static bool isLeftButtonKey(int32 keyCode) { return keyCode == 277 || keyCode == 256; }
	static bool isRightButtonKey(int32 keyCode) { return keyCode == 127 || keyCode == 266; }
	bool waitForInput();
	void handleInput(int16 x, int16 y);
	void setUserInput(bool enable);
	void getInteractMessage(Common::String &pakName, int16 pakSlot, const Common::String &prefix, int16 &slot,
	                        Common::String &key);

	void applyScreenPalette();

	// The menu panels' update operations, by menu state.
	typedef void (TormvaleEngine::*MenuDrawFunc)(int16 x, int16 y);
	enum { kMenuStateCount = 12 };

	// Script programs and the runner.
	ScriptProgram &getScriptProgram(int16 programIndex);
	Script &getScript(int16 programIndex, int16 scriptIndex);
	// "ORIGIN: " of the script whose instruction runs, or nothing.
	Common::String scriptDataPrefix() const;
	void clearScriptPrograms();
	void clearScriptProgram(int16 programIndex);
	int16 loadScriptProgram(const Common::String &pakName, int16 pakSlot, int16 programIndex);
	void unloadScriptProgram(int16 programIndex);
	void startScript(int16 programIndex, int16 scriptIndex);
	void stopScript(int16 programIndex, int16 scriptIndex);
	void stopScriptProgram(int16 programIndex);
	void startLocalScript(int16 scriptIndex);
	void stopLocalScript(int16 scriptIndex);
	void runCurrentScript();
	void runScripts(int16 programIndex);
	void runInitScript(int16 programIndex);
	// The work scripts have made the engine do so far: their steps, with the screen's work (so
	// many pixels drawn or colours compared as one step). Runners bound a burst by it, so that a
	// loop of steps that each redraw the screen or rebuild the blending table ends as soon as a
	// loop of cheap steps would.
	uint64 scriptWork() const;
	// Whether the game has been asked to end since scripts began to run in it (gameStarted: it
	// was started then).
	bool isGameEnding(bool gameStarted) const;

	// Scenes and the module script.
	void checkForSceneChange();
	void enterScene(int16 moduleIndex, int16 sceneIndex);
	void leaveScene();
	void setEnterSceneScript(int16 programIndex, int16 scriptIndex);
	void setLeaveSceneScript(int16 programIndex, int16 scriptIndex);
	bool isEnterSceneScriptFinished();
	bool isLeaveSceneScriptFinished();
	void startModuleScript(const Common::String &pakName, int16 pakSlot);
	void stopModuleScript();
	void updateModuleScript();
	void actorEntersScene(int16 prevModuleIndex, int16 prevSceneIndex, int16 nodeIndex, const Common::String &pakName,
	                      int16 pakSlot, int16 frameListIndex, int16 scriptIndex);
	int16 addSceneItem(int16 itemIndex, int16 nodeIndex);
	void removeSceneItem(int16 itemIndex);
	void clearSceneItemActors();

	// The engine operations the scripts call. Those of parts that come later (actors, zones,
	// screen texts, sounds, music, videos, background, palette tasks) are kept as small as the
	// script machine needs.
	void setPalette(const Common::String &pakName, int16 pakSlot);
	void startPaletteTask(int16 type, int16 value1, int16 value2, int16 value3);
	bool isPaletteFadeRunning() const { return _paletteTasks[3].active; }
	void fadeInOutColor(const byte *source, int16 mode, int16 r, int16 g, int16 b, int16 amount);
	void alarmPalette(const byte *source);
	void restartPaletteTasks();
	void setBackground(const Common::String &pakName, int16 pakSlot, int16 backgroundFlag);
	void clearBackground(int16 backgroundFlag);
	void unloadBackgroundObjects();
	void setBackgroundObjects(const Common::String &pakName, int16 pakSlot);
	void setBackgroundCameraLocked(bool locked) { _cameraLocked = locked; }
	void setCameraFollowsActor(int16 actorIndex);

	// Background, camera and click boxes.
	void loadBackground(const Common::String &pakName, int16 pakSlot);
	void initBackgroundDrawDimensions();
	void updateCameraFollowing();
	// One step of the camera after a followed actor at scene (ax, ay).
	void followCameraTo(int16 ax, int16 ay);
	void updateCurrZone(int16 x, int16 y);
	int16 addClickBox(int16 x1, int16 y1, int16 x2, int16 y2, int16 tag);
	int16 findClickBoxAtPos(int16 x, int16 y, int16 tag) const;
	bool isPointInClickBox(int16 slot, int16 x, int16 y) const;
	int16 getClickBoxTag(int16 slot) const { return _clickBoxes[slot].tag; }
	int16 loadSound(const Common::String &pakName, int16 pakSlot, bool moduleSound);
	void playSound(int16 soundIndex);
	void playLoopingSound(int16 soundIndex, int16 loops);
	void stopSound(int16 soundIndex);
	void unloadSound(int16 soundIndex);
	bool isSoundPlaying(int16 soundIndex) const;
	void setSoundVolume(int16 soundIndex, uint volume);
	int16 loadMusic(const Common::String &pakName, int16 pakSlot, bool flag);
	void playMusic(int16 musicIndex, bool loop, int16 loopCount);
	void stopMusic(int16 musicIndex);
	void unloadMusic(int16 musicIndex);
	bool isMusicPlaying(int16 musicIndex) const;
	void setMusicVolume(int16 musicIndex, uint volume);
	// The music slots beyond what the scripts call.
	void initializeMidi();
	bool isMusicSlotUsed(int16 musicIndex) const;
	void stopMusics();
	void playMuxSoon(const Common::String &name, bool clearScreenBefore, bool clearScreenAfter);
	void playMux(const Common::String &name);
	// Whether a scene change to (moduleIndex, sceneIndex) can be made: both -1 (none), or a
	// module whose pak holds the scene's program.
	bool isSceneOfGame(int16 moduleIndex, int16 sceneIndex) const;
	void gotoScene(int16 moduleIndex, int16 sceneIndex);
	void death();
	void requestAutoSave(const Common::String &pakName, int16 pakSlot, const Common::String &identifier);
	int16 getPathEdgeEnabled(int16 index) const;
	int16 getPathPolygonEnabled(int16 index) const;
	int16 getActorWalkStepsLeft(int16 actorIndex) const;
	int16 getActorBusy(int16 actorIndex) const;
	int16 getActorSpriteFrame(int16 actorIndex) const;
	void getActorSpritePosition(int16 actorIndex, int16 &x, int16 &y) const;
	void resetActorPathWalk(int16 actorIndex);
	void restoreBackedUpActorAnimation(int16 actorIndex);
	bool isScreenTextUsed(int16 screenTextIndex) const;
	void unloadScreenText(int16 screenTextIndex);

	// Inventory items and combinations.
	bool isInventoryItemUsed(int16 item) const;
	int16 registerInventoryItem(const Common::String &pakName, int16 pakSlot, int16 frameListIndex);
	void loadInventoryItemText(int16 item);
	int16 addInventoryItemCombination(int16 item1, int16 item2, int16 scriptIndex);
	void removeInventoryItemCombination(int16 index);
	int16 getInventoryItemCombinationScript(int16 itemA, int16 itemB) const;
	void addItemToInventory(int16 item);
	void removeItemFromInventory(int16 item);
	void loadInventoryItemsAnimation(const Common::String &pakName, int16 pakSlot, int16 slotElement);
	// The bar's loop, its drawing, the description of an item and the keys that steer the pointer.
	void updateInventoryItems();
	void showInventoryItemDescription();
	void movePointerWithKey(int32 keyCode);

	// Screen texts.
	int16 addActorScreenText(int16 actorIndex, int16 textSlot, const Common::String &identifier);
	int16 addLooseScreenText(int16 x, int16 y, int16 textSlot, const Common::String &identifier);
	int16 addCenteredScreenText(int16 textSlot, const Common::String &identifier);
	void addScreenText(ScreenText &text, int16 textSlot, const Common::String &identifier);
	void setupScreenText(ScreenText &text, const TextResource &resource, int16 chunkIndex);
	void drawInventoryTextFrame(const ScreenText &text);
	bool isScreenTextShowing() const { return _screenTextShowing; }

	// Talkie speech and lip-sync.
	void updateTalkieSpeech(int16 &talkieIndex, uint32 &talkieEndTicks, int16 textSlot);
	void stopTalkieSpeech();
	void startTalkieSpeech(int16 talkieIndex, uint32 &talkieEndTicks, int16 textSlot);
	void releaseTalkieSound();
	void stopLipSync();
	void startLipSync(const Common::String &pakName, int16 pakSlot, int16 scriptIndex, int16 actorIndex, int16 x,
	                  int16 y);
	void updateLipSync();
	void drawLipSyncFrame(int16 frameListIndex);
	void setVoicesMuted(bool muted);
	bool isTalkieSpeechPlaying() const;
	int16 isPointInZone(int16 x, int16 y, int16 zoneIndex) const;

	// What the frame and the game-screen input call of the parts that come later.
	void updateActors();
	void updateScreen(bool drawBackground, int16 x, int16 y);
	// Mouse cursors.
	void loadMouseCursors();
	void unloadMouseCursors();
	void updateMouseCursor();
	void updateMouseCursorAnimation();
	void resetMouseCursorValues();
	void showMouseCursorFrame(AnimationResource *anim, int16 frameListIndex, int16 frameIndex);
	void setMouseCursor(int16 elementIndex, AnimationResource &resource);
	void checkScreensaver();
	void performAutoSave();
	void checkQueuedZoneAction();
	int16 checkZoneAction(int16 actionType);
	int16 getZoneActorIndex(int16 zoneIndex) const;
	bool getZoneHasText(int16 zoneIndex) const;
	void openMainMenu();
	void resumeGame();
	void openSaveLoadScreen(bool save);
	void openOptionsMenuFromGame();
	void runPauseScreen();
	void handleMainMenuInput();
	void handleSaveLoadInput();
	void handleDialogMenuInput();

	// Menu panels, the main menu, the options menu and message dialogs.
	typedef void (TormvaleEngine::*DialogCallback)();
	const MenuPanelData *getMenuPanelData(int32 panel) const;
	AnimationResource *getMenuPanel(int32 panel);
	void loadMenuPanels();
	void unloadMenuPanels();
	void runMainMenu_initMessages();
	void updateActiveMenuItems();
	void runMainMenu_addClickBoxes(int16 x, int16 y);
	bool isMainMenuItemActive(int8 item) const;
	void handleMainMenuItemsInput();
	void doMenuAction(byte item);
	void dialogActionNewGame();
	void dialogActionExit();
	void loadOptionsMenu(bool fromGame);
	void closeOptionsMenu();
	void handleOptionsMenuInput();
	void doOptionsMenuAction(int8 item);
	void openConfigDialog();
	void displayDialog(int32 type, const char *titleKey, const char *textKey, DialogCallback callback);
	void closeDialogMenu(bool confirmed);
	void setMenuFont(int32 panel);
	void drawMenuText(int16 x, int16 y, const MenuRect &r, const Common::String &text);
	void updateMainMenu(int16 x, int16 y);
	void updateOptionsMenu(int16 x, int16 y);
	void updateDialogMenu(int16 x, int16 y);
	void drawPanelElement(const AnimationResource *anim, uint element, int16 x, int16 y);
	void drawPanelButtonFrame(const AnimationResource *anim, int16 left, int16 right, int16 y);
	void loadVolumeMenu();
	void loadTextMusicMenu();
	void loadDisplaySettingsMenu();
	void pauseGame();
	int16 getInventoryItemsCount() const;
	void handleInventoryInput();
	void setActorLookInDirection(int16 actorIndex);
	void actorWalkToPoint(int16 actorIndex, int16 x, int16 y);
	void advanceScreenTexts();
	bool isPointInDialogRect(int16 x, int16 y) const;
	void clearZones();
	void clearZoneActions();
	void unloadScreenTexts();
	void unloadSounds(bool all);
	void unloadMusics(bool all);
	void clearActors();
	void unloadActors();
	void clearActorFrameSounds();
	void buildActorSpriteDrawQueue();
	void drawSprites(int16 cameraX, int16 cameraY);
	void drawBackgroundObject(int16 cameraX, int16 cameraY, const BackgroundObject &object);
	void drawActorSprite(int16 cameraX, int16 cameraY, const ActorSprite &sprite);
	bool backupScreen();
	void restoreScreen(bool keepBackup);
	void getPathNodePosition(int16 nodeIndex, int16 &x, int16 &y) const;
	void putActorAtPathNodeWithAnimation(int16 actorIndex, int16 nodeIndex, const Common::String &pakName,
	                                     int16 pakSlot, int16 frameListIndex);
	void initDialog();
	void unloadDialogPanel();
	void clearInventoryItems();
	void unloadInventoryItems();
	void updateCameraPosition(int16 x, int16 y);
	void updatePaletteTasks();
	void updateActorFrameSounds();
	void updateScreenTexts();
	void updateZones(int16 x, int16 y);
	void updateDialog(int16 x, int16 y);
	bool isActorUsed(int16 actorIndex) const;

	// Actors.
	Actor &getActor(int16 actorIndex);
	int16 addActor(const Common::String &pakName, int16 pakSlot, int16 frameListIndex, int16 nodeIndex, int16 x,
	               int16 y);
	void clearActorSprites();
	void clearActorFrameSoundsByActorIndex(int16 actorIndex);
	void clearActorFrameSoundsBySoundIndex(int16 soundIndex);
	void clearActorZone(int16 actorIndex);
	void setActorAnimation(int16 actorIndex, const Common::String &pakName, int16 pakSlot, int16 frameListIndex,
	                       int16 nodeIndex);
	void setActorAnimationAtPos(int16 actorIndex, const Common::String &pakName, int16 pakSlot, int16 frameListIndex,
	                            int16 x, int16 y);
	void setMainActor(int16 actorIndex);
	void actorAssignPathWalker(int16 actorIndex);
	void resetPathWalker(int16 walkerIndex);
	void actorWalkToPathNode(int16 actorIndex, int16 nodeIndex);
	bool walkMainActorWithKey(int32 keyCode);
	void setActorDirection(int16 actorIndex, int16 direction);
	void actorPutAtPos(int16 actorIndex, int16 x, int16 y);
	void actorPutAtPathNode(int16 actorIndex, int16 nodeIndex);
	void actorAnimation218A1(int16 actorIndex, const Common::String &pakName, int16 pakSlot, int16 first, int16 last,
	                         int16 minTicks, int16 maxTicks);
	void setActorRandomFrameListIndex(Actor &actor, int16 actorIndex);
	void backupActorAnimation(int16 actorIndex);
	void restoreActorAnimation(int16 actorIndex);
	void assignActorSprite(int16 actorIndex, ActorSprite &sprite);
	void setActorSpriteFrameListIndex(ActorSprite &sprite, int16 frameListIndex, bool resetFrame);
	static void calcAnimationFrameBounds(AnimationResource &resource, int16 elementIndex, int16 &x1, int16 &y1,
	                                     int16 &x2, int16 &y2);
	void resetActorSpriteAnimationTicks(ActorSprite &sprite);
	bool updateActorSpriteAnimation(int16 actorIndex);
	bool updateActorSpriteWalking(int16 actorIndex, int16 fromX, int16 fromY, int16 toX, int16 toY);
	bool updateActorSpriteWalkingPosition(ActorSprite &sprite, int16 fromX, int16 fromY, int16 toX, int16 toY);
	void setActorSpriteFrameListIndexIfIdle(int16 actorIndex, int16 frameListIndex);

	// Alternate animations and frame sounds.
	int16 addActorAltAnimation(const Common::String &pakName, int16 pakSlot);
	void unloadActorAltAnimation(int16 slot);
	void setActorAltAnimationAtPos(int16 actorIndex, int16 altSlot, int16 frameListIndex, int16 x, int16 y);
	void setActorAltAnimationAtNode(int16 actorIndex, int16 altSlot, int16 frameListIndex, int16 nodeIndex);
	int16 addActorFrameSound(int16 actorIndex, int16 soundIndex, int16 volume, int16 frameListIndex,
	                         int16 frameIndex);
	void removeActorFrameSound(int16 slot);
	void setActorFrameSound(int16 slot, int16 soundIndex, int16 volume);

	// Sound slots.
	bool isSoundSlotUsed(int16 soundIndex) const;
	void suspendSounds();
	void resumeSounds();
	void startSoundStream(int16 soundIndex, Audio::AudioStream *stream);
	static byte toMixerVolume(uint volume) { return (byte)((volume > 100 ? 100 : volume) * 255 / 100); }

	// Zones and zone actions.
	int16 addZone(int16 x1, int16 y1, int16 x2, int16 y2, int16 mouseCursor, const Common::String *pakName,
	              int16 pakSlot, const Common::String *identifier);
	int16 addActorZone(int16 actorIndex, int16 mouseCursor, const Common::String &pakName, int16 pakSlot,
	                   const Common::String &identifier);
	int16 addItemZone(int16 sceneItemIndex, int16 mouseCursor, const Common::String &pakName, int16 pakSlot,
	                  const Common::String &identifier);
	bool isZoneUsed(int16 zoneIndex) const;
	void clearZone(int16 zoneIndex);
	void removeZone(int16 zoneIndex);
	int16 addZoneAction(int16 zoneIndex, int16 type, int16 nodeIndex, int16 scriptIndex, int16 programIndex,
	                    int16 moduleIndex, int16 sceneIndex, int16 itemIndex);
	void clearZoneZoneActions(int16 zoneIndex);
	void clearZoneAction(int16 zoneActionIndex);
	void setZoneActionScript(int16 zoneActionIndex, int16 scriptIndex);
	void drawZoneDescription(int16 zoneIndex);
	int16 updateZoneActions(int16 type);
	void loadZoneText(Zone &zone, const Common::String &pakName, int16 pakSlot, const Common::String &identifier);
	int16 addFollowingZone(int8 zoneType, int16 actorIndex, int16 mouseCursor, const Common::String &pakName,
	                       int16 pakSlot, const Common::String &identifier);

	void playActorFrameListOnce(int16 actorIndex, int16 frameListIndex);
	void actor21C78();
	void actor21C89();
	void dropPendingZoneAction();
	void refreshActorSpriteBounds(ActorSprite &sprite);
	void setActorAnimationAt(int16 actorIndex, const Common::String &pakName, int16 pakSlot, int16 frameListIndex,
	                         int16 nodeIndex, bool atPos, int16 x, int16 y);
	void endActorWalk(int16 actorIndex, const PathResultItem &cur);
	void updateActorWalk(int16 actorIndex);
	void updateActorAnimation(int16 actorIndex);
	void setActorLookAt(int16 actorIndex, int16 x, int16 y);
	void resetBackgroundValues();
	void unloadBackground();
	void updateBackground(bool redraw);
	void clearPaletteTasks();
	void restorePaletteTasks();
	void clearActor(int16 actorIndex);

	// Videos, the screensaver, the pauses, death and the autosave.
	Common::String findMuxFile(const Common::String &name) const;
	void clearVideoScreen();
	bool handleMuxInput();
	void playIntroVideos();
	void runScreensaver();
	void pauseEngineIntern(bool pause) override;

	// Music as a whole, around videos, the pause screen and the volume screen.
	void suspendMusics();
	void resumeMusics();
	void switchMusicType(bool digital);

	// The display, text-and-music and volume screens.
	void loadDisplaySettings();
	void loadTextMusicSettings();
	void closeDisplaySettingsMenu(bool confirmed);
	void closeTextMusicMenu(bool confirmed);
	void closeVolumeMenu(bool confirmed);
	void changeDisplaySetting(int16 delta);
	void changeTextMusicSetting(int16 delta);
	void changeVolumeSetting(int16 channel, int16 percent);
	void handleDisplaySettingsInput();
	void handleTextMusicInput();
	void handleVolumeInput();
	void updateDisplaySettingsMenu(int16 x, int16 y);
	void updateTextMusicMenu(int16 x, int16 y);
	void updateVolumeMenu(int16 x, int16 y);
	void drawTextMusicChoice(const AnimationResource *anim, int16 x, int16 y, int16 rectIndex, bool marked);
	void startVolumeTestSounds();
	void stopVolumeTestSounds();
	void applyVolumeSettings();
	// The volume screen open: takes up the volumes set elsewhere and previews its own again.
	void followVolumeSettings();

	// The save/load screen.
	struct SaveLoadEntry {
		int32 slot;
		Common::String description;
		Common::String date;
		Common::String time;
		// The empty row of a save: the slot was free when the list was read.
		bool free = false;
	};
	bool useOriginalMenus() const;
	void loadSaveLoadEntries();
	void closeSaveLoadScreen();
	void confirmSaveLoadEntry();
	void dialogActionDeleteSave();
	void moveSaveLoadSelection(int16 delta);
	int16 getSaveLoadTextWidth();
	void updateSaveLoadMenu(int16 x, int16 y);
	void updateSaveLoadThumbnail();

	// The constant start palette, 256 RGB colours.
	static const byte kStartPalette[768];

	const ADGameDescription *_gameDescription;
	Common::ScopedPtr<Common::RandomSource> _rnd;
	Common::ScopedPtr<Screen> _screen;
	Common::ScopedPtr<TormvaleResourceLoader> _resLoader;
	Common::ScopedPtr<ResourceManager> _res;

	// Input.
	int32 _mouseX, _mouseY;
	int32 _keyCode;
	uint16 _keyAscii;
	uint16 _mouseButtons;
	bool _keyReleasePending;
	uint16 _mouseReleasePending;

	char _languageChar;
	int16 _userInputCounter;
	bool _inputReady, _menuActive, _gameStarted, _quitRequested;
	int8 _menuState;
	MenuDrawFunc _menuDrawFuncs[kMenuStateCount];
	int8 _mainMenuSelection, _optionsMenuSelection;
	bool _optionsFromGame;
	int16 _menuPanels[kMenuPanelCount];
	Common::StringArray _mainMenuTexts;
	Common::Array<byte> _mainMenuItemActive; // 1: the item can be chosen
	Common::StringArray _optionsMenuTexts;
	bool _messageDialogActive;
	Common::String _messageDialogTitle;
	Common::StringArray _messageDialogLines, _messageDialogButtons;
	int32 _messageDialogPanel;
	AnimationResource *_messageDialogPanelAnim;
	int8 _messageDialogSelection;
	DialogCallback _messageDialogCallback;
	PauseToken _pauseToken;
	int16 _screenTextPanelResource;

	Common::String _muxFilename;
	bool _muxClearScreenAfter, _muxClearScreenBefore;

	int16 _mainFont, _menuFont;

	int16 _inventoryItemCursor, _cursorShownItem;
	int16 _currMouseCursor;
	bool _cursorOverride;
	int16 _cursorOverrideIndex;
	bool _updateDirtyRectsFlag;

	bool _speechMuted, _subtitlesOff;
	bool _gameJustLoaded;
	bool _autoSaveRequested;
	Common::String _autoSavePakName, _autoSaveIdentifier;
	int16 _autoSavePakSlot;
	int16 _globalTextResource;

	bool _screensaverInMenu;
	int32 _lastInputTicks;
	uint32 _lastFrameTicks;
	// getTicks' count of the game's milliseconds.
	mutable Common::ClockExtender _tickMillis;
	int16 _frameTicks, _animationFrameTicks;
	bool _mouseWaitRelease, _keybWaitRelease;

	bool _walkKeyActive;
	int32 _walkKeyCode;
	bool _walkKeyFirstPress;

	int16 _currModuleNum, _currSceneNum, _newModuleNum, _newSceneNum, _prevModuleNum, _prevSceneNum;
	int16 _enterSceneScriptIndex, _enterSceneScriptProgram, _leaveSceneScriptIndex, _leaveSceneScriptProgram;
	bool _sceneActive;
	Common::ScopedPtr<PathSystem> _pathSystem;

	ScriptProgram _scriptPrograms[2];
	Common::ScopedPtr<ScriptOpcodes> _scriptOpcodes;
	Script *_currScript;
	int16 _currScriptProgramIndex, _currScriptIndex;
	// The script whose instruction runs (null between instructions): an error about a value it
	// handed over names the script's data.
	const Script *_scriptInInstruction = nullptr;
	bool _scriptContinueFlag;
	uint64 _scriptSteps = 0;
	bool _playMuxPending, _endSequence;
	int16 _globalScriptVars[kGlobalScriptVarCount];
	int16 _moduleScriptVars[kModuleScriptVarCount];

	// Background and camera.
	int16 _backgroundResourceIndex;
	PictureResource *_backgroundPicture;
	int16 _backgroundWidth, _backgroundHeight;
	bool _backgroundSmall, _backgroundScrollable;
	int16 _backgroundDrawX, _backgroundDrawY, _backgroundDrawWidth, _backgroundDrawHeight;
	int16 _cameraX, _cameraY;
	int16 _cameraFollowOffsetX, _cameraFollowOffsetY;
	int16 _cameraFollowActor;
	bool _cameraFollowJump, _cameraLocked;
	int16 _backgroundFlag;
	bool _backgroundCleared;
	bool _scrollingEnabled;
	ObjectStorage<ClickBox, 110> _clickBoxes;

	bool _paletteChanged, _scenePaletteSet, _screenPaletteSet;
	PaletteTask _paletteTasks[5];
	int16 _fadeTicksPerStep, _fadeLevel, _alarmLevel, _alarmLevelStep;
	byte _screenPalette[768];
	byte _scenePalette[768];

	ObjectStorage<BackgroundObject, 20> _backgroundObjects;
	int16 _backgroundObjectsResourceIndex;
	Common::Array<BackgroundObject *> _backgroundObjectDrawQueue;
	ObjectStorage<Actor, 20> _actors;
	ObjectStorage<ActorSprite, 20> _actorSprites;
	ObjectStorage<PathWalker, 10> _pathWalkers;
	bool _actorsCleared;
	// What the main actor was doing when a script asked to keep it.
	bool _savedMainActorWalking;
	ZoneAction _savedZoneAction;
	int16 _savedMainActorWalkX, _savedMainActorWalkY, _savedMainActorWalkDirX, _savedMainActorWalkDirY;
	int16 _animationSpeed; // percent of the frames' own durations
	Common::Array<ActorSprite *> _actorSpriteDrawQueue;
	int16 _lipSyncActorIndex;

	Graphics::Surface _backupScreenSurface, _savedScreen;
	bool _savedScreenValid, _screenBackedUp;

	int16 _mainActorIndex;
	bool _mainActorSet;

	ObjectStorage<SceneItem, 10> _sceneItems;

	int16 _zoneCursor;
	bool _zoneCursorSet;
	ObjectStorage<SoundSlot, 25> _soundSlots;
	ObjectStorage<AltActorAnimation, 5> _altActorAnimations;
	ObjectStorage<ActorFrameSound, 30> _actorFrameSounds;
	int16 _actorFrameSoundsCount;
	ObjectStorage<Zone, 50> _zones;
	bool _zoneDescriptionShown;
	// What the last description drew in its panel (no text: the panel filled alone), with what
	// and where, and the screen's count of drawings right after: while none wrote on the panel's
	// rows since, the same description drawn again would leave the same pixels.
	struct PanelDrawing {
		bool valid;
		bool hasText;
		Common::String text;
		uint32 fontSerial;
		byte colours[256];
		int16 interletter;
		int32 clipX1, clipY1, clipX2, clipY2;
		uint32 writes;
	} _panelDrawing;
	ObjectStorage<ZoneAction, 70> _zoneActions;
	int16 _queuedZoneActionIndex, _fallbackZoneActionValue, _currZoneIndex;
	ZoneAction _currZoneAction;
	bool _zoneActionFlag;

	// The keyword dialogs and their panel.
	enum { kDialogMaxRows = 50 };
	int16 loadDialog(Common::String &pakName, int16 pakSlot);
	void unloadDialog(int16 dialogIndex);
	void loadDialogKeywords(Common::String &pakName, int16 pakSlot, Dialog &dialog, bool newDialog);
	void enableDialogKeyword(int16 dialogIndex, int16 keywordIndex);
	void disableDialogKeyword(int16 dialogIndex, int16 keywordIndex);
	void refreshDialogKeywords(int16 dialogIndex);
	void startDialog(int16 dialogIndex);
	void resetDialogValues();
	bool isDialogIndexValid(int16 dialogIndex) const;
	void setDialogFontColors(int16 record);
	// The script's request to open the panel: false when a closed dialog swallowed it.
	bool requestDialogStart(int16 dialogIndex);

	ObjectStorage<Dialog, 3> _dialogs;
	int16 _currDialogIndex;
	bool _dialogActive;
	int16 _dialogSelectedKeyword; // -1 none or cancelled, -2 closed for want of keywords
	bool _dialogEnded;            // the next start request only clears it
	int16 _dialogKeywordIndices[kDialogMaxRows];
	int16 _dialogKeywordsCount;
	int16 _dialogMaxKeywordWidth, _dialogKeywordHeight;
	int16 _dialogHoveredRow;
	int16 _dialogMarginX, _dialogMarginY;
	int16 _dialogX1, _dialogY1, _dialogX2, _dialogY2;
	int16 _dialogPanelResourceIndex;

	ObjectStorage<InventoryItem, 50> _inventoryItems;
	ObjectStorage<InventoryItemCombination, 10> _inventoryItemCombinations;
	int16 _inventoryItemsCount, _inventoryItemsAnimation, _inventorySlotElement;
	bool _inventoryStripEnabled, _inventoryArmed, _inventoryWarpPointer;
	int16 _inventoryDrawElement, _inventoryHighlightedItem, _inventoryHighlightedSlot;
	bool _inventoryRebuildClickBoxes;

	ObjectStorage<Font, 4> _fonts;
	int16 _activeFont;
	// The font slots found empty when made active, a bit each (the last for a number past them):
	// told once until a font is added, not at every frame a text using it is drawn.
	uint8 _emptyFontsTold = 0;
	ObjectStorage<ScreenText, 3> _screenTexts;
	bool _screenTextShowing, _screenTextAutoAdvance, _screenTextHasTalkie;
	byte _inventoryTextMode;
	bool _dialogAutoEnd;

	MouseCursor _mouseCursors[kMouseCursorCount];
	int16 _cursorAnimKind, _cursorAnimResourceIndex, _cursorAnimFrameListIndex, _cursorAnimFrameCount,
	    _cursorAnimFrameIndex;
	uint32 _cursorAnimLastTicks;
	int16 _cursorAnimFrameTicks;

	int16 _lipSyncScriptIndex;
	int16 _lipSyncAnimationSlot;
	int16 _lipSyncX, _lipSyncY;
	uint32 _lipSyncTicks;
	int16 _lipSyncElapsedTicks;
	const AnimationResource *_lipSyncAnimation;
	Common::Array<LipSyncChannelStatus> _lipSyncChannelStatus;
	bool _keepLipSyncChannelStatus;

	bool _talkieSpeechActive;
	Audio::SoundHandle _talkieSoundHandle;
	int16 _talkieSoundSlot;
	bool _talkiePlayPending;
	Common::ScopedPtr<Audio::AudioStream> _talkieAudioStream;

	bool _digitalMusic;
	Common::ScopedPtr<MidiPlayer> _midiPlayer;
	ObjectStorage<MusicSlot, 3> _musicSlots;
	bool _muxPlaying, _inventoryActive;

	FontColorDef _textDisplayColors[kTextDisplayColorCount];

	// Videos, the screensaver, the pauses and the autosave.
	bool _muxInterrupted = false;
	int32 _muxSkipKey = 0;
	int32 _introKeyMatches = 0;
	bool _screensaverRunning = false;
	// The pause screen shows the game view in grey (the screen palette) until a key or button.
	bool _pauseScreenRunning = false;
	int32 _screensaverDelay = 6000;
	bool _pausedByGame = false;

	// The display, text-and-music and volume screens while they are open.
	Common::StringArray _displaySettingsTexts, _textMusicTexts, _volumeTexts;
	bool _dsScrolling = true;
	int16 _dsStandbyMinutes = 1, _dsSpeedIndex = 5;
	int8 _dsFocus = 0, _tmFocus = 0, _volFocus = 0;
	int16 _tmDialogMode = 2;
	bool _tmDialogAutoEnd = false, _tmDigitalMusic = true;
	int16 _volPercent[3] = { 100, 100, 100 };
	// The configuration's volumes the volume screen read or last took up: one the host's
	// options change while the screen is open is taken up, the others keep their edits.
	int _volSeen[3] = { -1, -1, -1 };
	bool _volEnabled[3] = { true, true, true };
	int16 _volTestSounds[3] = { -1, -1, -1 };
	Audio::SoundHandle _volTestHandles[3];

	// The save/load screen while it is open.
	Common::Array<SaveLoadEntry> _saveLoadEntries;
	Common::StringArray _saveLoadTexts;
	bool _saveLoadIsSave = false, _saveLoadResumeGame = false;
	int16 _saveLoadSelected = 0, _saveLoadTopRow = 0;
	bool _saveLoadEditing = false;
	Common::String _saveLoadEditText;
	int16 _saveLoadScrollPos = 0, _saveLoadBlinkCounter = 10;
	bool _saveLoadCursorVisible = false;
	int16 _saveLoadThumbnailIndex = -1;
	byte _saveLoadThumbnail[160 * 80] = {};
	uint32 _saveLoadClickTicks = 0;
	int16 _saveLoadClickIndex = -1;
};

} // End of namespace Tormvale

#endif
