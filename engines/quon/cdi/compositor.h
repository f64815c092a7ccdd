#ifndef QUON_CDI_COMPOSITOR_H
#define QUON_CDI_COMPOSITOR_H

// The emulated CD-i video decoder and the driver behind the display-control and graphics-cursor
// calls: an emulated bus address space into which host buffers are mapped, the "/video" and
// "/pointer" paths, the field and line control tables, the cursor registers and the one error
// number of the whole emulated player.

#include "common/array.h"
#include "common/str.h"
#include "common/types.h"
#include "graphics/pixelformat.h"
#include "graphics/surface.h"

namespace Quon {

class CdiPointer;

// Error numbers of the emulated player.
enum {
	kCdiErrNoSlot = 200,
	kCdiErrBadPath = 201,
	kCdiErrBadArgument = 203,
	kCdiErrPlaying = 214,
	kCdiErrNoFile = 216,
	kCdiErrNoPicture = 704,
	kCdiErrNothingToAbort = 0x060A
};

const int32 kCdiVideoPath = 3;
const int32 kCdiPointerPath = 5;
const int32 kCdiAudioPath = 4;
const int32 kCdiMpegVideoPath = 6;
const int32 kCdiMpegAudioPath = 7;
// Disc files have path numbers from here on.
const int32 kCdiFirstFilePath = 8;
const int kCdiScreenWidth = 384;
const int kCdiScreenHeight = 240;
const uint32 kCdiNoOperation = 0x10000000;

class CdiCompositor {
public:
	struct FieldTable {
		FieldTable() : inUse(false), linkedLct(0), linkedRow(0) {}
		bool inUse;
		Common::Array<uint32> instructions;
		int32 linkedLct;
		int32 linkedRow;
	};
	struct LineTable {
		LineTable() : inUse(false), rowCount(0) {}
		bool inUse;
		int32 rowCount;
		Common::Array<uint32> instructions; // row r, column c is word r * 8 + c
	};
	struct BusBuffer {
		byte *host;
		uint32 length; // as registered
		uint32 address;
	};
	struct RowState {
		RowState() : startA(0), startB(0), fileTypeA(0), fileTypeB(0), codingMethod(0), transparency(0) {}
		uint32 startA, startB;
		uint32 fileTypeA, fileTypeB;
		uint32 codingMethod;
		uint32 transparency;
	};
	struct CursorState {
		CursorState() : visible(0), colour(0), hotX(0), hotY(0), x(0), y(0), originX(0), originY(0) {
			for (int i = 0; i < 16; i++)
				pattern[i] = 0;
		}
		int32 visible;
		uint32 colour;
		uint16 pattern[16];
		int32 hotX, hotY;
		int32 x, y;
		int32 originX, originY;
	};
	struct ExternalVideo {
		ExternalVideo() : surface(nullptr), x(0), y(0), sourceX(0), sourceY(0), width(0), height(0) {}
		const Graphics::Surface *surface;
		int32 x, y, sourceX, sourceY, width, height;
	};

	explicit CdiCompositor(const Graphics::PixelFormat &format);
	~CdiCompositor();
	CdiCompositor(const CdiCompositor &) = delete;
	CdiCompositor &operator=(const CdiCompositor &) = delete;

	const Graphics::PixelFormat &format() const { return _format; }
	const Graphics::Surface &screen() const { return _screen; }
	void setPointer(CdiPointer *pointer) { _pointer = pointer; }
	CdiPointer *pointer() const { return _pointer; }
	void setErrno(int32 code) { _errno = code; }
	int32 getErrno() const { return _errno; }

	// Paths: "/video" is path 3, "/pointer" path 5.
	int32 openPath(const Common::String &name);
	int32 closePath(int32 path);
	bool checkVideoPath(int32 path);
	bool checkPointerPath(int32 path);
	bool displayRunning() const { return _displayRunning; }
	FieldTable *getFct(int32 id);
	LineTable *getLct(int32 id);

