#include "terminal/TerminalView.h"

#include "platform/NativePath.h"
#include "platform/QtOneShotTimer.h"
#include "platform/SettlingWindow.h"
#include "platform/commands/CommandRouter.h"
#include "platform/commands/MenuItem.h"
#include "terminal/PtyProcess.h"
#include "terminal/TerminalCommandKeys.h"
#include "terminal/TerminalFindBar.h"
#include "terminal/TerminalViewAccessible.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QInputMethod>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>
#include <functional>

namespace morwick {

namespace {

// The empty margin around the grid.
constexpr double inset = TerminalView::gridInset;

int vtermModifiers(Qt::KeyboardModifiers modifiers)
{
    int result = VTERM_MOD_NONE;
    if (modifiers & Qt::ShiftModifier)
        result |= VTERM_MOD_SHIFT;
    if (modifiers & Qt::AltModifier)
        result |= VTERM_MOD_ALT;
    if (modifiers & Qt::ControlModifier)
        result |= VTERM_MOD_CTRL;
    return result;
}

std::optional<VTermKey> vtermKey(int key)
{
    switch (key) {
    case Qt::Key_Return: return VTERM_KEY_ENTER;
    case Qt::Key_Enter: return VTERM_KEY_KP_ENTER;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VTERM_KEY_TAB;
    case Qt::Key_Backspace: return VTERM_KEY_BACKSPACE;
    case Qt::Key_Escape: return VTERM_KEY_ESCAPE;
    case Qt::Key_Up: return VTERM_KEY_UP;
    case Qt::Key_Down: return VTERM_KEY_DOWN;
    case Qt::Key_Left: return VTERM_KEY_LEFT;
    case Qt::Key_Right: return VTERM_KEY_RIGHT;
    case Qt::Key_Insert: return VTERM_KEY_INS;
    case Qt::Key_Delete: return VTERM_KEY_DEL;
    case Qt::Key_Home: return VTERM_KEY_HOME;
    case Qt::Key_End: return VTERM_KEY_END;
    case Qt::Key_PageUp: return VTERM_KEY_PAGEUP;
    case Qt::Key_PageDown: return VTERM_KEY_PAGEDOWN;
    default:
        if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
            return VTermKey(VTERM_KEY_FUNCTION(key - Qt::Key_F1 + 1));
        return std::nullopt;
    }
}

QColor resolvedColor(QRgb rgb, bool isDefault, const QColor& fallback)
{
    return isDefault ? fallback : QColor::fromRgb(rgb);
}

// The face of the font a cell of `style` is drawn in.
int faceOf(const TerminalCellStyle& style)
{
    return ((style.flags & TerminalCellStyle::bold) ? TerminalGlyphWidths::bold : TerminalGlyphWidths::regular)
        | ((style.flags & TerminalCellStyle::italic) ? TerminalGlyphWidths::italic : TerminalGlyphWidths::regular);
}

// The control character xterm sends for Ctrl with `key`, as the X keyboard
// maps it: letters and @ [ \ ] ^ _ to their controls, space and 2 to NUL,
// 3 to 7 to ESC and the four after it, 8 to DEL, / to ^_.
std::optional<char> controlCharacter(int key)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return char(key - Qt::Key_A + 1);
    if (key >= Qt::Key_At && key <= Qt::Key_Underscore)
        return char(key - Qt::Key_At);
    if (key >= Qt::Key_3 && key <= Qt::Key_7)
        return char(0x1b + (key - Qt::Key_3));
    switch (key) {
    case Qt::Key_Space:
    case Qt::Key_2: return char(0);
    case Qt::Key_8: return char(0x7f);
    case Qt::Key_Slash: return char(0x1f);
    default: return std::nullopt;
    }
}

// The relative luminance of an sRGB colour.
double luminance(const QColor& color)
{
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) + 0.0722 * linear(color.blueF());
}

double contrast(double first, double second)
{
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

// Text of the palette's colours keeps at least this contrast with what it
// is drawn on.
constexpr double readableContrast = 3.0;

// The 16 colours as xterm has them at the start: the colours the programs
// that name them were made with.
constexpr QRgb standardPalette[16] = {0x000000, 0xcd0000, 0x00cd00, 0xcdcd00, 0x0000ee, 0xcd00cd, 0x00cdcd, 0xe5e5e5,
    0x7f7f7f, 0xff0000, 0x00ff00, 0xffff00, 0x5c5cff, 0xff00ff, 0x00ffff, 0xffffff};

// `foreground`, lightened or darkened (whichever reaches further) just
// enough to be read on `background`: unless it is readable already, to a
// contrast of `wanted` (at least the readable one), or as far as it goes.
QColor readableOn(const QColor& foreground, const QColor& background, double wanted)
{
    const double under = luminance(background);
    if (contrast(luminance(foreground), under) >= readableContrast)
        return foreground;
    const QColor extreme = contrast(1.0, under) >= contrast(0.0, under) ? QColor(Qt::white) : QColor(Qt::black);
    if (contrast(luminance(extreme), under) <= wanted)
        return extreme;
    const auto mix = [&](double amount) {
        return QColor::fromRgbF(float(foreground.redF() + (extreme.redF() - foreground.redF()) * amount),
            float(foreground.greenF() + (extreme.greenF() - foreground.greenF()) * amount),
            float(foreground.blueF() + (extreme.blueF() - foreground.blueF()) * amount));
    };
    double low = 0;
    double high = 1;
    for (int round = 0; round < 12; ++round) {
        const double middle = (low + high) / 2;
        (contrast(luminance(mix(middle)), under) >= wanted ? high : low) = middle;
    }
    return mix(high);
}

} // namespace

