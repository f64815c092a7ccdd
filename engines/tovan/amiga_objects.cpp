/*
 * Fills one game object from one archive member. The bytes are first parsed as an object chunk,
 * and when that fails they are tried as a single sprite. For an object chunk the order matters:
 * animation slots are converted first, mirroring then fills slots still empty, portraits replace
 * two slots, and the shading and scaling flags are decided last from what ended up filled.
 */
#include "tovan/amiga_objects.h"

#include "common/textconsole.h"

#include "tovan/amiga_convert.h"
#include "tovan/animation.h"
#include "tovan/game_objects.h"

namespace Tovan {

namespace {

const uint16 kWalkSpeeds[8] = {2, 4, 6, 4, 2, 4, 6, 4};

// Slots made by mirroring their partner when the chunk leaves them empty: {target, source}.
const uint16 kMirroredSlots[6][2] = {{6, 4}, {7, 3}, {8, 2}, {14, 12}, {15, 11}, {16, 10}};

template<class T> void growTo(Common::Array<T> &a, uint n) {
	if (a.size() < n)
		a.resize(n, T());
}

} // End of anonymous namespace

uint convertAmigaObject(GameObject &o, const Common::Array<byte> &chunk, const Common::String &name) {
	uint placed = 0;
	o.dataOffset = 1;
	o.position = Common::Point(0, 0);
	o.sceneIndex = 0;
	o.orientation = 11;
	o.verticalOffsetScale = 0;
	// The arrays only grow here, so the indexes 0 to 20 used below, for slots 1 to 21, exist
	// before any write.
	growTo(o.blobs, 21);
	growTo(o.sourceKeys, 21);
	growTo(o.walkSpeeds, 21);
	growTo(o.mirrors, 21);

	AmigaMxooInfo info;
	if (!parseAmigaMxoo(chunk.data(), chunk.size(), info)) {
		ByteArray sprite;
		if (convertAmigaSimpleSpriteToDosBlob(chunk.data(), chunk.size(), sprite)) {
			o.blobs[0] = sprite;
			o.blobs[19] = sprite;
			placed++;
		}
		return placed;
	}
	for (uint k = 0; k < 21; k++) {
		ByteArray blob;
		if (convertAmigaAnimSlotToDosBlob(chunk.data(), chunk.size(), info.slotOffsets[k], blob) && !blob.empty()) {
			AmigaAnimSlotInfo slot;
			inspectAmigaAnimSlot(chunk.data(), chunk.size(), info.slotOffsets[k], slot);
			const uint16 kept = AnimBlobView(blob).frameCount();
			if (kept < slot.frameCount)
				Common::fileWarning(name, "animation slot %u has %u frames of %ux%u; only the first %u are shown (an "
				                    "animation holds at most %u frames and %u bytes)",
				                    k + 1, (uint)slot.frameCount, (uint)slot.width, (uint)slot.height, (uint)kept,
				                    (uint)kMaxAmigaBlobFrames, kMaxAmigaBlobBytes);
			o.blobs[k] = blob;
			placed++;
		}
	}
	for (uint s = 0; s < 8; s++)
		o.walkSpeeds[s] = kWalkSpeeds[s];
	for (const auto &pair : kMirroredSlots) {
		const uint16 t = pair[0], u = pair[1];
		// Slot 6 (index 5) is made from slot 4 (index 3) only when it is empty and slot 4 is not.
		if (!o.blobs[t - 1].empty() || o.blobs[u - 1].empty())
			continue;
		o.blobs[t - 1] = o.blobs[u - 1];
		BackgroundAnimationBlob::mirrorAnimBlob(o.blobs[t - 1]);
		o.mirrors[t - 1] = 1;
		if (t <= 8 && u <= 8)
			o.walkSpeeds[t - 1] = kWalkSpeeds[t - 1];
		placed++;
	}
	if (!extractAmigaScript(chunk.data(), chunk.size(), o.script))
		o.script.clear();
	if (!extractAmigaStringBlock(chunk.data(), chunk.size(), o.strings))
		o.strings.clear();
	ByteArray portraits;
	if (convertAmigaPortraitAtlasToDosBlob(chunk.data(), chunk.size(), info.portraitOffset, portraits)) {
		// Indexes 17 and 18 are written after the slot loop, so portraits win over an animation
		// converted there.
		o.blobs[17] = portraits;
		o.blobs[18] = portraits;
		placed++;
	}
	uint walking = 0;
	for (uint s = 0; s < 8; s++)
		walking += o.blobs[s].empty() ? 0 : 1;
	// A single filled walking slot with nothing at index 17 leaves both flags as they were.
	if (walking > 1 || !o.blobs[17].empty())
		o.hasShading = o.hasScaling = true;
	return placed;
}

} // End of namespace Tovan
