/*
 * Checks the engine object from single getters up to whole runs of its frame loop, with a test
 * host supplying the system, settings, events and clock. Many tests walk a table of cases and
 * print the case's label when one fails. The event tests hang logging elements in the element tree
 * and compare the log with the messages expected. The run tests build a tiny game with
 * runnableGame, write it as the game's resource file, create the engine through the meta engine
 * and let the host run it for a set number of frames. The host is constructed before the engine,
 * which is built on g_system, and outlives it.
 */
#include <gtest/gtest.h>

#include "audio/mixer.h"
#include "common/config-manager.h"
#include "common/events.h"
#include "common/ptr.h"
#include "common/textconsole.h"
#include "fixtures/resource_writer.h"
#include "fixtures/script_writer.h"
#include "testing/testing.h"
#include "tovan/detection.h"
#include "tovan/game_objects.h"
#include "tovan/metaengine.h"
#include "tovan/tovan.h"
#include "tovan/characters.h"
#include "tovan/view1.h"

using namespace Tovan;
using namespace TovanFixtures;

namespace {

TEST(TovanEngineGetters, AnswerByDataVersionAndPlatform) {
	struct Case {
		const char *what;
		int edition;
		int version;
		// Works as a set of bits. 256 selects the modern interface, which on a 200-line game adds
		// 64 lines (200 + 64 = 264); 7 leaves that bit clear and the screen stays at 200.
		int enhancements;
		// The two HUD heights count only as a pair: 280 + 146 gives a screen height of 426, but
		// with the second at 0 the screen height stays at the game's own 400.
		uint16 hudPanel, hudPicture;
		int16 width, height, screenHeight;
		uint32 tick;
		uint16 ticksPerFrame, slots, hotspots;
		int padW, inset, portraitPad;
		// Expected answer for y = 300, which does not fit the byte returned. First-generation and
		// planar-disk data keep the low byte, 300 - 256 = 44; second-generation data halves y
		// first, 300 / 2 = 150.
		byte depth300;
		// Expected answer for a script coordinate of 20000. Second-generation coordinates are
		// doubled, and 40000 wraps in 16 signed bits to 40000 - 65536 = -25536; the other data
		// returns the value as it is.
		int16 coord20000;
	};
	const Case cases[] = {
		{ "first generation", kEditionFull, 1, 7, 0, 0, 320, 200, 200, 46, 2, 21, 16, 18, 9, 13, 44, 20000 },
		{ "first generation, modern interface", kEditionFull, 1, 256, 0, 0, 320, 200, 264, 46, 2, 21, 16, 18, 9, 13, 44, 20000 },
		{ "second generation with a HUD", kEditionFull, 2, 7, 280, 146, 640, 400, 426, 55, 1, 38, 32, 18, 9, 13, 150, -25536 },
		{ "second generation, one HUD height", kEditionFull, 2, 7, 280, 0, 640, 400, 400, 55, 1, 38, 32, 18, 9, 13, 150, -25536 },
		{ "planar-disk data", kEditionAmiga, 0, 7, 0, 0, 320, 200, 200, 46, 2, 21, 16, 8, 4, 2, 44, 20000 },
		{ "planar-disk data, modern interface", kEditionAmiga, 0, 256, 0, 0, 320, 200, 264, 46, 2, 21, 16, 8, 4, 2, 44, 20000 },
	};
	for (const Case &c : cases) {
		Testing::TestHost host;
		ConfMan.setInt("enhancements", c.enhancements);
		TovanEngine e(g_system, tovanGameDescription((TovanEdition)c.edition));
		// Version and HUD heights are set by hand because no resource file is loaded here. Version
		// 0 goes with the planar-disk edition, for which both isV1 and isV2 must answer false.
		e._dataVersion = c.version;
		e._hudPanelHeight = c.hudPanel;
		e._hudMegapicHeight = c.hudPicture;
		EXPECT_EQ(e.isV1(), c.version == 1) << c.what;
		EXPECT_EQ(e.isV2(), c.version == 2) << c.what;
		EXPECT_EQ(e.isAmiga(), c.edition == kEditionAmiga) << c.what;
		EXPECT_EQ(e.screenWidth(), c.width) << c.what;
		EXPECT_EQ(e.screenWidthLast(), c.width - 1) << c.what;
		EXPECT_EQ(e.gameHeight(), c.height) << c.what;
		EXPECT_EQ(e.screenHeight(), c.screenHeight) << c.what;
		EXPECT_EQ(e.timerTickMs(), c.tick) << c.what;
		EXPECT_EQ(e.ticksPerGameFrame(), c.ticksPerFrame) << c.what;
		EXPECT_EQ(e.maxAnimSlots(), c.slots) << c.what;
		// Orientations stop one short of the animation slots, while the overload slot has the
		// number just past the last ordinary slot: with 21 slots, numbered from 0, these are 20
		// and 21.
		EXPECT_EQ(e.maxOrientations(), c.slots - 1) << c.what;
		EXPECT_EQ(e.overloadAnimSlot(), c.slots) << c.what;
		EXPECT_EQ(e.maxHotspots(), c.hotspots) << c.what;
		EXPECT_EQ(e.dialogPadW(), c.padW) << c.what;
		EXPECT_EQ(e.dialogTextInset(), c.inset) << c.what;
		EXPECT_EQ(e.portraitBorderPad(), c.portraitPad) << c.what;
		EXPECT_EQ(e.depthThresholdForY(300), c.depth300) << c.what;
		EXPECT_EQ(e.scaleScriptCoord(20000), c.coord20000) << c.what;
		EXPECT_EQ(e.scriptValuesHaveHighWord(), c.version == 2) << c.what;
	}
	Testing::TestHost host;
	TovanEngine e(g_system, tovanGameDescription());
	// Runs one value past each end of the features present, so that 0 and 5 are shown to be
	// refused as well as 1 to 4 accepted.
	for (int f = 0; f <= 5; f++)
		EXPECT_EQ(e.hasFeature((EngineFeature)f), f >= 1 && f <= 4) << f;
	e._text._dialogueFontHeight = 10;
	// The line height is the dialogue font's height plus 2 pixels of spacing.
	EXPECT_EQ(e.dialogLineHeight(), 12);
}

TEST(TovanEngineSettings, SpeedModeIsNormalisedAndWrittenBack) {
	Testing::TestHost host;
	TovanEngine e(g_system, tovanGameDescription());
	// A mode past 2 wraps by its remainder modulo 3, so 3, 4 and 5 give 0, 1 and 2. The stored -1
	// must end as 0, never as a negative remainder. Keep that row last, or another that yields 0:
	// the cycling check below starts from the mode it leaves behind.
	const struct {
		int stored;
		uint16 mode;
	} cases[] = { { 0, 0 }, { 2, 2 }, { 3, 0 }, { 4, 1 }, { 5, 2 }, { -1, 0 } };
	for (const auto &c : cases) {
		e.setGameSpeedMode(c.stored);
		EXPECT_EQ(e._gameSpeedMode, c.mode) << c.stored;
		// The setting must hold the normalised mode, not the number passed in, so a bad value is
		// corrected in the configuration too.
		EXPECT_EQ(ConfMan.getInt("tovan_game_speed_mode"), c.mode) << c.stored;
	}
	// The key map's cycling passes the current mode plus one.
	Common::Array<uint16> cycle;
	for (int i = 0; i < 4; i++) {
		cycle.push_back(e._gameSpeedMode);
		e.setGameSpeedMode(e._gameSpeedMode + 1);
	}
	EXPECT_EQ(cycle, Common::Array<uint16>({ 0, 1, 2, 0 }));
}

TEST(TovanEngineSettings, MusicAndSpeechVolumes) {
	struct Music {
		int musicVolume;
		int mute; // -1: key absent
		uint16 attenuation, expected;
	};
	// The result is an attenuation, where 0 is loudest and 63 silent. A lower music setting adds
	// to the caller's attenuation and the sum stops at 63: setting 128 adds 32, so 10 becomes 42,
	// while 40 would become 72 and is held at 63. Mute gives 63 whatever the other two values are.
	const Music music[] = { { 255, -1, 10, 10 }, { 128, 0, 10, 42 }, { 128, -1, 40, 63 }, { 0, 0, 0, 63 },
	                        { 255, 1, 0, 63 },
	                        // Edited by hand past either end of the setting: the loudest or silent.
	                        { 1000, -1, 10, 10 }, { INT32_MAX, -1, 0, 0 }, { -1, 0, 0, 63 }, { INT32_MIN, -1, 20, 63 } };
	for (const Music &m : music) {
		// A host for each case keeps the settings apart; otherwise a mute written by one case
		// would still be there in a case that needs the key absent.
		Testing::TestHost host;
		TovanEngine e(g_system, tovanGameDescription());
		ConfMan.setInt("music_volume", m.musicVolume);
		if (m.mute >= 0)
			ConfMan.setBool("mute", m.mute != 0);
		EXPECT_EQ(e.scaledMusicVolume(m.attenuation), m.expected) << m.musicVolume << "/" << m.mute << "/" << m.attenuation;
	}
	struct Speech {
		uint16 wave;
		int speechVolume;
		int expected;
	};
	// The wave volume is a percentage of the speech setting: 50 of 200 gives 100. Outside 1 to 100
	// it is ignored, so 0 and 101 both leave 200. The setting is limited to 0..255 before scaling,
	// as the row with 1000 shows: 255 * 50 / 100 is 127, whereas limiting afterwards would give
	// 255.
	const Speech speech[] = { { 50, 200, 100 }, { 100, 255, 255 }, { 0, 200, 200 }, { 101, 200, 200 },
	                          { 100, INT32_MAX, 255 }, { 50, 1000, 127 }, { 50, -1, 0 }, { 100, INT32_MIN, 0 } };
	for (const Speech &s : speech) {
		Testing::TestHost host;
		TovanEngine e(g_system, tovanGameDescription());
		ConfMan.setInt("speech_volume", s.speechVolume);
		e._waveVolume = s.wave;
		// The wave volume takes effect on the mixer only through this call, so it has to follow
		// both assignments.
		e.syncSoundSettings();
		EXPECT_EQ(host.mixer()->getVolumeForSoundType(Audio::Mixer::kSpeechSoundType), s.expected) << s.wave;
	}
}

TEST(TovanEngineSettings, MusicVolumeFollowsEachChangeOfTheSettingsOnOneEngine) {
	// One engine asked again and again, as a music fade does on every frame, the settings changed
	// between the questions.
	struct Step {
		int musicVolume;
		int mute; // -1: left as it is
		uint16 attenuation, expected;
	};
	// The rows depend on their order, since -1 keeps the mute state of the row before. Mute is
	// switched on and off at the same volume, which must bring back exactly the earlier 42. The
	// last row changes volume and mute together: 64 adds 48 to 5, giving 53.
	const Step steps[] = { { 255, -1, 10, 10 }, { 128, -1, 10, 42 }, { 128, 1, 10, 63 }, { 128, 0, 10, 42 },
	                       { 0, -1, 0, 63 }, { 255, -1, 0, 0 }, { 255, 1, 0, 63 }, { 64, 0, 5, 53 } };
	Testing::TestHost host;
	TovanEngine e(g_system, tovanGameDescription());
	for (const Step &s : steps) {
		ConfMan.setInt("music_volume", s.musicVolume);
		if (s.mute >= 0)
			ConfMan.setBool("mute", s.mute != 0);
		// The second question comes with nothing changed, so an answer kept from the first call is
		// checked as well as a newly worked out one.
		for (int again = 0; again < 2; again++)
			EXPECT_EQ(e.scaledMusicVolume(s.attenuation), s.expected) << s.musicVolume << "/" << s.mute << "/" << again;
	}
}

TEST(TovanEngineSettings, InputRecordingRoundTrip) {
	Testing::TestHost host;
	TovanEngine e(g_system, tovanGameDescription());
	uint16 a = 7, b = 7, c = 7;
	// With neither recording nor playback started, a read fails and leaves the caller's value
	// alone.
	EXPECT_FALSE(e.readInputFrame(a, b, c));
	EXPECT_EQ(a, 7);
	const Common::String path = host.rootDir() + "/rec/input.bin";
	e.startInputRecording(path);
	EXPECT_EQ(e._inputMode, 1);
	// The three numbers are the recorded input, not frame numbers: the second triple, 4, 5, 6, is
	// played back when the frame counter is 2.
	e.recordInputFrame(1, 2, 3);
	e.recordInputFrame(4, 5, 6);
	e.stopInputRecording();
	EXPECT_EQ(e._inputMode, 0);

	e.startInputPlayback(path);
	EXPECT_EQ(e._inputMode, 2);
	// Opening the file already reads the number of the first recorded frame, which is then
	// compared with the frame counter on each read.
	EXPECT_EQ(e._inputNextFrame, 1u);
	EXPECT_FALSE(e.readInputFrame(a, b, c)); // frame counter 0 is before frame 1
	e._inputFrameCounter = 1;
	EXPECT_TRUE(e.readInputFrame(a, b, c));
	EXPECT_EQ(Common::Array<uint16>({ a, b, c }), Common::Array<uint16>({ 1, 2, 3 }));
	e._inputFrameCounter = 2;
	// False does not mean that nothing was delivered here. The final record is still copied into
	// the three values, so a caller that drops them on false loses the last frame of input.
	EXPECT_FALSE(e.readInputFrame(a, b, c)); // the last record: the file is at its end after it
	EXPECT_EQ(Common::Array<uint16>({ a, b, c }), Common::Array<uint16>({ 4, 5, 6 }));

	// Created only now, so that the count of one below covers the failed opening alone.
	Testing::WarningLog log;
	e.startInputPlayback(host.rootDir() + "/missing.bin");
	ASSERT_EQ(log.messages.size(), 1u);
	EXPECT_TRUE(log.messages[0].contains("Failed to open playback file"));
	EXPECT_EQ(e._inputMode, 2); // unchanged
}

// An element that writes what reaches it into a shared log.
class Probe : public UIElement {
public:
	// The parent has no default, so a call with only a name and a log picks the other constructor.
	// The log is held by reference and must outlive the probe; sharing one log among probes is
	// what shows the order in which they were reached.
	Probe(const Common::String &name, Common::StringArray &log, UIElement *parent, bool tickAnswer = false)
		: UIElement(name, parent), _log(log), _tickAnswer(tickAnswer) {}
	explicit Probe(const Common::String &name, Common::StringArray &log) : UIElement(name), _log(log) {}

