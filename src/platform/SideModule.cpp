/*
 * Loads a library by its full path and looks up a fixed list of functions in it, all under one
 * lock. open() does the work on its first call; the outcome, good or bad, answers each later call.
 */
#include "platform/SideModule.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace morwick {

SideModule::SideModule(QString folder, QString fileName, QString contents, const std::vector<const char*>& functions)
    : m_folder(std::move(folder))
    , m_fileName(std::move(fileName))
    , m_contents(std::move(contents))
{
    m_functions.reserve(functions.size());
    for (const char* name : functions)
        m_functions.emplace_back(name, nullptr);
}

QString SideModule::filePath() const
{
    return QDir(m_folder).filePath(m_fileName);
}

bool SideModule::open()
{
    std::lock_guard lock(m_mutex);
    if (m_tried)
        return m_open;
    // Set before the attempt, so a failure is final too: a later call returns false without trying
    // or warning again.
    m_tried = true;
    const auto fail = [this](QString why) {
        m_error = std::move(why);
        qWarning("Morwick: %s", qUtf8Printable(m_error));
        return false;
    };
    if (!QFileInfo::exists(filePath()))
        return fail(QStringLiteral("%1 is missing").arg(filePath()));
    QLibrary library(filePath());
    if (!library.load())
        return fail(library.errorString());
    // Gathered apart and moved in only when complete: after a failure at the third name, the first
    // two still have null addresses.
    std::vector<std::pair<const char*, void*>> found;
    for (const auto& [name, address] : m_functions) {
        void* resolved = reinterpret_cast<void*>(library.resolve(name));
        if (!resolved)
            return fail(QStringLiteral("%1 lacks %2").arg(filePath(), m_contents));
        found.emplace_back(name, resolved);
    }
    m_functions = std::move(found);
    m_open = true;
    return true;
}

bool SideModule::isOpen() const
{
    std::lock_guard lock(m_mutex);
    return m_open;
}

QString SideModule::errorString() const
{
    std::lock_guard lock(m_mutex);
    return m_error;
}

} // namespace morwick
