#include "common/events.h"
#include "common/rect.h"
#include "common/system.h"
#include "common/util.h"
#include "engines/engine.h"
#include "graphics/framelimiter.h"
#include "graphics/screen.h"
#include "video/flic_decoder.h"

#include "quorvaine/characters/character_factories.h"
#include "quorvaine/characters/handler_conventions.h"
#include "quorvaine/quorvaine.h"
#include "quorvaine/resource_manager.h"
#include "quorvaine/room/game_clock.h"
#include "quorvaine/script/script.h"

namespace Quorvaine {

namespace {

const char *const kSpeaker = "CHESSMASTER";
const char *const kPointerFlic = "GRAPHIC/ROOMANIM/QUORPNTR.FLC";
const char *const kOperateFlic = "GRAPHIC/ROOMANIM/OPERATE.FLC";
const char *const kKingGrowMovie = "GRAPHIC/FST/KINGGROW.FST";

// One FLIC animation being played, with the host time at which its next frame is due (0: at
// once).
struct ChessFlic {
	Video::FlicDecoder decoder;
	const Graphics::Surface *frame = nullptr;
	uint32 nextFrameTime = 0;
};

// A screen rectangle; the right and bottom edges lie outside.
struct ChessRect {
	int32 left;
	int32 top;
	int32 right;
	int32 bottom;
};

// One position of the puzzle: its looping animation, the move played after the right click,
// where the right piece is and the other pieces that can be clicked.
struct ChessChoice {
	const char *choiceFlic;
	const char *moveFlic;
	ChessRect target;
	const ChessRect *wrongRects;
	uint32 wrongCount;
};

const ChessRect kWrong1[] = { { 188, 160, 232, 195 }, { 253, 140, 304, 172 }, { 358, 154, 412, 188 },
	                          { 404, 190, 462, 229 }, { 383, 262, 451, 314 }, { 300, 294, 365, 351 },
	                          { 172, 274, 223, 325 } };
const ChessRect kWrong2[] = { { 171, 271, 223, 324 } };
const ChessRect kWrong3[] = { { 275, 208, 331, 248 }, { 235, 283, 295, 335 }, { 135, 154, 177, 187 } };

const ChessChoice kChessChoices[] = {
	{ "GRAPHIC/FST/CHOOSE1.FLC", "GRAPHIC/FST/CHESMOV1.FLC", { 139, 224, 192, 269 }, kWrong1, ARRAYSIZE(kWrong1) },
	{ "GRAPHIC/FST/CHOOSE2.FLC", "GRAPHIC/FST/CHESMOV2.FLC", { 42, 250, 95, 302 }, kWrong2, ARRAYSIZE(kWrong2) },
	{ "GRAPHIC/FST/CHOOSE3.FLC", "GRAPHIC/FST/CHESMOV3.FLC", { 238, 167, 289, 203 }, kWrong3, ARRAYSIZE(kWrong3) }
};

const Common::Error kNoError(Common::kNoError);
const Common::Error kMissingData(Common::kReadingFailed);

bool isQuitEvent(const Common::Event &event) {
	return event.type == Common::EVENT_QUIT || event.type == Common::EVENT_RETURN_TO_LAUNCHER;
}

// Signed difference of two host times, so that a wrapped clock still compares right.
int32 millisUntil(uint32 deadline, uint32 now) {
	return (int32)(deadline - now);
}

bool isLeftButtonDown() {
	if (!g_system || !g_system->getEventManager())
		return false;
	return (g_system->getEventManager()->getButtonState() & 1) != 0;
}

bool pointInRect(const Common::Point &p, const ChessRect &r) {
	return r.left <= p.x && p.x < r.right && r.top <= p.y && p.y < r.bottom;
}

bool pointInAnyRect(const Common::Point &p, const ChessRect *rects, unsigned count) {
	for (unsigned i = 0; i < count; i++) {
		if (pointInRect(p, rects[i]))
			return true;
	}
	return false;
}

void setDueTime(ChessFlic &flic, uint32 delay) {
	flic.nextFrameTime = (delay > 0 && g_system) ? getRuntimeMillis() + delay : 0;
}

Common::Error openFlic(const DialogueRuntime &runtime, const char *path, ChessFlic &flic) {
	ResourceManager *resources = runtime.engine().getResources();
	if (!resources || !flic.decoder.loadStream(resources->openFile(path)))
		return kMissingData;
	flic.frame = flic.decoder.decodeNextFrame();
	if (!flic.frame)
		return kMissingData;
	setDueTime(flic, flic.decoder.getCurFrameDelay());
	return kNoError;
}

// Moves the animation on when its frame is due; a looping one starts again at its end.
Common::Error advanceFlic(ChessFlic &flic, bool loop) {
	if (!g_system)
		return kNoError;
	if (flic.nextFrameTime != 0 && millisUntil(flic.nextFrameTime, getRuntimeMillis()) > 0)
		return kNoError;
	if (flic.decoder.endOfVideo()) {
		// A played-once animation keeps showing its last frame: a one-frame animation whose
		// frame is due at once would otherwise fail before it is ever shown.
		if (!loop)
			return kNoError;
		flic.decoder.rewind();
	}
	const Graphics::Surface *frame = flic.decoder.decodeNextFrame();
	if (!frame) {
		if (!loop || !flic.decoder.rewind())
			return kMissingData;
		frame = flic.decoder.decodeNextFrame();
		if (!frame)
			return kMissingData;
	}
	flic.frame = frame;
	setDueTime(flic, flic.decoder.getCurFrameDelay());
	return kNoError;
}

void drawFlicFrame(Graphics::Screen &screen, ChessFlic &flic) {
	if (flic.decoder.hasDirtyPalette())
		screen.setPalette(flic.decoder.getPalette());
	if (flic.frame)
		screen.blitFrom(*flic.frame, Common::Point(0, 0), nullptr);
}

void waitForNextFrame(Graphics::FrameLimiter &limiter) {
	limiter.delayBeforeSwap();
	limiter.startFrame();
}

// Takes every pending event and drops it; true when one of them asked the game to quit.
bool drainEvents() {
	Common::EventManager *events = g_system->getEventManager();
	Common::Event event;
	while (events && events->pollEvent(event)) {
		if (isQuitEvent(event))
			return true;
	}
	return false;
}

Common::Error waitForButtonRelease() {
	if (!g_system)
		return kNoError;
	Graphics::FrameLimiter limiter(g_system, 60, true);
	while (!Engine::shouldQuit() && isLeftButtonDown()) {
		if (drainEvents())
			return kNoError;
		waitForNextFrame(limiter);
	}
	return kNoError;
}

Common::Error waitMillis(int ms) {
	if (!g_system || ms == 0)
		return kNoError;
	Graphics::FrameLimiter limiter(g_system, 60, true);
	const uint32 deadline = getRuntimeMillis() + (uint32)ms;
	while (!Engine::shouldQuit() && millisUntil(deadline, getRuntimeMillis()) > 0) {
		if (drainEvents())
			return kNoError;
		waitForNextFrame(limiter);
	}
	return kNoError;
}

Common::Error playFlicOnce(const DialogueRuntime &runtime, const char *path) {
	Graphics::Screen *screen = runtime.engine().getScreen();
	if (!screen)
		return kMissingData;
	ChessFlic flic;
	QUORVAINE_DIALOGUE_TRY(openFlic(runtime, path, flic));
	Graphics::FrameLimiter limiter(g_system, 60, true);
	for (;;) {
		QUORVAINE_DIALOGUE_TRY(advanceFlic(flic, false));
		drawFlicFrame(*screen, flic);
		screen->makeAllDirty();
		screen->update();
		if (flic.decoder.endOfVideo())
			return kNoError;
		if (g_system && drainEvents())
			return kNoError;
		waitForNextFrame(limiter);
	}
}

// Shows one position until the player clicks a piece; `correct` tells whether it was the right
// one. A quit leaves the position with `correct` false.
Common::Error runChessChoice(const DialogueRuntime &runtime, const ChessChoice &choice, bool &correct) {
	correct = false;
	Graphics::Screen *screen = runtime.engine().getScreen();
	if (!screen || !runtime.engine().getResources() || !g_system || !g_system->getEventManager())
		return kMissingData;
	Common::EventManager *events = g_system->getEventManager();

	ChessFlic position;
	ChessFlic pointer;
	ChessFlic operate;
	QUORVAINE_DIALOGUE_TRY(openFlic(runtime, choice.choiceFlic, position));
	QUORVAINE_DIALOGUE_TRY(openFlic(runtime, kPointerFlic, pointer));
	QUORVAINE_DIALOGUE_TRY(openFlic(runtime, kOperateFlic, operate));
	// The click that chose the game (or the last move) must not count for this position.
	QUORVAINE_DIALOGUE_TRY(waitForButtonRelease());

	Graphics::FrameLimiter limiter(g_system, 60, true);
	for (;;) {
		if (Engine::shouldQuit())
			return kNoError;
		QUORVAINE_DIALOGUE_TRY(advanceFlic(position, true));
		QUORVAINE_DIALOGUE_TRY(advanceFlic(pointer, true));
		QUORVAINE_DIALOGUE_TRY(advanceFlic(operate, true));

		const Common::Point mouse = events->getMousePos();
		const bool overPiece = pointInRect(mouse, choice.target) ||
		                       pointInAnyRect(mouse, choice.wrongRects, choice.wrongCount);
		drawFlicFrame(*screen, position);
		const ChessFlic &cursor = overPiece ? operate : pointer;
		if (cursor.frame)
			screen->transBlitFrom(*cursor.frame, mouse, 0, false, 0, 255, nullptr);
		screen->makeAllDirty();
		screen->update();

		Common::Event event;
		while (events->pollEvent(event)) {
			if (isQuitEvent(event))
				return kNoError;
			if (event.type != Common::EVENT_LBUTTONDOWN)
				continue;
			if (pointInRect(event.mouse, choice.target)) {
				correct = true;
				return kNoError;
			}
			if (pointInAnyRect(event.mouse, choice.wrongRects, choice.wrongCount))
				return kNoError;
		}
		waitForNextFrame(limiter);
	}
}

// Plays the three positions; `solved` is true only when every click was right and nothing
// asked the game to quit.
Common::Error playChessPuzzle(const DialogueRuntime &runtime, bool &solved) {
	solved = false;
	for (uint i = 0; i < ARRAYSIZE(kChessChoices); i++) {
		bool correct = false;
		QUORVAINE_DIALOGUE_TRY(runChessChoice(runtime, kChessChoices[i], correct));
		if (Engine::shouldQuit() || !correct)
			return kNoError;
		QUORVAINE_DIALOGUE_TRY(playFlicOnce(runtime, kChessChoices[i].moveFlic));
		if (Engine::shouldQuit())
			return kNoError;
	}
	QUORVAINE_DIALOGUE_TRY(waitMillis(1000));
	solved = true;
	return kNoError;
}

} // End of anonymous namespace

// The chess master offers a game: three positions of a chess puzzle played in full-screen
// animations. Winning completes his death; refusing or a wrong move makes the chess king grow
// into a monster.
class ChessmasterDialogueHandler : public NpcDialogueHandler {
public:
	ChessmasterDialogueHandler() {}
	~ChessmasterDialogueHandler() override {}

