/*
 * Checks that a sound maker which refuses its input warns once under the name of the stream, and
 * that good input brings no warning. The builders wave and voc make small files, and the via and
 * At functions hide the differing makers behind one MakeSound signature, so that a table can pair
 * each maker with bytes and an expected message. Which names have already been warned about is
 * state shared by the whole process, so the tests clear it with forgetFileWarnings before they
 * count.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "audio/audiostream.h"
#include "audio/decoders/adpcm.h"
#include "audio/decoders/raw.h"
#include "audio/decoders/voc.h"
#include "audio/decoders/wave.h"
#include "common/memstream.h"
#include "common/ptr.h"
#include "common/textconsole.h"
#include "testing/testing.h"

namespace {

typedef std::vector<byte> Bytes;

// Only the low 16 bits are written; put32LE relies on this to pass its value unmasked.
void put16LE(Bytes &b, uint32 v) {
	b.push_back((byte)v);
	b.push_back((byte)(v >> 8));
}

// The low half goes first: 400000 is 0x00061A80 and becomes 80 1A 06 00.
void put32LE(Bytes &b, uint32 v) {
	put16LE(b, v);
	put16LE(b, v >> 16);
}

// Copies four characters without the closing zero, so the tag must have at least four.
void putTag(Bytes &b, const char *tag) {
	b.insert(b.end(), tag, tag + 4);
}

// A RIFF WAVE file of a PCM fmt chunk and a data chunk of four bytes.
Bytes wave(uint32 channels, uint32 rate, uint32 bits) {
	Bytes b;
	putTag(b, "RIFF");
	// The RIFF size leaves out its own eight bytes: 40 here, in a file of 48.
	put32LE(b, 4 + 8 + 16 + 8 + 4);
	putTag(b, "WAVE");
	putTag(b, "fmt ");
	put32LE(b, 16);
	put16LE(b, 1);
	put16LE(b, channels);
	put32LE(b, rate);
	// Bytes per second and, below, bytes per sample frame are derived from the arguments, so a bad
	// channel count or depth spoils them too: 12 bits in one channel gives 12 / 8 = 1 byte a
	// frame.
	put32LE(b, rate * channels * bits / 8);
	put16LE(b, channels * bits / 8);
	put16LE(b, bits);
	putTag(b, "data");
	put32LE(b, 4);
	b.insert(b.end(), 4, 0x80);
	return b;
}

// A VOC file header with the given header size, then one 8-bit sound block.
Bytes voc(uint32 headerSize) {
	const char signature[] = "Creative Voice File\x1A";
	// 19 letters and spaces and the 0x1A make 20 bytes; the literal's closing zero is left out.
	Bytes b(signature, signature + 20);
	put16LE(b, headerSize);
	put16LE(b, 0x010A);
	// The check value belongs to the version above: ~0x010A + 0x1234 = 0x1129 in 16 bits. Change
	// one and the other must follow.
	put16LE(b, 0x1129);
	// Block type 1 with a three-byte length of 6: the rate byte, the codec and four samples. Rate
	// byte 0xA6 is 166, so 1000000 / (256 - 166) = 11111 Hz. The last 0 is the block that ends the
	// file.
	b.insert(b.end(), {1, 6, 0, 0, 0xA6, 0, 0x80, 0x80, 0x80, 0x80, 0});
	return b;
}

// The stream reads straight from the vector's memory, so the bytes must outlive it and whatever
// sound is made from it.
Common::SeekableReadStream *named(const Bytes &bytes, const char *name) {
	Common::MemoryReadStream *s = new Common::MemoryReadStream(bytes.data(), (uint32)bytes.size());
	if (name)
		s->setStreamName(name);
	return s;
}

// Makes a sound of the bytes, as a stream of that name (or none), and gives whether it was made.
typedef std::function<bool(const Bytes &, const char *)> MakeSound;

bool viaVOC(const Bytes &b, const char *name) {
	Common::ScopedPtr<Audio::SeekableAudioStream> s(Audio::makeVOCStream(named(b, name), Audio::FLAG_UNSIGNED,
	                                                                     DisposeAfterUse::YES));
	return s != nullptr;
}

bool viaWAVInfo(const Bytes &b, const char *name) {
	// loadWAVFromStream takes a reference, so the stream stays owned here, unlike in the makers
	// that are given DisposeAfterUse::YES.
	Common::ScopedPtr<Common::SeekableReadStream> stream(named(b, name));
	Audio::WAVInfo info;
	return Audio::loadWAVFromStream(*stream, info);
}

bool viaWAV(const Bytes &b, const char *name) {
	Common::ScopedPtr<Audio::RewindableAudioStream> s(Audio::makeWAVStream(named(b, name), DisposeAfterUse::YES));
	return s != nullptr;
}

// The rate is captured here because MakeSound has no argument for it; each table row fixes its
// own.
MakeSound rawStreamAt(int rate) {
	return [rate](const Bytes &b, const char *name) {
		Common::ScopedPtr<Audio::SeekableAudioStream> s(Audio::makeRawStream(named(b, name), rate, 0, DisposeAfterUse::YES));
		return s != nullptr;
	};
}

MakeSound rawBufferAt(int rate) {
	return [rate](const Bytes &b, const char *name) {
		// A plain buffer has no stream to carry a name, so the name is an argument of its own. The
		// memory belongs to the vector, hence DisposeAfterUse::NO.
		Common::ScopedPtr<Audio::SeekableAudioStream> s(
			Audio::makeRawStream(b.data(), (uint32)b.size(), rate, 0, DisposeAfterUse::NO, name));
		return s != nullptr;
	};
}

MakeSound adpcmAt(int rate) {
	return [rate](const Bytes &b, const char *name) {
		Common::ScopedPtr<Audio::RewindableAudioStream> s(Audio::makeADPCMStream(
			named(b, name), DisposeAfterUse::YES, (uint32)b.size(), Audio::kADPCMDVI, rate, 1, 0));
		return s != nullptr;
	};
}

// A damaged sound used many times warns once, naming its file (and its member in an archive);
// without a name the warning is the decoder's own.
TEST(SoundNames, ADamagedSoundIsToldOnceByItsName) {
	const Bytes samples(64, 0x80);
	struct Case {
		const char *name;
		MakeSound make;
		Bytes bytes;
		const char *message; // how the warning goes on after the name
	} cases[] = {
		{"VOSKCD.SND", viaVOC, Bytes(800, 0), "makeVOCStream: not a VOC file"},
		{"VOSKFL.SND: 12", viaVOC, voc(12), "makeVOCStream: bad header size 12"},
		{"SONIDOS.DAT: 3", viaWAVInfo, Bytes(64, 0), "loadWAVFromStream: not a RIFF WAVE file"},
		{"SONIDOS.DAT: 4", viaWAVInfo, wave(0, 11025, 8), "loadWAVFromStream: no channels or no rate"},
		{"SONIDOS.DAT: 5", viaWAV, wave(1, 11025, 12), "makeWAVStream: unsupported PCM format (12 bits, 1 channels)"},
		{"SONIDOS.DAT: 6", viaWAV, wave(1, 400000, 8), "makeRawStream: refusing a sound at 400000 Hz"},
		{"RAW.SND", rawStreamAt(-1), samples, "makeRawStream: refusing a sound at -1 Hz"},
		{"SOUNDS.LIB: 7", rawBufferAt(0), samples, "makeRawStream: refusing a sound at 0 Hz"},
		{"SPEECH.ADP", adpcmAt(0), samples, "makeADPCMStream: refusing a sound at 0 Hz"},
		{"SPEECH.ADP", adpcmAt(300000), samples, "makeADPCMStream: refusing a sound at 300000 Hz"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.message);
		// Two rows share the name SPEECH.ADP; without clearing, the second would find its warning
		// already given.
		Common::forgetFileWarnings();
		{
			Testing::WarningLog log;
			// All ten tries must fail, yet only the first may speak.
			for (int i = 0; i < 10; i++)
				EXPECT_FALSE(c.make(c.bytes, c.name));
			EXPECT_EQ(1u, log.messages.size());
			for (const Common::String &m : log.messages)
				EXPECT_TRUE(m.hasPrefix(Common::String::format("%s: %s", c.name, c.message))) << m.c_str();
		}
		// A fresh log for the same bytes without a name: the message must now begin with the
		// maker's own name, with no prefix before it.
		Testing::WarningLog log;
		EXPECT_FALSE(c.make(c.bytes, nullptr));
		EXPECT_EQ(1u, log.messages.size());
		for (const Common::String &m : log.messages)
			EXPECT_TRUE(m.hasPrefix(c.message)) << m.c_str();
	}
	// Leaves no remembered names behind for tests that run later in the same process.
	Common::forgetFileWarnings();
}

// The same makers take good sounds of a name without a word.
TEST(SoundNames, GoodSoundsOfANameWarnOfNothing) {
	const Bytes samples(64, 0x80);
	struct Case {
		const char *what;
		MakeSound make;
		Bytes bytes;
	} cases[] = {
		{"VOC", viaVOC, voc(26)},
		{"WAVE", viaWAV, wave(1, 11025, 8)},
		{"raw stream", rawStreamAt(22050), samples},
		{"raw buffer", rawBufferAt(22050), samples},
		{"ADPCM", adpcmAt(22050), samples},
	};
	// A warning remembered from earlier under this name could otherwise keep a new one from
	// showing up in the log.
	Common::forgetFileWarnings();
	Testing::WarningLog log;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		EXPECT_TRUE(c.make(c.bytes, "GOOD.SND"));
	}
	EXPECT_TRUE(log.messages.empty());
}

} // End of anonymous namespace
