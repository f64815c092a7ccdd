#ifndef BACKENDS_HEADLESS_HEADLESS_SYSTEM_H
#define BACKENDS_HEADLESS_HEADLESS_SYSTEM_H

#include "backends/base/base-system.h"
#include "backends/headless/event-script.h"
#include "common/events.h"

namespace Common {
class DefaultTimerManager;
}
namespace Audio {
class MixerImpl;
}
namespace OpenGL {
class Context;
}
namespace GUI {
class Dialog;
}

namespace Backends {

class HeadlessEventSource;

// The system for tests and CI: no window, no sound card, no real time.
//
// Clock: a fake millisecond clock starting at 0 (or at setClockStart's value, so that a run can
// cross the 2^32 wrap of getMillis early) that moves only when the engine waits
// (delayMillis(ms) advances it by ms) or when the test calls advanceTime. While timers are
// installed it steps one millisecond at a time: at each step the timer callbacks that fell due
// run (on the caller's thread) and the mixer renders the output samples of that millisecond, so
// callbacks and sound see the clock at their own time; milliseconds in which no timer falls due
// are passed in one step, their samples rendered at once. Without timers it moves in steps of up
// to 100 ms. Everything else the system times (the event script, the stop time, the date, the
// timers) counts from the start: elapsedMillis().
// Date: getTimeAndDate gives a fixed start date (2000-01-01 00:00:00 UTC, a Saturday, unless
// setDateBase changes it) plus the fake clock's whole seconds, so runs are reproducible.
// Events: the event script's events become pollable when the clock (or the frame count)
// reaches them; queueEvent adds an event at once. Mouse events move the system's mouse. A host
// dialog (the main menu, the save chooser, a message) that opens takes the script's dialog
// events due then (EventScript), in place of the player's input in a window.
// Frames: every updateScreen composes the visible frame (game screen with shake, overlay,
// cursor) and keeps it with the palette; with setKeepAllFrames(true) every frame is kept.
// Sound: a MixerImpl in stereo at 22050 Hz (or the rate TAVRINO_OUTPUT_RATE gives, or
// setOutputRate's, as a sound card mixes at its own rate), rendered as the clock advances; the
// total of sample frames, the peak and (with setKeepSamples(true)) the samples are kept.
// Tool windows: every updateScreen builds their frame without drawing it; mouse events they
// want (see ImGuiHost::takeEvent) do not reach the game.
// quit(): records the request (quitRequested()); it never ends the process.
// Stopping: stop() (or the clock passing the time given to setStopMillis) keeps the frame shown
// at that moment and asks the game to quit, as a person closing the window would; a game that
// asks a question first still draws on, and the kept frame stays the one of the stop.
class WavFileWriter;

class HeadlessSystem : public BaseSystem {
public:
	// Headless runs play the same way every time: the random seed their callers configure (in
	// the session domain) when neither the configuration nor the command line gives one.
	static const uint32 kDefaultRandomSeed = 20000101;

	// The rate a run mixes at unless TAVRINO_OUTPUT_RATE (1 to 768000) gives another.
	static const uint kDefaultOutputRate = 22050;
	// kDefaultOutputRate or the environment's rate (a warning for one that is not a rate).
	static uint outputRateFromEnvironment();
	// How long a quit may stay unanswered after the script's last event before it is asked anew.
	static const uint32 kQuitRepeatMillis = 5000;
	// How often a dialog left open is given its time (handleTickle), as the window's dialog loop
	// does between its frames.
	static const uint32 kDialogTickMillis = 10;

	// saveFolder: where the save-file manager keeps files (empty: the default save folder).
	explicit HeadlessSystem(const Common::String &saveFolder = Common::String());
	~HeadlessSystem() override;

	void updateScreen() override;
	// A headless OpenGL context (Mesa without a window); each updateScreen reads its frame back.
	bool initOpenGLScreen(int width, int height) override;
	// Moves the mouse and queues the mouse-move event that a real pointer would produce.
	void warpMouse(int x, int y) override;

