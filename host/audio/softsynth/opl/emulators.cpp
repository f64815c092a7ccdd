#include "audio/softsynth/opl/emulators.h"
#include "common/host-module.h"

#include "common/ptr.h"

// The library's own emulator cores, under the chip classes it wraps them in.
extern "C" {
#include <adplug/nukedopl.h>
}
#include <adplug/woodyopl.h>
#include <string.h>

namespace OPL {
namespace {

// Each chip below is clocked only while it can sound: once every operator is keyed off at full
// attenuation, the output has settled at zero and no register write waits, its output is
// silence and costs nothing until the next write.

// The cycle-exact core: every operator of the chip is computed at the chip's own rate, whether
// it sounds or not.
struct NukedChip {
	opl3_chip state;
	bool silent;

	void reset(int rate) {
		memset(&state, 0, sizeof(state));
		OPL3_Reset(&state, (Bit32u)rate);
		silent = false;
	}
	void write(int reg, int val) {
		OPL3_WriteRegBuffered(&state, (Bit16u)(reg & 0x1FF), (Bit8u)val);
		silent = false;
	}
	// numFrames stereo frames.
	void generate(int16 *buffer, int numFrames) {
		if (silent) {
			memset(buffer, 0, (size_t)numFrames * 4);
			return;
		}
		OPL3_GenerateStream(&state, buffer, (Bit32u)numFrames);
		silent = settled();
	}

private:
	bool settled() const {
		for (const opl3_slot &slot : state.slot)
			if (slot.key || slot.eg_rout != 0x1FF)
				return false;
		for (int i = 0; i < 2; ++i)
			if (state.samples[i] || state.oldsamples[i])
				return false;
		// A buffered write still to be applied is marked in its register number.
		for (const opl3_writebuf &w : state.writebuf)
			if (w.reg & 0x200)
				return false;
		return true;
	}
};

// The operator core: it renders at the output rate and computes only the operators that sound,
// so a chip playing one note costs a small part of what the cycle-exact one does.
struct FastChip {
	OPLChipClass state;
	bool silent;

	void reset(int rate) {
		memset((void *)&state, 0, sizeof(state));
		state.adlib_init((Bit32u)rate, 2, 2);
		silent = false;
	}
	void write(int reg, int val) {
		state.adlib_write((Bitu)(reg & 0x1FF), (Bit8u)val);
		silent = false;
	}
	// numFrames stereo frames.
	void generate(int16 *buffer, int numFrames) {
		if (silent) {
			memset(buffer, 0, (size_t)numFrames * 4);
			return;
		}
		state.adlib_getsample(buffer, (Bits)numFrames);
		silent = settled();
	}

private:
	// Writes take effect at once; an operator that is off adds nothing to the output.
	bool settled() const {
		for (const op_type &op : state.op)
			if (op.op_state != OF_TYPE_OFF)
				return false;
		return true;
	}
};

template<class Chip, Config::DriverId kDriver>
class LibraryOPL : public EmulatedOPL {
public:
	explicit LibraryOPL(Config::OplType type) : _type(type), _address{0, 0}, _status{0, 0}, _timerCtrl{0, 0} {}
	~LibraryOPL() override { stop(); }

	bool init() override {
		Common::StackLock lock(_mutex);
		int count = _type == Config::kDualOpl2 ? 2 : 1;
		for (int i = 0; i < count; ++i) {
			if (!_chips[i])
				_chips[i].reset(new Chip());
			_chips[i]->reset(_rate);
		}
		_status[0] = _status[1] = 0;
		_timerCtrl[0] = _timerCtrl[1] = 0;
		_address[0] = _address[1] = 0;
		if (_type == Config::kOpl3) {
			// OPL3 mode on, so both banks and stereo output are available.
			rawWrite(0, 0x105, 0x01);
		}
		return true;
	}

	void reset() override { init(); }

