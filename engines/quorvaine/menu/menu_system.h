#ifndef QUORVAINE_MENU_MENU_SYSTEM_H
#define QUORVAINE_MENU_MENU_SYSTEM_H

#include "common/array.h"
#include "common/error.h"
#include "common/events.h"
#include "common/rect.h"
#include "common/str.h"
#include "common/types.h"

#include "quorvaine/graphics/bitmap.h"
#include "quorvaine/graphics/cft_font.h"

class MetaEngine;

namespace Graphics {
class Font;
}

namespace Quorvaine {

class Art;
class Flow;
class QuorvaineEngine;
class ResourceManager;
class Script;
struct MenuTextConfig;

// Draws and runs every menu, prompt and full-screen picture that waits for the player: the main
// and room menus, the yes/no and password prompts with the parental gate, the options, the help,
// CD change and game-over screens and the save and load slot menus. The game flow owns it.
class MenuSystem {
public:
	// ---- shared by the main and room menus ----
	struct MenuSelection {
		Common::Array<Common::String> items;
		int32 selectedIndex = -1;
		bool needsRedraw = true;
	};
	enum MenuNavigationResult { kNavigationNone = 0, kNavigationActivate = 1, kNavigationClose = 2 };

	// ---- prompts ----
	struct PasswordPromptResult {
		Common::String text;
		bool accepted = false;
	};
	// What the password entry takes: the longest text and whether it is shown masked.
	struct PasswordEntryLimits {
		uint32 maxLength;
		bool masked;
	};
	// Longest password the options menu lets the player choose.
	static const uint32 kNewPasswordMaxLength = 8;
	// Longest text the start-up gate takes, so that a longer password stored in the
	// configuration by other means can still be typed.
	static const uint32 kGatePasswordMaxLength = 64;

	// ---- save and load slot menu ----
	enum SaveLoadMode { kSaveMode = 0, kLoadMode = 1 };
	enum SaveSlotCommand { kSlotCommandNone = 0, kSlotCommandConfirm = 1, kSlotCommandCancel = 2 };
	struct SaveSlotEventResult {
		SaveSlotCommand command;
		bool redraw;
		explicit SaveSlotEventResult(SaveSlotCommand c = kSlotCommandNone, bool r = false) : command(c), redraw(r) {}
	};
	static const uint32 kSaveSlotCount = 25;
	static const uint32 kSaveTitleMaxLength = 246;
	static const int32 kSaveTitleWidth = 555;
	struct SaveSlotMenu {
		MetaEngine &metaEngine;
		QuorvaineCftFont highlightFont;
		QuorvaineCftFont normalFont;
		IndexedBitmap backdrop;
		byte palette[kPaletteBytes];
		Common::Array<Common::String> titles;
		// Whether each slot holds a save: a save may have an empty title, which the editor allows.
		bool used[kSaveSlotCount] = {};
		// Whether a slot's file cannot be read: its title tells so and is no title to save under.
		bool unreadable[kSaveSlotCount] = {};
		uint32 selectedSlot;
		Common::String statusText;
		bool needsRedraw;
		SaveSlotMenu(MetaEngine &meta, const CftFontResource &highlight, const CftFontResource &normal);
	};

	MenuSystem(QuorvaineEngine &engine, Common::Point &mousePos, const Common::Array<Common::String> &menuItems);
	~MenuSystem();

	// A 768-byte palette file, or a BM picture, through the resource manager.
	static bool loadPaletteResource(ResourceManager &resources, const Common::String &path, byte *palette);
	static bool loadBitmapResource(ResourceManager &resources, const Common::String &path, IndexedBitmap &out);
	// A screen the player opens that cannot open for want of its files: the host tells the player
	// why, naming them, and the game goes on as after the screen was closed (no error).
	static Common::Error reportScreenUnavailable(const Common::String &what);
	// The two fonts a screen draws with, found by the names the game gives them. A screen whose
	// fonts are not found or cannot draw (a font file with a damaged name) stays shut: the player
	// is told which, and the caller goes on as after a cancel.
	bool findScreenFonts(const char *screen, const char *first, const char *second, const CftFontResource *&a,
	                     const CftFontResource *&b) const;
	// What findScreenFonts tells: the fonts of the two that are not found or cannot draw, each
	// with the file it is read from ("its font QUORFONT (GRAPHIC/FONT/QUORFONT.CFT) is missing or
	// damaged"); empty when both draw.
	Common::String screenFontFault(const char *first, const char *second, const CftFontResource *&a,
	                               const CftFontResource *&b) const;

