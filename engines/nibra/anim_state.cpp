// The animation's record in a packed environment (103 bytes for a gulvern file, 104 for an
// older one) and what unpacking it rebuilds: the stream position, the sound storage replayed
// from the stream, and the sound source refilled from the storage or the file.

#include "common/endian.h"
#include "common/textconsole.h"

#include "nibra/nibra.h"
#include "nibra/sound_stream.h"

namespace Nibra {

namespace {

// Packs the animation into a fixed little-endian record and rebuilds it by reading the file's
// commands again, so the record carries neither sound bytes nor the rectangle table. Unpacking
// reads the fields, sets the stream cursor, then replays the commands from the animation's start
// up to that cursor, so the cursor must be set first. Each command opens with a two-byte code and
// a size that counts its own header: 8 bytes with a 32-bit size in a gulvern file, 4 bytes with a
// 16-bit size in an older one. Replay problems end in error(), while the sound refill only sets
// the streamer's fault.
const uint16 kCmdFrame = 0x5246; // "FR"
const uint16 kCmdSound = 0x4356; // "VC"
const uint16 kCmdRects = 0x5842; // "BX"
const uint16 kCmdEnd = 0x2145;   // "E!"

// Field offsets of the two layouts: the older one has the picture-held byte at 21.
struct AnimRecordLayout {
	uint32 ready, frameKey, hasSound, actorId, drawTime, presentTime, counter, stored, streamPos, window;
};
// The chunk window comes last at ten bytes an entry, so six entries run from 43 to 103 in the
// gulvern record and from 44 to 104 in the older one.
const AnimRecordLayout kGulvernLayout = { 21, 22, 24, 25, 27, 29, 31, 35, 39, 43 };
const AnimRecordLayout kOlderLayout = { 22, 23, 25, 26, 28, 30, 32, 36, 40, 44 };

} // End of anonymous namespace

uint32 NibraEngine::animRecordSize() const {
	return _animGulvern ? kAnimRecordGulvern : kAnimRecordOlder;
}

// The caller's buffer must hold animRecordSize() bytes. Offsets 0 to 20 are the same in both
// layouts; past them each field goes through the layout table.
void NibraEngine::animFilePackState(byte *dst) {
	const AnimRecordLayout &l = _animGulvern ? kGulvernLayout : kOlderLayout;
	memset(dst, 0, animRecordSize());
	memcpy(dst, _animHeader, 16);
	WRITE_LE_UINT16(dst + 16, _animIndex);
	WRITE_LE_UINT16(dst + 18, _animTick);
	dst[20] = _animActive ? 1 : 0;
	if (!_animGulvern)
		dst[21] = _animPixels.empty() ? 0 : 1;
	dst[l.ready] = _animReady;
	WRITE_LE_UINT16(dst + l.frameKey, _animFrameKey);
	dst[l.hasSound] = _animHasSound;
	WRITE_LE_UINT16(dst + l.actorId, _animActorId);
	WRITE_LE_UINT16(dst + l.drawTime, (uint16)_animDrawTime);
	WRITE_LE_UINT16(dst + l.presentTime, (uint16)_animPresentTime);
	WRITE_LE_UINT32(dst + l.counter, _midiDriver ? _midiDriver->getVocCounter() : 0);
	// In the older layout this is the length of the storage itself, which unpacking uses as the
	// target when it rebuilds the storage.
	WRITE_LE_UINT32(dst + l.stored, _animGulvern ? _animStoredBytes : _animStorage.size());
	WRITE_LE_UINT32(dst + l.streamPos, _animStreamPos);
	for (uint i = 0; i < kAnimChunkWindow; i++) {
		byte *e = dst + l.window + 10 * i;
		WRITE_LE_UINT32(e, _animChunkStreamOffset[i]);
		WRITE_LE_UINT32(e + 4, _animChunkStorageOffset[i]);
		WRITE_LE_UINT16(e + 8, _animChunkLength[i]);
	}
}

// Shuts the running animation down before any field is overwritten. The file must already be open,
// since _animGulvern picks the layout and the start offsets decide whether the index is valid.
void NibraEngine::animFileUnpackState(const byte *src) {
	animFrameShutdown(true);
	const AnimRecordLayout &l = _animGulvern ? kGulvernLayout : kOlderLayout;
	memcpy(_animHeader, src, 16);
	_animIndex = READ_LE_UINT16(src + 16);
	_animTick = READ_LE_UINT16(src + 18);
	// An animation the open file does not hold cannot play on.
	_animActive = src[20] != 0 && _animIndex < _animStartOffsets.size();
	_animStoredBytes = _animGulvern ? READ_LE_UINT32(src + l.stored) : 0;
	_animReady = src[l.ready];
	_animFrameKey = READ_LE_UINT16(src + l.frameKey);
	_animHasSound = src[l.hasSound];
	_animActorId = READ_LE_UINT16(src + l.actorId);
	// Held as the measure holds them: a record saved after a presentation across a stall may
	// hold minutes, or a time wrapped round below 0.
	_animDrawTime = CLIP<int16>((int16)READ_LE_UINT16(src + l.drawTime), -kAnimMaxMeasuredTime, kAnimMaxMeasuredTime);
	_animPresentTime = CLIP<int16>((int16)READ_LE_UINT16(src + l.presentTime), -kAnimMaxMeasuredTime, kAnimMaxMeasuredTime);
	// The highest storage offset any window entry reaches. It has to be worked out here, because
	// animFileRebuildStorage zeroes the window before filling it again. Chunks at 0 and 4000, each
	// 4000 long, give 8000.
	uint32 end = 0;
	for (uint i = 0; i < kAnimChunkWindow; i++) {
		const byte *e = src + l.window + 10 * i;
		_animChunkStreamOffset[i] = READ_LE_UINT32(e);
		_animChunkStorageOffset[i] = READ_LE_UINT32(e + 4);
		_animChunkLength[i] = READ_LE_UINT16(e + 8);
		end = MAX<uint32>(end, _animChunkStorageOffset[i] + _animChunkLength[i]);
	}
	// Without an actor the fields are restored but the picture, stream position and storage are
	// not.
	if (_animActorId == 0)
		return;
	if (_animActorId < _handleTable.size())
		if (Actor *a = actorGetPtr(sceneGetHandle(_animActorId)))
			if (a->scene != 0)
				a->selector = 0x00FFFFFF;
	_animPixels.resize(framebufferBytes());
	animFrameClear(); // also numbers the picture anew
	if (!_animActive)
		return;
	// The position comes first because the rebuild stops at _animCursor. The gulvern target is the
	// window's end, the older one the stored length.
	animFileRestoreStreamPosition(src);
	animFileRebuildStorage(_animGulvern ? end : READ_LE_UINT32(src + l.stored));
	animFrameSetVocCounter(READ_LE_UINT32(src + l.counter));
}

void NibraEngine::animFileRestoreStreamPosition(const byte *src) {
	if (_animIndex >= _animStartOffsets.size())
		return;
	const AnimRecordLayout &l = _animGulvern ? kGulvernLayout : kOlderLayout;
	const uint32 fileSize = _animFileData.size();
	// The saved position counts from just after the animation's 16-byte header. With a start of
	// 100 and a file of 1000 bytes, base is 116 and positions up to 884 are accepted; the 64-bit
	// sum keeps a large start offset from wrapping.
	const uint64 base = (uint64)_animStartOffsets[_animIndex] + 16;
	const uint32 rel = READ_LE_UINT32(src + l.streamPos);
	if (base > fileSize || rel > fileSize - base)
		error("ANMFILE.DAT: invalid restored stream position");
	_animCursor = (uint32)base + rel;
	_animStreamPos = rel;
}

// Replays the commands before the cursor to refill the storage with at most target sound bytes,
// along with the chunk window and the rectangle table. Everything is cleared first, so an index
// outside the file leaves all of it empty.
void NibraEngine::animFileRebuildStorage(uint32 target) {
	_animStorage.clear();
	memset(_animRectTable, 0, sizeof(_animRectTable));
	_animRectTableBytes = 0;
	_animRectSplit = 0;
	_animRectGridFromWidth = 0;
	for (uint i = 0; i < kAnimChunkWindow; i++) {
		_animChunkStreamOffset[i] = _animChunkStorageOffset[i] = 0;
		_animChunkLength[i] = 0;
	}
	if (_animIndex >= _animStartOffsets.size())
		return;
	const uint32 fileSize = _animFileData.size();
	const uint32 h = _animGulvern ? 8 : 4;
	const uint64 base = (uint64)_animStartOffsets[_animIndex] + 16;
	for (uint64 pos = base; pos < _animCursor && pos < fileSize;) {
		if (fileSize - pos < h)
			error("ANMFILE.DAT is truncated while rebuilding animation storage");
		const byte *p = _animFileData.data() + pos;
		const uint16 code = READ_LE_UINT16(p);
		const uint32 size = _animGulvern ? READ_LE_UINT32(p + 2) : READ_LE_UINT16(p + 2);
		const uint16 argument = _animGulvern ? READ_LE_UINT16(p + 6) : 0;
		// This test must precede the size check: a frame command whose signed size is 8 or less,
		// negative ones included, ends the replay here instead of raising the error.
		if (_animGulvern && code == kCmdFrame && (int32)size <= 8)
			break;
		if (size < h || size > fileSize - pos) {
			// An older command has only 4 header bytes to copy, so the last four printed are 0.
			byte header[8] = {};
			memcpy(header, p, h);
			error("ANMFILE.DAT: invalid command while rebuilding animation storage: index=%u frameKey=%u position=%u target=%u "
			      "command=0x%04X size=%u signedSize=%d header=%02X %02X %02X %02X %02X %02X %02X %02X",
			      (uint)_animIndex, (uint)_animFrameKey, (uint)pos, _animCursor, (uint)code, size, (int)(int32)size,
			      header[0], header[1], header[2], header[3], header[4], header[5], header[6], header[7]);
		}
		const uint32 payloadLength = size - h;
		// The last chunk is cut at the target: with 900 bytes held, a target of 1000 and a payload
		// of 300, n is 100. Later sound commands are passed over, but rectangle tables still take
		// effect up to the cursor.
		if (code == kCmdSound && _animStorage.size() < target) {
			const uint32 n = MIN<uint32>(payloadLength, target - _animStorage.size());
			// Recorded before the bytes are appended, while the storage size is still the offset
			// where this chunk begins.
			animFilePushStorageChunk((uint32)(pos + h - base), _animStorage.size(), (uint16)n);
			for (uint32 i = 0; i < n; i++)
				_animStorage.push_back(p[h + i]);
		} else if (code == kCmdRects) {
			animSetRectTable(p + h, payloadLength, argument);
		}
		pos += size;
	}
}

void NibraEngine::animSetRectTable(const byte *payload, uint32 payloadLength, uint16 argument) {
	_animRectTableBytes = (uint16)payloadLength;
	// Here the argument carries two values: 0x8123 sets the grid flag from bit 15 and gives a
	// split of 0x123, or 291, from the low 11 bits.
	if (_animGulvern && _engineVersion == 3) {
		_animRectGridFromWidth = (argument & 0x8000) ? 1 : 0;
		_animRectSplit = argument & 0x07FF;
	} else if (_animGulvern) {
		_animRectGridFromWidth = 0;
		_animRectSplit = argument;
	} else {
		_animRectGridFromWidth = 0;
		_animRectSplit = (uint16)payloadLength;
	}
	// Zeroing first keeps entries of a longer, earlier table from showing behind a shorter one.
	memset(_animRectTable, 0, sizeof(_animRectTable));
	memcpy(_animRectTable, payload, MIN<uint32>(payloadLength, sizeof(_animRectTable)));
}

// Fills the streamer's window with _soundLength bytes, trying the cheapest source first: the
// storage, then the recent chunks, then a walk of the whole animation. When the chunks suffice,
// bytes before the first one copied stay 0.
void NibraEngine::animFileRestoreSoundStorage(uint32 start) {
	SoundStreamer &s = *_soundStreamer;
	const uint32 length = _soundLength;
	Common::Array<byte> &src = s.soundWindow;
	// The sound lies in the file's chunks: a longer one (a damaged header or saved state) is
	// refused before anything is allocated.
	if (start > length || length > _animFileData.size()) {
		s.setFault(true);
		return;
	}
	if (_animStorage.size() >= length) {
		src.resize(length);
		if (length)
			memcpy(src.data(), _animStorage.data(), length);
		return;
	}
	if (_animIndex >= _animStartOffsets.size()) {
		s.setFault(true);
		return;
	}
	const uint32 fileSize = _animFileData.size();
	const uint64 base = (uint64)_animStartOffsets[_animIndex] + 16;
	// The newest chunk at or before the start may cover the rest of the sound.
	int found = -1;
	for (uint i = 0; i < kAnimChunkWindow && found < 0; i++)
		if (_animChunkStorageOffset[i] <= start)
			found = (int)i;
	if (found >= 0 && _animChunkLength[found] != 0 &&
	    (uint16)(start - _animChunkStorageOffset[found]) < _animChunkLength[found]) {
		const uint16 diff = (uint16)(start - _animChunkStorageOffset[found]);
		src.resize(length);
		memset(src.data(), 0, length);
		uint32 reached = 0;
		// Goes from the chunk holding the start toward index 0, putting each chunk at its own
		// storage offset. For a start of 5000 and a chunk of 1000 at 4800, diff is 200 and the
		// first copy fills 5000 to 5800.
		for (int j = found; j >= 0; j--) {
			const uint32 off = j == found ? diff : 0;
			if (off >= _animChunkLength[j] || base > fileSize)
				continue;
			const uint64 from = base + _animChunkStreamOffset[j] + off;
			const uint64 to = (uint64)_animChunkStorageOffset[j] + off;
			if (from > fileSize || to >= length)
				continue;
			const uint32 n = (uint32)MIN<uint64>(MIN<uint64>(_animChunkLength[j] - off, fileSize - from), length - to);
			memcpy(src.data() + to, _animFileData.data() + from, n);
			reached = MAX<uint32>(reached, (uint32)(to + n));
		}
		if (reached >= length)
			return;
	}
	// The chunks fell short, so the sound is gathered again from its first byte, overwriting
	// whatever they left.
	src.resize(length);
	const uint32 h = _animGulvern ? 8 : 4;
	uint32 filled = 0;
	for (uint64 pos = base; filled < length;) {
		// The first comparison guards the subtraction, which would wrap if pos lay beyond the
		// file.
		if (pos > fileSize || fileSize - pos < h) {
			s.setFault(true);
			return;
		}
		const byte *p = _animFileData.data() + pos;
		const uint16 code = READ_LE_UINT16(p);
		const uint32 size = _animGulvern ? READ_LE_UINT32(p + 2) : READ_LE_UINT16(p + 2);
		// A frame command this small is only its header, so the walk steps over 8 bytes. Advancing
		// by size could stand still on 0 or leap ahead on a negative value.
		if (_animGulvern && code == kCmdFrame && (int32)size <= 8) {
			pos += h;
			continue;
		}
		if (size < h || size > fileSize - pos) {
			s.setFault(true);
			return;
		}
		if (code == kCmdSound) {
			const uint32 n = MIN<uint32>(size - h, length - filled);
			memcpy(src.data() + filled, p + h, n);
			filled += n;
		} else if (code == kCmdEnd) {
			// The end command stops the gathering; a sound still incomplete then raises the fault
			// below.
			break;
		}
		pos += size;
	}
	if (filled < length)
		s.setFault(true);
}

} // End of namespace Nibra
