#ifndef TOVAN_DRAW_MEMO_H
#define TOVAN_DRAW_MEMO_H

// What the frame's boxes, panels and text lines made of the screen last frame, to be put back
// instead of drawn again. A drawing call is memoised when its result depends only on a key (its
// position, size and every picture and table it reads, by content) and on the pixels of one
// area of an 8-bit surface, and it writes nothing outside that area. During a frame the calls
// are matched in order with the previous frame's: where the n-th call has the same key over the
// same pixels as the n-th call of the last frame, that call's result is copied back and its area
// reported as drawn; otherwise it draws and its result replaces the remembered one.

#include "common/array.h"
#include "common/rect.h"
#include "common/types.h"
#include "graphics/managed_surface.h"

#include <string.h>

namespace Tovan {

class DrawMemo {
public:
	// The inputs of the next call, appended a value at a time. While they match the key the last
	// frame's call at this place had, each value is only compared with it.
	class Key {
	public:
		explicit Key(DrawMemo &memo);
		void add(const void *data, uint32 size) {
			if (!_used || !size)
				return;
			if (!_differs && _matched + size <= _lastSize && memcmp(_last + _matched, data, size) == 0)
				_matched += size;
			else
				append(data, size);
		}
		void add(int32 value) { addValueTo(*this, value); }
		// A picture by size and content (a missing one by its zero size).
		void addPixels(uint16 width, uint16 height, const byte *pixels) { addPixelsTo(*this, width, height, pixels); }

		// The bytes a number and a picture add to a key, for anything that gathers them with an
		// add(data, size) of its own: a number as four bytes, lowest first.
		template<class Sink>
		static void addValueTo(Sink &sink, int32 value) {
			const uint32 v = (uint32)value;
			const byte b[4] = {(byte)v, (byte)(v >> 8), (byte)(v >> 16), (byte)(v >> 24)};
			sink.add(b, 4);
		}
		template<class Sink>
		static void addPixelsTo(Sink &sink, uint16 width, uint16 height, const byte *pixels) {
			addValueTo(sink, pixels ? width : 0);
			addValueTo(sink, pixels ? height : 0);
			if (pixels)
				sink.add(pixels, (uint32)width * height);
		}

	private:
		friend class DrawMemo;
		// Whether the key is the last frame's at this place.
		bool same() const;
		// Appends a value that departs from the last frame's key (or comes without one).
		void append(const void *data, uint32 size);

		static const uint32 kFirstReserve = 1024;
		const byte *_last = nullptr; // the last frame's key at this place
		uint32 _lastSize = 0;
		bool _used;           // the call is memoised (in a frame, not inside another's drawing)
		bool _differs;        // the key is not (or is no longer) the last frame's
		uint32 _matched = 0;  // bytes of the last frame's key matched so far
		Common::Array<byte> _bytes; // the key, once it differs
	};

	// Calls are matched from the frame's first call on; a frame ended drops the calls the
	// previous frame made beyond it. Outside a frame every call draws. endFrame() tells whether
	// the frame was held to its end (see hold).
	void beginFrame();
	bool endFrame();
	bool inFrame() const { return _inFrame; }
	// Moves at every frame begun: what is made once a frame is known made in this one by it.
	uint32 frameNumber() const { return _frameNumber; }
	// Whether a call made now is memoised: in a frame, and not inside another call's drawing
	// (a call that is not needs no key made).
	bool memoises() const { return _inFrame && !_drawing; }

	// Runs draw() over the area from (left, top) to (right, bottom) of surface (clipped to the
	// surface) unless the previous frame's call at this place had the same key and found the
	// same pixels there; then its result is put back instead and the area reported. draw()
	// returns a number, stored with the call and returned. The key must be made just before, for
	// this call. Surfaces other than 8-bit ones, and areas beyond 16-bit coordinates, are always
	// drawn.
	template<class Draw>
	int run(Graphics::ManagedSurface &surface, int left, int top, int right, int bottom, Key &key, Draw draw) {
		int result = 0;
		const int call = match(surface, left, top, right, bottom, key, result);
		if (call == kPutBack)
			return result;
		if (call == kNotMemoised)
			return draw();
		// What a call draws is its own: the calls it makes are not memoised.
		_drawing++;
		result = draw();
		_drawing--;
		remember(surface, (uint)call, result);
		return result;
	}

