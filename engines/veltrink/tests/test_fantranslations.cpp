// Fan translations: the translations file's blocks, sections and escapes, texts replaced by
// address when their file is loaded, the languages offered, and the template of collect mode.

#include <gtest/gtest.h>

#include "common/config-manager.h"
#include "testing/testing.h"

#include "fixtures/bytecode.h"
#include "fixtures/game_files.h"
#include "fixtures/mock_presentation.h"
#include "fixtures/translations_writer.h"
#include "veltrink/fantranslations.h"
#include "veltrink/memmap.h"
#include "veltrink/metaengine.h"
#include "veltrink/veltrink.h"

using namespace Veltrink;
using namespace Veltrink::FanTranslationHandlerDetection;
using namespace VeltrinkFixtures;

namespace {

Common::String bytes(const uint8 *text) {
	Common::String s;
	for (const uint8 *p = text;; p++) {
		s += Common::String::format("%02X ", *p);
		if (*p == 0xFF)
			break;
	}
	return s;
}

class VeltrinkTranslations : public Testing::HostFixture {
protected:
	void SetUp() override {
		Testing::HostFixture::SetUp();
		MemMapping::initMapping(0);
	}
	void TearDown() override {
		engine.reset();
		Testing::HostFixture::TearDown();
	}
	void write(const TranslationsWriter &w) { ASSERT_TRUE(host().writeGameFile(kTranslationsFile, w.build())); }
	// The engine in German over the game files written, started on the recording presentation.
	VeltrinkEngine *germanEngine() {
		ConfMan.set("language", "de", host().target());
		VeltrinkMetaEngine meta;
		Engine *made = nullptr;
		EXPECT_EQ(Common::kNoError, meta.createInstance(&host().system(), &made, veltrinkGameDescription()).getCode());
		engine.reset(dynamic_cast<VeltrinkEngine *>(made));
		if (!engine)
			return nullptr;
		engine->setPresentationProvider(&provider);
		EXPECT_EQ(Common::kNoError, engine->startUp().getCode());
		return engine.get();
	}
	RecordingProvider provider;
	Common::ScopedPtr<VeltrinkEngine> engine;

