// The game's own save and load screen: 25 slot rows, confirm and cancel buttons, a title
// editor for saving and a status line for errors. Saving and loading go through the engine's
// host-facing save and load, so the rows are the host's save slots 0 to 24.

#include "quorvaine/menu/menu_system.h"

#include "common/config-manager.h"
#include "common/system.h"
#include "engines/metaengine.h"
#include "engines/savestate.h"
#include "graphics/screen.h"

#include "quorvaine/flow.h"
#include "quorvaine/media/text.h"
#include "quorvaine/menu/menu_loop.h"
#include "quorvaine/menu/menu_rendering.h"
#include "quorvaine/quorvaine.h"
#include "quorvaine/resource_manager.h"
#include "quorvaine/room/entity_manager.h"
#include "quorvaine/room/game_clock.h"

namespace Quorvaine {

namespace {

const char *const kLoadPicture = "1:/GRAPHIC/OTHER/LOADGAME.BM";
const char *const kLoadPalette = "1:/GRAPHIC/PAL/LOADGAME.PAL";
const char *const kSavePicture = "1:/GRAPHIC/OTHER/SAVEGAME.BM";
const char *const kSavePalette = "1:/GRAPHIC/PAL/SAVEGAME.PAL";

// Row n covers y 25 + 17n up to, but not including, 42 + 17n. Row 0 is 25 to 41 and row 24 is 433
// to 449, which keeps the list clear of the buttons at y 460.
const int kSlotLeft = 8;
const int kSlotRight = 636;
const int kSlotTop = 25;
const int kSlotHeight = 17;
const int kTitleX = 80;
const int kStatusX = 20;
const int kStatusY = 440;
const float kFadeStep = 0.1f;
const uint32 kFadeStepMillis = 4;

// Rect leaves out its right and bottom edges, so this button takes x 3 to 317 and the cancel
// button 321 to 635; a press at 318 to 320 hits neither.
Common::Rect getConfirmButtonRect() {
	return Common::Rect(3, 460, 318, 477);
}

Common::Rect getCancelButtonRect() {
	return Common::Rect(321, 460, 636, 477);
}

Common::Rect getSlotRect(uint32 slot) {
	const int top = kSlotTop + kSlotHeight * (int)slot;
	return Common::Rect(kSlotLeft, top, kSlotRight, top + kSlotHeight);
}

} // End of anonymous namespace

// needsRedraw starts true so that a first frame is asked for before any event. runSaveSlotMenu
// fills in the backdrop and palette, and reloadSaveSlotTitles the titles and slot flags.
MenuSystem::SaveSlotMenu::SaveSlotMenu(MetaEngine &meta, const CftFontResource &highlight,
                                       const CftFontResource &normal)
	: metaEngine(meta), highlightFont(highlight), normalFont(normal), selectedSlot(0), needsRedraw(true) {
	memset(palette, 0, sizeof(palette));
}

// The caller's palette and level are not used: the slot screen loads a palette of its own and
// draws it at full brightness.
Common::Error MenuSystem::runLoadGameMenu(const unsigned char *palette, float level, Flow &flow, bool &loaded) {
	(void)palette;
	(void)level;
	return runSaveSlotMenu(flow, kLoadMode, loaded);
}

Common::Error MenuSystem::runSaveGameMenu(const unsigned char *palette, float level, Flow &flow, bool &saved) {
	(void)palette;
	(void)level;
	return runSaveSlotMenu(flow, kSaveMode, saved);
}

// Clears done first, so an early return reports that nothing was saved or loaded. A menu that was
// cancelled, refused or short of its art returns kNoError just like one that succeeded; callers
// tell them apart by done.
Common::Error MenuSystem::runSaveSlotMenu(Flow &flow, SaveLoadMode mode, bool &done) {
	done = false;
	ResourceManager *resources = _engine.getResources();
	MetaEngine *meta = _engine.getMetaEngine();
	if (!resources || !meta)
		return Common::Error(Common::kReadingFailed, "the slot menu needs the resources and the meta engine");
	const bool allowed =
		mode == kLoadMode ? _engine.canLoadGameStateCurrently() : _engine.canSaveFromGameScreens();
	if (!allowed)
		return Common::Error(Common::kNoError);
	const GameScreenOpen open(_engine);
	const CftFontResource *highlight = nullptr;
	const CftFontResource *normal = nullptr;
	if (!findScreenFonts("The save and load slot menu", "MEDFONT1", "MEDFONT2", highlight, normal))
		return Common::Error(Common::kNoError);

	// The callbacks below capture this object by reference, so it has to stay in scope until
	// runMenuLoop returns.
	SaveSlotMenu menu(*meta, *highlight, *normal);
	const char *picture = mode == kLoadMode ? kLoadPicture : kSavePicture;
	const char *palette = mode == kLoadMode ? kLoadPalette : kSavePalette;
	if (!loadBitmapResource(*resources, picture, menu.backdrop) ||
	    !loadPaletteResource(*resources, palette, menu.palette)) {
		const Common::String what = Common::String::format(
			"The save and load slot menu cannot open: its picture %s or palette %s is missing or damaged.", picture,
			palette);
		return reportScreenUnavailable(what);
	}
	reloadSaveSlotTitles(menu);
	// Needs the used flags that reloadSaveSlotTitles has just set. With saves in slots 3 and 7 the
	// selection starts on 3; with no saves, or when saving, it stays on 0.
	if (mode == kLoadMode) {
		for (uint32 i = 0; i < kSaveSlotCount; i++)
			if (menu.used[i]) {
				menu.selectedSlot = i;
				break;
			}
	}
	flow.resetCursorAnimationSequence();

	return runMenuLoop(
		flow, menu.needsRedraw, [&]() { renderSaveSlotMenu(menu, nullptr); },
		[&](const Common::Event &event, Common::Error &error) {
			const SaveSlotEventResult result = handleSaveSlotEvent(menu, mode, event);
			switch (result.command) {
			case kSlotCommandCancel:
				return kMenuLoopFinish;
			case kSlotCommandConfirm:
				if (mode == kLoadMode) {
					// An empty slot or a failed load leaves done false, and the menu stays open
					// for another choice.
					loadSelectedSlot(menu, done);
				} else {
					// The title editor runs a loop of its own inside this callback. An error
					// returned here comes from that loop; a failed write goes to the status line
					// and leaves done false.
					error = saveSelectedSlot(menu, flow, done);
					if (error.getCode() != Common::kNoError)
						return kMenuLoopFinish;
				}
				if (done)
					return kMenuLoopFinish;
				break;
			default:
				break;
			}
			if (result.redraw)
				menu.needsRedraw = true;
			return kMenuLoopContinue;
		},
		[&]() { syncCursor(); });
}

// Everything is cleared before the host's list is read, so a slot without a save ends up free and
// untitled. Saves numbered outside 0 to 24 have no row and are passed over.
void MenuSystem::reloadSaveSlotTitles(SaveSlotMenu &menu) const {
	menu.titles.clear();
	menu.titles.resize(kSaveSlotCount);
	for (bool &used : menu.used)
		used = false;
	for (bool &unreadable : menu.unreadable)
		unreadable = false;
	const SaveStateList saves = menu.metaEngine.listSaves(ConfMan.getActiveDomainName().c_str());
	for (uint i = 0; i < saves.size(); i++) {
		const int slot = saves[i].getSaveSlot();
		if (slot >= 0 && slot < (int)kSaveSlotCount) {
			// A title is typed and drawn a character a byte; the host keeps it as text.
			menu.titles[slot] = saves[i].getDescription().encode(Common::kLatin1);
			// An unreadable save still counts as used, so saving over it takes the overwrite path
			// in saveSelectedSlot.
			menu.used[slot] = true;
			menu.unreadable[slot] = saves[i].isUnreadable();
		}
	}
}

// Gives the row under the point, or -1 for none. At y 60 it is row 2, which covers 59 to 75.
int MenuSystem::getSaveSlotAt(const Common::Point &point) {
	for (uint32 i = 0; i < kSaveSlotCount; i++)
		if (getSlotRect(i).contains(point))
			return (int)i;
	return -1;
}

// Shared by the slot list and the title editor, so both close on the same keys and buttons.
// Presses are tested against _mousePos, not the position in the event.
MenuSystem::SaveSlotCommand MenuSystem::getSaveSlotCommand(const Common::Event &event) const {
	if (event.type == Common::EVENT_KEYDOWN) {
		if (event.kbd.keycode == Common::KEYCODE_ESCAPE)
			return kSlotCommandCancel;
		if (isEnterKey(event))
			return kSlotCommandConfirm;
	} else if (event.type == Common::EVENT_LBUTTONDOWN) {
		if (getConfirmButtonRect().contains(_mousePos))
			return kSlotCommandConfirm;
		if (getCancelButtonRect().contains(_mousePos))
			return kSlotCommandCancel;
	}
	return kSlotCommandNone;
}

// Changes the selection and status text only; saving and loading are left to the caller, which
// acts on the command returned.
MenuSystem::SaveSlotEventResult MenuSystem::handleSaveSlotEvent(SaveSlotMenu &menu, SaveLoadMode mode,
                                                                const Common::Event &event) const {
	switch (event.type) {
	case Common::EVENT_KEYDOWN: {
		const SaveSlotCommand command = getSaveSlotCommand(event);
		if (command == kSlotCommandCancel)
			return SaveSlotEventResult(kSlotCommandCancel);
		if (event.kbd.keycode == Common::KEYCODE_UP || event.kbd.keycode == Common::KEYCODE_DOWN) {
			// Up adds 24 instead of taking away 1, because the index is unsigned. From row 0, 24 %
			// 25 gives 24; a plain 0 - 1 would wrap to 4294967295 and land on row 20.
			const uint32 step = event.kbd.keycode == Common::KEYCODE_UP ? kSaveSlotCount - 1 : 1;
			menu.selectedSlot = (menu.selectedSlot + step) % kSaveSlotCount;
			menu.statusText.clear();
			menu.needsRedraw = true;
			return SaveSlotEventResult(kSlotCommandNone);
		}
		if (command == kSlotCommandConfirm) {
			menu.statusText.clear();
			return SaveSlotEventResult(kSlotCommandConfirm, true);
		}
		return SaveSlotEventResult(kSlotCommandNone);
	}
	case Common::EVENT_MOUSEMOVE: {
		const int slot = getSaveSlotAt(_mousePos);
		if (slot != -1 && (uint32)slot != menu.selectedSlot)
			menu.selectedSlot = (uint32)slot;
		// The cursor is drawn as part of the frame, so a move needs a redraw even when the
		// selection stays the same.
		menu.needsRedraw = true;
		return SaveSlotEventResult(kSlotCommandNone);
	}
	case Common::EVENT_LBUTTONDOWN: {
		menu.statusText.clear();
		const int slot = getSaveSlotAt(_mousePos);
		// One press on a row both selects and confirms it: it loads at once in load mode and opens
		// the title editor in save mode.
		if (slot != -1) {
			menu.selectedSlot = (uint32)slot;
			return SaveSlotEventResult(kSlotCommandConfirm, mode == kLoadMode);
		}
		const SaveSlotCommand command = getSaveSlotCommand(event);
		if (command == kSlotCommandCancel)
			return SaveSlotEventResult(kSlotCommandCancel);
		// A press on empty space carries no command but still redraws, to take the cleared status
		// text off the screen.
		return SaveSlotEventResult(command, true);
	}
	default:
		return SaveSlotEventResult(kSlotCommandNone);
	}
}

// Draws the whole screen from back to front. editText is null for the plain list and points to the
// text being typed while a title is edited.
void MenuSystem::renderSaveSlotMenu(const SaveSlotMenu &menu, const Common::String *editText) const {
	Graphics::Screen *screen = _engine.getScreen();
	if (!screen)
		return;
	MenuRendering::applyMenuPalette(*screen, _engine, menu.palette, 1.0f);
	MenuRendering::blitBitmap(*screen, menu.backdrop, 0, 0);
	for (uint32 i = 0; i < kSaveSlotCount; i++) {
		const int y = kSlotTop + kSlotHeight * (int)i;
		const bool selected = i == menu.selectedSlot;
		const QuorvaineCftFont &labelFont = selected ? menu.highlightFont : menu.normalFont;
		// Labels count from one: slot 0 reads "GAME 01" and slot 24 "GAME 25".
		const Common::String label = Common::String::format("GAME %02u", i + 1);
		labelFont.drawString(screen, label, kSlotLeft, y, labelFont.getStringWidth(label), 0, Graphics::kTextAlignLeft);
		// The underscore marks the typing position and is not part of the text. The stored title
		// is left alone, so it comes back if the edit is cancelled.
		const Common::String title = selected && editText ? *editText + "_" : menu.titles[i];
		if (!title.empty())
			menu.highlightFont.drawString(screen, title, kTitleX, y, kSaveTitleWidth, 0, Graphics::kTextAlignLeft);
	}
	if (!editText && !menu.statusText.empty())
		MenuRendering::drawShadowedString(*screen, menu.highlightFont, menu.statusText,
		                                  MenuRendering::TextLayout(kStatusX, kStatusY, screen->w - 2 * kStatusX),
		                                  MenuRendering::kTextColorNormal, Graphics::kTextAlignCenter);
	if (EntityManager *entities = _engine.getRuntimeEntities())
		entities->drawCursor(*screen);
	screen->makeAllDirty();
	screen->update();
}

// Edits text in place, so it may have changed even when the player cancels; the caller must look
// at confirmed before using it.
Common::Error MenuSystem::runSaveSlotEditor(SaveSlotMenu &menu, Flow &flow, Common::String &text, bool &confirmed) {
	confirmed = false;
	bool redraw = true;
	flow.resetCursorAnimationSequence();
	return runMenuLoop(
		flow, redraw, [&]() { renderSaveSlotMenu(menu, &text); },
		[&](const Common::Event &event, Common::Error &) {
			// Commands are taken before typing. A press on another row yields none, so the
			// selected slot cannot change during an edit.
			const SaveSlotCommand command = getSaveSlotCommand(event);
			if (command != kSlotCommandNone) {
				confirmed = command == kSlotCommandConfirm;
				return kMenuLoopFinish;
			}
			// Codes 32 to 125 are accepted, from space to the closing brace; a tilde (126) or a
			// higher code is ignored.
			if (event.type == Common::EVENT_KEYDOWN) {
				if (event.kbd.keycode == Common::KEYCODE_BACKSPACE) {
					if (deleteTextEntryCharacter(text))
						redraw = true;
				} else if (event.kbd.ascii >= 32 && event.kbd.ascii <= 125) {
					if (appendTextEntryCharacter(text, menu.highlightFont, event.kbd.ascii, kSaveTitleMaxLength,
					                             kSaveTitleWidth))
						redraw = true;
				}
			} else if (event.type == Common::EVENT_MOUSEMOVE) {
				redraw = true;
			}
			return kMenuLoopContinue;
		},
		[&]() { syncCursor(); });
}

// Sets loaded only on success and never clears it, so the caller must pass it in as false.
// Confirming a free slot does nothing.
void MenuSystem::loadSelectedSlot(SaveSlotMenu &menu, bool &loaded) {
	if (!menu.used[menu.selectedSlot])
		return;
	const Common::Error error = _engine.loadGameState((int)menu.selectedSlot);
	if (error.getCode() != Common::kNoError) {
		menu.statusText = error.getDesc();
		menu.needsRedraw = true;
		return;
	}
	loaded = true;
}

// Only an error from the editor's loop is returned. A cancelled edit and a failed write both
// return kNoError with saved false.
Common::Error MenuSystem::saveSelectedSlot(SaveSlotMenu &menu, Flow &flow, bool &saved) {
	saved = false;
	// A save over a slot whose file cannot be read starts with no title, as one over a free slot.
	Common::String text = menu.unreadable[menu.selectedSlot] ? Common::String() : menu.titles[menu.selectedSlot];
	bool confirmed = false;
	Common::Error error = runSaveSlotEditor(menu, flow, text, confirmed);
	if (error.getCode() != Common::kNoError)
		return error;
	if (!confirmed)
		return Common::Error(Common::kNoError);
	// The typed text holds one Latin-1 byte per character and the host wants UTF-8, so byte 0xE9
	// becomes the two bytes 0xC3 0xA9. reloadSaveSlotTitles converts the other way.
	const Common::String description = Common::U32String(text, Common::kLatin1).encode();
	error = menu.used[menu.selectedSlot] ? _engine.saveGameState((int)menu.selectedSlot, description, false)
	                                     : _engine.saveGameStateInFreeSlot((int)menu.selectedSlot, description);
	if (error.getCode() != Common::kNoError) {
		menu.statusText = error.getDesc();
		// Reads the host's list again so the rows show what the slots hold after the failed
		// attempt. The status text is not touched by this.
		reloadSaveSlotTitles(menu);
		menu.needsRedraw = true;
	} else {
		saved = true;
	}
	return Common::Error(Common::kNoError);
}

// Fades out whatever is on screen, puts the room picture up under a black palette and lets the
// flow fade it in. Without a screen or a valid picture it does nothing and returns kNoError.
Common::Error MenuSystem::restoreRoomBackdropAfterSave(const IndexedBitmap &backdrop, const unsigned char *palette,
                                                       float level, Flow &flow) const {
	Graphics::Screen *screen = _engine.getScreen();
	if (!screen || !backdrop.isValid())
		return Common::Error(Common::kNoError);
	byte current[kPaletteBytes];
	screen->getPalette(current, 0, 256);
	bool lit = false;
	for (uint i = 0; i < kPaletteBytes; i++)
		lit = lit || current[i] != 0;
	if (lit) {
		Common::EventManager *events = g_system->getEventManager();
		// Runs from 0.9 down to 0.1, holding each step for at least 4 ms. Each step is scaled from
		// the palette saved at the start; scaling the previous step would darken too fast, 0.9
		// times 0.8 giving 0.72 at the second.
		for (int step = 9; step > 0; step--) {
			byte display[kPaletteBytes];
			buildQuorvaineDisplayPalette(current, kFadeStep * (float)step, display);
			screen->setPalette(display, 0, 256);
			screen->makeAllDirty();
			screen->update();
			const uint32 start = getRuntimeMillis();
			while (getRuntimeMillis() - start < kFadeStepMillis) {
				Common::Event event;
				bool handled = false;
				// Events are handled during the wait too. When the flow reports that one ends the
				// screen, the fade stops there and its error is returned.
				while (events && events->pollEvent(event)) {
					handled = true;
					Common::Error error(Common::kNoError);
					if (flow.handleSystemEvent(event, error))
						return error;
				}
				// Sleeps only when no event was waiting, so the wait does not spin the processor.
				if (!handled)
					g_system->delayMillis(1);
			}
		}
		byte black[kPaletteBytes];
		memset(black, 0, sizeof(black));
		screen->setPalette(black, 0, 256);
		screen->update();
	}
	// The picture is swapped while the palette is black, so the room does not flash up in the slot
	// screen's colours. Brightness 0 keeps it dark until the fade-in.
	screen->fillRect(Common::Rect(0, 0, screen->w, screen->h), 0);
	MenuRendering::blitBitmap(*screen, backdrop, 0, 0);
	MenuRendering::applyMenuPalette(*screen, _engine, palette, 0.0f);
	screen->makeAllDirty();
	screen->update();
	return flow.fadeInRoomScene(palette, level);
}

} // End of namespace Quorvaine