	// Forgets every remembered call.
	void clear();

	// Holding a frame back. The last frame was drawn over the background by its calls alone, and
	// nothing has drawn on screen (a surface over the whole of the screen's pixels) since: this
	// frame, begun with its background not yet put back, leaves the screen as the last one left
	// it for as long as each call it makes is the last frame's call at that place with the same
	// key over the same area of screen (then neither drawn nor put back). The first call that
	// is not, and anything else about to draw or to hand the screen over (otherDrawing,
	// settleHeld), settles the frame: restore(refCon) puts the background back, the results of
	// the calls so far are put back as the frame would have had them, and the frame goes on as
	// usual. A frame still held when it ends, with every call of the last one made, shows what
	// the last one showed. False, with nothing held, when the last frame cannot be replayed.
	// With restoreAreas given, a frame whose last-frame calls from the one departing on were all
	// on the screen settles by restoreAreas(refCon, areas, count) instead: the background put
	// back only over the areas those calls drew, where alone the screen differs from the frame
	// so far (everywhere else it shows the calls made so far over the background already), the
	// areas drawn before staying listed as drawn; the calls so far are then put back only
	// there, and their areas, listed as drawn already and unchanged on screen, not reported.
	typedef void (*RestoreAreas)(void *refCon, const Common::Rect *areas, uint count);
	bool hold(Graphics::ManagedSurface &screen, void (*restore)(void *refCon), void *refCon,
	          RestoreAreas restoreAreas = nullptr);
	bool held() const { return _held; }
	// An area of the screen reported drawn without a call: while the frame is held the report
	// waits for the frame to settle (nothing is drawn there while it stays held).
	void addDrawnArea(Graphics::ManagedSurface &screen, const Common::Rect &area);
	// Whether the background put back over an area drawn last frame would draw nothing new: no
	// call and no other drawing yet in this frame, which put the background back first. While
	// the frame is held that drawing is left out; otherwise the caller draws it.
	bool restoresBackgroundOnly();

	// The memo of the game view, told of drawing that does not go through it (any surface). In
	// a frame, outside a call's drawing, that drawing settles a held frame and keeps the frame
	// from being replayed by the next one.
	static void setActive(DrawMemo *memo) { s_active = memo; }
	static DrawMemo *active() { return s_active; }
	static void otherDrawing() {
		if (s_active)
			s_active->noteOtherDrawing();
	}
	// Something is about to read the screen or hand it over: a held frame is settled.
	static void settleHeld() {
		if (s_active && s_active->_held)
			s_active->settle();
	}

private:
	struct Call {
		bool valid = false;
		Common::Array<byte> key, before, after;
		Common::Rect area;
		const void *pixels = nullptr;
		int32 pitch = 0;
		int16 w = 0, h = 0;
		int result = 0;
	};
	enum { kNotMemoised = -1, kPutBack = -2 };

	// kPutBack when the last frame's result was put back (result set), kNotMemoised, or the
	// index of the call, prepared to take the new result.
	int match(Graphics::ManagedSurface &surface, int left, int top, int right, int bottom, Key &key, int &result);
	void remember(const Graphics::ManagedSurface &surface, uint call, int result);
	// The last frame's call that the next call is matched with, if it has a result.
	const Call *previous() const;

	void noteOtherDrawing() {
		if (!_inFrame || _drawing)
			return;
		_otherDrawing = true;
		if (_held)
			settle();
	}
	void settle();

	Common::Array<Call> _calls;
	uint _next = 0;
	uint _drawing = 0;
	uint32 _frameNumber = 0;
	bool _inFrame = false;
	// This frame drew on a surface other than through its calls.
	bool _otherDrawing = false;
	// The last frame was drawn by its calls alone (see hold).
	bool _replayable = false;
	bool _held = false;
	Graphics::ManagedSurface *_heldScreen = nullptr;
	void (*_restore)(void *) = nullptr;
	RestoreAreas _restoreAreas = nullptr;
	void *_restoreRefCon = nullptr;
	// The areas a settling frame puts the background back over (see hold).
	Common::Array<Common::Rect> _settleAreas;
	// Areas reported drawn while the frame is held, each after the calls made before it.
	struct HeldArea {
		uint after;
		Common::Rect area;
	};
	Common::Array<HeldArea> _heldAreas;

	static DrawMemo *s_active;
};

} // End of namespace Tovan

#endif
