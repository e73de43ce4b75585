/*
 * Turns Markdown source into a QTextDocument for a preview, using cmark-gfm to parse and
 * QTextCursor to write. Rendering parses the text into a node tree, then walks it block by block:
 * containers are kept on a stack, leaf blocks become runs of formatted text, and code blocks and
 * tables become boxes. What follows a block depends on flags the previous one left, so blocks must
 * be written in document order. Custom properties put on characters during the walk are what the
 * heading and task lookups later read back from the finished document. Text that is too long, or
 * that yields no tree, is shown unformatted instead.
 */
#include "syntax/MarkdownRenderer.h"

#include "core/AppSettings.h"
#include "core/Theme.h"
#include "syntax/MarkdownRuns.h"
#include "syntax/MarkdownTables.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QPalette>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace morwick::MarkdownRenderer {

// Suffixes are stored in lower case and without the dot, the form isMarkdownPath brings a path's
// suffix to before looking it up.
const QSet<QString>& extensions()
{
    static const QSet<QString> set{QStringLiteral("md"), QStringLiteral("markdown"), QStringLiteral("mdown"),
                                   QStringLiteral("mkd")};
    return set;
}

bool isMarkdownPath(const QString& path)
{
    const qsizetype dot = path.lastIndexOf(u'.');
    const qsizetype slash = path.lastIndexOf(u'/');
    // A dot before the last slash belongs to a directory: "notes.md/readme" has no suffix of its
    // own and is refused. A bare ".md" has its dot at 0 and no slash, so it passes.
    if (dot < 0 || dot < slash)
        return false;
    return extensions().contains(path.mid(dot + 1).toLower());
}

// Keys must be lower case, because grammar() lowers the word before it looks here. A word without
// an entry is used as it is.
const QHash<QString, QString>& grammarSynonyms()
{
    static const QHash<QString, QString> table{{QStringLiteral("zsh"), QStringLiteral("bash")},
                                               {QStringLiteral("objective-c"), QStringLiteral("objectivec")}};
    return table;
}

double headingScale(int level)
{
    static constexpr double scales[] = {1.8, 1.45, 1.22, 1.1, 1.0, 0.92};
    // Levels outside 1 to 6 are clamped before indexing, so 0 gives 1.8 and 9 gives 0.92. With a
    // 13 point base, level 2 gives 18.85, which leaf() rounds to 19.
    return scales[std::clamp(level, 1, 6) - 1];
}

// The shape changes for the first three depths; anything deeper repeats the third one.
QString bullet(int depth)
{
    if (depth <= 1)
        return QStringLiteral("\u2022");
    return depth == 2 ? QStringLiteral("\u25E6") : QStringLiteral("\u25AA");
}

double roundPoints(double value)
{
    return std::round(value);
}

// Only the text and the separator have a variant for increased contrast; the other colours depend
// on the scheme alone.
Colors Colors::forScheme(ColorScheme scheme, bool increasedContrast)
{
    Colors c;
    c.text = Theme::editorTextPair().chosen(increasedContrast).resolved(scheme);
    c.secondary = Theme::systemSecondaryLabel().resolved(scheme);
    c.separator = Theme::separatorPair().chosen(increasedContrast).resolved(scheme);
    c.link = scheme == ColorScheme::dark ? QColor(0x41, 0x9c, 0xff) : QColor(0x00, 0x68, 0xda);
    c.codeFill = Theme::codeBlockFill().resolved(scheme);
    c.quoteRule = Theme::quoteRule().resolved(scheme);
    c.tableRule = Theme::tableRule().resolved(scheme);
    c.tableHeaderFill = Theme::tableHeaderFill().resolved(scheme);
    c.surface = Theme::editorSurface().resolved(scheme);
    c.keyword = Theme::Syntax::keyword().resolved(scheme);
    c.string = Theme::Syntax::string().resolved(scheme);
    c.comment = Theme::Syntax::comment().resolved(scheme);
    c.number = Theme::Syntax::number().resolved(scheme);
    c.type = Theme::Syntax::type().resolved(scheme);
    c.attribute = Theme::Syntax::attribute().resolved(scheme);
    return c;
}

Colors Colors::current()
{
    return forScheme(Theme::colorScheme(), Theme::increasesContrast());
}

// Takes the settings and theme as they are at the call. The renderer works from this copy, so a
// later change of settings shows only after rendering again with a new style.
Style Style::current()
{
    Style style;
    style.baseFont = AppSettings::font(AppSettings::FontCategory::prose);
    style.codeFont = AppSettings::font(AppSettings::FontCategory::code);
    style.headingFamily = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    style.colors = Colors::current();
    style.colouring = AppSettings::syntaxHighlighting();
    return style;
}

