// The resource library reader and both member decoders: the first byte chooses a PC archive,
// the same archive in raw CD-i sectors (members loaded from disc, then from resident groups),
// either CD-i archive read with the engine's own CD-i callback records (pictures, colour cycles,
// sound maps, view ports), or a packed stream for the PC or the CD-i decoder alone.

#include "fuzz.h"
#include "plausible.h"

#include "common/ptr.h"
#include "testing/testing.h"

#include "fixtures/qnb_writer.h"
#include "fixtures/quon_fixture.h"
#include "graphics/pixelformat.h"
#include "quon/cdi/devices.h"
#include "quon/quon.h"
#include "quon/xplib/xplib.h"

using namespace QuonFixtures;
typedef QuonFixtures::Bytes QBytes;

namespace {

enum Target {
	kArchivePC = 0,
	kArchiveCDi = 1,
	kStreamPC = 2,
	kStreamCDi = 3,
	kArchiveCDiMain = 4,
	kArchiveCDiSecond = 5,
	kTargetCount = 6
};

void resolveRefs() {
	Quon::g_engine->resolveAllRefs();
}

void unpackCDi() {
	Quon::QUONMemberEntry &m = *Quon::g_engine->_curMember;
	m.data = Quon::g_engine->decompressCDi(nullptr, m.size, m.flags);
}

void freeCDi() {
	Quon::g_engine->_xp->freeMem(Quon::g_engine->_curMember->data);
	Quon::g_engine->_curMember->data = nullptr;
}

Quon::QUONCallback g_pcLoad[2] = { nullptr, resolveRefs };
Quon::QUONCallback g_cdiLoad[2] = { unpackCDi, unpackCDi };
Quon::QUONCallback g_cdiFree[2] = { freeCDi, freeCDi };

QnbWriter sample() {
	QnbWriter w;
	QBytes ref;
	Testing::appendBE32(ref, 0x00010002);
	Testing::appendBE32(ref, 0xFFFFFFFF);
	w.group().member(ref, 1).member(QBytes(300, 7)).member(QBytes(20, 3), 0, QnbWriter::kStored);
	w.group().member(QBytes(40, 1)).packedStream(QBytes({ 0x1E, 0x41, 0x5F, 0x01, 0xE0 }), 5);
	return w;
}

// A picture header (archive order) with its pixel field, then the pixels given.
QBytes picture(uint16 flags, uint16 w, uint16 h, uint32 pixelField, uint32 pixels) {
	QBytes out;
	for (uint16 v : { flags, (uint16)0, (uint16)0, (uint16)3, (uint16)4, w, h, (uint16)0, (uint16)0 })
		Testing::appendBE16(out, v);
	Testing::appendBE32(out, pixelField);
	Testing::appendBE16(out, 0);
	out.push_back(QBytes(pixels, 5));
	return out;
}

// Members of the kinds the CD-i records prepare: pictures with pixels behind the header, own,
// shared and mirrored; a cycle set over two specs; a sound map; a view port and its list.
QnbWriter cdiSample() {
	QnbWriter w;
	QBytes set;
	for (uint16 v : { 1, 1, 0, 0 })
		Testing::appendBE16(set, v);
	for (uint32 r : { 0x00050000u, 0x00060000u, 0xFFFFFFFFu, 0xFFFFFFFFu })
		Testing::appendBE32(set, r);
	QBytes spec;
	for (uint16 v : { 20, 30, 0x0600 })
		Testing::appendBE16(spec, v);
	QBytes viewPort(142, 0xFF), list;
	for (uint16 v : { 1, 0 })
		Testing::appendBE16(list, v);
	for (uint32 r : { 0xFFFFFFFFu, 0x01000000u })
		Testing::appendBE32(list, r);
	w.group()
		.member(picture(0, 4, 2, 0xFFFFFFFF, 8), 8)
		.member(picture(0x50, 3, 3, 0, 0), 8)
		.member(picture(0x30, 2, 1, 2, 0), 8)
		.member(picture(0x70, 4, 2, 0, 0), 8)
		.member(set, 11)
		.member(spec, 12)
		.member(spec, 12)
		.member(QBytes(8 + 256, 0x80), 19);
	w.group().member(viewPort, 15).member(list, 16).member(QBytes(6, 1), 2).member(QBytes(8, 2), 6);
	return w;
}

void loadAll(Quon::QuonEngine &engine, Quon::QUONLib *lib, bool cdi, uint32 inputSize) {
	for (uint g = 0; g < lib->groups.size() && g < 8; g++) {
		if (!plausibleGroup(engine, lib, g, inputSize))
			continue;
		int16 id = (int16)(g << 8);
		if (cdi) {
			engine.getQUONGroupCDi(lib, id, 1);
			engine.freeQUONGroup(lib, id, 1);
			engine.getQUONGroupCDi(lib, id, 0);
			engine.getQUONMemberCDi(lib, (int16)(id + 1));
		} else {
			engine.getQUONGroup(lib, id, 1);
		}
		engine.freeQUONGroup(lib, id, 1);
		engine.freeQUONGroup(lib, id, 0);
	}
}

} // End of anonymous namespace

