#ifndef SELVARIUM_SELVARIUM_H
#define SELVARIUM_SELVARIUM_H

#include "audio/mixer.h"
#include "common/array.h"
#include "common/events.h"
#include "common/hash-str.h"
#include "common/hashmap.h"
#include "common/language.h"
#include "common/list.h"
#include "common/path.h"
#include "common/ptr.h"
#include "common/random.h"
#include "common/rect.h"
#include "common/str.h"
#include "common/stream.h"
#include "engines/engine.h"
#include "graphics/framelimiter.h"
#include "graphics/managed_surface.h"
#include "graphics/pixelformat.h"

#include "selvarium/regions.h"
#include "selvarium/script.h"
#include "selvarium/variables.h"
#include "selvarium/view_screen.h"
#include "selvarium/vr.h"

struct ADGameDescription;

namespace Graphics {
class Font;
class Screen;
}

namespace Video {
class VideoDecoder;
}

namespace Selvarium {

class ARN;
class Subtitles;
struct GameState;

// Game description flag: the game's scripts are of dialect 2.
enum { GF_DIALECT2 = 1 };

// Most warps a dialect-2 game remembers for going back.
enum { kMaxWarpHistory = 10 };
// The warps one frame enters at most, each default test asking for the next.
enum { kMaxWarpEntriesPerFrame = 64 };

// Number of lock-key slots.
enum { kNumLockKeys = 13 };

// The engine object of a running panorama game: the level table, the loaded script and its
// current warp, the picture and hot spots, the camera, cursors and the requests that script
// commands leave for the next frame.
class SelvariumEngine : public Engine {
public:
	struct Level {
		// Folder of the level's script; also matched as the prefix of script file names.
		Common::String script;
		Common::String name;
	};

	struct RandomSound {
		Common::String name;
		Audio::Mixer::SoundType type = Audio::Mixer::kPlainSoundType;
		int32 volume = 0;
		int32 probability = 0;
		int32 loops = 0;
	};

	struct PreloadedCursor {
		Common::String name;
	};

	struct CachedCursor {
		Common::SharedPtr<Graphics::ManagedSurface> surface;
		Common::Point hotspot;
		// Each pixel of the picture made ready for the screen on its first drawing (the
		// picture does not change, nor does the screen's format): its alpha (0 where nothing is
		// drawn; 255 for every other pixel of a picture with a transparent colour), its
		// components, and its colour in the screen's format.
		struct ReadyPixel {
			uint8 a, r, g, b;
			uint32 colour;
		};
		mutable Common::Array<ReadyPixel> ready;
	};

	struct WarpCursorState {
		Common::String cursor;
		bool hidden = false;
	};

	SelvariumEngine(OSystem *syst, const ADGameDescription *gameDesc);
	~SelvariumEngine() override;

	Common::Error run() override;
	bool hasFeature(EngineFeature f) const override;
	// Not while a command runs frames of its own: the rest of its test would run on in the
	// loaded game.
	bool canLoadGameStateCurrently(Common::U32String *msg = nullptr) override;
	bool canSaveGameStateCurrently(Common::U32String *msg = nullptr) override;
	void pauseEngineIntern(bool pause) override;
	int getAutosaveSlot() const override { return -1; }

	// Everything run does before its main loop: screen, cursors, variables, texts, the first
	// script and the saved game named by "save_slot". run calls it; tests call it to drive
	// frames themselves.
	Common::Error startUp();
	// One host event as the main loop handles it.
	void handleEvent(const Common::Event &event);
	// The host events that the main loop and the waiting loops leave: focus changes.
	void processGenericEvents(const Common::Event &event);
	// Takes the pending host events of a loop that runs its own frames: true when the space
	// bar went down; other key-downs are dropped, other events handled as generic ones.
	bool pollSkipEvents();

	uint getRandomNumber(uint max) { return _rnd.getRandomNumber(max); }
	Common::RandomSource &getRandomSource() { return _rnd; }
	// Script dialect: 2 when the description carries GF_DIALECT2, else 1.
	int32 version() const;
	bool gameIdMatches(const char *gameId) const;
	uint32 getFeatures() const;

