#pragma once

#include <QChar>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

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

// The letters of a menu's items whose plain titles are `plains`, in menu
// order: every item whose title has a letter or digit gets one of its own
// title's. As many items as can have a letter no other item has get one,
// each its best (a word start before other letters, in title order) unless
// another item needs it; the others share one, which pressing again cycles
// through, as Linux menus do. A title without any gets none (a null QChar).
QList<QChar> letters(const QStringList& plains);

// Gives the shown items of `menu` (its submenus' own items included, not
// their contents) their letters(), each item keeping its plain title.
void assign(QMenu* menu);

// Gives the submenus of the main menu letters for the menu bar, in order,
// avoiding the letters whose Alt chord is the shortcut of an item anywhere
// in the menu, and the letters taken before; a menu that finds none has no
// mnemonic.
void assignMenuBar(QMenu* main);

} // namespace MenuMnemonics

} // namespace morwick
