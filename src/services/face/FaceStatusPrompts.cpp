/*
 * Looks up a quality status in a fixed table; an empty result also tells the caller that the
 * status is for another branch.
 */
#include "services/face/FaceStatusPrompts.h"

#include <map>

namespace portico {

std::optional<FacePrompt> qualityPrompt(unsigned status) {
    // Built once, on the first call. Statuses 7 and 8 have no entry and give nothing. The texts
    // are string literals, so a returned copy stays valid.
    static const std::map<unsigned, FacePrompt> prompts = {
        {1, {"建议略微抬头", RemindType::Pose}},       {2, {"建议略微低头", RemindType::Pose}},
        {3, {"建议略微向右转头", RemindType::Pose}},   {4, {"建议略微向左转头", RemindType::Pose}},
        {5, {"光线再亮些", RemindType::Plain}},        {6, {"把脸移入框内", RemindType::Plain}},
        {9, {"请保持不动", RemindType::Plain}},        {10, {"左眼有遮挡", RemindType::Occlusion}},
        {11, {"右眼有遮挡", RemindType::Occlusion}},   {12, {"鼻子有遮挡", RemindType::Occlusion}},
        {13, {"嘴巴有遮挡", RemindType::Occlusion}},   {14, {"左脸颊有遮挡", RemindType::Occlusion}},
        {15, {"右脸颊有遮挡", RemindType::Occlusion}}, {16, {"下颚有遮挡", RemindType::Occlusion}},
        {17, {"手机拿远一点", RemindType::Plain}},     {18, {"手机拿近一点", RemindType::Plain}},
        {19, {"把脸移入框内", RemindType::Plain}},
    };
    const auto it = prompts.find(status);
    if (it == prompts.end()) return std::nullopt;
    return it->second;
}

} // namespace portico
