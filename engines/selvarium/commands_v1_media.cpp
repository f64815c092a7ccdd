// Dialect-1 plug-in commands for animations, movies, overlays, captions, the map and sound
// settings.
#include "common/debug.h"
#include "common/textconsole.h"

#include "selvarium/commands_v1_plugins.h"
#include "selvarium/selvarium.h"

namespace Selvarium {

namespace {

// Marker of the arrival place that a value above it carries.
const int32 kComeFromMarker = 10000000;

// "comefrom" written in decimal, without its marker: the world digit, then two place digits.
Common::String arrivalPlace() {
	int32 v = g_engine->getVariable("comefrom");
	// The marker comes off only values above it: 10000312 and 312 both give "312", world 3 and
	// place 12. No zeros are padded in, so a small number gives fewer than three characters, and
	// callers check the length before they read the place digits.
	if (v > kComeFromMarker)
		v -= kComeFromMarker;
	return Common::String::format("%d", v);
}

class Play_AnimBloc : public Command {
public:
	// The fourth argument is optional and the speed is 25 without it; its presence is tested
	// because the command table asks for three only.
	explicit Play_AnimBloc(const PluginArgs &a)
		: _animation(a[0]), _variable(a[1]), _value(intArg(a, 2)), _speed(a.size() > 3 ? floatArg(a, 3) : 25.0f) {}
	void exec(ExecutionContext &) const override {
		debug("Play_AnimBloc %s %s %d %g", _animation.c_str(), _variable.c_str(), _value, _speed);
		g_engine->playAnimation(_animation, _variable, _value, _speed);
	}

private:
	Common::String _animation, _variable;
	int32 _value;
	float _speed;
};

class Play_AnimBloc_Number : public Command {
public:
	explicit Play_AnimBloc_Number(const PluginArgs &a)
		: _prefix(a[0]), _numberVariable(a[1]), _variable(a[2]), _value(intArg(a, 3)),
		  _speed(a.size() > 4 ? floatArg(a, 4) : 25.0f) {}
	void exec(ExecutionContext &) const override {
		debug("Play_AnimBloc_Number %s %s %s %d, %g", _prefix.c_str(), _numberVariable.c_str(), _variable.c_str(), _value, _speed);
		// The number is read from its variable at each run, so one command can play different
		// animations: prefix "P" and value 7 give P0007.
		Common::String name = Common::String::format("%s%04d", _prefix.c_str(), g_engine->getVariable(_numberVariable));
		g_engine->playAnimation(name, _variable, _value, _speed);
	}

private:
	Common::String _prefix, _numberVariable, _variable;
	int32 _value;
	float _speed;
};

class Stop_AnimBloc : public Command {
public:
	explicit Stop_AnimBloc(const PluginArgs &a) : _animation(a[0]) {}
	void exec(ExecutionContext &) const override {
		debug("Stop_AnimBloc %s", _animation.c_str());
		g_engine->stopAnimation(_animation);
	}

private:
	Common::String _animation;
};

class Waves : public Command {
public:
	explicit Waves(const PluginArgs &) {}
	void exec(ExecutionContext &) const override { g_engine->showWaves(); }
};

class IsHere : public Command {
public:
	explicit IsHere(const PluginArgs &) {}
	void exec(ExecutionContext &) const override {
		Common::String t = arrivalPlace();
		// Without a world digit and both place digits there is no name to build, so nothing plays.
		if (t.size() < 3)
			return;
		// "312" plays P03S12: the world digit goes after P0, the two place digits after S.
		g_engine->playAnimation(Common::String::format("P0%cS%c%c", t[0], t[1], t[2]), "y", 20, 20.0f);
	}
};

class CarteDestination : public Command {
public:
	explicit CarteDestination(const PluginArgs &a) : _world(a[0]), _place(a[1]) {}
	void exec(ExecutionContext &) const override {
		Common::String t = arrivalPlace();
		// For "312", _world becomes 3 and _place 12; taking '0' off turns a digit character into
		// its value. With fewer than three characters _place keeps the value it had.
		if (!t.empty())
			g_engine->setVariable(_world, t[0] - '0');
		if (t.size() >= 3)
			g_engine->setVariable(_place, (t[1] - '0') * 10 + (t[2] - '0'));
	}

private:
	Common::String _world, _place;
};

class Play_Movie : public Command {
public:
	explicit Play_Movie(const PluginArgs &a) : _movie(a[0]) {}
	void exec(ExecutionContext &) const override { g_engine->playMovie(_movie); }

private:
	Common::String _movie;
};

class AfficheImage : public Command {
public:
	explicit AfficheImage(const PluginArgs &a) : _image(a[0]), _x(intArg(a, 1)), _y(intArg(a, 2)) {}
	// StopAffiche ends this overlay; it needs no image name, as the engine's stop call takes none.
	void exec(ExecutionContext &) const override { g_engine->showImageOverlay(_image, _x, _y); }

private:
	Common::String _image;
	int32 _x, _y;
};

class StopAffiche : public Command {
public:
	explicit StopAffiche(const PluginArgs &) {}
	void exec(ExecutionContext &) const override { g_engine->stopImageOverlay(); }
};

class UpdateStage : public Command {
public:
	explicit UpdateStage(const PluginArgs &) {}
	void exec(ExecutionContext &) const override { g_engine->updateStage(); }
};

// The rollover caption of a text of the table, in the style of its type.
class Rollover : public Command {
public:
	// type defaults to 0 so that this class can be built from its arguments alone, as the table's
	// builder needs. The two subclasses below change only the type, to 1 and 2, and share this
	// exec.
	explicit Rollover(const PluginArgs &a, SelvariumEngine::RolloverType type = 0) : _text(intArg(a, 0)), _type(type) {}
	void exec(ExecutionContext &) const override { g_engine->rollover(_text, _type); }

private:
	int32 _text;
	SelvariumEngine::RolloverType _type;
};

class RolloverMalette : public Rollover {
public:
	explicit RolloverMalette(const PluginArgs &a) : Rollover(a, 1) {}
};

class RolloverSecretaire : public Rollover {
public:
	explicit RolloverSecretaire(const PluginArgs &a) : Rollover(a, 2) {}
};

// Stereo balance 0..255 of the sounds that are not positioned; the value is read each run.
class Set_Global_Pan : public Command {
public:
	explicit Set_Global_Pan(const PluginArgs &a) : _value(a[0]) {}
	void exec(ExecutionContext &) const override {
		// Only the argument's text is kept at construction; valueOf turns it into a number here,
		// so a change between two runs takes effect.
		int32 v = valueOf(_value);
		debug("set_global_pan %s -> %d", _value.c_str(), v);
		g_engine->setGlobalPan(v);
	}

private:
	Common::String _value;
};

class Set_Global_Volume : public Command {
public:
	explicit Set_Global_Volume(const PluginArgs &a) : _value(a[0]) {}
	void exec(ExecutionContext &) const override {
		// Resolved at each run, as for the pan, and handed to the engine as it is, with no range
		// check here.
		int32 v = valueOf(_value);
		debug("set_global_volume %s -> %d", _value.c_str(), v);
		g_engine->setGlobalVolume(v);
	}

private:
	Common::String _value;
};

// Each number counts the arguments a constructor cannot do without. The optional speeds are left
// out, so Play_AnimBloc has 3 and Play_AnimBloc_Number 4, though they read up to 4 and 5.
const PluginCommandInfo kMediaCommands[] = {
	{ "Play_AnimBloc", 3, buildPluginCommand<Play_AnimBloc> },
	{ "Play_AnimBloc_Number", 4, buildPluginCommand<Play_AnimBloc_Number> },
	{ "Stop_AnimBloc", 1, buildPluginCommand<Stop_AnimBloc> },
	{ "Waves", 0, buildPluginCommand<Waves> },
	{ "IsHere", 0, buildPluginCommand<IsHere> },
	{ "CarteDestination", 2, buildPluginCommand<CarteDestination> },
	{ "Play_Movie", 1, buildPluginCommand<Play_Movie> },
	{ "AfficheImage", 3, buildPluginCommand<AfficheImage> },
	{ "StopAffiche", 0, buildPluginCommand<StopAffiche> },
	{ "UpdateStage", 0, buildPluginCommand<UpdateStage> },
	{ "Rollover", 1, buildPluginCommand<Rollover> },
	{ "RolloverMalette", 1, buildPluginCommand<RolloverMalette> },
	{ "RolloverSecretaire", 1, buildPluginCommand<RolloverSecretaire> },
	{ "Set_Global_Pan", 1, buildPluginCommand<Set_Global_Pan> },
	{ "Set_Global_Volume", 1, buildPluginCommand<Set_Global_Volume> },
};

} // End of anonymous namespace

// The classes stay private to the anonymous namespace; a new media command is reachable only once
// it has a row in the table.
PluginCommandList mediaPluginCommands() {
	return pluginCommandList(kMediaCommands);
}

} // End of namespace Selvarium
