#ifndef VIDEO_FLIC_DECODER_H
#define VIDEO_FLIC_DECODER_H

#include "video/video_decoder.h"
#include "common/list.h"
#include "common/rect.h"

namespace Video {

// Animations in the FLI (magic 0xAF11) and FLC (0xAF12) formats: 8-bit paletted frames built from
// run-length and delta chunks. The decoder owns the stream it is given, like every decoder.
//
// Frames come out as one full-size CLUT8 surface that each frame updates in place. The delay of
// every frame is the header's speed (milliseconds in FLC files, 1/70 s units in FLI files).
// A chunk that reaches past the end of its frame or of the file ends the video with a warning:
// decodeNextFrame() then returns null and endOfVideo() is true. The ring frame that closes a
// looping file is never shown; rewind() goes back to the first frame.
class FlicDecoder : public VideoDecoder {
public:
	FlicDecoder();
	~FlicDecoder() override;

	bool loadStream(Common::SeekableReadStream *stream) override;

	// Rectangles of the surface changed by the last decoded frame.
	const Common::List<Common::Rect> *getDirtyRects() const;
	void clearDirtyRects();

protected:
	class FlicVideoTrack : public VideoTrack {
	public:
		FlicVideoTrack(Common::SeekableReadStream *stream, uint16 frameCount, uint16 width, uint16 height,
		               uint32 frameDelay, uint32 firstFrameOffset);
		~FlicVideoTrack() override;

		bool endOfTrack() const override;
		bool isRewindable() const override { return true; }
		bool rewind() override;

		uint16 getWidth() const override { return (uint16)_surface.w; }
		uint16 getHeight() const override { return (uint16)_surface.h; }
		Graphics::PixelFormat getPixelFormat() const override { return Graphics::PixelFormat::createFormatCLUT8(); }
		int getCurFrame() const override { return _curFrame; }
		int getFrameCount() const override { return _frameCount; }
		uint32 getNextFrameStartTime() const override { return (uint32)(_curFrame + 1) * _frameDelay; }
		uint32 getFrameTime(int frame) const override { return frame <= 0 ? 0 : (uint32)frame * _frameDelay; }
		uint32 getCurFrameDelay() const override { return _frameDelay; }
		const Graphics::Surface *decodeNextFrame() override;
		const byte *getPalette() const override { return _palette; }
		bool hasDirtyPalette() const override { return _dirtyPalette; }
		void clearDirtyPalette() override { _dirtyPalette = false; }

		const Common::List<Common::Rect> *getDirtyRects() const { return &_dirtyRects; }
		void clearDirtyRects() { _dirtyRects.clear(); }

	private:
		// Each returns false when its data runs out before the chunk says it should.
		bool decodeFrameChunk(const byte *data, uint32 size);
		bool unpackPalette(const byte *data, uint32 size, bool sixBit);
		bool decodeByteRun(const byte *data, uint32 size);
		bool decodeDeltaFLI(const byte *data, uint32 size);
		bool decodeDeltaFLC(const byte *data, uint32 size);
		bool copyFrame(const byte *data, uint32 size);
		void markDirty(int x, int y, int w, int h);
		void endWithWarning(const char *what);

		Common::SeekableReadStream *_stream; // owned by the decoder
		Graphics::Surface _surface;
		byte _palette[768];
		bool _dirtyPalette;
		Common::List<Common::Rect> _dirtyRects;
		int _curFrame;
		int _frameCount;
		uint32 _frameDelay;
		uint32 _firstFrameOffset;
		bool _broken;
		Common::Array<byte> _chunk;
	};
};

} // End of namespace Video

#endif
