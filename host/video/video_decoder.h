#ifndef VIDEO_VIDEO_DECODER_H
#define VIDEO_VIDEO_DECODER_H

#include "common/types.h"
#include "common/array.h"
#include "common/path.h"
#include "common/ptr.h"
#include "audio/audiostream.h"
#include "audio/mixer.h"
#include "graphics/pixelformat.h"
#include "graphics/surface.h"

namespace Common {
class SeekableReadStream;
}

namespace Audio {
class AudioStream;
}

namespace Video {

// A video file made of tracks: usually one video track and zero or more audio tracks. Concrete
// decoders parse their container in loadStream and add their tracks with addTrack(); this base
// runs the clock, the audio on the mixer, pausing, rewinding and pixel-format conversion.
//
// Life of a video:
//   loadStream()      -> loaded, stopped, before the first frame (getCurFrame() == -1)
//   start()           -> the clock runs from 0 and the audio tracks begin to play
//   needsUpdate()     -> true once the next frame is due
//   decodeNextFrame() -> the next frame (owned by the decoder, valid until the next call)
//   endOfVideo()      -> every track has finished
//
// Frames may be decoded while stopped: they are then handed out in order, regardless of the
// clock (callers that pace themselves with getCurFrameDelay() do this).
//
// The clock: while the video has an audio track that is playing on a ready mixer, the time is
// the mixer's elapsed time of that track (so pictures follow the sound, and a paused mixer
// holds the picture); otherwise it is g_system->getMillis() since start(), with paused spans
// taken out. When the audio ends before the pictures, the clock goes on from the audio's last
// time. A clock that runs on its own (no sound of the video playing) leaves out the time the
// whole program stood still (a suspended machine, a debugger: the mixer's output stood still too)
// once a frame comes more than kMaxLateMillis after its time: the frames after it then fall due at
// their pace from there instead of all at once. Time in which only the game was slow (the sound
// card went on) is kept, and the frames catch up with a sound the game plays beside the video.
class VideoDecoder {
public:
	VideoDecoder();
	virtual ~VideoDecoder();

	// --- Loading ---

	// Reads the container from stream. The decoder takes the stream over in every case: on
	// success it keeps it until close(), on failure it deletes it at once (a null stream fails).
	// A previously loaded video is closed first.
	virtual bool loadStream(Common::SeekableReadStream *stream) = 0;
	// Opens the file through the search manager and loads it; false when missing or refused.
	virtual bool loadFile(const Common::Path &filename);
	// Stops playback, deletes the tracks and the stream. The decoder can then load again.
	virtual void close();
	bool isVideoLoaded() const;

	// --- Playback ---

	// Starts the clock at 0 and the audio; no effect while already playing.
	void start();
	// Stops the audio and the clock and returns to the first frame when the video can rewind
	// (otherwise the position stays where it is). Pausing is cleared.
	void stop();
	bool isPlaying() const { return _playing; }
	// Back to before the first frame; the clock restarts at 0 when playing. False when a track
	// cannot rewind (the position is then unchanged).
	virtual bool rewind();
	bool isRewindable() const;
	// Pauses or resumes the clock and the audio. Calls are not counted: one resume undoes any
	// number of pauses.
	void pauseVideo(bool pause);
	bool isPaused() const { return _paused; }

	// How late a frame of a clock without sound may come before the time the program stood still
	// is left out (see above).
	static const uint32 kMaxLateMillis = 500;

	// True while playing, not paused and a frame remains whose time has come.
	bool needsUpdate();
	// Decodes the next frame of the video track. Null when no video is loaded or no frame
	// remains. The surface belongs to the decoder.
	const Graphics::Surface *decodeNextFrame();
	// True when no video is loaded, or every track has ended (the audio played out and the last
	// frame was decoded).
	bool endOfVideo() const;

	// Index of the last decoded frame; -1 before the first.
	int getCurFrame() const;
	// Frames in the video track; 0 when unknown.
	int getFrameCount() const;
	// Milliseconds since start() by the video's clock; 0 while stopped.
	uint32 getTime() const;
	// Milliseconds until the next frame is due by the clock; 0 when it is due already or none
	// remains.
	uint32 getTimeToNextFrame() const;
	// How long the current frame stays on screen, in milliseconds, taken from the file (a
	// fixed-rate video gives 1000 / rate); before the first frame, the first frame's. 0 means
	// the next frame follows at once.
	uint32 getCurFrameDelay() const;
	// Length of the video in milliseconds; 0 when unknown.
	uint32 getDuration() const;