	// The most bytes one buffer of the bus can hold.
	static const uint32 kLargestBuffer = 0x400000 - 0x1000;
	// Bus memory. A buffer gets the lowest free range from 4096 whose length rounded up to a
	// multiple of 256 meets no other; 0 when the 4 MiB space is full. Registering a buffer again
	// keeps its address; a growth that would meet another range or leave the space is refused
	// (0, the old length stays).
	uint32 registerBuffer(byte *host, uint32 length);
	void unregisterBuffer(byte *host);
	// The bus address of any byte of a registered buffer; 0 otherwise, with a warning the first
	// time for that byte (for the first kToldPlacesKept such bytes; past them none is told).
	uint32 busAddress(const byte *pointer) const;
	// Forgets the bytes told to lie in no buffer that lie in the block released, so that the
	// next block there is told of afresh.
	void forgetToldPlaces(const byte *block, uint32 size);
	static const uint kToldPlacesKept = 64;
	// The host byte at addr when addr .. addr + length - 1 lies in one registered buffer.
	byte *hostPointer(uint32 addr, uint32 length) const;
	// The host byte at addr and, in avail, the bytes from there to the end of its buffer.
	byte *hostSpan(uint32 addr, uint32 *avail) const;
	void warnUnregisteredAddress(uint32 addr);
	// Plane memory is the bytes of the registered buffers. Once its writes are counted, a field
	// after which none was counted takes the bytes the screen was composed from as they were,
	// unlooked at (builds with assertions look, and stop when they changed all the same); until
	// then every field looks at them.
	void countPlaneWrites() { _planeWritesCounted = true; }
	// Counts a write (or a run of code that may write) to plane memory.
	void notePlaneWrites() { _planeWrites++; }
	uint32 planeWrites() const { return _planeWrites; }

	// Display control.
	int32 dcCrfct(int32 path, int32 plane, int32 length, int32 flags);
	int32 dcCrlct(int32 path, int32 plane, int32 lines, int32 flags);
	int32 dcIntl(int32 path, int32 mode);
	int32 dcSetcmp(int32 path, int32 mode);
	int32 dcFlnk(int32 path, int32 fct, int32 lct, int32 line);
	int32 dcLlnk(int32 path, int32 lct, int32 line, int32 targetLct, int32 targetLine);
	int32 dcWrli(int32 path, int32 lct, int32 line, int32 column, uint32 instruction);
	int32 dcPwrlct(int32 path, int32 lct, int32 row, int32 column, int32 rowCount, int32 columnCount, const byte *data);
	int32 dcWrfi(int32 path, int32 fct, int32 index, uint32 instruction);
	int32 dcWrfct(int32 path, int32 fct, int32 start, int32 count, const byte *data);
	int32 dcSsig(int32 path, int32 signal, int32 value);
	int32 dcExec(int32 path, int32 fctA, int32 fctB);

	// Graphics cursor (half-pixel units).
	int32 gcOrg(int32 path, int32 x, int32 y);
	int32 gcPos(int32 path, int32 x, int32 y);
	int32 gcShow(int32 path);
	int32 gcHide(int32 path);
	int32 gcCol(int32 path, uint32 colour);
	int32 gcPtn(int32 path, int32 hotX, int32 hotY, int32 width, int32 height, int32 mode, const byte *pattern);
	int32 gcBlnk(int32 path, int32 rate);

