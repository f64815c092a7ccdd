#include "frellington/music.h"

#include "common/config-manager.h"
#include "common/endian.h"
#include "common/file.h"
#include "common/ptr.h"
#include "common/textconsole.h"

#include "frellington/frellington.h"

namespace Frellington {

namespace {

// Far more than any of the game's songs holds: a larger file is refused before it is read.
const uint32 kMaxSongBytes = 16 * 1024 * 1024;

} // End of anonymous namespace

const char *songFileName(int musicIndex) {
	switch (musicIndex) {
	case 0:
		return "pop-a.xmi";
	case 1:
		return "metal1.xmi";
	case 2:
		return "metal2.xmi";
	default:
		return "metal3.xmi";
	}
}

MusicManager::MusicManager(FrellingtonEngine *vm) : _vm(vm) {
	const MidiDriver::DeviceHandle dev = MidiDriver::detectDevice(MDT_ADLIB | MDT_MIDI | MDT_PREFER_MT32);
	const MusicType type = MidiDriver::getMusicType(dev);
	bool wanted = false;
	switch (type) {
	case MT_GS:
		wanted = true;
		break;
	case MT_MT32:
		wanted = ConfMan.getBool("native_mt32");
		break;
	case MT_ADLIB:
		wanted = true;
		break;
	default:
		break;
	}
	// The songs play on General MIDI (a synthesizer with a SoundFont, else FM), also where an
	// MT-32 module was detected.
	if (!wanted || !createDriver(MDT_PREFER_GM | MDT_MIDI | MDT_ADLIB))
		return;
	_driver->sendGMReset();
}

MusicManager::~MusicManager() {
	stop();
}

void MusicManager::send(uint32 b) {
	if (_driver)
		_driver->send(b);
}

void MusicManager::playMusic(const char *name, bool loop) {
	if (!_driver)
		return;
	// A song that cannot be played leaves the game without music, which the player is told once
	// per song file; the game goes on.
	auto silent = [&](const Common::String &why) {
		stop();
		_isPlaying = false;
		Common::fileWarning(Common::String(name), "%s; the game goes on without music", why.c_str());
	};
	Common::File file;
	if (!file.open(Common::Path(name))) {
		silent("the song cannot be opened");
		return;
	}
	const int64 size = file.size();
	if (size <= 3) {
		silent(Common::String::format("a song of %d bytes is too short", (int)size));
		return;
	}
	if (size > (int64)kMaxSongBytes) {
		silent(Common::String::format("a song of %lld bytes is larger than any of the game's (%u)", (long long)size,
		                              kMaxSongBytes));
		return;
	}

	// The parser reads the song bytes from the timer thread: stop it before they change.
	stop();
	Common::StackLock lock(_mutex);
	_songBuffer.resize((uint32)size);
	_songBuffer.resize(file.read(_songBuffer.data(), (uint32)size));
	if (_songBuffer.size() < 4) {
		silent("the song cannot be read");
		return;
	}

	if (READ_BE_UINT32(_songBuffer.data()) != MKTAG('F', 'O', 'R', 'M')) {
		silent(Common::String::format("unexpected signature 0x%08x, expected 'FORM'", READ_BE_UINT32(_songBuffer.data())));
		return;
	}
	Common::ScopedPtr<MidiParser> parser(MidiParser::createParser_XMIDI(MidiParser::defaultXMidiCallback, nullptr, nullptr, nullptr));
	if (!parser->loadMusic(_songBuffer.data(), _songBuffer.size())) {
		silent("the song is not an XMIDI song the game can play");
		return;
	}
	_parser = parser.release(); // the host's player deletes its parser
	_parser->setTrack(0);
	_parser->setMidiDriver(this);
	_parser->setTimerRate(_driver->getBaseTempo());
	_parser->property(MidiParser::mpCenterPitchWheelOnUnload, 1);
	_parser->property(MidiParser::mpSendSustainOffOnNotesOff, 1);
	_parser->property(MidiParser::mpAutoLoop, loop ? 1 : 0);
	_isLooping = loop;
	syncVolume();
	_isPlaying = true;
}

void MusicManager::stopSong() {
	if (_driver)
		stop();
}

void MusicManager::setLoop(bool loop) {
	Common::StackLock lock(_mutex);
	_isLooping = loop;
	if (_parser)
		_parser->property(MidiParser::mpAutoLoop, loop ? 1 : 0);
}

void MusicManager::midiRepeat() {
	Common::StackLock lock(_mutex);
	if (!_driver || !_parser)
		return;
	_isLooping = true;
	_parser->property(MidiParser::mpAutoLoop, 1);
	if (!_isPlaying) {
		_parser->setTrack(0);
		_isPlaying = true;
	}
}

void FrellingtonEngine::changeMusic() {
	if (!_musicEnabled || !_music)
		return;
	_music->stopSong();
	_music->playMusic(songFileName(_musicIndex), false);
}

void FrellingtonEngine::stopMusic() {
	if (_music)
		_music->stopSong();
}

} // End of namespace Frellington
