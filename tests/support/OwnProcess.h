#pragma once

#include <QProcessEnvironment>

namespace morwick::test {

// The environment in which this test binary runs itself again to run one
// named test: the parent's, less ctest's sharding, which could leave that
// test out of the child's shard, and less a repetition, which would run it
// again in the same child.
inline QProcessEnvironment childTestEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
    environment.remove(QStringLiteral("GTEST_SHARD_INDEX"));
    environment.remove(QStringLiteral("GTEST_REPEAT"));
    return environment;
}

} // namespace morwick::test