	void resetState() override {}

	Common::Error handleDialogue(DialogueRuntime &runtime, const Common::String &presentedObject,
	                             DialogueSharedState &shared) override {
		(void)presentedObject;
		(void)shared;
		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLine(16661, kSpeaker));
		int choice = 0;
		QUORVAINE_DIALOGUE_TRY(runtime.runResponseMenu(34, choice));
		bool solved = false;
		if (choice == 1) {
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(16674, kSpeaker, 1));
			QUORVAINE_DIALOGUE_TRY(playChessPuzzle(runtime, solved));
			if (Engine::shouldQuit())
				return kNoError;
		}

		if (choice == 1 && solved) {
			Script &script = runtime.startupScript();
			script.setRuntimeFlagValue("CHESS_SOLVED", true);
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueFst("GRAPHIC/FST/C125.FST"));
			InteractionResult result;
			if (script.finalizeRuntimeNpcDeathOrMonsterfy(kSpeaker, 2, false, -1, 2147483647)) {
				result.stateChanged = true;
				result.currentRoomChanged = true;
			}
			runtime.queueDialogueInteractionIfNeeded(result);
			return kNoError;
		}

		QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(16678, kSpeaker, 2));
		InteractionResult result;
		if (runtime.executeActionTag("ADD_CHESS_KING_MONSTER", result, true)) {
			// The room plays the king's growth when it carries out the result.
			result.cutscene = kKingGrowMovie;
			runtime.applyImmediateDialogueInteractionEffects(result);
			runtime.queueDialogueInteractionIfNeeded(result);
			return kNoError;
		}
		return runtime.playDialogueFst(kKingGrowMovie);
	}
};

NpcDialogueHandler *createChessmasterDialogueHandler() {
	return new ChessmasterDialogueHandler();
}

} // End of namespace Quorvaine
