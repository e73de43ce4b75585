#pragma once

#include "textmodel/Range.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace morwick {

class EditorTextView;
class SpellChecker;

// The spelling panel of a window: the misspelled word, the dictionary's
// guesses, a field with the replacement (the chosen guess, or what the user
// types), and Change, Find Next, Ignore and Learn. It acts on the editor
// view that asked for it and, while it is open, on whichever editor view of
// its window takes the keyboard next. A tool window over its window, made
// the first time the window asks for it and deleted with the window.
//
// It owns its controls; it holds the view weakly and does not own the
// checker. Its messages (no word left, a word list that could not be
// written) show in its message line and are spoken to a screen reader.
class SpellingPanel final : public QWidget {
    Q_OBJECT
public:
    // The panel of the top-level `window`, made on first use.
    static SpellingPanel* of(QWidget* window);

    SpellingPanel(SpellChecker& checker, QWidget* window);
    ~SpellingPanel() override;

    // Shows the panel on `view`: its selection when that is a misspelled
    // word, else the next misspelled word after it.
    void showFor(EditorTextView* view);
    EditorTextView* target() const { return m_target; }

    // The buttons' actions.
    // Replaces the word (still selected in the view) by the field's text,
    // as one undo step, and goes on to the next.
    void change();
    void findNext();
    // Takes the word as correct until the program ends, and goes on.
    void ignore();
    // Adds the word to the personal word list and goes on; when the list
    // cannot be written, says so and stays.
    void learn();

    // The misspelled word shown; empty when none is.
    QString word() const { return m_word; }
    QLabel* wordLabel() const { return m_wordLabel; }
    QLineEdit* replacementField() const { return m_replacementField; }
    QListWidget* guessList() const { return m_guessList; }
    QPushButton* changeButton() const { return m_changeButton; }
    QPushButton* findNextButton() const { return m_findNextButton; }
    QPushButton* ignoreButton() const { return m_ignoreButton; }
    QPushButton* learnButton() const { return m_learnButton; }
    QLabel* messageLabel() const { return m_messageLabel; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setTarget(EditorTextView* view);
    // Shows `word` of the target's text with its guesses.
    void showWord(Range word);
    // Shows that no word is misspelled, or why nothing can be done.
    void showNoWord(const QString& message);
    void showMessage(const QString& message);
    void refreshButtons();

    SpellChecker& m_checker;
    QPointer<EditorTextView> m_target;
    QString m_word;
    QLabel* m_wordLabel = nullptr;
    QLineEdit* m_replacementField = nullptr;
    QListWidget* m_guessList = nullptr;
    QPushButton* m_changeButton = nullptr;
    QPushButton* m_findNextButton = nullptr;
    QPushButton* m_ignoreButton = nullptr;
    QPushButton* m_learnButton = nullptr;
    QLabel* m_messageLabel = nullptr;
};

} // namespace morwick
