/*
 * Turns an audio file into a playable stream: FCMP data is decoded to raw PCM in memory, anything
 * else goes to the WAV reader. decodeStartupAudioStream reads the header, settles the byte count,
 * decodes, applies the warm-up treatment and hands the buffer to the raw stream. The decoder
 * carries its predictor and step index through the input, so a sound has to be decoded from its
 * start in one call.
 */
#include "quorvaine/fcmp.h"

#include "audio/audiostream.h"
#include "audio/decoders/raw.h"
#include "audio/decoders/wave.h"
#include "common/endian.h"
#include "common/ptr.h"

#include "quorvaine/resource_manager.h"

#include <new>
#include <stdlib.h>
#include <string.h>

namespace Quorvaine {

namespace {

const int16 kImaStepTable[89] = {
	7, 8, 9, 10, 11, 12, 13, 14, 16, 17,
	19, 21, 23, 25, 28, 31, 34, 37, 41, 45,
	50, 55, 60, 66, 73, 80, 88, 97, 107, 118,
	130, 143, 157, 173, 190, 209, 230, 253, 279, 307,
	337, 371, 408, 449, 494, 544, 598, 658, 724, 796,
	876, 963, 1060, 1166, 1282, 1411, 1552, 1707, 1878, 2066,
	2272, 2499, 2749, 3024, 3327, 3660, 4026, 4428, 4871, 5358,
	5894, 6484, 7132, 7845, 8630, 9493, 10442, 11487, 12635, 13899,
	15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767
};

// Indexed by the whole 4-bit code. Bit 8 is only the sign, so both halves are equal.
const int8 kImaIndexTable[16] = { -1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8 };

// Both limits count output bytes, not samples: 100 bytes are 50 samples at 16 bits but 100 samples
// at 8 bits.
const uint32 kMusicSilentBytes = 100;
const uint32 kSoundDroppedBytes = 500;

} // End of anonymous namespace

void decodeFcmpAdpcm(const byte *in, uint32 count, uint bits, byte *out) {
	int32 predictor = 0;
	int32 index = 0;
	int32 step = kImaStepTable[0];
	for (uint32 k = 0; k < count * 2; k++) {
		const byte code = (k & 1) ? (in[k >> 1] >> 4) : (in[k >> 1] & 0x0F);
		// From the start state the step is 7, so code 7 gives 0 + 7 + 3 + 1 = 11 and raises the
		// index to 8, where the step is 16. Code 15 gives -11 and the same new step.
		int32 diff = step >> 3;
		if (code & 4)
			diff += step;
		if (code & 2)
			diff += step >> 1;
		if (code & 1)
			diff += step >> 2;
		if (code & 8)
			diff = -diff;
		predictor = CLIP<int32>(predictor + diff, -32768, 32767);
		if (bits == 16) {
			WRITE_LE_UINT16(out + k * 2, (uint16)(int16)predictor);
		} else {
			// Keeps the high byte and flips its top bit to make it unsigned: -32768 becomes 0, 0
			// becomes 128 and 32767 becomes 255.
			out[k] = (byte)(((predictor >> 8) & 0xFF) ^ 0x80);
		}
		index = CLIP<int32>(index + kImaIndexTable[code], 0, 88);
		step = kImaStepTable[index];
	}
}

uint32 applyFcmpWarmup(byte *buffer, uint32 size, FcmpWarmupMode mode) {
	if (!buffer || size == 0)
		return size;
	if (mode == kFcmpWarmupMusic) {
		memset(buffer, 0, MIN(size, kMusicSilentBytes));
		return size;
	}
	if (size <= kSoundDroppedBytes) {
		memset(buffer, 0, size);
		return size;
	}
	// The two ranges can overlap, hence memmove. A 600-byte sound keeps its last 100 bytes.
	memmove(buffer, buffer + kSoundDroppedBytes, size - kSoundDroppedBytes);
	return size - kSoundDroppedBytes;
}

Audio::AudioStream *decodeStartupAudioStream(Common::SeekableReadStream *stream, FcmpWarmupMode mode) {
	if (!stream)
		return nullptr;
	Common::ScopedPtr<Common::SeekableReadStream> file(stream);

	const int64 fileSize = file->size();
	byte header[kFcmpHeaderSize];
	bool isFcmp = false;
	if (fileSize >= (int64)kFcmpHeaderSize && file->seek(0) && file->read(header, kFcmpHeaderSize) == kFcmpHeaderSize)
		isFcmp = memcmp(header, "FCMP", 4) == 0;
	if (!isFcmp) {
		file->seek(0);
		return Audio::makeWAVStream(file.release(), DisposeAfterUse::YES);
	}

	const uint32 dataLength = READ_LE_UINT32(header + 4);
	const uint32 sampleRate = READ_LE_UINT32(header + 8);
	const uint bits = READ_LE_UINT16(header + 12);
	const int64 available64 = fileSize - (int64)kFcmpHeaderSize;
	const uint32 available = available64 > 0x3FFFFFFF ? 0x3FFFFFFF : (uint32)available64;
	// The header's length counts only if it is nonzero and fits the file: with 986 bytes after the
	// header, 400 gives 400, while 0 or 5000 gives 986.
	const uint32 count = (dataLength != 0 && dataLength <= available) ? dataLength : available;

	// The rate must also fit the raw stream's int; the byte count is limited so that the
	// output size (4 bytes per input byte) cannot overflow.
	if (sampleRate == 0 || sampleRate > 0x7FFFFFFF || (bits != 8 && bits != 16) || count == 0)
		return nullptr;
	if (!file->seek(kFcmpHeaderSize))
		return nullptr;

	Common::ScopedPtr<byte, Common::FreeDeleter> input((byte *)malloc(count));
	if (!input)
		throw std::bad_alloc();
	if (file->read(input.get(), count) != count)
		return nullptr;
	const uint32 outSize = count * (bits / 4);
	Common::ScopedPtr<byte, Common::FreeDeleter> output((byte *)malloc(outSize));
	if (!output)
		throw std::bad_alloc();
	decodeFcmpAdpcm(input.get(), count, bits, output.get());
	input.reset();
	const uint32 finalSize = applyFcmpWarmup(output.get(), outSize, mode);
	file.reset();

	const byte flags = bits == 16 ? (byte)(Audio::FLAG_16BITS | Audio::FLAG_LITTLE_ENDIAN) : (byte)Audio::FLAG_UNSIGNED;
	// The raw stream releases the buffer with free(), so it has to come from malloc.
	return Audio::makeRawStream(output.release(), finalSize, (int)sampleRate, flags, DisposeAfterUse::YES);
}

Audio::AudioStream *openStartupAudioStream(ResourceManager &resources, const Common::String &name, FcmpWarmupMode mode) {
	return decodeStartupAudioStream(resources.openFile(name), mode);
}

} // End of namespace Quorvaine