void Fuzz::writeSeeds(Seeds &seeds) {
	QBytes pc = sample().write();
	seeds.add("archive-pc", chosen(kArchivePC, pc));
	seeds.add("archive-cdi", chosen(kArchiveCDi, pc));
	seeds.add("stream-pc", chosen(kStreamPC, QnbWriter::pack(QBytes(100, 9))));
	QBytes kinds = cdiSample().write();
	seeds.add("archive-cdi-main", chosen(kArchiveCDiMain, kinds));
	seeds.add("archive-cdi-second", chosen(kArchiveCDiSecond, kinds));
	seeds.add("stream-cdi", chosen(kStreamCDi, QBytes({ 0xC0, 0x00, 0x12, 0x34, 0x3E, 1, 0x5F, 1, 0xE0 })));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	const Choice c = choose(data, size);
	const int target = c.value % kTargetCount;
	const QBytes input(c.rest, c.restSize);
	const bool gameTables = target == kArchiveCDiMain || target == kArchiveCDiSecond;
	const bool cdiArchive = target == kArchiveCDi || gameTables;
	QuonRig rig(cdiArchive ? Quon::kEditionFestrelCDi : Quon::kEditionFestrelPC);
	Quon::QuonEngine &engine = rig.engine();
	engine._isCDi = cdiArchive || target == kStreamCDi;
	engine.allocResourceIndex();

	if (target == kStreamPC || target == kStreamCDi) {
		QBytes out(4096, 0);
		if (target == kStreamPC) {
			engine.decompress(out.data(), out.size(), input.data(), input.size());
		} else {
			Quon::QUONGroupEntry group;
			group.flags = Quon::QUONGroupEntry::kFlagResident;
			engine._curGroup = &group;
			engine._readCursor = input.data();
			engine._readEnd = input.data() + input.size();
			engine._readAvail = input.size();
			engine.decompressCDi(out.data(), out.size(), 0);
			engine._curGroup = nullptr;
		}
		keep(out[0] + out[4095]);
		return;
	}

	QBytes file = cdiArchive ? QnbWriter::cdi(input) : input;
	if (!rig.host().writeGameFile("fuzz.qnb", file.data(), file.size()))
		return;
	Quon::QUONCallbacks callbacks;
	callbacks.typeLoad = target == kArchiveCDi ? g_cdiLoad : g_pcLoad;
	callbacks.typeFree = target == kArchiveCDi ? g_cdiFree : nullptr;
	callbacks.typeTableSize = 2;
	if (gameTables) {
		engine._cdiCompositor.reset(new Quon::CdiCompositor(Graphics::PixelFormat(4, 8, 8, 8, 8, 16, 8, 0, 24)));
		engine.initCallbacksCDi();
		callbacks = engine._cdiCallbacks[target == kArchiveCDiMain ? 0 : 1];
	}
	Quon::QUONLib *lib = nullptr;
	if (!engine.openQUONLib(&lib, &callbacks, "fuzz.qnb"))
		return;
	loadAll(engine, lib, cdiArchive, input.size());
	engine.closeQUONLib(&lib);
}
