#ifndef AUDIO_DECODERS_FLAC_H
#define AUDIO_DECODERS_FLAC_H

#include "audio/audiostream.h"

namespace Audio {

// A FLAC file (mono or stereo, any sample size, given as 16-bit samples), or null. A file of more
// channels than the mixer plays, or of a rate checkStreamRate refuses, is refused with a warning.
SeekableAudioStream *makeFLACStream(Common::SeekableReadStream *stream, DisposeAfterUse::Flag disposeAfterUse);

} // End of namespace Audio

#endif
