#include "audio/softsynth/softsynth.h"
#include "audio/audiostream.h"
#include "audio/mixer.h"
#include "common/host-module.h"
#include "common/system.h"
#include "common/textconsole.h"

#include <fluidsynth.h>

#include <mutex>
#include <thread>

#include <sys/stat.h>

namespace {

void quietLog(int level, const char *message, void *data) {
	(void)level;
	(void)message;
	(void)data;
}

// The gain every synthesizer plays at.
const double kGain = 0.6;

// The file a SoundFont was read from, as the file system told it just before: another file put
// in its place, or the file written again, tells apart from it.
struct FileStamp {
	bool present = false;
	uint64 device = 0, inode = 0, size = 0;
	int64 seconds = 0, nanoseconds = 0;

	static FileStamp of(const Common::String &path) {
		FileStamp f;
		struct stat st;
		if (stat(path.c_str(), &st) != 0)
			return f;
		f.present = true;
		f.device = (uint64)st.st_dev;
		f.inode = (uint64)st.st_ino;
		f.size = (uint64)st.st_size;
		f.seconds = (int64)st.st_mtim.tv_sec;
		f.nanoseconds = (int64)st.st_mtim.tv_nsec;
		return f;
	}
	// The same file, unchanged (a file that is not there is never the same).
	bool sameAs(const FileStamp &o) const {
		return present && o.present && device == o.device && inode == o.inode && size == o.size &&
		       seconds == o.seconds && nanoseconds == o.nanoseconds;
	}
};

// A synthesizer with its settings and the one SoundFont it loaded, and what it was made for.
struct Synth {
	fluid_settings_t *settings = nullptr;
	fluid_synth_t *synth = nullptr;
	int soundFont = -1;
	Common::String path;
	FileStamp file;
};

// Loading a SoundFont reads and prepares all its samples, and deleting a synthesizer hands them
// back to the system: a General MIDI set is a hundred megabytes and more, and either takes a
// while. Games close the device at each scene change and open it again at the next, so the
// synthesizer of the device closed last is kept; an open() for the same SoundFont (its path, and
// its file unchanged since it was read) takes its SoundFont back into a synthesizer of its own,
// made new for the open's rate, so that it sounds as a new one does (a synthesizer reset by its MIDI messages keeps the phases of its reverb and
// chorus, the state of its voices and its position in its output block). One synthesizer is
// kept at a time: another one closed takes its place.
//
// Deletions run on a thread of their own, so that the game's thread does not wait for them; they
// run one at a time, and the module waits for the last one, and deletes the kept synthesizer,
// before it goes.
class SynthStore {
public:
	~SynthStore() {
		std::lock_guard<std::mutex> lock(_threadMutex);
		if (_thread.joinable())
			_thread.join();
		deleteNow(_kept.settings, _kept.synth);
	}

	// Moves the SoundFont of the kept synthesizer into synth when it was loaded from path, from
	// the file that is there now, and returns its id in synth; the rest of the kept synthesizer
	// is deleted. Otherwise the kept one, if any, goes to the deleting thread and -1 is returned.
	// (A SoundFont's samples are kept as the file has them, whatever the rate a synthesizer
	// plays at.)
	int takeSoundFont(fluid_synth_t *synth, const Common::String &path, const FileStamp &file) {
		Synth kept;
		{
			std::lock_guard<std::mutex> lock(_keptMutex);
			kept = _kept;
			_kept = Synth();
		}
		if (!kept.synth)
			return -1;
		if (kept.path != path || !kept.file.sameAs(file)) {
			remove(kept.settings, kept.synth);
			return -1;
		}
		fluid_sfont_t *font = fluid_synth_get_sfont_by_id(kept.synth, kept.soundFont);
		int id = -1;
		if (font) {
			// Its voices let go of the samples before the SoundFont leaves.
			fluid_synth_system_reset(kept.synth);
			fluid_synth_remove_sfont(kept.synth, font);
			id = fluid_synth_add_sfont(synth, font);
			if (id == FLUID_FAILED) {
				fluid_synth_add_sfont(kept.synth, font);
				id = -1;
			}
		}
		// Without its SoundFont there is little left to delete.
		if (id >= 0)
			deleteNow(kept.settings, kept.synth);
		else
			remove(kept.settings, kept.synth);
		return id;
	}

