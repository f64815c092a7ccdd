// The game's program file: the first byte chooses the edition's layout, the rest is the file;
// its PE headers and section map are read and every text of the layout looked up; what the texts
// take must stay within the file's size.

#include "fuzz.h"

#include "fixtures/game_files.h"
#include "lomvar/program_file.h"

using namespace LomvarFixtures;

void Fuzz::writeSeeds(Seeds &seeds) {
	for (int edition = 0; edition < 2; edition++) {
		const Lomvar::ExecutableDataTableLayout &layout =
		    Lomvar::executableDataTableLayout(edition ? Common::KO_KOR : Common::JA_JPN);
		ProgramTexts texts;
		texts.choiceSets = 4;
		const Bytes file = programFile(layout, texts).bytes();
		Fuzz::Bytes out(1, (byte)edition);
		out.insert(out.end(), file.begin(), file.end());
		seeds.add(edition ? "korean" : "japanese", out);
	}
	PeWriter split;
	split.section(0x12000, 0x5000, 0x4474).section(0x16000, 0x1000, 0x1000).section(0x17000, 0x11000, 0x11000);
	putProgramTexts(split, Lomvar::executableDataTableLayout(Common::JA_JPN));
	const Bytes file = split.bytes();
	Fuzz::Bytes out(1, 0);
	out.insert(out.end(), file.begin(), file.end());
	seeds.add("virtual-past-raw", out);

	// The choice table's end mapped by a section far from its start, with the rows' pointers
	// naming one long string.
	PeWriter far;
	far.section(0x12000, 0x40, 0x40).section(0x13000, 0x2000, 0x2000).section(0x12D00, 0x100, 0x100);
	far.putString(0x413000, Common::String(0x1000, 'y'));
	for (uint32 i = 0; i < 16; i++)
		far.putWord(0x412000 + 4 * i, 0x413000);
	const Bytes farFile = far.bytes();
	Fuzz::Bytes farOut(1, 0);
	farOut.insert(farOut.end(), farFile.begin(), farFile.end());
	seeds.add("far-table-end", farOut);
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	if (size < 1)
		return;
	const Lomvar::ExecutableDataTableLayout &layout =
	    Lomvar::executableDataTableLayout((data[0] & 1) ? Common::KO_KOR : Common::JA_JPN);
	Lomvar::ExecutableTexts texts;
	const bool complete = Lomvar::readExecutableTexts(data + 1, (uint32)(size - 1), layout, texts);
	// The texts taken add up to no more than the file's bytes.
	uint64 sum = 0;
	for (const Common::Array<Common::String> &row : texts.sceneChoiceLabels)
		for (const Common::String &label : row)
			sum += label.size();
	for (const Common::String &name : texts.mapPlaceNames)
		sum += name.size();
	for (const Common::String &text : texts.gameOverTexts)
		sum += text.size();
	for (const Common::String &text : texts.systemTexts)
		sum += text.size();
	sum += texts.moveChoiceLabel.size() + texts.titleExitConfirm.size();
	if (sum > size - 1)
		abort();
	Fuzz::keep((uint32)sum + complete);
}
