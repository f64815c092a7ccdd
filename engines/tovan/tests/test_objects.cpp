#include <gtest/gtest.h>

#include "common/memstream.h"
#include "common/ptr.h"
#include "fixtures/resource_writer.h"
#include "fixtures/script_writer.h"
#include "testing/testing.h"
#include "tovan/detection.h"
#include "tovan/game_objects.h"
#include "tovan/scriptexecutor/script_executor.h"
#include "tovan/tovan.h"
#include "tovan/view1.h"

using namespace Tovan;
using namespace TovanFixtures;

namespace {

Bytes blobOfLength(uint n) {
	Bytes seq(n - 1, 11);
	return makeBlob(seq, { solidFrame(1, 1, 1) });
}

// Objects 1 (with a pickup slot 18 of sequence length 9), 3 (plain) and 4 (a slot record
// whose size is beyond the limit), all in scene 1.
ResourceWriter world(int version) {
	ResourceWriter w(version);
	ObjectSpec a;
	a.id = 1;
	SlotSpec pickup;
	pickup.blob = blobOfLength(9);
	a.slots[18] = pickup;
	SlotSpec walk;
	walk.blob = blobOfLength(2);
	walk.walkSpeed = 4;
	walk.sourceKey = 12;
	a.slots[1] = walk;
	a.resources[1] = animPayload(blobOfLength(3));
	a.strings = { 's', 't', 'r' };
	a.script = { 1, 2, 3 };
	w.objects.push_back(a);
	ObjectSpec b;
	b.id = 3;
	b.hasStrings = false;
	w.objects.push_back(b);
	ObjectSpec c;
	c.id = 4;
	c.slots[1] = walk;
	SlotSpec huge;
	huge.rawSize = true;
	huge.sizeOverride = 16777217;
	c.slots[2] = huge;
	w.objects.push_back(c);
	SceneSpec scene;
	scene.resources[2] = animPayload(blobOfLength(4));
	scene.rawResources[3] = 0;
	Out lying; // claims more bytes than the file holds
	lying.u32(5000000);
	lying.fill(20);
	scene.resources[4] = lying.b;
	w.scenes.push_back(scene);
	return w;
}

TEST(TovanObjects, TableLookups) {
	LoadedGame game(world(1));
	EXPECT_FALSE(GameObjects::getObjectByIndex(0));
	EXPECT_FALSE(GameObjects::getObjectByIndex(513));
	EXPECT_FALSE(GameObjects::getObjectByIndex(2));
	ASSERT_TRUE(GameObjects::getProtagonistObject());
	EXPECT_EQ(GameObjects::getProtagonistObject()->index, 1);

	struct Case {
		int version;
		int edition;
		uint16 id;
		bool npc;
	};
	const Case cases[] = { { 1, kEditionFull, 1, true }, { 1, kEditionFull, 181, true }, { 1, kEditionFull, 3, false },
	                       { 1, kEditionFull, 0, false }, { 1, kEditionDemo, 1, false }, { 1, kEditionDemo, 110, true },
	                       { 2, kEditionFull, 1, false } };
	TovanEngine &engine = *game.engine;
	for (const Case &c : cases) {
		engine._gameDescription = tovanGameDescription((TovanEdition)c.edition);
		engine._dataVersion = c.version;
		EXPECT_EQ(GameObjects::isNpcIndex(c.id), c.npc) << c.version << "/" << c.edition << "/" << c.id;
	}
}

TEST(TovanObjects, ObjectStrings) {
	LoadedGame game(world(1));
	Common::SeekableReadStream *s = game.engine->getResourceStream();
	Common::ScopedPtr<Common::MemoryReadStream> strings(GameObjects::readGameObjectStrings(1, s));
	ASSERT_TRUE(strings);
	EXPECT_EQ(strings->size(), 3);
	EXPECT_EQ(strings->readByte(), 's');
	// No strings block: an empty text, not bytes from the file's start.
	strings.reset(GameObjects::readGameObjectStrings(3, s));
	EXPECT_EQ(strings->size(), 0);
}

TEST(TovanObjects, LoadingObjectData) {
	for (int version : { 1, 2 }) {
		LoadedGame game(world(version));
		TovanEngine &e = *game.engine;
		Script::ScriptExecutor &script = *e._scriptExecutor;
		GameObject *a = GameObjects::getObjectByIndex(1);
		ASSERT_TRUE(a);
		a->overloadAnimTriggerDirection = 5;
		a->hasBoundsAttachment = true;
		a->verticalOffsetScale = 33;
		ASSERT_TRUE(e.loadObjectData(a)) << version;
		EXPECT_EQ(a->blobs.size(), e.maxAnimSlots()) << version;
		EXPECT_EQ(a->walkSpeeds[0], 4) << version;
		EXPECT_EQ(a->sourceKeys[0], 12) << version;
		EXPECT_EQ(a->pickupFrameStart, 5) << version;
		EXPECT_EQ(a->pickupFrameEnd, 10) << version;
		EXPECT_EQ(a->overloadAnimTriggerDirection, 0x7FFF) << version;
		EXPECT_FALSE(a->hasBoundsAttachment) << version;
		EXPECT_EQ(a->runtime.targetVerticalOffset, 33) << version;
		EXPECT_EQ(a->script, ByteArray({ 1, 2, 3 })) << version;
		EXPECT_NE(a->resources[0], 0u) << version;

		GameObject *b = GameObjects::getObjectByIndex(3);
		ASSERT_TRUE(e.loadObjectData(b));
		EXPECT_EQ(b->pickupFrameStart, 1) << version;
		EXPECT_EQ(b->pickupFrameEnd, 2) << version;

		// A slot record beyond the size limit: error 1 and the slot lists as they were.
		GameObject *c = GameObjects::getObjectByIndex(4);
		const Common::Array<ByteArray> before = c->blobs;
		const Common::Array<uint16> speeds = c->walkSpeeds;
		script.clearScriptError();
		EXPECT_FALSE(e.loadObjectData(c)) << version;
		EXPECT_EQ(script.getScriptError(), 1) << version;
		EXPECT_EQ(c->blobs, before) << version;
		EXPECT_EQ(c->walkSpeeds, speeds) << version;

		script.clearScriptError();
		EXPECT_FALSE(e.loadObjectData(nullptr));
		EXPECT_EQ(script.getScriptError(), 25);
		GameObject noData;
		script.clearScriptError();
		EXPECT_FALSE(e.loadObjectData(&noData));
		EXPECT_EQ(script.getScriptError(), 25);
	}
}

TEST(TovanObjects, AnObjectRecordIsTakenWholeOrNotAtAll) {
	// Object 1's record fills every list; the records of objects 2.. fail at their first, a middle
	// and their last slot. Each failing record, read over object 1, leaves its four slot lists
	// as they were; a good one replaces its slots and keeps any list entry beyond them.
	ResourceWriter w(1);
	ObjectSpec good;
	good.id = 1;
	for (uint slot = 1; slot <= 21; slot++) {
		SlotSpec spec;
		spec.blob = blobOfLength(2 + slot % 3);
		spec.sourceKey = (uint16)(100 + slot);
		spec.walkSpeed = (uint16)slot;
		spec.mirror = slot % 2 == 0;
		good.slots[slot] = spec;
	}
	w.objects.push_back(good);
	const uint failingSlots[] = { 1, 11, 21 };
	for (uint i = 0; i < 3; i++) {
		ObjectSpec bad = good;
		bad.id = (uint16)(2 + i);
		bad.slots[failingSlots[i]].rawSize = true;
		bad.slots[failingSlots[i]].sizeOverride = 16777217;
		w.objects.push_back(bad);
	}
	w.scenes.push_back(SceneSpec());
	LoadedGame game(w);
	TovanEngine &e = *game.engine;
	GameObject *o = GameObjects::getObjectByIndex(1);
	ASSERT_TRUE(o);
	const uint32 goodRecord = o->dataOffset;
	ASSERT_TRUE(e.loadObjectData(o));
	ASSERT_EQ(o->blobs.size(), 21u);
	for (uint slot = 1; slot <= 21; slot++) {
		EXPECT_EQ(o->blobs[slot - 1].size(), blobOfLength(2 + slot % 3).size()) << slot;
		EXPECT_EQ(o->sourceKeys[slot - 1], 100 + slot) << slot;
		EXPECT_EQ(o->walkSpeeds[slot - 1], slot) << slot;
		EXPECT_EQ(o->mirrors[slot - 1], slot % 2 == 0 ? 1 : 0) << slot;
	}
	const struct {
		Common::Array<ByteArray> blobs;
		Common::Array<uint16> sourceKeys, walkSpeeds;
		Common::Array<byte> mirrors;
	} loaded = { o->blobs, o->sourceKeys, o->walkSpeeds, o->mirrors };
	for (uint i = 0; i < 3; i++) {
		o->dataOffset = GameObjects::getObjectByIndex((uint16)(2 + i))->dataOffset;
		EXPECT_FALSE(e.loadObjectData(o)) << failingSlots[i];
		EXPECT_EQ(o->blobs, loaded.blobs) << failingSlots[i];
		EXPECT_EQ(o->sourceKeys, loaded.sourceKeys) << failingSlots[i];
		EXPECT_EQ(o->walkSpeeds, loaded.walkSpeeds) << failingSlots[i];
		EXPECT_EQ(o->mirrors, loaded.mirrors) << failingSlots[i];
	}
	o->dataOffset = goodRecord;
	for (ByteArray &b : o->blobs)
		b.clear();
	o->blobs.resize(24);
	o->blobs[23] = ByteArray({ 7 });
	o->mirrors.resize(24, 1);
	ASSERT_TRUE(e.loadObjectData(o));
	ASSERT_EQ(o->blobs.size(), 24u);
	EXPECT_EQ(o->blobs[23], ByteArray({ 7 }));
	EXPECT_EQ(o->mirrors.size(), 24u);
	for (uint slot = 0; slot < 21; slot++)
		EXPECT_EQ(o->blobs[slot], loaded.blobs[slot]) << slot;
}

TEST(TovanObjects, AnObjectRecordReadAgainReplacesWhateverItsSlotsHeld) {
	// Object 1's record has slots of three sizes and empty ones; object 2's record is object 1's
	// with its last slot's size reaching past the end of the file. Object 1 is read over slots
	// holding other bytes, longer, shorter and of the same size; then object 2's record is read
	// over it, and its own again while the other objects hold all the file may give them.
	const auto slotBytes = [](uint slot) { return blobOfLength(2 + slot % 3); };
	const auto build = [&](uint32 pastTheEnd) {
		ResourceWriter w(1);
		ObjectSpec good;
		good.id = 1;
		for (uint slot = 1; slot <= 21; slot += 2) {
			SlotSpec spec;
			spec.blob = slotBytes(slot);
			good.slots[slot] = spec;
		}
		w.objects.push_back(good);
		ObjectSpec bad = good;
		bad.id = 2;
		bad.slots[21].rawSize = true;
		bad.slots[21].sizeOverride = pastTheEnd;
		w.objects.push_back(bad);
		w.scenes.push_back(SceneSpec());
		return w;
	};
	// A size past the end of the file, yet within what the objects may hold (four times the file).
	uint32 fileSize = 0;
	{
		LoadedGame sized(build(1));
		fileSize = (uint32)sized.engine->getResourceStream()->size();
	}
	LoadedGame game(build(2 * fileSize));
	ASSERT_EQ(game.engine->getResourceStream()->size(), fileSize);
	TovanEngine &e = *game.engine;
	GameObject *o = GameObjects::getObjectByIndex(1);
	GameObject *other = GameObjects::getObjectByIndex(2);
	ASSERT_TRUE(o && other);
	o->blobs.clear();
	for (uint slot = 1; slot <= 21; slot++) {
		const uint32 n = (uint32)slotBytes(slot).size();
		const uint32 held[] = { n + 5, n > 2 ? n - 2 : 1, n };
		o->blobs.push_back(ByteArray(held[slot % 3], (byte)(0xA0 + slot)));
	}
	ASSERT_TRUE(e.loadObjectData(o));
	ASSERT_EQ(o->blobs.size(), 21u);
	for (uint slot = 1; slot <= 21; slot++) {
		const Bytes expected = slot % 2 ? slotBytes(slot) : Bytes();
		EXPECT_EQ(o->blobs[slot - 1], ByteArray(expected.begin(), expected.end())) << slot;
	}

	const Common::Array<ByteArray> loaded = o->blobs;
	const uint32 goodRecord = o->dataOffset;
	o->dataOffset = other->dataOffset;
	EXPECT_FALSE(e.loadObjectData(o));
	EXPECT_EQ(o->blobs, loaded);
	o->dataOffset = goodRecord;
	other->blobs.assign(1, ByteArray(4 * fileSize));
	EXPECT_FALSE(e.loadObjectData(o));
	EXPECT_EQ(o->blobs, loaded);
	other->blobs.clear();
	ASSERT_TRUE(e.loadObjectData(o));
	EXPECT_EQ(o->blobs, loaded);
}

TEST(TovanObjects, SlotQueries) {
	Testing::TestHost host;
	TovanEngine engine(g_system, tovanGameDescription());
	engine._dataVersion = 1;
	GameObject o;
	o.blobs.resize(21);
	o.walkSpeeds.resize(21, 0);
	o.blobs[2] = ByteArray(14, 1);
	o.walkSpeeds[4] = 0x0100;
	o.overloadBlob = ByteArray(14, 2);
	struct Case {
		uint16 slot;
		bool loaded;
	};
	const Case cases[] = { { 0, false }, { 3, true }, { 4, false }, { 5, true }, { 20, false }, { 21, true }, { 22, false } };
	for (const Case &c : cases)
		EXPECT_EQ(o.isAnimSlotLoaded(c.slot), c.loaded) << c.slot;
	EXPECT_EQ(o.getAnimSlotBlob(21), &o.overloadBlob);
	EXPECT_FALSE(o.getAnimSlotBlob(0));
	EXPECT_FALSE(o.getAnimSlotBlob(22));
	o.overloadAnimTriggerDirection = 4; // orientation 4 shows the (loaded) overload slot
	EXPECT_TRUE(o.isAnimSlotLoaded(4));
	o.overloadBlob.clear();
	EXPECT_FALSE(o.isAnimSlotLoaded(4));

	engine._dataVersion = 2; // slot 21 is no longer the overload slot, 38 is
	GameObject p;
	p.blobs.resize(10);
	EXPECT_FALSE(p.isAnimSlotLoaded(38));
	EXPECT_FALSE(p.isAnimSlotLoaded(37));
	p.specialAnimDirections[1] = 6; // special slot 2 -> slot 17
	EXPECT_FALSE(p.isAnimSlotLoaded(6));
	p.blobs.resize(38);
	p.blobs[16] = ByteArray(14, 1);
	EXPECT_TRUE(p.isAnimSlotLoaded(6));
}

TEST(TovanObjects, LoadingOneAnimationIntoASlot) {
	LoadedGame game(world(1));
	TovanEngine &e = *game.engine;
	Script::ScriptExecutor &script = *e._scriptExecutor;
	GameObject *a = GameObjects::getObjectByIndex(1);
	a->blobs.resize(10);
	a->sourceKeys.resize(10);
	a->mirrors.resize(10);
	a->walkSpeeds.resize(10);

	struct Fail {
		const char *what;
		uint16 object, slot;
		byte index;
		uint16 source;
		uint16 error;
	};
	const Fail fails[] = {
		{ "index 0", 1, 2, 0, 0, 1 }, { "a scene entry of 0", 1, 2, 3, 0, 1 }, { "beyond the scene table", 1, 2, 33, 0, 1 },
		{ "a missing source object", 1, 2, 1, 2, 1 }, { "a missing object", 2, 2, 1, 0, 25 },
		{ "a size beyond the file", 1, 2, 4, 0, 1 },
	};
	for (const Fail &f : fails) {
		script.clearScriptError();
		EXPECT_FALSE(e.loadAnimationFromSceneData(f.object, f.slot, f.index, false, f.source)) << f.what;
		EXPECT_EQ(script.getScriptError(), f.error) << f.what;
		EXPECT_EQ(a->blobs.size(), 10u) << f.what;
	}
	// The same entry read as a special animation comes empty, told naming the file.
	Common::forgetFileWarnings();
	{
		Testing::WarningLog warnings;
		EXPECT_TRUE(Scenes::readSpecialAnimBlob(4, e.getResourceStream()).empty());
		ASSERT_EQ(1u, warnings.messages.size());
		EXPECT_TRUE(warnings.messages[0].hasPrefix("RESOURCE.TQZ: ")) << warnings.messages[0].c_str();
	}

	ASSERT_TRUE(e.loadAnimationFromSceneData(1, 2, 2, true, 0));
	EXPECT_EQ(a->blobs.size(), 21u);
	EXPECT_EQ(a->sourceKeys.size(), 21u);
	EXPECT_EQ(a->mirrors.size(), 21u);
	EXPECT_EQ(a->walkSpeeds.size(), 10u);
	EXPECT_EQ(BackgroundAnimationBlob::getAnimFrameCount(a->blobs[1]), 4);
	EXPECT_TRUE(a->mirrors[1]);
	// From the object's own table into the overload slot.
	ASSERT_TRUE(e.loadAnimationFromSceneData(1, 21, 1, false, 1));
	EXPECT_EQ(BackgroundAnimationBlob::getAnimFrameCount(a->overloadBlob), 3);
	EXPECT_EQ(a->overloadBlob, a->blobs[20]);
}

// A slot's animation as a script loads it from the scene's table: its size, 12 bytes of
// header, its bytes.
Bytes slotPayload(const Bytes &blob) {
	Out p;
	p.u32((uint32)blob.size());
	p.text("KJRPANIM0100", 12);
	p.bytes(blob);
	return p.b;
}

// An animation whose frames reach past its own bytes is damaged, however its record came: a
// character showing it would be drawn from a copy of its full width times height, every frame.
// The object record's slot is left empty, the animation a script loads into a slot is refused,
// the special animation a script loads by its number comes empty, and each is told naming the
// resource file.
TEST(TovanObjects, AnAnimationWhoseFramesReachPastItsBytesIsLeftOut) {
	Frame wide;
	wide.w = 4000;
	wide.h = 4000;
	wide.pixels = { 1, 2, 3 };
	Bytes extraFrame = makeBlob({ 11 }, { solidFrame(2, 2, 5) });
	extraFrame[13] = 2; // a count of two frames over the one held
	const struct {
		const char *what;
		Bytes blob;
	} damaged[] = {
		{ "a frame wider than its animation holds", makeBlob({ 11 }, { wide }) },
		{ "a frame count beyond the frames held", extraFrame },
		{ "an animation shorter than its header", Bytes(12, 0) },
	};
	const Bytes good = makeBlob({ 11 }, { solidFrame(2, 2, 5) });
	for (int version : { 1, 2 })
		for (const auto &d : damaged) {
			SCOPED_TRACE(d.what);
			SCOPED_TRACE(version);
			ResourceWriter w(version);
			ObjectSpec a;
			a.id = 1;
			a.slots[1].blob = good;
			a.slots[2].blob = d.blob;
			w.objects.push_back(a);
			SceneSpec scene;
			scene.resources[2] = slotPayload(d.blob);
			scene.resources[3] = slotPayload(good);
			w.scenes.push_back(scene);
			LoadedGame game(w, false);
			TovanEngine &e = *game.engine;
			const char *file = "RESOURCE.TQZ: ";
			auto toldOnce = [file](const Testing::WarningLog &log) {
				int told = 0;
				for (const Common::String &m : log.messages)
					told += m.hasPrefix(file) ? 1 : 0;
				EXPECT_EQ(1, told);
			};
			{
				Testing::WarningLog warnings;
				e.readResourceFile();
				// The second generation's start-up leaves the slots to the object's first load.
				if (version == 1)
					toldOnce(warnings);
			}
			GameObject *o = GameObjects::getObjectByIndex(1);
			ASSERT_TRUE(o);
			ASSERT_GE(o->blobs.size(), 2u);
			if (version == 1) {
				EXPECT_EQ(ByteArray(good.data(), (uint32)good.size()), o->blobs[0]);
				EXPECT_TRUE(o->blobs[1].empty());
			}

			Common::forgetFileWarnings();
			{
				Testing::WarningLog warnings;
				EXPECT_TRUE(e.loadObjectData(o));
				toldOnce(warnings);
			}
			EXPECT_EQ(ByteArray(good.data(), (uint32)good.size()), o->blobs[0]);
			EXPECT_TRUE(o->blobs[1].empty());

			Common::forgetFileWarnings();
			ASSERT_TRUE(e.loadAnimationFromSceneData(1, 3, 3, false, 0));
			EXPECT_EQ(ByteArray(good.data(), (uint32)good.size()), o->blobs[2]);
			{
				Testing::WarningLog warnings;
				e._scriptExecutor->clearScriptError();
				EXPECT_FALSE(e.loadAnimationFromSceneData(1, 3, 2, false, 0));
				EXPECT_EQ(1, e._scriptExecutor->getScriptError());
				toldOnce(warnings);
			}
			EXPECT_EQ(ByteArray(good.data(), (uint32)good.size()), o->blobs[2]);

			// The special animations of the scene's table (the same table), as loadSpecialAnim
			// reads them.
			Common::forgetFileWarnings();
			EXPECT_EQ(ByteArray(good.data(), (uint32)good.size()), Scenes::readSpecialAnimBlob(3, e.getResourceStream()));
			{
				Testing::WarningLog warnings;
				EXPECT_TRUE(Scenes::readSpecialAnimBlob(2, e.getResourceStream()).empty());
				toldOnce(warnings);
			}
		}
}

// The second generation's scripts load a background animation's blob or one of its variants
// from a resource: one whose frames reach past its bytes fails (error 1), is told naming the
// resource file and leaves the animation empty, not drawn from it.
TEST(TovanObjects, ABackgroundAnimationResourceWhoseFramesReachPastItsBytesFails) {
	Frame wide;
	wide.w = 4000;
	wide.h = 4000;
	wide.pixels = { 1, 2, 3 };
	const Bytes shown = makeBlob({ 11 }, { solidFrame(2, 2, 5) });
	const Bytes good = makeBlob({ 11 }, { solidFrame(3, 3, 6) });
	const Bytes damaged = makeBlob({ 11 }, { wide });
	const struct {
		const char *what;
		byte opcode;
		uint16 variant; // 0: the animation's own blob
		byte resource;
		uint16 error;
	} cases[] = {
		{ "a good blob", 0x59, 0, 5, 0 },
		{ "a good variant", 0x5E, 2, 5, 0 },
		{ "a damaged blob", 0x59, 0, 4, 1 },
		{ "a damaged variant", 0x5E, 2, 4, 1 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		ResourceWriter w(2);
		ObjectSpec hero;
		hero.id = 1;
		w.objects.push_back(hero);
		TovanTest::ScriptWriter s(true);
		if (c.opcode == 0x59)
			s.emit(0x59, s.ops().lit(4097).b(c.resource));
		else
			s.emit(0x5E, s.ops().lit(4097).lit(c.variant).b(c.resource));
		SceneSpec scene;
		BgAnimSpec anim;
		anim.blob = shown;
		scene.animations.push_back(anim);
		scene.resources[4] = animPayload(damaged);
		scene.resources[5] = animPayload(good);
		scene.script = Bytes(s.bytes().begin(), s.bytes().end());
		w.scenes.push_back(scene);
		LoadedGame game(w);
		TovanEngine &e = *game.engine;
		e.changeScene(1, false);
		ASSERT_EQ(1u, e._backgroundAnimationBlobs.size());
		Common::forgetFileWarnings();
		Testing::WarningLog warnings;
		e._scriptExecutor->run(false);

		EXPECT_EQ(c.error, e._scriptExecutor->_errorCode);
		const BackgroundAnimationBlob &loaded = e._backgroundAnimationBlobs[0];
		const ByteArray &target = c.variant ? loaded.variants[c.variant - 1] : loaded.blob;
		if (c.error)
			EXPECT_TRUE(target.empty());
		else
			EXPECT_EQ(ByteArray(good.data(), (uint32)good.size()), target);
		int told = 0;
		for (const Common::String &m : warnings.messages)
			told += m.hasPrefix("RESOURCE.TQZ: ") && m.contains("reaching past") ? 1 : 0;
		EXPECT_EQ(c.error ? 1 : 0, told);
	}
}

// The special animation a script loads into an object is held as the object's own animations
// are: loaded into slot after slot of object after object, what the objects hold stays within a
// small multiple of the resource file's bytes; the rest is left out and told naming the file.
TEST(TovanObjects, SpecialAnimationsLoadedAgainAndAgainStayWithinTheFile) {
	const Bytes big = makeBlob({ 11 }, { solidFrame(64, 64, 5) });
	const uint16 kObjects = 40;
	for (int version : { 1, 2 }) {
		SCOPED_TRACE(version);
		ResourceWriter w(version);
		TovanTest::ScriptWriter s(version == 2);
		for (uint16 id = 1; id <= kObjects; id++) {
			ObjectSpec o;
			o.id = id;
			w.objects.push_back(o);
			// The first generation has one special slot, the second five.
			if (version == 1)
				s.emit(0x26, s.ops().object(id).lit(0).b(2));
			else
				for (uint16 slot = 1; slot <= 5; slot++)
					s.emit(0x26, s.ops().object(id).lit(slot).lit(0).b(2));
		}
		SceneSpec scene;
		scene.resources[2] = slotPayload(big);
		scene.script = Bytes(s.bytes().begin(), s.bytes().end());
		w.scenes.push_back(scene);
		LoadedGame game(w);
		TovanEngine &e = *game.engine;
		e.changeScene(1, false);
		Common::forgetFileWarnings();
		Testing::WarningLog warnings;
		e._scriptExecutor->run(false);

		// The first loads are taken (special slot 1 is slot 21 in both generations).
		GameObject *first = GameObjects::getObjectByIndex(1);
		ASSERT_TRUE(first);
		ASSERT_GE(first->blobs.size(), 21u);
		EXPECT_EQ(ByteArray(big.data(), (uint32)big.size()), first->blobs[20]);
		EXPECT_LE(e.objectBytesHeld(nullptr), 4 * (uint64)e.getResourceStream()->size());
		int told = 0;
		for (const Common::String &m : warnings.messages)
			told += m.hasPrefix("RESOURCE.TQZ: ") && m.contains("special animation 2") ? 1 : 0;
		EXPECT_EQ(1, told);
	}
}

TEST(TovanObjects, WithdrawingTheHeldItem) {
	LoadedGame game(world(1));
	TovanEngine &e = *game.engine;
	View1 view;
	GameObject *item = GameObjects::getObjectByIndex(3);
	ASSERT_TRUE(e.loadObjectData(item));
	view._activeInventoryItem = item;
	view._panelCursorMode = Script::UseInventory;
	e._scriptExecutor->_mouseMode = Script::UseInventory;
	e._scriptExecutor->_savedMouseMode = Script::UseInventory;

	Testing::WarningLog warnings;
	e.sortObjectsByDepth(600);
	EXPECT_EQ(view._activeInventoryItem, item);
	e.sortObjectsByDepth(3);
	EXPECT_FALSE(view._activeInventoryItem);
	EXPECT_EQ(view._panelCursorMode, Script::Use);
	EXPECT_EQ(e._scriptExecutor->_mouseMode, Script::Use);
	EXPECT_EQ(e._scriptExecutor->_savedMouseMode, Script::Use);
	// The cursor was rebuilt for the new mode: the world has no cursor pictures, which the
	// rebuild reports.
	bool cursorRebuilt = false;
	for (const Common::String &m : warnings.messages)
		cursorRebuilt = cursorRebuilt || m.contains("Cursor data for mode");
	EXPECT_TRUE(cursorRebuilt);
	EXPECT_TRUE(item->blobs.empty());
	EXPECT_TRUE(item->script.empty());
	EXPECT_EQ(item->sceneIndex, 1); // position, scene and flags stay
}

} // End of anonymous namespace