QFont previewCodeFont(const QFont& codeFont)
{
    QFont font = codeFont;
    // A 13 point font gives 11.7, rounded to 12; an 8 point font gives 7, raised to 8. A font
    // sized in pixels reports -1 points and so also ends at 8.
    font.setPointSizeF(std::max(roundPoints(0.9 * codeFont.pointSizeF()), 8.0));
    return font;
}

// Picks the grammar from the first word of a fence's info text: "Zsh title=x" becomes "zsh" and
// then "bash". The colourer is asked about the name after the synonym is applied, so a synonym
// must lead to a name it supports. Nothing means the code stays in one colour.
std::optional<QString> grammar(const std::optional<QString>& hint, const Colourer& colourer, bool colouring)
{
    if (!hint || !colouring)
        return std::nullopt;
    const QStringList words = hint->split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return std::nullopt;
    QString word = words.first().toLower();
    word = grammarSynonyms().value(word, word);
    if (!colourer.supports || !colourer.supports(word))
        return std::nullopt;
    return word;
}

namespace {

// Nodes without literal text give a null pointer, which becomes an empty string here.
QString literal(cmark_node* node)
{
    const char* text = cmark_node_get_literal(node);
    return text ? QString::fromUtf8(text) : QString();
}

// Node types added by extensions get their numbers at run time and can't be case labels, so
// tables, task items and strikethrough are recognised by type name.
bool isType(cmark_node* node, const char* name)
{
    const char* type = cmark_node_get_type_string(node);
    return type && std::strcmp(type, name) == 0;
}

// Owns the parser and the tree for the length of one rendering. It is handed on by reference,
// since a copy would free the same nodes a second time.
struct Parsed {
    cmark_parser* parser = nullptr;
    cmark_node* root = nullptr;
    ~Parsed()
    {
        if (root)
            cmark_node_free(root);
        if (parser)
            cmark_parser_free(parser);
    }
};

void parse(Parsed& parsed, const QByteArray& utf8)
{
    // Registration has to come first, or the lookups by name below find nothing.
    cmark_gfm_core_extensions_ensure_registered();
    parsed.parser = cmark_parser_new(CMARK_OPT_SOURCEPOS | CMARK_OPT_UNSAFE);
    for (const char* name : {"table", "tasklist", "strikethrough", "autolink"}) {
        // An extension that isn't found is passed over, and its syntax then reaches the output as
        // ordinary text.
        if (cmark_syntax_extension* extension = cmark_find_syntax_extension(name))
            cmark_parser_attach_syntax_extension(parsed.parser, extension);
    }
    cmark_parser_feed(parsed.parser, utf8.constData(), size_t(utf8.size()));
    parsed.root = cmark_parser_finish(parsed.parser);
}

// The containers around a block, outermost first.
struct Container {
    enum Kind { quote, list, item } kind;
    cmark_node* node;
};

struct Intent {
    int headingLevel = 0;
    bool code = false;
    std::optional<QString> hint;
    bool quote = false;
    int quoteDepth = 0;
    int listDepth = 0;
    // Compared with the last list written, to tell the start of a new top-level list from a
    // further item.
    cmark_node* outermostList = nullptr;
    // The innermost item around the block, which is the one whose marker is drawn.
    cmark_node* item = nullptr;
    int ordinal = 0;
    bool ordered = false;
};

// The number of the list item last numbered, so that numbering a long list
// item by item takes one step per item.
struct Numbering {
    cmark_node* item = nullptr;
    int ordinal = 0;
};

// Gives an item's number from its list's start and its place among its siblings. If the previous
// sibling was numbered last, one step is enough. Otherwise, as after a nested list, the siblings
// before it are counted: the third item of a list starting at 3 gets 3 plus 2, so 5.
int ordinalOf(cmark_node* item, Numbering& last)
{
    if (item != last.item) {
        cmark_node* before = cmark_node_previous(item);
        // The null check matters for a first item: it has no previous sibling, and before any
        // numbering `last.item` is null too, so the two would match.
        if (before && before == last.item) {
            ++last.ordinal;
        } else {
            cmark_node* list = cmark_node_parent(item);
            last.ordinal = list ? cmark_node_get_list_start(list) : 1;
            for (; before; before = cmark_node_previous(before))
                ++last.ordinal;
        }
        last.item = item;
    }
    return last.ordinal;
}

// Walks from the innermost container outwards. The first item met is therefore the innermost, the
// list met at depth 0 decides between number and bullet, and `outermostList` is overwritten until
// the outermost one is left. A quote holding a list within a list gives list depth 2 and quote
// depth 1.
Intent intentOf(const std::vector<Container>& containers, Numbering& numbering)
{
    Intent intent;
    for (auto it = containers.rbegin(); it != containers.rend(); ++it) {
        switch (it->kind) {
        case Container::item:
            if (!intent.item) {
                intent.item = it->node;
                intent.ordinal = ordinalOf(it->node, numbering);
            }
            break;
        case Container::list:
            if (intent.listDepth == 0 && cmark_node_get_list_type(it->node) == CMARK_ORDERED_LIST)
                intent.ordered = true;
            ++intent.listDepth;
            intent.outermostList = it->node;
            break;
        case Container::quote:
            intent.quote = true;
            ++intent.quoteDepth;
            break;
        }
    }
    return intent;
}

// Writes one document and is then used up, since run() gives the document away. The cursor stays
// at the end of the output between blocks, and m_free, m_empty and m_boxed tell the next block
// what it finds there.
class Renderer {
public:
    Renderer(const QString& source, const Style& style, const Colourer& colourer)
        : m_source(source)
        , m_style(style)
        , m_colourer(colourer)
        , m_code(previewCodeFont(style.codeFont))
        , m_p(style.baseFont.pointSizeF())
        , m_c(m_code.pointSizeF())
    {
    }