	// Field execution and rendering.
	// Executes one field's tables and latches its display state; the video signal to deliver, or 0.
	int32 latchField();
	// Renders the last latched field, cursor included, into the screen surface. Rows whose
	// registers, row state and plane bytes are those the screen already shows are left alone.
	void runField();
	// Copies the screen rows changed since the last call to the host screen and updates it.
	void present();
	void executeFct(int plane, FieldTable *fct);
	void executeIca(int plane, uint32 instruction);
	bool runDcaRow(int plane);
	void setRegister(int plane, byte reg, uint32 value);
	uint32 rl7RowLength(uint32 address) const;
	// Decodes one plane's row into colours and transparency; the bytes of plane memory it read.
	uint32 decodePlane(int plane, const RowState &row, uint32 *colours, bool *transparent);
	static uint32 dyuvToRgb(byte y, byte u, byte v);
	static int32 dyuvLimit(int32 value);
	static int32 clampColor(int32 value);
	void setExternalVideo(const Graphics::Surface *surface, int32 x, int32 y, int32 sourceX, int32 sourceY, int32 width, int32 height);
	bool externalPixel(int32 x, int32 y, uint32 *colour) const;
	void drawCursor();
	int32 ptPos(int32 path, int32 x, int32 y);
	int32 ptOrg(int32 path, int32 x, int32 y);
	// Pointer position less origin plus twice the pointer device's movement, in half pixels.
	int32 ptCoord(int32 path, uint32 *buttons, int32 *x, int32 *y);

	int32 rowCount() const { return _rowCount; }
	int32 topRow() const { return _topRow; }
	const RowState &row(int y) const { return _rows[y]; }
	uint32 colourRegister(int index) const { return _live.colours[index & 0xFF]; }
	uint32 latchedColour(int index) const { return _latched.colours[index & 0xFF]; }
	int32 pointerX() const { return _pointerX; }
	int32 pointerY() const { return _pointerY; }
	int32 pointerOriginX() const { return _pointerOriginX; }
	int32 pointerOriginY() const { return _pointerOriginY; }

	const CursorState &cursor() const { return _cursor; }
	bool signalArmed() const { return _signalArmed; }
	int32 videoSignal() const { return _videoSignal; }
	int32 execFctA() const { return _execFct[0]; }
	int32 execFctB() const { return _execFct[1]; }
	uint32 toldPlaces() const { return _toldUnregistered.size(); }

private:
	// A line's row of an LCT, or -1 when out of range.
	static int32 rowOfLine(const LineTable &lct, int32 line);
	int32 fail(int32 code) {
		_errno = code;
		return -1;
	}
	int32 createTable(int32 path, int32 plane, int32 flags);
	bool findFreeRange(uint32 size, const BusBuffer *skip, uint32 &address) const;
	const BusBuffer *bufferAt(uint32 addr) const;
	// hostSpan(), getFct() and getLct() for the compositor's own field walk, composing and table
	// writes.
	byte *spanAt(uint32 addr, uint32 *avail) const;
	FieldTable *fieldTable(int32 id);
	LineTable *lineTable(int32 id);
	// Stores a table word, counting it among the table changes when it is not the word there.
	void writeTableWord(uint32 &word, uint32 value);
	// latchField()'s walk of the field's tables into rows, noting in _lastWalk what it started
	// from, where it stepped by a run-length row and what it left.
	void walkField();
	// Groups the last walk's steps into literal blocks.
	void noteLiteralBlocks();
	// The last walk's outcome again when it would be the same: the same tables, registers and
	// execution, and every run-length row it stepped by as long as it was. Whether it was.
	bool walkAgain();
	// runDcaRow(), executeIca() and setRegister() for the field walk.
	bool walkLine(int plane);
	// A line's instructions past its no-operations; whether it linked to another table row.
	bool lineInstructions(int plane, const uint32 *words);
	// walkLine() for a whole field: the words of the plane's next line and how many lines its
	// table has from there.
	struct LineWalk {
		const uint32 *words;
		int32 left;
	};
	void resumeWalk(int plane, LineWalk &walk);
	bool stepWalk(int plane, LineWalk &walk);
	void applyIca(int plane, uint32 instruction);
	void writeRegister(int plane, byte reg, uint32 value);