	TranslationsWriter standard() {
		TranslationsWriter w;
		w.version(1)
			.block("consolecd", "EN", true)
			.file(7)
			.text(0x1234, "\"ABCD\\xFF\"")
			.block("consolecd", "DE")
			.line("; a comment line")
			.file(7)
			.text(0x1234, "\"AB\\xF2CD\\xFF\"")
			.text(0x1240, "\"AB\\\"C\"")
			.text(0x1250, "\"no end quote")
			.line("0x1260: \"zz\" ; after the text")
			.file(8)
			.text(0x1234, "\"file eight\"")
			.file(120)
			.text(0x3000, "\"out of the table\"")
			.block("pc", "FR")
			.file(7)
			.text(0x1234, "\"other platform\"");
		return w;
	}
};

TEST_F(VeltrinkTranslations, TextsByAddressWithTheirEscapes) {
	write(standard());
	FanTranslationHandler t(Common::kPlatformConsoleCD, Common::EN_ANY, Common::DE_DEU, kTranslate);
	const uint8 own[] = { 'o', 'w', 'n', 0xFF };
	// Nothing is read before the file is loaded.
	EXPECT_EQ(own, t.process(0x1234, own));
	EXPECT_NE(0u, t.fileOffset(7));
	EXPECT_EQ(0u, t.fileOffset(9));
	t.loadFile(7, FanTranslationHandler::kResourceModule);
	const struct {
		uint32 address;
		const char *bytes;
	} cases[] = {
		{ 0x1234, "41 42 F2 43 44 FF " },
		{ 0x1240, "41 42 22 43 FF " },
		{ 0x1250, "6E 6F 20 65 6E 64 20 71 75 6F 74 65 FF " }, // ends at the line end
		{ 0x1260, "7A 7A FF " },
	};
	for (const auto &c : cases)
		EXPECT_EQ(Common::String(c.bytes), bytes(t.process(c.address, own))) << c.address;
	EXPECT_EQ(own, t.process(0x1238, own));
	// Loading file 7 read on to the end of its block: file 8's texts came with it; with both
	// files holding a text at one address, the lower file index wins.
	EXPECT_EQ("41 42 F2 43 44 FF ", bytes(t.process(0x1234, own)));
	// A FILE index past 99 is read over, never stored.
	EXPECT_EQ(own, t.process(0x3000, own));
}

TEST_F(VeltrinkTranslations, TheChosenBlockKeepsItsSections) {
	// A later block of the same platform and language takes the sections over; one of another
	// platform or language does not.
	TranslationsWriter w = standard();
	w.block("consolecd", "DE").file(7).text(0x1234, "\"later\"");
	w.block("consolecd", "IT").file(7).text(0x1234, "\"italiano\"");
	write(w);
	FanTranslationHandler t(Common::kPlatformConsoleCD, Common::EN_ANY, Common::DE_DEU, kTranslate);
	t.loadFile(7, FanTranslationHandler::kResourceModule);
	const uint8 own[] = { 'o', 0xFF };
	EXPECT_EQ("6C 61 74 65 72 FF ", bytes(t.process(0x1234, own)));
	// Its section ends at the next block: the earlier block's other texts are not read.
	EXPECT_EQ(own, t.process(0x1240, own));
}

TEST_F(VeltrinkTranslations, LanguagesOfThePlatform) {
	TranslationsWriter w = standard();
	w.block("consolecd", "FR_FRA");
	write(w);
	Common::Language defaultLanguage = Common::UNK_LANG;
	const Common::List<Common::Language> l = listTranslations(Common::kPlatformConsoleCD, &defaultLanguage);
	ASSERT_EQ(2u, l.size());
	EXPECT_EQ(Common::DE_DEU, l.front());
	EXPECT_EQ(Common::FR_FRA, l.back()); // read by its first two characters
	EXPECT_EQ(Common::EN_ANY, defaultLanguage);
	// Without the default's place, the default block is listed too.
	EXPECT_EQ(3u, listTranslations(Common::kPlatformConsoleCD, nullptr).size());
	EXPECT_TRUE(Testing::expectFatalError([]() { listTranslations(Common::kPlatformUnknown, nullptr); },
	                                      "parseTranslations(): Platform must be specified to load a translation"));
}

TEST_F(VeltrinkTranslations, NoFileAndOldVersions) {
	EXPECT_TRUE(listTranslations(Common::kPlatformConsoleCD, nullptr).empty());
	FanTranslationHandler none(Common::kPlatformConsoleCD, Common::EN_ANY, Common::DE_DEU, kTranslate);
	const uint8 own[] = { 'x', 0xFF };
	none.loadFile(7, FanTranslationHandler::kResourceScript);
	EXPECT_EQ(own, none.process(0x1234, own));

	TranslationsWriter old;
	old.version(0).block("consolecd", "DE");
	write(old);
	Testing::WarningLog log;
	listTranslations(Common::kPlatformConsoleCD, nullptr);
	ASSERT_EQ(1u, log.messages.size());
	EXPECT_NE(nullptr, strstr(log.messages[0].c_str(), "is outdated (version 0, expected 1)"));
	EXPECT_TRUE(Testing::expectFatalError(
		[]() { FanTranslationHandler t(Common::kPlatformConsoleCD, Common::EN_ANY, Common::DE_DEU, kCollect); },
		"'kCollect' mode works only with the default language"));
}

// A file tag followed by '*' on its line names no file whose texts start after that line.
TEST_F(VeltrinkTranslations, AFileTagLeftOnItsLineRecordsNoOffset) {
	const char text[] = "[[PLATFORM:ccd]LANGUAGE:DE]FILE:9*[\n";
	ASSERT_TRUE(host().writeGameFile(kTranslationsFile, (const byte *)text, sizeof(text) - 1));
	FanTranslationHandler t(Common::kPlatformConsoleCD, Common::EN_ANY, Common::DE_DEU, kTranslate);
	const uint8 own[] = { 'o', 0xFF };
	t.loadFile(9, FanTranslationHandler::kResourceModule);
	EXPECT_EQ(own, t.process(0x1234, own));
}

TEST_F(VeltrinkTranslations, CollectModeWritesATemplate) {
	write(standard());
	ConfMan.set("extrapath", host().rootDir(), host().target());
	{
		FanTranslationHandler t(Common::kPlatformConsoleCD, Common::EN_ANY, (Common::Language)-1, kCollect);
		t.loadFile(5, FanTranslationHandler::kResourceModule);
		t.loadFile(61, FanTranslationHandler::kResourceScript);
		const uint8 text[] = { 0x41, 0x0A, 0x22, 0xFF };
		const uint8 scriptText[] = { 'H', 'i', 0xFF };
		t.process(0x28100, text);
		t.process(0x1E010, scriptText);
	}
	const Common::String out = Testing::readTextFile(host().rootDir() + "/veltrink_translations_new.dat");
	ASSERT_FALSE(out.empty());
	EXPECT_TRUE(out.hasPrefix("; This file is used for Veltrink fan translations.\n"));
	EXPECT_NE(nullptr, strstr(out.c_str(), "[ VERSION: 0001 ]\n"));
	EXPECT_NE(nullptr, strstr(out.c_str(), "[[ PLATFORM: CONSOLECD ] [ LANGUAGE: EN [ DEFAULT ] ]]"));
	// The collected texts, escaped, under their data files; the file's own default texts too.
	EXPECT_NE(nullptr, strstr(out.c_str(), "\n*** FILE: 05 ***\n028100: \"A\\x0A\\\"\\xFF\"\n"));
	EXPECT_NE(nullptr, strstr(out.c_str(), "\n*** FILE: 61 ***\n01E010: \"Hi\\xFF\"\n"));
	EXPECT_NE(nullptr, strstr(out.c_str(), "[[ PLATFORM: CONSOLECD ] [ LANGUAGE: DE ]]"));
	EXPECT_NE(nullptr, strstr(out.c_str(), "001234: \"AB\\xF2CD\\xFF\""));
}

TEST_F(VeltrinkTranslations, TheGamePrintsTheTranslation) {
	// The resident block's text at 0x11000, its translation in the section of file 96.
	ResidentBuilder resident;
	resident.place(0x11000, bytesOf({ 'H', 'i', 0xFF }));
	resident.place(0xED0E, bytesOf({ 0xFF }));
	const Bytes block = resident.build();
	ASSERT_TRUE(host().writeGameFile("SUBCODE.BIN", block.data(), block.size()));
	ASSERT_TRUE(writeGameFiles(host(), kAllGameFiles & ~kSubcode));
	TranslationsWriter w;
	w.version(1).block("consolecd", "EN", true).block("consolecd", "DE").file(96).text(0x11000, "\"Hallo\"");
	write(w);

	// The meta engine offers the translation as a language of the game.
	ASSERT_NE(nullptr, germanEngine());
	EXPECT_EQ(Common::DE_DEU, engine->gameDescription().translationLanguage);
	EXPECT_FALSE(ConfMan.get("guioptions").empty());
	GameState state;
	CmdQueue &queue = *engine->cmdQueue();
	queue.writeUInt16(5);
	queue.writeUInt32(0x11000);
	queue.start();
	queue.run(state);
	ASSERT_EQ(1u, provider.gfx->printed.size());
	EXPECT_EQ("Hallo", provider.gfx->printed[0]);
}

TEST_F(VeltrinkTranslations, AVerbOfTheTabIsTranslated) {
	// The first script's verb "LOOK" at 0x1E010, translated in the section of file 63.
	ASSERT_TRUE(writeGameFiles(host()));
	const Bytes script = twoVerbScript();
	ASSERT_TRUE(host().writeGameFile("SP06.BIN", script.data(), script.size()));
	TranslationsWriter w;
	w.version(1).block("consolecd", "EN", true).block("consolecd", "DE").file(63).text(0x1E010, "\"SCHAU\\xFF\"");
	write(w);
	ASSERT_NE(nullptr, germanEngine());
	host().system().setKeepAllFrames(false);

	GameState state;
	state.moduleState = 5;
	state.gameMode = -1;
	VeltrinkEngine::FrameClock clock;
	for (int i = 0; i < 200 && engine->ui()->verbsStep() != 103; i++)
		engine->runFrame(state, clock);
	ASSERT_EQ(103, engine->ui()->verbsStep());
	const Common::String head = Common::String::format("\xFC%c\xF9\x01\xFE\x04\xFB\x10", 0);
	EXPECT_TRUE(provider.gfx->printed.contains(head + Common::String::format("%cSCHAU", 0)));
	EXPECT_TRUE(provider.gfx->printed.contains(head + "\x09TAKE"));
	EXPECT_FALSE(provider.gfx->printed.contains(head + Common::String::format("%cLOOK", 0)));
}

} // End of anonymous namespace
