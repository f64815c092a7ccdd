#include <gtest/gtest.h>

#include "common/ptr.h"
#include "graphics/fontman.h"
#include "graphics/managed_surface.h"
#include "graphics/surface.h"
#include "testing/testing.h"

#include "mirvex/renderer_software.h"

using namespace Mirvex;

namespace {

const int kW = 48, kH = 32;

// The EGA colours the game keeps in 0 to 15 and a few more.
void setTestPalette(Renderer &r) {
	const byte colours[] = { 0, 0, 0, 0, 0, 0xAA, 0, 0xAA, 0, 0, 0xAA, 0xAA, 0xAA, 0, 0 };
	r.setPalette(colours, 0, 5);
	const byte white[] = { 255, 255, 255 };
	r.setPalette(white, 15, 1);
	r.setPalette(white, 255, 1);
}

Backends::RGBFrame frameOf(const SoftwareRenderer &r) {
	Backends::RGBFrame f;
	f.width = r.canvasWidth();
	f.height = r.canvasHeight();
	for (uint32 c : r.canvas())
		f.pixels.push_back(c & 0xFFFFFF);
	f.palette.resize(768);
	return f;
}

// A 4 x 4 surface: opaque red, half-transparent green, value 0 (leaves the canvas) and opaque blue.
Graphics::Surface *quadrantSurface() {
	Graphics::Surface *s = new Graphics::Surface();
	const Graphics::PixelFormat f = renderColorFormat();
	s->create(4, 4, f);
	for (int y = 0; y < 4; y++) {
		uint32 *p = (uint32 *)s->getBasePtr(0, y);
		for (int x = 0; x < 4; x++) {
			const int q = (y / 2) * 2 + x / 2;
			p[x] = q == 0 ? f.ARGBToColor(255, 255, 0, 0) : q == 1 ? f.ARGBToColor(128, 0, 255, 0) : q == 2 ? 0 : f.ARGBToColor(255, 0, 0, 255);
		}
	}
	return s;
}

struct Scene {
	const char *name;
	void (*draw)(Renderer &r);
};

const Scene kScenes[] = {
	{ "fill_rects", [](Renderer &r) {
		  r.fillRect(Common::Rect(2, 2, 10, 6), 4);                   // right and bottom edges left out
		  r.fillRect(Common::Rect(12, 2, 20, 12), packRGB(10, 200, 30));
		  r.fillRect(Common::Rect(40, 20, 60, 40), 1);                // clipped
		  r.fillRect(Common::Rect(5, 20, 5, 30), 15);                 // empty
	  } },
	{ "palette_at_draw_time", [](Renderer &r) {
		  r.fillRect(Common::Rect(0, 0, 10, 10), 3);
		  const byte yellow[] = { 255, 255, 0 };
		  r.setPalette(yellow, 3, 1);
		  r.fillRect(Common::Rect(10, 0, 20, 10), 3);
		  r.fillRect(Common::Rect(20, 0, 30, 10), 0x103);             // an index: the low byte
		  r.fillRect(Common::Rect(30, 0, 40, 10), 0x01000003);        // packed, almost black
	  } },
	{ "dither", [](Renderer &r) {
		  r.fillDitherRect(Common::Rect(1, 1, 11, 9), 1, 15);
		  r.fillDitherRect(Common::Rect(14, 2, 23, 7), 4, 2);
	  } },
	{ "lines_rects_pixels", [](Renderer &r) {
		  r.drawLine(0, 0, 20, 9, 15);
		  r.drawLine(30, 25, 30, 5, 4);
		  r.drawLine(-5, 31, 60, 20, 2);
		  r.drawRect(Common::Rect(34, 2, 44, 10), 3);
		  r.setPixel(46, 30, 15);
		  r.setPixel(-1, 5, 15);
		  r.setPixel(48, 5, 15);
		  r.setPixel(5, 32, 15);
	  } },
	{ "ellipses", [](Renderer &r) {
		  r.drawEllipse(12, 12, 10, 6, 15);
		  r.fillEllipse(34, 16, 8, 12, 4);
		  r.drawEllipse(34, 16, 3, 0, 15);
		  r.fillEllipse(46, 2, 5, 5, 2);
	  } },
	{ "text_alignments", [](Renderer &r) {
		  const Graphics::Font *font = FontMan.getFontByUsage(1);
		  r.drawLine(24, 0, 24, 31, 1);
		  r.drawString(font, "Ab", 24, 1, 15, 0);
		  r.drawString(font, "Ab", 24, 11, 15, kAlignCentre);
		  r.drawString(font, "Ab", 24, 21, 15, kAlignRight);
		  r.drawString(nullptr, "Ab", 0, 0, 4, 0);
	  } },
	{ "surface_alpha", [](Renderer &r) {
		  r.fillRect(Common::Rect(0, 0, kW, kH), 3);
		  Common::ScopedPtr<Graphics::Surface> s(quadrantSurface());
		  r.drawSurface(*s, 2, 2);
		  r.drawSurface(*s, 45, 29);
		  Graphics::Surface other;
		  other.create(4, 4, Graphics::PixelFormat::createFormatRGB565());
		  r.drawSurface(other, 10, 10); // another pixel size: not drawn
		  other.free();
		  s->free();
	  } },
	{ "xor", [](Renderer &r) {
		  r.fillRect(Common::Rect(0, 0, 24, kH), 4);
		  r.setXorMode(true);
		  r.fillRect(Common::Rect(16, 8, 32, 24), 15);
		  r.drawLine(0, 0, 47, 31, 2);
		  r.setXorMode(false);
	  } },
};

TEST(MirvexSoftwareRenderer, ScenesMatchTheirGoldenFrames) {
	Testing::TestHost host;
	for (const Scene &s : kScenes) {
		SoftwareRenderer r(kW, kH);
		setTestPalette(r);
		r.clear(0);
		s.draw(r);
		EXPECT_TRUE(Testing::compareToGolden(frameOf(r), Common::String("engines/mirvex/tests/golden/") + s.name + ".png")) << s.name;
	}
}

TEST(MirvexSoftwareRenderer, EdgesAndExclusiveOrTwiceRestores) {
	SoftwareRenderer r(kW, kH);
	setTestPalette(r);
	r.clear(1);
	r.fillRect(Common::Rect(2, 3, 6, 8), 4);
	const uint32 red = 0xFFAA0000, blue = 0xFF0000AA;
	EXPECT_EQ(r.canvas()[3 * kW + 2], red);
	EXPECT_EQ(r.canvas()[3 * kW + 5], red);
	EXPECT_EQ(r.canvas()[3 * kW + 6], blue) << "right edge excluded";
	EXPECT_EQ(r.canvas()[8 * kW + 2], blue) << "bottom edge excluded";
	r.drawLine(10, 10, 13, 12, 15);
	EXPECT_EQ(r.canvas()[10 * kW + 10], 0xFFFFFFFFu);
	EXPECT_EQ(r.canvas()[12 * kW + 13], 0xFFFFFFFFu) << "both ends";

	const Common::Array<uint32> before = r.canvas();
	const Graphics::Font *font = FontMan.getFontByUsage(1);
	Common::ScopedPtr<Graphics::Surface> s(quadrantSurface());
	for (int pass = 0; pass < 2; pass++) {
		r.setXorMode(true);
		r.drawLine(0, 0, 47, 31, 2);
		r.drawRect(Common::Rect(3, 3, 20, 20), 15);
		r.fillRect(Common::Rect(5, 5, 30, 12), packRGB(1, 2, 3));
		r.fillDitherRect(Common::Rect(20, 20, 40, 30), 3, 4);
		r.drawEllipse(24, 16, 9, 5, 15);
		r.fillEllipse(10, 24, 4, 3, 2);
		r.drawString(font, "Xy", 30, 2, 15, kAlignCentre);
		r.drawSurface(*s, 40, 1);
		r.setPixel(47, 31, 15);
		r.setXorMode(false);
		if (pass == 0) {
			EXPECT_NE(r.canvas(), before);
		}
	}
	s->free();
	EXPECT_EQ(r.canvas(), before);
}

TEST(MirvexSoftwareRenderer, PaletteScreenshotAndThreeDCalls) {
	SoftwareRenderer r(4, 3);
	byte many[300 * 3];
	for (int i = 0; i < 300 * 3; i++)
		many[i] = (byte)(i / 3);
	r.setPalette(many, 250, 300); // stops at 255
	EXPECT_EQ(r.palette()[255 * 3], 5);
	EXPECT_EQ(r.palette()[249 * 3], 0);
	r.setPalette(many, 256, 1);
	r.setPalette(many, -1, 2);
	EXPECT_EQ(r.palette()[0], 0);

	r.clear(packRGB(9, 8, 7));
	r.setPixel(0, 0, packRGB(1, 2, 3));
	r.setPixel(3, 2, packRGB(4, 5, 6));
	Common::ScopedPtr<Graphics::ManagedSurface> shot(r.getScreenshot());
	ASSERT_TRUE(shot);
	EXPECT_EQ(shot->rawSurface().w, 4);
	EXPECT_EQ(shot->rawSurface().h, 3);
	EXPECT_EQ(shot->rawSurface().format, renderColorFormat());
	byte a, cr, cg, cb;
	const Graphics::PixelFormat f = renderColorFormat();
	f.colorToARGB(*(const uint32 *)shot->rawSurface().getBasePtr(0, 0), a, cr, cg, cb);
	EXPECT_EQ(Common::Array<byte>({ a, cr, cg, cb }), Common::Array<byte>({ 255, 1, 2, 3 })) << "top row first";
	f.colorToARGB(*(const uint32 *)shot->rawSurface().getBasePtr(3, 2), a, cr, cg, cb);
	EXPECT_EQ(Common::Array<byte>({ cr, cg, cb }), Common::Array<byte>({ 4, 5, 6 }));
	r.setPixel(0, 0, 0);
	f.colorToARGB(*(const uint32 *)shot->rawSurface().getBasePtr(0, 0), a, cr, cg, cb);
	EXPECT_EQ(cr, 1) << "a copy";

	r.begin3D(1, 2, 3, 64, -4, Common::Rect(0, 0, 4, 3));
	const int32 xs[] = { 0, 1, 2 }, ys[] = { 0, 0, 1 }, zs[] = { 5, 5, 5 };
	r.draw3DPolygon(xs, ys, zs, 2, 15);
	r.draw3DPolygon(xs, ys, zs, 3, 15);
	const int32 quad[4][3] = { { 0, 0, 0 }, { 1, 0, 0 }, { 1, 1, 0 }, { 0, 1, 0 } };
	r.draw3DQuad(quad, 4);
	r.setWireframe(true, -1);
	r.end3D();
	Common::StringArray names;
	for (const Call3D &c : r.calls3D())
		names.push_back(c.name);
	EXPECT_EQ(names, Common::StringArray({ "begin3D", "draw3DPolygon", "draw3DPolygon", "setWireframe", "end3D" }));
	EXPECT_EQ(r.calls3D()[2].args.size(), 13u);
	EXPECT_EQ(r.calls3D()[3].args[1], -1);
}

TEST(MirvexColours, PackingAndWindowMapping) {
	EXPECT_EQ(packRGB(255, 255, 255), 0xFFFFFFFFu);
	EXPECT_EQ(packRGB(0x12, 0x34, 0x56), 0xFF123456u);
	EXPECT_EQ(packMacColor(0xFFFF, 0x8000, 0x00FF), 0xFFFF8000u);
	EXPECT_EQ(Renderer::black(), 0u);
	EXPECT_EQ(Renderer::white(), 255u);
	EXPECT_EQ(renderColorFormat(), Graphics::PixelFormat::createFormatRGBA32());

	const struct {
		Common::Rect viewport;
		int px, py, w, h;
		int cx, cy;
	} cases[] = {
		{ Common::Rect(80, 0, 720, 480), 400, 240, 640, 480, 320, 240 },
		{ Common::Rect(80, 0, 720, 480), 10, -20, 640, 480, 0, 0 },          // clamped
		{ Common::Rect(80, 0, 720, 480), 800, 900, 640, 480, 639, 479 },
		{ Common::Rect(0, 0, 1280, 960), 641, 481, 640, 480, 320, 240 },      // scaled
		{ Common::Rect(0, 60, 800, 660), 400, 60, 320, 200, 160, 0 },
		{ Common::Rect(), 33, 44, 640, 480, 33, 44 },                         // empty viewport
		{ Common::Rect(0, 0, 640, 480), 33, 44, 0, 480, 33, 44 },             // size not positive
		{ Common::Rect(0, 0, 640, 480), 33, 44, 640, -1, 33, 44 },
	};
	for (const auto &c : cases)
		EXPECT_EQ(windowToCanvas(c.viewport, Common::Point(c.px, c.py), c.w, c.h), Common::Point(c.cx, c.cy)) << c.px << "," << c.py;

	EXPECT_EQ(fitViewport(800, 480, 640, 480, true), Common::Rect(80, 0, 720, 480));
	EXPECT_EQ(fitViewport(640, 600, 640, 480, true), Common::Rect(0, 60, 640, 540));
	EXPECT_EQ(fitViewport(800, 480, 640, 480, false), Common::Rect(0, 0, 800, 480));
}

} // End of anonymous namespace
