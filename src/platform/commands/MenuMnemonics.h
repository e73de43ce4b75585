#pragma once

#include <QChar>
#include <QSet>
#include <QString>

class QMenu;

namespace morwick {

// The underlined letters of menus: Alt with a menu's letter opens it from
// the menu bar, and an item's letter chooses it while its menu is open, as
// in every Linux program. Qt reads a letter after "&" in a title as its
// mnemonic and "&&" as an "&".
namespace MenuMnemonics {

// The title as people read it: marks gone, "&&" back to "&".
QString plainTitle(const QString& text);

// The plain title with "&" doubled and, when `letter` is set, a mark before
// the first place the letter (in either case) starts a word, else before
// its first place; no mark when the title lacks it.
QString titleWithMnemonic(const QString& plain, QChar letter);

// The letter for a plain title that is not in `taken` (lower-case letters
// and digits): the first word start that is free, else the first free
// letter or digit; none when every one is taken.
QChar chooseLetter(const QString& plain, const QSet<QChar>& taken);

// Gives the shown items of `menu` (its submenus' own items included, not
// their contents) letters that differ from each other, in menu order, each
// item keeping its plain title.
void assign(QMenu* menu);

// Gives the submenus of the main menu letters for the menu bar, in order,
// avoiding the letters whose Alt chord is the shortcut of an item anywhere
// in the menu, and the letters taken before; a menu that finds none has no
// mnemonic.
void assignMenuBar(QMenu* main);

} // namespace MenuMnemonics

} // namespace morwick
