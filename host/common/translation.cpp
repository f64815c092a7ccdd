/*
 * Keeps translated interface texts in one hash map and returns the source text when a lookup finds
 * nothing. addTranslation and the lookups build their keys with the same helper, so a text is
 * found by its message and context together. Changing the language empties the map, so setLanguage
 * has to come before the texts of the new language are added.
 */
#include "common/translation.h"

DEFINE_SINGLETON(Common::TranslationManager)

namespace Common {

String TranslationManager::key(const char *message, const char *context) {
	String k(context ? context : "");
	k += '\x04';   // cannot occur in a context or message text
	k += message ? message : "";
	return k;
}

U32String TranslationManager::getTranslation(const char *message) const {
	return getTranslation(message, nullptr);
}

U32String TranslationManager::getTranslation(const char *message, const char *context) const {
	if (!message)
		return U32String();
	if (!_texts.empty()) {
		HashMap<String, String>::const_iterator it = _texts.find(key(message, context));
		// A text stored without a context also serves a request that names one; the reverse does
		// not hold.
		if (it == _texts.end() && context)
			it = _texts.find(key(message, nullptr));
		if (it != _texts.end())
			return U32String(it->second, kUtf8);
	}
	return U32String(message);
}

const char *TranslationManager::getTranslationChar(const char *message) const {
	if (!message || _texts.empty())
		return message;
	HashMap<String, String>::const_iterator it = _texts.find(key(message, nullptr));
	return it == _texts.end() ? message : it->second.c_str();
}

void TranslationManager::addTranslation(const String &message, const String &translation, const String &context) {
	_texts[key(message.c_str(), context.empty() ? nullptr : context.c_str())] = translation;
}

void TranslationManager::setLanguage(const String &lang) {
	if (lang != _language)
		_texts.clear();
	_language = lang;
}

} // End of namespace Common
