#ifndef TORMVALE_RESOURCES_H
#define TORMVALE_RESOURCES_H

// Pictures, palettes, script programs and texts. Each copies what it keeps from the resource's
// bytes; data that does not fit its layout stops the game with the class's message.

#include "common/array.h"
#include "common/str.h"
#include "common/str-array.h"
#include "graphics/surface.h"

#include "tormvale/resource_manager.h"

namespace Tormvale {

// The bytes up to the first zero byte (read too), at most maxLength of them kept.
Common::String readString(Common::ReadStream &stream, uint32 maxLength = 1024);

class PictureResource : public BaseResource {
public:
	// The most pixels a picture may have. Pictures are the scenes' backgrounds, seen through the
	// 640 x 316 game area and scrolled past it; 16 M pixels (32,767 x 512, 4,096 x 4,096) is
	// far more than a scene shows, and a size the 32-bit target holds.
	static const uint32 kMaxPixels = 1u << 24;
	static const uint32 kMaxBytes = 4 + kMaxPixels;

	~PictureResource() override;
	void load(Common::MemoryReadStream &source) override;
	Graphics::Surface *getSurface() { return &_surface; }

private:
	Graphics::Surface _surface;
};

class PaletteResource : public BaseResource {
public:
	void load(Common::MemoryReadStream &source) override;
	const byte *getPalette() const { return _palette; }

private:
	byte _palette[768];
};

class ScriptResource : public BaseResource {
public:
	void load(Common::MemoryReadStream &source) override;
	const byte *getScript(int16 index) const;
	int16 getCount() const { return (int16)_scripts.size(); }
	// The bytes from script index's start to the end of the program.
	uint32 getScriptSize(int16 index) const;
	const byte *getCodeEnd() const { return _code.data() + _code.size(); }

private:
	Common::Array<byte> _code;
	Common::Array<uint32> _scripts; // offsets into _code
};

// The data of a text item; items whose directory entries point at the same data share it.
struct TextItem {
	bool hasSpeech;
	int16 pakSlot;
	Common::Array<Common::StringArray> chunks;

	TextItem() : hasSpeech(false), pakSlot(-1) {}
	// An empty string for a chunk or line the item does not have.
	const Common::String &getChunkLineString(uint chunkIndex, uint lineIndex) const;
};

class TextResource : public BaseResource {
public:
	void load(Common::MemoryReadStream &source) override;
	const Common::String &getSoundPakName() const { return _soundPakName; }
	uint getCount() const { return _names.size(); }
	const TextItem &getText(uint index) const { return *_items[_itemIndex[index]]; }
	const Common::String &getName(uint index) const { return _names[index]; }
	// The item of that name; an empty item when there is none.
	const TextItem &getText(const Common::String &name) const;
	int16 getIndex(const Common::String &name) const;

private:
	TextItem *loadItem(Common::SeekableReadStream &source);

	// The directory's names in order, and for each the number of its data in _items.
	Common::StringArray _names;
	Common::Array<uint32> _itemIndex;
	Common::Array<Common::ScopedPtr<TextItem> > _items;
	Common::String _soundPakName;
};

} // End of namespace Tormvale

#endif
