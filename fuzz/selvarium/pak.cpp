// Packed files: the whole input is the packed file.

#include "fuzz.h"

#include "common/memstream.h"
#include "common/ptr.h"

#include "fixtures/archive_writers.h"
#include "selvarium/pak.h"

using SelvariumTest::bytesOf;
using SelvariumTest::packFile;
using SelvariumTest::pakFile;

void Fuzz::writeSeeds(Seeds &seeds) {
	SelvariumTest::Bytes plain;
	// 251 is prime and does not divide 7919, so the first 251 bytes are all different and the
	// pattern then starts over.
	for (int i = 0; i < 400; i++)
		plain.push_back((byte)((i * 7919) % 251));
	// The first 300 bytes come again 400 places later, giving the packer long repeats.
	for (int i = 0; i < 300; i++)
		plain.push_back(plain[i]);
	seeds.add("far-references", packFile(plain, "intro.vr"));
	seeds.add("short-reference", pakFile(SelvariumTest::Bytes({ 0x02, 'a', 'b', 'c', 0xC4, 0x02 }), 8));
	seeds.add("text", packFile(bytesOf("[warp]=a.vr\n[warp]=b.vr\n[test]=-1\nset a=1\n"), "script.lst"));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	Common::MemoryReadStream in(data, (uint32)size);
	Common::String name;
	Common::ScopedPtr<Common::SeekableReadStream> out(Selvarium::unpack(in, &name));
	if (!out)
		return;
	byte buf[256];
	uint32 sum = name.size();
	// The unpacked size is not asked for; reading goes on until nothing comes: 700 bytes arrive as
	// 256, 256, 188 and then 0.
	for (;;) {
		const uint32 n = out->read(buf, sizeof(buf));
		if (!n)
			break;
		for (uint32 i = 0; i < n; i++)
			sum += buf[i];
	}
	keep(sum);
}
