#ifndef GRAPHICS_MACTOOLBOX_TOOLBOX_H
#define GRAPHICS_MACTOOLBOX_TOOLBOX_H

// An emulation of the classic Macintosh Toolbox for games written against it: QuickDraw ports,
// pens, shapes, pictures and text; resources and fonts; menus, events, time, cursors, file
// dialogs and sound. Calls keep the Toolbox's names and meanings. Coordinates are pixels, y
// downwards; rectangles are (top, left, bottom, right) and points (x, y).

#include "audio/mixer.h"
#include "common/array.h"
#include "common/clock.h"
#include "common/hashmap.h"
#include "common/macresman.h"
#include "common/path.h"
#include "common/ptr.h"
#include "common/rect.h"
#include "common/str.h"
#include "common/types.h"
#include "graphics/fonts/macfont.h"
#include "graphics/mactoolbox/cursor.h"

namespace Graphics {

class ManagedSurface;
class Font;

namespace MacToolbox {

// --- QuickDraw records ---

// Pixel values of the drawing: the 8-bit Macintosh colour table's white and black. Exclusive-or
// drawing flips every bit of a pixel, so black and white trade places.
enum {
	kQDWhite = 0,
	kQDBlack = 255
};

// An 8 x 8 one-bit pattern, top row first, the leftmost pixel in the high bit; set bits draw
// black. Patterns line up with the port's local coordinates.
struct Pattern {
	byte pat[8] = {};
};

// Transfer modes of the pen and of the fill and frame operations.
enum PatternMode {
	patCopy = 8,
	patOr = 9,
	patXor = 10,
	patBic = 11,
	notPatCopy = 12,
	notPatOr = 13,
	notPatXor = 14,
	notPatBic = 15
};

// Transfer modes of CopyBits and text.
enum SourceMode {
	srcCopy = 0,
	srcOr = 1,
	srcXor = 2,
	srcBic = 3,
	notSrcCopy = 4,
	notSrcOr = 5,
	notSrcXor = 6,
	notSrcBic = 7
};

// Text faces (bits of TextFace).
enum {
	kFaceBold = 1,
	kFaceItalic = 2,
	kFaceUnderline = 4,
	kFaceOutline = 8,
	kFaceShadow = 16
};

// A bitmap: a surface and the local coordinates of its pixels. bounds.left/top are the local
// coordinates of the surface's pixel (0, 0); bounds has the surface's size.
struct BitMap {
	ManagedSurface *surface = nullptr;
	Common::Rect bounds;

	BitMap() {}
	// The whole surface with its pixel (0, 0) at local (0, 0).
	BitMap(ManagedSurface *s);
};

struct RGBColor {
	uint16 red = 0, green = 0, blue = 0;
};

// The 8-bit Macintosh colour table the screen's pixels index (0 white, 255 black), as 256 RGB
// triples for the host's palette.
void standardPalette(byte rgb[256 * 3]);

// A drawing port. The Toolbox keeps a pointer to the current port; the caller owns the record.
struct GrafPort {
	BitMap portBits;
	Common::Rect portRect;   // local coordinates
	Common::Rect clipRect;   // local coordinates
	Common::Point pnLoc;
	Common::Point pnSize = Common::Point(1, 1);
	int16 pnMode = patCopy;
	Pattern pnPat;
	int16 txFont = 0;
	int16 txFace = 0;
	int16 txMode = srcOr;
	int16 txSize = 0;        // 0: the family's 12 points
};

// A polygon: the points of its MoveTo and LineTo calls, in local coordinates.
struct Polygon {
	Common::Rect polyBBox;
	Common::Array<Common::Point> points;
};

// A picture: its frame and its QuickDraw opcodes (the bytes of a 'PICT' resource, recorded ones
// alike). mode below 32 draws the picture's bit images in their own transfer modes; 32 and
// above (the blend and transparent modes) leave out their white pixels, so that what lies under
// the picture shows through.
struct Picture {
	Common::Rect picFrame;
	int16 mode = srcCopy;
	Common::Array<byte> data;
};

// Handles: a resource's bytes, a picture, a polygon. The Toolbox keeps loaded resources until
// ReleaseResource or DetachResource; a caller's handle stays valid after either.
typedef Common::SharedPtr<Common::Array<byte> > Handle;
typedef Common::SharedPtr<Picture> PicHandle;
typedef Common::SharedPtr<Polygon> PolyHandle;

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

// The Mac's ticks, sixtieths of a second, counted from the host's millisecond clock. They go on
// across the wrap of the host's 32-bit milliseconds (some 49.7 days) and wrap only at their own 32
// bits, so a wait measured in ticks ends when it should on either side of it. A clock that went
// back is taken as standing still.
class TickClock {
public:
	uint32 ticksAt(uint32 millis);
	// Milliseconds from millis to the next tick: 1 to 17.
	uint32 millisToNextTickAt(uint32 millis);

private:
	Common::ClockExtender _millis; // milliseconds counted, from the clock's value at the first call
};

class Toolbox {
public:
	Toolbox();
	~Toolbox();