	Common::Error runMainMenu(Flow &flow);
	Common::Error runRoomMenu(const IndexedBitmap &backdrop, const unsigned char *palette, float brightness, Flow &flow,
	                          bool allowSave);
	Common::Error runHelpScreen(const unsigned char *palette, float brightness, Flow &flow);
	// The parental gate before anything is played; a wrong password asks the host to quit (no error).
	Common::Error validateParentalPassword(Flow &flow);
	// Asks for disc `disc`; `accepted` tells whether the player confirmed it.
	Common::Error showCdChangePrompt(int disc, ResourceManager &resources, Flow &flow, bool &accepted);
	Common::Error showGameOverBackdrop(Flow &flow);

	// ---- navigation and hit tests ----
	MenuNavigationResult handleMenuNavigationEvent(MenuSelection &selection, const Common::Event &event,
	                                               bool backdropLayout) const;
	// The plain screen's row under the point, or -1.
	int32 getMenuItemAt(const Common::Point &point, const Common::Array<Common::String> &items) const;
	// The row under the point on a menu drawn in the game's fonts (the plain test without them).
	int32 getBackdropMenuItemAt(const Common::Point &point, const Common::Array<Common::String> &items) const;
	// The row of a game-font menu at the point's height: rows of font height + 2 from y 100; above
	// the list the first, below it the last; -1 only for an empty list.
	static int32 getNativeRoomMenuSelectionFromMouse(const Graphics::Font &font, uint32 count,
	                                                 const Common::Point &point);
	// Blanks (as " ") the save item without can-save and the load item without can-load.
	static void buildVisibleMenuItems(const Common::Array<Common::String> &source, bool canSave, bool canLoad,
	                                  Common::Array<Common::String> &out);

	// ---- drawing ----
	void renderMainMenuScreen(int32 selectedIndex, const Common::String &statusMessage, bool drawCursor,
	                          const Common::Array<Common::String> &items) const;
	void renderBackdropMenuScreen(const IndexedBitmap &picture, const unsigned char *palette, float brightness,
	                              const Common::Array<Common::String> &items, int32 selectedIndex) const;

	// ---- prompts ----
	Common::Error runConfirmPrompt(const IndexedBitmap &picture, const unsigned char *palette, float brightness,
	                               Flow &flow, const Common::String &prompt, bool &confirmed);
	Common::Error runQuitGameConfirm(const IndexedBitmap &picture, const unsigned char *palette, float brightness,
	                                 Flow &flow);
	Common::Error runPasswordPrompt(const IndexedBitmap &picture, const unsigned char *palette, float brightness,
	                                Flow &flow, bool showLogo, const PasswordEntryLimits &limits,
	                                PasswordPromptResult &result) const;
	// What the entry shows for a typed text: one mask character per typed one when masked.
	static Common::String maskPasswordEntry(const Common::String &typed, bool masked, char maskChar = '*');

	// ---- options ----
	Common::Error runOptionsMenu(const IndexedBitmap &picture, const unsigned char *palette, float brightness,
	                             Flow &flow);
	// The slider level of a pointer x: (x - 367 + 9) / 19, clamped to 0..9.
	static int32 getOptionsSliderLevelAtX(int32 x);
	// The pointer rectangle of slider row 0..2.
	static Common::Rect getOptionsSliderRect(int32 row, int32 lineHeight);

