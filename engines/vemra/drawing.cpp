// Scene drawing: the dirty list of world rectangles, the redraw of each rectangle (background,
// then the graphic objects back to front) and the load of frame images on first use.

#include "vemra/vemra.h"

#include <utility>

#include "common/textconsole.h"
#include "graphics/screen.h"

#include "vemra/blitter.h"

namespace Vemra {

namespace {

const uint32 kDrawListSize = 1024;
// The most rectangles the dirty list holds apart (as many as objects are drawn).
const uint32 kMostDirtyRects = 1024;

} // End of anonymous namespace

void VemraEngine::addDirtRectOnObject(const Object &o) {
	if (!o.imagePos || !o.imagePos->image)
		return;
	const Graphics::Surface &s = o.imagePos->image->surface;
	int16 x = o.pixelPos.x, y = o.pixelPos.y;
	if (o.flags & kObjPixelPlaced) {
		x -= o.imagePos->x;
		y -= o.imagePos->y;
	}
	addDirtyRect(Common::Rect(x, y, x + s.w, y + s.h));
}

void VemraEngine::addDirtyRect(const Common::Rect &r) {
	if (dirtyRects.empty()) {
		dirtyRects.push_back(r);
		return;
	}
	uint32 found = dirtyRects.size();
	for (uint32 i = 0; i < dirtyRects.size(); i++) {
		dirtyRectTests++;
		if (dirtyRects[i].intersects(r)) {
			found = i;
			break;
		}
	}
	if (found == dirtyRects.size()) {
		if (dirtyRects.size() < kMostDirtyRects) {
			dirtyRects.push_back(r);
			return;
		}
		// A list this long is redrawn as the one rectangle around it: each addition would
		// otherwise search more rectangles than a screen of moving objects ever makes.
		Common::Rect all = r;
		for (const Common::Rect &d : dirtyRects)
			all.extend(d);
		dirtyRects.clear();
		dirtyRects.push_back(all);
		return;
	}
	dirtyRects[found].extend(r);
	// The merge pass joins, again and again, the pair of rectangles from index 1 on that it meets
	// first going down the list (the later one into the earlier), until none overlaps. Before
	// this addition no two of them overlapped: each pass finds the grown rectangle in its pair,
	// so only its overlaps are looked for, the same pairs in the same order. The first
	// rectangle takes no part in the pass.
	uint32 grown = found;
	while (grown >= 1) {
		uint32 k = dirtyRects.size() - 1;
		for (; k > grown; k--) {
			dirtyRectTests++;
			if (dirtyRects[grown].intersects(dirtyRects[k]))
				break;
		}
		if (k > grown) {
			dirtyRects[grown].extend(dirtyRects[k]);
			dirtyRects.remove_at(k);
			continue;
		}
		uint32 j = grown - 1;
		for (; j >= 1; j--) {
			dirtyRectTests++;
			if (dirtyRects[j].intersects(dirtyRects[grown]))
				break;
		}
		if (j < 1)
			break;
		dirtyRects[j].extend(dirtyRects[grown]);
		dirtyRects.remove_at(grown);
		grown = j;
	}
}

bool VemraEngine::loadImage(Image *image) {
	if (!image)
		return false;
	if (image->loaded)
		return true;
	if (image->offset < 0 || image->failed)
		return false;
	// An image that does not load is told once and not read again at the next frame.
	const char *fault = readImage(image);
	if (!fault)
		return true;
	image->failed = true;
	image->pixels.clear();
	warning("The image of %d x %d pixels at %d of the run file %s %s", image->surface.w, image->surface.h,
	        image->offset, getRunFile().c_str(), fault);
	return false;
}

const char *VemraEngine::readImage(Image *image) {
	if (image->surface.w < 0 || image->surface.h < 0)
		return "has a negative size";
	const uint32 w = (uint32)image->surface.w, h = (uint32)image->surface.h;
	const uint32 pixelCount = w * h;
	if (!gameFile.isOpen() || !gameFile.seek(image->offset, SEEK_SET))
		return "lies outside the file";
	uint32 skip = 0;
	if (image->packedSize == 0) {
		if ((int64)pixelCount > gameFile.size() - image->offset)
			return "runs past the end of the file";
		image->pixels.resize((pixelCount + 16) & ~15u);
		if (gameFile.read(image->pixels.data(), pixelCount) != pixelCount)
			return "cannot be read";
	} else {
		if ((int64)image->packedSize > gameFile.size() - image->offset)
			return "runs past the end of the file";
		// The unpacked data, its width and height before the pixels, must fit in what the
		// packed bytes can give before room is made for it.
		if ((uint64)pixelCount + 4 > GameFile::maxUnpackedSize(image->packedSize))
			return "is larger than its packed bytes can hold";
		Common::Array<byte> packed;
		packed.resize(image->packedSize);
		if (gameFile.read(packed.data(), image->packedSize) != image->packedSize)
			return "cannot be read";
		image->pixels.resize((pixelCount + 20) & ~15u);
		memset(image->pixels.data(), 0, image->pixels.size());
		if (!GameFile::decompress(&packed, &image->pixels))
			return "does not unpack";
		// The unpacked data begins with the image's width and height.
		skip = 4;
	}
	image->surface.init((int16)w, (int16)h, (int16)w, image->pixels.data() + skip,
	                    Graphics::PixelFormat::createFormatCLUT8());
	image->loaded = true;
	return nullptr;
}

void VemraEngine::doDraw() {
	if (dirtyRects.empty() || !screen)
		return;
	const int32 s = currentScreen == -1 ? 0 : currentScreen;
	Common::Array<Object *> list;
	list.reserve(kDrawListSize);
	for (uint32 i = 0; i < objects.size(); i++) {
		if (!objects[i].isGraphicObject())
			continue;
		if (list.size() == kDrawListSize) {
			warnOnce(kFaultDrawList, "More than %u graphic objects to draw", kDrawListSize);
			break;
		}
		list.push_back(&objects[i]);
	}
	for (uint32 k = 0; k + 1 < list.size(); k++)
		for (uint32 l = k + 1; l < list.size(); l++)
			if (list[k]->priority < list[l]->priority)
				std::swap(list[k], list[l]);

	Graphics::Surface *target = screen->surfacePtr();
	// Rectangles are 16-bit: the scroll position counts in its low 16 bits.
	const int16 sx = (int16)(uint16)(uint32)scrollX, sy = (int16)(uint16)(uint32)scrollY;
	for (const Common::Rect &r : dirtyRects) {
		Common::Rect v = r;
		v.translate((int16)(0 - sx), (int16)(0 - sy));
		v.clip(screen->getBounds());
		if (v.isEmpty())
			continue;
		Common::Rect w = v;
		w.translate(sx, sy);
		if ((uint32)s < gameScreens.size() && gameScreens[s].loaded) {
			const Graphics::Surface bg = gameScreens[s].background();
			Common::Rect from = w;
			from.clip(Common::Rect(bg.w, bg.h));
			if (!from.isEmpty())
				screen->blitFrom(bg, from, Common::Point(v.left + (from.left - w.left), v.top + (from.top - w.top)));
		}
		for (Object *o : list) {
			if (!o->imagePos || !loadImage(o->imagePos->image))
				continue;
			const Graphics::Surface &img = o->imagePos->image->surface;
			int16 x = (int16)(o->pixelPos.x - sx), y = (int16)(o->pixelPos.y - sy);
			if (o->flags & kObjPixelPlaced) {
				x -= o->imagePos->x;
				y -= o->imagePos->y;
			}
			const Common::Rect d(x, y, x + img.w, y + img.h);
			if (!d.intersects(v))
				continue;
			const Common::Rect c = d.findIntersectingRect(v);
			const Common::Rect src(c.left - d.left, c.top - d.top, c.right - d.left, c.bottom - d.top);
			const unsigned flip = ((o->flags & kObjMirrorX) ? 1 : 0) + ((o->flags & kObjMirrorY) ? 2 : 0);
			Blitter::blit(&img, src, target, c, flip);
		}
		if (!pendingTransition)
			screen->addDirtyRect(v);
	}
	if (pendingTransition)
		updateScreen(true, Common::Rect(0, 0, fieldSize.x, fieldSize.y));
	pendingTransition = 0;
	dirtyRects.clear();
	screen->update();
}

} // End of namespace Vemra
