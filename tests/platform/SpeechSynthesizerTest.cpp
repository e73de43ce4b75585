// The synthesizer over Qt's speech module: with the recording engines of the
// test binary (what it hands over, when, and what it does with the engine's
// states), and with the system's own engine where one is installed.

#include "platform/SpeechSynthesizer.h"
#include "support/RecordingSpeechEngine.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <functional>

using namespace morwick;
using morwick::test::RecordingSpeechEngine;

namespace {

QStringList trimmed(const QStringList& texts)
{
    QStringList result;
    for (const QString& text : texts)
        result << text.trimmed();
    return result;
}

class SpeechSynthesizerTest : public ::testing::Test {
protected:
    // The engine reported speaking the piece it was handed last; the test
    // then ends it.
    void finishPiece()
    {
        ASSERT_EVENTUALLY(RecordingSpeechEngine::reportedSpeaking());
        RecordingSpeechEngine::finishPiece();
        ASSERT_EVENTUALLY(!RecordingSpeechEngine::reportedSpeaking());
    }

    SpeechSynthesizer speech{{RecordingSpeechEngine::name()}};
    QSignalSpy speaking{&speech, &SpeechSynthesizer::speakingChanged};
    QSignalSpy failures{&speech, &SpeechSynthesizer::failed};
};

TEST_F(SpeechSynthesizerTest, MakesNoEngineUntilItFirstSpeaks)
{
    EXPECT_TRUE(speech.isAvailable());
    EXPECT_FALSE(speech.isSpeaking());
    EXPECT_EQ(RecordingSpeechEngine::made(), 0);
    EXPECT_TRUE(speech.engineName().isEmpty());
    speech.speak(QStringLiteral("Hello."));
    EXPECT_EQ(RecordingSpeechEngine::made(), 1);
    EXPECT_EQ(speech.engineName(), RecordingSpeechEngine::name());
    EXPECT_TRUE(speech.isSpeaking());
    EXPECT_EQ(speech.text(), QStringLiteral("Hello."));
    EXPECT_EQ(RecordingSpeechEngine::said(), QStringList{QStringLiteral("Hello.")});
    finishPiece();
    speech.speak(QStringLiteral("Again."));
    EXPECT_EQ(RecordingSpeechEngine::made(), 1) << "the engine is kept";
}

TEST_F(SpeechSynthesizerTest, HandsOnePieceAtATimeAndEndsAfterTheLast)
{
    speech.speak(QStringLiteral("First sentence. Second one?\n\nThird, after a blank line."));
    EXPECT_EQ(trimmed(RecordingSpeechEngine::said()), QStringList{QStringLiteral("First sentence.")});
    EXPECT_EQ(speech.piece(), QStringLiteral("First sentence. "));
    // Until the engine has finished a piece it is handed nothing else.
    QCoreApplication::processEvents();
    EXPECT_EQ(RecordingSpeechEngine::said().size(), 1);
    finishPiece();
    EXPECT_EQ(trimmed(RecordingSpeechEngine::said()),
              (QStringList{QStringLiteral("First sentence."), QStringLiteral("Second one?")}));
    finishPiece();
    EXPECT_EQ(RecordingSpeechEngine::said().size(), 3);
    EXPECT_EQ(RecordingSpeechEngine::said().last(), QStringLiteral("Third, after a blank line."));
    EXPECT_TRUE(speech.isSpeaking());
    finishPiece();
    EXPECT_FALSE(speech.isSpeaking());
    EXPECT_TRUE(speech.text().isEmpty());
    ASSERT_EQ(speaking.size(), 2);
    EXPECT_TRUE(speaking.at(0).at(0).toBool());
    EXPECT_FALSE(speaking.at(1).at(0).toBool());
    EXPECT_TRUE(failures.isEmpty());
}

TEST_F(SpeechSynthesizerTest, PassesOverPiecesWithNothingToSay)
{
    // More of them than are passed over in one turn of the event loop.
    QString text = QStringLiteral("Start.\n\n");
    for (int i = 0; i < 100; ++i)
        text += QStringLiteral("-----\n\n");
    text += QStringLiteral("End.\n\n});\n");
    speech.speak(text);
    finishPiece();
    ASSERT_EVENTUALLY(RecordingSpeechEngine::said().size() == 2);
    EXPECT_EQ(trimmed(RecordingSpeechEngine::said()), (QStringList{QStringLiteral("Start."), QStringLiteral("End.")}));
    finishPiece();
    EXPECT_FALSE(speech.isSpeaking());
}

TEST_F(SpeechSynthesizerTest, ATextWithNothingToSayEndsAtOnce)
{
    speech.speak(QStringLiteral("  ---\n"));
    EXPECT_FALSE(speech.isSpeaking());
    EXPECT_TRUE(RecordingSpeechEngine::said().isEmpty());
    EXPECT_TRUE(failures.isEmpty());
}

TEST_F(SpeechSynthesizerTest, StopEndsTheSpeechAndTheRestIsNeverHanded)
{
    speech.speak(QStringLiteral("One. Two. Three."));
    ASSERT_EVENTUALLY(RecordingSpeechEngine::reportedSpeaking());
    speech.stop();
    EXPECT_FALSE(speech.isSpeaking());
    EXPECT_TRUE(speech.text().isEmpty());
    EXPECT_EQ(RecordingSpeechEngine::stops(), 1);
    // The engine's own end of the piece it was stopped in changes nothing.
    ASSERT_EVENTUALLY(!RecordingSpeechEngine::reportedSpeaking());
    RecordingSpeechEngine::finishPiece();
    QCoreApplication::processEvents();
    EXPECT_EQ(RecordingSpeechEngine::said().size(), 1);
    speech.stop();
    EXPECT_EQ(RecordingSpeechEngine::stops(), 1) << "nothing to stop";
    EXPECT_EQ(speaking.size(), 2);
}

TEST_F(SpeechSynthesizerTest, SpeakingAgainWaitsForTheEngineToLeaveTheOldText)
{
    speech.speak(QStringLiteral("One. Two."));
    ASSERT_EVENTUALLY(RecordingSpeechEngine::reportedSpeaking());
    speech.speak(QStringLiteral("Three."));
    EXPECT_EQ(RecordingSpeechEngine::stops(), 1);
    EXPECT_EQ(speech.text(), QStringLiteral("Three."));
    // Still speaking "One." until the stop is reported.
    EXPECT_EQ(RecordingSpeechEngine::said().size(), 1);
    ASSERT_EVENTUALLY(RecordingSpeechEngine::said().size() == 2);
    EXPECT_EQ(trimmed(RecordingSpeechEngine::said()), (QStringList{QStringLiteral("One."), QStringLiteral("Three.")}));
    finishPiece();
    EXPECT_FALSE(speech.isSpeaking());
    EXPECT_EQ(speaking.size(), 2) << "one speech to the user: started, ended";
}

TEST_F(SpeechSynthesizerTest, AnEngineErrorEndsTheSpeechSaysWhyAndTheNextSpeechMakesANewEngine)
{
    speech.speak(QStringLiteral("One. Two."));
    ASSERT_EVENTUALLY(RecordingSpeechEngine::reportedSpeaking());
    RecordingSpeechEngine::fail(QStringLiteral("No audio device available"));
    ASSERT_EVENTUALLY(!speech.isSpeaking());
    ASSERT_EQ(failures.size(), 1);
    EXPECT_EQ(failures.at(0).at(0).toString(), QStringLiteral("No audio device available"));
    EXPECT_TRUE(speech.engineName().isEmpty());
    speech.speak(QStringLiteral("Three."));
    EXPECT_EQ(RecordingSpeechEngine::made(), 2);
    EXPECT_EQ(RecordingSpeechEngine::said().last(), QStringLiteral("Three."));
}

TEST_F(SpeechSynthesizerTest, ChangingTheEnginesStopsAndDropsTheEngine)
{
    speech.speak(QStringLiteral("One. Two."));
    speech.setEngines({RecordingSpeechEngine::secondName()});
    EXPECT_FALSE(speech.isSpeaking());
    EXPECT_TRUE(speech.engineName().isEmpty());
    speech.speak(QStringLiteral("Three."));
    EXPECT_EQ(speech.engineName(), RecordingSpeechEngine::secondName());
}

// ---- Which engine speaks

using Start = RecordingSpeechEngine::Start;

struct ChoiceRow {
    const char* name;
    QStringList engines;
    Start first;
    Start second;
    // The engine that speaks; empty: none, and `reason` is told.
    QString speaks;
    QString reason = {};
};

void PrintTo(const ChoiceRow& row, std::ostream* out) { *out << row.name; }

class SpeechEngineChoice : public ::testing::TestWithParam<ChoiceRow> {};

TEST_P(SpeechEngineChoice, IsTheFirstThatStartsCleanlyElseTheFirstThatStarts)
{
    const ChoiceRow& row = GetParam();
    RecordingSpeechEngine::setStart(RecordingSpeechEngine::name(), row.first, QStringLiteral("first is missing something"));
    RecordingSpeechEngine::setStart(RecordingSpeechEngine::secondName(), row.second,
                                    QStringLiteral("second is missing something"));
    SpeechSynthesizer speech(row.engines);
    QSignalSpy failures(&speech, &SpeechSynthesizer::failed);
    speech.speak(QStringLiteral("Hello."));
    EXPECT_EQ(speech.engineName(), row.speaks);
    EXPECT_EQ(speech.isSpeaking(), !row.speaks.isEmpty());
    if (row.speaks.isEmpty()) {
        ASSERT_EQ(failures.size(), 1);
        EXPECT_EQ(failures.at(0).at(0).toString(), row.reason);
        EXPECT_TRUE(RecordingSpeechEngine::said().isEmpty());
    } else {
        EXPECT_TRUE(failures.isEmpty());
        EXPECT_EQ(RecordingSpeechEngine::said(), QStringList{QStringLiteral("Hello.")});
    }
}

const QString first = RecordingSpeechEngine::name();
const QString second = RecordingSpeechEngine::secondName();
const QString missing = QStringLiteral("morwick-no-such-engine");

INSTANTIATE_TEST_SUITE_P(
    Table, SpeechEngineChoice,
    ::testing::Values(
        ChoiceRow{"the_first_listed", {first, second}, Start::clean, Start::clean, first},
        ChoiceRow{"an_engine_not_installed_is_passed_over", {missing, second}, Start::clean, Start::clean, second},
        ChoiceRow{"an_engine_in_error_is_passed_over", {first, second}, Start::error, Start::clean, second},
        ChoiceRow{"one_missing_something_gives_way_to_a_clean_one", {first, second}, Start::readyWithError,
                  Start::clean, second},
        ChoiceRow{"one_missing_something_speaks_when_no_other_starts", {first, second}, Start::readyWithError,
                  Start::error, first},
        ChoiceRow{"none_starts", {first, second}, Start::error, Start::error, QString(),
                  QStringLiteral("first is missing something")},
        ChoiceRow{"none_installed", {missing}, Start::clean, Start::clean, QString(),
                  QStringLiteral("No speech engine is installed.")}),
    [](const ::testing::TestParamInfo<ChoiceRow>& info) { return std::string(info.param.name); });

TEST(SpeechSynthesizerEngines, AreAvailableOnlyWhenOneIsInstalled)
{
    EXPECT_FALSE(SpeechSynthesizer({QStringLiteral("morwick-no-such-engine")}).isAvailable());
    EXPECT_FALSE(SpeechSynthesizer(QStringList()).isAvailable());
    EXPECT_TRUE(SpeechSynthesizer({QStringLiteral("morwick-no-such-engine"), RecordingSpeechEngine::name()}).isAvailable());
    EXPECT_EQ(SpeechSynthesizer::preferredEngines(), (QStringList{QStringLiteral("flite"), QStringLiteral("speechd")}));
}

// ---- The system's engine

// Speaks a word through the application's first engine, Flite, to its end,
// then stops a long text and speaks again. Flite needs no service, so the
// test neither waits on a speech server the machine may run nor starts one.
// Skipped where Flite is not installed, or where it cannot speak (no sound
// output: it then stops with an error once it has made the sound of the
// first piece).
TEST(SystemSpeechEngine, SpeaksToTheEndStopsAndSpeaksAgain)
{
    SpeechSynthesizer speech({QStringLiteral("flite")});
    if (!speech.isAvailable())
        GTEST_SKIP() << "no speech engine of " << speech.engines().join(QStringLiteral(", ")).toStdString()
                     << " is installed";
    QSignalSpy failures(&speech, &SpeechSynthesizer::failed);
    QSignalSpy speaking(&speech, &SpeechSynthesizer::speakingChanged);
    QString engine;
    const auto skipOnFailure = [&] {
        return failures.isEmpty() ? std::string()
                                  : "the speech engine (" + (engine.isEmpty() ? QStringLiteral("none started") : engine).toStdString()
                + ") cannot speak here: " + failures.at(0).at(0).toString().toStdString();
    };
    speech.speak(QStringLiteral("Hello."));
    engine = speech.engineName();
    if (!skipOnFailure().empty())
        GTEST_SKIP() << skipOnFailure();
    EXPECT_EQ(speech.engineName(), QStringLiteral("flite"));
    EXPECT_EQ(speech.piece(), QStringLiteral("Hello."));
    ASSERT_TRUE(test::waitUntil([&] { return !speech.isSpeaking(); }, 60000)) << "a word took a minute";
    if (!skipOnFailure().empty())
        GTEST_SKIP() << skipOnFailure();
    EXPECT_EQ(speaking.size(), 2);

    speech.speak(QStringLiteral("This sentence is stopped before its end. So is this one."));
    speech.stop();
    EXPECT_FALSE(speech.isSpeaking());
    speech.speak(QStringLiteral("Again."));
    ASSERT_TRUE(test::waitUntil([&] { return !speech.isSpeaking(); }, 60000));
    EXPECT_TRUE(failures.isEmpty()) << skipOnFailure();
}

} // namespace
