#pragma once

#include <QPageLayout>

#include <functional>
#include <optional>

class QPagedPaintDevice;
class QWidget;

namespace morwick {

// The printer every window prints with, and with it the page layout (paper,
// orientation, margins) that Page Setup chooses: what one window chose is
// what the next print of any window uses, for the rest of the run. Nothing
// is saved. Main thread only.
class PageSetup {
public:
    // Made on first use with the platform's default printer and paper (by
    // the printing module); null when the module cannot be opened.
    static QPagedPaintDevice* printer();

    // The answer of the page setup dialog: the layout chosen, or nothing
    // when it was cancelled.
    using Done = std::function<void(const std::optional<QPageLayout>&)>;
    // Shows the dialog for `printer` over `window` (null: the application)
    // and calls `done` once.
    using Presenter = std::function<void(QWidget* window, QPagedPaintDevice& printer, Done done)>;

    // Asks for a page layout through `presenter` (empty: the platform's
    // dialog); a chosen one becomes the printer's, a cancelled dialog leaves
    // the printer as it was. Without a printer nothing is asked.
    static void run(QWidget* window, const Presenter& presenter);
};

} // namespace morwick
