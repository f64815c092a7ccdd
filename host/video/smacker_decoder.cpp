#include "video/smacker_decoder.h"

#include "common/bitstream.h"
#include "common/endian.h"
#include "common/stream.h"
#include "common/textconsole.h"
#include "audio/audiostream.h"
#include "audio/decoders/raw.h"

#include <new>

namespace Video {

namespace {

typedef Common::BitStreamMemory8LSB BitReader;

const uint32 kHeaderSize = 104;

// Header flags.
const uint32 kFlagRingFrame = 1;
const uint32 kFlagInterlaced = 2;
const uint32 kFlagDoubled = 4;

// Sound track flags (high bits of the track's rate word).
const uint32 kAudioCompressed = 0x80000000;
const uint32 kAudioPresent = 0x40000000;
const uint32 kAudio16Bits = 0x20000000;
const uint32 kAudioStereo = 0x10000000;
const uint32 kAudioTransformCodecs = 0x0C000000;

// How far a track's sound may run ahead of the end of the frame that carries it: files put a
// second or so of sound in their first frames; a chunk beyond this is dropped.
const uint32 kSoundLeadMs = 3000;

// Block types.
enum {
	kBlockMono = 0,
	kBlockFull = 1,
	kBlockSkip = 2,
	kBlockSolid = 3
};

// Blocks covered by one type code, by the code's 6-bit run field.
uint32 blockRun(uint32 index) {
	return index < 59 ? index + 1 : 128u << (index - 59);
}

// 6-bit palette components to 8 bits (0 -> 0, 63 -> 255).
inline byte expand6(byte v) {
	v &= 0x3F;
	return (byte)((v << 2) | (v >> 4));
}

// A code for byte values: the leaves of a binary tree, read depth first from the bit stream
// (1: a node, then its 0 and 1 branches; 0: a leaf, then its 8-bit value). An absent tree
// decodes every code as 0 from no bits.
class ByteTree {
public:
	// Reads the presence bit and, when set, the tree and the bit that closes it.
	bool read(BitReader &bits) {
		_nodes.clear();
		if (!bits.getBit())
			return true;
		uint leaves = 0;
		if (!readNode(bits, 0, leaves))
			return false;
		bits.getBit();
		return !bits.eos();
	}

	// Whether decoding a value reads bits (a tree of one leaf, or none, reads nothing).
	bool readsBits() const { return _nodes.size() > 1; }

	byte decode(BitReader &bits) const {
		if (_nodes.empty())
			return 0;
		uint32 n = 0;
		while (_nodes[n].child[0] >= 0)
			n = (uint32)_nodes[n].child[bits.getBit()];
		return _nodes[n].value;
	}

private:
	struct Node {
		int32 child[2];
		byte value;
	};

	bool readNode(BitReader &bits, int depth, uint &leaves) {
		if (depth > 32 || bits.eos())
			return false;
		uint32 index = _nodes.size();
		_nodes.push_back(Node{{-1, -1}, 0});
		if (!bits.getBit()) {
			if (++leaves > 256)
				return false;
			_nodes[index].value = (byte)bits.getBits(8);
			return true;
		}
		for (int b = 0; b < 2; b++) {
			int32 child = (int32)_nodes.size();
			if (!readNode(bits, depth + 1, leaves))
				return false;
			_nodes[index].child[b] = child;
		}
		return true;
	}

	Common::Array<Node> _nodes;
};

// A code for 16-bit values: a tree whose leaves hold a low byte and a high byte coded with two
// byte trees. Three escape values name leaves that stand for the three most recent distinct
// values decoded (most recent first); those start at 0 at every frame.
class WordTree {
public:
	bool read(BitReader &bits) {
		_nodes.clear();
		resetCache();
		_present = bits.getBit() != 0;
		if (!_present)
			return !bits.eos();
		ByteTree low, high;
		if (!low.read(bits) || !high.read(bits))
			return false;
		for (int i = 0; i < 3; i++)
			_escapes[i] = bits.getBits(16);
		uint32 leaves = 0;
		if (!readNode(bits, 0, low, high, leaves))
			return false;
		bits.getBit();
		return !bits.eos();
	}

	void resetCache() { _cache[0] = _cache[1] = _cache[2] = 0; }