	// Keeps a closed synthesizer in the place of the one kept before.
	void keep(const Synth &closed) {
		Synth old;
		{
			std::lock_guard<std::mutex> lock(_keptMutex);
			old = _kept;
			_kept = closed;
		}
		if (old.synth)
			remove(old.settings, old.synth);
	}

	void remove(fluid_settings_t *settings, fluid_synth_t *synth) {
		std::lock_guard<std::mutex> lock(_threadMutex);
		if (_thread.joinable())
			_thread.join();
		_thread = std::thread([settings, synth]() { deleteNow(settings, synth); });
	}

	static void deleteNow(fluid_settings_t *settings, fluid_synth_t *synth) {
		if (synth)
			delete_fluid_synth(synth);
		if (settings)
			delete_fluid_settings(settings);
	}

private:
	std::mutex _keptMutex;
	Synth _kept;
	std::mutex _threadMutex;
	std::thread _thread;
};

SynthStore g_store;

// The General MIDI synthesizer. It is its own audio stream: the mixer pulls samples from the
// audio thread, and the timer callback runs between blocks of getRate() / 250 frames, so music
// timing follows the samples actually produced.
class MidiDriver_FluidSynth : public MidiDriver_Channels, public Audio::AudioStream {
public:
	explicit MidiDriver_FluidSynth(Audio::Mixer *mixer)
		: _mixer(mixer), _settings(nullptr), _synth(nullptr), _soundFont(-1), _isOpen(false), _rate(44100),
		  _toTick(0), _timerParam(nullptr), _timerProc(nullptr) {}
	~MidiDriver_FluidSynth() override { close(); }

	int open() override {
		if (_isOpen)
			return MERR_ALREADY_OPEN;
		if (!_mixer || !_mixer->isReady())
			return MERR_DEVICE_NOT_AVAILABLE;
		for (int level = 0; level < LAST_LOG_LEVEL; ++level)
			fluid_set_log_function(level, quietLog, nullptr);
		_settings = new_fluid_settings();
		if (!_settings)
			return MERR_DEVICE_NOT_AVAILABLE;
		// The synthesizer renders at the output rate where it can (8,000 to 96,000 Hz); past its
		// range it would stay at its default rate while its samples were taken at the output
		// rate (at 192,000 Hz the music four times too fast, two octaves and more too high): it
		// renders at the nearest rate it takes and the mixer converts that to the output's.
		double lowest = 0, highest = 0;
		_rate = (int)_mixer->getOutputRate();
		if (fluid_settings_getnum_range(_settings, "synth.sample-rate", &lowest, &highest) == FLUID_OK && highest >= lowest)
			_rate = CLIP<int>(_rate, (int)lowest, (int)highest);
		if (fluid_settings_setnum(_settings, "synth.sample-rate", (double)_rate) != FLUID_OK) {
			double taken = 0;
			if (fluid_settings_getnum(_settings, "synth.sample-rate", &taken) == FLUID_OK && taken >= 1)
				_rate = (int)taken;
		}
		fluid_settings_setnum(_settings, "synth.gain", kGain);
		fluid_settings_setint(_settings, "synth.threadsafe-api", 1);
		_synth = new_fluid_synth(_settings);
		_path = getSoundFontPath();
		// Taken before the file is read: a file changed while it is read is read again next time.
		_file = FileStamp::of(_path);
		if (_synth) {
			_soundFont = g_store.takeSoundFont(_synth, _path, _file);
			if (_soundFont < 0)
				_soundFont = fluid_synth_sfload(_synth, _path.c_str(), 1);
		}
		if (!_synth || _soundFont == FLUID_FAILED) {
			warning("General MIDI synthesizer: cannot load the SoundFont '%s'", _path.c_str());
			releaseSynth();
			return MERR_DEVICE_NOT_AVAILABLE;
		}
		_toTick = framesPerTick();
		_isOpen = true;
		_mixer->playStream(Audio::Mixer::kMusicSoundType, &_handle, this, -1, Audio::Mixer::kMaxChannelVolume, 0,
		                   DisposeAfterUse::NO, true);
		return 0;
	}
	bool isOpen() const override { return _isOpen; }
	void close() override {
		if (!_isOpen)
			return;
		_mixer->stopHandle(_handle);
		Common::StackLock lock(_mutex);
		_isOpen = false;
		Synth closed;
		closed.settings = _settings;
		closed.synth = _synth;
		closed.soundFont = _soundFont;
		closed.path = _path;
		closed.file = _file;
		g_store.keep(closed);
		_synth = nullptr;
		_settings = nullptr;
		_soundFont = -1;
	}

