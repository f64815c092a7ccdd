// Quick tips and the menu items.

#include "quorvaine/flow.h"

#include "common/debug.h"
#include "common/events.h"
#include "common/ini-file.h"
#include "common/memstream.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "engines/engine.h"
#include "graphics/font.h"
#include "graphics/fontman.h"
#include "graphics/framelimiter.h"
#include "graphics/screen.h"

#include "quorvaine/graphics/art.h"
#include "quorvaine/menu/menu_rendering.h"
#include "quorvaine/quick_tips.h"
#include "quorvaine/quorvaine.h"
#include "quorvaine/resource_manager.h"
#include "quorvaine/room/entity_manager.h"
#include "quorvaine/room/presentation.h"
#include "quorvaine/room/scene_entities.h"
#include "quorvaine/room/scene_state.h"
#include "quorvaine/script/script.h"

namespace Quorvaine {

// Loads the quick tips and the menu items, and runs the modal tips screen that appears over the
// room a new game starts in. Flow::load fills _quickTips and _menuItems, so it has to run first.
// runQuickTips fades the old picture out, loads the start room, fades it in and hands over to
// runQuickTipsOverlay. That loop keeps one QuickTipsLayout which both the drawing and the click
// tests read, so a label and its click area stay together. Whether tips are on is a flag in the
// Script, which the toggle label flips.
const char *const kQuickTipsFileName = "ADJHEAD.RCS";
const char *const kMenuItemsFileName = "MENU.INI";

namespace {

const char *const kMenuItemsSection = "menu";
const uint kMenuItemKeyCount = 6;
// As many entries as kMenuItemKeyCount, so a menu built from these is as long as one read from a
// file that fills in every key. The order here is the order in the list.
const char *const kBuiltInMenuItems[] = { "NEW GAME", "SAVE GAME", "LOAD GAME", "OPTIONS", "HELP", "QUIT GAME" };

const int kGuiFontUsage = 2;
const uint32 kTipsFramesPerSecond = 60;
const byte kLabelColour = 195;
const byte kTipColour = 255;
const int kTipTextX = 180;
const int kTipTextY = 228;
const int kHeaderY = 202;
const int kHeaderLabelY = 308;
const int kExitLabelX = 180;
const int kToggleLabelX = 258;
// Space between the end of the next label and the right edge of the panel. The next label is the
// one placed from the right, so it needs a gap instead of a fixed x.
const int kNextLabelInset = 8;
const int kKeyEscape = 27;

// Failure to set up a screen.
const Common::ErrorCode kScreenSetupError = (Common::ErrorCode)11;

bool isTrimmedBlank(char c, bool atEnd) {
	return c == ' ' || c == '\t' || (atEnd && c == '\r');
}

// Appends one trimmed line and its line feed to tips. A blank line adds nothing, not even the line
// feed, so no empty tip can come out of it: "  Look up \t" adds "Look up" and a line feed, while
// three spaces leave start and end both at 3 and return early.
void addTip(const Common::String &line, Common::Array<byte> &tips) {
	uint start = 0, end = line.size();
	while (start < end && isTrimmedBlank(line[start], false))
		start++;
	// The test end > start comes first, so line[end - 1] is not read with end at 0 when the line
	// is empty.
	while (end > start && isTrimmedBlank(line[end - 1], true))
		end--;
	if (end <= start)
		return;
	for (uint i = start; i < end; i++)
		tips.push_back((byte)line[i]);
	tips.push_back('\n');
}

// Returns a reference into config, not a temporary, because drawQuickTipsPanel stores the address
// of the result. The text depends on the flag in script, so a layout measured with it goes stale
// when the flag flips.
const Common::String &toggleLabel(const MenuTextConfig &config, const Script &script) {
	return script.isQuickTipsEnabled() ? config.showTipsOnLabel : config.showTipsOffLabel;
}

// The rectangle is at least 1 x 1, even for an empty label, so it stays a valid area to draw in
// and to test against. A label 40 wide at x 180 covers the columns 180 to 219, since the right
// edge is exclusive.
Common::Rect labelRect(const Graphics::Font &font, const Common::String &label, int x, int y) {
	return Common::Rect(x, y, x + MAX(1, font.getStringWidth(label)), y + MAX(1, font.getFontHeight()));
}

// Draws the room, the panel and the cursor, and shows them.
void drawQuickTipsFrame(QuorvaineEngine &engine, const SceneState &scene, const MenuTextConfig &config,
                        const QuickTipsLayout &layout, const Common::String &tip) {
	Graphics::Screen *screen = engine.getScreen();
	if (!screen)
		return;
	// The room is repainted whole before the panel and cursor go on top, which wipes the previous
	// tip and the old cursor position. The cursor comes last so that nothing covers it.
	RoomPresentation::drawRoomScene(engine, *screen, scene, scene.brightness);
	drawQuickTipsPanel(engine, config, layout, tip);
	if (EntityManager *entities = engine.getRuntimeEntities())
		entities->drawCursor(*screen);
	screen->makeAllDirty();
	screen->update();
}

} // End of anonymous namespace

// Collects the cleaned lines in one buffer and splits it at the end. "A", a blank line, " B" and
// "C" become "A", "B" and "C", each followed by a line feed, whether the file ends its lines with
// a line feed alone or with a carriage return before it.
void parseQuickTips(const Common::Array<byte> &file, ResponseLines &tips) {
	// Each tip, trimmed, then a line feed: a tip holds no line feed or carriage return.
	Common::Array<byte> kept;
	Common::String line;
	for (uint i = 0; i < file.size(); i++) {
		const char c = (char)file[i];
		if (c == '\r')
			continue;
		if (c == '\n') {
			addTip(line, kept);
			line.clear();
			continue;
		}
		line += c;
	}
	// The last line may have no line feed after it, so it is added here. If the file did end in
	// one, line is empty and addTip ignores it.
	addTip(line, kept);
	tips.split(kept.data(), kept.size());
}

// Reads main_menu_1 to main_menu_6 in that order. A missing or empty key is skipped without
// leaving a gap, so keys 1, 2 and 4 give three items. True means that the file was readable, not
// that it named an item; load checks for an empty list itself.
bool parseMenuItems(const Common::Array<byte> &file, Common::Array<Common::String> &items) {
	items.clear();
	Common::INIFile ini;
	// Lets keys that stand before any section header count as part of the menu section, where
	// getKey looks for them.
	ini.setDefaultSectionName(kMenuItemsSection);
	ini.requireKeyValueDelimiter();
	ini.suppressValuelessLineWarning();
	Common::MemoryReadStream stream(file.data(), file.size());
	if (!ini.loadFromStream(stream))
		return false;
	for (uint i = 1; i <= kMenuItemKeyCount; i++) {
		Common::String value;
		if (ini.getKey(Common::String::format("main_menu_%u", i), kMenuItemsSection, value) && !value.empty())
			items.push_back(value);
	}
	return true;
}

// Appends without clearing, so the list must be empty beforehand. In load it is: the list is
// cleared up front, and parseMenuItems fails before it adds anything.
void appendBuiltInMenuItems(Common::Array<Common::String> &items) {
	for (uint i = 0; i < ARRAYSIZE(kBuiltInMenuItems); i++)
		items.push_back(kBuiltInMenuItems[i]);
}

// Works out the three click areas, which are also where the labels are drawn. With a header text
// they are measured from the font and the labels; without one they are fixed. False leaves layout
// untouched, since the checks come before the first write on either path.
bool resolveQuickTipsLayout(QuorvaineEngine &engine, const MenuTextConfig &config, QuickTipsLayout &layout) {
	const Graphics::Font *font = FontMan.getFontByUsage(kGuiFontUsage);
	const Art *art = engine.getArt();
	const Script *script = engine.getScript();
	if (!font || !art || !script)
		return false;
	if (!config.hasQuickTipsHeader()) {
		layout.exitRect = Common::Rect(180, 280, 238, 291);
		layout.nextRect = Common::Rect(420, 280, 492, 291);
		layout.toggleRect = Common::Rect(258, 280, 366, 291);
		return true;
	}
	const IndexedBitmap *box = art->getQuickTipsTextboxBitmap();
	if (!box || !box->isValid())
		return false;
	layout.exitRect = labelRect(*font, config.exitLabel, kExitLabelX, kHeaderLabelY);
	layout.toggleRect = labelRect(*font, toggleLabel(config, *script), kToggleLabelX, kHeaderLabelY);
	// Sets the label back from the right edge of the panel: with a box 340 wide and a label 30
	// wide it starts 302 pixels from the panel's left edge and ends at 332, which leaves the inset
	// of 8.
	const int nextX = kQuickTipsPanelX + (int)box->width - font->getStringWidth(config.nextLabel) - kNextLabelInset;
	layout.nextRect = labelRect(*font, config.nextLabel, nextX, kHeaderLabelY);
	return true;
}

void drawQuickTipsPanel(QuorvaineEngine &engine, const MenuTextConfig &config, const QuickTipsLayout &layout,
                        const Common::String &tip) {
	Graphics::Screen *screen = engine.getScreen();
	const Art *art = engine.getArt();
	const Graphics::Font *font = FontMan.getFontByUsage(kGuiFontUsage);
	const Script *script = engine.getScript();
	if (!screen || !art || !font || !script)
		return;
	const bool header = config.hasQuickTipsHeader();
	// Has to make the same choice as resolveQuickTipsLayout, as the label positions belong to one
	// panel picture or the other.
	const IndexedBitmap *panel = header ? art->getQuickTipsTextboxBitmap() : &art->getTipsBitmap();
	if (!panel || !panel->isValid())
		return;
	MenuRendering::blitBitmap(*screen, *panel, kQuickTipsPanelX, kQuickTipsPanelY);
	if (header)
		MenuRendering::drawShadowedString(*screen, *font, config.quickTipsHeader,
		                                  MenuRendering::TextLayout(kQuickTipsPanelX, kHeaderY, (int32)panel->width),
		                                  kLabelColour, Graphics::kTextAlignCenter);
	MenuRendering::drawWrappedShadowedText(*screen, *font, tip,
	                                       MenuRendering::TextLayout(kTipTextX, kTipTextY, header ? 300 : 280), kTipColour);
	// Holds pointers only, so the labels must outlive the loop below. They do, because they belong
	// to config and layout.
	const struct {
		const Common::Rect *rect;
		const Common::String *label;
	} labels[] = {
		{ &layout.exitRect, &config.exitLabel },
		{ &layout.nextRect, &config.nextLabel },
		{ &layout.toggleRect, &toggleLabel(config, *script) },
	};
	for (uint i = 0; i < ARRAYSIZE(labels); i++)
		MenuRendering::drawShadowedString(
			*screen, *font, *labels[i].label,
			MenuRendering::TextLayout(labels[i].rect->left, labels[i].rect->top, labels[i].rect->width()), kLabelColour,
			Graphics::kTextAlignLeft);
}

// Returns true even when both files are absent. Missing tips leave an empty list, which makes
// runQuickTips return at once, while a missing menu is replaced by the built-in items.
bool Flow::load() {
	loadMenuTextConfig(_engine, _menuTextConfig);

	ResourceManager *resources = _engine.getResources();
	Common::Array<byte> file;

	_quickTips.clear();
	if (!resources || !resources->loadFile(kQuickTipsFileName, file)) {
		warning("Quorvaine: unable to load quick tips '%s'", kQuickTipsFileName);
	} else {
		parseQuickTips(file, _quickTips);
		debugC(1, kDebugStartup, "Quorvaine: loaded %u quick tips from '%s'", _quickTips.size(), kQuickTipsFileName);
	}

	_menuItems.clear();
	// The buffer still holds the tips at this point, so it is emptied before the menu file is read
	// into it.
	file.clear();
	if (!resources || !resources->loadFile(kMenuItemsFileName, file)) {
		appendBuiltInMenuItems(_menuItems);
		debugC(2, kDebugStartup, "Quorvaine: using %u built-in startup menu items because '%s' is unavailable",
		       _menuItems.size(), kMenuItemsFileName);
	} else if (!parseMenuItems(file, _menuItems)) {
		// A damaged menu file would leave the menus with nothing to select (not even a way to
		// quit): it counts as a missing one.
		warning("Quorvaine: unable to parse startup menu '%s'", kMenuItemsFileName);
		appendBuiltInMenuItems(_menuItems);
		debugC(2, kDebugStartup, "Quorvaine: using %u built-in startup menu items because '%s' cannot be parsed",
		       _menuItems.size(), kMenuItemsFileName);
	} else if (_menuItems.empty()) {
		// So would one that reads but names no item (a file of zeros): an empty menu shows
		// nothing and holds the game until it is closed blind.
		warning("Quorvaine: startup menu '%s' names no menu item", kMenuItemsFileName);
		appendBuiltInMenuItems(_menuItems);
	} else {
		debugC(1, kDebugStartup, "Quorvaine: loaded %u startup menu items from '%s'", _menuItems.size(),
		       kMenuItemsFileName);
	}
	return true;
}

// Returns before any fade when tips are off or there are none, so the screen is left as it was.
// The room is loaded between beginRoomSetupTransition and waitForRoomSetupTransitionHold, so
// loading time counts towards the hold.
Common::Error Flow::runQuickTips() {
	Script *script = _engine.getScript();
	ResourceManager *resources = _engine.getResources();
	if (!script || !script->isQuickTipsEnabled() || _quickTips.empty())
		return Common::kNoError;
	if (!resources)
		return kScreenSetupError;
	Common::Error error = beginRoomSetupTransition();
	if (error.getCode() != Common::kNoError)
		return error;

	// The room behind the tips is the one the new game starts in.
	RoomSetupState setup;
	SceneState scene;
	if (!script->resolveRoomSetupState("START", setup, *resources) ||
	    !SceneEntities::loadRoomSceneResources(setup, *resources, scene))
		return kScreenSetupError;

	Graphics::Screen *screen = _engine.getScreen();
	if (!screen)
		return runQuickTipsOverlay(scene);

	if (!populateRoomSceneEntities(scene.setup, scene.objects, scene.anims))
		return kScreenSetupError;
	error = waitForRoomSetupTransitionHold();
	if (error.getCode() != Common::kNoError)
		return error;

	// The picture goes in place while the screen is still black, then fades in.
	logScenePaletteSummary("quick tips scene palette", scene, 0.0f);
	RoomPresentation::drawRoomScene(_engine, *screen, scene, 0.0f);
	screen->makeAllDirty();
	screen->update();

	logScenePaletteSummary("quick tips fade target", scene, scene.brightness);
	// The fade ends exactly on scene.brightness, the value drawQuickTipsFrame uses afterwards, so
	// the first frame of the overlay doesn't jump in brightness.
	error = fadeInRoomScene(scene.palette, scene.brightness);
	if (error.getCode() != Common::kNoError)
		return error;
	return runQuickTipsOverlay(scene);
}

Common::Error Flow::runQuickTipsOverlay(const SceneState &sceneState) {
	Script *script = _engine.getScript();
	resetCursorAnimationSequence();
	// Without tips there is nothing to show (and no tip to pick at random).
	if (_quickTips.empty())
		return Common::kNoError;
	QuickTipsLayout layout;
	if (!script || !resolveQuickTipsLayout(_engine, _menuTextConfig, layout))
		return kScreenSetupError;

	debugC(1, kDebugStartup, "Quorvaine: quick tips panel='%s' header='%s' exit='%s' next='%s' toggle='%s'",
	       _menuTextConfig.hasQuickTipsHeader() ? "TEXTBOX6.BM" : "TIPS.BM", _menuTextConfig.quickTipsHeader.c_str(),
	       _menuTextConfig.exitLabel.c_str(), _menuTextConfig.nextLabel.c_str(),
	       toggleLabel(_menuTextConfig, *script).c_str());

	const uint count = _quickTips.size();
	// The check for an empty list above matters here: with a count of 0, count - 1 would wrap to
	// the largest uint.
	uint index = _engine.getRandomNumber(count - 1);
	bool redraw = true;
	Graphics::FrameLimiter limiter(g_system, kTipsFramesPerSecond, true);
	Common::EventManager *events = g_system ? g_system->getEventManager() : nullptr;
	while (!Engine::shouldQuit()) {
		limiter.startFrame();
		if (redraw) {
			drawQuickTipsFrame(_engine, sceneState, _menuTextConfig, layout, _quickTips[index]);
			redraw = false;
		}
		// A game loaded through the host's menu puts the tips of the new game away: the loaded
		// game is played at once, and what comes after the load is not for the tips.
		if (_engine.hasPendingLoadedSaveRoomState())
			return Common::kNoError;
		Common::Event event;
		while (events && events->pollEvent(event)) {
			if (_engine.hasPendingLoadedSaveRoomState())
				return Common::kNoError;
			Common::Error systemError = Common::kNoError;
			// Goes before the click tests because this call keeps _mousePos up to date, and the
			// tests below read the position from there, not from the event.
			if (handleSystemEvent(event, systemError))
				return systemError;
			// Repeats are ignored, so an Escape key still held down from an earlier screen doesn't
			// dismiss the tips.
			if (event.type == Common::EVENT_KEYDOWN && !event.kbdRepeat && event.kbd.keycode == kKeyEscape)
				return Common::kNoError;
			if (event.type == Common::EVENT_MOUSEMOVE) {
				redraw = true;
			} else if (event.type == Common::EVENT_LBUTTONDOWN) {
				const Common::Point &p = _mousePos;
				if (layout.exitRect.contains(p))
					return Common::kNoError;
				if (layout.nextRect.contains(p)) {
					// Wraps round after the last tip: with 3 tips, index 2 goes to 0. With a
					// single tip the same one is shown again.
					index = (index + 1) % count;
					redraw = true;
				} else if (layout.toggleRect.contains(p)) {
					// Only the flag in memory changes; the configuration file stays as it is.
					script->setQuickTipsEnabled(!script->isQuickTipsEnabled());
					// The flipped flag selects the other toggle label, which may have another
					// width, so the click area is measured again. The screen stays open; the new
					// setting is next read when runQuickTips is called.
					if (!resolveQuickTipsLayout(_engine, _menuTextConfig, layout))
						return kScreenSetupError;
					redraw = true;
				}
			}
		}
		if (tickRuntimeEntities())
			redraw = true;
		limiter.delayBeforeSwap();
	}
	return Common::kNoError;
}

} // End of namespace Quorvaine
