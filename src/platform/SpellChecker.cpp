/*
 * Answers spelling questions from one Enchant dictionary that is loaded on demand. The calls that
 * need it take the state's lock and run load(), which does nothing after its first attempt, then
 * ask the dictionary, whose session also holds the learned and ignored words. learn() and ignore()
 * add to that session, and learn() also appends to the word list file. reload() empties the state,
 * and the next such call loads it again. Signals go out after the lock is released, so a slot may
 * call the checker.
 */
#include "platform/SpellChecker.h"

#include "platform/FileReplacement.h"
#include "platform/NativePath.h"
#include "platform/PersonalWordList.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QMutex>
#include <QMutexLocker>
#include <QScopeGuard>
#include <QSet>
#include <QStandardPaths>

#include <enchant.h>

#include <utility>

namespace morwick {

namespace {

// Tells the observers that the words changed once it goes out of scope:
// declared before the lock, it signals after the lock is released.
struct WordsChangeNotice {
    explicit WordsChangeNotice(SpellChecker& checker) : checker(checker) {}
    WordsChangeNotice(const WordsChangeNotice&) = delete;
    WordsChangeNotice& operator=(const WordsChangeNotice&) = delete;
    ~WordsChangeNotice() { Q_EMIT checker.wordsChanged(); }
    SpellChecker& checker;
};

} // namespace

// The lock guards the other members. The methods here do not take it: apart from the destructor
// their callers hold it already, and a QMutex locked twice by one thread deadlocks.
struct SpellChecker::State {
    QMutex lock;
    QString wantedLanguage;
    QString wordListPath;
    // The file chosen at the last load. learn() appends to this one, so that words are written
    // where they were read.
    QString loadedWordListPath;
    bool loaded = false;
    EnchantBroker* broker = nullptr;
    EnchantDict* dictionary = nullptr;
    QString language;
    // Learned words, and ignored ones; both also added to the dictionary's
    // session so that its suggestions know them.
    QStringList learned;
    QSet<QString> accepted;
    // unload() leaves this alone: a count that began again at zero could match one a caller kept
    // from before.
    int generation = 0;
    // Why the word list was skipped at the last load; empty when it was not.
    QString wordListProblem;
    // wordListProblem, until wordListSkipped() told it.
    QString untoldProblem;

    // The first of the user's locale, its language alone and American
    // English that has a dictionary.
    QString chooseLanguage()
    {
        QStringList candidates;
        const QString wanted = wantedLanguage.isEmpty() ? QLocale::system().name() : wantedLanguage;
        candidates << wanted;
        // With "de_AT" wanted, the candidates are "de_AT", "de" and "en_US", in that order.
        const int underscore = wanted.indexOf(QLatin1Char('_'));
        if (underscore > 0)
            candidates << wanted.left(underscore);
        candidates << QStringLiteral("en_US");
        for (const QString& candidate : std::as_const(candidates)) {
            if (candidate.isEmpty() || candidate == QLatin1String("C"))
                continue;
            if (enchant_broker_dict_exists(broker, candidate.toUtf8().constData()) != 0)
                return candidate;
        }
        return {};
    }

    void load()
    {
        if (loaded)
            return;
        // Set before the attempt, so that a failed one is not repeated by every call; only
        // unload() clears it.
        loaded = true;
        broker = enchant_broker_init();
        if (broker == nullptr)
            return;
        language = chooseLanguage();
        if (language.isEmpty())
            return;
        dictionary = enchant_broker_request_dict(broker, language.toUtf8().constData());
        if (dictionary == nullptr) {
            // Without a dictionary, language() must not name one.
            language.clear();
            return;
        }
        loadedWordListPath = wordListPath.isEmpty() ? standardWordListPath() : wordListPath;
        const PersonalWordList::Contents list = PersonalWordList::read(loadedWordListPath);
        if (list.state == PersonalWordList::Contents::State::skipped) {
            wordListProblem = NativePath::displayed(list.file) + QStringLiteral(": ") + list.reason;
            // A second copy, because tellOfSkippedList() empties it to signal once, while
            // wordListProblem has to stay and keep learn() from writing.
            untoldProblem = wordListProblem;
        }
        for (const QString& word : list.words) {
            // A word listed twice in the file is taken once.
            if (!accepted.contains(word))
                accept(word, &learned);
        }
    }

    void unload()
    {
        // The dictionary belongs to the broker, so it is freed first.
        if (broker != nullptr) {
            if (dictionary != nullptr)
                enchant_broker_free_dict(broker, dictionary);
            enchant_broker_free(broker);
        }
        broker = nullptr;
        dictionary = nullptr;
        language.clear();
        learned.clear();
        accepted.clear();
        wordListProblem.clear();
        loaded = false;
    }

    // A null `list` leaves `learned` alone: learn() adds to it itself, once the file is written.
    // Enchant takes the length in UTF-8 bytes, not characters: "über" has 4 characters but counts
    // 5.
    void accept(const QString& word, QStringList* list)
    {
        accepted.insert(word);
        if (list != nullptr)
            list->append(word);
        if (dictionary != nullptr) {
            const QByteArray utf8 = word.toUtf8();
            enchant_dict_add_to_session(dictionary, utf8.constData(), utf8.size());
        }
    }
};

SpellChecker::SpellChecker(const QString& language, const QString& personalWordList)
    : m_state(std::make_unique<State>())
{
    m_state->wantedLanguage = language;
    m_state->wordListPath = personalWordList;
}

SpellChecker::~SpellChecker()
{
    // Runs without the lock, so no other thread may still be using the checker.
    m_state->unload();
}

SpellChecker& SpellChecker::shared()
{
    static SpellChecker checker{QString(), QString()};
    return checker;
}

QString SpellChecker::standardWordListPath()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::tempPath();
    return base + QStringLiteral("/Morwick/personal-words.txt");
}

