// An action table in its byte format, parsed and walked.

#include "fuzz.h"

#include "fixtures/action_table_writer.h"
#include "vemra/actions.h"

using namespace VemraFixtures;

// An action table is parsed from raw bytes, then its conditions, actions and alternatives are
// added up into one number so that the parsed entries are really read. The walk does not depend on
// how parse() ended: it covers whatever lists are there, and empty ones add nothing.
void Fuzz::writeSeeds(Seeds &seeds) {
	seeds.add("groups", ActionTableWriter(0x1F, 0, 8, -1, 0)
	                        .script()
	                        .group(4, { { 1, 2, 1, 0, -1 } }, false)
	                        .group(0, { { 2, 14, 2, 1, 0 } }, true)
	                        .script()
	                        .group(2, { { 7, 0, 15, 0, 0 } }, false)
	                        .group(3, { { 8, 1, 1, 1, 1 } }, true)
	                        .bytes());
	// The counts have to agree with the entries written after them: 1 stands before a single
	// entry, 2 before a pair.
	seeds.add("alternatives", ActionTableWriter(0x10, 3)
	                              .group(0, { { 1, 0, 1, 0, 1 } }, false)
	                              .alternativeCount(1)
	                              .entries({ { 2, 0, 2, 1, 0 } })
	                              .alternativeCount(2)
	                              .entries({ { 3, 0, 4, -1, 0 }, { 4, 0, 8, 0, -1 } })
	                              .bytes());
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	Vemra::Actions a;
	a.parse(data, (uint32)size);
	uint32 sum = a.flags + a.altCount + a.moveEntry.direction;
	// A negative x wraps as uint32, so -1 takes one off the sum without a signed overflow.
	for (const Vemra::ActTypeEntry &g : a.conditions)
		for (const Vemra::ActEntry &e : g.entries)
			sum += e.typeId + (uint32)e.x;
	for (const Vemra::ActTypeEntry &g : a.actions)
		sum += g.type + g.entries.size();
	for (const Common::Array<Vemra::ActEntry> &alt : a.alternatives)
		sum += alt.size();
	Fuzz::keep(sum);
}
