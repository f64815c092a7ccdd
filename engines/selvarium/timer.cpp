// The script timer, the timed target test, the waiting loops and the lock keys.
#include "selvarium/selvarium.h"

#include "common/debug.h"
#include "common/events.h"
#include "common/game-clock.h"
#include "common/keyboard.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "graphics/screen.h"

namespace Selvarium {

namespace {

enum { kTimerRunning = 1, kTimerPaused = 2, kTimerArmed = 4 };

// The host key code of each lock-key slot: Escape, F1 to F10, Return, Tab.
const int kLockKeyCodes[kNumLockKeys] = {
	Common::KEYCODE_ESCAPE, Common::KEYCODE_F1, Common::KEYCODE_F2, Common::KEYCODE_F3, Common::KEYCODE_F4,
	Common::KEYCODE_F5, Common::KEYCODE_F6, Common::KEYCODE_F7, Common::KEYCODE_F8, Common::KEYCODE_F9,
	Common::KEYCODE_F10, Common::KEYCODE_RETURN, Common::KEYCODE_TAB
};

} // End of anonymous namespace

void SelvariumEngine::startTimer(float seconds, bool shown, const Common::String &warp) {
	_timer = _initialTimer = seconds;
	_timerFlags = kTimerRunning | kTimerArmed;
	_timerShown = shown;
	_timerWarp = warp;
}

void SelvariumEngine::pauseTimer(bool paused, bool disarmed) {
	if (_timerFlags == 0)
		return;
	if (paused)
		_timerFlags |= kTimerPaused;
	else
		_timerFlags &= ~kTimerPaused;
	if (disarmed)
		_timerFlags &= ~kTimerArmed;
	else
		_timerFlags |= kTimerArmed;
}

void SelvariumEngine::killTimer() {
	_timerFlags = 0;
	_timerShown = false;
	_timerWarp.clear();
}

void SelvariumEngine::tickTimer(float dt) {
	if (_timerFlags == 0)
		return;
	if (!(_timerFlags & kTimerPaused)) {
		if (dt >= _timer)
			_timer = 0.0f;
		else
			_timer -= dt;
		debug("timer tick %g", _timer);
	}
	if ((_timerFlags & kTimerArmed) && _timer <= 0.0f) {
		debug("timer trigger");
		Common::String warp = _timerWarp;
		killTimer();
		if (!warp.empty())
			goToWarp(warp, false);
		else
			scheduleTest(99);
	}
}

void SelvariumEngine::startCible(const Common::String &name, int32 period, const Common::Array<int32> &windows) {
	debug("StartCible %s %d", name.c_str(), period);
	_cibleActive = true;
	// Counted on the unpaused clock: the host's menu open holds the target where it was.
	_cibleStart = getUnpausedMillis();
	_ciblePeriod = period;
	_cibleWindows = windows;
}

void SelvariumEngine::stopCible() {
	debug("StopCible");
	_cibleActive = false;
}

void SelvariumEngine::testCible(const Common::String &hitVar, const Common::String &missVar) {
	debug("TestCible %s %s", hitVar.c_str(), missVar.c_str());
	if (!_cibleActive)
		return;
	bool hit = false;
	// Milliseconds in 64 bits: a long period or window given in seconds would overflow 32.
	int64 p = (int64)_ciblePeriod * 1000;
	if (p > 0) {
		int64 t = (int64)(uint32)(getUnpausedMillis() - _cibleStart) % p;
		for (uint i = 0; i + 1 < _cibleWindows.size() && _cibleWindows[i] != 0; i += 2) {
			if (t > (int64)_cibleWindows[i] * 1000 && t < (int64)_cibleWindows[i + 1] * 1000) {
				hit = true;
				break;
			}
		}
	}
	setVariable(hitVar, hit ? 1 : 0);
	setVariable(missVar, hit ? 0 : 1);
}

uint SelvariumEngine::waitFrame(uint lastFrameMs) {
	renderVR((float)lastFrameMs / 1000.0f);
	Common::EventManager *events = g_system->getEventManager();
	Common::Event event;
	while (events && events->pollEvent(event))
		processGenericEvents(event);
	drawAudioSubtitles();
	return presentFrame();
}

void SelvariumEngine::until(const Common::String &varName, int32 value) {
	debug("until %s %d", varName.c_str(), value);
	uint f = 0;
	const CommandLoop loop(*this);
	while (!shouldQuit() && getVariable(varName) != value) {
		if (!_variables.declared(varName) || !_vr.animationWillSet(varName, value)) {
			Common::fileWarning(scriptFileName(), "it waits for %s to be %d, which no animation playing in %s sets: the wait ends",
			                    varName.c_str(), value, _warp ? _warp->vrFile.c_str() : "the picture");
			return;
		}
		f = waitFrame(f);
	}
}

void SelvariumEngine::wait(float seconds) {
	debug("wait %gs", seconds);
	// The host's menu, open during the wait, does not shorten it, nor a load from it; nor
	// does the program standing still (the machine suspended, a disk holding it): the wait
	// goes on where it was at the wake.
	Common::GameClock clock(1000);
	const uint64 start = clock.count(getUnpausedMillis());
	// A negative (or NaN) duration waits no time; one beyond the clock's range waits as long
	// as the clock can count.
	float ms = seconds * 1000.0f;
	uint32 d = 0;
	if (ms >= 4294967295.0f)
		d = 0xFFFFFFFFu;
	else if (ms > 0.0f)
		d = (uint32)ms;
	uint f = 0;
	const CommandLoop loop(*this);
	while (!shouldQuit() && clock.count(getUnpausedMillis()) - start < d)
		f = waitFrame(f);
}

int SelvariumEngine::lockKeySlot(int keycode) {
	for (int i = 0; i < kNumLockKeys; i++)
		if (kLockKeyCodes[i] == keycode)
			return i;
	return -1;
}

void SelvariumEngine::lockKey(int32 slot, const Common::String &warp) {
	debug("lock key %d %s", slot, warp.c_str());
	if (slot < 0 || slot >= kNumLockKeys) {
		warning("lock key %d out of range", slot);
		return;
	}
	_lockKeys[slot] = warp;
}

const Common::String &SelvariumEngine::lockKeyWarp(int32 slot) const {
	static const Common::String kNone;
	return slot >= 0 && slot < kNumLockKeys ? _lockKeys[slot] : kNone;
}

void SelvariumEngine::resetLockKey() {
	debug("resetlockkey");
	_prevWarp = -1;
}

} // End of namespace Selvarium
