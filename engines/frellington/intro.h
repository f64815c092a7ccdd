#ifndef FRELLINGTON_INTRO_H
#define FRELLINGTON_INTRO_H

// The intros of the two kinds of edition. Both share the base class: the archive "oan" with the
// title logo and the talk show's pictures, the composition surface, the title logo's trail and
// colour cycling, the closing sign and the call-in talk show hosted by Bexel and Fennick. Each
// edition supplies its running order, the talk show's set-up and the scripts of its segments.

#include "common/ptr.h"
#include "common/rect.h"
#include "common/types.h"

namespace Frellington {

class FrellingtonEngine;
class GxlArchive;
class QJSurface;

// One position of a logo animation frame.
struct IntroPosition {
	int16 x, y;
};

// The maker's logo (28 frames) and its farewell (8 frames), in frame order.
extern const IntroPosition kIntroLogoPositions[28];
extern const IntroPosition kIntroFarewellPositions[8];

// The colours that the title logo's outline cycles through, 6-bit levels.
extern const byte kIntroColor236Table[19][3];

// The step of the title logo's trail for a direction 1..8 (clockwise from down-right); any other
// direction gives (0, 0).
Common::Point qjEffectStep(int direction);

// One unit of a talk-show script.
enum TalkBeatKind {
	kBeatBexel,       // Bexel speaks: his mouth moves, Fennick shows head 9
	kBeatFennick,     // Fennick speaks
	kBeatBoth,        // both heads move over Bexel's line
	kBeatCallers,     // caller frames, each followed by a wait, each with the next caller line
	kBeatPlay,        // a sound, after any sound still playing
	kBeatPlayToEnd,   // a sound, waited for to its end
	kBeatWaitSounds   // waits while a sound plays, in 30 ms steps
};

// Escape tests of a beat in an edition that tests them.
enum TalkBeatTest {
	kTestEveryFrame,  // after each frame (and each caller frame's wait)
	kTestAfterBeat,   // once, after the beat's frames
	kTestNever
};

struct TalkBeat {
	TalkBeatKind kind;
	int16 frames;            // frames of a speaking or caller beat
	int16 repeat;            // times the beat runs in a row
	const char *sound;       // the sound of kBeatPlay and kBeatPlayToEnd, or one played during a caller beat
	int16 waitSeconds;       // the wait after each caller frame
	int16 soundAfterFrame;   // a caller beat's sound starts after this frame (1-based; 0: none)
	TalkBeatTest test;
};

// The beats as the scripts write them: B n, F n, D n, C n (with the wait after each caller frame),
// and the sounds.
constexpr TalkBeat talkB(int16 frames, int16 repeat = 1, TalkBeatTest test = kTestEveryFrame) {
	return TalkBeat{ kBeatBexel, frames, repeat, nullptr, 0, 0, test };
}
constexpr TalkBeat talkF(int16 frames, int16 repeat = 1, TalkBeatTest test = kTestEveryFrame) {
	return TalkBeat{ kBeatFennick, frames, repeat, nullptr, 0, 0, test };
}
constexpr TalkBeat talkD(int16 frames, int16 repeat = 1) {
	return TalkBeat{ kBeatBoth, frames, repeat, nullptr, 0, 0, kTestEveryFrame };
}
constexpr TalkBeat talkC(int16 frames, int16 waitSeconds = 2, TalkBeatTest test = kTestEveryFrame, const char *sound = nullptr,
                         int16 soundAfterFrame = 0) {
	return TalkBeat{ kBeatCallers, frames, 1, sound, waitSeconds, soundAfterFrame, test };
}
constexpr TalkBeat talkPlay(const char *sound) {
	return TalkBeat{ kBeatPlay, 0, 1, sound, 0, 0, kTestNever };
}
constexpr TalkBeat talkPlayToEnd(const char *sound) {
	return TalkBeat{ kBeatPlayToEnd, 0, 1, sound, 0, 0, kTestNever };
}
constexpr TalkBeat talkWaitSounds() {
	return TalkBeat{ kBeatWaitSounds, 0, 1, nullptr, 0, 0, kTestNever };
}

// How an edition shows its closing sign.
struct SignSettings {
	const char *archive;
	const char *sound;
	uint32 frameMillis;
	bool openArchiveFirst;   // opens the archive before waiting for the sounds, else after
	bool songBeforeWait;     // starts song 1 before the 4 s wait, else after it
	bool escapeTests;
	bool loadSignPalette;    // sets the first sign picture's palette before the frames show
};

class QJIntro {
public:
	explicit QJIntro(FrellingtonEngine *vm);
	virtual ~QJIntro();

	virtual void runIntro() = 0;
	virtual void introPt4_init() = 0;
	virtual bool introPt4_intro() = 0;
	virtual bool introPt4_caller1() = 0;
	virtual bool introPt4_caller2() = 0;
	virtual bool introPt4_caller3() = 0;
	virtual bool introPt4_caller4() = 0;

