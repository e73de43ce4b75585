#pragma once

#include "core/CodeFences.h"
#include "textmodel/Range.h"
#include "colouring/SyntaxToken.h"

#include <QChar>
#include <QList>
#include <QStringView>

#include <atomic>
#include <optional>

namespace morwick {

class SpellChecker;

// Where spelling looks in a text and how it walks it. A prose text is
// checked whole; a source text only in its comments and strings, the runs
// its colouring marks so. The words are those of SpellingWords.
namespace SpellingScope {

// Whether spelling looks at a run of this kind in source code: comments and
// strings.
bool counts(SyntaxKind kind);

// The fence lines of a whole Markdown text, in one pass.
QList<CodeFences::Line> fenceLines(QStringView text);

// A Markdown text but its fenced code blocks.
QList<Range> outsideFences(QStringView text);

// How far around a span the lines that hold it are read for the Markdown
// code and link targets that cut into it.
inline constexpr int markdownReach = 1024;

// The inline code and link targets of Markdown on the lines that meet
// `within` (read at most markdownReach characters beyond it), sorted and
// disjoint: code spans with their backticks (closed on the same line), the
// destinations of links and images ("](…)"), autolinks ("<…>"), bare web
// addresses, and the destinations of link definitions ("[x]: …"). Like
// fenced blocks, they are code, not prose.
QList<Range> markdownCode(QStringView text, Range within);

// Whether a Markdown edit that put in or took out `text` can change where
// the code and link targets of its line lie.
bool mayChangeMarkdownCode(QStringView text);

// A Markdown text but its fenced code blocks, inline code and link targets.
QList<Range> outsideCode(QStringView text);

// The comment and string runs of a colouring, sorted, touching runs joined.
QList<Range> regions(const QList<SyntaxToken>& tokens);

// The first offset at or after `offset` that is not inside a word (letters,
// digits, underscores and the apostrophes between them): cutting a text
// there leaves the words on either side as they are in the whole text.
int boundary(QStringView text, int offset);

// The first misspelled word inside `regions` (sorted, disjoint) that starts
// at or after `from`, else, wrapping round once, the first before it; a word
// that holds `from` counts as before it. The text is read a slice at a time
// and each distinct word asked once. None when no word is misspelled or when
// `cancelled` (which may be null) is set meanwhile.
std::optional<Range> nextMisspelling(QStringView text, const QList<Range>& regions, int from, SpellChecker& checker,
                                     const std::atomic<bool>* cancelled = nullptr);

// Whether typing `c` right after a word ends the word: white space and the
// punctuation that closes a word or a sentence. Apostrophes, hyphens,
// underscores and the characters that join names ("." excepted) do not.
bool endsWord(QChar c);

// The word of `text` (a word by SpellingWords' rule) that ends at `caret`,
// or none: none either when a letter follows the caret.
std::optional<Range> wordEndingAt(QStringView text, int caret);

} // namespace SpellingScope

} // namespace morwick
