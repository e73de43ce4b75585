#include "editor/SpellingFinder.h"

#include "editor/SpellingScope.h"
#include "syntax/BackgroundHighlighter.h"
#include "colouring/SyntaxHighlighter.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

namespace morwick {

struct SpellingFinder::Job {
    QString text;
    int from = 0;
    // Main thread only: taken out before the job can end on the worker.
    Done done;
    std::atomic<bool> cancelled{false};
};

SpellingFinder::SpellingFinder(SpellChecker& checker, QObject* parent) : QObject(parent), m_checker(checker) {}

SpellingFinder::~SpellingFinder()
{
    cancel();
}

void SpellingFinder::find(const QString& text, const std::optional<QString>& language, int from, Done done)
{
    cancel();
    auto job = std::make_shared<Job>();
    job->text = text;
    job->from = from;
    job->done = std::move(done);
    m_job = job;
    if (!language) {
        search(job, QList<Range>{Range(0, int(text.size()))});
        return;
    }
    if (*language == QLatin1String("markdown")) {
        search(job, std::nullopt);
        return;
    }
    if (text.size() > SyntaxHighlighter::maximumLength) {
        // Never coloured, so nothing in it counts.
        search(job, QList<Range>());
        return;
    }
    QPointer<SpellingFinder> self(this);
    BackgroundHighlighter::shared().highlight(
        this, text, *language, [job] { return !job->cancelled.load(); },
        [self, job](const QList<SyntaxToken>& tokens) {
            if (!self || job != self->m_job)
                return;
            // The worker would otherwise keep this colouring to build on.
            BackgroundHighlighter::forget(self);
            self->search(job, SpellingScope::regions(tokens));
        },
        std::nullopt,
        [self, job](const BackgroundHighlighter::Failure&) {
            if (!self || job != self->m_job)
                return;
            // Without colours nothing in the text is known to be prose.
            BackgroundHighlighter::forget(self);
            self->search(job, QList<Range>());
        });
}

void SpellingFinder::cancel()
{
    if (!m_job)
        return;
    m_job->cancelled = true;
    m_job->done = nullptr;
    m_job.reset();
    BackgroundHighlighter::forget(this);
}

void SpellingFinder::search(const std::shared_ptr<Job>& job, const std::optional<QList<Range>>& regions)
{
    QPointer<SpellingFinder> self(this);
    SpellChecker* checker = &m_checker;
    QThreadPool::globalInstance()->start([self, job, regions, checker] {
        // Without regions the text is Markdown: all of it but its code
        // (fenced blocks, inline code and link targets).
        const QList<Range> where = regions ? *regions : SpellingScope::outsideCode(job->text);
        const std::optional<Range> word =
            SpellingScope::nextMisspelling(job->text, where, job->from, *checker, &job->cancelled);
        // Back on the main thread, whose application object outlives the
        // pool's work.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, job, word] {
                if (self)
                    self->finish(job, word);
            },
            Qt::QueuedConnection);
    });
}

void SpellingFinder::finish(const std::shared_ptr<Job>& job, std::optional<Range> word)
{
    if (job != m_job || job->cancelled)
        return;
    const Done done = std::move(job->done);
    job->done = nullptr;
    m_job.reset();
    if (done)
        done(word);
}

} // namespace morwick
