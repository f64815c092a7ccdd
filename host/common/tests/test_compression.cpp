/*
 * Checks the checksum routines, the deflate, DCL and PowerPacker unpackers and the loader of
 * engine data files. Sample bytes are packed, by deflateBuffer or by the test packers, unpacked
 * again and compared; the same packed blocks are then cut and altered to see that the unpackers
 * refuse them or at least return. Results come back either as caller-sized buffers, as malloc'd
 * blocks the test frees, or as streams that readAll consumes. The EngineData tests work through
 * the global SearchMan, which their fixture empties before and after each test.
 */
#include "common/compression/dcl.h"
#include "common/compression/deflate.h"
#include "common/compression/powerpacker.h"
#include "common/archive.h"
#include "common/config-manager.h"
#include "common/crc.h"
#include "common/engine-data.h"
#include "common/memstream.h"
#include "fixture_files.h"
#include "format_writers.h"
#include "testing/heap_peak.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace FormatWriters;

namespace {

std::string readAll(Common::SeekableReadStream *s) {
	Common::ScopedPtr<Common::SeekableReadStream> owned(s);
	if (!s)
		return "<none>";
	return s->readFixedString((uint32)s->size()).str();
}

// Cuts and damages of a packed block, for the "never reads outside, always answers" tables: every
// prefix, and single-byte changes spread over the block.
std::vector<Bytes> damagedVariants(const Bytes &packed) {
	std::vector<Bytes> out;
	// Starts at the empty prefix and stops one byte short of the whole block, so none of these
	// variants is the intact input. The tests rely on this when they treat a success as proof that
	// the block was not cut.
	for (size_t n = 0; n < packed.size(); n++)
		out.push_back(Bytes(packed.begin(), packed.begin() + n));
	for (size_t i = 0; i < packed.size(); i++) {
		Bytes b = packed;
		// The mask moves on with the index: byte 0 is xored with 0x5A, byte 1 with 0x5B, so
		// different bits are hit along the block.
		b[i] ^= (byte)(0x5A + i);
		out.push_back(b);
	}
	return out;
}

// ---------------------------------------------------------------------------------------------

TEST(Checksums, CheckValuesAndRunningUpdates) {
	const std::string check = "123456789";
	const byte *c = (const byte *)check.data();
	EXPECT_EQ(Common::CRC32::checksum(c, 9), 0xCBF43926u);
	EXPECT_EQ(Common::CRC32::checksum(c, 0), 0u);
	// The running value starts at 0 and each call's result feeds the next, so 4 bytes and then 5
	// must give the same value as all 9 at once.
	EXPECT_EQ(Common::CRC32::update(Common::CRC32::update(0, c, 4), c + 4, 5), 0xCBF43926u);
	EXPECT_EQ(Common::CRC16::checksum(c, 9), 0x29B1);
	// The third argument is the starting value. With 0 the same nine bytes give 0x31C3 instead of
	// the default's 0x29B1, and the next check passes the checksum of the first 3 bytes there to
	// go on with the other 6.
	EXPECT_EQ(Common::CRC16::checksum(c, 9, 0), 0x31C3);
	EXPECT_EQ(Common::CRC16::checksum(c + 3, 6, Common::CRC16::checksum(c, 3)), 0x29B1);
}

// ---------------------------------------------------------------------------------------------

TEST(Deflate, ZlibAndRawDataRoundTripAndMustFillTheOutputExactly) {
	// The empty buffer is a case of its own: packing nothing must still give data that unpacks
	// successfully to length 0.
	for (const Bytes &data : {sampleText(5000, 1), sampleNoise(700, 2), Bytes()}) {
		Common::Array<byte> z, raw;
		ASSERT_TRUE(Common::deflateBuffer(z, data.data(), (uint32)data.size(), Common::kDeflateZlib));
		ASSERT_TRUE(Common::deflateBuffer(raw, data.data(), (uint32)data.size(), Common::kDeflateRaw));

		Bytes out(data.size() + 10, 0xEE);
		// The length goes in as the room available and comes out as the bytes written. Ten spare
		// bytes are allowed here, unlike in the headerless form below, which must fill its output
		// exactly.
		uint32 len = (uint32)out.size();
		ASSERT_TRUE(Common::inflateZlib(out.data(), &len, z.data(), z.size()));
		EXPECT_EQ(len, data.size());
		EXPECT_TRUE(std::equal(data.begin(), data.end(), out.begin()));

		// For 5000 bytes of data, a capacity of 5000 succeeds while 5001 and 4999 both fail. Empty
		// data has no smaller capacity, so its "too small" row repeats capacity 0 and expects
		// success.
		struct Case {
			const char *what;
			uint32 capacity;
			bool ok;
		} cases[] = {
			{"exact", (uint32)data.size(), true},
			{"room for more", (uint32)data.size() + 1, false},
			{"too small", data.empty() ? 0u : (uint32)data.size() - 1, data.empty()},
		};
		for (const Case &c : cases) {
			// The four extra bytes keep dst[c.capacity] a valid guard byte even when the capacity
			// is 0.
			Bytes dst(c.capacity + 4, 0xEE);
			EXPECT_EQ(Common::inflateZlibHeaderless(dst.data(), c.capacity, raw.data(), raw.size()), c.ok) << c.what << " " << data.size();
			// Never written beyond the capacity.
			EXPECT_EQ(dst[c.capacity], 0xEE) << c.what;
			if (c.ok) {
				EXPECT_TRUE(std::equal(data.begin(), data.end(), dst.begin())) << c.what;
			}
		}
	}
}

TEST(Deflate, DamagedAndTruncatedDataFails) {
	Bytes data = sampleText(3000, 3);
	Common::Array<byte> raw, z;
	Common::deflateBuffer(raw, data.data(), (uint32)data.size(), Common::kDeflateRaw);
	Common::deflateBuffer(z, data.data(), (uint32)data.size(), Common::kDeflateZlib);
	Bytes out(data.size());
	for (const Bytes &bad : damagedVariants(Bytes(raw.begin(), raw.end()))) {
		// Raw deflate carries no checksum, so an altered literal can go unnoticed and failure
		// can't be demanded for every variant. A cut, though, loses part of the final block's end
		// and must fail.
		bool ok = Common::inflateZlibHeaderless(out.data(), (uint32)out.size(), bad.data(), (uint32)bad.size());
		// A change may still decode to the right length; it then must not have been a cut.
		if (ok) {
			EXPECT_EQ(bad.size(), raw.size());
		}
	}
	for (size_t n = 0; n < z.size(); n++) {
		// Set again in each round because inflateZlib takes the length as input and may overwrite
		// it. The longest cuts lose only part of the trailing checksum, and those must fail too.
		uint32 len = (uint32)out.size();
		EXPECT_FALSE(Common::inflateZlib(out.data(), &len, z.data(), (uint32)n)) << n;
	}
	// The zlib checksum catches a changed byte in the last block's literals.
	Common::Array<byte> zz = z;
	// The last byte belongs to the Adler-32 value that ends zlib data, so the deflate data before
	// it stays whole and just the comparison of checksums can fail.
	zz[zz.size() - 1] ^= 1;
	uint32 len = (uint32)out.size();
	EXPECT_FALSE(Common::inflateZlib(out.data(), &len, zz.data(), zz.size()));
}

// Raw deflate data of unknown length, inflated from a stream into a stream.
TEST(Deflate, RawDataOfUnknownLengthInflatesWhole) {
	struct Result {
		bool ok;
		Bytes out;
	};
	// Copies the bytes into the result before returning, since the dynamic stream frees its buffer
	// when it goes out of scope. Whatever was written before a failure is kept in r.out as well.
	auto inflateStream = [](const Bytes &src) {
		Common::MemoryReadStream in(src.data(), (uint32)src.size());
		Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
		Result r;
		r.ok = Common::inflateZlibHeaderless(&out, &in);
		r.out.assign(out.getData(), out.getData() + out.size());
		return r;
	};
	auto rawOf = [](const Bytes &data, int level) {
		Common::Array<byte> raw;
		Common::deflateBuffer(raw, data.data(), (uint32)data.size(), Common::kDeflateRaw, level);
		return Bytes(raw.begin(), raw.end());
	};
	// Larger than the reader's buffers both ways, and much larger inflated than packed.
	const Bytes zeros(300000, 0);
	for (const Bytes &data : {sampleText(5000, 1), sampleNoise(70000, 2), zeros, Bytes()}) {
		// Level 0 stores the data without compressing it, so the packed side is as long as the
		// input; level 9 shrinks the zeros to a small fraction, so nearly all the work is on the
		// output side.
		for (int level : {0, 9}) {
			Bytes raw = rawOf(data, level);
			Result r = inflateStream(raw);
			EXPECT_TRUE(r.ok) << data.size() << " " << level;
			EXPECT_EQ(r.out, data) << data.size() << " " << level;
			// What follows the deflate data is not used.
			raw.push_back(0x55);
			EXPECT_TRUE(inflateStream(raw).ok) << data.size() << " " << level;
		}
	}
	const Bytes raw = rawOf(sampleText(3000, 3), 9);
	for (size_t n = 0; n < raw.size(); n++)
		EXPECT_FALSE(inflateStream(Bytes(raw.begin(), raw.begin() + n)).ok) << "cut at " << n;
	for (const Bytes &bad : damagedVariants(raw))
		inflateStream(bad); // answers, whatever the damage
	// Missing streams are answered with false rather than dereferenced.
	EXPECT_FALSE(Common::inflateZlibHeaderless(nullptr, nullptr));

	// A destination that refuses the bytes fails the inflation.
	byte small[10];
	Common::MemoryWriteStream full(small, sizeof(small));
	const Bytes text = rawOf(sampleText(100, 4), 9);
	Common::MemoryReadStream in(text.data(), (uint32)text.size());
	EXPECT_FALSE(Common::inflateZlibHeaderless(&full, &in));
}

TEST(Deflate, GzipStreamsAreWrappedOthersPassThroughDamagedOnesFail) {
	Bytes data = sampleText(4000, 4);
	Common::Array<byte> gz;
	ASSERT_TRUE(Common::deflateBuffer(gz, data.data(), (uint32)data.size(), Common::kDeflateGzip));

	// The stream is told to dispose of its buffer, so it gets a malloc'd copy of its own and the
	// Bytes passed in may be a temporary. The extra byte keeps the allocation from being of size 0
	// when b is empty.
	auto streamOf = [](const Bytes &b) {
		byte *copy = (byte *)malloc(b.size() + 1);
		memcpy(copy, b.data(), b.size());
		return new Common::MemoryReadStream(copy, (uint32)b.size(), DisposeAfterUse::YES);
	};
	EXPECT_EQ(readAll(Common::wrapCompressedReadStream(streamOf(Bytes(gz.begin(), gz.end())))), toString(data));

	// Data that isn't gzip comes back as the very same pointer, so the scoped pointer here remains
	// the one owner. Wrapping that result in a second owner would delete the stream twice.
	Common::ScopedPtr<Common::SeekableReadStream> plain(streamOf(toBytes("plain bytes")));
	EXPECT_EQ(Common::wrapCompressedReadStream(plain.get()), plain.get());
	EXPECT_EQ(Common::wrapCompressedReadStream(nullptr), nullptr);

	// Gzip data ends in eight bytes, the CRC-32 and then the unpacked length, both low byte first.
	// Dropping 3 leaves the CRC but one byte of the length; size - 6 falls inside the CRC, and
	// size - 1 is the top byte of the length, where flipping the low bit shifts the value by 2^24.
	Bytes truncated(gz.begin(), gz.end() - 3);
	Bytes badCrc(gz.begin(), gz.end());
	badCrc[badCrc.size() - 6] ^= 0xFF;
	Bytes badLength(gz.begin(), gz.end());
	badLength[badLength.size() - 1] ^= 0x01;
	for (const Bytes &bad : {truncated, badCrc, badLength, Bytes{0x1F, 0x8B}})
		EXPECT_EQ(Common::wrapCompressedReadStream(streamOf(bad)), nullptr);
}

// ---------------------------------------------------------------------------------------------

TEST(DCL, KnownVectorUnpacks) {
	// A short binary-mode block with a 1024-byte dictionary: two literals, then matches.
	const byte packed[] = {0x00, 0x04, 0x82, 0x24, 0x25, 0x8F, 0x80, 0x7F};
	const std::string expected = "AIAIAIAIAIAIA";
	byte out[13];
	ASSERT_TRUE(Common::decompressDCL(packed, sizeof(packed), out, 13));
	EXPECT_EQ(std::string((const char *)out, 13), expected);
	byte more[14];
	// One 14-byte buffer serves both calls. The size asked for has to match the data exactly, so
	// one byte more and one byte less are both refused.
	EXPECT_FALSE(Common::decompressDCL(packed, sizeof(packed), more, 14)) << "the data ends before 14 bytes";
	EXPECT_FALSE(Common::decompressDCL(packed, sizeof(packed), more, 12)) << "13 bytes do not fit in 12";
}

TEST(DCL, EveryModeAndDictionarySizeRoundTrips) {
	Bytes text = sampleText(9000, 5);
	// Far repeats that only a larger dictionary reaches, and short length-2 matches.
	Bytes far = sampleNoise(3000, 6);
	// Repeats the first 600 bytes at a distance of 3000. Dictionary bits 4, 5 and 6 stand for
	// 1024, 2048 and 4096 bytes, so the repeat is within reach at 6 alone.
	Bytes tail(far.begin(), far.begin() + 600);
	far.insert(far.end(), tail.begin(), tail.end());
	// "ab" comes back every four bytes with different letters between, which leaves nothing longer
	// than two bytes to match.
	Bytes pairs = toBytes("abxyabqqabzzab");
	for (const Bytes *data : {&text, &far, &pairs}) {
		for (bool ascii : {false, true}) {
			for (uint dictBits : {4u, 5u, 6u}) {
				SCOPED_TRACE(testing::Message() << "size " << data->size() << " ascii " << ascii << " dict " << dictBits);
				Bytes packed = implodeDCL(*data, ascii, dictBits);
				Bytes out(data->size());
				ASSERT_TRUE(Common::decompressDCL(packed.data(), (uint32)packed.size(), out.data(), (uint32)out.size()));
				EXPECT_EQ(out, *data);
				// The stream forms.
				Common::MemoryReadStream src(packed.data(), (uint32)packed.size());
				// The stream form needs the packed size as well as the unpacked one. It returns a
				// new stream, which readAll deletes, while src stays with the test.
				EXPECT_EQ(readAll(Common::decompressDCL(&src, (uint32)packed.size(), (uint32)data->size())), toString(*data));
			}
		}
	}
	Bytes textPacked = implodeDCL(text, true, 6);
	EXPECT_LT(textPacked.size(), text.size() / 2) << "text compresses";
}

TEST(DCL, BadHeadersDistancesAndCutsFail) {
	Bytes data = sampleText(2000, 7);
	Bytes packed = implodeDCL(data, true, 5);
	Bytes out(data.size());
	struct Case {
		const char *what;
		Bytes packed;
	} cases[] = {
		{"literal mode 2", {2, 4, 0, 0}},
		{"dictionary bits 3", {0, 3, 0, 0}},
		{"dictionary bits 7", {0, 7, 0, 0}},
		{"no header", {0}},
		// Binary mode: a match (bit 1; length 3: code 00 sent inverted as 11; distance code 00 sent
		// as 11 and four low bits 0000, so distance 1) before any output.
		{"distance before the start", {0, 4, 0x1F, 0x00}},
	};
	for (const Case &c : cases)
		EXPECT_FALSE(Common::decompressDCL(c.packed.data(), (uint32)c.packed.size(), out.data(), (uint32)out.size())) << c.what;
	for (size_t n = 0; n < packed.size(); n++)
		EXPECT_FALSE(Common::decompressDCL(packed.data(), (uint32)n, out.data(), (uint32)out.size())) << "cut at " << n;
	// Nothing is expected of the result: the format has no checksum, so altered literals may
	// unpack to the right length. The loop is there for the calls to return.
	for (const Bytes &bad : damagedVariants(packed))
		Common::decompressDCL(bad.data(), (uint32)bad.size(), out.data(), (uint32)out.size());
	// Holds ten bytes while the call announces the full packed size; a short read must give null,
	// not a partly filled stream.
	Common::MemoryReadStream shortSource(packed.data(), 10);
	EXPECT_EQ(Common::decompressDCL(&shortSource, (uint32)packed.size(), (uint32)data.size()), nullptr);
	// Sizes from damaged headers: more packed bytes than exist, more output than data can give.
	Common::MemoryReadStream whole(packed.data(), (uint32)packed.size());
	EXPECT_EQ(Common::decompressDCL(&whole, 0xFFFFFFF0u, (uint32)data.size()), nullptr);
	// The refused call may have moved the position. Without the rewind the next call could fail
	// for lack of input and say nothing about the output size.
	whole.seek(0);
	EXPECT_EQ(Common::decompressDCL(&whole, (uint32)packed.size(), 0xFFFFFFF0u), nullptr);
}

// ---------------------------------------------------------------------------------------------

TEST(PowerPacker, BlocksFromTheTestPackerUnpack) {
	const byte efficient[4] = {9, 10, 12, 13};
	const byte narrow[4] = {4, 5, 6, 7};
	// Every 97th byte is replaced, at 0, 97, 194 and so on, which breaks the long run into
	// stretches of at most 96 equal bytes.
	Bytes runs(3000, 'x');
	for (size_t i = 0; i < runs.size(); i += 97)
		runs[i] = (byte)i;
	for (const byte *widths : {efficient, narrow}) {
		for (const Bytes &data : {sampleText(6000, 8), sampleNoise(500, 9), runs, toBytes("a"), toBytes("abababababab")}) {
			SCOPED_TRACE(testing::Message() << "size " << data.size() << " width0 " << (int)widths[0]);
			Bytes packed = packPowerPacker(data, widths);
			// Starts at a value none of the samples has as its length, so the comparison below
			// shows that unpackBuffer set it.
			uint32 outLen = 12345;
			// The returned block belongs to the caller and is released with free, not delete.
			byte *out = Common::PowerPackerStream::unpackBuffer(packed.data(), (uint32)packed.size(), outLen);
			ASSERT_NE(out, nullptr);
			EXPECT_EQ(outLen, data.size());
			EXPECT_EQ(Bytes(out, out + outLen), data);
			free(out);

			Common::MemoryReadStream src(packed.data(), (uint32)packed.size());
			Common::PowerPackerStream stream(src);
			EXPECT_TRUE(stream.isValid());
			EXPECT_EQ(stream.readFixedString((uint32)stream.size()).str(), toString(data));
		}
	}
}

// A size field beyond what the packed bits can fill sets nothing aside for it.
TEST(PowerPacker, ASizeBeyondWhatTheBitsFillIsRefusedBeforeItsBuffer) {
	const byte widths[4] = {9, 10, 12, 13};
	Bytes claim = toBytes("PP20");
	claim.insert(claim.end(), widths, widths + 4);
	for (int i = 0; i < 40; i++)
		claim.push_back(0xFF); // matches of the longest count
	// A block ends in a three-byte size, high byte first, and one more byte. Here the size reads
	// 0xFFFFFF, or 16777215, against only 40 bytes of packed bits.
	claim.insert(claim.end(), {0xFF, 0xFF, 0xFF, 0}); // 16 MB
	// Created right before the call it measures. Where measuring isn't available, the null result
	// and the zero length are still checked.
	Testing::HeapPeak peak;
	uint32 len = 99;
	byte *out = Common::PowerPackerStream::unpackBuffer(claim.data(), (uint32)claim.size(), len);
	EXPECT_EQ(out, nullptr);
	EXPECT_EQ(len, 0u);
	free(out);
	if (Testing::HeapPeak::available()) {
		EXPECT_LT(peak.bytes(), 65536u);
	}
	// A long run, packed as densely as the test packer can, is read.
	Bytes runs(20000, 'x');
	// The counterpart to the refusal: the limit on a claimed size must not be so tight that it
	// turns away a genuine block with a very high packing ratio.
	Bytes packed = packPowerPacker(runs, widths);
	out = Common::PowerPackerStream::unpackBuffer(packed.data(), (uint32)packed.size(), len);
	ASSERT_NE(out, nullptr);
	EXPECT_EQ(Bytes(out, out + len), runs);
	free(out);
}

TEST(PowerPacker, InconsistentBlocksGiveNothing) {
	const byte widths[4] = {9, 10, 12, 13};
	Bytes data = sampleText(1500, 10);
	Bytes packed = packPowerPacker(data, widths);
	auto unpack = [](const Bytes &b, uint32 &len) {
		return Common::PowerPackerStream::unpackBuffer(b.data(), (uint32)b.size(), len);
	};
	Bytes wrongMagic = packed;
	wrongMagic[3] = '1';
	Bytes zeroWidth = packed;
	zeroWidth[4] = 0;
	Bytes longer = packed; // claims one byte more than the bits give
	// The size's low byte is second from the end. For 1500 bytes, 0x5DC becomes 0x5DD, or 1501,
	// without a carry.
	longer[packed.size() - 2]++;
	Bytes zeroSize = packed;
	zeroSize[packed.size() - 4] = zeroSize[packed.size() - 3] = zeroSize[packed.size() - 2] = 0;
	struct Case {
		const char *what;
		Bytes block;
	} cases[] = {
		{"wrong magic", wrongMagic},
		{"offset width 0", zeroWidth},
		{"size larger than the data", longer},
		{"size 0", zeroSize},
		{"header only", toBytes("PP20")},
	};
	for (const Case &c : cases) {
		// Preset to 99 so that the check for 0 shows the length is written on failure too, not
		// left as it was.
		uint32 len = 99;
		byte *out = unpack(c.block, len);
		EXPECT_EQ(out, nullptr) << c.what;
		EXPECT_EQ(len, 0u) << c.what;
		// Freeing null does nothing, and if the expectation above fails the test goes on, so an
		// unexpected block is still released.
		free(out);
	}
	for (const Bytes &bad : damagedVariants(packed)) {
		uint32 len;
		byte *out = unpack(bad, len);
		if (out) {
			// The size is read from the altered block, not from the original, because the change
			// may have hit the size field itself. An accepted block must give exactly the length
			// it claims.
			EXPECT_EQ(len, READ_BE_UINT24(&bad[bad.size() - 4]));
		}
		free(out);
	}
	uint32 len = 7;
	EXPECT_EQ(Common::PowerPackerStream::unpackBuffer(nullptr, 0, len), nullptr);
}

// ---------------------------------------------------------------------------------------------

class EngineData : public ::testing::Test {
protected:
	// SearchMan is global, and the tests register archives under the same names "game" and "data".
	// Clearing on both sides keeps one test's archives from serving or blocking the next.
	void SetUp() override { SearchMan.clear(); }
	void TearDown() override { SearchMan.clear(); }

