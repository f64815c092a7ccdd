#ifndef QUON_FESTREL_FESTREL_H
#define QUON_FESTREL_FESTREL_H

// The booth game's engine class. The booths themselves are not written yet: its main runs the
// scenario installed with setMainScript (tests drive the engine through it), and without one,
// on PC, opens the game's library and animation file and plays the opening animation in place
// of the booths, then keeps its last picture until the player quits.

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
	// The screen mode of the viewport setting and game coordinates over 384 x 240 around it.
	bool setUpScreen();
	// The game's main library and animation file.
	static const char *const kMainLibrary;
	static const char *const kAnimationFile;

	// True once quonMain started.
	bool mainRan() const { return _mainRan; }

private:
	// The stand-in for the booths: stream 0 of the animation file over the whole screen.
	void playOpening();

	bool _mainRan;
};

} // End of namespace Festrel

#endif
