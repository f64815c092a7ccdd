/*
 * Runs image decoders over in-memory bytes and checks the outcome with gtest assertions. Warnings
 * reach the checks through a hook that appends to one file-wide list, which WarningCapture clears,
 * fills while it lives and exposes. Exact comparisons go through expectPicture, while
 * checkDamagedInputs reuses a single decoder for good, truncated and corrupted data, so state left
 * from an earlier load shows up as a failure. Fatal assertions return only from the function they
 * stand in, not from its caller.
 */
#include "decoder_checks.h"
#include "common/memstream.h"
#include "common/ptr.h"
#include "common/textconsole.h"
#include <gtest/gtest.h>
#include <random>

namespace ImageTest {

namespace {

// Shared by all captures because the hook is a plain function without a context argument; a second
// live capture would clear the first one's messages.
std::vector<std::string> g_warnings;

void collect(const char *kind, const char *message) {
	if (strcmp(kind, "warning") == 0)
		g_warnings.push_back(message);
}

// Reads every pixel so that a surface whose size disagrees with its allocation shows up under
// the address sanitizer.
uint32 touchAll(const Graphics::Surface &s) {
	uint32 sum = 0;
	for (int y = 0; y < s.h; y++)
		for (int x = 0; x < s.w; x++)
			sum += s.getPixel(x, y);
	return sum;
}

// Damaged data may still decode, so the content is not compared; only the size limits, the format
// and the agreement between palette pointer and count are.
void expectAcceptedIsSane(const Image::ImageDecoder &d) {
	const Graphics::Surface *s = d.getSurface();
	ASSERT_NE(s, nullptr);
	EXPECT_GT(s->w, 0);
	EXPECT_GT(s->h, 0);
	EXPECT_LE(s->w, Image::kMaxImageDimension);
	EXPECT_LE(s->h, Image::kMaxImageDimension);
	EXPECT_TRUE(s->format.isCLUT8() || s->format == Graphics::PixelFormat::createFormatRGBA32());
	EXPECT_LE(d.getPaletteColorCount(), 256);
	EXPECT_EQ(d.getPalette() != nullptr, d.getPaletteColorCount() != 0);
	uint32 sum = touchAll(*s);
	// Reading the whole advertised palette lets the address sanitizer catch a count larger than
	// its storage.
	for (int i = 0; d.getPalette() && i < d.getPaletteColorCount() * 3; i++)
		sum += d.getPalette()[i];
	(void)sum;
}

} // End of anonymous namespace

WarningCapture::WarningCapture() {
	g_warnings.clear();
	Common::setWarningHook(collect);
	Common::setQuietWarnings(true);
}

WarningCapture::~WarningCapture() {
	Common::setWarningHook(nullptr);
	Common::setQuietWarnings(false);
}

const std::vector<std::string> &WarningCapture::messages() const {
	return g_warnings;
}

bool WarningCapture::saw(const std::string &text) const {
	for (const std::string &m : g_warnings)
		if (m.find(text) != std::string::npos)
			return true;
	return false;
}

void WarningCapture::clear() {
	g_warnings.clear();
}

bool decodeBytes(Image::ImageDecoder &decoder, const Bytes &bytes) {
	Common::MemoryReadStream stream(bytes.data(), (uint32)bytes.size());
	return decoder.loadStream(stream);
}

uint8 keepBits(uint8 v, int bits) {
	if (bits >= 8)
		return v;
	uint32 top = v >> (8 - bits);
	uint32 r = 0;
	// Copies of the kept bits are laid side by side until eight are filled: 100 at 5 bits keeps
	// 12, giving 0x60 | 0x03 = 99. A width of 0 would never advance, so callers must handle it
	// themselves.
	for (int filled = 0; filled < 8; filled += bits)
		r |= (top << (8 - bits)) >> filled;
	return (uint8)r;
}

void expectPicture(const Image::ImageDecoder &decoder, const Picture &p, const std::vector<byte> &palette,
                   int colorBits, int alphaBits) {
	const Graphics::Surface *s = decoder.getSurface();
	ASSERT_NE(s, nullptr);
	ASSERT_EQ(s->w, p.w);
	ASSERT_EQ(s->h, p.h);
	if (p.indexed) {
		ASSERT_TRUE(s->format.isCLUT8());
		// The palette argument is counted in bytes, hence the factor 3; this must hold before the
		// vector below copies that many bytes from the decoder.
		ASSERT_GE(decoder.getPaletteColorCount() * 3u, palette.size());
		ASSERT_NE(decoder.getPalette(), nullptr);
		EXPECT_EQ(std::vector<byte>(decoder.getPalette(), decoder.getPalette() + palette.size()), palette);
		for (int y = 0; y < p.h; y++)
			for (int x = 0; x < p.w; x++)
				ASSERT_EQ(s->getPixel(x, y), p.at(x, y)) << "at " << x << "," << y;
		return;
	}
	ASSERT_EQ(s->format, Graphics::PixelFormat::createFormatRGBA32());
	for (int y = 0; y < p.h; y++)
		for (int x = 0; x < p.w; x++) {
			uint8 a, r, g, b;
			s->format.colorToARGB(s->getPixel(x, y), a, r, g, b);
			uint32 v = p.at(x, y);
			uint32 got = (uint32)a << 24 | (uint32)r << 16 | (uint32)g << 8 | b;
			uint32 want = (uint32)(alphaBits ? keepBits((uint8)(v >> 24), alphaBits) : 0xFF) << 24 |
			              (uint32)keepBits((uint8)(v >> 16), colorBits) << 16 |
			              (uint32)keepBits((uint8)(v >> 8), colorBits) << 8 | keepBits((uint8)v, colorBits);
			ASSERT_EQ(got, want) << "at " << x << "," << y << std::hex << " got " << got << " want " << want;
		}
}

void checkDamagedInputs(const std::function<Image::ImageDecoder *()> &make, const Bytes &valid, size_t complete,
                        size_t keepPrefix) {
	WarningCapture warnings;
	Common::ScopedPtr<Image::ImageDecoder> d(make());
	ASSERT_TRUE(decodeBytes(*d, valid)) << "the undamaged file must decode";

	// The first prefix follows a successful decode, so a decoder that does not clear its old
	// surface and palette fails here.
	for (size_t len = 0; len < complete && len < valid.size(); len++) {
		SCOPED_TRACE("prefix of " + std::to_string(len) + " bytes");
		warnings.clear();
		Bytes cut(valid.begin(), valid.begin() + len);
		ASSERT_FALSE(decodeBytes(*d, cut));
		EXPECT_EQ(d->getSurface(), nullptr);
		EXPECT_EQ(d->getPalette(), nullptr);
		EXPECT_FALSE(warnings.messages().empty());
	}

	// The fixed seed repeats the same damage on every run, so a failure can be reproduced.
	std::mt19937 rng(12345);
	for (int trial = 0; trial < 400; trial++) {
		Bytes damaged = valid;
		int flips = 1 + (int)(rng() % 8);
		for (int i = 0; i < flips; i++)
			damaged[rng() % damaged.size()] = (byte)rng();
		// A random byte may equal the one it replaces or hit unused data, so both acceptance and
		// refusal are valid outcomes.
		if (decodeBytes(*d, damaged))
			expectAcceptedIsSane(*d);
		else
			EXPECT_EQ(d->getSurface(), nullptr);
	}
	for (int trial = 0; trial < 200; trial++) {
		Bytes noise(valid.begin(), valid.begin() + MIN(keepPrefix, valid.size()));
		size_t extra = rng() % (valid.size() * 2 + 16);
		for (size_t i = 0; i < extra; i++)
			noise.push_back((byte)rng());
		if (decodeBytes(*d, noise))
			expectAcceptedIsSane(*d);
		else
			EXPECT_EQ(d->getSurface(), nullptr);
	}
}

} // End of namespace ImageTest
