#include <gtest/gtest.h>
#include <math.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include "common/endian.h"
#include "common/memstream.h"
#include "graphics/managed_surface.h"
#include "graphics/screen.h"

#include "fixtures/region_writer.h"
#include "selvarium/regions.h"
#include "selvarium/view_screen.h"
#include "selvarium/vr.h"

using namespace Selvarium;
using namespace SelvariumTest;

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

// A cube picture whose every pixel holds a value of its own.
void numberPicture(VR &vr, const Graphics::PixelFormat &format, uint32 seed) {
	vr.vr = true;
	vr.surface.reset(new Graphics::ManagedSurface(256, 6144, format));
	Graphics::Surface &pic = vr.surface->rawSurface();
	for (int y = 0; y < pic.h; y++) {
		byte *row = (byte *)pic.getBasePtr(0, y);
		for (int x = 0; x < pic.w; x++) {
			if (format.bytesPerPixel == 4)
				WRITE_UINT32(row + 4 * x, (uint32)(y * 256 + x) ^ seed);
			else
				WRITE_UINT16(row + 2 * x, (uint16)((y * 7 + x * 131) ^ seed));
		}
	}
}

int differingPixels(const Graphics::Surface &a, const Graphics::Surface &b) {
	int differ = 0;
	for (int y = 0; y < a.h; y++)
		for (int x = 0; x < a.w; x++)
			differ += a.getPixel(x, y) != b.getPixel(x, y);
	return differ;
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
	// Whole bands of rows and spans of pixels, and views whose last rows or pixels come after
	// the last whole band of four or eight rows or span of thirty-two pixels (the view is
	// worked out in such groups).
	struct ScreenSize {
		int w, h;
	} sizes[] = { { 160, 120 }, { 70, 12 }, { 3, 2 }, { 37, 13 } };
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

// A still camera keeps reading the picture through what it worked out for that camera: a
// changed picture, outlines (here of a region no ray falls in) and a change of camera after
// them all show the plain projection of the picture as it is.
TEST(SelvariumProjection, AStillCameraShowsThePictureAsItIs) {
	const float pi = (float)M_PI;
	Common::Array<RegionRecord> nowhere;
	nowhere.push_back(RegionRecord{ 0.0f, 0.0f, 0.0f, 0.0f });
	Common::Array<byte> file = writeRegionFile(1, nowhere);
	Common::MemoryReadStream stream(file.data(), file.size());
	RegionSet regions(stream, true, 1);
	const Graphics::PixelFormat formats[] = { Graphics::PixelFormat::createFormatARGB32(),
	                                          Graphics::PixelFormat::createFormatRGB565() };
	for (const Graphics::PixelFormat &format : formats) {
		VR vr;
		numberPicture(vr, format, 0);
		Graphics::Screen screen(101, 43, format);
		Graphics::ManagedSurface plain(101, 43, format);
		struct Step {
			const char *what;
			float ax;
			bool outlines;
			uint32 seed; // of the picture drawn before the frame
		} steps[] = {
			{ "first view", 2.5f, false, 0 },
			{ "changed picture", 2.5f, false, 0x5A5A },
			{ "outlines", 2.5f, true, 0x5A5A },
			{ "changed picture under outlines", 2.5f, true, 0x0F0F },
			{ "turned under outlines", 2.6f, true, 0x0F0F },
			{ "turned back without outlines", 2.5f, false, 0x0F0F },
		};
		uint32 seed = 0;
		for (const Step &step : steps) {
			if (step.seed != seed) {
				VR other;
				numberPicture(other, format, step.seed);
				vr.getSurface().copyFrom(other.surface->rawSurface());
				seed = step.seed;
			}
			vr.render(screen, step.ax, -0.4f, pi / 2, 0.0f, step.outlines ? &regions : nullptr);
			plainProjection(vr, plain.rawSurface(), step.ax, -0.4f, pi / 2);
			EXPECT_EQ(0, differingPixels(screen.rawSurface(), plain.rawSurface()))
			    << step.what << " bpp " << (int)format.bytesPerPixel;
		}
	}
}

// Waves move whole rows of the view up or down by at most three rows: every row shown is a
// row of the plain projection near it, or what the screen held before.
TEST(SelvariumProjection, WavesMoveWholeRowsOfTheView) {
	const Graphics::PixelFormat format = Graphics::PixelFormat::createFormatRGB565();
	VR vr;
	numberPicture(vr, format, 0);
	vr.showWaves();
	const int w = 90, h = 70;
	Graphics::Screen screen(w, h, format);
	Graphics::ManagedSurface plain(w, h, format);
	plainProjection(vr, plain.rawSurface(), 1.0f, -1.5f, 1.2f);
	for (float dt : { 0.0f, 0.3f, 0.7f }) {
		screen.clear(0);
		vr.render(screen, 1.0f, -1.5f, 1.2f, dt, nullptr);
		int moved = 0;
		for (int y = 0; y < h; y++) {
			bool found = true;
			for (int x = 0; x < w && found; x++)
				found = screen.getPixel(x, y) == 0;
			int from = -1;
			for (int off = -3; off <= 3 && !found; off++) {
				const int src = y - off;
				if (src < 0 || src >= h)
					continue;
				bool same = true;
				for (int x = 0; x < w && same; x++)
					same = screen.getPixel(x, y) == plain.rawSurface().getPixel(x, src);
				if (same) {
					found = true;
					from = src;
				}
			}
			EXPECT_TRUE(found) << "row " << y << " dt " << dt;
			moved += from >= 0 && from != y;
		}
		if (dt > 0.0f) {
			EXPECT_GT(moved, 0) << "dt " << dt;
		}
	}
}

namespace {

// A camera of the random views: any turn (also past a full turn or below zero), pitch and
// field of view.
struct Camera {
	float ax, ay, zoom;
};

// Cameras drawn from a fixed seed, every fourth one on the grid of eighth turns that puts rays
// on the edges and corners of the cube (ties between the ray's components).
Common::Array<Camera> randomCameras(int count, uint32 seed) {
	const float pi = (float)M_PI;
	auto next = [&seed]() {
		seed = seed * 1664525u + 1013904223u;
		return (float)(seed >> 8) / 16777216.0f;
	};
	Common::Array<Camera> cameras;
	for (int k = 0; k < count; k++) {
		Camera c;
		if (k % 4 == 0) {
			c.ax = (float)(int)(next() * 9.0f) * pi / 4;
			c.ay = -(float)(int)(next() * 3.0f + 1.0f) * pi / 4;
			c.zoom = (float)(int)(next() * 3.0f + 1.0f) * pi / 4;
		} else {
			c.ax = next() * 8.0f - 1.0f;
			c.ay = -0.0001f - next() * 3.14f;
			c.zoom = k % 4 == 1 ? next() * 0.1f : next() * 2.8f;
		}
		cameras.push_back(c);
	}
	return cameras;
}

// Restores the projection's choice of registers when a test ends.
struct WideProjection {
	bool was;
	explicit WideProjection(bool allowed) : was(useWideLanes(allowed)) {}
	~WideProjection() { useWideLanes(was); }
};

} // End of anonymous namespace

// Views of random cameras, with every face width, tag style and pixel size, each the plain
// projection exactly, on the processor's wide registers and without them. 64x40 is made of
// whole bands of eight rows; 29x11 ends in a part band and a part span.
TEST(SelvariumProjection, RandomViewsMatchThePlainProjection) {
	const Common::Array<Camera> cameras = randomCameras(48, 2024);
	const Graphics::PixelFormat formats[] = { Graphics::PixelFormat::createFormatARGB32(),
	                                          Graphics::PixelFormat::createFormatRGB565() };
	const bool wides[] = { true, false };
	for (bool wide : wides) {
		WideProjection choice(wide);
		for (const Graphics::PixelFormat &format : formats) {
			VR vr;
			numberPicture(vr, format, 0x3C3C);
			for (int settings = 0; settings < 4; settings++) {
				vr.asciiIds = (settings & 1) != 0;
				vr.faceWidth511 = (settings & 2) != 0;
				for (uint k = 0; k < cameras.size(); k++) {
					const Camera &c = cameras[k];
					const int w = k % 3 == 2 ? 29 : 64, h = k % 3 == 2 ? 11 : 40;
					Graphics::Screen screen(w, h, format);
					Graphics::ManagedSurface plain(w, h, format);
					vr.render(screen, c.ax, c.ay, c.zoom, 0.0f, nullptr);
					plainProjection(vr, plain.rawSurface(), c.ax, c.ay, c.zoom);
					EXPECT_EQ(0, differingPixels(screen.rawSurface(), plain.rawSurface()))
					    << "camera " << k << " (" << c.ax << ", " << c.ay << ", " << c.zoom << ") settings " << settings
					    << " bpp " << (int)format.bytesPerPixel << " wide " << wide;
				}
			}
		}
	}
}

// While it lives, a VR's picture is read from rows `pitch` pixels apart: the same pixels, each
// row's pixels past its own all ones.
class PictureAtPitch {
public:
	PictureAtPitch(VR &vr, int pitch)
	    : _pic(vr.surface->rawSurface()), _own(_pic.getPixels()), _ownPitch(_pic.pitch),
	      _rows(pitch, _pic.h, _pic.format) {
		Graphics::Surface &rows = _rows.rawSurface();
		memset(rows.getPixels(), 0xFF, (size_t)rows.pitch * rows.h);
		for (int y = 0; y < _pic.h; y++)
			memcpy(rows.getBasePtr(0, y), _pic.getBasePtr(0, y), (size_t)_pic.w * _pic.format.bytesPerPixel);
		_pic.setPixels(rows.getPixels());
		_pic.pitch = rows.pitch;
	}
	~PictureAtPitch() {
		_pic.setPixels(_own);
		_pic.pitch = _ownPitch;
	}

private:
	Graphics::Surface &_pic;
	void *const _own;
	const int32 _ownPitch;
	Graphics::ManagedSurface _rows;
};

// A picture whose rows lie farther apart than its 256 pixels is read through its pitch: views
// of it are the plain projection, on the wide registers and without them, also where the last
// band of rows and the last pair of columns are short.
TEST(SelvariumProjection, APictureOfAWiderPitchIsReadThroughIt) {
	const Common::Array<Camera> cameras = randomCameras(8, 515);
	const Graphics::PixelFormat formats[] = { Graphics::PixelFormat::createFormatARGB32(),
	                                          Graphics::PixelFormat::createFormatRGB565() };
	for (const Graphics::PixelFormat &format : formats) {
		VR vr;
		numberPicture(vr, format, 0x2222);
		const PictureAtPitch wider(vr, 300);
		for (bool wide : { true, false }) {
			WideProjection choice(wide);
			for (uint k = 0; k < cameras.size(); k++) {
				const Camera &c = cameras[k];
				Graphics::Screen screen(37, 21, format);
				Graphics::ManagedSurface plain(37, 21, format);
				vr.pictureChanged();
				vr.render(screen, c.ax, c.ay, c.zoom, 0.0f, nullptr);
				plainProjection(vr, plain.rawSurface(), c.ax, c.ay, c.zoom);
				EXPECT_EQ(0, differingPixels(screen.rawSurface(), plain.rawSurface()))
				    << "camera " << k << " bpp " << (int)format.bytesPerPixel << " wide " << wide;
			}
		}
	}
}

// A still camera's second frame keeps what it worked out of the projection and its third reads
// the picture through that alone, span by span of each row; every frame, the picture changed
// before the third, is the plain projection of the picture as it is. The views look at the middle
// of a face (where a row's pixels pass from one quadrant tile to the next, here and there within
// one span of a row) and across the seams of faces; they end in a short span of a row (odd
// widths too) and a short band of rows; the picture's rows are 256 or 300 pixels apart. The
// views that magnify the picture read many spans of 16-bit pixels from windows of one or two of
// its rows, on the wide registers; a table kept there is also read without them.
TEST(SelvariumProjection, AStillCameraReadsThroughWhatItKept) {
	const float pi = (float)M_PI;
	const struct Case {
		const char *what;
		float ax, ay, zoom;
		int w, h;
	} cases[] = {
		{ "middle of a face, zoomed in", 0.0f, -pi / 2, 0.15f, 67, 21 },
		{ "middle of a face, looking up", 0.02f, -pi / 2 - 0.35f, 0.7f, 96, 16 },
		{ "middle of a face, looking down", 6.27f, -pi / 2 + 0.4f, 0.9f, 33, 9 },
		{ "edge of two side faces", pi / 4, -pi / 2, 1.0f, 45, 17 },
		{ "corner of the top face", 5.9f, -2.9f, 1.4f, 129, 30 },
		{ "straight down, one short span and band", 1.0f, -0.0001f, 1.57f, 31, 7 },
		{ "most of the cube", 2.5f, -1.3f, 2.6f, 160, 40 },
		// Spans whose pixels lie as far apart as the same pixel of two neighbouring tiles.
		{ "a wide view at eighth turns", pi / 2, -3 * pi / 4, 3 * pi / 4, 163, 48 },
		{ "a screen's view across a seam, looking down", 0.7f, -1.2f, pi / 2, 640, 480 },
		{ "straight at a face, magnified", 0.0f, -pi / 2, 0.6f, 203, 27 },
		{ "across a seam, magnified", pi / 4, -pi / 2 + 0.1f, 0.5f, 100, 20 },
		{ "a corner of the top face, magnified", pi / 4, -2.5f, 0.4f, 72, 13 },
		{ "across a quadrant edge, one picture row to a view row", 0.0f, -pi / 2 - 0.02f, 0.22f, 96, 16 },
	};
	const Graphics::PixelFormat formats[] = { Graphics::PixelFormat::createFormatARGB32(),
	                                          Graphics::PixelFormat::createFormatRGB565() };
	for (const Graphics::PixelFormat &format : formats) {
		for (int pitch : { 256, 300 }) {
			VR vr;
			numberPicture(vr, format, 0x4C4C);
			const PictureAtPitch wider(vr, pitch);
			// On the wide registers, without them, and kept on them but read last without them.
			for (int way = 0; way < 3; way++) {
				const bool wide = way != 1;
				WideProjection choice(wide);
				for (const Case &c : cases) {
					Graphics::Screen screen(c.w, c.h, format);
					Graphics::ManagedSurface plain(c.w, c.h, format);
					for (int frame = 1; frame <= 3; frame++) {
						if (frame == 3) {
							// Every pixel of the picture changed.
							Graphics::Surface &changed = vr.getSurface();
							for (int y = 0; y < changed.h; y++) {
								byte *row = (byte *)changed.getBasePtr(0, y);
								for (int x = 0; x < changed.w * format.bytesPerPixel; x++)
									row[x] ^= (byte)(0x5B + x);
							}
						}
						screen.clear(0);
						{
							WideProjection last(frame < 3 || way != 2);
							vr.render(screen, c.ax, c.ay, c.zoom, 0.0f, nullptr);
						}
						plainProjection(vr, plain.rawSurface(), c.ax, c.ay, c.zoom);
						EXPECT_EQ(0, differingPixels(screen.rawSurface(), plain.rawSurface()))
						    << c.what << ", frame " << frame << ", pitch " << pitch << ", bpp "
						    << (int)format.bytesPerPixel << ", way " << way;
					}
				}
			}
		}
	}
}

// A table kept for a camera over a picture of 16-bit pixels, with spans read from windows of it,
// and the same camera over a picture of 32-bit pixels that takes its place, and back: every
// frame is the plain projection of the picture it shows.
TEST(SelvariumProjection, APictureOfTheOtherPixelSizeUnderAStillCameraIsReadAsItIs) {
	const float ax = 0.0f, ay = -(float)M_PI / 2 + 0.05f, zoom = 0.5f;
	const Graphics::PixelFormat formats[] = { Graphics::PixelFormat::createFormatRGB565(),
	                                          Graphics::PixelFormat::createFormatARGB32(),
	                                          Graphics::PixelFormat::createFormatRGB565() };
	VR vr;
	uint32 seed = 0x1357;
	for (const Graphics::PixelFormat &format : formats) {
		numberPicture(vr, format, seed++);
		vr.pictureChanged();
		Graphics::Screen screen(96, 24, format);
		Graphics::ManagedSurface plain(96, 24, format);
		plainProjection(vr, plain.rawSurface(), ax, ay, zoom);
		for (int frame = 1; frame <= 3; frame++) {
			screen.clear(0);
			vr.render(screen, ax, ay, zoom, 0.0f, nullptr);
			EXPECT_EQ(0, differingPixels(screen.rawSurface(), plain.rawSurface()))
			    << "bpp " << (int)format.bytesPerPixel << ", frame " << frame;
			vr.pictureChanged();
		}
	}
}

// The wide registers' projection and reads against the portable ones pixel for pixel, also for
// cameras whose rays are all NaN (no face: the plain projection's integer conversion of them is
// not defined) or all the same (no field of view), in views of many bands and spans.
TEST(SelvariumProjection, WideLanesGiveThePortablePixels) {
	if (!wideProjection())
		GTEST_SKIP() << "this processor has no wide registers for the projection";
	const float pi = (float)M_PI;
	Common::Array<Camera> cameras = randomCameras(24, 77);
	const Camera odd[] = { { NAN, -1.0f, 1.0f }, { 1.0f, NAN, 1.0f }, { 1.0f, -1.0f, NAN }, { 2.0f, -1.0f, 0.0f },
		                   { pi / 4, -pi / 2, 0.0f }, { 0.0f, -pi / 4, 0.0f } };
	for (const Camera &c : odd)
		cameras.push_back(c);
	const Graphics::PixelFormat formats[] = { Graphics::PixelFormat::createFormatARGB32(),
	                                          Graphics::PixelFormat::createFormatRGB565() };
	for (const Graphics::PixelFormat &format : formats) {
		// One picture for each way, each keeping the table of its own projection.
		VR wideVr, portableVr;
		numberPicture(wideVr, format, 0x1234);
		numberPicture(portableVr, format, 0x1234);
		Graphics::Screen wide(163, 48, format);
		Graphics::Screen portable(163, 48, format);
		for (int settings = 0; settings < 4; settings++) {
			wideVr.asciiIds = portableVr.asciiIds = (settings & 1) != 0;
			wideVr.faceWidth511 = portableVr.faceWidth511 = (settings & 2) != 0;
			for (uint k = 0; k < cameras.size(); k++) {
				const Camera &c = cameras[k];
				{
					WideProjection choice(false);
					portableVr.render(portable, c.ax, c.ay, c.zoom, 0.0f, nullptr);
				}
				wideVr.render(wide, c.ax, c.ay, c.zoom, 0.0f, nullptr);
				EXPECT_EQ(0, differingPixels(wide.rawSurface(), portable.rawSurface()))
				    << "camera " << k << " (" << c.ax << ", " << c.ay << ", " << c.zoom << ") settings " << settings
				    << " bpp " << (int)format.bytesPerPixel;
				// The same camera again makes the table of picture indices, then reads through it.
				for (int again = 1; again <= 2; again++) {
					wide.clear(0);
					wideVr.pictureChanged();
					wideVr.render(wide, c.ax, c.ay, c.zoom, 0.0f, nullptr);
					EXPECT_EQ(0, differingPixels(wide.rawSurface(), portable.rawSurface()))
					    << "frame " << again + 1 << ": camera " << k;
				}
			}
		}
	}
}

namespace {

// Restores the choice of the 512-bit registers for the projection when a test ends.
struct WidestProjection {
	bool was;
	explicit WidestProjection(bool allowed) : was(useWidestLanes(allowed)) {}
	~WidestProjection() { useWidestLanes(was); }
};

} // End of anonymous namespace

// The projection's rays sixteen at a time (two columns a register) against eight at a time and
// the portable lanes, frame for frame: a camera's first frame (drawn as its bands are made), the
// frame that keeps its table and those that read it, over pictures whose rows are 256 and 300
// pixels apart, in views whose widths are no multiple of the lanes' columns and whose last band
// of rows is short, for random cameras and cameras whose rays are NaN or all the same.
TEST(SelvariumProjection, SixteenLanesGiveTheEightLanesPixels) {
	if (!wideProjection())
		GTEST_SKIP() << "this processor has no wide registers for the projection";
	{
		WidestProjection probe(true);
		if (!probe.was)
			GTEST_SKIP() << "this processor has no 512-bit registers for the projection";
	}
	const float pi = (float)M_PI;
	Common::Array<Camera> cameras = randomCameras(12, 4242);
	const Camera odd[] = { { NAN, -1.0f, 1.0f }, { 1.0f, -1.0f, NAN }, { pi / 4, -pi / 2, 0.0f },
		                   { 0.7f, -1.2f, pi / 2 }, { 0.05f, -pi / 2 + 0.2f, 0.35f } };
	for (const Camera &c : odd)
		cameras.push_back(c);
	const struct Size {
		int w, h;
	} sizes[] = { { 1, 3 }, { 3, 8 }, { 17, 11 }, { 32, 16 }, { 47, 21 }, { 163, 29 } };
	const Graphics::PixelFormat formats[] = { Graphics::PixelFormat::createFormatARGB32(),
	                                          Graphics::PixelFormat::createFormatRGB565() };
	// Sixteen lanes, eight lanes, the portable lanes.
	const struct Way {
		bool wide, widest;
	} ways[] = { { true, true }, { true, false }, { false, false } };
	const int kWays = 3, kFrames = 4;
	for (const Graphics::PixelFormat &format : formats) {
		for (int pitch : { 256, 300 }) {
			for (const Size &size : sizes) {
				// Each way's own picture, keeping the table of its own projection.
				VR vrs[kWays];
				Common::ScopedPtr<PictureAtPitch> pictures[kWays];
				for (int w = 0; w < kWays; w++) {
					numberPicture(vrs[w], format, 0x5A5A);
					pictures[w].reset(new PictureAtPitch(vrs[w], pitch));
				}
				for (uint k = 0; k < cameras.size(); k++) {
					const Camera &c = cameras[k];
					for (int frame = 0; frame < kFrames; frame++) {
						Common::ScopedPtr<Graphics::Screen> screens[kWays];
						for (int w = 0; w < kWays; w++) {
							WideProjection wide(ways[w].wide);
							WidestProjection widest(ways[w].widest);
							screens[w].reset(new Graphics::Screen(size.w, size.h, format));
							screens[w]->clear(0);
							vrs[w].pictureChanged();
							vrs[w].render(*screens[w], c.ax, c.ay, c.zoom, 0.0f, nullptr);
						}
						for (int w = 1; w < kWays; w++)
							EXPECT_EQ(0, differingPixels(screens[0]->rawSurface(), screens[w]->rawSurface()))
							    << "camera " << k << " (" << c.ax << ", " << c.ay << ", " << c.zoom << ") frame " << frame
							    << " " << size.w << "x" << size.h << " pitch " << pitch << " bpp "
							    << (int)format.bytesPerPixel << " against way " << w;
					}
				}
			}
		}
	}
	// The rays of projectRays, in groups that leave and meet faces, with ties and NaN.
	Common::Array<float> rays[3];
	uint32 seed = 7;
	for (int i = 0; i < 8 * 37; i++) {
		for (int k = 0; k < 3; k++) {
			seed = seed * 1664525u + 1013904223u;
			rays[k].push_back((float)(seed >> 8) / 16777216.0f * 2.0f - 1.0f);
		}
		if (i % 29 == 3)
			rays[1][i] = rays[0][i];
		if (i % 31 == 5)
			rays[2][i] = -rays[0][i];
		if (i % 41 == 7)
			rays[i % 3][i] = NAN;
	}
	const int n = (int)rays[0].size();
	for (int pitch : { 256, 320 }) {
		for (bool ascii : { false, true }) {
			Common::Array<uint32> sixteen((uint32)n), eight((uint32)n);
			{
				WidestProjection widest(true);
				projectRays(rays[0].data(), rays[1].data(), rays[2].data(), n, 511.0f, ascii, pitch, true, sixteen.data());
			}
			{
				WidestProjection widest(false);
				projectRays(rays[0].data(), rays[1].data(), rays[2].data(), n, 511.0f, ascii, pitch, true, eight.data());
			}
			for (int i = 0; i < n; i++)
				EXPECT_EQ(eight[i], sixteen[i]) << "ray " << i << " pitch " << pitch << " ascii " << ascii;
		}
	}
}

// A 16-bit picture whose last pixel ends the memory it is in, a page that cannot be read
// following it: a view that shows that pixel (the bottom right of the last face's third
// quadrant), and views beside it, read nothing past it, in their first frame, through the table
// kept for them and through its compact form, and show it as the plain projection does.
TEST(SelvariumProjection, TheLastPixelOfASixteenBitPictureIsReadAlone) {
	const Graphics::PixelFormat format = Graphics::PixelFormat::createFormatRGB565();
	VR vr;
	numberPicture(vr, format, 0x7777);
	Graphics::Surface &pic = vr.surface->rawSurface();
	const size_t bytes = (size_t)pic.pitch * pic.h, page = (size_t)sysconf(_SC_PAGESIZE);
	const size_t mapped = (bytes + page - 1) / page * page + page;
	void *memory = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
	ASSERT_NE(MAP_FAILED, memory);
	byte *const end = (byte *)memory + mapped - page;
	ASSERT_EQ(0, mprotect(end, page, PROT_NONE));
	memcpy(end - bytes, pic.getPixels(), bytes);
	void *const own = pic.getPixels();
	pic.setPixels(end - bytes);

	const struct Case {
		const char *what;
		float ax, ay, zoom;
		bool showsLast;
	} cases[] = {
		{ "the edge between the faces of x < 0 and z > 0 from just above the middle", (float)M_PI - 0.01f,
		  -(float)M_PI / 4 - 0.01f, 0.3f, true },
		// Spans of the kept table read from windows that end among the picture's last pixels.
		{ "beside it, through windows", (float)M_PI - 0.004f, -(float)M_PI / 4 - 0.01f, 0.3f, false },
		{ "beside it, lower, through windows", (float)M_PI, -(float)M_PI / 4 + 0.008f, 0.3f, false },
	};
	const uint16 last = READ_UINT16(end - 2);
	for (const Case &c : cases) {
		WRITE_UINT16(end - 2, last);
		vr.pictureChanged();
		Graphics::Screen screen(64, 40, format);
		Graphics::ManagedSurface plain(64, 40, format);
		vr.render(screen, c.ax, c.ay, c.zoom, 0.0f, nullptr);
		plainProjection(vr, plain.rawSurface(), c.ax, c.ay, c.zoom);
		EXPECT_EQ(0, differingPixels(screen.rawSurface(), plain.rawSurface())) << c.what;
		// The next frame reads through the table kept for the camera; where the view shows the
		// last pixel, a picture whose last pixel differs shows another view.
		WRITE_UINT16(end - 2, (uint16)(last ^ 0xFFFF));
		vr.pictureChanged();
		Graphics::Screen changed(64, 40, format);
		vr.render(changed, c.ax, c.ay, c.zoom, 0.0f, nullptr);
		plainProjection(vr, plain.rawSurface(), c.ax, c.ay, c.zoom);
		EXPECT_EQ(0, differingPixels(changed.rawSurface(), plain.rawSurface())) << c.what;
		if (c.showsLast) {
			EXPECT_NE(0, differingPixels(screen.rawSurface(), changed.rawSurface())) << c.what;
		}
		// The frames after it read the table, then its compact form (its spans' windows too).
		for (int frame = 3; frame <= 5; frame++) {
			vr.pictureChanged();
			changed.clear(0);
			vr.render(changed, c.ax, c.ay, c.zoom, 0.0f, nullptr);
			EXPECT_EQ(0, differingPixels(changed.rawSurface(), plain.rawSurface())) << c.what << ", frame " << frame;
		}
	}

	pic.setPixels(own);
	munmap(memory, mapped);
}

namespace {

// The picture index of a ray by the face rules worked out plainly (as plainProjection does).
uint32 plainIndex(float x, float y, float z, float cube, bool ascii, int pitch) {
	float u, v;
	int face;
	cubeFaceLookup(x, y, z, ascii, u, v, face);
	const int px = (int)(cube * u), py = (int)(512.0f * v);
	const int quadrant = py <= 255 ? (px >= 256 ? 1 : 0) : (px <= 255 ? 3 : 2);
	return (uint32)(((py & 255) + 256 * (4 * face + quadrant)) * pitch + (px & 255));
}

} // End of anonymous namespace

// Groups of neighbouring rays that all meet one face but for a few that tie with another axis
// (|z| wins a tie, then |y|), each group after one wholly on the face it ties with, and groups
// with a NaN component in a ray: the lanes give each ray the plain rules' pixel, and the wide
// registers the portable lanes' (for NaN, where the plain integer conversion is not defined).
TEST(SelvariumProjection, TieAndNaNRaysMeetTheirFaces) {
	uint32 seed = 99;
	auto next = [&seed]() {
		seed = seed * 1664525u + 1013904223u;
		return (float)(seed >> 8) / 16777216.0f * 1.8f - 0.9f;
	};
	Common::Array<float> rays[3];
	Common::Array<byte> hasNaN;
	auto addGroup = [&](int axis, float sign, int tieAxis, bool withNaN) {
		for (int lane = 0; lane < 8; lane++) {
			// The face's component at least 0.5, the others below 0.45.
			float c[3] = { next() * 0.5f, next() * 0.5f, next() * 0.5f };
			c[axis] = sign * (0.5f + 0.5f * (next() + 0.9f) / 1.8f);
			if (tieAxis >= 0 && (lane == 2 || lane == 5))
				c[tieAxis] = lane == 2 ? c[axis] : -c[axis];
			const bool nan = withNaN && lane == 6;
			if (nan)
				c[(axis + 1) % 3] = NAN;
			for (int k = 0; k < 3; k++)
				rays[k].push_back(c[k]);
			hasNaN.push_back(nan ? 1 : 0);
		}
	};
	for (int axis = 0; axis < 3; axis++) {
		for (float sign : { 1.0f, -1.0f }) {
			for (int tie = 0; tie < 3; tie++) {
				addGroup(tie, sign, -1, false); // the face the tied rays do not meet when it loses
				addGroup(axis, sign, tie == axis ? -1 : tie, false);
				addGroup(axis, sign, -1, false);
			}
			addGroup(axis, sign, -1, true);
		}
	}
	const int n = (int)rays[0].size();
	const struct Layout {
		float cube;
		bool ascii;
		int pitch;
	} layouts[] = { { 512.0f, false, 256 }, { 511.0f, true, 256 }, { 512.0f, true, 320 } };
	for (const Layout &l : layouts) {
		Common::Array<uint32> portable((uint32)n), wide((uint32)n);
		projectRays(rays[0].data(), rays[1].data(), rays[2].data(), n, l.cube, l.ascii, l.pitch, false, portable.data());
		projectRays(rays[0].data(), rays[1].data(), rays[2].data(), n, l.cube, l.ascii, l.pitch, true, wide.data());
		for (int i = 0; i < n; i++) {
			EXPECT_EQ(portable[i], wide[i]) << "ray " << i << " cube " << l.cube << " pitch " << l.pitch;
			if (!hasNaN[i]) {
				EXPECT_EQ(plainIndex(rays[0][i], rays[1][i], rays[2][i], l.cube, l.ascii, l.pitch), portable[i])
				    << "ray " << i << " (" << rays[0][i] << ", " << rays[1][i] << ", " << rays[2][i] << ") cube " << l.cube
				    << " pitch " << l.pitch;
			}
		}
	}
}

namespace {

// The float n representable steps from v (toward +infinity for n > 0).
float floatSteps(float v, int n) {
	for (; n > 0; n--)
		v = nextafterf(v, INFINITY);
	for (; n < 0; n++)
		v = nextafterf(v, -INFINITY);
	return v;
}

} // End of anonymous namespace

// Rays whose coordinates on their face fall on the edge between two pixels, or on the floats
// next to it either side, so that a quotient a hair off the exact one truncates to the
// neighbouring pixel; also quotients of one (the face's edges, and a tie with the next face)
// and the face's own component a power of two (the quotients exact), of other sizes, huge, tiny
// and subnormal. Every ray meets the pixel of the plain rules, on the wide registers and without
// them, in groups of rays on one face and in groups whose rays meet different faces.
TEST(SelvariumProjection, RaysOnAndBesidePixelEdgesMeetThePlainPixels) {
	const float sizes[] = { 1.0f, 0.75f, 0.3f, 1.7f, ldexpf(1.0f, 100), 3.0e38f, ldexpf(1.0f, -100), 1.0e-38f, 3.0e-42f };
	// Pixel edges as face coordinates in [-1, 1]: k / 256 - 1 is the left edge of pixel k of a
	// face 512 pixels wide, 2 k / 511 - 1 of one 511 wide; -1 and 1 are the face's edges.
	Common::Array<float> edges;
	for (int k : { 0, 1, 2, 127, 128, 255, 256, 257, 383, 384, 510, 511, 512 }) {
		edges.push_back((float)k / 256.0f - 1.0f);
		edges.push_back((float)(2.0 * k / 511.0 - 1.0));
	}
	Common::Array<float> rays[3];
	for (float size : sizes) {
		for (int axis = 0; axis < 3; axis++) {
			for (float sign : { 1.0f, -1.0f }) {
				for (uint e = 0; e < edges.size(); e++) {
					for (int step = -2; step <= 2; step++) {
						// The edge in one of the other components (the nearest floats to
						// edge * size and their neighbours), another edge in the third.
						const float near = floatSteps(edges[e] * size, step);
						const float other = edges[(e * 7 + 3) % edges.size()] * size;
						float c[3];
						c[axis] = sign * size;
						c[(axis + 1) % 3] = (e & 1) ? near : other;
						c[(axis + 2) % 3] = (e & 1) ? other : near;
						for (int k = 0; k < 3; k++)
							rays[k].push_back(c[k]);
					}
				}
			}
		}
	}
	while (rays[0].size() % 8 != 0)
		for (int k = 0; k < 3; k++)
			rays[k].push_back(rays[k][0]);
	const uint n = rays[0].size();
	// The same rays again, each group of eight taken from all over the first ones.
	for (uint i = 0; i < n; i++) {
		const uint from = (i % 8) * (n / 8) + i / 8;
		for (int k = 0; k < 3; k++)
			rays[k].push_back(rays[k][from]);
	}
	const struct Layout {
		float cube;
		bool ascii;
		int pitch;
	} layouts[] = { { 512.0f, false, 256 }, { 511.0f, false, 256 }, { 511.0f, true, 320 }, { 512.0f, true, 300 } };
	for (const Layout &l : layouts) {
		for (bool wide : { false, true }) {
			Common::Array<uint32> at(rays[0].size());
			projectRays(rays[0].data(), rays[1].data(), rays[2].data(), (int)at.size(), l.cube, l.ascii, l.pitch, wide,
			            at.data());
			for (uint i = 0; i < at.size(); i++)
				EXPECT_EQ(plainIndex(rays[0][i], rays[1][i], rays[2][i], l.cube, l.ascii, l.pitch), at[i])
				    << "ray " << i << " (" << rays[0][i] << ", " << rays[1][i] << ", " << rays[2][i] << ") cube " << l.cube
				    << " pitch " << l.pitch << " wide " << wide;
		}
	}
}

// A camera's first frame draws each band of eight rows as its indices are made; the frames after
// it read the table kept for the camera. Both show the same pixels, with waves too (where two
// rows of a band go to one row of the screen, the later row's pixels stay), on the wide
// registers and without them, in views narrower than the columns in flight between the two
// steps and views ending in a short column pair or a short band, of a camera that magnifies the
// picture (whose wider views read spans of 16-bit pixels from windows of it) and one that does
// not; without waves, the plain projection.
TEST(SelvariumProjection, AFirstFrameShowsWhatTheKeptTableShows) {
	const Camera cameras[] = { { 0.4f, -1.3f, 1.2f }, { 0.05f, -(float)M_PI / 2 + 0.2f, 0.35f } };
	const struct Size {
		int w, h;
	} sizes[] = { { 1, 8 }, { 2, 9 }, { 3, 16 }, { 7, 8 }, { 8, 17 }, { 9, 8 }, { 10, 24 }, { 11, 15 },
		          { 13, 8 }, { 14, 33 }, { 17, 40 }, { 33, 23 }, { 64, 48 } };
	const Graphics::PixelFormat formats[] = { Graphics::PixelFormat::createFormatARGB32(),
	                                          Graphics::PixelFormat::createFormatRGB565() };
	for (const Graphics::PixelFormat &format : formats) {
		for (bool wide : { true, false }) {
			WideProjection choice(wide);
			for (bool waves : { false, true }) {
				VR vr;
				numberPicture(vr, format, 0x6D6D);
				if (waves)
					vr.showWaves();
				for (const Camera &c : cameras) {
					for (const Size &size : sizes) {
						Graphics::Screen first(size.w, size.h, format), later(size.w, size.h, format);
						Graphics::ManagedSurface plain(size.w, size.h, format);
						plainProjection(vr, plain.rawSurface(), c.ax, c.ay, c.zoom);
						for (float dt : { 0.0f, 0.11f, 0.23f, 0.5f }) {
							// Another camera moves the waves on; the camera of the view is new again.
							vr.render(first, 3.0f, -1.0f, 1.0f, dt, nullptr);
							first.clear(0);
							later.clear(0);
							vr.render(first, c.ax, c.ay, c.zoom, 0.0f, nullptr);
							vr.render(later, c.ax, c.ay, c.zoom, 0.0f, nullptr);
							EXPECT_EQ(0, differingPixels(first.rawSurface(), later.rawSurface()))
							    << size.w << "x" << size.h << " dt " << dt << " waves " << waves << " wide " << wide
							    << " bpp " << (int)format.bytesPerPixel << " zoom " << c.zoom;
							if (!waves) {
								EXPECT_EQ(0, differingPixels(first.rawSurface(), plain.rawSurface()))
								    << size.w << "x" << size.h << " wide " << wide << " bpp " << (int)format.bytesPerPixel
								    << " zoom " << c.zoom;
							}
						}
					}
				}
			}
		}
	}
}

// A still camera keeps its table from its second frame on, reads through it on the third and
// through its compact form from the fourth: every frame of a camera held still, over a picture
// that changes every frame, is the plain projection of the picture it shows, whichever frames
// draw outlines, use the wide registers or show a picture of the other pixel size.
TEST(SelvariumProjection, EveryFrameOfAStillCameraShowsItsPicture) {
	const float pi = (float)M_PI;
	Common::Array<RegionRecord> nowhere;
	nowhere.push_back(RegionRecord{ 0.0f, 0.0f, 0.0f, 0.0f });
	Common::Array<byte> file = writeRegionFile(1, nowhere);
	Common::MemoryReadStream stream(file.data(), file.size());
	const RegionSet regions(stream, true, 1);
	const struct Camera {
		const char *what;
		float ax, ay, zoom;
		int w, h;
	} cameras[] = {
		// Spans read from windows of the picture, and spans too far apart for 16-bit offsets.
		{ "magnified", 0.0f, -pi / 2 + 0.05f, 0.5f, 96, 24 },
		{ "a wide view at eighth turns", pi / 2, -3 * pi / 4, 3 * pi / 4, 163, 20 },
	};
	// A frame: o outlines, n without the wide registers, 4 a picture of 32-bit pixels, t the
	// camera turned a little, w anything else.
	const struct Case {
		const char *what;
		const char *frames;
	} cases[] = {
		{ "frames read again through the compact form", "wwwwww" },
		{ "outlines on the frame that keeps the table", "wowwww" },
		{ "outlines on the frames that would read the table", "wwooooww" },
		{ "outlines between the table's first read and the compact form", "wwwowww" },
		{ "the compact form made without the wide registers, read on them", "wwwnww" },
		{ "the compact form made on the wide registers, read without them", "wwwwnn" },
		{ "a picture of 32-bit pixels after spans read from windows, and back", "wwww44ww" },
		{ "32-bit pixels from the first frame, then 16-bit ones", "44444ww" },
		{ "another camera held still after the compact form was made, and back", "wwwwwtttttwwwww" },
	};
	for (const Camera &cam : cameras) {
		for (const Case &c : cases) {
			VR vr;
			uint32 seed = 0x2468;
			for (int f = 0; c.frames[f]; f++) {
				const char kind = c.frames[f];
				const Graphics::PixelFormat format = kind == '4' ? Graphics::PixelFormat::createFormatARGB32()
				                                                 : Graphics::PixelFormat::createFormatRGB565();
				// Another picture every frame: the reads must be of this one.
				numberPicture(vr, format, seed);
				seed += 0x1111;
				vr.pictureChanged();
				Graphics::Screen screen(cam.w, cam.h, format);
				Graphics::ManagedSurface plain(cam.w, cam.h, format);
				const float ax = kind == 't' ? cam.ax + 0.25f : cam.ax;
				{
					WideProjection choice(kind != 'n');
					vr.render(screen, ax, cam.ay, cam.zoom, 0.0f, kind == 'o' ? &regions : nullptr);
				}
				plainProjection(vr, plain.rawSurface(), ax, cam.ay, cam.zoom);
				EXPECT_EQ(0, differingPixels(screen.rawSurface(), plain.rawSurface()))
				    << cam.what << ": " << c.what << ", frame " << f + 1;
			}
		}
	}
}

// A still camera's kept table, and its compact form, serve only the view they were made for: a
// change of any one thing they were made for (the camera's turn, pitch or field of view, the
// view's width or height, the picture's row pitch, face width or tag style) or of the picture's
// pixel size, held for frames enough to keep and compact a table of its own, then undone, shows
// the plain projection of the picture in every frame, each frame told that the picture changed:
// on the 512-bit registers, on the 256-bit ones alone and without them. The views read spans from
// windows of the picture, through 16-bit offsets and from the table itself, and end in a short
// span, pair of columns or band where the change makes them so.
TEST(SelvariumProjection, AKeptTableServesOnlyTheViewItWasMadeFor) {
	const float pi = (float)M_PI;
	struct Settings {
		float ax, ay, zoom;
		int w, h, pitch;
		bool face511, ascii, pixels32;
	};
	const Settings bases[] = {
		{ 0.0f, -pi / 2 + 0.05f, 0.5f, 96, 24, 256, false, false, false },
		{ pi / 2, -3 * pi / 4, 3 * pi / 4, 64, 16, 256, false, false, false },
	};
	const struct Case {
		const char *what;
		void (*change)(Settings &);
	} cases[] = {
		{ "turned", [](Settings &s) { s.ax += 0.3f; } },
		{ "tilted", [](Settings &s) { s.ay += 0.2f; } },
		{ "zoomed", [](Settings &s) { s.zoom *= 0.8f; } },
		{ "narrower", [](Settings &s) { s.w -= 5; } },
		{ "lower", [](Settings &s) { s.h -= 3; } },
		{ "rows of the picture farther apart", [](Settings &s) { s.pitch = 300; } },
		{ "faces 511 pixels wide", [](Settings &s) { s.face511 = true; } },
		{ "the other tag style", [](Settings &s) { s.ascii = true; } },
		{ "32-bit pixels", [](Settings &s) { s.pixels32 = true; } },
	};
	for (int way = 0; way < 3; way++) {
		WideProjection wide(way != 2);
		WidestProjection widest(way == 0);
		for (const Settings &base : bases) {
			for (const Case &c : cases) {
				Settings changed = base;
				c.change(changed);
				VR vr;
				uint32 seed = 0x6A6A;
				numberPicture(vr, Graphics::PixelFormat::createFormatRGB565(), seed);
				// Base frames, frames of the change, then base frames again: enough of each for the
				// table to be kept, read and read through its compact form.
				const char *const phases = "bbbbbcccccbbbb";
				for (int f = 0; phases[f]; f++) {
					const Settings &s = phases[f] == 'c' ? changed : base;
					const Graphics::PixelFormat format = s.pixels32 ? Graphics::PixelFormat::createFormatARGB32()
					                                                : Graphics::PixelFormat::createFormatRGB565();
					if (vr.surface->format != format)
						numberPicture(vr, format, ++seed);
					vr.pictureChanged();
					vr.faceWidth511 = s.face511;
					vr.asciiIds = s.ascii;
					Common::ScopedPtr<PictureAtPitch> wider;
					if (s.pitch != 256)
						wider.reset(new PictureAtPitch(vr, s.pitch));
					Graphics::Screen screen(s.w, s.h, format);
					Graphics::ManagedSurface plain(s.w, s.h, format);
					vr.render(screen, s.ax, s.ay, s.zoom, 0.0f, nullptr);
					plainProjection(vr, plain.rawSurface(), s.ax, s.ay, s.zoom);
					EXPECT_EQ(0, differingPixels(screen.rawSurface(), plain.rawSurface()))
					    << c.what << ", camera (" << base.ax << ", " << base.ay << "), way " << way << ", frame "
					    << f + 1;
				}
			}
		}
	}
}

// A still camera with waves, whose rows move so that two rows of the view can go to one row of
// the screen (the later one's pixels staying), shows in every frame through the table it kept and
// its compact form what its first frame showed as it worked the projection out: on the 512-bit
// registers, on the 256-bit ones alone and without them, for both pixel sizes, in views read from
// windows of the picture and from the indices of their pixels, ending in short columns and rows.
TEST(SelvariumProjection, AStillCameraWithWavesShowsWhatItsFirstFrameShowed) {
	const float pi = (float)M_PI;
	const struct Camera {
		const char *what;
		float ax, ay, zoom;
		int w, h;
	} cameras[] = {
		{ "magnified", 0.0f, -pi / 2 + 0.05f, 0.5f, 96, 24 },
		{ "a wide view at eighth turns", pi / 2, -3 * pi / 4, 3 * pi / 4, 163, 45 },
		{ "across a seam of faces, looking up", 0.7f, -1.2f, 0.39f, 150, 17 },
	};
	const Graphics::PixelFormat formats[] = { Graphics::PixelFormat::createFormatARGB32(),
	                                          Graphics::PixelFormat::createFormatRGB565() };
	for (int way = 0; way < 3; way++) {
		WideProjection wide(way != 2);
		WidestProjection widest(way == 0);
		for (const Graphics::PixelFormat &format : formats) {
			for (const Camera &cam : cameras) {
				VR vr;
				numberPicture(vr, format, 0x3A3A);
				vr.showWaves();
				Graphics::Screen first(cam.w, cam.h, format), later(cam.w, cam.h, format);
				// Another camera moves the waves on to where rows of the view meet on the screen; they
				// stay there from then on.
				vr.render(first, 3.0f, -1.0f, 1.0f, 0.66f, nullptr);
				first.clear(0);
				vr.render(first, cam.ax, cam.ay, cam.zoom, 0.0f, nullptr);
				for (int frame = 2; frame <= 6; frame++) {
					later.clear(0);
					vr.pictureChanged();
					vr.render(later, cam.ax, cam.ay, cam.zoom, 0.0f, nullptr);
					EXPECT_EQ(0, differingPixels(first.rawSurface(), later.rawSurface()))
					    << cam.what << ", way " << way << ", bpp " << (int)format.bytesPerPixel << ", frame " << frame;
				}
			}
		}
	}
}

// Views that magnify the picture at a slant, so that a group of eight pixels of a row of the view
// lies on two, three or more rows of the picture, and across seams of quadrant tiles and faces:
// a still camera's kept table reads spans of them from up to three windows of the picture a
// group, spans of 16-bit offsets and spans from the table itself. Every frame, over a picture
// that changes every frame, is the plain projection of it, on the wide registers, without them,
// and with the compact form made on the one and read on the other; the views end in whole spans
// of a row and in a short one.
TEST(SelvariumProjection, AStillCameraReadsGroupsOfUpToThreeWindowsAsThePlainProjection) {
	const struct Camera {
		const char *what;
		float ax, ay, zoom;
		int w, h;
	} cameras[] = {
		{ "across a seam of faces, looking up", 0.7f, -1.2f, 0.39f, 160, 40 },
		{ "the same, ending in a short span", 0.7f, -1.2f, 0.39f, 150, 17 },
		{ "steeply across the picture's rows", 0.4f, -2.0f, 0.35f, 96, 16 },
		{ "across the edge of two side faces", 0.78f, -1.57f, 0.3f, 96, 16 },
	};
	// A frame: n without the wide registers, w on them.
	const char *const runs[] = { "wwwwww", "wwwwnn", "nnnnww" };
	for (const Camera &cam : cameras) {
		for (const char *run : runs) {
			VR vr;
			uint32 seed = 0x0F0F;
			for (int f = 0; run[f]; f++) {
				const Graphics::PixelFormat format = Graphics::PixelFormat::createFormatRGB565();
				numberPicture(vr, format, seed);
				seed += 0x0101;
				vr.pictureChanged();
				Graphics::Screen screen(cam.w, cam.h, format);
				Graphics::ManagedSurface plain(cam.w, cam.h, format);
				{
					WideProjection choice(run[f] == 'w');
					vr.render(screen, cam.ax, cam.ay, cam.zoom, 0.0f, nullptr);
				}
				plainProjection(vr, plain.rawSurface(), cam.ax, cam.ay, cam.zoom);
				EXPECT_EQ(0, differingPixels(screen.rawSurface(), plain.rawSurface()))
				    << cam.what << ", frames " << run << ", frame " << f + 1;
			}
		}
	}
}

// The engine lends a picture to the VR it shows and takes it back (moving it each way); the
// view that VR keeps is shown again only for the very pixels it was made from, under the same
// camera, on the engine's screen. Every frame is the plain projection of the picture shown.
TEST(SelvariumProjection, AViewIsShownAgainOnlyForThePixelsItWasMadeFrom) {
	const float ax = 0.7f, ay = -1.2f, zoom = (float)M_PI / 2;
	const Graphics::PixelFormat format = Graphics::PixelFormat::createFormatRGB565();
	enum Between {
		kNothing,
		kChangedAway,
		kChangedAndShownAway,
		kReplacedAway,
		kOtherShown,
		kOtherTurned,
		kOwnPixelsSet,
		kCloneChanged
	};
	const struct Case {
		const char *what;
		Between between;
	} cases[] = {
		{ "taken back unchanged", kNothing },
		{ "changed while lent out", kChangedAway },
		{ "changed and shown by another VR while lent out", kChangedAndShownAway },
		{ "its pixels put in place through the picture's surface while lent out", kReplacedAway },
		{ "another picture shown under the same camera meanwhile", kOtherShown },
		{ "another picture shown under another camera meanwhile", kOtherTurned },
		{ "the showing VR given pixels of its own meanwhile", kOwnPixelsSet },
		{ "a copy of it changed and shown meanwhile", kCloneChanged },
	};
	auto flip = [](VR &vr, uint32 mask) {
		Graphics::Surface &pic = vr.getSurface();
		for (int y = 0; y < pic.h; y++)
			for (int x = 0; x < pic.w; x++)
				pic.setPixel(x, y, (pic.getPixel(x, y) ^ mask) & 0xFFFF);
	};
	for (const Case &c : cases) {
		ViewScreen screen(64, 40, format);
		Graphics::ManagedSurface plain(64, 40, format);
		int frame = 0;
		auto show = [&](VR &vr, float a) {
			frame++;
			vr.render(screen, a, ay, zoom, 0.0f, nullptr);
			plainProjection(vr, plain.rawSurface(), a, ay, zoom);
			EXPECT_EQ(0, differingPixels(screen.rawSurface(), plain.rawSurface())) << c.what << ", frame " << frame;
		};
		VR shown, kept, other;
		numberPicture(kept, format, 0x1234);
		numberPicture(other, format, 0x4321);
		shown = std::move(kept);
		show(shown, ax);
		kept = std::move(shown);
		switch (c.between) {
		case kNothing:
			break;
		case kChangedAway:
			flip(kept, 0x5A5A);
			break;
		case kChangedAndShownAway: {
			flip(kept, 0x5A5A);
			VR elsewhere;
			elsewhere = std::move(kept);
			show(elsewhere, ax);
			kept = std::move(elsewhere);
			break;
		}
		case kReplacedAway:
			numberPicture(kept, format, 0x3333);
			break;
		case kOtherShown:
		case kOtherTurned:
			shown = std::move(other);
			show(shown, c.between == kOtherShown ? ax : ax + 0.3f);
			other = std::move(shown);
			break;
		case kOwnPixelsSet:
			numberPicture(shown, format, 0x7777);
			show(shown, ax);
			break;
		case kCloneChanged:
			shown = kept.clone();
			flip(shown, 0xFFFF);
			show(shown, ax);
			break;
		}
		shown = std::move(kept);
		show(shown, ax);
		show(shown, ax);
	}
}

// The waves move on 20 units of their phase a second (5 pi a turn) however long they were
// shown: after 58 hours, or after ten days, as in their first second.
TEST(SelvariumProjection, WavesShownForDaysMoveAsInTheirFirstSecond) {
	const double turn = 5 * M_PI;
	const struct {
		const char *name;
		float phase;
	} cases[] = { { "new", 0.0f }, { "58 hours", 4194304.0f }, { "ten days", 16777216.0f } };
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		VR vr;
		numberPicture(vr, Graphics::PixelFormat::createFormatRGB565(), 0x6D6D);
		vr.showWaves();
		vr.wavePhase = c.phase;
		Graphics::Screen screen(16, 16, Graphics::PixelFormat::createFormatRGB565());
		vr.render(screen, 0.4f, -1.3f, 1.2f, 1.0f / 60, nullptr);
		const double from = vr.wavePhase;
		for (int frame = 0; frame < 59; frame++)
			vr.render(screen, 0.4f, -1.3f, 1.2f, 1.0f / 60, nullptr);
		double moved = fmod(vr.wavePhase - from, turn);
		if (moved < 0)
			moved += turn;
		EXPECT_NEAR(fmod(59 * 20.0 / 60, turn), moved, 0.05);
	}
}
