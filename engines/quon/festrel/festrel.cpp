#include "quon/festrel/festrel.h"

#include "quon/xplib/xplib.h"

namespace Festrel {

namespace {

FestrelEngine::MainScript g_mainScript = nullptr;
void *g_mainScriptRefCon = nullptr;

const int16 kGameWidth = 384;
const int16 kGameHeight = 240;
const int16 kStoreSize = 1500;

} // End of anonymous namespace

const char *const FestrelEngine::kMainLibrary = "festrel.qnb";
const char *const FestrelEngine::kAnimationFile = "festrel.av";

FestrelEngine::FestrelEngine(OSystem *syst, const ADGameDescription *gameDesc)
	: Quon::QuonEngine(syst, gameDesc), _mainRan(false) {
	initCallbacks();
}

void FestrelEngine::setMainScript(MainScript script, void *refCon) {
	g_mainScript = script;
	g_mainScriptRefCon = refCon;
}

void FestrelEngine::initCallbacks() {
	using namespace Quon;
	QUONCallback *tables[] = { _defaultTypeLoadCallbacks, _defaultTypeFreeCallbacks, _defaultMemberLoadCallbacks,
		                       _defaultMemberFreeCallbacks, _defaultGroupLoadCallbacks, _defaultGroupFreeCallbacks };
	for (QUONCallback *table : tables)
		for (int i = 0; i < kDefaultTableSize; i++)
			table[i] = noOpCb;
	_defaultTypeLoadCallbacks[2] = swapAllWordsCb;
	_defaultTypeLoadCallbacks[8] = swapSpriteHeaderCb;
	_defaultTypeLoadCallbacks[10] = swapPicHeaderCb;
	_defaultTypeLoadCallbacks[11] = swapAndResolvePicDescCb;
	_defaultTypeLoadCallbacks[12] = swapFirstTwoWordsCb;
	_defaultTypeLoadCallbacks[14] = swapFirstFourWordsCb;
	_defaultTypeFreeCallbacks[8] = freeSpriteCleanUpCb;
	_pcCallbacks.typeLoad = _defaultTypeLoadCallbacks;
	_pcCallbacks.typeFree = _defaultTypeFreeCallbacks;
	_pcCallbacks.memberLoad = _defaultMemberLoadCallbacks;
	_pcCallbacks.memberFree = _defaultMemberFreeCallbacks;
	_pcCallbacks.groupLoad = _defaultGroupLoadCallbacks;
	_pcCallbacks.groupFree = _defaultGroupFreeCallbacks;
	_pcCallbacks.groupSlotCount = 0;
	_pcCallbacks.typeTableSize = kDefaultTableSize;
	_pcCallbacks.memberTableSize = kDefaultTableSize;
	_pcCallbacks.groupTableSize = kDefaultTableSize;
}

bool FestrelEngine::setUpScreen() {
	const Quon::DisplaySpecs &spec = _displaySpecs[_extendedViewport ? 0 : 1];
	int16 mode = -1;
	if (!_xp->setDisplaySpec(mode, spec))
		return false;
	_xp->setCoordSpec((kGameWidth - spec.width) / 2, (kGameHeight - spec.height) / 2, spec.width, spec.height);
	return true;
}

void FestrelEngine::quonMain() {
	_mainRan = true;
	if (g_mainScript) {
		g_mainScript(*this, g_mainScriptRefCon);
		return;
	}
	// The CD-i booths come with the CD-i player's display.
	if (_isCDi)
		return;
	setUpScreen();
	allocResourceIndex();
	openQUONLib(&_mainLib, &_pcCallbacks, assetPath(kMainLibrary));
	_avFile = openRTF(assetPath(kAnimationFile));
	initVRam(kStoreSize);
	playOpening();
	freeVRam();
	closeRTF(_avFile);
	_avFile = nullptr;
	closeQUONLib(&_mainLib);
	freeResourceIndex();
}

void FestrelEngine::playOpening() {
	const Quon::DisplaySpecs &spec = _displaySpecs[_extendedViewport ? 0 : 1];
	if (_avFile)
		playAV(_avFile, 0, spec.width, spec.height, (kGameWidth - spec.width) / 2, (kGameHeight - spec.height) / 2);
	uint32 value;
	while (!shouldQuit())
		_xp->getEvent(Quon::kXPEventNone, value, nullptr);
}

} // End of namespace Festrel
