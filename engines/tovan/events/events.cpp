/*
 * Builds a tree of screen elements, passes messages down it and runs the game's frame loop. Host
 * events become messages in processEvent() and go to the view on top of the stack, whose elements
 * pass them on child by child until one answers true. When a frame is due the same view is ticked,
 * then drawn, then the screen is presented. Drawing goes through the screen held by g_events,
 * which exists only while runGame() runs and which records each area drawn until somebody takes
 * the record.
 */
#include "tovan/events/events.h"

#include "common/config-manager.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "graphics/screen.h"

#include "tovan/draw_memo.h"
#include "tovan/tovan.h"
#include "tovan/view1.h"

namespace Tovan {

Events *g_events = nullptr;

// --- Messages ---

MouseMessage::MouseMessage(Common::EventType type, const Common::Point &pos) : _pos(pos) {
	if (type == Common::EVENT_RBUTTONUP)
		_button = Right;
	else if (type == Common::EVENT_MBUTTONUP)
		_button = Middle;
	else
		_button = Left;
}

// --- Bounds ---

Bounds::Bounds(Common::Rect &inner) : _bounds(0, 0, 320, 200), _innerBounds(inner) {
}

// Both rectangles take the same value, so an inset inner rectangle has to be set again after each
// assignment.
Bounds &Bounds::operator=(const Common::Rect &r) {
	_bounds = r;
	_innerBounds = r;
	return *this;
}

// --- UIElement ---

UIElement::UIElement(const Common::String &name) : _bounds(_innerBounds), _name(name) {
	// The engine must exist before an element is made this way. The list holds plain pointers and
	// owns nothing.
	assert(g_engine);
	g_engine->_children.push_back(this);
}

UIElement::UIElement(const Common::String &name, UIElement *parent) : _bounds(_innerBounds), _name(name) {
	if (parent)
		parent->_children.push_back(this);
}

void UIElement::redraw() {
	_needsRedraw = true;
	for (UIElement *child : _children)
		child->redraw();
}

// An element is painted before its children, so they land on top of it. The flag is cleared after
// draw(), which means a redraw() asked for on this element during its own draw() does not last.
void UIElement::drawElements() {
	if (_needsRedraw) {
		draw();
		_needsRedraw = false;
	}
	for (UIElement *child : _children)
		child->drawElements();
}

void UIElement::draw() {
	for (UIElement *child : _children)
		child->draw();
}

// The first child that answers true ends the pass, and the siblings after it get no tick in that
// pass.
bool UIElement::tick() {
	for (UIElement *child : _children) {
		if (child->tick())
			return true;
	}
	return false;
}

// Searches depth first, the element itself before its children, ignoring case. With duplicate
// names the first one met wins.
UIElement *UIElement::findView(const Common::String &name) {
	if (_name.equalsIgnoreCase(name))
		return this;
	for (UIElement *child : _children) {
		if (UIElement *found = child->findView(name))
			return found;
	}
	return nullptr;
}

#define UI_CHILD_HANDLER(METHOD, TYPE)            \
	bool UIElement::METHOD(const TYPE &msg) {     \
		for (UIElement *child : _children) {      \
			if (child->METHOD(msg))               \
				return true;                      \
		}                                         \
		return false;                             \
	}

// Each handler offers the message to the children in the order they were attached and stops at the
// first that returns true. Events overrides all of these but msgMouseMove, so mouse moves go to
// the root's children and not through the view stack.
UI_CHILD_HANDLER(msgFocus, FocusMessage)
UI_CHILD_HANDLER(msgUnfocus, UnfocusMessage)
UI_CHILD_HANDLER(msgKeypress, KeypressMessage)
UI_CHILD_HANDLER(msgMouseDown, MouseDownMessage)
UI_CHILD_HANDLER(msgMouseUp, MouseUpMessage)
UI_CHILD_HANDLER(msgAction, ActionMessage)
UI_CHILD_HANDLER(msgMouseMove, MouseMoveMessage)

#undef UI_CHILD_HANDLER

Graphics::ManagedSurface UIElement::getSurface() const {
	if (!g_events || !g_events->getScreen())
		return Graphics::ManagedSurface();
	Graphics::Screen *screen = g_events->getScreen();
	Common::Rect r = _bounds.rect();
	r.clip(screen->getBounds());
	return Graphics::ManagedSurface(*screen, r);
}

// Has to follow getSurface() step by step, the case without a screen included, where that method
// returns a default surface. A change to the clipping in one must be made in the other.
bool UIElement::viewsOwnPixels(const Graphics::ManagedSurface &surface) const {
	if (!g_events || !g_events->getScreen()) {
		const Graphics::ManagedSurface none;
		return surface.getPixels() == none.getPixels() && surface.pitch == none.pitch && surface.w == none.w &&
		       surface.h == none.h && surface.format.bytesPerPixel == none.format.bytesPerPixel;
	}
	Graphics::Screen *screen = g_events->getScreen();
	Common::Rect r = _bounds.rect();
	r.clip(screen->getBounds());
	// The view getSurface() makes: the screen's sub-area over r, as ManagedSurface::create cuts it.
	const Graphics::Surface view = screen->rawSurface().getSubArea(r);
	return surface.getPixels() == view.getPixels() && surface.pitch == view.pitch && surface.w == view.w &&
	       surface.h == view.h && surface.format.bytesPerPixel == view.format.bytesPerPixel;
}

// --- Events ---

// --- ViewScreen ---

ViewScreen::ViewScreen() : Graphics::Screen() {
	_drawn.add(getBounds());
}

ViewScreen::ViewScreen(int16 width, int16 height) : Graphics::Screen(width, height) {
	_drawn.add(getBounds());
}

// The count rises with each call, even when clipping leaves an empty area.
void ViewScreen::addDirtyRect(const Common::Rect &r) {
	Graphics::Screen::addDirtyRect(r);
	Common::Rect c = r;
	c.clip(getBounds());
	_drawn.add(c);
	_drawnCount++;
}

// The pending area has to be recorded before the base class drops it, or pixels already drawn
// would be missing from the next takeDrawnAreas().
void ViewScreen::clearDirtyRects() {
	if (!_pendingDirty.isEmpty()) {
		_drawn.add(_pendingDirty);
		_drawnCount++;
	}
	Graphics::Screen::clearDirtyRects();
}

void ViewScreen::reportPendingDirty() const {
	if (!_pendingDirty.isEmpty()) {
		_drawn.add(_pendingDirty);
		_drawnCount++;
	}
	Graphics::Screen::reportPendingDirty();
}

void ViewScreen::update() {
	DrawMemo::settleHeld();
	Graphics::Screen::update();
}

// Pending pixels are reported first so that they are part of the list handed out. The drawn count
// is not reset, so counts taken before and after stay comparable.
Graphics::DirtyRectList ViewScreen::takeDrawnAreas() {
	reportPendingDirty();
	Graphics::DirtyRectList taken = _drawn;
	_drawn.clear();
	return taken;
}

// The null parent makes this the root. The other constructor would need g_engine and would attach
// the element to it.
Events::Events() : UIElement("Root", nullptr) {
	g_events = this;
}

Events::~Events() {
	g_events = nullptr;
}

// The prior view hears of its loss of focus while it is still on top, and the new one gets focus
// once it is pushed and marked for redraw. The first view receives a null prior. The stack does
// not own the view, so it must outlive its stay there.
void Events::addView(UIElement *view) {
	assert(view);
	UIElement *prior = focusedView();
	if (prior)
		prior->msgUnfocus(UnfocusMessage());
	_views.push(view);
	view->redraw();
	view->msgFocus(FocusMessage(prior));
}

// Views below the top one are not drawn. The method is not virtual: a call through a UIElement
// pointer reaches the base version instead.
void Events::drawElements() {
	if (!_views.empty())
		focusedView()->drawElements();
}

bool Events::tick() {
	return _views.empty() ? false : focusedView()->tick();
}

#define EVENTS_FOCUS_HANDLER(METHOD, TYPE)                                   \
	bool Events::METHOD(const TYPE &msg) {                                   \
		return _views.empty() ? false : focusedView()->METHOD(msg);         \
	}

EVENTS_FOCUS_HANDLER(msgFocus, FocusMessage)
EVENTS_FOCUS_HANDLER(msgUnfocus, UnfocusMessage)
EVENTS_FOCUS_HANDLER(msgKeypress, KeypressMessage)
EVENTS_FOCUS_HANDLER(msgMouseDown, MouseDownMessage)
EVENTS_FOCUS_HANDLER(msgMouseUp, MouseUpMessage)
EVENTS_FOCUS_HANDLER(msgAction, ActionMessage)

#undef EVENTS_FOCUS_HANDLER

void Events::processEvent(const Common::Event &event) {
	switch (event.type) {
	case Common::EVENT_KEYDOWN:
		// Views take key presses: the window's repeats of a key held are none (they would close
		// text box after text box, or pick the same choice in the dialogue after).
		if ((int)event.kbd.keycode <= 299 && !event.kbdRepeat)
			msgKeypress(KeypressMessage(event.kbd));
		break;
	case Common::EVENT_MOUSEMOVE:
		msgMouseMove(MouseMoveMessage(MouseMessage::Left, event.mouse));
		break;
	case Common::EVENT_LBUTTONDOWN:
		msgMouseDown(MouseDownMessage(MouseMessage::Left, event.mouse));
		break;
	case Common::EVENT_RBUTTONDOWN:
		msgMouseDown(MouseDownMessage(MouseMessage::Right, event.mouse));
		break;
	case Common::EVENT_LBUTTONUP:
	// The message's constructor picks the button from the event type, here Right or Left.
	case Common::EVENT_RBUTTONUP:
		msgMouseUp(MouseUpMessage(event.type, event.mouse));
		break;
	case Common::EVENT_CUSTOM_ENGINE_ACTION_START:
		msgAction(ActionMessage((int32)event.customType));
		break;
	case Common::EVENT_CUSTOM_ENGINE_ACTION_END:
		if (event.customType == 1)
			msgMouseUp(MouseUpMessage(MouseMessage::Left, event.mouse));
		else if (event.customType == 2)
			msgMouseUp(MouseUpMessage(MouseMessage::Right, event.mouse));
		break;
	default:
		break;
	}
}

// Mode 1 runs a frame on each pass, mode 2 from 18 pending ticks on, and other modes once
// ticksPerFrame is reached. With the defaults of 46 ms and 2 ticks, that is a frame about every 92
// ms.
bool Events::gameFrameDue(uint16 speedMode, uint16 pending, uint16 ticksPerFrame) {
	if (speedMode == 1)
		return true;
	if (speedMode == 2)
		return pending > 17;
	return pending >= ticksPerFrame;
}

// The game's clock: the host's clock less the time the engine spent paused, so that a host
// dialog left open neither counts towards the next game frame nor makes a timer run out.
static uint32 gameMillis() {
	return ::g_engine ? ::g_engine->getUnpausedMillis() : g_system->getMillis();
}

void Events::runGame() {
	_screen.reset(new ViewScreen());
	{
		View1 view;
		addView(&view);
		onGameViewReady();

		// Read after onGameViewReady(), so the time spent loading there does not count as pending
		// ticks.
		uint32 last = gameMillis();
		// Tick length and ticks per frame are read once for the whole run, while the speed mode is
		// asked for on each pass and may change. The tick length is a divisor below and must not
		// be 0.
		const uint32 tickMs = frameLoopTickMs();
		const uint16 framesTicks = frameLoopTicksPerFrame();
		uint16 pending = 0;
		Common::EventManager *events = g_system->getEventManager();

		while (!_views.empty() && !shouldQuit()) {
			Common::Event ev;
			while (events && events->pollEvent(ev)) {
				if (ev.type == Common::EVENT_QUIT || ev.type == Common::EVENT_RETURN_TO_LAUNCHER) {
					// Emptying the stack is what ends the game: this break leaves only the polling
					// loop, and the test after it leaves the frame loop.
					_views.clear();
					break;
				}
				processEvent(ev);
			}
			if (_views.empty())
				break;

			const uint32 now = gameMillis();
			_currentMillis = now;
			// Unsigned subtraction keeps the difference right when the millisecond counter wraps.
			const uint32 elapsed = now - last;
			if (elapsed >= tickMs) {
				const uint16 n = (uint16)(elapsed / tickMs);
				pending = (uint16)(pending + n);
				// Only whole ticks are taken off, so the rest carries over: 100 ms at 46 ms a tick
				// adds 2 ticks, moves last by 92 and leaves 8 ms for the next pass.
				last += (uint32)n * tickMs;
			}
			if (gameFrameDue(frameLoopSpeedMode(), pending, framesTicks)) {
				// Set to 0 and not reduced by one frame's worth, so a long stall is followed by
				// one frame and not by a burst.
				pending = 0;
				tick();
				drawElements();
				_screen->update();
			}
			g_system->delayMillis(10);
		}
		// The stack points at the local view, so it is emptied before that view goes out of scope.
		_views.clear();
		_screen.reset();
	}
}

} // End of namespace Tovan