	// --- Resources, fonts, ports, pens, patterns, shapes, polygons, pictures, CopyBits, text ---

	// The surface that new ports draw into (the game's screen); not owned.
	void setScreenSurface(ManagedSurface *surface) { _screenSurface = surface; }
	ManagedSurface *getScreenSurface() const { return _screenSurface; }

	// Resources. OpenResFile opens a Macintosh file (MacBinary or any form the host's resource
	// manager reads; ':' separates folders) and makes it the current resource file: its id, or -1.
	// GetResource searches the current file and then the files opened before it, newest first.
	int16 OpenResFile(const Common::Path &path);
	int16 OpenResFile(const Common::Path &path, Common::Archive &archive);
	void UseResFile(int16 fileId);
	int16 CurResFile() const { return _curResFile; }
	Handle GetResource(uint32 type, int16 id);
	// A 'PICT' resource as a picture; empty when missing or shorter than its header.
	PicHandle GetPicture(int16 id);
	// A 32 x 32 'ICON' resource (128 bytes); empty when missing or short.
	Handle GetIcon(int16 id);
	void ReleaseResource(const Handle &h);
	void ReleaseResource(const PicHandle &p);
	void DetachResource(const Handle &h);
	void DetachResource(const PicHandle &p);
	// Draws an icon into a rectangle of the current port (scaled), black on white.
	void PlotIcon(const Common::Rect &r, const Handle &icon);
	// How many entries of the resource cache and the font families lookups have looked at since
	// the toolbox began: a check that a lookup costs the same however many resources the game
	// has read or fonts it has installed.
	uint64 lookupSteps() const { return _lookupSteps; }

	// Fonts. _loadFonts installs every 'FOND' of the file (named as its resource); _injectFOND
	// installs one family record under its family number (bytes 2 and 3), its fonts read from the
	// file's 'NFNT' (or 'FONT') resources. Font 0 is the system font.
	void _loadFonts(int16 fileId);
	bool _injectFOND(int16 fileId, const byte *data, uint32 length, const Common::String &familyName);

	// Ports.
	void OpenPort(GrafPort *port);
	void SetPort(GrafPort *port) { _port = port; }
	void GetPort(GrafPort *&port) const { port = _port; }
	GrafPort *GetPort() const { return _port; }
	void SetPortBits(const BitMap &bits);
	void PortSize(int16 width, int16 height);
	void MovePortTo(int16 left, int16 top);
	void ClipRect(const Common::Rect &r);
	void GlobalToLocal(Common::Point &pt) const;

	// Pen and lines.
	void PenNormal();
	void PenSize(int16 width, int16 height);
	void PenMode(int16 mode);
	void PenPat(const Pattern &pat);
	void MoveTo(int16 h, int16 v);
	void LineTo(int16 h, int16 v);

	// Rectangle arithmetic.
	static void SetRect(Common::Rect &r, int16 left, int16 top, int16 right, int16 bottom);
	static void OffsetRect(Common::Rect &r, int16 dh, int16 dv);
	static void InsetRect(Common::Rect &r, int16 dh, int16 dv);
	static bool PtInRect(const Common::Point &pt, const Common::Rect &r);

	// Shapes. Frame draws the pen-sized outline inside the shape with the pen's pattern and
	// mode, Paint fills with them, Fill copies a pattern, Erase paints white, Invert flips every
	// pixel. Empty and inside-out rectangles draw nothing.
	void FrameRect(const Common::Rect &r);
	void PaintRect(const Common::Rect &r);
	void FillRect(const Common::Rect &r, const Pattern &pat);
	void EraseRect(const Common::Rect &r);
	void InvertRect(const Common::Rect &r);
	void FrameRoundRect(const Common::Rect &r, int16 ovalWidth, int16 ovalHeight);
	void PaintRoundRect(const Common::Rect &r, int16 ovalWidth, int16 ovalHeight);
	void FillRoundRect(const Common::Rect &r, int16 ovalWidth, int16 ovalHeight, const Pattern &pat);
	void EraseRoundRect(const Common::Rect &r, int16 ovalWidth, int16 ovalHeight);
	void InvertRoundRect(const Common::Rect &r, int16 ovalWidth, int16 ovalHeight);
	void FrameOval(const Common::Rect &r);
	void PaintOval(const Common::Rect &r);
	void FillOval(const Common::Rect &r, const Pattern &pat);
	void EraseOval(const Common::Rect &r);
	void InvertOval(const Common::Rect &r);
	// Angles in degrees, 0 at the top, clockwise (negative arcs run anticlockwise).
	void FrameArc(const Common::Rect &r, int16 startAngle, int16 arcAngle);

