// The intro film's script: subtitles with their frames, places and speaker marks, the three
// kinds of cue, the code-page mapping, and the sound file's directory.

#include <gtest/gtest.h>

#include "common/memstream.h"

#include "fixtures/film_writer.h"
#include "zandori/film_script.h"
#include "zandori/intro_sounds.h"

using namespace Zandori;
using namespace ZandoriFixtures;

namespace {

// Wraps a literal as the byte buffer the parser takes. The length goes along with the pointer, so
// a script that stops without a line end is bounded by its size.
FilmScript parse(const Common::String &text) {
	FilmScript s;
	s.parse((const byte *)text.c_str(), text.size());
	return s;
}

TEST(ZandoriFilmScript, Subtitles) {
	struct Case {
		const char *name;
		Common::String line;
		uint16 first, last;
		int16 x, y;
		Common::String text;
	};
	// In the expected text the marker byte 0x08 becomes '@' and the byte after it is kept as it
	// was. Where the marker comes before all four numbers are read, as in "7 8", the missing x and
	// y stay 0.
	const Case cases[] = {
		{ "plain", "/t 10 20 30 40 Hello there\r\n", 10, 20, 30, 40, "Hello there" },
		{ "speaker mark", "/t 0 1 5 6 \x08\x05Who\r\n", 0, 1, 5, 6, "@\x05Who" },
		{ "mark ends the numbers", "/t 7 8\x08\x03Hi\r\n", 7, 8, 0, 0, "@\x03Hi" },
		{ "bytes between numbers", "/t 1,2;3:4   Text\r\n", 1, 2, 3, 4, "Text" },
		{ "code page", "/t 1 2 3 4 \xA0\xA4\xAD\x82\r\n", 1, 2, 3, 4, "\x7B\x80\x82\x7C" },
		{ "a lone CR stays", "/t 1 2 3 4 A\rB\r\n", 1, 2, 3, 4, "A\rB" },
		{ "end of file", "/t 1 2 3 4 Last", 1, 2, 3, 4, "Last" },
		{ "line feed alone", "/t 1 2 3 4 One\n/t 5 6 7 8 Two\r\n", 1, 2, 3, 4, "One" },
	};
	for (const Case &c : cases) {
		const FilmScript s = parse(c.line);
		// At least one, not exactly one, because the last row holds two subtitles. The fatal form
		// stops the test before index 0 is read from an empty list.
		ASSERT_LE(1u, s._subtitles.size()) << c.name;
		const Subtitle &t = s._subtitles[0];
		EXPECT_EQ(c.first, t._startFrame) << c.name;
		EXPECT_EQ(c.last, t._endFrame) << c.name;
		EXPECT_EQ(c.x, t._x) << c.name;
		EXPECT_EQ(c.y, t._y) << c.name;
		EXPECT_EQ(c.text, t._text) << c.name;
	}
	const FilmScript two = parse("/t 1 2 3 4 One\n/t 5 6 7 8 Two\r\n");
	ASSERT_EQ(2u, two._subtitles.size());
	EXPECT_EQ(Common::String("Two"), two._subtitles[1]._text);
}

TEST(ZandoriFilmScript, Cues) {
	// Neither the lone slash nor the unknown letter q may yield a cue. Letters x, f and c fill the
	// speech, sound and music maps, each keyed by frame, so the two f cues at frame 31 leave one
	// entry. The last cue has no line end and must still count.
	const FilmScript s = parse("junk / /q 5\r\n" + cueLine('x', 30, "VOICE 1.RAW") + cueLine('f', 31, "BANG") +
	                           cueLine('c', 120, "7") + cueLine('f', 31, "BOOM") + "/c 200 12");
	ASSERT_EQ(1u, s._speechCues.size());
	EXPECT_EQ(Common::String("VOICE1.RAW"), s._speechCues.getVal(30)._name); // spaces left out
	EXPECT_EQ(30, s._speechCues.getVal(30)._frame);
	ASSERT_EQ(1u, s._soundCues.size());
	EXPECT_EQ(Common::String("BOOM"), s._soundCues.getVal(31)._name); // the later cue replaces
	ASSERT_EQ(2u, s._musicCues.size());
	EXPECT_EQ(7, s._musicCues.getVal(120)._track);
	EXPECT_EQ(12, s._musicCues.getVal(200)._track);
	EXPECT_TRUE(s._subtitles.empty());
}

TEST(ZandoriFilmScript, CodePageMapping) {
	// The arrays pair up by index. The last three codes map to themselves; 168 and 131 both give
	// 131, so the mapping cannot be undone.
	const byte from[] = { 130, 160, 161, 162, 163, 164, 168, 173, 65, 131, 255 };
	const byte to[] = { 124, 123, 125, 126, 127, 128, 131, 130, 65, 131, 255 };
	for (uint i = 0; i < sizeof(from); i++)
		EXPECT_EQ(to[i], FilmScript::decodeChar(from[i])) << (int)from[i];
}

TEST(ZandoriIntroSounds, Directory) {
	const ByteBuffer file = introSoundFile({ { "SPEECH1", filled(100, 7) }, { "BANG", filled(3, 9) } });
	Common::MemoryReadStream s(file.data(), file.size());
	VoiceIndex index;
	ASSERT_TRUE(readVoiceIndex(s, index));
	ASSERT_EQ(2u, index.size());
	const VoiceData v = index.getVal("BANG");
	EXPECT_EQ(3u, v._size);
	EXPECT_EQ(filled(3, 9), readVoice(s, v));
	EXPECT_EQ(filled(100, 7), readVoice(s, index.getVal("SPEECH1")));

	// Without the magic the directory is empty.
	ByteBuffer bad = file;
	// The index still holds two entries from the read above, so finding it empty shows that a
	// failed read clears it too.
	bad[0] = 'X';
	Common::MemoryReadStream b(bad.data(), bad.size());
	EXPECT_FALSE(readVoiceIndex(b, index));
	EXPECT_TRUE(index.empty());

	// An entry past the file's end is left out; a count larger than the entries stops at the end.
	ByteBuffer cut = file;
	// Two bytes less leaves BANG, the last entry, with one of its three bytes, while SPEECH1 stays
	// whole.
	cut.resize(cut.size() - 2);
	cut[4] = 200;
	Common::MemoryReadStream c(cut.data(), cut.size());
	ASSERT_TRUE(readVoiceIndex(c, index));
	EXPECT_EQ(1u, index.size());
	EXPECT_TRUE(index.contains("SPEECH1"));
	VoiceData outside;
	outside._offset = 10;
	// The offset lies inside the file and only the length runs past it; the result must be empty,
	// not a shortened sound.
	outside._size = 1u << 30;
	EXPECT_TRUE(readVoice(c, outside).empty());
}

} // End of anonymous namespace
