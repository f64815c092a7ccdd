// The record archive all.bin and its caption records: the movies' records are looked up by name
// (a record found must lie inside the archive) and each is read caption by caption to its end.

#include "fuzz.h"

#include "fixtures/game_files.h"
#include "lomvar/captions.h"

using namespace LomvarFixtures;

namespace {

Bytes bytesOf(const char *text) {
	return Bytes((const byte *)text, strlen(text));
}

} // End of anonymous namespace

void Fuzz::writeSeeds(Seeds &seeds) {
	seeds.add("captions", writeRecordArchive({ { "MES0006.TXT", bytesOf("0\r\nA\r\n\r\n12\r\n\x81\x40" "B\t\r\nC\r\n") },
	                                           { "MES0001.TXT", bytesOf("  -3\r\n \r\n\r\n") } }));
	seeds.add("terminator", writeRecordArchive({ { "MES0002.TXT", bytesOf("1\r\nA\nB\r\n\r\n") } }, true, 3));
	seeds.add("long-line", writeRecordArchive({ { "MES0003.TXT", bytesOf("1\r\nxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\r\n\r\n") } }));
	seeds.add("long-name", writeRecordArchive({ { "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", bytesOf("0\r\n\xA1\xA1\r\n\r\n") } }));
	seeds.add("empty", Bytes({ 0, 0, 0, 0 }));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	const uint32 archiveSize = (uint32)MIN<size_t>(size, 0xFFFFFFFF);
	uint32 sum = 0;
	for (uint32 movie = 0; movie < 8; movie++) {
		uint32 recordSize = 0;
		const byte *record = Lomvar::findArchiveRecord(data, archiveSize, Lomvar::captionRecordName(movie), recordSize);
		if (!record) {
			if (recordSize != 0)
				abort();
			continue;
		}
		if (record < data || (uint64)(record - data) + recordSize > archiveSize)
			abort();
		const Common::Array<byte> bytes(record, recordSize);
		int32 position = 0;
		Lomvar::TimedCaption caption;
		while (Lomvar::readTimedCaption(bytes, position, caption)) {
			if (position <= 0 || position > (int32)bytes.size() || caption.firstLine.size() > 39 ||
			    caption.secondLine.size() > 39)
				abort();
			sum += caption.startFrame + caption.firstLine.size() + caption.secondLine.size();
		}
	}
	uint32 longSize = 0;
	Lomvar::findArchiveRecord(data, archiveSize, "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", longSize);
	Fuzz::keep(sum + longSize);
}
