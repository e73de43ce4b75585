/*
 * Checks how a language is chosen for a file from its path and first line, and that the lookup
 * tables behind that choice agree with the list of known languages. The detection table runs each
 * row through identifier(), where the path is tried before the text: script.py stays Python even
 * above a #!/bin/sh line. The remaining tests cover the names shown to the user, the comparison of
 * choices and the rules for splitting a path.
 */
#include "core/SyntaxLanguage.h"

#include <gtest/gtest.h>

#include <QSet>

#include <ostream>

using namespace morwick;

// An absent path or text is nullopt, and so is expected where no language may be guessed; the
// constant noLanguage serves for all three.
struct DetectionRow {
    const char* name;
    std::optional<QString> path;
    std::optional<QString> text;
    std::optional<QString> expected;
    friend void PrintTo(const DetectionRow& row, std::ostream* os) { *os << row.name; }
};

class LanguageDetection : public ::testing::TestWithParam<DetectionRow> {};

TEST_P(LanguageDetection, ByNameThenExtensionThenFirstLine)
{
    const DetectionRow& row = GetParam();
    EXPECT_EQ(SyntaxLanguage::identifier(row.path, row.text), row.expected);
}

namespace {
std::optional<QString> id(const char* identifier) { return QString::fromLatin1(identifier); }
std::optional<QString> path(const char* p) { return QString::fromUtf8(p); }
std::optional<QString> text(const char* t) { return QString::fromUtf8(t); }
const std::optional<QString> noLanguage;
} // namespace

// An interpreter line counts only when #! are the very first characters, so a leading blank or
// byte order mark defeats it. After env, -S or an assignment is stepped over: FOO=1 ruby -w gives
// ruby. With -u NAME python the result is no language. A trailing version is dropped, as
// python3.12 becomes python. An extension the tables lack, such as txt, falls through to the first
// line. Only the last extension is looked up, so archive.tar.gz is tried as gz.
INSTANTIATE_TEST_SUITE_P(SyntaxLanguage, LanguageDetection,
    ::testing::Values(DetectionRow{"makefile_by_name", path("/src/Makefile"), noLanguage, id("makefile")},
        DetectionRow{"gnumakefile_unknown", path("/src/GNUmakefile"), noLanguage, noLanguage},
        DetectionRow{"mk_extension", path("/src/rules.mk"), noLanguage, id("makefile")},
        DetectionRow{"dockerfile_is_shell", path("/app/Dockerfile"), noLanguage, id("bash")},
        DetectionRow{"zshrc_by_name", path("/home/u/.zshrc"), noLanguage, id("bash")},
        DetectionRow{"podfile", path("/ios/Podfile"), noLanguage, id("ruby")},
        DetectionRow{"gemfile_extension", path("/x/deps.gemfile"), noLanguage, id("ruby")},
        DetectionRow{"lua_underscore", path("/x/rocks.lua_"), noLanguage, id("lua")},
        DetectionRow{"extension_lower_cased", path("/x/README.MD"), noLanguage, id("markdown")},
        DetectionRow{"last_extension_only", path("/x/archive.tar.gz"), noLanguage, noLanguage},
        DetectionRow{"bare_file_name", path("main.go"), noLanguage, id("go")},
        DetectionRow{"env_python3", path("/bin/tool"), text("#!/usr/bin/env python3\nprint()"), id("python")},
        DetectionRow{"env_split_option", path("/bin/tool"), text("#!/usr/bin/env -S node --no-warnings\n"), id("javascript")},
        DetectionRow{"env_assignment", path("/bin/tool"), text("#!/usr/bin/env FOO=1 ruby -w\n"), id("ruby")},
        DetectionRow{"bare_env", path("/bin/tool"), text("#!/usr/bin/env\n"), noLanguage},
        DetectionRow{"env_option_argument_not_understood", path("/bin/tool"), text("#!/usr/bin/env -u NAME python\n"), noLanguage},
        DetectionRow{"zsh", path("/bin/tool"), text("#!/bin/zsh\n"), id("bash")},
        DetectionRow{"make_with_flag", path("/bin/tool"), text("#!/usr/bin/make -f\n"), id("makefile")},
        DetectionRow{"space_after_mark", path("/bin/tool"), text("#! /bin/sh\n"), id("bash")},
        DetectionRow{"rscript_lower_cased", path("/bin/tool"), text("#!/usr/local/bin/Rscript\n"), id("r")},
        DetectionRow{"unknown_extension_uses_first_line", path("/x/notes.txt"), text("#!/bin/sh\n"), id("bash")},
        DetectionRow{"extension_beats_first_line", path("/x/script.py"), text("#!/bin/sh\n"), id("python")},
        DetectionRow{"carriage_return_ends_line", path("/bin/tool"), text("#!/usr/bin/python3\rrest"), id("python")},
        DetectionRow{"version_stripped", noLanguage, text("#!/usr/bin/python3.12"), id("python")},
        DetectionRow{"perl5", noLanguage, text("#!/usr/bin/perl5 -w"), id("perl")},
        DetectionRow{"ruby2_7", noLanguage, text("#!/usr/bin/ruby2.7"), id("ruby")},
        DetectionRow{"scala_cli_exact", noLanguage, text("#!/usr/bin/env scala-cli shebang"), id("scala")},
        DetectionRow{"leading_blank_defeats", path("/bin/tool"), text(" #!/bin/sh\n"), noLanguage},
        DetectionRow{"leading_mark_defeats", noLanguage, QString(QChar(0xFEFF)) + QStringLiteral("#!/bin/sh\n"), noLanguage},
        DetectionRow{"second_line_ignored", noLanguage, text("\n#!/bin/sh"), noLanguage},
        DetectionRow{"only_mark", noLanguage, text("#!"), noLanguage},
        DetectionRow{"unknown_interpreter", noLanguage, text("#!/usr/bin/awk -f"), noLanguage},
        DetectionRow{"nothing_at_all", noLanguage, noLanguage, noLanguage},
        DetectionRow{"url_without_text", path("/bin/tool"), noLanguage, noLanguage}),
    [](const ::testing::TestParamInfo<DetectionRow>& info) { return std::string(info.param.name); });

