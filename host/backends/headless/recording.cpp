#include <cerrno>
#include "backends/headless/recording.h"

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

#include "common/endian.h"
#include "common/stream.h"
#include "graphics/font.h"
#include "graphics/fontman.h"
#include "graphics/surface.h"
#include "image/png.h"

namespace Backends {

namespace {

// A WriteStream on a stdio file.
class StdioWriteStream : public Common::WriteStream {
public:
	explicit StdioWriteStream(FILE *f) : _f(f), _err(false), _pos(0) {}
	~StdioWriteStream() override {
		if (_f)
			fclose(_f);
	}
	uint32 write(const void *data, uint32 size) override {
		const size_t n = fwrite(data, 1, size, _f);
		if (n != size)
			_err = true;
		_pos += (int64)n;
		return (uint32)n;
	}
	bool flush() override {
		if (fflush(_f) != 0)
			_err = true;
		return !_err;
	}
	int64 pos() const override { return _pos; }
	bool err() const override { return _err; }
	bool close() {
		const bool ok = fclose(_f) == 0 && !_err;
		_f = nullptr;
		return ok;
	}

private:
	FILE *_f;
	bool _err;
	int64 _pos;
};

// Whether the file written is a plain file: a failed write removes such a one (the part written),
// never a device or what a link leads to that the path names.
bool isPlainFile(FILE *f) {
	struct stat st;
	return fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode);
}

} // End of anonymous namespace

bool writeRGBFramePNG(const RGBFrame &frame, const Common::String &path) {
	if (frame.width <= 0 || frame.height <= 0 || frame.pixels.size() < (uint32)(frame.width * frame.height))
		return false;
	FILE *f = fopen(path.c_str(), "wb");
	if (!f)
		return false;
	const bool plain = isPlainFile(f);
	// The frame's 32-bit pixels have no alpha, so the picture is plain RGB.
	Graphics::Surface s;
	s.w = (int16)frame.width;
	s.h = (int16)frame.height;
	s.pitch = frame.width * 4;
	s.pixels = const_cast<uint32 *>(frame.pixels.data());
	s.format = Graphics::PixelFormat(4, 8, 8, 8, 0, 16, 8, 0, 0);
	StdioWriteStream out(f);
	bool ok = Image::writePNG(out, s);
	ok = out.close() && ok;
	if (!ok && plain)
		remove(path.c_str());
	return ok;
}

bool writeWavFile(const Common::String &path, const Common::Array<int16> &samples, uint32 rate, uint channels) {
	WavFileWriter out;
	if (!out.open(path, rate, channels))
		return false;
	out.append(samples.data(), samples.size());
	return out.close();
}

namespace {

const uint64 kMaxWavData = 0xFFFFFFFFull - 36;

void wavHeader(byte (&header)[44], uint32 rate, uint channels, uint32 dataBytes) {
	memcpy(header, "RIFF", 4);
	WRITE_LE_UINT32(header + 4, 36 + dataBytes);
	memcpy(header + 8, "WAVEfmt ", 8);
	WRITE_LE_UINT32(header + 16, 16);
	WRITE_LE_UINT16(header + 20, 1); // PCM
	WRITE_LE_UINT16(header + 22, (uint16)channels);
	WRITE_LE_UINT32(header + 24, rate);
	WRITE_LE_UINT32(header + 28, rate * channels * 2);
	WRITE_LE_UINT16(header + 32, (uint16)(channels * 2));
	WRITE_LE_UINT16(header + 34, 16);
	memcpy(header + 36, "data", 4);
	WRITE_LE_UINT32(header + 40, dataBytes);
}

} // End of anonymous namespace

WavFileWriter::~WavFileWriter() {
	close();
}

void WavFileWriter::failed(int why) {
	if (!_err && !_why)
		_why = why;
	_err = true;
}

bool WavFileWriter::open(const Common::String &path, uint32 rate, uint channels) {
	close();
	_why = 0;
	if (channels == 0 || rate == 0)
		return false;
	_f = fopen(path.c_str(), "wb");
	if (!_f) {
		_why = errno;
		return false;
	}
	_path = path;
	_plain = isPlainFile(_f);
	// A pipe, or a device that cannot go back, takes the sound as a stream: its header gives the
	// sizes of a stream whose end is not known, which readers of a stream take as "to the end".
	_streamed = lseek(fileno(_f), 0, SEEK_CUR) < 0;
	_dataBytes = 0;
	_err = false;
	byte header[44];
	wavHeader(header, rate, channels, _streamed ? (uint32)kMaxWavData : 0);
	if (fwrite(header, 1, sizeof(header), _f) != sizeof(header))
		failed(errno);
	return true;
}

void WavFileWriter::append(const int16 *samples, uint32 count) {
	if (!_f)
		return;
	// The samples in little-endian order, whatever the machine's.
	byte buffer[4096];
	uint32 fill = 0;
	for (uint32 i = 0; i < count; i++) {
		if (_dataBytes + fill + 2 > kMaxWavData) {
			failed(EFBIG);
			break;
		}
		WRITE_LE_UINT16(buffer + fill, (uint16)samples[i]);
		fill += 2;
		if (fill == sizeof(buffer)) {
			if (fwrite(buffer, 1, fill, _f) != fill)
				failed(errno);
			_dataBytes += fill;
			fill = 0;
		}
	}
	if (fill && fwrite(buffer, 1, fill, _f) != fill)
		failed(errno);
	_dataBytes += fill;
}

