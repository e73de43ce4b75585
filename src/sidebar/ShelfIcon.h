#pragma once

#include <QImage>
#include <QLatin1String>
#include <QString>

#include <functional>
#include <optional>

namespace morwick {

// Marks the shelf folder that holds new vaults with the application's folder
// icon, once per path: the path that received it is remembered, so an icon
// the user removed (or a shelf the user deleted) is never forced back. Here
// the icon is the desktop's custom-icon metadata of the folder, set through
// `gio`; without `gio` nothing is attempted.
//
// Every field is what one attempt touches, so tests replace each of them.
struct ShelfIcon {
    enum class Outcome { applied, noShelf, alreadyIconed, declined, noArtwork, failed };

    static constexpr QLatin1String markerKey{"MorwickShelfIconAppliedPath"};

    // The documents folder that holds the shelf.
    QString documents;
    // The remembered path, and remembering one.
    std::function<std::optional<QString>()> readMarker;
    std::function<void(const QString& path)> writeMarker;
    // The file of the composed icon, or none.
    std::function<std::optional<QString>()> artwork;
    // Sets the icon file on the folder; whether that worked.
    std::function<bool(const QString& iconFile, const QString& folder)> setIcon;
    // Whether the folder already carries a custom icon.
    std::function<bool(const QString& folder)> hasCustomIcon;

    // One attempt: decides, sets the icon when due and remembers the path.
    Outcome applyIfNeeded() const;

    // Schedules one attempt on a later turn of the event loop (skipped where
    // `gio` is missing); its desktop queries run off the main thread.
    // Failures are logged.
    static void applySoon();

    static QString outcomeName(Outcome outcome);
    // The folder icon with the logo drawn on it, square, `size` pixels.
    static QImage composed(const QImage& logo, const QImage& folder, int size = iconSize);
    static constexpr int iconSize = 512;
    // Where the composed icon of the application is kept: the application's
    // data folder; none without one.
    static std::optional<QString> composedIconPath();
    // The desktop icon theme's folder icon, `iconSize` square; null when the
    // theme has none. Main thread.
    static QImage themeFolderIcon();
    // The folder the logo is drawn on: `themed`, or, when that is null, the
    // application's own folder picture. Any thread.
    static QImage folderPicture(const QImage& themed, int size = iconSize);
    // Draws the logo on the folder picture of `folderIcon` and writes it to
    // `path`, unless the file there was composed from these same pictures
    // (it carries a digest of them); whether the file is there. A file made
    // from other pictures, or by an older composition, is made again. Any
    // thread.
    static bool writeComposedIcon(const QString& path, const QImage& folderIcon);
    // The text key under which a composed file keeps that digest.
    static constexpr QLatin1String inputsTextKey{"MorwickInputs"};
    // The desktop's answers through `gio` (custom-icon metadata).
    static bool gioHasCustomIcon(const QString& folder);
    static bool gioSetIcon(const QString& iconFile, const QString& folder);
};

} // namespace morwick
