// The intro of the full game: the studio and maker logos with the maker's presentation, the
// title logo, the talk show, the title logo again and the closing sign. Every step tests Escape
// and stops once it is pressed; the archive's release and the closing fade still run.

#include "common/str.h"

#include "frellington/frellington.h"
#include "frellington/gxlarchive.h"
#include "frellington/intro.h"
#include "frellington/music.h"
#include "frellington/screen.h"

namespace Frellington {

namespace {

// The waits between the lines let the sounds already started end before the next one is played, so
// the voices of these beats don't run into each other.
const TalkBeat kFullIntro[] = {
	talkPlay("sv27.snd"), talkB(12, 1, kTestAfterBeat), talkWaitSounds(), talkPlay("sv25.snd"), talkB(8, 1, kTestAfterBeat),
	talkWaitSounds(), talkPlay("sv20.snd"), talkF(5, 1, kTestAfterBeat), talkB(15, 1, kTestAfterBeat)
};

const TalkBeat kFullCaller1[] = {
	talkB(15, 3), talkF(5), talkB(10), talkF(5), talkB(10), talkF(5), talkB(10), talkPlay("sv33.snd"), talkB(10), talkC(2),
	talkPlay("sv38.snd"), talkB(10), talkC(3), talkF(15), talkPlay("sv31.snd"), talkC(3), talkB(10, 2), talkPlay("sv28.snd"),
	talkB(5), talkPlay("sv21.snd"), talkC(3), talkB(15, 3), talkC(5, 2, kTestNever), talkPlay("sv29.snd"), talkB(10, 3)
};

const TalkBeat kFullCaller2[] = {
	talkC(4, 2, kTestEveryFrame, "sv19.snd", 3), talkF(10, 4), talkC(4), talkB(10), talkC(1), talkF(10, 3), talkPlay("sv21.snd"),
	talkC(2), talkPlay("sv15.snd"), talkB(10), talkC(4), talkPlay("sv30.snd"), talkF(10, 3), talkPlay("sv22.snd"), talkB(10, 2)
};

const TalkBeat kFullCaller3[] = {
	talkC(5, 3), talkB(10), talkD(5), talkPlayToEnd("sv46.snd"), talkB(15, 2), talkPlay("sv31.snd"), talkD(5), talkC(2),
	talkB(15, 4), talkPlay("sv39.snd"), talkD(8)
};

const TalkBeat kFullCaller4[] = {
	talkB(15, 2), talkC(1), talkB(15), talkF(15, 2), talkPlayToEnd("sv37.snd"), talkPlayToEnd("sv24.snd"), talkB(15), talkC(1),
	talkPlay("sv06.snd"), talkB(3), talkC(2), talkPlay("sv32.snd"), talkF(5), talkC(1, 1), talkB(8, 3), talkC(8),
	talkPlay("sv18.snd"), talkB(8), talkC(6), talkPlayToEnd("sv45.snd"), talkB(8, 3), talkPlay("sv34.snd"), talkF(5)
};

// The sign is given its own palette: after the second title logo the screen is black.
const SignSettings kFullSign = { "oa3", "sv14.snd", 100, false, true, true, true };

} // End of anonymous namespace

// The parts form a chain in which the first false skips the rest of the show, whether it comes
// from Escape or from initOanGxl() failing to open the archive. introPt3() runs on both sides of
// the talk show, which is why it does its own setup and cleanup on each call.
void QJIntro_full::runIntro() {
	bool ok = introPt1();
	if (ok)
		ok = initOanGxl();
	if (ok)
		ok = introPt3();
	if (ok)
		ok = introPt4();
	if (ok)
		ok = introPt3();
	// Reached on every path, also when introPt1() returned false and initOanGxl() was not called
	// at all.
	cleanOanGxl();
	if (ok)
		introDisplaySign();
	introPt7();
}

// Draws a numbered run of pictures with both ends included; a negative step counts down, so 9, 1,
// -1 draws 09 to 01. Escape is looked at once after the last frame, so a run that has begun is
// drawn to its end. The step must not be 0, or n would stay where it is.
bool QJIntro_full::drawFrames(GxlArchive *archive, const char *format, int first, int last, int step,
                              const IntroPosition *positions, int x, int y, uint32 delay) {
	for (int n = first; step > 0 ? n <= last : n >= last; n += step) {
		const Common::String name = Common::String::format(format, n);
		// The position table counts from 0 and the pictures from 1, so a run with a table has to
		// start at 1 or higher; x and y are then ignored.
		if (positions)
			_vm->drawImageToScreen(archive, name.c_str(), positions[n - 1].x, positions[n - 1].y);
		else
			_vm->drawImageToScreen(archive, name.c_str(), x, y);
		_vm->waitMillis(delay);
	}
	return !escapePressed();
}

bool QJIntro_full::introPt1() {
	// The archive is a local object, so each early return below closes it as well.
	GxlArchive archive("oa2");
	_vm->loadPalette(&archive, "corvane.pcx");
	_vm->_musicIndex = 0;
	_vm->changeMusic();
	_vm->drawImageToScreen(&archive, "corvane.pcx", 0, 0);
	_vm->waitSeconds(1);
	if (escapePressed())
		return false;

	{
		// The inner block frees the picture as soon as the effect has drawn it, before the two
		// seconds of waiting.
		Common::ScopedPtr<QJSurface> corvana = loadPicture(&archive, "corvana.pcx", 190, 112);
		_vm->drawRandomEffect(corvana.get(), 66, 30, 2, 2);
	}
	_vm->waitSeconds(2);
	if (escapePressed())
		return false;

	// The old picture is faded out before the next palette is loaded, so it isn't seen in the
	// wrong colours.
	_vm->paletteFadeOut(0, 256, 6);
	_vm->loadPalette(&archive, "backg.pcx");
	_vm->drawImageToScreen(&archive, "backg.pcx", 0, 0);
	if (escapePressed())
		return false;

	// The result is dropped because the Escape test after the pause decides for the run and the
	// pause together.
	drawFrames(&archive, "zqv%02d.pcx", 1, 28, 1, kIntroLogoPositions, 0, 0, 30);
	_vm->waitSeconds(1);
	if (escapePressed())
		return false;
	drawFrames(&archive, "txt%02d.pcx", 1, 9, 1, nullptr, 0, 138, 30);
	_vm->waitSeconds(1);
	if (escapePressed())
		return false;
	drawFrames(&archive, "zqvtxt%02d.pcx", 1, 11, 1, nullptr, 113, 89, 30);
	_vm->waitSeconds(1);
	if (escapePressed())
		return false;
	// The same nine text pictures run backwards to take the text away again, and txtbkg.pcx then
	// covers the same spot.
	if (!drawFrames(&archive, "txt%02d.pcx", 9, 1, -1, nullptr, 0, 138, 30))
		return false;
	_vm->drawImageToScreen(&archive, "txtbkg.pcx", 0, 138);
	_vm->waitMillis(30);
	_vm->waitSeconds(1);
	if (escapePressed())
		return false;
	if (!drawFrames(&archive, "zqvsp%02d.pcx", 1, 6, 1, nullptr, 76, 66, 30))
		return false;
	if (!drawFrames(&archive, "presnt%02d.pcx", 1, 11, 1, nullptr, 117, 112, 60))
		return false;
	return drawFrames(&archive, "zqvawy%02d.pcx", 1, 8, 1, kIntroFarewellPositions, 0, 0, 30);
}

bool QJIntro_full::introPt3() {
	introPt3_init();
	qjEffect(1, 0);
	bool ok = !escapePressed();
	if (ok) {
		_vm->playSound("sv42.snd", 0);
		for (int count = 1; count <= 3; count++)
			qjEffect(1, count);
		ok = !escapePressed();
	}
	// 32 steps: the colour index runs 0 to 18 and then 0 to 12, while the effect's first argument
	// goes through 1 to 8 four times. The last step, i = 31, gives colour 12 and effect 8.
	for (int i = 0; ok && i <= 31; i++) {
		setColor236(i % 19);
		qjEffect(i % 8 + 1, 4);
		ok = !escapePressed();
	}
	if (ok) {
		for (int count = 3; count >= 0; count--)
			qjEffect(1, count);
		ok = !escapePressed();
	}
	// Escape leaves here without the closing sound and fade, but what introPt3_init() set up is
	// still released.
	if (!ok) {
		introPt3_clean();
		return false;
	}
	waitForSounds(30);
	_vm->playSound("sv16.snd", 0);
	_vm->waitSeconds(1);
	_vm->paletteFadeOut(0, 256, 4);
	introPt3_clean();
	return !escapePressed();
}

void QJIntro_full::introDisplaySign() {
	displaySign(kFullSign);
}

// Also runs after Escape in any earlier part, so it can't count on a song playing; hence the test
// of _music.
void QJIntro_full::introPt7() {
	if (_vm->_music)
		_vm->_music->stopSong();
	_vm->paletteFadeOut(0, 256, 4);
	_vm->_screen->clear(0);
}

void QJIntro_full::introPt4_init() {
	talkShowInit(true);
}

bool QJIntro_full::introPt4_intro() {
	return playTalkScript(kFullIntro, ARRAYSIZE(kFullIntro), true);
}

bool QJIntro_full::introPt4_caller1() {
	return playTalkScript(kFullCaller1, ARRAYSIZE(kFullCaller1), true);
}

bool QJIntro_full::introPt4_caller2() {
	return playTalkScript(kFullCaller2, ARRAYSIZE(kFullCaller2), true);
}

bool QJIntro_full::introPt4_caller3() {
	return playTalkScript(kFullCaller3, ARRAYSIZE(kFullCaller3), true);
}

bool QJIntro_full::introPt4_caller4() {
	return playTalkScript(kFullCaller4, ARRAYSIZE(kFullCaller4), true);
}

} // End of namespace Frellington
