#pragma once

#include <QByteArray>

#include <optional>

namespace morwick::test {

// An environment variable set, or removed, for the life of the object; it
// gets its former value (or absence) back after.
class ScopedVariable final {
public:
    // Sets `name` to `value`, or removes it when `value` is none.
    ScopedVariable(const char* name, std::optional<QByteArray> value)
        : m_name(name)
    {
        if (qEnvironmentVariableIsSet(name))
            m_former = qgetenv(name);
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    ~ScopedVariable()
    {
        if (m_former)
            qputenv(m_name, *m_former);
        else
            qunsetenv(m_name);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* m_name;
    std::optional<QByteArray> m_former;
};

} // namespace morwick::test
