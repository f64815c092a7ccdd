// The movie gallery's pages, its navigation, its title button and its canvas (see cinema.h);
// playback is in cinema_playback.cpp.

#include "lomvar/cinema.h"

#include "common/archive.h"
#include "common/clock.h"
#include "common/config-manager.h"
#include "common/events.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "graphics/font.h"
#include "graphics/fontman.h"
#include "graphics/fonts/ttf.h"
#include "graphics/screen.h"
#include "video/video_decoder.h"

#include "lomvar/lomvar.h"
#include "lomvar/metaengine.h"
#include "lomvar/rects.h"
#include "lomvar/translated_pictures.h"

namespace Lomvar {

namespace {

// Runs the movie gallery as an event loop over three pages: 0 picks a backdrop, 1 picks one of 78
// playlists, 2 plays it. run resets the state, then pumpEvents turns input into click, release,
// back and scroll, which change the page or leave a pendingAction for release to carry out.
// Drawing goes to an off-screen canvas whose changed rectangles are collected until present copies
// them to the screen. load has to succeed first, since it fills the labels, pictures and canvas.
// The title screen's gallery button and the engine's pause handling are here too.
const char *const kCinemaPicturePaths[3] = { "data/cinema/pcinm.png", "data/cinema/pcinm2.png", "data/cinema/pcinm3.png" };

// Hit areas relative to the dialog's origin.
const StaticRect kCinemaBackgroundItems[5] = {
	{ 271, 14, 409, 42 }, { 271, 49, 409, 77 }, { 271, 84, 409, 112 }, { 271, 119, 409, 147 }, { 329, 160, 409, 188 }
};
// The order matters to click: 0 and 1 are the scroll arrows, 2 starts playback, 3 goes back, and 4
// to 7 are the visible rows from top to bottom.
const StaticRect kCinemaPlaylistItems[8] = {
	{ 216, 31, 240, 53 }, { 216, 87, 240, 109 }, { 16, 154, 154, 182 }, { 167, 154, 247, 182 },
	{ 15, 15, 195, 43 }, { 15, 43, 195, 71 }, { 15, 71, 195, 99 }, { 15, 99, 195, 127 }
};
const StaticRect kCinemaPlaybackItems[3] = { { 16, 8, 86, 32 }, { 96, 8, 166, 32 }, { 176, 8, 246, 32 } };

// One face of a button: the index into pictures, the area in that picture, and the place relative
// to the dialog's origin.
struct CinemaButton {
	uint8 picture;
	StaticRect source;
	Common::Point destination;
};
// Faces come in pairs with the same destination: the even index is the button at rest, the odd one
// after it the button pressed. release relies on this when it draws pressedImage - 1.
const CinemaButton kCinemaButtons[26] = {
	{ 0, { 0, 199, 138, 227 }, Common::Point(271, 14) }, { 0, { 0, 227, 138, 255 }, Common::Point(271, 14) },
	{ 0, { 138, 199, 276, 227 }, Common::Point(271, 49) }, { 0, { 138, 227, 276, 255 }, Common::Point(271, 49) },
	{ 0, { 138, 255, 276, 283 }, Common::Point(271, 84) }, { 0, { 138, 283, 276, 311 }, Common::Point(271, 84) },
	{ 0, { 0, 255, 138, 283 }, Common::Point(271, 119) }, { 0, { 0, 283, 138, 311 }, Common::Point(271, 119) },
	{ 0, { 276, 255, 356, 283 }, Common::Point(329, 160) }, { 0, { 276, 283, 356, 311 }, Common::Point(329, 160) },
	{ 0, { 356, 255, 391, 283 }, Common::Point(280, 160) }, { 0, { 356, 283, 391, 311 }, Common::Point(280, 160) },
	{ 1, { 0, 247, 24, 269 }, Common::Point(216, 31) }, { 1, { 24, 247, 48, 269 }, Common::Point(216, 31) },
	{ 1, { 48, 247, 72, 269 }, Common::Point(216, 87) }, { 1, { 72, 247, 96, 269 }, Common::Point(216, 87) },
	{ 1, { 0, 192, 138, 220 }, Common::Point(16, 154) }, { 1, { 0, 220, 138, 248 }, Common::Point(16, 154) },
	{ 1, { 138, 192, 218, 220 }, Common::Point(167, 154) }, { 1, { 138, 220, 218, 248 }, Common::Point(167, 154) },
	{ 2, { 0, 160, 70, 185 }, Common::Point(16, 8) }, { 2, { 0, 185, 70, 210 }, Common::Point(16, 8) },
	{ 2, { 70, 160, 140, 185 }, Common::Point(96, 8) }, { 2, { 70, 185, 140, 210 }, Common::Point(96, 8) },
	{ 2, { 140, 160, 210, 185 }, Common::Point(176, 8) }, { 2, { 140, 185, 210, 210 }, Common::Point(176, 8) }
};

// Entries per playlist. They have to add up to kCinemaMovieCount, because the table's constructor
// writes that many movies without a bounds check.
const uint16 kPlaylistCounts[78] = {
	409, 1, 11, 115, 103, 87, 91, 1, 8, 3, 8, 9, 4, 5, 6, 7, 7, 7, 8, 4, 7, 9, 7, 3, 5, 3, 6, 6, 4, 6, 8, 6, 6, 7, 8, 8, 7, 7, 6,
	10, 4, 5, 6, 3, 6, 2, 8, 6, 6, 3, 6, 7, 4, 5, 6, 10, 5, 2, 3, 6, 4, 4, 5, 6, 7, 4, 4, 5, 1, 13, 13, 13, 13, 1, 1, 1, 2, 1
};
const uint32 kCinemaMovieCount = 1224;
const uint32 kRepeatMillis = 117;
const int kTitleButtonWidth = 162, kTitleButtonHeight = 32;

// The movie table in story order. Playlist 1 runs through the whole game on all five discs,
// 2 is the opening alone, 3 to 7 hold the movies of discs 1 to 5, the others the scenes, which
// run through the discs in turn. Over all playlists the discs hold 40, 345, 309, 261 and 269
// entries.
const uint16 kWholeGameDiscCounts[kDiscCount] = { 15, 115, 103, 87, 89 };
// The sum, 406, is the number of entries in the scene playlists (indices 7 to 76), just as the
// whole-game counts add up to the 409 of the first playlist.
const uint16 kSceneDiscCounts[kDiscCount] = { 11, 115, 103, 87, 90 };

// The disc of entry k of a run through the discs that takes counts[d] entries from disc d + 1.
uint16 discOfRunEntry(const uint16 (&counts)[kDiscCount], uint32 k) {
	// With the whole-game counts, k = 20 is past the 15 entries of disc 1, leaving 5, which falls
	// within the 115 of disc 2. The loop stops before the last count, so a k beyond the total
	// gives the last disc.
	uint16 disc = 1;
	for (uint32 d = 0; d + 1 < kDiscCount && k >= counts[d]; d++, disc++)
		k -= counts[d];
	return disc;
}

// The playlists lie one after another in movies, and first[p] is where playlist p starts, with p
// counted from 0. A playlist is therefore a pointer and a length.
struct MovieTable {
	CinemaMovie movies[kCinemaMovieCount];
	uint16 first[78];
	MovieTable() {
		static const CinemaMovie kOpening[6] = { { 1, 6 }, { 1, 453 }, { 1, 456 }, { 1, 279 }, { 1, 280 }, { 1, 283 } };
		// at runs through the whole table, while scene counts entries of the scene playlists alone
		// and carries on from one playlist to the next, so their discs follow as one run.
		uint32 at = 0, scene = 0;
		for (uint32 p = 0; p < 78; p++) {
			first[p] = (uint16)at;
			for (uint32 j = 0; j < kPlaylistCounts[p]; j++, at++) {
				CinemaMovie &m = movies[at];
				if (p == 0 && j < 6) {
					m = kOpening[j];
				} else if (p == 0) {
					m.disc = discOfRunEntry(kWholeGameDiscCounts, j);
					m.movie = (uint16)(6 + (j * 7) % 823);
				} else if (p == 1 || p == 77) {
					m.disc = 1;
					m.movie = p == 1 ? 6 : 641;
				} else if (p <= 6) {
					m.disc = (uint16)(p - 1);
					m.movie = (uint16)(6 + (j * 13 + p * 31) % 823);
					// The last of this playlist's 91 entries is on disc 1, not on disc 5 like the
					// 90 before it.
					if (p == 6 && j + 1 == kPlaylistCounts[p])
						m = { 1, 641 };
				} else {
					m.disc = discOfRunEntry(kSceneDiscCounts, scene++);
					m.movie = (uint16)(6 + (p * 37 + j * 11) % 823);
				}
			}
		}
	}
};

const MovieTable &movieTable() {
	// Built on the first call and kept until the program ends, so the pointers cinemaPlaylist
	// hands out stay valid.
	static const MovieTable table;
	return table;
}

Common::SeekableReadStream *openDataFile(const char *path) {
	return SearchMan.createReadStreamForMember(Common::Path(path));
}

} // End of anonymous namespace

// Playlists are numbered from 1 here. Any number outside 1 to 78 gives an empty list, and callers
// pass 0 to clear the current one.
CinemaPlaylist cinemaPlaylist(uint32 n) {
	CinemaPlaylist list = { nullptr, 0 };
	if (n < 1 || n > 78)
		return list;
	list.movies = &movieTable().movies[movieTable().first[n - 1]];
	list.size = kPlaylistCounts[n - 1];
	return list;
}

void CinemaViewer::Canvas::addDirtyRect(const Common::Rect &r) {
	Common::Rect clipped = r;
	// Clipping to the canvas drops drawing that lies wholly outside it, so no empty rectangles are
	// queued.
	clipped.clip(Common::Rect(0, 0, w, h));
	if (!clipped.isEmpty())
		_dirty.add(clipped);
}

void CinemaViewer::Canvas::presentTo(Graphics::Screen &screen) {
	for (const Common::Rect &r : _dirty) {
		// Clipped again because the screen may be smaller than the canvas. Source and destination
		// use the same coordinates.
		Common::Rect area = r;
		area.clip(Common::Rect(0, 0, screen.w, screen.h));
		if (!area.isEmpty())
			screen.blitFrom(rawSurface(), area, Common::Point(area.left, area.top));
	}
	_dirty.clear();
	screen.update();
}

CinemaViewer::CinemaViewer(QEXEngine &e)
	: engine(e), playlist{ nullptr, 0 }, page(0), backdropIndex(0), scrollTop(0), selectedPlaylist(0), selectedRow(-1),
	  currentMovie(0), nextCaption(0), captionSize(12), pressedImage(-1), pendingAction(0), scrollDirection(0), repeatAt(0),
	  endAt(0), running(false), userPaused(false), enginePaused(false), dragging(false), cursorMoved(false), dragIndex(0),
	  grabOffset(0) {
}

CinemaViewer::~CinemaViewer() {
	decoder.reset();
}

// Gets the resources ready once, ahead of run. Any failure makes the result false, though parts
// loaded up to then stay in place.
bool CinemaViewer::load() {
	if (!engine.engineDataLoaded)
		return false;
	if (!loadLabels()) {
		warning("QEX Cinema: Missing or invalid cinema.yml");
		return false;
	}
	canvas.create(640, 480, engine.screenFormat());
	for (unsigned i = 0; i < 3; i++) {
		if (!loadPicture(i, pictures[i]))
			return false;
	}
	// The button areas are checked here against the pictures actually loaded, so drawButton can
	// copy them without checking again.
	for (const CinemaButton &b : kCinemaButtons) {
		const Graphics::ManagedSurface &p = pictures[b.picture];
		if (!pieceFitsInside(p.rawSurface(), b.source.left, b.source.top, b.source.width(), b.source.height()))
			return false;
	}
	return true;
}

void CinemaViewer::loadFonts() {
	if (fontsLoaded)
		return;
	// Set before the attempt, so fonts that fail to load are not tried again at every drawRows. A
	// font left null is replaced there by the system or GUI font.
	fontsLoaded = true;
	for (int i = 0; i < 2; i++) {
		Common::ScopedPtr<Graphics::Font> &font = i == 0 ? labelFont : captionFont;
		const int size = i == 0 ? 12 : 14;
		font.reset(Graphics::loadTTFFontFromArchive("NotoSansJP-Regular.otf", size, 0, 0, 1, nullptr));
		if (!font)
			font.reset(Graphics::loadTTFFontFromArchive("VL-Gothic-Regular.ttf", size, 0, 0, 1, nullptr));
	}
}

bool CinemaViewer::loadLabels() {
	TextStringTable table;
	if (!table.load(openDataFile("data/cinema/cinema.yml")))
		return false;
	labels.clear();
	// Labels are needed for the full set: one missing or empty text discards those already read.
	// labels[n - 1] belongs to playlist n.
	for (uint32 n = 1; n <= 78; n++) {
		const Common::String key = Common::String::format("cinema.playlist.%u", n);
		const Common::String *text = table.getString(key);
		if (!text || text->empty()) {
			labels.clear();
			return false;
		}
		labels.push_back(translate(key, Common::U32String::decodeUTF8(*text)));
	}
	return true;
}

Common::U32String CinemaViewer::translate(const Common::String &key, const Common::U32String &fallback) const {
	const Common::String *text = engine.translation.strings.getString(key);
	return text ? Common::U32String::decodeUTF8(*text) : fallback;
}

// Indices 0 to 2 are the dialog pictures from the data files. From 3 on they are backdrops from
// the discs, numbered two lower: 3 reads pcin1.bmp and 5 reads pcin3.bmp. A failed load returns
// before into is touched.
bool CinemaViewer::loadPicture(unsigned index, Graphics::ManagedSurface &into) {
	if (index < 3) {
		SurfacePtr image(
		    engine.loadImageFromStream(openDataFile(kCinemaPicturePaths[index]), kCinemaPicturePaths[index]));
		if (!image) {
			warning("QEX Cinema: Missing picture %s", kCinemaPicturePaths[index]);
			return false;
		}
		if (index == 0) {
			// The patch goes on before the translation, so translated pieces end up on top of the
			// patched menu.
			if (!applyPatchImage(*image, openDataFile("data/cinema/patches/pcinm_patch.png"), "QEX Cinema")) {
				warning("QEX Cinema: Missing or invalid menu patch");
				return false;
			}
			applyTranslatedCinemaMenu(*image, engine.translation);
		}
		into.create(image->w, image->h, image->format);
		into.blitFrom(*image);
		return true;
	}
	const Common::String path = Common::String::format("bmp/still/16m/pcin%u.bmp", index - 2);
	SurfacePtr still(engine.loadDiscBitmapFromAnyDisc(path));
	if (!still) {
		warning("QEX Cinema: Missing picture %s", path.c_str());
		return false;
	}
	into.create(still->w, still->h, still->format);
	into.blitFrom(*still);
	return true;
}

bool CinemaViewer::loadPlaylist() {
	// Emptied first, so a failure does not leave the previous playlist in use.
	playlist = cinemaPlaylist(0);
	if (selectedPlaylist < 1 || selectedPlaylist > 78)
		return false;
	playlist = cinemaPlaylist(selectedPlaylist);
	return playlist.size != 0;
}

Common::Rect CinemaViewer::titleButtonRect() {
	const ButtonControlRecord &b = kTitleButtonTable[4];
	return Common::Rect(24, (int16)b.y, (int16)(24 + b.width), (int16)(b.y + b.height));
}

// Builds the button's two faces inside the title bitmap: the one at rest where the title shows it,
// the pressed one at x = 324, y = 736, where pressTitleButton fetches it. If any needed area is
// outside the bitmap, nothing is drawn.
void CinemaViewer::drawTitleButton(QEXEngine &engine, Graphics::Surface &title) {
	const int W = kTitleButtonWidth, H = kTitleButtonHeight;
	if (!pieceFitsInside(title, 0, 736, 2 * W, H) || !pieceFitsInside(title, 2 * W, 736, W, H) ||
	    !pieceFitsInside(title, 24, titleButtonRect().top, W, H))
		return;
	Graphics::Surface images;
	// A scratch surface with the two faces stacked: k = 0 at rest in rows 0 to 31, k = 1 pressed
	// in rows 32 to 63.
	images.create((int16)W, (int16)(2 * H), title.format);
	for (int k = 0; k < 2; k++) {
		images.copyRectToSurface(title, 0, H * k, Common::Rect(W * k, 736, W * (k + 1), 736 + H));
		// Wipes the inside of the face by spreading the colour at x = 3 across its row. This keeps
		// any vertical shading and a border of 3 pixels.
		for (int y = 3; y < H - 3; y++) {
			const uint32 colour = images.getPixel(3, H * k + y);
			for (int x = 3; x < W - 3; x++)
				images.setPixel(x, H * k + y, colour);
		}
	}
	if (!applyTranslatedCinemaTitleButton(images, engine.translation)) {
		const Graphics::Font *font = engine.systemFont();
		if (!font)
			font = FontMan.getFontByUsage(Graphics::FontManager::kGUIFont);
		if (font) {
			// The literal is split before "DISK" because D is a hexadecimal digit and would
			// otherwise be taken into the \x7D escape. The bytes are in code page 932.
			static const char kLabel[] = "\x83\x56\x83\x6C\x83\x7D" "DISK";
			const Common::U32String text =
			    engine.translateSystemTextForDisplay("cinema_title", Common::U32String(Common::String(kLabel), Common::kWindows932));
			for (int k = 0; k < 2; k++) {
				const int y = H * k + (H - font->getFontHeight()) / 2;
				const uint32 light = k == 0 ? title.format.RGBToColor(142, 146, 232) : title.format.RGBToColor(183, 169, 211);
				const uint32 dark = k == 0 ? title.format.RGBToColor(53, 55, 106) : title.format.RGBToColor(136, 90, 155);
				// The light copy lies one pixel right of and above the dark one, which is drawn
				// second and stays on top, giving the letters a highlight.
				font->drawString(&images, text, 5, y - 1, W - 8, light, Graphics::kTextAlignCenter);
				font->drawString(&images, text, 4, y, W - 8, dark, Graphics::kTextAlignCenter);
			}
		}
	}
	title.copyRectToSurface(images, 24, titleButtonRect().top, Common::Rect(0, 0, W, H));
	title.copyRectToSurface(images, 2 * W, 736, Common::Rect(0, H, W, 2 * H));
	// A plain Surface does not release its pixels by itself.
	images.free();
}

void CinemaViewer::pressTitleButton(QEXEngine &engine) {
	if (!engine.titleBitmap || !engine.screen || !pieceFitsInside(*engine.titleBitmap, 2 * kTitleButtonWidth, 736, kTitleButtonWidth, kTitleButtonHeight))
		return;
	const Common::Rect r = titleButtonRect();
	// Goes straight to the screen and leaves the title bitmap alone, so redrawing the title brings
	// back the button at rest.
	engine.screen->blitFrom(*engine.titleBitmap,
	                        Common::Rect(2 * kTitleButtonWidth, 736, 3 * kTitleButtonWidth, 736 + kTitleButtonHeight),
	                        Common::Point(r.left, r.top));
	engine.screen->update();
}

void QEXEngine::runCinemaViewer() {
	if (!cinemaViewer) {
		warning("QEX: Unable to load Cinema resources");
		// The button may still show its pressed face, so its part of the title is restored before
		// returning.
		restoreTitleScreenRegion(CinemaViewer::titleButtonRect(), true);
		return;
	}
	const uint32 playTime = getTotalPlayTime();
	// Set just for the length of run, so pauseEngineIntern can pass a pause on to the viewer while
	// it is open.
	activeCinemaViewer = cinemaViewer.get();
	titleActive = false;
	stopMenuBackgroundMusic();
	cinemaViewer->run();
	activeCinemaViewer = nullptr;
	// The play time read before the gallery opened is put back, so the time spent in it is not
	// added to the total.
	setTotalPlayTime(playTime);
	lastTickTime = getUnpausedMillis();
	if (shouldQuit())
		return;
	showTitleScreen();
	startMenuBackgroundMusic();
}

void QEXEngine::pauseEngineIntern(bool pause) {
	Engine::pauseEngineIntern(pause);
	// A story movie the player paused on its strip stays paused.
	if (activeMovie)
		activeMovie->pauseVideo(pause || moviePaused);
	// Any of these may be null, depending on what is playing when the pause comes.
	for (Video::VideoDecoder *music : { menuMusic.get(), gameOverMusic.get(), sceneIdleMovie.get(), mapMoveMusic.get() }) {
		if (music)
			music->pauseVideo(pause);
	}
	if (activeCinemaViewer)
		activeCinemaViewer->pause(pause);
}

// Runs until running turns false or the engine quits. The viewer object is kept between openings,
// so the state of the last visit is reset first.
void CinemaViewer::run() {
	loadFonts();
	page = 0;
	backdropIndex = 0;
	scrollTop = 0;
	selectedPlaylist = 0;
	selectedRow = -1;
	currentMovie = 0;
	nextCaption = 0;
	pressedImage = -1;
	pendingAction = 0;
	scrollDirection = 0;
	endAt = 0;
	userPaused = enginePaused = dragging = cursorMoved = false;
	running = true;
	drawSelection(true);
	while (pumpEvents(true)) {
		const uint32 now = engine.getUnpausedMillis();
		if (scrollDirection != 0 && Common::timeReached(now, repeatAt)) {
			scroll(scrollDirection);
			// Counted from now rather than from the time that was due, so a slow pass is not
			// followed by a burst of scroll steps.
			repeatAt = now + kRepeatMillis;
			present();
		}
		if (page == 2)
			updatePlayback();
		refreshCursor();
		g_system->delayMillis(5);
	}
	// Frees what this visit loaded. The dialog pictures, labels and fonts stay for the next
	// opening.
	decoder.reset();
	backdrop.free();
	playlist = cinemaPlaylist(0);
	captions.clear();
}

// Drains the event queue and returns false once the viewer should close. With handleInput false,
// as in wait, clicks and keys are thrown away but quitting still works and mouse moves still mark
// the cursor.
bool CinemaViewer::pumpEvents(bool handleInput) {
	Common::Event event;
	while (g_system->getEventManager()->pollEvent(event)) {
		if (event.type == Common::EVENT_MOUSEMOVE)
			cursorMoved = true;
		if (event.type == Common::EVENT_QUIT || event.type == Common::EVENT_RETURN_TO_LAUNCHER) {
			engine.quitGame();
			running = false;
			return false;
		}
		if (!handleInput)
			continue;
		switch (event.type) {
		case Common::EVENT_KEYDOWN:
			// A key held is one press: P held does not pause and go on again at every repeat.
			if (event.kbdRepeat)
				break;
			if (event.kbd.keycode == Common::KEYCODE_ESCAPE)
				back();
			else if (event.kbd.keycode == Common::KEYCODE_SPACE && page == 2)
				seekMovie((int)currentMovie + 1);
			else if (event.kbd.keycode == Common::KEYCODE_p && page == 2)
				togglePause();
			break;
		case Common::EVENT_MOUSEMOVE:
			engine.mousePosition = event.mouse;
			if (dragging) {
				moveThumb(event.mouse.x);
				present();
			}
			break;
		case Common::EVENT_LBUTTONDOWN:
			engine.mousePosition = event.mouse;
			click(event.mouse);
			break;
		case Common::EVENT_LBUTTONUP:
			release();
			break;
		case Common::EVENT_WHEELUP:
		case Common::EVENT_WHEELDOWN:
			if (page == 1) {
				scroll(event.type == Common::EVENT_WHEELUP ? -1 : 1);
				present();
			}
			break;
		case Common::EVENT_CUSTOM_ENGINE_ACTION_START:
			// An action is handled at the last mouse position recorded, while a real click brings
			// its own.
			if (event.customType == kActionInteract)
				click(engine.mousePosition);
			else if (event.customType == kActionEscape)
				back();
			else if (event.customType == kActionSkip && page == 2)
				seekMovie((int)currentMovie + 1);
			break;
		case Common::EVENT_CUSTOM_ENGINE_ACTION_END:
			if (event.customType == kActionInteract)
				release();
			break;
		default:
			break;
		}
		// Stops as soon as an event closes the viewer, leaving later events in the queue for the
		// screen that follows.
		if (!running)
			break;
	}
	return running && !engine.shouldQuit();
}

void CinemaViewer::wait(unsigned ms) {
	const uint32 start = engine.getUnpausedMillis();
	// The unsigned difference stays right when the clock wraps: from 0xFFFFFFF0 to 0x10 it gives
	// 32. Closing the viewer or quitting ends the wait early.
	while (running && !engine.shouldQuit() && engine.getUnpausedMillis() - start < ms) {
		pumpEvents(false);
		refreshCursor();
		g_system->delayMillis(5);
	}
}

// Everything drawn is shown at once (present), so the loops show a frame only for the cursor:
// an unchanged screen is not handed to the system again on every pass.
void CinemaViewer::refreshCursor() {
	if (!cursorMoved)
		return;
	cursorMoved = false;
	if (engine.screen)
		engine.screen->update();
	else
		g_system->updateScreen();
}

void CinemaViewer::click(const Common::Point &p) {
	const Common::Point o = dialogOrigin();
	// Hit areas are relative to the dialog, so the point is moved by its origin, which depends on
	// the page.
	const Common::Point q(p.x - o.x, p.y - o.y);
	// The playback page's scroll bar, 262 by 16 pixels, is handled before the buttons.
	if (page == 2 && q.x >= 0 && q.x < 262 && q.y >= 40 && q.y < 56) {
		if (endAt)
			return;
		if (thumbRect().contains(p)) {
			dragging = true;
			dragIndex = currentMovie;
			// Remembers where in the thumb it was grabbed, so it need not jump under the pointer.
			// The movie changes in release, not during the drag.
			grabOffset = p.x - thumbRect().left;
			syncMoviePause();
			return;
		}
		int step;
		// The outer 16 pixels at either end step by one movie; the track between them jumps by
		// four towards the pointer.
		if (q.x < 16)
			step = -1;
		else if (q.x > 245)
			step = 1;
		else
			step = p.x < thumbRect().left ? -4 : 4;
		seekMovie((int)currentMovie + step);
		return;
	}
	const StaticRect *items = page == 0 ? kCinemaBackgroundItems : page == 1 ? kCinemaPlaylistItems : kCinemaPlaybackItems;
	const int count = page == 0 ? 5 : page == 1 ? 8 : 3;
	int item = -1;
	for (int i = 0; i < count && item < 0; i++) {
		if (items[i].contains(q))
			item = i;
	}
	if (item < 0)
		return;
	if (page == 0) {
		if (item < 4) {
			drawButton(2 * item + 1);
			present();
			// The first item means no backdrop. Items 1 to 3 become 3 to 5, since loadPicture uses
			// 1 and 2 for dialog pictures.
			const uint32 index = item == 0 ? 0 : (uint32)item + 2;
			if (index != 0 && !loadPicture(index, backdrop)) {
				// The page is still 0, so redrawing it raises the pressed button again and lets
				// the player choose another backdrop.
				drawSelection(false);
				return;
			}
			if (index == 0)
				backdrop.free();
			backdropIndex = index;
			page = 1;
			drawSelection(true);
		} else {
			pressedImage = 9;
			pendingAction = 3;
			drawButton(9);
			present();
		}
	} else if (page == 1) {
		if (item < 2) {
			// Scrolls once at once; run then repeats it about every 117 ms until release sets the
			// direction back to 0.
			scrollDirection = item == 0 ? -1 : 1;
			pressedImage = item == 0 ? 13 : 15;
			drawButton(pressedImage);
			scroll(scrollDirection);
			repeatAt = engine.getUnpausedMillis() + kRepeatMillis;
			present();
		} else if (item == 2) {
			pressedImage = 17;
			pendingAction = 1;
			drawButton(17);
			present();
		} else if (item == 3) {
			back();
		} else {
			selectedRow = item - 4;
			// With scrollTop 10, item 6 is row 2 and selects playlist 13. The largest result is 74
			// + 3 + 1 = 78, so it cannot leave the table.
			selectedPlaylist = (uint32)(scrollTop + selectedRow + 1);
			drawRows();
			present();
		}
	} else {
		if (endAt)
			return;
		if (item == 0) {
			seekMovie((int)currentMovie + 1);
		} else if (item == 1) {
			togglePause();
		} else {
			pressedImage = 25;
			pendingAction = 2;
			syncMoviePause();
			drawButton(25);
			present();
		}
	}
}

// Ends a press. pendingAction says what follows: 1 starts the selected playlist, 2 stops playback,
// 3 closes the viewer. The pointer's position is not checked, so moving off a button does not
// cancel it.
void CinemaViewer::release() {
	scrollDirection = 0;
	if (dragging) {
		dragging = false;
		seekMovie((int)dragIndex);
	}
	if (pressedImage >= 0) {
		// Drawn before the action runs, because drawButton places the button by the current page
		// and an action may change the page.
		drawButton(pressedImage - 1);
		pressedImage = -1;
		present();
	}
	const uint32 action = pendingAction;
	// Cleared before acting, so a further release finds nothing left to do.
	pendingAction = 0;
	if (action == 1 && selectedPlaylist != 0)
		showPlayback();
	else if (action == 2)
		stopPlayback();
	else if (action == 3)
		running = false;
}

void CinemaViewer::back() {
	// Both are cleared before release is called, so it merely raises the button and stops
	// scrolling, without seeking or starting the action of a button still held.
	pendingAction = 0;
	dragging = false;
	release();
	if (page == 2) {
		stopPlayback();
	} else if (page == 1) {
		page = 0;
		drawSelection(true);
	} else {
		running = false;
	}
}

void CinemaViewer::scroll(int delta) {
	// Four of the 78 playlists show at a time, so 74 is the last top row. The highlight goes, but
	// selectedPlaylist keeps its value.
	scrollTop = CLIP<int32>(scrollTop + delta, 0, 74);
	selectedRow = -1;
	drawRows();
}

Common::Point CinemaViewer::dialogOrigin() const {
	if (page == 2)
		return Common::Point(189, 400);
	// Centres the dialog on the 640 by 480 canvas: (110, 140) for page 0 and (190, 144) for page
	// 1.
	return page == 0 ? Common::Point((640 - 420) / 2, (480 - 199) / 2) : Common::Point((640 - 260) / 2, (480 - 192) / 2);
}

// Changes the canvas alone; the caller has to call present for the button to appear.
void CinemaViewer::drawButton(int image) {
	if (image < 0 || image >= 26)
		return;
	const CinemaButton &b = kCinemaButtons[image];
	const Common::Point o = dialogOrigin();
	canvas.blitFrom(pictures[b.picture], b.source, Common::Point(o.x + b.destination.x, o.y + b.destination.y));
}

void CinemaViewer::drawSelection(bool reveal) {
	if (engine.titleBitmap && engine.titleBitmap->w >= 640 && engine.titleBitmap->h >= 480)
		canvas.blitFrom(*engine.titleBitmap, Common::Rect(0, 0, 640, 480), Common::Point(0, 0));
	else
		canvas.clear(0);
	// Every colour channel halved, the alpha kept.
	Graphics::Surface &s = canvas.rawSurface();
	for (int y = 0; y < s.h; y++) {
		for (int x = 0; x < s.w; x++) {
			uint8 a, r, g, b;
			s.format.colorToARGB(s.getPixel(x, y), a, r, g, b);
			s.setPixel(x, y, s.format.ARGBToColor(a, r / 2, g / 2, b / 2));
		}
	}
	// Pixels written through the raw surface are not recorded as changed, so the whole canvas is
	// marked by hand.
	canvas.addDirtyRect(Common::Rect(0, 0, 640, 480));
	const Common::Point o = dialogOrigin();
	if (page != 0)
		canvas.blitFrom(pictures[1], Common::Rect(0, 0, MIN<int>(260, pictures[1].w), MIN<int>(192, pictures[1].h)), o);
	else
		canvas.blitFrom(pictures[0], Common::Rect(0, 0, MIN<int>(420, pictures[0].w), MIN<int>(199, pictures[0].h)), o);
	if (page == 1)
		drawRows();
	if (reveal) {
		// This shows the complete canvas itself, so the collected rectangles are dropped instead
		// of being copied once more.
		engine.blitScreenWithLineReveal(canvas.rawSurface(), true);
		canvas.clearDirtyRects();
	} else {
		present();
	}
}

void CinemaViewer::drawRows() {
	loadFonts();
	const Graphics::Font *font = labelFont.get();
	if (!font)
		font = engine.systemFont();
	if (!font)
		font = FontMan.getFontByUsage(Graphics::FontManager::kGUIFont);
	const Common::Point o = dialogOrigin();
	const Graphics::PixelFormat &f = canvas.format;
	const uint32 white = f.RGBToColor(255, 255, 255), black = f.RGBToColor(0, 0, 0);
	// Clears the four rows of 28 pixels together, removing the old texts and highlight before the
	// new ones are drawn.
	canvas.fillRect(Common::Rect(o.x + 15, o.y + 15, o.x + 195, o.y + 127), white);
	for (int r = 0; r < 4; r++) {
		const Common::Rect row(o.x + 15, o.y + 15 + 28 * r, o.x + 195, o.y + 43 + 28 * r);
		if (r == selectedRow)
			canvas.fillRect(row, black);
		const uint32 index = (uint32)(scrollTop + r);
		// Subtracting the ascent puts the baseline 33 pixels below the origin in row 0, whatever
		// font was found. With an ascent of 12, row 1 starts at 33 + 28 - 12 = 49. Without a font
		// the rows stay blank, but the highlight still shows.
		if (font && index < labels.size())
			font->drawString(&canvas, labels[index], o.x + 16, o.y + 33 + 28 * r - font->getFontAscent(), 178,
			                 r == selectedRow ? white : black, Graphics::kTextAlignLeft);
	}
}

void CinemaViewer::present() {
	if (engine.screen)
		canvas.presentTo(*engine.screen);
	else
		canvas.clearDirtyRects();
}

} // End of namespace Lomvar
