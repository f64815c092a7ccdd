// Subtitles of movies and sounds.

#include "selvarium/subtitles.h"

#include "selvarium/selvarium.h"

namespace Selvarium {

// Subtitles are not shown yet: no sound or movie has any.
Common::SharedPtr<Subtitles> SelvariumEngine::loadSubtitles(const Common::String &name) {
	(void)name;
	return Common::SharedPtr<Subtitles>();
}

void SelvariumEngine::drawAudioSubtitles() {
}

} // End of namespace Selvarium
