#ifndef GRAPHICS_MACTOOLBOX_TOOLBOX_H
#define GRAPHICS_MACTOOLBOX_TOOLBOX_H

// An emulation of the classic Macintosh Toolbox for games written against it: QuickDraw ports,
// pens, shapes, pictures and text; resources and fonts; menus, events, time, cursors, file
// dialogs and sound. Calls keep the Toolbox's names and meanings. Coordinates are pixels, y
// downwards; rectangles are (top, left, bottom, right) and points (x, y).

#include "common/types.h"
#include "common/rect.h"
#include "graphics/mactoolbox/cursor.h"
// Menus, events, files and sound:
#include "audio/mixer.h"
#include "common/array.h"
#include "common/ptr.h"
#include "common/str.h"

namespace Graphics {

class ManagedSurface;

namespace MacToolbox {

// --- QuickDraw records ---

// --- Menu, event, file-dialog and sound records ---

// Event kinds. The host's two quit requests arrive as kinds 24 (quit) and 25 (return to the
// launcher); a mask bit 1 << kind selects a kind.
enum EventKind {
	nullEvent = 0,
	mouseDown = 1,
	mouseUp = 2,
	keyDown = 3,
	autoKey = 5,
	updateEvt = 6,
	diskEvt = 7,
	kHostQuitEvt = 24,
	kHostReturnToLauncherEvt = 25
};

enum : int32 {
	everyEvent = -1
};

// Modifier bits of an event.
enum {
	btnState = 0x80,     // the mouse button is up
	cmdKey = 0x100,
	shiftKey = 0x200,
	alphaLock = 0x400,
	optionKey = 0x800,
	controlKey = 0x1000
};

// The game's window as the events know it: update events name it.
struct WindowRecord {
	bool updatePending = false;
};

// One event. message: for keys the character in the low byte and the host key code in the next;
// for update events 0, the window being in window; for disk events the error in the upper 16
// bits. where: the mouse in global (host screen) coordinates. when: TickCount at the event.
struct EventRecord {
	uint16 what = nullEvent;
	uint32 message = 0;
	uint32 when = 0;
	Common::Point where;
	uint16 modifiers = btnState;
	WindowRecord *window = nullptr;
};

// One entry of a menu's list: entry 0 is the title (enabled: the whole menu), the others its
// items. A separator line is the text "-", never enabled. mark and cmdChar are Mac OS Roman
// characters, 0 for none.
struct MenuEntry {
	Common::U32String text;
	byte cmdChar = 0;
	byte mark = 0;
	bool enabled = true;

	// The text that AppendMenu turns back into this entry, meta-characters included.
	Common::U32String metaText() const;
};

struct MenuInfo {
	int16 menuID = 0;
	Common::Array<MenuEntry> list;   // [0] the title
};
typedef Common::SharedPtr<MenuInfo> MenuHandle;

// The mark that CheckItem sets.
enum {
	checkMark = 0x12
};

// Finder information of a file.
struct FInfo {
	uint32 fdType = 0;
	uint32 fdCreator = 0;
	uint16 fdFlags = 0;
	Common::Point fdLocation;
	int16 fdFldr = 0;
};

// Reply of the standard file dialogs: good is true when a name came back.
struct SFReply {
	bool good = false;
	bool copy = false;
	uint32 fType = 0;
	int16 vRefNum = 0;
	int16 version = 0;
	Common::String fName;
};

// The parameter block of PBGetVol and PBSetVol.
struct VolumeParam {
	int16 ioResult = 0;
	int16 ioVRefNum = 0;
};

// Result codes.
enum {
	noErr = 0,
	nsvErr = -35,
	fnfErr = -43
};

// One tone of the square-wave synthesizer: the wave's period in units of 1/783360 s (the
// frequency is 783360 / count Hz), its amplitude 0 to 255 and its length in ticks.
struct Tone {
	int16 count = 0;
	int16 amplitude = 0;
	int16 duration = 0;
};

// The square-wave synthesizer's record: mode -1 and its tones. StartSound's length in bytes
// counts the mode word (2 bytes) and 6 bytes a tone, as the record is laid out on the Mac.
struct SWSynthRec {
	enum { swMode = -1 };
	int16 mode = swMode;
	Common::Array<Tone> triplets;
};
typedef void (*SoundCompletionProc)();

// The file-dialog callback: save or open, a default name and the dialog's prompt; returns the
// chosen file name, empty when the player cancelled.
typedef Common::String (*FileNameProc)(bool save, const Common::String &text1, const Common::String &text2);
// Presents the frame; called at every pass of the host's screen and event handling.
typedef void (*PresentProc)(void *refCon);

class Toolbox {
public:
	Toolbox();
	~Toolbox();

