// The film decoders that rest entirely on the system's codec library, in a host built without it:
// they load nothing and say so.

#include "video/4xm_decoder.h"
#include "video/mpegps_decoder.h"

#include "common/stream.h"
#include "common/textconsole.h"

namespace Video {

namespace {

bool refuse(Common::SeekableReadStream *stream, const char *decoder) {
	Common::ScopedPtr<Common::SeekableReadStream> refused(stream);
	warning("%s: this build of the host has no codec library", decoder);
	return false;
}

} // End of anonymous namespace

FourXMDecoder::FourXMDecoder(Audio::Mixer::SoundType soundType)
	: _soundType(soundType), _fps(15.0f), _audioTrackNumber(-1), _audioFormat(0), _audioChannels(0), _audioRate(0),
	  _audioBits(0), _nextVideoFrame(0), _nextAudioFrame(0), _videoTrack(nullptr), _audioTrack(nullptr) {
}

FourXMDecoder::~FourXMDecoder() {
	close();
}

bool FourXMDecoder::isVideoAvailable() {
	return false;
}

bool FourXMDecoder::loadStream(Common::SeekableReadStream *stream) {
	close();
	return refuse(stream, "FourXMDecoder");
}

void FourXMDecoder::close() {
	VideoDecoder::close();
}

bool FourXMDecoder::rewind() {
	return false;
}

void FourXMDecoder::readNextPacket() {
}

void FourXMDecoder::updateAudioBuffers() {
}

// Without the codec library nothing is ever demuxed: the decoder's demuxer stays empty.
class MPEGPSDecoder::Demuxer {};

MPEGPSDecoder::MPEGPSDecoder(double decibel)
	: _decibel(decibel), _prebufferedPackets(1), _videoTrack(nullptr) {
}

MPEGPSDecoder::~MPEGPSDecoder() {
	close();
}

bool MPEGPSDecoder::isVideoAvailable() {
	return false;
}

void MPEGPSDecoder::setPrebufferedPackets(uint count) {
	_prebufferedPackets = count ? count : 1;
}

bool MPEGPSDecoder::loadStream(Common::SeekableReadStream *stream) {
	close();
	return refuse(stream, "MPEGPSDecoder");
}

void MPEGPSDecoder::close() {
	VideoDecoder::close();
}

void MPEGPSDecoder::readNextPacket() {
}

} // End of namespace Video
