/*
 * Answers whether a raw pointer lies inside a loaded library member, and turns picture, colour-map
 * and colour-cycle records into the structures the platform layer takes. The record readers ask
 * readable() before they touch a record, and that walks the open libraries through
 * loadedMemberAt(). Pixel and cycle references are handles, so they go through getResolvedPtr()
 * and may come back null. Complaints about short members are kept by address and must be dropped
 * with forgetToldFaults() when a block is released. A few rectangle, palette, cursor and file-path
 * helpers stand beside these.
 */
#include <string.h>

#include "common/endian.h"
#include "common/file.h"
#include "common/textconsole.h"

#include "quon/cdi/compositor.h"
#include "quon/quon.h"
#include "quon/xplib/xplib.h"

namespace Quon {

namespace {

const int kPictureFlags = 0;
const int kPictureX = 6;
const int kPictureY = 8;
const uint16 kPictureRle = 0x0100;
const uint16 kPictureTransparent = 0x0002;
// A colour-cycle set begins with its four slots' kind words; a cycle spec holds its first and
// last entry, its delay and its direction.
const uint32 kCycleKindBytes = 8;
const uint32 kCycleSpecBytes = 6;

int16 field16(const byte *p, int offset) {
	return (int16)READ_UINT16(p + offset);
}

} // End of anonymous namespace

const QUONMemberEntry *QuonEngine::loadedMemberAt(const byte *pointer, const QUONLib **holder) const {
	// A member that holds the pointer wins over one it only ends.
	const QUONMemberEntry *ends = nullptr;
	const QUONLib *endsLib = nullptr;
	_memberSearches++;
	for (const Common::ScopedPtr<QUONLib> &lib : _openLibs) {
		for (const QUONGroupEntry &group : lib->groups) {
			if (!group.directory)
				continue;
			for (const QUONMemberEntry &m : group.members) {
				if (!m.data || pointer < m.data || pointer > m.data + m.size)
					continue;
				if (pointer < m.data + m.size) {
					if (holder)
						*holder = lib.get();
					return &m;
				}
				// A match on the end alone does not stop the search. With one member at 0x1000 of
				// 0x20 bytes and another starting at 0x1020, the pointer 0x1020 ends the first but
				// is held by the second, which is returned. Only when no member holds it does the
				// first one ended count.
				if (!ends) {
					ends = &m;
					endsLib = lib.get();
				}
			}
		}
	}
	if (holder)
		*holder = endsLib;
	return ends;
}

// A left of 0 has two meanings, told apart by the result: true for a pointer at a member's very
// end, false for one in no loaded member.
bool QuonEngine::inLoadedMember(const byte *pointer, uint32 &left) const {
	const QUONMemberEntry *m = loadedMemberAt(pointer);
	left = m ? (uint32)(m->data + m->size - pointer) : 0;
	return m != nullptr;
}

bool QuonEngine::readable(const byte *pointer, uint32 n) const {
	if (!pointer)
		return false;
	const QUONLib *holder = nullptr;
	const QUONMemberEntry *member = loadedMemberAt(pointer, &holder);
	// Memory outside the members, such as a buffer of the engine's own, has no known size here, so
	// it passes whatever n is.
	if (!member)
		return true;
	const uint32 left = (uint32)(member->data + member->size - pointer);
	if (left >= n)
		return true;
	// A short member fails every time but is warned about once, until forgetToldFaults() drops its
	// address.
	for (const byte *told : _toldShortMembers)
		if (told == member->data)
			return false;
	_toldShortMembers.push_back(member->data);
	Common::fileWarning(libName(holder), "QuonEngine: a member of %u bytes is too short for the %u bytes read from it",
	                    member->size, (uint32)(pointer - member->data) + n);
	return false;
}

void QuonEngine::forgetToldFaults(const byte *data, uint32 size) {
	// The records are kept by address, which a block loaded later takes again or not at all.
	const auto inside = [&](const byte *p) { return p && p >= data && p <= data + size; };
	// The index moves on only when nothing was removed, since remove_at() shifts the next entry
	// into the same place.
	for (uint32 i = 0; i < _toldShortMembers.size();) {
		if (inside(_toldShortMembers[i]))
			_toldShortMembers.remove_at(i);
		else
			i++;
	}
	for (uint32 i = 0; i < _toldDisplayFaults.size();) {
		if (inside(_toldDisplayFaults[i].record) || inside(_toldDisplayFaults[i].destination))
			_toldDisplayFaults.remove_at(i);
		else
			i++;
	}
	if (_cdiCompositor)
		_cdiCompositor->forgetToldPlaces(data, size);
}

uint32 QuonEngine::loadedBytesFrom(const byte *pointer) const {
	uint32 left;
	inLoadedMember(pointer, left);
	return left;
}

void QuonEngine::quonPict2Pict(XPPicDesc *desc, const byte *picture) {
	*desc = XPPicDesc();
	desc->pixels = getResolvedPtr(picture, kPicturePixels);
	desc->width = pictureShort(picture, kPictureWidth);
	desc->height = pictureShort(picture, kPictureHeight);
	uint16 flags = pictureWord(picture, kPictureFlags);
	if (flags & kPictureRle)
		desc->flags |= XPPicDesc::kFlagRle;
	if (flags & kPictureTransparent)
		desc->flags |= XPPicDesc::kFlagTransparent;
	// Coded rows are decoded no further than the loaded member that holds them; of plain rows,
	// only those the member holds whole are drawn (none of pixels at the member's very end).
	uint32 held = 0;
	// For pixels in no loaded member held stays 0 and inMember is false, so the height of plain
	// rows is then left as the header gives it.
	const bool inMember = desc->pixels && inLoadedMember(desc->pixels, held);
	if (desc->flags & XPPicDesc::kFlagRle) {
		desc->dataSize = held;
	} else if (inMember && desc->width > 0 && desc->height > 0 && held < (uint32)desc->width * (uint32)desc->height) {
		warning("QuonEngine::quonPict2Pict(): the picture's member holds %u of its %d rows", held / (uint32)desc->width,
		        desc->height);
		// The height is cut to whole rows: a picture 100 wide and 50 high with 3050 bytes held
		// keeps 30 rows, and the odd 50 bytes are not drawn.
		desc->height = (int16)(held / (uint32)desc->width);
	}
}

void QuonEngine::displayPic(const byte *picture, int16 x, int16 y, int16 layer) {
	if (!readable(picture, kPictureHeaderSize))
		return;
	XPPicDesc desc;
	quonPict2Pict(&desc, picture);
	_xp->displayPic(desc, (int16)(pictureShort(picture, kPictureX) + x), (int16)(pictureShort(picture, kPictureY) + y), layer);
}

// Entries first to last are clipped to one half of the palette. A map of entries 100 to 200 gives
// half 0 the 28 entries 100 to 127, and half 1 the 73 entries 128 to 200, sent with a start of 0
// because paletteStart counts from the half's beginning.
void QuonEngine::displayColors(const byte *colourMap, int16 layer, int16 half) {
	if (!readable(colourMap, 6))
		return;
	int16 first = field16(colourMap, 2), last = field16(colourMap, 4);
	int16 start, end;
	if (half == 0) {
		start = MAX<int16>(first, 0);
		end = MIN<int16>(last, 127);
	} else {
		start = MAX<int16>(first, 128);
		end = MIN<int16>(last, 255); // a map names no entry past 255
	}
	// The three-byte colours are placed by entry number from byte 6, not from the map's first
	// entry, so the map must reach entry end even when it starts late. A half the map does not
	// touch leaves end below start and sends nothing.
	if (end < start || !readable(colourMap, 6 + 3 * (end + 1)))
		return;
	byte work[128 * 3];
	memcpy(work, colourMap + 6 + 3 * start, 3 * (end - start + 1));
	XPPicDesc desc;
	// The description points at the local buffer and is used only for the call below.
	desc.palette = work;
	desc.paletteStart = half == 0 ? start : start - 128;
	desc.paletteCount = end - start + 1;
	_xp->displayPic(desc, 0, 0, layer);
}

byte QuonEngine::getPixel(const byte *picture, int16 y, int16 x) const {
	return getResolvedPtr(picture, kPicturePixels)[y * pictureShort(picture, kPictureWidth) + x];
}

// Fills all four states. Usable cycles are packed to the front, so slots of kinds 1, 0, 1, 0 land
// in states 0 and 1, and a state's number need not be its slot's.
void QuonEngine::quonCycleToXPCycle(const byte *cycleSet, XPCycleState *states) const {
	int next = 0;
	// A set too short for its four kind words holds no cycle, and a spec cut short by its
	// member is none.
	const bool kinds = readable(cycleSet, kCycleKindBytes);
	for (int slot = 0; kinds && slot < 4; slot++) {
		if (field16(cycleSet, 2 * slot) != 1)
			continue;
		const byte *spec = getResolvedPtr(cycleSet, 8 + 4 * slot);
		if (!readable(spec, kCycleSpecBytes))
			continue;
		XPCycleState &s = states[next++];
		s.start = field16(spec, 0);
		s.end = field16(spec, 2);
		// A direction byte other than 0 swaps the ends: a cycle over 10 to 20 is handed on as 20
		// to 10.
		if (spec[5]) {
			int16 t = s.start;
			s.start = s.end;
			s.end = t;
		}
		// The delay byte counts sixtieths of a second and becomes milliseconds, rounded down: 6
		// gives 100, and the largest, 255, gives 4250, which fits 16 bits.
		s.delay = (int16)(spec[4] * 1000 / 60);
	}
	// States left over are zeroed, so nothing from an earlier set stays in the caller's array.
	for (; next < 4; next++) {
		states[next].start = 0;
		states[next].end = 0;
		states[next].delay = 0;
	}
}

// Squeezes four-byte entries to three in place, dropping the first byte of each. Going upwards is
// what keeps it right: entry i is written to bytes 3i to 3i + 2, below the next one to be read at
// 4i + 5. The first two entries overlap their own source, hence memmove.
void QuonEngine::unpackColors(int16 count, byte *colours) {
	for (int i = 0; i < count; i++)
		memmove(colours + 3 * i, colours + 4 * i + 1, 3);
}

bool QuonEngine::pointInRect(const Common::Rect *rect, int16 x, int16 y) {
	return x >= rect->left && x <= rect->right && y >= rect->top && y <= rect->bottom;
}

// The out rectangle is written even when the result is false.
bool QuonEngine::intersectRect(const Common::Rect *first, const Common::Rect *second, Common::Rect *out) {
	*out = first->findIntersectingRect(*second);
	return !out->isEmpty();
}

// A null resource or a reference that names nothing leaves the pointer picture as it was.
void QuonEngine::setCursorPict(const byte *resource) {
	const byte *pixels = resource ? getResolvedPtr(resource, kPicturePixels) : nullptr;
	if (pixels)
		setCursorPixels(pixels);
}

// Tries the name as given, then under ASSETS/. error() does not return, so a caller always gets a
// path that exists.
Common::String QuonEngine::assetPath(const Common::String &name) {
	if (Common::File::exists(Common::Path(name, '/')))
		return name;
	Common::String assets = Common::String::format("ASSETS/%s", name.c_str());
	if (Common::File::exists(Common::Path(assets, '/')))
		return assets;
	error("QuonEngine::assetPath(): Invalid game path (%s)", name.c_str());
}

} // End of namespace Quon
