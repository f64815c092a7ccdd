#ifndef TORMVALE_MIDI_PLAYER_H
#define TORMVALE_MIDI_PLAYER_H

// The player of the game's MIDI songs. It stands between the host's standard-MIDI-file parser
// and the real output driver: the parser sends to the player, which scales channel volumes,
// maps instruments for devices that need it and forwards each message to a channel it obtained
// from the driver (or, from a driver that hands out no channels, such as a synthesizer played
// as one sound stream, straight to the driver on the song's own channel). The driver's timer
// thread drives the parser through the player.

#include "audio/mididrv.h"
#include "common/mutex.h"
#include "common/ptr.h"
#include "common/str.h"

class MidiParser;

namespace Tormvale {

class MidiResource;

class MidiPlayer : public MidiDriver {
public:
	enum { kChannelCount = 16 };

	// Takes the driver and opens it.
	explicit MidiPlayer(MidiDriver *driver);
	~MidiPlayer() override;

	// What the parser sends.
	using MidiDriver_BASE::send;
	void send(uint32 message) override;
	using MidiDriver_BASE::metaEvent;
	void metaEvent(byte type, const byte *data, uint16 length) override;

	// Returns the driver's error, 255 without a driver.
	int open() override;
	bool isOpen() const override { return _driver != nullptr; }
	void close() override;
	// The player as a driver: a timer callback set on it does nothing, it gives out no channels.
	void setTimerCallback(void *, TimerProc) override {}
	uint32 getBaseTempo() override { return _driver ? _driver->getBaseTempo() : 0; }
	MidiChannel *allocateChannel() override { return nullptr; }
	MidiChannel *getPercussionChannel() override { return nullptr; }

	static void onTimer(void *param);

	void playMusic(const MidiResource *resource, int32 volume, bool loop);
	void stopMusic();
	// True while a song is loaded and has not reached its end.
	bool isPlaying();
	// The song's volume in percent.
	void setVolume(int volume);
	int getVolume() const { return _volume; }
	// Applies the song volume and the host's music level ("music_volume", "mute").
	void syncVolume();
	void applyMasterVolume(int masterVolume);
	byte getMasterVolume() const { return _masterVolume; }

	void setNativeMT32(bool nativeMT32) { _nativeMT32 = nativeMT32; }
	void setGM(bool gm) { _gm = gm; }

private:
	// A channel of a driver that hands out none: its messages go to the driver as they are.
	class DriverChannel : public MidiChannel {
	public:
		MidiDriver *device() override { return _driver; }
		byte getNumber() override { return _number; }
		void release() override {}
		void send(uint32 b) override;

		MidiDriver *_driver = nullptr;
		byte _number = 0;
	};

	MidiChannel *_channels[kChannelCount];
	DriverChannel _driverChannels[kChannelCount];
	bool _driverHasChannels;
	Common::ScopedPtr<MidiDriver> _driver; // until close
	Common::ScopedPtr<MidiParser> _parser;
	byte _channelVolumes[kChannelCount];
	bool _nativeMT32;
	bool _gm;
	bool _playing;
	byte _masterVolume;
	int _volume;
	// The song playing, and the kinds of meta event it has told of: each kind once a song.
	Common::String _songOrigin;
	bool _metaTold[256] = {};
	Common::Mutex _mutex; // taken again by its holder when a song ends inside the timer step
};

} // End of namespace Tormvale

#endif
