// The sound decoders beside the reference libraries, on one second of 44100 Hz stereo sound:
// Microsoft and IMA ADPCM (as in WAVE files) beside libavcodec's decoders of the same blocks,
// FLAC beside libFLAC's own decoder. The sound is encoded by the libraries' encoders; each pair
// is checked to give the same samples before it is timed.
#include "bench.h"

#include "audio/audiostream.h"
#include "audio/decoders/adpcm.h"
#include "audio/decoders/flac.h"
#include "common/memstream.h"
#include "common/ptr.h"

#include <FLAC/stream_decoder.h>
#include <FLAC/stream_encoder.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}
#undef MKTAG
#undef MKBETAG

#include <math.h>
#include <stdlib.h>
#include <vector>

namespace {

typedef std::vector<byte> Bytes;
typedef std::vector<int16> Samples;

const int kRate = 44100;
const int kChannels = 2;
const uint32 kBlockAlign = 2048; // asked of the encoders; each says what it used

// A second of two tones and a sweep, interleaved stereo.
const Samples &sound() {
	// Built on the first call and shared by later ones: 44100 pairs, left then right, 88200
	// samples in all.
	static const Samples s = [] {
		Samples out;
		for (int i = 0; i < kRate; i++) {
			const double t = (double)i / kRate;
			// The peaks add up to at most 9000 + 3000 = 12000, well inside 16 bits, so the cast
			// can't overflow.
			out.push_back((int16)(9000 * sin(2 * M_PI * 440 * t) + 3000 * sin(2 * M_PI * 3100 * t)));
			// The phase grows with t squared, so the pitch heard is its derivative, 200 + 4000 *
			// t: it climbs from 200 Hz to 4200 Hz over the second.
			out.push_back((int16)(11000 * sin(2 * M_PI * (200 + 2000 * t) * t)));
		}
		return out;
	}();
	return s;
}

// ADPCM blocks and the size of each.
struct Blocks {
	Bytes bytes;
	// The size the encoder settled on, which may differ from kBlockAlign. AvDecoder::decode steps
	// by it, so it must not be 0 once there are bytes.
	uint32 blockAlign = 0;
};

// The codec library's encoder of the kind.
Blocks encodeAdpcm(AVCodecID id) {
	Blocks blocks;
	Bytes &out = blocks.bytes;
	const AVCodec *codec = avcodec_find_encoder(id);
	AVCodecContext *ctx = codec ? avcodec_alloc_context3(codec) : nullptr;
	// Failures return empty blocks, which timeAdpcm turns into a skipped benchmark.
	if (!ctx)
		return blocks;
	ctx->sample_rate = kRate;
	av_channel_layout_default(&ctx->ch_layout, kChannels);
	ctx->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
	ctx->block_align = kBlockAlign;
	if (avcodec_open2(ctx, codec, nullptr) < 0) {
		// An encoder that sets its own block size.
		avcodec_free_context(&ctx);
		// Freeing dropped the whole context, so every setting is made again except block_align,
		// which is left to the encoder this time.
		ctx = avcodec_alloc_context3(codec);
		ctx->sample_rate = kRate;
		av_channel_layout_default(&ctx->ch_layout, kChannels);
		ctx->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
		if (avcodec_open2(ctx, codec, nullptr) < 0) {
			avcodec_free_context(&ctx);
			return blocks;
		}
	}
	blocks.blockAlign = (uint32)ctx->block_align;
	AVPacket *pkt = av_packet_alloc();
	AVFrame *f = av_frame_alloc();
	const Samples &s = sound();
	const int per = ctx->frame_size;
	// Whole frames only: with 2036 samples a frame, for instance, 21 frames take 42756 samples a
	// channel and the last 1344 are left out. Both decoders get the same blocks, so the shorter
	// sound doesn't upset the comparison.
	for (int at = 0; at + per <= kRate; at += per) {
		// av_frame_unref below resets these fields along with the buffers, so each pass fills them
		// in again, and before av_frame_get_buffer, which sizes its buffers from them.
		f->nb_samples = per;
		f->format = ctx->sample_fmt;
		av_channel_layout_copy(&f->ch_layout, &ctx->ch_layout);
		av_frame_get_buffer(f, 0);
		for (int i = 0; i < per; i++)
			for (int c = 0; c < kChannels; c++) {
				// Interleaved formats hold both channels in data[0]; otherwise each channel has
				// its own plane.
				if (ctx->sample_fmt == AV_SAMPLE_FMT_S16)
					((int16 *)f->data[0])[i * kChannels + c] = s[(at + i) * kChannels + c];
				else
					((int16 *)f->data[c])[i] = s[(at + i) * kChannels + c];
			}
		avcodec_send_frame(ctx, f);
		av_frame_unref(f);
		while (avcodec_receive_packet(ctx, pkt) == 0) {
			// Packets are joined with nothing between them; decode finds them again by stepping
			// blockAlign bytes.
			out.insert(out.end(), pkt->data, pkt->data + pkt->size);
			av_packet_unref(pkt);
		}
	}
	av_frame_free(&f);
	av_packet_free(&pkt);
	avcodec_free_context(&ctx);
	return blocks;
}

// libavcodec's decoder over the blocks, into interleaved samples.
struct AvDecoder {
	// Null if the decoder is missing or doesn't open; timeAdpcm tests this before it calls decode.
	AVCodecContext *ctx = nullptr;
	AVPacket *pkt = nullptr;
	AVFrame *frame = nullptr;

