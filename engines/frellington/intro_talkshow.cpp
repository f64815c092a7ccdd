// The call-in talk show of both intros: the studio frame that redraws only what changed, the
// text lines of the hosts and the callers, the beats of the scripts, the blinking call-in
// sign and Bexel's guitar finale.

#include "common/str.h"

#include "frellington/font.h"
#include "frellington/frellington.h"
#include "frellington/gxlarchive.h"
#include "frellington/intro.h"
#include "frellington/music.h"
#include "frellington/screen.h"

namespace Frellington {

// Picks text file, line and colour by speaker: 0 is Bexel, 1 Fennick, and any other value the
// callers. It is called once per frame, so the hosts' lines are only read here and stay up for a
// whole beat; talkFrames() moves them on.
void QJIntro::sub3009A(int32 speaker) {
	const char *text;
	int32 line;
	byte colour;
	int y = 2;
	if (speaker == 0) {
		text = "oaw";
		line = _bexelLine;
		colour = 147;
	} else if (speaker == 1) {
		text = "oag";
		line = _fennickLine;
		colour = 41;
	} else {
		text = "oao";
		// Unlike the hosts' counters this one advances on each draw, so a callers' beat of 4
		// frames shows 4 lines.
		line = _callerLine++;
		colour = 11;
		// The full game shows its callers in the band below the studio.
		if (!_vm->isDemo())
			y = 187;
	}
	const Common::String str = _vm->loadString(text, line, 0);
	_vm->_fontQJ->drawText(_workSurface.get(), str, 0, y, colour);
}

// Builds one frame in _workSurface and copies it to the screen. The text bands are wiped each
// time, while a picture is drawn only when its index differs from the last one. The background and
// Fennick's body have a single picture each, so their index serves just to tell a change. Bodies
// come before heads because the heads lie on top of them.
void QJIntro::sub2FEFB(int32 background, int32 bexelBody, int32 fennickBody, int32 bexelHead, int32 fennickHead, int32 speaker) {
	_workSurface->fillRect(0, 0, 319, 14, 0);
	_workSurface->fillRect(0, 185, 319, 199, 0);
	if (background != _lastBackgroundIndex) {
		_workSurface->clear(0);
		_workSurface->drawSurface(_backg1Surface.get(), 0, 15);
		_lastBackgroundIndex = background;
	}
	// An index outside the array leaves the earlier picture standing and isn't remembered as the
	// last one.
	if (bexelBody != _lastBexelBodyIndex && bexelBody >= 0 && bexelBody < 5) {
		_workSurface->drawSurface(_bexelBodySurfaces[bexelBody].get(), 0, 21);
		_lastBexelBodyIndex = bexelBody;
	}
	if (fennickBody != _lastFennickBodyIndex) {
		_workSurface->drawSurface(_fennickBodySurface.get(), 160, 25);
		_lastFennickBodyIndex = fennickBody;
	}
	if (bexelHead != _lastBexelHeadIndex && bexelHead >= 0 && bexelHead < 8) {
		_workSurface->drawSurface(_bexelHeadSurfaces[bexelHead].get(), 12, 22);
		_lastBexelHeadIndex = bexelHead;
	}
	if (fennickHead != _lastFennickHeadIndex && fennickHead >= 0 && fennickHead < 11) {
		_workSurface->drawSurface(_fennickHeadSurfaces[fennickHead].get(), 182, 21);
		_lastFennickHeadIndex = fennickHead;
	}
	if (speaker != -1)
		sub3009A(speaker);
	_vm->_screen->drawSurface(_workSurface.get(), 0, 0);
	// This wait sets the pace of the show: a beat of 12 frames lasts about two seconds.
	_vm->waitMillis(170);
}

// The flag moves only the start of the music: before any picture is loaded, or between the bodies
// and the heads.
void QJIntro::talkShowInit(bool musicBeforePictures) {
	_vm->_fontQJ.reset(new GFTFont());
	_vm->_fontQJ->loadFromFile("qj.gft");
	waitForSounds(30);
	if (musicBeforePictures) {
		_vm->_musicIndex = 2;
		_vm->changeMusic();
	}
	GxlArchive *oan = _oanGxl.get();
	_backg1Surface = loadPicture(oan, "backg1.pcx", 320, 170);
	// Slot 0 holds wbody0.pcx and slots 1 to 4 hold wbody9.pcx to wbody12.pcx, the pictures
	// introPt4_playGuitar() steps through.
	for (int k = 0; k < 5; k++)
		_bexelBodySurfaces[k] = loadPicture(oan, Common::String::format("wbody%d.pcx", k == 0 ? 0 : k + 8).c_str(), 145, 118);
	_fennickBodySurface = loadPicture(oan, "gbody0.pcx", 160, 149);
	if (!musicBeforePictures) {
		_vm->_musicIndex = 2;
		_vm->changeMusic();
	}
	for (int k = 0; k < 8; k++)
		_bexelHeadSurfaces[k] = loadPicture(oan, Common::String::format("whead1%d.pcx", k).c_str(), 98, 71);
	for (int k = 0; k < 11; k++)
		_fennickHeadSurfaces[k] = loadPicture(oan, Common::String::format("ghead1%d.pcx", k).c_str(), 138, 80);
	_vm->drawImageToScreen(oan, "backg1.pcx", 0, 15);
	_vm->paletteFadeIn(0, 256, 2);
}

// The && chain stops at the first part that returns false; the result is kept so that the cleanup
// runs either way.
bool QJIntro::introPt4() {
	introPt4_init();
	const bool result = introPt4_intro() && introPt4_displayCallInTime() && introPt4_caller1() && introPt4_caller2() &&
	                    introPt4_caller3() && introPt4_caller4() && introPt4_playGuitar();
	introPt4_cleanup();
	return result;
}

// Drawing the background again wipes the sign, which makes it blink: five rounds of half a second
// without and half a second with it. It goes straight to the screen and leaves _workSurface as it
// was.
bool QJIntro::introPt4_displayCallInTime() {
	Common::ScopedPtr<QJSurface> callIn = loadPicture(_oanGxl.get(), "callin.pcx", 178, 21);
	for (int round = 0; round < 5; round++) {
		_vm->drawImageToScreen(_oanGxl.get(), "backg1.pcx", 0, 15);
		_vm->waitMillis(500);
		if (escapePressed())
			break;
		_vm->_screen->drawSurfaceTransparent(callIn.get(), 66, 157);
		_vm->waitMillis(500);
		if (escapePressed())
			break;
	}
	return !escapePressed();
}

bool QJIntro::introPt4_playGuitar() {
	for (int k = 1; k <= 4; k++)
		sub2FEFB(1, k, 1, 0, 9, -1);
	if (_vm->_music)
		_vm->_music->stopSong();
	return !escapePressed();
}

void QJIntro::introPt4_cleanup() {
	_vm->_fontQJ.reset();
	_backg1Surface.reset();
	for (Common::ScopedPtr<QJSurface> &body : _bexelBodySurfaces)
		body.reset();
	_fennickBodySurface.reset();
	for (Common::ScopedPtr<QJSurface> &head : _bexelHeadSurfaces)
		head.reset();
	for (Common::ScopedPtr<QJSurface> &head : _fennickHeadSurfaces)
		head.reset();
}

// Plays one beat frame by frame with random heads for whoever talks, while a silent host keeps a
// fixed head: 0 for Bexel, 9 for Fennick.
bool QJIntro::talkFrames(const TalkBeat &beat, bool escapeTests) {
	const bool testFrames = escapeTests && beat.test == kTestEveryFrame;
	for (int frame = 1; frame <= beat.frames; frame++) {
		// Where a frame needs two random heads, Bexel's is drawn first.
		switch (beat.kind) {
		case kBeatBexel: {
			const int32 bexelHead = _vm->getRandom(3);
			sub2FEFB(1, 0, 1, bexelHead, 9, 0);
			break;
		}
		case kBeatFennick: {
			const int32 fennickHead = _vm->getRandom(11);
			sub2FEFB(1, 0, 1, 0, fennickHead, 1);
			break;
		}
		case kBeatBoth:
		case kBeatCallers: {
			const int32 bexelHead = _vm->getRandom(3);
			const int32 fennickHead = _vm->getRandom(11);
			// When both hosts talk, Bexel's line is the one shown, yet both counters move on
			// below.
			sub2FEFB(1, 0, 1, bexelHead, fennickHead, beat.kind == kBeatBoth ? 0 : 2);
			if (beat.kind == kBeatCallers)
				_vm->waitSeconds(beat.waitSeconds);
			break;
		}
		default:
			break;
		}
		if (testFrames && escapePressed())
			return false;
		// Frames count from 1: with soundAfterFrame 3 in a beat of 4, the sound starts once the
		// third frame and its wait are over.
		if (beat.kind == kBeatCallers && beat.sound && frame == beat.soundAfterFrame)
			_vm->playSound(beat.sound, 0);
	}
	// The hosts' lines advance once per beat. The callers are left out because sub3009A() has
	// already counted theirs.
	switch (beat.kind) {
	case kBeatBexel:
		_bexelLine++;
		break;
	case kBeatFennick:
		_fennickLine++;
		break;
	case kBeatBoth:
		_bexelLine++;
		_fennickLine++;
		break;
	default:
		break;
	}
	return !(escapeTests && beat.test == kTestAfterBeat && escapePressed());
}

// Runs the beats in order and returns false as soon as a talking beat reports Escape; sound beats
// don't test it.
bool QJIntro::playTalkScript(const TalkBeat *beats, uint count, bool escapeTests) {
	for (uint i = 0; i < count; i++) {
		const TalkBeat &beat = beats[i];
		// A repeat of 0 still plays the beat once. Each repeat of a host's beat shows the next
		// line, so 3 repeats of 15 frames give three lines in about 7.7 seconds.
		for (int r = 0; r < MAX<int>(beat.repeat, 1); r++) {
			switch (beat.kind) {
			case kBeatPlay:
				_vm->playSound(beat.sound, 0);
				break;
			case kBeatPlayToEnd:
				_vm->playSound(beat.sound, 1);
				break;
			case kBeatWaitSounds:
				waitForSounds(30);
				break;
			default:
				if (!talkFrames(beat, escapeTests))
					return false;
				break;
			}
		}
	}
	return true;
}

} // End of namespace Frellington
