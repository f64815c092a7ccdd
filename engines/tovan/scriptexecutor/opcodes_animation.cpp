// Handlers that load animations into object slots, set and test sequence positions of object
// animations, background animations and HUD buttons, manage the special animations and wait
// for an animation to reach a step.

#include "common/endian.h"
#include "common/memstream.h"
#include "common/textconsole.h"
#include "tovan/animation.h"
#include "tovan/cursor.h"
#include "tovan/game_objects.h"
#include "tovan/scriptexecutor/game_view_access.h"
#include "tovan/scriptexecutor/script_executor.h"
#include "tovan/tovan.h"

namespace Tovan {
namespace Script {

// Turns a script operand into an entry of the background animation list. Operands count from 4097,
// so 4099 gives index 3 and list element 2. An operand below 4096 wraps to a huge unsigned value
// and fails the same size check as one that is too large. The index handed back is one-based, and
// is left unset on failure.
BackgroundAnimationBlob *ScriptExecutor::backgroundAnimation(uint32 operand, uint16 &index) {
	uint32 i = operand - 4096;
	if (i == 0 || i > _engine->_backgroundAnimationBlobs.size()) {
		setScriptError(8);
		return nullptr;
	}
	index = (uint16)i;
	return &_engine->_backgroundAnimationBlobs[i - 1];
}

// Buttons count from 8193, which is the first. The subtraction is kept to 16 bits, so a small
// operand such as 5 becomes 57349 and is left to the size check. A button without animation data
// is refused like a missing one, with error 43.
HudButton *ScriptExecutor::hudButton(uint16 operand) {
	uint16 n = (uint16)(operand - 8192);
	if (!_engine->hasNativeHudAssets() || n == 0 || n > _engine->_hudButtons.size() ||
	    _engine->_hudButtons[n - 1].blob.empty()) {
		setScriptError(43);
		return nullptr;
	}
	return &_engine->_hudButtons[n - 1];
}

int ScriptExecutor::scriptChangeAnimation() {
	uint16 operand = scriptReadValue16();
	uint16 frame = scriptReadValue16();
	uint16 index;
	BackgroundAnimationBlob *anim = backgroundAnimation(operand, index);
	if (!anim)
		return 0;
	if (anim->blob.empty()) {
		setScriptError(8);
		return 0;
	}
	// The frame count itself is still accepted; only larger values are refused.
	if (frame > BackgroundAnimationBlob::getAnimFrameCount(anim->blob)) {
		setScriptError(9);
		return 0;
	}
	// The position is passed as the frame plus 100, here and in the other handlers that set a
	// step: frame 3 goes in as 103.
	BackgroundAnimationBlob::advanceAnimFrame(anim->blob, true, (uint16)(frame + 100));
	// The frame is also written into bytes 2 and 3 of the blob, which exist only when it holds at
	// least four bytes.
	if (anim->blob.size() > 3)
		WRITE_LE_UINT16(anim->blob.data() + 2, frame);
	// The index is one-based and the depth map update takes a zero-based one. It is compared with
	// a second list, whose length need not match that of the blobs.
	if (!isV2() && index <= _engine->_backgroundAnimations.size())
		_engine->updateBackgroundAnimationDepthMap(index - 1);
	GameViewAccess::presentFrame(_engine);
	addScreenWork();
	return 0;
}

// Sets the walk speed that belongs to one loaded animation slot of an object; the animation itself
// is not touched.
int ScriptExecutor::scriptSetupObject() {
	uint32 operand = scriptReadValue32();
	uint16 slot = scriptReadValue16();
	uint16 speed = scriptReadValue16();
	clearScriptError();
	GameObject *obj = checkedObject(operand, true);
	if (!obj)
		return 0;
	if (slot == 0 || slot > _engine->maxAnimSlots() || !obj->isAnimSlotLoaded(slot)) {
		setScriptError(16);
		return 0;
	}
	// A loaded slot beyond the speed table is accepted without an error and has no effect.
	if (slot <= obj->walkSpeeds.size())
		obj->walkSpeeds[slot - 1] = speed;
	return 0;
}

// Moves an object's slot animation to a given sequence position. The checks go from slot (error
// 16) to blob format (error 8) to position (error 18), because the sequence length can be read
// only from a valid blob.
int ScriptExecutor::scriptPlayAnimation() {
	uint32 operand = scriptReadValue32();
	uint16 slot = scriptReadValue16();
	int16 frame = (int16)scriptReadValue16();
	clearScriptError();
	GameObject *obj = checkedObject(operand, true);
	if (!obj)
		return 0;
	ByteArray *blob = (slot == 0 || slot > _engine->maxAnimSlots() || !obj->isAnimSlotLoaded(slot))
	                      ? nullptr
	                      : obj->getAnimSlotBlob(slot);
	if (!blob || blob->empty()) {
		setScriptError(16);
		return 0;
	}
	AnimBlobView view(*blob);
	if (!view.isValid()) {
		setScriptError(8);
		return 0;
	}
	// The position was read as signed, so 0xFFFF arrives as -1 and is refused. A position equal to
	// the sequence length is allowed.
	if (frame < 0 || frame > (int16)view.sequenceLength()) {
		setScriptError(18);
		return 0;
	}
	BackgroundAnimationBlob::advanceAnimFrame(*blob, true, (uint16)(frame + 100));
	return 0;
}

// The operands are read before the first check, so a refused instruction has consumed the same
// bytes as an accepted one. The special number is an operand only in the second generation; the
// first has a single special animation.
int ScriptExecutor::scriptLoadSpecialAnim() {
	uint32 operand = scriptReadValue32();
	uint16 special = isV2() ? scriptReadValue16() : 1;
	uint16 mirror = scriptReadValue16();
	byte number = readByte();
	clearScriptError();
	GameObject *obj = checkedObject(operand, true);
	if (!obj)
		return 0;
	if (isV2() && (special < 1 || special > 5)) {
		setScriptError(46);
		return 0;
	}
	ByteArray blob = Scenes::readSpecialAnimBlob(number, _engine->getResourceStream());
	addByteWork(blob.size());
	// What the objects hold stays within a small multiple of the file, as for their own
	// animations: the same animation loaded into slot after slot is left out.
	if (!blob.empty() && _engine->objectBytesHeld(nullptr) + blob.size() > _engine->objectBytesBudget()) {
		Common::fileWarning(*_engine->getResourceStream(),
		                    "the special animation %u, loaded into object %u, repeats what the objects already hold; it is left out",
		                    (uint)number, (uint)obj->index);
		blob.clear();
	}
	if (mirror)
		BackgroundAnimationBlob::mirrorAnimBlob(blob);
	uint16 target = isV2() ? TovanEngine::specialAnimSlotToAnimSlot(special) : _engine->overloadAnimSlot();
	if (target == 0) {
		setScriptError(46);
		return 0;
	}
	// Slots are one-based and the list may be shorter than the target. With 18 entries and target
	// 21, three empty ones are added so that element 20 exists.
	while (obj->blobs.size() < target)
		obj->blobs.push_back(ByteArray());
	// This is also reached with an empty blob, when nothing was read or the animation was left
	// out, so the slot then loses what it held before.
	obj->blobs[target - 1] = blob;
	// The overload slot is kept twice, in the slot list and in overloadBlob. Both copies have to
	// change together, and scriptStopAnimation clears both.
	if (target == 21 || target == _engine->overloadAnimSlot()) {
		obj->overloadBlob = blob;
		obj->overloadMirrored = mirror != 0;
	}
	return 0;
}

int ScriptExecutor::scriptSetDirection() {
	uint32 operand = scriptReadValue32();
	uint16 special = isV2() ? scriptReadValue16() : 1;
	int16 direction = (int16)scriptReadValue16();
	clearScriptError();
	GameObject *obj = checkedObject(operand, true);
	if (!obj)
		return 0;
	if (!isV2()) {
		obj->overloadAnimTriggerDirection = direction;
		return 0;
	}
	if (special < 1 || special > 5) {
		setScriptError(46);
		return 0;
	}
	// A direction belongs to at most one special animation, so earlier holders are reset to 0
	// first. If special 2 holds direction 3 and special 4 is now given 3, entry 2 becomes 0 and
	// entry 4 becomes 3.
	for (uint i = 0; i < 5; ++i) {
		if (obj->specialAnimDirections[i] == direction)
			obj->specialAnimDirections[i] = 0;
	}
	obj->specialAnimDirections[special - 1] = direction;
	return 0;
}

// Reverses scriptLoadSpecialAnim and scriptSetDirection: the direction becomes 0x7FFF and the
// loaded data is emptied.
int ScriptExecutor::scriptStopAnimation() {
	uint32 operand = scriptReadValue32();
	uint16 special = isV2() ? scriptReadValue16() : 1;
	clearScriptError();
	GameObject *obj = checkedObject(operand, true);
	if (!obj)
		return 0;
	if (!isV2()) {
		obj->overloadAnimTriggerDirection = 0x7FFF;
		obj->overloadFlag = 0;
		obj->overloadBlob.clear();
		// Element 20 is slot 21, which is absent if the list never grew that far.
		if (obj->blobs.size() > 20)
			obj->blobs[20].clear();
		return 0;
	}
	if (special < 1 || special > 5) {
		setScriptError(46);
		return 0;
	}
	obj->specialAnimDirections[special - 1] = 0x7FFF;
	uint16 slot = TovanEngine::specialAnimSlotToAnimSlot(special);
	// The blob is emptied but its entry stays in the list, so the numbers of later slots do not
	// shift.
	if (slot >= 1 && slot <= obj->blobs.size())
		obj->blobs[slot - 1].clear();
	if (slot == 21) {
		obj->overloadFlag = 0;
		obj->overloadBlob.clear();
	}
	return 0;
}

int ScriptExecutor::scriptLoadObjectAnim() {
	uint16 operand = scriptReadValue16();
	uint16 slot = scriptReadValue16();
	uint16 mirror = scriptReadValue16();
	byte index = readByte();
	clearScriptError();
	GameObject *obj = checkedObject(operand, true);
	if (!obj)
		return 0;
	if (slot == 0 || slot > _engine->maxAnimSlots()) {
		setScriptError(19);
		return 0;
	}
	// The executing object is passed along with the object that receives the animation; the two
	// may differ.
	_engine->loadAnimationFromSceneData(obj->index, slot, index, mirror != 0, _executingObjectId);
	// The amount of work is taken from the slot after loading, since the load call's result is not
	// used here.
	const ByteArray *loaded = obj->getAnimSlotBlob(slot);
	if (loaded)
		addByteWork(loaded->size());
	return 0;
}

int ScriptExecutor::scriptTestSceneAnimFrame() {
	uint32 operand = scriptReadValue32();
	uint32 lowest = scriptReadValue32();
	uint32 highest = scriptReadValue32();
	clearScriptError();
	// The answer starts as false, so a test that ends in an error reads as out of range and not as
	// the result of an earlier test.
	_animBlobRange = false;
	uint16 index;
	BackgroundAnimationBlob *anim = backgroundAnimation(operand, index);
	if (!anim)
		return 0;
	// The active blob is examined, so a variant chosen with scriptSetSpecialAnimSlot is tested in
	// place of the plain animation.
	const ByteArray &blob = anim->activeBlob();
	AnimBlobView view(blob);
	if (blob.empty() || !view.isValid()) {
		setScriptError(8);
		return 0;
	}
	uint32 pos = view.sequencePosition();
	// Both ends are included: for 3 to 5, position 5 matches and 6 does not.
	_animBlobRange = lowest <= pos && pos <= highest;
	return 0;
}

int ScriptExecutor::scriptTestObjectAnimFrame() {
	uint32 operand = scriptReadValue32();
	uint16 slot = scriptReadValue16();
	uint16 lowest = scriptReadValue16();
	uint16 highest = scriptReadValue16();
	clearScriptError();
	_animBlobRange = false;
	GameObject *obj = checkedObject(operand, true);
	if (!obj)
		return 0;
	// The slot is checked before the lookup, so 0 or a number above the limit ends in error 16
	// like an empty slot.
	ByteArray *blob = (slot == 0 || slot > _engine->maxAnimSlots()) ? nullptr : obj->getAnimSlotBlob(slot);
	if (!blob || blob->empty()) {
		setScriptError(16);
		return 0;
	}
	AnimBlobView view(*blob);
	if (!view.isValid()) {
		setScriptError(8);
		return 0;
	}
	uint16 pos = view.sequencePosition();
	_animBlobRange = lowest <= pos && pos <= highest;
	return 0;
}

int ScriptExecutor::scriptSetButtonStep() {
	uint16 operand = scriptReadValue16();
	uint16 step = scriptReadValue16();
	clearScriptError();
	scriptSkipOpcodeRemainder(_currentOpcode);
	HudButton *button = hudButton(operand);
	if (!button)
		return 0;
	// Advancing changes the blob it works on, so this is done on a copy and the button's own
	// animation data stays as loaded.
	ByteArray copy = button->blob;
	// The result is the offset of the frame within the copy, with 0 meaning none. Ten bytes of
	// frame header must fit behind it before the sizes are read.
	uint16 f = BackgroundAnimationBlob::advanceAnimFrame(copy, true, (uint16)(step + 100));
	if (f == 0 || copy.size() < (uint32)f + 10) {
		setScriptError(44);
		return 0;
	}
	uint16 w = READ_LE_UINT16(copy.data() + f + 6);
	uint16 h = READ_LE_UINT16(copy.data() + f + 8);
	button->width = w;
	button->height = h;
	// The size limits are tested before the product, which therefore stays at or below 256000. A
	// 32 by 16 frame at offset 200 needs 200 + 10 + 512 = 722 bytes.
	if (w == 0 || h == 0 || w > 640 || h > 400 || copy.size() < (uint32)f + 10 + (uint32)w * h) {
		setScriptError(44);
		return 0;
	}
	button->pixels.resize((uint32)w * h);
	memcpy(button->pixels.data(), copy.data() + f + 10, (uint32)w * h);
	// Stored last, once the pixels are in place; scriptTestButtonAnimFrame compares against this
	// value.
	button->step = step;
	return 0;
}

int ScriptExecutor::scriptTestButtonAnimFrame() {
	uint16 operand = scriptReadValue16();
	uint16 lowest = scriptReadValue16();
	uint16 highest = scriptReadValue16();
	clearScriptError();
	scriptSkipOpcodeRemainder(_currentOpcode);
	_animBlobRange = false;
	HudButton *button = hudButton(operand);
	// The step recorded in the button is compared, not a position read from its blob. A missing
	// button leaves the answer false.
	if (button)
		_animBlobRange = lowest <= button->step && button->step <= highest;
	return 0;
}

// Does not wait by itself. It records the object number, slot and step, raises the wait flag and
// returns 2 where handlers that do not wait return 0.
int ScriptExecutor::scriptWaitObjectAnimStep() {
	uint32 operand = scriptReadValue32();
	uint16 slot = scriptReadValue16();
	uint16 step = scriptReadValue16();
	scriptSkipOpcodeRemainder(_currentOpcode);
	clearScriptError();
	GameObject *obj = checkedObject(operand, true);
	if (!obj)
		return 0;
	if (slot < 1 || slot > 38) {
		setScriptError(16);
		return 0;
	}
	_objAnimWaitObject = obj->index;
	_objAnimWaitAnim = slot;
	_objAnimWaitStep = step;
	_objAnimWait = true;
	enterBlockingWaitCursor();
	return 2;
}

int ScriptExecutor::scriptWaitSpecialAnimStep() {
	uint32 operand = scriptReadValue32();
	uint16 step = scriptReadValue16();
	scriptSkipOpcodeRemainder(_currentOpcode);
	clearScriptError();
	uint16 index;
	// Called for its check and for the one-based index; the entry itself is not needed, because
	// the wait keeps only numbers.
	if (!backgroundAnimation(operand, index))
		return 0;
	_specAnimWaitIndex = index;
	_specAnimWaitStep = step;
	_specAnimWait = true;
	enterBlockingWaitCursor();
	return 2;
}

int ScriptExecutor::scriptReloadSpecialAnim() {
	uint32 operand = scriptReadValue32();
	byte resource = readByte();
	clearScriptError();
	scriptSkipOpcodeRemainder(_currentOpcode);
	uint16 index;
	BackgroundAnimationBlob *anim = backgroundAnimation(operand, index);
	if (!anim)
		return 0;
	if (!loadBackgroundAnimResource(resource, anim->blob)) {
		tellScriptFault(kFaultOpcode + _currentOpcode, "reloadSpecialAnim: failed anim=%u res=%u", index, resource);
		setScriptError(1);
		return 0;
	}
	addByteWork(anim->blob.size());
	// Returns to the plain animation, so the data just loaded is what activeBlob gives even if a
	// variant was selected before.
	anim->activeVariant = 0;
	return 0;
}

// An animation resource into a background animation's blob or variant. False when it does not
// load, or when its frames reach past its bytes: that is told naming the file, and the blob is
// left empty (as a resource holding its header alone leaves it), so nothing is drawn from it.
bool ScriptExecutor::loadBackgroundAnimResource(byte resource, ByteArray &target) {
	if (!_engine->loadKjrpAnimResource(resource, _executingObjectId, target))
		return false;
	if (BackgroundAnimationBlob::framesFit(target))
		return true;
	Common::fileWarning(*_engine->getResourceStream(), "the animation of resource %u has frames reaching past its %u bytes or starting past 64 KB; it is not shown",
	                    (uint)resource, target.size());
	// Cleared only after the warning, which still reports the size.
	target.clear();
	return false;
}

// The common start of the special-animation slot opcodes, once their operands are read: skips
// the rest of the instruction, refuses a variant outside the slots (error 49; variant 0, the
// plain animation, only where allowZero) and finds the background animation.
BackgroundAnimationBlob *ScriptExecutor::specialAnimSlotTarget(uint32 operand, uint16 variant, bool allowZero,
                                                               uint16 &index) {
	clearScriptError();
	scriptSkipOpcodeRemainder(_currentOpcode);
	// Callers use variant - 1 as an array index, so those that allow zero must test for it before
	// touching the variants.
	if ((!allowZero && variant < 1) || variant > BackgroundAnimationBlob::kVariantCount) {
		setScriptError(49);
		return nullptr;
	}
	return backgroundAnimation(operand, index);
}

// Fills a variant without selecting it; scriptSetSpecialAnimSlot makes the switch.
int ScriptExecutor::scriptLoadSpecialAnimSlot() {
	uint32 operand = scriptReadValue32();
	uint16 variant = scriptReadValue16();
	byte resource = readByte();
	uint16 index;
	BackgroundAnimationBlob *anim = specialAnimSlotTarget(operand, variant, false, index);
	if (!anim)
		return 0;
	if (!loadBackgroundAnimResource(resource, anim->variants[variant - 1])) {
		tellScriptFault(kFaultOpcode + _currentOpcode, "loadSpecialAnimSlot: failed anim=%u slot=%u res=%u", index,
		                variant, resource);
		setScriptError(1);
	}
	// Also reached after a failed load, and then counts whatever the slot holds at that point.
	addByteWork(anim->variants[variant - 1].size());
	return 0;
}

int ScriptExecutor::scriptSetSpecialAnimSlot() {
	uint32 operand = scriptReadValue32();
	uint16 variant = scriptReadValue16();
	uint16 index;
	BackgroundAnimationBlob *anim = specialAnimSlotTarget(operand, variant, true, index);
	if (!anim)
		return 0;
	// An empty variant cannot be selected (error 50). Variant 0 skips this test and goes back to
	// the plain animation.
	if (variant >= 1 && anim->variants[variant - 1].empty()) {
		setScriptError(50);
		return 0;
	}
	anim->activeVariant = variant;
	return 0;
}

int ScriptExecutor::scriptClearSpecialAnimSlot() {
	uint32 operand = scriptReadValue32();
	uint16 variant = scriptReadValue16();
	uint16 index;
	BackgroundAnimationBlob *anim = specialAnimSlotTarget(operand, variant, true, index);
	if (!anim)
		return 0;
	// Variant 0 is accepted but clears nothing, so the plain animation cannot be removed this way.
	if (variant >= 1) {
		anim->variants[variant - 1].clear();
		// If the cleared variant was the selected one, the plain animation takes over, so the
		// selection does not stay on an empty blob.
		if (anim->activeVariant == variant)
			anim->activeVariant = 0;
	}
	return 0;
}

} // namespace Script
} // namespace Tovan
