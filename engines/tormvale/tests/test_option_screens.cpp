#include <gtest/gtest.h>

#include "audio/mixer.h"
#include "common/config-manager.h"
#include "testing/testing.h"

#include "fixtures/kro_writer.h"
#include "fixtures/panel_writers.h"
#include "fixtures/sound_writers.h"
#include "tormvale/detection.h"
#include "tormvale/menu.h"
#include "tormvale/metaengine.h"
#include "tormvale/screen.h"
#include "tormvale/tormvale.h"

using namespace Tormvale;
using namespace TormvaleFixtures;

namespace {

enum {
	kUp = 273,
	kDown = 274,
	kRight = 275,
	kLeft = 276,
	kHome = 278,
	kEnd = 279,
	kReturn = 13,
	kEscape = 27,
	kSpace = 32,
	kMinus = 45,
	kPlus = 43
};

class TormvaleOptionScreens : public Testing::HostFixture {
protected:
	void SetUp() override {
		Testing::HostFixture::SetUp();
		ConfMan.setInt("save_slot", -1);
	}
	void start() {
		// The three screens' panels show where their elements are drawn.
		const Common::Array<GameEntry> sounds = { { "SOUNDTST", 1, wavBytes(2000) },
			                                      { "SOUNDTST", 2, wavBytes(2000) },
			                                      { "E_M06R01", 21, wavBytes(2000) },
			                                      { "S_PANEL", 3, markerPanelBytes(64) },
			                                      { "S_PANEL", 4, markerPanelBytes(3) },
			                                      { "S_PANEL", 11, markerPanelBytes(5) } };
		ASSERT_TRUE(writeTormvaleGame(host().gameDir(), 'E', sounds));
		engine.reset(static_cast<TormvaleEngine *>(
		    host().createEngine(meta, tormvaleGameDescription(kEditionEnglish))));
		engine->startUp();
		engine->_menuActive = true;
		engine->loadOptionsMenu(false);
	}
	void TearDown() override {
		engine.reset();
		Testing::HostFixture::TearDown();
	}
	void key(int keycode) {
		host().events().addKey(0, keycode);
		step();
	}
	// A click at a point relative to the panel origin.
	void click(int x, int y, bool right = false) {
		host().events().addClick(0, kMenuPanelX + x, kMenuPanelY + y, right);
		step();
	}
	void step() {
		engine->updateEvents();
		engine->handleInput((int16)engine->_mouseX, (int16)engine->_mouseY);
		engine->updateEvents();
		int32 k;
		uint16 b;
		engine->getInputStatus(k, b);
	}
	// The marker colour of element k drawn at panel point (x, y).
	bool drawnAt(int element, int x, int y) {
		return *(const byte *)engine->_screen->getScreen()->getBasePtr(kMenuPanelX + x + element,
		                                                               kMenuPanelY + y) == markerColor(element);
	}
	void draw() {
		engine->_screen->clear();
		const TormvaleEngine::MenuDrawFunc f = engine->_menuDrawFuncs[engine->_menuState];
		ASSERT_NE(nullptr, f);
		(engine.get()->*f)(kMenuPanelX, kMenuPanelY);
	}
	TormvaleMetaEngine meta;
	Common::ScopedPtr<TormvaleEngine> engine;
};

} // End of anonymous namespace

TEST_F(TormvaleOptionScreens, SettingsReadAtStartUp) {
	start();
	TormvaleEngine &e = *engine;
	const struct {
		const char *key;
		int value; // -1000: absent
		int32 delay;
		int16 speed;
	} cases[] = { { "standby_minutes", 150, 99 * 6000, 100 }, { "standby_minutes", -3, 0, 100 },
		          { "standby_minutes", 5, 30000, 100 },      { "animation_speed", 120, 6000, 120 },
		          { "animation_speed", 500, 6000, 400 },     { "animation_speed", -1, 6000, 0 } };
	for (const auto &c : cases) {
		ConfMan.removeKey("standby_minutes", ConfMan.getActiveDomainName());
		ConfMan.removeKey("animation_speed", ConfMan.getActiveDomainName());
		ConfMan.setInt(c.key, c.value);
		e._screensaverDelay = 6000;
		e._animationSpeed = 100;
		e.loadDisplaySettings();
		EXPECT_EQ(c.delay, e._screensaverDelay) << c.key << " " << c.value;
		EXPECT_EQ(c.speed, e._animationSpeed) << c.key << " " << c.value;
	}
	ConfMan.setBool("scrolling", false);
	e.loadDisplaySettings();
	EXPECT_FALSE(e._scrollingEnabled);
	ConfMan.setBool("midi_music", true);
	ConfMan.setBool("dialog_auto_end", true);
	e.loadTextMusicSettings();
	EXPECT_FALSE(e._digitalMusic);
	EXPECT_TRUE(e._dialogAutoEnd);
}

