#ifndef BACKENDS_HEADLESS_RECORDING_H
#define BACKENDS_HEADLESS_RECORDING_H

// Keeping a headless run for a person to look at and listen to: frames and contact sheets as
// PNG pictures, the mixed sound as a WAV file.

#include <cstdio>

#include "backends/base/base-system.h"
#include "common/array.h"
#include "common/str.h"
#include "common/types.h"

namespace Backends {

// Writes a frame as a 24-bit PNG; false (and no file left) when there is no frame or the
// file cannot be written. A path naming a device (or a link to one) is written, never removed.
bool writeRGBFramePNG(const RGBFrame &frame, const Common::String &path);

// Writes interleaved 16-bit samples as a PCM WAV file; false when it cannot be written.
bool writeWavFile(const Common::String &path, const Common::Array<int16> &samples, uint32 rate, uint channels);

// A PCM WAV file written as its samples come, so that a run of any length holds none of its sound
// in memory. The sizes in the header are set when it is closed; a file stops growing at the
// largest size a WAV file can give (4 GB), and close() then answers false.
class WavFileWriter {
public:
	WavFileWriter() {}
	~WavFileWriter();
	WavFileWriter(const WavFileWriter &) = delete;
	WavFileWriter &operator=(const WavFileWriter &) = delete;

	// Creates the file; false when it cannot be (or channels or rate is 0).
	bool open(const Common::String &path, uint32 rate, uint channels);
	bool isOpen() const { return _f != nullptr; }
	// Appends interleaved 16-bit samples in the machine's order.
	void append(const int16 *samples, uint32 count);
	// Sets the header's sizes and closes the file; false when any write failed, and then the
	// part written is removed (when the path names a plain file, not a device). A file that
	// cannot be gone back in (a pipe) has the header of a stream, written first: its sizes are
	// the largest a WAV gives, 0xFFFFFFFF for the whole and 0xFFFFFFDB for the sound, as
	// readers of a stream expect of a sound whose end is not known.
	bool close();
	uint64 dataBytes() const { return _dataBytes; }
	// The system's reason (an errno value) of the first write, seek or open that failed; 0 when
	// none did or it gave none.
	int failure() const { return _why; }

private:
	FILE *_f = nullptr;
	Common::String _path;
	bool _plain = false;
	bool _streamed = false;
	uint64 _dataBytes = 0;
	bool _err = false;
	int _why = 0;
	void failed(int why);
};

// A contact sheet: one small picture of the run every `intervalMillis` of the clock, in rows of
// `columns`, each labelled with its time. offer() is given every presented frame; it takes the
// first frame at or after each moment (a wait longer than the interval leaves one picture).
// The sheet is one picture of at most kMaxSide pixels a side: once it holds as many rows as
// that leaves room for, every other picture goes and the interval doubles, so that a run of
// any length is covered from its start to its end.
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
	// The space around each picture, and the largest side of the sheet (a surface's).
	static const int kGap = 4;
	static const int kMaxSide = 32767;

private:
	struct Thumb {
		RGBFrame picture;
		uint32 millis;
	};
	// Drops every other picture (the first stays) and doubles the interval.
	void thin();

	uint32 _interval;
	int _thumbWidth;
	int _columns;
	uint64 _next;
	// The tallest picture taken.
	int _tallest = 0;
	Common::Array<Thumb> _thumbs;
};

} // End of namespace Backends

#endif
