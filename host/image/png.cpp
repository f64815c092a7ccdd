#include "image/png.h"
#include "common/array.h"
#include "common/endian.h"
#include "common/textconsole.h"
#include <png.h>

namespace Image {

namespace {

// The error pointer is the stream read from (null when writing): its name begins the warning.
void pngError(png_structp png, png_const_charp msg) {
	const Common::Stream *stream = (const Common::Stream *)png_get_error_ptr(png);
	Common::fileWarning(stream ? stream->getStreamName() : Common::String(), "PNG: %s", msg);
	png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {
}

void pngRead(png_structp png, png_bytep data, png_size_t length) {
	Common::SeekableReadStream *s = (Common::SeekableReadStream *)png_get_io_ptr(png);
	if (s->read(data, (uint32)length) != length)
		png_error(png, "unexpected end of data");
}

struct WriteState {
	Common::WriteStream *out;
	bool failed;
};

void pngWrite(png_structp png, png_bytep data, png_size_t length) {
	WriteState *w = (WriteState *)png_get_io_ptr(png);
	if (w->out->write(data, (uint32)length) != length) {
		w->failed = true;
		png_error(png, "write failed");
	}
}

void pngFlush(png_structp) {
}

} // End of anonymous namespace

namespace {

// Everything a decode or an encode keeps across libpng's error jump lives in one of these
// contexts (in memory, not in registers), and setjmp is called in a function that holds nothing
// else, so no local can be clobbered by the jump.
struct ReadContext {
	png_structp png = nullptr;
	png_infop info = nullptr;
	Common::SeekableReadStream *stream = nullptr;
	Common::Array<png_bytep> rows;
	Graphics::Surface surface;
	byte palette[256 * 3];
	uint16 paletteCount = 0;
	int transparentColor = -1;
	int maxWidth = kMaxImageDimension;
	int maxHeight = kMaxImageDimension;
};

// n pixels of R, G, B, A bytes in place as native RGBA32 values (r24 g16 b8 a0): the bytes
// are already that on a big-endian machine.
inline void bytesToNativeRGBA(byte *p, size_t n) {
#ifndef TAVRINO_BIG_ENDIAN
	// Two pixels a word: reversing its eight bytes and exchanging its halves reverses each pixel.
	size_t i = 0;
	for (; i + 2 <= n; i += 2, p += 8) {
		uint64 v;
		memcpy(&v, p, 8);
		v = __builtin_bswap64(v);
		v = v >> 32 | v << 32;
		memcpy(p, &v, 8);
	}
	for (; i < n; i++, p += 4) {
		uint32 v;
		memcpy(&v, p, 4);
		v = SWAP_BYTES_32(v);
		memcpy(p, &v, 4);
	}
#else
	(void)p;
	(void)n;
#endif
}

void decode(ReadContext &c) {
	png_structp png = c.png;
	png_infop info = c.info;
	png_set_read_fn(png, c.stream, pngRead);
	png_set_sig_bytes(png, 8);
	// The ancillary chunks whose data the library reads whole, none of which the decoder uses, are
	// skipped unread: a damaged length would otherwise be allocated before the file's end is met.
	static const png_byte kUnusedChunks[] = "sPLT\0iCCP\0tEXt\0zTXt\0iTXt\0pCAL\0sCAL\0eXIf";
	png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kUnusedChunks, (int)(sizeof(kUnusedChunks) / 5));
	png_read_info(png, info);