	// Polygons: OpenPoly records the following MoveTo and LineTo calls (nothing is drawn) until
	// ClosePoly.
	PolyHandle OpenPoly();
	void ClosePoly();
	void KillPoly(PolyHandle &poly) { poly.reset(); }
	void FramePoly(const PolyHandle &poly);
	void PaintPoly(const PolyHandle &poly);
	void FillPoly(const PolyHandle &poly, const Pattern &pat);
	void ErasePoly(const PolyHandle &poly);
	void InvertPoly(const PolyHandle &poly);

	// Pixels of the current port, in local coordinates (outside the bitmap: white, nothing set).
	void GetCPixel(int16 h, int16 v, RGBColor &color) const;
	void SetCPixel(int16 h, int16 v, const RGBColor &color);

	// Copies srcRect of one bitmap onto dstRect of another, scaling to fit, in a source mode.
	// Into the current port's bitmap the copy is clipped to the port. The mask region is not
	// supported and must be null.
	void CopyBits(const BitMap &src, const BitMap &dst, const Common::Rect &srcRect,
	              const Common::Rect &dstRect, int16 mode, const void *maskRgn);

	// Pictures: OpenPicture records the drawing that follows (nothing is drawn) until
	// ClosePicture. DrawPicture maps the picture's frame onto the rectangle.
	PicHandle OpenPicture(const Common::Rect &frame);
	void ClosePicture();
	void DrawPicture(const PicHandle &pic, const Common::Rect &dstRect);
	void KillPicture(PicHandle &pic) { pic.reset(); }
	// A picture from the bytes of a 'PICT' resource; empty when shorter than its header.
	static PicHandle pictureFromBytes(const byte *data, uint32 size);

	// Text, drawn at the pen (the baseline) and advancing it. Sizes a family lacks are drawn
	// from its nearest size, scaled.
	void TextFont(int16 font);
	void TextSize(int16 size);
	void TextFace(int16 face);
	void TextMode(int16 mode);
	void DrawString(const Common::String &text);
	int16 StringWidth(const Common::String &text);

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
	// The passes made so far (by Delay and the other waits), counting on across the wrap: the
	// frames the game has waited. A pass lasts a tick on a machine that keeps up; one the whole
	// program stalled in (a suspended machine, a disk that hangs) is still one pass.
	uint32 passCount() const { return _passes; }
	// True once the host has asked the game to quit or go back to the launcher, however it was
	// asked (a quit event, its main menu, the engine's quit): loops that only show something a set
	// number of times stop there.
	bool hostQuitPending() const;
	// The game has chosen not to quit after all: the host's request is withdrawn, a quit event
	// still queued is dropped, and the next request reaches the game again.
	void cancelHostQuit();
	// The quit event taken was not acted on (it only ended a wait): while the host's request
	// stands, it is handed out once more.
	void repostHostQuit() { _quitQueued = false; }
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
	// Draws the list that MenuSelect holds pulled down, its highlighted item with it, over the
	// menu screen again; nothing while no list is down. For a presenter that composes the menu
	// screen anew on every pass (the windows drawn over it): it calls this before showing it.
	void drawPulledDownMenu();
	// The enabled item whose command key is ch (either case), as MenuSelect answers.
	int32 MenuKey(uint16 ch);
	void HiliteMenu(int16 menuID);
	// The bar and its lists draw their text in this family of the installed fonts (the size
	// nearest to size), its characters those of the Mac Roman text; without one, or while the
	// family is not installed, in the host's GUI font.
	void setMenuFont(int16 family, int16 size) {
		_menuFontFamily = family;
		_menuFontSize = size;
	}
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
	struct ResFile {
		int16 id = -1;
		Common::ScopedPtr<Common::MacResManager> res;
	};
	struct CachedResource {
		int16 fileId = -1;
		uint32 type = 0;
		int16 id = 0;
		Handle bytes;
		PicHandle picture;
	};
	struct FontEntry {
		int16 size = 0;
		int16 style = 0;
		const MacFONTFont *font = nullptr; // one of _fonts
	};
	struct FontFamily {
		int16 id = 0;
		Common::String name;
		Common::Array<FontEntry> fonts;
	};
	struct Mask;
	class PictReader;
	struct FrameMap;
	struct TextStyle;

