// The close-up panel's modal loop: preparation by panel, events, the click dispatch with the
// lift and forklift panels, self-animation, drawing (pattern, pictures through their masks,
// colour modes and caches, the exit strip) and the mask hit test.

#include "mirvex/mirvex.h"
#include "mirvex/intro_timing.h"

#include "common/debug.h"
#include "common/events.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "graphics/cursorman.h"
#include "graphics/fontman.h"
#include "graphics/managed_surface.h"

namespace Mirvex {

namespace {

// Runs one close-up panel until it is closed: playAnimation prepares the sprites, then polls
// events, advances the self-playing sprites and redraws until _animationRunning is cleared or the
// engine quits. A click goes to whichSprite, which tests the same frame and position that drawing
// uses, and then to handleAnimationClick, which picks a handler by the panel's name. Each draw
// repaints the frame from back to front, taking the pattern and the pictures from caches that are
// rebuilt when their colours change. Drawing also sets the rectangles of the exit strip that the
// event handler tests, so the strip reacts only after it has been drawn.
const int kPanelWidth = 416, kPanelHeight = 264, kExitStripHeight = 30;

enum PanelColourMode { kModeMacColour = 0, kModeMacMono = 1, kModeDos = 2 };

const uint32 kArgbBlack = 0xFF000000u, kArgbWhite = 0xFFFFFFFFu;

} // End of anonymous namespace

// Takes the classic QuickDraw colour constants. resolveAnimColor passes a negative code with its
// sign removed, so -205 arrives as 205 and gives red; a constant not listed gives white.
uint32 macSysColorToARGB(int constant) {
	switch (constant) {
	case 33:
		return 0xFF000000u;
	case 69:
		return 0xFFFFFF00u;
	case 137:
		return 0xFFFF00FFu;
	case 205:
		return 0xFFFF0000u;
	case 273:
		return 0xFF00FFFFu;
	case 341:
		return 0xFF00FF00u;
	case 409:
		return 0xFF0000FFu;
	default:
		return 0xFFFFFFFFu;
	}
}

// Waits while still polling events, so the screen and the pointer stay alive. Mouse moves are
// dropped; other events are held back and queued again in their order once the wait is over, so a
// click made meanwhile reaches the caller's loop. A quit ends the wait at once.
void responsiveAnimationDelay(OSystem *system, uint32 ms, const Engine *engine) {
	if (!system || !ms || !system->getEventManager())
		return;
	Common::EventManager &events = *system->getEventManager();
	const uint32 start = gameClock(system, engine);
	Common::Array<Common::Event> deferred;
	uint32 moves = 0;
	// The unsigned difference stays right even when the clock wraps around between start and now.
	for (uint32 elapsed = 0; elapsed < ms; elapsed = gameClock(system, engine) - start) {
		Common::Event ev;
		while (events.pollEvent(ev)) {
			if (ev.type == Common::EVENT_QUIT || ev.type == Common::EVENT_RETURN_TO_LAUNCHER)
				return;
			if (ev.type == Common::EVENT_MOUSEMOVE)
				moves++;
			else
				deferred.push_back(ev);
		}
		system->updateScreen();
		// Sleeps no longer than what is left: with ms 50 and 49 elapsed the last sleep is 1, not
		// 2.
		system->delayMillis(MIN<uint32>(2, ms - elapsed));
	}
	// Only now, after the polling has ended: an event pushed back inside the loop would be polled
	// again at once, and the inner loop would not run dry.
	for (const Common::Event &ev : deferred)
		events.pushEvent(ev);
	if (!deferred.empty() || moves)
		debug(5, "responsiveAnimationDelay(%u): mouseMoves=%u deferred=%u", ms, moves, (uint)deferred.size());
}

// Centres the pattern area in the view; the exit strip below it is not counted. Drawing and
// whichSprite both start from this point, so a change here moves the pictures and their click
// areas together.
Common::Point MirvexEngine::panelOrigin() const {
	int ox = _viewRect.left + (_viewRect.width() - kPanelWidth) / 2;
	// Drops x to a multiple of 8: in a view 650 wide starting at 0, (650 - 416) / 2 = 117 becomes
	// 112. y is left as it falls.
	ox = ox / 8 * 8;
	const int oy = _viewRect.top + (_viewRect.height() - kPanelHeight) / 2;
	return Common::Point((int16)ox, (int16)oy);
}

// The mask keeps the index at 0 or 1 whatever coreIndex holds.
bool MirvexEngine::currentReactorPowered() const {
	return corePower[coreIndex & 1] > 0;
}

// An entry takes seven elements of _color256: the first colour sits at offsets 0 to 2, the second
// at 3 to 5. Entry 6 with second set therefore reads elements 45 to 47. A negative entry or one
// past the table gives white.
uint32 MirvexEngine::macColorEntry(int entry, bool second) const {
	const uint idx = (uint)entry * 7 + (second ? 3 : 0);
	if (entry < 0 || idx + 2 >= _color256.size())
		return kArgbWhite;
	return packMacColor(_color256[idx], _color256[idx + 1], _color256[idx + 2]);
}

// Codes fall into four ranges: negative is a system colour, 1 to 144 the second colour of that
// table entry, above 144 white, and 0 a colour that follows the state of the game.
uint32 MirvexEngine::resolveAnimColor(int code) const {
	if (code < 0)
		return macSysColorToARGB(-code);
	if (code >= 1 && code <= 144)
		return macColorEntry(code, true);
	if (code > 144)
		return kArgbWhite;
	// Code 0 with power takes the first colour of entries 8 to 14, so level 3 reads entry 10.
	// Without power, or on another level, it falls back to the second colour of entry 6.
	if (currentReactorPowered() && level >= 1 && level <= 7)
		return macColorEntry(level + 7, false);
	return macColorEntry(6, true);
}

// Items and frames count from 1 here but from 0 in the sprite: item 9, frame 2 sets current to 1
// in animSprites[8]. Frame 0 gives -1, which shows nothing. An item out of range is ignored.
void MirvexEngine::setObjectState(int item, int frame) {
	if (item < 1 || item > (int)animSprites.size())
		return;
	// Stored as given: drawing and the hit test pass over a frame the sprite does not have.
	animSprites[item - 1]->current = (int16)(frame - 1);
}

// A sprite that is off is not drawn, cannot be clicked and does not advance. Items count from 1,
// and others are ignored.
void MirvexEngine::setObjectOnOff(int item, bool on) {
	if (item >= 1 && item <= (int)animSprites.size())
		animSprites[item - 1]->onoff = on;
}

// Fits the loaded sprites to the state of the game before the first frame. Except on the panels
// named here, the sprites stay as they were loaded. The desk and vanity branches only switch
// sprites off, so one that was loaded off stays off.
void MirvexEngine::preparePanel() {
	const Common::String &n = animationName;
	if (n == "controls") {
		showControlsPower();
	} else if (n == "desk") {
		if (action0 != 10) {
			setObjectOnOff(23, false);
			setObjectOnOff(24, false);
		}
		if (action0 != 30)
			setObjectOnOff(6, false);
		if (action0 != 33)
			for (int i = 18; i <= 21; i++)
				setObjectOnOff(i, false);
		// The tens of action1 choose what stays: 52 gives 5 and leaves item 22, while 47 gives 4
		// and leaves both 7 and 8. From 0 to 3 all five are hidden; from 80 on none is touched.
		const int d = action1 / 10;
		static const int kShown[8] = { 0, 0, 0, 0, 7, 22, 9, 25 }; // the one left shown, 0 none
		if (d >= 0 && d <= 7) {
			for (int item : { 7, 8, 9, 22, 25 }) {
				const bool shown = item == kShown[d] || (d == 4 && item == 8);
				if (!shown)
					setObjectOnOff(item, false);
			}
		}
	} else if (n == "vanity") {
		debug(1, "Vanity init: action0=%d action1=%d level=%d weapons=%d armor=%d", action0, action1, level, weapons, armor);
		for (uint i = 0; i < animSprites.size(); i++) {
			const ComplexSprite &s = *animSprites[i];
			debug(1, "  Vanity sprite %d: type=%d frozen=%d locked=%d current=%d onoff=%d key=%d lock=%d frames=%d", i + 1, s.type,
			      s.frozen, s.locked, s.current, s.onoff ? 1 : 0, s.key, s.lock, (int)s.frames.size());
		}
		// Frame 3 stands for both weapons and armor, 2 for weapons alone, 1 for armor alone and 4
		// for neither.
		setObjectState(1, weapons && armor ? 3 : weapons ? 2 : armor ? 1 : 4);
		if (level != 1)
			setObjectOnOff(14, false);
		static const int kHidden[4][3] = { { 4, 7, 13 }, { 12, 4, 7 }, { 12, 13, 7 }, { 12, 13, 4 } };
		// Each band leaves one of the items 4, 7, 12 and 13: action0 95 falls in band 1, which
		// hides 12, 4 and 7 and leaves 13. Above 119 the band is -1 and all four are left alone.
		const int band = action0 <= 89 ? 0 : action0 <= 99 ? 1 : action0 <= 109 ? 2 : action0 <= 119 ? 3 : -1;
		if (band >= 0)
			for (int item : kHidden[band])
				setObjectOnOff(item, false);
	} else if (n == "lift") {
		if (getPlatform() == Common::kPlatformMacintosh)
			_sound->stop();
		// The starting position comes from _forklift, and handleAnimationClick compares with the
		// same value to tell whether the lift was moved.
		liftRaised = _forklift == 2;
		for (int i = 1; i <= 4; i++)
			if (i != liftVariant)
				setObjectOnOff(i, false);
		// Items 8 and 9 are always set to opposite frames; a click on the lift swaps them in the
		// same way.
		setObjectState(9, liftRaised ? 2 : 1);
		setObjectState(8, liftRaised ? 1 : 2);
		// Frame 5 is the raised end and frame 1 the lowered one, the same frames on which the
		// movement in handleAnimationClick stops.
		setObjectState(liftVariant, liftRaised ? 5 : 1);
		drawAnimation();
		_renderer->copyToScreen();
	}
}

// Does not return until the panel is closed. The animation must be loaded beforehand, and
// deleteAnimation is called on the way out, so it has to be loaded again for the next call.
void MirvexEngine::playAnimation() {
	noteCall("playAnimation");
	// handlePanelEvent records no key releases, so movement flags left set here could outlast the
	// keys that set them.
	memset(_heldMove, 0, sizeof(_heldMove));
	memset(_pressedMove, 0, sizeof(_pressedMove));
	_animationRunning = true;
	syncMacMenuChecks();
	// Emptied so that a click before the first draw cannot hit the strip of an earlier panel.
	// Outside the Macintosh look nothing fills them again, and the event handler then skips its
	// strip test.
	exitArmed = exitInside = false;
	exitButtonRect = exitBarRect = Common::Rect();
	// Read once and kept, so that the viewport set here is put back at the end even if the look
	// changes while the panel is open.
	const bool mac = isMacRenderMode();
	if (!mac)
		_renderer->setSquarePixelViewport(true);
	_system->lockMouse(false);
	warpMouseLogical(_viewCenter.x, _viewCenter.y);
	const bool macArrow = mac && _wm;
	if (macArrow) {
		const Graphics::PixelFormat af = Graphics::MacWindowManager::getArrowCursorFormat();
		CursorMan.replaceCursor(_wm->getArrowCursor(), Graphics::MacWindowManager::kArrowSize,
		                        Graphics::MacWindowManager::kArrowSize, Graphics::MacWindowManager::kArrowHotspot,
		                        Graphics::MacWindowManager::kArrowHotspot, 0, false, &af, nullptr, 65536, 65536);
	} else {
		CursorMan.setDefaultArrowCursor(true);
	}
	CursorMan.showMouse(true);
	_system->updateScreen();
	debug(1, "Mirvex animation cursor: %s uses %s at center=(%d,%d)", animationName.c_str(),
	        macArrow ? "Macintosh arrow cursor" : "default arrow cursor", _viewCenter.x, _viewCenter.y);
	preparePanel();

	uint32 lastDraw = 0;
	bool redraw = true;
	while (_animationRunning && !shouldQuit()) {
		// A new size moves the panel, so a press on the exit button is dropped, and the drawing
		// comes before the polling so that the next click meets the new exit rectangles.
		if (updateScreenSize()) {
			exitArmed = exitInside = false;
			drawAnimation();
			redraw = true;
		}
		Common::Event ev;
		// The flag is tested before each event: once one event closes the panel, those behind it
		// are not handled here.
		while (_animationRunning && !shouldQuit() && _eventMan->pollEvent(ev)) {
			if (isQuitEvent(ev)) {
				_animationRunning = false;
				break;
			}
			redraw |= handlePanelEvent(ev);
		}
		if (!_animationRunning || shouldQuit())
			break;
		// updateAnimation changes lastAnimationTick only when it takes a step, so comparing the
		// value before and after tells whether the sprites need drawing.
		const uint32 tick = lastAnimationTick;
		updateAnimation();
		redraw |= tick != lastAnimationTick;
		const uint32 now = gameClock(_system, this);
		// Without any change the panel is still redrawn once 50 ms have passed since the last
		// draw.
		if (redraw || now - lastDraw > 49) {
			drawAnimation();
			_renderer->copyToScreen();
			lastDraw = now;
			redraw = false;
		} else {
			_system->updateScreen();
		}
		_system->delayMillis(2);
	}

	// Lets a lift sound that is still playing run out before the panel goes away; a quit cuts the
	// wait short.
	if (animationName == "lift" && getPlatform() == Common::kPlatformMacintosh) {
		while (_sound->isPlaying() && !shouldQuit())
			responsiveAnimationDelay(_system, 10, this);
		_sound->stop();
	}
	if (!mac)
		_renderer->setSquarePixelViewport(false);
	// The loop can also end through shouldQuit with the flag still set.
	_animationRunning = false;
	closeOpenMacMenu();
	CursorMan.popAllCursors();
	updateMouseCapture(true);
	syncMacMenuChecks();
	// Drops input left over from the panel, such as further clicks or the release of a key, so
	// that the code that runs next does not act on it.
	_eventMan->purgeMouseEvents();
	_eventMan->purgeKeyboardEvents();
	_muteCollisionSound = true;
	// Comes last because animationName is still tested above.
	deleteAnimation();
}

// Returns true when the panel needs drawing again. Closing is signalled by clearing
// _animationRunning instead, so the branches that close may return false.
bool MirvexEngine::handlePanelEvent(const Common::Event &ev) {
	Graphics::MacMenu *menu = _wm ? _wm->getMenu() : nullptr;
	// The menu sees events before the panel does, except a screen change, which must reach the
	// layout code below even while a menu is open.
	if (menu && ev.type != Common::EVENT_SCREEN_CHANGED) {
		// With a menu open, escape closes just the menu; the panel needs a second press.
		if (menu->isActive() && ev.type == Common::EVENT_CUSTOM_ENGINE_ACTION_START && ev.customType == kActionEscape) {
			menu->closeMenu();
			return true;
		}
		if (processMacMenuEvent(ev))
			return true;
		// An open menu keeps the events it did not handle, so a click cannot reach a sprite
		// beneath it.
		if (menu->isActive())
			return false;
	}
	switch (ev.type) {
	case Common::EVENT_SCREEN_CHANGED:
		_renderer->computeScreenViewport();
		if (updateScreenSize())
			exitArmed = exitInside = false;
		drawAnimation();
		return true;
	case Common::EVENT_LBUTTONDOWN: {
		const Common::Point p = eventMouseToLogical(ev.mouse);
		lastHitBox = Common::Rect();
		// The strip takes every click inside it: beside the button nothing happens, and no sprite
		// is tested.
		if (!exitBarRect.isEmpty() && exitBarRect.contains(p)) {
			if (exitButtonRect.contains(p)) {
				// The press only arms the button. The panel closes on release, and only if the
				// pointer is still inside, so dragging off the button cancels.
				exitArmed = exitInside = true;
				return true;
			}
			return false;
		}
		const int n = whichSprite(p);
		if (n < 1)
			return false;
		handleAnimationClick(n);
		// whichSprite fills lastHitBox and the handler may read it, so it holds a box only while
		// the click is being handled.
		lastHitBox = Common::Rect();
		return true;
	}
	case Common::EVENT_LBUTTONUP:
		if (exitArmed && exitInside) {
			debug(1, "Animation: EXIT button");
			_animationRunning = false;
		}
		exitArmed = exitInside = false;
		return true;
	case Common::EVENT_RBUTTONDOWN: {
		const Common::Point p = eventMouseToLogical(ev.mouse);
		debug(1, "Animation: RBUTTONDOWN exit at pos=%d,%d", p.x, p.y);
		_animationRunning = false;
		return false;
	}
	case Common::EVENT_MOUSEMOVE: {
		const Common::Point p = eventMouseToLogical(ev.mouse);
		debug(5, "Animation Mouse: %d, %d", p.x, p.y);
		// While the button is armed, crossing its edge asks for a redraw, which switches the
		// button between pressed and normal. Moves that stay on one side cost nothing.
		if (exitArmed) {
			const bool inside = exitButtonRect.contains(p);
			if (inside != exitInside) {
				exitInside = inside;
				return true;
			}
		}
		return false;
	}
	case Common::EVENT_CUSTOM_ENGINE_ACTION_START:
		if (ev.customType == kActionEscape) {
			debug(1, "Animation: ESC exit");
			_animationRunning = false;
		}
		return false;
	case Common::EVENT_KEYDOWN:
		// On these two panels Enter counts as a click on item 12, with an empty lastHitBox because
		// no sprite was hit. On other panels Return closes the panel and the keypad's Enter does
		// nothing.
		if (animationName == "reactor" || animationName == "security") {
			if (ev.kbd.keycode == Common::KEYCODE_RETURN || ev.kbd.keycode == Common::KEYCODE_KP_ENTER) {
				lastHitBox = Common::Rect();
				handleAnimationClick(12);
				return true;
			}
		} else if (ev.kbd.keycode == Common::KEYCODE_RETURN) {
			_animationRunning = false;
		}
		return false;
	default:
		return false;
	}
}

// Takes one step once at least 50 ms have passed. A longer gap still gives one step, as the tick
// is set to the present time and missed steps are not made up.
void MirvexEngine::updateAnimation() {
	const uint32 now = gameClock(_system, this);
	if (now - lastAnimationTick <= 49)
		return;
	lastAnimationTick = now;
	for (Common::ScopedPtr<ComplexSprite> &sp : animSprites) {
		ComplexSprite &s = *sp;
		// Only sprites that are on, of type 0, not locked and with two frames or more play by
		// themselves; the others change frame through setObjectState or the click code.
		if (s.onoff && s.type == 0 && s.locked == 0 && s.frames.size() >= 2) {
			s.current = (int16)(s.current + 1);
			// With three frames, current goes 0, 1, 2 and back to 0. A frame set beyond the last
			// one returns to 0 here too.
			if (s.current >= (int)s.frames.size())
				s.current = 0;
		}
	}
}

// Handles a click on an item counted from 1, whether it comes from the mouse or from Enter. The
// sprite's own reaction comes first, then the handler of the panel.
void MirvexEngine::handleAnimationClick(int item) {
	const uint32 now = gameClock(_system, this);
	// A click less than 250 ms after the last accepted one is ignored. An ignored click does not
	// restart the interval.
	if (now - lastAnimationClick <= 249) {
		debug(1, "Ignoring rapid click on item %d", item);
		return;
	}
	lastAnimationClick = now;
	debug(1, "Animation click on item %d in %s", item, animationName.c_str());
	// dolSprite counts from 0. It runs before the panel's handler, so the handler finds the sprite
	// as this call left it.
	if (item > 0)
		dolSprite(item - 1);
	const Common::String &n = animationName;
	typedef void (MirvexEngine::*Handler)(int);
	static const struct {
		const char *panel;
		const char *name;
		Handler handler;
	} kHandlers[] = {
		{ "desk", "handleDeskClick", &MirvexEngine::handleDeskClick },
		{ "vanity", "handleVanityClick", &MirvexEngine::handleVanityClick },
		{ "slides", "handleSlidesClick", &MirvexEngine::handleSlidesClick },
		{ "teleshow", "handleTeleshowClick", &MirvexEngine::handleTeleshowClick },
		{ "reactor", "handleKeypadClick", &MirvexEngine::handleKeypadClick },
		{ "security", "handleKeypadClick", &MirvexEngine::handleKeypadClick },
		{ "suit", "handleSuitClick", &MirvexEngine::handleSuitClick },
		{ "door", "handleDoorClick", &MirvexEngine::handleDoorClick },
		{ "bulkhead", "handleDoorClick", &MirvexEngine::handleDoorClick },
		{ "airlock", "handleAirlockClick", &MirvexEngine::handleAirlockClick },
		{ "elev", "handleElevatorClick", &MirvexEngine::handleElevatorClick },
		{ "elevator", "handleElevatorClick", &MirvexEngine::handleElevatorClick },
		{ "elevator2", "handleElevatorClick", &MirvexEngine::handleElevatorClick },
		{ "tele", "handleTeleportClick", &MirvexEngine::handleTeleportClick },
		{ "teleporter2", "handleTeleportClick", &MirvexEngine::handleTeleportClick },
		{ "controls", "handleControlsClick", &MirvexEngine::handleControlsClick },
	};
	// The name must match exactly. A panel in the table is finished here; only the forklift and
	// the lift go on to the code below.
	for (const auto &h : kHandlers)
		if (n == h.panel) {
			noteCall(Common::String::format("%s %d", h.name, item));
			(this->*h.handler)(item);
			return;
		}
	if (n == "forklift") {
		if (item == 1) {
			panelResult = 1;
			_animationRunning = false;
		}
	} else if (n == "lift") {
		// Item 8 works only while the lift is up and item 9 only while it is down, so a click on
		// the wrong one moves nothing.
		if ((item == 8 && liftRaised) || (item == 9 && !liftRaised)) {
			const bool raise = item == 9;
			_sound->play(raise ? 22 : 23, false);
			setObjectState(8, raise ? 1 : 2);
			setObjectState(9, raise ? 2 : 1);
			// Raising shows frames 1 to 5 and lowering 5 to 1, about 50 ms each. The panel's loop
			// stands still meanwhile, so each step has to draw and copy to the screen itself.
			for (int k = 0; k < 5; k++) {
				setObjectState(liftVariant, raise ? k + 1 : 5 - k);
				drawAnimation();
				_renderer->copyToScreen();
				responsiveAnimationDelay(_system, 50, this);
			}
			liftRaised = raise;
		}
		// Compares with the position at the start, not with the last click: raising the lift and
		// lowering it again gives 0.
		panelResult = liftRaised != (_forklift == 2) ? 1 : 0;
	}
}

// Macintosh colour needs at least one entry in animationColors, because drawAnimation reads the
// first without a further test. A panel without colours is drawn in black and white.
int MirvexEngine::panelColourMode() const {
	if (!isMacRenderMode())
		return kModeDos;
	return isMacColorMode() && !animationColors.empty() ? kModeMacColour : kModeMacMono;
}

// Paints from back to front: pattern, background, sprites in rising order, exit strip, menu bar.
// whichSprite walks the sprites in falling order to match, so the one seen on top gets the click.
void MirvexEngine::drawAnimation() {
	if (!_renderer)
		return;
	Renderer &r = *_renderer;
	r.clear(0);
	if (isMacRenderMode())
		drawDashboardStep1();
	const Common::Point o = panelOrigin();
	const int mode = panelColourMode();
	uint32 upper = 0, lower = 0;
	if (mode == kModeMacColour) {
		upper = resolveAnimColor(animationColors[0]);
		// With power, the part below the split has a colour of its own; without it both parts
		// share the upper one.
		lower = currentReactorPowered() ? macColorEntry(7, false) : upper;
	}
	const Graphics::PixelFormat f = r.getPixelFormat();
	if (!patternSurface) {
		patternSurface.reset(new Graphics::Surface());
		patternSurface->create(kPanelWidth, kPanelHeight, f);
	}
	// Lists all that the pattern's pixels depend on. A new influence on them must be tested here
	// and stored below, or an old pattern stays on screen.
	if (!patternCacheValid || patternCacheMode != mode || patternCacheSplit != patternSplit || patternCacheTop != upper ||
	    patternCacheBottom != lower || memcmp(patternCacheTopBits, topPattern, 8) || memcmp(patternCacheBottomBits, bottomPattern, 8)) {
		const uint32 ink = toPixel(f, mode == kModeDos ? kArgbWhite : kArgbBlack);
		for (int y = 0; y < kPanelHeight; y++) {
			const bool top = y < patternSplit;
			const byte *pattern = top ? topPattern : bottomPattern;
			// The pattern repeats every 8 rows and columns, counted from the panel's corner, with
			// the highest bit on the left. Row 10 uses pattern[2], and a byte of 0x81 inks columns
			// 0 and 7 of each eight.
			const byte bits = pattern[y & 7];
			const uint32 paper = toPixel(f, mode == kModeDos ? kArgbBlack : mode == kModeMacMono ? kArgbWhite : top ? upper : lower);
			// Pixels are written as 32-bit values, so the renderer's format must have four bytes
			// per pixel; drawAnimationImage relies on this too.
			uint32 *row = (uint32 *)patternSurface->getBasePtr(0, y);
			for (int x = 0; x < kPanelWidth; x++)
				row[x] = (bits & (0x80 >> (x % 8))) ? ink : paper;
		}
		patternCacheValid = true;
		patternCacheMode = mode;
		patternCacheSplit = patternSplit;
		patternCacheTop = upper;
		patternCacheBottom = lower;
		memcpy(patternCacheTopBits, topPattern, 8);
		memcpy(patternCacheBottomBits, bottomPattern, 8);
	}
	r.drawSurface(*patternSurface, o.x, o.y);
	if (hasBackground && backgroundImage) {
		uint32 paper = kArgbWhite;
		// The first two colours belong to the background: entry 1 with power, entry 0 without.
		if (mode == kModeMacColour && animationColors.size() >= 2)
			paper = resolveAnimColor(animationColors[currentReactorPowered() ? 1 : 0]);
		drawAnimationImage(backgroundImage.get(), backgroundMask.get(), o.x + backgroundRect.left, o.y + backgroundRect.top, paper,
		                   backgroundCache, backgroundCacheKey);
	}
	for (uint i = 0; i < animSprites.size(); i++)
		drawComplexSprite((int)i, o.x, o.y);
	drawAnimationExitButton(o.x, o.y);
	drawMacMenuBar();
}

// Gives the picture a sprite shows now, or null if it is off, its frame does not exist or the
// frame names no picture. Drawing and the hit test share it, so what is not drawn cannot be
// clicked. Use frame only when the result is not null.
const Sprite *MirvexEngine::framePicture(const ComplexSprite &s, const ComplexSprite::SubObject *&frame) const {
	if (!s.onoff || s.current < 0 || s.current >= (int)s.frames.size())
		return nullptr;
	frame = &s.frames[s.current];
	if (frame->spriteIndex < 0 || frame->spriteIndex >= (int)animPictures.size())
		return nullptr;
	return animPictures[frame->spriteIndex].get();
}

// The place on screen is the sum of four parts: with the panel at 112, xloc 40, xoff 5 and
// box.left 3, the picture starts at x 160. whichSprite adds the same parts and must change along
// with this.
void MirvexEngine::drawComplexSprite(int index, int ox, int oy) {
	if (index < 0 || index >= (int)animSprites.size())
		return;
	const ComplexSprite &s = *animSprites[index];
	const ComplexSprite::SubObject *f = nullptr;
	const Sprite *p = framePicture(s, f);
	if (!p)
		return;
	uint32 paper = kArgbWhite;
	// Entries 0 and 1 are the background's, so sprite 0 reads entry 2. A sprite past the end of
	// the list gets code 0, the colour that follows the reactor.
	if (panelColourMode() == kModeMacColour)
		paper = resolveAnimColor(index + 2 < (int)animationColors.size() ? animationColors[index + 2] : 0);
	// Fetched again without const because drawing writes the picture's cache.
	Sprite &picture = *animPictures[f->spriteIndex];
	drawAnimationImage(picture.image.get(), picture.mask.get(), ox + s.xloc + f->xoff + p->box.left, oy + s.yloc + f->yoff + p->box.top,
	                   paper, picture.cache, picture.cacheKey);
}

uint32 MirvexEngine::toPixel(const Graphics::PixelFormat &f, uint32 argb) {
	return f.ARGBToColor((byte)(argb >> 24), (byte)(argb >> 16), (byte)(argb >> 8), (byte)argb);
}

// Turns one-bit art into a coloured surface once and reuses it until the colours or the size
// change. The key does not cover the image or mask bits, so code that alters them must also reset
// the cache. Sprites that share a picture share its cache as well.
void MirvexEngine::drawAnimationImage(const Image *image, const Image *mask, int x, int y, uint32 paper, PictSurface &cache,
                                      uint64 &cacheKey) {
	if (!image || image->data.empty() || !_renderer)
		return;
	const int mode = isMacRenderMode() ? (isMacColorMode() ? kModeMacColour : kModeMacMono) : kModeDos;
	const uint32 ink = mode == kModeDos ? kArgbWhite : kArgbBlack;
	// The paper passed in counts only in Macintosh colour; mono uses white and DOS black, with
	// white ink.
	const uint32 pap = mode == kModeMacColour ? paper : mode == kModeMacMono ? kArgbWhite : kArgbBlack;
	// Ink fills the upper 32 bits and paper the lower, so any change of either gives a new key.
	const uint64 key = (uint64)ink << 32 | pap;
	if (!cache || key != cacheKey || cache->w != image->width || cache->h != image->height) {
		const Graphics::PixelFormat f = _renderer->getPixelFormat();
		cache.reset(new Graphics::Surface());
		cache->create(image->width, image->height, f);
		if (!cache->getPixels() && image->width > 0 && image->height > 0) {
			// No memory for the picture: it is not drawn.
			cache.reset();
			return;
		}
		const bool masked = mask && !mask->data.empty();
		const uint32 inkPixel = toPixel(f, ink), paperPixel = toPixel(f, pap);
		// Bits past the end of the data (a mask smaller than its picture) read as clear.
		auto bitAt = [](const Image &img, int px, int py) {
			// With rowBytes 6, pixel 10 of row 2 lies in byte 2 * 6 + 1 = 13 under the bit 0x20.
			// The test against rowBytes stops a column past the row from reading the start of the
			// next one.
			const uint64 i = (uint64)img.rowBytes * (uint)py + (uint)px / 8;
			return img.rowBytes > 0 && (uint)px / 8 < (uint)img.rowBytes && i < img.data.size() && (img.data[(size_t)i] & (0x80 >> (px % 8)));
		};
		for (int py = 0; py < image->height; py++) {
			uint32 *row = (uint32 *)cache->getBasePtr(0, py);
			for (int px = 0; px < image->width; px++) {
				const bool opaque = !masked || bitAt(*mask, px, py);
				// Without a mask the whole rectangle is opaque, paper included. Pixels outside the
				// mask are stored as 0.
				row[px] = !opaque ? 0 : bitAt(*image, px, py) ? inkPixel : paperPixel;
			}
		}
		// Set only once the surface is complete; after a failed allocation the cache is empty, so
		// the next draw tries again.
		cacheKey = key;
	}
	_renderer->drawSurface(*cache, x, y);
}

// Draws the strip on a surface of its own, then places it under the pattern and records where it
// and its button lie on screen. Outside the Macintosh look, or without a font, it returns early
// and leaves the rectangles unchanged.
void MirvexEngine::drawAnimationExitButton(int ox, int oy) {
	if (!isMacRenderMode() || !_renderer)
		return;
	const Graphics::Font *font = macSystemFont();
	if (!font)
		font = FontMan.getFontByUsage(Graphics::FontManager::kGUIFont);
	if (!font)
		return;
	const Graphics::PixelFormat f = _renderer->getPixelFormat();
	const uint32 black = toPixel(f, kArgbBlack), white = toPixel(f, kArgbWhite);
	Graphics::ManagedSurface strip;
	strip.create(kPanelWidth, kExitStripHeight, f);
	strip.fillRect(Common::Rect(kPanelWidth, kExitStripHeight), white);
	strip.hLine(0, 0, kPanelWidth - 1, black);
	const int half = font->getStringWidth("EXIT") / 2;
	// The button is centred on 208, half the panel's width, with 15 pixels on each side of the
	// text: a text 30 wide gives 178 to 238.
	const Common::Rect button((int16)(193 - half), 6, (int16)(223 + half), 24);
	const bool pressed = exitArmed && exitInside;
	strip.drawRoundRect(button, 8, black, pressed);
	// Two outlines, 3 and 2 pixels outside the button, touch to form a thick ring with a gap of
	// one pixel around the button.
	Common::Rect ring = button;
	ring.grow(3);
	strip.drawRoundRect(ring, 11, black, false);
	ring.grow(-1);
	strip.drawRoundRect(ring, 10, black, false);
	font->drawString(&strip, "EXIT", button.left, button.top + (button.height() - font->getFontHeight()) / 2 + 1, button.width(),
	                 pressed ? white : black, Graphics::kTextAlignCenter);
	_renderer->drawSurface(strip.rawSurface(), ox, oy + kPanelHeight);
	// The button was laid out within the strip, so it is moved by the strip's place to match the
	// pointer's coordinates.
	exitBarRect = Common::Rect((int16)ox, (int16)(oy + kPanelHeight), (int16)(ox + kPanelWidth), (int16)(oy + kPanelHeight + kExitStripHeight));
	exitButtonRect = button;
	exitButtonRect.translate((int16)ox, (int16)(oy + kPanelHeight));
}

// align counts pixels that precede column 0 in a row. With align 3 and one bit per pixel, column
// 10 is bit 13, so row 2 of a mask with rowBytes 4 gives byte 2 * 4 + 1 = 9.
int64 maskIndexAt(const Image &mask, int row, int col) {
	const int b = (mask.align + col) * mask.bits;
	return (int64)mask.rowBytes * row + b / 8;
}

// Returns 1 for a solid pixel, 0 for a clear one and -1 when the position lies outside the mask's
// data.
int maskPixelAt(const Image &mask, int row, int col) {
	const int64 index = maskIndexAt(mask, row, col);
	const int64 max = (int64)mask.rowBytes * mask.height;
	if (index < 0 || index >= max || index >= (int64)mask.data.size())
		return -1;
	const int b = (mask.align + col) * mask.bits;
	byte v = mask.data[(size_t)index];
	// The second plane follows the first, max bytes further on. A pixel set in either plane counts
	// as solid.
	if (mask.planes == 2 && (size_t)(index + max) < mask.data.size())
		v |= mask.data[(size_t)(index + max)];
	const int bits = MAX<int>(1, mask.bits);
	// Bit 13 at one bit per pixel gives 8 - 5 - 1 = 2, so the byte is shifted right by 2 and its
	// lowest bit tested. A negative shift means that the pixel runs past this byte, and only its
	// bits in this byte are tested.
	const int shift = 8 - (b % 8) - bits;
	const uint32 pixel = shift >= 0 ? (uint32)(v >> shift) & ((1u << bits) - 1) : (uint32)v & (0xFFu >> (b % 8));
	return pixel != 0 ? 1 : 0;
}

// Returns the topmost sprite under the point, counted from 1, or 0 for none. On a hit, lastHitBox
// receives the sprite's box in screen coordinates; on a miss it is left as it was.
int MirvexEngine::whichSprite(const Common::Point &point) {
	const Common::Point o = panelOrigin();
	const int rx = point.x - o.x, ry = point.y - o.y;
	debug(1, "Click at (%d, %d), relative (%d, %d)", point.x, point.y, rx, ry);
	for (int i = (int)animSprites.size() - 1; i >= 0; i--) {
		const ComplexSprite &s = *animSprites[i];
		const ComplexSprite::SubObject *f = nullptr;
		const Sprite *p = framePicture(s, f);
		if (!p)
			continue;
		Common::Rect box = p->box;
		box.translate((int16)(s.xloc + f->xoff), (int16)(s.yloc + f->yoff));
		// The box is relative to the panel, as are rx and ry; the panel's origin is added only for
		// lastHitBox.
		if (!box.contains(rx, ry))
			continue;
		const Image *mask = p->mask.get();
		bool hit = true;
		if (!mask || mask->data.empty()) {
			debug(1, "  Sprite %d: no mask data, using bbox", i + 1);
		} else {
			const int row = ry - box.top, col = rx - box.left;
			const int pixel = maskPixelAt(*mask, row, col);
			// A position outside the mask's data leaves hit true, so there the box alone decides,
			// as it does for a picture without a mask.
			if (pixel < 0) {
				debug(1, "  Sprite %d: mask index %d out of bounds (max %d)", i + 1, (int)maskIndexAt(*mask, row, col),
				      (int)((int64)mask->rowBytes * mask->height));
			} else {
				hit = pixel != 0;
				if (!hit)
					debug(1, "  Sprite %d (type=%d frz=%d): bbox hit but mask transparent at row=%d col=%d bits=%d align=%d", i + 1, s.type,
					      s.frozen, row, col, mask->bits, mask->align);
			}
		}
		// A clear mask pixel lets the click through to the sprites beneath.
		if (!hit)
			continue;
		debug(1, "Sprite %d HIT. type=%d frozen=%d Frame %d, Sprite %d. Box: (%d,%d,%d,%d)", i + 1, s.type, s.frozen, s.current,
		      f->spriteIndex, box.left, box.top, box.right, box.bottom);
		lastHitBox = box;
		lastHitBox.translate(o.x, o.y);
		return i + 1;
	}
	return 0;
}

} // End of namespace Mirvex
