/*
 * Decodes pictures, palettes, script programs and texts from little-endian bytes. The loaders
 * compare sizes, counts and offsets with the bytes there are before they rely on them, and report
 * a misfit through resourceDamaged. Script programs and texts start with a table that does not
 * give its own length: the first offset in it shows where it ends. The getters work on what load
 * stored, so load has to come first.
 */
#include "tormvale/resources.h"

#include "common/debug.h"
#include "common/textconsole.h"
#include "graphics/pixelformat.h"

namespace Tormvale {

namespace {

// What is left of the stream from its position.
uint32 bytesLeft(const Common::SeekableReadStream &s) {
	// Signed, so a position past the end gives 0 instead of a huge number.
	const int64 left = s.size() - s.pos();
	return left > 0 ? (uint32)left : 0;
}

} // End of anonymous namespace

Common::String readString(Common::ReadStream &stream, uint32 maxLength) {
	Common::String s;
	for (;;) {
		const byte c = stream.readByte();
		if (c == 0 || stream.eos() || stream.err())
			break;
		// Characters past maxLength are still read, which leaves the stream behind the zero byte,
		// where the next string begins.
		if (s.size() < maxLength)
			s += (char)c;
	}
	return s;
}

PictureResource::~PictureResource() {
	// A Graphics::Surface does not free its pixels by itself.
	_surface.free();
}

void PictureResource::load(Common::MemoryReadStream &source) {
	const uint16 width = source.readUint16LE();
	const uint16 height = source.readUint16LE();
	debug(1, "PictureResource::load() width = %d; height = %d", width, height);
	// The product is taken in 64 bits, since two 16-bit sides can overflow an int. A 640 x 480
	// picture needs 307,200 bytes after its 4-byte header.
	if (source.eos() || (uint64)width * height > bytesLeft(source))
		resourceDamaged("PictureResource::load() A %d x %d picture does not fit in %d bytes", width, height, (int)source.size());
	// A surface holds at most 32767 pixels a side.
	if (width > 0x7FFF || height > 0x7FFF)
		resourceDamaged("PictureResource::load() A %u x %u picture is larger than a picture can be", width, height);
	if ((uint32)width * height > kMaxPixels)
		resourceDamaged("PictureResource::load() A %u x %u picture has more pixels than a picture can have (%u)", width,
		                height, kMaxPixels);
	_surface.create((int16)width, (int16)height, Graphics::PixelFormat::createFormatCLUT8());
	// A surface without pixel memory, as for a side of 0, has no rows to fill.
	if (!_surface.getPixels())
		return;
	// Read row by row, because a surface's rows may lie further apart than the width.
	for (int y = 0; y < height; y++)
		source.read(_surface.getBasePtr(0, y), width);
}

void PaletteResource::load(Common::MemoryReadStream &source) {
	if (source.size() < 768)
		resourceDamaged("PaletteResource::load() A palette needs 768 bytes, not %d", (int)source.size());
	source.read(_palette, 768);
}

void ScriptResource::load(Common::MemoryReadStream &source) {
	const uint32 size = source.size();
	Common::Array<uint32> offsets;
	do {
		if (bytesLeft(source) < 2)
			resourceDamaged("ScriptResource::load() The script table runs past the end (%u bytes)", size);
		// Offsets are stored in 2-byte words, and the table ends where the first script starts.
		// Words 3, 10 and 20 mean scripts at 6, 20 and 40; after the third word the position is 6
		// and the loop ends.
		const uint32 offset = 2 * (uint32)source.readUint16LE();
		if (offset > size)
			resourceDamaged("ScriptResource::load() Script %u starts at %u, beyond the end (%u bytes)", offsets.size(), offset, size);
		offsets.push_back(offset);
	} while ((uint32)source.pos() < offsets[0]);
	const uint32 first = offsets[0];
	for (uint32 i = 0; i < offsets.size(); i++) {
		// Without this test the subtraction below would wrap for an offset smaller than the first.
		// With offsets 6, 20 and 40 the stored ones become 0, 14 and 34.
		if (offsets[i] < first)
			resourceDamaged("ScriptResource::load() Script %u starts at %u, inside the script table", i, offsets[i]);
	}
	source.seek(first);
	_code.resize(size - first);
	if (!_code.empty())
		source.read(_code.data(), _code.size());
	_scripts.clear();
	for (uint32 o : offsets)
		_scripts.push_back(o - first);
	debug(8, "script count = %d", (int)_scripts.size());
}

const byte *ScriptResource::getScript(int16 index) const {
	if (index < 0 || (uint)index >= _scripts.size())
		error("%s: ScriptResource::getScript() No script %d (%u scripts)", getOrigin().c_str(), index, _scripts.size());
	return _code.data() + _scripts[index];
}

uint32 ScriptResource::getScriptSize(int16 index) const {
	// Called for its range check alone, which stops the game on a bad index.
	getScript(index);
	return _code.size() - _scripts[index];
}

const Common::String &TextItem::getChunkLineString(uint chunkIndex, uint lineIndex) const {
	static const Common::String empty;
	if (chunkIndex >= chunks.size() || lineIndex >= chunks[chunkIndex].size())
		return empty;
	return chunks[chunkIndex][lineIndex];
}

void TextResource::load(Common::MemoryReadStream &source) {
	const uint32 size = source.size();
	Common::Array<uint32> offsets;
	_names.clear();
	_itemIndex.clear();
	_items.clear();
	// The directory runs up to the sound pak name, 9 bytes before the first item's data.
	for (;;) {
		// A directory entry takes 11 bytes: a 7-byte name and a 4-byte offset.
		if (bytesLeft(source) < 11)
			resourceDamaged("TextResource::load() The item directory runs past the end (%u bytes)", size);
		char name[8];
		source.read(name, 7);
		name[7] = 0;
		const uint32 v = source.readUint32LE();
		// The stored number is one more than the position, so 101 means byte 100 and 0 cannot
		// occur.
		if (v == 0 || v - 1 > size)
			resourceDamaged("TextResource::load() Item %s starts at %u, beyond the end (%u bytes)", name, v - 1, size);
		debug(8, "[%s] -> %08X", name, v - 1);
		offsets.push_back(v - 1);
		_names.push_back(name);
		if (offsets[0] < 9 + (uint32)source.pos())
			resourceDamaged("TextResource::load() The item directory does not end before the first item's data");
		// With one item, the directory ends at 11 and the data starts at 20, so 20 - 9 = 11 ends
		// the loop; with two items the data starts at 31.
		if ((uint32)source.pos() == offsets[0] - 9)
			break;
	}
	char pak[10];
	source.read(pak, 9);
	pak[9] = 0;
	_soundPakName = pak;
	debug(8, "_soundPakName = %s", _soundPakName.c_str());

	uint64 budget = size;
	if (!readSharedRecords(source, offsets, budget, _items, _itemIndex,
	                       [this](Common::SeekableReadStream &s) { return loadItem(s); })) {
		// The names whose data could not be read are dropped with it.
		_names.resize(_itemIndex.size());
		setNotReadWhole();
	}
}

TextItem *TextResource::loadItem(Common::SeekableReadStream &source) {
	// readSharedRecords adds to _itemIndex after a record is read, so its size is now the number
	// of the entry being read.
	const Common::String &name = _names[_itemIndex.size()];
	Common::ScopedPtr<TextItem> item(new TextItem());
	if (bytesLeft(source) < 5)
		resourceDamaged("TextResource::load() Item %s runs past the end", name.c_str());
	item->hasSpeech = source.readByte() != 0;
	item->pakSlot = source.readSint16LE();
	debug(8, "hasSpeech = %d; pakSlot = %d", item->hasSpeech, item->pakSlot);
	// The first word is the length of the chunk table in bytes, itself included: 6 means three
	// chunks and 4 more bytes to skip. The chunks are then read one after another, without using
	// the offsets.
	const uint32 count = source.readUint16LE() / 2;
	if (count == 0 || 2 * (count - 1) > bytesLeft(source))
		resourceDamaged("TextResource::load() Item %s has a damaged chunk table", name.c_str());
	source.skip(2 * (count - 1));
	for (uint32 c = 0; c < count; c++) {
		if (bytesLeft(source) < 1)
			resourceDamaged("TextResource::load() Item %s runs past the end", name.c_str());
		const byte lines = source.readByte();
		Common::StringArray chunk;
		for (int l = 0; l < lines; l++) {
			if (bytesLeft(source) < 1)
				resourceDamaged("TextResource::load() Item %s runs past the end", name.c_str());
			chunk.push_back(readString(source));
			// A line must end in a zero byte; one cut off by the end of the data is refused.
			if (source.eos())
				resourceDamaged("TextResource::load() Item %s runs past the end", name.c_str());
		}
		item->chunks.push_back(chunk);
	}
	return item.release();
}

const TextItem &TextResource::getText(const Common::String &name) const {
	static const TextItem empty;
	const int16 index = getIndex(name);
	return index >= 0 ? getText((uint)index) : empty;
}

int16 TextResource::getIndex(const Common::String &name) const {
	// Names are compared in directory order, so the first of two equal names wins.
	for (uint32 i = 0; i < _names.size(); i++) {
		if (_names[i] == name)
			return (int16)i;
	}
	return -1;
}

} // End of namespace Tormvale