	uint32 decode(BitReader &bits) {
		if (!_present)
			return 0;
		uint32 n = 0;
		while (_nodes[n].child[0] >= 0)
			n = (uint32)_nodes[n].child[bits.getBit()];
		uint32 v = (_nodes[n].escape >= 0) ? _cache[_nodes[n].escape] : _nodes[n].value;
		if (_cache[0] != v) {
			_cache[2] = _cache[1];
			_cache[1] = _cache[0];
			_cache[0] = v;
		}
		return v;
	}

private:
	struct Node {
		int32 child[2];
		uint16 value;
		int8 escape; // 0..2: the leaf stands for that recent value; -1: its own value
	};

	bool readNode(BitReader &bits, int depth, const ByteTree &low, const ByteTree &high, uint32 &leaves) {
		if (depth > 512 || bits.eos())
			return false;
		uint32 index = _nodes.size();
		_nodes.push_back(Node{{-1, -1}, 0, -1});
		if (!bits.getBit()) {
			if (++leaves > 0x10003)
				return false;
			uint32 v = low.decode(bits);
			v |= (uint32)high.decode(bits) << 8;
			_nodes[index].value = (uint16)v;
			for (int i = 0; i < 3; i++) {
				if (v == _escapes[i]) {
					_nodes[index].escape = (int8)i;
					break;
				}
			}
			return true;
		}
		for (int b = 0; b < 2; b++) {
			int32 child = (int32)_nodes.size();
			if (!readNode(bits, depth + 1, low, high, leaves))
				return false;
			_nodes[index].child[b] = child;
		}
		return true;
	}

	Common::Array<Node> _nodes;
	bool _present = false;
	uint32 _escapes[3] = {0, 0, 0};
	uint32 _cache[3] = {0, 0, 0};
};

} // End of anonymous namespace

// --- Pictures ---

class SmackerDecoder::SmackerVideoTrack : public FixedRateVideoTrack {
public:
	SmackerVideoTrack(uint16 width, uint16 height, uint32 frameCount, int32 rate, uint32 flags, bool version4)
		: _frameCount(frameCount), _flags(flags), _version4(version4) {
		if (rate > 0) {
			_rateNum = 1000;
			_rateDen = (uint32)rate;
		} else if (rate < 0) {
			_rateNum = 100000;
			_rateDen = (uint32)(-(int64)rate);
		} else {
			_rateNum = 10;
			_rateDen = 1;
		}
		_surface.create(width, height, Graphics::PixelFormat::createFormatCLUT8());
		if (flags & (kFlagInterlaced | kFlagDoubled))
			_display.create(width, height * 2, Graphics::PixelFormat::createFormatCLUT8());
		clear();
	}
	~SmackerVideoTrack() override {
		_surface.free();
		_display.free();
	}

	bool readTrees(const byte *data, uint32 size) {
		Common::BitStreamMemoryStream mem(data, size);
		BitReader bits(&mem);
		return _mmap.read(bits) && _mclr.read(bits) && _full.read(bits) && _type.read(bits);
	}

	bool endOfTrack() const override { return _broken || _curFrame >= (int)_frameCount - 1; }
	bool isRewindable() const override { return true; }
	bool rewind() override {
		clear();
		return true;
	}

	uint16 getWidth() const override { return (uint16)output().w; }
	uint16 getHeight() const override { return (uint16)output().h; }
	Graphics::PixelFormat getPixelFormat() const override { return Graphics::PixelFormat::createFormatCLUT8(); }
	int getCurFrame() const override { return _curFrame; }
	int getFrameCount() const override { return (int)_frameCount; }
	void getFrameRate(uint32 &rateNum, uint32 &rateDen) const override {
		rateNum = _rateNum;
		rateDen = _rateDen;
	}
	const Graphics::Surface *decodeNextFrame() override {
		if (!_frameReady)
			return nullptr;
		_frameReady = false;
		_curFrame++;
		return &output();
	}
	const byte *getPalette() const override { return _palette; }
	bool hasDirtyPalette() const override { return _dirtyPalette; }
	void clearDirtyPalette() override { _dirtyPalette = false; }

	void setBroken() { _broken = true; }
	bool unpackPalette(const byte *data, uint32 size);
	void decodeFrame(const byte *data, uint32 size);

private:
	const Graphics::Surface &output() const { return _display.pixels ? _display : _surface; }
	void clear() {
		memset(_surface.pixels, 0, (size_t)_surface.pitch * _surface.h);
		if (_display.pixels)
			memset(_display.pixels, 0, (size_t)_display.pitch * _display.h);
		memset(_palette, 0, sizeof(_palette));
		_dirtyPalette = false;
		_curFrame = -1;
		_frameReady = false;
		_broken = false;
	}