	uint32 getMillis(bool skipRecord = false) override;
	void delayMillis(uint msecs) override;
	void getTimeAndDate(TimeDate &td, bool skipRecord = false) const override;
	void quit() override { _quitRequested = true; }
	bool quitRequested() const { return _quitRequested; }

	// --- Clock ---
	void advanceTime(uint32 ms);
	// getMillis() gives millis plus the time elapsed; set before the game starts.
	void setClockStart(uint32 millis) { _clockStart = millis; }
	uint32 clockStart() const { return _clockStart; }
	// Milliseconds since the start.
	uint32 elapsedMillis() const { return _millis; }
	// The same less the stalls: the time of the event script, of setStopMillis and of addStall
	// (a player waits out a stall, and the run covers the same play with or without one).
	uint32 playMillis() const { return _millis - _stalledMs; }
	// Seconds since 1970-01-01 UTC that the fake clock's 0 stands for.
	void setDateBase(int64 unixSeconds) { _dateBase = unixSeconds; }

	// --- Events ---
	EventScript &eventScript() { return _script; }
	bool loadEventScript(const Common::String &path, Common::String *errorMessage = nullptr);
	// An event pollable at once (before due script events).
	void queueEvent(const Common::Event &event);
	Common::EventManager *eventManager() { return _events.get(); }

	// --- Frames ---
	uint32 frameCount() const { return _frameCount; }
	void setKeepAllFrames(bool keep) { _keepAllFrames = keep; }
	const Common::Array<RGBFrame> &frames() const { return _allFrames; }
	void clearFrames() { _allFrames.clear(); }
	// Writes stopFrame() as a 24-bit PNG; false when there is no frame or the file fails.
	bool writeScreenshot(const Common::String &path);

	// Called at the end of every updateScreen, after the frame was captured.
	typedef void (*FrameHook)(HeadlessSystem &system, void *refCon);
	void setFrameHook(FrameHook hook, void *refCon) {
		_frameHook = hook;
		_frameHookRefCon = refCon;
	}

	// --- Stalls and slow frames ---
	// The whole program stops for ms (a suspended laptop, a debugger, a disk that hangs): the
	// clock leaps in one step; the timer thread wakes once at the new time, as a real one does
	// (the timer manager then makes up for the intervals of the stall's last half second at
	// most), and the sound card, having played out what it held, goes on from there (the
	// stall's samples are never mixed). The event script, the stop time and later stalls count play
	// time, which a stall leaves out: the player waits for the program to come back.
	void stall(uint32 ms);
	// A stall of ms at the first frame presented at or after atMillis of play.
	void addStall(uint32 atMillis, uint32 ms);
	// Every frame presented costs ms more (a slow machine): the clock moves on after each as it
	// does in a wait, the timers and the sound going on.
	void setFrameCost(uint32 ms) { _frameCost = ms; }

	// --- Stopping ---
	// Keeps the frame shown now as the stop frame and queues a quit event; later calls do nothing.
	void stop();
	// The run stops by itself once the clock moves past ms: the stop frame is the last one
	// presented at or before ms.
	void setStopMillis(uint32 ms);
	bool stopped() const { return _stopped; }
	// The frame kept by the stop; lastFrame() while the run was not stopped.
	const RGBFrame &stopFrame() const { return _stopped ? _stopFrame : _lastFrame; }

