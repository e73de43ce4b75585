// The synthesizer over Qt's speech module: with the recording engines of the
// test binary (what it hands over, when, and what it does with the engine's
// states), and with the system's own engine where one is installed.

#include "platform/QtOneShotTimer.h"
#include "platform/SpeechEngineThread.h"
#include "platform/SpeechModule.h"
#include "platform/SpeechSynthesizer.h"
#include "support/ManualClock.h"
#include "support/RecordingSpeechEngine.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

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
        const int finished = RecordingSpeechEngine::finishedPieces();
        RecordingSpeechEngine::finishPiece();
        ASSERT_EVENTUALLY(RecordingSpeechEngine::finishedPieces() > finished);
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
    EXPECT_TRUE(speech.isSpeaking());
    EXPECT_EQ(speech.text(), QStringLiteral("Hello."));
    ASSERT_EVENTUALLY(RecordingSpeechEngine::said() == QStringList{QStringLiteral("Hello.")});
    EXPECT_EQ(RecordingSpeechEngine::made(), 1);
    EXPECT_EQ(speech.engineName(), RecordingSpeechEngine::name());
    finishPiece();
    speech.speak(QStringLiteral("Again."));
    ASSERT_EVENTUALLY(RecordingSpeechEngine::said().size() == 2);
    EXPECT_EQ(RecordingSpeechEngine::made(), 1) << "the engine is kept";
}

TEST_F(SpeechSynthesizerTest, HandsOnePieceAtATimeAndEndsAfterTheLast)
{
    speech.speak(QStringLiteral("First sentence. Second one?\n\nThird, after a blank line."));
    ASSERT_EVENTUALLY(!RecordingSpeechEngine::said().isEmpty());
    EXPECT_EQ(trimmed(RecordingSpeechEngine::said()), QStringList{QStringLiteral("First sentence.")});
    EXPECT_EQ(speech.piece(), QStringLiteral("First sentence. "));
    // Until the engine has finished a piece it is handed nothing else.
    QCoreApplication::processEvents();
    EXPECT_EQ(RecordingSpeechEngine::said().size(), 1);
    finishPiece();
    ASSERT_EVENTUALLY(RecordingSpeechEngine::said().size() == 2);
    EXPECT_EQ(trimmed(RecordingSpeechEngine::said()),
              (QStringList{QStringLiteral("First sentence."), QStringLiteral("Second one?")}));
    finishPiece();
    ASSERT_EVENTUALLY(RecordingSpeechEngine::said().size() == 3);
    EXPECT_EQ(RecordingSpeechEngine::said().last(), QStringLiteral("Third, after a blank line."));
    EXPECT_TRUE(speech.isSpeaking());
    finishPiece();
    ASSERT_EVENTUALLY(!speech.isSpeaking());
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
    ASSERT_EVENTUALLY(!speech.isSpeaking());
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
    ASSERT_EVENTUALLY(RecordingSpeechEngine::stops() == 1);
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
    EXPECT_EQ(speech.text(), QStringLiteral("Three."));
    ASSERT_EVENTUALLY(RecordingSpeechEngine::said().size() == 2);
    EXPECT_EQ(RecordingSpeechEngine::stops(), 1);
    EXPECT_EQ(trimmed(RecordingSpeechEngine::said()), (QStringList{QStringLiteral("One."), QStringLiteral("Three.")}));
    finishPiece();
    ASSERT_EVENTUALLY(!speech.isSpeaking());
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
    ASSERT_EVENTUALLY(RecordingSpeechEngine::said().size() == 2);
    EXPECT_EQ(RecordingSpeechEngine::made(), 2);
    EXPECT_EQ(RecordingSpeechEngine::said().last(), QStringLiteral("Three."));
}

