// The demo edition's introduction and ending screens.

#include "quorvaine/flow.h"

#include "common/clock.h"
#include "common/debug.h"
#include "common/events.h"
#include "common/keyboard.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "engines/engine.h"
#include "graphics/screen.h"

#include "quorvaine/demo_screens.h"
#include "quorvaine/graphics/art.h"
#include "quorvaine/graphics/cft_font.h"
#include "quorvaine/media/fst_player.h"
#include "quorvaine/media/text.h"
#include "quorvaine/quorvaine.h"
#include "quorvaine/resource_manager.h"
#include "quorvaine/room/entity_manager.h"
#include "quorvaine/room/game_clock.h"
#include "quorvaine/room/presentation.h"

namespace Quorvaine {

// Shows full-screen pages with music: each is drawn under a black palette, faded in, held until
// time or the player ends it, and faded out. The introduction is one page with a logo and wrapped
// text, followed by a movie; the ending walks a table of numbered screens and then asks the engine
// to quit. The way the hold ended steers both: a timeout or skip goes on to the fade out, while a
// quit event or a loaded game leaves at once with no error. Fade errors are passed on unchanged.
const char *const kDemoIntroBitmapPath = "1:/GRAPHIC/OTHER/MAINMENU.BM";
const char *const kDemoIntroPalettePath = "1:/GRAPHIC/PAL/MAINMENU.PAL";
const char *const kDemoIntroMusicPath = "SOUND/MUSIC/LODGERB.CMP";
const char *const kDemoIntroMoviePath = "GRAPHIC/FST/PCFALL.FST";
const char *const kDemoIntroText =
	"After solving the enigmas of the Quorvan town hall, you awaken inside the old hunting lodge past the woods. "
	"Strange lights flicker in the valley, frightened townsfolk whisper about vanished friends, and only you can "
	"find out what lurks in wait.";
const char *const kDemoEndingBitmapPattern = "1:/GRAPHIC/OTHER/SCREEN%d.BM";
const char *const kDemoEndingPalettePattern = "1:/GRAPHIC/PAL/SCREEN%d.PAL";
const char *const kDemoEndingMusicPath = "SOUND/MUSIC/ROCKFITE.CMP";

namespace {

// Returned when an engine part, picture, palette or font is unusable, or when the music or movie
// does not play.
const Common::ErrorCode kScreenSetupError = (Common::ErrorCode)11;
// Screen pixels: the text column runs from x 90 up to x 510 (90 + 420).
const int kIntroTextX = 90;
const int kIntroTextY = 200;
const int kIntroTextWidth = 420;
const byte kIntroTextColour = 206;
const int kIntroLineGap = 3;
const int kLogoX = 160;

enum PageEnd {
	kPageTimedOut,  // the time ran out, the player skipped or the host quit between events
	kPageQuitEvent, // a quit or return-to-launcher event arrived
	kPageGameLoaded // a game was loaded through the host's menu: the pages give way to it
};

// Repeats are ignored, so a key still held down from one page does not skip the next.
bool isSkipKey(const Common::Event &event) {
	if (event.type != Common::EVENT_KEYDOWN || event.kbdRepeat)
		return false;
	const int key = event.kbd.keycode;
	return key == Common::KEYCODE_SPACE || key == Common::KEYCODE_ESCAPE || key == Common::KEYCODE_RETURN;
}

// Holds a page for `millis` of the game's clock (the difference is signed, so the clock may wrap)
// or until the player skips it with a left button press, a right one when allowed, or Space,
// Escape or Return.
PageEnd waitForPage(QuorvaineEngine &engine, Flow &flow, uint32 millis, bool rightButtonSkips) {
	const uint32 start = getRuntimeMillis();
	Common::EventManager *events = g_system->getEventManager();
	while (!Common::timeElapsed(getRuntimeMillis(), start, millis)) {
		// Catches a quit that reached the engine without an event passing through this loop.
		if (Engine::shouldQuit())
			return kPageTimedOut;
		Common::Event event;
		bool any = false;
		while (events && events->pollEvent(event)) {
			// The host's menu opens inside pollEvent, so a game may have been loaded by the time
			// it returns. This is tested before the event is looked at, so that a click or key
			// cannot count as a skip first.
			if (engine.hasPendingLoadedSaveRoomState())
				return kPageGameLoaded;
			any = true;
			// Only the return value matters here. The flow sees the event before the skip test, so
			// the mouse position follows even the click that ends the page.
			Common::Error ignored = Common::kNoError;
			if (flow.handleSystemEvent(event, ignored))
				return kPageQuitEvent;
			if (event.type == Common::EVENT_LBUTTONDOWN || (rightButtonSkips && event.type == Common::EVENT_RBUTTONDOWN) ||
			    isSkipKey(event))
				return kPageTimedOut;
		}
		// Needed as well as the test inside the loop: when pollEvent loads a game but returns
		// false, the loop body does not run.
		if (engine.hasPendingLoadedSaveRoomState())
			return kPageGameLoaded;
		// Sleeps only when the queue was empty, which keeps the wait from spinning.
		if (!any)
			g_system->delayMillis(1);
	}
	return kPageTimedOut;
}

void hideCursor(QuorvaineEngine &engine) {
	if (EntityManager *entities = engine.getRuntimeEntities())
		entities->hideCursor();
}

// The page drawn in the black palette, ready to fade in.
void showBlackPage(Graphics::Screen &screen, const byte *palette, const IndexedBitmap &picture) {
	// Black goes in before the pixels change, so the picture cannot flash up at full brightness.
	// The fill covers whatever a smaller picture leaves free. The caller still has to update the
	// screen.
	setScaledPalette(screen, palette, 0.0f);
	screen.fillRect(Common::Rect(0, 0, screen.w, screen.h), 0);
	RoomPresentation::blitBitmap(screen, picture, 0, 0);
}

} // End of anonymous namespace

// Pictures, palette and font are all checked before the screen is touched, so a failure there
// leaves the old display standing. Skipping the page does not skip the movie.
Common::Error Flow::runDemoIntroduction() {
	Graphics::Screen *screen = _engine.getScreen();
	ResourceManager *resources = _engine.getResources();
	const Art *art = _engine.getArt();
	const Text *text = _engine.getText();
	const CftFontResource *fontResource = text ? text->findFont("TEXTFONT") : nullptr;
	if (!screen || !resources || !art || !fontResource)
		return kScreenSetupError;

	IndexedBitmap picture;
	byte palette[kPaletteBytes];
	if (!loadPagePicture(*resources, "the DOS demo introduction", kDemoIntroBitmapPath, picture) ||
	    !loadPagePalette(*resources, "the DOS demo introduction", kDemoIntroPalettePath, palette))
		return kScreenSetupError;
	const QuorvaineCftFont font(*fontResource);
	if (!font.isValid())
		return kScreenSetupError;

	debugC(1, kDebugStartup, "Quorvaine: showing DOS demo introduction for %u ms", kDemoIntroMillis);
	hideCursor(_engine);
	showBlackPage(*screen, palette, picture);
	blitTransparentBitmap(*screen, art->getLogoBitmap(), kLogoX, 0);
	RoomPresentation::drawWrappedText(*screen, font, kDemoIntroText, kIntroTextX, kIntroTextY, kIntroTextWidth,
	                                  kIntroTextColour, kIntroLineGap, false);
	screen->makeAllDirty();
	screen->update();

	if (!_engine.playMusic(kDemoIntroMusicPath))
		return kScreenSetupError;
	Common::Error error = fadePalette(palette, 0.0f, 1.0f);
	if (error.getCode() != Common::kNoError)
		return error;
	// The right button skips this page too; the ending screens pass false.
	const PageEnd end = waitForPage(_engine, *this, kDemoIntroMillis, true);
	if (end == kPageQuitEvent)
		return Common::kNoError;
	if (end == kPageGameLoaded) {
		// There is no fade here, but the page's music would otherwise play on into the loaded
		// game.
		_engine.stopMusic();
		return Common::kNoError;
	}
	error = fadePalette(palette, 1.0f, 0.0f);
	if (error.getCode() != Common::kNoError)
		return error;

	_engine.stopMusic();
	FstPlayer player(_engine);
	return player.play(kDemoIntroMoviePath) ? Common::Error(Common::kNoError) : Common::Error(kScreenSetupError);
}

Common::Error Flow::runDemoEnding() {
	Graphics::Screen *screen = _engine.getScreen();
	ResourceManager *resources = _engine.getResources();
	if (!screen || !resources)
		return kScreenSetupError;

	hideCursor(_engine);
	_engine.stopSound();
	if (!_engine.playMusic(kDemoEndingMusicPath))
		return kScreenSetupError;

	// Each screen is loaded just before it is shown, so a bad file ends the sequence with an error
	// after the earlier screens have been seen.
	for (uint i = 0; i < kDemoEndingScreenCount && !Engine::shouldQuit(); i++) {
		const int number = kDemoEndingScreens[i];
		IndexedBitmap picture;
		byte palette[kPaletteBytes];
		// The table entry fills both path patterns: an entry of 3 would give SCREEN3.BM and
		// SCREEN3.PAL.
		const Common::String page = Common::String::format("DOS demo ending screen %d", number);
		if (!loadPagePicture(*resources, page, Common::String::format(kDemoEndingBitmapPattern, number), picture) ||
		    !loadPagePalette(*resources, page, Common::String::format(kDemoEndingPalettePattern, number), palette))
			return kScreenSetupError;
		showBlackPage(*screen, palette, picture);
		screen->makeAllDirty();
		screen->update();
		Common::Error error = fadePalette(palette, 0.0f, 1.0f);
		if (error.getCode() != Common::kNoError)
			return error;
		const PageEnd end = waitForPage(_engine, *this, kDemoEndingScreenMillis, false);
		if (end == kPageQuitEvent)
			return Common::kNoError;
		// The demo ends for the game it was playing, not for one loaded over it.
		if (end == kPageGameLoaded) {
			_engine.stopMusic();
			return Common::kNoError;
		}
		// The music plays over every screen and stops only before the last one fades out.
		if (i + 1 == kDemoEndingScreenCount)
			_engine.stopMusic();
		error = fadePalette(palette, 1.0f, 0.0f);
		if (error.getCode() != Common::kNoError)
			return error;
	}
	// Reached after the last screen or when the loop stopped for a quit. The early return for a
	// loaded game bypasses it, so that game can go on.
	Engine::quitGame();
	return Common::kNoError;
}

} // End of namespace Quorvaine
