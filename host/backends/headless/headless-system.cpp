#include "backends/headless/headless-system.h"

#include "graphics/opengl/context.h"
#include "backends/headless/recording.h"
#include "backends/backends.h"
#include "common/savefile.h"
#include "common/textconsole.h"
#include "common/timer-default.h"
#include "gui/dialogs.h"
#include "gui/widget.h"
#include "audio/mixer.h"
#include "audio/rate.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace Backends {

// Hands the headless system's immediate and scripted events to the event manager.
class HeadlessEventSource : public Common::EventSource {
public:
	explicit HeadlessEventSource(HeadlessSystem *system) : _system(system) {}
	bool pollEvent(Common::Event &event) override { return _system->takeEvent(event); }
	bool knownEmpty() const override { return _system->knownNoEvent(); }
	uint32 quietMillis() const override { return _system->knownQuietMillis(); }

private:
	HeadlessSystem *_system;
};

namespace {

// 2000-01-01 00:00:00 UTC.
const int64 kDefaultDateBase = 946684800;

} // End of anonymous namespace

HeadlessSystem::HeadlessSystem(const Common::String &saveFolder)
	: _millis(0), _elapsedMs(0), _dateBase(kDefaultDateBase), _quitRequested(false), _advancing(false),
	  _frameCount(0), _keepAllFrames(false), _frameHook(nullptr), _frameHookRefCon(nullptr),
	  _renderedFrames(0), _peak(0), _soundRenderSeconds(0), _keepSamples(false) {
	_events.reset(new Common::EventManager());
	_events->registerSource(new HeadlessEventSource(this), true);
	_eventManager = _events.get();

	_timers.reset(new Common::DefaultTimerManager(0));
	_timerManager = _timers.get();

	_saveFileManager.reset(new Common::DefaultSaveFileManager(saveFolder));

	_mixerImpl.reset(new Audio::MixerImpl(outputRateFromEnvironment()));
	_mixerImpl->setReady(true);
	_mixer = _mixerImpl.get();
	_audioCDManager.reset(new DefaultAudioCDManager(_mixer));
	g_gui.setScriptedInput(&HeadlessSystem::runScriptedDialog, this);
}

HeadlessSystem::~HeadlessSystem() {
	if (g_system == this)
		g_system = nullptr;
	if (g_gui.hasScriptedInput(this))
		g_gui.setScriptedInput(nullptr, nullptr);
	if (_glContext && OpenGL::currentContext() == _glContext.get())
		OpenGL::setCurrentContext(nullptr);
	_glContext.reset();
	// The event manager first (its sources call back into this system), the mixer last.
	_events.reset();
	_eventManager = nullptr;
	_timers.reset();
	_timerManager = nullptr;
	_saveFileManager.reset();
	_audioCDManager.reset();
	_mixerImpl.reset();
	_mixer = nullptr;
}

void HeadlessSystem::setSaveFileManager(Common::SaveFileManager *manager) {
	_saveFileManager.reset(manager);
}

bool HeadlessSystem::initOpenGLScreen(int width, int height) {
	if (OpenGL::currentContext() == _glContext.get())
		OpenGL::setCurrentContext(nullptr);
	_glContext.reset();
	_glContext.reset(OpenGL::createHeadlessContext(width, height));
	if (!_glContext)
		return false;
	const Graphics::PixelFormat argb = Graphics::PixelFormat::createFormatARGB32();
	initSize((uint)width, (uint)height, &argb);
	OpenGL::setCurrentContext(_glContext.get());
	return true;
}

void HeadlessSystem::updateScreen() {
	if (_glContext && OpenGL::currentContext() == _glContext.get())
		copyOpenGLFrame(*_glContext);
	presentFrame();
	// The tool windows have no renderer here: their frame is built and left undrawn.
	if (_imGuiHost)
		_imGuiHost->renderFrame();
	++_frameCount;
	if (_keepAllFrames)
		_allFrames.push_back(_lastFrame);
	if (_frameHook)
		_frameHook(*this, _frameHookRefCon);
	afterFrame();
}

