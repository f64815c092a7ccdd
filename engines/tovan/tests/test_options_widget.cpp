/*
 * Drives the game options page as a player would and checks what ends up in the configuration.
 * Most tests store values in the target's domain, build a page through the meta engine, load it,
 * click its widgets, save it and read the keys back. The domain outlives the pages, so the
 * table-driven loops set or remove their keys before each case. The translation list also depends
 * on package files written to the game folder beforehand, and the last test compares only the
 * layout text.
 */
#include <gtest/gtest.h>

#include "common/config-manager.h"
#include "common/endian.h"
#include "common/gui-options.h"
#include "common/ptr.h"
#include "gui/options-container.h"
#include "gui/theme-eval.h"
#include "gui/widget.h"
#include "testing/testing.h"
#include "tovan/metaengine.h"
#include "tovan/options_widget.h"

using namespace Tovan;

namespace {

// Serves both as the name of the page's layout and as the prefix of its widgets' names, so the
// helpers below take only a suffix such as ".originalMenus".
const char *const kLayout = "TovanGameOptionsDialog";

// A package header: magic, version, then four zero counts (14 bytes, nothing after it).
Common::String packageHeader(const char *magic, uint16 version) {
	// The zero fill supplies the four counts: 4 bytes of magic and 2 of version leave 8 bytes that
	// are never written.
	byte header[14] = {};
	memcpy(header, magic, 4);
	WRITE_LE_UINT16(header + 4, version);
	// The explicit size matters because the header contains zero bytes. Read as a C string, a
	// version 1 header would end after 5 bytes, which is the too-short package the translation
	// test expects to be refused.
	return Common::String((const char *)header, sizeof(header));
}

// Gives null both for a widget that is absent and for one of another type, so tests can use it to
// check that a box was not made.
GUI::CheckboxWidget *checkbox(GUI::Widget &page, const char *suffix) {
	return dynamic_cast<GUI::CheckboxWidget *>(page.findWidget(Common::String(kLayout) + suffix));
}

GUI::PopUpWidget *popUp(GUI::Widget &page) {
	return dynamic_cast<GUI::PopUpWidget *>(page.findWidget(Common::String(kLayout) + ".translation"));
}

class TovanOptions : public Testing::HostFixture {
protected:
	void SetUp() override {
		Testing::HostFixture::SetUp();
		ConfMan.set("gameid", "tovan", host().target());
	}

	// GUIO_GAMEOPTIONS4 is what brings up the translation row. The tests call this before
	// makePage, since the row is already there or missing when the page has been built.
	void offerTranslations() {
		ConfMan.set("guioptions", Common::getGameGUIOptionsDescription(GUIO2(GUIO_NOMIDI, GUIO_GAMEOPTIONS4)),
		            host().target());
	}

