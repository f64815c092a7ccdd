#include "backends/sdl/sdl-system.h"
#include "backends/backends.h"
#include "audio/mixer.h"
#include "audio/rate.h"
#include "common/debug.h"
#include "common/events.h"
#include "common/host-module.h"
#include "common/savefile.h"
#include "common/textconsole.h"
#include "common/timer-default.h"
#include "graphics/font.h"
#include "graphics/opengl/context.h"
#include "graphics/fontman.h"
#include "graphics/surface.h"
#include "gui/debugger.h"
#include "gui/dialogs.h"
#include "gui/message.h"
#include "gui/painter.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <ctime>

namespace Backends {

namespace {

// What a host dialog or the console does with an input it takes: a release of what the game held
// when the dialog opened (the click or key that opened it, say) ends that, and the game gets the
// release once the dialog is closed, as without the dialog; the key mapper would otherwise keep
// the press, and the game a button it takes for held. A press is the dialog's, and so is its
// release when it comes after the dialog closed (the click on Resume, say).
void keepEndOfHeldAction(Common::EventManager &events, const Common::Event &e, Common::List<Common::Event> &ended) {
	for (const Common::Event &r : events.inputTakenByHost(e))
		ended.push_back(r);
}

void handOn(Common::EventManager &events, const Common::List<Common::Event> &ended) {
	for (const Common::Event &r : ended)
		events.pushEvent(r);
}

} // End of anonymous namespace

// Feeds SDL's event queue into the event manager.
class SdlEventSource : public Common::EventSource {
public:
	explicit SdlEventSource(SdlSystem *system) : _system(system) {}
	bool pollEvent(Common::Event &event) override {
		_system->raiseThreadFault();
		// A sound device removed while the console had the events is told now.
		_system->tellAudioDeviceLost();
		SDL_Event ev;
		while (SDL_PollEvent(&ev)) {
			if (_system->translateEvent(ev, event))
				return true;
			_system->tellAudioDeviceLost();
		}
		return false;
	}

private:
	SdlSystem *_system;
};

// The game's OpenGL screen: a compatibility context of the window that draws into a frame buffer
// of the game's size. It holds a reference on SDL's OpenGL library, which SDL would otherwise
// unload with the last OpenGL window when the window is made anew.
class SdlGLContext : public OpenGL::Context {
public:
	~SdlGLContext() override {
		if (OpenGL::currentContext() == this)
			OpenGL::setCurrentContext(nullptr);
		if (_gl)
			SDL_GL_DeleteContext(_gl);
		if (_library)
			SDL_GL_UnloadLibrary();
	}
	bool open(SDL_Window *window, int w, int h) {
		_library = SDL_GL_LoadLibrary(nullptr) == 0;
		if (!_library)
			return false;
		// Whatever the tool windows asked for last, the game gets the default (compatibility)
		// profile, so both pipelines are there.
		SDL_GL_ResetAttributes();
		_gl = SDL_GL_CreateContext(window);
		SDL_GL_ResetAttributes();
		if (!_gl || SDL_GL_MakeCurrent(window, _gl) != 0)
			return false;
		OpenGL::setCurrentContext(this);
		const bool ok = createFrameBuffer(w, h);
		if (ok)
			detectPipelines();
		OpenGL::setCurrentContext(nullptr);
		return ok;
	}
	void *getProcAddress(const char *name) override { return SDL_GL_GetProcAddress(name); }
	void makeCurrent(SDL_Window *window) {
		if (window && SDL_GL_GetCurrentContext() != _gl)
			SDL_GL_MakeCurrent(window, _gl);
	}

private:
	SDL_GLContext _gl = nullptr;
	bool _library = false;
};

namespace {

struct KeyMapping {
	SDL_Keycode sdl;
	Common::KeyCode key;
};

// SDL key codes outside the ASCII range, to the host's key codes.
const KeyMapping kKeyMap[] = {
	{ SDLK_KP_0, Common::KEYCODE_KP0 }, { SDLK_KP_1, Common::KEYCODE_KP1 }, { SDLK_KP_2, Common::KEYCODE_KP2 },
	{ SDLK_KP_3, Common::KEYCODE_KP3 }, { SDLK_KP_4, Common::KEYCODE_KP4 }, { SDLK_KP_5, Common::KEYCODE_KP5 },
	{ SDLK_KP_6, Common::KEYCODE_KP6 }, { SDLK_KP_7, Common::KEYCODE_KP7 }, { SDLK_KP_8, Common::KEYCODE_KP8 },
	{ SDLK_KP_9, Common::KEYCODE_KP9 }, { SDLK_KP_PERIOD, Common::KEYCODE_KP_PERIOD },
	{ SDLK_KP_DIVIDE, Common::KEYCODE_KP_DIVIDE }, { SDLK_KP_MULTIPLY, Common::KEYCODE_KP_MULTIPLY },
	{ SDLK_KP_MINUS, Common::KEYCODE_KP_MINUS }, { SDLK_KP_PLUS, Common::KEYCODE_KP_PLUS },
	{ SDLK_KP_ENTER, Common::KEYCODE_KP_ENTER }, { SDLK_KP_EQUALS, Common::KEYCODE_KP_EQUALS },
	{ SDLK_UP, Common::KEYCODE_UP }, { SDLK_DOWN, Common::KEYCODE_DOWN }, { SDLK_RIGHT, Common::KEYCODE_RIGHT },
	{ SDLK_LEFT, Common::KEYCODE_LEFT }, { SDLK_INSERT, Common::KEYCODE_INSERT }, { SDLK_HOME, Common::KEYCODE_HOME },
	{ SDLK_END, Common::KEYCODE_END }, { SDLK_PAGEUP, Common::KEYCODE_PAGEUP },
	{ SDLK_PAGEDOWN, Common::KEYCODE_PAGEDOWN }, { SDLK_F1, Common::KEYCODE_F1 }, { SDLK_F2, Common::KEYCODE_F2 },
	{ SDLK_F3, Common::KEYCODE_F3 }, { SDLK_F4, Common::KEYCODE_F4 }, { SDLK_F5, Common::KEYCODE_F5 },
	{ SDLK_F6, Common::KEYCODE_F6 }, { SDLK_F7, Common::KEYCODE_F7 }, { SDLK_F8, Common::KEYCODE_F8 },
	{ SDLK_F9, Common::KEYCODE_F9 }, { SDLK_F10, Common::KEYCODE_F10 }, { SDLK_F11, Common::KEYCODE_F11 },
	{ SDLK_F12, Common::KEYCODE_F12 }, { SDLK_F13, Common::KEYCODE_F13 }, { SDLK_F14, Common::KEYCODE_F14 },
	{ SDLK_F15, Common::KEYCODE_F15 }, { SDLK_F16, Common::KEYCODE_F16 }, { SDLK_F17, Common::KEYCODE_F17 },
	{ SDLK_F18, Common::KEYCODE_F18 }, { SDLK_NUMLOCKCLEAR, Common::KEYCODE_NUMLOCK },
	{ SDLK_CAPSLOCK, Common::KEYCODE_CAPSLOCK }, { SDLK_SCROLLLOCK, Common::KEYCODE_SCROLLOCK },
	{ SDLK_RSHIFT, Common::KEYCODE_RSHIFT }, { SDLK_LSHIFT, Common::KEYCODE_LSHIFT },
	{ SDLK_RCTRL, Common::KEYCODE_RCTRL }, { SDLK_LCTRL, Common::KEYCODE_LCTRL }, { SDLK_RALT, Common::KEYCODE_RALT },
	{ SDLK_LALT, Common::KEYCODE_LALT }, { SDLK_LGUI, Common::KEYCODE_LSUPER }, { SDLK_RGUI, Common::KEYCODE_RSUPER },
	{ SDLK_MODE, Common::KEYCODE_MODE }, { SDLK_APPLICATION, Common::KEYCODE_COMPOSE }, { SDLK_HELP, Common::KEYCODE_HELP },
	{ SDLK_PRINTSCREEN, Common::KEYCODE_PRINT }, { SDLK_SYSREQ, Common::KEYCODE_SYSREQ },
	{ SDLK_PAUSE, Common::KEYCODE_PAUSE }, { SDLK_MENU, Common::KEYCODE_MENU }, { SDLK_POWER, Common::KEYCODE_POWER },
	{ SDLK_UNDO, Common::KEYCODE_UNDO }, { SDLK_SLEEP, Common::KEYCODE_SLEEP }, { SDLK_MUTE, Common::KEYCODE_MUTE },
	{ SDLK_VOLUMEUP, Common::KEYCODE_VOLUMEUP }, { SDLK_VOLUMEDOWN, Common::KEYCODE_VOLUMEDOWN },
	{ SDLK_CLEAR, Common::KEYCODE_CLEAR }, { SDLK_DELETE, Common::KEYCODE_DELETE },
};

Common::KeyCode mapKey(SDL_Keycode k) {
	if (k > 0 && k < 128)
		return (Common::KeyCode)k;
	for (const KeyMapping &m : kKeyMap)
		if (m.sdl == k)
			return m.key;
	return Common::KEYCODE_INVALID;
}

uint8 mapModifiers(Uint16 mod) {
	uint8 f = 0;
	if (mod & KMOD_CTRL)
		f |= Common::KBD_CTRL;
	if (mod & KMOD_ALT)
		f |= Common::KBD_ALT;
	if (mod & KMOD_SHIFT)
		f |= Common::KBD_SHIFT;
	if (mod & KMOD_GUI)
		f |= Common::KBD_META;
	if (mod & KMOD_NUM)
		f |= Common::KBD_NUM;
	if (mod & KMOD_CAPS)
		f |= Common::KBD_CAPS;
	return f;
}

// The first character of a UTF-8 text (16 bits at most, 0 for none).
uint16 firstChar(const char *s) {
	const byte *p = (const byte *)s;
	if (p[0] < 0x80)
		return p[0];
	if ((p[0] & 0xE0) == 0xC0 && (p[1] & 0xC0) == 0x80)
		return (uint16)(((p[0] & 0x1F) << 6) | (p[1] & 0x3F));
	if ((p[0] & 0xF0) == 0xE0 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80)
		return (uint16)(((p[0] & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
	return 0;
}

const uint32 kTimerPeriodMs = 10;

} // End of anonymous namespace

SdlSystem::SdlSystem(const Common::String &saveFolder)
	: _ok(false), _window(nullptr), _renderer(nullptr), _texture(nullptr), _textureW(0), _textureH(0), _textureFresh(false), _redrawWindow(true), _dstX(0),
	  _dstY(0), _dstW(0), _dstH(0), _outPerWindow(1.0f),
	  _sdlTimer(0), _timersStopped(false), _audioDevice(0), _silentThread(nullptr), _silentRunning(false), _threadFault(0), _audioRate(0),
	  _swallowReturnUp(false), _presenter(nullptr), _presenterFailed(false), _glWindow(false) {
	if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_EVENTS) != 0) {
		warning("SDL could not start: %s", SDL_GetError());
		return;
	}
	// Without a display SDL falls back to drivers that show nothing and take no input; the game
	// would run unseen. They serve only when named in SDL_VIDEODRIVER.
	const char *driver = SDL_GetCurrentVideoDriver();
	const char *asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
	if (driver && (!strcmp(driver, "offscreen") || !strcmp(driver, "dummy")) && !(asked && *asked)) {
		warning("No display to open a window on (set DISPLAY, or run with --headless)");
		SDL_Quit();
		return;
	}
	_ok = true;

	_events.reset(new Common::EventManager());
	_events->registerSource(new SdlEventSource(this), true);
	_eventManager = _events.get();

	_timers.reset(new Common::DefaultTimerManager(SDL_GetTicks()));
	_timerManager = _timers.get();
	_sdlTimer = SDL_AddTimer(kTimerPeriodMs, &SdlSystem::timerCallback, this);
	if (!_sdlTimer)
		warning("SDL timer failed: %s", SDL_GetError());

	_saveFileManager.reset(new Common::DefaultSaveFileManager(saveFolder));

	openAudio();
	GUI::Debugger::setConsoleRunner(&SdlSystem::runConsole, this);
	g_gui.setDialogRunner(&SdlSystem::runDialog, this);
}

SdlSystem::~SdlSystem() {
	if (g_system == this)
		g_system = nullptr;
	if (!_ok)
		return;
	GUI::Debugger::setConsoleRunner(nullptr, nullptr);
	g_gui.setDialogRunner(nullptr, nullptr);
	// The tool-window layer goes while its window and OpenGL context still exist.
	if (_presenter)
		_presenter->detachWindow();
	_presenter = nullptr;
	_imGuiHost.reset();
	_glScreen.reset();
	if (_sdlTimer)
		SDL_RemoveTimer(_sdlTimer);
	{
		std::lock_guard<std::mutex> gate(_timerGate);
		_timersStopped = true;
	}
	closeAudio();
	// The event manager first, the mixer last.
	_events.reset();
	_eventManager = nullptr;
	_timers.reset();
	_timerManager = nullptr;
	_saveFileManager.reset();
	_audioCDManager.reset();
	_mixerImpl.reset();
	_mixer = nullptr;
	destroyWindow();
	SDL_Quit();
}

// --- Timers and sound ---

void SdlSystem::noteThreadFault(const char *message) {
	int none = 0;
	if (!message) {
		_threadFault.compare_exchange_strong(none, 1);
		return;
	}
	// The message is claimed before it is written: two threads failing at once do not write it
	// together, and the game's thread reads it only once it is published.
	if (!_threadFault.compare_exchange_strong(none, 4))
		return;
	snprintf(_threadFaultMessage, sizeof(_threadFaultMessage), "%s", message);
	_threadFault.store(2);
}

void SdlSystem::raiseThreadFault() {
	int fault = _threadFault.load();
	if (fault == 0 || fault == 3 || fault == 4 || !_threadFault.compare_exchange_strong(fault, 3))
		return;
	if (fault == 1)
		throw std::bad_alloc();
	throw Common::FatalError(_threadFaultMessage);
}

template<typename F>
bool SdlSystem::runOnThread(F &&f) {
	if (_threadFault.load() != 0)
		return false;
	try {
		f();
		return true;
	} catch (const std::bad_alloc &) {
		noteThreadFault(nullptr);
	} catch (const Common::FatalError &e) {
		noteThreadFault(e.what());
	}
	return false;
}

uint32 SdlSystem::timerCallback(uint32 interval, void *param) {
	SdlSystem *s = (SdlSystem *)param;
	std::lock_guard<std::mutex> gate(s->_timerGate);
	if (s->_timersStopped)
		return 0;
	s->runOnThread([s] { s->_timers->handler(SDL_GetTicks()); });
	return interval;
}

void SdlSystem::audioCallback(void *userdata, byte *stream, int len) {
	SdlSystem *s = (SdlSystem *)userdata;
	if (!s->runOnThread([s, stream, len] { s->_mixerImpl->mixCallback(stream, (uint)len); }))
		memset(stream, 0, (size_t)len);
}

uint32 SilentAudioPace::framesDue(uint32 nowMillis) {
	// Unsigned difference, so the clock's wrap is one more step forward.
	const uint32 elapsed = MIN<uint32>(nowMillis - _last, kMaxCatchUpMillis);
	_last = nowMillis;
	const uint64 thousandths = (uint64)elapsed * _rate + _carry;
	_carry = (uint32)(thousandths % 1000);
	return (uint32)(thousandths / 1000);
}

int SdlSystem::silentAudioThread(void *param) {
	SdlSystem *s = (SdlSystem *)param;
	Common::Array<byte> buf;
	SilentAudioPace pace(s->_audioRate, SDL_GetTicks());
	while (s->_silentRunning) {
		const uint32 frames = pace.framesDue(SDL_GetTicks());
		if (frames)
			s->runOnThread([s, &buf, frames] {
				buf.resize(frames * 4);
				s->_mixerImpl->mixCallback(buf.data(), frames * 4);
			});
		SDL_Delay(kTimerPeriodMs);
	}
	return 0;
}

bool SdlSystem::openAudioDevice(bool takeDeviceRate) {
	SDL_AudioSpec want, have;
	SDL_zero(want);
	want.freq = takeDeviceRate ? 44100 : (int)_audioRate;
	want.format = AUDIO_S16SYS;
	want.channels = 2;
	want.samples = 1024;
	want.callback = &SdlSystem::audioCallback;
	want.userdata = this;
	_audioDevice = SDL_OpenAudioDevice(nullptr, 0, &want, &have, takeDeviceRate ? SDL_AUDIO_ALLOW_FREQUENCY_CHANGE : 0);
	if (!_audioDevice)
		return false;
	if (takeDeviceRate && (have.freq < 1 || have.freq > Audio::kMaxOutputRate)) {
		// A rate the mixer does not mix at: 44,100 Hz, which SDL converts to the device's.
		SDL_CloseAudioDevice(_audioDevice);
		_audioDevice = 0;
		return openAudioDevice(false);
	}
	if (takeDeviceRate)
		_audioRate = (uint)have.freq;
	// Left paused: its thread asks the mixer for sound as soon as it plays (startAudioDevice).
	return true;
}

void SdlSystem::startAudioDevice() {
	SDL_PauseAudioDevice(_audioDevice, 0);
}

void SdlSystem::startSilentAudio() {
	_silentRunning = true;
	_silentThread = SDL_CreateThread(&SdlSystem::silentAudioThread, "silent-audio", this);
}

void SdlSystem::openAudio() {
	bool opened = false;
	if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
		warning("No sound output (%s); sounds play silently", SDL_GetError());
	} else {
		_audioRate = 44100;
		opened = openAudioDevice(true);
		if (!opened)
			warning("No sound device (%s); sounds play silently", SDL_GetError());
	}
	if (!opened)
		_audioRate = 22050;
	// The mixer at the device's rate, before the device plays.
	_mixerImpl.reset(new Audio::MixerImpl(_audioRate));
	_mixerImpl->setReady(true);
	_mixer = _mixerImpl.get();
	_audioCDManager.reset(new DefaultAudioCDManager(_mixer));
	if (opened)
		startAudioDevice();
	else
		startSilentAudio();
}

void SdlSystem::audioDeviceLost() {
	// Closed before the mixer is handed on: SDL waits for the device's callback to end.
	SDL_CloseAudioDevice(_audioDevice);
	_audioDevice = 0;
	// The default device now (another, or the same once back); SDL converts the mixer's rate to
	// its own. Without one, sounds go on silently and end as they would.
	if (openAudioDevice(false)) {
		startAudioDevice();
		_audioLostMessage = "The sound device was removed; the sound goes on through the default device.";
	} else {
		_audioLostMessage = Common::String::format(
		    "The sound device was removed, and no other opens (%s); the game goes on without sound.", SDL_GetError());
		startSilentAudio();
	}
	warning("%s", _audioLostMessage.c_str());
}

void SdlSystem::tellAudioDeviceLost() {
	if (_audioLostMessage.empty())
		return;
	const Common::String text = _audioLostMessage;
	_audioLostMessage.clear();
	GUI::MessageDialog dialog{ Common::U32String(text) };
	dialog.runModal();
}

void SdlSystem::closeAudio() {
	if (_audioDevice) {
		SDL_CloseAudioDevice(_audioDevice);
		_audioDevice = 0;
	}
	if (_silentThread) {
		_silentRunning = false;
		SDL_WaitThread((SDL_Thread *)_silentThread, nullptr);
		_silentThread = nullptr;
	}
}

// --- Screen ---

void SdlSystem::createWindow(bool openGL) {
	int scale = 1;
	SDL_DisplayMode dm;
	if (SDL_GetDesktopDisplayMode(0, &dm) == 0) {
		while ((int)_screenW * (scale + 1) <= dm.w * 9 / 10 && (int)_screenH * (scale + 1) <= dm.h * 9 / 10 && scale < 3)
			++scale;
	} else if (_screenW <= 400) {
		scale = 2;
	}
	int w = (int)_screenW * scale, h = (int)_screenH * scale;
	fitDesktop(w, h);
	Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
	if (openGL || _glWindow)
		flags |= SDL_WINDOW_OPENGL;
	_window = SDL_CreateWindow("tavrino", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
	if (!openGL)
		_presenterFailed = false;
	if (!_window && (flags & SDL_WINDOW_OPENGL)) {
		warning("No OpenGL window (%s); the tool windows are not drawn", SDL_GetError());
		_window = SDL_CreateWindow("tavrino", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
		                           flags & ~(Uint32)SDL_WINDOW_OPENGL);
	}
	if (!_window)
		error("Could not open a window: %s", SDL_GetError());
	if (_fullscreen)
		SDL_SetWindowFullscreen(_window, SDL_WINDOW_FULLSCREEN_DESKTOP);
	// The cursor is drawn into the frame; the window system's own stays hidden over the window.
	SDL_ShowCursor(SDL_DISABLE);
	SDL_StartTextInput();
	if (!openGL || !_presenter || !_presenter->attachWindow(_window))
		createRenderer();
	restoreGameContext();
}

void SdlSystem::restoreGameContext() {
	if (_glScreen && OpenGL::currentContext() == _glScreen.get())
		_glScreen->makeCurrent(_window);
}

bool SdlSystem::initOpenGLScreen(int width, int height) {
	if (OpenGL::currentContext() == _glScreen.get())
		OpenGL::setCurrentContext(nullptr);
	_glScreen.reset();
	const Graphics::PixelFormat argb = Graphics::PixelFormat::createFormatARGB32();
	initSize((uint)width, (uint)height, &argb);
	// The context needs an OpenGL window: a plain one is made anew as one (with the tool
	// windows' layer on it again when it was there).
	_glWindow = true;
	if (_window && !(SDL_GetWindowFlags(_window) & SDL_WINDOW_OPENGL)) {
		const bool layer = _presenter && _presenter->isAttached();
		destroyWindow();
		createWindow(layer);
		computeDestRect();
	}
	Common::ScopedPtr<SdlGLContext> context(new SdlGLContext());
	if (!_window || !(SDL_GetWindowFlags(_window) & SDL_WINDOW_OPENGL) || !context->open(_window, width, height)) {
		warning("No OpenGL context for the game screen (%s)", SDL_GetError());
		_glWindow = false;
		return false;
	}
	_glScreen.reset(context.release());
	OpenGL::setCurrentContext(_glScreen.get());
	return true;
}

void SdlSystem::createRenderer() {
	// No vsync: engines pace themselves, and some present many times a frame while waiting.
	_renderer = SDL_CreateRenderer(_window, -1, 0);
	if (!_renderer)
		_renderer = SDL_CreateRenderer(_window, -1, SDL_RENDERER_SOFTWARE);
	if (!_renderer)
		error("Could not create a renderer: %s", SDL_GetError());
	if (_screenW && _screenH)
		createScreenTexture();
}

void SdlSystem::createScreenTexture() {
	// The frame's pixels are 32-bit 0x00RRGGBB values: XRGB8888 as they are, or ARGB8888 drawn
	// without blending, whichever the renderer holds natively (SDL converts any other).
	Uint32 format = SDL_PIXELFORMAT_RGB888;
	SDL_RendererInfo info;
	if (SDL_GetRendererInfo(_renderer, &info) == 0) {
		bool xrgb = false, argb = false;
		for (Uint32 i = 0; i < info.num_texture_formats; ++i) {
			xrgb = xrgb || info.texture_formats[i] == SDL_PIXELFORMAT_RGB888;
			argb = argb || info.texture_formats[i] == SDL_PIXELFORMAT_ARGB8888;
		}
		if (!xrgb && argb)
			format = SDL_PIXELFORMAT_ARGB8888;
	}
	_texture = SDL_CreateTexture(_renderer, format, SDL_TEXTUREACCESS_STREAMING, (int)_screenW, (int)_screenH);
	if (!_texture)
		error("Could not create the screen texture: %s", SDL_GetError());
	SDL_SetTextureBlendMode(_texture, SDL_BLENDMODE_NONE);
	_textureFresh = true;
	_redrawWindow = true;
	_textureW = (int)_screenW;
	_textureH = (int)_screenH;
}

void SdlSystem::destroyWindow() {
	if (_presenter)
		_presenter->detachWindow();
	if (_texture)
		SDL_DestroyTexture(_texture);
	_texture = nullptr;
	if (_renderer)
		SDL_DestroyRenderer(_renderer);
	_renderer = nullptr;
	if (_window)
		SDL_DestroyWindow(_window);
	_window = nullptr;
}

void SdlSystem::setImGuiCallbacks(const ImGuiCallbacks &callbacks) {
	SdlImGuiPresenter *before = _presenter;
	if (callbacks.empty() && _presenter) {
		_presenter->detachWindow();
		_presenter = nullptr;
	}
	BaseSystem::setImGuiCallbacks(callbacks);
	if (!callbacks.empty())
		_presenter = _imGuiHost ? _imGuiHost->windowPresenter() : nullptr;
	// Without the layer the plain window comes back; with it, the window changes kind once the
	// windows draw something (see updateScreen).
	if (before && !_presenter && _window) {
		destroyWindow();
		createWindow(false);
		computeDestRect();
	}
}

void SdlSystem::setClipboardText(const Common::U32String &text) {
	BaseSystem::setClipboardText(text);
	SDL_SetClipboardText(text.encode().c_str());
}

void SdlSystem::initSize(uint width, uint height, const Graphics::PixelFormat *format) {
	BaseSystem::initSize(width, height, format);
	if (!_window) {
		createWindow(false);
	} else if (!_fullscreen) {
		int ww, wh, w = (int)width, h = (int)height;
		SDL_GetWindowSize(_window, &ww, &wh);
		fitDesktop(w, h);
		if (ww < w || wh < h)
			SDL_SetWindowSize(_window, w, h);
	}
	if (_texture && (_textureW != (int)width || _textureH != (int)height)) {
		SDL_DestroyTexture(_texture);
		_texture = nullptr;
	}
	if (!_texture && _renderer)
		createScreenTexture();
	computeDestRect();
	restoreGameContext();
}

void SdlSystem::computeDestRect() {
	if (!_window || !_screenW)
		return;
	int ow = 0, oh = 0, ww = 0, wh = 0;
	if (_renderer)
		SDL_GetRendererOutputSize(_renderer, &ow, &oh);
	else
		SDL_GL_GetDrawableSize(_window, &ow, &oh);
	SDL_GetWindowSize(_window, &ww, &wh);
	_outPerWindow = ww > 0 ? (float)ow / (float)ww : 1.0f;
	fitScreen(ow, oh, _dstW, _dstH);
	_dstX = (ow - _dstW) / 2;
	_dstY = (oh - _dstH) / 2;
}

void SdlSystem::fitScreen(int w, int h, int &outW, int &outH) const {
	const int sw = (int)_screenW, sh = (int)_screenH;
	const int scale = MIN(w / sw, h / sh);
	if (scale >= 1) {
		outW = sw * scale;
		outH = sh * scale;
		return;
	}
	// Smaller than the game screen: shrunk in proportion to the side that limits it.
	if ((int64)w * sh <= (int64)h * sw) {
		outW = w;
		outH = (int)((int64)w * sh / sw);
	} else {
		outH = h;
		outW = (int)((int64)h * sw / sh);
	}
	outW = MAX(outW, 1);
	outH = MAX(outH, 1);
}

void SdlSystem::fitDesktop(int &w, int &h) const {
	SDL_Rect desk;
	const int display = _window ? MAX(0, SDL_GetWindowDisplayIndex(_window)) : 0;
	if (SDL_GetDisplayUsableBounds(display, &desk) == 0 && desk.w > 0 && desk.h > 0 && (w > desk.w || h > desk.h))
		fitScreen(MIN(w, desk.w), MIN(h, desk.h), w, h);
}

bool SdlSystem::windowToGame(int wx, int wy, int &gx, int &gy) const {
	if (!_dstW || !_dstH)
		return false;
	int ox = (int)(wx * _outPerWindow), oy = (int)(wy * _outPerWindow);
	gx = CLIP<int>((ox - _dstX) * (int)_screenW / _dstW, 0, (int)_screenW - 1);
	gy = CLIP<int>((oy - _dstY) * (int)_screenH / _dstH, 0, (int)_screenH - 1);
	return true;
}

void SdlSystem::gameToWindow(int gx, int gy, int &wx, int &wy) const {
	if (!_screenW || !_screenH) {
		wx = gx;
		wy = gy;
		return;
	}
	float ox = (float)_dstX + ((float)gx + 0.5f) * (float)_dstW / (float)_screenW;
	float oy = (float)_dstY + ((float)gy + 0.5f) * (float)_dstH / (float)_screenH;
	wx = (int)(ox / _outPerWindow);
	wy = (int)(oy / _outPerWindow);
}

void SdlSystem::present() {
	if (_presenter && _presenter->isAttached()) {
		computeDestRect();
		_presenter->present(_lastFrame, _dstX, _dstY, _dstW, _dstH, _redrawWindow || presentedTop() < presentedBottom());
		_redrawWindow = false;
		restoreGameContext();
		return;
	}
	if (!_renderer || !_texture)
		return;
	const int dstBefore[4] = { _dstX, _dstY, _dstW, _dstH };
	computeDestRect();
	if (_dstX != dstBefore[0] || _dstY != dstBefore[1] || _dstW != dstBefore[2] || _dstH != dstBefore[3])
		_redrawWindow = true;
	// Only the rows the frame changed go up, all of them into a texture just made.
	if (_lastFrame.width == _textureW && _lastFrame.height == _textureH) {
		int top = presentedTop(), bottom = presentedBottom();
		if (_textureFresh) {
			top = 0;
			bottom = _textureH;
			_textureFresh = false;
		}
		if (top < bottom) {
			SDL_Rect rows = { 0, top, _textureW, bottom - top };
			SDL_UpdateTexture(_texture, &rows, &_lastFrame.pixels[(uint32)(top * _textureW)], _textureW * 4);
			_redrawWindow = true;
		}
	}
	// A game that waits presents the same frame again and again: the window keeps showing it
	// (the window system asks for it again when it needs it), and a hidden or minimised window
	// is drawn once it shows again.
	if (!_redrawWindow || (SDL_GetWindowFlags(_window) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)))
		return;
	_redrawWindow = false;
	SDL_SetRenderDrawColor(_renderer, 0, 0, 0, 255);
	SDL_RenderClear(_renderer);
	SDL_Rect dst = { _dstX, _dstY, _dstW, _dstH };
	SDL_RenderCopy(_renderer, _texture, nullptr, &dst);
	SDL_RenderPresent(_renderer);
	restoreGameContext();
}

void SdlSystem::updateScreen() {
	raiseThreadFault();
	if (_glScreen && OpenGL::currentContext() == _glScreen.get()) {
		_glScreen->makeCurrent(_window);
		copyOpenGLFrame(*_glScreen);
	}
	presentFrame();
	// Without its window the layer still builds its frame (undrawn); the first frame with
	// something to draw makes the window an OpenGL window the layer draws into.
	if (_imGuiHost && !(_presenter && _presenter->isAttached())) {
		_imGuiHost->renderFrame();
		if (_presenter && _presenter->wantsWindow() && _window && !_presenterFailed) {
			destroyWindow();
			createWindow(true);
			computeDestRect();
			_presenterFailed = !_presenter->isAttached();
		}
	}
	present();
}

void SdlSystem::setFeatureState(Feature f, bool enable) {
	BaseSystem::setFeatureState(f, enable);
	if (f == kFeatureFullscreenMode && _window) {
		SDL_SetWindowFullscreen(_window, enable ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
		computeDestRect();
	}
}

// --- Mouse ---

void SdlSystem::warpMouse(int x, int y) {
	setMousePos(x, y);
	if (_window) {
		int wx, wy;
		gameToWindow(_mouseX, _mouseY, wx, wy);
		// SDL reports the warp as an ordinary motion event.
		SDL_WarpMouseInWindow(_window, wx, wy);
	}
}

bool SdlSystem::lockMouse(bool lock) {
	bool last = BaseSystem::lockMouse(lock);
	if (_window) {
		SDL_SetWindowGrab(_window, lock ? SDL_TRUE : SDL_FALSE);
		SDL_SetRelativeMouseMode(lock ? SDL_TRUE : SDL_FALSE);
	}
	return last;
}

// --- Time ---

uint32 SdlSystem::getMillis(bool skipRecord) {
	(void)skipRecord;
	return SDL_GetTicks();
}

void SdlSystem::delayMillis(uint msecs) {
	raiseThreadFault();
	SDL_PumpEvents();
	SDL_Delay(msecs);
}

void SdlSystem::getTimeAndDate(TimeDate &td, bool skipRecord) const {
	(void)skipRecord;
	timeDateAt(td, (int64)time(nullptr), false);
}

void SdlSystem::quit() {
	delete this;
	exit(0);
}

// --- Input ---

bool SdlSystem::translateEvent(const SDL_Event &in, Common::Event &out) {
	out = Common::Event();
	if (_presenter && _presenter->isAttached() && _presenter->processEvent(in))
		return false;
	switch (in.type) {
	case SDL_KEYDOWN:
	case SDL_KEYUP: {
		const bool down = in.type == SDL_KEYDOWN;
		const SDL_Keycode sym = in.key.keysym.sym;
		const uint8 mods = mapModifiers(in.key.keysym.mod);
		if ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (mods & Common::KBD_ALT)) {
			if (down && !in.key.repeat)
				setFeatureState(kFeatureFullscreenMode, !_fullscreen);
			_swallowReturnUp = down;
			return false;
		}
		if (!down && _swallowReturnUp && (sym == SDLK_RETURN || sym == SDLK_KP_ENTER)) {
			_swallowReturnUp = false;
			return false;
		}
		// Text input without a key press before it (input methods, dead-key compositions) is
		// dropped: engines see key events only.
		Common::KeyCode kc = mapKey(sym);
		if (kc == Common::KEYCODE_INVALID)
			return false;
		uint16 ascii = Common::defaultAsciiForKeyCode(kc);
		// Modifier and lock keys type nothing: the text input queued after them belongs to the
		// key pressed with them.
		const bool modifier = kc >= Common::KEYCODE_NUMLOCK && kc <= Common::KEYCODE_COMPOSE;
		if (down && !modifier) {
			// The typed character follows as a text-input event; it gives the ascii value with
			// shift and the keyboard layout applied.
			SDL_Event text;
			SDL_PumpEvents();
			if (SDL_PeepEvents(&text, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT) == 1)
				ascii = firstChar(text.text.text);
			else if ((mods & Common::KBD_SHIFT) && kc >= 'a' && kc <= 'z')
				ascii = (uint16)(kc - 'a' + 'A');
		}
		out.type = down ? Common::EVENT_KEYDOWN : Common::EVENT_KEYUP;
		out.kbd = Common::KeyState(kc, ascii, mods);
		out.kbdRepeat = down && in.key.repeat != 0;
		out.mouse = mousePos();
		return true;
	}
	case SDL_MOUSEMOTION: {
		int gx, gy;
		if (!windowToGame(in.motion.x, in.motion.y, gx, gy))
			return false;
		Common::Point old = mousePos();
		out.type = Common::EVENT_MOUSEMOVE;
		if (_mouseLocked && _dstW && _dstH) {
			// Relative mode: the pointer is captured; the motion counts, not the window position.
			out.relMouse = Common::Point((int16)(in.motion.xrel * _outPerWindow * (float)_screenW / (float)_dstW),
			                             (int16)(in.motion.yrel * _outPerWindow * (float)_screenH / (float)_dstH));
			setMousePos(_mouseX + out.relMouse.x, _mouseY + out.relMouse.y);
			out.mouse = mousePos();
		} else {
			setMousePos(gx, gy);
			out.mouse = mousePos();
			out.relMouse = out.mouse - old;
		}
		return true;
	}
	case SDL_MOUSEBUTTONDOWN:
	case SDL_MOUSEBUTTONUP: {
		const bool down = in.type == SDL_MOUSEBUTTONDOWN;
		switch (in.button.button) {
		case SDL_BUTTON_LEFT:
			out.type = down ? Common::EVENT_LBUTTONDOWN : Common::EVENT_LBUTTONUP;
			break;
		case SDL_BUTTON_RIGHT:
			out.type = down ? Common::EVENT_RBUTTONDOWN : Common::EVENT_RBUTTONUP;
			break;
		case SDL_BUTTON_MIDDLE:
			out.type = down ? Common::EVENT_MBUTTONDOWN : Common::EVENT_MBUTTONUP;
			break;
		case SDL_BUTTON_X1:
			out.type = down ? Common::EVENT_X1BUTTONDOWN : Common::EVENT_X1BUTTONUP;
			break;
		case SDL_BUTTON_X2:
			out.type = down ? Common::EVENT_X2BUTTONDOWN : Common::EVENT_X2BUTTONUP;
			break;
		default:
			return false;
		}
		int gx, gy;
		if (windowToGame(in.button.x, in.button.y, gx, gy))
			setMousePos(gx, gy);
		out.mouse = mousePos();
		return true;
	}
	case SDL_MOUSEWHEEL:
		if (in.wheel.y == 0)
			return false;
		out.type = ((in.wheel.y > 0) != (in.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)) ? Common::EVENT_WHEELUP
		                                                                                 : Common::EVENT_WHEELDOWN;
		out.mouse = mousePos();
		return true;
	case SDL_QUIT:
		out.type = Common::EVENT_QUIT;
		return true;
	case SDL_WINDOWEVENT:
		switch (in.window.event) {
		case SDL_WINDOWEVENT_FOCUS_GAINED:
			out.type = Common::EVENT_FOCUS_GAINED;
			return true;
		case SDL_WINDOWEVENT_FOCUS_LOST:
			out.type = Common::EVENT_FOCUS_LOST;
			return true;
		case SDL_WINDOWEVENT_SIZE_CHANGED:
		case SDL_WINDOWEVENT_EXPOSED:
		case SDL_WINDOWEVENT_SHOWN:
		case SDL_WINDOWEVENT_RESTORED:
			_redrawWindow = true;
			present();
			return false;
		default:
			return false;
		}
	case SDL_AUDIODEVICEREMOVED:
		// The output device in use (a headset pulled out); the player is told at the next look at
		// the events, the game's or a host dialog's (then in a message over that dialog), or once
		// the console that had the events is closed.
		if (!in.adevice.iscapture && _audioDevice && in.adevice.which == _audioDevice)
			audioDeviceLost();
		return false;
	case SDL_DROPFILE:
		out.type = Common::EVENT_DROP_FILE;
		out.path = in.drop.file;
		SDL_free(in.drop.file);
		return true;
	default:
		return false;
	}
}

// --- Debugger console ---

Graphics::Surface SdlSystem::overlaySurface() {
	Graphics::Surface s;
	s.w = (int16)_screenW;
	s.h = (int16)_screenH;
	s.pitch = (int32)_screenW * 4;
	s.pixels = _overlay.data();
	s.format = Graphics::PixelFormat::createFormatARGB32();
	return s;
}

void SdlSystem::drawConsole(GUI::Debugger *debugger, const Common::String &line) {
	clearOverlay();
	const Graphics::Font *font = Graphics::FontManager::instance().getFontByUsage(1);
	if (font && _screenW && _screenH) {
		// Darken the screen and print the transcript's last lines, then the prompt.
		for (uint32 &p : _overlay)
			p = 0xC0000000;
		Graphics::Surface s = overlaySurface();
		Common::Array<Common::String> lines;
		Common::String cur;
		const Common::String &t = debugger->getTranscript();
		for (uint32 i = 0; i < t.size(); ++i) {
			if (t[i] == '\n') {
				lines.push_back(cur);
				cur.clear();
			} else {
				cur += t[i];
			}
		}
		lines.push_back(cur + line + "_");
		const int lh = MAX(1, font->getFontHeight());
		int rows = (int)_screenH / lh;
		uint32 first = lines.size() > (uint32)rows ? lines.size() - (uint32)rows : 0;
		for (uint32 i = first; i < lines.size(); ++i)
			font->drawString(&s, lines[i], 2, (int)(i - first) * lh, (int)_screenW - 4, 0xFFFFFFFF);
	}
	showOverlay(false);
	presentFrame();
	present();
}

void SdlSystem::runConsole(GUI::Debugger *debugger, void *refCon) {
	SdlSystem *s = (SdlSystem *)refCon;
	const bool overlayWas = s->_overlayVisible;
	Common::String line;
	Common::List<Common::Event> ended;
	while (debugger->isActive()) {
		SDL_Event ev;
		while (debugger->isActive() && SDL_PollEvent(&ev)) {
			Common::Event e;
			if ((ev.type == SDL_KEYUP || ev.type == SDL_MOUSEBUTTONUP) && s->translateEvent(ev, e))
				keepEndOfHeldAction(*s->_events, e, ended);
			if (ev.type == SDL_QUIT) {
				Common::Event q(Common::EVENT_QUIT);
				s->_events->pushEvent(q);
				debugger->handleLine("exit");
			} else if (ev.type == SDL_TEXTINPUT) {
				line += ev.text.text;
			} else if (ev.type == SDL_KEYDOWN) {
				SDL_Keycode k = ev.key.keysym.sym;
				if (k == SDLK_RETURN || k == SDLK_KP_ENTER) {
					Common::String l = line;
					line.clear();
					debugger->handleLine(l);
				} else if (k == SDLK_BACKSPACE && !line.empty()) {
					line.deleteLastChar();
				} else if (k == SDLK_ESCAPE) {
					line.clear();
				}
			} else if (ev.type == SDL_WINDOWEVENT) {
				s->computeDestRect();
			} else if (ev.type == SDL_AUDIODEVICEREMOVED) {
				// The device is replaced at once, and the player told once the console closes.
				s->translateEvent(ev, e);
			}
		}
		s->drawConsole(debugger, line);
		SDL_Delay(kTimerPeriodMs);
	}
	s->clearOverlay();
	if (!overlayWas)
		s->hideOverlay();
	handOn(*s->_events, ended);
}

// --- Host dialogs ---

void SdlSystem::drawDialog(const GUI::Dialog &dialog, const Common::Point &mouse) {
	Graphics::Surface s = overlaySurface();
	clearOverlay();
	GUI::DialogPainter painter(s);
	dialog.drawDialog(painter);
	painter.pointer(mouse.x, mouse.y);
	showOverlay(false);
	presentFrame();
	present();
}

void SdlSystem::runDialog(GUI::Dialog &dialog, void *refCon) {
	SdlSystem *s = (SdlSystem *)refCon;
	if (!s->_window || !s->_screenW || !s->_screenH) {
		runMessageBox(dialog);
		return;
	}
	// What the overlay held (a dialog that opened this one) comes back afterwards; the game's
	// pointer gives way to the dialog's.
	const bool overlayWas = s->_overlayVisible;
	const Common::Array<uint32> overlayBefore = s->_overlay;
	const bool cursorWas = s->_cursorVisible;
	s->showMouse(false);
	logInfo("Dialog shown: %s", dialog.getName().c_str());
	uint screenW = s->_screenW, screenH = s->_screenH;
	dialog.reflowLayout((int)screenW, (int)screenH);
	Common::Point mouse = s->mousePos();
	const uint32 start = SDL_GetTicks();
	bool dirty = true;
	Common::List<Common::Event> ended;
	while (dialog.isOpen()) {
		SDL_Event ev;
		while (dialog.isOpen() && SDL_PollEvent(&ev)) {
			if (ev.type == SDL_QUIT) {
				Common::Event q(Common::EVENT_QUIT);
				s->_events->pushEvent(q);
				dialog.cancel();
				break;
			}
			Common::Event e;
			if (!s->translateEvent(ev, e)) {
				// A sound device removed meanwhile is told in a message over this dialog.
				if (ev.type == SDL_AUDIODEVICEREMOVED) {
					s->tellAudioDeviceLost();
					dirty = true;
				}
				continue;
			}
			if (Common::isMouseEvent(e))
				mouse = e.mouse;
			keepEndOfHeldAction(*s->_events, e, ended);
			dialog.handleEvent(e);
			dirty = true;
		}
		if (!dialog.isOpen())
			break;
		dialog.handleTickle(SDL_GetTicks() - start);
		if (!dialog.isOpen())
			break;
		if (screenW != s->_screenW || screenH != s->_screenH) {
			screenW = s->_screenW;
			screenH = s->_screenH;
			dialog.reflowLayout((int)screenW, (int)screenH);
			dirty = true;
		}
		if (dirty && s->_overlay.size() == (uint32)(screenW * screenH))
			s->drawDialog(dialog, mouse);
		dirty = false;
		SDL_Delay(kTimerPeriodMs);
	}
	if (s->_overlay.size() == overlayBefore.size())
		s->_overlay = overlayBefore;
	else
		s->clearOverlay();
	if (!overlayWas)
		s->hideOverlay();
	s->showMouse(cursorWas);
	handOn(*s->_events, ended);
	// The game's picture shows again at once (a save made next takes its thumbnail from it).
	s->presentFrame();
	s->present();
}

void SdlSystem::runMessageBox(GUI::Dialog &dialog) {
	GUI::MessageDialog *message = dynamic_cast<GUI::MessageDialog *>(&dialog);
	if (!message)
		return;
	Common::Array<Common::String> labels;
	Common::Array<SDL_MessageBoxButtonData> buttons;
	for (int i = 0; i < 3; ++i) {
		const GUI::ButtonWidget *b =
			dynamic_cast<const GUI::ButtonWidget *>(dialog.findWidget(Common::String::format("MessageDialog.Button%d", i)));
		if (b)
			labels.push_back(b->getLabel().encode());
	}
	for (uint i = 0; i < labels.size(); ++i) {
		SDL_MessageBoxButtonData b;
		SDL_zero(b);
		b.flags = i == 0 ? SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT : 0;
		if (i == 1 || (labels.size() == 1 && i == 0))
			b.flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
		b.buttonid = (int)i;
		b.text = labels[i].c_str();
		buttons.push_back(b);
	}
	const Common::String text = message->getMessage().encode();
	SDL_MessageBoxData data;
	SDL_zero(data);
	data.flags = SDL_MESSAGEBOX_INFORMATION;
	data.title = "tavrino";
	data.message = text.c_str();
	data.numbuttons = (int)buttons.size();
	data.buttons = buttons.data();
	int picked = -1;
	if (SDL_ShowMessageBox(&data, &picked) == 0 && picked >= 0 && picked < (int)buttons.size())
		dialog.setResult(picked);
	dialog.close();
}

} // End of namespace Backends

TAVRINO_MODULE_ENTRY OSystem *tavrinoCreateSdlSystem() {
	Common::ScopedPtr<Backends::SdlSystem> s(new Backends::SdlSystem());
	if (!s->ok())
		return nullptr;
	return s.release();
}
