#ifndef QUON_FESTREL_FESTREL_H
#define QUON_FESTREL_FESTREL_H

// The booth game's engine class. The booths themselves are not written yet: its main runs the
// scenario installed with setMainScript (tests and demo games drive the engine through it).

#include "quon/quon.h"

namespace Festrel {

class FestrelEngine : public Quon::QuonEngine {
public:
	typedef void (*MainScript)(FestrelEngine &engine, void *refCon);

	FestrelEngine(OSystem *syst, const ADGameDescription *gameDesc);
	void quonMain() override;
	void initCallbacks() override;

	// The scenario the next FestrelEngine's main runs (null: none, main returns at once).
	static void setMainScript(MainScript script, void *refCon);
	// True once quonMain started.
	bool mainRan() const { return _mainRan; }

private:
	bool _mainRan;
};

} // End of namespace Festrel

#endif
