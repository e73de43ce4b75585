// The text a screen reader is given of a view with folds: each hidden run
// reads as a word in its place, offsets meet at every shown character, and
// the edits a reader is told, made in order on what it had, give what the
// view shows now.

#include "textview/ShownText.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <vector>

using namespace morwick;

namespace {

const QString word = ShownText::foldWord();

// "ab" + the word + "\nef": runs (2, 3) over "ab\ncd\nef" hide "\ncd".
const QString storage = QStringLiteral("ab\ncd\nef");
ShownText folded() { return ShownText({Range(2, 3)}); }

// Makes the told edits, in order, on `text`; a removal that does not match
// what is there is a failure.
struct Reader {
    QString text;
    void make(int at, QStringView removed, QStringView inserted)
    {
        ASSERT_GE(at, 0);
        ASSERT_LE(at + removed.size(), text.size()) << "told to remove past the end";
        ASSERT_EQ(QStringView(text).mid(at, removed.size()), removed) << "told to remove what is not there";
        text.replace(at, removed.size(), inserted.toString());
    }
    ShownText::Edit edit()
    {
        return [this](int at, QStringView removed, QStringView inserted) { make(at, removed, inserted); };
    }
};

} // namespace

TEST(ShownText, WithoutRunsItIsTheStorage)
{
    const ShownText plain;
    EXPECT_TRUE(plain.isPlain());
    EXPECT_EQ(plain.length(8), 8);
    EXPECT_EQ(plain.text(storage, 0, 8), storage);
    EXPECT_EQ(plain.text(storage, 3, 5), QStringLiteral("cd"));
    for (int i = 0; i <= 8; ++i) {
        EXPECT_EQ(plain.shown(i), i);
        EXPECT_EQ(plain.stored(i), i);
    }
    // A view of the storage itself, nothing copied.
    QString buffer;
    EXPECT_EQ(plain.text(storage, 1, 4, buffer).data(), storage.constData() + 1);
}

TEST(ShownText, AFoldReadsAsItsWordInItsPlace)
{
    const ShownText shown = folded();
    EXPECT_EQ(shown.text(storage, 0, shown.length(8)), QStringLiteral("ab") + word + QStringLiteral("\nef"));
    EXPECT_EQ(shown.length(8), 8 - 3 + int(word.size()));
    EXPECT_EQ(shown.word(0), Range(2, int(word.size())));
    // Part of the word, and text either side.
    EXPECT_EQ(shown.text(storage, 1, 4), QStringLiteral("b") + word.left(2));
    EXPECT_EQ(shown.text(storage, 3, 2 + int(word.size()) + 2), word.mid(1) + QStringLiteral("\ne"));
}

struct OffsetCase {
    const char* name;
    int storage;
    int shown;
    int shownToWordEnd;
};

class ShownOffsets : public testing::TestWithParam<OffsetCase> {};

TEST_P(ShownOffsets, MeetAtShownCharactersAndAtTheWord)
{
    const ShownText shown = folded();
    EXPECT_EQ(shown.shown(GetParam().storage), GetParam().shown);
    EXPECT_EQ(shown.shown(GetParam().storage, true), GetParam().shownToWordEnd);
}

const int w = int(ShownText::foldWord().size());

INSTANTIATE_TEST_SUITE_P(
    ShownText, ShownOffsets,
    testing::Values(OffsetCase{"before_the_fold", 1, 1, 1}, OffsetCase{"at_the_folds_start", 2, 2, 2},
                    OffsetCase{"inside_goes_to_the_word", 3, 2, 2 + w}, OffsetCase{"inside_later", 4, 2, 2 + w},
                    OffsetCase{"the_end_is_after_the_word", 5, 2 + w, 2 + w},
                    OffsetCase{"after_the_fold_moves_by_the_word", 7, 4 + w, 4 + w}),
    [](const testing::TestParamInfo<OffsetCase>& info) { return info.param.name; });

