// The music player on a host timer.

#include "vemra/midi.h"

#include "audio/mididrv.h"
#include "audio/mixer.h"
#include "common/clock.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "common/timer.h"

namespace Vemra {

namespace {

// The velocity scale of a volume (the music volume included) on a driver: on a synthesizer the
// mixer plays as music, the mixer has the music volume applied already.
uint8 velocityScaleOf(MidiDriver *driver, uint8 volume) {
	Audio::Mixer *mixer = g_system ? g_system->getMixer() : nullptr;
	if (!driver || !mixer || !driver->property(MidiDriver::PROP_MIXED_AS_MUSIC, 0))
		return volume;
	const int music = MIN(mixer->getVolumeForSoundType(Audio::Mixer::kMusicSoundType), 255);
	if (music <= 0 || volume >= music)
		return music <= 0 ? volume : 255;
	return (uint8)(volume * 255 / music);
}

} // End of anonymous namespace

MidiMusic::MidiMusic()
	: pos(0), loopStart(4), loopMode(1), startDelay(0), nextTime(0), status(0), muted(false), volume(255), velocityScale(255),
	  paused(false), pausedAt(0),
	  timerInstalled(false), driverTried(false) {
}

bool MidiMusic::openDriver() {
	// The device is opened for the first track: a game that plays no music opens none.
	if (driverTried)
		return driver != nullptr;
	driverTried = true;
	driver.reset(MidiDriver::createMidi(MidiDriver::detectDevice(kDeviceFlags)));
	const int result = driver ? driver->open() : -1;
	if (result != 0) {
		// The game plays on without music.
		warning("MidiMusic::MidiMusic _driver->open() - Failed to open MIDI music driver - error code %d.", result);
		driver.reset();
		return false;
	}
	driver->sendGMReset();
	const uint8 scale = velocityScaleOf(driver.get(), volume);
	if (mutex.lock()) {
		velocityScale = scale;
		mutex.unlock();
	}
	return true;
}

MidiMusic::~MidiMusic() {
	if (timerInstalled)
		g_system->getTimerManager()->removeTimerProc(&_timerProc);
	if (driver) {
		driver->stopAllNotes(true);
		driver->close();
	}
}

void MidiMusic::silence(bool sustained) {
	if (driver)
		driver->stopAllNotes(sustained);
}

bool MidiMusic::playMusic(const Common::Array<byte> *data) {
	stopMusic();
	if (!data || data->size() <= 4 || !openDriver())
		return false;
	if (!mutex.lock())
		return false;
	track = *data;
	loopStart = pos = 4;
	loopMode = 1;
	startDelay = 1;
	if (track[4] == 0xF8) {
		pos++;
		midi2low();
		pos++;
	}
	timerInstalled = g_system->getTimerManager()->installTimerProc(&_timerProc, kTimerPeriod, this, "Vemra::Music");
	mutex.unlock();
	return timerInstalled;
}

void MidiMusic::stopMusic() {
	if (timerInstalled) {
		g_system->getTimerManager()->removeTimerProc(&_timerProc);
		timerInstalled = false;
	}
	if (!mutex.lock())
		return;
	silence(true);
	mutex.unlock();
}

void MidiMusic::setVolume(uint8 v) {
	// Read before the lock: the timer thread holds it while it sends notes to the synthesizer.
	const uint8 scale = velocityScaleOf(driver.get(), v);
	// The timer thread reads these while it sends notes.
	if (!mutex.lock())
		return;
	muted = v == 0;
	volume = v;
	velocityScale = scale;
	mutex.unlock();
	if (v == 0)
		silence(false);
}

int16 MidiMusic::midi2low() {
	if (pos >= track.size())
		return -1;
	const byte b = track[pos++];
	if (b < 0x80)
		return b;
	if (pos >= track.size())
		return -1;
	return (int16)((b & 0x7F) + 128 * track[pos++]);
}

void MidiMusic::_timerProc(void *music) {
	if (music)
		static_cast<MidiMusic *>(music)->tick();
}

void MidiMusic::pause(bool p) {
	if (!mutex.lock())
		return;
	if (p && !paused) {
		paused = true;
		pausedAt = g_system->getMillis();
		silence(true);
	} else if (!p && paused) {
		paused = false;
		nextTime += g_system->getMillis() - pausedAt;
	}
	mutex.unlock();
}

void MidiMusic::tick() {
	if (!mutex.tryLock())
		return;
	if (paused) {
		mutex.unlock();
		return;
	}
	if (startDelay) {
		if (--startDelay) {
			mutex.unlock();
			return;
		}
		nextTime = g_system->getMillis();
	}
	if (due()) {
		// A timer tick a little late sends what fell due meanwhile, keeping the schedule; one
		// after the whole program stood still (a machine suspended, a disk holding it) goes on
		// from the note it stood at, rather than sending every note of the time missed at once.
		const uint32 now = g_system->getMillis();
		if (now - nextTime > kMaxLateMillis)
			nextTime = now;
		update();
	}
	mutex.unlock();
}

bool MidiMusic::due() const {
	// A signed distance: the next event's time may lie past the clock's wrap, or before it.
	return Common::timeReached(g_system->getMillis(), nextTime);
}

void MidiMusic::update() {
	while (pos < track.size()) {
		if (track[pos] & 0x80)
			status = track[pos++];
		bool delay = true;
		if (status == 0xF0 || status == 0xF7) {
			const int16 n = midi2low();
			if (n >= 0)
				pos = MIN<uint32>(track.size(), pos + (uint32)n);
		} else if (status == 0xFF) {
			if (loopMode != -1) {
				startDelay = (uint32)loopMode;
				pos = loopStart;
				return;
			}
			// Played once: nothing more is sent (the timer is removed by the next stop).
			pos = track.size();
			silence(true);
			return;
		} else {
			const byte data1 = pos < track.size() ? track[pos++] : 0;
			byte value = 0;
			if (status < 0xC0 || status > 0xDF) {
				const byte data2 = pos < track.size() ? track[pos++] : 0;
				delay = !(data2 & 0x80);
				value = data2 & 0x7F;
				if (status >= 0x90 && status <= 0x9F)
					value = (byte)(value * velocityScale / 255);
			}
			const bool note = status >= 0x80 && status <= 0x9F;
			if (driver && !(note && muted))
				driver->send(status | (data1 << 8) | (value << 16));
		}
		if (!delay)
			continue;
		const int16 d = midi2low();
		if (d <= 0)
			continue;
		nextTime += (uint32)d * 10;
		if (!due())
			return;
	}
}

} // End of namespace Vemra