	// Where a plane's row reads plane memory: nothing, or the bytes and how many follow them in
	// their buffer.
	struct PlaneSource {
		const byte *bytes;
		uint32 avail;
	};
	PlaneSource planeSource(int plane, const RowState &row) const;
	struct ShownPlane;
	// indices: where each pixel's index is noted (see DecodedRow), unless the plane is DYUV.
	uint32 decodeSource(int plane, const RowState &row, const PlaneSource &source, uint32 *colours, bool *transparent,
	                    byte *indices, ShownPlane *shown);
	// decodeSource() of the indices alone, for a plane that is not DYUV: the indices it shows
	// are left unnoted.
	uint32 decodeIndices(int plane, const RowState &row, const PlaneSource &source, byte *indices, ShownPlane *shown);
	template<bool kColours>
	uint32 decodeRow(int plane, const RowState &row, const PlaneSource &source, uint32 *colours, bool *transparent,
	                 byte *indices, ShownPlane *shown);
	// The run-length row at address on the field's row y, from what the screen shows there when
	// its bytes are still the same.
	struct BytesRun;
	uint32 runLengthRowLength(int y, int plane, uint32 address, BytesRun &run) const;
	// What changed in the registers since the screen was composed.
	struct FieldChanges {
		bool all;                // nothing the screen shows can be kept
		bool order;              // which plane is in front
		bool mix;                // how the planes mix: order, factors, backdrop, external video
		uint32 colours[2][4];    // the colour registers of each plane's bank that changed, by index
		bool key[2];             // a plane's transparent colour or its mask
		bool dyuv[2];            // a plane's DYUV start value
	};
	// Rows of a plane read one after another from where the screen's rows were read, compared
	// at once with their copies.
	struct BytesRun {
		BytesRun() : first(0), end(0), bytes(nullptr), same(false) {}
		int first, end;
		const byte *bytes;
		bool same;
	};
	// sameBytes() for bytes where the screen's row y read them, the buffers as they were: true
	// without a look while _screenPlanesHeld.
	bool sameBytesInRun(int y, int plane, const byte *bytes, uint32 avail, BytesRun &run) const;
	bool lookAtBytesInRun(int y, int plane, const byte *bytes, uint32 avail, BytesRun &run) const;
	// The last walk's run-length rows as long as they were.
	bool runLengthRowsHold();
	// Where the rows found the same with the screen's row y, as run found them, end: the run's
	// end when it holds row y's bytes, else the next row.
	int rowRunEnd(int y, int plane, const BytesRun &run) const;
	// How a plane of the screen's row y stands against the row now: shown as it is, shown in
	// other colours (the same bytes, but colours it looked up or its colour key changed), or
	// changed. samePlace: the row lies where the shown row was read, in the same state, and the
	// buffers are as they were.
	enum PlaneStand { kPlaneShown, kPlaneRecoloured, kPlaneChanged };
	PlaneStand planeShown(int y, int plane, const RowState &row, const PlaneSource &source, const FieldChanges &changes,
	                bool samePlace, BytesRun &run) const;
	// Whether bytes, with avail bytes from there to the end of their buffer, decode as the plane
	// the screen shows on row y did.
	bool sameBytes(int y, int plane, const byte *bytes, uint32 avail) const;
	// Where the copy of a row's bytes is kept: rows of a screen row's width or less one after
	// another, longer ones apart.
	uint32 copyAt(int y, int plane, uint32 used) const;
	// Mixes a row's decoded planes onto the screen, keeping its runs of equal colour pairs;
	// remixRow() mixes the runs again, for new factors or a new backdrop.
	// aboveMixed: the row above was mixed in this field from its runs, so that its pixels are
	// their colours.
	void mixRow(int y, uint32 backdrop, bool video);
	void remixRow(int y, uint32 backdrop, bool aboveMixed);
	// A row's runs of colour pairs again, for planes that are not DYUV, from the runs of their
	// indices under the registers now: for new colours or colour keys (then remixRow()). Leaves
	// the decoded colours stale.
	void recolourRow(int y);
	// recolourRow() and remixRow() for a row whose pixels are those of its runs in the mixing now
	// (not mixed anew, nor drawn over but by the cursor drawn again): only the runs whose pair
	// of colours changed are mixed again, when the runs start where they started.
	void recolourInPlace(int y, uint32 backdrop);
	// Notes the colour indices each plane of row y shows (ShownPlane::indices) from the runs of
	// its indices, for planes decoded without their colours.
	void noteIndicesShown(int y);
	struct DecodedRow;
	// Whether two rows were mixed as the same runs of colour pairs.
	static bool sameRuns(const DecodedRow &a, const DecodedRow &b);
	uint32 mixPair(uint32 a, uint32 b);
	void buildMixTables(int32 factorA, int32 factorB);

