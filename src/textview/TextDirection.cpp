#include "textview/TextDirection.h"

namespace morwick::TextDirection {

namespace {

// Whether a character can run right to left or reorder its neighbours.
bool mayRunRightToLeft(char32_t c)
{
    switch (QChar::direction(c)) {
    case QChar::DirR:
    case QChar::DirAL:
    case QChar::DirAN:
    case QChar::DirRLE:
    case QChar::DirRLO:
    case QChar::DirRLI:
    case QChar::DirFSI:
        return true;
    default:
        return false;
    }
}

} // namespace

bool mayRunRightToLeft(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (c < 0x0590) // below Hebrew every character runs left to right or takes its neighbours' way
            continue;
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        if (mayRunRightToLeft(c))
            return true;
    }
    return false;
}

} // namespace morwick::TextDirection
