#ifndef BENCH_DEMO_FRAMES_H
#define BENCH_DEMO_FRAMES_H

// An engine playing its demo game headless, one benchmark iteration a frame: the time from one
// presented frame to the next, which is the engine's tick, its drawing and the presentation
// (the fake clock's waits cost nothing), less the time spent mixing the sound the frame's game
// time asked for. That sound is measured apart (DemoSound): its mixing time per second of sound
// it made, a share of one core. DemoSixtieth makes an iteration of each sixtieth of a second of
// game time instead, with the cost of every frame presented in it: a loop that presents frames
// faster than a display shows them, or the same view again, pays for each. The demo is played
// again from the start as often as the benchmark asks for more frames; the first frames of
// every run (loading) are not timed. A benchmark may sort the frames into kinds (kindOf, called
// as each frame is presented: 0 for a plain frame, others for frames that saved the game, say)
// and time only those of one kind (wanted).
#include "common/ptr.h"
#include "bench.h"

#include "backends/headless/headless-system.h"
#include "common/str.h"
#include "engines/engine.h"
#include "testing/testing.h"

#include <chrono>

namespace Bench {

enum DemoMeasure { DemoFrame, DemoSound, DemoSixtieth };

struct DemoFrames {
	benchmark::State *state = nullptr;
	DemoMeasure measure = DemoFrame;
	uint32 skip = 0;
	bool open = false; // an iteration is being timed
	bool done = false;
	std::chrono::steady_clock::time_point last;
	double lastSound = 0;
	uint64 lastRendered = 0;
	// DemoSixtieth: the game time and the cost of the frames not yet counted in an iteration.
	uint32 lastMillis = 0;
	double pendingSeconds = 0, pendingGameSeconds = 0;
	int (*kindOf)(void *) = nullptr;
	void *kindRefCon = nullptr;
	int wanted = 0;
	// Frames of the wanted kind met in the current run.
	uint32 wantedSeen = 0;

	static void hook(Backends::HeadlessSystem &system, void *refCon) {
		DemoFrames *d = (DemoFrames *)refCon;
		const std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
		const double sound = system.soundRenderSeconds();
		const uint64 rendered = system.renderedFrames();
		// A frame that made no sound adds its (nil) mixing to the next one's.
		if (d->measure == DemoSound && d->open && rendered == d->lastRendered)
			return;
		// Frame n's time runs from frame n - 1 of the same run.
		if (system.frameCount() > d->skip + 1 && !d->done && d->measure == DemoSixtieth) {
			d->wantedSeen++;
			if (d->open) {
				const double cost = std::chrono::duration<double>(now - d->last).count() - (sound - d->lastSound);
				d->pendingSeconds += cost > 0 ? cost : 0;
				d->pendingGameSeconds += (system.getMillis() - d->lastMillis) / 1000.0;
			}
			// Each whole sixtieth of game time takes its share of what the frames in it cost.
			const double sixtieth = 1.0 / 60;
			while (!d->open || d->pendingGameSeconds >= sixtieth) {
				if (d->open) {
					const double share = d->pendingSeconds * sixtieth / d->pendingGameSeconds;
					d->state->SetIterationTime(share);
					d->pendingSeconds -= share;
					d->pendingGameSeconds -= sixtieth;
				}
				d->open = d->state->KeepRunning();
				d->done = !d->open;
				if (d->done)
					break;
			}
		} else if (system.frameCount() > d->skip + 1 && !d->done) {
			// A frame of another kind leaves the iteration open for the next one that is wanted.
			const int kind = d->kindOf ? d->kindOf(d->kindRefCon) : 0;
			if (d->open && kind != d->wanted) {
				d->lastSound = system.soundRenderSeconds();
				d->lastRendered = system.renderedFrames();
				d->lastMillis = system.getMillis();
				d->last = std::chrono::steady_clock::now();
				return;
			}
			d->wantedSeen++;
			if (d->open) {
				double seconds;
				if (d->measure == DemoSound)
					seconds = (sound - d->lastSound) * (double)system.outputRate() / (double)(rendered - d->lastRendered);
				else
					seconds = std::chrono::duration<double>(now - d->last).count() - (sound - d->lastSound);
				d->state->SetIterationTime(seconds > 0 ? seconds : 0);
			}
			d->open = d->state->KeepRunning();
			d->done = !d->open;
		}
		if (d->done)
			system.quit();
		d->lastSound = system.soundRenderSeconds();
		d->lastRendered = system.renderedFrames();
		d->lastMillis = system.getMillis();
		d->last = std::chrono::steady_clock::now();
	}
};

// makeEngine(host) writes the demo into host.gameDir(), loads its events and returns the engine.
template<class MakeEngine>
void playDemo(benchmark::State &state, DemoMeasure measure, MakeEngine makeEngine, uint32 skipFrames = 30,
              int (*kindOf)(void *) = nullptr, void *kindRefCon = nullptr, int wanted = 0) {
	DemoFrames d;
	d.state = &state;
	d.measure = measure;
	d.skip = skipFrames;
	d.kindOf = kindOf;
	d.kindRefCon = kindRefCon;
	d.wanted = wanted;
	if (measure == DemoSound)
		floorIs(state, "one second");
	while (!d.done) {
		Testing::TestHost host;
		Common::ScopedPtr<Engine> engine(makeEngine(host));
		if (!engine) {
			state.SkipWithError("the demo could not be started");
			return;
		}
		host.system().setKeepAllFrames(false);
		host.system().setFrameHook(&DemoFrames::hook, &d);
		Engine::resetQuitState();
		d.wantedSeen = 0;
		engine->run();
		if (!d.done && !d.wantedSeen) {
			state.SkipWithError("the demo shows no frame of this kind");
			return;
		}
	}
}

} // End of namespace Bench

#endif
