/*
 * Base for an engine's settings page: it stores the page's domain and layout name, and supplies
 * load, save and layout hooks that do nothing until a subclass overrides them.
 */
#include "gui/options-container.h"

#include "gui/theme-eval.h"

namespace GUI {

OptionsContainerWidget::OptionsContainerWidget(GuiObject *boss, const Common::String &name,
                                               const Common::String &dialogLayout, const Common::String &domain)
	: Widget(boss, name), _domain(domain), _dialogLayout(dialogLayout) {
}

OptionsContainerWidget::~OptionsContainerWidget() {
}

void OptionsContainerWidget::load() {
}

bool OptionsContainerWidget::save() {
	return true;
}

void OptionsContainerWidget::defineLayout(ThemeEval &layouts, const Common::String &layoutName,
                                          const Common::String &overlayedLayout) const {
	(void)layouts;
	(void)layoutName;
	(void)overlayedLayout;
}

void OptionsContainerWidget::defineLayoutOnce(ThemeEval &layouts, const Common::String &overlayedLayout) const {
	// The name check keeps a recorded layout from being described twice; an override must record
	// under the name it is given for this to work.
	if (!layouts.hasDialog(_dialogLayout))
		defineLayout(layouts, _dialogLayout, overlayedLayout);
}

} // End of namespace GUI
