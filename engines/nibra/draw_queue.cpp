// The draw-command queue of the newest runtime and the gulvern title: the walk over the actor
// tree queues one command per sprite and per animation picture, and the queue is drawn in one
// pass, in walk order, after the walk. Also the replay of the animation's cached changed areas.

#include <utility>

#include "common/textconsole.h"

#include "nibra/nibra.h"

namespace Nibra {

namespace {

const uint32 kAnimationPicture = 0x00FFFFFF;

} // End of anonymous namespace

void NibraEngine::renderQueueDrawCommand(int16 x, int16 y, uint32 sprite, byte kind, uint16 actor) {
	if (sprite == 0)
		return;
	// Every slot of the queue holds a command; one more before a flush is refused.
	if (_drawCommandCount >= kDrawCommands)
		error("Too many actor draw commands");
	DrawCommand &c = _drawCommands[_drawCommandCount++];
	c.x = x;
	c.y = y;
	c.sprite = sprite;
	c.kind = kind;
	c.actor = actor;
}

void NibraEngine::renderFlushDrawCommands() {
	if (_hasBackgroundBuffer && actorGetFrame() != 0)
		backgroundRestoreDirtyRects();
	// A sprite drawn as in the last pass may be found in the work frame still; the pictures of
	// this pass are listed for the next one (valid unless something else writes meanwhile).
	const bool kept = _keptDrawsValid;
	// A pass like the last one over the work frame it left draws nothing: what it drew is in
	// the work frame, and what the background owes is what it drew.
	const bool repeat = kept && passRepeatsTheLast();
	_pictureKeepCount = 0;
	if (kept && !repeat)
		findSpritesKeptOverPictures();
	if (repeat && _lastPass.state == kPassOwed)
		std::swap(_owed, _overBackground);
	// What is marked drawn over the background when the pass ends is this pass's drawing alone
	// when nothing was marked before it (or it repeats a pass whose drawing alone was marked).
	const bool fresh = repeat || _overBackground.empty();
	// The rectangles the pass begins with (it may merge new ones into them).
	_lastPass.dirtyCount = _dirtyCount;
	for (int i = 0; i < _dirtyCount; i++)
		_lastPass.dirty[i] = _dirtyRects[i];
	_keptDrawsValid = true;
	_passDraws.clear();
	_drawingPass = true;
	for (int i = 0; i < _drawCommandCount; i++) {
		const DrawCommand &c = _drawCommands[i];
		bool over = false;
		if (c.kind == 2) {
			if (_engineVersion == 3) {
				for (int k = i + 1; k < _drawCommandCount; k++) {
					const DrawCommand &later = _drawCommands[k];
					if (later.kind != 0)
						continue;
					if (const SpriteResource *s = spriteGetPtr((int16)later.sprite)) {
						NibraRect r;
						r.left = later.x;
						r.top = later.y;
						r.right = (int16)(later.x + s->header.width);
						r.bottom = (int16)(later.y + s->header.height);
						r.area = (uint32)s->header.width * s->header.height;
						renderAddDirtyRect(r);
					}
				}
			}
			over = animFrameCoversPoint(c.x, c.y, _mouseX, _mouseY);
			// A sprite queued before this picture lies under it: the picture puts back its box.
			int keeps = 0;
			for (int k = 0; k < _pictureKeepCount; k++)
				if (_pictureKeeps[k].command > i)
					_pictureKeeps[keeps++] = _pictureKeeps[k];
			_pictureKeepCount = keeps;
			if (!repeat)
				animFrameBlitAt(c.x, c.y);
			uint16 w = 0, h = 0;
			if (animFrameGetDimensions(w, h)) {
				DrawnPicture d;
				d.x = c.x;
				d.y = c.y;
				d.left = MAX<int32>(c.x, 0);
				d.top = MAX<int32>(c.y, 0);
				d.right = MIN<int32>((int32)c.x + w, _screenWidth);
				d.bottom = MIN<int32>((int32)c.y + h, _screenHeight);
				_passDraws.push_back(d);
			}
		} else {
			const SpriteResource *s = spriteGetPtr((int16)c.sprite);
			if (!s)
				continue;
			const uint16 w = s->header.width, h = s->header.height;
			over = spriteCoversPoint((int16)c.sprite, c.x, c.y, _mouseX, _mouseY);
			// Looked up again, as the hit test may have had it loaded anew.
			if (const SpriteResource *drawn = spriteGetPtr((int16)c.sprite)) {
				DrawnPicture d;
				d.sprite = drawn;
				d.loads = drawn->loads;
				d.x = c.x;
				d.y = c.y;
				if (repeat) {
					d = _keptDraws[_passDraws.size()];
					renderRequestFullFrameInvalidation();
				} else if (!kept || (!keepSpriteOverPictures(i, d) && !keepDrawnSprite(d))) {
					spriteBlitResource(drawn, c.x, c.y, &d);
				}
				_passDraws.push_back(d);
			}
			if (c.kind == 0) {
				NibraRect r;
				r.left = c.x;
				r.top = c.y;
				r.right = (int16)(c.x + w);
				r.bottom = (int16)(c.y + h);
				r.area = (uint32)w * h;
				renderAddDirtyRect(r);
			}
		}
		if (_engineVersion == 3 && c.actor != 0)
			if (Actor *a = actorGetPtr(c.actor))
				a->underPointer = over ? 1 : 0;
	}
	_drawingPass = false;
	_pictureKeepCount = 0;
	_keptDraws.swap(_passDraws);
	// What the next pass needs to repeat this one.
	_lastPass.state = fresh ? kPassDrawn : kPassUnknown;
	_lastPass.serial = _animSerial;
	_lastPass.commandCount = _drawCommandCount;
	for (int i = 0; i < _drawCommandCount; i++)
		_lastPass.commands[i] = _drawCommands[i];
	_drawCommandCount = 0;
}

bool NibraEngine::passRepeatsTheLast() {
	const LastPass &l = _lastPass;
	if (l.state == kPassUnknown || l.serial != _animSerial || l.commandCount != _drawCommandCount ||
	    l.dirtyCount != _dirtyCount)
		return false;
	for (int i = 0; i < _dirtyCount; i++)
		if (!l.dirty[i].equals(_dirtyRects[i]))
			return false;
	uint32 drawn = 0;
	for (int i = 0; i < _drawCommandCount; i++) {
		const DrawCommand &c = _drawCommands[i], &was = l.commands[i];
		// A sprite marked changed or not draws the same (its mark is made as ever).
		if (c.x != was.x || c.y != was.y || c.sprite != was.sprite || (c.kind == 2) != (was.kind == 2) ||
		    c.actor != was.actor)
			return false;
		if (c.kind == 2) {
			uint16 w = 0, h = 0;
			if (animFrameGetDimensions(w, h))
				drawn++;
			continue;
		}
		// The same sprite's host copy, in the pool: nothing is loaded while the pass is looked at.
		const int16 number = (int16)c.sprite;
		if (number <= 0 || (uint16)number >= _spriteResources.size() || (uint16)number >= _spriteCacheEntries.size() ||
		    !_spriteCacheEntries[number].inPool())
			return false;
		if (drawn >= _keptDraws.size())
			return false;
		const DrawnPicture &k = _keptDraws[drawn++];
		if (k.sprite != &_spriteResources[number] || k.loads != k.sprite->loads || k.x != c.x || k.y != c.y)
			return false;
	}
	return drawn == _keptDraws.size();
}

void NibraEngine::findSpritesKeptOverPictures() {
	bool pictureBefore = false;
	for (int i = 0; i < _drawCommandCount && _pictureKeepCount < kPictureKeeps; i++) {
		const DrawCommand &c = _drawCommands[i];
		if (c.kind == 2) {
			pictureBefore = true;
			continue;
		}
		// Looked up as the pass looks it up, without loading anything: a sprite not in the pool
		// is drawn.
		const int16 number = (int16)c.sprite;
		if (!pictureBefore || number <= 0 || (uint16)number >= _spriteResources.size() ||
		    (uint16)number >= _spriteCacheEntries.size() || !_spriteCacheEntries[number].inPool())
			continue;
		const SpriteResource *s = &_spriteResources[number];
		if (isFullScreen(*s))
			continue;
		const DrawnPicture *was = nullptr;
		for (const DrawnPicture &k : _keptDraws)
			if (k.sprite == s && k.loads == s->loads && k.x == c.x && k.y == c.y && k.finished) {
				was = &k;
				break;
			}
		if (!was)
			continue;
		// Only pictures drawn before it went over it in the last pass.
		bool picture = false, alone = true;
		for (const DrawnPicture &k : _keptDraws) {
			if (&k == was || !k.overlaps(*was))
				continue;
			if (k.sprite || &k > was)
				alone = false;
			picture = true;
		}
		for (int k = 0; k < _pictureKeepCount && alone; k++) {
			const PictureKeep &o = _pictureKeeps[k];
			alone = o.right <= was->left || was->right <= o.left || o.bottom <= was->top || was->bottom <= o.top;
		}
		if (!picture || !alone)
			continue;
		PictureKeep &p = _pictureKeeps[_pictureKeepCount++];
		p = PictureKeep();
		p.command = i;
		p.left = was->left;
		p.top = was->top;
		p.right = was->right;
		p.bottom = was->bottom;
	}
}

void NibraEngine::pictureKeepsMet(int32 y, int32 l, int32 r, bool kept) {
	for (int k = 0; k < _pictureKeepCount; k++) {
		PictureKeep &p = _pictureKeeps[k];
		if (y < p.top || y >= p.bottom || r <= p.left || p.right <= l)
			continue;
		if (kept)
			p.keptRows++;
		else
			p.written = true;
	}
}

bool NibraEngine::keepSpriteOverPictures(int command, DrawnPicture &d) {
	const PictureKeep *p = nullptr;
	for (int k = 0; k < _pictureKeepCount; k++)
		if (_pictureKeeps[k].command == command)
			p = &_pictureKeeps[k];
	if (!p || p->written)
		return false;
	const DrawnPicture *was = nullptr;
	for (const DrawnPicture &k : _keptDraws)
		if (k.sprite == d.sprite && k.loads == d.loads && k.x == d.x && k.y == d.y && k.finished) {
			was = &k;
			break;
		}
	if (!was || was->left != p->left || was->top != p->top || was->right != p->right || was->bottom != p->bottom)
		return false;
	// Nothing else drawn over it in this pass.
	for (const DrawnPicture &k : _passDraws)
		if (k.sprite && k.overlaps(*was))
			return false;
	// Its rows on the last pass's pictures were each left as they were by a picture drawn
	// again; its other rows still owe what the last frame drew in them (nothing was drawn in
	// them since the background was painted).
	int32 pictureRows = 0;
	for (int32 row = was->top; row < was->bottom; row++) {
		bool onPicture = false;
		for (const DrawnPicture &k : _keptDraws)
			if (!k.sprite && k.left < was->right && was->left < k.right && k.top <= row && row < k.bottom)
				onPicture = true;
		if (onPicture)
			pictureRows++;
		else if (_owed.left[row] > was->left || _owed.right[row] < was->right)
			return false;
	}
	if (pictureRows != p->keptRows)
		return false;
	// The background owed around its box in its rows off the pictures is put back, what it
	// owes inside the box dropped.
	for (int32 row = was->top; row < was->bottom; row++) {
		if (!_owed.rowMarked(row))
			continue;
		restoreOwedAround(row, was->left, was->right);
	}
	// The pictures' rows under it stay marked as written over: a picture drawn later puts
	// back what it covers.
	rowPicturesTouched(was->top, was->bottom);
	_overBackground.mark(was->left, was->top, was->right, was->bottom);
	d.left = was->left;
	d.top = was->top;
	d.right = was->right;
	d.bottom = was->bottom;
	d.rows = was->rows;
	d.complete = false;
	d.finished = true;
	renderRequestFullFrameInvalidation();
	return true;
}

} // End of namespace Nibra