TerminalView::TerminalView(QWidget* parent)
    : QWidget(parent)
    , m_screen(std::make_unique<TerminalScreen>(24, 80))
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_InputMethodEnabled, true);
    setAcceptDrops(true);
    setCursor(Qt::IBeamCursor);
    // Motion without a button is reported to a program that asks for every
    // motion.
    setMouseTracking(true);
    TerminalViewAccessible::install();
    m_colors = {QColor(Qt::black), QColor(Qt::white), QColor(Qt::black), QColor(0, 0, 255, 40), QColor(Qt::black)};
    m_font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    updateCellSize();
    useTimers(QtOneShotTimer::make);

    m_screen->onOutput = [this](const char* data, std::size_t length) {
        if (m_process)
            m_process->write(data, length);
    };
    m_screen->onTitle = [this](const QString& title) {
        if (m_delegate)
            m_delegate->titleDidChange(title);
    };
    m_screen->onDirectoryReport = [this](const QString& report) {
        if (m_delegate)
            m_delegate->directoryWasReported(report);
    };
}

TerminalView::~TerminalView()
{
    m_delegate = nullptr;
    terminateProcess();
}

void TerminalView::useTimers(const OneShotTimers& timers)
{
    m_timers = timers;
    const bool waiting = m_frameTimer && m_frameTimer->isActive();
    m_frameTimer = m_timers();
    m_frameTimer->onTimeout = [this] { update(); };
    if (waiting)
        m_frameTimer->start(frameMilliseconds);
    if (m_process)
        m_process->useTimers(m_timers);
}

void TerminalView::setScrollbackLines(int lines)
{
    m_screen->setScrollbackLimit(lines);
}

bool TerminalView::startProcess(const QString& executable, const QStringList& arguments,
    const QStringList& environment, const QString& argumentZero, const QString& workingDirectory)
{
    if (m_process && m_process->isRunning())
        return false;
    delete m_process;
    m_process = new PtyProcess(this);
    m_process->useTimers(m_timers);
    m_process->onOutput = [this](const char* data, std::size_t length) { receive(data, length); };
    m_process->onExit = [this](int status) { processExited(status); };
    PtyProcess::StartSpec spec;
    spec.executable = executable;
    spec.argumentZero = argumentZero;
    spec.arguments = arguments;
    spec.environment = environment;
    spec.workingDirectory = workingDirectory;
    spec.rows = rows();
    spec.columns = columns();
    if (!m_process->start(spec)) {
        delete m_process;
        m_process = nullptr;
        return false;
    }
    m_process->setWindowSize(rows(), columns(), int(columns() * m_cellSize.width()),
        int(rows() * m_cellSize.height()));
    return true;
}

pid_t TerminalView::processID() const
{
    return m_process ? m_process->pid() : 0;
}

int TerminalView::primaryDescriptor() const
{
    return m_process ? m_process->primaryDescriptor() : -1;
}

void TerminalView::terminateProcess()
{
    if (m_process)
        m_process->terminate();
}

void TerminalView::processExited(int waitStatus)
{
    scheduleRepaint();
    if (m_delegate)
        m_delegate->processDidExit(waitStatus);
}

void TerminalView::receive(const char* data, std::size_t length)
{
    m_bytesSincePaint += length;
    const qint64 shownFirst = firstVisibleLine();
    m_screen->receive(data, length);
    keepShownLines(shownFirst);
    if (m_screen->takeDamage())
        scheduleRepaint();
}

void TerminalView::scheduleRepaint()
{
    TerminalViewAccessible::screenChanged(this);
    if (m_frameTimer->isActive())
        return;
    // During a flood of output nobody reads along: fewer frames leave the
    // time to the output.
    m_frameTimer->start(m_floodingSincePaint ? floodFrameMilliseconds : frameMilliseconds);
}

void TerminalView::setTerminalFont(const QFont& font)
{
    m_font = font;
    m_font.setKerning(false);
    m_font.setStyleHint(QFont::TypeWriter);
    updateCellSize();
    update();
}

void TerminalView::updateCellSize()
{
    const QFontMetricsF metrics(m_font);
    m_cellSize = QSizeF(std::max(1.0, metrics.horizontalAdvance(QLatin1Char('W'))),
        std::max(1.0, std::ceil(metrics.height())));
    m_ascent = metrics.ascent();
    m_glyphs.setFont(m_font, m_cellSize.width());
}

void TerminalView::setColors(const Colors& colors, const std::vector<QColor>& palette)
{
    m_colors = colors;
    m_readableColors.clear();
    m_screen->setColors(colors.foreground, colors.background, palette, colors.caret);
    update();
}

