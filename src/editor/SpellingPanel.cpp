/*
 * Runs a window's spelling dialog: it shows a misspelled word of the target editor view with
 * guesses, and lets the user change, ignore, learn or pass over it. An action that succeeds goes
 * on to findNext, whose answer arrives through a callback and ends in showWord or showNoWord, so
 * the panel walks the text word by word. The target view and the current word are the state
 * everything shares; an empty word means none is on show. The buttons are derived from both, so
 * refreshButtons has to run after either changes.
 */
#include "editor/SpellingPanel.h"

#include "editor/EditorTextView.h"
#include "editor/SpellingPart.h"
#include "editor/SpellingScope.h"
#include "platform/Appearance.h"
#include "platform/SpellChecker.h"
#include "platform/Workspace.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace morwick {

namespace {

const QString panelName = QStringLiteral("morwickSpellingPanel");

QPushButton* addButton(QVBoxLayout* column, const QString& title, QWidget* parent)
{
    auto* button = new QPushButton(title, parent);
    // Return belongs to the replacement field and the guess list, which handle it themselves, so
    // no button may claim it.
    button->setAutoDefault(false);
    column->addWidget(button);
    return button;
}

// The panel is a dialog to a screen reader, named by its title, not a
// filler.
QAccessibleInterface* spellingPanelFactory(const QString& className, QObject* object)
{
    // The name includes the namespace, as the meta-object reports it. Null for any other class
    // lets Qt try its other factories.
    if (className == QLatin1String("morwick::SpellingPanel") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Dialog);
    return nullptr;
}

} // namespace

SpellingPanel* SpellingPanel::of(QWidget* window)
{
    if (!window)
        return nullptr;
    // The constructor sets this name and makes the panel a direct child of the window, so later
    // calls find the same panel instead of making a second one.
    if (auto* existing = window->findChild<SpellingPanel*>(panelName, Qt::FindDirectChildrenOnly))
        return existing;
    return new SpellingPanel(SpellChecker::shared(), window);
}

// Qt::Tool makes the panel a window of its own that floats over `window`, which as its parent
// still deletes it.
SpellingPanel::SpellingPanel(SpellChecker& checker, QWidget* window) : QWidget(window, Qt::Tool), m_checker(checker)
{
    // The static initializer runs once per process, with the first panel, since the factory serves
    // them all.
    static const bool installed = [] {
        QAccessible::installFactory(spellingPanelFactory);
        return true;
    }();
    Q_UNUSED(installed);
    setObjectName(panelName);
    setWindowTitle(tr("Spelling"));
    setAccessibleName(tr("Spelling"));

    auto* heading = new QLabel(tr("Not in the dictionary:"), this);
    m_wordLabel = new QLabel(this);
    QFont bold = m_wordLabel->font();
    bold.setBold(true);
    m_wordLabel->setFont(bold);
    m_wordLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* replacementLabel = new QLabel(tr("&Replace with:"), this);
    m_replacementField = new QLineEdit(this);
    m_replacementField->setAccessibleName(tr("Replace with"));
    replacementLabel->setBuddy(m_replacementField);

    auto* guessesLabel = new QLabel(tr("&Guesses:"), this);
    m_guessList = new QListWidget(this);
    m_guessList->setAccessibleName(tr("Guesses"));
    guessesLabel->setBuddy(m_guessList);

    auto* buttons = new QVBoxLayout();
    m_changeButton = addButton(buttons, tr("&Change"), this);
    m_findNextButton = addButton(buttons, tr("&Find Next"), this);
    m_ignoreButton = addButton(buttons, tr("&Ignore"), this);
    m_learnButton = addButton(buttons, tr("&Learn"), this);
    buttons->addStretch();

    m_messageLabel = new QLabel(this);
    m_messageLabel->setWordWrap(true);

    auto* layout = new QGridLayout(this);
    layout->addWidget(heading, 0, 0);
    layout->addWidget(m_wordLabel, 1, 0);
    layout->addWidget(replacementLabel, 2, 0);
    layout->addWidget(m_replacementField, 3, 0);
    layout->addWidget(guessesLabel, 4, 0);
    layout->addWidget(m_guessList, 5, 0);
    // Three rows high from row 3, beside the replacement field, the guesses' label and the list.
    layout->addLayout(buttons, 3, 1, 3, 1);
    layout->addWidget(m_messageLabel, 6, 0, 1, 2);

    connect(m_guessList, &QListWidget::currentTextChanged, this, [this](const QString& guess) {
        // Clearing the list reports an empty text, which must not wipe the replacement field.
        if (!guess.isEmpty())
            m_replacementField->setText(guess);
        refreshButtons();
    });
    // change() reads the replacement from the field, which selecting a guess has already filled.
    connect(m_guessList, &QListWidget::itemActivated, this, [this] { change(); });
    connect(m_replacementField, &QLineEdit::textChanged, this, [this] { refreshButtons(); });
    connect(m_replacementField, &QLineEdit::returnPressed, this, [this] { change(); });
    connect(m_changeButton, &QPushButton::clicked, this, [this] { change(); });
    connect(m_findNextButton, &QPushButton::clicked, this, [this] { findNext(); });
    connect(m_ignoreButton, &QPushButton::clicked, this, [this] { ignore(); });
    connect(m_learnButton, &QPushButton::clicked, this, [this] { learn(); });
    // While it is open the panel works on the editor view of its window
    // that last took the keyboard.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // Focus moving to the panel's own fields, or to nothing, fails the cast and leaves the
        // target alone, so the panel can be used without losing its view.
        auto* view = qobject_cast<EditorTextView*>(now);
        if (view && view->window() == parentWidget())
            setTarget(view);
    });
    refreshButtons();
}

SpellingPanel::~SpellingPanel() = default;