	// --- Resources, fonts, ports, pens, patterns, shapes, polygons, pictures, CopyBits, text ---

	// --- Menus, events and time, cursors, files and dialogs, sound ---

	// Events and time. GetNextEvent takes the oldest queued event whose kind is in mask (bit
	// 1 << kind) and answers true; otherwise it fills a null event with the mouse, the button and
	// the modifiers brought up to date and answers false. Mask 0 takes nothing. Events of other
	// kinds stay queued. Update events come when no other event of the mask is queued.
	bool GetNextEvent(int32 mask, EventRecord &event);
	// Drops the queued events whose kinds are in mask, up to the first of a kind in stopMask.
	void FlushEvents(int32 whichMask, int32 stopMask = 0);
	void BeginUpdate(WindowRecord *window);
	void EndUpdate(WindowRecord *window);
	// The game's window (the one update events name).
	WindowRecord *gameWindow() { return &_gameWindow; }
	// Sixtieths of a second from the host clock.
	uint32 TickCount() const;
	// Waits ticks, keeping the host's screen and events going: at least one pass. A pass
	// presents the frame, waits for the next tick and serves the host's events.
	void Delay(uint32 ticks, uint32 *finalTicks = nullptr);
	// The frame presenter of each pass; without one a pass calls g_system->updateScreen().
	void setPresenter(PresentProc proc, void *refCon) {
		_presentProc = proc;
		_presentRefCon = refCon;
	}

	// Menus. NewMenu makes a menu and puts it in the menu bar (in order of ids, replacing one
	// with the same id); GetMHandle finds a menu of the bar. Items count from 1; item 0 of
	// EnableItem and DisableItem is the whole menu. AppendMenu splits its text into items at ';'
	// and carriage returns and applies the meta-characters: "(" disabled, "/" + character a
	// command key, "!" + character a mark, "^" + icon and "<" + style (taken out, not used), and a
	// text "-" a separator line.
	MenuHandle NewMenu(int16 menuID, const Common::U32String &title);
	MenuHandle GetMHandle(int16 menuID) const;
	void AppendMenu(const MenuHandle &menu, const Common::U32String &text);
	// Sets an item's text (as it stands, no meta-characters); items missing up to it are added
	// empty.
	void SetItem(const MenuHandle &menu, int16 item, const Common::U32String &text);
	int16 CountMItems(const MenuHandle &menu) const;
	void EnableItem(const MenuHandle &menu, int16 item);
	void DisableItem(const MenuHandle &menu, int16 item);
	void CheckItem(const MenuHandle &menu, int16 item, bool checked);
	void SetItemMark(const MenuHandle &menu, int16 item, byte markChar);
	void DeleteMenu(int16 menuID);
	void DisposeMenu(MenuHandle &menu);
	void ClearMenuBar();
	// Draws the bar into the menu surface.
	void DrawMenuBar();
	// Tracks the mouse while its button is held: titles drop their lists, the item under the
	// pointer is highlighted. Answers menu x 65536 + item for an enabled item released on, else 0;
	// the chosen menu's title stays highlighted until HiliteMenu(0).
	int32 MenuSelect(const Common::Point &startPt);
	// The enabled item whose command key is ch (either case), as MenuSelect answers.
	int32 MenuKey(uint16 ch);
	void HiliteMenu(int16 menuID);
	// The bar's strip (host screen coordinates from its top left); not owned.
	void setMenuSurface(ManagedSurface *surface) { _menuSurface = surface; }
	ManagedSurface *getMenuSurface() const { return _menuSurface; }
	// The surface in host screen coordinates over which pulled-down lists are drawn (and then
	// restored); not owned. Without one the lists are tracked unseen.
	void setMenuScreen(ManagedSurface *surface) { _menuScreen = surface; }
	int16 hilitedMenu() const { return _hilitedMenu; }
	// The menus of the bar, left to right.
	const Common::Array<MenuHandle> &menuBar() const { return _menuBar; }

