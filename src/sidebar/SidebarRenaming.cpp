#include "sidebar/SidebarRenaming.h"

#include "core/AppSettings.h"
#include "core/FileOperationError.h"
#include "core/FileOperationRules.h"
#include "platform/NativePath.h"
#include "sidebar/FileOperations.h"
#include "sidebar/SidebarPins.h"
#include "sidebar/SidebarTree.h"

#include <QAbstractItemDelegate>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

#include <utility>

namespace morwick {

namespace {

bool isCommitKey(const QKeyEvent& key) { return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter; }

// The name typed into a row's field, which shows U+FFFD for each byte of
// the name that is not text: what the typing left untouched keeps its
// bytes (an edited extension keeps the stem's), blanks around the name,
// which the rename trims, aside.
QString nameFromField(const QString& name, const QString& typed)
{
    if (NativePath::isText(name))
        return typed;
    qsizetype start = 0;
    while (start < typed.size() && typed[start].isSpace())
        ++start;
    qsizetype end = typed.size();
    while (end > start && typed[end - 1].isSpace())
        --end;
    return typed.first(start) + NativePath::fromEdit(name, QStringView(typed).sliced(start, end - start))
        + typed.sliced(end);
}

} // namespace

SidebarRenaming::SidebarRenaming(SidebarTree& tree, SidebarPins& pins) : m_tree(tree), m_pins(pins) {}

SidebarRenaming::~SidebarRenaming()
{
    // A field torn down with the view ends no naming.
    if (m_naming && m_naming->field)
        m_naming->field->removeEventFilter(this);
    m_naming.reset();
}

void SidebarRenaming::report(const QString& message, const QString& detail)
{
    if (onFailure)
        onFailure(message, detail);
}

void SidebarRenaming::createAndRename(bool isDirectory)
{
    settleRenaming();
    FileNode* target = m_tree.contextTargetDirectory();
    if (!target)
        return;
    const QString base = isDirectory ? QStringLiteral("untitled folder") : QStringLiteral("untitled");
    QString path;
    try {
        path = createEntry(FileOperations::unusedName(base, target->path()), isDirectory, target);
    } catch (const LocalizedError& error) {
        report(error.errorDescription(), error.recoverySuggestion());
        return;
    }
    FileNode* created = nullptr;
    if (const auto& children = target->cachedChildren()) {
        for (const FileNode::Ptr& child : *children) {
            if (child->path() == path)
                created = child.get();
        }
    }
    if (created) {
        m_tree.select(m_tree.model()->index(created));
        if (beginRenaming(created, !isDirectory))
            return;
    }
    // A row that cannot be named: the new file opens under its generated
    // name at once.
    if (!isDirectory && onOpenFile)
        onOpenFile(path, true);
}

QString SidebarRenaming::createEntry(const QString& name, bool isDirectory, FileNode* parent)
{
    const QString path = FileOperations::createEntry(name, isDirectory, parent->path());
    parent->noteChildCreated(path, isDirectory);
    m_tree.showCreated(parent);
    return path;
}

bool SidebarRenaming::beginRenaming(FileNode* node, bool openingWhenDone)
{
    FileTreeModel* model = m_tree.model();
    SidebarOutlineView* outline = m_tree.outline();
    if (!node || !model || !outline)
        return false;
    const FileNode::Ptr held = node->shared_from_this();
    settleRenaming();
    const QModelIndex index = model->index(held.get());
    // A tree that is not on screen cannot take a field's typing.
    if (!index.isValid() || !outline->isVisible())
        return false;
    outline->scrollTo(index);
    auto* cell = new FileCellView;
    cell->configure(held, std::nullopt, m_pins.isMarked(*held));
    cell->beginEditing();
    outline->setIndexWidget(index, cell);
    // The cell is the sidebar's field, not an editor of the tree's delegate,
    // whose own key and focus handling would close it behind our back.
    if (QAbstractItemDelegate* delegate = outline->itemDelegateForIndex(index))
        cell->removeEventFilter(delegate);
    m_naming = Naming{held, cell, cell->label(), openingWhenDone};

    QLineEdit* field = cell->label();
    field->installEventFilter(this);
    field->setFocus(Qt::OtherFocusReason);
    field->selectAll();
    const QString name = field->text();
    const QString stem = FileOperationRules::stem(name);
    if (!stem.isEmpty() && stem.size() < name.size())
        field->setSelection(0, int(stem.size()));
    return true;
}

bool SidebarRenaming::isNamingARow() const
{
    return m_naming && m_naming->cell && m_naming->cell->isEditing();
}

const FileNode* SidebarRenaming::renamingNode() const
{
    return m_naming ? m_naming->node.get() : nullptr;
}

void SidebarRenaming::settleRenaming()
{
    if (!isNamingARow())
        return;
    const QString typed = m_naming->cell->label()->text();
    if (const std::optional<Naming> taken = takeNaming())
        finishRenaming(taken->node, typed, taken->opensWhenDone);
}

void SidebarRenaming::endEditing(EditEnd end)
{
    if (!m_naming)
        return;
    FileCellView* cell = m_naming->cell;
    const QString name = cell && end == EditEnd::commit ? cell->label()->text() : m_naming->node->name();
    // The keyboard goes back to the tree rather than wherever the focus
    // chain leads once the field is gone.
    if (cell && cell->label()->hasFocus() && m_tree.outline())
        m_tree.outline()->setFocus(Qt::OtherFocusReason);
    if (const std::optional<Naming> taken = takeNaming())
        finishRenaming(taken->node, name, taken->opensWhenDone);
}

std::optional<SidebarRenaming::Naming> SidebarRenaming::takeNaming()
{
    std::optional<Naming> taken = std::exchange(m_naming, std::nullopt);
    if (!taken)
        return std::nullopt;
    if (taken->field)
        taken->field->removeEventFilter(this);
    if (FileCellView* cell = taken->cell) {
        SidebarOutlineView* outline = m_tree.outline();
        const QModelIndex index = m_tree.model() ? m_tree.model()->index(taken->node.get()) : QModelIndex();
        if (index.isValid() && outline && outline->indexWidget(index) == cell)
            outline->setIndexWidget(index, nullptr);
        cell->hide();
        cell->deleteLater();
    }
    return taken;
}

void SidebarRenaming::finishRenaming(const FileNode::Ptr& node, const QString& name, bool opening)
{
    QString path = node->path();
    const QString meant = nameFromField(node->name(), name);
    if (meant != node->name()) {
        try {
            path = rename(node.get(), meant);
        } catch (const LocalizedError& error) {
            m_pins.refresh();
            m_tree.repaintRows();
            report(error.errorDescription(), error.recoverySuggestion());
            return;
        }
    }
    // A name that hides the item turns hidden files on, so it stays in view.
    if (!AppSettings::showHiddenFiles() && m_tree.isHiddenInTree(path)
        && (node->isDirectory() || FileNode::isDisplayableFile(path))) {
        AppSettings::setShowHiddenFiles(true);
        m_tree.revealFile(path);
    }
    if (opening && !node->isDirectory() && onOpenFile)
        onOpenFile(path, true);
}

QString SidebarRenaming::rename(FileNode* node, const QString& name)
{
    const QString from = node->path();
    const QString to = FileOperations::rename(from, name);
    if (to != from)
        m_tree.noteMoved(node, from, to);
    return to;
}

bool SidebarRenaming::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_naming || !m_naming->field || watched != m_naming->field)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        // Return and Escape end the naming; no window shortcut takes them.
        const auto* key = static_cast<QKeyEvent*>(event);
        if (isCommitKey(*key) || key->key() == Qt::Key_Escape) {
            event->accept();
            return true;
        }
        break;
    }
    case QEvent::KeyPress: {
        // Consumed, so that the tree behind the field does not open the row.
        const auto* key = static_cast<QKeyEvent*>(event);
        if (isCommitKey(*key)) {
            endEditing(EditEnd::commit);
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            endEditing(EditEnd::cancel);
            return true;
        }
        break;
    }
    case QEvent::FocusOut: {
        // The field's own menu and a switch to another window keep the
        // naming; any other loss of the focus commits it, once the focus
        // change is over.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason)
            break;
        const QPointer<FileCellView> cell = m_naming->cell;
        QTimer::singleShot(0, this, [this, cell] {
            if (m_naming && cell && m_naming->cell == cell && !cell->label()->hasFocus())
                endEditing(EditEnd::commit);
        });
        break;
    }
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace morwick
