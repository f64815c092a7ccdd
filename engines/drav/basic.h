#ifndef DRAV_BASIC_H
#define DRAV_BASIC_H

// The BASIC run-time that serves the game's routines the DATA and string tables of the program
// file (resource 'SCOT' 1).

#include "common/array.h"
#include "common/hashmap.h"
#include "common/memstream.h"
#include "common/path.h"
#include "common/ptr.h"
#include "common/savefile.h"
#include "common/str-array.h"
#include "common/str.h"
#include "graphics/mactoolbox/toolbox.h"

namespace Graphics {
class MacMenu;
class MacWindow;
class MacWindowManager;
class ManagedSurface;
namespace MacToolbox {
class Toolbox;
struct GrafPort;
}
}

namespace Drav {

// The window kinds of the WINDOW statement (the program's numbers).
enum DravBasicWindowType : int16 {};

// A decimal real as the program file stores it; kept, never computed with.
struct DravBasicBCD {
	DravBasicBCD(uint16 leading_ = 0, uint64 digits_ = 0, uint8 digitBits_ = 0)
		: leading(leading_), digits(digits_), digitBits(digitBits_) {}
	uint16 leading;
	uint64 digits;   // packed decimal digits, most significant first
	uint8 digitBits; // 0, 16, 32 or 48
};

// One entry of the DATA or the string table.
class DravBasicDatum {
public:
	enum Kind {
		kNull = 0,
		kInt = 1,
		kDblInt = 2,
		kBcd = 4,
		kStr = 8
	};

	DravBasicDatum() : kind(kNull), offset(0), intValue(0) {}

	static DravBasicDatum newNull(uint32 offset);
	static DravBasicDatum newInt(uint32 offset, int16 value);
	static DravBasicDatum newDblInt(uint32 offset, int32 value);
	static DravBasicDatum newBcd(uint32 offset, const DravBasicBCD &value);
	static DravBasicDatum newStr(uint32 offset, const Common::U32String &value);

	Kind kind;
	uint32 offset;     // byte position in its table
	int32 intValue;    // int and double int
	DravBasicBCD bcd;
	Common::U32String text;
};

class DravBasic {
public:
	DravBasic();
	// --- Program file, window, menu bar and fonts ---
	// The run-time of a game on the Toolbox: a borderless 512 x 342 background window of the
	// window manager that the Toolbox draws into, the manager's menu bar (made when it has none)
	// and a drawing port, made current. The Toolbox presents its frames through the manager.
	DravBasic(Graphics::MacToolbox::Toolbox *toolbox, Graphics::MacWindowManager *wm);
	~DravBasic();

	// Opens the program file (a Macintosh resource file) and fills both tables from its 'SCOT' 1;
	// false, with a warning, when it is no resource file or holds no 'SCOT' 1, the tables then
	// staying as they were.
	bool loadProgram(const Common::Path &path);
	int16 getFileId() const { return resFileId; }
	void loadFonts();
	void injectFOND(const uint8 *data, uint32 length, const Common::String &name);
	void setMenuFont(uint16 font, uint16 size);
	Graphics::MacWindow *getWindow() const { return macWindow; }
	Graphics::MacMenu *getMenuBar() const { return menuBar; }
	Graphics::MacToolbox::GrafPort *getPort() const { return port.get(); }
	// --- end of program file, window, menu bar and fonts ---

	// Fills both tables from the bytes of resource 'SCOT' 1; the READ pointer goes to 0. name is
	// the program file's, for the messages; each table keeps at most kMaxTableEntries entries.
	void loadTables(const byte *data, uint32 size, const Common::String &name = Common::String());
	static const uint32 kMaxTableEntries = 1 << 20;

	// READ: the next entry, or 0 or empty with a warning. Past the end the warning is given once
	// until a RESTORE, whatever count of entries the program's DATA asks for.
	int16 readDataInt();
	int32 readDataDblInt();
	Common::U32String readDataStr();
	void restore(unsigned long n) {
		readPointer = (uint32)n;
		dataEndTold = false;
	}

	Common::U32String str(unsigned int n) const;
	Common::String strRaw(unsigned int n) const;

