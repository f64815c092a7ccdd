#include <gtest/gtest.h>
#include <math.h>

#include "common/endian.h"
#include "graphics/managed_surface.h"
#include "graphics/screen.h"

#include "selvarium/vr.h"

using namespace Selvarium;

namespace {

// The projection worked out plainly for every pixel: the view's ray through the pixel, the face
// it meets through cubeFaceLookup (two divisions) and the picture pixel of that face's quadrant.
void plainProjection(const VR &vr, Graphics::Surface &screen, float ax, float ay, float zoom) {
	const Graphics::Surface &pic = vr.surface->rawSurface();
	const int W = screen.w, H = screen.h;
	const ViewRays rays = viewRays(ax, ay, zoom, W, H);
	float rayX = rays.origin[0], rayY = rays.origin[1], rayZ = rays.origin[2];
	const float cube = vr.faceWidth511 ? 511.0f : 512.0f;
	for (int y = 0; y < H; y++) {
		float qx = rayX, qy = rayY, qz = rayZ;
		for (int x = 0; x < W; x++) {
			float u, v;
			int face;
			cubeFaceLookup(qx, qy, qz, vr.asciiIds, u, v, face);
			int px = (int)(cube * u), py = (int)(512.0f * v);
			int quadrant = py <= 255 ? (px >= 256 ? 1 : 0) : (px <= 255 ? 3 : 2);
			screen.setPixel(x, y, pic.getPixel(px & 255, (py & 255) + 256 * (4 * face + quadrant)));
			qx += rays.right[0]; qy += rays.right[1]; qz += rays.right[2];
		}
		rayX += rays.down[0]; rayY += rays.down[1]; rayZ += rays.down[2];
	}
}

} // End of anonymous namespace

// Every pixel of the picture holds a value of its own, so a view that reads one column or row
// off anywhere differs from the plain projection.
TEST(SelvariumProjection, ViewsMatchThePlainProjectionExactly) {
	const float pi = (float)M_PI;
	struct Case {
		float ax, ay, zoom;
	} views[] = {
		{ 0.0f, -pi / 2, pi / 4 },
		{ 0.3f, -1.2f, 1.1f },
		{ pi / 4, -pi / 2, pi / 2 },   // through the edges between side faces
		{ 2.5f, -0.3f, 1.4f },         // the bottom face and three side faces
		{ 5.9f, -2.9f, 0.9f },         // the top face
		{ 1.0f, -0.0001f, 1.57f },     // straight down
		{ 3.7f, -1.9f, 0.05f },        // zoomed far in
	};
	// Rows of whole groups of pixels, and rows whose last pixels come after the last whole
	// group of four or of sixty-four (the row is worked out in such groups).
	struct ScreenSize {
		int w, h;
	} sizes[] = { { 160, 120 }, { 70, 12 }, { 3, 2 } };
	const Graphics::PixelFormat formats[] = { Graphics::PixelFormat::createFormatARGB32(),
	                                          Graphics::PixelFormat::createFormatRGB565() };
	for (const Graphics::PixelFormat &format : formats) {
		VR vr;
		vr.vr = true;
		vr.surface.reset(new Graphics::ManagedSurface(256, 6144, format));
		Graphics::Surface &pic = vr.surface->rawSurface();
		for (int y = 0; y < pic.h; y++) {
			byte *row = (byte *)pic.getBasePtr(0, y);
			for (int x = 0; x < pic.w; x++) {
				if (format.bytesPerPixel == 4)
					WRITE_UINT32(row + 4 * x, (uint32)(y * 256 + x));
				else
					WRITE_UINT16(row + 2 * x, (uint16)(y * 7 + x * 131));
			}
		}
		for (int settings = 0; settings < 4; settings++) {
			vr.asciiIds = (settings & 1) != 0;
			vr.faceWidth511 = (settings & 2) != 0;
			vr.pictureChanged();
			for (const Case &c : views) {
				for (const ScreenSize &size : sizes) {
					Graphics::Screen screen(size.w, size.h, format);
					vr.render(screen, c.ax, c.ay, c.zoom, 0.0f, nullptr);
					Graphics::ManagedSurface plain(size.w, size.h, format);
					plainProjection(vr, plain.rawSurface(), c.ax, c.ay, c.zoom);
					int differ = 0;
					for (int y = 0; y < screen.h; y++)
						for (int x = 0; x < screen.w; x++)
							differ += screen.getPixel(x, y) != plain.rawSurface().getPixel(x, y);
					EXPECT_EQ(0, differ) << "view " << c.ax << " " << c.ay << " " << c.zoom << " settings " << settings
					                     << " bpp " << (int)format.bytesPerPixel << " screen " << size.w << "x" << size.h;
				}
			}
		}
	}
}
