/*
 * Runs the main menu and the menu opened over a room, and holds the drawing, hit testing and
 * loading helpers they share with their sub-screens. Both menus build an item list and give
 * runMenuLoop callbacks that draw it, turn events into a navigation result and activate the
 * selected row. Items are known by position, so an unavailable one is blanked and not removed. In
 * the main menu, _hasBackdrop picks the renderer, the hit test and the palette together. A game
 * started from the main menu runs inside its loop and comes back to it, while the room menu closes
 * to let a new or loaded game begin.
 */
#include "quorvaine/menu/menu_system.h"

#include "common/debug.h"
#include "common/textconsole.h"
#include "graphics/fontman.h"
#include "graphics/screen.h"
#include "gui/dialogs.h"

#include "quorvaine/flow.h"
#include "quorvaine/graphics/art.h"
#include "quorvaine/media/text.h"
#include "quorvaine/menu/menu_loop.h"
#include "quorvaine/menu/menu_rendering.h"
#include "quorvaine/quorvaine.h"
#include "quorvaine/resource_manager.h"
#include "quorvaine/room/entity_manager.h"
#include "quorvaine/room/presentation.h"

namespace Quorvaine {

namespace {

// Menu items by position (their labels come from the menu file).
enum MenuItemIndex {
	// These are direct indices into the item list, so the menu file has to keep this order. A row
	// past the last one falls to the default branch when activated.
	kItemNewGame = 0,
	kItemSaveGame = 1,
	kItemLoadGame = 2,
	kItemOptions = 3,
	kItemHelp = 4,
	kItemQuitGame = 5
};

// Takes the place of an unavailable item so that the rows after it keep their indices.
const char *const kBlankItem = " ";
const char *const kNewGameEntrance = "START";
// Smaller files cannot hold a picture header and a pixel.
const uint32 kMinBitmapFileBytes = 12;

// Keeps the room's timer countdowns still while a menu is up; resumes them when it goes.
class ScopedEntityTimerPause {
public:
	// Countdowns are held from construction to destruction. In between, pause and resume may be
	// called freely, as runMainMenuRoomLoop does to let time run during play.
	explicit ScopedEntityTimerPause(QuorvaineEngine &engine) : _engine(engine), _paused(false) { pause(); }
	~ScopedEntityTimerPause() { resume(); }
	ScopedEntityTimerPause(const ScopedEntityTimerPause &) = delete;
	ScopedEntityTimerPause &operator=(const ScopedEntityTimerPause &) = delete;

	void pause() {
		if (_paused)
			return;
		// With no entity manager nothing is paused and the flag stays false, so a later resume
		// does not resume countdowns this object never stopped.
		if (EntityManager *entities = _engine.getRuntimeEntities()) {
			entities->pauseTimerCountdowns();
			_paused = true;
		}
	}
	void resume() {
		if (!_paused)
			return;
		// The manager is asked for again, not remembered from pause, so no stale pointer is used
		// if it has gone. The flag is cleared either way.
		if (EntityManager *entities = _engine.getRuntimeEntities())
			entities->resumeTimerCountdowns();
		_paused = false;
	}

private:
	QuorvaineEngine &_engine;
	bool _paused;
};

bool isBlankLabel(const Common::String &label) {
	return label.empty() || label == kBlankItem;
}

} // End of anonymous namespace

// State of one runMainMenu call. Because timerPause is a member, countdowns stand still for as
// long as this object lives, except while a room loop runs.
struct MenuSystem::MainMenu {
	const Art &art;
	Flow &flow;
	ScopedEntityTimerPause timerPause;
	MenuSelection selection;
	// Drawn by renderMainMenuScreen and cleared when a row is next activated.
	Common::String statusMessage;

	MainMenu(const Art &a, Flow &f, QuorvaineEngine &engine) : art(a), flow(f), timerPause(engine) {}
};

// Borrows the picture and palette without copying them, so the caller's buffers must outlive the
// menu.
struct MenuSystem::RoomMenu {
	const IndexedBitmap &backdrop;
	const byte *palette;
	float brightness;
	Flow &flow;
	MenuSelection selection;

	RoomMenu(const IndexedBitmap &b, const byte *p, float br, Flow &f) : backdrop(b), palette(p), brightness(br), flow(f) {}
};

// closeMenu counts only when error is kNoError: the loop finishes on an error anyway, which is why
// error results pass false.
struct MenuSystem::RoomMenuActivationResult {
	Common::Error error;
	bool closeMenu;

