#pragma once

// Every test of a binary runs in one process and starts from the same clean
// state: its own empty HOME and XDG folders, an empty settings suite, no
// window left open, no scripted prompts or desktop, and no event left
// pending from the test before. The test main does what the platform layer
// can; a library above it adds its own steps (caches, stores) here.

namespace morwick::test {

using ResetStep = void (*)();

// Registers a step that runs before every test, after the settings have been
// emptied. Returns true, so that a file can register from a static
// initialiser: `const bool registered = addResetStep(&resetCaches);`.
bool addResetStep(ResetStep step);

} // namespace morwick::test
