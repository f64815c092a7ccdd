#ifndef QUORVAINE_SCRIPT_RECORD_INDEX_H
#define QUORVAINE_SCRIPT_RECORD_INDEX_H

#include "common/array.h"
#include "common/hash-str.h"
#include "common/hashmap.h"
#include "common/str.h"

namespace Quorvaine {

// The records of a table by name (ignoring case), each name's in table order. Made once for a
// pass over many records: a room may hold very many, and walking the whole table for each of
// them would cost the square of their count on every frame. Records without a name are left
// out, as the name lookups find none. The table must keep its records while the index is used.
template<class T>
class RecordsByName {
public:
	template<class Table>
	explicit RecordsByName(Table &table) {
		for (uint32 i = 0; i < table.size(); i++) {
			if (!table[i].name.empty())
				_byName[table[i].name].push_back(&table[i]);
		}
	}

	// The first record of that name, or null.
	T *first(const Common::String &name) const {
		const Common::Array<T *> *records = all(name);
		return records && !records->empty() ? records->front() : nullptr;
	}

	// Every record of that name, in table order (null when there is none).
	const Common::Array<T *> *all(const Common::String &name) const {
		const typename Map::const_iterator it = _byName.find(name);
		return it == _byName.end() ? nullptr : &it->second;
	}

private:
	typedef Common::HashMap<Common::String, Common::Array<T *>, Common::IgnoreCase_Hash, Common::IgnoreCase_EqualTo> Map;
	Map _byName;
};

} // End of namespace Quorvaine

#endif