void TerminalView::keepShownLines(qint64 shownFirst)
{
    // A view scrolled back stays on the same lines while output arrives
    // (as long as they are kept), also while old lines leave the scrollback.
    if (m_scrollOffset > 0) {
        const qint64 stored = qint64(m_screen->scrollback().size());
        m_scrollOffset = int(std::clamp(firstStoredLine() + stored - shownFirst, qint64(0), stored));
    }
}

void TerminalView::feed(const QByteArray& data)
{
    const qint64 shownFirst = firstVisibleLine();
    m_screen->feed(data);
    keepShownLines(shownFirst);
    if (m_screen->takeDamage())
        scheduleRepaint();
}

void TerminalView::clearDisplay()
{
    // Cursor home, erase the screen, erase the scrollback. The emulator
    // leaves the scrollback to us, so it is dropped here as well.
    feed(QByteArrayLiteral("\x1b[H\x1b[2J\x1b[3J"));
    m_screen->clearScrollback();
    m_scrollOffset = 0;
    m_anchor.reset();
    m_extent.reset();
    m_currentMatch.reset();
    if (isFindBarShown())
        updateFindCount(findMatches());
    update();
}

void TerminalView::send(const QByteArray& data)
{
    if (m_process)
        m_process->write(data.constData(), std::size_t(data.size()));
}

QStringList TerminalView::screenText() const
{
    QStringList lines;
    for (int row = 0; row < m_screen->rows(); ++row) {
        QString text = m_screen->screenLine(row).toString();
        while (text.endsWith(QLatin1Char(' ')))
            text.chop(1);
        lines.append(text);
    }
    return lines;
}

QSize TerminalView::gridSizeFor(const QSizeF& size) const
{
    const int columns = std::max(1, int((size.width() - 2 * inset) / m_cellSize.width()));
    const int rows = std::max(1, int((size.height() - 2 * inset) / m_cellSize.height()));
    return QSize(columns, rows);
}

void TerminalView::resizeGridToFrame(const QSizeF& size)
{
    m_frameSize = size;
    const QSize grid = gridSizeFor(size);
    const QSize before(columns(), rows());
    // The screen keeps a size of its own below which it does not go (a frame
    // shorter than that clips it): the program is told the screen's size.
    m_screen->resize(grid.height(), grid.width());
    if (columns() == before.width() && rows() == before.height())
        return;
    m_scrollOffset = std::min(m_scrollOffset, int(m_screen->scrollback().size()));
    if (m_process)
        m_process->setWindowSize(rows(), columns(), int(columns() * m_cellSize.width()),
            int(rows() * m_cellSize.height()));
    if (m_delegate)
        m_delegate->sizeDidChange(columns(), rows());
    scheduleRepaint();
}

void TerminalView::setFrameSize(const QSizeF& size)
{
    resizeGridToFrame(size);
}

void TerminalView::setFrameOnly(const QSizeF& size)
{
    m_frameSize = size;
    const QSize whole(int(std::lround(size.width())), int(std::lround(size.height())));
    if (whole != QWidget::size()) {
        m_frameOnly = true;
        resize(whole);
        m_frameOnly = false;
    }
}

void TerminalView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_findBar)
        m_findBar->placeInParent();
    if (m_frameOnly)
        return;
    const QSizeF size(width(), height());
    // A resize the view already accounted for (one that was pending while
    // it was hidden) changes nothing more.
    if (std::abs(size.width() - m_frameSize.width()) < 0.5 && std::abs(size.height() - m_frameSize.height()) < 0.5)
        return;
    setFrameSize(size);
}

bool TerminalView::event(QEvent* event)
{
    // Typing, control characters, copy and paste are the terminal's own
    // keys: the menu's shortcuts on the same keys wait while a terminal has
    // focus.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        const TerminalCommandKeys::Use use = TerminalCommandKeys::use(key->key(), key->modifiers());
        if (TerminalCommandKeys::keepsFromMenu(key->key(), key->modifiers())
            || (use == TerminalCommandKeys::Use::shellUnlessMenuTakes && !shownMenuItemTakes(*key))) {
            event->accept();
            return true;
        }
    }
    // Tab and Backtab belong to the shell, not to focus navigation.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    }
    return QWidget::event(event);
}

bool TerminalView::shownMenuItemTakes(const QKeyEvent& key) const
{
    // A shown item of the window's menus with the chord, which its command
    // takes where the terminal has the keyboard.
    const QMenuBar* bar = window() ? window()->findChild<QMenuBar*>() : nullptr;
    if (!bar)
        return false;
    const QKeySequence chord(QKeyCombination(key.modifiers() & ~Qt::KeypadModifier, Qt::Key(key.key())));
    QWidget* const owner = window();
    const std::function<bool(const QList<QAction*>&)> takes = [&](const QList<QAction*>& actions) {
        for (QAction* action : actions) {
            if (!action->isVisible())
                continue;
            if (const QMenu* submenu = action->menu()) {
                if (takes(submenu->actions()))
                    return true;
                continue;
            }
            auto* item = qobject_cast<MenuItem*>(action);
            if (item && item->shortcut() == chord && CommandRouter::validate(item, owner))
                return true;
        }
        return false;
    };
    return takes(bar->actions());
}

