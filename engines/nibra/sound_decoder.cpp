// The sound decoder's command interpreter, bit readers and group code.

#include "nibra/sound_decoder.h"

#include "common/endian.h"

namespace Nibra {

namespace {

// Turns a command stream into PCM one buffer at a time and can pause and resume at almost any
// point of it. Starting a sound resets the read state; each fill then pays out pending silence,
// then pending data, and reads the next command only when both are used up. The byte cursor, bit
// offset, group state and sample history carry over between fills, so a buffer boundary may fall
// inside a data block or a group of codes. A byte that cannot be read sets a fault, which ends the
// fill loop.
const uint16 kBlockModeBuffer = 16000;
const uint16 kWindowModeBuffer = 20000;
const byte kSilence = 0x80;
// A coded sample refers back at most an 8-bit distance: the samples before the last 256
// are never read again, and the history keeps no more of them than a fill's worth.
const uint32 kHistoryReach = 256;
const uint32 kHistoryTrimAt = 32768;

enum {
	kCmdEnd = 0,
	kCmdData = 1,
	kCmdContinuation = 2,
	kCmdSilence = 3,
	kCmdMarker = 4,
	kCmdRepeatStart = 6,
	kCmdRepeatEnd = 7,
	kCmdRateChange = 99
};

} // End of anonymous namespace

SoundDecoder::SoundDecoder() {
}

// A null pointer counts as length 0, so it is never read through. An empty plain sound is accepted
// here and faults at its first fill, when the block is loaded.
bool SoundDecoder::soundOpen(const byte *data, uint32 length, bool compressed) {
	_data = data;
	if (!data)
		length = 0;
	if (compressed && length <= 4) {
		// The start still runs so that no read state of the previous sound is left. It clears the
		// fault and, for a compressed sound, puts the read position at 5, so both are set after
		// it.
		soundStart(length, compressed, _soundRateCode, 0);
		_soundReadPos = 0;
		_soundFault = true;
		return false;
	}
	if (compressed)
		soundStart(length, compressed, data[4], READ_LE_UINT32(data));
	else
		soundStart(length, compressed, _soundRateCode, _soundHeaderValue);
	return true;
}

// Only the read position is placed past the header; the cursor follows when the first fill loads
// its block. The cue list and the stopped flag also keep their values.
void SoundDecoder::soundStart(uint32 length, bool compressed, byte rateCode, uint32 headerValue) {
	_soundLength = length;
	_soundFault = false;
	_soundCompressed = compressed;
	_soundHistory.clear();
	_soundReadPos = _soundBytePos = _soundBlockStart = 0;
	_soundBitPos = 0;
	_soundCmdLength = 0;
	_soundDataRemaining = _soundDataRemainingAtFill = 0;
	_soundSilenceRemaining = 0;
	_soundRepeatCount = 0;
	_soundLoopPos = 0;
	_soundLoopBitPos = 0;
	_soundEnded = false;
	_soundEventStart = false;
	_soundGroupFill = 0;
	soundResetBitState();
	_soundRateCode = rateCode;
	_soundHeaderValue = headerValue;
	if (compressed)
		_soundReadPos = 5;
}

// The compressed flag, the rate code and the fault are left as they are, so they must be right
// before the next fill.
void SoundDecoder::soundRestorePosition(uint32 bytesProduced, bool ended, uint16 silenceRemaining,
                                        int32 dataRemaining, uint16 repeatCount, uint32 readPos, uint32 loopPos,
                                        uint32 length) {
	_soundLength = length;
	_soundBytesProduced = bytesProduced;
	_soundEnded = ended;
	_soundSilenceRemaining = silenceRemaining;
	_soundDataRemaining = _soundDataRemainingAtFill = dataRemaining;
	_soundRepeatCount = repeatCount;
	_soundReadPos = readPos;
	_soundLoopPos = loopPos;
	_soundBytePos = _soundBlockStart = readPos;
	_soundBitPos = 0;
	_soundLoopBitPos = 0;
	_soundGroupFill = 0;
	_soundHistory.clear();
	_cues.clear();
}

void SoundDecoder::allocBuffers(uint16 length) {
	for (Common::Array<byte> &b : _soundPcmBuffer)
		b.resize(length);
}

void SoundDecoder::freeBuffers() {
	for (Common::Array<byte> &b : _soundPcmBuffer)
		b.clear();
}

// The fault latches: a later good read does not clear it, so callers read whole fields and leave
// the check to the fill loop.
byte SoundDecoder::soundReadSourceByte(uint32 pos) {
	if (pos >= _soundLength) {
		_soundFault = true;
		return 0;
	}
	return _data[pos];
}

bool SoundDecoder::soundCopySourceRun(byte *dest, uint32 pos, uint32 count) {
	if (count == 0)
		return true;
	// Comparing count with what is left avoids the wrap that pos + count could have.
	if (pos > _soundLength || count > _soundLength - pos)
		return false;
	memcpy(dest, _data + pos, count);
	return true;
}

// The bit offset is left alone, because a compressed sound may resume in the middle of a byte.
void SoundDecoder::soundLoadBlock(uint16 chunk) {
	(void)chunk; // a sound in memory is one block
	if (_soundReadPos >= _soundLength) {
		_soundFault = true;
		return;
	}
	_soundBlockStart = _soundBytePos = _soundReadPos;
}

void SoundDecoder::soundPushCue(uint16 marker, uint32 position) {
	Cue cue = { marker, position };
	_cues.push_back(cue);
}

void SoundDecoder::pushSample(byte *dest, byte sample) {
	*dest = sample;
	_soundHistory.push_back(sample);
}

// Bits are taken from the low end. With an offset of at most 7 and n of at most 8 a field fits the
// two bytes. Example: bytes B4 01 at offset 3 with n = 2 give 0x01B4 >> 3 = 0x36, masked to 2, and
// the offset becomes 5.
uint16 SoundDecoder::soundBitRead(uint16 n) {
	const uint16 w = soundReadSourceByte(_soundBytePos) | (soundReadSourceByte(_soundBytePos + 1) << 8);
	const uint16 value = (uint16)((w >> _soundBitPos) & ((1u << n) - 1));
	_soundBitPos += n;
	_soundBytePos += _soundBitPos / 8;
	_soundBitPos %= 8;
	return value;
}

// Four bytes hold the widest field asked for here: 20 bits at offset 7 take 27 of the 32.
uint32 SoundDecoder::soundBitRead32(uint16 n) {
	uint32 w = 0;
	for (uint i = 0; i < 4; i++)
		w |= (uint32)soundReadSourceByte(_soundBytePos + i) << (8 * i);
	const uint32 value = (w >> _soundBitPos) & ((1u << n) - 1);
	_soundBytePos += n / 8;
	_soundBitPos += n % 8;
	if (_soundBitPos > 7) {
		_soundBitPos -= 8;
		_soundBytePos += 1;
	}
	return value;
}

void SoundDecoder::soundReadFreqWord(uint16 &out) {
	if (_soundCompressed) {
		out = (uint16)soundBitRead32(16);
		return;
	}
	out = soundReadSourceByte(_soundBytePos) | (soundReadSourceByte(_soundBytePos + 1) << 8);
	_soundBytePos += 2;
}

// A compressed value starts with a two-bit selector, so 1 and 2 need no further bits; other values
// take 8 or 16 more.
void SoundDecoder::soundReadParam(uint16 &out) {
	if (!_soundCompressed) {
		soundReadFreqWord(out);
		return;
	}
	switch (soundBitRead(2)) {
	case 0:
		out = 1;
		break;
	case 1:
		out = 2;
		break;
	case 2:
		out = soundBitRead(8);
		break;
	default:
		out = (uint16)soundBitRead32(16);
		break;
	}
}

void SoundDecoder::soundReadLoopEntry(uint16 &count, byte &timeConstant) {
	if (_soundCompressed) {
		count = (uint16)soundBitRead32(16);
		// Compressed silence stores no rate of its own; handing back the current code makes
		// soundSilence skip its rescaling.
		timeConstant = _soundRateCode;
		return;
	}
	count = soundReadSourceByte(_soundBytePos) | (soundReadSourceByte(_soundBytePos + 1) << 8);
	timeConstant = soundReadSourceByte(_soundBytePos + 2);
	_soundBytePos += 3;
}

uint16 SoundDecoder::soundParseCommand() {
	_soundCmdLength = 0;
	if (!_soundCompressed) {
		const byte type = soundReadSourceByte(_soundBytePos);
		const uint32 length = soundReadSourceByte(_soundBytePos + 1) |
		                      (soundReadSourceByte(_soundBytePos + 2) << 8) |
		                      ((uint32)soundReadSourceByte(_soundBytePos + 3) << 16);
		_soundBytePos += 4;
		if (type != kCmdEnd)
			_soundCmdLength = length;
		return type;
	}
	switch (soundBitRead(2)) {
	case 0:
		switch (soundBitRead(2)) {
		case 0:
			return kCmdEnd;
		// An explicit type reaches the commands that have no short code, such as repeat start.
		case 1: {
			const uint16 type = soundBitRead(8);
			_soundCmdLength = soundBitRead32(20);
			return type;
		}
		case 2:
			return kCmdRepeatEnd;
		default:
			return kCmdRateChange;
		}
	case 1:
		_soundCmdLength = soundBitRead32(20);
		return kCmdData;
	case 2:
		return kCmdSilence;
	default:
		return kCmdMarker;
	}
}

void SoundDecoder::soundBeginEvent(bool continuation) {
	_soundDataRemaining = (int32)_soundCmdLength;
	if (_soundCompressed) {
		_soundEventStart = true;
		return;
	}
	if (continuation)
		return;
	if (_soundDataRemaining < 2 || _soundBytePos + 2 > _soundLength) {
		_soundDataRemaining = 0;
		_soundFault = true;
		return;
	}
	// The block length counts the rate code and the skipped byte after it: a length of 1002 leaves
	// 1000 samples. A continuation has neither and keeps the current rate.
	_soundDataRemaining -= 2;
	_soundRateCode = soundReadSourceByte(_soundBytePos);
	_soundBytePos += 2;
}

void SoundDecoder::soundSilence() {
	uint16 count;
	byte timeConstant;
	soundReadLoopEntry(count, timeConstant);
	if (_version3 && _soundRateCode == 0)
		_soundRateCode = timeConstant;
	if (timeConstant != _soundRateCode) {
		// The count is in samples of the stored rate; the stream plays at the current one.
		const uint32 current = soundCalcSampleRate(_soundRateCode);
		// Example: 1000 samples stored with code 131 are at 1000000 / 125 = 8000 Hz; at a current
		// 11025 Hz they become 1378, the same time. The divisor is at least 1, since the code is a
		// byte.
		const uint32 stored = 1000000 / (256 - timeConstant);
		count = (uint16)((uint32)count * current / stored);
	}
	_soundSilenceRemaining = count;
}

void SoundDecoder::soundSaveLoopPosition() {
	_soundLoopPos = _soundBytePos;
	if (_soundCompressed)
		_soundLoopBitPos = _soundBitPos;
}

// Loading the block moves its start as well, so the advance at the end of the fill is counted from
// the loop and not from where the fill began.
void SoundDecoder::soundSeekToLoop(uint16 chunk) {
	_soundReadPos = _soundLoopPos;
	soundLoadBlock(chunk);
	if (_soundCompressed)
		_soundBitPos = _soundLoopBitPos;
}

void SoundDecoder::soundAdvancePlayPosition() {
	_soundReadPos += (uint16)(_soundBytePos - _soundBlockStart);
	// The next fill starts a new block; an ended sound loads none, so its position stays.
	_soundBlockStart = _soundBytePos;
}

void SoundDecoder::soundResetBitState() {
	_soundDistance = 1;
	_soundWidth = 4;
}

// The group fill counts the samples taken from the open group, and 32 means none is open. Example:
// a new event filling 16000 bytes takes one literal, 499 full groups and 31 samples of the next;
// the following call takes the last sample of that group without reading a header.
void SoundDecoder::soundCopyPcm(byte *dest, uint16 count) {
	if (!_soundCompressed) {
		if (soundCopySourceRun(dest, _soundBytePos, count)) {
			_soundBytePos += count;
			return;
		}
		for (int i = 0; i < count; i++)
			dest[i] = soundReadSourceByte(_soundBytePos++);
		return;
	}
	if (_soundEventStart) {
		_soundEventStart = false;
		soundResetBitState();
		_soundGroupFill = 32;
		if (count > 0) {
			pushSample(dest++, soundReadSampleByte());
			count--;
		}
	} else if (_soundGroupFill < 32 && count > 0) {
		const uint16 k = MIN<uint16>(32 - _soundGroupFill, count);
		soundDecodeBits(dest, k, false);
		dest += k;
		_soundGroupFill += k;
		count -= k;
	}
	while (count > 0) {
		const uint16 k = MIN<uint16>(32, count);
		soundDecodeBits(dest, k, true);
		dest += k;
		_soundGroupFill = k;
		count -= k;
	}
}

// Width and distance stay in force until a header changes them or a new event resets them, so a
// header may be as short as its flag bits.
void SoundDecoder::soundDecodeBits(byte *dest, uint16 count, bool withHeader) {
	if (!dest || count == 0)
		return;
	if (withHeader) {
		if (soundBitRead(1))
			_soundWidth = (byte)soundBitRead(3);
		if (_soundWidth != 0 && soundBitRead(1)) {
			if (_distanceReading == kDistanceEightBits) {
				_soundDistance = soundBitRead(8);
			} else {
				// Eight bits are the distance; the cursor moves over seven of them.
				const uint32 bytePos = _soundBytePos;
				const uint16 bitPos = _soundBitPos;
				_soundDistance = soundBitRead(8);
				_soundBytePos = bytePos + (bitPos + 7) / 8;
				_soundBitPos = (bitPos + 7) % 8;
			}
		}
	}
	uint32 b = _soundBytePos;
	uint32 o = _soundBitPos;
	// Width 0 means plain 8-bit samples; the bit offset stays the same from one to the next.
	if (_soundWidth == 0) {
		b += o / 8;
		o %= 8;
		for (int i = 0; i < count; i++) {
			const uint16 w = soundReadSourceByte(b) | (soundReadSourceByte(b + 1) << 8);
			pushSample(dest + i, (byte)(w >> o));
			b++;
		}
		_soundBytePos = b;
		_soundBitPos = (uint16)o;
		return;
	}
	const uint32 size = _soundHistory.size();
	// The reference moves on with each sample pushed, so a distance shorter than the group reaches
	// samples made in this same call. A distance of 0 stays just past the newest sample and reads
	// as silence.
	uint32 ref = size >= _soundDistance ? size - _soundDistance : 0;
	const uint32 width = _soundWidth;
	const uint32 mask = (1u << width) - 1;
	const int bias = 1 << (width - 1);
	if (b & 1) {
		b--;
		o += 8;
	}
	uint32 window = 0;
	for (uint i = 0; i < 4; i++)
		window |= (uint32)soundReadSourceByte(b + i) << (8 * i);
	for (int i = 0; i < count; i++) {
		// After this step the offset is at most 15, so a 7-bit code and an 8-bit literal end by
		// bit 30 and fit the window without another refill.
		if (o >= 16) {
			b += 2;
			o -= 16;
			window = (window >> 16) | ((uint32)soundReadSourceByte(b + 2) << 16) |
			         ((uint32)soundReadSourceByte(b + 3) << 24);
		}
		const uint32 code = (window >> o) & mask;
		o += width;
		byte sample;
		// Code 0 is an escape: the next eight bits are the sample itself.
		if (code == 0) {
			sample = (byte)(window >> o);
			o += 8;
		} else {
			const byte reference = ref < _soundHistory.size() ? _soundHistory[ref] : kSilence;
			// At width 4 the bias is 8, so codes 1 to 15 are steps of -7 to +7: code 10 on a
			// reference of 128 gives 130. The sum wraps as a byte.
			sample = (byte)(reference + (int)code - bias);
		}
		pushSample(dest + i, sample);
		ref++;
	}
	_soundBytePos = b + o / 8;
	_soundBitPos = (uint16)(o % 8);
}

void SoundDecoder::soundFillPcmBuffer(uint16 index, uint16 count) {
	if (index > 1 || _soundStopped)
		return;
	const uint16 bufferLength = _blockMode ? kBlockModeBuffer : kWindowModeBuffer;
	Common::Array<byte> &buffer = _soundPcmBuffer[index];
	if (buffer.size() != bufferLength)
		buffer.resize(bufferLength);
	const uint16 fill = _blockMode ? MIN(count, bufferLength) : kWindowModeBuffer;
	// The state is saved before the block is loaded and anything is decoded, so it describes the
	// start of this buffer.
	if (_blockMode)
		soundSaveBufferState(index);
	if (!_soundEnded)
		soundLoadBlock(bufferLength);
	// No reference into the history is held between fills: it can lose its old samples here.
	if (_soundHistory.size() >= kHistoryTrimAt)
		_soundHistory.erase(_soundHistory.begin(), _soundHistory.end() - kHistoryReach);
	uint32 pos = 0;
	uint32 left = fill;
	while (left > 0 && !_soundFault) {
		uint32 n = 0;
		// After the end the rest of this buffer, and each later one, is filled with silence.
		if (_soundEnded)
			_soundSilenceRemaining = (uint16)fill;
		if (_soundSilenceRemaining > 0) {
			n = MIN<uint32>(_soundSilenceRemaining, left);
			_soundSilenceRemaining -= n;
			memset(&buffer[pos], kSilence, n);
			// Silence enters the history too, because distances count output samples, whichever
			// command made them.
			if (_soundCompressed)
				for (uint32 i = 0; i < n; i++)
					_soundHistory.push_back(kSilence);
		} else if (_soundDataRemaining > 0) {
			n = MIN<uint32>(left, (uint32)_soundDataRemaining);
			_soundDataRemaining -= n;
			soundCopyPcm(&buffer[pos], (uint16)n);
		}
		if (n > 0) {
			pos += n;
			left -= n;
			_soundBytesProduced += n;
			continue;
		}
		const uint16 type = soundParseCommand();
		switch (type) {
		case kCmdEnd:
			soundPushCue(0, _soundBytesProduced);
			_soundEnded = true;
			break;
		case kCmdData:
		case kCmdContinuation:
			soundBeginEvent(type == kCmdContinuation);
			break;
		case kCmdSilence:
			soundSilence();
			break;
		case kCmdMarker: {
			uint16 marker;
			soundReadParam(marker);
			soundPushCue(marker, _soundBytesProduced);
			break;
		}
		case kCmdRepeatStart:
			soundReadFreqWord(_soundRepeatCount);
			soundSaveLoopPosition();
			break;
		case kCmdRepeatEnd:
			// A count of 2 plays the passage three times: once on the way in and once for each
			// jump back. Counts from 0x8000 up are negative here and do not jump.
			if ((int16)_soundRepeatCount > 0) {
				_soundRepeatCount--;
				soundSeekToLoop(bufferLength);
			}
			break;
		case kCmdRateChange:
			if (_soundCompressed)
				_soundRateCode = (byte)soundBitRead(8);
			else
				_soundRateCode = soundReadSourceByte(_soundBytePos++);
			break;
		default:
			// Plain blocks of another type (text, extended) are skipped whole.
			if (!_soundCompressed)
				_soundBytePos += _soundCmdLength;
			break;
		}
	}
	_soundDataRemainingAtFill = _soundDataRemaining;
	soundAdvancePlayPosition();
}

uint32 SoundDecoder::soundCalcSampleRate(byte &code) {
	uint32 rate = 0;
	uint32 hundredths = 0, blocks = 0;
	// In window mode the measured speed replaces the nominal one: 20000 bytes a buffer times 100
	// hundredths is the 2000000. Two buffers in 363 hundredths give 11019, which snaps to 11025.
	if (!_blockMode && soundClockCounters(hundredths, blocks) && hundredths != 0 && blocks != 0)
		rate = blocks * 2000000u / hundredths;
	else
		rate = 1000000 / (256 - code);
	// Nominal rates land near the standard ones: code 0xA5 gives 1000000 / 91 = 10989 and 0xD3
	// gives 22222. The code is changed with the rate, so the caller's stored code may differ
	// afterwards.
	if (rate > 10000 && rate < 12000) {
		rate = 11025;
		code = 0xA5;
	} else if (rate > 20000 && rate < 24000) {
		rate = 22050;
		code = 0xD3;
	}
	return rate;
}

} // End of namespace Nibra
