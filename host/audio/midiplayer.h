#ifndef AUDIO_MIDIPLAYER_H
#define AUDIO_MIDIPLAYER_H

#include "audio/mididrv.h"
#include "audio/midiparser.h"
#include "common/mutex.h"
#include "common/ptr.h"

#include <atomic>

namespace Audio {

// A base for engine music players: it owns a driver and a parser, sits between them (as the
// parser's receiver) to apply the master volume to channel volumes, and runs the parser from the
// driver's timer callback. Every operation takes _mutex; the timer callback does too, so the
// engine can replace the song data safely after stop().
class MidiPlayer : public MidiDriver_BASE {
public:
	MidiPlayer();
	~MidiPlayer() override;

	// Creates and opens a driver for the device the flags select and installs the timer
	// callback. When the device does not open, the failure is logged, the driver deleted and
	// the player goes on without one (it then plays nothing). Returns whether a driver is ready.
	bool createDriver(int flags = MDT_MIDI | MDT_ADLIB | MDT_PREFER_GM);

	// Ends the song: notes off, parser unloaded and deleted, song data freed (when _midiData).
	virtual void stop();
	virtual void pause();
	virtual void resume();
	bool isPlaying() const { return _isPlaying; }
	void setLooping(bool loop) { _isLooping = loop; }
	bool isLooping() const { return _isLooping; }

	// 0..255: how loud the song is heard, the music volume included. Channel volumes are scaled
	// by it on a device the mixer does not reach; on a synthesizer the mixer plays as music
	// (MidiDriver::PROP_MIXED_AS_MUSIC), which the mixer scales by the music volume at once, by
	// what the music volume leaves of it.
	virtual void setVolume(int volume);
	int getVolume() const { return _masterVolume; }
	// Sets the volume to the host mixer's music volume (0 when muted).
	virtual void syncVolume();

	void setNativeMT32(bool b) { _nativeMT32 = b; }
	bool hasNativeMT32() const { return _nativeMT32; }

	// MidiDriver_BASE: messages from the parser. Volume controllers are scaled and remembered;
	// everything else goes to the driver as it is.
	using MidiDriver_BASE::send;
	void send(uint32 b) override;
	void metaEvent(byte type, const byte *data, uint16 length) override;
	void sysEx(const byte *msg, uint16 length) override;

	MidiDriver *getDriver() { return _driver.get(); }
	Common::Mutex &getMutex() { return _mutex; }

protected:
	static void timerCallback(void *data);
	// Runs one parser step; called from the driver's timer with the lock held.
	virtual void onTimer();
	// The song's end: starts again when looping, else stops.
	virtual void endOfTrack();
	virtual void sendToChannel(byte ch, uint32 b);
	// The channel scale of a volume at the mixer's music volume (-1: no mixer); lock held.
	int channelScale(int volume, int musicVolume) const;

	Common::Mutex _mutex;
	Common::ScopedPtr<MidiDriver> _driver;
	Common::ScopedPtr<MidiParser> _parser;
	byte *_midiData; // freed with free() by stop() when set
	// The timer step reads and ends them on the sound or timer thread, under the lock; the game
	// reads and sets them without it.
	std::atomic<bool> _isLooping;
	std::atomic<bool> _isPlaying;
	bool _nativeMT32;
	bool _isGM;
	int _masterVolume;
	int _channelScale; // 0..255, what the channel volumes are scaled by
	byte _channelsVolume[16];
};

} // End of namespace Audio

#endif
