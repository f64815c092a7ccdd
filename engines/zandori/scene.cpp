// Scene rendering: the frame composition, the protagonist's state machine and drawing, the
// room sprites' animations, talking heads, passers-by and the screen shake.

#include "zandori/zandori.h"

#include "common/system.h"
#include "common/textconsole.h"
#include "graphics/cursorman.h"

#include "zandori/sliding_puzzle.h"
#include "zandori/text.h"

namespace Zandori {

namespace {

// Frame counts per direction index: the walk and talk cycles wrap on these, not on the size of the
// loaded arrays.
const int kWalkCounts[4] = { 8, 8, 4, 4 };
const int kTalkCounts[4] = { 8, 8, 4, 4 };
const int kCrawlW = 130, kCrawlH = 55;

// Gives null for an index past the end or for an empty frame, and callers then draw nothing. The
// pointer refers into the array, so it holds only while the array is unchanged.
const ByteBuffer *frameAt(const Common::Array<ByteBuffer> &frames, uint32 i) {
	return i < frames.size() && !frames[i].empty() ? &frames[i] : nullptr;
}

} // End of anonymous namespace

// Turns a foot line into the scale used by sprite z-orders, where a larger number is farther back.
// Two rows share one depth: y 399 gives 10, y 300 gives 98 / 2 + 10 = 59, y 0 gives 209.
int depthForY(int y) {
	return (uint16)((399 - y) & ~1) / 2 + 10;
}

// Returns indices, farthest sprite first, and leaves the array itself in place. It is an insertion
// sort whose strict comparison keeps equal sprites in room order: z-orders 20, 60, 20 give 1, 0,
// 2.
Common::Array<uint32> sortAnimsByZOrder(const Common::Array<Sprite> &sprites) {
	Common::Array<uint32> order;
	for (uint32 i = 0; i < sprites.size(); i++) {
		uint32 at = order.size();
		while (at > 0 && sprites[order[at - 1]]._zOrder < sprites[i]._zOrder)
			at--;
		order.insert_at(at, i);
	}
	return order;
}

// Returns true only when a frame was composed and presented; a tick that is not ready or a skipped
// frame gives false. Background, stickers, sprites and overlay go into the buffer in that order,
// since later drawing covers earlier drawing.
bool ZandoriEngine::renderScene(int overlay) {
	_chrono->updateChrono();
	if (!_chrono->_tickReady) {
		// The key taps of room 2.
		if (_roomManager->_currentRoom == 2 && _events->_lastKeyCode == 120) {
			// The key code is consumed here, so one press counts once. The count grows only while
			// flag 53 is set, and the line is spoken on exactly the 250th tap.
			_events->_lastKeyCode = 0;
			if (_gameState->getFlag(53) != 0 && ++_keyTapCount == 250)
				sayText(110);
		}
		return false;
	}
	if (shouldSkipFrame())
		return false;
	frameTriggers();
	playSoundIfNeeded();
	_graphicsManager->copyBackgroundToBuffer();
	_graphicsManager->placeStickersFirstPass();
	updateAnimations();
	_graphicsManager->placeStickersSecondPass();
	renderOverlay(overlay);
	mouseHoverForMap();
	_graphicsManager->presentFrame();
	_graphicsManager->updatePaletteAnimations();
	// The action runs after the frame is presented, so the pose that led to it has been shown. The
	// flag is cleared first, so that a renderScene call made during the action would not start it
	// again.
	if (_queuedAction.ready) {
		_queuedAction.ready = false;
		doAction(_queuedAction.verb, roomHotspot(_queuedAction.hotspotIndex));
	}
	return true;
}

// Slows walking and dialogue by dropping ready ticks. Each drawn frame follows "skip" dropped
// ones: with skip 1, every second call draws. Alternate timing drops none here.
bool ZandoriEngine::shouldSkipFrame() {
	if (isAlternateTiming())
		return false;
	int skip = 0;
	if (_ormund._animState == kOrmundWalking)
		skip = 1;
	else if (_dialogManager && _dialogManager->_dialogueActive)
		skip = _ormund._animState == kOrmundTalking ? 1 : _talkSkipFrames;
	if (skip > 0 && _skipCounter < skip) {
		_skipCounter++;
		return true;
	}
	_skipCounter = 0;
	return false;
}

// Runs before any drawing, so a passer-by started here already appears in this frame.
void ZandoriEngine::frameTriggers() {
	maybeUpdatePasserByAnim(_chrono->getFrameCount());
	handleFightRoomFrame();
	maybeShakeEffect();
	maybeHaveDogPee();
}

// Splits the sprites around the protagonist's depth: larger z-orders are drawn before him, the
// rest after him. The order and depth are taken before he moves, and both passes use them unless
// the room changes.
void ZandoriEngine::updateAnimations() {
	Common::Array<uint32> order = sortAnimsByZOrder(_roomManager->_currentRoomAnims);
	int depth = depthForY(_ormund._y);
	for (uint32 i : order) {
		Sprite &s = _roomManager->_currentRoomAnims[i];
		if (s._zOrder > depth || s._zOrder == 255)
			drawNextFrame(s);
	}
	chooseOrmundStateAndDraw();
	// He may have walked through an exit while being drawn. The order and depth then belong to the
	// old room, so both are rebuilt for the last pass too, and the sprites behind him and his own
	// idle frame are drawn for the new room.
	if (_roomJustChanged) {
		_roomJustChanged = false;
		order = sortAnimsByZOrder(_roomManager->_currentRoomAnims);
		depth = depthForY(_ormund._y);
		for (uint32 i : order) {
			Sprite &s = _roomManager->_currentRoomAnims[i];
			if (s._zOrder > depth || s._zOrder == 255)
				drawNextFrame(s);
		}
		drawIdleFrame();
	}
	for (uint32 i : order) {
		// The indices were collected before his step, which can replace the room's sprite array.
		if (i >= _roomManager->_currentRoomAnims.size())
			continue;
		Sprite &s = _roomManager->_currentRoomAnims[i];
		if (s._zOrder <= depth && s._zOrder != 255)
			drawNextFrame(s);
	}
	if (_actionPopup._isActive) {
		showActionBalloon(_actionPopup._x, _actionPopup._y, _actionPopup._curFrame);
		// The balloon cycles through frames 0 to 3, one per composed frame.
		_actionPopup._curFrame = _actionPopup._curFrame >= 3 ? 0 : _actionPopup._curFrame + 1;
	}
}

void ZandoriEngine::renderOverlay(int overlay) {
	switch (overlay) {
	case 2:
		pickupIconFlash();
		break;
	case 3:
		showActionBalloon(_actionPopup._x, _actionPopup._y, _actionPopup._curFrame);
		break;
	case 1:
		if (_dialogManager->_currentChoices)
			_dialogManager->displayChoices(*_dialogManager->_currentChoices, _compositeBuffer);
		break;
	default:
		break;
	}
}

// Advances the protagonist by one frame and draws him. A state change made here usually shows in
// the next frame; arriving from a walk draws the idle pose at once.
void ZandoriEngine::chooseOrmundStateAndDraw() {
	OrmundState &o = _ormund;
	if (o._animState != kOrmundIdle && o._animState != kOrmundIdleAnim) {
		o.resetIdles();
	} else {
		const uint32 idle = o._idleCounter++;
		// The animation has only left and right pictures. While he faces up or down the counter
		// keeps growing, so it can start as soon as he turns sideways.
		if (idle > 299 && o._animState == kOrmundIdle && (o._direction == kDirRight || o._direction == kDirLeft)) {
			o._idleCounter = 0;
			o.setState(kOrmundIdleAnim);
		}
		const uint32 saver = o._screenSaverCounter++;
		// The puzzle opens once the counter has passed 1089 and he is plainly idle. The counter is
		// reset before the run, so the next frame does not open it again.
		if (saver > 1089 && o._animState == kOrmundIdle && !isScreenSaverDisabled()) {
			o._screenSaverCounter = 0;
			SlidingPuzzle puzzle(_events.get(), _soundManager.get());
			puzzle.run();
		}
	}

	ResourceManager &res = *_resourceManager;
	const int dir = CLIP<int>(o._direction, 0, 3);
	switch (o._animState) {
	case kOrmundIdle:
		drawIdleFrame();
		break;
	case kOrmundWalking: {
		bool ended = _pathStep >= _path.stepCount;
		if (!ended) {
			MovementStep &step = _path.steps[_pathStep];
			// Each step holds the distance still to go, and MIN keeps the last move from
			// overshooting: dx 10 at a step of 4 moves 4, 4, then 2. Both axes can move in one
			// frame; the vertical one is handled last and so decides the facing.
			if (step.dx) {
				const uint16 d = (uint16)MIN<int>(o._stepX, step.dx);
				if (step.flags & kMoveRight) {
					o._direction = kDirRight;
					o._x = (uint16)(o._x + d);
				} else {
					o._direction = kDirLeft;
					o._x = (uint16)(o._x - d);
				}
				step.dx = (uint16)(step.dx - d);
			}
			if (step.dy) {
				const uint16 d = (uint16)MIN<int>(o._stepY, step.dy);
				if (step.flags & kMoveDown) {
					o._direction = kDirDown;
					o._y = (uint16)(o._y + d);
				} else {
					o._direction = kDirUp;
					o._y = (uint16)(o._y - d);
				}
				step.dy = (uint16)(step.dy - d);
			}
			if (!step.dx && !step.dy) {
				_pathStep++;
				ended = _pathStep >= _path.stepCount;
			}
		}
		if (ended) {
			_pathStep = 0;
			o.setState(kOrmundIdle);
			o._walkInterruptible = 1;
			_inputLocked = false;
			// A queued action's hotspot decides the facing before the current hotspot is
			// considered.
			if (_queuedAction.pending) {
				if (HotSpot *h = roomHotspot(_queuedAction.hotspotIndex))
					o._direction = calculateOrmundsDirection(*h);
			} else if (HotSpot *h = currentHotspot()) {
				o._direction = calculateOrmundsDirection(*h);
			}
			drawIdleFrame();
			if (_queuedAction.pending) {
				// Talking and looking need no gesture, so they become ready now and run at the end
				// of this renderScene. Other verbs pass through the interacting state first.
				if (_queuedAction.verb == kVerbTalk || _queuedAction.verb == kVerbLook) {
					_queuedAction.pending = false;
					_queuedAction.ready = true;
				} else {
					o.setState(kOrmundInteracting);
				}
			} else if (Exit *e = isExitUnder(o._x, o._y)) {
				// Copied because the room change below can replace the exit data while its fields
				// are still needed.
				const Exit exit = *e;
				// An exit to a room the game does not have leads nowhere: he stays. One the room
				// file should hold but cannot give is taken, and the room change tells the fault.
				if (!RoomManager::isGameRoom(exit._targetRoom) && !RoomManager::roomFileLacks(exit._targetRoom)) {
					Common::fileWarning(_roomManager->metadataFile(kMetaExits + exit._index * kExitRecordSize, 2),
					                    "exit %d of room %d leads to room %d, which the game does not have",
					                    exit._index, _roomManager->_currentRoom, exit._targetRoom);
					break;
				}
				exitTriggers(exit);
				o._x = (uint16)exit._targetX;
				o._y = (uint16)exit._targetY;
				setScreenAndPrepare(exit._targetRoom, exit._direction);
				// The first sticker pass of this frame was made for the old room, so it is
				// repeated for the new one.
				_graphicsManager->placeStickersFirstPass();
				_roomJustChanged = true;
			}
			break;
		}
		// Read again because the move above may have turned him after dir was computed.
		const int newDir = CLIP<int>(o._direction, 0, 3);
		// Room 55 has its own nine frames, 0 to 8, drawn at a fixed size without scaling or
		// shadow.
		if (_roomManager->_currentRoom == 55) {
			if (o._curFrame > 8)
				o._curFrame = 0;
			if (const ByteBuffer *f = frameAt(res._room55Frames[newDir], o._curFrame))
				drawSpriteToBuffer(_compositeBuffer, f->data(), o._x, o._y - kCrawlH, kCrawlW, kCrawlH, 255);
		} else {
			if (o._curFrame >= (uint32)kWalkCounts[newDir])
				o._curFrame = 0;
			if (const ByteBuffer *f = frameAt(res._walkFrames[newDir], o._curFrame))
				drawOrmund(*f);
		}
		o._curFrame++;
		break;
	}
	case kOrmundTalking:
		if (const ByteBuffer *f = frameAt(res._talkFrames[dir], o._curFrame))
			drawOrmund(*f);
		// Under alternate timing the mouth advances only on even frame counts; animateTalkingNPC
		// uses the odd ones.
		if (!(isAlternateTiming() && (_chrono->getFrameCount() & 1)))
			o._curFrame++;
		if (o._curFrame >= (uint32)(kTalkCounts[dir] - 1))
			o._curFrame = 0;
		break;
	case kOrmundInteracting:
		// Shows frames 0 and 1. After the second, the pending action becomes ready and runs at the
		// end of the same renderScene. With nothing pending he holds frame 1.
		if (const ByteBuffer *f = frameAt(res._actionFrames[dir], MIN<uint32>(o._curFrame, 1)))
			drawOrmund(*f);
		o._curFrame++;
		if (o._curFrame >= 2 && _queuedAction.pending) {
			_queuedAction.pending = false;
			_queuedAction.ready = true;
			o.setState(kOrmundIdle);
		}
		break;
	case kOrmundIdleAnim: {
		const Common::Array<ByteBuffer> &frames = res._idleFrames[dir == kDirLeft ? 1 : 0];
		if (const ByteBuffer *f = frameAt(frames, o._curFrame))
			drawOrmund(*f);
		o._curFrame++;
		if (o._curFrame > 10)
			o.setState(kOrmundIdle);
		break;
	}
	case kOrmundSpecial: {
		OrmundSpecialAnim *a = res._currentSpecialAnim.get();
		// An absent or empty animation still counts as finished, otherwise waitForSpecialAnimation
		// would keep looping.
		if (!a || a->_frameSize <= 0 || a->_numFrames <= 0) {
			o.setState(kOrmundIdle);
			res._isSpecialAnimFinished = 1;
			break;
		}
		ByteBuffer picture;
		extractSingleFrame(a->_data, picture, a->_curFrame, a->_w, a->_h);
		if (!picture.empty()) {
			// Pictures of the standard size get room scaling, shadow and reflection. Other sizes
			// are drawn as they are, with their bottom edge on his foot line.
			if (a->_w == kOrmundW && a->_h == kOrmundH)
				drawOrmund(picture);
			else
				drawSpriteToBuffer(_compositeBuffer, picture.data(), o._x, o._y - a->_h, a->_w, a->_h, 255);
		}
		// A delay of 5 advances on frame counts divisible by 5. Zero or less advances every frame,
		// and testing it first avoids a modulo by zero.
		if (a->_frameDelay <= 0 || _chrono->getFrameCount() % a->_frameDelay == 0) {
			if (++a->_curFrame >= a->_numFrames) {
				a->_curFrame = 0;
				if (++a->_curLoop >= a->_loopCount) {
					// The pointer a must not be used after this call, which gives up the current
					// animation.
					res.clearSpecialAnim();
					res._isSpecialAnimFinished = 1;
					o.setState(kOrmundIdle);
				}
			}
		}
		break;
	}
	default:
		break;
	}
}

void ZandoriEngine::drawIdleFrame() {
	const int dir = CLIP<int>(_ormund._direction, 0, 3);
	if (_roomManager->_currentRoom == 55) {
		if (const ByteBuffer *f = frameAt(_resourceManager->_room55Frames[dir], 0))
			drawSpriteToBuffer(_compositeBuffer, f->data(), _ormund._x, _ormund._y - kCrawlH, kCrawlW, kCrawlH, 255);
		return;
	}
	if (const ByteBuffer *f = frameAt(_resourceManager->_standFrames[dir], 0))
		drawOrmund(*f);
}

// Scales a full-size frame by his foot line, shades it, and draws it with its bottom edge at _y. A
// frame shorter than the full size is dropped, as scaling would read past its end.
void ZandoriEngine::drawOrmund(const ByteBuffer &frame) {
	if (frame.size() < (uint32)(kOrmundW * kOrmundH))
		return;
	const ScalingResult s = GraphicsManager::calculateScaling(_ormund._y, _roomManager->_scaleParams);
	_ormund._w = (byte)s.scaledWidth;
	_ormund._h = (byte)s.scaledHeight;
	_ormundFrame = _graphicsManager->scale(s.heightReduction, s.scaledWidth, s.scaledHeight, frame.data());

	const ByteBuffer &shadow = _roomManager->_shadowMap;
	if (!shadow.empty() && _ormund._y < 400) {
		int level = 255;
		// Scans his foot row from the left edge of the picture, and the first value other than 255
		// decides the shade of the whole figure. Levels 0 to 3 select a remap table; a higher one
		// ends the search without shading.
		for (int c = _ormund._x; c < _ormund._x + s.scaledWidth && c < 640; c++) {
			if (c < 0)
				continue;
			const byte v = shadow[_ormund._y * 640 + c];
			if (v != 255) {
				level = v;
				break;
			}
		}
		if (level >= 0 && level <= 3) {
			const byte *remap = _roomManager->_remaps[level];
			for (byte &p : _ormundFrame)
				if (p != 255)
					p = remap[p];
		}
	}
	drawSpriteToBuffer(_compositeBuffer, _ormundFrame.data(), _ormund._x, _ormund._y - s.scaledHeight, s.scaledWidth,
	                   s.scaledHeight, 255);
	const int room = _roomManager->_currentRoom;
	if ((room == 25 || room == 45) && _ormund._y >= 299)
		_graphicsManager->reflectionEffect(_ormundFrame.data(), _ormund._x, _ormund._y + (room == 45 ? 25 : 13),
		                                   s.scaledWidth, s.scaledHeight);
}

// Draws a sprite and then advances it. Z-order 255 means hidden: such a sprite is neither drawn,
// moved nor advanced.
void ZandoriEngine::drawNextFrame(Sprite &sprite) {
	if (sprite._zOrder == 255 || sprite._anims.empty())
		return;
	if (sprite._curAnim < 0 || sprite._curAnim >= (int)sprite._anims.size())
		sprite._curAnim = 0;
	Anim &a = sprite._anims[sprite._curAnim];
	applyMovement(sprite._x, sprite._y, sprite._zOrder, a._movementFlags);
	// Movement has already been applied, so a talking sprite still moves, but its own animation
	// stands still meanwhile.
	if (sprite._isTalking) {
		animateTalkingNPC(sprite);
		return;
	}
	const uint32 frame = a._curFrame >= 0 && a._curFrame < a._numFrames ? a._curFrame : 0;
	if (const ByteBuffer *f = frameAt(a._frames, frame))
		if (f->size() >= (uint32)(sprite._w * sprite._h))
			drawSpriteToBuffer(_compositeBuffer, f->data(), sprite._x, sprite._y, sprite._w, sprite._h, 255);
	// A delay of 3 keeps each frame for three calls; 0 or 1 advances on every call.
	if (++a._tick < a._frameDelay)
		return;
	a._tick = 0;
	// Frames run out first, then loops, then the next animation begins: 4 frames with a loop count
	// of 2 take 8 advances. After the last animation the sprite either hides or returns to
	// animation 0.
	if (a._curFrame < a._numFrames - 1) {
		a._curFrame++;
	} else if (a._curLoop < a._loopCount - 1) {
		a._curFrame = 0;
		a._curLoop++;
	} else {
		if (sprite._hideAfterLastAnim && sprite._curAnim == sprite._numAnims - 1) {
			sprite._zOrder = 255;
			return;
		}
		a._curFrame = 0;
		a._curLoop = 0;
		sprite._curAnim = sprite._curAnim + 1 >= sprite._numAnims ? 0 : sprite._curAnim + 1;
		if (_roomManager->_currentRoom == 9 && sprite._index == 3 && sprite._curAnim == 1 &&
		    _roomManager->_roomSfx.size() > 2)
			_soundManager->playSound(_roomManager->_roomSfx[2], 2, 0);
	}
}

// Draws one of the room's two talker animations in place of the sprite, offset from its position.
// The counter is a reference into the room's shared talking data, so it keeps its value between
// frames.
void ZandoriEngine::animateTalkingNPC(Sprite &sprite) {
	TalkingAnims &t = _roomManager->_talkingAnims;
	const bool b = sprite._talkerIndex != 0;
	const Common::Array<ByteBuffer> &frames = b ? t._framesB : t._framesA;
	const int count = b ? t._numFramesB : t._numFramesA;
	uint8 &counter = b ? t._curFrameB : t._curFrameA;
	const int w = b ? t._widthB : t._widthA, h = b ? t._heightB : t._heightA;
	const int x = sprite._x + (b ? t._offsetXB : t._offsetXA), y = sprite._y + (b ? t._offsetYB : t._offsetYA);
	if (count <= 0)
		return;
	if (counter >= count)
		counter = 0;
	if (const ByteBuffer *f = frameAt(frames, counter))
		drawSpriteToBuffer(_compositeBuffer, f->data(), x, y, w, h, 255);
	if (!isAlternateTiming() || (_chrono->getFrameCount() & 1))
		counter = (uint8)(counter + 1 >= count ? 0 : counter + 1);
}

void ZandoriEngine::maybeUpdatePasserByAnim(uint32 frameCount) {
	RoomPasserBys *p = _roomManager->_passerBys.get();
	if (!p || p->_count == 0)
		return;
	if (!p->_isRunning) {
		const int entry = p->_count == 1 ? 0 : (int)getRandomNumber(p->_count - 1);
		const PasserByAnim &a = p->_anims[MIN(entry, 1)];
		Sprite *s = _roomManager->findSpriteByIndex(a._spriteIndex);
		// Starts only when all mask bits are set in the frame count, so a mask of 127 allows one
		// frame in 128. The sprite must also be hidden, so one already on screen is not restarted.
		if ((frameCount & a._frameMask) == a._frameMask && s && s->_zOrder == 255) {
			s->_zOrder = a._zOrder;
			s->_curAnim = 0;
			if (!s->_anims.empty()) {
				s->_anims[0]._curFrame = 0;
				s->_anims[0]._curLoop = 0;
			}
			p->_isRunning = 1;
			p->_current = (uint8)MIN(entry, 1);
		}
		return;
	}
	const PasserByAnim &a = p->_anims[MIN<int>(p->_current, 1)];
	Sprite *s = _roomManager->findSpriteByIndex(a._spriteIndex);
	// Without its sprite the run could never reach its target, so it is ended here to let another
	// start.
	if (!s) {
		p->_isRunning = 0;
		return;
	}
	// Directions 0, 1 and 2 end at or beyond the target going right, left and down. The
	// comparisons are not exact because a step may jump over the target.
	const bool done = (a._direction == 0 && s->_x >= a._target) || (a._direction == 1 && s->_x <= a._target) ||
	                  (a._direction == 2 && s->_y >= a._target);
	if (done)
		resetPasserByAnim(a._startX, a._startY, *s);
}

// Hides the sprite at its starting place and clears the running mark, which allows the next
// passer-by.
void ZandoriEngine::resetPasserByAnim(int16 x, int16 y, Sprite &sprite) {
	sprite._x = x;
	sprite._y = y;
	sprite._zOrder = 255;
	sprite._curAnim = 0;
	if (!sprite._anims.empty())
		sprite._anims[0]._curFrame = 0;
	if (_roomManager->_passerBys)
		_roomManager->_passerBys->_isRunning = 0;
}

void ZandoriEngine::maybeShakeEffect() {
	if (!_shake._enabled)
		return;
	// Bit 1 of the frame count flips the offset every two counts: 2, 2, -2, -2. The protagonist is
	// moved by half of it, so four successive counts bring him back.
	_shake._shakeX = (_chrono->getFrameCount() & 2) ? -2 : 2;
	_system->setShakePos(_shake._shakeX, _shake._shakeY);
	_ormund._x = (uint16)(_ormund._x + _shake._shakeX / 2);
}

// Shows a full picture and blocks until a left click or quitting. The room palette is restored by
// extraScreenLoop, which also frees the surface created here.
void ZandoriEngine::loadExtraScreenAndPresent(int index) {
	byte palette[768];
	memset(palette, 0, sizeof(palette));
	ByteBuffer pixels;
	_resourceManager->getExtraScreen(index, pixels, palette);
	_extraScreen.create(640, 400);
	// A short picture is not copied, as memcpy would read past its end.
	if (pixels.size() >= kScreenBytes)
		memcpy(_extraScreen.getPixels(), pixels.data(), kScreenBytes);
	CursorMan.showMouse(false);
	_graphicsManager->clearScreen();
	_screen->setPalette(palette, 0, 256);
	extraScreenLoop();
	CursorMan.showMouse(true);
	_screen->makeAllDirty();
	_screen->update();
}

void ZandoriEngine::extraScreenLoop() {
	_screen->blitFrom(_extraScreen);
	while (!shouldQuit()) {
		_events->pollEvent();
		if (_events->_leftClicked) {
			// The click is consumed so that it does not also act on the room afterwards.
			_events->_leftClicked = false;
			break;
		}
		_screen->makeAllDirty();
		_screen->update();
		_system->delayMillis(10);
	}
	_screen->setPalette(_roomManager->_roomPalette, 0, 256);
	_extraScreen.free();
}

// Centres the text on the pointer with its bottom edge there. It must run before presentFrame, as
// it draws into the composite buffer.
void ZandoriEngine::mouseHoverForMap() {
	if (_roomManager->_currentRoom != 21 || _hoverText.empty() || !_largeFont)
		return;
	const Common::Rect box = _largeFont->getBoundingBox(_hoverText);
	drawText(_compositeBuffer, *_largeFont, _hoverText, _events->_mouseX - box.width() / 2,
	         _events->_mouseY - box.height(), 640, 13, Graphics::kTextAlignLeft);
}

// Keeps composing frames because the animation advances only inside renderScene. The finished flag
// must be clear on entry, or this returns at once.
void ZandoriEngine::waitForSpecialAnimation() {
	while (!shouldQuit() && !_resourceManager->_isSpecialAnimFinished) {
		_events->pollEvent();
		renderScene(0);
		_screen->update();
		_system->delayMillis(10);
	}
}

} // End of namespace Zandori
