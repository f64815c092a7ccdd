/*
 * Loads the input as script text with 2 as the second argument of Script::load; its seed puts a
 * colon after each keyword where the other script target's seeds use an equals sign or a space.
 */
#include "fuzz.h"

#include "common/memstream.h"
#include "common/ptr.h"

#include "selvarium/script.h"

void Fuzz::writeSeeds(Seeds &seeds) {
	seeds.add("warps", std::string("[bool]:entered\n[int]:count=2\n[warp]:w0.vr\n[test]:-1\nset:entered=1\n"
	                               "[test]:0\nif:count>1\nset:count=0\n[warp]:w1.vr\n[test]:-1\n"));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	Common::MemoryReadStream in(data, (uint32)size);
	Common::ScopedPtr<Selvarium::Script> script(Selvarium::Script::load(in, 2));
	keep(script ? script->numWarps() : 0);
}
