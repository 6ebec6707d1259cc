/*
 * Stands in for the file chooser by parking the latest callback in a state shared with the
 * installed backend, from which choose() or cancel() takes it to answer.
 */
#include "platform/device/testing/FakeFilePicker.h"

#include <utility>

namespace portico::device::testing {

struct FakeFilePicker::State {
    std::vector<FilePickRequest> requests;
    FilePicker::Done open;
};

FakeFilePicker::FakeFilePicker() : m_state(std::make_shared<State>()) {
    m_previous =
        FilePicker::setBackend([state = m_state](const FilePickRequest& request, FilePicker::Done done) {
            state->requests.push_back(request);
            // A request made while another is open replaces its callback, which is then dropped
            // uncalled.
            state->open = std::move(done);
        });
}

FakeFilePicker::~FakeFilePicker() {
    FilePicker::setBackend(std::move(m_previous));
}

const std::vector<FilePickRequest>& FakeFilePicker::requests() const {
    return m_state->requests;
}

bool FakeFilePicker::isOpen() const {
    return static_cast<bool>(m_state->open);
}

bool FakeFilePicker::choose(const std::string& path) {
    // The slot is emptied before the call, so the callback sees isOpen() false and can open a new
    // request.
    auto done = std::exchange(m_state->open, nullptr);
    if (!done) return false;
    done(path);
    return true;
}

bool FakeFilePicker::cancel() {
    auto done = std::exchange(m_state->open, nullptr);
    if (!done) return false;
    done(std::nullopt);
    return true;
}

} // namespace portico::device::testing
