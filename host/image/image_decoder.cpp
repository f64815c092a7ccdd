#include "image/image_decoder.h"
#include "common/textconsole.h"

namespace Image {

PictureDecoder::PictureDecoder(const char *formatName)
	: _paletteCount(0), _transparentColor(-1), _formatName(formatName) {
	memset(_palette, 0, sizeof(_palette));
}

void PictureDecoder::destroy() {
	_surface.free();
	memset(_palette, 0, sizeof(_palette));
	_paletteCount = 0;
	_transparentColor = -1;
}

void PictureDecoder::warn(const char *reason) {
	Common::fileWarning(_streamName, "%s: %s", _formatName, reason);
}

bool PictureDecoder::fail(const char *reason) {
	warn(reason);
	destroy();
	return false;
}

bool PictureDecoder::readWholeFile(Common::SeekableReadStream &stream, uint32 minSize, const char *tooShortReason,
                                   Common::Array<byte> &file) {
	destroy();
	_streamName = stream.getStreamName();
	int64 start = stream.pos();
	int64 total = stream.size() - start;
	if (start < 0 || total < (int64)minSize)
		return fail(tooShortReason);
	// A picture of the largest size the caller takes needs at most 8 bytes a pixel in any of these
	// formats (a run-length packet for each pixel of 32-bit colour), and its headers and palette
	// well under a megabyte: a larger file is no such picture, and is not read into memory.
	const int64 largest = (int64)8 * maxWidth() * maxHeight() + (1 << 20);
	if (total > 0x7FFFFFFF || total > largest)
		return fail("file too large");
	file.resize((uint32)total);
	if (stream.read(file.data(), (uint32)total) != (uint32)total)
		return fail("read error");
	return true;
}

} // End of namespace Image
