/*
 * Decodes MPEG audio with libmpg123 in two ways that share newHandle(), which fixes the output to
 * 16-bit samples. MP3Stream lets the library pull a whole file through read and seek callbacks, so
 * it can seek and knows its length. PacketizedMP3Stream is fed compressed packets instead, keeps
 * decoded samples in _pcm and guards its state with a mutex, so that packets can be queued while
 * another thread reads. open() or start() must succeed before anything is read, and the factories
 * drop the object when it does not.
 */
#include "audio/decoders/mp3.h"
#include "common/array.h"
#include "common/host-module.h"
#include "common/mutex.h"
#include "common/ptr.h"
#include "common/stream.h"
#include "common/textconsole.h"

#include <mpg123.h>
#include <mutex>
#include <string.h>

namespace Audio {
namespace {

// Handles may be created from several threads at once; call_once makes the later callers wait
// until the first has finished the setup.
void initLibrary() {
	static std::once_flag once;
	std::call_once(once, [] {
#if MPG123_API_VERSION < 46
		mpg123_init();
#endif
	});
}

// A handle ready to be opened, or null; the caller must delete it. feed is true for packet input,
// where gapless playback is not asked for.
mpg123_handle *newHandle(bool feed) {
	initLibrary();
	int err = MPG123_OK;
	mpg123_handle *mh = mpg123_new(nullptr, &err);
	if (!mh)
		return nullptr;
	// Tags at the start are passed over, not read: nothing here uses them, and reading one sets
	// aside whatever size it claims, whatever the file holds.
	mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_SKIP_ID3V2 | (feed ? 0 : MPG123_GAPLESS), 0.0);
	// Every rate, mono or stereo, always as signed 16-bit samples.
	mpg123_format_none(mh);
	const long *rates = nullptr;
	size_t count = 0;
	mpg123_rates(&rates, &count);
	for (size_t i = 0; i < count; ++i)
		mpg123_format(mh, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
	return mh;
}

// A whole MPEG audio file read through the host stream.
class MP3Stream : public SeekableAudioStream {
public:
	MP3Stream(Common::SeekableReadStream *stream, DisposeAfterUse::Flag dispose)
		: _stream(stream, dispose), _start(stream->pos()), _mh(nullptr), _rate(0), _channels(0), _eos(false),
		  _length(0) {}
	~MP3Stream() override {
		if (_mh) {
			mpg123_close(_mh);
			mpg123_delete(_mh);
		}
	}

	bool open() {
		_mh = newHandle(false);
		if (!_mh)
			return false;
		// The callbacks must be in place before the handle is opened, as mpg123_open_handle takes
		// its input through them.
		if (mpg123_replace_reader_handle(_mh, &readCallback, &seekCallback, nullptr) != MPG123_OK)
			return false;
		if (mpg123_open_handle(_mh, this) != MPG123_OK)
			return false;
		long rate = 0;
		int channels = 0, encoding = 0;
		if (mpg123_getformat(_mh, &rate, &channels, &encoding) != MPG123_OK || rate <= 0 ||
		    (channels != 1 && channels != 2))
			return false;
		// From here on only the format found at the start is allowed: _rate and _channels stay
		// fixed for the life of the stream, and samples in another format would be played wrongly.
		mpg123_format_none(_mh);
		mpg123_format(_mh, rate, channels, MPG123_ENC_SIGNED_16);
		_rate = (int)rate;
		_channels = channels;
		// The scan goes through the whole file, so that the length is counted from its frames
		// rather than estimated.
		mpg123_scan(_mh);
		off_t len = mpg123_length(_mh);
		_length = len > 0 ? (uint32)len : 0;
		return true;
	}

