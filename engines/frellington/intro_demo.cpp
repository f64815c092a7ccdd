// The intro of a demo edition: the opening (the maker's logo animation when "zqvspin.gxl" is
// there, the publisher's presentation otherwise), the title logo, the talk show, a reprise of
// the logo, the closing sign, the tour and the title logo once more. Only the talk show tests
// Escape; everything else runs through with its waits cut short.

#include "common/file.h"
#include "common/str.h"

#include "frellington/frellington.h"
#include "frellington/gxlarchive.h"
#include "frellington/intro.h"
#include "frellington/screen.h"

namespace Frellington {

namespace {

struct OpeningFrame {
	const char *name;
	int16 x, y;
	uint32 delay;
};

// The publisher's presentation: its texts, its stars and the pyramid again.
const OpeningFrame kBrandluxFrames[] = {
	{ "prestxt1.pcx", 40, 125, 60 }, { "prestxt2.pcx", 40, 125, 60 }, { "prestxt3.pcx", 40, 125, 60 },
	{ "prestxt4.pcx", 40, 125, 60 }, { "prestxt5.pcx", 40, 125, 60 }, { "prestxt6.pcx", 40, 125, 60 },
	{ "present1.pcx", 115, 156, 60 }, { "present2.pcx", 115, 156, 60 }, { "present3.pcx", 115, 156, 60 },
	{ "present4.pcx", 115, 156, 60 }, { "present5.pcx", 115, 156, 60 }, { "present6.pcx", 115, 156, 60 },
	{ "star1.pcx", 146, 17, 150 }, { "star2.pcx", 146, 17, 150 }, { "star3.pcx", 146, 17, 150 },
	{ "star4.pcx", 146, 17, 150 }, { "pyramid.pcx", 58, 21, 4250 }
};

// A group of the maker's opening: pictures format % first..last (counting down when last is
// smaller), at the frame positions given or at one place; 30 ms after each picture but the
// group's last, which stays 1030 ms.
struct OpeningGroup {
	const char *format;
	int first, last;
	// Indexed by the picture number less one, whichever way the group counts; null places the
	// pictures at (x, y).
	const IntroPosition *positions;
	int16 x, y;
	const char *closing; // a picture drawn after the others, the group's last
};

const OpeningGroup kMakerOpening[] = {
	{ "zqv%02d.pcx", 1, 28, kIntroLogoPositions, 0, 0, nullptr },
	{ "txt%02d.pcx", 1, 9, nullptr, 0, 138, nullptr },
	{ "zqvtxt%02d.pcx", 1, 11, nullptr, 113, 89, nullptr },
	{ "txt%02d.pcx", 9, 1, nullptr, 0, 138, "txtbkg.pcx" },
	{ "zqvawy%02d.pcx", 1, 8, kIntroFarewellPositions, 0, 0, nullptr }
};

// The methods that play these scripts pass false for escapeTests, so the default kTestEveryFrame
// of the beats has no effect here.
const TalkBeat kDemoIntro[] = { talkPlay("ok.abt"), talkB(20, 3) };

// Each caller frame takes the next caller line, so a changed frame count shifts the lines of the
// later caller beats. The 16 caller frames here wait 2 s each, 32 s in all.
const TalkBeat kDemoCaller1[] = {
	talkB(15, 3), talkF(5), talkB(5), talkF(5), talkB(5), talkF(5), talkB(5), talkPlay("ok.abt"), talkB(10), talkC(2),
	talkPlay("shya!2.abt"), talkB(10), talkC(3), talkF(15), talkPlayToEnd("not!.abt"), talkC(3), talkB(10, 2), talkC(3),
	talkB(15, 3), talkC(5), talkPlayToEnd("hello.abt"), talkB(5)
};

const TalkBeat kDemoCaller2[] = {
	talkC(4), talkPlayToEnd("flash-bk.abt"), talkF(10, 4), talkC(4), talkB(10), talkC(1), talkF(10, 3), talkC(2), talkB(10),
	talkC(4), talkPlay("no-way.abt"), talkF(10, 3), talkPlay("goodc-g.abt"), talkB(10, 2)
};

const TalkBeat kDemoCaller3[] = {
	talkC(5), talkB(10), talkD(5), talkPlayToEnd("worthy.snd"), talkB(15, 2), talkPlay("not!.abt"), talkD(5), talkC(2),
	talkB(15, 4), talkPlay("as-if.abt"), talkD(5)
};

// The 19 caller frames wait 37 s: 18 at the default 2 s, and the one of talkC(1, 1) for 1 s, as
// the second argument there is the wait and not a repeat as in talkB.
const TalkBeat kDemoCaller4[] = {
	talkB(15, 2), talkC(1), talkB(15), talkF(15, 2), talkPlayToEnd("ilovetw.abt"), talkB(15), talkC(1), talkPlay("cool!.abt"),
	talkB(3), talkC(2), talkPlay("nway-way.abt"), talkF(5), talkC(1, 1), talkB(8, 3), talkC(8), talkPlay("exskweez.abt"),
	talkB(8), talkC(6), talkPlayToEnd("donut.snd"), talkB(8, 3), talkPlay("partyon.abt"), talkF(5)
};

// Five frames of 150 ms take 750 ms; the song starts after the 4 s wait. No sign palette is
// loaded, so the frames show in the palette then in force.
const SignSettings kDemoSign = { "sign", "ex-clsp2.snd", 150, true, false, false, false };

} // End of anonymous namespace

void QJIntro_demo1::runIntro() {
	initOanGxl();
	if (Common::File::exists("zqvspin.gxl"))
		introPt1();
	else
		introPt1_brandlux();
	introPt3();
	// Only introPt4 can clear ok, since the sign and the tour scenes all return true. A false
	// skips everything after the talk show except cleanOanGxl, which has to follow introPt3Bis
	// because that loads its pictures from the archive.
	bool ok = introPt4();
	if (ok)
		introPt3Bis();
	cleanOanGxl();
	if (ok)
		ok = introDisplaySign();
	for (Step scene : kTourScenes) {
		if (!ok)
			break;
		ok = (this->*scene)();
	}
	if (ok)
		playClosingLogo();
}

void QJIntro_demo1::playClosingLogo() {
	// runIntro has closed the archive by now, so it is opened again; the work surface from
	// initOanGxl is still there for qjEffect.
	_oanGxl.reset(new GxlArchive("oan"));
	_vm->loadPalette(_oanGxl.get(), "backg2.pcx");
	waitForSounds(30);
	_vm->stopMusic();
	introPt3();
	_vm->paletteFadeOut(0, 256, 4);
	_vm->_screen->clear(0);
	// Lets exclnt.snd, started at the end of introPt3, play out before runIntro returns.
	waitForSounds(30);
	cleanOanGxl();
}

bool QJIntro_demo1::introPt1() {
	GxlArchive archive("zqvspin");
	_vm->loadPalette(&archive, "corvane.pcx");
	// The picture is drawn while the palette is faded out and comes up with the fade-in; the same
	// order serves the next background below.
	_vm->paletteFadeOut(0, 256, 64);
	_vm->drawImageToScreen(&archive, "corvane.pcx", 0, 0);
	_vm->paletteFadeIn(0, 256, 3);
	_vm->waitSeconds(1);

	{
		Common::ScopedPtr<QJSurface> corvana = loadPicture(&archive, "corvana.pcx", 190, 112);
		_vm->drawRandomEffect(corvana.get(), 66, 30, 2, 2);
	}
	_vm->waitSeconds(2);
	_vm->paletteFadeOut(0, 256, 6);
	_vm->_screen->clear(0);

	_vm->loadPalette(&archive, "backg.pcx");
	_vm->paletteFadeOut(0, 256, 64);
	_vm->drawImageToScreen(&archive, "backg.pcx", 0, 0);
	_vm->paletteFadeIn(0, 256, 6);

	for (const OpeningGroup &group : kMakerOpening) {
		const int step = group.last >= group.first ? 1 : -1;
		// Works for both directions: 9 to 1 gives step -1 and (1 - 9) * -1 + 1 = 9 pictures, with
		// n running from 9 down to 1.
		const int count = (group.last - group.first) * step + 1;
		for (int i = 0; i < count; i++) {
			const int n = group.first + i * step;
			const Common::String name = Common::String::format(group.format, n);
			// With a closing picture no numbered one counts as last, so they all take 30 ms and
			// the closing one holds: nine pictures and txtbkg.pcx last 270 + 1030 = 1300 ms.
			const bool last = i == count - 1 && !group.closing;
			if (group.positions)
				_vm->drawImageToScreen(&archive, name.c_str(), group.positions[n - 1].x, group.positions[n - 1].y);
			else
				_vm->drawImageToScreen(&archive, name.c_str(), group.x, group.y);
			_vm->waitMillis(last ? 1030 : 30);
		}
		if (group.closing) {
			_vm->drawImageToScreen(&archive, group.closing, group.x, group.y);
			_vm->waitMillis(1030);
		}
	}
	return true;
}

bool QJIntro_demo1::introPt1_brandlux() {
	GxlArchive archive("zqv");
	_vm->paletteFadeOut(0, 256, 64);
	_vm->_screen->clear(0);

	_vm->loadPalette(&archive, "corvane.pcx");
	_vm->paletteFadeOut(0, 256, 64);
	_vm->_screen->clear(0);
	_vm->drawImageToScreen(&archive, "corvane.pcx", 0, 0);
	_vm->paletteFadeIn(0, 256, 3);
	_vm->waitSeconds(1);
	_vm->paletteFadeOut(0, 256, 3);
	_vm->_screen->clear(0);

	_vm->loadPalette(&archive, "pyramid.pcx");
	_vm->paletteFadeOut(0, 256, 64);
	_vm->_screen->clear(0);
	_vm->drawImageToScreen(&archive, "pyramid.pcx", 58, 21);
	_vm->paletteFadeIn(0, 256, 3);

	// The delays add up to 12 * 60 + 4 * 150 + 4250 = 5570 ms.
	for (const OpeningFrame &frame : kBrandluxFrames) {
		_vm->drawImageToScreen(&archive, frame.name, frame.x, frame.y);
		_vm->waitMillis(frame.delay);
	}
	return true;
}

bool QJIntro_demo1::introPt3() {
	_vm->paletteFadeOut(0, 256, 64);
	_vm->_screen->clear(0);
	_vm->loadPalette(_oanGxl.get(), "backg1.pcx");
	_vm->paletteFadeOut(0, 256, 64);

	introPt3_init();
	qjEffect(1, 0);
	_vm->paletteFadeIn(0, 256, 6);
	_vm->playSound("theme1.snd", 0);
	for (int count = 1; count <= 3; count++)
		qjEffect(1, count);
	// Three full turns of the trail at its whole length: the direction runs from 1 to 8 each time,
	// while the colour runs from 0 to 18 and then from 0 to 4. With 200 ms a frame in qjEffect
	// this takes 4.8 s.
	for (int i = 0; i <= 23; i++) {
		setColor236(i % 19);
		qjEffect(i % 8 + 1, 4);
	}
	for (int count = 3; count >= 0; count--)
		qjEffect(1, count);
	waitForSounds(30);
	_vm->playSound("exclnt.snd", 0);
	introPt3_clean();
	return true;
}

// Sets no palette and makes no fade, so it shows in the palette left by the talk show. The 20
// turning frames end on direction 4 with colour 0, and that full trail stays on screen for the 9 s
// wait, as nothing shrinks it the way introPt3 does.
bool QJIntro_demo1::introPt3Bis() {
	introPt3_init();
	_vm->stopMusic();
	_vm->playSound("theme1.snd", 0);
	for (int count = 0; count <= 3; count++)
		qjEffect(1, count);
	for (int i = 0; i <= 19; i++) {
		setColor236(i % 19);
		qjEffect(i % 8 + 1, 4);
	}
	introPt3_clean();
	_vm->waitSeconds(9);
	return true;
}

bool QJIntro_demo1::introDisplaySign() {
	displaySign(kDemoSign);
	return true;
}

void QJIntro_demo1::introPt4_init() {
	talkShowInit(false);
}

bool QJIntro_demo1::introPt4_intro() {
	return playTalkScript(kDemoIntro, ARRAYSIZE(kDemoIntro), false);
}

bool QJIntro_demo1::introPt4_caller1() {
	return playTalkScript(kDemoCaller1, ARRAYSIZE(kDemoCaller1), false);
}

bool QJIntro_demo1::introPt4_caller2() {
	return playTalkScript(kDemoCaller2, ARRAYSIZE(kDemoCaller2), false);
}

bool QJIntro_demo1::introPt4_caller3() {
	return playTalkScript(kDemoCaller3, ARRAYSIZE(kDemoCaller3), false);
}

bool QJIntro_demo1::introPt4_caller4() {
	return playTalkScript(kDemoCaller4, ARRAYSIZE(kDemoCaller4), false);
}

} // End of namespace Frellington
