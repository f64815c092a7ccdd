#include "veltrink/util.h"

namespace Veltrink {

namespace {

// The generator works on the numeric high and low bytes of its two words, so the sequence is
// the same whatever the machine's byte order.
uint16 rndC1 = 0; // the last result
uint16 rndC2 = 0; // the running counter

inline uint8 hi(uint16 v) { return (uint8)(v >> 8); }
inline uint8 lo(uint16 v) { return (uint8)(v & 0xFF); }
inline uint16 word(uint8 h, uint8 l) { return (uint16)((h << 8) | l); }

const uint8 kEndCode = 0x1F;

} // End of anonymous namespace

int Util::decodeSCDData(const uint8 *src, uint32 srcSize, uint8 *dst, uint32 dstSize) {
	uint32 in = 0;
	uint32 out = 0;
	uint8 flags = 0;
	int itemsLeft = 0;
	for (;;) {
		if (itemsLeft == 0) {
			if (in >= srcSize)
				return -1;
			flags = src[in++];
			itemsLeft = 8;
		}
		const bool coded = (flags & 1) != 0;
		flags >>= 1;
		itemsLeft--;
		if (in >= srcSize)
			return -1;
		const uint8 c = src[in++];
		if (!coded) {
			if (out >= dstSize)
				return -1;
			dst[out++] = c;
			continue;
		}
		if (c == kEndCode)
			return (int)out;
		uint32 length;
		uint32 distance;
		if (c >= 0xC0) {
			// A run of literal bytes.
			length = (c - 0xC0) + 8;
			if (srcSize - in < length || dstSize - out < length)
				return -1;
			for (uint32 i = 0; i < length; i++)
				dst[out++] = src[in++];
			continue;
		} else if (c >= 0x80) {
			length = (c >> 4) - 6;
			distance = c & 0x0F;
		} else {
			if (in >= srcSize)
				return -1;
			length = (c & 0x1F) + 3;
			distance = ((c >> 5) & 3) * 256 + src[in++];
		}
		// The source may overlap the bytes being written; it must lie inside what was written.
		if (distance == 0 || distance > out || dstSize - out < length)
			return -1;
		for (uint32 i = 0; i < length; i++, out++)
			dst[out] = dst[out - distance];
	}
}

uint8 Util::toBCD(uint8 v) {
	return (uint8)((v / 10) * 16 + v % 10);
}

uint8 Util::fromBCD(uint8 b) {
	return (uint8)((b / 16) * 10 + b % 16);
}

uint32 Util::makeBCDTimeStamp(uint32 ms, BCDResolution resolution) {
	const uint32 hours = toBCD((uint8)((ms / 3600000) % 24));
	const uint32 minutes = toBCD((uint8)((ms / 60000) % 60));
	const uint32 seconds = toBCD((uint8)((ms / 1000) % 60));
	const uint32 frames = toBCD((uint8)(((ms % 1000) * 75) / 1000));
	if (resolution == kBCDHoursMinutesSeconds)
		return (hours << 24) | (minutes << 16) | (seconds << 8);
	return (minutes << 24) | (seconds << 16) | (frames << 8);
}

uint32 Util::decodeBCDTimeStamp(uint32 stamp, BCDResolution resolution) {
	uint32 ms = 0;
	stamp >>= 8;
	if (resolution == kBCDMinutesSecondsFrames) {
		// 13.5 ms a frame when decoding, although encoding counts 75 frames a second.
		ms += fromBCD((uint8)(stamp & 0xFF)) * 27 / 2;
		stamp >>= 8;
	}
	ms += fromBCD((uint8)(stamp & 0xFF)) * 1000;
	stamp >>= 8;
	ms += fromBCD((uint8)(stamp & 0xFF)) * 60000;
	stamp >>= 8;
	if (resolution == kBCDHoursMinutesSeconds)
		ms += fromBCD((uint8)(stamp & 0xFF)) * 3600000;
	return ms;
}

void Util::rngReset() {
	rndC1 = 0;
	rndC2 = 0;
}

uint16 Util::rngMakeNumber() {
	rndC1 = word((uint8)(hi(rndC1) + lo(rndC1)), lo(rndC1));
	rndC1 = (uint16)(rndC1 + rndC2);
	rndC1 = (uint16)(rndC1 + word(lo(rndC2), hi(rndC2)));
	if (hi(rndC2) + lo(rndC2) > 255)
		rndC1 = (uint16)(rndC1 + 1);
	rndC2 = word((uint8)(hi(rndC2) + lo(rndC2)), lo(rndC2));
	if (rndC2 == 0xFFFF)
		rndC1 = (uint16)(rndC1 + 1);
	rndC2 = (uint16)(rndC2 + 1);
	return rndC1;
}

uint16 Util::rngGetNumberFromRange(uint16 low, uint16 range) {
	const int32 product = (int32)((uint32)range * (uint32)rngMakeNumber());
	return (uint16)(low + (product >> 16));
}

} // End of namespace Veltrink
