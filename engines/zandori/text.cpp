// The text streams of the program file, the character mapping and the text drawing helpers.
//
// A text stream is a run of bytes: 0xFD ends a line and its group, 0xC8 ends a line, 0xB1 ends
// a line that is not empty, 0x08 c is a colour change (kept as '@' c), 0x00 is ignored and
// every other byte is a character.

#include "zandori/text.h"

#include "graphics/font.h"
#include "graphics/managed_surface.h"

#include "zandori/resources.h"
#include "zandori/zandori.h"

namespace Zandori {

namespace {

const int kScreenW = 640, kScreenH = 400;

} // End of anonymous namespace

byte decodeChar(byte c) {
	switch (c) {
	case 123: return 160;
	case 124: return 130;
	case 125: return 161;
	case 126: return 162;
	case 127: return 163;
	case 128: return 164;
	case 130: return 173;
	case 131: return 168;
	default: return c;
	}
}

TextGroups ResourceManager::processTextData(const byte *data, uint32 size, bool mapChars) {
	TextGroups groups;
	Common::Array<Common::String> group;
	Common::String line;
	bool lastWasChar = false;
	uint32 i = 0;
	while (i < size) {
		const byte b = data[i];
		lastWasChar = false;
		switch (b) {
		case 0xFD:
			group.push_back(line);
			groups.push_back(group);
			group.clear();
			line.clear();
			i++;
			break;
		case 0x00:
			i++;
			break;
		case 0x08: {
			if (i + 1 >= size) {
				// A colour change cut off by the end of the stream is dropped.
				i = size;
				break;
			}
			line += '@';
			line += (char)data[i + 1];
			const uint32 q = i + 2;
			const bool skip = (q + 1 < size && data[q + 1] == 'x') || (q + 2 < size && data[q + 2] == 'x');
			i = skip ? q + 2 : q;
			break;
		}
		case 0xC8:
			group.push_back(line);
			line.clear();
			i++;
			break;
		case 0xB1:
			if (!line.empty())
				group.push_back(line);
			line.clear();
			i++;
			break;
		default:
			line += (char)(mapChars ? decodeChar(b) : b);
			lastWasChar = true;
			i++;
			break;
		}
	}
	if (lastWasChar) {
		group.push_back(line);
		groups.push_back(group);
	}
	return groups;
}

void drawTextOnScreen(Graphics::ManagedSurface &screen, const Graphics::Font &font, const Common::String &text, int x,
                      int y, int w, byte colour) {
	const Common::Rect box = font.getBoundingBox(text, 0, 0, 0, Graphics::kTextAlignLeft);
	if (x + box.width() > kScreenW)
		x = kScreenW - 2 - box.width();
	if (y + box.height() > kScreenH)
		y = kScreenH - box.height();
	if (x < 0)
		x = 0;
	if (y < 0)
		y = 0;
	font.drawString(&screen, text, x, y, w, colour, Graphics::kTextAlignCenter);
}

void drawText(const Graphics::Font &font, const Common::String &text, int x, int y, int w, byte colour) {
	if (g_engine && g_engine->_screen)
		drawTextOnScreen(*g_engine->_screen, font, text, x, y, w, colour);
}

void drawText(Graphics::ManagedSurface &surface, const Graphics::Font &font, const Common::String &text, int x, int y,
              int w, byte colour, int align) {
	(void)w;
	const Common::Rect box = font.getBoundingBox(text, 0, 0, 0, Graphics::kTextAlignLeft);
	if (box.width() <= 0 || box.height() <= 0)
		return;
	Graphics::ManagedSurface scratch(box.width(), box.height());
	scratch.clear(255);
	font.drawString(&scratch, text, 0, 0, box.width(), colour, (Graphics::TextAlign)align);
	if (x + box.width() > kScreenW)
		x = kScreenW - 2 - box.width();
	if (y + box.height() > kScreenH)
		y = kScreenH - 2 - box.height();
	if (x < 0)
		x = 0;
	if (y < 0)
		y = 0;
	surface.transBlitFrom(scratch, Common::Point((int16)x, (int16)y), 255);
}

Common::String joinStrings(const Common::Array<Common::String> &strings, const Common::String &separator) {
	Common::String out;
	for (uint32 i = 0; i < strings.size(); i++) {
		if (i)
			out += separator;
		out += strings[i];
	}
	return out;
}

void drawRect(Graphics::ManagedSurface &surface, int x, int y, int w, int h, byte colour) {
	surface.drawLine(x, y, x + w, y, colour);
	surface.drawLine(x + w, y, x + w, y + h, colour);
	surface.drawLine(x + w, y + h, x, y + h, colour);
	surface.drawLine(x, y + h, x, y, colour);
}

void drawPos(Graphics::ManagedSurface &surface, int x, int y, byte colour) {
	if (x < 0 || y < 0 || x >= kScreenW || y >= kScreenH)
		return;
	if (x < surface.w && y < surface.h)
		surface.setPixel(x, y, 100);
	surface.drawEllipse(x - 3, y - 3, x + 3, y + 3, colour, true);
}

void changeGameSpeed(const Common::Event &event) {
	if (event.type != Common::EVENT_KEYDOWN)
		return;
	if (event.kbd.keycode == 0x66 && (event.kbd.flags & 1) && g_engine && g_engine->_chrono)
		g_engine->_chrono->changeSpeed();
}

} // End of namespace Zandori