	// --- Levels, scripts and warps ---
	void setNextScript(const Common::String &name);
	void loadNextScript();
	// A save or load of the game's own screens that failed: logged as logLine and told on the
	// screen with the error, which names the save file. The game goes on as it was.
	void tellStateFailure(const Common::String &logLine, const Common::Error &result);
	// Takes over a parsed script, makes it the running one and declares its variables.
	void installScript(Script *script);
	// The file of the script named next (_nextScript in _scriptDir), as one name whatever its
	// case: what a loaded state blob was checked against, and what the running script was read from.
	Common::String nextScriptFile() const;
	bool setNextLevel();
	void goToLevel(const Common::String &name);
	Common::String getLevelScript(const Level &level) const;
	Common::String getLevelLabel(const Common::String &scriptName) const;
	int currentLevel() const;
	// Index of the first level whose script name begins the given one (any case), or -1.
	int levelIndexOf(const Common::String &scriptName) const;
	// Asks for a warp change at the next frame. False when the warp is already shown or
	// when the script has no warp of that name (then nothing is requested and the hover
	// state is kept), true when the change was requested.
	bool goToWarp(const Common::String &name, bool rememberCurrent);
	void returnToWarp();
	void end();
	void restart();
	void resetState();
	const Common::Array<Level> &levels() const { return _levels; }

	// --- Frame step, tests, hover and cursors ---
	void tick(float dt);
	// Runs test n of the warp; caller: the run that calls it, whose nesting and count of commands
	// it shares (a test that goes too deep stops the caller too).
	void executeTest(int32 n, ExecutionContext *caller = nullptr);
	void scheduleTest(int32 n);
	const Region *getRegion(int32 i) const;
	PointF currentVRPos() const;
	void setCursorDefault(int32 index, const Common::String &name);
	void setCursorDefault(int32 index, int32 slot);
	void setCursor(const Common::String &cursorName, const Common::String &warpName, int32 index);
	void hideCursor(const Common::String &warpName, int32 index);
	const CachedCursor *loadCursor(const Common::String &name, int32 hotX, int32 hotY);
	const CachedCursor *loadCursor(int32 slot, const Common::String &name, int32 hotX, int32 hotY);
	// Draws the cursor into the screen with its hot spot at the pointer.
	void drawCursor(const CachedCursor &cursor);
	// Decodes a PCX, GIF or TGA (also .cur and .spr) picture; the caller owns it. Pictures
	// without alpha get the screen format and black as their transparent colour.
	Graphics::ManagedSurface *loadSurface(const Common::String &name);

	void declareVariable(const Common::String &name) { _variables.declare(name); }
	bool hasVariable(const Common::String &name) const { return _variables.declared(name); }
	void setVariable(const Common::String &name, int32 value) { _variables.set(name, value); }
	int32 getVariable(const Common::String &name) const { return _variables.get(name); }
	// The pixels decoded, converted or drawn for scripts' commands so far (pictures read, the
	// stage drawn at once); frames shown at the pace of the clock do not count. A test's run
	// counts them in its count of commands.
	uint64 pixelWork() const { return _pixelWork; }
	Variables &variables() { return _variables; }
	// Take and restore the snapshot of the variables that "variable.txt" lists.
	void saveVariables();
	void loadVariables();

	// --- Files ---
	// Opens a game file: in the script folder, then (bare names) under "cd1/Install" and
	// "Install", then as given; each attempt also tries the ".pak" twin. memberName receives
	// the name held in a package. A damaged package found on the way ends the search: it was
	// warned of, naming it, null is answered and damaged (when given) is set.
	Common::SeekableReadStream *open(const Common::String &name, Common::String *memberName = nullptr,
	                                 bool *damaged = nullptr);
	Common::SeekableReadStream *tryOpen(const Common::Path &path, Common::String *memberName = nullptr,
	                                    bool *damaged = nullptr);
	static Common::String removeDrive(const Common::String &name);

