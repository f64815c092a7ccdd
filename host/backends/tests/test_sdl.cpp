// Built only with the SDL back end (TAVRINO_SDL).
#ifdef TAVRINO_HAVE_SDL

#include "backends/backends.h"
#include "backends/graphics-init.h"
#include "backends/sdl/sdl-system.h"
#include "audio/audiostream.h"
#include "audio/mixer.h"
#include "common/events.h"
#include "common/keymapper.h"
#include "common/textconsole.h"
#include "common/timer.h"
#include "graphics/opengl/context.h"
#include "graphics/opengl/functions.h"
#include "gui/debugger.h"
#include "gui/message.h"
#include "testing/mesa-leaks.h"
#include "testing/testing.h"

#include <gtest/gtest.h>

#include <SDL.h>

#ifdef TAVRINO_HAVE_IMGUI
#include <imgui.h>
#endif

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

using Backends::SdlSystem;

namespace {

// The SDL system on SDL's dummy video driver (unless the environment picks another, e.g. x11
// under xvfb-run) with an audio driver that does not exist, so the silent sound path runs.
class SdlTest : public ::testing::Test {
protected:
	void SetUp() override {
		setenv("SDL_VIDEODRIVER", "dummy", 0);
		setenv("SDL_AUDIODRIVER", "no-such-driver", 0);
		_sys = new SdlSystem();
		ASSERT_TRUE(_sys->ok());
		Backends::installSystem(_sys);
		initGraphics(320, 200);
		ASSERT_NE(nullptr, _sys->window());
		SDL_SetWindowSize(_sys->window(), 1000, 500);
		g_system->updateScreen();
		drain();
	}
	void TearDown() override { Backends::uninstallSystem(true); }

	void drain() {
		Common::Event ev;
		while (g_system->getEventManager()->pollEvent(ev)) {
		}
	}
	bool next(Common::Event &ev) {
		// Only events this test pushed count; anything the window system adds is skipped.
		while (g_system->getEventManager()->pollEvent(ev))
			if (ev.type != Common::EVENT_FOCUS_GAINED && ev.type != Common::EVENT_FOCUS_LOST &&
			    (ev.type != Common::EVENT_MOUSEMOVE || _wantMoves))
				return true;
		return false;
	}
	// The pointer moved to a point of the window, as the window system reports it.
	void pushMouseMotion(int x, int y) {
		SDL_Event e;
		SDL_zero(e);
		e.type = SDL_MOUSEMOTION;
		e.motion.windowID = SDL_GetWindowID(_sys->window());
		e.motion.x = x;
		e.motion.y = y;
		SDL_PushEvent(&e);
	}

	SdlSystem *_sys = nullptr;
	// Whether next() hands out mouse moves (a real window system adds some of its own).
	bool _wantMoves = false;
};

TEST_F(SdlTest, MouseIsConvertedToGamePixels) {
	int ww, wh;
	SDL_GetWindowSize(_sys->window(), &ww, &wh);
	if (ww != 1000 || wh != 500)
		GTEST_SKIP() << "the window system did not grant the window size";
	drain();
	_wantMoves = true;
	// 320x200 in 1000x500: factor 2, so the picture is 640x400 at (180, 50).
	struct Case {
		int wx, wy;
		int gx, gy;
	} cases[] = {
		{ 180, 50, 0, 0 },
		{ 181, 51, 0, 0 },
		{ 182, 52, 1, 1 },
		{ 180 + 64, 50 + 40, 32, 20 },
		{ 819, 449, 319, 199 },
		{ 0, 0, 0, 0 },
		{ 999, 499, 319, 199 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << "window " << c.wx << "," << c.wy);
		pushMouseMotion(c.wx, c.wy);
		Common::Event ev;
		ASSERT_TRUE(next(ev));
		EXPECT_EQ(Common::EVENT_MOUSEMOVE, ev.type);
		EXPECT_EQ(Common::Point((int16)c.gx, (int16)c.gy), ev.mouse);
		EXPECT_EQ(Common::Point((int16)c.gx, (int16)c.gy), _sys->mousePos());
	}

	SDL_Event e;
	SDL_zero(e);
	e.type = SDL_MOUSEBUTTONDOWN;
	e.button.button = SDL_BUTTON_RIGHT;
	e.button.x = 180 + 20;
	e.button.y = 50 + 10;
	SDL_PushEvent(&e);
	SDL_zero(e);
	e.type = SDL_MOUSEWHEEL;
	e.wheel.y = -1;
	SDL_PushEvent(&e);
	Common::Event ev;
	ASSERT_TRUE(next(ev));
	EXPECT_EQ(Common::EVENT_RBUTTONDOWN, ev.type);
	EXPECT_EQ(Common::Point(10, 5), ev.mouse);
	ASSERT_TRUE(next(ev));
	EXPECT_EQ(Common::EVENT_WHEELDOWN, ev.type);
	EXPECT_EQ(Common::Point(10, 5), ev.mouse);
}

// A window the player or the window manager makes smaller than the game screen, or of another
// shape, shows the whole picture in proportion with black bars, and a point of it lands on the
// game pixel it shows.
TEST_F(SdlTest, AWindowSmallerThanTheScreenShowsThePictureWhole) {
	byte pal[6] = { 0, 0, 0, 255, 128, 0 };
	g_system->getPaletteManager()->setPalette(pal, 0, 2);
	g_system->fillScreen(1);
	_wantMoves = true;
	// 320x200 (8:5) shrunk into the window: the limiting side is filled, the other centred.
	struct Case {
		int ww, wh;
		int x, y, w, h; // the picture in the window
	} cases[] = {
		{ 200, 100, 20, 0, 160, 100 },
		{ 1000, 100, 420, 0, 160, 100 },
		{ 100, 1000, 0, 469, 100, 62 },
		{ 160, 300, 0, 100, 160, 100 },
		{ 319, 199, 0, 0, 318, 199 },
		{ 3, 1, 1, 0, 1, 1 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << "window " << c.ww << "x" << c.wh);
		SDL_SetWindowSize(_sys->window(), c.ww, c.wh);
		int ww, wh;
		SDL_GetWindowSize(_sys->window(), &ww, &wh);
		if (ww != c.ww || wh != c.wh)
			GTEST_SKIP() << "the window system did not grant the window size";
		g_system->updateScreen();
		drain();

		// The picture's corners are the game's, its middle the game's middle.
		struct Point {
			int wx, wy;
			int gx, gy;
		} points[] = {
			{ c.x, c.y, 0, 0 },
			{ c.x + c.w - 1, c.y + c.h - 1, 319, 199 },
			{ c.x + c.w / 2, c.y + c.h / 2, 160, 100 },
		};
		for (const Point &p : points) {
			SCOPED_TRACE(testing::Message() << "at " << p.wx << "," << p.wy);
			pushMouseMotion(p.wx, p.wy);
			Common::Event ev;
			ASSERT_TRUE(next(ev));
			const int slackX = 320 / c.w, slackY = 200 / c.h; // a window pixel covers this many
			EXPECT_NEAR(p.gx, ev.mouse.x, slackX + 1);
			EXPECT_NEAR(p.gy, ev.mouse.y, slackY + 1);
		}

		// What the window shows: the picture's corners orange, the bars black.
		SDL_Renderer *r = SDL_GetRenderer(_sys->window());
		Common::Array<uint32> shown((uint32)(c.ww * c.wh));
		if (!r || SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_RGB888, shown.data(), c.ww * 4) != 0)
			continue;
		auto at = [&](int x, int y) { return shown[(uint32)(y * c.ww + x)] & 0xFFFFFF; };
		EXPECT_EQ(0xFF8000u, at(c.x, c.y));
		EXPECT_EQ(0xFF8000u, at(c.x + c.w - 1, c.y + c.h - 1));
		if (c.x > 0) {
			EXPECT_EQ(0u, at(c.x - 1, c.y));
			EXPECT_EQ(0u, at(c.x + c.w, c.y));
		}
		if (c.y > 0) {
			EXPECT_EQ(0u, at(c.x, c.y - 1));
			EXPECT_EQ(0u, at(c.x, c.y + c.h));
		}
	}
}