TEST(ShownText, ShownOffsetsGoBackToTheStorage)
{
    const ShownText shown = folded();
    EXPECT_EQ(shown.stored(0), 0);
    EXPECT_EQ(shown.stored(2), 2); // the word's start is the fold's
    EXPECT_EQ(shown.stored(3), 2); // inside the word: the fold's start
    EXPECT_EQ(shown.stored(3, true), 5); // or its end
    EXPECT_EQ(shown.stored(2 + w), 5); // after the word: the fold's end
    EXPECT_EQ(shown.stored(4 + w), 7);
    EXPECT_EQ(shown.stored(Range(1, 2)), Range::fromBounds(1, 5)); // a range that ends in the word takes the fold
    EXPECT_EQ(shown.shown(Range(1, 2)), Range::fromBounds(1, 2 + w)); // a range that ends in the fold takes the word
    EXPECT_EQ(shown.wordAt(2), std::optional<size_t>(0));
    EXPECT_EQ(shown.wordAt(1 + w), std::optional<size_t>(0));
    EXPECT_EQ(shown.wordAt(2 + w), std::nullopt);
    EXPECT_EQ(shown.between(1, 8), Range(0, 2));
    EXPECT_EQ(shown.between(2 + w, 8), Range::fromBounds(2 + w, shown.length(8)));
}

// Every shown character not in a word is the storage character it meets,
// over texts with several folds.
TEST(ShownText, EachShownCharacterIsTheStoragesCharacterItMeets)
{
    QRandomGenerator random(7);
    for (int round = 0; round < 200; ++round) {
        QString text;
        const int n = int(random.bounded(1, 60));
        for (int i = 0; i < n; ++i)
            text += QChar(u'a' + char16_t(random.bounded(26)));
        std::vector<Range> runs;
        for (int at = int(random.bounded(0, 4)); at < n;) {
            const int len = int(random.bounded(1, 8));
            if (at + len > n)
                break;
            runs.push_back(Range(at, len));
            at += len + 1 + int(random.bounded(0, 6));
        }
        const ShownText shown(runs);
        const QString all = shown.text(text, 0, shown.length(n));
        ASSERT_EQ(all.size(), shown.length(n));
        for (int s = 0; s < shown.length(n); ++s) {
            if (shown.wordAt(s))
                continue;
            ASSERT_EQ(all[s], text[shown.stored(s)]) << round << " at " << s;
            ASSERT_EQ(shown.shown(shown.stored(s)), s) << round << " at " << s;
        }
        for (int a = 0; a <= shown.length(n); a += 3) {
            for (int b = a; b <= shown.length(n); b += 5)
                ASSERT_EQ(shown.text(text, a, b), all.mid(a, b - a)) << round << " " << a << "-" << b;
        }
    }
}

TEST(ShownText, AFoldMadeOrOpenedIsToldAsTheTextAndTheWordTradingPlaces)
{
    Reader reader{storage};
    ShownText::tellRunChanges(storage, ShownText(), folded(), reader.edit());
    EXPECT_EQ(reader.text, QStringLiteral("ab") + word + QStringLiteral("\nef"));
    ShownText::tellRunChanges(storage, folded(), ShownText(), reader.edit());
    EXPECT_EQ(reader.text, storage);
    // Nothing changed: nothing told.
    int told = 0;
    ShownText::tellRunChanges(storage, folded(), folded(), [&told](int, QStringView, QStringView) { ++told; });
    EXPECT_EQ(told, 0);
}

TEST(ShownText, AnOuterFoldOverAnInnerOneIsOneReplacement)
{
    const QString text = QStringLiteral("a\n b\n  c\n d\ne");
    const ShownText inner({Range(4, 4)});  // " b" hides "\n  c"
    const ShownText outer({Range(1, 10)}); // "a" hides everything to " d"
    std::vector<QString> edits;
    Reader reader{inner.text(text, 0, inner.length(int(text.size())))};
    ShownText::tellRunChanges(text, inner, outer, [&](int at, QStringView removed, QStringView inserted) {
        edits.push_back(QStringLiteral("%1 -%2 +%3").arg(at).arg(removed.toString(), inserted.toString()));
        reader.make(at, removed, inserted);
    });
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(reader.text, outer.text(text, 0, outer.length(int(text.size()))));
    EXPECT_EQ(reader.text, QStringLiteral("a") + word + QStringLiteral("\ne"));
}

