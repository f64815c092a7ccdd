/*
 * Runs the OpenGL renderer on a headless context and checks the pixels that reach the host's
 * screen. The fixture opens the screen, make() limits the shared context to one pipeline set and
 * creates a renderer, and a test draws, calls copyToScreen() and reads the result through shown().
 * Expected pixels come from the software renderer drawing the same scene or from fixed colours.
 * The last test instead runs the whole engine twice, once per back end, and compares the two
 * frames.
 */
#include <gtest/gtest.h>

#include "backends/graphics-init.h"
#include "common/ptr.h"
#include "graphics/managed_surface.h"
#include "graphics/opengl/context.h"
#include "testing/testing.h"

#include "fixtures/renderer_scenes.h"
#include "common/config-manager.h"
#include "fixtures/mirvex_fixtures.h"
#include "mirvex/renderer_opengl.h"

using namespace Mirvex;
using namespace MirvexFixtures;

#include "testing/mesa-leaks.h"

namespace {

// mask goes to limitPipelines(); shaders is what usesShaders() must then answer.
struct Pipeline {
	const char *name;
	int mask;
	bool shaders;
};
// The second mask allows both kinds, so its expected true also shows that shaders are preferred
// when either could be used.
const Pipeline kPipelines[] = {
	{ "fixed-function", OpenGL::kPipelineFixedFunction, false },
	{ "shaders", OpenGL::kPipelineShaders | OpenGL::kPipelineFixedFunction, true },
};

// A host with a headless OpenGL screen of the canvas size.
class GLFixture : public ::testing::Test {
protected:
	void SetUp() override {
		// The context is asked for only after initGraphics3d() succeeds. A skip in SetUp() keeps
		// the test body from running, so the tests can use currentContext() without checking it.
		if (!initGraphics3d(kW, kH) || !OpenGL::currentContext())
			GTEST_SKIP() << "no headless OpenGL here (Mesa's EGL is missing or cannot make a context)";
	}
	// The caller owns the result and must check it for null: a failed create is only recorded
	// here, since ASSERT_TRUE cannot be used in a function that returns a value. The pipeline
	// limit stays on the context after the call.
	OpenGLRenderer *make(const Pipeline &p) {
		OpenGL::currentContext()->limitPipelines(p.mask);
		OpenGLRenderer *r = OpenGLRenderer::create(*OpenGL::currentContext(), kW, kH);
		EXPECT_TRUE(r) << p.name;
		if (r) {
			EXPECT_EQ(r->usesShaders(), p.shaders) << p.name;
		}
		return r;
	}
	// What the screen shows after copyToScreen, as 0xRRGGBB.
	uint32 shown(int x, int y) { return host.lastFrame().pixel(x, y); }

