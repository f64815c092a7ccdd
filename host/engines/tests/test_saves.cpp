#include "testing/testing.h"
#include "testing/heap_peak.h"

#include "audio/mixer.h"
#include "common/config-manager.h"
#include "common/memstream.h"
#include "common/savefile.h"
#include "engines/savecontainer.h"
#include "graphics/surface.h"
#include "gui/debugger.h"
#include "gui/dialogs.h"
#include "gui/message.h"
#include "gui/saveload.h"
#include "gui/painter.h"
#include "metaengine.h"
#include "testrect.h"

#include <gtest/gtest.h>
#include <filesystem>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>
#include <sys/stat.h>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <new>
#include <string>
#include <vector>

#include "common/events.h"

namespace {

// The reference header and its exact bytes.
ExtendedSavegameHeader referenceHeader() {
	ExtendedSavegameHeader h;
	h.engineId = "testrect";
	h.description = "Slot \xC3\xA9";  // "Slot é" in UTF-8
	h.isAutosave = true;
	h.year = 2026;
	h.month = 12;
	h.day = 27;
	h.hour = 13;
	h.minute = 5;
	h.playTime = 0x01020304;
	h.thumbnailData = Common::Array<byte>({ 0xAA, 0xBB, 0xCC });
	return h;
}

const byte kReferenceBytes[] = {
	'T', 'V', 'S', 'G',                           // magic
	0x00, 0x01,                                   // version 1
	0x00, 0x03,                                   // flags: autosave, thumbnail
	0x08, 't', 'e', 's', 't', 'r', 'e', 'c', 't', // engine id
	0x00, 0x07, 'S', 'l', 'o', 't', ' ', 0xC3, 0xA9, // description
	0x07, 0xEA, 0x0C, 0x1B, 0x0D, 0x05,           // 2026-12-27 13:05
	0x01, 0x02, 0x03, 0x04,                       // play time
	0x00, 0x00, 0x00, 0x03, 0xAA, 0xBB, 0xCC      // thumbnail
};

Common::Array<byte> writeReference() {
	Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
	EXPECT_TRUE(SaveContainer::writeHeader(out, referenceHeader()));
	return Common::Array<byte>(out.getData(), (uint32)out.size());
}

TEST(SaveContainer, HeaderBytesAreExactAndReadBack) {
	Common::Array<byte> bytes = writeReference();
	ASSERT_EQ(bytes.size(), sizeof(kReferenceBytes));
	EXPECT_EQ(0, memcmp(bytes.data(), kReferenceBytes, sizeof(kReferenceBytes)));

	bytes.push_back(0x5A);  // one payload byte
	// The reader of the fields alone passes over the thumbnail's bytes.
	for (bool fieldsOnly : { false, true }) {
		SCOPED_TRACE(fieldsOnly ? "fields only" : "whole header");
		Common::MemoryReadStream in(bytes.data(), bytes.size());
		ExtendedSavegameHeader h;
		ASSERT_TRUE(fieldsOnly ? SaveContainer::readHeaderFields(in, h, "testrect")
		                       : SaveContainer::readHeader(in, h, true, "testrect"));
		ExtendedSavegameHeader ref = referenceHeader();
		EXPECT_EQ(h.engineId, ref.engineId);
		EXPECT_EQ(h.description, ref.description);
		EXPECT_TRUE(h.isAutosave);
		EXPECT_EQ(h.getDateString(), "2026-12-27");
		EXPECT_EQ(h.getTimeString(), "13:05");
		EXPECT_EQ(h.playTime, ref.playTime);
		EXPECT_EQ(h.thumbnailData, fieldsOnly ? Common::Array<byte>() : ref.thumbnailData);
		EXPECT_EQ(in.pos(), (int64)sizeof(kReferenceBytes));  // at the payload
		EXPECT_EQ(in.readByte(), 0x5A);
	}
}

TEST(SaveContainer, RefusesTruncatedAndForeignHeaders) {
	Common::Array<byte> good = writeReference();
	// Every truncation of the header is refused.
	for (uint32 len = 0; len < good.size(); len++) {
		Common::MemoryReadStream in(good.data(), len);
		ExtendedSavegameHeader h;
		EXPECT_FALSE(SaveContainer::readHeader(in, h)) << "accepted a header cut to " << len << " bytes";
		in.seek(0);
		EXPECT_FALSE(SaveContainer::readHeaderFields(in, h)) << "fields of a header cut to " << len << " bytes";
	}

	struct Case {
		const char *what;
		uint32 offset;
		byte value;
		const char *engine;
	};
	const Case cases[] = {
		{ "wrong magic", 0, 'X', nullptr },
		{ "newer version", 5, 2, nullptr },
		{ "version 0", 5, 0, nullptr },
		{ "description longer than the file", 18, 0xFF, nullptr },
		{ "thumbnail longer than the file", 39, 0x09, nullptr },
		{ "thumbnail flag without thumbnail", 7, 0x01, nullptr },
		{ "another engine's save", 0, 'T', "otherengine" },
	};
	for (const Case &c : cases) {
		Common::Array<byte> bytes = good;
		bytes[c.offset] = c.value;
		Common::MemoryReadStream in(bytes.data(), bytes.size());
		ExtendedSavegameHeader h;
		EXPECT_FALSE(SaveContainer::readHeader(in, h, true, c.engine)) << c.what;
		in.seek(0);
		EXPECT_FALSE(SaveContainer::readHeaderFields(in, h, c.engine)) << c.what << ", fields only";
	}
}

TEST(SaveContainer, ExtendedHeaderIsFoundAtTheEnd) {
	Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
	out.writeString("ENGINE-OWN-DATA");
	uint32 offset = (uint32)out.pos();
	ASSERT_TRUE(SaveContainer::writeHeader(out, referenceHeader()));
	out.writeUint32BE(SaveContainer::kTrailerMagic);
	out.writeUint32BE(offset);
	Common::MemoryReadStream in(out.getData(), (uint32)out.size());
	ExtendedSavegameHeader h;
	ASSERT_TRUE(SaveContainer::findHeader(in, h));
	EXPECT_EQ(h.description, referenceHeader().description);
	ExtendedSavegameHeader fields;
	ASSERT_TRUE(SaveContainer::findHeaderFields(in, fields));
	EXPECT_EQ(fields.description, referenceHeader().description);
	EXPECT_TRUE(fields.thumbnailData.empty());
}

// Save files in a folder of their own, counting how each is opened.
class CountingSaveFiles : public Common::DefaultSaveFileManager {
public:
	explicit CountingSaveFiles(const Common::String &folder) : Common::DefaultSaveFileManager(folder) {
		setSyncWrites(false);
	}
	Common::InSaveFile *openForLoading(const Common::String &name) override {
		++wholeOpens;
		return Common::DefaultSaveFileManager::openForLoading(name);
	}
	Common::InSaveFile *openForLoadingStart(const Common::String &name, uint32 headSize, int64 &fileSize) override {
		++startOpens;
		return Common::DefaultSaveFileManager::openForLoadingStart(name, headSize, fileSize);
	}
	void write(const Common::String &name, const Common::Array<byte> &bytes) {
		Common::ScopedPtr<Common::OutSaveFile> out(openForSaving(name, false));
		ASSERT_TRUE(out);
		out->write(bytes.data(), bytes.size());
		out->finalize();
	}
	int wholeOpens = 0, startOpens = 0;
};

Common::Array<byte> headerBytes(const ExtendedSavegameHeader &h) {
	Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
	EXPECT_TRUE(SaveContainer::writeHeader(out, h));
	return Common::Array<byte>(out.getData(), (uint32)out.size());
}

TEST(SaveContainer, HeaderFieldsOfASaveFileAreReadFromItsStart) {
	char folder[] = "/tmp/tavrino-header-start-XXXXXX";
	ASSERT_TRUE(mkdtemp(folder));
	CountingSaveFiles saves(folder);

	ExtendedSavegameHeader thumbnailed = referenceHeader();
	thumbnailed.thumbnailData = Common::Array<byte>(32 * 1024, 0x33);
	ExtendedSavegameHeader longName = referenceHeader();
	longName.description = Common::String(5000, 'n');
	// The fields take 33 bytes besides the description: this one's end on the last byte of the
	// first page, the next one's a byte after it.
	ExtendedSavegameHeader pageLong = referenceHeader();
	pageLong.description = Common::String(4096 - 33, 'p');
	ExtendedSavegameHeader pageLonger = pageLong;
	pageLonger.description += "q";

	struct Case {
		const char *what;
		Common::Array<byte> bytes;
		bool found;
		Common::String description;
	};
	const Common::Array<byte> payload(56 * 1024, 0x5A);
	auto withPayload = [&](Common::Array<byte> bytes) {
		bytes.push_back(payload);
		return bytes;
	};
	Common::Array<Case> cases = {
		{ "a save with its payload", withPayload(headerBytes(thumbnailed)), true, thumbnailed.description },
		{ "a save cut after its thumbnail", headerBytes(thumbnailed), true, thumbnailed.description },
		{ "a save shorter than the first page", headerBytes(referenceHeader()), true, referenceHeader().description },
		{ "fields ending on the first page", withPayload(headerBytes(pageLong)), true, pageLong.description },
		{ "fields reaching past the first page", withPayload(headerBytes(pageLonger)), true, pageLonger.description },
		{ "a description longer than the first page", withPayload(headerBytes(longName)), true, longName.description },
	};
	// A thumbnail one byte longer than what the file holds, one far longer, one its flags deny,
	// and a damaged payload behind a sound header.
	Common::Array<byte> cutThumbnail = headerBytes(thumbnailed);
	cutThumbnail.pop_back();
	cases.push_back({ "a save cut inside its thumbnail", cutThumbnail, false, "" });
	Common::Array<byte> lyingThumbnail = withPayload(headerBytes(thumbnailed));
	lyingThumbnail[37] = 0x7F;
	cases.push_back({ "a thumbnail longer than the file", lyingThumbnail, false, "" });
	Common::Array<byte> flagWithout = withPayload(headerBytes(referenceHeader()));
	flagWithout[7] = 0x01;
	cases.push_back({ "a thumbnail its flags deny", flagWithout, false, "" });
	Common::Array<byte> damaged = withPayload(headerBytes(thumbnailed));
	for (uint i = damaged.size() - payload.size(); i < damaged.size(); i += 7)
		damaged[i] = 0xFF;
	cases.push_back({ "a damaged payload", damaged, true, thumbnailed.description });
	// The header behind the engine's own data, found through the trailer.
	Common::Array<byte> trailer(8 * 1024, 0x11);
	const uint32 at = trailer.size();
	trailer.push_back(headerBytes(referenceHeader()));
	for (int shift = 24; shift >= 0; shift -= 8)
		trailer.push_back((byte)(SaveContainer::kTrailerMagic >> shift));
	for (int shift = 24; shift >= 0; shift -= 8)
		trailer.push_back((byte)(at >> shift));
	cases.push_back({ "a header found through the trailer", trailer, true, referenceHeader().description });
	// Behind the engine's data too, the fields, a description longer than the first page and the
	// thumbnail are read from the bytes they take.
	Common::Array<byte> trailerThumbnailed(8 * 1024, 0x11);
	trailerThumbnailed.push_back(headerBytes(thumbnailed));
	trailerThumbnailed.push_back(headerBytes(longName));
	const uint32 thumbnailedAt = 8 * 1024, longNameAt = thumbnailedAt + headerBytes(thumbnailed).size();
	Common::Array<byte> trailerLongName = trailerThumbnailed;
	for (int shift = 24; shift >= 0; shift -= 8)
		trailerThumbnailed.push_back((byte)(SaveContainer::kTrailerMagic >> shift));
	for (int shift = 24; shift >= 0; shift -= 8)
		trailerThumbnailed.push_back((byte)(thumbnailedAt >> shift));
	cases.push_back({ "a thumbnailed header found through the trailer", trailerThumbnailed, true, thumbnailed.description });
	for (int shift = 24; shift >= 0; shift -= 8)
		trailerLongName.push_back((byte)(SaveContainer::kTrailerMagic >> shift));
	for (int shift = 24; shift >= 0; shift -= 8)
		trailerLongName.push_back((byte)(longNameAt >> shift));
	cases.push_back({ "a long description found through the trailer", trailerLongName, true, longName.description });
	// A trailer pointing at itself, or past the end, and a page-sized file of something else.
	Common::Array<byte> selfTrailer = trailer;
	WRITE_BE_UINT32(selfTrailer.data() + selfTrailer.size() - 4, selfTrailer.size() - 8);
	cases.push_back({ "a trailer pointing at itself", selfTrailer, false, "" });
	Common::Array<byte> farTrailer = trailer;
	WRITE_BE_UINT32(farTrailer.data() + farTrailer.size() - 4, 0xFFFFFFFF);
	cases.push_back({ "a trailer pointing past the end", farTrailer, false, "" });
	cases.push_back({ "no header at all", payload, false, "" });
	cases.push_back({ "an empty file", Common::Array<byte>(), false, "" });

	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		saves.write("game.001", c.bytes);
		saves.wholeOpens = saves.startOpens = 0;
		ExtendedSavegameHeader h;
		EXPECT_EQ(c.found, SaveContainer::findHeaderFields(saves, "game.001", h));
		if (c.found) {
			EXPECT_EQ(c.description, h.description);
		}
		// Never the whole file, wherever its header is and whatever the file holds.
		EXPECT_EQ(1, saves.startOpens);
		EXPECT_EQ(0, saves.wholeOpens);
		// As from the whole file.
		Common::MemoryReadStream whole(c.bytes.data(), c.bytes.size());
		ExtendedSavegameHeader ref;
		EXPECT_EQ(c.found, SaveContainer::findHeaderFields(whole, ref));
		EXPECT_EQ(ref.description, h.description);
		EXPECT_TRUE(h.thumbnailData.empty());
		// The header with its thumbnail's bytes, read from the start that holds them.
		saves.wholeOpens = 0;
		ExtendedSavegameHeader withThumbnail, refWithThumbnail;
		EXPECT_EQ(c.found, SaveContainer::findHeader(saves, "game.001", withThumbnail, true));
		EXPECT_EQ(0, saves.wholeOpens);
		EXPECT_EQ(c.found, SaveContainer::findHeader(whole, refWithThumbnail, true));
		EXPECT_EQ(refWithThumbnail.description, withThumbnail.description);
		EXPECT_EQ(refWithThumbnail.thumbnailData, withThumbnail.thumbnailData);
	}
	ExtendedSavegameHeader none;
	EXPECT_FALSE(SaveContainer::findHeaderFields(saves, "game.002", none));
	saves.removeSavefile("game.001");
	rmdir(folder);
}

