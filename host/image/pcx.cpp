/*
 * Decodes a whole PCX file held in memory into the decoder's surface and palette. loadStream
 * checks the header fields and the data size before it creates the surface, then pulls one scan
 * line at a time, all planes together, through PCXRunReader into a scratch buffer and turns it
 * into pixels. The order matters: the row loops index that buffer without bounds checks and rely
 * on the earlier ones. A failure part way through the rows still empties the decoder.
 */
#include "image/pcx.h"
#include "common/array.h"
#include "common/textconsole.h"

namespace Image {

namespace {

const uint32 kHeaderSize = 128;
const uint32 kTrailerPaletteSize = 769; // the 0x0C marker and 256 RGB triples

// Hands out the bytes of one scan line at a time from run-length encoded data, keeping a run
// that reaches past the end of a line for the next one.
class PCXRunReader {
public:
	// Keeps only the pointer, so the buffer must outlive the reader.
	PCXRunReader(const byte *data, uint32 size, bool encoded) : _data(data), _size(size), _encoded(encoded) {}

	// Fills len bytes; false when the data ends first.
	bool fill(byte *dst, uint32 len) {
		uint32 done = 0;
		while (done < len) {
			// A pending run is drained before more data is read, and its remainder survives the
			// return for the next call.
			if (_runLeft) {
				uint32 n = MIN(_runLeft, len - done);
				memset(dst + done, _runValue, n);
				done += n;
				_runLeft -= n;
				continue;
			}
			if (_pos >= _size)
				return false;
			byte b = _data[_pos++];
			// The low six bits are the count: 0xC3 0x07 gives three bytes of 7. A count of 0 uses
			// up its value byte and gives nothing.
			if (_encoded && (b & 0xC0) == 0xC0) {
				if (_pos >= _size)
					return false;
				_runLeft = b & 0x3F;
				_runValue = _data[_pos++];
			} else {
				dst[done++] = b;
			}
		}
		return true;
	}

private:
	const byte *_data;
	uint32 _size;
	bool _encoded;
	uint32 _pos = 0;
	uint32 _runLeft = 0;
	byte _runValue = 0;
};

} // End of anonymous namespace

PCXDecoder::PCXDecoder() : PictureDecoder("PCX") {
}

bool PCXDecoder::loadStream(Common::SeekableReadStream &stream) {
	Common::Array<byte> file;
	if (!readWholeFile(stream, kHeaderSize, "file shorter than its header", file))
		return false;
	const uint32 total = file.size();
	const byte *h = file.data();

	if (h[0] != 0x0A)
		return fail("not a PCX file (bad signature byte)");
	if (h[1] > 5)
		return fail("unknown version");
	if (h[2] > 1)
		return fail("unknown encoding");
	int bits = h[3];
	int planes = h[65];
	int xMin = READ_LE_UINT16(h + 4), yMin = READ_LE_UINT16(h + 6);
	int xMax = READ_LE_UINT16(h + 8), yMax = READ_LE_UINT16(h + 10);
	uint32 bytesPerLine = READ_LE_UINT16(h + 66);
	if (xMax < xMin || yMax < yMin)
		return fail("inconsistent picture window");
	// Both window edges are inclusive: 0 to 319 is 320 pixels.
	int width = xMax - xMin + 1, height = yMax - yMin + 1;
	if (!fitsMaxSize(width, height))
		return fail("picture too large");

	bool trueColor = bits == 8 && (planes == 3 || planes == 4);
	int indexBits = bits * planes;
	bool indexed = (bits == 1 || bits == 2 || bits == 4 || bits == 8) && planes >= 1 && planes <= 4 &&
	               (indexBits <= 4 || indexBits == 8);
	if (!trueColor && !indexed)
		return fail("unsupported bits per pixel and plane count");
	// Keeps every later read of a pixel inside its own plane: 10 pixels of 1 bit need at least 2
	// bytes.
	if ((uint64)bytesPerLine * 8 < (uint64)width * bits)
		return fail("bytes per line too small for the width");

	uint32 dataEnd = (uint32)total;
	if (!trueColor && indexBits == 8) {
		// The size test comes first, so that the marker lookup stays inside the file and behind
		// the header.
		if (total < (int64)(kHeaderSize + kTrailerPaletteSize) || h[total - kTrailerPaletteSize] != 0x0C)
			return fail("256-colour palette missing");
		dataEnd = (uint32)total - kTrailerPaletteSize;
	}
	const byte *data = h + kHeaderSize;
	uint32 dataSize = dataEnd - kHeaderSize;
	bool encoded = h[2] == 1;

	// Every pixel byte must come from the data: stored data gives one byte a byte, a run at
	// most 63 bytes for two.
	uint64 lineBytes = (uint64)bytesPerLine * planes;
	uint64 needed = lineBytes * height;
	// 63 bytes for two is 31.5, rounded up to 32. This is only an upper bound, so fill can still
	// run out below.
	uint64 available = encoded ? (uint64)dataSize * 32 : dataSize;
	if (needed > available)
		return fail("pixel data truncated");
	// Pixels of fewer bits than a byte come out as a byte each.
	if (!dataCanFill((uint64)width * height * (trueColor ? 4 : 1), dataSize, kRunLengthFill))
		return fail("pixel data too short for the picture size");

	if (trueColor) {
		_surface.create((int16)width, (int16)height, Graphics::PixelFormat::createFormatRGBA32());
	} else {
		_surface.create((int16)width, (int16)height, Graphics::PixelFormat::createFormatCLUT8());
		if (indexBits == 8) {
			memcpy(_palette, h + total - kTrailerPaletteSize + 1, 256 * 3);
			_paletteCount = 256;
		} else if (indexBits == 1) {
			// Entry 0 is already black, because readWholeFile cleared the palette.
			memset(_palette + 3, 0xFF, 3);
			_paletteCount = 2;
		} else {
			_paletteCount = (uint16)(1 << indexBits);
			memcpy(_palette, h + 16, _paletteCount * 3);
		}
	}

	Common::Array<byte> line;
	line.resize((uint32)lineBytes);
	PCXRunReader reader(data, dataSize, encoded);
	const Graphics::PixelFormat &f = _surface.format;
	for (int y = 0; y < height; y++) {
		if (!reader.fill(line.data(), (uint32)lineBytes))
			return fail("pixel data truncated");
		byte *dst = (byte *)_surface.getBasePtr(0, y);
		const byte *l = line.data();
		if (trueColor) {
			for (int x = 0; x < width; x++) {
				byte a = planes == 4 ? l[3 * bytesPerLine + x] : 0xFF;
				WRITE_UINT32(dst + x * 4, f.ARGBToColor(a, l[x], l[bytesPerLine + x], l[2 * bytesPerLine + x]));
			}
		} else if (bits == 8) {
			memcpy(dst, l, width);
		} else {
			int perByte = 8 / bits;
			byte mask = (byte)((1 << bits) - 1);
			for (int x = 0; x < width; x++) {
				// The leftmost pixel sits in the highest bits: with 2 bits, x = 5 is in byte 1 at
				// shift 8 - 2 * 2 = 4.
				int shift = 8 - bits * (x % perByte + 1);
				byte v = 0;
				// With four 1-bit planes holding 1, 0, 1, 0 the index is 1 + 4 = 5.
				for (int p = 0; p < planes; p++)
					v |= (byte)(((l[p * bytesPerLine + x / perByte] >> shift) & mask) << (p * bits));
				dst[x] = v;
			}
		}
	}
	return true;
}

} // End of namespace Image