	// --- Camera and rendering ---
	void setZoom(float f) { _fov = f; }
	void setXMax(float x) { _angleY.setRange(-x, x); }
	void setYMax(float lo, float hi) { _angleX.setRange(lo, hi); }
	void resetYMax() { _angleX.resetRange(); }
	void setAngle(float a, float b);
	void setNord(float d) { _angleX.add(d); }
	void limitView(float a, float b) { _angleY.setRange((float)M_PI / 2 - b, (float)M_PI / 2 - a); }
	// Turns the camera to the target over frames of its own; the Space key jumps to the end.
	void interpolateAngle(float targetA, float targetB, float speed, float targetZoom);
	void renderVR(float dt);
	void showWaves() {
		// The waves draw into the view, not into the picture.
		ownShownRows(0, 0, false);
		_vr.showWaves();
	}
	void setContextLabel(const Common::String &label) { _contextLabel = label; }
	bool wasRestarted() const { return _restarted; }
	bool wasLoaded() const { return _loaded; }

	// --- Script timer, timed target test, waits and lock keys ---
	// Starts the script timer (running and armed); when it runs out it enters warp, or runs
	// test 99 when warp is empty.
	void startTimer(float seconds, bool shown, const Common::String &warp = Common::String());
	void pauseTimer(bool paused, bool disarmed);
	void killTimer();
	// Counts the timer down by dt seconds and fires it when it is armed and has run out.
	void tickTimer(float dt);
	uint8 timerFlags() const { return _timerFlags; }
	bool timerShown() const { return _timerShown; }
	float timerLeft() const { return _timer; }
	float initialTimer() const { return _initialTimer; }
	const Common::String &timerWarp() const { return _timerWarp; }
	// The timed target test: windows are pairs of start and end seconds within a repeating
	// period that starts now.
	void startCible(const Common::String &name, int32 period, const Common::Array<int32> &windows);
	void stopCible();
	// Sets hitVar to 1 and missVar to 0 when the time into the period lies inside a window,
	// the other way round otherwise; nothing when the test is not running.
	void testCible(const Common::String &hitVar, const Common::String &missVar);
	bool cibleActive() const { return _cibleActive; }
	// Waiting loops that keep the panorama and its animations running (nothing else of the
	// frame step) and drop keys and clicks: until the variable holds value, or for seconds.
	// Only the picture's animations change a variable meanwhile: a wait that none playing will
	// end (none sets the variable to the value, or each loops or stands still) is told, naming
	// the script, and ends at once instead of holding the game for good.
	void until(const Common::String &varName, int32 value);
	void wait(float seconds);
	// Binds a lock-key slot (0..12) to a warp; an empty name disables the slot.
	void lockKey(int32 slot, const Common::String &warp);
	const Common::String &lockKeyWarp(int32 slot) const;
	// Forgets the previous warp, so the lock keys work again; the bindings stay.
	void resetLockKey();

	// --- Panorama animations of the current picture ---
	void playAnimation(const Common::String &name, const Common::String &variable, int32 value, float speed);
	void stopAnimation(const Common::String &name);

	// --- Screen effects ---
	// A lens-flare element: a sprite picture placed along the line from the light source
	// through the screen centre (0 at the source, 1 at the centre).
	struct Lens {
		Common::String name;
		float factor = 0.0f;
	};
	// Brightness fade over the running panorama from level from to level to (levels are
	// added to each colour channel: 0 unchanged, -255 black); Space ends it early.
	void fade(int32 from, int32 to, int32 speed);
	// Adds level to every channel of every screen pixel.
	void renderFade(int32 level);
	// Cross-fade from the picture on the screen to the newly rendered warp; Space ends it.
	void transFade(int32 speed);
	// Sets lens-flare element index (0..15); other indices are ignored.
	void setLens(int32 index, const Common::String &name, float factor);
	// Switches the lens flare on with its source at horizontal angle x and at angle y from
	// the downward vertical; resetLensflare switches it off.
	void setLensflare(float x, float y);
	void resetLensflare();
	// Loads the light map from a light-effect file (a missing or short file warns and keeps
	// the map); stopLight drops it.
	void startLight(const Common::String &name);
	void stopLight();
	// The per-frame layers of renderVR.
	void renderLensflare();
	void renderLightEffect();
	bool lensflareOn() const { return _lensflare; }
	float lensflareX() const { return _lensflareX; }
	float lensflareY() const { return _lensflareY; }
	const Lens &lens(int i) const { return _lenses[i]; }
	const Common::Array<uint32> &lightMap() const { return _lightMap; }

