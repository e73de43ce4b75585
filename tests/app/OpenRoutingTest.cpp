/*
 * Runs the open-routing functions against fake windows and compares the exact order of calls they
 * make. Each table row becomes a host with named windows, one request and a list of paths; the
 * routing calls back into the fakes, which append lines such as "A front" to a log owned by the
 * host. The fakes also update their own folder and emptiness, so a decision late in a request sees
 * what earlier steps did. A last plain test checks the containment rule directly.
 */
#include "app/OpenRouting.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <memory>
#include <vector>

using namespace morwick;

namespace {

// A window that records what the routing asks of it in one shared log.
class FakeWindow final : public OpenRouting::Window {
public:
    FakeWindow(QString name, std::optional<QString> folder, bool empty, QStringList* log)
        : name(std::move(name)), m_folder(std::move(folder)), m_empty(empty), m_log(log) {}

    std::optional<QString> folder() const override { return m_folder; }
    // A folder overrides the flag, so a window stops being empty once openFolder() has run, even
    // though that method leaves m_empty alone.
    bool isEmpty() const override { return m_empty && !m_folder; }
    void openFolder(const QString& path) override
    {
        *m_log << name + QStringLiteral(" folder ") + path;
        // Keeps later answers of folder() true to what was opened: after "$T/proj" is placed in A,
        // A counts as the window containing "$T/proj/notes.md".
        m_folder = path;
    }
    void openFile(const QString& path) override
    {
        *m_log << name + QStringLiteral(" open ") + path;
        // Nothing sets this back to true, so a window that has taken a file is never again offered
        // as empty.
        m_empty = false;
    }
    // Only logs. The host's key stays as the row set it, so bringing a window forward does not
    // change a later keyWindow() answer.
    void activate() override { *m_log << name + QStringLiteral(" front"); }

    QString name;

private:
    std::optional<QString> m_folder;
    bool m_empty;
    // Borrowed from the host, which must outlive the window and stay at the same address.
    QStringList* m_log;
};

// Owns the windows and the log they share. Callers get raw pointers, which stay valid while the
// vector grows because each window is allocated separately.
class FakeHost final : public OpenRouting::Host {
public:
    QList<OpenRouting::Window*> windows() const override
    {
        QList<OpenRouting::Window*> list;
        for (const auto& w : m_windows)
            list << w.get();
        return list;
    }
    OpenRouting::Window* makeWindow() override
    {
        // Counts only windows made on request, so the first is "N1" however many the row set up.
        // Row windows need other names to keep the log unambiguous.
        const QString name = QStringLiteral("N") + QString::number(++m_made);
        log << name + QStringLiteral(" new");
        return add(name, std::nullopt, true);
    }
    OpenRouting::Window* keyWindow() const override
    {
        if (key)
            return key;
        // With no key set, the last window stands in, so a window just made by makeWindow()
        // becomes the answer. Null is returned only when there are no windows at all.
        return m_windows.empty() ? nullptr : m_windows.back().get();
    }
    FakeWindow* add(const QString& name, std::optional<QString> folder, bool empty = false)
    {
        m_windows.push_back(std::make_unique<FakeWindow>(name, std::move(folder), empty, &log));
        return m_windows.back().get();
    }
    FakeWindow* named(const QString& name) const
    {
        for (const auto& w : m_windows) {
            if (w->name == name)
                return w.get();
        }
        // A misspelt key in a row ends here, and keyWindow() then quietly falls back to the last
        // window.
        return nullptr;
    }

    QStringList log;
    OpenRouting::Window* key = nullptr;

private:
    std::vector<std::unique_ptr<FakeWindow>> m_windows;
    int m_made = 0;
};

// Selects the call under test and the window handed to it: system passes the host's key window,
// ownPanel passes null for the same function.
enum class Request { system, ownPanel, placeFolder, switchToFolder };

// One routing case. Windows are "name=folder" ("name=" for no folder,
// "name=*" for an empty window); "$T" in any path stands for a temporary
// folder in which `folders` exist as real directories.
struct RoutingRow {
    const char* name;
    std::vector<const char*> windows;
    const char* key; // the key window's name; null: none is key
    std::vector<const char*> folders;
    Request request;
    std::vector<const char*> paths;
    std::vector<const char*> expected;
};

class OpenRoutingCases : public ::testing::TestWithParam<RoutingRow> {
protected:
    QString expand(const char* text) const
    {
        // Reads the text as UTF-8, which the accent row depends on. Text without "$T" comes back
        // unchanged.
        return QString::fromUtf8(text).replace(QStringLiteral("$T"), root.path());
    }

