// Creating and renaming in the file tree. A new item gets the first free
// "untitled" name and its row turns into a name field at once; ending the
// field's edit renames the item on disk. Whatever changes a path here (a
// rename, a move) ends in noteMoved(), which brings the tree, the stored
// lists, the active-file mark and every window in line.
//
// Only one row is named at a time: starting another naming, reloading the
// tree or giving it a new root first settles the one in progress with the
// text typed so far, so a field never commits its text to another row.

#include "sidebar/SidebarViewController.h"

#include "core/AppSettings.h"
#include "core/FileOperationRules.h"
#include "platform/NativePath.h"
#include "sidebar/FileOperations.h"
#include "sidebar/PinStore.h"
#include "sidebar/VaultStore.h"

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

void SidebarViewController::contextRename()
{
    if (FileNode* node = actionTarget())
        beginRenaming(node, false);
}

void SidebarViewController::createAndRename(bool isDirectory)
{
    settleRenaming();
    FileNode* target = contextTargetDirectory();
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
        select(m_model->index(created));
        if (beginRenaming(created, !isDirectory))
            return;
    }
    // A row that cannot be named: the new file opens under its generated
    // name at once.
    if (!isDirectory && onOpenFile)
        onOpenFile(path, true);
}

QString SidebarViewController::createEntry(const QString& name, bool isDirectory, FileNode* parent)
{
    const QString path = FileOperations::createEntry(name, isDirectory, parent->path());
    parent->noteChildCreated(path, isDirectory);
    if (m_model) {
        m_model->sync(parent);
        if (parent != m_rootNode.get())
            m_outline->expand(m_model->index(parent));
    }
    updateEmptyState();
    return path;
}

bool SidebarViewController::beginRenaming(FileNode* node, bool openingWhenDone)
{
    if (!node || !m_model || !m_outline)
        return false;
    const FileNode::Ptr held = node->shared_from_this();
    settleRenaming();
    const QModelIndex index = m_model->index(held.get());
    // A tree that is not on screen cannot take a field's typing.
    if (!index.isValid() || !m_outline->isVisible())
        return false;
    m_outline->scrollTo(index);
    auto* cell = new FileCellView;
    cell->configure(held, std::nullopt, !held->isDirectory() && m_pinnedPaths.contains(held->path()));
    cell->beginEditing();
    m_outline->setIndexWidget(index, cell);
    // The cell is the sidebar's field, not an editor of the tree's delegate,
    // whose own key and focus handling would close it behind our back.
    if (QAbstractItemDelegate* delegate = m_outline->itemDelegateForIndex(index))
        cell->removeEventFilter(delegate);
    m_renaming = Renaming{held, cell, cell->label(), openingWhenDone};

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

bool SidebarViewController::isNamingARow() const
{
    return m_renaming && m_renaming->cell && m_renaming->cell->isEditing();
}

const FileNode* SidebarViewController::renamingNode() const
{
    return m_renaming ? m_renaming->node.get() : nullptr;
}

void SidebarViewController::settleRenaming()
{
    if (!isNamingARow())
        return;
    const QString typed = m_renaming->cell->label()->text();
    if (const std::optional<Renaming> taken = takeRenaming())
        finishRenaming(taken->node, typed, taken->opensWhenDone);
}

void SidebarViewController::endEditing(EditEnd end)
{
    if (!m_renaming)
        return;
    FileCellView* cell = m_renaming->cell;
    const QString name = cell && end == EditEnd::commit ? cell->label()->text() : m_renaming->node->name();
    // The keyboard goes back to the tree rather than wherever the focus
    // chain leads once the field is gone.
    if (cell && cell->label()->hasFocus() && m_outline)
        m_outline->setFocus(Qt::OtherFocusReason);
    if (const std::optional<Renaming> taken = takeRenaming())
        finishRenaming(taken->node, name, taken->opensWhenDone);
}

std::optional<SidebarViewController::Renaming> SidebarViewController::takeRenaming()
{
    std::optional<Renaming> taken = std::exchange(m_renaming, std::nullopt);
    if (!taken)
        return std::nullopt;
    if (taken->field)
        taken->field->removeEventFilter(this);
    if (FileCellView* cell = taken->cell) {
        const QModelIndex index = m_model ? m_model->index(taken->node.get()) : QModelIndex();
        if (index.isValid() && m_outline && m_outline->indexWidget(index) == cell)
            m_outline->setIndexWidget(index, nullptr);
        cell->hide();
        cell->deleteLater();
    }
    return taken;
}

void SidebarViewController::finishRenaming(const FileNode::Ptr& node, const QString& name, bool opening)
{
    QString path = node->path();
    const QString meant = nameFromField(node->name(), name);
    if (meant != node->name()) {
        try {
            path = rename(node.get(), meant);
        } catch (const LocalizedError& error) {
            redrawTreeRows();
            report(error.errorDescription(), error.recoverySuggestion());
            return;
        }
    }
    // A name that hides the item turns hidden files on, so it stays in view.
    if (!AppSettings::showHiddenFiles() && isHiddenInTree(path)
        && (node->isDirectory() || FileNode::isDisplayableFile(path))) {
        AppSettings::setShowHiddenFiles(true);
        revealFile(path);
    }
    if (opening && !node->isDirectory() && onOpenFile)
        onOpenFile(path, true);
}

QString SidebarViewController::rename(FileNode* node, const QString& name)
{
    const QString from = node->path();
    const QString to = FileOperations::rename(from, name);
    if (to != from)
        noteMoved(node, from, to);
    return to;
}

void SidebarViewController::noteMoved(FileNode* node, const QString& from, const QString& to, FileNode* destination)
{
    const FileNode::Ptr held = node->shared_from_this();
    const QModelIndex index = m_model ? m_model->index(node) : QModelIndex();
    FileNode* parent = nodeAt(index.parent());
    if (!parent)
        parent = m_rootNode.get();
    if (!destination || destination == parent) {
        if (parent)
            parent->noteChildRenamed(held, to);
        else
            held->noteMoved(to);
        if (m_model && parent)
            m_model->sync(parent);
    } else {
        if (parent)
            parent->noteChildRemoved(node);
        destination->noteChildAdopted(held, to);
        if (m_model) {
            if (parent)
                m_model->sync(parent);
            m_model->sync(destination);
        }
    }
    // A row that kept its place still shows the old name until painted.
    if (m_outline)
        m_outline->viewport()->update();
    updateEmptyState();
    PinStore::noteMoved(from, to);
    VaultStore::noteMoved(from, to);
    if (m_activeFilePath) {
        if (const std::optional<QString> moved = FileOperationRules::afterMove(*m_activeFilePath, from, to))
            m_activeFilePath = *moved;
    }
    if (onItemMoved)
        onItemMoved(from, to);
    applyActiveHighlight();
}

void SidebarViewController::followChangeOnDisk(const QSet<QString>& changed)
{
    if (!m_rootNode || isNamingARow())
        return;
    apply(FileNode::survey(foldersToSurvey(), changed));
}

bool SidebarViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_renaming || !m_renaming->field || watched != m_renaming->field)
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
        const QPointer<FileCellView> cell = m_renaming->cell;
        QTimer::singleShot(0, this, [this, cell] {
            if (m_renaming && cell && m_renaming->cell == cell && !cell->label()->hasFocus())
                endEditing(EditEnd::commit);
        });
        break;
    }
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace morwick
