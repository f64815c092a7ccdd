#ifndef SELVARIUM_TOKENIZER_H
#define SELVARIUM_TOKENIZER_H

#include "common/array.h"
#include "common/str.h"
#include "common/types.h"

namespace Selvarium {

// A read position over one script line with the token readers both dialects use. Fixed texts
// are matched without regard to case, single characters exactly. Every syntax error is fatal
// and names the line.
class Parser {
public:
	// The line must outlive the parser. Skips leading blanks and comments.
	Parser(const Common::String &line, uint lineNo);

	// Moves past blanks and a ';' comment; a line whose very first character is a comma is
	// consumed whole.
	void skip();
	bool atEnd() const { return _pos >= _line.size(); }
	char peek() const { return atEnd() ? 0 : _line[_pos]; }
	char next();

	// Fatal when the next character after blanks is not c; skips blanks after it.
	void expect(int c);
	// Consumes c when it is the next character after blanks (no blanks skipped after it).
	bool maybe(int c);
	// Whether the line continues with text after blanks, ignoring case; consumes nothing.
	bool peek(const Common::String &text);
	// As peek, and on success consumes the text and the blanks after it.
	bool maybe(const Common::String &text);
	// As maybe, but fails when a letter follows the text.
	bool keyword(const Common::String &text);

	// A signed decimal integer ('-' allowed, no '+'). A value beyond the signed 32-bit range
	// is fatal rather than wrapping.
	int nextInt();
	// Text up to a blank, ',', '(', '=' or ')'; may be empty.
	Common::String nextWord();
	// Text up to ',' or ')', trailing blanks removed; may be empty.
	Common::String nextArg();
	// A "quoted" text up to the closing quote or the end of the line.
	Common::String nextString();
	// A comma-separated list of arguments or quoted texts up to ')' or the end of the line;
	// the ')' is not consumed.
	Common::Array<Common::String> readStringList();

	const Common::String &line() const { return _line; }
	uint lineNo() const { return _lineNo; }
	uint pos() const { return _pos; }
	// The text from the read position to the end of the line.
	Common::String rest() const { return atEnd() ? Common::String() : _line.substr(_pos); }

private:
	const Common::String &_line;
	uint32 _lineNo;
	uint32 _pos;
};

} // End of namespace Selvarium

#endif
