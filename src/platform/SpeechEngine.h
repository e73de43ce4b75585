#pragma once

#include <QString>

#include <functional>

namespace morwick {

// One engine of the system's speech service, as the speech module makes it
// (see SpeechModule): made, used and deleted on one thread, the one whose
// event loop delivers its reports.
class SpeechEngine {
public:
    enum class State { ready, speaking, paused, error };

    SpeechEngine() = default;
    virtual ~SpeechEngine() = default;
    SpeechEngine(const SpeechEngine&) = delete;
    SpeechEngine& operator=(const SpeechEngine&) = delete;

    // The engine's name, as the speech service lists it.
    virtual QString name() const = 0;
    virtual State state() const = 0;
    // Whether it started without missing anything (a sound output, say).
    virtual bool startedCleanly() const = 0;
    // Why it failed or what it misses; empty when nothing.
    virtual QString errorString() const = 0;
    virtual void say(const QString& text) = 0;
    // Stops at once, output included.
    virtual void stop() = 0;

    // Each new state, on the engine's thread.
    std::function<void(State)> onStateChanged;
};

} // namespace morwick
