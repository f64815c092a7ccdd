#include "quon/cdi/compositor.h"

#include "common/endian.h"
#include "common/textconsole.h"

namespace Quon {

namespace {

const uint32 kFirstBusAddress = 0x1000;
const uint32 kBusEnd = 0x400000;
const uint32 kBusGranule = 256;
const int32 kLctColumns = 8;

uint32 rounded(uint32 length) {
	return (uint32)(((uint64)length + kBusGranule - 1) & ~(uint64)(kBusGranule - 1));
}

} // End of anonymous namespace

CdiCompositor::CdiCompositor(const Graphics::PixelFormat &format)
	: _format(format), _errno(0), _videoOpen(false), _pointerOpen(false), _displayRunning(false),
	  _signalArmed(false), _videoSignal(0), _warnedUnregistered(false), _pointer(nullptr) {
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

CdiCompositor::FieldTable *CdiCompositor::getFct(int32 id) {
	if (id < 1 || (uint32)id > _fcts.size() || !_fcts[id - 1].inUse)
		return nullptr;
	return &_fcts[id - 1];
}

CdiCompositor::LineTable *CdiCompositor::getLct(int32 id) {
	if (id < 1 || (uint32)id > _lcts.size() || !_lcts[id - 1].inUse)
		return nullptr;
	return &_lcts[id - 1];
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
			return;
		}
	}
}

uint32 CdiCompositor::busAddress(const byte *pointer) const {
	for (const BusBuffer &b : _buffers) {
		if (pointer >= b.host && pointer < b.host + b.length)
			return b.address + (uint32)(pointer - b.host);
	}
	warning("CdiCompositor::busAddress(): The buffer is not registered");
	return 0;
}

const CdiCompositor::BusBuffer *CdiCompositor::bufferAt(uint32 addr) const {
	for (const BusBuffer &b : _buffers) {
		if (addr >= b.address && addr - b.address < b.length)
			return &b;
	}
	return nullptr;
}

byte *CdiCompositor::hostPointer(uint32 addr, uint32 length) const {
	const BusBuffer *b = bufferAt(addr);
	if (!b || length > b->length - (addr - b->address))
		return nullptr;
	return b->host + (addr - b->address);
}

byte *CdiCompositor::hostSpan(uint32 addr, uint32 *avail) const {
	const BusBuffer *b = bufferAt(addr);
	if (!b) {
		*avail = 0;
		return nullptr;
	}
	*avail = b->length - (addr - b->address);
	return b->host + (addr - b->address);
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
	return (int32)_lcts.size();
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
	FieldTable *f = getFct(fct & 0xFFFF);
	LineTable *l = getLct(lct & 0xFFFF);
	int32 row = l ? rowOfLine(*l, line) : -1;
	if (!f || row < 0)
		return fail(kCdiErrBadArgument);
	f->linkedLct = lct & 0xFFFF;
	f->linkedRow = row;
	return 0;
}

int32 CdiCompositor::dcLlnk(int32 path, int32 lct, int32 line, int32 targetLct, int32 targetLine) {
	if (!checkVideoPath(path))
		return -1;
	LineTable *l = getLct(lct & 0xFFFF);
	LineTable *t = getLct(targetLct & 0xFFFF);
	int32 row = l ? rowOfLine(*l, line) : -1;
	int32 targetRow = t ? rowOfLine(*t, targetLine) : -1;
	if (row < 0 || targetRow < 0)
		return fail(kCdiErrBadArgument);
	l->instructions[row * kLctColumns + 7] = 0x30000000u | (uint32)(targetLct & 0xFF) << 16 | (uint32)targetRow;
	return 0;
}

int32 CdiCompositor::dcWrli(int32 path, int32 lct, int32 line, int32 column, uint32 instruction) {
	if (!checkVideoPath(path))
		return -1;
	LineTable *l = getLct(lct & 0xFFFF);
	int32 row = l ? rowOfLine(*l, line) : -1;
	column &= 0xFFFF;
	if (row < 0 || column >= kLctColumns)
		return fail(kCdiErrBadArgument);
	l->instructions[row * kLctColumns + column] = instruction;
	return 0;
}

int32 CdiCompositor::dcPwrlct(int32 path, int32 lct, int32 row, int32 column, int32 rowCount, int32 columnCount, const byte *data) {
	if (!checkVideoPath(path))
		return -1;
	LineTable *l = getLct(lct & 0xFFFF);
	row &= 0xFFFF;
	column &= 0xFFFF;
	rowCount &= 0xFFFF;
	columnCount &= 0xFFFF;
	if (!l || row + rowCount > l->rowCount || column + columnCount > kLctColumns)
		return fail(kCdiErrBadArgument);
	for (int32 r = 0; r < rowCount; r++) {
		for (int32 c = 0; c < columnCount; c++, data += 4)
			l->instructions[(row + r) * kLctColumns + column + c] = READ_BE_UINT32(data);
	}
	return 0;
}

int32 CdiCompositor::dcWrfi(int32 path, int32 fct, int32 index, uint32 instruction) {
	if (!checkVideoPath(path))
		return -1;
	FieldTable *f = getFct(fct & 0xFFFF);
	index &= 0xFFFF;
	if (!f || (uint32)index >= f->instructions.size())
		return fail(kCdiErrBadArgument);
	f->instructions[index] = instruction;
	return 0;
}

int32 CdiCompositor::dcWrfct(int32 path, int32 fct, int32 start, int32 count, const byte *data) {
	if (!checkVideoPath(path))
		return -1;
	FieldTable *f = getFct(fct & 0xFFFF);
	start &= 0xFFFF;
	count &= 0xFFFF;
	if (!f || (uint32)(start + count) > f->instructions.size())
		return fail(kCdiErrBadArgument);
	for (int32 i = 0; i < count; i++)
		f->instructions[start + i] = READ_BE_UINT32(data + 4 * i);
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
	_cursor.originX = (int16)x;
	_cursor.originY = (int16)y;
	return 0;
}

int32 CdiCompositor::gcPos(int32 path, int32 x, int32 y) {
	if (!checkVideoPath(path))
		return -1;
	_cursor.x = (int16)x;
	_cursor.y = (int16)y;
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
	_cursor.hotX = (int16)hotX;
	_cursor.hotY = (int16)hotY;
	for (int i = 0; i < 16; i++)
		_cursor.pattern[i] = READ_BE_UINT16(pattern + 2 * i);
	return 0;
}

int32 CdiCompositor::gcBlnk(int32 path, int32) {
	return checkVideoPath(path) ? 0 : -1;
}

} // End of namespace Quon