	RoomMenuActivationResult(Common::Error e, bool close) : error(e), closeMenu(close) {}
};

// Starts with no backdrop and a zeroed palette, the same state clearMainMenuBackdrop restores
// later.
MenuSystem::MenuSystem(QuorvaineEngine &engine, Common::Point &mousePos, const Common::Array<Common::String> &menuItems)
	: _engine(engine), _mousePos(mousePos), _menuItems(menuItems), _hasBackdrop(false) {
	memset(_backdropPalette, 0, sizeof(_backdropPalette));
}

MenuSystem::~MenuSystem() {
}

bool MenuSystem::loadPaletteResource(ResourceManager &resources, const Common::String &path, byte *palette) {
	return Art::loadPaletteResource(resources, path, palette);
}

bool MenuSystem::loadBitmapResource(ResourceManager &resources, const Common::String &path, IndexedBitmap &out) {
	Common::Array<byte> bytes;
	// A missing or too short file is turned away before decoding, so out is left as it was in
	// those two cases.
	if (!resources.loadFile(path, bytes) || bytes.size() < kMinBitmapFileBytes)
		return false;
	return decodeBitmap(bytes, out);
}

// The slot menu, the help pages, the options screen and the disc prompts are each shown over a
// room or a menu that needs none of their files: without them the screen stays shut, told, and
// the game goes on as if it had been closed.
Common::Error MenuSystem::reportScreenUnavailable(const Common::String &what) {
	GUI::displayErrorDialog(Common::Error(Common::kReadingFailed, what));
	return Common::Error(Common::kNoError);
}

// Looks up both fonts and returns an empty string when both can draw. Otherwise it returns a
// clause for findScreenFonts to put after "cannot open:", and a or b may be null or point to a
// font that cannot draw.
Common::String MenuSystem::screenFontFault(const char *first, const char *second, const CftFontResource *&a,
                                           const CftFontResource *&b) const {
	// Without a Text object both lookups give null, so both fonts are reported.
	const Text *text = _engine.getText();
	a = text ? text->findFont(first) : nullptr;
	b = text ? text->findFont(second) : nullptr;
	const char *const names[2] = { first, second };
	const CftFontResource *const found[2] = { a, b };
	Common::StringArray lacking;
	for (int i = 0; i < 2; i++) {
		// Being found is not enough; a font is built from the resource to see whether it can draw.
		if (found[i] && QuorvaineCftFont(*found[i]).isValid())
			continue;
		// A font found but unable to draw names the file it came from; one not found, the file
		// that should hold it.
		const char *path = startupFontPath(names[i]);
		const Common::String file = found[i] ? found[i]->path : Common::String(path ? path : "");
		// With a file known the entry reads "QUORFONT (path)"; with none it is the font name
		// alone, so no empty brackets appear.
		lacking.push_back(file.empty() ? Common::String(names[i])
		                               : Common::String::format("%s (%s)", names[i], file.c_str()));
	}
	if (lacking.empty())
		return Common::String();
	if (lacking.size() == 1)
		return Common::String::format("its font %s is missing or damaged", lacking[0].c_str());
	return Common::String::format("its fonts %s and %s are missing or damaged", lacking[0].c_str(),
	                              lacking[1].c_str());
}

// On true, both pointers are set and their fonts can draw. On false the player has already been
// shown a dialog, so the caller should just leave quietly.
bool MenuSystem::findScreenFonts(const char *screen, const char *first, const char *second,
                                 const CftFontResource *&a, const CftFontResource *&b) const {
	const Common::String fault = screenFontFault(first, second, a, b);
	if (fault.empty())
		return true;
	reportScreenUnavailable(Common::String::format("%s cannot open: %s.", screen, fault.c_str()));
	return false;
}

// Blanks items in a copy of the list, leaving the source whole for the next menu. With six items
// and saving refused, row 1 becomes a space and Load Game stays at index 2. The size tests keep a
// short list from being written past its end.
void MenuSystem::buildVisibleMenuItems(const Common::Array<Common::String> &source, bool canSave, bool canLoad,
                                       Common::Array<Common::String> &out) {
	out = source;
	if (out.size() >= 2 && !canSave)
		out[kItemSaveGame] = kBlankItem;
	if (out.size() >= 3 && !canLoad)
		out[kItemLoadGame] = kBlankItem;
}

// Returns false when there is no entity manager. The room menu redraws on true, since the cursor
// is drawn into the frame.
bool MenuSystem::syncCursor() const {
	EntityManager *entities = _engine.getRuntimeEntities();
	return entities && entities->syncCursorEntityPosition(_mousePos);
}

// ---- navigation and hit tests ----

MenuSystem::MenuNavigationResult MenuSystem::handleMenuNavigationEvent(MenuSelection &selection,
                                                                      const Common::Event &event,
                                                                      bool backdropLayout) const {
	// Selection changes are made here, while closing and activating are only reported for the
	// caller to carry out.
	const Common::Array<Common::String> &items = selection.items;
	const int32 n = (int32)items.size();
	// The hit test has to match the renderer in use: the backdrop menu takes its row height from a
	// game font, the plain one uses the GUI font and a fixed spacing.
	const auto hitTest = [&]() {
		return backdropLayout ? getBackdropMenuItemAt(_mousePos, items) : getMenuItemAt(_mousePos, items);
	};
	switch (event.type) {
	case Common::EVENT_MOUSEMOVE: {
		const int32 hit = hitTest();
		// Moving off the rows keeps the last selection, and moving within a row asks for no
		// redraw.
		if (hit != -1 && hit != selection.selectedIndex) {
			selection.selectedIndex = hit;
			selection.needsRedraw = true;
		}
		return kNavigationNone;
	}
	case Common::EVENT_KEYDOWN:
		if (event.kbd.keycode == Common::KEYCODE_ESCAPE)
			return kNavigationClose;
		// Escape is handled before this, so an empty menu can still be closed. Past this point n
		// is not zero, which the modulo below relies on.
		if (n == 0)
			return kNavigationNone;
		// With six items, Up from 0 gives (0 + 5) % 6 = 5, and Down from 5 gives 6 % 6 = 0. The
		// extra + n guards against a negative remainder, since % takes the sign of its left side.
		if (event.kbd.keycode == Common::KEYCODE_UP) {
			// From "nothing selected" (-1) this lands on n - 2, as the plain arithmetic gives.
			selection.selectedIndex = ((selection.selectedIndex + n - 1) % n + n) % n;
			selection.needsRedraw = true;
			return kNavigationNone;
		}
		if (event.kbd.keycode == Common::KEYCODE_DOWN) {
			selection.selectedIndex = ((selection.selectedIndex + 1) % n + n) % n;
			selection.needsRedraw = true;
			return kNavigationNone;
		}
		// Enter is reported even when nothing is selected; the activation methods check the index
		// for that.
		return isEnterKey(event) ? kNavigationActivate : kNavigationNone;
	case Common::EVENT_LBUTTONDOWN:
		if (n == 0)
			return kNavigationNone;
		// A press that hits no row leaves the selection at -1 and activates nothing.
		selection.selectedIndex = hitTest();
		return selection.selectedIndex != -1 ? kNavigationActivate : kNavigationNone;
	default:
		return kNavigationNone;
	}
}

// Finds rows as renderMainMenuScreen draws them. That centres text in the 448 pixels from x 96,
// whose middle is 320, so (640 - w) / 2 gives the same left edge. A label 100 wide starts at 270,
// and its box, with 12 pixels to spare each side, runs from 258 to 381.
int32 MenuSystem::getMenuItemAt(const Common::Point &point, const Common::Array<Common::String> &items) const {
	const Graphics::Font *font = FontMan.getFontByUsage(Graphics::FontManager::kGUIFont);
	if (!font)
		return -1;
	for (uint i = 0; i < items.size(); i++) {
		const int w = font->getStringWidth(items[i]);
		const int x = (640 - w) / 2;
		const int y = MenuRendering::kMenuStartY + MenuRendering::kMenuLineSpacing * (int)i;
		const Common::Rect row(x - 12, y - 2, x + w + 12, y + font->getFontHeight() + 2);
		if (row.contains(point))
			return (int32)i;
	}
	return -1;
}

// Uses the highlight font's line height, as renderBackdropMenuScreen does. If that font is missing
// or cannot draw, the GUI font layout is used instead.
int32 MenuSystem::getBackdropMenuItemAt(const Common::Point &point, const Common::Array<Common::String> &items) const {
	const Text *text = _engine.getText();
	const CftFontResource *resource = text ? text->findFont("QUORFONT") : nullptr;
	if (!resource)
		return getMenuItemAt(point, items);
	const QuorvaineCftFont font(*resource);
	if (!font.isValid())
		return getMenuItemAt(point, items);
	return getNativeRoomMenuSelectionFromMouse(font, items.size(), point);
}

// Only the height of the point matters. With six rows of 20 pixels, a point 50 below the start is
// on row 2, and one 500 below gives 25, cut to row 5. Unless the menu is empty some row is always
// returned, so a press anywhere activates the nearest one.
int32 MenuSystem::getNativeRoomMenuSelectionFromMouse(const Graphics::Font &font, uint32 count,
                                                      const Common::Point &point) {
	if (count == 0)
		return -1;
	int32 d = point.y - MenuRendering::kMenuStartY;
	// Points at or above the start count as one pixel into the list, which avoids a negative row.
	if (d <= 0)
		d = 1;
	const int32 lineHeight = MenuRendering::getNativeRoomMenuLineHeight(font);
	// A line height below 1 is taken as 1, so the division cannot be by zero.
	int32 row = d / (lineHeight > 1 ? lineHeight : 1);
	if (row >= (int32)count)
		row = (int32)count - 1;
	return row;
}

// ---- drawing ----

void MenuSystem::renderMainMenuScreen(int32 selectedIndex, const Common::String &statusMessage, bool drawCursor,
                                      const Common::Array<Common::String> &items) const {
	using namespace MenuRendering;
	Graphics::Screen *screen = _engine.getScreen();
	const Art *art = _engine.getArt();
	const Graphics::Font *bigFont = FontMan.getFontByUsage(Graphics::FontManager::kBigGUIFont);
	const Graphics::Font *font = FontMan.getFontByUsage(Graphics::FontManager::kGUIFont);
	if (!screen || !art || !bigFont || !font)
		return;
	// This screen shows the wait palette as stored: the gamma setting does not apply here.
	byte display[kPaletteBytes];
	buildQuorvaineDisplayPalette(art->getWaitPalette(), 1.0f, display);
	screen->setPalette(display, 0, 256);
	screen->fillRect(Common::Rect(0, 0, screen->w, screen->h), 0);
	blitBitmap(*screen, art->getInventoryBitmap(), 64, 48);
	blitBitmap(*screen, art->getLogoBitmap(), 160, 0);
	// The panel goes over the pictures and under the text. It spans x 96 to 543, and the text
	// layouts of width 448 from x 96 centre on it.
	screen->fillRect(Common::Rect(96, 96, 544, 432), kPanelColor);
	drawShadowedString(*screen, *bigFont, "Quorvaine", TextLayout(96, 110, 448), kTextColorNormal,
	                   Graphics::kTextAlignCenter);
	// getMenuItemAt repeats this row formula; changing one without the other would make presses
	// miss the labels.
	for (uint i = 0; i < items.size(); i++)
		drawShadowedString(*screen, *font, items[i].empty() ? Common::String(kBlankItem) : items[i],
		                   TextLayout(96, kMenuStartY + kMenuLineSpacing * (int32)i, 448),
		                   (int32)i == selectedIndex ? kTextColorSelected : kTextColorNormal, Graphics::kTextAlignCenter);
	if (!statusMessage.empty())
		drawWrappedShadowedText(*screen, *font, statusMessage, TextLayout(120, 352, 400), kTextColorNormal);
	drawShadowedString(*screen, *font, "Use mouse or arrow keys. Enter activates. Esc returns to launcher.",
	                   TextLayout(96, 404, 448), kTextColorHint, Graphics::kTextAlignCenter);
	// captureMainMenuBackdrop passes false, so the plain screen is grabbed without a pointer stuck
	// in the picture.
	if (drawCursor) {
		if (EntityManager *entities = _engine.getRuntimeEntities())
			entities->drawCursor(*screen);
	}
	screen->makeAllDirty();
	screen->update();
}

void MenuSystem::renderBackdropMenuScreen(const IndexedBitmap &picture, const unsigned char *palette, float brightness,
                                          const Common::Array<Common::String> &items, int32 selectedIndex) const {
	using namespace MenuRendering;
	Graphics::Screen *screen = _engine.getScreen();
	const Art *art = _engine.getArt();
	const Text *text = _engine.getText();
	// Returns without drawing when something is lacking. That is why runRoomMenu checks the fonts
	// before it starts a loop.
	if (!screen || !art || !text || !picture.isValid())
		return;
	const CftFontResource *highlightResource = text->findFont("QUORFONT");
	const CftFontResource *normalResource = text->findFont("QUORFNT2");
	if (!highlightResource || !normalResource)
		return;
	const QuorvaineCftFont highlight(*highlightResource);
	const QuorvaineCftFont normal(*normalResource);
	if (!highlight.isValid() || !normal.isValid())
		return;
	applyMenuPalette(*screen, _engine, palette, brightness);
	blitBitmap(*screen, picture, 0, 0);
	blitTransparentBitmap(*screen, art->getLogoBitmap(), 160, 0);
	// Both fonts are spaced by the highlight font's height, so rows do not shift as the selection
	// moves and they agree with the hit test.
	const int32 h = getNativeRoomMenuLineHeight(highlight);
	for (uint i = 0; i < items.size(); i++) {
		const QuorvaineCftFont &font = (int32)i == selectedIndex ? highlight : normal;
		// Measured in the font the row is drawn with, so a row stays centred when it gains or
		// loses the highlight.
		const int w = font.getStringWidth(items[i]);
		font.drawString(screen, items[i], centredX(*screen, w), kMenuStartY + h * (int32)i, w, 0,
		                Graphics::kTextAlignLeft);
	}
	if (EntityManager *entities = _engine.getRuntimeEntities())
		entities->drawCursor(*screen);
	screen->makeAllDirty();
	screen->update();
}

// ---- main menu ----

Common::Error MenuSystem::runMainMenu(Flow &flow) {
	// Unlike a sub-screen, the main menu has nothing to fall back to, so missing art is returned
	// as an error and not shown in a dialog.
	const Art *art = _engine.getArt();
	if (!art)
		return Common::Error(Common::kReadingFailed, "the menu art is missing");
	// Building this also pauses the timer countdowns until the method returns.
	MainMenu menu(*art, flow, _engine);
	// Whether saving and loading are possible is asked once here, before the loop starts.
	buildVisibleMenuItems(_menuItems, _engine.canSaveFromGameScreens(), _engine.canLoadGameStateCurrently(),
	                      menu.selection.items);
	// After a game over the menu opens over that backdrop; otherwise an old one is dropped and the
	// plain screen is used. runMainMenuRoomLoop makes the same choice when a game ends.
	if (flow.takePendingGameOverReturn()) {
		Common::Error error = showGameOverBackdrop(flow);
		if (error.getCode() != Common::kNoError)
			return error;
	} else {
		clearMainMenuBackdrop();
	}
	menu.selection.selectedIndex = menu.selection.items.empty() ? -1 : 0;
	menu.selection.needsRedraw = true;

	return runMenuLoop(
		flow, menu.selection.needsRedraw,
		[&]() {
			// _hasBackdrop is read on each draw and each event, because a game played from inside
			// this loop can change it.
			if (_hasBackdrop)
				renderBackdropMenuScreen(_backdrop, _backdropPalette, 1.0f, menu.selection.items,
				                         menu.selection.selectedIndex);
			else
				renderMainMenuScreen(menu.selection.selectedIndex, menu.statusMessage, true, menu.selection.items);
		},
		[&](const Common::Event &event, Common::Error &error) {
			switch (handleMenuNavigationEvent(menu.selection, event, _hasBackdrop)) {
			case kNavigationClose:
				return kMenuLoopFinish;
			case kNavigationActivate:
				error = activateMainMenuItem(menu);
				return error.getCode() != Common::kNoError ? kMenuLoopFinish : kMenuLoopContinue;
			default:
				return kMenuLoopContinue;
			}
		},
		[&](Common::Error &error) {
			if (flow.tickRuntimeEntities())
				menu.selection.needsRedraw = true;
			// A game loaded through the host's menu is played as one loaded from the game's own
			// load screen.
			if (!_engine.hasPendingLoadedSaveRoomState())
				return kMenuLoopContinue;
			// The whole game runs inside this callback, and the menu goes on once it ends. Only an
			// error that playLoadedGame passes up closes the menu.
			error = playLoadedGame(menu);
			return error.getCode() != Common::kNoError ? kMenuLoopFinish : kMenuLoopContinue;
		});
}

// Starting or loading a game returns straight from the switch, as those methods ask for their own
// redraw. The sub-screens break out to the shared redraw at the end.
Common::Error MenuSystem::activateMainMenuItem(MainMenu &menu) {
	MenuSelection &selection = menu.selection;
	// Guards against the -1 that stands for no selection.
	if (selection.selectedIndex < 0 || selection.selectedIndex >= (int32)selection.items.size())
		return Common::Error(Common::kNoError);
	// Sub-screens get the palette that belongs to the screen now showing.
	const byte *palette = _hasBackdrop ? _backdropPalette : menu.art.getWaitPalette();
	menu.statusMessage.clear();
	const Common::String &label = selection.items[selection.selectedIndex];
	if (isBlankLabel(label))
		return Common::Error(Common::kNoError);
	debugC(2, kDebugStartup, "Quorvaine: main menu selected index=%d label='%s'", selection.selectedIndex,
	       label.c_str());

	Common::Error error(Common::kNoError);
	switch (selection.selectedIndex) {
	case kItemNewGame:
		return startNewGameFromMainMenu(menu, palette);
	case kItemSaveGame: {
		// Not read afterwards: the main menu stays open whether or not a game was saved.
		bool saved = false;
		error = runSaveGameMenu(palette, 1.0f, menu.flow, saved);
		break;
	}
	case kItemLoadGame:
		return loadGameFromMainMenu(menu, palette);
	case kItemOptions: {
		// A stored backdrop is handed over as it is, without menu text. With none, the plain
		// screen is drawn and grabbed from the display.
		IndexedBitmap optionsBackdrop;
		if (_hasBackdrop)
			optionsBackdrop = _backdrop;
		else if (!captureMainMenuBackdrop(menu, optionsBackdrop))
			return Common::Error(Common::kReadingFailed, "the menu screen could not be captured");
		error = runOptionsMenu(optionsBackdrop, palette, 1.0f, menu.flow);
		break;
	}
	case kItemHelp:
		error = runHelpScreen(palette, 1.0f, menu.flow);
		break;
	case kItemQuitGame: {
		// The prompt appears over the menu with its items, so the screen is captured even when a
		// backdrop is stored.
		IndexedBitmap captured;
		if (!captureMainMenuBackdrop(menu, captured))
			return Common::Error(Common::kReadingFailed, "the menu screen could not be captured");
		error = runQuitGameConfirm(captured, palette, 1.0f, menu.flow);
		break;
	}
	default:
		return Common::Error(Common::kNoError);
	}
	// The sub-screen has drawn over the menu, so it must be painted again.
	selection.needsRedraw = true;
	return error;
}

Common::Error MenuSystem::startNewGameFromMainMenu(MainMenu &menu, const byte *palette) {
	IndexedBitmap captured;
	if (!captureMainMenuBackdrop(menu, captured))
		return Common::Error(Common::kReadingFailed, "the menu screen could not be captured");
	bool confirmed = false;
	Common::Error error =
		runConfirmPrompt(captured, palette, 1.0f, menu.flow, menu.flow.getMenuTextConfig().newGameLabel, confirmed);
	if (error.getCode() != Common::kNoError)
		return error;
	// Set before the answer is looked at, so the menu also covers the prompt when the player
	// declines.
	menu.selection.needsRedraw = true;
	if (!confirmed)
		return Common::Error(Common::kNoError);
	// Done only after a yes, and before the first room is entered.
	menu.flow.prepareForNewGame();
	return runMainMenuRoomLoop(menu, kNewGameEntrance);
}

// Loading leaves the room state pending in the engine; playLoadedGame then reads it and enters the
// room. A cancelled load just returns to the menu.
Common::Error MenuSystem::loadGameFromMainMenu(MainMenu &menu, const byte *palette) {
	bool loaded = false;
	Common::Error error = runLoadGameMenu(palette, 1.0f, menu.flow, loaded);
	if (error.getCode() != Common::kNoError)
		return error;
	menu.selection.needsRedraw = true;
	if (!loaded)
		return Common::Error(Common::kNoError);
	return playLoadedGame(menu);
}

Common::Error MenuSystem::playLoadedGame(MainMenu &menu) {
	const SaveRoomState &state = _engine.getPendingLoadedSaveRoomState();
	// Prefers the entrance and falls back to the room name. This is a copy on purpose:
	// runMainMenuRoomLoop clears the pending state on an error and still needs the name for its
	// message.
	const Common::String target = !state.entranceName.empty() ? state.entranceName : state.roomName;
	if (target.empty()) {
		menu.statusMessage = "Loaded save is missing its room target.";
		return Common::Error(Common::kNoError);
	}
	return runMainMenuRoomLoop(menu, target);
}

// Plays from the target until the room loop returns, then puts the menu back in order. Timers run
// only during play, and pausing comes before the error test so that they are held again on failure
// too.
Common::Error MenuSystem::runMainMenuRoomLoop(MainMenu &menu, const Common::String &target) {
	menu.timerPause.resume();
	Common::Error error = menu.flow.runRoomLoop(target);
	menu.timerPause.pause();
	// A loaded game whose room could not be set up is not tried again by the menu.
	if (error.getCode() != Common::kNoError) {
		_engine.clearPendingLoadedSaveRoomState();
		_engine.clearPendingLoadedDialogueStateBlob();
	}
	// Silences the game before any of the returns below, so its sound does not carry on under the
	// menu or after an error.
	_engine.stopMusic();
	_engine.stopSound();
	// A room that cannot be read is survivable: the player gets a message and the menu stays. Any
	// other error is returned and ends the menu.
	if (error.getCode() == Common::kReadingFailed) {
		menu.statusMessage = Common::String::format("Unable to resolve %s room setup from QUORVAN.SCR.", target.c_str());
		menu.selection.needsRedraw = true;
		return Common::Error(Common::kNoError);
	}
	if (error.getCode() != Common::kNoError)
		return error;
	menu.statusMessage.clear();
	menu.selection.needsRedraw = true;
	// The result is ignored, since control is already back in the main menu.
	menu.flow.takePendingMainMenuReturn();
	if (menu.flow.takePendingGameOverReturn())
		return showGameOverBackdrop(menu.flow);
	clearMainMenuBackdrop();
	return Common::Error(Common::kNoError);
}

// Draws the menu afresh before grabbing it, so the picture matches the current selection and
// message. Returns false when there is no screen or the grab fails.
bool MenuSystem::captureMainMenuBackdrop(MainMenu &menu, IndexedBitmap &out) {
	if (_hasBackdrop)
		renderBackdropMenuScreen(_backdrop, _backdropPalette, 1.0f, menu.selection.items, menu.selection.selectedIndex);
	else
		renderMainMenuScreen(menu.selection.selectedIndex, menu.statusMessage, false, menu.selection.items);
	Graphics::Screen *screen = _engine.getScreen();
	return screen && captureScreenBackdrop(*screen, out);
}

// The picture, its palette and the flag are reset together, so old colours cannot be paired with a
// later picture.
void MenuSystem::clearMainMenuBackdrop() {
	_backdrop = IndexedBitmap();
	memset(_backdropPalette, 0, sizeof(_backdropPalette));
	_hasBackdrop = false;
}

// ---- room menu ----

Common::Error MenuSystem::runRoomMenu(const IndexedBitmap &backdrop, const unsigned char *palette, float brightness,
                                      Flow &flow, bool allowSave) {
	// Drawn with none, the menu would hold the game unseen.
	const CftFontResource *highlight = nullptr;
	// The two fonts are fetched only as a check; renderBackdropMenuScreen looks them up again by
	// name.
	const CftFontResource *normal = nullptr;
	if (!findScreenFonts("The menu", "QUORFONT", "QUORFNT2", highlight, normal))
		return Common::Error(Common::kNoError);
	RoomMenu menu(backdrop, palette, brightness, flow);
	const GameScreenOpen open(_engine);
	// Both must agree: the caller can forbid saving for this visit, and the engine can refuse it
	// as well.
	const bool canSave = allowSave && _engine.canSaveFromGameScreens();
	buildVisibleMenuItems(_menuItems, canSave, _engine.canLoadGameStateCurrently(), menu.selection.items);
	menu.selection.selectedIndex = menu.selection.items.empty() ? -1 : 0;
	flow.resetCursorAnimationSequence();

	return runMenuLoop(
		flow, menu.selection.needsRedraw,
		[&]() {
			renderBackdropMenuScreen(backdrop, palette, brightness, menu.selection.items, menu.selection.selectedIndex);
		},
		[&](const Common::Event &event, Common::Error &error) {
			// The room menu is drawn over a picture in every case, so the backdrop hit test is
			// fixed here.
			switch (handleMenuNavigationEvent(menu.selection, event, true)) {
			case kNavigationClose:
				return kMenuLoopFinish;
			case kNavigationActivate: {
				RoomMenuActivationResult result = activateRoomMenuItem(menu);
				error = result.error;
				// An error finishes the loop as surely as closeMenu does, and the stored error is
				// what the menu then returns.
				return error.getCode() != Common::kNoError || result.closeMenu ? kMenuLoopFinish : kMenuLoopContinue;
			}
			default:
				return kMenuLoopContinue;
			}
		},
		[&]() {
			if (syncCursor())
				menu.selection.needsRedraw = true;
		});
}

// Works like activateMainMenuItem, but a choice that replaces or resumes the game closes the menu
// and does not run a room from here.
MenuSystem::RoomMenuActivationResult MenuSystem::activateRoomMenuItem(RoomMenu &menu) {
	MenuSelection &selection = menu.selection;
	const Common::Error none(Common::kNoError);
	if (selection.selectedIndex < 0 || selection.selectedIndex >= (int32)selection.items.size())
		return RoomMenuActivationResult(none, false);
	const Common::String &label = selection.items[selection.selectedIndex];
	if (isBlankLabel(label))
		return RoomMenuActivationResult(none, false);
	debugC(2, kDebugStartup, "Quorvaine: room menu selected index=%d label='%s'", selection.selectedIndex,
	       label.c_str());

	Common::Error error(Common::kNoError);
	switch (selection.selectedIndex) {
	case kItemNewGame:
		return startNewGameFromRoomMenu(menu);
	case kItemSaveGame:
		return saveGameFromRoomMenu(menu);
	case kItemLoadGame: {
		bool loaded = false;
		error = runLoadGameMenu(menu.palette, menu.brightness, menu.flow, loaded);
		if (error.getCode() != Common::kNoError)
			return RoomMenuActivationResult(error, false);
		selection.needsRedraw = true;
		// A successful load closes the menu so the loaded game can be taken up; a cancelled one
		// leaves it open and redrawn.
		return RoomMenuActivationResult(none, loaded);
	}
	case kItemOptions:
		error = runOptionsMenu(menu.backdrop, menu.palette, menu.brightness, menu.flow);
		break;
	case kItemHelp:
		error = runHelpScreen(menu.palette, menu.brightness, menu.flow);
		break;
	case kItemQuitGame:
		error = runQuitGameConfirm(menu.backdrop, menu.palette, menu.brightness, menu.flow);
		break;
	default:
		debugC(1, kDebugStartup, "Quorvaine: room menu index=%d label='%s' selected but not implemented",
		       selection.selectedIndex, label.c_str());
		return RoomMenuActivationResult(none, false);
	}
	// Reached by options, help and quit. Each leaves the menu open unless it returned an error.
	if (error.getCode() != Common::kNoError)
		return RoomMenuActivationResult(error, false);
	selection.needsRedraw = true;
	return RoomMenuActivationResult(none, false);
}

// A yes leaves a restart request with the flow and closes the menu, so the new game starts after
// control has left it. A no keeps the menu open and redraws it over the prompt.
MenuSystem::RoomMenuActivationResult MenuSystem::startNewGameFromRoomMenu(RoomMenu &menu) {
	bool confirmed = false;
	Common::Error error = runConfirmPrompt(menu.backdrop, menu.palette, menu.brightness, menu.flow,
	                                       menu.flow.getMenuTextConfig().newGameLabel, confirmed);
	if (error.getCode() != Common::kNoError)
		return RoomMenuActivationResult(error, false);
	menu.selection.needsRedraw = true;
	if (confirmed)
		menu.flow.requestNewGameRestart();
	return RoomMenuActivationResult(Common::Error(Common::kNoError), confirmed);
}

MenuSystem::RoomMenuActivationResult MenuSystem::saveGameFromRoomMenu(RoomMenu &menu) {
	bool saved = false;
	Common::Error error = runSaveGameMenu(menu.palette, menu.brightness, menu.flow, saved);
	if (error.getCode() != Common::kNoError)
		return RoomMenuActivationResult(error, false);
	if (saved) {
		// The slot screen has replaced both the picture and the palette, so the room is faded back
		// in before the menu closes.
		error = restoreRoomBackdropAfterSave(menu.backdrop, menu.palette, menu.brightness, menu.flow);
		if (error.getCode() != Common::kNoError)
			return RoomMenuActivationResult(error, false);
		return RoomMenuActivationResult(Common::Error(Common::kNoError), true);
	}
	// With nothing saved the menu stays, and its own redraw puts back the picture and palette
	// without a fade.
	menu.selection.needsRedraw = true;
	return RoomMenuActivationResult(Common::Error(Common::kNoError), false);
}

} // End of namespace Quorvaine
