// Subtitles of movies and sounds.

#include "selvarium/subtitles.h"

#include "common/config-manager.h"
#include "common/debug.h"
#include "common/language.h"
#include "common/system.h"
#include "engines/advancedDetector.h"
#include "graphics/screen.h"
#include "graphics/font.h"

#include "selvarium/selvarium.h"

namespace Selvarium {

namespace {

// Draws subtitles in two steps: the base class hands over its text in runs, which are only queued,
// and the queue is then painted as outlined text into a picture that is copied to the screen.
// While no new runs come, the picture painted before is copied again. The engine's half finds the
// SRT file by sound name and language, sets the box before the colour, and draws each active
// sound's subtitles at the time the mixer has played it.
const Graphics::PixelFormat kSubtitleFormat(4, 8, 8, 8, 8, 24, 16, 8, 0);
const int kOutline = 3;

} // End of anonymous namespace

Subtitles::Subtitles(Graphics::ManagedSurface *screen) : _screen(screen), _color(0) {
}

const Common::Array<Common::Point> &Subtitles::outlineOffsets() {
	static Common::Array<Common::Point> offsets;
	// Built on the first call. The test is distance <= 3.5 in whole numbers: (3, 1) gives 40 and
	// is in, (3, 2) gives 52 and is out, which leaves 36 offsets.
	if (offsets.empty())
		for (int dy = -kOutline; dy <= kOutline; dy++)
			for (int dx = -kOutline; dx <= kOutline; dx++)
				if ((dx || dy) && 4 * (dx * dx + dy * dy) <= 49)
					offsets.push_back(Common::Point(dx, dy));
	return offsets;
}

void Subtitles::setBBox(const Common::Rect &rect) {
	Video::Subtitles::setBBox(rect);
	_box = rect;
	_surface.create(rect.width() + 2 * kOutline, rect.height() + 2 * kOutline, kSubtitleFormat);
	clearSubtitle();
}

void Subtitles::setColor(byte r, byte g, byte b) {
	Video::Subtitles::setColor(r, g, b);
	_color = _surface.format.ARGBToColor(255, r, g, b);
}

void Subtitles::clearSubtitle() {
	_currentEntry = nullptr;
	_dirty = Common::Rect();
	_runs.clear();
}

void Subtitles::drawSubtitleText(const Graphics::Font &font, const Common::U32String &text, int32 x, int32 y, int32 w) const {
	// Only queued: the outlines of all runs must be painted before any run's letters.
	_runs.push_back(TextRun{ &font, text, x, y, w });
}

void Subtitles::drawSubtitle(uint32 ms) {
	_runs.clear();
	Video::Subtitles::drawSubtitle(ms, false, false);
	// The queue was emptied above, so runs here mean that the base drew in this call.
	if (!_runs.empty())
		renderOutline();
	if (!_currentEntry || _currentEntry->parts.empty() || _currentEntry->parts[0].tag == "sfx" || _dirty.isEmpty() || !_screen)
		return;
	// The picture has a margin of kOutline around the box. With the box at 20, picture column 0
	// lands on screen column 17 and text at column 3 on 20.
	_screen->transBlitFrom(_surface, _dirty,
	                       Common::Point(_box.left + _dirty.left - kOutline, _box.top + _dirty.top - kOutline), 0);
}

void Subtitles::renderOutline() {
	_surface.clear(0);
	_dirty = Common::Rect();
	// Opaque black is not 0, the value the copy to the screen leaves out, so the outline shows
	// while the cleared background does not.
	const uint32 black = _surface.format.ARGBToColor(255, 0, 0, 0);
	for (const TextRun &run : _runs) {
		const Common::Rect r((int16)run.x, (int16)run.y, (int16)(run.x + run.w + 2 * kOutline),
		                     (int16)(run.y + run.font->getFontHeight() + 2 * kOutline));
		// The first run sets the area, as extending the empty rectangle would take in the corner
		// (0, 0).
		if (_dirty.isEmpty())
			_dirty = r;
		else
			_dirty.extend(r);
		for (const Common::Point &d : outlineOffsets())
			run.font->drawString(&_surface, run.text, run.x + kOutline + d.x, run.y + kOutline + d.y, run.w, black,
			                     Graphics::kTextAlignLeft);
	}
	// A second pass, so that no run's outline covers a neighbour's letters.
	for (const TextRun &run : _runs)
		run.font->drawString(&_surface, run.text, run.x + kOutline, run.y + kOutline, run.w, _color, Graphics::kTextAlignLeft);
	_dirty.clip(Common::Rect(_surface.w, _surface.h));
}

// --- The engine's side ---

Common::Path SelvariumEngine::subtitlePath(const Common::String &name, Common::Language language) {
	Common::String file = Common::Path(removeDrive(name), '\\').toString('/') + ".srt";
	// Folders become part of one flat file name: "sounds\door.wav" gives "sounds_door.wav.srt".
	for (uint i = 0; i < file.size(); i++)
		if (file[i] == '/' || file[i] == '\\')
			file.setChar('_', i);
	const char *code = Common::getLanguageCode(language);
	Common::String lang = code ? code : "";
	if (lang == "us")
		lang = "en";
	return Common::Path("subtitle").join(Common::Path(lang)).join(Common::Path(file));
}

Common::Path SelvariumEngine::getSubtitlePath(const Common::String &name) const {
	return subtitlePath(name, _gameDescription ? _gameDescription->language : Common::UNK_LANG);
}

Common::SharedPtr<Subtitles> SelvariumEngine::loadSubtitles(const Common::String &name) {
	// Sounds ask once, when they start: one started with subtitles off stays without them.
	if (!ConfMan.getBool("subtitles"))
		return Common::SharedPtr<Subtitles>();
	Common::SharedPtr<Subtitles> subs(new Subtitles(_screen.get()));
	subs->loadSRTFile(getSubtitlePath(name));
	if (!subs->isLoaded())
		return Common::SharedPtr<Subtitles>();
	setupSubtitles(*subs);
	return subs;
}

// At 640x480 the margin is 4, the height 96 and the font size 16 (its minimum, as 480 gives 10),
// so the box runs from (20, 384) to (620, 476).
Common::Rect SelvariumEngine::subtitleBox(int w, int h, int &size) {
	const int margin = MAX(4, (int)((float)h * 0.01f));
	const int height = MAX(90, (int)((float)h * 0.2f));
	size = MAX(16, (int)((float)h * 0.020833334f));
	return Common::Rect(20, (int16)(h - height), (int16)(w - 20), (int16)(h - margin));
}

void SelvariumEngine::setupSubtitles(Subtitles &subs) {
	int size;
	subs.setBBox(subtitleBox(_screen ? _screen->w : g_system->getWidth(), _screen ? _screen->h : g_system->getHeight(), size));
	subs.setColor(255, 255, 128);
	subs.setFont("LiberationSans-Regular.ttf", size, Video::kSubtitleFontRegular);
	subs.setFont("LiberationSans-Italic.ttf", size, Video::kSubtitleFontItalic);
}

void SelvariumEngine::drawAudioSubtitles() {
	if (!ConfMan.getBool("subtitles") || !_mixer)
		return;
	for (SoundTable::iterator it = _sounds.begin(); it != _sounds.end(); ++it)
		if (it->second.subtitles && _mixer->isSoundHandleActive(it->second.handle))
			it->second.subtitles->drawSubtitle(_mixer->getSoundElapsedTime(it->second.handle));
}

} // End of namespace Selvarium
