#include "selvarium/script.h"

#include "common/textconsole.h"

#include <stdarg.h>
#include "selvarium/script_v1.h"
#include "selvarium/script_v2.h"

namespace Selvarium {

void Script::Warp::indexTests() const {
	// Tests are only ever added: those added since the last look are indexed.
	if (_testsIndexed > tests.size()) {
		_firstTest.clear();
		_lastTest.clear();
		_testsIndexed = 0;
	}
	for (; _testsIndexed < tests.size(); ++_testsIndexed) {
		const int number = tests[_testsIndexed]->number;
		if (!_firstTest.contains(number))
			_firstTest.setVal(number, _testsIndexed);
		_lastTest.setVal(number, _testsIndexed);
	}
}

Script::TestPtr Script::Warp::getTest(int number) const {
	indexTests();
	countNameLookupStep();
	uint32 i = 0;
	return _firstTest.tryGetVal(number, i) ? tests[i] : TestPtr();
}

Script::TestPtr Script::Warp::getLastTest(int number) const {
	indexTests();
	countNameLookupStep();
	uint32 i = 0;
	return _lastTest.tryGetVal(number, i) ? tests[i] : TestPtr();
}

Script::~Script() {
}

void Script::finish(uint) {
}

void scriptError(const char *s, ...) {
	va_list va;
	va_start(va, s);
	Common::String msg = Common::String::vformat(s, va);
	va_end(va);
	throw ScriptError(msg);
}

Script *Script::load(Common::SeekableReadStream &stream, int version, const Common::String &name) {
	Common::String failure;
	Script *script = tryLoad(stream, version, failure);
	if (!script) {
		if (name.empty())
			error("%s", failure.c_str());
		error("%s: %s", name.c_str(), failure.c_str());
	}
	return script;
}

Script *Script::tryLoad(Common::SeekableReadStream &stream, int version, Common::String &failure) {
	Common::ScopedPtr<Script> script;
	if (version == 1)
		script.reset(new ScriptV1());
	else if (version == 2)
		script.reset(new ScriptV2());
	else
		error("unsupported script version: %d", version);

	script->_fileName = stream.getStreamName();
	stream.seek(0);
	int64 size = stream.size();
	if (size < 0)
		size = 0;
	Common::Array<char> buffer;
	buffer.resize((uint32)size);
	// A file that ends before its size (cut since it was opened) fails as a script that does
	// not parse: the caller tells it, and a save naming it is refused.
	if (size > 0 && stream.read(buffer.data(), (uint32)size) != (uint32)size) {
		failure = Common::String::format("the script ends before its %lld bytes", (long long)size);
		return nullptr;
	}

	// A line ends at CR LF, a lone CR or a lone LF; LF CR ends a line at the LF and the CR
	// then ends an empty one.
	try {
		parseLines(*script, buffer);
	} catch (const ScriptError &e) {
		failure = e.what();
		return nullptr;
	}
	return script.release();
}

void Script::parseLines(Script &script, const Common::Array<char> &buffer) {
	const uint32 n = buffer.size();
	uint32 pos = 0;
	uint lineNo = 0;
	while (pos < n) {
		// One scan to the first terminator: a CR followed by an LF ends the line at the LF.
		uint32 end = pos;
		while (end < n && buffer[end] != '\r' && buffer[end] != '\n')
			++end;
		if (end + 1 < n && buffer[end] == '\r' && buffer[end + 1] == '\n')
			++end;

		// The line without its terminator, trailing white space removed.
		uint32 stop = MIN(end, n);
		while (stop > pos && Common::isSpace((byte)buffer[stop - 1]))
			--stop;
		Common::String line(buffer.data() + pos, stop - pos);
		script.parseLine(line, ++lineNo);
		pos = end + 1;
	}
	script.finish(lineNo);
}

int Script::getWarp(const Common::String &name) const {
	int index;
	if (_warpIndex.tryGetVal(name, index))
		return index;
	return -1;
}

Script::ConstWarpPtr Script::getWarp(int index) const {
	if (index < 0 || (uint)index >= _warps.size())
		return ConstWarpPtr();
	return _warps[index];
}

Script::ConstWarpPtr Script::getInitScript() const {
	return getWarp(0);
}

Script::WarpPtr Script::addWarp(const Common::String &vrFile, const Common::String &regionFile) {
	WarpPtr warp(new Warp());
	warp->vrFile = vrFile;
	warp->regionFile = regionFile;
	if (_warpIndex.contains(vrFile))
		Common::fileWarning(_fileName, "duplicate warp %s", vrFile.c_str());
	else
		_warpIndex.setVal(vrFile, (int)_warps.size());
	_warps.push_back(warp);
	return warp;
}

} // End of namespace Selvarium
