/*
 * Marks when a frame is due and counts frames from the game's clock; delay runs on the host's
 * clock instead.
 */
#include "zandori/chrono.h"

#include "common/events.h"
#include "common/system.h"
#include "graphics/screen.h"

#include "zandori/zandori.h"

namespace Zandori {

uint32 ChronoManager::now() {
	if (g_engine && g_engine->_chrono)
		return g_engine->_chrono->gameMillis(g_engine->getUnpausedMillis());
	return g_engine ? g_engine->getUnpausedMillis() : g_system->getMillis();
}

uint32 ChronoManager::gameMillis(uint32 engineMillis) {
	return (uint32)_clock.count(engineMillis);
}

void ChronoManager::updateChrono() {
	const uint32 now = ChronoManager::now();
	// The unsigned difference stays right when the millisecond counter wraps. At speed 4 the limit
	// is 55 / 4 = 13.
	if (now - _lastTick >= kFrameMillis / _speed) {
		_tickReady = true;
		if (!_paused)
			_frameCount++;
		_lastTick = now;
	} else {
		_tickReady = false;
	}
}

void ChronoManager::delay(uint32 ms) {
	const uint32 start = g_system->getMillis();
	ms /= _speed;
	while (g_system->getMillis() - start < ms && !(g_engine && g_engine->shouldQuit())) {
		// Events polled here are dropped, so input during a delay is lost. A quit ends the wait
		// early.
		Common::Event e;
		while (g_system->getEventManager()->pollEvent(e)) {
		}
		if (g_engine && g_engine->_screen)
			g_engine->_screen->update();
	}
}

} // End of namespace Zandori
