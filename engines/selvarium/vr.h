#ifndef SELVARIUM_VR_H
#define SELVARIUM_VR_H

#include <math.h>

#include <stdexcept>

#include "common/array.h"
#include "common/hash-str.h"
#include "common/hashmap.h"
#include "common/ptr.h"
#include "common/str.h"
#include "common/stream.h"
#include "common/types.h"
#include "graphics/managed_surface.h"
#include "graphics/pixelformat.h"

namespace Graphics {
class Screen;
}

namespace Selvarium {

// Zigzag scan position k of a picture block to its natural position.
extern const uint8 kVRZigzag[64];

class RegionSet;
class ViewScreen;

// Degrees to radians (script fields of view are in degrees).
float toRadian(float degrees);
// Script angle (8192 units to the full turn) to radians.
float toAngle(int32 value);
// Radians to a script angle, truncated toward zero; -1 for an unlimited (infinite) bound. An
// angle toAngle gave for a unit comes back to that unit (saved and loaded again and again, the
// view neither turns nor narrows its limits).
int32 fromAngle(float radians);

// A float truncated toward zero into int32; values outside the range (and NaN) are clamped
// so that damaged data cannot make the conversion undefined.
int32 truncToInt(float v);

// An angle in radians kept inside a wrap interval [wrapMin, wrapMax) and, optionally, inside
// an allowed range (unlimited: -infinity to +infinity).
class Angle {
public:
	Angle(float value, float wrapMin, float wrapMax);

	float angle() const { return _angle; }
	float rangeMin() const { return _rangeMin; }
	float rangeMax() const { return _rangeMax; }

	static float mod(float x, float lo, float hi);
	// Brings v into the wrap interval; a value outside the allowed range (also when shifted
	// by one wrap span either way) goes to the nearer bound, a tie to rangeMax.
	void set(float v);
	void add(float d) { set(_angle + d); }
	void setRange(float lo, float hi) {
		_rangeMin = lo;
		_rangeMax = hi;
	}
	void resetRange();

protected:
	float _angle;
	float _wrapMin, _wrapMax;
	float _rangeMin, _rangeMax;
};

// Horizontal view angle: [0, 2 pi), unlimited.
class AngleX : public Angle {
public:
	explicit AngleX(float v);
};

// Vertical view angle: [-pi, -0.0001), default range 3 pi/8 either side of the horizon
// (-pi/2). It never wraps over a pole.
class AngleY : public Angle {
public:
	explicit AngleY(float v);
	// Range relative to the horizon.
	void setRange(float lo, float hi);
	void resetRange();
	void add(float d);
};

// Face lookup of a view ray on the picture's cube: returns the face and the coordinates u, v
// in [0, 1] on it. The face numbering depends on the file's tag style.
void cubeFaceLookup(float x, float y, float z, bool asciiIds, float &u, float &v, int &face);
// The rays of a w x h view turned by ax, ay with the field of view zoom: the ray of pixel
// (x, y) is origin plus y times down plus x times right, each step added one at a time.
struct ViewRays {
	float origin[3], right[3], down[3];
};
ViewRays viewRays(float ax, float ay, float zoom, int w, int h);
// Whether the 360-degree projection now works on the processor's wider vector registers (as
// useWideLanes chooses); either way it gives the same pixels.
bool wideProjection();
// The picture indices, in a picture of that row pitch, of n rays (x[i], y[i], z[i]) as the
// projection works them out for the pixels of a band of eight rows: each group of eight rays
// a column (a ray a row), the groups neighbouring columns; the eight rows at once on the wide
// registers when wide is set and the processor has them, else four at a time. n is a multiple
// of 8.
void projectRays(const float *x, const float *y, const float *z, int n, float cube, bool ascii, int picturePitch,
                 bool wide, uint32 *at);
// The colour cycle of the hot-spot outlines: hue h (six units to the full cycle).
uint32 hueColor(const Graphics::PixelFormat &format, float h);

// Quantiser tables (luminance 64 entries, then chrominance 64) for a picture quality.
// Quality 0 is invalid: fatal.
void buildQuantTables(int32 quality, int32 tables[128]);
// The low n bits of v in reverse order.
uint32 reverseBits(uint32 v, uint n);
byte clampByte(int32 v);
uint32 yuvToColor(const Graphics::PixelFormat &format, int32 y, int32 u, int32 v);

// Whether pictures are decoded and the 360-degree view projected with the x86 processor's 256-bit
// registers (the default where it has them: the inverse transform, the diffusion of whole 16-bit
// pictures, the projection's rays, a still camera's reads from windows of the picture through its
// kept table; with them, its other reads on the 128-bit ones) or with the portable code, which
// gives the same
// pixels: asks for one (the portable code wherever the registers are missing) and gives what was
// in use.
bool useWideLanes(bool use);
// Whether the 360-degree projection, where it works on the 256-bit registers, works out its rays
// sixteen at a time on the 512-bit ones instead where the processor has them (the default), and
// reads a still camera's 16-bit pixels through its kept table in blocks of rows there, with the
// same pixels: asks for it and gives whether it was in use.
bool useWidestLanes(bool use);

// The inverse transform of a plane of dequantised coefficients as the decoder does it (the
// samples of Video::FourXM::idct(plane, 4)).
void inverseTransformVR(int16 plane[64]);

// Damaged picture data. The picture that holds it (VR) turns it into a fatal error naming
// its file.
class VRDataError : public std::runtime_error {
public:
	explicit VRDataError(const Common::String &msg) : std::runtime_error(msg.c_str()) {}
};

NORETURN_PRE void vrDataError(const char *s, ...) GCC_PRINTF(1, 2) NORETURN_POST;

// Decodes a block-DCT picture into surface. part1: frequency table and Huffman symbols;
// part2: coefficient bits, part2Size counting the 4 pad bytes that follow them; part3: one
// DC byte per block plane. blocks: pixel offsets of the blocks to decode (an animation
// frame), or null for the whole picture. Damaged data (an invalid
// code, a symbol above 255, a table that runs out) raises VRDataError.
void decodeVRImage(Graphics::Surface &surface, const byte *part1, uint32 part1Size, const byte *part2,
                   uint32 part2Size, const byte *part3, uint32 part3Size, int32 quality,
                   const Common::Array<uint32> *blocks = nullptr);
// The whole picture as decodeVRImage decodes it into a 16-bit RGB 5-6-5 surface, each colour
// then given in surface's format as Graphics::crossBlit converts it (the surface keeps no
// 16-bit copy).
void decodeVRImageFrom565(Graphics::Surface &surface, const byte *part1, uint32 part1Size, const byte *part2,
                          uint32 part2Size, const byte *part3, uint32 part3Size, int32 quality);

// One panorama picture file: a flat 640x480 picture or a 360-degree cube stored as 24
// quadrant tiles of 256x256 one under the other, plus its named animations.
class VR {
public:
	// A named frame animation of the picture: frames of 8x8 blocks decoded into the picture
	// while it plays; when it ends, a script variable is set to a value.
	struct Animation {
		struct Frame {
			// The block count, block positions, quality and coded parts as stored in the file.
			Common::Array<byte> data;