TEST_F(TormvaleOptionScreens, DisplayScreenSpeedNotchesAndCancel) {
	ConfMan.setInt("animation_speed", 120);
	start();
	TormvaleEngine &e = *engine;
	EXPECT_EQ(120, e._animationSpeed);
	// Speeds between notches open on the faster-side notch below them.
	const struct {
		int16 speed, notch;
	} notches[] = { { 120, 5 }, { 10, 10 }, { 30, 9 }, { 0, 10 }, { 400, 0 }, { 500, 0 }, { 84, 6 } };
	for (const auto &n : notches) {
		e._animationSpeed = n.speed;
		e.loadDisplaySettingsMenu();
		EXPECT_EQ(n.notch, e._dsSpeedIndex) << n.speed;
	}
	e._animationSpeed = 120;
	e.loadOptionsMenu(false);
	click(200, 200); // "M_GFX"
	ASSERT_EQ(11, e._menuState);
	EXPECT_EQ(5, e._dsSpeedIndex);
	key(kEscape);
	EXPECT_EQ(1, e._menuState);
	EXPECT_EQ(120, e._animationSpeed);
	EXPECT_EQ(120, ConfMan.getInt("animation_speed"));
	// OK without touching the slider writes the notch's 100.
	e.loadDisplaySettingsMenu();
	click(100, 310);
	EXPECT_EQ(1, e._menuState);
	EXPECT_EQ(100, e._animationSpeed);
	EXPECT_EQ(100, ConfMan.getInt("animation_speed"));
	EXPECT_EQ(1, ConfMan.getInt("standby_minutes"));
	EXPECT_TRUE(ConfMan.getBool("scrolling"));

	// Clicks: a notch, the three labelled notches, the standby buttons, the check box.
	e.loadDisplaySettingsMenu();
	const struct {
		int x, y;
		int8 focus;
		int16 notch, minutes;
		bool scrolling;
	} clicks[] = { { 165 + 15 * 3, 265, 2, 3, 1, true }, { 320, 245, 2, 10, 1, true }, { 170, 245, 2, 0, 1, true },
		           { 240, 245, 2, 5, 1, true },          { 360, 140, 1, 5, 0, true }, { 360, 140, 1, 5, 0, true },
		           { 410, 140, 1, 5, 1, true },          { 380, 70, 0, 5, 1, false }, { 97, 243, 0, 5, 1, false } };
	for (const auto &c : clicks) {
		click(c.x, c.y);
		EXPECT_EQ(c.focus, e._dsFocus) << c.x << "," << c.y;
		EXPECT_EQ(c.notch, e._dsSpeedIndex) << c.x << "," << c.y;
		EXPECT_EQ(c.minutes, e._dsStandbyMinutes) << c.x << "," << c.y;
		EXPECT_EQ(c.scrolling, e._dsScrolling) << c.x << "," << c.y;
	}
	// The right button cancels.
	click(10, 10, true);
	EXPECT_EQ(1, e._menuState);
	EXPECT_TRUE(e._scrollingEnabled);
}

