/*
 * Runs the screens that interrupt or end play: the death sequence with its choice of new game,
 * load or quit, the endings, and the Macintosh save question and about screen. A death or ending
 * first widens the view to the whole canvas, flashes in time with a sound, and puts the view back
 * before it hands over. The Macintosh questions go through one path, which lays out three buttons,
 * builds a dialog on the shared screen surface and runs its own event loop. That surface and the
 * window manager must therefore exist before a question is asked.
 */
#include "mirvex/endings.h"

#include "common/debug.h"
#include "common/events.h"
#include "common/system.h"
#include "common/translation.h"
#include "graphics/cursorman.h"
#include "graphics/fonts/macfont.h"
#include "graphics/macgui/mactext.h"
#include "graphics/macgui/macwindowmanager.h"

#include "mirvex/mirvex.h"

namespace Mirvex {

namespace {

// Layout of the save-question and endgame dialogs.
const int kButtonHeight = 28;
const int kButtonGap = 12;
const int kMinButtonWidth = 68;
const int kLabelPadding = 26;
const int kFontlessButtonWidth = 80;
const int kMinMessageWidth = 180;
const int kMaxMessageWidth = 280;
const int kMinDialogWidth = 220;
const int kDialogMargin = 20;
const int kMessageToButtons = 30;

const uint32 kEndingsChannel = 32;
const int kEndingFontId = 24332;
const int kCryoChamberType = 33;
const int kAllCryos = 6;

} // namespace

// Pages 256 to 258 tell of the destroyed planet, 259 to 261 of the spared one, best result first.
// With kill false and three chambers saved the page is 260; only a count of exactly six gives the
// first page of a group.
int endingTextPage(bool kill, int savedCryos) {
	const int base = kill ? 256 : 259;
	if (savedCryos == kAllCryos)
		return base;
	return savedCryos >= 1 ? base + 1 : base + 2;
}

// A canvas 320 wide gives 272, one of 640 is held at 280 and one of 200 is raised to 180.
int macDialogMessageWidth(int canvasWidth) {
	return CLIP(canvasWidth - 48, kMinMessageWidth, kMaxMessageWidth);
}

// Places the buttons as one centred row under the message. Without a font and on a 320-pixel
// canvas the row is 3 * 80 + 2 * 12 = 264 and the message 272, so the dialog is 292 wide and the
// buttons start at 14, 106 and 198, with 14 pixels left on the right as well.
MacDialogLayout layoutMacDialog(const Graphics::Font *font, const Common::U32String labels[3], int canvasWidth,
                                int messageHeight) {
	MacDialogLayout l;
	int row = 2 * kButtonGap;
	for (int i = 0; i < 3; i++) {
		l.buttonWidth[i] = font ? MAX(kMinButtonWidth, font->getStringWidth(labels[i]) + kLabelPadding) : kFontlessButtonWidth;
		row += l.buttonWidth[i];
	}
	l.messageWidth = macDialogMessageWidth(canvasWidth);
	l.dialogWidth = MAX(kMinDialogWidth, MAX(row + kDialogMargin, l.messageWidth + kDialogMargin));
	l.buttonTop = messageHeight + kMessageToButtons;
	l.buttonX[0] = (l.dialogWidth - row) / 2;
	l.buttonX[1] = l.buttonX[0] + l.buttonWidth[0] + kButtonGap;
	l.buttonX[2] = l.buttonX[0] + l.buttonWidth[0] + l.buttonWidth[1] + 2 * kButtonGap;
	return l;
}

MirvexMacDialog::MirvexMacDialog(Graphics::ManagedSurface *screen, Graphics::MacWindowManager *wm, int width,
                                 Graphics::MacText *text, int maxTextWidth, Graphics::MacDialogButtonArray *buttons,
                                 uint32 defaultButton)
    : MacDialog(screen, wm, width, text, maxTextWidth, buttons, defaultButton) {}

// A modal loop of its own: it polls events, feeds the pointer to the dialog and returns only after
// a button, Escape or a quit. The early return comes before the arrow cursor is pushed, so pushes
// and pops stay balanced.
int MirvexMacDialog::runWithRenderer(Renderer *renderer) {
	if (!_screen || !renderer || !_wm)
		return -2;
	// The box's right and bottom edges count as part of it, hence the added 1. Clipping keeps the
	// copy inside the surface when the box is larger than the canvas.
	Common::Rect area(_bbox.left, _bbox.top, _bbox.right + 1, _bbox.bottom + 1);
	area.clip(_screen->getBounds());
	_tempSurface.create(area.width(), area.height(), _screen->format);
	_tempSurface.copyRectToSurface(*_screen, 0, 0, area);
	_wm->pushArrowCursor();
	CursorMan.showMouse(true);

	Common::EventManager *events = g_system->getEventManager();
	// Without an event manager nothing could ever end the loop, so it is skipped and the result is
	// that of a quit.
	bool quit = !events, finished = !events;
	while (!finished) {
		Common::Event event;
		while (events->pollEvent(event)) {
			if (processEvent(event))
				continue;
			// The event carries window coordinates, while the buttons are laid out in those of the
			// screen surface.
			const Common::Point p = windowToCanvas(renderer->screenViewport(), event.mouse, _screen->w, _screen->h);
			switch (event.type) {
			case Common::EVENT_KEYDOWN:
				if (event.kbd.keycode == Common::KEYCODE_ESCAPE) {
					_pressedButton = -1;
					finished = true;
				}
				break;
			case Common::EVENT_CUSTOM_ENGINE_ACTION_START:
				// The key map turns the Escape key into this action.
				if (event.customType == kActionEscape) {
					_pressedButton = -1;
					finished = true;
				}
				break;
			case Common::EVENT_MOUSEMOVE:
				mouseMove(p.x, p.y);
				break;
			case Common::EVENT_LBUTTONDOWN:
				mouseClick(p.x, p.y);
				break;
			case Common::EVENT_LBUTTONUP:
				// A release ends the dialog only when mouseRaise accepts it; otherwise the loop
				// goes on.
				if (mouseRaise(p.x, p.y))
					finished = true;
				break;
			case Common::EVENT_QUIT:
			case Common::EVENT_RETURN_TO_LAUNCHER:
				quit = finished = true;
				break;
			case Common::EVENT_SCREEN_CHANGED:
				renderer->computeScreenViewport();
				_needsRedraw = true;
				break;
			default:
				break;
			}
		}
		// Painting waits until the queue is empty, so a burst of pointer moves costs one redraw.
		if (_needsRedraw) {
			paint();
			renderer->drawSurface(*_screen, 0, 0);
			renderer->copyToScreen();
		}
		g_system->updateScreen();
		g_system->delayMillis(10);
	}

	// Puts back the pixels saved before the first paint and shows them, so the box is gone from
	// the window before the caller goes on.
	_screen->copyRectToSurface(_tempSurface, area.left, area.top, _tempSurface.getBounds());
	renderer->drawSurface(*_screen, 0, 0);
	renderer->copyToScreen();
	_wm->popCursor();
	// A quit outranks a button that was pressed in the same round.
	return quit ? -2 : _pressedButton;
}

// --- The engine's side ---

MirvexEngine::FullScreenState MirvexEngine::enterFullScreen() {
	// The caller must hand the returned state to leaveFullScreen, or the game view would stay as
	// large as the canvas.
	FullScreenState saved = { _viewRect, _clipRect, _viewCenter };
	_viewRect = Common::Rect((int16)_canvasWidth, (int16)_canvasHeight);
	_clipRect = _viewRect;
	_viewCenter = Common::Point((int16)(_canvasWidth / 2), (int16)(_canvasHeight / 2));
	return saved;
}

void MirvexEngine::leaveFullScreen(const FullScreenState &saved) {
	_viewRect = saved.view;
	_clipRect = saved.clip;
	_viewCenter = saved.centre;
}

void MirvexEngine::showFrame(uint32 colour, uint32 holdMs) {
	_renderer->clear(colour);
	_renderer->copyToScreen();
	if (holdMs)
		_system->delayMillis(holdMs);
}

// Alternates white and black for as long as the sound lasts, so the sound must be started first.
// If none is playing, the given number of frames sets the length: 4 frames of 50 ms make 200 ms. A
// sound without an end would keep this going until a quit.
void MirvexEngine::flash(bool whiteFirst, int framesWithoutSound) {
	bool white = whiteFirst;
	// The flash takes no input, yet a quit ends it.
	if (_sound->isPlaying()) {
		while (_sound->isPlaying() && !checkQuitRequested()) {
			showFrame(white ? Renderer::white() : Renderer::black(), 50);
			white = !white;
		}
		return;
	}
	for (int i = 0; i < framesWithoutSound && !checkQuitRequested(); i++) {
		showFrame(white ? Renderer::white() : Renderer::black(), 50);
		white = !white;
	}
}

// Relies on the sound for its length; the count of 4 matters only when sound 9 does not play.
void MirvexEngine::endFlash() {
	showFrame(Renderer::black());
	_sound->play(9, false);
	flash(true, 4);
	_sound->stop();
}

void MirvexEngine::closeOpenMacMenu() {
	Graphics::MacMenu *menu = _wm ? _wm->getMenu() : nullptr;
	if (menu && menu->hasOpenMenu())
		menu->closeMenu();
}

void MirvexEngine::createMacWindowManager() {
	const Graphics::PixelFormat f = renderColorFormat();
	// Replacing the window manager before the surface means the old manager is gone before the
	// surface it drew on is freed. The new one only borrows the surface, which must stay alive as
	// long as it is in use.
	_wm.reset(new Graphics::MacWindowManager(Graphics::kWMModeNone, nullptr, Common::UNK_LANG, &f));
	_wm->setColors(f.ARGBToColor(255, 0, 0, 0), f.ARGBToColor(255, 255, 255, 255));
	_macScreen.reset(new Graphics::ManagedSurface((int16)_canvasWidth, (int16)_canvasHeight, f));
	_wm->setScreen(_macScreen.get());
}

// May return null, which layoutMacDialog answers with fixed button widths and runMacAbout by
// leaving out the credits.
const Graphics::Font *MirvexEngine::macSystemFont() {
	Graphics::MacFontManager *fm = _wm ? _wm->getFontManager() : nullptr;
	return fm ? fm->getFont(Graphics::MacFont(Graphics::MacFont::kSystemFontId, 12, 0)) : nullptr;
}

// Marks a death or an ending for as long as it runs.
class MirvexEngine::SequenceScope {
public:
	// Keeping the former value lets scopes nest: after a cancelled load within a death, the
	// sequence is kSequenceDeath again. The destructor also covers the early returns.
	SequenceScope(MirvexEngine &e, Sequence s) : _e(e), _was(e._sequence) { e._sequence = s; }
	~SequenceScope() { _e._sequence = _was; }

private:
	MirvexEngine &_e;
	Sequence _was;
};

bool MirvexEngine::deathScreenLoad() {
	SequenceScope sequence(*this, kSequenceDeathLoad);
	return loadGameDialog();
}

// Shows the flash, then asks until the player has started a new game, loaded one or quit. A load
// that fails or is cancelled brings the question back.
void MirvexEngine::terminateGame(bool blowup) {
	noteCall(Common::String::format("terminateGame %d", blowup ? 1 : 0));
	SequenceScope sequence(*this, kSequenceDeath);
	const bool savedCapture = _mouseCapture;
	const FullScreenState saved = enterFullScreen();
	// The updateMouseCapture call at the end locks the pointer only while no animation is marked
	// as running.
	_animationRunning = false;
	_mouseCapture = false;
	_system->lockMouse(false);
	CursorMan.setDefaultArrowCursor(true);
	CursorMan.showMouse(true);
	debugC(1, kEndingsChannel, "terminateGame(blowup=%d)", blowup ? 1 : 0);

	// A sound left over from play would otherwise set the length of the flash.
	_sound->stop();
	showFrame(Renderer::black());
	_sound->play(blowup ? 9 : 2, false);
	flash(false, blowup ? 8 : 4);
	_sound->stop();
	showFrame(Renderer::black());
	// The view goes back before the question, so the returns below need not restore it.
	leaveFullScreen(saved);

	if (isMacRenderMode()) {
		for (;;) {
			if (shouldQuit())
				return;
			// Button 0 is a new game and 1 a load. The rest quits: button 2, Escape as -1, and -2
			// for a quit request or a dialog that could not be shown.
			const int choice = runMacEndgameDialog(_("You have been terminated.").encode());
			if (choice == 0) {
				startNewGame();
				break;
			}
			if (choice == 1) {
				if (deathScreenLoad())
					break;
				continue;
			}
			quitGame();
			return;
		}
	} else {
		static const char *const kLines[] = {
			"   YOU HAVE BEEN TERMINATED!   ",
			" Type 'n' to start a new game. ",
			" Type 'l' to load a game.      ",
			" Type 'q' to quit the game.    ",
		};
		const Common::StringArray lines(kLines, kLines + 4);
		enum Choice { kNone, kNew, kLoad, kQuit };
		for (;;) {
			if (shouldQuit())
				return;
			printMessage(lines, false);
			// The flash puts the events it reads back into the queue, so a key pressed during it
			// could otherwise answer the question at once.
			if (_eventMan)
				_eventMan->purgeKeyboardEvents();
			Choice choice = kNone;
			// If shouldQuit ends this wait, the choice stays kNone, passes the tests below and
			// meets the return at the top of the outer loop.
			while (choice == kNone && !shouldQuit()) {
				Common::Event event;
				while (choice == kNone && _eventMan && _eventMan->pollEvent(event)) {
					switch (event.type) {
					case Common::EVENT_KEYDOWN:
						if (event.kbd.keycode == Common::KEYCODE_n)
							choice = kNew;
						else if (event.kbd.keycode == Common::KEYCODE_l)
							choice = kLoad;
						else if (event.kbd.keycode == Common::KEYCODE_q)
							choice = kQuit;
						break;
					case Common::EVENT_CUSTOM_ENGINE_ACTION_START:
						if (event.customType == kActionRotateLeft || event.customType == kActionEscape)
							choice = kQuit;
						break;
					case Common::EVENT_QUIT:
					case Common::EVENT_RETURN_TO_LAUNCHER:
						choice = kQuit;
						break;
					case Common::EVENT_SCREEN_CHANGED:
						_renderer->computeScreenViewport();
						printMessage(lines, false);
						break;
					default:
						break;
					}
				}
				if (choice != kNone)
					break;
				_system->updateScreen();
				_system->delayMillis(10);
			}
			if (choice == kQuit) {
				quitGame();
				return;
			}
			if (choice == kLoad) {
				if (deathScreenLoad())
					break;
				continue;
			}
			if (choice == kNew) {
				inform("New Game!", false);
				startNewGame();
				break;
			}
		}
	}
	// Reached only with a game to go on with, whether new or loaded; the pointer is locked again
	// if it was captured before the death.
	_mouseCapture = savedCapture;
	updateMouseCapture(true);
}

// Counts the moved chambers that now stand on level 1; one left on another level does not count as
// saved.
int MirvexEngine::countSavedCryos() const {
	int n = 0;
	for (const MovedObject &m : _map.moved)
		n += m.type == kCryoChamberType && m.level == 1;
	return n;
}

void MirvexEngine::gameOver(bool kill) {
	noteCall(Common::String::format("gameOver %d", kill ? 1 : 0));
	gameOver(kill, countSavedCryos());
}

// Plays the whole ending and then quits the program, so nothing of the game is set up again beyond
// the view. The edition chooses the sounds of the first half, while the render mode chooses how
// the second half looks.
void MirvexEngine::gameOver(bool kill, int savedCryos) {
	SequenceScope sequence(*this, kSequenceEnding);
	const FullScreenState saved = enterFullScreen();
	_mouseCapture = false;
	_system->lockMouse(false);
	CursorMan.setDefaultArrowCursor(true);
	CursorMan.showMouse(false);
	const int page = endingTextPage(kill, savedCryos);
	debugC(1, kEndingsChannel, "gameOver(kill=%d, savedCryos=%d, text=%d)", kill ? 1 : 0, savedCryos, page);

	const bool macEdition = getPlatform() == Common::kPlatformMacintosh;
	_sound->stop();
	showFrame(Renderer::black());
	if (kill) {
		explodePlanet();
		showFrame(Renderer::black());
	} else if (macEdition) {
		_sound->play(35, false);
	}
	if (!macEdition)
		_sound->play(29, false);
	// The view rectangle spans the canvas here because of enterFullScreen, so the stars fill the
	// screen.
	makeStars(_viewRect, 0);
	if (!macEdition)
		_sound->stop();
	showFrame(Renderer::black());
	CursorMan.showMouse(true);
	doText(page, 2);

	if (isMacRenderMode()) {
		showFrame(Renderer::black());
		_sound->play(32, true);
		makeStars(_viewRect, 0);
		Common::ScopedPtr<Graphics::MacFONTFont> font;
		if (_mainResources.isOpen()) {
			// The font is looked up as NFNT first and then as FONT under the same number. If
			// neither loads, timeSquare is handed a null font.
			Common::ScopedPtr<Common::SeekableReadStream> res(_mainResources.getResource(MKTAG('N', 'F', 'N', 'T'), kEndingFontId));
			if (!res)
				res.reset(_mainResources.getResource(MKTAG('F', 'O', 'N', 'T'), kEndingFontId));
			if (res) {
				font.reset(new Graphics::MacFONTFont());
				if (!font->loadFont(*res, 12, 0))
					font.reset();
			}
		}
		timeSquare("...THE END...", font.get(), true);
		font.reset();
		showFrame(Renderer::black());
		makeStars(_viewRect, 0);
		// Sound 32 runs under both star fields and the closing words, and must stop before
		// endFlash starts its own.
		_sound->stop();
		endFlash();
	} else {
		showFrame(Renderer::black());
		_sound->play(29, false);
		makeStars(_viewRect, 0);
		_sound->stop();
		endFlash();
		inform("THE END", true);
	}
	leaveFullScreen(saved);
	_system->quit();
}

// The callers check the window manager, surface and renderer, which are used here unchecked. The
// text is built before the layout because its wrapped height decides where the buttons go, and
// text and dialog must share the same width.
int MirvexEngine::runMacDialog(const Common::U32String labels[3], const Common::U32String &message) {
	const Graphics::Font *font = macSystemFont();
	const int wt = macDialogMessageWidth(_canvasWidth);
	Graphics::MacText text(message, _wm.get(), font, _wm->black(), _wm->white(), wt, Graphics::kTextAlignCenter, 0);
	const MacDialogLayout l = layoutMacDialog(font, labels, _canvasWidth, text.getTextHeight());
	Graphics::MacDialogButton b0(labels[0], l.buttonX[0], l.buttonTop, l.buttonWidth[0], kButtonHeight);
	Graphics::MacDialogButton b1(labels[1], l.buttonX[1], l.buttonTop, l.buttonWidth[1], kButtonHeight);
	Graphics::MacDialogButton b2(labels[2], l.buttonX[2], l.buttonTop, l.buttonWidth[2], kButtonHeight);
	Graphics::MacDialogButtonArray buttons({ &b0, &b1, &b2 });
	MirvexMacDialog dialog(_macScreen.get(), _wm.get(), l.dialogWidth, &text, wt, &buttons, 0);
	return dialog.runWithRenderer(_renderer.get());
}

// Returns 1 for yes, 2 for no and 0 for cancel, which also covers Escape and a quit. Where the
// dialog cannot be shown the answer is no.
int MirvexEngine::runMacSaveQuery() {
	if (!isMacRenderMode() || !_wm || !_macScreen || !_renderer)
		return 2;
	closeOpenMacMenu();
	_macScreen->clear(_macScreen->format.ARGBToColor(0, 0, 0, 0));
	if (_wm->getMenu())
		_wm->getMenu()->draw(_macScreen.get(), true);
	const Common::U32String labels[3] = { _("Yes"), _("No"), _("Cancel") };
	const int choice = runMacDialog(labels, _("Save this game?"));
	return choice == 0 ? 1 : (choice == 1 ? 2 : 0);
}

int MirvexEngine::runMacEndgameDialog(const Common::String &text) {
	if (!isMacRenderMode() || !_wm || !_macScreen || !_renderer)
		return -2;
	closeOpenMacMenu();
	_macScreen->clear(_macScreen->format.ARGBToColor(255, 0, 0, 0));
	// Blackens the window first, so the dialog does not open over the last picture of the game.
	_renderer->drawSurface(*_macScreen, 0, 0);
	_renderer->copyToScreen();
	const Common::U32String labels[3] = { _("New Game"), _("Load Game"), _("Quit") };
	return runMacDialog(labels, Common::U32String(text));
}

void MirvexEngine::runMacAbout() {
	if (!isMacRenderMode() || !_renderer)
		return;
	closeOpenMacMenu();
	_system->lockMouse(false);
	CursorMan.showMouse(false);
	// The stars get the canvas rectangle directly, so the game's view need not be changed and
	// restored.
	const Common::Rect canvas((int16)_canvasWidth, (int16)_canvasHeight);
	showFrame(Renderer::black());
	makeStars(canvas, 1);
	_renderer->clear(Renderer::black());
	// The second picture is drawn only if the first cannot be.
	if (!drawPict(-32564))
		drawPict(-32750);
	makeStars(canvas, 1);
	_renderer->clear(Renderer::black());
	if (const Graphics::Font *font = macSystemFont()) {
		static const char *const kCredits[] = {
			"With thanks",
			"to everyone who played the game",
			"and to those who keep it alive.",
		};
		for (int i = 0; i < 3; i++)
			_renderer->drawString(font, kCredits[i], _canvasWidth / 2, _canvasHeight / 2 - 20 + 20 * i, Renderer::white(),
			                      kAlignCentre);
	}
	_renderer->copyToScreen();
	makeStars(canvas, 1);
	showFrame(Renderer::black());
	updateMouseCapture(true);
}

} // End of namespace Mirvex