// A game that waits presents the same frame over and over: the window is not drawn again for
// it, nor while it is hidden, and a frame that changed while hidden shows once it is shown.
TEST_F(SdlTest, AnUnchangedFrameOrAHiddenWindowIsNotDrawnAgain) {
	byte pal[6] = { 0, 0, 0, 255, 128, 0 };
	g_system->getPaletteManager()->setPalette(pal, 0, 2);
	g_system->fillScreen(1);
	g_system->updateScreen();
	drain();
	SDL_Renderer *r = SDL_GetRenderer(_sys->window());
	ASSERT_NE(nullptr, r);
	int ww, wh;
	SDL_GetWindowSize(_sys->window(), &ww, &wh);
	// The middle of the window, inside the picture; a marker painted there shows whether the
	// window was drawn since.
	auto middle = [&]() {
		uint32 p = 0;
		SDL_Rect at = { ww / 2, wh / 2, 1, 1 };
		EXPECT_EQ(0, SDL_RenderReadPixels(r, &at, SDL_PIXELFORMAT_RGB888, &p, 4)) << SDL_GetError();
		return p & 0xFFFFFF;
	};
	auto mark = [&]() {
		SDL_SetRenderDrawColor(r, 0, 0, 255, 255);
		SDL_RenderClear(r);
	};
	if (middle() != 0xFF8000u)
		GTEST_SKIP() << "the renderer's pixels cannot be read back";

	mark();
	for (int i = 0; i < 3; ++i)
		g_system->updateScreen();
	EXPECT_EQ(0x0000FFu, middle()) << "an unchanged frame was drawn again";
	g_system->fillScreen(Common::Rect(0, 0, 1, 1), 0);
	g_system->updateScreen();
	EXPECT_EQ(0xFF8000u, middle()) << "a changed frame was not drawn";

	SDL_HideWindow(_sys->window());
	drain();
	mark();
	g_system->fillScreen(Common::Rect(0, 0, 1, 1), 1);
	g_system->updateScreen();
	EXPECT_EQ(0x0000FFu, middle()) << "a hidden window was drawn";
	SDL_ShowWindow(_sys->window());
	drain();
	EXPECT_EQ(0xFF8000u, middle()) << "the window shown again was not drawn";
	// The pixel changed while hidden shows.
	Common::Array<byte> rgb;
	int w = 0, h = 0;
	ASSERT_TRUE(g_system->grabScreenRGB(rgb, w, h));
	EXPECT_EQ(255, rgb[0]);
}