	Graphics::PixelFormat _format;
	Graphics::Surface _screen;
	int32 _errno;
	bool _videoOpen, _pointerOpen;
	Common::Array<FieldTable> _fcts;
	Common::Array<LineTable> _lcts;
	Common::Array<BusBuffer> _buffers;
	// Counts the changes to the buffers: a plane's row found at an address is found there again
	// while it stays the same.
	uint32 _busChanges;
	bool _planeWritesCounted;
	uint32 _planeWrites;
	// Whether the plane memory is as it was when the count of writes to it was written and the
	// buffers were as they were when their count of changes was.
	bool planesAsAt(uint32 planeWrites, uint32 busChanges) const {
		return _planeWritesCounted && planeWrites == _planeWrites && busChanges == _busChanges;
	}
	mutable uint _recentBuffers[2]; // where bufferAt() last found addresses, the latest first
	bool _displayRunning;
	int32 _execFct[2];
	bool _signalArmed;
	int32 _videoSignal;
	bool _warnedUnregistered;
	// The places busAddress() was asked for that lie in no buffer.
	mutable Common::Array<const byte *> _toldUnregistered;
	CursorState _cursor;
	ExternalVideo _externalVideo;
	CdiPointer *_pointer;
	int32 _pointerX, _pointerY, _pointerOriginX, _pointerOriginY;

	// The display registers as the field's tables leave them.
	struct Registers {
		Registers();
		uint32 colours[256];
		uint32 codingMethod;
		uint32 transparency;
		uint32 planeOrder;
		uint32 transparent[2];
		uint32 mask[2];
		uint32 dyuvStart[2];
		uint32 backdrop;
		uint32 icf[2];
	};
	Registers _live, _latched;
	CursorState _latchedCursor;
	uint32 _clutBank[2];
	uint32 _displayParams[2];
	uint32 _videoStart[2];
	int32 _currentLct[2];
	int32 _currentRow[2];
	RowState _rows[kCdiScreenHeight];
	// Counts the walks that wrote _rows; _shownRowsWalks is the count when the screen was composed.
	uint32 _rowsWalks, _shownRowsWalks;
	// Counts the changes to the field and line tables (and the hands given a table to write);
	// a word or link written as it was is none.
	uint32 _tableChanges;
	struct LastWalk {
		LastWalk() : valid(false), tableChanges(0), planeWrites(0), busChanges(0), stepCount(0), blockCount(0), interruptPending(false), rowCount(0), topRow(0) {}
		struct RunLengthStep {
			int32 row;
			int plane;
			uint32 address;
			uint32 length;
			bool inBlock; // one of a block's rows
		};
		// A plane's steps of a screen row's width each, one row after another in plane memory:
		// while all their bytes are single pixels, each is as long as it was.
		struct LiteralBlock {
			uint32 address;
			uint32 rows;
		};
		bool valid;
		uint32 tableChanges;
		// The counts of plane writes and buffer changes when the run-length rows were last
		// found as long as they were.
		uint32 planeWrites, busChanges;
		int32 execFct[2];
		Registers liveBefore, liveAfter;
		uint32 clutBankBefore[2], displayParamsBefore[2];
		uint32 clutBankAfter[2], displayParamsAfter[2];
		int stepCount;
		RunLengthStep steps[2 * kCdiScreenHeight];
		int blockCount;
		LiteralBlock blocks[2 * kCdiScreenHeight];
		uint32 videoStart[2];
		int32 currentLct[2], currentRow[2];
		bool interruptPending;
		int32 rowCount, topRow;
	};
	LastWalk _lastWalk;
	int32 _rowCount;
	int32 _topRow;
	bool _interruptPending;

