/*
 * Checks the fixture helpers the builder tests rest on: the synchsafe and endian encoders, the
 * junk generator, file round trips in a TempDir, and how runPython passes arguments.
 */
#include "Mp3Builder.h"

#include <gtest/gtest.h>

using namespace fixture;

TEST(TestSupport, SynchsafeAndBigEndianHelpers)
{
    EXPECT_EQ(synchsafe32(0x0FFFFFFF), (Bytes{0x7F, 0x7F, 0x7F, 0x7F}));
    // 257 is 2 × 128 + 1, so the four 7-bit groups are 0, 0, 2, 1.
    EXPECT_EQ(synchsafe32(257), (Bytes{0, 0, 2, 1}));
    EXPECT_EQ(be32(0x01020304), (Bytes{1, 2, 3, 4}));
    EXPECT_EQ(le32(0x01020304), (Bytes{4, 3, 2, 1}));
}

TEST(TestSupport, JunkNeverHoldsASyncByte)
{
    for (std::uint8_t b : junk(10000, 7))
        EXPECT_NE(b, 0xFF);
}

TEST(TestSupport, FilesRoundTripInATemporaryFolder)
{
    std::string kept;
    {
        TempDir dir;
        kept = dir.path();
        writeFile(dir.path("a.bin"), {1, 2, 3});
        EXPECT_EQ(readFile(dir.path("a.bin")), (Bytes{1, 2, 3}));
        EXPECT_EQ(hashBytes({1, 2, 3}), hashBytes(readFile(dir.path("a.bin"))));
    }
    // The folder is expected to be gone once dir leaves scope, so readFile throws.
    EXPECT_THROW(readFile(kept + "/a.bin"), std::runtime_error);
}

TEST(TestSupport, RunsDebiansPython)
{
    int rc = -1;
    EXPECT_EQ(runPython("import sys; print(sys.argv[1])", {"it's"}, &rc), "it's\n");
    EXPECT_EQ(rc, 0);
}