			// Decodes the frame's blocks into surface; a frame whose parts run past its data
			// is damaged (fatal).
			void render(Graphics::Surface &surface) const;
		};

		Common::String name;
		Common::Array<Frame> frames;
		// Frame to go back to after the last one; negative or past the last frame: play once.
		int32 loopFrame = -1;
		bool active = false;
		// End after the current run instead of looping.
		bool stopRequested = false;
		// Fraction of the next frame's time already passed.
		float elapsed = 0.0f;
		// Frames per second.
		float speed = 25.0f;
		// Index of the next frame to draw.
		uint32 currentFrame = 0;
		Common::String variable;
		int32 value = 0;

		// Advances a playing animation by dt seconds, drawing at most one frame into the
		// picture (none when there is no picture); true when its time for a frame came.
		bool render(Graphics::Surface *picture, float dt);
		// Draws the next frame, then loops or ends (setting the variable).
		void renderNextFrame(Graphics::Surface *picture);
	};

	VR() {}
	VR(VR &&o) { *this = std::move(o); }
	// Another picture with the same pixels, animations and settings.
	VR clone() const;
	VR &operator=(VR &&o);
	~VR();

	// Reads a whole picture file; the surface gets format. Fatal: a wrong magic, two picture
	// chunks, damaged coded data.
	// Errors name the file when a name is given.
	static VR loadStatic(const Graphics::PixelFormat &format, Common::SeekableReadStream &stream,
	                     const Common::String &name = Common::String());
	// The same, but the picture's coded data (its sizes checked) is decoded only when its
	// pixels are first wanted: to draw, copy or change them, to play an animation, or through
	// decodePicture; the surface is empty (0 x 0) until then. A picture that a warp passes
	// straight on is then never decoded and takes no memory for its pixels; damaged coded data
	// is fatal when it is decoded.
	static VR loadDeferred(const Graphics::PixelFormat &format, Common::SeekableReadStream &stream,
	                       const Common::String &name = Common::String());
	// As loadDeferred into 16-bit RGB 5-6-5 pixels, the picture then converted into format
	// (decodeVRImageFrom565), without a 16-bit copy of it being kept.
	static VR loadDeferredFrom565(const Graphics::PixelFormat &format, Common::SeekableReadStream &stream,
	                              const Common::String &name = Common::String());
	// Decodes the pixels that loadDeferred left coded; nothing once they are.
	void decodePicture() const;
	// Gives the picture, while it is coded, the pixels of a picture no longer wanted to decode
	// into, when they are of its size and format (spare is then emptied).
	void offerPixels(Common::ScopedPtr<Graphics::ManagedSurface> &spare);

