// A saved game's game state: the 1135-byte payload checked as a load checks it, read into a
// game, written out again, and the values a player's next actions read looked up.

#include "fuzz.h"

#include "common/memstream.h"
#include "common/serializer.h"

#include "fixtures/media_writers.h"
#include "frellington/detection.h"
#include "frellington/frellington.h"
#include "frellington/logic.h"
#include "frellington/savegame_header.h"

using namespace FrellingtonFixtures;

void Fuzz::writeSeeds(Seeds &seeds) {
	seeds.add("start", writePayload(PayloadFields()));
	PayloadFields f;
	f.bexelX = -1;
	f.room = 39;
	f.objectRoom78 = 99;
	f.music = true;
	seeds.add("away", writePayload(f));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	if (size < Frellington::kSavegamePayloadSize)
		return;
	// The check a load makes before anything changes.
	Fuzz::keep((uint32)Frellington::GameLogic::damagedPayloadField(data).size());
	Frellington::FrellingtonEngine engine(nullptr, Frellington::frellingtonGameDescription());
	Frellington::GameLogic logic(&engine);
	Common::MemoryReadStream in(data, Frellington::kSavegamePayloadSize);
	Common::Serializer load(&in, nullptr);
	logic.synchronize(load);
	Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
	Common::Serializer save(nullptr, &out);
	logic.synchronize(save);
	uint32 sum = (uint32)out.size();
	for (int id = -5; id < 410; id += 7)
		sum += (uint32)engine.getObjectRoom(id) + engine.getBexelInventoryItemQuantity(id) + engine.getRoomObjectName(id).size();
	engine._selectedDialogChoice = -11 - (data[0] % 5);
	engine.drawVerbLine(engine._verbNumber, engine._objectNumber, "x");
	Fuzz::keep(sum + (uint32)engine._hoverObjectNumber);
}