	// --- Sprites ---
	struct Sprite {
		Common::String name; // empty: the slot shows nothing
		int32 x = 0, y = 0;
	};
	// Loads an image file under a name (any case), replacing the image stored under it; a
	// file that fails leaves the name without an image.
	void spriteLoad(const Common::String &name, const Common::String &fileName);
	// Shows the named image in slot (0..15) with its top-left corner at (x, y); an empty name
	// clears the slot. Other slots are refused with a warning.
	void spriteScreen(int32 slot, const Common::String &name, int32 x, int32 y);
	// Draws the slots in order, clipped to the screen (dialect 2 only).
	void renderSprites();
	// The named sprite picture, created without an image when absent.
	Graphics::ManagedSurface &spritePicture(const Common::String &name);
	// The named sprite picture when it holds an image, else null.
	const Graphics::ManagedSurface *findSpritePicture(const Common::String &name) const;
	const Sprite &sprite(int i) const { return _sprites[i]; }
	// The part of a w x h image placed at (x, y) that falls inside bounds: its rectangle in
	// the image and its top-left corner in bounds. False when nothing does.
	static bool clipImage(int32 x, int32 y, int w, int h, const Common::Rect &bounds, Common::Rect &src, Common::Point &dst);

	// --- Sounds and music ---
	struct Sound {
		Audio::SoundHandle handle;
		bool spatial = false; // positioned: panned by its angle every frame
		float angle = 0.0f;   // radians, as the horizontal view angle
		uint8 volume = 0;
		int32 loops = 0;      // negative: endless
		Common::SharedPtr<Subtitles> subtitles;
	};
	typedef Common::HashMap<Common::String, Sound, Common::IgnoreCase_Hash, Common::IgnoreCase_EqualTo> SoundTable;

	// Starts a WAV sound unless one of that name (any case) plays. Music replaces the music
	// playing; endless sounds and music loop.
	void playSound(const Common::String &name, Audio::Mixer::SoundType type, uint8 volume, int32 loops, bool spatial, float angle);
	// Registers a sound that each frame starts by chance (probability: higher is more often).
	void playRandomSound(const Common::String &name, Audio::Mixer::SoundType type, uint8 volume, int32 probability, int32 loops);
	void stopSound(const Common::String &name);
	// Stops every sound and forgets the music and the random sounds.
	void stopAllSounds();
	// Stores the volume as the music and effects volume of the host's settings.
	void setGlobalVolume(int32 volume);
	// The balance of the sounds that are not positioned, 0 (left) to 255 (right).
	void setGlobalPan(int32 pan);
	void syncSoundSettings() override;
	// The frame's sound upkeep: ended sounds leave the table, positioned sounds follow the
	// view, random sounds start by their chance over the frame time dt (seconds).
	void updateSounds(float dt);
	// The channel balance of a pan of 0..255 (clamped): -127 to 127.
	static int8 panBalance(int32 pan);
	const SoundTable &sounds() const { return _sounds; }
	const Common::Array<RandomSound> &randomSounds() const { return _randomSounds; }
	// The copies of one registration (every value the same) a warp keeps.
	static const uint kMostRandomSoundCopies = 8;
	const Common::String &currentMusic() const { return _currentMusic; }
	int32 musicVolume() const { return _musicVolume; }
	int32 globalPan() const { return _globalPan; }

