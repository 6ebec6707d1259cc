/*
 * Connects the program to its namesake through GApplication. The constructor hooks up the signals
 * and registers the name; after that isRemote() decides the role. The owner of the name receives
 * requests as GLib signals and passes them to whichever handlers are set, while a remote one uses
 * forward() to send requests that surface as those same signals in the owner. Notifications go out
 * through the one instance recorded as running.
 */
#include "gtk/ProgramInstance.h"

#include "gtk/Guarded.h"
#include "platform/foundation/Log.h"

#include <gio/gio.h>

#include <cctype>

namespace portico::gtk {

namespace {

constexpr const char* kLogArea = "instance";
constexpr const char* kFallbackId = "io.portico.Portico";
constexpr const char* kPushAction = "push";

// Set by an instance that is not remote and cleared by its destructor, so that the static
// showNotification() can find it.
ProgramInstance* g_running = nullptr;

// Elements of letters, digits, "_" and "-", none starting with a digit; others dropped.
std::string validIdentifierPart(const std::string& identifier) {
    // For example "com.2go.my app" becomes "com._2go.myapp": the digit gets a "_" in front and the
    // space is dropped. Empty elements, as in "a..b", vanish. A result without a dot, such as
    // "portico", gives way to the fallback, because an application name needs at least two
    // elements.
    std::string out;
    std::string element;
    auto flush = [&] {
        if (element.empty()) return;
        if (std::isdigit(static_cast<unsigned char>(element[0]))) element.insert(0, "_");
        out += (out.empty() ? "" : ".") + element;
        element.clear();
    };
    for (char c : identifier) {
        if (c == '.') {
            flush();
        } else if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-') {
            element += c;
        }
    }
    flush();
    return out.find('.') == std::string::npos ? kFallbackId : out;
}

} // namespace

std::string applicationIdFor(const std::string& bundleIdentifier, const std::string& dataFolder) {
    gchar* digest = g_compute_checksum_for_string(G_CHECKSUM_SHA256, dataFolder.c_str(), -1);
    // The "h" keeps the last element from starting with a digit, which a hex digest may do. It
    // adds 18 characters (".h" and 16 digits), so the identifier's part can have up to 237 before
    // the limit of 255 is passed.
    std::string id = validIdentifierPart(bundleIdentifier) + ".h" + std::string(digest).substr(0, 16);
    g_free(digest);
    // A bus name has at most 255 characters.
    if (id.size() > 255 || !g_application_id_is_valid(id.c_str())) return kFallbackId;
    return id;
}

ProgramInstance::ProgramInstance(const std::string& applicationId) {
    // Without the open flag GApplication would not accept files to open, and forward() relies on
    // it.
    m_application = g_application_new(applicationId.c_str(), G_APPLICATION_HANDLES_OPEN);
    // The declared string type matches the string variant that forward() sends and lets the
    // handler read the payload as a string.
    auto* push = g_simple_action_new(kPushAction, G_VARIANT_TYPE_STRING);
    g_signal_connect(push, "activate", G_CALLBACK(+[](GSimpleAction*, GVariant* payload, gpointer self) {
                         guarded(kLogArea, "push", [&] {
                             auto& handlers = static_cast<ProgramInstance*>(self)->m_handlers;
                             if (handlers.push) handlers.push(g_variant_get_string(payload, nullptr));
                         });
                     }),
                     this);
    g_action_map_add_action(G_ACTION_MAP(m_application), G_ACTION(push));
    // The action map holds its own reference, so this one is given up.
    g_object_unref(push);
    g_signal_connect(m_application, "open",
                     G_CALLBACK(+[](GApplication*, GFile** files, gint count, gchar*, gpointer self) {
                         guarded(kLogArea, "open", [&] {
                             auto& handlers = static_cast<ProgramInstance*>(self)->m_handlers;
                             // The window comes to the front first, then the addresses open in the
                             // order they were given.
                             if (handlers.activate) handlers.activate();
                             for (gint i = 0; i < count; ++i) {
                                 gchar* uri = g_file_get_uri(files[i]);
                                 if (handlers.open) handlers.open(uri);
                                 g_free(uri);
                             }
                         });
                     }),
                     this);
    g_signal_connect(m_application, "activate", G_CALLBACK(+[](GApplication*, gpointer self) {
                         guarded(kLogArea, "activate", [&] {
                             auto& handlers = static_cast<ProgramInstance*>(self)->m_handlers;
                             if (handlers.activate) handlers.activate();
                         });
                     }),
                     this);
    GError* error = nullptr;
    // Without a session bus registration succeeds and the instance is not remote. After a failure
    // isRemote() is false too, so in both cases this program goes on as the running one.
    if (!g_application_register(m_application, nullptr, &error)) {
        // The name is taken by a program that does not answer: this one runs on its own.
        log::warn(kLogArea, std::string("not registered: ") + (error ? error->message : "unknown error"));
        g_clear_error(&error);
    }
    if (!isRemote()) g_running = this;
}

ProgramInstance::~ProgramInstance() {
    if (g_running == this) g_running = nullptr;
    g_object_unref(m_application);
}

bool ProgramInstance::isRemote() const {
    // Whether an application is remote is known only after registration, so that is tested first.
    return g_application_get_is_registered(m_application) && g_application_get_is_remote(m_application);
}

void ProgramInstance::setHandlers(Handlers handlers) {
    // Replaces the whole set. Passing {} detaches all three, since each signal handler tests its
    // function before calling it.
    m_handlers = std::move(handlers);
}

void ProgramInstance::forward(const std::vector<std::string>& urls, const std::optional<std::string>& push) {
    if (!urls.empty()) {
        std::vector<GFile*> files;
        for (const auto& url : urls)
            files.push_back(g_file_new_for_uri(url.c_str()));
        // The call does not take over the file objects, so the references made above are released
        // after it.
        g_application_open(m_application, files.data(), static_cast<gint>(files.size()), "");
        for (GFile* file : files)
            g_object_unref(file);
    }
    if (push)
        g_action_group_activate_action(G_ACTION_GROUP(m_application), kPushAction,
                                       g_variant_new_string(push->c_str()));
    // With nothing to hand over, a bare activation brings the running window to the front.
    if (urls.empty() && !push) g_application_activate(m_application);
    // D-Bus messages are queued and sent by a worker thread. The caller exits right after this, so
    // without the flush a request could be lost.
    if (GDBusConnection* bus = g_application_get_dbus_connection(m_application))
        g_dbus_connection_flush_sync(bus, nullptr, nullptr);
}

void ProgramInstance::showNotification(const std::string& title, const std::string& body) {
    if (!g_running || !g_application_get_dbus_connection(g_running->m_application)) return;
    GNotification* notification = g_notification_new(title.c_str());
    if (!body.empty()) g_notification_set_body(notification, body.c_str());
    // No id is given, so a later notification does not replace an earlier one.
    g_application_send_notification(g_running->m_application, nullptr, notification);
    g_object_unref(notification);
}

} // namespace portico::gtk
