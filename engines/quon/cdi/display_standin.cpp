// Stand-ins of the CD-i colour table and display controls: colours kept in a plain table and
// the image contribution factors recorded, until the CD-i display programs them.

#include "common/textconsole.h"

#include "quon/cdi/compositor.h"
#include "quon/quon.h"

namespace Quon {

void QuonEngine::setPackedColor(uint16 index, uint32 rgb) {
	if (index > 255) {
		warning("QuonEngine::setPackedColor(): The color index %u is out of range", index);
		return;
	}
	_colorTable[index] = rgb & 0xFFFFFF;
}

uint32 QuonEngine::getPackedColor(uint16 index) {
	if (index > 255) {
		warning("QuonEngine::getPackedColor(): The color index %u is out of range", index);
		return 0;
	}
	return _colorTable[index];
}

void QuonEngine::setICF(int16 factorA, int16 factorB) {
	_icfFactors[0] = factorA;
	_icfFactors[1] = factorB;
}

bool QuonEngine::cursorColor(int32 colour, int32 rate) {
	bool blink = _cdiCompositor->gcBlnk(kCdiVideoPath, rate) >= 0;
	bool col = _cdiCompositor->gcCol(kCdiVideoPath, (uint32)colour) >= 0;
	return blink && col;
}

} // End of namespace Quon
