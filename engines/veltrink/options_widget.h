#ifndef VELTRINK_OPTIONS_WIDGET_H
#define VELTRINK_OPTIONS_WIDGET_H

// The game's page in the host's game options: the controller's button layout, light-gun
// emulation, mono sound and mouse control of the menus.

#include "common/str.h"
#include "gui/options-container.h"
#include "gui/widget.h"

namespace Veltrink {

class VeltrinkOptionsWidget : public GUI::OptionsContainerWidget {
public:
	VeltrinkOptionsWidget(GUI::GuiObject *boss, const Common::String &name, const Common::String &domain);
	~VeltrinkOptionsWidget() override;

	void load() override;
	bool save() override;
	void defineLayout(GUI::ThemeEval &layouts, const Common::String &layoutName,
	                  const Common::String &overlayedLayout) const override;

private:
	GUI::PopUpWidget *_buttonConfPopup;
	GUI::CheckboxWidget *_enableLightgunBox;
	GUI::CheckboxWidget *_monoSoundBox;
	GUI::CheckboxWidget *_mouseControlBox;
};

} // End of namespace Veltrink

#endif
