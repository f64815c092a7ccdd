// The engine's own files: the first byte chooses the reader (the mystery file with every
// accessor and score, a picture archive, a font, a player profile).

#include "fuzz.h"

#include "common/memstream.h"

#include "fixtures/zub_fixture.h"
#include "zub/zub.h"

using namespace ZubFixtures;

namespace {

// fuzzOne() takes the chosen value modulo kTargetCount, so any value picks a reader: 6 % 4 is 2,
// the font. A new reader goes before kTargetCount and needs its own case, since the default branch
// reads a profile.
enum Target {
	kMystery = 0,
	kArchive = 1,
	kFont = 2,
	kProfile = 3,
	kTargetCount = 4
};

// Takes the bytes directly, not the stream the other readers use. Nothing is asked of a mystery
// whose load() failed.
void readMystery(const byte *data, size_t size) {
	Zub::Mystery m;
	if (!m.load(data, (uint32)size))
		return;
	// Marks the odd notes as chosen and the even ones as not, so the scores below meet both kinds.
	for (uint i = 0; i < Zub::kMaxNotes; i++)
		m.chosenNotes[i] = (byte)(i & 1);
	uint32 sum = m.minCluesRemaining() + m.foundPoints() + m.selectedPoints() + m.tulmereSolved() + m.noteIndexCount();
	for (uint k = 0; k < 8; k++)
		sum += m.textAt(m.kdEntry(k)).size();
	for (uint i = 0; i < 8; i++) {
		sum += m.isGuilty(i) + m.suspectWord(i, 0) + m.suspectWord(i, 6) + m.suspectShown(i);
		// One offset is looked up through both text accessors, whatever value the file gave it.
		const uint16 alibi = m.alibiTextOffset(i);
		sum += m.textAt(alibi).size() + m.dataTextAt(alibi).size();
	}
	// The first byte of the block is passed separately from the records, which start one byte
	// later. The third argument is the end of the loaded data. A null result adds 0 to the sum,
	// any other adds 1.
	if (const byte *block = m.solvedClueBlock())
		sum += Zub::advanceFloppyDialogRecords(block + 1, block[0], m.blobAt(0) + m.dataSize(), m.usesCompactMacData()) != nullptr;
	Fuzz::keep(sum);
}

} // End of anonymous namespace

void Fuzz::writeSeeds(Seeds &seeds) {
	Zub::DBDArchive archive;
	archive.add(solidPicture(3, 2, 7, 9));
	archive.add(solidPicture(1, 4, 8));
	SuspectSpec a, b;
	a.picture = 2;
	a.alibi = "4away";
	a.slot = 1;
	b.guilty = true;
	b.slot = 0;
	seeds.add("mystery-cd", chosen(kMystery, MysteryBuilder().kd(0, "1one").kd(3, "two").suspect(a).suspect(b)
	                                              .note(50).note(60, false).chain({ 0, 1 }).cdClues(4).build()));
	seeds.add("mystery-floppy", chosen(kMystery, MysteryBuilder(Zub::kLayoutFloppy).kd(1, "x").suspect(a).suspect(b)
	                                                  .note(99).dialogChain(5, 3).build()));
	seeds.add("mystery-mac", chosen(kMystery, MysteryBuilder(Zub::kLayoutCompactMac).suspect(b).note(1).dialogChain(2).build()));
	seeds.add("archive", chosen(kArchive, archiveBytes(archive)));
	seeds.add("font", chosen(kFont, tinyFontBytes()));
	ByteWriter profile;
	// The 3 is the length of the name that follows it.
	profile.tag("ZUBP").u8(1).u8(3).raw("Ann").fill(Zub::kMysteryCount, 1).le16(2);
	seeds.add("profile", chosen(kProfile, profile.bytes()));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	const Choice c = choose(data, size);
	Common::MemoryReadStream stream(c.rest, (uint32)c.restSize);
	switch (c.value % kTargetCount) {
	case kMystery:
		readMystery(c.rest, c.restSize);
		break;
	case kArchive: {
		Zub::DBDArchive a;
		// The size is tested first because an empty archive has no last entry, and size() - 1
		// would not be a valid index.
		if (a.load(stream) && a.size())
			keep(a.entry(a.size() - 1)->surface.getPixel(0, 0) + a.size());
		break;
	}
	case kFont: {
		Zub::ZUBFont f;
		if (f.load(stream)) {
			// The text is wrapped at 60 pixels, inside the surface's width of 64.
			Graphics::ManagedSurface s(64, 32);
			f.drawWordWrapped(s, 0, 0, 60, "Wrap these words, please", 1);
			keep(s.getPixel(1, 1) + f.stringWidth("abc"));
		}
		break;
	}
	// After the modulo only kProfile is left to arrive here.
	default: {
		Zub::Profile p;
		if (Zub::readProfile(stream, p))
			keep(p.name.size() + p.progress[54] + p.chainStage);
		break;
	}
	}
}
