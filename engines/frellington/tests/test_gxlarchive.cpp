#include <gtest/gtest.h>

#include "common/memstream.h"
#include "common/textconsole.h"
#include "testing/testing.h"

#include "fixtures/media_writers.h"
#include "frellington/gxlarchive.h"

using namespace Frellington;
using namespace FrellingtonFixtures;

namespace {

GxlArchive *archiveOf(const Bytes &bytes) {
	byte *copy = (byte *)malloc(bytes.size());
	memcpy(copy, bytes.data(), bytes.size());
	return new GxlArchive(new Common::MemoryReadStream(copy, bytes.size(), DisposeAfterUse::YES), "test.GXL");
}

TEST(FrellingtonGxlArchive, ServesMembersByNameWithoutCase) {
	Common::Array<GxlMember> members;
	members.push_back(pcxMember("BACKG", solidPcx(16, 8, 7)));
	GxlMember raw;
	raw.name = "ab      ";
	raw.extension = ".dat ";
	raw.data = Bytes(3, 0x42);
	members.push_back(raw);
	const Common::ScopedPtr<GxlArchive> gxl(archiveOf(writeGxl(members)));

	EXPECT_TRUE(gxl->hasFile("BACKG.PCX"));
	EXPECT_TRUE(gxl->hasFile("backg.pcx"));
	EXPECT_TRUE(gxl->hasFile("ab.dat"));
	EXPECT_FALSE(gxl->hasFile("backg"));
	EXPECT_FALSE(gxl->hasFile("ab"));
	Common::ArchiveMemberList list;
	EXPECT_EQ(gxl->listMembers(list), 2);
	EXPECT_TRUE((bool)gxl->getMember("AB.DAT"));
	EXPECT_FALSE((bool)gxl->getMember("cd.dat"));

	Common::ScopedPtr<Common::SeekableReadStream> s(gxl->createReadStreamForMember("ab.dat"));
	ASSERT_TRUE((bool)s);
	EXPECT_EQ(s->size(), 3);
	EXPECT_EQ(s->readByte(), 0x42);
	EXPECT_EQ(gxl->createReadStreamForMember("none.dat"), nullptr);

	// "backg" and "BACKG.PCX" are one picture; two loads give two surfaces of their own.
	Common::ScopedPtr<QJSurface> a = gxl->loadSurface("backg");
	Common::ScopedPtr<QJSurface> b = gxl->loadRoomSurface("BACKG.PCX");
	ASSERT_TRUE((bool)a);
	ASSERT_TRUE((bool)b);
	EXPECT_EQ(a->w, 16);
	EXPECT_EQ(a->h, 8);
	EXPECT_EQ(*(byte *)a->getBasePtr(15, 7), 7);
	EXPECT_NE(a->getPixels(), b->getPixels());
	*(byte *)a->getBasePtr(0, 0) = 1;
	EXPECT_EQ(*(byte *)b->getBasePtr(0, 0), 7);

	Common::ScopedPtr<Image::PCXDecoder> picture = gxl->loadImage("backg");
	ASSERT_TRUE(picture->hasPalette());
	EXPECT_EQ(picture->getPalette()[3 * 10 + 1], 245);
}

TEST(FrellingtonGxlArchive, MemberNames) {
	struct Case {
		const char *name;
		const char *extension;
		const char *expect;
	};
	const Case cases[] = {
		{ "ab      ", ".pcx ", "ab.pcx" },
		{ "  backg ", ".PCX", "backg.PCX" },
		{ "abcdefgh", ".pcx", "abcdefgh.pcx" },
		{ "abcdefgh", ".pcxy", "abcdefgh.pcx" },  // cut to 12 characters
		{ "ab\0cdefg", ".p\0cx", "ab.p" },        // each part ends at its first zero byte
	};
	for (const Case &c : cases) {
		byte name[8], ext[5];
		memcpy(name, c.name, 8);
		memcpy(ext, c.extension, 5);
		EXPECT_EQ(GxlArchive::memberName(name, ext), c.expect) << c.name;
	}
}

TEST(FrellingtonGxlArchive, DirectoryAndMemberFaults) {
	// No members.
	{
		const Common::ScopedPtr<GxlArchive> gxl(archiveOf(writeGxl(Common::Array<GxlMember>())));
		Common::ArchiveMemberList list;
		EXPECT_EQ(gxl->listMembers(list), 0);
	}
	// A count larger than the file: only entries inside the file are read.
	{
		Common::Array<GxlMember> members;
		members.push_back(pcxMember("one", solidPcx(2, 2, 1)));
		Common::forgetFileWarnings();
		Testing::WarningLog log;
		const Bytes bytes = writeGxl(members, 60000);
		const Common::ScopedPtr<GxlArchive> gxl(archiveOf(bytes));
		EXPECT_TRUE(gxl->hasFile("one.pcx"));
		ASSERT_EQ(log.messages.size(), 1u);
		EXPECT_TRUE(log.messages[0].hasPrefix("test.GXL: ")) << log.messages[0].c_str();
		EXPECT_TRUE(log.messages[0].contains(Common::String::format("60000 members, only %u fit", (uint)(bytes.size() - 128) / 26)));
	}
	// A member whose data run past the end gives no stream, and loadImage an empty decoder.
	{
		Common::Array<GxlMember> members;
		members.push_back(pcxMember("cut", solidPcx(4, 4, 2)));
		Bytes bytes = writeGxl(members);
		bytes.resize(bytes.size() - 10);
		const Common::ScopedPtr<GxlArchive> gxl(archiveOf(bytes));
		EXPECT_EQ(gxl->createReadStreamForMember("cut.pcx"), nullptr);
		Common::forgetFileWarnings();
		Testing::WarningLog log;
		Common::ScopedPtr<Image::PCXDecoder> d = gxl->loadImage("cut");
		EXPECT_EQ(d->getSurface(), nullptr);
		EXPECT_FALSE((bool)gxl->loadSurface("cut"));
		// Told once, naming the archive and the member.
		ASSERT_EQ(log.messages.size(), 1u);
		EXPECT_TRUE(log.messages[0].hasPrefix("test.GXL: cut.PCX: ")) << log.messages[0].c_str();
		Common::forgetFileWarnings();
	}
	// A wrong signature, a missing picture and an undecodable one stop the game.
	EXPECT_TRUE(Testing::expectFatalError([] { Common::ScopedPtr<GxlArchive>(archiveOf(writeGxl(Common::Array<GxlMember>(), -1, 0x01CB))); },
	                                      "test.GXL: invalid GXL signature"));
	Common::Array<GxlMember> members;
	GxlMember junk;
	junk.name = "junk";
	junk.extension = ".pcx";
	junk.data = Bytes(40, 0x55);
	members.push_back(junk);
	const Common::ScopedPtr<GxlArchive> gxl(archiveOf(writeGxl(members)));
	EXPECT_TRUE(Testing::expectFatalError([&] { gxl->loadImage("missing"); },
	                                      "test.GXL: loadImage() Could not find 'missing.PCX'"));
	Testing::WarningLog log;
	EXPECT_TRUE(Testing::expectFatalError([&] { gxl->loadImage("junk"); },
	                                      "test.GXL: junk.PCX: loadImage() Could not process the picture"));

	// A picture the decoder reads but of another kind than the game's palette pictures: a
	// true-colour PCX (8 bits in 3 or 4 planes), stored uncompressed, is not drawn as colour
	// numbers. One of 16 colours (4 bits in one plane) is a palette picture and is read.
	auto picture = [](byte bits, byte planes) {
		Bytes pcx(128, 0);
		pcx[0] = 0x0A;
		pcx[1] = 5;
		pcx[3] = bits;
		WRITE_LE_UINT16(&pcx[8], 3); // 4x2
		WRITE_LE_UINT16(&pcx[10], 1);
		pcx[65] = planes;
		WRITE_LE_UINT16(&pcx[66], 4);
		pcx.resize(pcx.size() + 4 * planes * 2, 0x21);
		return pcx;
	};
	Common::Array<GxlMember> kinds;
	kinds.push_back(pcxMember("rgb", picture(8, 3)));
	kinds.push_back(pcxMember("rgba", picture(8, 4)));
	kinds.push_back(pcxMember("sixteen", picture(4, 1)));
	const Common::ScopedPtr<GxlArchive> other(archiveOf(writeGxl(kinds)));
	for (const char *name : { "rgb", "rgba" }) {
		SCOPED_TRACE(name);
		EXPECT_TRUE(Testing::expectFatalError([&] { other->loadSurface(name); },
		                                      Common::String::format("test.GXL: %s.PCX: loadImage() Could not process the picture: it is true colour", name).c_str()));
	}
	const Common::ScopedPtr<QJSurface> sixteen(other->loadSurface("sixteen"));
	ASSERT_TRUE((bool)sixteen);
	EXPECT_EQ(1, sixteen->format.bytesPerPixel);
	EXPECT_EQ(4, sixteen->w);
	EXPECT_EQ(2, sixteen->h);
}

TEST(FrellingtonGxlArchive, AMissingArchiveFileAnswersNothing) {
	Testing::TestHost host;
	Testing::WarningLog log;
	GxlArchive gxl("nowhere");
	ASSERT_EQ(log.messages.size(), 1u);
	EXPECT_TRUE(log.messages[0].contains("Could not find the archive file nowhere.GXL"));
	EXPECT_FALSE(gxl.hasFile("backg.pcx"));
	EXPECT_EQ(gxl.createReadStreamForMember("backg.pcx"), nullptr);

	Common::Array<GxlMember> members;
	members.push_back(pcxMember("backg", solidPcx(3, 3, 9)));
	const Bytes bytes = writeGxl(members);
	ASSERT_TRUE(host.writeGameFile("r00.GXL", bytes.data(), bytes.size()));
	GxlArchive room("r00");
	EXPECT_TRUE(room.hasFile("BACKG.PCX"));
}

// A room archive whose signature or directory is damaged stops the game naming the archive, not
// only the member (which several archives hold).
TEST(FrellingtonGxlArchive, ErrorsNameTheArchiveFile) {
	Testing::TestHost host;
	Common::Array<GxlMember> members;
	members.push_back(pcxMember("backg", solidPcx(3, 3, 9)));
	Bytes badSignature = writeGxl(members);
	badSignature[0] ^= 0xFF;
	ASSERT_TRUE(host.writeGameFile("r00.GXL", badSignature.data(), badSignature.size()));
	EXPECT_TRUE(Testing::expectFatalError([] { GxlArchive room("r00"); }, "r00.GXL: invalid GXL signature"));

	Bytes badName = writeGxl(members);
	badName[128 + 1] = 'X'; // the member's first name letter
	ASSERT_TRUE(host.writeGameFile("r00.GXL", badName.data(), badName.size()));
	GxlArchive room("r00");
	EXPECT_TRUE(Testing::expectFatalError([&] { room.loadImage("backg.pcx"); },
	                                      "r00.GXL: loadImage() Could not find 'backg.pcx'"));
}

} // End of anonymous namespace

