/*
 * Implements the --icon command: it parses the options, loads the icon from FILE at an optional
 * index, saves it when asked, and prints a JSON summary. IconToJson reports each image's size,
 * depth, kind and PNG flag, plus the indices the icon reader picks for the small and large sizes.
 */
#include "IconCheck.h"

#include "project/AutoRunPaths.h"
#include "support/MyIcons.h"
#include "support/TextUtils.h"

#include <algorithm>
#include <exception>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

namespace lumora {

namespace {

const char* const kIconUsage = "usage: lumora-check --icon FILE[,INDEX] [--save-icon OUT]\n";

nlohmann::ordered_json IconToJson(const TMyIcon& icon) {
    nlohmann::ordered_json json;
    json["ResourceName"] = icon.ResourceName();
    json["IsCursor"] = icon.IsCursor();
    auto images = nlohmann::ordered_json::array();
    for (const TMyIconImagePtr& image : icon.Images()) {
        nlohmann::ordered_json item;
        item["Width"] = image->Width();
        item["Height"] = image->Height();
        item["BitsPerPixel"] = image->BitsPerPixel();
        item["Kind"] = image->Kind() == TIconKind::Cursor ? "cursor" : "icon";
        item["Png"] = image->IsPng();
        // Hot spots are written only for cursor images; icon entries leave those keys out.
        if (image->Kind() == TIconKind::Cursor) {
            item["HotSpotX"] = image->HotSpotX();
            item["HotSpotY"] = image->HotSpotY();
        }
        images.push_back(std::move(item));
    }
    json["Images"] = std::move(images);
    json["Small"] = icon.BestImageIndex(kSmallIconSize, kSmallIconSize);
    json["Large"] = icon.BestImageIndex(kLargeIconSize, kLargeIconSize);
    return json;
}

} // namespace

bool IsIconCheck(const std::vector<std::string>& args) {
    return std::find(args.begin(), args.end(), "--icon") != args.end();
}

int RunIconCheck(const std::vector<std::string>& args) {
    std::optional<std::string> location;
    std::optional<std::string> saveTo;
    // Each option takes the next argument as its value and may appear once. Any other argument, a
    // missing value or a repeat prints the usage and exits with 2.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        std::optional<std::string>* target = arg == "--icon"        ? &location
                                             : arg == "--save-icon" ? &saveTo
                                                                    : nullptr;
        if (target == nullptr || i + 1 >= args.size() || target->has_value()) {
            std::cerr << kIconUsage;
            return 2;
        }
        *target = args[++i];
    }
    if (!location || location->empty()) {
        std::cerr << kIconUsage;
        return 2;
    }
    const TIconLocation where = ParseIconLocation(*location);
    TMyIcon icon;
    try {
        icon.LoadIconFile(where.File, where.Index);
    } catch (const std::exception& error) {
        std::cerr << "lumora-check: " << error.what() << "\n";
        return 1;
    }
    if (saveTo) {
        // The icon is encoded into memory first, so an encoding error leaves OUT untouched and
        // only a complete icon goes through WriteFileAtomic.
        std::ostringstream bytes;
        try {
            icon.SaveToStream(bytes);
        } catch (const std::exception& error) {
            std::cerr << "lumora-check: " << error.what() << "\n";
            return 1;
        }
        if (!WriteFileAtomic(*saveTo, bytes.str())) {
            std::cerr << "lumora-check: cannot write " << *saveTo << "\n";
            return 3;
        }
    }
    // Indented by 2, with non-ASCII characters kept as they are and invalid UTF-8 replaced rather
    // than thrown.
    std::cout << IconToJson(icon).dump(2, ' ', false,
                                       nlohmann::ordered_json::error_handler_t::replace)
              << "\n"
              << std::flush;
    // Testing the stream after the flush catches a failed write to stdout, which gives status 3.
    if (!std::cout) {
        std::cerr << "lumora-check: cannot write the icon to the standard output\n";
        return 3;
    }
    return 0;
}

} // namespace lumora
