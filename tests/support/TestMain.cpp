// The one main of every test binary: a QApplication on the offscreen
// platform in folders of its own (HOME, TMPDIR and every XDG folder in a
// temporary folder of the process, so the settings store and the session live at
// their usual paths, which are private here), no animation and no desktop
// display options, the pointer at the screen's origin, and a listener that
// gives every test a clean start (see TestReset.h), so that the tests of a
// binary pass in one process whatever their order.
#include "support/ByteNamedFiles.h"
#include "support/TestReset.h"

#include "platform/Appearance.h"
#include "platform/DefaultsStore.h"
#include "platform/NativePath.h"
#include "platform/Prompter.h"
#include "platform/SpeechSynthesizer.h"
#include "platform/Workspace.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDir>
#include <QPalette>
#include <QTemporaryDir>
#include <QWidget>

#include <cstdlib>
#include <memory>
#include <vector>

// The sanitizers' defaults; variables in the environment still override them.
extern "C" const char* __lsan_default_options()
{
    return "suppressions=" MORWICK_LSAN_SUPPRESSIONS ":print_suppressions=0";
}

extern "C" const char* __ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1";
}

namespace morwick::test {

namespace {

std::vector<ResetStep>& resetSteps()
{
    static std::vector<ResetStep> steps;
    return steps;
}

// Makes the folder and points the environment variable at it.
void setFolder(const char* variable, const QString& path)
{
    QDir().mkpath(path);
    qputenv(variable, path.toUtf8());
}

// Points HOME and the XDG folders into `root`, but for the config folder,
// which stays where the process began, beside the settings store that every
// test empties.
void useHome(const QString& root)
{
    setFolder("HOME", root);
    setFolder("XDG_DATA_HOME", root + QStringLiteral("/.local/share"));
    setFolder("XDG_CACHE_HOME", root + QStringLiteral("/.cache"));
    setFolder("XDG_STATE_HOME", root + QStringLiteral("/.local/state"));
    setFolder("XDG_RUNTIME_DIR", root + QStringLiteral("/run"));
    QFile::setPermissions(root + QStringLiteral("/run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Runs everything posted so far, deferred deletions included.
void drainEvents()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// Every test starts with the pointer at the screen's origin. Moving it to
// where it already is sends nothing, so a test that hovers over a point an
// earlier test left it on would wait for an event that never comes.
void parkPointer()
{
    QCursor::setPos(QPoint(0, 0));
    QCoreApplication::processEvents();
}

class CleanStart final : public ::testing::EmptyTestEventListener {
public:
    CleanStart(QString processRoot, QByteArray environmentBus)
        : m_processRoot(std::move(processRoot))
        , m_bus(std::move(environmentBus))
        , m_palette(QApplication::palette())
    {
    }

    void OnTestStart(const ::testing::TestInfo&) override
    {
        m_home = std::make_unique<QTemporaryDir>(m_processRoot + QStringLiteral("/test-XXXXXX"));
        useHome(m_home->path());
        if (m_bus.isNull())
            qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        else
            qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus);
        DefaultsStore::standard().clear();
        QApplication::setPalette(m_palette);
        Appearance::setAnimationsAllowed(false);
        QGuiApplication::clipboard()->clear();
        Prompter::setScript({});
        Workspace::resetDesktop();
        Appearance::setAccessibilityFlags({});
        Appearance::setAssistiveTechnologyActive(std::nullopt);
        // Nothing left speaking, and the system's engines to speak with.
        if (SpeechSynthesizer* speech = SpeechSynthesizer::existing()) {
            speech->stop();
            speech->setEngines(SpeechSynthesizer::preferredEngines());
        }
        for (ResetStep step : resetSteps())
            step();
    }

    void OnTestEnd(const ::testing::TestInfo&) override
    {
        // A window a test left open would take key events and timers into
        // the next test; it is hidden (its owner, if any, still deletes it).
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->isVisible())
                widget->hide();
        }
        parkPointer();
        drainEvents();
        Prompter::setScript({});
        // Qt removes by its file names, which cannot spell every name a test
        // makes (one it moved to the trash, say): the folder goes by its bytes.
        removeContents(NativePath::encode(m_home->path()));
        m_home.reset();
    }

private:
    QString m_processRoot;
    QByteArray m_bus;
    QPalette m_palette;
    std::unique_ptr<QTemporaryDir> m_home;
};

} // namespace

bool addResetStep(ResetStep step)
{
    resetSteps().push_back(step);
    return true;
}

} // namespace morwick::test

int main(int argc, char** argv)
{
    QTemporaryDir root(QDir::tempPath() + QStringLiteral("/morwick-test-XXXXXX"));
    if (!root.isValid())
        return 2;
    // The temporary folders the tests make live in the process's folder too,
    // which goes by its bytes at the end, with the names Qt cannot remove.
    const morwick::test::EmptiedAtEnd emptied{morwick::NativePath::encode(root.path())};
    morwick::test::setFolder("TMPDIR", root.path());
    // The settings store and anything made before the first test live in
    // the process's own folder; each test then gets a fresh one inside it.
    morwick::test::useHome(root.path());
    morwick::test::setFolder("XDG_CONFIG_HOME", root.path() + QStringLiteral("/.config"));
    // Folder metadata stays with the local files: no desktop metadata service
    // (which keeps its own records in the user's real data folder) hears of
    // the temporary folders.
    qputenv("GIO_USE_VFS", "local");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication::setApplicationName(QStringLiteral("Morwick"));
    QApplication::setOrganizationName(QStringLiteral("Morwick"));
    QApplication app(argc, argv);
    // The desktop's display options are never read: each test sets the ones
    // it needs (and starts with none).
    morwick::Appearance::setDisplayOptionsSource(morwick::Appearance::DisplayOptionsSource::fixed);
    ::testing::InitGoogleTest(&argc, argv);
    morwick::test::parkPointer();
    const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    ::testing::UnitTest::GetInstance()->listeners().Append(
        new morwick::test::CleanStart(root.path(), qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS") ? bus : QByteArray()));
    const int result = RUN_ALL_TESTS();
    // Written now, so that nothing is left to write into the removed folder
    // when the store goes at exit.
    morwick::DefaultsStore::standard().sync();
    return result;
}
