// The booth colours with door ranges longer than their save areas, in both flavours: the save
// and the restore keep to the three saved colours of each door range.

#include <string.h>

#include <gtest/gtest.h>

#include "common/endian.h"

#include "fixtures/booth_level.h"
#include "fixtures/qnb_writer.h"
#include "fixtures/quon_fixture.h"
#include "quon/festrel/festrel.h"
#include "quon/xplib/xplib.h"

using namespace Quon;
using namespace QuonFixtures;
using Festrel::FestrelEngine;

namespace {

// A colour range of n colours from first, colour i being base + i.
Bytes doorRange(uint16 first, uint n, uint32 base) {
	Common::Array<uint32> rgb;
	for (uint i = 0; i < n; i++)
		rgb.push_back(base + i);
	return colourRange(first, rgb);
}

// The colour that entry i of the range shows: the PC palette, or the upper half of the CD-i
// colour table where the booth's highlights go.
uint32 shownEntry(FestrelEngine &e, XpLib &xp, bool cdi, int i) {
	if (cdi)
		return e.getPackedColor((uint16)(i + 128));
	const byte *p = xp.palette() + 3 * i;
	return (uint32)p[0] << 16 | p[1] << 8 | p[2];
}

TEST(QuonBoothColours, DoorRangesAreCutToTheirSaveAreas) {
	struct Case {
		const char *label;
		uint lengths[FestrelEngine::kDoorRanges]; // 0: no range
		int warnings;                              // on the save, and again on the restore
	} const cases[] = {
		{ "three colours each fit", { 3, 3, 3, 3 }, 0 },
		{ "one long range", { 5, 0, 0, 0 }, 1 },
		{ "every range long", { 4, 6, 9, 4 }, 4 },
	};
	for (bool cdi : { false, true }) {
		for (const Case &c : cases) {
			QuonRig rig(cdi ? kEditionFestrelCDi : kEditionFestrelPC);
			XpLib &xp = rig.startPlatform();
			FestrelEngine &e = rig.festrel();
			byte grey[255 * 3];
			for (int i = 0; i < 255 * 3; i++)
				grey[i] = (byte)(i / 3 + 1);
			xp.setPalette(255, 1, grey); // entry k holds k in each component

			const Common::String name = Common::String::format("doors-%s.qnb", c.label);
			QnbWriter w;
			w.group();
			for (int d = 0; d < FestrelEngine::kDoorRanges; d++)
				w.member(doorRange((uint16)(60 + 10 * d), MAX(c.lengths[d], 1u), 0x100000u * (d + 1)), 2);
			const Bytes archive = w.write();
			ASSERT_TRUE(rig.host().writeGameFile(name, archive.data(), archive.size()));
			QUONLib *lib = nullptr;
			ASSERT_TRUE(e.openQUONLib(&lib, &e._pcCallbacks, name));
			ASSERT_TRUE(e.getQUONGroup(lib, 0, 1));

			// The members are loaded as on PC; the CD-i flavour only changes where the colours go.
			e._isCDi = cdi;
			if (cdi) {
				for (uint16 i = 0; i < 256; i++)
					e.setPackedColor(i, 0x010101u * (i >= 128 ? i - 128 : i));
			}
			e._currentBooth = 3;
			e._colorSetCount = 0;
			for (int d = 0; d < FestrelEngine::kDoorRanges; d++)
				e._doorColorSets[d] = c.lengths[d] ? e.memberAddr(lib, (int16)d) : nullptr;
			for (const char *routine : { "loadColors", "restoreColors" }) {
				Testing::WarningLog log("FestrelEngine::");
				if (!strcmp(routine, "loadColors")) {
					e.loadColors();
					e.setColors(3); // the door lit
				} else {
					e.restoreColors(3);
				}
				ASSERT_EQ(log.messages.size(), (size_t)c.warnings) << c.label << " " << routine << (cdi ? " CD-i" : " PC");
				for (const Common::String &m : log.messages)
					EXPECT_NE(strstr(m.c_str(), "The palette has more colors than the saved colors hold"), nullptr) << m.c_str();
			}
			// The three saved colours come back; the rest of a long range stays lit.
			for (int d = 0; d < FestrelEngine::kDoorRanges; d++) {
				for (uint j = 0; j < c.lengths[d]; j++) {
					const int entry = 60 + 10 * d + (int)j;
					const uint32 expected = j < (uint)FestrelEngine::kDoorColors ? (uint32)entry * 0x010101u
					                                                             : 0x100000u * (d + 1) + j;
					EXPECT_EQ(shownEntry(e, xp, cdi, entry), expected)
					    << c.label << (cdi ? " CD-i" : " PC") << " door " << d << " colour " << j;
				}
			}
			e._isCDi = false; // the members go as they came
			e.closeQUONLib(&lib);
		}
	}
}

} // End of anonymous namespace
