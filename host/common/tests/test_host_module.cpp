#include "audio/decoders/flac.h"
#include "audio/decoders/mp3.h"
#include "audio/fmopl.h"
#include "audio/softsynth/softsynth.h"
#include "audio/tts.h"
#include "backends/backends.h"
#include "common/host-module.h"
#include "common/memstream.h"
#include "common/ptr.h"
#include "graphics/fonts/ttf.h"
#include "testing/testing.h"
#include "video/4xm_decoder.h"
#include "video/mpegps_decoder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

namespace {

Common::String mappedFiles() {
	std::ifstream maps("/proc/self/maps");
	std::stringstream text;
	text << maps.rdbuf();
	return Common::String(text.str().c_str());
}

// Nothing has used a media service yet in this process (the test harness and the host core are
// all it links), so none of the media libraries may be mapped.
TEST(HostModules, TheHostCoreMapsNoMediaLibrary) {
	Common::String maps = mappedFiles();
	ASSERT_TRUE(maps.contains("libtavrino_host.so")) << maps.c_str();
	EXPECT_STREQ(Testing::findMediaLibrary(maps).c_str(), "") << maps.c_str();
}

TEST(HostModules, AModuleIsOpenedOnFirstUseAndAMissingOneIsUnavailable) {
	EXPECT_FALSE(Common::isHostModuleAvailable("no-such-module"));
	EXPECT_EQ(Common::findHostModuleEntry("no-such-module", "tavrinoMakeFLACStream"), nullptr);
	if (!Common::isHostModuleAvailable("flac"))
		GTEST_SKIP() << "this build has no FLAC module";
	// The module, which brings the library with it (shared, or linked into it in the big-endian build).
	EXPECT_TRUE(mappedFiles().contains("libtavrino_flac.so"));
	EXPECT_NE(Common::findHostModuleEntry("flac", "tavrinoMakeFLACStream"), nullptr);
	EXPECT_EQ(Common::findHostModuleEntry("flac", "noSuchEntry"), nullptr);
}

// A service whose module is absent says so and takes nothing down with it (in a build without
// the library, such as the big-endian one).
TEST(HostModules, EachServiceReportsItselfUnavailableWithoutItsModule) {
	static const byte kBytes[16] = {0};
	struct Case {
		const char *module;
		std::function<void()> check;
	};
	const Case cases[] = {
		{"flac", [] { EXPECT_EQ(Audio::makeFLACStream(new Common::MemoryReadStream(kBytes, 16), DisposeAfterUse::YES), nullptr); }},
		{"mpg123", [] {
			EXPECT_EQ(Audio::makeMP3Stream(new Common::MemoryReadStream(kBytes, 16), DisposeAfterUse::YES), nullptr);
			EXPECT_EQ(Audio::makePacketizedMP3Stream(new Common::MemoryReadStream(kBytes, 16)), nullptr);
		}},
		{"fluidsynth", [] {
			Common::ScopedPtr<MidiDriver> drv(createGeneralMidiSynth(nullptr));
			ASSERT_TRUE(drv);
			EXPECT_EQ(drv->open(), MidiDriver::MERR_DEVICE_NOT_AVAILABLE);
		}},
		{"adplug", [] {
			EXPECT_EQ(OPL::Config::detect(OPL::Config::kOpl3), -1);
			EXPECT_EQ(OPL::Config::create(OPL::Config::kOpl2), nullptr);
		}},
		{"espeak", [] { EXPECT_FALSE(Common::TextToSpeechManager(nullptr).isReady()); }},
		{"freetype", [] {
			Common::MemoryReadStream font(kBytes, 16);
			EXPECT_EQ(Graphics::loadTTFFont(font, 12), nullptr);
		}},
		{"sdl", [] { EXPECT_EQ(Backends::createSdlSystem(), nullptr); }},
		{"avcodec", [] {
			EXPECT_FALSE(Video::FourXMDecoder::isVideoAvailable());
			EXPECT_FALSE(Video::MPEGPSDecoder::isVideoAvailable());
			Video::MPEGPSDecoder film;
			EXPECT_FALSE(film.loadStream(new Common::MemoryReadStream(kBytes, 16)));
		}},
	};
	int checked = 0;
	Testing::WarningLog warnings;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.module);
		if (Common::isHostModuleAvailable(c.module))
			continue;
		c.check();
		++checked;
	}
	if (!checked)
		GTEST_SKIP() << "every host module is present in this build";
}

} // End of anonymous namespace