	uint32 blockAlign;

	AvDecoder(AVCodecID id, uint32 align) : blockAlign(align) {
		const AVCodec *codec = avcodec_find_decoder(id);
		ctx = codec ? avcodec_alloc_context3(codec) : nullptr;
		if (!ctx)
			return;
		ctx->sample_rate = kRate;
		av_channel_layout_default(&ctx->ch_layout, kChannels);
		ctx->block_align = (int)blockAlign;
		// Bare blocks come without the WAVE header that would give the sample width, so it is set
		// by hand.
		ctx->bits_per_coded_sample = 4;
		if (avcodec_open2(ctx, codec, nullptr) < 0)
			avcodec_free_context(&ctx);
		pkt = av_packet_alloc();
		frame = av_frame_alloc();
	}
	~AvDecoder() {
		// These calls accept null pointers, so an object whose constructor returned early is
		// destroyed the same way.
		av_frame_free(&frame);
		av_packet_free(&pkt);
		avcodec_free_context(&ctx);
	}
	void decode(const Bytes &blocks, Samples &out) {
		out.clear();
		for (size_t at = 0; at < blocks.size(); at += blockAlign) {
			// The packet borrows the caller's bytes and has no buffer reference of its own, so
			// freeing the packet leaves them alone.
			pkt->data = (uint8_t *)blocks.data() + at;
			pkt->size = (int)MIN<size_t>(blockAlign, blocks.size() - at);
			avcodec_send_packet(ctx, pkt);
			while (avcodec_receive_frame(ctx, frame) == 0) {
				// Either layout comes out as left, right, left, right, the order drain gives for
				// our decoders.
				const bool planar = av_sample_fmt_is_planar((AVSampleFormat)frame->format);
				for (int i = 0; i < frame->nb_samples; i++)
					for (int c = 0; c < kChannels; c++)
						out.push_back(planar ? ((const int16 *)frame->data[c])[i]
						                     : ((const int16 *)frame->data[0])[i * kChannels + c]);
				av_frame_unref(frame);
			}
		}
	}
};

// The same number of samples, each within tolerance of the reference's.
bool sameSamples(const Samples &ours, const Samples &theirs, int tolerance) {
	// Two empty results count as a mismatch, so a pair of decoders that both produced nothing is
	// never timed.
	if (ours.empty() || ours.size() != theirs.size())
		return false;
	// The subtraction is done in int, so even -32768 against 32767 doesn't overflow. With a
	// tolerance of 64, 1000 matches 1064 but not 1065.
	for (size_t i = 0; i < ours.size(); i++)
		if (abs(ours[i] - theirs[i]) > tolerance)
			return false;
	return true;
}

// Takes ownership of the stream and deletes it on return. A null stream leaves out empty, which
// sameSamples then refuses.
void drain(Audio::AudioStream *stream, Samples &out) {
	Common::ScopedPtr<Audio::AudioStream> s(stream);
	out.clear();
	if (!s)
		return;
	int16 buf[4096];
	for (;;) {
		// The count is in samples, not stereo pairs: 4096 is 2048 pairs.
		const int n = s->readBuffer(buf, 4096);
		if (n <= 0)
			break;
		out.insert(out.end(), buf, buf + n);
	}
}

// Reading uses a stream up, so each call builds a new one. That cost is part of the timed work,
// while AvDecoder keeps its context open between passes.
void decodeOurAdpcm(const Blocks &blocks, Audio::ADPCMType type, Samples &out) {
	const Bytes &b = blocks.bytes;
	drain(Audio::makeADPCMStream(new Common::MemoryReadStream(b.data(), (uint32)b.size()), DisposeAfterUse::YES,
	                             (uint32)b.size(), type, kRate, kChannels, blocks.blockAlign),
	      out);
}

struct AdpcmKind {
	AVCodecID id;
	Audio::ADPCMType type;
	// libavcodec's IMA decoder works out each step as (2 * nibble + 1) * step / 8, the IMA
	// reference (and ours) adds the shifted steps of the set bits: the two round apart by a few
	// units, and the drift stays within this.
	int tolerance;
	// The first call encodes both kinds, whichever is asked for. timeAdpcm makes it before its
	// loop, so encoding isn't timed.
	const Blocks &blocks() const {
		static Blocks ms = encodeAdpcm(AV_CODEC_ID_ADPCM_MS), ima = encodeAdpcm(AV_CODEC_ID_ADPCM_IMA_WAV);
		return id == AV_CODEC_ID_ADPCM_MS ? ms : ima;
	}
};
const AdpcmKind kMs = {AV_CODEC_ID_ADPCM_MS, Audio::kADPCMMS, 0};
const AdpcmKind kIma = {AV_CODEC_ID_ADPCM_IMA_WAV, Audio::kADPCMMSIma, 64};

// Runs both decoders once to compare them, then times the one that reference selects.
// referenceName is used only when our decoder is timed, so the reference benchmarks pass null.
void timeAdpcm(benchmark::State &state, const AdpcmKind &kind, bool reference, const char *referenceName) {
	const Blocks &blocks = kind.blocks();
	AvDecoder av(kind.id, blocks.blockAlign);
	if (blocks.bytes.empty() || !av.ctx) {
		state.SkipWithError("the codec library has no such encoder or decoder");
		return;
	}
	// Clearing a vector keeps its capacity, so after the check below the timed passes refill these
	// without growing them again.
	Samples ours, theirs;
	av.decode(blocks.bytes, theirs);
	decodeOurAdpcm(blocks, kind.type, ours);
	if (!sameSamples(ours, theirs, kind.tolerance)) {
		state.SkipWithError("the decoders give different samples");
		return;
	}
	if (!reference)
		Bench::referenceIs(state, referenceName);
	for (auto _ : state) {
		if (reference)
			av.decode(blocks.bytes, theirs);
		else
			decodeOurAdpcm(blocks, kind.type, ours);
		benchmark::ClobberMemory();
	}
	// Counts the encoded bytes, not the samples, for both decoders, so their rates compare
	// directly.
	state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)blocks.bytes.size());
}