    std::unique_ptr<QTextDocument> run(cmark_node* root)
    {
        m_document = std::make_unique<QTextDocument>();
        // Nothing to undo in a preview; and one edit block, so that the
        // frames (code boxes, tables) are sorted out once at its end rather
        // than after each insertion, which grows with the text.
        m_document->setUndoRedoEnabled(false);
        m_document->setDocumentMargin(0);
        m_document->setDefaultFont(m_style.baseFont);
        m_cursor = QTextCursor(m_document.get());
        m_cursor.beginEditBlock();
        std::vector<Container> containers;
        for (cmark_node* child = cmark_node_first_child(root); child; child = cmark_node_next(child))
            block(child, containers);
        // When the text ends with a box, the empty block after it would add a blank line at the
        // bottom, so it is flattened.
        if (m_free && !m_empty)
            prepareBox();
        m_cursor.endEditBlock();
        return std::move(m_document);
    }

    // Sets every font property explicitly. taskState() depends on this: it compares a run's font
    // with the base font to tell plain text from styled text.
    QTextCharFormat baseFormat() const
    {
        QTextCharFormat format;
        format.setFont(m_style.baseFont, QTextCharFormat::FontPropertiesAll);
        format.setForeground(m_style.colors.text);
        return format;
    }

    // Also handed to the table code as a callback, so that cells get the same inline formatting as
    // paragraphs.
    QList<MarkdownRun> inlineRuns(cmark_node* parent) const
    {
        QList<MarkdownRun> runs;
        inlines(parent, baseFormat(), false, false, runs);
        return runs;
    }

private:
    // Walks the inline nodes depth first and appends a run for each piece of text. Formatting is
    // passed down by copy: a child adds to what surrounds it, and its siblings are not affected.
    void inlines(cmark_node* parent, const QTextCharFormat& format, bool emphasized, bool strong,
                 QList<MarkdownRun>& out) const
    {
        for (cmark_node* node = cmark_node_first_child(parent); node; node = cmark_node_next(node)) {
            switch (cmark_node_get_type(node)) {
            case CMARK_NODE_TEXT:
            case CMARK_NODE_HTML_INLINE:
                out.append({literal(node), format});
                break;
            // A line end inside a source paragraph only separates words, so the lines are joined
            // and wrapped anew.
            case CMARK_NODE_SOFTBREAK:
                out.append({QStringLiteral(" "), format});
                break;
            case CMARK_NODE_LINEBREAK:
                // A line separator breaks the line within the same text block, so the paragraph's
                // margins are not repeated.
                out.append({QString(QChar::LineSeparator), format});
                break;
            case CMARK_NODE_CODE: {
                // Starts from an empty format, so surrounding bold, italic or strikeout does not
                // carry into code. The property marks the run as code, which taskState() checks.
                QTextCharFormat code;
                code.setFont(m_code, QTextCharFormat::FontPropertiesAll);
                code.setForeground(m_style.colors.text);
                code.setProperty(inlineCodeProperty, true);
                out.append({QChar(0x00A0) + literal(node) + QChar(0x00A0), code});
                break;
            }
            case CMARK_NODE_EMPH:
            case CMARK_NODE_STRONG: {
                // Both flags are combined with what surrounds the node, because the font's italic
                // and bold are both set below. Emphasis inside strong text has e and s true and
                // comes out bold italic.
                const bool e = emphasized || cmark_node_get_type(node) == CMARK_NODE_EMPH;
                const bool s = strong || cmark_node_get_type(node) == CMARK_NODE_STRONG;
                QTextCharFormat styled = format;
                QFont font = styled.font();
                font.setItalic(e);
                font.setBold(s);
                styled.setFont(font, QTextCharFormat::FontPropertiesAll);
                inlines(node, styled, e, s, out);
                break;
            }
            case CMARK_NODE_LINK: {
                QTextCharFormat linked = format;
                const char* url = cmark_node_get_url(node);
                linked.setAnchor(true);
                linked.setAnchorHref(QString::fromUtf8(url ? url : ""));
                linked.setForeground(m_style.colors.link);
                linked.setFontUnderline(true);
                inlines(node, linked, emphasized, strong, out);
                break;
            }
            case CMARK_NODE_IMAGE:
                // No picture is loaded; the image's description is shown as text.
                inlines(node, format, emphasized, strong, out);
                break;
            default:
                if (isType(node, "strikethrough")) {
                    QTextCharFormat struck = format;
                    struck.setFontStrikeOut(true);
                    inlines(node, struck, emphasized, strong, out);
                } else {
                    // Other inline nodes add no formatting of their own, but their children are
                    // still visited so that their text isn't lost.
                    inlines(node, format, emphasized, strong, out);
                }
                break;
            }
        }
    }

