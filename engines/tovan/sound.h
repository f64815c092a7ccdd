#ifndef TOVAN_SOUND_H
#define TOVAN_SOUND_H

// The engine's own audio stream for the current sample: unsigned 8-bit mono PCM from memory,
// 128 being silence, delivered as signed 16-bit samples. The stream keeps its own copy of the
// bytes, so the engine may replace its sample while an older one still plays.

#include "audio/audiostream.h"
#include "audio/timestamp.h"
#include "common/array.h"
#include "common/types.h"

namespace Tovan {

class TovwAudioStream : public Audio::SeekableAudioStream {
public:
	TovwAudioStream(const Common::Array<unsigned char> &data, int32 rate, int64 startPos);
	~TovwAudioStream() override {}

	int readBuffer(int16 *buffer, int count) override;
	bool isStereo() const override { return false; }
	// A rate of 0 or less plays at 8000 Hz.
	int getRate() const override { return _rate > 0 ? _rate : 8000; }
	bool endOfData() const override { return _pos >= (int64)_data.size(); }
	// Fails (and keeps the position) for a target before the start or past the end; the end
	// itself is a valid target.
	bool seek(const Audio::Timestamp &where) override;
	// The whole data, skipped leading bytes included.
	Audio::Timestamp getLength() const override;

	int64 position() const { return _pos; }

private:
	Common::Array<unsigned char> _data;
	int64 _pos;
	int32 _rate;
};

} // End of namespace Tovan

#endif