// A save-file manager that fails on request, over the real one.
class FaultySaveFileManager : public Common::DefaultSaveFileManager {
public:
	explicit FaultySaveFileManager(const Common::String &folder) : Common::DefaultSaveFileManager(folder) {}
	// Memory runs out: a write past the first 8 bytes, or the move of the finished file into
	// its slot, throws std::bad_alloc.
	enum Fault { kNone, kOpenFails, kWriteFailsAfter8Bytes, kMemoryRunsOutWriting, kMemoryRunsOutRenaming };
	Fault fault = kNone;

	// Called as a file is opened for saving and as one is renamed, before either is done: where
	// another run of the program does its part.
	std::function<void(const char *step, const Common::String &name)> onStep;

	Common::OutSaveFile *openForSaving(const Common::String &name, bool compress) override {
		if (onStep)
			onStep("open", name);
		if (fault == kOpenFails)
			return nullptr;
		Common::OutSaveFile *real = Common::DefaultSaveFileManager::openForSaving(name, compress);
		if ((fault == kWriteFailsAfter8Bytes || fault == kMemoryRunsOutWriting) && real)
			return new Common::OutSaveFile(new CutStream(real, fault == kMemoryRunsOutWriting));
		return real;
	}
	bool renameSavefile(const Common::String &oldName, const Common::String &newName, bool compress) override {
		if (onStep)
			onStep("rename", oldName);
		if (fault == kMemoryRunsOutRenaming)
			throw std::bad_alloc();
		return Common::DefaultSaveFileManager::renameSavefile(oldName, newName, compress);
	}
	bool renameSavefileAsNew(const Common::String &oldName, const Common::String &newName) override {
		if (onStep)
			onStep("rename", oldName);
		return Common::DefaultSaveFileManager::renameSavefileAsNew(oldName, newName);
	}

private:
	// Passes 8 bytes, then fails every write.
	class CutStream : public Common::WriteStream {
	public:
		CutStream(Common::OutSaveFile *inner, bool throws) : _inner(inner), _throws(throws) {}
		uint32 write(const void *data, uint32 size) override {
			if (_throws && size > _left)
				throw std::bad_alloc();
			uint32 n = MIN<uint32>(size, _left);
			_left -= n;
			uint32 done = n ? _inner->write(data, n) : 0;
			if (done < size)
				_err = true;
			return done;
		}
		bool err() const override { return _err; }
		int64 pos() const override { return _inner->pos(); }
		void finalize() override { _inner->finalize(); }

	private:
		Common::ScopedPtr<Common::OutSaveFile> _inner;
		bool _throws;
		uint32 _left = 8;
		bool _err = false;
	};
};

// The test engine with a switch that makes its payload writer fail.
class SaveTestEngine : public TestRect::TestRectEngine {
public:
	SaveTestEngine() : TestRect::TestRectEngine(g_system, TestRect::testRectDescription()) {}
	bool failPayload = false;
	uint32 padding = 0;  // zero bytes written after the position
	Common::Error saveGameStream(Common::WriteStream *stream, bool isAutosave) override {
		if (failPayload)
			return Common::kWritingFailed;
		Common::Error e = TestRect::TestRectEngine::saveGameStream(stream, isAutosave);
		const Common::Array<byte> zeros(1 << 16, 0);
		for (uint32 left = padding; left && e.getCode() == Common::kNoError; left -= MIN<uint32>(left, zeros.size()))
			stream->write(zeros.data(), MIN<uint32>(left, zeros.size()));
		return e;
	}
};

