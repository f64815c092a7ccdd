#include "tovan/draw_memo.h"

#include <stdint.h>
#include <string.h>

namespace Tovan {

DrawMemo::Key::Key(DrawMemo &memo) : _used(memo.memoises()), _differs(true) {
	const Call *last = memo.previous();
	if (_used && last) {
		_last = last->key.data();
		_lastSize = last->key.size();
		_differs = false;
	}
}

void DrawMemo::Key::append(const void *data, uint32 size) {
	if (!_differs) {
		_differs = true;
		// A key that departs from the last one is usually about as long.
		_bytes.reserve(MAX<uint32>(_lastSize, _matched + size));
		_bytes.assign(_last, _last + _matched);
	} else if (_bytes.empty()) {
		// A key made without a last one: room for a line of text's glyphs at once.
		_bytes.reserve(MAX<uint32>(kFirstReserve, size));
	}
	const byte *p = (const byte *)data;
	_bytes.insert(_bytes.end(), p, p + size);
}

bool DrawMemo::Key::same() const {
	return _used && !_differs && _matched == _lastSize;
}

DrawMemo *DrawMemo::s_active = nullptr;

void DrawMemo::beginFrame() {
	_frameNumber++;
	_next = 0;
	_inFrame = true;
	_otherDrawing = false;
}

bool DrawMemo::endFrame() {
	if (_held && _next < _calls.size())
		settle();
	// Still held: every call was the last frame's, and the screen shows this frame already.
	const bool replayed = _held;
	_held = false;
	_heldAreas.clear();
	if (_next < _calls.size())
		_calls.resize(_next);
	_inFrame = false;
	_replayable = !_otherDrawing;
	return replayed;
}

void DrawMemo::clear() {
	_calls.clear();
	_next = 0;
	_replayable = false;
}

bool DrawMemo::hold(Graphics::ManagedSurface &screen, void (*restore)(void *refCon), void *refCon,
                    RestoreAreas restoreAreas) {
	if (s_active != this || !_inFrame || _drawing || _next || _otherDrawing || !_replayable || _held || !restore ||
	    screen.format.bytesPerPixel != 1 || !screen.getPixels())
		return false;
	_held = true;
	_heldScreen = &screen;
	_restore = restore;
	_restoreAreas = restoreAreas;
	_restoreRefCon = refCon;
	_heldAreas.clear();
	return true;
}

void DrawMemo::addDrawnArea(Graphics::ManagedSurface &screen, const Common::Rect &area) {
	if (_held && &screen == _heldScreen) {
		_heldAreas.push_back(HeldArea{_next, area});
		return;
	}
	settleHeld();
	screen.addDirtyRect(area);
}

bool DrawMemo::restoresBackgroundOnly() {
	if (!_inFrame || _drawing || _next || _otherDrawing) {
		noteOtherDrawing();
		return true;
	}
	return !_held;
}

namespace {

// The bytes of area of an 8-bit surface, row after row, compared with or copied to or from
// packed (width x height bytes): row y of the area lies y pitches past its first.
bool sameRows(const Graphics::ManagedSurface &s, const Common::Rect &a, const Common::Array<byte> &packed) {
	const uint32 w = (uint32)a.width();
	const int h = a.height();
	const ptrdiff_t pitch = s.pitch;
	const byte *first = (const byte *)s.getBasePtr(a.left, a.top);
	const byte *p = packed.data();
	for (int y = 0; y < h; y++)
		if (memcmp(first + y * pitch, p + (size_t)y * w, w) != 0)
			return false;
	return true;
}

void copyRows(const Graphics::ManagedSurface &s, const Common::Rect &a, Common::Array<byte> &packed) {
	const uint32 w = (uint32)a.width();
	const int h = a.height();
	const uint32 size = w * (uint32)h;
	const ptrdiff_t pitch = s.pitch;
	const byte *first = (const byte *)s.getBasePtr(a.left, a.top);
	if (packed.size() == size) {
		byte *p = packed.data();
		for (int y = 0; y < h; y++)
			memcpy(p + (size_t)y * w, first + y * pitch, w);
		return;
	}
	// A new size is filled from the rows themselves, not cleared first.
	packed.clear();
	packed.reserve(size);
	for (int y = 0; y < h; y++) {
		const byte *row = first + y * pitch;
		packed.insert(packed.end(), row, row + w);
	}
}

void putRows(byte *pixels, ptrdiff_t pitch, const Common::Rect &a, const Common::Array<byte> &packed) {
	const uint32 w = (uint32)a.width();
	const int h = a.height();
	byte *first = pixels + a.top * pitch + a.left;
	const byte *p = packed.data();
	for (int y = 0; y < h; y++)
		memcpy(first + y * pitch, p + (size_t)y * w, w);
}

void putRows(Graphics::ManagedSurface &s, const Common::Rect &a, const Common::Array<byte> &packed) {
	putRows((byte *)s.getPixels(), s.pitch, a, packed);
}

// The part of packed (area a's bytes) inside clip, put back.
void putRowsWithin(byte *pixels, ptrdiff_t pitch, const Common::Rect &a, const Common::Array<byte> &packed,
                   const Common::Rect &clip) {
	Common::Rect c = a;
	c.clip(clip);
	if (c.isEmpty())
		return;
	const uint32 w = (uint32)a.width();
	const uint32 n = (uint32)c.width();
	byte *first = pixels + c.top * pitch + c.left;
	const byte *p = packed.data() + (size_t)(c.top - a.top) * w + (c.left - a.left);
	for (int y = c.top; y < c.bottom; y++, first += pitch, p += w)
		memcpy(first, p, n);
}

} // End of anonymous namespace

const DrawMemo::Call *DrawMemo::previous() const {
	return _inFrame && _next < _calls.size() && _calls[_next].valid ? &_calls[_next] : nullptr;
}

int DrawMemo::match(Graphics::ManagedSurface &surface, int left, int top, int right, int bottom, Key &key,
                    int &result) {
	if (!key._used || surface.format.bytesPerPixel != 1 || !surface.getPixels()) {
		noteOtherDrawing();
		return kNotMemoised;
	}
	for (int v : {left, top, right, bottom})
		if (v < INT16_MIN || v > INT16_MAX) {
			noteOtherDrawing();
			return kNotMemoised;
		}
	Common::Rect a((int16)left, (int16)top, (int16)right, (int16)bottom);
	a.clip(Common::Rect(surface.w, surface.h));
	if (a.isEmpty())
		a = Common::Rect();
	const bool sameKey = key.same();
	if (_held) {
		// The last frame's call over the same screen area: the screen shows its result already.
		const Graphics::ManagedSurface &screen = *_heldScreen;
		if (sameKey && _next < _calls.size() && _calls[_next].valid && surface.getPixels() == screen.getPixels() &&
		    surface.pitch == screen.pitch && surface.w == screen.w && surface.h == screen.h) {
			const Call &last = _calls[_next];
			if (last.pixels == surface.getPixels() && last.pitch == surface.pitch && last.w == surface.w &&
			    last.h == surface.h && last.area == a) {
				_next++;
				result = last.result;
				return kPutBack;
			}
		}
		settle();
	}
	if (_next == _calls.size())
		_calls.push_back(Call());
	const uint index = _next++;
	Call &call = _calls[index];
	if (sameKey && call.pixels == surface.getPixels() && call.pitch == surface.pitch && call.w == surface.w &&
	    call.h == surface.h && call.area == a && sameRows(surface, a, call.before)) {
		putRows(surface, a, call.after);
		if (!a.isEmpty())
			surface.addDirtyRect(a);
		result = call.result;
		return kPutBack;
	}
	call.valid = false;
	if (key._differs)
		call.key.swap(key._bytes); // the key is not used after the call
	else if (!sameKey)
		call.key.resize(key._matched); // a shorter key, the start of the last one
	call.area = a;
	call.pixels = surface.getPixels();
	call.pitch = surface.pitch;
	call.w = surface.w;
	call.h = surface.h;
	copyRows(surface, a, call.before);
	return (int)index;
}

void DrawMemo::settle() {
	_held = false;
	// The last frame's calls not yet made this frame drew all the screen shows beyond what the
	// calls so far drew: over the background there, the calls so far put back give the frame.
	const Graphics::ManagedSurface &screen = *_heldScreen;
	bool within = _restoreAreas != nullptr;
	_settleAreas.clear();
	Common::Rect bounds;
	for (uint i = _next; within && i < _calls.size(); i++) {
		const Call &call = _calls[i];
		if (!call.valid || call.pixels != screen.getPixels() || call.pitch != screen.pitch || call.w != screen.w ||
		    call.h != screen.h) {
			within = false;
		} else if (!call.area.isEmpty()) {
			_settleAreas.push_back(call.area);
			bounds.extend(call.area);
		}
	}
	if (within)
		_restoreAreas(_restoreRefCon, _settleAreas.data(), _settleAreas.size());
	else
		_restore(_restoreRefCon);
	// The calls made so far, each put back as it would have been over the background, and the
	// areas reported among them, in their order.
	uint area = 0;
	for (uint i = 0;; i++) {
		for (; area < _heldAreas.size() && _heldAreas[area].after == i; area++)
			_heldScreen->addDirtyRect(_heldAreas[area].area);
		if (i == _next)
			break;
		const Call &call = _calls[i];
		if (within) {
			if (call.area.intersects(bounds))
				for (const Common::Rect &r : _settleAreas)
					putRowsWithin((byte *)call.pixels, call.pitch, call.area, call.after, r);
			continue;
		}
		putRows((byte *)call.pixels, call.pitch, call.area, call.after);
		if (!call.area.isEmpty())
			_heldScreen->addDirtyRect(call.area);
	}
	_heldAreas.clear();
}

void DrawMemo::remember(const Graphics::ManagedSurface &surface, uint index, int result) {
	Call &call = _calls[index];
	copyRows(surface, call.area, call.after);
	call.result = result;
	call.valid = true;
}

} // End of namespace Tovan
