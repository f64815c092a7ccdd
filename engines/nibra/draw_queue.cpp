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
	for (uint16 i = 0; i < _drawCommandCount; i++) {
		const DrawCommand &c = _drawCommands[i];
		bool over = false;
		if (c.kind == 2) {
			if (_engineVersion == 3) {
				for (uint16 k = i + 1; k < _drawCommandCount; k++) {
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
		} else {
			const SpriteResource *s = spriteGetPtr((int16)c.sprite);
			if (!s)
				continue;
			const uint16 w = s->header.width, h = s->header.height;
			over = spriteCoversPoint((int16)c.sprite, c.x, c.y, _mouseX, _mouseY);
			spriteBlitClipped((int16)c.sprite, c.x, c.y);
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
	_drawCommandCount = 0;
}

} // End of namespace Nibra
