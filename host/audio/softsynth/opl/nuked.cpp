/*
 * Presents the library's CNemuopl core as an emulated OPL2, dual OPL2 or OPL3, with a second core
 * for the dual type. init() has to run first: until it makes the cores, register writes are
 * dropped and the output is silence. Port writes latch an address and then send data to it, while
 * writeReg() names the register directly; both end in writeLocked(), which keeps the timer status
 * that read() returns.
 */
#include "audio/softsynth/opl/nuked.h"

#include <adplug/nemuopl.h>
#include <string.h>

namespace OPL {
namespace {

class NukedOPL : public EmulatedOPL {
public:
	explicit NukedOPL(Config::OplType type) : _type(type), _address{0, 0}, _status{0, 0}, _timerCtrl{0, 0} {}
	~NukedOPL() override {
		// The stream stops before the cores go, because generateSamples() uses them.
		stop();
		for (int i = 0; i < 2; ++i)
			delete _chips[i];
	}

	bool init() override {
		Common::StackLock lock(_mutex);
		int count = _type == Config::kDualOpl2 ? 2 : 1;
		for (int i = 0; i < count; ++i) {
			// A repeated init(), as from reset(), keeps the core and just initializes it again.
			if (!_chips[i])
				_chips[i] = new CNemuopl(_rate);
			_chips[i]->init();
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
			// Ports 0x220 to 0x22F address one chip, chosen by bit 1: 0x222 and 0x223 reach the
			// second. Other ports, such as 0x388, write to both.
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
		// On OPL3, bit 1 of the port selects the second register bank: 5 written to port 0x222
		// latches address 0x105.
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
	Config::DriverId getDriverId() const override { return Config::kNukedDriver; }
	Config::OplType getType() const override { return _type; }

protected:
	void generateSamples(int16 *buffer, int numFrames) override {
		// The library renders stereo frames; OPL2 is mono (both sides carry the same signal),
		// dual OPL2 takes one side from each chip.
		while (numFrames > 0) {
			// _tmp holds kBlock stereo frames, so longer requests are split: 1200 frames become
			// 512, 512 and 176.
			int n = numFrames > kBlock ? kBlock : numFrames;
			if (!_chips[0]) {
				memset(buffer, 0, (size_t)n * (isStereo() ? 4 : 2));
			} else if (_type == Config::kOpl3) {
				_chips[0]->update(buffer, n);
			} else if (_type == Config::kOpl2) {
				_chips[0]->update(_tmp[0], n);
				for (int i = 0; i < n; ++i)
					buffer[i] = (int16)(((int)_tmp[0][2 * i] + _tmp[0][2 * i + 1]) / 2);
			} else {
				_chips[0]->update(_tmp[0], n);
				_chips[1]->update(_tmp[1], n);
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
		// The core takes the bank apart from the register: 0x105 becomes bank 1, register 5.
		// Selecting it each time keeps a write from landing in the bank used before.
		_chips[chip]->setchip(reg >> 8);
		_chips[chip]->write(reg & 0xFF, val);
	}

	void writeLocked(int chip, int reg, int val) {
		// Register 0x104 is no timer control, so the second bank is left out. Writing 0x21 starts
		// timer 1 unmasked and sets the status to 0xC0; writing 0x80 clears it.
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
	CNemuopl *_chips[2] = { nullptr, nullptr };
	int _address[2];
	byte _status[2];
	byte _timerCtrl[2];
	int16 _tmp[2][kBlock * 2];
};

} // End of anonymous namespace

OPL *createNukedOPL(Config::OplType type) {
	return new NukedOPL(type);
}

} // End of namespace OPL
