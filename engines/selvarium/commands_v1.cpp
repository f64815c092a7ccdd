/*
 * Turns a script line into a command object that can be carried out later. The parse function
 * tries the keywords in turn, reads the arguments from the parser and gives them to the
 * constructor of a small class, whose exec forwards them to the engine. Angles and fields of view
 * become radians while parsing, so the classes hold values in the engine's unit. The arguments are
 * stored in the object, so it can run many times without the parser. Of the classes defined here,
 * only the one that changes the warp touches the execution context.
 */
#include "selvarium/commands_v1.h"

#include "selvarium/commands_v1_plugins.h"

#include "audio/mixer.h"
#include "common/debug.h"
#include "common/textconsole.h"
#include "selvarium/selvarium.h"
#include "selvarium/tokenizer.h"
#include "selvarium/vr.h"

namespace Selvarium {

namespace {

// Script angles have 8192 units to the full turn; the engine works in radians.
float scriptAngle(int value) {
	return toAngle(value);
}

// Script fields of view are in degrees.
float scriptDegrees(int value) {
	return toRadian((float)value);
}

class SetCursorDefault : public Command {
public:
	SetCursorDefault(int32 index, const Common::String &name) : _index(index), _name(name) {}
	void exec(ExecutionContext &) const override {
		// The parser passes -1 when the first argument does not start with a digit; such a command
		// is built but does nothing when run.
		if (_index >= 0)
			g_engine->setCursorDefault(_index, _name);
	}

private:
	int32 _index;
	Common::String _name;
};

class LockKey : public Command {
public:
	LockKey(int32 key, const Common::String &warp) : _key(key), _warp(warp) {}
	void exec(ExecutionContext &) const override {
		debug("lock key %d: %s", _key, _warp.c_str());
		g_engine->lockKey(_key, _warp);
	}

private:
	int32 _key;
	Common::String _warp;
};

class ResetLockKey : public Command {
public:
	void exec(ExecutionContext &) const override { g_engine->resetLockKey(); }
};

class Fade : public Command {
public:
	Fade(int32 from, int32 to, int32 speed) : _from(from), _to(to), _speed(speed) {}
	void exec(ExecutionContext &) const override { g_engine->fade(_from, _to, _speed); }

private:
	int32 _from, _to, _speed;
};

class Transfade : public Command {
public:
	explicit Transfade(int32 speed) : _speed(speed) {}
	void exec(ExecutionContext &) const override { g_engine->transFade(_speed); }

private:
	int32 _speed;
};

class SetZoom : public Command {
public:
	explicit SetZoom(float zoom) : _zoom(zoom) {}
	void exec(ExecutionContext &) const override { g_engine->setZoom(_zoom); }

private:
	float _zoom;
};

// Both angles are already in radians here; the parser converted them from script units.
class SetAngle : public Command {
public:
	SetAngle(float x, float y) : _x(x), _y(y) {}
	void exec(ExecutionContext &) const override {
		debug("setangle %g %g", _x, _y);
		g_engine->setAngle(_x, _y);
	}

private:
	float _x, _y;
};

class SetNord : public Command {
public:
	explicit SetNord(float nord) : _nord(nord) {}
	void exec(ExecutionContext &) const override {
		debug("setnord %g", _nord);
		g_engine->setNord(_nord);
	}

private:
	float _nord;
};

// The speed is passed on as the script wrote it, while the angles and the zoom are in radians. A
// zoom of 0 is what the parser stores for the form without one.
class InterpolAngle : public Command {
public:
	InterpolAngle(float x, float y, float speed, float zoom) : _x(x), _y(y), _speed(speed), _zoom(zoom) {}
	void exec(ExecutionContext &) const override { g_engine->interpolateAngle(_x, _y, _speed, _zoom); }

private:
	float _x, _y, _speed, _zoom;
};

class AngleXMax : public Command {
public:
	explicit AngleXMax(float max) : _max(max) {}
	void exec(ExecutionContext &) const override {
		debug("anglexmax %g", _max);
		g_engine->setXMax(_max);
	}

private:
	float _max;
};

class AngleYMax : public Command {
public:
	AngleYMax(float lo, float hi) : _lo(lo), _hi(hi) {}
	void exec(ExecutionContext &) const override {
		// Comparing floats exactly works here because both limits go through the same conversion,
		// so equal script values give equal floats: "angleymax 0,0" takes the reset branch, as
		// does "angleymax 500,500".
		if (_lo == _hi) {
			debug("angleymax: reset");
			g_engine->resetYMax();
		} else {
			debug("angleymax %g %g", _lo, _hi);
			g_engine->setYMax(_lo, _hi);
		}
	}

private:
	float _lo, _hi;
};

class GoToWarp : public Command {
public:
	explicit GoToWarp(const Common::String &warp) : _warp(warp) {}
	void exec(ExecutionContext &ctx) const override {
		// A refused change (the warp is already shown, or there is no such warp) lets the
		// rest of the test run.
		if (g_engine->goToWarp(_warp, false))
			ctx.running = false;
	}

private:
	Common::String _warp;
};

class PlaySound3D : public Command {
public:
	PlaySound3D(const Common::String &file, int32 volume, float angle, int32 loops)
		: _file(file), _volume(volume), _angle(angle), _loops(loops) {}
	void exec(ExecutionContext &) const override {
		// Only the low eight bits of the volume are used, so the engine gets 0 to 255: 255 stays
		// 255, but 256 becomes 0 and 300 becomes 44. The two last arguments mark the sound as
		// positioned and give its direction.
		g_engine->playSound(_file, Audio::Mixer::kSFXSoundType, _volume & 0xff, _loops, true, _angle);
	}

private:
	Common::String _file;
	int32 _volume;
	float _angle;
	int32 _loops;
};

class PlaySound : public Command {
public:
	PlaySound(const Common::String &file, int32 volume, int32 loops, Audio::Mixer::SoundType type)
		: _file(file), _volume(volume), _loops(loops), _type(type) {}
	void exec(ExecutionContext &) const override {
		// Same engine call as the 3D variant, but with the positional flag off and a dummy angle.
		// The sound type comes from the constructor, which lets music share this exec.
		g_engine->playSound(_file, _type, _volume & 0xff, _loops, false, 0.0f);
	}

protected:
	Common::String _file;
	int32 _volume;
	int32 _loops;
	Audio::Mixer::SoundType _type;
};

class PlayMusique : public PlaySound {
public:
	// Music is a plain sound with the loop count fixed at -1 and the music sound type, so the
	// script has no loop argument for it.
	PlayMusique(const Common::String &file, int32 volume) : PlaySound(file, volume, -1, Audio::Mixer::kMusicSoundType) {}
};

class PlayRndSound : public PlaySound {
public:
	PlayRndSound(const Common::String &file, int32 volume, int32 probability, int32 loops)
		: PlaySound(file, volume, loops, Audio::Mixer::kSFXSoundType), _probability(probability) {}
	// The probability goes to the engine each time the command runs; no chance is evaluated while
	// parsing or in this class.
	void exec(ExecutionContext &) const override {
		g_engine->playRandomSound(_file, _type, _volume & 0xff, _probability, _loops);
	}

private:
	int32 _probability;
};

class StopSound3D : public Command {
public:
	explicit StopSound3D(const Common::String &file) : _file(file) {}
	// The engine gets nothing but the file name, exactly as in StopSound, so the two commands have
	// the same effect.
	void exec(ExecutionContext &) const override { g_engine->stopSound(_file); }

private:
	Common::String _file;
};

class StopSound : public Command {
public:
	explicit StopSound(const Common::String &file) : _file(file) {}
	void exec(ExecutionContext &) const override { g_engine->stopSound(_file); }

private:
	Common::String _file;
};

class SetCursor : public Command {
public:
	SetCursor(const Common::String &image, const Common::String &warp, int32 region) : _image(image), _warp(warp), _region(region) {}
	void exec(ExecutionContext &) const override { g_engine->setCursor(_image, _warp, _region); }

private:
	Common::String _image;
	Common::String _warp;
	int32 _region;
};

class HideCursor : public Command {
public:
	HideCursor(const Common::String &warp, int32 region) : _warp(warp), _region(region) {}
	void exec(ExecutionContext &) const override { g_engine->hideCursor(_warp, _region); }

private:
	Common::String _warp;
	int32 _region;
};

// The value is fixed when the line is parsed, so running the command again writes the same number.
class SetVar : public Command {
public:
	SetVar(const Common::String &name, int32 value) : _name(name), _value(value) {}
	void exec(ExecutionContext &) const override { g_engine->setVariable(_name, _value); }

private:
	Common::String _name;
	int32 _value;
};

// The optional ", int" that ends several argument lists.
int32 optionalInt(Parser &p, int32 def) {
	// A comma commits the line to a number after it; the default applies only when the comma is
	// absent.
	return p.maybe(',') ? p.nextInt() : def;
}

} // End of anonymous namespace

// Each successful match consumes text from the parser, so a branch must read its arguments in
// script order. They go into locals first where there are several reads, because C++ does not fix
// the order in which the arguments of one call are evaluated, and swapped reads would mix up the
// values.
CommandPtr parseV1Command(Parser &p) {
	if (p.keyword("setcursordefault")) {
		Common::String a = p.nextWord();
		p.expect(',');
		Common::String name = p.nextWord();
		// A first argument that does not start with a digit, such as a word or "-1", gives the
		// index -1, which turns the command into a no-op. The name is still read, so the parser
		// ends up past the whole command.
		int32 index = Common::isDigit((byte)a.firstChar()) ? parseInt(a) : -1;
		return CommandPtr(new SetCursorDefault(index, name));
	}
	if (p.keyword("lockkey")) {
		int32 key = p.nextInt();
		p.expect(',');
		return CommandPtr(new LockKey(key, p.nextWord()));
	}
	if (p.keyword("resetlockkey"))
		return CommandPtr(new ResetLockKey());
	if (p.maybe("fade=")) {
		int32 from = p.nextInt();
		p.expect(',');
		int32 to = p.nextInt();
		p.expect(',');
		int32 speed = p.nextInt();
		return CommandPtr(new Fade(from, to, speed));
	}
	if (p.keyword("transfade"))
		return CommandPtr(new Transfade(p.nextInt()));
	if (p.maybe("setzoom="))
		return CommandPtr(new SetZoom(scriptDegrees(p.nextInt())));
	// Two spellings are accepted, with the equals sign attached or as a bare keyword; both lead to
	// the same argument list.
	if (p.maybe("setangle=") || p.keyword("setangle")) {
		int32 x = p.nextInt();
		p.expect(',');
		int32 y = p.nextInt();
		return CommandPtr(new SetAngle(scriptAngle(x), scriptAngle(y)));
	}
	if (p.maybe("setnord="))
		return CommandPtr(new SetNord(scriptAngle(p.nextInt())));
	if (p.keyword("interpolangle") || p.keyword("interpolanglezoom")) {
		// A separator after the keyword is optional here, and either a comma or an equals sign
		// will do.
		p.maybe(',');
		p.maybe('=');
		int32 x = p.nextInt();
		p.expect(',');
		int32 y = p.nextInt();
		p.expect(',');
		// The meaning of the third number depends on the fourth. "2048,0,10" turns to a quarter of
		// a circle at speed 10 and zoom 0, while "2048,0,60,10" has a zoom of 60 degrees and speed
		// 10. A fourth number written as 0 counts as missing, so the third is then the speed.
		int32 third = p.nextInt();
		int32 fourth = optionalInt(p, 0);
		if (fourth == 0)
			return CommandPtr(new InterpolAngle(scriptAngle(x), scriptAngle(y), (float)third, 0.0f));
		return CommandPtr(new InterpolAngle(scriptAngle(x), scriptAngle(y), (float)fourth, scriptDegrees(third)));
	}
	if (p.maybe("anglexmax=") || p.keyword("anglexmax"))
		return CommandPtr(new AngleXMax(scriptAngle(p.nextInt())));
	if (p.maybe("angleymax=") || p.keyword("angleymax")) {
		int32 a = p.nextInt();
		p.expect(',');
		int32 b = p.nextInt();
		return CommandPtr(new AngleYMax(scriptAngle(a), scriptAngle(b)));
	}
	if (p.keyword("gotowarp"))
		return CommandPtr(new GoToWarp(p.nextWord()));
	if (p.keyword("playsound3d")) {
		Common::String file = p.nextWord();
		p.expect(',');
		int32 volume = p.nextInt();
		p.expect(',');
		int32 angle = p.nextInt();
		int32 loops = optionalInt(p, 0);
		return CommandPtr(new PlaySound3D(file, volume, scriptAngle(angle), loops));
	}
	if (p.keyword("playmusique")) {
		Common::String file = p.nextWord();
		// Without a volume the music plays at 255, the highest value that the eight-bit mask in
		// exec lets through.
		return CommandPtr(new PlayMusique(file, optionalInt(p, 255)));
	}
	if (p.keyword("playsound")) {
		Common::String file = p.nextWord();
		p.expect(',');
		int32 volume = p.nextInt();
		int32 loops = optionalInt(p, 0);
		return CommandPtr(new PlaySound(file, volume, loops, Audio::Mixer::kSFXSoundType));
	}
	if (p.keyword("playrndsound")) {
		Common::String file = p.nextWord();
		p.expect(',');
		int32 volume = p.nextInt();
		p.expect(',');
		int32 probability = p.nextInt();
		int32 loops = optionalInt(p, 0);
		return CommandPtr(new PlayRndSound(file, volume, probability, loops));
	}
	if (p.keyword("stopsound3d"))
		return CommandPtr(new StopSound3D(p.nextWord()));
	// Music and sounds are stopped alike, by file name, so one class serves both keywords.
	if (p.keyword("stopsound") || p.keyword("stopmusique"))
		return CommandPtr(new StopSound(p.nextWord()));
	if (p.keyword("setcursor")) {
		Common::String image = p.nextWord();
		// The comma between image and warp may be left out here, unlike in the short form under
		// "set" below, where the comma is what tells a cursor from a variable.
		p.maybe(',');
		Common::String warp = p.nextWord();
		int32 region = optionalInt(p, 0);
		return CommandPtr(new SetCursor(image, warp, region));
	}
	if (p.keyword("hidecursor")) {
		Common::String warp = p.nextWord();
		p.expect(',');
		return CommandPtr(new HideCursor(warp, p.nextInt()));
	}
	// One keyword covers two commands, told apart by what follows the first word. "set pic,room,2"
	// sets the cursor image pic for region 2 of warp room, and "set x=5" stores 5 in the variable
	// x.
	if (p.keyword("set")) {
		Common::String a = p.nextWord();
		if (p.maybe(',')) {
			Common::String warp = p.nextWord();
			int32 region = optionalInt(p, 0);
			return CommandPtr(new SetCursor(a, warp, region));
		}
		int32 value = 0;
		if (p.maybe('=')) {
			p.skip();
			// Nothing after the equals sign, or a '!' there, stores 0 without trying to read a
			// number; "set x" with no equals sign stores 0 as well.
			if (!p.atEnd() && p.peek() != '!')
				value = p.nextInt();
		}
		return CommandPtr(new SetVar(a, value));
	}
	if (p.keyword("not"))
		return makeNotCommand(p.nextWord());
	if (p.keyword("gosub"))
		return CommandPtr(new GoSub(p.nextWord()));
	if (p.keyword("return"))
		return CommandPtr(new Return());
	if (p.keyword("end"))
		return CommandPtr(new EndScript());
	// The empty pointer tells the caller that no keyword matched, which differs from a command
	// that was built but does nothing.
	return CommandPtr();
}

} // End of namespace Selvarium