TEST_F(TormvaleOptionScreens, DisplayScreenKeys) {
	ConfMan.setInt("standby_minutes", 150);
	start();
	TormvaleEngine &e = *engine;
	e.loadDisplaySettingsMenu();
	EXPECT_EQ(99, e._dsStandbyMinutes);
	// Focus moves, and what Left and Right do with the focus they find.
	const struct {
		int keycode;
		int8 focus;
		int16 minutes, notch;
		bool scrolling;
	} keys[] = {
		{ kUp, 3, 99, 5, true },     { kRight, 4, 99, 5, true },  { kRight, 4, 99, 5, true }, { kLeft, 3, 99, 5, true },
		{ kLeft, 3, 99, 5, true },   { kUp, 2, 99, 5, true },     { kMinus, 2, 99, 4, true }, { kPlus, 2, 99, 5, true },
		{ kUp, 1, 99, 5, true },     { kRight, 1, 99, 5, true },  { kDown, 2, 99, 5, true },  { kDown, 3, 99, 5, true },
		{ kDown, 0, 99, 5, true },   { kLeft, 0, 99, 5, false },  { kRight, 0, 99, 5, true }, { kSpace, 0, 99, 5, false },
		{ kEnd, 2, 99, 5, false },   { kHome, 0, 99, 5, false },  { kDown, 1, 99, 5, false }, { 269, 1, 98, 5, false },
	};
	for (const auto &k : keys) {
		key(k.keycode);
		EXPECT_EQ(k.focus, e._dsFocus) << k.keycode;
		EXPECT_EQ(k.minutes, e._dsStandbyMinutes) << k.keycode;
		EXPECT_EQ(k.notch, e._dsSpeedIndex) << k.keycode;
		EXPECT_EQ(k.scrolling, e._dsScrolling) << k.keycode;
	}
	for (int i = 0; i < 120; i++)
		key(kLeft);
	EXPECT_EQ(0, e._dsStandbyMinutes);
	e._dsFocus = 2;
	for (int i = 0; i < 12; i++)
		key(kRight);
	EXPECT_EQ(10, e._dsSpeedIndex);
	// Return confirms unless Cancel has the focus; Space on OK confirms, on Cancel cancels.
	const struct {
		int8 focus;
		int keycode;
		bool confirmed;
	} closes[] = { { 1, kReturn, true }, { 3, kReturn, true }, { 4, kReturn, false },
		           { 3, kSpace, true },  { 4, kSpace, false }, { 0, kEscape, false } };
	for (const auto &c : closes) {
		e._scrollingEnabled = true;
		e.loadDisplaySettingsMenu();
		e._dsScrolling = false;
		e._dsFocus = c.focus;
		key(c.keycode);
		EXPECT_EQ(1, e._menuState) << (int)c.focus << " " << c.keycode;
		EXPECT_EQ(!c.confirmed, e._scrollingEnabled) << (int)c.focus << " " << c.keycode;
	}
	e.loadDisplaySettingsMenu();
	e._dsStandbyMinutes = 7;
	e._dsSpeedIndex = 8;
	e.closeDisplaySettingsMenu(true);
	EXPECT_EQ(42000, e._screensaverDelay);
	EXPECT_EQ(50, e._animationSpeed);
	EXPECT_EQ(7, ConfMan.getInt("standby_minutes"));
	EXPECT_EQ(50, ConfMan.getInt("animation_speed"));
}

TEST_F(TormvaleOptionScreens, TextAndMusic) {
	ConfMan.setBool("original_menus", true);
	start();
	TormvaleEngine &e = *engine;
	ConfMan.setBool("speech_mute", true);
	e.syncSoundSettings();
	click(200, 140); // "M_DVOPT"
	ASSERT_EQ(4, e._menuState);
	EXPECT_EQ(0, e._tmDialogMode);
	// Right goes along the boxes: text only, speech and text, speech only, and round.
	for (int16 mode : { 2, 1, 0, 2 }) {
		key(kRight);
		EXPECT_EQ(mode, e._tmDialogMode);
	}
	for (int16 mode : { 0, 1, 2, 0 }) {
		key(kLeft);
		EXPECT_EQ(mode, e._tmDialogMode);
	}
	const struct {
		int keycode;
		int8 focus;
	} moves[] = { { kUp, 2 }, { kUp, 1 }, { kDown, 2 }, { kDown, 0 }, { kEnd, 2 }, { kHome, 0 } };
	for (const auto &m : moves) {
		key(m.keycode);
		EXPECT_EQ(m.focus, e._tmFocus) << m.keycode;
	}
	// The modes as confirmed: what they write.
	const struct {
		int boxX;
		bool speechMute, subtitles;
	} modes[] = { { 270, true, true }, { 385, false, false }, { 330, false, true } };
	for (const auto &m : modes) {
		e.loadTextMusicMenu();
		click(m.boxX, 140);
		click(100, 310); // OK
		EXPECT_EQ(1, e._menuState);
		EXPECT_EQ(m.speechMute, ConfMan.getBool("speech_mute")) << m.boxX;
		EXPECT_EQ(m.subtitles, ConfMan.getBool("subtitles")) << m.boxX;
		EXPECT_EQ(m.speechMute, e._speechMuted) << m.boxX;
	}
	// Auto end and the music kind by their boxes; Cancel writes nothing.
	e.loadTextMusicMenu();
	click(360, 200);
	click(300, 255);
	EXPECT_EQ(2, e._tmFocus);
	EXPECT_TRUE(e._tmDialogAutoEnd);
	EXPECT_FALSE(e._tmDigitalMusic);
	key(kEscape);
	EXPECT_FALSE(e._dialogAutoEnd);
	EXPECT_FALSE(ConfMan.getBool("midi_music"));
	e.loadTextMusicMenu();
	click(360, 200);
	click(300, 255);
	key(kReturn);
	EXPECT_TRUE(e._dialogAutoEnd);
	EXPECT_TRUE(ConfMan.getBool("dialog_auto_end"));
	EXPECT_TRUE(ConfMan.getBool("midi_music"));
}

