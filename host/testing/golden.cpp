/*
 * Compares rendered frames with reference PNG files, and hashes frames for checks that need no
 * file. compareToGolden either rewrites the reference, when the environment asks for it, or reads
 * it back and reports how many pixels differ, where they lie and the first few values. The PNG
 * helpers use libpng's simplified interface with three bytes a pixel.
 */
#include "testing/testing.h"

#include <png.h>
#include <cstdlib>
#include <sstream>

namespace Testing {

// Uses the FNV-1a constants but mixes whole 32-bit values, not bytes, so the results differ from
// the usual byte-wise hash. The size goes in first, so that equal pixels laid out as 2x8 and 4x4
// hash differently.
uint32 pictureHash(const Backends::RGBFrame &frame) {
	uint32 h = 2166136261u;
	auto mix = [&h](uint32 v) { h = (h ^ v) * 16777619u; };
	mix((uint32)frame.width);
	mix((uint32)frame.height);
	for (uint32 p : frame.pixels)
		mix(p);
	return h;
}

// Carries on from the picture's hash, so a change in the palette alone shows too.
uint32 frameHash(const Backends::RGBFrame &frame) {
	uint32 h = pictureHash(frame);
	for (byte b : frame.palette)
		h = (h ^ b) * 16777619u;
	return h;
}

bool writeRGBPng(const Common::String &path, const Backends::RGBFrame &frame) {
	if (frame.width <= 0 || frame.height <= 0 || frame.pixels.size() < (uint32)(frame.width * frame.height))
		return false;
	const Common::Array<byte> rgb = frame.toRGB24();
	png_image image;
	memset(&image, 0, sizeof(image));
	image.version = PNG_IMAGE_VERSION;
	image.width = frame.width;
	image.height = frame.height;
	image.format = PNG_FORMAT_RGB;
	return png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), frame.width * 3, nullptr) != 0;
}

bool readRGBPng(const Common::String &path, Backends::RGBFrame &frame) {
	png_image image;
	memset(&image, 0, sizeof(image));
	image.version = PNG_IMAGE_VERSION;
	if (!png_image_begin_read_from_file(&image, path.c_str()))
		return false;
	// Set between the two read calls: libpng then converts whatever the file holds to RGB, and
	// PNG_IMAGE_SIZE below works out the buffer from this format.
	image.format = PNG_FORMAT_RGB;
	Common::Array<byte> rgb(PNG_IMAGE_SIZE(image));
	if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
		png_image_free(&image);
		return false;
	}
	frame.fromRGB24(rgb.data(), (int)image.width, (int)image.height);
	return true;
}

::testing::AssertionResult compareToGolden(const Backends::RGBFrame &frame, const Common::String &goldenPath) {
	Common::String path = sourcePath(goldenPath);
	const char *update = getenv("TAVRINO_UPDATE_GOLDEN");
	if (update && !strcmp(update, "1")) {
		if (!writeRGBPng(path, frame))
			return ::testing::AssertionFailure() << "cannot write golden " << path.c_str();
		return ::testing::AssertionSuccess() << "golden " << path.c_str() << " rewritten";
	}
	Backends::RGBFrame golden;
	if (!readRGBPng(path, golden))
		return ::testing::AssertionFailure() << "cannot read golden " << path.c_str()
		                                     << " (run with TAVRINO_UPDATE_GOLDEN=1 to create it)";
	// Checked before the loop, which reads the golden at the frame's coordinates.
	if (golden.width != frame.width || golden.height != frame.height)
		return ::testing::AssertionFailure() << "frame is " << frame.width << "x" << frame.height << ", golden "
		                                     << path.c_str() << " is " << golden.width << "x" << golden.height;
	int count = 0;
	// The box starts inside out, so the first differing pixel sets all four sides. Differences at
	// (3, 5) and (7, 2) give x 3..7, y 2..5.
	int minX = frame.width, minY = frame.height, maxX = -1, maxY = -1;
	std::ostringstream firsts;
	for (int y = 0; y < frame.height; y++) {
		for (int x = 0; x < frame.width; x++) {
			uint32 a = frame.pixel(x, y), e = golden.pixel(x, y);
			if (a == e)
				continue;
			if (count < 5)
				firsts << "\n  (" << x << ", " << y << "): expected "
				       << Common::String::format("#%06X", e).c_str() << ", actual " << Common::String::format("#%06X", a).c_str();
			count++;
			minX = MIN(minX, x);
			minY = MIN(minY, y);
			maxX = MAX(maxX, x);
			maxY = MAX(maxY, y);
		}
	}
	if (count == 0)
		return ::testing::AssertionSuccess();
	return ::testing::AssertionFailure() << count << " pixels differ from " << path.c_str() << " within x " << minX << ".." << maxX
	                                     << ", y " << minY << ".." << maxY << "; first ones:" << firsts.str();
}

} // End of namespace Testing
