// Translated pictures (see translated_pictures.h): the text blocks' settings, their lines and
// their drawing through the outline renderer, the layer resampler and the compositor.

#include "lomvar/translated_pictures.h"

#include <math.h>

#include "common/archive.h"
#include "common/ptr.h"
#include "common/textconsole.h"
#include "image/png.h"

#include "lomvar/layer_resample.h"
#include "lomvar/text_renderer.h"
#include "lomvar/translation.h"

namespace Lomvar {

namespace {

// A surface that frees its pixels as it goes.
typedef Common::ScopedPtr<Graphics::Surface, Graphics::SurfaceDeleter> OwnedSurface;

bool isBlank(char c) {
	// Compared directly instead of through isspace(), whose argument must not be negative: the
	// bytes of UTF-8 text above 0x7F are, where char is signed.
	return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// A decimal number at p as a scan conversion reads it: white space skipped, a sign, digits.
// p moves past it; false when no digit follows.
bool scanNumber(const char *&p, int64 &out) {
	// Works on a copy of p, so that on failure both p and out keep their values. The callers'
	// defaults depend on this.
	const char *q = p;
	while (isBlank(*q))
		q++;
	bool negative = false;
	if (*q == '+' || *q == '-')
		negative = *q++ == '-';
	if (*q < '0' || *q > '9')
		return false;
	int64 v = 0;
	while (*q >= '0' && *q <= '9') {
		// Further digits stop counting once v reaches 2^40, which keeps v below about 1.1e13 and
		// free of overflow. They are still stepped over, so p ends up behind the whole number.
		if (v < ((int64)1 << 40))
			v = v * 10 + (*q - '0');
		q++;
	}
	out = negative ? -v : v;
	p = q;
	return true;
}

// An unsigned colour component: a negative number wraps round to a large one, so it too ends
// up as 255.
byte colourComponent(int64 v) {
	return (v < 0 || v > 255) ? 255 : (byte)v;
}

// Up to three components "r,g,b"; how many the text gave.
int scanColour(const char *p, byte rgb[3]) {
	// Components are stored as they are read, so "12,34" sets red and green, leaves blue as the
	// caller had it and returns 2. A comma must follow its number directly, while white space
	// after the comma is skipped by scanNumber.
	int n = 0;
	while (n < 3) {
		int64 v;
		if (!scanNumber(p, v))
			break;
		rgb[n++] = colourComponent(v);
		if (n < 3) {
			if (*p != ',')
				break;
			p++;
		}
	}
	return n;
}

Common::String trimmed(const Common::String &s) {
	uint32 from = 0, to = s.size();
	while (from < to && isBlank(s[from]))
		from++;
	while (to > from && isBlank(s[to - 1]))
		to--;
	return s.substr(from, to - from);
}

// Far more than a shadow of the game's look needs (the standard one has six).
const uint32 kMaxShadowOffsets = 64;

// In pixels of the picture, used when a block sets no offsets: four copies straight below the text
// and two a pixel to either side. drawTranslatedTextBlock multiplies them by the layer's scale, so
// at 4 the offset (0, 5) becomes (0, 20).
const Common::Point kDefaultShadowOffsets[] = { Common::Point(0, 2), Common::Point(0, 3), Common::Point(0, 4),
                                                Common::Point(1, 4), Common::Point(-1, 4), Common::Point(0, 5) };

} // End of anonymous namespace

// Leaves out alone when the text is null, empty or does not start with a number, so callers put
// their default there first. What follows the number is ignored: "12px" gives 12.
bool parseIntValue(const Common::String *text, int &out) {
	if (!text || text->empty())
		return false;
	const char *p = text->c_str();
	int64 v;
	if (!scanNumber(p, v))
		return false;
	out = (int)CLIP<int64>(v, INT32_MIN, INT32_MAX);
	return true;
}

int getIntSetting(const TextStringTable &strings, const Common::String &key, int defaultValue) {
	int v = defaultValue;
	parseIntValue(strings.getString(key), v);
	return v;
}

uint32 getColorSetting(const TextStringTable &strings, const Common::String &key, const Graphics::PixelFormat &format,
                       byte r, byte g, byte b) {
	// Starts from the defaults and lets scanColour overwrite what the setting gives: "200" changes
	// red and keeps the default green and blue.
	byte rgb[3] = { r, g, b };
	const Common::String *value = strings.getString(key);
	if (value && !value->empty())
		scanColour(value->c_str(), rgb);
	return format.ARGBToColor(255, rgb[0], rgb[1], rgb[2]);
}

// A missing or empty setting means the standard shadow. To have no shadow a setting must hold text
// without a valid pair, such as ";", which gives an empty list.
Common::Array<Common::Point> getShadowOffsets(const TextStringTable &strings, const Common::String &key) {
	Common::Array<Common::Point> offsets;
	const Common::String *value = strings.getString(key);
	if (!value || value->empty()) {
		for (const Common::Point &p : kDefaultShadowOffsets)
			offsets.push_back(p);
		return offsets;
	}
	uint32 start = 0;
	// A trailing ';' leaves start equal to the size, which gives one last empty piece that reads
	// as nothing. After the last piece start is size + 1, which ends the loop.
	while (start <= value->size()) {
		uint32 end = value->find(';', start);
		if (end == Common::String::npos)
			end = value->size();
		const Common::String piece = value->substr(start, end - start);
		const char *p = piece.c_str();
		int64 x, y;
		// The && chain reads y only after x and a comma directly behind it, so y is set whenever
		// read is true. "1 ,4" fails at the comma test and is skipped, while "1, 4" is read.
		const bool read = scanNumber(p, x) && *p == ',' && (++p, scanNumber(p, y));
		// Each offset draws the whole line once more: a list longer than a soft shadow could
		// use is cut, and told.
		if (read && offsets.size() == kMaxShadowOffsets) {
			warning("QEX: %s gives more than %u shadow offsets; the rest are not drawn", key.c_str(), kMaxShadowOffsets);
			break;
		}
		// Common::Point holds 16-bit coordinates, so the values are clipped before the casts,
		// which would otherwise wrap.
		if (read)
			offsets.push_back(Common::Point((int16)CLIP<int64>(x, -32768, 32767), (int16)CLIP<int64>(y, -32768, 32767)));
		start = end + 1;
	}
	return offsets;
}

// A line entry is "text;x;y;size;outline;r,g,b". The outputs must hold defaults on entry, since a
// field that is missing or not a number leaves its output alone: "Start;10;20;;2" sets x, y and
// outline and keeps the size and colour. The text itself cannot contain ';', and fields after the
// sixth are ignored.
bool parseTranslatedTextLine(const Common::String *value, Common::U32String &text, int &x, int &y, int &size, int &outline,
                             uint32 &color, const Graphics::PixelFormat &format) {
	if (!value || value->empty())
		return false;
	Common::String fields[6];
	uint32 at = 0;
	for (int i = 0; i < 6 && at <= value->size(); i++) {
		uint32 end = value->find(';', at);
		if (end == Common::String::npos)
			end = value->size();
		fields[i] = trimmed(value->substr(at, end - at));
		at = end + 1;
	}
	// An entry without text counts as unreadable even when its other fields are fine, and both
	// drawing functions then give up the whole block.
	if (fields[0].empty())
		return false;
	text = Common::U32String::decodeUTF8(fields[0]);
	parseIntValue(&fields[1], x);
	parseIntValue(&fields[2], y);
	parseIntValue(&fields[3], size);
	parseIntValue(&fields[4], outline);
	// Scanned into a scratch array because here, unlike in getColorSetting, a colour with fewer
	// than three components is dropped and the default stays whole.
	byte rgb[3] = { 0, 0, 0 };
	if (!fields[5].empty() && scanColour(fields[5].c_str(), rgb) == 3)
		color = format.ARGBToColor(255, rgb[0], rgb[1], rgb[2]);
	return true;
}

// Lowers the asked scale until the layer fits a pixel budget, that of a picture 640 wide and
// kMaxPictureSide high at scale 8. At twice that width 6 * 6 is too much and 5 * 5 fits, so 8
// becomes 5. The result is at least 1, and the product is taken in 64 bits so that it cannot wrap.
int textLayerScale(int w, int h, int asked) {
	const uint64 maxLayerPixels = (uint64)640 * kMaxPictureSide * 8 * 8;
	int f = MAX(asked, 1);
	while (f > 1 && (uint64)MAX(w, 0) * MAX(h, 0) * f * f > maxLayerPixels)
		f--;
	return f;
}

// Draws the lines prefix + "line1", "line2" and so on into a layer f times the picture's size,
// shrinks the layer and composites it. The picture is first written in that last step, so false
// means it is unchanged.
bool drawTranslatedTextBlock(Graphics::Surface &picture, const TextTranslationData &data, const Common::String &prefix,
                             const Common::String &defaultFont, byte textR, byte textG, byte textB,
                             byte shadowR, byte shadowG, byte shadowB, bool opaque) {
	const TextStringTable &strings = data.strings;
	const Common::String *fontName = strings.getString(prefix + "font");
	HighQualityTextRenderer &renderer = data.getImageFont(fontName && !fontName->empty() ? *fontName : defaultFont);
	if (!renderer.isValid() || !strings.getString(prefix + "line1"))
		return false;
	if (picture.w <= 0 || picture.h <= 0 || !picture.getPixels())
		return false;
	Common::Array<Common::Point> offsets = getShadowOffsets(strings, prefix + "shadow_offsets");
	const bool shadowsWithoutOutline = getIntSetting(strings, prefix + "shadow_without_stroke", 0) != 0;
	// An opaque block asks for scale 4 whatever its "scale" setting says; other blocks may ask for
	// 1 to 8.
	const int f = textLayerScale(picture.w, picture.h, opaque ? 4 : CLIP(getIntSetting(strings, prefix + "scale", 4), 1, 8));

	const Graphics::PixelFormat layerFormat = Graphics::PixelFormat::createFormatRGBA32Bytes();
	// The layer's sides are cast to 16 bits below. At scale 8 a side of 4095 gives 32760 and
	// passes; 4096 gives 32768 and is refused.
	if (picture.w * f > 32767 || picture.h * f > 32767)
		return false;
	OwnedSurface layerOwner(new Graphics::Surface());
	Graphics::Surface &layer = *layerOwner;
	layer.create((int16)(picture.w * f), (int16)(picture.h * f), layerFormat);
	// An opaque layer starts as the enlarged picture, so the text is blended onto the real
	// background before the shrink. The other kind starts transparent, and its alpha decides in
	// the compositor what of the picture shows through.
	if (opaque) {
		for (int y = 0; y < picture.h; y++) {
			byte *row = (byte *)layer.getBasePtr(0, y * f);
			for (int x = 0; x < picture.w; x++) {
				uint8 r, g, b;
				picture.format.colorToRGB(picture.getPixel(x, y), r, g, b);
				// Repeats the pixel f times along the row: with f = 4, x = 2 fills columns 8 to
				// 11. The finished row is then copied to the f - 1 rows under it.
				for (int k = 0; k < f; k++) {
					byte *p = row + (x * f + k) * 4;
					p[0] = r;
					p[1] = g;
					p[2] = b;
					p[3] = 255;
				}
			}
			for (int k = 1; k < f; k++)
				memcpy(layer.getBasePtr(0, y * f + k), row, (size_t)layer.w * 4);
		}
	} else {
		for (int y = 0; y < layer.h; y++)
			memset(layer.getBasePtr(0, y), 0, (size_t)layer.w * 4);
	}
	// Made in the layer's format, not the picture's, because drawLine draws into the layer.
	const uint32 textColor = getColorSetting(strings, prefix + "text_color", layerFormat, textR, textG, textB);
	const uint32 shadowColor = getColorSetting(strings, prefix + "shadow_color", layerFormat, shadowR, shadowG, shadowB);
	for (Common::Point &p : offsets)
		p = Common::Point((int16)(p.x * f), (int16)(p.y * f));
	const Common::Array<Common::Point> noShadows;

	// Line numbers must run from 1 without a gap: with line1, line2 and line4 present, the loop
	// ends at the missing line3.
	for (int n = 1;; n++) {
		const Common::String *value = strings.getString(Common::String::format("%sline%d", prefix.c_str(), n));
		if (!value)
			break;
		Common::U32String text;
		// Set afresh for each line, so a line that omits a field gets these values and not those
		// of the line before.
		int x = 0, y = 0, size = 44, outline = 0;
		uint32 colour = textColor;
		if (!parseTranslatedTextLine(value, text, x, y, size, outline, colour, layerFormat))
			return false;
		// Places far off the picture draw nothing there either; kept small enough to scale.
		x = CLIP(x, -(1 << 24), 1 << 24);
		y = CLIP(y, -(1 << 24), 1 << 24);
		// Clipped before the multiplication by f, which bounds the work: at scale 8 the em is at
		// most 1024 pixels and the outline 128.
		size = CLIP(size, 1, 128);
		outline = CLIP(outline, 0, 16);
		// The shadow belongs to outlined text. A line without an outline gets it only when the
		// block sets shadow_without_stroke.
		const bool shadows = outline != 0 || shadowsWithoutOutline;
		if (!renderer.drawLine(layer, size * f, shadows ? offsets : noShadows, text, x * f, y * f, colour, shadowColor,
		                       outline * f, false))
			return false;
	}
	OwnedSurface shrunk(opaque ? downscaleRgbaLayerLanczos(layer, picture.w, picture.h)
	                           : downscaleRgbaLayerBicubic(layer, picture.w, picture.h));
	// The large layer is not needed for the compositing and is freed early: for a 640 x 480
	// picture at scale 8 it takes 5120 * 3840 * 4 bytes, about 75 MiB.
	layerOwner.reset();
	if (!shrunk)
		return false;
	alphaCompositeRgbaLayer(picture, *shrunk);
	return true;
}

namespace {

bool packageLoaded(const TextTranslationData &data) {
	// Without a package searchSet is null, so applyTranslatedComputerButtons must ask this before
	// it follows the pointer.
	return data.searchSet != nullptr;
}

// The caller gets the stream to own, or null when there is no such file. Passing the result
// straight to applyPatchImage is right in both cases: it takes the stream over and turns null into
// false.
Common::SeekableReadStream *openTranslatedDataFile(const Common::String &name) {
	return SearchMan.createReadStreamForMember(Common::Path("data/" + name));
}

bool hasValue(const TextStringTable &strings, const Common::String &key) {
	return strings.getString(key) != nullptr;
}

// A deep copy of a picture, freed with it.
struct PictureCopy {
	Graphics::Surface s;
	explicit PictureCopy(const Graphics::Surface &picture) { s.copyFrom(picture); }
	// Graphics::Surface does not free its pixels by itself, so this must. A PictureCopy has to
	// stay a single object, passed by reference at most: two of them sharing pixels would free
	// them twice.
	~PictureCopy() { s.free(); }
	void copyBack(Graphics::Surface &picture) const { picture.copyRectToSurface(s, 0, 0, Common::Rect(s.w, s.h)); }
};

// A block's settings prefix and its defaults: font, text colour and shadow colour, each of which
// the settings under the prefix can replace. The prefix is empty where the caller builds it at run
// time and hands it to drawBlock separately.
struct TextBlock {
	const char *prefix;
	const char *font;
	byte text[3];
	byte shadow[3];
};

bool drawBlock(Graphics::Surface &picture, const TextTranslationData &data, const Common::String &prefix, const TextBlock &b,
               bool opaque) {
	return drawTranslatedTextBlock(picture, data, prefix, b.font, b.text[0], b.text[1], b.text[2], b.shadow[0], b.shadow[1],
	                               b.shadow[2], opaque);
}

// The patch, then the blocks, on a copy; the copy goes back only when all of it worked.
bool translateWhole(Graphics::Surface &picture, const TextTranslationData &data, const Common::String *patchName,
                    const char *context, const TextBlock *blocks, uint blockCount, bool opaque) {
	// Needed because a later block can fail after the patch and the first block are already drawn.
	// The patch comes first so that the text lies on top of it; a null patchName means there is no
	// patch to apply.
	PictureCopy copy(picture);
	if (patchName && !applyPatchImage(copy.s, openTranslatedDataFile(*patchName), context))
		return false;
	for (uint i = 0; i < blockCount; i++) {
		if (!drawBlock(copy.s, data, blocks[i].prefix, blocks[i], opaque))
			return false;
	}
	copy.copyBack(picture);
	return true;
}

const TextBlock kTitleBlocks[] = {
	{ "title_menu.", "LiberationSans-BoldItalic.ttf", { 53, 55, 106 }, { 142, 146, 232 } },
	{ "title_menu_pressed.", "LiberationSans-BoldItalic.ttf", { 136, 90, 155 }, { 183, 169, 211 } }
};
const TextBlock kCinemaTitleBlocks[] = {
	{ "cinema_title_button.", "LiberationSans-BoldItalic.ttf", { 53, 55, 106 }, { 142, 146, 232 } },
	{ "cinema_title_button_pressed.", "LiberationSans-BoldItalic.ttf", { 136, 90, 155 }, { 183, 169, 211 } }
};
const TextBlock kCinemaMenuBlocks[] = {
	{ "cinema_menu.buttons.", "LiberationSans-BoldItalic.ttf", { 32, 40, 48 }, { 0, 0, 0 } },
	{ "cinema_menu.instruction.", "LiberationSerif-Regular.ttf", { 216, 176, 32 }, { 0, 0, 0 } }
};

// The computer button atlas: where each piece of it goes in the computer picture.
struct AtlasCopy {
	Common::Rect from;
	Common::Point to;
};

// The atlas pieces are separated by one-pixel lines that must not be copied, hence the steps of
// 23, 81, 65 and 17 for pieces of 22, 80, 64 and 16 pixels.
Common::Array<AtlasCopy> computerAtlasCopies() {
	Common::Array<AtlasCopy> copies;
	// Three strips of 232 x 22 that touch in the computer picture, at rows 672, 694 and 716. The
	// last ends at 738, the least height applyTranslatedComputerButtons accepts.
	for (int a = 0; a < 3; a++)
		copies.push_back({ Common::Rect(1, 23 * a + 1, 233, 23 * a + 23), Common::Point(0, 672 + 22 * a) });
	for (int b = 0; b < 2; b++)
		copies.push_back({ Common::Rect(81 * b + 1, 70, 81 * b + 81, 94), Common::Point(392 + 160 * b, 672) });
	// Interleaves with the pair above: these go to columns 312 and 472, those to 392 and 552,
	// which makes one unbroken row of 80-pixel buttons from 312 to 632.
	for (int b = 0; b < 2; b++)
		copies.push_back({ Common::Rect(81 * b + 1, 95, 81 * b + 81, 119), Common::Point(312 + 160 * b, 672) });
	for (int c = 0; c < 29; c++) {
		// Cells stand three to a row in the atlas and ten to a row in the picture. Cell 13 is
		// taken from column 65 * 1 + 1 = 66, row 17 * 4 + 120 = 188, and goes to column 64 * 3 =
		// 192, row 64 * 1 + 528 = 592.
		const int left = 65 * (c % 3) + 1, top = 17 * (c / 3) + 120;
		copies.push_back({ Common::Rect(left, top, left + 64, top + 16), Common::Point(64 * (c % 10), 64 * (c / 10) + 528) });
	}
	copies.push_back({ Common::Rect(163, 70, 217, 94), Common::Point(576, 608) });
	return copies;
}

// Stills count from 0 here and from 1 in the settings: still 0 uses "still_headings.1.".
bool drawStillHeading(Graphics::Surface &picture, int still, const TextTranslationData &data) {
	if (still < 0 || still > 4)
		return false;
	const TextBlock block = { "", "LiberationSerif-BoldItalic.ttf", { 255, 255, 255 }, { 0, 0, 0 } };
	return drawBlock(picture, data, Common::String::format("still_headings.%d.", still + 1), block, false);
}

// An RGBA surface of the size, every pixel opaque black.
OwnedSurface blackLayer(int w, int h) {
	OwnedSurface s(new Graphics::Surface());
	s->create((int16)w, (int16)h, Graphics::PixelFormat::createFormatRGBA32Bytes());
	for (int y = 0; y < h; y++) {
		byte *p = (byte *)s->getBasePtr(0, y);
		for (int x = 0; x < w; x++, p += 4) {
			p[0] = p[1] = p[2] = 0;
			p[3] = 255;
		}
	}
	return s;
}

} // End of anonymous namespace

// Lays the patch on the picture's top left corner and owns the stream from the call on, whatever
// the outcome. All failures return before the first pixel is written, so false leaves the picture
// as it was.
bool applyPatchImage(Graphics::Surface &picture, Common::SeekableReadStream *stream, const char *contextName) {
	Common::ScopedPtr<Common::SeekableReadStream> owned(stream);
	if (!owned)
		return false;
	Image::PNGDecoder decoder;
	// Only what covers the picture is used: a patch larger than any picture is refused before
	// its pixels are unpacked (deflate would let a few hundred kilobytes claim a gigabyte).
	decoder.setMaxSize(kMaxPictureSide, kMaxPictureSide);
	if (!decoder.loadStream(*owned) || !decoder.getSurface()) {
		warning("%s: Could not decode image patch", contextName);
		return false;
	}
	const Graphics::Surface *patch = decoder.getSurface();
	OwnedSurface converted;
	// Pixels of one byte are palette indexes, which colorToARGB cannot turn into colours, so such
	// a patch is first converted through the decoder's palette.
	if (patch->format.bytesPerPixel == 1) {
		converted.reset(patch->convertTo(Graphics::PixelFormat::createFormatRGBA32(), decoder.getPalette(),
		                                 decoder.getPaletteColorCount()));
		if (!converted)
			return false;
		patch = converted.get();
	}
	// Only the common part is touched: a smaller patch leaves the rest of the picture alone, and a
	// larger one is cut off.
	const int w = MIN<int>(picture.w, patch->w), h = MIN<int>(picture.h, patch->h);
	for (int y = 0; y < h; y++) {
		for (int x = 0; x < w; x++) {
			uint8 a, r, g, b;
			patch->format.colorToARGB(patch->getPixel(x, y), a, r, g, b);
			if (a == 0)
				continue;
			// Partly transparent pixels are mixed with the picture: 200 at alpha 128 over 100
			// gives (200 * 128 + 100 * 127) / 255 = 150. The stored pixel is opaque in any case.
			if (a != 255) {
				uint8 da, dr, dg, db;
				picture.format.colorToARGB(picture.getPixel(x, y), da, dr, dg, db);
				r = (uint8)((r * a + dr * (255 - a)) / 255);
				g = (uint8)((g * a + dg * (255 - a)) / 255);
				b = (uint8)((b * a + db * (255 - a)) / 255);
			}
			picture.setPixel(x, y, picture.format.ARGBToColor(255, r, g, b));
		}
	}
	return true;
}

void applyTranslatedComputerCard(Graphics::Surface &picture, const char *bitmapFileName, const TextTranslationData &data) {
	if (!packageLoaded(data) || !bitmapFileName)
		return;
	// Turns the bitmap's path into its settings key by dropping the directory and the extension
	// and lowering the case: "dir/CARD.BMP" looks under "computer_cards.card.".
	Common::String name(bitmapFileName);
	const size_t slash = name.findLastOf('/');
	if (slash != Common::String::npos)
		name = name.substr((uint32)slash + 1);
	const size_t dot = name.findLastOf('.');
	if (dot != Common::String::npos)
		name = name.substr(0, (uint32)dot);
	name.toLowercase();
	const Common::String prefix = "computer_cards." + name + ".";
	const Common::String *patch = data.strings.getString(prefix + "patch");
	if (!patch || !hasValue(data.strings, prefix + "line1"))
		return;
	const TextBlock block = { "", "LiberationSans-Regular.ttf", { 218, 218, 236 }, { 0, 0, 0 } };
	PictureCopy copy(picture);
	// The text is drawn opaque, over an enlarged copy of the card, so the patch has to be on the
	// copy before drawBlock reads it.
	if (applyPatchImage(copy.s, openTranslatedDataFile(*patch), "applyTranslatedComputerCard") &&
	    drawBlock(copy.s, data, prefix, block, true))
		copy.copyBack(picture);
}

// Stills 0 to 4 get a patch and a heading, with file and heading numbers one higher than the
// still; 5 and 6 are the two endings; other numbers change nothing.
void applyTranslatedStillImage(Graphics::Surface &picture, int still, const TextTranslationData &data) {
	if (still >= 0 && still <= 4 && packageLoaded(data)) {
		PictureCopy copy(picture);
		if (applyPatchImage(copy.s, openTranslatedDataFile(Common::String::format("patches/pstill_%d_patch.png", still + 1)),
		                    "applyTranslatedStillImage") &&
		    drawStillHeading(copy.s, still, data))
			copy.copyBack(picture);
	}
	if (still == 5 || still == 6) {
		// drawTranslatedEnding patches the picture it is given before it knows whether its text
		// can be drawn, so it works on a copy that is thrown away when it fails.
		PictureCopy copy(picture);
		if (drawTranslatedEnding(copy.s, data, still == 5 ? "endings.pgood." : "endings.pbad."))
			copy.copyBack(picture);
	}
}

void applyTranslatedComputerButtons(Graphics::Surface &computerBitmap, const TextTranslationData &data) {
	if (!packageLoaded(data) || !data.searchSet->hasFile(Common::Path("256com_buttons.png")))
		return;
	Common::ScopedPtr<Common::SeekableReadStream> stream(data.searchSet->createReadStreamForMember(Common::Path("256com_buttons.png")));
	Image::PNGDecoder decoder;
	decoder.setMaxSize(kMaxPictureSide, kMaxPictureSide);
	if (!stream || !decoder.loadStream(*stream) || !decoder.getSurface()) {
		warning("Could not decode translated computer buttons");
		return;
	}
	const Graphics::Surface *atlas = decoder.getSurface();
	// The copy list uses fixed coordinates, so the atlas must have exactly this size. The picture
	// must reach the farthest targets: column 576 + 64 = 640 and row 716 + 22 = 738.
	if (atlas->w != 234 || atlas->h != 290 || computerBitmap.w < 640 || computerBitmap.h < 738) {
		warning("Invalid translated computer button atlas or computer bitmap dimensions");
		return;
	}
	// copyRectToSurface copies raw pixels, so the atlas is first brought into the computer
	// picture's own format.
	OwnedSurface converted(atlas->convertTo(computerBitmap.format, decoder.getPalette(), decoder.getPaletteColorCount()));
	if (!converted)
		return;
	for (const AtlasCopy &c : computerAtlasCopies())
		computerBitmap.copyRectToSurface(*converted, c.to.x, c.to.y, c.from);
}

bool applyTranslatedCinemaTitleButton(Graphics::Surface &picture, const TextTranslationData &data) {
	if (!hasValue(data.strings, "cinema_title_button.line1") || !hasValue(data.strings, "cinema_title_button_pressed.line1"))
		return false;
	return translateWhole(picture, data, nullptr, "applyTranslatedCinemaTitleButton", kCinemaTitleBlocks, 2, false);
}

void applyTranslatedCinemaMenu(Graphics::Surface &picture, const TextTranslationData &data) {
	if (!packageLoaded(data))
		return;
	const Common::String *patch = data.strings.getString("cinema_menu.patch");
	if (!patch || !hasValue(data.strings, "cinema_menu.buttons.line1") || !hasValue(data.strings, "cinema_menu.instruction.line1"))
		return;
	translateWhole(picture, data, patch, "applyTranslatedCinemaMenu", kCinemaMenuBlocks, 2, false);
}

void applyTranslatedTitleMenu(Graphics::Surface &picture, const TextTranslationData &data) {
	if (!packageLoaded(data))
		return;
	const Common::String patch("patches/16mtitle_patch.png");
	translateWhole(picture, data, &patch, "applyTranslatedTitleMenu", kTitleBlocks, 2, false);
}

// One channel of an ending's pixel: o is the picture's value, a the strength of the shadow and t
// the coverage of the text above it. MIN lets the shadow darken but not lighten. With o 200,
// shadow 80 and a 0.5 the shadowed value is 140; text 240 at t 0.25 makes it 0.75 * 140 + 60 =
// 165.
byte blendEndingChannel(double o, double shadowChannel, double textChannel, double a, double t) {
	const double v = (1.0 - t) * (o * (1.0 - a) + MIN(o, shadowChannel) * a) + textChannel * t;
	return (byte)CLIP(nearbyint(v), 0.0, 255.0);
}

// Gathers the lines as white on black in a mask four times the picture's size, shrinks it to one
// coverage value a pixel, and uses that twice: in place for the text and shifted for its shadow.
// The patch goes straight onto the picture, so a failure after it returns false with the picture
// already changed; the caller has to pass a copy.
bool drawTranslatedEnding(Graphics::Surface &picture, const TextTranslationData &data, const Common::String &prefix) {
	const TextStringTable &strings = data.strings;
	if (!packageLoaded(data))
		return false;
	const Common::String *patch = strings.getString(prefix + "patch");
	const Common::String *fontName = strings.getString(prefix + "font");
	if (!patch || !fontName || !hasValue(strings, prefix + "line1"))
		return false;
	HighQualityTextRenderer &renderer = data.getImageFont(*fontName);
	if (!renderer.isValid())
		return false;
	const int w = picture.w, h = picture.h;
	if (w <= 0 || h <= 0 || 4 * w > 32767 || 4 * h > 32767)
		return false;
	if (!applyPatchImage(picture, openTranslatedDataFile(*patch), "drawTranslatedEnding"))
		return false;
	const int widthPercent = CLIP(getIntSetting(strings, prefix + "width_percent", 100), 1, 100);
	// The shadow's shift is in picture pixels and needs no scaling, because it is applied to the
	// coverage after the shrink.
	const int shadowX = getIntSetting(strings, prefix + "shadow_x", 2);
	const int shadowY = getIntSetting(strings, prefix + "shadow_y", 2);
	const int shadowOpacity = CLIP(getIntSetting(strings, prefix + "shadow_opacity", 100), 0, 100);

	const Graphics::PixelFormat layerFormat = Graphics::PixelFormat::createFormatRGBA32Bytes();
	OwnedSurface mask(blackLayer(4 * w, 4 * h));
	// One strip, cleared and used again for each line. It is separate from the mask so that a line
	// can be condensed in width before it is placed.
	OwnedSurface line(blackLayer(4 * w, 240));
	const Common::Array<Common::Point> noShadows;
	const uint32 white = layerFormat.ARGBToColor(255, 255, 255, 255), black = layerFormat.ARGBToColor(255, 0, 0, 0);
	for (int n = 1;; n++) {
		const Common::String *value = strings.getString(Common::String::format("%sline%d", prefix.c_str(), n));
		if (!value)
			break;
		Common::U32String text;
		int x = 0, y = 0, size = 23, outline = 0;
		uint32 colour = white;
		if (!parseTranslatedTextLine(value, text, x, y, size, outline, colour, layerFormat))
			return false;
		for (int r = 0; r < line->h; r++) {
			byte *p = (byte *)line->getBasePtr(0, r);
			for (int c = 0; c < line->w; c++, p += 4) {
				p[0] = p[1] = p[2] = 0;
				p[3] = 255;
			}
		}
		// With yIsBaseline true, 160 is the baseline's row in the strip. The text is drawn white
		// and without an outline whatever its entry says, since the strip records coverage; the
		// ending's colours are read from the settings below.
		if (!renderer.drawLine(*line, CLIP(size, 1, 128) * 4, noShadows, text, 0, 160, white, black, 0, true))
			return false;
		// Adding 50 rounds to the nearest pixel: 33 percent of 2560 is 844.8 and gives 845. The
		// text starts at column 0 of the strip, so condensing leaves its start in place and x
		// needs no correction.
		const int condensedWidth = MAX(1, (4 * w * widthPercent + 50) / 100);
		OwnedSurface condensed(downscaleRgbaLayerBicubic(*line, condensedWidth, 240));
		if (!condensed)
			return false;
		// The line's baseline, row 160 of the line surface, lands on row 4y of the mask.
		const int64 left = 4 * (int64)x, top = 4 * ((int64)y - 40);
		for (int k = 0; k < condensed->h; k++) {
			// The strip's top row in the mask lies 160 rows above the baseline: for y = 100 top is
			// 4 * (100 - 40) = 240, and strip row 160 lands on 400, which is 4 * 100.
			const int64 my = top + k;
			if (my < 0 || my >= mask->h)
				continue;
			const byte *src = (const byte *)condensed->getBasePtr(0, k);
			byte *dst = (byte *)mask->getBasePtr(0, (int)my);
			for (int l = 0; l < condensed->w; l++) {
				const int64 mx = left + l;
				if (mx < 0 || mx >= mask->w)
					continue;
				byte *m = dst + mx * 4;
				// The strip is black around its glyphs, and neighbouring strips overlap. Taking
				// the larger value keeps that black from wiping out lines placed earlier.
				const byte v = MAX(m[0], src[l * 4]);
				m[0] = m[1] = m[2] = v;
			}
		}
	}
	// From here on the red channel of a pixel is the text's coverage, 0 to 255, at the picture's
	// own size.
	OwnedSurface coverage(downscaleRgbaLayerBicubic(*mask, w, h));
	mask.reset();
	line.reset();
	if (!coverage)
		return false;
	uint8 tr, tg, tb, sr, sg, sb;
	layerFormat.colorToRGB(getColorSetting(strings, prefix + "text_color", layerFormat, 255, 237, 214), tr, tg, tb);
	layerFormat.colorToRGB(getColorSetting(strings, prefix + "shadow_color", layerFormat, 77, 0, 18), sr, sg, sb);
	for (int py = 0; py < h; py++) {
		for (int px = 0; px < w; px++) {
			const byte t = ((const byte *)coverage->getBasePtr(px, py))[0];
			const int64 qx = (int64)px - shadowX, qy = (int64)py - shadowY;
			// The shadow is the text's coverage read from a shifted place: with a shift of (2, 2),
			// pixel (10, 10) takes the value at (8, 8). Places outside the picture count as no
			// shadow.
			const byte s = (qx >= 0 && qx < w && qy >= 0 && qy < h) ? ((const byte *)coverage->getBasePtr((int)qx, (int)qy))[0] : 0;
			if (t == 0 && s == 0)
				continue;
			uint8 r, g, b;
			picture.format.colorToRGB(picture.getPixel(px, py), r, g, b);
			// Both become fractions from 0 to 1, as blendEndingChannel expects; full coverage with
			// shadow_opacity 50 gives A = 0.5.
			const double T = t / 255.0, A = (s / 255.0) * (shadowOpacity / 100.0);
			picture.setPixel(px, py, picture.format.RGBToColor(blendEndingChannel(r, sr, tr, A, T), blendEndingChannel(g, sg, tg, A, T),
			                                                   blendEndingChannel(b, sb, tb, A, T)));
		}
	}
	return true;
}

} // End of namespace Lomvar