    // Containers write nothing themselves; they are pushed while their children are visited and
    // popped afterwards, so that each leaf sees the containers around it.
    void block(cmark_node* node, std::vector<Container>& containers)
    {
        const cmark_node_type type = cmark_node_get_type(node);
        switch (type) {
        case CMARK_NODE_BLOCK_QUOTE:
        case CMARK_NODE_LIST:
        case CMARK_NODE_ITEM: {
            const Container::Kind kind = type == CMARK_NODE_BLOCK_QUOTE ? Container::quote
                : type == CMARK_NODE_LIST                              ? Container::list
                                                                       : Container::item;
            containers.push_back({kind, node});
            // An empty item has no child to carry its marker, so the item itself is passed as the
            // leaf. taskState() allows for this.
            if (kind == Container::item && !cmark_node_first_child(node))
                leaf(node, containers, {});
            for (cmark_node* child = cmark_node_first_child(node); child; child = cmark_node_next(child))
                block(child, containers);
            containers.pop_back();
            return;
        }
        case CMARK_NODE_PARAGRAPH:
            leaf(node, containers, inlineRuns(node));
            return;
        case CMARK_NODE_HEADING:
            leaf(node, containers, inlineRuns(node), cmark_node_get_heading_level(node));
            return;
        case CMARK_NODE_HTML_BLOCK: {
            // Raw HTML is shown as its source. The trailing newlines go, and inner ones become
            // line separators, so "<a>\n<b>\n" is one text block of two lines.
            QString text = literal(node);
            while (text.endsWith(u'\n'))
                text.chop(1);
            leaf(node, containers, {{text.replace(u'\n', QChar::LineSeparator), baseFormat()}});
            return;
        }
        case CMARK_NODE_CODE_BLOCK:
            codeBlock(node, containers);
            return;
        case CMARK_NODE_THEMATIC_BREAK:
            rule();
            return;
        default:
            if (isType(node, "table")) {
                table(node);
                return;
            }
            for (cmark_node* child = cmark_node_first_child(node); child; child = cmark_node_next(child))
                block(child, containers);
            return;
        }
    }

    // Moves to a fresh block at the end of the output: the block a frame or
    // table left behind, the first block, or a new one.
    void startBlock(const QTextBlockFormat& format)
    {
        if (m_free && !m_empty) {
            // The block right after a box would lose its top margin: the
            // box's empty block stays behind, without height, to keep it.
            prepareBox();
            m_free = false;
        }
        // Still free here means nothing has been written yet: the document's initial block is then
        // used in place, as inserting another would leave an empty one at the top.
        if (m_free) {
            m_cursor.setBlockFormat(format);
            m_cursor.setBlockCharFormat(baseFormat());
        } else {
            m_cursor.insertBlock(format, baseFormat());
        }
        m_free = false;
        m_empty = false;
    }

    // Before a frame or a table: its box starts the next block. The empty
    // block a previous box left behind takes no height.
    void prepareBox()
    {
        // Without a free block, the cursor is in written text, whose format must not be touched.
        // At the start of the document the initial empty block is flattened as well.
        if (m_free) {
            QTextBlockFormat collapsed;
            collapsed.setLineHeight(0, QTextBlockFormat::FixedHeight);
            m_cursor.setBlockFormat(collapsed);
        }
    }

    // Leaves the frame or table for the empty block that follows it. That block counts as free but
    // not as the first, which is how startBlock() and run() recognise it.
    void afterBox()
    {
        m_cursor.movePosition(QTextCursor::End);
        m_free = true;
        m_empty = false;
        m_boxed = true;
    }

    QTextBlockFormat paragraphFormat() const
    {
        QTextBlockFormat format;
        format.setBottomMargin(0.75 * m_p);
        // The distance is added to the line's own height, so tall lines don't overlap.
        format.setLineHeight(0.26 * m_p, QTextBlockFormat::LineDistanceHeight);
        return format;
    }

