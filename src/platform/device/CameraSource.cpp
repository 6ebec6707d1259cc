#include "platform/device/CameraSource.h"

#include "platform/foundation/Scheduler.h"
#include "platform/foundation/WorkerPool.h"

#include <cairo.h>

#include <algorithm>
#include <mutex>
#include <utility>

namespace portico::device {

ui::ImagePtr CameraFrame::image() const {
    const std::size_t pixels = static_cast<std::size_t>(std::max(width, 0)) * std::max(height, 0);
    if (pixels == 0 || bgra.size() < pixels * 4) return nullptr;
    std::vector<std::uint8_t> rgba(pixels * 4);
    for (std::size_t i = 0; i < pixels; ++i) {
        rgba[i * 4] = bgra[i * 4 + 2];
        rgba[i * 4 + 1] = bgra[i * 4 + 1];
        rgba[i * 4 + 2] = bgra[i * 4];
        rgba[i * 4 + 3] = 255;
    }
    return ui::Image::fromRGBA(width, height, rgba);
}

CameraFrame CameraFrame::mirrored() const {
    CameraFrame out{width, height, std::vector<std::uint8_t>(bgra.size())};
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    for (int y = 0; y < height && (y + 1) * row <= bgra.size(); ++y) {
        const std::uint8_t* from = bgra.data() + y * row;
        std::uint8_t* to = out.bgra.data() + y * row;
        for (int x = 0; x < width; ++x)
            std::copy_n(from + x * 4, 4, to + (width - 1 - x) * 4);
    }
    return out;
}

CameraFrame CameraFrame::fromImage(const ui::Image& image) {
    const int w = image.pixelWidth(), h = image.pixelHeight();
    CameraFrame frame;
    if (w <= 0 || h <= 0) return frame;
    // Cairo's ARGB32 is B, G, R, A in memory on this little-endian machine: drawn on black, the
    // opaque result is the frame's layout already.
    cairo_surface_t* canvas = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    if (cairo_surface_status(canvas) == CAIRO_STATUS_SUCCESS) {
        cairo_t* cr = cairo_create(canvas);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
        image.draw(cr, ui::Rect(0, 0, w, h));
        cairo_destroy(cr);
        cairo_surface_flush(canvas);
        const unsigned char* data = cairo_image_surface_get_data(canvas);
        const int stride = cairo_image_surface_get_stride(canvas);
        frame.width = w;
        frame.height = h;
        frame.bgra.resize(static_cast<std::size_t>(w) * h * 4);
        for (int y = 0; y < h; ++y)
            std::copy_n(data + static_cast<std::size_t>(y) * stride, static_cast<std::size_t>(w) * 4,
                        frame.bgra.begin() + static_cast<std::ptrdiff_t>(y) * w * 4);
    }
    cairo_surface_destroy(canvas);
    return frame;
}

// The strand and what outlives the source: frames still on their way and a failure reported from
// another thread find the source gone (`owner` cleared) or stopped (`handler` empty).
struct CameraSource::Strand {
    std::mutex lock;
    FrameHandler handler;          // empty while stopped
    CameraFramePtr waiting;        // the newest frame not yet handled
    bool posted = false;           // a worker task is on its way or running
    CameraSource* owner = nullptr; // read and cleared on the main queue only

    // One frame per worker task, so the strand shares the pool fairly; the next task is posted
    // when the handler is done and a frame waits.
    static void post(const std::shared_ptr<Strand>& strand) {
        fnd::Scheduler::main().global([strand] {
            CameraFramePtr frame;
            FrameHandler handler;
            {
                std::lock_guard guard(strand->lock);
                frame = std::move(strand->waiting);
                handler = strand->handler;
                if (!frame || !handler) {
                    strand->posted = false;
                    return;
                }
            }
            fnd::runTaskSafely([&] { handler(frame); }, "camera frame");
            std::lock_guard guard(strand->lock);
            if (strand->waiting && strand->handler)
                post(strand);
            else
                strand->posted = false;
        });
    }
};

namespace {

CameraSource::Factory& factory() {
    static CameraSource::Factory installed;
    return installed;
}

CameraSource::FileFactory& fileFactory() {
    static CameraSource::FileFactory installed;
    return installed;
}

// What a machine without a camera backend has.
class NoCamera : public CameraSource {
public:
    explicit NoCamera(CameraError error = CameraError::NoCamera) : m_error(error) {}

private:
    void open() override { fail(m_error); }
    void close() override {}
    CameraError m_error;
};

} // namespace

std::unique_ptr<CameraSource> CameraSource::create() {
    if (factory())
        if (auto source = factory()()) return source;
    return std::make_unique<NoCamera>();
}

CameraSource::Factory CameraSource::setFactory(Factory next) {
    return std::exchange(factory(), std::move(next));
}

std::unique_ptr<CameraSource> CameraSource::createForFile(const std::string& path) {
    if (fileFactory())
        if (auto source = fileFactory()(path)) return source;
    return std::make_unique<NoCamera>(CameraError::Failed);
}

CameraSource::FileFactory CameraSource::setFileFactory(FileFactory next) {
    return std::exchange(fileFactory(), std::move(next));
}

CameraSource::CameraSource() : m_strand(std::make_shared<Strand>()) {
    m_strand->owner = this;
}

CameraSource::~CameraSource() {
    std::lock_guard guard(m_strand->lock);
    m_strand->owner = nullptr;
    m_strand->handler = nullptr;
    m_strand->waiting.reset();
}

void CameraSource::start(FrameHandler onFrame, ErrorHandler onError) {
    if (m_running) return;
    {
        std::lock_guard guard(m_strand->lock);
        m_strand->handler = std::move(onFrame);
    }
    m_onError = std::move(onError);
    m_running = true;
    open();
}

void CameraSource::stop() {
    if (!m_running) return;
    m_running = false;
    {
        std::lock_guard guard(m_strand->lock);
        m_strand->handler = nullptr;
        m_strand->waiting.reset();
    }
    close();
}

void CameraSource::deliver(CameraFramePtr frame) {
    if (!frame) return;
    std::lock_guard guard(m_strand->lock);
    if (!m_strand->handler) return;
    m_strand->waiting = std::move(frame);
    if (m_strand->posted) return;
    m_strand->posted = true;
    Strand::post(m_strand);
}

void CameraSource::fail(CameraError error) {
    fnd::Scheduler::main().async([strand = m_strand, error] {
        CameraSource* source = strand->owner;
        if (!source || !source->m_running) return;
        ErrorHandler onError = source->m_onError;
        source->stop();
        if (onError) onError(error);
    });
}

} // namespace portico::device