	// --- Pictures ---

	uint16 getWidth() const;
	uint16 getHeight() const;
	// Format of the frames decodeNextFrame returns (the output format once one was accepted).
	Graphics::PixelFormat getPixelFormat() const;
	// Asks for frames in format. A track may produce it itself; otherwise frames are converted:
	// any source (paletted ones through their palette) to any true-colour format, and true-colour
	// sources to CLUT8 only when a dithering palette was given. False (the format unchanged)
	// when neither applies, or when no video is loaded.
	bool setOutputPixelFormat(const Graphics::PixelFormat &format);
	// The palette (256 RGB entries, 768 bytes) changed since the last getPalette().
	bool hasDirtyPalette() const;
	// The current palette of a paletted video, or null for a true-colour one; clears the dirty
	// flag.
	const byte *getPalette();
	// The 256-colour palette (768 bytes, copied) to map true-colour frames onto when CLUT8
	// output is asked for; null clears it.
	void setDitheringPalette(const byte *palette);

	// --- Sound ---

	// Volume 0..255 and balance -127..127 of every audio track (kept across rewinds).
	void setVolume(byte volume);
	byte getVolume() const { return _volume; }
	void setBalance(int8 balance);
	int8 getBalance() const { return _balance; }

protected:
	// --- Tracks ---

	class Track {
	public:
		enum TrackType {
			kTrackTypeNone,
			kTrackTypeVideo,
			kTrackTypeAudio
		};
		virtual ~Track() {}
		virtual TrackType getTrackType() const = 0;
		virtual bool endOfTrack() const = 0;
		virtual bool isRewindable() const { return false; }
		// Back to the beginning; false when impossible.
		virtual bool rewind() { return false; }
		// Called by the decoder when playback starts, stops, pauses or resumes.
		virtual void start() {}
		virtual void stop() {}
		virtual void pause(bool paused) { (void)paused; }
	};

	class VideoTrack : public Track {
	public:
		TrackType getTrackType() const override { return kTrackTypeVideo; }
		// Ended once the last frame was decoded (getCurFrame() == getFrameCount() - 1).
		bool endOfTrack() const override;

		virtual uint16 getWidth() const = 0;
		virtual uint16 getHeight() const = 0;
		virtual Graphics::PixelFormat getPixelFormat() const = 0;
		// A track that can itself decode into format returns true and uses it from then on.
		virtual bool setOutputPixelFormat(const Graphics::PixelFormat &format) { (void)format; return false; }
		virtual int getCurFrame() const = 0;
		virtual int getFrameCount() const { return 0; }
		// Time (ms from the start of the video) at which the frame after the current one is due.
		virtual uint32 getNextFrameStartTime() const = 0;
		// Default: the gap between the next frame's start and the current one's.
		virtual uint32 getCurFrameDelay() const;
		// Start time of frame `frame` (ms); used for the default frame delay.
		virtual uint32 getFrameTime(int frame) const { (void)frame; return 0; }
		virtual const Graphics::Surface *decodeNextFrame() = 0;
		virtual const byte *getPalette() const { return nullptr; }
		virtual bool hasDirtyPalette() const { return false; }
		// Called when the decoder hands out the palette.
		virtual void clearDirtyPalette() {}
		virtual void setDitheringPalette(const byte *palette) { (void)palette; }
	};

	// A video track with a constant frame rate of rateNum / rateDen frames a second.
	class FixedRateVideoTrack : public VideoTrack {
	public:
		uint32 getNextFrameStartTime() const override;
		uint32 getFrameTime(int frame) const override;
		uint32 getCurFrameDelay() const override;
		// Frames a second as a fraction; a zero numerator or denominator counts as 1 frame/s.
		virtual void getFrameRate(uint32 &rateNum, uint32 &rateDen) const = 0;
	};

	// A track of sound played through the mixer. The stream is created by getAudioStream() when
	// playback starts and handed to the mixer, which deletes it.
	class AudioTrack : public Track {
	public:
		explicit AudioTrack(Audio::Mixer::SoundType soundType);
		~AudioTrack() override;
		TrackType getTrackType() const override { return kTrackTypeAudio; }
		// Ended when the sound has played out (or was never started).
		bool endOfTrack() const override;
		void start() override;
		void stop() override;
		void pause(bool paused) override;

