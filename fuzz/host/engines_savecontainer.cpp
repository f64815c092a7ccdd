#include "fuzz.h"

#include "common/memstream.h"
#include "common/ptr.h"
#include "engines/savecontainer.h"
#include "graphics/surface.h"
#include "graphics/thumbnail.h"

void Fuzz::writeSeeds(Seeds &seeds) {
	ExtendedSavegameHeader h;
	h.engineId = "testgame";
	h.description = "In the hall";
	h.year = 2026;
	h.month = 3;
	h.day = 14;
	h.hour = 9;
	h.minute = 26;
	h.playTime = 123456;
	Common::MemoryWriteStreamDynamic plain(DisposeAfterUse::YES);
	SaveContainer::writeHeader(plain, h);
	plain.writeString("payload");
	seeds.add("plain", Bytes(plain.getData(), plain.getData() + plain.size()));

	Graphics::Surface thumb;
	thumb.create(8, 6, Graphics::PixelFormat::createFormatRGB565());
	Common::MemoryWriteStreamDynamic t(DisposeAfterUse::YES);
	Graphics::saveThumbnail(t, thumb);
	thumb.free();
	h.thumbnailData = Common::Array<byte>(t.getData(), t.size());
	h.isAutosave = true;
	Common::MemoryWriteStreamDynamic ext(DisposeAfterUse::YES);
	ext.writeString("ENGINE-OWN-DATA");
	const uint32 offset = (uint32)ext.pos();
	SaveContainer::writeHeader(ext, h);
	ext.writeUint32BE(SaveContainer::kTrailerMagic);
	ext.writeUint32BE(offset);
	seeds.add("extended-thumbnail", Bytes(ext.getData(), ext.getData() + ext.size()));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	Common::MemoryReadStream in(data, (uint32)size);
	ExtendedSavegameHeader h;
	if (SaveContainer::findHeader(in, h, false)) {
		Common::ScopedPtr<Graphics::Surface> thumbnail(h.thumbnail);
		if (thumbnail) {
			keep(thumbnail->w * thumbnail->h);
			thumbnail->free();
		}
	}
	in.seek(0);
	ExtendedSavegameHeader again;
	keep(SaveContainer::readHeader(in, again, true, "testgame"));
}
