/*
 * Checks the deployment text parser and the file loader. Two tests work on one valid text built in
 * memory: it is parsed and a few values are sampled, then it is broken in one place at a time, and
 * each broken copy must be refused with an error message. The last test goes through the loader,
 * whose result stays reachable through GetDeployment, so it resets that shared state before and
 * after.
 */
#include "net/Deployment.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Valid() {
    std::string t = "# comment\nseed_masks 1 2 3 ffff\nscrambler 1 2 ffffffff\nkey_change_interval 100\n"
                    "first_key_index 3\nkey_index_step 4\nkey_index_modulus 25\n";
    for (int i = 0; i < 25; ++i) {
        // Keys are six bytes in hex and only the last byte varies: its high digit is 0 up to entry
        // 15 and 1 from entry 16, its low digit a letter picked by i % 6. Entry 24 therefore ends
        // in 1a, the value sampled below.
        t += "key " + std::to_string(i) + " 0102030405" + (i < 16 ? "0" : "1") + "abcdef"[i % 6] + "\n";
        t += "vector1 " + std::to_string(i) + " 000102030405060708090a0b0c0d0e0f\n";
        t += "vector2 " + std::to_string(i) + " 0f0e0d0c0b0a09080706050403020100\n";
    }
    return t;
}

TEST(Deployment, ParsesAValidFile) {
    DeploymentData d;
    std::string error;
    ASSERT_TRUE(ParseDeployment(Valid(), d, error)) << error;
    EXPECT_EQ(d.seedMasks[3], 0xFFFF);
    EXPECT_EQ(d.scramblerC, 0xFFFFFFFFu);
    EXPECT_EQ(d.keyChangeInterval, 100u);
    EXPECT_EQ(d.keyIndexModulus, 25);
    EXPECT_EQ(d.keys[24][5], 0x1a);
    EXPECT_EQ(d.vectors2[7][0], 0x0F);
}

TEST(Deployment, RefusesMalformedFiles) {
    struct Case {
        std::string from, to;
    } cases[] = {
        {"key_index_modulus 25", "key_index_modulus 26"},
        {"key_index_modulus 25", "key_index_modulus 0"},
        {"key_change_interval 100", "key_change_interval 0"},
        {"key_change_interval 100", "key_change_interval -1"},
        {"first_key_index 3", "first_key_index 256"},
        {"seed_masks 1 2 3 ffff", "seed_masks 1 2 3 10000"},
        {"seed_masks 1 2 3 ffff", "seed_masks 1 2 3"},
        {"scrambler 1 2 ffffffff", "scrambler 1 2 1ffffffff"},
        {"key 3 0102030405", "key 3 01020304"},
        {"key 3 0102030405", "key 25 0102030405"},
        {"vector1 4 0001", "vector1 4 zz01"},
        {"vector2 9 ", "vector1 9 "}, // a repeat, and a missing vector2 entry
        {"first_key_index 3", "first_key_index 3\nfirst_key_index 3"},
        {"key_index_step 4", ""},                   // missing
        {"key_index_step 4", "key_index_stride 4"}, // unknown
    };
    for (const Case& c : cases) {
        std::string text = Valid();
        size_t at = text.find(c.from);
        // If the text to replace no longer occurs in Valid(), nothing would be broken, so the test
        // stops here.
        ASSERT_NE(at, std::string::npos) << c.from;
        text.replace(at, c.from.size(), c.to);
        DeploymentData d;
        std::string error;
        EXPECT_FALSE(ParseDeployment(text, d, error)) << c.to;
        EXPECT_FALSE(error.empty());
    }
}

TEST(Deployment, LoadsTheForgedFileAndRefusesAMissingOne) {
    testsupport::ScopedUserFolders folders;
    ResetDeploymentForTests();
    EXPECT_FALSE(LoadDeployment(testsupport::FixtureDir() / "no-such-file.cfg"));
    EXPECT_EQ(GetDeployment(), nullptr);
    ASSERT_TRUE(LoadDeployment(testsupport::FixtureDir() / kDeploymentFileName));
    ASSERT_NE(GetDeployment(), nullptr);
    EXPECT_GE(GetDeployment()->keyIndexModulus, 1);
    ResetDeploymentForTests();
}

} // namespace