	bool isVR() const { return vr; }
	bool hasSurface() const { return (bool)surface; }
	// The picture to draw into: the next render projects it again.
	Graphics::Surface &getSurface() {
		decodePicture();
		pictureChanged();
		return surface->rawSurface();
	}
	// Tells render that the picture was written through `surface` since the last frame.
	void pictureChanged() {
		_viewStale = _flatStale = true;
		_asLoaded = false;
		_pictureSerial = 0;
	}
	const Graphics::Surface &getSurface() const {
		decodePicture();
		return surface->rawSurface();
	}
	void showWaves() {
		waves = true;
		_asLoaded = false;
	}
	// True while the pixels, animations and waves are as loadStatic gave them (a copy or a
	// moved picture keeps the mark); drawing into the picture, starting or stopping an animation
	// or the waves take it away.
	bool asLoaded() const { return _asLoaded; }
	// Starts the animation of that name (any case) at speed frames a second, drawing its
	// first frame at once; one already playing goes on unchanged.
	void playAnimation(const Common::String &name, const Common::String &variable, int32 value, float speed);
	// Ends the animation after its last frame (at once in files with four-letter tags).
	void stopAnimation(const Common::String &name);
	// What was changed of a picture since it was as loaded, kept as it was: the pixels of the
	// rows kept before they were drawn into and the animations' and waves' states.
	struct PictureUndo {
		// The rows kept, in order kept, and their pixels one row after another; whether each
		// row of the picture is kept.
		Common::Array<uint32> rows;
		Common::Array<byte> pixels;
		Common::Array<byte> kept;
		// Whether the rows the animations' frames draw into are kept.
		bool animationRows = false;
		// The animations' states (their frames left out).
		Common::Array<Animation> states;
		bool waves = false;
	};
	// The states as they are now, no rows kept (the pixels decoded first).
	PictureUndo startUndo() const;
	// Keeps the rows from..to - 1 (clipped to the picture) that undo does not keep yet.
	void keepRows(PictureUndo &undo, int32 from, int32 to) const;
	// Keeps the rows that the frames of the picture's animations draw into.
	void keepAnimatedRows(PictureUndo &undo) const;
	// Puts back what undo kept: a picture changed since only in the rows kept is then as
	// loaded again.
	void restore(const PictureUndo &undo);
	Animation *findAnimation(const Common::String &name);
	// Whether an animation playing will come to its end and set variable (any case) to value:
	// one that loops without a stop asked for, or plays at no speed, never ends.
	bool animationWillSet(const Common::String &variable, int32 value) const;

	// Draws the picture for the camera (ax, ay, zoom) into screen, with the outlines of
	// regions when it is not null. A 360-degree view under the camera of the last two frames
	// reads each pixel through the table of picture indices made for that camera.
	void render(Graphics::Screen &screen, float ax, float ay, float zoom, float dt, const RegionSet *regions);
	// The same on the engine's screen, which is given back only the areas drawn over since it
	// last showed this picture's view, when the view is unchanged.
	void render(ViewScreen &screen, float ax, float ay, float zoom, float dt, const RegionSet *regions);
	// The 360-degree projection into a surface of the screen's pixel type (uint16 or uint32).
	template<typename PixelType>
	void renderVR(Graphics::Surface &dst, float ax, float ay, float zoom, float dt, const RegionSet *regions);

	Common::ScopedPtr<Graphics::ManagedSurface> surface;
	bool vr = false;
	Common::Array<Animation> animations;
	float regionPhase = 0.0f;
	bool waves = false;
	float wavePhase = 0.0f;
	bool faceWidth511 = false;
	bool asciiIds = false;
	// The file the picture was read from, for errors about its data.
	Common::String fileName;

private:
	// The coded picture of a file read by loadDeferred, until it is decoded into the surface.
	struct CodedPicture {
		Common::Array<byte> payload;
		uint32 symbolsSize, bitsSize;
		int32 quality;
		// Decoded by decodeVRImageFrom565.
		bool from565;
		// The picture's size and pixels, which its surface takes when it is decoded.
		int16 w, h;
		Graphics::PixelFormat format;
		// The surface already has pixels of that size and format (offerPixels).
		bool sized = false;
	};
	mutable Common::ScopedPtr<CodedPicture> _coded;

