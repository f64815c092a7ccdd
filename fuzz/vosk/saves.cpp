// The saved-game reader: the input is a payload handed to loadGameStream of a game in progress.
// A payload the engine takes is drawn as the loaded room draws it (the hero at his walk record,
// the panels and the inventory) and saved again.

#include "fuzz.h"

#include "common/memstream.h"
#include "common/ptr.h"
#include "testing/testing.h"

#include "fixtures/fixture_engine.h"
#include "fixtures/vosk_fixture.h"

using namespace VoskFixtures;

namespace {

Fuzz::Bytes payloadOf(FixtureEngine &e) {
	Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
	e.saveGameStream(&out);
	return Fuzz::Bytes(out.getData(), out.getData() + out.size());
}

// A game in room 61 with a walked path, carried objects and an open conversation.
void setUpGame(FixtureEngine &e) {
	e._currentPart = 61;
	e._gameState.enableLight = 1;
	for (int i = 0; i < 5; i++) {
		e._walkData[i].setPos(100 + 4 * i, 120, 2, (uint8)(i + 1));
		e._walkData[i].setDefaultScale();
	}
	e._walkDataLastIndex = 5;
	e._walkDataCurrentIndex = 2;
	e._gameState.heroWalking = true;
	for (int o = 1; o <= 3; o++) {
		e._inventoryInfo[o - 1] = (uint8)o;
		e._inventoryInfo[35 + o] = (uint8)o;
	}
	e._inventoryInfo[72] = 1;
	e._inventoryInfo[73] = 3;
	e._gameState.activeDialogue = 2;
	e._gameState.dialogueChoiceStart = 2;
	e._gameState.dialogueChoiceCount = 1;
	e._objectsState[110] = 3;
}

// Runs f on a started engine with the game set up.
template<class F>
void withGame(F f) {
	VoskFixture fixture(6);
	fixture.startupResources(4);
	Testing::TestHost host;
	if (!fixture.write(host))
		return;
	const Vosk::VoskGameDescription desc = VoskFixture::description(4, Vosk::kFeatureSpeech);
	FixtureMetaEngine meta;
	Common::ScopedPtr<FixtureEngine> engine(static_cast<FixtureEngine *>(host.createEngine(meta, &desc.desc)));
	engine->startUp();
	setUpGame(*engine);
	f(*engine);
}

} // End of anonymous namespace

void Fuzz::writeSeeds(Seeds &seeds) {
	withGame([&seeds](FixtureEngine &e) {
		const Fuzz::Bytes walking = payloadOf(e);
		seeds.add("walking", walking);
		Fuzz::Bytes idle = walking;
		idle[2041] = 1;    // the hero stands at record 0
		idle[2113] = 0;    // not walking
		idle[2119] = 0;    // no conversation
		idle[2083] = 0x2C; // room 300
		idle[2084] = 0x01;
		seeds.add("idle", idle);
	});
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	withGame([data, size](FixtureEngine &e) {
		Common::MemoryReadStream in(data, (uint32)size);
		if (e.loadGameStream(&in).getCode() == Common::kNoError) {
			e.restoreRoomAfterLoad(true, false);
			keep((uint32)payloadOf(e).size());
		}
	});
}
