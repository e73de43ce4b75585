#pragma once

#include <QCoreApplication>

#include <utility>

namespace morwick {

// The one object of T in the process, made by `make` on first use and
// deleted by the application's destructor: its post routines run while
// everything is still in place, before the process tears down its statics
// (a worker thread must be stopped by then).
template <class T>
class ApplicationSingleton {
public:
    template <class Make>
    static T& get(Make make)
    {
        static T* const instance = [&make] {
            s_current = make();
            qAddPostRoutine([] { delete std::exchange(s_current, nullptr); });
            return s_current;
        }();
        return *instance;
    }

    // The object while it lives: none before its first use or once the
    // application has gone.
    static T* existing() { return s_current; }

private:
    static inline T* s_current = nullptr;
};

} // namespace morwick
