#ifndef QUON_STUBS_H
#define QUON_STUBS_H

// The two games of the deliverable that are not written: they start the engine and report
// themselves as unsupported.

#include "quon/quon.h"

namespace Dorvel {

class DorvelEngine : public Quon::QuonEngine {
public:
	DorvelEngine(OSystem *syst, const ADGameDescription *gameDesc);
	void quonMain() override;
	void initCallbacks() override;
};

} // End of namespace Dorvel

namespace Sabrik {

class SabrikEngine : public Quon::QuonEngine {
public:
	SabrikEngine(OSystem *syst, const ADGameDescription *gameDesc);
	void quonMain() override;
	void initCallbacks() override;
};

} // End of namespace Sabrik

#endif