// An engine that plays through the process's own sound output, made while
// the sound server is away, would lack that output for good. It is not
// made then; once the server is back, the next speech makes it and it
// speaks, without a relaunch.
TEST_F(SpeechSynthesizerTest, ASoundServerStartedAfterSpeechFailedIsUsedByTheNextSpeech)
{
    const QString away = QStringLiteral("The sound server is away.");
    RecordingSpeechEngine::setStart(RecordingSpeechEngine::name(), RecordingSpeechEngine::Start::throughTheProcessSoundOutput);
    speech.setSoundOutputCheck([away](const QString& engine) {
        return engine == RecordingSpeechEngine::name() && !RecordingSpeechEngine::soundServerRunning() ? away : QString();
    });
    RecordingSpeechEngine::setSoundServerRunning(false);
    speech.speak(QStringLiteral("Hello."));
    ASSERT_EVENTUALLY(!speech.isSpeaking());
    ASSERT_EQ(failures.size(), 1);
    EXPECT_EQ(failures.at(0).at(0).toString(), away);
    EXPECT_EQ(RecordingSpeechEngine::made(), 0);

    RecordingSpeechEngine::setSoundServerRunning(true);
    speech.speak(QStringLiteral("Again."));
    ASSERT_EVENTUALLY(RecordingSpeechEngine::reportedSpeaking() || failures.size() > 1);
    EXPECT_EQ(failures.size(), 1) << failures.last().at(0).toString().toStdString();
    EXPECT_EQ(RecordingSpeechEngine::said(), QStringList{QStringLiteral("Again.")});
    EXPECT_EQ(speech.engineName(), RecordingSpeechEngine::name());
    finishPiece();
    ASSERT_EVENTUALLY(!speech.isSpeaking());
    EXPECT_EQ(failures.size(), 1);
}

// Meanwhile the next engine, which plays through a server of its own, speaks.
TEST_F(SpeechSynthesizerTest, AnEngineWithoutItsSoundServerGivesWayToTheNext)
{
    RecordingSpeechEngine::setStart(RecordingSpeechEngine::name(), RecordingSpeechEngine::Start::throughTheProcessSoundOutput);
    speech.setEngines({RecordingSpeechEngine::name(), RecordingSpeechEngine::secondName()});
    speech.setSoundOutputCheck([](const QString& engine) {
        return engine == RecordingSpeechEngine::name() && !RecordingSpeechEngine::soundServerRunning()
            ? QStringLiteral("The sound server is away.")
            : QString();
    });
    RecordingSpeechEngine::setSoundServerRunning(false);
    speech.speak(QStringLiteral("Hello."));
    ASSERT_EVENTUALLY(RecordingSpeechEngine::reportedSpeaking() || !failures.isEmpty());
    EXPECT_TRUE(failures.isEmpty());
    EXPECT_EQ(speech.engineName(), RecordingSpeechEngine::secondName());
    EXPECT_EQ(RecordingSpeechEngine::made(RecordingSpeechEngine::name()), 0);
}

TEST_F(SpeechSynthesizerTest, ChangingTheEnginesStopsAndDropsTheEngine)
{
    speech.speak(QStringLiteral("One. Two."));
    speech.setEngines({RecordingSpeechEngine::secondName()});
    EXPECT_FALSE(speech.isSpeaking());
    EXPECT_TRUE(speech.engineName().isEmpty());
    speech.speak(QStringLiteral("Three."));
    ASSERT_EVENTUALLY(speech.engineName() == RecordingSpeechEngine::secondName());
}

// ---- Engines that do not answer

