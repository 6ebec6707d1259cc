// Follows a face through the liveness actions, frame by frame, from its landmarks alone:
//   blink       eyes' aspect under 0.2, then over 0.25
//   mouth       inner lips' aspect over 0.5
//   turn right  the nose 20° right of the jaw's middle (frames are mirrored: the user's right is the
//   turn left   picture's right), turn left 20° to the left
//   head up     the nose 15° up between the eyes and the chin, head down 15° down
//   shake       a turn left, then a turn right
// The actions are asked in the list's order; a count smaller than the list asks for the first ones.
// An empty list or a count of 0 asks for a blink, then a turn to the left.
//
// Plain object; the manager keeps one per check and calls it on the camera strand.
#pragma once

#include "platform/sdk/FaceAnalyzer.h"
#include "platform/sdk/FaceResult.h"

#include <optional>
#include <vector>

namespace portico::sdk {

class LivenessTracker {
public:
    static constexpr double kEyeShut = 0.2;
    static constexpr double kEyeOpen = 0.25;
    static constexpr double kMouthOpen = 0.5;
    static constexpr double kTurn = 20;
    static constexpr double kNod = 15;

    LivenessTracker(std::vector<int> actions, bool order, int count, double startedAt);

    struct Step {
        unsigned status = 0;
        std::optional<LivenessAction> done; // the action this frame completed
    };
    // One frame: `quality` is the face's judgement (0 when it may be followed), `pose` its measures.
    // Status 20-26 asks for the current action, 27 reports one done, 0 all done, 36 the time-out.
    Step advance(unsigned quality, const FacePose& pose, double now, double timeout);

    const std::vector<LivenessAction>& actions() const { return m_actions; }
    bool finished() const { return m_next >= m_actions.size() && m_reportedDone; }

private:
    bool isDone(LivenessAction action, const FacePose& pose);

    std::vector<LivenessAction> m_actions;
    std::size_t m_next = 0;
    double m_since;
    bool m_sawShut = false; // blink: the eyes were shut
    bool m_sawLeft = false; // shake: the head was turned left
    bool m_reportedDone = false;
};

// The result key of an action's picture ("liveEye", …); empty for the shake.
const char* actionImageKey(LivenessAction action);

} // namespace portico::sdk
