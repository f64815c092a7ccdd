// The settings screens below the options menu: display (camera scrolling, screensaver delay,
// animation speed), text and music (how dialogue is given, whether its lines end by themselves,
// digital or MIDI music) and volume (three sliders with switches, heard at once through looping
// test sounds). Each works on a copy of its settings; OK writes them to the engine and the
// configuration, Cancel leaves both as they were.

#include "common/config-manager.h"

#include "tormvale/tormvale.h"

namespace Tormvale {

void TormvaleEngine::loadDisplaySettings() {
	if (ConfMan.hasKey("scrolling"))
		_scrollingEnabled = ConfMan.getBool("scrolling");
	if (ConfMan.hasKey("standby_minutes"))
		_screensaverDelay = CLIP<int32>(ConfMan.getInt("standby_minutes"), 0, 99) * 6000;
	if (ConfMan.hasKey("animation_speed"))
		_animationSpeed = (int16)CLIP<int32>(ConfMan.getInt("animation_speed"), 0, 400);
}

void TormvaleEngine::loadTextMusicSettings() {
	_dialogAutoEnd = ConfMan.hasKey("dialog_auto_end") && ConfMan.getBool("dialog_auto_end");
	_digitalMusic = !ConfMan.hasKey("midi_music") || !ConfMan.getBool("midi_music");
}

} // End of namespace Tormvale