void BM_MsAdpcmLibavcodec(benchmark::State &state) {
	timeAdpcm(state, kMs, true, nullptr);
}
BENCHMARK(BM_MsAdpcmLibavcodec);

void BM_MsAdpcm(benchmark::State &state) {
	timeAdpcm(state, kMs, false, "BM_MsAdpcmLibavcodec");
}
BENCHMARK(BM_MsAdpcm);

void BM_ImaAdpcmLibavcodec(benchmark::State &state) {
	timeAdpcm(state, kIma, true, nullptr);
}
BENCHMARK(BM_ImaAdpcmLibavcodec);

void BM_ImaAdpcm(benchmark::State &state) {
	timeAdpcm(state, kIma, false, "BM_ImaAdpcmLibavcodec");
}
BENCHMARK(BM_ImaAdpcm);

// --- FLAC ---

// The encoder's output in memory, with the seek and tell it needs to write the length (and the
// seek table) back into the header, as in a file on disc.
struct EncodedFile {
	Bytes bytes;
	// Where the next write lands; it lies before the end while the encoder goes back over the
	// header.
	size_t pos = 0;
};

FLAC__StreamEncoderWriteStatus collect(const FLAC__StreamEncoder *, const FLAC__byte buffer[], size_t bytes, uint32_t,
                                       uint32_t, void *data) {
	EncodedFile &f = *(EncodedFile *)data;
	// Grows the file only when a write passes its end. In a 1000-byte file, 34 bytes written at 8
	// end at 42, so they replace what was there and the length stays 1000.
	if (f.pos + bytes > f.bytes.size())
		f.bytes.resize(f.pos + bytes);
	memcpy(f.bytes.data() + f.pos, buffer, bytes);
	f.pos += bytes;
	return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
}

FLAC__StreamEncoderSeekStatus seekTo(const FLAC__StreamEncoder *, FLAC__uint64 offset, void *data) {
	((EncodedFile *)data)->pos = (size_t)offset;
	return FLAC__STREAM_ENCODER_SEEK_STATUS_OK;
}

FLAC__StreamEncoderTellStatus tellOf(const FLAC__StreamEncoder *, FLAC__uint64 *offset, void *data) {
	*offset = ((EncodedFile *)data)->pos;
	return FLAC__STREAM_ENCODER_TELL_STATUS_OK;
}