void TerminalView::keyPressEvent(QKeyEvent* event)
{
    switch (TerminalCommandKeys::use(event->key(), event->modifiers())) {
    case TerminalCommandKeys::Use::copy:
        copy();
        event->accept();
        return;
    case TerminalCommandKeys::Use::paste:
        paste();
        event->accept();
        return;
    case TerminalCommandKeys::Use::clear:
        clearDisplay();
        event->accept();
        return;
    case TerminalCommandKeys::Use::usual:
    case TerminalCommandKeys::Use::shell:
    case TerminalCommandKeys::Use::shellUnlessMenuTakes: break;
    }
    if (!m_process || !m_process->isRunning()) {
        QWidget::keyPressEvent(event);
        return;
    }
    int modifiers = vtermModifiers(event->modifiers());
    if (event->key() == Qt::Key_Backtab)
        modifiers |= VTERM_MOD_SHIFT;
    scrollToBottom();
    // Backspace, Return, Escape and Tab send what xterm sends whatever else
    // is held (Ctrl+Backspace ^H, Shift+Tab a back tab); Alt puts an ESC
    // before.
    const bool alt = event->modifiers() & Qt::AltModifier;
    const bool control = event->modifiers() & Qt::ControlModifier;
    if (event->key() == Qt::Key_Return) {
        // A carriage return, and a line feed after it while the program has
        // newline mode on: the emulator knows the mode.
        if (alt)
            send("\x1b");
        m_screen->sendKey(VTERM_KEY_ENTER, VTERM_MOD_NONE);
        event->accept();
        return;
    }
    QByteArray literal;
    switch (event->key()) {
    // Backspace sends DEL, or BS while the program asks for that (the
    // backarrow key mode); Ctrl sends the other.
    case Qt::Key_Backspace: literal = control != m_screen->backarrowSendsBackspace() ? "\x08" : "\x7f"; break;
    case Qt::Key_Escape: literal = "\x1b"; break;
    case Qt::Key_Tab: literal = (modifiers & VTERM_MOD_SHIFT) ? "\x1b[Z" : "\t"; break;
    case Qt::Key_Backtab: literal = "\x1b[Z"; break;
    default: break;
    }
    if (!literal.isEmpty()) {
        send(alt ? "\x1b" + literal : literal);
        event->accept();
        return;
    }
    if (const std::optional<VTermKey> key = vtermKey(event->key())) {
        m_screen->sendKey(*key, modifiers);
        event->accept();
        return;
    }
    if (control) {
        if (const std::optional<char> character = controlCharacter(event->key())) {
            send(alt ? QByteArray("\x1b") + *character : QByteArray(1, *character));
            event->accept();
            return;
        }
    }
    const QString text = event->text();
    if (text.isEmpty() || (text.size() == 1 && text.at(0).unicode() < 0x20)) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Shift is already in the character.
    const int characterModifiers = modifiers & ~VTERM_MOD_SHIFT;
    for (const char32_t character : text.toUcs4())
        m_screen->sendCharacter(character, characterModifiers);
    event->accept();
}

qint64 TerminalView::firstVisibleLine() const
{
    return firstStoredLine() + qint64(m_screen->scrollback().size()) - m_scrollOffset;
}

qint64 TerminalView::lineCount() const
{
    return qint64(m_screen->scrollback().size()) + m_screen->rows();
}

TerminalLine TerminalView::lineAt(qint64 line) const
{
    const qint64 index = line - firstStoredLine();
    const qint64 stored = qint64(m_screen->scrollback().size());
    if (index < 0)
        return {};
    if (index < stored)
        return m_screen->scrollback()[std::size_t(index)];
    if (index - stored < m_screen->rows())
        return m_screen->screenLine(int(index - stored));
    return {};
}

TerminalView::Point TerminalView::pointAt(const QPointF& position) const
{
    const int row = std::clamp(int(std::floor((position.y() - inset) / m_cellSize.height())), 0, rows() - 1);
    const qint64 line = firstVisibleLine() + row;
    // The cells of a double-width row are two columns wide.
    const double cellWidth = lineAt(line).size == TerminalLine::Size::single ? m_cellSize.width() : 2 * m_cellSize.width();
    const int column = std::clamp(int(std::lround((position.x() - inset) / cellWidth)), 0, columns());
    return {line, column};
}

bool TerminalView::isSelected(qint64 line, int column) const
{
    if (!m_anchor || !m_extent || *m_anchor == *m_extent)
        return false;
    const Point start = std::min(*m_anchor, *m_extent);
    const Point end = std::max(*m_anchor, *m_extent);
    const Point here{line, column};
    return !(here < start) && here < end;
}