	int readBuffer(int16 *buffer, const int numSamples) override {
		int done = 0;
		while (done < numSamples && !_eos) {
			size_t got = 0;
			int want = numSamples - done;
			// Only whole frames are asked for: a stereo request for 5 samples reads 4, then finds
			// 1 left, rounds that to 0 and stops.
			want -= want % _channels;
			if (want <= 0)
				break;
			int r = mpg123_read(_mh, (unsigned char *)(buffer + done), (size_t)want * 2, &got);
			done += (int)(got / 2);
			// A format notice may come without samples and is no reason to stop. Any other result
			// without samples, or an error, ends the stream; otherwise this loop could turn
			// forever.
			if (r == MPG123_DONE || (r != MPG123_OK && r != MPG123_NEW_FORMAT) || (got == 0 && r != MPG123_NEW_FORMAT))
				_eos = true;
		}
		return done;
	}
	bool isStereo() const override { return _channels == 2; }
	int getRate() const override { return _rate; }
	bool endOfData() const override { return _eos; }
	bool seek(const Timestamp &where) override {
		off_t frame = where.convertToFramerate(_rate).totalNumberOfFrames();
		if (frame < 0 || mpg123_seek(_mh, frame, SEEK_SET) < 0)
			return false;
		// Cleared only after the seek has worked, so a stream that had ended stays ended when the
		// seek fails.
		_eos = false;
		return true;
	}
	Timestamp getLength() const override { return Timestamp(0, (int)_length, _rate); }

private:
	static mpg123_ssize_t readCallback(void *handle, void *buf, size_t size) {
		MP3Stream *s = static_cast<MP3Stream *>(handle);
		return (mpg123_ssize_t)s->_stream->read(buf, (uint32)size);
	}
	// The library sees a file that begins at _start. With _start at 100, SEEK_SET to 20 goes to
	// host position 120 and reports 20.
	static off_t seekCallback(void *handle, off_t offset, int whence) {
		MP3Stream *s = static_cast<MP3Stream *>(handle);
		int64 target;
		if (whence == SEEK_SET)
			target = s->_start + offset;
		else if (whence == SEEK_CUR)
			target = s->_stream->pos() + offset;
		else
			target = s->_stream->size() + offset;
		if (!s->_stream->seek(target))
			return -1;
		return (off_t)(target - s->_start);
	}

	Common::DisposablePtr<Common::SeekableReadStream> _stream;
	int64 _start;
	mpg123_handle *_mh;
	int _rate;
	int _channels;
	bool _eos;
	// In frames; 0 when the library cannot tell.
	uint32 _length;
};

// Packets are fed to the decoder as they arrive; it decodes whatever whole frames it has.
class PacketizedMP3Stream : public PacketizedAudioStream {
public:
	PacketizedMP3Stream() : _mh(nullptr), _rate(0), _channels(0), _finished(false), _drained(false) {}
	~PacketizedMP3Stream() override {
		if (_mh) {
			mpg123_close(_mh);
			mpg123_delete(_mh);
		}
	}

	// Takes no lock, so it must run before the stream is shared with another thread.
	bool start(Common::SeekableReadStream *first) {
		_mh = newHandle(true);
		if (!_mh || mpg123_open_feed(_mh) != MPG123_OK)
			return false;
		feed(first);
		// Decode until the format is known; the samples stay queued for reading.
		for (;;) {
			unsigned char tmp[4608];
			size_t got = 0;
			// No new input is passed: the call only decodes what feed() has handed over.
			int r = mpg123_decode(_mh, nullptr, 0, tmp, sizeof(tmp), &got);
			if (r == MPG123_NEW_FORMAT) {
				long rate = 0;
				int channels = 0, encoding = 0;
				mpg123_getformat(_mh, &rate, &channels, &encoding);
				if (rate <= 0 || (channels != 1 && channels != 2))
					return false;
				_rate = (int)rate;
				_channels = channels;
				continue;
			}
			append(tmp, got);
			// Usually the decoder now wants more input. If no format notice came before that, the
			// packet held too little to start with and _rate is still 0.
			if (r != MPG123_OK)
				return _rate > 0;
		}
	}