	bool tick() override {
		_log.push_back(_name + " tick");
		return _tickAnswer;
	}
	bool msgKeypress(const KeypressMessage &msg) override { return note(Common::String::format("key %d", (int)msg.keycode)); }
	bool msgMouseDown(const MouseDownMessage &msg) override { return note(Common::String::format("down %d %d,%d", (int)msg._button, msg._pos.x, msg._pos.y)); }
	bool msgMouseUp(const MouseUpMessage &msg) override { return note(Common::String::format("up %d", (int)msg._button)); }
	// The note must stand on the left of the && so that it is written before the answer is forced
	// to false. A move is thus reported as not handled, unlike the other messages, which answer
	// true.
	bool msgMouseMove(const MouseMoveMessage &msg) override { return note(Common::String::format("move %d", (int)msg._button)) && false; }
	bool msgAction(const ActionMessage &msg) override { return note(Common::String::format("action %d", msg._action)); }
	// The first view to get the focus has no view before it, so the pointer is tested before its
	// name is read.
	bool msgFocus(const FocusMessage &msg) override { return note(Common::String("focus from ") + (msg._priorView ? msg._priorView->getName() : "none")); }
	bool msgUnfocus(const UnfocusMessage &) override { return note("unfocus"); }

private:
	bool note(const Common::String &what) {
		_log.push_back(_name + " " + what);
		return true;
	}
	Common::StringArray &_log;
	bool _tickAnswer = false;
};

// One number serves as key code and as custom action number, because each event type reads only
// its own field. The mouse is fixed at 5,6, the position expected in the log of each press.
Common::Event event(Common::EventType type, int a = 0, bool repeat = false) {
	Common::Event e(type);
	e.kbdRepeat = repeat;
	e.mouse = Common::Point(5, 6);
	e.kbd.keycode = (Common::KeyCode)a;
	e.customType = (Common::CustomEventType)a;
	return e;
}

TEST(TovanEvents, HostEventsBecomeMessagesForTheFocusedView) {
	Testing::TestHost host;
	TovanEngine engine(g_system, tovanGameDescription());
	Common::StringArray log;
	// The probes are declared after the engine and so are destroyed before it, which is why the
	// engine's list of children has to be emptied at the end of the test. The third is never
	// passed to addView and shows what an element without focus receives.
	Probe first("First", log), view("View", log), loose("Loose", log);
	engine.addView(&first);
	engine.addView(&view);
	// Adding a second view moves the focus: the old view is told first, then the new one, which
	// learns whom it replaces.
	EXPECT_EQ(log, Common::StringArray({ "First focus from none", "First unfocus", "View focus from First" }));

	struct Case {
		const char *what;
		Common::Event ev;
		Common::StringArray seen;
	};
	// Buttons appear in the log as 0 for left and 1 for right. The ends of actions 1 and 2 arrive
	// as releases of those two buttons, while other action ends produce nothing. Rows with an
	// empty list matter as much as the rest, since they prove that an event is dropped.
	const Case cases[] = {
		{ "a key", event(Common::EVENT_KEYDOWN, 27), { "View key 27" } },
		{ "a key code above 299", event(Common::EVENT_KEYDOWN, 300), {} },
		// A key held: one press (it would close text box after text box, or pick the same
		// choice in the next dialogue).
		{ "the window's repeat of a key held", event(Common::EVENT_KEYDOWN, 49, true), {} },
		{ "a left press", event(Common::EVENT_LBUTTONDOWN), { "View down 0 5,6" } },
		{ "a right press", event(Common::EVENT_RBUTTONDOWN), { "View down 1 5,6" } },
		{ "a right release", event(Common::EVENT_RBUTTONUP), { "View up 1" } },
		{ "a middle press", event(Common::EVENT_MBUTTONDOWN), {} },
		{ "a wheel", event(Common::EVENT_WHEELUP), {} },
		{ "a key release", event(Common::EVENT_KEYUP, 27), {} },
		{ "an action start", event(Common::EVENT_CUSTOM_ENGINE_ACTION_START, 6), { "View action 6" } },
		{ "the end of action 2", event(Common::EVENT_CUSTOM_ENGINE_ACTION_END, 2), { "View up 1" } },
		{ "the end of action 1", event(Common::EVENT_CUSTOM_ENGINE_ACTION_END, 1), { "View up 0" } },
		{ "the end of another action", event(Common::EVENT_CUSTOM_ENGINE_ACTION_END, 3), {} },
		{ "a mouse move reaches every element built without a parent", event(Common::EVENT_MOUSEMOVE),
		  { "First move 0", "View move 0", "Loose move 0" } },
	};
	for (const Case &c : cases) {
		// Also discards the focus messages written while the views were added.
		log.clear();
		engine.processEvent(c.ev);
		EXPECT_EQ(log, c.seen) << c.what;
	}
	// Remove the probes from the root before they go.
	engine.children().clear();
}

TEST(TovanEvents, TreeOperations) {
	Testing::TestHost host;
	TovanEngine engine(g_system, tovanGameDescription());
	Common::StringArray log;
	Probe parent("Parent", log, nullptr);
	Probe a("A", log, &parent), b("B", log, &parent, true), c("C", log, &parent);
	// The qualified call skips the probe's own override, which would only log, and runs the base
	// walk over the children. The walk stops at the first child that answers true and passes that
	// answer on, hence no entry for the parent itself.
	EXPECT_TRUE(parent.UIElement::tick());
	EXPECT_EQ(log, Common::StringArray({ "A tick", "B tick" })); // C is not ticked after B answered
	// Names are compared without regard to case, and the search includes the element it starts
	// from.
	EXPECT_EQ(parent.findView("b"), &b);
	EXPECT_EQ(parent.findView("PARENT"), &parent);
	EXPECT_FALSE(parent.findView("D"));
	// Both flags are cleared first, so that the child's flag can only have been set by the
	// parent's redraw.
	parent._needsRedraw = a._needsRedraw = false;
	parent.redraw();
	EXPECT_TRUE(a.needsRedraw());
	parent._bounds = Common::Rect(1, 2, 30, 40);
	// Assigning the bounds also updates the inner bounds, which are equal to them while the
	// element has no border.
	EXPECT_EQ(parent._innerBounds, Common::Rect(1, 2, 30, 40));
	EXPECT_EQ(engine.focusedView(), nullptr);
	EXPECT_FALSE(engine.tick());
}

TEST(TovanEvents, GameFramesFollowTheSpeedMode) {
	// Mode 0 waits until the pending ticks reach the ticks per frame, mode 1 is due even with none
	// pending, and mode 2 waits for 18 ticks and ignores the per-frame count: 17 pending with 1
	// per frame is still too early.
	const struct {
		uint16 mode, pending, perFrame;
		bool due;
	} cases[] = { { 0, 1, 2, false }, { 0, 2, 2, true }, { 0, 1, 1, true }, { 1, 0, 2, true },
	              { 2, 17, 1, false }, { 2, 18, 1, true } };
	for (const auto &c : cases)
		EXPECT_EQ(Events::gameFrameDue(c.mode, c.pending, c.perFrame), c.due) << c.mode << "/" << c.pending;
}

// Builds the smallest game the run tests need: one object as the hero and one scene filled with a
// single colour. The version decides the background size, which has to match the game area of that
// generation. Tests alter the returned writer before calling build.
ResourceWriter runnableGame(int version) {
	ResourceWriter w(version);
	ObjectSpec hero;
	hero.id = 1;
	w.objects.push_back(hero);
	SceneSpec scene;
	scene.background.assign(version == 2 ? 640 * 400 : 320 * 200, 7);
	scene.palette.assign(768, 0);
	// Palette components run to 63, so this full red comes out as 0xFF0000 in the presented frame.
	// Three bytes per colour put entry 7 at offset 21.
	scene.palette[7 * 3] = 63; // colour 7 is red
	w.scenes.push_back(scene);
	return w;
}

TEST(TovanRun, TheFrameLoopRunsOnTheClockAndEndsOnQuit) {
	struct Case {
		const char *what;
		int version;
		int speed;
		uint32 frames;
		uint32 minMillis, maxMillis; // host clock when the last frame was presented
	};
	// The minimum is frames times the interval: 10 frames of 2 ticks at 46 ms make 920, and 3 slow
	// frames of 18 ticks make 3 * 828 = 2484. The maximum leaves a little room for the passes of
	// the loop, yet less than one further frame would take, except in the fast case.
	const Case cases[] = {
		{ "first generation, normal: a frame every 92 ms", 1, 0, 10, 920, 930 },
		{ "second generation, normal: a frame every 55 ms", 2, 0, 10, 550, 560 },
		{ "slow: a frame every 18 ticks", 1, 2, 3, 3 * 828, 3 * 828 + 30 },
		{ "fast: a frame on every pass", 1, 1, 10, 90, 110 },
	};
	for (const Case &c : cases) {
		Testing::TestHost host;
		const Common::Array<byte> file = runnableGame(c.version).build();
		ASSERT_TRUE(host.writeGameFile("RESOURCE.TQZ", file.data(), file.size()));
		// Written before the engine is created, so that the run starts in the mode of the case.
		ConfMan.setInt("tovan_game_speed_mode", c.speed);
		TovanMetaEngine meta;
		Common::ScopedPtr<Engine> engine(host.createEngine(meta, tovanGameDescription()));
		ASSERT_TRUE(engine);
		const uint32 start = host.millis();
		EXPECT_EQ(host.runEngine(engine.get(), c.frames).getCode(), Common::kNoError) << c.what;
		EXPECT_EQ(host.frameCount(), c.frames) << c.what;
		const uint32 elapsed = host.millis() - start;
		EXPECT_GE(elapsed, c.minMillis) << c.what;
		EXPECT_LE(elapsed, c.maxMillis) << c.what;
		// The view entered the start scene and shows its background in the scene palette.
		EXPECT_EQ(host.lastFrame().width, c.version == 2 ? 640 : 320) << c.what;
		EXPECT_EQ(host.lastFrame().pixel(10, 10), 0xFF0000u) << c.what;
		TovanEngine *tovan = static_cast<TovanEngine *>(engine.get());
		EXPECT_EQ(tovan->viewCount(), 0u) << c.what;
		EXPECT_FALSE(tovan->findView("View1")) << c.what; // the view is gone with the loop
	}
}

// The host's main menu, opened between two game frames and read for 5 s, takes none of the
// game's time: the next frame comes when it was due, 5 s later, not at once when the menu closes.
TEST(TovanRun, AHostMenuLeftOpenIsNoTimeOfTheGame) {
	struct Case {
		const char *what;
		int speed;
		int keycode;
		uint8 flags;
		uint32 frames;
		uint32 minMillis, maxMillis; // host clock when the last frame was presented
	};
	// Frames every 828 ms (slow) or 92 ms (normal); the menu opens at 1000 ms.
	const Case cases[] = {
		{ "slow, the host's menu key", 2, Common::KEYCODE_F5, Common::KBD_CTRL, 3, 3 * 828 + 5000, 3 * 828 + 5000 + 30 },
		{ "normal, the game's own menu key", 0, Common::KEYCODE_F5, 0, 12, 12 * 92 + 5000, 12 * 92 + 5000 + 20 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Testing::TestHost host;
		const Common::Array<byte> file = runnableGame(1).build();
		ASSERT_TRUE(host.writeGameFile("RESOURCE.TQZ", file.data(), file.size()));
		ConfMan.setInt("tovan_game_speed_mode", c.speed);
		TovanMetaEngine meta;
		Common::ScopedPtr<Engine> engine(host.createEngine(meta, tovanGameDescription()));
		ASSERT_TRUE(engine);
		Backends::ScriptEvent key;
		key.atMillis = 1000;
		key.keycode = c.keycode;
		key.flags = c.flags;
		key.type = Common::EVENT_KEYDOWN;
		host.events().add(key);
		key.type = Common::EVENT_KEYUP;
		host.events().add(key);
		// Has to exist before the run and stay in scope through it, since it keeps the opened
		// dialog up for the 5000 ms. Its count of one shows that the key opened a menu, and only
		// once.
		Testing::HeldDialogs menu(host.system(), 5000);
		const uint32 start = host.millis();
		EXPECT_EQ(host.runEngine(engine.get(), c.frames).getCode(), Common::kNoError);
		EXPECT_EQ(menu.held, 1u);
		EXPECT_EQ(host.frameCount(), c.frames);
		const uint32 elapsed = host.millis() - start;
		EXPECT_GE(elapsed, c.minMillis);
		EXPECT_LE(elapsed, c.maxMillis);
	}
}

TEST(TovanRun, AQuitInABatchEndsTheLoopBeforeAnotherFrame) {
	Testing::TestHost host;
	const Common::Array<byte> file = runnableGame(1).build();
	ASSERT_TRUE(host.writeGameFile("RESOURCE.TQZ", file.data(), file.size()));
	// Quit and key share the same time so that they arrive together, with another event still
	// waiting behind the quit. The limit of 100 frames is far beyond the 2 expected, so only the
	// quit can have ended the run.
	host.events().addQuit(200);
	host.events().addKey(200, 'a');
	TovanMetaEngine meta;
	Common::ScopedPtr<Engine> engine(host.createEngine(meta, tovanGameDescription()));
	EXPECT_EQ(host.runEngine(engine.get(), 100).getCode(), Common::kNoError);
	EXPECT_EQ(host.frameCount(), 2u); // frames at 92 and 184 ms; the quit came at 200
	EXPECT_EQ(host.framesAtQuitRequest(), 0u);
}

// A damaged scene script that loops on a frame wait runs again on every frame: its fault is told
// once, naming the file and the script, and the game goes on running it.
TEST(TovanRun, AFaultOfAScriptRunOnEveryFrameIsToldOnce) {
	// Both generations are run because their scripts are encoded differently, as the writer's flag
	// shows.
	for (int version : { 1, 2 }) {
		SCOPED_TRACE(version);
		ResourceWriter w = runnableGame(version);
		w.objects[0].scene = 2; // the hero, whose slots are empty, is not drawn
		TovanTest::ScriptWriter s(version == 2);
		s.emitWithLength(0x09, 2, s.ops().b(0).b(0)); // two operand bytes the opcode never reads
		// Adds 1 to variable 140 on each pass. The count read after the run proves that the script
		// kept looping; without it, a script that stopped at the fault would also give a single
		// warning.
		s.emit(0x24, s.ops().var(140).lit(1));
		// Gives control back until a later frame; the jump that follows would otherwise loop
		// without end inside one frame.
		s.frameWait(1);
		s.emit(0x37); // back to the start of the scene's script
		w.scenes[0].script = Bytes(s.bytes().begin(), s.bytes().end());
		Testing::TestHost host;
		const Common::Array<byte> file = w.build();
		ASSERT_TRUE(host.writeGameFile("RESOURCE.TQZ", file.data(), file.size()));
		ConfMan.setInt("tovan_game_speed_mode", 0);
		// Forgets which faults were already told, so that the first version's warning cannot
		// suppress the one expected from the second.
		Common::forgetFileWarnings();
		Testing::WarningLog warnings;
		TovanMetaEngine meta;
		Common::ScopedPtr<Engine> engine(host.createEngine(meta, tovanGameDescription()));
		ASSERT_TRUE(engine);
		EXPECT_EQ(host.runEngine(engine.get(), 60).getCode(), Common::kNoError);
		const TovanEngine *tovan = static_cast<TovanEngine *>(engine.get());
		EXPECT_GE(tovan->getScriptExecutor()->getVariableValue(140), 20u) << "the loop ran on the frames";
		Common::StringArray told;
		for (const Common::String &message : warnings.messages)
			if (message.contains("resyncing stream"))
				told.push_back(message);
		// An assertion rather than an expectation, because the lines below read the first entry.
		ASSERT_EQ(1u, told.size());
		EXPECT_TRUE(told[0].hasPrefix("RESOURCE.TQZ: ")) << told[0].c_str();
		EXPECT_TRUE(told[0].contains("in the script of scene 1")) << told[0].c_str();
	}
}

TEST(TovanRun, SoftRestartStartsAFreshGameInPlace) {
	ResourceWriter w = runnableGame(1);
	w.objects[0].x = 40;
	LoadedGame game(w);
	TovanEngine &e = *game.engine;
	View1 view;
	// Enters the scene to give the view a character, which the restart must replace rather than
	// add to.
	e.changeScene(1, true);
	ASSERT_EQ(view._characters.size(), 1u);
	GameObject *hero = GameObjects::getObjectByIndex(1);
	hero->position.x = 200;
	// These values all differ from the starting value of 1, so each check after the restart can
	// fail if its field is left alone.
	e._hudPage = 3;
	e._hudInventoryFirst = 4;
	e._hudSaveSlotFirst = 9;
	e._deltaSpeedSetting = 3;
	e._backgroundAnimations.resize(2);
	// The view now refers to an object of the running game in two places. The restart must drop
	// both, as it sets up the objects anew.
	view._inventoryItems.push_back(hero);
	view._activeInventoryItem = hero;
	view._textBoxShown = 1;
	view.presentFrame(); // drawn: the restart must ask for a new frame itself
	e.setTotalPlayTime(5 * 3600 * 1000);

	e.softRestart();
	EXPECT_LT(e.getTotalPlayTime(), 60u * 1000) << "the play time counts from 0 again";
	// Looked up again because the earlier pointer belongs to the game before the restart and is
	// not used from here on. The x of 40 is the one stored in the resource file, not the 200 set
	// above.
	GameObject *fresh = GameObjects::getObjectByIndex(1);
	ASSERT_TRUE(fresh);
	EXPECT_EQ(fresh->position.x, 40);
	EXPECT_EQ(e._hudPage, 1);
	EXPECT_EQ(e._hudInventoryFirst, 1);
	EXPECT_EQ(e._hudSaveSlotFirst, 1);
	EXPECT_EQ(e._deltaSpeedSetting, 1);
	EXPECT_TRUE(e._backgroundAnimations.empty());
	EXPECT_TRUE(view._inventoryItems.empty());
	EXPECT_FALSE(view._activeInventoryItem);
	EXPECT_FALSE(view._textBoxShown);
	ASSERT_EQ(view._characters.size(), 1u); // the start scene was entered again
	// Checks the object behind the character as well as the count, since a character left over
	// from the old game would also make one.
	EXPECT_EQ(view._characters[0]->object, fresh);
	EXPECT_TRUE(view.needsRedraw());
	EXPECT_EQ(view._background.surface().getPixel(3, 3), 7u);
	// The resource file has to remain open, as the restarted game goes on reading from it.
	EXPECT_TRUE(e.getResourceStream());
}

} // End of anonymous namespace