QColor TerminalView::readableForeground(const QColor& foreground, const QColor& background, int standardPair) const
{
    // A pair of the 16 is lifted as far as those two colours reach in the
    // standard palette: a lift never gives less than the program's own
    // colours were made to give.
    double wanted = readableContrast;
    if (standardPair >= 0) {
        const QColor first = QColor::fromRgb(standardPalette[standardPair >> 4]);
        const QColor second = QColor::fromRgb(standardPalette[standardPair & 15]);
        wanted = std::max(wanted, contrast(luminance(first), luminance(second)));
    }
    const ReadableKey key{(quint64(foreground.rgb()) << 32) | background.rgb(), standardPair};
    if (const auto found = m_readableColors.constFind(key); found != m_readableColors.constEnd())
        return QColor::fromRgb(*found);
    const QColor readable = readableOn(foreground, background, wanted);
    if (m_readableColors.size() > 4096)
        m_readableColors.clear();
    m_readableColors.insert(key, readable.rgb());
    return readable;
}

void TerminalView::transformForRowSize(QPainter& painter, TerminalLine::Size size, double y) const
{
    // A double-width row is drawn twice as wide, a double-height half row
    // twice as wide and high, cut to its own row.
    if (size == TerminalLine::Size::single)
        return;
    const double cellHeight = m_cellSize.height();
    painter.setClipRect(QRectF(0, y, width(), cellHeight), Qt::IntersectClip);
    const bool tall = size != TerminalLine::Size::doubleWidth;
    const double top = size == TerminalLine::Size::doubleHeightBottom ? y - cellHeight : y;
    painter.translate(inset, top);
    painter.scale(2, tall ? 2 : 1);
    painter.translate(-inset, -y);
}

void TerminalView::drawCellText(QPainter& painter, QStringView text, int face, double left, double width,
    double baseline) const
{
    // A glyph of another width than its columns' (one a fallback font
    // draws, say) is centred on them: nothing after it moves.
    const double advance = m_glyphs.advance(text, face);
    painter.drawText(QPointF(left + (width - advance) / 2, baseline), text.toString());
}

void TerminalView::paintLine(QPainter& painter, const TerminalLine& line, double y, qint64 lineIndex) const
{
    const double cellWidth = m_cellSize.width();
    const double cellHeight = m_cellSize.height();
    const double baseline = y + m_ascent;
    const auto selectionCovers = [&](int column) { return isSelected(lineIndex, column); };
    // With the whole screen reversed the default colours swap places.
    const bool reverseScreen = m_screen->isReverseScreen();
    const QColor& defaultForeground = reverseScreen ? m_screen->background() : m_screen->foreground();
    const QColor& defaultBackground = reverseScreen ? m_screen->foreground() : m_screen->background();
    // Whether the default colours are the theme's, which it chose to be
    // read with its 16.
    const bool themedDefaultForeground
        = !(reverseScreen ? m_screen->programSetsBackground() : m_screen->programSetsForeground());
    const bool themedDefaultBackground
        = !(reverseScreen ? m_screen->programSetsForeground() : m_screen->programSetsBackground());

    painter.save();
    transformForRowSize(painter, line.size, y);

    if (line.isPlain()) {
        if (!line.plain.empty()) {
            painter.setPen(defaultForeground);
            painter.setFont(m_glyphs.font(TerminalGlyphWidths::regular));
            const QString text = QString::fromLatin1(line.plain.data(), qsizetype(line.plain.size()));
            if (m_glyphs.asciiFits(TerminalGlyphWidths::regular)) {
                painter.drawText(QPointF(inset, baseline), text);
            } else {
                // A font whose letters differ in width: each at its column.
                for (qsizetype column = 0; column < text.size(); ++column) {
                    if (text.at(column) != QLatin1Char(' '))
                        drawCellText(painter, QStringView(text).mid(column, 1), TerminalGlyphWidths::regular,
                            inset + double(column) * cellWidth, cellWidth, baseline);
                }
            }
        }
    } else {
        int column = 0;
        std::size_t index = 0;
        int paintedFont = -1;
        while (index < line.cells.size()) {
            // A run of cells of one style whose glyphs each fill their
            // column is drawn in one go; any other cell on its own.
            const TerminalLine::Cell& first = line.cells[index];
            const int face = faceOf(first.style);
            const auto cellText = [&line](const TerminalLine::Cell& cell) {
                return cell.length == 0 ? QStringView(u" ") : QStringView(line.text).mid(cell.start, cell.length);
            };
            const auto fits = [&](const TerminalLine::Cell& cell) {
                return cell.width == 1 && m_glyphs.fitsColumn(cellText(cell), face);
            };
            const bool runOfFittingCells = fits(first);
            std::size_t end = index + 1;
            while (runOfFittingCells && end < line.cells.size() && line.cells[end].style == first.style
                && fits(line.cells[end]))
                ++end;
            int runColumns = 0;
            QString text;
            for (std::size_t cell = index; cell < end; ++cell) {
                runColumns += line.cells[cell].width;
                text += cellText(line.cells[cell]);
            }
            const TerminalCellStyle& style = first.style;
            QColor foreground = resolvedColor(style.foreground, style.flags & TerminalCellStyle::defaultForeground,
                defaultForeground);
            QColor background = resolvedColor(style.background, style.flags & TerminalCellStyle::defaultBackground,
                defaultBackground);
            // The theme's colours (its default ones and its 16) are chosen
            // to be read together; a program's own colours (its 256, its
            // true colours and the colours it set) are drawn as they are.
            const bool paletteForeground = style.flags & TerminalCellStyle::paletteForeground;
            const bool paletteBackground = style.flags & TerminalCellStyle::paletteBackground;
            bool themedForeground = (style.flags & TerminalCellStyle::defaultForeground)
                ? themedDefaultForeground
                : paletteForeground && !m_screen->programSetsPaletteColor(style.foregroundIndex);
            bool themedBackground = (style.flags & TerminalCellStyle::defaultBackground)
                ? themedDefaultBackground
                : paletteBackground && !m_screen->programSetsPaletteColor(style.backgroundIndex);
            const bool bothDefault = (style.flags & TerminalCellStyle::defaultForeground)
                && (style.flags & TerminalCellStyle::defaultBackground);
            // Two of the 16: the pair in the standard palette.
            int standardPair = paletteForeground && paletteBackground
                ? (style.foregroundIndex & 15) << 4 | (style.backgroundIndex & 15)
                : -1;
            if (style.flags & TerminalCellStyle::reverse) {
                std::swap(foreground, background);
                std::swap(themedForeground, themedBackground);
                if (standardPair >= 0)
                    standardPair = (standardPair & 15) << 4 | standardPair >> 4;
            }
            // Text in the colour of its own background is hidden on purpose.
            if (themedForeground && themedBackground && !bothDefault && foreground != background)
                foreground = readableForeground(foreground, background, standardPair);
            if (style.flags & TerminalCellStyle::faint) {
                foreground = QColor::fromRgbF((foreground.redF() + background.redF()) / 2,
                    (foreground.greenF() + background.greenF()) / 2, (foreground.blueF() + background.blueF()) / 2);
            }
            const QRectF area(inset + column * cellWidth, y, runColumns * cellWidth, cellHeight);
            if (background != defaultBackground)
                painter.fillRect(area, background);
            if (!(style.flags & TerminalCellStyle::concealed)) {
                painter.setPen(foreground);
                // The painter keeps the font of the run before when it is the same.
                const int fontKey = face | (style.flags & TerminalCellStyle::underline ? 4 : 0)
                    | (style.flags & TerminalCellStyle::strike ? 8 : 0);
                if (fontKey != paintedFont) {
                    paintedFont = fontKey;
                    if (fontKey > TerminalGlyphWidths::boldItalic) {
                        QFont font = m_glyphs.font(face);
                        font.setUnderline(style.flags & TerminalCellStyle::underline);
                        font.setStrikeOut(style.flags & TerminalCellStyle::strike);
                        painter.setFont(font);
                    } else {
                        painter.setFont(m_glyphs.font(face));
                    }
                }
                if (runOfFittingCells)
                    painter.drawText(QPointF(area.left(), baseline), text);
                else
                    drawCellText(painter, text, face, area.left(), area.width(), baseline);
            }
            column += runColumns;
            index = end;
        }
    }
    paintMatches(painter, line, y, lineIndex);
    // The selection, over the text.
    if (m_anchor && m_extent && *m_anchor != *m_extent) {
        int start = -1;
        for (int column = 0; column <= columns(); ++column) {
            const bool selected = column < columns() && selectionCovers(column);
            if (selected && start < 0)
                start = column;
            if (!selected && start >= 0) {
                painter.fillRect(QRectF(inset + start * cellWidth, y, (column - start) * cellWidth, cellHeight),
                    m_colors.selectionBackground);
                start = -1;
            }
        }
    }
    painter.restore();
}

