/*
 * Scrolls a list by whole items while measuring it in pixels. layout() has to run first, and again
 * whenever the items or the page height change: it fills the running offsets and the last index
 * allowed as first item, which paging, the thumb and dragging read. handleEvent() takes keys,
 * wheel, presses and drags, while update() has to be called regularly to repeat the step of a held
 * part. Both write the caller's `first`, and both share `pressed` with draw(), which inverts a
 * held arrow.
 */
#include "zub/scrollbar.h"

#include "common/clock.h"
#include "common/system.h"
#include "engines/engine.h"

#include "zub/media.h"

namespace Zub {

namespace {

const byte kArrowGlyph[7] = { 0x08, 0x1C, 0x3E, 0x7F, 0x1C, 0x1C, 0x1C };
const uint32 kFirstRepeatMs = 400;
const uint32 kRepeatMs = 100;

// The clock of the repeats: the host's less the time the engine was paused (a host dialog open
// over a held arrow), so that the menu's time brings no step on.
uint32 repeatClock() {
	return g_engine ? g_engine->getUnpausedMillis() : g_system->getMillis();
}

} // End of anonymous namespace

// offsets[i] is the top of item i, each item taking its height plus 7, and one more entry holds
// the total: heights 10, 20, 30 give 0, 17, 44, 81. On a page of 60, items 1 and 2 need 81 - 17 -
// 6 = 58 and fit, while all three need 75, so lastFirst becomes 1. An empty list gives 0.
int32 LennoScrollBar::layout(const Common::Array<int32> &itemHeights, int32 height, int32 first) {
	offsets.clear();
	offsets.push_back(0);
	for (int32 h : itemHeights)
		offsets.push_back(offsets.back() + h + 7);
	pageHeight = height;
	const int32 count = (int32)itemHeights.size();
	lastFirst = MAX<int32>(0, count - 1);
	const int32 total = offsets.back();
	while (lastFirst > 0 && total - offsets[lastFirst - 1] - 6 <= pageHeight)
		lastFirst--;
	return clampFirst(first);
}

// Returns the index after the last item that fits whole on a page beginning at start. The start
// item counts even when it is taller than the page; otherwise page down would stand still on it.
int32 LennoScrollBar::end(int32 start) const {
	int32 i = start;
	if (start < 0)
		return start;
	while (i + 1 < (int32)offsets.size() && (i == start || offsets[i + 1] - offsets[start] - 6 <= pageHeight))
		i++;
	return i;
}

// The thumb is as high as the bar is wide and is placed by pixel offset, not by index: with
// offsets 0, 17, 44, lastFirst 2 and a track of 88, item 1 puts it 88 * 17 / 44 = 34 down the
// track. At lastFirst it touches the lower arrow box.
Common::Rect LennoScrollBar::thumbRect(int32 first) const {
	const int32 w = barWidth();
	int32 top = rect.top + w;
	if (lastFirst >= 1 && first >= 0 && first < (int32)offsets.size() && offsets[lastFirst] > 0)
		top += trackLength() * offsets[first] / offsets[lastFirst];
	return Common::Rect(rect.left, (int16)top, rect.right, (int16)(top + w));
}

LennoScrollBar::Part LennoScrollBar::partAt(const Common::Point &p, int32 first) const {
	if (!rect.contains(p))
		return none;
	const int32 w = barWidth();
	if (p.y < rect.top + w)
		return lineUp;
	if (p.y >= rect.bottom - w)
		return lineDown;
	const Common::Rect t = thumbRect(first);
	if (p.y < t.top)
		return pageUp;
	if (p.y < t.bottom)
		return thumb;
	return pageDown;
}

int32 LennoScrollBar::move(Part part, int32 first) const {
	switch (part) {
	case lineUp:
		first--;
		break;
	case lineDown:
		first++;
		break;
	case pageDown:
		first = end(first);
		break;
	case pageUp: {
		if (first < 0 || first >= (int32)offsets.size())
			break;
		const int32 a = offsets[first];
		if (first > 0)
			first--;
		// Goes back while the distance covered stays below a page: with offsets 30 apart and a
		// page of 61, item 3 leads to item 1 (60 pixels), not to item 0 (90).
		while (first > 0 && a - offsets[first - 1] < pageHeight)
			first--;
		break;
	}
	default:
		break;
	}
	return clampFirst(first);
}

bool LennoScrollBar::handleEvent(const Common::Event &event, int32 &first) {
	switch (event.type) {
	case Common::EVENT_KEYDOWN:
		switch (event.kbd.keycode) {
		case Common::KEYCODE_UP:
			first = move(lineUp, first);
			return true;
		case Common::KEYCODE_DOWN:
			first = move(lineDown, first);
			return true;
		case Common::KEYCODE_BACKSPACE:
		case Common::KEYCODE_LEFT:
		case Common::KEYCODE_PAGEUP:
			first = move(pageUp, first);
			return true;
		case Common::KEYCODE_SPACE:
		case Common::KEYCODE_RIGHT:
		case Common::KEYCODE_PAGEDOWN:
			first = move(pageDown, first);
			return true;
		case Common::KEYCODE_HOME:
			first = 0;
			return true;
		case Common::KEYCODE_END:
			first = lastFirst;
			return true;
		default:
			return false;
		}
	case Common::EVENT_WHEELUP:
		first = move(lineUp, first);
		return true;
	case Common::EVENT_WHEELDOWN:
		first = move(lineDown, first);
		return true;
	case Common::EVENT_LBUTTONUP:
		// A release is taken only when the bar holds the press; any other is left to the caller.
		if (pressed == none)
			return false;
		pressed = none;
		return true;
	case Common::EVENT_MOUSEMOVE: {
		if (pressed != thumb)
			return false;
		const int32 w = barWidth(), t = trackLength();
		// The reverse of thumbRect(): with offsets 0, 17, 44 and a track of 88, p = 40 gives 44 *
		// 40 / 88 = 20, and the first item at or past that is 2. The clamp lets the pointer run
		// beyond the ends of the track.
		const int32 p = CLIP<int32>(event.mouse.y - dragOffset - rect.top - w, 0, MAX<int32>(0, t));
		const int32 target = t >= 1 ? offsets[lastFirst] * p / t : 0;
		int32 i = 0;
		while (i < lastFirst && offsets[i] < target)
			i++;
		first = i;
		return true;
	}
	case Common::EVENT_LBUTTONDOWN: {
		if (!rect.contains(event.mouse))
			return false;
		// With nothing to scroll the press is still taken, but no part becomes held.
		if (lastFirst == 0)
			return true;
		pressed = partAt(event.mouse, first);
		// Keeps the grabbed point of the thumb under the pointer; without it the first move would
		// make the thumb jump.
		if (pressed == thumb)
			dragOffset = event.mouse.y - thumbRect(first).top;
		else
			first = move(pressed, first);
		repeatAt = repeatClock() + kFirstRepeatMs;
		return true;
	}
	default:
		return false;
	}
}

// Returns true when the bar needs drawing again. The button state is polled as well, so a press
// ends even if its release never came through handleEvent().
bool LennoScrollBar::update(int32 &first) {
	if (pressed != none && !(g_system->getEventManager()->getButtonState() & Common::MOUSE_BUTTON_LEFT_BIT)) {
		pressed = none;
		return true;
	}
	const uint32 now = repeatClock();
	if (pressed == none || pressed == thumb || !Common::timeReached(now, repeatAt))
		return false;
	// Set before the position test, so a pointer that leaves the held part only pauses the steps,
	// and paging halts once the thumb arrives under it. Counting from now drops late steps instead
	// of making them up in a burst.
	repeatAt = now + kRepeatMs;
	if (partAt(g_system->getEventManager()->getMousePos(), first) != pressed)
		return false;
	const int32 before = first;
	first = move(pressed, first);
	return first != before;
}

void LennoScrollBar::draw(Graphics::ManagedSurface &surface, int32 first) const {
	const MacColourMap map = getMacSpritePaletteMap();
	const int32 w = barWidth();
	surface.fillRect(rect, map.white);
	surface.frameRect(rect, map.black);
	if (lastFirst > 0) {
		for (int y = rect.top + w; y <= rect.bottom - w - 1; y++) {
			for (int x = rect.left + 1; x <= rect.right - 2; x++) {
				if ((x + y) & 1)
					surface.setPixel(x, y, map.black);
			}
		}
		const Common::Rect t = thumbRect(first);
		surface.fillRect(t, map.white);
		surface.frameRect(t, map.black);
	}
	for (int box = 0; box < 2; box++) {
		const bool down = box == 1;
		const Common::Rect r(rect.left, (int16)(down ? rect.bottom - w : rect.top), rect.right,
		                     (int16)(down ? rect.bottom : rect.top + w));
		const bool held = pressed == (down ? lineDown : lineUp);
		surface.fillRect(r, held ? map.black : map.white);
		surface.frameRect(r, map.black);
		for (int row = 0; row < 7; row++) {
			// The down arrow is the same glyph read from its last row to its first.
			const byte bits = kArrowGlyph[down ? 6 - row : row];
			for (int col = 0; col < 7; col++) {
				if (!(bits & (1 << col)))
					continue;
				// With nothing to scroll every other pixel is left out, which makes the arrow look
				// grey.
				if (lastFirst == 0 && !((row + col) & 1))
					continue;
				surface.setPixel(r.left + 4 + col, r.top + 4 + row, held ? map.white : map.black);
			}
		}
	}
}

} // End of namespace Zub