    // Each row runs in its own fixture, so folders made for one row are not seen by another.
    QTemporaryDir root;
};

TEST_P(OpenRoutingCases, SendEachItemToItsWindow)
{
    const RoutingRow& row = GetParam();
    ASSERT_TRUE(root.isValid());
    for (const char* folder : row.folders)
        ASSERT_TRUE(QDir().mkpath(expand(folder)));
    FakeHost host;
    for (const char* entry : row.windows) {
        const QString text = expand(entry);
        const QString name = text.section(QLatin1Char('='), 0, 0);
        // Takes everything after the first "=", so a folder path may itself contain that
        // character.
        const QString folder = text.section(QLatin1Char('='), 1);
        if (folder == QLatin1String("*"))
            host.add(name, std::nullopt, true);
        else
            host.add(name, folder.isEmpty() ? std::nullopt : std::optional<QString>(folder));
    }
    if (row.key)
        host.key = host.named(QString::fromUtf8(row.key));
    QStringList paths;
    for (const char* path : row.paths)
        paths << expand(path);

    switch (row.request) {
    case Request::system:
        OpenRouting::openPicked(host, paths, host.keyWindow());
        break;
    case Request::ownPanel:
        OpenRouting::openPicked(host, paths, nullptr);
        break;
    case Request::placeFolder:
        OpenRouting::placeFolder(host, paths.value(0), host.keyWindow());
        break;
    case Request::switchToFolder:
        // No window is passed here, yet the first switch row expects A, the host's key window, to
        // move.
        OpenRouting::switchToFolder(host, paths.value(0), nullptr);
        break;
    }

    QStringList expected;
    for (const char* line : row.expected)
        expected << expand(line);
    // Joined into one string, so order and count both matter and a failure prints the two whole
    // sequences.
    EXPECT_EQ(host.log.join(QLatin1Char('\n')).toStdString(), expected.join(QLatin1Char('\n')).toStdString());
}

// Rows under "/work" or "/tmp" use paths the test does not create; only "$T" folders listed in a
// row are made. Order is part of each expectation: with z.txt, a/in.txt and w.txt, A's file is
// opened first, the two loose files follow in B, and only B comes forward. Row names become test
// names, so they must be unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, OpenRoutingCases,
    ::testing::Values(
        RoutingRow{"dot_segments_resolve_to_the_project_window",
            {"A=/work/other", "B=/work/proj"}, "A", {}, Request::ownPanel,
            {"/work/proj/./src/../README.md"},
            {"B open /work/proj/README.md", "B front"}},
        RoutingRow{"sibling_with_longer_name_is_not_inside",
            {"A=/work/a", "B=/work/ab"}, "B", {}, Request::system,
            {"/work/ab/x.txt"},
            {"B open /work/ab/x.txt", "B front"}},
        RoutingRow{"file_of_another_folder_brings_that_window_forward",
            {"A=/work/a", "B=/work/ab"}, "B", {}, Request::system,
            {"/work/a/y.txt"},
            {"A open /work/a/y.txt", "A front"}},
        RoutingRow{"root_folder_contains_every_file",
            {"A=/"}, nullptr, {}, Request::ownPanel,
            {"/etc/hosts.txt"},
            {"A open /etc/hosts.txt", "A front"}},
        RoutingRow{"key_window_without_folder_takes_any_system_file",
            {"A=/work/a", "B="}, "B", {}, Request::system,
            {"/work/a/y.txt"},
            {"B open /work/a/y.txt", "B front"}},
        RoutingRow{"no_key_window_prefers_the_last_of_the_list",
            {"A=", "B="}, nullptr, {}, Request::system,
            {"/tmp/z.txt"},
            {"B open /tmp/z.txt", "B front"}},
        RoutingRow{"first_containing_window_wins_over_the_deepest",
            {"A=/work", "B=/work/proj"}, "B", {}, Request::ownPanel,
            {"/work/proj/x.txt"},
            {"A open /work/proj/x.txt", "A front"}},
        RoutingRow{"loose_file_makes_a_window_without_tabs",
            {"A=/work/a"}, "A", {}, Request::system,
            {"/tmp/z.txt"},
            {"N1 new", "N1 open /tmp/z.txt", "N1 front"}},
        RoutingRow{"loose_files_gather_in_the_first_window_without_folder",
            {"A=/work/a", "B=", "C="}, "A", {}, Request::system,
            {"/tmp/z.txt", "/work/a/in.txt", "/tmp/w.txt"},
            {"A open /work/a/in.txt", "B open /tmp/z.txt", "B open /tmp/w.txt", "B front"}},
        RoutingRow{"folder_listed_after_its_file_is_placed_first",
            {"A=*"}, "A", {"$T/proj"}, Request::system,
            {"$T/proj/notes.md", "$T/proj"},
            {"A folder $T/proj", "A front", "A open $T/proj/notes.md", "A front"}},
        RoutingRow{"second_new_folder_gets_a_new_window",
            {"A=*"}, "A", {"$T/one", "$T/two"}, Request::system,
            {"$T/one", "$T/two"},
            {"A folder $T/one", "A front", "N1 new", "N1 folder $T/two", "N1 front"}},
        RoutingRow{"folder_already_shown_only_comes_forward",
            {"A=$T/proj", "B="}, "B", {"$T/proj"}, Request::system,
            {"$T/proj/"},
            {"A front"}},
        RoutingRow{"place_folder_with_a_busy_window_makes_a_new_one",
            {"A=/work/a"}, "A", {"$T/proj"}, Request::placeFolder,
            {"$T/proj"},
            {"N1 new", "N1 folder $T/proj", "N1 front"}},
        RoutingRow{"switch_moves_the_key_window_to_the_folder",
            {"A=/work/a", "B=/work/b"}, "A", {"$T/proj"}, Request::switchToFolder,
            {"$T/proj"},
            {"A folder $T/proj", "A front"}},
        RoutingRow{"switch_to_a_shown_folder_brings_its_window",
            {"A=/work/a", "B=$T/proj"}, "A", {"$T/proj"}, Request::switchToFolder,
            {"$T/proj"},
            {"B front"}},
        RoutingRow{"missing_path_routes_as_a_file",
            {"A=/work/a"}, "A", {}, Request::system,
            {"/work/a/missing-folder"},
            {"A open /work/a/missing-folder", "A front"}},
        RoutingRow{"precomposed_and_combining_accents_match",
            {"A=/work/caf\xc3\xa9"}, nullptr, {}, Request::ownPanel,
            {"/work/cafe\xcc\x81/menu.txt"},
            {"A open /work/cafe\xcc\x81/menu.txt", "A front"}},
        RoutingRow{"empty_request_changes_nothing",
            {"A=/work/a"}, "A", {}, Request::system,
            {},
            {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OpenRouting, FolderDoesNotContainItself)
{
    EXPECT_FALSE(OpenRouting::folderContains(QStringLiteral("/work/a"), QStringLiteral("/work/a")));
    // "/work/a" is a plain text prefix of "/work/ab/c.txt", but the match must end at a separator.
    EXPECT_FALSE(OpenRouting::folderContains(QStringLiteral("/work/a"), QStringLiteral("/work/ab/c.txt")));
    // A trailing slash on the folder makes no difference.
    EXPECT_TRUE(OpenRouting::folderContains(QStringLiteral("/work/a/"), QStringLiteral("/work/a/c.txt")));
    EXPECT_FALSE(OpenRouting::folderContains(std::nullopt, QStringLiteral("/work/a/c.txt")));
}

} // namespace