void TerminalView::paintEvent(QPaintEvent* event)
{
    m_floodingSincePaint = m_bytesSincePaint > floodBytes;
    m_bytesSincePaint = 0;
    QPainter painter(this);
    painter.fillRect(rect(), m_screen->isReverseScreen() ? m_screen->foreground() : m_screen->background());
    const qint64 first = firstVisibleLine();
    const int visibleRows = std::min(rows(), int(std::ceil(height() / m_cellSize.height())) + 1);
    for (int row = 0; row < visibleRows; ++row)
        paintLine(painter, lineAt(first + row), inset + row * m_cellSize.height(), first + row);

    const TerminalScreen::Cursor cursor = m_screen->cursor();
    if (cursor.visible && m_scrollOffset == 0 && m_process && m_process->isRunning()) {
        // On a row of double size the cursor is as wide (and high) as the
        // row's cells; on a wide character as wide as the character.
        const TerminalLine line = m_screen->screenLine(cursor.row);
        const double y = inset + cursor.row * m_cellSize.height();
        QString text;
        int columns = 1;
        int face = TerminalGlyphWidths::regular;
        if (line.isPlain()) {
            if (std::size_t(cursor.column) < line.plain.size())
                text = QChar::fromLatin1(line.plain[std::size_t(cursor.column)]);
        } else {
            int column = 0;
            for (const TerminalLine::Cell& cell : line.cells) {
                if (column == cursor.column) {
                    text = line.text.mid(cell.start, cell.length);
                    columns = cell.width;
                    face = faceOf(cell.style);
                    break;
                }
                column += cell.width;
                if (column > cursor.column)
                    break;
            }
        }
        painter.save();
        transformForRowSize(painter, line.size, y);
        const QRectF cell(inset + cursor.column * m_cellSize.width(), y, columns * m_cellSize.width(), m_cellSize.height());
        if (m_hasFocus) {
            painter.fillRect(cell, m_screen->cursorColor());
            if (!text.isEmpty() && text != QLatin1String(" ")) {
                painter.setPen(m_screen->background());
                painter.setFont(m_glyphs.font(face));
                drawCellText(painter, text, face, cell.left(), cell.width(), y + m_ascent);
            }
        } else {
            painter.setPen(m_screen->cursorColor());
            painter.drawRect(cell.adjusted(0.5, 0.5, -0.5, -0.5));
        }
        painter.restore();
    }
    // The input method places its window by the cursor: it learns of moves.
    if (m_hasFocus) {
        const QRect at = cursorRectangle().toAlignedRect();
        if (at != m_reportedCursorRectangle) {
            m_reportedCursorRectangle = at;
            QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle);
        }
    }
    if (!m_preedit.isEmpty()) {
        // Text being composed: on the view's background at the cursor,
        // underlined, with its own caret.
        const QRectF at = cursorCell();
        const QFontMetricsF metrics(m_font);
        const double width = metrics.horizontalAdvance(m_preedit);
        const QRectF area(at.left(), at.top(), width, at.height());
        painter.fillRect(area, m_colors.background);
        QFont font = m_font;
        font.setUnderline(true);
        painter.setFont(font);
        painter.setPen(m_colors.foreground);
        painter.drawText(QPointF(area.left(), area.top() + m_ascent), m_preedit);
        const double caretX = area.left() + metrics.horizontalAdvance(m_preedit.left(m_preeditCursor));
        painter.fillRect(QRectF(caretX, area.top(), 1, area.height()), m_colors.caret);
    }
    SettlingWindow::notePainted(*this, painter, event->region());
}

