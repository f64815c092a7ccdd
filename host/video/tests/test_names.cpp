/*
 * Loads four damaged videos through four decoders and checks that the warning for a file comes
 * once, prefixed with the file's name, however often the file is played. Small builders make the
 * damaged bytes, namedStream wraps them, and play hides the decoder type so that one table can
 * drive all cases. Which files have already been warned about is remembered outside the decoders,
 * so the test has to reset that memory around its cases.
 */
#include <gtest/gtest.h>
#include "common/host-module.h"
#include <functional>
#include <string>
#include <vector>
#include "video/4xm_decoder.h"
#include "video/avi_decoder.h"
#include "video/flic_decoder.h"
#include "video/smacker_decoder.h"
#include "video/tests/fourxm_writer.h"
#include "video/tests/smacker_writer.h"
#include "video/tests/video_writers.h"
#include "common/endian.h"
#include "common/memstream.h"
#include "common/ptr.h"
#include "common/textconsole.h"
#include "testing/testing.h"

using namespace VideoTest;

namespace {

// A null name leaves the stream unnamed, which the last part of the test relies on.
Common::SeekableReadStream *namedStream(const Bytes &data, const char *name) {
	Common::SeekableReadStream *s = makeStream(data);
	if (name)
		s->setStreamName(name);
	return s;
}

// Loads the file and plays it to its end; false when it would not load.
typedef std::function<bool(Common::SeekableReadStream *)> Play;

// Host and decoder are new on every call, so nothing kept in either can explain a warning that is
// not repeated.
template<class Decoder>
bool play(Common::SeekableReadStream *stream) {
	Testing::TestHost host;
	Decoder d;
	if (!d.loadStream(stream))
		return false;
	d.start();
	// The limit keeps a video that never reports its end from hanging the test.
	for (int i = 0; i < 100 && !d.endOfVideo(); i++) {
		d.decodeNextFrame();
		host.advanceTime(100);
	}
	return true;
}

// The loss is at the tail, so loading still succeeds; this is the one case expected to reach the
// decode loop in play.
Bytes flicCutShort() {
	FlicWriter w(4, 2, 100);
	const byte pixels[8] = {1, 2, 3, 4, 5, 6, 7, 8};
	for (int i = 0; i < 3; i++)
		w.addFrame({FlicWriter::byteRun(pixels, 4, 2)});
	Bytes b = w.finish();
	b.resize(b.size() - 6);
	return b;
}

Bytes aviOfUnknownCodec() {
	AviOptions o;
	o.compression = MKTAG('Z', 'Z', 'Z', 'Z');
	Common::Array<AviFrame> frames(2);
	for (AviFrame &f : frames)
		f.raw = Bytes(8, 1);
	return writeAvi(o, frames, Bytes());
}

// The width follows the 4-byte signature, hence offset 4.
Bytes smackerOfNoWidth() {
	Bytes b = makeTwoFrames().file.build();
	WRITE_LE_UINT32(b.data() + 4, 0);
	return b;
}

Bytes fourXMWithoutTracks() {
	Bytes body;
	putTag(body, "4XMV");
	const Bytes head = riffList("HEAD", {});
	body.insert(body.end(), head.begin(), head.end());
	return riffChunk("RIFF", body);
}

// A damaged video played many times warns once, naming its file; without a name the warning
// is the decoder's own.
TEST(VideoDecoderNames, ADamagedVideoIsToldOnceByItsName) {
	struct Case {
		const char *name;
		Play load;
		Bytes file;
		bool loads;
		const char *message;
		const char *module; // the host module the decoder needs, or null
	} cases[] = {
		{"INTRO.FLC", play<Video::FlicDecoder>, flicCutShort(), true, "FlicDecoder: ", nullptr},
		{"MOVIES.LIB: intro.avi", play<Video::AVIDecoder>, aviOfUnknownCodec(), false, "AVIDecoder: no decoder for video codec", nullptr},
		{"LOGO.SMK", play<Video::SmackerDecoder>, smackerOfNoWidth(), false, "SmackerDecoder: a header with impossible values", nullptr},
		{"END.4XM", play<Video::FourXMDecoder>, fourXMWithoutTracks(), false, "FourXMDecoder: a damaged header", "avcodec"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		if (c.module && !Common::isHostModuleAvailable(c.module))
			continue;
		// A warning remembered from an earlier case or test would make the count below 0 instead
		// of 1.
		Common::forgetFileWarnings();
		{
			Testing::WarningLog log;
			for (int i = 0; i < 5; i++)
				EXPECT_EQ(c.loads, c.load(namedStream(c.file, c.name)));
			EXPECT_EQ(1u, log.messages.size());
			for (const Common::String &m : log.messages)
				EXPECT_TRUE(m.hasPrefix(Common::String::format("%s: %s", c.name, c.message))) << m.c_str();
		}
		// Nothing is forgotten before this run: the named warning must not silence the unnamed
		// one.
		Testing::WarningLog log;
		EXPECT_EQ(c.loads, c.load(namedStream(c.file, nullptr)));
		EXPECT_EQ(1u, log.messages.size());
		for (const Common::String &m : log.messages)
			EXPECT_TRUE(m.hasPrefix(c.message)) << m.c_str();
	}
	Common::forgetFileWarnings();
}

} // End of anonymous namespace
