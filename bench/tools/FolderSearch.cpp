// folder_search QUERY FOLDER: searches the folder as find in folder does,
// with its standard limits, for the plain text QUERY ignoring case, and
// prints "N matches in M files". Used to time the search against other
// tools on the same tree.

#include "search/ProjectSearchRunner.h"
#include "search/SearchQuery.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

using namespace morwick;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: folder_search QUERY FOLDER\n");
        return 2;
    }
    std::optional<SearchQuery> query;
    try {
        query.emplace(arguments[1], false, false, false);
    } catch (const SearchQuery::Failure& failure) {
        std::fprintf(stderr, "folder_search: %s\n", qPrintable(failure.errorDescription()));
        return 2;
    }
    ProjectSearchRunner runner;
    runner.search(arguments[2], *query, {}, ProjectSearchRunner::Options{}, {},
                  [](const ProjectSearchRunner::Progress& progress) {
                      std::printf("%d matches in %lld files\n", progress.totalMatches,
                                  static_cast<long long>(progress.results.size()));
                      QCoreApplication::exit(0);
                  });
    return app.exec();
}
