#include "quon/cdi/compositor.h"
#include "quon/cdi/devices.h"

#include "common/endian.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "common/util.h"

#include <string.h>

namespace Quon {

namespace {

const uint32 kFirstBusAddress = 0x1000;
const uint32 kBusEnd = 0x400000;
static_assert(CdiCompositor::kLargestBuffer == kBusEnd - kFirstBusAddress, "the bus holds its largest buffer");
const uint32 kBusGranule = 256;
const int32 kLctColumns = 8;

uint32 rounded(uint32 length) {
	return (uint32)(((uint64)length + kBusGranule - 1) & ~(uint64)(kBusGranule - 1));
}

const int kWidth = kCdiScreenWidth;
const int32 kWalkSteps = 640;
const uint32 kBlack = 0x101010;
const uint32 kColourMask = 0xFCFCFC;
// A decoded row's index of a pixel that shows black, hidden or shown, whatever the registers.
const byte kHiddenBlack = 0x80;
const byte kShownBlack = 0x81;

// A run-length row reads at most two bytes a pixel.
const uint32 kMaxRowBytes = 2 * kWidth;
// A plane's row copies: the short ones, then the long ones.
const uint32 kPlaneCopies = kCdiScreenHeight * (kWidth + kMaxRowBytes);
// The most rows compared at once: a change within them has them compared again one by one.
const int kRunRows = 48;
// Summed plane shares run from -32 (both planes at 0) to 486 (both at 255, factors 63).
const int32 kMixOffset = 32;
const int32 kMixRange = 520;

// Builds with assertions look at plane memory whose writes were counted as unchanged, and stop
// when it changed all the same: a writer that does not count its writes.
#ifdef NDEBUG
const bool kLookAtHeldPlanes = false;
#else
const bool kLookAtHeldPlanes = true;
#endif

void planesChangedUncounted(const char *where) {
	error("CdiCompositor::%s(): Plane memory changed while no write to it was counted", where);
}

const byte kDyuvDelta[16] = { 0, 1, 4, 9, 16, 27, 44, 79, 128, 177, 212, 229, 240, 247, 252, 255 };

const uint32 kSixteenColours[16] = {
	0x000000, 0x00007B, 0x007B00, 0x007B7B, 0x7B0000, 0x7B007B, 0x7B7B00, 0x7B7B7B,
	0x000000, 0x0000F9, 0x00F900, 0x00F9F9, 0xF90000, 0xF900F9, 0xF9F900, 0xF9F9F9
};

// How a plane's start address moves on from row to row, by coding method and file type (the
// method's four bits, then the type's two): not, by a screen row (bitmaps and DYUV) or by the
// run-length row's bytes.
enum { kStepNone, kStepScreenRow, kStepRunLength };
const byte kRowStep[64] = {
	0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 2, 0, // methods 0-3
	0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, // methods 4-7
	0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // methods 8-11
	0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0  // methods 12-15
};

// Plane A's part of a register is bits 0-3, plane B's bits 8-11.
uint32 nibble(uint32 value, int plane) {
	return (value >> (plane * 8)) & 15;
}

// Positions of the cursor and pointer calls are 16-bit signed values.
void storePosition(int32 &toX, int32 &toY, int32 x, int32 y) {
	toX = (int16)x;
	toY = (int16)y;
}

} // End of anonymous namespace

// Whether length bytes (a multiple of 128) are all single pixels (no byte has bit 7 set):
// their words or'ed together, 128 bytes a step, then one test, which holds in either byte order.
// On x86 the words are or'ed as vectors and the loop is built a second time for the wider
// vectors of processors that have them, picked when the program starts.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(TAVRINO_FIXED_CPU)
__attribute__((target_clones("avx2", "default")))
#endif
static bool literalBytes(const byte *bytes, uint32 length) {
	static_assert(kCdiScreenWidth % 128 == 0, "rows are looked at 128 bytes a step");
#if defined(__x86_64__) && defined(__GNUC__)
	typedef uint64 Words __attribute__((vector_size(32)));
	// Read where the bytes lie, at any alignment.
	typedef uint64 WordsAt __attribute__((vector_size(32), aligned(1), may_alias));
	Words any = { 0, 0, 0, 0 };
	for (const byte *end = bytes + length; bytes < end; bytes += 128) {
		const WordsAt *w = (const WordsAt *)bytes;
		any |= (w[0] | w[1]) | (w[2] | w[3]);
	}
	const uint64 all = (any[0] | any[1]) | (any[2] | any[3]);
#else
	uint64 all = 0;
	for (const byte *end = bytes + length; bytes < end; bytes += 8)
		all |= READ_LE_UINT64(bytes);
#endif
	return (all & 0x8080808080808080ull) == 0;
}

CdiCompositor::Registers::Registers() : codingMethod(0), transparency(0), planeOrder(0), backdrop(0) {
	for (uint32 &c : colours)
		c = 0;
	for (int p = 0; p < 2; p++) {
		transparent[p] = 0;
		mask[p] = 0;
		dyuvStart[p] = 0;
		icf[p] = 0;
	}
}

CdiCompositor::CdiCompositor(const Graphics::PixelFormat &format)
	: _format(format), _errno(0), _videoOpen(false), _pointerOpen(false), _busChanges(0), _planeWritesCounted(false),
	  _planeWrites(0), _displayRunning(false),
	  _signalArmed(false), _videoSignal(0), _warnedUnregistered(false), _pointer(nullptr), _pointerX(0),
	  _pointerY(0), _pointerOriginX(0), _pointerOriginY(0), _tableChanges(0), _rowCount(0), _topRow(0), _interruptPending(false),
	  _shownRowCount(0), _shownValid(false), _shownVideo(false), _shownTopRow(0), _shownBusChanges(0),
	  _shownPlaneWrites(0), _screenPlanesHeld(false) {
	for (int y = 0; y < kCdiScreenHeight; y++)
		_unpresented[y] = true;
	memset(_shownFollows, 0, sizeof(_shownFollows));
	memset(_copyRepeats, 0, sizeof(_copyRepeats));
	_shownBytes.resize(2 * kPlaneCopies);
	_decoded.resize(kCdiScreenHeight);
	_rowsWalks = _shownRowsWalks = 0;
	_mixFactors[0] = _mixFactors[1] = -1;
	for (MixedPair &kept : _mixedPairs)
		kept.a = kept.b = kept.colour = ~0u;
	_recentBuffers[0] = _recentBuffers[1] = 0;
	for (Common::Array<uint32> &out : _mixOut)
		out.resize(kMixRange);
	// Each component's output colour by summed share, whatever the factors.
	for (int32 i = 0; i < kMixRange; i++) {
		const int32 m = clampColor(i - kMixOffset);
		const byte level = (byte)clampColor((((m - 16) * 298) + 128) >> 8);
		_mixOut[0][i] = _format.RGBToColor(level, 0, 0);
		_mixOut[1][i] = _format.RGBToColor(0, level, 0);
		_mixOut[2][i] = _format.RGBToColor(0, 0, level);
	}
	for (int p = 0; p < 2; p++) {
		_clutBank[p] = 0;
		_displayParams[p] = 0;
		_videoStart[p] = 0;
		_currentLct[p] = -1;
		_currentRow[p] = 0;
	}
	if (_format.bytesPerPixel != 4)
		error("CdiCompositor::CdiCompositor(): A 32-bit output format is required");
	_execFct[0] = _execFct[1] = 0;
	_screen.create(kCdiScreenWidth, kCdiScreenHeight, _format);
	_screen.fillRect(Common::Rect(kCdiScreenWidth, kCdiScreenHeight), _format.RGBToColor(0, 0, 0));
}

CdiCompositor::~CdiCompositor() {
	_screen.free();
}

int32 CdiCompositor::openPath(const Common::String &name) {
	if (name == "/video") {
		_videoOpen = true;
		return kCdiVideoPath;
	}
	if (name == "/pointer") {
		_pointerOpen = true;
		return kCdiPointerPath;
	}
	return fail(kCdiErrBadArgument);
}

int32 CdiCompositor::closePath(int32 path) {
	if (path == kCdiVideoPath && _videoOpen) {
		_videoOpen = false;
		_displayRunning = false;
		return 0;
	}
	if (path == kCdiPointerPath && _pointerOpen) {
		_pointerOpen = false;
		return 0;
	}
	return fail(kCdiErrBadPath);
}

bool CdiCompositor::checkVideoPath(int32 path) {
	if (path == kCdiVideoPath && _videoOpen)
		return true;
	_errno = kCdiErrBadPath;
	return false;
}

bool CdiCompositor::checkPointerPath(int32 path) {
	if (path == kCdiPointerPath && _pointerOpen)
		return true;
	_errno = kCdiErrBadPath;
	return false;
}

inline CdiCompositor::FieldTable *CdiCompositor::fieldTable(int32 id) {
	if (id < 1 || (uint32)id > _fcts.size() || !_fcts[id - 1].inUse)
		return nullptr;
	return &_fcts[id - 1];
}

CdiCompositor::FieldTable *CdiCompositor::getFct(int32 id) {
	// The table may be written through the pointer.
	_tableChanges++;
	return fieldTable(id);
}

inline CdiCompositor::LineTable *CdiCompositor::lineTable(int32 id) {
	if (id < 1 || (uint32)id > _lcts.size() || !_lcts[id - 1].inUse)
		return nullptr;
	return &_lcts[id - 1];
}

CdiCompositor::LineTable *CdiCompositor::getLct(int32 id) {
	_tableChanges++;
	return lineTable(id);
}

bool CdiCompositor::findFreeRange(uint32 size, const BusBuffer *skip, uint32 &address) const {
	uint64 candidate = kFirstBusAddress;
	bool moved = true;
	// Move past every range the candidate overlaps until a whole pass moves nothing.
	while (moved) {
		moved = false;
		for (const BusBuffer &b : _buffers) {
			if (&b == skip)
				continue;
			uint64 end = (uint64)b.address + rounded(b.length);
			if (candidate < end && b.address < candidate + size) {
				candidate = end;
				moved = true;
			}
		}
	}
	if (candidate + size > kBusEnd)
		return false;
	address = (uint32)candidate;
	return true;
}

uint32 CdiCompositor::registerBuffer(byte *host, uint32 length) {
	_busChanges++;
	uint32 size = rounded(length);
	for (BusBuffer &b : _buffers) {
		if (b.host != host)
			continue;
		// A growth must still fit where the buffer lies.
		if (size > rounded(b.length)) {
			bool fits = (uint64)b.address + size <= kBusEnd;
			for (const BusBuffer &o : _buffers) {
				if (&o != &b && o.address < (uint64)b.address + size && b.address < (uint64)o.address + rounded(o.length))
					fits = false;
			}
			if (!fits) {
				warning("CdiCompositor::registerBuffer(): The buffer cannot grow to %u bytes at 0x%06X", length, b.address);
				return 0;
			}
		}
		b.length = length;
		return b.address;
	}
	uint32 address = 0;
	if (!findFreeRange(size, nullptr, address)) {
		warning("CdiCompositor::registerBuffer(): The bus address space is full");
		return 0;
	}
	BusBuffer entry = { host, length, address };
	_buffers.push_back(entry);
	return address;
}

void CdiCompositor::unregisterBuffer(byte *host) {
	for (uint i = 0; i < _buffers.size(); i++) {
		if (_buffers[i].host == host) {
			_buffers.remove_at(i);
			_busChanges++;
			return;
		}
	}
}

uint32 CdiCompositor::busAddress(const byte *pointer) const {
	for (const BusBuffer &b : _buffers) {
		if (pointer >= b.host && pointer < b.host + b.length)
			return b.address + (uint32)(pointer - b.host);
	}
	// Each place told once: a picture shown field after field is not told each time. A place
	// that moves (a picture scrolled, drawn from another row) would be a new place each field:
	// past the first places, the fault is the one told already.
	for (const byte *told : _toldUnregistered) {
		if (told == pointer)
			return 0;
	}
	if (_toldUnregistered.size() >= kToldPlacesKept)
		return 0;
	_toldUnregistered.push_back(pointer);
	warning("CdiCompositor::busAddress(): The buffer is not registered");
	return 0;
}

void CdiCompositor::forgetToldPlaces(const byte *block, uint32 size) {
	for (uint32 i = 0; i < _toldUnregistered.size();) {
		if (_toldUnregistered[i] >= block && _toldUnregistered[i] <= block + size)
			_toldUnregistered.remove_at(i);
		else
			i++;
	}
}

inline const CdiCompositor::BusBuffer *CdiCompositor::bufferAt(uint32 addr) const {
	// The rows of a field mostly lie in the buffers of the last two look-ups (one a plane).
	for (uint recent : _recentBuffers) {
		if (recent < _buffers.size()) {
			const BusBuffer &b = _buffers[recent];
			if (addr >= b.address && addr - b.address < b.length) {
				_recentBuffers[1] = _recentBuffers[0];
				_recentBuffers[0] = recent;
				return &b;
			}
		}
	}
	for (uint i = 0; i < _buffers.size(); i++) {
		const BusBuffer &b = _buffers[i];
		if (addr >= b.address && addr - b.address < b.length) {
			_recentBuffers[1] = _recentBuffers[0];
			_recentBuffers[0] = i;
			return &b;
		}
	}
	return nullptr;
}

byte *CdiCompositor::hostPointer(uint32 addr, uint32 length) const {
	const BusBuffer *b = bufferAt(addr);
	if (!b || length > b->length - (addr - b->address))
		return nullptr;
	return b->host + (addr - b->address);
}

inline byte *CdiCompositor::spanAt(uint32 addr, uint32 *avail) const {
	const BusBuffer *b = bufferAt(addr);
	if (!b) {
		*avail = 0;
		return nullptr;
	}
	*avail = b->length - (addr - b->address);
	return b->host + (addr - b->address);
}

byte *CdiCompositor::hostSpan(uint32 addr, uint32 *avail) const {
	return spanAt(addr, avail);
}

void CdiCompositor::warnUnregisteredAddress(uint32 addr) {
	if (_warnedUnregistered)
		return;
	_warnedUnregistered = true;
	warning("CdiCompositor::warnUnregisteredAddress(): The video start address 0x%06X does not name a registered buffer", addr);
}

int32 CdiCompositor::rowOfLine(const LineTable &lct, int32 line) {
	int32 row = (line & 0xFFFF) / 2;
	return row < lct.rowCount ? row : -1;
}

int32 CdiCompositor::createTable(int32 path, int32 plane, int32 flags) {
	if (!checkVideoPath(path))
		return -1;
	if (plane < 0 || plane > 1 || (flags & 0xFFFF) != 0)
		return fail(kCdiErrBadArgument);
	return 0;
}

int32 CdiCompositor::dcCrfct(int32 path, int32 plane, int32 length, int32 flags) {
	if (createTable(path, plane, flags) < 0)
		return -1;
	FieldTable table;
	table.inUse = true;
	table.instructions.resize(length & 0xFFFF);
	for (uint32 &word : table.instructions)
		word = kCdiNoOperation;
	_fcts.push_back(table);
	_tableChanges++;
	return (int32)_fcts.size();
}

int32 CdiCompositor::dcCrlct(int32 path, int32 plane, int32 lines, int32 flags) {
	if (createTable(path, plane, flags) < 0)
		return -1;
	LineTable table;
	table.inUse = true;
	table.rowCount = ((lines & 0xFFFF) + 1) / 2;
	table.instructions.resize(table.rowCount * kLctColumns);
	for (uint32 &word : table.instructions)
		word = kCdiNoOperation;
	_lcts.push_back(table);
	_tableChanges++;
	return (int32)_lcts.size();
}

inline void CdiCompositor::writeTableWord(uint32 &word, uint32 value) {
	// A word written as it was leaves the field walk as it was.
	if (word != value) {
		word = value;
		_tableChanges++;
	}
}

int32 CdiCompositor::dcIntl(int32 path, int32) {
	return checkVideoPath(path) ? 0 : -1;
}

int32 CdiCompositor::dcSetcmp(int32 path, int32) {
	return checkVideoPath(path) ? 0 : -1;
}

int32 CdiCompositor::dcFlnk(int32 path, int32 fct, int32 lct, int32 line) {
	if (!checkVideoPath(path))
		return -1;
	FieldTable *f = fieldTable(fct & 0xFFFF);
	LineTable *l = lineTable(lct & 0xFFFF);
	int32 row = l ? rowOfLine(*l, line) : -1;
	if (!f || row < 0)
		return fail(kCdiErrBadArgument);
	if (f->linkedLct != (lct & 0xFFFF) || f->linkedRow != row)
		_tableChanges++;
	f->linkedLct = lct & 0xFFFF;
	f->linkedRow = row;
	return 0;
}

int32 CdiCompositor::dcLlnk(int32 path, int32 lct, int32 line, int32 targetLct, int32 targetLine) {
	if (!checkVideoPath(path))
		return -1;
	LineTable *l = lineTable(lct & 0xFFFF);
	LineTable *t = lineTable(targetLct & 0xFFFF);
	int32 row = l ? rowOfLine(*l, line) : -1;
	int32 targetRow = t ? rowOfLine(*t, targetLine) : -1;
	if (row < 0 || targetRow < 0)
		return fail(kCdiErrBadArgument);
	writeTableWord(l->instructions[row * kLctColumns + 7],
	               0x30000000u | (uint32)(targetLct & 0xFF) << 16 | (uint32)targetRow);
	return 0;
}

int32 CdiCompositor::dcWrli(int32 path, int32 lct, int32 line, int32 column, uint32 instruction) {
	if (!checkVideoPath(path))
		return -1;
	LineTable *l = lineTable(lct & 0xFFFF);
	int32 row = l ? rowOfLine(*l, line) : -1;
	column &= 0xFFFF;
	if (row < 0 || column >= kLctColumns)
		return fail(kCdiErrBadArgument);
	writeTableWord(l->instructions[row * kLctColumns + column], instruction);
	return 0;
}

int32 CdiCompositor::dcPwrlct(int32 path, int32 lct, int32 row, int32 column, int32 rowCount, int32 columnCount, const byte *data) {
	if (!checkVideoPath(path))
		return -1;
	LineTable *l = lineTable(lct & 0xFFFF);
	row &= 0xFFFF;
	column &= 0xFFFF;
	rowCount &= 0xFFFF;
	columnCount &= 0xFFFF;
	if (!l || row + rowCount > l->rowCount || column + columnCount > kLctColumns)
		return fail(kCdiErrBadArgument);
	for (int32 r = 0; r < rowCount; r++) {
		for (int32 c = 0; c < columnCount; c++, data += 4)
			writeTableWord(l->instructions[(row + r) * kLctColumns + column + c], READ_BE_UINT32(data));
	}
	return 0;
}

int32 CdiCompositor::dcWrfi(int32 path, int32 fct, int32 index, uint32 instruction) {
	if (!checkVideoPath(path))
		return -1;
	FieldTable *f = fieldTable(fct & 0xFFFF);
	index &= 0xFFFF;
	if (!f || (uint32)index >= f->instructions.size())
		return fail(kCdiErrBadArgument);
	writeTableWord(f->instructions[index], instruction);
	return 0;
}

int32 CdiCompositor::dcWrfct(int32 path, int32 fct, int32 start, int32 count, const byte *data) {
	if (!checkVideoPath(path))
		return -1;
	FieldTable *f = fieldTable(fct & 0xFFFF);
	start &= 0xFFFF;
	count &= 0xFFFF;
	if (!f || (uint32)(start + count) > f->instructions.size())
		return fail(kCdiErrBadArgument);
	for (int32 i = 0; i < count; i++)
		writeTableWord(f->instructions[start + i], READ_BE_UINT32(data + 4 * i));
	return 0;
}

int32 CdiCompositor::dcSsig(int32 path, int32 signal, int32) {
	if (!checkVideoPath(path))
		return -1;
	_videoSignal = signal & 0xFFFF;
	_signalArmed = true;
	return 0;
}

int32 CdiCompositor::dcExec(int32 path, int32 fctA, int32 fctB) {
	if (!checkVideoPath(path))
		return -1;
	_execFct[0] = fctA & 0xFFFF;
	_execFct[1] = fctB & 0xFFFF;
	_displayRunning = true;
	return 0;
}

int32 CdiCompositor::gcOrg(int32 path, int32 x, int32 y) {
	if (!checkVideoPath(path))
		return -1;
	storePosition(_cursor.originX, _cursor.originY, x, y);
	return 0;
}

int32 CdiCompositor::gcPos(int32 path, int32 x, int32 y) {
	if (!checkVideoPath(path))
		return -1;
	storePosition(_cursor.x, _cursor.y, x, y);
	return 0;
}

int32 CdiCompositor::gcShow(int32 path) {
	if (!checkVideoPath(path))
		return -1;
	_cursor.visible = 1;
	return 0;
}

int32 CdiCompositor::gcHide(int32 path) {
	if (!checkVideoPath(path))
		return -1;
	_cursor.visible = 0;
	return 0;
}

int32 CdiCompositor::gcCol(int32 path, uint32 colour) {
	if (!checkVideoPath(path))
		return -1;
	_cursor.colour = (colour >> 31 & 1) << 3 | (colour >> 23 & 1) << 2 | (colour >> 15 & 1) << 1 | (colour >> 7 & 1);
	return 0;
}

int32 CdiCompositor::gcPtn(int32 path, int32 hotX, int32 hotY, int32, int32, int32, const byte *pattern) {
	if (!checkVideoPath(path))
		return -1;
	storePosition(_cursor.hotX, _cursor.hotY, hotX, hotY);
	for (int i = 0; i < 16; i++)
		_cursor.pattern[i] = READ_BE_UINT16(pattern + 2 * i);
	return 0;
}

int32 CdiCompositor::gcBlnk(int32 path, int32) {
	return checkVideoPath(path) ? 0 : -1;
}

int32 CdiCompositor::latchField() {
	_interruptPending = false;
	_rowCount = 0;
	_topRow = 0;
	_screenPlanesHeld = _shownValid && planesAsAt(_shownPlaneWrites, _shownBusChanges);
	if (_displayRunning && !walkAgain())
		walkField();
	_latched = _live;
	_latchedCursor = _cursor;
	if (_interruptPending && _signalArmed) {
		_signalArmed = false;
		return _videoSignal;
	}
	return 0;
}

bool CdiCompositor::runLengthRowsHold() {
	const LastWalk &w = _lastWalk;
	// The same start and tables walk the same way while each run-length row is as long as it was.
	// Each block of rows of single pixels is looked at as a whole; when one is not, every
	// step is checked on its own.
	bool blocksHold = true;
	for (int i = 0; i < w.blockCount && blocksHold; i++) {
		const LastWalk::LiteralBlock &block = w.blocks[i];
		uint32 span = 0;
		const byte *bytes = spanAt(block.address, &span);
		blocksHold = bytes && span >= block.rows * kWidth && literalBytes(bytes, block.rows * kWidth);
	}
	BytesRun runs[2];
	for (int i = 0; i < w.stepCount; i++) {
		const LastWalk::RunLengthStep &step = w.steps[i];
		if (blocksHold && step.inBlock)
			continue;
		if (runLengthRowLength(step.row, step.plane, step.address, runs[step.plane]) != step.length)
			return false;
	}
	return true;
}

bool CdiCompositor::walkAgain() {
	LastWalk &w = _lastWalk;
	if (!w.valid || w.tableChanges != _tableChanges || w.execFct[0] != _execFct[0] || w.execFct[1] != _execFct[1])
		return false;
	for (int p = 0; p < 2; p++) {
		if (w.clutBankBefore[p] != _clutBank[p] || w.displayParamsBefore[p] != _displayParams[p])
			return false;
	}
	if (memcmp(&w.liveBefore, &_live, sizeof(_live)) != 0)
		return false;
	// The same start and tables walk the same way while each run-length row is as long as it was,
	// as it is while plane memory and the buffers are as they were.
	const bool held = planesAsAt(w.planeWrites, w.busChanges);
	if (!held || kLookAtHeldPlanes) {
		if (!runLengthRowsHold()) {
			if (held)
				planesChangedUncounted("walkAgain");
			return false;
		}
	}
	w.planeWrites = _planeWrites;
	w.busChanges = _busChanges;
	_live = w.liveAfter;
	for (int p = 0; p < 2; p++) {
		_clutBank[p] = w.clutBankAfter[p];
		_displayParams[p] = w.displayParamsAfter[p];
		_videoStart[p] = w.videoStart[p];
		_currentLct[p] = w.currentLct[p];
		_currentRow[p] = w.currentRow[p];
	}
	_interruptPending = w.interruptPending;
	_rowCount = w.rowCount;
	_topRow = w.topRow;
	return true;
}

void CdiCompositor::walkField() {
	LastWalk &w = _lastWalk;
	// While plane memory and the buffers are as they were at the last walk, a run-length row at
	// an address the last walk stepped by on the same row is as long as it was.
	uint32 keptAddress[2][kCdiScreenHeight], keptLength[2][kCdiScreenHeight];
	const bool held = w.valid && planesAsAt(w.planeWrites, w.busChanges);
	if (held) {
		memset(keptAddress, 0, sizeof(keptAddress));
		for (int i = 0; i < w.stepCount; i++) {
			const LastWalk::RunLengthStep &step = w.steps[i];
			keptAddress[step.plane][step.row] = step.address;
			keptLength[step.plane][step.row] = step.length;
		}
	}
	w.valid = false;
	w.tableChanges = _tableChanges;
	w.planeWrites = _planeWrites;
	w.busChanges = _busChanges;
	w.liveBefore = _live;
	w.stepCount = 0;
	for (int p = 0; p < 2; p++) {
		w.execFct[p] = _execFct[p];
		w.clutBankBefore[p] = _clutBank[p];
		w.displayParamsBefore[p] = _displayParams[p];
	}
	{
		for (int p = 0; p < 2; p++) {
			_currentLct[p] = -1;
			_currentRow[p] = 0;
			_videoStart[p] = 0;
			FieldTable *fct = fieldTable(_execFct[p]);
			if (fct)
				executeFct(p, fct);
		}
		_rowsWalks++;
		bool started = false;
		BytesRun runs[2];
		// The line tables do not change while the field is walked: each plane's walk keeps
		// its place in its table until a link moves it.
		LineWalk walks[2];
		resumeWalk(0, walks[0]);
		resumeWalk(1, walks[1]);
		for (int32 t = 0; t < kWalkSteps && _rowCount < kCdiScreenHeight; t++) {
			stepWalk(1, walks[1]);
			bool linked = stepWalk(0, walks[0]);
			if (!started) {
				if (linked) {
					_topRow = t;
					started = true;
				}
				continue;
			}
			RowState &row = _rows[_rowCount++];
			const uint32 coding = _live.codingMethod;
			const uint32 fileTypes[2] = { _displayParams[0] & 3, _displayParams[1] & 3 };
			row.codingMethod = coding;
			row.transparency = _live.transparency;
			row.startA = _videoStart[0];
			row.startB = _videoStart[1];
			row.fileTypeA = fileTypes[0];
			row.fileTypeB = fileTypes[1];
			for (int p = 0; p < 2; p++) {
				if (!_videoStart[p])
					continue;
				const byte step = kRowStep[nibble(coding, p) << 2 | fileTypes[p]];
				if (step == kStepScreenRow)
					_videoStart[p] += kWidth;
				else if (step == kStepRunLength) {
					const int32 y = _rowCount - 1;
					uint32 length;
					if (held && keptAddress[p][y] == _videoStart[p]) {
						length = keptLength[p][y];
						if (kLookAtHeldPlanes && runLengthRowLength(y, p, _videoStart[p], runs[p]) != length)
							planesChangedUncounted("walkField");
					} else {
						length = runLengthRowLength(y, p, _videoStart[p], runs[p]);
					}
					LastWalk::RunLengthStep &noted = w.steps[w.stepCount++];
					noted.row = y;
					noted.plane = p;
					noted.address = _videoStart[p];
					noted.length = length;
					noted.inBlock = false;
					_videoStart[p] += noted.length;
				}
			}
		}
	}
	w.liveAfter = _live;
	for (int p = 0; p < 2; p++) {
		w.clutBankAfter[p] = _clutBank[p];
		w.displayParamsAfter[p] = _displayParams[p];
		w.videoStart[p] = _videoStart[p];
		w.currentLct[p] = _currentLct[p];
		w.currentRow[p] = _currentRow[p];
	}
	w.interruptPending = _interruptPending;
	w.rowCount = _rowCount;
	w.topRow = _topRow;
	noteLiteralBlocks();
	w.valid = true;
}

void CdiCompositor::noteLiteralBlocks() {
	LastWalk &w = _lastWalk;
	w.blockCount = 0;
	for (int p = 0; p < 2; p++) {
		// The block being grown: its first step, where its next row would start and its rows.
		int first = -1;
		uint32 next = 0, rows = 0;
		for (int i = 0; i <= w.stepCount; i++) {
			const bool end = i == w.stepCount;
			if (!end && w.steps[i].plane != p)
				continue;
			const bool grows = !end && w.steps[i].length == (uint32)kWidth && first >= 0 && w.steps[i].address == next;
			if (grows) {
				next += kWidth;
				rows++;
				continue;
			}
			// A block of two rows or more stands for its steps.
			if (first >= 0 && rows >= 2) {
				LastWalk::LiteralBlock &block = w.blocks[w.blockCount++];
				block.address = w.steps[first].address;
				block.rows = rows;
				for (int k = first; k < i; k++) {
					if (w.steps[k].plane == p)
						w.steps[k].inBlock = true;
				}
			}
			first = -1;
			if (!end && w.steps[i].length == (uint32)kWidth) {
				first = i;
				next = w.steps[i].address + kWidth;
				rows = 1;
			}
		}
	}
}

void CdiCompositor::executeFct(int plane, FieldTable *fct) {
	// Field tables are mostly colour loads: those are stored straight into the bank selected,
	// which only another instruction can change.
	uint32 bank = _clutBank[plane] * 64;
	for (uint32 instruction : fct->instructions) {
		const byte op = instruction >> 24;
		if (op >= 0x80 && op <= 0xBF) {
			_live.colours[(bank + op - 0x80) & 0xFF] = instruction & kColourMask;
			continue;
		}
		applyIca(plane, instruction);
		bank = _clutBank[plane] * 64;
	}
	_currentLct[plane] = fct->linkedLct;
	_currentRow[plane] = fct->linkedRow;
	_videoStart[plane] = 0;
}

void CdiCompositor::executeIca(int plane, uint32 instruction) {
	applyIca(plane, instruction);
}

inline void CdiCompositor::applyIca(int plane, uint32 instruction) {
	byte op = instruction >> 24;
	if (op >= 0x78 && op <= 0x7F)
		_displayParams[plane] = instruction & 0x1F;
	else if (op >= 0x80)
		writeRegister(plane, op, instruction & 0xFFFFFF);
}

bool CdiCompositor::runDcaRow(int plane) {
	return walkLine(plane);
}

// Most lines hold only no-operations: their words, and so all of them or'ed, lie below 0x30.
static inline bool onlyNoOperations(const uint32 *words) {
	uint32 any = 0;
	for (int c = 0; c < kLctColumns; c++)
		any |= words[c];
	return any < 0x30000000u;
}

inline bool CdiCompositor::walkLine(int plane) {
	LineWalk walk;
	resumeWalk(plane, walk);
	return stepWalk(plane, walk);
}

inline bool CdiCompositor::lineInstructions(int plane, const uint32 *words) {
	for (int c = 0; c < kLctColumns; c++) {
		uint32 instruction = words[c];
		byte op = instruction >> 24;
		if (op < 0x30)
			continue; // no operation
		if (op <= 0x3F) {
			_currentLct[plane] = (instruction >> 16) & 0xFF;
			_currentRow[plane] = instruction & 0xFFFF;
			return true;
		}
		if (op >= 0x40 && op <= 0x4F)
			_videoStart[plane] = instruction & 0x3FFFFF;
		else if (op >= 0x60 && op <= 0x6F)
			_interruptPending = true;
		else
			applyIca(plane, instruction);
	}
	return false;
}

inline void CdiCompositor::resumeWalk(int plane, LineWalk &walk) {
	const LineTable *lct = lineTable(_currentLct[plane]);
	walk.words = nullptr;
	walk.left = 0;
	if (!lct || _currentRow[plane] < 0 || _currentRow[plane] >= lct->rowCount)
		return;
	walk.words = &lct->instructions[_currentRow[plane] * kLctColumns];
	walk.left = lct->rowCount - _currentRow[plane];
}

inline bool CdiCompositor::stepWalk(int plane, LineWalk &walk) {
	if (walk.left <= 0)
		return false;
	const uint32 *words = walk.words;
	walk.words += kLctColumns;
	walk.left--;
	_currentRow[plane]++;
	if (onlyNoOperations(words))
		return false;
	if (!lineInstructions(plane, words))
		return false;
	resumeWalk(plane, walk);
	return true;
}

void CdiCompositor::setRegister(int plane, byte reg, uint32 value) {
	writeRegister(plane, reg, value);
}

inline void CdiCompositor::writeRegister(int plane, byte reg, uint32 value) {
	const bool a = plane == 0;
	if (reg >= 0x80 && reg <= 0xBF) {
		_live.colours[(_clutBank[plane] * 64 + reg - 0x80) & 0xFF] = value & kColourMask;
		return;
	}
	switch (reg) {
	case 0xC0: if (a) _live.codingMethod = value; break;
	case 0xC1: if (a) _live.transparency = value; break;
	case 0xC2: if (a) _live.planeOrder = value & 7; break;
	case 0xC3: _clutBank[plane] = a ? (value & 3) : (value & 1) + 2; break;
	case 0xC4: if (a) _live.transparent[0] = value & kColourMask; break;
	case 0xC6: if (!a) _live.transparent[1] = value & kColourMask; break;
	case 0xC7: if (a) _live.mask[0] = value & kColourMask; break;
	case 0xC9: if (!a) _live.mask[1] = value & kColourMask; break;
	case 0xCA: if (a) _live.dyuvStart[0] = value; break;
	case 0xCB: if (!a) _live.dyuvStart[1] = value; break;
	case 0xD8: if (a) _live.backdrop = value; break;
	case 0xDB: if (a) _live.icf[0] = value & 0x3F; break;
	case 0xDC: if (!a) _live.icf[1] = value & 0x3F; break;
	default: break;
	}
}

uint32 CdiCompositor::rl7RowLength(uint32 address) const {
	uint32 avail = 0;
	const byte *bytes = spanAt(address, &avail);
	if (!bytes)
		return 0;
	uint32 pos = 0;
	int32 pixels = 0;
	while (pixels < kWidth && pos < avail) {
		byte b = bytes[pos++];
		if (!(b & 0x80)) {
			pixels++;
			continue;
		}
		if (pos >= avail)
			return 0;
		byte length = bytes[pos++];
		pixels = length == 0 ? kWidth : pixels + length;
	}
	return pixels >= kWidth ? pos : 0;
}

inline CdiCompositor::PlaneSource CdiCompositor::planeSource(int plane, const RowState &row) const {
	const uint32 coding = nibble(row.codingMethod, plane);
	const uint32 address = plane ? row.startB : row.startA;
	const uint32 fileType = plane ? row.fileTypeB : row.fileTypeA;
	PlaneSource source = { nullptr, 0 };
	if (coding == 0 || address == 0)
		return source;
	if ((coding == 3 && fileType <= 1) || coding == 5) {
		uint32 avail = 0;
		const byte *bytes = spanAt(address, &avail);
		if (bytes && avail >= (uint32)kWidth) {
			source.bytes = bytes;
			source.avail = kWidth;
		}
	} else if (coding == 3 && fileType == 2) {
		source.bytes = spanAt(address, &source.avail);
	}
	return source;
}

namespace {

// The visibilities of pixels of colours looked up under a colour key: hidden where a colour
// matches the key in the bits cared for, or, inverted, where it does not. On x86 the loop is
// built a second time for the wider vectors of processors that have them.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(TAVRINO_FIXED_CPU)
__attribute__((target_clones("avx2", "default")))
#endif
void keyColours(bool *hidden, const uint32 *colours, int count, uint32 key, uint32 care, bool invert) {
	byte *marks = (byte *)hidden;
	const byte flip = invert ? 1 : 0;
	for (int x = 0; x < count; x++)
		marks[x] = (byte)(((colours[x] ^ key) & care) == 0) ^ flip;
}

} // End of anonymous namespace

namespace {

// dyuvLimit() and dyuvToRgb() where the row is decoded, built into its loop.
inline int32 limitDyuv(int32 value) {
	return value < 256 ? 0 : (value >= 512 ? 255 : value - 256);
}

inline uint32 dyuvColour(byte y, byte u, byte v) {
	const int32 luma = y + 256;
	const int32 cu = u - 128, cv = v - 128;
	int32 r = limitDyuv(luma + ((cv * 351) >> 8));
	int32 g = limitDyuv(luma + ((cu * -86 + cv * -179) >> 8));
	int32 b = limitDyuv(luma + ((cu * 444) >> 8));
	return (uint32)(r & 0xFE) << 16 | (uint32)(g & 0xFE) << 8 | (uint32)(b & 0xFE);
}

// Pixels' colours from their Y, U and V. On x86 the loop is built a second time for the wider
// vectors of processors that have them, picked when the program starts.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(TAVRINO_FIXED_CPU)
__attribute__((target_clones("avx2", "default")))
#endif
void dyuvColours(uint32 *colours, const byte *ys, const byte *us, const byte *vs, int count) {
	for (int x = 0; x < count; x++)
		colours[x] = dyuvColour(ys[x], us[x], vs[x]);
}

} // End of anonymous namespace

uint32 CdiCompositor::decodePlane(int plane, const RowState &row, uint32 *colours, bool *transparent) {
	ShownPlane shown;
	byte indices[kWidth];
	return decodeSource(plane, row, planeSource(plane, row), colours, transparent, indices, &shown);
}

// Without kColours only the indices and what shown notes are made: colours and transparent
// are left alone.
template<bool kColours>
inline uint32 CdiCompositor::decodeRow(int plane, const RowState &row, const PlaneSource &source, uint32 *colours,
                                       bool *transparent, byte *indices, ShownPlane *shown) {
	const uint32 coding = nibble(row.codingMethod, plane);
	const uint32 control = nibble(row.transparency, plane);
	const uint32 address = plane ? row.startB : row.startA;
	const uint32 fileType = plane ? row.fileTypeB : row.fileTypeA;
	const bool bitmap = (coding == 3 && fileType <= 1) || coding == 5;
	const bool runLength = coding == 3 && fileType == 2;
	shown->complete = shown->lookup = shown->dyuv = false;
	for (uint32 &bits : shown->indices)
		bits = 0;

	if (coding == 0 || address == 0) {
		for (int x = 0; kColours && x < kWidth; x++) {
			colours[x] = kBlack;
			transparent[x] = control == 0;
		}
		memset(indices, control == 0 ? kHiddenBlack : kShownBlack, kWidth);
		return 0;
	}
	const byte *bytes = source.bytes;
	const uint32 avail = source.avail;
	if (!bytes) {
		if (bitmap || runLength)
			warnUnregisteredAddress(address);
		for (int x = 0; kColours && x < kWidth; x++) {
			colours[x] = kBlack;
			transparent[x] = true;
		}
		memset(indices, kHiddenBlack, kWidth);
		return 0;
	}

	// DYUV rows are decoded with their colours (their pixels have no indices).
	if (kColours && coding == 5) {
		shown->dyuv = true;
		const uint32 start = _latched.dyuvStart[plane];
		byte y = start >> 16, u = start >> 8, v = start;
		byte b0 = bytes[0], b1 = bytes[1];
		u += kDyuvDelta[b0 >> 4];
		v += kDyuvDelta[b1 >> 4];
		// Each pixel's Y, U and V one after another, then their colours all at once.
		byte ys[kWidth], us[kWidth], vs[kWidth];
		for (int k = 0; k < kWidth / 2; k++) {
			byte y0 = y + kDyuvDelta[b0 & 15];
			y = y0 + kDyuvDelta[b1 & 15];
			byte u1 = u, v1 = v;
			if (k < kWidth / 2 - 1) {
				b0 = bytes[2 * k + 2];
				b1 = bytes[2 * k + 3];
				u1 = u + kDyuvDelta[b0 >> 4];
				v1 = v + kDyuvDelta[b1 >> 4];
			}
			ys[2 * k] = y0;
			us[2 * k] = u;
			vs[2 * k] = v;
			ys[2 * k + 1] = y;
			us[2 * k + 1] = (byte)(((int)u + u1) / 2);
			vs[2 * k + 1] = (byte)(((int)v + v1) / 2);
			u = u1;
			v = v1;
		}
		dyuvColours(colours, ys, us, vs, kWidth);
		for (int x = 0; x < kWidth; x++)
			transparent[x] = control == 0;
		return kWidth;
	}

	// Colour lookup, and the colour key on the colours found.
	shown->lookup = true;
	const uint32 *table = _latched.colours + (plane ? 0x80 : 0);
	const uint32 condition = control & 7;
	const bool invert = (control & 8) != 0;
	const bool keyed = condition == 1;
	const bool hiddenUnkeyed = condition == 0 ? !invert : false;
	const uint32 key = _latched.transparent[plane];
	const uint32 care = ~_latched.mask[plane] & kColourMask;
	// The indices looked up, a byte each while the pixels are read (a store that waits on no
	// other), then a bit each. Without kColours they are left to noteIndicesShown().
	byte seen[128];
	memset(seen, 0, sizeof(seen));
	// The colours first; each pixel's visibility follows from its colour afterwards.
	int count = 0;
	uint32 used = kWidth;
	if (runLength) {
		uint32 pos = 0;
		while (count < kWidth && pos < avail) {
			// Eight literal pixels at once where they fit.
			const uint64 eight = pos + 8 <= avail ? READ_LE_UINT64(bytes + pos) : 0x80;
			if (count + 8 <= kWidth && !(eight & 0x8080808080808080ull)) {
				for (int i = 0; i < 8; i++) {
					const byte literal = (byte)(eight >> (8 * i));
					if (kColours) {
						colours[count + i] = table[literal];
						seen[literal] = 1;
					}
				}
				memcpy(indices + count, bytes + pos, 8);
				pos += 8;
				count += 8;
				continue;
			}
			const byte b = bytes[pos++];
			if (!(b & 0x80)) {
				indices[count] = b;
				if (kColours) {
					colours[count] = table[b];
					seen[b] = 1;
				}
				count++;
				continue;
			}
			if (pos >= avail)
				break;
			const int length = bytes[pos++];
			const int end = length == 0 || count + length > kWidth ? kWidth : count + length;
			const byte index = b & 0x7F;
			memset(indices + count, index, end - count);
			if (kColours) {
				seen[index] = 1;
				const uint32 colour = table[index];
				for (; count < end; count++)
					colours[count] = colour;
			}
			count = end;
		}
		used = pos;
		shown->complete = count == kWidth;
	} else {
		// Eight pixels a step.
		static_assert(kCdiScreenWidth % 8 == 0, "a bitmap row is read eight pixels a step");
		for (; count < kWidth; count += 8) {
			const uint64 eight = READ_LE_UINT64(bytes + count);
			for (int i = 0; i < 8; i++) {
				const byte index = (byte)(eight >> (8 * i)) & 0x7F;
				if (kColours) {
					colours[count + i] = table[index];
					seen[index] = 1;
				}
			}
			WRITE_LE_UINT64(indices + count, eight & 0x7F7F7F7F7F7F7F7Full);
		}
	}
	if (kColours) {
		if (keyed)
			keyColours(transparent, colours, count, key, care, invert);
		else
			memset(transparent, hiddenUnkeyed, count);
	}
	// Eight marks of 0 or 1 become eight bits through one multiplication: mark k lands on
	// bit 56 + k of the product.
	for (int i = 0; kColours && i < 4; i++) {
		uint32 bits = 0;
		for (int k = 0; k < 4; k++)
			bits |= (uint32)((READ_LE_UINT64(seen + i * 32 + k * 8) * 0x0102040810204080ull) >> 56) << (k * 8);
		shown->indices[i] = bits;
	}
	for (int x = count; kColours && x < kWidth; x++) {
		colours[x] = kBlack;
		transparent[x] = true;
	}
	memset(indices + count, kHiddenBlack, kWidth - count);
	return used;
}

uint32 CdiCompositor::decodeSource(int plane, const RowState &row, const PlaneSource &source, uint32 *colours,
                                   bool *transparent, byte *indices, ShownPlane *shown) {
	return decodeRow<true>(plane, row, source, colours, transparent, indices, shown);
}

uint32 CdiCompositor::decodeIndices(int plane, const RowState &row, const PlaneSource &source, byte *indices,
                                    ShownPlane *shown) {
	return decodeRow<false>(plane, row, source, nullptr, nullptr, indices, shown);
}

inline uint32 CdiCompositor::runLengthRowLength(int y, int plane, uint32 address, BytesRun &run) const {
	// A row of a screen row's width of single pixels is that long, whatever the screen shows.
	uint32 span = 0;
	const byte *start = spanAt(address, &span);
	if (start && span >= (uint32)kWidth && literalBytes(start, kWidth))
		return kWidth;
	const ShownRow &shown = _shown[y];
	const ShownPlane &p = shown.planes[plane];
	if (shown.valid && !shown.backdrop && nibble(shown.state.codingMethod, plane) == 3 &&
	    (plane ? shown.state.fileTypeB : shown.state.fileTypeA) == 2) {
		// Where the shown row was read, its bytes lie as they were found.
		if (_shownBusChanges == _busChanges && address == (plane ? shown.state.startB : shown.state.startA)) {
			if (p.bytes && sameBytesInRun(y, plane, p.bytes, p.avail, run))
				return p.complete ? p.used : 0;
		} else {
			uint32 avail = 0;
			const byte *bytes = spanAt(address, &avail);
			if (bytes && sameBytes(y, plane, bytes, avail))
				return p.complete ? p.used : 0;
		}
	}
	return rl7RowLength(address);
}

int32 CdiCompositor::dyuvLimit(int32 value) {
	return limitDyuv(value);
}

int32 CdiCompositor::clampColor(int32 value) {
	return value < 0 ? 0 : (value > 255 ? 255 : value);
}

uint32 CdiCompositor::dyuvToRgb(byte y, byte u, byte v) {
	return dyuvColour(y, u, v);
}

void CdiCompositor::setExternalVideo(const Graphics::Surface *surface, int32 x, int32 y, int32 sourceX, int32 sourceY, int32 width, int32 height) {
	_externalVideo.surface = surface;
	_externalVideo.x = x;
	_externalVideo.y = y;
	_externalVideo.sourceX = sourceX;
	_externalVideo.sourceY = sourceY;
	_externalVideo.width = width;
	_externalVideo.height = height;
}

bool CdiCompositor::externalPixel(int32 x, int32 y, uint32 *colour) const {
	const ExternalVideo &e = _externalVideo;
	if (!e.surface)
		return false;
	int32 visibleW = e.surface->w - e.sourceX;
	if (e.width > 0 && e.width < visibleW)
		visibleW = e.width;
	int32 visibleH = e.surface->h - e.sourceY;
	if (e.height > 0 && e.height < visibleH)
		visibleH = e.height;
	int32 sx = x - e.x;
	int32 sy = y + _topRow + 1 - e.y;
	if (sx < 0 || sy < 0 || sx >= visibleW || sy >= visibleH)
		return false;
	sx += e.sourceX;
	sy += e.sourceY;
	if (sx < 0 || sy < 0 || sx >= e.surface->w || sy >= e.surface->h)
		return false;
	uint32 pixel = e.surface->getPixel(sx, sy);
	if (e.surface->format == _format) {
		*colour = pixel;
	} else {
		byte r, g, b;
		e.surface->format.colorToRGB(pixel, r, g, b);
		*colour = _format.RGBToColor(r, g, b);
	}
	return true;
}

void CdiCompositor::buildMixTables(int32 factorA, int32 factorB) {
	if (_mixFactors[0] == factorA && _mixFactors[1] == factorB)
		return;
	// No pair is that of pixels behind both planes, which are never mixed.
	for (MixedPair &kept : _mixedPairs)
		kept.a = kept.b = ~0u;
	_mixFactors[0] = factorA;
	_mixFactors[1] = factorB;
	for (int32 c = 0; c < 256; c++) {
		_mixShare[0][c] = (int16)(((c - 16) * factorA) >> 6);
		_mixShare[1][c] = (int16)(((c - 16) * factorB) >> 6);
	}
}

namespace {

bool sameCursor(const CdiCompositor::CursorState &a, const CdiCompositor::CursorState &b) {
	if (a.visible != b.visible || a.colour != b.colour || a.hotX != b.hotX || a.hotY != b.hotY || a.x != b.x ||
	    a.y != b.y || a.originX != b.originX || a.originY != b.originY)
		return false;
	for (int i = 0; i < 16; i++) {
		if (a.pattern[i] != b.pattern[i])
			return false;
	}
	return true;
}

bool sameRowState(const CdiCompositor::RowState &a, const CdiCompositor::RowState &b) {
	return a.startA == b.startA && a.startB == b.startB && a.fileTypeA == b.fileTypeA && a.fileTypeB == b.fileTypeB &&
	       a.codingMethod == b.codingMethod && a.transparency == b.transparency;
}

// The screen rows a cursor covers, clipped.
void cursorRows(const CdiCompositor::CursorState &c, int32 topRow, int32 &first, int32 &end) {
	first = end = 0;
	if (!c.visible)
		return;
	const int32 top = ((c.y + c.originY - c.hotY) >> 1) - topRow;
	first = MAX<int32>(top, 0);
	end = MIN<int32>(top + 16, kCdiScreenHeight);
	if (first > end)
		first = end;
}

} // End of anonymous namespace

inline uint32 CdiCompositor::copyAt(int y, int plane, uint32 used) const {
	return plane * kPlaneCopies + (used <= (uint32)kWidth ? y * kWidth : kCdiScreenHeight * kWidth + y * kMaxRowBytes);
}

inline CdiCompositor::PlaneStand CdiCompositor::planeShown(int y, int plane, const RowState &row,
                                                          const PlaneSource &source, const FieldChanges &changes,
                                                          bool samePlace, BytesRun &run) const {
	const ShownRow &shown = _shown[y];
	if (changes.all)
		return kPlaneChanged;
	if (!samePlace) {
		if (!shown.valid || shown.backdrop)
			return kPlaneChanged;
		// The row may lie elsewhere (another page shown after a flip): what counts is its bytes.
		const RowState &was = shown.state;
		const bool b = plane != 0;
		if (nibble(was.codingMethod, plane) != nibble(row.codingMethod, plane) ||
		    nibble(was.transparency, plane) != nibble(row.transparency, plane) ||
		    (b ? !was.startB != !row.startB : !was.startA != !row.startA) ||
		    (b ? was.fileTypeB != row.fileTypeB : was.fileTypeA != row.fileTypeA))
			return kPlaneChanged;
	}
	const ShownPlane &s = shown.planes[plane];
	// Colours looked up that changed, or a new key, leave the indices as they were.
	PlaneStand same = kPlaneShown;
	if (s.lookup) {
		if (changes.key[plane])
			same = kPlaneRecoloured;
		for (int i = 0; i < 4; i++) {
			if (s.indices[i] & changes.colours[plane][i])
				same = kPlaneRecoloured;
		}
	} else if (s.dyuv && changes.dyuv[plane]) {
		return kPlaneChanged;
	}
	const bool bytes = samePlace ? sameBytesInRun(y, plane, source.bytes, source.avail, run)
	                             : sameBytes(y, plane, source.bytes, source.avail);
	return bytes ? same : kPlaneChanged;
}

inline bool CdiCompositor::sameBytesInRun(int y, int plane, const byte *bytes, uint32 avail, BytesRun &run) const {
	if (!_screenPlanesHeld)
		return lookAtBytesInRun(y, plane, bytes, avail, run);
	if (kLookAtHeldPlanes && !lookAtBytesInRun(y, plane, bytes, avail, run))
		planesChangedUncounted("sameBytesInRun");
	return true;
}

inline bool CdiCompositor::lookAtBytesInRun(int y, int plane, const byte *bytes, uint32 avail, BytesRun &run) const {
	// A row of a screen row's width, with the rows after it that lie one after another where
	// theirs were, is compared together with them.
	// A row of the run, where the run has it, was found a full row then (the callers pass the
	// bytes the screen's row was read from, and no row is changed before it is passed).
	if (y < run.end && bytes == run.bytes + (y - run.first) * kWidth)
		return run.same || sameBytes(y, plane, bytes, avail);
	const ShownPlane &s = _shown[y].planes[plane];
	if (!s.bytes || bytes != s.bytes || s.used != (uint32)kWidth || avail < s.used || (!s.complete && avail != s.used))
		return sameBytes(y, plane, bytes, avail);
	if (y >= run.end || bytes != run.bytes + (y - run.first) * kWidth) {
		int end = y + 1;
		const int last = MIN<int>(kCdiScreenHeight, y + kRunRows);
		while (end < last && _shownFollows[plane][end])
			end++;
		run.first = y;
		run.end = end;
		run.bytes = s.bytes;
		run.same = sameRows(plane, y, end, s.bytes);
	}
	return run.same || sameBytes(y, plane, bytes, avail);
}

inline int CdiCompositor::rowRunEnd(int y, int plane, const BytesRun &run) const {
	const byte *bytes = _shown[y].planes[plane].bytes;
	return run.same && y < run.end && bytes == run.bytes + (y - run.first) * kWidth ? run.end : y + 1;
}

bool CdiCompositor::sameRows(int plane, int first, int end, const byte *bytes) const {
	const byte *copies = &_shownBytes[copyAt(first, plane, kWidth)];
	for (int y = first; y < end;) {
		// Rows against their copies (the run's first row always) ...
		int k = y + 1;
		while (k < end && !_copyRepeats[plane][k])
			k++;
		const uint32 from = (uint32)(y - first) * kWidth;
		if (memcmp(bytes + from, copies + from, (k - y) * kWidth) != 0)
			return false;
		// ... then rows whose copies repeat the row above's: the row above's bytes were just
		// found as its copy, so each row's bytes must repeat those above them.
		y = k;
		while (k < end && _copyRepeats[plane][k])
			k++;
		const uint32 at = (uint32)(y - first) * kWidth;
		if (k > y && memcmp(bytes + at, bytes + at - kWidth, (k - y) * kWidth) != 0)
			return false;
		y = k;
	}
	return true;
}

void CdiCompositor::noteCopy(int y, int plane) {
	for (int r = MAX(y, 1); r <= y + 1 && r < kCdiScreenHeight; r++) {
		const byte *copy = &_shownBytes[copyAt(r, plane, kWidth)];
		_copyRepeats[plane][r] = memcmp(copy, copy - kWidth, kWidth) == 0;
	}
}

inline void CdiCompositor::noteShownRow(int y) {
	for (int p = 0; p < 2; p++) {
		for (int r = MAX(y, 1); r <= y + 1 && r < kCdiScreenHeight; r++) {
			const ShownRow &next = _shown[r];
			const ShownPlane &above = _shown[r - 1].planes[p], &n = next.planes[p];
			_shownFollows[p][r] = next.valid && !next.backdrop && n.used == (uint32)kWidth && above.bytes &&
			                      n.bytes == above.bytes + kWidth;
		}
	}
}

inline bool CdiCompositor::sameBytes(int y, int plane, const byte *bytes, uint32 avail) const {
	const ShownPlane &s = _shown[y].planes[plane];
	if (!bytes || !s.bytes)
		return !bytes && !s.bytes;
	// A run-length row cut short by the end of its buffer ends there again only if it ends at
	// the same byte.
	return avail >= s.used && (s.complete || avail == s.used) &&
	       memcmp(bytes, &_shownBytes[copyAt(y, plane, s.used)], s.used) == 0;
}

namespace {

// The colour pair of pixels that show neither plane.
const uint32 kBehindPlanes = ~0u;

// Each pixel's colour pair, with masks rather than branches (read as bytes, the visibilities
// widen to masks a vector at a time): a hidden plane shows black; a shown plane in front (cover
// all ones) blacks out the other; where neither shows, the pair is that of pixels behind both
// planes. On x86 the loop is built a second time for the wider vectors of processors that have
// them, picked when the program starts; both builds do the same integer steps.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(TAVRINO_FIXED_CPU)
__attribute__((target_clones("avx2", "default")))
#endif
void pairColours(uint32 *pairA, uint32 *pairB, const uint32 *coloursA, const uint32 *coloursB, const byte *hideBytesA,
                 const byte *hideBytesB, uint32 coverA, uint32 coverB, int width) {
	for (int x = 0; x < width; x++) {
		const uint32 hideA = 0u - (uint32)hideBytesA[x], hideB = 0u - (uint32)hideBytesB[x];
		const uint32 blackA = hideA | (coverB & ~hideB), blackB = hideB | (coverA & ~hideA);
		const uint32 behind = hideA & hideB;
		pairA[x] = (coloursA[x] & ~blackA) | (kBlack & blackA) | behind;
		pairB[x] = (coloursB[x] & ~blackB) | (kBlack & blackB) | behind;
	}
}

// Marks, a byte of 0 or 1 each, the pixels whose pair is not that of the pixel before them (the
// first pixel always).
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(TAVRINO_FIXED_CPU)
__attribute__((target_clones("avx2", "default")))
#endif
void runStarts(byte *marks, const uint32 *pairA, const uint32 *pairB, int width) {
	marks[0] = 1;
	for (int x = 1; x < width; x++)
		marks[x] = (byte)((pairA[x] != pairA[x - 1]) | (pairB[x] != pairB[x - 1]));
}

// runStarts() for the indices of two planes.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(TAVRINO_FIXED_CPU)
__attribute__((target_clones("avx2", "default")))
#endif
void indexRunStarts(byte *marks, const byte *indicesA, const byte *indicesB, int width) {
	marks[0] = 1;
	for (int x = 1; x < width; x++)
		marks[x] = (byte)((indicesA[x] != indicesA[x - 1]) | (indicesB[x] != indicesB[x - 1]));
}

} // End of anonymous namespace

inline uint32 CdiCompositor::mixPair(uint32 a, uint32 b) {
	// A row mostly mixes a few pairs over and over: the last ones mixed are kept by a hash of
	// them.
	MixedPair &kept = _mixedPairs[(a * 0x9E3779B1u ^ b * 0x85EBCA77u) >> (32 - kMixedPairBits)];
	if (kept.a == a && kept.b == b)
		return kept.colour;
	const int16 *shareA = _mixShare[0], *shareB = _mixShare[1];
	const int32 base = 16 + kMixOffset;
	kept.a = a;
	kept.b = b;
	kept.colour = _mixOut[0][base + shareA[a >> 16 & 0xFF] + shareB[b >> 16 & 0xFF]] |
	              _mixOut[1][base + shareA[a >> 8 & 0xFF] + shareB[b >> 8 & 0xFF]] |
	              _mixOut[2][base + shareA[a & 0xFF] + shareB[b & 0xFF]];
	return kept.colour;
}

namespace {

// Four pixels of one colour.
#if defined(__GNUC__)
typedef uint32 FourPixels __attribute__((vector_size(16), aligned(4), may_alias));
#endif

// Fills a row's pixels from x to end with colour, four a step. Pixels past end are filled too,
// within the row, for the runs after it to fill again: a run whose sixteen pixels from x lie in
// the row fills all sixteen at once, so that the short runs most rows are made of take no loop
// whose length depends on them.
inline void fillRun(uint32 *row, int x, int end, uint32 colour) {
#if defined(__GNUC__)
	const FourPixels four = { colour, colour, colour, colour };
	if (x + 16 <= kWidth) {
		FourPixels *at = (FourPixels *)(row + x);
		at[0] = at[1] = at[2] = at[3] = four;
		if (end <= x + 16)
			return;
		x += 16;
	}
	const int steps = MIN(end, kWidth - 3);
	for (; x < steps; x += 4)
		*(FourPixels *)(row + x) = four;
#else
	const int steps = MIN(end, kWidth - 3);
	for (; x < steps; x += 4)
		row[x] = row[x + 1] = row[x + 2] = row[x + 3] = colour;
#endif
	for (; x < end; x++)
		row[x] = colour;
}

} // End of anonymous namespace

void CdiCompositor::mixRow(int y, uint32 backdrop, bool video) {
	DecodedRow &decoded = _decoded[y];
	const uint32 *coloursA = decoded.colours[0], *coloursB = decoded.colours[1];
	const bool *hiddenA = decoded.hidden[0], *hiddenB = decoded.hidden[1];
	const bool frontB = (_latched.planeOrder & 1) != 0;
	const bool overlay = (_rows[y].transparency & (1u << 23)) != 0;
	// Laid over each other, the front plane hides the other where it shows.
	const uint32 coverA = overlay && !frontB ? ~0u : 0, coverB = overlay && frontB ? ~0u : 0;
	// Each pixel's colour pair first.
	uint32 pairA[kWidth], pairB[kWidth];
	pairColours(pairA, pairB, coloursA, coloursB, (const byte *)hiddenA, (const byte *)hiddenB, coverA, coverB, kWidth);
	// Neighbouring pixels mostly mix the same two colours: the row is kept as runs of them. A
	// run starts where a pixel's pair is not that of the pixel before it: those pixels are
	// marked first, then found a bit each in words of 64 pixels.
	byte marks[kWidth];
	runStarts(marks, pairA, pairB, kWidth);
	uint16 starts[kWidth + 1];
	int spans = 0;
	static_assert(kCdiScreenWidth % 64 == 0, "runs are found 64 pixels a step");
	for (int x = 0; x < kWidth; x += 64) {
		uint64 bits = 0;
		for (int k = 0; k < 8; k++)
			bits |= ((READ_LE_UINT64(marks + x + k * 8) * 0x0102040810204080ull) >> 56) << (k * 8);
		for (; bits; bits &= bits - 1)
			starts[spans++] = (uint16)(x + __builtin_ctzll(bits));
	}
	starts[spans] = kWidth;
	uint32 *out = (uint32 *)_screen.getBasePtr(0, y);
	for (int i = 0; i < spans; i++) {
		const int x = starts[i];
		const uint32 a = pairA[x], b = pairB[x];
		decoded.spanStart[i] = (uint16)x;
		decoded.spanA[i] = a;
		decoded.spanB[i] = b;
		fillRun(out, x, starts[i + 1], a == kBehindPlanes ? backdrop : mixPair(a, b));
	}
	decoded.spanCount = spans;
	if (!video)
		return;
	for (int x = 0; x < kWidth; x++) {
		uint32 pixel;
		if (hiddenA[x] && hiddenB[x] && externalPixel(x, y, &pixel))
			out[x] = pixel;
	}
}

inline bool CdiCompositor::sameRuns(const DecodedRow &a, const DecodedRow &b) {
	const int n = a.spanCount;
	return n == b.spanCount && memcmp(a.spanStart, b.spanStart, n * sizeof(a.spanStart[0])) == 0 &&
	       memcmp(a.spanA, b.spanA, n * sizeof(a.spanA[0])) == 0 && memcmp(a.spanB, b.spanB, n * sizeof(a.spanB[0])) == 0;
}

void CdiCompositor::remixRow(int y, uint32 backdrop, bool aboveMixed) {
	const DecodedRow &decoded = _decoded[y];
	uint32 *out = (uint32 *)_screen.getBasePtr(0, y);
	// Rows mostly repeat the row above: its pixels, just mixed, are this row's.
	if (aboveMixed && sameRuns(decoded, _decoded[y - 1])) {
		memcpy(out, _screen.getBasePtr(0, y - 1), kWidth * sizeof(uint32));
		return;
	}
	for (int i = 0; i < decoded.spanCount; i++) {
		const uint32 a = decoded.spanA[i];
		const uint32 colour = a == kBehindPlanes ? backdrop : mixPair(a, decoded.spanB[i]);
		fillRun(out, decoded.spanStart[i], i + 1 < decoded.spanCount ? decoded.spanStart[i + 1] : kWidth, colour);
	}
}

void CdiCompositor::recolourRow(int y) {
	DecodedRow &decoded = _decoded[y];
	if (!decoded.runsValid) {
		// Runs of pixels whose two planes show the same two indices: a run starts where a
		// pixel's indices are not those of the pixel before it. Those pixels are marked first,
		// then found a bit each in words of 64 pixels.
		const byte *indicesA = decoded.indices[0], *indicesB = decoded.indices[1];
		byte marks[kWidth];
		indexRunStarts(marks, indicesA, indicesB, kWidth);
		int runs = 0;
		for (int x = 0; x < kWidth; x += 64) {
			uint64 bits = 0;
			for (int k = 0; k < 8; k++)
				bits |= ((READ_LE_UINT64(marks + x + k * 8) * 0x0102040810204080ull) >> 56) << (k * 8);
			for (; bits; bits &= bits - 1) {
				const int at = x + __builtin_ctzll(bits);
				decoded.runStart[runs] = (uint16)at;
				decoded.runIndices[0][runs] = indicesA[at];
				decoded.runIndices[1][runs] = indicesB[at];
				runs++;
			}
		}
		decoded.runCount = runs;
		decoded.runsValid = true;
	}
	// Each plane's lookup as decodeSource() makes it.
	const RowState &row = _rows[y];
	const uint32 *table[2];
	bool keyed[2], invert[2], hiddenUnkeyed[2];
	uint32 key[2], care[2];
	for (int p = 0; p < 2; p++) {
		const uint32 control = nibble(row.transparency, p);
		table[p] = _latched.colours + (p ? 0x80 : 0);
		keyed[p] = (control & 7) == 1;
		invert[p] = (control & 8) != 0;
		hiddenUnkeyed[p] = (control & 7) == 0 ? !invert[p] : false;
		key[p] = _latched.transparent[p];
		care[p] = ~_latched.mask[p] & kColourMask;
	}
	// The pairs as pairColours() makes them.
	const bool frontB = (_latched.planeOrder & 1) != 0;
	const bool overlay = (row.transparency & (1u << 23)) != 0;
	const bool coverA = overlay && !frontB, coverB = overlay && frontB;
	int spans = 0;
	for (int i = 0; i < decoded.runCount; i++) {
		uint32 c[2];
		bool hide[2];
		for (int p = 0; p < 2; p++) {
			const byte index = decoded.runIndices[p][i];
			if (index & 0x80) {
				c[p] = kBlack;
				hide[p] = index == kHiddenBlack;
			} else {
				c[p] = table[p][index];
				hide[p] = keyed[p] ? (((c[p] ^ key[p]) & care[p]) == 0) != invert[p] : hiddenUnkeyed[p];
			}
		}
		uint32 a = kBehindPlanes, b = kBehindPlanes;
		if (!hide[0] || !hide[1]) {
			a = hide[0] || (coverB && !hide[1]) ? kBlack : c[0];
			b = hide[1] || (coverA && !hide[0]) ? kBlack : c[1];
		}
		// Neighbouring runs of the same pair make one run of the mixed row.
		if (!spans || a != decoded.spanA[spans - 1] || b != decoded.spanB[spans - 1]) {
			decoded.spanStart[spans] = decoded.runStart[i];
			decoded.spanA[spans] = a;
			decoded.spanB[spans] = b;
			spans++;
		}
	}
	decoded.spanCount = spans;
	decoded.stale[0] = decoded.stale[1] = true;
}

void CdiCompositor::recolourInPlace(int y, uint32 backdrop) {
	DecodedRow &decoded = _decoded[y];
	const int count = decoded.spanCount;
	uint16 starts[kWidth];
	uint32 pairA[kWidth], pairB[kWidth];
	memcpy(starts, decoded.spanStart, count * sizeof(starts[0]));
	memcpy(pairA, decoded.spanA, count * sizeof(pairA[0]));
	memcpy(pairB, decoded.spanB, count * sizeof(pairB[0]));
	recolourRow(y);
	if (decoded.spanCount != count || memcmp(starts, decoded.spanStart, count * sizeof(starts[0])) != 0) {
		remixRow(y, backdrop, false);
		return;
	}
	uint32 *out = (uint32 *)_screen.getBasePtr(0, y);
	for (int i = 0; i < count; i++) {
		const uint32 a = decoded.spanA[i], b = decoded.spanB[i];
		if (a == pairA[i] && b == pairB[i])
			continue;
		const uint32 colour = a == kBehindPlanes ? backdrop : mixPair(a, b);
		const int end = i + 1 < count ? decoded.spanStart[i + 1] : kWidth;
		for (int x = decoded.spanStart[i]; x < end; x++)
			out[x] = colour;
	}
}

void CdiCompositor::noteIndicesShown(int y) {
	const DecodedRow &decoded = _decoded[y];
	uint32 bits[2][4] = {};
	for (int i = 0; i < decoded.runCount; i++) {
		for (int p = 0; p < 2; p++) {
			// Black pixels (indices with bit 7 set) show no index.
			const byte index = decoded.runIndices[p][i];
			bits[p][(index >> 5) & 3] |= (uint32)((index >> 7) ^ 1) << (index & 31);
		}
	}
	for (int p = 0; p < 2; p++)
		memcpy(_shown[y].planes[p].indices, bits[p], sizeof(bits[p]));
}

void CdiCompositor::runField() {
	const bool external = (_latched.codingMethod & (1u << 18)) != 0;
	const uint32 backdropRgb = kSixteenColours[external ? 0 : (_latched.backdrop & 15)];
	const uint32 backdrop = _format.RGBToColor(backdropRgb >> 16, backdropRgb >> 8 & 0xFF, backdropRgb & 0xFF);
	buildMixTables(_latched.icf[0], _latched.icf[1]);

	// External video changes on its own: while it shows, every row is composed again.
	const bool video = external && _externalVideo.surface;
	const Registers &was = _shownRegisters, &now = _latched;
	FieldChanges changes;
	changes.all = !_shownValid || video || _shownVideo;
	changes.order = changes.all || was.planeOrder != now.planeOrder;
	changes.mix = changes.order || was.icf[0] != now.icf[0] || was.icf[1] != now.icf[1] || was.backdrop != now.backdrop ||
	              ((was.codingMethod ^ now.codingMethod) & (1u << 18)) != 0;
	for (int p = 0; p < 2; p++) {
		for (int i = 0; i < 4; i++)
			changes.colours[p][i] = 0;
		// Mostly no colour changed: one comparison of the bank's colours says so.
		if (memcmp(was.colours + p * 128, now.colours + p * 128, 128 * sizeof(uint32)) != 0) {
			for (int i = 0; i < 128; i++) {
				if (was.colours[p * 128 + i] != now.colours[p * 128 + i])
					changes.colours[p][i >> 5] |= 1u << (i & 31);
			}
		}
		changes.key[p] = was.transparent[p] != now.transparent[p] || was.mask[p] != now.mask[p];
		changes.dyuv[p] = was.dyuvStart[p] != now.dyuvStart[p];
	}
	// The rows the cursor covered are mixed again when it changed.
	const bool cursorChanged = !_shownValid || _shownTopRow != _topRow || !sameCursor(_shownCursor, _latchedCursor);
	int32 oldFirst = 0, oldEnd = 0;
	if (cursorChanged && _shownValid)
		cursorRows(_shownCursor, _shownTopRow, oldFirst, oldEnd);
	const bool busSame = _shownValid && _shownBusChanges == _busChanges;
	_screenPlanesHeld = _shownValid && planesAsAt(_shownPlaneWrites, _shownBusChanges);
	BytesRun runs[2];
	// With no register the rows use changed, a row read where it was read before, of the same
	// bytes, is left as it is (unless it is mixed again).
	bool quiet = busSame;
	for (int p = 0; p < 2; p++) {
		quiet = quiet && !changes.key[p] && !changes.dyuv[p];
		for (int i = 0; i < 4; i++)
			quiet = quiet && !changes.colours[p][i];
	}

	// The field's rows as they were when the screen was composed: every row shows its own state.
	// Rows no walk wrote since are those the screen was composed from.
	static_assert(sizeof(RowState) == 6 * sizeof(uint32), "row states compare as their bytes");
	const bool rowsSame = _shownValid && _shownRowCount == _rowCount &&
	                      (_shownRowsWalks == _rowsWalks || memcmp(_shownRows, _rows, _rowCount * sizeof(RowState)) == 0);

	// With nothing changed but the cursor, only the rows it covered can change: the others are
	// left as they are (by the loop too, which looks at them where plane memory is looked at).
	int firstRow = 0, endRow = kCdiScreenHeight;
	if (quiet && rowsSame && !changes.mix && _screenPlanesHeld && !kLookAtHeldPlanes) {
		firstRow = oldFirst;
		endRow = oldEnd;
	}
	// Nothing changed but how the planes mix (a fade of their factors or a new backdrop): every
	// row shown in its own state is mixed again from its runs, as it is, and nothing else.
	const bool onlyMix = changes.mix && !changes.order && quiet && rowsSame && _screenPlanesHeld;
	// The last row mixed from its runs in this field.
	int mixedAbove = -1;
	for (int y = firstRow; y < endRow; y++) {
		bool again = changes.mix || (y >= oldFirst && y < oldEnd);
		ShownRow &shown = _shown[y];
		if (y >= _rowCount) {
			if (!again && shown.valid && shown.backdrop)
				continue;
			uint32 *out = (uint32 *)_screen.getBasePtr(0, y);
			for (int x = 0; x < kWidth; x++)
				out[x] = backdrop;
			shown.valid = true;
			shown.backdrop = true;
			noteShownRow(y);
			_unpresented[y] = true;
			continue;
		}
		const RowState &row = _rows[y];
		if (onlyMix && shown.valid && !shown.backdrop && sameRowState(shown.state, row)) {
			if (kLookAtHeldPlanes) {
				for (int p = 0; p < 2; p++)
					sameBytesInRun(y, p, shown.planes[p].bytes, shown.planes[p].avail, runs[p]);
			}
			remixRow(y, backdrop, y > 0 && mixedAbove == y - 1);
			mixedAbove = y;
			_unpresented[y] = true;
			continue;
		}
		const bool sameState = rowsSame || (shown.valid && !shown.backdrop && sameRowState(shown.state, row));
		if (quiet && !again && sameState &&
		    sameBytesInRun(y, 0, shown.planes[0].bytes, shown.planes[0].avail, runs[0]) &&
		    sameBytesInRun(y, 1, shown.planes[1].bytes, shown.planes[1].avail, runs[1])) {
			// The rows after it in both planes' runs of equal rows are left as they are too, up
			// to the first the cursor covered.
			if (rowsSame) {
				int end = MIN<int>(rowRunEnd(y, 0, runs[0]), rowRunEnd(y, 1, runs[1]));
				if (y < oldFirst && end > oldFirst)
					end = oldFirst;
				y = MIN<int>(end, _rowCount) - 1;
			}
			continue;
		}
		// Whether the planes' pixels pair up as they did (then only their mixing may change).
		bool paired = !changes.order && shown.valid && !shown.backdrop &&
		              ((shown.state.transparency ^ row.transparency) & (1u << 23)) == 0;
		// A row read where it was read before finds its bytes where they were found.
		const bool samePlace = busSame && sameState;
		PlaneStand stand[2];
		for (int p = 0; p < 2; p++) {
			ShownPlane &s = shown.planes[p];
			PlaneSource source = { s.bytes, s.avail };
			if (!samePlace)
				source = planeSource(p, row);
			stand[p] = planeShown(y, p, row, source, changes, samePlace, runs[p]);
			s.bytes = source.bytes;
			s.avail = source.avail;
		}
		DecodedRow &decoded = _decoded[y];
		// Only colours changed, in planes paired as they were and neither DYUV: the row is mixed
		// again from the runs of its indices.
		const bool recolour = paired && stand[0] != kPlaneChanged && stand[1] != kPlaneChanged &&
		                      (stand[0] == kPlaneRecoloured || stand[1] == kPlaneRecoloured) &&
		                      !shown.planes[0].dyuv && !shown.planes[1].dyuv;
		const bool mix = !recolour && (!paired || stand[0] != kPlaneShown || stand[1] != kPlaneShown);
		// Rows of indices without external video are mixed from the runs of their indices, as a
		// recolouring makes them (each run's pair from the registers now): only DYUV rows and
		// those showing external video take every pixel's colours.
		const bool indexed = !video && nibble(row.codingMethod, 0) != 5 && nibble(row.codingMethod, 1) != 5;
		for (int p = 0; mix && p < 2; p++) {
			// Mixing every pixel takes every pixel's colours: those left from before a
			// recolouring are decoded again.
			if (stand[p] == kPlaneShown && (indexed || !decoded.stale[p]))
				continue;
			ShownPlane &s = shown.planes[p];
			const PlaneSource source = { s.bytes, s.avail };
			// recolourRow() leaves the colours of rows mixed from their indices stale.
			if (indexed) {
				s.used = decodeIndices(p, row, source, decoded.indices[p], &s);
			} else {
				s.used = decodeSource(p, row, source, decoded.colours[p], decoded.hidden[p], decoded.indices[p], &s);
				decoded.stale[p] = false;
			}
			decoded.runsValid = false;
			if (s.used)
				memcpy(&_shownBytes[copyAt(y, p, s.used)], s.bytes, s.used);
			if (s.used && s.used <= (uint32)kWidth)
				noteCopy(y, p);
		}
		shown.valid = true;
		shown.backdrop = false;
		shown.state = row;
		noteShownRow(y);
		if (mix && !indexed)
			mixRow(y, backdrop, video);
		else if (recolour && !again) {
			// The row's pixels are those of its runs in the mixing now: only the runs whose
			// colours changed are mixed again.
			recolourInPlace(y, backdrop);
			_unpresented[y] = true;
			continue;
		} else if (mix || recolour || again) {
			if (mix || recolour)
				recolourRow(y);
			if (mix)
				noteIndicesShown(y);
			remixRow(y, backdrop, y > 0 && mixedAbove == y - 1);
		}
		else
			continue;
		// External video mixed in leaves pixels that are not the runs' colours.
		mixedAbove = video ? -1 : y;
		_unpresented[y] = true;
	}
	// The cursor is drawn again where it moved, or over rows drawn again (those the host has
	// not been given, of this field or before).
	int32 cursorFirst, cursorEnd;
	cursorRows(_latchedCursor, _topRow, cursorFirst, cursorEnd);
	bool cursorCovered = cursorChanged;
	for (int32 y = cursorFirst; y < cursorEnd && !cursorCovered; y++)
		cursorCovered = _unpresented[y];
	if (cursorCovered)
		drawCursor();
	if (cursorChanged) {
		for (int32 y = cursorFirst; y < cursorEnd; y++)
			_unpresented[y] = true;
	}
	if (!rowsSame)
		memcpy(_shownRows, _rows, _rowCount * sizeof(RowState));
	_shownRowCount = _rowCount;
	_shownRowsWalks = _rowsWalks;
	_shownValid = true;
	_shownVideo = video;
	_shownRegisters = _latched;
	_shownCursor = _latchedCursor;
	_shownTopRow = _topRow;
	_shownBusChanges = _busChanges;
	_shownPlaneWrites = _planeWrites;
}

void CdiCompositor::drawCursor() {
	const CursorState &c = _latchedCursor;
	if (!c.visible)
		return;
	const uint32 rgb = kSixteenColours[c.colour & 15];
	const uint32 colour = _format.RGBToColor(rgb >> 16, rgb >> 8 & 0xFF, rgb & 0xFF);
	const int32 top = ((c.y + c.originY - c.hotY) >> 1) - _topRow;
	const int32 left = (c.x + c.originX - c.hotX) >> 1;
	for (int i = 0; i < 16; i++) {
		int32 y = top + i;
		if (y < 0 || y >= kCdiScreenHeight)
			continue;
		uint32 *out = (uint32 *)_screen.getBasePtr(0, y);
		for (int j = 0; j < 16; j++) {
			int32 x = left + j;
			if (x >= 0 && x < kWidth && (c.pattern[i] >> (15 - j) & 1))
				out[x] = colour;
		}
	}
}

void CdiCompositor::present() {
	static_assert(kCdiScreenHeight % 8 == 0 && sizeof(bool) == 1, "rows are looked at eight at a time");
	for (int y = 0; y < kCdiScreenHeight;) {
		// Mostly no row or a few are to be given: eight marks at a time are passed over.
		uint64 eight;
		if (y % 8 == 0 && (memcpy(&eight, &_unpresented[y], sizeof(eight)), eight == 0)) {
			y += 8;
			continue;
		}
		if (!_unpresented[y]) {
			y++;
			continue;
		}
		int end = y;
		while (end < kCdiScreenHeight && _unpresented[end])
			_unpresented[end++] = false;
		g_system->copyRectToScreen(_screen.getBasePtr(0, y), _screen.pitch, 0, y, kCdiScreenWidth, end - y);
		y = end;
	}
	g_system->updateScreen();
}

int32 CdiCompositor::ptPos(int32 path, int32 x, int32 y) {
	if (!checkPointerPath(path))
		return -1;
	storePosition(_pointerX, _pointerY, x, y);
	return 0;
}

int32 CdiCompositor::ptOrg(int32 path, int32 x, int32 y) {
	if (!checkPointerPath(path))
		return -1;
	storePosition(_pointerOriginX, _pointerOriginY, x, y);
	return 0;
}

int32 CdiCompositor::ptCoord(int32 path, uint32 *buttons, int32 *x, int32 *y) {
	if (!checkPointerPath(path))
		return -1;
	int32 dx = 0, dy = 0;
	*buttons = 0;
	if (_pointer) {
		int32 cx = (_cursor.x + _cursor.originX) >> 1;
		int32 cy = ((_cursor.y + _cursor.originY) >> 1) - _topRow;
		_pointer->getDelta(_cursor.visible != 0, cx, cy, &dx, &dy);
		*buttons = _pointer->getButtons();
	}
	*x = (int16)(_pointerX - _pointerOriginX + 2 * dx);
	*y = (int16)(_pointerY - _pointerOriginY + 2 * dy);
	return 0;
}

} // End of namespace Quon
