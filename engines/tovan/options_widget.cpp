#include "tovan/options_widget.h"

#include "common/algorithm.h"
#include "common/config-manager.h"
#include "common/endian.h"
#include "common/gui-options.h"
#include "common/language.h"
#include "common/ptr.h"
#include "common/stream.h"
#include "common/translation.h"
#include "gui/theme-eval.h"

#include <string.h>

namespace Tovan {

namespace {

const char *const kLayoutName = "TovanGameOptionsDialog";

// Bit 1 belongs to no group: the engine always keeps it set.
const uint32 kBaseEnhancementBit = 1;
// The value that applies while the domain stores none (the registered default).
const int kDefaultEnhancements = 7;

// The groups that have no check box on this page. Their bits are kept as stored when the page
// saves; otherwise confirming the dialog would silently switch off the default-on bits 2 and 4.
const uint32 kHiddenGroups[] = { kEnhancementGroup1, kEnhancementGroup3 };

Common::String widgetName(const char *suffix) {
	return Common::String(kLayoutName) + suffix;
}

int storedEnhancements(const Common::String &domain) {
	if (!ConfMan.hasKey("enhancements", domain))
		return kDefaultEnhancements;
	return ConfMan.getInt("enhancements", domain);
}

} // End of anonymous namespace

uint32 enhancementGroupBits(uint32 groupCommand) {
	switch (groupCommand) {
	case kEnhancementGroup1:
		return 0x06;
	case kEnhancementGroup2:
		return 0x78;
	case kEnhancementGroup3:
		return 0x80;
	case kEnhancementGroup4:
		return 0x100;
	default:
		return 0;
	}
}

TovanOptionsWidget::TovanOptionsWidget(GUI::GuiObject *boss, const Common::String &name, const Common::String &domain)
	: GUI::OptionsContainerWidget(boss, name, kLayoutName, domain) {
	const Common::String guiOptions = Common::parseGameGUIOptions(ConfMan.get("guioptions", _domain));
	if (Common::checkGameGUIOption(GUIO_GAMEOPTIONS4, guiOptions)) {
		new GUI::StaticTextWidget(widgetsBoss(), widgetName(".translationLabel"), _("Translation:"),
		                          Common::U32String(), Graphics::kTextAlignRight, GUI::kFontStyleBold,
		                          Common::UNK_LANG, true);
		_translationPopUp = new GUI::PopUpWidget(widgetsBoss(), widgetName(".translation"), Common::U32String(), 0);
		_translationPopUp->appendEntry(_("Original"), 0);
		_translationPackages = listTranslationPackages(Common::FSNode(ConfMan.getPath("path", _domain)),
		                                               ConfMan.get("gameid", _domain));
		for (uint i = 0; i < _translationPackages.size(); i++)
			_translationPopUp->appendEntry(Common::U32String(_translationPackages[i].description), i + 1);
	}

	_originalMenusCheckbox = new GUI::CheckboxWidget(
		widgetsBoss(), widgetName(".originalMenus"), _("Use original save/load screens"),
		_("Use the original save/load screens instead of the Tavrino ones"), 0);

	new GUI::StaticTextWidget(widgetsBoss(), widgetName(".enhancementsLabel"), _("Enhancements:"),
	                          Common::U32String(), Graphics::kTextAlignStart, GUI::kFontStyleBold, Common::UNK_LANG,
	                          true);
	_enhancementCheckboxes.push_back(new GUI::CheckboxWidget(
		widgetsBoss(), widgetName(".enhancementGroup2"), _("Audio-visual improvements"),
		_("Optional generated dialogue speech (SPEECH/*.wav) and other audio/visual polish."), kEnhancementGroup2));
	_enhancementCheckboxes.push_back(new GUI::CheckboxWidget(
		widgetsBoss(), widgetName(".enhancementGroup4"), _("Modern UI/UX adjustments"),
		_("Activates some modern comforts for a smoother user experience."), kEnhancementGroup4));
}

TovanOptionsWidget::~TovanOptionsWidget() {
}

void TovanOptionsWidget::load() {
	if (_translationPopUp) {
		_translationPopUp->setSelectedTag(0);
		const Common::String &id = ConfMan.get("tovan_translation", _domain);
		for (uint i = 0; i < _translationPackages.size(); i++) {
			if (_translationPackages[i].code.equalsIgnoreCase(id)) {
				_translationPopUp->setSelectedTag(i + 1);
				break;
			}
		}
	}

	_originalMenusCheckbox->setState(ConfMan.getBool("original_menus", _domain));

	const uint32 value = (uint32)storedEnhancements(_domain) & ~kBaseEnhancementBit;
	for (GUI::CheckboxWidget *box : _enhancementCheckboxes)
		box->setState((value & enhancementGroupBits(box->getCmd())) != 0);
}

bool TovanOptionsWidget::save() {
	if (_translationPopUp) {
		const uint32 tag = _translationPopUp->getSelectedTag();
		if (tag >= 1 && tag <= _translationPackages.size())
			ConfMan.set("tovan_translation", _translationPackages[tag - 1].code, _domain);
		else
			ConfMan.removeKey("tovan_translation", _domain);
	}

	ConfMan.setBool("original_menus", _originalMenusCheckbox->getState(), _domain);

	uint32 value = kBaseEnhancementBit;
	const uint32 stored = (uint32)storedEnhancements(_domain);
	for (uint32 group : kHiddenGroups)
		value |= stored & enhancementGroupBits(group);
	for (const GUI::CheckboxWidget *box : _enhancementCheckboxes) {
		if (box->getState())
			value |= enhancementGroupBits(box->getCmd());
	}
	ConfMan.setInt("enhancements", (int)value, _domain);
	return true;
}

void TovanOptionsWidget::defineLayout(GUI::ThemeEval &layouts, const Common::String &layoutName,
                                      const Common::String &overlayedLayout) const {
	const int align = Graphics::kTextAlignStart;
	layouts.addDialog(layoutName, overlayedLayout, -1, -1, 0)
		.addLayout(GUI::ThemeLayout::kLayoutVertical, 5, GUI::ThemeLayout::kItemAlignStart)
		.addPadding(0, 0, 0, 0);
	if (_translationPopUp) {
		layouts.addLayout(GUI::ThemeLayout::kLayoutHorizontal, -1, GUI::ThemeLayout::kItemAlignStart)
			.addWidget("translationLabel", "OptionsLabel", -1, -1, align, true)
			.addWidget("translation", "PopUp", -1, -1, align, true)
			.closeLayout();
	}
	// The layout recorder pads layouts, not single widgets: a padding call here would replace the
	// column's own, so the check box keeps the column's spacing.
	layouts.addWidget("originalMenus", "Checkbox", -1, -1, align, true)
		.addSpace(10)
		.addWidget("enhancementsLabel", "OptionsLabel", -1, -1, align, true)
		.addWidget("enhancementGroup1", "Checkbox", -1, -1, align, true)
		.addWidget("enhancementGroup2", "Checkbox", -1, -1, align, true)
		.addWidget("enhancementGroup3", "Checkbox", -1, -1, align, true)
		.addWidget("enhancementGroup4", "Checkbox", -1, -1, align, true)
		.closeLayout()
		.closeDialog();
}

} // End of namespace Tovan
