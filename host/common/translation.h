#ifndef COMMON_TRANSLATION_H
#define COMMON_TRANSLATION_H

#include "common/str.h"
#include "common/hashmap.h"
#include "common/singleton.h"

namespace Common {

// Translations of the host's interface texts. Until a translation is loaded every text comes
// back unchanged (decoded from UTF-8).
class TranslationManager : public Singleton<TranslationManager> {
public:
	U32String getTranslation(const char *message) const;
	U32String getTranslation(const char *message, const char *context) const;
	U32String getTranslation(const String &message) const { return getTranslation(message.c_str()); }
	// The translation as UTF-8 bytes; the message itself when there is none. The pointer stays
	// valid until the translation is changed.
	const char *getTranslationChar(const char *message) const;

	// Adds one translated text (UTF-8) for the current language.
	void addTranslation(const String &message, const String &translation, const String &context = String());
	// Selects the interface language ("" = none: texts come back unchanged) and drops the texts
	// loaded for the previous one.
	void setLanguage(const String &lang);
	const String &getCurrentLanguage() const { return _language; }
	bool hasTranslations() const { return !_texts.empty(); }

private:
	friend class Singleton<TranslationManager>;
	TranslationManager() {}
	static String key(const char *message, const char *context);

	String _language;
	HashMap<String, String> _texts;
};

} // End of namespace Common

DECLARE_SINGLETON(Common::TranslationManager)
#define TransMan Common::TranslationManager::instance()

// Shorthands for translated texts. They are functions rather than macros so that other names
// spelled "_" (such as a test library's wildcard inside its own namespace) stay usable.
// The translated text as a U32String.
inline Common::U32String _(const char *str) { return Common::TranslationManager::instance().getTranslation(str); }
inline Common::U32String _(const Common::String &str) { return Common::TranslationManager::instance().getTranslation(str); }
// The translated text as UTF-8 bytes.
inline const char *_s(const char *str) { return Common::TranslationManager::instance().getTranslationChar(str); }
// A translated text with a context that tells equal source texts apart.
inline Common::U32String _c(const char *str, const char *context) { return Common::TranslationManager::instance().getTranslation(str, context); }
// Marks a text for translation without translating it here.
inline const char *_sc(const char *str, const char *context) { (void)context; return str; }

#endif
