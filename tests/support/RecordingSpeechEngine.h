#pragma once

// Speech engines for tests, built into the test binary as plugins of Qt's
// speech module under two names of their own, so that a synthesizer makes
// them through QTextToSpeech as it makes the system's engines (on the thread
// it drives its engine from). They speak nothing: they record what they are
// handed and change state only when the test says, reporting each change on
// a later turn of their thread's event loop as a real engine does. What
// they record is read from the test's thread.

#include <QString>
#include <QStringList>

namespace morwick::test {

class RecordingSpeechEngine {
public:
    // The engines' names (functions: tables of tests are built before
    // this file's constants would be).
    static QString name();
    static QString secondName();

    // How an engine of that name starts: cleanly, ready but already
    // missing something (reporting `reason`), in the error state, never
    // (making it waits until the test lets it go, as a speech server that
    // does not answer), or cleanly but mute (it takes every text and never
    // says a word about it, as an engine without a sound output that keeps
    // its error to itself), or through the process's sound output (below).
    enum class Start { clean, readyWithError, error, neverAnswers, mute, throughTheProcessSoundOutput };
    static void setStart(const QString& engine, Start start, const QString& reason = {});

    // The process's own sound output, as the engines that start through it
    // find it: it connects to the sound server when the first of them is
    // made and keeps that answer for good (for the test: until the next
    // test). Made while the server was not running, they start ready but
    // missing their output, "No audio device available", and fail with that
    // as soon as they are handed a text. The server runs from each test's
    // start until the test says otherwise.
    static void setSoundServerRunning(bool running);
    static bool soundServerRunning();

    // Engines of that name made since the test began.
    static int made(const QString& engine = name());
    // The texts handed to the engines, in order, and the stops asked of the
    // engine made last.
    static QStringList said();
    static int stops();
    // Whether the engine reported speaking last (the report was delivered).
    static bool reportedSpeaking();

    // The engine made last finishes what it speaks and is ready again.
    static void finishPiece();
    // How many finishPiece() calls the engine made last has taken in: its
    // next piece may already be sounding, so this and not
    // reportedSpeaking() tells that a piece was finished.
    static int finishedPieces();
    // The engine made last fails with `reason`.
    static void fail(const QString& reason);
    // Engines being made that never answer.
    static int waitingToBeMade();
    // Lets every engine that never answers be made (also at each test's
    // start).
    static void letThemAnswer();
};

} // namespace morwick::test