TEST(ShownText, WithoutRunsAStorageChangeIsToldPieceByPiece)
{
    // "abcdef" → "aXcdY": b → X, ef → Y.
    TextChange change = TextChange::fromEdits({TextEdit{Range(1, 1), QStringLiteral("X")},
                                                TextEdit{Range(4, 2), QStringLiteral("Y")}});
    change.removed = {QStringLiteral("b"), QStringLiteral("ef")};
    QStringList told;
    ShownText::tellStorageChange(QStringLiteral("aXcdY"), change, ShownText(), ShownText(),
                                 [&told](int at, QStringView removed, QStringView inserted) {
                                     told << QStringLiteral("%1 -%2 +%3").arg(at).arg(removed.toString(), inserted.toString());
                                 });
    EXPECT_EQ(told.join(QLatin1Char('|')), QStringLiteral("1 -b +X|4 -ef +Y"));
}

TEST(ShownText, AnEditAfterAFoldIsToldAfterItsWordAndOneInsideOpensItFirst)
{
    // After: "ab\ncd\nefZ", the fold kept.
    {
        TextChange change = TextChange::fromEdits({TextEdit{Range(8, 0), QStringLiteral("Z")}});
        change.removed = {QString()};
        Reader reader{folded().text(storage, 0, folded().length(8))};
        ShownText::tellStorageChange(QStringLiteral("ab\ncd\nefZ"), change, folded(), folded(), reader.edit());
        EXPECT_EQ(reader.text, QStringLiteral("ab") + word + QStringLiteral("\nefZ"));
    }
    // Inside: "ab\ncXd\nef", the fold dropped.
    {
        TextChange change = TextChange::fromEdits({TextEdit{Range(4, 0), QStringLiteral("X")}});
        change.removed = {QString()};
        QStringList told;
        Reader reader{folded().text(storage, 0, folded().length(8))};
        ShownText::tellStorageChange(QStringLiteral("ab\ncXd\nef"), change, folded(), ShownText(),
                                     [&](int at, QStringView removed, QStringView inserted) {
                                         told << QStringLiteral("%1 -%2 +%3").arg(at).arg(removed.toString(), inserted.toString());
                                         reader.make(at, removed, inserted);
                                     });
        EXPECT_EQ(reader.text, QStringLiteral("ab\ncXd\nef"));
        EXPECT_EQ(told.join(QLatin1Char('|')), QStringLiteral("2 -%1 +\ncd|4 - +X").arg(word));
    }
}

// Whatever the change and whatever the view hides before and after it, the
// reader that makes the told edits on what it had ends with what the view
// shows now, and never removes what it does not have.
TEST(ShownText, ToldEditsTurnTheOldShownTextIntoTheNewOne)
{
    QRandomGenerator random(11);
    const auto randomText = [&random](int n) {
        QString text;
        for (int i = 0; i < n; ++i)
            text += QChar(u'a' + char16_t(random.bounded(4)));
        return text;
    };
    const auto randomRuns = [&random](int n) {
        std::vector<Range> runs;
        for (int at = int(random.bounded(0, 5)); at < n;) {
            const int len = int(random.bounded(1, 7));
            if (at + len > n)
                break;
            if (random.bounded(3) != 0)
                runs.push_back(Range(at, len));
            at += len + 1 + int(random.bounded(0, 5));
        }
        return runs;
    };
    for (int round = 0; round < 2000; ++round) {
        const int n = int(random.bounded(0, 40));
        const QString before = randomText(n);
        QList<TextEdit> edits;
        std::vector<QString> removed;
        for (int at = int(random.bounded(0, 4)); at <= n;) {
            const int len = std::min(int(random.bounded(0, 5)), n - at);
            edits.append(TextEdit{Range(at, len), randomText(int(random.bounded(0, 4)))});
            removed.push_back(before.mid(at, len));
            at += len + 1 + int(random.bounded(0, 8));
        }
        if (edits.isEmpty())
            continue;
        TextChange change = TextChange::fromEdits(edits);
        change.removed = removed;
        QString after = before;
        for (qsizetype i = edits.size() - 1; i >= 0; --i)
            after.replace(edits[i].range.loc, edits[i].range.len, edits[i].replacement);
        const ShownText told(randomRuns(n));
        const ShownText now(randomRuns(int(after.size())));
        Reader reader{told.text(before, 0, told.length(n))};
        ShownText::tellStorageChange(after, change, told, now, reader.edit());
        if (testing::Test::HasFatalFailure())
            FAIL() << "round " << round;
        ASSERT_EQ(reader.text, now.text(after, 0, now.length(int(after.size())))) << "round " << round;
    }
}
