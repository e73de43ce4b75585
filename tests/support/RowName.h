#pragma once

#include <gtest/gtest.h>

#include <string>

namespace morwick::test {

// Names each case of a table test by its row's `name`.
template <class Row>
std::string rowName(const testing::TestParamInfo<Row>& info)
{
    return info.param.name;
}

} // namespace morwick::test
