// Rooms: the room archive and background, the room change, the pending room event, the scrolls
// that join neighbouring rooms, the walk mask, the room animation sprites and the four
// animation timers.

#include "common/file.h"
#include "common/system.h"
#include "common/textconsole.h"

#include "frellington/frellington.h"
#include "frellington/gxlarchive.h"
#include "frellington/logic.h"
#include "frellington/roommask.h"
#include "frellington/screen.h"

namespace Frellington {

namespace {

// The rooms joined by a scroll: the trigger object, the picture's width, the picture and the
// direction (true: the view moves right).
struct ScrollTrigger {
	int room;
	int object;
	// A multiple of kScrollStep in each row, so the countdown in scrollRoom() ends exactly at 0:
	// 112 takes 14 steps, 168 takes 21 and 320 takes 40.
	int width;
	const char *archive; // null: the room's own archive
	const char *picture;
	bool right;
};

// Room 21 has two rows, so the object must match as well as the room. A row added here also needs
// a case in changeRoomScrolling(), which holds the target rooms.
const ScrollTrigger kScrollTriggers[] = {
	{ 14, 230, 112, nullptr, "scroll.pcx", true },
	{ 19, 270, 112, "r14", "backg.pcx", false },
	{ 8, 172, 320, "r21", "backg.pcx", false },
	{ 21, 284, 320, "r08", "backg.pcx", true },
	{ 21, 285, 320, "r22", "backg.pcx", false },
	{ 22, 291, 320, "r21", "backg.pcx", true },
	{ 32, 346, 168, "r33", "backg.pcx", false },
	{ 33, 348, 168, nullptr, "scroll.pcx", true },
};

static const int kScrollStep = 8;

} // End of anonymous namespace

void FrellingtonEngine::openRoomLibrary(int roomNumber) {
	// Room numbers are padded to two digits: room 8 opens "r08".
	openAlternateRoomLibrary(Common::String::format("r%02d", roomNumber).c_str());
}

void FrellingtonEngine::openAlternateRoomLibrary(const char *name) {
	_roomGxlName = name;
	// The old archive is closed before the new one is opened, so the two are not held at the same
	// time.
	_roomGxl.reset();
	_roomGxl.reset(new GxlArchive(_roomGxlName));
}

void FrellingtonEngine::gxCloseLib(GxlArchive *archive) {
	// Takes ownership: the scoped pointer deletes the archive on return, and the caller must not
	// use it again.
	Common::ScopedPtr<GxlArchive> owner(archive);
}

void FrellingtonEngine::loadRoomBackground() {
	// Each layer covers the one before it: the plain picture, then what the room's logic adds for
	// its current state, then the actors. The room archive must be open and _currentRoomNumber
	// already set.
	loadPalette(_roomGxl.get(), "backg.pcx");
	drawRoomImageToBackground("backg.pcx", 0, 0);
	refreshRoomBackground(_currentRoomNumber);
	refreshActors();
}

void FrellingtonEngine::refreshRoomBackground(int roomNumber) {
	if (_logic)
		_logic->refreshRoomBackground(roomNumber);
}

void FrellingtonEngine::changeRoom(int roomNumber) {
	if (_currentRoomNumber != -1)
		unloadStaticRoomObjects();
	openRoomLibrary(roomNumber);
	// The flag serves one room change only, so it is copied and cleared here.
	const bool forFennick = _roomForFennickAlone;
	_roomForFennickAlone = false;
	// With Bexel out of the scene the walk mask and the static objects are not loaded, unless the
	// room is entered for Fennick alone.
	if (_bexelX != -1 || forFennick) {
		loadRoomMask(roomNumber);
		loadStaticRoomObjects(roomNumber);
	}
	_actorDirection = 0;
	// Must come before loadRoomBackground(), which picks the room logic by this number.
	_currentRoomNumber = roomNumber;
	_roomChangeCount++;
	loadRoomBackground();
}

void FrellingtonEngine::handleRoomEvent() {
	if (_roomEventNum == 0)
		return;
	const int eventNum = _roomEventNum;
	// Cleared before the handler runs, so an event that the handler itself requests is kept for
	// the next call instead of being wiped.
	_roomEventNum = 0;
	const ScenePlays scene(*this);
	if (_logic)
		_logic->handleRoomEvent(eventNum);
}

void FrellingtonEngine::loadRoomMask(int roomNumber) {
	const Common::String name = roomMaskFileName(roomNumber);
	Common::File file;
	if (!file.open(Common::Path(name)))
		error("FrellingtonEngine::loadRoomMask() Could not open %s", name.c_str());
	if (!readRoomMask(file, _roomMask))
		error("%s: FrellingtonEngine::loadRoomMask() wrong file size", name.c_str());
}

void FrellingtonEngine::fillRoomMaskArea(int x1, int y1, int x2, int y2, bool blocked) {
	fillMaskArea(_roomMask, x1, y1, x2, y2, blocked);
}

bool FrellingtonEngine::walkIsPixelWalkable(int x, int y) const {
	// A set bit in the mask means the pixel can be walked on.
	return isMaskPixelSet(_roomMask, x, y);
}

// Prepares a scroll from the object under the mouse: builds the picture to slide in and sets the
// counters that scrollRoom() uses up. When nothing is to scroll it returns without building a
// picture.
void FrellingtonEngine::loadScrollSprite() {
	const ScrollTrigger *trigger = nullptr;
	for (const ScrollTrigger &t : kScrollTriggers) {
		if (t.room == _currentRoomNumber && t.object == _hoverObjectNumber)
			trigger = &t;
	}
	if (!trigger) {
		_scrollPosition = 0;
		return;
	}
	if (trigger->room == 32) {
		// Until this flag is set the way out of room 32 only brings up a text, and no scroll is
		// prepared.
		if (!_logic || !(_logic->_r32_flags & 0x04)) {
			displayTextLines("c04r", 452, 300, 20, 1);
			_scrollPosition = 0;
			return;
		}
		walkTo(150, 140, 6, 160, 140);
		stopRoomAnimations();
	} else if (trigger->room == 8) {
		// Room animations draw into the background at fixed places, which would no longer fit once
		// the picture slides.
		stopRoomAnimations();
	}

	_backgroundScrollSurface.reset(new QJSurface(trigger->width, kRoomHeight));
	if (trigger->archive) {
		Common::ScopedPtr<GxlArchive> archive(new GxlArchive(trigger->archive));
		drawImageToSurface(archive.get(), trigger->picture, _backgroundScrollSurface.get(), 0, 0);
	} else {
		drawRoomImageToSurface(trigger->picture, _backgroundScrollSurface.get(), 0, 0);
	}
	// State-dependent pieces are painted into the scroll picture itself, so they slide in with it;
	// their positions count from its left edge, not from the screen's.
	if (_logic && trigger->room == 14 && (_logic->_r1_flags1 & 0x10) && !(_logic->_merrifestListFlags1 & 0x04))
		drawRoomImageToSurface("prue0.pcx", _backgroundScrollSurface.get(), 65, 84);
	if (_logic && trigger->room == 33 && (_logic->_r32_flags & 0x02))
		drawRoomImageToSurface("noplunge.pcx", _backgroundScrollSurface.get(), 141, 94);
	_scrollWidth = _scrollRemaining = trigger->width;
	_scrollDirection = trigger->right;
}

// Moves the view by one step of 8 pixels per call: shifts the background, shifts both actors with
// it, and fills the freed edge with a strip of the scroll picture. Room 14, width 112, moving
// right: the first call takes the strip at 0, the fourteenth the one at 104.
void FrellingtonEngine::scrollRoom() {
	if (!_backgroundScrollSurface || _scrollRemaining <= 0)
		return;
	const int width = _scrollWidth, remaining = _scrollRemaining;
	int sourceX, destX;
	if (_scrollDirection) {
		_scrollPosition = width - remaining;
		_backgroundSurface->move(-kScrollStep, 0, _backgroundSurface->h);
		sourceX = _scrollPosition;
		destX = kRoomWidth - kScrollStep;
		_bexelX -= kScrollStep;
		_fennickX -= kScrollStep;
	} else {
		_scrollPosition = remaining - width;
		_backgroundSurface->move(kScrollStep, 0, _backgroundSurface->h);
		// Moving left, the strips come from the right end of the picture backwards: for width 112
		// the first is at 112 + 0 - 8 = 104 and the last at 112 - 104 - 8 = 0.
		sourceX = width + _scrollPosition - kScrollStep;
		destX = 0;
		_bexelX += kScrollStep;
		_fennickX += kScrollStep;
	}
	// The strip must come from inside the scroll picture.
	sourceX = CLIP<int>(sourceX, 0, MAX<int>(_backgroundScrollSurface->w - kScrollStep, 0));
	const Graphics::Surface strip = _backgroundScrollSurface->getSubArea(
		Common::Rect(sourceX, 0, MIN<int>(sourceX + kScrollStep, _backgroundScrollSurface->w), _backgroundScrollSurface->h));
	_backgroundSurface->drawSurface(&strip, destX, 0);

	_scrollRemaining -= kScrollStep;
	// Dropping the picture marks the end of the scroll: further calls return at the top.
	if (_scrollRemaining <= 0)
		_backgroundScrollSurface.reset();
}

// Makes the neighbour the current room after a scroll. Unlike changeRoom() it loads neither
// palette nor background, so the scrolled picture stays in place.
void FrellingtonEngine::changeRoomScrolling() {
	_scrollPosition = _scrollWidth = _scrollRemaining = 0;
	int newRoom;
	int otherX = -1, otherY = -1;
	switch (_currentRoomNumber) {
	case 8:
		newRoom = 21;
		otherX = 319;
		otherY = 131;
		break;
	case 14:
		newRoom = 19;
		break;
	case 19:
		newRoom = 14;
		break;
	case 21:
		// Relies on the hovered object still being the one that started the scroll; anything other
		// than 284 leads to room 22.
		if (_hoverObjectNumber == 284) {
			newRoom = 8;
			otherX = 5;
			otherY = 130;
		} else {
			newRoom = 22;
			otherX = 319;
			otherY = 131;
		}
		break;
	case 22:
		newRoom = 21;
		otherX = 2;
		otherY = 131;
		break;
	case 32:
		newRoom = 33;
		break;
	case 33:
		newRoom = 32;
		break;
	default:
		return;
	}
	if (otherX != -1) {
		// Only the actor who is not being played is placed at the new room's edge; the played one
		// keeps the position the scroll gave him.
		if (isActorBexel()) {
			_fennickX = otherX;
			_fennickY = otherY;
		} else {
			_bexelX = otherX;
			_bexelY = otherY;
		}
	}
	unloadStaticRoomObjects();
	openRoomLibrary(newRoom);
	loadRoomMask(newRoom);
	loadStaticRoomObjects(newRoom);
	_currentRoomNumber = newRoom;
}

void FrellingtonEngine::loadAnimationSprite(int index, const char *filename) {
	if (index < 0 || index >= 20 || !_roomGxl)
		return;
	_animationSprites[index].reset();
	_animationSprites[index] = _roomGxl->loadRoomSurface(filename);
}

void FrellingtonEngine::loadAnimationSpriteRange(int startIndex, const char *prefix, int count) {
	// For "hypno" and 20 this loads "hypno0.pcx" to "hypno19.pcx". Slots past 19 are ignored by
	// loadAnimationSprite().
	for (int i = 0; i < count; i++)
		loadAnimationSprite(startIndex + i, Common::String::format("%s%d.pcx", prefix, i).c_str());
}

void FrellingtonEngine::drawAnimationSprite(int index, int x, int y) {
	if (index < 0 || index >= 20)
		return;
	// Tells updateRoomAnimations() that the background changed and the actors must be drawn again.
	_animationsRedrawActors = true;
	_backgroundSurface->drawSurface(_animationSprites[index].get(), x, y);
}

void FrellingtonEngine::drawAnimationSpriteTransparent(int index, int x, int y) {
	if (index < 0 || index >= 20)
		return;
	_animationsRedrawActors = true;
	_backgroundSurface->drawSurfaceTransparent(_animationSprites[index].get(), x, y);
}

void FrellingtonEngine::startRoomAnimations() {
	_roomAnimationsActive = true;
}

void FrellingtonEngine::stopRoomAnimations() {
	// The sprites are freed as well, so they must be loaded again before the next start.
	for (int i = 0; i < 20; i++)
		_animationSprites[i].reset();
	_roomAnimationsActive = false;
}

void FrellingtonEngine::updateRoomAnimations() {
	if (!_roomAnimationsActive)
		return;
	_animationsRedrawActors = false;
	// The timers go first, because the room logic reads their expired marks in this same pass.
	updateAnimationTimers();
	if (_logic)
		_logic->updateRoomAnimations();
	if (_animationsRedrawActors) {
		// While the flag is off, a call that comes back here during the redraw returns at once.
		_roomAnimationsActive = false;
		refreshActors();
		_roomAnimationsActive = true;
	}
}

void FrellingtonEngine::setAnimationTimer(uint index, uint32 delay, int counter) {
	if (index >= ARRAYSIZE(_animationTimers))
		return;
	AnimationTimer &t = _animationTimers[index];
	// 0 means not yet started: the first update expires at once without counting, so the starting
	// counter is used too. In room 38, with delay 650 and counter 0, sprite 0 is drawn on the
	// first pass and sprite 1 about 650 ms later.
	t._nextUpdateTicks = 0;
	t._delay = delay;
	t._counter = counter;
	t._expired = false;
}

void FrellingtonEngine::updateAnimationTimers() {
	// The game's clock: a step seconds long is not cut short by the host's menu.
	const uint32 now = getUnpausedMillis();
	for (AnimationTimer &t : _animationTimers) {
		t._expired = t._nextUpdateTicks == 0 || millisUntil(t._nextUpdateTicks) == 0;
		if (!t._expired)
			continue;
		if (t._nextUpdateTicks != 0)
			t._counter++;
		// Counted from now, not from the missed due time: a late pass adds a single count and
		// delays the following ones, with no catching up.
		t._nextUpdateTicks = now + t._delay;
	}
}

bool FrellingtonEngine::isAnimationTimerExpired(uint index) const {
	return index < ARRAYSIZE(_animationTimers) && _animationTimers[index]._expired;
}

int FrellingtonEngine::getAnimationTimerCounter(uint index) const {
	return index < ARRAYSIZE(_animationTimers) ? _animationTimers[index]._counter : 0;
}

} // End of namespace Frellington
