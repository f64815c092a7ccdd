#ifndef AUDIO_DECODERS_AUDIOFILE_H
#define AUDIO_DECODERS_AUDIOFILE_H

#include "audio/audiostream.h"

namespace Audio {

// SeekableAudioStream::openStreamFile tries these extensions, in this order: ".wav" (PCM, IMA
// and Microsoft ADPCM), ".mp3", ".flac". Ogg Vorbis and AAC (".ogg", ".m4a") are not decoded.
// The host registers them when it loads; calling this again changes nothing.
void registerHostAudioFileDecoders();

// A WAVE file as a seekable stream (ADPCM data is seeked by decoding from the start), or null.
SeekableAudioStream *makeSeekableWAVStream(Common::SeekableReadStream *stream, DisposeAfterUse::Flag disposeAfterUse);

} // End of namespace Audio

#endif
