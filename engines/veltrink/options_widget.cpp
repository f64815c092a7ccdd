/*
 * Builds and serves the options page that edits four settings of one game's configuration domain.
 * The constructor creates the controls, load() copies the stored settings into them and save()
 * writes them back, so the controls themselves hold the values in between. The widget names given
 * in the constructor and those in defineLayout() have to agree, because the theme places each
 * control by its name.
 */
#include "veltrink/options_widget.h"

#include "common/config-manager.h"
#include "common/translation.h"
#include "gui/theme-eval.h"

#include <assert.h>

namespace Veltrink {

namespace {

// The controller's buttons A, B and C and the game functions each layout gives them.
const char *const kButtonConfigs[] = {
	"A - Draw Blaster, B - Cancel, C - Select/Shoot",
	"A - Draw Blaster, B - Select/Shoot, C - Cancel",
	"A - Cancel, B - Draw Blaster, C - Select/Shoot",
	"A - Cancel, B - Select/Shoot, C - Draw Blaster",
	"A - Select/Shoot, B - Cancel, C - Draw Blaster",
	"A - Select/Shoot, B - Draw Blaster, C - Cancel"
};

} // End of anonymous namespace

// The members start as null and are filled in the body, so load() and save() may use them without
// checks once construction is done.
VeltrinkOptionsWidget::VeltrinkOptionsWidget(GUI::GuiObject *boss, const Common::String &name,
                                             const Common::String &domain)
	: GUI::OptionsContainerWidget(boss, name, "VeltrinkOptionsWidget", domain), _buttonConfPopup(nullptr),
	  _enableLightgunBox(nullptr), _monoSoundBox(nullptr), _mouseControlBox(nullptr) {
	new GUI::StaticTextWidget(widgetsBoss(), "VeltrinkOptionsWidget.ButtonRemapLabel", _("Buttons Config:"),
	                          Common::U32String(), Graphics::kTextAlignEnd);
	_buttonConfPopup = new GUI::PopUpWidget(widgetsBoss(), "VeltrinkOptionsWidget.ButtonRemapPopup",
	                                        _("Select Controller Buttons Config"));
	assert(_buttonConfPopup);
	// Each entry's tag is its index, and save() stores that tag. Reordering the table would
	// therefore change the meaning of settings already stored: 2 has to remain the third layout.
	for (uint32 i = 0; i < ARRAYSIZE(kButtonConfigs); i++)
		_buttonConfPopup->appendEntry(Common::U32String(kButtonConfigs[i]), i);
	_buttonConfPopup->setSelectedTag(0);
	_enableLightgunBox = new GUI::CheckboxWidget(widgetsBoss(), "VeltrinkOptionsWidget.EnableLightgunBox",
	                                             _("Enable Lightgun"), _("Enable lightgun emulation via mouse."));
	assert(_enableLightgunBox);
	_monoSoundBox = new GUI::CheckboxWidget(widgetsBoss(), "VeltrinkOptionsWidget.MonoSoundBox", _("Mono Sound Mode"),
	                                        _("Disable stereo sound."));
	assert(_monoSoundBox);
	_mouseControlBox = new GUI::CheckboxWidget(widgetsBoss(), "VeltrinkOptionsWidget.MouseControlBox",
	                                           _("Enable Mouse Control"),
	                                           _("Enable optional mouse control (Tavrino feature)"));
	assert(_mouseControlBox);
}

VeltrinkOptionsWidget::~VeltrinkOptionsWidget() {
}

void VeltrinkOptionsWidget::load() {
	// hasKey() is asked first, so a game whose options were never saved shows layout 0.
	if (ConfMan.hasKey("controller_conf", _domain))
		_buttonConfPopup->setSelectedTag((uint32)ConfMan.getInt("controller_conf", _domain));
	else
		_buttonConfPopup->setSelectedTag(0);
	// For the three check boxes a missing key counts as off; the && keeps getBool() from being
	// called for it.
	_enableLightgunBox->setState(ConfMan.hasKey("lightgun_usage", _domain) && ConfMan.getBool("lightgun_usage", _domain));
	_monoSoundBox->setState(ConfMan.hasKey("disable_stereo", _domain) && ConfMan.getBool("disable_stereo", _domain));
	_mouseControlBox->setState(ConfMan.hasKey("mouse_control", _domain) && ConfMan.getBool("mouse_control", _domain));
}

// Writes all four keys, defaults included, so after one save the hasKey() tests in load() succeed
// for this domain. It reports success without any check.
bool VeltrinkOptionsWidget::save() {
	ConfMan.setInt("controller_conf", (int)_buttonConfPopup->getSelectedTag(), _domain);
	ConfMan.setBool("lightgun_usage", _enableLightgunBox->getState(), _domain);
	ConfMan.setBool("disable_stereo", _monoSoundBox->getState(), _domain);
	ConfMan.setBool("mouse_control", _mouseControlBox->getState(), _domain);
	return true;
}

// The names here are the parts after the dot in the constructor's widget names; a control renamed
// in one place must be renamed in the other. The first closeLayout() ends the horizontal row, the
// second the vertical column.
void VeltrinkOptionsWidget::defineLayout(GUI::ThemeEval &layouts, const Common::String &layoutName,
                                         const Common::String &overlayedLayout) const {
	// The pop-up row first, then mono sound, light gun and mouse control.
	layouts.addDialog(layoutName, overlayedLayout, -1, -1, 0)
		.addLayout(GUI::ThemeLayout::kLayoutVertical, -1, 0)
		.addLayout(GUI::ThemeLayout::kLayoutHorizontal, -1, 0)
		.addPadding(0, 30, 0, 0)
		.addWidget("ButtonRemapLabel", "OptionsLabel", -1, -1, Graphics::kTextAlignStart, true)
		.addPadding(10, 0, 0, 0)
		.addSpace(10)
		.addWidget("ButtonRemapPopup", "PopupWidget", -1, -1, Graphics::kTextAlignStart, true)
		.closeLayout()
		.addPadding(0, 0, 10, 0)
		.addWidget("MonoSoundBox", "Checkbox", -1, -1, Graphics::kTextAlignStart, true)
		.addPadding(0, 0, 10, 0)
		.addWidget("EnableLightgunBox", "Checkbox", -1, -1, Graphics::kTextAlignStart, true)
		.addPadding(0, 0, 10, 0)
		.addWidget("MouseControlBox", "Checkbox", -1, -1, Graphics::kTextAlignStart, true)
		.closeLayout()
		.closeDialog();
}

} // End of namespace Veltrink
