#include <gtest/gtest.h>

#include "common/memstream.h"
#include "common/textconsole.h"
#include "testing/testing.h"

#include "fixtures/sound_writers.h"
#include "tormvale/sound_resources.h"

using namespace Tormvale;
using namespace TormvaleFixtures;

namespace {

void load(LipSyncSoundResource &r, const Bytes &b, const char *name = nullptr) {
	Common::MemoryReadStream stream(b.data(), b.size());
	if (name)
		stream.setStreamName(name);
	r.load(stream);
}

} // End of anonymous namespace

TEST(TormvaleLipSyncResource, ChannelsAndItems) {
	const Bytes wave = wavBytes(40);
	// A channel-count word of 7 is one channel, an item-count word of 5 two items.
	const Bytes b = lipSyncBytes(wave, 10, 7, { { 5, 1, -1, 3, { { 3, 2 }, { 5, 1 } } } });
	LipSyncSoundResource r;
	load(r, b);
	EXPECT_EQ(10u, r.getTicksScale());
	ASSERT_EQ(1u, r.getChannelCount());
	const LipSyncChannel &c = r.getChannel(0);
	EXPECT_TRUE(c.flag);
	EXPECT_EQ(-1, c.parentChannel);
	EXPECT_EQ(3, c.parentFrameMultiplier);
	ASSERT_EQ(2u, c.items.size());
	EXPECT_EQ(3, c.items[0].index);
	EXPECT_EQ(2, c.items[0].duration);
	EXPECT_EQ(5, c.items[1].index);
	EXPECT_EQ(1, c.items[1].duration);
	// The wave data is the N bytes after the size (its last four overlaid by the ticks scale); the
	// duration counts the whole resource.
	ASSERT_EQ(wave.size(), r.getDataSize());
	EXPECT_EQ(0, memcmp(wave.data(), r.getData(), wave.size() - 4));
	EXPECT_EQ((int16)(((int64)b.size() + 22049) * 100 / 22050), r.getDuration());

	// Two channels, the second following the first.
	const Bytes two = lipSyncBytes(wave, 4, 8, { { 2, 0, -1, 0, { { 1, 1 } } }, { 4, 0, 0, 6, { { 7, 3 }, { 8, 4 } } } });
	LipSyncSoundResource r2;
	load(r2, two);
	ASSERT_EQ(2u, r2.getChannelCount());
	EXPECT_FALSE(r2.getChannel(1).flag);
	EXPECT_EQ(0, r2.getChannel(1).parentChannel);
	EXPECT_EQ(6, r2.getChannel(1).parentFrameMultiplier);
	EXPECT_EQ(8, r2.getChannel(1).items[1].index);
}

TEST(TormvaleLipSyncResource, CountsThatDoNotFitAreRefused) {
	const Bytes wave = wavBytes(40);
	struct Case {
		const char *name;
		Bytes bytes;
		uint channels;
		bool data;
	};
	Bytes longWave = lipSyncBytes(wave, 10, 4, { { 2, 0, -1, 0, { { 1, 1 } } } });
	longWave[7] = 0xFF; // the wave size's low byte: past the end
	Bytes truncated = lipSyncBytes(wave, 10, 4, { { 2, 0, -1, 0, { { 1, 1 } } } });
	truncated.resize(truncated.size() - 1);
	// More channels than a face is drawn from, each real: the first 255 are kept, as a saved
	// game keeps them.
	Common::Array<LipSyncChannelSpec> many(300, LipSyncChannelSpec{ 2, 1, -1, 0, { { 1, 1 } } });
	const Case cases[] = {
		{ "300 channels", lipSyncBytes(wave, 10, 4 * 300, many), 255, true },
		{ "wave past the end", longWave, 0, false },
		{ "a huge channel count", lipSyncBytes(wave, 10, 0xFFFFFFF0u, {}), 0, true },
		{ "items past the end", lipSyncBytes(wave, 10, 4, { { 400, 0, -1, 0, { { 1, 1 } } } }), 0, true },
		{ "the last item cut", truncated, 0, true },
		{ "a parent that is not there", lipSyncBytes(wave, 10, 4, { { 2, 0, 5, 0, { { 1, 1 } } } }), 1, true },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Common::forgetFileWarnings();
		Testing::WarningLog log;
		LipSyncSoundResource r;
		load(r, c.bytes, "E_KLANG.KRO: E_SPEECH slot 7");
		EXPECT_EQ(c.channels, r.getChannelCount());
		EXPECT_EQ(c.data, r.getDataSize() > 0);
		// Told once, naming the resource; another of the archive's is not told again.
		ASSERT_EQ(1u, log.messages.size());
		EXPECT_TRUE(log.messages[0].hasPrefix("E_KLANG.KRO: E_SPEECH slot 7: LipSyncSoundResource::load()"))
		    << log.messages[0].c_str();
		LipSyncSoundResource again;
		load(again, c.bytes, "E_KLANG.KRO: E_SPEECH slot 8");
		EXPECT_EQ(1u, log.messages.size());
		if (r.getChannelCount() > 0) {
			EXPECT_EQ(-1, r.getChannel(0).parentChannel);
		}
	}
}
