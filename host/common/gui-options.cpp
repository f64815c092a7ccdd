/*
 * Translates game option lists between their compact byte codes and the words kept in the
 * configuration. One table serves both directions: parsing looks words up in it, describing looks
 * codes up. Language and platform words are built from their descriptions instead and have no row,
 * so parsing passes over them. updateGameGUIOptions joins both kinds of word and stores the text
 * for the active game.
 */
#include "common/gui-options.h"
#include "common/config-manager.h"
#include "common/str-array.h"

namespace Common {

namespace {

struct GuiOptionName {
	const char *code;
	const char *name;
};

// The row order is also the order of the codes that parseGameGUIOptions returns. A code without a
// row is dropped when a list is described.
const GuiOptionName s_options[] = {
	{ GUIO_NOSUBTITLES, "noSubtitles" },
	{ GUIO_NOMUSIC, "noMusic" },
	{ GUIO_NOSPEECH, "noSpeech" },
	{ GUIO_NOSFX, "noSfx" },
	{ GUIO_NOMIDI, "noMidi" },
	{ GUIO_NOLAUNCHLOAD, "noLaunchLoad" },
	{ GUIO_NOASPECT, "noAspect" },
	{ GUIO_MIDIPCSPK, "midiPCSpeaker" },
	{ GUIO_MIDIOPL, "midiOPL" },
	{ GUIO_MIDIGM, "midiGM" },
	{ GUIO_MIDIMT32, "midiMT32" },
	{ GUIO_NOSPEECHVOLUME, "noSpeechVolume" },
	{ GUIO_LINKSPEECHTOSFX, "linkSpeechToSfx" },
	{ GUIO_LINKMUSICTOSFX, "linkMusicToSfx" },
	{ GUIO_RENDEREGA, "renderEGA" },
	{ GUIO_RENDERVGA, "renderVGA" },
	{ GUIO_RENDERHERCULES, "renderHercules" },
	{ GUIO_NOLANG, "noLang" },
	{ GUIO_GAMEOPTIONS1, "gameOption1" },
	{ GUIO_GAMEOPTIONS2, "gameOption2" },
	{ GUIO_GAMEOPTIONS3, "gameOption3" },
	{ GUIO_GAMEOPTIONS4, "gameOption4" },
	{ GUIO_GAMEOPTIONS5, "gameOption5" },
	{ GUIO_GAMEOPTIONS6, "gameOption6" },
	{ GUIO_GAMEOPTIONS7, "gameOption7" },
	{ GUIO_GAMEOPTIONS8, "gameOption8" },
	{ GUIO_GAMEOPTIONS9, "gameOption9" },
	{ GUIO_GAMEOPTIONS10, "gameOption10" },
	{ GUIO_GAMEOPTIONS11, "gameOption11" },
	{ GUIO_GAMEOPTIONS12, "gameOption12" },
	{ GUIO_GAMEOPTIONS13, "gameOption13" },
	{ GUIO_GAMEOPTIONS14, "gameOption14" },
	{ GUIO_GAMEOPTIONS15, "gameOption15" },
	{ GUIO_GAMEOPTIONS16, "gameOption16" },
};

// Splits a code list into its codes: 0xDF starts a two-byte code.
StringArray splitCodes(const String &str) {
	StringArray codes;
	for (uint32 i = 0; i < str.size(); ++i) {
		// The cast matters where char is signed: 0xDF would be negative and never match. The bytes
		// 01 DF 80 give two codes, 01 and DF 80; a lone DF at the end becomes a one-byte code.
		if ((byte)str[i] == 0xDF && i + 1 < str.size()) {
			codes.push_back(str.substr(i, 2));
			++i;
		} else {
			codes.push_back(str.substr(i, 1));
		}
	}
	return codes;
}

StringArray splitWords(const String &str) {
	StringArray words;
	String cur;
	for (char c : str) {
		if (isSpace((byte)c)) {
			// A run of blanks ends one word only, so no empty words are produced.
			if (!cur.empty())
				words.push_back(cur);
			cur.clear();
		} else {
			cur += c;
		}
	}
	if (!cur.empty())
		words.push_back(cur);
	return words;
}

// The description with blanks turned into '_' and brackets dropped: "English (GB)" gives
// "lang_English_GB", one word.
String descriptionWord(const char *prefix, const char *description) {
	// The empty result tells callers that there is no word to add, not even the bare prefix.
	if (!description)
		return String();
	String w(prefix);
	for (const char *p = description; *p; ++p) {
		if (*p == ' ')
			w += '_';
		else if (*p != '(' && *p != ')')
			w += *p;
	}
	return w;
}

} // namespace

bool checkGameGUIOption(const String &option, const String &str) {
	if (option.empty())
		return false;
	// Comparing whole codes, not searching for a substring, keeps the second byte of a game option
	// from matching by itself.
	for (const String &code : splitCodes(str))
		if (code == option)
			return true;
	return false;
}

String parseGameGUIOptions(const String &str) {
	String codes;
	StringArray words = splitWords(str);
	// With the table outside and the words inside, each row adds its code at most once: "noMusic
	// noSubtitles noMusic" gives 01 02.
	for (const GuiOptionName &o : s_options) {
		for (const String &w : words) {
			if (w.equalsIgnoreCase(o.name)) {
				codes += o.code;
				break;
			}
		}
	}
	return codes;
}

String getGameGUIOptionsDescription(const String &options) {
	String res;
	// Here the order and any repeats of the code list are kept.
	for (const String &code : splitCodes(options)) {
		for (const GuiOptionName &o : s_options) {
			if (code == o.code) {
				if (!res.empty())
					res += ' ';
				res += o.name;
				break;
			}
		}
	}
	return res;
}

String getGameGUIOptionsDescriptionLanguage(Language lang) {
	return descriptionWord("lang_", getLanguageDescription(lang));
}

String getGameGUIOptionsDescriptionLanguages(const Array<Language> &langs) {
	String res;
	for (Language l : langs) {
		String w = getGameGUIOptionsDescriptionLanguage(l);
		if (w.empty())
			continue;
		if (!res.empty())
			res += ' ';
		res += w;
	}
	return res;
}

String getGameGUIOptionsDescriptionPlatform(Platform plat) {
	return descriptionWord("plat_", getPlatformDescription(plat));
}

void updateGameGUIOptions(const String &options, const String &langOption, const String &platOption) {
	String text = getGameGUIOptionsDescription(options);
	for (const String *extra : { &langOption, &platOption }) {
		if (extra->empty())
			continue;
		if (!text.empty())
			text += ' ';
		text += *extra;
	}
	if (ConfMan.getActiveDomainName().empty())
		return;
	// An absent key is written even when the text is empty; an unchanged text causes no write.
	if (!ConfMan.hasKey("guioptions", ConfMan.getActiveDomainName()) || ConfMan.get("guioptions", ConfMan.getActiveDomainName()) != text)
		ConfMan.set("guioptions", text, ConfMan.getActiveDomainName());
}

} // End of namespace Common
