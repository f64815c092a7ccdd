#ifndef BENCH_DEMO_FRAMES_H
#define BENCH_DEMO_FRAMES_H

// An engine playing its demo game headless, one benchmark iteration a frame: the time from one
// presented frame to the next, which is the engine's tick, its drawing and the presentation
// (the fake clock's waits cost nothing). The demo is played again from the start as often as
// the benchmark asks for more frames; the first frames of every run (loading) are not timed.
#include "bench.h"

#include "backends/headless/headless-system.h"
#include "common/str.h"
#include "engines/engine.h"
#include "testing/testing.h"

#include <chrono>

namespace Bench {

struct DemoFrames {
	benchmark::State *state = nullptr;
	uint32 skip = 0;
	bool open = false; // an iteration is being timed
	bool done = false;
	std::chrono::steady_clock::time_point last;

	static void hook(Backends::HeadlessSystem &system, void *refCon) {
		DemoFrames *d = (DemoFrames *)refCon;
		const std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
		// Frame n's time runs from frame n - 1 of the same run.
		if (system.frameCount() > d->skip + 1 && !d->done) {
			if (d->open)
				d->state->SetIterationTime(std::chrono::duration<double>(now - d->last).count());
			d->open = d->state->KeepRunning();
			d->done = !d->open;
		}
		if (d->done)
			system.quit();
		d->last = std::chrono::steady_clock::now();
	}
};

// makeEngine(host) writes the demo into host.gameDir(), loads its events and returns the engine.
template<class MakeEngine>
void playDemoFrames(benchmark::State &state, MakeEngine makeEngine, uint32 skipFrames = 30) {
	DemoFrames d;
	d.state = &state;
	d.skip = skipFrames;
	while (!d.done) {
		Testing::TestHost host;
		Engine *engine = makeEngine(host);
		if (!engine) {
			state.SkipWithError("the demo could not be started");
			return;
		}
		host.system().setKeepAllFrames(false);
		host.system().setFrameHook(&DemoFrames::hook, &d);
		Engine::resetQuitState();
		engine->run();
		delete engine;
	}
}

} // End of namespace Bench

#endif
