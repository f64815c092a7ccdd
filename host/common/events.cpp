#include "common/events.h"
#include "common/keymapper.h"
#include "common/util.h"

namespace Common {

bool isMouseEvent(const Event &event) {
	switch (event.type) {
	case EVENT_MOUSEMOVE:
	case EVENT_LBUTTONDOWN:
	case EVENT_LBUTTONUP:
	case EVENT_RBUTTONDOWN:
	case EVENT_RBUTTONUP:
	case EVENT_MBUTTONDOWN:
	case EVENT_MBUTTONUP:
	case EVENT_WHEELUP:
	case EVENT_WHEELDOWN:
	case EVENT_X1BUTTONDOWN:
	case EVENT_X1BUTTONUP:
	case EVENT_X2BUTTONDOWN:
	case EVENT_X2BUTTONUP:
		return true;
	default:
		return false;
	}
}

static bool isKeyboardEvent(const Event &event) {
	return event.type == EVENT_KEYDOWN || event.type == EVENT_KEYUP;
}

void ArtificialEventSource::addEvent(const Event &event) {
	StackLock lock(_mutex);
	_queue.push(event);
	_queued.store(_queue.size(), std::memory_order_release);
}

bool ArtificialEventSource::pollEvent(Event &event) {
	if (_queued.load(std::memory_order_acquire) == 0)
		return false;
	StackLock lock(_mutex);
	if (_queue.empty())
		return false;
	event = _queue.pop();
	_queued.store(_queue.size(), std::memory_order_release);
	return true;
}

void ArtificialEventSource::clear() {
	StackLock lock(_mutex);
	_queue.clear();
	_queued.store(0, std::memory_order_release);
}

EventManager::EventManager() : _keymapper(new Keymapper()) {
}

EventManager::~EventManager() {
}

void EventManager::registerSource(EventSource *source, bool autoFree) {
	StackLock lock(_mutex);
	for (uint32 i = 0; i < _sources.size(); ++i)
		if (_sources[i].source == source)
			return;
	_sources.push_back(SourceEntry{source, ScopedPtr<EventSource>(autoFree ? source : nullptr)});
}

void EventManager::unregisterSource(EventSource *source) {
	StackLock lock(_mutex);
	for (uint32 i = 0; i < _sources.size(); ++i) {
		if (_sources[i].source == source) {
			_sources.erase(_sources.begin() + i);
			return;
		}
	}
}

void EventManager::addEvent(const Event &event) {
	_artificial.addEvent(event);
}

void EventManager::queueMapped(const Event &hardware, bool allowMapping) {
	if (hardware.type == EVENT_KEYDOWN && _debuggerProc && isDebuggerKey(hardware.kbd)) {
		if (!hardware.kbdRepeat) {
			if (!_hostKeys.contains(KEYCODE_d))
				_hostKeys.push_back(KEYCODE_d);
			_debuggerProc(_debuggerRefCon);
		}
		return;
	}
	// The release of a press the host took, and the repeats of a key it took held beyond the
	// dialog, are not the game's.
	if (takeHostRelease(hardware) ||
	    (hardware.type == EVENT_KEYDOWN && hardware.kbdRepeat && _hostKeys.contains(hardware.kbd.keycode)))
		return;
	forgetHostPress(hardware);
	if (isMouseEvent(hardware))
		_queuedMouse = hardware.mouse;
	if (hardware.type == EVENT_FOCUS_LOST) {
		// The window gets no more input: what was held through an action is let go first.
		for (const Event &r : endActionsHeld(_queuedMouse))
			_pending.push_back(r);
	}
	if (!allowMapping) {
		_pending.push_back(hardware);
		pendingChanged();
		return;
	}
	List<Event> mapped = _keymapper->mapEvent(hardware);
	for (List<Event>::const_iterator it = mapped.begin(); it != mapped.end(); ++it)
		_pending.push_back(*it);
	pendingChanged();
}

void EventManager::fetchHardwareEvents() {
	Event ev;
	if (_artificial.hasEvents()) {
		while (_artificial.pollEvent(ev))
			queueMapped(ev, true);
	}
	for (uint32 i = 0; i < _sources.size(); ++i) {
		EventSource *src = _sources[i].source;
		while (src->pollEvent(ev))
			queueMapped(ev, src->allowMapping());
	}
}

void EventManager::updateState(const Event &event) {
	if (isMouseEvent(event))
		_mousePos = event.mouse;
	switch (event.type) {
	case EVENT_LBUTTONDOWN: _buttonState |= MOUSE_BUTTON_LEFT_BIT; break;
	case EVENT_LBUTTONUP: _buttonState &= ~MOUSE_BUTTON_LEFT_BIT; break;
	case EVENT_RBUTTONDOWN: _buttonState |= MOUSE_BUTTON_RIGHT_BIT; break;
	case EVENT_RBUTTONUP: _buttonState &= ~MOUSE_BUTTON_RIGHT_BIT; break;
	case EVENT_MBUTTONDOWN: _buttonState |= MOUSE_BUTTON_MIDDLE_BIT; break;
	case EVENT_MBUTTONUP: _buttonState &= ~MOUSE_BUTTON_MIDDLE_BIT; break;
	case EVENT_KEYDOWN:
		_modifierState = event.kbd.flags;
		// Kept in the order last pressed (a press anew of a key held: its release was lost).
		if (!event.kbdRepeat)
			forgetKey(_heldKeys, event.kbd.keycode);
		if (!_heldKeys.contains(event.kbd.keycode))
			_heldKeys.push_back(event.kbd.keycode);
		break;
	case EVENT_KEYUP:
		_modifierState = event.kbd.flags;
		forgetKey(_heldKeys, event.kbd.keycode);
		break;
	case EVENT_FOCUS_LOST:
		// Buttons released outside the window are never reported (what the game held was let
		// go before this event, see pollQueued).
		_buttonState = 0;
		_heldKeys.clear();
		_modifierState &= KBD_STICKY;
		break;
	case EVENT_QUIT:
		_shouldQuit = true;
		break;
	case EVENT_RETURN_TO_LAUNCHER:
		_shouldQuit = true;
		_shouldReturnToLauncher = true;
		break;
	default:
		break;
	}
}

bool EventManager::knownIdle() const {
	// A quit to deliver again is one still pending.
	if (!_pendingEmpty.load(std::memory_order_acquire) || _shouldQuit.load() || _artificial.hasEvents())
		return false;
	for (uint32 i = 0; i < _sources.size(); ++i)
		if (!_sources[i].source->knownEmpty())
			return false;
	return true;
}

uint32 EventManager::quietMillis() const {
	if (!knownIdle())
		return 0;
	uint32 quiet = 0xFFFFFFFF;
	for (uint32 i = 0; i < _sources.size() && quiet != 0; ++i)
		quiet = MIN(quiet, _sources[i].source->quietMillis());
	return _sources.empty() ? 0 : quiet;
}

bool EventManager::pollEvent(Event &event) {
	// Each turn takes one event off the queue, so the loop ends with the queue.
	while (pollQueued(event)) {
		MainMenuProc proc;
		void *refCon;
		{
			StackLock lock(_mutex);
			if (event.type != EVENT_MAINMENU || !_mainMenuProc)
				return true;
			if (_inMainMenu)
				continue;
			_inMainMenu = true;
			proc = _mainMenuProc;
			refCon = _mainMenuRefCon;
		}
		proc(refCon);
		StackLock lock(_mutex);
		_inMainMenu = false;
	}
	return false;
}

bool EventManager::pollQueued(Event &event) {
	// What most polls of a waiting game find.
	if (knownIdle())
		return false;
	StackLock lock(_mutex);
	if (_redeliverQuit) {
		_redeliverQuit = false;
		if (_shouldQuit) {
			event = Event(_shouldReturnToLauncher ? EVENT_RETURN_TO_LAUNCHER : EVENT_QUIT);
			event.mouse = _mousePos;
			return true;
		}
	}
	if (_pending.empty())
		fetchHardwareEvents();
	if (_pending.empty()) {
		_redeliverQuit = _shouldQuit;
		return false;
	}
	event = _pending.front();
	_pending.pop_front();
	if (event.type == EVENT_FOCUS_LOST) {
		// The releases of what the game holds come before it, as if let go in the window: a
		// button or key it takes for held would otherwise stay so, since the window never
		// reports their releases.
		List<Event> released;
		releaseWhatTheGameHolds(released);
		if (!released.empty()) {
			_pending.push_front(event);
			for (List<Event>::iterator it = released.end(); it != released.begin();) {
				--it;
				_pending.push_front(*it);
			}
			event = _pending.front();
			_pending.pop_front();
		}
	}
	pendingChanged();
	updateState(event);
	return true;
}

void EventManager::pushEvent(const Event &event) {
	StackLock lock(_mutex);
	// Sources are only read when the processed queue is empty, so whatever still waits in them
	// comes after the pushed event.
	_pending.push_back(event);
	pendingChanged();
}

Point EventManager::getMousePos() const {
	StackLock lock(_mutex);
	return _mousePos;
}

int EventManager::getButtonState() const {
	StackLock lock(_mutex);
	return _buttonState;
}

int EventManager::getModifierState() const {
	StackLock lock(_mutex);
	return _modifierState;
}

int EventManager::shouldQuit() const {
	return _shouldQuit ? 1 : 0;
}

int EventManager::shouldReturnToLauncher() const {
	return _shouldReturnToLauncher ? 1 : 0;
}

void EventManager::resetQuit() {
	StackLock lock(_mutex);
	_shouldQuit = false;
	_shouldReturnToLauncher = false;
	_redeliverQuit = false;
}

void EventManager::resetReturnToLauncher() {
	StackLock lock(_mutex);
	_shouldReturnToLauncher = false;
}

void EventManager::purgeMouseEvents() {
	StackLock lock(_mutex);
	fetchHardwareEvents();
	for (List<Event>::iterator it = _pending.begin(); it != _pending.end();) {
		if (isMouseEvent(*it))
			it = _pending.erase(it);
		else
			++it;
	}
	pendingChanged();
}

void EventManager::purgeKeyboardEvents() {
	StackLock lock(_mutex);
	fetchHardwareEvents();
	for (List<Event>::iterator it = _pending.begin(); it != _pending.end();) {
		if (isKeyboardEvent(*it) || it->type == EVENT_CUSTOM_ENGINE_ACTION_START ||
		    it->type == EVENT_CUSTOM_ENGINE_ACTION_END)
			it = _pending.erase(it);
		else
			++it;
	}
	pendingChanged();
}

Keymapper *EventManager::getKeymapper() {
	return _keymapper.get();
}

void EventManager::setDebuggerKeyHandler(DebuggerKeyProc proc, void *refCon) {
	StackLock lock(_mutex);
	_debuggerProc = proc;
	_debuggerRefCon = refCon;
}

void EventManager::setMainMenuHandler(MainMenuProc proc, void *refCon) {
	StackLock lock(_mutex);
	_mainMenuProc = proc;
	_mainMenuRefCon = refCon;
}

void EventManager::forgetKey(Array<KeyCode> &keys, KeyCode key) {
	for (uint32 i = 0; i < keys.size(); ++i) {
		if (keys[i] == key) {
			keys.remove_at(i);
			return;
		}
	}
}

// The mouse button an event presses (or, not pressed, lets go of), as a bit of the button
// state; 0 for other events.
static int buttonOf(EventType type, bool pressed) {
	static const struct {
		EventType down, up;
		int bit;
	} kButtons[] = {
		{ EVENT_LBUTTONDOWN, EVENT_LBUTTONUP, MOUSE_BUTTON_LEFT_BIT },
		{ EVENT_RBUTTONDOWN, EVENT_RBUTTONUP, MOUSE_BUTTON_RIGHT_BIT },
		{ EVENT_MBUTTONDOWN, EVENT_MBUTTONUP, MOUSE_BUTTON_MIDDLE_BIT },
	};
	for (const auto &b : kButtons)
		if (type == (pressed ? b.down : b.up))
			return b.bit;
	return 0;
}

bool EventManager::takeHostRelease(const Event &release) {
	const int button = buttonOf(release.type, false);
	if (button && (_hostButtons & button)) {
		_hostButtons &= ~button;
		return true;
	}
	if (release.type == EVENT_KEYUP && _hostKeys.contains(release.kbd.keycode)) {
		forgetKey(_hostKeys, release.kbd.keycode);
		return true;
	}
	return false;
}

void EventManager::forgetHostPress(const Event &press) {
	// A press of its own: the release that was to be dropped was lost (let go outside the
	// window, say), and the next is the game's.
	_hostButtons &= ~buttonOf(press.type, true);
	if (press.type == EVENT_KEYDOWN && !press.kbdRepeat)
		forgetKey(_hostKeys, press.kbd.keycode);
}

List<Event> EventManager::endActionsHeld(const Point &mouse) {
	Array<HardwareInput> inputs;
	List<Event> ended = _keymapper->endAllHeldActions(mouse, inputs);
	for (const HardwareInput &input : inputs) {
		if (input.type == HardwareInput::kTypeKey && !_hostKeys.contains(input.key.keycode))
			_hostKeys.push_back(input.key.keycode);
		else if (input.type == HardwareInput::kTypeMouseButton && input.button <= HardwareInput::kMouseMiddle)
			_hostButtons |= 1 << input.button;
	}
	return ended;
}

void EventManager::releaseWhatTheGameHolds(List<Event> &out) {
	List<Event> released;
	static const EventType kReleases[] = { EVENT_LBUTTONUP, EVENT_RBUTTONUP, EVENT_MBUTTONUP };
	for (EventType type : kReleases) {
		if (_buttonState & buttonOf(type, false)) {
			Event release(type);
			release.mouse = _mousePos;
			released.push_back(release);
		}
	}
	for (KeyCode key : _heldKeys) {
		Event release(EVENT_KEYUP);
		release.kbd = KeyState(key, defaultAsciiForKeyCode(key), _modifierState & KBD_STICKY);
		released.push_back(release);
	}
	for (const Event &release : released) {
		dropLaterRelease(release);
		out.push_back(release);
	}
}

void EventManager::dropLaterRelease(const Event &release) {
	const int button = buttonOf(release.type, false);
	if (button)
		_buttonState &= ~button;
	else
		forgetKey(_heldKeys, release.kbd.keycode);
	// The window's own release, when it came already, waits before the input's next press
	// (the key's repeats before it are let go with it).
	for (List<Event>::iterator it = _pending.begin(); it != _pending.end();) {
		const bool same = button ? ((buttonOf(it->type, true) | buttonOf(it->type, false)) & button) != 0
		                         : (it->type == EVENT_KEYDOWN || it->type == EVENT_KEYUP) &&
		                               it->kbd.keycode == release.kbd.keycode;
		if (!same) {
			++it;
		} else if (it->type == EVENT_KEYDOWN && it->kbdRepeat) {
			it = _pending.erase(it);
		} else if (it->type == release.type) {
			_pending.erase(it);
			return;
		} else {
			break;
		}
	}
	if (button)
		_hostButtons |= button;
	else if (!_hostKeys.contains(release.kbd.keycode))
		_hostKeys.push_back(release.kbd.keycode);
}

List<Event> EventManager::inputTakenByHost(const Event &input) {
	StackLock lock(_mutex);
	List<Event> ended;
	if (input.type == EVENT_FOCUS_LOST) {
		// The window lost the input while the dialog was open: what the game held is let go
		// once the dialog closed, as without the dialog.
		ended = endActionsHeld(_mousePos);
		for (const Event &r : ended) {
			// Not the game's release twice over.
			if (const int button = buttonOf(r.type, false))
				_buttonState &= ~button;
			else if (r.type == EVENT_KEYUP)
				forgetKey(_heldKeys, r.kbd.keycode);
		}
		releaseWhatTheGameHolds(ended);
		pendingChanged();
		return ended;
	}
	// A press the host takes (the click on Resume, the Return that closes a message) closes
	// the dialog before its release comes: the release is dropped when it comes, not handed to
	// the game as one of an input it never saw pressed. What the game holds already is left to
	// it.
	if (const int pressed = buttonOf(input.type, true)) {
		if (!(_buttonState & pressed))
			_hostButtons |= pressed;
		return ended;
	}
	if (input.type == EVENT_KEYDOWN) {
		if (!input.kbdRepeat && !_heldKeys.contains(input.kbd.keycode) && !_hostKeys.contains(input.kbd.keycode))
			_hostKeys.push_back(input.kbd.keycode);
		return ended;
	}
	const Event &release = input;
	if (takeHostRelease(release))
		return ended;
	ended = _keymapper->endHeldAction(release);
	if (!ended.empty())
		return ended;
	// A key or button the game got unmapped and still takes for held (a piece dragged, a key
	// walking the hero) is released to it as well, once.
	const int button = buttonOf(release.type, false);
	if (button && (_buttonState & button)) {
		_buttonState &= ~button;
		ended.push_back(release);
	} else if (release.type == EVENT_KEYUP && _heldKeys.contains(release.kbd.keycode)) {
		forgetKey(_heldKeys, release.kbd.keycode);
		ended.push_back(release);
	}
	return ended;
}

bool EventManager::isDebuggerKey(const KeyState &key) {
	return key.keycode == KEYCODE_d && (key.flags & KBD_NON_STICKY) == (KBD_CTRL | KBD_ALT);
}

} // End of namespace Common
