// What the page's face commands do: show the detection screen on the key window's root screen, take
// the last of its best pictures and register it under an account or search the cloud face group with
// it, or run the liveness check; each ends in one answer text for the page ("code,message").
//
// Answers from the service's reply:
//   registration   "0,注册完毕!" (the camera frame is then kept in Caches under the account's name),
//                  else "error_code,error_msg"
//   sign-in        "0,error_msg" when the first match scores above 80, "-2,识别失败，请重试(score)"
//                  when it does not, "error_code,error_msg" for a refusal, nothing for no match
//   verification   as the sign-in, but no match is a failure too
// A reply without a numeric "error_code" (a transport failure, an HTML page) answers "(null),(null)":
// it is no verdict of the service.
//
// Threads: main queue; answers run on the main queue.
#pragma once

#include "platform/foundation/Result.h"
#include "platform/ui/Image.h"

#include <functional>
#include <optional>
#include <string>

namespace portico {

class FaceRecognition {
public:
    using Answer = std::function<void(const std::string& text)>;
    using Reply = std::optional<std::string>;

    FaceRecognition() = delete;

    static void registerFace(const std::string& account, Answer answer);
    static void detectLogin(Answer answer);
    static void verifyAccount(const std::string& account, Answer answer);
    // The liveness check with the shared LivingConfigModel's actions, in a bar-less navigation
    // controller; answers "0,检测成功" or "-1,检测超时".
    static void liveness(Answer answer);

    // The answers to a reply (tests and the commands share them).
    static std::string registerAnswer(const std::optional<fnd::Error>& error, const Reply& data,
                                      bool* registered);
    static std::optional<std::string> signinAnswer(const std::optional<fnd::Error>& error, const Reply& data);
    static std::string verifyAnswer(const std::optional<fnd::Error>& error, const Reply& data);
    // The file name an account's registered face is kept under in Caches: its safe base name, or the
    // SHA-256 of the account in hexadecimal when it has none.
    static std::string savedFaceName(const std::string& account);
};

} // namespace portico