    // Draws the rule as text: 200 box-drawing characters in one block that may not wrap, as
    // otherwise a narrow view would show several rules.
    void rule()
    {
        QTextBlockFormat format;
        format.setNonBreakableLines(true);
        format.setBottomMargin(m_p);
        format.setTopMargin(m_boxed ? std::max(0.5 * m_p, 0.7 * m_p) : 0.5 * m_p);
        startBlock(format);
        QTextCharFormat line = baseFormat();
        line.setForeground(m_style.colors.separator);
        m_cursor.insertText(QString(200, QChar(0x2500)), line);
        m_boxed = false;
    }

    // Finds the character between a task's brackets, as an index into the source, or -1 if the
    // item's line doesn't read as a task. It goes to the line and column the parser gives, then
    // steps over the list marker and blanks. For "  - [x] a" the column is 3, so the search starts
    // at index 2, meets "[" at 4 and returns 5.
    int taskStateOffset(cmark_node* item) const
    {
        const int line = cmark_node_get_start_line(item);
        const int column = cmark_node_get_start_column(item);
        if (line < 1 || column < 1)
            return -1;
        // The table of line starts is built once per rendering, so that a long task list doesn't
        // search the source from the top for every item. Parser lines count from 1, entries from
        // 0.
        if (m_lineStarts.empty()) {
            m_lineStarts.push_back(0);
            for (qsizetype k = m_source.indexOf(u'\n'); k >= 0; k = m_source.indexOf(u'\n', k + 1))
                m_lineStarts.push_back(k + 1);
        }
        if (size_t(line) > m_lineStarts.size())
            return -1;
        const qsizetype start = m_lineStarts[size_t(line) - 1];
        qsizetype end = m_source.indexOf(u'\n', start);
        if (end < 0)
            end = m_source.size();
        // Columns count UTF-8 bytes.
        qsizetype i = start;
        for (int bytes = 0; i < end && bytes < column - 1; ++i) {
            const char16_t u = m_source[i].unicode();
            // Gives the UTF-8 length of each UTF-16 unit: "é" counts 2 and "€" 3, while a
            // surrogate pair counts 4 on its high half and 0 on its low half.
            bytes += u < 0x80 ? 1 : u < 0x800 ? 2 : QChar::isHighSurrogate(u) ? 4 : QChar::isLowSurrogate(u) ? 0 : 3;
        }
        // Past the end of the line this gives a null character, which matches none of the tests
        // below, so looking ahead never reaches into the next line.
        const auto at = [&](qsizetype k) { return k < end ? m_source[k] : QChar(); };
        if (at(i) == u'-' || at(i) == u'*' || at(i) == u'+') {
            ++i;
        } else {
            // An ordered marker is digits and then "." or ")". In "12. [ ] a" the digits end at
            // index 2 and the state is found at 5.
            while (at(i).isDigit())
                ++i;
            if (at(i) != u'.' && at(i) != u')')
                return -1;
            ++i;
        }
        while (at(i) == u' ' || at(i) == u'\t')
            ++i;
        if (at(i) != u'[' || at(i + 2) != u']')
            return -1;
        const QChar state = at(i + 1);
        if (state != u' ' && state != u'x' && state != u'X')
            return -1;
        return int(i + 1);
    }

    // Whether the first block of a list item is a task: the parser says so,
    // or its text starts with a bracketed state followed by a blank or the
    // end, in plain text that the source shows as written (not escaped, not
    // code). The marker is taken off the text in the second case.
    std::optional<bool> taskState(cmark_node* block, cmark_node* item, QList<MarkdownRun>& runs) const
    {
        // Only the first block of an item can carry its checkbox; for an empty item, block and
        // item are the same node.
        if (block != item && cmark_node_first_child(item) != block)
            return std::nullopt;
        // Here the runs are left as they are; only the fallback below removes a marker from the
        // text.
        if (isType(item, "tasklist"))
            return cmark_gfm_extensions_get_tasklist_item_checked(item);
        if (runs.isEmpty())
            return std::nullopt;
        const MarkdownRun& first = runs.first();
        const QString& text = first.text;
        if (text.size() < 3 || text[0] != u'[' || text[2] != u']' || first.format.isAnchor()
            || first.format.boolProperty(inlineCodeProperty) || first.format.font() != m_style.baseFont)
            return std::nullopt;
        const QChar state = text[1];
        if (state != u' ' && state != u'x' && state != u'X')
            return std::nullopt;
        if (text.size() > 3 && text[3] != u' ' && text[3] != u'\t')
            return std::nullopt;
        const int offset = taskStateOffset(item);
        // Guards against text that only looks like a task after parsing: "\[x]" also yields "[x]",
        // but its source has a backslash where the bracket should be, so the offset is -1.
        if (offset < 0 || m_source[offset] != state)
            return std::nullopt;
        // Drops the brackets and the one blank after them: "[x] a" leaves "a", and "[x]" alone
        // leaves nothing.
        runs.first().text = text.mid(text.size() > 3 ? 4 : 3);
        return state != u' ';
    }