	// --- Archive images, texts, overlays and rollover captions ---
	typedef uint8 RolloverType; // caption style: 0, 1 or 2
	struct ArchiveImage {
		Common::String name;
		Common::Point pos;
	};
	struct TextState {
		int32 textId = -1;
		Common::Rect rect;
		int32 fontSize = 0;
		bool bold = false;
		uint16 color = 0; // RGB 5-6-5
		TextState() {}
		TextState(int32 id, const Common::Rect &r, int32 size, bool b, uint16 c);
	};
	// The picture of the image archive of that name, or of that name with ".bmp" when it has
	// no dot; null when none (or no archive).
	const Graphics::Surface *findArchiveImage(const Common::String &name) const;
	// Draws an archive picture at once and keeps it drawn every frame (one per position).
	void drawArchiveImage(const Common::String &name, int32 x, int32 y);
	// Draws a text of the text table centred in a rectangle, at once and every frame (one per
	// rectangle).
	void drawArchiveText(int32 textId, const Common::Rect &rect, int32 fontSize, bool bold, uint16 color);
	void clearArchiveText(const Common::Rect &rect);
	// One archive picture over the panorama, its bottom-right pixel's colour transparent.
	void showImageOverlay(const Common::String &name, int32 x, int32 y);
	void stopImageOverlay();
	// Renders the panorama once (no time passes) and shows it.
	void updateStage();
	// Shows a text of the table as the caption, in the style of a caption type (0, 1 or 2).
	void rollover(int32 textId, RolloverType type);
	void clearText();
	// The loaded font for a size (the largest of 8..18 not above it; 8 below), bold when
	// asked and loaded; null when none is loaded.
	Graphics::Font *getFont(int32 size, bool bold) const;
	void paintText(const TextState &t);
	void renderArchiveImages();
	void renderArchiveTexts();
	void renderImageOverlay();
	// The script timer's frame and bar, the bar as long as the share of time left.
	void renderTimer();
	// The rectangles of the timer bar with `left` of `initial` seconds to go: where the bar
	// goes on the screen and the part of its barW x barH picture shown. False when nothing is
	// drawn (no initial time, or a rectangle upside down).
	static bool timerBarRects(float left, float initial, bool wide, int16 barW, int16 barH, Common::Rect &bar,
	                          Common::Rect &src);
	const Common::Array<ArchiveImage> &archiveImages() const { return _archiveImages; }
	const Common::Array<TextState> &archiveTexts() const { return _archiveTexts; }
	const TextState &rolloverText() const { return _text; }
	const Graphics::ManagedSurface *imageOverlay() const { return _imageOverlay.get(); }
	const Common::Point &imageOverlayPos() const { return _imageOverlayPos; }

	// --- Movies and subtitles ---
	// The subtitle file of a movie or sound: subtitle/<language code>/<name with "_" for its
	// separators>.srt, "us" read as "en".
	static Common::Path subtitlePath(const Common::String &name, Common::Language language);
	Common::Path getSubtitlePath(const Common::String &name) const;
	// The subtitles of a movie or sound file; empty when none apply or "subtitles" is off.
	Common::SharedPtr<Subtitles> loadSubtitles(const Common::String &name);
	// The box and font size of subtitles on a w x h screen.
	static Common::Rect subtitleBox(int w, int h, int &size);
	void setupSubtitles(Subtitles &subs);
	// Draws the subtitles of the sounds playing.
	void drawAudioSubtitles();
	// Plays a ".4xm" or ".smk" movie to its end, or until the space bar; other names and
	// movies that cannot be read warn.
	void playMovie(const Common::String &name);
	// The decoder of a movie by its file name's ending; null for other endings.
	static Video::VideoDecoder *makeMovieDecoder(const Common::String &name);
	// Tests make their own decoders; null goes back to makeMovieDecoder.
	typedef Video::VideoDecoder *(*MovieDecoderFactory)(const Common::String &name);
	static void setMovieDecoderFactory(MovieDecoderFactory factory);