TEST_F(SdlTest, KeysAndWindowEvents) {
	struct Case {
		SDL_Keycode sym;
		Uint16 mod;
		const char *text; // text input that follows the key press, or null
		Common::KeyCode key;
		uint16 ascii;
		uint8 flags;
	} cases[] = {
		{ SDLK_a, 0, "a", Common::KEYCODE_a, 'a', 0 },
		{ SDLK_a, KMOD_LSHIFT, "A", Common::KEYCODE_a, 'A', Common::KBD_SHIFT },
		{ SDLK_a, KMOD_LCTRL, nullptr, Common::KEYCODE_a, 'a', Common::KBD_CTRL },
		{ SDLK_RETURN, 0, nullptr, Common::KEYCODE_RETURN, 13, 0 },
		{ SDLK_ESCAPE, 0, nullptr, Common::KEYCODE_ESCAPE, 27, 0 },
		{ SDLK_F5, 0, nullptr, Common::KEYCODE_F5, Common::defaultAsciiForKeyCode(Common::KEYCODE_F5), 0 },
		{ SDLK_KP_ENTER, 0, nullptr, Common::KEYCODE_KP_ENTER, Common::defaultAsciiForKeyCode(Common::KEYCODE_KP_ENTER), 0 },
		{ SDLK_KP_7, 0, nullptr, Common::KEYCODE_KP7, Common::defaultAsciiForKeyCode(Common::KEYCODE_KP7), 0 },
		{ SDLK_LEFT, 0, nullptr, Common::KEYCODE_LEFT, Common::defaultAsciiForKeyCode(Common::KEYCODE_LEFT), 0 },
		{ SDLK_RSHIFT, 0, nullptr, Common::KEYCODE_RSHIFT, Common::defaultAsciiForKeyCode(Common::KEYCODE_RSHIFT), 0 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << "SDL key " << c.sym);
		SDL_Event e;
		SDL_zero(e);
		e.type = SDL_KEYDOWN;
		e.key.keysym.sym = c.sym;
		e.key.keysym.mod = c.mod;
		SDL_PushEvent(&e);
		if (c.text) {
			SDL_Event t;
			SDL_zero(t);
			t.type = SDL_TEXTINPUT;
			strcpy(t.text.text, c.text);
			SDL_PushEvent(&t);
		}
		e.type = SDL_KEYUP;
		SDL_PushEvent(&e);

		Common::Event ev;
		ASSERT_TRUE(next(ev));
		EXPECT_EQ(Common::EVENT_KEYDOWN, ev.type);
		EXPECT_EQ(c.key, ev.kbd.keycode);
		EXPECT_EQ(c.ascii, ev.kbd.ascii);
		EXPECT_EQ(c.flags, ev.kbd.flags & ~(Common::KBD_NUM | Common::KBD_CAPS));
		ASSERT_TRUE(next(ev));
		EXPECT_EQ(Common::EVENT_KEYUP, ev.type);
		EXPECT_EQ(c.key, ev.kbd.keycode);
		EXPECT_FALSE(next(ev)) << "the text input is used up by its key";
	}

	// Shift pressed for a capital: the text input queued behind both presses is the letter's.
	{
		SDL_Event e;
		SDL_zero(e);
		e.type = SDL_KEYDOWN;
		e.key.keysym.sym = SDLK_LSHIFT;
		e.key.keysym.mod = KMOD_LSHIFT;
		SDL_PushEvent(&e);
		e.key.keysym.sym = SDLK_m;
		SDL_PushEvent(&e);
		SDL_Event t;
		SDL_zero(t);
		t.type = SDL_TEXTINPUT;
		strcpy(t.text.text, "M");
		SDL_PushEvent(&t);
		Common::Event ev;
		ASSERT_TRUE(next(ev));
		EXPECT_EQ(Common::KEYCODE_LSHIFT, ev.kbd.keycode);
		EXPECT_EQ(Common::defaultAsciiForKeyCode(Common::KEYCODE_LSHIFT), ev.kbd.ascii);
		ASSERT_TRUE(next(ev));
		EXPECT_EQ(Common::KEYCODE_m, ev.kbd.keycode);
		EXPECT_EQ('M', ev.kbd.ascii);
		EXPECT_FALSE(next(ev));
	}

	// Alt+Enter is the back end's own key: it switches full screen and reaches no engine.
	const bool wasFull = g_system->getFeatureState(OSystem::kFeatureFullscreenMode);
	SDL_Event e;
	SDL_zero(e);
	e.type = SDL_KEYDOWN;
	e.key.keysym.sym = SDLK_RETURN;
	e.key.keysym.mod = KMOD_LALT;
	SDL_PushEvent(&e);
	e.type = SDL_KEYUP;
	SDL_PushEvent(&e);
	Common::Event ev;
	EXPECT_FALSE(next(ev));
	EXPECT_NE(wasFull, g_system->getFeatureState(OSystem::kFeatureFullscreenMode));
	g_system->setFeatureState(OSystem::kFeatureFullscreenMode, false);

	SDL_zero(e);
	e.type = SDL_WINDOWEVENT;
	e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
	SDL_PushEvent(&e);
	// Shift and M are still down from above: the game gets their releases first.
	for (const Common::KeyCode held : { Common::KEYCODE_LSHIFT, Common::KEYCODE_m }) {
		ASSERT_TRUE(g_system->getEventManager()->pollEvent(ev));
		EXPECT_EQ(Common::EVENT_KEYUP, ev.type);
		EXPECT_EQ(held, ev.kbd.keycode);
	}
	ASSERT_TRUE(g_system->getEventManager()->pollEvent(ev));
	EXPECT_EQ(Common::EVENT_FOCUS_LOST, ev.type);
	EXPECT_EQ(0, g_system->getEventManager()->getModifierState() & Common::KBD_NON_STICKY);

	SDL_zero(e);
	e.type = SDL_QUIT;
	SDL_PushEvent(&e);
	ASSERT_TRUE(next(ev));
	EXPECT_EQ(Common::EVENT_QUIT, ev.type);
	EXPECT_TRUE(g_system->getEventManager()->shouldQuit());
}

class ShortStream : public Audio::AudioStream {
public:
	explicit ShortStream(int length) : _left(length) {}
	int readBuffer(int16 *buffer, const int numSamples) override {
		int n = MIN(numSamples, _left);
		for (int i = 0; i < n; ++i)
			buffer[i] = 500;
		_left -= n;
		return n;
	}
	bool isStereo() const override { return false; }
	int getRate() const override { return 22050; }
	bool endOfData() const override { return _left == 0; }

private:
	int _left;
};

// Saves an environment variable and puts it back.
class EnvVar {
public:
	explicit EnvVar(const char *name) : _name(name), _had(getenv(name) != nullptr), _value(_had ? getenv(name) : "") {}
	~EnvVar() {
		if (_had)
			setenv(_name, _value.c_str(), 1);
		else
			unsetenv(_name);
	}

private:
	const char *_name;
	bool _had;
	Common::String _value;
};

// With no display SDL would fall back by itself to a driver that shows nothing: the system does
// not start (the program tells the player and fails) rather than run the game unseen. The
// drivers still serve when named.
TEST(SdlSystemStart, NoDisplayIsRefusedUnlessTheDriverIsNamed) {
	EnvVar display("DISPLAY"), wayland("WAYLAND_DISPLAY"), video("SDL_VIDEODRIVER"), audio("SDL_AUDIODRIVER");
	unsetenv("DISPLAY");
	unsetenv("WAYLAND_DISPLAY");
	setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
	struct Case {
		const char *driver; // SDL_VIDEODRIVER, or null for unset
		bool starts;
	} cases[] = {
		{ nullptr, false },
		{ "", false },
		{ "offscreen", true },
		{ "dummy", true },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << "SDL_VIDEODRIVER " << (c.driver ? c.driver : "unset"));
		if (c.driver)
			setenv("SDL_VIDEODRIVER", c.driver, 1);
		else
			unsetenv("SDL_VIDEODRIVER");
		Common::ScopedPtr<SdlSystem> sys(new SdlSystem());
		if (!c.starts && sys->ok()) {
			// A display SDL reaches without DISPLAY (a console's, say) is a real one.
			const char *chosen = SDL_GetCurrentVideoDriver();
			ASSERT_NE(nullptr, chosen);
			EXPECT_STRNE("offscreen", chosen);
			EXPECT_STRNE("dummy", chosen);
		} else {
			EXPECT_EQ(c.starts, sys->ok());
		}
	}
}

std::atomic<int> g_ticks(0);
void countTick(void *) { ++g_ticks; }

// How long a test waits for what the sound and timer threads do in real time: a guard against a
// hang, far beyond what a loaded or emulated machine takes, never what decides the verdict.
const uint32 kPatienceMillis = 60000;

// Waits, the game's way (delayMillis), until done() holds or kPatienceMillis have passed.
template<class Done>
void waitUntil(Done done) {
	const uint32 start = g_system->getMillis();
	while (!done() && g_system->getMillis() - start < kPatienceMillis)
		g_system->delayMillis(10);
}

