#ifndef BACKENDS_SDL_SDL_SYSTEM_H
#define BACKENDS_SDL_SDL_SYSTEM_H

#include "backends/base/base-system.h"
#include "common/ptr.h"

#include <atomic>
#include <mutex>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace Common {
class DefaultTimerManager;
struct Event;
}
namespace Audio {
class MixerImpl;
}
namespace GUI {
class Debugger;
class Dialog;
}

namespace Backends {

class SdlEventSource;
class SdlGLContext;

// The tool-window layer of the SDL system: it draws the game frame and the windows with OpenGL
// into the window, which the system then opens as an OpenGL window.
class SdlImGuiPresenter : public ImGuiHost {
public:
	// The window to draw into, each time one is (re)created; false when it cannot draw there
	// (the system then presents through its own renderer and the windows stay undrawn).
	virtual bool attachWindow(SDL_Window *window) = 0;
	// Before the window goes away or the layer stops drawing.
	virtual void detachWindow() = 0;
	virtual bool isAttached() const = 0;
	// Whether the last frame built without the window had anything to draw.
	virtual bool wantsWindow() const = 0;
	// An SDL event for the windows; true when they keep it.
	virtual bool processEvent(const SDL_Event &event) = 0;
	// Builds the windows' frame; draws the game's frame into the game rectangle (drawable pixels)
	// and the windows over it, and shows it, when any of them changed since the last shown, or
	// redraw says so (the game's frame changed, the window asks to be drawn again). Nothing is
	// drawn while the window is hidden or minimised.
	virtual void present(const RGBFrame &frame, int dstX, int dstY, int dstW, int dstH, bool redraw) = 0;
	// How many frames were drawn and shown.
	virtual uint32 framesDrawn() const = 0;
};

// The pace of the silent sound thread (no sound device): how many sample frames to mix at each
// wake, for the time since the last one on a wrapping millisecond clock. Like a sound card, it
// does not mix what a stall of the whole program passed (a suspended machine, a debugger): of a
// gap longer than kMaxCatchUpMillis only that much is mixed, so sounds go on where they were
// instead of racing through the stall's minutes at once.
class SilentAudioPace {
public:
	static const uint32 kMaxCatchUpMillis = 500;

	SilentAudioPace(uint32 rate, uint32 startMillis) : _rate(rate), _last(startMillis) {}
	uint32 framesDue(uint32 nowMillis);

private:
	uint32 _rate;
	uint32 _last;
	// Thousandths of a frame carried over to the next wake.
	uint32 _carry = 0;
};

// The system for players: an SDL2 window, keyboard, mouse and sound card.
//
// The window is resizable; the game screen is shown scaled by the largest whole factor that fits,
// centred, with black bars; in a window smaller than the game screen it is shrunk in proportion
// to fit whole. The window opens no larger than the desktop. Alt+Enter or setFeatureState(kFeatureFullscreenMode)
// switches to full screen (desktop resolution) and back. Mouse positions are converted back to
// game-screen pixels and clamped to the screen. Sound goes through SDL's default output device;
// when no device opens, a warning is logged and a thread consumes the mixer's output at the
// same pace, so sounds still play (silently) and end. A device removed in play (a headset pulled
// out) is told in a message, and the default device takes its place, or the silent thread when
// none opens. Timer callbacks run on SDL's timer thread
// every 10 ms. quit() closes everything and ends the process with exit code 0.
// The debugger console is shown over the game screen while it is open (typed lines go to the
// debugger; it closes when a command says so). The host's dialogs (GUI::GuiManager's runner) are
// drawn over the game screen too and operated with the mouse and keyboard until they close;
// closing the window meanwhile cancels the dialog and quits. Before the window exists a message
// dialog is shown in a message box of the desktop, and other dialogs close at once.
// initOpenGLScreen makes the window an OpenGL window with a context of its own for the game, which
// draws into a frame buffer of the game screen's size; each updateScreen reads that back and
// presents it like any other frame, so scaling, the console and the tool windows stay as they are.
class SdlSystem : public BaseSystem {
public:
	// Starts SDL's video; false from ok() when that failed (the object is then unusable).
	explicit SdlSystem(const Common::String &saveFolder = Common::String());
	~SdlSystem() override;
	bool ok() const { return _ok; }
	// The window (null before the first initSize).
	SDL_Window *window() const { return _window; }
	// Whether sound reaches a real output device (false: the silent consumer runs).
	bool hasAudioDevice() const { return _audioDevice != 0; }
	// The frames the tool windows' layer drew into the window (0 without the layer).
	uint32 toolWindowFramesDrawn() const { return _presenter ? _presenter->framesDrawn() : 0; }
	// SDL's id of that device; 0 for none.
	uint32 audioDevice() const { return _audioDevice; }

	void setFeatureState(Feature f, bool enable) override;
	// With tool windows the window is re-created as an OpenGL window, and the layer presents, from
	// the first frame in which they draw anything; until then the game is shown as without them.
	void setImGuiCallbacks(const ImGuiCallbacks &callbacks) override;
	bool drawsInAWindow() const override { return true; }
	void setClipboardText(const Common::U32String &text) override;
	void initSize(uint width, uint height, const Graphics::PixelFormat *format = nullptr) override;
	void updateScreen() override;
	bool initOpenGLScreen(int width, int height) override;
	void warpMouse(int x, int y) override;
	bool lockMouse(bool lock) override;

