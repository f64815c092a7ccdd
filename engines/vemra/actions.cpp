// Parsing action tables from their bytes.

#include "vemra/actions.h"

namespace Vemra {

namespace {

// A bounded cursor: reads past the end give 0.
class TableReader {
public:
	TableReader(const byte *data, uint32 length) : _data(data), _length(length), _pos(0) {}
	uint8 u8() {
		return _pos < _length ? _data[_pos++] : 0;
	}
	uint16 u16() {
		const uint16 lo = u8();
		return (uint16)(lo | (u8() << 8));
	}
	void skip(uint32 n) {
		for (uint32 i = 0; i < n; i++)
			u8();
	}
	uint32 left() const { return _pos < _length ? _length - _pos : 0; }

private:
	const byte *_data;
	uint32 _length;
	uint32 _pos;
};

ActEntry readEntry(TableReader &r) {
	ActEntry e;
	e.typeId = r.u8();
	const uint8 b = r.u8();
	e.flags = b & 0x0F;
	e.direction = b >> 4;
	e.x = (int8)r.u8();
	e.y = (int8)r.u8();
	return e;
}

// Reads n entries, no more than the data holds.
void readEntries(TableReader &r, uint32 n, Common::Array<ActEntry> &out) {
	n = MIN<uint32>(n, r.left() / 4);
	out.reserve(out.size() + n);
	for (uint32 i = 0; i < n; i++)
		out.push_back(readEntry(r));
}

} // End of anonymous namespace

void Actions::parse(const byte *data, uint32 length) {
	conditions.clear();
	actions.clear();
	for (Common::Array<ActEntry> &alt : alternatives)
		alt.clear();
	TableReader r(data, length);
	flags = r.u8();
	const uint8 b = r.u8();
	altCount = b & 3;
	moveEntry = ActEntry();
	moveEntry.direction = b >> 4;
	moveEntry.x = (int8)r.u8();
	moveEntry.y = (int8)r.u8();

	if (flags & kActConditionScript)
		r.skip(4);
	if (flags & kActConditions) {
		conditions.reserve(4);
		while (r.left() >= 4) {
			const uint16 n = r.u16();
			const uint8 last = r.u8();
			conditions.push_back(ActTypeEntry());
			conditions.back().type = r.u8();
			readEntries(r, n, conditions.back().entries);
			if (last & 1)
				break;
		}
	}
	if (flags & kActActionScript)
		r.skip(4);
	if (flags & kActActions) {
		actions.reserve(4);
		while (r.left() >= 4) {
			uint16 n = r.u16();
			const uint8 last = r.u8();
			actions.push_back(ActTypeEntry());
			actions.back().type = r.u8();
			if (actions.back().type == 0) {
				// One random alternative: the entries go to the alternatives, each after the
				// first with a count of its own; this group ends the list.
				for (uint32 k = 0; k < altCount; k++) {
					readEntries(r, n, alternatives[k]);
					if (altCount - k > 1) {
						n = r.u16();
						r.skip(2);
					}
				}
				break;
			}
			readEntries(r, n, actions.back().entries);
			if (last & 1)
				break;
		}
	}
}

} // End of namespace Vemra
