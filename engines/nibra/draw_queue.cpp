// The draw-command queue of the newest runtime and the gulvern title: the walk over the actor
// tree queues one command per sprite and per animation picture, and the queue is drawn in one
// pass, in walk order, after the walk. Also the replay of the animation's cached changed areas.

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
				if (!kept || !keepDrawnSprite(d))
					spriteBlitResource(drawn, c.x, c.y, &d);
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
	_keptDraws.swap(_passDraws);
	_drawCommandCount = 0;
}

} // End of namespace Nibra