	// Builds a whole engine data file in memory: the header with id and version, followed directly
	// by a zip holding the members.
	static Bytes dataFile(const std::string &id, uint16 major, uint16 minor, const std::vector<ZipMember> &members) {
		Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
		Common::writeEngineDataHeader(out, Common::String(id.c_str()), major, minor);
		Bytes b(out.getData(), out.getData() + out.size());
		Bytes zip = writeZip(members);
		b.insert(b.end(), zip.begin(), zip.end());
		return b;
	}
};

TEST_F(EngineData, AMatchingFileServesItsMembersUnderTheNameData) {
	MemoryArchive *files = new MemoryArchive();
	files->put("qex.dat", dataFile("qex", 1, 2, {{"gallery/MOVIES.TXT", toBytes("intro\nend\n"), true}, {"x.bin", toBytes("xyz"), false}}));
	SearchMan.add("game", files, 0);
	// Starts with text in it to show that a successful load empties the message.
	Common::U32String msg("stale");
	// The id matches in any case, "QEX" against the file's "qex", and a file of version 1.2
	// satisfies a request for 1.0.
	ASSERT_TRUE(Common::load_engine_data("qex.dat", "QEX", 1, 0, msg));
	EXPECT_TRUE(msg.empty());
	ASSERT_TRUE(SearchMan.hasArchive("data"));
	EXPECT_EQ(readAll(SearchMan.createReadStreamForMember("gallery/movies.txt")), "intro\nend\n");
	EXPECT_EQ(readAll(SearchMan.createReadStreamForMember("X.BIN")), "xyz");
	// Loading again replaces the archive instead of failing on the taken name.
	EXPECT_TRUE(Common::load_engine_data("qex.dat", "qex", 1, 2, msg));
}

// Not among the game's files, the engine data file is taken from the extra folder, its name in
// any case.
TEST_F(EngineData, TheExtraFolderServesTheFileWhateverTheCaseOfItsName) {
	TestFiles::TempFolder extra;
	const Bytes data = dataFile("qex", 1, 2, {{"x.bin", toBytes("xyz"), false}});
	extra.writeFile("QEX.DAT", std::string(data.begin(), data.end()));
	// ConfMan is global too, so the old path is noted here, along with whether there was one, to
	// put back either the value or its absence.
	const bool had = ConfMan.hasKey("extrapath");
	const Common::String old = had ? ConfMan.get("extrapath") : Common::String();
	ConfMan.set("extrapath", extra.path().toString());
	Common::U32String msg;
	// The result is kept and checked only after the setting is restored. A failing ASSERT_TRUE
	// leaves the test at once and would otherwise skip the restoring.
	const bool loaded = Common::load_engine_data("qex.dat", "qex", 1, 0, msg);
	if (had)
		ConfMan.set("extrapath", old);
	else
		ConfMan.removeKey("extrapath");
	ASSERT_TRUE(loaded) << msg.encode().c_str();
	EXPECT_EQ(readAll(SearchMan.createReadStreamForMember("x.bin")), "xyz");
}

TEST_F(EngineData, WrongFilesAreRefusedWithAMessage) {
	MemoryArchive *files = new MemoryArchive();
	files->put("other.dat", dataFile("zub", 1, 0, {{"a", toBytes("a"), false}}));
	files->put("old.dat", dataFile("qex", 1, 0, {{"a", toBytes("a"), false}}));
	files->put("next.dat", dataFile("qex", 2, 0, {{"a", toBytes("a"), false}}));
	// Stops right after the id, before any version. The escape \x03 ends there because q is not a
	// hex digit; an id starting with a to f would be read as part of it.
	files->put("junk.dat", toBytes("TAVD\x03qex"));
	// A complete header: the magic, id length 3, the id, then major 1 and minor 5 as two bytes
	// each, high byte first. It passes a request for 1.1, so the refusal has to come from the two
	// bytes that stand in place of a zip.
	files->put("nozip.dat", Bytes{'T', 'A', 'V', 'D', 3, 'q', 'e', 'x', 0, 1, 0, 5, 'P', 'K'});
	SearchMan.add("game", files, 0);
	struct Case {
		const char *file;
		const char *expectInMessage;
	} cases[] = {
		{"missing.dat", "missing.dat"},
		{"other.dat", "zub"},
		{"old.dat", "1.0"},
		{"next.dat", "2.0"},
		{"junk.dat", "damaged"},
		{"nozip.dat", "archive"},
	};
	for (const Case &c : cases) {
		Common::U32String msg;
		// Version 1.1 is asked for, so 1.0 fails on its minor number and 2.0 on its major,
		// although it is newer. other.dat is also 1.0, but its message has to name the foreign id.
		EXPECT_FALSE(Common::load_engine_data(c.file, "qex", 1, 1, msg)) << c.file;
		std::string text = msg.encode().c_str();
		EXPECT_NE(text.find(c.expectInMessage), std::string::npos) << c.file << ": " << text;
		// Checked in every round: a refused file must not leave an archive registered under
		// "data".
		EXPECT_FALSE(SearchMan.hasArchive("data")) << c.file;
	}
}

} // End of anonymous namespace
