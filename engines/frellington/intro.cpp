/*
 * Draws the title logo with its trail of outlines, recolours palette entry 236 and plays the
 * closing sign, as steps for the editions' running orders. initOanGxl must come first: it opens
 * the archive that introPt3_init loads the logo pictures from and creates the surface where
 * qjEffect composes each frame. introPt3_clean frees the two pictures, while cleanOanGxl closes
 * the archive but keeps the work surface, so a later logo needs only the archive reopened.
 * displaySign uses none of this state and opens an archive of its own.
 */
#include "frellington/intro.h"

#include "common/str.h"
#include "common/system.h"
#include "graphics/palette.h"

#include "frellington/font.h"
#include "frellington/frellington.h"
#include "frellington/gxlarchive.h"
#include "frellington/music.h"
#include "frellington/screen.h"
#include "frellington/sound.h"

namespace Frellington {

const IntroPosition kIntroLogoPositions[28] = {
	{ 179, 97 }, { 179, 97 }, { 181, 98 }, { 183, 98 }, { 186, 97 }, { 189, 96 }, { 192, 94 },
	{ 198, 91 }, { 208, 88 }, { 212, 85 }, { 217, 84 }, { 223, 82 }, { 234, 81 }, { 233, 78 },
	{ 236, 76 }, { 240, 76 }, { 241, 75 }, { 238, 74 }, { 238, 72 }, { 238, 72 }, { 225, 71 },
	{ 218, 69 }, { 218, 68 }, { 192, 68 }, { 164, 67 }, { 133, 67 }, { 103, 66 }, { 87, 68 }
};

const IntroPosition kIntroFarewellPositions[8] = {
	{ 80, 67 }, { 80, 67 }, { 69, 64 }, { 37, 54 }, { 0, 41 }, { 0, 27 }, { 0, 27 }, { 0, 27 }
};

const byte kIntroColor236Table[19][3] = {
	{ 9, 33, 29 }, { 9, 33, 20 }, { 9, 40, 20 }, { 9, 47, 20 }, { 43, 47, 20 }, { 43, 47, 0 }, { 53, 47, 0 },
	{ 63, 47, 0 }, { 63, 35, 0 }, { 63, 23, 0 }, { 63, 0, 0 }, { 63, 0, 23 }, { 63, 0, 37 }, { 63, 0, 50 },
	{ 45, 0, 50 }, { 28, 0, 50 }, { 9, 0, 50 }, { 9, 33, 50 }, { 9, 33, 40 }
};

Common::Point qjEffectStep(int direction) {
	static const int16 kSteps[8][2] = {
		{ 10, 7 }, { 0, 7 }, { -10, 7 }, { -10, 0 }, { -10, -7 }, { 0, -7 }, { 10, -7 }, { 10, 0 }
	};
	if (direction < 1 || direction > 8)
		return Common::Point(0, 0);
	return Common::Point(kSteps[direction - 1][0], kSteps[direction - 1][1]);
}

QJIntro::QJIntro(FrellingtonEngine *vm)
	: _vm(vm), _lastBackgroundIndex(-1), _lastBexelBodyIndex(-1), _lastFennickBodyIndex(-1), _lastBexelHeadIndex(-1),
	  _lastFennickHeadIndex(-1), _bexelLine(0), _fennickLine(0), _callerLine(0) {
}

// Defined here because the ScopedPtr members delete their objects, which needs the full types that
// the header only forward-declares.
QJIntro::~QJIntro() {
}

bool QJIntro::escapePressed() const {
	return _vm->_escapePressed;
}

Common::ScopedPtr<QJSurface> QJIntro::loadPicture(GxlArchive *archive, const char *name, int width, int height) {
	Common::ScopedPtr<QJSurface> surface(new QJSurface(width, height));
	_vm->drawImageToSurface(archive, name, surface.get(), 0, 0);
	return surface;
}

void QJIntro::waitForSounds(uint32 millis) {
	if (_vm->_sound)
		_vm->_sound->waitWhilePlaying(millis);
}

bool QJIntro::initOanGxl() {
	_vm->paletteFadeOut(0, 256, 64);
	_oanGxl.reset(new GxlArchive("oan"));
	_vm->loadPalette(_oanGxl.get(), "backg2.pcx");
	_workSurface.reset(new QJSurface(320, 200));
	if (_vm->_music)
		_vm->_music->stopSong();
	return true;
}

void QJIntro::cleanOanGxl() {
	_oanGxl.reset();
}

void QJIntro::qjEffect(int32 direction, int32 count) {
	const Common::Point step = qjEffectStep(direction);
	_workSurface->clear(0);
	// The farthest outline goes first, so that nearer ones and then the logo cover it. Direction 1
	// with count 2 draws outlines at (67, 39) and (57, 32), then the logo at (47, 25); count 0
	// leaves the logo alone, and a count above 4 adds nothing.
	for (int k = 4; k >= 1; k--) {
		if (k <= count)
			_workSurface->drawSurfaceTransparent(_outlineSurface.get(), 47 + k * step.x, 25 + k * step.y);
	}
	_workSurface->drawSurfaceTransparent(_logoSurface.get(), 47, 25);
	_vm->_screen->drawSurface(_workSurface.get(), 0, 0);
	_vm->waitMillis(200);
}

void QJIntro::setColor236(int32 index) {
	if (index < 0 || index >= 19)
		return;
	byte rgb[3];
	// Scales the 6-bit levels to the 8-bit range of the palette manager: 63 becomes 252, which
	// still fits a byte.
	for (int c = 0; c < 3; c++)
		rgb[c] = (byte)(kIntroColor236Table[index][c] * 4);
	g_system->getPaletteManager()->setPalette(rgb, 236, 1);
}

void QJIntro::introPt3_init() {
	_outlineSurface = loadPicture(_oanGxl.get(), "outline.pcx", 226, 134);
	_logoSurface = loadPicture(_oanGxl.get(), "logo.pcx", 226, 134);
}

void QJIntro::introPt3_clean() {
	_outlineSurface.reset();
	_logoSurface.reset();
}

bool QJIntro::displaySign(const SignSettings &settings) {
	Common::ScopedPtr<GxlArchive> archive;
	if (settings.openArchiveFirst)
		archive.reset(new GxlArchive(settings.archive));
	waitForSounds(10);
	if (settings.escapeTests && escapePressed())
		return false;
	if (!archive)
		archive.reset(new GxlArchive(settings.archive));

	// All five frames load before the sound starts, so no loading falls between them.
	Common::ScopedPtr<QJSurface> signs[5];
	for (int i = 0; i < 5; i++)
		signs[i] = loadPicture(archive.get(), Common::String::format("sign%d.pcx", i).c_str(), 320, 200);
	if (settings.loadSignPalette)
		_vm->loadPalette(archive.get(), "sign0.pcx");
	_vm->playSound(settings.sound, 0);

	for (int i = 0; i < 5; i++) {
		if (settings.escapeTests && escapePressed())
			break;
		_vm->_screen->drawSurface(signs[i].get(), 0, 0);
		_vm->waitMillis(settings.frameMillis);
	}

	// The break above only leaves the loop; this test ends the scene before the lower part loads
	// or the song starts.
	if (settings.escapeTests && escapePressed())
		return false;
	Common::ScopedPtr<QJSurface> bottom = loadPicture(archive.get(), "signbot.pcx", 320, 94);

	if (!(settings.escapeTests && escapePressed())) {
		if (settings.songBeforeWait) {
			_vm->_musicIndex = 1;
			_vm->changeMusic();
			_vm->waitSeconds(4);
		} else {
			_vm->waitSeconds(4);
			_vm->_musicIndex = 1;
			_vm->changeMusic();
		}
	}

	if (!(settings.escapeTests && escapePressed())) {
		QJSurface scratch(320, 200);
		// At each step rows 200 - y to 199 of the last frame fill the top y rows, and the first
		// 200 - y rows of the lower part follow. At y = 107 that is 107 rows of the sign over 93
		// rows of the lower part, within its height of 94.
		for (int y = 199; y >= 107; y--) {
			scratch.copyRectToSurface(*signs[4], 0, 0, Common::Rect(0, 200 - y, 319, 200));
			scratch.copyRectToSurface(*bottom, 0, y, Common::Rect(0, 0, 319, 200 - y));
			_vm->_screen->drawSurface(&scratch, 0, 0);
		}
	}
	return !(settings.escapeTests && escapePressed());
}

} // End of namespace Frellington