	// A page made the way the host makes it: through the meta engine's hook.
	GUI::OptionsContainerWidget *makePage() {
		// The meta engine lives only for this call, so the page has to work without it. The caller
		// owns the page and holds it in a ScopedPtr.
		TovanMetaEngine meta;
		GUI::OptionsContainerWidget *page = meta.buildEngineOptionsWidget(nullptr, "gameOptions", host().target());
		// EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and so
		// cannot be used in a function that returns a pointer.
		EXPECT_TRUE(dynamic_cast<TovanOptionsWidget *>(page));
		return page;
	}
};

TEST_F(TovanOptions, EnhancementBitsLoadAndSave) {
	struct Case {
		const char *stored; // null: the domain stores no value
		bool audioVisual, modern; // check boxes after load
		bool tickAudioVisual, tickModern; // what the player leaves ticked
		int saved; // -1: nothing written, the default stays in force
	};
	// The audio-visual box covers 0x78 (8, 16, 32 and 64) and the modern box 0x100. One bit of a
	// group is enough to tick its box, but saving writes the whole group: "16" loads as ticked
	// and, with the modern box ticked too, is saved as 0x78 + 0x100 + 1 = 0x179.
	const Case cases[] = {
		{ nullptr, false, false, false, false, -1 }, // the default, left unchanged
		{ nullptr, false, false, false, true, 0x107 }, // bits 2 and 4 of the default survive a save
		{ "7", false, false, false, false, 7 },
		{ "16", true, false, true, true, 0x179 },
		{ "1", false, false, false, false, 1 },      // bit 1 stands for no box
		{ "256", false, true, false, true, 0x101 },
		{ "511", true, true, false, false, 0x87 },   // groups without a box keep their bits
		{ "134", false, false, true, true, 0x1FF },
		{ "0", false, false, true, false, 0x79 },    // bit 1 is always set on save
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.stored ? c.stored : "(none)");
		if (c.stored)
			ConfMan.set("enhancements", c.stored, host().target());
		else
			ConfMan.removeKey("enhancements", host().target());
		Common::ScopedPtr<GUI::OptionsContainerWidget> page(makePage());
		GUI::CheckboxWidget *audioVisual = checkbox(*page, ".enhancementGroup2");
		GUI::CheckboxWidget *modern = checkbox(*page, ".enhancementGroup4");
		ASSERT_TRUE(audioVisual && modern);
		EXPECT_EQ(audioVisual->getLabel(), Common::U32String("Audio-visual improvements"));
		EXPECT_EQ(modern->getLabel(), Common::U32String("Modern UI/UX adjustments"));
		// Groups 1 and 3 get no box, although the layout reserves a place for all four.
		EXPECT_FALSE(checkbox(*page, ".enhancementGroup1"));
		EXPECT_FALSE(checkbox(*page, ".enhancementGroup3"));

		page->load();
		EXPECT_EQ(audioVisual->getState(), c.audioVisual);
		EXPECT_EQ(modern->getState(), c.modern);
		// A click toggles the box, so it is sent only when the loaded state differs from the
		// wanted one.
		if (audioVisual->getState() != c.tickAudioVisual)
			audioVisual->click();
		if (modern->getState() != c.tickModern)
			modern->click();
		EXPECT_TRUE(page->save());
		// With no stored value and no change, the key must stay absent; writing the default here
		// would fix it in the game's domain.
		EXPECT_EQ(ConfMan.hasKey("enhancements", host().target()), c.saved >= 0);
		if (c.saved >= 0) {
			EXPECT_EQ(ConfMan.getInt("enhancements", host().target()), c.saved);
		}
	}
}

TEST_F(TovanOptions, OriginalMenusFollowTheDomain) {
	// Clicking from each starting state covers both directions, false to true and true to false.
	for (bool stored : { false, true }) {
		ConfMan.setBool("original_menus", stored, host().target());
		Common::ScopedPtr<GUI::OptionsContainerWidget> page(makePage());
		GUI::CheckboxWidget *box = checkbox(*page, ".originalMenus");
		ASSERT_TRUE(box);
		page->load();
		EXPECT_EQ(box->getState(), stored);
		box->click();
		page->save();
		EXPECT_EQ(ConfMan.getBool("original_menus", host().target()), !stored);
	}
}

