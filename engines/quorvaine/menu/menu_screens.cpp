// The help pages, the disc prompt and the game-over picture.

#include "quorvaine/menu/menu_system.h"

#include "common/debug.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "graphics/screen.h"

#include "quorvaine/flow.h"
#include "quorvaine/menu/menu_loop.h"
#include "quorvaine/menu/menu_rendering.h"
#include "quorvaine/quorvaine.h"
#include "quorvaine/resource_manager.h"
#include "quorvaine/room/entity_manager.h"

namespace Quorvaine {

namespace {

// Debug channel of the disc-change prompt.
const uint32 kDebugDiscPrompt = 8;

// The picture and the palette of a page share an index, so both lists must keep the same order.
const char *const kHelpPictures[2] = { "1:/GRAPHIC/OTHER/MOUSHELP.BM", "1:/GRAPHIC/OTHER/KEYSHELP.BM" };
const char *const kHelpPalettes[2] = { "1:/GRAPHIC/PAL/MOUSHELP.PAL", "1:/GRAPHIC/PAL/KEYSHELP.PAL" };
// The disc number replaces %d, so disc 2 reads CD2.BM; the palette below is the same for every
// disc.
const char *const kCdPicturePattern = "1:/GRAPHIC/OTHER/CD%d.BM";
const char *const kCdPalette = "1:/GRAPHIC/PAL/CD1.PAL";
const char *const kGameOverPicture = "1:/GRAPHIC/OTHER/GAMEOVER.BM";
const char *const kGameOverPalette = "1:/GRAPHIC/PAL/GAMEOVER.PAL";
const char *const kGameOverMusic = "SOUND/MUSIC/ANXIETY.CMP";

Common::Error missingData(const Common::String &what) {
	return Common::Error(Common::kReadingFailed, what);
}

// Selects the events whose position the disc prompt copies into `_mousePos`.
bool isMouseEvent(Common::EventType type) {
	return type == Common::EVENT_MOUSEMOVE || type == Common::EVENT_LBUTTONDOWN || type == Common::EVENT_LBUTTONUP ||
	       type == Common::EVENT_RBUTTONDOWN || type == Common::EVENT_RBUTTONUP;
}

} // End of anonymous namespace

// Shows two help pages that the player flips between. The palette and brightness passed in belong
// to the caller's screen: they are not used for the pages, only to restore the screen on leaving.
Common::Error MenuSystem::runHelpScreen(const unsigned char *palette, float brightness, Flow &flow) {
	ResourceManager *resources = _engine.getResources();
	if (!resources)
		return missingData("no resource manager");
	// All pictures and palettes are loaded before the loop starts, so flipping a page cannot fail
	// halfway.
	IndexedBitmap pictures[2];
	byte palettes[2][kPaletteBytes];
	for (uint n = 0; n < 2; n++)
		if (!loadBitmapResource(*resources, kHelpPictures[n], pictures[n]))
			return reportScreenUnavailable(
				Common::String::format("The help screen cannot open: its picture %s is missing or damaged.", kHelpPictures[n]));
	for (uint n = 0; n < 2; n++)
		if (!loadPaletteResource(*resources, kHelpPalettes[n], palettes[n]))
			return reportScreenUnavailable(
				Common::String::format("The help screen cannot open: its palette %s is missing or damaged.", kHelpPalettes[n]));

	uint page = 0;
	bool redraw = true;
	return runMenuLoop(
		flow, redraw, [&]() { MenuRendering::renderHelpScreen(_engine, pictures[page], palettes[page]); },
		[&](const Common::Event &event, Common::Error &) {
			// Repeats from a held key are ignored; otherwise holding a key would flip the pages
			// back and forth.
			const bool keyPress = event.type == Common::EVENT_KEYDOWN && !event.kbdRepeat;
			const bool leave = (keyPress && event.kbd.keycode == Common::KEYCODE_ESCAPE) ||
			                   event.type == Common::EVENT_RBUTTONDOWN;
			if (leave) {
				// The caller's next drawing starts from its own palette and a black screen.
				if (Graphics::Screen *screen = _engine.getScreen()) {
					MenuRendering::applyMenuPalette(*screen, _engine, palette, brightness);
					// This clears the surface without calling update, so the black becomes visible
					// only with a later update.
					screen->fillRect(Common::Rect(0, 0, screen->w, screen->h), 0);
				}
				return kMenuLoopFinish;
			}
			// Escape and the right button have already returned above, so any other fresh key
			// press or a left click turns the page.
			if (event.type == Common::EVENT_LBUTTONDOWN || keyPress) {
				// Swaps between 0 and 1, so the page always stays a valid index into the
				// two-element arrays.
				page = 1 - page;
				redraw = true;
			} else if (event.type == Common::EVENT_MOUSEMOVE) {
				redraw = true;
			}
			return kMenuLoopContinue;
		},
		[&]() {
			// The pointer is part of the drawn frame, so a change reported by syncCursor needs a
			// full redraw.
			if (syncCursor())
				redraw = true;
		});
}

// Asks for a disc and waits for a complete left click. `accepted` tells whether the disc change
// may go on. It is set even when the prompt's files are missing, so callers must look at it as
// well as at the returned error.
Common::Error MenuSystem::showCdChangePrompt(int disc, ResourceManager &resources, Flow &flow, bool &accepted) {
	// Stays false through every early return except the one for missing prompt files.
	accepted = false;
	if (!_engine.getScreen())
		return missingData("no screen");
	IndexedBitmap picture;
	byte palette[kPaletteBytes];
	const Common::String picturePath = Common::String::format(kCdPicturePattern, disc);
	// Kept in a variable because the palette is tried only after the picture has loaded; the
	// message below uses it to name the file that failed.
	const bool pictureRead = loadBitmapResource(resources, picturePath, picture);
	if (!pictureRead || !loadPaletteResource(resources, kCdPalette, palette)) {
		warning("Quorvaine: unable to load CD change prompt assets for disc %d", disc);
		// The prompt only asks for the disc, which the game reads from its folder: without the
		// prompt's files the change goes on unasked.
		accepted = true;
		return reportScreenUnavailable(Common::String::format("The disc prompt cannot show: its %s %s is missing or damaged.",
		                                                      pictureRead ? "palette" : "picture",
		                                                      pictureRead ? kCdPalette : picturePath.c_str()));
	}
	debugC(1, kDebugDiscPrompt, "Quorvaine: showing CD change prompt for disc %d", disc);
	// Reached only once the files have loaded, so a prompt that cannot show leaves the music
	// playing.
	_engine.stopMusic();

	// Whatever was queued before the picture shows cannot dismiss it.
	Common::EventManager *events = g_system ? g_system->getEventManager() : nullptr;
	if (events) {
		Common::Event event;
		// Emptying the queue still handles system events, and one that ends the game returns with
		// the change not accepted. Mouse positions are kept too, so the pointer first appears
		// where the mouse really is.
		while (events->pollEvent(event)) {
			Common::Error error(Common::kNoError);
			if (flow.handleSystemEvent(event, error))
				return error;
			if (isMouseEvent(event.type))
				_mousePos = event.mouse;
		}
	}

	// A release counts only after a press seen by this loop. Letting go of a button held since
	// before the prompt therefore does not dismiss it.
	bool pressed = false;
	bool done = false;
	bool redraw = true;
	Common::Error error = runMenuLoop(
		flow, redraw, [&]() { MenuRendering::renderCdChangePromptScreen(_engine, picture, palette); },
		[&](const Common::Event &event, Common::Error &) {
			if (isMouseEvent(event.type))
				_mousePos = event.mouse;
			if (event.type == Common::EVENT_MOUSEMOVE) {
				redraw = true;
			} else if (event.type == Common::EVENT_LBUTTONDOWN) {
				pressed = true;
			} else if (event.type == Common::EVENT_LBUTTONUP && pressed) {
				// Separates a real click from a loop that ended for another reason, since both can
				// return without an error.
				done = true;
				return kMenuLoopFinish;
			}
			return kMenuLoopContinue;
		},
		[&]() {
			if (syncCursor())
				redraw = true;
		});
	if (error.getCode() != Common::kNoError)
		return error;
	// A quit ends the prompt unconfirmed: the disc is not taken as changed when the player
	// never confirmed it.
	accepted = done;
	return Common::Error(Common::kNoError);
}

// Shows the game-over picture until a key or mouse button is pressed. The picture and palette stay
// in the menu system's backdrop members after the method returns, and the music is not stopped
// here.
Common::Error MenuSystem::showGameOverBackdrop(Flow &flow) {
	ResourceManager *resources = _engine.getResources();
	Graphics::Screen *screen = _engine.getScreen();
	if (!resources || !screen)
		return missingData("no resource manager or screen");
	// Loading goes into local variables, so a missing or damaged file leaves the previous backdrop
	// as it was.
	IndexedBitmap picture;
	byte palette[kPaletteBytes];
	const bool pictureRead = loadBitmapResource(*resources, kGameOverPicture, picture);
	if (!pictureRead || !loadPaletteResource(*resources, kGameOverPalette, palette))
		return missingData(Common::String::format("the game-over %s %s is missing or damaged", pictureRead ? "palette" : "picture",
		                                          pictureRead ? kGameOverPalette : kGameOverPicture));
	// From here on `picture` has been moved from, so the drawing below must use `_backdrop`.
	_backdrop = std::move(picture);
	memcpy(_backdropPalette, palette, kPaletteBytes);
	// Set after both the picture and the palette are in place, so the flag never announces half a
	// backdrop.
	_hasBackdrop = true;
	flow.resetCursorAnimationSequence();
	_engine.playMusic(kGameOverMusic);

	bool redraw = true;
	return runMenuLoop(
		flow, redraw,
		[&]() {
			// The palette is applied again with every redraw, so each frame is complete without
			// relying on what was on the screen before.
			MenuRendering::applyMenuPalette(*screen, _engine, _backdropPalette, 1.0f);
			screen->fillRect(Common::Rect(0, 0, screen->w, screen->h), 0);
			MenuRendering::blitBitmap(*screen, _backdrop, 0, 0);
			if (EntityManager *entities = _engine.getRuntimeEntities())
				entities->drawCursor(*screen);
			screen->makeAllDirty();
			screen->update();
		},
		[&](const Common::Event &event, Common::Error &) {
			// Any key that is not a repeat ends the screen, as does either mouse button on its
			// press.
			if ((event.type == Common::EVENT_KEYDOWN && !event.kbdRepeat) || event.type == Common::EVENT_LBUTTONDOWN ||
			    event.type == Common::EVENT_RBUTTONDOWN)
				return kMenuLoopFinish;
			if (event.type == Common::EVENT_MOUSEMOVE)
				redraw = true;
			return kMenuLoopContinue;
		},
		[&]() {
			if (syncCursor())
				redraw = true;
		});
}

} // End of namespace Quorvaine