class EngineSaves : public Testing::HostFixture {
protected:
	void SetUp() override {
		Testing::HostFixture::SetUp();
		_saves = new FaultySaveFileManager(host().saveDir());
		host().system().setSaveFileManager(_saves);
		Engine::setLaunchContext(host().target(), &_meta);
		_engine.reset(new SaveTestEngine());
	}
	void TearDown() override {
		_engine.reset();
		Testing::HostFixture::TearDown();
	}
	Common::Array<byte> slotBytes(int slot) {
		Common::ScopedPtr<Common::InSaveFile> in(_saves->openForLoading(_engine->getSaveStateName(slot)));
		Common::Array<byte> bytes;
		if (in) {
			bytes.resize((uint32)in->size());
			in->read(bytes.data(), bytes.size());
		}
		return bytes;
	}
	void writeSlotFile(int slot, const Common::Array<byte> &bytes) {
		Common::ScopedPtr<Common::OutSaveFile> out(_saves->openForSaving(_engine->getSaveStateName(slot), false));
		ASSERT_TRUE(out);
		out->write(bytes.data(), bytes.size());
		out->finalize();
	}

	TestRect::TestRectMetaEngine _meta;
	FaultySaveFileManager *_saves = nullptr;
	Common::ScopedPtr<SaveTestEngine> _engine;
};

TEST_F(EngineSaves, SaveListAndLoadRoundTrip) {
	EXPECT_EQ(_engine->getSaveStateName(7), "testgame.007");
	_engine->setPosition(123, 45);
	host().advanceTime(61000);
	ASSERT_EQ(_engine->saveGameState(7, "near the door", false).getCode(), Common::kNoError);
	ASSERT_EQ(_engine->saveGameState(120, "above the maximum", false).getCode(), Common::kNoError);

	// The file is the container with the position as payload, nothing else.
	Common::Array<byte> bytes = slotBytes(7);
	Common::MemoryReadStream in(bytes.data(), bytes.size());
	ExtendedSavegameHeader h;
	ASSERT_TRUE(SaveContainer::readHeader(in, h, true, "testrect"));
	EXPECT_EQ(h.description, "near the door");
	EXPECT_EQ(h.playTime, 61000u);
	EXPECT_EQ(in.size() - in.pos(), 4);

	SaveStateList list = _meta.listSaves("testgame");
	ASSERT_EQ(list.size(), 2u);
	EXPECT_EQ(list[0].getSaveSlot(), 7);
	EXPECT_EQ(list[0].getDescription(), Common::U32String("near the door"));
	EXPECT_EQ(list[0].getPlayTimeMSecs(), 61000u);
	EXPECT_EQ(list[1].getSaveSlot(), 120);  // slots above the maximum are listed
	EXPECT_EQ(_meta.querySaveMetaInfos("testgame", 7).getDescription(), Common::U32String("near the door"));
	EXPECT_EQ(_meta.querySaveMetaInfos("testgame", 8).getSaveSlot(), -1);

	_engine->setPosition(0, 0);
	_engine->setTotalPlayTime(5);
	ASSERT_EQ(_engine->loadGameState(7).getCode(), Common::kNoError);
	EXPECT_EQ(_engine->position(), Common::Point(123, 45));
	EXPECT_EQ(_engine->getTotalPlayTime(), 61000u);

	EXPECT_TRUE(_meta.removeSaveState("testgame", 7));
	EXPECT_EQ(_meta.listSaves("testgame").size(), 1u);
}

// A save made past January 2038 carries its own date and time, whatever the width of the
// machine's time: 2040-01-01 12:34, and 2106-02-07, past what 32 unsigned bits of seconds hold.
TEST_F(EngineSaves, ASaveMadePast2038IsDatedSo) {
	const struct {
		int64 seconds;
		const char *date, *time;
	} cases[] = {
		{ 2209034040LL, "2040-01-01", "12:34" },
		{ 4294967296LL, "2106-02-07", "06:28" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.date);
		host().system().setDateBase(c.seconds);
		ASSERT_EQ(_engine->saveGameState(3, "late", false).getCode(), Common::kNoError);
		const SaveStateDescriptor d = _meta.querySaveMetaInfos("testgame", 3);
		EXPECT_STREQ(c.date, d.getSaveDate().encode().c_str());
		EXPECT_STREQ(c.time, d.getSaveTime().encode().c_str());
	}
}

// The meta engine of an engine that keeps the game's picture apart from the screen (a menu of
// its own drawn over the game) gives the save's thumbnail; any other save shows the screen.
class OwnThumbnailMetaEngine : public TestRect::TestRectMetaEngine {
public:
	bool keepsOne = true;
	bool getSavegameThumbnail(Graphics::Surface &thumb) override {
		if (!keepsOne)
			return false;
		thumb.create(4, 2, Graphics::PixelFormat::createFormatRGB565());
		for (int y = 0; y < 2; y++)
			for (int x = 0; x < 4; x++)
				*(uint16 *)thumb.getBasePtr(x, y) = (uint16)(0x1111 * (y * 4 + x + 1));
		return true;
	}
};

TEST_F(EngineSaves, ASaveTakesTheThumbnailTheMetaEngineKeeps) {
	host().system().initSize(320, 200);  // a screen, for a thumbnail of it
	OwnThumbnailMetaEngine meta;
	_engine.reset();
	Engine::setLaunchContext(host().target(), &meta);
	_engine.reset(new SaveTestEngine());
	for (const bool keepsOne : { true, false }) {
		SCOPED_TRACE(keepsOne ? "the meta engine keeps one" : "the meta engine keeps none");
		meta.keepsOne = keepsOne;
		ASSERT_EQ(_engine->saveGameState(1, "one", false).getCode(), Common::kNoError);
		const Common::Array<byte> bytes = slotBytes(1);
		Common::MemoryReadStream in(bytes.data(), bytes.size());
		ExtendedSavegameHeader h;
		const bool read = SaveContainer::readHeader(in, h, false, "testrect");
		const Common::ScopedPtr<Graphics::Surface, Graphics::SurfaceDeleter> thumb(h.thumbnail);
		ASSERT_TRUE(read);
		ASSERT_TRUE(thumb);
		if (keepsOne) {
			ASSERT_EQ(4, thumb->w);
			ASSERT_EQ(2, thumb->h);
			EXPECT_EQ(0x2222u, thumb->getPixel(1, 0));
			EXPECT_EQ(0x8888u, thumb->getPixel(3, 1));
		} else {
			// The screen, scaled to 160 pixels across.
			EXPECT_EQ(160, thumb->w);
			EXPECT_EQ(100, thumb->h);
		}
	}
}

TEST_F(EngineSaves, LoadRefusesMissingTruncatedAndForeignFiles) {
	_engine->setPosition(11, 22);
	ASSERT_EQ(_engine->saveGameState(1, "good", false).getCode(), Common::kNoError);
	Common::Array<byte> good = slotBytes(1);
	Common::Array<byte> truncatedHeader(good.begin(), good.begin() + 20);
	Common::Array<byte> truncatedPayload(good.begin(), good.end() - 2);
	Common::Array<byte> foreign(good.size(), 0x37);
	Common::Array<byte> otherEngine = good;
	otherEngine[9] = 'X';  // first letter of the engine id

	struct Case {
		const char *what;
		const Common::Array<byte> *bytes;
	};
	const Case cases[] = {
		{ "missing file", nullptr },
		{ "header cut short", &truncatedHeader },
		{ "payload cut short", &truncatedPayload },
		{ "not a saved game", &foreign },
		{ "another engine's save", &otherEngine },
	};
	for (const Case &c : cases) {
		_saves->removeSavefile(_engine->getSaveStateName(2));
		if (c.bytes)
			writeSlotFile(2, *c.bytes);
		_engine->setPosition(1, 2);
		EXPECT_EQ(_engine->loadGameState(2).getCode(), Common::kReadingFailed) << c.what;
		EXPECT_EQ(_engine->position(), Common::Point(1, 2)) << c.what;
	}
	// A good save followed by more bytes than any save holds (a stray file's) is refused
	// without being read, naming the file; the largest save there can be still loads.
	const std::string path = (host().saveDir() + "/" + _engine->getSaveStateName(2)).c_str();
	for (uint64 size : { (uint64)Common::SaveFileManager::kMaxSaveFileSize + 1, (uint64)1 << 31 }) {
		SCOPED_TRACE(size);
		writeSlotFile(2, good);
		std::filesystem::resize_file(path, size);
		_engine->setPosition(1, 2);
		Common::Error e;
		const size_t peak = Testing::heapPeakOf([&] { e = _engine->loadGameState(2); });
		EXPECT_EQ(e.getCode(), Common::kReadingFailed);
		EXPECT_TRUE(e.getDesc().contains("testgame.002")) << e.getDesc().c_str();
		EXPECT_FALSE(e.getDesc().contains("failed (Reading")) << "said twice: " << e.getDesc().c_str();
		EXPECT_EQ(_engine->position(), Common::Point(1, 2));
		EXPECT_LT(peak, 1u << 20);
	}
	writeSlotFile(2, good);
	std::filesystem::resize_file(path, Common::SaveFileManager::kMaxSaveFileSize);
	EXPECT_EQ(_engine->loadGameState(2).getCode(), Common::kNoError);
	EXPECT_EQ(_engine->position(), Common::Point(11, 22));
}

