// A translations file in the game folder: the languages offered, the full pass of a translation,
// two data files' sections read and texts looked up, and the template of collect mode.

#include "fuzz.h"

#include "common/config-manager.h"
#include "common/ptr.h"
#include "testing/testing.h"

#include "fixtures/translations_writer.h"
#include "veltrink/fantranslations.h"
#include "veltrink/memmap.h"

using namespace VeltrinkFixtures;
using namespace Veltrink::FanTranslationHandlerDetection;

namespace {

// One test host, made in prepare(), serves all the runs, so prepare() has to come before
// fuzzOne(). Each run writes the input as the translations file, lists its languages and
// translates from English to German; an input of odd length also goes through collect mode. Each
// handler has a scope of its own, so the translator is gone before the collector is made.
Testing::TestHost *host = nullptr;

} // End of anonymous namespace

void Fuzz::prepare() {
	host = new Testing::TestHost("fuzz");
	ConfMan.set("extrapath", host->rootDir(), host->target());
	Veltrink::MemMapping::initMapping(0);
}

void Fuzz::writeSeeds(Seeds &seeds) {
	TranslationsWriter w;
	w.version(1)
		.block("consolecd", "EN", true, " [ CODEPAGE: 850 ] [ RTL: yes ]")
		.file(7)
		.text(0x1234, "\"ABCD\\xFF\"")
		.block("consolecd", "DE")
		.line("; comment")
		.file(7)
		.text(0x1234, "\"AB\\xF2CD\\xFF\"")
		.text(0x1240, "\"AB\\\"C\"")
		.file(96)
		.text(0x11000, "\"Hallo")
		.file(120)
		.text(0x3000, "\"x\"");
	seeds.add("blocks", w.build());
	seeds.add("old", TranslationsWriter().version(0).block("consolecd", "FR_FRA").build());
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	if (!host->writeGameFile(kTranslationsFile, data, (uint32)size))
		return;
	uint32 sum = listTranslations(Common::kPlatformConsoleCD, nullptr).size();
	const uint8 own[] = { 'o', 0xFF };
	{
		Veltrink::FanTranslationHandler t(Common::kPlatformConsoleCD, Common::EN_ANY, Common::DE_DEU, kTranslate);
		t.loadFile(7, Veltrink::FanTranslationHandler::kResourceModule);
		t.loadFile(96, Veltrink::FanTranslationHandler::kResourceSubcode);
		// With the blocks seed both addresses have a German entry in a section loaded above:
		// 0x1234 under file 7 and 0x11000 under file 96. File 120 of that seed is not loaded here.
		sum += t.process(0x1234, own)[0] + t.process(0x11000, own)[0];
	}
	if (size & 1) {
		// Collecting has no target language, hence the -1 in its place.
		Veltrink::FanTranslationHandler c(Common::kPlatformConsoleCD, Common::EN_ANY, (Common::Language)-1, kCollect);
		c.loadFile(5, Veltrink::FanTranslationHandler::kResourceModule);
		const uint8 text[] = { 'A', 0x0A, '"', 0xFF };
		c.process(0x28100, text);
	}
	Fuzz::keep(sum);
}
