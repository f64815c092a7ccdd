// The town script: descrambling, lines, tokens and one parser per record kind.

#include "quorvaine/script/script.h"

#include "common/debug.h"
#include "common/textconsole.h"

#include "quorvaine/resource_manager.h"
#include "quorvaine/script/record_ranges.h"

namespace Quorvaine {

namespace {

// The sixteen keywords, matched exactly (case-sensitive).
enum TownKeyword {
	kKwAnim, kKwEntrance, kKwMapEntrance, kKwMapLocation, kKwRoom, kKwObject, kKwNpc, kKwMonster,
	kKwRegion, kKwHead, kKwFlag, kKwCommand, kKwExecList, kKwText, kKwTimer, kKwUseItem, kKwCount
};

// Indexed by TownKeyword, so both lists must keep the same order: parseTownRecordLine picks the
// parser by the position of the string that matched. An enum entry without its string here would
// leave a null pointer in that comparison.
const char *const kTownKeywords[kKwCount] = {
	"ANIM", "ENTRANCE", "MAP_ENTRANCE", "MAP_LOCATION", "ROOM", "OBJECT", "NPC", "MONSTER",
	"REGION", "HEAD", "FLAG", "COMMAND", "EXEC_LIST", "TEXT", "TIMER", "USEITEM"
};

bool isTokenBlank(char c) {
	return c == ' ' || c == '\t';
}

// The kept part is the half-open range from begin to end. An all-blank line leaves begin equal to
// end and gives an empty string, which parseTownRecordLine ignores.
void trimTownLine(const Common::String &line, Common::String &out) {
	uint32 begin = 0, end = line.size();
	while (begin < end && isTokenBlank(line[begin]))
		begin++;
	while (end > begin && (isTokenBlank(line[end - 1]) || line[end - 1] == '\r'))
		end--;
	out = line.substr(begin, end - begin);
}

// Splits a trimmed line into tokens. A token that starts with a double quote runs to the first
// double quote followed by a blank, a tab or the end of the line; other quotes stay inside it.
void tokenizeTownLine(const Common::String &line, Common::StringArray &tokens) {
	const uint32 n = line.size();
	uint32 i = 0;
	while (i < n) {
		while (i < n && isTokenBlank(line[i]))
			i++;
		if (i >= n)
			break;
		Common::String token;
		// The opening quote is dropped and blanks inside are kept. For example "a"b c" d gives the
		// tokens a"b c and d: the quote before b has no blank after it and stays, the one before
		// the blank closes. Without a closing quote the token takes the rest of the line.
		if (line[i] == '"') {
			i++;
			bool embeddedQuote = false;
			while (i < n) {
				// The test for the end of the line comes first, so the character after the last
				// one is not read.
				if (line[i] == '"' && (i + 1 >= n || isTokenBlank(line[i + 1]))) {
					i++;
					break;
				}
				if (line[i] == '"')
					embeddedQuote = true;
				token += line[i];
				i++;
			}
			if (embeddedQuote)
				debugC(3, kScriptDebugState, "Quorvaine: TownScript token contains embedded quote value='%s'", token.c_str());
		} else {
			while (i < n && !isTokenBlank(line[i])) {
				token += line[i];
				i++;
			}
		}
		// Empty tokens are pushed too: a pair of quotes with nothing between them holds the place
		// of an empty column, and dropping it would shift all later columns by one.
		tokens.push_back(token);
	}
}

// A lone T in either case is true; other words, and the empty string of a missing column, are
// false.
bool isFlagColumn(const Common::String &word) {
	return word.equalsIgnoreCase("T");
}

// Lets a text be written as one unquoted token, with underscores where the blanks go.
Common::String underscoresToBlanks(const Common::String &text) {
	Common::String out(text);
	out.replace('_', ' ');
	return out;
}

// Column access for one record line: numbers are the tokens before the keyword, words the
// tokens after it, both counted from 1.
class RecordLine {
public:
	// Holds a reference to the token array, not a copy, so it must not outlive the array. For 10
	// 20 30 ENTRANCE S HALL DOOR the keyword index is 3: number(1) is 10, word(1) is S, and there
	// are three numbers and three words.
	RecordLine(const Common::StringArray &tokens, uint keywordIndex) : _tokens(tokens), _keyword(keywordIndex) {}

