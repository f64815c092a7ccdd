#ifndef FUZZ_QUON_PLAUSIBLE_H
#define FUZZ_QUON_PLAUSIBLE_H

#include "quon/quon.h"

// Sizes come from the archive, and the reader allocates what they ask for (failing only when
// memory runs out): groups whose sizes or offsets lie beyond the input are left alone.
inline bool plausibleGroup(Quon::QuonEngine &engine, Quon::QUONLib *lib, uint g, uint32 inputSize) {
	if (g >= lib->groups.size())
		return false;
	Quon::QUONGroupEntry &group = lib->groups[g];
	if (group.packedSize > inputSize)
		return false;
	engine._curLib = lib;
	engine._curGroup = &group;
	if (!engine.loadGroupDirectory())
		return false;
	for (const Quon::QUONMemberEntry &m : group.members) {
		if (m.size > (1u << 20) || m.offset < group.dataStart() || m.offset - group.dataStart() > group.packedSize)
			return false;
	}
	return true;
}

#endif