TEST_F(TormvaleOptionScreens, VolumeScreen) {
	ConfMan.setBool("original_menus", true);
	ConfMan.setInt("sfx_volume", 192);
	ConfMan.setInt("music_volume", 255);
	ConfMan.setInt("speech_volume", 256);
	ConfMan.setBool("music_mute", true);
	start();
	TormvaleEngine &e = *engine;
	Audio::Mixer *mixer = host().mixer();
	const uint played0 = host().playedSounds().size();
	click(200, 80); // "M_SND"
	ASSERT_EQ(3, e._menuState);
	EXPECT_EQ(75, e._volPercent[0]);
	EXPECT_EQ(100, e._volPercent[1]);
	EXPECT_EQ(100, e._volPercent[2]);
	EXPECT_TRUE(e._volEnabled[0]);
	EXPECT_FALSE(e._volEnabled[1]);
	// The three test sounds loop under their channels' sound types.
	ASSERT_EQ(played0 + 3, host().playedSounds().size());
	EXPECT_EQ(2, host().playedSounds()[played0].type);
	EXPECT_EQ(1, host().playedSounds()[played0 + 1].type);
	EXPECT_EQ(3, host().playedSounds()[played0 + 2].type);
	EXPECT_EQ(192, mixer->getVolumeForSoundType(Audio::Mixer::kSFXSoundType));
	EXPECT_TRUE(mixer->isSoundTypeMuted(Audio::Mixer::kMusicSoundType));

	// The sliders: 15-pixel notches of 5 percent from x 77 to 391; a move switches a channel on.
	const struct {
		int x, y;
		int8 channel;
		int16 percent; // -1: nothing changes
	} slides[] = { { 77, 150, 0, 0 }, { 391, 150, 0, 100 }, { 76, 150, 0, -1 }, { 392, 150, 0, -1 },
		           { 77 + 15 * 7, 205, 1, 35 }, { 200, 258 + 21, 2, 40 }, { 200, 258 + 22, 2, -1 } };
	for (const auto &s : slides) {
		const int16 before = e._volPercent[s.channel];
		click(s.x, s.y);
		EXPECT_EQ(s.percent == -1 ? before : s.percent, e._volPercent[s.channel]) << s.x << "," << s.y;
	}
	EXPECT_TRUE(e._volEnabled[1]);
	EXPECT_EQ(35 * 256 / 100, mixer->getVolumeForSoundType(Audio::Mixer::kMusicSoundType));
	EXPECT_FALSE(mixer->isSoundTypeMuted(Audio::Mixer::kMusicSoundType));
	// Its switch mutes the channel at once; an arrow key switches it on again.
	click(400, 240);
	EXPECT_EQ(2, e._volFocus);
	EXPECT_TRUE(mixer->isSoundTypeMuted(Audio::Mixer::kSpeechSoundType));
	key(kRight);
	EXPECT_EQ(45, e._volPercent[2]);
	EXPECT_FALSE(mixer->isSoundTypeMuted(Audio::Mixer::kSpeechSoundType));
	key(kSpace);
	EXPECT_FALSE(e._volEnabled[2]);
	const struct {
		int keycode;
		int8 focus;
		int16 percent;
	} keys[] = { { kDown, 0, 100 }, { kLeft, 0, 95 }, { kHome, 0, 0 }, { kMinus, 0, 0 }, { kEnd, 0, 100 },
		         { kPlus, 0, 100 }, { kUp, 2, 45 } };
	for (const auto &k : keys) {
		key(k.keycode);
		EXPECT_EQ(k.focus, e._volFocus) << k.keycode;
		EXPECT_EQ(k.percent, e._volPercent[e._volFocus]) << k.keycode;
	}
	EXPECT_FALSE(e._volEnabled[2]);
	EXPECT_TRUE(mixer->isSoundTypeMuted(Audio::Mixer::kSpeechSoundType));

	// "mute" keeps the preview silent.
	ConfMan.setBool("mute", true);
	e.applyVolumeSettings();
	for (Audio::Mixer::SoundType t : { Audio::Mixer::kSFXSoundType, Audio::Mixer::kMusicSoundType,
	                                   Audio::Mixer::kSpeechSoundType })
		EXPECT_TRUE(mixer->isSoundTypeMuted(t)) << t;
	ConfMan.setBool("mute", false);

	// Cancel puts back what was in force: volumes, mutes; the test sounds stop.
	key(kEscape);
	EXPECT_EQ(1, e._menuState);
	EXPECT_EQ(192, mixer->getVolumeForSoundType(Audio::Mixer::kSFXSoundType));
	EXPECT_EQ(255, mixer->getVolumeForSoundType(Audio::Mixer::kMusicSoundType));
	EXPECT_TRUE(mixer->isSoundTypeMuted(Audio::Mixer::kMusicSoundType));
	EXPECT_EQ(192, ConfMan.getInt("sfx_volume"));
	for (int c = 0; c < 3; c++) {
		EXPECT_FALSE(mixer->isSoundHandleActive(e._volTestHandles[c])) << c;
		EXPECT_EQ(-1, e._volTestSounds[c]) << c;
	}

	// OK writes the percentages on the host's scale, and the switches.
	e.loadVolumeMenu();
	click(77 + 15 * 15, 150); // 75 percent
	click(400, 190);          // music on
	click(100, 310);          // OK
	EXPECT_EQ(1, e._menuState);
	EXPECT_EQ(192, ConfMan.getInt("sfx_volume"));
	EXPECT_EQ(256, ConfMan.getInt("music_volume"));
	EXPECT_EQ(256, ConfMan.getInt("speech_volume"));
	EXPECT_FALSE(ConfMan.getBool("music_mute"));
	EXPECT_FALSE(ConfMan.getBool("sfx_mute"));
	EXPECT_FALSE(ConfMan.getBool("speech_mute"));
}

