#ifndef COMMON_GUI_OPTIONS_H
#define COMMON_GUI_OPTIONS_H

#include "common/str.h"
#include "common/array.h"
#include "common/language.h"
#include "common/platform.h"

// GUI option codes. A game's option list is a string of these codes; each is one byte, except
// the game-specific options, which are the two bytes 0xDF 0x80 (the first) to 0xDF 0x8F (the
// sixteenth). The configuration stores an option list as words (see
// getGameGUIOptionsDescription) in the key "guioptions".
#define GUIO_NONE            "\x00"
#define GUIO_NOSUBTITLES     "\x01"
#define GUIO_NOMUSIC         "\x02"
#define GUIO_NOSPEECH        "\x03"
#define GUIO_NOSFX           "\x04"
#define GUIO_NOMIDI          "\x05"
#define GUIO_NOLAUNCHLOAD    "\x06"
#define GUIO_NOASPECT        "\x07"
#define GUIO_MIDIPCSPK       "\x08"
#define GUIO_MIDIOPL         "\x09"
#define GUIO_MIDIGM          "\x0a"
#define GUIO_MIDIMT32        "\x0b"
#define GUIO_NOSPEECHVOLUME  "\x0c"
#define GUIO_LINKSPEECHTOSFX "\x0d"
#define GUIO_LINKMUSICTOSFX  "\x0e"
#define GUIO_RENDEREGA       "\x0f"
#define GUIO_RENDERVGA       "\x10"
#define GUIO_RENDERHERCULES  "\x11"
#define GUIO_NOLANG          "\x12"

#define GUIO_GAMEOPTIONS1    "\xdf\x80"
#define GUIO_GAMEOPTIONS2    "\xdf\x81"
#define GUIO_GAMEOPTIONS3    "\xdf\x82"
#define GUIO_GAMEOPTIONS4    "\xdf\x83"
#define GUIO_GAMEOPTIONS5    "\xdf\x84"
#define GUIO_GAMEOPTIONS6    "\xdf\x85"
#define GUIO_GAMEOPTIONS7    "\xdf\x86"
#define GUIO_GAMEOPTIONS8    "\xdf\x87"
#define GUIO_GAMEOPTIONS9    "\xdf\x88"
#define GUIO_GAMEOPTIONS10   "\xdf\x89"
#define GUIO_GAMEOPTIONS11   "\xdf\x8a"
#define GUIO_GAMEOPTIONS12   "\xdf\x8b"
#define GUIO_GAMEOPTIONS13   "\xdf\x8c"
#define GUIO_GAMEOPTIONS14   "\xdf\x8d"
#define GUIO_GAMEOPTIONS15   "\xdf\x8e"
#define GUIO_GAMEOPTIONS16   "\xdf\x8f"

// Building option lists from several codes.
#define GUIO0() ""
#define GUIO1(a) a
#define GUIO2(a, b) a b
#define GUIO3(a, b, c) a b c
#define GUIO4(a, b, c, d) a b c d
#define GUIO5(a, b, c, d, e) a b c d e
#define GUIO6(a, b, c, d, e, f) a b c d e f
#define GUIO7(a, b, c, d, e, f, g) a b c d e f g
#define GUIO8(a, b, c, d, e, f, g, h) a b c d e f g h

namespace Common {

// True when the code list str holds the option (one code of the list above). Game options are
// matched as whole two-byte codes.
bool checkGameGUIOption(const String &option, const String &str);
// The codes named by a stored option text (words as getGameGUIOptionsDescription writes them).
String parseGameGUIOptions(const String &str);
// The words for a code list, separated by single spaces, e.g. "noSubtitles gameOption1".
String getGameGUIOptionsDescription(const String &options);
// The word that marks a language or a platform in a stored option text ("lang_German",
// "plat_Amiga"); empty for unknown values.
String getGameGUIOptionsDescriptionLanguage(Language lang);
String getGameGUIOptionsDescriptionLanguages(const Array<Language> &langs);
String getGameGUIOptionsDescriptionPlatform(Platform plat);
// Stores the option text for the codes, followed by the language and platform words, in the
// active game's "guioptions" when it differs from what is there.
void updateGameGUIOptions(const String &options, const String &langOption, const String &platOption = String());

} // End of namespace Common

#endif
