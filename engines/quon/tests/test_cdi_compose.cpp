#include <gtest/gtest.h>

#include <string.h>

#include <functional>
#include <vector>

#include "common/array.h"
#include "common/endian.h"
#include "common/system.h"
#include "testing/testing.h"

#include "fixtures/cdi_display.h"

using namespace Quon;
using namespace QuonFixtures;

namespace {

// Two planes over each other: plane A a bitmap of four colour bands keyed on its last band,
// plane B run-length rows (a bar of colour 1 on the key colour), the lower half laid over, and
// a cursor. A field composed after a change must show what a compositor seeing the changed
// display for the first time shows.
struct Scene {
	Common::Array<byte> bands;
	Common::Array<byte> bars;
	Common::Array<byte> otherPage; // a copy of plane A's bands
	std::vector<uint32> wordsA, wordsB;
	int longerRow = -1; // the row of plane B whose bar starts one literal pixel later
	// Plane B's rows a screen's width of literal pixels each, row shorterRow ending in a run of
	// colour 0 from pixel runColumn on (to the row's end, a length of 0, when longer than 255).
	bool literalRows = false;
	int shorterRow = -1;
	int runColumn = 381;
	CdiDisplay d;
	uint32 a = 0, b = 0, other = 0;

	explicit Scene(bool literal = false) : bands(384 * 240), bars(literal ? 384 * 240 + 8 : 240 * 8, 0), literalRows(literal) {
		for (uint i = 0; i < bands.size(); i++)
			bands[i] = (i % 384) / 96;
		otherPage = bands;
		writeBars();
		a = d.c.registerBuffer(bands.data(), bands.size());
		b = d.c.registerBuffer(bars.data(), bars.size());
		other = d.c.registerBuffer(otherPage.data(), otherPage.size());
		wordsA = { 0xC0000303, 0x78000000, 0xC1000101, 0xDB000030, 0x80204080, 0x8140A040, 0x82C06020,
		           0x83E0E0E0, 0xC4E0E0E0, 0xD8000009 };
		wordsB = { 0x78000002, 0xDC00003F, 0xC3000000, 0x80000000, 0x81F02000, 0xC6000000 };
		program();
		d.line(0, 0, 0, 0x40000000 | a);
		d.line(1, 0, 0, 0x40000000 | b);
		d.line(0, 120, 0, 0xC1800101); // overlay from here on
		d.wedgeCursor(0x0F, 600, 300);
	}

	void writeBars() {
		uint32 at = 0;
		if (literalRows) {
			for (int y = 0; y < 240; y++) {
				for (int x = 0; x < 384; x++)
					bars[at++] = (byte)((x / 8 + y) & 1);
				if (y == shorterRow) {
					// The last pixels as a run of colour 0: the rows below start sooner or later.
					at -= 384 - runColumn;
					bars[at++] = 0x80;
					bars[at++] = 384 - runColumn > 255 ? 0 : (byte)(384 - runColumn);
				}
			}
			return;
		}
		for (int y = 0; y < 240; y++) {
			if (y == longerRow)
				bars[at++] = 0x01;
			const byte row[] = { 0x80, (byte)(20 + y), 0x81, 100, 0x80, 0x00 };
			for (byte v : row)
				bars[at++] = v;
		}
	}

