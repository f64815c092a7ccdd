#include "tormvale/mux.h"

#include "audio/audiostream.h"
#include "audio/decoders/raw.h"
#include "common/debug.h"
#include "common/file.h"
#include "common/system.h"
#include "common/textconsole.h"

#include "tormvale/tormvale.h"

#include <new>

namespace Tormvale {

namespace {

enum {
	kChunkEndNoDisplay = 4,
	kChunkEnd = 5,
	kChunkAudio1 = 6,
	kChunkAudio2 = 7,
	kChunkPicture = 111,
	kChunkPalette = 112
};

// Fixed fields of a picture chunk before its payload: flags, an unused word, the two sizes.
const uint32 kPictureHeaderSize = 13;
// The most an LZ-packed picture may expand to: a command and a pixel stream for a full screen
// with room to spare. Anything larger is damaged data, not a picture.
const uint32 kMaxExpandedPictureSize = 4 * 640 * 480;
// The most bytes one packed byte can give: a back reference, the densest code, gives 17 bytes for
// a flag bit, a distance byte and a count nibble (13 bits), and the flag bits come in words.
const uint32 kMaxLzRatio = 11;

// Counts of four bits, taken in pairs from one byte of the stream: the first of a pair reads the
// byte and uses its high half, the second uses its low half.
class NibbleReader {
public:
	explicit NibbleReader(Common::ReadStream &stream) : _stream(stream), _byte(0), _haveLow(false) {}
	byte next() {
		if (_haveLow) {
			_haveLow = false;
			return _byte & 0x0F;
		}
		_byte = _stream.readByte();
		_haveLow = true;
		return _byte >> 4;
	}

private:
	Common::ReadStream &_stream;
	byte _byte;
	bool _haveLow;
};

} // End of anonymous namespace

MuxPlayer::MuxPlayer(TormvaleEngine *vm)
	: _vm(vm), _audioStream(nullptr), _unknown0(0), _headerSize(0), _frameCount(0),
	  _u3(0), _u4(0), _sampleRate(0), _u5(0), _frameTicks(0), _u6(0), _u7(0), _u8(0), _width(0), _height(0),
	  _isOpen(false), _frameOffsetCount(0) {
	memset(_palette, 0, sizeof(_palette));
}

MuxPlayer::~MuxPlayer() {
	close();
}

bool MuxPlayer::open(const char *filename) {
	close();
	Common::ScopedPtr<Common::File> file(new Common::File());
	if (!file->open(Common::Path(filename, '/')))
		return false;
	return open(file.release());
}

bool MuxPlayer::open(Common::SeekableReadStream *stream) {
	close();
	if (!stream)
		return false;
	_file.reset(stream);
	_unknown0 = _file->readUint32LE();
	_headerSize = _file->readUint16LE();
	_frameCount = _file->readUint32LE();
	_u3 = _file->readUint16LE();
	_u4 = _file->readUint16LE();
	_sampleRate = _file->readUint16LE();
	_u5 = _file->readUint32LE();
	_frameTicks = _file->readUint16LE();
	_u6 = _file->readUint16LE();
	_u7 = _file->readUint16LE();
	_u8 = _file->readUint16LE();
	_width = _file->readUint16LE();
	_height = _file->readUint16LE();
	debug(3, "width = %d; height = %d", _width, _height);
	debug(3, "u3 = %d; u4 = %d; u5 = %d; u6 = %d; u7 = %d; u8 = %d", _u3, _u4, _u5, _u6, _u7, _u8);
	if (_file->err() || _width > kMaxWidth || _height > kMaxHeight) {
		Common::fileWarning(*_file, "MuxPlayer::open() Bad video header (%d x %d)", _width, _height);
		_file.reset();
		return false;
	}

	// The table runs from the end of the fixed header to the header size; it cannot end before
	// the fixed header does (a file of zeros, say), nor be longer than the file.
	if (_headerSize < 32) {
		Common::fileWarning(*_file, "MuxPlayer::open() Bad video header (its size is %u bytes)", _headerSize);
		_file.reset();
		return false;
	}
	_frameOffsetCount = (_headerSize - 32) / 4;
	if ((int64)32 + (int64)_frameOffsetCount * 4 > _file->size()) {
		Common::fileWarning(*_file, "MuxPlayer::open() The frame table is longer than the file");
		_file.reset();
		return false;
	}
	_frameOffsets.resize(_frameOffsetCount);
	for (uint32 i = 0; i < _frameOffsetCount; i++)
		_frameOffsets[i] = _file->readUint32LE() & 0x3FFFFFFF;
	if (_frameCount > _frameOffsetCount)
		Common::fileWarning(*_file, "MuxPlayer::open() %u frames, but a table of %u", _frameCount, _frameOffsetCount);

	_frameBuffer.resize((uint32)_width * _height);
	_audioQueued = 0;
	_audioRefused = false;
	_soundStarted = false;
	_ownAudioStream.reset(_sampleRate ? Audio::makeQueuingAudioStream(_sampleRate, false) : nullptr);
	_audioStream = _ownAudioStream.get();
	_isOpen = true;
	return true;
}

uint32 MuxPlayer::getPlayableFrameCount() const {
	return MIN(_frameCount, _frameOffsetCount);
}

bool MuxPlayer::play() {
	if (!_isOpen)
		return true;
	OSystem *system = g_system;
	Audio::Mixer *mixer = system->getMixer();
	// The engine's clock stands still while the host holds the game (its menu opened during the
	// video); a player without an engine goes by the host's.
	auto clock = [&]() { return _vm ? _vm->getUnpausedMillis() : system->getMillis(); };
	const uint32 start = clock();
	uint64 a = 4 * (uint64)_sampleRate, b = _frameTicks;
	if (a == 0 || b == 0) {
		a = 12;
		b = 1;
	}
	if (_ownAudioStream && mixer) {
		mixer->playStream(Audio::Mixer::kSpeechSoundType, &_soundHandle, _ownAudioStream.release(), -1, 255, 0,
		                  DisposeAfterUse::YES, false, false);
		_soundStarted = true;
	}

	bool aborted = false;
	const uint32 frames = getPlayableFrameCount();
	// The clock's time the video did not get: a video paced by the clock that falls more than
	// kMaxLateMillis behind (the machine was suspended, or held by a slow disk) goes on from the
	// frame it was at rather than showing every frame it missed at once.
	uint64 lost = 0;
	for (uint32 i = 0; i < frames && !aborted; i++) {
		readFrame(i);
		const uint64 due = (uint64)i * b * 1000;
		bool heard = false;
		for (;;) {
			// The sound's clock leads while the sound has queued data to play; a video whose
			// sound has run out (or that has none) goes on by the system clock.
			uint64 elapsed;
			if (mixer && _audioStream && mixer->isSoundHandleActive(_soundHandle) && _audioStream->numQueuedStreams() > 0) {
				elapsed = mixer->getSoundElapsedTime(_soundHandle);
			} else {
				elapsed = (uint32)(clock() - start) - lost;
				const uint64 dueMillis = (due + a - 1) / a;
				if (elapsed > dueMillis + kMaxLateMillis) {
					lost += elapsed - dueMillis;
					elapsed = dueMillis;
				}
			}
			if (elapsed * a >= due)
				break;
			if (_vm && _vm->handleMuxInput()) {
				aborted = true;
				break;
			}
			heard = true;
			system->delayMillis(10);
		}
		// A frame due at once (the first, or any on a machine slower than the video's pace)
		// waited for nothing: the input is still heard once a frame, or such a video (the
		// screensaver's round among them) could be neither skipped nor quit.
		if (!aborted && !heard && i + 1 < frames && _vm && _vm->handleMuxInput())
			aborted = true;
	}
	debug(3, "Mux playback done.");
	return !aborted;
}

void MuxPlayer::close() {
	if (!_isOpen)
		return;
	Audio::Mixer *mixer = g_system ? g_system->getMixer() : nullptr;
	if (_ownAudioStream)
		_ownAudioStream.reset();
	else if (mixer && mixer->isSoundHandleActive(_soundHandle))
		mixer->stopHandle(_soundHandle);
	_audioStream = nullptr;
	_frameOffsets.clear();
	_frameOffsetCount = 0;
	_frameBuffer.clear();
	_file.reset();
	_isOpen = false;
}

bool MuxPlayer::readFrame(uint32 index) {
	if (!_isOpen || index >= _frameOffsetCount)
		return false;
	if (_frameOffsets[index] != kNoFrameData && _file->seek(_frameOffsets[index]))
		handleFrame();
	return true;
}

uint32 MuxPlayer::bytesLeft() const {
	const int64 left = _file->size() - _file->pos();
	return left > 0 ? (uint32)left : 0;
}

void MuxPlayer::skipBytes(uint32 size) {
	_file->seek(MIN(size, bytesLeft()), SEEK_CUR);
}

void MuxPlayer::handleFrame() {
	for (;;) {
		const uint16 chunkType = _file->readUint16LE();
		const uint32 chunkSize = _file->readUint32LE();
		// A list that runs off the end of the file ends the frame.
		if (_file->err() || _file->eos())
			return;
		debug(3, "chunkType = %04X; chunkSize = %d (%08X); ofs = %08X", chunkType, chunkSize, chunkSize,
		      (uint32)_file->pos());
		switch (chunkType) {
		case kChunkEndNoDisplay:
			return;
		case kChunkEnd:
			handleEndOfChunk(chunkSize);
			return;
		case kChunkAudio1:
		case kChunkAudio2:
			handleAudio(chunkSize);
			break;
		case kChunkPicture:
			handleVideo(chunkSize);
			break;
		case kChunkPalette:
			handlePalette(chunkSize);
			break;
		default:
			debug(3, "skipping unknown chunk %02X", chunkType);
			skipBytes(chunkSize);
			break;
		}
	}
}

void MuxPlayer::handleEndOfChunk(uint32 size) {
	skipBytes(size);
	if (_width && _height)
		g_system->copyRectToScreen(_frameBuffer.data(), _width, 0, 0, _width, _height);
	g_system->updateScreen();
}

uint64 MuxPlayer::audioPlayedBytes() const {
	Audio::Mixer *mixer = g_system ? g_system->getMixer() : nullptr;
	if (!mixer || !_soundStarted || !mixer->isSoundHandleActive(_soundHandle))
		return 0;
	return (uint64)mixer->getSoundElapsedTime(_soundHandle) * _sampleRate / 1000;
}

void MuxPlayer::handleAudio(uint32 size) {
	if (!_audioStream || size > bytesLeft()) {
		skipBytes(size);
		return;
	}
	if (size == 0)
		return;
	// The sound queued and not yet played stays within the file's bytes: frames whose table
	// entries name the same chunk list would otherwise queue its sound again for each of them.
	const uint64 played = MIN<uint64>(audioPlayedBytes(), _audioQueued);
	if (_audioQueued - played + size > (uint64)_file->size()) {
		if (!_audioRefused)
			Common::fileWarning(*_file, "MuxPlayer::handleAudio() More sound queued than the file holds; the rest is left out");
		_audioRefused = true;
		skipBytes(size);
		return;
	}
	_audioQueued += size;
	byte *buffer = (byte *)malloc(size);
	if (!buffer)
		throw std::bad_alloc();
	_file->read(buffer, size);
	_audioStream->queueBuffer(buffer, size, DisposeAfterUse::YES, Audio::FLAG_UNSIGNED);
}

void MuxPlayer::handleVideo(uint32 size) {
	if (size < kPictureHeaderSize || size > bytesLeft()) {
		Common::fileWarning(*_file, "MuxPlayer::handleVideo() Bad picture chunk of %u bytes", size);
		skipBytes(size);
		return;
	}
	const byte flags = _file->readByte();
	debug(3, "flags = %02X", flags);
	_file->skip(4);
	const uint32 commandSize = _file->readUint32LE();
	const uint32 pixelSize = _file->readUint32LE();
	const uint32 payloadSize = size - kPictureHeaderSize;
	debug(3, "chunkSize = %d; bufSize1 = %d; bufSize2 = %d", payloadSize, commandSize, pixelSize);

	Common::Array<byte> payload(payloadSize);
	if (payloadSize)
		_file->read(payload.data(), payloadSize);

	// The two streams must lie inside the (expanded) payload.
	const uint64 streamsSize = (uint64)commandSize + pixelSize;
	Common::Array<byte> expanded;
	const byte *streams = payload.data();
	if (flags & 4) {
		debug(3, "decompress...");
		if (streamsSize > kMaxExpandedPictureSize) {
			Common::fileWarning(*_file, "MuxPlayer::handleVideo() A picture that expands to %llu bytes",
			                    (unsigned long long)streamsSize);
			return;
		}
		// What the payload cannot give is refused before a buffer of that size is made: a frame
		// of many small chunks would otherwise cost a full screen's buffer for each.
		if (streamsSize > (uint64)payloadSize * kMaxLzRatio) {
			Common::fileWarning(*_file, "MuxPlayer::handleVideo() A picture of %llu bytes cannot come from %u packed bytes",
			                    (unsigned long long)streamsSize, payloadSize);
			return;
		}
		expanded.resize((uint32)streamsSize);
		if (!decompress(payload.data(), expanded.data(), payloadSize, (uint32)streamsSize)) {
			Common::fileWarning(*_file, "MuxPlayer::handleVideo() Damaged packed picture");
			return;
		}
		debug(3, "decompress ok");
		streams = expanded.data();
	} else if (streamsSize > payloadSize) {
		Common::fileWarning(*_file, "MuxPlayer::handleVideo() Picture streams of %llu bytes in a payload of %u",
		        (unsigned long long)streamsSize, payloadSize);
		return;
	}
	debug(3, "decodeFrame...");
	decodeFrame(streams, streams + commandSize, _frameBuffer.data(), commandSize, pixelSize, _frameBuffer.size(),
	            !(flags & 2));
	debug(3, "decodeFrame ok");
}

void MuxPlayer::handlePalette(uint32 size) {
	// A palette chunk holds 768 bytes; one of another size still ends where its size says, so
	// the chunk list stays in step.
	const uint32 count = MIN<uint32>(MIN<uint32>(size, sizeof(_palette)), bytesLeft());
	_file->read(_palette, count);
	skipBytes(size - count);
	g_system->getPaletteManager()->setPalette(_palette, 0, 256);
}

bool MuxPlayer::decompress(const byte *src, byte *dst, uint32 srcSize, uint32 dstSize) {
	MemoryBitReadStream stream(src, srcSize, 31);
	NibbleReader counts(stream);
	uint32 out = 0;
	while (out < dstSize) {
		if (stream.readBit()) {
			const uint32 n = counts.next() + 1;
			for (uint32 k = 0; k < n && out < dstSize; k++)
				dst[out++] = stream.readByte();
		} else {
			const uint32 distance = stream.readByte();
			const uint32 n = counts.next() + 2;
			if (distance == 0 || distance > out)
				return false;
			for (uint32 k = 0; k < n && out < dstSize; k++, out++)
				dst[out] = dst[out - distance];
		}
	}
	return true;
}

void MuxPlayer::decodeFrame(const byte *commands, const byte *pixels, byte *dst, uint32 commandSize,
                            uint32 pixelSize, uint32 dstSize, bool noSkip) {
	MemoryBitReadStream stream(commands, commandSize, 32);
	NibbleReader runs(stream);
	uint32 p = 0, out = 0;
	while (p < pixelSize && out < dstSize) {
		uint32 count;
		if (!stream.readBit()) {
			count = 1;
		} else if (!stream.readBit()) {
			count = runs.next();
			count = count == 0 ? stream.readByte() + 20u : count + 4;
		} else if (!stream.readBit()) {
			count = 2;
		} else if (!stream.readBit()) {
			count = 3;
		} else if (noSkip || !stream.readBit()) {
			count = 4;
		} else {
			out += stream.readByte();
			continue;
		}
		const byte pixel = pixels[p++];
		for (uint32 k = 0; k < count && out < dstSize; k++)
			dst[out++] = pixel;
	}
}

} // End of namespace Tormvale