void HeadlessSystem::afterFrame() {
	while (!_stalls.empty() && _stalls[0].at <= playMillis()) {
		const uint32 ms = _stalls[0].ms;
		_stalls.remove_at(0);
		stall(ms);
	}
	if (_frameCost)
		advanceTime(_frameCost);
}

void HeadlessSystem::addStall(uint32 atMillis, uint32 ms) {
	uint i = 0;
	while (i < _stalls.size() && _stalls[i].at <= atMillis)
		++i;
	_stalls.insert_at(i, Stall{atMillis, ms});
}

void HeadlessSystem::stall(uint32 ms) {
	if (_advancing) {
		advanceTime(ms);
		return;
	}
	_millis += ms;
	_stalledMs += ms;
	_elapsedMs += ms;
	_timersMillis = _millis;
	_timers->handler(_millis);
	_renderedFrames = MAX<uint64>(_renderedFrames, _elapsedMs * outputRate() / 1000);
}

uint HeadlessSystem::outputRateFromEnvironment() {
	const char *value = getenv("TAVRINO_OUTPUT_RATE");
	if (!value || !*value)
		return kDefaultOutputRate;
	char *end = nullptr;
	const long rate = strtol(value, &end, 10);
	if (*end || rate < 1 || rate > Audio::kMaxOutputRate) {
		warning("TAVRINO_OUTPUT_RATE=%s is not a rate from 1 to %d Hz; mixing at %u Hz", value, Audio::kMaxOutputRate,
		        kDefaultOutputRate);
		return kDefaultOutputRate;
	}
	return (uint)rate;
}

uint HeadlessSystem::outputRate() const {
	return _mixerImpl->getOutputRate();
}

bool HeadlessSystem::setOutputRate(uint rate) {
	if (rate < 1 || rate > (uint)Audio::kMaxOutputRate || !_mixerImpl->setOutputRate(rate))
		return false;
	// The sound from now on at the new rate, as if it had played at it from the start.
	_renderedFrames = _elapsedMs * rate / 1000;
	return true;
}

void HeadlessSystem::warpMouse(int x, int y) {
	setMousePos(x, y);
	Common::Event ev(Common::EVENT_MOUSEMOVE);
	ev.mouse = mousePos();
	queueEvent(ev);
}

uint32 HeadlessSystem::getMillis(bool skipRecord) {
	(void)skipRecord;
	return _clockStart + _millis;
}

void HeadlessSystem::delayMillis(uint msecs) {
	advanceTime(msecs);
	repeatUnansweredQuit();
}

// Once the script has handed out all its events, nobody is left to answer a question the game
// asks on the host's quit (a save question, say): a quit still pending a while after the
// script's last event is asked for anew, as a person would close the window again, and the
// game's question takes the answer it gives a quit request.
void HeadlessSystem::repeatUnansweredQuit() {
	if (_script.pending() || !_events->shouldQuit() || !_immediate.empty())
		return;
	const uint32 since = MAX(_lastScriptMillis, _quitRepeatedAt);
	if (playMillis() - since < kQuitRepeatMillis)
		return;
	_quitRepeatedAt = playMillis();
	_events->resetQuit();
	_immediate.push_back(Common::Event(Common::EVENT_QUIT));
}

uint32 HeadlessSystem::knownQuietMillis() const {
	if (!_immediate.empty())
		return 0;
	uint32 quiet = _script.knownQuietMillis(playMillis(), _frameCount);
	// A step that would take the clock past the stop time queues the quit; a wait of more than
	// a millisecond (which may move the clock in one step) ends before the stop time.
	if (_stopArmed && !_stopped)
		quiet = MIN(quiet, _stopMillis > playMillis() ? _stopMillis - playMillis() - 1 : 0);
	return quiet;
}

void HeadlessSystem::stop() {
	if (_stopped)
		return;
	_stopped = true;
	_stopFrame = _lastFrame;
	_quitRepeatedAt = playMillis();
	_immediate.push_back(Common::Event(Common::EVENT_QUIT));
}