TEST_F(TovanOptions, TranslationPackagesOfTheGameFolder) {
	offerTranslations();
	const struct {
		const char *name;
		Common::String data;
	} files[] = {
		{ "tovan-translation-fr.dat", packageHeader("TQZ2", 1) },
		{ "TOVAN-Translation-DE.dat", packageHeader("TQZ2", 1) },
		{ "tovan-translation-zz.dat", packageHeader("TQZ2", 1) },  // no known language: code shown
		{ "tovan-translation-xx.dat", packageHeader("TQZ1", 1) },  // wrong magic
		{ "tovan-translation-it.dat", packageHeader("TQZ2", 2) },  // wrong version
		{ "tovan-translation-es.dat", Common::String("TQZ2\x01", 5) }, // shorter than a header
		{ "tovan-translation-.dat", packageHeader("TQZ2", 1) },    // no code
		{ "other-translation-nl.dat", packageHeader("TQZ2", 1) },  // another game's
		{ "tovan-translation-pl.txt", packageHeader("TQZ2", 1) },
	};
	for (const auto &f : files)
		ASSERT_TRUE(host().writeGameFile(f.name, f.data));

	struct Case {
		const char *stored; // null: no translation chosen
		uint32 loadedTag;
		int choose;         // entry the player picks, -1 none
		const char *saved;  // null: the key is removed
	};
	// Saving normalises the id even if the player touches nothing: "FR" comes back as "fr", and
	// the package named with "DE" is stored as "de".
	const Case cases[] = {
		{ nullptr, 0, -1, nullptr },
		{ "fr", 2, -1, "fr" },
		{ "FR", 2, -1, "fr" },     // ids match without regard to case
		{ "xx", 0, -1, nullptr },  // no such package: original texts, key removed on save
		{ "zz", 3, 0, nullptr },
		{ nullptr, 0, 1, "de" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.stored ? c.stored : "(none)");
		if (c.stored)
			ConfMan.set("tovan_translation", c.stored, host().target());
		else
			ConfMan.removeKey("tovan_translation", host().target());
		Common::ScopedPtr<GUI::OptionsContainerWidget> page(makePage());
		GUI::PopUpWidget *list = popUp(*page);
		ASSERT_TRUE(list);
		ASSERT_TRUE(page->findWidget(Common::String(kLayout) + ".translationLabel"));
		// Of the nine files only fr, DE and zz qualify; the entry for the original texts makes
		// four.
		ASSERT_EQ(list->numEntries(), 4u);
		// The order follows the codes de, fr, zz and not the shown names, which would put French
		// before German. Tags equal positions, so tag 2 is French.
		const char *const texts[] = { "Original", "German", "French", "zz" };
		for (uint i = 0; i < 4; i++) {
			EXPECT_EQ(list->getEntryText(i), Common::U32String(texts[i]));
			EXPECT_EQ(list->getEntryTag(i), i);
		}

		page->load();
		EXPECT_EQ(list->getSelectedTag(), c.loadedTag);
		if (c.choose >= 0)
			list->chooseEntry(c.choose);
		page->save();
		if (c.saved)
			EXPECT_EQ(ConfMan.get("tovan_translation", host().target()), Common::String(c.saved));
		else
			EXPECT_FALSE(ConfMan.hasKey("tovan_translation", host().target()));
	}
}

