// Full-screen movies.

#include "selvarium/selvarium.h"

#include "common/debug.h"
#include "common/events.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "graphics/palette.h"
#include "graphics/screen.h"
#include "video/4xm_decoder.h"
#include "video/smacker_decoder.h"

#include "selvarium/subtitles.h"

namespace Selvarium {

namespace {

// The length test comes first because the pointer arithmetic would otherwise start before the
// string.
bool endsWithIgnoreCase(const Common::String &s, const char *suffix) {
	const uint n = (uint)strlen(suffix);
	return s.size() >= n && Common::String(s.c_str() + s.size() - n).equalsIgnoreCase(suffix);
}

// Decoders are made through this pointer so that another factory can be put in; passing null to
// setMovieDecoderFactory brings back the default.
SelvariumEngine::MovieDecoderFactory g_movieDecoderFactory = &SelvariumEngine::makeMovieDecoder;

} // End of anonymous namespace

// The extension alone picks the decoder, ignoring case. Null makes playMovie warn and return.
Video::VideoDecoder *SelvariumEngine::makeMovieDecoder(const Common::String &name) {
	if (endsWithIgnoreCase(name, ".4xm"))
		return new Video::FourXMDecoder();
	if (endsWithIgnoreCase(name, ".smk"))
		return new Video::SmackerDecoder();
	return nullptr;
}

void SelvariumEngine::setMovieDecoderFactory(MovieDecoderFactory factory) {
	g_movieDecoderFactory = factory ? factory : &SelvariumEngine::makeMovieDecoder;
}

void SelvariumEngine::playMovie(const Common::String &name) {
	debug("playMovie %s", name.c_str());
	Common::ScopedPtr<Video::VideoDecoder> decoder(g_movieDecoderFactory(name));
	if (!decoder) {
		warning("can't play %s", name.c_str());
		return;
	}
	bool damaged = false;
	Common::SeekableReadStream *stream = open(name, nullptr, &damaged);
	if (!stream) {
		if (!damaged)
			warning("can't open movie %s", name.c_str());
		return;
	}
	// The decoder takes charge of the stream, so it is not deleted here.
	if (!decoder->loadStream(stream)) {
		warning("loading movie stream %s failed", name.c_str());
		return;
	}

	if (_screen)
		_screen->clear(0);
	g_system->lockMouse(false);
	decoder->start();
	// A borrowed pointer: decoder owns the object and frees it on return, so _movie has to be
	// reset before then.
	_movie = decoder.get();
	Common::SharedPtr<Subtitles> subs = loadSubtitles(name);
	Common::ScopedPtr<Graphics::Palette> palette;
	const Graphics::Surface *frame = nullptr;
	bool skip = false;
	const CommandLoop loop(*this);
	while (!shouldQuit() && !skip && !decoder->endOfVideo()) {
		skip = pollSkipEvents();
		if (decoder->needsUpdate()) {
			frame = decoder->decodeNextFrame();
			if (decoder->hasDirtyPalette())
				palette.reset(new Graphics::Palette(decoder->getPalette(), 256));
		}
		// The last frame is drawn again on each pass, even when no new one is due, so subtitles go
		// onto a fresh picture. A paletted frame waits until a palette has arrived.
		if (frame && _screen && (!frame->format.isCLUT8() || palette)) {
			// Centres the frame: 320 x 240 on a 640 x 480 screen starts at (160, 120), and a
			// larger frame gets negative offsets.
			const int x = ((int)g_system->getWidth() - frame->w) / 2, y = ((int)g_system->getHeight() - frame->h) / 2;
			_screen->blitFrom(*frame, Common::Point((int16)x, (int16)y), palette ? palette->data() : nullptr);
		}
		_frameLimiter.delayBeforeSwap();
		if (subs && !decoder->isPaused())
			subs->drawSubtitle(decoder->getTime());
		if (_screen)
			_screen->update();
		_frameLimiter.startFrame();
	}
	// Locks the mouse again only if the current view is a panorama.
	g_system->lockMouse(_vr.isVR());
	_movie = nullptr;
}

} // End of namespace Selvarium
