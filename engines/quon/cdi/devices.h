#ifndef QUON_CDI_DEVICES_H
#define QUON_CDI_DEVICES_H

// The emulated CD-i player's devices, as far as the engine core creates and calls them. The
// emulation behind them (display control tables, audio decoding, stream play, MPEG video) comes
// with the CD-i layer; until then the devices keep only the state the core relies on.

#include "common/array.h"
#include "common/types.h"
#include "graphics/pixelformat.h"
#include "quon/cdi/compositor.h"

namespace Audio {
class Mixer;
}
namespace Common {
class SeekableReadStream;
}

namespace Quon {

// The emulated CD-i pointing device: host mouse, arrow keys and escape as the heartbeat
// delivers them.
class CdiPointer {
public:
	// Bits of the pad keys.
	enum { kPadLeft = 1, kPadRight = 2, kPadUp = 4, kPadDown = 8 };
	// Where the host mouse is held while it steers.
	static const int32 kCaptureX = 192;
	static const int32 kCaptureY = 120;

	CdiPointer();
	void setSteeringAllowed(bool allowed);
	void setHostPointer(int32 x, int32 y);
	void setButtons(uint32 buttons);
	void setPadKey(int32 key, bool down);
	void setPadButton(bool down);
	// Buttons held or pressed since the last call (escape counts as button 1).
	uint16 getButtons();
	// Movement since the last read, in screen pixels. With the cursor shown it follows the
	// host mouse (cx, cy: where the cursor is) or the arrow keys at 240 pixels a second; with
	// it hidden and steering allowed the host mouse is held at the capture point and its
	// motion counts, each arrow key adding 12 pixels; otherwise nothing moves.
	void getDelta(bool cursorShown, int32 cx, int32 cy, int32 *dx, int32 *dy);
	// Releases buttons and keys; the host position stays.
	void releaseAll();

	uint32 padKeys() const { return _padKeys; }
	bool hostMoved() const { return _hostMoved; }
	bool captured() const { return _captured; }

	// Arrow-key speeds.
	static const int32 kPadPixelsPerSecond = 240;
	static const int32 kPadSteerStep = 12;
	// Longest and first timed arrow-key steps, in milliseconds.
	static const uint32 kMaxStepMillis = 100;
	static const uint32 kFirstStepMillis = 16;

private:
	void warpToCapture();

private:
	uint32 _buttons;
	uint32 _latched;
	int32 _hostX, _hostY;
	bool _hostKnown;
	bool _hostMoved;
	bool _captured;
	bool _steeringAllowed;
	uint32 _padKeys;
	bool _padButton;
	bool _padSteered;
	uint32 _lastStepTime;
	int32 _stepRemainder;
};

// The emulated CD-i audio device.
class CdiAudio {
public:
	explicit CdiAudio(Audio::Mixer *mixer) : _mixer(mixer), _attenuation(0) {}
	Audio::Mixer *mixer() const { return _mixer; }
	void setAttenuation(uint32 value) { _attenuation = value; }
	uint32 attenuation() const { return _attenuation; }

private:
	Audio::Mixer *_mixer;
	uint32 _attenuation;
};

// The consumer of MPEG sectors of a stream play.
class DsMpegSink {
public:
	virtual ~DsMpegSink() {}
};

typedef void (*CdiSignalCallback)(int32 signal);

// The raw-sector stream player.
class CdiStreamPlayer {
public:
	CdiStreamPlayer(CdiCompositor *compositor, CdiAudio *audio, CdiSignalCallback signal);

	void setMpegSink(DsMpegSink *sink) { _mpegSink = sink; }
	DsMpegSink *mpegSink() const { return _mpegSink; }
	CdiCompositor *compositor() const { return _compositor; }
	CdiAudio *audio() const { return _audio; }
	CdiSignalCallback signalCallback() const { return _signal; }

	// True when the file is a raw sector image (size a multiple of 2352) whose first sector is
	// a Mode 2 sector of file number 1 and sub-mode 9 with "RTFH" at the start of its user data;
	// expected, when 0 or more, must equal the 16-bit value behind "RTFH". fileNumber, when not
	// null, receives the sector's file number.
	static bool checkRtfFile(Common::SeekableReadStream &file, int32 expected, byte *fileNumber);

private:
	CdiCompositor *_compositor;
	CdiAudio *_audio;
	CdiSignalCallback _signal;
	DsMpegSink *_mpegSink;
};

typedef void (*CdiFmvCallback)(int32 value);

// The MPEG video consumer.
class CdiMpegPlayer : public DsMpegSink {
public:
	CdiMpegPlayer(CdiCompositor *compositor, const Graphics::PixelFormat &format, CdiFmvCallback callback);
	// Whether the host can decode MPEG video; this build has no decoder for it.
	static bool isAvailable() { return false; }
	CdiCompositor *compositor() const { return _compositor; }
	const Graphics::PixelFormat &format() const { return _format; }
	CdiFmvCallback callback() const { return _callback; }

private:
	CdiCompositor *_compositor;
	Graphics::PixelFormat _format;
	CdiFmvCallback _callback;
};

// Layout of a raw CD sector.
const uint32 kRawSectorSize = 2352;
const uint32 kSectorHeaderSize = 24; // sync 12, header 4, subheader 2 x 4
const uint32 kForm2UserSize = 2324;

// True when the 12 bytes are the sector sync pattern 00 FF x10 00.
bool isSectorSync(const byte *bytes);

} // End of namespace Quon

#endif
