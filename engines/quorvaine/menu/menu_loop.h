#ifndef QUORVAINE_MENU_MENU_LOOP_H
#define QUORVAINE_MENU_MENU_LOOP_H

#include "common/error.h"
#include "common/events.h"
#include "common/system.h"
#include "engines/engine.h"
#include "graphics/framelimiter.h"

#include <type_traits>

#include "quorvaine/flow.h"

namespace Quorvaine {

// What one event does to a modal menu loop.
enum MenuLoopStep {
	kMenuLoopContinue = 0, // keep going
	kMenuLoopFinish = 1    // leave the loop with the error the handler set
};

const uint kMenuFramesPerSecond = 60;

// The loop every modal menu screen shares: until the host asks to quit, draw when `redraw` is
// set (and clear it), hand every pending event first to the flow's system filter (a quit or a
// return to the launcher ends the loop without error) and then to `onEvent`, and once the queue
// is empty run `idle` (which may end the loop too when it takes the error argument `onEvent`
// takes); passes are paced at 60 a second. A screen open over a room closes, without error, once
// a game is loaded over that room, before it takes any event that comes after the load.
template<class Draw, class OnEvent, class Idle>
Common::Error runMenuLoop(Flow &flow, bool &redraw, Draw draw, OnEvent onEvent, Idle idle) {
	Graphics::FrameLimiter limiter(g_system, kMenuFramesPerSecond, true);
	Common::EventManager *events = g_system ? g_system->getEventManager() : nullptr;
	while (!Engine::shouldQuit()) {
		if (flow.hasGameLoadedOverRoom())
			return Common::Error(Common::kNoError);
		if (redraw) {
			redraw = false;
			draw();
		}
		if (events) {
			Common::Event event;
			while (events->pollEvent(event)) {
				if (flow.hasGameLoadedOverRoom())
					return Common::Error(Common::kNoError);
				Common::Error error(Common::kNoError);
				if (flow.handleSystemEvent(event, error))
					return error;
				if (onEvent(event, error) == kMenuLoopFinish)
					return error;
			}
		}
		if constexpr (std::is_invocable_r<MenuLoopStep, Idle, Common::Error &>::value) {
			Common::Error error(Common::kNoError);
			if (idle(error) == kMenuLoopFinish)
				return error;
		} else {
			idle();
		}
		limiter.delayBeforeSwap();
		limiter.startFrame();
	}
	return Common::Error(Common::kNoError);
}

// Return and keypad Enter both activate.
inline bool isEnterKey(const Common::Event &event) {
	return event.kbd.keycode == Common::KEYCODE_RETURN || event.kbd.keycode == Common::KEYCODE_KP_ENTER;
}

} // End of namespace Quorvaine

#endif
