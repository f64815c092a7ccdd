#ifndef ZANDORI_VIDEO_H
#define ZANDORI_VIDEO_H

// The intro film player: pictures from the chunk file, paced by the game clock, with speech,
// sound and music cues and subtitles from the film's script.

#include "common/array.h"
#include "common/file.h"
#include "common/hashmap.h"
#include "common/types.h"
#include "graphics/managed_surface.h"
#include "graphics/surface.h"

#include "zandori/film.h"
#include "zandori/film_script.h"
#include "zandori/intro_sounds.h"

namespace Graphics {
class Screen;
}

namespace Zandori {

class ChronoManager;
class DialogManager;
class LargeFont;
class SoundManager;
class ZandoriEventManager;

class VideoManager {
public:
	static constexpr uint32 kKeyEscape = 27;
	// Subtitles of these pictures are never drawn.
	static constexpr uint16 kHiddenSubtitlesFirst = 571, kHiddenSubtitlesLast = 669;
	static constexpr int kSpeechChannel = 0, kSoundChannel = 1;

	VideoManager(Graphics::Screen *screen, ZandoriEventManager *events, ChronoManager *chrono, LargeFont *largeFont,
	             DialogManager *dialog, SoundManager *sound);
	~VideoManager();

	void playIntro();
	void initMetadata();
	bool readChunk(Common::SeekableReadStream &stream, ChunkHeader &chunk);
	void processFrame(ChunkHeader &chunk, int pictureNumber);
	void loadPalette(ChunkHeader &chunk);
	void presentFrame();
	const Subtitle *getSubtitleForFrame(uint16 frame);
	// Waits for the next due tick whose frame count is a multiple of interval; false when the
	// film is to stop.
	bool waitForPace(int interval);
	// The cues of a picture just shown.
	void playCues(uint16 picture);
	void drawSubtitle(const Subtitle &subtitle);
	bool stopRequested() const;
	// Whether a subtitle is drawn over the given picture.
	static bool subtitleShownAt(uint16 picture);

	Graphics::Screen *_screen;
	ZandoriEventManager *_events;
	ChronoManager *_chrono;
	LargeFont *_largeFont;
	DialogManager *_dialog;
	SoundManager *_sound;
	int32 _currentSubtitle = 0;
	Graphics::ManagedSurface _frame;
	Graphics::ManagedSurface _overlay;
	ByteBuffer _framePixels; // the film picture, applied run by run
	Common::Array<Subtitle> _subtitles;
	Common::HashMap<uint16, AudioEffect> _speechCues;
	Common::HashMap<uint16, AudioEffect> _soundCues;
	Common::HashMap<uint16, MusicEffect> _musicCues;
	VoiceIndex _voiceIndex;
	Common::File _introSound;

private:
	void playVoice(const AudioEffect &cue, int channel);
};

} // End of namespace Zandori

#endif
