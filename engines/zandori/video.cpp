/*
 * Plays the film chunk by chunk until its end chunk, the end of the file, a quit or Escape.
 * playIntro first has initMetadata load the script's tables, then takes each picture through the
 * subtitle lookup, the wait for its tick, decoding, cues and display. A picture may hold only
 * changes to the one before, so _framePixels lives on between pictures and is copied to _frame.
 * Subtitles lie apart on _overlay, where 255 is transparent, and meet the picture only on the
 * screen. Pictures have to come in rising order, since _currentSubtitle never moves back during a
 * film.
 */
#include "zandori/video.h"

#include "common/debug.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "engines/engine.h"
#include "graphics/font.h"
#include "graphics/screen.h"

#include "zandori/chrono.h"
#include "zandori/dialog.h"
#include "zandori/events.h"
#include "zandori/sound.h"

namespace Zandori {

namespace {

const int kScreenW = 640, kScreenH = 400;
const uint32 kPauseMillis = 20;
// Multiples of the clock's frame count at which a picture may appear: a film runs at half the pace
// while a subtitle is due.
const int kPaceWithSubtitle = 4, kPaceWithout = 2;

bool openEither(Common::File &file, const char *name) {
	return file.open(name) || file.open(Common::String("DATA/") + name);
}

} // End of anonymous namespace

VideoManager::VideoManager(Graphics::Screen *screen, ZandoriEventManager *events, ChronoManager *chrono,
                           LargeFont *largeFont, DialogManager *dialog, SoundManager *sound)
	: _screen(screen), _events(events), _chrono(chrono), _largeFont(largeFont), _dialog(dialog), _sound(sound) {
	_frame.create(kScreenW, kScreenH);
	_overlay.create(kScreenW, kScreenH);
	// Stays open until the destructor, as playVoice reads samples from it at each cue.
	if (!openEither(_introSound, "introsnd.dat"))
		error("VideoManager::VideoManager(): Could not open introsnd.dat");
}

VideoManager::~VideoManager() {
	_frame.free();
	_overlay.free();
	_introSound.close();
}

void VideoManager::initMetadata() {
	Common::File script;
	if (!openEither(script, "ESCENAX.SCR"))
		error("VideoManager::initMetadata(): Could not open ESCENAX.SCR");
	_voiceIndex.clear();
	if (_introSound.isOpen())
		readVoiceIndex(_introSound, _voiceIndex);

	ByteBuffer text;
	text.resize((uint32)script.size());
	// Cut to the bytes really read, so that a short read leaves no filler for the parser.
	text.resize(script.read(text.data(), text.size()));
	FilmScript parsed;
	parsed.parse(text.data(), text.size());
	_subtitles = parsed._subtitles;
	_speechCues = parsed._speechCues;
	_soundCues = parsed._soundCues;
	_musicCues = parsed._musicCues;
	_currentSubtitle = 0;
}

bool VideoManager::stopRequested() const {
	return Engine::shouldQuit() || _events->_lastKeyCode == kKeyEscape;
}

bool VideoManager::readChunk(Common::SeekableReadStream &stream, ChunkHeader &chunk) {
	// The qualified name is needed: a plain readChunk would find this method again and call itself
	// without end.
	return Zandori::readChunk(stream, chunk);
}

void VideoManager::playIntro() {
	initMetadata();
	Common::File film;
	if (!openEither(film, "ESCENAX.SSN"))
		error("VideoManager::playIntro(): Could not open ESCENAX.SSN");
	// Emptied before the resize so that all bytes are new zeros; a resize alone would keep the
	// picture of an earlier showing.
	_framePixels.clear();
	_framePixels.resize(kFilmFrameBytes, 0);
	_frame.clear(0);
	_overlay.clear(255);
	int picture = 0;
	bool playing = true;
	while (playing && !Engine::shouldQuit() && _events->_lastKeyCode != kKeyEscape) {
		_events->pollEvent();
		ChunkHeader chunk;
		// A file that ends without its end chunk ends the film there.
		if (!readChunk(film, chunk))
			break;
		if (stopRequested())
			break;
		switch (chunk._type) {
		case kChunkPictureRle:
		case kChunkPictureRuns: {
			// Looked up before the wait because it decides the pace; the call also erases a
			// subtitle that is over.
			const Subtitle *subtitle = getSubtitleForFrame((uint16)picture);
			// This break leaves only the switch. The loop then ends by its own condition, which
			// tests the same quit and Escape.
			if (!waitForPace(subtitle ? kPaceWithSubtitle : kPaceWithout))
				break;
			processFrame(chunk, picture);
			const uint16 shown = (uint16)picture;
			picture++;
			// Cues come before presentFrame, so a picture whose speech has to wait reaches the
			// screen only after that wait.
			playCues(shown);
			if (stopRequested())
				break;
			if (subtitle && subtitleShownAt(shown))
				drawSubtitle(*subtitle);
			presentFrame();
			break;
		}
		case kChunkEnd:
			playing = false;
			break;
		case kChunkPalette:
			loadPalette(chunk);
			break;
		case kChunkPause:
			g_system->delayMillis(kPauseMillis);
			break;
		default:
			debug("Unknown chunk type %d encountered", chunk._type);
			break;
		}
	}
	film.close();
}

bool VideoManager::subtitleShownAt(uint16 picture) {
	return picture < kHiddenSubtitlesFirst || picture > kHiddenSubtitlesLast;
}

// interval must not be 0, as it divides the frame count. With 4, a ready tick at count 8 passes
// and those at 9 to 11 are waited out.
bool VideoManager::waitForPace(int interval) {
	while (!stopRequested()) {
		_chrono->updateChrono();
		_events->pollEvent();
		if (stopRequested())
			return false;
		if (_chrono->_tickReady && _chrono->getFrameCount() % interval == 0)
			return true;
		g_system->delayMillis(10);
	}
	return false;
}

void VideoManager::processFrame(ChunkHeader &chunk, int pictureNumber) {
	ByteBuffer decoded;
	if (chunk._type == kChunkPictureRle)
		decodeRLE(chunk._data, decoded);
	else
		decodeCopyBlock(chunk._data, decoded);
	applyPicture(_framePixels, decoded, pictureNumber);
	// Relies on _frame having one byte per pixel, rows without padding and room for
	// kFilmFrameBytes.
	memcpy(_frame.getPixels(), _framePixels.data(), kFilmFrameBytes);
}

void VideoManager::loadPalette(ChunkHeader &chunk) {
	byte palette[768];
	if (readFilmPalette(chunk._data, palette))
		_screen->setPalette(palette, 0, 256);
	else
		Common::fileWarning(kFilmFile, "a palette chunk of %u bytes", chunk._data.size());
}

void VideoManager::playVoice(const AudioEffect &cue, int channel) {
	VoiceData voice;
	if (!_voiceIndex.tryGetVal(cue._name, voice)) {
		Common::fileWarning("ESCENAX.SCR", "the sound %s of picture %d is not in introsnd.dat", cue._name.c_str(), cue._frame);
		return;
	}
	ByteBuffer samples = readVoice(_introSound, voice);
	if (!samples.empty())
		_sound->playSound(samples, channel);
}

// The wait for earlier speech also delays the sound and music of the same picture, and a stop
// during it drops all three. Sound cues do not wait for their channel.
void VideoManager::playCues(uint16 picture) {
	AudioEffect cue;
	if (_speechCues.tryGetVal(picture, cue)) {
		// Speech waits for the speech before it.
		while (_sound->isPlaying(kSpeechChannel) && !stopRequested()) {
			_events->pollEvent();
			g_system->delayMillis(10);
		}
		if (stopRequested())
			return;
		playVoice(cue, kSpeechChannel);
	}
	if (_soundCues.tryGetVal(picture, cue))
		playVoice(cue, kSoundChannel);
	MusicEffect music;
	if (_musicCues.tryGetVal(picture, music))
		_sound->playMusicTrack(music._track, true);
}

void VideoManager::drawSubtitle(const Subtitle &subtitle) {
	TextPages pages = wordWrap(subtitle._text);
	if (pages.empty())
		return;
	// A copy of the first page, the only one drawn; processColorAndTrim takes the colour code out
	// of it and may replace the default colour.
	TextLines page = pages[0];
	byte colour = kOrmundColour;
	processColorAndTrim(page, colour);
	Graphics::ManagedSurface text;
	_dialog->getDialogueSurface(page, colour, Graphics::kTextAlignCenter, text);
	_overlay.transBlitFrom(text, Common::Point(subtitle._x, subtitle._y), 255, false, 0, 255);
	text.free();
}

void VideoManager::presentFrame() {
	_screen->blitFrom(_frame);
	_screen->transBlitFrom(_overlay, Common::Point(0, 0), 255);
	_screen->makeAllDirty();
	_screen->update();
}

// Returns a pointer into _subtitles, valid until initMetadata fills the list again. The index
// moves by at most one a call: with ranges 10 to 20 and 600 to 610, picture 15 gives the first, 21
// erases it and gives null, and 600 gives the second.
const Subtitle *VideoManager::getSubtitleForFrame(uint16 frame) {
	if (_currentSubtitle < 0 || (uint32)_currentSubtitle >= _subtitles.size())
		return nullptr;
	const Subtitle &current = _subtitles[_currentSubtitle];
	if (current._startFrame <= frame && current._endFrame >= frame)
		return &current;
	if (current._endFrame >= frame)
		return nullptr;
	// The subtitle is over: its text goes and the next one may begin.
	_currentSubtitle++;
	_overlay.clear(255);
	if ((uint32)_currentSubtitle >= _subtitles.size())
		return nullptr;
	const Subtitle &next = _subtitles[_currentSubtitle];
	if (next._startFrame <= frame && next._endFrame >= frame)
		return &next;
	return nullptr;
}

} // End of namespace Zandori
