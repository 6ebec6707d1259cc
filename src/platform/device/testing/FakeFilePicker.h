// A file chooser for tests, installed as the FilePicker backend while it lives (the previous backend
// comes back after). It keeps each request open until the test chooses a file or cancels. Main queue
// only.
#pragma once

#include "platform/device/FilePicker.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace portico::device::testing {

class FakeFilePicker {
public:
    FakeFilePicker();
    ~FakeFilePicker();
    FakeFilePicker(const FakeFilePicker&) = delete;
    FakeFilePicker& operator=(const FakeFilePicker&) = delete;

    // Requests asked so far (answered or not).
    const std::vector<FilePickRequest>& requests() const;
    bool isOpen() const;
    // Answers the open request with the file, or as cancelled; false when none is open.
    bool choose(const std::string& path);
    bool cancel();

private:
    struct State;
    std::shared_ptr<State> m_state;
    FilePicker::Backend m_previous;
};

} // namespace portico::device::testing
