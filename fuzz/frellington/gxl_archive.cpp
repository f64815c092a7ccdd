// A picture archive: the directory, every member's bytes, and the pictures decoded.

#include "fuzz.h"

#include "common/memstream.h"

#include "fixtures/media_writers.h"
#include "frellington/gxlarchive.h"

using namespace FrellingtonFixtures;

void Fuzz::writeSeeds(Seeds &seeds) {
	Common::Array<GxlMember> members;
	members.push_back(pcxMember("backg", solidPcx(16, 8, 3)));
	GxlMember raw;
	raw.name = "ab      ";
	raw.extension = ".dat ";
	raw.data = FrellingtonFixtures::Bytes(5, 0x42);
	members.push_back(raw);
	seeds.add("two-members", writeGxl(members));
	Common::Array<GxlMember> full;
	full.push_back(pcxMember("sitfenni", solidPcx(4, 4, 5)));
	// A base name that fills all 8 characters, which the longer-name lookup below needs.
	seeds.add("eight-character-name", writeGxl(full));
	seeds.add("empty", writeGxl(Common::Array<GxlMember>()));
	// The directory count says 900 while only two members follow.
	seeds.add("count-too-large", writeGxl(members, 900));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	// The stream takes the copy over and releases it with free(), so it must come from malloc().
	// At least one byte is asked for, because malloc(0) may return null.
	byte *copy = (byte *)malloc(size ? size : 1);
	memcpy(copy, data, size);
	Frellington::GxlArchive gxl(new Common::MemoryReadStream(copy, (uint32)size, DisposeAfterUse::YES), "fuzz.GXL");
	Common::ArchiveMemberList list;
	uint32 sum = (uint32)gxl.listMembers(list);
	for (const Common::ArchiveMemberPtr &m : list) {
		Common::ScopedPtr<Common::SeekableReadStream> s(m->createReadStream());
		if (s)
			sum += (uint32)s->size();
		const Common::String name = m->getName();
		if (name.hasSuffixIgnoreCase(".pcx")) {
			Common::ScopedPtr<Frellington::QJSurface> surface = gxl.loadSurface(name.c_str());
			if (surface)
				sum += surface->w * surface->h;
			// A longer name is found by the 8 characters the directory keeps.
			const uint32 dot = name.findLastOf('.');
			// The dot at index 8 means a base name of exactly 8 characters. For "sitfenni.pcx" the
			// name built is "sitfennixyz.pcx", which agrees with the member in its first 8
			// characters and its extension.
			if (dot == 8) {
				const Common::String longer = Common::String(name.c_str(), 8) + "xyz" + Common::String(name.c_str() + dot);
				Common::ScopedPtr<Frellington::QJSurface> again = gxl.loadSurface(longer.c_str());
				// Not finding the longer name is accepted; only a picture that was returned is
				// read.
				if (again)
					sum += again->w;
			}
		}
	}
	Fuzz::keep(sum);
}
