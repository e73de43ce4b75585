#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>

namespace morwick {

// Spelling through Enchant and the dictionaries installed on the system: the
// one for the user's language where one is installed, else American English.
// Words the user learns are kept in a personal word list (one word per line,
// UTF-8; see PersonalWordList) and count as correct from then on; a list
// that cannot be read as such is skipped, said once, and left as it is; ignored words count as correct
// until the program ends. Every call may come from any thread: one lock
// keeps them apart, since a dictionary is not safe to share. The dictionary
// is loaded by the first call that needs it.
class SpellChecker final : public QObject {
    Q_OBJECT
public:
    // `language` is a locale name ("en_US", "de_DE"); an empty one stands for
    // the user's. `personalWordList` is the path of the learned words' file;
    // an empty one stands for `standardWordListPath()` at the time of loading.
    SpellChecker(const QString& language, const QString& personalWordList);
    ~SpellChecker();
    SpellChecker(const SpellChecker&) = delete;
    SpellChecker& operator=(const SpellChecker&) = delete;

    // The checker of the running program, for the user's language, with the
    // standard word list.
    static SpellChecker& shared();
    // The learned words' file in the editor's data folder.
    static QString standardWordListPath();
    // Removes what replacements of the standard word list left when the
    // process writing them died (see FileReplacement::sweepLeftovers). At
    // launch, while no other run can write there. The names removed.
    static QStringList sweepInterruptedWrites();

    // Whether a dictionary could be loaded; without one every word is correct.
    bool isAvailable();
    // The locale name of the dictionary in use ("en_US"), or empty.
    QString language();

    // Whether `word` is spelled right, learned or ignored.
    bool isCorrect(QStringView word);
    // The dictionary's suggestions, best first; none for a correct word.
    QStringList guesses(QStringView word);
    // Adds `word` to the personal word list. False, with the reason in
    // `error`, when the list could not be written; the word then still counts
    // as correct until the program ends.
    bool learn(const QString& word, QString* error = nullptr);
    // Why the personal word list was skipped ("<file>: <reason>"); empty
    // when it was read, or is not there yet, or nothing was loaded yet.
    QString wordListProblem();
    // Takes `word` as correct until the program ends.
    void ignore(const QString& word);
    // Grows each time a word is learned or ignored, so that a caller who
    // kept earlier answers knows to ask again.
    int generation();
    // Forgets the ignored words and loads dictionary and word list again
    // when next asked (for a new data folder or a newly installed dictionary).
    void reload();

Q_SIGNALS:
    // After a word was learned or ignored, or the words were loaded afresh:
    // answers kept from before may be wrong. Emitted on the thread that made
    // the change; observers on the main thread hear it there, queued.
    void wordsChanged();
    // Once per load that skipped the word list: `problem` as
    // wordListProblem() gives it. Emitted on the thread that loaded.
    void wordListSkipped(const QString& problem);

private:
    void tellOfSkippedList();

    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace morwick
