/*
 * Checks that writing to a large heap block raises both the resident and the anonymous memory
 * counts of the process.
 */
#include "platform/ProcessMemory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace morwick;

TEST(ProcessMemory, TouchedHeapPagesCountAsAnonymousAndResident)
{
    const qint64 residentBefore = ProcessMemory::residentBytes();
    const qint64 anonymousBefore = ProcessMemory::anonymousResidentBytes();
    ASSERT_GT(anonymousBefore, 0);
    ASSERT_GE(residentBefore, anonymousBefore);

    // 64 MiB, so the rise must exceed 32 MiB, far above the counters' lag.
    constexpr qint64 size = 64 << 20;
    auto block = std::make_unique<char[]>(size);
    std::memset(block.get(), 1, size);

    // The kernel's counters may lag by a few pages per thread.
    EXPECT_GT(ProcessMemory::anonymousResidentBytes() - anonymousBefore, size / 2);
    EXPECT_GT(ProcessMemory::residentBytes() - residentBefore, size / 2);
    // Reading the block after the measurements keeps it and its writes in use.
    EXPECT_EQ(block[size - 1], 1);
}
