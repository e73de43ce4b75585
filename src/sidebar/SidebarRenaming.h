#pragma once

#include "sidebar/FileCellView.h"
#include "sidebar/FileNode.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QEvent;

namespace morwick {

class SidebarPins;
class SidebarTree;

// Creating and renaming in the file tree. A new item gets the first free
// "untitled" name and its row turns into a name field at once; ending the
// field's edit renames the item on disk, and the tree follows the new path.
// It owns the naming state: the row being named and its field.
//
// Only one row is named at a time: starting another naming, reloading the
// tree or giving it a new root first settles the one in progress with the
// text typed so far, so a field never commits its text to another row.
// Main thread only.
class SidebarRenaming : public QObject {
    Q_OBJECT
public:
    SidebarRenaming(SidebarTree& tree, SidebarPins& pins);
    ~SidebarRenaming() override;

    // Shows a refused or failed operation.
    std::function<void(const QString& message, const QString& detail)> onFailure;
    // Opens a file made here: in a new tab.
    std::function<void(const QString& path, bool newTab)> onOpenFile;

    // Makes "untitled" (or "untitled folder"), the first free name, in the
    // context folder and starts naming its row; a new file opens when the
    // naming ends (at once when its row cannot be named).
    void createAndRename(bool isDirectory);
    // Makes an empty file or a folder named `name` in `parent` and shows
    // it in the tree; returns its path. Throws a FileOperationError.
    QString createEntry(const QString& name, bool isDirectory, FileNode* parent);
    // Turns the node's row into a name field with the name without its
    // extension selected; Return or the field losing the focus renames, and
    // Escape keeps the name. A naming in progress is settled first. False
    // when the node has no row that can be shown.
    bool beginRenaming(FileNode* node, bool openingWhenDone);
    // Whether a row's name is being edited (the tree is then not surveyed).
    bool isNamingARow() const;
    // The node whose name is being edited, which cannot be dragged out.
    const FileNode* renamingNode() const;
    // Ends a naming in progress with the text typed so far; runs before the
    // tree is reloaded or gets a new root.
    void settleRenaming();
    // Renames the node's item on disk (trimmed name; the same name touches
    // nothing) and brings everything in line; returns the new path. Throws
    // a FileOperationError.
    QString rename(FileNode* node, const QString& name);

private:
    // How a name field's editing ended.
    enum class EditEnd { commit, cancel };
    void endEditing(EditEnd end);
    // The row being named: its node, its field's cell (gone once the row
    // is) and whether a file opens when the naming ends.
    struct Naming {
        FileNode::Ptr node;
        QPointer<FileCellView> cell;
        // The cell's field, as the object its events come from; compared
        // only, since its events keep coming while it is torn down.
        QPointer<QObject> field;
        bool opensWhenDone = false;
    };
    // Leaves the naming state, removing the field; none when no row was
    // being named.
    std::optional<Naming> takeNaming();
    void finishRenaming(const FileNode::Ptr& node, const QString& name, bool opening);
    void report(const QString& message, const QString& detail);
    bool eventFilter(QObject* watched, QEvent* event) override;

    SidebarTree& m_tree;
    SidebarPins& m_pins;
    std::optional<Naming> m_naming;
};

} // namespace morwick
