/*
 * Shows a pop-up list of the translation packages found in the game's folder and keeps the choice
 * in the game's settings. The constructor fills the pop-up and the list of language codes side by
 * side, so that a pop-up tag is also an index into the codes. load() turns the stored code into a
 * tag and save() turns the tag back into a code, which is why both rely on that shared order.
 */
#include "lomvar/options_widget.h"

#include "common/config-manager.h"
#include "common/translation.h"
#include "gui/theme-eval.h"

#include "lomvar/translation.h"

namespace Lomvar {

namespace {

const char *const kLayoutName = "QEXGameOptionsDialog";
const char *const kLanguageKey = "qex_text_language";

} // End of anonymous namespace

QEXOptionsWidget::QEXOptionsWidget(GUI::GuiObject *boss, const Common::String &name, const Common::String &domain)
	: GUI::OptionsContainerWidget(boss, name, kLayoutName, domain), languagePopUp(nullptr) {
	const Common::U32String tooltip =
		_("Select a text translation package. Original language is used when no package is selected.");
	// The widgets belong to the container they are created in, so the destructor has nothing to
	// free. The name after the dot has to match the one given in defineLayout().
	new GUI::StaticTextWidget(widgetsBoss(), Common::String(kLayoutName) + ".text_language_desc", _("Translation:"),
	                          tooltip, Graphics::kTextAlignRight);
	languagePopUp = new GUI::PopUpWidget(widgetsBoss(), Common::String(kLayoutName) + ".text_language", tooltip);

	languages.push_back(Common::String());
	languagePopUp->appendEntry(_("Original"), 0);
	Common::Array<TranslationPackageDefinition> packages;
	listAvailableTranslationPackages(ConfMan.get("path", _domain), packages, _domain);
	for (const TranslationPackageDefinition &package : packages) {
		languages.push_back(package.language);
		// The code was pushed just before, so size() - 1 is its index: the first package gets tag
		// 1.
		languagePopUp->appendEntry(Common::U32String(package.description), languages.size() - 1);
	}
}

QEXOptionsWidget::~QEXOptionsWidget() {
}

void QEXOptionsWidget::load() {
	// Tag 0 stays selected when the domain is unknown or the stored code matches no listed
	// package, for example after its files were removed.
	uint32 tag = 0;
	if (ConfMan.hasGameDomain(_domain)) {
		const Common::String value = ConfMan.get(kLanguageKey, _domain);
		for (uint32 i = 0; i < languages.size(); i++) {
			// Case is ignored: with codes "", "en" and "fr", a stored "FR" selects tag 2.
			if (languages[i].equalsIgnoreCase(value)) {
				tag = i;
				break;
			}
		}
	}
	languagePopUp->setSelectedTag(tag);
}

bool QEXOptionsWidget::save() {
	const uint32 tag = languagePopUp->getSelectedTag();
	// The original texts are stored as an absent key. A tag outside the list is treated the same
	// way, so it never indexes the array.
	if (tag != 0 && tag < languages.size())
		ConfMan.set(kLanguageKey, languages[tag], _domain);
	else
		ConfMan.removeKey(kLanguageKey, _domain);
	return true;
}

void QEXOptionsWidget::defineLayout(GUI::ThemeEval &layouts, const Common::String &layoutName,
                                    const Common::String &overlayedLayout) const {
	const int labelWidth = layouts.getVar("Globals.GameOptionsLabel.Width", layouts.getVar("Globals.OptionsLabel.Width"));
	const int spacing = layouts.getVar("Globals.GameOptions.Spacing");
	const int lineHeight = layouts.getVar("Globals.Line.Height");
	layouts.addDialog(layoutName, overlayedLayout, -1, -1, 0)
		.addLayout(GUI::ThemeLayout::kLayoutVertical, -1, GUI::ThemeLayout::kItemAlignStart)
		.addPadding(0, 0, 0, 0)
		.addLayout(GUI::ThemeLayout::kLayoutHorizontal, spacing, GUI::ThemeLayout::kItemAlignCenter)
		.addPadding(0, 0, 0, 0)
		.addWidget("text_language_desc", "", labelWidth, lineHeight, Graphics::kTextAlignEnd, true)
		.addWidget("text_language", "PopUp", -1, -1, Graphics::kTextAlignStart, true)
		.closeLayout()
		.closeLayout()
		.closeDialog();
}

GUI::OptionsContainerWidget *createTranslationOptionsWidget(GUI::GuiObject *boss, const Common::String &name,
                                                             const Common::String &domain) {
	return new QEXOptionsWidget(boss, name, domain);
}

} // End of namespace Lomvar
