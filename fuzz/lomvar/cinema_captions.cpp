// The movie gallery's caption records: start frames and two lines each, read to an empty line or
// the end, in both editions' code pages.

#include "fuzz.h"

#include "lomvar/cinema.h"

void Fuzz::writeSeeds(Seeds &seeds) {
	seeds.add("two", std::string("-1\r\nOne\r\n Two \r\n0\r\nThree\r\n\r\n"));
	seeds.add("shift-jis", std::string("15\r\n\x83\x56\x83\x6C\x83\x7D\r\n\x81\x40\r\n"));
	seeds.add("short", std::string("12\r\nonly one line"));
	seeds.add("numbers", std::string("99999999999\r\na\r\nb\r\n-2147483649\r\nc\r\nd\r\n"));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	uint32 sum = 0;
	for (Common::CodePage page : { Common::kWindows932, Common::kWindows949 }) {
		Common::Array<Lomvar::CinemaViewer::Caption> captions;
		Lomvar::readCinemaCaptions(data, (uint32)MIN<size_t>(size, 0xFFFFFFFF), page, captions);
		for (const Lomvar::CinemaViewer::Caption &c : captions)
			sum += (uint32)c.startFrame + c.first.size() + c.second.size();
	}
	Fuzz::keep(sum);
}