// A picture's sides are two 16-bit fields: one far beyond what the game's 320 x 200 screen
// shows is refused, naming it, before a buffer of their product is made; the largest side
// taken still loads.
TEST(FrellingtonGxlArchive, APictureFarLargerThanTheScreenIsRefused) {
	const struct Case {
		const char *name;
		uint32 w, h;
		bool loads;
	} cases[] = { { "wide", 2048, 2, true }, { "tall", 2, 2048, true }, { "wider", 2049, 2, false }, { "taller", 2, 2049, false } };
	Common::Array<GxlMember> members;
	for (const Case &c : cases)
		members.push_back(pcxMember(c.name, solidPcx(c.w, c.h, 3)));
	const Common::ScopedPtr<GxlArchive> gxl(archiveOf(writeGxl(members)));
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		if (c.loads) {
			const Common::ScopedPtr<QJSurface> s(gxl->loadSurface(c.name));
			ASSERT_TRUE((bool)s);
			EXPECT_EQ((int)c.w, s->w);
			EXPECT_EQ((int)c.h, s->h);
			continue;
		}
		Testing::WarningLog log;
		EXPECT_TRUE(Testing::expectFatalError([&] { gxl->loadImage(c.name); },
		                                      Common::String::format("test.GXL: %s.PCX: loadImage() Could not process the picture", c.name).c_str()));
	}
}