	// --- Saved games ---
	// Writes the state blob of the running game into the captured blob.
	void captureContext();
	// Restores the context from the blob of the last loaded record; false when there is none.
	bool enterScript();
	// The save record; 12 when the stream fails.
	Common::Error saveGameStream(Common::WriteStream *stream, bool isAutosave = false) override;
	// Reads and checks the whole record first: a damaged record gives 11 with the game as it
	// was.
	Common::Error loadGameStream(Common::SeekableReadStream *stream) override;
	// Remembers the save file's name for the messages about it, then loads it as the host does.
	Common::Error loadGameState(int slot) override;
	bool testSaveSlot(int32 slot);
	// Held while a command runs frames of its own (the host's menu may open in them).
	class CommandLoop {
	public:
		explicit CommandLoop(SelvariumEngine &engine) : _engine(engine) { _engine._commandLoops++; }
		~CommandLoop() { _engine._commandLoops--; }
		CommandLoop(const CommandLoop &) = delete;
		CommandLoop &operator=(const CommandLoop &) = delete;

	private:
		SelvariumEngine &_engine;
	};
	// Reads the record of a slot's save file; false when there is none or it is damaged.
	bool readSaveSlot(int32 slot, GameState &state);
	// Takes the screen, scaled and stored bottom row first, as the thumbnail of later saves.
	void saveThumbnail();
	// The card of a slot (thumbnail and texts) drawn into the current picture at a place of
	// a cube face; nothing without a save.
	void drawSlot(int32 slot, int32 face, int32 x, int32 y);
	// The card of slot 1 to 8 at its fixed place; other slots are refused with a warning.
	void drawSaveCard(int32 slot);
	// Puts the thumbnail of a slot's save, upright and unscaled, into the named sprite
	// picture; without a readable save the picture is left empty.
	void loadSaveCardSprite(int32 slot, const Common::String &name);
	// The stored-state table; indices outside 0..255 are refused with a warning (read as 0).
	int32 retrieveState(int32 index) const;
	void storeState(int32 index, int32 value);
	const Common::Array<byte> &capturedContext() const { return _capturedContext; }
	const Common::Array<byte> &loadedContext() const { return _loadedContext; }
	Graphics::ManagedSurface &thumbnail() { return _thumbnail; }

	// --- State seen by tests and the console ---
	int32 warpIdx() const { return _warpIdx; }
	int32 nextWarp() const { return _nextWarp; }
	int32 prevWarp() const { return _prevWarp; }
	const Common::List<int32> &warpHistory() const { return _warpHistory; }
	const Common::String &nextScript() const { return _nextScript; }
	const Common::String &currentScript() const { return _currentScript; }
	const Common::Path &scriptDir() const { return _scriptDir; }
	const Script *script() const { return _script.get(); }
	// The file of the script that runs, or of the one asked for when none is loaded yet: what
	// a fault of the script's commands names.
	Common::String scriptFileName() const { return _script ? _script->fileName() : _currentScript; }
	Script::ConstWarpPtr currentWarp() const { return _warp; }
	const RegionSet *regions() const { return _regions.get(); }
	const ARN *arn() const { return _arn.get(); }
	const VR &vr() const { return _vr; }
	float fov() const { return _fov; }
	const AngleX &angleX() const { return _angleX; }
	const AngleY &angleY() const { return _angleY; }
	int32 hoverTest() const { return _hoverTest; }
	int32 hoverLeaveTest() const { return _hoverLeaveTest; }
	int32 scheduledTest() const { return _scheduledTest; }
	const Common::Point &mousePos() const { return _mousePos; }
	bool mouseActive() const { return _mouseActive; }
	bool showRegions() const { return _showRegions; }
	Graphics::Screen *screen() const { return _screen.get(); }
	const Common::String &defaultCursor(int i) const { return _defaultCursors[i]; }
	// File name of the cursor drawn in the last frame; empty when none was drawn.
	const Common::String &lastCursorName() const { return _lastCursorName; }
	const Common::HashMap<int32, Common::U32String> &texts() const { return _texts; }
	const Graphics::PixelFormat &pixelFormat() const { return _pixelFormat; }
	// The font of size index 0..5 (sizes 8 to 18 in steps of 2), regular or bold; null when
	// it could not be loaded.
	Graphics::Font *font(int sizeIndex, bool bold) const;

private:
	typedef Common::HashMap<Common::String, CachedCursor, Common::IgnoreCase_Hash, Common::IgnoreCase_EqualTo> CursorCache;