// The list holds a line for each file the slot loads, once: a file named like a save only when
// letters' case is ignored is another file than the one its slot loads, and is not listed.
// A file the slot loads whose header does not read is listed by its name, so that the player
// learns of it instead of seeing the slot free; loading it tells why, naming it.
TEST_F(EngineSaves, TheListHoldsTheFileEachSlotLoads) {
	_engine->setPosition(3, 4);
	ASSERT_EQ(_engine->saveGameState(5, "the fifth", false).getCode(), Common::kNoError);
	ASSERT_EQ(_engine->saveGameState(6, "another spelling", false).getCode(), Common::kNoError);
	const Common::Array<byte> good = slotBytes(6);
	const Common::Array<byte> foreign(good.size(), 0x37);
	const Common::Array<byte> cut(good.begin(), good.begin() + 20);
	auto writeFile = [&](const Common::String &name, const Common::Array<byte> &bytes) {
		Common::ScopedPtr<Common::OutSaveFile> out(_saves->openForSaving(name, false));
		ASSERT_TRUE(out);
		out->write(bytes.data(), bytes.size());
		out->finalize();
	};
	writeFile("TESTGAME.005", good);  // beside testgame.005
	writeFile("TestGame.007", good);  // alone
	ASSERT_TRUE(_saves->removeSavefile("testgame.006"));
	writeFile("testgame.008", Common::Array<byte>());
	writeFile("testgame.009", cut);
	writeFile("testgame.010", foreign);

	struct Line {
		int slot;
		const char *told;  // a part of the line, or of the load's refusal
		bool loads;
	};
	const Line want[] = {
		{ 5, "the fifth", true },
		{ 8, "testgame.008", false },
		{ 9, "testgame.009", false },
		{ 10, "testgame.010", false },
	};
	const SaveStateList list = _meta.listSaves("testgame");
	ASSERT_EQ(list.size(), ARRAYSIZE(want));
	for (uint i = 0; i < list.size(); ++i) {
		SCOPED_TRACE(want[i].slot);
		EXPECT_EQ(list[i].getSaveSlot(), want[i].slot);
		const Common::String line(list[i].getDescription());
		EXPECT_TRUE(line.contains(want[i].told)) << line.c_str();
		_engine->setPosition(1, 2);
		const Common::Error e = _engine->loadGameState(want[i].slot);
		if (want[i].loads) {
			EXPECT_EQ(e.getCode(), Common::kNoError);
			EXPECT_EQ(_engine->position(), Common::Point(3, 4));
		} else {
			EXPECT_EQ(e.getCode(), Common::kReadingFailed);
			EXPECT_TRUE(e.getDesc().contains(want[i].told)) << e.getDesc().c_str();
			EXPECT_EQ(_engine->position(), Common::Point(1, 2));
		}
	}
	// The details of a slot are those of the file it loads.
	EXPECT_EQ(_meta.querySaveMetaInfos("testgame", 5).getDescription(), Common::U32String("the fifth"));
	EXPECT_EQ(_meta.querySaveMetaInfos("testgame", 7).getSaveSlot(), -1);
}

// Listing the saves reads the few bytes of each file its header takes, however large the file
// is and wherever the header lies: a large save, one whose header follows a large block of the
// engine's own, and a large file of something else.
TEST_F(EngineSaves, TheListReadsOnlyTheHeaderOfEachSave) {
	if (!Testing::HeapPeak::available())
		GTEST_SKIP() << "heap counts need the sanitizer build";
	host().system().initSize(320, 200);  // a screen, for the save's thumbnail
	ASSERT_EQ(_engine->saveGameState(1, "large", false).getCode(), Common::kNoError);
	const uint32 kLarge = 48 * 1024 * 1024;
	Common::Array<byte> large = slotBytes(1);
	ExtendedSavegameHeader header;
	{
		Common::MemoryReadStream in(large.data(), large.size());
		ASSERT_TRUE(SaveContainer::readHeader(in, header, true));
	}
	header.description = "behind";
	large.resize(large.size() + kLarge, 0x5A);
	writeSlotFile(1, large);
	large.clear();
	{
		Common::Array<byte> other(kLarge, 0x5A);
		writeSlotFile(3, other);
		Common::MemoryWriteStreamDynamic trailer(DisposeAfterUse::YES);
		ASSERT_TRUE(SaveContainer::writeHeader(trailer, header));
		trailer.writeUint32BE(SaveContainer::kTrailerMagic);
		trailer.writeUint32BE(kLarge);
		other.insert(other.end(), trailer.getData(), trailer.getData() + trailer.size());
		writeSlotFile(2, other);
	}

	SaveStateList list;
	size_t peak;
	peak = Testing::heapPeakOf([&] { list = _meta.listSaves("testgame"); });
	ASSERT_EQ(list.size(), 3u);
	EXPECT_EQ(list[0].getDescription(), Common::U32String("large"));
	EXPECT_EQ(list[1].getDescription(), Common::U32String("behind"));
	EXPECT_EQ(list[2].getDescription(), Common::U32String("testgame.003 cannot be read"));
	EXPECT_LT(peak, 1024u * 1024u);
	// So are the details of the chosen line, its thumbnail among them.
	const struct {
		int slot;
		const char *description;
	} details[] = { { 1, "large" }, { 2, "behind" }, { 3, nullptr } };
	for (const auto &d : details) {
		SCOPED_TRACE(d.slot);
		SaveStateDescriptor meta;
		peak = Testing::heapPeakOf([&] { meta = _meta.querySaveMetaInfos("testgame", d.slot); });
		if (d.description) {
			EXPECT_EQ(meta.getDescription(), Common::U32String(d.description));
			EXPECT_TRUE(meta.getThumbnail());
		} else {
			EXPECT_EQ(meta.getSaveSlot(), -1);
		}
		EXPECT_LT(peak, 1024u * 1024u);
	}
}

// A slot's details read of its thumbnail only the bytes the thumbnail's own header gives it,
// however many the container's header claims for it: the thumbnail of a save whose claim runs on
// over a large block, and none for a claim of a large block that holds no thumbnail.
TEST_F(EngineSaves, TheDetailsReadOnlyTheThumbnailsOwnBytes) {
	if (!Testing::HeapPeak::available())
		GTEST_SKIP() << "heap counts need the sanitizer build";
	host().system().initSize(320, 200);
	ASSERT_EQ(_engine->saveGameState(1, "claims", false).getCode(), Common::kNoError);
	const Common::Array<byte> saved = slotBytes(1);
	ExtendedSavegameHeader header;
	Common::MemoryReadStream in(saved.data(), saved.size());
	ASSERT_TRUE(SaveContainer::readHeader(in, header, false));
	ASSERT_TRUE(header.thumbnail);
	Common::ScopedPtr<Graphics::Surface, Graphics::SurfaceDeleter> expected(header.thumbnail);
	header.thumbnail = nullptr;
	const Common::Array<byte> payload(saved.begin() + (uint32)in.pos(), saved.end());
	const uint32 kLarge = 48 * 1024 * 1024;
	for (int slot : { 1, 2 }) {
		ExtendedSavegameHeader claims = header;
		if (slot == 1)
			claims.thumbnailData.resize(claims.thumbnailData.size() + kLarge, 0x5A);
		else
			claims.thumbnailData.assign(kLarge, 0x5A);
		Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
		ASSERT_TRUE(SaveContainer::writeHeader(out, claims));
		claims.thumbnailData.clear();
		out.write(payload.data(), payload.size());
		writeSlotFile(slot, Common::Array<byte>(out.getData(), out.getData() + out.size()));
	}
	for (int slot : { 1, 2 }) {
		SCOPED_TRACE(slot);
		SaveStateDescriptor meta;
		const size_t peak = Testing::heapPeakOf([&] { meta = _meta.querySaveMetaInfos("testgame", slot); });
		EXPECT_LT(peak, 1024u * 1024u);
		EXPECT_EQ(meta.getDescription(), Common::U32String("claims"));
		const Graphics::Surface *thumb = meta.getThumbnail().get();
		ASSERT_EQ(slot == 1, thumb != nullptr);
		if (!thumb)
			continue;
		ASSERT_EQ(expected->w, thumb->w);
		ASSERT_EQ(expected->h, thumb->h);
		for (int y = 0; y < thumb->h; y++)
			ASSERT_EQ(0, memcmp(expected->getBasePtr(0, y), thumb->getBasePtr(0, y), thumb->w * thumb->format.bytesPerPixel)) << y;
	}
}