		void setVolume(byte volume);
		void setBalance(int8 balance);
		Audio::Mixer::SoundType getSoundType() const { return _soundType; }
		// Milliseconds of this track mixed so far.
		uint32 getRunningTime() const;
		bool isPlaying() const;

	protected:
		// A new stream for playback from the track's current position, or null. The mixer
		// owns it once returned.
		virtual Audio::AudioStream *getAudioStream() = 0;

	private:
		Audio::Mixer::SoundType _soundType;
		Audio::SoundHandle _handle;
		byte _volume;
		int8 _balance;
		bool _started;
	};

	// A sound track fed through a queue as the decoder reads the file. The track keeps the queue
	// until playback starts and hands it to the mixer then (which deletes it); the data queued
	// before is played first. After a rewind, or once the mixer has dropped the stream it had,
	// data goes to a new queue.
	class QueuedAudioTrack : public AudioTrack {
	public:
		QueuedAudioTrack(Audio::Mixer::SoundType soundType, uint32 rate, bool stereo);
		~QueuedAudioTrack() override;
		bool isRewindable() const override { return true; }
		bool rewind() override;
		void stop() override;
		// No more data follows.
		void finish();

	protected:
		Audio::AudioStream *getAudioStream() override;
		// Where sound goes, or null when no queue could be made.
		Audio::QueuingAudioStream *queue() const { return _queue; }

	private:
		void freshQueue();

		uint32 _rate;
		bool _stereo;
		Common::ScopedPtr<Audio::QueuingAudioStream> _kept; // the queue, until handed to the mixer
		Audio::QueuingAudioStream *_queue = nullptr;
	};

	// Takes track over (deleted by close()).
	void addTrack(Track *track);
	// The first video track, or null.
	VideoTrack *getVideoTrack() const;
	AudioTrack *getFirstAudioTrack() const;
	const Common::Array<Common::ScopedPtr<Track> > &getTracks() const { return _tracks; }

	// Called by decodeNextFrame() before the video track decodes, so a demuxer can read the
	// data of the next frame.
	virtual void readNextPacket() {}
	// Called by start(), needsUpdate() and decodeNextFrame() so a decoder whose audio is fed
	// from the file can keep it ahead of the clock.
	virtual void updateAudioBuffers() {}

	// The stream of the loaded video, if the derived decoder stores it here (deleted by close()).
	Common::ScopedPtr<Common::SeekableReadStream> _fileStream;

private:
	uint32 clockTime() const;
	// The audio track whose elapsed time is the video's clock now, or null.
	AudioTrack *pacingAudioTrack() const;
	// After a frame due at `due` was decoded: drops the time a clock without sound ran past it in
	// which the program stood still, when it is more than kMaxLateMillis late.
	void dropLostTime(uint32 due);
	// Notes the clock and the mixer's output at a frame (or the start or a resume).
	void markFrameTime();
	const Graphics::Surface *convertFrame(const Graphics::Surface *frame, VideoTrack *track);
	byte nearestDitherColor(byte r, byte g, byte b);

	Common::Array<Common::ScopedPtr<Track> > _tracks;
	bool _playing;
	bool _paused;
	uint32 _startMillis;      // g_system->getMillis() at start, shifted by paused spans
	uint32 _pauseMillis;      // g_system->getMillis() when the pause began
	// The audio clock's last reading, and when it was taken (for continuing after the audio).
	mutable uint32 _lastAudioTime;
	mutable uint32 _lastAudioMillis;
	mutable bool _audioClockSeen;
	// At the last frame, start or resume: g_system->getMillis() and the mixer's output frames
	// (counted: the mixer was ready and counts them).
	uint32 _markMillis;
	uint64 _markFrames;
	bool _markCounted;
	byte _volume;
	int8 _balance;

	bool _hasOutputFormat;
	Graphics::PixelFormat _outputFormat;
	Graphics::Surface _convertedFrame;
	bool _hasDitherPalette;
	byte _ditherPalette[768];
	Common::Array<int16> _ditherCache; // 15-bit RGB -> palette index, -1 = not computed
};

} // End of namespace Video

#endif
