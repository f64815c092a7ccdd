/*
 * Builds the engine object, runs its main loop, and moves the player between levels through
 * teleporter booths. run() prepares tables, resources, renderer and layout in that order, refuses
 * to start without the level and panel files, then either continues a saved game or plays the
 * intro and starts a new one. In each frame, polled events go through handleEvent, which acts at
 * once in maze mode but in battle mode mostly sets flags that the loop turns into movement and
 * shots before drawFrame. The save and load checks read the same world, sequence and close-up
 * state that play changes. Several hooks here do no more than record their call through noteCall.
 */
#include "mirvex/mirvex.h"
#include "mirvex/intro_timing.h"

#include "common/config-manager.h"
#include "common/events.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "common/translation.h"
#include "backends/graphics-init.h"
#include "graphics/framelimiter.h"

#include "mirvex/renderer_opengl.h"
#include "mirvex/renderer_software.h"

#include <math.h>
#include <string.h>

namespace Mirvex {

namespace {

// The standard 16-colour EGA palette.
const byte kEGAPalette[16 * 3] = {
	0x00, 0x00, 0x00, 0x00, 0x00, 0xAA, 0x00, 0xAA, 0x00, 0x00, 0xAA, 0xAA,
	0xAA, 0x00, 0x00, 0xAA, 0x00, 0xAA, 0xAA, 0x55, 0x00, 0xAA, 0xAA, 0xAA,
	0x55, 0x55, 0x55, 0x55, 0x55, 0xFF, 0x55, 0xFF, 0x55, 0x55, 0xFF, 0xFF,
	0xFF, 0x55, 0x55, 0xFF, 0x55, 0xFF, 0xFF, 0xFF, 0x55, 0xFF, 0xFF, 0xFF
};

const int kCanvasWidth = 640;
const int kCanvasHeight = 480;

} // End of anonymous namespace

// The cast holds because the constructor puts this object in g_engine. The result is null once the
// destructor has cleared it.
MirvexEngine *mirvexEngine() {
	return static_cast<MirvexEngine *>(g_engine);
}

// Also run by the LevelMap constructor, so a fresh map is empty before anything is read into it.
// The byte grids are zeroed as raw memory, while each feature is reset by assigning a default
// WallFeature.
void LevelMap::clear() {
	memset(walls, 0, sizeof(walls));
	for (auto &column : features)
		for (auto &cell : column)
			for (WallFeature &f : cell)
				f = WallFeature();
	memset(robots, 0, sizeof(robots));
	memset(food, 0, sizeof(food));
	things.clear();
	moved.clear();
	startX = startY = startHeading = 0;
	openAirlocks = 0;
}

// The hooks called at the end of the body run while the object is still being constructed, so C++
// picks this class's versions even if a derived class overrides them. They come last so that they
// find the arrays already set.
MirvexEngine::MirvexEngine(OSystem *syst, const MirvexGameDescription *desc)
	: Engine(syst), _canvasWidth(kCanvasWidth), _canvasHeight(kCanvasHeight), _menuBarHeight(0),
	  _renderMode(Common::kRenderDefault), _mouseCapture(false), _mouseLook(false), _muteCollisionSound(false),
	  _layoutU(0), _layoutV(0), _powerColumnWidth(0), _levelPitch(0), _powerPictureId(0), _animationRunning(false), level(1), gameMode(kModeMaze), coreIndex(0), weapons(0), armor(0), orbit(0),
	  unlocked(0), action0(0), action1(0), _forklift(0), _carriedType(0), _targetInSights(0), _crosshair(1),
	  _manualTargetting(0), _dashboard(1), _automap(0), _automapZoom(1.0f), _soundEnabled(true), projectileActive(false),
	  patternSplit(0), hasBackground(false), backgroundCacheKey(0), liftVariant(0), exitArmed(false), exitInside(false), lastAnimationTick(0), lastAnimationClick(0), liftRaised(false),
	  patternCacheValid(false), patternCacheMode(0), patternCacheSplit(0), patternCacheTop(0), patternCacheBottom(0), panelResult(0), _panelDoor(0), elevatorFloor(0), slideNumber(0), airlockBreach(false),
	  teleDoorOpen(false), teleportUsed(false), _desc(desc), _sound(new SpeakerSound(syst, &_soundEnabled)), _random("mirvex"),
	  _callLog(nullptr), _lastBattleThink(0), _battleDX(0), _battleDY(0), _shootPending(false), _hasLevels(false),
	  _worldBuilt(false), _sequence(kSequenceNone) {
	g_engine = this;
	_renderMode = Common::configuredRenderMode();
	memset(_heldMove, 0, sizeof(_heldMove));
	memset(_pressedMove, 0, sizeof(_pressedMove));
	memset(topPattern, 0, sizeof(topPattern));
	memset(patternCacheTopBits, 0, sizeof(patternCacheTopBits));
	memset(patternCacheBottomBits, 0, sizeof(patternCacheBottomBits));
	memset(bottomPattern, 0, sizeof(bottomPattern));
	airlockWall[0] = airlockWall[1] = airlockWall[2] = -1;
	_teleBooth[0] = _teleBooth[1] = -1;
	coreState[0] = coreState[1] = 0;
	corePower[0] = corePower[1] = corePower[2] = 0;
	power[0] = power[1] = power[2] = 0;
	memset(_visited, 0, sizeof(_visited));
	memset(_sin, 0, sizeof(_sin));
	memset(_palette, 0, sizeof(_palette));
	// Fills only the first 48 bytes, entries 0 to 15. It has to follow the memset of _palette,
	// which leaves entries 16 to 255 black.
	memcpy(_palette, kEGAPalette, sizeof(kEGAPalette));
	memset(_cos, 0, sizeof(_cos));
	updateDOSPowerBars();
	battleInit();
	battleSet();
}

MirvexEngine::~MirvexEngine() {
	deleteAnimation();
	// Another engine may have taken g_engine since, and its pointer must stay.
	if (g_engine == this)
		g_engine = nullptr;
}

bool MirvexEngine::hasFeature(EngineFeature f) const {
	return f == kSupportsReturnToLauncher || f == kSupportsLoadingDuringRuntime || f == kSupportsSavingDuringRuntime;
}

namespace {

// Gives the reason only when the caller asked for one. It returns false so that a check can refuse
// and explain in one statement.
bool refuse(Common::U32String *msg, const char *why) {
	if (msg)
		*msg = _(why);
	return false;
}

} // End of anonymous namespace

// A game is loaded in play or through the death screen's own choice, never during the intro, which
// goes on into a new game, nor during an ending, after which the game ends.
bool MirvexEngine::canLoadGameStateCurrently(Common::U32String *msg) {
	if (!_worldBuilt)
		return refuse(msg, "A saved game can be loaded once the intro is over.");
	// kSequenceDeathLoad is let through here: it marks the load chosen on the death screen itself.
	// Saving is refused in both death states.
	if (_sequence == kSequenceDeath)
		return refuse(msg, "Choose to load a game on the screen that says you have been terminated.");
	if (_sequence == kSequenceEnding)
		return refuse(msg, "The game is over.");
	if (_animationRunning)
		return refuse(msg, "A saved game cannot be loaded while a close-up view is open.");
	return true;
}

// Only a game the player can load and go on with is saved: not before the world is built, not
// once the player has died or the game has ended, not with a close-up view open.
bool MirvexEngine::canSaveGameStateCurrently(Common::U32String *msg) {
	if (!_worldBuilt)
		return refuse(msg, "The game can be saved once the intro is over.");
	if (_sequence == kSequenceDeath || _sequence == kSequenceDeathLoad)
		return refuse(msg, "A game in which you have been terminated cannot be saved.");
	if (_sequence == kSequenceEnding)
		return refuse(msg, "The game is over.");
	if (_animationRunning)
		return refuse(msg, "The game cannot be saved while a close-up view is open.");
	return true;
}

// What pauses the game (the host's menus, where a game is saved or loaded) takes the keys' releases
// meanwhile: play goes on with no key held, in the game saved from as in the one loaded.
void MirvexEngine::pauseEngineIntern(bool pause) {
	Engine::pauseEngineIntern(pause);
	if (pause) {
		// Cleared when the pause begins and not when it ends, since a key let go during the pause
		// would otherwise stay marked as held.
		memset(_heldMove, 0, sizeof(_heldMove));
		memset(_pressedMove, 0, sizeof(_pressedMove));
	}
}

Common::Platform MirvexEngine::getPlatform() const {
	return _desc ? _desc->desc.platform : Common::kPlatformDOS;
}

bool MirvexEngine::isMacRenderMode() const {
	return _renderMode == Common::kRenderMacintosh || _renderMode == Common::kRenderMacintoshBW;
}

bool MirvexEngine::isMacColorMode() const {
	// Without a colour table the Macintosh colour mode counts as black and white, so callers can
	// rely on _color256 holding entries when this is true.
	return _renderMode == Common::kRenderMacintosh && !_color256.empty();
}

void MirvexEngine::noteCall(const Common::String &call) {
	if (_callLog)
		_callLog->push_back(call);
}

// A full turn is 256 steps and the values are scaled by 128. Angle 0 gives cos 128 and sin 0,
// angle 32 gives 91 for both (90.5 rounded), and angle 64 gives sin 128.
void MirvexEngine::initTrig() {
	for (int a = 0; a < 256; a++) {
		const double t = a * 2.0 * M_PI / 256.0;
		_sin[a] = (int32)lround(128.0 * sin(t));
		_cos[a] = (int32)lround(128.0 * cos(t));
	}
}

// --- Hooks ---

void MirvexEngine::drawMacMenuBar() {
	noteCall("drawMacMenuBar");
}

bool MirvexEngine::processMacMenuEvent(const Common::Event &event) {
	(void)event;
	noteCall("processMacMenuEvent");
	return false;
}

void MirvexEngine::syncMacMenuChecks() {
	noteCall("syncMacMenuChecks");
}

void MirvexEngine::playTunnelAirlockEffect() {
	noteCall("playTunnelAirlockEffect");
}

void MirvexEngine::doShootCircles(int x, int y) {
	noteCall(Common::String::format("doShootCircles %d %d", x, y));
}

void MirvexEngine::doBurnHole(int x, int y, int size) {
	noteCall(Common::String::format("doBurnHole %d %d %d", x, y, size));
}

void MirvexEngine::meGetShot() {
	noteCall("meGetShot");
}

void MirvexEngine::teleportPlayer() {
	noteCall("teleportPlayer");
	const int bx = _teleBooth[0], by = _teleBooth[1];
	// Both indices are -1 when no booth is open, and features has one row and column fewer than
	// the map, so this must come before the lookup.
	if (bx < 0 || by < 0 || bx >= kFeatureGrid || by >= kFeatureGrid)
		return;
	// Taken as a copy, because loadMap may replace the contents of _map while the destination is
	// still needed.
	const WallFeature dest = _map.features[bx][by][kSlotCell];
	// The coordinates are unsigned bytes, so only their upper limit needs a test. Levels count
	// from 1 to kLevelCount.
	if (dest.type != kFeatureTeleporter || dest.destLevel < 1 || dest.destLevel > kLevelCount || dest.destX >= kMapSize ||
	    dest.destY >= kMapSize) {
		// A booth that sends nowhere: the player is blown up in it.
		_animationRunning = false;
		terminateGame(true);
		return;
	}
	// Kept across loadMap so that the player steps out with the heading and view angle they had on
	// entering.
	const uint8 heading = _player.heading, viewAngle = _player.viewAngle;
	if (dest.destLevel != level)
		loadMap(dest.destLevel);
	// Removes the player's mark from the cell held now, if there is one. Left behind, it would
	// make that cell look occupied. The value is compared first so that an object's mark is not
	// erased.
	if (_player.cellX >= 0 && _player.cellX < kMapSize && _player.cellY >= 0 && _player.cellY < kMapSize &&
	    _map.robots[_player.cellX][_player.cellY] == kPlayerMark)
		_map.robots[_player.cellX][_player.cellY] = 0;
	// Out of the booth there: ahead, else right, left or back, onto the first free floor.
	static const int kStepX[4] = { 0, 1, -1, 0 }, kStepY[4] = { 1, 0, 0, -1 };
	_player.heading = heading;
	_player.viewAngle = viewAngle;
	for (int turn : { 0, 3, 1, 2 }) {
		const int side = facingSide(turn);
		// A side is a FeatureSlot number, and the step tables follow that order: 0 is +y, 1 is +x,
		// 2 is -x, 3 is -y.
		const int nx = dest.destX + kStepX[side], ny = dest.destY + kStepY[side];
		// The range tests must stay ahead of the robots lookup, which would otherwise read outside
		// the grid for a booth at the map's edge.
		if (hasWall(dest.destX, dest.destY, side) || nx < 0 || ny < 0 || nx >= kMapSize || ny >= kMapSize || _map.robots[nx][ny] != 0)
			continue;
		_player.cellX = nx;
		_player.cellY = ny;
		// Fine positions are 256 to a cell, and 128 puts the player in the middle: cell 5 becomes
		// 1408.
		_player.x = (nx << 8) + 128;
		_player.y = (ny << 8) + 128;
		_map.robots[nx][ny] = kPlayerMark;
		return;
	}
	// Nowhere to step out: the booth is the player's end. Its page is part of the end, as the
	// booth is: the host's menu neither saves (the player stands nowhere) nor loads (the end
	// would follow on the game loaded) until the end lowers the close-up.
	doText(65, 0);
	terminateGame(false);
}

// --- Main loop ---

void MirvexEngine::createRenderer() {
	if (_renderer)
		return;
	const Common::String wanted = ConfMan.hasKey("renderer") ? ConfMan.get("renderer") : Common::String();
	if (wanted.equalsIgnoreCase("opengl")) {
		_renderer.reset(createOpenGLRenderer(_canvasWidth, _canvasHeight));
		if (!_renderer)
			warning("Mirvex: no OpenGL renderer; drawing in software");
	}
	if (!_renderer) {
		Common::List<Graphics::PixelFormat> formats;
		formats.push_back(renderColorFormat());
		formats.push_back(Graphics::PixelFormat::createFormatARGB32());
		initGraphics(_canvasWidth, _canvasHeight, formats);
		_renderer.reset(new SoftwareRenderer(_canvasWidth, _canvasHeight));
	}
}

void MirvexEngine::openMacResources() {
	if (getPlatform() != Common::kPlatformMacintosh)
		return;
	_mainResources.open(Common::Path(kMacResourceFileName));
	_colorResources.open(Common::Path(kMacColorResourceFileName));
	if (!loadColor256() && _renderMode == Common::kRenderMacintosh)
		warning("Mirvex: no colour table \"%s\"; the Macintosh colours are shown in black and white", kColor256Name);
}

bool MirvexEngine::loadColor256() {
	// Emptied first so that every failure below leaves no table rather than an earlier one.
	_color256.clear();
	Common::ScopedPtr<Common::SeekableReadStream> res;
	if (_colorResources.isOpen() && _colorResources.hasResFork())
		res.reset(_colorResources.getResource(Common::String(kColor256Name)));
	if (!res && _mainResources.isOpen() && (_mainResources.isMacFile() || _mainResources.hasResFork()))
		res.reset(_mainResources.getResource(Common::String(kColor256Name)));
	if (!res)
		return false;
	// Whole entries of seven values only, and no more than the table has room for.
	const int64 size = res->size();
	// An entry takes 14 bytes, so a resource of 30 bytes gives 2 entries and its last 2 bytes are
	// ignored. A size of zero or less gives none.
	const uint entries = (uint)MIN<int64>(size > 0 ? size / (2 * kColor256Values) : 0, kColor256Entries);
	Common::Array<uint16> table;
	table.resize(entries * kColor256Values);
	for (uint16 &v : table)
		v = res->readUint16BE();
	// Reading exactly to the end does not set eos(); only a read past it does. A table that fills
	// the whole resource is therefore accepted.
	if (res->err() || res->eos() || table.empty())
		return false;
	_color256 = std::move(table);
	return true;
}

Common::Error MirvexEngine::run() {
	// The player's volumes and mute hold from the start, not only once the options are changed.
	syncSoundSettings();
	// The order below matters: the renderer must exist before it is given the palette, and the
	// resource files are opened before the layout is worked out.
	initTrig();
	openMacResources();
	createRenderer();
	if (isMacRenderMode())
		createMacWindowManager();
	_renderer->setPalette(_palette, 0, 256);
	updateViewportLayout();

	// Without its levels there is no game to play.
	if (!loadLevelFile())
		return Common::Error(Common::kReadingFailed, Common::String::format("the level file \"%s\" is missing or damaged", kLevelFileName));
	// An empty name means that all the panels were read; otherwise it names the one that failed.
	const Common::String panel = readPassagePanels();
	if (!panel.empty())
		return Common::Error(Common::kReadingFailed, Common::String::format("the panel file \"%s.pic\" is missing or damaged", panel.c_str()));
	if (!loadGameStateAtStart()) {
		playIntro();
		if (shouldQuit())
			return Common::kNoError;
		startNewGame();
	}
	updateMouseCapture(true);

	Graphics::FrameLimiter limiter(_system, 60, false);
	// Started here so that time spent in the intro does not count towards the first battle step.
	_lastBattleThink = gameClock(_system, this);
	while (!shouldQuit()) {
		limiter.startFrame();
		Common::Event event;
		while (_eventMan && _eventMan->pollEvent(event)) {
			if (isQuitEvent(event))
				break;
			handleEvent(event);
		}
		if (shouldQuit())
			break;
		if (gameMode == kModeBattle) {
			const uint32 now = gameClock(_system, this);
			// The unsigned difference stays right when the clock wraps round. The simulation runs
			// at most once a frame, and a long frame is not made up for with extra steps.
			if (now - _lastBattleThink > 124) {
				battleThink();
				_lastBattleThink = now;
			}
			// Steps of 16 along the heading, the way the view looks (angle a toward (cos a, sin a)),
			// and across it.
			const int32 ahead[2] = { _cos[_player.heading] / 8, _sin[_player.heading] / 8 };
			// The heading turned a quarter to the left: (16, 0) becomes (0, 16).
			const int32 leftward[2] = { -ahead[1], ahead[0] };
			auto moving = [this](int move) { return _heldMove[move] || _pressedMove[move]; };
			// Opposite keys cancel out. Forward and strafe left add up, so at heading 0 they give
			// a step of (16, 16).
			const int sign[4] = { moving(kMoveForward) ? 1 : 0, moving(kMoveBack) ? -1 : 0,
			                      moving(kMoveStrafeLeft) ? 1 : 0, moving(kMoveStrafeRight) ? -1 : 0 };
			_battleDX += (sign[0] + sign[1]) * ahead[0] + (sign[2] + sign[3]) * leftward[0];
			_battleDY += (sign[0] + sign[1]) * ahead[1] + (sign[2] + sign[3]) * leftward[1];
			// All movement of the frame goes into one battleCommand call, and none is made when
			// the parts cancel.
			if (_battleDX || _battleDY) {
				battleCommand(_player.x + _battleDX, _player.y + _battleDY);
				_battleDX = _battleDY = 0;
			}
			// Higher angles lie to the left.
			if (moving(kMoveTurnLeft))
				turnPlayer(4);
			if (moving(kMoveTurnRight))
				turnPlayer(-4);
			// The mode is tested again because the simulation or the move above may have ended the
			// battle.
			if (_shootPending && gameMode == kModeBattle)
				battleShoot();
		}
		// Dropped in every frame, whatever the mode, so a fire press made in the maze does not go
		// off later in battle.
		_shootPending = false;
		// Only the one-frame presses end here. _heldMove lasts until the key is released or the
		// game pauses.
		memset(_pressedMove, 0, sizeof(_pressedMove));
		drawFrame();
		limiter.delayBeforeSwap();
	}
	return Common::kNoError;
}

bool MirvexEngine::isQuitEvent(const Common::Event &event) const {
	return event.type == Common::EVENT_QUIT || event.type == Common::EVENT_RETURN_TO_LAUNCHER;
}

void MirvexEngine::handleScreenChange() {
	// The viewport is recomputed here only when updateScreenSize reports no change. The renderer
	// may not exist yet.
	if (!updateScreenSize() && _renderer)
		_renderer->computeScreenViewport();
}

void MirvexEngine::handleEvent(const Common::Event &event) {
	switch (event.type) {
	case Common::EVENT_SCREEN_CHANGED:
		handleScreenChange();
		break;
	case Common::EVENT_KEYDOWN:
		switch (event.kbd.keycode) {
		case Common::KEYCODE_TAB:
			_automap = !_automap;
			break;
		case Common::KEYCODE_UP:
			// Recorded in maze mode too, so a key still down when the player enters battle mode
			// goes on moving them there.
			_heldMove[kMoveForward] = true;
			if (gameMode == kModeMaze)
				stepPlayer(1);
			else
				_pressedMove[kMoveForward] = true;
			break;
		case Common::KEYCODE_DOWN:
			_heldMove[kMoveBack] = true;
			if (gameMode == kModeMaze)
				stepPlayer(-1);
			else
				_pressedMove[kMoveBack] = true;
			break;
		case Common::KEYCODE_LEFT:
			_heldMove[kMoveTurnLeft] = true;
			// 64 of 256 steps is a quarter turn, which keeps the maze heading on the grid's four
			// directions. Battle turns by 4 a frame instead.
			if (gameMode == kModeMaze)
				turnPlayer(64);
			else
				_pressedMove[kMoveTurnLeft] = true;
			break;
		case Common::KEYCODE_RIGHT:
			_heldMove[kMoveTurnRight] = true;
			if (gameMode == kModeMaze)
				turnPlayer(-64);
			else
				_pressedMove[kMoveTurnRight] = true;
			break;
		default:
			break;
		}
		break;
	case Common::EVENT_KEYUP:
		switch (event.kbd.keycode) {
		case Common::KEYCODE_UP:
			// Clears the held flag alone. The matching _pressedMove flag stays, so a quick tap
			// still counts in this frame.
			_heldMove[kMoveForward] = false;
			break;
		case Common::KEYCODE_DOWN:
			_heldMove[kMoveBack] = false;
			break;
		case Common::KEYCODE_LEFT:
			_heldMove[kMoveTurnLeft] = false;
			break;
		case Common::KEYCODE_RIGHT:
			_heldMove[kMoveTurnRight] = false;
			break;
		default:
			break;
		}
		break;
	case Common::EVENT_CUSTOM_ENGINE_ACTION_START:
		switch (event.customType) {
		case kActionMapIn:
		case kActionMapOut:
			if (_automap)
				changeAutomapZoom(event.customType == kActionMapIn);
			break;
		case kActionDash:
			_sound->play(13, false);
			_dashboard = !_dashboard;
			break;
		case kActionRotateLeft:
			// A single turn for each action, applied at once in both modes, unlike the arrow keys,
			// which battle mode reads once a frame.
			turnPlayer(gameMode == kModeMaze ? 64 : 4);
			break;
		case kActionFire:
			// Driving with a load in the maze, the fire button works the fork.
			if (gameMode == kModeMaze && _forklift == 2)
				setDownLoad();
			else
				_shootPending = true;
			break;
		default:
			break;
		}
		break;
	default:
		break;
	}
}

void MirvexEngine::drawFrame() {
	if (gameMode == kModeMaze) {
		// The mask keeps the index at 0 or 1, although corePower has a third entry. Power below 1
		// clears to colour 0, otherwise to 15.
		_renderer->clear(corePower[coreIndex & 1] < 1 ? 0 : 15);
		drawCorridor();
		drawForkliftOverlay();
		drawDashboardStep1();
		drawCrosshair();
		checkCentre();
		markVisited();
	} else {
		renderBattle();
		drawForkliftOverlay();
		drawDashboardStep1();
		drawCrosshair();
	}
	if (_automap && gameMode == kModeMaze)
		drawAutomap();
	// Drawn after the view and automap so that it lies over them, and before copyToScreen, which
	// presents the finished frame.
	if (isMacRenderMode())
		drawMacMenuBar();
	_renderer->copyToScreen();
}

} // End of namespace Mirvex
