#pragma once

// The one list of the languages a device can report: each language's name (the enum member, and
// its spelling in data and stored preferences) and its ISO 639-1 code, "" for the two written
// forms of Chinese, which share "zh" with Chinese. The order is the enum's and stays: data may
// store the values. `Unknown` follows the list.
#define CROSSWIRE_SYSTEM_LANGUAGES(X)                                                                      \
    X(Afrikaans, "af") X(Arabic, "ar") X(Basque, "eu") X(Belarusian, "be") X(Bulgarian, "bg")               \
    X(Catalan, "ca") X(Chinese, "zh") X(Czech, "cs") X(Danish, "da") X(Dutch, "nl") X(English, "en")        \
    X(Estonian, "et") X(Faroese, "fo") X(Finnish, "fi") X(French, "fr") X(German, "de") X(Greek, "el")      \
    X(Hebrew, "he") X(Hungarian, "hu") X(Icelandic, "is") X(Indonesian, "id") X(Italian, "it")              \
    X(Japanese, "ja") X(Korean, "ko") X(Latvian, "lv") X(Lithuanian, "lt") X(Norwegian, "no")               \
    X(Polish, "pl") X(Portuguese, "pt") X(Romanian, "ro") X(Russian, "ru") X(SerboCroatian, "sr")           \
    X(Slovak, "sk") X(Slovenian, "sl") X(Spanish, "es") X(Swedish, "sv") X(Thai, "th") X(Turkish, "tr")     \
    X(Ukrainian, "uk") X(Vietnamese, "vi") X(ChineseSimplified, "") X(ChineseTraditional, "") X(Hindi, "hi")

#define CROSSWIRE_SYSTEM_LANGUAGE_MEMBER(name, code) name,