    // The properties go on the box character alone. The tab is a separate run without them,
    // because task() counts marked characters and would otherwise count each box twice.
    QList<MarkdownRun> checkbox(bool checked, int sourceOffset) const
    {
        QTextCharFormat box = baseFormat();
        box.setProperty(taskProperty, checked);
        box.setProperty(taskSourceProperty, sourceOffset);
        QTextCharFormat tab;
        tab.setFont(m_style.baseFont, QTextCharFormat::FontPropertiesAll);
        return {{checked ? QStringLiteral("\u2611") : QStringLiteral("\u2610"), box}, {QStringLiteral("\t"), tab}};
    }

    void dim(QList<MarkdownRun>& runs) const
    {
        for (MarkdownRun& run : runs) {
            // Links keep their own colour, so they can still be recognised in a finished task.
            if (!run.format.isAnchor())
                run.format.setForeground(m_style.colors.secondary);
        }
    }

    // Builds one text block in steps: heading, quote, list marker, then the gap after a box. The
    // order matters: the space above only grows from step to step, while a later step replaces the
    // bottom margin, so a heading in a quote ends with the quote's 0.2 and not its own 0.3.
    void leaf(cmark_node* node, const std::vector<Container>& containers, QList<MarkdownRun> runs, int headingLevel = 0)
    {
        const Intent intent = intentOf(containers, m_numbering);
        const bool boxedBefore = m_boxed;
        QTextBlockFormat format = paragraphFormat();
        double before = 0;
        double left = 0;
        if (headingLevel > 0) {
            QFont font(m_style.headingFamily);
            font.setPointSizeF(roundPoints(m_p * headingScale(headingLevel)));
            font.setBold(true);
            for (MarkdownRun& run : runs)
                run.format.setFont(font, QTextCharFormat::FontPropertiesAll);
            // Only the first character carries the heading property, since headings() reports one
            // entry per marked character. "Title" is split into a marked "T" and a plain "itle" in
            // the same font.
            if (!runs.isEmpty() && !runs.first().text.isEmpty()) {
                MarkdownRun first = runs.first();
                MarkdownRun rest = first;
                first.text = first.text.left(1);
                first.format.setProperty(headingProperty, headingLevel);
                rest.text = rest.text.mid(1);
                runs.removeFirst();
                if (!rest.text.isEmpty())
                    runs.prepend(rest);
                runs.prepend(first);
            }
            before = headingLevel == 1 ? 1.7 * m_p : headingLevel == 2 ? 1.35 * m_p : 1.05 * m_p;
            format.setBottomMargin(0.3 * m_p);
        }
        const double ruleWidth = roundPoints(0.22 * m_p);
        if (intent.quote) {
            for (MarkdownRun& run : runs)
                run.format.setForeground(m_style.colors.secondary);
            // At 13 points the rule is 3 wide (2.86 rounded), so each level of quoting moves the
            // text by 10.4 + 3 = 13.4. codeBlock() uses the same step for its box, and the two
            // must agree to line up.
            left = intent.quoteDepth * (0.8 * m_p + ruleWidth);
            format.setProperty(quoteRuleProperty, ruleWidth);
            before = std::max(before, 0.6 * m_p + 0.2 * m_p);
            format.setBottomMargin(0.2 * m_p);
        }
        // A block whose item was the last to get a marker skips this, so a second paragraph right
        // after the first doesn't get another one.
        if (intent.listDepth >= 1 && intent.item && intent.item != m_lastListItem) {
            m_lastListItem = intent.item;
            const double unit = std::max(roundPoints(1.7 * m_p), 22.0);
            left += intent.listDepth * unit;
            // The first line starts one unit to the left of the text, where the marker goes, and
            // the tab stop at one unit brings the text back to the margin. At 13 points the unit
            // is 22, at 16 points 27.
            format.setTextIndent(-unit);
            format.setBottomMargin(0.2 * m_p);
            // The extra space goes above the first item of a top-level list; later items and
            // nested lists belong to the same outermost list and stay close together.
            if (intent.outermostList != m_lastList) {
                before = std::max(before, 0.6 * m_p);
                m_lastList = intent.outermostList;
            }
            // Tabs count from the start of the line, where the marker hangs.
            QList<QTextOption::Tab> tabs{QTextOption::Tab(unit, QTextOption::LeftTab)};
            format.setTabPositions(tabs);
            QList<MarkdownRun> marker;
            // Must come before the marker is put in front, because it looks at the first run and
            // may cut the brackets from it.
            if (const std::optional<bool> checked = taskState(node, intent.item, runs)) {
                if (*checked)
                    dim(runs);
                // The offset may be -1 when the parser reports a task but the source line can't be
                // matched; it is stored as it is.
                marker = checkbox(*checked, taskStateOffset(intent.item));
            } else {
                QTextCharFormat markerFormat = baseFormat();
                markerFormat.setForeground(m_style.colors.secondary);
                marker.append({(intent.ordered ? QString::number(intent.ordinal) + u'.' : bullet(intent.listDepth))
                                   + u'\t',
                               markerFormat});
            }
            runs = marker + runs;
        }
        if (boxedBefore)
            before = std::max(before, 0.7 * m_p);
        format.setTopMargin(before);
        format.setLeftMargin(left);
        startBlock(format);
        MarkdownRun::insert(m_cursor, runs);
        // A quote counts as a box for the next block, which then keeps at least 0.7 of the font
        // size above it.
        m_boxed = intent.quote;
    }

