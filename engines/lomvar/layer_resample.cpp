// Resampling and compositing of RGBA text layers (see layer_resample.h). The resampler does no
// work where the result cannot change: only source rows inside the layer's non-transparent
// bounds, only output rows and columns whose windows touch them, a repeated row copied, and runs
// of one colour in an opaque layer summed with one multiplication.

#include <math.h>

#include "common/array.h"
#include "common/rect.h"

#include "lomvar/layer_resample.h"

namespace Lomvar {

namespace {

// Weights carry 22 fraction bits, so 1.0 is 4194304. kHalfUnit is half of that; each accumulator
// starts from it so that the shift in clip8 rounds to nearest instead of down.
const int32 kWeightOne = 1 << 22;
const int64 kHalfUnit = 1 << 21;

// Both kernels have negative lobes, so a sum beside a hard edge can land below 0 or above 255. The
// clamp is what keeps the later cast to byte from wrapping.
int32 clip8(int64 v) {
	const int64 shifted = v >> 22;
	return (int32)CLIP<int64>(shifted, 0, 255);
}

// Cubic convolution with coefficient -0.5. The pieces meet at 0 for a distance of 1, and the outer
// one is negative: bicubicKernel(1.5) is -0.0625.
double bicubicKernel(double x) {
	const double a = fabs(x);
	if (a < 1.0)
		return (1.5 * a - 2.5) * a * a + 1.0;
	if (a < 2.0)
		return (((a - 5.0) * a + 8.0) * a - 4.0) * -0.5;
	return 0.0;
}

double lanczos3Kernel(double x) {
	// At 0 the formula below would divide 0 by 0, and the NaN would spread through the sum to the
	// whole window.
	if (x == 0.0)
		return 1.0;
	if (fabs(x) >= 3.0)
		return 0.0;
	const double p = M_PI * x;
	return (sin(p) / p) * (sin(p / 3.0) / (p / 3.0));
}

struct ResampleCoefficients {
	// The stride of weights, and an upper limit for a window's count; slots past the count stay 0.
	int taps = 0;
	Common::Array<int> windows; // first, count per output index
	Common::Array<int32> weights; // taps per output index
};

// Maps each output pixel's centre into the source and weighs the pixels around it. Reducing 8 to 4
// with the bicubic gives scale 2, support 4 and 9 taps; output 0 has its centre at 1.0, so its
// window -2 to 5 is cut to first 0, count 5.
ResampleCoefficients computeResampleCoefficients(int inputSize, int outputSize, bool lanczos) {
	ResampleCoefficients table;
	const double scale = (double)inputSize / outputSize;
	// A reduction widens the kernel to cover all the source pixels that merge into one. When
	// enlarging, it keeps its natural width.
	const double filterScale = MAX(scale, 1.0);
	const double support = (lanczos ? 3.0 : 2.0) * filterScale;
	table.taps = (int)ceil(support) * 2 + 1;
	table.windows.resize(2 * outputSize);
	table.weights.resize((uint32)outputSize * table.taps, 0);
	Common::Array<double> w(table.taps);
	for (int i = 0; i < outputSize; i++) {
		const double center = (i + 0.5) * scale;
		int first = (int)(center - support + 0.5);
		if (first < 0)
			first = 0;
		int end = (int)(center + support + 0.5);
		if (end > inputSize)
			end = inputSize;
		const int count = MIN(MAX(end - first, 0), table.taps);
		double sum = 0.0;
		for (int k = 0; k < count; k++) {
			const double x = (k + first - center + 0.5) / filterScale;
			w[k] = lanczos ? lanczos3Kernel(x) : bicubicKernel(x);
			sum += w[k];
		}
		table.windows[2 * i] = first;
		table.windows[2 * i + 1] = count;
		for (int k = 0; k < count; k++) {
			// Dividing by the sum makes the weights add up to about one even where the window was
			// cut at a border; without it the edges would change in brightness.
			const double v = sum != 0.0 ? w[k] / sum : w[k];
			// The cast truncates toward zero, so the half is added away from zero for either sign.
			table.weights[(uint32)i * table.taps + k] = (int32)(v < 0 ? v * kWeightOne - 0.5 : v * kWeightOne + 0.5);
		}
	}
	return table;
}

// Whether every alpha byte is 255, and the bounds of the pixels whose alpha is not 0.
bool analyzeLayerCoverage(const Graphics::Surface &layer, Common::Rect &bounds) {
	bool opaque = true;
	for (int y = 0; y < layer.h && opaque; y++) {
		const byte *row = (const byte *)layer.getBasePtr(0, y);
		for (int x = 0; x < layer.w; x++) {
			if (row[4 * x + 3] != 255) {
				opaque = false;
				break;
			}
		}
	}
	if (opaque) {
		bounds = Common::Rect(0, 0, layer.w, layer.h);
		return true;
	}
	// The bounds start inside out, so a layer with no visible pixel keeps left >= right and yields
	// an empty rectangle. A single visible pixel at (3, 2) yields (3, 2, 4, 3).
	int left = layer.w, top = layer.h, right = 0, bottom = 0;
	for (int y = 0; y < layer.h; y++) {
		const byte *row = (const byte *)layer.getBasePtr(0, y);
		for (int x = 0; x < layer.w; x++) {
			if (row[4 * x + 3] != 0) {
				left = MIN(left, x);
				right = MAX(right, x + 1);
				top = MIN(top, y);
				bottom = MAX(bottom, y + 1);
			}
		}
	}
	bounds = left < right ? Common::Rect(left, top, right, bottom) : Common::Rect();
	return false;
}

// The half-open range of output indices whose windows overlap [lo, hi).
void findAffectedOutputRange(const Common::Array<int> &windows, int outputCount, int lo, int hi, int &first, int &end) {
	// With no overlap these values stand, and first >= end tells the caller that the range is
	// empty.
	first = outputCount;
	end = 0;
	for (int i = 0; i < outputCount; i++) {
		const int start = windows[2 * i];
		if (start < hi && lo < start + windows[2 * i + 1]) {
			first = MIN(first, i);
			end = i + 1;
		}
	}
}

// Colours are weighted by their alpha before summing, so the hidden colour of a transparent pixel
// cannot bleed into its neighbours. The output stays premultiplied for the column pass.
void convolvePremultipliedRow(const byte *row, int first, int count, const int32 *weights, byte *out) {
	int64 acc[4] = { kHalfUnit, kHalfUnit, kHalfUnit, kHalfUnit };
	for (int j = 0; j < count; j++) {
		const byte *p = row + 4 * (first + j);
		const uint32 a = p[3];
		acc[0] += (int64)weights[j] * mul255(p[0], a);
		acc[1] += (int64)weights[j] * mul255(p[1], a);
		acc[2] += (int64)weights[j] * mul255(p[2], a);
		acc[3] += (int64)weights[j] * a;
	}
	for (int c = 0; c < 4; c++)
		out[c] = (byte)clip8(acc[c]);
}

void convolveOpaqueColumn(const Graphics::Surface &in, int column, int first, int count, const int32 *weights, byte *out) {
	int64 acc[3] = { kHalfUnit, kHalfUnit, kHalfUnit };
	for (int j = 0; j < count; j++) {
		const byte *p = (const byte *)in.getBasePtr(column, first + j);
		for (int c = 0; c < 3; c++)
			acc[c] += (int64)weights[j] * p[c];
	}
	for (int c = 0; c < 3; c++)
		out[c] = (byte)clip8(acc[c]);
	out[3] = 255;
}

// Sums the premultiplied rows, then divides the alpha back out. Red 200 at alpha 128 is stored as
// 100 and returns as 100 * 255 / 128 = 199.
void convolveColumnUnpremultiplied(const Graphics::Surface &in, int column, int first, int count, const int32 *weights,
                                   byte *out) {
	int64 acc[4] = { kHalfUnit, kHalfUnit, kHalfUnit, kHalfUnit };
	for (int j = 0; j < count; j++) {
		const byte *p = (const byte *)in.getBasePtr(column, first + j);
		for (int c = 0; c < 4; c++)
			acc[c] += (int64)weights[j] * p[c];
	}
	int32 v[4];
	for (int c = 0; c < 4; c++)
		v[c] = clip8(acc[c]);
	// Alpha 0 must not reach the division, and 255 would change nothing. The clip is needed
	// because negative weights can leave a colour larger than its alpha.
	if (v[3] != 0 && v[3] != 255) {
		for (int c = 0; c < 3; c++)
			v[c] = CLIP<int32>(v[c] * 255 / v[3], 0, 255);
	}
	for (int c = 0; c < 4; c++)
		out[c] = (byte)v[c];
}

Graphics::Surface *resampleRgbaLayer(const Graphics::Surface &layer, int width, int height, bool lanczos) {
	Graphics::Surface *result = new Graphics::Surface();
	result->create((int16)width, (int16)height, layer.format);
	// Pixels that no later step writes keep this transparent black, which is also what the early
	// returns below hand back.
	for (int y = 0; y < height; y++)
		memset(result->getBasePtr(0, y), 0, (size_t)width * 4);
	if (width <= 0 || height <= 0 || layer.w <= 0 || layer.h <= 0 || layer.format.bytesPerPixel != 4)
		return result;
	Common::Rect bounds;
	const bool opaque = analyzeLayerCoverage(layer, bounds);
	if (bounds.isEmpty())
		return result;
	const ResampleCoefficients horizontal = computeResampleCoefficients(layer.w, width, lanczos);
	Common::Array<int32> prefix;
	const int taps = horizontal.taps;
	// Running sums of each window's weights, one more than the taps: weights 1, 2, 3 become 0, 1,
	// 3, 6, and the last two together are 6 - 1 = 5. The row pass uses them for runs of one
	// colour.
	if (opaque) {
		prefix.resize((uint32)width * (taps + 1), 0);
		for (int i = 0; i < width; i++)
			for (int k = 0; k < taps; k++)
				prefix[(uint32)i * (taps + 1) + k + 1] = prefix[(uint32)i * (taps + 1) + k] + horizontal.weights[(uint32)i * taps + k];
	}
	const ResampleCoefficients vertical = computeResampleCoefficients(layer.h, height, lanczos);
	int x0, x1, y0, y1;
	findAffectedOutputRange(horizontal.windows, width, bounds.left, bounds.right, x0, x1);
	findAffectedOutputRange(vertical.windows, height, bounds.top, bounds.bottom, y0, y1);
	if (x0 >= x1 || y0 >= y1)
		return result;

	// The row pass keeps the layer's full height, so the vertical windows index it directly. It
	// must be cleared because the column pass also reads rows and columns that were skipped.
	Graphics::Surface intermediate;
	intermediate.create((int16)width, (int16)layer.h, layer.format);
	for (int y = 0; y < layer.h; y++)
		memset(intermediate.getBasePtr(0, y), 0, (size_t)width * 4);
	// The start value is an empty range, neutral to the MIN and MAX of the column pass, so a
	// skipped row adds no columns.
	Common::Array<int> rangeStart(layer.h, width), rangeEnd(layer.h, 0);
	Common::Array<int> run(layer.w);

	for (int l = bounds.top; l < bounds.bottom; l++) {
		const byte *row = (const byte *)layer.getBasePtr(0, l);
		byte *out = (byte *)intermediate.getBasePtr(0, l);
		// The row above must already be convolved, hence the test against bounds.top. Its column
		// range is copied with it, as the column pass relies on the two agreeing.
		if (l > bounds.top && memcmp(row, layer.getBasePtr(0, l - 1), (size_t)layer.w * 4) == 0) {
			memcpy(out, intermediate.getBasePtr(0, l - 1), (size_t)width * 4);
			rangeStart[l] = rangeStart[l - 1];
			rangeEnd[l] = rangeEnd[l - 1];
			continue;
		}
		int from = x0, to = x1;
		if (!opaque) {
			int firstPixel = bounds.left;
			while (firstPixel < bounds.right && row[4 * firstPixel + 3] == 0)
				firstPixel++;
			if (firstPixel >= bounds.right)
				continue;
			int lastPixel = bounds.right - 1;
			// This needs no lower limit: firstPixel has already been found visible, so the scan
			// stops there at the latest.
			while (row[4 * lastPixel + 3] == 0)
				lastPixel--;
			findAffectedOutputRange(horizontal.windows, width, firstPixel, lastPixel + 1, from, to);
			rangeStart[l] = from;
			rangeEnd[l] = to;
		} else {
			// Filled from the right, run[k] is the index just after the stretch of equal pixels
			// that contains k, so a window may begin in the middle of a stretch.
			run[layer.w - 1] = layer.w;
			for (int k = layer.w - 2; k >= 0; k--)
				run[k] = memcmp(row + 4 * k, row + 4 * (k + 1), 4) == 0 ? run[k + 1] : k + 1;
		}
		for (int i = from; i < to; i++) {
			const int first = horizontal.windows[2 * i], count = horizontal.windows[2 * i + 1];
			const int32 *weights = &horizontal.weights[(uint32)i * taps];
			byte *pixel = out + 4 * i;
			if (opaque) {
				const int32 *sums = &prefix[(uint32)i * (taps + 1)];
				int64 acc[3] = { kHalfUnit, kHalfUnit, kHalfUnit };
				for (int k = first; k < first + count;) {
					// A stretch is cut at the window's end. For a window 4 to 9 with a colour
					// change at 7, the steps are sums[3] - sums[0] and sums[5] - sums[3]. The
					// integer result equals that of adding tap by tap.
					const int e = MIN(run[k], first + count);
					const int64 weight = (int64)sums[e - first] - sums[k - first];
					for (int c = 0; c < 3; c++)
						acc[c] += weight * row[4 * k + c];
					k = e;
				}
				for (int c = 0; c < 3; c++)
					pixel[c] = (byte)clip8(acc[c]);
				pixel[3] = 255;
			} else {
				convolvePremultipliedRow(row, first, count, weights, pixel);
			}
		}
	}

	for (int m = y0; m < y1; m++) {
		const int first = vertical.windows[2 * m], count = vertical.windows[2 * m + 1];
		const int32 *weights = &vertical.weights[(uint32)m * vertical.taps];
		int from = x0, to = x1;
		// Joins the column ranges of the rows in this window; outside them those rows hold only
		// zeros. If all are empty, from stays at width and to at 0, and no column is computed.
		if (!opaque) {
			from = width;
			to = 0;
			for (int r = first; r < first + count; r++) {
				from = MIN(from, rangeStart[r]);
				to = MAX(to, rangeEnd[r]);
			}
		}
		byte *out = (byte *)result->getBasePtr(0, m);
		for (int c = from; c < to; c++) {
			if (opaque)
				convolveOpaqueColumn(intermediate, c, first, count, weights, out + 4 * c);
			else
				convolveColumnUnpremultiplied(intermediate, c, first, count, weights, out + 4 * c);
		}
	}
	// A Graphics::Surface does not release its pixels when it goes out of scope. The earlier
	// returns all come before it is created.
	intermediate.free();
	return result;
}

} // End of anonymous namespace

Graphics::Surface *downscaleRgbaLayerBicubic(const Graphics::Surface &layer, int width, int height) {
	return resampleRgbaLayer(layer, width, height, false);
}

// The wider kernel reads more source: halving a size takes 13 taps here against 9 for the bicubic.
Graphics::Surface *downscaleRgbaLayerLanczos(const Graphics::Surface &layer, int width, int height) {
	return resampleRgbaLayer(layer, width, height, true);
}

void alphaCompositeRgbaLayer(Graphics::Surface &target, const Graphics::Surface &layer) {
	const int w = MIN(target.w, layer.w), h = MIN(target.h, layer.h);
	for (int y = 0; y < h; y++) {
		for (int x = 0; x < w; x++) {
			uint8 sa, sr, sg, sb;
			layer.format.colorToARGB(layer.getPixel(x, y), sa, sr, sg, sb);
			// Skipping here also keeps total above 0 in the division below, even over a
			// transparent target.
			if (sa == 0)
				continue;
			if (sa == 255) {
				target.setPixel(x, y, target.format.ARGBToColor(255, sr, sg, sb));
				continue;
			}
			uint8 da, dr, dg, db;
			target.format.colorToARGB(target.getPixel(x, y), da, dr, dg, db);
			// total is 255 times the resulting alpha, and wS is the source's share of it in parts
			// of 32640 (255 * 128). Source alpha 128 over an opaque target gives total 65025, wS
			// 16384 and wD 16256, so 200 over 100 blends to 150. Over a transparent target wS is
			// the full 32640 and the source colour is kept.
			const uint32 m = (uint32)da * (255 - sa);
			const uint32 total = (uint32)sa * 255 + m;
			const uint32 wS = (uint32)(((uint64)sa * 8323200) / total);
			const uint32 wD = 32640 - wS;
			auto blend = [&](uint32 s, uint32 d) { return (uint8)(div255(s * wS + d * wD + 16384) >> 7); };
			target.setPixel(x, y, target.format.ARGBToColor((uint8)div255Round(total), blend(sr, dr), blend(sg, dg), blend(sb, db)));
		}
	}
}

} // End of namespace Lomvar
