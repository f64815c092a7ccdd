#ifndef FRELLINGTON_MUSIC_H
#define FRELLINGTON_MUSIC_H

// Music: one XMIDI song at a time through the host's MIDI player.

#include "audio/midiplayer.h"
#include "common/array.h"
#include "common/str.h"

namespace Frellington {

class FrellingtonEngine;

class MusicManager : public Audio::MidiPlayer {
public:
	explicit MusicManager(FrellingtonEngine *vm);
	~MusicManager() override;

	using Audio::MidiPlayer::send;
	void send(uint32 b) override;

	void playMusic(const char *name, bool loop);
	void stopSong();
	void setLoop(bool loop);
	void midiRepeat();
	bool checkMidiDone() const { return !_isPlaying; }
	bool hasDriver() const { return _driver != nullptr; }

private:
	FrellingtonEngine *_vm;
	Common::Array<byte> _songBuffer;
};

// The song file of a music index.
const char *songFileName(int musicIndex);

} // End of namespace Frellington

#endif
