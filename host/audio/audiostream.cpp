/*
 * Opens sound files by trying decoders in turn, and builds streams that loop, cut, silence or
 * chain other sounds. The wrappers pull from the stream they hold inside their own readBuffer(),
 * so a read passes down the chain and samples come back up. Buffer sizes count samples over both
 * channels, while positions and lengths count frames, one sample per channel. A read of 0 samples
 * need not be the end: endOfData() speaks of the moment, endOfStream() of the whole sound.
 */
#include "audio/audiostream.h"
#include "audio/decoders/raw.h"
#include "audio/decoders/wave.h"
#include "audio/decoders/voc.h"
#include "common/array.h"
#include "common/file.h"
#include "common/mutex.h"
#include "common/path.h"
#include "common/queue.h"
#include "common/str.h"
#include "common/textconsole.h"

namespace Audio {

bool checkStreamRate(int rate, const char *what) {
	return checkStreamRate(rate, what, Common::String());
}

bool checkStreamRate(int rate, const char *what, const Common::String &fileName) {
	// Both limits are inclusive, so 1 and kMaxStreamRate pass.
	if (rate > 0 && rate <= kMaxStreamRate)
		return true;
	Common::fileWarning(fileName, "%s: refusing a sound at %d Hz, a rate no sound device plays (1 to %d Hz)", what, rate,
	                    kMaxStreamRate);
	return false;
}

// --- Opening sound files by base name ---

namespace {

struct FileDecoderEntry {
	const char *ext;
	SeekableAudioStream::FileDecoder decoder;
};

SeekableAudioStream *openWAVFile(Common::SeekableReadStream *stream) {
	Common::ScopedPtr<RewindableAudioStream> s(makeWAVStream(stream, DisposeAfterUse::YES));
	// The WAV reader promises only a rewindable stream. The type is tested while the scoped
	// pointer still owns it, so one that cannot seek is freed, and the null result sends
	// openStreamFile() to the next decoder.
	if (!dynamic_cast<SeekableAudioStream *>(s.get()))
		return nullptr;
	return static_cast<SeekableAudioStream *>(s.release());
}

SeekableAudioStream *openVOCFile(Common::SeekableReadStream *stream) {
	return makeVOCStream(stream, FLAG_UNSIGNED, DisposeAfterUse::YES);
}

// The built-in decoders go in on the first call, whoever makes it, so they stand ahead of
// registered ones. Callers hold fileDecodersMutex().
Common::Array<FileDecoderEntry> &fileDecoders() {
	static Common::Array<FileDecoderEntry> list;
	if (list.empty()) {
		list.push_back(FileDecoderEntry{".wav", openWAVFile});
		list.push_back(FileDecoderEntry{".voc", openVOCFile});
	}
	return list;
}

// A local static exists from its first use on, so a decoder can be registered even while other
// globals are still being set up.
Common::Mutex &fileDecodersMutex() {
	static Common::Mutex m;
	return m;
}

} // End of anonymous namespace

// The extension is kept as a pointer, so the text must outlive the list. It is added to the path
// as it stands and therefore includes the dot.
void SeekableAudioStream::registerFileDecoder(const char *ext, FileDecoder decoder) {
	Common::StackLock lock(fileDecodersMutex());
	fileDecoders().push_back(FileDecoderEntry{ext, decoder});
}

SeekableAudioStream *SeekableAudioStream::openStreamFile(const Common::Path &basePath) {
	Common::Array<FileDecoderEntry> decoders;
	{
		// The list is copied under the lock and used without it: opening and decoding hold up
		// nobody, and a registration meanwhile cannot move the entries being read.
		Common::StackLock lock(fileDecodersMutex());
		decoders = fileDecoders();
	}
	for (uint i = 0; i < decoders.size(); ++i) {
		Common::ScopedPtr<Common::File> file(new Common::File());
		if (!file->open(basePath.append(decoders[i].ext)))
			continue;
		// The decoder takes over the file, even if it then refuses it. A refusal does not end the
		// search; the next extension is tried.
		SeekableAudioStream *s = decoders[i].decoder(file.release());
		if (s)
			return s;
	}
	return nullptr;
}

// --- Looping ---

LoopingAudioStream::LoopingAudioStream(RewindableAudioStream *stream, uint loops, DisposeAfterUse::Flag disposeAfterUse)
	: _parent(stream, disposeAfterUse), _loops(loops), _completeIterations(0), _done(false), _passPlayed(false) {
	assert(stream);
	// A stream handed over at its end gets one rewind, so a sound that has already been played can
	// still be looped.
	if (stream->endOfStream()) {
		// An empty stream would otherwise rewind for ever without producing anything.
		if (!stream->rewind() || stream->endOfStream())
			_done = true;
	}
}

// Fills the buffer across as many passes as it takes. With 100 samples and 3 loops, a request for
// 250 gets 100, 100 and 50; the next gets the last 50 and sets _done.
int LoopingAudioStream::readBuffer(int16 *buffer, const int numSamples) {
	int total = 0;
	while (!_done && total < numSamples) {
		int n = _parent->readBuffer(buffer + total, numSamples - total);
		total += n;
		if (n > 0)
			_passPlayed = true;
		if (!_parent->endOfStream()) {
			// Leaves with what it has instead of spinning until the parent has more. A short read
			// that did give samples is followed by another try.
			if (n == 0)
				break; // no data at the moment
			continue;
		}
		++_completeIterations;
		// With _loops at 0 this test never holds, and the sound repeats without end.
		if (_loops != 0 && _completeIterations >= _loops) {
			_done = true;
			break;
		}
		// A pass that gave nothing (the data gone since the stream began: its file cut or
		// removed) would rewind for ever without producing anything.
		if (!_passPlayed || !_parent->rewind() || _parent->endOfStream()) {
			_done = true;
			break;
		}
		// Cleared for each new pass, so every one must give samples before another rewind is
		// allowed.
		_passPlayed = false;
	}
	return total;
}

bool LoopingAudioStream::endOfData() const {
	return _done || _parent->endOfData();
}

bool LoopingAudioStream::endOfStream() const {
	return _done;
}

AudioStream *makeLoopingAudioStream(RewindableAudioStream *stream, uint loops) {
	if (!stream)
		return nullptr;
	// A single pass needs no wrapper; the caller gets its own stream back.
	if (loops == 1)
		return stream;
	return new LoopingAudioStream(stream, loops);
}

AudioStream *makeLoopingAudioStream(SeekableAudioStream *stream, Timestamp start, Timestamp end, uint loops) {
	// Owned from the first line, so the error returns below free the stream.
	Common::ScopedPtr<SeekableAudioStream> owned(stream);
	if (!owned)
		return nullptr;
	const Timestamp zero(0, owned->getRate());
	// Two zero times mean the whole sound, while a zero end alone means up to its length. An end
	// past the length is not shortened here.
	if (start == zero && end == zero)
		return makeLoopingAudioStream(owned.release(), loops);
	if (end == zero)
		end = owned->getLength();
	if (start >= end) {
		warning("makeLoopingAudioStream: start %d ms is not before end %d ms", start.msecs(), end.msecs());
		return nullptr;
	}
	return makeLoopingAudioStream(new SubSeekableAudioStream(owned.release(), start, end), loops);
}

// --- Sub-stream ---

SubSeekableAudioStream::SubSeekableAudioStream(SeekableAudioStream *parent, const Timestamp start, const Timestamp end, DisposeAfterUse::Flag disposeAfterUse)
	: _parent(parent, disposeAfterUse),
	  _start(start.convertToFramerate(parent->getRate())),
	  _length((end - start).convertToFramerate(parent->getRate())),
	  _pos(0, 0, parent->getRate()) {
	assert(_length.totalNumberOfFrames() >= 0);
	// Reads continue from wherever the parent stands, so it must be at the start of the range
	// before the first one.
	_parent->seek(_start);
}

int SubSeekableAudioStream::readBuffer(int16 *buffer, const int numSamples) {
	const int channels = isStereo() ? 2 : 1;
	int64 framesLeft = (int64)_length.totalNumberOfFrames() - _pos.totalNumberOfFrames();
	if (framesLeft <= 0)
		return 0;
	// The frames left are turned into samples before the comparison: with 10 stereo frames left, a
	// request for 64 becomes 20, and the parent is not read past the range.
	int want = (int)MIN<int64>((int64)numSamples, framesLeft * channels);
	int n = _parent->readBuffer(buffer, want);
	// Moves by what the parent really gave, so a short read does not lose part of the range.
	_pos = _pos.addFrames(n / channels);
	return n;
}

// The time counts from the start of the range: for a range starting at 2 s, seeking to 1 s moves
// the parent to 3 s. A time past the range sets the position to its end and returns false; if the
// parent fails to seek, the position stays as it was.
bool SubSeekableAudioStream::seek(const Timestamp &where) {
	Timestamp w = where.convertToFramerate(getRate());
	if (w > _length) {
		_pos = _length;
		return false;
	}
	if (!_parent->seek(_start + w))
		return false;
	_pos = w;
	return true;
}

// --- Silence ---

namespace {

class EndlessSilence : public AudioStream {
public:
	EndlessSilence(int rate, bool stereo) : _rate(rate), _stereo(stereo) {}
	int readBuffer(int16 *buffer, const int numSamples) override {
		memset(buffer, 0, sizeof(int16) * numSamples);
		return numSamples;
	}
	bool isStereo() const override { return _stereo; }
	int getRate() const override { return _rate; }
	bool endOfData() const override { return false; }
private:
	int _rate;
	bool _stereo;
};

// Silence of a fixed number of frames. The length is converted to the stream's own rate once, and
// a negative one becomes 0.
class FiniteSilence : public SeekableAudioStream {
public:
	FiniteSilence(int rate, bool stereo, const Timestamp &length)
		: _rate(rate), _stereo(stereo), _frames(length.convertToFramerate(rate).totalNumberOfFrames()), _pos(0) {
		if (_frames < 0)
			_frames = 0;
	}
	int readBuffer(int16 *buffer, const int numSamples) override {
		const int channels = _stereo ? 2 : 1;
		// Worked out in 64 bits, since doubling a long stereo length could overflow an int.
		int64 left = ((int64)_frames - _pos) * channels;
		int n = (int)MIN<int64>(numSamples, left);
		// Only whole frames are given: a stereo request for 7 samples yields 6, which keeps _pos
		// exact.
		n -= n % channels;
		memset(buffer, 0, sizeof(int16) * n);
		_pos += n / channels;
		return n;
	}
	bool isStereo() const override { return _stereo; }
	int getRate() const override { return _rate; }
	bool endOfData() const override { return _pos >= _frames; }
	bool seek(const Timestamp &where) override {
		int f = where.convertToFramerate(_rate).totalNumberOfFrames();
		// The end itself is a valid target. Any time outside the sound, a negative one too, lands
		// on the end and returns false.
		if (f < 0 || f > _frames) {
			_pos = _frames;
			return false;
		}
		_pos = f;
		return true;
	}
	Timestamp getLength() const override { return Timestamp(0, _frames, _rate); }
private:
	int _rate;
	bool _stereo;
	int _frames;
	int _pos;
};

} // End of anonymous namespace

AudioStream *makeSilentAudioStream(int rate, bool stereo) {
	return new EndlessSilence(rate, stereo);
}

SeekableAudioStream *makeSilentAudioStream(int rate, bool stereo, const Timestamp &length) {
	return new FiniteSilence(rate, stereo, length);
}

// --- Queue ---

namespace {

// Plays queued streams one after another. The mutex lets one thread add streams while another
// reads; it is mutable because the const queries lock it too.
class QueuingAudioStreamImpl : public QueuingAudioStream {
public:
	QueuingAudioStreamImpl(int rate, bool stereo) : _rate(rate), _stereo(stereo), _finished(false) {}
	~QueuingAudioStreamImpl() override {
		// First to last, each stream going after its entry has left the queue.
		while (!_queue.empty())
			_queue.pop();
	}

