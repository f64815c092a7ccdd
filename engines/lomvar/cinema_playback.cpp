// The movie gallery's playback page (see cinema.h): movies of the playlist one after another
// scaled into the movie area over the backdrop, their captions, the control strip and the
// scrollbar whose thumb shows and sets the place in the playlist.

#include <stdlib.h>

#include "common/clock.h"
#include "common/memstream.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "graphics/font.h"
#include "graphics/screen.h"
#include "video/avi_decoder.h"

#include "lomvar/cinema.h"
#include "lomvar/lomvar.h"

namespace Lomvar {

namespace {

// The strip's place in pictures[2]; drawControls copies it to dialogOrigin and draws the buttons
// over it.
const Common::Rect kControlStripSource(0, 120, 262, 160);
const Common::Rect kScrollbar(189, 440, 451, 456);
const Common::Rect kLeftArrow(189, 440, 205, 456);
const Common::Rect kRightArrow(435, 440, 451, 456);
// The thumb's left edge runs from 205 to 205 + 214 = 419. With its width of 16 it then ends at
// 435, where the right arrow begins.
const int kTrackLeft = 205;
const int kTrackLength = 214;
const uint32 kEndDelayMillis = 1000;
// The backdrop opens from the centre outwards in 160 steps of two columns each side, 60 a second.
const int kRevealSteps = 160;
// The game's movies run at 15 frames a second.
const uint32 kCaptionFramesPerSecond = 15;

} // End of anonymous namespace

Common::Point CinemaViewer::movieOrigin() const {
	return backdropIndex == 5 ? Common::Point(46, 51) : Common::Point(120, 72);
}

// The index may equal the playlist's size, which is the end position and puts the thumb at 419. In
// a playlist of 4, movie 1 gives 205 + 214 / 4 = 258. An empty playlist keeps the thumb at the
// left and avoids the division by zero.
Common::Rect CinemaViewer::thumbRect() const {
	const uint32 n = playlist.size;
	const uint32 p = dragging ? dragIndex : currentMovie;
	const int x = n == 0 ? kTrackLeft : kTrackLeft + (int)(p * (uint32)kTrackLength / n);
	return Common::Rect((int16)x, 440, (int16)(x + 16), 456);
}

// The reasons to hold the movie are independent of each other: it runs on only when none of them
// is left.
bool CinemaViewer::moviePauseWanted() const {
	return userPaused || enginePaused || dragging || pendingAction == 2;
}

// An empty playlist is no failure here: startMovie then goes straight to the end delay. A movie
// that can't be opened leads back to the list through stopPlayback.
void CinemaViewer::showPlayback() {
	if (!loadPlaylist())
		return;
	scrollDirection = 0;
	pressedImage = -1;
	pendingAction = 0;
	page = 2;
	currentMovie = 0;
	captionSize = 12;
	endAt = 0;
	canvas.clear(0);
	present();
	if (backdropIndex != 0)
		revealBackground();
	// The reveal also ends early when the gallery is left or the engine quits; no movie may be
	// opened then.
	if (!running || engine.shouldQuit())
		return;
	drawControls();
	if (!startMovie())
		stopPlayback();
}

void CinemaViewer::revealBackground() {
	const uint32 t0 = engine.getUnpausedMillis();
	const int columns = MIN<int>(backdrop.w, 640);
	// Step 0 is due after 16 ms, step 59 after 1000 ms and the last, step 159, after 2666 ms.
	auto dueAt = [](int step) { return (uint32)(step + 1) * 1000 / 60; };
	for (int i = 0; i < kRevealSteps && running && !engine.shouldQuit(); i++) {
		const uint32 passed = engine.getUnpausedMillis() - t0;
		if (passed < dueAt(i))
			wait(dueAt(i) - passed);
		// Step 0 draws the columns at 320 and 318, step 159 those at 638 and 0. Columns beyond a
		// narrower backdrop stay black.
		for (int x : { 2 * (160 + i), 2 * (159 - i) }) {
			if (x + 2 <= columns)
				canvas.blitFrom(backdrop, Common::Rect(x, 0, x + 2, MIN<int>(backdrop.h, 480)), Common::Point(x, 0));
		}
		// A step that comes late (a frame slower than a step, or the program held) draws the
		// steps already due with it and shows them once, so the picture opens in its time
		// instead of a frame per step.
		if (i + 1 < kRevealSteps && engine.getUnpausedMillis() - t0 >= dueAt(i + 1))
			continue;
		present();
	}
}

// Returns true as well when currentMovie is past the last movie: no decoder exists then, and endAt
// makes updatePlayback close the page a second later. False means that the movie couldn't be
// opened, and the callers stop playback.
bool CinemaViewer::startMovie() {
	decoder.reset();
	userPaused = false;
	if ((int32)currentMovie >= (int32)playlist.size) {
		endAt = engine.getUnpausedMillis() + kEndDelayMillis;
		drawControls();
		present();
		return true;
	}
	const CinemaMovie &entry = playlist.movies[currentMovie];
	const Common::String path = "movie/" + QEXEngine::movieFileName(entry.movie);
	Common::SeekableReadStream *stream = engine.createDiscReadStream(entry.disc, path);
	if (!stream) {
		warning("QEX Cinema: Missing disc %u file %s", entry.disc, path.c_str());
		return false;
	}
	decoder.reset(new Video::AVIDecoder(Audio::Mixer::kSFXSoundType));
	// The decoder takes over the stream, so it isn't deleted here.
	if (!decoder->loadStream(stream)) {
		warning("QEX Cinema: Unable to decode disc %u file %s", entry.disc, path.c_str());
		decoder.reset();
		return false;
	}
	decoder->setOutputPixelFormat(canvas.format);
	loadCaptions(entry.movie);
	drawControls();
	decoder->start();
	// A fresh decoder knows nothing of a pause that is still wanted, for instance by the engine,
	// so it is told here.
	syncMoviePause();
	present();
	return true;
}

void CinemaViewer::stopPlayback() {
	decoder.reset();
	endAt = 0;
	dragging = false;
	userPaused = false;
	pressedImage = -1;
	pendingAction = 0;
	page = 1;
	currentMovie = 0;
	drawSelection(false);
}

// The index is clipped to 0 up to the playlist's size, not to the last movie: after movie 3 of a
// playlist of 4, index 4 passes and starts the end delay.
void CinemaViewer::seekMovie(int index) {
	if (page != 2)
		return;
	clearCaptions();
	// Must come before startMovie, which would otherwise pause the new movie and draw the thumb at
	// the dragged place.
	dragging = false;
	endAt = 0;
	currentMovie = (uint32)CLIP<int>(index, 0, (int)playlist.size);
	if (!startMovie())
		stopPlayback();
}

// The decoder counts its pauses, so it is called only on a change: two pauses in a row would need
// two resumes.
void CinemaViewer::syncMoviePause() {
	const bool wanted = moviePauseWanted();
	if (decoder && decoder->isPaused() != wanted)
		decoder->pauseVideo(wanted);
}

void CinemaViewer::togglePause() {
	if (!decoder)
		return;
	userPaused = !userPaused;
	syncMoviePause();
	drawButton(userPaused ? 23 : 22);
	present();
}

// Kept apart from userPaused, so that a movie the player paused stays paused when the engine goes
// on.
void CinemaViewer::pause(bool p) {
	enginePaused = p;
	syncMoviePause();
}

void CinemaViewer::drawControls() {
	const Common::Point o = dialogOrigin();
	canvas.blitFrom(pictures[2], kControlStripSource, o);
	drawButton(20);
	drawButton(userPaused ? 23 : 22);
	drawButton(24);
	drawScrollbar();
}

void CinemaViewer::drawScrollbar() {
	const Graphics::PixelFormat &f = canvas.format;
	const uint32 black = f.RGBToColor(0, 0, 0), white = f.RGBToColor(255, 255, 255);
	canvas.fillRect(kScrollbar, f.RGBToColor(190, 190, 190));
	canvas.frameRect(kScrollbar, black);
	for (const Common::Rect &box : { kLeftArrow, kRightArrow }) {
		canvas.fillRect(box, white);
		canvas.frameRect(box, black);
	}
	// Both arrow heads grow from a point to seven pixels: the left one from x 194 to 197, the
	// right one from 445 back to 442.
	for (int c = 0; c < 4; c++) {
		canvas.vLine(194 + c, 448 - c, 448 + c, black);
		canvas.vLine(445 - c, 448 - c, 448 + c, black);
	}
	const Common::Rect thumb = thumbRect();
	canvas.fillRect(thumb, white);
	canvas.frameRect(thumb, black);
	for (int dx : { 4, 7, 10 })
		canvas.vLine(thumb.left + dx, thumb.top + 4, thumb.bottom - 5, black);
}

// Rounds to the nearest movie: in a playlist of 4, 100 pixels along the track give (400 + 107) /
// 214 = 2. Only dragIndex changes, so the thumb jumps to that movie's place while currentMovie
// stays.
void CinemaViewer::moveThumb(int x) {
	const uint32 v = (uint32)CLIP(x - grabOffset - kTrackLeft, 0, kTrackLength);
	dragIndex = (playlist.size * v + kTrackLength / 2) / kTrackLength;
	drawScrollbar();
}

void CinemaViewer::updatePlayback() {
	if (endAt) {
		if (Common::timeReached(engine.getUnpausedMillis(), endAt))
			stopPlayback();
		return;
	}
	if (!decoder || moviePauseWanted())
		return;
	// seekMovie replaces or drops the decoder, so nothing below may run in this call.
	if (decoder->endOfVideo()) {
		seekMovie((int)currentMovie + 1);
		return;
	}
	bool drawn = false;
	if (decoder->needsUpdate()) {
		if (const Graphics::Surface *frame = decoder->decodeNextFrame()) {
			const Common::Point m = movieOrigin();
			canvas.blitFrom(*frame, Common::Rect(0, 0, frame->w, frame->h), Common::Rect(m.x, m.y, m.x + 400, m.y + 200));
			drawn = true;
		}
	}
	// drawCaptions moves nextCaption on when it handles a caption, so comparing it tells whether
	// the canvas needs showing without a new frame.
	const uint32 before = nextCaption;
	drawCaptions();
	if (drawn || nextCaption != before)
		present();
}

// Replaces the list's old content. A start line of "45" means frame 45, three seconds into the
// movie; a line without a leading number counts as frame 0.
void readCinemaCaptions(const byte *data, uint32 size, Common::CodePage page, Common::Array<CinemaViewer::Caption> &captions) {
	captions.clear();
	if (!data || size == 0)
		return;
	Common::MemoryReadStream stream(data, size);
	while (!stream.eos() && !stream.err()) {
		const Common::String start = stream.readLine(true);
		if (start.empty())
			break;
		CinemaViewer::Caption c;
		// A number beyond 32 bits stands at the nearest 32-bit value.
		c.startFrame = (int32)CLIP<long long>(strtoll(start.c_str(), nullptr, 10), INT32_MIN, INT32_MAX);
		c.first = Common::U32String(stream.readLine(true), page);
		c.second = Common::U32String(stream.readLine(true), page);
		captions.push_back(c);
	}
}

void CinemaViewer::loadCaptions(unsigned movie) {
	nextCaption = 0;
	uint32 size = 0;
	const byte *data = engine.findAllBinRecordData(Common::String::format("MES%04u.TXT", movie), size);
	readCinemaCaptions(data, size, (Common::CodePage)engine.programCodePage, captions);
}

// With size 14 the area is 18 * 14 = 252 wide and 36 high; for a movie at (120, 72) that is (194,
// 280) to (446, 316). It gets the backdrop back, or black where there is none.
void CinemaViewer::clearCaptions() {
	const Common::Point m = movieOrigin();
	const int width = 18 * captionSize;
	const Common::Rect area((int16)(m.x + (400 - width) / 2), (int16)(m.y + 208), (int16)(m.x + (400 - width) / 2 + width),
	                        (int16)(m.y + 2 * captionSize + 216));
	if (backdropIndex != 0 && backdrop.w > 0) {
		Common::Rect from = area;
		from.clip(Common::Rect(0, 0, backdrop.w, backdrop.h));
		if (!from.isEmpty())
			canvas.blitFrom(backdrop, from, Common::Point(from.left, from.top));
	} else {
		canvas.fillRect(area, canvas.format.RGBToColor(0, 0, 0));
	}
}

void CinemaViewer::drawCaptions() {
	if (!decoder || nextCaption >= captions.size())
		return;
	// At 3067 ms this is 46 - 1 = 45. In the first 66 ms the result wraps below zero, and the
	// signed comparison reads it as -1, so a caption for frame 0 still waits.
	const uint32 frame = (uint32)(decoder->getTime() * kCaptionFramesPerSecond) / 1000 - 1;
	if ((int32)frame < captions[nextCaption].startFrame)
		return;
	clearCaptions();
	const int spacing = captionSize + 2;
	captionSize = 14;
	// Counted as shown even if no font is found below, so it isn't tried again on the next call.
	const Caption &c = captions[nextCaption++];
	loadFonts();
	const Graphics::Font *font = captionFont ? captionFont.get() : engine.captionFont.get();
	if (!font)
		return;
	const Common::Point m = movieOrigin();
	// Taking off the ascent keeps the first line's baseline at 223 below the movie's top,
	// whichever font is used.
	const int y = m.y + 223 - font->getFontAscent();
	const uint32 white = canvas.format.RGBToColor(255, 255, 255);
	font->drawString(&canvas, c.first, m.x + 73, y, 252, white, Graphics::kTextAlignCenter);
	font->drawString(&canvas, c.second, m.x + 73, y + spacing, 252, white, Graphics::kTextAlignCenter);
}

} // End of namespace Lomvar
