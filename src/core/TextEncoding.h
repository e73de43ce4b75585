#pragma once

#include <cstdint>

namespace morwick {

// The string encodings a text file can be read and written in: the five
// Unicode forms and the legacy encodings the encoding menus offer. Which
// converter stands behind each is TextCodec's business.
enum class TextEncoding : std::uint8_t {
    utf8,
    utf16LittleEndian,
    utf16BigEndian,
    utf32LittleEndian,
    utf32BigEndian,
    isoLatin1,        // ISO-8859-1
    isoLatin2,        // ISO-8859-2
    isoLatin3,        // ISO-8859-3
    isoLatin4,        // ISO-8859-4
    isoCyrillic,      // ISO-8859-5
    isoArabic,        // ISO-8859-6
    isoGreek,         // ISO-8859-7
    isoHebrew,        // ISO-8859-8
    isoLatin5,        // ISO-8859-9
    isoLatin6,        // ISO-8859-10
    isoLatin7,        // ISO-8859-13
    isoLatin8,        // ISO-8859-14
    isoLatin9,        // ISO-8859-15
    isoLatin10,       // ISO-8859-16
    windows1250,
    windows1251,
    windows1252,
    windows1253,
    windows1254,
    windows1255,
    windows1256,
    windows1257,
    windows1258,
    macRoman,
    macCentralEurRoman,
    gb18030,
    koi8R,
    koi8U,
    ibm437,
    ibm862,
    ibm865,
    ibm866,
};

inline constexpr int TextEncodingCount = int(TextEncoding::ibm866) + 1;

} // namespace morwick