	// What each row of the screen surface shows: the row state and, per plane, the bytes of plane
	// memory it was decoded from (a copy of them is kept in _shownBytes).
	struct ShownPlane {
		ShownPlane() : bytes(nullptr), avail(0), used(0), complete(false), lookup(false), dyuv(false) {
			for (uint32 &bits : indices)
				bits = 0;
		}
		const byte *bytes; // null when the plane read none
		uint32 avail;      // the bytes there were to read from there
		uint32 used;
		bool complete; // a run-length row that reached the right edge
		bool lookup;   // colours looked up in the plane's bank
		bool dyuv;
		uint32 indices[4]; // the colour indices looked up, a bit each
	};
	struct ShownRow {
		ShownRow() : valid(false), backdrop(false) {}
		bool valid;
		bool backdrop; // below the field's rows
		RowState state;
		ShownPlane planes[2];
	};
	ShownRow _shown[kCdiScreenHeight];
	// The field's rows as the screen was last composed from them: the screen's first
	// _shownRowCount rows show them, the others the backdrop.
	RowState _shownRows[kCdiScreenHeight];
	int32 _shownRowCount;
	// Whether a row's plane was read a screen row's width past where the row above's was, so
	// that runs of rows are found without their rows being looked at; noteShownRow() keeps it
	// for a row that changed.
	bool _shownFollows[2][kCdiScreenHeight];
	void noteShownRow(int y);
	Common::Array<byte> _shownBytes;
	// Whether the copy of a screen row's width kept for a plane's row y holds the bytes of the
	// one kept for row y - 1 (false when not known); noteCopy() keeps it for a copy written.
	bool _copyRepeats[2][kCdiScreenHeight];
	void noteCopy(int y, int plane);
	// Rows first .. end - 1 of a plane's run of rows of a screen row's width, read from bytes
	// on, against their copies: whether all are the same.
	bool sameRows(int plane, int first, int end, const byte *bytes) const;
	// Each row's decoded planes.
	struct DecodedRow {
		DecodedRow() : spanCount(0), runCount(0), runsValid(false) { stale[0] = stale[1] = false; }
		uint32 colours[2][kCdiScreenWidth];
		bool hidden[2][kCdiScreenWidth];
		// What each pixel of a plane shows, but for DYUV: the colour index looked up in its bank,
		// or black, shown or hidden, whatever the registers.
		byte indices[2][kCdiScreenWidth];
		// A plane's colours and visibilities are those of an earlier field's registers: the row
		// was recoloured since (its runs are those of the registers now).
		bool stale[2];
		// The row as mixed: runs of pixels pairing the same two colours.
		int spanCount;
		uint16 spanStart[kCdiScreenWidth];
		uint32 spanA[kCdiScreenWidth], spanB[kCdiScreenWidth];
		// The runs of pixels pairing the same two indices, once a recolouring asked for them.
		int runCount;
		bool runsValid;
		uint16 runStart[kCdiScreenWidth];
		byte runIndices[2][kCdiScreenWidth];
	};
	Common::Array<DecodedRow> _decoded;
	bool _shownValid;
	bool _shownVideo; // external video was mixed in
	Registers _shownRegisters;
	CursorState _shownCursor;
	int32 _shownTopRow;
	uint32 _shownBusChanges; // _busChanges when the rows' bytes were last looked up
	uint32 _shownPlaneWrites; // _planeWrites then
	// Whether plane memory is as it was when the screen was composed (its writes counted).
	bool _screenPlanesHeld;
	// Rows of the screen surface the host has not been given yet.
	bool _unpresented[kCdiScreenHeight];
	// The mixing of the two planes for the contribution factors in _mixFactors: each plane's
	// share by component value, and (for any factors) the output colour by component and summed
	// share.
	int32 _mixFactors[2];
	int16 _mixShare[2][256];
	Common::Array<uint32> _mixOut[3];
	// The colours of the pairs last mixed with these tables.
	struct MixedPair {
		uint32 a, b, colour;
	};
	static const int kMixedPairBits = 7;
	MixedPair _mixedPairs[1 << kMixedPairBits];
};

} // End of namespace Quon

#endif
