#pragma once

#include "colouring/IncrementalColouring.h"
#include "colouring/SyntaxKind.h"
#include "colouring/SyntaxToken.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringView>

#include <optional>

struct OpaqueJSContext;

namespace morwick {

// Turns a text and a language identifier into coloured runs by running
// highlight.js inside a JavaScriptCore context and reading the HTML it
// returns back into ranges of the source text.
//
// The context starts with highlight.js's core alone and loads a grammar the
// first time it is asked about its language (with the grammars it embeds,
// such as a page's style sheets and scripts): evaluating every grammar would
// cost far more than the one in use. A name that is no grammar's file name
// (an alias such as "js") loads every grammar once.
//
// A highlighter owns one JavaScript context, created and used on one thread.
// The editor never makes one: it colours in the colouring process, which
// owns one (ColouringProcess); `shared()` is a process's main-thread
// highlighter, which tests and benchmarks compare with. When the script
// could not be loaded the context is absent and every question is answered
// with nothing.
// Calls are independent: no state is kept between them, but for the states
// stretches stop in, which a later call may go on from. A state is named by
// its key, the same in every pass and in every highlighter of the script:
// a highlighter goes on from a state another one stopped in.
class SyntaxHighlighter {
public:
    // Longer texts are never highlighted: the editor shows them uncoloured.
    static constexpr qsizetype maximumLength = 400000;

    // The main thread's highlighter, created (and the script evaluated) on
    // first use and kept for the life of the process.
    static SyntaxHighlighter& shared();

    // Creates a context on the calling thread and evaluates the script at
    // `scriptPath` in it; the context stays absent when the file is missing
    // or not UTF-8.
    explicit SyntaxHighlighter(const QString& scriptPath);

    // The bundled highlighter script's resource path; its grammars are the
    // files "grammars/<name>.js" beside it, all of them listed in
    // "grammars.txt" in the order in which they are registered.
    static QString bundledScriptPath();

    ~SyntaxHighlighter();
    SyntaxHighlighter(const SyntaxHighlighter&) = delete;
    SyntaxHighlighter& operator=(const SyntaxHighlighter&) = delete;

    // The runs of `text` coloured as `language`, a stretch at a time
    // (IncrementalColouring): the runs of one call over the whole text.
    // Empty when there is no context, the text is over the limit, or the
    // script fails.
    QList<SyntaxToken> tokens(QStringView text, const QString& language) const;

    // The same in one call of the script over the whole text, however long
    // it takes: what the stretches must add up to.
    QList<SyntaxToken> tokensInOneCall(QStringView text, const QString& language) const;

    // Colours stretches of `text` as `language` for IncrementalColouring:
    // the text is handed to the script once, and each stretch goes on from
    // where an earlier one of this highlighter stopped. Answers nothing
    // when there is no context or the script fails. The colourer must not
    // outlive the highlighter.
    IncrementalColouring::ColourChunk chunkColourer(QStringView text, const QString& language) const;

    // The same, with a way to find how far back in `text` a search of the
    // script can have read up to a place (IncrementalColouring::FindReach),
    // both on one copy of the text.
    IncrementalColouring::Colourers colourers(QStringView text, const QString& language) const;
    // How many steps finding a reach may take before it gives up (and
    // answers the text's start).
    static constexpr int reachBudget = 1000000;

    // Whether the script has a grammar named `language`.
    bool supports(const QString& language) const;

    // Reads highlight.js HTML into runs of the decoded text, in one pass.
    static QList<SyntaxToken> parse(QStringView html);

    // The kind of one opening tag, "<" through ">", from its first class
    // that the kind table knows.
    static std::optional<SyntaxKind> kind(QStringView tag);

    // highlight.js class names (without "hljs-") that have a kind.
    static const QHash<QString, SyntaxKind>& kinds();

private:
    friend struct SyntaxHighlighterTestAccess;

    // Loads the grammar of `language` unless the script has it already;
    // whether it has it now. With `orAll`, a name without a grammar file of
    // its own loads every grammar.
    bool loadGrammar(const QString& language, bool orAll) const;
    // Whether the script has a grammar for `language` now.
    bool hasGrammar(const QString& language) const;
    // Evaluates one file in the context; false when it could not be read.
    bool evaluateFile(const QString& path) const;

    OpaqueJSContext* m_context = nullptr;
    // Where the grammar files are (empty when the script has none), the
    // names already tried, and whether every grammar is loaded.
    QString m_grammarFolder;
    mutable QSet<QString> m_triedGrammars;
    mutable bool m_loadedAllGrammars = false;
};

} // namespace morwick
