// Palette fades, the wait frame between rooms and the change of game disc.

#include "common/clock.h"
#include "common/debug.h"
#include "common/events.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "engines/engine.h"
#include "graphics/screen.h"

#include "quorvaine/flow.h"
#include "quorvaine/graphics/art.h"
#include "quorvaine/quorvaine.h"
#include "quorvaine/resource_manager.h"
#include "quorvaine/room/entity.h"
#include "quorvaine/room/entity_manager.h"
#include "quorvaine/room/game_clock.h"
#include "quorvaine/script/records.h"
#include "quorvaine/script/script.h"

namespace Quorvaine {

namespace {

// Fades palettes, bridges the change between two rooms, switches game discs, and holds the region
// tests and picture loaders that the screens use. The fades block the caller: each step shows a
// palette, then waitForFadeTick handles events until the step's time is up, so a quit is noticed
// halfway. beginRoomSetupTransition stores _transitionStartMillis and
// waitForRoomSetupTransitionHold uses it up, so they are called in that order, with the loading of
// the room in between.
const uint kPaletteSize = 768;

// Drains the host's events; true at a quit or return-to-launcher. With a flow its event filter
// sees every event (it keeps the mouse position); keys and clicks are swallowed.
bool pumpEvents(Flow *flow, Common::Error &error) {
	Common::EventManager *events = g_system ? g_system->getEventManager() : nullptr;
	if (!events)
		return false;
	Common::Event event;
	while (events->pollEvent(event)) {
		if (flow) {
			if (flow->handleSystemEvent(event, error))
				return true;
		} else if (event.type == Common::EVENT_QUIT || event.type == Common::EVENT_RETURN_TO_LAUNCHER) {
			error = Common::kNoError;
			return true;
		}
	}
	return false;
}

// Returns true when the fade should stop, false when the step has run its time. The target counts
// from startTick, which the callers take before they draw, so drawing time is part of the step and
// a slow frame shortens the wait.
bool waitForFadeTick(Flow *flow, uint32 startTick, Common::Error &error) {
	const uint32 target = startTick + Flow::kFadeStepTicks;
	bool waited = false;
	while (Common::timeAfter(target, getRuntimeClockTicks())) {
		waited = true;
		if (pumpEvents(flow, error) || Engine::shouldQuit())
			return true;
		// Sleeps a millisecond at a time, so the wait doesn't keep the processor busy and events
		// are still read often.
		g_system->delayMillis(1);
	}
	// A step whose frame took longer than the step (a slow machine) still hears a quit.
	if (!waited && (pumpEvents(flow, error) || Engine::shouldQuit()))
		return true;
	debugC(4, kRoomDebugScene, "Quorvaine: palette fade step tick=%u->%u interval=%u", startTick, getRuntimeClockTicks(),
	       Flow::kFadeStepTicks);
	return false;
}

void showScaledPalette(Graphics::Screen &screen, const byte *palette, float scale) {
	setScaledPalette(screen, palette, scale);
	screen.makeAllDirty();
	screen.update();
}

} // End of anonymous namespace

// The scale and the engine's gamma are multiplied into one factor: a scale of 0.6 with a gamma of
// 1.5 gives 0.9. Without an engine the gamma counts as 1. The palette passed in isn't changed, so
// it can be scaled afresh at each step.
void setScaledPalette(Graphics::Screen &screen, const unsigned char *palette, float scale) {
	const float gamma = g_engine ? g_engine->getGammaBrightnessScale() : 1.0f;
	byte display[kPaletteSize];
	buildQuorvaineDisplayPalette(palette, scale * gamma, display);
	screen.setPalette(display, 0, 256);
}

// Shows steps of 0.1 and then toScale itself, as the steps needn't land on it: from 0 to 0.25 it
// shows 0, 0.1, 0.2 and 0.25. Equal scales skip the loop and show the palette once. A quit ends
// the fade early, without the final palette.
void fadeScreenPalette(Flow *flow, Graphics::Screen &screen, const unsigned char *palette, float fromScale,
                       float toScale) {
	if (!palette)
		return;
	// Positions advance in double precision; the palette code takes them as floats.
	const double step = fromScale < toScale ? 0.1 : -0.1;
	Common::Error error = Common::kNoError;
	for (double v = fromScale; (step > 0.0 && v < toScale) || (step < 0.0 && v > toScale); v += step) {
		const uint32 tick = getRuntimeClockTicks();
		showScaledPalette(screen, palette, (float)v);
		if (waitForFadeTick(flow, tick, error))
			return;
	}
	showScaledPalette(screen, palette, toScale);
}

bool Flow::pumpTransitionEvents(Common::Error &error) {
	return pumpEvents(this, error);
}

bool Flow::waitForPaletteFadeTick(uint32 startTick, Common::Error &error) {
	return waitForFadeTick(this, startTick, error);
}

Common::Error Flow::fadeInRoomScene(const unsigned char *palette, float targetScale) {
	return fadePalette(palette, 0.0f, targetScale);
}

Common::Error Flow::fadePalette(const unsigned char *palette, float fromScale, float toScale) {
	Graphics::Screen *screen = _engine.getScreen();
	if (screen)
		fadeScreenPalette(this, *screen, palette, fromScale, toScale);
	return Common::kNoError;
}

// Dims whatever is on the screen to black, hides the cursor, draws the wait frame and starts the
// clock for the hold. Without a screen it still hides the cursor and starts the clock.
Common::Error Flow::beginRoomSetupTransition() {
	Common::Error error = Common::kNoError;
	Graphics::Screen *screen = _engine.getScreen();
	if (screen) {
		byte current[kPaletteSize];
		screen->getPalette(current, 0, 256);
		// A screen that is already black skips the fade, which would only cost time with nothing
		// to see.
		bool black = true;
		for (uint i = 0; i < kPaletteSize && black; i++)
			black = current[i] == 0;
		if (!black) {
			// The shown colours themselves dim, gamma and all, so there is no jump at the start.
			for (double f = 1.0; f > 0.0; f -= 0.1) {
				const uint32 tick = getRuntimeClockTicks();
				const float k = (float)CLIP(f, 0.0, 1.0);
				byte dimmed[kPaletteSize];
				// Each step scales the saved colours, not the last dimmed ones, so rounding errors
				// don't add up. Adding 0.5 rounds to the nearest value: 201 at 0.5 gives 100.5,
				// then 101.
				for (uint i = 0; i < kPaletteSize; i++)
					dimmed[i] = (byte)CLIP((int)(current[i] * k + 0.5f), 0, 255);
				screen->setPalette(dimmed, 0, 256);
				screen->makeAllDirty();
				screen->update();
				if (waitForPaletteFadeTick(tick, error))
					return Common::kNoError;
			}
			byte none[kPaletteSize] = { 0 };
			showScaledPalette(*screen, none, 0.0f);
		}
	}
	if (EntityManager *manager = _engine.getRuntimeEntities())
		manager->hideCursor();
	if (Art *art = _engine.getArt())
		if (screen)
			art->drawWaitFrame(*screen);
	_transitionStartMillis = getRuntimeMillis();
	pumpTransitionEvents(error);
	return Common::kNoError;
}

// Waits out what is left of the minimum time for the wait frame. If loading took longer than
// kRoomSetupHoldMillis, the loop doesn't run at all.
Common::Error Flow::waitForRoomSetupTransitionHold() {
	if (_transitionStartMillis == 0 || !g_system)
		return Common::kNoError;
	const uint32 target = _transitionStartMillis + kRoomSetupHoldMillis;
	Common::Error error = Common::kNoError;
	while (Common::timeAfter(target, getRuntimeMillis())) {
		if (pumpTransitionEvents(error) || Engine::shouldQuit())
			return Common::kNoError;
		g_system->delayMillis(1);
	}
	// Zero means that no transition is pending, so a second call returns at once.
	_transitionStartMillis = 0;
	return Common::kNoError;
}

// Changes to another disc, asking the player first if the engine wants prompts. A prompt that
// isn't accepted can still return kNoError with the disc unchanged, so that result alone doesn't
// prove that the change took place.
Common::Error Flow::showCdChangePrompt(int disc) {
	if (disc <= 0)
		return Common::kNoError;
	ResourceManager *resources = _engine.getResources();
	if (!resources)
		return Common::kReadingFailed;
	// Read before the disc is activated, because the town reload below compares the old disc with
	// the new one. Going from 2 to 3 reloads the town; asking for disc 1 while it is current
	// doesn't.
	const int previous = resources->getCurrentDisc();
	if (_engine.shouldShowCdChangePrompts()) {
		bool accepted = false;
		const Common::Error e = _menuSystem.showCdChangePrompt(disc, *resources, *this, accepted);
		if (e.getCode() != Common::kNoError || !accepted)
			return e;
	}
	if (!_engine.activateDisc(disc)) {
		warning("Quorvaine: unable to activate disc %d resources", disc);
		return Common::kReadingFailed;
	}
	// Discs 1 and 3 carry towns of their own; disc 2 shares the first disc's town.
	if ((disc == 1 || disc == 3) && previous >= 1 && resources->getCurrentDisc() != previous) {
		Script *script = _engine.getScript();
		if (!script || !script->reloadTownWorld(*resources)) {
			warning("Quorvaine: unable to reload town script after disc prompt %d -> %d", previous, disc);
			return Common::kReadingFailed;
		}
	}
	return Common::kNoError;
}

// A negative facing in the region matches any direction; otherwise the two numbers must be equal.
bool doesPlayerFacingMatchRegion(int facing, const RegionRecord &region) {
	return region.facing < 0 || region.facing == facing;
}

// Compares the entity's screen rectangle and its depth range with the region, and both must meet.
// The tests include the borders, so a rectangle whose right is 100 meets a region whose left is
// 100. A region without width or height never matches.
bool doesPlayerOverlapRegion(const Entity &entity, const RegionRecord &region) {
	if (!(region.left < region.right && region.top < region.bottom))
		return false;
	const Common::Rect r = entity.getScreenRect();
	if (!(r.right >= region.left && r.left <= region.right && r.bottom >= region.top && r.top <= region.bottom))
		return false;
	const int nearDepth = (int)entity.getZ();
	const int farDepth = (int)(entity.getZ() + entity.getZExtent());
	return farDepth >= region.zMin && region.zMax >= nearDepth;
}

bool loadBitmapResource(ResourceManager &resources, const Common::String &path, IndexedBitmap &out) {
	Common::Array<byte> data;
	if (!resources.loadFile(path, data) || data.size() <= 11)
		return false;
	// Gives the decoder a fresh bitmap, so nothing of an earlier picture is left in it. If the
	// file can't be read or is shorter than 12 bytes, out keeps what it held.
	out = IndexedBitmap();
	return decodeBitmap(data, out);
}

// Wraps loadBitmapResource with a warning that names the page and the path, so a screen that fails
// to open can be traced to one file. The caller only has to pass the failure on.
bool loadPagePicture(ResourceManager &resources, const Common::String &page, const Common::String &path,
                     IndexedBitmap &out) {
	if (loadBitmapResource(resources, path, out))
		return true;
	warning("Quorvaine: unable to load %s: its picture %s is missing or damaged%s", page.c_str(), path.c_str(),
	        resources.sourceNote(path).c_str());
	return false;
}

bool loadPagePalette(ResourceManager &resources, const Common::String &page, const Common::String &path, byte *palette) {
	if (Art::loadPaletteResource(resources, path, palette))
		return true;
	warning("Quorvaine: unable to load %s: its palette %s is missing or damaged%s", page.c_str(), path.c_str(),
	        resources.sourceNote(path).c_str());
	return false;
}

} // End of namespace Quorvaine