	void program() {
		const std::vector<uint32> *words[2] = { &wordsA, &wordsB };
		for (int p = 0; p < 2; p++) {
			byte data[16 * 4];
			for (uint i = 0; i < words[p]->size(); i++)
				WRITE_BE_UINT32(data + 4 * i, (*words[p])[i]);
			d.c.dcWrfct(3, d.fct[p], 0, (int32)words[p]->size(), data);
		}
	}
};

struct Change {
	const char *label;
	std::function<void(Scene &)> change;
	bool visible; // the change shows on the screen
};

// Each change made to a scene shown for the given number of fields, then shown, shows what a
// scene made with the change shows in its first field; and it shows on the screen where visible.
template<size_t N>
void expectChangesShownAsFirstFields(const Change (&cases)[N], bool literalRows, int fieldsBefore) {
	Scene unchanged(literalRows);
	unchanged.d.frame();
	const Backends::RGBFrame before = unchanged.d.picture();
	for (const Change &k : cases) {
		Scene shown(literalRows), fresh(literalRows);
		for (int i = 0; i < fieldsBefore; i++)
			shown.d.frame();
		k.change(shown);
		shown.d.frame();
		k.change(fresh);
		fresh.d.frame();
		const Backends::RGBFrame after = shown.d.picture();
		EXPECT_TRUE(after.pixels == fresh.d.picture().pixels) << k.label;
		EXPECT_EQ(after.pixels != before.pixels, k.visible) << k.label;
	}
}

TEST(QuonCompositorChanges, AChangedFieldShowsWhatAFirstFieldShows) {
	const Change cases[] = {
		{ "nothing", [](Scene &) {}, false },
		{ "a byte of plane A", [](Scene &s) { s.bands[50 * 384 + 10] = 1; }, true },
		{ "a byte of plane A by its row's end", [](Scene &s) { s.bands[100 * 384 + 382] = 1; }, true },
		{ "a plane B row grows and moves the rows below",
		  [](Scene &s) {
			  s.longerRow = 30;
			  s.writeBars();
		  },
		  true },
		// A field walked as the one before it was, but for the row that grew.
		{ "a plane B row grows after two fields alike",
		  [](Scene &s) {
			  s.d.frame();
			  s.longerRow = 30;
			  s.writeBars();
		  },
		  true },
		// No table sets the plane order: the register keeps what was written.
		{ "the plane order written between fields alike",
		  [](Scene &s) {
			  s.d.frame();
			  s.d.c.setRegister(0, 0xC2, 1);
		  },
		  true },
		{ "plane A flips to a page of the same bytes", [](Scene &s) { s.d.line(0, 0, 0, 0x40000000 | s.other); }, false },
		{ "plane A flips to a page with another byte",
		  [](Scene &s) {
			  s.otherPage[70 * 384 + 200] = 0;
			  s.d.line(0, 0, 0, 0x40000000 | s.other);
		  },
		  true },
		{ "plane A flips to a page with another byte and back",
		  [](Scene &s) {
			  s.otherPage[70 * 384 + 200] = 0;
			  s.d.line(0, 0, 0, 0x40000000 | s.other);
			  s.d.frame();
			  s.d.line(0, 0, 0, 0x40000000 | s.a);
		  },
		  false },
		{ "plane A's lower half flips to a page of the same bytes, then a byte of that page",
		  [](Scene &s) {
			  s.d.line(0, 100, 0, 0x40000000 | (s.other + 100 * 384));
			  s.d.frame();
			  s.otherPage[101 * 384 + 10] = 3;
		  },
		  true },
		{ "plane B's buffer ends inside a row", [](Scene &s) { s.d.c.registerBuffer(s.bars.data(), 100 * 6 + 3); }, true },
		{ "plane B's buffer grows past the row it cut",
		  [](Scene &s) {
			  s.d.c.registerBuffer(s.bars.data(), 100 * 6 + 3);
			  s.d.frame();
			  s.d.c.registerBuffer(s.bars.data(), s.bars.size());
		  },
		  false },
		{ "a colour plane B shows", [](Scene &s) { s.wordsB[4] = 0x8100FF00; s.program(); }, true },
		{ "a colour no row shows", [](Scene &s) { s.wordsA.push_back(0x89123456); s.program(); }, false },
		{ "plane A's colour key", [](Scene &s) { s.wordsA[8] = 0xC4C06020; s.program(); }, true },
		{ "plane B's colour key", [](Scene &s) { s.wordsB[5] = 0xC6F02000; s.program(); }, true },
		{ "the mixing factors", [](Scene &s) { s.wordsA[3] = 0xDB000010; s.program(); }, true },
		{ "the backdrop", [](Scene &s) { s.wordsA[9] = 0xD800000C; s.program(); }, true },
		{ "the plane order", [](Scene &s) { s.wordsA.push_back(0xC2000001); s.program(); }, true },
		{ "overlay from another row", [](Scene &s) { s.d.line(0, 60, 0, 0xC1800101); }, true },
		{ "the cursor moves", [](Scene &s) { s.d.c.gcPos(3, 100, 40); }, true },
		{ "the cursor hides", [](Scene &s) { s.d.c.gcHide(3); }, true },
		// The wedge covers pixels 300-307 of row 150 (8 at its top).
		{ "a byte of plane A under the cursor", [](Scene &s) { s.bands[150 * 384 + 302] = 1; }, false },
		{ "a byte of plane A beside the cursor on its row", [](Scene &s) { s.bands[150 * 384 + 320] = 1; }, true },
		{ "plane A's buffer is let go",
		  [](Scene &s) {
			  Testing::WarningLog quiet("CdiCompositor::warnUnregisteredAddress()");
			  s.d.c.unregisterBuffer(s.bands.data());
			  s.d.frame(); // the warning comes once, on the first field without it
		  },
		  true },
	};
	expectChangesShownAsFirstFields(cases, false, 1);
}

TEST(QuonCompositorChanges, TableWritesBetweenFieldsAlike) {
	// After two fields alike the walk is taken again while the tables are as they were: every
	// way of writing them shows a word or link that changed, and one written as it was changes
	// nothing.
	auto block = [](Scene &s, int32 row, uint32 word) {
		byte data[4];
		WRITE_BE_UINT32(data, word);
		s.d.c.dcPwrlct(3, s.d.lct[0], row, 0, 1, 1, data);
	};
	const Change cases[] = {
		{ "a line word as it was", [](Scene &s) { s.d.line(0, 120, 0, 0xC1800101); }, false },
		{ "a line word anew", [](Scene &s) { s.d.line(0, 60, 0, 0xC1800101); }, true },
		{ "a block of line words as they were", [&](Scene &s) { block(s, 120, 0xC1800101); }, false },
		{ "a block of line words anew", [&](Scene &s) { block(s, 60, 0xC1800101); }, true },
		{ "field words as they were", [](Scene &s) { s.program(); }, false },
		{ "field words anew", [](Scene &s) { s.wordsA[3] = 0xDB000010; s.program(); }, true },
		{ "a field word anew", [](Scene &s) { s.d.c.dcWrfi(3, s.d.fct[0], 12, 0xC2000001); }, true },
		{ "a line's link as it was", [](Scene &s) { s.d.c.dcLlnk(3, s.d.header[0], 0, s.d.lct[0], 0); }, false },
		{ "a line's link anew", [](Scene &s) { s.d.c.dcLlnk(3, s.d.header[0], 0, s.d.lct[0], 2); }, true },
		{ "a field's link as it was", [](Scene &s) { s.d.c.dcFlnk(3, s.d.fct[0], s.d.header[0], 0); }, false },
		{ "a field's link anew", [](Scene &s) { s.d.c.dcFlnk(3, s.d.fct[0], s.d.lct[0], 0); }, true },
	};
	expectChangesShownAsFirstFields(cases, false, 2);
}

// Each change made to a scene whose plane writes are counted, shown for two fields, then shown,
// shows what a scene made with the change shows in its first field; and it shows on the screen
// where visible.
template<size_t N>
void expectChangesAfterCountedWrites(const Change (&cases)[N]) {
	Scene unchanged;
	unchanged.d.frame();
	const Backends::RGBFrame before = unchanged.d.picture();
	for (const Change &k : cases) {
		Scene shown, fresh;
		shown.d.c.countPlaneWrites();
		shown.d.frame();
		shown.d.frame();
		k.change(shown);
		shown.d.frame();
		k.change(fresh);
		fresh.d.frame();
		EXPECT_TRUE(shown.d.picture().pixels == fresh.d.picture().pixels) << k.label;
		EXPECT_EQ(shown.d.picture().pixels != before.pixels, k.visible) << k.label;
	}
}

TEST(QuonCompositorChanges, RowsWalkedAgainAfterCountedWrites) {
	// Plane writes counted: a field whose tables changed is walked again, its run-length rows as
	// long as they were while no write was counted, and as they are after one.
	const Change cases[] = {
		{ "a colour", [](Scene &s) { s.wordsB[4] = 0x81123456; s.program(); }, true },
		{ "a colour, and a plane B row grows",
		  [](Scene &s) {
			  s.wordsB[4] = 0x81123456;
			  s.program();
			  s.longerRow = 30;
			  s.writeBars();
			  s.d.c.notePlaneWrites();
		  },
		  true },
		{ "a plane B row grows, then a colour",
		  [](Scene &s) {
			  s.longerRow = 30;
			  s.writeBars();
			  s.d.c.notePlaneWrites();
			  s.d.frame();
			  s.wordsB[4] = 0x81123456;
			  s.program();
		  },
		  true },
	};
	expectChangesAfterCountedWrites(cases);
}

TEST(QuonCompositorChanges, NewMixingWithOtherChangesAfterCountedWrites) {
	// Plane writes counted: a field in which only the mixing changed (a fade's step) mixes the
	// rows again as they are paired; the mixing changed together with anything else shows that
	// too.
	auto factors = [](Scene &s) { s.wordsA[3] = 0xDB000010; };
	const Change cases[] = {
		{ "the mixing factors", [&](Scene &s) { factors(s); s.program(); }, true },
		{ "the backdrop", [](Scene &s) { s.wordsA[9] = 0xD800000C; s.program(); }, true },
		{ "the factors and a colour of plane B",
		  [&](Scene &s) {
			  factors(s);
			  s.wordsB[4] = 0x81123456;
			  s.program();
		  },
		  true },
		{ "the factors and plane A's colour key",
		  [&](Scene &s) {
			  factors(s);
			  s.wordsA[8] = 0xC4C06020;
			  s.program();
		  },
		  true },
		{ "the factors and the plane order",
		  [&](Scene &s) {
			  factors(s);
			  s.wordsA.push_back(0xC2000001);
			  s.program();
		  },
		  true },
		{ "the factors and a byte of plane A",
		  [&](Scene &s) {
			  factors(s);
			  s.program();
			  s.bands[50 * 384 + 10] = 1;
			  s.d.c.notePlaneWrites();
		  },
		  true },
		{ "the factors and overlay from another row",
		  [&](Scene &s) {
			  factors(s);
			  s.program();
			  s.d.line(0, 60, 0, 0xC1800101);
		  },
		  true },
		{ "the factors and the cursor",
		  [&](Scene &s) {
			  factors(s);
			  s.program();
			  s.d.c.gcPos(3, 100, 40);
		  },
		  true },
	};
	expectChangesAfterCountedWrites(cases);
}

TEST(QuonCompositorChanges, ManyFieldsInTurn) {
	// Changes one after another on one compositor, each field checked against a first field.
	const std::function<void(Scene &)> steps[] = {
		[](Scene &s) { s.bands[200 * 384 + 300] = 2; },
		[](Scene &s) { s.d.c.gcPos(3, 20, 20); },
		[](Scene &s) { s.wordsA[3] = 0xDB000020; s.program(); },
		[](Scene &s) { s.longerRow = 150; s.writeBars(); },
		[](Scene &s) { s.wordsB[4] = 0x81123456; s.program(); },
		[](Scene &s) { s.bands[200 * 384 + 300] = 0; },
	};
	Scene shown;
	shown.d.frame();
	for (size_t i = 0; i < sizeof(steps) / sizeof(steps[0]); i++) {
		steps[i](shown);
		shown.d.frame();
		Scene fresh;
		for (size_t j = 0; j <= i; j++)
			steps[j](fresh);
		fresh.d.frame();
		EXPECT_TRUE(shown.d.picture().pixels == fresh.d.picture().pixels) << "step " << i;
	}
}

TEST(QuonCompositorChanges, RowsInNewColoursThenOtherChanges) {
	// Rows shown in new colours (their bytes as they were) and then changed otherwise, one
	// field a step, each field checked against a first field: the plane kept from before shows
	// its new colours, the plane changed its new bytes, in the colours of the field after.
	auto colourA = [](Scene &s) { s.wordsA[5] = 0x81123456; s.program(); };
	auto colourB = [](Scene &s) { s.wordsB[4] = 0x81C02040; s.program(); };
	auto colourBAgain = [](Scene &s) { s.wordsB[4] = 0x81204080; s.program(); };
	auto keyA = [](Scene &s) { s.wordsA[8] = 0xC4C06020; s.program(); };
	auto byteA = [](Scene &s) { s.bands[50 * 384 + 10] = 1; };
	auto rowsB = [](Scene &s) { s.longerRow = 30; s.writeBars(); };
	auto dyuvA = [](Scene &s) { s.wordsA[0] = 0xC0000305; s.program(); };
	// The cursor over plane A's band 0, which keeps its colour while band 1 takes another.
	auto cursorOverBand0 = [](Scene &s) { s.d.c.gcPos(3, 100, 300); };
	auto cursorAwayAndColourA = [&](Scene &s) {
		s.d.c.gcPos(3, 600, 40);
		colourA(s);
	};
	const struct {
		const char *label;
		std::vector<std::function<void(Scene &)>> steps;
	} sequences[] = {
		{ "a colour of plane A, then plane B's rows", { colourA, rowsB } },
		{ "a colour of plane B, then plane A's rows", { colourB, byteA } },
		{ "a colour of plane B, a byte of plane A, then plane B's colour again", { colourB, byteA, colourBAgain } },
		{ "plane A's colour key, then a colour of plane B, then plane B's rows", { keyA, colourB, rowsB } },
		{ "plane A in DYUV, then a colour of plane B", { dyuvA, colourB } },
		{ "a colour of plane B, then plane A in DYUV, then plane B's colour again", { colourB, dyuvA, colourBAgain } },
		{ "the cursor over rows, then away as a colour of theirs changes", { cursorOverBand0, cursorAwayAndColourA } },
	};
	for (const auto &q : sequences) {
		Scene shown;
		shown.d.frame();
		for (size_t i = 0; i < q.steps.size(); i++) {
			q.steps[i](shown);
			shown.d.frame();
			Scene fresh;
			for (size_t j = 0; j <= i; j++)
				q.steps[j](fresh);
			fresh.d.frame();
			EXPECT_TRUE(shown.d.picture().pixels == fresh.d.picture().pixels) << q.label << ", step " << i;
		}
	}
}

TEST(QuonCompositorChanges, AColourShowsAgainOnTheRowsOfItsIndex) {
	// Row y of plane A shows only colour index y % 128: as a bitmap, as a screen's width of
	// literal run-length pixels and as one run. A compositor that showed the old colours shows
	// a new colour at index k as one seeing it first does.
	enum Layout { kBitmap, kLiterals, kOneRun };
	const struct {
		const char *label;
		Layout layout;
	} layouts[] = { { "bitmap", kBitmap }, { "literal pixels", kLiterals }, { "one run", kOneRun } };
	const int indices[] = { 0, 9, 31, 32, 63, 64, 100, 127 };
	for (const auto &l : layouts) {
		Common::Array<byte> rows;
		for (int y = 0; y < 240; y++) {
			const byte index = (byte)(y % 128);
			if (l.layout == kOneRun) {
				rows.push_back(0x80 | index);
				rows.push_back(0); // to the row's end
			} else {
				for (int x = 0; x < 384; x++)
					rows.push_back(index);
			}
		}
		const uint32 fileType = l.layout == kBitmap ? 0 : 2;
		auto program = [&](CdiDisplay &d, int k) {
			const uint32 address = d.c.registerBuffer(rows.data(), rows.size());
			if (k < 0)
				d.field(0, { 0xC0000003, 0x78000000 | fileType, 0xC1000008, 0xDB00003F });
			else
				d.field(0, { 0xC0000003, 0x78000000 | fileType, 0xC1000008, 0xDB00003F, 0xC3000000 | (uint32)(k / 64),
				             (uint32)(0x80 + k % 64) << 24 | 0xFC8040 });
			d.line(0, 0, 0, 0x40000000 | address);
		};
		for (int k : indices) {
			CdiDisplay shown, fresh;
			program(shown, -1);
			shown.frame();
			const Backends::RGBFrame before = shown.picture();
			program(shown, k);
			shown.frame();
			program(fresh, k);
			fresh.frame();
			EXPECT_TRUE(shown.picture().pixels == fresh.picture().pixels) << l.label << ", index " << k;
			EXPECT_FALSE(shown.picture().pixels == before.pixels) << l.label << ", index " << k;
		}
	}
}

TEST(QuonCompositorChanges, RowsOfAScreenWidthOfLiteralPixels) {
	// Plane B's rows lie one after another, as long as a bitmap's: a change within them shows,
	// and a row that gets shorter moves the rows below it.
	const Change cases[] = {
		{ "nothing", [](Scene &) {}, false },
		{ "a pixel of row 100", [](Scene &s) { s.bars[100 * 384 + 200] ^= 1; }, true },
		{ "the last row's last pixel", [](Scene &s) { s.bars[240 * 384 - 1] ^= 1; }, true },
		{ "row 30 ends in a run",
		  [](Scene &s) {
			  s.shorterRow = 30;
			  s.writeBars();
		  },
		  true },
	};
	expectChangesShownAsFirstFields(cases, true, 1);
	// After two fields alike the walk is taken again while the rows' bytes are all single
	// pixels, looked at 128 bytes a step: a row ending in a run from any place in a step shows
	// as a first field shows it, and the rows below it, their bytes moved, as they were.
	const struct {
		const char *label;
		int row, column;
	} runs[] = {
		{ "row 0 is one run", 0, 0 },
		{ "row 100 from the last byte of a step", 100, 127 },
		{ "row 150 from a step's first byte", 150, 256 },
		{ "row 200's last pixel, a byte longer", 200, 383 },
		{ "the last row from a byte of the last step", 239, 375 },
	};
	Scene unchanged(true);
	unchanged.d.frame();
	const Backends::RGBFrame before = unchanged.d.picture();
	for (const auto &r : runs) {
		Scene shown(true), fresh(true);
		shown.d.frame();
		shown.d.frame();
		for (Scene *s : { &shown, &fresh }) {
			s->shorterRow = r.row;
			s->runColumn = r.column;
			s->writeBars();
			s->d.frame();
		}
		const Backends::RGBFrame after = shown.d.picture();
		EXPECT_TRUE(after.pixels == fresh.d.picture().pixels) << r.label;
		for (int y = 0; y < 240; y++) {
			const bool same = memcmp(&after.pixels[y * 384], &before.pixels[y * 384], 384 * sizeof(uint32)) == 0;
			EXPECT_EQ(same, y != r.row) << r.label << ", row " << y;
		}
	}
}

TEST(QuonCompositorChanges, RowsAsTheRowAbove) {
	// Both planes' rows a screen's width each, plane A's rows all alike: the rows that lie one
	// after another and are as they were are left as they are together, and a row whose copy is
	// its row above's is found the same through the bytes of the row above.
	const Change cases[] = {
		{ "nothing", [](Scene &) {}, false },
		{ "a byte of a row as the row above", [](Scene &s) { s.bands[50 * 384 + 10] = 1; }, true },
		{ "a byte of the first of the rows compared at once", [](Scene &s) { s.bands[48 * 384 + 10] = 1; }, true },
		{ "a byte of the last of the rows compared at once", [](Scene &s) { s.bands[47 * 384 + 10] = 1; }, true },
		{ "a byte in each of two runs of rows compared at once",
		  [](Scene &s) {
			  s.bands[20 * 384 + 10] = 1;
			  s.bands[100 * 384 + 300] = 2;
		  },
		  true },
		{ "the last row's last byte", [](Scene &s) { s.bands[239 * 384 + 383] = 1; }, true },
		{ "a row changed, then as the row above again",
		  [](Scene &s) {
			  s.bands[50 * 384 + 10] = 1;
			  s.d.frame();
			  s.bands[50 * 384 + 10] = 0;
		  },
		  false },
		{ "a row changed, then the rows below it as it",
		  [](Scene &s) {
			  s.bands[50 * 384 + 10] = 1;
			  s.d.frame();
			  for (int y = 51; y < 240; y++)
				  s.bands[y * 384 + 10] = 1;
		  },
		  true },
		{ "a row changed and back, then the row below it changed and back",
		  [](Scene &s) {
			  for (int y = 50; y <= 51; y++) {
				  s.bands[y * 384 + 10] = 1;
				  s.d.frame();
				  s.bands[y * 384 + 10] = 0;
				  s.d.frame();
			  }
		  },
		  false },
		{ "the rows from above a flip to another page on, changed alike",
		  [](Scene &s) {
			  s.d.line(0, 100, 0, 0x40000000 | (s.other + 100 * 384));
			  s.d.frame();
			  for (int y = 99; y < 240; y++)
				  s.otherPage[y * 384 + 10] = 1;
		  },
		  true },
		{ "plane A flips to a page with another byte",
		  [](Scene &s) {
			  s.otherPage[70 * 384 + 200] = 0;
			  s.d.line(0, 0, 0, 0x40000000 | s.other);
		  },
		  true },
		{ "the cursor moves", [](Scene &s) { s.d.c.gcPos(3, 100, 40); }, true },
		{ "the mixing factors", [](Scene &s) { s.wordsA[3] = 0xDB000010; s.program(); }, true },
		{ "the display stops for a field, then runs again",
		  [](Scene &s) {
			  s.d.c.closePath(3);
			  s.d.frame();
			  s.d.c.openPath("/video");
			  s.d.c.dcExec(3, s.d.fct[0], s.d.fct[1]);
		  },
		  false },
	};
	expectChangesShownAsFirstFields(cases, true, 2);
}

TEST(QuonCompositorChanges, RowsMixedAgainAsTheRowAbove) {
	// Two bitmaps of four colours each, mixed; row pairs alike, each pair apart from the one
	// above in one way only. New mixing factors show as a compositor seeing them first shows them.
	const struct {
		const char *label;
		byte (*indexA)(int x, int y);
		byte (*indexB)(int x, int y);
	} layouts[] = {
		{ "plane A's colours", [](int, int y) { return (byte)(y / 2 % 4); }, [](int, int) { return (byte)0; } },
		{ "plane B's colours", [](int, int) { return (byte)0; }, [](int, int y) { return (byte)(y / 2 % 4); } },
		{ "where the colours change", [](int x, int y) { return (byte)(x < 10 + y / 2 ? 1 : 0); },
		  [](int, int) { return (byte)0; } },
		{ "how often the colours change", [](int x, int y) { return (byte)(y / 2 % 2 && x >= 200 ? 1 : 0); },
		  [](int, int) { return (byte)0; } },
	};
	for (const auto &l : layouts) {
		Common::Array<byte> rows[2];
		for (int p = 0; p < 2; p++) {
			for (int y = 0; y < 240; y++) {
				for (int x = 0; x < 384; x++)
					rows[p].push_back(p ? l.indexB(x, y) : l.indexA(x, y));
			}
		}
		auto program = [&](CdiDisplay &d, uint32 factor) {
			d.field(0, { 0xC0000303, 0x78000000, 0xC1000808, 0xDB000000 | factor, 0x80FC0000, 0x8100FC00, 0x820000FC,
			             0x83FCFC00 });
			d.field(1, { 0x78000000, 0xDC00003F, 0xC3000000, 0x80FC0000, 0x8100FC00, 0x820000FC, 0x83FCFC00 });
			for (int p = 0; p < 2; p++)
				d.line(p, 0, 0, 0x40000000 | d.c.registerBuffer(rows[p].data(), rows[p].size()));
		};
		CdiDisplay shown, fresh;
		program(shown, 0x3F);
		shown.frame();
		const Backends::RGBFrame before = shown.picture();
		program(shown, 0x20);
		shown.frame();
		program(fresh, 0x20);
		fresh.frame();
		EXPECT_TRUE(shown.picture().pixels == fresh.picture().pixels) << l.label;
		EXPECT_FALSE(shown.picture().pixels == before.pixels) << l.label;
	}
}

TEST(QuonCompositorChanges, TheHostGetsEveryChangedRow) {
	Testing::TestHost host;
	g_system->initSize(384, 240, &kCdiBgra);
	Scene s;
	s.d.frame();
	s.d.c.present();
	EXPECT_TRUE(host.lastFrame().pixels == s.d.picture().pixels);
	s.bands[100 * 384 + 5] = 1;
	s.d.c.gcPos(3, 40, 400);
	s.d.frame();
	s.d.c.present();
	EXPECT_TRUE(host.lastFrame().pixels == s.d.picture().pixels);
	// Nothing changed: the host keeps what it has.
	s.d.frame();
	s.d.c.present();
	EXPECT_TRUE(host.lastFrame().pixels == s.d.picture().pixels);
	// Plane writes counted, only the mixing factors changed: every row mixed again is given.
	s.d.c.countPlaneWrites();
	s.wordsA[3] = 0xDB000010;
	s.program();
	s.d.frame();
	s.d.c.present();
	EXPECT_TRUE(host.lastFrame().pixels == s.d.picture().pixels);
}

} // End of anonymous namespace
