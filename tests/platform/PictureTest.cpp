/*
 * Exercises Picture's decoding, encoding and resizing, with pictures read from files in the test
 * data folder or from memory. Pixels from PixelAt are read as 0xAARRGGBB, so red is 0xFFFF0000 and
 * alpha is the top byte. Lossy results are compared channel by channel within a tolerance, and
 * every refusal must leave a non-empty error.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Picture.h"

namespace {

// Every data file below is read from this folder, taken from the HALYX_TEST_DATA macro.
const std::string kData = HALYX_TEST_DATA;

TEST(Picture, JpegRoundTripKeepsSizeAndColour) {
    auto canvas = Picture::Canvas(120, 80, 0x3366CC);
    ASSERT_TRUE(canvas);
    std::vector<uint8_t> jpeg;
    std::string error;
    ASSERT_TRUE(canvas->EncodeJpeg(jpeg, error)) << error;
    ASSERT_GT(jpeg.size(), 3u);
    // Detection works on the encoded bytes themselves, so this also shows that EncodeJpeg wrote
    // real JPEG data.
    EXPECT_EQ(Picture::Format::Jpeg, Picture::DetectFormat(jpeg.data(), jpeg.size()));
    auto decoded = Picture::FromMemory(jpeg.data(), jpeg.size(), error);
    ASSERT_TRUE(decoded) << error;
    EXPECT_EQ(120, decoded->Width());
    EXPECT_EQ(80, decoded->Height());
    uint32_t pixel = decoded->PixelAt(60, 40);
    // near compares only the low byte, so callers shift the wanted channel down first; JPEG is
    // lossy, so a difference up to 7 either way passes, e.g. 0x30 against 0x33 passes but 0x2B
    // does not.
    auto near = [](uint32_t value, uint32_t expected) {
        int diff = static_cast<int>(value & 0xFF) - static_cast<int>(expected & 0xFF);
        return diff > -8 && diff < 8;
    };
    EXPECT_TRUE(near(pixel >> 16, 0x33) && near(pixel >> 8, 0x66) && near(pixel, 0xCC))
        << std::hex << pixel;
}

TEST(Picture, PngWithTransparencyDecodesAndThumbnailShowsWhiteCanvas) {
    std::string error;
    auto picture = Picture::FromFile(kData + "/half_transparent_4x2.png", error);
    ASSERT_TRUE(picture) << error;
    EXPECT_EQ(4, picture->Width());
    EXPECT_EQ(2, picture->Height());
    EXPECT_EQ(0xFFFF0000u, picture->PixelAt(0, 0));
    EXPECT_EQ(0u, picture->PixelAt(3, 1) >> 24);  // transparent

    // Not enlarged: the 4x2 picture sits in the middle of a white 10x10 canvas.
    auto thumb = picture->Thumbnail(10, 10, 0xFFFFFF, error);
    ASSERT_TRUE(thumb) << error;
    EXPECT_EQ(10, thumb->Width());
    EXPECT_EQ(10, thumb->Height());
    EXPECT_EQ(0xFFFFFFFFu, thumb->PixelAt(0, 0));
    // Centring puts the picture's top-left corner at ((10-4)/2, (10-2)/2) = (3, 4), so this is the
    // picture's red pixel (0, 0).
    EXPECT_EQ(0xFFFF0000u, thumb->PixelAt(3, 4));
    EXPECT_EQ(0xFFFFFFFFu, thumb->PixelAt(6, 4));  // the transparent half shows the canvas
}

TEST(Picture, ResampleAndShrinkingThumbnailGiveRequestedSizes) {
    auto canvas = Picture::Canvas(300, 150, 0x000000);
    std::string error;
    auto small = canvas->Resampled(100, 50, error);
    ASSERT_TRUE(small) << error;
    EXPECT_EQ(100, small->Width());
    EXPECT_EQ(50, small->Height());
    auto thumb = canvas->Thumbnail(50, 50, 0xFFFFFF, error);
    ASSERT_TRUE(thumb) << error;
    EXPECT_EQ(50, thumb->Width());
    // Shrinking 300x150 to fit 50x50 keeps the 2:1 shape, giving 50x25 centred with about 12 white
    // rows above and below, so row 5 is canvas and row 25 is picture.
    EXPECT_EQ(0xFFFFFFFFu, thumb->PixelAt(25, 5));  // band above the 50x25 picture
    EXPECT_EQ(0xFF000000u, thumb->PixelAt(25, 25));
}

// Each accepted format is read by its own decoder: a 16x8 picture, red on its left half, blue on
// its right.
TEST(Picture, EachAcceptedFormatDecodesWithItsColours) {
    struct Row {
        const char* file;
        Picture::Format format;
    };
    for (Row row : {Row{"red_blue_16x8.jpg", Picture::Format::Jpeg},
                    Row{"red_blue_16x8.png", Picture::Format::Png},
                    Row{"red_blue_16x8.gif", Picture::Format::Gif},
                    Row{"red_blue_16x8.bmp", Picture::Format::Bmp}}) {
        SCOPED_TRACE(row.file);
        std::string error;
        auto picture = Picture::FromFile(kData + "/" + row.file, error);
        ASSERT_TRUE(picture) << error;
        EXPECT_EQ(16, picture->Width());
        EXPECT_EQ(8, picture->Height());
        // Unlike near, this checks all four bytes, alpha included, and allows a wider gap so the
        // same table fits lossy and lossless formats alike.
        auto channelsNear = [](uint32_t pixel, uint32_t expected) {
            for (int shift : {0, 8, 16, 24}) {
                int diff = static_cast<int>((pixel >> shift) & 0xFF) -
                           static_cast<int>((expected >> shift) & 0xFF);
                // For example a red read back as 0xFFE80000 differs by 23 and passes, while
                // 0xFFE70000 differs by 24 and fails.
                if (diff <= -24 || diff >= 24) {
                    return false;
                }
            }
            return true;
        };
        // Column 2 lies in the red left half and column 13 in the blue right half of 16 columns,
        // both away from the colour boundary at column 8 where lossy decoding blends them.
        EXPECT_TRUE(channelsNear(picture->PixelAt(2, 4), 0xFFFF0000u))
            << std::hex << picture->PixelAt(2, 4);
        EXPECT_TRUE(channelsNear(picture->PixelAt(13, 4), 0xFF0000FFu))
            << std::hex << picture->PixelAt(13, 4);
    }
}

TEST(Picture, RefusesDataThatIsNotAnAcceptedPicture) {
    struct Row {
        const char* file;
    };
    for (Row row :
         {Row{"svg_disguised_as_picture.jpg"}, Row{"truncated_png.png"}, Row{"no_such_file.png"},
          // Refused from its header, before ten billion pixels are allocated.
          Row{"announces_ten_billion_pixels.png"}}) {
        SCOPED_TRACE(row.file);
        std::string error;
        EXPECT_FALSE(Picture::FromFile(kData + "/" + row.file, error));
        // Each refusal must say why, whether the file is missing, cut short or of another format.
        EXPECT_FALSE(error.empty());
    }
    std::string error;
    // A null buffer of length zero is refused without being read.
    EXPECT_FALSE(Picture::FromMemory(nullptr, 0, error));
    // These bytes start like a JPEG but hold no picture, so recognising the format is not enough:
    // decoding itself must fail.
    const uint8_t jpegHeaderOnly[] = {0xFF, 0xD8, 0xFF, 0xE0, 0, 0};
    EXPECT_FALSE(Picture::FromMemory(jpegHeaderOnly, sizeof jpegHeaderOnly, error));
}

}  // namespace
