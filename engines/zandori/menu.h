#ifndef ZANDORI_MENU_H
#define ZANDORI_MENU_H

// The game's own menu screen: a full-screen picture with nine picture buttons, a strip of four
// inventory slots and a text area, with its sub-screens for the sound volumes, the save and load
// lists and the quit confirmation, and the credits page.

#include "common/array.h"
#include "common/rect.h"
#include "common/str.h"
#include "common/stream.h"
#include "graphics/managed_surface.h"
#include "graphics/screen.h"

#include "zandori/decoders.h"
#include "zandori/resources.h"

namespace Zandori {

class SoundManager;
class ZandoriEventManager;

enum MenuMode {
	MAIN_MENU = 0,
	SOUND_MENU = 1,
	SAVE_MENU = 2,
	LOAD_MENU = 3,
	QUIT_CONFIRM = 4
};

// The main buttons, numbered as isMainMenuButtonUnder answers them.
enum MenuButton {
	kButtonCredits = 0,
	kButtonInventoryUp = 1,
	kButtonInventoryDown = 2,
	kButtonListUp = 3,
	kButtonListDown = 4,
	kButtonQuit = 5,
	kButtonSave = 6,
	kButtonLoad = 7,
	kButtonSound = 8,
	kButtonNone = 9
};

enum SoundButton {
	kMasterDown = 0,
	kMasterUp = 1,
	kSfxDown = 2,
	kSfxUp = 3,
	kMusicDown = 4,
	kMusicUp = 5,
	kSoundButtonNone = 6
};

static const int kNumMainButtons = 9;
static const int kNumSoundButtons = 6;
static const int kNumSaveSlots = 256;
static const int kSlotsPerPage = 8;
static const int kMaxLevel = 14;
static const int kKnobW = 66, kKnobH = 64;
static const int kNumItemSounds = 113;

struct MenuButtonImages {
	Common::Rect rect;
	ByteBuffer normal, pressed; // width x height each; empty until loaded
};

int levelToVolume(int level);
int volumeToLevel(int volume);
float knobScale(int level);
// Makes surface the 66x64 knob picture scaled for level (nearest pixel).
void drawScaledKnob(Graphics::ManagedSurface &surface, const ByteBuffer &knobImage, int level);
// The sound an inventory item plays when picked in the menu; null for an id past the table.
const char *itemSound(int item);

class MenuManager {
public:
	MenuManager(Graphics::Screen *screen, ZandoriEventManager *events, ResourceManager *resources,
	            SoundManager *sound);

	void loadMenu();
	void loadMenuTexts();
	// Splits 2 x width x height bytes from the stream's offset into the normal and pressed image.
	static void readButton(Common::File &file, uint32 offset, MenuButtonImages &images);
	static void readButton(const ByteBuffer &data, uint32 offset, ByteBuffer &normal, ByteBuffer &pressed, int width,
	                       int height);
	void menuLoop();
	void saveScreenshot();
	void backToMainMenu();
	void drawScreen();
	void drawButtons();
	void drawMainButtons();
	void drawInventoryIcons();
	void drawConfirmation();
	bool checkMouseClick(int x, int y);
	bool checkMainMenuMouse(int x, int y);
	int isMainMenuButtonUnder(int x, int y) const;
	bool selectInventoryItem(int slot);
	void cleanUp();

	// Sub-screens.
	int isSoundMenuButtonUnder(int x, int y) const;
	void checkMouseDown(int x, int y);
	// Takes up the volumes the configuration holds when they are not the ones the knobs show
	// (the host's options changed them while the menu was open).
	void followVolumes();
	void checkSoundMenuClick(int x, int y);
	void drawSoundControls();
	void refreshSaveDescriptions();
	void drawSaves();
	void handleSaveMenuKey(uint32 keyCode, uint16 character);
	void showCredits();
	// Clicks in the save and load lists; true leaves the menu.
	bool checkSaveMenuClick(int x, int y);
	bool checkLoadMenuClick(int x, int y);
	void openSaveList();
	void openLoadList();

	byte _palette[768];
	Graphics::Screen *_screen;
	ZandoriEventManager *_events;
	ResourceManager *_resources;
	SoundManager *_sound;
	Graphics::ManagedSurface _background;
	Graphics::ManagedSurface _compose;
	MenuButtonImages _buttons[kNumMainButtons]; // by button number
	Common::Rect _soundButtons[kNumSoundButtons];
	ByteBuffer _minusImages[2], _plusImages[2];
	ByteBuffer _knobImages[3]; // master, effects, music
	Graphics::ManagedSurface _knobSurfaces[3];
	int32 _masterLevel, _sfxLevel, _musicLevel;
	// The effects and music volumes of the configuration the knobs show: the menu's own or those
	// it read; others (the host's options, open over the menu) are followed.
	int _shownSfxVolume = -1, _shownMusicVolume = -1;
	TextGroups _menuTexts;
	int32 _selectedItem;
	int32 _inventoryPage;
	Common::Array<Common::String> _currentLines;
	TextGroups _itemTexts;
	Common::Array<Common::Point> _inventorySlots;
	bool _showButtons;
	MenuMode _mode;
	int32 _lineHeight;
	int32 _savePage;
	int32 _editingSlot;
	Common::String _editText;
	Common::Rect _backRect;
	Common::Array<Common::Rect> _slotRects;
	Common::Array<Common::String> _saveDescriptions;
	// Which slots hold a save: a save's description may be empty.
	Common::Array<byte> _saveUsed;
	// Which of them hold a file that cannot be read: its line tells so, and is no name to save under.
	Common::Array<byte> _saveUnreadable;
	// While the menu runs, and while its Save button saves.
	bool _isOpen = false;
	bool _saving = false;

private:
	const Common::Array<Common::String> &menuGroup(uint32 group) const;
	Common::String menuLine(uint32 group, uint32 line) const;
};

} // End of namespace Zandori

#endif
