#ifndef GUI_OPTIONS_CONTAINER_H
#define GUI_OPTIONS_CONTAINER_H

#include "common/str.h"
#include "gui/widget.h"

namespace GUI {

class ThemeEval;

// A page of settings that an engine adds to the host's game options. The engine creates its
// widgets with widgetsBoss() as parent (they belong to the container and go with it), reads the
// configuration domain's values into them in load() and writes them back in save().
//
// The host, for every page: defineLayout() with the page's dialog layout name once per theme,
// then load() when the options open and save() when the user confirms. The base load() does
// nothing, save() writes nothing and answers true, defineLayout() describes no layout.
class OptionsContainerWidget : public Widget {
public:
	OptionsContainerWidget(GuiObject *boss, const Common::String &name, const Common::String &dialogLayout,
	                       const Common::String &domain);
	~OptionsContainerWidget() override;

	virtual void load();
	virtual bool save();
	virtual void defineLayout(ThemeEval &layouts, const Common::String &layoutName,
	                          const Common::String &overlayedLayout) const;

	// The parent for the page's widgets.
	GuiObject *widgetsBoss() { return this; }

	const Common::String &getDialogLayout() const { return _dialogLayout; }
	const Common::String &getDomain() const { return _domain; }

	// Describes the page's layout into layouts under its dialog layout name, over the given
	// layout, unless a layout of that name is already recorded.
	void defineLayoutOnce(ThemeEval &layouts, const Common::String &overlayedLayout) const;

protected:
	// The configuration domain the page reads and writes (the game's target).
	const Common::String _domain;
	const Common::String _dialogLayout;
};

} // End of namespace GUI

#endif