	void queuePacket(Common::SeekableReadStream *data) override {
		Common::StackLock lock(_mutex);
		feed(data);
	}
	void finish() override {
		Common::StackLock lock(_mutex);
		_finished = true;
	}
	bool isFinished() const override {
		Common::StackLock lock(_mutex);
		return _finished;
	}

	int readBuffer(int16 *buffer, const int numSamples) override {
		Common::StackLock lock(_mutex);
		int done = 0;
		while (done < numSamples) {
			if (_pos >= _pcm.size()) {
				_pcm.clear();
				_pos = 0;
				unsigned char tmp[4608 * 2];
				size_t got = 0;
				int r = mpg123_decode(_mh, nullptr, 0, tmp, sizeof(tmp), &got);
				append(tmp, got);
				// Nothing left to decode is a pause and not the end: feed() clears _drained when
				// the next packet comes, and reading goes on.
				if (got == 0 && r != MPG123_NEW_FORMAT) {
					_drained = true;
					break;
				}
				continue;
			}
			buffer[done++] = _pcm[_pos++];
		}
		return done;
	}
	bool isStereo() const override { return _channels == 2; }
	int getRate() const override { return _rate; }
	bool endOfData() const override {
		Common::StackLock lock(_mutex);
		return _pos >= _pcm.size() && _drained;
	}
	bool endOfStream() const override {
		Common::StackLock lock(_mutex);
		return _finished && _pos >= _pcm.size() && _drained;
	}

private:
	// Takes ownership of the packet; a null one is ignored. Except in start(), the caller must
	// hold _mutex. mpg123_feed copies the bytes, so both the packet and the array can go before
	// they are decoded.
	void feed(Common::SeekableReadStream *packet) {
		Common::ScopedPtr<Common::SeekableReadStream> data(packet);
		if (!data)
			return;
		Common::Array<byte> bytes;
		bytes.resize((uint32)data->size());
		uint32 n = bytes.size() ? data->read(bytes.data(), bytes.size()) : 0;
		data.reset();
		if (n > 0)
			mpg123_feed(_mh, bytes.data(), n);
		_drained = false;
	}
	void append(const unsigned char *pcm, size_t bytes) {
		// A last odd byte is dropped: 5 bytes give 2 samples.
		for (size_t i = 0; i + 1 < bytes; i += 2) {
			int16 s;
			memcpy(&s, pcm + i, 2); // the decoder's output is in host byte order
			_pcm.push_back(s);
		}
	}

	mutable Common::Mutex _mutex;
	mpg123_handle *_mh;
	int _rate;
	int _channels;
	bool _finished;
	bool _drained;
	Common::Array<int16> _pcm;
	uint32 _pos = 0;
};

} // End of anonymous namespace

SeekableAudioStream *makeMP3Stream(Common::SeekableReadStream *stream, DisposeAfterUse::Flag disposeAfterUse) {
	if (!stream)
		return nullptr;
	Common::ScopedPtr<MP3Stream> s(new MP3Stream(stream, disposeAfterUse));
	// The stream is still alive for the warning, as s is destroyed only on return.
	if (!s->open()) {
		Common::fileWarning(*stream, "makeMP3Stream: no MPEG audio this host plays");
		return nullptr;
	}
	return s.release();
}

PacketizedAudioStream *makePacketizedMP3Stream(Common::SeekableReadStream *firstPacket) {
	Common::ScopedPtr<PacketizedMP3Stream> s(new PacketizedMP3Stream());
	if (!s->start(firstPacket))
		return nullptr;
	return s.release();
}

} // End of namespace Audio

TAVRINO_MODULE_ENTRY Audio::SeekableAudioStream *tavrinoMakeMP3Stream(Common::SeekableReadStream *stream,
                                                                     DisposeAfterUse::Flag disposeAfterUse) {
	return Audio::makeMP3Stream(stream, disposeAfterUse);
}

TAVRINO_MODULE_ENTRY Audio::PacketizedAudioStream *tavrinoMakePacketizedMP3Stream(Common::SeekableReadStream *firstPacket) {
	return Audio::makePacketizedMP3Stream(firstPacket);
}