	uint numberCount() const { return _keyword; }
	// The keyword is itself one of the tokens, so the unsigned subtraction cannot wrap; a keyword
	// at the end of the line gives 0.
	uint wordCount() const { return _tokens.size() - _keyword - 1; }
	// Has no bounds check, unlike word(): callers test numberCount() first and count from 1.
	int number(uint i) const { return parseAsciiIntOrZero(_tokens[i - 1]); }
	// A column past the end reads as empty, which lets parsers take optional trailing columns
	// without a test. The empty string is static because a reference to it is returned.
	const Common::String &word(uint i) const {
		static const Common::String empty;
		return i <= wordCount() ? _tokens[_keyword + i] : empty;
	}
	bool flag(uint i) const { return isFlagColumn(word(i)); }

private:
	const Common::StringArray &_tokens;
	uint _keyword;
};

// A record whose numbers lay outside the game's ranges is kept with them brought to the edges.
template<class T>
void keepTownRecordInRange(const Common::String &file, const char *kind, const Common::String &name, T &r) {
	if (!keepRecordInRange(r))
		Common::fileWarning(file, "%s '%s' has a position, depth or stat beyond the game's range; it is brought to the edge",
		                    kind, name.c_str());
}

// The game's screen, in which objects' bounds lie.
const int32 kScreenWidth = 640;
const int32 kScreenHeight = 480;

} // namespace

// A wall is recognised by its owner, its empty id and all six numbers, so a record that differs in
// one of them is left alone. The id test means this must run before parseObjectRecord gives
// nameless objects a generated id. A patched record no longer matches, so a second call changes
// nothing.
void applyObjectPatches(ObjectRecord &object) {
	struct Patch {
		int32 baseX, baseY, right, bottom, baseZ, depthExtent;
	};
	static const Patch kPatches[] = {
		{ 0, 0, 195, 479, -8, 10 },
		{ 449, 0, 639, 479, -8, 10 }
	};
	if (!object.baseOwner.equalsIgnoreCase("ST_BATHRM") || !object.id.empty())
		return;
	for (const Patch &p : kPatches) {
		if (object.baseX == p.baseX && object.baseY == p.baseY && object.right == p.right &&
		    object.bottom == p.bottom && object.baseZ == p.baseZ && object.depthExtent == p.depthExtent) {
			// From a base depth of -8, the extent of 10 ended at 2; 12 brings the end to 4.
			object.depthExtent = 12;
			debugC(2, kScriptDebugRoomSetup, "Quorvaine: patched bathroom wall x=%d..%d depth=-8..4", object.baseX, object.right);
			return;
		}
	}
}

// Works in place, and XOR is its own inverse: a second call would scramble the text again, so it
// must run exactly once on freshly read data, before parseTownRecords. Line ends are left as they
// are, so the line structure is the same in both forms.
void Script::decode() {
	for (uint32 i = 0; i < townScriptData.size(); i++) {
		byte &b = townScriptData[i];
		if (b != 13 && b != 10)
			b ^= kTownScriptKey;
	}
}

// The run-time copies, the settings and the script's bytes are not touched, so the base tables can
// be filled again while the run-time state stays.
void Script::clearTownRecords() {
	entrances.clear();
	mapEntrances.clear();
	mapLocations.clear();
	rooms.clear();
	objects.clear();
	anims.clear();
	npcs.clear();
	monsters.clear();
	timers.clear();
	regions.clear();
	flags.clear();
	commands.clear();
	execLists.clear();
	texts.clear();
	heads.clear();
	useItems.clear();
}

void Script::parseTownRecords(ResourceManager &resources) {
	// The parsers append, so without this a second parse would add a duplicate of each record and
	// shift the monsters' base indices.
	clearTownRecords();

	// Starts at 0 for each parse, so the same script gives its nameless objects the same generated
	// ids every time.
	unsigned long anonymousObjectCounter = 0;
	Common::String line;
	for (uint32 i = 0; i < townScriptData.size(); i++) {
		const byte b = townScriptData[i];
		// CR is dropped wherever it stands and LF alone ends a line, so CR LF and plain LF files
		// parse alike.
		if (b == 13)
			continue;
		if (b == 10) {
			parseTownRecordLine(resources, line, anonymousObjectCounter);
			line.clear();
			continue;
		}
		line += (char)b;
	}
	// Takes a last line that has no LF after it. When the data ends with LF the line is empty here
	// and is ignored.
	parseTownRecordLine(resources, line, anonymousObjectCounter);

	debug(1, "Quorvaine: parsed %u entrances, %u map entrances, %u map locations, %u rooms, %u objects, %u anims, %u npcs, %u regions, %u flags, %u commands, %u exec_lists, %u texts, %u heads, %u useitems from '%s'",
	      entrances.size(), mapEntrances.size(), mapLocations.size(), rooms.size(), objects.size(), anims.size(),
	      npcs.size(), regions.size(), flags.size(), commands.size(), execLists.size(), texts.size(), heads.size(),
	      useItems.size(), townScriptPath.c_str());
}

// Blank lines, lines that start with an opening brace and lines without a keyword are passed over
// silently. The emptiness test must come before firstChar().
void Script::parseTownRecordLine(ResourceManager &resources, const Common::String &line, unsigned long &anonymousObjectCounter) {
	Common::String trimmed;
	trimTownLine(line, trimmed);
	if (trimmed.empty() || trimmed.firstChar() == '{')
		return;
	Common::StringArray tokens;
	tokenizeTownLine(trimmed, tokens);
	if (tokens.empty())
		return;

	// The first token that equals a keyword decides the record kind, and the line is then done.
	// Keywords further on are plain data: in 0 0 0 ENTRANCE S ROOM DOOR, ENTRANCE at index 3 wins
	// and ROOM is its second word. The tokens before the keyword become the numbers.
	for (uint i = 0; i < tokens.size(); i++) {
		for (int k = 0; k < kKwCount; k++) {
			if (tokens[i] != kTownKeywords[k])
				continue;
			switch (k) {
			case kKwAnim: parseAnimRecord(resources, tokens, i); break;
			case kKwEntrance: parseEntranceRecord(tokens, i); break;
			case kKwMapEntrance: parseMapEntranceRecord(tokens, i); break;
			case kKwMapLocation: parseMapLocationRecord(tokens, i); break;
			case kKwRoom: parseRoomRecord(resources, tokens, i); break;
			case kKwObject: parseObjectRecord(resources, tokens, i, anonymousObjectCounter); break;
			case kKwNpc: parseNpcRecord(resources, tokens, i); break;
			case kKwMonster: parseMonsterRecord(resources, tokens, i); break;
			case kKwRegion: parseRegionRecord(tokens, i); break;
			case kKwHead: parseHeadRecord(resources, tokens, i); break;
			case kKwFlag: parseFlagRecord(tokens, i); break;
			case kKwCommand: parseCommandRecord(resources, tokens, i); break;
			case kKwExecList: parseExecListRecord(tokens, i); break;
			case kKwText: parseTextRecord(tokens, i); break;
			case kKwTimer: parseTimerRecord(tokens, i); break;
			case kKwUseItem: parseUseItemRecord(tokens, i); break;
			default: break;
			}
			return;
		}
	}
}

void Script::parseFlagRecord(const Common::StringArray &tokens, uint keywordIndex) {
	RecordLine l(tokens, keywordIndex);
	// A line with too few words is dropped without a warning, here and in the other record
	// parsers. Names are not checked for duplicates: later records are added too, but lookups
	// return the first.
	if (l.wordCount() < 2)
		return;
	FlagRecord r;
	r.name = l.word(1);
	r.value = l.flag(2);
	if (!r.name.empty())
		flags.push_back(r);
}

void Script::parseCommandRecord(ResourceManager &resources, const Common::StringArray &tokens, uint keywordIndex) {
	RecordLine l(tokens, keywordIndex);
	if (l.wordCount() < 5)
		return;
	CommandRecord r;
	r.tag = l.word(1);
	r.opcode = l.word(2);
	r.argument1 = l.word(3);
	static const char *const kPathOpcodes[] = { "SPOOL_MUSIC", "GOFLIC", "START_WAV", "LOAD_WAV", "START_SINGLE_WAV" };
	// For these opcodes the first argument is a resource path and is normalised once here. For
	// other opcodes it stays as written.
	for (const char *op : kPathOpcodes) {
		if (r.opcode.equalsIgnoreCase(op)) {
			r.argument1 = resources.normalizeResourcePath(r.argument1);
			break;
		}
	}
	r.argument2 = l.word(4);
	r.argument3 = l.word(5);
	// The sixth word is optional; when it is absent the argument is empty, as the length test
	// above asks for five words.
	r.argument4 = l.word(6);
	if (!r.tag.empty() && !r.opcode.empty())
		commands.push_back(r);
}

void Script::parseExecListRecord(const Common::StringArray &tokens, uint keywordIndex) {
	RecordLine l(tokens, keywordIndex);
	if (l.wordCount() < 1)
		return;
	ExecListRecord r;
	r.name = l.word(1);
	// The first empty word ends the list, even with more words after it: the words L, A, an empty
	// one and B give list L the single entry A. A list with just a name is kept, with no entries.
	for (uint i = 2; i <= l.wordCount(); i++) {
		if (l.word(i).empty())
			break;
		r.entries.push_back(l.word(i));
	}
	if (!r.name.empty())
		execLists.push_back(r);
}

void Script::parseTextRecord(const Common::StringArray &tokens, uint keywordIndex) {
	RecordLine l(tokens, keywordIndex);
	if (l.wordCount() < 3)
		return;
	TextRecord r;
	r.name = l.word(1);
	r.textbox = l.word(2);
	// The name and textbox columns keep their underscores, since lookups compare the name as the
	// script spells it.
	r.text = underscoresToBlanks(l.word(3));
	if (!r.name.empty())
		texts.push_back(r);
}

void Script::parseHeadRecord(ResourceManager &resources, const Common::StringArray &tokens, uint keywordIndex) {
	RecordLine l(tokens, keywordIndex);
	if (l.wordCount() < 2)
		return;
	HeadRecord r;
	r.name = l.word(1);
	r.path = resources.normalizeResourcePath(l.word(2));
	// An entry whose path is empty after normalising is dropped, even if it has a name.
	if (!r.name.empty() && !r.path.empty())
		heads.push_back(r);
}

void Script::parseUseItemRecord(const Common::StringArray &tokens, uint keywordIndex) {
	RecordLine l(tokens, keywordIndex);
	if (l.wordCount() < 4)
		return;
	UseItemRecord r;
	r.useName = l.word(1);
	r.extra = l.word(2);
	r.targetId = l.word(3);
	r.action = l.word(4);
	// The extra and action columns may be empty; the item and its target are required.
	if (!r.useName.empty() && !r.targetId.empty())
		useItems.push_back(r);
}

void Script::parseEntranceRecord(const Common::StringArray &tokens, uint keywordIndex) {
	RecordLine l(tokens, keywordIndex);
	if (l.wordCount() < 3)
		return;
	EntranceRecord r;
	// Positions are taken all or none: with fewer than three numbers the record keeps its
	// defaults, and numbers past the third are ignored. The other parsers treat their number
	// groups the same way.
	if (l.numberCount() >= 3) {
		r.x = l.number(1);
		r.y = l.number(2);
		r.z = l.number(3);
	}
	r.facingName = l.word(1);
	r.facing = parseFacingName(r.facingName);
	r.room = l.word(2);
	r.name = l.word(3);
	// Runs once the numbers and the name are in, so the warning can name the record, and before
	// push_back, which stores a copy that later changes to r would not reach.
	keepTownRecordInRange(townScriptPath, "ENTRANCE", r.name, r);
	if (!r.room.empty() && !r.name.empty())
		entrances.push_back(r);
}

void Script::parseMapEntranceRecord(const Common::StringArray &tokens, uint keywordIndex) {
	RecordLine l(tokens, keywordIndex);
	if (l.wordCount() < 1)
		return;
	MapEntranceRecord r;
	// The numbers are optional, so a line with a name alone still makes a record.
	if (l.numberCount() >= 3) {
		r.number1 = l.number(1);
		r.number2 = l.number(2);
		r.panel = l.number(3);
	}
	r.name = l.word(1);
	if (!r.name.empty())
		mapEntrances.push_back(r);
}

void Script::parseMapLocationRecord(const Common::StringArray &tokens, uint keywordIndex) {
	RecordLine l(tokens, keywordIndex);
	if (l.wordCount() < 2)
		return;
	MapLocationRecord r;
	// The order is the rectangle, the panel, then the label's position. All seven are needed, or
	// none is used.
	if (l.numberCount() >= 7) {
		r.left = l.number(1);
		r.top = l.number(2);
		r.right = l.number(3);
		r.bottom = l.number(4);
		r.panel = l.number(5);
		r.labelX = l.number(6);
		r.labelY = l.number(7);
	}
	r.label = underscoresToBlanks(l.word(1));
	r.destination = l.word(2);
	// The destination stands for a name in the warning, since it is the required column and the
	// label may be empty.
	keepTownRecordInRange(townScriptPath, "MAP_LOCATION", r.destination, r);
	if (!r.destination.empty())
		mapLocations.push_back(r);
}

void Script::parseRoomRecord(ResourceManager &resources, const Common::StringArray &tokens, uint keywordIndex) {
	RecordLine l(tokens, keywordIndex);
	if (l.wordCount() < 9)
		return;
	RoomRecord r;
	if (l.numberCount() >= 6) {
		r.nearDepth = l.number(1);
		r.farDepth = l.number(2);
		r.walkBandTopY = l.number(3);
		r.walkBandBottomY = l.number(4);
		r.fullScaleDepth = l.number(5);
		r.farScalePercent = l.number(6);
		// Must come before the slope is worked out, so that the slope follows from the depths the
		// room really keeps. The name is read from the line because r.name is not filled yet.
		keepTownRecordInRange(townScriptPath, "ROOM", l.word(1), r);
		// Equal depths would divide by zero; such a room keeps the record's default slope.
		if (r.farDepth != r.fullScaleDepth) {
			// Single precision, as the room depth mapping expects; the depth difference is
			// taken in 32-bit unsigned arithmetic so that extreme values cannot overflow.
			const int32 depthSpan = (int32)((uint32)r.farDepth - (uint32)r.fullScaleDepth);
			// With farDepth 500, fullScaleDepth 100 and farScalePercent 60, the spans are 400 and
			// 40, and the slope is 40 / 400 * 0.01 = 0.001 per unit of depth. A percentage of 120
			// wraps in unsigned arithmetic and comes back as -20, so the slope changes sign.
			const int32 scaleSpan = (int32)(100u - (uint32)r.farScalePercent);
			r.depthScaleSlope = (float)scaleSpan / (float)depthSpan * 0.01f;
		}
	}
	r.name = l.word(1);
	r.music = resources.normalizeResourcePath(l.word(2));
	r.extra1 = l.word(3);
	r.extra2 = l.word(4);
	r.extra3 = l.word(5);
	r.palette = resources.normalizeResourcePath(l.word(6));
	r.dayLit = l.flag(7);
	r.enterTag = l.word(8);
	r.exitTag = l.word(9);
	if (!r.name.empty())
		rooms.push_back(r);
}

void Script::parseNpcRecord(ResourceManager &resources, const Common::StringArray &tokens, uint keywordIndex) {
	RecordLine l(tokens, keywordIndex);
	if (l.wordCount() < 9)
		return;
	NpcRecord r;
	if (l.numberCount() >= 4) {
		r.x = l.number(1);
		r.y = l.number(2);
		r.z = l.number(3);
		r.frameDelay = l.number(4);
	}
	r.room = l.word(1);
	r.model = resources.normalizeResourcePath(l.word(2));
	r.name = l.word(3);
	r.monsterfyTarget = l.word(4);
	r.active = l.flag(5);
	r.visible = l.flag(6);
	r.onDeath = l.word(7);
	r.deathSound = resources.normalizeResourcePath(l.word(8));
	r.label = l.word(9);
	// An active character is visible whatever its own column says. This comes before savedVisible
	// is set, so both fields are true for it.
	if (r.active)
		r.visible = true;
	r.savedVisible = r.visible;
	keepTownRecordInRange(townScriptPath, "NPC", r.name, r);
	if (!r.room.empty() && !r.model.empty() && !r.name.empty())
		npcs.push_back(r);
}

void Script::parseMonsterRecord(ResourceManager &resources, const Common::StringArray &tokens, uint keywordIndex) {
	RecordLine l(tokens, keywordIndex);
	if (l.wordCount() < 23)
		return;
	MonsterRecord r;
	// The numbers come in two groups. A line with six to nine of them fills the first group alone,
	// and the sound frames and extra numbers keep their defaults; ten or more fill both.
	if (l.numberCount() >= 6) {
		r.x = l.number(1);
		r.y = l.number(2);
		r.z = l.number(3);
		r.engage = l.number(4);
		r.maxHp = l.number(5);
		r.damage = l.number(6);
	}
	if (l.numberCount() >= 10) {
		r.attackSoundFrame = l.number(7);
		r.hitSoundFrame = l.number(8);
		r.extraNumber1 = l.number(9);
		r.extraNumber2 = l.number(10);
	}
	r.room = l.word(1);
	r.name = l.word(2);
	r.model = resources.normalizeResourcePath(l.word(3));
	r.extra3 = l.word(4);
	r.extra4 = l.word(5);
	r.extra1 = l.word(6);
	r.extra2 = l.word(7);
	r.facing = parseFacingName(l.word(8));
	r.damageType = parseDeathDamageType(l.word(9));
	r.attackSound1 = resources.normalizeResourcePath(l.word(10));
	r.attackSound2 = resources.normalizeResourcePath(l.word(11));
	r.attackSound3 = resources.normalizeResourcePath(l.word(12));
	r.hitSound1 = resources.normalizeResourcePath(l.word(13));
	r.hitSound2 = resources.normalizeResourcePath(l.word(14));
	r.hitSound3 = resources.normalizeResourcePath(l.word(15));
	r.extraSound1 = resources.normalizeResourcePath(l.word(16));
	r.extraSound2 = resources.normalizeResourcePath(l.word(17));
	r.deathSound = resources.normalizeResourcePath(l.word(18));
	r.active = l.flag(19);
	r.visible = l.flag(20);
	r.onDeath = l.word(21);
	// An empty column keeps the record's default bound. Parsing it anyway would give 0, which is a
	// real value here. The same holds for the upper bound below.
	if (!l.word(22).empty())
		r.screenBoundsMin = parseAsciiIntOrZero(l.word(22));
	if (!l.word(23).empty())
		r.screenBoundsMax = parseAsciiIntOrZero(l.word(23));
	keepTownRecordInRange(townScriptPath, "MONSTER", r.name, r);
	// Copied after the range step, so a monster starts with the maximum it really has and not with
	// an out-of-range number from the script.
	r.hp = r.maxHp;
	// Taken before an active monster is forced visible, so it holds the script's own column: an
	// active monster with F there ends with visible true and savedVisible false. In parseNpcRecord
	// the order is the other way round.
	r.savedVisible = r.visible;
	if (r.active)
		r.visible = true;
	if (!r.room.empty() && !r.name.empty() && !r.model.empty()) {
		// The size before the push is this record's own place in the table, 0 for the first.
		// Dropped lines use up no index. Removing or reordering entries of monsters later would
		// make the stored indices point at the wrong records.
		r.baseIndex = (int32)monsters.size();
		monsters.push_back(r);
	}
}

void Script::parseTimerRecord(const Common::StringArray &tokens, uint keywordIndex) {
	RecordLine l(tokens, keywordIndex);
	if (l.wordCount() < 6)
		return;
	TimerRecord r;
	if (l.numberCount() >= 1)
		r.initial = l.number(1);
	keepTownRecordInRange(townScriptPath, "TIMER", l.word(1), r);
	// The countdown starts from the value after the range step, so current and initial agree.
	r.current = r.initial;
	r.name = l.word(1);
	r.room = l.word(2);
	r.action = l.word(3);
	r.enabled = l.flag(4);
	r.loop = l.flag(5);
	r.global = l.flag(6);
	if (!r.name.empty())
		timers.push_back(r);
}

void Script::parseRegionRecord(const Common::StringArray &tokens, uint keywordIndex) {
	RecordLine l(tokens, keywordIndex);
	if (l.wordCount() < 6)
		return;
	RegionRecord r;
	// The first four numbers are the rectangle and the last two the depth range; a line with fewer
	// than six sets none of them.
	if (l.numberCount() >= 6) {
		r.left = l.number(1);
		r.top = l.number(2);
		r.right = l.number(3);
		r.bottom = l.number(4);
		r.zMin = l.number(5);
		r.zMax = l.number(6);
	}
	r.name = l.word(1);
	r.facingName = l.word(2);
	r.facing = parseFacingName(r.facingName);
	r.room = l.word(3);
	r.action = l.word(4);
	r.enabled = l.flag(5);
	r.clickable = l.flag(6);
	keepTownRecordInRange(townScriptPath, "REGION", r.name, r);
	// The action may be empty; a region needs just its room and name to be kept.
	if (!r.room.empty() && !r.name.empty())
		regions.push_back(r);
}

void Script::parseAnimRecord(ResourceManager &resources, const Common::StringArray &tokens, uint keywordIndex) {
	RecordLine l(tokens, keywordIndex);
	if (l.wordCount() < 9)
		return;
	AnimRecord r;
	if (l.numberCount() >= 4) {
		r.x = l.number(1);
		r.y = l.number(2);
		r.z = l.number(3);
		r.rate = l.number(4);
	}
	r.room = l.word(1);
	r.path = resources.normalizeResourcePath(l.word(2));
	r.name = l.word(3);
	r.animating = l.flag(4);
	r.shown = l.flag(5);
	r.looping = l.flag(6);
	r.backwards = l.flag(7);
	r.pingPong = l.flag(8);
	r.extraFlag = l.flag(9);
	// The run-time flags start as copies, so the script's own values remain beside them when the
	// run-time ones change.
	r.runtimeAnimating = r.animating;
	r.runtimeShown = r.shown;
	keepTownRecordInRange(townScriptPath, "ANIM", r.name, r);
	if (!r.room.empty() && !r.path.empty() && !r.name.empty())
		anims.push_back(r);
}

void Script::parseObjectRecord(ResourceManager &resources, const Common::StringArray &tokens, uint keywordIndex, unsigned long &anonymousObjectCounter) {
	RecordLine l(tokens, keywordIndex);
	if (l.wordCount() < 12)
		return;
	ObjectRecord r;
	if (l.numberCount() >= 6) {
		r.baseX = l.number(1);
		r.baseY = l.number(2);
		r.right = l.number(3);
		r.bottom = l.number(4);
		r.baseZ = l.number(5);
		r.depthExtent = l.number(6);
	}
	r.baseOwner = l.word(1);
	r.id = l.word(2);
	r.sprite = resources.normalizeResourcePath(l.word(3));
	r.alt = resources.normalizeResourcePath(l.word(4));
	r.extra2 = l.word(5);
	r.tooltip = l.word(6);
	r.extra1 = l.word(7);
	r.ident = l.word(8);
	r.operatable = l.flag(9);
	r.visible = l.flag(10);
	r.action = l.word(11);
	r.label = l.word(12);
	// The current position starts at the base position, which stays in its own fields. The copies
	// are made before the range step, so that step receives both sets filled in.
	r.x = r.baseX;
	r.y = r.baseY;
	r.z = r.baseZ;
	keepTownRecordInRange(townScriptPath, "OBJECT", r.id, r);
	r.owner = r.baseOwner;
	r.runtimeVisible = r.visible;
	// An object without an ident has nothing to show, so it counts as shown from the start.
	r.identShown = r.ident.empty();
	// Has to stay ahead of the generated id below: the patch recognises its walls by their empty
	// id.
	applyObjectPatches(r);
	// The inclusive right and bottom edges are screen pixels: beyond the screen they mean no
	// more than its edge, and kept so, a bounding rectangle (right + 1, bottom + 1) cannot
	// overflow.
	r.right = CLIP<int32>(r.right, -1, kScreenWidth - 1);
	// With 480 lines, a bottom of 600 becomes 479 and one of -5 becomes -1. The lower limit is -1
	// and not 0 so that bottom + 1 can still be 0, an edge with no pixels above it on the screen.
	r.bottom = CLIP<int32>(r.bottom, -1, kScreenHeight - 1);
	if (r.id.empty()) {
		// The first nameless object becomes __ANON_OBJECT_0. The number follows the order of the
		// lines, so adding a nameless object to the script renames those after it.
		r.id = Common::String::format("__ANON_OBJECT_%lu", anonymousObjectCounter);
		anonymousObjectCounter++;
	}
	// The owner is the one column an object must have. A nameless object without an owner is
	// dropped here but has already used up a number.
	if (!r.baseOwner.empty())
		objects.push_back(r);
}

} // namespace Quorvaine
