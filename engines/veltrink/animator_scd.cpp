// The console animator's slots and script interpreter.

#include "veltrink/animator_scd.h"

#include "common/textconsole.h"

#include "veltrink/presentation.h"
#include "veltrink/transition_scd.h"
#include "veltrink/util.h"

namespace Veltrink {

// Keeps 64 animation slots and interprets the four-byte script entries that drive them.
// initAnimations fills slots from records and linkAnimations then ties them into parent and child
// lists. Once a frame updateAnimations first runs the scripts through a table of opcode handlers,
// then picks the sprite frames and adds the movement. A handler returns how far scriptPos moves: 1
// for the next entry, 0 for a position it has set itself, -1 to end the run. Handlers talk to the
// rest of the engine through GfxState variables and the palette, transition and sound objects.
void AnimObject::clear() {
	active = blinkMask = drawFlags = 0;
	posX = posY = speedX = speedY = 0;
	paletteByte = 0;
	extra8 = spriteMods = 0;
	groupMask = 0;
	audioStamp = 0;
	extra12 = status = frameDrop = loopCount = 0;
	scriptPos = 0;
	delay = extra18 = 0;
	frameTable = 0;
	data = ResourcePointer();
	script = ResourcePointer();
	frameData = ResourcePointer();
	hasFrame = false;
	extra19 = extra20 = extra21 = 0;
	moveX = moveY = 0;
	parent = firstChild = nextSibling = 0;
	comFlags = hold = 0;
}

namespace {

// Dissolves tile 0 into colour 7, and back to colour 0.
const uint8 kFadeOutProgram[] = {0x25, 0x00};
const uint8 kFadeInProgram[] = {0xA4, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x20};

} // End of anonymous namespace

// Indexed by the opcode byte minus 0x80, so the order is part of the script format: 0x97 gives
// index 23, anim_break. An opcode without an action still needs its entry, or those after it would
// shift.
const Animator_SCD::AnimProc Animator_SCD::kAnimProcs[Animator_SCD::kOpcodes] = {
	&Animator_SCD::anim_terminate,             // 0x80
	&Animator_SCD::anim_setFrame,              // 0x81
	&Animator_SCD::anim_seqSetFrame,           // 0x82
	&Animator_SCD::anim_rndSeqSetFrame,        // 0x83
	&Animator_SCD::anim_setX,                  // 0x84
	&Animator_SCD::anim_setY,                  // 0x85
	&Animator_SCD::anim_setSpeedX,             // 0x86
	&Animator_SCD::anim_setSpeedY,             // 0x87
	&Animator_SCD::anim_palEvent,              // 0x88
	&Animator_SCD::anim_palReset,              // 0x89
	&Animator_SCD::anim_drawCmds,              // 0x8A
	&Animator_SCD::anim_nop,                   // 0x8B
	&Animator_SCD::anim_scrollSingleStepH,     // 0x8C
	&Animator_SCD::anim_scrollSingleStepV,     // 0x8D
	&Animator_SCD::anim_scrollStartH,          // 0x8E
	&Animator_SCD::anim_scrollStartV,          // 0x8F
	&Animator_SCD::anim_pause,                 // 0x90
	&Animator_SCD::anim_pause,                 // 0x91
	&Animator_SCD::anim_pause,                 // 0x92
	&Animator_SCD::anim_pause,                 // 0x93
	&Animator_SCD::anim_resumeAndUnsyncOther,  // 0x94
	&Animator_SCD::anim_terminateOther,        // 0x95
	&Animator_SCD::anim_pauseAndHideOther,     // 0x96
	&Animator_SCD::anim_break,                 // 0x97
	&Animator_SCD::anim_setScriptComFlag,      // 0x98
	&Animator_SCD::anim_audioSync,             // 0x99
	&Animator_SCD::anim_audioSync,             // 0x9A
	&Animator_SCD::anim_protect,               // 0x9B
	&Animator_SCD::anim_publishComFlags,       // 0x9C
	&Animator_SCD::anim_fmSoundEffect,         // 0x9D
	&Animator_SCD::anim_skip,                  // 0x9E
	&Animator_SCD::anim_pcmCommand,            // 0x9F
	&Animator_SCD::anim_setDrawFlags,          // 0xA0
	&Animator_SCD::anim_setDrawFlags,          // 0xA1
	&Animator_SCD::anim_waitGfxDataLoaded,     // 0xA2
	&Animator_SCD::anim_requestDefaultPalette, // 0xA3
	&Animator_SCD::anim_setStateFlag0,         // 0xA4
	&Animator_SCD::anim_fadeOut,               // 0xA5
	&Animator_SCD::anim_fadeIn,                // 0xA6
	&Animator_SCD::anim_setPalette,            // 0xA7
	&Animator_SCD::anim_transition,            // 0xA8
	&Animator_SCD::anim_speechSync,            // 0xA9
	&Animator_SCD::anim_frameStopwatch,        // 0xAA
	&Animator_SCD::anim_toggleExtraPalette,    // 0xAB
	&Animator_SCD::anim_allowFrameDrop,        // 0xAC
	&Animator_SCD::anim_fmMusic,               // 0xAD
	&Animator_SCD::anim_setStateFlag1,         // 0xAE
	&Animator_SCD::anim_setGroupMask           // 0xAF
};

Animator_SCD::Animator_SCD(const Graphics::PixelFormat *format, GfxState &state, Palette *palette,
                           TransitionManager *transitions, SoundEngine *sound, bool aspectCorrection)
	: _gfxState(state), _width(256), _height(224), _realWidth(0), _realHeight(0), _initDataArg(0),
	  _planeConfig(1), _pendingPlaneMode(0), _stopwatch(0), _changedTop(0), _changedBottom(0), _palette(palette), _transitions(transitions),
	  _sound(sound), _loadDelay(0), _clearRequests(0), _bootTimer(0), _bootFrame(0), _bootHScroll(0), _bootVScroll(0),
	  _bootLevel(0) {
	_sr.reset(new Graphics::SegaRenderer(format));
	_tempBuffer.resize(kTempBufferSize, 0);
	memset(_spriteBuffer, 0, sizeof(_spriteBuffer));
	for (int i = 0; i < kSlots; i++)
		_animations[i].reset(new AnimObject((uint8)i));
	_sr->setResolution(_width, _height);
	if (aspectCorrection)
		_sr->setAspectRatioCorrection(4.0f / 3.0f, 2.145f);
	int w = 0, h = 0;
	_sr->getRealResolution(w, h);
	_realWidth = w;
	_realHeight = h;
	_sr->setupWindowPlane(0, 0, 0, 0);
	_sr->hINT_setHandler(this);
	reconfigPlanes();
}

Animator_SCD::~Animator_SCD() {
	// The body runs before the members are destroyed, so the renderer cannot call back into an
	// object that is half gone.
	_sr->hINT_setHandler(nullptr);
}

AnimObject &Animator_SCD::obj(uint8 n, const char *check, const ResourcePointer *from) {
	if (n >= kSlots)
		error("%sAnimator_SCD: %s fails for %d", from ? filePrefix(*from).c_str() : "", check, n);
	return *_animations[n];
}

void Animator_SCD::readEntry(const AnimObject &a, uint16 pos, uint8 entry[4]) const {
	// Entry 3 is bytes 12 to 15. The position is widened first, as 4 * pos no longer fits 16 bits
	// from entry 0x4000 on.
	const int at = 4 * (int)pos;
	for (int i = 0; i < 4; i++)
		entry[i] = a.script[at + i];
}

ResourcePointer Animator_SCD::frameOf(const AnimObject &a, uint8 frame) const {
	return a.data.makePtr(a.frameTable).getDataFromTable(frame);
}

// A record takes 12 bytes: slot, status, X and Y words, a 32-bit frame table offset and a script
// offset word. The loop tests just where a record starts, so length must cover whole records.
void Animator_SCD::initAnimations(const ResourcePointer &records, uint16 length, bool keepRunning) {
	ResourcePointer in = records;
	const uint32 end = in.offset() + length;
	while (in.offset() < end) {
		const uint8 n = in[0];
		AnimObject &a = obj(n, "in[0] < 64", &records);
		// Only a slot whose active word had bits 4-7 set would end the list here; none does.
		if (keepRunning && (a.active & 0xF0))
			break;
		// This drops the slot's links too, so linkAnimations has to come after this call.
		a.clear();
		a.active = 1;
		a.data = records;
		a.status = in[1];
		in += 2;
		// Going through unsigned types keeps the shift defined for negative positions: -1 becomes
		// 0xFFFF, then 0xFFFF0000, which is -1.0 in 16.16.
		a.posX = (int32)((uint32)(uint16)in.readIncrSINT16() << 16);
		a.posY = (int32)((uint32)(uint16)in.readIncrSINT16() << 16);
		a.frameTable = in.readIncrUINT32();
		const int16 scriptOffset = in.readIncrSINT16();
		// The offset counts from the byte after the offset word, which is where the next record
		// starts.
		a.script = in + scriptOffset;
		// The first step of 1 wraps 0xFFFF to entry 0. With delay at 0 from clear(), the first run
		// starts there without waiting.
		a.scriptPos = 0xFFFF;

		uint8 entry[4];
		readEntry(a, 0, entry);
		// One leading 0xA1 or 0xA7 entry may supply the palette byte before the script has run;
		// the entry after it is then the candidate for the first frame. Two such entries in a row
		// stop the engine.
		if (entry[0] == 0xA1 || entry[0] == 0xA7) {
			a.paletteByte = entry[1];
			readEntry(a, 1, entry);
			if (entry[0] == 0xA1 || entry[0] == 0xA7)
				error("%sAnimator_SCD::initAnimations(): cmd != 0xA1 && cmd != 0xA7 fails for slot %d",
				      filePrefix(a.script).c_str(), n);
		}
		if (entry[0] < 0x80) {
			a.frameData = frameOf(a, entry[0]);
			a.hasFrame = true;
		}
	}
}

// Reads pairs of parent and child bytes and puts the child at the head of the parent's list: (1,2)
// then (1,3) gives 1 -> 3 -> 2. Since 0 means no link, slot 0 cannot be reached as a child, and
// with one nextSibling a slot fits in one list.
void Animator_SCD::linkAnimations(const ResourcePointer &records, uint16 length) {
	ResourcePointer in = records;
	const uint32 end = in.offset() + length;
	while (in.offset() < end) {
		const uint8 p = in[0];
		const uint8 c = in[1];
		in += 2;
		if (p >= kSlots || c >= kSlots)
			error("%sAnimator_SCD::linkAnimations(): p < 64 && c < 64 fails for %d, %d", filePrefix(records).c_str(), p,
			      c);
		AnimObject &parent = *_animations[p];
		AnimObject &child = *_animations[c];
		child.nextSibling = parent.firstChild;
		parent.firstChild = c;
		child.parent = p;
	}
}

void Animator_SCD::clearAnimations(int keepProtected) {
	// With keepProtected set, slot 0, inactive slots and those whose comFlags bit 0 was set by
	// opcode 0x9B stay as they are; otherwise all slots are cleared.
	for (int i = keepProtected ? 1 : 0; i < kSlots; i++) {
		AnimObject &a = *_animations[i];
		if (!keepProtected || (a.active && !(a.comFlags & 1)))
			a.clear();
	}
}

// The parameter numbers must match those of getAnimParameter. Positions, speeds and moves are
// given in whole pixels, so setting one zeroes its fraction, and just the low 16 bits of the value
// count.
void Animator_SCD::setAnimParameter(uint8 slot, int parameter, long value) {
	AnimObject &a = obj(slot, "animObjId < 64");
	const uint32 v = (uint32)value;
	switch (parameter) {
	case 0: a.active = value != 0; break;
	case 1: a.blinkMask = (uint16)v; break;
	case 2: a.drawFlags = (uint16)v; break;
	case 3: a.posX = (int32)(v << 16); break;
	case 4: a.posY = (int32)(v << 16); break;
	case 5: a.speedX = (int32)(v << 16); break;
	case 6: a.speedY = (int32)(v << 16); break;
	case 7: a.paletteByte = (uint8)v; break;
	case 8: a.extra8 = (uint16)v; break;
	case 9: a.spriteMods = (uint16)v; break;
	case 10: a.groupMask = (uint8)v; break;
	case 11: a.audioStamp = v; break;
	case 12: a.extra12 = (uint8)v; break;
	case 13: a.status = (uint8)v; break;
	case 14: a.frameDrop = (uint8)v; break;
	case 15: a.loopCount = (uint8)v; break;
	case 16: a.scriptPos = (uint16)v; break;
	case 17: a.delay = (int16)(uint16)v; break;
	case 18: a.extra18 = (int16)(uint16)v; break;
	case 19: a.extra19 = value != 0; break;
	case 20: a.extra20 = (uint16)v; break;
	case 21: a.extra21 = (uint16)v; break;
	case 22: a.moveX = (int32)(v << 16); break;
	case 23: a.moveY = (int32)(v << 16); break;
	case 24: a.comFlags = (uint8)v; break;
	case 25: a.hold = (uint8)v; break;
	default:
		error("%s(): Unknown parameter %d", "setAnimParameter", parameter);
	}
}

// Fixed-point values come back rounded down, not towards zero: a posX of -0.5 (0xFFFF8000) reads
// as -1. Reading a position and writing it back therefore loses the fraction.
long Animator_SCD::getAnimParameter(uint8 slot, int parameter) const {
	if (slot >= kSlots)
		error("Animator_SCD: animObjId < 64 fails for %d", slot);
	const AnimObject &a = *_animations[slot];
	switch (parameter) {
	case 0: return a.active;
	case 1: return a.blinkMask;
	case 2: return a.drawFlags;
	case 3: return a.posX >> 16;
	case 4: return a.posY >> 16;
	case 5: return a.speedX >> 16;
	case 6: return a.speedY >> 16;
	case 7: return a.paletteByte;
	case 8: return a.extra8;
	case 9: return a.spriteMods;
	case 10: return a.groupMask;
	case 11: return (long)a.audioStamp;
	case 12: return a.extra12;
	case 13: return a.status;
	case 14: return a.frameDrop;
	case 15: return a.loopCount;
	case 16: return a.scriptPos;
	case 17: return a.delay;
	case 18: return a.extra18;
	case 19: return a.extra19;
	case 20: return a.extra20;
	case 21: return a.extra21;
	case 22: return a.moveX >> 16;
	case 23: return a.moveY >> 16;
	case 24: return a.comFlags;
	case 25: return a.hold;
	default:
		error("%s(): Unknown parameter %d", "getAnimParameter", parameter);
	}
}

// The parameter is an operation number of applyGroupOp, a different numbering from
// setAnimParameter, and it reaches the slot and all its descendants.
void Animator_SCD::setAnimGroupParameter(uint8 slot, int parameter, long value) {
	anim_setGroupParameter(obj(slot, "animObjId < 64"), parameter, (int16)(uint16)(uint32)value, false);
}

uint8 Animator_SCD::getAnimScriptByte(uint8 slot, int offset) const {
	if (slot >= kSlots)
		error("Animator_SCD: animObjId < 64 fails for %d", slot);
	const AnimObject &a = *_animations[slot];
	if (!a.script.dataSize())
		return 0;
	return a.script[offset];
}

// The target keeps its own scriptPos, position and data: it goes on at its current entry number in
// the copied script, and later frames are looked up through its own data with the copied
// frameTable.
void Animator_SCD::animCopySpec(uint8 src, uint8 dst) {
	if (src >= kSlots || dst >= kSlots)
		error("Animator_SCD: srcAnimObjId < 64 && dstAnimObjId < 64 fails for %d, %d", src, dst);
	const AnimObject &s = *_animations[src];
	AnimObject &d = *_animations[dst];
	d.paletteByte = s.paletteByte;
	d.delay = s.delay;
	d.frameTable = s.frameTable;
	d.script = s.script;
	d.frameData = s.frameData;
	d.hasFrame = s.hasFrame;
}

// Positions and speeds wrap round at 32 bits as the console's registers do.
static int32 wrapAdd(int32 a, int32 b) {
	// Signed overflow is undefined in C++, so the sum is made unsigned: 0x7FFFFFFF + 1 gives
	// 0x80000000.
	return (int32)((uint32)a + (uint32)b);
}

void Animator_SCD::applyGroupOp(AnimObject &a, int op, int16 value) {
	switch (op) {
	case 0: a.posX = wrapAdd(a.posX, (int32)((uint32)(uint16)value << 16)); break;
	case 1: a.posY = wrapAdd(a.posY, (int32)((uint32)(uint16)value << 16)); break;
	// The effective movement is the slot's own speed plus the parent's effective movement: parent
	// speed 2 and child speed 1 move the child by 3. The parent's value must already be up to
	// date.
	case 2: a.moveX = wrapAdd(a.speedX, a.parent ? _animations[a.parent]->moveX : 0); break;
	case 3: a.moveY = wrapAdd(a.speedY, a.parent ? _animations[a.parent]->moveY : 0); break;
	// Clears the paused and CD-wait bits and keeps the hidden bit.
	case 4: a.status &= 2; break;
	case 5: a.status |= 1; break;
	case 6:
		a.status = 3;
		a.comFlags = 0;
		break;
	// Rewinds the script: the next run steps from 0xFFFF to entry 0 without a delay. The active
	// word is left alone, so a slot that is switched off stays off.
	case 7:
		a.comFlags = 0;
		a.status = 0;
		a.delay = -1;
		a.scriptPos = 0xFFFF;
		break;
	default:
		error("%s(): unhandled para %d", "anim_setGroupParameter", op);
	}
}

void Animator_SCD::anim_setGroupParameter(AnimObject &a, int op, int16 value, bool childrenOnly) {
	// One bit for each of the 64 slots. The starting slot is marked even when it is left out of
	// the operation, so a cycle leading back to it ends.
	uint64 visited = (uint64)1 << a.id;
	if (!childrenOnly)
		applyGroupOp(a, op, value);
	applyToChildren(a, op, value, visited);
}

void Animator_SCD::applyToChildren(AnimObject &a, int op, int16 value, uint64 &visited) {
	// Each slot is treated once, so link lists that make a slot its own descendant end.
	for (uint16 c = a.firstChild; c && !(visited & ((uint64)1 << c));) {
		visited |= (uint64)1 << c;
		AnimObject &child = *_animations[c];
		// The child is changed before its own children, because operations 2 and 3 read the
		// movement just computed for the parent.
		applyGroupOp(child, op, value);
		applyToChildren(child, op, value, visited);
		c = child.nextSibling;
	}
}

bool Animator_SCD::reachedAudioTimeStamp(const AnimObject &a) const {
	return _gfxState.getAudioSync() >= a.audioStamp;
}

void Animator_SCD::updateAnimations() {
	const uint8 pauseMask = _gfxState.getVar(10);
	for (int i = 0; i < kSlots; i++) {
		AnimObject &a = *_animations[i];
		int16 n = (int16)_gfxState.getDropFrames();
		// Any pause stops the script of a slot with a group mask or frame dropping, but movement
		// below stops just for matching mask bits. With pause mask 1, a slot of group 2 holds its
		// script and keeps moving.
		if ((a.groupMask || a.frameDrop) && pauseMask)
			continue;
		// A slot catching up on dropped frames runs its script once for each, all the runs of
		// the frame within one run's entries: a frame stays short however many were dropped.
		int entriesLeft = kMaxEntriesPerRun;
		do {
			if (!a.active)
				break;
			// The status is tested before each catch-up run, since the previous run may have set
			// the wait or pause bit.
			if (a.status & 4) {
				if (!reachedAudioTimeStamp(a))
					break;
				a.status &= ~4;
			}
			if (a.status & 1)
				break;
			if (!runAnimScript(a, entriesLeft))
				break;
			// With two dropped frames a slot that allows frame dropping runs three times, n going
			// 2, 1, 0. The flag is tested after the run, so a script that has just set it catches
			// up in the same frame.
			n--;
		} while (n >= 0 && a.frameDrop);
	}

	// A separate pass, because a script can move, pause or terminate slots with lower numbers;
	// frames and positions are settled after all scripts have run.
	for (int i = 0; i < kSlots; i++) {
		AnimObject &a = *_animations[i];
		if (!a.active || (a.groupMask & pauseMask))
			continue;
		if (a.script.dataSize()) {
			uint8 entry[4];
			readEntry(a, a.scriptPos == 0xFFFF ? 0 : a.scriptPos, entry);
			// On an opcode entry, such as a 0x97 break, the earlier frame data stays in place.
			if (entry[0] < 0x80) {
				a.frameData = frameOf(a, entry[0]);
				a.hasFrame = true;
			}
		}
		if (!(a.status & 1)) {
			a.posX = wrapAdd(a.posX, a.moveX);
			a.posY = wrapAdd(a.posY, a.moveY);
		}
	}
}

bool Animator_SCD::runAnimScript(AnimObject &a, int &entriesLeft) {
	// A slot the game switched on without setting it up has no script to run.
	if (!a.script.dataSize())
		return true;
	// A frame entry with delay 3 lasts three runs: later runs count 2, then 1, and the one
	// reaching 0 moves on. Delays of 0 and 1 both move on at the next run.
	a.delay--;
	if (a.delay > 0) {
		uint8 entry[4];
		readEntry(a, a.scriptPos, entry);
		// The hidden bit outlives the wait on a 0x97 entry; on another entry the slot is shown
		// again.
		if (entry[0] != 0x97)
			a.status &= ~2;
		return true;
	}
	// A wait opcode that was not satisfied left hold set, so its entry is run again instead of
	// being stepped over.
	int step = a.hold ? 0 : 1;
	// A script that jumps round without reaching a frame entry would hold the frame for ever;
	// such a run ends when the slot's entries for the frame are used up, and goes on at the next
	// frame.
	for (int entries = 0; step != -1; entries++, entriesLeft--) {
		if (entriesLeft <= 0) {
			Common::fileWarning(a.script.fileName() ? a.script.fileName() : "",
			                    "Animator_SCD::runAnimScript(): slot %d runs %d entries without a frame", a.id, entries);
			return false;
		}
		a.scriptPos = (uint16)(a.scriptPos + step);
		a.status &= ~2;
		uint8 entry[4];
		readEntry(a, a.scriptPos, entry);
		if (entry[0] < 0x80) {
			anim_updateFrameDelay(a, entry + 1);
			step = -1;
			continue;
		}
		const uint8 opcode = entry[0] - 0x80;
		if (opcode >= kOpcodes)
			error("%sAnimator_SCD::runAnimScript(): opcode < _animProcs.size() fails for %d", filePrefix(a.script).c_str(),
			      opcode);
		step = (this->*kAnimProcs[opcode])(a, entry + 1);
	}
	return true;
}

// Reads the last two bytes of the entry, as data points at its second byte: 84 00 FF F0 gives -16.
static int16 valueOf(const uint8 *data) {
	return (int16)READ_BE_UINT16(data + 1);
}

int Animator_SCD::anim_updateFrameDelay(AnimObject &a, const uint8 *data) {
	if (data[0] == 0)
		a.delay = valueOf(data);
	else
		a.delay = (int16)Util::rngGetNumberFromRange(data[1], (uint16)(data[2] - data[1]));
	return -1;
}

int Animator_SCD::anim_terminate(AnimObject &a, const uint8 *) {
	// The links go as well, so a group operation coming down from the parent ends its walk of the
	// sibling list here.
	a.clear();
	return -1;
}

int Animator_SCD::anim_setFrame(AnimObject &a, const uint8 *data) {
	// The target is one byte, so a jump reaches entries 0 to 255; returning 0 runs the target at
	// once.
	a.scriptPos = data[0];
	return 0;
}

int Animator_SCD::anim_seqSetFrame(AnimObject &a, const uint8 *data) {
	// A count of 2 jumps back twice and falls through the third time, so the looped entries play
	// three times. The slot has one counter, shared with 0x83, so loops cannot be nested.
	if (a.loopCount == data[0]) {
		a.loopCount = 0;
		return 1;
	}
	a.loopCount++;
	a.scriptPos = data[2];
	return 0;
}

int Animator_SCD::anim_rndSeqSetFrame(AnimObject &a, const uint8 *data) {
	// The random start is drawn when the counter is 0, and later passes count up from it to
	// data[1]: a start of 5 with a limit of 8 gives three jumps.
	if (!a.loopCount)
		a.loopCount = (uint8)Util::rngGetNumberFromRange(2, (uint16)(data[1] - data[0]));
	if (a.loopCount == data[1]) {
		a.loopCount = 0;
		return 1;
	}
	a.loopCount++;
	a.scriptPos = data[2];
	return 0;
}

int Animator_SCD::anim_setX(AnimObject &a, const uint8 *data) {
	a.delay = -1;
	// The target is absolute but is applied as a difference, so descendants keep their distance:
	// going from 100 to 120 adds 20 to the whole group. The fraction of posX is kept.
	anim_setGroupParameter(a, 0, (int16)(valueOf(data) - (int16)(a.posX >> 16)), false);
	return 1;
}

int Animator_SCD::anim_setY(AnimObject &a, const uint8 *data) {
	a.delay = -1;
	anim_setGroupParameter(a, 1, (int16)(valueOf(data) - (int16)(a.posY >> 16)), false);
	return 1;
}

int Animator_SCD::anim_setSpeedX(AnimObject &a, const uint8 *data) {
	// The first data byte is the upper half of the fraction: 86 80 00 01 gives 0x00018000, or 1.5
	// pixels a frame. The group's movement must then be recomputed, since updateAnimations adds
	// moveX, not speedX.
	a.speedX = (int32)(((uint32)READ_BE_UINT16(data + 1) << 16) | ((uint32)data[0] << 8));
	anim_setGroupParameter(a, 2, 0, false);
	return 1;
}

int Animator_SCD::anim_setSpeedY(AnimObject &a, const uint8 *data) {
	a.speedY = (int32)(((uint32)READ_BE_UINT16(data + 1) << 16) | ((uint32)data[0] << 8));
	anim_setGroupParameter(a, 3, 0, false);
	return 1;
}

int Animator_SCD::anim_palEvent(AnimObject &a, const uint8 *data) {
	if (!_gfxState.getVar(2)) {
		// The offset counts from the start of the script, not from this entry. While variable 2 is
		// set the event is dropped, not postponed.
		_palette->enqueueEvent(a.script + valueOf(data));
		_gfxState.setVar(3, 1);
	}
	return 1;
}

int Animator_SCD::anim_palReset(AnimObject &, const uint8 *) {
	_palette->clearEvents();
	return 1;
}

int Animator_SCD::anim_drawCmds(AnimObject &a, const uint8 *data) {
	// A refused program ends the run for this frame; hold is not set, so the next run goes on with
	// the following entry.
	return enqueueDrawCommands(a.script + valueOf(data)) ? 1 : -1;
}

int Animator_SCD::anim_nop(AnimObject &, const uint8 *) {
	return 1;
}

int Animator_SCD::anim_scrollSingleStepH(AnimObject &, const uint8 *data) {
	_transitions->doCommand(1);
	// data[0] chooses between 0 and 2 for horizontal scrolling, and between 1 and 3 for vertical.
	_transitions->scroll_setSingleStep(data[0] ? 2 : 0, valueOf(data));
	return 1;
}

int Animator_SCD::anim_scrollSingleStepV(AnimObject &, const uint8 *data) {
	_transitions->doCommand(1);
	_transitions->scroll_setSingleStep(data[0] ? 3 : 1, valueOf(data));
	return 1;
}

int Animator_SCD::anim_scrollStartH(AnimObject &, const uint8 *data) {
	_transitions->doCommand(2);
	_transitions->scroll_setDirectionAndSpeed(data[0] ? 2 : 0, valueOf(data));
	return 1;
}

int Animator_SCD::anim_scrollStartV(AnimObject &, const uint8 *data) {
	_transitions->doCommand(2);
	_transitions->scroll_setDirectionAndSpeed(data[0] ? 3 : 1, valueOf(data));
	return 1;
}

int Animator_SCD::anim_pause(AnimObject &a, const uint8 *) {
	// The pause takes effect from the next run: this one still goes on to its next frame entry,
	// because the paused bit is not tested inside runAnimScript.
	anim_setGroupParameter(a, 5, 0, false);
	return 1;
}

int Animator_SCD::anim_resumeAndUnsyncOther(AnimObject &a, const uint8 *data) {
	anim_setGroupParameter(obj(data[0], "*data < 64", &a.script), 4, 0, false);
	return 1;
}

int Animator_SCD::anim_terminateOther(AnimObject &a, const uint8 *data) {
	obj(data[0], "*data < 64", &a.script).clear();
	return 1;
}

int Animator_SCD::anim_pauseAndHideOther(AnimObject &a, const uint8 *data) {
	// Affects that slot alone, not its children, and overwriting the status also cancels a wait
	// for the CD time.
	obj(data[0], "*data < 64", &a.script).status = 3;
	return 1;
}

int Animator_SCD::anim_break(AnimObject &a, const uint8 *data) {
	// Hides the slot for the delay given in the entry. scriptPos stays on this entry, which is how
	// runAnimScript knows to keep the bit.
	a.status |= 2;
	anim_updateFrameDelay(a, data);
	return -1;
}

int Animator_SCD::anim_setScriptComFlag(AnimObject &a, const uint8 *) {
	a.comFlags |= 2;
	return 1;
}

int Animator_SCD::anim_audioSync(AnimObject &a, const uint8 *data) {
	// Bytes 01 02 03 give the time 0x01020300. The run is not ended here; the wait begins before
	// the slot's next run, so the following frame entry is still reached.
	a.audioStamp = ((uint32)data[0] << 24) | ((uint32)data[1] << 16) | ((uint32)data[2] << 8);
	a.status |= 4;
	return 1;
}

int Animator_SCD::anim_protect(AnimObject &a, const uint8 *data) {
	// Bit 0 is what clearAnimations looks at when asked to keep protected slots.
	a.comFlags |= 1;
	_gfxState.setVar(4, data[0]);
	return 1;
}

int Animator_SCD::anim_publishComFlags(AnimObject &a, const uint8 *) {
	// The added 0x80 makes variable 4 nonzero whatever other flags are set: comFlags 2 is
	// published as 0x82.
	a.comFlags |= 0x80;
	_gfxState.setVar(4, a.comFlags);
	return 1;
}

int Animator_SCD::anim_fmSoundEffect(AnimObject &, const uint8 *data) {
	// A blocked sound is skipped, not queued, and the script goes on.
	if (!_sound->fmGetStatus()->blockFlag)
		_sound->fmSendCommand(data[0], 0, 2);
	return 1;
}

int Animator_SCD::anim_skip(AnimObject &, const uint8 *) {
	return 1;
}

int Animator_SCD::anim_pcmCommand(AnimObject &, const uint8 *data) {
	const SoundEngine::PCMStatus *status = _sound->pcmGetStatus();
	if (!status->blockFlag && !(status->deviceStatus & 7))
		_sound->pcmSendCommand(data[0], -1);
	return 1;
}

int Animator_SCD::anim_setDrawFlags(AnimObject &a, const uint8 *data) {
	a.drawFlags = READ_BE_UINT16(data + 1);
	return 1;
}

int Animator_SCD::anim_waitGfxDataLoaded(AnimObject &a, const uint8 *) {
	// Hold is cleared first, so that once variable 8 is 0 the script steps on; otherwise this
	// entry is tried again at the next run.
	a.hold = 0;
	if (_gfxState.getVar(8)) {
		a.hold = 1;
		return -1;
	}
	return 1;
}

int Animator_SCD::anim_requestDefaultPalette(AnimObject &, const uint8 *) {
	_gfxState.setVar(5, 1);
	return 1;
}

int Animator_SCD::anim_setStateFlag0(AnimObject &, const uint8 *) {
	_gfxState.setVar(1, _gfxState.getVar(1) | 1);
	return 1;
}

int Animator_SCD::anim_fadeOut(AnimObject &, const uint8 *) {
	// The result is ignored, so unlike 0x8A the script goes on even when the program is refused.
	enqueueDrawCommands(ResourcePointer(kFadeOutProgram, sizeof(kFadeOutProgram), 0, 0));
	return 1;
}

int Animator_SCD::anim_fadeIn(AnimObject &, const uint8 *) {
	enqueueDrawCommands(ResourcePointer(kFadeInProgram, sizeof(kFadeInProgram), 0, 0));
	return 1;
}

int Animator_SCD::anim_setPalette(AnimObject &a, const uint8 *data) {
	a.paletteByte = data[0];
	return 1;
}

int Animator_SCD::anim_transition(AnimObject &a, const uint8 *data) {
	// A command the transitions do not have is the script's damage, told naming its file.
	if (!TransitionManager_SCD::isCommand(data[0]))
		error("%sAnimator_SCD::anim_transition(): Invalid transition %d", filePrefix(a.script).c_str(), data[0]);
	_transitions->doCommand(data[0]);
	return 1;
}

int Animator_SCD::anim_speechSync(AnimObject &a, const uint8 *) {
	a.hold = 0;
	// Waits until bit 1 of the device status is set, using the same hold mechanism as 0xA2.
	if (!(_sound->pcmGetStatus()->deviceStatus & 2)) {
		a.hold = 1;
		return -1;
	}
	return 1;
}

int Animator_SCD::anim_frameStopwatch(AnimObject &, const uint8 *data) {
	if (data[0] == 0)
		_stopwatch = _gfxState.frameCount2();
	else
		_stopwatch = (uint16)(_gfxState.frameCount2() - _stopwatch);
	return 1;
}

int Animator_SCD::anim_toggleExtraPalette(AnimObject &, const uint8 *data) {
	_gfxState.setVar(11, data[0]);
	return 1;
}

int Animator_SCD::anim_allowFrameDrop(AnimObject &a, const uint8 *) {
	// Besides catching up, this makes any pause stop the slot's script, even with a group mask of
	// 0.
	a.frameDrop = 1;
	return 1;
}

int Animator_SCD::anim_fmMusic(AnimObject &, const uint8 *data) {
	_sound->fmSendCommand(data[0], 1, 1);
	return 1;
}

int Animator_SCD::anim_setStateFlag1(AnimObject &, const uint8 *) {
	_gfxState.setVar(1, _gfxState.getVar(1) | 2);
	return 1;
}

int Animator_SCD::anim_setGroupMask(AnimObject &a, const uint8 *data) {
	a.groupMask = data[0];
	return 1;
}

} // End of namespace Veltrink