void HeadlessSystem::setStopMillis(uint32 ms) {
	_stopArmed = true;
	_stopMillis = ms;
}

void HeadlessSystem::stopBeforePassing(uint32 ms) {
	if (_stopArmed && !_stopped && ms > 0 && (uint64)playMillis() + ms > _stopMillis)
		stop();
}

void HeadlessSystem::advanceTime(uint32 ms) {
	// A timer callback that waits would otherwise advance the clock from inside a step.
	if (_advancing) {
		stopBeforePassing(ms);
		_millis += ms;
		_elapsedMs += ms;
		return;
	}
	_advancing = true;
	while (ms > 0) {
		// With timers installed the clock steps by single milliseconds so each callback sees its
		// own time, but for the milliseconds in which none falls due, passed in one step; without
		// any it moves in larger steps (the sound is the same either way). A single millisecond,
		// what waiting games mostly ask for, is one step either way.
		const uint32 step = ms == 1 ? 1 : _timers->timerCount() ? quietStep(ms) : MIN<uint32>(ms, 100);
		stepClock(step);
		ms -= step;
	}
	_advancing = false;
}

uint32 HeadlessSystem::quietStep(uint32 ms) const {
	// The timers count their quiet time from their latest call, which a callback's own wait
	// leaves behind the clock.
	if (_timersMillis != _millis)
		return 1;
	uint32 quiet = _timers->quietMillis();
	// Up to the stop time, which a step of single milliseconds passes in the step after it.
	if (_stopArmed && !_stopped)
		quiet = MIN(quiet, _stopMillis > playMillis() ? _stopMillis - playMillis() : 0);
	return MAX<uint32>(1, MIN(ms, quiet));
}

void HeadlessSystem::stepClock(uint32 ms) {
	stopBeforePassing(ms);
	_millis += ms;
	_elapsedMs += ms;
	_timersMillis = _millis;
	_timers->handler(_millis);
	uint64 due = _elapsedMs * outputRate() / 1000;
	if (due > _renderedFrames)
		renderAudio((uint32)(due - _renderedFrames));
}

