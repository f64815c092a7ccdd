/*
 * Builds and tears down the game view and composes its frames on the screen, with the palette
 * handling beside it. A frame goes through drawSceneFrame: it sets a waiting palette, puts the
 * background back, then draws characters, overlay texts, debug overlays, text box, panels, hover
 * tips and verb bar over it, later layers covering earlier ones. restoreBackground chooses between
 * a full copy, a frame held by the shared DrawMemo, and repainting only the areas drawn on. That
 * choice rests on the screen's drawn count noted when the last outermost frame ended, so drawing
 * between frames has to show in that count.
 */
#include "tovan/view1.h"

#include "common/debug.h"
#include "common/events.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "graphics/cursorman.h"
#include "graphics/screen.h"
#include "tovan/actionbar.h"
#include "tovan/characters.h"
#include "tovan/game_objects.h"
#include "tovan/pictures.h"
#include "tovan/tovan.h"
#include "tovan/view1_rules.h"
#include "tovan/view1_services.h"

namespace Tovan {

void ViewBackground::copyFrom(const Graphics::ManagedSurface &src) {
	// This has to come before the copy: settling a held frame paints from _surface, and after the
	// copy it would paint the new picture under the old frame's drawing.
	DrawMemo::settleHeld();
	// The background is restored whole at the next frame even when its pixels stay the same.
	copySurfaceUnlessSame(_surface, src);
	_changed = true;
}

// The namespace has to be spelled out here: in a member's initialiser the plain name would find
// the class's own constant and initialise it from itself.
const View1::BorderStyle View1::kBorderRaised = Tovan::kBorderRaised;
const View1::BorderStyle View1::kBorderPressed = Tovan::kBorderPressed;

// Null both before the event manager exists and when no element of that name is found, so callers
// have to check. The cast is unchecked and relies on the name being used by this class alone.
View1 *View1::find() {
	if (!g_events)
		return nullptr;
	return static_cast<View1 *>(g_events->findView("View1"));
}

// Needs g_engine with its background, palette and screen size already in place. A _fadeLevel of -1
// means no fade is in progress, which is what lets drawSceneFrame set a pending palette.
View1::View1()
    : UIElement("View1"), _enterMapModeOnRelease(0), _paletteCycleTicks(0), _saveLoadMode(0),
      _saveLoadPage(0), _restartArmed(0), _quitArmed(0), _helpButtonDisabled(0), _clickedButtonIndex(0),
      _fadeLevel(-1), _fadeCursorSuppressed(0), _cursorVisibleBeforeFade(0), _fadeRunning(0), _saveLoadButtonWidth(0),
      _saveLoadButtonHeight(0), _inventoryScroll(0), _sortedObjectCount(0), _protagonistDrawY(0),
      _protagonistScale(0), _mapModeActive(0), _palettePending(1), _textBoxShown(0), _speechActShown(0),
      _choiceCount(0), _sceneEntered(0), _autoClick(0), _inventorySource(nullptr), _activeInventoryItem(nullptr),
      _panelState(kPanelNone), _pendingPanelRequest(0), _awaitingPanelRelease(0), _dialogueChoiceShown(0),
      _panelCursorMode(Script::Walk), _hoverArea(0), _hoverHotspot(0) {
	memset(_sortedObjectIds, 0, sizeof(_sortedObjectIds));
	memset(_characterLookup, 0, sizeof(_characterLookup));
	DrawMemo::setActive(&_drawMemo);

	_background.copyFrom(g_engine->_backgroundSurface);

	updateCursor(nullptr);
	setViewPaletteSafely(g_engine->_palette);
	// The palette has just been set, so the first frame need not set it again.
	_palettePending = 0;
	CursorMan.showMouse(true);

	_bounds = Common::Rect(0, 0, g_engine->screenWidth(), g_engine->screenHeight());

	Common::ScopedPtr<Character> protagonist(new Character());
	protagonist->object = GameObjects::instance().getObjectByIndex(1);
	// The object pointer is taken before the character moves into _characters, because the move
	// leaves the local pointer null. The view only borrows the object.
	_inventorySource = protagonist->object;
	_characters.push_back(std::move(protagonist));
	rebuildCharacterLookupTable();

	_inventoryButtonRects.resize(6);

	if (hasPersistentActionBar()) {
		_actionBar.reset(new ActionBar(this));
		if (_inventorySource)
			setInventorySource(_inventorySource);
	}
}

View1::~View1() {
	// Another view may have made its own memo the active one since, and that one must stay.
	if (DrawMemo::active() == &_drawMemo)
		DrawMemo::setActive(nullptr);
	// The bar was built with a pointer to this view, so it goes while the view's members still
	// exist.
	_actionBar.reset();
	// The view was attached to the root element when it was built; leave no dangling child.
	if (g_events) {
		Common::Array<UIElement *> &list = g_events->children();
		for (uint i = 0; i < list.size(); i++)
			if (list[i] == this) {
				list.remove_at(i);
				// Removal shifts the later entries down and ends the search; the view is expected
				// in the list once.
				break;
			}
	}
}

void View1::draw() {
	drawSceneFrame(false);
}

bool View1::msgFocus(const FocusMessage &) {
	return true;
}

void View1::drawSceneUpdate() {
	drawSceneFrame(true);
	_needsRedraw = false;
}

// Draws and shows a frame at once, without waiting for the next regular redraw. The whole screen
// is marked dirty, so the update covers rows this frame did not touch as well.
void View1::presentFrame() {
	draw();
	_needsRedraw = false;
	Graphics::Screen *screen = g_events ? g_events->getScreen() : nullptr;
	if (screen) {
		screen->makeAllDirty();
		screen->update();
	}
}

void View1::logText(const Common::String &line) {
	Common::StringArray &log = g_engine->_stringBoxLines;
	log.push_back(line);
	// With 512 lines held, a push makes 513 and the one oldest line goes; a log that had grown to
	// 600 would lose 88 in one step.
	if (log.size() > kTextLogLimit)
		log.erase(log.begin(), log.begin() + (log.size() - kTextLogLimit));
}

namespace {

// Holds the configuration's enhancement 256 for one frame's drawing (every sprite and panel
// asks for it); the value before is restored at the end, so nested frames each read their own.
class FrameEnhancement256 {
public:
	// Inside a frame the memo is 1 or 0. The outermost frame puts back -1, after which the
	// configuration is asked again.
	explicit FrameEnhancement256(int8 &memo) : _memo(memo), _before(memo) {
		_memo = g_engine->enhancementEnabled(256) ? 1 : 0;
	}
	~FrameEnhancement256() { _memo = _before; }

private:
	int8 &_memo;
	const int8 _before;
};

} // End of anonymous namespace

namespace {

ViewScreen *viewScreen() {
	return g_events ? dynamic_cast<ViewScreen *>(g_events->getScreen()) : nullptr;
}

// Matches the frame's memoised drawing with the last frame's while it is drawn (a frame drawn
// inside another continues the outer one's calls, drawing over what the outer one drew). A
// frame ended notes how much the screen was drawn on by then.
class MemoFrame {
public:
	// Whether a frame is already open is read once, before beginFrame changes the answer, so the
	// destructor closes just the frame that this object opened.
	MemoFrame(DrawMemo &memo, uint32 &drawnAtEnd) : _memo(memo), _drawnAtEnd(drawnAtEnd), _outer(memo.inFrame()) {
		if (_outer)
			DrawMemo::otherDrawing();
		else
			_memo.beginFrame();
	}
	~MemoFrame() {
		if (_outer)
			return;
		// The count is compared before it is overwritten below: a frame replayed whole must leave
		// it where the previous frame ended.
		const bool replayed = _memo.endFrame();
		if (const ViewScreen *screen = viewScreen()) {
			// Nothing may draw on the screen while its frame is held without settling it first.
			assert(!replayed || screen->drawnCount() == _drawnAtEnd);
			(void)replayed;
			_drawnAtEnd = screen->drawnCount();
		}
	}

private:
	DrawMemo &_memo;
	uint32 &_drawnAtEnd;
	const bool _outer;
};

} // End of anonymous namespace

// The two guards are destroyed in reverse order, so the memo frame closes while the enhancement
// value is still held. They also close the frame on the early return in map mode.
void View1::drawSceneFrame(bool update) {
	const FrameEnhancement256 enhancement256(_frameEnhancement256);
	const MemoFrame memoFrame(_drawMemo, _drawnAtFrameEnd);
	// During a fade the colours belong to the fade, so the pending palette waits until the level
	// is negative again.
	if (_palettePending && _fadeLevel < 0) {
		setViewPaletteSafely(g_engine->_palette);
		_palettePending = 0;
	}

	Graphics::ManagedSurface surface = getSurface();
	restoreBackground(surface);
	// In map mode the background alone is the picture.
	if (_mapModeActive == 1)
		return;

	drawAllCharacters(&surface, update);
	drawOverlayTextEntries();

	if (ViewServices::drawPathfindingOverlay())
		drawPathfindingPoints(surface);
	if (ViewServices::drawPathOverlay())
		drawPath(surface);
	if (ViewServices::drawDebugOutputOverlay())
		drawDebugOutput(surface);

	const Common::Point mouse = g_system->getEventManager()->getMousePos();

	if (_textBoxShown || _speechActShown) {
		showStringBox(_textLines);
		drawChoiceMarker(mouse);
		if (_speechAct.speaker)
			drawCurrentSpeaker(surface);
	}

	const bool boxShown = _textBoxShown || _speechActShown;
	// With the persistent verb bar the player's own inventory gets no panel here, while a
	// container's still does. Either one gives way to a text box or speech act.
	if (((_panelState == kPanelInventory && !hasPersistentActionBar()) || _panelState == kPanelContainerInventory) &&
	    !boxShown) {
		// The panel reads and darkens the pixels under it.
		DrawMemo::otherDrawing();
		drawInventory(surface);
	}
	if (_panelState == kPanelMainMenu)
		drawMainMenu(surface);
	if (_panelState == kPanelSaveLoad)
		drawOriginalSaveLoadPanel(surface);

	if (enhancement256Enabled())
		drawHoverTips(surface, mouse);

	if (hasPersistentActionBar())
		ensureActionBar();
	if (_actionBar && g_events && g_events->getScreen()) {
		Graphics::Screen &screen = *g_events->getScreen();
		const int sw = g_engine->screenWidth(), sh = g_engine->screenHeight();
		// This surface shares the screen's pixels and is cut to the smaller of game and screen
		// size, so drawing in game coordinates stays inside the screen.
		Graphics::ManagedSurface whole(screen, Common::Rect(0, 0, MIN<int>(sw, screen.w), MIN<int>(sh, screen.h)));
		const int top = actionBarTopY();
		if (shouldShowActionBar()) {
			_actionBar->draw(whole);
			_drawMemo.addDrawnArea(screen, Common::Rect(0, top, sw, sh));
		} else if (!(g_engine->hasNativeHudAssets() && g_engine->_hudPage == 0)) {
			// A hidden bar's strip is filled with colour 0, as the bar's old pixels could
			// otherwise remain there. A top outside the screen leaves no strip to fill.
			if (top >= 0 && top < sh) {
				DrawMemo::otherDrawing();
				whole.fillRect(Common::Rect(0, top, sw, sh), 0);
				screen.addDirtyRect(Common::Rect(0, top, sw, sh));
			}
		}
	}
}

void View1::restoreBackground(Graphics::ManagedSurface &surface) {
	ViewScreen *screen = viewScreen();
	// Without a ViewScreen the change flag is not taken, so it still forces a full restore on the
	// first frame that has one.
	if (!screen || _background.takeChanged()) {
		surface.blitFrom(_background, Common::Point(0, 0));
		// The full copy has covered whatever was drawn, so the list of drawn areas is emptied
		// unused.
		if (screen)
			screen->takeDrawnAreas();
		return;
	}
	// With nothing drawn on the whole screen since the last frame, and the background covering
	// it, the last frame stays on screen while this one draws what it drew.
	const Graphics::ManagedSurface &background = _background;
	// The pixel pointer, pitch and size together establish that the surface is the screen itself
	// and not a part or a copy of it. hold comes last because it takes effect when called; if it
	// declines, the drawn areas are restored right away.
	if (screen->drawnCount() == _drawnAtFrameEnd && surface.getPixels() == screen->getPixels() &&
	    surface.pitch == screen->pitch && surface.w == screen->w && surface.h == screen->h && background.w >= surface.w &&
	    background.h >= surface.h && _drawMemo.hold(*screen, &View1::restoreHeldFrame, this, &View1::restoreHeldAreas))
		return;
	restoreDrawnAreas(*screen, surface);
}

// The void pointer is the view that restoreBackground handed to hold, so the view has to outlive
// any frame it holds.
void View1::restoreHeldFrame(void *view) {
	View1 &v = *(View1 *)view;
	ViewScreen *screen = viewScreen();
	if (!screen)
		return;
	Graphics::ManagedSurface surface = v.getSurface();
	v.restoreDrawnAreas(*screen, surface);
}

void View1::restoreHeldAreas(void *view, const Common::Rect *areas, uint count) {
	View1 &v = *(View1 *)view;
	ViewScreen *screen = viewScreen();
	if (!screen)
		return;
	Graphics::ManagedSurface surface = v.getSurface();
	// What the last frame drew elsewhere stays, and stays listed as drawn.
	v.restoreAreas(*screen, surface, areas, areas + count);
}

void View1::restoreDrawnAreas(ViewScreen &screen, Graphics::ManagedSurface &surface) {
	// The list is taken out before painting, because the restoring blits may themselves be
	// recorded as drawn areas.
	const Graphics::DirtyRectList drawn = screen.takeDrawnAreas();
	restoreAreas(screen, surface, drawn.begin(), drawn.end());
	// What was just restored is background again.
	screen.takeDrawnAreas();
}

// Areas arrive in screen coordinates and are shifted into the view's own: with the view's left
// edge at 10, an area from x 15 to 25 becomes 5 to 15. They are then cut to what background and
// surface both cover, and an area wholly outside is skipped.
template<class Iterator>
void View1::restoreAreas(ViewScreen &screen, Graphics::ManagedSurface &surface, Iterator first, Iterator last) {
	Common::Rect view = _bounds.rect();
	view.clip(screen.getBounds());
	const Graphics::ManagedSurface &background = _background;
	const Common::Rect limit(MIN<int16>(background.w, surface.w), MIN<int16>(background.h, surface.h));
	for (; first != last; ++first) {
		Common::Rect r(*first);
		r.translate(-view.left, -view.top);
		r.clip(limit);
		if (!r.isEmpty())
			surface.blitFrom(_background, r, Common::Point(r.left, r.top));
	}
}

void View1::drawChoiceMarker(const Common::Point &mouse) {
	if (!_dialogueChoiceShown || !g_engine->enhancementEnabled(256))
		return;
	const int h = g_engine->dialogLineHeight();
	const int y0 = _textBoxPosition.y + g_engine->dialogTextInset();
	// The negative case has to be caught before the division, which rounds towards zero: 5 pixels
	// above the text with a line height of 10 would give row 0 and mark the first choice.
	if (h <= 0 || mouse.y - y0 < 0)
		return;
	int first = 0;
	// With y0 at 50 and a line height of 10, a mouse at y 75 is on row 2; if that choice's first
	// row is 2, the dot goes to y 70. A choice of several lines is thus marked at its first line
	// only.
	if (choiceAtLine(_choiceLineCounts, (mouse.y - y0) / h, &first))
		renderString((uint16)(_textBoxPosition.x + 2), (uint16)(y0 + h * first), ".");
}

namespace {

// The labels are found by button index, so their order has to follow that of the button
// rectangles.
const char *const kMainMenuLabels[9] = {"Reden", "Schauen", "Benutzen", "Gehen", "Inventar",
                                        "Gegenstand benutzen", "Hilfe", "Speichern/Laden", "Schliessen"};
const char *const kInventoryLabels[6] = {"Schauen", "Benutzen", "Hoch", "Runter", "Ablegen", "Schliessen"};
// "Textur Menü ändern" in code page 437.
const char *const kSaveLoadLabels[7] = {"Laden", "Speichern", "Musik an/aus", "Textur Men\x81 \x84ndern",
                                        "Zur\x81" "ck zum Spielbeginn", "Exit to DOS", "Schliessen"};

} // End of anonymous namespace

// The tip is placed 20 pixels right of and below the mouse position. The container inventory has
// no tips.
void View1::drawHoverTips(Graphics::ManagedSurface &, const Common::Point &mouse) {
	const uint16 tx = (uint16)(mouse.x + 20), ty = (uint16)(mouse.y + 20);
	if (_panelState == kPanelMainMenu) {
		for (uint i = 0; i < _mainMenuButtonRects.size() && i < 9; i++)
			if (_mainMenuButtonRects[i].contains(mouse)) {
				renderString(tx, ty, kMainMenuLabels[i]);
				break;
			}
	} else if (_panelState == kPanelInventory) {
		for (uint i = 0; i < _inventoryButtonRects.size() && i < 6; i++)
			if (_inventoryButtonRects[i].contains(mouse)) {
				renderString(tx, ty, kInventoryLabels[i]);
				break;
			}
		GameObject *item = getClickedInventoryItem(mouse);
		if (item) {
			// An object without a name shows its index in hexadecimal, padded to two places: 26
			// gives "1a".
			Common::String name = ViewServices::objectHotspotName(item->index);
			if (name.empty())
				name = Common::String::format("%2.x", item->index);
			renderString(tx, ty, name);
		}
	} else if (_panelState == kPanelSaveLoad) {
		for (uint i = 0; i < 7; i++)
			if (_saveLoadButtonRects[i].contains(mouse)) {
				renderString(tx, ty, kSaveLoadLabels[i]);
				break;
			}
	}
}

// Reads 256 RGB triples, so the buffer has to hold 768 bytes.
void View1::pushPalette(const byte *colours8) {
	g_system->getPaletteManager()->setPalette(colours8, 0, 256);
}

namespace {

// Entries start..start + num - 1 of the palette as R, G, B bytes; entries past its end are black.
void copyColours(const Graphics::Palette &palette, uint start, uint num, byte *out) {
	// The start is tested first because the unsigned subtraction would wrap for a start past the
	// end. For a palette of 200 colours and a request for 256 from 0, 600 bytes are copied and the
	// last 168 cleared.
	const uint have = start < palette.size() ? MIN<uint>(num, palette.size() - start) : 0;
	if (have)
		memcpy(out, palette.data() + 3 * start, 3 * have);
	memset(out + 3 * have, 0, 3 * (num - have));
}

} // End of anonymous namespace

// The palette effect's darkening is left out in mode 1, while the fade level applies in either
// case. The palette passed in is not changed.
void View1::applyPaletteWithFade(const Graphics::Palette &palette, int level) {
	byte src[768], out[768];
	copyColours(palette, 0, 256, src);
	const int darkening = g_engine->_paletteEffectMode == 1 ? 0 : g_engine->_paletteDarkness;
	buildFadedPalette(src, darkening, level, out);
	setViewPaletteSafely(Graphics::Palette(out, 256));
}

// While a fade suppresses the cursor, its picture is remade for the new colours before they are
// set, and a visible cursor is hidden meanwhile so that it is not seen in mismatched colours. It
// is shown again only if it was hidden here.
void View1::setViewPaletteSafely(const Graphics::Palette &palette) {
	bool hidden = false;
	if (_fadeCursorSuppressed && CursorMan.isVisible()) {
		CursorMan.showMouse(false);
		hidden = true;
	}
	if (_fadeCursorSuppressed)
		updateCursor(&palette);
	byte colours[768];
	copyColours(palette, 0, 256, colours);
	pushPalette(colours);
	if (hidden)
		CursorMan.showMouse(true);
}

// Copies the scene palette's entries 16 to 31 into the display's entries 240 to 255, leaving the
// other 240 display colours and the engine's palette as they are.
void View1::restoreUiPaletteEntries() {
	byte colours[16 * 3];
	copyColours(g_engine->_palette, 16, 16, colours);
	g_system->getPaletteManager()->setPalette(colours, 240, 16);
}

void View1::drawPathfindingPoints(Graphics::ManagedSurface &surface) {
	const Text &text = g_engine->_text;
	const GlyphData *x = text.glyphFor('x', text.dialogueFont(), text._dialogueGlyphCount);
	// Half the glyph's size centres the mark on the point; without a glyph the offset is 0.
	const int w2 = x ? x->sprite.width / 2 : 0, h2 = x ? x->sprite.height / 2 : 0;
	const Common::Array<PathfindingPoint> &nodes = g_engine->_pathfinding.nodes;
	for (uint i = 0; i < nodes.size() && i < 16; i++) {
		const Common::Point p = nodes[i].position;
		renderString((uint16)(p.x - w2), (uint16)(p.y - h2), "x");
		renderString((uint16)(p.x - w2 + 10), (uint16)(p.y - h2 + 10), Common::String::format("%u", i));
		for (uint k = 0; k < nodes[i].neighbours.size(); k++) {
			const uint n = nodes[i].neighbours[k];
			// Neighbours are numbered from 1 but the labels from 0, so neighbour 3 is the point
			// labelled 2. Zero and numbers past the list or the 16 points shown draw no line.
			if (n >= 1 && n <= 16 && n <= nodes.size())
				plotLine(surface, p.x, p.y, nodes[n - 1].position.x, nodes[n - 1].position.y, 255);
		}
	}
}

void View1::drawPath(Graphics::ManagedSurface &surface) {
	for (uint i = 0; i < _characters.size(); i++) {
		Common::Array<Common::Point> points;
		_characters[i]->getPathPolyline(points);
		// Starting at 1 pairs each point with the one before it, so a path of fewer than two
		// points draws nothing.
		for (uint k = 1; k < points.size(); k++)
			plotLine(surface, points[k - 1].x, points[k - 1].y, points[k].x, points[k].y, 255);
	}
}

void View1::drawDebugOutput(Graphics::ManagedSurface &) {
	const Common::StringArray &lines = g_engine->_debugOutputLines;
	for (uint k = 0; k < lines.size(); k++)
		renderString(0, (uint16)(20 * k), lines[k]);
}

} // End of namespace Tovan