// Lets the engines that never answer go should the synthesizer have waited
// for one itself: a synthesizer that holds its caller would otherwise hold
// the test for good. Only a failing test needs it, and it says whether it
// had to.
class UnlessTheCallerReturns {
public:
    UnlessTheCallerReturns()
        : m_guard([this] {
            std::unique_lock lock(m_mutex);
            if (!m_returned.wait_for(lock, std::chrono::seconds(30), [this] { return m_done; })) {
                m_hadToLetThemAnswer = true;
                RecordingSpeechEngine::letThemAnswer();
            }
        })
    {
    }
    ~UnlessTheCallerReturns() { returned(); }
    // Whether the caller had not returned in time and the engines were let
    // go.
    bool hadToLetThemAnswer()
    {
        std::lock_guard lock(m_mutex);
        return m_hadToLetThemAnswer;
    }
    void returned()
    {
        {
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_returned.notify_all();
        if (m_guard.joinable())
            m_guard.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_returned;
    bool m_done = false;
    bool m_hadToLetThemAnswer = false;
    std::thread m_guard;
};

class SpeechEngineAnswers : public SpeechSynthesizerTest {
protected:
    void SetUp() override { speech.setTimers(clock.timers()); }
    void TearDown() override
    {
        // No engine thread outlives the test, nor a timer its clock.
        speech.setEngines({});
        speech.setTimers(QtOneShotTimer::make);
        RecordingSpeechEngine::letThemAnswer();
        ASSERT_EVENTUALLY(SpeechEngineThread::running() == 0);
    }

    test::ManualClock clock;
};

TEST_F(SpeechEngineAnswers, AnEngineThatNeverStartsHoldsNobodyAndEndsInTheAlertOfAFailure)
{
    RecordingSpeechEngine::setStart(RecordingSpeechEngine::name(), RecordingSpeechEngine::Start::neverAnswers);
    UnlessTheCallerReturns guard;
    speech.speak(QStringLiteral("Hello."));
    guard.returned();
    ASSERT_EVENTUALLY(RecordingSpeechEngine::waitingToBeMade() == 1);
    EXPECT_TRUE(speech.isSpeaking());
    clock.advance(SpeechSynthesizer::answerTimeoutMs - 1);
    QCoreApplication::processEvents();
    EXPECT_TRUE(failures.isEmpty());
    EXPECT_TRUE(speech.isSpeaking());
    clock.advance(1);
    ASSERT_EQ(failures.size(), 1);
    EXPECT_EQ(failures.at(0).at(0).toString(), QStringLiteral("The speech engine did not answer."));
    EXPECT_FALSE(speech.isSpeaking());
    EXPECT_EQ(speaking.size(), 2);

    // Once it answers at last, nobody hears of it; the next speech makes an
    // engine of its own.
    RecordingSpeechEngine::setStart(RecordingSpeechEngine::name(), RecordingSpeechEngine::Start::clean);
    RecordingSpeechEngine::letThemAnswer();
    speech.speak(QStringLiteral("Again."));
    ASSERT_EVENTUALLY(RecordingSpeechEngine::said() == QStringList{QStringLiteral("Again.")});
    // The first, let go on its own thread, may be counted after the second.
    ASSERT_EVENTUALLY(RecordingSpeechEngine::made() == 2);
    EXPECT_EQ(failures.size(), 1);
}

// An engine that takes its text and never says a word about it (no sound
// output, and it keeps its error to itself) ends in the same alert.
TEST_F(SpeechEngineAnswers, AnEngineThatNeverBeginsItsPieceEndsInTheAlertAndStopsBeingSpoken)
{
    RecordingSpeechEngine::setStart(RecordingSpeechEngine::name(), RecordingSpeechEngine::Start::mute);
    speech.speak(QStringLiteral("Hello. World."));
    ASSERT_EVENTUALLY(RecordingSpeechEngine::said() == QStringList{QStringLiteral("Hello. ")});
    EXPECT_TRUE(speech.isSpeaking());
    clock.advance(SpeechSynthesizer::answerTimeoutMs);
    ASSERT_EQ(failures.size(), 1);
    EXPECT_EQ(failures.at(0).at(0).toString(), QStringLiteral("The speech engine did not answer."));
    EXPECT_FALSE(speech.isSpeaking());
    EXPECT_TRUE(speech.engineName().isEmpty()) << "the next speech makes a new engine";
}

TEST_F(SpeechEngineAnswers, AnEngineThatAnswersSoonerIsNeverCutShort)
{
    speech.speak(QStringLiteral("Hello. World."));
    ASSERT_EVENTUALLY(speech.isSounding());
    // Sounding, a piece may take as long as it takes.
    clock.advance(10 * SpeechSynthesizer::answerTimeoutMs);
    EXPECT_TRUE(failures.isEmpty());
    finishPiece();
    ASSERT_EVENTUALLY(RecordingSpeechEngine::said().size() == 2);
    clock.advance(SpeechSynthesizer::answerTimeoutMs - 1);
    ASSERT_EVENTUALLY(speech.isSounding());
    finishPiece();
    ASSERT_EVENTUALLY(!speech.isSpeaking());
    clock.advance(10 * SpeechSynthesizer::answerTimeoutMs);
    EXPECT_TRUE(failures.isEmpty());
}

TEST_F(SpeechEngineAnswers, StoppingWhileTheEngineStartsEndsAtOnceWithoutAnAlert)
{
    RecordingSpeechEngine::setStart(RecordingSpeechEngine::name(), RecordingSpeechEngine::Start::neverAnswers);
    speech.speak(QStringLiteral("Hello."));
    ASSERT_EVENTUALLY(RecordingSpeechEngine::waitingToBeMade() == 1);
    speech.stop();
    EXPECT_FALSE(speech.isSpeaking());
    clock.advance(10 * SpeechSynthesizer::answerTimeoutMs);
    RecordingSpeechEngine::letThemAnswer();
    ASSERT_EVENTUALLY(RecordingSpeechEngine::made() == 1);
    QCoreApplication::processEvents();
    EXPECT_TRUE(failures.isEmpty());
    EXPECT_TRUE(RecordingSpeechEngine::said().isEmpty()) << "a stopped text is never handed over";
}

// Going (as the application quits), a synthesizer whose engine never answers
// does not wait for the engine to answer (only within its bound for the
// thread to end), and the engine's thread ends once the engine lets it go.
TEST(SpeechSynthesizerGoing, WaitsForAnEngineThatNeverAnswersNoLongerThanItsBound)
{
    RecordingSpeechEngine::setStart(RecordingSpeechEngine::name(), RecordingSpeechEngine::Start::neverAnswers);
    auto speech = std::make_unique<SpeechSynthesizer>(QStringList{RecordingSpeechEngine::name()});
    speech->speak(QStringLiteral("Hello."));
    ASSERT_EVENTUALLY(RecordingSpeechEngine::waitingToBeMade() == 1);
    UnlessTheCallerReturns guard;
    speech.reset();
    guard.returned();
    EXPECT_FALSE(guard.hadToLetThemAnswer()) << "going waited for the engine";
    EXPECT_EQ(SpeechEngineThread::running(), 1);
    RecordingSpeechEngine::letThemAnswer();
    ASSERT_EVENTUALLY(SpeechEngineThread::running() == 0);
    EXPECT_EQ(RecordingSpeechEngine::made(), 1);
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
    if (row.speaks.isEmpty()) {
        ASSERT_EVENTUALLY(!speech.isSpeaking());
        EXPECT_TRUE(speech.engineName().isEmpty());
        ASSERT_EQ(failures.size(), 1);
        EXPECT_EQ(failures.at(0).at(0).toString(), row.reason);
        EXPECT_TRUE(RecordingSpeechEngine::said().isEmpty());
    } else {
        ASSERT_EVENTUALLY(!RecordingSpeechEngine::said().isEmpty());
        EXPECT_EQ(speech.engineName(), row.speaks);
        EXPECT_TRUE(speech.isSpeaking());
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

// Flite plays through the process's own sound output, which finds the sound
// server once: it is made only while the server answers. Here the server
// the user's settings name is a socket nobody listens on.
TEST(SystemSoundOutput, AnEngineOfTheProcessSoundOutputIsNotMadeWhileTheServerDoesNotAnswer)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QByteArray saved = qgetenv("PULSE_SERVER");
    const bool wasSet = qEnvironmentVariableIsSet("PULSE_SERVER");
    qputenv("PULSE_SERVER", "unix:" + QFile::encodeName(folder.filePath(QStringLiteral("nobody"))));
    SpeechModule& module = SpeechModule::shared();
    const QString flite = module.soundOutputProblem(QStringLiteral("flite"));
    const QString speechd = module.soundOutputProblem(QStringLiteral("speechd"));
    if (wasSet)
        qputenv("PULSE_SERVER", saved);
    else
        qunsetenv("PULSE_SERVER");
    if (!module.errorString().isEmpty())
        GTEST_SKIP() << "the speech module cannot be opened: " << module.errorString().toStdString();
    EXPECT_EQ(flite, QStringLiteral("The sound server can’t be reached."));
    EXPECT_TRUE(speechd.isEmpty()) << "speech-dispatcher plays through its own server";
}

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
    ASSERT_TRUE(test::waitUntil([&] { return !speech.engineName().isEmpty() || !failures.isEmpty(); }, 60000))
        << "the engine took a minute to start";
    engine = speech.engineName();
    if (!skipOnFailure().empty())
        GTEST_SKIP() << skipOnFailure();
    EXPECT_EQ(speech.engineName(), QStringLiteral("flite"));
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