	uint32 _frameCount;
	uint32 _flags;
	bool _version4;
	uint32 _rateNum, _rateDen;
	Graphics::Surface _surface; // the decoded picture
	Graphics::Surface _display; // with doubled or interlaced lines, the picture shown
	byte _palette[768];
	bool _dirtyPalette;
	int _curFrame;
	bool _frameReady;
	bool _broken;
	WordTree _mmap, _mclr, _full, _type;
};

bool SmackerDecoder::SmackerVideoTrack::unpackPalette(const byte *data, uint32 size) {
	byte old[768];
	memcpy(old, _palette, sizeof(old));
	uint32 pos = 0;
	uint entry = 0;
	while (entry < 256) {
		if (pos >= size)
			return false;
		byte b = data[pos++];
		if (b & 0x80) {
			// Keep the next entries.
			entry += (b & 0x7F) + 1;
		} else if (b & 0x40) {
			// Copy entries from the previous palette.
			if (pos >= size)
				return false;
			uint from = data[pos++];
			uint count = (b & 0x3F) + 1;
			if (from + count > 256)
				return false;
			for (uint i = 0; i < count && entry < 256; i++, entry++)
				memcpy(_palette + entry * 3, old + (from + i) * 3, 3);
		} else {
			if (pos + 2 > size)
				return false;
			_palette[entry * 3] = expand6(b);
			_palette[entry * 3 + 1] = expand6(data[pos++]);
			_palette[entry * 3 + 2] = expand6(data[pos++]);
			entry++;
		}
	}
	_dirtyPalette = true;
	return true;
}

void SmackerDecoder::SmackerVideoTrack::decodeFrame(const byte *data, uint32 size) {
	Common::BitStreamMemoryStream mem(data, size);
	BitReader bits(&mem);
	_mmap.resetCache();
	_mclr.resetCache();
	_full.resetCache();
	_type.resetCache();

	const uint32 blocksWide = _surface.w / 4;
	const uint32 blocks = blocksWide * (_surface.h / 4);
	const int32 pitch = _surface.pitch;
	uint32 block = 0;
	while (block < blocks) {
		uint32 type = _type.decode(bits);
		uint32 run = blockRun((type >> 2) & 0x3F);
		for (; run > 0 && block < blocks; run--, block++) {
			byte *out = (byte *)_surface.getBasePtr((int)(block % blocksWide) * 4, (int)(block / blocksWide) * 4);
			switch (type & 3) {
			case kBlockMono: {
				uint32 colours = _mclr.decode(bits);
				uint32 map = _mmap.decode(bits);
				byte hi = (byte)(colours >> 8), lo = (byte)colours;
				for (int y = 0; y < 4; y++, out += pitch)
					for (int x = 0; x < 4; x++, map >>= 1)
						out[x] = (map & 1) ? hi : lo;
				break;
			}
			case kBlockFull: {
				int mode = 0;
				if (_version4) {
					if (bits.getBit())
						mode = 1;
					else if (bits.getBit())
						mode = 2;
				}
				if (mode == 0) {
					// Each line: the right pair, then the left pair.
					for (int y = 0; y < 4; y++, out += pitch) {
						uint32 p = _full.decode(bits);
						out[2] = (byte)p;
						out[3] = (byte)(p >> 8);
						p = _full.decode(bits);
						out[0] = (byte)p;
						out[1] = (byte)(p >> 8);
					}
				} else if (mode == 1) {
					// Double: two colours per 2x2 half of each pair of lines.
					for (int half = 0; half < 2; half++) {
						uint32 p = _full.decode(bits);
						for (int y = 0; y < 2; y++, out += pitch) {
							out[0] = out[1] = (byte)p;
							out[2] = out[3] = (byte)(p >> 8);
						}
					}
				} else {
					// Half: each pair of lines repeats one coded line, right pair first.
					for (int half = 0; half < 2; half++) {
						uint32 right = _full.decode(bits);
						uint32 left = _full.decode(bits);
						for (int y = 0; y < 2; y++, out += pitch) {
							out[0] = (byte)left;
							out[1] = (byte)(left >> 8);
							out[2] = (byte)right;
							out[3] = (byte)(right >> 8);
						}
					}
				}
				break;
			}
			case kBlockSkip:
				break;
			case kBlockSolid: {
				byte c = (byte)(type >> 8);
				for (int y = 0; y < 4; y++, out += pitch)
					memset(out, c, 4);
				break;
			}
			}
		}
	}
	if (_display.pixels) {
		for (int y = 0; y < _surface.h; y++) {
			const byte *src = (const byte *)_surface.getBasePtr(0, y);
			memcpy(_display.getBasePtr(0, y * 2), src, _surface.w);
			if (_flags & kFlagDoubled)
				memcpy(_display.getBasePtr(0, y * 2 + 1), src, _surface.w);
			else
				memset(_display.getBasePtr(0, y * 2 + 1), 0, _surface.w);
		}
	}
	_frameReady = true;
}

// --- Sound ---

class SmackerDecoder::SmackerAudioTrack : public QueuedAudioTrack {
public:
	SmackerAudioTrack(Audio::Mixer::SoundType type, uint32 rate, bool stereo, bool is16, bool compressed,
	                  const Common::String &fileName)
		: QueuedAudioTrack(type, rate, stereo), _stereo(stereo), _is16(is16), _compressed(compressed),
		  _bytesPerSecond((uint64)rate * (stereo ? 2 : 1) * (is16 ? 2 : 1)), _fileName(fileName) {}