QPoint TerminalView::screenCellAt(const QPointF& position) const
{
    const int row = std::clamp(int(std::floor((position.y() - inset) / m_cellSize.height())), 0, rows() - 1);
    // The cells of a double-width row are two columns wide.
    const bool wide = lineAt(firstVisibleLine() + row).size != TerminalLine::Size::single;
    const double cellWidth = wide ? 2 * m_cellSize.width() : m_cellSize.width();
    const int column = std::clamp(int(std::floor((position.x() - inset) / cellWidth)), 0, columns() - 1);
    return QPoint(column, row - m_scrollOffset);
}

bool TerminalView::sendMouseEvent(QMouseEvent* event, bool pressed)
{
    if (!m_screen->wantsMouse() || (event->modifiers() & Qt::ShiftModifier) || !m_process)
        return false;
    // Reports name the cell under the pointer.
    const QPoint cell = screenCellAt(event->position());
    int button = 0;
    switch (event->button()) {
    case Qt::LeftButton: button = 1; break;
    case Qt::MiddleButton: button = 2; break;
    case Qt::RightButton: button = 3; break;
    default: break;
    }
    if (button == 0)
        m_screen->sendMouseMove(cell.y(), cell.x(), vtermModifiers(event->modifiers()));
    else
        m_screen->sendMouse(cell.y(), cell.x(), button, pressed,
            vtermModifiers(event->modifiers()));
    return true;
}

void TerminalView::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    if (sendMouseEvent(event, true))
        return;
    if (event->button() == Qt::LeftButton) {
        m_anchor = m_extent = pointAt(event->position());
        m_selecting = true;
        update();
    } else if (event->button() == Qt::MiddleButton) {
        const QString text = QApplication::clipboard()->text(QClipboard::Selection);
        if (!text.isEmpty() && m_process) {
            scrollToBottom();
            m_screen->sendPaste(text);
        }
    }
}

void TerminalView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_selecting) {
        m_extent = pointAt(event->position());
        update();
        return;
    }
    if (event->buttons() != Qt::NoButton || m_screen->wantsEveryMotion())
        sendMouseEvent(event, true);
}

void TerminalView::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_selecting && event->button() == Qt::LeftButton) {
        m_selecting = false;
        m_extent = pointAt(event->position());
        const QString text = selectedText();
        if (!text.isEmpty() && QApplication::clipboard()->supportsSelection())
            QApplication::clipboard()->setText(text, QClipboard::Selection);
        update();
        return;
    }
    sendMouseEvent(event, false);
}

void TerminalView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (m_screen->wantsMouse() && !(event->modifiers() & Qt::ShiftModifier)) {
        sendMouseEvent(event, true);
        return;
    }
    // A word: the run of non-blank characters under the pointer.
    const Point point = pointAt(event->position());
    const QString text = lineAt(point.line).toString();
    int start = std::min(point.column, int(text.size()));
    int end = start;
    while (start > 0 && !text.at(start - 1).isSpace())
        --start;
    while (end < text.size() && !text.at(end).isSpace())
        ++end;
    m_anchor = Point{point.line, start};
    m_extent = Point{point.line, end};
    m_selecting = false;
    update();
}