void HeadlessSystem::renderAudio(uint32 frames) {
	const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
	// The mixer writes every sample of the buffer, native-endian 16-bit.
	const uint32 n = frames * 2;
	_mixBuffer.resize(n);
	_mixerImpl->mixCallback((byte *)_mixBuffer.data(), frames * 4);
	_renderedFrames += frames;
	const int16 *samples = _mixBuffer.data();
	int peak = _peak;
	for (uint32 i = 0; i < n; ++i) {
		const int a = samples[i] < 0 ? -(int)samples[i] : samples[i];
		peak = a > peak ? a : peak;
	}
	_peak = peak;
	if (_keepSamples)
		_samples.insert(_samples.end(), samples, samples + n);
	if (_soundCapture)
		_soundCapture->append(samples, n);
	_soundRenderSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void HeadlessSystem::getTimeAndDate(TimeDate &td, bool skipRecord) const {
	(void)skipRecord;
	timeDateAt(td, _dateBase + (int64)(_elapsedMs / 1000), true);
}

bool HeadlessSystem::loadEventScript(const Common::String &path, Common::String *errorMessage) {
	return _script.loadFile(path, errorMessage);
}

void HeadlessSystem::queueEvent(const Common::Event &event) {
	_immediate.push_back(event);
}

bool HeadlessSystem::takeEvent(Common::Event &event) {
	if (knownNoEvent())
		return false;
	for (;;) {
		if (!takeNextEvent(event))
			return false;
		if (!_imGuiHost || !_imGuiHost->takeEvent(event))
			return true;
	}
}

bool HeadlessSystem::takeNextEvent(Common::Event &event) {
	if (!_immediate.empty()) {
		event = _immediate.remove_at(0);
	} else {
		ScriptEvent se;
		if (!_script.takeDue(playMillis(), _frameCount, se))
			return false;
		_lastScriptMillis = playMillis();
		event = toEvent(se);
	}
	if (Common::isMouseEvent(event)) {
		Common::Point old = mousePos();
		setMousePos(event.mouse.x, event.mouse.y);
		event.mouse = mousePos();
		event.relMouse = event.mouse - old;
	}
	return true;
}

Common::Event HeadlessSystem::toEvent(const ScriptEvent &se) {
	Common::Event event((Common::EventType)se.type);
	Common::KeyCode kc = (Common::KeyCode)se.keycode;
	event.kbd = Common::KeyState(kc, se.ascii ? se.ascii : Common::defaultAsciiForKeyCode(kc), se.flags);
	event.customType = (Common::CustomEventType)se.customType;
	event.kbdRepeat = se.repeat;
	event.mouse = se.hasMouse ? Common::Point((int16)se.x, (int16)se.y) : mousePos();
	return event;
}

void HeadlessSystem::runScriptedDialog(GUI::Dialog &dialog, void *refCon) {
	HeadlessSystem *s = (HeadlessSystem *)refCon;
	ScriptEvent se;
	bool laidOut = false;
	// As in a window: what the game held when the dialog opened and the dialog saw released
	// reaches the game once the dialog is closed; what the dialog saw pressed is the dialog's.
	Common::List<Common::Event> ended;
	const uint32 openedAt = s->playMillis();
	while (dialog.isOpen() && s->_script.takeDueDialogEvent(s->playMillis(), s->_frameCount, se)) {
		if (!laidOut) {
			// Laid out on the game's screen, as a window shows it.
			dialog.reflowLayout(s->getWidth() > 0 ? s->getWidth() : 320, s->getHeight() > 0 ? s->getHeight() : 200);
			laidOut = true;
		}
		if (se.type == kPressWidget) {
			GUI::ButtonWidget *button = dynamic_cast<GUI::ButtonWidget *>(dialog.findWidget(se.widget));
			if (button && button->isEnabled() && button->isVisible())
				button->click();
			else
				warning("The script pressed %s in %s, which does not offer it", se.widget.c_str(),
				        dialog.getName().c_str());
			continue;
		}
		if (se.type == kDialogWait) {
			// The dialog stays up while the clock, the timers and the sound card go on, as the
			// window's dialog loop waits between its frames, and is given its time as there: one
			// that closes itself after a while (a timed message) closes then, and the rest of the
			// wait is the game's. A stop that falls in the wait closes the window over the
			// dialog: the dialog is cancelled, the game hears the quit. The script's later events
			// fall due.
			const bool stoppedBefore = s->_stopped;
			uint32 left = se.waitMillis;
			while (left > 0 && dialog.isOpen() && s->_stopped == stoppedBefore) {
				const uint32 step = MIN(left, kDialogTickMillis);
				s->advanceTime(step);
				left -= step;
				if (s->_stopped == stoppedBefore)
					dialog.handleTickle(s->playMillis() - openedAt);
			}
			if (s->_stopped != stoppedBefore && dialog.isOpen()) {
				dialog.cancel();
				break;
			}
			continue;
		}
		Common::Event event = s->toEvent(se);
		if (event.type == Common::EVENT_QUIT || event.type == Common::EVENT_RETURN_TO_LAUNCHER) {
			// As when the window is closed over a dialog: the dialog is cancelled, the game hears it.
			s->_immediate.push_back(event);
			dialog.cancel();
			break;
		}
		if (Common::isMouseEvent(event))
			s->setMousePos(event.mouse.x, event.mouse.y);
		for (const Common::Event &r : s->_events->inputTakenByHost(event))
			ended.push_back(r);
		dialog.handleEvent(event);
	}
	for (const Common::Event &r : ended)
		s->_events->pushEvent(r);
}

bool HeadlessSystem::writeScreenshot(const Common::String &path) {
	return writeRGBFramePNG(stopFrame(), path);
}

HeadlessSystem *createHeadlessSystem(const Common::String &saveFolder) {
	return new HeadlessSystem(saveFolder);
}

} // End of namespace Backends
