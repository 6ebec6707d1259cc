#include "web/LongPressSheet.h"

#include <array>

namespace portico {

namespace {

using Kind = LongPressSheet::Kind;

// One item: its switch, which presses offer it, its fixed title (image in a link) and the setting
// of its title otherwise. The keys are spelt as the settings spell them, blanks included.
struct Row {
    Kind kind;
    const char* onSwitch; // nullptr: "is_qcode" with a code read
    bool forImage;
    bool forLink;
    const char* fixedTitle;
    const char* titleKey;
};

constexpr std::array<Row, 5> kRows = {{
    {Kind::SaveImage, "longClickSaveImage", true, false, "保存图片", "longclick save_ image"},
    {Kind::ReadCode, nullptr, true, false, "二维码识别", "longclick_ grcode"},
    {Kind::CopyImageAddress, "longClickCopyImageUrl", true, false, "复制图片网址",
     "longclick_ copy_ imageurl"},
    {Kind::OpenInBrowser, "JSControlOpenUrl", false, true, "浏览器打开", "longclick browser_ open"},
    {Kind::CopyAddress, "longClickCopyUrl", false, true, "复制网址", "longclick copy_ url"},
}};

bool on(const SettingsLookup& settings, const char* key) {
    const auto value = settings(key);
    return value && fnd::boolValue(*value);
}

std::string text(const SettingsLookup& settings, const char* key) {
    const auto value = settings(key);
    return value ? fnd::textOf(*value).value_or("") : std::string();
}

} // namespace

std::vector<LongPressSheet::Item> LongPressSheet::items(const Press& press, const SettingsLookup& settings) {
    std::vector<Item> out;
    const bool both = press.image && press.link;
    for (const Row& row : kRows) {
        // An item belongs to the image or to the link; with both pressed, every item can show.
        const bool fits = both || (row.forImage && press.image) || (row.forLink && press.link);
        if (!fits) continue;
        const bool enabled =
            row.onSwitch ? on(settings, row.onSwitch) : press.code && on(settings, "is_qcode");
        if (!enabled) continue;
        out.push_back({row.kind, both ? row.fixedTitle : text(settings, row.titleKey)});
    }
    if (!out.empty()) out.push_back({Kind::Cancel, both ? "取消" : text(settings, "longclick_ cance")});
    return out;
}

} // namespace portico
