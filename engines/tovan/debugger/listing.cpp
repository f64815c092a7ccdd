/*
 * Turns compiled script bytes into a readable, indented listing. buildScriptListing walks the
 * stream one instruction at a time, an opcode byte, a length byte and then that many operand
 * bytes, and joins the opcode's name to the text from formatInstructionOperands. That text comes
 * from the value row table if the opcode has a row there, else from the switch in operandText.
 * String operands are looked up in a separate stream, which has to be set through
 * setListingStringSource beforehand; until then they are left out. The script stream's position is
 * shared with the caller and is put back after use.
 */
#include "tovan/debugger/listing.h"
#include "tovan/scriptexecutor/script_executor.h"
#include "tovan/tovan.h"

#include "common/memstream.h"
#include "common/str-array.h"

namespace Tovan {

namespace {

// Borrowed, never freed here: whoever sets it must keep the stream alive until it is replaced or
// set to null.
Common::MemoryReadStream *g_stringSource = nullptr;

typedef Common::MemoryReadStream Stream;

Common::String V(Stream *s) {
	return formatScriptValue(s);
}

// The first of count strings at offset in the string source, as UTF-8; empty when there is none.
Common::String firstString(uint16 offset, uint16 count) {
	// A count outside 1 to 49 is taken as no string, so callers fall back to their form without
	// text.
	if (count < 1 || count > 49 || !g_stringSource || !g_engine)
		return Common::String();
	const Common::StringArray strings = g_engine->decodeStrings(g_stringSource, offset, count, 0, 0);
	if (strings.empty())
		return Common::String();
	return Common::U32String(strings[0], Common::kDos437).encode();
}

// The string operand (string offset, count) at the stream position.
Common::String stringOperand(Stream *s) {
	// Consumes four bytes without a check of its own; callers test the instruction's length first.
	const uint16 offset = s->readUint16LE();
	const uint16 count = s->readUint16LE();
	return firstString(offset, count);
}

Common::String quoted(const Common::String &text) {
	return "\"" + text + "\"";
}

// At least n bytes of the instruction remain after the stream position.
bool remain(Stream *s, int64 end, int64 n) {
	// For example, with end 20 and n 4, position 16 passes (20 > 19) and position 17 does not (20
	// > 20).
	return end > s->pos() + (n - 1);
}

// The rows that are only value operands, read in order into the row's format.
struct ValueRow {
	uint8 opcode;
	// Must equal the number of %s in format and be at most 5, the size of the array in valuesInto.
	uint8 count;
	const char *format;
};

// Looked up before the switch in operandText, so an opcode with a row here never reaches a case
// there.
const ValueRow kValueRows[] = {
	{ 0x0B, 4, " obj=%s scene=%s pos=(%s,%s)" },
	{ 0x0C, 3, " scene=%s mode=%s speed=%s" },
	{ 0x0F, 1, " %s" }, { 0x31, 1, " %s" }, { 0x3C, 1, " %s" }, { 0x3D, 1, " %s" },
	{ 0x10, 3, " obj=%s pos=(%s,%s)" }, { 0x1F, 3, " obj=%s pos=(%s,%s)" },
	{ 0x11, 1, " obj=%s" }, { 0x29, 1, " obj=%s" }, { 0x2B, 1, " obj=%s" }, { 0x47, 1, " obj=%s" },
	{ 0x12, 3, " area=%s active=%s val=%s" },
	{ 0x17, 4, " obj=%s pos=(%s,%s) side=%s" },
	{ 0x19, 2, " actor=%s obj=%s" },
	{ 0x1A, 3, " obj=%s start=%s end=%s" },
	{ 0x1B, 3, " obj=%s slot=%s speed=%s" },
	{ 0x1E, 3, " obj=%s slot=%s frame=%s" },
	{ 0x20, 2, " obj=%s offset=%s" },
	{ 0x21, 4, " obj=%s target=%s delta=%s dist=%s" },
	{ 0x22, 2, " obj=%s anim=%s" },
	{ 0x23, 4, " obj=%s pos=(%s,%s) voff=%s" },
	{ 0x27, 2, " obj=%s maxFrame=%s" },
	{ 0x2C, 2, " obj=%s val=%s" }, { 0x2D, 2, " obj=%s val=%s" }, { 0x32, 2, " obj=%s val=%s" },
	{ 0x33, 2, " obj=%s val=%s" },
	{ 0x2E, 3, " anim=%s range=[%s,%s]" },
	{ 0x2F, 4, " obj=%s slot=%s range=[%s,%s]" },
	{ 0x34, 2, " %s -> %s" }, { 0x4D, 2, " %s -> %s" },
	{ 0x35, 5, " obj=%s parent=%s (%s,%s,%s)" },
	{ 0x44, 3, " slot=%s %s %s" }, { 0x45, 3, " slot=%s %s %s" },
	{ 0x46, 1, " slot=%s" },
};

const ValueRow *valueRow(uint8 opcode) {
	for (const ValueRow &r : kValueRows)
		if (r.opcode == opcode)
			return &r;
	return nullptr;
}

// All five strings are passed whatever the count; the ones not read stay empty, and the format
// ignores the surplus.
Common::String valuesInto(Stream *s, const ValueRow &row) {
	Common::String v[5];
	for (uint i = 0; i < row.count && i < 5; ++i)
		v[i] = V(s);
	// A format takes only as many of the values as its row reads.
	return Common::String::format(row.format, v[0].c_str(), v[1].c_str(), v[2].c_str(), v[3].c_str(), v[4].c_str());
}

Common::String rawBytes(Stream *s, uint8 length) {
	// Longer operands are left out altogether rather than cut short.
	if (length > 30)
		return Common::String();
	Common::String out = " [";
	for (uint i = 0; i < length && s->pos() < s->size(); ++i) {
		if (i)
			out += " ";
		out += Common::String::format("%02x", s->readByte());
	}
	return out + "]";
}

// Expects the stream to be at start. Any non-empty result begins with a space, because the caller
// appends it directly to the opcode name. Reading fewer or more bytes than length does not upset
// the walk, as buildScriptListing seeks to the next instruction itself.
Common::String operandText(Stream *s, uint8 op, int64 start, uint8 length) {
	const int64 end = start + length;
	if (const ValueRow *row = valueRow(op))
		return valuesInto(s, *row);
	switch (op) {
	case 0x01:
	case 0x02: {
		(void)s->readByte();
		// The byte before the index is only stepped over. Operands 01 05 00 00 03 00 give " var[5]
		// = 3".
		const uint16 index = s->readUint16LE();
		return Common::String::format(" var[%u] = %s", index, V(s).c_str());
	}
	case 0x03:
	case 0x04:
		return Common::String::format(" (%s)", V(s).c_str());
	case 0x05: {
		const uint8 cmp = s->readByte();
		// Values are read into locals first because the order in which function arguments are
		// evaluated is not fixed, and each read moves the stream.
		const Common::String left = V(s), right = V(s);
		return Common::String::format(" (%s %s %s)", left.c_str(), compareOperatorName(cmp), right.c_str());
	}
	case 0x06: {
		const uint8 mode = s->readByte();
		const Common::String a = V(s), b = V(s), c = V(s);
		return Common::String::format(" %s(%s, %s, %s)", mode == 2 ? "NOT " : "", a.c_str(), b.c_str(), c.c_str());
	}
	case 0x0A:
	case 0x30: {
		// The string's offset and count sit in operand bytes 6 to 9, so ten bytes are the least
		// that can hold them.
		if (length < 10)
			return Common::String();
		s->seek(start + 6);
		const Common::String text = stringOperand(s);
		return text.empty() ? Common::String() : " " + quoted(text);
	}
	case 0x0D: {
		const Common::String a = V(s), b = V(s), c = V(s), d = V(s);
		// Four values take 12 bytes, so a length of 12 has no string and a length of 16 does. When
		// text is found it replaces the position and side in the output.
		const Common::String text = remain(s, end, 4) ? stringOperand(s) : Common::String();
		if (!text.empty())
			return Common::String::format(" obj=%s ", a.c_str()) + quoted(text);
		return Common::String::format(" obj=%s pos=(%s,%s) side=%s", a.c_str(), b.c_str(), c.c_str(), d.c_str());
	}
	case 0x14:
		return Common::String::format(" 0x%04x", s->readUint16LE());
	case 0x16: {
		const Common::String a = V(s);
		const Common::String text = remain(s, end, 4) ? stringOperand(s) : Common::String();
		if (!text.empty())
			return Common::String::format(" idx=%s ", a.c_str()) + quoted(text);
		return " idx=" + a;
	}
	case 0x24:
	case 0x25: {
		const Common::String a = V(s), b = V(s);
		return Common::String::format(" %s = %s %s %s", a.c_str(), a.c_str(), op == 0x24 ? "+" : "-", b.c_str());
	}
	case 0x26: {
		const Common::String a = V(s), b = V(s);
		return Common::String::format(" obj=%s decode=%s anim=%u", a.c_str(), b.c_str(), s->readByte());
	}
	case 0x2A: {
		const Common::String a = V(s), b = V(s), c = V(s);
		return Common::String::format(" obj=%s slot=%s decode=%s idx=%u", a.c_str(), b.c_str(), c.c_str(), s->readByte());
	}
	case 0x38:
	case 0x3E:
		return Common::String::format(" res=%u", s->readByte());
	case 0x3A: {
		const Common::String a = V(s), b = V(s), c = V(s);
		const uint16 str = s->readUint16LE();
		const uint16 type = s->readUint16LE();
		return Common::String::format(" pos=(%s,%s) align=%s str=%u type=%u", a.c_str(), b.c_str(), c.c_str(), str, type);
	}
	case 0x43: {
		const Common::String a = V(s);
		return Common::String::format(" slot=%s res=%u", a.c_str(), s->readByte());
	}
	case 0x48:
	case 0x49:
	case 0x4A:
	case 0x4B: {
		const Common::String a = V(s);
		// The destination variable is optional: a length of 3 holds just the object, a length of 6
		// the variable as well.
		if (remain(s, end, 3)) {
			(void)s->readByte();
			const uint16 index = s->readUint16LE();
			return Common::String::format(" var[%u] = obj=%s", index, a.c_str());
		}
		return " obj=" + a;
	}
	// Named one by one so that they print without operands instead of falling to the default,
	// which dumps the bytes.
	case 0x07: case 0x08: case 0x0E: case 0x13: case 0x15: case 0x18: case 0x1C: case 0x1D: case 0x28:
	case 0x36: case 0x37: case 0x39: case 0x3B: case 0x3F: case 0x40: case 0x41: case 0x42: case 0x4C:
	case 0x4E:
		return Common::String();
	default:
		// nop09 and every opcode only the second generation has.
		return rawBytes(s, length);
	}
}

} // End of anonymous namespace

const SpecialValueName kSpecialValueNames[] = {
	{ 0x01, "interactedUse" }, { 0x02, "interactedLook" }, { 0x03, "interactedTalk" }, { 0x04, "areaAtActor" },
	{ 0x0B, "isRepeatRun" }, { 0x0D, "dialogueResult" }, { 0x23, "pathWalkable" }, { 0x24, "actorX" },
	{ 0x25, "actorY" }, { 0x26, "isSceneInit" }, { 0x27, "areaRepeatRun" }, { 0x28, "invCheck" },
	{ 0x29, "animBlobRange" }, { 0x2A, "invCombine" }, { 0x2B, "invAction" }, { 0x2C, "interactedMap" },
	{ 0x2D, "curScene" }, { 0x2E, "const2" }, { 0x2F, "prevScene" }, { 0x30, "musicActive" },
	{ 0x31, "soundActive" },
};
const uint kSpecialValueNameCount = ARRAYSIZE(kSpecialValueNames);

void setListingStringSource(Common::MemoryReadStream *strings) {
	g_stringSource = strings;
}

Common::MemoryReadStream *listingStringSource() {
	return g_stringSource;
}

// Returns null for an id without a name; formatScriptValue then falls back to a number.
const char *specialValueName(uint16 id) {
	for (const SpecialValueName &n : kSpecialValueNames)
		if (n.id == id)
			return n.name;
	return nullptr;
}

const char *compareOperatorName(uint8 op) {
	// Operators count from 1, so 1 gives "==" and 6 gives ">="; 0 or 7 gives "?".
	static const char *const names[] = { "==", "!=", "<", ">", "<=", ">=" };
	return op >= 1 && op <= 6 ? names[op - 1] : "?";
}

const char *listingOpcodeName(uint8 opcode) {
	// Without a running engine the listing can still be built, with "?" for each name.
	if (!g_engine || !g_engine->getScriptExecutor())
		return "?";
	return g_engine->getScriptExecutor()->opcodeName(opcode);
}

// A value is three bytes: a kind, then a little-endian word. With fewer bytes left it returns "?"
// and consumes nothing.
Common::String formatScriptValue(Common::MemoryReadStream *s) {
	if (s->size() - s->pos() < 3)
		return "?";
	const uint8 kind = s->readByte();
	const uint16 word = s->readUint16LE();
	if (kind == 0) {
		// Object range: 1025 prints as obj_0x1 and 1536 as obj_0x200, while 1024 stays a plain
		// number.
		if (word >= 1025 && word <= 1536)
			return Common::String::format("obj_0x%x", word - 1024);
		return Common::String::format("%u", word);
	}
	if (kind == 0xFF) {
		if (const char *name = specialValueName(word))
			return name;
		// Ids 14 to 34 print as 1 to 21; none of them appears in the name table.
		if (word >= 14 && word <= 34)
			return Common::String::format("%u", word - 13);
		return Common::String::format("special[0x%02x]", word);
	}
	// Any kind other than 0 and 0xFF is shown as a variable.
	return Common::String::format("var[%u]", word);
}

Common::String formatInstructionOperands(Common::MemoryReadStream *script, uint8 opcode, int64 operandStart,
                                         uint8 length) {
	if (length == 0 || !script)
		return Common::String();
	// Saved and restored so that a caller can format an instruction without losing its place.
	const int64 saved = script->pos();
	script->seek(operandStart);
	Common::String text = operandText(script, opcode, operandStart, length);
	script->seek(saved);
	return text;
}

Common::Array<DecompiledLine> buildScriptListing(Common::MemoryReadStream *script) {
	Common::Array<DecompiledLine> lines;
	if (!script)
		return lines;
	const int64 saved = script->pos();
	script->seek(0);
	int32 depth = 0;
	// Stops when fewer than two bytes are left, so the opcode and length can both be read; an
	// empty script yields no lines.
	while (script->pos() < script->size() - 1) {
		const uint32 offset = (uint32)script->pos();
		const uint8 opcode = script->readByte();
		// A zero byte stands alone, with no length after it, and gets no line.
		if (opcode == 0)
			continue;
		const uint8 length = script->readByte();
		const int64 operandStart = script->pos();
		const int64 end = operandStart + length;
		// Done before the line is stored, so the closing opcode itself moves out. After 0x03 at
		// depth 0 the body is at 1; 0x08 prints at 0 and raises the depth to 1 again below; 0x07
		// prints at 0. The floor keeps an unmatched close from going negative.
		if (opcode == 0x07 || opcode == 0x08)
			depth = MAX(depth - 1, 0);
		DecompiledLine line;
		line.offset = offset;
		line.indent = depth;
		line.text = Common::String::format("%s%s", listingOpcodeName(opcode),
		                                   formatInstructionOperands(script, opcode, operandStart, length).c_str());
		lines.push_back(line);
		if ((opcode >= 0x03 && opcode <= 0x06) || opcode == 0x08)
			++depth;
		// A length past the end of the script ends the listing.
		script->seek(MIN<int64>(end, script->size()));
	}
	script->seek(saved);
	return lines;
}

} // End of namespace Tovan
