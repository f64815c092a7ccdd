// The stream reader of the PC animation files.

#include <string.h>

#include "common/debug.h"
#include "common/endian.h"
#include "common/file.h"
#include "common/textconsole.h"

#include "quon/av.h"
#include "quon/quon.h"
#include "quon/xplib/xplib.h"

namespace Quon {

namespace {

const uint32 kBlockReserve = 28;
const uint32 kReadChunk = 4096;
const uint32 kLargeRing = 614400;
// One tenth of a second of sound at kSoundRate with one byte to a sample.
const uint16 kTenthBytes = 2205;
const int16 kSoundRate = 22050;
// The queued sound reported once the whole stream has been read.
const int16 kAllRead = 50;

// Playing time in tenths of a second, rounded down but at least 1, so that each sound packet moves
// the stream's clock on: 5000 bytes give 2, 1000 bytes give 1.
uint16 soundDuration(uint32 size) {
	uint32 tenths = size / kTenthBytes;
	if (tenths < 1)
		tenths = 1;
	return tenths > 0xFFFF ? 0xFFFF : (uint16)tenths;
}

void logPacket(const char *what, uint32 type) {
	debugC(5, kDebugQuon, "QuonEngine::%s(): %sing packet of type: %c%c%c%c", what,
	       what[0] == 'q' ? "Queue" : "Dequeu", (char)(type >> 24), (char)(type >> 16), (char)(type >> 8), (char)type);
}

} // End of anonymous namespace

// The file starts with a tag, the byte size of the table and then one big-endian 32-bit offset for
// each stream, so a size of 12 means 3 streams. The engine's list owns the resource; the caller's
// pointer is good until closeRTF.
RTFResource *QuonEngine::openRTF(const Common::String &fileName) {
	Common::File *file = _xp->openFile(fileName, 1);
	byte header[8];
	uint32 got = sizeof(header);
	_xp->readFile(file, header, got);
	uint32 tableSize = READ_BE_UINT32(header + 4);
	// The stream count is a 16-bit number: a larger table is not one of ours either.
	if (READ_BE_UINT32(header) != kAVMap || tableSize % 4 != 0 || tableSize / 4 > 0x7FFF) {
		// The callers go on without the animations: the player learns which file held them.
		Common::fileWarning(fileName, "QuonEngine::openRTF(): The file has no table of animation streams");
		_xp->closeFile(file);
		return nullptr;
	}
	Common::ScopedPtr<RTFResource> resource(new RTFResource());
	resource->file = file;
	resource->count = (int16)(tableSize / 4);
	resource->rawTable = _xp->allocMem(tableSize);
	RTFResource *r = resource.get();
	_rtfResources.push_back(Common::ScopedPtr<RTFResource>(resource.release()));
	got = tableSize;
	_xp->readFile(file, r->rawTable, got);
	r->reserveTableSize(r->count);
	for (int i = 0; i < r->count; i++)
		r->table[i] = READ_BE_UINT32(r->rawTable + 4 * i);
	return r;
}

void QuonEngine::closeRTF(RTFResource *resource) {
	if (!resource)
		return;
	// A stream still being read from this file loses it here, so the next maintainRTF returns
	// false instead of reading a closed file.
	if (_rtf.file == resource->file)
		_rtf.file = nullptr;
	_xp->closeFile(resource->file);
	_xp->freeMem(resource->rawTable);
	// Removal destroys the record, so its file and table are released first.
	for (uint i = 0; i < _rtfResources.size(); i++) {
		if (_rtfResources[i].get() == resource) {
			_rtfResources.remove_at(i);
			break;
		}
	}
}

// Starts a stream with the caller's buffer as the packet ring. The buffer must stay valid until
// playback is over, because packets are read straight into it.
bool QuonEngine::playRTF(RTFResource *resource, int16 stream, byte *buffer, uint32 size) {
	_rtf.file = resource->file;
	if (stream < 0 || stream >= resource->count)
		return false;
	if (!_xp->setFilePos(resource->file, (int32)resource->table[stream], 0))
		return false;
	Common::File *file = _rtf.file;
	// The packet list lies outside the reader state, so resetting the state alone would leave old
	// packets behind. The file is kept aside because the reset clears it.
	freeAllPackets();
	_rtf = RTFReaderState();
	_rtf.file = file;
	_rtf.ringBase = _rtf.writePos = buffer;
	_rtf.ringSize = _rtf.freeBytes = size;
	_rtf.reading = 1;
	_rtf.filePos = resource->table[stream];
	_rtf.prefill = 1;
	// Both marks are amounts of free space. A ring of 100000 bytes gets 50000 and 75000: reading
	// has priority while more than the low mark is free, and no packet is handed out while more
	// than the high mark is.
	if (size < kLargeRing) {
		_rtf.lowMark = size - size / 2;
		_rtf.highMark = size - size / 4;
	} else {
		_rtf.lowMark = size - 307200;
		_rtf.highMark = size - 102400;
	}
	return true;
}

// Takes an unbroken block at the write position, or at the ring's start when the end is too short.
// Null means there is no room yet, and readPacket tries again on a later call.
RTFPacket *QuonEngine::allocPacket(uint32 size) {
	uint64 block = (uint64)size + kBlockReserve;
	block = (block + 3) & ~(uint64)3;
	uint32 contiguous = (uint32)(_rtf.ringBase + _rtf.ringSize - _rtf.writePos);
	uint32 wrapped = 0;
	// More free bytes than the way to the ring's end means that the rest lies at its start. With
	// 1000 bytes, the write position at 900 and 400 free, 100 are here and 300 there.
	if (contiguous < _rtf.freeBytes)
		wrapped = _rtf.freeBytes - contiguous;
	else
		contiguous = _rtf.freeBytes;
	if (contiguous < block) {
		if (wrapped < block)
			return nullptr;
		// The unused end counts as taken until freePacket gives it back. In the example a packet
		// of 200 bytes needs 228, skips 100 and leaves 72 free.
		_rtf.writePos = _rtf.ringBase;
		_rtf.skippedTail = contiguous;
		_rtf.freeBytes -= contiguous;
	}
	Common::ScopedPtr<RTFPacket> packet(new RTFPacket());
	packet->block = _rtf.writePos;
	packet->blockSize = (uint32)block;
	packet->size = size;
	packet->data = packet->block + kBlockReserve;
	_rtf.writePos += (uint32)block;
	_rtf.freeBytes -= (uint32)block;
	_rtfPackets.push_back(Common::ScopedPtr<RTFPacket>(packet.release()));
	return _rtfPackets.back().get();
}

// Packets must be freed in the order they were queued, since the free space is kept only as a
// count and a write position.
void QuonEngine::freePacket(RTFPacket *packet) {
	if (!packet)
		return;
	_rtf.freeBytes += packet->blockSize;
	// This packet was the last one before the skipped end, so that end becomes free with it.
	if (packet->block + packet->blockSize + _rtf.skippedTail == _rtf.ringBase + _rtf.ringSize) {
		_rtf.freeBytes += _rtf.skippedTail;
		_rtf.skippedTail = 0;
	}
	if (_rtf.freeBytes == _rtf.ringSize)
		_rtf.writePos = _rtf.ringBase;
	// The sound pointers never stay on a packet that is gone.
	if (_rtf.pendingSound == packet)
		_rtf.pendingSound = packet->next;
	if (_rtf.oldestSound == packet)
		_rtf.oldestSound = nextSoundPacket(packet);
	// Removal destroys the packet, so its next link had to be followed before this.
	for (uint i = 0; i < _rtfPackets.size(); i++) {
		if (_rtfPackets[i].get() == packet) {
			_rtfPackets.remove_at(i);
			break;
		}
	}
}

void QuonEngine::freeAllPackets() {
	_rtfPackets.clear();
	_rtf.packet = _rtf.handedOut = _rtf.pendingSound = _rtf.oldestSound = nullptr;
	_rtf.queueHead = _rtf.queueTail = nullptr;
	_rtf.queueCount = 0;
}

RTFPacket *QuonEngine::nextSoundPacket(const RTFPacket *packet) const {
	RTFPacket *p = packet->next;
	while (p && p->type != kAVSound)
		p = p->next;
	return p;
}

void QuonEngine::queuePacket(RTFPacket *packet) {
	logPacket("queuePacket", packet->type);
	packet->next = nullptr;
	if (_rtf.queueTail)
		_rtf.queueTail->next = packet;
	else
		_rtf.queueHead = packet;
	_rtf.queueTail = packet;
	_rtf.queueCount++;
}

// The packet leaves the queue but keeps its memory and its next link, which freePacket still
// needs.
RTFPacket *QuonEngine::deQueuePacket() {
	RTFPacket *packet = _rtf.queueHead;
	if (!packet)
		return nullptr;
	logPacket("deQueuePacket", packet->type);
	_rtf.queueHead = packet->next;
	if (!_rtf.queueHead)
		_rtf.queueTail = nullptr;
	_rtf.queueCount--;
	return packet;
}

// The first sound sent while none is outstanding becomes the oldest; its duration is the next that
// maintainRTF adds to the played time.
void QuonEngine::sendSound(RTFPacket *packet) {
	_xp->playSound(packet->data, packet->size, kSoundRate);
	_rtf.soundBuffers++;
	if (!_rtf.oldestSound)
		_rtf.oldestSound = packet;
}

// Stamps the packet with the total sound time queued so far, its own included. Sounds of 2 and 3
// tenths followed by a picture get 2, 5 and 5. A sound thus stays in the ring until it has been
// played.
void QuonEngine::preProcessPacket(RTFPacket *packet) {
	if (packet->type == kAVSound) {
		// maintainRTF sends waiting sounds before it reads, so a free place here means that none
		// waits and the order holds.
		if (_rtf.soundBuffers < XpLib::kMaxQueuedSounds && !_rtf.prefill)
			sendSound(packet);
		else if (!_rtf.pendingSound)
			_rtf.pendingSound = packet;
		packet->duration = soundDuration(packet->size);
		_rtf.queuedTotal += packet->duration;
		_rtf.queuedSoundTime += packet->duration;
	}
	packet->timestamp = _rtf.queuedTotal;
	queuePacket(packet);
}

// Reads at most one chunk a call and resumes where it stopped: a packet of 10000 bytes takes 4096,
// 4096 and 1808. False means the stream has ended, true also covers a ring without room.
bool QuonEngine::readPacket() {
	Common::File *file = _rtf.file;
	if (!_rtf.inPacket) {
		byte header[8];
		uint32 got = sizeof(header);
		_xp->readFile(file, header, got);
		uint32 type = READ_BE_UINT32(header);
		if (type == kAVEnd)
			return false;
		_rtf.headerType = type;
		_rtf.headerSize = READ_BE_UINT32(header + 4);
		_rtf.bytesLeft = _rtf.headerSize;
		_rtf.inPacket = 1;
		_rtf.packet = nullptr;
	}
	uint32 size = _rtf.headerSize;
	if (!_rtf.packet) {
		// A packet larger than the whole ring could never be placed: the stream ends here.
		if ((uint64)size + kBlockReserve + 3 > _rtf.ringSize) {
			Common::fileWarning(file ? Common::String(file->getName()) : Common::String(),
			                    "QuonEngine::readPacket(): a packet of %u bytes does not fit the ring of %u bytes", size,
			                    _rtf.ringSize);
			_rtf.inPacket = 0;
			return false;
		}
		_rtf.packet = allocPacket(size);
		if (!_rtf.packet)
			return true;
		_rtf.packet->type = _rtf.headerType;
	}
	uint32 chunk = MIN(_rtf.bytesLeft, kReadChunk);
	uint32 got = chunk;
	if (chunk)
		_xp->readFile(file, _rtf.packet->data + (size - _rtf.bytesLeft), got);
	_rtf.bytesLeft -= chunk;
	if (_rtf.bytesLeft)
		return true;
	_rtf.inPacket = 0;
	// Packets of odd size are followed by a filler byte, which must be consumed to reach the next
	// header.
	if (size & 1) {
		byte pad;
		uint32 one = 1;
		_xp->readFile(file, &pad, one);
	}
	// Moves on only after a whole packet, so the position names the first packet not completely
	// read.
	_rtf.filePos += size + (size & 1) + 8;
	RTFPacket *packet = _rtf.packet;
	_rtf.packet = nullptr;
	preProcessPacket(packet);
	return true;
}

void QuonEngine::readOnePacket() {
	if (!readPacket())
		_rtf.reading = 0;
}

// Before playback starts, each call reads one step until the low mark is reached or the stream
// ends. No sound is sent in this time.
bool QuonEngine::fillRTFBuffer() {
	if (_rtf.prefill) {
		if (_rtf.freeBytes > _rtf.lowMark && _rtf.reading) {
			readOnePacket();
			return true;
		}
		_rtf.prefill = 0;
	}
	return false;
}

// Other packets queued between the sounds are stepped over.
void QuonEngine::flushRTFSoundQueue() {
	while (_rtf.soundBuffers < XpLib::kMaxQueuedSounds && _rtf.pendingSound) {
		RTFPacket *packet = _rtf.pendingSound;
		if (packet->type == kAVSound)
			sendSound(packet);
		_rtf.pendingSound = packet->next;
	}
}

// One step of playback, false when nothing is open or the stream is finished. A packet in out is
// valid until the next call, which frees it; sounds are never handed out.
bool QuonEngine::maintainRTF(bool soundDone, RTFPacket **out) {
	if (!_rtf.file || !_rtf.ringBase)
		return false;
	*out = nullptr;
	if (fillRTFBuffer())
		return true;
	// Finished sounds are the clock: the played time moves only here. A stream without sound keeps
	// all its timestamps at 0, so its packets are due at once.
	if (soundDone && _rtf.soundBuffers > 0) {
		_rtf.soundBuffers--;
		if (_rtf.oldestSound) {
			_rtf.queuedSoundTime -= _rtf.oldestSound->duration;
			_rtf.playedTime += _rtf.oldestSound->duration;
			_rtf.oldestSound = nextSoundPacket(_rtf.oldestSound);
		}
	}
	flushRTFSoundQueue();
	RTFPacket *previous = _rtf.handedOut;
	_rtf.handedOut = nullptr;
	freePacket(previous);
	if (!_rtf.reading && !_rtf.queueHead) {
		resetPlaybackState();
		return false;
	}
	if (_rtf.reading && _rtf.freeBytes > _rtf.lowMark) {
		readOnePacket();
		if (_rtf.freeBytes > _rtf.highMark)
			return true;
	}
	if (_rtf.queueHead && (uint16)_rtf.playedTime >= (uint16)_rtf.queueHead->timestamp) {
		RTFPacket *packet = deQueuePacket();
		_rtf.handedOut = packet;
		if (packet->type == kAVSound)
			return true;
		// With 7 tenths played, a packet stamped 5 is 2 late. One more is added while the ring is
		// short of data.
		packet->lateness = (int16)(_rtf.playedTime - packet->timestamp);
		if (_rtf.reading && _rtf.freeBytes > _rtf.lowMark)
			packet->lateness++;
		packet->queuedSound = _rtf.reading ? _rtf.queuedSoundTime : kAllRead;
		RTFPacket *sound = _rtf.queueHead;
		while (sound && sound->type != kAVSound)
			sound = sound->next;
		packet->duration = sound ? sound->duration : 0;
		*out = packet;
		return true;
	}
	// Nothing is due, so the call is used to read ahead, even beyond the low mark.
	if (_rtf.reading)
		readOnePacket();
	return true;
}

// Once all is read and sent, up to 10 sounds may still be outstanding when this turns false.
bool QuonEngine::isRTFPlaying() const {
	return _rtf.reading || _rtf.pendingSound || _rtf.soundBuffers > 10;
}

bool QuonEngine::killRTF(uint32 *filePos) {
	if (!_rtf.file)
		return false;
	_xp->stopSound();
	if (filePos)
		*filePos = _rtf.filePos;
	return true;
}

// The file is only forgotten, not closed: it belongs to the resource until closeRTF.
void QuonEngine::resetPlaybackState() {
	freeAllPackets();
	_rtf.file = nullptr;
	_rtf.ringBase = _rtf.writePos = nullptr;
	_rtf.reading = 0;
}

} // End of namespace Quon