    // Colours the code into runs first, then writes them into a frame with one text block per line
    // of code.
    void codeBlock(cmark_node* node, const std::vector<Container>& containers)
    {
        const Intent intent = intentOf(containers, m_numbering);
        QString code = literal(node);
        while (code.endsWith(u'\n'))
            code.chop(1);
        const char* info = cmark_node_get_fence_info(node);
        std::optional<QString> hint;
        if (info && *info)
            hint = QString::fromUtf8(info);

        QTextCharFormat plain;
        plain.setFont(m_code, QTextCharFormat::FontPropertiesAll);
        plain.setForeground(m_style.colors.text);
        QList<MarkdownRun> runs;
        qsizetype done = 0;
        // The whole block is charged after the test, so the block that uses up the budget is still
        // coloured and those after it stay plain. Code without a grammar costs nothing.
        if (m_budget > 0) {
            if (const std::optional<QString> language = grammar(hint, m_colourer, m_style.colouring)) {
                m_budget -= code.size();
                for (const SyntaxToken& token : m_colourer.tokens(code, *language)) {
                    // Runs must cover the code once and in order, so a token that overlaps an
                    // earlier one or runs past the end is dropped. With tokens at 0 to 3, 2 to 5
                    // and 5 to 6, the second is skipped and 3 to 5 is written plain.
                    if (token.end() > code.size() || token.location < done)
                        continue;
                    if (token.location > done)
                        runs.append({code.mid(done, token.location - done), plain});
                    QTextCharFormat coloured = plain;
                    coloured.setForeground(colour(token.kind));
                    runs.append({code.mid(token.location, token.length), coloured});
                    done = token.end();
                }
            }
        }
        if (done < code.size())
            runs.append({code.mid(done), plain});

        const double padding = roundPoints(0.28 * m_c);
        QTextFrameFormat box;
        box.setBackground(m_style.colors.codeFill);
        box.setPadding(padding);
        box.setBorder(0);
        box.setWidth(QTextLength(QTextLength::PercentageLength, 100));
        double top = roundPoints(0.35 * m_c);
        if (m_boxed)
            top = std::max(top, 0.7 * m_p);
        box.setTopMargin(top);
        box.setLeftMargin(intent.quote ? intent.quoteDepth * (0.8 * m_p + roundPoints(0.22 * m_p)) : 0);
        // Has to precede the frame, since afterwards the cursor is inside it and no longer in the
        // block to be flattened.
        prepareBox();
        QTextFrame* frame = m_cursor.insertFrame(box);
        Q_UNUSED(frame);
        const double hanging = roundPoints(1.2 * m_c);
        QTextBlockFormat line;
        // Wrapped lines hang under the code. With 12 point code the padding is 3 and the hang 14,
        // so the margin is 11 - 3 + 14 = 22 and a first line starts at 8, or 11 from the box's
        // edge with the padding.
        line.setLeftMargin(roundPoints(0.9 * m_c) - padding + hanging);
        line.setRightMargin(roundPoints(0.9 * m_c) - padding);
        line.setTextIndent(-hanging);
        line.setLineHeight(0.16 * m_c, QTextBlockFormat::LineDistanceHeight);
        line.setNonBreakableLines(false);
        // The new frame already holds one block, which takes the first line; later lines insert
        // their own.
        m_cursor.setBlockFormat(line);
        m_cursor.setBlockCharFormat(plain);
        for (const MarkdownRun& run : std::as_const(runs)) {
            // A run may span lines, as a block comment does. Each newline starts a block and the
            // run's format goes on in it; an empty piece inserts no text, but its block keeps the
            // blank line.
            const QStringList pieces = run.text.split(u'\n');
            for (qsizetype k = 0; k < pieces.size(); ++k) {
                if (k > 0)
                    m_cursor.insertBlock(line, plain);
                if (!pieces[k].isEmpty())
                    m_cursor.insertText(pieces[k], run.format);
            }
        }
        // The cursor is in the last line now, so only that one gets the space at the bottom of the
        // box.
        QTextBlockFormat last = m_cursor.blockFormat();
        last.setBottomMargin(roundPoints(0.4 * m_c) - padding);
        m_cursor.setBlockFormat(last);
        afterBox();
    }

