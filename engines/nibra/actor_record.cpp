// The packed form of an actor record in the scene block: little-endian, no padding, 84 bytes
// in the oldest runtime, 86 in the second and 87 in the newest.

#include "common/memstream.h"

#include "nibra/types.h"

namespace Nibra {

// Converts actor records to and from their packed bytes, with actorPackedSize giving the length
// both directions rely on. actorPack and actorUnpack must name the fields in the same order and
// widths, since the bytes carry no tags; a field added to one has to be added to the other and to
// the size. The versions differ in two places: the drawn area grows from two bytes to four after
// the oldest runtime, and the newest adds a last byte.
uint32 actorPackedSize(byte engineVersion) {
	if (engineVersion <= 1)
		return 84;
	return engineVersion == 2 ? 86 : 87;
}

// The caller provides actorPackedSize bytes at out. The result is true only if the fields filled
// exactly that many, which catches a size that no longer matches the list.
bool actorPack(const Actor &a, byte engineVersion, byte *out) {
	const uint32 size = actorPackedSize(engineVersion);
	Common::MemoryWriteStream s(out, size);
	s.writeUint32LE(a.pc);
	s.writeUint32LE(a.returnStack);
	s.writeUint32LE(a.entryPc);
	// The casts keep the bit pattern, so -4096 is written as 0xFFFFF000 and read back as -4096.
	s.writeUint32LE((uint32)a.x);
	s.writeUint32LE((uint32)a.y);
	s.writeUint32LE(a.selector);
	s.writeUint32LE((uint32)a.moveDx);
	s.writeUint32LE((uint32)a.moveDy);
	s.writeUint32LE(a.triggerPc);
	s.writeUint16LE(a.localValue2);
	s.writeUint16LE(a.localValue3);
	s.writeUint16LE(a.scene);
	s.writeByte(a.visible);
	s.writeByte(a.active);
	s.writeUint16LE(a.parent);
	s.writeUint16LE(a.tail);
	s.writeUint16LE(a.child);
	s.writeUint16LE(a.sibling);
	s.writeUint16LE(a.next);
	s.writeUint16LE(a.prev);
	s.writeUint16LE((uint16)a.move);
	s.writeByte(a.waitMove);
	s.writeUint16LE(a.moveDoneSignal);
	s.writeUint16LE(a.trigger);
	s.writeByte(a.triggerFlags);
	s.writeUint16LE((uint16)a.wait);
	s.writeUint16LE((uint16)a.waitOverrun);
	s.writeByte(a.dirty);
	s.writeUint16LE((uint16)a.drawnRect.left);
	s.writeUint16LE((uint16)a.drawnRect.top);
	s.writeUint16LE((uint16)a.drawnRect.right);
	s.writeUint16LE((uint16)a.drawnRect.bottom);
	if (engineVersion <= 1)
		s.writeUint16LE((uint16)a.drawnRect.area);
	else
		s.writeUint32LE(a.drawnRect.area);
	s.writeByte(a.drawnVisible);
	s.writeUint32LE(a.drawnSelector);
	if (engineVersion >= 3)
		s.writeByte(a.underPointer);
	return !s.err() && s.pos() == (int64)size;
}

// The actor is reset first, so input that is too short leaves a default record and fields absent
// from older versions keep their defaults. Bytes past the packed size are ignored.
bool actorUnpack(Actor &a, byte engineVersion, const byte *in, uint32 size) {
	a = Actor();
	const uint32 packed = actorPackedSize(engineVersion);
	if (size < packed)
		return false;
	Common::MemoryReadStream s(in, packed);
	a.pc = s.readUint32LE();
	a.returnStack = s.readUint32LE();
	a.entryPc = s.readUint32LE();
	a.x = (int32)s.readUint32LE();
	a.y = (int32)s.readUint32LE();
	a.selector = s.readUint32LE();
	a.moveDx = (int32)s.readUint32LE();
	a.moveDy = (int32)s.readUint32LE();
	a.triggerPc = s.readUint32LE();
	a.localValue2 = s.readUint16LE();
	a.localValue3 = s.readUint16LE();
	a.scene = s.readUint16LE();
	a.visible = s.readByte();
	a.active = s.readByte();
	a.parent = s.readUint16LE();
	a.tail = s.readUint16LE();
	a.child = s.readUint16LE();
	a.sibling = s.readUint16LE();
	a.next = s.readUint16LE();
	a.prev = s.readUint16LE();
	a.move = (int16)s.readUint16LE();
	a.waitMove = s.readByte();
	a.moveDoneSignal = s.readUint16LE();
	a.trigger = s.readUint16LE();
	a.triggerFlags = s.readByte();
	a.wait = (int16)s.readUint16LE();
	a.waitOverrun = (int16)s.readUint16LE();
	a.dirty = s.readByte();
	a.drawnRect.left = (int16)s.readUint16LE();
	a.drawnRect.top = (int16)s.readUint16LE();
	a.drawnRect.right = (int16)s.readUint16LE();
	a.drawnRect.bottom = (int16)s.readUint16LE();
	a.drawnRect.area = engineVersion <= 1 ? s.readUint16LE() : s.readUint32LE();
	a.drawnVisible = s.readByte();
	a.drawnSelector = s.readUint32LE();
	if (engineVersion >= 3)
		a.underPointer = s.readByte();
	// Reading exactly to the end does not set eos; only a read beyond it does.
	return !s.eos() && s.pos() == (int64)packed;
}

} // End of namespace Nibra
