#ifndef ZANDORI_CD_PLAYER_H
#define ZANDORI_CD_PLAYER_H

// The CD player opened from the inventory: a display panel with the selected music track's name
// and five push buttons (stop, pause, play, previous, next) that drive the game's music.

#include "common/array.h"
#include "common/rect.h"
#include "common/str-array.h"
#include "common/str.h"
#include "common/types.h"
#include "graphics/managed_surface.h"

#include "zandori/decoders.h"
#include "zandori/modal_screen.h"

namespace Zandori {

class SoundManager;

// The track names of the program file: fields of 30 bytes, each a name ended by its first zero
// byte (or by the field's end); a field cut short by the block's end is not read.
Common::StringArray parseTrackNames(const byte *data, uint32 size, uint32 count);

class CDPlayer : public ModalScreen {
public:
	enum Button {
		kStop = 0,
		kPause = 1,
		kPlay = 2,
		kPrevious = 3,
		kNext = 4,
		kNoButton = 5
	};
	static constexpr int kNumButtons = 5;
	static constexpr int kNumTracks = 31;
	static constexpr int kFirstTrack = 2;
	static constexpr int kLastTrack = 32;
	static constexpr int kPanelW = 213, kPanelH = 72;
	static constexpr uint32 kPanelBytes = kPanelW * kPanelH;
	static constexpr byte kTransparent = 207;
	static const Common::Rect kButtonRects[kNumButtons];

	CDPlayer(ZandoriEventManager *events, ResourceManager *resources, SoundManager *sound);

	// One turn's input: the pointer at (x, y) with the event manager's button flags.
	void checkMouse(int x, int y);
	void pressButton(int button);
	void drawScreen() override;

	void loadControls();
	void loadTrackNames();

	SoundManager *_sound;
	ByteBuffer _panel; // empty when the controls could not be read
	Common::String _trackNames[kNumTracks];
	ByteBuffer _buttonImages[kNumButtons][2];
	int32 _selectedTrack = kFirstTrack;
	int32 _pressedButton = kNoButton;

protected:
	// checkMouse at the pointer; a right click leaves.
	bool takeInput() override;
	// Back to the room, then the player's music stops and the room's own starts again.
	void leave() override;
};

} // End of namespace Zandori

#endif
