/*
 * Maps language ids to short codes, locale names and English names, and parses such text back into
 * ids. Everything rests on two constant tables: g_languages, walked up to its null-code entry, and
 * a second one of descriptor names. The two parsers scan in table order and take the first match,
 * so the order of rows decides when several would fit. The getters share one lookup by id and hand
 * out pointers to the table's own string literals, which callers must not free.
 */
#include "common/language.h"

namespace Common {

// Row order matters to parseLanguageFromLocale: where several rows share a language part, the
// first one wins. "en" stands before "en_GB" and "en_US", so "en_AU" becomes EN_ANY, and "pt_AO"
// becomes PT_BRA.
const LanguageDescription g_languages[] = {
	{ "ar", "ar", "Arabic", AR_ARB },
	{ "bg", "bg_BG", "Bulgarian", BG_BUL },
	{ "ca", "ca_ES", "Catalan", CA_ESP },
	{ "cs", "cs_CZ", "Czech", CS_CZE },
	{ "da", "da", "Danish", DA_DNK },
	{ "de", "de_DE", "German", DE_DEU },
	{ "el", "el_GR", "Greek", EL_GRC },
	{ "en", "en", "English", EN_ANY },
	{ "gb", "en_GB", "English (GB)", EN_GRB },
	{ "us", "en_US", "English (US)", EN_USA },
	{ "es", "es_ES", "Spanish", ES_ESP },
	{ "eu", "eu_ES", "Basque", EU_ESP },
	{ "fi", "fi_FI", "Finnish", FI_FIN },
	{ "fr", "fr_FR", "French", FR_FRA },
	{ "he", "he_IL", "Hebrew", HE_ISR },
	{ "it", "it_IT", "Italian", IT_ITA },
	{ "hu", "hu_HU", "Hungarian", HU_HUN },
	{ "hr", "hr_HR", "Croatian", HR_HRV },
	{ "hi", "hi_IN", "Hindi", HI_IND },
	{ "id", "id_ID", "Indonesian", ID_IND },
	{ "fa", "fa_IR", "Persian", FA_IRN },
	{ "ja", "ja_JP", "Japanese", JA_JPN },
	{ "ko", "ko_KR", "Korean", KO_KOR },
	{ "cn", "zh_CN", "Chinese (Simplified)", ZH_CHN },
	{ "lv", "lv_LV", "Latvian", LV_LVA },
	{ "lt", "lt_LT", "Lithuanian", LT_LTU },
	{ "nb", "nb_NO", "Norwegian Bokmal", NB_NOR },
	{ "nl", "nl_NL", "Dutch", NL_NLD },
	{ "pl", "pl_PL", "Polish", PL_POL },
	{ "br", "pt_BR", "Portuguese (Brazil)", PT_BRA },
	{ "pt", "pt_PT", "Portuguese (Portugal)", PT_PRT },
	{ "ru", "ru_RU", "Russian", RU_RUS },
	{ "se", "sv_SE", "Swedish", SE_SWE },
	{ "sk", "sk_SK", "Slovak", SK_SVK },
	{ "sr", "sr_RS", "Serbian", SR_SRB },
	{ "th", "th_TH", "Thai", TH_THA },
	{ "tr", "tr_TR", "Turkish", TR_TUR },
	{ "uk", "uk_UA", "Ukrainian", UK_UKR },
	{ "vi", "vi_VN", "Vietnamese", VI_VNM },
	{ "zh", "zh", "Chinese", ZH_ANY },
	{ "tw", "zh_TW", "Chinese (Traditional)", ZH_TWN },
	{ "ro", "ro_RO", "Romanian", RO_ROU },
	{ nullptr, nullptr, nullptr, UNK_LANG }
};

// Descriptor-style names such as "FR_FRA", built from each language's enumerator name.
static const struct { const char *name; Language id; } s_descriptorNames[] = {
	{ "AR_ARB", AR_ARB }, { "BG_BUL", BG_BUL }, { "CA_ESP", CA_ESP }, { "CS_CZE", CS_CZE },
	{ "DA_DNK", DA_DNK }, { "DE_DEU", DE_DEU }, { "EL_GRC", EL_GRC }, { "EN_ANY", EN_ANY },
	{ "EN_GRB", EN_GRB }, { "EN_USA", EN_USA }, { "ES_ESP", ES_ESP }, { "EU_ESP", EU_ESP },
	{ "FI_FIN", FI_FIN }, { "FR_FRA", FR_FRA }, { "HE_ISR", HE_ISR }, { "IT_ITA", IT_ITA },
	{ "HU_HUN", HU_HUN }, { "HR_HRV", HR_HRV }, { "HI_IND", HI_IND }, { "ID_IND", ID_IND },
	{ "FA_IRN", FA_IRN }, { "JA_JPN", JA_JPN }, { "KO_KOR", KO_KOR }, { "ZH_CHN", ZH_CHN },
	{ "LV_LVA", LV_LVA }, { "LT_LTU", LT_LTU }, { "NB_NOR", NB_NOR }, { "NL_NLD", NL_NLD },
	{ "PL_POL", PL_POL }, { "PT_BRA", PT_BRA }, { "PT_PRT", PT_PRT }, { "RU_RUS", RU_RUS },
	{ "SE_SWE", SE_SWE }, { "SK_SVK", SK_SVK }, { "SR_SRB", SR_SRB }, { "TH_THA", TH_THA },
	{ "TR_TUR", TR_TUR }, { "UK_UKR", UK_UKR }, { "VI_VNM", VI_VNM }, { "ZH_ANY", ZH_ANY },
	{ "ZH_TWN", ZH_TWN }, { "RO_ROU", RO_ROU },
};

// The scan stops before the closing row, so UNK_LANG yields null although that row carries it.
static const LanguageDescription *findLanguage(Language id) {
	for (const LanguageDescription *l = g_languages; l->code; ++l)
		if (l->id == id)
			return l;
	return nullptr;
}

Language parseLanguage(const String &str) {
	if (str.empty())
		return UNK_LANG;
	// Short codes are tried first, then descriptor names, then locales. "br" is settled here as
	// PT_BRA, "DE_DEU" by the second pass and "de_DE" by the third.
	for (const LanguageDescription *l = g_languages; l->code; ++l)
		if (str.equalsIgnoreCase(l->code))
			return l->id;
	for (const auto &d : s_descriptorNames)
		if (str.equalsIgnoreCase(d.name))
			return d.id;
	for (const LanguageDescription *l = g_languages; l->code; ++l)
		if (str.equalsIgnoreCase(l->unixLocale))
			return l->id;
	return UNK_LANG;
}

Language parseLanguageFromLocale(const char *locale) {
	if (!locale || !*locale)
		return UNK_LANG;
	String s(locale);
	// An encoding suffix is cut off before comparing: "de_AT.UTF-8" becomes "de_AT". That matches
	// no row exactly, so its first two characters, "de", select DE_DEU further down.
	uint32 dot = s.find('.');
	if (dot != String::npos)
		s = s.substr(0, dot);
	for (const LanguageDescription *l = g_languages; l->code; ++l)
		if (s.equalsIgnoreCase(l->unixLocale))
			return l->id;
	// Only the language part ("de" of "de_AT").
	String lang = s.substr(0, 2);
	// Compares with the locale column and not the code column, as the two can differ: "sv_FI"
	// finds Swedish through "sv_SE", whose short code is "se". A name such as "C" equals no
	// two-letter part and ends as UNK_LANG.
	for (const LanguageDescription *l = g_languages; l->code; ++l)
		if (String(l->unixLocale).substr(0, 2).equalsIgnoreCase(lang))
			return l->id;
	return UNK_LANG;
}

const char *getLanguageCode(Language id) {
	const LanguageDescription *l = findLanguage(id);
	return l ? l->code : nullptr;
}

const char *getLanguageLocale(Language id) {
	const LanguageDescription *l = findLanguage(id);
	return l ? l->unixLocale : nullptr;
}

const char *getLanguageDescription(Language id) {
	const LanguageDescription *l = findLanguage(id);
	return l ? l->description : nullptr;
}

} // End of namespace Common
