/*
 * Loads a panel, five buttons with two images each and the track names once, at construction, then
 * turns mouse flags into music commands. Each turn checkMouse latches a button on press and runs
 * pressButton on release; a visible change calls markChanged. drawScreen rebuilds the picture from
 * _pressedButton and _selectedTrack. Leaving hands the music back to the room.
 */
#include "zandori/cd_player.h"

#include "common/file.h"
#include "common/textconsole.h"
#include "graphics/screen.h"

#include "zandori/events.h"
#include "zandori/resources.h"
#include "zandori/room.h"
#include "zandori/sound.h"
#include "zandori/zandori.h"

namespace Zandori {

namespace {

const int kCdPlayerScreen = 10;
const uint32 kControlsOffset = 2214760;
const uint32 kTrackNamesOffset = 301203;
const uint32 kTrackNameBytes = 30;

} // End of anonymous namespace

const Common::Rect CDPlayer::kButtonRects[kNumButtons] = {
	Common::Rect(17, 46, 54, 72), Common::Rect(57, 48, 90, 71), Common::Rect(92, 44, 126, 72),
	Common::Rect(128, 45, 166, 69), Common::Rect(168, 44, 209, 72)
};

CDPlayer::CDPlayer(ZandoriEventManager *events, ResourceManager *resources, SoundManager *sound)
	: ModalScreen(events, resources, g_engine->_roomManager.get(), kCdPlayerScreen), _sound(sound) {
	loadBackground();
	loadControls();
	loadTrackNames();
}

void CDPlayer::loadControls() {
	Common::File file;
	if (!file.open("ORMUND.7"))
		return;
	ByteBuffer block, data;
	// The panel takes 213 * 72 = 15336 bytes and the buttons 9466, two images for each rectangle,
	// so 24802 bytes are needed. Changing a rectangle's size also changes how the data is cut up.
	uint32 needed = kPanelBytes;
	for (const Common::Rect &r : kButtonRects)
		needed += 2 * (uint32)(r.width() * r.height());
	readUntilBuda(file, kControlsOffset, block, needed);
	rleDecompress(block.data(), block.size(), block.size(), 0, needed, data, true);
	// Returning before anything is stored leaves _panel empty, which drawScreen takes as having no
	// controls to draw.
	if (data.size() < needed) {
		Common::fileWarning(file, "the CD player's controls hold %u bytes of %u", data.size(), needed);
		return;
	}
	const byte *p = data.data();
	_panel = ByteBuffer(p, kPanelBytes);
	p += kPanelBytes;
	for (int b = 0; b < kNumButtons; b++) {
		const uint32 n = (uint32)(kButtonRects[b].width() * kButtonRects[b].height());
		for (int image = 0; image < 2; image++) {
			_buttonImages[b][image] = ByteBuffer(p, n);
			p += n;
		}
	}
}

Common::StringArray parseTrackNames(const byte *data, uint32 size, uint32 count) {
	Common::StringArray names;
	// The test is on the end of the field, so 100 bytes give three names, not a fourth of 10
	// bytes.
	for (uint32 i = 0; i < count && (i + 1) * kTrackNameBytes <= size; i++) {
		const byte *field = data + i * kTrackNameBytes;
		Common::String name;
		for (uint32 k = 0; k < kTrackNameBytes && field[k] != 0; k++)
			name += (char)field[k];
		names.push_back(name);
	}
	return names;
}

void CDPlayer::loadTrackNames() {
	Common::File file;
	if (!file.open("JUEGO.EXE"))
		return;
	const ByteBuffer block = readResource(file, kTrackNamesOffset, kNumTracks * kTrackNameBytes, "the track names");
	const Common::StringArray names = parseTrackNames(block.data(), block.size(), kNumTracks);
	// parseTrackNames gives at most kNumTracks names, so the index stays in range; after a short
	// read the remaining names stay empty.
	for (uint32 i = 0; i < names.size(); i++)
		_trackNames[i] = names[i];
}

void CDPlayer::leave() {
	ModalScreen::leave();
	_sound->stopMusic();
	if (_rooms->_musicTrack != 0)
		_sound->playMusicTrack(_rooms->_musicTrack, true);
}

void CDPlayer::pressButton(int button) {
	switch (button) {
	case kStop:
		_sound->stopMusic();
		break;
	case kPause:
		_sound->pauseMusic();
		break;
	case kPlay:
		// The stop is skipped when the selected track is the paused one, so that playMusicTrack
		// still finds it paused. In the other cases the old music is stopped first.
		if (!(_sound->isPaused() && _sound->getCurrentMusicTrack() == _selectedTrack))
			_sound->stopMusic();
		_sound->playMusicTrack(_selectedTrack, true);
		break;
	case kPrevious:
		// The selection stops at 2 and 32 instead of wrapping, and the music playing is not
		// touched until play is pressed.
		if (_selectedTrack > kFirstTrack)
			_selectedTrack--;
		break;
	case kNext:
		if (_selectedTrack < kLastTrack)
			_selectedTrack++;
		break;
	default:
		break;
	}
}

bool CDPlayer::takeInput() {
	checkMouse(_events->_mouseX, _events->_mouseY);
	return takeRightClick();
}

void CDPlayer::checkMouse(int x, int y) {
	if (_events->_leftClicked) {
		// The button acts on release, wherever the pointer is by then; the track it selects
		// shows with the button coming up.
		pressButton(_pressedButton);
		if (_pressedButton != kNoButton)
			markChanged();
		_pressedButton = kNoButton;
		_events->_leftClicked = false;
	}
	// A held button is not looked up again until its release. A press that began outside the
	// buttons still takes the first one the pointer is dragged onto.
	if (_events->_leftButtonDown && _pressedButton == kNoButton) {
		for (int b = 0; b < kNumButtons; b++) {
			if (kButtonRects[b].contains(x, y)) {
				_pressedButton = b;
				markChanged();
				break;
			}
		}
		if (_pressedButton != kNoButton)
			_sound->playSound("11ZZZZZZ.SMP", 0, 1);
	}
}

void CDPlayer::drawScreen() {
	_compose.blitFrom(_background);
	// loadControls fills the panel and the button images together, so this one test covers both.
	if (!_panel.empty()) {
		drawSpriteToBuffer(_compose, _panel.data(), 1, 1, kPanelW, kPanelH, kTransparent);
		for (int b = 0; b < kNumButtons; b++) {
			const Common::Rect &r = kButtonRects[b];
			const ByteBuffer &image = _buttonImages[b][b == _pressedButton ? 1 : 0];
			drawSpriteToBuffer(_compose, image.data(), r.left, r.top, r.width(), r.height(), kTransparent);
		}
	}
	Graphics::Screen &screen = *g_engine->_screen;
	screen.blitFrom(_compose);
	// Track numbers start at 2, so track 2 shows name 0 and track 32 shows name 30.
	if (g_engine->_smallFont && _selectedTrack >= kFirstTrack && _selectedTrack <= kLastTrack)
		g_engine->_smallFont->drawString(&screen, _trackNames[_selectedTrack - kFirstTrack], 26, 17, 640, 255,
		                                 Graphics::kTextAlignLeft);
}

} // End of namespace Zandori
