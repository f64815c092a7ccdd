/*
 * Runs a small engine whose filled square moves across an 8-bit frame buffer that is copied whole
 * to the screen. run() sets up graphics and palette, applies the configuration keys, loads a save
 * if a slot is given, plays a tone, then loops over events, drawing, moving and waiting. Clicks
 * and loaded saves both set the position through setPosition(), and drawing and saving read that
 * same position.
 */
#include "testrect.h"

#include "common/debug.h"

#include "audio/audiostream.h"
#include "audio/mixer.h"
#include "common/config-manager.h"
#include "common/events.h"
#include "common/stream.h"
#include "common/textconsole.h"
#include "engines/util.h"

#include <new>
#include <thread>

namespace TestRect {

namespace {

// A mono square wave of fixed length at full amplitude/4.
class SquareWaveStream : public Audio::AudioStream {
public:
	// With 440 Hz, 22050 samples a second and 250 ms, the period is 50 samples (25 high, 25 low)
	// and the length 5512 samples. hz must not exceed rate, or the period becomes 0 and
	// readBuffer() divides by it.
	SquareWaveStream(int hz, int rate, int millis) : _period(rate / hz), _rate(rate), _left(rate * millis / 1000), _pos(0) {}
	int readBuffer(int16 *buffer, const int numSamples) override {
		// The last read may be short: reads of 4096 give 4096, then 1416, then 0. _pos carries
		// over between calls, so the wave continues without a jump.
		int n = MIN(numSamples, _left);
		for (int i = 0; i < n; i++, _pos++)
			buffer[i] = (_pos % _period) < _period / 2 ? 8192 : -8192;
		_left -= n;
		return n;
	}
	bool isStereo() const override { return false; }
	int getRate() const override { return _rate; }
	bool endOfData() const override { return _left <= 0; }

private:
	int _period, _rate, _left, _pos;
};

} // End of anonymous namespace

TestRectEngine::TestRectEngine(OSystem *syst, const ADGameDescription *desc)
	: Engine(syst), _desc(desc), _x(kStartX), _y(kStartY), _speed(1), _frames(0) {
	memset(_buffer, kBackgroundColor, sizeof(_buffer));
}

TestRectEngine::~TestRectEngine() {
}

bool TestRectEngine::hasFeature(EngineFeature f) const {
	return f == kSupportsReturnToLauncher || f == kSupportsLoadingDuringRuntime || f == kSupportsSavingDuringRuntime;
}

void TestRectEngine::playTone() {
	if (!_mixer)
		return;
	_mixer->playStream(Audio::Mixer::kSFXSoundType, nullptr, new SquareWaveStream(kToneHz, kToneRate, kToneMillis));
}

void TestRectEngine::draw() {
	memset(_buffer, kBackgroundColor, sizeof(_buffer));
	for (int dy = 0; dy < kRectSize; dy++) {
		int y = _y + dy;
		// The square may lie partly or wholly off screen, so rows and columns are clipped. Without
		// the column test, x = -1 would land on the last pixel of the row above.
		if (y < 0 || y >= kScreenHeight)
			continue;
		for (int dx = 0; dx < kRectSize; dx++) {
			int x = _x + dx;
			if (x >= 0 && x < kScreenWidth)
				_buffer[y * kScreenWidth + x] = kRectColor;
		}
	}
	_system->copyRectToScreen(_buffer, kScreenWidth, 0, 0, kScreenWidth, kScreenHeight);
	_system->updateScreen();
}

Common::Error TestRectEngine::run() {
	initGraphics(kScreenWidth, kScreenHeight);
	const byte palette[6] = {
		(byte)(kBackgroundRGB >> 16), (byte)(kBackgroundRGB >> 8), (byte)kBackgroundRGB,
		(byte)(kRectRGB >> 16), (byte)(kRectRGB >> 8), (byte)kRectRGB
	};
	_system->getPaletteManager()->setPalette(palette, 0, 2);
	if (_desc && _desc->platform == Common::kPlatformAmiga)
		debug(1, "testrect: the Amiga edition");
	if (ConfMan.hasKey("testrect_fail") && ConfMan.getBool("testrect_fail"))
		error("testrect was asked to fail");
	// As an allocation that memory cannot give throws: in the game's code, or on a thread of its
	// own, where nothing catches it.
	if (ConfMan.get("testrect_out_of_memory") == "true")
		throw std::bad_alloc();
	if (ConfMan.get("testrect_out_of_memory") == "thread")
		std::thread([] { throw std::bad_alloc(); }).join();
	if (ConfMan.hasKey("testrect_speed"))
		_speed = ConfMan.getInt("testrect_speed");
	// A negative slot means no save is loaded. A failed load ends the run before any tone or
	// frame.
	if (ConfMan.hasKey("save_slot") && ConfMan.getInt("save_slot") >= 0) {
		Common::Error e = loadGameState(ConfMan.getInt("save_slot"));
		if (e.getCode() != Common::kNoError)
			return e;
	}
	syncSoundSettings();
	playTone();

	Common::EventManager *events = _system->getEventManager();
	while (!shouldQuit()) {
		Common::Event ev;
		while (events && events->pollEvent(ev)) {
			if (ev.type == Common::EVENT_LBUTTONDOWN)
				setPosition(ev.mouse.x - kRectSize / 2, ev.mouse.y - kRectSize / 2);
		}
		// A quit seen while polling ends the loop before another frame is drawn and counted.
		if (shouldQuit())
			break;
		draw();
		_frames++;
		// Moving after the draw lets the first frame show the starting or loaded position. At 320
		// the square has just left the screen, and subtracting 340 puts it at -20, just beyond the
		// left edge.
		_x += _speed;
		if (_x >= kScreenWidth)
			_x -= kScreenWidth + kRectSize;
		_system->delayMillis(kFrameDelay);
	}
	return Common::kNoError;
}

Common::Error TestRectEngine::loadGameStream(Common::SeekableReadStream *stream) {
	// The payload is two big-endian 16-bit values, x then y, in the order saveGameStream() writes
	// them. The position changes only after both reads succeed.
	if (stream->size() - stream->pos() < 4)
		return Common::Error(Common::kReadingFailed, "short payload");
	int x = stream->readSint16BE();
	int y = stream->readSint16BE();
	if (stream->err())
		return Common::kReadingFailed;
	setPosition(x, y);
	return Common::kNoError;
}

bool TestRectEngine::canLoadGameStateCurrently(Common::U32String *msg) {
	(void)msg;
	return true;
}

Common::Error TestRectEngine::saveGameStream(Common::WriteStream *stream, bool isAutosave) {
	(void)isAutosave;
	stream->writeSint16BE((int16)_x);
	stream->writeSint16BE((int16)_y);
	return stream->err() ? Common::kWritingFailed : Common::kNoError;
}

bool TestRectEngine::canSaveGameStateCurrently(Common::U32String *msg) {
	(void)msg;
	return true;
}

} // End of namespace TestRect
