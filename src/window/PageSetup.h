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
    // From now on `printer` stands in for the module's (a test's own; null:
    // printing is unavailable); none: the module's again.
    static void usePrinter(std::optional<QPagedPaintDevice*> printer);
    // Tells on `window` (null: the application) why nothing prints: the
    // printing module is missing or cannot be opened.
    static void tellUnavailable(QWidget* window);

    // The answer of the page setup dialog: the layout chosen, or nothing
    // when it was cancelled.
    using Done = std::function<void(const std::optional<QPageLayout>&)>;
    // Shows the dialog for `printer` over `window` (null: the application)
    // and calls `done` once.
    using Presenter = std::function<void(QWidget* window, QPagedPaintDevice& printer, Done done)>;

    // Asks for a page layout through `presenter` (empty: the platform's
    // dialog); a chosen one becomes the printer's, a cancelled dialog leaves
    // the printer as it was. Without a printer nothing is asked, and the
    // window says why.
    static void run(QWidget* window, const Presenter& presenter);
};

} // namespace morwick
