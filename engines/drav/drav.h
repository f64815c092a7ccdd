#ifndef DRAV_DRAV_H
#define DRAV_DRAV_H

// The engine object: screen, edition and start file, then the run of the game object.

#include "common/random.h"
#include "common/serializer.h"
#include "engines/engine.h"
#include "common/ptr.h"
#include "graphics/managed_surface.h"

namespace Graphics {
class MacWindowManager;
namespace MacToolbox {
class Toolbox;
}
}

#include "drav/detection.h"

namespace Drav {

// The edition of the game data, one bit per edition.
enum DravVersion {
	kDravV11 = 1,
	kDravV20 = 2,
	kDravV201 = 4,
	kDravV30 = 8,
	kDravDemo = 16
};

// The edition of an edition string; an unknown string is v2.0.
DravVersion dravVersionOf(const char *edition);

class DravEngine : public Engine {
public:
	DravEngine(OSystem *system, const DRAVGameDescription *gameDescription);
	~DravEngine() override;

	Common::Error run() override;
	bool hasFeature(EngineFeature f) const override;
	Common::Error loadGameStream(Common::SeekableReadStream *stream) override;
	bool canLoadGameStateCurrently(Common::U32String *msg = nullptr) override;
	Common::Error saveGameStream(Common::WriteStream *stream, bool isAutosave = false) override;
	bool canSaveGameStateCurrently(Common::U32String *msg = nullptr) override;

	Common::Error syncGame(Common::Serializer &s);

	uint32 getRandomNumber(uint max) { return randomSource.getRandomNumber(max); }
	Common::String getGameId() const { return gameDescription->desc.gameId; }
	uint32 getFeatures() const { return gameDescription->desc.flags; }

	// What the last run handed to the game object.
	DravVersion getVersion() const { return version; }
	const Common::String &getStartFile() const { return startFile; }

	Graphics::ManagedSurface &getScreen() { return screen; }
	// The Mac desktop on the screen, alive while the game runs.
	Graphics::MacWindowManager *getWindowManager() const { return wm.get(); }

private:
	const DRAVGameDescription *gameDescription;
	Common::RandomSource randomSource;
	Graphics::ManagedSurface screen;
	Common::ScopedPtr<Graphics::MacWindowManager> wm;
	DravVersion version;
	Common::String startFile;
};

extern DravEngine *g_engine;

// The file dialogs of the game: the host's chooser gives a game file name, or an empty one when
// the player cancelled.
Common::String getFileNameFromModal(bool save, const Common::String &text1, const Common::String &text2);

// The game's timed holds and waits: Toolbox passes until `ticks` ticks have gone since `start` (a
// tick count taken before; one pass when they have gone already), or a quit the host asked for.
// The ticks gone before the call count in full; during it, one leap of the tick count between
// two passes (the machine suspended, the program held by a debugger or a slow disk) counts as a
// second at most, so that a page or a text held for its seconds goes on where it was at the
// wake instead of ending there.
void waitTicksFrom(Graphics::MacToolbox::Toolbox &toolbox, uint32 start, uint32 ticks);

} // End of namespace Drav

#endif
