#ifndef VEMRA_MOVIE_H
#define VEMRA_MOVIE_H

// Movies of the run file: chunks with a 12-byte header (type, subtype, flag A, flag B, A, B;
// little-endian) and, for image, palette, sound and MIDI chunks, A stored bytes that unpack to
// B bytes when A and B differ. Images are rectangle records delta-coded onto the screen.

#include "common/array.h"
#include "common/rect.h"
#include "common/types.h"

namespace Graphics {
class Screen;
struct Surface;
}

namespace Vemra {

class GameFile;
class SystemProc;
class VemraEngine;

class MoviePlayer {
public:
	enum ChunkType {
		kChunkControl = 0,
		kChunkImage = 1,
		kChunkPalette = 2,
		kChunkSound = 3,
		kChunkMidi = 4
	};
	enum Result {
		kFail = 0,
		kContinue = 1,
		kSkip = 2,
		kStop = 3
	};
	enum {
		kEndA = 0x563D2D5B,
		kEndB = 0x5D2D3D53
	};

	MoviePlayer();

	bool playMovie(GameFile *file, uint32 offset, VemraEngine *engine);

	bool init(GameFile *file, uint32 offset, VemraEngine *engine);
	bool readHdr();
	bool readCompressed(Common::Array<byte> &buffer);
	int processControlChunk();
	int processImageChunk();
	int processPaletteChunk();
	int processSoundChunk();
	int proccessMidiChunk();
	// Each draws one rectangle record's pixel codes from data position pos and returns the
	// position after them (the data's end when they run out).
	uint32 blit0(const Common::Rect &r, uint32 pos, Graphics::Surface *s);
	uint32 blit1(const Common::Rect &r, uint32 pos, Graphics::Surface *s);
	uint32 blit2(const Common::Rect &r, uint32 pos, Graphics::Surface *s);
	uint32 blit3(const Common::Rect &r, uint32 pos, Graphics::Surface *s);
	uint8 processMessages(bool keepInput, uint32 &now);
	// The movie's clock: the engine's unpaused clock, which stands still while the engine is
	// paused (the host's menu open), so that the frames after a pause keep their pace.
	uint32 movieClock() const;
	bool deinit();
	// Ends the movie as failed: warns what failed and keeps the engine's error message.
	bool error(const char *what);

	VemraEngine *engine;
	Graphics::Screen *screen;
	SystemProc *systemProc;
	bool presentRects;
	uint32 lateFrames, frameNumber, startTime;
	bool inLoop;
	uint32 loopCount, loopPos;
	Common::Point origin, size;
	uint32 midiSize, soundSize, paletteSize, imageSize, packedSize, frameTime;
	Common::Array<byte> midiData, soundData, paletteData, imageData, packedData;
	bool midiPlaying, soundPlaying;
	GameFile *file;
	uint8 chunkType, chunkSubtype, chunkFlagA, chunkFlagB;
	uint32 chunkA, chunkB;

private:
	// A pixel of the rectangle gets the byte added; the cursor moves on, row by row.
	struct Cursor;
	void drawRecords(Graphics::Surface *s);
	int pace(bool keyframe);
};

} // End of namespace Vemra

#endif
