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

// The domain whose value is in force for the game: its own, else none, which reads the value
// it inherits (the session's, the application's, the default).
Common::String inForce(const Common::String &key, const Common::String &domain) {
	return ConfMan.hasKey(key, domain) ? domain : Common::String();
}

int enhancementsInForce(const Common::String &domain) {
	const Common::String from = inForce("enhancements", domain);
	if (ConfMan.get("enhancements", from).empty())
		return kDefaultEnhancements;
	return ConfMan.getInt("enhancements", from);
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
		const Common::String &id = ConfMan.get("tovan_translation", inForce("tovan_translation", _domain));
		for (uint i = 0; i < _translationPackages.size(); i++) {
			if (_translationPackages[i].code.equalsIgnoreCase(id)) {
				_translationPopUp->setSelectedTag(i + 1);
				break;
			}
		}
		_loadedTranslationTag = _translationPopUp->getSelectedTag();
	}

	_loadedOriginalMenus = ConfMan.getBool("original_menus", inForce("original_menus", _domain));
	_originalMenusCheckbox->setState(_loadedOriginalMenus);

	_loadedEnhancements = (uint32)enhancementsInForce(_domain);
	const uint32 value = _loadedEnhancements & ~kBaseEnhancementBit;
	for (GUI::CheckboxWidget *box : _enhancementCheckboxes)
		box->setState((value & enhancementGroupBits(box->getCmd())) != 0);
}

bool TovanOptionsWidget::save() {
	// A setting the game keeps itself is written as the page shows it; one it inherits is written
	// only when the player changed it, so that it goes on following the domain it comes from.
	if (_translationPopUp) {
		const uint32 tag = _translationPopUp->getSelectedTag();
		if (tag != _loadedTranslationTag || ConfMan.hasKey("tovan_translation", _domain)) {
			if (tag >= 1 && tag <= _translationPackages.size()) {
				ConfMan.set("tovan_translation", _translationPackages[tag - 1].code, _domain);
			} else {
				ConfMan.removeKey("tovan_translation", _domain);
				// The original texts over a translation the game would inherit.
				if (!ConfMan.get("tovan_translation", inForce("tovan_translation", _domain)).empty())
					ConfMan.set("tovan_translation", "", _domain);
			}
		}
	}

	const bool originalMenus = _originalMenusCheckbox->getState();
	if (originalMenus != _loadedOriginalMenus || ConfMan.hasKey("original_menus", _domain))
		ConfMan.setBool("original_menus", originalMenus, _domain);

	uint32 value = kBaseEnhancementBit;
	bool changed = ConfMan.hasKey("enhancements", _domain);
	for (uint32 group : kHiddenGroups)
		value |= _loadedEnhancements & enhancementGroupBits(group);
	for (const GUI::CheckboxWidget *box : _enhancementCheckboxes) {
		const uint32 bits = enhancementGroupBits(box->getCmd());
		if (box->getState())
			value |= bits;
		if (box->getState() != ((_loadedEnhancements & bits) != 0))
			changed = true;
	}
	if (changed)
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
