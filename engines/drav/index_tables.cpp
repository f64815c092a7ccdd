// INDEX$: the numbered string tables of the BASIC run-time.

#include "common/debug.h"
#include "common/textconsole.h"

#include "drav/basic.h"
#include "drav/detection.h"

namespace Drav {

// Empties the table but leaves its number in the map, so later reads warn about the entry range
// and not about a missing table. A number never stored to is left alone.
void DravBasic::indexClear(int16 table) {
	auto it = indexTables.find(table);
	if (it != indexTables.end())
		it->second.clear();
}

void DravBasic::storeIndex(const char *routine, const Common::String &bytes, int16 table, int16 entry) {
	if (entry < 0) {
		warning("DravBasic::%s: index must be positive, not %d", routine, entry);
		return;
	}
	// operator[] creates the table on its first store; the negative test comes before it, so a
	// refused entry creates nothing.
	Common::StringArray &list = indexTables[table];
	// Storing at 5 in a list of 3 makes it 6 long, and entries 3 and 4 then read back as empty
	// strings with no warning.
	if ((uint)entry >= list.size())
		list.resize((uint)entry + 1);
	debugC(5, kDebugTables, "DravBasic::%s: [%d][%d] = %s", routine, table, entry, bytes.c_str());
	list[entry] = bytes;
}

void DravBasic::indexSet(const Common::U32String &text, int16 table, int16 entry) {
	storeIndex("indexSet", text.encode(Common::kMacRoman), table, entry);
}

void DravBasic::indexRawSet(const Common::String &bytes, int16 table, int16 entry) {
	storeIndex("indexRawSet", bytes, table, entry);
}

// The pointer leads into the table itself, so callers must copy the bytes before the next store or
// clear.
const Common::String *DravBasic::findIndex(const char *routine, int16 table, int16 entry) const {
	if (entry < 0) {
		warning("DravBasic::%s: index must be positive, not %d", routine, entry);
		return nullptr;
	}
	auto it = indexTables.find(table);
	if (it == indexTables.end()) {
		warning("DravBasic::%s: table %d not found", routine, table);
		return nullptr;
	}
	if ((uint)entry >= it->second.size()) {
		warning("DravBasic::%s: asked for index %d but only %d entries in table %d", routine, entry,
		        (int)it->second.size(), table);
		return nullptr;
	}
	const Common::String &bytes = it->second[entry];
	debugC(5, kDebugTables, "DravBasic::%s: [%d][%d] = %s", routine, table, entry, bytes.c_str());
	return &bytes;
}

// A failed lookup and an empty entry give the same empty text; only the warning tells them apart.
Common::U32String DravBasic::index(int16 table, int16 entry) const {
	const Common::String *bytes = findIndex("index", table, entry);
	return bytes ? Common::U32String(*bytes, Common::kMacRoman) : Common::U32String();
}

Common::String DravBasic::indexRaw(int16 table, int16 entry) const {
	const Common::String *bytes = findIndex("indexRaw", table, entry);
	return bytes ? *bytes : Common::String();
}

} // End of namespace Drav
