#ifndef QUON_QUON_H
#define QUON_QUON_H

// The engine base class that the deliverable's three games share. One engine object carries
// the PC platform layer, the resource-library state, the emulated CD-i player's state, the PC
// animation reader and player, the moving sprites and the record stores. A game derives from
// it and supplies quonMain (the whole game) and initCallbacks (its resource callback tables).

#include "common/array.h"
#include "common/error.h"
#include "common/ptr.h"
#include "common/random.h"
#include "common/str.h"
#include "common/types.h"
#include "engines/engine.h"

#include "quon/records.h"

struct ADGameDescription;

namespace Quon {

enum QuonDebugChannel {
	kDebugQuon = 1
};

class XpLib;
class CdiCompositor;
class CdiPointer;
class CdiAudio;
class CdiStreamPlayer;
class CdiMpegPlayer;

// One display mode the game may choose.
struct DisplaySpecs {
	int16 mode;
	int16 width;
	int16 height;
};

class QuonEngine : public Engine {
public:
	QuonEngine(OSystem *syst, const ADGameDescription *gameDesc);
	~QuonEngine() override;

	Common::Error run() override;
	bool hasFeature(EngineFeature f) const override;
	bool canLoadGameStateCurrently(Common::U32String *msg = nullptr) override;
	bool canSaveGameStateCurrently(Common::U32String *msg = nullptr) override;
	// Pauses through the host, then releases the CD-i input state.
	void pauseEngineIntern(bool pause) override;

	// The game's whole run, and the game's callback-table set-up.
	virtual void quonMain() = 0;
	virtual void initCallbacks() = 0;

	uint32 getFeatures() const;
	Common::String getGameId() const;

	// Sets the PC pointer from the 256 pixel bytes of a 16 x 16 cursor picture, row by row.
	void setCursorPixels(const byte *pixels);
	// Packs 256 pixel bytes into 32 bytes, one bit per pixel, most significant bit first; a
	// byte other than 0 sets its bit.
	static void packCursorPixels(const byte *pixels, byte *packed);

	// Makes sure the CD-i data set is complete and in raw sectors; false after an error
	// dialog. Sets _mpegClipsPresent.
	bool checkCDiFiles();

	// Drops the MPEG player, if there is one, from the stream player.
	void termMpeg();

	// --- Fields ---
	const ADGameDescription *_gameDescription;
	Common::RandomSource _rnd;
	DisplaySpecs _displaySpecs[2];
	Common::ScopedPtr<XpLib> _xp;
	bool _extendedViewport;
	bool _isDemo;
	bool _isCDi;

	Common::ScopedPtr<CdiCompositor> _cdiCompositor;
	bool _palMode;

	IntState _intState;
	IntState *_curIntState;
	IntNode *_intList;
	IntNode _fadeNode;
	IntNode _cycleNode;
	DrawInfo _drawInfo;

	ControllerData _controllers[4];
	int16 _controllerCount;
	bool _pointerHeld;

	Common::ScopedPtr<CdiStreamPlayer> _cdiStreamPlayer;
	Common::ScopedPtr<CdiMpegPlayer> _cdiMpegPlayer;
	Common::ScopedPtr<CdiAudio> _cdiAudio;
	Common::ScopedPtr<CdiPointer> _cdiPointer;
	bool _mpegClipsPresent;

	DsPcb _dsPcb;
	DsChannel _dsChannels[4];
	DsStatBlock _seekStatus;
	AlarmEntry _alarms[4];
	SoundmapDesc _soundmapDesc;
	FhAudioSlot _audioSlots[2][10];
	DsFile _rlaFile;
	DsBufferSet _rlaBufferSet;
	ControllerRecord _rlaController;
};

// The one engine object; plain-function callbacks reach the engine through it.
extern QuonEngine *g_engine;

// Trampolines of the per-field fade and colour-cycle nodes and of the CD-i devices.
void doFadeIntCb();
void doCycleIntCb();
void dispatchSignalCb(int32 signal);
void dsFmvInterceptCb(int32 value);

} // End of namespace Quon

#endif
