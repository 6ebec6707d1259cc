// The liveness actions chosen for the next check: their codes in the order they were chosen, whether
// they must be done in that order, and how many are asked for. Main queue only.
#pragma once

#include <vector>

namespace portico {

class LivingConfigModel {
public:
    static LivingConfigModel& sharedInstance();

    std::vector<int> liveActionArray;
    bool isByOrder = false;
    int numOfLiveness = 0;

    void resetState();
};

namespace testing {
void resetLivingConfigModel();
} // namespace testing

} // namespace portico
