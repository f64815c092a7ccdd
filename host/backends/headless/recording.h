#ifndef BACKENDS_HEADLESS_RECORDING_H
#define BACKENDS_HEADLESS_RECORDING_H

// Keeping a headless run for a person to look at and listen to: frames and contact sheets as
// PNG pictures, the mixed sound as a WAV file.

#include "backends/base/base-system.h"
#include "common/array.h"
#include "common/str.h"
#include "common/types.h"

namespace Backends {

// Writes a frame as a 24-bit PNG; false (and no file left) when there is no frame or the
// file cannot be written.
bool writeRGBFramePNG(const RGBFrame &frame, const Common::String &path);

// Writes interleaved 16-bit samples as a PCM WAV file; false when it cannot be written.
bool writeWavFile(const Common::String &path, const Common::Array<int16> &samples, uint32 rate, uint channels);

// A contact sheet: one small picture of the run every `intervalMillis` of the clock, in rows of
// `columns`, each labelled with its time. offer() is given every presented frame; it takes the
// first frame at or after each moment (a wait longer than the interval leaves one picture).
class ContactSheet {
public:
	explicit ContactSheet(uint32 intervalMillis = 2000, int thumbnailWidth = 160, int columns = 6);

	void offer(const RGBFrame &frame, uint32 millis);
	uint32 count() const { return _thumbs.size(); }
	// The sheet; an empty frame when nothing was taken.
	RGBFrame compose() const;
	bool writePNG(const Common::String &path) const { return writeRGBFramePNG(compose(), path); }

	// The height of the label under each picture.
	static const int kLabelHeight = 12;

private:
	struct Thumb {
		RGBFrame picture;
		uint32 millis;
	};
	uint32 _interval;
	int _thumbWidth;
	int _columns;
	uint32 _next;
	Common::Array<Thumb> _thumbs;
};

} // End of namespace Backends

#endif
