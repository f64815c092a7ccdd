/*
 * Loads numbered files of raw pixels and an index that cuts them into named images. The data files
 * have to be loaded before the index is read, because each image's surface points into the loaded
 * bytes and has no copy of its own. The arrays must therefore stay unchanged for as long as the
 * images are used.
 */
#include "selvarium/arn.h"

#include <string.h>

#include "common/debug.h"
#include "common/endian.h"
#include "common/ptr.h"
#include "common/stream.h"
#include "common/textconsole.h"

#include "selvarium/selvarium.h"

namespace Selvarium {

namespace {

// A 32-byte name, four rectangle sides, the file number and the size take 56 bytes; the last 4 are
// read but not used.
const uint32 kEntrySize = 60;
const uint32 kBytesPerPixel = 2;

// The pixels are stored as 16-bit little-endian values; surfaces read them in host order.
void toHostOrder(Common::Array<byte> &data) {
	for (uint32 i = 0; i + 1 < data.size(); i += 2) {
		uint16 v = READ_LE_UINT16(&data[i]);
		memcpy(&data[i], &v, 2);
	}
}

bool fitsInt16(int64 v) {
	return v >= -32768 && v <= 32767;
}

} // End of anonymous namespace

// Files count from 1 and loading stops at the first gap: without BData3.arn, BData4.arn is not
// tried. The caller owns the result, which is null when the index cannot be opened.
ARN *ARN::create() {
	Common::ScopedPtr<ARN> arn(new ARN());
	for (uint n = 1;; n++) {
		Common::String name = Common::String::format("BData%u.arn", n);
		Common::ScopedPtr<Common::SeekableReadStream> file(g_engine->open(name));
		if (!file)
			break;
		int64 size = file->size();
		debug("arn: loading %s, %ld bytes", name.c_str(), (long)size);
		Common::Array<byte> data;
		data.resize((uint32)MAX<int64>(size, 0));
		if (data.size() && file->read(data.data(), data.size()) != data.size())
			error("%s: short read of the image data", name.c_str());
		toHostOrder(data);
		// An empty file is added too, which keeps file n at position n - 1.
		arn->_data.push_back(std::move(data));
	}
	debug("loaded %u archives", arn->_data.size());

	Common::ScopedPtr<Common::SeekableReadStream> index(g_engine->open("BDataHeader.vit"));
	if (!index)
		return nullptr;
	arn->readIndex(*index);
	return arn.release();
}

void ARN::readIndex(Common::SeekableReadStream &index) {
	uint32 count = index.readUint32LE();
	uint32 version = index.readUint32LE();
	// An index cut inside its header names no image, and is told.
	if (index.eos()) {
		Common::fileWarning(index, "the image index is too short to hold its header: it names no image");
		return;
	}
	debug("arn: found %u entries, version: %u", count, version);
	uint32 offset = 0, currentFile = 0;
	for (uint32 i = 0; i < count; i++) {
		byte rec[kEntrySize];
		if (index.read(rec, kEntrySize) != kEntrySize) {
			Common::fileWarning(index, "the image index ends after %u of %u entries", i, count);
			break;
		}
		char nameBuf[33];
		// A name may fill all 32 bytes without a closing zero, so one is added.
		memcpy(nameBuf, rec, 32);
		nameBuf[32] = 0;
		Common::String name(nameBuf);
		const int32 left = (int32)READ_LE_UINT32(rec + 32), top = (int32)READ_LE_UINT32(rec + 36);
		const int32 right = (int32)READ_LE_UINT32(rec + 40), bottom = (int32)READ_LE_UINT32(rec + 44);
		const uint32 fileNo = READ_LE_UINT32(rec + 48), size = READ_LE_UINT32(rec + 52);
		// Widened first, as the difference of two 32-bit sides can overflow 32 bits.
		const int64 w = (int64)right - left, h = (int64)bottom - top;
		debug("arn: %u: %s, %s, %u bytes", i, name.c_str(),
		      Common::String::format("{%d, %d, %d, %d}", left, top, right, bottom).c_str(), size);
		// Records hold no offset: images lie one after another, so after one of 80 bytes the next
		// starts at 80. A change of file number starts again at 0.
		if (fileNo != currentFile) {
			offset = 0;
			currentFile = fileNo;
		}
		const uint32 start = offset;
		// Advanced before the checks, so a refused image still takes up its room and the next ones
		// keep their places.
		offset += size;

		// Entries that do not describe pixels inside a loaded data file are refused, so
		// no surface ever reaches past its data.
		if (fileNo < 1 || fileNo > _data.size()) {
			Common::fileWarning(index, "image %s names data file %u, which is not loaded", name.c_str(), fileNo);
			continue;
		}
		const Common::Array<byte> &data = _data[fileNo - 1];
		// The size has to match exactly: 10 x 4 pixels need 80 bytes.
		if (w < 0 || h < 0 || !fitsInt16(w) || !fitsInt16(h) || !fitsInt16(left) || !fitsInt16(top) ||
		    !fitsInt16(right) || !fitsInt16(bottom) || (int64)size != kBytesPerPixel * w * h) {
			Common::fileWarning(index, "image %s: %u bytes do not fit its rectangle", name.c_str(), size);
			continue;
		}
		if ((uint64)start + size > data.size()) {
			Common::fileWarning(index, "image %s reaches past the end of data file %u", name.c_str(), fileNo);
			continue;
		}
		Entry entry;
		entry.rect = Common::Rect((int16)left, (int16)top, (int16)right, (int16)bottom);
		entry.surface.init((int16)w, (int16)h, (int32)(kBytesPerPixel * w),
		                   size ? const_cast<byte *>(data.data() + start) : nullptr,
		                   Graphics::PixelFormat::createFormatRGB565());
		// A later image of the same name replaces the earlier one.
		_entries.setVal(name, entry);
	}
}

const ARN::Entry *ARN::get(const Common::String &name) const {
	auto it = _entries.find(name);
	return it == _entries.end() ? nullptr : &it->second;
}

} // End of namespace Selvarium
