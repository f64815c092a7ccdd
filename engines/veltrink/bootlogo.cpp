// The boot logo: a sequence of twelve states, one frame a call, on the boot plane layout: the
// still text, the wordmark, a disc rolling in with the curtain, colour build-ups, a scroll,
// the palette lines revealed, a white flash held, and a fade to black.

#include "veltrink/animator_scd.h"

#include "common/endian.h"
#include "common/textconsole.h"

#include "veltrink/bootlogo_data.h"

namespace Veltrink {

namespace {

// One colour in three nibbles, for entries 50 to 56. In the first nibble's order, 0x0020 sets the
// components 0, 2, 0.
const uint16 kBootColors[7] = {0x0000, 0x0000, 0x0020, 0x0040, 0x0060, 0x0080, 0x00A0};

} // End of anonymous namespace

// Goes through the start of the work memory and overwrites what work area 0 holds.
void Animator_SCD::loadBootBlock(int n, uint16 destination) {
	const Common::Array<uint8> &b = BootLogoData::block(n);
	checkTemp(0, b.size(), "drawBootLogoFrame");
	memcpy(_tempBuffer.data(), b.data(), b.size());
	_sr->loadToVRAM(_tempBuffer.data(), b.size(), destination);
}

// first and last are both included. Block 1 lies at 0x2000, which is tile 0x100, hence the bit set
// in each cell: code 33, the letter A, gives tile 0x121.
void Animator_SCD::bootTextPiece(int first, int last, uint16 destination) {
	const Common::Array<uint8> &text = BootLogoData::block(4);
	uint8 cells[2 * BootLogoData::kTextBytes];
	const int count = last - first + 1;
	for (int i = 0; i < count; i++)
		WRITE_BE_UINT16(cells + 2 * i, (uint16)(0x0100 | text[first + i]));
	_sr->loadToVRAM(cells, 2 * count, destination);
}

// The caller passes the returned state into the next call; -1 means the sequence is over. Whatever
// the state, the code after the switch sends scroll, sprites and colours and renders the frame.
int Animator_SCD::drawBootLogoFrame(uint8 *screen, int state) {
	int next = state;
	switch (state) {
	case 0:
		// The layout is set directly, so no plane mode may be pending here: reconfigPlanes() would
		// put it in place of 0.
		_planeConfig = 0;
		reconfigPlanes();
		_bootFrame = 0;
		_bootTimer = _bootLevel = 0;
		_bootVScroll = _bootHScroll = 0;
		loadBootBlock(0, 0x0000);
		loadBootBlock(1, 0x2000);
		_palette->selectPalettes(0x06060606);
		bootTextPiece(0, 10, 0xE294);
		bootTextPiece(12, 13, 0xE39C);
		bootTextPiece(14, 43, 0xE482);
		bootTextPiece(44, 72, 0xE704);
		bootTextPiece(74, 84, 0xEA94);
		bootTextPiece(86, 106, 0xEB8C);
		next = 1;
		break;
	case 1:
		if (++_bootTimer == 180) {
			_bootTimer = 0;
			next = 2;
		}
		break;
	case 2:
		_palette->selectPalettes(0x04040405);
		for (int i = 0; i < 7; i++)
			_palette->setColor(50 + i, (kBootColors[i] >> 8) & 15, (kBootColors[i] >> 4) & 15, kBootColors[i] & 15);
		loadBootBlock(3, 0xC000);
		// The display stays off while the maps are rewritten and comes back on at the end of state
		// 3.
		_sr->enableDisplay(false);
		if (++_bootTimer == 2) {
			_bootTimer = 0;
			next = 3;
		}
		break;
	case 3: {
		_bootSprites.clear();
		_bootSprites.resize(128, 0);
		loadBootBlock(2, 0xE000);
		for (int i = 0; i < 1536; i++)
			_sr->writeUint16VRAM((uint16)(0xE140 + 2 * i), 0x6001);
		for (int i = 0; i < 32; i++)
			_sr->writeUint16VRAM((uint16)(0xE0C0 + 2 * i), 0x6002);
		// Replaces the first 32 curtain cells, so it has to follow the fill above.
		for (int i = 0; i < 32; i++)
			_sr->writeUint16VRAM((uint16)(0xE140 + 2 * i), 0x6003);
		_sr->writeUint16VRAM(0xE080, 0x6002);
		_sr->writeUint16VRAM(0xE100, 0x6003);
		// One sprite of 2 x 2 cells at row 8, column 0 (positions count from 128); its link of 0
		// ends the list.
		WRITE_BE_UINT16(&_bootSprites[0], 136);
		WRITE_BE_UINT16(&_bootSprites[2], 0x0500);
		WRITE_BE_UINT16(&_bootSprites[4], 0xE004);
		WRITE_BE_UINT16(&_bootSprites[6], 128);
		_sr->enableDisplay(true);
		next = 4;
		break;
	}
	case 4:
		// The low byte of the tile number runs through 4, 8, 12 and 16, changing every second
		// frame.
		_bootSprites[5] = (uint8)(4 * (1 + ((_bootFrame >> 1) & 3)));
		WRITE_BE_UINT16(&_bootSprites[6], (uint16)(READ_BE_UINT16(&_bootSprites[6]) + 6));
		// Disc and plane move 6 pixels a call together. The 43rd call reaches 258, which is cut to
		// 256.
		_bootHScroll = (uint16)((_bootHScroll + 6) & 0x1FF);
		if (_bootHScroll > 256) {
			_bootHScroll = 256;
			_bootTimer = 16;
			_bootLevel = 5;
			next = 5;
		}
		break;
	case 5:
		--_bootTimer;
		// Acts when the timer is at 8 and at 0, with six and then seven adjustments; at -1 the
		// state ends.
		if (_bootTimer >= 0 && _bootTimer % 8 == 0) {
			for (int i = 0; i <= _bootLevel; i++)
				_palette->adjustColor(57, 0, 2, 0);
			_bootLevel++;
		}
		if (_bootTimer < 0)
			next = 6;
		break;
	case 6:
		// Counts down from 0 through 1022, so 792 is reached after 116 calls, a way of 232 pixels.
		_bootVScroll = (uint16)((_bootVScroll - 2) & 0x3FF);
		if (_bootVScroll <= 792) {
			_bootLevel = 15;
			_palette->selectPalettes(0xFF01FFFF);
			_palette->setColor(16, 0, 0, 0);
			next = 7;
		}
		break;
	case 7:
		if (!(_bootFrame & 1)) {
			// Slides the preset's colours 6 to 15 in from the end of the line. At level 15 entry
			// 15 gets colour 6, at 14 entries 14 and 15 get 6 and 7, and at 6 each is in its own
			// place.
			for (int k = 0; k <= 15 - _bootLevel; k++) {
				uint8 c1, c2, c3;
				_palette->getPresetColor(1, k + 6, c1, c2, c3);
				_palette->setColor(16 + _bootLevel + k, c1, c2, c3);
				_palette->getPresetColor(2, k + 6, c1, c2, c3);
				_palette->setColor(32 + _bootLevel + k, c1, c2, c3);
			}
			if (--_bootLevel == 5) {
				_bootLevel = 15;
				_palette->selectPalettes(0x00FFFFFF);
				_palette->setColor(0, 0, 0, 0);
				next = 8;
			}
		}
		break;
	case 8:
		if (!(_bootFrame & 1)) {
			for (int k = 0; k <= 15 - _bootLevel; k++) {
				uint8 c1, c2, c3;
				_palette->getPresetColor(0, k + 6, c1, c2, c3);
				_palette->setColor(_bootLevel + k, c1, c2, c3);
			}
			if (--_bootLevel == 5) {
				_bootTimer = 3;
				next = 9;
			}
		}
		break;
	case 9:
		if (--_bootTimer == 0) {
			_bootTimer = 3;
			_palette->adjustColor(0, 2, 2, 2);
			uint8 c1, c2, c3;
			_palette->getColor(0, c1, c2, c3);
			if (c1 == 14 && c2 == 14 && c3 == 14) {
				_palette->selectPalettes(0x00010203);
				_bootTimer = 512;
				next = 10;
			}
		}
		break;
	case 10:
		if (--_bootTimer == 0) {
			_bootTimer = 40;
			memset(_bootSprites.data(), 0, 8);
			next = 11;
		}
		break;
	case 11:
		// The requested mode takes effect in the next updateScreen(). Emptying _bootSprites also
		// keeps the upload below from reading a list that is gone.
		if (--_bootTimer == 0) {
			setPlaneMode(255);
			_bootSprites.clear();
			next = -1;
		} else if (!(_bootTimer & 1)) {
			for (int i = 0; i < 64; i++) {
				uint8 c[3];
				_palette->getColor(i, c[0], c[1], c[2]);
				// A component of 0 or 1 is left alone, as subtracting 2 would wrap it.
				for (uint8 &v : c)
					if (v > 1)
						v -= 2;
				_palette->setColor(i, c[0], c[1], c[2]);
			}
		}
		break;
	default:
		break;
	}

	_bootFrame++;
	_sr->writeUint16VSRAM(0, _bootVScroll & 0x3FF);
	_sr->writeUint16VRAM(0xB800, _bootHScroll & 0x3FF);
	if (!_bootSprites.empty())
		_sr->loadToVRAM(_bootSprites.data(), 128, 0xBE00);
	_palette->update();
	_sr->setRenderColorTable(_palette->getSystemPalette(), 0, 64);
	_sr->renderUpdate(screen, _changedTop, _changedBottom);
	return next;
}

} // End of namespace Veltrink
