#ifndef IMAGE_IMAGE_DECODER_H
#define IMAGE_IMAGE_DECODER_H

#include "common/types.h"
#include "common/stream.h"
#include "common/array.h"
#include "graphics/surface.h"

namespace Image {

// Largest width or height any decoder accepts. Sizes are checked against this and against the
// bytes the stream can still deliver before anything is allocated.
const int kMaxImageDimension = 16384;

// Run-length codes give at most about 128 bytes of picture for a byte of data (a two-byte code
// of up to 255 one-byte pixels). A decoder sets aside no more than its data can fill at the
// rate of its format, counted in the bytes of its output (its surface's bytes per pixel, and
// any buffer it unpacks into); a picture of up to kSmallPictureBytes is always allowed.
const uint64 kRunLengthFill = 128;
const uint64 kSmallPictureBytes = 1 << 20;

// True when `bytes` of output are within what dataBytes of data can fill at fillPerByte bytes
// a byte (see kRunLengthFill).
inline bool dataCanFill(uint64 bytes, uint64 dataBytes, uint64 fillPerByte) {
	return bytes <= kSmallPictureBytes || bytes / fillPerByte <= dataBytes;
}

// What every picture decoder offers. A decoder starts empty (no surface, no palette); loadStream
// replaces whatever it held. On failure it warns with the reason, returns false and is empty again;
// the warning begins with the stream's name when it has one.
//
// Surfaces are 8-bit palette surfaces (PixelFormat::createFormatCLUT8) for pictures stored as
// palette indices, with the palette given by getPalette(); every other picture is a 32-bit
// surface in PixelFormat::createFormatRGBA32 (8 bits a channel, alpha 255 where the picture
// carries none), so callers meet only these two formats.
class ImageDecoder {
public:
	virtual ~ImageDecoder() {}

	// Reads a picture from the stream's current position.
	virtual bool loadStream(Common::SeekableReadStream &stream) = 0;
	// Releases the surface and palette.
	virtual void destroy() = 0;
	// The decoded picture, or null while the decoder is empty. It stays owned by the decoder.
	virtual const Graphics::Surface *getSurface() const = 0;
	// getPaletteColorCount() RGB triples (8 bits a component), or null when there is no palette.
	virtual const byte *getPalette() const = 0;
	virtual uint16 getPaletteColorCount() const = 0;
	bool hasPalette() const { return getPaletteColorCount() != 0; }
	// Palette index the picture marks as transparent, or -1.
	virtual int getTransparentColor() const { return -1; }

	// The largest picture the caller can show: a picture wider or taller is refused from its
	// header, before anything is set aside for it. At most kMaxImageDimension a side.
	void setMaxSize(int maxWidth, int maxHeight) {
		_maxWidth = maxWidth < kMaxImageDimension ? maxWidth : kMaxImageDimension;
		_maxHeight = maxHeight < kMaxImageDimension ? maxHeight : kMaxImageDimension;
	}
	int maxWidth() const { return _maxWidth; }
	int maxHeight() const { return _maxHeight; }
	// True when a width x height picture is within both the caller's and the decoders' limits.
	bool fitsMaxSize(int64 width, int64 height) const {
		return width >= 0 && height >= 0 && width <= _maxWidth && height <= _maxHeight;
	}

private:
	int _maxWidth = kMaxImageDimension;
	int _maxHeight = kMaxImageDimension;
};

// Base of the decoders that read a whole picture file into memory and keep one surface and an
// optional palette of up to 256 colours.
class PictureDecoder : public ImageDecoder {
public:
	~PictureDecoder() override { destroy(); }

	void destroy() override;
	const Graphics::Surface *getSurface() const override { return _surface.pixels ? &_surface : nullptr; }
	const byte *getPalette() const override { return _paletteCount ? _palette : nullptr; }
	uint16 getPaletteColorCount() const override { return _paletteCount; }
	int getTransparentColor() const override { return _transparentColor; }

protected:
	// formatName prefixes every warning ("PCX: file too large").
	explicit PictureDecoder(const char *formatName);

	// Warns with the reason (after the stream's name and the format's), empties the decoder and
	// returns false.
	bool fail(const char *reason);
	// Warns as fail does, without failing.
	void warn(const char *reason);
	// Empties the decoder, takes the stream's name for its warnings and reads everything from the
	// stream's position to its end into file.
	// Fails (with the warning) when fewer than minSize bytes are left, the file is over 2 GiB or
	// larger than any picture of the largest size the caller takes, or the read comes up short.
	bool readWholeFile(Common::SeekableReadStream &stream, uint32 minSize, const char *tooShortReason,
	                   Common::Array<byte> &file);

	Graphics::Surface _surface;
	byte _palette[256 * 3];
	uint16 _paletteCount;
	int _transparentColor;

private:
	const char *_formatName;
	Common::String _streamName;
};

} // End of namespace Image

#endif