	Testing::TestHost host;
};

TEST_F(GLFixture, TwoDScenesMatchTheSoftwareFrames) {
	for (const Pipeline &p : kPipelines) {
		for (const Scene &s : kScenes) {
			SoftwareRenderer soft(kW, kH);
			setTestPalette(soft);
			soft.clear(0);
			s.draw(soft);
			Common::ScopedPtr<OpenGLRenderer> gl(make(p));
			ASSERT_TRUE(gl);
			setTestPalette(*gl);
			gl->clear(0);
			s.draw(*gl);
			gl->copyToScreen();
			const Backends::RGBFrame expected = frameOf(soft);
			int worst = 0, differing = 0;
			for (int y = 0; y < kH; y++) {
				for (int x = 0; x < kW; x++) {
					const uint32 a = expected.pixel(x, y), b = shown(x, y);
					// d becomes the largest difference of the three channels: 0x0A141E against
					// 0x0A151E gives 0, 1 and 0, so d is 1. That passes for a scene not marked
					// exact and fails for an exact one.
					int d = 0;
					for (int shift = 0; shift < 24; shift += 8)
						d = MAX(d, ABS((int)((a >> shift) & 0xFF) - (int)((b >> shift) & 0xFF)));
					worst = MAX(worst, d);
					differing += d != 0;
				}
			}
			EXPECT_LE(worst, s.exact ? 0 : 1) << p.name << " " << s.name << ": " << differing << " pixels differ";
		}
	}
}

TEST_F(GLFixture, ScreenshotIsTheViewportTopRowFirst) {
	for (const Pipeline &p : kPipelines) {
		Common::ScopedPtr<OpenGLRenderer> gl(make(p));
		ASSERT_TRUE(gl);
		gl->clear(packRGB(9, 8, 7));
		// Opposite corners get different colours, so a picture with its rows upside down would
		// show the background (9, 8, 7) at both places read below.
		gl->setPixel(0, 0, packRGB(1, 2, 3));
		gl->setPixel(kW - 1, kH - 1, packRGB(4, 5, 6));
		Common::ScopedPtr<Graphics::ManagedSurface> shot(gl->getScreenshot());
		ASSERT_TRUE(shot);
		EXPECT_EQ(shot->rawSurface().w, kW);
		const Graphics::PixelFormat f = renderColorFormat();
		byte a, r, g, b;
		f.colorToARGB(*(const uint32 *)shot->rawSurface().getBasePtr(0, 0), a, r, g, b);
		EXPECT_EQ(Common::Array<byte>({ r, g, b }), Common::Array<byte>({ 1, 2, 3 })) << p.name;
		f.colorToARGB(*(const uint32 *)shot->rawSurface().getBasePtr(kW - 1, kH - 1), a, r, g, b);
		EXPECT_EQ(Common::Array<byte>({ r, g, b }), Common::Array<byte>({ 4, 5, 6 })) << p.name;
	}
}

// A square facing the camera (angle 0 looks along +x) at distance d, half size h, in colour c.
void square(Renderer &r, int32 d, int32 h, uint32 c) {
	// x is the depth and the same for all four corners, which go round the square in order.
	const int32 q[4][3] = { { d, -h, -h }, { d, h, -h }, { d, h, h }, { d, -h, h } };
	r.draw3DQuad(q, c);
}

const uint32 kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;

TEST_F(GLFixture, ThreeDDepthMasksAndWireframe) {
	// The centre is ((8 + 40) / 2, (4 + 28) / 2) = (24, 16), the pixel each case is judged by.
	const Common::Rect view(8, 4, 40, 28);
	const struct {
		const char *what;
		void (*draw)(Renderer &r);
		uint32 centre;   // 0xRRGGBB at the view's centre
		uint32 edgeMid;  // at the middle of the near square's left edge (about x 11), or 1: any
	} cases[] = {
		{ "near quad", [](Renderer &r) { square(r, 400, 20, kRed); }, 0xFF0000, 1 },
		{ "farther one hidden", [](Renderer &r) { square(r, 400, 20, kRed); square(r, 800, 80, kGreen); }, 0xFF0000, 1 },
		{ "shown without the depth test", [](Renderer &r) {
			  square(r, 400, 20, kRed);
			  // With the test off, the later square wins although it is farther away.
			  r.setDepthState(false, false);
			  square(r, 800, 80, kGreen);
		  }, 0x00FF00, 1 },
		{ "without depth writes", [](Renderer &r) {
			  // The near square is drawn but leaves no depth behind, so the farther one passes the
			  // test and covers it.
			  r.setDepthState(true, false);
			  square(r, 400, 20, kRed);
			  square(r, 800, 80, kGreen);
		  }, 0x00FF00, 1 },
		{ "colour mask off", [](Renderer &r) {
			  // The mask stops colour only; depth is still written.
			  r.setColorMask(false);
			  square(r, 400, 20, kRed);
			  r.setColorMask(true);
			  square(r, 800, 80, kGreen); // hidden by the invisible near square
		  }, 0x0000AA, 1 },
		{ "wireframe with fill", [](Renderer &r) {
			  // The fill replaces the square's own colour inside, leaving red for the outline.
			  r.setWireframe(true, kBlue);
			  square(r, 400, 20, kRed);
		  }, 0x0000FF, 1 },
		{ "wireframe without fill", [](Renderer &r) {
			  r.setWireframe(true, -1);
			  square(r, 400, 20, kRed);
		  }, 0x0000AA, 1 },
		{ "fewer than 3 vertices", [](Renderer &r) {
			  // The two points lie either side of the view's centre, so a line drawn between them
			  // would show there.
			  const int32 xs[] = { 400, 400 }, ys[] = { -50, 50 }, zs[] = { 0, 0 };
			  r.draw3DPolygon(xs, ys, zs, 2, kRed);
		  }, 0x0000AA, 1 },
	};
	for (const Pipeline &p : kPipelines) {
		for (const auto &c : cases) {
			// A new renderer for each case, because the draw functions do not put back the depth
			// and wireframe settings they change.
			Common::ScopedPtr<OpenGLRenderer> gl(make(p));
			ASSERT_TRUE(gl);
			setTestPalette(*gl);
			gl->clear(1);
			gl->begin3D(0, 0, 0, 0, 0, view);
			c.draw(*gl);
			gl->end3D();
			gl->copyToScreen();
			EXPECT_EQ(shown(24, 16), c.centre) << p.name << " " << c.what;
			// Nothing outside the view rectangle.
			int outside = 0;
			for (int y = 0; y < kH; y++) {
				for (int x = 0; x < kW; x++)
					outside += !view.contains(x, y) && shown(x, y) != 0x0000AA;
			}
			EXPECT_EQ(outside, 0) << p.name << " " << c.what << " drew outside the view";
		}
	}

	// The wireframe outline: its own colour on the square's edge, the fill (or nothing) inside.
	for (const Pipeline &p : kPipelines) {
		// 64 bits keep -1, no fill, apart from the opaque white 0xFFFFFFFF.
		for (int64 fill : { (int64)kBlue, (int64)-1 }) {
			Common::ScopedPtr<OpenGLRenderer> gl(make(p));
			ASSERT_TRUE(gl);
			setTestPalette(*gl);
			gl->clear(1);
			gl->begin3D(0, 0, 0, 0, 0, view);
			gl->setWireframe(true, fill);
			square(*gl, 400, 20, kRed);
			gl->end3D();
			gl->copyToScreen();
			int red = 0;
			for (int x = view.left; x < view.right; x++)
				red += shown(x, 16) == 0xFF0000;
			EXPECT_GE(red, 2) << p.name << " the outline crosses the middle row twice";
			// Two sides, each one or two pixels wide, give 2 to 4.
			EXPECT_LE(red, 4) << p.name;
		}
	}
}

TEST_F(GLFixture, WithoutShadersTheFixedFunctionBackEndIsChosen) {
	OpenGL::Context &ctx = *OpenGL::currentContext();
	EXPECT_TRUE(ctx.pipelines() & OpenGL::kPipelineFixedFunction);
	ctx.limitPipelines(OpenGL::kPipelineFixedFunction);
	Common::ScopedPtr<OpenGLRenderer> fixed(OpenGLRenderer::create(ctx, kW, kH));
	ASSERT_TRUE(fixed);
	EXPECT_FALSE(fixed->usesShaders());
	// Lifts the limit, so that pipelines() tells whether the shader half can be run here.
	ctx.limitPipelines(~0);
	if (ctx.pipelines() & OpenGL::kPipelineShaders) {
		Common::ScopedPtr<OpenGLRenderer> shaders(OpenGLRenderer::create(ctx, kW, kH));
		ASSERT_TRUE(shaders);
		EXPECT_TRUE(shaders->usesShaders());
	}
	ctx.limitPipelines(0);
	EXPECT_FALSE(OpenGLRenderer::create(ctx, kW, kH));
	EXPECT_EQ(OpenGL::loadShaderProgram("mirvex_flat2d"), 0u);
	// Lifted again so that the next load fails for its unknown name and not for want of a
	// pipeline.
	ctx.limitPipelines(~0);
	if (ctx.pipelines() & OpenGL::kPipelineShaders) {
		Testing::WarningLog log("OpenGL");
		EXPECT_EQ(OpenGL::loadShaderProgram("no such program"), 0u);
		EXPECT_EQ(log.messages.size(), 1u);
	}
}

TEST(MirvexRendererChoice, SoftwareUnlessOpenGLIsAskedFor) {
	Common::Array<uint32> softwareFrame;
	// The order matters: the software pass stores the frame that the OpenGL pass is compared with.
	for (const char *wanted : { (const char *)nullptr, "opengl" }) {
		Testing::TestHost host;
		if (wanted)
			ConfMan.set("renderer", wanted);
		ASSERT_TRUE(MapBuilder().writeGame(host, kEditionDOS));
		ASSERT_TRUE(writePassagePanels(host.gameDir(), false));
		MirvexMetaEngine meta;
		Common::ScopedPtr<Engine> engine(host.createEngine(meta, &mirvexGameDescription(kEditionDOS)->desc));
		MirvexEngine &e = *static_cast<MirvexEngine *>(engine.get());
		Testing::WarningLog log("Mirvex");
		host.runEngine(engine.get(), 3);
		// Asks for the renderer's real type, as a request for OpenGL can end in software.
		const bool gl = dynamic_cast<OpenGLRenderer *>(e.renderer()) != nullptr;
		if (wanted && !gl) {
			EXPECT_EQ(log.messages.size(), 1u) << "the fall-back to software is told";
			GTEST_SKIP() << "no headless OpenGL here";
		}
		EXPECT_EQ(gl, wanted != nullptr);
		EXPECT_EQ(dynamic_cast<SoftwareRenderer *>(e.renderer()) != nullptr, !wanted);
		// The first maze frame (corridor and its caption) is the same on both back ends.
		EXPECT_EQ(host.lastFrame().width, 640);
		if (!wanted) {
			softwareFrame = host.lastFrame().pixels;
			continue;
		}
		// Equal sizes are required before the loop indexes both arrays.
		ASSERT_EQ(host.lastFrame().pixels.size(), softwareFrame.size());
		uint differ = 0;
		for (uint i = 0; i < softwareFrame.size(); i++)
			differ += host.lastFrame().pixels[i] != softwareFrame[i];
		// No tolerance here, unlike the 2-D scenes that may be one step off.
		EXPECT_EQ(differ, 0u);
	}
}

} // End of anonymous namespace
