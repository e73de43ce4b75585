#pragma once

#include "platform/SpeechEngine.h"
#include "platform/SideModule.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace morwick {

// Qt's speech module and the engines it loads live in a module of our own
// beside the application binary, opened the first time speech is asked
// about: linked, the speech library would be loaded and bound before every
// launch, which never needs it. Any thread; the module stays open for the
// life of the process.
class SpeechModule final {
public:
    // The module in the application binary's folder.
    static SpeechModule& shared();
    // The module in `folder`.
    explicit SpeechModule(QString folder);
    SpeechModule(const SpeechModule&) = delete;
    SpeechModule& operator=(const SpeechModule&) = delete;

    // The engines the system has; none when the module cannot be opened.
    QStringList availableEngines();
    // The engine `name`, started, or null when the module cannot be opened
    // (errorString() then says why). Used and deleted on the calling thread.
    std::unique_ptr<SpeechEngine> makeEngine(const QString& name);
    // Why the engine `name` would find no sound output if it were made now,
    // for an engine that plays through this process's own sound output and
    // would keep that answer for good; empty when it would find one, when
    // it plays through a server of its own, or when the module cannot be
    // opened. May wait on the sound server, within a bound.
    QString soundOutputProblem(const QString& name);

    // Why the module could not be opened; empty while it was not tried or opened.
    QString errorString() const { return m_module.errorString(); }
    // The module's file name and its full path.
    static QString fileName();
    QString filePath() const { return m_module.filePath(); }

    using EngineList = QStringList (*)();
    using EngineFactory = SpeechEngine* (*)(const QString& name);
    using SoundOutputProblem = QString (*)(const QString& name);

private:
    SideModule m_module;
};

} // namespace morwick
