#ifndef AUDIO_AUDIOSTREAM_H
#define AUDIO_AUDIOSTREAM_H

#include "common/types.h"
#include "common/ptr.h"
#include "audio/timestamp.h"

namespace Common {
class Path;
class SeekableReadStream;
class String;
}

namespace Audio {

// The widest rate a stream may have: sound devices play at most 192,000 frames a second. Streams
// are made, queued and played only at rates from 1 to this; any other rate is refused with a
// warning (what would read thousands of input frames for each frame it plays).
const int kMaxStreamRate = 192000;

// True for a rate from 1 to kMaxStreamRate; otherwise warns, naming `what` (the service that
// refuses the stream), and gives false.
bool checkStreamRate(int rate, const char *what);
// The same for a sound read from a file: the warning begins with the file's name (when it has
// one) and is told once for the file (Common::fileWarning).
bool checkStreamRate(int rate, const char *what, const Common::String &fileName);

// A source of signed 16-bit samples in native byte order. Stereo streams deliver interleaved
// left, right pairs, so a request for numSamples of a stereo stream asks for numSamples / 2
// frames (callers ask for even counts). The mixer calls these operations on its audio thread.
class AudioStream {
public:
	virtual ~AudioStream() {}

	// Fills buffer with up to numSamples samples and returns how many it wrote. Fewer than asked
	// means the data ran out for now (endOfData) or for good (endOfStream).
	virtual int readBuffer(int16 *buffer, const int numSamples) = 0;
	virtual bool isStereo() const = 0;
	// Sample frames per second.
	virtual int getRate() const = 0;
	// No sample can be read at the moment. A stream fed from elsewhere (a queue) may get more.
	virtual bool endOfData() const = 0;
	// No sample will ever come again; the mixer then ends the channel. By default the same as
	// endOfData.
	virtual bool endOfStream() const { return endOfData(); }
};

// A stream that can start again from its beginning.
class RewindableAudioStream : public AudioStream {
public:
	// Back to the first sample; false when that failed (the stream then stays at its end).
	virtual bool rewind() = 0;
};

// A stream that can move to any time within its data and knows its length.
class SeekableAudioStream : public RewindableAudioStream {
public:
	// Opens the sound file basePath plus one of the extensions the host decodes (tried in the
	// order ".wav", ".voc"; decoders added to the host extend the list) and returns its stream,
	// which owns the file. Null when no such file exists or none of them decodes.
	static SeekableAudioStream *openStreamFile(const Common::Path &basePath);

	// A decoder that openStreamFile tries for files with the extension ext (with its dot, e.g.
	// ".flac"). It takes ownership of the file stream (deleting it when it returns null).
	typedef SeekableAudioStream *(*FileDecoder)(Common::SeekableReadStream *stream);
	// Adds ext to the end of openStreamFile's list (host decoders call this at start-up).
	static void registerFileDecoder(const char *ext, FileDecoder decoder);

	// Moves to where (converted to this stream's rate); false when where lies beyond the end.
	virtual bool seek(const Timestamp &where) = 0;
	// Length of the whole data, as frames at the stream's rate.
	virtual Timestamp getLength() const = 0;

	// Seeks to 0.
	bool rewind() override { return seek(Timestamp(0, getRate())); }
};

// Plays a rewindable stream `loops` times in a row (0: for ever). Rewinding happens inside
// readBuffer, so the output has no gap. A stream that cannot be rewound, or that is empty, ends
// the looping. With disposeAfterUse YES the looping stream deletes the inner stream.
class LoopingAudioStream : public AudioStream {
public:
	LoopingAudioStream(RewindableAudioStream *stream, uint loops, DisposeAfterUse::Flag disposeAfterUse = DisposeAfterUse::YES);

	int readBuffer(int16 *buffer, const int numSamples) override;
	bool endOfData() const override;
	bool endOfStream() const override;
	bool isStereo() const override { return _parent->isStereo(); }
	int getRate() const override { return _parent->getRate(); }