	uint32 property(int prop, uint32 param) override {
		if (prop == PROP_MIXED_AS_MUSIC)
			return 1;
		return MidiDriver_Channels::property(prop, param);
	}

	using MidiDriver_BASE::send;
	void send(uint32 b) override {
		Common::StackLock lock(_mutex);
		if (!_synth)
			return;
		int ch = b & 0x0F;
		int p1 = (b >> 8) & 0x7F;
		int p2 = (b >> 16) & 0x7F;
		switch (b & 0xF0) {
		case 0x80: fluid_synth_noteoff(_synth, ch, p1); break;
		case 0x90:
			if (p2)
				fluid_synth_noteon(_synth, ch, p1, p2);
			else
				fluid_synth_noteoff(_synth, ch, p1);
			break;
		case 0xA0: fluid_synth_key_pressure(_synth, ch, p1, p2); break;
		case 0xB0: fluid_synth_cc(_synth, ch, p1, p2); break;
		case 0xC0: fluid_synth_program_change(_synth, ch, p1); break;
		case 0xD0: fluid_synth_channel_pressure(_synth, ch, p1); break;
		case 0xE0: fluid_synth_pitch_bend(_synth, ch, (p2 << 7) | p1); break;
		default: break;
		}
	}
	void sysEx(const byte *msg, uint16 length) override {
		Common::StackLock lock(_mutex);
		if (_synth && msg && length)
			fluid_synth_sysex(_synth, (const char *)msg, length, nullptr, nullptr, nullptr, 0);
	}
	void setTimerCallback(void *timerParam, TimerProc timerProc) override {
		Common::StackLock lock(_mutex);
		_timerParam = timerParam;
		_timerProc = timerProc;
	}
	uint32 getBaseTempo() override { return 1000000 / kDefaultTimerFrequency; }

	// Audio::AudioStream, read on the audio thread.
	int readBuffer(int16 *buffer, const int numSamples) override {
		int frames = numSamples / 2;
		int done = 0;
		while (done < frames) {
			TimerProc proc = nullptr;
			void *param = nullptr;
			{
				Common::StackLock lock(_mutex);
				if (!_synth)
					break;
				// Up to the frame at or after the next tick, which falls between two frames at
				// most rates.
				int n = MIN<int>(frames - done, MAX<int>(1, (int)((_toTick + 0xFFFF) >> 16)));
				fluid_synth_write_s16(_synth, n, buffer + done * 2, 0, 2, buffer + done * 2, 1, 2);
				done += n;
				_toTick -= (int64)n << 16;
				if (_toTick <= 0) {
					_toTick += framesPerTick();
					proc = _timerProc;
					param = _timerParam;
				}
			}
			if (proc)
				proc(param);
		}
		for (int i = done * 2; i < numSamples; ++i)
			buffer[i] = 0;
		return numSamples;
	}
	bool isStereo() const override { return true; }
	int getRate() const override { return _rate; }
	bool endOfData() const override { return false; }

private:
	// The frames from one timer tick to the next, in 16.16 fixed point: a whole number of
	// frames a tick would run the music fast or slow at most output rates (22050 Hz: 88 frames
	// for 88.2, 0.23 % fast).
	int64 framesPerTick() const {
		return MAX<int64>(1 << 16, ((int64)_rate << 16) / (int64)kDefaultTimerFrequency);
	}
	// Deletes a synthesizer that could not be made whole.
	void releaseSynth() {
		if (_synth)
			g_store.remove(_settings, _synth);
		else
			SynthStore::deleteNow(_settings, nullptr);
		_synth = nullptr;
		_settings = nullptr;
		_soundFont = -1;
	}

	Audio::Mixer *_mixer;
	Audio::SoundHandle _handle;
	Common::Mutex _mutex;
	fluid_settings_t *_settings;
	fluid_synth_t *_synth;
	int _soundFont;
	Common::String _path;
	FileStamp _file;
	bool _isOpen;
	int _rate;
	// The frames to the next timer tick, 16.16 fixed point.
	int64 _toTick;
	void *_timerParam;
	TimerProc _timerProc;
};

} // End of anonymous namespace

TAVRINO_MODULE_ENTRY MidiDriver *tavrinoCreateGeneralMidiSynth(Audio::Mixer *mixer) {
	return new MidiDriver_FluidSynth(mixer);
}