	png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
	int bitDepth = png_get_bit_depth(png, info), colorType = png_get_color_type(png, info);
	if (width == 0 || height == 0 || width > (png_uint_32)kMaxImageDimension || height > (png_uint_32)kMaxImageDimension)
		png_error(png, "picture size not supported");
	if (width > (png_uint_32)c.maxWidth || height > (png_uint_32)c.maxHeight)
		png_error(png, "picture too large");
	// The pixels are allocated whole before decoding: refuse sizes no picture of ours reaches.
	if ((uint64)width * height > (uint64)64 * 1024 * 1024)
		png_error(png, "picture too large");
	// Deflate gives at most 1032 bytes a byte: rows that the rest of the file cannot hold even
	// so are refused before the surface is made.
	const int64 left = c.stream->size() - c.stream->pos();
	const uint64 rawRow = ((uint64)width * png_get_channels(png, info) * bitDepth + 7) / 8 + 1;
	if (left < 0 || (uint64)height * rawRow > (uint64)left * 1032 + 1024)
		png_error(png, "image data truncated");
	// The same for the surface, at its own bytes a pixel: a picture of few bits a pixel becomes
	// a byte a pixel (palette indices) or four.
	bool paletted = colorType == PNG_COLOR_TYPE_PALETTE;
	if (!dataCanFill((uint64)width * height * (paletted ? 1 : 4), (uint64)left, 1032))
		png_error(png, "image data too short for the picture size");

	if (paletted) {
		png_colorp plte = nullptr;
		int num = 0;
		if (png_get_PLTE(png, info, &plte, &num) && plte) {
			num = MIN(num, 256);
			for (int i = 0; i < num; i++) {
				c.palette[i * 3] = plte[i].red;
				c.palette[i * 3 + 1] = plte[i].green;
				c.palette[i * 3 + 2] = plte[i].blue;
			}
			c.paletteCount = (uint16)num;
		}
		png_bytep trans = nullptr;
		int numTrans = 0;
		if (png_get_tRNS(png, info, &trans, &numTrans, nullptr) && trans) {
			for (int i = 0; i < numTrans; i++)
				if (trans[i] == 0) {
					c.transparentColor = i;
					break;
				}
		}
		if (bitDepth < 8)
			png_set_packing(png);
	} else {
		if (bitDepth == 16)
			png_set_strip_16(png);
		if (png_get_valid(png, info, PNG_INFO_tRNS))
			png_set_tRNS_to_alpha(png);
		png_set_expand(png);
		if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
			png_set_gray_to_rgb(png);
		png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
	}
	const int passes = png_set_interlace_handling(png);
	png_read_update_info(png, info);

	size_t rowBytes = png_get_rowbytes(png, info);
	size_t expected = paletted ? width : (size_t)width * 4;
	if (rowBytes != expected)
		png_error(png, "unexpected row size");

