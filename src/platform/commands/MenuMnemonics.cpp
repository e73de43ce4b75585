#include "platform/commands/MenuMnemonics.h"

#include <QAction>
#include <QHash>
#include <QKeySequence>
#include <QMenu>

#include <algorithm>
#include <functional>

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

namespace {

// The letters an item may take, best first: those that start a word, then
// the others, each once, in the title's order.
QList<QChar> mnemonicCandidates(const QString& plain)
{
    QList<QChar> found;
    for (int pass = 0; pass < 2; ++pass) {
        for (qsizetype i = 0; i < plain.size(); ++i) {
            const QChar c = plain.at(i);
            if (!canBeMnemonic(c) || (pass == 0 && !startsWord(plain, i)))
                continue;
            if (!found.contains(c.toLower()))
                found.append(c.toLower());
        }
    }
    return found;
}

} // namespace

QList<QChar> letters(const QStringList& plains)
{
    const qsizetype n = plains.size();
    QList<QList<QChar>> wanted;
    wanted.reserve(n);
    for (const QString& plain : plains)
        wanted.append(mnemonicCandidates(plain));
    QList<QChar> chosen(n);
    QHash<QChar, qsizetype> owner;
    // Letters of their own for as many items as can have one: each item, in
    // menu order, takes its best free letter, or else one an earlier item
    // can give up for another letter of its own (a longest matching, found
    // one item at a time).
    QSet<QChar> tried;
    std::function<bool(qsizetype)> place = [&](qsizetype item) {
        for (const QChar c : wanted[item]) {
            if (tried.contains(c))
                continue;
            tried.insert(c);
            const auto held = owner.constFind(c);
            if (held == owner.constEnd() || place(*held)) {
                owner.insert(c, item);
                chosen[item] = c;
                return true;
            }
        }
        return false;
    };
    for (qsizetype item = 0; item < n; ++item) {
        const auto free = std::find_if(wanted[item].begin(), wanted[item].end(),
                                       [&owner](QChar c) { return !owner.contains(c); });
        if (free != wanted[item].end()) {
            owner.insert(*free, item);
            chosen[item] = *free;
            continue;
        }
        tried.clear();
        place(item);
    }
    // The others share a letter of their own title, the one the fewest
    // items have: pressing it again goes on to the next item that has it.
    QHash<QChar, int> users;
    for (const QChar c : std::as_const(chosen)) {
        if (!c.isNull())
            ++users[c];
    }
    for (qsizetype item = 0; item < n; ++item) {
        if (!chosen[item].isNull() || wanted[item].isEmpty())
            continue;
        QChar best = wanted[item].first();
        for (const QChar c : std::as_const(wanted[item])) {
            if (users.value(c) < users.value(best))
                best = c;
        }
        chosen[item] = best;
        ++users[best];
    }
    return chosen;
}

void assign(QMenu* menu)
{
    if (!menu)
        return;
    QList<QAction*> items;
    QStringList plains;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator() || !action->isVisible() || action->text().isEmpty())
            continue;
        items.append(action);
        plains.append(plainTitle(action->text()));
    }
    const QList<QChar> chosen = letters(plains);
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QString title = titleWithMnemonic(plains[i], chosen[i]);
        if (items[i]->text() != title)
            items[i]->setText(title);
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
