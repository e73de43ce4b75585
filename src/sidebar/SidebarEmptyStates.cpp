/*
 * Makes two stacks of widgets in the grid cell of the sidebar's rows and fills in their words,
 * sizes and colours. build() must come first, since the other methods use the widgets it makes. It
 * leaves both icons without a symbol and the fonts at their defaults; applyChromeMetrics() sets
 * these and can run again after a scale change. showFolderEmptyReason() keeps the reason it was
 * given, so that applyChromeMetrics() can end by showing the same reason at the new size.
 */
#include "sidebar/SidebarEmptyStates.h"

#include "core/ChromeMetrics.h"
#include "core/Theme.h"
#include "widgets/LabelColor.h"

#include <QGridLayout>
#include <QVBoxLayout>

namespace morwick {

namespace {

// Holds plain pointers to string literals, which live as long as the program, so it is cheap to
// return by value. The label and hint contain characters beyond Latin-1 and go through tr(), which
// reads UTF-8; the symbol name is plain ASCII.
struct EmptyWords {
    const char* symbol;
    const char* label;
    const char* hint;
};

// The filtered case leaves the switch for the return below it, which also serves a value outside
// the enum, so every path returns words. With no default label, a compiler can still warn about a
// new enumerator that lacks a case.
EmptyWords wordsFor(FileNode::EmptyReason reason)
{
    switch (reason) {
    case FileNode::EmptyReason::unreadable:
        return {"lock", "Can’t read this folder", "Morwick doesn’t have permission to list what’s in it."};
    case FileNode::EmptyReason::empty:
        return {"folder", "This folder is empty", "File ▸ New File puts the first one in it."};
    case FileNode::EmptyReason::filtered:
        break;
    }
    return {"eye.slash", "Nothing to show here",
            "It holds only files the tree doesn’t list — archives, executables, packages, and hidden files."};
}

} // namespace

void SidebarEmptyStates::build(QWidget* body, QGridLayout* grid)
{
    // No folder: an invitation to choose a vault or open a folder.
    m_emptyStack = new QWidget(body);
    auto* empty = new QVBoxLayout(m_emptyStack);
    m_emptyIcon = new SidebarSymbolView(Theme::quaternaryLabel(), m_emptyStack);
    m_emptyLabel = new QLabel(tr("No folder open"), m_emptyStack);
    m_emptyLabel->setAlignment(Qt::AlignCenter);
    m_emptyLabel->setWordWrap(true);
    setLabelColor(m_emptyLabel, Theme::tertiaryLabel());
    m_chooseVaultButton = new QPushButton(tr("Choose Vault…"), m_emptyStack);
    m_openFolderButton = new QPushButton(tr("Open a folder instead"), m_emptyStack);
    m_openFolderButton->setFlat(true);
    m_openFolderButton->setCursor(Qt::PointingHandCursor);
    empty->addWidget(m_emptyIcon, 0, Qt::AlignHCenter);
    empty->addWidget(m_emptyLabel, 0, Qt::AlignHCenter);
    empty->addWidget(m_chooseVaultButton, 0, Qt::AlignHCenter);
    empty->addWidget(m_openFolderButton, 0, Qt::AlignHCenter);
    // The empty states give way in a narrow sidebar rather than widen it.
    m_emptyStack->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // With a vertical alignment alone, the stack fills the cell's width and sits centred at its
    // own height.
    grid->addWidget(m_emptyStack, 0, 0, Qt::AlignVCenter);

    // A folder without rows: why.
    m_folderEmptyStack = new QWidget(body);
    auto* folderEmpty = new QVBoxLayout(m_folderEmptyStack);
    m_folderEmptyIcon = new SidebarSymbolView(Theme::quaternaryLabel(), m_folderEmptyStack);
    m_folderEmptyLabel = new QLabel(m_folderEmptyStack);
    m_folderEmptyLabel->setAlignment(Qt::AlignCenter);
    m_folderEmptyLabel->setWordWrap(true);
    setLabelColor(m_folderEmptyLabel, Theme::tertiaryLabel());
    m_folderEmptyHint = new QLabel(m_folderEmptyStack);
    m_folderEmptyHint->setAlignment(Qt::AlignCenter);
    m_folderEmptyHint->setWordWrap(true);
    setLabelColor(m_folderEmptyHint, Theme::quaternaryLabel());
    folderEmpty->addWidget(m_folderEmptyIcon, 0, Qt::AlignHCenter);
    // The label and hint get no alignment, unlike the icon, so they take the column's whole width
    // and wrap and centre their text inside it.
    folderEmpty->addWidget(m_folderEmptyLabel);
    folderEmpty->addWidget(m_folderEmptyHint);
    // Hidden from the start, in step with m_folderEmptyReason, which begins without a value.
    m_folderEmptyStack->hide();
    m_folderEmptyStack->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    grid->addWidget(m_folderEmptyStack, 0, 0, Qt::AlignVCenter);
}

void SidebarEmptyStates::showFolderEmptyReason(const std::optional<FileNode::EmptyReason>& reason)
{
    // Stored before the early return, so that hiding is remembered too. When applyChromeMetrics()
    // calls, `reason` refers to this very member; assigning it to itself leaves the value intact
    // for the lines below.
    m_folderEmptyReason = reason;
    if (!reason) {
        m_folderEmptyStack->hide();
        m_folderEmptyStack->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        return;
    }
    const EmptyWords words = wordsFor(*reason);
    const QString label = tr(words.label);
    m_folderEmptyLabel->setText(label);
    m_folderEmptyHint->setText(tr(words.hint));
    m_folderEmptyIcon->setSymbol(QString::fromLatin1(words.symbol), Chrome::size(26, 9), label);
    m_folderEmptyStack->show();
}

void SidebarEmptyStates::applyChromeMetrics()
{
    m_emptyIcon->setSymbol(QStringLiteral("folder"), Chrome::size(26, 9), tr("No folder open"));
    // Starts from the label's current font and changes the size alone, so family and weight stay
    // as they are.
    QFont font = m_emptyLabel->font();
    font.setPointSizeF(Chrome::size(12, 9));
    m_emptyLabel->setFont(font);
    m_folderEmptyLabel->setFont(font);
    QFont small = font;
    small.setPointSizeF(Chrome::size(11, 9));
    m_openFolderButton->setFont(small);
    m_folderEmptyHint->setFont(small);
    // The link colour is a copy taken now; it stays until this method runs again.
    QPalette link = m_openFolderButton->palette();
    link.setColor(QPalette::ButtonText, Theme::tertiaryLabel().current());
    m_openFolderButton->setPalette(link);
    // The stacks span the body's width and keep pad(12) clear on both sides
    // of their contents, at every width the sidebar takes.
    const int margin = int(Chrome::pad(12));
    // The casts hold because build() gives both stacks a QVBoxLayout. Fractions of a pixel are cut
    // off: a pad of 13.8 becomes 13.
    auto* empty = static_cast<QVBoxLayout*>(m_emptyStack->layout());
    empty->setSpacing(int(Chrome::pad(10)));
    empty->setContentsMargins(margin, 0, margin, 0);
    auto* folderEmpty = static_cast<QVBoxLayout*>(m_folderEmptyStack->layout());
    folderEmpty->setSpacing(int(Chrome::pad(4)));
    folderEmpty->setContentsMargins(margin, 0, margin, 0);
    // Sets the folder icon again at the new size, or keeps the stack hidden when no reason is
    // stored.
    showFolderEmptyReason(m_folderEmptyReason);
}

} // namespace morwick
