// The animation file ANMFILE.DAT: a table of animations, each a 16-byte header and a stream of
// commands (frames, sound chunks, the changed-block table, the end), consumed one frame a
// tick. The older files code frames in runs, skips and dumps over a 320 x 200 picture; the
// gulvern files use 8-byte command headers and two chunk codes over a picture of any size.
// Also starting, holding and stopping the current animation.

#include <utility>

#include "common/endian.h"
#include "common/textconsole.h"

#include "nibra/nibra.h"
#include "nibra/sound_stream.h"

namespace Nibra {

namespace {

// Loads the whole animation file into memory, then plays one animation at a time by walking its
// command stream. Starting an animation resets the playback state and runs its first tick at once;
// a later tick resumes at _animCursor and consumes commands until a frame or the end. Sound chunks
// gather in _animStorage, while the two decoders write over _animPixels, which persists between
// frames because a frame may change only parts of it. A plain stop leaves that picture and its
// actor in place; a full stop drops both.
const uint16 kMagicOlderFile = 0x4143;   // "CA"
const uint16 kMagicGulvernFile = 0x4643; // "CF"
const uint16 kMagicOlderAnim = 0x4E41;   // "AN"
const uint16 kMagicGulvernAnim = 0x4C46; // "FL"
const uint16 kCmdFrame = 0x5246;         // "FR"
const uint16 kCmdSound = 0x4356;         // "VC"
const uint16 kCmdRects = 0x5842;         // "BX"
const uint16 kCmdEnd = 0x2145;           // "E!"
const uint32 kAnimHeader = 16;
const uint32 kOlderPicture = 320 * 200;
const uint16 kProgressEntry = 14; // the string-table entry scripts read the progress from

// The widest run of a byte-run row, a literal of 128 bytes.
const uint32 kLongestRun = 128;

// One run of a byte-run row: the n bytes at from (a literal) or n times from[0] (a repeat),
// written as whole 32-byte blocks, the literal's and the repeat's bytes picked by a mask
// rather than a branch: up to 31 bytes more than the run's are written and up to 128 read.
// n is at most kLongestRun.
inline void putByteRun(byte *to, const byte *from, bool literal, uint32 n) {
	// All ones for a literal, zero for a repeat, so below exactly one of the two sources reaches
	// each word.
	const uint64 mask = 0 - (uint64)literal;
	const uint64 repeat = (from[0] * 0x0101010101010101ULL) & ~mask;
	// Steps by whole blocks: n = 33 writes 64 bytes, n = 0 writes none. The caller must provide
	// the room past the run's end.
	for (uint32 k = 0; k < n; k += 32)
		for (uint32 i = k; i < k + 32; i += 8) {
			uint64 w;
			memcpy(&w, from + i, 8);
			w = (w & mask) | repeat;
			memcpy(to + i, &w, 8);
		}
}

} // End of anonymous namespace

// The checks work on a local array and the members change only after all of them pass, so a
// refused file leaves the previous state untouched.
bool NibraEngine::animFileOpen() {
	Common::Array<byte> data;
	Common::String why;
	if (!readAssetFile(Common::Path("ANMFILE.DAT"), data, &why))
		return assetsRefuse("%s", why.c_str());
	if (data.size() < kAnimHeader)
		return assetsRefuse("ANMFILE.DAT holds %u bytes, fewer than its %u-byte header", data.size(), kAnimHeader);
	const uint16 magic = READ_LE_UINT16(data.data());
	if (magic != kMagicOlderFile && magic != kMagicGulvernFile)
		return assetsRefuse("ANMFILE.DAT does not begin with \"CA\" or \"CF\"");
	// The count is 16 bits wide, so the table size is at most 65535 * 4 = 262140 bytes and the sum
	// below cannot overflow.
	const uint32 count = READ_LE_UINT16(data.data() + 2);
	// The table of start offsets follows the 16-byte header.
	if (data.size() < kAnimHeader + count * 4)
		return assetsRefuse("ANMFILE.DAT counts %u animations, whose %u-byte table runs past the file's %u bytes", count,
		                    count * 4, data.size());
	_animFileData.swap(data);
	// Decoded pictures are looked up by their offset in the file data, so they mean nothing once
	// that data is replaced.
	forgetDecodedPictures();
	_animStartOffsets.resize(count);
	// The offsets are taken as they stand; animFileLoadFrame checks the one it uses against the
	// file's size.
	for (uint32 i = 0; i < count; i++)
		_animStartOffsets[i] = READ_LE_UINT32(_animFileData.data() + 16 + 4 * i);
	_animGulvern = magic == kMagicGulvernFile;
	_animFileLoaded = 1;
	_animActive = 0;
	_animHasSound = 0;
	return true;
}

void NibraEngine::animFileShutdown() {
	animFrameShutdown(true);
	_animFileData.clear();
	forgetDecodedPictures();
	_animStartOffsets.clear();
	_animFileLoaded = 0;
	_animGulvern = 0;
	_animStartedInScene = 0;
}

// Starts animation index on the given actor. A request made while another animation is active is
// dropped, not queued. The frame key, when not 0, is set as the animation stops.
void NibraEngine::animFileLoadFrame(uint16 index, uint16 frameKey, uint16 actorId) {
	if (!_animFileLoaded || _animActive)
		return;
	if (index >= _animStartOffsets.size()) {
		// The scene's scripts name an animation the file does not have: nothing plays (and the
		// frame key is not set by its end).
		Common::fileWarning("ANMFILE.DAT", "animation %u, asked for by the scene's NIBRA.OBJ, is not one of the file's %u; it is not played",
		                    (uint)index, (uint)_animStartOffsets.size());
		return;
	}
	// Nothing is active at this point, so only the full part acts: the last picture goes and the
	// actor that showed it gets its selector back to 0.
	if (_engineVersion == 3)
		animFrameShutdown(true);
	renderFlushCachedDirtyRects();
	_animStartedInScene = 1;
	const uint32 start = _animStartOffsets[index];
	// The offset is compared before the subtraction, which would otherwise wrap for an offset past
	// the end.
	if (start > _animFileData.size() || _animFileData.size() - start < kAnimHeader)
		error("ANMFILE.DAT is truncated while loading animation %u", (uint)index);
	// A copy is kept because later code reads its fields: the sound length at 4, the clock
	// frequency at 8 and, for gulvern files, width and height at 10 and 12.
	memcpy(_animHeader, _animFileData.data() + start, kAnimHeader);
	const uint16 magic = READ_LE_UINT16(_animHeader);
	if (magic != (_animGulvern ? kMagicGulvernAnim : kMagicOlderAnim))
		error("ANMFILE.DAT: invalid frame header for animation %u", (uint)index);
	// 0xFF is the transparent value when the picture is blitted, so whatever the first frame skips
	// shows the background.
	_animPixels.assign(framebufferBytes(), 0xFF);
	scriptAddWork(framebufferBytes());
	animPixelsChanged();
	_animStorage.clear();
	for (uint i = 0; i < kAnimChunkWindow; i++) {
		_animChunkStreamOffset[i] = _animChunkStorageOffset[i] = 0;
		_animChunkLength[i] = 0;
	}
	memset(_animRectTable, 0, sizeof(_animRectTable));
	_animRectTableBytes = 0;
	_animRectSplit = 0;
	_animRectGridFromWidth = 0;
	// The cursor counts from the start of the file, the stream position from the first command
	// after this animation's header.
	_animCursor = start + kAnimHeader;
	_animStreamPos = 0;
	_animStoredBytes = 0;
	_animIndex = index;
	_animActorId = actorId;
	_animFrameKey = frameKey;
	_animHasSound = READ_LE_UINT32(_animHeader + 4) != 0;
	if (_animHasSound) {
		vocQueuePlayAll();
		vocQueuePush(0xFFFF, 0, 0);
	}
	_animClockFreq = READ_LE_UINT16(_animHeader + 8);
	// One below zero in 16 bits: the tick run at the end of this method brings it to 0 for the
	// first frame.
	_animTick = 0xFFFF;
	_animPresentTime = 0;
	_animDrawTime = 0;
	_animActive = 1;
	_animReady = 0;
	if (actorId < _handleTable.size())
		if (Actor *a = actorGetPtr(sceneGetHandle(actorId)))
			if (a->scene != 0)
				a->selector = 0x00FFFFFF;
	// Must come last: it returns early unless the animation is active and not held, and it uses
	// the cursor, tick and storage set above.
	animFileTickCommands();
}

// Stops the current animation. Without full, the last picture and the actor id stay, so the
// picture can still be drawn; with full they are released even if nothing was active.
void NibraEngine::animFrameShutdown(bool full) {
	if (_animActive) {
		if (_stringTable.size() > kProgressEntry)
			_stringTable[kProgressEntry] = 0;
		if (_animHasSound)
			vocQueuePlayAll();
		// Clearing the key after setting it makes a second stop harmless: the key is signalled
		// once for each start.
		if (_animFrameKey != 0) {
			keyBitSet(_animFrameKey);
			_animFrameKey = 0;
		}
		_animStorage.clear();
		_animActive = 0;
	}
	if (full) {
		_animPixels.clear();
		animPixelsChanged();
		if (_animActorId != 0 && _animActorId < _handleTable.size())
			if (Actor *a = actorGetPtr(sceneGetHandle(_animActorId)))
				if (a->scene != 0)
					a->selector = 0;
		_animActorId = 0;
	}
}

// Holds the animation on its frame while ready is true: the ticks return early and the driver is
// told to stop increasing its counter. Setting the current state again does nothing.
void NibraEngine::animFrameSetReady(bool ready) {
	if (!_animActive || ready == (_animReady != 0))
		return;
	if (_midiDriver)
		_midiDriver->setIncreaseVocCounter(ready ? 0 : 1);
	_animReady = ready ? 1 : 0;
}

void NibraEngine::animFrameSetVocCounter(uint32 value) {
	if (!_midiDriver)
		return;
	_midiDriver->setIncreaseVocCounter(1);
	_midiDriver->setVocCounter(value);
}

// Advances the animation by one tick. Sound and block-table commands are handled in passing; a
// frame command finishes the tick, and the end command stops the animation.
void NibraEngine::animFileTickCommands() {
	if (!_hasAnimationFile)
		return;
	if (!_animActive) {
		if (_stringTable.size() > kProgressEntry)
			_stringTable[kProgressEntry] = 0;
		return;
	}
	if (_animReady)
		return;
	if (_animIndex >= _animStartOffsets.size()) {
		animFrameShutdown(false);
		return;
	}
	_animTick++;
	// Tick 0 is not timed (animFrameIsPending is false for it), so the sound counter starts from 0
	// with the second frame.
	if (_animTick == 1)
		animFrameSetVocCounter(0);
	// The progress is one more than the tick, so the first frame reads as 1 and 0 stays free to
	// mean that no animation runs.
	if (_stringTable.size() > kProgressEntry)
		_stringTable[kProgressEntry] = (uint16)(_animTick + 1);

	const uint32 fileSize = _animFileData.size();
	const uint32 base = _animStartOffsets[_animIndex] + kAnimHeader;
	const uint32 h = _animGulvern ? 8 : 4;
	bool ended = false;
	for (;;) {
		if (_animCursor > fileSize || fileSize - _animCursor < h)
			error("ANMFILE.DAT is truncated while reading an animation command");
		const uint32 position = _animCursor;
		const byte *p = _animFileData.data() + position;
		const uint16 code = READ_LE_UINT16(p);
		// The size includes the command's own header in both layouts.
		const uint32 size = _animGulvern ? READ_LE_UINT32(p + 2) : READ_LE_UINT16(p + 2);
		const uint16 argument = _animGulvern ? READ_LE_UINT16(p + 6) : 0;
		// Zeroed first, since an older header fills only four of the eight bytes that the error
		// messages print.
		byte header[8] = {};
		memcpy(header, p, h);
		// A gulvern frame this short holds no picture. Its size is read as a signed distance that
		// moves only the stream position, while the cursor goes on past the header. With the
		// command 100 bytes into the stream and a size of -40, the stream position becomes 60 and
		// the cursor stands at 108 of the stream.
		if (_animGulvern && code == kCmdFrame && (int32)size <= 8) {
			const int64 target = (int64)position + (int32)size;
			if (target < 0 || target > (int64)fileSize)
				error("ANMFILE.DAT: invalid Gulvern animation frame command cursor: index=%u frameKey=%u position=%u command=0x%04X "
				      "signedSize=%d header=%02X %02X %02X %02X %02X %02X %02X %02X",
				      (uint)_animIndex, (uint)_animFrameKey, position, (uint)code, (int)(int32)size, header[0],
				      header[1], header[2], header[3], header[4], header[5], header[6], header[7]);
			_animStreamPos = (uint32)(target - base);
			_animCursor = position + 8;
			break;
		}
		// A size below the header's would wrap payloadLength, and a size of 0 would leave the
		// cursor on the same command for good.
		if (size < h || size > fileSize - position)
			error("ANMFILE.DAT: invalid animation command size: index=%u frameKey=%u position=%u command=0x%04X "
			      "size=%u headerSize=%u remaining=%u argument=%u gulvern=%u engineVersion=%u "
			      "header=%02X %02X %02X %02X %02X %02X %02X %02X",
			      (uint)_animIndex, (uint)_animFrameKey, position, (uint)code, size, h, fileSize - position,
			      (uint)argument, (uint)_animGulvern, (uint)_engineVersion, header[0], header[1], header[2],
			      header[3], header[4], header[5], header[6], header[7]);
		_animCursor = position + size;
		_animStreamPos = _animCursor - base;
		const byte *payload = p + h;
		const uint32 payloadLength = size - h;
		if (code == kCmdEnd) {
			ended = true;
			break;
		}
		if (code == kCmdSound) {
			// The storage offset is the size before the append, so this call has to precede the
			// insert.
			animFilePushStorageChunk(position + h - base, _animStorage.size(), (uint16)payloadLength);
			_animStorage.insert(_animStorage.end(), payload, payload + payloadLength);
			if (_animGulvern)
				_animStoredBytes += payloadLength;
			continue;
		}
		if (code == kCmdRects) {
			animSetRectTable(payload, payloadLength, argument);
			continue;
		}
		if (code == kCmdFrame) {
			// A frame of at most 8 bytes leaves the picture as it is but still uses up the tick.
			if (size > 8) {
				animPixelsChanged();
				if (_animGulvern) {
					animDecodeGulvern(payload, payloadLength);
				} else {
					// Decoded over the previous picture, since the skips in the data rely on the
					// bytes already there.
					animDecompressRle(payload, payloadLength, _animPixels.data(), _animPixels.size());
					if (byte *screen = workFrame()) { // all of it marked changed
						memcpy(screen, _animPixels.data(), MIN<uint32>(kOlderPicture, MIN<uint32>(_animPixels.size(), framebufferBytes())));
						renderRequestFullFrameInvalidation();
					}
				}
			}
			break;
		}
		error("ANMFILE.DAT: unknown animation command 0x%04X", (uint)code);
	}
	// A plain stop, so the last frame stays visible after the end.
	if (ended)
		animFrameShutdown(false);
}

// Decodes the older run coding over dst and returns the position reached, skipped bytes included.
// Codes 0x01 to 0x7F copy that many bytes, 0x81 to 0xFF skip code - 0x80, 0x00 takes a count and a
// value to repeat, and 0x80 takes a 16-bit word for longer runs. The bytes 03 A B C 82 00 05 07
// copy three, skip two and write five 07s, returning 10.
uint32 NibraEngine::animDecompressRle(const byte *src, uint32 srcLen, byte *dst, uint32 dstLen) {
	uint32 in = 0, out = 0;
	while (in < srcLen) {
		const byte op = src[in++];
		if (op == 0x00) {
			if (srcLen - in < 2)
				break;
			const byte count = src[in++];
			const byte value = src[in++];
			const uint32 n = MIN<uint32>(count, dstLen - out);
			memset(dst + out, value, n);
			out += n;
		} else if (op == 0x80) {
			if (srcLen - in < 2)
				break;
			const uint16 w = READ_LE_UINT16(src + in);
			in += 2;
			// A zero word ends the picture, even with data left.
			if (w == 0)
				break;
			// The word's top bits choose the kind: 0x012C skips 300 bytes, 0x8005 copies five and
			// 0xC005 repeats the next byte five times.
			if (w <= 0x7FFF) {
				out = MIN<uint32>(out + w, dstLen);
			} else if (w <= 0xBFFF) {
				const uint32 n = MIN<uint32>(MIN<uint32>(w - 0x8000u, srcLen - in), dstLen - out);
				memcpy(dst + out, src + in, n);
				in += n;
				out += n;
			} else {
				if (in >= srcLen)
					break;
				const byte value = src[in++];
				const uint32 n = MIN<uint32>(w - 0xC000u, dstLen - out);
				memset(dst + out, value, n);
				out += n;
			}
		} else if (op > 0x80) {
			out = MIN<uint32>(out + op - 0x80, dstLen);
		} else {
			// Cut to both the data left and the room left. Once out reaches dstLen, leftover
			// literal bytes are read as codes, but each run is then cut to 0 and writes nothing.
			const uint32 n = MIN<uint32>(MIN<uint32>(op, srcLen - in), dstLen - out);
			memcpy(dst + out, src + in, n);
			in += n;
			out += n;
		}
	}
	return out;
}

// Decodes a gulvern chunk into _animPixels and returns the number of bytes written, without the
// skipped ones. The type at offset 4 selects changed lines (7) or a whole picture (15); another
// type leaves the pixels alone and returns 0.
uint32 NibraEngine::animDecodeGulvern(const byte *data, uint32 len) {
	if (len < 6 || _animPixels.empty())
		return 0;
	animPixelsChanged();
	byte *pixels = _animPixels.data();
	const uint32 s = _animPixels.size();
	const uint32 pitch = _screenWidth;
	const uint16 type = READ_LE_UINT16(data + 4);
	uint32 written = 0;
	uint32 dst = 0;
	if (type == 7) {
		if (len < 8)
			return 0;
		uint32 lines = READ_LE_UINT16(data + 6);
		uint32 pos = 8;
		while (lines > 0 && pos + 2 <= len && dst < s) {
			const uint16 w = READ_LE_UINT16(data + pos);
			pos += 2;
			// The word is a negative count of rows to skip: 0xFFFD gives 3, or 960 bytes at a
			// pitch of 320. Such a skip does not count as one of the lines.
			if (w & 0x4000) {
				dst += (uint32)(uint16)(0x10000 - w) * pitch;
				continue;
			}
			const uint32 lineStart = dst;
			for (uint32 packets = w; packets > 0 && pos < len && dst < s; packets--) {
				// A packet is a skip, a signed count and its data. In 05 FE 11 22 the skip is 5
				// and the count -2, so the pair 11 22 is written twice; a count of 2 would copy
				// the next four bytes.
				dst += data[pos++];
				if (pos >= len || dst >= s)
					return written;
				const int8 c = (int8)data[pos++];
				if (c < 0) {
					if (pos + 2 > len)
						return written;
					const byte b0 = data[pos], b1 = data[pos + 1];
					pos += 2;
					for (int k = 0; k < -c && dst + 1 < s; k++) {
						pixels[dst] = b0;
						pixels[dst + 1] = b1;
						dst += 2;
						written += 2;
					}
				} else {
					const uint32 n = MIN<uint32>(MIN<uint32>(2u * c, len - pos), s - dst);
					memcpy(pixels + dst, data + pos, n);
					pos += n;
					dst += n;
					written += n;
				}
			}
			// The next row is measured from this line's start, wherever its packets stopped.
			dst = lineStart + pitch;
			lines--;
		}
		return written;
	}
	if (type == 15) {
		const uint32 width = READ_LE_UINT16(_animHeader + 10);
		const uint32 height = READ_LE_UINT16(_animHeader + 12);
		// A picture of the file decoded before is copied as it came out.
		const uintptr_t file = (uintptr_t)_animFileData.data(), from = (uintptr_t)data;
		// The address is tested as a number because data need not point into the file's array;
		// only data inside it has an offset that can serve as a key.
		const bool inFile = !_animFileData.empty() && from >= file && from - file <= _animFileData.size() &&
		                    len <= _animFileData.size() - (from - file);
		const uint32 offset = inFile ? (uint32)(from - file) : 0;
		if (inFile)
			for (const DecodedPicture &d : _decodedPictures)
				if (d.offset == offset && d.length == len && d.width == width && d.height == height && d.size == s) {
					memcpy(pixels, d.pixels.data(), d.pixels.size());
					return d.pixels.size();
				}
		uint32 pos = 6;
		for (uint32 row = 0; row < height && pos < len && dst < s; row++) {
			// The byte that begins a row is passed over; the row ends when its width is filled.
			pos++;
			uint32 remaining = width;
			// A row that fits the picture, its runs read while a whole run's bytes (a count and
			// at most 128 more) are left: none of the bounds below can cut a run short there.
			// The runs go through a buffer (a run may write past its end there), the pixels
			// getting only the bytes the runs gave.
			if (dst + width <= s) {
				// Runs are cut to the width, so a write reaches at most 31 bytes past it, well
				// within the extra 128.
				if (_byteRunRow.size() < width + kLongestRun)
					_byteRunRow.resize(width + kLongestRun);
				byte *row = _byteRunRow.data();
				uint32 out = 0;
				while (remaining > 0 && pos + 1 + kLongestRun <= len) {
					const int8 c = (int8)data[pos++];
					// The sign works the opposite way to type 7: here FD copies three bytes, while
					// 05 09 writes five 09s.
					const bool literal = c < 0;
					const uint32 n = MIN<uint32>(literal ? (uint32)-c : (uint32)c, remaining);
					putByteRun(row + out, data + pos, literal, n);
					pos += literal ? n : 1;
					out += n;
					remaining -= n;
				}
				memcpy(pixels + dst, row, out);
				dst += out;
				written += out;
			}
			// Finishes what the quick loop left near the end of the data, or does the whole row
			// where it does not fit, with each run checked against every bound.
			while (remaining > 0 && pos < len && dst < s) {
				const int8 c = (int8)data[pos++];
				uint32 n;
				if (c < 0) {
					n = MIN<uint32>(MIN<uint32>((uint32)-c, remaining), MIN<uint32>(len - pos, s - dst));
					memcpy(pixels + dst, data + pos, n);
					pos += n;
				} else {
					if (pos >= len)
						return written;
					n = MIN<uint32>(MIN<uint32>((uint32)c, remaining), s - dst);
					memset(pixels + dst, data[pos], n);
					pos++;
				}
				dst += n;
				written += n;
				remaining -= n;
			}
			if (width < pitch)
				dst += pitch - width;
		}
		// Rows as wide as the pitch leave no pixel between them: the decode wrote the first
		// written pixels, each once, and nothing else.
		if (inFile && width >= pitch && written == dst && written > 0 &&
		    _decodedPictureBytes + written <= kDecodedPictureShare * (uint64)_animFileData.size()) {
			// The total kept is bounded in proportion to the file's size; a picture beyond that is
			// simply decoded again each time.
			DecodedPicture d;
			d.offset = offset;
			d.length = len;
			d.width = width;
			d.height = height;
			d.size = s;
			d.pixels.assign(pixels, pixels + written);
			_decodedPictureBytes += written;
			_decodedPictures.push_back(std::move(d));
		}
		return written;
	}
	return 0;
}

// Puts a chunk at index 0 and moves the others up, dropping the oldest. The three arrays move
// together, and from the top down so that no entry is overwritten before it is copied. Only the
// record is lost; the bytes stay in _animStorage.
void NibraEngine::animFilePushStorageChunk(uint32 streamOffset, uint32 storageOffset, uint16 length) {
	for (uint i = kAnimChunkWindow - 1; i > 0; i--) {
		_animChunkStreamOffset[i] = _animChunkStreamOffset[i - 1];
		_animChunkStorageOffset[i] = _animChunkStorageOffset[i - 1];
		_animChunkLength[i] = _animChunkLength[i - 1];
	}
	_animChunkStreamOffset[0] = streamOffset;
	_animChunkStorageOffset[0] = storageOffset;
	_animChunkLength[0] = length;
}

// A range outside the stored sound is fatal rather than cut short. The offset is tested first so
// that the subtraction cannot wrap.
void NibraEngine::animFrameReadStorage(byte *dst, uint32 offset, uint16 length) {
	if (offset > _animStorage.size() || length > _animStorage.size() - offset)
		error("Invalid animation storage read");
	if (length)
		memcpy(dst, _animStorage.data() + offset, length);
}

// Read from the copied header, so it still answers for the last animation started after that one
// has stopped.
uint32 NibraEngine::animFrameSoundLength() const {
	return READ_LE_UINT32(_animHeader + 4);
}

// Marks the blocks remembered by animFrameInvalidateRects. The list is not emptied here; that
// method restarts it.
void NibraEngine::renderFlushCachedDirtyRects() {
	for (int i = 0; i < _animCachedRectCount && i < kAnimCachedRects; i++)
		renderAddDirtyRect(_animCachedRects[i]);
}

} // End of namespace Nibra
