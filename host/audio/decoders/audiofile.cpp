/*
 * Connects the WAV, MP3 and FLAC decoders to the host's lookup tables. A global object registers
 * them during static initialisation: ADPCM codecs by WAVE format number, file openers by
 * extension. A ".wav" file then goes through openWAV and makeSeekableWAVStream, and compressed
 * data reaches wavIma or wavMS by its format number.
 */
#include "audio/decoders/audiofile.h"
#include "audio/decoders/adpcm.h"
#include "audio/decoders/flac.h"
#include "audio/decoders/mp3.h"
#include "audio/decoders/wave.h"
#include "common/stream.h"

#include <mutex>

namespace Audio {
namespace {

RewindableAudioStream *wavIma(Common::SeekableReadStream *stream, DisposeAfterUse::Flag dispose, const WAVInfo &info) {
	return makeADPCMStream(stream, dispose, info.dataSize, kADPCMMSIma, info.rate, info.channels, (uint32)info.blockAlign);
}

RewindableAudioStream *wavMS(Common::SeekableReadStream *stream, DisposeAfterUse::Flag dispose, const WAVInfo &info) {
	return makeADPCMStream(stream, dispose, info.dataSize, kADPCMMS, info.rate, info.channels, (uint32)info.blockAlign);
}

SeekableAudioStream *openWAV(Common::SeekableReadStream *stream) {
	return makeSeekableWAVStream(stream, DisposeAfterUse::YES);
}

SeekableAudioStream *openMP3(Common::SeekableReadStream *stream) {
	return makeMP3Stream(stream, DisposeAfterUse::YES);
}

SeekableAudioStream *openFLAC(Common::SeekableReadStream *stream) {
	return makeFLACStream(stream, DisposeAfterUse::YES);
}

// Exists for its constructor's side effect alone; g_registrar has no other use.
struct Registrar {
	Registrar() { registerHostAudioFileDecoders(); }
} g_registrar;

} // End of anonymous namespace

// May be called repeatedly and from several threads: call_once lets the registrations run a single
// time. Their order counts, as openStreamFile tries extensions in the order they were added.
void registerHostAudioFileDecoders() {
	static std::once_flag once;
	std::call_once(once, [] {
		registerWAVCodec(0x0011, wavIma);
		registerWAVCodec(0x0002, wavMS);
		SeekableAudioStream::registerFileDecoder(".wav", openWAV);
		SeekableAudioStream::registerFileDecoder(".mp3", openMP3);
		SeekableAudioStream::registerFileDecoder(".flac", openFLAC);
	});
}

SeekableAudioStream *makeSeekableWAVStream(Common::SeekableReadStream *stream, DisposeAfterUse::Flag disposeAfterUse) {
	Common::ScopedPtr<RewindableAudioStream> s(makeWAVStream(stream, disposeAfterUse));
	// A null result fails this cast too. A stream that cannot seek is deleted by s on return.
	if (!dynamic_cast<SeekableAudioStream *>(s.get()))
		return nullptr;
	return static_cast<SeekableAudioStream *>(s.release());
}

} // End of namespace Audio
