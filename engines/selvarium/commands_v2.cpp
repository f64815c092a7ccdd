/*
 * Turns a script command's name and arguments into an object that acts on the engine when run.
 * createV2Command finds the name in a table, checks the argument count and calls the row's maker,
 * whose constructor copies what it needs from the list. Numbers parsed in a constructor are fixed
 * from then on, while arguments kept as text go through valueOf whenever exec runs. Since exec is
 * const, effects go through g_engine, and commands that leave the current place also clear
 * ctx.running to stop the list. Known names without an effect become a command that only warns.
 */
#include "selvarium/commands_v2.h"

#include <stdlib.h>

#include "audio/mixer.h"
#include "common/debug.h"
#include "common/error.h"
#include "common/textconsole.h"
#include "selvarium/script.h"
#include "selvarium/selvarium.h"

namespace Selvarium {

namespace {

typedef Common::Array<Common::String> Args;

// The argument at index i, or the fallback when the list is shorter.
Common::String argOr(const Args &args, uint i, const char *fallback) {
	// The fallback stands in only for a missing argument; one that is present but empty is
	// returned as empty.
	return i < args.size() ? args[i] : Common::String(fallback);
}

// The fallback is used as it is, while an argument that is present is parsed once, so it cannot
// follow a script variable later.
int32 intArgOr(const Args &args, uint i, int32 fallback) {
	return i < args.size() ? parseInt(args[i]) : fallback;
}

// There is no bounds check: use it for an index the table's required count covers, or after
// testing the size as Play_AnimBloc does.
float realArg(const Args &args, uint i) {
	return (float)atof(args[i].c_str());
}

// Script angles of this dialect are degrees.
float degrees(int32 value) {
	// 180 gives about 3.14159 and 90 about 1.5708, so the engine receives radians.
	return (float)value * 3.1415927f / 180.0f;
}

// --- Variables and stored state ---

class Add : public Command {
public:
	// Indexing up to 2 without a check relies on the table requiring three arguments.
	explicit Add(const Args &args) : _target(args[0]), _left(args[1]), _right(args[2]) {}
	void exec(ExecutionContext &) const override {
		debug("add %s %s %s", _target.c_str(), _left.c_str(), _right.c_str());
		// The unsigned sum wraps where a signed one would be undefined: 2147483647 plus 1 is
		// stored as -2147483648. Both operands are read before the target is written, so it may be
		// one of them.
		g_engine->setVariable(_target, (int32)((uint32)valueOf(_left) + (uint32)valueOf(_right)));
	}

private:
	Common::String _target, _left, _right;
};

// The operand order matters: the third argument is taken from the second, so "x, 10, 3" stores 7.
// The anonymous namespace keeps this class apart from the dialect-1 one of the same name.
class Sub : public Command {
public:
	explicit Sub(const Args &args) : _target(args[0]), _left(args[1]), _right(args[2]) {}
	void exec(ExecutionContext &) const override {
		debug("sub %s %s %s", _target.c_str(), _left.c_str(), _right.c_str());
		g_engine->setVariable(_target, (int32)((uint32)valueOf(_left) - (uint32)valueOf(_right)));
	}

private:
	Common::String _target, _left, _right;
};

// The entry number is fixed when the script loads; only the stored value is looked up at run time.
class Retrieve_State : public Command {
public:
	explicit Retrieve_State(const Args &args) : _entry(parseInt(args[0])), _target(args[1]) {}
	void exec(ExecutionContext &) const override {
		debug("retrieve state %d %s", _entry, _target.c_str());
		g_engine->setVariable(_target, g_engine->retrieveState(_entry));
	}

private:
	int32 _entry;
	Common::String _target;
};

// The mirror of Retrieve_State, but here the second argument is a value to evaluate and not the
// name of a target variable.
class Store_State : public Command {
public:
	explicit Store_State(const Args &args) : _entry(parseInt(args[0])), _value(args[1]) {}
	void exec(ExecutionContext &) const override {
		// Evaluating once up front makes the logged value the same as the stored one.
		int32 value = valueOf(_value);
		debug("store state %d %d", _entry, value);
		g_engine->storeState(_entry, value);
	}

private:
	int32 _entry;
	Common::String _value;
};

// --- Flow ---

class Call : public Command {
public:
	explicit Call(const Args &args) : _test(parseInt(args[0])) {}
	void exec(ExecutionContext &ctx) const override {
		debug("call %d", _test);
		// The caller's own context goes along, so the engine can reach the running flag of the
		// list that made the call.
		g_engine->executeTest(_test, &ctx);
	}

private:
	int32 _test;
};

class Go_Back : public Command {
public:
	explicit Go_Back(const Args &) {}
	void exec(ExecutionContext &ctx) const override {
		g_engine->returnToWarp();
		// The warp is changing, so the rest of this list must not run against the new place.
		ctx.running = false;
	}
};

// The level name is used literally and not passed through valueOf. The list stops whatever the
// engine does with the request.
class Goto_Level : public Command {
public:
	explicit Goto_Level(const Args &args) : _level(args[0]) {}
	void exec(ExecutionContext &ctx) const override {
		g_engine->goToLevel(_level);
		ctx.running = false;
	}

private:
	Common::String _level;
};

class Enter_Level : public Command {
public:
	explicit Enter_Level(const Args &) {}
	void exec(ExecutionContext &ctx) const override {
		bool loaded = g_engine->enterScript();
		debug("enter level, loaded: %d", loaded ? 1 : 0);
		// The list is ended only if a script was really entered; otherwise its remaining commands
		// still run and can act as the alternative.
		if (loaded)
			ctx.running = false;
	}
};

// Unlike Goto_Level, this depends on the engine's answer: only a true result clears ctx.running.
class Goto_Warp : public Command {
public:
	explicit Goto_Warp(const Args &args) : _warp(args[0]) {}
	void exec(ExecutionContext &ctx) const override {
		// The warp already shown is skipped by the engine: then the list goes on.
		if (g_engine->goToWarp(_warp, true))
			ctx.running = false;
	}

private:
	Common::String _warp;
};

// It leaves ctx.running alone, so this command does not itself end the current list.
class Continue_Game : public Command {
public:
	explicit Continue_Game(const Args &) {}
	void exec(ExecutionContext &) const override {
		debug("continue game");
		g_engine->setNextLevel();
	}
};

class Exit_Game : public Command {
public:
	explicit Exit_Game(const Args &) {}
	void exec(ExecutionContext &) const override {
		debug("exit game");
		g_engine->quitGame();
	}
};

// --- Save slots ---

class Test_Slot : public Command {
public:
	// The slot stays text so that a script can loop over slots with a variable; the sprite and the
	// target are names.
	explicit Test_Slot(const Args &args) : _slot(args[0]), _sprite(args[1]), _target(args[2]) {}
	void exec(ExecutionContext &) const override {
		int32 slot = valueOf(_slot);
		bool exists = g_engine->testSaveSlot(slot);
		debug("test slot %d %s %s, slot exists: %d", slot, _sprite.c_str(), _target.c_str(), exists ? 1 : 0);
		// The target is written in both cases, so a script never reads a stale answer from an
		// earlier slot.
		g_engine->setVariable(_target, exists ? 1 : 0);
		// Only an existing slot has a card to load; for an empty slot this command leaves the
		// sprite as it is.
		if (exists)
			g_engine->loadSaveCardSprite(slot, _sprite);
	}

private:
	Common::String _slot, _sprite, _target;
};

class Load_Slot : public Command {
public:
	explicit Load_Slot(const Args &args) : _slot(args[0]) {}
	void exec(ExecutionContext &) const override {
		// The slot is evaluated once, so the log, the load and any failure message speak of the
		// same number.
		int32 slot = valueOf(_slot);
		debug("load slot %s (%d)", _slot.c_str(), slot);
		// A record that cannot be read leaves the game as it was (the engine checks the whole
		// record first), so the game goes on.
		Common::Error err = g_engine->loadGameState(slot);
		// The failure is reported through the engine and exec returns normally; nothing is thrown
		// or passed back to the list.
		if (err.getCode() != Common::kNoError)
			g_engine->tellStateFailure(Common::String::format("loading state failed %d: %s", slot, err.getDesc().c_str()), err);
	}

private:
	Common::String _slot;
};

class Save_Slot : public Command {
public:
	explicit Save_Slot(const Args &args) : _slot(args[0]), _description(args[1]) {}
	void exec(ExecutionContext &) const override {
		int32 slot = valueOf(_slot);
		debug("save slot %s (%d): %s", _slot.c_str(), slot, _description.c_str());
		// The context must be captured before the save: a record written first could not contain
		// what is captured here.
		g_engine->captureContext();
		// The description is used as literal text, and the last argument marks this as an ordinary
		// save and not an autosave.
		Common::Error err = g_engine->saveGameState(slot, _description, false);
		if (err.getCode() != Common::kNoError)
			g_engine->tellStateFailure(
			    Common::String::format("saving to slot %d failed: %s / %d", slot, err.getDesc().c_str(), (int)err.getCode()), err);
	}

private:
	Common::String _slot, _description;
};

// --- Commands that only log ---

class Add_Item : public Command {
public:
	explicit Add_Item(const Args &args) : _item(args[0]), _count(args[1]) {}
	// The count still goes through valueOf, so the log shows its value at that moment and not the
	// script text.
	void exec(ExecutionContext &) const override { warning("add_item %s %d", _item.c_str(), valueOf(_count)); }

private:
	Common::String _item, _count;
};

class Use_Item : public Command {
public:
	explicit Use_Item(const Args &args) : _item(args[0]) {}
	void exec(ExecutionContext &) const override { warning("use_item %s", _item.c_str()); }

private:
	Common::String _item;
};

class Remove_Item : public Command {
public:
	explicit Remove_Item(const Args &args) : _item(args[0]) {}
	void exec(ExecutionContext &) const override { warning("remove_item %s", _item.c_str()); }

private:
	Common::String _item;
};

class Drop_Item : public Command {
public:
	explicit Drop_Item(const Args &) {}
	void exec(ExecutionContext &) const override { warning("drop_item"); }
};

class Display_Message : public Command {
public:
	explicit Display_Message(const Args &args) : _first(args[0]), _second(args[1]) {}
	void exec(ExecutionContext &) const override { warning("display_message %d %d", valueOf(_first), valueOf(_second)); }

private:
	Common::String _first, _second;
};

class Leave_Save : public Command {
public:
	explicit Leave_Save(const Args &) {}
	void exec(ExecutionContext &) const override { warning("leave save"); }
};

class Load_Context : public Command {
public:
	explicit Load_Context(const Args &) {}
	void exec(ExecutionContext &) const override { debug("load_context"); }
};

class Save_Context : public Command {
public:
	explicit Save_Context(const Args &) {}
	void exec(ExecutionContext &) const override { debug("save_context"); }
};

// The address is only logged: no browser is opened and the game keeps running.
class Quit_URL : public Command {
public:
	explicit Quit_URL(const Args &args) : _url(args[0]) {}
	void exec(ExecutionContext &) const override { debug("quit url: %s", _url.c_str()); }

private:
	Common::String _url;
};

// --- Sounds and music ---

// The sound commands differ only in what they pass to playSound.
void play(const Common::String &file, Audio::Mixer::SoundType type, int32 volume, int32 loops, bool spatial = false,
          float angle = 0.0f) {
	// Only the low 8 bits of a volume count.
	g_engine->playSound(file, type, (uint8)(volume & 0xFF), loops, spatial, angle);
}

// Missing arguments mean volume 100 and loop value 0. Both numbers are parsed at load, so a
// variable cannot steer them as it can in Play_Music.
class Play_Amb : public Command {
public:
	explicit Play_Amb(const Args &args) : _file(args[0]), _volume(intArgOr(args, 1, 100)), _loops(intArgOr(args, 2, 0)) {}
	void exec(ExecutionContext &) const override { play(_file, Audio::Mixer::kMusicSoundType, _volume, _loops); }

private:
	Common::String _file;
	int32 _volume, _loops;
};

// The volume is kept as text so that a script variable, such as one behind a volume setting, is
// read anew whenever the music starts.
class Play_Music : public Command {
public:
	explicit Play_Music(const Args &args) : _file(args[0]), _volume(argOr(args, 1, "")), _loops(intArgOr(args, 2, 0)) {}
	void exec(ExecutionContext &) const override {
		// Missing and empty volumes both give 100. Whatever comes out is cut to 8 bits by play:
		// 300 becomes 44 and 256 becomes 0.
		int32 volume = _volume.empty() ? 100 : valueOf(_volume);
		play(_file, Audio::Mixer::kMusicSoundType, volume, _loops);
	}

private:
	Common::String _file, _volume;
	int32 _loops;
};

// The extra sound type in the constructor means that make<T> cannot build this class;
// makePlaySound supplies it.
class Play_Sound : public Command {
public:
	Play_Sound(const Args &args, Audio::Mixer::SoundType type)
		: _file(args[0]), _volume(intArgOr(args, 1, 100)), _loops(intArgOr(args, 2, 0)), _type(type) {}
	void exec(ExecutionContext &) const override { play(_file, _type, _volume, _loops); }

private:
	Common::String _file;
	int32 _volume, _loops;
	Audio::Mixer::SoundType _type;
};

class Delay_Sound : public Command {
public:
	// None of these has a fallback, so the table has to require all four arguments.
	explicit Delay_Sound(const Args &args)
		: _file(args[0]), _delay(realArg(args, 1)), _volume(parseInt(args[2])), _loops(parseInt(args[3])) {}
	void exec(ExecutionContext &) const override {
		warning("delay sound stub, delay: %gs", _delay);
		play(_file, Audio::Mixer::kSFXSoundType, _volume, _loops);
	}

private:
	Common::String _file;
	float _delay;
	int32 _volume, _loops;
};

class Stop_Delay : public Command {
public:
	explicit Stop_Delay(const Args &args) : _file(args[0]) {}
	void exec(ExecutionContext &) const override {
		warning("stop delay %s stub", _file.c_str());
		g_engine->stopSound(_file);
	}

private:
	Common::String _file;
};

class Play_3DSound : public Command {
public:
	// The loop count is at index 4, which is why the table asks for five arguments.
	explicit Play_3DSound(const Args &args)
		: _file(args[0]), _angle(parseInt(args[1])), _unused1(parseInt(args[2])), _unused2(parseInt(args[3])),
		  _loops(parseInt(args[4])) {}
	void exec(ExecutionContext &) const override {
		play(_file, Audio::Mixer::kMusicSoundType, 100, _loops, true, (float)_angle);
	}

private:
	Common::String _file;
	int32 _angle, _unused1, _unused2, _loops;
};

// The file name is the key for stopping, so it should be the same text that the play command was
// given.
class Stop_Sound : public Command {
public:
	explicit Stop_Sound(const Args &args) : _file(args[0]) {}
	void exec(ExecutionContext &) const override { g_engine->stopSound(_file); }

private:
	Common::String _file;
};

// Music is stopped by file name exactly like any other sound, through the inherited exec; it does
// not stop whatever music happens to be playing.
class Stop_Music : public Stop_Sound {
public:
	explicit Stop_Music(const Args &args) : Stop_Sound(args) {}
};

class Stop_All_Sounds : public Command {
public:
	explicit Stop_All_Sounds(const Args &) {}
	void exec(ExecutionContext &) const override { g_engine->stopAllSounds(); }
};

// --- Cursors, keys, fades and the view ---

class Cursor_Load : public Command {
public:
	// The default hot spot is the text "-1" and not a number, because it goes through valueOf
	// together with coordinates from the script.
	explicit Cursor_Load(const Args &args)
		: _slot(args[0]), _image(args[1]), _hotX(argOr(args, 2, "-1")), _hotY(argOr(args, 3, "-1")) {}
	void exec(ExecutionContext &) const override {
		g_engine->loadCursor(valueOf(_slot), _image, valueOf(_hotX), valueOf(_hotY));
	}

private:
	Common::String _slot, _image, _hotX, _hotY;
};

// It needs no arguments because the images and hot spots are built in for one game.
class Load_Cursors : public Command {
public:
	explicit Load_Cursors(const Args &) {}
	void exec(ExecutionContext &) const override {
		// Other games have no such list, so they get a warning and keep the cursors they have.
		if (!g_engine->gameIdMatches("quellmarsh")) {
			warning("Load_Cursors is not implemented for this game");
			return;
		}
		static const struct {
			const char *image;
			int32 hotX, hotY;
		} kCursors[] = {
			{ "Sprites/cursor_none.tga", 12, 19 },
			{ "Sprites/cursor_action.tga", 4, 6 },
			{ "Sprites/cursor_take.tga", 10, 16 },
			{ "Sprites/cursor_look.tga", 10, 11 },
			{ "Sprites/cursor_tool.tga", 1, 7 },
		};
		// The row index is the cursor slot, so the order of the table matters: cursor_take is slot
		// 2 with hot spot 10, 16. Inserting a row would shift every slot after it.
		for (int32 slot = 0; slot < (int32)ARRAYSIZE(kCursors); slot++)
			g_engine->loadCursor(slot, kCursors[slot].image, kCursors[slot].hotX, kCursors[slot].hotY);
	}
};

// The kind is compared on each run, with regard to case, and the spelling "_ON_IDDLE" must stay
// because it is matched against script text.
class Cursor_Set : public Command {
public:
	explicit Cursor_Set(const Args &args) : _kind(args[0]), _slot(args[1]) {}
	void exec(ExecutionContext &) const override {
		int32 kind;
		if (_kind == "_ON_IDDLE") {
			kind = 0;
		} else if (_kind == "_ON_TEST") {
			kind = 1;
		} else {
			// An unknown kind is not fatal: it is reported and the cursor defaults stay unchanged.
			warning("invalid cursor type %s", _kind.c_str());
			return;
		}
		g_engine->setCursorDefault(kind, (int32)valueOf(_slot));
	}

private:
	Common::String _kind, _slot;
};

// Key slot of a jump-key name; -1 for the names that bind nothing.
int32 jumpKeySlot(const Common::String &name) {
	// The names are matched exactly, case included, unlike command names.
	if (name == "_KEY_ESCAPE")
		return 0;
	if (name == "_KEY_RIGHT_CLIC")
		return 12;
	// These names are accepted so that the script still loads, but they bind no key; -1 tells
	// Set_Jump_Key to do nothing.
	if (name == "_KEY_Q" || name == "_KEY_SPACE" || name == "_KEY_A") {
		warning("unhandled key name: %s", name.c_str());
		return -1;
	}
	// This must not return, since no slot number follows it. It is called from a constructor, so
	// an unknown key is refused at load.
	scriptError("unhandled key name: %s", name.c_str());
}

// The key name becomes a slot number once, at load, so its warning appears then and not on every
// run.
class Set_Jump_Key : public Command {
public:
	explicit Set_Jump_Key(const Args &args) : _key(jumpKeySlot(args[0])), _warp(argOr(args, 1, "")) {}
	void exec(ExecutionContext &) const override {
		// Without this test, -1 would reach lockKey as a slot number.
		if (_key >= 0)
			g_engine->lockKey(_key, _warp);
	}

private:
	int32 _key;
	Common::String _warp;
};

// The direction is settled and checked at load, while the speed is kept as text and evaluated when
// the fade runs.
class Fade : public Command {
public:
	explicit Fade(const Args &args) : _speed(args[1]) {
		if (args[0] == "_FADE_IN") {
			// The two kinds are mirror images: fading in runs from -255 up to 0, fading out from 0
			// down to -255. So 0 is the normal picture.
			_from = -255;
			_to = 0;
		} else if (args[0] == "_FADE_OUT") {
			_from = 0;
			_to = -255;
		} else {
			scriptError("unknown fade type: %s", args[0].c_str());
		}
	}
	void exec(ExecutionContext &) const override { g_engine->fade(_from, _to, valueOf(_speed)); }

private:
	int32 _from = 0, _to = 0;
	Common::String _speed;
};

// Both values are evaluated as whole degrees and converted on each run, so fractions of a degree
// cannot be given.
class Limit_View : public Command {
public:
	explicit Limit_View(const Args &args) : _first(args[0]), _second(args[1]) {}
	void exec(ExecutionContext &) const override { g_engine->limitView(degrees(valueOf(_first)), degrees(valueOf(_second))); }

private:
	Common::String _first, _second;
};

// It takes its two angles in the same way as Limit_View and passes them on in script order.
class Set_View_Angle : public Command {
public:
	explicit Set_View_Angle(const Args &args) : _first(args[0]), _second(args[1]) {}
	void exec(ExecutionContext &) const override { g_engine->setAngle(degrees(valueOf(_first)), degrees(valueOf(_second))); }

private:
	Common::String _first, _second;
};

// --- Animations ---

class Play_AnimBloc : public Command {
public:
	// The size is tested before realArg reads index 3; without a fourth argument the rate is 25.
	// The value is parsed at load, while the variable stays a name for the engine.
	explicit Play_AnimBloc(const Args &args)
		: _animation(args[0]), _variable(args[1]), _value(parseInt(args[2])), _rate(args.size() > 3 ? realArg(args, 3) : 25.0f) {}
	void exec(ExecutionContext &) const override {
		debug("Play_AnimBloc %s %s %d %g", _animation.c_str(), _variable.c_str(), _value, _rate);
		g_engine->playAnimation(_animation, _variable, _value, _rate);
	}

private:
	Common::String _animation, _variable;
	int32 _value;
	float _rate;
};

// The animation is identified by the same text that Play_AnimBloc passes to the engine.
class Stop_AnimBloc : public Command {
public:
	explicit Stop_AnimBloc(const Args &args) : _animation(args[0]) {}
	void exec(ExecutionContext &) const override {
		debug("Stop_AnimBloc %s", _animation.c_str());
		g_engine->stopAnimation(_animation);
	}

private:
	Common::String _animation;
};

// --- Sprites ---

class Sprite_Load : public Command {
public:
	explicit Sprite_Load(const Args &args) : _sprite(args[0]), _image(args[1]) {}
	void exec(ExecutionContext &) const override { g_engine->spriteLoad(_sprite, _image); }

private:
	Common::String _sprite, _image;
};

// The inherited exec makes this behave just like Sprite_Load; the arguments get no different
// treatment.
class Sprite_LoadV : public Sprite_Load {
public:
	explicit Sprite_LoadV(const Args &args) : Sprite_Load(args) {}
};

class Sprite_Screen : public Command {
public:
	// Only the slot is required. "3" alone passes slot 3 with an empty sprite name at 0, 0, while
	// "3, door, 40" places it at 40, 0.
	explicit Sprite_Screen(const Args &args)
		: _slot(parseInt(args[0])), _sprite(argOr(args, 1, "")), _x(intArgOr(args, 2, 0)), _y(intArgOr(args, 3, 0)) {}
	void exec(ExecutionContext &) const override { g_engine->spriteScreen(_slot, _sprite, _x, _y); }

private:
	int32 _slot;
	Common::String _sprite;
	int32 _x, _y;
};

// It shares the constructor logic and exec of Sprite_Screen, so the same defaults apply.
class Sprite_ScreenV : public Sprite_Screen {
public:
	explicit Sprite_ScreenV(const Args &args) : Sprite_Screen(args) {}
};

// --- Lens flare and light ---

class Set_Lens : public Command {
public:
	// The element is evaluated at run time, but the factor is a fraction fixed at load, because
	// valueOf yields only whole numbers.
	explicit Set_Lens(const Args &args) : _element(args[0]), _image(args[1]), _factor(realArg(args, 2)) {}
	void exec(ExecutionContext &) const override { g_engine->setLens(valueOf(_element), _image, _factor); }

private:
	Common::String _element;
	Common::String _image;
	float _factor;
};

class Set_Lensflare : public Command {
public:
	// Two arguments switch the flare on; none or a single one switches it off, and a single one is
	// ignored. The conditions keep args[0] and args[1] from being read when they may not exist.
	explicit Set_Lensflare(const Args &args)
		: _on(args.size() >= 2), _first(_on ? args[0] : Common::String()), _second(_on ? args[1] : Common::String()) {}
	void exec(ExecutionContext &) const override {
		if (_on)
			g_engine->setLensflare(degrees(valueOf(_first)), degrees(valueOf(_second)));
		else
			g_engine->resetLensflare();
	}

private:
	// This must stay declared before the two strings: members are initialized in declaration
	// order, and theirs depend on it.
	bool _on;
	Common::String _first, _second;
};

class Start_Light : public Command {
public:
	explicit Start_Light(const Args &args) : _file(args[0]) {}
	void exec(ExecutionContext &) const override { g_engine->startLight(_file); }

private:
	Common::String _file;
};

class Stop_Light : public Command {
public:
	explicit Stop_Light(const Args &) {}
	void exec(ExecutionContext &) const override { g_engine->stopLight(); }
};

// --- The script timer ---

class Start_Timer : public Command {
public:
	// Without a third argument the timer is shown; with one, only the exact text "_SHOW" shows it,
	// so "_show" hides it. The warp at index 1 has no fallback, hence the required count of 2.
	explicit Start_Timer(const Args &args)
		: _seconds(realArg(args, 0)), _warp(args[1]), _shown(args.size() < 3 || args[2] == "_SHOW") {}
	void exec(ExecutionContext &) const override { g_engine->startTimer(_seconds, _shown, _warp); }

private:
	float _seconds;
	Common::String _warp;
	bool _shown;
};

// This is the same engine call as dialect 1's KillTimer, so both dialects work on one timer.
class Stop_Timer : public Command {
public:
	explicit Stop_Timer(const Args &) {}
	void exec(ExecutionContext &) const override { g_engine->killTimer(); }
};

// --- Movies ---

class Play_Movie : public Command {
public:
	explicit Play_Movie(const Args &args) : _file(args[0]) {}
	// Returns when the engine has played the movie to its end or it was skipped.
	void exec(ExecutionContext &) const override { g_engine->playMovie(_file); }

private:
	Common::String _file;
};

// The name is passed so that a maker could tell apart rows sharing it; neither maker here looks at
// it.
typedef CommandPtr (*CommandMaker)(const char *name, const Args &args);

// A class fits here if it can be constructed from Args alone; anything needing more gets a maker
// of its own.
template<class T>
CommandPtr make(const char *, const Args &args) {
	return CommandPtr(new T(args));
}

// The effects sound type is chosen here, whereas Play_Amb and Play_Music pass the music type.
CommandPtr makePlaySound(const char *, const Args &args) {
	return CommandPtr(new Play_Sound(args, Audio::Mixer::kSFXSoundType));
}

struct CommandEntry {
	const char *name;
	// Arguments the command cannot do without; optional ones come after these.
	uint required;
	// It is called only after the required count has been checked, so constructors may index that
	// far without a test.
	CommandMaker make;
};

// The required count must exceed the highest index a constructor reads unguarded: Delay_Sound
// reads args[3], so it has 4. Optional arguments, such as Play_Sound's volume, are left out of the
// count. Keep the two in step when changing a constructor.
const CommandEntry kCommands[] = {
	{ "Add", 3, make<Add> },
	{ "Sub", 3, make<Sub> },
	{ "Retrieve_State", 2, make<Retrieve_State> },
	{ "Store_State", 2, make<Store_State> },
	{ "Call", 1, make<Call> },
	{ "Go_Back", 0, make<Go_Back> },
	{ "Goto_Level", 1, make<Goto_Level> },
	{ "Enter_Level", 0, make<Enter_Level> },
	{ "Goto_Warp", 1, make<Goto_Warp> },
	{ "Continue_Game", 0, make<Continue_Game> },
	{ "Exit_Game", 0, make<Exit_Game> },
	{ "Test_Slot", 3, make<Test_Slot> },
	{ "Load_Slot", 1, make<Load_Slot> },
	{ "Save_Slot", 2, make<Save_Slot> },
	{ "Add_Item", 2, make<Add_Item> },
	{ "Use_Item", 1, make<Use_Item> },
	{ "Remove_Item", 1, make<Remove_Item> },
	{ "Drop_Item", 0, make<Drop_Item> },
	{ "Display_Message", 2, make<Display_Message> },
	{ "Leave_Save", 0, make<Leave_Save> },
	{ "Load_Context", 0, make<Load_Context> },
	{ "Save_Context", 0, make<Save_Context> },
	{ "Quit_URL", 1, make<Quit_URL> },
	{ "Play_AnimBloc", 3, make<Play_AnimBloc> },
	{ "Stop_AnimBloc", 1, make<Stop_AnimBloc> },
	{ "Play_Amb", 1, make<Play_Amb> },
	{ "Play_Music", 1, make<Play_Music> },
	{ "Play_Sound", 1, makePlaySound },
	{ "Play_3DSound", 5, make<Play_3DSound> },
	{ "Delay_Sound", 4, make<Delay_Sound> },
	{ "Stop_Delay", 1, make<Stop_Delay> },
	{ "Stop_Sound", 1, make<Stop_Sound> },
	{ "Stop_Music", 1, make<Stop_Music> },
	{ "Stop_All_Sounds", 0, make<Stop_All_Sounds> },
	{ "Cursor_Load", 2, make<Cursor_Load> },
	{ "Load_Cursors", 0, make<Load_Cursors> },
	{ "Cursor_Set", 2, make<Cursor_Set> },
	{ "Sprite_Load", 2, make<Sprite_Load> },
	{ "Sprite_LoadV", 2, make<Sprite_LoadV> },
	{ "Sprite_Screen", 1, make<Sprite_Screen> },
	{ "Sprite_ScreenV", 1, make<Sprite_ScreenV> },
	{ "Set_Lens", 3, make<Set_Lens> },
	{ "Set_Lensflare", 0, make<Set_Lensflare> },
	{ "Start_Light", 1, make<Start_Light> },
	{ "Stop_Light", 0, make<Stop_Light> },
	{ "Set_Jump_Key", 1, make<Set_Jump_Key> },
	{ "Play_Movie", 1, make<Play_Movie> },
	{ "Fade", 2, make<Fade> },
	{ "Start_Timer", 2, make<Start_Timer> },
	{ "Stop_Timer", 0, make<Stop_Timer> },
	{ "Limit_View", 2, make<Limit_View> },
	{ "Set_View_Angle", 2, make<Set_View_Angle> },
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

// The warning comes on every run and not at load; ctx is left alone, so the rest of the list goes
// on.
void UnhandledV2Command::exec(ExecutionContext &) const {
	warning("unimplemented v2 command %s", _name.c_str());
}

// The line number serves only the error messages. Matching ignores case, and the first matching
// row decides.
CommandPtr createV2Command(const Common::String &name, const Common::Array<Common::String> &args, int lineNo) {
	for (const CommandEntry &entry : kCommands) {
		if (!name.equalsIgnoreCase(entry.name))
			continue;
		// Every command reads its required arguments by position: a short list is a script
		// error rather than a read past the list.
		if (args.size() < entry.required)
			scriptError("command %s needs %u arguments, got %u at line %d", name.c_str(), entry.required, args.size(), lineNo);
		// The maker gets the table's spelling of the name and not the script's.
		return entry.make(entry.name, args);
	}
	// This is tried only after the table, so a name that gains a real row stops being unsupported
	// even if it stays listed here. The argument count is not checked for these names.
	for (const char *unsupported : kUnsupported) {
		if (name.equalsIgnoreCase(unsupported))
			return CommandPtr(new UnhandledV2Command(name));
	}
	// A name in neither list is an error at load, which separates a misspelled command from one
	// known to do nothing. No value follows, so the call must not return.
	scriptError("unhandled command %s at line %d", name.c_str(), lineNo);
}

} // End of namespace Selvarium
