/*
 * Loads the whole input as script text, passing 1 as the second argument of Script::load, and
 * keeps the warp count of what it returns.
 */
#include "fuzz.h"

#include "common/memstream.h"
#include "common/ptr.h"

#include "selvarium/script.h"

void Fuzz::writeSeeds(Seeds &seeds) {
	seeds.add("warps", std::string("[bool]=entered\n[bool]=clicked0\n[int]=count=3\n[warp]=room1.vr,room1.tst\n"
	                               "[test]=-1\nset entered=1\n[test]=0\nset clicked0=1\nif count==3\nset count=4\n"
	                               "[test]=3,1\nset clicked0=0\n[warp]=room2.vr\n[test]=-1\ngotowarp room1.vr\n"));
	seeds.add("plugins", std::string("[bool]=a\n[warp]=room1.vr\n[test]=-1\nifand=a\nplugin\nAdd(a, 1, a)\n"
	                                 "Cmp(a, b, a, >=3)\nSet(a=4)\nStartCible(t, 10, 2, 4)\nPlay_AnimBloc(w, a, 1, 12.5)\n"
	                                 "LoadSave(3, a, b)\nSelect(2, a, b)\nScroll(2)\nendplugin\n"));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	Common::MemoryReadStream in(data, (uint32)size);
	// The pointer is tested before numWarps is called, so a null result counts as 0, and the
	// ScopedPtr frees the script even when error() throws.
	Common::ScopedPtr<Selvarium::Script> script(Selvarium::Script::load(in, 1));
	keep(script ? script->numWarps() : 0);
}
