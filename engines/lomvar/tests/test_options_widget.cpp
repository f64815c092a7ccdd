// The game's settings page: the translation packages of the game folder in its pop-up, the
// setting it loads and saves, and its layout.

#include <gtest/gtest.h>

#include "common/config-manager.h"
#include "common/ptr.h"
#include "gui/options-container.h"
#include "gui/theme-eval.h"
#include "gui/widget.h"
#include "testing/testing.h"

#include "fixtures/game_files.h"
#include "lomvar/metaengine.h"
#include "lomvar/options_widget.h"

using namespace Lomvar;
using namespace LomvarFixtures;

namespace {

const char *const kKey = "qex_text_language";

// The configuration and game folder are reached through host(), so a test must write its packages
// and setting before makePage() and load() for the page to show them.
class LomvarOptions : public Testing::HostFixture {
protected:
	void putPackage(const Common::String &fileName, const Common::String &member) {
		// The package is a zip with a single member holding one line of YAML.
		const Bytes zip = writeZip({ { member, textBytes("a: 1\n") } });
		// A fatal check in a helper returns only from the helper, so a failed write marks the test
		// failed but the test body still runs on.
		ASSERT_TRUE(host().writeGameFile(fileName, zip.data(), zip.size()));
	}
	// A page made the way the host makes it: through the meta engine's hook.
	Common::ScopedPtr<GUI::OptionsContainerWidget> makePage() {
		// The meta engine is destroyed on return while the page lives on, so the page must not
		// keep a reference to it.
		LomvarMetaEngine meta;
		Common::ScopedPtr<GUI::OptionsContainerWidget> page(meta.buildEngineOptionsWidget(nullptr, "gameOptions", host().target()));
		// A non-fatal check, because gtest's ASSERT macros need a function that returns void.
		EXPECT_TRUE(dynamic_cast<QEXOptionsWidget *>(page.get()));
		return page;
	}
	static GUI::PopUpWidget *popUp(GUI::Widget &page) {
		// Gives null when the widget is absent or is not a pop-up, so callers assert the result
		// before using it.
		return dynamic_cast<GUI::PopUpWidget *>(page.findWidget("QEXGameOptionsDialog.text_language"));
	}
};

} // End of anonymous namespace

TEST_F(LomvarOptions, WithoutPackagesOnlyTheOriginal) {
	// The stored language has no package here: load() must fall back to tag 0, and save() must
	// then drop the key.
	ConfMan.set(kKey, "fr", host().target());
	Common::ScopedPtr<GUI::OptionsContainerWidget> page = makePage();
	GUI::PopUpWidget *languages = popUp(*page);
	ASSERT_TRUE(languages);
	ASSERT_EQ(1u, languages->numEntries());
	EXPECT_EQ(Common::U32String("Original"), languages->getEntryText(0));
	page->load();
	EXPECT_EQ(0u, languages->getSelectedTag());
	EXPECT_TRUE(page->save());
	EXPECT_FALSE(ConfMan.hasKey(kKey, host().target()));
	const GUI::StaticTextWidget *label =
		dynamic_cast<GUI::StaticTextWidget *>(page->findWidget("QEXGameOptionsDialog.text_language_desc"));
	ASSERT_TRUE(label);
	EXPECT_EQ(Common::U32String("Translation:"), label->getLabel());
}