	static VR load(const Graphics::PixelFormat &format, Common::SeekableReadStream &stream, bool deferred,
	               const Common::String &name, bool from565);
	void readChunks(const Graphics::PixelFormat &format, Common::SeekableReadStream &stream, bool deferred,
	                bool from565);
	// Ends the game on damaged data of this picture, naming its file.
	NORETURN_PRE void damaged(const VRDataError &e) const NORETURN_POST;
	// Takes the flags and phases of another picture.
	void copySettings(const VR &o);
	// The projection for one screen, made again only when the camera, the picture or the
	// screen changed since it was made.
	void renderCachedVR(Graphics::Screen &screen, ViewScreen *viewScreen, float ax, float ay, float zoom);
	void renderOn(Graphics::Screen &screen, ViewScreen *viewScreen, float ax, float ay, float zoom, float dt,
	              const RegionSet *regions);

	// Whether the table of picture indices was made for this view size, camera and picture
	// layout (the picture's row pitch in pixels and the face width and tag style).
	bool projectionFits(int w, int h, float ax, float ay, float zoom, int picturePitch) const;

	// The picture index of every pixel of the last projection kept (_projectionMade), row after
	// row; what the last projection, kept or not, was made for. It does not depend on the
	// picture's pixels.
	Common::Array<uint32> _projection;
	// The indices of one band of rows, for a projection that the table does not keep.
	Common::Array<uint32> _projectionBand;
	// The kept table again in the order the pixels are read, for the frames of a still camera:
	// for each band, each span of the rows' pixels read together and each row, the span's
	// lowest index (_projectionSpanBase) and each pixel's index less it in 16 bits
	// (_projectionOffsets). A span whose indices lie too far apart for 16 bits (its base is
	// kWideSpan) is read from its indices in _projectionWideSpans, in the order they are read; one
	// of 16-bit pixels within few enough rows of the picture,
	// from windows of it (its base has kWindowedSpan set, see vr.cpp). Kept with the table when
	// _projectionCompact is set, and made (_projectionCompactMade) by the second frame that reads
	// the table (_projectionReadOnce: a frame has).
	Common::Array<uint32> _projectionSpanBase;
	Common::Array<uint64> _projectionOffsets;
	Common::Array<uint32> _projectionWideSpans;
	bool _projectionCompact = false;
	bool _projectionCompactMade = false;
	bool _projectionReadOnce = false;
	// Whether the compact form has spans read from windows of the picture.
	bool _projectionWindowed = false;
	// The kept table in blocks of rows read from windows of the picture, for 16-bit pixels on the
	// 512-bit registers (see blockBand in vr.cpp), and what its blocks keep aside (the windows of
	// some, the indices of others): made (_projectionBlocksMade) by the first frame of such pixels
	// that reads the compact form.
	Common::Array<uint32> _projectionBlocks;
	Common::Array<uint32> _projectionBlockAside;
	bool _projectionBlocksMade = false;
	bool _projectionMade = false;
	int _projectionW = 0, _projectionH = 0, _projectionPitch = 0;
	float _projectionAx = 0.0f, _projectionAy = 0.0f, _projectionZoom = 0.0f, _projectionCube = 0.0f;
	bool _projectionAscii = false;

	// The last projection on the engine's screen (without outlines or waves) and what it was
	// made from.
	Graphics::ManagedSurface _view;
	float _viewAx = 0.0f, _viewAy = 0.0f, _viewZoom = 0.0f;
	// The picture's pixels it was made from, and their serial (see _pictureSerial).
	const void *_viewPicture = nullptr;
	uint32 _viewPictureSerial = 0;
	bool _viewStale = true;
	// Names the pixels of _view (see ViewScreen::layView).
	uint32 _viewSerial = 0;
	// A flat picture is its own view: its pixels, whether they changed since, and their serial.
	const void *_flatPicture = nullptr;
	bool _flatStale = true;
	uint32 _flatSerial = 0;
	bool _asLoaded = false;
	// The first animation of each name, ignoring case, for the first _animationsIndexed
	// animations; remade when the list has changed.
	Common::HashMap<Common::String, uint32, Common::IgnoreCase_Hash, Common::IgnoreCase_EqualTo> _animationIndex;
	uint32 _animationsIndexed = 0;
	bool _animationIndexValid = false;
	// Names the picture's pixels once a view is made from them, and goes with them when the
	// picture is moved into another VR: a view that one made from the same pixels (its camera
	// unchanged) is shown again. 0 (no name) until then and whenever they may have changed.
	uint32 _pictureSerial = 0;

	VR(const VR &) = delete;
	VR &operator=(const VR &) = delete;
};

} // End of namespace Selvarium

#endif