	// ---- save and load ----
	Common::Error runLoadGameMenu(const unsigned char *palette, float level, Flow &flow, bool &loaded);
	Common::Error runSaveGameMenu(const unsigned char *palette, float level, Flow &flow, bool &saved);
	// A slot menu whose fonts, picture or palette cannot be had is not shown: the host's error
	// message says which, and the caller goes on as after a cancel (no error, nothing done).
	Common::Error runSaveSlotMenu(Flow &flow, SaveLoadMode mode, bool &done);
	void reloadSaveSlotTitles(SaveSlotMenu &menu) const;
	static int getSaveSlotAt(const Common::Point &point);
	SaveSlotCommand getSaveSlotCommand(const Common::Event &event) const;
	SaveSlotEventResult handleSaveSlotEvent(SaveSlotMenu &menu, SaveLoadMode mode, const Common::Event &event) const;
	void renderSaveSlotMenu(const SaveSlotMenu &menu, const Common::String *editText) const;
	Common::Error runSaveSlotEditor(SaveSlotMenu &menu, Flow &flow, Common::String &text, bool &confirmed);
	void loadSelectedSlot(SaveSlotMenu &menu, bool &loaded);
	Common::Error saveSelectedSlot(SaveSlotMenu &menu, Flow &flow, bool &saved);
	Common::Error restoreRoomBackdropAfterSave(const IndexedBitmap &backdrop, const unsigned char *palette, float level,
	                                           Flow &flow) const;

	bool hasBackdrop() const { return _hasBackdrop; }
	const IndexedBitmap &getBackdrop() const { return _backdrop; }
	void clearMainMenuBackdrop();

private:
	struct MainMenu;
	struct RoomMenu;
	struct RoomMenuActivationResult;
	struct OptionsMenu;

	Common::Error activateMainMenuItem(MainMenu &menu);
	Common::Error startNewGameFromMainMenu(MainMenu &menu, const byte *palette);
	Common::Error loadGameFromMainMenu(MainMenu &menu, const byte *palette);
	// Plays the pending loaded game from the main menu, back to it when the rooms return.
	Common::Error playLoadedGame(MainMenu &menu);
	Common::Error runMainMenuRoomLoop(MainMenu &menu, const Common::String &target);
	bool captureMainMenuBackdrop(MainMenu &menu, IndexedBitmap &out);

	RoomMenuActivationResult activateRoomMenuItem(RoomMenu &menu);
	RoomMenuActivationResult startNewGameFromRoomMenu(RoomMenu &menu);
	RoomMenuActivationResult saveGameFromRoomMenu(RoomMenu &menu);

	Common::Error handleOptionsEvent(OptionsMenu &menu, const Common::Event &event, const Graphics::Font &font,
	                                 bool &close);
	Common::Error handleOptionsKey(OptionsMenu &menu, const Common::Event &event, bool &close);
	void handleOptionsMouseMove(OptionsMenu &menu, const Graphics::Font &font);
	Common::Error handleOptionsMouseDown(OptionsMenu &menu, const Graphics::Font &font);
	Common::Error handleOptionsQuickTipsEvent(OptionsMenu &menu, const Common::Event &event);
	Common::Error activateOptionsItem(OptionsMenu &menu);
	void updateOptionsSlider(OptionsMenu &menu, int32 row);
	void cycleOptionsTextMode(OptionsMenu &menu);
	void toggleOptionsGore(OptionsMenu &menu);
	// Keeps the settings after a change: CONFIG.INI written at once, a file that cannot be
	// written told on screen, naming it (once, until a write succeeds).
	static void saveOptions(Script &script);
	void toggleOptionsPassword(OptionsMenu &menu);

	// Moves the cursor entity to the mouse; true when that changed it.
	bool syncCursor() const;

	QuorvaineEngine &_engine;
	Common::Point &_mousePos;
	const Common::Array<Common::String> &_menuItems;
	IndexedBitmap _backdrop;
	byte _backdropPalette[768];
	bool _hasBackdrop;
};

} // End of namespace Quorvaine

#endif
