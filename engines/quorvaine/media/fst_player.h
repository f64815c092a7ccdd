#ifndef QUORVAINE_MEDIA_FST_PLAYER_H
#define QUORVAINE_MEDIA_FST_PLAYER_H

#include "common/array.h"
#include "common/str.h"
#include "common/types.h"

namespace Graphics {
class Screen;
}

namespace Quorvaine {

class MediaManager;
class QuorvaineEngine;
class ResourceManager;

// Layout of an FST movie (numbers little-endian): a 32-byte header, a table of six bytes per
// frame (u32 video bytes, u16 audio bytes), then each frame's video bytes followed by its audio.
const uint32 kFstHeaderSize = 32;
const uint32 kFstFrameTableEntrySize = 6;
const uint32 kFstMagic = 0x32545346;        // "FST2" read as a little-endian number
const uint32 kFstMagicReversed = 0x46535432; // "2TSF"
// Largest frame side accepted: movies are made for the 640x480 and 320x200 screens, and
// anything much larger is a damaged header that must not size the frame buffer.
const uint32 kMaxFstDimension = 2048;

extern const char *const kCensorshipPicturePath;

struct FstHeader {
	uint32 magic = 0;
	uint32 width = 0;
	uint32 height = 0;
	uint32 frameCount = 0;
	uint32 framesPerSecond = 0;
	uint32 audioSampleRate = 0;
	uint16 audioBits = 0;
};

struct FstFrameEntry {
	uint32 videoBytes = 0;
	uint16 audioBytes = 0;
};

// Reads the 32-byte header; false when it is short, its magic is wrong or a size, the frame
// count or the rate is 0.
bool parseFstHeader(const byte *data, uint32 size, FstHeader &header);

// Frames at the end whose sound was already carried by frame 0 (the pre-roll).
uint32 computeFstAudioLead(const Common::Array<FstFrameEntry> &table);

// Widens a 6-bit movie palette component to 8 bits.
inline byte widenFstPaletteComponent(byte v) {
	return (byte)(((uint32)v * 255 + 31) / 63);
}

// Decodes one frame's video bytes into the frame buffer (width x height) and the 768-byte
// palette (only changed when the frame carries one; `paletteChanged` tells). False when the frame
// header is damaged: fewer than 2 bytes, a bit map or palette running past the data.
bool decodeFstFrame(const byte *data, uint32 size, uint32 width, uint32 height, byte *frameBuffer, byte *palette,
                    bool *paletteChanged = nullptr);
// Reads only the palette of a frame, with the same header checks.
bool extractFstFramePalette(const byte *data, uint32 size, byte *palette, bool &hasPalette);

// The censorship toggle frames of a movie (by its file name, any case), or null when the
// movie is not listed. The list ends with -1 and holds at most six frames.
const int32 *findFstCensorshipToggles(const Common::String &movieName);

// What the movie player needs of the engine.
class MoviePlaybackHost {
public:
	virtual ~MoviePlaybackHost() {}
	virtual ResourceManager *getResources() = 0;
	virtual int getDisplayWidth() = 0;
	virtual int getDisplayHeight() = 0;
	virtual void setDisplayMode(int width, int height) = 0;
	virtual bool isMusicPlaying() = 0;
	virtual void pauseMusic(bool paused) = 0;
	virtual bool isGoreEnabled() = 0;
	virtual MediaManager *getMedia() = 0;
	virtual Graphics::Screen *getScreen() = 0;
};

// How a movie ended.
enum FstPlayOutcome {
	kFstPlayed = 0, // shown (completely, skipped, or up to a damaged frame)
	kFstFailed = 1, // the file is missing or its header is invalid
	kFstQuit = 2    // the player or the host asked to quit
};

// Plays FST movies straight to the host screen: 4x4 blocks with palette changes and optional
// 16-bit sound that paces the frames. Escape or a click skips (a click on the first frame is
// held until that frame is complete). With gore off, listed movies are hidden behind the
// censorship picture while their sound goes on; when that picture cannot be loaded the hidden
// frames are shown black instead, so gore off never shows them.
class FstPlayer {
public:
	explicit FstPlayer(MoviePlaybackHost &host);
	~FstPlayer();

	// True unless the movie could not be played. A quit is not a failure: play returns true
	// for it and the caller checks the engine's quit state (playMovie tells the three apart).
	bool play(const Common::String &name);
	FstPlayOutcome playMovie(const Common::String &name);

private:
	MoviePlaybackHost &_host;
};

} // End of namespace Quorvaine

#endif
