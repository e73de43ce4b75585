// The one main of every test binary: a QApplication on the offscreen
// platform, unit-test mode for the settings store, and HOME and the XDG
// folders moved to a fresh temporary folder, so that no test reads or writes
// the user's files.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdlib>

// The sanitizers' defaults; variables in the environment still override them.
extern "C" const char* __lsan_default_options()
{
    return "suppressions=" MORWICK_LSAN_SUPPRESSIONS ":print_suppressions=0";
}

extern "C" const char* __ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1";
}

int main(int argc, char** argv)
{
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/morwick-test-XXXXXX"));
    if (!home.isValid())
        return 2;
    const QByteArray root = home.path().toUtf8();
    const auto setFolder = [&root](const char* variable, const char* sub) {
        const QByteArray path = root + sub;
        QDir().mkpath(QString::fromUtf8(path));
        qputenv(variable, path);
    };
    setFolder("HOME", "");
    setFolder("XDG_CONFIG_HOME", "/.config");
    setFolder("XDG_DATA_HOME", "/.local/share");
    setFolder("XDG_CACHE_HOME", "/.cache");
    setFolder("XDG_STATE_HOME", "/.local/state");
    setFolder("XDG_RUNTIME_DIR", "/run");
    QFile::setPermissions(QString::fromUtf8(root + "/run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XCTestConfigurationFilePath", root + "/unit-tests");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication::setApplicationName(QStringLiteral("Morwick"));
    QApplication::setOrganizationName(QStringLiteral("Morwick"));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
