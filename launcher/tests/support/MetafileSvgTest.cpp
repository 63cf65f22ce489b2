#include "support/MetafileSvg.h"

#include "support/TextUtils.h"

#include <gtest/gtest.h>
#include <string>

namespace lumora {
namespace {

const std::string kMetafiles = LUMORA_TEST_DATA_DIR "/metafile/";

std::string Fixture(const std::string& name) {
    const auto bytes = ReadFileBytes(kMetafiles + name, kMaxMetafileBytes);
    EXPECT_TRUE(bytes.has_value()) << name;
    return bytes.value_or("");
}

TEST(MetafileSvg, KindFromTheHeader) {
    struct Case {
        std::string bytes;
        TMetafileKind kind;
    } const cases[] = {
        {Fixture("picture.emf"), TMetafileKind::Enhanced},
        {Fixture("picture.wmf"), TMetafileKind::Windows},
        {Fixture("picture.wmf").substr(22), TMetafileKind::Windows}, // without the placeable header
        {Fixture("picture.emf").substr(0, 40), TMetafileKind::None}, // no signature
        {std::string("\x01\x00\x09\x00\x00\x02", 6) + std::string(12, '\0'),
         TMetafileKind::None}, // version 2.0 does not exist
        {"\x89PNG\r\n\x1a\n", TMetafileKind::None},
        {"", TMetafileKind::None},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(MetafileKindOf(cases[i].bytes), cases[i].kind) << i;
}

TEST(MetafileSvg, PicturesBecomeSvgInThisProcessAndInAChild) {
    for (const char* name : {"picture.emf", "picture.wmf"}) {
        SCOPED_TRACE(name);
        const std::string bytes = Fixture(name);
        const TMetafileSvg here = MetafileToSvg(bytes);
        ASSERT_EQ(here.Error, "");
        EXPECT_NE(here.Svg.find("<svg"), std::string::npos) << here.Svg;
        const TMetafileSvg child = MetafileToSvgIsolated(bytes);
        EXPECT_EQ(child.Error, "");
        EXPECT_EQ(child.Svg, here.Svg);
    }
}

// Damaged and hostile files give an error (or, at most, a picture), never a crash or a hang.
TEST(MetafileSvg, DamagedAndHostileFilesFailCleanly) {
    for (const char* name :
         {"truncated.emf", "truncated.wmf", "hostile.emf", "hostile.wmf", "huge.wmf"}) {
        SCOPED_TRACE(name);
        const TMetafileSvg result = MetafileToSvgIsolated(Fixture(name));
        EXPECT_TRUE(result.Error.empty() != result.Svg.empty()) << result.Error;
    }
}

TEST(MetafileSvg, LimitsAreKept) {
    std::string large = Fixture("picture.emf");
    large.resize(kMaxMetafileBytes + 1);
    EXPECT_EQ(MetafileToSvg(large).Error, "the metafile is larger than 16 MiB");
    EXPECT_EQ(MetafileToSvgIsolated(large).Error, "the metafile is larger than 16 MiB");
    EXPECT_EQ(MetafileToSvgIsolated("GIF89a").Error, "not a metafile");
    // The reader would allocate the largest record the header claims (here 3.6 GiB) unchecked.
    std::string claimsMore = Fixture("picture.wmf");
    claimsMore.replace(22 + 12, 4, "tsss");
    EXPECT_EQ(MetafileToSvg(claimsMore).Error,
              "the Windows metafile's header does not fit the file");
    // The converter would read the description where the header says, past the file's end.
    EXPECT_EQ(MetafileToSvg(Fixture("description-outside.emf")).Error,
              "the enhanced metafile's header does not fit the file");
    // A record shorter than its kind (EMR_CREATEMONOBRUSH of 12 bytes): the converter would copy
    // its bitmap from past the file's end.
    EXPECT_EQ(MetafileToSvg(Fixture("short-record.emf")).Error,
              "the enhanced metafile has a damaged record");
    std::string shortened = Fixture("picture.emf");
    shortened.pop_back(); // shorter than its header says
    EXPECT_EQ(MetafileToSvg(shortened).Error,
              "the enhanced metafile's header does not fit the file");
    EXPECT_EQ(MetafileToSvgIsolated(Fixture("picture.wmf"), std::chrono::milliseconds(0)).Error,
              "the metafile takes too long to convert");
}

} // namespace
} // namespace lumora
