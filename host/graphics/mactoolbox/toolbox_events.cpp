// The Toolbox's event queue, ticks and the passes of the host's screen and event handling.

#include "graphics/mactoolbox/toolbox.h"

#include "common/events.h"
#include "common/system.h"
#include "engines/engine.h"

namespace Graphics {
namespace MacToolbox {

namespace {

// The Mac's queue keeps its newest events when it overflows; so does ours.
const uint32 kQueueSize = 64;

bool inMask(int32 mask, uint16 kind) {
	return kind < 32 && (((uint32)mask >> kind) & 1) != 0;
}

uint16 modifiersOfKeyFlags(uint8 flags) {
	uint16 m = 0;
	if (flags & Common::KBD_META)
		m |= cmdKey;
	if (flags & Common::KBD_SHIFT)
		m |= shiftKey;
	if (flags & Common::KBD_CAPS)
		m |= alphaLock;
	if (flags & Common::KBD_ALT)
		m |= optionKey;
	if (flags & Common::KBD_CTRL)
		m |= controlKey;
	return m;
}

// The character a key gives on the Mac: the host's, with the Mac codes of the arrow and enter
// keys.
byte macCharOfKey(const Common::KeyState &kbd) {
	switch (kbd.keycode) {
	case Common::KEYCODE_LEFT: return 28;
	case Common::KEYCODE_RIGHT: return 29;
	case Common::KEYCODE_UP: return 30;
	case Common::KEYCODE_DOWN: return 31;
	case Common::KEYCODE_KP_ENTER: return 3;
	default: break;
	}
	if (kbd.ascii < 0x80)
		return (byte)kbd.ascii;
	// Other characters as the Mac's character set has them ('?' when it lacks one).
	Common::U32String u;
	u += (uint32)kbd.ascii;
	Common::String mac = u.encode(Common::kMacRoman);
	return mac.empty() ? 0 : (byte)mac[0];
}

// The milliseconds the ticks count: the running engine's unpaused clock, which stands still
// while the host's menu or another of its dialogs holds the game paused, so that a wait
// measured in ticks neither runs on nor ends under the menu; the host's clock when no engine
// runs.
uint32 tickMillis() {
	return g_engine ? g_engine->getUnpausedMillis() : g_system->getMillis();
}

} // End of anonymous namespace

uint32 TickClock::ticksAt(uint32 millis) {
	return (uint32)(_millis.extend(millis) * 60 / 1000);
}

uint32 TickClock::millisToNextTickAt(uint32 millis) {
	const uint64 now = _millis.extend(millis);
	const uint64 nextTick = now * 60 / 1000 + 1;
	return (uint32)((nextTick * 1000 + 59) / 60 - now);
}

uint32 Toolbox::TickCount() const {
	return _ticks.ticksAt(tickMillis());
}

Common::Point Toolbox::mousePos() const {
	Common::EventManager *em = g_system->getEventManager();
	return em ? em->getMousePos() : Common::Point();
}

uint16 Toolbox::currentModifiers() const {
	return (uint16)((_buttonDown ? 0 : btnState) | _keyModifiers);
}

bool Toolbox::hostQuitPending() const {
	return Engine::shouldQuit();
}

void Toolbox::cancelHostQuit() {
	Engine::resetQuitState();
	for (uint32 i = 0; i < _queue.size();) {
		if (_queue[i].what == kHostQuitEvt || _queue[i].what == kHostReturnToLauncherEvt)
			_queue.remove_at(i);
		else
			++i;
	}
	_quitQueued = false;
}

void Toolbox::queueEvent(const EventRecord &event) {
	if (_queue.size() >= kQueueSize)
		_queue.remove_at(0);
	_queue.push_back(event);
}

void Toolbox::serveHostEvents() {
	Common::EventManager *em = g_system->getEventManager();
	if (!em)
		return;
	if (!hostQuitPending())
		_quitQueued = false;
	// A quit still pending is handed out again as the first event of every drain: that one is no
	// new request. Any other quit event is one (the window closed again, say).
	bool redelivery = em->shouldQuit();
	auto queueQuit = [this](bool toLauncher) {
		_quitQueued = true;
		EventRecord quit;
		quit.what = toLauncher ? kHostReturnToLauncherEvt : kHostQuitEvt;
		quit.when = TickCount();
		quit.where = mousePos();
		quit.modifiers = currentModifiers();
		queueEvent(quit);
	};
	Common::Event ev;
	while (em->pollEvent(ev)) {
		const bool again = redelivery;
		redelivery = false;
		EventRecord rec;
		rec.when = TickCount();
		rec.where = em->getMousePos();
		switch (ev.type) {
		case Common::EVENT_LBUTTONDOWN:
		case Common::EVENT_LBUTTONUP:
			_buttonDown = ev.type == Common::EVENT_LBUTTONDOWN;
			_keyModifiers = modifiersOfKeyFlags((uint8)em->getModifierState());
			rec.what = _buttonDown ? mouseDown : mouseUp;
			rec.where = ev.mouse;
			rec.modifiers = currentModifiers();
			queueEvent(rec);
			break;
		case Common::EVENT_KEYDOWN:
			_keyModifiers = modifiersOfKeyFlags(ev.kbd.flags);
			rec.what = ev.kbdRepeat ? autoKey : keyDown;
			rec.message = macCharOfKey(ev.kbd) | ((uint32)(ev.kbd.keycode & 0xFF) << 8);
			rec.modifiers = currentModifiers();
			queueEvent(rec);
			break;
		case Common::EVENT_KEYUP:
			// Key-up events are not posted (as the Mac's system event mask has it).
			_keyModifiers = modifiersOfKeyFlags(ev.kbd.flags);
			break;
		case Common::EVENT_FOCUS_LOST:
			_buttonDown = false;
			break;
		case Common::EVENT_SCREEN_CHANGED:
			// The screen was made anew: the window's content has to be drawn again.
			_gameWindow.updatePending = true;
			break;
		case Common::EVENT_QUIT:
		case Common::EVENT_RETURN_TO_LAUNCHER:
			// The game gets one quit event per request of the host.
			if (!again || !_quitQueued)
				queueQuit(ev.type == Common::EVENT_RETURN_TO_LAUNCHER);
			break;
		default:
			break;
		}
	}
	// A request made without an event (the host's main menu, the engine's own quit).
	if (hostQuitPending() && !_quitQueued)
		queueQuit(Engine::shouldReturnToLauncher());
}

bool Toolbox::GetNextEvent(int32 mask, EventRecord &event) {
	serveHostEvents();
	for (uint32 i = 0; i < _queue.size(); ++i) {
		if (inMask(mask, _queue[i].what)) {
			event = _queue[i];
			_queue.remove_at(i);
			return true;
		}
	}
	if (_gameWindow.updatePending && inMask(mask, updateEvt)) {
		event = EventRecord();
		event.what = updateEvt;
		event.window = &_gameWindow;
		event.when = TickCount();
		event.where = mousePos();
		event.modifiers = currentModifiers();
		return true;
	}
	event = EventRecord();
	event.what = nullEvent;
	event.when = TickCount();
	event.where = mousePos();
	event.modifiers = currentModifiers();
	return false;
}

// The host's quit requests are not flushed: a request stands until the game answers it.
void Toolbox::FlushEvents(int32 whichMask, int32 stopMask) {
	serveHostEvents();
	for (uint32 i = 0; i < _queue.size();) {
		if (inMask(stopMask, _queue[i].what))
			break;
		const bool quit = _queue[i].what == kHostQuitEvt || _queue[i].what == kHostReturnToLauncherEvt;
		if (!quit && inMask(whichMask, _queue[i].what))
			_queue.remove_at(i);
		else
			++i;
	}
}

void Toolbox::BeginUpdate(WindowRecord *window) {
	if (window)
		window->updatePending = false;
}

void Toolbox::EndUpdate(WindowRecord *window) {
	(void)window;
}

void Toolbox::hostPass() {
	++_passes;
	if (_presentProc)
		_presentProc(_presentRefCon);
	else
		g_system->updateScreen();
	// Up to the next tick, so that a pass lasts at most a tick and waits measured in passes keep
	// the pace of the Mac's.
	g_system->delayMillis(_ticks.millisToNextTickAt(tickMillis()));
	serveHostEvents();
}

void Toolbox::Delay(uint32 ticks, uint32 *finalTicks) {
	uint32 end = TickCount() + ticks;
	do {
		hostPass();
	} while (!Common::timeReached(TickCount(), end));
	if (finalTicks)
		*finalTicks = TickCount();
}

} // End of namespace MacToolbox
} // End of namespace Graphics
