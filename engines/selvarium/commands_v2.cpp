#include "selvarium/commands_v2.h"

#include "common/debug.h"
#include "common/textconsole.h"

namespace Selvarium {

namespace {

// Stands in for a command of the set whose behaviour is not built yet: it keeps the name and
// the arguments and warns each time it runs; the run goes on.
class PendingV2Command : public Command {
public:
	PendingV2Command(const char *name, const Common::Array<Common::String> &args) : _name(name), _args(args) {}
	void exec(ExecutionContext &) const override { warning("v2 command %s is not implemented", _name); }

private:
	const char *_name;
	Common::Array<Common::String> _args;
};

typedef CommandPtr (*CommandMaker)(const char *name, const Common::Array<Common::String> &args);

CommandPtr makePending(const char *name, const Common::Array<Common::String> &args) {
	return CommandPtr(new PendingV2Command(name, args));
}

struct CommandEntry {
	const char *name;
	// Arguments the command cannot do without; optional ones come after these.
	uint required;
	CommandMaker make;
};

const CommandEntry kCommands[] = {
	{ "Add", 3, makePending },
	{ "Sub", 3, makePending },
	{ "Retrieve_State", 2, makePending },
	{ "Store_State", 2, makePending },
	{ "Call", 1, makePending },
	{ "Go_Back", 0, makePending },
	{ "Goto_Level", 1, makePending },
	{ "Enter_Level", 0, makePending },
	{ "Goto_Warp", 1, makePending },
	{ "Continue_Game", 0, makePending },
	{ "Exit_Game", 0, makePending },
	{ "Test_Slot", 3, makePending },
	{ "Load_Slot", 1, makePending },
	{ "Save_Slot", 2, makePending },
	{ "Add_Item", 2, makePending },
	{ "Use_Item", 1, makePending },
	{ "Remove_Item", 1, makePending },
	{ "Drop_Item", 0, makePending },
	{ "Display_Message", 2, makePending },
	{ "Leave_Save", 0, makePending },
	{ "Load_Context", 0, makePending },
	{ "Save_Context", 0, makePending },
	{ "Quit_URL", 1, makePending },
	{ "Play_AnimBloc", 3, makePending },
	{ "Stop_AnimBloc", 1, makePending },
	{ "Play_Amb", 1, makePending },
	{ "Play_Music", 1, makePending },
	{ "Play_Sound", 1, makePending },
	{ "Play_3DSound", 5, makePending },
	{ "Delay_Sound", 4, makePending },
	{ "Stop_Delay", 1, makePending },
	{ "Stop_Sound", 1, makePending },
	{ "Stop_Music", 1, makePending },
	{ "Stop_All_Sounds", 0, makePending },
	{ "Cursor_Load", 2, makePending },
	{ "Load_Cursors", 0, makePending },
	{ "Cursor_Set", 2, makePending },
	{ "Sprite_Load", 2, makePending },
	{ "Sprite_LoadV", 2, makePending },
	{ "Sprite_Screen", 1, makePending },
	{ "Sprite_ScreenV", 1, makePending },
	{ "Set_Lens", 3, makePending },
	{ "Set_Lensflare", 0, makePending },
	{ "Start_Light", 1, makePending },
	{ "Stop_Light", 0, makePending },
	{ "Set_Jump_Key", 1, makePending },
	{ "Play_Movie", 1, makePending },
	{ "Fade", 2, makePending },
	{ "Start_Timer", 2, makePending },
	{ "Stop_Timer", 0, makePending },
	{ "Limit_View", 2, makePending },
	{ "Set_View_Angle", 2, makePending },
};

// Names the games use that have no effect here.
const char *const kUnsupported[] = {
	"AND", "BREAK", "CURSOR_CLOSE", "CURSOR_MODE", "CURSOR_SET_SPEED", "DELAY_3DSOUND",
	"DISPLAY", "DIV", "END", "END_SCRIPT", "EVENT", "GET_MOUSE_BUTTON", "GOTO_REF",
	"INTERPOLATE_VIEW", "LOAD_LETTERS", "MUL", "NOT", "OR", "QUIT_SCRIPT", "SET_EFFECTS_MODE",
	"SET_FILTER_KEY", "SET_FILTER_MODE", "SET_MOUSE_BUTTON_MASK", "SET_MUSIC_VOLUME",
	"SET_VIEW_CLIP", "SPRITES_CLICK_MODE", "SPRITE_CURSOR", "SPRITE_CURSOR_MODE",
	"SPRITE_SCREEN_MODE", "SPRITE_WARP", "SPRITE_WARP_MODE", "UNDERWATER_EFFECT",
	"ZONES_CLICK_MODE",
};

} // End of anonymous namespace

UnhandledV2Command::~UnhandledV2Command() {
}

void UnhandledV2Command::exec(ExecutionContext &) const {
	warning("unimplemented v2 command %s", _name.c_str());
}

CommandPtr createV2Command(const Common::String &name, const Common::Array<Common::String> &args, int lineNo) {
	for (const CommandEntry &entry : kCommands) {
		if (!name.equalsIgnoreCase(entry.name))
			continue;
		// Every command reads its required arguments by position: a short list is a script
		// error rather than a read past the list.
		if (args.size() < entry.required)
			error("command %s needs %u arguments, got %u at line %d", name.c_str(), entry.required, args.size(), lineNo);
		return entry.make(entry.name, args);
	}
	for (const char *unsupported : kUnsupported) {
		if (name.equalsIgnoreCase(unsupported))
			return CommandPtr(new UnhandledV2Command(name));
	}
	error("unhandled command %s at line %d", name.c_str(), lineNo);
}

} // End of namespace Selvarium
