#ifndef LOMVAR_OPTIONS_WIDGET_H
#define LOMVAR_OPTIONS_WIDGET_H

// The page the host's game options show for the game: the translation package for its texts
// ("Original", or one of the packages found in the game folder), kept in "qex_text_language"
// of the game's settings and read by the engine at its next start.

#include "common/array.h"
#include "common/str.h"
#include "gui/options-container.h"
#include "gui/widget.h"

namespace Lomvar {

class QEXOptionsWidget : public GUI::OptionsContainerWidget {
public:
	QEXOptionsWidget(GUI::GuiObject *boss, const Common::String &name, const Common::String &domain);
	~QEXOptionsWidget() override;

	void load() override;
	bool save() override;
	void defineLayout(GUI::ThemeEval &layouts, const Common::String &layoutName,
	                  const Common::String &overlayedLayout) const override;

private:
	// The language codes by pop-up tag; tag 0 (the empty code) is the game's own texts.
	Common::Array<Common::String> languages;
	GUI::PopUpWidget *languagePopUp;
};

// The page for the game's settings domain; the caller owns it.
GUI::OptionsContainerWidget *createTranslationOptionsWidget(GUI::GuiObject *boss, const Common::String &name,
                                                             const Common::String &domain);

} // End of namespace Lomvar

#endif