bool WavFileWriter::close() {
	if (!_f)
		return false;
	// The header's sizes, now that they are known.
	bool ok = !_err;
	if (ok && !_streamed) {
		byte sizes[4];
		WRITE_LE_UINT32(sizes, (uint32)(36 + _dataBytes));
		ok = fseek(_f, 4, SEEK_SET) == 0 && fwrite(sizes, 1, 4, _f) == 4;
		WRITE_LE_UINT32(sizes, (uint32)_dataBytes);
		ok = ok && fseek(_f, 40, SEEK_SET) == 0 && fwrite(sizes, 1, 4, _f) == 4;
		if (!ok)
			failed(errno);
	}
	if (fclose(_f) != 0)
		failed(errno);
	ok = ok && !_err;
	_f = nullptr;
	if (!ok && _plain)
		remove(_path.c_str());
	return ok;
}

ContactSheet::ContactSheet(uint32 intervalMillis, int thumbnailWidth, int columns)
    : _interval(MAX<uint32>(1, intervalMillis)), _thumbWidth(CLIP(thumbnailWidth, 1, kMaxSide - 2 * kGap)),
      _columns(CLIP(columns, 1, (kMaxSide - kGap) / (_thumbWidth + kGap))), _next(0) {
}

void ContactSheet::thin() {
	uint32 kept = 1;
	for (uint32 i = 2; i < _thumbs.size(); i += 2)
		_thumbs[kept++] = std::move(_thumbs[i]);
	_thumbs.resize(MIN<uint32>(kept, _thumbs.size()));
	_interval = _interval > 0x7FFFFFFF ? 0xFFFFFFFF : _interval * 2;
	_next = _thumbs.empty() ? 0 : ((uint64)_thumbs.back().millis / _interval + 1) * _interval;
}

void ContactSheet::offer(const RGBFrame &frame, uint32 millis) {
	// As many rows as the sheet leaves room for, at the tallest picture's height.
	const uint32 rows = (uint32)MAX(1, (kMaxSide - kGap) / (_tallest + kLabelHeight + kGap));
	if (_thumbs.size() >= rows * (uint32)_columns)
		thin();
	if (millis < _next || frame.width <= 0 || frame.height <= 0 ||
	    frame.pixels.size() < (uint32)(frame.width * frame.height))
		return;
	_next = ((uint64)millis / _interval + 1) * _interval;
	// Shrunk by a whole factor, each pixel the mean of its block.
	const int f = MAX(1, (frame.width + _thumbWidth - 1) / _thumbWidth);
	Thumb t;
	t.millis = millis;
	t.picture.width = frame.width / f;
	t.picture.height = frame.height / f;
	t.picture.pixels.resize((uint32)(t.picture.width * t.picture.height));
	for (int y = 0; y < t.picture.height; y++)
		for (int x = 0; x < t.picture.width; x++) {
			uint32 v = 0;
			for (int shift = 16; shift >= 0; shift -= 8) {
				uint32 sum = 0;
				for (int dy = 0; dy < f; dy++)
					for (int dx = 0; dx < f; dx++)
						sum += (frame.pixels[(uint32)((y * f + dy) * frame.width + x * f + dx)] >> shift) & 0xFF;
				v |= (sum / (uint32)(f * f)) << shift;
			}
			t.picture.pixels[(uint32)(y * t.picture.width + x)] = v;
		}
	_tallest = MAX(_tallest, t.picture.height);
	_thumbs.push_back(t);
}

RGBFrame ContactSheet::compose() const {
	RGBFrame sheet;
	if (_thumbs.empty())
		return sheet;
	const int gap = kGap;
	int cellW = 0, cellH = 0;
	for (const Thumb &t : _thumbs) {
		cellW = MAX(cellW, t.picture.width);
		cellH = MAX(cellH, t.picture.height);
	}
	cellH += kLabelHeight;
	const int columns = MIN<int>(_columns, (int)_thumbs.size());
	const int rows = ((int)_thumbs.size() + columns - 1) / columns;
	sheet.width = gap + columns * (cellW + gap);
	sheet.height = gap + rows * (cellH + gap);
	// A single picture taller than a sheet can be (a frame of 32,767 rows) makes none.
	if (sheet.width > kMaxSide || sheet.height > kMaxSide)
		return RGBFrame();
	sheet.pixels.resize((uint32)(sheet.width * sheet.height), 0x202020);

	// Labels are drawn in a one-byte picture of the sheet's size, then copied in white.
	Graphics::Surface labels;
	labels.create((int16)sheet.width, (int16)sheet.height);
	memset(labels.getPixels(), 0, (size_t)labels.pitch * labels.h);
	const Graphics::Font *font = FontMan.getFontByUsage(Graphics::FontManager::kConsoleFont);
	for (uint i = 0; i < _thumbs.size(); i++) {
		const Thumb &t = _thumbs[i];
		const int left = gap + (int)(i % columns) * (cellW + gap), top = gap + (int)(i / columns) * (cellH + gap);
		for (int y = 0; y < t.picture.height; y++)
			memcpy(&sheet.pixels[(uint32)((top + y) * sheet.width + left)], &t.picture.pixels[(uint32)(y * t.picture.width)],
			       (size_t)t.picture.width * 4);
		if (font) {
			const Common::String label = Common::String::format("%u.%u s", t.millis / 1000, t.millis % 1000 / 100);
			font->drawString(&labels, label, left, top + t.picture.height + 2, cellW, 1);
		}
	}
	for (int y = 0; y < sheet.height; y++)
		for (int x = 0; x < sheet.width; x++)
			if (*(const byte *)labels.getBasePtr(x, y))
				sheet.pixels[(uint32)(y * sheet.width + x)] = 0xFFFFFF;
	labels.free();
	return sheet;
}

} // End of namespace Backends
