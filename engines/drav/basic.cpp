/*
 * Turns a program's resource bytes into two tables, typed DATA entries and numbered strings, and
 * serves them to the game. loadTables fills both in one pass and has to run before the readers
 * have anything to give. The typed DATA readers go through readData and share one read pointer, so
 * a program gets its values in stored order and has to ask for each by its right type. The strings
 * are fetched by number and leave that pointer alone. Malformed or absent entries lead to a
 * warning and a zero or empty result, so the caller carries on.
 */
#include "drav/basic.h"

#include "common/debug.h"
#include "common/endian.h"
#include "common/textconsole.h"

#include "drav/detection.h"

namespace Drav {

// Sets no kind, so the entry keeps the one a fresh datum starts with.
DravBasicDatum DravBasicDatum::newNull(uint32 offset) {
	DravBasicDatum d;
	d.offset = offset;
	return d;
}

DravBasicDatum DravBasicDatum::newInt(uint32 offset, int16 value) {
	DravBasicDatum d;
	d.kind = kInt;
	d.offset = offset;
	d.intValue = value;
	return d;
}

DravBasicDatum DravBasicDatum::newDblInt(uint32 offset, int32 value) {
	// newInt takes an int16, so it is given 0 and the full 32-bit value is stored afterwards;
	// passing the value through it would cut off the high half.
	DravBasicDatum d = newInt(offset, 0);
	d.kind = kDblInt;
	d.intValue = value;
	return d;
}

DravBasicDatum DravBasicDatum::newBcd(uint32 offset, const DravBasicBCD &value) {
	DravBasicDatum d;
	d.kind = kBcd;
	d.offset = offset;
	d.bcd = value;
	return d;
}

DravBasicDatum DravBasicDatum::newStr(uint32 offset, const Common::U32String &value) {
	DravBasicDatum d;
	d.kind = kStr;
	d.offset = offset;
	d.text = value;
	return d;
}

namespace {

// A cursor over the resource bytes; reads past the end give zeros and stop at the end.
class Bytes {
public:
	Bytes(const byte *data, uint32 size) : _data(data), _size(size), _pos(0) {}
	bool atEnd() const { return _pos >= _size; }
	uint32 pos() const { return _pos; }
	// Compares with the bytes left rather than adding first, so a large n can't wrap _pos. At 6 of
	// 10 bytes, skip(200) stops at 10. The subtraction relies on _pos never exceeding _size.
	void skip(uint32 n) { _pos = n > _size - _pos ? _size : _pos + n; }
	byte u8() { return atEnd() ? 0 : _data[_pos++]; }
	uint16 u16() {
		// The high byte is read in its own statement because C++ doesn't fix the order in which
		// the operands of | are evaluated. Bytes 12 34 (hex) give 0x1234.
		uint16 hi = u8();
		return (uint16)((hi << 8) | u8());
	}
	uint32 u32() {
		uint32 hi = u16();
		return (hi << 16) | u16();
	}
	// A text of len bytes; it ends at its first zero byte.
	Common::U32String text(uint32 len) {
		Common::String s;
		bool ended = false;
		// The loop goes on after a zero byte so that all len bytes are consumed and the next entry
		// is found. With len 5, the bytes A, B, 0, C, D give "AB" and still advance by 5.
		for (uint32 i = 0; i < len && !atEnd(); i++) {
			char c = (char)u8();
			if (!c)
				ended = true;
			if (!ended)
				s += c;
		}
		return Common::U32String(s, Common::kMacRoman);
	}
	void padToEven() {
		if (_pos & 1)
			skip(1);
	}

private:
	const byte *_data;
	uint32 _size, _pos;
};

// The size byte counts the two-byte lead word and the digits after it: size 8 is 2 + 6 bytes,
// hence 48 bits of digits. The lead is read into a variable first, since the order of evaluating
// constructor arguments isn't fixed.
DravBasicBCD readBcd(Bytes &in) {
	byte size = in.u8();
	switch (size) {
	case 0:
		return DravBasicBCD();
	case 4: {
		uint16 lead = in.u16();
		return DravBasicBCD(lead, in.u16(), 16);
	}
	case 6: {
		uint16 lead = in.u16();
		return DravBasicBCD(lead, in.u32(), 32);
	}
	case 8: {
		uint16 lead = in.u16();
		uint64 high = in.u32();
		return DravBasicBCD(lead, (high << 16) | in.u16(), 48);
	}
	default:
		warning("DravBasicBCD::read: unexpected size for bcd %d", size);
		in.skip(size);
		return DravBasicBCD();
	}
}

} // End of anonymous namespace

void DravBasic::loadTables(const byte *bytes, uint32 size, const Common::String &name) {
	data.clear();
	restore(0);
	strings.clear();

	// An entry of two bytes becomes a datum of dozens: a table is held to kMaxTableEntries, ten
	// times the entries of the largest group the DATA's counts can name (32,767 spans of three
	// numbers), so that a resource of 16 MB of entries does not take a gigabyte. The entries past
	// that are read over, and the file is told once a table.
	bool dataCut = false, stringsCut = false;
	auto room = [&](Common::Array<DravBasicDatum> &table, bool &cut, const char *what) {
		if (table.size() < kMaxTableEntries)
			return true;
		if (!cut)
			warning("DravBasic::loadProgram: %s: the %s table holds more than %u entries; the rest are left out",
			        name.empty() ? "the program" : name.c_str(), what, kMaxTableEntries);
		cut = true;
		return false;
	};

	Bytes in(bytes, size);
	bool marker = false;
	while (!in.atEnd()) {
		uint32 offset = in.pos();
		byte type = in.u8();
		if (type == 0x80) {
			marker = true;
			break;
		}
		int index = (int)data.size();
		switch (type) {
		case DravBasicDatum::kNull:
			if (!room(data, dataCut, "DATA"))
				break;
			data.push_back(DravBasicDatum::newNull(offset));
			debugC(5, kDebugTables, "DravBasic::loadProgram: _dataTable[%d]: offset %d, NULL\n", index, offset);
			break;
		case DravBasicDatum::kInt:
		case DravBasicDatum::kDblInt: {
			byte width = in.u8();
			bool isInt = type == DravBasicDatum::kInt;
			int32 value;
			if (width == 0)
				value = 0;
			else if (isInt && width == 2)
				value = (int16)in.u16();
			else if (!isInt && width == 4)
				value = (int32)in.u32();
			else {
				// No datum is added here, so the entries that follow get an index one lower. A BCD
				// of unexpected size differs: it still adds a default value and keeps its place.
				warning("DravBasic::loadProgram: unexpected size for %s %d", isInt ? "int" : "dblint", width);
				in.skip(width);
				break;
			}
			if (!room(data, dataCut, "DATA"))
				break;
			data.push_back(isInt ? DravBasicDatum::newInt(offset, (int16)value) : DravBasicDatum::newDblInt(offset, value));
			debugC(5, kDebugTables, "DravBasic::loadProgram: _dataTable[%d]: offset %d, %d\n", index, offset, value);
			break;
		}
		case DravBasicDatum::kBcd: {
			const DravBasicBCD value = readBcd(in);
			if (!room(data, dataCut, "DATA"))
				break;
			data.push_back(DravBasicDatum::newBcd(offset, value));
			debugC(5, kDebugTables, "DravBasic::loadProgram: _dataTable[%d]: offset %d, BCD\n", index, offset);
			break;
		}
		case DravBasicDatum::kStr: {
			byte len = in.u8();
			if (!room(data, dataCut, "DATA")) {
				// The text has not been read yet, so its bytes must be stepped over or they would
				// be taken for entries. The number cases have already consumed theirs by this
				// point.
				in.skip(len);
				break;
			}
			data.push_back(DravBasicDatum::newStr(offset, in.text(len)));
			debugC(5, kDebugTables, "DravBasic::loadProgram: _dataTable[%d]: offset %d, \"%s\"\n", index, offset,
			       data.back().text.encode().c_str());
			break;
		}
		// An unknown type takes up two bytes, the type and its padding, and adds nothing.
		default:
			break;
		}
		in.padToEven();
	}
	if (!marker)
		return;
	// The marker sits at an even position; this passes its padding byte.
	in.skip(1);
	uint32 offset = 0;
	while (!in.atEnd()) {
		byte len = in.u8();
		if (!room(strings, stringsCut, "string"))
			break;
		strings.push_back(DravBasicDatum::newStr(offset, in.text(len)));
		debugC(5, kDebugTables, "DravBasic::loadProgram: _stringTable[%d]: offset %d, \"%s\"\n", (int)strings.size() - 1,
		       offset, strings.back().text.encode().c_str());
		// Counts the length byte and text but not the padding: lengths 3 and 4 put the next
		// strings at 4 and 9, though the latter starts at byte 10 of the string area.
		offset += len + 1u;
		in.padToEven();
	}
}

const DravBasicDatum *DravBasic::readData(DravBasicDatum::Kind kind, const char *routine) {
	if (readPointer >= data.size()) {
		if (!dataEndTold)
			warning("DravBasic::%s: no more data left", routine);
		dataEndTold = true;
		return nullptr;
	}
	// The pointer moves on even when the kind turns out wrong, so one mismatch costs one entry and
	// the next read tries the one after it.
	uint32 index = readPointer++;
	const DravBasicDatum &d = data[index];
	if (d.kind != kind) {
		warning("DravBasic::%s: entry %d was unexpected type %d", routine, (int)index, (int)d.kind);
		return nullptr;
	}
	return &d;
}

int16 DravBasic::readDataInt() {
	const DravBasicDatum *d = readData(DravBasicDatum::kInt, "readDataInt");
	return d ? (int16)d->intValue : 0;
}

int32 DravBasic::readDataDblInt() {
	const DravBasicDatum *d = readData(DravBasicDatum::kDblInt, "readDataDblInt");
	return d ? d->intValue : 0;
}

Common::U32String DravBasic::readDataStr() {
	const DravBasicDatum *d = readData(DravBasicDatum::kStr, "readDataStr");
	return d ? d->text : Common::U32String();
}

Common::U32String DravBasic::str(unsigned int n) const {
	// A negative number converted to unsigned becomes huge and is caught here too.
	if (n >= strings.size()) {
		warning("DravBasic::str: no string %ld, returning empty", (long)n);
		return Common::U32String();
	}
	return strings[n].text;
}

Common::String DravBasic::strRaw(unsigned int n) const {
	if (n >= strings.size()) {
		warning("DravBasic::strRaw: no string %ld, returning empty", (long)n);
		return Common::String();
	}
	return strings[n].text.encode(Common::kMacRoman);
}

} // End of namespace Drav