TEST_F(SdlTest, SoundAndTimersRunWithoutASoundCard) {
	const char *driver = getenv("SDL_AUDIODRIVER");
	if (driver && !strcmp(driver, "no-such-driver")) {
		EXPECT_FALSE(_sys->hasAudioDevice());
	}
	Audio::Mixer *mixer = g_system->getMixer();
	ASSERT_NE(nullptr, mixer);
	EXPECT_TRUE(mixer->isReady());
	Audio::SoundHandle h;
	mixer->playStream(Audio::Mixer::kSFXSoundType, &h, new ShortStream(22050 / 10));
	ASSERT_TRUE(g_system->getTimerManager()->installTimerProc(&countTick, 10000, nullptr, "tick"));

	// A tenth of a second of sound ends, and the timer runs, without a sound card.
	waitUntil([&] { return !mixer->isSoundHandleActive(h); });
	EXPECT_FALSE(mixer->isSoundHandleActive(h));
	waitUntil([] { return g_ticks >= 5; });
	g_system->getTimerManager()->removeTimerProc(&countTick);
	EXPECT_GE(g_ticks.load(), 5);
}

// Without a sound card the sound goes on at the clock's pace, wake by wake, as a card's would: a
// thread woken late mixes what it missed, one woken after the whole program stood still (a
// suspended machine) mixes no more than half a second, and the clock's wrap is a step like any.
TEST(SilentAudioPace, MixesTheTimeSinceTheLastWakeUpToHalfASecond) {
	const struct Case {
		const char *what;
		uint32 rate, start;
		Common::Array<uint32> wakes;   // the clock at each wake
		Common::Array<uint32> frames;  // what each mixes
	} cases[] = {
		{ "every 10 ms", 22050, 0, { 10, 20, 30 }, { 220, 221, 220 } },
		{ "twice in a millisecond", 22050, 0, { 10, 10, 11 }, { 220, 0, 22 } },
		{ "a wake 300 ms late", 44100, 0, { 10, 310, 320 }, { 441, 13230, 441 } },
		{ "a stall of a second", 22050, 0, { 10, 1010, 1020 }, { 220, 11025, 221 } },
		{ "a stall of an hour", 22050, 0, { 10, 3600010, 3600020 }, { 220, 11025, 221 } },
		{ "the clock's wrap", 22050, 0xFFFFFFF0u, { 0xFFFFFFFAu, 4, 14 }, { 220, 221, 220 } },
		{ "the longest stall", 22050, 0, { 10, 9, 19 }, { 220, 11025, 221 } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Backends::SilentAudioPace pace(c.rate, c.start);
		Common::Array<uint32> frames;
		for (uint32 now : c.wakes)
			frames.push_back(pace.framesDue(now));
		EXPECT_EQ(c.frames, frames);
	}
}

// The SDL system installed on a 320x200 screen, with the video driver the environment names
// (video in its place when it names none or the dummy one) and the audio driver given; null when
// it does not start.
SdlSystem *startSystem(Testing::ScopedEnvironment &env, const char *video, const char *audio) {
	const char *driver = getenv("SDL_VIDEODRIVER");
	if (!driver || !strcmp(driver, "dummy"))
		env.set("SDL_VIDEODRIVER", video);
	env.set("SDL_AUDIODRIVER", audio);
	Common::ScopedPtr<SdlSystem> made(new SdlSystem());
	if (!made->ok())
		return nullptr;
	SdlSystem *sys = made.get();
	Backends::installSystem(made.release());
	initGraphics(320, 200);
	return sys;
}

// The sound device's thread asks the mixer for sound from the moment the device plays: the
// device starts only once the mixer is there (SDL's disk driver plays at once, on a thread of
// its own, as a real device does). Many starts give the thread many chances to come first.
TEST(SdlSound, TheDeviceStartsOnlyOnceTheMixerIsThere) {
	for (int round = 0; round < 150; ++round) {
		Testing::ScopedEnvironment env;
		env.set("SDL_DISKAUDIOFILE", "/dev/null");
		env.set("SDL_DISKAUDIODELAY", "0");
		SdlSystem *sys = startSystem(env, "dummy", "disk");
		ASSERT_TRUE(sys);
		if (!sys->hasAudioDevice()) {
			Backends::uninstallSystem(true);
			GTEST_SKIP() << "no disk sound driver in this SDL";
		}
		Backends::uninstallSystem(true);
	}
}

// A sound device removed in play (a headset pulled out) is told in a message of the host's, and
// the default device takes its place: sounds are heard and end as before. The removal of another
// device, or of a recording one, changes nothing.
TEST(SdlSound, ARemovedDeviceIsToldAndTheDefaultOneTakesItsPlace) {
	Testing::ScopedEnvironment env;
	SdlSystem *sys = startSystem(env, "dummy", "dummy");
	ASSERT_TRUE(sys);
	g_system->updateScreen();
	if (!sys->hasAudioDevice()) {
		Backends::uninstallSystem(true);
		GTEST_SKIP() << "no sound device on SDL's dummy driver here";
	}
	Common::Event ev;
	while (g_system->getEventManager()->pollEvent(ev)) {
	}
	auto pushRemoved = [](uint32 which, bool capture) {
		SDL_Event e;
		SDL_zero(e);
		e.type = SDL_AUDIODEVICEREMOVED;
		e.adevice.which = which;
		e.adevice.iscapture = capture;
		SDL_PushEvent(&e);
	};
	auto pushKey = [](SDL_Keycode sym) {
		SDL_Event e;
		SDL_zero(e);
		e.type = SDL_KEYDOWN;
		e.key.keysym.sym = sym;
		SDL_PushEvent(&e);
	};
	// Events the game looks at after each: a key the game gets unless a message took it.
	auto keysTheGameGot = [&]() {
		int keys = 0;
		while (g_system->getEventManager()->pollEvent(ev))
			keys += ev.type == Common::EVENT_KEYDOWN;
		return keys;
	};
	const uint32 device = sys->audioDevice();
	Testing::WarningLog log;
	pushRemoved(device + 1, false);
	pushRemoved(device, true);
	pushKey(SDLK_a);
	EXPECT_EQ(1, keysTheGameGot());
	EXPECT_EQ(device, sys->audioDevice());
	EXPECT_TRUE(log.messages.empty());

	pushRemoved(device, false);
	pushKey(SDLK_RETURN); // the message's OK
	EXPECT_EQ(0, keysTheGameGot()) << "no message took the key";
	EXPECT_FALSE(g_system->isOverlayVisible());
	ASSERT_EQ(1u, log.messages.size());
	EXPECT_STREQ("The sound device was removed; the sound goes on through the default device.", log.messages[0].c_str());
	EXPECT_TRUE(sys->hasAudioDevice()) << "a device opened again";

	Audio::Mixer *mixer = g_system->getMixer();
	Audio::SoundHandle h;
	mixer->playStream(Audio::Mixer::kSFXSoundType, &h, new ShortStream(22050 / 10));
	waitUntil([&] { return !mixer->isSoundHandleActive(h); });
	EXPECT_FALSE(mixer->isSoundHandleActive(h)) << "the sound stopped with the device";
	Backends::uninstallSystem(true);
}

// Sound that runs out of memory while it is mixed, or a timer that meets a fatal error, on a
// thread of the back end: the game's thread meets it at its next wait as its own (the program
// then ends, telling it), and the sound and timers stop.
class ThrowingStream : public ShortStream {
public:
	ThrowingStream() : ShortStream(22050) {}
	int readBuffer(int16 *, const int) override { throw std::bad_alloc(); }
};

void failingTick(void *) { error("the timer failed"); }

// Waits (up to kPatienceMillis) for the fault the game's thread meets: "memory" or the message
// of a fatal error, "" for none; then checks that it is met only once.
std::string faultMet() {
	std::string met;
	const uint32 start = SDL_GetTicks();
	while (met.empty() && SDL_GetTicks() - start < kPatienceMillis) {
		try {
			g_system->delayMillis(10);
		} catch (const std::bad_alloc &) {
			met = "memory";
		} catch (const Common::FatalError &e) {
			met = e.what();
		}
	}
	EXPECT_NO_THROW(g_system->delayMillis(20));
	return met;
}

TEST_F(SdlTest, SoundThatRunsOutOfMemoryEndsTheGameOnItsOwnThread) {
	Audio::SoundHandle h;
	g_system->getMixer()->playStream(Audio::Mixer::kSFXSoundType, &h, new ThrowingStream());
	EXPECT_EQ(faultMet(), "memory");
}

TEST_F(SdlTest, ATimersFatalErrorEndsTheGameOnItsOwnThread) {
	ASSERT_TRUE(g_system->getTimerManager()->installTimerProc(&failingTick, 10000, nullptr, "failing"));
	EXPECT_EQ(faultMet(), "the timer failed");
	g_system->getTimerManager()->removeTimerProc(&failingTick);
}

TEST_F(SdlTest, FramesArePresentedAndGrabbed) {
	byte pal[6] = { 0, 0, 0, 255, 128, 0 };
	g_system->getPaletteManager()->setPalette(pal, 0, 2);
	g_system->fillScreen(Common::Rect(10, 10, 20, 20), 1);
	g_system->updateScreen();
	Common::Array<byte> rgb;
	int w = 0, h = 0;
	ASSERT_TRUE(g_system->grabScreenRGB(rgb, w, h));
	ASSERT_EQ(320, w);
	ASSERT_EQ(200, h);
	EXPECT_EQ(255, rgb[(15 * 320 + 15) * 3]);
	EXPECT_EQ(128, rgb[(15 * 320 + 15) * 3 + 1]);
	EXPECT_EQ(0, rgb[(5 * 320 + 5) * 3]);

	// A new size in true colour replaces the texture.
	Graphics::PixelFormat f = Graphics::PixelFormat::createFormatRGB565();
	initGraphics(640, 480, &f);
	EXPECT_EQ(f, g_system->getScreenFormat());
	g_system->fillScreen(f.RGBToColor(0, 255, 0));
	g_system->updateScreen();
	ASSERT_TRUE(g_system->grabScreenRGB(rgb, w, h));
	EXPECT_EQ(640, w);
	EXPECT_EQ(255, rgb[1]);
}

// An SDL system for the OpenGL screen in a window, on SDL's offscreen driver (or the one the
// environment names, such as x11 under xvfb-run) with Mesa, its screen opened as a w x h OpenGL
// screen; null (nothing installed) where no OpenGL context can be made in an SDL window.
SdlSystem *startOpenGLScreen(int w, int h) {
	const char *driver = getenv("SDL_VIDEODRIVER");
	const Common::String before = driver ? driver : "";
	if (!driver || !strcmp(driver, "dummy"))
		setenv("SDL_VIDEODRIVER", "offscreen", 1);
	setenv("SDL_AUDIODRIVER", "no-such-driver", 0);
	Common::ScopedPtr<SdlSystem> made(new SdlSystem());
	SdlSystem *sys = made.get();
	bool opened = false;
	if (sys->ok()) {
		Backends::installSystem(made.release());
		initGraphics(320, 200);
		opened = initGraphics3d(w, h);
		if (!opened)
			Backends::uninstallSystem(true);
	} else {
		made.reset();
	}
	if (before.empty())
		unsetenv("SDL_VIDEODRIVER");
	else
		setenv("SDL_VIDEODRIVER", before.c_str(), 1);
	if (!opened)
		return nullptr;
	Testing::keepOpenGLDriversLoaded();
	return sys;
}

// Clears the OpenGL screen to a colour with its top-left quarter green and presents it.
void drawQuarters(int w, int h, float r, float g, float b) {
	const OpenGL::Functions &f = OpenGL::gl();
	f.ClearColor(r, g, b, 1);
	f.Clear(OpenGL::GL_COLOR_BUFFER_BIT);
	f.Enable(OpenGL::GL_SCISSOR_TEST);
	f.Scissor(0, h / 2, w / 2, h / 2); // window row 0 is the bottom one
	f.ClearColor(0, 1, 0, 1);
	f.Clear(OpenGL::GL_COLOR_BUFFER_BIT);
	f.Disable(OpenGL::GL_SCISSOR_TEST);
	g_system->updateScreen();
}

TEST(SdlOpenGLScreen, DrawsIntoThePresentedFrame) {
	SdlSystem *sys = startOpenGLScreen(16, 8);
	if (!sys)
		GTEST_SKIP() << "no OpenGL context in an SDL window here";
	OpenGL::Context *ctx = OpenGL::currentContext();
	ASSERT_TRUE(ctx);
	EXPECT_EQ(16, ctx->width());
	EXPECT_EQ(16, g_system->getWidth());
	EXPECT_TRUE(SDL_GetWindowFlags(sys->window()) & SDL_WINDOW_OPENGL);
	EXPECT_TRUE(ctx->pipelines() & OpenGL::kPipelineFixedFunction) << "a compatibility context";
	// Drawn, presented (SDL's renderer draws with its own context), drawn again: each frame
	// shows what the game's context drew.
	const float colours[2][3] = { { 1, 0, 0 }, { 0, 0, 1 } };
	const uint32 expected[2] = { 0xFF0000, 0x0000FF };
	for (int i = 0; i < 2; i++) {
		drawQuarters(16, 8, colours[i][0], colours[i][1], colours[i][2]);
		EXPECT_EQ(0x00FF00u, sys->lastFrame().pixel(0, 0)) << i;
		EXPECT_EQ(0x00FF00u, sys->lastFrame().pixel(7, 3)) << i;
		EXPECT_EQ(expected[i], sys->lastFrame().pixel(8, 0)) << i;
		EXPECT_EQ(expected[i], sys->lastFrame().pixel(15, 7)) << i;
	}
	// A second screen replaces the first.
	ASSERT_TRUE(initGraphics3d(8, 4));
	EXPECT_NE(nullptr, OpenGL::currentContext());
	OpenGL::gl().ClearColor(1, 1, 1, 1);
	OpenGL::gl().Clear(OpenGL::GL_COLOR_BUFFER_BIT);
	g_system->updateScreen();
	EXPECT_EQ(0xFFFFFFu, sys->lastFrame().pixel(7, 3));
	Backends::uninstallSystem(true);
	EXPECT_EQ(nullptr, OpenGL::currentContext());
}

#ifdef TAVRINO_HAVE_IMGUI
int g_toolFrames = 0;
void drawToolWindow() {
	++g_toolFrames;
	ImGui::SetNextWindowPos(ImVec2(0, 0));
	ImGui::SetNextWindowSize(ImVec2(100, 80));
	ImGui::Begin("Tool");
	ImGui::Text("tool window");
	ImGui::End();
}

// The tool windows make the window anew and draw into it with a context of their own: the game's
// OpenGL screen goes on showing what it draws, with them and after they are gone.
TEST(SdlOpenGLScreen, ToolWindowsShareTheWindow) {
	TAVRINO_REQUIRE_HOST_MODULE("sdl_imgui");
	SdlSystem *sys = startOpenGLScreen(64, 32);
	if (!sys)
		GTEST_SKIP() << "no OpenGL context in an SDL window here";
	Testing::WarningLog log;
	OSystem::ImGuiCallbacks cb;
	cb.render = &drawToolWindow;
	g_toolFrames = 0;
	g_system->setImGuiCallbacks(cb);
	const float colours[3][3] = { { 1, 0, 0 }, { 0, 0, 1 }, { 1, 1, 1 } };
	const uint32 expected[3] = { 0xFF0000, 0x0000FF, 0xFFFFFF };
	for (int i = 0; i < 3; i++) {
		if (i == 2)
			g_system->setImGuiCallbacks(OSystem::ImGuiCallbacks());
		drawQuarters(64, 32, colours[i][0], colours[i][1], colours[i][2]);
		EXPECT_EQ(0x00FF00u, sys->lastFrame().pixel(0, 0)) << i;
		EXPECT_EQ(expected[i], sys->lastFrame().pixel(63, 31)) << i;
		EXPECT_TRUE(SDL_GetWindowFlags(sys->window()) & SDL_WINDOW_OPENGL) << i;
	}
	EXPECT_GE(g_toolFrames, 2);
	EXPECT_TRUE(log.messages.empty()) << log.messages[0].c_str();
	Backends::uninstallSystem(true);
}

// What the tool window shows: a line that changes when the test says.
int g_toolLine = 0;
void drawChangingToolWindow() {
	ImGui::SetNextWindowPos(ImVec2(0, 0));
	ImGui::SetNextWindowSize(ImVec2(120, 80));
	ImGui::Begin("Tool");
	ImGui::Text("line %d", g_toolLine);
	ImGui::End();
}

// Tool windows over a game that waits are built every frame but drawn only when something in
// them, the game's frame or the window changed, and not while the window is hidden; the window
// shown again is drawn.
TEST(SdlToolWindows, AreDrawnOnlyWhenWhatTheyShowChanged) {
	TAVRINO_REQUIRE_HOST_MODULE("sdl_imgui");
	Testing::holdOpenGLDrivers();
	Testing::ScopedEnvironment env;
	SdlSystem *sys = startSystem(env, "offscreen", "no-such-driver");
	ASSERT_TRUE(sys);
	byte pal[6] = { 0, 0, 0, 255, 128, 0 };
	g_system->getPaletteManager()->setPalette(pal, 0, 2);
	OSystem::ImGuiCallbacks cb;
	cb.render = &drawChangingToolWindow;
	g_system->setImGuiCallbacks(cb);
	// The first frames make the window anew for the layer and let the window settle.
	for (int i = 0; i < 5; i++)
		g_system->updateScreen();
	Common::Event ev;
	while (g_system->getEventManager()->pollEvent(ev)) {
	}
	for (int i = 0; i < 3; i++)
		g_system->updateScreen();
	if (!sys->toolWindowFramesDrawn()) {
		Backends::uninstallSystem(true);
		GTEST_SKIP() << "no OpenGL context in an SDL window here";
	}
	uint32 drawn = sys->toolWindowFramesDrawn();
	const struct {
		const char *what;
		void (*change)();
		uint32 draws;
	} steps[] = {
		{ "nothing changed", [] {}, 0 },
		{ "the tool window's line changed", [] { ++g_toolLine; }, 1 },
		{ "nothing changed after it", [] {}, 0 },
		{ "the game's frame changed", [] { g_system->fillScreen(Common::Rect(0, 0, 1, 1), 1); }, 1 },
		{ "nothing changed after it", [] {}, 0 },
	};
	for (const auto &step : steps) {
		step.change();
		for (int i = 0; i < 3; i++)
			g_system->updateScreen();
		EXPECT_EQ(drawn + step.draws, sys->toolWindowFramesDrawn()) << step.what;
		drawn = sys->toolWindowFramesDrawn();
	}

	SDL_HideWindow(sys->window());
	++g_toolLine;
	g_system->updateScreen();
	EXPECT_EQ(drawn, sys->toolWindowFramesDrawn()) << "a hidden window was drawn";
	SDL_ShowWindow(sys->window());
	while (g_system->getEventManager()->pollEvent(ev)) {
	}
	g_system->updateScreen();
	// As often as the window system asks (once shown, again exposed), then no more.
	EXPECT_GT(sys->toolWindowFramesDrawn(), drawn) << "the window shown again was not drawn";
	drawn = sys->toolWindowFramesDrawn();
	for (int i = 0; i < 3; i++)
		g_system->updateScreen();
	EXPECT_EQ(drawn, sys->toolWindowFramesDrawn()) << "an unchanged frame was drawn again after the window showed";
	g_system->setImGuiCallbacks(OSystem::ImGuiCallbacks());
	Backends::uninstallSystem(true);
}
#endif

class PokeConsole : public GUI::Debugger {
public:
	PokeConsole() { registerCmd("poke", WRAP_METHOD(PokeConsole, cmdPoke)); }
	Common::String poked;
	bool cmdPoke(int argc, const char **argv) {
		poked = argc > 1 ? argv[1] : "";
		return false;
	}
};

TEST_F(SdlTest, ConsoleTakesTypedLines) {
	// The console runs inside onFrame: type "poke 42" + Return before opening it. The command
	// closes the console, so onFrame returns.
	SDL_Event e;
	SDL_zero(e);
	e.type = SDL_TEXTINPUT;
	strcpy(e.text.text, "poke 4");
	SDL_PushEvent(&e);
	strcpy(e.text.text, "2x");
	SDL_PushEvent(&e);
	SDL_zero(e);
	e.type = SDL_KEYDOWN;
	e.key.keysym.sym = SDLK_BACKSPACE;
	SDL_PushEvent(&e);
	e.key.keysym.sym = SDLK_RETURN;
	SDL_PushEvent(&e);

	byte grey[3] = { 100, 100, 100 };
	g_system->getPaletteManager()->setPalette(grey, 0, 1);
	g_system->fillScreen(0);

	PokeConsole console;
	console.attach();
	console.onFrame();
	EXPECT_FALSE(console.isActive());
	EXPECT_EQ("42", Common::String(console.poked.c_str()));
	EXPECT_FALSE(g_system->isOverlayVisible()) << "the console's overlay goes away when it closes";

	// The last frame shown is the console: the transcript in white over the darkened screen.
	const Backends::RGBFrame &f = _sys->lastFrame();
	int white = 0;
	for (int y = 0; y < f.height; ++y)
		for (int x = 0; x < f.width; ++x)
			white += f.pixel(x, y) == 0xFFFFFF;
	EXPECT_GT(white, 20);
	// Grey 100 under black at alpha 0xC0: 100 * 63 / 255 = 25.
	EXPECT_EQ(0x191919u, f.pixel(f.width - 1, f.height - 1));
}

// A sound device removed while a host window has the events (a dialog, the console) is replaced
// at once as in play, and told: over the dialog, or once the console is closed.
TEST(SdlSound, ADeviceRemovedUnderAHostWindowIsReplacedAndTold) {
	const char *const kTold = "The sound device was removed; the sound goes on through the default device.";
	for (const bool console : { false, true }) {
		SCOPED_TRACE(console ? "the console" : "a dialog");
		Testing::ScopedEnvironment env;
		SdlSystem *sys = startSystem(env, "dummy", "dummy");
		ASSERT_TRUE(sys);
		g_system->updateScreen();
		if (!sys->hasAudioDevice()) {
			Backends::uninstallSystem(true);
			GTEST_SKIP() << "no sound device on SDL's dummy driver here";
		}
		Common::Event ev;
		while (g_system->getEventManager()->pollEvent(ev)) {
		}
		SDL_Event e;
		SDL_zero(e);
		e.type = SDL_AUDIODEVICEREMOVED;
		e.adevice.which = sys->audioDevice();
		SDL_PushEvent(&e);
		if (console) {
			SDL_zero(e);
			e.type = SDL_TEXTINPUT;
			strcpy(e.text.text, "poke 42");
			SDL_PushEvent(&e);
		}
		// Return closes the message telling of the device, then the dialog or the console line.
		for (int i = 0; i < 2; ++i) {
			SDL_zero(e);
			e.type = SDL_KEYDOWN;
			e.key.keysym.sym = SDLK_RETURN;
			SDL_PushEvent(&e);
		}
		Testing::WarningLog log;
		if (console) {
			PokeConsole shell;
			shell.attach();
			shell.onFrame();
			EXPECT_EQ("42", Common::String(shell.poked.c_str()));
			EXPECT_EQ(1u, log.messages.size()) << "the device is replaced while the console is up";
			EXPECT_TRUE(sys->hasAudioDevice());
			while (g_system->getEventManager()->pollEvent(ev)) {
			}
		} else {
			GUI::MessageDialog question(Common::U32String("Go on?"), Common::U32String("Yes"), Common::U32String("No"));
			EXPECT_EQ(GUI::kMessageOK, question.runModal());
		}
		ASSERT_EQ(1u, log.messages.size());
		EXPECT_STREQ(kTold, log.messages[0].c_str());
		EXPECT_STREQ(kTold, Common::String(GUI::MessageDialog::lastMessage()).c_str()) << "the player is told";
		EXPECT_TRUE(sys->hasAudioDevice()) << "a device opened again";
		Audio::Mixer *mixer = g_system->getMixer();
		Audio::SoundHandle h;
		mixer->playStream(Audio::Mixer::kSFXSoundType, &h, new ShortStream(22050 / 10));
		waitUntil([&] { return !mixer->isSoundHandleActive(h); });
		EXPECT_FALSE(mixer->isSoundHandleActive(h)) << "sound plays through the new device";
		Backends::uninstallSystem(true);
	}
}

TEST_F(SdlTest, HostDialogsTakeTheWindowsKeys) {
	// Right and Return pick the message's second button; the key releases are not the game's.
	struct Key {
		Uint32 type;
		SDL_Keycode sym;
	} keys[] = { { SDL_KEYDOWN, SDLK_RIGHT }, { SDL_KEYUP, SDLK_RIGHT }, { SDL_KEYDOWN, SDLK_RETURN } };
	for (const Key &k : keys) {
		SDL_Event e;
		SDL_zero(e);
		e.type = k.type;
		e.key.keysym.sym = k.sym;
		SDL_PushEvent(&e);
	}
	const bool cursorWas = g_system->showMouse(true);
	GUI::MessageDialog question(Common::U32String("Quit the game?"), Common::U32String("Quit"), Common::U32String("Cancel"));
	EXPECT_EQ(GUI::kMessageAlt, question.runModal());
	EXPECT_FALSE(g_system->isOverlayVisible());
	EXPECT_TRUE(g_system->isMouseVisible()) << "the game's pointer comes back";
	g_system->showMouse(cursorWas);

	// Closing the window cancels the dialog and quits the game.
	SDL_Event e;
	SDL_zero(e);
	e.type = SDL_QUIT;
	SDL_PushEvent(&e);
	GUI::MessageDialog other(Common::U32String("Really?"), Common::U32String("Yes"), Common::U32String("No"));
	EXPECT_EQ(GUI::kMessageAlt, other.runModal());
	Common::Event ev;
	ASSERT_TRUE(next(ev));
	EXPECT_EQ(Common::EVENT_QUIT, ev.type);
	EXPECT_FALSE(next(ev)) << "the dialog used the key events up";
}

// A press the game took before a host dialog opened (the click or key that opened it, say) and
// whose release the dialog took: the game gets the release once the dialog closed, whether the
// key mapper made it an action (which it then forgets) or the game got the key as it was. The press of Ctrl+F5 that opens the menu leaves nothing held either,
// so that a later F5 reaches the game whole.
TEST_F(SdlTest, AReleaseADialogTookEndsWhatTheGamePressedBeforeIt) {
	Common::Keymap *map = new Common::Keymap(Common::Keymap::kKeymapTypeGame, "game-test", Common::U32String("Test"));
	Common::Action *action = new Common::Action("CUSTOM", Common::U32String("Custom"));
	action->setCustomEngineActionEvent(5);
	action->addDefaultInputMapping("a");
	map->addAction(action);
	g_system->getEventManager()->getKeymapper()->addGameKeymap(map);
	auto push = [](Uint32 type, SDL_Keycode sym, Uint16 mod) {
		SDL_Event e;
		SDL_zero(e);
		e.type = type;
		if (type == SDL_MOUSEBUTTONDOWN || type == SDL_MOUSEBUTTONUP) {
			e.button.button = SDL_BUTTON_LEFT;
		} else {
			e.key.keysym.sym = sym;
			e.key.keysym.mod = mod;
		}
		SDL_PushEvent(&e);
	};
	push(SDL_MOUSEBUTTONDOWN, 0, 0);
	push(SDL_KEYDOWN, SDLK_a, 0);
	push(SDL_KEYDOWN, SDLK_b, 0);  // a key of no action, which the game gets as it is
	push(SDL_KEYDOWN, SDLK_F5, KMOD_LCTRL);
	Common::Event ev;
	ASSERT_TRUE(next(ev));
	EXPECT_EQ(Common::EVENT_LBUTTONDOWN, ev.type);
	ASSERT_TRUE(next(ev));
	EXPECT_EQ(Common::EVENT_CUSTOM_ENGINE_ACTION_START, ev.type);
	ASSERT_TRUE(next(ev));
	EXPECT_EQ(Common::EVENT_KEYDOWN, ev.type);
	ASSERT_TRUE(next(ev));
	EXPECT_EQ(Common::EVENT_MAINMENU, ev.type);

	push(SDL_MOUSEBUTTONUP, 0, 0);
	push(SDL_KEYUP, SDLK_a, 0);
	push(SDL_KEYUP, SDLK_b, 0);
	push(SDL_KEYUP, SDLK_F5, KMOD_LCTRL);
	push(SDL_KEYDOWN, SDLK_RETURN, 0);
	GUI::MessageDialog message(Common::U32String("Resume?"));
	EXPECT_EQ(GUI::kMessageOK, message.runModal());
	ASSERT_TRUE(next(ev));
	EXPECT_EQ(Common::EVENT_LBUTTONUP, ev.type);
	EXPECT_EQ(0, g_system->getEventManager()->getButtonState() & Common::MOUSE_BUTTON_LEFT_BIT);
	ASSERT_TRUE(next(ev));
	EXPECT_EQ(Common::EVENT_CUSTOM_ENGINE_ACTION_END, ev.type);
	EXPECT_EQ(5u, ev.customType);
	ASSERT_TRUE(next(ev));
	EXPECT_EQ(Common::EVENT_KEYUP, ev.type);
	EXPECT_EQ(Common::KEYCODE_b, ev.kbd.keycode);
	// The Return that closed the message is let go after it closed.
	push(SDL_KEYUP, SDLK_RETURN, 0);
	EXPECT_FALSE(next(ev)) << "the releases of what the game never saw pressed stay the dialog's";

	push(SDL_KEYDOWN, SDLK_F5, 0);
	push(SDL_KEYUP, SDLK_F5, 0);
	for (Common::EventType type : { Common::EVENT_KEYDOWN, Common::EVENT_KEYUP }) {
		ASSERT_TRUE(next(ev));
		EXPECT_EQ(type, ev.type);
		EXPECT_EQ(Common::KEYCODE_F5, ev.kbd.keycode);
	}
	g_system->getEventManager()->getKeymapper()->cleanupGameKeymaps();
}

// The release of Ctrl+Alt+D, which the console that key opened takes, is not waited for after
// the console closed: the next release of D is the game's.
TEST_F(SdlTest, TheConsoleKeysReleaseIsNotWaitedForAfterTheConsole) {
	PokeConsole console;
	Common::EventManager *events = g_system->getEventManager();
	events->setDebuggerKeyHandler([](void *c) { static_cast<PokeConsole *>(c)->attach(); }, &console);
	auto push = [](Uint32 type, SDL_Keycode sym, Uint16 mod) {
		SDL_Event e;
		SDL_zero(e);
		e.type = type;
		e.key.keysym.sym = sym;
		e.key.keysym.mod = mod;
		SDL_PushEvent(&e);
	};
	push(SDL_KEYDOWN, SDLK_d, KMOD_LCTRL | KMOD_LALT);
	Common::Event ev;
	EXPECT_FALSE(next(ev)) << "the console key is not the game's";
	push(SDL_KEYUP, SDLK_d, KMOD_LCTRL | KMOD_LALT);
	SDL_Event text;
	SDL_zero(text);
	text.type = SDL_TEXTINPUT;
	strcpy(text.text.text, "poke 7");
	SDL_PushEvent(&text);
	push(SDL_KEYDOWN, SDLK_RETURN, 0);
	console.onFrame();
	EXPECT_FALSE(console.isActive());
	EXPECT_EQ("7", Common::String(console.poked.c_str()));
	// The console left SDL's end-of-poll mark behind it: a poll takes it first.
	drain();
	push(SDL_KEYDOWN, SDLK_d, 0);
	push(SDL_KEYUP, SDLK_d, 0);
	for (Common::EventType type : { Common::EVENT_KEYDOWN, Common::EVENT_KEYUP }) {
		SCOPED_TRACE(type);
		ASSERT_TRUE(next(ev));
		EXPECT_EQ(type, ev.type);
		EXPECT_EQ(Common::KEYCODE_d, ev.kbd.keycode);
	}
	events->setDebuggerKeyHandler(nullptr, nullptr);
}

} // End of anonymous namespace

#endif