// Settings the game does not keep itself are shown as it inherits them from the application's
// settings; confirming the page writes to the game only those the player changed.
TEST_F(TovanOptions, InheritedSettingsShownAndKeptUnlessChanged) {
	offerTranslations();
	ASSERT_TRUE(host().writeGameFile("tovan-translation-fr.dat", packageHeader("TQZ2", 1)));
	const Common::String app = Common::ConfigManager::kApplicationDomain;
	const Common::String game = host().target();
	struct Case {
		const char *name;
		bool changeMenus, changeAudioVisual, chooseOriginal;
		const char *menus, *enhancements, *translation; // the game's own values after OK; null: none
	};
	const Case cases[] = {
		{ "nothing changed", false, false, false, nullptr, nullptr, nullptr },
		{ "save screens", true, false, false, "false", nullptr, nullptr },
		{ "an enhancement", false, true, false, nullptr, "377", nullptr }, // 0x179: bits 1, 8..64, 256
		{ "the original texts", false, false, true, nullptr, nullptr, "" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// A previous case may have saved values in the game's domain, and these would hide the
		// inherited ones set next.
		for (const char *key : { "original_menus", "enhancements", "tovan_translation" })
			ConfMan.removeKey(key, game);
		ConfMan.setBool("original_menus", true, app);
		ConfMan.setInt("enhancements", 256, app);
		ConfMan.set("tovan_translation", "fr", app);
		Common::ScopedPtr<GUI::OptionsContainerWidget> page(makePage());
		GUI::CheckboxWidget *menus = checkbox(*page, ".originalMenus");
		GUI::CheckboxWidget *audioVisual = checkbox(*page, ".enhancementGroup2");
		GUI::CheckboxWidget *modern = checkbox(*page, ".enhancementGroup4");
		GUI::PopUpWidget *list = popUp(*page);
		ASSERT_TRUE(menus && audioVisual && modern && list);

		page->load();
		EXPECT_TRUE(menus->getState());
		EXPECT_FALSE(audioVisual->getState());
		EXPECT_TRUE(modern->getState());
		// Only the French package exists here, so it has tag 1, not 2 as in the test above.
		EXPECT_EQ(list->getSelectedTag(), 1u);
		if (c.changeMenus)
			menus->click();
		if (c.changeAudioVisual)
			audioVisual->click();
		// Removing the key, as is done when nothing is inherited, would let the application's "fr"
		// apply again. The choice therefore has to leave a key of its own in the game's domain.
		if (c.chooseOriginal)
			list->chooseEntry(0);
		EXPECT_TRUE(page->save());

		const struct {
			const char *key, *expected;
		} saved[] = { { "original_menus", c.menus }, { "enhancements", c.enhancements },
		              { "tovan_translation", c.translation } };
		for (const auto &s : saved) {
			// Looks at the game's domain alone: an inherited value does not count as a key here,
			// which is how an unchanged setting is told from a written one.
			EXPECT_EQ(ConfMan.hasKey(s.key, game), s.expected != nullptr) << s.key;
			if (s.expected) {
				EXPECT_EQ(ConfMan.get(s.key, game), Common::String(s.expected)) << s.key;
			}
		}
		// Saving "an enhancement" combines the inherited 256 with the new bits, but the result
		// belongs to the game and the application's value stays as it was.
		EXPECT_EQ(ConfMan.get("enhancements", app), "256");
	}
	// These keys lie outside the game's domain. Left behind, they could be inherited by a test
	// that relies on a setting having no value.
	for (const char *key : { "original_menus", "enhancements", "tovan_translation" })
		ConfMan.removeKey(key, app);
}

TEST_F(TovanOptions, NoTranslationRowUnlessTheGameOffersIt) {
	// A valid package is present, so the missing row can only come from the game options.
	ASSERT_TRUE(host().writeGameFile("tovan-translation-fr.dat", packageHeader("TQZ2", 1)));
	ConfMan.set("guioptions", Common::getGameGUIOptionsDescription(GUIO1(GUIO_GAMEOPTIONS3)), host().target());
	// No package has this id. With the row shown, saving would remove the key, as for "xx" above;
	// without the row, the page must leave it alone.
	ConfMan.set("tovan_translation", "kept", host().target());
	Common::ScopedPtr<GUI::OptionsContainerWidget> page(makePage());
	EXPECT_FALSE(popUp(*page));
	EXPECT_FALSE(page->findWidget(Common::String(kLayout) + ".translationLabel"));
	page->load();
	page->save();
	EXPECT_EQ(ConfMan.get("tovan_translation", host().target()), "kept");
}

TEST_F(TovanOptions, LayoutWithAndWithoutTheTranslationRow) {
	const Common::String tail =
		"    widget originalMenus type Checkbox size -1x-1 align 1 rtl\n"
		"    space 10\n"
		"    widget enhancementsLabel type OptionsLabel size -1x-1 align 1 rtl\n"
		"    widget enhancementGroup1 type Checkbox size -1x-1 align 1 rtl\n"
		"    widget enhancementGroup2 type Checkbox size -1x-1 align 1 rtl\n"
		"    widget enhancementGroup3 type Checkbox size -1x-1 align 1 rtl\n"
		"    widget enhancementGroup4 type Checkbox size -1x-1 align 1 rtl\n";
	const Common::String head =
		"dialog TovanGameOptionsDialog over GameOptions size -1x-1 inset 0\n"
		"  layout vertical spacing 5 align 0 padding 0,0,0,0\n";
	const Common::String row =
		"    layout horizontal spacing -1 align 0\n"
		"      widget translationLabel type OptionsLabel size -1x-1 align 1 rtl\n"
		"      widget translation type PopUp size -1x-1 align 1 rtl\n";
	// The order matters: the option set by offerTranslations stays in the domain, so the pass
	// without the row has to come first.
	for (bool offered : { false, true }) {
		SCOPED_TRACE(offered);
		if (offered)
			offerTranslations();
		Common::ScopedPtr<GUI::OptionsContainerWidget> page(makePage());
		EXPECT_EQ(page->getDialogLayout(), kLayout);
		GUI::ThemeEval layouts;
		page->defineLayoutOnce(layouts, "GameOptions");
		EXPECT_TRUE(layouts.isWellFormed());
		// The whole text is compared, so the row must come before the originalMenus box, and any
		// change to the order, spacing or alignment of the layout has to be repeated in these
		// strings.
		EXPECT_EQ(layouts.dump(kLayout), head + (offered ? row : Common::String()) + tail);
	}
}

} // End of anonymous namespace
