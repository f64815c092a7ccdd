// Close-up panels: the panel file, its records and the loader.

#include <gtest/gtest.h>

#include "common/memstream.h"
#include "common/substream.h"
#include "common/textconsole.h"
#include "testing/testing.h"

#include "fixtures/mirvex_fixtures.h"
#include "fixtures/panel_writer.h"

using namespace Mirvex;
using namespace MirvexFixtures;

namespace {

// A panel with a background, a raw and a packed picture, and two sprites.
PanelWriter deskPanel(bool mac) {
	const byte top[8] = { 1, 2, 3, 4, 5, 6, 7, 8 }, bottom[8] = { 9, 10, 11, 12, 13, 14, 15, 16 };
	PanelWriter w(mac);
	w.patterns(top, bottom, 132)
	    .background(Common::Rect(0, 0, 416, 264), Common::Rect(8, 16, 40, 32), PanelImage::filled(32, 16, 0xFF),
	                PanelImage::filled(32, 16, 0x0F, true))
	    .picture(PanelImage::filled(16, 8, 0xF0), PanelImage::filled(16, 8, 0xFF), Common::Rect(100, 50, 116, 58), true,
	             Common::Rect(1, 2, 3, 4))
	    .picture(PanelImage::filled(24, 4, 0x3C, true), PanelImage::filled(24, 4, 0x7E, true), Common::Rect(10, 20, 34, 24));
	PanelSpriteSpec a, b;
	a.frame(0).frame(1, 4, -2).at(40, 30);
	a.current = 1;
	a.type = 2;
	a.link = 7;
	b.frame(1).at(300, 200);
	b.locked = 1;
	b.key = 3;
	b.lock = 4;
	w.sprite(a).sprite(b);
	return w;
}

TEST(MirvexPanelFile, LoadsInBothByteOrders) {
	for (MirvexEdition edition : { kEditionDOS, kEditionMac }) {
		const bool mac = edition == kEditionMac;
		SCOPED_TRACE(mac ? "mac" : "dos");
		MirvexRig rig(edition);
		ASSERT_TRUE(deskPanel(mac).write(rig.host().gameDir(), "DESK.pic"));
		MirvexEngine &e = rig.engine();
		ASSERT_TRUE(e.loadAnimation("DESK"));
		EXPECT_EQ(e.animationName, "DESK");
		ASSERT_EQ(e.animationColors.size(), 27u) << "the desk row, found in lower case";
		EXPECT_EQ(e.animationColors[1], 59);
		EXPECT_EQ(e.animationColors[26], -69);
		EXPECT_EQ(e.topPattern[7], 8);
		EXPECT_EQ(e.bottomPattern[0], 9);
		EXPECT_EQ(e.patternSplit, 132);
		ASSERT_TRUE(e.hasBackground);
		EXPECT_EQ(e.backgroundRect, Common::Rect(8, 16, 40, 32));
		ASSERT_TRUE(e.backgroundMask && e.backgroundImage);
		EXPECT_EQ(e.backgroundMask->data, Common::Array<byte>(64, 0xFF)) << "the mask comes first";
		EXPECT_EQ(e.backgroundImage->data, Common::Array<byte>(64, 0x0F));
		ASSERT_EQ(e.animPictures.size(), 2u);
		const Sprite &p0 = *e.animPictures[0];
		EXPECT_EQ(p0.image->width, 16);
		EXPECT_EQ(p0.image->height, 8);
		EXPECT_EQ(p0.image->rowBytes, 2);
		EXPECT_EQ(p0.image->bits, 1);
		EXPECT_EQ(p0.image->planes, 1);
		EXPECT_EQ(p0.image->data, Common::Array<byte>(16, 0xF0));
		EXPECT_EQ(p0.mask->data, Common::Array<byte>(16, 0xFF));
		EXPECT_EQ(p0.box, Common::Rect(100, 50, 116, 58));
		EXPECT_EQ(p0.extraRect, Common::Rect(1, 2, 3, 4));
		EXPECT_TRUE(p0.extraFlag);
		EXPECT_EQ(e.animPictures[1]->image->data, Common::Array<byte>(12, 0x3C)) << "unpacked";
		EXPECT_EQ(e.animPictures[1]->mask->data, Common::Array<byte>(12, 0x7E));
		ASSERT_EQ(e.animSprites.size(), 2u);
		const ComplexSprite &s0 = *e.animSprites[0], &s1 = *e.animSprites[1];
		ASSERT_EQ(s0.frames.size(), 2u);
		EXPECT_EQ(s0.frames[1].spriteIndex, 1);
		EXPECT_EQ(s0.frames[1].xoff, 4);
		EXPECT_EQ(s0.frames[1].yoff, -2);
		EXPECT_EQ(s0.current, 1);
		EXPECT_EQ(s0.xloc, 40);
		EXPECT_EQ(s0.yloc, 30);
		EXPECT_EQ(s0.type, 2);
		EXPECT_EQ(s0.link, 7);
		EXPECT_TRUE(s0.onoff && s1.onoff);
		EXPECT_EQ(s1.locked, 1);
		EXPECT_EQ(s1.key, 3);
		EXPECT_EQ(s1.lock, 4);
		EXPECT_EQ(getAnimationStateCount(e.animSprites, 1), 2);
		EXPECT_EQ(getAnimationStateCount(e.animSprites, 3), 1);
		EXPECT_EQ(getAnimationStateCount(e.animSprites, 0), 1);
	}
}

TEST(MirvexPanelFile, NamesAliasesAndAFailedLoad) {
	MirvexRig rig;
	MirvexEngine &e = rig.engine();
	ASSERT_TRUE(deskPanel(false).write(rig.host().gameDir(), "desk.pic"));
	ASSERT_TRUE(deskPanel(false).write(rig.host().gameDir(), "lifter"));
	ASSERT_TRUE(e.loadAnimation("desk"));
	{
		Testing::WarningLog log;
		EXPECT_FALSE(e.loadAnimation("Nothing"));
		EXPECT_EQ(log.messages, Common::StringArray({ "Could not open animation file Nothing" }));
	}
	EXPECT_EQ(e.animationName, "Nothing");
	EXPECT_TRUE(e.animationColors.empty());
	EXPECT_EQ(e.animSprites.size(), 2u) << "the last panel stays loaded";

	// "lift" opens the alias "lifter"; the load's code picks the variant.
	EXPECT_FALSE(e.loadLiftAnimation('%'));
	EXPECT_EQ(e.liftVariant, 0);
	const struct {
		char code;
		int variant;
	} codes[] = { { '$', 1 }, { '"', 2 }, { '#', 2 }, { '!', 3 }, { '.', 4 } };
	for (const auto &c : codes) {
		EXPECT_TRUE(e.loadLiftAnimation(c.code)) << c.code;
		EXPECT_EQ(e.liftVariant, c.variant);
		EXPECT_EQ(e.animationColors.size(), 11u);
	}
	EXPECT_FALSE(e.loadLiftAnimation('%'));
	EXPECT_EQ(e.liftVariant, 4) << "kept";
	e.deleteAnimation();
	EXPECT_TRUE(e.animPictures.empty() && e.animSprites.empty() && !e.backgroundImage);
	EXPECT_EQ(e.animationName, "lift") << "the name stays";
}

// A damaged file leaves the panel as it was: a file cut short anywhere, image data that hold
// fewer than rowBytes x height bytes, packed data that claim more than their pairs can give.
TEST(MirvexPanelFile, DamagedFilesAreRefused) {
	for (MirvexEdition edition : { kEditionDOS, kEditionMac }) {
		const bool mac = edition == kEditionMac;
		MirvexRig rig(edition);
		MirvexEngine &e = rig.engine();
		ASSERT_TRUE(deskPanel(mac).write(rig.host().gameDir(), "desk.pic"));
		ASSERT_TRUE(e.loadAnimation("desk"));
		const Bytes whole = deskPanel(mac).bytes();
		PanelImage shortImage = PanelImage::filled(16, 8, 0xF0);
		shortImage.data.resize(15);
		PanelImage overClaim = PanelImage::filled(16, 8, 0xF0, true); // one pair, 16 bytes
		overClaim.claimedSize = 0x7F000000;
		PanelImage pastTheEnd = PanelImage::filled(16, 8, 0xF0);
		pastTheEnd.claimedSize = 0x10000;
		std::vector<Bytes> damaged;
		for (size_t cut : { (size_t)0, (size_t)7, (size_t)20, whole.size() / 2, whole.size() - 1 })
			damaged.push_back(Bytes(whole.begin(), whole.begin() + cut));
		damaged.push_back(PanelWriter(mac).picture(shortImage, PanelImage::filled(16, 8, 0xFF), Common::Rect()).bytes());
		for (const PanelImage *bad : { &overClaim, &pastTheEnd })
			damaged.push_back(PanelWriter(mac).picture(*bad, PanelImage::filled(16, 8, 0xFF), Common::Rect()).bytes());
		for (size_t i = 0; i < damaged.size(); i++) {
			ASSERT_TRUE(writeFile(rig.host().gameDir() + "/broken.pic", damaged[i].data(), damaged[i].size()));
			// Each damaged file is another file: told again, by its name.
			Common::forgetFileWarnings();
			Testing::WarningLog log;
			EXPECT_FALSE(e.loadAnimation("broken")) << i;
			EXPECT_FALSE(e.loadAnimation("broken")) << i;
			EXPECT_EQ(log.messages, Common::StringArray({ "broken.pic: the animation file is damaged" })) << i << ": once";
			EXPECT_EQ(e.animSprites.size(), 2u) << i;
			EXPECT_EQ(e.animPictures.size(), 2u) << i;
		}
	}
}

// A picture is drawn from its rows: one wider than 8 pixels a row byte is refused with a warning
// (a few hundred bytes must not ask for a picture of 32767 x 32767), and the panel stays as it was.
// A panel is 416 x 264 pixels and each picture is kept as a surface of 4 bytes a pixel: a
// picture at its sides' largest (a megabyte of run-length pairs asking for a 4 GB surface, a
// second to build each time it is drawn) is refused as well. Packed rows are made only as far as
// they are read, whatever larger size the file declares.
TEST(MirvexPanelFile, PicturesWiderThanTheirRowsOrLargerThanAPanelAreRefused) {
	const char *const kNarrow = "wide.pic: a panel picture of %d x %d pixels does not fit its rows of %d bytes";
	const char *const kLarge = "wide.pic: a panel picture of %d x %d pixels in rows of %d bytes is larger than a panel can show (2048)";
	const struct {
		int16 width, height, rowBytes;
		uint32 claimed; // the declared unpacked size when not 0
		const char *refusal; // null: loads
	} cases[] = {
		{ 32767, 32767, 1, 0, kNarrow },  // the packed rows hold 1 byte each: 8 pixels, not 32767
		{ 17, 4, 2, 0, kNarrow },         // one pixel past the row
		{ 16, 4, 2, 0, nullptr },         // exactly the row
		{ 1000, 0, 0, 0, nullptr },       // no rows: nothing is drawn from them
		{ 32767, 32767, 4096, 0, kLarge }, // every side at its largest, the rows whole
		{ 32767, 1, 4096, 0, kLarge },     // one row as wide as the field allows
		{ 8, 32767, 1, 0, kLarge },        // one column as tall
		{ 8, 4, 4096, 0, kLarge },         // rows of more bytes than any picture's
		{ 2049, 4, 257, 0, kLarge },       // one pixel past the largest side
		{ 2048, 2048, 256, 0, nullptr },   // the largest side
		{ 16, 8, 2, 0x10000, nullptr },    // 16 bytes of rows in 512 pairs that give 64 KB
	};
	for (MirvexEdition edition : { kEditionDOS, kEditionMac }) {
		const bool mac = edition == kEditionMac;
		for (const auto &c : cases) {
			SCOPED_TRACE(Common::String::format("%s %d x %d, rows of %d", mac ? "mac" : "dos", c.width, c.height, c.rowBytes).c_str());
			MirvexRig rig(edition);
			MirvexEngine &e = rig.engine();
			ASSERT_TRUE(deskPanel(mac).write(rig.host().gameDir(), "desk.pic"));
			ASSERT_TRUE(e.loadAnimation("desk"));
			PanelImage wide;
			wide.width = c.width;
			wide.height = c.height;
			wide.rowBytes = c.rowBytes;
			wide.packed = true;
			wide.data.assign(c.claimed ? c.claimed : (size_t)c.rowBytes * c.height, 0xFF);
			PanelSpriteSpec s;
			s.frame(0).at(10, 10);
			const Bytes file = PanelWriter(mac).picture(wide, PanelImage(), Common::Rect(0, 0, 16, 16)).sprite(s).bytes();
			ASSERT_TRUE(writeFile(rig.host().gameDir() + "/wide.pic", file.data(), file.size()));
			Testing::WarningLog log;
			ASSERT_EQ(e.loadAnimation("wide"), !c.refusal);
			if (!c.refusal) {
				EXPECT_TRUE(log.messages.empty());
				ASSERT_EQ(e.animPictures.size(), 1u);
				EXPECT_EQ(e.animPictures[0]->image->data.size(), (uint32)c.rowBytes * c.height) << "the rows the picture has";
				e.drawAnimation();
				continue;
			}
			EXPECT_EQ(log.messages, Common::StringArray({ Common::String::format(c.refusal, c.width, c.height, c.rowBytes) }));
			EXPECT_EQ(e.animPictures.size(), 2u) << "the desk stays";
			e.drawAnimation();
		}
	}
}

TEST(MirvexPanelFile, NegativeCountsReadNoRecords) {
	MirvexRig rig;
	PanelWriter w(false);
	w.counts(-3, -1);
	ASSERT_TRUE(w.write(rig.host().gameDir(), "empty.pic"));
	ASSERT_TRUE(rig.engine().loadAnimation("empty"));
	EXPECT_TRUE(rig.engine().animPictures.empty());
	EXPECT_TRUE(rig.engine().animSprites.empty());
	EXPECT_FALSE(rig.engine().hasBackground);
}

TEST(MirvexPanelFile, RectanglesAndRuns) {
	// The same rectangle in the two layouts.
	const Common::Rect r(10, 20, 30, 40);
	Bytes dos, mac;
	PanelWriter(false).putRect(dos, r);
	PanelWriter(true).putRect(mac, r);
	EXPECT_EQ(dos, Bytes({ 10, 0, 20, 0, 30, 0, 40, 0 }));
	EXPECT_EQ(mac, Bytes({ 0, 20, 0, 10, 0, 40, 0, 30 }));
	for (bool isMac : { false, true }) {
		const Bytes &b = isMac ? mac : dos;
		Common::SeekableReadStreamEndianWrapper in(new Common::MemoryReadStream(b.data(), (uint32)b.size()), isMac);
		EXPECT_EQ(readPanelRect(in, isMac), r);
	}
	const Bytes inverted = { 30, 0, 20, 0, 10, 0, 40, 0 };
	Common::SeekableReadStreamEndianWrapper in(new Common::MemoryReadStream(inverted.data(), 8), false);
	EXPECT_EQ(readPanelRect(in, false), Common::Rect(0, 0, 0, 0));

	const struct {
		Bytes packed;
		uint32 size;
		Bytes expected;
	} runs[] = {
		{ { 3, 0xFF, 2, 0 }, 5, { 0xFF, 0xFF, 0xFF, 0, 0 } },
		{ { 0, 7, 2, 9 }, 2, { 9, 9 } },      // a first pair of count 0 is passed over
		{ { 3, 1 }, 2, { 1, 1 } },            // stops inside a pair
		{ { 1, 5, 0, 7 }, 257, {} },          // a later count 0: 256 copies
		{ { 1, 5 }, 6, { 5, 0, 0, 0, 0, 0 } }, // then the zeros after the data
	};
	for (const auto &c : runs) {
		Bytes out(c.size, 0xEE);
		unpackPanelRuns(c.packed.data(), (uint32)c.packed.size(), out.data(), c.size);
		if (c.expected.empty()) {
			EXPECT_EQ(out[0], 5);
			EXPECT_EQ(Bytes(out.begin() + 1, out.end()), Bytes(256, 7));
		} else {
			EXPECT_EQ(out, c.expected);
		}
	}

	// unpackBytes reads the pairs from a stream: a count of 0 writes nothing.
	MirvexRig rig;
	const Bytes pairs = { 2, 4, 0, 9, 3, 6 };
	Common::MemoryReadStream s(pairs.data(), (uint32)pairs.size());
	byte buf[4];
	rig.engine().unpackBytes(s, buf, 4);
	EXPECT_EQ(Bytes(buf, buf + 4), Bytes({ 4, 4, 6, 6 }));
}

} // End of anonymous namespace
