#ifndef COMMON_CODEPAGE_TABLES_H
#define COMMON_CODEPAGE_TABLES_H

#include "common/types.h"

namespace Common {

// The tables of a multi-byte code page (932, 936, 949, 950), generated at build time by
// tools/codepage_tables from the build machine's converter, so that every target converts alike.
struct MultiBytePageTable {
	int number;                 // the code page's number, 932 ...
	// The code point of each lone byte; kMultiByteLead for the lead byte of a pair,
	// kMultiByteInvalid for a byte that makes no character.
	const uint16 *single;
	byte firstLead, lastLead, firstTrail, lastTrail;
	// The code point of the pair (lead, trail) at (lead - firstLead) * (lastTrail - firstTrail + 1)
	// + (trail - firstTrail); 0 where the pair makes no character.
	const uint16 *pairs;
	// Each encodable code point from 0x80 up, in increasing order, as (code point << 16) | code,
	// where a code below 0x100 is one byte and any other is a lead byte and a trail byte.
	const uint32 *encodings;
	uint32 encodingCount;
	// The code points that encode as nothing (none when both are 0).
	uint32 ignoredFirst, ignoredLast;
	// A digest of the converter's answers (see tools/codepage_tables), for the host's tests.
	uint32 digest;
};

enum {
	kMultiByteLead = 0xFFFF,
	kMultiByteInvalid = 0xFFFE,
	kMultiBytePageCount = 4
};

extern const MultiBytePageTable kMultiBytePageTables[kMultiBytePageCount];

} // End of namespace Common

#endif
