// Quibly's chase on the CD-i: the maze on the two view ports, the play loop paced by page flips,
// and the sounds sequenced frame by frame.

#include "quon/festrel/festrel.h"

#include "common/textconsole.h"

#include "quon/xplib/xplib.h"

namespace Festrel {

using namespace Quon;

namespace {

// Bits of the display's fade state.
const uint16 kFadeRunning = 1, kFadeHeld = 2;

} // End of anonymous namespace

void FestrelEngine::flipQuiblyFrame() {
	if (byte *vp0 = viewPortAt(0))
		setFlip(vp0);
	flipPage();
	waitFlip();
}

// Draws the level on both pages. maze() sets up view port 1 with the maze picture and
// drawAllMovingWalls() adds the walls; the pair runs once before the page flip and once after it.
void FestrelEngine::initQuiblyLevelGraphicsCDi(byte *colours) {
	byte *vp0 = viewPortAt(0), *vp1 = viewPortAt(1);
	const auto maze = [&]() {
		if (vp1)
			setUpViewPort(vp1, _quiblyMaze, nullptr, setUpNoSaveBackCb, addRectNoSaveBackCb, restoreNoSaveBackCb);
	};
	maze();
	if (vp0)
		setUpViewPort(vp0, nullptr, nullptr, setUpFillRectCb, nullptr, restoreFillRectCb);
	drawAllMovingWalls();
	QuiblyState &q = _quibly;
	QUONLib *lib = _games[kQuibly].lib;
	q.frameCount = 1;
	q.frames[0] = memberAddr(lib, (int16)(_quiblyBaseId + (q.facing == 6 ? 35 : 34)));
	setUpSSprite(&_quiblySprite, 1, q.frames, 1, 0, 0);
	setSSpriteFrames(&_quiblySprite, 1, q.frames, 1);
	setSSpriteVelocity(&_quiblySprite, q.walkVelocity[0], q.walkVelocity[1]);
	displaySSprite(&_quiblySprite, q.x, q.y);
	animateSSprite(&_quiblySprite, 0);
	QuonEngine::stopCycle();
	if (colours && memberBytes(colours) >= 6) {
		startFade(colours);
		_fadeState &= ~kFadeHeld;
		// Waits until the fade has stopped and no colour change is pending, so that it can't run
		// into the colours set below; a quit request ends the wait too.
		while (((_fadeState & kFadeRunning) || _colorChanged) && !shouldQuit())
			pumpSignals();
	}
	setPackedColor(0, 0xFF00);
	setPackedColor(128, 0xFF00);
	if (byte *cycle = memberAddr(lib, quiblyLevelWord(10)))
		startCycleCDi(cycle, 0);
	if (vp1)
		setFlip(vp1);
	flipQuiblyFrame();
	// Both pages of the maze view port carry the walls.
	maze();
	drawAllMovingWalls();
}

int16 FestrelEngine::getQuiblySoundInfo(int16 member) {
	return (int16)soundMapFrames(_games[kQuibly].lib, memberAddr(_games[kQuibly].lib, member));
}

// Runs once per flip in the play loop. A pending wall sound comes first and loads the wall
// countdown; until that runs out, the walking sound is not restarted. A length of 5 holds it back
// for four calls without a pending sound, and the fifth goes on to the walking part.
void FestrelEngine::maintainQuiblySound() {
	const int16 id = _quiblyWallSound;
	if (id == 0) {
		if (--_quiblyWallCountdown >= 1)
			return;
		const int16 mode = _quiblySoundMode;
		// A walk length of 3 restarts the sound on the fourth call after the last start.
		if (mode == 0 || _quiblyWalkCountdown > 0) {
			_quiblyWalkCountdown--;
		} else if (mode == 1 || mode == 2) {
			_quiblyWalkCountdown = _quiblyWalkLengths[mode - 1];
			updateQuiblySound();
		} else {
			warning("FestrelEngine::maintainQuiblySound(): The sound mode %d is out of range", mode);
		}
		return;
	}
	if (id < 1 || id > 10) {
		warning("FestrelEngine::maintainQuiblySound(): The sound id %d is out of range", id);
		return;
	}
	_quiblyWallCountdown = _quiblyWallLengths[id - 1];
	playWallSound();
}

// Returns 16 when the chase is won, and 5 when the player leaves through the help or a quit ends
// the loop.
int16 FestrelEngine::playQuiblyCDi() {
	int16 result = 5;
	_curIntState->count = _quiblyIdleLimit;
	_curIntState->countStep = -1;
	ccReadController(0, &_quiblyController);
	ccReadController(0, &_quiblyController);
	while (!shouldQuit()) {
		updateQuiblyLocation();
		if (_quibly.won == 1) {
			result = 16;
			break;
		}
		updateQuiblyDirection(-1);
		updateQuiblyTransition();
		updateQuiblyWalls();
		flipPage();
		waitFlip();
		maintainQuiblySound();
		if (_quiblyFirstHelp || _curIntState->count <= 0 || ((_quiblyController.button1 | _quiblyController.button2) & 1)) {
			stopQuiblyForHelp();
			if (helpQuiblyCDi() == 0) {
				result = 5;
				break;
			}
			_quiblyDecided = 0;
			// Reloads the idle count: one that had run down to zero would open the help again on
			// the next pass.
			_curIntState->count = _quiblyIdleLimit;
		}
	}
	return result;
}

} // End of namespace Festrel
