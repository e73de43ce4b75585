#pragma once

#include "textmodel/Range.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace morwick {

class SpellChecker;

// Looks for the next misspelled word of a text off the GUI thread, so that
// checking a document of megabytes never holds up the window: in the whole
// text, in Markdown outside its fenced code, or only in the comments and
// strings of another language's colouring,
// which the colouring's worker works out first. The text is a snapshot
// (QString shares its characters); the GUI thread does nothing that grows
// with it.
//
// It owns the search in flight and the flag that abandons it; a new search
// or the finder's end abandons the old one, whose answer is then never
// given. It does not own the checker.
class SpellingFinder final : public QObject {
    Q_OBJECT
public:
    // The word found, or none when nothing is misspelled.
    using Done = std::function<void(std::optional<Range>)>;

    explicit SpellingFinder(SpellChecker& checker, QObject* parent = nullptr);
    ~SpellingFinder() override;

    // Looks from `from` to the end of `text`, then from its start
    // (SpellingScope::nextMisspelling), in the whole text when `language`
    // is none, outside the fenced code blocks when it is "markdown", else
    // only in the comments and strings of its colouring (none when the text
    // is too long to colour). `done` runs later, on the main thread.
    void find(const QString& text, const std::optional<QString>& language, int from, Done done);
    // Abandons the search in flight.
    void cancel();
    bool isSearching() const { return m_job != nullptr; }

private:
    struct Job;
    // Searches `regions`, or a Markdown text's regions outside its fences,
    // worked out on the worker, when there are none.
    void search(const std::shared_ptr<Job>& job, const std::optional<QList<Range>>& regions);
    void finish(const std::shared_ptr<Job>& job, std::optional<Range> word);

    SpellChecker& m_checker;
    std::shared_ptr<Job> m_job;
};

} // namespace morwick
