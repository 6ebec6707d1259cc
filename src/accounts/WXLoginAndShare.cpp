/*
 * Runs WeChat sign-ins, shares and mini-program launches through one shared object. A sign-in goes
 * from wxLoginWithScope to the client, comes back with a code in wxLoginWithResp, passes through
 * getAccess_token and getUserInfo, and ends in finishLogin. The state text ties the client's
 * answer to the request, and the number in m_signIn does the same for the web answers. Web page,
 * picture and mini-program shares are built on a worker and sent from the main queue; music, video
 * and launch requests are sent directly.
 */
#include "accounts/WXLoginAndShare.h"

#include "accounts/LoginResults.h"
#include "accounts/WXImages.h"
#include "core/ReadUrlScheme.h"
#include "core/helpers/ImageHelpers.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Scheduler.h"
#include "platform/foundation/Url.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Screen.h"
#include "settings/SettingsReaders.h"

#include <memory>
#include <mutex>

namespace portico {

namespace {

constexpr const char* kLogArea = "wechat";
constexpr const char* kPublicApiHost = "https://api.weixin.qq.com";
constexpr double kApiTimeout = 30;
// The mini-program card's picture is brought under 128 KB.
constexpr std::uint64_t kMiniProgramImageLimit = 131072;

// The pointer can be emptied by the test reset, after which loginAndShare builds a new object on
// its next call.
std::unique_ptr<WXLoginAndShare>& instance() {
    static std::unique_ptr<WXLoginAndShare> shared;
    return shared;
}

std::mutex g_hostLock;
std::string g_hostOverride;

std::string component(const std::string& text) {
    return fnd::percentEncode(text, fnd::kUrlUnreserved);
}

// A missing picture becomes empty bytes, so a share whose picture does not decode still goes out,
// without a thumbnail.
std::vector<std::uint8_t> thumbBytes(const ui::ImagePtr& image) {
    return image ? image->pngData() : std::vector<std::uint8_t>{};
}

// A web answer of WeChat as a dictionary; nothing for a transport or HTTP failure, text that is not
// a JSON object, or an answer carrying WeChat's error fields.
std::optional<fnd::Value> apiAnswer(const net::HttpOperation& operation) {
    if (operation.error || !operation.response.isSuccess()) return std::nullopt;
    fnd::Value answer = fnd::Value::parse(operation.response.body, nullptr, false);
    if (!answer.is_object()) return std::nullopt;
    // The HTTP status alone does not settle success, as an error can sit in the body. An errcode
    // of 0 is accepted, so the field's presence is not enough to refuse the answer.
    if (fnd::find(answer, "errcode") && fnd::intValue(*fnd::find(answer, "errcode")) != 0)
        return std::nullopt;
    return answer;
}

void send(const sdk::WXRequest& request) {
    // A refusal is logged and nothing more: no result block runs from here, unlike after a refused
    // sign-in.
    if (!sdk::WXApi::sendReq(request)) log::info(kLogArea, "the request was not sent");
}

// Builds the request on a worker (pictures decode and scale there) and sends it on the main queue.
void sendPrepared(std::function<sdk::WXRequest()> prepare) {
    // prepare runs after the share method may have returned, so it has to own everything it reads.
    // It must also keep away from the shared object, which belongs to the main queue.
    fnd::Scheduler::main().global([prepare = std::move(prepare)] {
        sdk::WXRequest request = prepare();
        fnd::Scheduler::main().async([request = std::move(request)] { send(request); });
    });
}

// Step C of a web page or picture share, on a worker.
sdk::WXRequest webpageOrImageRequest(const std::string& title, const std::string& description,
                                     const std::string& url, const std::vector<std::uint8_t>& imageData,
                                     bool isLocal, int scene, const std::string& imageName, ui::Size screen) {
    sdk::WXRequest request;
    request.kind = sdk::WXRequest::Kind::SendMessage;
    request.bText = false;
    // A scene other than 0, 1 or 2 falls back to 0, so 7 is sent as 0.
    request.scene = (scene == 0 || scene == 1 || scene == 2) ? scene : 0;
    // Judged on the encoded bytes, not the pixels. Bytes that do not decode can be large and still
    // give no image, hence the double test below.
    const bool large = WXImages::isLarge(imageData.size());
    ui::ImagePtr image = imageData.empty() ? nullptr : ui::Image::fromData(imageData);
    if (!url.empty()) {
        if (large && image) {
            // Both sides shrink by the same factor, and scaleImage uses only their proportions: an
            // 800 x 400 picture becomes the size 80 x 40 and is drawn at 220 x 110.
            const double longer = std::max(image->size().width, image->size().height);
            const float f = static_cast<float>(80.0 / longer);
            image = WXImages::scaleImage(image, ui::Size{image->size().width * f, image->size().height * f});
        }
        request.title = title;
        request.description = description;
        request.hasTitle = true;
        // The icon stands in only when no bytes were given; bytes that fail to decode leave the
        // thumbnail empty.
        ui::ImagePtr thumb;
        if (!imageData.empty())
            thumb = image;
        else
            thumb = isLocal ? imageNamed("Icon") : imageNamed(appIconName());
        request.thumbData = thumbBytes(thumb);
        request.media = sdk::WXRequest::Media::Webpage;
        request.webpageUrl = url;
        return request;
    }
    ui::ImagePtr thumb;
    // Up to 32 KB the picture is its own thumbnail. Above that, imageName is fetched as a web
    // address, and a failed fetch leaves the thumbnail empty. Without a name the picture takes the
    // screen's proportions: a 400 x 800 screen gives 55 x 110 whatever the picture's shape.
    if (!large)
        thumb = image;
    else if (!imageName.empty())
        thumb = WXImages::imageFromURLString(imageName);
    else
        thumb = WXImages::scaleImage(image, screen);
    request.thumbData = thumbBytes(thumb);
    request.media = sdk::WXRequest::Media::Image;
    // The picture itself travels as the caller's original bytes; scaling touches the thumbnail
    // alone.
    request.imageData = imageData;
    return request;
}

} // namespace

WXLoginAndShare& WXLoginAndShare::loginAndShare() {
    auto& shared = instance();
    if (!shared) shared = std::make_unique<WXLoginAndShare>();
    return *shared;
}

// A test override wins, then the environment variable if it holds an http(s) address, then the
// public host.
std::string WXLoginAndShare::apiHost() {
    {
        std::lock_guard lock(g_hostLock);
        if (!g_hostOverride.empty()) return g_hostOverride;
    }
    if (const char* env = std::getenv("PORTICO_WECHAT_API_HOST"); env && fnd::isHttpUrl(env)) return env;
    return kPublicApiHost;
}

void WXLoginAndShare::setApiHost(std::string host) {
    std::lock_guard lock(g_hostLock);
    g_hostOverride = std::move(host);
}

// Covers 0 down to -5, so -2 gives "-2", while 1 or -6 gives nothing and the result block receives
// an empty optional.
std::optional<std::string> WXLoginAndShare::errStringWithErrCode(int errCode) {
    if (errCode <= 0 && errCode >= -5) return std::to_string(errCode);
    return std::nullopt;
}

// --- Sign-in ---

void WXLoginAndShare::wxLoginWithScope(const std::string& scope, const std::string& state) {
    // Starting again replaces both number and state: web answers of an earlier attempt no longer
    // match, nor does a client response carrying a different state.
    const std::uint64_t signIn = ++m_signIn;
    m_pending = true;
    m_pendingState = state;
    sdk::WXRequest request;
    request.kind = sdk::WXRequest::Kind::SendAuth;
    request.scope = scope;
    request.state = state;
    // An empty state is never sent, because wxLoginWithResp drops sign-in responses while the
    // pending state is empty.
    if (!state.empty() && sdk::WXApi::sendReq(request)) return;
    // Nothing will come back: the sign-in ends as failed once the caller has set its block.
    fnd::Scheduler::main().async([this, signIn] {
        if (signIn == m_signIn && m_pending) finishLogin(false, nullptr);
    });
}

void WXLoginAndShare::wxLoginWithResp(const sdk::WXResponse& response) {
    const auto text = errStringWithErrCode(response.errCode);
    const bool ok = response.errCode == sdk::WXSuccess;
    // Share and launch answers return from the switch, so they leave a pending sign-in untouched;
    // only SendAuth goes on to the checks below.
    switch (response.kind) {
    case sdk::WXResponse::Kind::SendMessage:
        if (shareFinishi) shareFinishi(ok, text);
        return;
    case sdk::WXResponse::Kind::LaunchMiniProgram:
        if (openMiniProgramFinishi) openMiniProgramFinishi(ok, text);
        return;
    case sdk::WXResponse::Kind::SendAuth:
        break;
    }
    // A dropped response calls no block and leaves the pending sign-in waiting for its own answer.
    if (!m_pending || m_pendingState.empty() || response.state != m_pendingState) {
        log::info(kLogArea, "a sign-in response that belongs to no pending sign-in is dropped");
        return;
    }
    if (!ok || response.code.empty()) {
        finishLogin(false, nullptr);
        return;
    }
    wxCode = response.code;
    getAccess_token();
}

// Trades wxCode for a token and an openid, which getUserInfo then reads from the object. wxCode
// must be stored first, and the sign-in must still be pending when the answer comes.
void WXLoginAndShare::getAccess_token() {
    net::HttpRequest request;
    request.url = apiHost() +
                  "/sns/oauth2/access_token?appid=" + component(ReadUrlScheme::getWXID().value_or("")) +
                  "&secret=" + component(settingText("WXAppSecret")) + "&code=" + component(wxCode) +
                  "&grant_type=authorization_code";
    request.timeout = kApiTimeout;
    request.handleCookies = false;
    const std::uint64_t signIn = m_signIn;
    net::HttpClient::shared().send(request, [signIn](std::shared_ptr<const net::HttpOperation> operation) {
        auto& self = loginAndShare();
        // Without this check, a late answer could put an earlier attempt's token into a newer
        // sign-in.
        if (signIn != self.m_signIn || !self.m_pending) return;
        auto answer = apiAnswer(*operation);
        const auto token = answer ? fnd::textOf(*answer, "access_token") : std::nullopt;
        const auto open = answer ? fnd::textOf(*answer, "openid") : std::nullopt;
        // The profile request needs both values, so one missing or empty ends the sign-in here.
        if (!token || token->empty() || !open || open->empty()) {
            log::info(kLogArea, "the token request failed");
            self.finishLogin(false, nullptr);
            return;
        }
        self.access_token = *token;
        self.openid = *open;
        self.getUserInfo();
    });
}

// Called from the token answer once access_token and openid are set. The sign-in keeps its number
// across both requests, so the same staleness check works again.
void WXLoginAndShare::getUserInfo() {
    net::HttpRequest request;
    request.url =
        apiHost() + "/sns/userinfo?access_token=" + component(access_token) + "&openid=" + component(openid);
    request.timeout = kApiTimeout;
    request.handleCookies = false;
    const std::uint64_t signIn = m_signIn;
    net::HttpClient::shared().send(request, [signIn](std::shared_ptr<const net::HttpOperation> operation) {
        auto& self = loginAndShare();
        if (signIn != self.m_signIn || !self.m_pending) return;
        auto answer = apiAnswer(*operation);
        // An answer without an openid is no profile, even when it carries no error code.
        if (!answer || !fnd::textOf(*answer, "openid")) {
            log::info(kLogArea, "the profile request failed");
            self.finishLogin(false, nullptr);
            return;
        }
        self.userInfoDic = *answer;
        self.finishLogin(true, wechatLoginResult(*answer, self.access_token));
    });
}

// Both pending marks are cleared before the block runs, so a sign-in started from inside the block
// keeps its own. After a failure the block gets an empty value, whatever was passed in.
void WXLoginAndShare::finishLogin(bool success, fnd::Value user) {
    m_pending = false;
    m_pendingState.clear();
    if (longinFinishi) longinFinishi(success, success ? std::move(user) : fnd::Value());
}

// --- Shares ---

void WXLoginAndShare::shareWithTitle(const std::optional<std::string>& title,
                                     const std::optional<std::string>& description, const std::string& url,
                                     const std::vector<std::uint8_t>& imageData, bool isLocal, int sytle,
                                     const std::string& imageName) {
    // Read before the work moves to a worker, which then needs only this copy and does not touch
    // the screen object.
    const ui::Size screen = ui::Screen::mainScreen().bounds().size;
    // Only an absent title or description is replaced by the literal word; one that is present but
    // empty stays empty.
    sendPrepared([title = title.value_or("title"), description = description.value_or("description"), url,
                  imageData, isLocal, sytle, imageName, screen] {
        return webpageOrImageRequest(title, description, url, imageData, isLocal, sytle, imageName, screen);
    });
}

void WXLoginAndShare::shareMusicWithTitle(const std::string& title, const std::string& description,
                                          const std::string& musicUrl, const std::string& musicDataUrl,
                                          int style, const std::vector<std::uint8_t>& thumbImg) {
    sdk::WXRequest request;
    request.media = sdk::WXRequest::Media::Music;
    // Passed on as given, without the fallback to 0 that web page and picture shares have.
    request.scene = style;
    request.title = title;
    request.description = description;
    request.hasTitle = true;
    request.thumbData = thumbImg;
    // The caller supplies one address, so it serves the low-band field as well.
    request.musicUrl = request.musicLowBandUrl = musicUrl;
    request.musicDataUrl = request.musicLowBandDataUrl = musicDataUrl;
    send(request);
}

void WXLoginAndShare::shareVideoWithTitle(const std::string& title, const std::string& description,
                                          const std::string& videoUrl, int style,
                                          const std::vector<std::uint8_t>& thumbImg) {
    sdk::WXRequest request;
    request.media = sdk::WXRequest::Media::Video;
    request.scene = style;
    request.title = title;
    request.description = description;
    request.hasTitle = true;
    // The thumbnail bytes go out as given; with nothing to decode or scale, no worker is needed.
    request.thumbData = thumbImg;
    request.videoUrl = request.videoLowBandUrl = videoUrl;
    send(request);
}

void WXLoginAndShare::shareMiniProgramWithPageUrl(const std::string& pageUrl, const std::string& appletId,
                                                  const std::string& path, const std::string& title,
                                                  const std::string& desc,
                                                  const std::vector<std::uint8_t>& imageUrl) {
    sdk::WXRequest request;
    request.media = sdk::WXRequest::Media::MiniProgram;
    // The scene is fixed, so the caller has no choice of target for a card.
    request.scene = sdk::WXSceneSession;
    request.title = title;
    request.description = desc;
    request.hasTitle = true;
    request.webpageUrl = pageUrl;
    request.userName = appletId;
    request.path = path;
    request.withShareTicket = false;
    request.miniProgramType = 0;
    // Mutable because the job completes its own copy of the request. imageUrl holds picture bytes,
    // not an address; bytes that do not decode leave the card's picture empty.
    sendPrepared([request, imageUrl]() mutable {
        request.hdImageData = WXImages::compressImage(imageUrl, kMiniProgramImageLimit);
        return request;
    });
}

// The outcome comes back as a LaunchMiniProgram response and goes to openMiniProgramFinishi, not
// to the share block.
void WXLoginAndShare::openMiniProgramWithName(const std::string& name, const std::string& path,
                                              int miniProgramType) {
    sdk::WXRequest request;
    request.kind = sdk::WXRequest::Kind::LaunchMiniProgram;
    request.userName = name;
    request.path = path;
    request.miniProgramType = miniProgramType;
    send(request);
}

namespace testing {
// Until the next sign-in, web answers still on their way find a fresh object with nothing pending
// and are dropped.
void resetWXLoginAndShare() {
    instance().reset();
    WXLoginAndShare::setApiHost({});
}
} // namespace testing

} // namespace portico