// The save named at start: loaded when it can be, told (naming the file) when it cannot, and in
// either case the engine learns whether a game was loaded.
TEST_F(EngineSaves, TheSaveNamedAtStartIsLoadedOrToldOnce) {
	_engine->setPosition(5, 6);
	ASSERT_EQ(_engine->saveGameState(1, "good", false).getCode(), Common::kNoError);
	Common::Array<byte> good = slotBytes(1);
	Common::Array<byte> cut(good.begin(), good.end() - 2);
	writeSlotFile(3, cut);

	struct Case {
		const char *what;
		const char *value;  // null: no key at all
		int slot;           // what startSaveSlot answers
		bool loaded;
		const char *told;  // a part of the one message told, or null for none
	};
	const Case cases[] = {
		{ "no slot named", nullptr, -1, false, nullptr },
		{ "a negative slot", "-1", -1, false, nullptr },
		{ "a good save", "1", 1, true, nullptr },
		{ "a missing save", "2", 2, false, "testgame.002" },
		{ "a save cut short", "3", 3, false, "testgame.003" },
		// What is no number names no slot, slot 0 least of all.
		{ "a word", "abc", -1, false, "\"abc\"" },
		{ "a number with more after it", "1x", -1, false, "\"1x\"" },
		{ "a number past an int", "99999999999", -1, false, "\"99999999999\"" },
		{ "an empty value", "", -1, false, "\"\" to start from is not a slot number" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		if (!c.value)
			ConfMan.removeKey("save_slot", ConfMan.getActiveDomainName());
		else
			ConfMan.set("save_slot", c.value);
		g_gui.clearRecords();
		_engine->setPosition(1, 2);
		EXPECT_EQ(Engine::startSaveSlot(), c.slot);
		EXPECT_EQ(_engine->loadGameStateAtStart(), c.loaded);
		EXPECT_EQ(_engine->position(), c.loaded ? Common::Point(5, 6) : Common::Point(1, 2));
		const Common::U32StringArray &told = g_gui.getErrorLog();
		if (!c.told) {
			EXPECT_TRUE(told.empty());
		} else {
			ASSERT_EQ(told.size(), 1u);
			EXPECT_TRUE(Common::String(told[0]).contains(c.told)) << Common::String(told[0]).c_str();
		}
	}
	ConfMan.removeKey("save_slot", ConfMan.getActiveDomainName());
}

TEST_F(EngineSaves, FailedSaveKeepsTheOldSlot) {
	_engine->setPosition(11, 22);
	ASSERT_EQ(_engine->saveGameState(4, "old", false).getCode(), Common::kNoError);
	Common::Array<byte> old = slotBytes(4);

	struct Case {
		const char *what;
		FaultySaveFileManager::Fault fault;
		bool failPayload;
		uint32 padding;
		bool readOnly;  // the player made the slot's file read-only; the message tells so
	};
	const Case cases[] = {
		{ "the engine's payload fails", FaultySaveFileManager::kNone, true, 0, false },
		{ "the file cannot be created", FaultySaveFileManager::kOpenFails, false, 0, false },
		{ "writing stops after 8 bytes", FaultySaveFileManager::kWriteFailsAfter8Bytes, false, 0, false },
		// A file the slot's load would not read back.
		{ "a payload as large as a save can be", FaultySaveFileManager::kNone, false, Common::SaveFileManager::kMaxSaveFileSize, false },
		{ "the slot's file is read-only", FaultySaveFileManager::kNone, false, 0, true },
	};
	const Common::String slotPath = host().saveDir() + "/testgame.004";
	for (const Case &c : cases) {
		_saves->fault = c.fault;
		_engine->failPayload = c.failPayload;
		_engine->padding = c.padding;
		if (c.readOnly) {
			ASSERT_EQ(chmod(slotPath.c_str(), 0444), 0);
		}
		_engine->setPosition(99, 99);
		Common::Error e = _engine->saveGameState(4, "new", false);
		EXPECT_EQ(e.getCode(), Common::kWritingFailed) << c.what;
		EXPECT_TRUE(e.getDesc().contains("testgame.004")) << c.what << ": " << e.getDesc().c_str();
		if (c.readOnly) {
			EXPECT_TRUE(e.getDesc().contains("read-only")) << e.getDesc().c_str();
			ASSERT_EQ(chmod(slotPath.c_str(), 0644), 0);
		}
		_saves->fault = FaultySaveFileManager::kNone;
		_engine->failPayload = false;
		_engine->padding = 0;
		EXPECT_EQ(slotBytes(4), old) << c.what;
		EXPECT_EQ(_saves->listSavefiles("*").size(), 1u) << c.what << ": a temporary file was left";
	}
}

// Memory that runs out while a save is written or put in its slot ends the save with the
// exception (the program tells it as it ends): the slot keeps its earlier save, and neither the
// slot's temporary file nor the save-file manager's own is left in the folder.
TEST_F(EngineSaves, ASaveThatRunsOutOfMemoryKeepsTheOldSlotAndLeavesNoFile) {
	_engine->setPosition(11, 22);
	ASSERT_EQ(_engine->saveGameState(4, "old", false).getCode(), Common::kNoError);
	const Common::Array<byte> old = slotBytes(4);
	for (FaultySaveFileManager::Fault fault :
	     { FaultySaveFileManager::kMemoryRunsOutWriting, FaultySaveFileManager::kMemoryRunsOutRenaming }) {
		SCOPED_TRACE(fault == FaultySaveFileManager::kMemoryRunsOutWriting ? "writing" : "renaming");
		_saves->fault = fault;
		_engine->setPosition(99, 99);
		EXPECT_THROW(_engine->saveGameState(4, "new", false), std::bad_alloc);
		_saves->fault = FaultySaveFileManager::kNone;
		EXPECT_EQ(slotBytes(4), old);
		std::vector<std::string> entries;
		if (DIR *dir = opendir(host().saveDir().c_str())) {
			while (struct dirent *e = readdir(dir))
				if (strcmp(e->d_name, ".") && strcmp(e->d_name, ".."))
					entries.push_back(e->d_name);
			closedir(dir);
		}
		EXPECT_EQ(entries, std::vector<std::string>({ "testgame.004" }));
	}
	_engine->setPosition(0, 0);
	ASSERT_EQ(_engine->loadGameState(4).getCode(), Common::kNoError);
	EXPECT_EQ(_engine->position(), Common::Point(11, 22));
}

// A folder where the slot's file goes is told, naming the slot and why, and left as it is.
TEST_F(EngineSaves, ASaveWhereAFolderStandsSaysWhy) {
	const Common::String folder = host().saveDir() + "/testgame.005";
	ASSERT_EQ(0, mkdir(folder.c_str(), 0755));
	Common::Error e = _engine->saveGameState(5, "new", false);
	EXPECT_EQ(e.getCode(), Common::kWritingFailed);
	EXPECT_TRUE(e.getDesc().contains(folder) && e.getDesc().contains(strerror(EISDIR))) << e.getDesc().c_str();
	struct stat st;
	ASSERT_EQ(0, stat(folder.c_str(), &st));
	EXPECT_TRUE(S_ISDIR(st.st_mode));
	EXPECT_TRUE(_saves->listSavefiles("*").empty()) << "a temporary file was left";
	// Loading from it says so, once.
	e = _engine->loadGameState(5);
	EXPECT_EQ(e.getCode(), Common::kReadingFailed);
	EXPECT_EQ(e.getDesc(), "Reading data failed (Save file " + folder + " is not a regular file)");
}

// A save goes through a temporary file beside its slot's: one of the player's own that has the
// name it would take (a file or a folder) is left as it was, and the save is made all the same.
TEST_F(EngineSaves, ASaveLeavesAPlayersFileOfItsTemporaryNameAlone) {
	const Common::String folder = host().saveDir();
	const Common::Array<byte> mine = {'m', 'i', 'n', 'e'};
	// The names this run's save of slot 3 takes, in turn.
	const Common::String first = Common::String::format("testgame.003.%u.tmp", (unsigned)getpid());
	const Common::String second = Common::String::format("testgame.003.%u-1.tmp", (unsigned)getpid());
	{
		Common::ScopedPtr<Common::OutSaveFile> out(_saves->openForSaving(first, false));
		ASSERT_TRUE(out);
		out->write(mine.data(), mine.size());
		out->finalize();
	}
	ASSERT_EQ(0, mkdir((folder + "/" + second).c_str(), 0755));
	_engine->setPosition(12, 34);
	ASSERT_EQ(_engine->saveGameState(3, "beside mine", false).getCode(), Common::kNoError);
	Common::ScopedPtr<Common::InSaveFile> in(_saves->openForLoading(first));
	ASSERT_TRUE(in) << "the player's file was taken";
	Common::Array<byte> bytes((uint32)in->size());
	in->read(bytes.data(), bytes.size());
	EXPECT_EQ(bytes, mine);
	struct stat st;
	EXPECT_TRUE(stat((folder + "/" + second).c_str(), &st) == 0 && S_ISDIR(st.st_mode));
	EXPECT_EQ(_saves->listSavefiles("*").size(), 2u) << "a temporary file was left";
	_engine->setPosition(0, 0);
	ASSERT_EQ(_engine->loadGameState(3).getCode(), Common::kNoError);
	EXPECT_EQ(_engine->position(), Common::Point(12, 34));
}

// Two runs of the program save the same slot at the same moment. The other run (a child
// process) looks for its temporary name after this one has, and finishes its file before this
// one writes; it puts its file in the slot just before this one does. Each save is told as made,
// and the slot holds the later one whole, no temporary file of either left beside it.
TEST_F(EngineSaves, TwoRunsSavingOneSlotAtOnceEachPutTheirOwnFileInIt) {
	int toParent[2], toChild[2];
	ASSERT_EQ(0, pipe(toParent));
	ASSERT_EQ(0, pipe(toChild));
	const pid_t parent = getpid();
	pid_t child = -1;
	int status = -1;
	_saves->onStep = [&](const char *step, const Common::String &name) {
		char c = 0;
		if (getpid() != parent) {
			// The other run, its file finished: it waits for this run to finish its own.
			if (!strcmp(step, "rename") && (write(toParent[1], "r", 1) != 1 || read(toChild[0], &c, 1) != 1))
				_exit(3);
			return;
		}
		if (!strcmp(step, "open") && name.hasSuffix(".tmp") && child < 0) {
			// This run has found its temporary name free; the other run saves now.
			child = fork();
			if (child == 0) {
				_engine->setPosition(77, 88);
				const Common::Error e = _engine->saveGameState(4, "other run", false);
				_exit(e.getCode() == Common::kNoError ? 0 : 1);
			}
			EXPECT_EQ(1, read(toParent[0], &c, 1)) << "the other run did not reach its rename";
		} else if (!strcmp(step, "rename") && child > 0) {
			// The other run moves its file into the slot, then this one does.
			EXPECT_EQ(1, write(toChild[1], "g", 1));
			EXPECT_EQ(child, waitpid(child, &status, 0));
			child = 0;
		}
	};
	_engine->setPosition(11, 22);
	const Common::Error e = _engine->saveGameState(4, "this run", false);
	_saves->onStep = nullptr;
	if (child > 0)
		waitpid(child, &status, 0);
	ASSERT_EQ(child, 0) << "the other run did not save";
	EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other run's save failed";
	EXPECT_EQ(e.getCode(), Common::kNoError) << e.getDesc().c_str();
	EXPECT_EQ(_saves->listSavefiles("*"), Common::StringArray({ "testgame.004" })) << "a temporary file was left";
	_engine->setPosition(0, 0);
	ASSERT_EQ(_engine->loadGameState(4).getCode(), Common::kNoError);
	EXPECT_EQ(_engine->position(), Common::Point(11, 22));
	for (int fd : { toParent[0], toParent[1], toChild[0], toChild[1] })
		close(fd);
}

// A save into a slot the list showed free, from the host's save chooser or from an engine's own
// screen: another run of the program saves in that slot at the last moment, when this run's file
// is finished and about to take the slot. That save is kept, this one is told as not made, and
// no file of it is left. A slot the list showed holding a save is written over as asked.
TEST_F(EngineSaves, ASaveIntoAFreeSlotKeepsTheSaveAnotherRunPutThereLast) {
	const Common::Array<byte> other = { 'o', 't', 'h', 'e', 'r' };
	struct Case {
		const char *what;
		bool fromChooser;
		bool listedFree;
	};
	const Case cases[] = {
		{ "the engine's own screen", false, true },
		{ "the host's chooser", true, true },
		{ "the host's chooser, over a listed save", true, false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		const int slot = 6;
		_saves->removeSavefile(_engine->getSaveStateName(slot));
		if (!c.listedFree) {
			ASSERT_EQ(_engine->saveGameState(slot, "listed", false).getCode(), Common::kNoError);
		}
		_saves->onStep = [&](const char *step, const Common::String &) {
			if (!strcmp(step, "rename")) {
				_saves->onStep = nullptr;
				writeSlotFile(slot, other);
			}
		};
		GUI::MessageDialog::setHeadlessAnswer(0);
		g_gui.clearRecords();
		_engine->setPosition(5, 6);
		bool saved;
		if (c.fromChooser) {
			GUI::SaveLoadChooser::setScriptedChoice(slot, Common::U32String("mine"));
			saved = _engine->saveGameDialog();
			GUI::SaveLoadChooser::setScriptedChoice(-1);
		} else {
			saved = _engine->saveGameStateInFreeSlot(slot, "mine").getCode() == Common::kNoError;
		}
		_saves->onStep = nullptr;
		EXPECT_EQ(saved, !c.listedFree);
		if (c.listedFree) {
			EXPECT_EQ(slotBytes(slot), other);
			if (c.fromChooser) {
				ASSERT_EQ(g_gui.getErrorLog().size(), 1u);
				EXPECT_TRUE(g_gui.getErrorLog()[0].encode().contains("another save was made there"))
				    << g_gui.getErrorLog()[0].encode().c_str();
			}
		} else {
			_engine->setPosition(0, 0);
			ASSERT_EQ(_engine->loadGameState(slot).getCode(), Common::kNoError);
			EXPECT_EQ(_engine->position(), Common::Point(5, 6));
		}
		EXPECT_EQ(_saves->listSavefiles("*"), Common::StringArray({ _engine->getSaveStateName(slot) })) << "a temporary file was left";
	}
	GUI::MessageDialog::setHeadlessAnswer(-1);
}

// A slot shown free because its file is no save (cut short, another program's bytes) takes the
// save made there: that file is why the list showed the slot free, not a save another run made.
TEST_F(EngineSaves, ASaveIntoASlotShownFreeForItsDamagedFileTakesIt) {
	const int slot = 7;
	writeSlotFile(slot, Common::Array<byte>({ 'c', 'u', 't' }));
	_engine->setPosition(3, 4);
	ASSERT_EQ(_engine->saveGameStateInFreeSlot(slot, "mine").getCode(), Common::kNoError);
	_engine->setPosition(0, 0);
	ASSERT_EQ(_engine->loadGameState(slot).getCode(), Common::kNoError);
	EXPECT_EQ(_engine->position(), Common::Point(3, 4));
}

// A name longer than a save holds (a damaged header's carried into the name field) is told as
// the reason the save was not made; the slot keeps its file.
TEST_F(EngineSaves, ANameLongerThanASaveHoldsIsTheReasonGiven) {
	ASSERT_EQ(_engine->saveGameState(2, "kept", false).getCode(), Common::kNoError);
	const Common::Array<byte> old = slotBytes(2);
	const Common::String longest((uint32)SaveContainer::kMaxDescriptionBytes, ' ');
	ASSERT_EQ(_engine->saveGameState(3, longest, false).getCode(), Common::kNoError);
	const Common::Error e = _engine->saveGameState(2, longest + "x", false);
	EXPECT_EQ(e.getCode(), Common::kWritingFailed);
	EXPECT_TRUE(e.getDesc().contains("testgame.002") && e.getDesc().contains("name is longer")) << e.getDesc().c_str();
	EXPECT_EQ(slotBytes(2), old);
}

// The play time and the unpaused clock both stand still in a pause; a loaded game's play time
// does not set the clock back.
TEST_F(EngineSaves, PlayTimeCountsOnlyUnpausedTime) {
	_engine->setTotalPlayTime(0);
	const uint32 clock = _engine->getUnpausedMillis();
	host().advanceTime(1000);
	{
		PauseToken outer = _engine->pauseEngine();
		PauseToken copy = outer;
		EXPECT_TRUE(_engine->isPaused());
		host().advanceTime(500);
		EXPECT_EQ(_engine->getUnpausedMillis() - clock, 1000u);
		outer.clear();
		EXPECT_TRUE(_engine->isPaused());  // the copy still holds the pause
		host().advanceTime(300);
	}
	EXPECT_FALSE(_engine->isPaused());
	host().advanceTime(250);
	EXPECT_EQ(_engine->getTotalPlayTime(), 1250u);
	EXPECT_EQ(_engine->getUnpausedMillis() - clock, 1250u);
	_engine->setTotalPlayTime(61000);
	host().advanceTime(50);
	EXPECT_EQ(_engine->getUnpausedMillis() - clock, 1300u);
}

// A loaded game's play time counts on from what it was; one that passes the most a save's
// milliseconds hold stays there, in the game and in the save it makes, rather than starting
// again from a few.
TEST_F(EngineSaves, APlayTimePastTheMostASaveHoldsStaysAtTheMost) {
	struct Case {
		const char *what;
		uint32 loaded, played, expected;
		const char *shown;  // in the save lists: hours and minutes
	};
	const uint32 kHundredHours = 100u * 3600 * 1000;
	const Case cases[] = {
		{ "a game of 100 hours", kHundredHours - 5000, 5000, kHundredHours, "100:00" },
		{ "a game short of the most", 0xFFFFFFFFu - 5000, 1000, 0xFFFFFFFFu - 4000, "1193:02" },
		{ "a game reaching the most", 0xFFFFFFFFu - 5000, 5000, 0xFFFFFFFFu, "1193:02" },
		// 1,200 hours and more: the most the milliseconds hold, 1193 hours 2 minutes.
		{ "a game passing the most", 0xFFFFFFFFu - 1000, 5000, 0xFFFFFFFFu, "1193:02" },
		{ "a game at the most", 0xFFFFFFFFu, 60000, 0xFFFFFFFFu, "1193:02" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		_engine->setTotalPlayTime(c.loaded);
		host().advanceTime(c.played / 2);
		{
			PauseToken pause = _engine->pauseEngine();
			host().advanceTime(700);
		}
		host().advanceTime(c.played - c.played / 2);
		EXPECT_EQ(_engine->getTotalPlayTime(), c.expected);
		ASSERT_EQ(_engine->saveGameState(3, "long", false).getCode(), Common::kNoError);
		const SaveStateDescriptor shown = _meta.querySaveMetaInfos("testgame", 3);
		EXPECT_EQ(shown.getPlayTimeMSecs(), c.expected);
		EXPECT_EQ(shown.getPlayTime(), Common::U32String(c.shown));
	}
}

// A wait the game times on the unpaused clock, begun before the player loads a game from the
// host's menu, has had only the game's time before the menu when play goes on: a save made
// later in play does not end it at once, nor one made earlier make it run on for the difference.
TEST_F(EngineSaves, AWaitAcrossALoadFromTheMenuCountsOnlyTheGamesTime) {
	struct Case {
		const char *what;
		uint32 savedAt, playingAt;  // play times
	};
	const Case cases[] = {
		{ "a save made an hour later in play", 3660000, 60000 },
		{ "a save made an hour earlier in play", 60000, 3660000 },
	};
	GUI::SaveLoadChooser::setScriptedChoice(3);
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		_engine->setTotalPlayTime(c.savedAt);
		ASSERT_EQ(_engine->saveGameState(3, "saved", false).getCode(), Common::kNoError);
		_engine->setTotalPlayTime(c.playingAt);
		// A wait of 1,000 ms; the menu opens 400 ms in, and the chooser after it, each read
		// for 2 s.
		const uint32 start = _engine->getUnpausedMillis();
		host().advanceTime(400);
		{
			Testing::HeldDialogs menu(host().system(), 2000, "GlobalMenu.Load");
			_engine->openMainMenuDialog();
			EXPECT_EQ(menu.held, 2u);
		}
		EXPECT_EQ(_engine->getTotalPlayTime(), c.savedAt);
		EXPECT_EQ(_engine->getUnpausedMillis() - start, 400u);
		host().advanceTime(599);
		EXPECT_LT(_engine->getUnpausedMillis() - start, 1000u) << "the wait is not over";
		host().advanceTime(1);
		EXPECT_EQ(_engine->getUnpausedMillis() - start, 1000u) << "the wait is over";
	}
	GUI::SaveLoadChooser::setScriptedChoice(-1);
}

// A message the game shows (an engine's question, an error it reports) holds the game as the
// host's menu does: the clock of its waits and its sound stand still while the player reads it.
TEST_F(EngineSaves, AMessageTheGameShowsHoldsItsClock) {
	const uint32 start = _engine->getUnpausedMillis();
	host().advanceTime(300);
	{
		Testing::HeldDialogs reading(host().system(), 5000);
		GUI::MessageDialog message(Common::U32String("A question"));
		message.runModal();
		EXPECT_EQ(reading.held, 1u);
	}
	EXPECT_FALSE(_engine->isPaused());
	EXPECT_EQ(_engine->getUnpausedMillis() - start, 300u);
	host().advanceTime(200);
	EXPECT_EQ(_engine->getUnpausedMillis() - start, 500u);
}

TEST_F(EngineSaves, AutosaveUsesTheMetaEnginesSlot) {
	EXPECT_EQ(_engine->getAutosaveSlot(), 0);
	_engine->saveAutosaveIfEnabled();
	SaveStateList list = _meta.listSaves("testgame");
	ASSERT_EQ(list.size(), 1u);
	EXPECT_EQ(list[0].getSaveSlot(), 0);
	EXPECT_TRUE(list[0].isAutosave());
	EXPECT_TRUE(list[0].getWriteProtectedFlag());

	ConfMan.setInt("autosave_period", 0);
	_meta.removeSaveState("testgame", 0);
	_engine->saveAutosaveIfEnabled();
	EXPECT_TRUE(_meta.listSaves("testgame").empty());
}

// An autosave_period that is no whole number of seconds is told once a run, naming the key and
// the configuration file, and the autosaves go on at the default period.
TEST_F(EngineSaves, AnAutosavePeriodThatDoesNotReadIsToldAndKeepsTheAutosaves) {
	for (const char *value : { "often", "-5", "1.5", "" }) {
		SCOPED_TRACE(value);
		_engine.reset();
		_engine.reset(new SaveTestEngine());
		_meta.removeSaveState("testgame", 0);
		ConfMan.set("autosave_period", value);
		Testing::WarningLog log;
		_engine->saveAutosaveIfEnabled();
		_engine->saveAutosaveIfEnabled();
		SaveStateList list = _meta.listSaves("testgame");
		ASSERT_EQ(list.size(), 1u);
		EXPECT_TRUE(list[0].isAutosave());
		ASSERT_EQ(log.messages.size(), 1u);
		EXPECT_TRUE(log.messages[0].contains(host().configFile())) << log.messages[0].c_str();
		EXPECT_TRUE(log.messages[0].contains(Common::String("autosave_period \"") + value + "\"")) << log.messages[0].c_str();
	}
	// A whole number of seconds is no fault, and 0 still turns the autosaves off.
	for (const char *value : { "300", " 60", "0" }) {
		SCOPED_TRACE(value);
		_meta.removeSaveState("testgame", 0);
		ConfMan.set("autosave_period", value);
		Testing::WarningLog log;
		_engine->saveAutosaveIfEnabled();
		EXPECT_TRUE(log.messages.empty());
		EXPECT_EQ(_meta.listSaves("testgame").size(), strcmp(value, "0") == 0 ? 0u : 1u);
	}
}

// An autosave that fails keeps the autosave before it and is told on screen, naming its file,
// the first time in a run; the ones after are only logged, and the game goes on each time.
TEST_F(EngineSaves, AFailedAutosaveIsToldOnce) {
	_engine->setPosition(11, 22);
	_engine->saveAutosaveIfEnabled();
	const Common::Array<byte> old = slotBytes(0);
	ASSERT_FALSE(old.empty());
	Common::setQuietWarnings(true);
	for (FaultySaveFileManager::Fault fault : { FaultySaveFileManager::kOpenFails, FaultySaveFileManager::kWriteFailsAfter8Bytes }) {
		_saves->fault = fault;
		_engine->setPosition(99, 99);
		g_gui.clearRecords();
		_engine->saveAutosaveIfEnabled();
		_engine->saveAutosaveIfEnabled();
		const Common::U32StringArray &told = g_gui.getErrorLog();
		if (fault == FaultySaveFileManager::kOpenFails) {
			ASSERT_EQ(told.size(), 1u);
			EXPECT_TRUE(Common::String(told[0]).contains("testgame.000")) << Common::String(told[0]).c_str();
		} else {
			EXPECT_TRUE(told.empty());
		}
		EXPECT_EQ(_engine->position(), Common::Point(99, 99));
		_saves->fault = FaultySaveFileManager::kNone;
		EXPECT_EQ(slotBytes(0), old);
	}
	Common::setQuietWarnings(false);
	// A new run tells it again.
	_engine.reset();
	_engine.reset(new SaveTestEngine());
	_saves->fault = FaultySaveFileManager::kOpenFails;
	g_gui.clearRecords();
	Common::setQuietWarnings(true);
	_engine->saveAutosaveIfEnabled();
	Common::setQuietWarnings(false);
	_saves->fault = FaultySaveFileManager::kNone;
	EXPECT_EQ(g_gui.getErrorLog().size(), 1u);
}

// What the autosave slot holds that is no autosave is kept: a save the player made there
// (through a game's own save screen), or a file that does not read as a saved game at all
// (damaged, cut short, made by a later version of the container, another program's file of that
// name). The autosave is skipped and told on screen once a run, naming the file, and the game
// goes on; an autosave there is replaced by the next.
TEST_F(EngineSaves, AnAutosaveKeepsWhatItsSlotHoldsThatIsNoAutosave) {
	_engine->setPosition(11, 22);
	ASSERT_EQ(_engine->saveGameState(0, "Mine", false).getCode(), Common::kNoError);
	const Common::Array<byte> mine = slotBytes(0);
	Common::Array<byte> later = mine, cut(mine.begin(), mine.begin() + 12), damaged = mine;
	later[5] = SaveContainer::kVersion + 1;
	damaged[0] ^= 0xFF;
	const char text[] = "notes of another program";
	const struct {
		const char *what;
		Common::Array<byte> bytes;
	} cases[] = {
		{ "the player's save", mine },
		{ "a later version's save", later },
		{ "a save cut short", cut },
		{ "a damaged save", damaged },
		{ "another program's file", Common::Array<byte>(text, text + sizeof(text) - 1) },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		_engine.reset();
		_engine.reset(new SaveTestEngine());
		writeSlotFile(0, c.bytes);
		_engine->setPosition(99, 99);
		g_gui.clearRecords();
		Common::setQuietWarnings(true);
		_engine->saveAutosaveIfEnabled();
		_engine->saveAutosaveIfEnabled();
		Common::setQuietWarnings(false);
		EXPECT_EQ(slotBytes(0), c.bytes);
		const Common::U32StringArray &told = g_gui.getErrorLog();
		ASSERT_EQ(told.size(), 1u);
		EXPECT_TRUE(Common::String(told[0]).contains("testgame.000")) << Common::String(told[0]).c_str();
		EXPECT_EQ(_engine->position(), Common::Point(99, 99));
	}

	ASSERT_TRUE(_meta.removeSaveState("testgame", 0));
	_engine->saveAutosaveIfEnabled();
	const Common::Array<byte> first = slotBytes(0);
	_engine->setPosition(33, 44);
	_engine->saveAutosaveIfEnabled();
	EXPECT_NE(slotBytes(0), first);
	ASSERT_EQ(_engine->loadGameState(0).getCode(), Common::kNoError);
	EXPECT_EQ(_engine->position(), Common::Point(33, 44));
}

TEST_F(EngineSaves, SyncSoundSettingsAppliesTheVolumeKeys) {
	ConfMan.setInt("music_volume", 100);
	ConfMan.setInt("sfx_volume", 300);  // clamped to the mixer's full volume
	ConfMan.setInt("speech_volume", 17);
	_engine->syncSoundSettings();
	Audio::Mixer *mixer = host().mixer();
	struct Case {
		Audio::Mixer::SoundType type;
		int volume;
	};
	const Case cases[] = {
		{ Audio::Mixer::kMusicSoundType, 100 },
		{ Audio::Mixer::kSFXSoundType, 256 },
		{ Audio::Mixer::kPlainSoundType, 256 },
		{ Audio::Mixer::kSpeechSoundType, 17 },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(mixer->getVolumeForSoundType(c.type), c.volume) << "type " << c.type;
		EXPECT_FALSE(mixer->isSoundTypeMuted(c.type)) << "type " << c.type;
	}
	ConfMan.setBool("mute", true);
	_engine->syncSoundSettings();
	for (const Case &c : cases)
		EXPECT_TRUE(mixer->isSoundTypeMuted(c.type)) << "type " << c.type;
}

// A game started with the player's volumes and mute in its configuration plays with them from
// its first sound, without waiting for the options dialog.
TEST_F(EngineSaves, AnEngineStartsWithTheConfiguredVolumesAndMute) {
	Audio::Mixer *mixer = host().mixer();
	_engine.reset();
	ConfMan.setInt("music_volume", 40);
	ConfMan.setInt("speech_volume", 90);
	ConfMan.setBool("mute", true);
	_engine.reset(new SaveTestEngine());
	EXPECT_EQ(mixer->getVolumeForSoundType(Audio::Mixer::kMusicSoundType), 40);
	EXPECT_EQ(mixer->getVolumeForSoundType(Audio::Mixer::kSpeechSoundType), 90);
	for (Audio::Mixer::SoundType type : { Audio::Mixer::kMusicSoundType, Audio::Mixer::kSFXSoundType,
	                                      Audio::Mixer::kPlainSoundType, Audio::Mixer::kSpeechSoundType })
		EXPECT_TRUE(mixer->isSoundTypeMuted(type)) << "type " << type;
}

TEST_F(EngineSaves, QuitRequestsReachShouldQuit) {
	EXPECT_FALSE(Engine::shouldQuit());
	Engine::quitGame();
	EXPECT_TRUE(Engine::shouldQuit());
	Engine::resetQuitState();
	EXPECT_FALSE(Engine::shouldQuit());

	struct Case {
		Common::EventType type;
		bool toLauncher;
	};
	const Case cases[] = { { Common::EVENT_QUIT, false }, { Common::EVENT_RETURN_TO_LAUNCHER, true } };
	for (const Case &c : cases) {
		Engine::resetQuitState();
		Common::Event ev;
		ev.type = c.type;
		host().system().queueEvent(ev);
		Common::Event polled;
		while (g_system->getEventManager()->pollEvent(polled) && polled.type != c.type) {
		}
		EXPECT_TRUE(Engine::shouldQuit()) << c.type;
		EXPECT_EQ(Engine::shouldReturnToLauncher(), c.toLauncher) << c.type;
	}
}

// Counts its own destruction.
class CountedDebugger : public GUI::Debugger {
public:
	explicit CountedDebugger(int &deleted) : _deleted(deleted) {}
	~CountedDebugger() override { _deleted++; }

private:
	int &_deleted;
};

TEST_F(EngineSaves, EngineOwnsItsDebugger) {
	int deleted = 0;
	CountedDebugger *first = new CountedDebugger(deleted);
	_engine->setDebugger(first);
	_engine->setDebugger(first);  // handing the same console again keeps it
	EXPECT_EQ(deleted, 0);
	EXPECT_EQ(_engine->getDebugger(), first);
	_engine->setDebugger(new CountedDebugger(deleted));  // a replacement frees the old one
	EXPECT_EQ(deleted, 1);
	_engine.reset();
	EXPECT_EQ(deleted, 2);
}

TEST_F(EngineSaves, ConsoleKeyOpensTheEnginesConsoleAtOnce) {
	int deleted = 0;
	CountedDebugger *console = new CountedDebugger(deleted);
	_engine->setDebugger(console);
	Common::EventManager *events = g_system->getEventManager();
	Common::Event key;
	key.type = Common::EVENT_KEYDOWN;
	key.kbd = Common::KeyState(Common::KEYCODE_d, 'd', Common::KBD_CTRL | Common::KBD_ALT);
	events->addEvent(key);
	key.kbd = Common::KeyState(Common::KEYCODE_a, 'a');
	events->addEvent(key);

	Common::Event got;
	ASSERT_TRUE(events->pollEvent(got));
	EXPECT_EQ(got.kbd.keycode, Common::KEYCODE_a);  // the console key itself is not delivered
	EXPECT_TRUE(console->isActive());

	// Without a console the key is an ordinary key again.
	_engine->setDebugger(nullptr);
	EXPECT_EQ(deleted, 1);
	key.kbd = Common::KeyState(Common::KEYCODE_d, 'd', Common::KBD_CTRL | Common::KBD_ALT);
	events->addEvent(key);
	ASSERT_TRUE(events->pollEvent(got));
	EXPECT_EQ(got.kbd.keycode, Common::KEYCODE_d);
}

} // End of anonymous namespace

// A folder of saves each named with the longest description a save holds: the save chooser
// holds each description once (the list's lines only the start that a line can show), so that
// its memory stays within a small multiple of the saves' bytes, and a save chosen in it keeps
// its whole name.
TEST_F(EngineSaves, TheChooserOfManySavesWithTheLongestNamesHoldsEachNameOnce) {
	if (!Testing::HeapPeak::available())
		GTEST_SKIP() << "heap counts need the sanitizer build";
	const int kSaves = 200;
	uint64 fileBytes = 0;
	ExtendedSavegameHeader h;
	h.engineId = "testrect";
	for (int slot = 0; slot < kSaves; slot++) {
		h.description = Common::String(std::string(SaveContainer::kMaxDescriptionBytes, (char)('a' + slot % 26)).c_str());
		Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
		ASSERT_TRUE(SaveContainer::writeHeader(out, h));
		writeSlotFile(slot, Common::Array<byte>(out.getData(), (uint32)out.size()));
		fileBytes += out.size();
	}
	host().system().initSize(320, 200);
	for (bool saveMode : { false, true }) {
		SCOPED_TRACE(saveMode ? "save" : "load");
		size_t peak = Testing::heapPeakOf([&] {
			GUI::SaveLoadChooserDialog dialog(Common::U32String("Choose"), Common::U32String("OK"), saveMode, &_meta, "testgame");
			dialog.reflowLayout(320, 200);
			ASSERT_GE(dialog.getSlots().size(), (uint)kSaves);
			const GUI::ListWidget *list = dynamic_cast<const GUI::ListWidget *>(dialog.findWidget("SaveLoadChooser.List"));
			ASSERT_TRUE(list);
			const Common::U32String &line = list->getList()[7];
			EXPECT_EQ(Common::String(line.substr(0, 6)), Common::String("7. hhh"));
			dialog.choose(7, dialog.getSlots()[7].getDescription());
			EXPECT_EQ(dialog.getDescription().size(), SaveContainer::kMaxDescriptionBytes);
		});
		// Four bytes a character held once, and a little besides.
		EXPECT_LT(peak, 5 * fileBytes);
	}
}