const Bytes &flacFile() {
	static const Bytes file = [] {
		EncodedFile out;
		FLAC__StreamEncoder *enc = FLAC__stream_encoder_new();
		FLAC__stream_encoder_set_channels(enc, kChannels);
		FLAC__stream_encoder_set_bits_per_sample(enc, 16);
		FLAC__stream_encoder_set_sample_rate(enc, kRate);
		FLAC__stream_encoder_set_compression_level(enc, 5);
		FLAC__stream_encoder_init_stream(enc, collect, seekTo, tellOf, nullptr, &out);
		// libFLAC takes every sample as a 32-bit integer, whatever its real width, so the 16-bit
		// sound is widened first.
		std::vector<FLAC__int32> pcm(sound().begin(), sound().end());
		// The count is per channel: kRate here stands for all 88200 values in pcm.
		FLAC__stream_encoder_process_interleaved(enc, pcm.data(), kRate);
		// Finishing writes the last frame and then updates the header through seekTo and collect,
		// so it must come before the bytes are returned.
		FLAC__stream_encoder_finish(enc);
		FLAC__stream_encoder_delete(enc);
		return out.bytes;
	}();
	return file;
}

// libFLAC's stream decoder over the file in memory, into interleaved samples.
struct FlacReference {
	// Borrowed, and to be set before decode is called.
	const Bytes *file;
	size_t pos = 0;
	Samples *out;

	// On entry *bytes is the room in buffer, on return the amount put there. A 10000-byte file
	// read 8192 at a time gives 8192, then 1808, then 0 with the end of the stream.
	static FLAC__StreamDecoderReadStatus read(const FLAC__StreamDecoder *, FLAC__byte buffer[], size_t *bytes, void *d) {
		FlacReference &r = *(FlacReference *)d;
		const size_t n = MIN(*bytes, r.file->size() - r.pos);
		memcpy(buffer, r.file->data() + r.pos, n);
		r.pos += n;
		*bytes = n;
		return n ? FLAC__STREAM_DECODER_READ_STATUS_CONTINUE : FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
	}
	static FLAC__StreamDecoderWriteStatus write(const FLAC__StreamDecoder *, const FLAC__Frame *frame,
	                                            const FLAC__int32 *const buffer[], void *d) {
		FlacReference &r = *(FlacReference *)d;
		for (uint32 i = 0; i < frame->header.blocksize; i++)
			for (uint32 c = 0; c < frame->header.channels; c++)
				r.out->push_back((int16)buffer[c][i]);
		return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
	}
	// The decoder can't be initialised without an error callback. Errors aren't recorded here;
	// samples lost to one show up in timeFlac's comparison.
	static void error(const FLAC__StreamDecoder *, FLAC__StreamDecoderErrorStatus, void *) {}

	void decode(Samples &samples) {
		samples.clear();
		// Back to the start, so the same object can decode the file again on every pass.
		pos = 0;
		out = &samples;
		FLAC__StreamDecoder *dec = FLAC__stream_decoder_new();
		// The null callbacks are seek, tell, length, end-of-file and metadata: the file is read
		// once from front to back and needs none of them.
		FLAC__stream_decoder_init_stream(dec, read, nullptr, nullptr, nullptr, nullptr, write, nullptr, error, this);
		FLAC__stream_decoder_process_until_end_of_stream(dec);
		FLAC__stream_decoder_finish(dec);
		FLAC__stream_decoder_delete(dec);
	}
};

void decodeOurFlac(Samples &out) {
	const Bytes &file = flacFile();
	drain(Audio::makeFLACStream(new Common::MemoryReadStream(file.data(), (uint32)file.size()), DisposeAfterUse::YES), out);
}

void timeFlac(benchmark::State &state, bool reference) {
	FlacReference ref;
	ref.file = &flacFile();
	Samples ours, theirs;
	ref.decode(theirs);
	decodeOurFlac(ours);
	// FLAC is lossless, so the tolerance is 0.
	if (!sameSamples(ours, theirs, 0)) {
		state.SkipWithError("the decoders give different samples");
		return;
	}
	if (!reference)
		Bench::referenceIs(state, "BM_FlacLibFLAC");
	// Both sides set up and tear down a decoder in every pass, so that cost falls on each of them.
	for (auto _ : state) {
		if (reference)
			ref.decode(theirs);
		else
			decodeOurFlac(ours);
		benchmark::ClobberMemory();
	}
	state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)ref.file->size());
}

void BM_FlacLibFLAC(benchmark::State &state) {
	timeFlac(state, true);
}
BENCHMARK(BM_FlacLibFLAC);

void BM_Flac(benchmark::State &state) {
	timeFlac(state, false);
}
BENCHMARK(BM_Flac);

} // End of anonymous namespace
