/*
 * Even ports select a register, odd ports write to it; lookups scan from the newest write back.
 */
#include "testing/recording_opl.h"

namespace Testing {

void RecordingOpl::write(int port, int val) {
	if (port & 1)
		writeReg(_selected, val);
	else
		_selected = val;
}

int RecordingOpl::last(int reg) const {
	for (uint i = writes.size(); i-- > 0;) {
		if (writes[i].reg == reg)
			return writes[i].value;
	}
	return -1;
}

} // End of namespace Testing
