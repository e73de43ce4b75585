#pragma once

#include <QProcessEnvironment>

namespace morwick::test {

// The environment in which this test binary runs itself again to run one
// named test: the parent's, less ctest's sharding, which could leave that
// test out of the child's shard.
inline QProcessEnvironment childTestEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
    environment.remove(QStringLiteral("GTEST_SHARD_INDEX"));
    return environment;
}

} // namespace morwick::test
