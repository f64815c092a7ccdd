// Panorama animations: frames of 8x8 blocks decoded into the warp's picture while they play.
#include <math.h>
#include <string.h>

#include "common/debug.h"
#include "common/endian.h"
#include "common/textconsole.h"

#include "selvarium/selvarium.h"
#include "selvarium/vr.h"

namespace Selvarium {

namespace {

void setEndVariable(const VR::Animation &anim) {
	if (g_engine)
		g_engine->setVariable(anim.variable, anim.value);
}

} // End of anonymous namespace

// Splits the frame's bytes into the block list and three parts for decodeVRImage. Offsets are
// summed in 64 bits, so a huge count or part size fails the checks below instead of wrapping past
// them.
void VR::Animation::Frame::render(Graphics::Surface &surface) const {
	const uint64 size = data.size();
	if (size == 0)
		return;
	if (size < 4)
		vrDataError("vr animation frame of %u bytes is damaged", (uint)size);
	const byte *d = data.data();
	uint32 n = READ_LE_UINT32(d);
	if (n == 0)
		return;
	// The block positions, then quality, an unused word, the size of part 1 and another
	// unused word.
	uint64 header = 4 + 4 * (uint64)n;
	if (header + 16 > size)
		vrDataError("vr animation frame of %u blocks is damaged", n);
	Common::Array<uint32> blocks;
	blocks.resize(n);
	for (uint32 i = 0; i < n; i++)
		blocks[i] = READ_LE_UINT32(d + 4 + 4 * i);
	int32 quality = (int32)READ_LE_UINT32(d + header);
	uint32 a = READ_LE_UINT32(d + header + 8);
	uint64 part1 = header + 16;
	if (part1 + a + 4 > size)
		vrDataError("vr animation frame part 1 runs past its data");
	uint32 b = READ_LE_UINT32(d + part1 + a);
	uint64 part2 = part1 + a + 4;
	if (part2 + b + 4 > size)
		vrDataError("vr animation frame part 2 runs past its data");
	// The count b leaves out four bytes of part 2. Part 3 is whatever remains after them, even
	// nothing.
	uint64 part3 = part2 + b + 4;
	decodeVRImage(surface, d + part1, a, d + part2, b + 4, d + part3, (uint32)(size - part3), quality, &blocks);
}

bool VR::Animation::render(Graphics::Surface *picture, float dt) {
	if (!active)
		return false;
	elapsed += speed * dt;
	if (elapsed < 1.0f)
		return false;
	// At most one frame is drawn a call. From 1.5, one frame is drawn and 0.5 is carried over;
	// from 2.5 it is also one frame and 0.5, so a slow caller drops steps rather than catching up.
	elapsed = fmodf(elapsed, 1.0f);
	renderNextFrame(picture);
	return true;
}

void VR::Animation::renderNextFrame(Graphics::Surface *picture) {
	const uint32 count = frames.size();
	if (currentFrame < count) {
		if (picture)
			frames[currentFrame].render(*picture);
		currentFrame++;
	}
	if (currentFrame < count)
		return;
	// With 10 frames and loopFrame 4, frame 9 is followed by frame 4. A loopFrame that is negative
	// or past the last frame means a single pass, and a stop request lets the current pass run out
	// first.
	if (!stopRequested && loopFrame >= 0 && (uint32)loopFrame < count) {
		currentFrame = (uint32)loopFrame;
		return;
	}
	active = false;
	stopRequested = false;
	currentFrame = 0;
	setEndVariable(*this);
}

VR::Animation *VR::findAnimation(const Common::String &name) {
	// A picture may hold as many animations as its file has room for, and each command that
	// plays or stops one names it.
	if (!_animationIndexValid || _animationsIndexed != animations.size()) {
		// The index is rebuilt when the number of animations differs, so a change that keeps the
		// number has to clear _animationIndexValid. Of animations sharing a name, the first is the
		// one found.
		_animationIndex.clear();
		for (uint32 i = 0; i < animations.size(); i++)
			if (!_animationIndex.contains(animations[i].name))
				_animationIndex.setVal(animations[i].name, i);
		_animationsIndexed = animations.size();
		_animationIndexValid = true;
	}
	countNameLookupStep();
	uint32 i = 0;
	return _animationIndex.tryGetVal(name, i) ? &animations[i] : nullptr;
}

bool VR::animationWillSet(const Common::String &variable, int32 value) const {
	for (const Animation &anim : animations) {
		if (!anim.active || anim.value != value || !anim.variable.equalsIgnoreCase(variable))
			continue;
		// The same test as in renderNextFrame: an animation that will loop does not reach its end
		// by itself, and one at speed 0 does not advance, so neither counts.
		const bool loops = !anim.stopRequested && anim.loopFrame >= 0 && (uint32)anim.loopFrame < anim.frames.size();
		if (!loops && anim.speed > 0.0f)
			return true;
	}
	return false;
}

void VR::playAnimation(const Common::String &name, const Common::String &variable, int32 value, float speed) {
	_asLoaded = false;
	Animation *anim = findAnimation(name);
	if (!anim) {
		debug("no animation %s", name.c_str());
		return;
	}
	// A running animation is not restarted and keeps the variable, value and speed it was started
	// with.
	if (anim->active)
		return;
	anim->active = true;
	anim->stopRequested = false;
	anim->currentFrame = 0;
	anim->elapsed = 0.0f;
	anim->speed = speed;
	anim->variable = variable;
	anim->value = value;
	// The first frame is drawn at once rather than after a full step, so a single frame that does
	// not loop ends inside this call.
	decodePicture();
	try {
		anim->renderNextFrame(surface ? &surface->rawSurface() : nullptr);
	} catch (const VRDataError &e) {
		damaged(e);
	}
	pictureChanged();
	// At speed 0 elapsed never grows, so render would not get to the end; the variable is set here
	// instead.
	if (speed == 0.0f)
		setEndVariable(*anim);
}

void VR::stopAnimation(const Common::String &name) {
	_asLoaded = false;
	Animation *anim = findAnimation(name);
	if (!anim) {
		debug("no animation %s", name.c_str());
		return;
	}
	if (!anim->active)
		return;
	// With asciiIds the animation is cut off on the frame it shows; otherwise it plays on to its
	// last frame, and renderNextFrame sets the variable there.
	if (asciiIds) {
		anim->active = false;
		setEndVariable(*anim);
	} else {
		anim->stopRequested = true;
	}
}

namespace {

// An animation's state, its frames left out.
void copyState(VR::Animation &to, const VR::Animation &from) {
	to.name = from.name;
	to.loopFrame = from.loopFrame;
	to.active = from.active;
	to.stopRequested = from.stopRequested;
	to.elapsed = from.elapsed;
	to.speed = from.speed;
	to.currentFrame = from.currentFrame;
	to.variable = from.variable;
	to.value = from.value;
}

} // End of anonymous namespace

// Copies waves and animation states right away but no pixels. Rows are saved by keepRows, which
// must be called before they are drawn over.
VR::PictureUndo VR::startUndo() const {
	decodePicture();
	PictureUndo undo;
	undo.waves = waves;
	undo.states.resize(animations.size());
	for (uint i = 0; i < animations.size(); i++)
		copyState(undo.states[i], animations[i]);
	if (surface)
		undo.kept.resize(MAX<int>(surface->rawSurface().h, 0));
	return undo;
}

// Saves the rows from `from` up to but not including `to`, clipped to the picture. A row already
// saved is passed over, so the undo holds its pixels as they were at the first call.
void VR::keepRows(PictureUndo &undo, int32 from, int32 to) const {
	if (!surface)
		return;
	const Graphics::Surface &pic = surface->rawSurface();
	from = MAX<int32>(from, 0);
	to = MIN<int32>(to, MIN<int32>(pic.h, (int32)undo.kept.size()));
	const uint32 rowBytes = (uint32)MAX<int>(pic.w, 0) * pic.format.bytesPerPixel;
	// Room for every row still to keep is taken at once (at least doubling, as growing would):
	// a card's band of a cube picture is hundreds of kilobytes, which growing row by row copies
	// over and over.
	uint32 adding = 0;
	for (int32 r = from; r < to; r++)
		adding += undo.kept[r] ? 0 : 1;
	if (adding == 0)
		return;
	const size_t wanted = undo.pixels.size() + (size_t)adding * rowBytes;
	if (wanted > undo.pixels.capacity())
		undo.pixels.reserve((uint32)MAX<size_t>(wanted, 2 * undo.pixels.capacity()));
	if (undo.rows.size() + adding > undo.rows.capacity())
		undo.rows.reserve(MAX<uint32>(undo.rows.size() + adding, 2 * (uint32)undo.rows.capacity()));
	for (int32 r = from; r < to; r++) {
		if (undo.kept[r])
			continue;
		undo.kept[r] = 1;
		// rows and pixels grow together: the row named by rows[i] lies at i * rowBytes in pixels,
		// which restore relies on.
		undo.rows.push_back((uint32)r);
		const byte *row = (const byte *)pic.getBasePtr(0, r);
		undo.pixels.insert(undo.pixels.end(), row, row + rowBytes);
	}
}

void VR::keepAnimatedRows(PictureUndo &undo) const {
	if (undo.animationRows)
		return;
	undo.animationRows = true;
	if (!surface || surface->rawSurface().w <= 0)
		return;
	const uint32 w = (uint32)surface->rawSurface().w;
	// Each block a frame gives is drawn at its pixel offset in the picture, eight rows down
	// from the offset's row (see Frame::render).
	for (uint i = 0; i < animations.size(); i++) {
		for (const Animation::Frame &frame : animations[i].frames) {
			const uint64 size = frame.data.size();
			if (size < 4)
				continue;
			const byte *d = frame.data.data();
			// The count is cut to the offsets the data has room for: 20 bytes that claim 100
			// blocks give 4.
			const uint64 n = MIN<uint64>(READ_LE_UINT32(d), (size - 4) / 4);
			for (uint64 k = 0; k < n; k++) {
				// In a picture 640 wide, offset 6405 lies in row 10, so rows 10 to 17 are kept.
				const uint32 row = READ_LE_UINT32(d + 4 + 4 * k) / w;
				if (row < undo.kept.size())
					keepRows(undo, (int32)row, (int32)MIN<uint32>(row + 8, undo.kept.size()));
			}
		}
	}
}

void VR::restore(const PictureUndo &undo) {
	if (surface && !undo.rows.empty()) {
		Graphics::Surface &pic = surface->rawSurface();
		const uint32 rowBytes = (uint32)pic.w * pic.format.bytesPerPixel;
		for (uint i = 0; i < undo.rows.size(); i++)
			memcpy(pic.getBasePtr(0, undo.rows[i]), undo.pixels.data() + i * rowBytes, rowBytes);
	}
	// States go back by position, so the array must keep its order between startUndo and restore.
	for (uint i = 0; i < animations.size() && i < undo.states.size(); i++)
		copyState(animations[i], undo.states[i]);
	waves = undo.waves;
	pictureChanged();
	_asLoaded = true;
}

void SelvariumEngine::playAnimation(const Common::String &name, const Common::String &variable, int32 value, float speed) {
	ownShownRows(0, 0, true);
	_vr.playAnimation(name, variable, value, speed);
}

void SelvariumEngine::stopAnimation(const Common::String &name) {
	ownShownRows(0, 0, true);
	_vr.stopAnimation(name);
}

} // End of namespace Selvarium
