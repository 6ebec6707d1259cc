/*
 * Checks the file helpers in a temporary folder and the Base64 functions against tables of known
 * pairs. The file tests settle which part of a name may be used, how a write replaces a file and
 * with what mode, and whether a path stays within a root once its links are followed. The Base64
 * tables run one text through the strict and the lenient modes to show where they part.
 */
#include "platform/foundation/Files.h"
#include "platform/foundation/Base64.h"

#include "helpers/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace portico::fnd {
namespace {

TEST(FilesTest, SafeBaseName) {
    // Both kinds of slash separate, and only the last part counts: "../../etc/passwd" gives
    // "passwd", while "dir/" ends in an empty part and gives nothing. That part is refused if it
    // starts with a dot, holds a NUL or is 256 bytes long.
    struct Case {
        // A std::string because one case has a NUL in the middle, where a C string would end.
        std::string name;
        std::optional<std::string> expected;
    } cases[] = {
        {"photo.png", "photo.png"},
        {"a/b/photo.png", "photo.png"},
        {"..\\..\\win.ini", "win.ini"},
        {"../../etc/passwd", "passwd"},
        {"", std::nullopt},
        {".", std::nullopt},
        {"..", std::nullopt},
        {".hidden", std::nullopt},
        {"dir/", std::nullopt},
        {"dir/..", std::nullopt},
        {std::string("a\0b", 3), std::nullopt},
        {std::string(256, 'x'), std::nullopt},
        {"名字.jpg", "名字.jpg"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(safeBaseName(c.name), c.expected) << c.name;
}

TEST(FilesTest, AtomicWriteReplacesAndSetsMode) {
    portico::testing::TempFolder dir;
    std::string path = dir / "data.bin";
    // The length is spelled out, as the literal would otherwise stop at the NUL; the four bytes
    // show that content is not treated as text.
    std::string bytes("a\0b\xff", 4);
    ASSERT_TRUE(writeFileAtomically(path, bytes, 0600).ok());
    // The second write has to replace the whole file: 8 bytes are expected, where appending would
    // give 12.
    ASSERT_TRUE(writeFileAtomically(path, bytes + "more", 0600).ok());
    auto read = readFile(path);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(*read, bytes + "more");
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // No temporary file is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
    // Without a mode (a cached advertisement picture, say) the file is the user's alone too, whatever
    // the process's umask lets through.
    const mode_t umaskBefore = ::umask(0);
    const std::string plain = dir / "plain.png";
    // The result is stored and asserted only after the umask is back: an ASSERT failing here would
    // return at once and leave the whole process with umask 0.
    const bool written = writeFileAtomically(plain, "png").ok();
    ::umask(umaskBefore);
    ASSERT_TRUE(written);
    ASSERT_EQ(::stat(plain.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_TRUE(std::filesystem::remove(plain));

    // Writing does not create missing parent folders; ensureDirectory has to come first.
    auto missingFolder = writeFileAtomically(dir / "no/such/file", "x");
    EXPECT_FALSE(missingFolder.ok());
    auto missingFile = readFile(dir / "absent");
    ASSERT_FALSE(missingFile.ok());
    // The error carries the errno value, so a caller can tell a missing file from other failures.
    EXPECT_EQ(missingFile.error().code, ENOENT);
    EXPECT_FALSE(readFile(dir.path()).ok());
}

TEST(FilesTest, PathInsideResolvesLinks) {
    portico::testing::TempFolder dir;
    std::string root = dir / "root";
    ASSERT_TRUE(ensureDirectory(root + "/sub/deeper", 0700).ok());
    ASSERT_TRUE(writeFileAtomically(root + "/sub/file", "x").ok());
    ASSERT_EQ(::symlink("/etc", (root + "/escape").c_str()), 0);
    ASSERT_EQ(::symlink("/nonexistent-target", (root + "/dangling").c_str()), 0);
    ASSERT_EQ(::symlink((root + "/sub").c_str(), (root + "/inner").c_str()), 0);

    EXPECT_TRUE(isPathInside(root, root));
    EXPECT_TRUE(isPathInside(root, root + "/sub/file"));
    // new-file does not exist yet, so the folder around it decides: sub lies in the root, while
    // escape below leads to /etc.
    EXPECT_TRUE(isPathInside(root, root + "/sub/new-file"));
    EXPECT_TRUE(isPathInside(root, root + "/inner/file"));
    EXPECT_FALSE(isPathInside(root, root + "/escape/passwd"));
    EXPECT_FALSE(isPathInside(root, root + "/escape/new-file"));
    // The link itself sits in the root, but its target does not, and a write through it would land
    // outside.
    EXPECT_FALSE(isPathInside(root, root + "/dangling"));
    EXPECT_FALSE(isPathInside(root, root + "/../outside"));
    // Steps back are followed before comparing: sub/.. is the root itself, and one more step
    // leaves it.
    EXPECT_TRUE(isPathInside(root, root + "/sub/.."));
    EXPECT_FALSE(isPathInside(root, root + "/sub/../.."));
    // This root was never created, and a root that does not exist contains nothing.
    EXPECT_FALSE(isPathInside(root + "x", root + "x/file"));
    // The sibling's path begins with the same characters as the root, so a plain prefix comparison
    // would let it in.
    EXPECT_FALSE(isPathInside(root, root + "-sibling"));

    struct stat st;
    // sub was only a step on the way to sub/deeper, yet it has the mode that was asked for.
    ASSERT_EQ(::stat((root + "/sub").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(ensureDirectory(root).ok());
    // Fails because sub/file is a regular file and cannot hold a folder.
    EXPECT_FALSE(ensureDirectory(root + "/sub/file/child").ok());
}

TEST(Base64Test, RoundTripsAndRejectsGarbage) {
    struct Case {
        std::string bytes;
        std::string text;
    } cases[] = {{"", ""},        {"f", "Zg=="},        {"fo", "Zm8="},
                 {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {std::string("\0\xff\xfe", 3), "AP/+"}};
    // The last pair reaches the end of the alphabet: bytes 00 FF FE split into the six-bit values
    // 0, 15, 63 and 62, which are A, P, / and +.
    for (const auto& c : cases) {
        EXPECT_EQ(base64Encode(c.bytes), c.text);
        EXPECT_EQ(base64Decode(c.text), c.bytes);
    }
    // Line breaks are skipped and missing padding is accepted: Zm9v gives "foo" and the remaining
    // Yg gives "b".
    EXPECT_EQ(base64Decode("Zm9v\r\nYg"), "foob");
    EXPECT_EQ(base64Decode("Zm9vYg=="), "foob");
    EXPECT_EQ(base64Decode("Zm9v*g=="), std::nullopt);
    EXPECT_EQ(base64Decode("Zg==Zg=="), std::nullopt);
    // One letter carries six bits, too few for a byte.
    EXPECT_EQ(base64Decode("Z"), std::nullopt);
    EXPECT_EQ(base64Decode("Zm9=="), std::nullopt);
}

// The three readings side by side: the settings resource wants padding, site files are read the
// lenient way.
TEST(Base64Test, DecodingModes) {
    struct Case {
        const char* text;
        std::optional<std::string> standard;
        std::optional<std::string> paddingRequired;
        // Not optional, unlike the other two: the lenient reading gives a result for each text
        // here, at worst an empty one.
        std::string ignoreUnknown;
    } cases[] = {
        {"QUJD", "ABC", "ABC", "ABC"},
        {"QUI=", "AB", "AB", "AB"},
        {"QUI", "AB", std::nullopt, "AB"},
        {" Q U\vI = \r\n\f", "AB", "AB", "AB"},
        {"QUI*", std::nullopt, std::nullopt, "AB"},
        {"QU-_", std::nullopt, std::nullopt, "A"},
        {"Q===", std::nullopt, std::nullopt, ""},
        {"QUJD=QUJD", std::nullopt, std::nullopt, "ABCABC"},
        {"QQ=A", std::nullopt, std::nullopt, std::string("A\0", 2)},
        {"QQ=", std::nullopt, std::nullopt, "A"},
        {"", "", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(base64Decode(c.text, Base64Input::Standard), c.standard) << c.text;
        EXPECT_EQ(base64Decode(c.text, Base64Input::PaddingRequired), c.paddingRequired) << c.text;
        // The lenient reading drops unknown characters and "=" alike, then keeps whole bytes.
        // "QU-_" leaves Q and U, 12 bits, so "A"; "QQ=A" leaves 18 bits, so "A" and a zero byte;
        // "Q===" leaves six bits and no byte.
        EXPECT_EQ(base64Decode(c.text, Base64Input::IgnoreUnknown), c.ignoreUnknown) << c.text;
    }
}

} // namespace
} // namespace portico::fnd