	// String and number functions of the BASIC. Positions are 1-based. A start below 1 counts
	// as 1; a negative count or length gives the empty string.
	int16 asc(const Common::U32String &s) const;
	Common::U32String chr(uint16 code) const;
	int16 castInt(const Common::String &s) const;
	Common::U32String midStr(const Common::U32String &s, int16 start, int16 count) const;
	Common::String midStr(const Common::String &s, int16 start, int16 count) const;
	Common::U32String leftStr(const Common::U32String &s, int16 n) const;
	Common::String leftStr(const Common::String &s, int16 n) const;
	Common::U32String rightStr(const Common::U32String &s, int16 n) const;
	Common::String rightStr(const Common::String &s, int16 n) const;
	// MID$ assignment: never changes the length of s; a start below 1 writes nothing.
	void midStrSet(Common::U32String &s, int16 start, int16 count, const Common::U32String &t) const;
	void midStrSet(Common::String &s, int16 start, int16 count, const Common::String &t) const;
	// 0 when t is not found at or after start; an empty t is found at start.
	int16 instr(int16 start, const Common::U32String &s, const Common::U32String &t) const;
	int16 instr(int16 start, const Common::String &s, const Common::String &t) const;
	// Upper-cases the ASCII letters.
	Common::U32String ucase(const Common::U32String &s) const;
	Common::U32String space(int16 n) const;
	void swapInt(int16 &a, int16 &b) const;
	void swapStr(Common::U32String &a, Common::U32String &b) const;
	void stringCopy(Common::U32String &dst, const Common::U32String &src) const { dst = src; }
	Common::String encodeInt(uint16 v) const;
	uint16 decodeInt(const Common::String &s) const;
	int16 rndInt(int16 n) const;
	bool maybe() const;
	int32 mem(int16 n) const { return n == -1 ? 0x2000000 : 0; }
	bool incrAndCheck(int16 &counter, int16 limit, int16 step) const;
	void blockMove(const void *src, void *dst, uint16 length) const;

	// INDEX$ tables: numbered lists of byte strings; texts are kept as Mac OS Roman.
	void indexClear(int16 table);
	void indexSet(const Common::U32String &text, int16 table, int16 entry);
	void indexRawSet(const Common::String &bytes, int16 table, int16 entry);
	Common::U32String index(int16 table, int16 entry) const;
	Common::String indexRaw(int16 table, int16 entry) const;

	// Numbered runtime files. Files written go to the host's save files as MacBinary files with
	// the DEF OPEN type and creator; files read come from the save files (unwrapped when
	// MacBinary) or else from the game's data files. A number is open for reading or writing,
	// never both; using a number that is not open in the needed direction is a fatal error.
	void defOpen(const Common::String &typeCreator);
	void openR(int16 fileNo, const Common::U32String &name, unsigned long recordLength, int16 volume);
	// Whether openR would find the file.
	bool canOpenR(const Common::U32String &name) const;
	void openW(int16 fileNo, const Common::U32String &name, unsigned long recordLength, int16 volume);
	// A file opened for output that the save files cannot take is written nowhere: close then
	// fails. Writes a file open for output; false when it did not reach its place whole (the file
	// that was there before is left as it was). A number that is not open is ignored.
	bool close(int16 fileNo);
	void record(int16 fileNo, int16 recordNo, int16 offset);
	// Up to n bytes; fewer at the end of the file.
	Common::Array<byte> readFile(int16 fileNo, unsigned long n);
	uint32 readFile(int16 fileNo, uint8 *buffer, unsigned long n);
	int16 readFileInt(int16 fileNo);
	int32 readFileDblInt(int16 fileNo);
	Common::String readFileStr(int16 fileNo, int16 n);
	void writeFileStr(int16 fileNo, const Common::String &bytes);
	void writeFileInt(int16 fileNo, int16 v);
	void writeFileDblInt(int16 fileNo, int32 v);
	Common::U32String files(int16 kind, const Common::U32String &prompt, const Common::U32String &types, int16 &volume);
	void finderInfo(int16 &volume, Common::U32String &name, unsigned long &typeCreator, uint16 flags);
	void bufferFlush(const Common::U32String &name);
	uint32 defOpenType() const { return fileType; }
	uint32 defOpenCreator() const { return fileCreator; }

	// --- Graphics, menu, window and sound statements ---

	// The Toolbox the statements draw, build menus and play through (a run-time made without a
	// window manager has none until it is given one); not owned.
	void setToolbox(Graphics::MacToolbox::Toolbox *tb) { toolbox = tb; }

