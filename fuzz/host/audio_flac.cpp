// Our FLAC stream around the decoder library: reading, seeking, rewinding.

#include "audio_target.h"
#include "fuzz.h"

#include "audio/decoders/flac.h"

#include <FLAC/stream_encoder.h>

namespace {

// The encoder calls this for each piece of output, and out is the pointer given last to
// FLAC__stream_encoder_init_stream().
FLAC__StreamEncoderWriteStatus collect(const FLAC__StreamEncoder *, const FLAC__byte buffer[], size_t bytes, uint32_t,
                                       uint32_t, void *out) {
	Fuzz::Bytes &b = *(Fuzz::Bytes *)out;
	b.insert(b.end(), buffer, buffer + bytes);
	return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
}

// A square wave of `frames` samples a channel.
Fuzz::Bytes encode(uint32 channels, uint32 bits, uint32 frames) {
	Fuzz::Bytes out;
	FLAC__StreamEncoder *enc = FLAC__stream_encoder_new();
	FLAC__stream_encoder_set_channels(enc, channels);
	FLAC__stream_encoder_set_bits_per_sample(enc, bits);
	FLAC__stream_encoder_set_sample_rate(enc, 11025);
	// The settings must be made before the stream is initialised. With blocks of 192, 600 frames
	// give three full blocks and one of 24.
	FLAC__stream_encoder_set_blocksize(enc, 192);
	// Without seek and tell callbacks the encoder can only append, so it cannot go back to
	// complete the stream header at the end.
	FLAC__stream_encoder_init_stream(enc, collect, nullptr, nullptr, nullptr, &out);
	std::vector<FLAC__int32> pcm(frames * channels);
	// The sign changes every 25 interleaved values, starting negative. The height is a quarter of
	// full scale: 8192 for 16 bits, 32 for 8.
	for (size_t i = 0; i < pcm.size(); ++i)
		pcm[i] = ((i / 25) % 2 ? 1 : -1) * (1 << (bits - 3));
	FLAC__stream_encoder_process_interleaved(enc, pcm.data(), frames);
	// Finishing flushes the last partial block through collect(), so it must come before out is
	// returned.
	FLAC__stream_encoder_finish(enc);
	FLAC__stream_encoder_delete(enc);
	return out;
}

} // End of anonymous namespace

void Fuzz::writeSeeds(Seeds &seeds) {
	seeds.add("mono16", encode(1, 16, 600));
	seeds.add("stereo8", encode(2, 8, 300));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	playSeekableAudio(Audio::makeFLACStream(memoryStream(data, size), DisposeAfterUse::YES));
}