	ResFile *findResFile(int16 fileId);
	int16 addResFile(Common::ScopedPtr<Common::MacResManager> &res, bool opened);
	Common::SeekableReadStream *openResource(uint32 type, int16 id, int16 *fileId);
	void dropCached(const void *data);

	// Drawing: every shape becomes a mask of local pixels, drawn once through a pattern in a
	// transfer mode, clipped to the port.
	Common::Rect portClip() const;
	void drawMask(const Mask &mask, const Pattern &pat, int mode);
	void drawShape(int verb, const Mask &shape, const Pattern *fillPat);
	void lineMask(Mask &mask, Common::Point from, Common::Point to) const;
	void frameMask(Mask &out, int shape, const Common::Rect &r, int ovalW, int ovalH) const;
	void frameRect(const Common::Rect &r);
	void shapeOp(int verb, int shape, const Common::Rect &r, int ovalW, int ovalH, const Pattern *fillPat);
	void polyOp(int verb, const PolyHandle &poly, const Pattern *fillPat);
	void copyBitsImpl(const BitMap &src, const BitMap &dst, const Common::Rect &srcRect,
	                  const Common::Rect &dstRect, int mode, bool skipWhite);

	// Pictures.
	bool recording() const { return (bool)_picture; }
	void recordOp(uint16 op, const byte *args, uint32 size);
	void recordRect(uint16 op, const Common::Rect &r);
	void recordPenState();
	void recordTextState();
	void recordBits(const BitMap &src, const Common::Rect &srcRect, const Common::Rect &dstRect, int mode);
	void playPicture(const Picture &pic, const Common::Rect &dstRect);
	bool playBits(PictReader &r, uint16 op, const FrameMap &map, int16 picMode);

	// Text.
	const Font *currentFont(int &nativeSize);
	// The installed font of the family nearest to size (plain preferred), null when the family
	// is not installed.
	const Font *familyFont(int16 family, int size, int &nativeSize) const;
	void renderText(const Common::String &text, Mask &ink, Mask &paper, int16 &advance);
	int16 textWidth(const Common::String &text, TextStyle &st);

	ManagedSurface *_screenSurface = nullptr;
	GrafPort *_port = nullptr;
	Common::Array<ResFile> _resFiles;
	// The resources read, by cacheKey of their file, type and id; and the key of each cached
	// resource's bytes and picture.
	Common::HashMap<uint64, CachedResource> _cache;
	Common::HashMap<const void *, uint64> _cachedAt;
	static uint64 cacheKey(int16 fileId, uint32 type, int16 id) {
		return (uint64)(uint16)fileId << 48 | (uint64)type << 16 | (uint16)id;
	}
	// The cached resource of fileId, type and id holding bytes, or null.
	const CachedResource *cached(int16 fileId, uint32 type, int16 id) const;
	mutable uint64 _lookupSteps = 0;
	int16 _curResFile = -1;
	int16 _nextResFile = 1;
	// The families installed, by id (a family installed again replaces the one of its id).
	Common::HashMap<int16, FontFamily> _families;
	// Each font resource is read once for its file, however many families' entries name it.
	Common::Array<Common::ScopedPtr<MacFONTFont>> _fonts;
	// file id << 16 | font id -> index in _fonts, or one of these.
	enum { kDamagedFont = -1, kMissingFont = -2 };
	Common::HashMap<uint32, int32> _fontIndex;
	PolyHandle _polygon;           // being recorded
	PicHandle _picture;            // being recorded

	// Menu, event, cursor, file and sound state:
	void hostPass();
	void serveHostEvents();
	void queueEvent(const EventRecord &event);
	uint16 currentModifiers() const;
	Common::Point mousePos() const;
	MenuEntry *entry(const MenuHandle &menu, int16 item) const;
	int titleAt(const Common::Point &pt) const;
	// The font of the menus' text; macRoman tells that it is drawn from the Mac Roman bytes.
	const Font *menuTextFont(bool &macRoman) const;
	int menuTextWidth(const Common::U32String &text) const;
	void menuDrawText(ManagedSurface &dst, int x, int baseline, const Common::U32String &text, bool black) const;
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
	// The host's standing request has been handed to the game as an event.
	bool _quitQueued = false;
	PresentProc _presentProc = nullptr;
	void *_presentRefCon = nullptr;
	mutable TickClock _ticks;
	uint32 _passes = 0;

	Common::Array<MenuHandle> _menuBar;
	int16 _hilitedMenu = 0;
	int _pulledDown = -1, _pulledDownItem = 0; // the list MenuSelect holds down (bar index), -1 none
	ManagedSurface *_menuSurface = nullptr;
	int16 _menuFontFamily = -1, _menuFontSize = 12;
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