	// GET: the rectangle (x1, y1)-(x2, y2) of the current port into the bitmap. Without keepSize
	// (or without a bitmap) the bitmap is made anew at the rectangle's size; with it the copy is
	// scaled into the bitmap as it is.
	void get(int16 x1, int16 y1, int16 x2, int16 y2, Common::SharedPtr<Graphics::ManagedSurface> &bitmap,
	         bool keepSize);
	// PUT: the whole bitmap into the rectangle of the current port, scaled to it; at a point,
	// into a rectangle of the bitmap's own size.
	void put(int16 x1, int16 y1, int16 x2, int16 y2, Common::SharedPtr<Graphics::ManagedSurface> &bitmap,
	         Graphics::MacToolbox::SourceMode mode);
	void put(int16 x, int16 y, Common::SharedPtr<Graphics::ManagedSurface> &bitmap,
	         Graphics::MacToolbox::SourceMode mode);
	// PICTURE: the picture at its own size, its top left corner at (x, y).
	void picture(int16 x, int16 y, Common::SharedPtr<Graphics::MacToolbox::Picture> &pic);
	void picture(int16 x1, int16 y1, int16 x2, int16 y2, Common::SharedPtr<Graphics::MacToolbox::Picture> &pic);
	// TEXT: font, size, face and transfer mode of the current port.
	void text(uint16 font, uint16 size, uint16 face, Graphics::MacToolbox::SourceMode mode);
	// MENU: with an empty text sets the state of an item (0 disabled, 1 enabled, 2 checked,
	// above: marked with the state's low byte); with a text sets items from itemNo on, one per
	// piece between ';' and carriage returns. Item 0 is the menu itself: its title, or the whole
	// menu's state. The menu bar is not redrawn.
	void menu(uint16 menuNo, uint16 itemNo, uint16 state, const Common::U32String &text);
	// SOUND: one square-wave tone; a frequency of 0 is a rest. The voice is not used.
	void sound(int16 frequency, int32 milliseconds, int16 volume, int16 voice);
	// The tone SOUND plays.
	static Graphics::MacToolbox::Tone soundTone(int16 frequency, int32 milliseconds, int16 volume);
	// 1 while a tone started by SOUND still plays, else 0.
	int16 soundBusy() const;
	void window(int16 id, const Common::String &title, int16 x1, int16 y1, int16 x2, int16 y2,
	            DravBasicWindowType type);
	void coordinateWindow();

	// Routines of the program that have no effect in this system.
	void unk_4();
	void unk_8();
	void unk_11(int16 arg);
	void unk_20();
	void unk_44(int16 arg);
	void unk_130(int16 arg);
	void unk_158();
	void unk_331(uint16 arg1, int16 arg2);

private:
	// The texts of the pieces of a MENU text, prefixed for the state.
	static Common::Array<Common::U32String> menuPieces(uint16 state, const Common::U32String &text);
	void setMenuItemState(const Graphics::MacToolbox::MenuHandle &m, uint16 menuNo, uint16 itemNo, uint16 state);

public:
	// --- End of graphics, menu, window and sound statements ---

	const Common::Array<DravBasicDatum> &dataTable() const { return data; }
	const Common::Array<DravBasicDatum> &stringTable() const { return strings; }
	uint32 getReadPointer() const { return readPointer; }

private:
	// The next entry when it is of the kind; a warning naming the routine otherwise.
	const DravBasicDatum *readData(DravBasicDatum::Kind kind, const char *routine);

	void storeIndex(const char *routine, const Common::String &bytes, int16 table, int16 entry);
	// The entry, or null with a warning naming the routine.
	const Common::String *findIndex(const char *routine, int16 table, int16 entry) const;

	struct RuntimeFile {
		Common::Path path;
		Common::ScopedPtr<Common::SeekableReadStream> input;
		Common::ScopedPtr<Common::MemoryWriteStreamDynamic> buffer;
		Common::ScopedPtr<Common::OutSaveFile> output;
		uint32 recordLength = 0;
	};
	// The file open for input (or output) under the number; a fatal error naming the routine
	// when there is none.
	Common::SeekableReadStream &inputFile(const char *routine, int16 fileNo);
	Common::MemoryWriteStreamDynamic &outputFile(const char *routine, int16 fileNo);

	// Program file, window, menu bar and fonts.
	static void present(void *refCon);
	Graphics::MacToolbox::Toolbox *toolbox = nullptr;
	Graphics::MacWindowManager *wm = nullptr;
	int16 resFileId = -1;
	Graphics::MacWindow *macWindow = nullptr;
	Graphics::MacMenu *menuBar = nullptr;
	Common::ScopedPtr<Graphics::ManagedSurface> windowSurface, menuSurface;
	Common::ScopedPtr<Graphics::MacToolbox::GrafPort> port;

	Common::Array<DravBasicDatum> data;
	Common::HashMap<int, RuntimeFile> runtimeFiles;
	uint32 fileType = 0, fileCreator = 0;
	Common::HashMap<int, Common::StringArray> indexTables;
	uint32 readPointer;
	bool dataEndTold = false;
	Common::Array<DravBasicDatum> strings;
};

} // End of namespace Drav

#endif
