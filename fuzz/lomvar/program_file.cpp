// The game's program file: the first byte chooses the edition's layout, the rest is the file;
// its PE headers and section map are read and every text of the layout looked up.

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
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	if (size < 1)
		return;
	const Lomvar::ExecutableDataTableLayout &layout =
	    Lomvar::executableDataTableLayout((data[0] & 1) ? Common::KO_KOR : Common::JA_JPN);
	Lomvar::ExecutableTexts texts;
	const bool complete = Lomvar::readExecutableTexts(data + 1, (uint32)(size - 1), layout, texts);
	uint32 sum = complete;
	for (const Common::Array<Common::String> &row : texts.sceneChoiceLabels)
		for (const Common::String &label : row)
			sum += label.size();
	for (const Common::String &name : texts.mapPlaceNames)
		sum += name.size();
	Fuzz::keep(sum + texts.titleExitConfirm.size());
}
