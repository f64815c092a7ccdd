#ifndef TOVAN_EVENTS_EVENTS_H
#define TOVAN_EVENTS_EVENTS_H

// The user-interface element tree and the event pump. A UIElement is a named rectangle with
// children and virtual handlers; Events is the root of the tree, keeps the stack of views (the
// top one has the focus), turns host events into the engine's messages and runs the frame loop.

#include "common/array.h"
#include "common/events.h"
#include "common/keyboard.h"
#include "common/ptr.h"
#include "common/rect.h"
#include "common/stack.h"
#include "common/str.h"
#include "common/types.h"
#include "graphics/managed_surface.h"
#include "graphics/screen.h"

namespace Graphics {
class Screen;
}

namespace Tovan {

class UIElement;

// The game's screen. Beside the dirty list it presents (and empties) each frame, it keeps every
// area drawn on it since the view last took them, across presents, so that the view can put
// its background back only where something was drawn. At first the whole screen counts as drawn.
class ViewScreen : public Graphics::Screen {
public:
	ViewScreen();
	ViewScreen(int16 width, int16 height);

	void addDirtyRect(const Common::Rect &r) override;
	// Pixels drawn and not yet reported still count as drawn.
	void clearDirtyRects() override;
	// The areas drawn since the last call; empties the list.
	Graphics::DirtyRectList takeDrawnAreas();
	// How many areas were reported drawn so far: the same count twice, nothing was drawn between.
	uint32 drawnCount() const {
		reportPendingDirty();
		return _drawnCount;
	}
	// A frame the game view holds back is settled before the screen is handed over.
	void update() override;

protected:
	void reportPendingDirty() const override;

private:
	mutable Graphics::DirtyRectList _drawn;
	mutable uint32 _drawnCount = 0;
};

struct FocusMessage {
	UIElement *_priorView = nullptr;
	FocusMessage() {}
	explicit FocusMessage(UIElement *prior) : _priorView(prior) {}
};

struct UnfocusMessage {};

struct KeypressMessage : public Common::KeyState {
	KeypressMessage() {}
	explicit KeypressMessage(const Common::KeyState &ks) : Common::KeyState(ks) {}
};

struct MouseMessage {
	enum Button { Left = 0, Right = 1, Middle = 2 };
	Button _button = Left;
	Common::Point _pos;

	MouseMessage() {}
	MouseMessage(Button b, const Common::Point &pos) : _button(b), _pos(pos) {}
	// Right for the right-button-up event, Middle for the middle-button-up event, Left else.
	MouseMessage(Common::EventType type, const Common::Point &pos);
};

struct MouseDownMessage : public MouseMessage {
	MouseDownMessage() {}
	MouseDownMessage(Button b, const Common::Point &pos) : MouseMessage(b, pos) {}
	MouseDownMessage(Common::EventType type, const Common::Point &pos) : MouseMessage(type, pos) {}
};

struct MouseUpMessage : public MouseMessage {
	MouseUpMessage() {}
	MouseUpMessage(Button b, const Common::Point &pos) : MouseMessage(b, pos) {}
	MouseUpMessage(Common::EventType type, const Common::Point &pos) : MouseMessage(type, pos) {}
};

struct MouseMoveMessage : public MouseMessage {
	MouseMoveMessage() {}
	MouseMoveMessage(Button b, const Common::Point &pos) : MouseMessage(b, pos) {}
	MouseMoveMessage(Common::EventType type, const Common::Point &pos) : MouseMessage(type, pos) {}
};

struct ActionMessage {
	int32 _action = 0;
	ActionMessage() {}
	explicit ActionMessage(int32 action) : _action(action) {}
};

// A rectangle that keeps its element's inner rectangle in step.
class Bounds {
public:
	explicit Bounds(Common::Rect &inner);
	Bounds &operator=(const Common::Rect &r);
	operator const Common::Rect &() const { return _bounds; }
	const Common::Rect &rect() const { return _bounds; }

private:
	Common::Rect _bounds;
	Common::Rect &_innerBounds;
};

class UIElement {
public:
	// Without a parent the element becomes a child of the engine's root element.
	explicit UIElement(const Common::String &name);
	// Attached to parent when one is given; with null it is attached nowhere.
	UIElement(const Common::String &name, UIElement *parent);
	virtual ~UIElement() {}

	virtual void draw();
	virtual bool tick();
	virtual UIElement *findView(const Common::String &name);
	virtual bool msgFocus(const FocusMessage &msg);
	virtual bool msgUnfocus(const UnfocusMessage &msg);
	virtual bool msgKeypress(const KeypressMessage &msg);
	virtual bool msgMouseDown(const MouseDownMessage &msg);
	virtual bool msgMouseUp(const MouseUpMessage &msg);
	virtual bool msgAction(const ActionMessage &msg);
	virtual bool msgMouseMove(const MouseMoveMessage &msg);

	void redraw();
	void drawElements();
	// A view into the screen of g_events over the element's bounds (empty outside the loop).
	Graphics::ManagedSurface getSurface() const;
	// Whether surface holds the pixels getSurface() would view (the same memory, pitch, size
	// and pixel size), found without making that view.
	bool viewsOwnPixels(const Graphics::ManagedSurface &surface) const;

	const Common::String &getName() const { return _name; }
	Common::Array<UIElement *> &children() { return _children; }
	bool needsRedraw() const { return _needsRedraw; }

	Common::Array<UIElement *> _children;
	Common::Rect _innerBounds;
	Bounds _bounds;
	bool _needsRedraw = true;
	Common::String _name;
};

class Events : public UIElement {
public:
	Events();
	~Events() override;

	void addView(UIElement *view);
	UIElement *focusedView() const { return _views.empty() ? nullptr : _views.top(); }
	Graphics::Screen *getScreen() const { return _screen.get(); }
	uint32 getCurrentMillis() const { return _currentMillis; }
	uint viewCount() const { return _views.size(); }

	void drawElements();
	void draw() override {}
	bool tick() override;
	bool msgFocus(const FocusMessage &msg) override;
	bool msgUnfocus(const UnfocusMessage &msg) override;
	bool msgKeypress(const KeypressMessage &msg) override;
	bool msgMouseDown(const MouseDownMessage &msg) override;
	bool msgMouseUp(const MouseUpMessage &msg) override;
	bool msgAction(const ActionMessage &msg) override;
	virtual bool shouldQuit() const = 0;

	void processEvent(const Common::Event &event);
	// The frame loop: builds the game view, pushes it and runs passes until the view stack is
	// empty or shouldQuit() holds.
	void runGame();

	// Speed inputs of the frame loop; the engine answers them from its data version.
	virtual uint32 frameLoopTickMs() const { return 46; }
	virtual uint16 frameLoopTicksPerFrame() const { return 2; }
	virtual uint16 frameLoopSpeedMode() const { return 0; }
	// Called by runGame with the game view pushed, before the first pass (the engine loads the
	// launcher's "save_slot" there).
	virtual void onGameViewReady() {}

	// Decides whether a pass with pending timer ticks runs a game frame.
	static bool gameFrameDue(uint16 speedMode, uint16 pending, uint16 ticksPerFrame);

protected:
	Common::ScopedPtr<Graphics::Screen> _screen;
	Common::Stack<UIElement *> _views;
	uint32 _currentMillis = 0;
};

extern Events *g_events;

} // End of namespace Tovan

#endif
