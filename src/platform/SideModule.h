#pragma once

#include <QString>

#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

namespace morwick {

// A module of our own built beside the application binary and opened the
// first time what it holds is needed, so that a launch loads none of the
// libraries it links. It is opened by its full path, never one of that name
// found elsewhere, and its functions are taken all or none. A module that
// cannot be opened is reported once on the standard error, and why is kept.
// Any thread; the module stays open for the life of the process.
class SideModule final {
public:
    // The module `fileName` in `folder`, holding `functions`; `contents`
    // names what they are, for the message when one is missing ("the
    // drawing reader").
    SideModule(QString folder, QString fileName, QString contents, const std::vector<const char*>& functions);
    SideModule(const SideModule&) = delete;
    SideModule& operator=(const SideModule&) = delete;

    // Opens the module the first time it is asked; whether it is open.
    bool open();
    // Whether it was opened (asking does not open it).
    bool isOpen() const;

    // The function `name` (one of the functions it was made with) once the
    // module is open; null before, or when it could not be opened.
    template <typename Function>
    Function function(const char* name) const
    {
        for (const auto& [known, address] : m_functions)
            if (std::strcmp(known, name) == 0)
                return reinterpret_cast<Function>(address);
        return nullptr;
    }

    // Why the module could not be opened; empty while it was not tried or opened.
    QString errorString() const;
    QString filePath() const;

private:
    const QString m_folder;
    const QString m_fileName;
    const QString m_contents;
    mutable std::mutex m_mutex;
    bool m_tried = false;
    bool m_open = false;
    QString m_error;
    // Written once, while the module opens, under the lock.
    std::vector<std::pair<const char*, void*>> m_functions;
};

} // namespace morwick