	// Passes completed so far.
	uint getCompleteIterations() const { return _completeIterations; }

private:
	Common::DisposablePtr<RewindableAudioStream> _parent;
	uint _loops;
	uint _completeIterations;
	bool _done;
	bool _passPlayed; // the pass under way has given samples
};

// A LoopingAudioStream that owns stream; for loops == 1 the stream itself. Null for null.
AudioStream *makeLoopingAudioStream(RewindableAudioStream *stream, uint loops);
// Plays the window start..end of a seekable stream `loops` times (0: for ever). An end of 0
// means the stream's end. Takes ownership of stream (deleted, and null returned, when start is
// not before end).
AudioStream *makeLoopingAudioStream(SeekableAudioStream *stream, Timestamp start, Timestamp end, uint loops);

// The window start..end of a seekable parent, seen as a seekable stream of its own with times
// from 0 to end - start. Times are taken at the parent's rate (rounded to the nearest frame).
// With disposeAfterUse YES it deletes the parent. The parent is seeked to start at once.
class SubSeekableAudioStream : public SeekableAudioStream {
public:
	SubSeekableAudioStream(SeekableAudioStream *parent, const Timestamp start, const Timestamp end, DisposeAfterUse::Flag disposeAfterUse = DisposeAfterUse::YES);

	int readBuffer(int16 *buffer, const int numSamples) override;
	bool isStereo() const override { return _parent->isStereo(); }
	int getRate() const override { return _parent->getRate(); }
	bool endOfData() const override { return (_pos >= _length) || _parent->endOfData(); }
	bool endOfStream() const override { return (_pos >= _length) || _parent->endOfStream(); }
	bool seek(const Timestamp &where) override;
	Timestamp getLength() const override { return _length; }

private:
	Common::DisposablePtr<SeekableAudioStream> _parent;
	const Timestamp _start;
	const Timestamp _length;
	Timestamp _pos;
};

// Silence for ever: every read delivers zeros, endOfData never becomes true.
AudioStream *makeSilentAudioStream(int rate, bool stereo);
// Silence of the given length, seekable.
SeekableAudioStream *makeSilentAudioStream(int rate, bool stereo, const Timestamp &length);

// Plays streams and raw buffers one after another, as they are queued, from the audio thread
// while the engine thread keeps queuing (all operations are thread-safe). While the queue is
// empty but not finished the stream reports endOfData() but not endOfStream(): the mixer keeps
// its channel (silent) until more data arrives. After finish() the stream ends once the queue
// has played out. Every queued stream must have the queue's rate and channel count.
class QueuingAudioStream : public AudioStream {
public:
	// Queues a stream; with disposeAfterUse YES it is deleted once played (or when the queue
	// is deleted). A stream of another rate or channel count is refused (and deleted when owned).
	virtual void queueAudioStream(AudioStream *audStream, DisposeAfterUse::Flag disposeAfterUse = DisposeAfterUse::YES) = 0;

	// Queues raw sample bytes in the format given by the raw-stream flags (audio/decoders/raw.h;
	// FLAG_STEREO must match the queue). With disposeAfterUse YES the buffer, which must come
	// from malloc, is freed with free() once played.
	void queueBuffer(byte *data, uint32 size, DisposeAfterUse::Flag disposeAfterUse, byte flags);

	// No more data will come.
	virtual void finish() = 0;
	// Streams not yet played out, the one playing included.
	virtual uint32 numQueuedStreams() const = 0;
};

// Null only for a rate checkStreamRate refuses (with its warning).
QueuingAudioStream *makeQueuingAudioStream(int rate, bool stereo);

// Bytes needed for a span of time in a raw format: frames of time at rate, times channels and
// bytes per sample from the raw-stream flags.
uint32 calculateSampleOffset(const Timestamp &time, int rate, byte flags);

} // End of namespace Audio

#endif