	// --- Timers and sound ---
	Common::DefaultTimerManager *timerManager() { return _timers.get(); }
	Audio::MixerImpl *mixerImpl() { return _mixerImpl.get(); }
	// Sample frames per second of the sound rendered.
	uint outputRate() const;
	// Mixes at rate (1 to 768000) from now on; before any sound plays (false, the rate kept,
	// when one plays or the rate is not one).
	bool setOutputRate(uint rate);
	// Stereo sample frames rendered so far (one frame = left + right).
	uint64 renderedFrames() const { return _renderedFrames; }
	// Largest absolute sample value rendered so far.
	int peakSample() const { return _peak; }
	// Real (wall-clock) seconds spent mixing the sound rendered so far, so that a measurement of
	// frames can tell the sound synthesis apart from the game's own work.
	double soundRenderSeconds() const { return _soundRenderSeconds; }
	void setKeepSamples(bool keep) { _keepSamples = keep; }
	// Every sample rendered from now on also goes to this file as it is rendered (null: none).
	void setSoundCapture(WavFileWriter *capture) { _soundCapture = capture; }
	// Interleaved left/right samples rendered while keeping was on.
	const Common::Array<int16> &samples() const { return _samples; }
	void clearSamples() { _samples.clear(); }

	// Replaces the save-file manager (the system takes ownership).
	void setSaveFileManager(Common::SaveFileManager *manager);

private:
	friend class HeadlessEventSource;
	// The next event for the game: events the tool windows keep are passed over.
	bool takeEvent(Common::Event &event);
	bool takeNextEvent(Common::Event &event);
	// A script's event as the event manager gives it (the pointer not yet moved).
	Common::Event toEvent(const ScriptEvent &se);
	// A host dialog run headless takes the script's dialog events due now, as the player's.
	static void runScriptedDialog(GUI::Dialog &dialog, void *refCon);
	// What most polls find: nothing queued and nothing due.
	bool knownNoEvent() const { return _immediate.empty() && _script.knownNothingDue(playMillis(), _frameCount); }
	// For how many milliseconds of the clock moving on knownNoEvent() stays true: until the
	// script's next timed event, or the stop time whose passing queues a quit.
	uint32 knownQuietMillis() const;
	void repeatUnansweredQuit();
	void stepClock(uint32 ms);
	// The milliseconds, from 1 up to ms, that one step of the clock may pass with timers
	// installed: those in which no timer falls due, up to the stop time.
	uint32 quietStep(uint32 ms) const;
	// Called before the clock moves on by ms: stops the run when that passes the stop time.
	void stopBeforePassing(uint32 ms);
	void renderAudio(uint32 frames);
	// Runs the stalls due at the frame just presented, and the frame's cost.
	void afterFrame();

	// The clock since the start; getMillis() adds _clockStart.
	uint32 _millis;
	uint32 _clockStart = 0;
	// The milliseconds the clock leapt in stalls.
	uint32 _stalledMs = 0;
	// The time the timers were last called for.
	uint32 _timersMillis = 0;
	// When the script last handed out an event, and when the system itself last asked for a
	// quit (a stop, or a repeat of an unanswered request).
	uint32 _lastScriptMillis = 0, _quitRepeatedAt = 0;
	bool _stopArmed = false, _stopped = false;
	uint32 _stopMillis = 0;
	RGBFrame _stopFrame;
	struct Stall {
		uint32 at, ms;
	};
	Common::Array<Stall> _stalls;
	uint32 _frameCost = 0;
	uint64 _elapsedMs;
	int64 _dateBase;
	bool _quitRequested;
	bool _advancing;

	EventScript _script;
	Common::Array<Common::Event> _immediate;
	Common::ScopedPtr<Common::EventManager> _events;

	uint32 _frameCount;
	bool _keepAllFrames;
	Common::Array<RGBFrame> _allFrames;
	FrameHook _frameHook;
	void *_frameHookRefCon;

	Common::ScopedPtr<Common::DefaultTimerManager> _timers;
	Common::ScopedPtr<Audio::MixerImpl> _mixerImpl;
	uint64 _renderedFrames;
	int _peak;
	double _soundRenderSeconds;
	bool _keepSamples;
	WavFileWriter *_soundCapture = nullptr;
	Common::Array<int16> _samples;
	Common::Array<int16> _mixBuffer;
	Common::ScopedPtr<OpenGL::Context> _glContext;
};

} // End of namespace Backends

#endif
