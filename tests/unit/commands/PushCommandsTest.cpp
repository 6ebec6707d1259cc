// Push commands against the push stand-in: tag splits, replacement, alias and the response codes.
#include "helpers/BridgeHarness.h"
#include "platform/sdk/PushService.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace portico {
namespace {

using fnd::Value;
using testing::BridgeHarness;
using Answers = std::vector<std::string>;
using Tags = std::set<std::string>;

struct Push {
    Push() : harness(Value{{"JSControlPushTag", "1"}}) { sdk::testing::resetPush(); }
    ~Push() { sdk::testing::resetPush(); }
    Answers call(Value body) {
        body["callbackMethod"] = "cb";
        return harness.call(body);
    }
    BridgeHarness harness;
};

Answers code(const std::string& text) {
    return {BridgeHarness::answer("cb", text)};
}

TEST(PushCommands, TagsAreSplitAtEveryComma) {
    struct Case {
        Value tag;
        Tags added;
    };
    // The number 5 becomes the tag "5". The null case leaves the key out altogether: it adds no
    // tag but is still answered with 0.
    for (const auto& c : std::vector<Case>{{"a,b", {"a", "b"}}, {"a", {"a"}}, {5, {"5"}}, {Value(), {}}}) {
        SCOPED_TRACE(c.tag.dump());
        Push push;
        Value body = {{"methodName", "registerPushTag"}};
        if (!c.tag.is_null()) body["tag"] = c.tag;
        EXPECT_EQ(push.call(body), code("0"));
        EXPECT_EQ(sdk::JPUSHService::currentTags(), c.added);
    }
}

TEST(PushCommands, DeletePushTagsReplacesTheSet) {
    Push push;
    push.call({{"methodName", "registerPushTag"}, {"tag", "a,b"}});
    // The given tag becomes the whole set: {a, b} followed by "c" leaves {c}, and a call without a
    // tag leaves nothing.
    EXPECT_EQ(push.call({{"methodName", "deletePushTags"}, {"tag", "c"}}), code("0"));
    EXPECT_EQ(sdk::JPUSHService::currentTags(), Tags{"c"});
    EXPECT_EQ(push.call({{"methodName", "deletePushTags"}}), code("0"));
    EXPECT_EQ(sdk::JPUSHService::currentTags(), Tags{});
    // Whatever code the service reports is answered.
    sdk::testing::setPushResponseCode(6002);
    // With a failing code the tag "d" is not added, so the set stays empty.
    EXPECT_EQ(push.call({{"methodName", "registerPushTag"}, {"tag", "d"}}), code("6002"));
    EXPECT_EQ(sdk::JPUSHService::currentTags(), Tags{});
}

TEST(PushCommands, AliasAndRegistrationIdentifier) {
    Push push;
    EXPECT_EQ(push.call({{"methodName", "SetJPushAlias"}, {"alias", "bob"}}), code("0"));
    EXPECT_EQ(sdk::JPUSHService::currentAlias(), "bob");
    // An empty, a numeric and a missing alias all go unanswered, and "bob" set above must survive
    // them.
    for (const Value& alias : {Value(""), Value(7), Value()}) {
        Value body = {{"methodName", "SetJPushAlias"}};
        if (!alias.is_null()) body["alias"] = alias;
        EXPECT_EQ(push.call(body), Answers{}) << alias.dump();
    }
    EXPECT_EQ(sdk::JPUSHService::currentAlias(), "bob");
    // Not registered with a push service: no identifier, no answer.
    EXPECT_EQ(push.call({{"methodName", "GetRegistrationID"}}), Answers{});
}

} // namespace
} // namespace portico
