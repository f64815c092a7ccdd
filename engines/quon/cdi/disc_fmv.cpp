// The disc stream layer's hand-over of MPEG channels. Until the MPEG player decodes video no
// MPEG path is opened, so a play never takes an MPEG channel and these have nothing to do.

#include "quon/quon.h"

namespace Quon {

int32 QuonEngine::dsFmvInit() {
	return 0;
}

void QuonEngine::dsFmvTerm() {
}

int32 QuonEngine::dsFmvPlay() {
	return 0;
}

void QuonEngine::dsFmvAbort() {
	_dsMpegActive = 0;
}

} // End of namespace Quon
