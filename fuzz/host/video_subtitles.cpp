/*
 * Loads the input as an SRT stream and, if the loader accepts it, reads the times of the entries
 * it produced.
 */
#include "fuzz.h"

#include "common/memstream.h"
#include "video/subtitles.h"

void Fuzz::writeSeeds(Seeds &seeds) {
	seeds.add("two", std::string("\xEF\xBB\xBF" "1\r\n00:00:01,000 --> 00:00:02,500\r\n<i>Hello</i> there\r\n\r\n"
	                             "2\n00:00:02.000 --> 00:01:00,000\n[door creaks]\n{\\an8}Top line\n\n"));
	// Entry 3 precedes entry 1 and spans it, and entry 1 ends at 400 ms after starting at 500.
	seeds.add("overlap", std::string("3\n00:00:00,000 --> 99:59:59,999\n<font color=\"red\">x</font>\n\n"
	                                 "1\n00:00:00,500 --> 00:00:00,400\nbackwards\n"));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	Video::Subtitles subs;
	Common::MemoryReadStream in(data, (uint32)size);
	if (!subs.loadSRTStream(in))
		return;
	for (const Video::SubtitleEntry &e : subs.getEntries())
		keep(e.start + e.end);
}
