// The PC animation player: one stream of an animation file on the two display layers, paced by
// its sound.

#include <string.h>

#include "common/debug.h"
#include "common/endian.h"
#include "common/textconsole.h"

#include "quon/av.h"
#include "quon/quon.h"
#include "quon/xplib/xplib.h"

namespace Quon {

namespace {

// A ring that cannot be had is asked for again in steps this much smaller, never below
// kSmallestRing.
const uint32 kRingStep = 51200;
const uint32 kSmallestRing = 307200;
const uint32 kAnimBuffer = 81920;
const uint32 kAnimFallback = 40960;
const uint16 kPaletteEntries = 128;
const int16 kSkipLevels = 4;

bool isPictureType(uint32 type) {
	return type == kAVFrame || type == kAVFrameTransparent || type == kAVKeyFrame || type == kAVKeyFrameTransparent ||
	       type == kAVBackground;
}

} // End of anonymous namespace

// The size holds for the next initAV() only, which puts the default back as it takes it.
void QuonEngine::setAVBufferSize(uint32 bytes) {
	_avNextBufferSize = bytes;
}

// Saves both timers and allocates its buffers before it looks at the resource, so a false return
// leaves memory taken and the timers at 0. The caller must then run cleanUpAV(), as prepareAV()
// and playAV() do.
bool QuonEngine::initAV(RTFResource *resource, int16 stream, int16 width, int16 height, int16 x, int16 y) {
	uint32 size = _avNextBufferSize;
	_avNextBufferSize = kDefaultAVBufferSize;
	_avX = x;
	_avY = y;
	_avSavedInactivity = (uint16)_xp->setInactivityTimer(0);
	_avSavedSaver = (uint16)_xp->setScreenSaverTimer(0);
	_avSkipAccount = 0;
	_avPalette1 = _xp->allocMem(kPaletteEntries * 3);
	_avPalette0 = _xp->allocMem(kPaletteEntries * 3);
	_avRing = _xp->tryAllocMem(size);
	// A request of 409600 bytes is tried again at 358400 and at 307200 and then given up; one
	// below 358400 gets a single try.
	while (!_avRing && size >= kSmallestRing + kRingStep) {
		size -= kRingStep;
		_avRing = _xp->tryAllocMem(size);
	}
	if (!_avRing)
		error("QuonEngine::initAV(): Not enough memory");
	_avRingSize = size;
	for (XPPicDesc &desc : _avPics) {
		desc = XPPicDesc();
		desc.width = width;
		desc.height = height;
		desc.flags = XPPicDesc::kFlagRle;
	}
	if (!resource)
		return false;
	return playRTF(resource, stream, _avRing, size);
}

// May be called twice: the ring and the palettes are guarded by their own pointers. The palettes
// also mark that the timers were saved, so the saved values are put back once.
void QuonEngine::cleanUpAV() {
	if (_avRing) {
		// The reader forgets the ring it was reading into.
		if (_rtf.ringBase == _avRing)
			resetPlaybackState();
		// A frame still waiting on the front layer is drawn into it before its ring goes.
		_xp->releasePictureMemory(_avRing, _avRingSize);
		_xp->freeMem(_avRing);
		_avRing = nullptr;
		_avRingSize = 0;
	}
	if (_avPalette0 || _avPalette1) {
		_xp->freeMem(_avPalette0);
		_xp->freeMem(_avPalette1);
		_avPalette0 = _avPalette1 = nullptr;
		_avPics[0].palette = _avPics[1].palette = nullptr;
		_xp->setInactivityTimer((int16)_avSavedInactivity);
		_xp->setScreenSaverTimer((int16)_avSavedSaver);
	}
}

bool QuonEngine::prepareAV(RTFResource *resource, int16 stream, int16 width, int16 height, int16 x, int16 y) {
	if (initAV(resource, stream, width, height, x, y))
		return true;
	cleanUpAV();
	return false;
}

// One step of playback for a caller with its own event loop. After false the buffers are freed and
// the timers restored, so stopAV() has nothing left to release.
bool QuonEngine::maintainAV(bool soundDone) {
	RTFPacket *packet = nullptr;
	if (!maintainRTF(soundDone, &packet)) {
		cleanUpAV();
		return false;
	}
	if (packet)
		processPacket(packet);
	return true;
}

// The reader is stopped first, while the ring it reads into still exists.
void QuonEngine::stopAV() {
	killRTF();
	cleanUpAV();
}

// Runs its own event loop until the stream is over. True means it played to its end; a click, a
// quit or a failed start gives false. With a ring already set up, initAV() is skipped and the
// arguments go unused.
bool QuonEngine::playAV(RTFResource *resource, int16 stream, int16 width, int16 height, int16 x, int16 y) {
	if (!_avRing && !initAV(resource, stream, width, height, x, y)) {
		cleanUpAV();
		return false;
	}
	uint32 value;
	// Clicks made before the start are dropped, or an old one would end the animation at once.
	while (!shouldQuit() && _xp->getEvent(kXPEventButtonDown, value, nullptr) == kXPEventButtonDown) {
	}
	// The loop takes every event; the triggers it met are the game's and go back to the queue.
	int triggers = 0;
	bool ended = false;
	while (!shouldQuit()) {
		byte *data = nullptr;
		int16 type = _xp->getEvent(kXPEventNone, value, &data);
		if (type == kXPEventButtonDown)
			break;
		triggers += type == kXPEventTrigger;
		// Only an idle queue or a finished sound moves the reader on.
		if (type != kXPEventNone && type != kXPEventSoundDone)
			continue;
		RTFPacket *packet = nullptr;
		if (!maintainRTF(type == kXPEventSoundDone, &packet)) {
			ended = true;
			break;
		}
		if (packet)
			processPacket(packet);
	}
	if (!ended)
		killRTF();
	cleanUpAV();
	// Posted after the loop, which would otherwise take them out again. Triggers that
	// processPacket() posts from the stream pass through the same count.
	for (int i = 0; i < triggers; i++)
		_xp->postEvent(kXPEventTrigger, 0, nullptr);
	return ended;
}

bool QuonEngine::initAnim(RTFResource *resource, int16 stream) {
	_animSavedInactivity = _xp->setInactivityTimer(0);
	uint32 size = kAnimBuffer;
	_animBuffer = _xp->tryAllocMem(size);
	if (!_animBuffer) {
		size = kAnimFallback;
		_animBuffer = _xp->allocMem(size);
	}
	if (!resource)
		return false;
	return playRTF(resource, stream, _animBuffer, size);
}

// The buffer also marks that the timer was saved, so a second call changes nothing.
void QuonEngine::cleanUpAnim() {
	if (!_animBuffer)
		return;
	if (_rtf.ringBase == _animBuffer)
		resetPlaybackState();
	_xp->freeMem(_animBuffer);
	_animBuffer = nullptr;
	_xp->setInactivityTimer(_animSavedInactivity);
}

bool QuonEngine::startAnimation(RTFResource *resource, int16 stream) {
	if (initAnim(resource, stream))
		return true;
	cleanUpAnim();
	debug(4, "QuonEngine::startAnimation(): Failed to start animation %d", stream);
	return false;
}

// Pictures and palettes of the stream are dropped here; only its triggers are passed on.
bool QuonEngine::maintainAudioPlay(bool soundDone) {
	RTFPacket *packet = nullptr;
	if (!maintainRTF(soundDone, &packet)) {
		cleanUpAnim();
		return false;
	}
	if (packet && packet->type == kAVTrigger)
		_xp->postEvent(kXPEventTrigger, 0, nullptr);
	return true;
}

void QuonEngine::stopAnimation() {
	killRTF();
	cleanUpAnim();
}

// Shows a frame when more than 10 tenths of sound are queued, it is at most 1 late, and the time
// skipped since the last shown frame has reached the level. With frames of 1 tenth, level 2 and 25
// queued, two are skipped and the third is shown, which lowers the level to 1; then one is skipped
// and one shown, and at level 0 every frame passes.
bool QuonEngine::frameDue(const RTFPacket &packet) {
	int16 &level = _avSkipLevel;
	int16 &account = _avSkipAccount;
	int16 queued = packet.queuedSound;
	int16 late = packet.lateness;
	if (!(queued > 10 && late <= 1 && account >= level)) {
		account += packet.duration;
		debug(4, "QuonEngine::processPacket(): Skipping frame...");
		return false;
	}
	if (account > level)
		level = MIN<int16>(account, kSkipLevels);
	account = 0;
	// The less sound is queued, the higher the level aimed at. It rises to the target at once but
	// falls one step a shown frame.
	int16 target = queued <= 12 ? 4 : queued <= 15 ? 3 : queued <= 20 ? 2 : 1;
	if (level <= 1 && target == 1 && late == 0)
		level = 0;
	else if (target > level)
		level = target;
	else if (target < level)
		level--;
	return true;
}

void QuonEngine::processPacket(RTFPacket *packet) {
	switch (packet->type) {
	case kAVFrame:
	case kAVFrameTransparent:
		if (!frameDue(*packet))
			return;
		break;
	case kAVKeyFrame:
	case kAVKeyFrameTransparent:
		// Key frames are shown however late they are, and the count of skipped time starts afresh.
		_avSkipAccount = 0;
		break;
	default:
		break;
	}
	if (packet->type == kAVPalette || packet->type == kAVPaletteFront || packet->type == kAVPaletteBack)
		processPLTE(packet);
	else if (isPictureType(packet->type))
		processRL7(packet);
	else if (packet->type == kAVTrigger)
		_xp->postEvent(kXPEventTrigger, 0, nullptr);
}

void QuonEngine::processRL7(RTFPacket *packet) {
	bool background = packet->type == kAVBackground;
	bool transparent = background || packet->type == kAVFrameTransparent || packet->type == kAVKeyFrameTransparent;
	int layer = background ? 1 : 0;
	XPPicDesc &desc = _avPics[layer];
	_xp->setTransparency(transparent);
	desc.pixels = packet->data;
	desc.dataSize = packet->size;
	_xp->displayPic(desc, _avX, _avY, (int16)layer);
	// A background is only drawn to its layer; the display is updated with a front picture.
	if (!background)
		_xp->updateDisplay();
	desc.pixels = nullptr;
	// A palette is used up by the picture it was sent for. An opaque front picture leaves one
	// waiting for the back layer in place.
	for (int i = 0; i < (transparent ? 2 : 1); i++) {
		_avPics[i].palette = nullptr;
		_avPics[i].paletteStart = 0;
		_avPics[i].paletteCount = 0;
	}
}

// Keeps the palette for the next picture of its layer instead of setting it now. The data is the
// first entry, the count, then three bytes an entry.
void QuonEngine::processPLTE(RTFPacket *packet) {
	bool back = packet->type == kAVPaletteBack;
	XPPicDesc &desc = _avPics[back ? 1 : 0];
	byte *buffer = back ? _avPalette1 : _avPalette0;
	if (!buffer || packet->size < 4)
		return;
	int16 first = (int16)READ_BE_UINT16(packet->data);
	int16 count = (int16)READ_BE_UINT16(packet->data + 2);
	// The buffers hold 128 entries, and the packet no more than its data.
	int32 entries = CLIP<int32>(count, 0, kPaletteEntries);
	// A packet of 100 bytes that claims 50 entries gives (100 - 4) / 3 = 32.
	entries = MIN<int32>(entries, (int32)((packet->size - 4) / 3));
	memcpy(buffer, packet->data + 4, (uint32)entries * 3);
	desc.palette = buffer;
	desc.paletteStart = first;
	desc.paletteCount = (uint16)entries;
}

} // End of namespace Quon
