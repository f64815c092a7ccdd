#ifndef DRAV_BASIC_H
#define DRAV_BASIC_H

// The BASIC run-time that serves the game's routines the DATA and string tables of the program
// file (resource 'SCOT' 1).

#include "common/array.h"
#include "common/str.h"

namespace Drav {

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

	// Fills both tables from the bytes of resource 'SCOT' 1; the READ pointer goes to 0.
	void loadTables(const byte *data, uint32 size);

	int16 readDataInt();
	int32 readDataDblInt();
	Common::U32String readDataStr();
	void restore(unsigned long n) { readPointer = (uint32)n; }

	Common::U32String str(unsigned int n) const;
	Common::String strRaw(unsigned int n) const;

	const Common::Array<DravBasicDatum> &dataTable() const { return data; }
	const Common::Array<DravBasicDatum> &stringTable() const { return strings; }
	uint32 getReadPointer() const { return readPointer; }

private:
	// The next entry when it is of the kind; a warning naming the routine otherwise.
	const DravBasicDatum *readData(DravBasicDatum::Kind kind, const char *routine);

	Common::Array<DravBasicDatum> data;
	uint32 readPointer;
	Common::Array<DravBasicDatum> strings;
};

} // End of namespace Drav

#endif