	void write(int port, int val) override {
		Common::StackLock lock(_mutex);
		val &= 0xFF;
		if (_type == Config::kDualOpl2) {
			int chip = -1; // both
			if ((port & 0xFFF0) == 0x220)
				chip = (port & 2) ? 1 : 0;
			for (int c = 0; c < 2; ++c) {
				if (chip >= 0 && chip != c)
					continue;
				if (port & 1)
					writeLocked(c, _address[c], val);
				else
					_address[c] = val;
			}
			return;
		}
		int bank = (_type == Config::kOpl3 && (port & 2)) ? 1 : 0;
		if (port & 1)
			writeLocked(0, (bank << 8) | _address[0], val);
		else
			_address[0] = val | (bank << 8);
	}

	byte read(int port) override {
		Common::StackLock lock(_mutex);
		if (port & 1)
			return 0xFF;
		int chip = (_type == Config::kDualOpl2 && (port & 0xFFF0) == 0x220 && (port & 2)) ? 1 : 0;
		return _status[chip];
	}

	void writeReg(int reg, int value) override {
		Common::StackLock lock(_mutex);
		if (_type == Config::kDualOpl2)
			writeLocked((reg >> 8) & 1, reg & 0xFF, value & 0xFF);
		else if (_type == Config::kOpl3)
			writeLocked(0, reg & 0x1FF, value & 0xFF);
		else
			writeLocked(0, reg & 0xFF, value & 0xFF);
	}

	bool isStereo() const override { return _type != Config::kOpl2; }
	Config::DriverId getDriverId() const override { return kDriver; }
	Config::OplType getType() const override { return _type; }

protected:
	void generateSamples(int16 *buffer, int numFrames) override {
		// The library renders stereo frames; OPL2 is mono (both sides carry the same signal),
		// dual OPL2 takes one side from each chip.
		while (numFrames > 0) {
			int n = numFrames > kBlock ? kBlock : numFrames;
			if (!_chips[0]) {
				memset(buffer, 0, (size_t)n * (isStereo() ? 4 : 2));
			} else if (_type == Config::kOpl3) {
				_chips[0]->generate(buffer, n);
			} else if (_type == Config::kOpl2) {
				_chips[0]->generate(_tmp[0], n);
				for (int i = 0; i < n; ++i)
					buffer[i] = (int16)(((int)_tmp[0][2 * i] + _tmp[0][2 * i + 1]) / 2);
			} else {
				_chips[0]->generate(_tmp[0], n);
				_chips[1]->generate(_tmp[1], n);
				for (int i = 0; i < n; ++i) {
					buffer[2 * i] = (int16)(((int)_tmp[0][2 * i] + _tmp[0][2 * i + 1]) / 2);
					buffer[2 * i + 1] = (int16)(((int)_tmp[1][2 * i] + _tmp[1][2 * i + 1]) / 2);
				}
			}
			buffer += n * (isStereo() ? 2 : 1);
			numFrames -= n;
		}
	}

private:
	static const int kBlock = 512;

	void rawWrite(int chip, int reg, int val) {
		if (!_chips[chip])
			return;
		_chips[chip]->write(reg, val);
	}

	void writeLocked(int chip, int reg, int val) {
		if ((reg & 0xFF) == 0x04 && reg < 0x100) {
			// Timer control. The timers are not clocked: a started, unmasked timer reports its
			// overflow at once, which is what programs probing for the chip wait for.
			if (val & 0x80) {
				_status[chip] = 0;
			} else {
				_timerCtrl[chip] = (byte)val;
				if ((val & 0x01) && !(val & 0x40))
					_status[chip] |= 0xC0;
				if ((val & 0x02) && !(val & 0x20))
					_status[chip] |= 0xA0;
			}
		}
		rawWrite(chip, reg, val);
	}

	Config::OplType _type;
	Common::ScopedPtr<Chip> _chips[2];
	int _address[2];
	byte _status[2];
	byte _timerCtrl[2];
	int16 _tmp[2][kBlock * 2];
};

} // End of anonymous namespace

} // End of namespace OPL

TAVRINO_MODULE_ENTRY OPL::OPL *tavrinoCreateLibraryOPL(OPL::Config::DriverId driver, OPL::Config::OplType type) {
	if (driver == OPL::Config::kNukedDriver)
		return new OPL::LibraryOPL<OPL::NukedChip, OPL::Config::kNukedDriver>(type);
	if (driver == OPL::Config::kFastDriver)
		return new OPL::LibraryOPL<OPL::FastChip, OPL::Config::kFastDriver>(type);
	return nullptr;
}