void SpellingPanel::showFor(EditorTextView* view)
{
    setTarget(view);
    show();
    raise();
    activateWindow();
    if (!view)
        return;
    const Range selection = view->selectedRange();
    const QString& text = view->string();
    // A selection is shown at once, without a search, only if it is exactly the word that ends
    // where it ends and the checker rejects it; any other selection leads to a search.
    if (selection.len > 0 && SpellingScope::wordEndingAt(text, selection.end()) == selection
        && !m_checker.isCorrect(QStringView(text).mid(selection.loc, selection.len))) {
        showWord(selection);
        return;
    }
    findNext();
}

void SpellingPanel::change()
{
    // Return in the field and activating a guess get here even while the Change button is
    // disabled, so the conditions are tested again.
    if (!m_target || m_word.isEmpty())
        return;
    // Only the word's text is kept, not its place, so the view's current selection stands in for
    // it and has to hold the same text.
    const Range selection = m_target->selectedRange();
    // The word is no longer selected (the caret moved): the next one is
    // looked for instead.
    if (QStringView(m_target->string()).mid(selection.loc, selection.len) != m_word) {
        findNext();
        return;
    }
    const QString replacement = m_replacementField->text();
    // An empty replacement, or one the view refuses, beeps and leaves the word on show for another
    // try. Otherwise the caret goes right after the new text: five letters put in at 10 leave it
    // at 15.
    if (replacement.isEmpty()
        || !m_target->replaceText(selection, replacement, tr("Change Spelling"),
                                  Range(selection.loc + int(replacement.size()), 0))) {
        Workspace::beep();
        return;
    }
    findNext();
}

void SpellingPanel::findNext()
{
    if (!m_target) {
        showNoWord(tr("No document to check."));
        return;
    }
    // By the time the answer comes, the panel or the view may be gone or the target changed. The
    // range is meaningful only in the view that was searched, so the answer is then dropped.
    QPointer<SpellingPanel> self(this);
    QPointer<EditorTextView> view = m_target;
    m_target->spelling().findNextMisspelling([self, view](std::optional<Range> word) {
        if (!self || !view || self->m_target != view)
            return;
        if (word)
            self->showWord(*word);
        else
            self->showNoWord(tr("No misspelled words."));
    });
}

void SpellingPanel::ignore()
{
    if (m_word.isEmpty())
        return;
    m_checker.ignore(m_word);
    findNext();
}

void SpellingPanel::learn()
{
    if (m_word.isEmpty())
        return;
    QString error;
    // On failure the word stays on show with the reason, so that it can still be changed or
    // ignored.
    if (!m_checker.learn(m_word, &error)) {
        showMessage(tr("“%1” could not be added to your words: %2").arg(m_word, error));
        return;
    }
    findNext();
}

void SpellingPanel::keyPressEvent(QKeyEvent* event)
{
    // Hidden rather than destroyed, so that `of` finds it again. The view's window is activated
    // before the view takes focus, because the panel is a separate window; Escape with a modifier
    // is left to the base class.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        hide();
        if (m_target) {
            m_target->window()->activateWindow();
            m_target->setFocus(Qt::OtherFocusReason);
        }
        return;
    }
    QWidget::keyPressEvent(event);
}

void SpellingPanel::setTarget(EditorTextView* view)
{
    // Returning to the same view, as when clicking from the panel into the text, must keep the
    // word on show.
    if (view == m_target)
        return;
    m_target = view;
    // The word shown belongs to the view before.
    if (!m_word.isEmpty())
        showNoWord(QString());
    // showNoWord refreshes too, but runs only if a word was on show, and Find Next depends on the
    // target alone.
    refreshButtons();
}

void SpellingPanel::showWord(Range word)
{
    // Copied out of the text, as the other actions need the word after the range is forgotten.
    // Without a target it is empty, which disables the buttons.
    m_word = m_target ? m_target->string().mid(word.loc, word.len) : QString();
    m_wordLabel->setText(m_word);
    const QStringList guesses = m_checker.guesses(m_word);
    m_guessList->clear();
    m_guessList->addItems(guesses);
    // The first guess is proposed; with no guesses the word itself is put in, to be corrected by
    // hand.
    m_replacementField->setText(guesses.value(0, m_word));
    if (!guesses.isEmpty())
        m_guessList->setCurrentRow(0);
    showMessage(guesses.isEmpty() ? tr("“%1” is not in the dictionary, which has no guesses for it.").arg(m_word)
                                  : tr("“%1” is not in the dictionary.").arg(m_word));
    refreshButtons();
}

void SpellingPanel::showNoWord(const QString& message)
{
    // Cleared before the widgets, because clearing the list and the field signals refreshButtons,
    // which must already see that there is no word.
    m_word.clear();
    m_wordLabel->clear();
    m_guessList->clear();
    m_replacementField->clear();
    showMessage(message);
    refreshButtons();
}

void SpellingPanel::showMessage(const QString& message)
{
    m_messageLabel->setText(message);
    // An empty message just clears the label, with nothing to announce.
    if (!message.isEmpty())
        Appearance::announce(m_messageLabel, message);
}

void SpellingPanel::refreshButtons()
{
    const bool hasWord = m_target && !m_word.isEmpty();
    // Testing hasWord first keeps a missing target from being dereferenced. Only Change needs an
    // editable view and a replacement; Ignore and Learn leave the text as it is, so they work in a
    // read-only view too.
    m_changeButton->setEnabled(hasWord && m_target->isEditable() && !m_replacementField->text().isEmpty());
    m_findNextButton->setEnabled(m_target != nullptr);
    m_ignoreButton->setEnabled(hasWord);
    m_learnButton->setEnabled(hasWord);
}

} // namespace morwick
