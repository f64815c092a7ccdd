// The beam that carries the protagonist to the princess, drawn as remapped lines over the room,
// and the judgement of a spell cast from the spell book.

#include "zandori/sequences.h"
#include "zandori/spell_book.h"
#include "zandori/zandori.h"

#include "common/textconsole.h"

namespace Zandori {

namespace {

const int kChangeBoth = kChangeNow | kChangeRecord;
const int kScreenW = 640, kScreenH = 400;

} // End of anonymous namespace

void remapLine(byte *pixels, int x0, int y0, int x1, int y1, const byte *table) {
	const int dx = ABS(x1 - x0), dy = -ABS(y1 - y0);
	const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
	int err = dx + dy;
	for (;;) {
		if (x0 >= 0 && x0 < kScreenW && y0 >= 0 && y0 < kScreenH) {
			byte &p = pixels[y0 * kScreenW + x0];
			p = table[p];
		}
		if (x0 == x1 && y0 == y1)
			break;
		const int e2 = 2 * err;
		if (e2 >= dy) {
			err += dy;
			x0 += sx;
		}
		if (e2 <= dx) {
			err += dx;
			y0 += sy;
		}
	}
}

void ZandoriEngine::teleportToPrincess() {
	struct BeamStep {
		int x0, y0, x1, y1;
		int sticker;
	};
	static const BeamStep kSteps[] = {
		{ 57, 176, 301, 322, 113 },
		{ 138, 159, 283, 292, 114 },
		{ 213, 156, 325, 277, 110 },
		{ 460, 163, 370, 292, 111 },
		{ 530, 167, 353, 320, 112 }
	};
	const int kBeamWidth = 19;
	// A frame composed by hand, so that the beam drawn into it stays until the next one.
	auto compose = [this]() {
		_graphicsManager->copyBackgroundToBuffer();
		_graphicsManager->placeStickersFirstPass();
		updateAnimations();
		_graphicsManager->placeStickersSecondPass();
		_graphicsManager->presentFrame();
		_screen->update();
	};
	for (int step = 0; step < ARRAYSIZE(kSteps); step++) {
		const BeamStep &b = kSteps[step];
		Sprite *s = _roomManager->findSpriteByIndex((uint8)(step + 1));
		if (s && !s->_anims.empty()) {
			s->_curAnim = 0;
			s->_anims[0]._curFrame = 0;
			s->_anims[0]._curLoop = 0;
			s->_zOrder = 200;
			// Only a one-shot sprite hides itself; another one would be waited for forever.
			while (!shouldQuit() && s->_hideAfterLastAnim) {
				s = _roomManager->findSpriteByIndex((uint8)(step + 1));
				if (!s || s->_zOrder == 255)
					break;
				sequenceFrame();
			}
		}
		playRoomSound(3, 0);
		compose();
		for (int i = 0; i < kBeamWidth && !shouldQuit(); i++)
			remapLine((byte *)_compositeBuffer.getPixels(), b.x0, b.y0, b.x1 + i, b.y1, _roomManager->_remaps[1]);
		updateAnimations();
		_graphicsManager->presentFrame();
		_screen->update();
		_events->pollEvent();
		if (shouldQuit())
			return;
		_roomManager->addSticker(b.sticker, kChangeBoth);
		compose();
	}
	renderDrawnFrames(10);
	_roomManager->addSticker(115, kChangeBoth);
	compose();
	sayText(136);
	smokeAnimation(-1, true);
	_gameState->setFlag(42, 1);
	_gameState->setCurrentRoot(48, 1, 0);
	_ormund._x = 138;
	_ormund._y = 255;
	setScreenAndPrepare(48, kDirDown);
}

// --- The spell book ---

void ZandoriEngine::useSpellBook() {
	const int room = _roomManager->_currentRoom;
	if (room != 28 && !isGodRoom(room)) {
		sayText(139);
		return;
	}
	const int spell = chooseSpell();
	if (spell < 0)
		return;
	castSpell(spell);
}

int ZandoriEngine::chooseSpell() {
	SpellBook book(_events.get(), _resourceManager.get());
	playOrmundSpecialAnim(0, false);
	const Spell *spell = book.run();
	return spell ? spell->_index : -1;
}

void ZandoriEngine::castSpell(int spell) {
	GameStateData &s = *_gameState;
	const int room = _roomManager->_currentRoom;
	_ormund._direction = kDirLeft;
	if (room == 28) {
		sayText(140 + spell, 1);
		if (spell != 12)
			return;
		// The spell that carries the protagonist back to the village.
		_graphicsManager->clearScreen();
		int ticks = 0;
		while (!shouldQuit() && ticks < 20) {
			_events->pollEvent();
			_chrono->updateChrono();
			if (_chrono->_tickReady)
				ticks++;
			_screen->update();
			_system->delayMillis(10);
		}
		_ormund._x = 145;
		_ormund._y = 312;
		setScreenAndPrepare(25, kDirRight);
		sayText(78);
		return;
	}
	if (!isGodRoom(room))
		return;
	const int d = room - kFirstGodRoom;
	playRoomSound(8, 0);
	sayText(140 + spell, 1);
	if (!_godAppeared || _fightBusy || spell != kGodFights[d].winningSpell) {
		playRoomSound(2, 0);
		return;
	}
	s.setFlag(41, (byte)(s.getFlag(41) | (1 << d)));
	playRoomSound(1, 0);
	smokeAnimation(kGodFights[d].godSprite, true);
	_roomManager->addSticker(127 + d, kChangeBoth);
	_roomManager->addStickerToRoom(52, 106 + d, kChangeBoth);
	if (s.getFlag(41) == 15) {
		// All four gods beaten: the way out of room 52 opens.
		HotSpot way;
		way._index = 8;
		way._innerIndex = 0;
		way._x = 320;
		way._y = 288;
		way._w = 35;
		way._h = 21;
		way._actionMask = 0;
		way._extra = 999;
		way._isEnabled = 1;
		_roomManager->changeHotspot(52, way, kChangeBoth);
	}
}

} // End of namespace Zandori
