#pragma once

#include "core/KeyBinding.h"

#include <QHash>
#include <QLatin1String>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

class QAction;

namespace morwick {

// The user's own key bindings: a dictionary from command identifier to
// binding, kept in the defaults store under "MorwickShortcutOverrides" as
// identifier -> stored form. Nothing is cached; every operation reads the
// store anew, and every write emits changed() of shared(). Only offered
// commands (ShortcutCatalog::isOffered) are ever overridden; an override
// whose command left the menu stays stored and is simply never applied.
// Main thread only.
class ShortcutOverrides final : public QObject {
    Q_OBJECT
public:
    static constexpr QLatin1String storeKey{"MorwickShortcutOverrides"};

    // The one object that signals the changes.
    static ShortcutOverrides& shared();

    using Overrides = QHash<QString, KeyBinding>;

    // A menu item that already answers to a chord: its identifier when the user
    // may re-bind it, none when it is kept as it is, and the title shown.
    struct Conflict {
        std::optional<QString> id;
        QString title;
        bool operator==(const Conflict&) const = default;
    };

    // The outcome of an assignment: refused with a message, refused because
    // other commands hold the chord, or stored.
    struct Assignment {
        enum class Outcome { rejected, conflicts, assigned };
        Outcome outcome = Outcome::assigned;
        QString message;            // with rejected
        QList<Conflict> conflicts;  // with conflicts
    };

    // Whether an assignment may take the chord from the commands that hold it.
    enum class Reassigning { off, on };

    // The stored overrides; empty when the stored value is missing or not a
    // dictionary of texts. Entries that do not parse are left out.
    static Overrides all();
    // Stores the whole dictionary (an empty one removes the key) and emits
    // changed(), every time.
    static void write(const Overrides& overrides);
    // Stores one binding; does nothing when it is already stored.
    static void set(const KeyBinding& binding, const QString& id);
    // Checks a new binding for the command `id` against `menu` and stores it,
    // or explains why not.
    static Assignment assign(const KeyBinding& binding, const QString& id, const QList<QAction*>& menu,
                             Reassigning reassigning);
    // The items of `menu` whose effective binding is `binding`, except the
    // command `excluding`, in menu order.
    static QList<Conflict> conflicts(const KeyBinding& binding, const QString& excluding,
                                     const QList<QAction*>& menu);
    // Gives every offered item with an override its overriding shortcut; other
    // items keep what they have, so apply to freshly built items.
    static void apply(const Overrides& overrides, const QList<QAction*>& menu);
    // Every item of the menu and its submenus that has an action, hidden ones
    // included, depth first in menu order.
    static QList<QAction*> everyItem(const QList<QAction*>& menu);

Q_SIGNALS:
    void changed();

private:
    ShortcutOverrides() = default;
};

} // namespace morwick