bool SpellChecker::isAvailable()
{
    // Declared before the locker and so run after it has unlocked: tellOfSkippedList() takes the
    // same lock and would otherwise deadlock.
    const auto tell = qScopeGuard([this] { tellOfSkippedList(); });
    QMutexLocker locker(&m_state->lock);
    m_state->load();
    return m_state->dictionary != nullptr;
}

QString SpellChecker::language()
{
    const auto tell = qScopeGuard([this] { tellOfSkippedList(); });
    QMutexLocker locker(&m_state->lock);
    m_state->load();
    return m_state->language;
}

bool SpellChecker::isCorrect(QStringView word)
{
    const auto tell = qScopeGuard([this] { tellOfSkippedList(); });
    QMutexLocker locker(&m_state->lock);
    m_state->load();
    if (m_state->dictionary == nullptr || word.isEmpty())
        return true;
    const QByteArray utf8 = word.toUtf8();
    // Enchant gives 0 for a known word, a positive number for an unknown one and a negative one on
    // error, so an error counts as misspelled.
    return enchant_dict_check(m_state->dictionary, utf8.constData(), utf8.size()) == 0;
}

QStringList SpellChecker::guesses(QStringView word)
{
    const auto tell = qScopeGuard([this] { tellOfSkippedList(); });
    QMutexLocker locker(&m_state->lock);
    m_state->load();
    QStringList result;
    if (m_state->dictionary == nullptr || word.isEmpty())
        return result;
    const QByteArray utf8 = word.toUtf8();
    // Asks Enchant directly, since isCorrect() would take the lock held here again.
    if (enchant_dict_check(m_state->dictionary, utf8.constData(), utf8.size()) == 0)
        return result;
    size_t count = 0;
    char** suggestions = enchant_dict_suggest(m_state->dictionary, utf8.constData(), utf8.size(), &count);
    for (size_t i = 0; i < count; ++i)
        result.append(QString::fromUtf8(suggestions[i]));
    // The strings were copied above; the list itself is Enchant's and goes back to it.
    if (suggestions != nullptr)
        enchant_dict_free_string_list(m_state->dictionary, suggestions);
    return result;
}

bool SpellChecker::learn(const QString& word, QString* error)
{
    // Destroyed in reverse order: the lock is released, then a skipped list is told of, then
    // wordsChanged goes out. That holds for the early returns too, so an empty word also signals.
    const WordsChangeNotice notice(*this);
    const auto tell = qScopeGuard([this] { tellOfSkippedList(); });
    QMutexLocker locker(&m_state->lock);
    m_state->load();
    if (word.isEmpty())
        return true;
    ++m_state->generation;
    // `learned` holds just the words that are in the file, so none is appended a second time.
    if (m_state->learned.contains(word))
        return true;
    // An ignored word is accepted already but not in the file; it skips this step and is still
    // appended below.
    if (!m_state->accepted.contains(word))
        m_state->accept(word, nullptr);
    // A list that was skipped is never written: that would lose what it holds.
    const std::optional<QString> failure = m_state->wordListProblem.isEmpty()
        ? PersonalWordList::append(m_state->loadedWordListPath, word)
        : std::optional<QString>(m_state->wordListProblem);
    // Added only after a successful write, so that learning the word again after a failure tries
    // the file again.
    if (!failure)
        m_state->learned.append(word);
    if (failure && error != nullptr)
        *error = *failure;
    return !failure;
}

void SpellChecker::ignore(const QString& word)
{
    const WordsChangeNotice notice(*this);
    const auto tell = qScopeGuard([this] { tellOfSkippedList(); });
    QMutexLocker locker(&m_state->lock);
    m_state->load();
    if (word.isEmpty())
        return;
    ++m_state->generation;
    if (!m_state->accepted.contains(word))
        m_state->accept(word, nullptr);
}

void SpellChecker::reload()
{
    const WordsChangeNotice notice(*this);
    QMutexLocker locker(&m_state->lock);
    // Nothing is loaded here. Words that learn() accepted but could not write are forgotten along
    // with the ignored ones.
    m_state->unload();
    ++m_state->generation;
}

void SpellChecker::tellOfSkippedList()
{
    QString problem;
    {
        QMutexLocker locker(&m_state->lock);
        // Taken and emptied in one step under the lock, so that of several threads only one tells
        // of it.
        problem = std::exchange(m_state->untoldProblem, QString());
    }
    if (!problem.isEmpty())
        Q_EMIT wordListSkipped(problem);
}

QString SpellChecker::wordListProblem()
{
    QMutexLocker locker(&m_state->lock);
    return m_state->wordListProblem;
}

QStringList SpellChecker::sweepInterruptedWrites()
{
    const QString path = standardWordListPath();
    return FileReplacement::sweepLeftovers(path.left(path.lastIndexOf(QLatin1Char('/'))), [](QByteArrayView name) {
        // Has to match the file name in standardWordListPath().
        return name == QByteArrayView("personal-words.txt");
    });
}

int SpellChecker::generation()
{
    QMutexLocker locker(&m_state->lock);
    return m_state->generation;
}

} // namespace morwick
