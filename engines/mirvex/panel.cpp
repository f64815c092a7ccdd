#include "mirvex/panel.h"

#include "common/stream.h"
#include "common/textconsole.h"

#include <string.h>

namespace Mirvex {

namespace {

// Whether n more bytes can be read from the stream.
bool fits(Common::SeekableReadStreamEndian &in, uint64 n) {
	const int64 left = in.size() - in.pos();
	return left >= 0 && (uint64)left >= n;
}

// The largest side of a panel picture and the longest row of its bytes. Panels are 416 x 264
// pixels and their pictures lie inside them; a picture is kept as a surface of 4 bytes a pixel,
// so two 16-bit sides would ask for 4 GB from a file of one megabyte of run-length pairs.
const int kMostPictureSide = 2048;

} // End of anonymous namespace

Common::Rect readPanelRect(Common::SeekableReadStreamEndian &in, bool mac) {
	int16 v[4];
	for (int16 &x : v)
		x = in.readSint16();
	const int16 left = mac ? v[1] : v[0], top = mac ? v[0] : v[1];
	const int16 right = mac ? v[3] : v[2], bottom = mac ? v[2] : v[3];
	if (left > right || top > bottom)
		return Common::Rect(0, 0, 0, 0);
	return Common::Rect(left, top, right, bottom);
}

void unpackPanelRuns(const byte *packed, uint32 packedSize, byte *out, uint32 outSize) {
	// The pairs with 8 zero bytes after them, as the scratch buffer of the game holds them.
	Common::Array<byte> scratch;
	scratch.resize(packedSize + 8);
	if (packedSize)
		memcpy(scratch.data(), packed, packedSize);
	uint32 p = 0, written = 0;
	while (written < outSize) {
		if (scratch[p] == 0) {
			p += 2;
			// Past the last pair (and the zeros after it) there is nothing more to copy.
			if (p + 1 >= scratch.size())
				break;
		}
		out[written++] = scratch[p + 1];
		scratch[p]--;
	}
	if (written < outSize)
		memset(out + written, 0, outSize - written);
}

Common::ScopedPtr<Image> readPanelImage(Common::SeekableReadStreamEndian &in, bool mac) {
	Common::ScopedPtr<Image> img(new Image());
	if (mac) {
		in.readUint32();
		img->rowBytes = in.readSint16();
		const Common::Rect r = readPanelRect(in, mac);
		img->width = r.width();
		img->height = r.height();
		img->align = 0;
		img->bits = 1;
		img->planes = 1;
	} else {
		img->width = in.readSint16();
		img->height = in.readSint16();
		img->align = in.readSint16();
		img->rowBytes = in.readSint16();
		img->bits = (int8)in.readByte();
		img->planes = (int8)in.readByte();
	}
	const uint16 packedFlag = in.readUint16();
	const uint32 size = in.readUint32();
	const uint32 unpacked = packedFlag ? in.readUint32() : size;
	if (in.err() || in.eos() || img->rowBytes < 0 || img->height < 0 || img->width < 0 || !fits(in, size))
		return Common::ScopedPtr<Image>();
	// Drawing and the hit test read rowBytes x height bytes of each plane: data that hold less
	// make the file damaged.
	const uint64 needed = (uint64)img->rowBytes * (uint64)img->height * (img->planes == 2 ? 2 : 1);
	if (unpacked < needed)
		return Common::ScopedPtr<Image>();
	// Drawing reads pixel x of a row from byte x / 8: a row of rowBytes bytes holds no more than
	// 8 x rowBytes pixels. A wider picture would be drawn from bytes it does not have.
	if (img->height > 0 && img->width > 8 * (int)img->rowBytes) {
		Common::fileWarning(in, "a panel picture of %d x %d pixels does not fit its rows of %d bytes", img->width, img->height,
		                    img->rowBytes);
		return Common::ScopedPtr<Image>();
	}
	if (img->width > kMostPictureSide || img->height > kMostPictureSide || img->rowBytes > kMostPictureSide) {
		Common::fileWarning(in, "a panel picture of %d x %d pixels in rows of %d bytes is larger than a panel can show (%d)", img->width,
		                    img->height, img->rowBytes, kMostPictureSide);
		return Common::ScopedPtr<Image>();
	}
	Common::Array<byte> raw;
	raw.resize(size);
	if (size && in.read(raw.data(), size) != size)
		return Common::ScopedPtr<Image>();
	if (!packedFlag) {
		img->data = std::move(raw);
		return img;
	}
	// No pair gives more than 256 bytes: a larger unpacked size cannot be right.
	if ((uint64)unpacked > ((uint64)size + 8) / 2 * 256)
		return Common::ScopedPtr<Image>();
	// Nothing reads past the planes' rows: the rest of a larger unpacked size is not made.
	img->data.resize((uint32)needed);
	unpackPanelRuns(raw.data(), size, img->data.data(), (uint32)needed);
	return img;
}

bool readPanelFile(Common::SeekableReadStreamEndian &in, bool mac, PanelFile &out) {
	if (in.read(out.topPattern, 8) != 8 || in.read(out.bottomPattern, 8) != 8)
		return false;
	out.patternSplit = in.readSint16();
	out.hasBackground = in.readUint16() != 0;
	if (out.hasBackground) {
		out.backgroundBounds = readPanelRect(in, mac);
		out.backgroundRect = readPanelRect(in, mac);
		out.backgroundMask = readPanelImage(in, mac);
		if (!out.backgroundMask)
			return false;
		out.backgroundImage = readPanelImage(in, mac);
		if (!out.backgroundImage)
			return false;
	}
	const int16 pictureCount = in.readSint16();
	in.readUint16();
	for (int i = 0; i < pictureCount; i++) {
		Common::ScopedPtr<Sprite> s(new Sprite());
		s->image = readPanelImage(in, mac);
		if (!s->image)
			return false;
		s->mask = readPanelImage(in, mac);
		if (!s->mask)
			return false;
		s->extraFlag = in.readUint16() != 0;
		s->box = readPanelRect(in, mac);
		s->extraRect = readPanelRect(in, mac);
		if (in.err() || in.eos())
			return false;
		out.pictures.push_back(std::move(s));
	}
	const int16 spriteCount = in.readSint16();
	in.readUint16();
	for (int i = 0; i < spriteCount; i++) {
		Common::ScopedPtr<ComplexSprite> s(new ComplexSprite());
		const int16 frames = in.readSint16();
		if (frames > 0 && !fits(in, (uint64)frames * 6))
			return false;
		for (int f = 0; f < frames; f++) {
			ComplexSprite::SubObject o;
			o.spriteIndex = in.readSint16();
			o.xoff = in.readSint16();
			o.yoff = in.readSint16();
			s->frames.push_back(o);
		}
		s->bounds = readPanelRect(in, mac);
		s->extraFlag = in.readUint16() != 0;
		s->current = in.readSint16();
		s->xloc = in.readSint16();
		s->yloc = in.readSint16();
		s->extra1 = in.readSint16();
		s->extra2 = in.readSint16();
		s->extra3 = in.readSint16();
		s->type = in.readByte();
		s->frozen = in.readByte();
		s->locked = in.readByte();
		s->link = in.readSint16();
		s->key = in.readSint16();
		s->lock = in.readSint16();
		if (in.err() || in.eos())
			return false;
		s->onoff = true;
		out.sprites.push_back(std::move(s));
	}
	return !in.err();
}

int getAnimationStateCount(const Common::Array<Common::ScopedPtr<ComplexSprite>> &sprites, int n) {
	if (n < 1 || n > (int)sprites.size())
		return 1;
	return MAX(1, (int)sprites[n - 1]->frames.size());
}

} // End of namespace Mirvex
