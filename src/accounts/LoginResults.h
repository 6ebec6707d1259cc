// The user dictionaries that WeChat, QQ and Weibo sign-ins end with, and what the page receives of
// them: the forward address with the fields in its query, or the JSON answer.
//
// Threads: pure functions; any thread.
#pragma once

#include "platform/foundation/Value.h"

#include <optional>
#include <string>

namespace portico {

// WeChat: every key of the profile answer, then "openid", "unionid", "head_imgurl", "city",
// "nickname" when present, "sex" ("男" for "1", else "女") and the token's "access_token".
fnd::Value wechatLoginResult(const fnd::Value& profile, const std::string& accessToken);

// QQ: the SDK's open id and token, the union id when not empty, and the profile's "gender",
// "figureurl_qq_2", "city" and "nickname" when present.
struct QQSession {
    std::optional<std::string> openId;
    std::optional<std::string> accessToken;
    std::string unionid;
};
fnd::Value qqLoginResult(const QQSession& session, const fnd::Value& profile);

// Weibo: "openid" from "idstr", the token and user id when not empty, the refresh token as given
// (also empty), "sex" from "gender" ("m" 男, "f" 女, else 不详), "head_imgurl", "city", "nickname".
struct WeiboSession {
    std::string accessToken;
    std::optional<std::string> refreshToken;
    std::string userID;
};
fnd::Value weiboLoginResult(const WeiboSession& session, const fnd::Value& profile);

// The platform's text in what the page receives: "weixin", "qq", "sina"; "" for another.
std::string loginPlatformText(const std::string& upperPlatform);

// The forward address with "platform" and every field appended as query components (keys and
// values percent-escaped, so a value holding "&" stays one value). Dictionaries and lists go as
// compact JSON, or are left out (Weibo's).
enum class Containers { AsText, Skip };
std::string loginForwardAddress(const std::string& forwardurl, const std::string& platformText,
                                const fnd::Value& user, Containers containers = Containers::AsText);

// The page's answer: the fields with "platform" added, as pretty-printed JSON with the line feeds
// removed (the indentation stays).
std::string loginAnswerText(fnd::Value user, const std::string& platformText);

} // namespace portico
