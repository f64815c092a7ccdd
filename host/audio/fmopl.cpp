/*
 * Chooses an FM emulator and drives its output from the mixer. Config picks a driver from a fixed
 * table, and createLibraryOPL makes the chip. Once started, the chip is pulled through readBuffer,
 * which cuts each request at the timer ticks so that what the callback writes affects only the
 * samples after it. The tick countdown is guarded by _mutex.
 */
#include "audio/fmopl.h"
#include "audio/softsynth/opl/emulators.h"
#include "common/system.h"

namespace OPL {

// The first that can do a type is the one given for it by default.
static const Config::EmulatorDescription g_emulators[] = {
	{ "fast", "OPL3 emulator computing the sounding operators only", Config::kFastDriver,
	  Config::kFlagOpl2 | Config::kFlagDualOpl2 | Config::kFlagOpl3 },
	{ "nuked", "Cycle-exact OPL3 emulator", Config::kNukedDriver,
	  Config::kFlagOpl2 | Config::kFlagDualOpl2 | Config::kFlagOpl3 },
	{ nullptr, nullptr, 0, 0 }
};

const Config::EmulatorDescription *Config::getAvailable() {
	return g_emulators;
}

const Config::EmulatorDescription *Config::findDriver(DriverId id) {
	for (const EmulatorDescription *d = g_emulators; d->name; ++d)
		if (d->id == id)
			return d;
	return nullptr;
}

Config::DriverId Config::parse(const Common::String &name) {
	// Can be -1 when the emulator library is unavailable; an emulator's own name gives its id
	// without that check.
	if (name == "auto")
		return detect(kOpl2);
	for (const EmulatorDescription *d = g_emulators; d->name; ++d)
		if (name == d->name)
			return d->id;
	return -1;
}

namespace {

uint32 flagFor(Config::OplType type) {
	switch (type) {
	case Config::kOpl2: return Config::kFlagOpl2;
	case Config::kDualOpl2: return Config::kFlagDualOpl2;
	case Config::kOpl3: return Config::kFlagOpl3;
	default: return 0;
	}
}

} // End of anonymous namespace

Config::DriverId Config::detect(OplType type) {
	const uint32 flag = flagFor(type);
	if (!flag || !isLibraryOPLAvailable())
		return -1;
	for (const EmulatorDescription *d = g_emulators; d->name; ++d)
		if (d->flags & flag)
			return d->id;
	return -1;
}

OPL *Config::create(OplType type) {
	return create(detect(type), type);
}

OPL *Config::create(DriverId driver, OplType type) {
	const EmulatorDescription *d = findDriver(driver);
	// detect() serves here only to check that the library is available; its choice of driver is
	// ignored. An id of -1 already fails in findDriver().
	if (!d || !(d->flags & flagFor(type)) || detect(type) < 0)
		return nullptr;
	return createLibraryOPL(driver, type);
}

void OPL::start(TimerCallback *callback, int timerFrequency) {
	// The chip leaves the mixer before reset() deletes the previous callback.
	stopCallbacks();
	_callback.reset(callback);
	startCallbacks(timerFrequency);
}

void OPL::stop() {
	stopCallbacks();
	_callback.reset();
}

EmulatedOPL::EmulatedOPL()
	: _rate(44100), _mixer(nullptr), _playing(false), _framesPerTick(0), _framesLeft(0) {
	_mixer = g_system ? g_system->getMixer() : nullptr;
	if (_mixer && _mixer->getOutputRate() > 0)
		_rate = (int)_mixer->getOutputRate();
	// Needs _rate to be set. It gives the countdown a valid value, so the stream can be read
	// before start().
	setCallbackFrequency(kDefaultCallbackFrequency);
}

EmulatedOPL::~EmulatedOPL() {
	// Subclasses must call stop() in their destructors; here only the mixer side is left.
	if (_playing && _mixer)
		_mixer->stopHandle(_handle);
}

void EmulatedOPL::setCallbackFrequency(int timerFrequency) {
	Common::StackLock lock(_mutex);
	if (timerFrequency <= 0)
		timerFrequency = kDefaultCallbackFrequency;
	_framesPerTick = ((uint64)_rate << 16) / (uint64)timerFrequency;
	// At least one frame per tick: a frequency above the sample rate is held to one callback per
	// frame.
	if (_framesPerTick < (1u << 16))
		_framesPerTick = 1u << 16;
	_framesLeft = _framesPerTick;
}

void EmulatedOPL::startCallbacks(int timerFrequency) {
	setCallbackFrequency(timerFrequency);
	if (!_playing && _mixer) {
		_mixer->playStream(Audio::Mixer::kPlainSoundType, &_handle, this, -1, Audio::Mixer::kMaxChannelVolume, 0,
		                   DisposeAfterUse::NO, true);
		_playing = true;
	}
}

void EmulatedOPL::stopCallbacks() {
	if (_playing && _mixer) {
		_mixer->stopHandle(_handle);
		_playing = false;
	}
}

int EmulatedOPL::readBuffer(int16 *buffer, const int numSamples) {
	Common::StackLock lock(_mutex);
	const int channels = isStereo() ? 2 : 1;
	int frames = numSamples / channels;
	int16 *out = buffer;
	while (frames > 0) {
		// Whole frames up to the next callback (at least one).
		int step = (int)((_framesLeft + 0xFFFF) >> 16);
		if (step < 1)
			step = 1;
		if (step > frames)
			step = frames;
		// Rounding up keeps the average exact. At 44100 Hz and 250 ticks a second a tick is 176.4
		// frames, so the steps run 177, 176, 177, 176, 176: 882 frames for five ticks.
		generateSamples(out, step);
		out += step * channels;
		frames -= step;
		uint64 used = (uint64)step << 16;
		if (used >= _framesLeft) {
			// The overshoot, less than a frame, is taken off the next tick, so rounding does not
			// add up to drift.
			_framesLeft = _framesLeft + _framesPerTick - used;
			if (_callback)
				(*_callback)();
		} else {
			_framesLeft -= used;
		}
	}
	return (int)(out - buffer);
}

} // End of namespace OPL