	bool initOanGxl();
	void cleanOanGxl();
	void qjEffect(int32 direction, int32 count);
	void setColor236(int32 index);
	void introPt3_init();
	void introPt3_clean();

	// --- The talk show ---
	void sub3009A(int32 speaker);
	void sub2FEFB(int32 background, int32 bexelBody, int32 fennickBody, int32 bexelHead, int32 fennickHead, int32 speaker);
	bool introPt4();
	bool introPt4_displayCallInTime();
	bool introPt4_playGuitar();
	void introPt4_cleanup();
	// Plays the beats of a script; with escapeTests, returns false as soon as a test finds
	// Escape pressed, else true.
	bool playTalkScript(const TalkBeat *beats, uint count, bool escapeTests);

	// --- Shared steps of both editions ---
	// The closing sign in five frames, then the sign scrolling up as its lower part rises;
	// false when an Escape test of the edition cut it short.
	bool displaySign(const SignSettings &settings);
	// The talk show's set-up; the song starts before the pictures load or after Fennick's body.
	void talkShowInit(bool musicBeforePictures);
	// A new surface of the size given, the picture drawn into it at (0, 0).
	Common::ScopedPtr<QJSurface> loadPicture(GxlArchive *archive, const char *name, int width, int height);
	// While a sound effect plays, waits in steps of millis.
	void waitForSounds(uint32 millis);
	bool escapePressed() const;

	FrellingtonEngine *_vm;
	Common::ScopedPtr<QJSurface> _outlineSurface;
	Common::ScopedPtr<QJSurface> _logoSurface;
	Common::ScopedPtr<QJSurface> _backg1Surface;
	Common::ScopedPtr<QJSurface> _bexelHeadSurfaces[8];
	Common::ScopedPtr<QJSurface> _bexelBodySurfaces[5];
	Common::ScopedPtr<QJSurface> _fennickHeadSurfaces[11];
	Common::ScopedPtr<QJSurface> _fennickBodySurface;
	int32 _lastBackgroundIndex, _lastBexelBodyIndex, _lastFennickBodyIndex, _lastBexelHeadIndex, _lastFennickHeadIndex;
	Common::ScopedPtr<QJSurface> _workSurface;
	Common::ScopedPtr<GxlArchive> _oanGxl;
	int32 _bexelLine, _fennickLine, _callerLine;

private:
	bool talkFrames(const TalkBeat &beat, bool escapeTests);
};

// The intro of a demo edition, and with it the whole demo.
class QJIntro_demo1 : public QJIntro {
public:
	explicit QJIntro_demo1(FrellingtonEngine *vm) : QJIntro(vm) {}

	void runIntro() override;
	void introPt4_init() override;
	bool introPt4_intro() override;
	bool introPt4_caller1() override;
	bool introPt4_caller2() override;
	bool introPt4_caller3() override;
	bool introPt4_caller4() override;

	bool introPt1();
	bool introPt1_brandlux();
	bool introPt3();
	bool introPt3Bis();
	bool introDisplaySign();

	// --- The tour of the town and of seven rooms ---
	bool introPreviewRoom00();
	bool introMapMillhaven();
	bool introPreviewRoom08and22();
	bool introMapAshgrove();
	bool introPreviewRoom07and15and16();
	bool introMapDowntown();
	bool introPreviewRoom10();
	bool introMapNorthQuarnby();
	bool introPreviewRoom03and23();
	bool introMapSouthEastArea();
	bool introPreviewRoom13and18();
	bool introMapWestQuarnby();
	bool introPreviewRoom01();

	typedef bool (QJIntro_demo1::*Step)();
	// The tour scenes in the order they play.
	static const Step kTourScenes[13];

private:
	struct MapScene;
	static const MapScene kMapScenes[6];
	bool playMapScene(const MapScene &scene);
	void showRoom(GxlArchive *room, GxlArchive *m00);
	void spiralReveal(const QJSurface *surface);
	void playClosingLogo();
};

// The intro of the full game; Escape skips the rest of it at once.
class QJIntro_full : public QJIntro {
public:
	explicit QJIntro_full(FrellingtonEngine *vm) : QJIntro(vm) {}

	void runIntro() override;
	void introPt4_init() override;
	bool introPt4_intro() override;
	bool introPt4_caller1() override;
	bool introPt4_caller2() override;
	bool introPt4_caller3() override;
	bool introPt4_caller4() override;

	bool introPt1();
	bool introPt3();
	void introDisplaySign();
	void introPt7();

private:
	// Draws frames format % first..last at one position or at the positions given, with the
	// wait after each; false when Escape was pressed by the end.
	bool drawFrames(GxlArchive *archive, const char *format, int first, int last, int step, const IntroPosition *positions,
	                int x, int y, uint32 delay);
};

} // End of namespace Frellington

#endif