// The host's options, opened over the volume screen, set volumes: the screen shows those it set
// and goes on previewing the edits of the others; Cancel then leaves what the host set.
TEST_F(TormvaleOptionScreens, VolumesSetInTheHostsOptionsAreTheVolumeScreens) {
	ConfMan.setBool("original_menus", true);
	ConfMan.setInt("sfx_volume", 192);
	ConfMan.setInt("music_volume", 256);
	ConfMan.setInt("speech_volume", 256);
	start();
	TormvaleEngine &e = *engine;
	Audio::Mixer *mixer = host().mixer();
	click(200, 80); // "M_SND"
	ASSERT_EQ(3, e._menuState);
	click(77, 150); // effects at 0 percent, not confirmed
	ASSERT_EQ(0, e._volPercent[0]);
	// The host's options lower the music and write nothing else; they have the engine apply it.
	ConfMan.setInt("music_volume", 128);
	e.syncSoundSettings();
	EXPECT_EQ(0, e._volPercent[0]);
	EXPECT_EQ(50, e._volPercent[1]);
	EXPECT_EQ(100, e._volPercent[2]);
	EXPECT_EQ(0, mixer->getVolumeForSoundType(Audio::Mixer::kSFXSoundType));
	EXPECT_EQ(128, mixer->getVolumeForSoundType(Audio::Mixer::kMusicSoundType));
	// The music's arrow key steps from there.
	ASSERT_EQ(0, e._volFocus);
	key(kDown);
	key(kRight);
	EXPECT_EQ(1, e._volFocus);
	EXPECT_EQ(55, e._volPercent[1]);
	key(kEscape);
	EXPECT_EQ(1, e._menuState);
	EXPECT_EQ(192, mixer->getVolumeForSoundType(Audio::Mixer::kSFXSoundType));
	EXPECT_EQ(128, mixer->getVolumeForSoundType(Audio::Mixer::kMusicSoundType));
	EXPECT_EQ(128, ConfMan.getInt("music_volume"));
}

