#ifndef AUDIO_FMOPL_H
#define AUDIO_FMOPL_H

#include "audio/audiostream.h"
#include "audio/mixer.h"
#include "common/func.h"
#include "common/mutex.h"
#include "common/ptr.h"
#include "common/str.h"

namespace OPL {

class OPL;

// Which FM chips the host can emulate, and making one.
class Config {
public:
	enum OplType {
		kOpl2 = 0,     // one OPL2 (mono)
		kDualOpl2 = 1, // two OPL2, the first on the left, the second on the right
		kOpl3 = 2      // one OPL3 (stereo)
	};
	enum OplFlags {
		kFlagOpl2 = 1 << 0,
		kFlagDualOpl2 = 1 << 1,
		kFlagOpl3 = 1 << 2
	};
	typedef int8 DriverId;
	// The host's emulators; each emulates all three types. The cycle-exact OPL3 core is a stereo
	// emulator: engines that mix their own channel panning can test for its id.
	static constexpr DriverId kNukedDriver = 1;
	// The default: an OPL3 core that computes only the operators that sound.
	static constexpr DriverId kFastDriver = 2;

	struct EmulatorDescription {
		const char *name;
		const char *description;
		DriverId id;
		uint32 flags;
	};
	// The list ends with an entry whose name is null.
	static const EmulatorDescription *getAvailable();
	static const EmulatorDescription *findDriver(DriverId id);
	// -1 for an unknown name; "auto" gives the best emulator.
	static DriverId parse(const Common::String &name);
	// The emulator to use for the type, -1 when none can do it.
	static DriverId detect(OplType type);
	// A new chip of the type (call init() before use), or null.
	static OPL *create(OplType type = kOpl2);
	static OPL *create(DriverId driver, OplType type);
};

// One emulated FM chip (or chip pair). Engines write its registers and may run a timer
// callback on it: the callback is called from the audio side at the requested rate, between
// the blocks of samples it affects, and with the chip's lock held.
class OPL {
public:
	typedef Common::Functor0<void> TimerCallback;
	enum { kDefaultCallbackFrequency = 250 };

	virtual ~OPL() {}

	virtual bool init() = 0;
	virtual void reset() = 0;
	// Port access as on the real hardware: even ports select a register, odd ports write data.
	// OPL2: 0x388/0x389. OPL3: 0x388/0x389 bank 0, 0x38A/0x38B bank 1. Dual OPL2: 0x388/0x389 both
	// chips, 0x220/0x221 the left chip, 0x222/0x223 the right chip.
	virtual void write(int port, int val) = 0;
	// The status register (timer flags in bits 7, 6 and 5) on even ports, 0xFF elsewhere.
	virtual byte read(int port) = 0;
	byte readPort(int port) { return read(port); }
	// Direct register write. OPL3: 0x100..0x1FF is bank 1. Dual OPL2: 0x100..0x1FF the right
	// chip, 0x000..0x0FF the left chip.
	virtual void writeReg(int reg, int value) = 0;

	// Takes ownership of the callback (null: no callback) and starts producing sound on the
	// host mixer.
	void start(TimerCallback *callback, int timerFrequency = kDefaultCallbackFrequency);
	// Ends the callbacks and the sound. Call it from the engine side, never from inside the
	// callback (the callback object is deleted here).
	void stop();
	virtual void setCallbackFrequency(int timerFrequency) = 0;
	virtual bool isStereo() const = 0;
	virtual Config::DriverId getDriverId() const = 0;
	virtual Config::OplType getType() const = 0;

protected:
	virtual void startCallbacks(int timerFrequency) = 0;
	virtual void stopCallbacks() = 0;

	Common::ScopedPtr<TimerCallback> _callback;
};

// An emulated chip: also the audio stream that plays it. Tests may read the stream directly
// (with no host mixer it is not played anywhere).
class EmulatedOPL : public OPL, public Audio::AudioStream {
public:
	EmulatedOPL();
	~EmulatedOPL() override;

	void setCallbackFrequency(int timerFrequency) override;

	// One answer for both bases: the chip's output and the stream are stereo together.
	bool isStereo() const override = 0;
	// Audio::AudioStream: samples are interleaved when stereo.
	int readBuffer(int16 *buffer, const int numSamples) override;
	int getRate() const override { return _rate; }
	bool endOfData() const override { return false; }

	Common::Mutex &mutex() { return _mutex; }

protected:
	// Produces numFrames frames (numFrames * 2 samples when stereo).
	virtual void generateSamples(int16 *buffer, int numFrames) = 0;
	void startCallbacks(int timerFrequency) override;
	void stopCallbacks() override;

	Common::Mutex _mutex;
	int _rate;

private:
	Audio::Mixer *_mixer;
	Audio::SoundHandle _handle;
	bool _playing;
	uint64 _framesPerTick; // 16.16 fixed point
	uint64 _framesLeft;    // 16.16 fixed point, until the next callback
};

} // End of namespace OPL

#endif
