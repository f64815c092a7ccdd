#include <gtest/gtest.h>

#include "backends/graphics-init.h"
#include "common/ptr.h"
#include "common/system.h"
#include "graphics/fontman.h"
#include "graphics/managed_surface.h"
#include "graphics/surface.h"
#include "testing/testing.h"

#include "fixtures/renderer_scenes.h"
#include "mirvex/renderer_software.h"

using namespace Mirvex;
using namespace MirvexFixtures;

namespace {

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

namespace {

// A shape drawn with its coordinates moved by (ox, oy).
struct ClipCase {
	const char *name;
	void (*draw)(Renderer &r, int ox, int oy);
};

void drawQuadrant(Renderer &r, const Graphics::PixelFormat &format, int x, int y) {
	Common::ScopedPtr<Graphics::Surface> s(quadrantSurface(format));
	r.drawSurface(*s, x, y);
	s->free();
}

// 6 x 3 pixels, opaque, red rising along each row; the middle row has one half-transparent pixel.
void drawOpaqueRows(Renderer &r, const Graphics::PixelFormat &format, int x, int y) {
	Graphics::Surface s;
	s.create(6, 3, format);
	for (int row = 0; row < 3; row++) {
		for (int col = 0; col < 6; col++)
			*(uint32 *)s.getBasePtr(col, row) = format.ARGBToColor(row == 1 && col == 4 ? 128 : 255, (byte)(40 * col), 20, (byte)(60 * row));
	}
	r.drawSurface(s, x, y);
	s.free();
}

const ClipCase kClipCases[] = {
	{ "dither, odd left and top outside", [](Renderer &r, int ox, int oy) { r.fillDitherRect(Common::Rect(ox - 3, oy - 3, ox + 5, oy + 5), 2, 15); } },
	{ "dither, even left outside", [](Renderer &r, int ox, int oy) { r.fillDitherRect(Common::Rect(ox - 4, oy + 7, ox + 9, oy + 12), 4, 3); } },
	{ "dither past right and bottom", [](Renderer &r, int ox, int oy) {
		  r.fillDitherRect(Common::Rect(ox + kW - 3, oy + kH - 2, ox + kW + 5, oy + kH + 3), 15, 0);
	  } },
	{ "surface over the top left", [](Renderer &r, int ox, int oy) { drawQuadrant(r, renderColorFormat(), ox - 2, oy - 1); } },
	{ "surface over the bottom right", [](Renderer &r, int ox, int oy) { drawQuadrant(r, renderColorFormat(), ox + kW - 3, oy + kH - 2); } },
	{ "surface of another layout over the left", [](Renderer &r, int ox, int oy) {
		  drawQuadrant(r, Graphics::PixelFormat::createFormatARGB32(), ox - 1, oy + kH - 3);
	  } },
	{ "opaque rows over the right", [](Renderer &r, int ox, int oy) { drawOpaqueRows(r, renderColorFormat(), ox + kW - 4, oy + 5); } },
	{ "opaque rows over the top left", [](Renderer &r, int ox, int oy) { drawOpaqueRows(r, renderColorFormat(), ox - 3, oy - 1); } },
	{ "fill over the top left", [](Renderer &r, int ox, int oy) { r.fillRect(Common::Rect(ox - 3, oy - 2, ox + 6, oy + 4), 2); } },
	{ "fill past right and bottom", [](Renderer &r, int ox, int oy) {
		  r.fillRect(Common::Rect(ox + kW - 5, oy + kH - 3, ox + kW + 4, oy + kH + 2), 15);
	  } },
	{ "fill wider and taller than the canvas", [](Renderer &r, int ox, int oy) {
		  r.fillRect(Common::Rect(ox - 2, oy + 3, ox + kW + 2, oy + kH + 1), 4);
	  } },
	{ "line from outside to inside", [](Renderer &r, int ox, int oy) { r.drawLine(ox - 6, oy - 4, ox + 10, oy + 20, 15); } },
	{ "line across, both ends outside", [](Renderer &r, int ox, int oy) { r.drawLine(ox + kW + 3, oy + 5, ox - 2, oy + kH + 2, 4); } },
};

TEST(MirvexSoftwareRenderer, ClippedShapesMatchTheirCropOnALargerCanvas) {
	const int kMargin = 4; // even, so that dithering keeps its phase
	for (const ClipCase &c : kClipCases) {
		for (bool exclusiveOr : { false, true }) {
			SoftwareRenderer small(kW, kH), big(kW + 2 * kMargin, kH + 2 * kMargin);
			for (SoftwareRenderer *r : { &small, &big }) {
				setTestPalette(*r);
				r->clear(1);
				r->setXorMode(exclusiveOr);
			}
			c.draw(small, 0, 0);
			c.draw(big, kMargin, kMargin);
			int differing = 0;
			for (int y = 0; y < kH; y++) {
				for (int x = 0; x < kW; x++)
					differing += small.canvas()[y * kW + x] != big.canvas()[(y + kMargin) * big.canvasWidth() + x + kMargin];
			}
			EXPECT_EQ(differing, 0) << c.name << (exclusiveOr ? ", exclusive-or" : "");
			EXPECT_NE(small.canvas(), SoftwareRenderer(kW, kH).canvas()) << c.name << ": drew something";
		}
	}
}

TEST(MirvexSoftwareRenderer, SurfacesOfEitherLayoutDrawAlike) {
	SoftwareRenderer a(kW, kH), b(kW, kH);
	for (SoftwareRenderer *r : { &a, &b })
		r->clear(packRGB(40, 80, 120));
	for (int x : { 1, 30 }) {
		drawQuadrant(a, renderColorFormat(), x, 3);
		drawQuadrant(b, Graphics::PixelFormat::createFormatARGB32(), x, 3);
		drawOpaqueRows(a, renderColorFormat(), x, 20);
		drawOpaqueRows(b, Graphics::PixelFormat::createFormatARGB32(), x, 20);
	}
	EXPECT_EQ(a.canvas(), b.canvas());
	// Half-transparent green over the background.
	EXPECT_EQ(a.canvas()[3 * kW + 3], packRGB(20, 168, 60));
	EXPECT_EQ(a.canvas()[22 * kW + 33], packRGB(120, 20, 120));
	// Half-transparent (160, 20, 60) over the background.
	EXPECT_EQ(a.canvas()[21 * kW + 34], packRGB(100, 50, 90));
}

TEST(MirvexSoftwareRenderer, ScreenShowsTheCanvasAfterEveryCopy) {
	const Graphics::PixelFormat formats[] = { renderColorFormat(), Graphics::PixelFormat::createFormatARGB32() };
	// Each step changes some rows (or none) before the next copy.
	void (*const steps[])(SoftwareRenderer &r) = {
		[](SoftwareRenderer &r) { r.clear(1); },
		[](SoftwareRenderer &r) { r.setPixel(5, 0, 15); },
		[](SoftwareRenderer &r) { r.fillRect(Common::Rect(0, kH - 1, kW, kH), 4); },
		[](SoftwareRenderer &r) {
			r.fillRect(Common::Rect(2, 3, 9, 6), 2);
			r.setPixel(40, 9, 3);
		},
		[](SoftwareRenderer &) {},
		[](SoftwareRenderer &r) { r.clear(1); },
	};
	for (const Graphics::PixelFormat &format : formats) {
		Testing::TestHost host;
		initGraphics(kW, kH, &format);
		ASSERT_EQ(g_system->getScreenFormat(), format);
		SoftwareRenderer r(kW, kH);
		setTestPalette(r);
		for (size_t i = 0; i < ARRAYSIZE(steps); i++) {
			steps[i](r);
			r.copyToScreen();
			EXPECT_EQ(host.lastFrame().pixels, frameOf(r).pixels) << "step " << i;
		}
		// A screen opened anew shows nothing until the canvas is copied again in full.
		initGraphics(kW, kH, &format);
		r.computeScreenViewport();
		r.copyToScreen();
		EXPECT_EQ(host.lastFrame().pixels, frameOf(r).pixels) << "after the screen changed";
		// Twice the width, stretched: every canvas pixel shows twice.
		initGraphics(2 * kW, kH, &format);
		r.computeScreenViewport();
		r.setPixel(7, 7, 15);
		r.copyToScreen();
		EXPECT_EQ(host.lastFrame().pixel(14, 7), 0xFFFFFFu);
		EXPECT_EQ(host.lastFrame().pixel(15, 7), 0xFFFFFFu);
		EXPECT_EQ(host.lastFrame().pixel(16, 7), 0x0000AAu);
	}
}

// Step i of a run of frames: a frame drawn again as the one before it, a change after it, a
// frame that does not cover the canvas first (drawn over what is there), a surface whose pixels
// change under the same pointer, a frame cleared in the exclusive-or mode, a frame that flips
// pixels before it has covered the whole canvas, a frame that covers only the top rows and flips
// pixels below them, a frame with an outline, the same frame without it (drawing the start of
// what the frame before drew), and with the outline flipped.
void drawFrameStep(SoftwareRenderer &r, int i, Graphics::Surface &picture) {
	const Common::Rect box(3, 4, 20, 12);
	switch (i) {
	case 15:
	case 16:
	case 17:
		r.clear(1);
		r.fillRect(box, 2);
		r.setXorMode(i == 17);
		if (i != 16)
			r.drawRect(Common::Rect(1, 2, 30, 14), 15);
		r.setXorMode(false);
		break;
	case 0:
	case 1:
	case 8:
		r.clear(1);
		r.fillRect(box, 2);
		break;
	case 2:
	case 3:
		r.clear(1);
		r.fillRect(box, 3);
		break;
	case 4:
	case 5:
		r.setXorMode(true);
		r.fillRect(box, 4);
		r.setXorMode(false);
		break;
	case 6:
	case 7:
		picture.fillRect(Common::Rect(picture.w, picture.h), i == 6 ? 0xFF0000FFu : 0x00FF00FFu);
		r.clear(1);
		r.drawSurface(picture, 10, 2);
		break;
	case 9:
	case 10:
		r.setXorMode(true);
		r.clear(15);
		r.setXorMode(false);
		break;
	case 13:
	case 14:
		// The top rows covered, a flip in the rows below them, which nothing covers.
		r.fillRect(Common::Rect(0, 0, kW, 6), 1);
		r.setXorMode(true);
		r.drawLine(2, 8, 9, 10, 4);
		r.setXorMode(false);
		break;
	default:
		// Most of the canvas covered, a flip among the covered rows, then the rest.
		r.fillRect(Common::Rect(0, 0, kW, 6), 1);
		r.setXorMode(true);
		r.drawLine(2, 1, 9, 4, 4);
		r.setXorMode(false);
		r.fillRect(Common::Rect(0, 6, kW, kH), 1);
		break;
	}
}

// A frame that logs what the frame before it logged leaves the canvas and the screen as they
// are; every other frame is drawn: after each frame the screen shows what drawing every frame
// so far, one after the other, gives.
TEST(MirvexSoftwareRenderer, AFrameLikeTheOneBeforeLeavesTheScreenAsItIs) {
	Testing::TestHost host;
	const Graphics::PixelFormat format = renderColorFormat();
	initGraphics(kW, kH, &format);
	Graphics::Surface picture, refPicture;
	picture.create(6, 5, format);
	refPicture.create(6, 5, format);
	SoftwareRenderer r(kW, kH);
	setTestPalette(r);
	const int steps = 18;
	for (int i = 0; i < steps; i++) {
		drawFrameStep(r, i, picture);
		r.copyToScreen();
		SoftwareRenderer ref(kW, kH);
		setTestPalette(ref);
		for (int j = 0; j <= i; j++)
			drawFrameStep(ref, j, refPicture);
		EXPECT_EQ(frameOf(ref).pixels, host.lastFrame().pixels) << "frame " << i;
		EXPECT_EQ(frameOf(ref).pixels, frameOf(r).pixels) << "frame " << i;
	}
	picture.free();
	refPicture.free();
}

// The outline puts down the pixels of the shared one, plain and flipped: every edge, clipped or
// not, and rectangles given bottom up or one pixel wide or high.
TEST(MirvexSoftwareRenderer, OutlinesMatchTheSharedOutline) {
	const Common::Rect rects[] = {
		Common::Rect(2, 3, 20, 11), Common::Rect(-4, -2, 9, 6),        Common::Rect(kW - 5, kH - 4, kW + 3, kH + 2),
		Common::Rect(5, 1, 5, 12),  Common::Rect(1, 7, 25, 7),         Common::Rect(6, 12, 14, 2),
		Common::Rect(-1, 3, kW, 9), Common::Rect(kW - 1, -3, kW - 1, kH + 3),
	};
	for (const Common::Rect &rect : rects) {
		for (bool exclusiveOr : { false, true }) {
			SoftwareRenderer own(kW, kH), shared(kW, kH);
			for (SoftwareRenderer *r : { &own, &shared }) {
				setTestPalette(*r);
				r->clear(1);
				r->setXorMode(exclusiveOr);
			}
			own.drawRect(rect, 15);
			static_cast<Renderer &>(shared).Renderer::drawRect(rect, 15);
			EXPECT_EQ(own.canvas(), shared.canvas())
			    << rect.left << "," << rect.top << " to " << rect.right << "," << rect.bottom << (exclusiveOr ? ", exclusive-or" : "");
		}
	}
}

// Drawing that is never shown is drawn into the canvas as it goes, in its order: many frames
// drawn without a copy to the screen end as the last of them, with every flip kept.
TEST(MirvexSoftwareRenderer, DrawingNeverShownStillEndsAsDrawn) {
	Testing::TestHost host;
	SoftwareRenderer r(kW, kH), ref(kW, kH);
	setTestPalette(r);
	setTestPalette(ref);
	const Common::Rect box(1, 1, 9, 7);
	r.setXorMode(true);
	// Each clear flips the whole canvas (a log of that many would outgrow what is kept).
	for (int i = 0; i < 9001; i++)
		r.clear(15);
	r.setXorMode(false);
	r.fillRect(box, 2);
	ref.clear(0);
	ref.setXorMode(true);
	ref.clear(15);
	ref.setXorMode(false);
	ref.fillRect(box, 2);
	EXPECT_EQ(frameOf(ref).pixels, frameOf(r).pixels);
}

} // End of anonymous namespace

namespace {

TEST(MirvexLines, EveryOctantRunsEndToEndOneStepAPixel) {
	const struct {
		int x1, y1, x2, y2;
	} cases[] = {
		{ 0, 0, 9, 2 }, { 0, 0, 2, 9 }, { 0, 0, -2, 9 }, { 0, 0, -9, 2 }, { 0, 0, -9, -2 }, { 0, 0, -2, -9 },
		{ 0, 0, 2, -9 }, { 0, 0, 9, -2 }, { 3, 3, 10, 10 }, { 3, 3, -4, 10 }, { 5, 5, 5, 5 }, { 1, 7, 12, 7 },
		{ 4, -3, 4, 6 }, { -100, 40, 300, -7 },
	};
	for (const auto &c : cases) {
		Common::Array<Common::Point> pixels;
		walkLine(c.x1, c.y1, c.x2, c.y2, [&](int x, int y) { pixels.push_back(Common::Point((int16)x, (int16)y)); });
		const int dx = ABS(c.x2 - c.x1), dy = ABS(c.y2 - c.y1);
		ASSERT_EQ((int)pixels.size(), MAX(dx, dy) + 1) << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2;
		EXPECT_EQ(pixels.front(), Common::Point(c.x1, c.y1));
		EXPECT_EQ(pixels.back(), Common::Point(c.x2, c.y2));
		for (uint i = 1; i < pixels.size(); i++) {
			const int sx = ABS(pixels[i].x - pixels[i - 1].x), sy = ABS(pixels[i].y - pixels[i - 1].y);
			EXPECT_EQ(dx >= dy ? sx : sy, 1) << "along the longer axis, pixel " << i;
			EXPECT_LE(dx >= dy ? sy : sx, 1) << "pixel " << i;
		}
	}
}

} // End of anonymous namespace
