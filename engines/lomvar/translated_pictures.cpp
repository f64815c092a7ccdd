// Translated pictures (see translated_pictures.h): the text blocks' settings, their lines and
// their drawing through the outline renderer, the layer resampler and the compositor.

#include "lomvar/translated_pictures.h"

#include "common/ptr.h"

#include "lomvar/layer_resample.h"
#include "lomvar/text_renderer.h"
#include "lomvar/translation.h"

namespace Lomvar {

namespace {

struct SurfaceFree {
	void operator()(Graphics::Surface *s) {
		if (s) {
			s->free();
			delete s;
		}
	}
};
typedef Common::ScopedPtr<Graphics::Surface, SurfaceFree> OwnedSurface;

bool isBlank(char c) {
	return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// A decimal number at p as a scan conversion reads it: white space skipped, a sign, digits.
// p moves past it; false when no digit follows.
bool scanNumber(const char *&p, int64 &out) {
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

const Common::Point kDefaultShadowOffsets[] = { Common::Point(0, 2), Common::Point(0, 3), Common::Point(0, 4),
                                                Common::Point(1, 4), Common::Point(-1, 4), Common::Point(0, 5) };

} // End of anonymous namespace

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
	byte rgb[3] = { r, g, b };
	const Common::String *value = strings.getString(key);
	if (value && !value->empty())
		scanColour(value->c_str(), rgb);
	return format.ARGBToColor(255, rgb[0], rgb[1], rgb[2]);
}

Common::Array<Common::Point> getShadowOffsets(const TextStringTable &strings, const Common::String &key) {
	Common::Array<Common::Point> offsets;
	const Common::String *value = strings.getString(key);
	if (!value || value->empty()) {
		for (const Common::Point &p : kDefaultShadowOffsets)
			offsets.push_back(p);
		return offsets;
	}
	uint32 start = 0;
	while (start <= value->size()) {
		uint32 end = value->find(';', start);
		if (end == Common::String::npos)
			end = value->size();
		const Common::String piece = value->substr(start, end - start);
		const char *p = piece.c_str();
		int64 x, y;
		if (scanNumber(p, x) && *p == ',' && (++p, scanNumber(p, y)))
			offsets.push_back(Common::Point((int16)CLIP<int64>(x, -32768, 32767), (int16)CLIP<int64>(y, -32768, 32767)));
		start = end + 1;
	}
	return offsets;
}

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
	if (fields[0].empty())
		return false;
	text = Common::U32String::decodeUTF8(fields[0]);
	parseIntValue(&fields[1], x);
	parseIntValue(&fields[2], y);
	parseIntValue(&fields[3], size);
	parseIntValue(&fields[4], outline);
	byte rgb[3] = { 0, 0, 0 };
	if (!fields[5].empty() && scanColour(fields[5].c_str(), rgb) == 3)
		color = format.ARGBToColor(255, rgb[0], rgb[1], rgb[2]);
	return true;
}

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
	const int f = opaque ? 4 : CLIP(getIntSetting(strings, prefix + "scale", 4), 1, 8);

	const Graphics::PixelFormat layerFormat = Graphics::PixelFormat::createFormatRGBA32Bytes();
	if (picture.w * f > 32767 || picture.h * f > 32767)
		return false;
	OwnedSurface layerOwner(new Graphics::Surface());
	Graphics::Surface &layer = *layerOwner;
	layer.create((int16)(picture.w * f), (int16)(picture.h * f), layerFormat);
	if (opaque) {
		for (int y = 0; y < picture.h; y++) {
			byte *row = (byte *)layer.getBasePtr(0, y * f);
			for (int x = 0; x < picture.w; x++) {
				uint8 r, g, b;
				picture.format.colorToRGB(picture.getPixel(x, y), r, g, b);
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
	const uint32 textColor = getColorSetting(strings, prefix + "text_color", layerFormat, textR, textG, textB);
	const uint32 shadowColor = getColorSetting(strings, prefix + "shadow_color", layerFormat, shadowR, shadowG, shadowB);
	for (Common::Point &p : offsets)
		p = Common::Point((int16)(p.x * f), (int16)(p.y * f));
	const Common::Array<Common::Point> noShadows;

	for (int n = 1;; n++) {
		const Common::String *value = strings.getString(Common::String::format("%sline%d", prefix.c_str(), n));
		if (!value)
			break;
		Common::U32String text;
		int x = 0, y = 0, size = 44, outline = 0;
		uint32 colour = textColor;
		if (!parseTranslatedTextLine(value, text, x, y, size, outline, colour, layerFormat))
			return false;
		// Places far off the picture draw nothing there either; kept small enough to scale.
		x = CLIP(x, -(1 << 24), 1 << 24);
		y = CLIP(y, -(1 << 24), 1 << 24);
		size = CLIP(size, 1, 128);
		outline = CLIP(outline, 0, 16);
		const bool shadows = outline != 0 || shadowsWithoutOutline;
		if (!renderer.drawLine(layer, size * f, shadows ? offsets : noShadows, text, x * f, y * f, colour, shadowColor,
		                       outline * f, false))
			return false;
	}
	OwnedSurface shrunk(opaque ? downscaleRgbaLayerLanczos(layer, picture.w, picture.h)
	                           : downscaleRgbaLayerBicubic(layer, picture.w, picture.h));
	layerOwner.reset();
	if (!shrunk)
		return false;
	alphaCompositeRgbaLayer(picture, *shrunk);
	return true;
}

} // End of namespace Lomvar
