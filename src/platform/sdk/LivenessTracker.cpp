/*
 * A small state machine in which m_next points at the current action, and each advance() asks for
 * it, passes on a bad quality, or reports it done or timed out. The order of the tests matters:
 * completion outranks the clock, and the clock outranks quality, so time runs even while no face
 * is usable.
 */
#include "platform/sdk/LivenessTracker.h"

#include <algorithm>

namespace portico::sdk {

LivenessTracker::LivenessTracker(std::vector<int> actions, bool order, int count, double startedAt)
    : m_since(startedAt) {
    (void)order; // asked in the list's order either way
    for (int code : actions) {
        // Unknown codes are dropped before the count applies: {0, 9, 3} with a count of 2 asks for
        // Eye and HeadLeft.
        if (code >= 0 && code <= 6) m_actions.push_back(static_cast<LivenessAction>(code));
    }
    if (m_actions.empty() || count <= 0) {
        m_actions = {LivenessAction::Eye, LivenessAction::HeadLeft};
    } else if (static_cast<std::size_t>(count) < m_actions.size()) {
        m_actions.resize(static_cast<std::size_t>(count));
    }
}

bool LivenessTracker::isDone(LivenessAction action, const FacePose& pose) {
    switch (action) {
    case LivenessAction::Eye:
        // Needs two frames: an aspect of 0.18 sets the flag, a later 0.3 completes the blink;
        // values from 0.2 to 0.25 change nothing.
        if (pose.eyeAspect < kEyeShut) m_sawShut = true;
        return m_sawShut && pose.eyeAspect > kEyeOpen;
    case LivenessAction::Mouth:
        return pose.mouthAspect > kMouthOpen;
    case LivenessAction::HeadRight:
        return pose.yaw > kTurn;
    case LivenessAction::HeadLeft:
        return pose.yaw < -kTurn;
    case LivenessAction::HeadUp:
        return pose.pitch < -kNod;
    case LivenessAction::HeadDown:
        return pose.pitch > kNod;
    case LivenessAction::Yaw:
        if (pose.yaw < -kTurn) m_sawLeft = true;
        return m_sawLeft && pose.yaw > kTurn;
    }
    return false;
}

LivenessTracker::Step LivenessTracker::advance(unsigned quality, const FacePose& pose, double now,
                                               double timeout) {
    using namespace face_status;
    if (m_next >= m_actions.size()) {
        m_reportedDone = true;
        return {kOK, std::nullopt};
    }
    // Only the clock restarts; the current action and a half-done blink or shake survive the
    // time-out.
    if (now - m_since >= timeout) {
        m_since = now;
        return {kLivenessTimeout, std::nullopt};
    }
    if (quality != kOK) return {quality, std::nullopt};
    const LivenessAction current = m_actions[m_next];
    // HeadLeft, code 3, prompts with 23.
    if (!isDone(current, pose)) return {kActionPrompt + static_cast<unsigned>(current), std::nullopt};
    ++m_next;
    m_since = now;
    // Cleared so that a second blink in the list needs its own shutting of the eyes.
    m_sawShut = m_sawLeft = false;
    return {kActionDone, current};
}

const char* actionImageKey(LivenessAction action) {
    switch (action) {
    case LivenessAction::Eye:
        return "liveEye";
    case LivenessAction::Mouth:
        return "liveMouth";
    case LivenessAction::HeadRight:
        return "yawRight";
    case LivenessAction::HeadLeft:
        return "yawLeft";
    case LivenessAction::HeadUp:
        return "pitchUp";
    case LivenessAction::HeadDown:
        return "pitchDown";
    case LivenessAction::Yaw:
        return "";
    }
    return "";
}

} // namespace portico::sdk
