// Resource files, resources, pictures and icons of the Toolbox.

#include "graphics/mactoolbox/toolbox.h"

#include "common/endian.h"
#include "common/stream.h"
#include "common/textconsole.h"
#include "graphics/managed_surface.h"

namespace Graphics {
namespace MacToolbox {

namespace {

// Reads resources from the open resource files and hands out shared handles to their bytes, with
// pictures and icons built on top. GetResource fills _cache, keyed by file, type and id, while
// _cachedAt maps the address of the bytes or the parsed picture back to that key. Releasing or
// detaching goes through _cachedAt, so a caller needs only the handle. Searches start at
// _curResFile, which opening a file or UseResFile changes.
const uint32 kTypePICT = 0x50494354; // 'PICT'
const uint32 kTypeICON = 0x49434F4E; // 'ICON'
const uint32 kIconBytes = 128;       // 32 rows of 32 bits
const int kIconSize = 32;

} // End of anonymous namespace

int16 Toolbox::OpenResFile(const Common::Path &path) {
	Common::ScopedPtr<Common::MacResManager> res(new Common::MacResManager());
	const bool opened = res->open(path);
	return addResFile(res, opened);
}

int16 Toolbox::OpenResFile(const Common::Path &path, Common::Archive &archive) {
	Common::ScopedPtr<Common::MacResManager> res(new Common::MacResManager());
	const bool opened = res->open(path, archive);
	return addResFile(res, opened);
}

// On failure no id is used up, the current file stays as it was and the caller's pointer still
// owns the manager. On success ownership moves into _resFiles and the new file becomes the current
// one.
int16 Toolbox::addResFile(Common::ScopedPtr<Common::MacResManager> &res, bool opened) {
	if (!opened || !res->hasResFork())
		return -1;
	ResFile f;
	f.id = _nextResFile++;
	f.res = std::move(res);
	_resFiles.push_back(std::move(f));
	_curResFile = _resFiles.back().id;
	return _curResFile;
}

void Toolbox::UseResFile(int16 fileId) {
	if (findResFile(fileId))
		_curResFile = fileId;
}

Toolbox::ResFile *Toolbox::findResFile(int16 fileId) {
	for (ResFile &f : _resFiles)
		if (f.id == fileId)
			return &f;
	return nullptr;
}

// The current file first, then the files opened before it, newest first.
Common::SeekableReadStream *Toolbox::openResource(uint32 type, int16 id, int16 *fileId) {
	// A current id that is not in the list leaves start at -1, so the loop below does not run and
	// nothing is found. With three files open and the second current, the second and then the
	// first are searched, never the third.
	int start = -1;
	for (uint i = 0; i < _resFiles.size(); i++)
		if (_resFiles[i].id == _curResFile)
			start = (int)i;
	for (int i = start; i >= 0; i--) {
		Common::SeekableReadStream *s = _resFiles[i].res->getResource(type, (uint16)id);
		if (s) {
			*fileId = _resFiles[i].id;
			return s;
		}
	}
	return nullptr;
}

const Toolbox::CachedResource *Toolbox::cached(int16 fileId, uint32 type, int16 id) const {
	++_lookupSteps;
	const auto it = _cache.find(cacheKey(fileId, type, id));
	return it != _cache.end() && it->second.bytes ? &it->second : nullptr;
}

Handle Toolbox::GetResource(uint32 type, int16 id) {
	if (const CachedResource *c = cached(_curResFile, type, id))
		return c->bytes;
	int16 fileId = -1;
	Common::ScopedPtr<Common::SeekableReadStream> s(openResource(type, id, &fileId));
	if (!s)
		return Handle();
	// The resource may come from an older file than the current one, and its entry is keyed by
	// that file. This second lookup returns the handle already given out instead of a duplicate.
	if (const CachedResource *c = cached(fileId, type, id))
		return c->bytes;
	Handle h(new Common::Array<byte>((uint32)s->size()));
	// An empty resource skips the read and is still cached; a short read returns an empty handle
	// and caches nothing.
	if (!h->empty() && s->read(h->data(), h->size()) != h->size())
		return Handle();
	CachedResource c;
	c.fileId = fileId;
	c.type = type;
	c.id = id;
	c.bytes = h;
	const uint64 key = cacheKey(fileId, type, id);
	_cache[key] = c;
	_cachedAt[h.get()] = key;
	return h;
}

PicHandle Toolbox::GetPicture(int16 id) {
	Handle h = GetResource(kTypePICT, id);
	if (!h)
		return PicHandle();
	++_lookupSteps;
	const auto at = _cachedAt.find(h.get());
	CachedResource *c = at != _cachedAt.end() && _cache.contains(at->second) ? &_cache[at->second] : nullptr;
	if (c && c->picture)
		return c->picture;
	PicHandle p = pictureFromBytes(h->data(), h->size());
	if (!p) {
		warning("Toolbox::GetPicture: picture %d is too short", id);
		return p;
	}
	if (c) {
		c->picture = p;
		// The picture's address leads to the same key as its bytes, so either handle can release
		// the entry.
		_cachedAt[p.get()] = at->second;
	}
	return p;
}

Handle Toolbox::GetIcon(int16 id) {
	Handle h = GetResource(kTypeICON, id);
	if (h && h->size() < kIconBytes) {
		warning("Toolbox::GetIcon: icon %d has %u bytes", id, h->size());
		// Dropping the short icon keeps it out of the cache, so a later call reads it again.
		ReleaseResource(h);
		return Handle();
	}
	return h;
}

void Toolbox::dropCached(const void *data) {
	++_lookupSteps;
	const auto at = _cachedAt.find(data);
	if (at == _cachedAt.end())
		return;
	// The key is copied because the erasures below may remove the entry that at points to.
	const uint64 key = at->second;
	const auto it = _cache.find(key);
	if (it != _cache.end()) {
		// Both addresses must go with the entry: one left behind could be reused by a later
		// allocation and lead to the wrong resource.
		_cachedAt.erase(it->second.bytes.get());
		if (it->second.picture)
			_cachedAt.erase(it->second.picture.get());
		_cache.erase(it);
	}
	_cachedAt.erase(data);
}

// Both forget the resource, so that the next GetResource reads it afresh; the caller's handle
// keeps its bytes either way.
void Toolbox::ReleaseResource(const Handle &h) {
	dropCached(h.get());
}

void Toolbox::ReleaseResource(const PicHandle &p) {
	dropCached(p.get());
}

void Toolbox::DetachResource(const Handle &h) {
	dropCached(h.get());
}

void Toolbox::DetachResource(const PicHandle &p) {
	dropCached(p.get());
}

void Toolbox::PlotIcon(const Common::Rect &r, const Handle &icon) {
	if (!icon || icon->size() < kIconBytes || !_port)
		return;
	ManagedSurface bits(kIconSize, kIconSize);
	for (int y = 0; y < kIconSize; y++) {
		// Each row is one big-endian word with its top bit leftmost: 0x80000001 blackens columns 0
		// and 31.
		uint32 row = READ_BE_UINT32(icon->data() + y * 4);
		for (int x = 0; x < kIconSize; x++)
			*(byte *)bits.getBasePtr(x, y) = (row & (0x80000000u >> x)) ? kQDBlack : kQDWhite;
	}
	CopyBits(BitMap(&bits), _port->portBits, Common::Rect(kIconSize, kIconSize), r, srcCopy, nullptr);
}

PicHandle Toolbox::pictureFromBytes(const byte *data, uint32 size) {
	// picSize, then the frame (top, left, bottom, right).
	if (!data || size < 10)
		return PicHandle();
	PicHandle p(new Picture());
	p->picFrame.top = READ_BE_INT16(data + 2);
	p->picFrame.left = READ_BE_INT16(data + 4);
	p->picFrame.bottom = READ_BE_INT16(data + 6);
	p->picFrame.right = READ_BE_INT16(data + 8);
	// The whole resource is kept, header included, so offsets into data count from its first byte.
	p->data = Common::Array<byte>(data, size);
	return p;
}

} // End of namespace MacToolbox
} // End of namespace Graphics