void TerminalView::wheelEvent(QWheelEvent* event)
{
    m_wheelDelta += event->angleDelta().y();
    if (m_screen->wantsMouse() && !(event->modifiers() & Qt::ShiftModifier) && m_process) {
        // A program that asks for mouse reports gets each notch as a press
        // of button 4 (up) or 5 (down) where the pointer is.
        const int notches = m_wheelDelta / 120;
        m_wheelDelta -= notches * 120;
        const QPoint cell = screenCellAt(event->position());
        for (int notch = 0; notch < std::abs(notches); ++notch)
            m_screen->sendMouse(cell.y(), cell.x(), notches > 0 ? 4 : 5, true, vtermModifiers(event->modifiers()));
        return;
    }
    const int steps = m_wheelDelta / 40;
    m_wheelDelta -= steps * 40;
    if (steps == 0)
        return;
    if (m_screen->isAlternateScreen()) {
        // Programs on the alternate screen scroll themselves.
        for (int step = 0; step < std::abs(steps); ++step)
            m_screen->sendKey(steps > 0 ? VTERM_KEY_UP : VTERM_KEY_DOWN, VTERM_MOD_NONE);
        return;
    }
    m_scrollOffset = std::clamp(m_scrollOffset + steps, 0, int(m_screen->scrollback().size()));
    update();
}

void TerminalView::dragEnterEvent(QDragEnterEvent* event)
{
    const QMimeData* data = event->mimeData();
    if (m_process && m_process->isRunning() && (data->hasUrls() || data->hasText()))
        event->acceptProposedAction();
}

void TerminalView::dragMoveEvent(QDragMoveEvent* event)
{
    event->acceptProposedAction();
}

void TerminalView::dropEvent(QDropEvent* event)
{
    if (!m_process || !m_process->isRunning())
        return;
    const QMimeData* data = event->mimeData();
    QByteArray names;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile())
            continue;
        if (!names.isEmpty())
            names += ' ';
        names += quotedForShell(NativePath::localPath(url));
    }
    event->acceptProposedAction();
    setFocus(Qt::OtherFocusReason);
    scrollToBottom();
    // Dropped files are typed as their names; dropped text as a paste.
    if (!names.isEmpty())
        m_screen->sendPaste(QByteArrayView(names));
    else if (data->hasText())
        m_screen->sendPaste(data->text());
}

QByteArray TerminalView::quotedForShell(const QString& path)
{
    // In single quotes, where a shell takes everything as it is but a
    // single quote. A control character, which the paste would leave out,
    // stands outside the quotes as ?, which a shell matches with it.
    QString quoted = QStringLiteral("'");
    for (const QChar character : path) {
        const char16_t unit = character.unicode();
        // Bytes that are no UTF-8 come as U+DC80 to U+DCFF; those of
        // 0x80 to 0x9F would read as C1 controls.
        const bool control = unit < 0x20 || unit == 0x7f || (unit >= 0x80 && unit < 0xa0)
            || (unit >= 0xdc80 && unit < 0xdca0);
        if (control)
            quoted += QStringLiteral("'?'");
        else if (character == QLatin1Char('\''))
            quoted += QStringLiteral("'\\''");
        else
            quoted += character;
    }
    quoted += QLatin1Char('\'');
    return NativePath::encode(quoted);
}

void TerminalView::focusInEvent(QFocusEvent* event)
{
    m_hasFocus = true;
    QWidget::focusInEvent(event);
    update();
}

void TerminalView::focusOutEvent(QFocusEvent* event)
{
    m_hasFocus = false;
    QWidget::focusOutEvent(event);
    update();
}

std::optional<std::pair<TerminalFind::Position, TerminalFind::Position>> TerminalView::selectionBounds() const
{
    if (!m_anchor || !m_extent || *m_anchor == *m_extent)
        return std::nullopt;
    return std::pair(std::min(*m_anchor, *m_extent), std::max(*m_anchor, *m_extent));
}

QString TerminalView::selectedText() const
{
    if (!m_anchor || !m_extent || *m_anchor == *m_extent)
        return QString();
    const Point start = std::min(*m_anchor, *m_extent);
    const Point end = std::max(*m_anchor, *m_extent);
    QStringList lines;
    for (qint64 line = start.line; line <= end.line; ++line) {
        const QString text = lineAt(line).toString();
        const int from = line == start.line ? start.column : 0;
        const int to = line == end.line ? end.column : int(text.size());
        QString piece = text.mid(from, std::max(0, to - from));
        while (piece.endsWith(QLatin1Char(' ')))
            piece.chop(1);
        lines.append(piece);
    }
    return lines.join(QLatin1Char('\n'));
}

void TerminalView::copy()
{
    const QString text = selectedText();
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

void TerminalView::paste()
{
    const QString text = QApplication::clipboard()->text();
    if (!text.isEmpty() && m_process) {
        scrollToBottom();
        m_screen->sendPaste(text);
    }
}

void TerminalView::selectAll()
{
    m_anchor = Point{firstStoredLine(), 0};
    m_extent = Point{firstStoredLine() + lineCount() - 1, columns()};
    update();
}

void TerminalView::scrollToBottom()
{
    if (m_scrollOffset != 0) {
        m_scrollOffset = 0;
        update();
    }
}

} // namespace morwick
