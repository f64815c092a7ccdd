#include "tormvale/midi_player.h"

#include "audio/midiparser.h"
#include "common/config-manager.h"
#include "common/textconsole.h"

#include "tormvale/sound_resources.h"

namespace Tormvale {

namespace {

enum {
	kControllerVolume = 0x07B0,    // controller 7 on channel 0, with the status nibble
	kControllerAllNotesOff = 0x7BB0,
	kPercussionChannel = 9,
	kMetaEndOfTrack = 0x2F,
	kMetaTempo = 0x51,
	// A channel that has not yet sent its volume starts at the General MIDI default.
	kDefaultChannelVolume = 100
};

} // End of anonymous namespace

MidiPlayer::MidiPlayer(MidiDriver *driver)
	: _driverHasChannels(true), _driver(driver), _nativeMT32(false), _gm(false), _playing(false), _masterVolume(0),
	  _volume(100) {
	for (int i = 0; i < kChannelCount; i++) {
		_channels[i] = nullptr;
		_channelVolumes[i] = kDefaultChannelVolume;
		_driverChannels[i]._driver = driver;
		_driverChannels[i]._number = (byte)i;
	}
	_parser.reset(MidiParser::createParser_SMF(-1));
	_parser->setMidiDriver(this);
	_parser->setTimerRate(getBaseTempo());
	open();
}

MidiPlayer::~MidiPlayer() {
	if (_driver)
		_driver->setTimerCallback(nullptr, nullptr);
	{
		Common::StackLock lock(_mutex);
		_parser->setMidiDriver(nullptr);
	}
	stopMusic();
	close();
	_parser.reset();
}

int MidiPlayer::open() {
	if (!_driver)
		return 255;
	const int error = _driver->open();
	if (error)
		return error;
	// Asked once: a driver without a channel to give takes every message itself.
	MidiChannel *probe = _driver->allocateChannel();
	_driverHasChannels = probe != nullptr;
	if (probe)
		probe->release();
	_driver->setTimerCallback(this, &MidiPlayer::onTimer);
	return 0;
}

void MidiPlayer::close() {
	stopMusic();
	if (_driver) {
		_driver->setTimerCallback(nullptr, nullptr);
		_driver->close();
		_driver.reset();
	}
	// The channels were the driver's.
	for (int i = 0; i < kChannelCount; i++) {
		_channels[i] = nullptr;
		_driverChannels[i]._driver = nullptr;
	}
}

void MidiPlayer::DriverChannel::send(uint32 b) {
	if (_driver)
		_driver->send((b & ~0x0Fu) | _number);
}

void MidiPlayer::send(uint32 message) {
	const byte channel = message & 0x0F;
	if ((message & 0xFFF0) == kControllerVolume) {
		const byte volume = (message >> 16) & 0x7F;
		_channelVolumes[channel] = volume;
		message = (message & 0xFF00FFFF) | ((uint32)(volume * _masterVolume / 255) << 16);
	} else if ((message & 0xF0) == 0xC0 && !_gm && !_nativeMT32) {
		const byte program = (message >> 8) & 0x7F;
		message = (message & 0xFFFF00FF) | ((uint32)MidiDriver::_mt32ToGm[program] << 8);
	} else if ((message & 0xFFF0) == kControllerAllNotesOff && !_channels[channel]) {
		return;
	}
	if (!_channels[channel]) {
		if (!_driver)
			return;
		if (!_driverHasChannels)
			_channels[channel] = &_driverChannels[channel];
		else
			_channels[channel] = channel == kPercussionChannel ? _driver->getPercussionChannel() : _driver->allocateChannel();
		if (!_channels[channel])
			return;
		// A channel the song has not given a volume yet plays at the master volume's share of
		// the default.
		if ((message & 0xFFF0) != kControllerVolume)
			_channels[channel]->volume((byte)(_channelVolumes[channel] * _masterVolume / 255));
	}
	_channels[channel]->send(message);
}

void MidiPlayer::metaEvent(byte type, const byte *, uint16) {
	switch (type) {
	case kMetaEndOfTrack:
		stopMusic();
		break;
	case kMetaTempo:
		break;
	default:
		// Told once a kind for the song: a looping song plays its events again on every pass.
		if (!_metaTold[type]) {
			_metaTold[type] = true;
			Common::fileWarning(_songOrigin, "Unhandled meta event: %02x", type);
		}
		break;
	}
}

void MidiPlayer::onTimer(void *param) {
	MidiPlayer *player = static_cast<MidiPlayer *>(param);
	Common::StackLock lock(player->_mutex);
	if (player->_playing)
		player->_parser->onTimer();
}

void MidiPlayer::playMusic(const MidiResource *resource, int32 volume, bool loop) {
	stopMusic();
	if (!resource || !resource->getMidiData())
		return;
	// The timer leaves the parser alone while _playing is false.
	if (!_parser->loadMusic(resource->getMidiData(), resource->getMidiSize())) {
		warning("MidiPlayer::playMusic() The song could not be read");
		return;
	}
	_parser->property(MidiParser::mpAutoLoop, loop ? 1 : 0);
	_songOrigin = resource->getOrigin();
	for (bool &told : _metaTold)
		told = false;
	setVolume((int)volume);
	Common::StackLock lock(_mutex);
	_playing = true;
}

void MidiPlayer::stopMusic() {
	Common::StackLock lock(_mutex);
	_playing = false;
	if (_parser)
		_parser->unloadMusic();
}

bool MidiPlayer::isPlaying() {
	Common::StackLock lock(_mutex);
	return _playing && _parser->isPlaying();
}

void MidiPlayer::setVolume(int volume) {
	_volume = CLIP(volume, 0, 100);
	syncVolume();
}

void MidiPlayer::syncVolume() {
	int level = 0;
	// A synthesizer the host mixer plays as music is given the music level by the mixer: it is
	// not applied to its channels a second time.
	const bool mixed = _driver && _driver->property(MidiDriver::PROP_MIXED_AS_MUSIC, 0) != 0;
	if (!(ConfMan.hasKey("mute") && ConfMan.getBool("mute")))
		level = ConfMan.hasKey("music_volume") && !mixed ? CLIP(ConfMan.getInt("music_volume"), 0, 255) : 255;
	applyMasterVolume(_volume * level / 100);
}

void MidiPlayer::applyMasterVolume(int masterVolume) {
	Common::StackLock lock(_mutex);
	if (masterVolume == _masterVolume)
		return;
	_masterVolume = (byte)CLIP(masterVolume, 0, 255);
	for (int i = 0; i < kChannelCount; i++) {
		if (_channels[i])
			_channels[i]->volume((byte)(_channelVolumes[i] * _masterVolume / 255));
	}
}

} // End of namespace Tormvale