    QColor colour(SyntaxKind kind) const
    {
        switch (kind) {
        case SyntaxKind::keyword:
            return m_style.colors.keyword;
        case SyntaxKind::string:
            return m_style.colors.string;
        case SyntaxKind::comment:
            return m_style.colors.comment;
        case SyntaxKind::number:
            return m_style.colors.number;
        case SyntaxKind::type:
            return m_style.colors.type;
        case SyntaxKind::attribute:
            return m_style.colors.attribute;
        }
        return m_style.colors.text;
    }

    void table(cmark_node* node)
    {
        prepareBox();
        // A free block is there at the start and after another box; after ordinary text a fresh
        // one is made, so that the table doesn't start in the paragraph above.
        if (!m_free)
            m_cursor.insertBlock(QTextBlockFormat(), baseFormat());
        MarkdownTables::insert(m_cursor, node, m_style, [this](cmark_node* cell) { return inlineRuns(cell); });
        afterBox();
    }

    // The source, style and colourer are held by reference and must outlive the renderer.
    const QString& m_source;
    const Style& m_style;
    const Colourer& m_colourer;
    QFont m_code;
    double m_p;
    double m_c;
    std::unique_ptr<QTextDocument> m_document;
    QTextCursor m_cursor;
    // Whether the cursor is in an unused block that the next output may take over.
    bool m_free = true;
    // True until the first output. Together with m_free it tells the initial block from one left
    // behind by a box.
    bool m_empty = true;
    // Whether the last output was a box or a quote, which asks for a wider gap above what follows.
    bool m_boxed = false;
    // This and the next pointer are only compared for identity, to notice when the item or the
    // outermost list changes.
    cmark_node* m_lastListItem = nullptr;
    cmark_node* m_lastList = nullptr;
    Numbering m_numbering;
    // Where each source line starts, found on first use.
    mutable std::vector<qsizetype> m_lineStarts;
    qsizetype m_budget = codeBudget;
};

// Shows the text as it is in the base font, with the same margins and undo setting as a rendered
// document.
std::unique_ptr<QTextDocument> plain(const QString& text, const Style& style)
{
    auto document = std::make_unique<QTextDocument>();
    document->setUndoRedoEnabled(false);
    document->setDocumentMargin(0);
    document->setDefaultFont(style.baseFont);
    QTextCursor cursor(document.get());
    QTextCharFormat format;
    format.setFont(style.baseFont, QTextCharFormat::FontPropertiesAll);
    format.setForeground(style.colors.text);
    cursor.setBlockCharFormat(format);
    cursor.insertText(text, format);
    return document;
}

} // namespace

std::unique_ptr<QTextDocument> render(const QString& text, const Style& style, const Colourer& colourer)
{
    // Counts UTF-16 units, and a text of exactly the limit is still parsed.
    if (text.size() > plainTextLimit)
        return plain(text, style);
    Parsed parsed;
    parse(parsed, text.toUtf8());
    if (!parsed.root)
        return plain(text, style);
    return Renderer(text, style, colourer).run(parsed.root);
}

// Reads the headings back from the character property, in document order, with the position of
// each marked character.
QList<Heading> headings(const QTextDocument& document)
{
    QList<Heading> result;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QVariant level = fragment.charFormat().property(headingProperty);
            if (level.isValid()) {
                // Qt joins neighbouring characters of equal format into one fragment, so a
                // fragment is expanded into one entry per character.
                for (int k = 0; k < fragment.length(); ++k)
                    result.append({fragment.position() + k, level.toInt()});
            }
        }
    }
    return result;
}

// Finds the checkbox at a character position. The ordinal is the number of marked characters
// before it, so the third box in the document has ordinal 2. A position on any other character,
// the tab after a box included, gives nothing.
std::optional<Task> task(int position, const QTextDocument& document)
{
    if (position < 0 || position >= document.characterCount())
        return std::nullopt;
    int ordinal = 0;
    for (QTextBlock block = document.begin(); block.isValid() && block.position() <= position; block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // Fragments come in order of position, so nothing later in this block can hold it; the
            // outer loop then ends by its own condition.
            if (fragment.position() > position)
                break;
            const QTextCharFormat format = fragment.charFormat();
            if (!format.hasProperty(taskProperty))
                continue;
            if (position < fragment.position() + fragment.length()) {
                return Task{ordinal + (position - fragment.position()), format.boolProperty(taskProperty),
                            format.property(taskSourceProperty).toInt()};
            }
            // Advances by length rather than by one, since boxes with equal formats side by side
            // would share a fragment.
            ordinal += fragment.length();
        }
    }
    return std::nullopt;
}

} // namespace morwick::MarkdownRenderer
