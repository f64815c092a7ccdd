// The statements of the BASIC run-time that draw bitmaps, pictures and text, build the menus and
// play tones, over the Toolbox.

#include <assert.h>

#include "common/debug.h"
#include "common/textconsole.h"
#include "graphics/managed_surface.h"

#include "drav/basic.h"
#include "drav/detection.h"

namespace Drav {

using namespace Graphics::MacToolbox;

// Copies a rectangle of the current port into bitmap. With keepSize an existing surface is reused;
// otherwise the pointer gets a new surface, so another holder of the old one keeps the old pixels.
void DravBasic::get(int16 x1, int16 y1, int16 x2, int16 y2, Common::SharedPtr<Graphics::ManagedSurface> &bitmap,
                    bool keepSize) {
	assert(toolbox && toolbox->GetPort());
	GrafPort *port = toolbox->GetPort();
	const Common::Rect src(x1, y1, x2, y2);
	debugC(8, kDebugGraphics, "DravBasic::get: (%d, %d) (%d, %d) -> %p", x1, y1, x2, y2, (void *)bitmap.get());
	if (keepSize && bitmap) {
		if (bitmap->w != src.width())
			warning("DravBasic::get: differing row lengths, surface not going to draw correctly");
	} else {
		// Without a bitmap there is nothing to keep the size of: it is made as without keepSize.
		bitmap.reset(new Graphics::ManagedSurface());
		// Taking the port's own pixel format lets a later put copy the pixels back unchanged.
		bitmap->create(src.width(), src.height(), port->portBits.surface->format);
	}
	const BitMap dst(bitmap.get());
	toolbox->CopyBits(port->portBits, dst, src, dst.bounds, srcCopy, nullptr);
}

// The whole bitmap is mapped onto the given rectangle, so a rectangle of another size scales it.
// An empty pointer draws nothing.
void DravBasic::put(int16 x1, int16 y1, int16 x2, int16 y2, Common::SharedPtr<Graphics::ManagedSurface> &bitmap,
                    SourceMode mode) {
	assert(toolbox && toolbox->GetPort());
	debugC(8, kDebugGraphics, "DravBasic::put: %p -> (%d, %d) (%d, %d)", (void *)bitmap.get(), x1, y1, x2, y2);
	if (!bitmap)
		return;
	const BitMap src(bitmap.get());
	toolbox->CopyBits(src, toolbox->GetPort()->portBits, src.bounds, Common::Rect(x1, y1, x2, y2), mode, nullptr);
}

// Places the bitmap at its own size. An empty pointer gives a zero size here, and the call below
// then returns without drawing.
void DravBasic::put(int16 x, int16 y, Common::SharedPtr<Graphics::ManagedSurface> &bitmap, SourceMode mode) {
	const int16 w = bitmap ? bitmap->w : 0, h = bitmap ? bitmap->h : 0;
	put(x, y, (int16)(x + w), (int16)(y + h), bitmap, mode);
}

void DravBasic::picture(int16 x, int16 y, Common::SharedPtr<Picture> &pic) {
	assert(toolbox);
	if (!pic) {
		warning("DravBasic::picture: Empty handle");
		return;
	}
	// Only the frame's size counts, not its origin: a frame of (10, 10)-(110, 60) placed at (0,
	// 20) fills (0, 20)-(100, 70).
	const Common::Rect &frame = pic->picFrame;
	toolbox->DrawPicture(pic, Common::Rect(x, y, (int16)(x + frame.width()), (int16)(y + frame.height())));
}

void DravBasic::picture(int16, int16, int16, int16, Common::SharedPtr<Picture> &) {
	debugC(0, kDebugTables, "STUB: DravBasic::picture");
}

void DravBasic::text(uint16 font, uint16 size, uint16 face, SourceMode mode) {
	assert(toolbox);
	toolbox->TextFont((int16)font);
	toolbox->TextSize((int16)size);
	toolbox->TextFace((int16)face);
	toolbox->TextMode((int16)mode);
}

// Turns a frequency into a divisor count and milliseconds into 60ths of a second: 440 for 500 ms
// gives count 1780 and duration 30. Frequency 0 returns before the division, with the Tone as
// constructed.
Tone DravBasic::soundTone(int16 frequency, int32 milliseconds, int16 volume) {
	Tone t;
	if (frequency == 0)
		return t;
	t.count = (int16)(783360 / frequency);
	// The cast comes before the clamp, so a negative volume ends at 255: -1 becomes 65535, then
	// 255.
	t.amplitude = (int16)MIN<uint16>((uint16)volume, 255);
	// The product is formed in 64 bits because above 35,791,394 ms it would no longer fit in 32.
	t.duration = (int16)((int64)milliseconds * 60 / 1000);
	return t;
}

void DravBasic::sound(int16 frequency, int32 milliseconds, int16 volume, int16) {
	assert(toolbox);
	if (frequency == 0)
		return;
	SWSynthRec rec;
	rec.triplets.push_back(soundTone(frequency, milliseconds, volume));
	toolbox->StartSound(rec, 8, nullptr);
}

int16 DravBasic::soundBusy() const {
	assert(toolbox);
	return toolbox->SoundDone() ? 0 : 1;
}

// Splits the text at each semicolon or carriage return and puts the state's Menu Manager prefix
// before every piece: state 0 with "-;Sound" gives "(-" and "(Sound". "(" disables an item, "!"
// sets the character after it as its mark.
Common::Array<Common::U32String> DravBasic::menuPieces(uint16 state, const Common::U32String &text) {
	Common::U32String prefix;
	if (state == 0) {
		prefix = Common::U32String("(");
	} else if (state >= 2) {
		prefix = Common::U32String("!");
		prefix += (uint32)0x221A;
	}
	Common::Array<Common::U32String> pieces;
	Common::U32String piece;
	// The loop runs one step past the end, where a made-up semicolon flushes the last piece. Empty
	// text therefore still gives one piece, and a trailing semicolon adds one more.
	for (uint32 i = 0; i <= text.size(); ++i) {
		const uint32 c = i < text.size() ? (uint32)text[i] : (uint32)';';
		if (c != ';' && c != '\r') {
			piece += c;
			continue;
		}
		if (state >= 3)
			warning("DravBasic::menu: custom checkmarks not supported");
		Common::U32String p = prefix;
		p += piece;
		pieces.push_back(p);
		piece.clear();
	}
	return pieces;
}

// Changes an existing item without touching its text: 0 disables, 1 enables, 2 enables with a
// check mark, and anything higher enables with the state's low byte as mark. Item 0 passes the
// count check, and in the Toolbox it stands for the whole menu.
void DravBasic::setMenuItemState(const MenuHandle &m, uint16 menuNo, uint16 itemNo, uint16 state) {
	if (itemNo > (uint16)toolbox->CountMItems(m)) {
		warning("DravBasic::menu: no item %d in menu %d, ignoring", itemNo, menuNo);
		return;
	}
	const int16 item = (int16)itemNo;
	if (state == 0) {
		toolbox->DisableItem(m, item);
		toolbox->CheckItem(m, item, false);
	} else if (state == 1) {
		toolbox->EnableItem(m, item);
		toolbox->CheckItem(m, item, false);
	} else if (state == 2) {
		toolbox->EnableItem(m, item);
		// Clears a mark left by a state of 3 or more before the check mark goes on.
		toolbox->SetItemMark(m, item, 0);
		toolbox->CheckItem(m, item, true);
	} else {
		toolbox->EnableItem(m, item);
		toolbox->SetItemMark(m, item, (byte)(state & 0xFF));
	}
}

// Empty text only changes the state of an item; other text sets one or more items beginning at
// itemNo. Item 0 starts the menu afresh, its first piece being the title and further pieces the
// items.
void DravBasic::menu(uint16 menuNo, uint16 itemNo, uint16 state, const Common::U32String &text) {
	assert(toolbox);
	debugC(5, kDebugTables, "DravBasic::menu: menuNo %d, itemNo %d, state %d, title \"%s\"", menuNo, itemNo, state,
	       text.encode().c_str());
	const int16 id = (int16)menuNo;
	MenuHandle m;
	if (itemNo == 0)
		toolbox->DeleteMenu(id);
	else
		m = toolbox->GetMHandle(id);
	if (!m)
		m = toolbox->NewMenu(id, Common::U32String());

	if (text.empty()) {
		setMenuItemState(m, menuNo, itemNo, state);
		return;
	}

	// Items missing before the first piece come in empty.
	for (int32 i = toolbox->CountMItems(m) + 1; i < (int32)itemNo; ++i)
		toolbox->SetItem(m, (int16)i, Common::U32String());

	const Common::Array<Common::U32String> pieces = menuPieces(state, text);
	if (itemNo != 0 && itemNo == toolbox->CountMItems(m) + 1) {
		// The pieces begin one past the last item: appended, as the rebuild would give.
		for (const Common::U32String &p : pieces)
			toolbox->AppendMenu(m, p);
		return;
	}

	// Rebuild: the entries before the item, the pieces, then the entries after those replaced.
	Common::Array<Common::U32String> list;
	// The title is taken as plain text because NewMenu gets it; the items are taken as metaText
	// because AppendMenu parses them again.
	for (uint32 i = 0; i < itemNo; ++i)
		list.push_back(i >= m->list.size() ? Common::U32String() : i == 0 ? m->list[0].text : m->list[i].metaText());
	list.push_back(pieces);
	// Each piece replaces one old entry: two pieces at item 2 replace items 2 and 3, and copying
	// resumes at item 4.
	for (uint32 i = itemNo + pieces.size(); i < m->list.size(); ++i)
		list.push_back(m->list[i].metaText());
	// The menu is made anew under the same id, so callers should fetch its handle again after a
	// rebuild.
	toolbox->DeleteMenu(id);
	m = toolbox->NewMenu(id, list[0]);
	for (uint32 i = 1; i < list.size(); ++i)
		toolbox->AppendMenu(m, list[i]);
}

void DravBasic::window(int16, const Common::String &, int16, int16, int16, int16, DravBasicWindowType) {
	debugC(0, kDebugTables, "STUB: DravBasic::window");
}

void DravBasic::coordinateWindow() {
	debugC(0, kDebugTables, "STUB: DravBasic::coordinateWindow");
}

void DravBasic::unk_4() {
	debugC(0, kDebugTables, "STUB: DravBasic::unk_4");
}

void DravBasic::unk_8() {
	debugC(0, kDebugTables, "STUB: DravBasic::unk_8");
}

void DravBasic::unk_11(int16) {
	debugC(0, kDebugTables, "STUB: DravBasic::unk_11");
}

void DravBasic::unk_20() {
	debugC(0, kDebugTables, "STUB: DravBasic::unk_20");
}

void DravBasic::unk_44(int16) {
	debugC(0, kDebugTables, "STUB: DravBasic::unk_44");
}

void DravBasic::unk_130(int16) {
	debugC(0, kDebugTables, "STUB: DravBasic::unk_130");
}

void DravBasic::unk_158() {
	debugC(0, kDebugTables, "STUB: DravBasic::unk_158");
}

void DravBasic::unk_331(uint16, int16) {
	debugC(0, kDebugTables, "STUB: DravBasic::unk_331");
}

} // End of namespace Drav
