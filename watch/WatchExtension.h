#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/Picture.h"
#include "watch/HUDExtension.h"

// One entry of the operator's watch list: an exchange extension with the name the operator gave
// its card and the card's picture. Copies share the picture and thumbnail; an image lives as long
// as one entry or phone still refers to it, so it is released exactly once, after its last user.
class WatchExtension : public HUDExtension {
public:
    WatchExtension() = default;
    WatchExtension(const WatchExtension&) = default;
    WatchExtension& operator=(const WatchExtension&) = default;
    ~WatchExtension() override = default;

    // HUDExtension::Reset, then no picture or thumbnail (the images stay with their other users),
    // the three flags 0 and no user display name.
    void Reset() override;

    // The user display name when it is in force, else the exchange's name.
    const std::string& GetDisplayName() const { return userNameSet ? userDisplayName : name; }

    // Decodes a stored picture. On success has picture becomes 1 and 1 is returned; on failure
    // the entry is left without picture and thumbnail and the has-picture flag is returned as it
    // was.
    int SetPictureFromMemory(const void* bytes, size_t length, Picture::Format format);
    // Loads a picture the operator chose; 1, or 0 with the reason (at most 255 characters).
    int SetPictureFromFile(const std::string& path, Picture::Format format, std::string& error);
    // Takes a copy of a picture dropped on a card; 1, or 0 with the reason.
    int SetPictureFromImage(const Picture* image, std::string& error);
    // Drops picture and thumbnail; has picture 0.
    void ClearPicture();
    // Drops picture and thumbnail.
    void ReleasePictures();

    const std::shared_ptr<const Picture>& GetPicture() const { return picture; }
    const std::shared_ptr<const Picture>& GetThumbnail() const { return thumbnail; }

    // Sizes of a picture of width x height once it is a card's picture and thumbnail.
    struct Sizes {
        int pictureWidth;
        int pictureHeight;
        bool resample;
        int thumbWidth;
        int thumbHeight;
    };
    static Sizes ComputeSizes(int width, int height);

    std::string userDisplayName;
    std::shared_ptr<const Picture> picture;
    std::shared_ptr<const Picture> thumbnail;
    int32_t hasPicture = 0;
    int32_t ownExtension = 0;
    int32_t userNameSet = 0;

private:
    // Makes picture and thumbnail from a decoded image; false with the reason when it cannot.
    bool TakePicture(const Picture& image, std::string& error);
};

// The watch list's order for a column (0 extension, 1 name, both lower-cased; 2 type name):
// true when a comes before b.
bool WatchExtensionComesFirst(const WatchExtension& a, const WatchExtension& b, int column,
                              bool ascending);
