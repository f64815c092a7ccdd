/*
 * Draws the bar at the bottom of the screen and turns clicks and mouse moves on it into cursor
 * modes, script runs and inventory changes. Two skins share the class: a native one built from the
 * game's own HUD buttons and pages, and an alternative one with four verbs, a sentence line and a
 * scrolling item strip. The public handlers pick the skin on each call, and with neither in use
 * they do nothing. The script executor's mouse mode is the shared state: clicks set it, and
 * drawing and the sentence line read it back. Item lists hold borrowed pointers, so they are
 * rebuilt from the object table when items may have moved.
 */
#include "tovan/actionbar.h"

#include "common/debug.h"
#include "common/events.h"
#include "common/textconsole.h"
#include "engines/metaengine.h"
#include "engines/savestate.h"
#include "gui/dialogs.h"
#include "gui/message.h"
#include "common/system.h"
#include "tovan/characters.h"
#include "tovan/game_objects.h"
#include "tovan/view1_services.h"
#include "tovan/tovan.h"
#include "tovan/view1.h"

namespace Tovan {

// The position in this table is the verb's place in the 2 by 2 grid and the value of _activeVerb.
// "Benutze" must stay at index 2, which syncActiveVerbFromCursorMode() uses directly. The labels
// are also the keys for the translation.
const ActionBar::Verb ActionBar::kVerbs[4] = {
	{"Gehe", Script::Walk}, {"Schaue", Script::Look}, {"Benutze", Script::Use}, {"Rede", Script::Talk}};

// In the hover fields -1 stands for nothing; the HUD button ids use 0 for that.
ActionBar::ActionBar(View1 *view)
    : _view(view), _activeVerb(0), _hoverVerb(-1), _hoverItemSlot(-1), _hoverScrollButton(-1), _stripScroll(0),
      _hoverHudButtonId(0), _clickedHudButtonId(0) {
}

bool ActionBar::useNativeSkin() const {
	return g_engine->hasNativeHudAssets();
}

// The native skin has priority, so at most one of the two is in use.
bool ActionBar::useAltSkin() const {
	return !useNativeSkin() && g_engine->enhancementEnabled(256);
}

// The native panel lies below the game view, so the view ends where the panel begins; otherwise
// the game area takes the full height.
int ActionBar::gameAreaBottomY() const {
	return useNativeSkin() ? g_engine->_hudPanelHeight : g_engine->gameHeight();
}

// On native page 0 no panel is drawn, so no point belongs to it. Without the native skin the bar
// starts at row 200.
bool ActionBar::isPointInUI(const Common::Point &p) const {
	if (useNativeSkin())
		return g_engine->_hudPage != 0 && p.y >= (int16)g_engine->_hudPanelHeight;
	return p.y >= 200;
}

// Verbs run left to right, then down. For i = 3, x = 78 + 6 = 84 and y = 25 + 214 = 239, so the
// rectangle spans 84 to 162 and 239 to 264; right and bottom are exclusive.
Common::Rect ActionBar::getVerbRect(int i) {
	const int x = (i % 2) * 78 + 6, y = (i / 2) * 25 + 214;
	return Common::Rect(x, y, x + 78, y + 25);
}

// Both scroll buttons get the width of the wider arrow plus 6, but at least 22: a 12 pixel arrow
// gives 22, a 20 pixel one 26. Icon entries 2 and 3 are picture numbers counted from 1, with 0 for
// none, hence the test and the - 1.
int ActionBar::getScrollButtonWidth() const {
	const Common::Array<uint16> &icons = g_engine->_protagonistInventoryButtonIcons;
	const Common::Array<AnimFrame> &images = g_engine->_uiImages;
	int widest = 0;
	for (uint k = 2; k <= 3; k++) {
		if (k < icons.size() && icons[k] != 0 && (uint)(icons[k] - 1) < images.size())
			widest = MAX<int>(widest, images[icons[k] - 1].sprite.width);
	}
	return MAX(widest + 6, 22);
}

// Shares the room from 166 to 314 that the two scroll buttons leave among four columns. With
// buttons of 22 this is (148 - 44) / 4 = 26, and the strip ends exactly at 314. Below 24 the width
// no longer shrinks.
int ActionBar::getInvItemWidth() const {
	return MAX((314 - 166 - 2 * getScrollButtonWidth()) / 4, 24);
}

Common::Rect ActionBar::getInvScrollLeftRect() const {
	return Common::Rect(166, 214, 166 + getScrollButtonWidth(), 264);
}

// Slots 0 to 3 form the upper row and 4 to 7 the lower. With a button width of 22 and item width
// of 26, slot 5 starts at x = 166 + 22 + 26 = 214, y = 239.
Common::Rect ActionBar::getInvItemRect(int i) const {
	const int x = 166 + getScrollButtonWidth() + (i % 4) * getInvItemWidth(), y = 214 + (i / 4) * 25;
	return Common::Rect(x, y, x + getInvItemWidth(), y + 25);
}

Common::Rect ActionBar::getInvScrollRightRect() const {
	const int x = 166 + getScrollButtonWidth() + 4 * getInvItemWidth();
	return Common::Rect(x, 214, x + getScrollButtonWidth(), 264);
}

// The whole strip as one rectangle, from the left scroll button to the right one, so an item can
// also be dropped on a button or an empty slot.
bool ActionBar::isPointInInventoryStrip(const Common::Point &p) const {
	const Common::Rect l = getInvScrollLeftRect(), r = getInvScrollRightRect();
	return Common::Rect(l.left, l.top, r.right, l.bottom).contains(p);
}

namespace {

// Interface labels go through the translation package's interface words.
Common::String translatedUiLabel(const char *label) {
	return g_engine ? g_engine->translateUiLabel(label) : Common::String(label);
}

// A translated label comes from a file, so it is never used as a format string: its first
// "%s" or "%d" takes a, the second b, "%%" gives "%", and anything else is copied as it is.
Common::String fillLabel(const Common::String &f, const Common::String &a, const Common::String &b) {
	// Inserted text is not scanned again, so a percent sign in an object's name is harmless. A
	// third placeholder yields nothing, and a lone "%" at the end is kept.
	Common::String out;
	int next = 0;
	for (uint i = 0; i < f.size(); i++) {
		if (f[i] == '%' && i + 1 < f.size() && (f[i + 1] == 's' || f[i + 1] == 'd')) {
			out += next == 0 ? a : (next == 1 ? b : Common::String());
			next++;
			i++;
		} else if (f[i] == '%' && i + 1 < f.size() && f[i + 1] == '%') {
			out += '%';
			i++;
		} else {
			out += f[i];
		}
	}
	return out;
}

// Translates the pattern before filling it in, because the lookup needs the label with its
// placeholder still in it.
Common::String formatLabel(const char *format, const Common::String &a) {
	return fillLabel(translatedUiLabel(format), a, Common::String());
}

} // End of anonymous namespace

// Using a held item has a mode of its own but belongs to the third verb. A mode that fits no verb,
// such as the panel cursor, leaves the last verb marked.
void ActionBar::syncActiveVerbFromCursorMode() {
	const int mode = g_engine->_scriptExecutor->_mouseMode;
	if (mode == Script::UseInventory) {
		_activeVerb = 2;
		return;
	}
	for (int i = 0; i < 4; i++)
		if (kVerbs[i].mode == mode)
			_activeVerb = i;
}

// Collects the active actor's items, recognised by a sceneIndex of kInventoryLocationBase plus the
// actor's id. The view's list comes first and so sets the order; the object table then adds what
// that list lacks. The pointers belong to the table and must not be kept once objects are
// replaced.
void ActionBar::rebuildProtagonistItems() {
	_items.clear();
	const uint16 owner = (uint16)(kInventoryLocationBase + Scenes::instance().activeActorId);
	auto listed = [this](const GameObject *o) {
		for (uint i = 0; i < _items.size(); i++)
			if (_items[i] == o)
				return true;
		return false;
	};
	for (uint i = 0; i < _view->_inventoryItems.size(); i++) {
		GameObject *o = _view->_inventoryItems[i];
		// The view's list may be showing another owner's things, so each item is checked against
		// the owner.
		if (o && o->sceneIndex == owner && !listed(o))
			_items.push_back(o);
	}
	// Object id is at place id - 1 of the table (see GameObjects::getObjectByIndex).
	const Common::Array<Common::ScopedPtr<GameObject>> &objects = GameObjects::instance().objects;
	const uint last = MIN<uint>(kMaxGameObjects, objects.size());
	for (uint place = 0; place < last; place++) {
		GameObject *o = objects[place].get();
		if (o && o->sceneIndex == owner && !listed(o))
			_items.push_back(o);
	}
}

// Rebuilds the list and brings the scroll position back into range, returning the highest position
// that still fills the strip: 3 for 11 items, 0 for 8 or fewer.
int ActionBar::syncInventory() {
	rebuildProtagonistItems();
	const int m = MAX<int>(0, (int)_items.size() - 8);
	_stripScroll = MAX(0, MIN(_stripScroll, m));
	return m;
}

// Hover, scroll position and sentence text refer to the state before loading and are dropped. The
// held item survives only if it is among the active actor's items; if not, the script's second
// object is cleared along with it, so that no script run sees an item nobody holds.
void ActionBar::resetInventoryAfterLoad() {
	_stripScroll = 0;
	_hoverVerb = _hoverItemSlot = _hoverScrollButton = -1;
	_sentenceObject.clear();
	rebuildProtagonistItems();
	syncActiveVerbFromCursorMode();
	if (_view->_activeInventoryItem) {
		bool listed = false;
		for (uint i = 0; i < _items.size(); i++)
			listed = listed || _items[i] == _view->_activeInventoryItem;
		if (!listed) {
			_view->_activeInventoryItem = nullptr;
			g_engine->_scriptExecutor->_interactedOther = 0;
		}
	}
}

// Maps the held-item mode to the plain use verb; a mode without a verb gets the walk label.
Common::String ActionBar::translatedVerbLabel(int mode) const {
	if (mode == Script::UseInventory)
		mode = Script::Use;
	for (int i = 0; i < 4; i++)
		if (kVerbs[i].mode == mode)
			return translatedUiLabel(kVerbs[i].label);
	return translatedUiLabel("Gehe");
}

// Looks for the name in order of priority: the strip item under the mouse, nothing if the mouse is
// over the bar, an item in an open inventory panel, and last the scene. There an object hides the
// hotspot behind it.
Common::String ActionBar::currentTargetDisplayName() const {
	if (!_sentenceObject.empty())
		return _sentenceObject;
	const Common::Point mouse = g_system->getEventManager()->getMousePos();
	if (isPointInUI(mouse))
		return Common::String();
	if (_view->_panelState == View1::kPanelInventory || _view->_panelState == View1::kPanelContainerInventory) {
		GameObject *item = _view->getClickedInventoryItem(mouse);
		return item ? ViewServices::objectHotspotName(item->index) : Common::String();
	}
	uint16 id = _view->getHitObjectID(mouse);
	if (!id)
		id = ViewServices::hotspotAtPoint(mouse);
	return ViewServices::interactionDisplayName(id);
}

// Builds the line from verb, held item and target. Holding "Seil" over "Haken" gives "Benutze Seil
// mit Haken", or "Benutze Seil" with no target; these German patterns are translated before
// filling. Without a target the verb alone is shown, and while the panel cursor is up or input is
// disabled, nothing.
Common::String ActionBar::buildSentenceLine() const {
	const int mode = g_engine->_scriptExecutor->_mouseMode;
	if (mode == Script::PanelCursor || mode == Script::Disabled)
		return Common::String();
	const Common::String held = _view->_activeInventoryItem
	                                ? ViewServices::objectHotspotName(_view->_activeInventoryItem->index)
	                                : Common::String();
	const Common::String target = currentTargetDisplayName();
	if (mode == Script::UseInventory && !held.empty()) {
		if (!target.empty()) {
			return fillLabel(translatedUiLabel("Benutze %s mit %s"), held, target);
		}
		return formatLabel("Benutze %s", held);
	}
	if (!target.empty()) {
		switch (mode) {
		case Script::Use:
			return formatLabel("Benutze %s", target);
		case Script::Talk:
			return formatLabel("Rede mit %s", target);
		case Script::Look:
			return formatLabel("Schaue an %s", target);
		default:
			if (mode == Script::Walk || mode == Script::PanelUse || mode == Script::UseInventory || mode < 19)
				return formatLabel("Gehe zu %s", target);
			break;
		}
	}
	return translatedVerbLabel(mode);
}

namespace {

// The native save panel's layout values, with their defaults for 0.
struct SaveListLayout {
	int x, y, width, lines, spacing;
};

SaveListLayout saveListLayout() {
	const uint16 *v = g_engine->_hudSavePanelLayout.values;
	SaveListLayout l;
	l.x = v[0];
	l.y = v[1];
	// Zero is replaced for these three because they serve as extents and handleClickNative()
	// divides by spacing. x and y are used as they come, 0 included.
	l.width = v[2] ? v[2] : 212;
	l.lines = v[3] ? v[3] : 9;
	l.spacing = v[4] ? v[4] : 10;
	return l;
}

// Slots are counted from 1 in the list but from 0 by the host, so callers subtract 1 before they
// pass one on.
int saveListFirst() {
	return g_engine->_hudSaveSlotFirst ? g_engine->_hudSaveSlotFirst : 1;
}

} // End of anonymous namespace

void ActionBar::refreshSaveSlotNames() {
	Common::StringArray &names = g_engine->_hudSaveSlotNames;
	names.clear();
	const SaveListLayout l = saveListLayout();
	const Common::Array<Common::U32String> descriptions = g_engine->readSaveSlotDescriptions(saveListFirst() - 1, l.lines);
	for (int i = 0; i < l.lines; i++) {
		const int slot = saveListFirst() + i - 1;
		// The host keeps a name as text; the strip draws a character of the game's font a byte.
		Common::String name = descriptions[i].encode(Common::kDos850);
		if (name.empty())
			name = formatLabel("--- Platz %d ---", Common::String::format("%d", slot + 1));
		names.push_back(name);
	}
}

// Tries the item grid on page 1, the save list on page 2, then the buttons. Any click on the panel
// is reported as handled, even if it hits nothing, so it does not reach the scene behind.
bool ActionBar::handleClickNative(const Common::Point &p) {
	TovanEngine *engine = g_engine;
	Script::ScriptExecutor *se = engine->_scriptExecutor.get();
	if (!isPointInUI(p))
		return false;
	const int localY = p.y - engine->_hudPanelHeight;
	const int page = engine->_hudPage;

	if (page == 1) {
		const int cols = engine->_hudInventoryColumns, rows = engine->_hudInventoryRows;
		const int cw = engine->_hudInventoryCellWidth, ch = engine->_hudInventoryCellHeight;
		const int dx = p.x - engine->_hudInventoryX, dy = localY - engine->_hudInventoryY;
		// Cell sizes are checked before the division, and negative offsets are ruled out because
		// division rounds toward zero and would put them in the first cell.
		if (cw > 0 && ch > 0 && dx >= 0 && dy >= 0 && dx < cols * cw && dy < rows * ch) {
			const int first = engine->_hudInventoryFirst ? engine->_hudInventoryFirst : 1;
			// Turns the cell into an index. With the first item 5, four columns, cells of 40 by 30
			// and the click at (85, 35), this is 5 + 2 + 4 * 1 - 1 = 10. A cell past the last item
			// falls through to the button search.
			const int n = first + dx / cw + cols * (dy / ch) - 1;
			if (n >= 0 && n < (int)_view->_inventoryItems.size()) {
				GameObject *item = _view->_inventoryItems[n];
				const int mode = se->_mouseMode;
				if (mode == Script::Look || mode == Script::Use || mode == Script::Talk) {
					// The object is set only for this script run and cleared afterwards, so that
					// the next run does not start with it.
					se->_interactedObject = item->index;
					engine->runScriptExecutor(false);
					se->_interactedObject = 0;
				} else if (mode == Script::Walk || mode == Script::UseInventory) {
					// In walk mode or with an item already in hand, the click takes this item,
					// replacing the one held before.
					_view->_activeInventoryItem = item;
					se->_interactedOther = (uint16)(item->index + kInventoryLocationBase);
					ViewServices::setCursorMode(Script::UseInventory);
					_view->setHeldItemCursorPicture(item);
					_view->updateCursor(nullptr);
				}
				_view->redraw();
				return true;
			}
		}
	}

	const SaveListLayout l = saveListLayout();
	if (page == 2 && engine->_hudToggle != 0 && p.x >= l.x && p.x < l.x + l.width && localY >= l.y &&
	    localY < l.y + l.lines * l.spacing) {
		const int row = (localY - l.y) / l.spacing;
		const int slot = saveListFirst() + row - 1;
		if (engine->_hudToggle == 2) {
			tellSaveOrLoadFailure(engine->loadGameState(slot));
		} else {
			// Saving over a save keeps its name as the host holds it, letters the font cannot
			// show included; a free slot takes the game's label, handed to the host as text.
			const Common::U32String kept = engine->readSaveSlotDescriptions(slot, 1)[0];
			const Common::String desc =
			    !kept.empty() ? kept.encode()
			                  : Common::U32String(formatLabel("Spielstand %d", Common::String::format("%d", slot + 1)),
			                                      Common::kDos850)
			                        .encode();
			tellSaveOrLoadFailure(engine->saveGameState(slot, desc, false));
			refreshSaveSlotNames();
		}
		_view->redraw();
		return true;
	}

	const HudButton *button = findHudButtonAt(p);
	if (!button)
		return true;
	const int id = (int16)button->actionId;
	_clickedHudButtonId = (int16)id;
	// A page is the number of cells in the grid, and at least 1 so that paging always moves.
	const int step = MAX<int>(1, engine->_hudInventoryColumns * engine->_hudInventoryRows);
	const int count = _view->_inventoryItems.size();
	// Moves the first visible item forward by one or by a page, but not beyond the last start that
	// still leaves that many items. With 10 items and a page of 8 the limit is 3, so from 1 the
	// target 9 becomes 3, showing items 3 to 10.
	auto stepOn = [&](int by) {
		const int highest = (count == 0 || count <= by) ? 1 : count - by + 1;
		const int first = engine->_hudInventoryFirst ? engine->_hudInventoryFirst : 1;
		int next = MIN(first + by, highest);
		engine->_hudInventoryFirst = (int16)(next == 0 ? 1 : next);
	};
	switch (id) {
	case 1:
		ViewServices::setCursorMode(Script::Walk);
		// Choosing to walk also puts the held item down, together with the script's record of it.
		_view->_activeInventoryItem = nullptr;
		se->_interactedOther = 0;
		break;
	case 2:
		ViewServices::setCursorMode(Script::Look);
		break;
	case 3:
		ViewServices::setCursorMode(Script::Talk);
		break;
	case 4:
		ViewServices::setCursorMode(Script::Use);
		break;
	case 20:
		engine->_hudInventoryFirst = (int16)(engine->_hudInventoryFirst > 1 ? engine->_hudInventoryFirst - 1 : 1);
		break;
	case 21:
		stepOn(1);
		break;
	case 22:
		// Goes back a page without passing the first item: from 11 with a page of 8 to 3, from 5
		// to 1.
		engine->_hudInventoryFirst = (int16)(step < engine->_hudInventoryFirst ? engine->_hudInventoryFirst - step : 1);
		break;
	case 23:
		stepOn(step);
		break;
	case 30:
	case 31: {
		// Where games cannot be saved or loaded the save page does not open; the player is
		// told why.
		Common::U32String why;
		if (!(id == 30 ? engine->canSaveGameStateCurrently(&why) : engine->canLoadGameStateCurrently(&why))) {
			GUIErrorMessage(why);
			break;
		}
		// Decides what a click on a list row will do, and which of the two buttons drawNative()
		// shows as active.
		engine->_hudToggle = (int16)(id == 30 ? 1 : 2);
		refreshSaveSlotNames();
		break;
	}
	case 32:
		engine->softRestart();
		// Returns directly, so that the cursor update and redraw below do not run after the
		// restart.
		return true;
	case 33: {
		GUI::MessageDialog dialog(Common::U32String("Quit the game?"), Common::U32String("Quit"),
		                          Common::U32String("Cancel"));
		// Zero is the result of the dialog's default button, here "Quit"; cancelling just goes on
		// to the redraw.
		if (dialog.runModal() == 0)
			Engine::quitGame();
		break;
	}
	case 42:
		// Scrolls back by one list length, stopping at 1: with 9 lines, 12 becomes 3 and 9 becomes
		// 1.
		engine->_hudSaveSlotFirst = (int16)(l.lines < saveListFirst() ? saveListFirst() - l.lines : 1);
		refreshSaveSlotNames();
		break;
	case 43:
		engine->_hudSaveSlotFirst = (int16)MIN(saveListFirst() + l.lines, 100);
		refreshSaveSlotNames();
		break;
	case 50:
		// Back to the inventory page, with the cursor mode that was kept when the save page
		// opened.
		engine->_hudPage = 1;
		engine->_hudToggle = 0;
		ViewServices::setCursorMode(engine->_hudSavedCursorMode);
		break;
	case 51:
		// The mode has to be kept before the panel cursor is set at the end of this case, or
		// button 50 would bring back the panel cursor instead of the player's verb.
		engine->_hudSavedCursorMode = se->_mouseMode;
		engine->_hudPage = 2;
		engine->_hudToggle = 0;
		engine->_hudSaveSlotFirst = 1;
		refreshSaveSlotNames();
		ViewServices::setCursorMode(Script::PanelCursor);
		break;
	case 60:
	case 61:
		// In each of these pairs the even id switches on and the odd one off. Switching music or
		// sound off also stops what is playing, while the speech pair changes only the flag.
		se->_musicEnabled = id == 60;
		if (id == 61)
			ViewServices::musicStop();
		break;
	case 62:
	case 63:
		se->_soundEnabled = id == 62;
		if (id == 63)
			ViewServices::stopSample();
		break;
	case 64:
	case 65:
		se->_speechEnabled = id == 64;
		break;
	case 66:
	case 67:
	case 68:
	case 69:
		// Ids 66 to 69 give the settings 1 to 4.
		engine->_deltaSpeedSetting = (int16)(id - 65);
		break;
	default:
		debugC(kDebugScript, "ActionBar: unhandled button id=0x%x menu=%u", (uint)id, (uint)page);
		break;
	}
	_view->updateCursor(nullptr);
	_view->redraw();
	return true;
}

// False means the bar did not take the click. Only the alternative skin looks at busy.
bool ActionBar::handleClick(const Common::Point &p, bool busy) {
	if (useNativeSkin())
		return handleClickNative(p);
	if (useAltSkin())
		return handleClickAlt(p, busy);
	return false;
}

void ActionBar::handleMouseMove(const Common::Point &p) {
	if (useNativeSkin())
		handleMouseMoveNative(p);
	else if (useAltSkin())
		handleMouseMoveAlt(p);
}

// Verbs and scroll buttons work while the game is busy; anything that would run a script or move
// an item does not. Each path returns true, even for a click that hits nothing, so whether p lies
// on the bar is not tested here.
bool ActionBar::handleClickAlt(const Common::Point &p, bool busy) {
	Script::ScriptExecutor *se = g_engine->_scriptExecutor.get();
	for (int i = 0; i < 4; i++)
		if (getVerbRect(i).contains(p)) {
			_activeVerb = i;
			ViewServices::setCursorMode(kVerbs[i].mode);
			_view->_activeInventoryItem = nullptr;
			se->_interactedOther = 0;
			_view->updateCursor(nullptr);
			return true;
		}
	if (getInvScrollLeftRect().contains(p)) {
		if (_stripScroll > 0)
			_stripScroll = MAX(0, _stripScroll - 8);
		return true;
	}
	if (getInvScrollRightRect().contains(p)) {
		// Scrolls a full strip at a time, but only if items remain beyond the eight shown: 8 items
		// stay at 0, 9 go on to 8.
		if (_stripScroll + 8 < (int)_items.size())
			_stripScroll += 8;
		return true;
	}
	if (busy)
		return true;
	const int mode = se->_mouseMode;
	// With a container open, dropping the held item anywhere on the strip takes it into the
	// protagonist's inventory. This is tested before the slots, or a drop on a filled slot would
	// count as using one item on the other.
	if (mode == Script::UseInventory && _view->_activeInventoryItem &&
	    _view->_panelState == View1::kPanelContainerInventory && isPointInInventoryStrip(p)) {
		_view->transferInventoryItem(_view->_activeInventoryItem, GameObjects::getProtagonistObject());
		_view->_activeInventoryItem = nullptr;
		se->_invAction = true;
		ViewServices::setCursorMode(Script::Use);
		_view->updateCursor(nullptr);
		// The item has changed its owner, so both the panel's list and the strip's are brought up
		// to date before the redraw.
		_view->setInventorySource(_view->_inventorySource);
		syncInventory();
		_view->redraw();
		return true;
	}
	GameObject *item = nullptr;
	// The slot counts from the scroll position, and the second condition keeps it inside the list
	// when the strip is not full.
	for (int j = 0; j < 8 && _stripScroll + j < (int)_items.size(); j++)
		if (getInvItemRect(j).contains(p)) {
			item = _items[_stripScroll + j];
			break;
		}
	if (!item)
		return true;
	if (mode == Script::Look) {
		se->_interactedObject = (uint16)(item->index + kInventoryLocationBase);
		se->_interactedOther = 0;
		// The request is raised only around the script run and withdrawn afterwards, here and when
		// two items are combined.
		_view->_pendingPanelRequest = 1;
		g_engine->runScriptExecutor(false);
		_view->_pendingPanelRequest = 0;
	} else if (mode == Script::Use) {
		// Takes the item in hand. From then on the mode is UseInventory, and the next click on an
		// item combines the two.
		_view->_activeInventoryItem = item;
		se->_interactedOther = (uint16)(item->index + kInventoryLocationBase);
		_view->setHeldItemCursorPicture(item);
		ViewServices::setCursorMode(Script::UseInventory);
		_view->updateCursor(nullptr);
	} else if (mode == Script::UseInventory && _view->_activeInventoryItem) {
		// Here the held item is the object and the clicked one its partner. After the script the
		// hand is emptied and the strip rebuilt, since the script may have used up or created
		// items.
		se->_interactedObject = (uint16)(_view->_activeInventoryItem->index + kInventoryLocationBase);
		se->_interactedOther = (uint16)(item->index + kInventoryLocationBase);
		_view->_pendingPanelRequest = 1;
		g_engine->runScriptExecutor(false);
		_view->_pendingPanelRequest = 0;
		_view->_activeInventoryItem = nullptr;
		ViewServices::setCursorMode(Script::Use);
		_view->updateCursor(nullptr);
		syncInventory();
	}
	return true;
}

// Works out the hover state afresh and presents a frame only if it changed, so that moving within
// one button costs nothing. A hovered item also supplies the name for the sentence line.
void ActionBar::handleMouseMoveAlt(const Common::Point &p) {
	const int verb = _hoverVerb, slot = _hoverItemSlot, scroll = _hoverScrollButton;
	_hoverVerb = _hoverItemSlot = _hoverScrollButton = -1;
	_sentenceObject.clear();
	for (int i = 0; i < 4 && _hoverVerb < 0; i++)
		if (getVerbRect(i).contains(p))
			_hoverVerb = i;
	if (_hoverVerb < 0) {
		if (getInvScrollLeftRect().contains(p)) {
			_hoverScrollButton = 0;
		} else if (getInvScrollRightRect().contains(p)) {
			_hoverScrollButton = 1;
		} else {
			for (int j = 0; j < 8 && _stripScroll + j < (int)_items.size(); j++)
				if (getInvItemRect(j).contains(p)) {
					_hoverItemSlot = j;
					_sentenceObject = ViewServices::objectHotspotName(_items[_stripScroll + j]->index);
					break;
				}
		}
	}
	if (verb != _hoverVerb || slot != _hoverItemSlot || scroll != _hoverScrollButton)
		_view->presentFrame();
}

// Uses the dialogue font, or the interface font if the former has no glyphs. The line is centred
// in the 14 rows from 200 and across 320 pixels: a font 8 high goes to y = 203, a text 100 wide to
// x = 110. Larger ones start at the edge.
void ActionBar::drawSentenceLine(Graphics::ManagedSurface &surface) {
	const Common::String text = buildSentenceLine();
	if (text.empty())
		return;
	const Text &t = g_engine->_text;
	const GlyphData *font = t.dialogueFont();
	uint16 count = t._dialogueGlyphCount;
	int lineHeight = t._dialogueFontHeight;
	if (count == 0) {
		const bool ui = t._interfaceGlyphCount != 0;
		font = ui ? t.interfaceFont() : t.dialogueFont();
		count = ui ? t._interfaceGlyphCount : t._dialogueGlyphCount;
		lineHeight = ui ? t._interfaceFontHeight : t._dialogueFontHeight;
	}
	const int y = 200 + MAX(0, (14 - lineHeight) / 2);
	const int x = MAX(0, (320 - _view->measureStringWithFont(text, font, count)) / 2);
	_view->renderStringWithFontTo((uint16)x, (uint16)y, text, font, count, surface);
}

void ActionBar::drawUIButton(const Common::Rect &r, bool pressed, Graphics::ManagedSurface &surface) {
	_view->drawBorderSide(Common::Point(r.left, r.top), Common::Point(r.width(), r.height()), surface);
	_view->drawNinePatchBorder(Common::Point(r.left, r.top), Common::Point(r.width(), r.height()),
	                           pressed ? View1::kBorderPressed : View1::kBorderRaised, false, false, surface);
}

void ActionBar::draw(Graphics::ManagedSurface &surface) {
	if (useNativeSkin())
		drawNative(surface);
	else if (useAltSkin())
		drawAlt(surface);
}

namespace {

// A picture counts only if its buffer covers width times height, which lets framePixelHit() index
// it without a further check.
bool hasPixels(const AnimFrame &f) {
	return !f.sprite.pixels.empty() && f.sprite.pixels.size() >= (uint32)f.sprite.width * f.sprite.height;
}

// Pixels of value 0 do not count, so a button reacts only where its picture has a shape.
bool framePixelHit(const AnimFrame &f, int x, int y) {
	return hasPixels(f) && x >= 0 && y >= 0 && x < f.sprite.width && y < f.sprite.height &&
	       f.sprite.pixels[y * f.sprite.width + x] != 0;
}

} // End of anonymous namespace

// Returns the first button of the current page with a visible pixel at p, or null. The normal
// picture sets the area, but a pixel in any of the three pictures is enough, so a button does not
// lose the mouse when its picture changes. Button positions are relative to the top of the panel.
const HudButton *ActionBar::findHudButtonAt(const Common::Point &p, int *index) const {
	if (index)
		*index = -1;
	if (!isPointInUI(p))
		return nullptr;
	const Common::Array<HudButton> &buttons = g_engine->_hudButtons;
	const int top = g_engine->_hudPanelHeight;
	for (uint i = 0; i < buttons.size(); i++) {
		const HudButton &b = buttons[i];
		if ((int16)b.page != g_engine->_hudPage || !hasPixels(b.normalImage))
			continue;
		const int lx = p.x - b.x, ly = p.y - top - b.y;
		if (lx < 0 || ly < 0 || lx >= b.normalImage.sprite.width || ly >= b.normalImage.sprite.height)
			continue;
		if (framePixelHit(b.normalImage, lx, ly) || framePixelHit(b.activeImage, lx, ly) ||
		    framePixelHit(b.pressedImage, lx, ly)) {
			if (index)
				*index = (int)i;
			return &b;
		}
	}
	return nullptr;
}

// Any movement ends the clicked look, so it lasts only while the mouse rests after a click.
void ActionBar::handleMouseMoveNative(const Common::Point &p) {
	const int16 before = _hoverHudButtonId;
	_hoverHudButtonId = 0;
	_clickedHudButtonId = 0;
	_sentenceObject.clear();
	const HudButton *b = findHudButtonAt(p);
	if (b)
		_hoverHudButtonId = (int16)b->actionId;
	if (_hoverHudButtonId != before)
		_view->presentFrame();
}

void ActionBar::drawNative(Graphics::ManagedSurface &surface) {
	TovanEngine *engine = g_engine;
	const int page = engine->_hudPage;
	if (!engine->hasNativeHudAssets() || page == 0)
		return;
	const int top = engine->_hudPanelHeight, height = engine->_hudMegapicHeight;
	DrawMemo::otherDrawing();
	// Pages count from 1 and surfaces from 0. A page without a loaded background is filled with
	// colour 0 so that nothing of the last page stays behind.
	if (page >= 1 && page <= 6 && engine->_hudSurfaceLoaded[page - 1])
		surface.blitFrom(engine->_hudSurfaces[page - 1], Common::Point(0, top));
	else
		surface.fillRect(Common::Rect(0, top, surface.w, top + height), 0);

	const int mode = engine->_scriptExecutor->_mouseMode;
	const Common::Array<HudButton> &buttons = engine->_hudButtons;
	for (uint i = 0; i < buttons.size(); i++) {
		const HudButton &b = buttons[i];
		if ((int16)b.page != page || !hasPixels(b.normalImage))
			continue;
		const int id = (int16)b.actionId;
		bool active = false;
		if (page == 1)
			active = (id == 1 && mode == Script::Walk) || (id == 2 && mode == Script::Look) ||
			         (id == 3 && mode == Script::Talk) ||
			         (id == 4 && (mode == Script::Use || mode == Script::UseInventory));
		else if (page == 2)
			active = (id == 30 && engine->_hudToggle == 1) || (id == 31 && engine->_hudToggle == 2);
		const bool clicked = _clickedHudButtonId != 0 && _clickedHudButtonId == id;
		const bool hovered = _hoverHudButtonId != 0 && _hoverHudButtonId == id;
		const AnimFrame *picture = &b.normalImage;
		// A clicked or active button goes before a hovered one. Hovering shows pressedImage and,
		// if that has no pixels, activeImage; with neither, the normal picture stays.
		if ((clicked || active) && hasPixels(b.activeImage))
			picture = &b.activeImage;
		else if (hovered && hasPixels(b.pressedImage))
			picture = &b.pressedImage;
		else if (hovered && hasPixels(b.activeImage))
			picture = &b.activeImage;
		_view->drawSprite(b.x, (int16)(b.y + top), picture->sprite, surface, false, false, 0, false);
	}

	const Text &pageText = engine->_text;
	const bool pageUi = pageText._interfaceGlyphCount != 0;
	const GlyphData *pageFont = pageUi ? pageText.interfaceFont() : pageText.dialogueFont();
	const uint16 pageCount = pageUi ? pageText._interfaceGlyphCount : pageText._dialogueGlyphCount;
	if (page == 1) {
		// The grid of the active actor's items.
		GameObject *actor = GameObjects::getObjectByIndex((uint16)Scenes::instance().activeActorId);
		// Done before the grid is drawn, because the cells read the view's item list. The active
		// actor's inventory is kept if it is already the source; otherwise the protagonist's is
		// used.
		_view->setInventorySource(_view->_inventorySource == actor && actor ? actor
		                                                                    : GameObjects::getProtagonistObject());
		const int cols = MAX<int>(1, engine->_hudInventoryColumns), rows = engine->_hudInventoryRows;
		const int cw = engine->_hudInventoryCellWidth, ch = engine->_hudInventoryCellHeight;
		const int first = engine->_hudInventoryFirst ? engine->_hudInventoryFirst : 1;
		for (int i = 0; i < cols * rows; i++) {
			const int n = first + i - 1;
			if (n < 0 || n >= (int)_view->_inventoryItems.size())
				break;
			const Common::ScopedPtr<AnimFrame> icon = _view->getInventoryIcon(_view->_inventoryItems[n]);
			if (!icon)
				continue;
			const int left = engine->_hudInventoryX + (i % cols) * cw;
			const int cellTop = top + engine->_hudInventoryY + (i / cols) * ch;
			// Centres the icon in its cell: a cell of 40 starting at 100 and an icon 24 wide give
			// 20 + 100 - 12 = 108.
			_view->drawSprite((int16)((uint16)cw / 2 + left - icon->sprite.width / 2),
			                  (int16)((uint16)ch / 2 + cellTop - icon->sprite.height / 2), icon->sprite, surface, false,
			                  false, 0, false);
		}
		// The sentence line just above the HUD.
		const Text &t = engine->_text;
		const bool dialogue = t._dialogueGlyphCount != 0;
		const GlyphData *font = dialogue ? t.dialogueFont() : pageFont;
		const uint16 count = dialogue ? t._dialogueGlyphCount : pageCount;
		Common::String text = buildSentenceLine();
		if (count && !text.empty()) {
			// Leaves 8 pixels free on each side of the screen; a longer sentence loses its end.
			fitToWidth(text, font, count, engine->screenWidth() - 16);
			const int h = t._dialogueFontHeight ? t._dialogueFontHeight : 12;
			const int x = MAX(0, (engine->screenWidth() - _view->measureStringWithFont(text, font, count)) / 2);
			_view->renderStringWithFontTo((uint16)x, (uint16)MAX(0, top - h - 2), text, font, count, surface);
		}
	} else if (page == 2 && pageCount) {
		// The save and load list.
		Common::StringArray &names = engine->_hudSaveSlotNames;
		// Fills the list on first use, as page 2 can be drawn before a button has loaded the
		// names.
		if (names.empty())
			refreshSaveSlotNames();
		const SaveListLayout l = saveListLayout();
		for (int j = 0; j < (int)names.size() && j < l.lines; j++) {
			Common::String name = names[j];
			fitToWidth(name, pageFont, pageCount, l.width);
			_view->renderStringWithFontTo((uint16)l.x, (uint16)(top + l.y + l.spacing * j), name, pageFont,
			                              pageCount, surface);
		}
	}
}

// Drops the last character while the text is longer than one and wider than the limit.
void ActionBar::fitToWidth(Common::String &text, const GlyphData *font, uint16 count, int limit) const {
	while (text.size() > 1 && _view->measureStringWithFont(text, font, count) > limit)
		text.deleteLastChar();
}

// A scroll button of the strip with its arrow picture (a uiImages index) centred in it.
void ActionBar::drawScrollButton(Graphics::ManagedSurface &surface, const Common::Rect &r, int picture, bool pressed) {
	drawUIButton(r, pressed, surface);
	const Common::Array<AnimFrame> &images = g_engine->_uiImages;
	// Covers the -1 that drawAlt() passes for a missing arrow as well as empty pictures; the
	// button is then drawn blank.
	if (picture < 0 || picture >= (int)images.size() || !hasPixels(images[picture]) ||
	    !images[picture].sprite.width || !images[picture].sprite.height)
		return;
	const Sprite &arrow = images[picture].sprite;
	// A pressed button moves its arrow one pixel right and down, to look pushed in.
	const int shift = pressed ? 1 : 0;
	_view->drawSprite((int16)(r.left + (r.width() - arrow.width) / 2 + shift),
	                  (int16)(r.top + (r.height() - arrow.height) / 2 + shift), arrow, surface, false, false, 0, false);
}

// Marks the verb and rebuilds the items on each drawing, so changes made by scripts show without a
// separate notice. The background goes first, as the sentence line, buttons and icons lie on top
// of it.
void ActionBar::drawAlt(Graphics::ManagedSurface &surface) {
	syncActiveVerbFromCursorMode();
	rebuildProtagonistItems();
	_view->drawBorderSide(Common::Point(0, 200), Common::Point(320, 64), surface);
	drawSentenceLine(surface);
	const Text &t = g_engine->_text;
	const bool ui = t._interfaceGlyphCount != 0;
	const GlyphData *font = ui ? t.interfaceFont() : t.dialogueFont();
	const uint16 count = ui ? t._interfaceGlyphCount : t._dialogueGlyphCount;
	const int lineHeight = ui ? t._interfaceFontHeight : t._dialogueFontHeight;
	for (int i = 0; i < 4; i++) {
		const Common::Rect r = getVerbRect(i);
		drawUIButton(r, i == _activeVerb || i == _hoverVerb, surface);
		Common::String label = translatedUiLabel(kVerbs[i].label);
		// Only labels in the interface font are put in capitals; the width is measured after that,
		// as it may differ.
		if (ui)
			label.toUppercase();
		const int w = _view->measureStringWithFont(label, font, count);
		_view->renderStringWithFontTo((uint16)(r.left + (r.width() - w) / 2),
		                              (uint16)(r.top + (r.height() - lineHeight) / 2), label, font, count, surface);
	}
	const Common::Array<uint16> &arrows = g_engine->_protagonistInventoryButtonIcons;
	// Arrow entries count from 1, so an entry of 0 becomes -1, the same as a missing entry.
	drawScrollButton(surface, getInvScrollLeftRect(), arrows.size() >= 3 ? arrows[2] - 1 : -1, _hoverScrollButton == 0);
	drawScrollButton(surface, getInvScrollRightRect(), arrows.size() >= 4 ? arrows[3] - 1 : -1, _hoverScrollButton == 1);
	for (int slot = 0; slot < 8; slot++) {
		const Common::Rect r = getInvItemRect(slot);
		drawUIButton(r, true, surface);
		const int n = _stripScroll + slot;
		if (n < (int)_items.size()) {
			const Common::ScopedPtr<AnimFrame> icon = _view->getInventoryIcon(_items[n]);
			if (icon)
				_view->drawSpriteFitted(r, icon->sprite, surface, 1);
			// The held item is marked with a star and the hovered one with a dot; if an item is
			// both, the star wins.
			if (_items[n] == _view->_activeInventoryItem)
				_view->renderStringTo((uint16)(r.left + 1), (uint16)r.top, "*", surface);
			else if (slot == _hoverItemSlot)
				_view->renderStringTo((uint16)(r.left + 1), (uint16)r.top, ".", surface);
		}
	}
}

} // End of namespace Tovan
