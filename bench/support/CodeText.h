#pragma once

#include <QByteArray>

// `lines` lines of C, about forty bytes each, a function header every
// eighth line.
inline QByteArray codeText(int lines)
{
    QByteArray text;
    text.reserve(qsizetype(lines) * 42);
    for (int i = 0; i < lines; ++i) {
        if (i % 8 == 0)
            text += "int function" + QByteArray::number(i) + "(void) {\n";
        else
            text += "    value = value * 31 + " + QByteArray::number(i) + ";\n";
    }
    return text;
}