TEST(SyntaxLanguage, KnowsThirtyFiveLanguagesAndEveryTableEntryIsOne)
{
    const auto& all = SyntaxLanguage::all();
    // This is an assertion because front() and back() below need a filled list. The counts are
    // fixed, so adding a language or a table entry means changing them here.
    ASSERT_EQ(all.size(), 35u);
    EXPECT_EQ(all.front().identifier, QStringLiteral("c"));
    EXPECT_EQ(all.back().identifier, QStringLiteral("zig"));
    EXPECT_EQ(SyntaxLanguage::byExtension().size(), 75);
    EXPECT_EQ(SyntaxLanguage::byFilename().size(), 8);
    EXPECT_EQ(SyntaxLanguage::byInterpreter().size(), 25);
    QSet<QString> known;
    for (const auto& language : all)
        known.insert(language.identifier);
    QSet<QString> produced;
    for (const auto* table : {&SyntaxLanguage::byExtension(), &SyntaxLanguage::byFilename(), &SyntaxLanguage::byInterpreter()}) {
        // Iterating a Qt hash or map directly yields its values, so identifier is the language and
        // not the extension, file name or interpreter that leads to it.
        for (const QString& identifier : *table) {
            EXPECT_TRUE(known.contains(identifier)) << identifier.toStdString();
            produced.insert(identifier);
        }
    }
    // The loop shows that no entry names an unknown language; this equality adds the other
    // direction, that each of the 35 can be reached through some table.
    EXPECT_EQ(produced, known);
}

TEST(SyntaxLanguage, DisplayNames)
{
    EXPECT_EQ(SyntaxLanguage::displayName(std::nullopt), QStringLiteral("Plain Text"));
    EXPECT_EQ(SyntaxLanguage::displayName(QStringLiteral("bash")), QStringLiteral("Shell"));
    EXPECT_EQ(SyntaxLanguage::displayName(QStringLiteral("xml")), QStringLiteral("HTML / XML"));
    EXPECT_EQ(SyntaxLanguage::displayName(QStringLiteral("csharp")), QStringLiteral("C#"));
    // An unknown identifier is shown as it is; Plain Text is kept for the absence of one.
    EXPECT_EQ(SyntaxLanguage::displayName(QStringLiteral("fortran")), QStringLiteral("fortran"));
}

TEST(SyntaxLanguage, ChoicesCompareByCaseAndIdentifier)
{
    using Choice = SyntaxLanguage::Choice;
    EXPECT_EQ(Choice::plainText(), Choice::plainText());
    EXPECT_EQ(Choice::language(QStringLiteral("go")), Choice::language(QStringLiteral("go")));
    EXPECT_NE(Choice::language(QStringLiteral("go")), Choice::language(QStringLiteral("rust")));
    // Plain text is a case of its own, so it differs from a choice that holds a language.
    EXPECT_NE(Choice::language(QStringLiteral("go")), Choice::plainText());
    EXPECT_TRUE(Choice::plainText().isPlainText());
    EXPECT_EQ(Choice::language(QStringLiteral("go")).identifier(), QStringLiteral("go"));
}

TEST(SyntaxLanguage, PathPartsFollowFileNameRules)
{
    EXPECT_EQ(SyntaxLanguage::lastPathComponent(QStringLiteral("/a/b.txt")), QStringLiteral("b.txt"));
    EXPECT_EQ(SyntaxLanguage::lastPathComponent(QStringLiteral("/a/b/")), QStringLiteral("b"));
    EXPECT_EQ(SyntaxLanguage::lastPathComponent(QStringLiteral("b")), QStringLiteral("b"));
    // A leading dot starts a hidden file's name, not an extension, so .zshrc has to be found by
    // its whole name. A dot in a folder name does not count either. The case of GZ is kept here,
    // while detection ignores it: README.MD is still markdown.
    EXPECT_EQ(SyntaxLanguage::pathExtension(QStringLiteral("/a/.zshrc")), QString());
    EXPECT_EQ(SyntaxLanguage::pathExtension(QStringLiteral("/a.d/file")), QString());
    EXPECT_EQ(SyntaxLanguage::pathExtension(QStringLiteral("/a/x.tar.GZ")), QStringLiteral("GZ"));
}
