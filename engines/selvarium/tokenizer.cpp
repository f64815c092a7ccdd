/*
 * Reads one script line from left to right through a single position, _pos, that the readers
 * share. The readers that return text skip blanks before and after it, so the next one starts at a
 * token, a separator or the end. A failed match consumes no text, which lets a caller try
 * alternatives in turn. readStringList is built from the quoted and unquoted readers.
 */
#include "selvarium/tokenizer.h"

#include <ctype.h>

#include "common/textconsole.h"
#include "selvarium/script.h"

namespace Selvarium {

Parser::Parser(const Common::String &line, uint lineNo) : _line(line), _lineNo(lineNo), _pos(0) {
	skip();
}

void Parser::skip() {
	// Only a comma at position 0 drops the line; one met later is a separator and stays for
	// expect.
	if (_pos == 0 && _line.firstChar() == ',') {
		_pos = _line.size();
		return;
	}
	while (!atEnd() && Common::isSpace((byte)_line[_pos]))
		++_pos;
	if (peek() == ';')
		_pos = _line.size();
}

char Parser::next() {
	if (atEnd())
		return 0;
	return _line[_pos++];
}

void Parser::expect(int c) {
	skip();
	char got = next();
	if (got != (char)c)
		scriptError("expected '%c' at line %u, got %c in %s", c, _lineNo, got, _line.c_str());
	skip();
}

bool Parser::maybe(int c) {
	skip();
	if (atEnd() || peek() != (char)c)
		return false;
	next();
	return true;
}

bool Parser::peek(const Common::String &text) {
	skip();
	// Checking the characters left first keeps _pos + i inside the line in the loop.
	if (_line.size() - (atEnd() ? _line.size() : _pos) < text.size())
		return false;
	for (uint32 i = 0; i < text.size(); ++i) {
		if (tolower((byte)_line[_pos + i]) != tolower((byte)text[i]))
			return false;
	}
	return true;
}

bool Parser::maybe(const Common::String &text) {
	if (!peek(text))
		return false;
	_pos += text.size();
	skip();
	return true;
}

bool Parser::keyword(const Common::String &text) {
	skip();
	if (!peek(text))
		return false;
	// Only a letter blocks the match: "if" is taken from "if(" and "if2" but not from "iffy".
	uint32 after = _pos + text.size();
	if (after < _line.size() && Common::isAlpha((byte)_line[after]))
		return false;
	_pos = after;
	skip();
	return true;
}

int Parser::nextInt() {
	bool negative = maybe('-');
	// The magnitude is gathered in 64 bits so that an over-long number is caught instead of
	// overflowing; the most negative 32-bit value is still accepted.
	const int64 limit = negative ? 2147483648LL : 2147483647LL;
	int64 value = 0;
	for (;;) {
		char c = next();
		// At the end next gives 0, which is no digit, so a missing number ends here too, as does a
		// blank after the sign.
		if (!Common::isDigit((byte)c))
			scriptError("expected digit at %d, line: %u, %s", _pos, _lineNo, _line.c_str());
		value = value * 10 + (c - '0');
		if (value > limit)
			scriptError("number out of range at line %u: %s", _lineNo, _line.c_str());
		if (!Common::isDigit((byte)peek()))
			break;
	}
	return (int)(negative ? -value : value);
}

Common::String Parser::nextWord() {
	skip();
	uint32 start = _pos;
	while (!atEnd()) {
		char c = _line[_pos];
		if (Common::isSpace((byte)c) || c == ',' || c == '(' || c == '=' || c == ')')
			break;
		++_pos;
	}
	uint32 end = _pos;
	skip();
	return _line.substr(start, end - start);
}

Common::String Parser::nextArg() {
	skip();
	uint32 start = _pos;
	while (!atEnd() && _line[_pos] != ',' && _line[_pos] != ')')
		++_pos;
	uint32 end = _pos;
	while (end > start && Common::isSpace((byte)_line[end - 1]))
		--end;
	skip();
	return _line.substr(start, end - start);
}

Common::String Parser::nextString() {
	skip();
	expect('"');
	uint32 start = _pos;
	while (!atEnd() && _line[_pos] != '"')
		++_pos;
	Common::String result = _line.substr(start, _pos - start);
	if (!atEnd())
		++_pos;
	skip();
	return result;
}

Common::Array<Common::String> Parser::readStringList() {
	Common::Array<Common::String> list;
	// Each round ends at the list's end or consumes a comma. "a,,b" gives an empty middle entry,
	// while "a," gives just "a".
	while (!atEnd() && peek() != ')') {
		if (peek() == '"')
			list.push_back(nextString());
		else
			list.push_back(nextArg());
		if (!atEnd() && peek() != ')')
			expect(',');
	}
	return list;
}

} // End of namespace Selvarium
