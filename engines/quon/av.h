#ifndef QUON_AV_H
#define QUON_AV_H

// The PC animation files (".av"): a table of stream offsets behind "MAP ", then streams of
// packets (a four-character type, a big-endian size, the data and a pad byte after odd sizes)
// up to an "EOR " packet. The reader keeps one stream's packets in a ring buffer and hands
// pictures, palettes and triggers out in step with the sound that has been played.

#include "common/array.h"
#include "common/types.h"

namespace Common {
class File;
}

namespace Quon {

inline constexpr uint32 avTag(char a, char b, char c, char d) {
	return ((uint32)(byte)a << 24) | ((uint32)(byte)b << 16) | ((uint32)(byte)c << 8) | (uint32)(byte)d;
}

enum AVPacketType : uint32 {
	kAVMap = avTag('M', 'A', 'P', ' '),
	kAVEnd = avTag('E', 'O', 'R', ' '),
	kAVSound = avTag('A', '2', '2', '8'),
	kAVFrame = avTag('R', 'L', '7', ' '),
	kAVFrameTransparent = avTag('R', 'L', '7', 'F'),
	kAVKeyFrame = avTag('r', 'l', '7', ' '),
	kAVKeyFrameTransparent = avTag('r', 'l', '7', 'f'),
	kAVBackground = avTag('R', 'L', '7', 'B'),
	kAVPalette = avTag('P', 'L', 'T', 'E'),
	kAVPaletteFront = avTag('P', 'L', 'T', 'F'),
	kAVPaletteBack = avTag('P', 'L', 'T', 'B'),
	kAVTrigger = avTag('T', 'R', 'G', 'R')
};

// An open animation file.
struct RTFResource {
	Common::File *file = nullptr;
	uint32 *offsets = nullptr;  // the decoded stream offsets (into table)
	int16 count = 0;            // streams
	byte *rawTable = nullptr;   // the table as read, from the platform layer's allocator
	Common::Array<uint32> table;

	void reserveTableSize(int16 entries) {
		table.resize(entries > 0 ? (uint)entries : 0);
		offsets = table.empty() ? nullptr : &table[0];
	}
};

// One packet read ahead into the ring buffer.
struct RTFPacket {
	uint32 type = 0;
	uint32 blockSize = 0;  // bytes it takes in the ring
	uint32 size = 0;
	byte *data = nullptr;  // inside the ring
	int16 lateness = 0;
	int16 queuedSound = 0;
	uint16 duration = 0;   // tenths of a second
	uint16 timestamp = 0;  // sound read up to and including this packet, in tenths
	RTFPacket *next = nullptr;
	byte *block = nullptr;
};

// The reader of the one stream being played.
struct RTFReaderState {
	Common::File *file = nullptr;
	uint32 bytesLeft = 0;
	byte inPacket = 0;
	RTFPacket *packet = nullptr;
	byte *ringBase = nullptr;
	byte *writePos = nullptr;
	uint32 ringSize = 0;
	uint32 freeBytes = 0;
	uint32 lowMark = 0;
	uint32 highMark = 0;
	uint32 skippedTail = 0;
	byte reading = 0;
	uint16 playedTime = 0;
	uint16 queuedTotal = 0;
	RTFPacket *handedOut = nullptr;
	RTFPacket *pendingSound = nullptr;
	RTFPacket *oldestSound = nullptr;
	RTFPacket *queueTail = nullptr;
	RTFPacket *queueHead = nullptr;
	int16 queueCount = 0;
	int16 soundBuffers = 0;
	int16 queuedSoundTime = 0;
	uint32 filePos = 0;
	byte prefill = 0;
	uint32 headerType = 0;
	uint32 headerSize = 0;
};

} // End of namespace Quon

#endif
