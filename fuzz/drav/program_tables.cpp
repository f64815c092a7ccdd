// The program file's resource 'SCOT' 1: both tables loaded, then every entry read back.

#include "fuzz.h"

#include "drav/basic.h"
#include "fixtures/scot_writer.h"

using DravFixtures::ScotWriter;

void Fuzz::writeSeeds(Seeds &seeds) {
	// Entries before end() go to the data table, the tableStr() ones after it to the string table.
	seeds.add("all-kinds", ScotWriter()
	                           .null()
	                           .intEntry(-3)
	                           .intZero()
	                           .dblInt(123456)
	                           .str("odd")
	                           .bcd({ 8, 1, 2, 3, 4, 5, 6, 7, 8 })
	                           .bcd({ 6, 1, 2, 3, 4, 5, 6 })
	                           .sized(1, { 9, 9, 9 })
	                           .other(0x81)
	                           .end()
	                           .tableStr("first")
	                           .tableStr("\x8a\x8b")
	                           .bytes());
	seeds.add("no-marker", ScotWriter().intEntry(1).str("ab").bytes());
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	Drav::DravBasic basic;
	basic.loadTables(data, (uint32)size);
	uint32 sum = 0;
	// Runs one step past the last entry to cover reads beyond the end. Each read moves the
	// position on, so restore(i) goes back for the same entry to be read as an integer, a double
	// integer and a string. With 3 entries the last pass has i = 3 and leaves the position at 4.
	for (uint i = 0; i <= basic.dataTable().size(); i++) {
		sum += (uint32)basic.readDataInt();
		basic.restore(i);
		sum += (uint32)basic.readDataDblInt();
		basic.restore(i);
		sum += basic.readDataStr().size();
		basic.restore(i + 1);
	}
	// One index more than there are strings: 2 strings are asked for as 0, 1 and 2, so at least
	// one request falls outside the table.
	for (uint i = 0; i <= basic.stringTable().size(); i++)
		sum += basic.str(i).size() + basic.strRaw(i).size();
	Fuzz::keep(sum);
}
