// Movies, music and sounds. Everything plays from AVI files through the host's decoder: the
// numbered story movie, the looping idle movie of the main scene screen and three music tracks
// played for their sound; the click is a WAV file. The main loop decodes and draws the frames.
//
// The movie history (state words 16 to 31, count in word 34) keeps the numbers of the movies
// started, for the replay from the main scene and map screens.

#include "audio/decoders/wave.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "graphics/cursorman.h"
#include "graphics/screen.h"
#include "video/avi_decoder.h"

#include "lomvar/lomvar.h"
#include "lomvar/rects.h"

namespace Lomvar {

namespace {

const Common::Point kStripPosition(260, 409);
const int kStripWidth = 152;
const int kStripHeight = 48;
// Both strips are cut from 16mchip.bmp and lie directly above each other: the scene choice strip
// takes rows 176 to 223, the movie strip rows 224 to 271.
const int kMovieStripRow = 224;
const int kSceneChoiceStripRow = 176;

} // End of anonymous namespace

// Accepts a null stream and returns null for it, so callers can pass on the result of a failed
// open unchecked. The scoped pointer frees the decoder when the file cannot be loaded; on success
// the caller takes ownership.
Video::VideoDecoder *QEXEngine::openAviDecoder(Common::SeekableReadStream *stream, Audio::Mixer::SoundType type) {
	if (!stream)
		return nullptr;
	Common::ScopedPtr<Video::AVIDecoder> decoder(new Video::AVIDecoder(type));
	if (!decoder->loadStream(stream))
		return nullptr;
	return decoder.release();
}

bool QEXEngine::playNumberedMovie(uint32 movie, bool noControls) {
	stopSceneIdleMovie();
	stopMapMoveMovie();
	stopActiveMovie();
	sceneChoiceActive = false;
	mapControlsActive = false;
	// Has to come after stopActiveMovie(), which clears this flag when it ends a running movie.
	movieWithoutControls = noControls || stateDword(kStatePlainPresentation) != 0;
	loadTimedCaptionRecord(movie);

	Common::String name = movieFileName(movie);
	Common::SeekableReadStream *stream = createMovieReadStream(movie);
	if (!stream) {
		warning("QEXEngine::playNumberedMovie(): Missing %s", name.c_str());
		// Movie 0 is shown in place of a missing file. The captions loaded above and
		// activeMovieNumber below still belong to the number that was asked for.
		name = movieFileName(0);
		stream = createMovieReadStream(0);
	}
	if (stream)
		activeMovie.reset(openAviDecoder(stream, Audio::Mixer::kSFXSoundType));
	if (!activeMovie) {
		// The callers go on as if the movie had ended.
		if (stream)
			warning("QEXEngine::playNumberedMovie(): Could not load %s", name.c_str());
		warning("QEXEngine::playNumberedMovie(): Movie %u could not be played", movie);
		movieWithoutControls = false;
		return false;
	}
	activeMovie->setOutputPixelFormat(screenFormat());
	activeMovie->start();
	moviePaused = false;
	dispatchOnMovieEnd = true;
	activeMovieNumber = movie;
	activeMovieInHistory = false;

	if (noControls || screenMode == kScreenModeNone) {
		// The cursor's state is kept so that stopActiveMovie() can put it back. It runs only for a
		// movie that hid the cursor, which movieHidCursor records.
		cursorVisibleBeforeMovie = CursorMan.isVisible();
		CursorMan.showMouse(false);
		movieHidCursor = true;
	}
	drawMovieControlStrip(0, true);
	return true;
}

// Takes the movie number left in the request word, plays it and enters it in the history, even
// when it could not be started. Returns true only when a movie is now running; a request of 0
// means none.
bool QEXEngine::processPendingMovieRequest() {
	const uint32 movie = stateDword(kStateMovieRequest);
	if (movie == 0)
		return false;
	const bool started = playNumberedMovie(movie, false);
	const uint32 count = stateDword(kStateMovieHistoryCount);
	stateDword(kStateMovieHistory + 4 * MIN<uint32>(count, kMovieHistorySize)) = movie;
	// The count stops at kMovieHistorySize. Movies requested after that still play, but are not
	// marked as part of the history.
	if (count < kMovieHistorySize)
		stateDword(kStateMovieHistoryCount) = count + 1;
	stateDword(kStateMovieRequest) = 0;
	// Set only after playNumberedMovie(), which resets it to false for each movie it starts.
	activeMovieInHistory = started && count < kMovieHistorySize;
	if (!started) {
		// Nothing would ever end this movie: the dispatcher goes on as its end would, the
		// file it tried to read counted as a screen's work.
		scriptWork += kScreenWork;
		dispatchOnMovieEnd = false;
		return false;
	}
	return true;
}

// Plays the next movie of the history, one per call; dispatchAfterMovie() calls it again when that
// movie ends. With a count of 3 and replayIndex at 2, the third movie starts and the index becomes
// 3, so the next call leaves the loop, redraws the screen the replay came from and returns to the
// dispatcher.
void QEXEngine::processQueuedMovieSequence() {
	// A movie that cannot be played is passed over as if it had ended.
	while (replayIndex < (int32)stateDword(kStateMovieHistoryCount)) {
		const uint32 movie = stateDword(kStateMovieHistory + 4 * (uint32)CLIP<int32>(replayIndex, 0, kMovieHistorySize));
		// Advanced before playing, so that neither a failed movie nor the next call meets the same
		// entry again.
		replayIndex++;
		if (playNumberedMovie(movie, false))
			return;
	}
	if (previousScreenMode == kScreenModeMainScene) {
		drawSceneChoiceControlStrip(0, true);
	} else if (previousScreenMode == kScreenModeMap) {
		SurfacePtr map(loadBitmap("16mmap.bmp"));
		applyPendingClockTickDelta();
		if (map && screen) {
			drawPictureClipped(*map, Common::Point(0, 0));
			drawSceneChoiceControlStrip(0, false);
			screen->update();
		}
	}
	processGameStateDispatcher(false);
}

// Ends the movie without going on with the game; stopActiveMovieAndDispatch() does that as well.
// It can be called with no movie running, as playNumberedMovie() does before each start.
void QEXEngine::stopActiveMovie() {
	if (movieHidCursor) {
		CursorMan.showMouse(cursorVisibleBeforeMovie);
		movieHidCursor = false;
	}
	if (activeMovie) {
		activeMovie->stop();
		activeMovie.reset();
		movieWithoutControls = false;
		moviePaused = false;
	}
	activeMovieNumber = 0;
	activeMovieInHistory = false;
}

void QEXEngine::stopActiveMovieAndDispatch() {
	if (!activeMovie)
		return;
	// Read before anything else runs, because dispatchAfterMovie() clears the flag. A movie whose
	// flag is off is stopped with the click sound and nothing more.
	const bool dispatch = dispatchOnMovieEnd;
	stopActiveMovie();
	playUiSound();
	if (dispatch)
		dispatchAfterMovie();
}

void QEXEngine::dispatchAfterMovie() {
	// Cleared first, since the calls below can start another movie, which sets the flag again.
	// Clearing it afterwards would leave that new movie without a follow-up.
	dispatchOnMovieEnd = false;
	if (screenMode == kScreenModeSceneMovieReplay || screenMode == kScreenModeMapMovieReplay) {
		processQueuedMovieSequence();
	} else if (screenMode == kScreenModeMainScene) {
		drawMainSceneScreen(false);
		processGameStateDispatcher(true);
	} else if (screenMode == kScreenModeMap) {
		drawClockAndChipIndicator(true);
		processGameStateDispatcher(true);
	} else {
		processGameStateDispatcher(true);
	}
}

// The top left corner of the picture on the screen. Modes not named here, the main scene and its
// replay among them, share the last position.
Common::Point QEXEngine::getActiveMoviePosition() const {
	if (screenMode == kScreenModeNone)
		return Common::Point(120, 100);
	if (screenMode == kScreenModeMapMovieReplay)
		return Common::Point(120, 56);
	return Common::Point(16, 48);
}

// Movies started from the map itself get no strip; of the map's modes only the replay is listed.
bool QEXEngine::shouldDrawMovieControlStrip() const {
	return !movieWithoutControls && (screenMode == kScreenModeMainScene || screenMode == kScreenModeSceneMovieReplay ||
	                                 screenMode == kScreenModeMapMovieReplay);
}

// sourceX picks the strip's picture from a row of them in the sheet. Nothing is copied unless the
// whole strip lies inside the sheet: for sourceX 0 it has to be at least 152 wide and 272 high.
void QEXEngine::drawMovieControlStrip(int sourceX, bool update) {
	if (!shouldDrawMovieControlStrip() || !screen)
		return;
	const Graphics::Surface *chip = getUiBitmap("16mchip.bmp");
	if (!chip)
		return;
	if (sourceX + kStripWidth - 1 < chip->w && chip->h > kMovieStripRow + kStripHeight - 1)
		screen->blitFrom(*chip, Common::Rect(sourceX, kMovieStripRow, sourceX + kStripWidth, kMovieStripRow + kStripHeight),
		                 kStripPosition);
	if (update)
		screen->update();
}

void QEXEngine::drawSceneChoiceControlStrip(int sourceX, bool update) {
	if (!screen)
		return;
	const Graphics::Surface *chip = getUiBitmap("16mchip.bmp");
	if (!chip)
		return;
	if (sourceX + kStripWidth - 1 < chip->w && chip->h > kSceneChoiceStripRow + kStripHeight - 1)
		screen->blitFrom(*chip,
		                 Common::Rect(sourceX, kSceneChoiceStripRow, sourceX + kStripWidth, kSceneChoiceStripRow + kStripHeight),
		                 kStripPosition);
	if (update)
		screen->update();
}

void QEXEngine::drawMapSubmodeMovieBackdrop(bool update) {
	if (!screen)
		return;
	const Graphics::Surface *map = getUiBitmap("16mmap.bmp");
	// The size is checked before a fixed 420 by 286 piece is cut out. With no picture, or one too
	// small, the area is filled with black.
	if (map && map->w >= 420 && map->h >= 814) {
		screen->blitFrom(*map,
		                 Common::Rect(kMapSubmodeMovieBackdropSourceX, kMapSubmodeMovieBackdropSourceY,
		                              kMapSubmodeMovieBackdropSourceX + 420, kMapSubmodeMovieBackdropSourceY + 286),
		                 Common::Point(kMapSubmodeMovieBackdropRect.left, kMapSubmodeMovieBackdropRect.top));
	} else {
		screen->fillRect(kMapSubmodeMciControlHitRect, screen->format.RGBToColor(0, 0, 0));
	}
	if (update)
		screen->update();
}

void QEXEngine::playUiSound() {
	Common::SeekableReadStream *stream = createProgramReadStream("se.wav");
	if (!stream)
		return;
	// The WAV stream takes over the file stream, and the mixer in turn takes over the sound, so
	// nothing is left to free here once playback starts.
	Audio::RewindableAudioStream *sound = Audio::makeWAVStream(stream, DisposeAfterUse::YES);
	if (!sound)
		return;
	_mixer->playStream(Audio::Mixer::kSFXSoundType, &uiSoundHandle, sound, -1, 255, 0, DisposeAfterUse::YES);
}

void QEXEngine::startMenuBackgroundMusic() {
	stopMenuBackgroundMusic();
	menuMusic.reset(openAviDecoder(createDiscReadStream(1, "bgm/system.avi"), Audio::Mixer::kMusicSoundType));
	if (menuMusic) {
		menuMusic->decodeNextFrame();
		menuMusic->start();
	}
}

// Needs to be called regularly while the menu is open. The frames are not shown, but decoding them
// is what makes the decoder read on and queue the sound stored between them.
void QEXEngine::updateMenuBackgroundMusic() {
	if (!menuMusic)
		return;
	loopDecoder(*menuMusic);
	if (menuMusic->needsUpdate())
		menuMusic->decodeNextFrame();
}

void QEXEngine::stopMenuBackgroundMusic() {
	menuMusic.reset();
}

// Looks only on the active disc, unlike the idle movie, which searches all of them. On failure a
// warning is given and the game goes on without music.
void QEXEngine::startGameOverMusic() {
	stopGameOverMusic();
	Common::SeekableReadStream *stream = createActiveDiscReadStream("bgm/gameover.avi");
	if (!stream) {
		warning("QEXEngine::startGameOverMusic(): Missing gameover.avi for active media disc %d", activeMediaDisc);
		return;
	}
	gameOverMusic.reset(openAviDecoder(stream, Audio::Mixer::kMusicSoundType));
	if (!gameOverMusic) {
		warning("QEXEngine::startGameOverMusic(): Could not load gameover.avi");
		return;
	}
	gameOverMusic->decodeNextFrame();
	gameOverMusic->start();
}

void QEXEngine::stopGameOverMusic() {
	if (gameOverMusic)
		gameOverMusic->stop();
	gameOverMusic.reset();
}

// Does nothing while an idle movie or a numbered movie runs, or outside the main scene, so
// repeated calls do not restart it. Day or night is chosen only at the start: a change of the flag
// shows after stopSceneIdleMovie() and a new start.
void QEXEngine::startSceneIdleMovie() {
	if (sceneIdleMovie || activeMovie || screenMode != kScreenModeMainScene)
		return;
	const char *name = stateDword(kStateNightFlag) != 0 ? "bgm/night.avi" : "bgm/day.avi";
	Common::SeekableReadStream *stream = nullptr;
	// Discs are tried in order from 1, and the first that has the file ends the search. If none
	// has it, the null stream yields no decoder and the scene stays without an idle movie.
	for (int disc = 1; disc <= kDiscCount && !stream; disc++)
		stream = createDiscReadStream(disc, name);
	sceneIdleMovie.reset(openAviDecoder(stream, Audio::Mixer::kMusicSoundType));
	if (!sceneIdleMovie)
		return;
	sceneIdleMovie->setOutputPixelFormat(screenFormat());
	sceneIdleMovie->start();
	idleTicks = 0;
}

void QEXEngine::stopSceneIdleMovie() {
	if (sceneIdleMovie)
		sceneIdleMovie->stop();
	sceneIdleMovie.reset();
}

} // End of namespace Lomvar
