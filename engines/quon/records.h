#ifndef QUON_RECORDS_H
#define QUON_RECORDS_H

// Plain device and input records shared by the engine object and the CD-i player emulation.
// They mirror the control blocks of the CD-i player's operating system, live in the machine's
// own byte order and are never written to a file. Every record starts all zero.

#include "common/types.h"

namespace Quon {

// Builds a four-character tag word; the first character is the high byte.
constexpr uint32 makeTag(char a, char b, char c, char d) {
	return ((uint32)(byte)a << 24) | ((uint32)(byte)b << 16) | ((uint32)(byte)c << 8) | (uint32)(byte)d;
}

const uint32 kTagFile = makeTag('F', 'I', 'L', 'E');
const uint32 kTagBuffer = makeTag('B', 'U', 'F', 'R');
const uint32 kTagBufferSet = makeTag('B', 'S', 'E', 'T');
const uint32 kTagChannel = makeTag('C', 'H', 'A', 'N');
const uint32 kTagDecoder = makeTag('D', 'C', 'D', 'R');

typedef void (*IntNodeCallback)();

// One per-field callback of the engine's list.
struct IntNode {
	enum {
		kFlagDisabled = 1,    // skipped
		kFlagEveryField = 2   // fires every field without counting down
	};
	IntNode *next = nullptr;
	IntNodeCallback callback = nullptr;
	int16 countdown = 0;
	int16 reload = 0;
	uint16 flags = 0;
	// The callback writes plane memory only through calls that count their writes; the writes
	// of any other are counted after it.
	bool countsItsWrites = false;
};

// The field counters.
struct IntState {
	int32 ticks = 0;
	int32 tickStep = 0;
	int16 count = 0;
	int16 countStep = 0;
	int16 fieldCount = 0;
	int16 countdown = 0;
	int16 countdownReload = 0;
};

// The box-drawing parameters of quickBox.
struct DrawInfo {
	int16 color = 0;
	int16 x = 0;
	int16 y = 0;
};

// The state of one pointing device.
struct ControllerData {
	int16 mode = 0;       // bit 1: absolute positions, no re-centring
	uint32 path = 0;
	uint32 lastX = 0;
	uint32 lastY = 0;
	int16 restX = 0;
	int16 restY = 0;
	byte button1 = 0;
	byte button2 = 0;
};

// What a controller read returns.
struct ControllerRecord {
	enum {
		kRight = 1,
		kLeft = 2,
		kDown = 4,
		kUp = 8
	};
	int16 direction = 0;
	int16 directionBits = 0;
	int16 dx = 0;
	int16 dy = 0;
	byte button1 = 0;
	byte button2 = 0;
	byte spare[2] = { 0, 0 };
};

// Completion status of an asynchronous stream, seek or sound operation.
struct DsStatBlock {
	uint16 status = 0;  // bit 0: completed
	uint16 signal = 0;  // 0: none
};

// One entry of a play control list: a buffer that takes the sectors of one channel.
struct DsPcl {
	byte flags = 0;     // bit 0: buffer full
	byte spare = 0;
	byte subMode = 0;   // of the last sector stored
	byte coding = 0;
	uint16 signal = 0;  // raised when the buffer becomes full (0: none)
	DsPcl *next = nullptr;
	byte *buffer = nullptr;
	uint32 sectors = 0; // capacity in sectors
	uint32 spare2 = 0;
	int16 spare3 = 0;
	uint32 stored = 0;  // bytes stored so far
};

// The play control block of one stream play.
struct DsPcb {
	enum {
		kStatusEnded = 0x100,
		kStatusFailed = 0x8000
	};
	uint16 status = 0;  // low byte: sub-mode of the last sector taken
	uint16 signal = 0;  // raised at record ends, triggers and the end; the error code after a failure
	int32 records = 0;  // records still to play
	uint32 channels = 0;
	uint16 audioChannels = 0; // audio channels played straight to the loudspeaker
	DsPcl **videoList = nullptr; // 32 entries
	DsPcl **audioList = nullptr; // 16 entries
	DsPcl **dataList = nullptr;  // 32 entries
};

struct DsBuffer;
typedef void (*DsBufferDone)(uint32 reason, DsBuffer *buffer);

// A caller-supplied stream buffer.
struct DsBuffer {
	uint32 tag = 0;
	DsBuffer *next = nullptr;
	byte *data = nullptr;
	uint32 size = 0;
	// The bytes data holds: its size, or for a buffer of size 0, which takes each buffer-full
	// the size list gives, what its owner set aside for it. No buffer-full larger is taken.
	uint32 room = 0;
	DsBufferDone done = nullptr;
	uint32 user = 0;
	byte status = 0;    // the list entry's flags when the buffer was completed
	byte coding = 0;
};

// Three buffer chains played together: video, audio and data.
struct DsBufferSet {
	uint32 tag = 0;
	DsBuffer *chains[3] = { nullptr, nullptr, nullptr };
};

// The reader of a record map's run-length list of sector counts.
struct DsDecoder {
	uint32 tag = 0;
	const byte *cursor = nullptr;
	const byte *end = nullptr; // the end of the map the list lies in
	byte kind = 0;     // 1 video, 2 audio, 3 data
	byte literal = 0;  // 1: the current run is literal
	byte mpeg = 0;     // every item is one sector
	int16 runLeft = 0;
	int16 listLeft = 0;
	int16 path = -1;   // the file the map was read from, which a damaged list is told of
};

// One channel of a disc stream play.
struct DsChannel {
	uint32 tag = 0;
	int16 number = 0;
	const byte *label = nullptr;
	DsPcl pcls[3][3];   // [kind][entry]: video, audio, data
	DsPcl *current[3] = { nullptr, nullptr, nullptr };
	DsBuffer *buffer[3] = { nullptr, nullptr, nullptr };
	DsBuffer *nextBuffer[3] = { nullptr, nullptr, nullptr };
	DsDecoder decoders[3];
};

// An open disc stream file.
struct DsFile {
	uint32 tag = 0;     // "FILE" while open
	int16 path = 0;
	byte *dataRecord = nullptr;
	byte *maps[32] = {};
	// Bytes read into the data record and into each loaded map.
	uint32 dataRecordSize = 0;
	uint32 mapSizes[32] = {};
};

// A CD-i sound map descriptor as the audio device keeps it.
struct SoundmapDesc {
	uint16 id = 0;
	uint16 loopStart = 0;    // group numbers, the end included
	uint16 loopEnd = 0;
	uint16 loopCount = 0;    // 0: no loop
	uint16 loopsLeft = 0;
	byte *data = nullptr;    // the first sound group
	uint32 size = 0;         // bytes
	byte *current = nullptr; // the first group of the run queued last
	uint16 groupCount = 0;
	uint16 currentGroup = 0;
	byte coding = 0;
};

typedef void (*FhAudioDone)(int32 argument);

// One queued block of one mixer channel.
struct FhAudioSlot {
	byte *data = nullptr;    // the next bytes to take
	int16 stepsLeft = 0;     // 0: the slot is free
	uint32 blockId = 0;
	FhAudioDone callback = nullptr;
	int32 argument = 0;
};

// One timed alarm.
struct AlarmEntry {
	uint32 id = 0;       // 0: free
	uint32 signal = 0;
	uint32 interval = 0; // milliseconds
	uint32 due = 0;
};

} // End of namespace Quon

#endif