	// libpng writes the rows straight into the surface; true-colour rows are then turned from
	// its R, G, B, A bytes into native values, a row at a time while it is still in the cache
	// (an interlaced picture only once all its passes are in).
	c.surface.create((int16)width, (int16)height,
	                 paletted ? Graphics::PixelFormat::createFormatCLUT8() : Graphics::PixelFormat::createFormatRGBA32());
	if (passes == 1) {
		for (png_uint_32 y = 0; y < height; y++) {
			byte *row = (byte *)c.surface.getBasePtr(0, y);
			png_read_row(png, row, nullptr);
			if (!paletted)
				bytesToNativeRGBA(row, width);
		}
	} else {
		c.rows.resize(height);
		for (png_uint_32 y = 0; y < height; y++)
			c.rows[y] = (png_bytep)c.surface.getBasePtr(0, y);
		png_read_image(png, c.rows.data());
		for (png_uint_32 y = 0; !paletted && y < height; y++)
			bytesToNativeRGBA(c.rows[y], width);
	}
	png_read_end(png, nullptr);
}

bool runDecode(ReadContext *c) {
	if (setjmp(png_jmpbuf(c->png)))
		return false;
	decode(*c);
	return true;
}

struct WriteContext {
	png_structp png = nullptr;
	png_infop info = nullptr;
	const Graphics::Surface *input = nullptr;
	const byte *palette = nullptr;
	WriteState state;
	Common::Array<byte> row;
};

void encode(WriteContext &c) {
	png_structp png = c.png;
	png_infop info = c.info;
	const Graphics::Surface &input = *c.input;
	const Graphics::PixelFormat &f = input.format;
	const bool paletted = f.isCLUT8();
	const bool alpha = !paletted && f.aBits() > 0;
	const int channels = paletted ? 1 : (alpha ? 4 : 3);

	png_set_write_fn(png, &c.state, pngWrite, pngFlush);
	png_set_IHDR(png, info, input.w, input.h, 8,
	             paletted ? PNG_COLOR_TYPE_PALETTE : (alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB),
	             PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
	if (paletted) {
		png_color plte[256];
		for (int i = 0; i < 256; i++) {
			plte[i].red = c.palette ? c.palette[i * 3] : (png_byte)i;
			plte[i].green = c.palette ? c.palette[i * 3 + 1] : (png_byte)i;
			plte[i].blue = c.palette ? c.palette[i * 3 + 2] : (png_byte)i;
		}
		png_set_PLTE(png, info, plte, 256);
	}
	png_write_info(png, info);
	c.row.resize((uint32)input.w * channels);
	for (int y = 0; y < input.h; y++) {
		const byte *s = (const byte *)input.getBasePtr(0, y);
		if (paletted) {
			memcpy(c.row.data(), s, input.w);
		} else {
			for (int x = 0; x < input.w; x++) {
				uint8 a, r, g, b;
				f.colorToARGB(Graphics::readPixelValue(s + x * f.bytesPerPixel, f.bytesPerPixel), a, r, g, b);
				byte *d = c.row.data() + x * channels;
				d[0] = r;
				d[1] = g;
				d[2] = b;
				if (alpha)
					d[3] = a;
			}
		}
		png_write_row(png, c.row.data());
	}
	png_write_end(png, nullptr);
}

bool runEncode(WriteContext *c) {
	if (setjmp(png_jmpbuf(c->png)))
		return false;
	encode(*c);
	return true;
}

} // End of anonymous namespace

PNGDecoder::PNGDecoder() : _paletteCount(0), _transparentColor(-1) {
	memset(_palette, 0, sizeof(_palette));
}

PNGDecoder::~PNGDecoder() {
	destroy();
}

void PNGDecoder::destroy() {
	_surface.free();
	_paletteCount = 0;
	_transparentColor = -1;
}

bool PNGDecoder::loadStream(Common::SeekableReadStream &stream) {
	destroy();
	byte sig[8];
	if (stream.read(sig, 8) != 8 || png_sig_cmp(sig, 0, 8) != 0) {
		Common::fileWarning(stream, "PNG: no PNG signature");
		return false;
	}

	ReadContext c;
	c.stream = &stream;
	c.maxWidth = maxWidth();
	c.maxHeight = maxHeight();
	c.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, (Common::Stream *)&stream, pngError, pngWarning);
	if (!c.png)
		return false;
	c.info = png_create_info_struct(c.png);
	bool ok = c.info && runDecode(&c);
	png_destroy_read_struct(&c.png, c.info ? &c.info : nullptr, nullptr);
	if (!ok) {
		c.surface.free();
		return false;
	}
	_surface = std::move(c.surface);
	memcpy(_palette, c.palette, sizeof(_palette));
	_paletteCount = c.paletteCount;
	_transparentColor = c.transparentColor;
	return true;
}

bool writePNG(Common::WriteStream &out, const Graphics::Surface &input, const byte *palette) {
	if (!input.pixels || input.w <= 0 || input.h <= 0)
		return false;
	if (!input.format.isCLUT8() && (input.format.bytesPerPixel < 2 || input.format.bytesPerPixel > 4))
		return false;
	WriteContext c;
	c.input = &input;
	c.palette = palette;
	c.state.out = &out;
	c.state.failed = false;
	c.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
	if (!c.png)
		return false;
	c.info = png_create_info_struct(c.png);
	bool ok = c.info && runEncode(&c);
	png_destroy_write_struct(&c.png, c.info ? &c.info : nullptr);
	return ok && !c.state.failed;
}

} // End of namespace Image
