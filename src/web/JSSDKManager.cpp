// Installing the bridge scripts and delivering answers.
#include "web/JSSDKManager.h"

#include "bridge/ScriptMessageDispatcher.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Scheduler.h"
#include "platform/webview/ScriptLiteral.h"
#include "platform/webview/UserContentController.h"
#include "platform/webview/WebView.h"
#include "settings/CustomerSitePolicy.h"
#include "settings/SettingsReaders.h"

namespace portico {

namespace {

std::optional<std::string> bundleScript(const char* name) {
    auto path = fnd::Bundle::main().pathForResource(name, "js");
    if (!path) return std::nullopt;
    auto text = fnd::readFile(*path);
    if (!text.ok()) return std::nullopt;
    return *text;
}

using webview::UserScript;
using webview::UserScriptInjectionTime;

} // namespace

std::optional<std::string> JSSDKManager::getSDKStr() {
    return bundleScript("plz");
}
std::optional<std::string> JSSDKManager::getVStr() {
    return bundleScript("video_play_messenger");
}
std::optional<std::string> JSSDKManager::getJCStr() {
    return bundleScript("add_js_css");
}

std::string JSSDKManager::bridgeFunctionScript() {
    // Inside a frame the caller's window is kept on its parent (a parent of another origin cannot
    // take it); the message then goes to the application's private side, which adds the frame's
    // true origin.
    return "function QZMJSBridge(message){"
           "if(self!=top){try{window.parent.iframeOJB=self}catch(e){}}else{self.iframeOJB=null}" +
           webview::UserContentController::relayExpression(kBridgeMessageName, "message") + "}";
}

std::string JSSDKManager::messageHandlersScript() {
    // Each entry posts through the same relay as QZMJSBridge, so the private side adds the frame's
    // true origin and the dispatcher's origin rule decides; the page reaches no handler another way.
    std::string entries;
    for (const char* name : {kBridgeMessageName, kVideoMessageName, kNewWindowsMessageName}) {
        const std::string quoted = webview::javaScriptStringLiteral(name);
        entries += "define(" + quoted + ",function(message){" +
                   webview::UserContentController::relayExpression(name, "message") + "});";
    }
    return "(function(){'use strict';"
           "function place(owner,key){var v=owner[key];if(v&&typeof v==='object')return v;v={};"
           "try{Object.defineProperty(owner,key,{value:v,enumerable:true});}catch(e){return null;}return v;}"
           "var webkit=place(window,'webkit');if(!webkit)return;"
           "var handlers=place(webkit,'messageHandlers');if(!handlers)return;"
           "function define(name,post){try{if(handlers[name])return;"
           "Object.defineProperty(handlers,name,{value:Object.freeze({postMessage:post}),enumerable:true});}"
           "catch(e){}}" +
           entries + "})();";
}

std::vector<UserScript> JSSDKManager::bridgeScripts(bool interceptVideo) {
    std::vector<UserScript> scripts;
    auto add = [&](std::optional<std::string> source, UserScriptInjectionTime time) {
        if (source) scripts.emplace_back(std::move(*source), time, false);
    };
    add(messageHandlersScript(), UserScriptInjectionTime::AtDocumentStart);
    add(getSDKStr(), UserScriptInjectionTime::AtDocumentStart);
    add(bridgeFunctionScript(), UserScriptInjectionTime::AtDocumentStart);
    add(bridgeFunctionScript(), UserScriptInjectionTime::AtDocumentEnd);
    add(std::string(kPageShowHook), UserScriptInjectionTime::AtDocumentEnd);
    if (interceptVideo) add(getVStr(), UserScriptInjectionTime::AtDocumentStart);
    add(getJCStr(), UserScriptInjectionTime::AtDocumentStart);
    return scripts;
}

void JSSDKManager::loadJSSDK(webview::UserContentController& controller) {
    for (auto& script : bridgeScripts(settingOn("interceptVideo")))
        controller.addUserScript(std::move(script));
}

void JSSDKManager::callBackWebView(std::shared_ptr<webview::WebView> webView, std::string jsMathodName,
                                   std::string param) {
    if (!webView) return;
    // For the top page the view shows now; the page itself makes sure that it is that page.
    webview::AnswerTarget target{webview::UserContentController::identityOf(webView->URL()), {}, {}};
    callBackWebView(std::move(webView), std::move(target), std::move(jsMathodName), std::move(param));
}

void JSSDKManager::callBackWebView(std::shared_ptr<webview::WebView> webView, webview::AnswerTarget target,
                                   std::string jsMathodName, std::string param) {
    if (!webView) return;
    if (!isCallbackName(jsMathodName)) {
        log::warn("bridge", "no answer for a callback name that is not a function name");
        return;
    }
    auto deliver = [webView = std::move(webView), target = std::move(target),
                    name = std::move(jsMathodName), param = std::move(param)] {
        // The page may have gone elsewhere since it asked.
        if (!CustomerSitePolicy::current()->allowsUrl(webView->URL())) {
            log::warn("bridge", "dropped an answer: the page is no longer the customer's");
            return;
        }
        webView->answerFrame(target, name, param);
    };
    // A handler that answers while it runs is already on the main queue; a queued hop would only add
    // a turn of the main loop to every round trip.
    fnd::Scheduler& main = fnd::Scheduler::main();
    if (main.isOnMainQueue())
        deliver();
    else
        main.async(std::move(deliver));
}

} // namespace portico
