#ifndef COMMON_LANGUAGE_H
#define COMMON_LANGUAGE_H

#include "common/str.h"

namespace Common {

// Game and interface languages. The numbers are fixed (engines store and compare them as plain
// numbers): 5 German, 7 English, 10 Spanish, 15 Italian, 21 Japanese, 22 Korean,
// 23 Simplified Chinese, 31 Russian, 40 Traditional Chinese; -1 none or unknown.
enum Language {
	UNK_LANG = -1,
	AR_ARB = 0,
	BG_BUL = 1,
	CA_ESP = 2,
	CS_CZE = 3,
	DA_DNK = 4,
	DE_DEU = 5,
	EL_GRC = 6,
	EN_ANY = 7,
	EN_GRB = 8,
	EN_USA = 9,
	ES_ESP = 10,
	EU_ESP = 11,
	FI_FIN = 12,
	FR_FRA = 13,
	HE_ISR = 14,
	IT_ITA = 15,
	HU_HUN = 16,
	HR_HRV = 17,
	HI_IND = 18,
	ID_IND = 19,
	FA_IRN = 20,
	JA_JPN = 21,
	KO_KOR = 22,
	ZH_CHN = 23,
	LV_LVA = 24,
	LT_LTU = 25,
	NB_NOR = 26,
	NL_NLD = 27,
	PL_POL = 28,
	PT_BRA = 29,
	PT_PRT = 30,
	RU_RUS = 31,
	SE_SWE = 32,
	SK_SVK = 33,
	SR_SRB = 34,
	TH_THA = 35,
	TR_TUR = 36,
	UK_UKR = 37,
	VI_VNM = 38,
	ZH_ANY = 39,
	ZH_TWN = 40,
	RO_ROU = 41
};

struct LanguageDescription {
	const char *code;        // short code used in the configuration ("en", "de", ...)
	const char *unixLocale;  // locale name ("en_US", ...)
	const char *description; // English name
	Language id;
};

// The table of all languages, ended by an entry with a null code.
extern const LanguageDescription g_languages[];

// Parses a code ("de") or a locale-style name ("de_DE", "DE_DEU"), ignoring case. UNK_LANG when
// the text names no language.
Language parseLanguage(const String &str);
Language parseLanguageFromLocale(const char *locale);
// The short code, or null for UNK_LANG and unknown values.
const char *getLanguageCode(Language id);
const char *getLanguageLocale(Language id);
// The English name, or null for UNK_LANG and unknown values.
const char *getLanguageDescription(Language id);

} // End of namespace Common

#endif
