// The requests the WeChat stand-in takes and the responses it hands back, in the shape of the WeChat
// SDK's request and response classes: one flat record per direction, its kind telling which class
// it stands for.
//
// Threads: values only; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace portico::sdk {

// WeChat's scenes.
enum WXScene : int { WXSceneSession = 0, WXSceneTimeline = 1, WXSceneFavorite = 2 };

// WeChat's response codes.
enum WXErrCode : int {
    WXSuccess = 0,
    WXErrCodeCommon = -1,
    WXErrCodeUserCancel = -2,
    WXErrCodeSentFail = -3,
    WXErrCodeAuthDeny = -4,
    WXErrCodeUnsupport = -5,
};

// A request: SendAuthReq, SendMessageToWXReq (with its WXMediaMessage and media object) or
// WXLaunchMiniProgramReq.
struct WXRequest {
    enum class Kind { SendAuth, SendMessage, LaunchMiniProgram };
    enum class Media { None, Webpage, Image, Music, Video, MiniProgram };
    Kind kind = Kind::SendMessage;

    // SendAuthReq
    std::string scope;
    std::string state;

    // SendMessageToWXReq and its message
    bool bText = false;
    int scene = WXSceneSession;
    Media media = Media::None;
    std::string title;
    std::string description;
    std::vector<std::uint8_t> thumbData;
    bool hasTitle = false; // title and description were set on the message
    std::string webpageUrl;
    std::vector<std::uint8_t> imageData;
    std::string musicUrl, musicLowBandUrl, musicDataUrl, musicLowBandDataUrl;
    std::string videoUrl, videoLowBandUrl;
    std::vector<std::uint8_t> hdImageData;
    bool withShareTicket = false;

    // WXLaunchMiniProgramReq (and the card's user name, path and type)
    std::string userName;
    std::string path;
    int miniProgramType = 0;
};

// A response: SendAuthResp, SendMessageToWXResp or WXLaunchMiniProgramResp.
struct WXResponse {
    enum class Kind { SendAuth, SendMessage, LaunchMiniProgram };
    Kind kind = Kind::SendMessage;
    int errCode = WXSuccess;
    std::string code;  // SendAuthResp
    std::string state; // SendAuthResp
};

} // namespace portico::sdk
