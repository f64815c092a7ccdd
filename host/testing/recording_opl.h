#ifndef TESTING_RECORDING_OPL_H
#define TESTING_RECORDING_OPL_H

// An FM chip for tests that records every register write; its timer runs only when a test
// calls the callback itself.

#include "audio/fmopl.h"
#include "common/array.h"

namespace Testing {

class RecordingOpl : public OPL::OPL {
public:
	struct Write {
		int reg;
		int value;
	};
	Common::Array<Write> writes;
	int timerFrequency = 0;

	bool init() override { return true; }
	void reset() override {}
	void write(int port, int val) override;
	byte read(int port) override { (void)port; return 0; }
	void writeReg(int reg, int value) override { writes.push_back({reg, value}); }
	void setCallbackFrequency(int f) override { timerFrequency = f; }
	bool isStereo() const override { return false; }
	::OPL::Config::DriverId getDriverId() const override { return 0; }
	::OPL::Config::OplType getType() const override { return ::OPL::Config::kOpl2; }

	// The last value written to reg, or -1.
	int last(int reg) const;
	void clear() { writes.clear(); }

protected:
	void startCallbacks(int f) override { timerFrequency = f; }
	void stopCallbacks() override {}

private:
	int _selected = 0;
};

} // End of namespace Testing

#endif
