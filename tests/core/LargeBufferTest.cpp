/*
 * Checks that mapping a buffer's pages ahead of a front-to-back writer never changes what was
 * written. The writer reports its progress through reached() and then calls stop(), and the bytes
 * are read back once the populator is destroyed.
 */
#include "core/LargeBuffer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

using namespace morwick;

namespace {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};

// Pages asked for on other threads while the buffer is written front to
// back keep exactly what was written, whenever the writing stops.
TEST(LargeBuffer, PagesMappedAheadKeepWhatIsWritten)
{
    constexpr std::size_t Size = std::size_t(40) << 20;
    // The writing covers all 40 MiB, stops a third of the way, or never starts, so the populator
    // is also stopped with much of the buffer untouched.
    for (const std::size_t written : {Size, Size / 3, std::size_t(0)}) {
        std::unique_ptr<unsigned char, FreeDeleter> buffer(static_cast<unsigned char*>(std::malloc(Size)));
        ASSERT_TRUE(buffer);
        unsigned char* data = buffer.get();
        {
            LargeBuffer::preferLargePages(data, Size);
            LargeBuffer::Populator populator(data, Size);
            constexpr std::size_t Step = 64 * 1024;
            for (std::size_t at = 0; at < written; at += Step) {
                const std::size_t n = std::min(Step, written - at);
                for (std::size_t i = 0; i < n; ++i)
                    data[at + i] = static_cast<unsigned char>((at + i) * 7 + 3);
                populator.reached(at + n);
            }
            populator.stop();
        }
        // The stride is a little under 4096, so the samples fall at shifting places within the
        // pages.
        for (std::size_t i = 0; i < written; i += 4093)
            ASSERT_EQ(data[i], static_cast<unsigned char>(i * 7 + 3)) << "at " << i << " of " << written;
    }
}

TEST(LargeBuffer, ASmallBufferIsLeftAlone)
{
    char small[4096];
    std::memset(small, 'x', sizeof small);
    {
        LargeBuffer::Populator populator(small, sizeof small);
        populator.reached(sizeof small);
    }
    EXPECT_EQ(small[4095], 'x');
}

} // namespace
