#ifndef SELVARIUM_SCRIPT_H
#define SELVARIUM_SCRIPT_H

#include "common/array.h"
#include "common/hash-str.h"
#include "common/hashmap.h"
#include "common/ptr.h"
#include "common/str.h"
#include "common/stream.h"
#include "common/types.h"

#include "selvarium/command.h"

#include <stdexcept>

namespace Selvarium {

// A script that does not parse. The parsers raise it through scriptError; Script::load turns
// it into a fatal error naming the file, Script::tryLoad into a failure its caller reports.
class ScriptError : public std::runtime_error {
public:
	explicit ScriptError(const Common::String &msg) : std::runtime_error(msg.c_str()) {}
};

NORETURN_PRE void scriptError(const char *s, ...) GCC_PRINTF(1, 2) NORETURN_POST;

// One level's script: its warps (panorama locations), their tests (numbered command lists)
// and the variables it declares. Built once by load and not changed afterwards.
class Script {
public:
	struct Test {
		// -1: the warp's default test; 0 and up: the index of a hot-spot region; any number
		// can also be run by a command.
		int32 number = 0;
		// 0: run by a click; 1: hover test; 2: hover-leave test (dialect 1 only).
		int32 hoverKind = 0;
		Scope scope;
		// The commands of a dialect-2 [in] and [out] block; empty otherwise. Nothing runs
		// them: hover handling runs tests by number and hover kind only.
		Common::SharedPtr<Scope> enterScope;
		Common::SharedPtr<Scope> leaveScope;
	};
	typedef Common::SharedPtr<Test> TestPtr;

	struct Warp {
		// Name of the panorama file as written; also the warp's name for look-ups.
		Common::String vrFile;
		// Name of the hot-spot region file; empty when the script gives none.
		Common::String regionFile;
		Common::Array<TestPtr> tests;

		// The first test with that number, or an empty pointer.
		TestPtr getTest(int number) const;
		// The last test with that number, or an empty pointer.
		TestPtr getLastTest(int number) const;
		TestPtr getDefaultTest() const { return getTest(-1); }

	private:
		// Where the first and the last test of each number stand, for the first
		// _testsIndexed tests: the hot spots under the pointer look theirs up at every frame.
		void indexTests() const;
		mutable Common::HashMap<int, uint32> _firstTest, _lastTest;
		mutable uint32 _testsIndexed = 0;
	};
	typedef Common::SharedPtr<Warp> WarpPtr;
	typedef Common::SharedPtr<const Warp> ConstWarpPtr;

	struct VariableDeclaration {
		Common::String name;
		int32 value = 0;
	};

	virtual ~Script();

	// Reads the whole stream and builds the script of that dialect (1 or 2); the caller owns
	// the result. Any other version, a short read and every syntax error are fatal; the error
	// names the file when a name is given.
	static Script *load(Common::SeekableReadStream &stream, int version, const Common::String &name = Common::String());
	// The same, but a script that does not parse gives no script and says why in failure.
	static Script *tryLoad(Common::SeekableReadStream &stream, int version, Common::String &failure);

	// Index of the first warp of that name (ignoring case), or -1.
	int getWarp(const Common::String &name) const;
	// The warp at that index, or an empty pointer when the index is out of range.
	ConstWarpPtr getWarp(int index) const;
	// The first warp; an empty pointer for a script without warps (the caller checks).
	ConstWarpPtr getInitScript() const;
	uint numWarps() const { return _warps.size(); }
	const Common::Array<VariableDeclaration> &getVars() const { return _declarations; }
	const Common::String &fileName() const { return _fileName; }

protected:
	Script() {}

	// Parses one line; lineNo counts from 1. Fatal on a syntax error.
	virtual void parseLine(const Common::String &line, uint lineNo) = 0;
	// Called once after the last line (lastLineNo is its number, 0 for an empty file): a
	// dialect reports here what is still open at the end of the file.
	virtual void finish(uint lastLineNo);

	// Registers a warp as the dialects' warp lines do and returns it: the name maps to the
	// first warp that has it; a later one is appended but found only by index.
	WarpPtr addWarp(const Common::String &vrFile, const Common::String &regionFile);

	Common::HashMap<Common::String, int, Common::IgnoreCase_Hash, Common::IgnoreCase_EqualTo> _warpIndex;
	Common::Array<WarpPtr> _warps;
	Common::Array<VariableDeclaration> _declarations;
	// The name of the file the script was read from (its stream's), which its warnings begin
	// with.
	Common::String _fileName;

private:
	static void parseLines(Script &script, const Common::Array<char> &buffer);

	Script(const Script &) = delete;
	Script &operator=(const Script &) = delete;
};

} // End of namespace Selvarium

#endif
