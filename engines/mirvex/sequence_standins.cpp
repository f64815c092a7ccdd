// Stand-ins for the intro's sequences that the endings show, until those are merged in.
#include "mirvex/mirvex.h"

namespace Mirvex {

int MirvexEngine::explodePlanet() {
	noteCall("explodePlanet");
	return 0;
}

int MirvexEngine::makeStars(const Common::Rect &rect, int clickMode) {
	noteCall(Common::String::format("makeStars %d %d %d", rect.width(), rect.height(), clickMode));
	return 0;
}

int MirvexEngine::timeSquare(const Common::String &text, const Graphics::Font *font, bool slow) {
	noteCall(Common::String::format("timeSquare %s %d %d", text.c_str(), font ? 1 : 0, slow ? 1 : 0));
	return 0;
}

bool MirvexEngine::drawPict(int id) {
	noteCall(Common::String::format("drawPict %d", id));
	return false;
}

} // End of namespace Mirvex
