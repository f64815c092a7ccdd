/*
 * Checks OpenGL on a headless host: that what is drawn reaches the presented frame, and that
 * shader programs load by name. Each test makes its TestHost first, then a context through
 * initGraphics3d, and skips itself where none can be had, so a skip says nothing about the drawing
 * code.
 */
#include <gtest/gtest.h>

#include "backends/graphics-init.h"
#include "graphics/opengl/context.h"
#include "graphics/opengl/functions.h"
#include "testing/testing.h"

using namespace OpenGL;

#include "testing/mesa-leaks.h"

namespace {

TEST(OpenGLScreen, HeadlessContextDrawsIntoThePresentedFrame) {
	Testing::TestHost host;
	EXPECT_FALSE(initGraphics3d(0, 8));
	if (!initGraphics3d(16, 8))
		GTEST_SKIP() << "no headless OpenGL here (Mesa's EGL is missing or cannot make a context)";
	Context *ctx = currentContext();
	ASSERT_TRUE(ctx);
	EXPECT_EQ(ctx->width(), 16);
	EXPECT_EQ(ctx->height(), 8);
	EXPECT_EQ(g_system->getWidth(), 16);
	EXPECT_TRUE(ctx->pipelines() & kPipelineFixedFunction);
	const Functions &f = gl();
	ASSERT_TRUE(f.Clear && f.Scissor);
	f.ClearColor(1, 0, 0, 1);
	f.Clear(GL_COLOR_BUFFER_BIT);
	// The top-left quarter green: window row 0 is the bottom one.
	f.Enable(GL_SCISSOR_TEST);
	// Scissor limits Clear too. Window rows 4 to 7 from the bottom of 8 are frame rows 0 to 3, so
	// pixel (7, 3) is the last green one and (8, 0) is still red.
	f.Scissor(0, 4, 8, 4);
	f.ClearColor(0, 1, 0, 1);
	f.Clear(GL_COLOR_BUFFER_BIT);
	f.Disable(GL_SCISSOR_TEST);
	g_system->updateScreen();
	EXPECT_EQ(host.lastFrame().pixel(0, 0), 0x00FF00u);
	EXPECT_EQ(host.lastFrame().pixel(7, 3), 0x00FF00u);
	EXPECT_EQ(host.lastFrame().pixel(8, 0), 0xFF0000u);
	EXPECT_EQ(host.lastFrame().pixel(0, 7), 0xFF0000u);
	Common::Array<byte> rgba;
	ASSERT_TRUE(ctx->readPixels(rgba));
	ASSERT_EQ(rgba.size(), 16u * 8 * 4);
	// Byte 1 is the first pixel's green; bottom-first rows would give 0 from the red area.
	EXPECT_EQ(rgba[1], 255) << "top row first";

	ctx->limitPipelines(kPipelineFixedFunction);
	EXPECT_EQ(ctx->pipelines(), kPipelineFixedFunction);
	ctx->limitPipelines(~0);
}

TEST(OpenGLScreen, ShaderProgramsByName) {
	Testing::TestHost host;
	// The context is only dereferenced once initGraphics3d has succeeded.
	if (!initGraphics3d(4, 4) || !(currentContext()->pipelines() & kPipelineShaders))
		GTEST_SKIP() << "no headless OpenGL with shaders here";
	registerShaderProgram("plain", "#version 120\nattribute vec3 position;\nvoid main() { gl_Position = vec4(position, 1.0); }\n",
	                      "#version 120\nvoid main() { gl_FragColor = vec4(1.0); }\n");
	registerShaderProgram("broken", "#version 120\nvoid main() { nonsense }\n", "#version 120\nvoid main() {}\n");
	EXPECT_NE(loadShaderProgram("plain"), 0u);
	// Opened after the good load, so the two messages belong to the failing names.
	Testing::WarningLog log("OpenGL");
	EXPECT_EQ(loadShaderProgram("broken"), 0u);
	EXPECT_EQ(loadShaderProgram("missing"), 0u);
	EXPECT_EQ(log.messages.size(), 2u);
}

} // End of anonymous namespace
