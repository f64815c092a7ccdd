// Room 5, the bedroom: Liora walks in by herself each visit until her contract is signed, and a
// dialog with her sends the actors back to the town map.

#include "frellington/frellington.h"
#include "frellington/gxlarchive.h"
#include "frellington/logic.h"
#include "frellington/screen.h"

#include "common/textconsole.h"

namespace Frellington {

namespace {

// _r5_flags: Liora has come in during this visit.
const byte kBedroomLioraIn = 0x01;

const int kContract = 66;

// Copies the rectangle (x1, y1) to (x2, y2), right and bottom edges excluded, from source to the
// same place of destination, clipped to both surfaces.
void copyRect(Graphics::Surface *destination, const Graphics::Surface *source, int x1, int y1, int x2, int y2) {
	// Pixels are copied as single bytes, so both surfaces need one byte per pixel. If clipping
	// leaves an empty rectangle, the loops do not run.
	x1 = MAX(x1, 0);
	y1 = MAX(y1, 0);
	x2 = MIN(x2, MIN<int>(source->w, destination->w));
	y2 = MIN(y2, MIN<int>(source->h, destination->h));
	for (int y = y1; y < y2; y++)
		for (int x = x1; x < x2; x++)
			*(byte *)destination->getBasePtr(x, y) = *(const byte *)source->getBasePtr(x, y);
}

} // End of anonymous namespace

void GameLogic::r5_refreshRoomBackground() {
	// Requests Liora's entrance until r5_handleRoomEvent has set the bit. That event sets it
	// first, because her walk calls this method again and would otherwise request a second
	// entrance.
	if (!(_r5_flags & kBedroomLioraIn))
		_engine->_roomEventNum = 1;
}

int GameLogic::r5_handleVerbPickUp() {
	switch (_engine->_objectNumber) {
	case 145:
		return 14;
	case 146:
		return 52;
	case 147:
		return 51;
	case 149:
		return 13;
	default:
		return 0;
	}
}

int GameLogic::r5_handleVerbUse() {
	switch (_engine->_objectNumber) {
	case 145:
		_engine->_gameState = kStateMap;
		return -1;
	case 147:
		return 10;
	case 148:
		return 8;
	case 149:
		return 9;
	default:
		return 0;
	}
}

int GameLogic::r5_handleVerbPush() {
	return _engine->_objectNumber == 148 ? 2 : 0;
}

int GameLogic::r5_handleVerbOpen() {
	return _engine->_objectNumber == 146 ? 6 : 0;
}

bool GameLogic::r5_handleDialogSelect(int &textX, int &textY, int &reply1, int &reply2, int &reply3) {
	textX = textY = reply1 = reply2 = reply3 = -1;
	const int line = _engine->_selectedDialogChoice;
	bool again = false;
	switch (line) {
	case 170:
		reply1 = 88;
		again = true;
		break;
	case 171:
		reply1 = 89;
		reply2 = 90;
		// The new choices replace 170 to 174, so from here the talk can end only through 175 to
		// 178.
		_engine->setDialogChoices(175, 176, 177, 178, -1);
		again = true;
		break;
	case 172:
	case 173:
		// Choice 172 gives reply 91 and 173 gives 92.
		reply1 = line - 81;
		again = true;
		break;
	case 174:
		_engine->waitSeconds(1);
		// With the bit cleared, the next visit starts her entrance again.
		_r5_flags &= ~kBedroomLioraIn;
		_engine->_gameState = kStateMap;
		break;
	case 175:
	case 176:
	case 178:
		// Gives replies 93, 94 and 96; the 95 in between belongs to choice 177.
		reply1 = line - 82;
		_r5_flags &= ~kBedroomLioraIn;
		_engine->_gameState = kStateMap;
		break;
	case 177:
		// This exit leaves kBedroomLioraIn set, which is what keeps Liora from coming in on later
		// visits.
		_engine->moveObjectToRoom(kContract, kRoomInventory);
		_engine->refreshInventory(false);
		reply1 = 95;
		_engine->_gameState = kStateMap;
		break;
	default:
		break;
	}
	if (reply1 != -1) {
		textX = 200;
		textY = 30;
	}
	return again;
}

void GameLogic::r5_handleRoomEvent() {
	_r5_flags |= kBedroomLioraIn;
	_engine->walkTo(195, 102, -1, 209, 96);
	// The walk draws 22 frames, x running from 0 to 168, and then wipes her from the background.
	// The second call has a distance of 1 and a speed of 2, so it draws a single frame at 170 and
	// leaves her standing there.
	r5_handleLiora("wlior2", 0, 4, 0, 104, 170, 104, 26, 46, 8, true);
	r5_handleLiora("slior", 2, 1, 170, 104, 171, 104, 15, 46, 2, false);
	_engine->displayTextLines("c04r", 87, 150, 30, 1);
	_engine->setDialogChoices(170, 171, 172, 173, 174);
	_engine->startDialog();
}

// The coordinates give the bottom left corner of the sprite, so y 104 with height 46 draws from y
// 58 down.
void GameLogic::r5_handleLiora(const char *name, int firstFrame, int frameCount, int x1, int y1, int x2, int y2, int width,
                               int height, int speed, bool restoreBackground) {
	const int sx = x2 > x1 ? 1 : -1;
	const int sy = y2 > y1 ? 1 : -1;
	const int dx = ABS(x2 - x1), dy = ABS(y2 - y1);
	int vx, vy;
	if (dx == 0) {
		vx = 0;
		vy = speed * sy;
	} else if (dy == 0) {
		vx = speed * sx;
		vy = 0;
	} else if (dx > dy) {
		vx = speed * sx;
		// Integer division can flatten a shallow slope: speed 8 over dx 100 and dy 10 gives 80 /
		// 100, so vy is 0.
		vy = ((speed * dy) / dx) * sy;
	} else {
		vy = speed * sy;
		vx = ((speed * dx) / dy) * sx;
	}
	// Stops before the division below could have a zero divisor; error() does not return.
	if ((vx == 0 && vy == 0) || (dx == 0 && dy == 0))
		error("Unexpected lack of velocity");
	if (frameCount < 1)
		frameCount = 1;
	const int steps = vx != 0 ? ABS(dx / vx) : ABS(dy / vy);
	QJSurface *background = _engine->_backgroundSurface.get();
	const QJSurface clean(*background);
	QJSurface frame(MAX(width, 1), MAX(height, 1));
	int x = x1, y = y1;
	for (int i = 0; i <= steps; i++) {
		_engine->updateRoomAnimations();
		// Wipes the previous frame by restoring its rectangle from the clean background. On the
		// first frame of a walk from x 0 the old position would be -8, so nothing is restored.
		if (x - vx >= 0)
			copyRect(background, &clean, x - vx, y - vy - height, x - vx + width, y - vy);
		const Common::String picture = Common::String::format("%s%d.pcx", name, firstFrame + i % frameCount);
		Common::ScopedPtr<QJSurface> sprite(_engine->_roomGxl->loadRoomSurface(picture.c_str()));
		frame.clear(0);
		frame.drawSurface(sprite.get(), 0, 0);
		background->drawSurfaceTransparent(&frame, x, y - height);
		_engine->refreshActors();
		x += vx;
		y += vy;
		_engine->waitMillis(45);
	}
	if (restoreBackground) {
		_engine->drawRoomImageToBackground("backg.pcx", 0, 0);
		r5_refreshRoomBackground();
	}
}

} // End of namespace Frellington
