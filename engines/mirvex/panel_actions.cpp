// What a click on a close-up panel does: the sprite's own action (stepping switches, doors and
// drawers, dragging, keys over locks) and the handlers of the desk, vanity, slide shows, keypads,
// suit rack and the ship's controls.

#include "mirvex/mirvex.h"

#include "common/events.h"
#include "common/system.h"

namespace Mirvex {

// Items count from 1 and so do states: a sprite whose current frame is 2 has state 3. An item
// outside the list gives 0.
int MirvexEngine::objectState(int item) const {
	if (item < 1 || item > (int)animSprites.size())
		return 0;
	return animSprites[item - 1]->current + 1;
}

// The wait comes after the copy to the screen, so the new frame is what the player sees during it;
// 0 ms skips the wait.
void MirvexEngine::showPanelStep(uint32 ms) {
	drawAnimation();
	_renderer->copyToScreen();
	if (ms)
		responsiveAnimationDelay(_system, ms, this);
}

// Both ends are shown and the order of from and to sets the direction: 6 to 1 shows six frames, 1
// to 5 shows five. A b of 0 means no second sprite.
void MirvexEngine::runPanelFrames(int a, int b, int from, int to, uint32 ms) {
	const int dir = to >= from ? 1 : -1;
	for (int frame = from;; frame += dir) {
		setObjectState(a, frame);
		if (b)
			setObjectState(b, frame);
		showPanelStep(ms);
		// Tested after the step, so one frame is shown even when from equals to.
		if (frame == to || shouldQuit())
			break;
	}
}

// The index counts from 0 here, unlike the items of the click handlers. A sprite that is not
// frozen is dragged by moveObject; a frozen one of type 1 or 2 runs through its frames, and one of
// type 0 stays still.
void MirvexEngine::dolSprite(int index) {
	noteCall(Common::String::format("dolSprite %d", index));
	if (index < 0 || index >= (int)animSprites.size())
		return;
	ComplexSprite &s = *animSprites[index];
	if (s.type > 2)
		return;
	if (!s.frozen) {
		moveObject(index);
		return;
	}
	if (s.type == 0)
		return;
	const int last = (int)s.frames.size() - 1;
	// A frame past the sprite's last (a panel file's first frame may name any) steps back from its
	// last one: the frames it lacks show nothing and are not waited through, 50 ms each.
	if (s.current > last)
		s.current = (int16)MAX(last, 0);
	bool forward;
	if (s.type == 1) {
		if (s.locked && s.current == 0)
			return;
		// With 5 frames, a click at frame 0 or 1 runs up to frame 4, and a click at 2, 3 or 4 runs
		// back to 0.
		forward = s.current == 0 || s.current == 1;
	} else if (s.locked) {
		if (s.current == 0)
			return; // locked shut
		// Frame 1 of a locked sprite is what a matching key turns frame 0 into (see moveObject),
		// so from there it may open.
		forward = s.current == 1;
	} else {
		forward = s.current == 0;
	}
	// One frame a step toward the last frame or frame 0; a switch (type 1) with a key takes the
	// sprites of its lock along, each no further than its own last frame.
	while (forward ? s.current < last : s.current > 0) {
		s.current = (int16)(s.current + (forward ? 1 : -1));
		if (s.type == 1 && s.key != 0)
			for (uint i = 0; i < animSprites.size(); i++) {
				ComplexSprite &other = *animSprites[i];
				if ((int)i != index && other.lock == s.key)
					other.current = (int16)MIN<int>(s.current, (int)other.frames.size() - 1);
			}
		showPanelStep(50);
		if (shouldQuit())
			break;
	}
}

// Gives the 0-based index of the lock under p, or -1. Later sprites win where several overlap. The
// key must not be 0, since that would match the sprites whose lock is 0; moveObject checks this
// first.
int MirvexEngine::lockUnder(const Common::Point &p, int dragged, int16 key) const {
	for (int i = (int)animSprites.size() - 1; i >= 0; i--) {
		if (i == dragged)
			continue;
		const ComplexSprite &s = *animSprites[i];
		if (s.lock != key)
			continue;
		const ComplexSprite::SubObject *f = nullptr;
		const Sprite *picture = framePicture(s, f);
		if (!picture)
			continue;
		// The picture's box is relative to the sprite, so the sprite's place and the frame's
		// offset are both added before p is compared.
		Common::Rect box = picture->box;
		box.translate((int16)(s.xloc + f->xoff), (int16)(s.yloc + f->yoff));
		// Right and bottom edges belong to the lock.
		if (p.x < box.left || p.x > box.right || p.y < box.top || p.y > box.bottom)
			continue;
		// Without mask data the whole box counts as the lock; otherwise only the set pixels do.
		const Image *mask = picture->mask.get();
		if (!mask || mask->data.empty() || maskPixelAt(*mask, p.y - box.top, p.x - box.left) == 1)
			return i;
	}
	return -1;
}

// Runs its own event loop until the left button is released, drawing the panel itself meanwhile.
void MirvexEngine::moveObject(int index) {
	if (index < 0 || index >= (int)animSprites.size())
		return;
	ComplexSprite &s = *animSprites[index];
	// The sprites that move together: the dragged one and those sharing its link. A link of 0 ties
	// nothing.
	Common::Array<int> group;
	for (uint i = 0; i < animSprites.size(); i++)
		if ((int)i == index || (s.link != 0 && animSprites[i]->link == s.link))
			group.push_back((int)i);
	const int frames = (int)s.frames.size();
	// Such a sprite steps one frame with each movement of the pointer, wrapping from its last
	// frame to 0; type 2 keeps its frame while it is dragged.
	const bool turns = s.type != 2 && frames >= 2;
	auto advance = [&s, frames]() { s.current = (int16)(s.current + 1 >= frames ? 0 : s.current + 1); };

	Common::Point last = eventMouseToLogical(_eventMan->getMousePos());
	const Common::Point o = panelOrigin();
	int lastLock = -1;
	while (!shouldQuit()) {
		bool released = false;
		Common::Event ev;
		while (_eventMan->pollEvent(ev)) {
			if (isQuitEvent(ev))
				return;
			if (ev.type == Common::EVENT_SCREEN_CHANGED)
				_renderer->computeScreenViewport();
			if (ev.type == Common::EVENT_LBUTTONUP) {
				released = true;
				break;
			}
		}
		if (released)
			break;
		const Common::Point p = eventMouseToLogical(_eventMan->getMousePos());
		// Moves are differences from the last position, so the sprite keeps its offset from the
		// pointer and does not jump to it.
		if (p != last) {
			const int dx = p.x - last.x, dy = p.y - last.y;
			if (turns)
				advance();
			for (int i : group) {
				animSprites[i]->xloc = (int16)(animSprites[i]->xloc + dx);
				animSprites[i]->yloc = (int16)(animSprites[i]->yloc + dy);
			}
			if (s.key != 0) {
				// The lock search works in panel coordinates, so the panel's origin is taken off
				// the pointer position.
				const int lock = lockUnder(Common::Point((int16)(p.x - o.x), (int16)(p.y - o.y)), index, s.key);
				// Remembering the last lock keeps a key resting on it from flipping it at each
				// small movement. It is not forgotten when the pointer leaves, so the same lock
				// turns again in this drag only after another one.
				if (lock >= 0 && lock != lastLock) {
					ComplexSprite &l = *animSprites[lock];
					// Only frames 0 and 1 swap; a lock sprite opened further is left as it is.
					if (l.current == 0 || l.current == 1) {
						l.current = (int16)(1 - l.current);
						if (turns)
							advance();
					}
					lastLock = lock;
				}
			}
			last = p;
		}
		drawAnimation();
		// The group is drawn once more after the whole panel, so it lies on top of the other
		// sprites while it moves.
		for (int i : group)
			drawComplexSprite(i, o.x, o.y);
		_renderer->copyToScreen();
		_system->delayMillis(4);
	}
	if (s.type != 2)
		s.current = 0;
	showPanelStep();
}

void MirvexEngine::showControlsPower() {
	// Sprites 2 and 5 by the power: off 1 and 1, emergency 1 and 2, full 2 and 1.
	static const int kStates[3][2] = { { 1, 1 }, { 1, 2 }, { 2, 1 } };
	// Masking keeps the index at 0 or 1. A power outside 0 to 2 leaves both sprites unchanged, as
	// it has no row in the table.
	const int p = corePower[coreIndex & 1];
	if (p >= 0 && p <= 2) {
		setObjectState(2, kStates[p][0]);
		setObjectState(5, kStates[p][1]);
	}
}

void MirvexEngine::handleDeskClick(int item) {
	switch (item) {
	case 7:
		// States count from 1, so 2 or more means the sprite has left its first frame.
		if (objectState(7) >= 2)
			doText(action1, 0);
		break;
	case 9:
	case 22:
	case 25:
		doText(action1, 0);
		break;
	case 17:
		doText(action0, 0);
		break;
	case 24:
		doText(55, 0);
		terminateGame(false);
		break;
	default:
		break;
	}
}

void MirvexEngine::handleVanityClick(int item) {
	switch (item) {
	case 4:
	case 7:
	case 13:
		doText(action0, 0);
		break;
	case 12:
		// The door opens once: with _panelDoor set, further clicks do nothing.
		if (!_panelDoor) {
			runPanelFrames(12, 0, 1, 5, 50);
			_panelDoor = 1;
		}
		break;
	case 14:
		doText(80, 0);
		break;
	default:
		break;
	}
}

void MirvexEngine::handleSlideShow(int item, int slides, int firstPage) {
	switch (item) {
	case 2:
		_sound->play(12, false);
		// Slides count from 1, so the first one shows firstPage itself: slide 3 with firstPage 262
		// shows text 264.
		doText(slideNumber + firstPage - 1, 0);
		break;
	case 5:
		// Stepping wraps at both ends: with 8 slides, back from 1 goes to 8 and forward from 8
		// goes to 1.
		slideNumber = slideNumber <= 1 ? slides : slideNumber - 1;
		setObjectState(1, slideNumber);
		break;
	case 6:
		slideNumber = slideNumber >= slides ? 1 : slideNumber + 1;
		setObjectState(1, slideNumber);
		break;
	default:
		break;
	}
}

void MirvexEngine::handleSlidesClick(int item) {
	handleSlideShow(item, 8, 262);
}

void MirvexEngine::handleTeleshowClick(int item) {
	handleSlideShow(item, 7, 270);
}

void MirvexEngine::handleKeypadClick(int item) {
	// The reactor and the other keypads share their key numbers 1 to 12; the panel's name decides
	// what key 12 does and which later item shows a text.
	const bool reactor = animationName == "reactor";
	if (item >= 1 && item <= 12) {
		_sound->play(13, false);
		if (item == 12) {
			if (reactor) {
				int32 &state = coreState[coreIndex & 1];
				// Swaps 0 and 1; any other core state is left alone.
				if (state == 0 || state == 1)
					state = 1 - state;
			} else {
				// The ten keys are shown in state 2 for 200 ms and then put back, before the lock
				// is marked open.
				for (int k = 1; k <= 10; k++)
					setObjectState(k, 2);
				showPanelStep(200);
				for (int k = 1; k <= 10; k++)
					setObjectState(k, 1);
				showPanelStep();
				unlocked = 1;
			}
			_animationRunning = false;
			return;
		}
		setObjectState(item, 1);
		showPanelStep();
		return;
	}
	if (!reactor && item == 25)
		doText(14, 0);
	else if (reactor && item == 27)
		doText(12, 0);
}

// The value, changed in place, cycles through 0, 1, 2, 3. At rest the rack stands at state 2 *
// value + 1 (1, 3, 5 or 7) and the display at value + 1; even rack states appear only in passing.
void MirvexEngine::stepSuitRack(int32 &value, int rack, int display) {
	if (value == 3) {
		// Rewinds from state 7 to 1, the display following by n / 2 + 1: 4, 3, 3, 2, 2, 1.
		for (int n = 6; n >= 1 && !shouldQuit(); n--) {
			setObjectState(rack, n);
			setObjectState(display, n / 2 + 1);
			showPanelStep(30);
		}
		value = 0;
	} else {
		// The state between two rests: from value 1 the rack goes from 3 through 4 to 5.
		setObjectState(rack, 2 * value + 2);
		showPanelStep(50);
		value++;
	}
	setObjectState(rack, 2 * value + 1);
	setObjectState(display, value + 1);
	showPanelStep();
}

void MirvexEngine::handleSuitClick(int item) {
	if (item == 1)
		stepSuitRack(armor, 1, 3);
	else if (item == 2)
		stepSuitRack(weapons, 2, 4);
	else if (item == 6)
		doText(13, 0);
}

void MirvexEngine::handleControlsClick(int item) {
	const int c = coreIndex & 1;
	switch (item) {
	case 4:
		// Taking off needs full power (2) and core state 0; otherwise only the sound plays and
		// sprite 4 goes back.
		if (corePower[c] < 2 || coreState[c] != 0) {
			_sound->play(17, false);
			setObjectState(4, 1);
		} else if (orbit) {
			// Already in orbit, the same control ends the game, and the return skips the sprite's
			// run back.
			_animationRunning = false;
			gameOver(false);
			return;
		} else {
			takeOff();
			orbit = 1;
		}
		runPanelFrames(4, 0, 6, 1, 20);
		break;
	case 5: {
		// The power swaps between 0 and 1 only while the core state is 0 or 1; full power (2) is
		// not changed here.
		if (coreState[c] == 0 || coreState[c] == 1) {
			if (corePower[c] == 0 || corePower[c] == 1)
				corePower[c] = 1 - corePower[c];
		}
		showControlsPower();
		showPanelStep();
		break;
	}
	case 6:
		_animationRunning = false;
		if (orbit)
			gameOver(true);
		else
			terminateGame(true);
		break;
	case 7:
		// Below full power the text is 15; at full power it is 66 in orbit and 49 otherwise.
		doText(corePower[c] < 2 ? 15 : orbit ? 66 : 49, 0);
		setObjectState(7, 1);
		showPanelStep();
		break;
	default:
		break;
	}
}

} // End of namespace Mirvex
