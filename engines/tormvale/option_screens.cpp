// The settings screens below the options menu: display (camera scrolling, screensaver delay,
// animation speed), text and music (how dialogue is given, whether its lines end by themselves,
// digital or MIDI music) and volume (three sliders with switches, heard at once through looping
// test sounds). Each works on a copy of its settings; OK writes them to the engine and the
// configuration, Cancel leaves both as they were.

#include "audio/mixer.h"
#include "common/config-manager.h"
#include "common/keyboard.h"
#include "common/ptr.h"

#include "tormvale/animation.h"
#include "tormvale/menu.h"
#include "tormvale/midi_player.h"
#include "tormvale/screen.h"
#include "tormvale/sound_resources.h"
#include "tormvale/tormvale.h"

namespace Tormvale {

namespace {

// Animation speed notches, from the slowest to no frame delay at all.
const int16 kSpeedTable[11] = { 400, 300, 250, 200, 150, 100, 84, 67, 50, 25, 0 };

const char *const kDisplayKeys[6] = { "M_GFX", "M_SCROL", "M_SSAVE", "M_SPEED", "OK", "CANCEL" };
// The handler and the drawing code find these panel-relative rectangles by index, so their order
// is fixed: 0 to 3 hold captions, 5 is the scrolling box, 6 and 8 lower and raise the minutes
// shown in 7, 9 to 19 are the speed notches, 20 and 21 are OK and Cancel, and 22 to 24 jump to
// notches 0, 5 and 10.
const MenuRect kDisplayRects[25] = {
	{ 98, 12, 413, 38 },    { 109, 72, 323, 96 },   { 109, 130, 323, 154 }, { 109, 188, 323, 212 },
	{ 95, 241, 99, 245 },   { 369, 58, 414, 111 },  { 356, 130, 376, 154 }, { 376, 130, 400, 154 },
	{ 400, 130, 419, 154 }, { 165, 260, 179, 281 }, { 180, 260, 194, 281 }, { 195, 260, 209, 281 },
	{ 210, 260, 224, 281 }, { 225, 260, 239, 281 }, { 240, 260, 254, 281 }, { 255, 260, 269, 281 },
	{ 270, 260, 284, 281 }, { 285, 260, 299, 281 }, { 300, 260, 314, 281 }, { 315, 260, 329, 281 },
	{ 90, 301, 181, 329 },  { 320, 301, 411, 329 }, { 163, 239, 181, 256 }, { 238, 239, 256, 256 },
	{ 313, 239, 338, 256 }
};
// Entry i gives the rectangle for text i of kDisplayKeys, so the two lists must change together.
const int kDisplayTextRects[6] = { 0, 1, 2, 3, 20, 21 };

const char *const kTextMusicKeys[6] = { "M_DOPT", "M_DIALS", "M_CDIAL", "M_MUSIC", "OK", "CANCEL" };
// The index carries the meaning here too: 0 to 3 hold captions, 4 to 6 the dialogue boxes, 7 and 8
// automatic ending off and on, 9 and 10 MIDI and digital music, 11 and 12 OK and Cancel.
const MenuRect kTextMusicRects[13] = {
	{ 98, 13, 414, 39 },    { 90, 134, 243, 155 },  { 90, 191, 243, 212 },  { 90, 249, 243, 270 },
	{ 268, 134, 299, 156 }, { 324, 134, 355, 156 }, { 381, 134, 412, 156 }, { 296, 191, 327, 213 },
	{ 353, 191, 384, 213 }, { 296, 249, 327, 271 }, { 353, 249, 384, 271 }, { 93, 301, 163, 331 },
	{ 349, 302, 419, 332 }
};
const int kTextMusicTextRects[6] = { 0, 1, 2, 3, 11, 12 };
// The dialogue modes in the order of their boxes: text only, speech and text, speech only.
const int16 kDialogModeCycle[3] = { 0, 2, 1 };

// Text i is drawn straight into kVolumeRects[i], so this order has to follow the rectangles:
// title, buttons, then the three channels.
const char *const kVolumeKeys[6] = { "VOLOPT", "OK", "CANCEL", "SMPVOL", "MUSVOL", "VOXVOL" };
const MenuRect kVolumeRects[9] = {
	{ 98, 13, 413, 38 },  { 93, 300, 164, 329 },  { 349, 301, 421, 330 },
	{ 92, 119, 389, 140 }, { 92, 177, 389, 198 }, { 92, 234, 389, 255 },
	{ 394, 116, 431, 164 }, { 394, 174, 431, 222 }, { 394, 232, 431, 279 }
};
const int16 kSliderRowY[3] = { 143, 201, 258 };
// First panel element of each channel's bar. A bar has 20 pictures, one for each 5 percent, so the
// channels take elements 3 to 22, 23 to 42 and 43 to 62.
const int16 kSliderBase[3] = { 3, 23, 43 };
// Channel 0 is effects, 1 music and 2 speech. The configuration keys, slider tables and _vol
// arrays all use this order.
const Audio::Mixer::SoundType kVolumeSoundTypes[3] = { Audio::Mixer::kSFXSoundType, Audio::Mixer::kMusicSoundType,
	                                                   Audio::Mixer::kSpeechSoundType };
const char *const kVolumeKeysConfig[3] = { "sfx_volume", "music_volume", "speech_volume" };

} // End of anonymous namespace

// A key missing from the configuration leaves the member at the value it already has.
void TormvaleEngine::loadDisplaySettings() {
	if (ConfMan.hasKey("scrolling"))
		_scrollingEnabled = ConfMan.getBool("scrolling");
	// The delay is held in units of 6000 to the minute: a setting of 5 becomes 30000. Clipping
	// comes before the multiplication, so the product cannot exceed 594000.
	if (ConfMan.hasKey("standby_minutes"))
		_screensaverDelay = CLIP<int32>(ConfMan.getInt("standby_minutes"), 0, 99) * 6000;
	if (ConfMan.hasKey("animation_speed"))
		_animationSpeed = (int16)CLIP<int32>(ConfMan.getInt("animation_speed"), 0, 400);
}

// With no key stored, lines do not end by themselves and music is digital; the MIDI key is stored
// in the opposite sense to _digitalMusic.
void TormvaleEngine::loadTextMusicSettings() {
	_dialogAutoEnd = ConfMan.hasKey("dialog_auto_end") && ConfMan.getBool("dialog_auto_end");
	_digitalMusic = !ConfMan.hasKey("midi_music") || !ConfMan.getBool("midi_music");
}

// The display settings screen.

void TormvaleEngine::loadDisplaySettingsMenu() {
	_menuState = kMenuPanelDisplay;
	_dsFocus = 0;
	_dsScrolling = _scrollingEnabled;
	_dsStandbyMinutes = (int16)(_screensaverDelay / 6000);
	_dsSpeedIndex = 10;
	// The table falls from 400 to 0, so the first entry not above the current speed is taken: 120
	// passes over 150 and lands on 100, notch 5. A speed below 25 matches none of these ten and
	// keeps notch 10. OK then stores the notch's value, not the one it was matched from.
	for (int16 i = 0; i < 10; i++) {
		if (kSpeedTable[i] <= _animationSpeed) {
			_dsSpeedIndex = i;
			break;
		}
	}
	_displaySettingsTexts.clear();
	for (const char *key : kDisplayKeys)
		_displaySettingsTexts.push_back(getGlobalText(key));
}

// Works on the focused row. The scrolling switch flips whatever the sign of delta, the other two
// stop at their ends, and focus 3 or 4 (the buttons) changes nothing.
void TormvaleEngine::changeDisplaySetting(int16 delta) {
	switch (_dsFocus) {
	case 0:
		_dsScrolling = !_dsScrolling;
		break;
	case 1:
		_dsStandbyMinutes = (int16)CLIP<int>(_dsStandbyMinutes + delta, 0, 99);
		break;
	case 2:
		_dsSpeedIndex = (int16)CLIP<int>(_dsSpeedIndex + delta, 0, 10);
		break;
	default:
		break;
	}
}

// The _ds members are only a draft: nothing else on this screen touches the engine's settings, so
// Cancel has nothing to undo and just returns to the options panel.
void TormvaleEngine::closeDisplaySettingsMenu(bool confirmed) {
	if (confirmed) {
		_scrollingEnabled = _dsScrolling;
		_screensaverDelay = _dsStandbyMinutes * 6000;
		_animationSpeed = kSpeedTable[_dsSpeedIndex];
		ConfMan.setBool("scrolling", _scrollingEnabled);
		ConfMan.setInt("standby_minutes", _dsStandbyMinutes);
		ConfMan.setInt("animation_speed", _animationSpeed);
	}
	_menuState = kMenuPanelOptions;
}

// Takes at most one action per call: a left press hides a right press, and either hides a key.
// Focus 0 to 2 are the settings, 3 is OK and 4 is Cancel.
void TormvaleEngine::handleDisplaySettingsInput() {
	int32 keyCode;
	uint16 buttons;
	getInputStatus(keyCode, buttons);
	if (buttons & 1) {
		inpMouseSetWaitRelease(true);
		// The rectangles are relative to the panel, so its corner is taken off the mouse position
		// first.
		const int8 hit = findMenuRectAt(kDisplayRects, ARRAYSIZE(kDisplayRects), (int16)(_mouseX - kMenuPanelX),
		                                (int16)(_mouseY - kMenuPanelY));
		if (hit == 5) {
			_dsFocus = 0;
			changeDisplaySetting(1);
		} else if (hit == 6 || hit == 8) {
			_dsFocus = 1;
			changeDisplaySetting(hit == 6 ? -1 : 1);
		} else if (hit >= 9 && hit <= 19) {
			_dsFocus = 2;
			_dsSpeedIndex = hit - 9;
		} else if (hit >= 22 && hit <= 24) {
			// The three marks stand for the start, middle and end of the scale: hit 23 gives (23 -
			// 22) * 5, notch 5.
			_dsFocus = 2;
			_dsSpeedIndex = (int16)((hit - 22) * 5);
		} else if (hit == 20 || hit == 21) {
			closeDisplaySettingsMenu(hit == 20);
		}
	} else if (buttons & 2) {
		inpMouseSetWaitRelease(true);
		closeDisplaySettingsMenu(false);
	} else if (keyCode != 0) {
		inpKeybSetWaitRelease(true);
		const bool onButtons = _dsFocus >= 3;
		switch (keyCode) {
		case Common::KEYCODE_UP:
			// OK and Cancel count as one row: going up from either reaches the speed row, and
			// going up from the top wraps to OK. Cancel is reached only with the right key from
			// OK.
			_dsFocus = _dsFocus == 0 ? 3 : onButtons ? 2 : _dsFocus - 1;
			break;
		case Common::KEYCODE_DOWN:
			_dsFocus = onButtons ? 0 : _dsFocus + 1;
			break;
		case Common::KEYCODE_HOME:
			_dsFocus = 0;
			break;
		case Common::KEYCODE_END:
			_dsFocus = 2;
			break;
		case Common::KEYCODE_LEFT:
		case Common::KEYCODE_MINUS:
		case Common::KEYCODE_KP_MINUS:
			if (_dsFocus == 4)
				_dsFocus = 3;
			else if (!onButtons)
				changeDisplaySetting(-1);
			break;
		case Common::KEYCODE_RIGHT:
		case Common::KEYCODE_PLUS:
		case Common::KEYCODE_KP_PLUS:
			if (_dsFocus == 3)
				_dsFocus = 4;
			else if (!onButtons)
				changeDisplaySetting(1);
			break;
		case Common::KEYCODE_SPACE:
			if (_dsFocus == 0)
				changeDisplaySetting(1);
			else if (onButtons)
				closeDisplaySettingsMenu(_dsFocus == 3);
			break;
		case Common::KEYCODE_RETURN:
		case Common::KEYCODE_KP_ENTER:
			// Enter confirms from every row, not just from OK; only a focus on Cancel discards.
			closeDisplaySettingsMenu(_dsFocus != 4);
			break;
		case Common::KEYCODE_ESCAPE:
			closeDisplaySettingsMenu(false);
			break;
		default:
			break;
		}
	}
	updateMouseCursor();
}

// Redraws the whole panel with its corner at x, y. Element 0 is the background and has to come
// first, or it would cover the texts and markers.
void TormvaleEngine::updateDisplaySettingsMenu(int16 x, int16 y) {
	AnimationResource *panel = getMenuPanel(kMenuPanelDisplay);
	drawPanelElement(panel, 0, x, y);
	setMenuFont(kMenuPanelDisplay);
	for (uint i = 0; i < _displaySettingsTexts.size() && i < ARRAYSIZE(kDisplayTextRects); i++)
		drawMenuText(x, y, kDisplayRects[kDisplayTextRects[i]], _displaySettingsTexts[i]);
	drawMenuText(x, y, kDisplayRects[7], Common::String::format("%02d", _dsStandbyMinutes));
	drawPanelElement(panel, _dsScrolling ? 4 : 3, x + kDisplayRects[5].x1, y + kDisplayRects[5].y1);
	// A focused button gets a frame, a focused setting gets a marker at its caption, whose
	// rectangle is one past the focus number.
	if (_dsFocus >= 3) {
		const MenuRect &r = kDisplayRects[_dsFocus == 3 ? 20 : 21];
		drawPanelButtonFrame(panel, x + r.x1, x + r.x2, y + r.y1 + 2);
	} else {
		const MenuRect &r = kDisplayRects[_dsFocus + 1];
		drawPanelElement(panel, 1, x + r.x1, y + r.y1);
	}
	const MenuRect &knob = kDisplayRects[_dsSpeedIndex + 9];
	drawPanelElement(panel, 2, x + knob.x1, y + knob.y1);
}

// The text and music screen.

void TormvaleEngine::loadTextMusicMenu() {
	_menuState = kMenuPanelTextMusic;
	_tmFocus = 0;
	// Mode 0 is text only, 1 speech only and 2 both. Muted speech is tested first, so if subtitles
	// are off as well the screen still shows text only.
	_tmDialogMode = _speechMuted ? 0 : _subtitlesOff ? 1 : 2;
	_tmDialogAutoEnd = _dialogAutoEnd;
	_tmDigitalMusic = _digitalMusic;
	_textMusicTexts.clear();
	for (const char *key : kTextMusicKeys)
		_textMusicTexts.push_back(getGlobalText(key));
}

void TormvaleEngine::changeTextMusicSetting(int16 delta) {
	switch (_tmFocus) {
	case 0: {
		// Finds the current mode's place in the row of boxes, since the mode numbers do not run in
		// screen order.
		int p = 0;
		while (p < 2 && kDialogModeCycle[p] != _tmDialogMode)
			p++;
		// Adding 3 before the second remainder keeps the place in range for negative steps: from 0
		// with delta -1 it is (-1 + 3) % 3 = 2, the last box.
		p = ((p + delta) % 3 + 3) % 3;
		_tmDialogMode = kDialogModeCycle[p];
		break;
	}
	case 1:
		_tmDialogAutoEnd = !_tmDialogAutoEnd;
		break;
	case 2:
		_tmDigitalMusic = !_tmDigitalMusic;
		break;
	default:
		break;
	}
}

void TormvaleEngine::closeTextMusicMenu(bool confirmed) {
	if (confirmed) {
		// Two flags store the three modes: mode 0 writes subtitles on and mute on, mode 1 both
		// off, and mode 2 subtitles on and mute off.
		ConfMan.setBool("subtitles", _tmDialogMode != 1);
		ConfMan.setBool("speech_mute", _tmDialogMode == 0);
		ConfMan.setBool("dialog_auto_end", _tmDialogAutoEnd);
		ConfMan.setBool("midi_music", !_tmDigitalMusic);
		_dialogAutoEnd = _tmDialogAutoEnd;
		syncSoundSettings();
		// The music is switched only when its kind really changed, so confirming other settings
		// does not go through switchMusicType.
		if (_tmDigitalMusic != _digitalMusic)
			switchMusicType(_tmDigitalMusic);
	}
	_menuState = kMenuPanelOptions;
}

// The focus covers just the three settings here; OK and Cancel have no focus of their own, so
// Enter confirms and Escape cancels from any row.
void TormvaleEngine::handleTextMusicInput() {
	int32 keyCode;
	uint16 buttons;
	getInputStatus(keyCode, buttons);
	if (buttons & 1) {
		inpMouseSetWaitRelease(true);
		const int8 hit = findMenuRectAt(kTextMusicRects, ARRAYSIZE(kTextMusicRects), (int16)(_mouseX - kMenuPanelX),
		                                (int16)(_mouseY - kMenuPanelY));
		if (hit >= 4 && hit <= 6) {
			_tmFocus = 0;
			_tmDialogMode = kDialogModeCycle[hit - 4];
		} else if (hit == 7 || hit == 8) {
			_tmFocus = 1;
			_tmDialogAutoEnd = hit == 8;
		} else if (hit == 9 || hit == 10) {
			_tmFocus = 2;
			_tmDigitalMusic = hit == 10;
		} else if (hit == 11 || hit == 12) {
			closeTextMusicMenu(hit == 11);
		}
	} else if (buttons & 2) {
		inpMouseSetWaitRelease(true);
		closeTextMusicMenu(false);
	} else if (keyCode != 0) {
		inpKeybSetWaitRelease(true);
		switch (keyCode) {
		case Common::KEYCODE_RETURN:
		case Common::KEYCODE_KP_ENTER:
			closeTextMusicMenu(true);
			break;
		case Common::KEYCODE_ESCAPE:
			closeTextMusicMenu(false);
			break;
		case Common::KEYCODE_SPACE:
		case Common::KEYCODE_RIGHT:
			changeTextMusicSetting(1);
			break;
		case Common::KEYCODE_LEFT:
			changeTextMusicSetting(-1);
			break;
		case Common::KEYCODE_UP:
			// Adding 2 modulo 3 is a step back that never goes negative: 0 becomes 2.
			_tmFocus = (int8)((_tmFocus + 2) % 3);
			break;
		case Common::KEYCODE_DOWN:
			_tmFocus = (int8)((_tmFocus + 1) % 3);
			break;
		case Common::KEYCODE_HOME:
			_tmFocus = 0;
			break;
		case Common::KEYCODE_END:
			_tmFocus = 2;
			break;
		default:
			break;
		}
	}
	updateMouseCursor();
}

// The chosen box gets the mark picture at its corner; the others are covered by a transparent
// rectangle over their full area.
void TormvaleEngine::drawTextMusicChoice(const AnimationResource *anim, int16 x, int16 y, int16 rectIndex,
                                         bool marked) {
	const MenuRect &r = kTextMusicRects[rectIndex];
	if (marked)
		drawPanelElement(anim, 2, x + r.x1, y + r.y1);
	else
		_screen->drawTransparentRect(x + r.x1, y + r.y1, x + r.x2, y + r.y2);
}

void TormvaleEngine::updateTextMusicMenu(int16 x, int16 y) {
	AnimationResource *panel = getMenuPanel(kMenuPanelTextMusic);
	drawPanelElement(panel, 0, x, y);
	setMenuFont(kMenuPanelTextMusic);
	for (uint i = 0; i < _textMusicTexts.size() && i < ARRAYSIZE(kTextMusicTextRects); i++)
		drawMenuText(x, y, kTextMusicRects[kTextMusicTextRects[i]], _textMusicTexts[i]);
	// The middle box is mode 2 and the right one mode 1, matching kDialogModeCycle and therefore
	// the click handling.
	drawTextMusicChoice(panel, x, y, 4, _tmDialogMode == 0);
	drawTextMusicChoice(panel, x, y, 5, _tmDialogMode == 2);
	drawTextMusicChoice(panel, x, y, 6, _tmDialogMode == 1);
	drawTextMusicChoice(panel, x, y, 7, !_tmDialogAutoEnd);
	drawTextMusicChoice(panel, x, y, 8, _tmDialogAutoEnd);
	drawTextMusicChoice(panel, x, y, 9, !_tmDigitalMusic);
	drawTextMusicChoice(panel, x, y, 10, _tmDigitalMusic);
	const MenuRect &r = kTextMusicRects[_tmFocus + 1];
	drawPanelElement(panel, 1, x + r.x1, y + r.y1);
}

// The volume screen.

namespace {

// A setting on the host's scale as the screen's percent, to its 5 percent notch.
int16 volumePercent(int setting) {
	// 64-bit: a hand-edited setting may be far past the host's scale.
	const int64 p = (int64)setting * 100 / 256;
	// Adding 2 before dividing rounds to the nearest notch: 200 gives 78 percent, then 80 / 5 * 5
	// = 80. The same rounding makes notches survive storing: 80 percent is written as 204, read as
	// 79, and rounded back to 80.
	return (int16)CLIP<int64>((p + 2) / 5 * 5, 0, 100);
}

} // End of anonymous namespace

// Takes over volumes changed in the configuration while the screen is open. Comparing with the raw
// value last seen, not with the slider, keeps a slider the player has moved from being reset by an
// unchanged setting.
void TormvaleEngine::followVolumeSettings() {
	for (int c = 0; c < 3; c++) {
		const int setting = ConfMan.getInt(kVolumeKeysConfig[c]);
		if (setting != _volSeen[c]) {
			_volSeen[c] = setting;
			_volPercent[c] = volumePercent(setting);
		}
	}
	applyVolumeSettings();
}

void TormvaleEngine::loadVolumeMenu() {
	_menuState = kMenuPanelVolume;
	_volFocus = 0;
	for (int c = 0; c < 3; c++) {
		_volSeen[c] = ConfMan.getInt(kVolumeKeysConfig[c]);
		_volPercent[c] = volumePercent(_volSeen[c]);
	}
	_volEnabled[0] = !(ConfMan.hasKey("sfx_mute") && ConfMan.getBool("sfx_mute"));
	_volEnabled[1] = !(ConfMan.hasKey("music_mute") && ConfMan.getBool("music_mute"));
	// Speech takes its switch from the engine's own flag, while the other two read theirs from the
	// configuration.
	_volEnabled[2] = !_speechMuted;
	_volumeTexts.clear();
	for (const char *key : kVolumeKeys)
		_volumeTexts.push_back(getGlobalText(key));
	// Has to come last: it ends by applying the percents and switches filled in above.
	startVolumeTestSounds();
}

// Quiets the game's own music, sounds and voices, then starts one looping test sound per channel.
// stopVolumeTestSounds is its counterpart and must run when the screen is left.
void TormvaleEngine::startVolumeTestSounds() {
	suspendMusics();
	suspendSounds();
	setVoicesMuted(true);
	_volTestSounds[0] = _res->load<SoundResource>("SOUNDTST", 2, 12);
	if (_digitalMusic) {
		_volTestSounds[1] = _res->load<SoundResource>("SOUNDTST", 1, 12);
	} else {
		// The MIDI test song plays on the MIDI player itself, at full volume and looping: the
		// game's own song stays in its music slot, suspended, and plays again after.
		_volTestSounds[1] = _res->load<MidiResource>("SOUNDTST", 0, 13);
		if (_midiPlayer)
			_midiPlayer->playMusic(_res->get<MidiResource>(_volTestSounds[1]), 100, true);
	}
	Common::String speechPak = "F_M06R01";
	makeLanguageString(speechPak);
	_volTestSounds[2] = _res->load<SoundResource>(speechPak, 21, 16);
	for (int c = 0; c < 3; c++) {
		// Skips a sound that did not load and, with MIDI music, channel 1, whose slot then holds a
		// MIDI resource and is already playing on the MIDI player.
		if (_volTestSounds[c] == -1 || (c == 1 && !_digitalMusic))
			continue;
		// The scoped pointer owns the stream until release() hands it to the mixer, which frees it
		// after use; without a mixer it is freed here.
		Common::ScopedPtr<Audio::AudioStream> stream(_res->get<SoundResource>(_volTestSounds[c])->createLoopingAudioStream(0));
		if (stream && _mixer)
			_mixer->playStream(kVolumeSoundTypes[c], &_volTestHandles[c], stream.release(), -1, 255, 0, DisposeAfterUse::YES);
	}
	applyVolumeSettings();
}

// Puts the draft volumes in force on the mixer only. The configuration stays untouched, which is
// what lets Cancel go back to it.
void TormvaleEngine::applyVolumeSettings() {
	if (!_mixer)
		return;
	// The global mute overrides the three switches without changing them.
	const bool muteAll = ConfMan.hasKey("mute") && ConfMan.getBool("mute");
	for (int c = 0; c < 3; c++) {
		// Percent to the mixer's scale of 256: 75 becomes 192 and 100 becomes 256.
		_mixer->setVolumeForSoundType(kVolumeSoundTypes[c], _volPercent[c] * 256 / 100);
		_mixer->muteSoundType(kVolumeSoundTypes[c], muteAll || !_volEnabled[c]);
	}
}

// Moving a slider also switches its channel on, even when it is moved to 0. Callers may pass
// values just past the ends, such as -5 or 105, and rely on the clipping.
void TormvaleEngine::changeVolumeSetting(int16 channel, int16 percent) {
	_volPercent[channel] = (int16)CLIP<int>(percent, 0, 100);
	_volEnabled[channel] = true;
	applyVolumeSettings();
}

// The test of _digitalMusic must give the same answer as when the sounds were started, so the
// music type must not change while this screen is open.
void TormvaleEngine::stopVolumeTestSounds() {
	if (!_digitalMusic && _midiPlayer)
		_midiPlayer->stopMusic();
	for (int c = 0; c < 3; c++) {
		// Playback ends before the resource is unloaded, so no stream is still running when its
		// sound goes away.
		if (_mixer)
			_mixer->stopHandle(_volTestHandles[c]);
		if (_volTestSounds[c] != -1)
			_res->unload(_volTestSounds[c]);
		// Marks the slot as empty, so a repeated call does not unload the same resource twice.
		_volTestSounds[c] = -1;
	}
	resumeSounds();
	resumeMusics();
	setVoicesMuted(false);
}

void TormvaleEngine::closeVolumeMenu(bool confirmed) {
	if (confirmed) {
		// Stores the notch, not the value first read: a setting of 200, shown as 80 percent, is
		// written back as 204 even if its slider was not moved.
		for (int c = 0; c < 3; c++)
			ConfMan.setInt(kVolumeKeysConfig[c], _volPercent[c] * 256 / 100);
		ConfMan.setBool("sfx_mute", !_volEnabled[0]);
		ConfMan.setBool("music_mute", !_volEnabled[1]);
		ConfMan.setBool("speech_mute", !_volEnabled[2]);
	}
	stopVolumeTestSounds();
	// Off the volume screen first: what is in force comes back, not the screen's preview.
	_menuState = kMenuPanelOptions;
	// After Cancel the configuration still holds the old values; after OK it already holds the new
	// ones, so the same call serves both.
	syncSoundSettings();
}

void TormvaleEngine::handleVolumeInput() {
	int32 keyCode;
	uint16 buttons;
	getInputStatus(keyCode, buttons);
	if (buttons & 1) {
		inpMouseSetWaitRelease(true);
		const int16 x = (int16)(_mouseX - kMenuPanelX), y = (int16)(_mouseY - kMenuPanelY);
		// Buttons and switches are tested before the sliders, which have no rectangles of their
		// own; a hit on a caption falls through to the slider test and matches no row there.
		const int8 hit = findMenuRectAt(kVolumeRects, ARRAYSIZE(kVolumeRects), x, y);
		if (hit == 1 || hit == 2) {
			closeVolumeMenu(hit == 1);
		} else if (hit >= 6 && hit <= 8) {
			_volFocus = (int8)(hit - 6);
			_volEnabled[_volFocus] = !_volEnabled[_volFocus];
			applyVolumeSettings();
		} else {
			for (int8 c = 0; c < 3; c++) {
				if (y >= kSliderRowY[c] && y <= kSliderRowY[c] + 21 && x > 76 && x <= 391) {
					_volFocus = c;
					// The 315 columns from 77 to 391 form 21 steps of 15 pixels: x = 200 gives 123
					// / 15 = 8, so 40 percent, and x = 391 gives 20, so 100.
					changeVolumeSetting(c, (int16)((x - 77) / 15 * 5));
				}
			}
		}
	} else if (buttons & 2) {
		inpMouseSetWaitRelease(true);
		closeVolumeMenu(false);
	} else if (keyCode != 0) {
		inpKeybSetWaitRelease(true);
		switch (keyCode) {
		case Common::KEYCODE_UP:
			_volFocus = (int8)((_volFocus + 2) % 3);
			break;
		case Common::KEYCODE_DOWN:
			_volFocus = (int8)((_volFocus + 1) % 3);
			break;
		case Common::KEYCODE_LEFT:
		case Common::KEYCODE_MINUS:
		case Common::KEYCODE_KP_MINUS:
			changeVolumeSetting(_volFocus, _volPercent[_volFocus] - 5);
			break;
		case Common::KEYCODE_RIGHT:
		case Common::KEYCODE_PLUS:
		case Common::KEYCODE_KP_PLUS:
			changeVolumeSetting(_volFocus, _volPercent[_volFocus] + 5);
			break;
		case Common::KEYCODE_HOME:
			changeVolumeSetting(_volFocus, 0);
			break;
		case Common::KEYCODE_END:
			changeVolumeSetting(_volFocus, 100);
			break;
		case Common::KEYCODE_SPACE:
			// Space flips the switch alone and keeps the percent, so switching back on restores
			// the former volume.
			_volEnabled[_volFocus] = !_volEnabled[_volFocus];
			applyVolumeSettings();
			break;
		case Common::KEYCODE_RETURN:
		case Common::KEYCODE_KP_ENTER:
			closeVolumeMenu(true);
			break;
		case Common::KEYCODE_ESCAPE:
			closeVolumeMenu(false);
			break;
		default:
			break;
		}
	}
	updateMouseCursor();
}

void TormvaleEngine::updateVolumeMenu(int16 x, int16 y) {
	AnimationResource *panel = getMenuPanel(kMenuPanelVolume);
	drawPanelElement(panel, 0, x, y);
	setMenuFont(kMenuPanelVolume);
	for (uint i = 0; i < _volumeTexts.size() && i < 6; i++)
		drawMenuText(x, y, kVolumeRects[i], _volumeTexts[i]);
	for (int c = 0; c < 3; c++) {
		// At 0 percent no bar is drawn. Otherwise 5 percent picks the channel's first picture and
		// 100 its twentieth: for music, 23 + 20 - 1 = 42.
		if (_volPercent[c] / 5 > 0)
			drawPanelElement(panel, kSliderBase[c] + _volPercent[c] / 5 - 1, x + 77, y + kSliderRowY[c]);
		const MenuRect &sw = kVolumeRects[6 + c];
		drawPanelElement(panel, _volEnabled[c] ? 2 : 63, x + sw.x1, y + sw.y1);
	}
	const MenuRect &r = kVolumeRects[3 + _volFocus];
	drawPanelElement(panel, 1, x + r.x1, y + r.y1);
}

} // End of namespace Tormvale
