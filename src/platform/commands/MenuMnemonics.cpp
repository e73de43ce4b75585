#include "platform/commands/MenuMnemonics.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>

namespace morwick::MenuMnemonics {

namespace {

// Letters that a key of every keyboard layout types with Alt: the Latin
// letters and the digits.
bool canBeMnemonic(QChar c)
{
    const char16_t u = c.toLower().unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9');
}

bool startsWord(const QString& text, qsizetype at)
{
    return at == 0 || !text.at(at - 1).isLetterOrNumber();
}

// Where the mark goes for `letter`: its first word start, else its first
// place; -1 when the title lacks it.
qsizetype markPosition(const QString& plain, QChar letter)
{
    qsizetype first = -1;
    for (qsizetype i = 0; i < plain.size(); ++i) {
        if (plain.at(i).toLower() != letter)
            continue;
        if (startsWord(plain, i))
            return i;
        if (first < 0)
            first = i;
    }
    return first;
}

// The letters whose Alt chord some item of `menu` (or of its submenus,
// hidden ones included) has as its shortcut.
void collectAltLetters(const QMenu* menu, QSet<QChar>& into)
{
    for (const QAction* action : menu->actions()) {
        if (const QMenu* submenu = action->menu()) {
            collectAltLetters(submenu, into);
            continue;
        }
        for (const QKeySequence& sequence : action->shortcuts()) {
            if (sequence.isEmpty())
                continue;
            const QKeyCombination chord = sequence[0];
            if ((chord.keyboardModifiers() & ~Qt::KeypadModifier) != Qt::AltModifier)
                continue;
            const int key = chord.key();
            if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
                into.insert(QChar(char16_t(key)).toLower());
        }
    }
}

} // namespace

QString plainTitle(const QString& text)
{
    QString plain;
    plain.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != u'&')
            plain.append(text.at(i));
        else if (i + 1 < text.size() && text.at(i + 1) == u'&')
            plain.append(text.at(++i));
    }
    return plain;
}

QString titleWithMnemonic(const QString& plain, QChar letter)
{
    const qsizetype mark = letter.isNull() ? -1 : markPosition(plain, letter.toLower());
    QString title;
    title.reserve(plain.size() + 8);
    for (qsizetype i = 0; i < plain.size(); ++i) {
        if (i == mark)
            title.append(u'&');
        if (plain.at(i) == u'&')
            title.append(u'&');
        title.append(plain.at(i));
    }
    return title;
}

QChar chooseLetter(const QString& plain, const QSet<QChar>& taken)
{
    for (int pass = 0; pass < 2; ++pass) {
        for (qsizetype i = 0; i < plain.size(); ++i) {
            const QChar c = plain.at(i);
            if (!canBeMnemonic(c) || (pass == 0 && !startsWord(plain, i)))
                continue;
            if (!taken.contains(c.toLower()))
                return c.toLower();
        }
    }
    return {};
}

void assign(QMenu* menu)
{
    if (!menu)
        return;
    QSet<QChar> taken;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator() || !action->isVisible() || action->text().isEmpty())
            continue;
        const QString plain = plainTitle(action->text());
        const QChar letter = chooseLetter(plain, taken);
        if (!letter.isNull())
            taken.insert(letter);
        const QString title = titleWithMnemonic(plain, letter);
        if (action->text() != title)
            action->setText(title);
    }
}

void assignMenuBar(QMenu* main)
{
    if (!main)
        return;
    QSet<QChar> taken;
    collectAltLetters(main, taken);
    for (QAction* top : main->actions()) {
        if (!top->menu() || top->text().isEmpty())
            continue;
        const QString plain = plainTitle(top->text());
        const QChar letter = chooseLetter(plain, taken);
        if (!letter.isNull())
            taken.insert(letter);
        top->setText(titleWithMnemonic(plain, letter));
    }
}

} // namespace morwick::MenuMnemonics