	// Cursors: InitCursor shows the arrow (and the cursor, whatever hid it); HideCursor and
	// ShowCursor nest.
	void InitCursor();
	void SetCursor(const Cursor &cursor);
	void HideCursor();
	void ShowCursor();
	static const Cursor &arrow();

	// Files. One volume, 0, the game folder. GetFInfo answers noErr when the file (or its
	// punycode file-name form) is there, else fnfErr.
	int16 GetFInfo(const Common::String &name, int16 vRefNum, FInfo &info);
	// The standard file dialogs call the file-dialog callback instead of showing a dialog; a
	// name that came back goes into the reply with good set.
	void SFGetFile(const Common::Point &where, const Common::String &prompt, const void *fileFilter,
	               int16 numTypes, const uint32 *typeList, const void *dlgHook, SFReply &reply);
	void SFPutFile(const Common::Point &where, const Common::String &prompt, const Common::String &origName,
	               const void *dlgHook, SFReply &reply);
	void setFileNameCallback(FileNameProc proc) { _fileNameProc = proc; }
	int16 PBGetVol(VolumeParam &pb);
	int16 PBSetVol(VolumeParam &pb);

	// Sound: plays the record's tones through the host mixer and returns at once; a new sound
	// ends the one playing. The completion routine is not supported and must be null.
	void StartSound(const SWSynthRec &rec, int32 numBytes, SoundCompletionProc completion);
	bool SoundDone() const;

private:
	Toolbox(const Toolbox &) = delete;
	Toolbox &operator=(const Toolbox &) = delete;

	// QuickDraw, resource and font state:

	// Menu, event, cursor, file and sound state:
	void hostPass();
	void serveHostEvents();
	void queueEvent(const EventRecord &event);
	uint16 currentModifiers() const;
	Common::Point mousePos() const;
	bool hostQuitPending() const;
	MenuEntry *entry(const MenuHandle &menu, int16 item) const;
	int titleAt(const Common::Point &pt) const;
	Common::Rect titleBox(int index) const;
	void drawTitle(int index, bool hilited);
	Common::Rect listBox(int index) const;
	void drawList(int index, int hilitedItem);
	int itemAt(int index, const Common::Point &pt) const;
	void saveUnderList(const Common::Rect &r);
	void restoreUnderList();
	void StopSound();

	struct SoundChannel {
		Audio::SoundHandle handle;
		bool started = false;
		~SoundChannel();
	};

	Common::Array<EventRecord> _queue;
	WindowRecord _gameWindow;
	bool _buttonDown = false;
	uint16 _keyModifiers = 0;
	bool _quitQueued = false;
	PresentProc _presentProc = nullptr;
	void *_presentRefCon = nullptr;

	Common::Array<MenuHandle> _menuBar;
	int16 _hilitedMenu = 0;
	ManagedSurface *_menuSurface = nullptr;
	ManagedSurface *_menuScreen = nullptr;
	Common::Rect _underRect;
	Common::Array<byte> _under;

	int _cursorLevel = 0;

	FileNameProc _fileNameProc = nullptr;
	int16 _defaultVolume = 0;

	SoundChannel _sound;
};

} // End of namespace MacToolbox
} // End of namespace Graphics

#endif
