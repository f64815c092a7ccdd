#include "common/compression/deflate.h"
#include "common/ini-file.h"
#include "common/macresman.h"
#include "common/memstream.h"
#include "common/ne-exe.h"
#include "common/ptr.h"
#include "common/textconsole.h"
#include "common/zip-archive.h"
#include "format_writers.h"
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace FormatWriters;

namespace {

std::vector<std::string> g_messages;

void record(const char *kind, const char *message) {
	if (strcmp(kind, "warning") == 0)
		g_messages.push_back(message);
}

// Collects the warnings told while it lives.
struct Told {
	Told() {
		g_messages.clear();
		Common::setWarningHook(record);
		Common::setQuietWarnings(true);
	}
	~Told() {
		Common::setWarningHook(nullptr);
		Common::setQuietWarnings(false);
	}
};

Common::SeekableReadStream *named(const Bytes &bytes, const char *name) {
	Common::MemoryReadStream *s = new Common::MemoryReadStream(bytes.data(), (uint32)bytes.size());
	if (name)
		s->setStreamName(name);
	return s;
}

// An archive whose members carry their names, as a folder's do.
class NamingArchive : public MemoryArchive {
public:
	Common::SeekableReadStream *createReadStreamForMember(const Common::Path &path) const override {
		Common::SeekableReadStream *s = MemoryArchive::createReadStreamForMember(path);
		if (s)
			s->setStreamName(path.toString());
		return s;
	}
};

Bytes zipOfDamagedMember() {
	Bytes zip = writeZip({{"intro.txt", sampleText(3000, 1), true}});
	for (size_t i = 40; i < 200; i++) // inside the member's deflated data
		zip[i] ^= 0x5A;
	return zip;
}

Bytes appleDoubleCutShort() {
	Bytes b = writeAppleDouble(writeResourceFork({}), MKTAG('A', 'P', 'P', 'L'), 0);
	b.resize(30); // the entry table is cut
	return b;
}

// Reads the bytes as a stream of that name (or none), as the reader's users do.
typedef std::function<void(const Bytes &, const char *)> Read;

void readNE(const Bytes &b, const char *name) {
	Common::ScopedPtr<Common::SeekableReadStream> s(named(b, name));
	Common::NEResources ne;
	EXPECT_FALSE(ne.loadFromEXE(s.get()));
}

void readINI(const Bytes &b, const char *name) {
	Common::ScopedPtr<Common::SeekableReadStream> s(named(b, name));
	Common::INIFile ini;
	ini.loadFromStream(*s);
}

void readGzip(const Bytes &b, const char *name) {
	Common::ScopedPtr<Common::SeekableReadStream> s(Common::wrapCompressedReadStream(named(b, name)));
	EXPECT_EQ(nullptr, s.get());
}

void openZip(const Bytes &b, const char *name) {
	Common::ScopedPtr<Common::Archive> zip(Common::makeZipArchive(named(b, name)));
	EXPECT_EQ(nullptr, zip.get());
}

void readZipMember(const Bytes &b, const char *name) {
	Common::ScopedPtr<Common::Archive> zip(Common::makeZipArchive(named(b, name)));
	ASSERT_TRUE(zip);
	Common::ScopedPtr<Common::SeekableReadStream> member(zip->createReadStreamForMember("intro.txt"));
	EXPECT_EQ(nullptr, member.get());
}

void openMacFile(const Bytes &appleDouble) {
	NamingArchive arc;
	arc.put("Game/Data", toBytes("data fork"));
	arc.put("Game/._Data", appleDouble);
	Common::MacResManager m;
	m.open("Game/Data", arc);
	EXPECT_FALSE(m.hasResFork());
}

// A damaged file read many times is told once, by its name (an archive member by the
// archive's name and its own).
TEST(ReaderNames, ADamagedFileIsToldOnceByItsName) {
	struct Case {
		const char *name;
		Read read;
		Bytes bytes;
		const char *told; // the warning's start
	} cases[] = {
		{"GAME.EXE", readNE, Bytes(64, 0), "GAME.EXE: NEResources: "},
		{"SETUP.INI", readINI, toBytes("[broken\nno equals sign\n[good]\nkey=1\n"), "SETUP.INI: INIFile: line 1: "},
		{"SAVES.GZ", readGzip, Bytes{0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 0, 3, 0xFF, 0xFF, 0xFF}, "SAVES.GZ: wrapCompressedReadStream: "},
		{"DATA.ZIP", openZip, sampleText(300, 2), "DATA.ZIP: makeZipArchive: "},
		{"DATA.ZIP", readZipMember, zipOfDamagedMember(), "DATA.ZIP: intro.txt: "},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.told);
		Common::forgetFileWarnings();
		Told told;
		for (int i = 0; i < 5; i++)
			c.read(c.bytes, c.name);
		EXPECT_EQ(1u, g_messages.size());
		for (const std::string &m : g_messages)
			EXPECT_EQ(0u, m.find(c.told)) << m;
	}
	// A member of an archive or folder is named by its path there.
	Common::forgetFileWarnings();
	{
		Told told;
		for (int i = 0; i < 5; i++)
			openMacFile(appleDoubleCutShort());
		EXPECT_EQ(1u, g_messages.size());
		for (const std::string &m : g_messages)
			EXPECT_EQ(0u, m.find("Game/._Data: MacResManager: truncated AppleDouble entry table")) << m;
	}
	Common::forgetFileWarnings();
}

// What a gzip file unpacks to keeps the file's name.
TEST(ReaderNames, AnUnpackedGzipFileKeepsItsName) {
	const Bytes data = sampleText(500, 3);
	Common::Array<byte> gz;
	ASSERT_TRUE(Common::deflateBuffer(gz, data.data(), (uint32)data.size(), Common::kDeflateGzip));
	Common::ScopedPtr<Common::SeekableReadStream> s(
		Common::wrapCompressedReadStream(named(Bytes(gz.begin(), gz.end()), "SAVES.GZ")));
	ASSERT_TRUE(s);
	EXPECT_EQ(s->size(), (int64)data.size());
	EXPECT_EQ(s->getStreamName(), "SAVES.GZ");
}

} // End of anonymous namespace
