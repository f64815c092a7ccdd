/*
 * Mirrors the script's held objects as a list of visuals and answers drawing, hit testing and
 * selection from that list. refresh rebuilds it: it picks a sprite for each object, loads it
 * through the bitmap cache and gives it a place, either fixed or in the flowing rows. The
 * selection is kept as an object name, not a pointer, so it survives a rebuild as long as the
 * object is still listed. Pointers to visuals handed out by the find methods hold only until the
 * next refresh.
 */
#include "quorvaine/room/inventory.h"

#include "common/debug.h"
#include "common/textconsole.h"
#include "common/util.h"
#include "graphics/screen.h"

#include "quorvaine/archive.h"
#include "quorvaine/graphics/art.h"
#include "quorvaine/menu_config.h"
#include "quorvaine/quorvaine.h"
#include "quorvaine/resource_manager.h"
#include "quorvaine/room/player.h"
#include "quorvaine/script/script.h"

namespace Quorvaine {

namespace {

const char *const kExitObjectId = "INV_EXIT";
const char *const kStatusObjectPrefix = "INV_STAT";
const char *const kBladeObjectId = "QUORVAN_BLADE";

// Pairs an object id with the action tag its right click runs; resolveSecondaryAction consults
// these rows before the object's own action.
struct FixedSecondaryAction {
	const char *objectId;
	const char *action;
};

// Documents whose right click opens their close-up.
const FixedSecondaryAction kFixedSecondaryActions[] = {
	{ "NOTE_PHOTOCOPY", "GO_TAMSCOPYCU" },
	{ "NOTE", "GO_TAMSNOTECU" },
	{ "PHOTO_OF_OAKHURST_PEMMARD_PHOTOCOPY", "GO_BROOMCPYCU" },
	{ "PHOTO_OF_OAKHURST_PEMMARD", "GO_BROOMPICCU" },
	{ "CASKET_PHOTOCOPY", "GO_CASKTCPYCU" },
	{ "CASKET_PHOTO", "GO_CASKTPICCU" },
	{ "LODGE_APPLICATION", "GO_LODGAPP1CU" },
	{ "COMPLETED_LODGE_APPLICATION", "GO_LODGAPP2CU" },
	{ "MEAT_PERMISSION0", "GO_PERMIT1CU" },
	{ "MEAT_PERMISSION", "GO_PERMIT2CU" },
	{ "CHECKBOOK", "GO_REGISTERCU" },
	{ "CHECKBOOK_PHOTOCOPY", "GO_RGSTRCPYCU" },
	{ "SAFEBOOK", "GO_SAFEBOOKCU" },
	{ "PATROL_SCHED", "GO_SCHEDULECU" },
	{ "TV_DEED", "GO_TVDEED1CU" },
	{ "TV_DEED_PHOTOCOPY", "GO_TVDEED2CU" },
	{ "INVITE", "GO_INVITECU" },
	{ "CLUE", "GOTO_CLUE_CU" },
	{ "AUTOGRAPH", "GO_AUTOGRPHCU" }
};

// These ids are matched whole, ignoring case, and for them the object's own action tag is accepted
// as a secondary action.
const char *const kConsumables[] = { "SANDWICH", "SANDWICH2", "SYRINGE", "ST_ASPRIN", "ST_COUGHM", "ST_VITAMN" };

// The record's right and bottom are inclusive, hence the added 1: x 10 and right 19 give a width
// of 10. An object whose right or bottom does not lie beyond its x or y gets an empty rectangle,
// which no click can hit.
Common::Rect ownRectangle(const ObjectRecord &object) {
	if (object.right <= object.x || object.bottom <= object.y)
		return Common::Rect();
	return Common::Rect((int16)object.x, (int16)object.y, (int16)(object.right + 1), (int16)(object.bottom + 1));
}

} // End of anonymous namespace

InventorySystem::InventorySystem(QuorvaineEngine &engine)
	: _overlayOpen(false), _cachedHitPoints(-1), _cachedStoryDayIndex(-1), _cachedBladeHeld(false), _engine(engine) {
}

InventorySystem::~InventorySystem() {
}

bool InventorySystem::isExitObject(const ObjectRecord &object) {
	return object.id.equalsIgnoreCase(kExitObjectId);
}

// Matches by prefix, so every id that begins with the status prefix counts; the size test keeps
// shorter ids from being read past their end.
bool InventorySystem::isStatusObject(const ObjectRecord &object) {
	return object.id.size() >= strlen(kStatusObjectPrefix) &&
	       Common::String(object.id.c_str(), strlen(kStatusObjectPrefix)).equalsIgnoreCase(kStatusObjectPrefix);
}

const Common::String &InventorySystem::chooseInventorySprite(const ObjectRecord &object) {
	// Home means the same x, y and owner as the base values; a move by one pixel is enough to
	// bring in the alternative picture. The result refers into the object passed in, so it must
	// not outlive that record.
	const bool atHome = object.x == object.baseX && object.y == object.baseY && object.owner.equalsIgnoreCase(object.baseOwner);
	if (!object.alt.empty() && (!atHome || object.owner.equalsIgnoreCase(Script::kInventoryOwnerName)))
		return object.alt;
	return object.sprite;
}

int InventorySystem::weaponObjectLoadout(const Common::String &objectId) {
	// Starts at 1 because loadout 0 is what toggleCombatLoadout requests to put a weapon away, so
	// it must not match an object. Loadouts without an inventory object are skipped.
	for (int loadout = 1; loadout < Player::kLoadoutCount; loadout++) {
		const char *weapon = Script::combatLoadoutInventoryObject(loadout);
		if (weapon && objectId.equalsIgnoreCase(weapon))
			return loadout;
	}
	return -1;
}

bool InventorySystem::isConsumableObject(const Common::String &objectId) {
	for (const char *id : kConsumables)
		if (objectId.equalsIgnoreCase(id))
			return true;
	return false;
}

Common::SharedPtr<const IndexedBitmap> InventorySystem::loadBitmap(const Common::String &path) {
	if (path.empty())
		return Common::SharedPtr<const IndexedBitmap>();
	BitmapCache::const_iterator cached = _bitmapCache.find(path);
	if (cached != _bitmapCache.end())
		return cached->second;
	ResourceManager *resources = _engine.getResources();
	Common::Array<byte> data;
	// A missing file and one too short to hold a picture are treated alike. Since neither is
	// cached, a later call for the same path reads again.
	if (!resources || !resources->loadFile(path, data) || data.size() < kMinimumPictureBytes)
		return Common::SharedPtr<const IndexedBitmap>();
	Common::ScopedPtr<IndexedBitmap> decoded(new IndexedBitmap());
	if (!decodeBitmap(data, *decoded))
		return Common::SharedPtr<const IndexedBitmap>();
	// Ownership passes from the scoped pointer to the shared one only after decoding has
	// succeeded; a failed decode frees the bitmap on return.
	const Common::SharedPtr<const IndexedBitmap> picture(decoded.release());
	_bitmapCache[path] = picture;
	return picture;
}

bool InventorySystem::refresh() {
	// Cleared before the checks, so a failed refresh leaves an empty list and not stale icons. The
	// selection and prompt are kept in that case.
	_visuals.clear();
	Script *script = _engine.getScript();
	if (!script || !_engine.getResources())
		return false;
	// These three values are what refreshIfRuntimeStateChanged compares against, so they are
	// stored on each rebuild, including those started by open.
	_cachedHitPoints = script->getPlayerCurrentHitPoints();
	_cachedStoryDayIndex = script->getCurrentStoryDayIndex();
	_cachedBladeHeld = script->isObjectInInventory(kBladeObjectId);

	Common::Array<ObjectRecord> listed;
	script->getVisibleInventoryObjects(listed);
	int cursorX = kFirstIconX, cursorY = kFirstIconY, rowHeight = 0;
	for (const ObjectRecord &object : listed) {
		InventoryVisual visual;
		visual.record = object;
		bool placedFixed = false;
		// The exit object never loads a picture: its clickable area comes from its own rectangle,
		// and drawOverlay passes over it.
		const Common::String chosen = isExitObject(object) ? Common::String() : chooseInventorySprite(object);
		if (isExitObject(object)) {
			visual.bounds = ownRectangle(object);
			placedFixed = true;
		} else if (!chosen.empty() && (visual.picture = loadBitmap(chosen)) && visual.picture->isValid()) {
			visual.hasBitmap = true;
			const int w = (int)visual.picture->width, h = (int)visual.picture->height;
			// Status objects stay at the coordinates of their record and do not move the layout
			// cursor, so they leave no gap in the rows.
			if (isStatusObject(object)) {
				visual.bounds = Common::Rect((int16)object.x, (int16)object.y, (int16)(object.x + w), (int16)(object.y + h));
				placedFixed = true;
			} else {
				// Wraps before placing an icon that would cross the right limit. With icons 100
				// wide, four fit at x 73, 178, 283 and 388; the fifth would end at 593, beyond
				// 564, so it starts a new row. If the tallest icon of the first row is 60 high,
				// that row begins at y 115 + 60 + 5 = 180.
				if (cursorX + w > kRowRightLimit) {
					cursorX = kFirstIconX;
					cursorY += rowHeight + kIconGap;
					rowHeight = 0;
				}
				// Changes the visual's copy of the record, not the script's object; drawOverlay
				// takes the icon's position from here.
				visual.record.x = cursorX;
				visual.record.y = cursorY;
				visual.bounds = Common::Rect((int16)cursorX, (int16)cursorY, (int16)(cursorX + w), (int16)(cursorY + h));
				cursorX += w + kIconGap;
				rowHeight = MAX(rowHeight, h);
			}
		} else {
			// An object without a usable picture is still listed and can be clicked within its own
			// rectangle, but it takes no space in the rows and is not drawn.
			if (!chosen.empty())
				Common::fileWarning(chosen, "the inventory picture of '%s' cannot be read%s; it is listed without one",
				                    object.id.c_str(), _engine.getResources()->sourceNote(chosen).c_str());
			visual.bounds = ownRectangle(object);
		}
		if (!placedFixed)
			debugC(1, kInventoryDebug,
			       "Quorvaine: inventory visual object='%s' sprite='%s' alt='%s' chosen='%s' bounds=(%d,%d)-(%d,%d) action='%s' owner='%s' text='%s'",
			       object.id.c_str(), object.sprite.c_str(), object.alt.c_str(), chosen.c_str(), visual.bounds.left,
			       visual.bounds.top, visual.bounds.right, visual.bounds.bottom, object.action.c_str(),
			       object.owner.c_str(), script->resolveObjectLabel(object).c_str());
		_visuals.push_back(visual);
	}

	// Runs after the new list is complete, since the lookup searches that list. A selected object
	// that has been used up or given away loses its prompt along with the selection.
	if (hasSelection() && !findSelectedVisual()) {
		_selectedItemName.clear();
		_promptText.clear();
	}
	return true;
}

bool InventorySystem::refreshIfRuntimeStateChanged() {
	const Script *script = _engine.getScript();
	if (!script)
		return false;
	// Changes to other objects are not noticed here; code that adds or removes them has to call
	// refresh itself.
	if (script->getPlayerCurrentHitPoints() == _cachedHitPoints &&
	    script->getCurrentStoryDayIndex() == _cachedStoryDayIndex &&
	    script->isObjectInInventory(kBladeObjectId) == _cachedBladeHeld)
		return false;
	return refresh();
}

// The prompt is cleared but the selection stays. Newly opening counts as success even when the
// refresh fails; on an overlay that was already open, the result is that of the refresh.
bool InventorySystem::open() {
	const bool wasOpen = _overlayOpen;
	_overlayOpen = true;
	_promptText.clear();
	return refresh() || !wasOpen;
}

// Leaves the selection alone, so an item can still be carried after the overlay has gone. The
// result tells whether there was anything to close.
bool InventorySystem::close() {
	if (!_overlayOpen)
		return false;
	_overlayOpen = false;
	return true;
}

bool InventorySystem::clearSelection() {
	if (_selectedItemName.empty() && _promptText.empty())
		return false;
	_selectedItemName.clear();
	_promptText.clear();
	return true;
}

const InventoryVisual *InventorySystem::findSelectedVisual() const {
	if (_selectedItemName.empty())
		return nullptr;
	for (const InventoryVisual &visual : _visuals)
		if (visual.record.id.equalsIgnoreCase(_selectedItemName))
			return &visual;
	return nullptr;
}

Common::String InventorySystem::resolveSelectedLabel() const {
	const Script *script = _engine.getScript();
	if (!script || _selectedItemName.empty())
		return Common::String();
	// Tries the visuals first, then the script's current list for an object the visuals do not
	// hold, and at last falls back to the normalized name itself.
	if (const InventoryVisual *visual = findSelectedVisual())
		return script->resolveObjectLabel(visual->record);
	Common::Array<ObjectRecord> listed;
	script->getVisibleInventoryObjects(listed);
	for (const ObjectRecord &object : listed)
		if (object.id.equalsIgnoreCase(_selectedItemName))
			return script->resolveObjectLabel(object);
	return normalizeQuorvaineResourcePath(_selectedItemName);
}

Common::String InventorySystem::buildSelectedPrompt(const Common::String &targetLabel, const MenuTextConfig &texts) const {
	return buildUseItemPrompt(texts, resolveSelectedLabel(), targetLabel);
}

Common::String InventorySystem::resolveWeekdayLabel(const MenuTextConfig &texts) const {
	const Script *script = _engine.getScript();
	if (!script || script->isObjectInInventory(kBladeObjectId))
		return Common::String();
	// Days count from 1, so day 1 reads dayNames[0]. A day outside the configured names gives no
	// label, and neither does holding the blade.
	const int day = script->getCurrentStoryDayIndex();
	if (day < 1 || day > (int)texts.dayNames.size())
		return Common::String();
	return texts.dayNames[day - 1];
}

bool InventorySystem::toggleCombatLoadout(const ObjectRecord &object, int activeLoadout, bool &changed) {
	changed = false;
	const int weapon = weaponObjectLoadout(object.id);
	Script *script = _engine.getScript();
	if (weapon < 0 || !script)
		return false;
	const int saved = script->getPlayerCombatLoadout();
	// The caller's loadout wins over the script's, as the two may differ. With loadout 2 active,
	// clicking weapon 2 requests 0 and clicking weapon 3 requests 3.
	const int active = activeLoadout < 0 ? saved : activeLoadout;
	const int requested = weapon == active ? 0 : weapon;
	const bool scriptChanged = script->setPlayerCombatLoadout(requested);
	// Judged against the active loadout and not by the script's answer: with 2 active and 3
	// already saved, clicking weapon 3 still reports a change.
	changed = active != requested;
	const int result = script->getPlayerCombatLoadout();
	debugC(1, kInventoryDebug,
	       "Quorvaine: inventory combat toggle object='%s' active_loadout=%d('%s') saved_loadout=%d('%s') requested_loadout=%d('%s') changed=%d script_changed=%d resulting_loadout=%d('%s') damage=%d damage_type='%s'",
	       object.id.c_str(), active, Player::describeCombatLoadout(active), saved, Player::describeCombatLoadout(saved),
	       requested, Player::describeCombatLoadout(requested), changed ? 1 : 0, scriptChanged ? 1 : 0, result,
	       Player::describeCombatLoadout(result), Player::resolveCombatLoadoutDamageAmount(result),
	       Player::describeCombatDamageType(Player::resolveCombatLoadoutDamageType(result)));
	return true;
}

bool InventorySystem::resolveSecondaryAction(const ObjectRecord &object, InventorySecondaryAction &out) const {
	// A match here ignores the object's own action and asks for the inventory to be closed before
	// the action runs.
	for (const FixedSecondaryAction &row : kFixedSecondaryActions) {
		if (object.id.equalsIgnoreCase(row.objectId)) {
			out.action = row.action;
			out.closeInventory = true;
			debugC(1, kInventoryDebug, "Quorvaine: inventory secondary action object='%s' resolved hardcoded action='%s' closeInventory=%d",
			       object.id.c_str(), row.action, 1);
			return true;
		}
	}
	// Resets whatever the caller passed in, so closeInventory is false for a consumable and the
	// overlay stays open while it is used.
	out = InventorySecondaryAction();
	const bool supported = isConsumableObject(object.id);
	if (object.action.empty() || !supported) {
		debugC(1, kInventoryDebug, "Quorvaine: inventory secondary action object='%s' has no supported action (objectAction='%s' supported=%d)",
		       object.id.c_str(), object.action.c_str(), supported ? 1 : 0);
		return false;
	}
	out.action = object.action;
	debugC(1, kInventoryDebug, "Quorvaine: inventory secondary action object='%s' falling back to object action='%s'",
	       object.id.c_str(), object.action.c_str());
	return true;
}

const InventoryVisual *InventorySystem::findItemAtPoint(const Common::Point &point) const {
	// Searches backwards because drawOverlay paints forwards: where icons overlap, the one on top
	// gets the click. The index is unsigned, so it runs from size down to 1 and subtracts inside.
	for (uint i = _visuals.size(); i > 0; i--)
		if (_visuals[i - 1].bounds.contains(point))
			return &_visuals[i - 1];
	return nullptr;
}

Common::Rect InventorySystem::getPanelBounds() const {
	const Art *art = _engine.getArt();
	if (!art)
		return Common::Rect();
	const IndexedBitmap &panel = art->getInventoryBitmap();
	return Common::Rect(kPanelX, kPanelY, (int16)(kPanelX + (int)panel.width), (int16)(kPanelY + (int)panel.height));
}

const IndexedBitmap *InventorySystem::getSelectedItemBitmap() const {
	if (_selectedItemName.empty())
		return nullptr;
	// The bitmap returned is also held by the cache, so unlike the visual it stays valid across a
	// refresh.
	for (const InventoryVisual &visual : _visuals)
		if (visual.record.id.equalsIgnoreCase(_selectedItemName) && visual.hasBitmap && visual.bitmap().isValid())
			return &visual.bitmap();
	return nullptr;
}

void InventorySystem::drawSelectedDragItem(Graphics::Screen &screen, const Common::Point &point) const {
	const InventoryVisual *visual = findSelectedVisual();
	if (!visual || !visual->hasBitmap || !visual->bitmap().isValid())
		return;
	const IndexedBitmap &bitmap = visual->bitmap();
	// Centred on the point: a 40 by 30 picture at (320,240) is drawn from (300,225).
	blitTransparentBitmap(screen, bitmap, point.x - (int)bitmap.width / 2, point.y - (int)bitmap.height / 2);
}

void InventorySystem::drawOverlay(Graphics::Screen &screen) const {
	const Art *art = _engine.getArt();
	if (!art)
		return;
	blitTransparentBitmap(screen, art->getInventoryBitmap(), kPanelX, kPanelY);
	for (const InventoryVisual &visual : _visuals) {
		if (!visual.hasBitmap || !visual.bitmap().isValid())
			continue;
		// The selected item's slot stays empty while it is carried on the cursor.
		if (!_selectedItemName.empty() && visual.record.id.equalsIgnoreCase(_selectedItemName))
			continue;
		blitTransparentBitmap(screen, visual.bitmap(), visual.record.x, visual.record.y);
	}
}

} // End of namespace Quorvaine