	uint32 getMillis(bool skipRecord = false) override;
	void delayMillis(uint msecs) override;
	void getTimeAndDate(TimeDate &td, bool skipRecord = false) const override;
	void quit() override;

	// Turns an SDL event into a host event; false when it produces none (or was used up by the
	// back end itself, such as Alt+Enter). For the event source.
	bool translateEvent(const SDL_Event &in, Common::Event &out);
	// Tells the player of a sound device that went away (in a message of the host's), once.
	void tellAudioDeviceLost();
	// Throws, once, what a thread of the back end met (see noteThreadFault()); on the game's thread.
	void raiseThreadFault();

private:
	static uint32 timerCallback(uint32 interval, void *param);
	static void audioCallback(void *userdata, byte *stream, int len);
	static int silentAudioThread(void *param);
	// Memory that ran out (message null) or a fatal error on the sound or timer thread, where
	// nothing can end the game: the sound falls silent, the timers stop, and the game's thread
	// meets it as its own at its next frame, wait or event (raiseThreadFault()).
	void noteThreadFault(const char *message);
	// Runs f (mixing or the timers) on a thread of the back end unless a fault was met before;
	// false when none runs now.
	template<typename F>
	bool runOnThread(F &&f);
	static void runConsole(GUI::Debugger *debugger, void *refCon);
	static void runDialog(GUI::Dialog &dialog, void *refCon);
	// A message dialog in a message box of the desktop (for the time before the window exists).
	static void runMessageBox(GUI::Dialog &dialog);

	void openAudio();
	// Opens SDL's default output device for the mixer, paused; false when none opens. The first
	// takes the device's rate for the mixer's; later ones keep the mixer's, which SDL converts.
	bool openAudioDevice(bool takeDeviceRate);
	// Lets the device opened play: its thread then asks the mixer for sound, which must be there.
	void startAudioDevice();
	// The thread that takes the mixer's sound at its pace when no device does.
	void startSilentAudio();
	void closeAudio();
	// The device in use went away: the default one takes its place, or the silent thread does, and
	// the player is told (tellAudioDeviceLost()).
	void audioDeviceLost();
	void createWindow(bool openGL);
	void createRenderer();
	void createScreenTexture();
	void destroyWindow();
	// Makes the game's OpenGL context current again after SDL's renderer or the tool windows
	// drew with their own.
	void restoreGameContext();
	void present();
	// The overlay's pixels as an ARGB32 surface of the screen's size.
	Graphics::Surface overlaySurface();
	void drawConsole(GUI::Debugger *debugger, const Common::String &line);
	void drawDialog(const GUI::Dialog &dialog, const Common::Point &mouse);
	bool windowToGame(int wx, int wy, int &gx, int &gy) const;
	void gameToWindow(int gx, int gy, int &wx, int &wy) const;
	void computeDestRect();
	// The game screen's size within w x h: the largest whole multiple that fits, or below its
	// own size shrunk in proportion to fit (a pixel at least).
	void fitScreen(int w, int h, int &outW, int &outH) const;
	// Shrinks a window size in proportion to the game screen where it is larger than the desktop.
	void fitDesktop(int &w, int &h) const;

	bool _ok;
	SDL_Window *_window;
	SDL_Renderer *_renderer;
	SDL_Texture *_texture;
	int _textureW, _textureH;
	// The texture was just made and holds nothing yet.
	bool _textureFresh;
	// The window must be drawn again although the frame did not change (shown, exposed, resized).
	bool _redrawWindow;
	// Where the game screen lands in the renderer's output and in window coordinates.
	int _dstX, _dstY, _dstW, _dstH;
	float _outPerWindow;

	Common::ScopedPtr<Common::EventManager> _events;
	Common::ScopedPtr<Common::DefaultTimerManager> _timers;
	Common::ScopedPtr<Audio::MixerImpl> _mixerImpl;
	int _sdlTimer;
	// Held by the timer callback while it runs. SDL_RemoveTimer does not wait for a callback that
	// is running; the system's end takes this and sets _timersStopped before its timers go, so that
	// none runs on them any more.
	std::mutex _timerGate;
	bool _timersStopped;
	uint32 _audioDevice;
	void *_silentThread;
	std::atomic<bool> _silentRunning;
	// 0 none, 1 memory ran out, 2 a fatal error (_threadFaultMessage), 3 raised on the game's thread,
	// 4 a fatal error's message being written.
	std::atomic<int> _threadFault;
	char _threadFaultMessage[512];
	uint _audioRate;
	// What the player is to be told of a sound device that went away; empty when nothing is.
	Common::String _audioLostMessage;
	bool _swallowReturnUp;
	// The tool-window layer while it draws into the window (it is _imGuiHost).
	SdlImGuiPresenter *_presenter;
	// The layer could not draw into an OpenGL window: it is not tried again for this window.
	bool _presenterFailed;
	// The game's OpenGL screen (null for a 2-D game); while the game has one (_glWindow) the
	// window is made as an OpenGL window.
	Common::ScopedPtr<SdlGLContext> _glScreen;
	bool _glWindow;
};

} // End of namespace Backends

#endif
