#include "quon/festrel/festrel.h"

namespace Festrel {

namespace {

FestrelEngine::MainScript g_mainScript = nullptr;
void *g_mainScriptRefCon = nullptr;

} // End of anonymous namespace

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

void FestrelEngine::quonMain() {
	_mainRan = true;
	if (g_mainScript)
		g_mainScript(*this, g_mainScriptRefCon);
}

} // End of namespace Festrel
