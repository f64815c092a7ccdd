/*
 * Passes the game's sound calls on to a SoundDevice and mirrors the last commands and the device's
 * status in _fmStatus and _pcmStatus. update has to run regularly, since it alone copies the
 * device's status into these mirrors. saveState writes mirrored values and the CD position;
 * loadState has readBlock check a whole block before it changes anything, and leaves the CD track
 * for a later cdaRestore.
 */
#include "veltrink/soundengine.h"

#include "common/textconsole.h"
#include "gui/dialogs.h"

#include "veltrink/sound_device_scd.h"
#include "veltrink/util.h"

namespace Veltrink {

namespace {

const uint32 kSoundBlockMagic = 0x564B5452; // "VKTR"

// Indexed by the device's init result, with no text for success. ConsoleSound::init tests for 1 to
// 3 before the lookup, so a further entry needs that range widened too.
const char *const kInitMessages[] = {
	nullptr,
	"Sound driver initialization failed.",
	"Audio CD initialization failed.",
	"Failed to load sound data.",
};

const char *const kCDTrackMessage =
	"Failed to start Audio CD track no. %d. Please check the documentation on how to use Audio CD tracks in Tavrino.";

} // End of anonymous namespace

ConsoleSound::ConsoleSound(SoundDevice *device)
	: _restoreResource(-1), _dev(device), _cdaRestoreTrack(-1), _cdaRestoreTime(0) {
	_fmStatus.lastMusicCommand = 0;
	_fmStatus.lastSfxCommand = 0;
	_fmStatus.deviceStatus = 0;
	_fmStatus.blockFlag = 0;
	_fmStatus.reducedVolume = 0;
	_pcmStatus.deviceStatus = 0;
	_pcmStatus.blockFlag = 0;
	_pcmStatus.currentResource = -1;
	if (!_dev)
		error("ConsoleSound: no _dev");
}

ConsoleSound::~ConsoleSound() {
}

bool ConsoleSound::init(Audio::Mixer *mixer) {
	int result = _dev->init(mixer);
	if (result == SoundDevice::kInitOk)
		return true;
	if (result < 1 || result > 3)
		return false;
	// Sound data that does not load is told naming its file.
	Common::String message(kInitMessages[result]);
	if (result == SoundDevice::kInitDataFailed && _dev->unloadedDataFile())
		message += Common::String::format("\n%s is missing or damaged.", _dev->unloadedDataFile());
	GUI::displayErrorDialog(Common::U32String(message));
	return false;
}

void ConsoleSound::cdaPlay(int track) {
	// The device gets the number lowered by one, and the messages name that lowered number:
	// cdaPlay(3) starts and reports track 2.
	if (!_dev->cdaPlay(track - 1, 0)) {
		GUI::displayErrorDialog(Common::U32String(Common::String::format(kCDTrackMessage, track - 1)));
		error(kCDTrackMessage, track - 1);
	}
}

void ConsoleSound::cdaStop() {
	_dev->cdaStop();
}

bool ConsoleSound::cdaIsPlaying() const {
	return _dev->cdaIsPlaying();
}

uint32 ConsoleSound::cdaGetTime() const {
	return _dev->cdaGetTime();
}

void ConsoleSound::cdaRestore() {
	if (_cdaRestoreTrack == -1)
		return;
	_dev->cdaStop();
	// This number came from cdaGetCurTrack, so it is already the device's own and is not lowered.
	// A failed start is ignored here, and clearing the track makes a second call do nothing.
	_dev->cdaPlay(_cdaRestoreTrack, _cdaRestoreTime);
	_cdaRestoreTrack = -1;
}

void ConsoleSound::fmSendCommand(int command, int argument, int type) {
	_dev->fmSendCommand(command, argument);
	// 255 for music and 61 for effects are recorded as 0, meaning no command. With another type
	// only 255 touches the record, and it clears both.
	if (type == 1)
		_fmStatus.lastMusicCommand = command == 255 ? 0 : (uint8)command;
	else if (type == 2)
		_fmStatus.lastSfxCommand = command == 61 ? 0 : (uint8)command;
	else if (command == 255)
		_fmStatus.lastMusicCommand = _fmStatus.lastSfxCommand = 0;
}

void ConsoleSound::pcmSendCommand(int command, int argument) {
	_dev->pcmSendCommand(command, argument);
}

void ConsoleSound::pcmInitSound(int sound) {
	_dev->pcmInitSound(sound);
}

void ConsoleSound::reduceVolume2(bool on) {
	_dev->reduceVolume2(on);
	_fmStatus.reducedVolume = on;
}

void ConsoleSound::pause(bool pause) {
	_dev->pause(pause);
}

void ConsoleSound::setMusicVolume(int volume) {
	_dev->setMusicVolume(volume);
}

void ConsoleSound::setSoundEffectVolume(int volume) {
	_dev->setSoundEffectVolume(volume);
}

void ConsoleSound::update() {
	_dev->update();
	_pcmStatus.deviceStatus = _dev->pcmGetStatus();
	_pcmStatus.currentResource = _dev->pcmGetResourceId();
	uint8 s = _dev->fmGetStatus();
	// The two high bits count only when the low four change. With 1 stored, a status of 0x80
	// clears the last music command and stores 0, while 0x81 changes nothing.
	if ((s & 0x0F) != _fmStatus.deviceStatus) {
		if (s & 0x80)
			_fmStatus.lastMusicCommand = 0;
		if (s & 0x40)
			_fmStatus.lastSfxCommand = 0;
		_fmStatus.deviceStatus = s & 0x0F;
	}
}

// The sound block: magic, current PCM resource, PCM block flag, last music command, reduced
// volume; outside the game's own saves the CD track and, while one plays, its position.
void ConsoleSound::saveState(Common::WriteStream *stream, SaveFlags flags) const {
	stream->writeUint32BE(kSoundBlockMagic);
	// A resource of -1 is written as 0xFFFF and comes back through readSint16BE. The block takes 9
	// bytes for temporary and in-game saves, else 10 without a track and 14 with one. Nothing in
	// it tells which, so it must be read with matching flags.
	stream->writeUint16BE((uint16)_pcmStatus.currentResource);
	stream->writeByte(_pcmStatus.blockFlag);
	stream->writeByte(_fmStatus.lastMusicCommand);
	stream->writeByte(_fmStatus.reducedVolume);
	if (flags & (kSaveTemp | kSaveInGame))
		return;
	int track = _dev->cdaGetCurTrack();
	stream->writeSByte((int8)track);
	if ((int8)track != -1)
		stream->writeUint32BE(_dev->cdaGetTime());
}

namespace {

bool isDecimalByte(uint8 b, uint8 below) {
	// Both digits are tested before the value: 0x59 passes a limit of 60, 0x5A fails on its digit
	// and 0x60 on its value.
	return (b & 0x0F) <= 9 && (b >> 4) <= 9 && Util::fromBCD(b) < below;
}

} // End of anonymous namespace

// 0x12345600 is 12 minutes, 34 seconds and 56 frames; the lowest byte is not looked at. A CD
// second has 75 frames, so 0x00007500 is refused.
bool ConsoleSound::isTrackTime(uint32 stamp) {
	return isDecimalByte((uint8)(stamp >> 24), 60) && isDecimalByte((uint8)(stamp >> 16), 60) &&
	       isDecimalByte((uint8)(stamp >> 8), 75);
}

bool ConsoleSound::readBlock(Common::ReadStream *stream, SaveFlags flags, SavedBlock &block) {
	if (stream->readUint32BE() != kSoundBlockMagic || stream->eos())
		return false;
	block.resource = stream->readSint16BE();
	block.block = stream->readByte();
	block.music = stream->readByte();
	block.reduced = stream->readByte();
	block.track = -1;
	block.time = 0;
	if (!(flags & (kSaveTemp | kSaveInGame))) {
		block.track = stream->readSByte();
		if (block.track != -1)
			block.time = stream->readUint32BE();
	}
	// No track, or one of the disc's: they count from 1; its position is minutes, seconds and
	// frames in decimal digits, as the play position is kept.
	if (block.track != -1 && (block.track < 1 || !isTrackTime(block.time)))
		return false;
	// No sound resource, or one the sound tables have a record for.
	if (block.resource < -1 || block.resource >= SegaSoundDevice::kNumResources)
		return false;
	// A block cut short is refused here at the latest. On false the fields may be partly filled,
	// so callers must not use them.
	return !stream->eos() && !stream->err();
}

bool ConsoleSound::checkState(Common::ReadStream *stream, SaveFlags flags) const {
	SavedBlock block{};
	return readBlock(stream, flags, block);
}

void ConsoleSound::loadState(Common::SeekableReadStream *stream, SaveFlags flags) {
	SavedBlock block{};
	if (!readBlock(stream, flags, block))
		error("%s(): Save file invalid or corrupt", "loadState");
	if (!(flags & kSaveTemp)) {
		// These go straight to the device, past fmSendCommand and its records, which are set from
		// the block below.
		_dev->pcmSendCommand(255, 0);
		_dev->fmSendCommand(255, 0);
	}
	// The next update replaces currentResource with the device's own value; _restoreResource keeps
	// the loaded one.
	_pcmStatus.currentResource = _restoreResource = block.resource;
	_pcmStatus.blockFlag = block.block;
	_fmStatus.lastMusicCommand = block.music;
	_fmStatus.reducedVolume = block.reduced;
	// For temporary and in-game saves the track is -1, so cdaRestore leaves the CD as it is.
	_cdaRestoreTrack = block.track;
	_cdaRestoreTime = block.time;
}

} // End of namespace Veltrink