	int readBuffer(int16 *buffer, const int numSamples) override {
		Common::StackLock lock(_mutex);
		int total = 0;
		// Streams join without a gap: if the front one has 30 samples left and 100 are wanted, it
		// gives 30, is popped, and the next is asked for 70.
		while (total < numSamples && !_queue.empty()) {
			Entry &e = _queue.front();
			int n = e.stream->readBuffer(buffer + total, numSamples - total);
			total += n;
			if (e.stream->endOfStream()) {
				_queue.pop();
			} else if (n == 0) {
				break; // the front stream waits for data of its own
			}
		}
		return total;
	}
	bool isStereo() const override { return _stereo; }
	int getRate() const override { return _rate; }
	bool endOfData() const override {
		Common::StackLock lock(_mutex);
		return _queue.empty();
	}
	bool endOfStream() const override {
		Common::StackLock lock(_mutex);
		// An empty queue ends the stream only after finish(); until then more may still be queued.
		return _finished && _queue.empty();
	}

	void queueAudioStream(AudioStream *stream, DisposeAfterUse::Flag disposeAfterUse) override {
		// Wrapped before the checks, so a refused stream is disposed of as its flag says when the
		// method returns.
		Entry e{Common::DisposablePtr<AudioStream>(stream, disposeAfterUse)};
		if (!stream)
			return;
		// readBuffer() passes samples on unconverted, so another rate would play at the wrong
		// speed and another channel count would mix up the samples.
		if (stream->getRate() != _rate || stream->isStereo() != _stereo) {
			warning("QueuingAudioStream: refusing a stream of %d Hz %s for a queue of %d Hz %s",
			        stream->getRate(), stream->isStereo() ? "stereo" : "mono", _rate, _stereo ? "stereo" : "mono");
			return;
		}
		Common::StackLock lock(_mutex);
		// Only a warning: the stream is queued all the same, and endOfStream() is false again
		// until it has been played.
		if (_finished)
			warning("QueuingAudioStream: stream queued after finish()");
		_queue.push(std::move(e));
	}
	void finish() override {
		Common::StackLock lock(_mutex);
		_finished = true;
	}
	uint32 numQueuedStreams() const override {
		Common::StackLock lock(_mutex);
		return _queue.size();
	}

private:
	struct Entry {
		Common::DisposablePtr<AudioStream> stream;
	};
	const int _rate;
	const bool _stereo;
	bool _finished;
	Common::Queue<Entry> _queue;
	mutable Common::Mutex _mutex;
};

} // End of anonymous namespace

// The flag given here decides what happens to the bytes; the stream wrapped around them always
// belongs to the queue.
void QueuingAudioStream::queueBuffer(byte *data, uint32 size, DisposeAfterUse::Flag disposeAfterUse, byte flags) {
	AudioStream *stream = makeRawStream(data, size, getRate(), flags, disposeAfterUse);
	if (stream)
		queueAudioStream(stream, DisposeAfterUse::YES);
}

QueuingAudioStream *makeQueuingAudioStream(int rate, bool stereo) {
	if (!checkStreamRate(rate, "makeQueuingAudioStream"))
		return nullptr;
	return new QueuingAudioStreamImpl(rate, stereo);
}

// The byte position of a time in raw sound data, with negative times taken as 0. Two seconds at
// 22050 Hz in 16-bit stereo are 44100 frames of 4 bytes, so 176400.
uint32 calculateSampleOffset(const Timestamp &time, int rate, byte flags) {
	int frames = time.convertToFramerate(rate).totalNumberOfFrames();
	if (frames < 0)
		frames = 0;
	uint32 bytes = (uint32)frames;
	if (flags & FLAG_STEREO)
		bytes *= 2;
	if (flags & FLAG_16BITS)
		bytes *= 2;
	return bytes;
}

} // End of namespace Audio
