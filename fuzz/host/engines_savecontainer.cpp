#include "fuzz.h"

#include "common/memstream.h"
#include "common/ptr.h"
#include "common/savefile.h"
#include "engines/savecontainer.h"
#include "graphics/surface.h"
#include "graphics/thumbnail.h"

#include <stdlib.h>

namespace {

// One save file, the input, whose start is given as the first bytes of it alone (as the host's
// folder gives it), so the read from a file's start is checked against the read of it whole.
class OneSaveFile : public Common::SaveFileManager {
public:
	OneSaveFile(const byte *data, uint32 size) : _data(data), _size(size) {}
	Common::OutSaveFile *openForSaving(const Common::String &, bool) override { return nullptr; }
	Common::InSaveFile *openForLoading(const Common::String &) override {
		return new Common::MemoryReadStream(_data, _size);
	}
	Common::InSaveFile *openForLoadingStart(const Common::String &, uint32 headSize, int64 &fileSize) override {
		fileSize = _size;
		return new Common::MemoryReadStream(_data, MIN(headSize, _size));
	}
	bool removeSavefile(const Common::String &) override { return false; }
	Common::StringArray listSavefiles(const Common::String &) override { return Common::StringArray(); }

private:
	const byte *_data;
	uint32 _size;
};

} // End of anonymous namespace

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
	// A save longer than the start a list of saves reads of it.
	Bytes longer(plain.getData(), plain.getData() + plain.size());
	longer.resize(longer.size() + 6000, 0x5A);
	seeds.add("long-payload", longer);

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
	// The same behind more of the engine's data than the start a list of saves reads.
	Common::MemoryWriteStreamDynamic far(DisposeAfterUse::YES);
	for (int i = 0; i < 6000; i++)
		far.writeByte(0x5A);
	SaveContainer::writeHeader(far, h);
	far.writeUint32BE(SaveContainer::kTrailerMagic);
	far.writeUint32BE(6000);
	seeds.add("extended-far", Bytes(far.getData(), far.getData() + far.size()));

	// A thumbnail that reaches past the start a list of saves reads, in front of the payload.
	thumb.create(64, 48, Graphics::PixelFormat::createFormatRGB565());
	Common::MemoryWriteStreamDynamic big(DisposeAfterUse::YES);
	Graphics::saveThumbnail(big, thumb);
	thumb.free();
	h.thumbnailData = Common::Array<byte>(big.getData(), big.size());
	Common::MemoryWriteStreamDynamic thumbnailed(DisposeAfterUse::YES);
	SaveContainer::writeHeader(thumbnailed, h);
	thumbnailed.writeString("payload");
	seeds.add("thumbnail-past-the-start", Bytes(thumbnailed.getData(), thumbnailed.getData() + thumbnailed.size()));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	Common::MemoryReadStream in(data, (uint32)size);
	ExtendedSavegameHeader h;
	OneSaveFile saves(data, (uint32)size);
	if (SaveContainer::findHeader(in, h, false)) {
		Common::ScopedPtr<Graphics::Surface, Graphics::SurfaceDeleter> thumbnail(h.thumbnail);
		if (thumbnail)
			keep(thumbnail->w * thumbnail->h);
		// The thumbnail decoded from the few bytes the file-name reader takes is the same.
		ExtendedSavegameHeader decoded;
		if (!SaveContainer::findHeader(saves, "game.000", decoded, false))
			abort();
		Common::ScopedPtr<Graphics::Surface, Graphics::SurfaceDeleter> other(decoded.thumbnail);
		if (decoded.description != h.description || (bool)other != (bool)thumbnail)
			abort();
		if (thumbnail && (other->w != thumbnail->w || other->h != thumbnail->h || other->format != thumbnail->format))
			abort();
		for (int y = 0; thumbnail && thumbnail->w && y < thumbnail->h; y++)
			if (memcmp(other->getBasePtr(0, y), thumbnail->getBasePtr(0, y), thumbnail->w * thumbnail->format.bytesPerPixel))
				abort();
	}
	in.seek(0);
	ExtendedSavegameHeader again;
	keep(SaveContainer::readHeader(in, again, true, "testgame"));

	// The fields found from the file's start are those found from the whole of it.
	in.seek(0);
	ExtendedSavegameHeader whole, start;
	const bool foundWhole = SaveContainer::findHeaderFields(in, whole);
	const bool foundStart = SaveContainer::findHeaderFields(saves, "game.000", start);
	if (foundWhole != foundStart || (foundWhole && (whole.description != start.description ||
	                                                whole.playTime != start.playTime)))
		abort();
	// So is the header with its thumbnail's bytes.
	in.seek(0);
	ExtendedSavegameHeader wholeThumb, startThumb;
	const bool foundWholeThumb = SaveContainer::findHeader(in, wholeThumb, true);
	const bool foundStartThumb = SaveContainer::findHeader(saves, "game.000", startThumb, true);
	if (foundWholeThumb != foundStartThumb || (foundWholeThumb && (wholeThumb.description != startThumb.description ||
	                                                                wholeThumb.thumbnailData != startThumb.thumbnailData)))
		abort();
	// The header at the file's start and where its payload begins, read from its first bytes.
	in.seek(0);
	ExtendedSavegameHeader atStart, fromStart;
	int64 payloadAt = -1;
	const bool foundAtStart = SaveContainer::readHeaderFields(in, atStart);
	if (foundAtStart != SaveContainer::readHeaderFields(saves, "game.000", fromStart, payloadAt) ||
	    (foundAtStart && (fromStart.description != atStart.description || payloadAt != in.pos())))
		abort();
}
