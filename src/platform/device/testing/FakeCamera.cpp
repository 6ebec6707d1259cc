/*
 * Replaces the camera backend with sources that a test drives by hand, and counts what the code
 * under test does with them. Both factories hand each new source the same shared State, where it
 * registers itself until destroyed. Frames and failures go from the fake through that list to the
 * sources that are open, while openings and closings are counted back into it.
 */
#include "platform/device/testing/FakeCamera.h"

#include <algorithm>

namespace portico::device::testing {

struct FakeCamera::State {
    // Not owned: each source adds itself when made and removes itself when destroyed, so no
    // pointer here dangles.
    std::vector<Source*> sources; // every live source of this camera
    std::optional<CameraError> openError;
    std::vector<std::string> files;
    int opens = 0;
    int closes = 0;
};

class FakeCamera::Source : public CameraSource {
public:
    explicit Source(std::shared_ptr<State> state, bool file = false)
        : m_state(std::move(state)), m_file(file) {
        m_state->sources.push_back(this);
    }
    ~Source() override {
        // Closing first counts a source destroyed while open; one already closed is not counted
        // again.
        close();
        std::erase(m_state->sources, this);
    }

    bool isOpen() const { return m_open; }
    void send(CameraFramePtr frame) { deliver(std::move(frame)); }
    void breakDown(CameraError error) { fail(error); }

private:
    void open() override {
        // Attempts are counted, failed ones too: with an open error set, two openings of camera
        // sources give opens() 2 and closes() 0.
        ++m_state->opens;
        // The set error applies to camera sources only; sources made for a file open regardless.
        if (m_state->openError && !m_file) {
            fail(*m_state->openError);
            return;
        }
        m_open = true;
    }
    void close() override {
        if (!m_open) return;
        m_open = false;
        ++m_state->closes;
    }

    std::shared_ptr<State> m_state;
    bool m_file;
    bool m_open = false;
};

FakeCamera::FakeCamera() : m_state(std::make_shared<State>()) {
    // The factories capture the state, not this object, so sources stay valid after the fake is
    // gone.
    m_previous = CameraSource::setFactory([state = m_state] { return std::make_unique<Source>(state); });
    m_previousFiles = CameraSource::setFileFactory([state = m_state](const std::string& path) {
        state->files.push_back(path);
        return std::make_unique<Source>(state, true);
    });
}

FakeCamera::~FakeCamera() {
    CameraSource::setFactory(std::move(m_previous));
    CameraSource::setFileFactory(std::move(m_previousFiles));
}

std::vector<std::string> FakeCamera::files() const {
    return m_state->files;
}

void FakeCamera::setOpenError(std::optional<CameraError> error) {
    m_state->openError = error;
}

bool FakeCamera::showFile(const std::string& path) {
    auto image = ui::Image::fromFile(path);
    return image && show(*image);
}

bool FakeCamera::show(const ui::Image& image) {
    return show(CameraFrame::fromImage(image));
}

bool FakeCamera::show(CameraFrame frame) {
    // One immutable frame is shared by all the open sources, so its pixels are not copied for
    // each.
    auto shared = std::make_shared<const CameraFrame>(std::move(frame));
    bool shown = false;
    for (Source* source : m_state->sources)
        if (source->isOpen()) {
            source->send(shared);
            shown = true;
        }
    return shown;
}

void FakeCamera::failRunning(CameraError error) {
    for (Source* source : m_state->sources)
        if (source->isOpen()) source->breakDown(error);
}

int FakeCamera::opens() const {
    return m_state->opens;
}

int FakeCamera::closes() const {
    return m_state->closes;
}

int FakeCamera::running() const {
    return static_cast<int>(std::count_if(m_state->sources.begin(), m_state->sources.end(),
                                          [](const Source* source) { return source->isOpen(); }));
}

} // namespace portico::device::testing
