#ifndef AUDIO_DECODERS_MP3_H
#define AUDIO_DECODERS_MP3_H

#include "audio/audiostream.h"

namespace Common {
class SeekableReadStream;
}

namespace Audio {

// A stream fed packet by packet (for example with the audio of a film as it is demultiplexed).
class PacketizedAudioStream : public AudioStream {
public:
	// Takes the packet and frees it once decoded.
	virtual void queuePacket(Common::SeekableReadStream *data) = 0;
	// No more packets will come: the stream ends once the queued ones are played.
	virtual void finish() = 0;
	// True after finish() (endOfStream then follows once the data is played).
	virtual bool isFinished() const = 0;
};

// MPEG-1/2 audio layers I, II and III. The whole file is decoded on demand; seeking is exact.
// Returns null when the data is not MPEG audio (the stream is then released per
// disposeAfterUse).
SeekableAudioStream *makeMP3Stream(Common::SeekableReadStream *stream, DisposeAfterUse::Flag disposeAfterUse);

// MPEG audio arriving in packets. The first packet must hold at least one whole frame, which
// fixes the rate and channels; otherwise the packet is dropped and null returned. Until more
// packets arrive the stream reads as empty without ending (endOfData true, endOfStream false).
PacketizedAudioStream *makePacketizedMP3Stream(Common::SeekableReadStream *firstPacket);

} // End of namespace Audio

#endif
