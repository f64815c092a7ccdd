#ifndef TESTRECT_TESTRECT_H
#define TESTRECT_TESTRECT_H

#include "common/rect.h"
#include "engines/advancedDetector.h"
#include "engines/engine.h"

namespace TestRect {

// Screen and drawing constants shared with the tests.
enum {
	kScreenWidth = 320,
	kScreenHeight = 200,
	kRectSize = 20,
	kStartX = 10,
	kStartY = 90,
	kBackgroundColor = 0,   // palette entry 0: dark blue
	kRectColor = 1,         // palette entry 1: orange
	kFrameDelay = 16,       // milliseconds between frames
	kToneHz = 440,
	kToneRate = 22050,
	kToneMillis = 250
};

// RGB of the two palette entries.
static const uint32 kBackgroundRGB = 0x102040;
static const uint32 kRectRGB = 0xFF8000;

// A tiny engine: a filled rectangle that moves right by "testrect_speed" pixels (default 1) a
// frame, wrapping at the right edge, and jumps so that it is centred on a left click. It plays a
// short square-wave tone (sound effects type) when it starts and ends on a quit request. With
// "testrect_fail" set it stops at once with a fatal error.
// Saves hold the rectangle's position.
class TestRectEngine : public Engine {
public:
	TestRectEngine(OSystem *syst, const ADGameDescription *desc);
	~TestRectEngine() override;

	Common::Error run() override;
	bool hasFeature(EngineFeature f) const override;
	Common::Error loadGameStream(Common::SeekableReadStream *stream) override;
	bool canLoadGameStateCurrently(Common::U32String *msg = nullptr) override;
	Common::Error saveGameStream(Common::WriteStream *stream, bool isAutosave = false) override;
	bool canSaveGameStateCurrently(Common::U32String *msg = nullptr) override;

	// The rectangle's top-left corner.
	Common::Point position() const { return Common::Point((int16)_x, (int16)_y); }
	void setPosition(int x, int y) { _x = x; _y = y; }
	uint32 framesDrawn() const { return _frames; }

private:
	void draw();
	void playTone();

	const ADGameDescription *_desc;
	int _x, _y;
	int _speed;
	uint32 _frames;
	byte _buffer[kScreenWidth * kScreenHeight];
};

} // End of namespace TestRect

#endif