TEST_F(LomvarOptions, PackagesLoadAndSave) {
	// The two packages differ in letter case and separators, and the German file lies loose in a
	// folder; all three must be found.
	putPackage("qex-translation-xx.dat", "strings_xx.yml");
	putPackage("QEX_TRANSLATION_FR.DAT", "strings_fr.yml");
	const Common::String loose = "translation/strings_de.yml";
	ASSERT_TRUE(host().writeGameFile(loose, "a: 1\n", 5));

	struct Case {
		const char *stored; // null: no setting
		const char *shown;  // the entry load selects
		int choose;         // the entry chosen before saving; -1: none
		const char *saved;  // null: the key is removed
	} cases[] = {
		{ nullptr, "Original", -1, nullptr },
		{ "xx", "xx", -1, "xx" },
		{ "XX", "xx", -1, "xx" },
		{ "fr", "French", -1, "fr" },
		{ "de", "German", -1, "de" },
		{ "pt", "Original", -1, nullptr },
		{ "", "Original", 1, nullptr },
		{ "fr", "French", 0, nullptr },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.stored ? c.stored : "(none)");
		// The setting outlives a pass of the loop, so a case without one has to remove the key
		// explicitly.
		if (c.stored)
			ConfMan.set(kKey, c.stored, host().target());
		else
			ConfMan.removeKey(kKey, host().target());
		Common::ScopedPtr<GUI::OptionsContainerWidget> page = makePage();
		GUI::PopUpWidget *languages = popUp(*page);
		ASSERT_TRUE(languages);
		// "Original" plus xx, French and German.
		ASSERT_EQ(4u, languages->numEntries());
		page->load();
		// Stored "XX" selects the entry "xx" and is saved in lower case; "pt" matches no entry, so
		// "Original" is selected.
		EXPECT_EQ(Common::U32String(c.shown), languages->getSelectedString());
		if (c.choose >= 0) {
			// The entry after "Original" when 1: whichever package the list has first.
			languages->setSelected(c.choose);
		}
		EXPECT_TRUE(page->save());
		// The order of the packages is not fixed by this test, so only the key's presence is
		// checked; the null in the table's saved column is not used for this case.
		if (c.choose == 1) {
			EXPECT_TRUE(ConfMan.hasKey(kKey, host().target()));
			continue;
		}
		// With "fr" stored and entry 0 chosen, the key must be gone after saving.
		EXPECT_EQ(c.saved != nullptr, ConfMan.hasKey(kKey, host().target()));
		if (c.saved) {
			EXPECT_EQ(Common::String(c.saved), ConfMan.get(kKey, host().target()));
		}
	}
}

TEST_F(LomvarOptions, Layout) {
	Common::ScopedPtr<GUI::OptionsContainerWidget> page = makePage();
	GUI::ThemeEval layouts;
	page->defineLayout(layouts, "QEXGameOptionsDialog", "GameOptions");
	EXPECT_TRUE(layouts.isWellFormed());
	// Label width 110 and spacing 10 are the values before this test sets any variable.
	EXPECT_STREQ(("dialog QEXGameOptionsDialog over GameOptions size -1x-1 inset 0\n"
	                         "  layout vertical spacing -1 align 0 padding 0,0,0,0\n"
	                         "    layout horizontal spacing 10 align 1 padding 0,0,0,0\n"
	                         "      widget text_language_desc type - size 110x16 align 4 rtl\n"
	                         "      widget text_language type PopUp size -1x-1 align 1 rtl\n"),
	             layouts.dump("QEXGameOptionsDialog").c_str());
	// The theme's own label width for game options wins over the general one.
	layouts.setVar("Globals.GameOptionsLabel.Width", 150);
	layouts.setVar("Globals.GameOptions.Spacing", 4);
	// The layout is defined again under the same name, after the variables are set, since the
	// first definition already holds the old numbers.
	page->defineLayout(layouts, "QEXGameOptionsDialog", "GameOptions");
	const GUI::ThemeLayoutNode *dialog = layouts.getDialog("QEXGameOptionsDialog");
	ASSERT_TRUE(dialog);
	const GUI::ThemeLayoutNode *label = dialog->findWidget("text_language_desc");
	ASSERT_TRUE(label);
	EXPECT_EQ(150, label->width);
	// The spacing of 4 must have replaced the 10 of the first dump.
	EXPECT_TRUE(layouts.dump("QEXGameOptionsDialog").contains("layout horizontal spacing 4 align 1"));
}