	// The lock-key slot of a host key code, -1 when the key selects none.
	static int lockKeySlot(int keycode);
	// Shows the frame: the frame limiter's wait, the screen update; returns the milliseconds
	// the frame limiter gives for the next frame, less any the engine stood paused meanwhile.
	uint presentFrame();
	// One frame of the waiting loops: renders the panorama with the time of the frame before,
	// drops keys and clicks and shows the frame; returns this frame's time in milliseconds.
	uint waitFrame(uint lastFrameMs);
	void handleClick(const Common::Point &pos);
	void enterPendingWarp();
	// Makes the picture read from a warp's file the current one: the kept one when one of the
	// last pictures came from the same file, else decoded from stream (and kept).
	void loadWarpPicture(Common::SeekableReadStream &stream, const Common::String &member);
	// The shown picture is lent by its entry in the kept pictures (not copied) until another
	// comes: the entry then takes it back when it is still as loaded, or when it changed only
	// where the entry kept it as it was (put back then), and is dropped otherwise. Before the
	// engine changes it, it tells the rows from..to - 1 it draws into and whether the
	// animations draw (ownShownRows).
	struct LoadedPicture;
	void lendPicture(LoadedPicture &entry);
	void endPictureLoan();
	void ownShownRows(int32 from, int32 to, bool animations);
	void hoverAndCursor();
	void loadTextTable();
	void fillLevels();
	void readLevelIni();
	const Common::Array<WarpCursorState> *warpCursorStates() const;
	uint32 hotSpotScanCount() const;
	// Copies part of a picture onto the screen at (x, y), clipped to it, without blending.
	void blitOpaque(const Graphics::Surface &img, const Common::Rect &srcRect, int32 x, int32 y);

