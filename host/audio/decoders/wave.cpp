/*
 * Finds the samples of a RIFF WAVE file and picks what plays them. The header is first walked into
 * a WAVInfo; PCM then plays as raw samples over a window of the file, and another tag goes to the
 * factory registered for it. The factory table is shared by the whole program and guarded by one
 * mutex, and a codec must be registered before a file that needs it is opened.
 */
#include "audio/decoders/wave.h"
#include "audio/decoders/raw.h"
#include "audio/audiostream.h"
#include "common/array.h"
#include "common/mutex.h"
#include "common/stream.h"
#include "common/substream.h"
#include "common/textconsole.h"

namespace Audio {

namespace {

// Reads exactly n bytes or reports failure (a truncated file).
bool readExact(Common::SeekableReadStream &s, byte *buf, uint32 n) {
	return s.read(buf, n) == n;
}

struct CodecEntry {
	uint16 tag;
	WAVCodecFactory factory;
};

// A function-local static is built on first use, so a codec can be registered even during static
// initialization. Hold codecsMutex() while using the list.
Common::Array<CodecEntry> &codecs() {
	static Common::Array<CodecEntry> list;
	return list;
}

Common::Mutex &codecsMutex() {
	static Common::Mutex m;
	return m;
}

} // End of anonymous namespace

bool loadWAVFromStream(Common::SeekableReadStream &stream, WAVInfo &info) {
	info = WAVInfo();
	byte hdr[12];
	if (!readExact(stream, hdr, 12) || READ_BE_UINT32(hdr) != MKTAG('R', 'I', 'F', 'F') ||
	    READ_BE_UINT32(hdr + 8) != MKTAG('W', 'A', 'V', 'E')) {
		Common::fileWarning(stream, "loadWAVFromStream: not a RIFF WAVE file");
		return false;
	}

	bool haveFormat = false;
	const int64 fileSize = stream.size();
	for (;;) {
		byte chunk[8];
		if (!readExact(stream, chunk, 8)) {
			Common::fileWarning(stream, "loadWAVFromStream: %s", haveFormat ? "no data chunk" : "no fmt chunk");
			return false;
		}
		const uint32 tag = READ_BE_UINT32(chunk);
		const uint32 size = READ_LE_UINT32(chunk + 4);
		const int64 payload = stream.pos();

		if (tag == MKTAG('f', 'm', 't', ' ')) {
			// Zeroed because the chunk may be shorter than 40 bytes; a longer one is read only up
			// to 40, and the jump to the next chunk skips the remainder.
			byte fmt[40];
			memset(fmt, 0, sizeof(fmt));
			if (size < 16 || !readExact(stream, fmt, MIN<uint32>(size, sizeof(fmt)))) {
				Common::fileWarning(stream, "loadWAVFromStream: truncated fmt chunk");
				return false;
			}
			info.formatTag = READ_LE_UINT16(fmt);
			info.channels = READ_LE_UINT16(fmt + 2);
			info.rate = (int)READ_LE_UINT32(fmt + 4);
			info.blockAlign = READ_LE_UINT16(fmt + 12);
			info.bitsPerSample = READ_LE_UINT16(fmt + 14);
			const uint16 extraSize = size >= 18 ? READ_LE_UINT16(fmt + 16) : 0;
			if ((info.formatTag == kWaveFormatMSADPCM || info.formatTag == kWaveFormatMSIMAADPCM) &&
			    extraSize >= 2 && size >= 20)
				info.samplesPerBlock = READ_LE_UINT16(fmt + 18);
			// From here on an extensible file is treated as its sub-format, so extensible PCM
			// takes the same path as plain PCM.
			if (info.formatTag == kWaveFormatExtensible && extraSize >= 22 && size >= 40)
				info.formatTag = READ_LE_UINT16(fmt + 24); // first bytes of the sub-format id
			if (info.channels == 0 || info.rate <= 0) {
				Common::fileWarning(stream, "loadWAVFromStream: no channels or no rate");
				return false;
			}
			haveFormat = true;
		} else if (tag == MKTAG('d', 'a', 't', 'a')) {
			if (!haveFormat) {
				Common::fileWarning(stream, "loadWAVFromStream: data chunk before the fmt chunk");
				return false;
			}
			info.dataOffset = (uint32)payload;
			// The smaller of the declared size and what is left wins: 1000 declared with 600 bytes
			// left gives 600.
			int64 avail = fileSize - payload;
			info.dataSize = (uint32)MIN<int64>(size, avail < 0 ? 0 : avail);
			if (info.formatTag == kWaveFormatPCM) {
				if (info.bitsPerSample == 8)
					info.rawFlags = FLAG_UNSIGNED;
				else if (info.bitsPerSample == 16)
					info.rawFlags = FLAG_16BITS | FLAG_LITTLE_ENDIAN;
				if (info.channels == 2)
					info.rawFlags |= FLAG_STEREO;
			}
			return stream.seek(payload);
		}

		// Chunks are padded to an even size.
		int64 next = payload + size + (size & 1);
		// Counted from the payload start, so it does not matter how much of the chunk was read: a
		// payload at 20 with size 5 leads to 26.
		if (next > fileSize || !stream.seek(next)) {
			Common::fileWarning(stream, "loadWAVFromStream: truncated chunk");
			return false;
		}
	}
}

void registerWAVCodec(uint16 formatTag, WAVCodecFactory factory) {
	Common::StackLock lock(codecsMutex());
	// Registering a tag again replaces its factory, which keeps tags unique in the list.
	for (uint i = 0; i < codecs().size(); ++i) {
		if (codecs()[i].tag == formatTag) {
			codecs()[i].factory = factory;
			return;
		}
	}
	codecs().push_back(CodecEntry{formatTag, factory});
}

RewindableAudioStream *makeWAVStream(Common::SeekableReadStream *stream, DisposeAfterUse::Flag disposeAfterUse) {
	if (!stream)
		return nullptr;
	// Disposed of here unless it is handed on.
	Common::DisposablePtr<Common::SeekableReadStream> owned(stream, disposeAfterUse);
	WAVInfo info;
	if (!loadWAVFromStream(*stream, info))
		return nullptr;

	if (info.formatTag == kWaveFormatPCM) {
		if ((info.bitsPerSample != 8 && info.bitsPerSample != 16) || info.channels > 2) {
			Common::fileWarning(*stream, "makeWAVStream: unsupported PCM format (%d bits, %d channels)", info.bitsPerSample, info.channels);
			return nullptr;
		}
		// The window takes over the duty to dispose of the file, so owned must let go first or the
		// file would be deleted twice. The raw stream deletes the window.
		owned.disownPtr();
		Common::SeekableSubReadStream *data =
			new Common::SeekableSubReadStream(stream, info.dataOffset, info.dataOffset + info.dataSize, disposeAfterUse);
		return makeRawStream(data, info.rate, info.rawFlags, DisposeAfterUse::YES);
	}

	WAVCodecFactory factory = nullptr;
	{
		// The lock covers only the lookup; the factory runs after it is released.
		Common::StackLock lock(codecsMutex());
		for (uint i = 0; i < codecs().size(); ++i)
			if (codecs()[i].tag == info.formatTag)
				factory = codecs()[i].factory;
	}
	if (factory) {
		owned.disownPtr();
		return factory(stream, disposeAfterUse, info);
	}

	Common::fileWarning(*stream, "makeWAVStream: unsupported format tag 0x%04x", info.formatTag);
	return nullptr;
}

} // End of namespace Audio
