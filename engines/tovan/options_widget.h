#ifndef TOVAN_OPTIONS_WIDGET_H
#define TOVAN_OPTIONS_WIDGET_H

// The page of game settings that the host's game options show for a tovan game: the
// translation package, the game's own or the host's save and load screens, and two groups of
// enhancements. It shows the values the game runs with, its own or those it inherits from
// the application's settings, and writes them to the game's configuration domain.

#include "common/array.h"
#include "common/fs.h"
#include "common/str.h"
#include "gui/options-container.h"
#include "gui/widget.h"

#include "tovan/translation.h"

namespace Tovan {

// Command codes of the enhancement groups; each stands for some bits of "enhancements".
static const uint32 kEnhancementGroup1 = 0x454E4831; // 'ENH1': bits 2, 4 (no check box)
static const uint32 kEnhancementGroup2 = 0x454E4832; // 'ENH2': bits 8..64, audio-visual
static const uint32 kEnhancementGroup3 = 0x454E4833; // 'ENH3': bit 128 (no check box)
static const uint32 kEnhancementGroup4 = 0x454E4834; // 'ENH4': bit 256, modern interface

// The bits of "enhancements" a group command stands for; 0 for any other code.
uint32 enhancementGroupBits(uint32 groupCommand);

class TovanOptionsWidget : public GUI::OptionsContainerWidget {
public:
	TovanOptionsWidget(GUI::GuiObject *boss, const Common::String &name, const Common::String &domain);
	~TovanOptionsWidget() override;

	void load() override;
	bool save() override;
	void defineLayout(GUI::ThemeEval &layouts, const Common::String &layoutName,
	                  const Common::String &overlayedLayout) const override;

private:
	GUI::CheckboxWidget *_originalMenusCheckbox = nullptr;
	GUI::PopUpWidget *_translationPopUp = nullptr;
	Common::Array<TranslationPackage> _translationPackages;
	Common::Array<GUI::CheckboxWidget *> _enhancementCheckboxes;
	// What load() showed: the values the game runs with, its own or inherited.
	uint32 _loadedTranslationTag = 0;
	bool _loadedOriginalMenus = false;
	uint32 _loadedEnhancements = 0;
};

} // End of namespace Tovan

#endif
