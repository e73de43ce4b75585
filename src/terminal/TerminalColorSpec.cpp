#include "terminal/TerminalColorSpec.h"

#include <QString>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace morwick::TerminalColorSpec {

namespace {

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

std::optional<unsigned> hexValue(std::string_view digits)
{
    if (digits.empty() || digits.size() > 4 || !std::all_of(digits.begin(), digits.end(), isHexDigit))
        return std::nullopt;
    unsigned value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    return value;
}

// A channel of 0 to 1 as eight bits: its sixteen bits' high eight, as the
// window system keeps it on a screen of eight bits a channel.
int eightBits(double channel)
{
    return std::clamp(int(std::lround(channel * 65535.0)), 0, 65535) >> 8;
}

// The three fields of `rest` split at slashes.
bool splitChannels(std::string_view rest, std::string_view (&fields)[3])
{
    for (int index = 0; index < 3; ++index) {
        const std::size_t slash = rest.find('/');
        if ((index < 2) != (slash != std::string_view::npos))
            return false;
        fields[index] = rest.substr(0, slash);
        rest = index < 2 ? rest.substr(slash + 1) : std::string_view();
    }
    return true;
}

// rgb:R/G/B, each channel of n hex digits being a fraction of 16^n - 1.
std::optional<QColor> scaledChannels(std::string_view rest)
{
    std::string_view fields[3];
    if (!splitChannels(rest, fields))
        return std::nullopt;
    int channels[3];
    for (int index = 0; index < 3; ++index) {
        const std::optional<unsigned> value = hexValue(fields[index]);
        if (!value)
            return std::nullopt;
        const double largest = std::pow(16.0, double(fields[index].size())) - 1;
        channels[index] = eightBits(*value / largest);
    }
    return QColor(channels[0], channels[1], channels[2]);
}

// rgbi:R/G/B, each channel a number from 0 to 1.
std::optional<QColor> intensityChannels(std::string_view rest)
{
    std::string_view fields[3];
    if (!splitChannels(rest, fields))
        return std::nullopt;
    int channels[3];
    for (int index = 0; index < 3; ++index) {
        const std::string field(fields[index]);
        char* end = nullptr;
        const double value = std::strtod(field.c_str(), &end);
        if (field.empty() || end != field.c_str() + field.size() || !(value >= 0 && value <= 1))
            return std::nullopt;
        // Intensities are of light: the screen's channels are not.
        channels[index] = eightBits(std::pow(value, 1 / 2.2));
    }
    return QColor(channels[0], channels[1], channels[2]);
}

// #RGB, #RRGGBB, #RRRGGGBBB or #RRRRGGGGBBBB: the digits are the high ones
// of sixteen bits.
std::optional<QColor> hashChannels(std::string_view digits)
{
    if (digits.empty() || digits.size() % 3 != 0 || digits.size() > 12)
        return std::nullopt;
    const std::size_t width = digits.size() / 3;
    int channels[3];
    for (int index = 0; index < 3; ++index) {
        const std::optional<unsigned> value = hexValue(digits.substr(std::size_t(index) * width, width));
        if (!value)
            return std::nullopt;
        channels[index] = int((*value << (16 - 4 * width)) >> 8);
    }
    return QColor(channels[0], channels[1], channels[2]);
}

// A colour name, written in any case and with or without spaces.
std::optional<QColor> named(std::string_view spec)
{
    QString name;
    for (const char c : spec) {
        if (c != ' ')
            name += QChar::fromLatin1(c).toLower();
    }
    if (name.isEmpty())
        return std::nullopt;
    // The window system's greys: grey0 to grey100 in steps of a hundredth.
    for (const QLatin1StringView prefix : {QLatin1StringView("gray"), QLatin1StringView("grey")}) {
        if (name.startsWith(prefix) && name.size() > prefix.size()) {
            bool number = false;
            const int level = QStringView(name).mid(prefix.size()).toInt(&number);
            if (number && level >= 0 && level <= 100) {
                const int value = std::clamp(int(std::lround(level * 2.55)), 0, 255);
                return QColor(value, value, value);
            }
        }
    }
    // Where the window system's names differ from the web's.
    if (name == QLatin1String("gray") || name == QLatin1String("grey"))
        return QColor(0xbe, 0xbe, 0xbe);
    if (name == QLatin1String("green"))
        return QColor(0x00, 0xff, 0x00);
    if (name == QLatin1String("maroon"))
        return QColor(0xb0, 0x30, 0x60);
    if (name == QLatin1String("purple"))
        return QColor(0xa0, 0x20, 0xf0);
    if (!QColor::isValidColorName(name))
        return std::nullopt;
    const QColor color = QColor::fromString(name);
    return color.isValid() ? std::optional<QColor>(color.toRgb()) : std::nullopt;
}

} // namespace

std::optional<QColor> parse(std::string_view spec)
{
    if (spec.substr(0, 4) == "rgb:")
        return scaledChannels(spec.substr(4));
    if (spec.substr(0, 5) == "rgbi:")
        return intensityChannels(spec.substr(5));
    if (spec.substr(0, 1) == "#")
        return hashChannels(spec.substr(1));
    return named(spec);
}

std::string format(const QColor& color)
{
    const QColor rgb = color.toRgb();
    // Sixteen bits a channel, as the window system writes colours.
    char text[32];
    std::snprintf(text, sizeof text, "rgb:%04x/%04x/%04x", rgb.red() * 257, rgb.green() * 257, rgb.blue() * 257);
    return text;
}

} // namespace morwick::TerminalColorSpec
