#include "lomvar/lomvar.h"

#include "backends/graphics-init.h"
#include "common/config-manager.h"
#include "common/engine-data.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "graphics/cursorman.h"
#include "graphics/font.h"
#include "graphics/fonts/sjis.h"
#include "graphics/screen.h"
#include "video/video_decoder.h"

#include "lomvar/cinema.h"
#include "lomvar/console.h"

namespace Lomvar {

const int32 kStillImageDurationTicks[8] = { 100, 100, 100, 100, 100, 600, 600, 200 };

namespace {

// Length of one timed step of the logo, the main scene, a still and the game-over screen.
const uint32 kTickMillis = 50;
const int32 kLogoTicks = 60;
const int32 kIdleMovieTicks = 200;
const int32 kGameOverTicks = 300;
// The most ticks one pass catches up: one more than the longest count of any mode (a still of
// 600). A pass after the machine was suspended for an hour runs that many, not 72,000 (each of
// which, in a main scene whose idle movie is missing, looks for it on every disc).
const uint32 kMaxCatchUpTicks = 601;

// A chain of script sequences that keeps leaving control code 0 is cut off after this many
// dispatcher passes, or when the call has done kMaxDispatchWork, so that a faulty script cannot
// hold the engine in one call.
const int kMaxDispatcherPasses = 1000;

// Gives a dispatcher call its share of the work and hands the outer call's share back at its end.
class DispatchWorkShare {
public:
	DispatchWorkShare(uint64 &limit, uint64 work, uint64 share) : _limit(limit), _outer(limit) {
		_limit = _outer ? MIN<uint64>(_outer, work + share) : work + share;
	}
	~DispatchWorkShare() { _limit = _outer; }

private:
	uint64 &_limit;
	const uint64 _outer;
};

// 32 bits: alpha, red, green, blue from the top byte down.
const Graphics::PixelFormat kRequestedScreenFormat(4, 8, 8, 8, 8, 16, 8, 0, 24);

} // End of anonymous namespace

Graphics::PixelFormat QEXEngine::screenFormat() const {
	return screen ? screen->format : kRequestedScreenFormat;
}

const QEXEngine::ControlCodeHandler QEXEngine::kControlCodeHandlers[kControlCodeCount] = {
	&QEXEngine::dispatchGameStateNoOp,
	&QEXEngine::dispatchSceneChoiceControls,
	&QEXEngine::dispatchMapMoveControls,
	&QEXEngine::dispatchComputerMainControls,
	&QEXEngine::dispatchComputerDetailControls,
	&QEXEngine::dispatchGameOverScreen,
	&QEXEngine::dispatchEndingStillDisplayState
};

QEXEngine::QEXEngine(OSystem *system, const LomvarGameDescription *description)
	: Engine(system), gameDescription(description), programCodePage(Common::kWindows932), translationLoaded(false),
	  engineDataLoaded(false), titleShowsCinemaButton(false), scriptStackDepth(0), scriptFault(false),
	  scriptWork(0), scriptWorkLimit(0),
	  screenMode(kScreenModeNone), logoTicks(0), stillTicks(0), gameOverTicks(0), stillIndex(0),
	  pendingClockTickDelta(0), idleTicks(0), activeMediaDisc(1), captionReadPos(0), nextCaptionFrame(99999),
	  replayIndex(0), previousScreenMode(kScreenModeNone), lastTickTime(0), lastScreenUpdateTime(0),
	  dispatchOnMovieEnd(false), activeMovieNumber(0), activeMovieInHistory(false), loadCount(0), waitDepth(0),
	  hasPendingLoad(false),
	  movieWithoutControls(false), movieHidCursor(false), cursorVisibleBeforeMovie(false),
	  moviePaused(false), sceneChoiceActive(false), mapControlsActive(false), titleActive(false),
	  systemOpenedFromTitle(false), systemSubmode(0), systemWaveVolume(0xffff), saveLoadPanelOverTitle(false),
	  moveChoiceButtonIndex(0), sceneChoiceButtonCount(0), lastLoggedClockTicks(-1), computerChoiceGroup(0),
	  computerMainActive(false), computerDetailActive(false), computerDetailPage(0), computerDetailHasPages(false),
	  preparedComputerCard(nullptr), continueSaveFailureTold(false), invalidStateWord(0) {
	memset(gameState, 0, sizeof(gameState));
	memset(scriptStack, 0, sizeof(scriptStack));
	memset(pendingLoad, 0, sizeof(pendingLoad));
}

QEXEngine::~QEXEngine() {
	cinemaViewer.reset();
	if (engineDataLoaded)
		SearchMan.remove("data");
	screen.reset();
	for (UiPicture &slot : uiPictures)
		slot.picture.reset();
	computerBitmap.reset();
	computerDetailScreenCopy.reset();
	stopActiveMovie();
	mapMoveMusic.reset();
	sceneIdleMovie.reset();
	gameOverMusic.reset();
	freeSceneChoiceBacking();
	sjisFont.reset();
	captionFont.reset();
	gameOverFont.reset();
	uiFont.reset();
	titleBitmap.reset();
	stopMenuBackgroundMusic();
	translation.clear();
}

bool QEXEngine::hasFeature(EngineFeature f) const {
	return f == kSupportsReturnToLauncher || f == kSupportsLoadingDuringRuntime || f == kSupportsSavingDuringRuntime;
}

Common::Error QEXEngine::run() {
	setDebugger(new Debugger(this));

	// The player learns what the folder lacks: a folder of another game, or none, has no check.bin.
	if (!initializeSearchPaths())
		return Common::Error(Common::kPathDoesNotExist, "check.bin");

	Common::U32String dataMessage;
	engineDataLoaded = Common::load_engine_data("lomvar.dat", "qex", 1, 0, dataMessage);
	if (!engineDataLoaded)
		warning("QEX: Engine data unavailable: %s", dataMessage.encode().c_str());

	loadTranslation();

	const Graphics::PixelFormat format = kRequestedScreenFormat;
	initGraphics(640, 480, &format);
	screen.reset(new Graphics::Screen(640, 480, _system->getScreenFormat()));

	CursorMan.lock(false);
	CursorMan.setDefaultArrowCursor(false);
	CursorMan.showMouse(true);
	screen->update();
	lastScreenUpdateTime = getUnpausedMillis();

	sjisFont.reset(Graphics::FontSJIS::createFont(Common::kPlatformUnknown));
	loadFonts();
	// The game-over screen's font is of the captions' faces.
	if (!sjisFont && !captionFont && !uiFont)
		warning("QEXEngine::run(): No CJK font available; captions and choice text will not render");

	// The player is told which file failed.
	Common::String failedFile;
	if (!loadScriptData(&failedFile))
		return Common::Error(Common::kReadingFailed, failedFile);
	if (!loadExecutableDataTables())
		return Common::Error(Common::kReadingFailed, programFileName());

	resetGameState();
	// A game asked for at start is shown in place of the logo; one that cannot be loaded is told
	// and the game starts with the logo.
	if (!loadGameStateAtStart() && !showInitialLogoScreen())
		return Common::Error(Common::kReadingFailed, "16mlogo.bmp");

	mainLoop();
	return Common::kNoError;
}

void QEXEngine::loopDecoder(Video::VideoDecoder &decoder) {
	if (decoder.endOfVideo()) {
		decoder.stop();
		decoder.rewind();
		decoder.decodeNextFrame();
		decoder.start();
	}
}

void QEXEngine::mainLoop() {
	while (!shouldQuit()) {
		if (hasPendingLoad) {
			hasPendingLoad = false;
			showLoadedState(pendingLoad, pendingLoadScreen);
		}
		if (!pollEvents())
			break;

		// Timed changes of the current mode, in whole 50 ms steps that catch up after a long pass.
		const uint32 now = getUnpausedMillis();
		if (now - lastTickTime > kMaxCatchUpTicks * kTickMillis)
			lastTickTime = now - kMaxCatchUpTicks * kTickMillis;
		const ScreenMode mode = screenMode;
		while (screenMode == mode && now - lastTickTime >= kTickMillis) {
			if (mode == kScreenModeLogo) {
				lastTickTime += kTickMillis;
				if (++logoTicks > kLogoTicks)
					transitionFromLogoToTitle();
			} else if (mode == kScreenModeMainScene) {
				if (activeMovie || sceneIdleMovie)
					break;
				lastTickTime += kTickMillis;
				if (++idleTicks > kIdleMovieTicks)
					startSceneIdleMovie();
			} else if (mode == kScreenModeStill) {
				lastTickTime += kTickMillis;
				const int32 index = stillIndex >= 0 && stillIndex < 8 ? stillIndex : 0;
				if (++stillTicks > kStillImageDurationTicks[index])
					completePendingStillImageScreen();
			} else if (mode == kScreenModeGameOver) {
				lastTickTime += kTickMillis;
				++gameOverTicks;
				if (stateDword(kStatePlainPresentation) != 0 || gameOverTicks > kGameOverTicks) {
					resetGameState();
					showTitleScreen();
					startMenuBackgroundMusic();
				}
			} else {
				break;
			}
		}

		updateMenuBackgroundMusic();

		bool drawn = false;
		if (sceneIdleMovie) {
			loopDecoder(*sceneIdleMovie);
			if (sceneIdleMovie->needsUpdate()) {
				const Graphics::Surface *frame = sceneIdleMovie->decodeNextFrame();
				if (frame) {
					drawPictureClipped(*frame, Common::Point(16, 48));
					screen->update();
					drawn = true;
				}
			}
		}
		if (mapMoveMusic) {
			loopDecoder(*mapMoveMusic);
			if (mapMoveMusic->needsUpdate())
				mapMoveMusic->decodeNextFrame();
		}
		if (gameOverMusic) {
			if (gameOverMusic->needsUpdate())
				gameOverMusic->decodeNextFrame();
			if (gameOverMusic->endOfVideo())
				stopGameOverMusic();
		}
		if (activeMovie) {
			bool copied = false;
			if (activeMovie->needsUpdate()) {
				const Graphics::Surface *frame = activeMovie->decodeNextFrame();
				if (frame) {
					drawPictureClipped(*frame, getActiveMoviePosition());
					copied = true;
				}
			}
			if (drawTimedVideoTextOverlay() || copied) {
				screen->update();
				drawn = true;
			}
			if (activeMovie->endOfVideo()) {
				const bool dispatch = dispatchOnMovieEnd;
				stopActiveMovie();
				if (dispatch)
					dispatchAfterMovie();
			}
		}

		serviceCursorRefresh(drawn);
		delayWithEventPolling(10);
	}
}

void QEXEngine::drawPictureClipped(const Graphics::Surface &picture, const Common::Point &at) {
	Common::Rect area(at.x, at.y, at.x + picture.w, at.y + picture.h);
	area.clip(Common::Rect(0, 0, screen->w, screen->h));
	if (area.isEmpty())
		return;
	const Common::Rect source(area.left - at.x, area.top - at.y, area.right - at.x, area.bottom - at.y);
	screen->blitFrom(picture, source, Common::Point(area.left, area.top));
}

bool QEXEngine::processGameStateDispatcher(bool runScript) {
	scriptFault = false;
	DispatchWorkShare share(scriptWorkLimit, scriptWork, kMaxDispatchWork);
	// A game loaded from the host's menu while this call polls the events has its own screen
	// and its own chain: this chain goes no further on the loaded state.
	const uint32 loads = loadCount;
	const bool requestsWait = loadedRequestsWait;
	loadedRequestsWait = false;
	for (int pass = 0;; pass++) {
		if (shouldQuit() || scriptFault)
			return false;
		// The screens and files of a pass count in its work: a pass that has used up the call's
		// share runs no script.
		if (pass >= kMaxDispatcherPasses || scriptWork >= scriptWorkLimit) {
			warning("QEXEngine::processGameStateDispatcher(): No screen after %d passes; stopping", pass);
			return false;
		}
		// Long chains still see a quit request.
		if (pass > 0 && !pollEvents(false))
			return false;
		if (loadCount != loads)
			return true;

		checkCurrentMediaPathReady();
		if (loadCount != loads)
			return true;
		if (scriptFault)
			return false;
		if (!(pass == 0 && requestsWait)) {
			if (showPendingStillImageScreen())
				return true;
			if (processPendingMovieRequest())
				return true;
		}
		if (runScript) {
			if (scriptWork >= scriptWorkLimit) {
				warning("QEXEngine::processGameStateDispatcher(): No screen after %d passes; stopping", pass);
				return false;
			}
			executeCurrentScriptSequence();
		}

		const uint32 code = stateDword(kStateControlCode);
		if (code >= kControlCodeCount) {
			warning("QEXEngine::processGameStateDispatcher(): Invalid dispatcher control code %u", code);
			scriptFault = true;
			return false;
		}
		if (dispatchGameStateControlCode(code))
			return true;
		// Without the script nothing changes from one pass to the next.
		if (!runScript)
			return false;
	}
}

bool QEXEngine::dispatchGameStateControlCode(uint32 code) {
	if (code >= ARRAYSIZE(kControlCodeHandlers))
		return false;
	return (this->*kControlCodeHandlers[code])();
}

bool QEXEngine::dispatchGameStateNoOp() {
	return false;
}

bool QEXEngine::dispatchSceneChoiceControls() {
	return showActiveSceneChoiceControls();
}

void QEXEngine::clearDisplayAndResetState() {
	screenMode = kScreenModeNone;
	stateDword(kStateRequiredDisc) = 0;
	stopSceneIdleMovie();
	stopMapMoveMovie();
	restoreActiveCaptionBackingRect();
	freeSceneChoiceBacking();
	sceneChoiceActive = false;
	mapControlsActive = false;
	leftChoiceSet = 0;
	leftChoicePressed = 0;
	if (!screen)
		return;
	screen->fillRect(Common::Rect(0, 0, 640, 480), screen->format.RGBToColor(0, 0, 0));
	screen->makeAllDirty();
	screen->update();
}

} // End of namespace Lomvar