	bool rewind() override {
		_queuedBytes = 0;
		return QueuedAudioTrack::rewind();
	}

	// The sound of one frame (the chunk after its length field), whose frame ends at untilMs.
	void queueChunk(const byte *data, uint32 size, uint32 untilMs);

private:
	byte rawFlags() const {
		byte flags = _is16 ? (Audio::FLAG_16BITS | Audio::FLAG_LITTLE_ENDIAN) : Audio::FLAG_UNSIGNED;
		if (_stereo)
			flags |= Audio::FLAG_STEREO;
		return flags;
	}
	bool decompress(const byte *data, uint32 size, uint64 allowed, byte *&out, uint32 &outSize);

	bool _stereo, _is16, _compressed;
	uint64 _bytesPerSecond;
	Common::String _fileName;
	uint64 _queuedBytes = 0; // since the start
};

void SmackerDecoder::SmackerAudioTrack::queueChunk(const byte *data, uint32 size, uint32 untilMs) {
	if (!queue())
		return;
	// The sound queued may reach kSoundLeadMs past the frame's end, no further.
	const uint64 reach = _bytesPerSecond * ((uint64)untilMs + kSoundLeadMs) / 1000;
	const uint64 allowed = reach > _queuedBytes ? reach - _queuedBytes : 0;
	byte *out = nullptr;
	uint32 outSize = 0;
	if (_compressed) {
		if (!decompress(data, size, allowed, out, outSize))
			return;
	} else {
		if (size == 0)
			return;
		if (size > allowed) {
			Common::fileWarning(_fileName, "SmackerDecoder: a sound chunk runs more than %u ms ahead of its frame; it is dropped",
			                    kSoundLeadMs);
			return;
		}
		out = (byte *)malloc(size);
		if (!out)
			throw std::bad_alloc();
		memcpy(out, data, size);
		outSize = size;
	}
	_queuedBytes += outSize;
	if (outSize)
		queue()->queueBuffer(out, outSize, DisposeAfterUse::YES, rawFlags());
	else
		free(out);
}

// Huffman-coded differences: after the unpacked size (32 bits) come a bit that says whether
// there is sound at all, the stereo and 16-bit bits (which must match the track), one byte tree
// per channel (two, low and high byte, for 16-bit sound), the first sample of each channel
// (the last channel first; 16-bit samples high byte first) and then the differences,
// channels interleaved, added with wrap-around.
bool SmackerDecoder::SmackerAudioTrack::decompress(const byte *data, uint32 size, uint64 allowed, byte *&out,
                                                   uint32 &outSize) {
	if (size < 4)
		return false;
	uint32 unpacked = READ_LE_UINT32(data);
	Common::BitStreamMemoryStream mem(data + 4, size - 4);
	BitReader bits(&mem);
	if (!bits.getBit())
		return false; // no sound in this frame
	bool stereo = bits.getBit() != 0;
	bool is16 = bits.getBit() != 0;
	if (stereo != _stereo || is16 != _is16) {
		Common::fileWarning(_fileName, "SmackerDecoder: a sound chunk's format differs from its track's");
		return false;
	}
	const uint channels = stereo ? 2 : 1;
	const uint sampleBytes = is16 ? 2 : 1;
	if (unpacked > (1u << 24) || unpacked % (channels * sampleBytes)) {
		Common::fileWarning(_fileName, "SmackerDecoder: a sound chunk of an impossible size");
		return false;
	}
	// Only the part of the sound that stays within the allowance is unpacked (and set aside).
	const uint32 frameBytes = channels * sampleBytes;
	const uint32 kept = (uint32)MIN<uint64>(unpacked, allowed - allowed % frameBytes);
	ByteTree trees[4];
	for (uint i = 0; i < channels * sampleBytes; i++)
		if (!trees[i].read(bits))
			return false;
	int32 pred[2] = {0, 0};
	for (int ch = (int)channels - 1; ch >= 0; ch--) {
		if (is16) {
			uint32 hi = bits.getBits(8);
			uint32 lo = bits.getBits(8);
			pred[ch] = (int16)(uint16)((hi << 8) | lo);
		} else {
			pred[ch] = (int32)bits.getBits(8);
		}
	}
	bool readsBits = false;
	for (uint i = 0; i < channels * sampleBytes; i++)
		readsBits = readsBits || trees[i].readsBits();
	const uint32 samples = unpacked / sampleBytes, keptSamples = kept / sampleBytes;
	out = (byte *)malloc(kept ? kept : 1);
	if (!out)
		throw std::bad_alloc();
	unpacked = kept;
	for (uint32 i = 0; i < keptSamples; i++) {
		uint ch = (stereo && (i & 1)) ? 1 : 0;
		if (i >= channels && readsBits && bits.eos()) {
			// The chunk claims more sound than its bits hold: what was decoded plays.
			Common::fileWarning(_fileName, "SmackerDecoder: a sound chunk is cut short after %u of its %u samples", i, samples);
			unpacked = (i - i % channels) * sampleBytes;
			break;
		}

		if (i >= channels) {
			if (is16) {
				uint32 lo = trees[ch * 2].decode(bits);
				uint32 hi = trees[ch * 2 + 1].decode(bits);
				pred[ch] = (int16)(uint16)((uint32)pred[ch] + ((hi << 8) | lo));
			} else {
				pred[ch] = (byte)((uint32)pred[ch] + trees[ch].decode(bits));
			}
		}
		if (is16)
			WRITE_LE_UINT16(out + i * 2, (uint16)pred[ch]);
		else
			out[i] = (byte)pred[ch];
	}
	if (unpacked == kept && keptSamples < samples)
		Common::fileWarning(_fileName, "SmackerDecoder: a sound chunk runs more than %u ms ahead of its frame; the rest is dropped",
		                    kSoundLeadMs);
	outSize = unpacked;
	return true;
}

// --- Decoder ---

SmackerDecoder::SmackerDecoder(Audio::Mixer::SoundType soundType)
	: _soundType(soundType), _videoTrack(nullptr), _firstFrameOffset(0), _nextFrame(0), _nextFrameOffset(0),
	  _broken(false) {
	for (SmackerAudioTrack *&t : _audioTracks)
		t = nullptr;
}

SmackerDecoder::~SmackerDecoder() {
	close();
}

void SmackerDecoder::close() {
	VideoDecoder::close();
	_videoTrack = nullptr;
	for (SmackerAudioTrack *&t : _audioTracks)
		t = nullptr;
	_frameSizes.clear();
	_frameTypes.clear();
	_nextFrame = 0;
	_broken = false;
}

bool SmackerDecoder::loadStream(Common::SeekableReadStream *stream) {
	close();
	if (!stream)
		return false;
	_fileStream.reset(stream);

	byte header[kHeaderSize];
	if (stream->read(header, kHeaderSize) != kHeaderSize) {
		close();
		return false;
	}
	uint32 signature = READ_BE_UINT32(header);
	if (signature != MKTAG('S', 'M', 'K', '2') && signature != MKTAG('S', 'M', 'K', '4')) {
		close();
		return false;
	}
	bool version4 = signature == MKTAG('S', 'M', 'K', '4');
	uint32 width = READ_LE_UINT32(header + 4);
	uint32 height = READ_LE_UINT32(header + 8);
	uint32 frames = READ_LE_UINT32(header + 12);
	int32 rate = (int32)READ_LE_UINT32(header + 16);
	uint32 flags = READ_LE_UINT32(header + 20);
	uint32 treeSize = READ_LE_UINT32(header + 52);
	const byte *audioRates = header + 72;

	if (width == 0 || height == 0 || width > 4096 || height > 4096 || frames == 0 || frames > 0x100000) {
		Common::fileWarning(*stream, "SmackerDecoder: a header with impossible values (%ux%u, %u frames)", width, height, frames);
		close();
		return false;
	}
	uint32 entries = frames + ((flags & kFlagRingFrame) ? 1 : 0);
	int64 tablesEnd = (int64)kHeaderSize + (int64)entries * 5 + treeSize;
	if (stream->size() < tablesEnd) {
		Common::fileWarning(*stream, "SmackerDecoder: the file ends inside its header");
		close();
		return false;
	}
	_frameSizes.resize(entries);
	for (uint32 i = 0; i < entries; i++)
		_frameSizes[i] = stream->readUint32LE() & ~3u;
	_frameTypes.resize(entries);
	if (stream->read(_frameTypes.data(), entries) != entries) {
		close();
		return false;
	}
	Common::Array<byte> trees(treeSize ? treeSize : 1);
	if (stream->read(trees.data(), treeSize) != treeSize) {
		close();
		return false;
	}
	_firstFrameOffset = (uint32)stream->pos();
	_nextFrameOffset = _firstFrameOffset;

	Common::ScopedPtr<SmackerVideoTrack> video(new SmackerVideoTrack((uint16)width, (uint16)height, frames, rate, flags, version4));
	if (!video->readTrees(trees.data(), treeSize)) {
		Common::fileWarning(*stream, "SmackerDecoder: damaged Huffman trees");
		close();
		return false;
	}
	_videoTrack = video.get();
	addTrack(video.release());

	for (int i = 0; i < 7; i++) {
		uint32 word = READ_LE_UINT32(audioRates + i * 4);
		if (!(word & kAudioPresent))
			continue;
		if (word & kAudioTransformCodecs) {
			Common::fileWarning(*stream, "SmackerDecoder: sound track %d uses a codec that is not supported; it is skipped", i);
			continue;
		}
		uint32 sampleRate = word & 0xFFFFFF;
		if (sampleRate == 0)
			continue;
		_audioTracks[i] = new SmackerAudioTrack(_soundType, sampleRate, (word & kAudioStereo) != 0,
		                                        (word & kAudio16Bits) != 0, (word & kAudioCompressed) != 0,
		                                        stream->getStreamName());
		addTrack(_audioTracks[i]);
	}
	return true;
}

bool SmackerDecoder::rewind() {
	if (!VideoDecoder::rewind())
		return false;
	_nextFrame = 0;
	_nextFrameOffset = _firstFrameOffset;
	_broken = false;
	return true;
}

void SmackerDecoder::readNextPacket() {
	if (!_videoTrack || _broken || _nextFrame >= (uint32)_videoTrack->getFrameCount())
		return;
	uint32 size = _frameSizes[_nextFrame];
	byte type = _frameTypes[_nextFrame];
	// A frame that would run past the end of the file is cut short: nothing is allocated for the
	// size its table entry claims.
	const bool fits = (int64)_nextFrameOffset + size <= _fileStream->size();
	Common::Array<byte> data(fits && size ? size : 1);
	bool ok = fits && _fileStream->seek(_nextFrameOffset) && _fileStream->read(data.data(), size) == size;
	uint32 pos = 0;
	if (ok && (type & 1)) {
		uint32 len = size ? data[0] * 4u : 0;
		ok = len > 0 && len <= size && _videoTrack->unpackPalette(data.data() + 1, len - 1);
		pos = len;
	}
	for (int i = 0; ok && i < 7; i++) {
		if (!(type & (2 << i)))
			continue;
		if (size - pos < 4) {
			ok = false;
			break;
		}
		uint32 len = READ_LE_UINT32(data.data() + pos);
		if (len < 4 || len > size - pos) {
			ok = false;
			break;
		}
		if (_audioTracks[i])
			_audioTracks[i]->queueChunk(data.data() + pos + 4, len - 4, _videoTrack->getFrameTime((int)_nextFrame + 1));
		pos += len;
	}
	if (!ok) {
		Common::fileWarning(*_fileStream, "SmackerDecoder: frame %u is damaged or cut short; the video ends here", _nextFrame);
		_broken = true;
		_videoTrack->setBroken();
		for (SmackerAudioTrack *t : _audioTracks)
			if (t)
				t->finish();
		return;
	}
	_videoTrack->decodeFrame(data.data() + pos, size - pos);
	_nextFrameOffset += size;
	_nextFrame++;
	if (_nextFrame == (uint32)_videoTrack->getFrameCount())
		for (SmackerAudioTrack *t : _audioTracks)
			if (t)
				t->finish();
}

} // End of namespace Video
