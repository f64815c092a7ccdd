// The emulated CD-i player's operating-system layer: signals, the per-field interrupt list,
// the field timers, the blocking waits, device names and path calls, and the heartbeat, the
// one place where emulated time moves on.

#include "common/events.h"
#include "common/keyboard.h"
#include "common/system.h"
#include "common/textconsole.h"

#include "quon/cdi/compositor.h"
#include "quon/cdi/devices.h"
#include "quon/quon.h"
#include "quon/xplib/xplib.h"

namespace Quon {

namespace {

const int32 kSignalBase = 0x100;
// Bit 8 and bits 2 to 6. Valid codes thus run from 0x100 to 0x17C in steps of 4: 0x108 names slot
// 2, while 0x102 is refused.
const uint32 kSignalBits = 0x17C;

// The slot a valid signal code names, or -1.
int signalSlot(int32 code) {
	if (code <= 0xFF || ((uint32)code & ~kSignalBits) != 0)
		return -1;
	int slot = (code - kSignalBase) / 4;
	return slot < QuonEngine::kSignalSlots ? slot : -1;
}

// The pad key of a host arrow key, or 0.
int32 padKeyOf(int keycode) {
	switch (keycode) {
	case Common::KEYCODE_UP:
		return CdiPointer::kPadUp;
	case Common::KEYCODE_DOWN:
		return CdiPointer::kPadDown;
	case Common::KEYCODE_RIGHT:
		return CdiPointer::kPadRight;
	case Common::KEYCODE_LEFT:
		return CdiPointer::kPadLeft;
	default:
		return 0;
	}
}

} // End of anonymous namespace

void dispatchSignalCb(int32 signal) {
	if (g_engine)
		g_engine->dispatchSignal(signal);
}

// Takes an argument it does not use so that it fits the signal handler type, which passes one.
void videoSigCb(int32 ignored) {
	(void)ignored;
	if (g_engine)
		g_engine->videoSig();
}

bool QuonEngine::initQUON() {
	initGraphicsCDi();
	showBumper();
	createSoundMap();
	initInterrupts();
	initColor();
	initInput();
	_xp->randomize();
	return true;
}

bool QuonEngine::initInterrupts() {
	_curIntState->ticks = 0;
	_curIntState->tickStep = 1;
	_curIntState->countStep = 1;
	return true;
}

// Appends at the tail, so callbacks run in the order in which their nodes were added. The list
// links the caller's node itself, which must stay alive while listed and must not be in the list
// already, as its next link is overwritten.
void QuonEngine::addIntNode(IntNode *node) {
	if (!node)
		return;
	node->next = nullptr;
	IntNode **link = &_intList;
	while (*link)
		link = &(*link)->next;
	*link = node;
}

void QuonEngine::deleteIntNode(IntNode *node) {
	if (!node)
		return;
	for (IntNode **link = &_intList; *link; link = &(*link)->next) {
		if (*link == node) {
			*link = node->next;
			node->next = nullptr;
			return;
		}
	}
}

// Uses the lowest free slot; the third slot gives 0x108. The result 0 means that all slots are
// taken.
int32 QuonEngine::addSignal(SignalHandler handler, int32 argument) {
	for (int s = 0; s < kSignalSlots; s++) {
		if (!_signals[s].handler) {
			_signals[s].handler = handler;
			_signals[s].argument = argument;
			return kSignalBase + 4 * s;
		}
	}
	return 0;
}

// Codes up to 0xFF are ignored without a warning, so the 0 of a failed addSignal() may be passed
// in. The busy flag is left alone because a handler may remove itself while dispatchSignal() is
// still running it.
void QuonEngine::removeSignal(int32 code) {
	if (code <= 0xFF)
		return;
	int slot = signalSlot(code);
	if (slot < 0) {
		warning("QuonEngine::removeSignal(): The signal code 0x%X is out of range", (uint32)code);
		return;
	}
	SignalSlot &s = _signals[slot];
	s.handler = nullptr;
	s.argument = 0;
	s.deferred = 0;
}

// Runs a handler without ever nesting it in itself. A signal that arrives while its handler is
// busy is counted and run afterwards: two arrivals during the first run make three runs in all.
void QuonEngine::dispatchSignal(int32 code) {
	int slot = signalSlot(code);
	if (slot < 0 || !_signals[slot].handler) {
		warning("QuonEngine::dispatchSignal(): The signal code 0x%X has no handler", (uint32)code);
		return;
	}
	SignalSlot &s = _signals[slot];
	if (s.busy) {
		if (code == _videoSignal) {
			// A field that arrives while the field interrupt runs is not queued.
			_cdiCompositor->dcSsig(_videoPath, code, 0);
		} else if (s.deferred < kMaxDeferredSignals) {
			s.deferred++;
		} else {
			warning("QuonEngine::dispatchSignal(): The deferred signal queue of the slot %d is full", slot);
		}
		return;
	}
	s.busy = true;
	s.handler(s.argument);
	// The handler is tested on every round, since a run may have removed it.
	while (s.deferred != 0 && s.handler) {
		s.deferred--;
		s.handler(s.argument);
	}
	// The field interrupt counts the writes of what it calls itself.
	if (code != _videoSignal)
		_cdiCompositor->notePlaneWrites();
	s.deferred = 0;
	s.busy = false;
}

void QuonEngine::videoSig() {
	IntState &state = *_curIntState;
	// Page-flip timing: a pending flip completes once the flip interval has run out.
	bool mayComplete = state.countdown < 0;
	// With a countdown of 2, the first field leaves 1 and the second reaches 0, which completes a
	// pending flip and reloads the count. With no flip pending it sinks to -1 and rests there, so
	// a later flip completes at the next field.
	if (state.countdown >= 0) {
		state.countdown--;
		mayComplete = state.countdown <= 0;
	}
	if (mayComplete && _flipPending) {
		_flipPending = false;
		state.countdown = state.countdownReload;
	}

	// A flip deferred with its colours: the line tables swap and the colours go up together.
	if (_deferredLct != 0) {
		setLCT(_deferredLct);
		_deferredLct = 0;
		_colorChanged |= 1;
	}

	// Nodes appended by a callback are reached in the same pass.
	for (IntNode *node = _intList; node; node = node->next) {
		if (node->flags & IntNode::kFlagDisabled)
			continue;
		// A node without this flag runs once in every reload fields: from 3 the countdown goes 2,
		// 1, 0, and the callback runs on the third field.
		if (!(node->flags & IntNode::kFlagEveryField)) {
			node->countdown--;
			if (node->countdown > 0)
				continue;
			node->countdown = node->reload;
		}
		if (node->callback) {
			node->callback();
			if (!node->countsItsWrites)
				_cdiCompositor->notePlaneWrites();
		} else
			warning("QuonEngine::videoSig(): The interrupt node has no function");
	}

	// Done after the callbacks, so colours they mark as changed go up in the same field, with one
	// upload for all of them.
	if (_colorChanged & 1) {
		_colorChanged &= ~1;
		uploadChangedColors();
	}

	state.ticks += state.tickStep;
	state.count += state.countStep;
	state.fieldCount++;
	// The field signal is requested again at the end of the field's work, with the new counts
	// already in place.
	_cdiCompositor->dcSsig(_videoPath, _videoSignal, 0);
}

// Once the window has lost the focus, the release of a held key or button may not arrive, and it
// would stay pressed. The pointers are tested so that this can be called without those objects.
void QuonEngine::releaseInput() {
	_hostButtons = 0;
	if (_cdiPointer)
		_cdiPointer->releaseAll();
	if (_xp)
		_xp->releaseInput();
}

// One heartbeat: host events first, then the disc, MPEG play, alarms and audio, and last the
// fields that have come due. Handlers called from here may wait and so enter it again, which
// _heartbeatDepth keeps track of.
void QuonEngine::pumpSignals() {
	_heartbeatDepth++;
	if (!_quietHeartbeat)
		_cdiCompositor->notePlaneWrites();
	// The quiet mark holds for one heartbeat; the next one counts as having plane writes unless it
	// is marked again.
	_quietHeartbeat = false;

	Common::Event event;
	while (!shouldQuit() && _eventMan && _eventMan->pollEvent(event)) {
		switch (event.type) {
		case Common::EVENT_KEYDOWN:
		case Common::EVENT_KEYUP: {
			bool down = event.type == Common::EVENT_KEYDOWN;
			int32 key = padKeyOf(event.kbd.keycode);
			if (key)
				_cdiPointer->setPadKey(key, down);
			else if (event.kbd.keycode == Common::KEYCODE_ESCAPE)
				_cdiPointer->setPadButton(down);
			break;
		}
		case Common::EVENT_MOUSEMOVE:
			_cdiPointer->setHostPointer(event.mouse.x, event.mouse.y);
			break;
		case Common::EVENT_LBUTTONDOWN:
		case Common::EVENT_LBUTTONUP:
		case Common::EVENT_RBUTTONDOWN:
		case Common::EVENT_RBUTTONUP: {
			_cdiPointer->setHostPointer(event.mouse.x, event.mouse.y);
			bool left = event.type == Common::EVENT_LBUTTONDOWN || event.type == Common::EVENT_LBUTTONUP;
			bool down = event.type == Common::EVENT_LBUTTONDOWN || event.type == Common::EVENT_RBUTTONDOWN;
			uint32 bit = left ? kHostLeftButton : kHostRightButton;
			_hostButtons = down ? (_hostButtons | bit) : (_hostButtons & ~bit);
			_cdiPointer->setButtons(_hostButtons);
			break;
		}
		case Common::EVENT_FOCUS_LOST:
			releaseInput();
			break;
		default:
			break;
		}
	}

	_cdiStreamPlayer->advance(gameMillis());
	// Only the outermost heartbeat moves MPEG play on.
	if (_heartbeatDepth == 1 && _cdiMpegPlayer)
		_cdiMpegPlayer->advance(gameMillis());

	// The time is read afresh, as signal handlers run by the disc may have taken a while.
	uint32 now = gameMillis();
	pumpAlarms(now);
	_cdiAudio->pump(now);

	if (!_clockStarted) {
		_fieldClockStart = now;
		_fieldsRun = 0;
		_clockStarted = true;
	}
	uint64 rate = _palMode ? 50 : 60;
	// The total is taken from the start of the clock, so rounding does not add up: at 60 fields a
	// second, 100 ms gives 6 and 110 ms still 6. The product is 64 bits wide to avoid an overflow.
	uint64 due = ((uint64)(uint32)(now - _fieldClockStart) * rate) / 1000;
	int32 n = (int32)((uint32)due - _fieldsRun);
	// Fields beyond the cap are counted as run but not run, so after a stall emulated time falls
	// behind instead of racing to catch up.
	if (n > kMaxFieldsPerHeartbeat) {
		_fieldsRun += (uint32)(n - kMaxFieldsPerHeartbeat);
		n = kMaxFieldsPerHeartbeat;
	}
	for (int32 i = 0; i < n && !shouldQuit(); i++) {
		// Counted before the dispatch, because a handler that waits enters a nested heartbeat,
		// which would otherwise find this field still due.
		_fieldsRun++;
		int32 code = _cdiCompositor->latchField();
		if (code != 0)
			dispatchSignal(code);
	}
	// However many fields were run, the picture is composed and shown once. With none due, the
	// short delay keeps waiting loops from taking all the processor time.
	if (n >= 1) {
		_cdiCompositor->runField();
		_cdiCompositor->present();
	} else {
		_system->delayMillis(1);
	}

	_heartbeatDepth--;
}

// The count is in heartbeats, not in a fixed unit of time. The first one notes plane writes, as
// the caller may have drawn since the last; the rest are quiet.
void QuonEngine::osSleep(int32 n) {
	for (int32 i = 0; i < n; i++) {
		if (i > 0)
			quietHeartbeat();
		else
			pumpSignals();
	}
}

// Waits for videoSig() to change the count n times. The test is for a difference, so a wrap of the
// 16-bit count does no harm. Several fields run in one heartbeat pass as one change, so more than
// n may go by. With quiet set, the first heartbeat does not note plane writes either.
void QuonEngine::waitFields(int32 n, bool quiet) {
	bool waited = quiet;
	for (int32 i = 0; i < n; i++) {
		int16 start = _curIntState->count;
		while (_curIntState->count == start && !shouldQuit()) {
			if (waited)
				quietHeartbeat();
			else
				pumpSignals();
			waited = true;
		}
	}
}

// Waits at least the given time while heartbeats go on. timeReached() compares in a way that
// allows the millisecond counter to wrap.
void QuonEngine::waitMilliseconds(uint32 ms) {
	uint32 deadline = gameMillis() + ms;
	bool waited = false;
	while (!Common::timeReached(gameMillis(), deadline) && !shouldQuit()) {
		if (waited)
			quietHeartbeat();
		else
			pumpSignals();
		waited = true;
		_system->delayMillis(1);
	}
}

Common::String QuonEngine::csdDevname(int32 type, int32 index) const {
	if (index != 1)
		return Common::String();
	switch (type) {
	case 2:
		return "/audio";
	case 3:
		return "/video";
	case 5:
		return "/pointer";
	default:
		return Common::String();
	}
}

Common::String QuonEngine::csdDevparam(const Common::String &name) const {
	if (name == "/video")
		return _palMode ? "TV 625" : "TV";
	return Common::String();
}

// Without an MPEG player the names stay empty, so the caller is given no MPEG device to open.
Common::String QuonEngine::csdDevnameMem(int32 ch, int32 index) const {
	if (!_cdiMpegPlayer || index != 1)
		return Common::String();
	if (ch == 'Z')
		return "/mv";
	if (ch == '[')
		return "/ma";
	return Common::String();
}

// The three exact names get fixed path numbers and open nothing. They must be tested before the
// general slash case, which would send them to the compositor; names without a leading slash are
// disc files.
int32 QuonEngine::osOpen(const Common::String &name, int32 mode) {
	(void)mode;
	if (name == "/mv")
		return kCdiMpegVideoPath;
	if (name == "/ma")
		return kCdiMpegAudioPath;
	if (name == "/audio")
		return kCdiAudioPath;
	if (name.hasPrefix("/"))
		return _cdiCompositor->openPath(name);
	return _cdiStreamPlayer->openPath(name);
}

// The fixed paths hold nothing to release. The number decides the rest: below kCdiFirstFilePath
// the path is the compositor's, from there on the disc's.
int32 QuonEngine::osClose(int32 path) {
	if (path == kCdiAudioPath || path == kCdiMpegVideoPath || path == kCdiMpegAudioPath)
		return 0;
	if (path < kCdiFirstFilePath)
		return _cdiCompositor->closePath(path);
	return _cdiStreamPlayer->closePath(path);
}

int32 QuonEngine::osLseek(int32 path, int32 offset, int32 mode) {
	// Only disc files seek.
	if (path < kCdiFirstFilePath) {
		_cdiCompositor->setErrno(kCdiErrBadPath);
		return -1;
	}
	return _cdiStreamPlayer->seekPath(path, offset, mode);
}

int32 QuonEngine::scAtten(int32 path, uint32 value) {
	if (path != kCdiAudioPath) {
		_cdiCompositor->setErrno(kCdiErrBadPath);
		return -1;
	}
	_cdiAudio->setAttenuation(value);
	return 0;
}

} // End of namespace Quon
