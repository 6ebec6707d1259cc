// A move-only owner of one GObject reference. adopt() takes a reference the caller owns (a "transfer
// full" result); retain() adds one of its own. Floating references (new widgets) are sunk. Main
// thread, like the objects it holds.
#pragma once

#include <glib-object.h>

#include <utility>

namespace portico::gtk {

template <class T> class GObjectRef {
public:
    GObjectRef() = default;
    static GObjectRef adopt(T* object) {
        GObjectRef ref;
        if (object && g_object_is_floating(object)) g_object_ref_sink(object);
        ref.m_object = object;
        return ref;
    }
    static GObjectRef retain(T* object) {
        GObjectRef ref;
        if (object) g_object_ref_sink(object);
        ref.m_object = object;
        return ref;
    }

    GObjectRef(GObjectRef&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    GObjectRef& operator=(GObjectRef&& other) noexcept {
        if (this != &other) reset(std::exchange(other.m_object, nullptr));
        return *this;
    }
    GObjectRef(const GObjectRef&) = delete;
    GObjectRef& operator=(const GObjectRef&) = delete;
    ~GObjectRef() { reset(); }

    // A second owner of the same object.
    GObjectRef copy() const { return retain(m_object); }

    T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }
    // Gives up ownership without dropping the reference.
    T* release() { return std::exchange(m_object, nullptr); }
    void reset(T* adopted = nullptr) {
        T* old = std::exchange(m_object, adopted);
        if (old) g_object_unref(old);
    }

private:
    T* m_object = nullptr;
};

} // namespace portico::gtk