	Graphics::FrameLimiter _frameLimiter;
	// What the engine had stood paused in all (the host's clock less the unpaused one) when the
	// last frame was presented.
	uint32 _pausedAtLastFrame = 0;
	Common::ScopedPtr<ViewScreen> _screen;
	Common::Point _screenCenter;
	const ADGameDescription *_gameDescription;
	Common::RandomSource _rnd;
	Graphics::PixelFormat _pixelFormat;
	Graphics::PixelFormat _rgb565;
	bool _mouseActive;
	// Where the press of each button (left, right) went: none seen since its last release, the
	// index of the warp it came in, or a movie or a wait that took it. A release is a click only
	// where its press came, so a press a movie or a new place took acts in none.
	enum { kNoPress = -1, kPressTakenByAWait = -2 };
	int32 _pressWarp[2];
	bool releaseIsAClick(int button);
	Common::Point _mousePos;
	Common::Point _mouseRel;
	Common::String _nextScript;
	Common::Path _scriptDir;
	// Where open() found each name it was asked for (its script folder and the name as keys).
	Common::HashMap<Common::String, Common::Path> _foundAt;
	// The files of the search path as they were when open() first looked, by their paths in
	// lower case with '/' between folders (made on first use).
	bool hasListedFile(const Common::Path &path);
	bool _filesListed = false;
	Common::HashMap<Common::String, bool> _listedFiles;
	int32 _warpIdx;
	int32 _lastVRWarpIdx;
	// Whether the script was told that its warps enter one another past a frame's bound.
	bool _warpRoundTold = false;
	// Whether a loaded game's script runs its first test, within the load.
	bool _startingLoadedScript = false;
	Script::ConstWarpPtr _warp;
	int32 _nextWarp;
	int32 _prevWarp;
	Common::List<int32> _warpHistory;
	int32 _hoverTest;
	int32 _hoverLeaveTest;
	int32 _walletSlot;
	int32 _scheduledTest;
	Common::String _lockKeys[kNumLockKeys];
	Variables _variables;
	Common::Array<RandomSound> _randomSounds;
	SoundTable _sounds;
	Video::VideoDecoder *_movie = nullptr; // the movie playing (playMovie owns it)
	Common::Array<ArchiveImage> _archiveImages;
	Common::Array<TextState> _archiveTexts;
	TextState _text;
	Common::ScopedPtr<Graphics::ManagedSurface> _imageOverlay;
	Common::Point _imageOverlayPos;
	Common::String _currentMusic;
	int32 _musicVolume = 0;
	int32 _globalPan = 128;
	Common::ScopedPtr<Script> _script;
	Common::ScopedPtr<RegionSet> _regions;
	Common::ScopedPtr<ARN> _arn; // null when the game has no image archive
	PreloadedCursor _preloadedCursors[16];
	CursorCache _cursorCache;
	// The cursors whose pictures could not be loaded: told once, not tried again each frame.
	Common::HashMap<Common::String, bool, Common::IgnoreCase_Hash, Common::IgnoreCase_EqualTo> _failedCursors;
	// Sound files no WAV stream could be made of: told once, not tried again.
	Common::HashMap<Common::String, bool, Common::IgnoreCase_Hash, Common::IgnoreCase_EqualTo> _unplayableSounds;
	// Sound files not found, told once each until found: a random sound draws its chance every
	// frame, and would tell of its missing file as often. They are looked for again each time.
	Common::HashMap<Common::String, bool, Common::IgnoreCase_Hash, Common::IgnoreCase_EqualTo> _missingSounds;
	// Save files whose card could not be shown, told once each.
	Common::HashMap<Common::String, bool> _damagedSaves;
	// Whether a save card's place off the picture's faces was told.
	bool _toldCardPlace = false;
	// Loops of frames a command runs (a wait, a fade, a movie, a turn of the view) now going on.
	int _commandLoops = 0;
	// The save file being loaded or loaded last, for the messages about what it holds.
	Common::String _loadedSaveName;
	Common::Array<Common::Array<WarpCursorState> > _cursorStates;
	Common::String _defaultCursors[2];
	VR _vr;
	// The pictures of the warps entered last, as their files gave them; the most recent last.
	struct LoadedPicture {
		Common::String key;
		VR vr;
		// vr is the shown picture (_vr) for now; the phases it had when lent.
		bool lent = false;
		// While lent, what the engine may have changed of the shown picture since it was as loaded.
		Common::ScopedPtr<VR::PictureUndo> undo;
		float regionPhase = 0.0f, wavePhase = 0.0f;
	};
	Common::Array<LoadedPicture> _loadedPictures;
	float _fov;
	AngleX _angleX;
	AngleY _angleY;
	bool _showRegions;
	uint64 _pixelWork = 0;
	Common::String _currentScript;
	Common::String _contextLabel;
	Common::HashMap<int32, Common::U32String> _texts;
	// Read when first asked for (font()); _fontTried marks those asked for, regular then bold.
	mutable Common::ScopedPtr<Graphics::Font> _fonts[6];
	mutable Common::ScopedPtr<Graphics::Font> _boldFonts[6];
	mutable bool _fontTried[2][6] = {};
	Common::Array<Level> _levels;
	int32 _nextLevel;
	bool _restarted;
	bool _loaded;
	Common::String _lastCursorName;
	Common::Array<byte> _capturedContext;
	Common::Array<byte> _loadedContext;
	// The script file the pending blob was checked against, and the one the running script was
	// read from: the blob is entered only into its own script.
	Common::String _loadedContextScript, _runningScriptFile;
	Graphics::ManagedSurface _thumbnail; // RGB 5-6-5
	int32 _states[256] = {};
	uint8 _timerFlags = 0;
	bool _timerShown = false;
	float _timer = 0.0f;
	float _initialTimer = 0.0f;
	Common::String _timerWarp;
	bool _cibleActive = false;
	uint32 _cibleStart = 0;
	int32 _ciblePeriod = 0;
	Common::Array<int32> _cibleWindows;
	Lens _lenses[16];
	bool _lensflare = false;
	float _lensflareX = 0.0f, _lensflareY = 0.0f;
	Common::Array<uint32> _lightMap;
	typedef Common::HashMap<Common::String, Graphics::ManagedSurface, Common::IgnoreCase_Hash, Common::IgnoreCase_EqualTo> SpritePictures;
	SpritePictures _spritePictures;
	Sprite _sprites[16];
};

extern SelvariumEngine *g_engine;

} // End of namespace Selvarium

#endif