// A settings file edited by hand may hold any number: the screen opens on the nearest end of
// its scale, whatever the value's size.
TEST_F(TormvaleOptionScreens, TheVolumeScreenOpensOnAnyConfiguredValue) {
	ConfMan.setBool("original_menus", true);
	start();
	TormvaleEngine &e = *engine;
	const struct {
		int value;
		int16 percent;
	} cases[] = { { 2147483647, 100 }, { 21474837, 100 }, { 300, 100 }, { 128, 50 },
		          { -1, 0 },           { -21474837, 0 },  { -2147483647 - 1, 0 } };
	for (const auto &c : cases) {
		for (const char *key : { "sfx_volume", "music_volume", "speech_volume" })
			ConfMan.setInt(key, c.value);
		e.loadVolumeMenu();
		for (int channel = 0; channel < 3; channel++)
			EXPECT_EQ(c.percent, e._volPercent[channel]) << c.value << " on channel " << channel;
		e.closeVolumeMenu(false);
	}
}

TEST_F(TormvaleOptionScreens, WhatTheScreensDraw) {
	ConfMan.setBool("original_menus", true);
	ConfMan.setInt("sfx_volume", 192);
	ConfMan.setInt("music_volume", 0);
	ConfMan.setBool("music_mute", true);
	start();
	TormvaleEngine &e = *engine;
	// Display: the check box on (4) or off (3), the focus marker (1), the speed knob (2).
	e.loadDisplaySettingsMenu();
	draw();
	EXPECT_TRUE(drawnAt(0, 0, 0));
	EXPECT_TRUE(drawnAt(4, 369, 58));
	EXPECT_TRUE(drawnAt(1, 109, 72));
	EXPECT_TRUE(drawnAt(2, 165 + 15 * 5, 260));
	e._dsScrolling = false;
	e._dsFocus = 2;
	e._dsSpeedIndex = 10;
	draw();
	EXPECT_TRUE(drawnAt(3, 369, 58));
	EXPECT_FALSE(drawnAt(4, 369, 58));
	EXPECT_TRUE(drawnAt(1, 109, 188));
	EXPECT_TRUE(drawnAt(2, 165 + 15 * 10, 260));
	EXPECT_FALSE(drawnAt(1, 109, 72));

	// Text and music: the marked boxes (2) and the focus marker.
	e.loadTextMusicMenu();
	e._tmDialogMode = 1;
	e._tmDialogAutoEnd = true;
	e._tmDigitalMusic = false;
	e._tmFocus = 1;
	draw();
	for (const auto &box : { std::make_pair(381, 134), std::make_pair(353, 191), std::make_pair(296, 249) })
		EXPECT_TRUE(drawnAt(2, box.first, box.second)) << box.first;
	for (const auto &box : { std::make_pair(268, 134), std::make_pair(324, 134), std::make_pair(296, 191),
	                         std::make_pair(353, 249) })
		EXPECT_FALSE(drawnAt(2, box.first, box.second)) << box.first;
	EXPECT_TRUE(drawnAt(1, 90, 191));

	// Volume: the bar picture of each percentage, nothing for 0; the switches on (2) and off (63).
	e.loadVolumeMenu();
	e._volPercent[2] = 5;
	draw();
	EXPECT_TRUE(drawnAt(3 + 15 - 1, 77, 143));
	for (int k = 23; k < 43; k++)
		EXPECT_FALSE(drawnAt(k, 77, 201)) << k;
	EXPECT_TRUE(drawnAt(43, 77, 258));
	EXPECT_TRUE(drawnAt(2, 394, 116));
	EXPECT_TRUE(drawnAt(63, 394, 174));
	EXPECT_TRUE(drawnAt(2, 394, 232));
	EXPECT_TRUE(drawnAt(1, 92, 119));
	e.closeVolumeMenu(false);
}
