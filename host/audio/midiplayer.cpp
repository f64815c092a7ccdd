#include "audio/midiplayer.h"
#include "common/system.h"
#include "common/textconsole.h"

#include <stdlib.h>
#include <string.h>

#if __has_include("audio/mixer.h")
#include "audio/mixer.h"
#define MIDIPLAYER_HAS_MIXER 1
#endif

namespace Audio {

MidiPlayer::MidiPlayer()
	: _midiData(nullptr), _isLooping(false), _isPlaying(false),
	  _nativeMT32(false), _isGM(false), _masterVolume(255), _channelScale(255) {
	memset(_channelsVolume, 127, sizeof(_channelsVolume));
}

MidiPlayer::~MidiPlayer() {
	// Take the callback away first, without the lock, so a running step can finish.
	if (_driver)
		_driver->setTimerCallback(nullptr, nullptr);
	stop();
	// Closed without the lock: closing waits for a mix in progress, and that mix may be running
	// a timer step it took before the callback went away, which waits for the lock.
	Common::ScopedPtr<MidiDriver> driver;
	{
		Common::StackLock lock(_mutex);
		driver = std::move(_driver);
	}
	if (driver)
		driver->close();
}

bool MidiPlayer::createDriver(int flags) {
	{
		Common::StackLock lock(_mutex);
		if (_driver)
			return true;
	}
	// Opened without the lock: a synthesizer starts its stream on the mixer, taking the mixer's
	// lock, which a mix holds while it runs a timer step that takes ours.
	MidiDriver::DeviceHandle dev = MidiDriver::detectDevice(flags);
	MusicType type = MidiDriver::getMusicType(dev);
	Common::ScopedPtr<MidiDriver> driver(MidiDriver::createMidi(dev));
	if (!driver)
		return false;
	int ret = driver->open();
	if (ret != 0) {
		warning("MidiPlayer: the music device did not open (%s)", MidiDriver::getErrorName(ret));
		return false;
	}
	Common::StackLock lock(_mutex);
	_isGM = type == MT_GM || type == MT_GS;
	_driver = std::move(driver);
	_driver->setTimerCallback(this, &timerCallback);
	return true;
}

void MidiPlayer::timerCallback(void *data) {
	MidiPlayer *p = static_cast<MidiPlayer *>(data);
	Common::StackLock lock(p->_mutex);
	p->onTimer();
}

void MidiPlayer::onTimer() {
	if (_parser && _isPlaying)
		_parser->onTimer();
}

void MidiPlayer::stop() {
	Common::StackLock lock(_mutex);
	_isPlaying = false;
	if (_parser) {
		_parser->unloadMusic();
		_parser.reset();
	}
	if (_driver)
		_driver->stopAllNotes(true);
	free(_midiData);
	_midiData = nullptr;
}

void MidiPlayer::pause() {
	Common::StackLock lock(_mutex);
	_isPlaying = false;
	if (_parser)
		_parser->pausePlaying();
}

void MidiPlayer::resume() {
	Common::StackLock lock(_mutex);
	if (_parser) {
		_parser->resumePlaying();
		_isPlaying = true;
	}
}

namespace {

// The host mixer's music volume, 0..255; -1 without a mixer.
int mixerMusicVolume() {
#ifdef MIDIPLAYER_HAS_MIXER
	Audio::Mixer *mixer = g_system ? g_system->getMixer() : nullptr;
	if (mixer) {
		const int v = mixer->getVolumeForSoundType(Audio::Mixer::kMusicSoundType);
		return v > 255 ? 255 : (v < 0 ? 0 : v);
	}
#endif
	return -1;
}

} // End of anonymous namespace

int MidiPlayer::channelScale(int volume, int musicVolume) const {
	// A synthesizer heard through the mixer as music has the music volume applied there: the
	// channels carry only the rest of the player's volume, or half volume would be heard as a
	// quarter (and less still on a synthesizer's own volume curve).
	if (musicVolume > 0 && _driver && _driver->property(MidiDriver::PROP_MIXED_AS_MUSIC, 0) != 0)
		return volume >= musicVolume ? 255 : volume * 255 / musicVolume;
	return volume;
}

void MidiPlayer::setVolume(int volume) {
	if (volume < 0)
		volume = 0;
	if (volume > 255)
		volume = 255;
	// Read before the player's lock: a mix holds the mixer's lock while it runs a timer step
	// that takes the player's.
	const int musicVolume = mixerMusicVolume();
	Common::StackLock lock(_mutex);
	const int scale = channelScale(volume, musicVolume);
	_masterVolume = volume;
	// The channels hear only a change of their scale: the mixer applies the rest.
	if (_channelScale == scale)
		return;
	_channelScale = scale;
	for (int i = 0; i < 16; ++i)
		sendToChannel((byte)i, 0xB0u | (uint32)i | (7u << 8) | ((uint32)(_channelsVolume[i] * _channelScale / 255) << 16));
}

void MidiPlayer::syncVolume() {
#ifdef MIDIPLAYER_HAS_MIXER
	Audio::Mixer *mixer = g_system ? g_system->getMixer() : nullptr;
	if (mixer) {
		int v = mixer->getVolumeForSoundType(Audio::Mixer::kMusicSoundType);
		if (mixer->isSoundTypeMuted(Audio::Mixer::kMusicSoundType))
			v = 0;
		setVolume(v > 255 ? 255 : v);
	}
#endif
}

void MidiPlayer::send(uint32 b) {
	if ((b & 0xFFF0) == 0x07B0) {
		// Channel volume: remember the song's value, send it scaled by the master volume.
		byte ch = b & 0x0F;
		byte vol = (b >> 16) & 0x7F;
		_channelsVolume[ch] = vol;
		b = (b & 0xFF00FFFF) | ((uint32)(vol * _channelScale / 255) << 16);
	}
	sendToChannel(b & 0x0F, b);
}

void MidiPlayer::sendToChannel(byte ch, uint32 b) {
	(void)ch;
	if (_driver)
		_driver->send(b);
}

void MidiPlayer::metaEvent(byte type, const byte *data, uint16 length) {
	if (type == MIDI_META_END_OF_TRACK)
		endOfTrack();
	else if (_driver)
		_driver->metaEvent(type, data, length);
}

void MidiPlayer::sysEx(const byte *msg, uint16 length) {
	if (_driver)
		_driver->sysEx(msg, length);
}

void MidiPlayer::endOfTrack() {
	if (_isLooping && _parser)
		_parser->jumpToTick(0);
	else
		_isPlaying = false;
}

} // End of namespace Audio
