#pragma once

#include "textmodel/Range.h"
#include "textmodel/TextChange.h"

#include <QString>
#include <QStringView>

#include <functional>
#include <optional>
#include <vector>

namespace morwick {

// The text of a view as a screen reader is given it: what the view shows,
// each hidden run (a fold) read as the word " folded" in its place, so that
// a row holding a fold reads as its shown text and that word, and never as
// the text the fold hides. "Shown" offsets are offsets of this text; the
// storage's and the shown offsets meet at every character the view shows,
// and all of a run's characters meet its word.
//
// Made from the view's hidden runs: sorted, disjoint, none empty (the
// layout joins runs that overlap or touch). With none, both texts are one.
class ShownText {
public:
    // What a hidden run reads as.
    static const QString& foldWord();

    ShownText() = default;
    explicit ShownText(std::vector<Range> runs);

    const std::vector<Range>& runs() const { return m_runs; }
    bool isPlain() const { return m_runs.empty(); }

    // The shown length of a storage text of `storageLength` units.
    int length(int storageLength) const;
    // A storage offset as a shown one. An offset strictly inside a run goes
    // to its word's start (where the view shows a caret there), or to its
    // end with `toWordEnd`; a run's end is after its word.
    int shown(int offset, bool toWordEnd = false) const;
    // A storage range as a shown one: a run it starts or ends inside
    // counts whole, as its word.
    Range shown(Range range) const;
    // A shown offset as a storage one: inside a word, the start of its run
    // (its end with `toRunEnd`).
    int stored(int offset, bool toRunEnd = false) const;
    // A shown range as a storage one: a word it starts or ends inside
    // counts whole, as its run.
    Range stored(Range range) const;
    // The shown range of run `index`'s word.
    Range word(size_t index) const;
    // The index of the word holding shown offset `offset`, if one does.
    std::optional<size_t> wordAt(int offset) const;
    // The shown span between the words either side of shown offset
    // `offset`, which no word holds (all of the text when there are none).
    Range between(int offset, int storageLength) const;

    // The shown text from `from` to `to` of `storage` (offsets clamped to
    // the shown text).
    QString text(QStringView storage, int from, int to) const;
    // The same, as a view of `storage` when no word meets it, else of
    // `buffer`, which it fills.
    QStringView text(QStringView storage, int from, int to, QString& buffer) const;

    // A change of the shown text, as a reader is told it: at `position`,
    // `removed` gave way to `inserted`.
    using Edit = std::function<void(int position, QStringView removed, QStringView inserted)>;
    // The edits that take the shown text of `storage` with the runs `from`
    // to its shown text with the runs of `to` (both of the same storage
    // text), in the order a reader makes them: each span where the runs
    // differ, front to back.
    static void tellRunChanges(QStringView storage, const ShownText& from, const ShownText& to, const Edit& edit);
    // The edits that tell a reader a storage change (`newStorage` is the
    // text after it), when the reader had the old text with the runs
    // `told` (in the old text) and the view now hides `now` (in the new
    // text): first each told run the change touches opens (its word gives
    // way to the text it hid), then each piece of the change at its shown
    // place, then the runs that came or went besides.
    static void tellStorageChange(QStringView newStorage, const TextChange& change, const ShownText& told,
                                  const ShownText& now, const Edit& edit);

private:
    // How many words start at or before shown offset `offset`.
    size_t wordsStartingBy(int offset) const;
    // Index of the last run that starts before storage offset `offset`.
    std::optional<size_t> runBefore(int offset) const;

    std::vector<Range> m_runs;
    // m_shift[i]: what the words of runs 0…i−1 add to offsets after them
    // (one more entry than runs).
    std::vector<int> m_shift{0};
};

} // namespace morwick
